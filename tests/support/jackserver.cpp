#include "jackserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <jack/jack.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char NotAnswering[] = "no client could connect within ";
const char TableFull[] = "Too many servers already active";
const char ShmDir[] = "/dev/shm";

// A first client that takes longer than this to connect has its server's
// and JACK's messages shown.
const int SlowStartMs = 3000;

// JACK's messages to this process's clients: printed, except while start()
// waits for its server, when they are kept for its failure message (the
// attempts before the server listens say the same few things many times).
struct JackMessages
{
    std::mutex mutex;
    bool keeping = false;
    QStringList lines;
    QList<int> counts;
    int dropped = 0;

    void keep()
    {
        std::lock_guard<std::mutex> lock(mutex);
        keeping = true;
        lines.clear();
        counts.clear();
        dropped = 0;
    }

    QString release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        keeping = false;
        QStringList said;
        for (int i = 0; i < lines.size(); ++i)
            said << (counts[i] > 1 ? QString("%1 (%2 times)").arg(lines[i]).arg(counts[i]) : lines[i]);
        if (dropped > 0)
            said << QString("(%1 more)").arg(dropped);
        return said.join('\n');
    }

    void add(const char *text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!keeping) {
            std::fprintf(stderr, "%s\n", text);
            return;
        }
        const QString line = QString::fromLocal8Bit(text).trimmed().left(400);
        const int at = lines.indexOf(line);
        if (at >= 0)
            ++counts[at];
        else if (lines.size() < 40) {
            lines << line;
            counts << 1;
        } else
            ++dropped;
    }
};

JackMessages &jackMessages()
{
    static JackMessages messages;
    return messages;
}

void jackMessage(const char *text)
{
    jackMessages().add(text);
}

QString lockPath(int index)
{
    return QString("%1/zor-test-jack-%2-%3.lock").arg(ShmDir).arg(getuid()).arg(index);
}

// Up to `limit` bytes of a small file (of /proc).
QByteArray readSmall(const QString &path, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(limit);
}

// The processes that have `path` open, as "pid (command line)".
QStringList holdersOf(const QString &path)
{
    QStringList holders;
    const QStringList pids = QDir("/proc").entryList({ "[0-9]*" }, QDir::Dirs);
    for (const QString &pid : pids) {
        const QString fdDir = "/proc/" + pid + "/fd";
        const QStringList fds = QDir(fdDir).entryList(QDir::Files | QDir::System);
        for (const QString &fd : fds) {
            if (QFile::symLinkTarget(fdDir + "/" + fd) != path)
                continue;
            QByteArray command = readSmall("/proc/" + pid + "/cmdline", 300);
            command.replace('\0', ' ');
            holders << QString("%1 (%2)").arg(pid, QString::fromLocal8Bit(command).trimmed());
            break;
        }
    }
    return holders;
}

// What jackd printed, less the banner it prints on every start.
QString withoutBanner(const QByteArray &printed)
{
    static const char *const banner[] = { "jackdmp ", "Copyright ", "This is free software", "under certain conditions" };
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(printed).split('\n')) {
        bool shown = true;
        for (const char *start : banner)
            shown = shown && !line.startsWith(QLatin1String(start));
        if (shown && !line.trimmed().isEmpty())
            lines << line;
    }
    return lines.join('\n');
}

// The advice for a full table of servers, with its entries.
QString fullTable()
{
    QString text = QString("JACK's table of servers (%1) is full").arg(JackServer::registryPath());
    QList<JackServer::Registered> servers;
    QString why;
    if (JackServer::registeredServers(&servers, &why)) {
        QStringList entries;
        for (const auto &s : servers)
            entries << QString("%1 (user %2, jackd %3, %4)")
                           .arg(s.name)
                           .arg(s.uid)
                           .arg(s.pid)
                           .arg(s.running ? QStringLiteral("running") : QStringLiteral("dead"));
        text += ": " + entries.join(", ");
    } else {
        text += " (" + why + ")";
    }
    return text
           + ". The entry of a dead server is taken back only by a server of its name and user: start one and stop it"
             " (jackd -n <name> -d dummy & sleep 1; kill $!). Or stop every JACK server (jack_control stop, or"
             " kill the jackd pids listed as running) and then, while no jackd runs at all (pgrep -a jackd),"
             " remove "
           + JackServer::registryPath() + ".";
}

} // namespace

JackServer::JackServer()
{
    process.setProcessChannelMode(QProcess::MergedChannels);
}

JackServer::~JackServer()
{
    stop();
    // Clients that outlived the server leave their semaphores behind; the
    // name is still this object's, so they are nobody else's.
    removeLeftovers();
    if (envChanged) {
        if (envWasSet)
            qputenv("JACK_DEFAULT_SERVER", savedEnv);
        else
            qunsetenv("JACK_DEFAULT_SERVER");
    }
    if (lockFd >= 0)
        close(lockFd);
}

QString JackServer::poolName(int index)
{
    return "zor-test-" + QString::number(index);
}

void JackServer::removeLeftovers()
{
    if (serverName.isEmpty())
        return;
    QDir shm(ShmDir);
    const QString uid = QString::number(getuid());
    const QStringList leftovers = shm.entryList(
        { "jack_sem." + uid + "_" + serverName + "_*", "jack_" + serverName + "_" + uid + "_*" },
        QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &file : leftovers)
        shm.remove(file);
}

