// The window's wait for the end of an operation that the module runs on its
// own (Tools > Test, the USB-stick operations), on the time seam: a module
// that falls silent for 60 seconds or is lost ends the wait with a warning,
// every frame of the operation starts the 60 seconds again, the end frame
// ends it with the module's last text. Program and control changes played on
// the module meanwhile act on the window but are not the operation's: they
// neither start the 60 seconds again nor become the last text. An end frame
// that comes once the wait has given up harms nothing: no box, no enabling,
// and the operation that runs by then goes on to its own end. The progress
// dialog stays readable while the window is disabled.
//
// Everything here is ordered by link time, never by real slack: the module's
// frames reach the link within the module's own timers (see makeFixture),
// and the test lets link time pass with timers of its own, which fire after
// every timer of the editor and the module that was due before them. A busy
// machine makes the test slower, never wrong.

#include <QtTest>

#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

#include "bankbytes.h"
#include "bankimages.h"
#include "debuglog.h"
#include "editorrig.h"
#include "endframewait.h"
#include "flashimageguard.h"
#include "linkclock.h"
#include "modulecommands.h"
#include "programs.h"
#include "qmidiutils.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Link time a thousand times faster: a minute of silence is 60 ms of real
// time. How much real time lies between two events never matters here.
constexpr int Divisor = 1000;

// How long a test waits for a box that is due: far longer than it takes on
// any machine; only a box that never comes waits this long.
constexpr int BoxTimeout = 30000;

const QString Silence = QStringLiteral("warning|Warning|") + EndFrameWait::silenceText();
const QString Lost = QStringLiteral("warning|Warning|Module not connected");

// The module's USB ids, as its removal reports them.
const QString ModuleVendor = QStringLiteral("2F5A");
const QString ModuleProduct = QStringLiteral("0C11");

QStringList textsEvery50sThenEnd()
{
    QStringList events;
    for (int i = 1; i <= 6; ++i)
        events << QStringLiteral("%1 text Loading %2 of 6").arg(i * 50000).arg(i);
    events << QStringLiteral("320000 end");
    return events;
}

int silenceRequests(const ScopedLinkTime &time)
{
    int n = 0;
    for (const ScopedLinkTime::Request &r : time.requests()) {
        if (r.use == LinkClock::Silence) {
            if (r.ms != EndFrameWait::SilenceMs)
                return -1;
            ++n;
        }
    }
    return n;
}

