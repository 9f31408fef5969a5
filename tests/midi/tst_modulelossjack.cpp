// The module link over RtMidi on a JACK server of the test's own when the
// module goes away during a reply wait: the simulated module program killed,
// or the JACK server shut down under both. The wait ends on the loss, well
// before its own minute; the link is not connected and refuses the next
// command at once; and once the module (and the server) are back, a
// connection reaches it again in the same process. The server's shutdown is
// noticed even when the watch on it could not open for a port of ours
// opened earlier.

#include <QtTest>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <jack/jack.h>

#include <atomic>
#include <memory>

#include "debuglog.h"
#include "jackmodulerig.h"
#include "moduleinfo.h"
#include "modulecommands.h"
#include "modulewatch.h"
#include "privatesettings.h"
#include "qmidiin.h"
#include "qmidiutils.h"

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif

namespace {

// The module takes the DSP test and then says nothing: a reply wait on it
// runs until something else ends it.
const QStringList ModuleArguments{"--never-end"};

// A minute: the wait's own end, which a loss must come well before.
constexpr int WaitMs = 60000;

// The server's time-out for a client in a cycle (jackd -t). A killed
// program's clients stay on the server, their ports listed and every cycle
// waiting on them, until the server drops them after a number of time-outs:
// within 0.6 s with this one, where the server's own take 6 to 10 s, during
// which the link cannot close its own ports either.
constexpr int ClientTimeoutMs = 50;

// From the module's ports going to the end of the wait. The watch looks once
// a second (the link runs at the editor's own pace here) and sees them gone
// at its next look, at most ModuleWatch::IntervalMs later; the link then
// closes its own ports, which the JACK library takes about 0.4 s for while
// the server drops the killed program's second client, and about 1 s once
// the server itself has gone. Measured on an idle machine (and beside
// stress -c 16 alike): the wait ends 0.4 to 0.6 s after the killed
// program's first client left, as the look falls soon after, and 1.6 to
// 1.8 s after the server ended; a look and a second for the close.
constexpr int Noticed = ModuleWatch::IntervalMs + 1000;

qint64 now()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// When the server drops the module program's first client, the client's
// ports with it: told by the server to a client of the test's own, which
// only takes its notices (no process callback: the server's cycles never
// wait on it) and never reads the port list.
class ModuleGone
{
public:
    ~ModuleGone() { close(); }

    bool open()
    {
        jack_status_t status;
        m_client = jack_client_open("zor-loss-notices", JackNoStartServer, &status);
        if (!m_client)
            return false;
        jack_set_client_registration_callback(m_client, &ModuleGone::onClient, this);
        return jack_activate(m_client) == 0;
    }
    void close()
    {
        if (m_client)
            jack_client_close(m_client);
        m_client = nullptr;
    }
    // now() when the first went; -1 until then.
    qint64 at() const { return m_at.load(); }

private:
    static void onClient(const char *name, int registered, void *self)
    {
        // On JACK's own thread. The program's clients are named after the
        // module.
        if (registered || !QByteArray(name).startsWith("Vorpel Zor"))
            return;
        qint64 none = -1;
        static_cast<ModuleGone *>(self)->m_at.compare_exchange_strong(none, now());
    }

    jack_client_t *m_client = nullptr;
    std::atomic<qint64> m_at{-1};
};

} // namespace

class TestModuleLossJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void lossEndsTheReplyWait_data();
    void lossEndsTheReplyWait();
    void watchOpensAtALaterPort();

private:
    bool connectLink();
    // now() values: when the module went away (was killed, or the server
    // asked to stop), when its ports went, when the wait ended; -1 where it
    // did not come to that.
    struct Loss {
        bool answered = false;
        qint64 lostAt = -1;
        qint64 goneAt = -1;
        qint64 endedAt = -1;
        qint64 took() const { return endedAt - goneAt; }
    };
    // Takes the module away once it has taken a command (the server stopped,
    // or the module program killed) and waits on the reply.
    Loss loseDuringAWait(bool server);
    // Stops the server once the module has taken a command, and waits on the
    // reply: true when the wait ended on the loss, within Noticed of the
    // server's end.
    bool serverShutdownNoticed();
    // The server and the module back, and the link connected to them.
    void restart();

    PrivateSettings settingsDir;
    std::unique_ptr<QMidiUtils> link;
    // Declared last: stopped first, before the link's ports go.
    JackModuleRig jack;
};

void TestModuleLossJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QString error;
    jack.server().setSynchronous(ClientTimeoutMs);
    QVERIFY2(jack.start(QStringLiteral(SIMULATED_MODULE_PATH), ModuleArguments, &error), qPrintable(error));
    link = std::make_unique<QMidiUtils>();
}

void TestModuleLossJack::cleanupTestCase()
{
    if (link)
        link->closePorts();
    jack.stop();
    link.reset();
}

bool TestModuleLossJack::connectLink()
{
    return link->connectToModule(QStringLiteral("MIDIIN2 (Vorpel Zor)"), QStringLiteral("MIDIOUT2 (Vorpel Zor)"), true,
                                 false, false);
}

void TestModuleLossJack::lossEndsTheReplyWait_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("module program killed") << false;
    QTest::newRow("JACK server shut down") << true;
}