bool JackServer::takeName(QString *error)
{
    QDeadlineTimer deadline(NameWaitMs);
    bool told = false;
    for (;;) {
        QStringList failures;
        for (int i = 0; i < PoolSize; ++i) {
            const QByteArray path = QFile::encodeName(lockPath(i));
            const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) {
                failures << QString("%1: %2").arg(lockPath(i), QString::fromLocal8Bit(std::strerror(errno)));
                continue;
            }
            struct stat held = {};
            struct stat named = {};
            if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && stat(path.constData(), &named) == 0
                && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                lockFd = fd;
                serverName = poolName(i);
                // What a server of this name left when it died.
                removeLeftovers();
                return true;
            }
            close(fd);
        }
        if (failures.size() == PoolSize) {
            *error = "no lock file for a server name: " + failures.join("; ");
            return false;
        }
        QStringList holders;
        if (!told || deadline.hasExpired()) {
            for (int i = 0; i < PoolSize; ++i)
                holders << poolName(i) + " by " + holdersOf(lockPath(i)).join(", ");
        }
        if (deadline.hasExpired()) {
            *error = QString("all %1 JACK server names of the tests stayed in use for %2 s: %3")
                         .arg(PoolSize)
                         .arg(NameWaitMs / 1000)
                         .arg(holders.join("; "));
            return false;
        }
        if (!told) {
            qWarning("all %d JACK server names of the tests are in use (%s): waiting up to %d s for one", PoolSize,
                     qPrintable(holders.join("; ")), NameWaitMs / 1000);
            told = true;
        }
        QThread::msleep(200);
    }
}

bool JackServer::start(QString *error, int timeoutMs)
{
    QString why;
    if (serverName.isEmpty() && !takeName(&why)) {
        if (error)
            *error = "server start: " + why;
        return false;
    }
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
    output();
    const qsizetype printedBefore = printed.size();

    if (!envChanged) {
        envWasSet = qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER");
        savedEnv = qgetenv("JACK_DEFAULT_SERVER");
        envChanged = true;
    }
    qputenv("JACK_DEFAULT_SERVER", serverName.toUtf8());

    // Ends with the test process, however that ends, and holds the name's
    // lock while it runs: its only inherited descriptor besides the standard
    // ones.
    const int fd = lockFd;
    process.setChildProcessModifier([fd] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        fcntl(fd, F_SETFD, 0);
    });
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
    jackMessages().keep();
    QElapsedTimer waited;
    waited.start();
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
    const QString clientSaid = jackMessages().release();
    const qint64 took = waited.elapsed();
    // What JACK said, the most telling first (a test's failure message may
    // show only its start).
    auto account = [&] {
        output();
        QString text;
        if (clientSaid.contains(QLatin1String("DB environment")))
            text += QString("\nJACK's metadata database (%1/jack_db-%2) cannot be opened: one left half made (such"
                            " as a 0-byte __db.001, by a process killed while creating it) keeps every JACK client"
                            " waiting about half a minute; remove that folder while no JACK server or client runs.")
                        .arg(ShmDir)
                        .arg(getuid());
        if (!clientSaid.isEmpty())
            text += "\nJACK's client library said:\n" + clientSaid;
        return text + "\njackd said:\n" + withoutBanner(printed.mid(printedBefore));
    };
    if (ready) {
        if (took >= SlowStartMs)
            qWarning("the JACK server %s took its first client after %lld ms%s", qPrintable(serverName), took,
                     qPrintable(account()));
        return true;
    }
    if (process.state() != QProcess::Running) {
        if (output().contains(QLatin1String(TableFull)))
            return fail(fullTable() + account());
        return fail("jackd exited (" + QString::number(process.exitCode()) + ")" + account());
    }
    return fail(QLatin1String(NotAnswering) + QString::number(timeoutMs) + " ms" + account());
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
    if (process.isOpen())
        printed += process.readAll();
    return QString::fromLocal8Bit(printed).trimmed();
}

QString JackServer::registryPath()
{
    return QString(ShmDir) + "/jack-shm-registry";
}

bool JackServer::registeredServers(QList<Registered> *servers, QString *error)
{
    // jack2's header of the table: magic, protocol, type, size, header
    // length, entry length (32 bits each), then 8 servers of a pid (32 bits)
    // and a name of 257 bytes, "jack-<uid>:<server name>:", padded to 264
    // bytes: 2136 bytes in all.
    const int Servers = 8;
    const int ServerSize = 264;
    const int NameSize = 257;
    const int First = 24;
    const int HeaderSize = First + Servers * ServerSize;

    servers->clear();
    QFile file(registryPath());
    if (!file.exists())
        return true;
    auto fail = [&](const QString &why) {
        if (error)
            *error = registryPath() + ": " + why;
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray header = file.read(HeaderSize);
    if (header.size() < HeaderSize)
        return fail("shorter than JACK's header");
    auto word = [&](int at) {
        quint32 value;
        std::memcpy(&value, header.constData() + at, sizeof value);
        return value;
    };
    if (word(0) != 0x4a41434bu /* "JACK" */ || word(16) != quint32(HeaderSize))
        return fail("not a table of JACK servers of a known layout");
    for (int i = 0; i < Servers; ++i) {
        const int at = First + i * ServerSize;
        const qint32 pid = qint32(word(at));
        if (pid == 0)
            continue;
        const QByteArray raw(header.constData() + at + 4, NameSize);
        const QByteArray text = raw.left(raw.indexOf('\0') < 0 ? NameSize : raw.indexOf('\0'));
        Registered entry;
        entry.pid = pid;
        // "jack-<uid>:<name>:"
        const int colon = text.indexOf(':');
        if (text.startsWith("jack-") && colon > 5) {
            entry.uid = text.mid(5, colon - 5).toInt();
            entry.name = QString::fromLocal8Bit(text.mid(colon + 1));
            if (entry.name.endsWith(':'))
                entry.name.chop(1);
        } else {
            entry.name = QString::fromLocal8Bit(text);
        }
        entry.running = pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
        servers->append(entry);
    }
    return true;
}