// Lets `ms` of link time pass, events running. The timer that measures it
// starts now, so it fires after every timer that was due before it, however
// late the machine lets them all run.
void passLinkTime(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(LinkClock::scaled(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

SimulatedModule::Answer silent(const SimulatedModule::Command &)
{
    return SimulatedModule::Answer::silence();
}

} // namespace

class TestOperationWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void waitForTheEnd_data();
    void waitForTheEnd();
    void notificationsDuringAnOperation_data();
    void notificationsDuringAnOperation();
    void endFrameEndsTheWaitBeforeItsBox();
    void aNewWaitEndsTheOneBefore();
    void lateEndFrameDuringSavePrograms_data();
    void lateEndFrameDuringSavePrograms();
    void connectionProgressStaysReadable();

private:
    void makeFixture(uint16_t packetSize);
    // Starts the operation `operation` ("test": Tools > Test; "usb": Setup >
    // Update Parameters (USB) with the file a.PAR), the module then sending
    // `events` ("<link ms> text <text>", "<ms> percent <n>", "<ms> end",
    // "<ms> pc <status> <program>", "<ms> cc <status> <controller> <value>",
    // "<ms> lost": the module's USB device removed), timed from the command.
    void start(const QString &operation, const QStringList &events);

    std::unique_ptr<WindowFixture> f;
    // Started again after each start of a wait's minute of silence, for half
    // a minute more (see waitForTheEnd).
    QTimer overdue;
    bool overdueFired = false;
};

void TestOperationWait::makeFixture(uint16_t packetSize)
{
    f.reset();
    f = std::make_unique<WindowFixture>(packetSize, Divisor);
    // The module's frames reach the link within the module's own timer, not
    // through the backend's delivery thread: the wait sees them in the order
    // of link time, before any timer of its own that is due later.
    ModuleRig &rig = f->rig.rig;
    f->module().setSink(
        [&rig](const SimulatedModule::Bytes &message) { rig.backend().injectHere(ModuleRig::InPort, message); });
}

void TestOperationWait::initTestCase()
{
    overdue.setSingleShot(true);
    overdue.setTimerType(Qt::PreciseTimer);
    connect(&overdue, &QTimer::timeout, this, [this] { overdueFired = true; });
}

void TestOperationWait::init()
{
    makeFixture(512);
    initAllPrograms();
    setCurrentProgram(3);
    overdue.stop();
    overdueFired = false;
}

void TestOperationWait::cleanup()
{
    f.reset();
    overdue.stop();
    FlashImageGuard::reset();
}

void TestOperationWait::start(const QString &operation, const QStringList &events)
{
    SimulatedModule &module = f->module();
    ZorForm *window = &f->window();
    const auto play = [&module, window, events](const SimulatedModule::Command &) {
        for (const QString &event : events) {
            const QStringList w = event.split(QLatin1Char(' '));
            const int at = w.value(0).toInt();
            const QString kind = w.value(1);
            if (kind == QLatin1String("text"))
                module.sendInfo(w.mid(2).join(QLatin1Char(' ')), at);
            else if (kind == QLatin1String("percent"))
                module.sendPercent(w.value(2).toInt(), at);
            else if (kind == QLatin1String("end"))
                module.sendEnd(at);
            else if (kind == QLatin1String("pc"))
                module.sendProgramChange(uint8_t(w.value(2).toUInt(nullptr, 0)), uint8_t(w.value(3).toUInt()), at);
            else if (kind == QLatin1String("cc"))
                module.sendControlChange(uint8_t(w.value(2).toUInt(nullptr, 0)), uint8_t(w.value(3).toUInt()),
                                         uint8_t(w.value(4).toUInt()), at);
            else if (kind == QLatin1String("lost"))
                QTimer::singleShot(LinkClock::scaled(at), Qt::PreciseTimer, window,
                                   [window] { window->onDeviceRemoved(ModuleVendor, ModuleProduct); });
        }
        return SimulatedModule::Answer::silence();
    };
    if (operation == QLatin1String("test")) {
        module.setHandler(ComSamTest, play);
        f->form().actionSamTest->trigger();
    } else {
        module.script(ComGetUsbFileList, SimulatedModule::Answer::ack("a.PAR\nb.PCM\n"));
        module.setHandler(ComWriteParametersFromUsb, play);
        f->prompts.itemAnswers.enqueue(QStringLiteral("a.PAR"));
        f->form().actionUpdateParametersFromUsb->trigger();
    }
}

void TestOperationWait::waitForTheEnd_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("endsAt");      // link ms from the command
    QTest::addColumn<QString>("told");    // the box that ends the wait
    QTest::addColumn<int>("silences");    // times the 60 s were started

    const QStringList progress{"10000 percent 10", "20000 percent 20", "30000 percent 30"};
    const QString lastText = QStringLiteral("information|Info|Loading 6 of 6");

    QTest::newRow("test: no frame at all") << "test" << QStringList() << 60000 << Silence << 1;
    QTest::newRow("test: texts every 50 s for 5 minutes, then the end")
        << "test" << textsEvery50sThenEnd() << 320000 << lastText << 7;
    QTest::newRow("test: the module lost") << "test" << QStringList{"30000 lost"} << 30000 << Lost << 1;
    QTest::newRow("usb: no frame at all") << "usb" << QStringList() << 60000 << Silence << 1;
    QTest::newRow("usb: progress frames, then silence") << "usb" << progress << 90000 << Silence << 4;
    QTest::newRow("usb: texts every 50 s for 5 minutes, then the end")
        << "usb" << textsEvery50sThenEnd() << 320000 << lastText << 7;
    QTest::newRow("usb: the module lost") << "usb" << QStringList{"10000 percent 10", "30000 lost"} << 30000 << Lost
                                          << 2;
}

