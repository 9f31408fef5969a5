#ifndef PICKEDFILE_H
#define PICKEDFILE_H

// Opening a file the user picked in a file dialog, for reading.
//
// A file dialog offers whatever the file system holds: a folder, a named
// pipe, a device such as /dev/zero, or a file far larger than anything the
// editor can take. A pipe blocks its reader until a writer comes, a device
// never ends, and a huge file read whole freezes the window and takes its
// size in memory. So a picked file is opened only when it is a regular file
// of at most the largest size a valid file of its kind can have, and the
// check is made on the opened file itself, so that nothing put in its place
// meanwhile gets past it.
//
// The size a file reports is not always what it holds: files of /proc and
// of some mounted file systems report 0 bytes and yield any amount, and a
// file can grow once it was checked. So a file read whole is read through
// read() below, which stops one byte past the limit whatever size the file
// reports.

#include <QFile>
#include <QString>

#include <functional>
#include <limits>

namespace PickedFile {

enum class Result {
    Opened,
    NotRegular,   // missing, a folder, a pipe, a device, a socket
    TooLarge,     // a regular file larger than the limit
    CannotOpen,   // a regular file the system would not open (permissions)
};

// No limit, for files that are streamed rather than read whole.
constexpr qint64 NoLimit = std::numeric_limits<qint64>::max();

// Opens `fileName` into `file` (closed first) for reading, with the extra
// flags of `mode` (QIODevice::Text); `file` is open only on Opened. The file
// is opened through its descriptor, so `file` carries no name afterwards:
// callers keep the name they picked. Qt resources (names starting with ":")
// are opened by name, after the same size check.
Result open(QFile &file, const QString &fileName, qint64 maxSize, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// For a file handed over already open: true when it is a regular file (not
// a pipe or a device, which have no size to check) and holds at most
// `maxSize` bytes from where it stands. `remaining` receives that count.
bool fitsFromHere(const QFileDevice &file, qint64 maxSize, qint64 *remaining = nullptr);

enum class ReadResult {
    Read,          // at most the limit, all of it in `data`
    TooLarge,      // more than the limit: `data` is empty
    Failed,        // a read error: `data` is empty
    NotAsReported, // readWhole() only: within the limit, but not the size
                   // the device reported; `data` holds what it gave
};

// Reads what is left of `device` from where it stands, at most `maxSize`
// bytes: no more than `maxSize` + 1 bytes are taken from it, whatever size
// it reports, and memory grows with what was read, not with the limit.
ReadResult read(QIODevice &device, qint64 maxSize, QByteArray &data);

// Reads what is left of `device` as read() does, for a caller that goes by
// the size the device reports (a writer that sends that many bytes, a copy
// to be compared): what it gave must be what it reported from where it
// stood, else NotAsReported. Files of /proc report 0 bytes and yield any
// amount, and a file can change while it is read. `reported` receives the
// size reported from where the device stood.
ReadResult readWhole(QIODevice &device, qint64 maxSize, QByteArray &data, qint64 *reported = nullptr);

// Opens `fileName` as open() does and reads it whole as read() does:
// Opened with the bytes in `data`, TooLarge when either the reported size or
// the content is over the limit, NotRegular or CannotOpen as open() gives
// them (a read error too is CannotOpen). `data` is empty unless Opened.
Result readAll(const QString &fileName, qint64 maxSize, QByteArray &data);

// For tests: called with the file's name between the first look at a
// picked file and its opening (Looked), and once it is open and checked
// (Opened), so that a test can put something else in its place, or make it
// grow, at those moments. Empty by default; not for the product.
enum class Moment { Looked, Opened };
void setTestHook(std::function<void(Moment, const QString &)> hook);

} // namespace PickedFile

#endif // PICKEDFILE_H
