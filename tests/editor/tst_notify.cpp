// What the module reports reaches the window: program and control changes
// that the module received on its MIDI inputs are written into the bank and
// never sent back; the end of an operation the module ran on its own closes
// the progress dialog, shows the last text and enables the window. A program
// clicked in the list becomes current and is loaded by the module.

#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QProgressDialog>
#include <QtTest>

#include <cstring>

#include "bankbytes.h"
#include "chooserscatalogue.h"
#include "debuglog.h"
#include "programs.h"
#include "modulecommands.h"
#include "qmyabstractslider.h"
#include "qmidiutils.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Byte changes of the bank: offset within the current program (or, with
// SetupBase added, within the set-up block) and the new value.
using Changes = QList<QPair<int, int>>;

constexpr int ProgramBytes = 511;
constexpr int SetupBase = 1 << 20;          // marks an offset of the set-up block
constexpr int SetupOffset = 65408;          // the set-up block in the bank
constexpr int StartProgram = 3;

QByteArray applied(QByteArray bank, int program, const Changes &changes)
{
    for (const auto &c : changes) {
        const int at = c.first >= SetupBase ? SetupOffset + (c.first - SetupBase) : program * ProgramBytes + c.first;
        bank[at] = char(c.second);
    }
    return bank;
}

// The bank every test starts from: defaults, the chooser catalogue, program 3
// current with known voices, volumes and organ byte, GM volume 50.
//   part 0: Grand (family 0, voice 0, bank 0, pch 0)
//   part 1: not in the catalogue (13, 251), bank 0, pch 4
//   part 2: Standard (12, 0, 127, 0)
void prepareBank()
{
    initAllPrograms();
    fillChoosersCatalogue();
    setCurrentProgram(StartProgram);
    const uint8_t voices[12] = {0, 0, 0, 0, 13, 251, 0, 4, 12, 0, 127, 0};
    std::memcpy(programByte(StartProgram, 19), voices, sizeof voices);
    *programByte(StartProgram, 31) = 90;
    *programByte(StartProgram, 32) = 91;
    *programByte(StartProgram, 33) = 92;
    *programByte(StartProgram, 453) = 0;
    gPrograms.setup.gmVolume = 50;
}

// Lets everything the module has sent on its own reach the window: its
// zero-delay sends leave on the next timer round, cross the backend's
// delivery thread and are handed to the window on the GUI thread.
void deliver(WindowFixture &f)
{
    for (int round = 0; round < 1000 && f.module().pending() > 0; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    QVERIFY2(f.module().pending() == 0, "the module's sends never left");
    f.rig.rig.backend().waitDelivered();
    WindowFixture::settle();
}

// Tools > Test, the module silent so far: the window waits for the end frame
// of the operation. Nothing it sent counts for the test.
void startOperation(WindowFixture &f)
{
    f.module().setHandler(ComSamTest, [](const SimulatedModule::Command &) { return SimulatedModule::Answer::silence(); });
    f.form().actionSamTest->trigger();
    deliver(f);
    f.clearSent();
}

// Button `id` of the program list, in the order of its layout.
QPushButton *programButton(WindowFixture &f, int id)
{
    QLayout *layout = f.form().programsScrollAreaWidgetContents->layout();
    QLayoutItem *item = layout ? layout->itemAt(id) : nullptr;
    return item ? qobject_cast<QPushButton *>(item->widget()) : nullptr;
}

// What a control of the window shows: a dial's value, a button's or a
// field's text.
QString shown(ZorForm &window, const QString &name)
{
    QObject *widget = window.findChild<QObject *>(name);
    if (auto *dial = qobject_cast<QMyAbstractSlider *>(widget))
        return QString::number(dial->value());
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        return field->text();
    return QStringLiteral("<no control %1>").arg(name);
}

} // namespace

class TestNotify : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void programChange_data();
    void programChange();
    void controlChange_data();
    void controlChange();
    void windowShowsReports_data();
    void windowShowsReports();
    void shortOrForeignFrames_data();
    void shortOrForeignFrames();
    void notificationDuringAWait();

    void endOfOperation_data();
    void endOfOperation();
    void endOfOperationWithProgressAndText();

    void programClick_data();
    void programClick();
    void programClickShowsTheProgram();

    void deviceRemoved_data();
    void deviceRemoved();
    void deviceAdded();

private:
    std::unique_ptr<WindowFixture> f;
};