void TestOperationWait::waitForTheEnd()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, events);
    QFETCH(int, endsAt);
    QFETCH(QString, told);
    QFETCH(int, silences);

    ZorForm &window = f->window();
    const bool usb = operation == QLatin1String("usb");
    // The box that ends the wait: when, and how the window and its dialog
    // were then.
    qint64 boxAt = -1;
    bool disabledAtBox = false;
    bool dialogGoneAtBox = false;
    bool overdueAtBox = false;
    QPointer<QProgressDialog> dialog;
    QElapsedTimer clock;
    f->prompts.onShown = [&](const ScriptedPrompts::Shown &s) {
        if (s.kind == ScriptedPrompts::Item) {
            // The dialog of the USB-stick operation is open now.
            dialog = window.findChild<QProgressDialog *>();
            return;
        }
        if (boxAt >= 0)
            return;
        boxAt = clock.elapsed();
        disabledAtBox = !window.isEnabled() && !window.menuBar()->isEnabled();
        overdueAtBox = overdueFired;
        // Closed: the window let it go (its deletion, asked for already,
        // done here rather than when the box returns).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogGoneAtBox = !dialog;
    };
    // Each time the wait starts its minute of silence (at the hand-over and
    // with each frame of the operation), half a minute more starts right
    // after it: the wait must end before that runs out.
    f->rig.time.onRequest = [this](const ScopedLinkTime::Request &r) {
        if (r.use == LinkClock::Silence)
            QMetaObject::invokeMethod(
                &overdue, [this] { overdue.start(LinkClock::scaled(EndFrameWait::SilenceMs * 3 / 2)); },
                Qt::QueuedConnection);
    };
    f->rig.time.clear();

    clock.start();
    start(operation, events);

    // Waiting: disabled, menu bar and all, and nothing shown but the chooser.
    QVERIFY(!window.isEnabled());
    QVERIFY(!window.menuBar()->isEnabled());
    QCOMPARE(f->prompts.summary().size(), usb ? 1 : 0);
    if (usb)
        QVERIFY(dialog);

    // The box ends the wait; once it is closed, the window, menu bar
    // included, is the user's again at once.
    QTRY_VERIFY_WITH_TIMEOUT(boxAt >= 0, BoxTimeout);
    QVERIFY(window.isEnabled());
    QVERIFY(window.menuBar()->isEnabled());
    const qint64 endedAt = boxAt * Divisor;
    qInfo("after %lld ms of link time: %s", endedAt, qPrintable(QString(told).replace(QLatin1Char('\n'), QLatin1Char(' '))));

    // Told once, at the right time: never before, and well before another
    // minute of silence could have passed.
    QCOMPARE(f->prompts.summary().mid(usb ? 1 : 0), QStringList{told});
    QVERIFY2(endedAt >= endsAt, qPrintable(QString::number(endedAt)));
    QVERIFY2(!overdueAtBox, "the wait ran on for more than its minute of silence");
    // The box came while the window was still disabled, the progress dialog
    // closed.
    QVERIFY(disabledAtBox);
    QCOMPARE(silenceRequests(f->rig.time), silences);
    if (usb) {
        QVERIFY(dialogGoneAtBox);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        QVERIFY(window.findChildren<QProgressDialog *>().isEmpty());
    }

    // Nothing more is told about this operation: not when another minute has
    // passed, not when the module then goes.
    passLinkTime(EndFrameWait::SilenceMs + 10000);
    window.onDeviceRemoved(ModuleVendor, ModuleProduct);
    f->link().sendLoadProgram(1);
    WindowFixture::settle();
    const QStringList shown = f->prompts.summary();
    QCOMPARE(shown.count(Silence) + shown.count(Lost), told.startsWith(QLatin1String("warning")) ? 1 : 0);
}

void TestOperationWait::notificationsDuringAnOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("Tools > Test") << "test";
    QTest::newRow("USB stick") << "usb";
}

void TestOperationWait::notificationsDuringAnOperation()
{
    QFETCH(QString, operation);

    ZorForm &window = f->window();
    QSignalSpy texts(&window, &ZorForm::infoMessage);
    *programByte(5, 31) = 20;
    f->rig.time.clear();

    // The module's text, then a program change to program 5 on channel 1 and
    // a volume change (controller 7, 100) on channel 14, then its end.
    start(operation, {"20000 text Testing DSP ... done", "25000 pc 0xC0 5", "26000 cc 0xBD 7 100", "30000 end"});
    QTRY_VERIFY_WITH_TIMEOUT(!f->prompts.ofKind(ScriptedPrompts::Information).isEmpty(), BoxTimeout);
    QVERIFY(window.isEnabled());

    // Both acted on the window: program 5 is current, part 1's volume 100.
    QCOMPARE(int(gCurrentProgramIdx), 5);
    QCOMPARE(int(*programByte(5, 31)), 100);
    // The end shows the module's text, not the bytes of the changes.
    QCOMPARE(f->prompts.summary().last(), QStringLiteral("information|Info|Testing DSP ... done"));
    QStringList said;
    for (const QList<QVariant> &t : texts)
        said << t.value(0).toString();
    QStringList expected{"Testing DSP ... done"};
    if (operation == QLatin1String("usb"))
        expected.prepend(QStringLiteral("Searching files ..."));
    QCOMPARE(said, expected);
    // Nor do they keep the module's silence from counting: only the text
    // started the 60 s again.
    QCOMPARE(silenceRequests(f->rig.time), 2);
}