void TestModuleLossJack::lossEndsTheReplyWait()
{
    QFETCH(bool, server);

    QVERIFY(connectLink());
    QVERIFY(link->isConnected());

    QSignalSpy closed(link.get(), &QMidiUtils::portsClosed);
    const Loss loss = loseDuringAWait(server);
    QVERIFY(!loss.answered);
    QCOMPARE(closed.size(), 1);
    QVERIFY2(loss.goneAt >= 0, "the module's ports did not go");
    QVERIFY2(loss.took() < Noticed,
             qPrintable(QStringLiteral("the wait ended %1 ms after the ports went").arg(loss.took())));
    QVERIFY(!link->isConnected());

    // Refused at once.
    QSignalSpy refused(link.get(), &QMidiUtils::notConnected);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!link->identify());
    QCOMPARE(refused.size(), 1);
    QVERIFY(clock.elapsed() < 1000);

    // Back again, in the same process.
    jack.module.stop();
    QString error;
    if (server)
        QVERIFY2(jack.server().start(&error), qPrintable(error));
    QVERIFY2(jack.module.start(QStringLiteral(SIMULATED_MODULE_PATH), ModuleArguments, &error), qPrintable(error));
    gModuleInfo = TModuleInfo();
    QVERIFY(connectLink());
    QVERIFY(link->isConnected());
    QCOMPARE(int(gModuleInfo.Id), 0x5916);
    QVERIFY(link->test(64));
    QCOMPARE(link->readSerial(), QStringList({"0123456789ABCDEF01234567", "ZR00012345"}));
}

TestModuleLossJack::Loss TestModuleLossJack::loseDuringAWait(bool server)
{
    Loss loss;
    // The killed program's ports go when the server drops its clients.
    ModuleGone moduleGone;
    if (!server && !moduleGone.open()) {
        qWarning("no client of the test's own on the JACK server: when the ports go is not known");
        return loss;
    }
    // Once the module has taken the command, it goes away.
    qint64 serverGoneAt = -1;
    QTimer::singleShot(300, this, [this, server, &loss, &serverGoneAt] {
        loss.lostAt = now();
        if (server) {
            jack.server().stop();
            // The ports went with the server, which has ended by now; the
            // link cannot look before this returns.
            serverGoneAt = now();
        } else {
            jack.module.kill();
        }
    });
    link->sendCommand(ComSamTest);
    loss.answered = link->waitForReply(WaitMs);
    loss.endedAt = now();
    moduleGone.close();
    loss.goneAt = server ? serverGoneAt : moduleGone.at();
    if (loss.goneAt >= 0)
        qInfo("the ports went %lld ms after the loss, the wait ended %lld ms after that", loss.goneAt - loss.lostAt,
              loss.took());
    return loss;
}

bool TestModuleLossJack::serverShutdownNoticed()
{
    const Loss loss = loseDuringAWait(true);
    if (loss.answered || loss.goneAt < 0 || loss.took() >= Noticed || link->isConnected()) {
        qWarning() << "answered" << loss.answered << loss.took() << "ms after the server ended, connected"
                   << link->isConnected();
        return false;
    }
    return true;
}

void TestModuleLossJack::restart()
{
    jack.module.stop();
    QString error;
    QVERIFY2(jack.server().start(&error), qPrintable(error));
    QVERIFY2(jack.module.start(QStringLiteral(SIMULATED_MODULE_PATH), ModuleArguments, &error), qPrintable(error));
    QVERIFY(connectLink());
}

// A port of ours opened while the watch on the server cannot open (here:
// new JACK clients of this process look for another server for that
// moment), and left open: the link's ports opened afterwards open the watch,
// and the server's shutdown ends the link's wait within seconds.
void TestModuleLossJack::watchOpensAtALaterPort()
{
    // Nothing of ours is open: nothing watches the server.
    link->closePorts();
    QVERIFY(!link->isConnected());

    auto earlier = std::make_unique<QMidiIn>();
    const QStringList names = earlier->getPortNames();
    int index = 0;
    while (index < names.size() && !names[index].contains(QStringLiteral("MIDIIN2 (Vorpel Zor)")))
        ++index;
    QVERIFY2(index < names.size(), qPrintable(names.join(QStringLiteral(", "))));
    {
        const QByteArray server = qgetenv("JACK_DEFAULT_SERVER");
        QVERIFY(!server.isEmpty());
        DebugLog log;
        qputenv("JACK_DEFAULT_SERVER", "zor-no-such-server");
        earlier->openPort(unsigned(index));
        qputenv("JACK_DEFAULT_SERVER", server);
        QVERIFY(earlier->isPortOpen());
        QVERIFY2(log.contains(QStringLiteral("MIDI: cannot watch the JACK server")),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    QVERIFY(connectLink());
    QVERIFY(link->isConnected());
    QSignalSpy closed(link.get(), &QMidiUtils::portsClosed);
    QVERIFY(serverShutdownNoticed());
    QCOMPARE(closed.size(), 1);
    QVERIFY(!earlier->isPortOpen());
    earlier.reset();

    restart();
}

QTEST_GUILESS_MAIN(TestModuleLossJack)
#include "tst_modulelossjack.moc"
