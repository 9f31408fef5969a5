/*
 * Creates the odd files and runs the thread that releases a reader blocked on a pipe. make()
 * reports failure as a null string, and a pipe must exist before its FifoWatch is constructed,
 * since the path is checked just once.
 */
#include "oddfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OddFiles {

const char *name(Kind kind)
{
    switch (kind) {
    case Kind::Fifo:
        return "named pipe";
    case Kind::Folder:
        return "folder";
    case Kind::DevZero:
        return "/dev/zero";
    case Kind::Sparse2GiB:
        return "2 GiB sparse file";
    }
    return "";
}

QString make(Kind kind, const QString &dir, const QString &fileName)
{
    const QString path = QDir(dir).filePath(fileName);
    switch (kind) {
    case Kind::Fifo:
        // mkfifo() fails when the name is already taken, so an existing file is never replaced.
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    case Kind::Folder:
        return QDir(dir).mkdir(fileName) ? path : QString();
    case Kind::DevZero:
        return QFileInfo::exists(QStringLiteral("/dev/zero")) ? QStringLiteral("/dev/zero") : QString();
    case Kind::Sparse2GiB: {
        QFile file(path);
        // Resizing sets the length without writing data, which leaves the file sparse.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(SparseSize))
            return QString();
        return path;
    }
    }
    return QString();
}

FifoWatch::FifoWatch(const QString &path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0 || !S_ISFIFO(st.st_mode))
        return;
    // `native` is captured by value because the thread outlives the constructor.
    m_thread = std::thread([this, native] {
        while (!m_stop.load()) {
            // Opening the write end without waiting succeeds only while a
            // reader has the pipe open.
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Set before the close, so that opened() is already true when the reader sees the
                // end of the data.
                m_opened.store(true);
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

FifoWatch::~FifoWatch()
{
    m_stop.store(true);
    // No thread was started when the path was not a pipe, and joining then would throw.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace OddFiles
