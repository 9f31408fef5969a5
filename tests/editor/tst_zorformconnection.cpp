// The window's connection to the module against the simulated module in
// process: the port chooser, the connection sequence with and without boxes,
// a failure at each step, the current program, the menu command and the
// identification.

#include <QtTest>

#include <QProgressBar>
#include <QProgressDialog>
#include <QSettings>

#include <cstring>

#include "bankimages.h"
#include "editorrig.h"
#include "moduleinfo.h"
#include "modulecommands.h"
#include "privatesettings.h"
#include "programs.h"
#include "wavetable.h"
#include "zorformui.h"

using Answer = SimulatedModule::Answer;

namespace {

// Copies the bank's raw memory, so one comparison covers the whole of it. The array owns its copy:
// a value taken before a connection still holds the old bytes after the sequence has overwritten
// the global.
QByteArray programsBytes(const TPrograms &p)
{
    return QByteArray(reinterpret_cast<const char *>(&p), int(sizeof(TPrograms)));
}

// The whole struct is copied, though happyPath compares it only from byte 12 up to byte 5034.
QByteArray wavetableBytes()
{
    return QByteArray(reinterpret_cast<const char *>(&gWavetable), int(sizeof(TGmWavetable)));
}

// sizeof covers the whole directory because gSoundbankDir is an array here. happyPath compares the
// result with a directory of 16 * 28 = 448 bytes, so the two sizes must agree as well as the
// contents.
QByteArray soundbankDirBytes()
{
    return QByteArray(reinterpret_cast<const char *>(gSoundbankDir), int(sizeof(gSoundbankDir)));
}

// Codes in order, runs of the same code counted once.
QList<int> distinctRuns(const QList<int> &codes)
{
    // Only neighbours are compared, so a code that returns later is kept: 3, 3, 7, 3 gives 3, 7,
    // 3. A step sent out of order or a second time therefore still shows up, while the number of
    // blocks in one read does not matter.
    QList<int> out;
    for (int c : codes) {
        // The empty check has to come first, as last() must not be called on an empty list.
        if (out.isEmpty() || out.last() != c)
            out.append(c);
    }
    return out;
}

// Compared letter for letter with the box text, line breaks included, so a change of wording in
// the editor has to be made here too.
const QString NoPortText = QStringLiteral("No MIDI port of the module was found\nPlug the module in or start its "
                                          "MIDI system,\nthen choose File > Connect again.");

const QString PortsGoneText = QStringLiteral("Cannot connect to Module\nThe ports chosen are no longer listed: the "
                                             "module went away or is starting again.\nWhen it is ready, choose File > "
                                             "Connect again.");

// The order is the order of the sequence, and the tests rely on it: failureAtEachStep expects the
// first entries up to the failing step, and happyPath takes entries by index for its progress
// list.
const QStringList StepTexts = {
    "Connecting to module ...",
    "Loading programs & Wavetable from Flash ...",
    "Loading programs from Ram ...",
    "Reading Soundbanks Dir ...",
    "Getting current program ...",
    "Getting serial ...",
    "Connection succesful",
};

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every row
// starts with a new rig. The editor's globals outlive the rig, which is why init() and
// prepareModule() set them again.
class TestZorFormConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosePortsPreselection_data();
    void choosePortsPreselection();
    void choosePortsResult();
    void choosePortsLeavesOutTheEditorsOwnPorts();

    void happyPath_data();
    void happyPath();
    void failureAtEachStep_data();
    void failureAtEachStep();
    void recoveryModeSkipsTheLinkTest();
    void currentProgram_data();
    void currentProgram();
    void currentProgramWithoutAnswer();
    void serialWithoutAnswerKeepsIdentity();

    void connectActionCancelled_data();
    void connectActionCancelled();
    void connectActionRunsWithBoxesAndProgress();
    void connectActionWithoutPortsSaysSo_data();
    void connectActionWithoutPortsSaysSo();
    void connectActionWaitsForThePortsChosen_data();
    void connectActionWaitsForThePortsChosen();
    void connectActionGivesUpOnPortsThatStayAway();

    void identifySucceeds();
    void identifyFails();

private:
    // The module's memories filled, the editor's images set to other values.
    void prepareModule();
    QStringList stepTextsSeen(QSignalSpy &spy);

    // One settings place serves the whole run, so what one test stores would reach the next if
    // init() did not clear it. It is declared before the rig and so is destroyed after it.
    PrivateSettings settingsDir;
    // Built in init() and destroyed in cleanup(), so it is null between tests. The tests reach the
    // window, the simulated module, the link and the scripted boxes through it.
    std::unique_ptr<EditorRig> r;
};

void TestZorFormConnection::init()
{
    // A failure here makes Qt Test skip the test function that would follow.
    QVERIFY(settingsDir.isValid());
    QSettings s = PrivateSettings::editor();
    // A successful connection stores its port names, and the chooser preselects from them.
    // Clearing and syncing before the rig is built keeps the names of an earlier test from
    // changing the indexes expected here.
    s.clear();
    s.sync();
    r = std::make_unique<EditorRig>();
    // Globals are not part of the rig, so results of the previous test would still be in them. The
    // two strings get marker texts, by which a test can tell "left alone" from "filled with an
    // empty answer".
    gModuleInfo = TModuleInfo();
    gIdString = QStringLiteral("id before");
    gSerialString = QStringLiteral("serial before");
}

void TestZorFormConnection::cleanup()
{
    // Qt Test runs this after a failed test too, so the old rig is gone before init() builds the
    // next one.
    r.reset();
}

