// The module's USB-stick operations against the in-process simulated module
// and its stick: the file list and its outcomes, the item dialog, the command
// for each operation with its exact payload, the module's own reports up to
// its end frame, and the module lost before that end.

#include <QtTest>

#include <memory>

#include "imageoperation.h"
#include "memoryrig.h"
#include "modulecommands.h"
#include "privatesettings.h"
#include "recordingwindow.h"
#include "scriptedprompts.h"
#include "simulatedusbstick.h"
#include "usbfileoperation.h"

namespace {

// Runs USB-stick operations against the simulated module and checks the commands sent, the prompts
// shown and the state the window is left in. run() covers the file list, the item dialog and the
// sending of the command; it returns true once the command is out, while the window stays disabled
// and the progress dialog open. The module's reports arrive later through the event loop, until
// its end frame or the loss of the module gives the window back. Tests therefore queue the
// dialog's answer before run() and wait for events after it.
const QString Warning = QStringLiteral("warning|Warning|");
const QString Searching = QStringLiteral("Searching files ...");

} // namespace

class TestUsbFileOperation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endsBeforeAnyCommand_data();
    void endsBeforeAnyCommand();
    void offersTheNamesWithTheEnding();
    void commandThenTheModuleReportsToItsEnd_data();
    void commandThenTheModuleReportsToItsEnd();
    void endWithoutTextsShowsTheSearchText();
    void nameLengthLimit_data();
    void nameLengthLimit();
    void otherOperationSendsNothing();
    void moduleLostWhileWaiting();
    void lossAfterTheEndIsNotThisOperations();

private:
    // The operation object is a temporary destroyed on return, although the module still reports
    // afterwards; whatever handles those reports has to outlive it. The default title is the "T"
    // in the expected "item|T|File".
    bool run(int operation, const QString &ending = QStringLiteral(".PAR"), const QString &title = QStringLiteral("T"))
    {
        return UsbFileOperation(rig->link, *prompts, window->services()).run(title, ending, operation);
    }
    QList<int> codes() { return rig->codes(); }

    PrivateSettings settingsDir;
    // Members are destroyed in reverse order, so the rig outlives the stick, prompts and window
    // that work with it, as in cleanup().
    std::unique_ptr<MemoryRig> rig;
    std::unique_ptr<SimulatedUsbStick> stick;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<RecordingWindow> window;
};

void TestUsbFileOperation::initTestCase()
{
    QVERIFY(settingsDir.isValid());
}

void TestUsbFileOperation::init()
{
    rig = std::make_unique<MemoryRig>();
    // A failure here makes Qt Test skip the test function, so the tests can rely on an attached
    // link.
    QVERIFY(rig->attached);
    stick = std::make_unique<SimulatedUsbStick>();
    stick->install(rig->module());
    // Drops what the connection itself sent, so the command checks start with the operation's own
    // commands.
    rig->module().clearLog();
    prompts = std::make_unique<ScriptedPrompts>();
    window = std::make_unique<RecordingWindow>();
    // Needs the prompts, so it comes after they are built.
    window->followLink(rig->link, *prompts);
}

void TestUsbFileOperation::cleanup()
{
    // The callbacks of the window and prompts may refer to locals of the finished test, so both
    // are dropped before the stick and the rig.
    window.reset();
    prompts.reset();
    stick.reset();
    rig.reset();
}

void TestUsbFileOperation::endsBeforeAnyCommand_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("sent");

    const QList<int> list{ComGetUsbFileList};
    // The connection is checked first: no list is requested and the progress dialog never opens.
    QTest::newRow("not connected") << "notConnected" << QStringList{Warning + "Module not connected"} << QList<int>();
    QTest::newRow("no stick") << "noStick" << QStringList{Warning + "No USB pen plugged in"} << list;
    // A refusal and a missing reply end alike, with the same text.
    QTest::newRow("list refused") << "nack" << QStringList{Warning + "Unknown error"} << list;
    QTest::newRow("no reply") << "silence" << QStringList{Warning + "Unknown error"} << list;
    // The stick then holds a.PCM and PAR.txt. The second contains the letters but does not end
    // with them, so a search anywhere in the name would wrongly offer it.
    QTest::newRow("no file with the ending") << "otherFiles" << QStringList{Warning + "No file present in USB pen"}
                                             << list;
    QTest::newRow("empty stick") << "emptyStick" << QStringList{Warning + "No file present in USB pen"} << list;
    // No answer is queued for the item dialog, which counts as nothing chosen. It is the only row
    // in which the dialog appears before the warning.
    QTest::newRow("nothing chosen") << "cancel"
                                    << QStringList{"item|T|File", Warning + "No file selected"} << list;
}

