// The window's image-write, USB-stick and instrument-initialisation commands
// against the simulated module in process: what each Setup action asks and
// offers, nothing sent without a module, a write followed by the countdown
// and the window's own reconnection, and "Init Instrument" from the file
// dialog to the reconnection by port name.

#include <QtTest>

#include <QProgressDialog>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include "bankimages.h"
#include "debuglog.h"
#include "editorrig.h"
#include "filecommandrig.h"
#include "flashimageguard.h"
#include "imagewritetexts.h"
#include "modulecommands.h"
#include "instrumentinit.h"
#include "startup.h"
#include "testimages.h"
#include "wavetable.h"
#include "zorformui.h"
#include "zorsettings.h"

namespace {

// The prompts' summary joins kind, title and text with bars, so this prefix plus a text makes one
// whole entry: "warning|Warning|Module not connected".
const QString Warning = QStringLiteral("warning|Warning|");

} // namespace

// Each test triggers a menu action by its object name and then compares what it left behind: the
// prompts shown, the commands the module logged, the information texts of the window and, for
// writes, the module's memories. Prompt answers are queued before the trigger, because the prompts
// come up while it runs. The countdown runs on afterwards in the event loop, so the tests wait for
// it with QTRY macros.
class TestImageWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeActions_data();
    void writeActions();
    void usbActions_data();
    void usbActions();
    void nothingSentWithoutModule_data();
    void nothingSentWithoutModule();
    void writeThenCountdownThenReconnection();
    void initInstrumentCancelledDoesNothingFurther();
    void initInstrumentReconnectsByPortName();
    void initInstrumentOnABlankModule();

private:
    // Gives null for an unknown name; writeActions() checks for that, the other tests use the
    // result directly.
    QAction *action(const QString &name) { return rig->window().findChild<QAction *>(name); }
    // Null once the window has no progress dialog left. Tests that expect it to go away poll with
    // QTRY_VERIFY, which keeps the event loop running meanwhile.
    QProgressDialog *progress() { return rig->window().findChild<QProgressDialog *>(); }

    // Must stay declared before dir and rig, which are bound to its members. They refer to the
    // smart pointers and not to the objects, so they follow whatever the fixture holds during the
    // current test.
    FileCommandRig fixture;
    std::unique_ptr<QTemporaryDir> &dir = fixture.dir;
    std::unique_ptr<EditorRig> &rig = fixture.rig;
    // Texts of infoMessage in the order they came, since the end of init(). Tests take positions
    // in this list to check the sequence.
    QStringList messages;
};

// A failure here makes Qt Test skip all the test functions, so none of them runs without valid
// private settings.
void TestImageWrites::initTestCase()
{
    QVERIFY(fixture.settingsValid());
}

void TestImageWrites::init()
{
    fixture.start();
    // A failed check inside start() only returns from start(). Without this test init() would go
    // on and use a rig that may not be there.
    if (QTest::currentTestFailed())
        return;
    messages.clear();
    // Connected after the fixture has started, so texts from the start-up are not in the list and
    // a test's own texts begin at index 0.
    connect(&rig->window(), &ZorForm::infoMessage, this, [this](const QString &text) { messages << text; });
}

void TestImageWrites::cleanup()
{
    // Taken off before the fixture stops, so nothing the window reports while it is taken down
    // reaches the list.
    disconnect(&rig->window(), nullptr, this, nullptr);
    fixture.stop();
}

// "asks" marks the actions that put the critical question before the file dialog. Init Instrument
// has the title and filter of the application update, but comes without that question.
void TestImageWrites::writeActions_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");

    QTest::newRow("loader") << "actionUpdateLoader" << true << "Load Loader file" << "Loader (*.bin)";
    QTest::newRow("application") << "actionUpdateApplication" << true << "Load Application file"
                                 << "Application (*.bin)";
    QTest::newRow("DSP firmware") << "actionUpdateFirmware" << false << "Load Firmware file" << "DSP firmware (*.bin)";
    QTest::newRow("PCM") << "actionUpdatePcm" << false << "Load Pcm file" << "PCM (*.PCM *.pcm)";
    QTest::newRow("parameters") << "actionUpdateParameters" << false << "Load Parameters file"
                                << "Parameters (*.PAR *.par)";
    QTest::newRow("init instrument") << "actionInitInstrument" << false << "Load Application file"
                                     << "Application (*.bin)";
}

