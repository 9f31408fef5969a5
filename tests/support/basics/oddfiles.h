#ifndef ODDFILES_H
#define ODDFILES_H

// Odd files a user can pick in a file dialog, for the commands that open a
// file: a named pipe, a folder, the device /dev/zero and a 2 GiB sparse file
// of zeros (it takes no disk).
//
// A pipe is watched while a test runs: a command that opens it for reading
// would wait for a writer for ever, so the watch plays that writer. It
// notices the reader, and opens and closes the write end at once, so that
// the reader sees the end of the data and the command goes on. The test then
// fails on opened() rather than hanging.

#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

namespace OddFiles {

enum class Kind { Fifo, Folder, DevZero, Sparse2GiB };

constexpr qint64 SparseSize = qint64(2) << 30;

const char *name(Kind kind);

// Makes the odd file `kind` as `dir`/`fileName` (for /dev/zero: the device
// itself); its path, or an empty text when it could not be made.
QString make(Kind kind, const QString &dir, const QString &fileName);

class FifoWatch
{
public:
    // Watches `path` when it is a pipe; otherwise does nothing.
    explicit FifoWatch(const QString &path);
    ~FifoWatch();

    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    // Whether anything opened the pipe for reading while it was watched.
    bool opened() const { return m_opened.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

// A file whose reads are counted: shows that a command refused a file
// before reading it, or read no more than it had to.
class CountingFile : public QFile
{
public:
    using QFile::QFile;
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QFile::readData(data, maxSize);
        if (n > 0)
            bytesRead += n;
        return n;
    }
};

} // namespace OddFiles

#endif // ODDFILES_H