void TestZorFormConnection::prepareModule()
{
    // RAM and flash get different banks, variants 1 and 2, so a bank loaded into the wrong global
    // fails the comparison. The flash image is the bank followed by a catalogue of five voices,
    // V-0 to V-4.
    r->memories().programRam() = BankImages::bank("P", 1);
    r->memories().setProgramImage(BankImages::bank("P", 2) + BankImages::catalogue("V-", 0, 5));
    r->memories().dspFlash().replace(int(SimulatedMemories::SoundbankDirAddress), 16 * 28,
                                   EditorRig::soundbankDirectory("Strings"));
    // Differs from the index 5 set below, so a test can tell whether the module's program was
    // taken over or the editor's own was kept.
    r->controls.currentProgram = 17;

    // The editor's images before the connection.
    std::memset(&gPrograms, 0x11, sizeof(TPrograms));
    // Each image gets its own fill byte, 0x11, 0x22 or 0x33, unlike what the module holds. A step
    // that did not run leaves its pattern behind, and the failure tests look for exactly that.
    std::memset(&gProgramsFlash, 0x22, sizeof(TPrograms));
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    std::memset(gSoundbankDir, 0x33, sizeof(gSoundbankDir));
    // Index and pointer belong together and are set as a pair. The tests check both, because a
    // sequence that moved only one of them would leave the editor on two different programs.
    gCurrentProgramIdx = 5;
    gCurrentProgram = &gPrograms.programs[5];
}

// Keeps the messages that are step texts, in the order they came, and drops others such as the
// waiting message. Repeats are kept, so a sequence that ran twice would not compare equal to
// StepTexts.
QStringList TestZorFormConnection::stepTextsSeen(QSignalSpy &spy)
{
    QStringList out;
    // Each entry of the spy is the argument list of one emission; the text is the first argument.
    for (const QList<QVariant> &args : spy) {
        const QString text = args.at(0).toString();
        if (StepTexts.contains(text))
            out.append(text);
    }
    return out;
}

// An expected index of -1 means nothing is preselected in that list. The test lays out the inputs
// as Other In, module, Last In and the outputs as Other Out, Second Out, module, so the module's
// ports are at 1 and 2.
void TestZorFormConnection::choosePortsPreselection_data()
{
    QTest::addColumn<QString>("storedIn");   // null: not stored
    QTest::addColumn<QString>("storedOut");
    QTest::addColumn<int>("inIndex");
    QTest::addColumn<int>("outIndex");

    QTest::newRow("nothing stored") << QString() << QString() << -1 << -1;
    QTest::newRow("both stored") << "MIDIIN2 (Vorpel Zor)" << "MIDIOUT2 (Vorpel Zor)" << 1 << 2;
    QTest::newRow("other ports") << "Other In" << "Other Out" << 0 << 0;
    // Preselection needs the exact stored name: another case or a part of the name gives -1.
    // Connecting is more lenient, as happyPath opens the ports with only a part of each name.
    QTest::newRow("case differs") << "midiin2 (vorpel zor)" << "MIDIOUT2 (VORPEL ZOR)" << -1 << -1;
    QTest::newRow("a part of the name") << "MIDIIN2" << "Vorpel" << -1 << -1;
    QTest::newRow("only the input") << "MIDIIN2 (Vorpel Zor)" << QString() << 1 << -1;
    QTest::newRow("unknown ports") << "Gone In" << "Gone Out" << -1 << -1;
}

void TestZorFormConnection::choosePortsPreselection()
{
    QFETCH(QString, storedIn);
    QFETCH(QString, storedOut);
    QFETCH(int, inIndex);
    QFETCH(int, outIndex);

    // Ports before and after the module's, so positions count.
    r->rig.rig.backend().addInputPort(QStringLiteral("Other In"));
    r->rig.rig.backend().addOutputPort(QStringLiteral("Other Out"));
    r->rig.rig.backend().addOutputPort(QStringLiteral("Second Out"));
    // The module's ports were added first; make the order Other, module.
    r->rig.rig.backend().removeInputPort(ModuleRig::InPort);
    r->rig.rig.backend().removeOutputPort(ModuleRig::OutPort);
    r->rig.rig.backend().addInputPort(ModuleRig::InPort);
    r->rig.rig.backend().addInputPort(QStringLiteral("Last In"));
    r->rig.rig.backend().addOutputPort(ModuleRig::OutPort);

    QSettings s = PrivateSettings::editor();
    // A null string leaves the key out of the settings altogether, which is the state before any
    // connection was made; an empty string would be stored as a value.
    if (!storedIn.isNull())
        s.setValue(QStringLiteral("midiInPort"), storedIn);
    if (!storedOut.isNull())
        s.setValue(QStringLiteral("midiOutPort"), storedOut);
    s.sync();

    // No answer is queued, so the scripted chooser acts as cancelled and two empty names come
    // back. What matters here is what the chooser was given, checked below.
    const QPair<QString, QString> chosen = r->window().chooseMidiPorts();
    QCOMPARE(chosen, qMakePair(QString(), QString()));

    QCOMPARE(r->prompts.shown.size(), 1);
    const ScriptedPrompts::Shown &shown = r->prompts.shown.first();
    QCOMPARE(shown.kind, ScriptedPrompts::ChoosePair);
    QCOMPARE(shown.parent, &r->window());
    QCOMPARE(shown.title, QStringLiteral("Choose Midi Device"));
    // The record of a pair chooser packs two lists into one entry: the labels are joined by a bar,
    // items holds the inputs followed by the outputs, current is the input's index and dir the
    // output's index as text.
    QCOMPARE(shown.text, QStringLiteral("Input Port:|Output Port:"));
    const QStringList inputs = {"Other In", ModuleRig::InPort, "Last In"};
    const QStringList outputs = {"Other Out", "Second Out", ModuleRig::OutPort};
    QCOMPARE(shown.items, inputs + outputs);
    QCOMPARE(shown.current, inIndex);
    QCOMPARE(shown.dir, QString::number(outIndex));
}