// No file answer is queued, so the dialog counts as cancelled and the test ends before any write.
// Actions that ask are triggered twice: first with the question declined, then with it accepted.
void TestImageWrites::writeActions()
{
    QFETCH(QString, actionName);
    QFETCH(bool, asks);
    QFETCH(QString, title);
    QFETCH(QString, filter);

    // The file dialog has to open in this directory; it is compared with the dir of the last
    // prompt below.
    ZorSettings::setSearchPath(dir->path());
    QAction *a = action(actionName);
    QVERIFY(a);

    // Declined: nothing further.
    if (asks) {
        rig->prompts.questionAnswers.enqueue(false);
        a->trigger();
        QCOMPARE(rig->prompts.summary(), QStringList{ImageWriteTexts::criticalQuestion()});
        // Empties the record, so that the summary after the second trigger holds that pass alone.
        rig->prompts.clear();
        rig->prompts.questionAnswers.enqueue(true);
    }

    // Accepted (or not asked): the file dialog, cancelled here.
    a->trigger();
    QStringList expected;
    if (asks)
        expected << ImageWriteTexts::criticalQuestion();
    // For the loader row this gives "open|Load Loader file|Loader (*.bin)", after the critical
    // question.
    expected << QStringLiteral("open|%1|%2").arg(title, filter);
    QCOMPARE(rig->prompts.summary(), expected);
    QCOMPARE(rig->prompts.shown.last().dir, dir->path());
    for (const ScriptedPrompts::Shown &s : rig->prompts.shown)
        QCOMPARE(s.parent, &rig->window());
    QVERIFY(rig->codes().isEmpty());
    QVERIFY(rig->window().isEnabled());
}

void TestImageWrites::usbActions_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("offered");

    // What the chooser should offer from the stick's six names, in the stick's order and whatever
    // the case of the extension. "PAR" has no dot and "x.PARS" a longer extension, so neither list
    // has them.
    const QStringList par{"BANK1.PAR", "two.par"};
    const QStringList pcm{"sound.pcm", "three.PCM"};
    QTest::newRow("load PCM") << "actionUpdatePcmFromUsb" << "Load PCM" << pcm;
    QTest::newRow("load parameters") << "actionUpdateParametersFromUsb" << "Load Parameters" << par;
    QTest::newRow("compare PCM") << "actionComparePcmFromUsb" << "Compare PCM" << pcm;
    QTest::newRow("compare parameters") << "actionCompareParametersFromUsb" << "Compare Parameters" << par;
}

void TestImageWrites::usbActions()
{
    QFETCH(QString, actionName);
    QFETCH(QString, title);
    QFETCH(QStringList, offered);

    rig->controls.usbFiles = {"BANK1.PAR", "sound.pcm", "two.par", "three.PCM", "PAR", "x.PARS"};
    action(actionName)->trigger();

    // No choice is queued for the item box, so the action ends with the warning. By then only the
    // file list has been requested; no load or compare command follows.
    QCOMPARE(rig->prompts.summary(), QStringList({"item|" + title + "|File", Warning + "No file selected"}));
    QCOMPARE(rig->prompts.shown[0].items, offered);
    QCOMPARE(rig->codes(), QList<int>{ComGetUsbFileList});
    QCOMPARE(messages, QStringList{"Searching files ..."});
    QTRY_VERIFY(!progress());
    QVERIFY(rig->window().isEnabled());
}

void TestImageWrites::nothingSentWithoutModule_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<bool>("asks");

    QTest::newRow("loader") << "actionUpdateLoader" << true;
    QTest::newRow("application") << "actionUpdateApplication" << true;
    QTest::newRow("DSP firmware") << "actionUpdateFirmware" << false;
    QTest::newRow("PCM") << "actionUpdatePcm" << false;
    QTest::newRow("parameters") << "actionUpdateParameters" << false;
    QTest::newRow("PCM from USB") << "actionUpdatePcmFromUsb" << false;
    QTest::newRow("parameters from USB") << "actionUpdateParametersFromUsb" << false;
    QTest::newRow("compare PCM") << "actionComparePcmFromUsb" << false;
    QTest::newRow("compare parameters") << "actionCompareParametersFromUsb" << false;
    QTest::newRow("init instrument") << "actionInitInstrument" << false;
}

