#ifndef ATOMICFILE_H
#define ATOMICFILE_H

// Writes a whole file so that it is either replaced completely or left as it
// was: the bytes go into a temporary file in the same folder, every byte is
// checked as written, and only then does the temporary file take the place
// of the old one. A failure on the way (a full disk, a file size limit, a
// folder that cannot be written) removes the temporary file and leaves the
// previous file untouched.

#include <QByteArray>
#include <QString>

namespace AtomicFile {

enum class Result {
    Saved,
    CannotOpen,     // the temporary file could not be created
    CannotWrite,    // not every byte was written, or the replacement failed
};

Result write(const QString &fileName, const QByteArray &data);

} // namespace AtomicFile

#endif // ATOMICFILE_H
