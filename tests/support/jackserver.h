#ifndef JACKSERVER_H
#define JACKSERVER_H

// A JACK server of a test's own, on the dummy driver:
//   jackd -n <name> -r -S -d dummy -r 48000 -p 512
// start() points JACK_DEFAULT_SERVER of this process (and so of every
// process it starts afterwards) at it and returns once a client can connect.
// Stop it before any other process of the test; it is also stopped by the
// destructor and, should the test die, by the system. Destroy it after the
// clients: it removes what they left in /dev/shm.
//
// The name comes from a small pool, zor-test-0 ... zor-test-<PoolSize - 1>:
// the first one that neither a test nor a jackd of this user holds. JACK
// keeps a table of a few servers (/dev/shm/jack-shm-registry) in which the
// entry of a server that died without stopping (killed, crashed) stays until
// a server of the same name starts; with a name per test process, a few
// such deaths would fill the table for good. A name is held through a lock
// file in /dev/shm, locked by this object from its first start() until its
// destruction and by its jackd while that runs, so a server stopped and
// started again keeps its name.

#include <QList>
#include <QProcess>
#include <QString>

class JackServer
{
public:
    // How many names the test servers share: how many suites on one machine
    // may run a JACK test at the same time, and how many dead test servers
    // JACK's table may hold at most.
    static constexpr int PoolSize = 4;
    // How long start() waits for a name while all of them are held.
    static constexpr int NameWaitMs = 180000;

    JackServer();
    ~JackServer();

    JackServer(const JackServer &) = delete;
    JackServer &operator=(const JackServer &) = delete;

    // Before start(): how long the server, which always runs synchronously,
    // waits in a cycle for a client (jackd -t), instead of its default.
    void setSynchronous(int clientTimeoutMs) { synchronousTimeoutMs = clientTimeoutMs; }

    // On failure `error` says why (no name free, jackd missing, exited, JACK's
    // table full, not answering). A server that takes no client within
    // `timeoutMs` is ended and started once more before that counts as a
    // failure.
    bool start(QString *error, int timeoutMs = 15000);
    void stop();
    bool isRunning() const;

    // Empty before the first start().
    QString name() const { return serverName; }
    // Everything jackd printed so far.
    QString output();

    static QString poolName(int index);

    // An entry of JACK's table of servers.
    struct Registered
    {
        qint64 pid = 0; // of the jackd that registered it
        int uid = -1;
        QString name;
        bool running = false; // the pid is alive
    };
    static QString registryPath();
    // The table's entries; false (with `error` saying why) when the file is
    // not one of JACK's tables. No file is an empty table.
    static bool registeredServers(QList<Registered> *servers, QString *error = nullptr);

private:
    bool takeName(QString *error);
    bool startOnce(QString *error, int timeoutMs);
    void removeLeftovers();

    QString serverName;
    int lockFd = -1;
    QProcess process;
    QByteArray printed;
    QByteArray savedEnv;
    bool envWasSet = false;
    bool envChanged = false;
    int synchronousTimeoutMs = 0;
};

#endif // JACKSERVER_H