void TestZorFormConnection::choosePortsResult()
{
    // One answer is queued for two calls: the first call uses it up, and the second finds the
    // queue empty, which counts as a cancel.
    r->prompts.pairAnswers.enqueue({ModuleRig::InPort, ModuleRig::OutPort});
    QCOMPARE(r->window().chooseMidiPorts(), qMakePair(ModuleRig::InPort, ModuleRig::OutPort));
    // Cancelled: two empty names.
    QCOMPARE(r->window().chooseMidiPorts(), qMakePair(QString(), QString()));
    // The chooser sends nothing to the module.
    QVERIFY(r->module().commands().isEmpty());
}

// The editor's own ports, listed while its link is open, are not offered:
// under JACK names, a second JACK client of the same name, ALSA names. Ports
// of other clients stay, whatever they are called.
void TestZorFormConnection::choosePortsLeavesOutTheEditorsOwnPorts()
{
    TestMidiBackend &backend = r->rig.rig.backend();
    // The names look swapped but are right: the editor's output port is something others can read
    // from, so the system lists it among the inputs, and its input port among the outputs.
    const QStringList ownInputs = {"RtMidi Output Client:RtMidi Output", "RtMidi Output Client-01:RtMidi Output",
                                   "RtMidi Output Client:RtMidi Output 129:0"};
    const QStringList ownOutputs = {"RtMidi Input Client:RtMidi Input", "RtMidi Input Client-02:RtMidi Input",
                                    "RtMidi Input Client:RtMidi Input 128:0"};
    // Near misses that must stay in the list: the right port name under another client, the right
    // client with another port, and a client name of the other direction. Matching on the client
    // or on the port alone would drop one of them.
    const QStringList otherInputs = {"Synth:RtMidi Output", "RtMidi Output Client:MIDIOUT3 (Vorpel Zor)",
                                     "RtMidi Input Client:RtMidi Output"};
    const QStringList otherOutputs = {"RtMidi Input Client:RtMidi Input 2", "Sequencer:RtMidi Input"};
    for (const QString &name : ownInputs + otherInputs)
        backend.addInputPort(name);
    for (const QString &name : ownOutputs + otherOutputs)
        backend.addOutputPort(name);
    // A name stored from an earlier loop is not preselected either.
    QSettings s = PrivateSettings::editor();
    // The stored input is one of the editor's own ports and is not offered, so its index is -1.
    // The stored output is the module's, first in its list, so its index is 0.
    s.setValue(QStringLiteral("midiInPort"), ownInputs.first());
    s.setValue(QStringLiteral("midiOutPort"), ModuleRig::OutPort);
    s.sync();

    r->window().chooseMidiPorts();

    QCOMPARE(r->prompts.shown.size(), 1);
    const ScriptedPrompts::Shown &shown = r->prompts.shown.first();
    QCOMPARE(shown.kind, ScriptedPrompts::ChoosePair);
    const QStringList inputs = QStringList{ModuleRig::InPort} + otherInputs;
    const QStringList outputs = QStringList{ModuleRig::OutPort} + otherOutputs;
    QCOMPARE(shown.items, inputs + outputs);
    QCOMPARE(shown.current, -1);
    QCOMPARE(shown.dir, QStringLiteral("0"));
}

void TestZorFormConnection::happyPath_data()
{
    QTest::addColumn<bool>("infoBoxes");
    QTest::newRow("with boxes") << true;
    QTest::newRow("without boxes") << false;
}

