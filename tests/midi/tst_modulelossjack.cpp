// The module link over RtMidi on a JACK server of the test's own when the
// module goes away during a reply wait: the simulated module program killed,
// or the JACK server shut down under both. The wait ends on the loss, well
// before its own minute; the link is not connected and refuses the next
// command at once; and once the module (and the server) are back, a
// connection reaches it again in the same process.

#include <QtTest>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

#include "jackmodulerig.h"
#include "moduleinfo.h"
#include "modulecommands.h"
#include "privatesettings.h"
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

private:
    bool connectLink();

    PrivateSettings settingsDir;
    std::unique_ptr<QMidiUtils> link;
    // Declared last: stopped first, before the link's ports go.
    JackModuleRig jack;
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

QTEST_GUILESS_MAIN(TestModuleLossJack)
#include "tst_modulelossjack.moc"
