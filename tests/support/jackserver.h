#ifndef JACKSERVER_H
#define JACKSERVER_H

// A JACK server of a test's own, on the dummy driver:
//   jackd -n <name> -r -S -d dummy -r 48000 -p 512
// start() points JACK_DEFAULT_SERVER of this process (and so of every
// process it starts afterwards) at it and returns once a client can connect.
// Stop it before any other process of the test; it is also stopped by the
// destructor and, should the test die, by the system. Destroy it after the
// clients: it removes what they left in /dev/shm.

#include <QProcess>
#include <QString>

class JackServer
{
public:
    // `name` is made unique to this process (see uniqueName) unless
    // `exactName` is set.
    explicit JackServer(const QString &name, bool exactName = false);
    ~JackServer();

    JackServer(const JackServer &) = delete;
    JackServer &operator=(const JackServer &) = delete;

    // Before start(): how long the server, which always runs synchronously,
    // waits in a cycle for a client (jackd -t), instead of its default.
    void setSynchronous(int clientTimeoutMs) { synchronousTimeoutMs = clientTimeoutMs; }

    // On failure `error` says why (jackd missing, exited, not answering). A
    // server that takes no client within `timeoutMs` is ended and started
    // once more before that counts as a failure.
    bool start(QString *error, int timeoutMs = 15000);
    void stop();
    bool isRunning() const;

    QString name() const { return serverName; }
    // Everything jackd printed so far.
    QString output();

    static QString uniqueName(const QString &prefix);

private:
    bool startOnce(QString *error, int timeoutMs);

    QString serverName;
    QProcess process;
    QByteArray printed;
    QByteArray savedEnv;
    bool envWasSet = false;
    bool envChanged = false;
    int synchronousTimeoutMs = 0;
};

#endif // JACKSERVER_H