void TestZorFormConnection::happyPath()
{
    QFETCH(bool, infoBoxes);
    prepareModule();
    QSignalSpy texts(&r->window(), &ZorForm::infoMessage);
    QList<bool> enabledWhenShown;
    // Notes the window's state at the moment a box appears; after the call it is enabled again,
    // and the state during the box could no longer be seen.
    r->prompts.onShown = [this, &enabledWhenShown](const ScriptedPrompts::Shown &) {
        enabledWhenShown << r->window().isEnabled();
    };
    // Latches to true once a command reaches the module while the window is disabled, since the
    // window is enabled again by the time the call returns.
    bool disabledDuring = false;
    connect(&r->module(), &SimulatedModule::commandReceived, this,
            [this, &disabledDuring] { disabledDuring = disabledDuring || !r->window().isEnabled(); });
    // Each step moves the progress: "value min..max", with the text it shows.
    QObject scope; // the two connections end with this function
    // valueChanged fires only when the value differs from the last one, so this lists real moves.
    // The serial step has no entry: its text appears, but the bar goes to 6 only with the final
    // text.
    QStringList progress;
    QString lastText;
    // The text is remembered apart from the bar so that each entry shows which message was up when
    // the bar moved. A step that moved the bar before showing its text would be listed with the
    // previous step's text.
    connect(&r->window(), &ZorForm::infoMessage, &scope, [&lastText](const QString &text) { lastText = text; });
    QProgressBar *bar = r->form().progressBar;
    connect(bar, &QProgressBar::valueChanged, &scope, [&progress, &lastText, bar](int value) {
        progress << QStringLiteral("%1 %2..%3 %4").arg(value).arg(bar->minimum()).arg(bar->maximum()).arg(lastText);
    });

    // The link matches a part of the port names.
    r->window().connectToModule(QStringLiteral("MIDIIN2"), QStringLiteral("MIDIOUT2"), infoBoxes);

    QVERIFY(r->link().isConnected());
    QVERIFY(disabledDuring);
    QVERIFY(r->window().isEnabled());

    // Every global the sequence fills.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gModuleInfo), 60), r->controls.info());
    QCOMPARE(programsBytes(gProgramsFlash), BankImages::bank("P", 2));
    // The catalogue in flash has five voices counted from 0, so a count of 5 and a last name of
    // V-4 show that it was read to its end.
    QCOMPARE(familyVoiceCount(0), uint16_t(5));
    QCOMPARE(voiceName(0, 4), QStringLiteral("V-4"));
    QCOMPARE(wavetableBytes().mid(12, 5034 - 12), BankImages::catalogue("V-", 0, 5).mid(12, 5034 - 12));
    QCOMPARE(programsBytes(gPrograms), BankImages::bank("P", 1));
    QCOMPARE(soundbankDirBytes(), EditorRig::soundbankDirectory("Strings"));
    QCOMPARE(soundbankName(1), QStringLiteral("Strings"));
    QCOMPARE(int(gCurrentProgramIdx), 17);
    // Casting to void pointers compares addresses, not contents: the pointer must lead into
    // gPrograms itself, and a copy of program 17 elsewhere would fail.
    QCOMPARE(static_cast<void *>(gCurrentProgram), static_cast<void *>(&gPrograms.programs[17]));
    QCOMPARE(gIdString, QString::fromLatin1(r->controls.id));
    QCOMPARE(gSerialString, QString::fromLatin1(r->controls.serial));

    // The full names of the ports opened.
    QSettings s = PrivateSettings::editor();
    // The call passed only parts of the names, yet the full ones are stored. The chooser needs
    // that, as it preselects on an exact match only.
    QCOMPARE(s.value(QStringLiteral("midiInPort")).toString(), ModuleRig::InPort);
    QCOMPARE(s.value(QStringLiteral("midiOutPort")).toString(), ModuleRig::OutPort);

    // The module sees identification, echo test, flash, RAM, directory,
    // current program and serial, in this order.
    const QList<int> expected = {ComIdentify, ComTest, ComStmFlashRead, ComReadProgramsRam, ComSamFlashReadStart,
                                 ComSamFlashReadData, ComSamFlashEnd, ComGetCurrentProgram, ComGetSerialNum};
    // Runs are merged because a flash or RAM read may take several commands of the same code; only
    // the order of the steps is fixed here.
    QCOMPARE(distinctRuns(r->codes()), expected);

    QCOMPARE(stepTextsSeen(texts), StepTexts);
    // Steps 1 to 6 over 0..6; the directory read shows its own bytes between.
    QCOMPARE(progress, (QStringList{"1 0..6 " + StepTexts[0], "2 0..6 " + StepTexts[1], "3 0..6 " + StepTexts[2],
                                    "4 0..6 " + StepTexts[3], "0 0..448 " + StepTexts[3],
                                    "448 0..448 " + StepTexts[3], "5 0..6 " + StepTexts[4],
                                    "6 0..6 " + StepTexts[6]}));
    if (infoBoxes) {
        // A summary entry is kind, title and text joined by bars. Comparing the whole list also
        // shows that no second box came up.
        QCOMPARE(r->prompts.summary(), QStringList{"information|Info|Connection succesful"});
        QCOMPARE(r->prompts.shown.first().parent, &r->window());
        // The box comes while the window is still disabled.
        QCOMPARE(enabledWhenShown, QList<bool>{false});
    } else {
        QVERIFY(r->prompts.shown.isEmpty());
    }
}

void TestZorFormConnection::failureAtEachStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("infoBoxes");
    QTest::addColumn<QString>("failure");

    const char *const texts[] = {"Cannot connect to Module", "Cannot connect to Module",
                                 "Cannot load programs from FLASH memory", "Cannot load programs from RAM memory",
                                 "Cannot read Soundbank Dir"};
    const char *const names[] = {"1 no answer to identify", "1 no such port", "2 flash", "3 RAM", "4 directory"};
    // The three arrays run in parallel. Step 0 stands for a port name that does not exist; it
    // stops the sequence at the same place as step 1, with the same text, but before anything
    // reaches the module.
    const int steps[] = {1, 0, 2, 3, 4};
    // Five failures, each with and without boxes, make ten rows. Without boxes the failure text is
    // not used; the test then expects no box at all.
    for (int i = 0; i < 5; ++i) {
        QTest::addRow("%s, with boxes", names[i]) << steps[i] << true << QString::fromLatin1(texts[i]);
        QTest::addRow("%s, without boxes", names[i]) << steps[i] << false << QString::fromLatin1(texts[i]);
    }
}

