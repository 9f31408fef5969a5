#ifndef PROCESSIO_H
#define PROCESSIO_H

// The bytes this process has read and written through the system so far
// (rchar and wchar of /proc/self/io): every read and write counts, whatever
// object made it and whatever size the file reports. The difference of two
// counts shows how much a piece of code read or wrote in between, for code
// whose files a test cannot hand in itself. Reading the count reads a few
// hundred bytes.

#include <QFile>
#include <QtGlobal>

struct ProcessIo
{
    qint64 read = -1;
    qint64 written = -1;

    bool isValid() const { return read >= 0 && written >= 0; }

    static ProcessIo now()
    {
        ProcessIo io;
        QFile file(QStringLiteral("/proc/self/io"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return io;
        const QByteArray text = file.read(4096);
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith("rchar: "))
                io.read = line.mid(7).toLongLong();
            else if (line.startsWith("wchar: "))
                io.written = line.mid(7).toLongLong();
        }
        return io;
    }
};

#endif // PROCESSIO_H