void TestUsbFileOperation::endsBeforeAnyCommand()
{
    QFETCH(QString, condition);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, sent);

    if (condition == "notConnected")
        rig->link.closePorts();
    else if (condition == "noStick")
        stick->plugged = false;
    else if (condition == "nack")
        rig->module().script(ComGetUsbFileList, SimulatedModule::Answer::nack());
    else if (condition == "silence")
        rig->module().script(ComGetUsbFileList, SimulatedModule::Answer::silence());
    else if (condition == "otherFiles")
        stick->files = {QStringLiteral("a.PCM"), QStringLiteral("PAR.txt")};
    else if (condition == "emptyStick")
        stick->files.clear();
    // Forgets the waits recorded so far, so that the wait for the list is the only one compared
    // below.
    rig->time.clear();

    // At the warning the dialog is closed and the window still disabled.
    bool closedAtWarning = false;
    // Both flags start false, so they become true only if a warning really finds that state.
    bool disabledAtWarning = false;
    prompts->onShown = [&](const ScriptedPrompts::Shown &s) {
        if (s.kind == ScriptedPrompts::Warning) {
            closedAtWarning = !window->progressOpen;
            disabledAtWarning = !window->widget.isEnabled();
        }
    };

    QVERIFY(!run(int(ImageOperation::WriteParametersFromUsb)));

    QCOMPARE(prompts->summary(), shown);
    QCOMPARE(codes(), sent);
    QVERIFY(window->widget.isEnabled());
    QVERIFY(!window->progressOpen);
    if (condition == "notConnected") {
        QVERIFY(window->events.isEmpty());
        // The window was never disabled, so at the warning it must still be enabled.
        QVERIFY(!disabledAtWarning);
    } else {
        QCOMPARE(window->events,
                 QStringList({"progress:open", "message:" + Searching, "progress:close"}));
        QVERIFY(closedAtWarning);
        QVERIFY(disabledAtWarning);
        // The list is waited for up to 50 seconds.
        QCOMPARE(rig->time.replyWaits(), QList<int>{50000});
    }
}

void TestUsbFileOperation::offersTheNamesWithTheEnding()
{
    // The stick holds a.par, b.PCM and c.PAR.
    QVERIFY(!run(int(ImageOperation::CompareParametersFromUsb), QStringLiteral(".PAR"),
                 QStringLiteral("Compare Parameters")));
    const QList<ScriptedPrompts::Shown> items = prompts->ofKind(ScriptedPrompts::Item);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].title, QStringLiteral("Compare Parameters"));
    QCOMPARE(items[0].text, QStringLiteral("File"));
    // The ending is compared without regard to case, so ".PAR" also finds a.par. The names keep
    // their own spelling and the order of the stick.
    QCOMPARE(items[0].items, QStringList({"a.par", "c.PAR"}));
    QCOMPARE(items[0].current, 0);
    QCOMPARE(items[0].parent, &window->widget);
}

void TestUsbFileOperation::commandThenTheModuleReportsToItsEnd_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    // The codes are written as numbers instead of the Com constants used elsewhere, so a changed
    // constant makes its row fail.
    QTest::newRow("compare parameters") << int(ImageOperation::CompareParametersFromUsb) << ".PAR" << "c.PAR"
                                        << 0x12;
    QTest::newRow("compare PCM") << int(ImageOperation::ComparePcmFromUsb) << ".PCM" << "b.PCM" << 0x11;
    QTest::newRow("load parameters") << int(ImageOperation::WriteParametersFromUsb) << ".PAR" << "a.par" << 0x16;
    QTest::newRow("load PCM") << int(ImageOperation::WritePcmFromUsb) << ".PCM" << "b.PCM" << 0x15;
}