void TestZorFormConnection::failureAtEachStep()
{
    QFETCH(int, step);
    QFETCH(bool, infoBoxes);
    QFETCH(QString, failure);

    prepareModule();
    // Snapshots of the fill patterns, compared at the end to show which images the failed sequence
    // left alone.
    const QByteArray programsBefore = programsBytes(gPrograms);
    const QByteArray flashBefore = programsBytes(gProgramsFlash);
    const QByteArray dirBefore = soundbankDirBytes();
    QString inPort = ModuleRig::InPort;
    // Each case breaks one step only, so the steps before it succeed and the sequence has to stop
    // exactly there.
    switch (step) {
    case 0:
        inPort = QStringLiteral("No Such Port");
        break;
    case 1:
        r->module().script(ComIdentify, Answer::silence());
        break;
    case 2:
        r->module().script(ComStmFlashRead, Answer::nack());
        break;
    case 3:
        r->module().script(ComReadProgramsRam, Answer::nack());
        break;
    case 4:
        r->module().script(ComSamFlashReadStart, Answer::nack());
        break;
    }
    QSignalSpy texts(&r->window(), &ZorForm::infoMessage);
    QList<bool> enabledWhenShown;
    r->prompts.onShown = [this, &enabledWhenShown](const ScriptedPrompts::Shown &) {
        enabledWhenShown << r->window().isEnabled();
    };

    r->window().connectToModule(inPort, ModuleRig::OutPort, infoBoxes);

    QVERIFY(r->window().isEnabled());
    // Steps 0 and 1 both end at the first text, hence the lower limit of 1. With step 3, the first
    // three texts are expected, ending with the one for the RAM programs: a step shows its text
    // before it can fail.
    const int lastStep = qMax(step, 1);
    QCOMPARE(stepTextsSeen(texts), StepTexts.mid(0, lastStep));
    if (infoBoxes) {
        QCOMPARE(r->prompts.summary(), QStringList{"warning|Warning|" + failure});
        QCOMPARE(enabledWhenShown, QList<bool>{false});
    } else {
        QVERIFY(r->prompts.shown.isEmpty());
    }

    // What the steps after the failure would have changed stays as it was.
    QCOMPARE(int(gCurrentProgramIdx), 5);
    QCOMPARE(gSerialString, QStringLiteral("serial before"));
    QVERIFY(r->module().commands(ComGetCurrentProgram).isEmpty());
    QVERIFY(r->module().commands(ComGetSerialNum).isEmpty());
    // A bank is untouched only if the sequence stopped at or before the step that loads it. With
    // step 3 the RAM bank must still be the old one, while the flash bank is already replaced and
    // is not compared.
    if (lastStep <= 2)
        QCOMPARE(programsBytes(gProgramsFlash), flashBefore);
    if (lastStep <= 3)
        QCOMPARE(programsBytes(gPrograms), programsBefore);
    // Holds for every row, because even step 4 is refused at its start command, before any
    // directory data is read.
    QCOMPARE(soundbankDirBytes(), dirBefore);
    // The link stays connected after a failure past the first step.
    QCOMPARE(r->link().isConnected(), lastStep > 1);
}

void TestZorFormConnection::recoveryModeSkipsTheLinkTest()
{
    prepareModule();
    // With the echo test refused, the connection fails although identification works. That makes
    // the next part meaningful: it succeeds only because the test is not sent.
    r->module().script(ComTest, Answer::nack());
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true);
    QCOMPARE(r->prompts.summary(), QStringList{"warning|Warning|Cannot connect to Module"});

    // "Recovery Mode" turns the test off; identification is still asked.
    r->prompts.clear();
    // Clears the first attempt from the log, so the counts below belong to the second connection
    // alone.
    r->module().clearLog();
    r->form().actionSkipTest->setChecked(true);
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true);
    QCOMPARE(r->prompts.summary(), QStringList{"information|Info|Connection succesful"});
    QVERIFY(r->module().commands(ComTest).isEmpty());
    QCOMPARE(r->module().commands(ComIdentify).size(), 1);

    // Switched back, the setting takes effect at the next connection. Only the sending of the test
    // is checked, not how this third connection ends.
    r->form().actionSkipTest->setChecked(false);
    r->module().clearLog();
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, false);
    QCOMPARE(r->module().commands(ComTest).size(), 1);
}

void TestZorFormConnection::currentProgram_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("current");

    // The previous index is 5.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("17") << 17 << 17;
    // Valid indexes are 0 to 127. The row for 127 and the one for 128 sit on either side of the
    // limit; from 128 on, the previous index 5 stays.
    QTest::newRow("127, the last program") << 127 << 127;
    QTest::newRow("128, no program") << 128 << 5;
    QTest::newRow("200, no program") << 200 << 5;
    QTest::newRow("255, no program") << 255 << 5;
}

void TestZorFormConnection::currentProgram()
{
    QFETCH(int, reported);
    QFETCH(int, current);

    prepareModule();
    // The answer is a single byte, so 200 travels as 0xC8. It has to be read back as unsigned:
    // taken as a signed value it would be negative and slip under a check against the upper limit.
    r->module().script(ComGetCurrentProgram, Answer::ack(QByteArray(1, char(reported))));
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, false);

    QCOMPARE(int(gCurrentProgramIdx), current);
    // The pointer goes into the bank just loaded in either case.
    QCOMPARE(static_cast<void *>(gCurrentProgram), static_cast<void *>(&gPrograms.programs[current]));
    QCOMPARE(programsBytes(gPrograms), BankImages::bank("P", 1));
    // The serial comes after the current program, so this shows that a number out of range does
    // not stop the sequence.
    QCOMPARE(gSerialString, QString::fromLatin1(r->controls.serial));
}

