#include "jackserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {

std::atomic<bool> quietJack{ false };

const char NotAnswering[] = "no client could connect within ";

void jackMessage(const char *text)
{
    if (!quietJack.load())
        std::fprintf(stderr, "%s\n", text);
}

} // namespace

JackServer::JackServer(const QString &name, bool exactName)
    : serverName(exactName ? name : uniqueName(name))
{
    process.setProcessChannelMode(QProcess::MergedChannels);
}

JackServer::~JackServer()
{
    stop();
    // Clients that outlived the server leave their semaphores behind; the
    // name is this process's own, so they are nobody else's.
    QDir shm("/dev/shm");
    const QStringList leftovers = shm.entryList({ "jack_sem.*_" + serverName + "_*", "jack_" + serverName + "_*" },
                                                QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &file : leftovers)
        shm.remove(file);
    if (envChanged) {
        if (envWasSet)
            qputenv("JACK_DEFAULT_SERVER", savedEnv);
        else
            qunsetenv("JACK_DEFAULT_SERVER");
    }
}

QString JackServer::uniqueName(const QString &prefix)
{
    return prefix + "-" + QString::number(QCoreApplication::applicationPid());
}

bool JackServer::start(QString *error, int timeoutMs)
{
    QString why;
    if (startOnce(&why, timeoutMs))
        return true;
    // Now and then, on a machine busy with other servers starting and
    // stopping beside it, a server that started takes no client at all: that
    // one is ended and started once more. Any other failure stands.
    if (why.contains(QLatin1String(NotAnswering))) {
        qWarning("%s: the JACK server is started once more", qPrintable(why));
        if (startOnce(&why, timeoutMs))
            return true;
    }
    if (error)
        *error = why;
    return false;
}

bool JackServer::startOnce(QString *error, int timeoutMs)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = "server start: " + why;
        stop();
        return false;
    };

    const QString jackd = QStandardPaths::findExecutable("jackd");
    if (jackd.isEmpty())
        return fail("jackd not found");

    if (!envChanged) {
        envWasSet = qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER");
        savedEnv = qgetenv("JACK_DEFAULT_SERVER");
        envChanged = true;
    }
    qputenv("JACK_DEFAULT_SERVER", serverName.toUtf8());

    // Ends with the test process, however that ends.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Synchronous mode (-S): each cycle waits for every client to finish.
    // Asynchronously, a client that a busy machine makes late misses its
    // cycle, and the MIDI events of that cycle are lost with it. A client
    // time-out (-t) may be set for tests whose clients are kept waiting long.
    QStringList arguments{ "-n", serverName, "-r", "-S" };
    if (synchronousTimeoutMs > 0)
        arguments << "-t" << QString::number(synchronousTimeoutMs);
    process.start(jackd, arguments + QStringList{ "-d", "dummy", "-r", "48000", "-p", "512" });
    if (!process.waitForStarted(5000))
        return fail("jackd did not start: " + process.errorString());

    // Wait until the server takes clients, by opening one now and then
    // (never by reading its port list).
    jack_set_error_function(jackMessage);
    jack_set_info_function(jackMessage);
    quietJack = true;
    QDeadlineTimer deadline(timeoutMs);
    bool ready = false;
    while (!ready && !deadline.hasExpired()) {
        if (process.state() != QProcess::Running)
            break;
        jack_status_t status;
        jack_client_t *client = jack_client_open("zor-ready", JackOptions(JackNoStartServer | JackServerName), &status,
                                                 serverName.toUtf8().constData());
        if (client) {
            jack_client_close(client);
            ready = true;
        } else {
            process.waitForFinished(50);
        }
    }
    quietJack = false;
    if (ready)
        return true;
    if (process.state() != QProcess::Running)
        return fail("jackd exited (" + QString::number(process.exitCode()) + "): " + output());
    return fail(QLatin1String(NotAnswering) + QString::number(timeoutMs) + " ms: " + output());
}

void JackServer::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    printed += process.readAll();
}

bool JackServer::isRunning() const
{
    return process.state() == QProcess::Running;
}

QString JackServer::output()
{
    printed += process.readAll();
    return QString::fromLocal8Bit(printed).trimmed();
}
