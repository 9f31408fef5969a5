// The names of the tests' JACK servers. A test server killed with its test
// leaves its entry in JACK's table of servers (8 entries for the whole
// machine), and only a server of the same name takes that entry back: the
// servers share a few names, so test servers killed one after another never
// fill the table, and a JACK test started afterwards runs. A name is held by
// its test from the first start to the end and by its jackd while that runs.
//
// Each case runs in a process of its own with a private /dev/shm and System V
// IPC (where JACK keeps its table, sockets and locks), so that whatever
// happens here, the machine's table is left as it was: that process, its
// servers and its /dev/shm all end with the case.

#include <QtTest>

#include <QProcess>
#include <QSet>

#include <jack/jack.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "jackserver.h"

#ifndef JACK_TEST_PATH
#error "JACK_TEST_PATH names a test on JACK ports"
#endif

namespace {

// Set for the process that runs a case in its private /dev/shm.
const char PrivateVariable[] = "ZOR_JACK_PRIVATE_SHM";
// Its exit status when no private /dev/shm could be made.
const int NoPrivateShm = 121;
// A process that starts a test server, has a client on it and waits to be
// killed.
const char HoldArgument[] = "--hold-server";
// The client it keeps on its server.
const char HolderClient[] = "zor-holder";

// How many test servers are killed.
const int Killed = 9;

void writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, text.constData(), size_t(text.size())) != text.size())
        _exit(NoPrivateShm);
    close(fd);
}

// The server's entry in JACK's table while it runs; 0 when there is none.
qint64 jackdOf(const QString &name)
{
    QList<JackServer::Registered> servers;
    if (!JackServer::registeredServers(&servers))
        return 0;
    for (const auto &s : servers) {
        if (s.name == name && s.uid == int(getuid()) && s.running)
            return s.pid;
    }
    return 0;
}

// Waits until `pid` is gone, reaping it if it became this process's child.
bool waitGone(qint64 pid)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        waitpid(pid_t(pid), nullptr, WNOHANG);
        if (kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A holder: this program run with HoldArgument.
class Holder
{
public:
    Holder()
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start(QCoreApplication::applicationFilePath(), { HoldArgument });
    }

    // The name of its server once it is ready; empty (with `said` set to
    // what it printed) when it failed or stays silent for `ms`.
    QString waitReady(int ms, QString *said)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            printed += process.readAll();
            for (const QByteArray &line : printed.split('\n')) {
                if (line.startsWith("ready ") && printed.contains(line + '\n'))
                    return QString::fromUtf8(line.mid(6));
            }
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
                *said = QString::fromLocal8Bit(printed);
                return {};
            }
            process.waitForReadyRead(int(qBound<qint64>(qint64(1), deadline.remainingTime(), qint64(200))));
        }
    }

    ~Holder()
    {
        process.kill();
        process.waitForFinished(20000);
    }

    QProcess process;
    QByteArray printed;
};

int holdServer()
{
    JackServer server;
    QString error;
    if (!server.start(&error)) {
        std::printf("failed: %s\n", qPrintable(error));
        return 1;
    }
    jack_status_t status;
    jack_client_t *client = jack_client_open(HolderClient, JackOptions(JackNoStartServer | JackServerName), &status,
                                             server.name().toUtf8().constData());
    if (!client || jack_activate(client) != 0) {
        std::printf("failed: no client on %s (status %x)\n", qPrintable(server.name()), unsigned(status));
        return 1;
    }
    std::printf("ready %s\n", qPrintable(server.name()));
    std::fflush(stdout);
    for (;;)
        pause();
}

QString describe(const QList<JackServer::Registered> &servers)
{
    QStringList entries;
    for (const auto &s : servers)
        entries << QString("%1 (jackd %2, %3)").arg(s.name).arg(s.pid).arg(s.running ? "running" : "dead");
    return entries.join(", ");
}

} // namespace

