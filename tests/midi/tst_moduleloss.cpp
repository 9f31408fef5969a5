// The link noticing a module that went away while it waits on it: the
// module's ports vanish from the MIDI service, or the service itself stops
// answering (as a JACK server that shut down), during a reply wait or a
// transfer. The wait ends on the loss rather than on its time-out, the link
// counts as not connected (the next command is refused at once), nothing was
// sent to the module to find out, and once the module is back a connection
// works again.

#include <QtTest>

#include <QElapsedTimer>
#include <QSignalSpy>

#include "memoryrig.h"
#include "modulecommands.h"
#include "modulewatch.h"
#include "programs.h"
#include "qmidiutils.h"

namespace {

// Link time ten times faster: the watch looks every 100 ms, a command's
// reply wait lasts 500 ms.
constexpr int Divisor = 10;

// Link time from the loss to the end of the wait: the watch's next look
// comes at most one interval after the loss and closes the link; twice
// that. Well below the waits' own lengths (5 s for a command, 60 s for a
// flash write), so a wait that ends within it ended on the loss.
constexpr int Noticed = 2 * ModuleWatch::IntervalMs;

constexpr uint8_t CodeCpData = 0x03;
constexpr uint8_t CodeFlashRead = 0x1E;
constexpr uint8_t CodeCopyToRam = 0x25;
constexpr uint8_t CodeSamFlashData = 0x0A;

// Takes the module away: "in" / "out" / "both" remove its ports from the
// service, "service" makes the service stop answering.
void lose(TestMidiBackend &backend, const QString &how)
{
    if (how == QLatin1String("service")) {
        backend.setServiceAlive(false);
        return;
    }
    if (how != QLatin1String("out"))
        backend.removeInputPort(ModuleRig::InPort);
    if (how != QLatin1String("in"))
        backend.removeOutputPort(ModuleRig::OutPort);
}

// Brings the module back as it was before `lose(how)`.
void bringBack(TestMidiBackend &backend, const QString &how)
{
    if (how == QLatin1String("service")) {
        backend.setServiceAlive(true);
        return;
    }
    if (how != QLatin1String("out"))
        backend.addInputPort(ModuleRig::InPort);
    if (how != QLatin1String("in"))
        backend.addOutputPort(ModuleRig::OutPort);
}

} // namespace

class TestModuleLoss : public QObject
{
    Q_OBJECT

private slots:
    void lossEndsTheWait_data();
    void lossEndsTheWait();
    void moduleStillThereKeepsTheLink();

private:
    // After a loss: refused at once, then connected again once it is back.
    void checkNotConnectedThenReconnect(MemoryRig &r, const QString &how);
};

void TestModuleLoss::lossEndsTheWait_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("how");

    const QStringList losses{"in", "out", "both", "service"};
    for (const QString &how : losses) {
        QTest::addRow("reply wait, %s", qPrintable(how)) << "reply" << how;
        QTest::addRow("save to flash, %s", qPrintable(how)) << "save" << how;
        QTest::addRow("read from flash, %s", qPrintable(how)) << "read" << how;
        QTest::addRow("write to DSP flash, %s", qPrintable(how)) << "dsp" << how;
    }
}