void TestNotify::init()
{
    f = std::make_unique<WindowFixture>();
    prepareBank();
    f->clearSent();
}

void TestNotify::cleanup()
{
    f.reset();
}

void TestNotify::programChange_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("current");       // current program afterwards
    QTest::addColumn<Changes>("changes");   // in program 3

    QTest::newRow("channel 0 selects program 5") << 0xC0 << 5 << 5 << Changes{};
    QTest::newRow("channel 0 selects program 127") << 0xC0 << 127 << 127 << Changes{};
    QTest::newRow("channel 0, program 0") << 0xC0 << 0 << 0 << Changes{};
    QTest::newRow("channel 0, number 128 keeps the program") << 0xC0 << 128 << StartProgram << Changes{};
    QTest::newRow("channel 13: part 0 to Bright (bank 0, pch 1)")
        << 0xCD << 1 << StartProgram << Changes{{22, 1}, {19, 0}, {20, 1}};
    QTest::newRow("channel 14: part 1 pch 8, bank 0 not in the catalogue")
        << 0xCE << 8 << StartProgram << Changes{{26, 8}, {23, 13}, {24, 251}};
    QTest::newRow("channel 15: part 2 to Room (bank 127, pch 8)")
        << 0xCF << 8 << StartProgram << Changes{{30, 8}, {27, 12}, {28, 1}};
    QTest::newRow("channel 15, kind nibble only logged")
        << 0xBF << 8 << StartProgram << Changes{{30, 8}, {27, 12}, {28, 1}};
    QTest::newRow("channel 1 changes nothing") << 0xC1 << 8 << StartProgram << Changes{};
    QTest::newRow("channel 5 changes nothing") << 0xC5 << 8 << StartProgram << Changes{};
    QTest::newRow("channel 12 changes nothing") << 0xCC << 8 << StartProgram << Changes{};
}

void TestNotify::programChange()
{
    QFETCH(int, status);
    QFETCH(int, program);
    QFETCH(int, current);
    QFETCH(Changes, changes);

    const QByteArray expected = applied(bankBytes(), StartProgram, changes);
    f->module().sendProgramChange(uint8_t(status), uint8_t(program));
    deliver(*f);

    QCOMPARE(bankDifferences(expected, bankBytes()), QStringList());
    QCOMPARE(int(gCurrentProgramIdx), current);
    QCOMPARE(gCurrentProgram, &gPrograms.programs[current]);
    QVERIFY2(f->sent().isEmpty(), "a reported change is never sent back");
    QCOMPARE(f->prompts.summary(), QStringList());
}