// The question comes before the check for a module, so the two asking actions need a yes to get as
// far as the warning. The check comes before the file dialog: no "open" entry is expected for any
// row.
void TestImageWrites::nothingSentWithoutModule()
{
    QFETCH(QString, actionName);
    QFETCH(bool, asks);

    rig->link().closePorts();
    if (asks)
        rig->prompts.questionAnswers.enqueue(true);
    action(actionName)->trigger();

    QStringList expected;
    if (asks)
        expected << ImageWriteTexts::criticalQuestion();
    expected << Warning + "Module not connected";
    QCOMPARE(rig->prompts.summary(), expected);
    QVERIFY(rig->codes().isEmpty());
    QVERIFY(rig->window().isEnabled());
    QVERIFY(!progress());
}

void TestImageWrites::writeThenCountdownThenReconnection()
{
    constexpr int Size = 70000;
    const QString path = dir->filePath("image.par");
    QVERIFY(TestImages::writeBankFile(path, Size));
    rig->prompts.fileAnswers.enqueue(path);
    // Drops the waits requested so far; the count of countdown requests below must cover this
    // write alone.
    rig->rig.time.clear();

    // Returns when the write is done and the module told to restart, so the memories can be
    // compared without waiting. Only the countdown is still to come.
    action("actionUpdateParameters")->trigger();

    // Written, restarted, counting down.
    QCOMPARE(rig->memories().dspAt(0x80000, Size), TestImages::bankFileBytes(0, Size));
    QCOMPARE(int(rig->module().commands().last().code), int(ComSystem));
    // This write ends with the single byte 0xAA, whereas the application write of Init Instrument
    // ends with 0xA7.
    QCOMPARE(rig->module().commands().last().payload, QByteArray(1, char(0xAA)));
    QVERIFY(!rig->window().isEnabled());
    QVERIFY(progress());
    QCOMPARE(messages.last(), QStringLiteral("Operation Succesful\nRestarting ..."));
    QCOMPARE(ZorSettings::searchPath(), dir->path());
    // The index of the first text after "Restarting ...". The countdown from 15 to 0 takes 16
    // entries from here, which puts "Connecting to module ..." at restartAt + 16.
    const int restartAt = int(messages.size());

    // The countdown, then the window's connection on the ports of the
    // settings (the module's own names by default).
    QTRY_VERIFY_WITH_TIMEOUT(rig->window().isEnabled(), 20000);
    QCOMPARE(messages.mid(restartAt, 16), ImageWriteTexts::countdown());
    // value() gives an empty string past the end, so a list that is too short fails the comparison
    // instead of running out of range.
    QCOMPARE(messages.value(restartAt + 16), QStringLiteral("Connecting to module ..."));
    QCOMPARE(messages.last(), QStringLiteral("Connection succesful"));
    // One request of 1000 ms has to serve the whole countdown: the timer is set once and not again
    // for each tick.
    int countdownRequests = 0;
    for (const ScopedLinkTime::Request &r : rig->rig.time.requests()) {
        if (r.use == LinkClock::Countdown) {
            ++countdownRequests;
            QCOMPARE(r.ms, 1000);
        }
    }
    QCOMPARE(countdownRequests, 1);
    QVERIFY(rig->link().isConnected());
    QCOMPARE(rig->prompts.summary(),
             QStringList({"open|Load Parameters file|Parameters (*.PAR *.par)", "information|Info|Connection succesful"}));
    QTRY_VERIFY(!progress());
    QCOMPARE(ZorSettings::midiInPort(), ModuleRig::InPort);
}

void TestImageWrites::initInstrumentCancelledDoesNothingFurther()
{
    // Needed for the loop below, which takes any countdown request in the record as a failure.
    rig->rig.time.clear();
    action("actionInitInstrument")->trigger();
    QCOMPARE(rig->prompts.summary(), QStringList{"open|Load Application file|Application (*.bin)"});
    QVERIFY(rig->codes().isEmpty());
    // No countdown was started.
    for (const ScopedLinkTime::Request &r : rig->rig.time.requests())
        QVERIFY(r.use != LinkClock::Countdown);
    QVERIFY(rig->window().isEnabled());
    QVERIFY(messages.isEmpty());
}