void TestOperationWait::endFrameEndsTheWaitBeforeItsBox()
{
    // Tools > Test ends with the module's text and end frame; the user then
    // leaves the box open for longer than the module may stay silent. The
    // wait was over before the box: nothing is said under it, and the window
    // stays disabled until it is closed.
    ZorForm &window = f->window();
    bool boxOpen = false;
    QStringList shownUnderTheBox;
    bool enabledUnderTheBox = false;
    f->prompts.onShown = [&](const ScriptedPrompts::Shown &s) {
        if (boxOpen) {
            shownUnderTheBox << ScriptedPrompts::kindName(s.kind) + QLatin1Char('|') + s.text;
            return;
        }
        if (s.kind != ScriptedPrompts::Information)
            return;
        boxOpen = true;
        passLinkTime(EndFrameWait::SilenceMs + 10000);
        enabledUnderTheBox = window.isEnabled() || window.menuBar()->isEnabled();
        boxOpen = false;
    };

    start(QStringLiteral("test"), {"10000 text Testing DSP ... done", "20000 end"});
    QTRY_VERIFY_WITH_TIMEOUT(!f->prompts.ofKind(ScriptedPrompts::Information).isEmpty(), BoxTimeout);

    QCOMPARE(shownUnderTheBox, QStringList());
    QVERIFY(!enabledUnderTheBox);
    QVERIFY(window.isEnabled());
    QCOMPARE(f->prompts.summary(), QStringList{"information|Info|Testing DSP ... done"});
}

void TestOperationWait::aNewWaitEndsTheOneBefore()
{
    // Tools > Test again while the first still waits on the module: from
    // then on the second one waits, with a minute of its own; the first says
    // nothing and enables nothing.
    ZorForm &window = f->window();
    QElapsedTimer clock;
    qint64 firstBoxAt = -1;
    f->prompts.onShown = [&](const ScriptedPrompts::Shown &) {
        if (firstBoxAt < 0)
            firstBoxAt = clock.elapsed();
    };
    f->module().setHandler(ComSamTest, silent);
    f->rig.time.clear();

    clock.start();
    f->form().actionSamTest->trigger();
    passLinkTime(30000);
    QVERIFY(!window.isEnabled());
    f->form().actionSamTest->trigger();

    QTRY_VERIFY_WITH_TIMEOUT(firstBoxAt >= 0, BoxTimeout);
    QVERIFY(window.isEnabled());
    // The second wait's minute, not the first's.
    QVERIFY2(firstBoxAt * Divisor >= 30000 + EndFrameWait::SilenceMs, qPrintable(QString::number(firstBoxAt * Divisor)));
    passLinkTime(EndFrameWait::SilenceMs + 10000);
    QCOMPARE(f->prompts.summary(), QStringList{Silence});
    QCOMPARE(f->module().commands(ComSamTest).size(), 2);
    QCOMPARE(silenceRequests(f->rig.time), 2);
}

void TestOperationWait::lateEndFrameDuringSavePrograms_data()
{
    // The command of Save Programs whose answer the module sends right after
    // the end frame of the Tools > Test the window gave up on.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("nth");
    QTest::newRow("at the save's first command") << int(ComStmFlashRead) << 1;
    QTest::newRow("in the middle of the flash read") << int(ComStmFlashRead) << 16;
    QTest::newRow("in the middle of the flash write") << int(ComCpData) << 16;
    QTest::newRow("at the copy to RAM") << int(ComcopyProgramsFromFlashToRam) << 1;
}