void TestNotify::controlChange_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("controller");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("organByte");     // byte 453 beforehand
    QTest::addColumn<Changes>("changes");

    // Bank select: the bank byte, then family and voice looked up with the
    // stored program change (part 0 pch 0, part 1 pch 4, part 2 pch 0).
    QTest::newRow("cc 0, ch 12: nothing") << 12 << 0 << 8 << 0 << Changes{};
    QTest::newRow("cc 0, ch 13: part 0, bank 8 pch 0 unknown")
        << 13 << 0 << 8 << 0 << Changes{{21, 8}, {19, 13}, {20, 251}};
    QTest::newRow("cc 0, ch 14: part 1, bank 8 pch 4 is Electric")
        << 14 << 0 << 8 << 0 << Changes{{25, 8}, {23, 0}, {24, 2}};
    QTest::newRow("cc 0, ch 15: part 2, bank 0 pch 0 is Grand")
        << 15 << 0 << 0 << 0 << Changes{{29, 0}, {27, 0}, {28, 0}};
    QTest::newRow("cc 0, ch 0: all parts, bank 8")
        << 0 << 0 << 8 << 0
        << Changes{{21, 8}, {19, 13}, {20, 251}, {25, 8}, {23, 0}, {24, 2}, {29, 8}, {27, 13}, {28, 251}};
    QTest::newRow("cc 0, ch 5: all parts, bank 0")
        << 5 << 0 << 0 << 0 << Changes{{29, 0}, {27, 0}, {28, 0}};
    QTest::newRow("cc 0, ch 11: all parts, bank 1 (organ family)")
        << 11 << 0 << 1 << 0
        << Changes{{21, 1}, {19, 2}, {20, 0}, {25, 1}, {23, 2}, {24, 4}, {29, 1}, {27, 2}, {28, 0}};

    // Volume.
    QTest::newRow("cc 7, ch 12: organ volume, off") << 12 << 7 << 100 << 0x00 << Changes{{453, 200}};
    QTest::newRow("cc 7, ch 12: organ volume, on") << 12 << 7 << 100 << 0x01 << Changes{{453, 201}};
    QTest::newRow("cc 7, ch 12: old volume replaced, on kept") << 12 << 7 << 3 << 0xFF << Changes{{453, 7}};
    QTest::newRow("cc 7, ch 12: volume 0, off") << 12 << 7 << 0 << 0xFE << Changes{{453, 0}};
    QTest::newRow("cc 7, ch 13: part 0") << 13 << 7 << 100 << 0 << Changes{{31, 100}};
    QTest::newRow("cc 7, ch 14: part 1") << 14 << 7 << 100 << 0 << Changes{{32, 100}};
    QTest::newRow("cc 7, ch 15: part 2") << 15 << 7 << 100 << 0 << Changes{{33, 100}};
    QTest::newRow("cc 7, ch 0: all parts") << 0 << 7 << 100 << 0 << Changes{{31, 100}, {32, 100}, {33, 100}};
    QTest::newRow("cc 7, ch 5: all parts") << 5 << 7 << 100 << 0 << Changes{{31, 100}, {32, 100}, {33, 100}};
    QTest::newRow("cc 7, ch 11: all parts") << 11 << 7 << 0 << 0 << Changes{{31, 0}, {32, 0}, {33, 0}};

    // GM volume, on any channel.
    const int gmVolume = SetupBase + 5;
    for (int channel : {0, 5, 11, 12, 13, 15})
        QTest::addRow("cc 112, ch %d: GM volume", channel) << channel << 112 << 77 << 0 << Changes{{gmVolume, 77}};

    // Controllers without a row.
    QTest::newRow("cc 1, ch 13: nothing") << 13 << 1 << 64 << 0 << Changes{};
    QTest::newRow("cc 10, ch 0: nothing") << 0 << 10 << 64 << 0 << Changes{};
    QTest::newRow("cc 64, ch 12: nothing") << 12 << 64 << 127 << 0 << Changes{};
    QTest::newRow("cc 111, ch 0: nothing") << 0 << 111 << 64 << 0 << Changes{};
    QTest::newRow("cc 113, ch 0: nothing") << 0 << 113 << 64 << 0 << Changes{};
}

void TestNotify::controlChange()
{
    QFETCH(int, channel);
    QFETCH(int, controller);
    QFETCH(int, value);
    QFETCH(int, organByte);
    QFETCH(Changes, changes);

    *programByte(StartProgram, 453) = uint8_t(organByte);
    const QByteArray expected = applied(bankBytes(), StartProgram, changes);
    f->module().sendControlChange(uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value));
    deliver(*f);

    QCOMPARE(bankDifferences(expected, bankBytes()), QStringList());
    QCOMPARE(int(gCurrentProgramIdx), StartProgram);
    QVERIFY2(f->sent().isEmpty(), "a reported change is never sent back");
    QCOMPARE(f->prompts.summary(), QStringList());
}

// Each report, once written, is shown on the page it belongs to. The window
// is first refreshed from the prepared bank.
void TestNotify::windowShowsReports_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QStringList>("values");

    const QStringList voiceButtons{"voice1Button", "voice2Button", "voice3Button"};
    const QStringList volumes{"volDial1", "volDial2", "volDial3"};

    QTest::newRow("program change, ch 0: program 5 shown")
        << 0x41 << QByteArray("\xC0\x05", 2) << QStringList{"programLineEdit", "volDial1", "voice1Button"}
        << QStringList{"Reported 5", "33", "Nylon"};
    QTest::newRow("program change, ch 13: Bright on part 0")
        << 0x41 << QByteArray("\xCD\x01", 2) << voiceButtons << QStringList{"Bright", "Unavailable", "Standard"};
    QTest::newRow("program change, ch 14: unknown voice on part 1")
        << 0x41 << QByteArray("\xCE\x08", 2) << voiceButtons << QStringList{"Grand", "Unavailable", "Standard"};
    QTest::newRow("program change, ch 15: Room on part 2")
        << 0x41 << QByteArray("\xCF\x08", 2) << voiceButtons << QStringList{"Grand", "Unavailable", "Room"};
    QTest::newRow("bank select, ch 14: the voice buttons wait for the next program change")
        << 0x42 << QByteArray("\xBE\x00\x08", 3) << voiceButtons << QStringList{"Grand", "Unavailable", "Standard"};
    QTest::newRow("volume, ch 13: part 0")
        << 0x42 << QByteArray("\xBD\x07\x64", 3) << volumes << QStringList{"100", "91", "92"};
    QTest::newRow("volume, ch 15: part 2")
        << 0x42 << QByteArray("\xBF\x07\x64", 3) << volumes << QStringList{"90", "91", "100"};
    QTest::newRow("volume, ch 5: all parts")
        << 0x42 << QByteArray("\xB5\x07\x64", 3) << volumes << QStringList{"100", "100", "100"};
    QTest::newRow("volume, ch 12: the organ")
        << 0x42 << QByteArray("\xBC\x07\x64", 3) << (QStringList{"organVolumeDial"} + volumes)
        << QStringList{"100", "90", "91", "92"};
    QTest::newRow("cc 112, ch 9: GM volume")
        << 0x42 << QByteArray("\xB9\x70\x4D", 3) << QStringList{"gmVolDial"} << QStringList{"77"};
}