class TestJackServerPool : public QObject
{
    Q_OBJECT

private slots:
    void killedServersAreTakenBack();
    void aNameIsWaitedForWhileAllAreHeld();
    void aServerOutlivingItsTestKeepsItsName();
    void aFullTableIsToldWithItsRemedy();

private:
    static bool isPrivate() { return qEnvironmentVariableIsSet(PrivateVariable); }
    void runPrivately();
};

// Runs the current case again in a process with a private /dev/shm and IPC
// namespace; its outcome is this case's.
void TestJackServerPool::runPrivately()
{
    // Root makes the namespaces itself; another user in a user namespace
    // that maps only its own ids.
    const QByteArray uidMap = QByteArray::number(getuid()) + ' ' + QByteArray::number(getuid()) + " 1";
    const QByteArray gidMap = QByteArray::number(getgid()) + ' ' + QByteArray::number(getgid()) + " 1";
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(PrivateVariable, "1");
    run.setProcessEnvironment(env);
    run.setChildProcessModifier([uidMap, gidMap] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWIPC) != 0)
                _exit(NoPrivateShm);
            writeProcFile("/proc/self/setgroups", "deny");
            writeProcFile("/proc/self/uid_map", uidMap);
            writeProcFile("/proc/self/gid_map", gidMap);
        }
        // Nothing mounted here reaches the machine's own tree.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("zor-jack-test", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
            _exit(NoPrivateShm);
    });
    run.start(QCoreApplication::applicationFilePath(), { QTest::currentTestFunction() });
    const bool ended = run.waitForFinished(300000);
    const QString printed = QString::fromLocal8Bit(run.readAll());
    if (ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == NoPrivateShm)
        QSKIP("no private /dev/shm can be made here (it takes root or user namespaces); the case would touch "
              "the machine's own table of JACK servers");
    if (!ended)
        run.kill();
    if (ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        return;
    // All of it here, its failures (which a failure message may cut) first.
    std::fprintf(stdout, "--- the case in its private /dev/shm:\n%s\n---\n", qPrintable(printed));
    std::fflush(stdout);
    QStringList failures;
    for (const QString &line : printed.split('\n')) {
        if (line.startsWith(QLatin1String("FAIL!")) || (!failures.isEmpty() && line.startsWith(QLatin1String("   "))))
            failures << line;
    }
    QFAIL(qPrintable(QString("the case in its private /dev/shm %1: %2")
                         .arg(ended ? QString("ended with %1").arg(run.exitCode()) : QString("did not end in 5 minutes"))
                         .arg(failures.join('\n'))));
}

