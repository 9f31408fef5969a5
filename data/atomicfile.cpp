#include "atomicfile.h"

#include <QDebug>
#include <QSaveFile>

namespace AtomicFile {

Result write(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "cannot open" << fileName << file.errorString();
        return Result::CannotOpen;
    }
    const qint64 written = file.write(data);
    if (written != data.size()) {
        qDebug() << "written" << written << "of" << data.size() << "bytes to" << fileName << file.errorString();
        file.cancelWriting();
        return Result::CannotWrite;
    }
    // The buffered rest is flushed here; the old file is replaced only when
    // all of it reached the disk.
    if (!file.commit()) {
        qDebug() << "cannot replace" << fileName << file.errorString();
        return Result::CannotWrite;
    }
    return Result::Saved;
}

} // namespace AtomicFile