void TestNotify::windowShowsReports()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, controls);
    QFETCH(QStringList, values);

    // Program 5: its own name, volume 33 on part 0 and Nylon (2, 24).
    std::memcpy(gPrograms.programs[5].name, "Reported 5\0", 11);
    *programByte(5, 31) = 33;
    const uint8_t nylon[4] = {4, 1, 2, 24};
    std::memcpy(programByte(5, 19), nylon, sizeof nylon);
    f->window().updateAll();
    QCOMPARE(shown(f->window(), "voice2Button"), QStringLiteral("Unavailable"));
    f->clearSent();

    f->module().sendFrame(uint8_t(code), data);
    deliver(*f);

    QStringList actual;
    for (const QString &control : controls)
        actual << shown(f->window(), control);
    QCOMPARE(actual, values);
    QVERIFY2(f->sent().isEmpty(), "showing a report sends nothing");
}

void TestNotify::shortOrForeignFrames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("program change without data") << 0x41 << QByteArray();
    QTest::newRow("program change with one byte") << 0x41 << QByteArray("\xC0", 1);
    QTest::newRow("program change with one byte, channel 15") << 0x41 << QByteArray("\xCF", 1);
    QTest::newRow("control change without data") << 0x42 << QByteArray();
    QTest::newRow("control change with one byte") << 0x42 << QByteArray("\xB0", 1);
    QTest::newRow("control change with two bytes") << 0x42 << QByteArray("\xB0\x07", 2);
    QTest::newRow("GM volume with two bytes") << 0x42 << QByteArray("\xB0\x70", 2);
    QTest::newRow("a text of the module") << 0x30 << QByteArray("\xC0\x05", 2);
    QTest::newRow("a progress frame") << 0x32 << QByteArray("\x05", 1);
    QTest::newRow("an unnamed code") << 0x43 << QByteArray("\xC0\x05\x07", 3);
}

void TestNotify::shortOrForeignFrames()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);

    f->window().setEnabled(false);
    const QByteArray before = bankBytes();
    f->module().sendFrame(uint8_t(code), data);
    deliver(*f);

    QCOMPARE(bankDifferences(before, bankBytes()), QStringList());
    QCOMPARE(int(gCurrentProgramIdx), StartProgram);
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(f->prompts.summary(), QStringList());
    QVERIFY2(!f->window().isEnabled(), "only the end frame gives the window back");
}

// A notification that arrives while the link waits for a reply is handled
// inside that wait: the bank has changed before the command returns.
void TestNotify::notificationDuringAWait()
{
    SimulatedModule::Answer answer = SimulatedModule::Answer::ack(QByteArray(1, char(9)));
    answer.precededBy(SimulatedModule::frame(0x42, QByteArray("\xBD\x07\x21", 3)));
    f->module().scriptNext(answer);

    gMidiUtils->getCurrentProgramIdx();
    QCOMPARE(int(*programByte(StartProgram, 31)), 0x21);

    // Only the question itself went out.
    const auto sent = f->sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(int(sent[0].code), 0x27);
}

void TestNotify::endOfOperation_data()
{
    QTest::addColumn<bool>("waiting"); // an operation waits for its end frame
    QTest::addColumn<bool>("disabled");

    QTest::newRow("window disabled by the operation") << true << true;
    QTest::newRow("window already enabled") << true << false;
    QTest::newRow("no operation waits, window disabled") << false << true;
    QTest::newRow("no operation waits, window enabled") << false << false;
}