void TestJackServerPool::killedServersAreTakenBack()
{
    if (!isPrivate())
        return runPrivately();
    // The jackd of a killed holder becomes this process's child to reap.
    QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);

    QSet<QString> testServers;
    for (int i = 0; i < JackServer::PoolSize; ++i)
        testServers << JackServer::poolName(i);
    QString killedOnName0;
    for (int killed = 0; killed < Killed;) {
        // As many at a time as the pool holds, started one after another;
        // all of them killed while their tests run.
        const int together = qMin(JackServer::PoolSize, Killed - killed);
        std::vector<std::unique_ptr<Holder>> holders;
        QSet<QString> names;
        std::vector<qint64> jackds;
        for (int i = 0; i < together; ++i) {
            holders.push_back(std::make_unique<Holder>());
            auto &holder = holders.back();
            QString said;
            const QString name = holder->waitReady(60000, &said);
            QVERIFY2(!name.isEmpty(), qPrintable(QString("test server %1 did not start: %2").arg(killed + 1).arg(said)));
            const qint64 jackd = jackdOf(name);
            if (jackd == 0) {
                QList<JackServer::Registered> servers;
                QString error;
                JackServer::registeredServers(&servers, &error);
                QFAIL(qPrintable(name + " is not in JACK's table: " + describe(servers) + error));
            }
            names << name;
            testServers << name;
            jackds.push_back(jackd);
            ++killed;
        }
        QCOMPARE(int(names.size()), together);
        if (names.contains(JackServer::poolName(0)))
            killedOnName0 = JackServer::poolName(0);

        // Killed as a stuck or crashing test is: nothing stops or unregisters.
        for (std::size_t i = 0; i < holders.size(); ++i) {
            kill(pid_t(jackds[i]), SIGKILL);
            kill(pid_t(holders[i]->process.processId()), SIGKILL);
        }
        for (std::size_t i = 0; i < holders.size(); ++i) {
            QVERIFY(holders[i]->process.waitForFinished(20000));
            QVERIFY2(waitGone(jackds[i]), "a killed jackd is still there");
        }

        QList<JackServer::Registered> servers;
        QString error;
        QVERIFY2(JackServer::registeredServers(&servers, &error), qPrintable(error));
        int dead = 0;
        for (const auto &s : servers) {
            QVERIFY2(testServers.contains(s.name), qPrintable("not a test server: " + describe(servers)));
            QVERIFY2(!s.running, qPrintable("a killed server runs: " + describe(servers)));
            ++dead;
        }
        QVERIFY2(dead <= JackServer::PoolSize,
                 qPrintable(QString("%1 killed test servers hold %2 entries of JACK's table: %3")
                                .arg(killed)
                                .arg(dead)
                                .arg(describe(servers))));
    }

    // The first name's last server left its client's semaphore behind.
    QVERIFY(!killedOnName0.isEmpty());
    const QString semaphore =
        QString("/dev/shm/jack_sem.%1_%2_%3").arg(getuid()).arg(killedOnName0, QString::fromLatin1(HolderClient));
    QVERIFY2(QFile::exists(semaphore), qPrintable(semaphore + " is missing; in /dev/shm: "
                                                  + QDir("/dev/shm").entryList(QDir::Files | QDir::System).join(", ")));

    // A JACK test afterwards: it takes that name, a dead one's.
    QProcess test;
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QStringLiteral(JACK_TEST_PATH), {});
    const bool ended = test.waitForFinished(180000);
    if (!ended)
        test.kill();
    const QString testSaid = QString::fromLocal8Bit(test.readAll());
    QVERIFY2(ended && test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0,
             qPrintable("a JACK test after the killed servers:\n" + testSaid.right(6000)));
    QVERIFY2(!QFile::exists(semaphore), qPrintable(semaphore + " is still there"));

    QList<JackServer::Registered> servers;
    QVERIFY(JackServer::registeredServers(&servers));
    for (const auto &s : servers)
        QVERIFY2(!s.running, qPrintable("a server still runs: " + describe(servers)));
    QVERIFY2(servers.size() <= JackServer::PoolSize,
             qPrintable(QString("JACK's table holds %1 dead test servers: %2").arg(servers.size()).arg(describe(servers))));
}

void TestJackServerPool::aNameIsWaitedForWhileAllAreHeld()
{
    if (!isPrivate())
        return runPrivately();
    std::vector<std::unique_ptr<JackServer>> held;
    QSet<QString> names;
    for (int i = 0; i < JackServer::PoolSize; ++i) {
        held.push_back(std::make_unique<JackServer>());
        QString error;
        QVERIFY2(held.back()->start(&error), qPrintable(error));
        names << held.back()->name();
    }
    QCOMPARE(int(names.size()), JackServer::PoolSize);

    // A stopped server keeps its name: clients started under it find it
    // there when it starts again.
    const QString first = held.front()->name();
    held.front()->stop();
    Holder waiting;
    QString said;
    QVERIFY2(waiting.waitReady(2000, &said).isEmpty() && waiting.process.state() == QProcess::Running,
             qPrintable("a fifth server started beside four: " + QString::fromLocal8Bit(waiting.printed)));
    QString error;
    QVERIFY2(held.front()->start(&error), qPrintable(error));
    QCOMPARE(held.front()->name(), first);

    // The name comes free with its server's end.
    const QString freed = held[2]->name();
    held[2].reset();
    QCOMPARE(waiting.waitReady(30000, &said), freed);
}

