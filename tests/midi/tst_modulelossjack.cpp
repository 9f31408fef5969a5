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

#include <memory>

#include "debuglog.h"
#include "jackmodulerig.h"
#include "moduleinfo.h"
#include "modulecommands.h"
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
constexpr int Noticed = 20000;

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
    // Stops the server once the module has taken a command, and waits on the
    // reply: true when the wait ended on the loss, well before its own end.
    bool serverShutdownNoticed();
    // The server and the module back, and the link connected to them.
    void restart();

    PrivateSettings settingsDir;
    std::unique_ptr<QMidiUtils> link;
    // Declared last: stopped first, before the link's ports go.
    JackModuleRig jack{QStringLiteral("zor-moduleloss")};
};

void TestModuleLossJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QString error;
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
    // Once the module has taken the command, it goes away.
    QTimer::singleShot(300, this, [this, server] {
        if (server)
            jack.server().stop();
        else
            jack.module.kill();
    });
    link->sendCommand(ComSamTest);
    QElapsedTimer clock;
    clock.start();
    const bool answered = link->waitForReply(WaitMs);
    const qint64 took = clock.elapsed();
    QVERIFY(!answered);
    QCOMPARE(closed.size(), 1);
    QVERIFY2(took < Noticed, qPrintable(QStringLiteral("the wait took %1 ms").arg(took)));
    QVERIFY(!link->isConnected());

    // Refused at once.
    QSignalSpy refused(link.get(), &QMidiUtils::notConnected);
    clock.restart();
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

bool TestModuleLossJack::serverShutdownNoticed()
{
    QTimer::singleShot(300, this, [this] { jack.server().stop(); });
    link->sendCommand(ComSamTest);
    QElapsedTimer clock;
    clock.start();
    const bool answered = link->waitForReply(WaitMs);
    const qint64 took = clock.elapsed();
    if (answered || took >= Noticed || link->isConnected()) {
        qWarning() << "answered" << answered << "after" << took << "ms, connected" << link->isConnected();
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