// No progress dialog and no text yet: the box still comes, and the window is
// enabled once it is closed. An end frame that no operation waits for (its
// wait gave up on it, or there never was one) is dropped by the link: no
// box, and the window stays as it is.
void TestNotify::endOfOperation()
{
    QFETCH(bool, waiting);
    QFETCH(bool, disabled);

    if (waiting)
        startOperation(*f);
    f->window().setEnabled(!disabled);
    QList<bool> enabledWhileShown;
    f->prompts.onShown = [&](const ScriptedPrompts::Shown &) { enabledWhileShown << f->window().isEnabled(); };
    const QByteArray before = bankBytes();
    DebugLog log;

    f->module().sendEnd();
    deliver(*f);

    if (waiting) {
        QCOMPARE(f->prompts.summary(), QStringList{QStringLiteral("information|Info|")});
        QCOMPARE(f->prompts.shown[0].parent, &f->window());
        QCOMPARE(enabledWhileShown, QList<bool>{!disabled});
        QVERIFY(f->window().isEnabled());
    } else {
        QCOMPARE(f->prompts.summary(), QStringList());
        QCOMPARE(f->window().isEnabled(), !disabled);
        QCOMPARE(log.matching(QStringLiteral("end frame while no operation waits for one: dropped")).size(), 1);
    }
    QVERIFY(f->window().findChildren<QProgressDialog *>().isEmpty());
    QCOMPARE(bankDifferences(before, bankBytes()), QStringList());
    QVERIFY(f->sent().isEmpty());
}

// An operation the module finishes on its own: its texts went through the
// progress dialog; the end frame closes the dialog and shows the last one.
void TestNotify::endOfOperationWithProgressAndText()
{
    startOperation(*f);
    QVERIFY(!f->window().isEnabled());
    f->window().showProgressDialog();
    QPointer<QProgressDialog> dialog = f->window().findChild<QProgressDialog *>();
    QVERIFY(dialog);

    f->module().sendInfo(QStringLiteral("Loading parameters"));
    f->module().sendPercent(50);
    f->module().sendInfo(QStringLiteral("Parameters loaded"));
    deliver(*f);
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), QStringLiteral("Parameters loaded"));
    QVERIFY(f->prompts.shown.isEmpty());

    QList<bool> dialogWhileShown;
    f->prompts.onShown = [&](const ScriptedPrompts::Shown &) {
        dialogWhileShown << f->window().isEnabled();
    };
    f->module().sendEnd();
    deliver(*f);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(f->prompts.summary(), QStringList{QStringLiteral("information|Info|Parameters loaded")});
    QCOMPARE(dialogWhileShown, QList<bool>{false});
    QVERIFY(f->window().isEnabled());
    QVERIFY2(!dialog, "the end frame deletes the progress dialog");
    QVERIFY(f->window().findChildren<QProgressDialog *>().isEmpty());

    // The dialog slot is free again: the next operation opens a new one.
    f->window().showProgressDialog();
    QCOMPARE(f->window().findChildren<QProgressDialog *>().size(), 1);
    f->window().closeProgressDialog();
    QVERIFY(f->sent().isEmpty());
}

void TestNotify::programClick_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("current");
    QTest::addColumn<QByteArray>("frame");   // payload of the one ComVariation, empty for none

    QTest::newRow("program 0") << 0 << 0 << QByteArray("\x14\x00\x00", 3);
    QTest::newRow("program 5") << 5 << 5 << QByteArray("\x14\x05\x05", 3);
    QTest::newRow("the current program again") << StartProgram << StartProgram << QByteArray("\x14\x03\x03", 3);
    QTest::newRow("program 127") << 127 << 127 << QByteArray("\x14\x7F\x7F", 3);
    QTest::newRow("id 128: nothing") << 128 << StartProgram << QByteArray();
    QTest::newRow("id -1: nothing") << -1 << StartProgram << QByteArray();
}

