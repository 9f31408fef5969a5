/*
 * Runs a program as a child process and talks with it in lines of text over its standard streams.
 * Output is gathered in two steps: readLines splits the bytes that have arrived into whole lines,
 * then waitForLine and takeLines remove those that match a prefix and leave the others, in order,
 * for later calls. pending reads nothing new, so it shows only lines that an earlier call has
 * split off.
 */
#include "moduleprocesspeer.h"

#include <QDeadlineTimer>
#include <QtTest>

ModuleProcessPeer::~ModuleProcessPeer()
{
    stop();
}

bool ModuleProcessPeer::start(const QString &program, const QStringList &arguments, QString *error)
{
    if (!launch(program, arguments, error))
        return false;
    // This takes the ready line out of the list. After a timeout the program is left running until
    // stop or the destructor ends it.
    if (waitForLine("ready").isEmpty()) {
        *error = QStringLiteral("the simulated module is not ready: ") + pending();
        return false;
    }
    return true;
}

bool ModuleProcessPeer::launch(const QString &program, const QStringList &arguments, QString *error)
{
    // Must be set before the start. Error output then goes to the test's own error stream and
    // cannot mix with the lines parsed here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("the simulated module does not start: ") + m_process.errorString();
        return false;
    }
    return true;
}

void ModuleProcessPeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // terminate is only a request, so a program that ignores it is killed after five seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ModuleProcessPeer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool ModuleProcessPeer::quit(int ms)
{
    // A program that has already ended gives false, even if its exit code was 0.
    if (m_process.state() == QProcess::NotRunning)
        return false;
    request("quit");
    if (m_process.waitForFinished(ms))
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    kill();
    return false;
}

void ModuleProcessPeer::readLines()
{
    m_partial += m_process.readAllStandardOutput();
    int end;
    // With "ab\ncd" this stores "ab" and keeps "cd" until its newline arrives.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(m_partial.left(end));
        m_partial.remove(0, end + 1);
    }
}

QByteArray ModuleProcessPeer::waitForLine(const QByteArray &prefix, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        readLines();
        for (int i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].startsWith(prefix))
                return m_lines.takeAt(i);
        }
        // Checked after the scan, so the last lines of a program that has ended are still found,
        // and an `ms` of 0 still gets one look.
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return QByteArray();
        // Runs the event loop, which lets QProcess take in new output and notice the program's
        // end.
        QTest::qWait(5);
    }
}

QList<QByteArray> ModuleProcessPeer::takeLines(const QByteArray &prefix)
{
    readLines();
    QList<QByteArray> out;
    // The index stays put after a take, because the next line moves into that place.
    for (int i = 0; i < m_lines.size();) {
        if (m_lines[i].startsWith(prefix))
            out.append(m_lines.takeAt(i));
        else
            ++i;
    }
    return out;
}

QString ModuleProcessPeer::pending() const
{
    // Runs of one line (a transfer's frames) count once, so that what the
    // program said last still fits a test's failure message.
    QStringList shown;
    for (int i = 0; i < m_lines.size();) {
        // Lines a, a, a, b come out as "a (x3) | b".
        int j = i + 1;
        while (j < m_lines.size() && m_lines[j] == m_lines[i])
            ++j;
        QString line = QString::fromUtf8(m_lines[i]);
        if (j - i > 1)
            line += QStringLiteral(" (x%1)").arg(j - i);
        shown.append(line);
        i = j;
    }
    if (m_process.state() == QProcess::NotRunning)
        shown.append(QStringLiteral("[program ended: %1 %2]")
                         .arg(m_process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                             : QStringLiteral("exit"))
                         .arg(m_process.exitCode()));
    return shown.join(QStringLiteral(" | "));
}

void ModuleProcessPeer::request(const QByteArray &line)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(1000);
}
