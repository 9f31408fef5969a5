#ifndef MISREPORTINGFILES_H
#define MISREPORTINGFILES_H

// Picked files that do not hold what they report, for the commands that
// read a picked file:
//   - /proc/self/pagemap: a regular file of 0 bytes that yields eight bytes
//     for every page of the address space, far more than any limit;
//   - /proc/self/environ: a regular file of 0 bytes that yields the
//     environment, a few KB;
//   - the name of the calling thread (/proc/self/task/<id>/comm), set to
//     "BankBankBankBan": a regular file of 0 bytes that yields 16 bytes
//     beginning with "Bank", the magic of sound banks and DSP images;
//   - a regular file that grows to 8 GiB (sparse, no disk taken) once a
//     command has checked and opened it;
//   - a regular file that a named pipe replaces between a command's first
//     look at it and its opening.
// The last two go through the picked-file helper's test hook. While a pipe
// is in place it is watched (oddfiles.h), so that a command that opened it
// for reading goes on rather than waiting for ever.
//
// Also here: what the process has read (all its reads, from any file), and
// the growth of its peak memory, to show that a command read no more than
// its limit.

#include <QByteArray>
#include <QString>

#include <memory>

namespace OddFiles {
class FifoWatch;
}

namespace MisreportingFiles {

enum class Kind { Pagemap, Environ, BankReportingNothing, GrowsAfterCheck, FifoAfterCheck };

const Kind AllKinds[] = {Kind::Pagemap, Kind::Environ, Kind::BankReportingNothing, Kind::GrowsAfterCheck,
                         Kind::FifoAfterCheck};

constexpr qint64 GrownSize = qint64(8) << 30;
// The thread name whose comm file yields "Bank...".
constexpr char BankThreadName[] = "BankBankBankBan";

const char *name(Kind kind);

// Sets the case `kind` up for as long as it lives, for the calling thread.
class Picked
{
public:
    // The regular files of the last two kinds go into `dir` and hold
    // `content` until they grow or are replaced.
    Picked(Kind kind, const QString &dir, const QByteArray &content);
    ~Picked();

    Picked(const Picked &) = delete;
    Picked &operator=(const Picked &) = delete;

    // The name to pick; empty when the case could not be set up.
    QString path() const { return m_path; }
    // Whether the file grew or was replaced (the command reached the moment).
    bool changed() const { return m_changed; }

private:
    Kind m_kind;
    QString m_path;
    QByteArray m_threadName;
    bool m_changed = false;
    std::unique_ptr<OddFiles::FifoWatch> m_watch;
};

// Bytes the process has read so far through the system (rchar of
// /proc/self/io), from any file; -1 when unknown.
qint64 bytesReadByProcess();

// A field of /proc/self/status in KiB (e.g. "VmRSS:"); -1 when unknown.
qint64 statusKiB(const char *field);
// Resets the kernel's mark of the peak resident memory (VmHWM) to the
// memory now resident; false where the kernel does not allow it.
bool resetPeak();

// The growth of the process's peak resident memory from start() to
// growthKiB(). The kernel's peak mark is reset at start() where it allows
// it; otherwise the peak of the process's whole life is compared.
class PeakMemory
{
public:
    void start();
    qint64 growthKiB() const;

private:
    qint64 m_base = 0;
};

} // namespace MisreportingFiles

#endif // MISREPORTINGFILES_H