void TestNotify::programClick()
{
    QFETCH(int, id);
    QFETCH(int, current);
    QFETCH(QByteArray, frame);

    // A name of its own, to see the pages show the selected program.
    const QByteArray name = "Picked " + QByteArray::number(current);
    std::memset(gPrograms.programs[current].name, 0, 16);
    std::memcpy(gPrograms.programs[current].name, name.constData(), size_t(name.size()));
    const QString shownBefore = f->form().programLineEdit->text();

    const QByteArray before = bankBytes();
    if (id >= 0 && id < 128) {
        QPushButton *button = programButton(*f, id);
        QVERIFY(button);
        button->click();
        QVERIFY(button->isChecked());
    } else {
        // No button has such an id; the slot is called as the group would.
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "onProgramButtonClicked", Q_ARG(int, id)));
    }
    WindowFixture::settle();

    QCOMPARE(int(gCurrentProgramIdx), current);
    QCOMPARE(gCurrentProgram, &gPrograms.programs[current]);
    QList<QByteArray> payloads;
    for (const auto &c : f->sent()) {
        QCOMPARE(int(c.code), 0x21);
        payloads << c.payload;
    }
    QCOMPARE(payloads, frame.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{frame});
    QCOMPARE(f->form().programLineEdit->text(),
             frame.isEmpty() ? shownBefore : QString::fromLatin1(name));
    QCOMPARE(bankDifferences(before, bankBytes()), QStringList());
    QCOMPARE(f->prompts.summary(), QStringList());
}

// The pages show the clicked program: its name, part values and voices, its
// insert chain, chorus and reverb, its organ and its rotary.
void TestNotify::programClickShowsTheProgram()
{
    std::memcpy(gPrograms.programs[9].name, "Clicked\0", 8);
    *programByte(9, 31) = 44;
    *programByte(9, 33) = 55;
    const uint8_t voices[12] = {0, 2, 8, 4, 2, 99, 1, 99, 12, 1, 127, 8};
    std::memcpy(programByte(9, 19), voices, sizeof voices);
    *programByte(9, 294) = 0x34;   // insert gain 0x1234
    *programByte(9, 295) = 0x12;
    *programByte(9, 429) = 66;     // chorus level
    *programByte(9, 449) = 77;     // reverb level
    *programByte(9, 453) = 2 * 88; // organ volume 88, organ off
    *programByte(9, 485) = 99;     // rotary direct sound level
    f->window().updateAll();
    f->clearSent();

    QPushButton *button = programButton(*f, 9);
    QVERIFY(button);
    button->click();
    WindowFixture::settle();

    QStringList actual;
    for (const char *control : {"programLineEdit", "volDial1", "volDial3", "voice1Button", "voice2Button",
                                "voice3Button", "insertGainDial", "chorusLevelDial", "reverbLevelDial",
                                "organVolumeDial", "organDirectSoundLevelDial"})
        actual << shown(f->window(), control);
    QCOMPARE(actual, (QStringList{"Clicked", "44", "55", "Electric", "Organ 99", "Room", QString::number(0x1234),
                                  "66", "77", "88", "99"}));
    QCOMPARE(f->sent().size(), 1);
}

void TestNotify::deviceRemoved_data()
{
    QTest::addColumn<QString>("vendorId");
    QTest::addColumn<QString>("productId");
    QTest::addColumn<bool>("closes");

    QTest::newRow("the module") << "2F5A" << "0C11" << true;
    QTest::newRow("same vendor, other product") << "2F5A" << "0C12" << false;
    QTest::newRow("other vendor, same product") << "2F5B" << "0C11" << false;
    QTest::newRow("lower case") << "2f5a" << "0c11" << false;
    QTest::newRow("padded vendor") << " 2F5A" << "0C11" << false;
    QTest::newRow("padded product") << "2F5A" << "0C11 " << false;
    QTest::newRow("swapped") << "0C11" << "2F5A" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestNotify::deviceRemoved()
{
    QFETCH(QString, vendorId);
    QFETCH(QString, productId);
    QFETCH(bool, closes);

    QVERIFY(gMidiUtils->isConnected());
    f->window().onDeviceRemoved(vendorId, productId);
    QCOMPARE(gMidiUtils->isConnected(), !closes);
    QCOMPARE(gMidiUtils->midiIn.isPortOpen(), !closes);
    QCOMPARE(gMidiUtils->midiOut.isPortOpen(), !closes);
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(f->prompts.summary(), QStringList());
}

void TestNotify::deviceAdded()
{
    const QByteArray before = bankBytes();
    f->window().onDeviceAdded(QStringLiteral("2F5A"), QStringLiteral("0C11"));
    f->window().onDeviceAdded(QStringLiteral("1234"), QStringLiteral("5678"));
    QVERIFY(gMidiUtils->isConnected());
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(f->prompts.summary(), QStringList());
    QCOMPARE(bankDifferences(before, bankBytes()), QStringList());
}

QTEST_MAIN(TestNotify)
#include "tst_notify.moc"
