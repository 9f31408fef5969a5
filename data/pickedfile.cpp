#include "pickedfile.h"

#include <QDebug>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PickedFile {

namespace {

Result sizeChecked(qint64 size, qint64 maxSize, const QString &fileName)
{
    if (size > maxSize) {
        qDebug() << "file too large:" << fileName << size << "/" << maxSize;
        return Result::TooLarge;
    }
    return Result::Opened;
}

} // namespace

Result open(QFile &file, const QString &fileName, qint64 maxSize, QIODevice::OpenMode mode)
{
    if (file.isOpen())
        file.close();
    mode = (mode & ~(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate)) | QIODevice::ReadOnly;

    // A first look without opening anything: opening a pipe for reading
    // already waits for its writer.
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        qDebug() << "not a regular file:" << fileName;
        return Result::NotRegular;
    }
    if (sizeChecked(info.size(), maxSize, fileName) != Result::Opened)
        return Result::TooLarge;

#ifdef Q_OS_UNIX
    if (!fileName.startsWith(QLatin1Char(':'))) {
        // Opened without waiting, whatever the name now stands for, and
        // looked at again through the open descriptor.
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            qDebug() << "cannot open:" << fileName << errno;
            return Result::CannotOpen;
        }
        struct stat st {};
        Result result = Result::Opened;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            qDebug() << "not a regular file:" << fileName;
            result = Result::NotRegular;
        } else {
            result = sizeChecked(qint64(st.st_size), maxSize, fileName);
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (result == Result::Opened && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
            result = Result::CannotOpen;
        file.setFileName(QString());
        if (result == Result::Opened && !file.open(fd, mode, QFileDevice::AutoCloseHandle))
            result = Result::CannotOpen;
        if (result != Result::Opened)
            ::close(fd);
        return result;
    }
#endif
    file.setFileName(fileName);
    if (!file.open(mode))
        return Result::CannotOpen;
    return sizeChecked(file.size(), maxSize, fileName) == Result::Opened ? Result::Opened
                                                                          : (file.close(), Result::TooLarge);
}

bool fitsFromHere(const QFileDevice &file, qint64 maxSize, qint64 *remaining)
{
    if (remaining)
        *remaining = 0;
    if (!file.isOpen() || file.isSequential()) {
        qDebug() << "not a regular file:" << file.fileName();
        return false;
    }
    const qint64 left = qMax<qint64>(file.size() - file.pos(), 0);
    if (remaining)
        *remaining = left;
    return left <= maxSize;
}

} // namespace PickedFile
