/*
 * Opens files for reading only when they are regular and within a size limit, and reads them whole
 * under that same limit. open() checks the name first, then repeats both checks on the opened
 * descriptor, and hands the QFile over only when everything passed. read() counts the bytes that
 * really arrive; readWhole() also compares them with the reported size, and readAll() chains
 * open() and read() into one Result. The one piece of shared state is the test hook, which open()
 * calls between its two looks and again on success.
 */
#include "pickedfile.h"

#include <QDebug>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PickedFile {

namespace {

// Built on first use, so the hook can be set or called regardless of static initialisation order.
std::function<void(Moment, const QString &)> &testHook()
{
    static std::function<void(Moment, const QString &)> hook;
    return hook;
}

// Calling an empty std::function throws, hence the test before the call.
void reached(Moment moment, const QString &fileName)
{
    if (testHook())
        testHook()(moment, fileName);
}

// A size equal to the limit passes; one byte more is refused.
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
    // Write, append and truncate flags are dropped whatever the caller passes; others such as Text
    // stay.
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
    reached(Moment::Looked, fileName);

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
        // Non-blocking mode was needed only for the opening, so it is cleared before the
        // descriptor is handed to QFile.
        const int flags = ::fcntl(fd, F_GETFL);
        if (result == Result::Opened && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
            result = Result::CannotOpen;
        // Opening by descriptor does not set a name, so one left from earlier use is cleared.
        file.setFileName(QString());
        if (result == Result::Opened && !file.open(fd, mode, QFileDevice::AutoCloseHandle))
            result = Result::CannotOpen;
        if (result != Result::Opened)
            ::close(fd);
        else
            reached(Moment::Opened, fileName);
        return result;
    }
#endif
    file.setFileName(fileName);
    if (!file.open(mode))
        return Result::CannotOpen;
    if (sizeChecked(file.size(), maxSize, fileName) != Result::Opened) {
        file.close();
        return Result::TooLarge;
    }
    reached(Moment::Opened, fileName);
    return Result::Opened;
}

bool fitsFromHere(const QFileDevice &file, qint64 maxSize, qint64 *remaining)
{
    if (remaining)
        *remaining = 0;
    if (!file.isOpen() || file.isSequential()) {
        qDebug() << "not a regular file:" << file.fileName();
        return false;
    }
    // A 1000-byte file standing at 200 has 800 left; a position past the end counts as 0.
    const qint64 left = qMax<qint64>(file.size() - file.pos(), 0);
    if (remaining)
        *remaining = left;
    return left <= maxSize;
}

ReadResult read(QIODevice &device, qint64 maxSize, QByteArray &data)
{
    data.clear();
    if (maxSize < 0)
        maxSize = 0;
    // In pieces, so that a small file costs little under a large limit.
    constexpr qint64 Piece = 64 * 1024;
    // The extra byte tells a full file from an oversized one. With a limit of 100000, wanted is
    // 100001, read as 65536 and then 34465; reaching 100001 means TooLarge. NoLimit stays as it is
    // because adding 1 would overflow.
    const qint64 wanted = maxSize == NoLimit ? NoLimit : maxSize + 1;
    qint64 total = 0;
    while (total < wanted) {
        const qint64 step = qMin(Piece, wanted - total);
        data.resize(qsizetype(total + step));
        const qint64 got = device.read(data.data() + total, step);
        if (got < 0) {
            qDebug() << "read error after" << total << "bytes";
            data.clear();
            return ReadResult::Failed;
        }
        if (got == 0)
            break;
        // A short read is fine: the next piece starts at the new total.
        total += got;
    }
    data.resize(qsizetype(total));
    if (total > maxSize) {
        qDebug() << "file too large: more than" << maxSize << "bytes";
        data.clear();
        return ReadResult::TooLarge;
    }
    return ReadResult::Read;
}

ReadResult readWhole(QIODevice &device, qint64 maxSize, QByteArray &data, qint64 *reported)
{
    // Taken before reading, since read() moves the position.
    const qint64 size = qMax<qint64>(device.size() - device.pos(), 0);
    if (reported)
        *reported = size;
    const ReadResult result = read(device, maxSize, data);
    if (result == ReadResult::Read && qint64(data.size()) != size)
        return ReadResult::NotAsReported;
    return result;
}

Result readAll(const QString &fileName, qint64 maxSize, QByteArray &data)
{
    data.clear();
    QFile file;
    const Result opened = open(file, fileName, maxSize);
    if (opened != Result::Opened)
        return opened;
    // read() never gives NotAsReported; it is listed to cover the whole enum.
    switch (read(file, maxSize, data)) {
    case ReadResult::Read:
        return Result::Opened;
    case ReadResult::TooLarge:
        return Result::TooLarge;
    case ReadResult::Failed:
    case ReadResult::NotAsReported:
        break;
    }
    return Result::CannotOpen;
}

void setTestHook(std::function<void(Moment, const QString &)> hook)
{
    testHook() = std::move(hook);
}

} // namespace PickedFile