void TestUsbFileOperation::commandThenTheModuleReportsToItsEnd()
{
    QFETCH(int, operation);
    QFETCH(QString, ending);
    QFETCH(QString, name);
    QFETCH(int, code);

    // The dialog is answered inside run(), so the answer must be queued before the call.
    prompts->itemAnswers.enqueue(name);
    QVERIFY(run(operation, ending));

    // Sent: the list, then the command with the name and a 0 byte.
    QCOMPARE(codes(), QList<int>({ComGetUsbFileList, code}));
    // For c.PAR the payload is 6 bytes: five characters and the 0.
    QCOMPARE(rig->module().commands().last().payload, name.toLatin1() + QByteArray(1, '\0'));
    QCOMPARE(stick->operations.size(), 1);

    // Waiting for the module: disabled, the dialog open, nothing shown yet.
    QVERIFY(!window->widget.isEnabled());
    QVERIFY(window->progressOpen);
    QCOMPARE(prompts->summary(), QStringList{"item|T|File"});

    // Waiting runs the event loop, which lets the module's reports be handled. The comparisons
    // below do not wait again, so "progress:close" must come together with "end".
    QTRY_VERIFY_WITH_TIMEOUT(window->events.contains("end"), 10000);
    QStringList expected{"progress:open", "message:" + Searching};
    // The expected events come from the stick's own list of reports: one with a text changes the
    // message, one without a text changes the percentage.
    for (const SimulatedUsbStick::Report &r : SimulatedUsbStick::progress(uint8_t(code), name)) {
        if (r.text.isEmpty())
            expected << QStringLiteral("percent:%1").arg(r.percent);
        else
            expected << "message:" + r.text;
    }
    expected << "end" << "progress:close";
    QCOMPARE(window->events, expected);
    // The closing information repeats the text of the last report.
    QCOMPARE(prompts->summary(),
             QStringList({"item|T|File", "information|Info|" + SimulatedUsbStick::progress(uint8_t(code), name).last().text}));
    QVERIFY(window->widget.isEnabled());
}

void TestUsbFileOperation::endWithoutTextsShowsTheSearchText()
{
    // The handler replaces the stick's answer: it sends the end frame with no report before it and
    // then no reply of its own. run() must still count the command as sent.
    rig->module().setHandler(ComWritePcmFromUsb, [this](const SimulatedModule::Command &) {
        rig->module().sendEnd(20);
        return SimulatedModule::Answer::silence();
    });
    prompts->itemAnswers.enqueue(QStringLiteral("b.PCM"));
    QVERIFY(run(int(ImageOperation::WritePcmFromUsb), QStringLiteral(".PCM")));
    // run() left the window disabled, so its being enabled again marks the end of the operation.
    QTRY_VERIFY_WITH_TIMEOUT(window->widget.isEnabled(), 10000);
    // With no text from the module, the last message set is still the search text, and that is
    // what the information shows.
    QCOMPARE(prompts->summary().last(), "information|Info|" + Searching);
}

void TestUsbFileOperation::nameLengthLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("sent");

    // The name and its 0 byte must fit the module's 32768-byte payload.
    QTest::newRow("32767 characters") << 32767 << true;
    // With the 0 byte this makes 32769 bytes, one more than fits.
    QTest::newRow("32768 characters") << 32768 << false;
}

void TestUsbFileOperation::nameLengthLimit()
{
    QFETCH(int, length);
    QFETCH(bool, sent);

    // The ending takes four characters, so the whole name has exactly `length`.
    const QByteArray name = QByteArray(length - 4, 'N') + ".PAR";
    // The scripted reply replaces the stick's list with this single name, so the dialog can offer
    // it.
    rig->module().script(ComGetUsbFileList, SimulatedModule::Answer::ack(name));
    prompts->itemAnswers.enqueue(QString::fromLatin1(name));

    QCOMPARE(run(int(ImageOperation::WriteParametersFromUsb)), sent);
    if (sent) {
        QCOMPARE(codes(), QList<int>({ComGetUsbFileList, ComWriteParametersFromUsb}));
        QCOMPARE(rig->module().commands().last().payload, name + QByteArray(1, '\0'));
        QVERIFY(!window->widget.isEnabled());
    } else {
        // The length is checked only after the choice, so the list has been requested but the
        // operation's command has not.
        QCOMPARE(codes(), QList<int>{ComGetUsbFileList});
        // Ended without a message.
        QCOMPARE(prompts->summary(), QStringList{"item|T|File"});
        QVERIFY(!window->progressOpen);
        QVERIFY(window->widget.isEnabled());
    }
}