void TestZorFormConnection::currentProgramWithoutAnswer()
{
    // The link reports a missing answer as 128 or more; the module keeps
    // playing its program, so the editor keeps its own.
    prepareModule();
    QVERIFY(r->rig.attached);
    r->module().script(ComGetCurrentProgram, Answer::silence());
    // Asks the link directly first, to pin down the value on which the window's decision rests;
    // the connection below then shows what the window does with it.
    QVERIFY(r->link().getCurrentProgramIdx() >= MAX_PROGRAMS);
    // Closes the link the rig had opened and empties the log, so the window has to go through the
    // whole sequence from opening the ports.
    r->link().closePorts();
    r->module().clearLog();

    r->module().script(ComGetCurrentProgram, Answer::silence());
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true);
    QCOMPARE(int(gCurrentProgramIdx), 5);
    QCOMPARE(static_cast<void *>(gCurrentProgram), static_cast<void *>(&gPrograms.programs[5]));
    QCOMPARE(r->prompts.summary(), QStringList{"information|Info|Connection succesful"});
}

void TestZorFormConnection::serialWithoutAnswerKeepsIdentity()
{
    prepareModule();
    // Identity and serial are the last thing asked. A missing answer leaves both strings as they
    // were and still counts as a successful connection, since the programs and the directory are
    // loaded by then.
    r->module().script(ComGetSerialNum, Answer::silence());
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true);
    QCOMPARE(gIdString, QStringLiteral("id before"));
    QCOMPARE(gSerialString, QStringLiteral("serial before"));
    QCOMPARE(r->prompts.summary(), QStringList{"information|Info|Connection succesful"});
}

void TestZorFormConnection::connectActionCancelled_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Tells whether a pair is queued at all. The two rows with true answer the chooser with one
    // name empty, which must have the same effect as a cancel: both ports are needed.
    QTest::addColumn<bool>("answered");

    QTest::newRow("cancelled") << QString() << QString() << false;
    QTest::newRow("no input") << QString() << ModuleRig::OutPort << true;
    QTest::newRow("no output") << ModuleRig::InPort << QString() << true;
}

void TestZorFormConnection::connectActionCancelled()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(bool, answered);

    prepareModule();
    if (answered)
        r->prompts.pairAnswers.enqueue({in, out});
    r->form().actionConnect->trigger();

    QCOMPARE(r->prompts.shown.size(), 1);
    QCOMPARE(r->prompts.shown.first().kind, ScriptedPrompts::ChoosePair);
    // The progress dialog may be created only after two ports are chosen; finding none here,
    // before any deferred deletion has been processed, shows that it was not opened at all.
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(r->module().commands().isEmpty());
    QVERIFY(r->window().isEnabled());
    QCOMPARE(int(gCurrentProgramIdx), 5);
}

void TestZorFormConnection::connectActionRunsWithBoxesAndProgress()
{
    prepareModule();
    r->prompts.pairAnswers.enqueue({ModuleRig::InPort, ModuleRig::OutPort});
    QString labelWhenShown;
    // Starts at -1, so a box that never appeared cannot be mistaken for one shown without a
    // dialog.
    int dialogsWhenShown = -1;
    r->prompts.onShown = [&](const ScriptedPrompts::Shown &s) {
        // The hook runs for the chooser too, which comes before the sequence; only the final box
        // tells what is open at its end.
        if (s.kind != ScriptedPrompts::Information)
            return;
        const QList<QProgressDialog *> dialogs = r->window().findChildren<QProgressDialog *>();
        dialogsWhenShown = int(dialogs.size());
        if (!dialogs.isEmpty())
            labelWhenShown = dialogs.first()->labelText();
    };

    r->form().actionConnect->trigger();

    QCOMPARE(r->prompts.summary(),
             QStringList({"pair|Choose Midi Device|Input Port:|Output Port:", "information|Info|Connection succesful"}));
    // The progress dialog is open during the sequence, showing its steps...
    QCOMPARE(dialogsWhenShown, 1);
    QCOMPARE(labelWhenShown, QStringLiteral("Connection succesful"));
    // ...and goes when it ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
    QCOMPARE(int(gCurrentProgramIdx), 17);
    QVERIFY(r->window().isEnabled());

    // A failing sequence closes it too.
    r->prompts.clear();
    // The first half left the link connected. Closing it makes the second attempt start from the
    // same state as the first.
    r->link().closePorts();
    r->module().script(ComIdentify, Answer::silence());
    r->prompts.pairAnswers.enqueue({ModuleRig::InPort, ModuleRig::OutPort});
    r->window().connectToModule();
    QCOMPARE(r->prompts.summary(),
             QStringList({"pair|Choose Midi Device|Input Port:|Output Port:", "warning|Warning|Cannot connect to Module"}));
    // A dialog released with deleteLater() lives until its deferred delete event is handled, and
    // no event loop runs here to do that. Without this call findChildren() could still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(r->window().isEnabled());
}

// With no port to choose in one direction or both, File > Connect says so in
// one box and does nothing else: no chooser, no progress, nothing sent.
void TestZorFormConnection::connectActionWithoutPortsSaysSo_data()
{
    QTest::addColumn<QString>("listing");
    // The expected lists of the debug message, inputs and outputs separated by a bar; the test
    // splits them again. The row without output gives the quoted input name, a bar, and none.
    QTest::addColumn<QString>("logged");

    const QString none = QStringLiteral("none");
    const QString in = '"' + ModuleRig::InPort + '"';
    const QString out = '"' + ModuleRig::OutPort + '"';
    QTest::newRow("no port at all") << "" << none + "|" + none;
    QTest::newRow("MIDI system down") << "down" << none + "|" + none;
    QTest::newRow("the editor's own ports only") << "own" << none + "|" + none;
    QTest::newRow("no input") << "out" << none + "|" + out;
    QTest::newRow("no output") << "in" << in + "|" + none;
    QTest::newRow("another device's input only") << "synth" << "\"Synth:out\"|" + none;
}

