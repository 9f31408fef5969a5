/*
 * Runs Xvfb as a child process until stop() and takes the display number from its standard output,
 * where -displayfd 1 sends it.
 */
#include "virtualdisplay.h"

bool VirtualDisplay::start(QString *error, const QString &size)
{
    process.setProgram(QStringLiteral("Xvfb"));
    process.setArguments({"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"});
    process.start();
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray out;
    // The number may come in pieces, so reads are joined up to the newline; a server that prints
    // 99 gives the display ":99".
    while (!out.contains('\n')) {
        if (!process.waitForReadyRead(15000)) {
            *error = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        out += process.readAllStandardOutput();
    }
    display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    return true;
}

void VirtualDisplay::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}
