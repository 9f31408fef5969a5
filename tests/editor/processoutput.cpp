/*
 * Lets a test follow a started program's output and reduce its logged lines to codes.
 */
#include "processoutput.h"

#include <QDeadlineTimer>

bool waitForOutput(QProcess &process, QString &log, const QString &text, int ms)
{
    QDeadlineTimer deadline(ms);
    // What has arrived already first: waitForReadyRead waits for more.
    log += QString::fromUtf8(process.readAll());
    while (!log.contains(text)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        // The floor of 1 matters for a limitless deadline: its -1 would block here, past the
        // checks above.
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        log += QString::fromUtf8(process.readAll());
    }
    return true;
}

QList<QByteArray> distinctCodes(const QList<QByteArray> &lines)
{
    QList<QByteArray> out;
    for (const QByteArray &l : lines) {
        const QByteArray code = l.split(' ').value(1);
        // Only neighbours are compared: codes A A B A give A B A.
        if (out.isEmpty() || out.last() != code)
            out.append(code);
    }
    return out;
}