void TestJackServerPool::aServerOutlivingItsTestKeepsItsName()
{
    if (!isPrivate())
        return runPrivately();
    QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    Holder holder;
    QString said;
    const QString name = holder.waitReady(60000, &said);
    QVERIFY2(!name.isEmpty(), qPrintable(said));
    const qint64 jackd = jackdOf(name);
    QVERIFY(jackd > 0);
    // Whatever happens, it does not stay stopped.
    struct KilledAtTheEnd
    {
        qint64 pid;
        ~KilledAtTheEnd()
        {
            kill(pid_t(pid), SIGKILL);
            waitGone(pid);
        }
    } killedAtTheEnd{ jackd };

    // The test dies; its jackd, stopped, cannot end yet.
    kill(pid_t(jackd), SIGSTOP);
    kill(pid_t(holder.process.processId()), SIGKILL);
    QVERIFY(holder.process.waitForFinished(20000));
    {
        JackServer next;
        QString error;
        QVERIFY2(next.start(&error), qPrintable(error));
        QVERIFY2(next.name() != name, qPrintable(name + " taken while its jackd runs"));
    }

    // Once that jackd has ended, the name is free again.
    kill(pid_t(jackd), SIGKILL);
    QVERIFY(waitGone(jackd));
    JackServer after;
    QString error;
    QVERIFY2(after.start(&error), qPrintable(error));
    QCOMPARE(after.name(), name);
}

void TestJackServerPool::aFullTableIsToldWithItsRemedy()
{
    if (!isPrivate())
        return runPrivately();
    QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    const QString jackd = QStandardPaths::findExecutable("jackd");
    QVERIFY(!jackd.isEmpty());

    // Servers of other names, killed: every entry of the table is a dead one.
    const int Entries = 8;
    auto startOther = [&](QProcess &server, const QString &name) {
        server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(jackd, { "-n", name, "-r", "-d", "dummy", "-r", "48000", "-p", "512" });
        QDeadlineTimer deadline(30000);
        while (jackdOf(name) != server.processId() && !deadline.hasExpired()
               && server.state() != QProcess::NotRunning)
            server.waitForFinished(50);
        return jackdOf(name) == server.processId();
    };
    for (int i = 0; i < Entries; ++i) {
        QProcess other;
        QVERIFY2(startOther(other, QString("other-%1").arg(i)), qPrintable(QString::fromLocal8Bit(other.readAll())));
        other.kill();
        QVERIFY(other.waitForFinished(20000));
    }
    QList<JackServer::Registered> servers;
    QVERIFY(JackServer::registeredServers(&servers));
    QCOMPARE(int(servers.size()), Entries);

    QString error;
    {
        JackServer server;
        QVERIFY(!server.start(&error));
    }
    for (const QString &part : { QString("Too many servers already active"),
                                 "JACK's table of servers (" + JackServer::registryPath() + ") is full",
                                 QString("other-0 (user %1, jackd ").arg(getuid()), QString("dead)"),
                                 QString("jackd -n <name> -d dummy"), QString("pgrep -a jackd"),
                                 "remove " + JackServer::registryPath() })
        QVERIFY2(error.contains(part), qPrintable(QString("no \"%1\" in: %2").arg(part, error)));

    // The remedy told: a server of a dead entry's name started and stopped.
    {
        QProcess other;
        QVERIFY(startOther(other, "other-0"));
        other.terminate();
        QVERIFY(other.waitForFinished(20000));
    }
    JackServer server;
    QVERIFY2(server.start(&error), qPrintable(error));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], HoldArgument) == 0)
        return holdServer();
    TestJackServerPool test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jackserverpool.moc"
