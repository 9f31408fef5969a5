/*
 * Sets up files whose reported size or type misleads a reader, and measures what reading them
 * cost. Three kinds only point at /proc entries; the other two write a real file and alter it from
 * PickedFile's test hook, in the middle of a command. Picked undoes the hook and the thread name
 * on destruction, while the free functions parse /proc/self text for byte and memory counts.
 */
#include "misreportingfiles.h"

#include <QDir>
#include <QFile>

#include "oddfiles.h"
#include "pickedfile.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace MisreportingFiles {

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // The file closes on return, which flushes the content before any command looks at the path.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

const char *name(Kind kind)
{
    switch (kind) {
    case Kind::Pagemap:
        return "/proc/self/pagemap";
    case Kind::Environ:
        return "/proc/self/environ";
    case Kind::BankReportingNothing:
        return "\"Bank\" reporting 0 bytes";
    case Kind::GrowsAfterCheck:
        return "grows after the check";
    case Kind::FifoAfterCheck:
        return "pipe after the check";
    }
    return "";
}

// A failed step returns with m_path still empty, which is how callers learn that the setup failed.
Picked::Picked(Kind kind, const QString &dir, const QByteArray &content)
    : m_kind(kind)
{
    switch (kind) {
    case Kind::Pagemap:
        m_path = QStringLiteral("/proc/self/pagemap");
        break;
    case Kind::Environ:
        m_path = QStringLiteral("/proc/self/environ");
        break;
    case Kind::BankReportingNothing: {
        // Linux thread names take at most 16 bytes with their terminator, so the last byte here
        // stays zero.
        char old[17] = {};
        if (::prctl(PR_GET_NAME, old) != 0 || ::prctl(PR_SET_NAME, BankThreadName) != 0)
            return;
        m_threadName = QByteArray(old);
        // The path names this thread by its id, since /proc/self/comm would give the main thread's
        // name. The 15 characters plus the kernel's newline make 16 bytes.
        m_path = QStringLiteral("/proc/self/task/%1/comm").arg(qint64(::syscall(SYS_gettid)));
        break;
    }
    case Kind::GrowsAfterCheck:
    case Kind::FifoAfterCheck: {
        const QString path = QDir(dir).filePath(QStringLiteral("changing"));
        if (!writeFile(path, content))
            return;
        m_path = path;
        // The hook captures this object and applies to its own path only; other files picked
        // meanwhile stay untouched.
        PickedFile::setTestHook([this](PickedFile::Moment moment, const QString &fileName) {
            if (fileName != m_path)
                return;
            const QByteArray native = QFile::encodeName(m_path);
            // Growing at Opened means the check has already seen the small size, and the open
            // descriptor then reads the enlarged file.
            if (m_kind == Kind::GrowsAfterCheck && moment == PickedFile::Moment::Opened) {
                QFile file(m_path);
                m_changed = file.open(QIODevice::ReadWrite) && file.resize(GrownSize);
            } else if (m_kind == Kind::FifoAfterCheck && moment == PickedFile::Moment::Looked) {
                // A watch on an earlier pipe ends before that pipe is unlinked, as Looked may come
                // more than once.
                m_watch.reset();
                m_changed = ::unlink(native.constData()) == 0 && ::mkfifo(native.constData(), 0600) == 0;
                if (m_changed)
                    m_watch = std::make_unique<OddFiles::FifoWatch>(m_path);
            }
        });
        break;
    }
    }
}

Picked::~Picked()
{
    // The hook goes first because it can create a new watch. The thread name is set for the
    // calling thread, so destruction belongs on the thread that constructed the object.
    if (m_kind == Kind::GrowsAfterCheck || m_kind == Kind::FifoAfterCheck)
        PickedFile::setTestHook({});
    m_watch.reset();
    if (!m_threadName.isEmpty())
        ::prctl(PR_SET_NAME, m_threadName.constData());
}

// `field` includes the colon: for "VmRSS:" a line "VmRSS:   1234 kB" is cut to "1234 kB" and gives
// 1234.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // The count includes earlier reads of this very file, so a difference between two calls
    // contains the first call's own reading.
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

void PeakMemory::start()
{
    // After a reset the peak equals the resident size, so that is the base; without one, only
    // growth beyond the old peak shows. From a base of 50000, a later peak of 58000 gives 8000.
    m_base = resetPeak() ? statusKiB("VmRSS:") : statusKiB("VmHWM:");
}

qint64 PeakMemory::growthKiB() const
{
    return statusKiB("VmHWM:") - m_base;
}

} // namespace MisreportingFiles