void TestImageWrites::initInstrumentReconnectsByPortName()
{
    constexpr int Size = 30000;
    const QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, Size, 9);
    const QString path = dir->filePath("application.bin");
    QVERIFY(TestImages::writeFile(path, image));
    rig->prompts.fileAnswers.enqueue(path);
    // Other ports, after the module's: the names of the module in normal
    // operation are searched among them all.
    TestMidiBackend &backend = rig->rig.rig.backend();
    // Added behind the module's ports, so a search that runs through the whole list shows two
    // names and one that ends at the module shows a single name.
    backend.addInputPort(QStringLiteral("MIDIIN9 (Other)"));
    backend.addOutputPort(QStringLiteral("MIDIOUT9 (Other)"));
    rig->rig.time.clear();
    // Collects the debug output from here to the end of the test. It is not cleared at the
    // restart, because the port searches before and after it are compared together.
    DebugLog log;

    action("actionInitInstrument")->trigger();

    // The application went in through programming mode, without the chooser.
    QCOMPARE(rig->memories().flashAt(rig->memories().layout().app.address, Size), image);
    // The byte 0xA5 puts the module into programming mode and has to be the very first command;
    // 0xA7, the last one, restarts it into the application.
    QCOMPARE(int(rig->module().commands().first().code), int(ComSystem));
    QCOMPARE(rig->module().commands().first().payload, QByteArray(1, char(0xA5)));
    QCOMPARE(rig->module().commands().last().payload, QByteArray(1, char(0xA7)));
    QVERIFY(!rig->window().isEnabled());
    // Here the index of the restart text itself, so the countdown starts at restartAt + 1.
    // indexOf() gives -1 if the text never came, hence the check.
    const int restartAt = int(messages.indexOf("Operation Succesful\nRestarting ..."));
    QVERIFY(restartAt >= 0);
    // With the log emptied here, the first command found after the wait is the first one of the
    // reconnection, which must be the identification.
    rig->module().clearLog();

    QTRY_VERIFY_WITH_TIMEOUT(rig->window().isEnabled(), 20000);
    QCOMPARE(messages.mid(restartAt + 1, 16), ImageWriteTexts::countdown());
    QCOMPARE(messages.value(restartAt + 17), QStringLiteral("Connecting to module ..."));
    // Connected on the module's ports, found by their names, without boxes.
    QVERIFY(rig->link().isConnected());
    QCOMPARE(rig->module().commands().first().code, uint8_t(ComIdentify));
    // The file dialog stays the only prompt: unlike the parameter write, this reconnection shows
    // no "Connection succesful" box.
    QCOMPARE(rig->prompts.summary(), QStringList{"open|Load Application file|Application (*.bin)"});
    // Searched twice: the loader's ports (none here, so the link took the
    // first), then the module's.
    QCOMPARE(log.matching("midiInPorts.at(i)"),
             QStringList({"midiInPorts.at(i) \"MIDIIN2 (Vorpel Zor)\"", "midiInPorts.at(i) \"MIDIIN9 (Other)\"",
                          "midiInPorts.at(i) \"MIDIIN2 (Vorpel Zor)\""}));
    QCOMPARE(log.matching("midiOutPorts.at(i)"),
             QStringList({"midiOutPorts.at(i) \"MIDIOUT2 (Vorpel Zor)\"", "midiOutPorts.at(i) \"MIDIOUT9 (Other)\"",
                          "midiOutPorts.at(i) \"MIDIOUT2 (Vorpel Zor)\""}));
    QTRY_VERIFY(!progress());
    // The module's program area holds the factory bank and the factory
    // catalogue alone: the voices read at the connection are gone, none is
    // listed twice.
    QFile factoryBank(QStringLiteral(":/programs_factory.pre"));
    QVERIFY(factoryBank.open(QIODevice::ReadOnly));
    const QByteArray programArea = rig->memories().programImage();
    // Holds only if the resource is exactly 65536 bytes long, the size of the bank half. The voice
    // catalogue starts right behind it.
    QCOMPARE(programArea.left(65536), factoryBank.readAll());
    // The expected catalogue, read from the same descriptor the initialiser names, into a zeroed
    // table on the heap.
    auto factoryVoices = std::make_unique<TGmWavetable>();
    std::memset(factoryVoices.get(), 0, sizeof(TGmWavetable));
    QFile descriptor(QString::fromLatin1(InstrumentInitialiser::FactoryDescriptor));
    QVERIFY(descriptor.open(QIODevice::ReadOnly | QIODevice::Text));
    parseVoiceDescriptor(&descriptor, factoryVoices.get(), 0);
    // Points into programArea without copying, so that array must stay alive and unchanged while
    // the voices are compared.
    const auto *stored = reinterpret_cast<const TGmWavetable *>(programArea.constData() + 65536);
    int voices = 0;
    for (int f = 0; f < GM_FAMILIES; ++f) {
        // The counts are compared first, so the inner loop's bound is right for the stored table
        // too. Names are compared over their full field, with the bytes after the text.
        QCOMPARE(stored->families[f].count, factoryVoices->families[f].count);
        for (int v = 0; v < factoryVoices->families[f].count; ++v, ++voices)
            QCOMPARE(QByteArray(stored->families[f].voices[v].name, GM_VOICE_NAME_SIZE),
                     QByteArray(factoryVoices->families[f].voices[v].name, GM_VOICE_NAME_SIZE));
    }
    // Keeps the loop from passing on an empty catalogue, where all counts would be 0 and no name
    // would be compared.
    QVERIFY(voices > 100);
    // The editor's own table must match the module's half byte for byte, so both sides agree after
    // the initialisation.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gWavetable), sizeof(gWavetable)),
             programArea.mid(65536, 65536));
}