void TestUsbFileOperation::otherOperationSendsNothing()
{
    // A number that names no operation of the stick: the file is chosen, then
    // nothing is sent and the window is given back without a message.
    prompts->itemAnswers.enqueue(QStringLiteral("a.par"));
    QVERIFY(!run(int(ImageOperation::WriteParameters)));
    QCOMPARE(codes(), QList<int>{ComGetUsbFileList});
    QCOMPARE(prompts->summary(), QStringList{"item|T|File"});
    // The progress dialog is closed on this path too, although nothing follows the choice.
    QCOMPARE(window->events, QStringList({"progress:open", "message:" + Searching, "progress:close"}));
    QVERIFY(window->widget.isEnabled());
}

void TestUsbFileOperation::moduleLostWhileWaiting()
{
    // The stick still reports its progress up to 100 percent but sends no end frame.
    stick->ends = false;
    prompts->itemAnswers.enqueue(QStringLiteral("a.par"));
    QVERIFY(run(int(ImageOperation::WriteParametersFromUsb)));
    // Waits for the last report, so that none is pending when the ports close. Reaching 100
    // percent does not end the operation; only the end frame does.
    QTRY_VERIFY_WITH_TIMEOUT(window->events.contains("percent:100"), 10000);
    QVERIFY(!window->widget.isEnabled());
    QVERIFY(window->progressOpen);

    // The module goes away (its ports closed, as a removed device leaves
    // them); the next frame to send makes the link report it.
    rig->link.closePorts();
    // Set only now, after the item dialog, to check that the progress dialog is already closed
    // when the warning appears.
    prompts->onShown = [&](const ScriptedPrompts::Shown &s) {
        if (s.kind == ScriptedPrompts::Warning)
            QVERIFY(!window->progressOpen);
    };
    // The loss is handled within this call: the checks below follow without running the event
    // loop.
    rig->link.sendLoadProgram(3);

    QCOMPARE(prompts->summary(), QStringList({"item|T|File", Warning + "Module not connected"}));
    QVERIFY(!window->progressOpen);
    QCOMPARE(window->events.last(), QStringLiteral("progress:close"));
    QVERIFY(window->widget.isEnabled());

    // Told once: later reports are not this operation's.
    rig->link.sendLoadProgram(4);
    // Objects released with deleteLater() are destroyed here, since the test does not return to
    // the event loop in between. The send before this line meets an object that may still await
    // deletion, the send after it meets none; neither may add a warning.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rig->link.sendLoadProgram(5);
    QCOMPARE(prompts->ofKind(ScriptedPrompts::Warning).size(), 1);
}

void TestUsbFileOperation::lossAfterTheEndIsNotThisOperations()
{
    prompts->itemAnswers.enqueue(QStringLiteral("a.par"));
    QVERIFY(run(int(ImageOperation::WriteParametersFromUsb)));
    QTRY_VERIFY_WITH_TIMEOUT(window->events.contains("end"), 10000);
    // Carries out pending deletions, so whatever followed the operation is gone before the module
    // is lost.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList before = prompts->summary();

    rig->link.closePorts();
    // The finished operation had enabled the window. Disabling it by hand shows whether anything
    // left of that operation still reacts, as it would enable the window again.
    window->widget.setEnabled(false);
    rig->link.sendLoadProgram(3);
    // The prompts must match those taken before the loss, so no warning may have been added.
    QCOMPARE(prompts->summary(), before);
    QVERIFY(!window->widget.isEnabled());
}

QTEST_MAIN(TestUsbFileOperation)
#include "tst_usbfileoperation.moc"