void TestOperationWait::lateEndFrameDuringSavePrograms()
{
    QFETCH(int, code);
    QFETCH(int, nth);

    using namespace BankImages;
    // The module's flash holds its own bank and catalogue; the window has a
    // bank of its own and has read nothing from the module yet, so Save
    // Programs first reads the module's flash for its catalogue: 32 reads,
    // the erase, 32 chunks written, the copy to RAM.
    makeFixture(4096);
    const QByteArray moduleBank = bank("Module", 1);
    const QByteArray moduleCatalogue = catalogue("ModVoice", 4, 5);
    const QByteArray windowBank = bank("Window", 2);
    f->memories().setProgramImage(moduleBank + moduleCatalogue);
    f->memories().programRam() = moduleBank;
    setPrograms(windowBank);
    setProgramsFlash(bank("StartUp", 3));
    setWavetable(catalogue("Boot", 0, 3));
    setCurrentProgram(3);
    FlashImageGuard::reset();
    ZorForm &window = f->window();

    // Tools > Test: the module is only slow, and the window gives up on it.
    f->module().setHandler(ComSamTest, silent);
    f->form().actionSamTest->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!f->prompts.shown.isEmpty(), BoxTimeout);
    QCOMPARE(f->prompts.summary(), QStringList{Silence});
    QVERIFY(window.isEnabled());

    // Its end frame comes at last, during Save Programs.
    f->rig.changeAnswerAt(uint8_t(code), nth, [](SimulatedModule::Answer &a) {
        a.precededBy(SimulatedModule::frame(MidiFrame::EndFrame));
    });
    QObject scope;
    QList<int> codes;
    int enabledAtCommand = 0;
    connect(&f->module(), &SimulatedModule::commandReceived, &scope, [&](const SimulatedModule::Command &c) {
        codes << c.code;
        if (window.isEnabled() || window.menuBar()->isEnabled())
            ++enabledAtCommand;
    });
    DebugLog log;
    f->form().actionSaveProgramsToModule->trigger();
    WindowFixture::settle();

    // The save went through to its end, the window disabled all along; the
    // end frame came and was dropped, with no box.
    QCOMPARE(f->prompts.summary(), QStringList({Silence, QStringLiteral("information|Info|Programs saved")}));
    QCOMPARE(codes.count(ComStmFlashRead), 32);
    QCOMPARE(codes.count(ComStmFlashErase), 1);
    QCOMPARE(codes.count(ComCpData), 32);
    QCOMPARE(codes.count(ComStmFlashWrite), 32);
    QCOMPARE(codes.count(ComcopyProgramsFromFlashToRam), 1);
    QCOMPARE(enabledAtCommand, 0);
    QVERIFY(window.isEnabled());
    QCOMPARE(log.matching(QStringLiteral("end frame while no operation waits for one: dropped")).size(), 1);

    // The module's flash holds the window's bank and catalogue: the window's
    // own bank, and the catalogue it read from the module.
    const QByteArray flash = f->memories().programImage();
    QCOMPARE(body(flash.left(BankSize)), body(programs()));
    QCOMPARE(body(programs()), body(windowBank));
    QVERIFY(headerAndChecksumValid(flash.left(BankSize)));
    QCOMPARE(flash.mid(BankSize), wavetable());
    QCOMPARE(wavetable(), moduleCatalogue);
    QCOMPARE(f->memories().programRam(), flash.left(BankSize));
}

void TestOperationWait::connectionProgressStaysReadable()
{
    // File > Connect: the progress dialog opens before the window is
    // disabled for the connection.
    f.reset();
    EditorRig r;
    r.window().show();
    QPointer<QProgressDialog> dialog;
    bool seen = false;
    bool windowDisabled = false;
    bool dialogEnabled = false;
    bool labelEnabled = false;
    bool barEnabled = false;
    QString label;
    QObject::connect(&r.module(), &SimulatedModule::commandReceived, &r.window(),
                     [&](const SimulatedModule::Command &c) {
                         if (c.code != ComIdentify || seen)
                             return;
                         seen = true;
                         dialog = r.window().findChild<QProgressDialog *>();
                         windowDisabled = !r.window().isEnabled();
                         if (!dialog)
                             return;
                         dialogEnabled = dialog->isEnabled();
                         label = dialog->labelText();
                         labelEnabled = dialog->findChild<QLabel *>() && dialog->findChild<QLabel *>()->isEnabled();
                         barEnabled = dialog->findChild<QProgressBar *>()
                                      && dialog->findChild<QProgressBar *>()->isEnabled();
                         const QString dir = qEnvironmentVariable("ZOR_GRAB_DIR");
                         if (!dir.isEmpty()) {
                             dialog->grab().save(dir + QStringLiteral("/connection-progress.png"));
                             r.window().grab().save(dir + QStringLiteral("/connection-window.png"));
                         }
                     });
    r.prompts.pairAnswers.enqueue({ModuleRig::InPort, ModuleRig::OutPort});
    r.form().actionConnect->trigger();

    QCOMPARE(label, QStringLiteral("Connecting to module ..."));
    QVERIFY(seen);
    QVERIFY(windowDisabled);
    QVERIFY(dialogEnabled);
    QVERIFY(labelEnabled);
    QVERIFY(barEnabled);
    QVERIFY(r.window().isEnabled());
}

QTEST_MAIN(TestOperationWait)
#include "tst_operationwait.moc"