void TestImageWrites::initInstrumentOnABlankModule()
{
    // A module whose program area is erased: the connection after the
    // application write takes neither half, and nothing is known of them.
    FlashImageGuard::reset();
    // Two halves of 65536 bytes, bank and voice catalogue, all 0xFF as in erased flash.
    rig->memories().setProgramImage(QByteArray(2 * 65536, char(0xFF)));
    constexpr int Size = 30000;
    const QString path = dir->filePath("application.bin");
    QVERIFY(TestImages::writeFile(path, TestImages::controllerImage(TestImages::Controller::Application, Size, 5)));
    rig->prompts.fileAnswers.enqueue(path);
    rig->rig.time.clear();

    // The countdown and the reconnection have to run before the memories are read, so the checks
    // wait for the window to be enabled again and the dialog to be gone.
    action("actionInitInstrument")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(rig->window().isEnabled(), 20000);
    QTRY_VERIFY(!progress());

    // Init Instrument replaces both halves: no warning, no question.
    QCOMPARE(rig->prompts.summary(), QStringList{"open|Load Application file|Application (*.bin)"});
    QVERIFY(rig->link().isConnected());
    QFile factoryBank(QStringLiteral(":/programs_factory.pre"));
    QVERIFY(factoryBank.open(QIODevice::ReadOnly));
    const QByteArray programArea = rig->memories().programImage();
    QCOMPARE(programArea.left(65536), factoryBank.readAll());
    // mid() without a length takes all that follows the bank, so this also checks that the area is
    // still no longer than its two halves.
    QCOMPARE(programArea.mid(65536), QByteArray(reinterpret_cast<const char *>(&gWavetable), sizeof(gWavetable)));
    auto factoryVoices = std::make_unique<TGmWavetable>();
    QFile descriptor(QString::fromLatin1(InstrumentInitialiser::FactoryDescriptor));
    QVERIFY(descriptor.open(QIODevice::ReadOnly | QIODevice::Text));
    parseVoiceDescriptor(&descriptor, factoryVoices.get(), 0);
    // Only the number of voices in each family is compared here; the names are covered by
    // initInstrumentReconnectsByPortName().
    for (int f = 0; f < GM_FAMILIES; ++f)
        QCOMPARE(gWavetable.families[f].count, factoryVoices->families[f].count);
    QVERIFY(checkWavetable(&gWavetable));
}

// Runs the private slots in the order of their declaration, with init() and cleanup() around each
// data row, so every row gets a fresh start of the fixture.
QTEST_MAIN(TestImageWrites)
#include "tst_imagewrites.moc"
