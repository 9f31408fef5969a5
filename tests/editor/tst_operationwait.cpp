// The window's wait for the end of an operation that the module runs on its
// own (Tools > Test, the USB-stick operations), on the time seam: a module
// that falls silent for 60 seconds or is lost ends the wait with a warning,
// every frame of the operation starts the 60 seconds again, the end frame
// ends it with the module's last text. Program and control changes played on
// the module meanwhile act on the window but are not the operation's: they
// neither start the 60 seconds again nor become the last text. The progress
// dialog stays readable while the window is disabled.

#include <QtTest>

#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

#include "bankbytes.h"
#include "editorrig.h"
#include "endframewait.h"
#include "linkclock.h"
#include "modulecommands.h"
#include "programs.h"
#include "qmidiutils.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Link time forty times faster: a minute of silence is 1.5 s, and the texts
// every 50 s arrive 250 ms before the 60 s would run out, room enough for a
// machine with every core busy.
constexpr int Divisor = 40;

const QString Silence = QStringLiteral("warning|Warning|") + QString::fromLatin1(EndFrameWait::SilenceText);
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

} // namespace

class TestOperationWait : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void waitForTheEnd_data();
    void waitForTheEnd();
    void notificationsDuringAnOperation_data();
    void notificationsDuringAnOperation();
    void connectionProgressStaysReadable();

private:
    // Starts the operation `operation` ("test": Tools > Test; "usb": Setup >
    // Update Parameters (USB) with the file a.PAR), the module then sending
    // `events` ("<link ms> text <text>", "<ms> percent <n>", "<ms> end",
    // "<ms> pc <status> <program>", "<ms> cc <status> <controller> <value>",
    // "<ms> lost": the module's USB device removed), timed from the command.
    void start(const QString &operation, const QStringList &events);

    std::unique_ptr<WindowFixture> f;
};

void TestOperationWait::init()
{
    f = std::make_unique<WindowFixture>(512, Divisor);
    initAllPrograms();
    setCurrentProgram(3);
}

void TestOperationWait::cleanup()
{
    f.reset();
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
    QPointer<QProgressDialog> dialog;
    QElapsedTimer clock;
    f->prompts.onShown = [&](const ScriptedPrompts::Shown &s) {
        if (s.kind == ScriptedPrompts::Item) {
            // The dialog of the USB-stick operation is open now.
            dialog = window.findChild<QProgressDialog *>();
            return;
        }
        boxAt = clock.elapsed();
        disabledAtBox = !window.isEnabled() && !window.menuBar()->isEnabled();
        // Closed: the window let it go (its deletion, asked for already,
        // done here rather than when the box returns).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogGoneAtBox = !dialog;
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

    // Ten times the longest wait of the table is plenty on any machine.
    QTRY_VERIFY_WITH_TIMEOUT(window.isEnabled(), 10 * LinkClock::scaled(endsAt + EndFrameWait::SilenceMs));
    const qint64 endedAt = boxAt * Divisor;
    qInfo("after %lld ms of link time: %s", endedAt, qPrintable(QString(told).replace(QLatin1Char('\n'), QLatin1Char(' '))));

    // Told once, at the right time: never before, and well before another
    // minute of silence could have passed.
    QCOMPARE(f->prompts.summary().mid(usb ? 1 : 0), QStringList{told});
    QVERIFY2(endedAt >= endsAt, qPrintable(QString::number(endedAt)));
    QVERIFY2(endedAt < endsAt + EndFrameWait::SilenceMs, qPrintable(QString::number(endedAt)));
    // The box came while the window was still disabled, the progress dialog
    // closed; then the window, menu bar included, is the user's again.
    QVERIFY(disabledAtBox);
    QVERIFY(window.isEnabled());
    QVERIFY(window.menuBar()->isEnabled());
    QCOMPARE(silenceRequests(f->rig.time), silences);
    if (usb) {
        QVERIFY(dialogGoneAtBox);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        QVERIFY(window.findChildren<QProgressDialog *>().isEmpty());
    }

    // Nothing more is told about this operation: not when another minute has
    // passed, not when the module then goes.
    QTest::qWait(LinkClock::scaled(EndFrameWait::SilenceMs + 10000));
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
    QTRY_VERIFY_WITH_TIMEOUT(window.isEnabled(), LinkClock::scaled(10 * 60000));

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