void TestModuleLoss::lossEndsTheWait()
{
    QFETCH(QString, operation);
    QFETCH(QString, how);

    MemoryRig r(512, Divisor);
    QVERIFY(r.attached);
    TestMidiBackend &backend = r.rig.backend();

    // The module goes away right after it has taken the command it leaves
    // unanswered.
    QElapsedTimer clock;
    qint64 lostAt = -1;
    const auto goAway = [&backend, how, &clock, &lostAt](SimulatedModule::Answer &answer) {
        answer = SimulatedModule::Answer::silence();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&backend, how, &clock, &lostAt] {
                lose(backend, how);
                lostAt = clock.elapsed();
            },
            Qt::QueuedConnection);
    };
    uint8_t code = CodeCopyToRam;
    int nth = 1;
    if (operation == QLatin1String("save")) {
        code = CodeCpData;
        nth = 40;
    } else if (operation == QLatin1String("read")) {
        code = CodeFlashRead;
        nth = 30;
    } else if (operation == QLatin1String("dsp")) {
        code = CodeSamFlashData;
        nth = 3;
    }
    r.changeAnswerAt(code, nth, goAway);
    r.module().clearLog();

    QSignalSpy closed(&r.link, &QMidiUtils::portsClosed);
    clock.start();
    bool ok = true;
    if (operation == QLatin1String("reply"))
        ok = r.link.copyProgramsFromFlashToRam();
    else if (operation == QLatin1String("save"))
        ok = r.link.saveProgramsAndWavetableToFlash();
    else if (operation == QLatin1String("read"))
        ok = r.link.loadProgramsAndWavetableFromFlash();
    else {
        QByteArray image(256 * 1024, '\x5A');
        ok = r.link.writeToSamFlash(0x100000, uint32_t(image.size()), reinterpret_cast<uint8_t *>(image.data()));
    }
    const qint64 took = clock.elapsed() - lostAt;

    QVERIFY(!ok);
    // Ended on the loss: the link closed its ports, long before the wait's
    // own end.
    QCOMPARE(closed.size(), 1);
    QVERIFY(lostAt >= 0);
    qInfo("the wait ended %lld ms after the loss", took);
    QVERIFY2(took < r.time.real(Noticed),
             qPrintable(QStringLiteral("the wait ended %1 ms after the loss (%2 ms of link time allowed: %3 ms)")
                            .arg(took)
                            .arg(Noticed)
                            .arg(r.time.real(Noticed))));
    QVERIFY(!r.link.isConnected());
    QVERIFY(!r.link.connected);
    // The watch sent nothing: the module saw the operation's commands up to
    // the unanswered one and nothing after it.
    QCOMPARE(r.module().commands(code).size(), nth);
    QCOMPARE(r.module().commands().size() > 0 ? int(r.module().commands().last().code) : -1, int(code));

    checkNotConnectedThenReconnect(r, how);
}

void TestModuleLoss::checkNotConnectedThenReconnect(MemoryRig &r, const QString &how)
{
    TestMidiBackend &backend = r.rig.backend();

    // The next command is refused at once: nothing is sent, no wait runs.
    QSignalSpy refused(&r.link, &QMidiUtils::notConnected);
    const int before = r.module().commands().size();
    const qsizetype waitsBefore = r.time.replyWaits().size();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!r.link.identify());
    QCOMPARE(refused.size(), 1);
    QVERIFY2(clock.elapsed() < 1000, "the refused command waited");
    QCOMPARE(r.time.replyWaits().size(), waitsBefore);
    QCoreApplication::processEvents();
    QCOMPARE(r.module().commands().size(), before);

    // Back again: a connection finds it, and it answers.
    bringBack(backend, how);
    QVERIFY(r.link.connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true, false, true));
    QVERIFY(r.link.isConnected());
    QVERIFY(r.link.copyProgramsFromFlashToRam());
}

void TestModuleLoss::moduleStillThereKeepsTheLink()
{
    // A module that only answers late is not lost: the watch looks several
    // times during the wait and leaves the link alone.
    MemoryRig r(512, Divisor);
    QVERIFY(r.attached);
    r.answerAt(CodeCopyToRam, 1, SimulatedModule::Answer::ack(QByteArray(), 2500));
    QSignalSpy closed(&r.link, &QMidiUtils::portsClosed);
    r.link.sendCommand(CodeCopyToRam);
    QVERIFY(r.link.waitForAck(CommandTimeout::Ack));
    QCOMPARE(closed.size(), 0);
    QVERIFY(r.link.isConnected());
    QCOMPARE(r.module().commands().size(), 1);
    // Each look a second of link time apart, as the editor has it.
    QVERIFY(r.time.requests().contains(ScopedLinkTime::Request{LinkClock::Watch, 1000}));
}

QTEST_GUILESS_MAIN(TestModuleLoss)
#include "tst_moduleloss.moc"