void TestZorFormConnection::connectActionWithoutPortsSaysSo()
{
    QFETCH(QString, listing);
    QFETCH(QString, logged);

    prepareModule();
    TestMidiBackend &backend = r->rig.rig.backend();
    if (listing == QLatin1String("down")) {
        // The ports themselves stay in the backend; with the service down they are not listed, so
        // both sides are logged as none.
        backend.setServiceAlive(false);
    } else {
        // Only "in" keeps the module's input and only "out" keeps its output; the other values
        // remove both, and "own" and "synth" then add their ports below.
        if (listing != QLatin1String("in"))
            backend.removeInputPort(ModuleRig::InPort);
        if (listing != QLatin1String("out"))
            backend.removeOutputPort(ModuleRig::OutPort);
    }
    if (listing == QLatin1String("own")) {
        backend.addInputPort(QStringLiteral("RtMidi Output Client:RtMidi Output"));
        backend.addOutputPort(QStringLiteral("RtMidi Input Client:RtMidi Input"));
    } else if (listing == QLatin1String("synth")) {
        backend.addInputPort(QStringLiteral("Synth:out"));
    }
    backend.clearSent();
    r->module().clearLog();
    // Removing ports or stopping the service may already have affected the link, so the state just
    // before the action is what must be kept, not a fixed value.
    const bool connectedBefore = r->link().isConnected();
    // Ports that exist would be chosen; none must be asked for.
    r->prompts.pairAnswers.enqueue({ModuleRig::InPort, ModuleRig::OutPort});
    const QStringList lists = logged.split('|');
    // Besides hiding the message, this makes the test fail if the message does not come, so the
    // logged lists are really checked.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("File > Connect: No MIDI port of the module was found "
                                                               "(inputs listed: %1; outputs listed: %2)")
                                                    .arg(lists[0], lists[1])));

    r->form().actionConnect->trigger();

    QCOMPARE(r->prompts.summary(), QStringList{"warning|Warning|" + NoPortText});
    QCOMPARE(r->prompts.shown.first().parent, &r->window());
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(backend.sentMessages().isEmpty());
    QVERIFY(r->module().commands().isEmpty());
    QCOMPARE(r->link().isConnected(), connectedBefore);
    QVERIFY(r->window().isEnabled());
    QCOMPARE(int(gCurrentProgramIdx), 5);
}

// The ports chosen go away once the chooser is closed (a module program that
// ended is dropped by JACK while the link closes its ports) and come back
// under the same names (the program started again): File > Connect looks for
// them every half second and connects once they are there.
void TestZorFormConnection::connectActionWaitsForThePortsChosen_data()
{
    QTest::addColumn<bool>("inputGoes");
    QTest::addColumn<int>("backAtLook"); // the ports come back as this look begins

    QTest::newRow("both ports, back at the third look") << true << 3;
    QTest::newRow("the output port, back at the first look") << false << 1;
    // The tenth look is the last one: connectActionGivesUpOnPortsThatStayAway counts ten pauses
    // before the box. This row therefore covers the edge at which waiting still succeeds.
    QTest::newRow("both ports, back at the last look") << true << 10;
}

