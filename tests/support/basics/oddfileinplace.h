#ifndef ODDFILEINPLACE_H
#define ODDFILEINPLACE_H

// Puts an odd file in the place of a file a user picked, as happens when
// something else changes the folder after the dialog: `odd` is "pipe",
// "folder" or "device" (a link of the file's name to /dev/zero). A pipe is
// watched from then on through `watch` (see OddFiles::FifoWatch). False when
// the file could not be replaced.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>

#include "oddfiles.h"

inline bool putOddFileInPlace(const QString &odd, const QString &path, std::unique_ptr<OddFiles::FifoWatch> &watch)
{
    if (!QFile::remove(path))
        return false;
    if (odd == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    const OddFiles::Kind kind = odd == QLatin1String("pipe") ? OddFiles::Kind::Fifo : OddFiles::Kind::Folder;
    if (OddFiles::make(kind, QFileInfo(path).path(), QFileInfo(path).fileName()) != path)
        return false;
    watch = std::make_unique<OddFiles::FifoWatch>(path);
    return true;
}

#endif // ODDFILEINPLACE_H