void TestZorFormConnection::connectActionWaitsForThePortsChosen()
{
    QFETCH(bool, inputGoes);
    QFETCH(int, backAtLook);

    prepareModule();
    TestMidiBackend &backend = r->rig.rig.backend();
    r->prompts.pairAnswers.enqueue({ModuleRig::InPort, ModuleRig::OutPort});
    // Removes the ports while the chooser is up, so they were listed when it was filled but are
    // gone when its answer is used.
    r->prompts.onShown = [&](const ScriptedPrompts::Shown &shown) {
        if (shown.kind != ScriptedPrompts::ChoosePair)
            return;
        if (inputGoes)
            backend.removeInputPort(ModuleRig::InPort);
        backend.removeOutputPort(ModuleRig::OutPort);
    };
    int looks = 0;
    r->rig.time.onRequest = [&](const ScopedLinkTime::Request &request) {
        // The order of the tests matters: the counter goes up only for pauses of 500 ms, so other
        // requests to the clock are not taken for looks. With 3, the first two looks return here
        // and the third puts the ports back.
        if (request.use != LinkClock::Pause || request.ms != 500 || ++looks != backAtLook)
            return;
        if (inputGoes)
            backend.addInputPort(ModuleRig::InPort);
        backend.addOutputPort(ModuleRig::OutPort);
    };
    r->module().clearLog();
    // Drops the pauses from building the rig, so that the recorded list starts with the first
    // look.
    r->rig.time.clear();
    QSignalSpy texts(&r->window(), &ZorForm::infoMessage);
    QTest::ignoreMessage(QtDebugMsg, qPrintable("File > Connect: waiting for the ports chosen to be listed again: \""
                                                + ModuleRig::InPort + "\", \"" + ModuleRig::OutPort + '"'));

    r->form().actionConnect->trigger();

    QCOMPARE(r->prompts.summary(), QStringList({"pair|Choose Midi Device|Input Port:|Output Port:",
                                                "information|Info|Connection succesful"}));
    // Half a second between two looks, no more looks than needed.
    QCOMPARE(r->rig.time.pauses().mid(0, looks), QList<int>(backAtLook, 500));
    // The counter goes on after the ports are back, so a further look would make it larger than
    // expected. Pauses made later by the connection itself are cut off in the comparison above.
    QCOMPARE(looks, backAtLook);
    QVERIFY(texts.contains(QVariantList{QStringLiteral("Waiting for the ports of the module ...")}));
    QCOMPARE(stepTextsSeen(texts), StepTexts);
    // The whole connection, once.
    QCOMPARE(r->module().commands(ComIdentify).size(), 1);
    QCOMPARE(r->module().commands(ComGetSerialNum).size(), 1);
    QVERIFY(r->link().isConnected());
    QCOMPARE(int(gCurrentProgramIdx), 17);
    QVERIFY(r->window().isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
}

// Ports chosen that stay away: after five seconds of looks a box says why
// and what to do; nothing is sent.
void TestZorFormConnection::connectActionGivesUpOnPortsThatStayAway()
{
    prepareModule();
    TestMidiBackend &backend = r->rig.rig.backend();
    r->prompts.pairAnswers.enqueue({ModuleRig::InPort, ModuleRig::OutPort});
    QList<bool> enabledWhenWarned;
    int dialogsWhenWarned = -1;
    r->prompts.onShown = [&](const ScriptedPrompts::Shown &shown) {
        // Removes the output only: one missing port of the two is enough to keep the editor
        // waiting and then give up.
        if (shown.kind == ScriptedPrompts::ChoosePair)
            backend.removeOutputPort(ModuleRig::OutPort);
        if (shown.kind == ScriptedPrompts::Warning) {
            enabledWhenWarned << r->window().isEnabled();
            dialogsWhenWarned = int(r->window().findChildren<QProgressDialog *>().size());
        }
    };
    r->module().clearLog();
    r->rig.time.clear();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^File > Connect: waiting for the ports chosen"));
    QTest::ignoreMessage(QtDebugMsg, "File > Connect: the ports chosen are not listed any more");

    r->form().actionConnect->trigger();

    QCOMPARE(r->prompts.summary(),
             QStringList({"pair|Choose Midi Device|Input Port:|Output Port:", "warning|Warning|" + PortsGoneText}));
    // The warning comes while the window is disabled and the progress dialog is still open; both
    // are undone only after the box is closed.
    QCOMPARE(enabledWhenWarned, QList<bool>{false});
    QCOMPARE(dialogsWhenWarned, 1);
    // Ten pauses of 500 ms make the five seconds. The whole list is compared, so no other pause
    // may occur, as the connection itself is not started.
    QCOMPARE(r->rig.time.pauses(), QList<int>(10, 500));
    QVERIFY(r->module().commands().isEmpty());
    QVERIFY(!r->link().isConnected());
    QVERIFY(r->window().isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
    QCOMPARE(int(gCurrentProgramIdx), 5);
}

void TestZorFormConnection::identifySucceeds()
{
    // Identification uses the link as it stands and opens no chooser, so the rig must already have
    // connected it.
    QVERIFY(r->rig.attached);
    bool disabledDuring = false;
    connect(&r->module(), &SimulatedModule::commandReceived, this,
            [this, &disabledDuring] { disabledDuring = disabledDuring || !r->window().isEnabled(); });

    r->form().actionIdentify->trigger();

    QVERIFY(disabledDuring);
    QVERIFY(r->window().isEnabled());
    QCOMPARE(r->module().commands(ComIdentify).size(), 1);
    QCOMPARE(r->prompts.shown.size(), 1);
    // Each version word is split into its bytes: 0x0102 has 1 in the high byte and 2 in the low
    // one and is shown as 1.2. Only this part of the text is checked.
    const ScriptedPrompts::Shown &about = r->prompts.shown.first();
    QCOMPARE(about.kind, ScriptedPrompts::About);
    QCOMPARE(about.title, QStringLiteral("ZOR Editor"));
    // The versions just read: 0x0102, 0x0203, 0x0304, 0x0405.
    QVERIFY2(about.text.contains("Loader Version: 1.2\n\nFirmware APP Version: 2.3\n\n"
                                 "Firmware DSP Version: 3.4\n\nPrograms Version: 4.5\n\n"),
             qPrintable(about.text));
}

void TestZorFormConnection::identifyFails()
{
    QVERIFY(r->rig.attached);
    r->module().script(ComIdentify, Answer::silence());
    QList<bool> enabledWhenShown;
    // The failure box, like the boxes of the connection, must appear while the window is disabled,
    // with the window enabled again afterwards.
    r->prompts.onShown = [this, &enabledWhenShown](const ScriptedPrompts::Shown &) {
        enabledWhenShown << r->window().isEnabled();
    };

    r->window().identify();

    QCOMPARE(r->prompts.summary(), QStringList{"critical|Info|Identify failed."});
    QCOMPARE(r->prompts.shown.first().parent, &r->window());
    QCOMPARE(enabledWhenShown, QList<bool>{false});
    QVERIFY(r->window().isEnabled());
    // 5000 ms for the answer.
    QVERIFY(r->rig.time.replyWaits().contains(5000));
}

// The class is declared in a source file, so the output of moc has to be included here, after the
// declaration, for its signals and slots to be compiled.
QTEST_MAIN(TestZorFormConnection)
#include "tst_zorformconnection.moc"
