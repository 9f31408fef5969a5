// The bank and wavetable commands besides the stores of tst_bankcommands:
// the questions answered No, the loads from the module and the Debug menu,
// the busy window around each box, the program copy, the default program
// and the voices a descriptor adds.

#include <QtTest>

#include <QTemporaryDir>

#include <memory>

#include "bankimages.h"
#include "flashimageguard.h"
#include "programs.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"
#include "zorsettings.h"

using namespace BankImages;

namespace {

// Taken from the simulated module's own constants, so a code the tests refuse or look for is the
// one the module handles.
constexpr uint8_t CodeFlashRead = SimulatedMemories::StmFlashRead;
constexpr uint8_t CodeCopyToRam = SimulatedMemories::CopyProgramsFromFlashToRam;
constexpr uint8_t CodeRamRead = SimulatedMemories::ReadProgramsRam;
constexpr uint8_t CodeErase = SimulatedMemories::StmFlashErase;

// Six different images, one for each place data can be: the module's flash bank, RAM bank and
// catalogue, and the editor's working bank, flash copy and catalogue. A value in the wrong place
// therefore never compares equal by chance.
const QByteArray ModuleBank = bank("Module", 1);
const QByteArray ModuleRamBank = bank("ModRam", 5);
const QByteArray ModuleCatalogue = catalogue("ModVoice", 4, 5);
const QByteArray EditorBank = bank("Editor", 2);
const QByteArray EditorFlashBank = bank("EdFlash", 3);
const QByteArray EditorCatalogue = catalogue("EdVoice", 2, 2);

// Programs lie one after another without gaps: with 511 bytes each, program 3 is bytes 1533 to
// 2043.
QByteArray program(const QByteArray &bank, int n)
{
    return bank.mid(n * ProgramSize, ProgramSize);
}

// Gets the defaults by running the real initialiser over the global banks and copying program 0.
// It must be called while no default program is saved if the built-in one is wanted, as its caller
// does after clearing the setting.
QByteArray builtInDefaultProgram()
{
    // The initialiser overwrites global state, so both banks are kept here and put back before
    // returning; the caller goes on comparing the working bank.
    const QByteArray p = programs(), f = programsFlash();
    ::initAllPrograms();
    const QByteArray out = program(programs(), 0);
    setPrograms(p);
    setProgramsFlash(f);
    return out;
}

} // namespace

// The tests run the window's commands by slot name, by direct call or through the menu actions,
// with the answers to questions and dialogs queued beforehand. They then compare the boxes, the
// commands the module received and the six images, most of which a given command must leave alone.
// init() and cleanup() run around each test function and each data row, so a refusal or an answer
// set up for one row does not reach the next.
class TestBankSlots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionAnsweredNo_data();
    void questionAnsweredNo();
    void boxesAndTheBusyWindow_data();
    void boxesAndTheBusyWindow();
    void loadFromModuleReadsFlashAndRam();
    void copyProgram_data();
    void copyProgram();
    void defaultProgramSavedAndCleared();
    void factoryWavetableHoldsTheFactoryVoices();
    void descriptorLoadedTwiceDoublesItsVoices();
    void descriptorThatCannotBeOpened();

private:
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<QTemporaryDir> dir;
};

// Sets the editor's three images directly instead of loading them, so they differ from the
// module's and each load shows in the comparison.
void TestBankSlots::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    f = std::make_unique<WindowFixture>(4096);
    f->memories().setProgramImage(ModuleBank + ModuleCatalogue);
    f->memories().programRam() = ModuleRamBank;
    setPrograms(EditorBank);
    setProgramsFlash(EditorFlashBank);
    setWavetable(EditorCatalogue);
    // Program 3 is the source in copyProgram() and the one saved in
    // defaultProgramSavedAndCleared().
    setCurrentProgram(3);
    FlashImageGuard::reset();
    // Stands in for a load: the guard is told that bank and catalogue were read, although they
    // were set by hand above.
    FlashImageGuard::markProgramsRead();
    FlashImageGuard::markWavetableRead();
}

// The guard is global and outlives the fixture, so it is reset here as well as in init().
void TestBankSlots::cleanup()
{
    f.reset();
    dir.reset();
    FlashImageGuard::reset();
}

void TestBankSlots::questionAnsweredNo_data()
{
    // Each row is a slot that would change a bank or the catalogue, with the one question it must
    // ask first.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("box");
    QTest::newRow("initAllPrograms")
        << "initAllPrograms" << "question|Initialize Programs|All programs will be deleted.\nAre you sure?";
    QTest::newRow("initCurrentProgram") << "initCurrentProgram"
                                        << "question|Initialize Current Program|Current Program will be "
                                           "deleted.\nAre you sure?";
    QTest::newRow("clearWavetable") << "clearWavetable" << "question|Clear Wavetable|Clear current Wavetable?";
    QTest::newRow("loadWavetableFactory")
        << "loadWavetableFactory" << "question|Reset Wavetable|Clear current Wavetable and load Factory Wavetable?";
}

void TestBankSlots::questionAnsweredNo()
{
    QFETCH(QString, command);
    QFETCH(QString, box);
    // False is the answer No. Only one is queued, and the summary below must hold exactly one
    // question.
    f->prompts.questionAnswers << false;
    // The call fails when the window has no slot of that name, so a misspelt row cannot pass as
    // "nothing changed".
    QVERIFY(QMetaObject::invokeMethod(&f->window(), command.toLatin1().constData()));
    WindowFixture::settle();

    // One question (the slot that shares the bank initialiser's name does
    // not call itself), and nothing changed.
    QCOMPARE(f->prompts.summary(), QStringList({box}));
    QCOMPARE(programs(), EditorBank);
    QCOMPARE(programsFlash(), EditorFlashBank);
    QCOMPARE(wavetable(), EditorCatalogue);
    QVERIFY(f->sent().isEmpty());
    QVERIFY(f->window().isEnabled());
}

void TestBankSlots::boxesAndTheBusyWindow_data()
{
    // Each command gets a row where it succeeds and a row for each step that can be refused. The
    // code in `refusedCode` picks the step, and the text of the box tells which step failed.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("refusedCode");   // 0: the module answers everything
    QTest::addColumn<QString>("box");
    // Whether the window is enabled while the box is shown.
    QTest::addColumn<bool>("enabled");

    QTest::newRow("saveProgramsToModule ok") << "saveProgramsToModule" << 0 << "information|Info|Programs saved" << true;
    // The window is still disabled while this warning is shown, but enabled again before the box
    // that reports success.
    QTest::newRow("saveProgramsToModule flash")
        << "saveProgramsToModule" << int(CodeErase) << "warning|Warning|Cannot Save Programs & Wavetable to Flash"
        << false;
    // Here the flash is written and only the second step, the reload of the module's RAM, is
    // refused.
    QTest::newRow("saveProgramsToModule copy")
        << "saveProgramsToModule" << int(CodeCopyToRam) << "warning|Warning|Cannot copy Programs from Flash to Ram"
        << false;
    QTest::newRow("loadProgramsFromModule ok")
        << "loadProgramsFromModule" << 0 << "information|Info|Programs loaded" << true;
    QTest::newRow("loadProgramsFromModule flash") << "loadProgramsFromModule" << int(CodeFlashRead)
                                                  << "warning|Warning|Cannot load programs from Flash memory" << false;
    // The flash read succeeds and the RAM read after it fails, so the text names the other memory.
    QTest::newRow("loadProgramsFromModule ram") << "loadProgramsFromModule" << int(CodeRamRead)
                                                << "warning|Warning|Cannot load programs from Ram memory" << false;
    QTest::newRow("loadProgramsFromModuleFlash ok")
        << "loadProgramsFromModuleFlash" << 0 << "information|Info|Programs loaded" << true;
    // Unlike the combined load above, the loads of a single memory enable the window before they
    // warn, so this row expects true.
    QTest::newRow("loadProgramsFromModuleFlash fails") << "loadProgramsFromModuleFlash" << int(CodeFlashRead)
                                                       << "warning|Warning|Cannot load programs from Flash memory"
                                                       << true;
    QTest::newRow("loadProgramsFromModuleRam ok")
        << "loadProgramsFromModuleRam" << 0 << "information|Info|Programs loaded" << true;
    QTest::newRow("loadProgramsFromModuleRam fails") << "loadProgramsFromModuleRam" << int(CodeRamRead)
                                                     << "warning|Warning|Cannot load programs from RAM memory" << true;
    QTest::newRow("copyProgramsFromFlashToRam ok")
        << "copyProgramsFromFlashToRam" << 0 << "information|Info|Success" << true;
    QTest::newRow("copyProgramsFromFlashToRam fails")
        << "copyProgramsFromFlashToRam" << int(CodeCopyToRam) << "warning|Warning|Failed" << true;
}

void TestBankSlots::boxesAndTheBusyWindow()
{
    QFETCH(QString, command);
    QFETCH(int, refusedCode);
    QFETCH(QString, box);
    QFETCH(bool, enabled);

    // With 0 no refusal is set up. Otherwise the module answers the chosen command with a nack,
    // and the command must take its failure path.
    if (refusedCode)
        f->rig.answerAt(uint8_t(refusedCode), 0, SimulatedModule::Answer::nack());
    QList<bool> enabledAtBox;
    // The state has to be noted while the box is up; after the command the window is enabled in
    // every row, and the difference would be lost.
    f->prompts.onShown = [&](const ScriptedPrompts::Shown &) { enabledAtBox << f->window().isEnabled(); };
    QList<bool> enabledDuringCommands;
    // Notes the window's state at each command the module receives, which covers the transfer
    // itself and not only the boxes.
    QObject::connect(&f->module(), &SimulatedModule::commandReceived, &f->window(),
                     [&] { enabledDuringCommands << f->window().isEnabled(); });

    QVERIFY(QMetaObject::invokeMethod(&f->window(), command.toLatin1().constData()));
    WindowFixture::settle();

    QCOMPARE(f->prompts.summary(), QStringList({box}));
    QCOMPARE(enabledAtBox, QList<bool>({enabled}));
    // An empty list contains no `true` either, so the next check would pass without a single
    // command sent; this one rules that out.
    QVERIFY(!enabledDuringCommands.isEmpty());
    QVERIFY(!enabledDuringCommands.contains(true));
    QVERIFY(f->window().isEnabled());

    // The Debug-menu copy makes the module reload its RAM, not the editor.
    if (command == "copyProgramsFromFlashToRam") {
        // One command and no read after it: the editor fetches nothing back.
        QCOMPARE(f->rig.codes(), QList<int>({CodeCopyToRam}));
        QCOMPARE(programs(), EditorBank);
        if (!refusedCode)
            QCOMPARE(f->memories().programRam(), ModuleBank);
    }
    // The flash load fills the flash copy and the catalogue and leaves the working bank; the RAM
    // load below does the reverse. loadProgramsFromModule() does both.
    if (command == "loadProgramsFromModuleFlash" && !refusedCode) {
        QCOMPARE(programsFlash(), ModuleBank);
        QCOMPARE(wavetable(), ModuleCatalogue);
        QCOMPARE(programs(), EditorBank);
    }
    if (command == "loadProgramsFromModuleRam" && !refusedCode) {
        QCOMPARE(programs(), ModuleRamBank);
        QCOMPARE(programsFlash(), EditorFlashBank);
    }
}

void TestBankSlots::loadFromModuleReadsFlashAndRam()
{
    // Takes back the marks made in init(), so the origins checked below can only come from this
    // load.
    FlashImageGuard::reset();
    f->window().loadProgramsFromModule();
    QCOMPARE(programsFlash(), ModuleBank);
    QCOMPARE(wavetable(), ModuleCatalogue);
    QCOMPARE(programs(), ModuleRamBank);
    // What was read may be stored back.
    QCOMPARE(FlashImageGuard::programsOrigin(), FlashImageGuard::Origin::Module);
    QCOMPARE(FlashImageGuard::wavetableOrigin(), FlashImageGuard::Origin::Module);
    // Flash is read first and RAM last, the order in which the failure rows of
    // boxesAndTheBusyWindow() meet their refusals.
    QCOMPARE(f->rig.codes().first(), int(CodeFlashRead));
    QCOMPARE(f->rig.codes().last(), int(CodeRamRead));
}

void TestBankSlots::copyProgram_data()
{
    // Slots 0 and 127 are the ends of the range the dialog allows. A copy onto itself must leave
    // the bank equal, and the cancelled row still names slot 9, to check that it kept its program.
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("target");
    QTest::newRow("to slot 9") << true << 9;
    QTest::newRow("to slot 127") << true << 127;
    QTest::newRow("to slot 0") << true << 0;
    QTest::newRow("onto itself") << true << 3;
    QTest::newRow("cancelled") << false << 9;
}

void TestBankSlots::copyProgram()
{
    QFETCH(bool, answered);
    QFETCH(int, target);
    if (answered)
        f->prompts.integerAnswers << target;
    // Triggered through the menu action, which also checks that the action is connected to the
    // command.
    f->form().actionCopyProgram->trigger();

    QCOMPARE(f->prompts.shown.size(), 1);
    const ScriptedPrompts::Shown &input = f->prompts.shown[0];
    QCOMPARE(input.kind, ScriptedPrompts::Integer);
    QCOMPARE(input.title, QString("Copy Program"));
    QCOMPARE(input.text, QString("Copy Current Program In"));
    // The dialog proposes the current program, set to 3 in init().
    QCOMPARE(input.current, 3);
    QCOMPARE(input.minimum, 0);
    QCOMPARE(input.maximum, 127);
    QCOMPARE(input.step, 1);

    // The expected bank is the old one with a single slot replaced. For target 9 that is bytes
    // 4599 to 5109, overwritten by bytes 1533 to 2043. Comparing whole banks also catches a copy
    // that spills into a neighbouring slot.
    QByteArray expected = EditorBank;
    if (answered)
        expected.replace(target * ProgramSize, ProgramSize, program(EditorBank, 3));
    QCOMPARE(programs(), expected);
    // Checks the expectation itself: after a copy the slot bears the source's name "Editor 3",
    // after Cancel still "Editor 9".
    QCOMPARE(programName(expected, target), answered ? QByteArray("Editor 3") : QByteArray("Editor 9"));
    // Nothing is sent or stored.
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(programsFlash(), EditorFlashBank);
}

void TestBankSlots::defaultProgramSavedAndCleared()
{
    f->form().actionSaveCurrentProgramAsDefault->trigger();
    QCOMPARE(f->prompts.summary(), QStringList({"information|Info|Current Program saved as Default"}));
    // Stored as the Base64 text of the 511 bytes.
    const QByteArray current = program(EditorBank, 3);
    // 511 bytes are 170 groups of three and one byte over, so the text has 171 * 4 = 684
    // characters, the last two of them padding.
    QCOMPARE(PrivateSettings::editor().value("defaultProgram").toString(), QString::fromLatin1(current.toBase64()));
    // Reading the setting back decodes it to the same bytes.
    QCOMPARE(ZorSettings::defaultProgram(), current);

    // The next initialisation of a program gives the saved one.
    f->rig.answerAt(CodeErase, 0, SimulatedModule::Answer::nack());
    // Another slot than 3, which holds the saved program already and would prove nothing. Erasing
    // is refused from here, and program 10 must take the default in the editor's bank all the
    // same.
    setCurrentProgram(10);
    f->prompts.questionAnswers << true;
    f->window().initCurrentProgram();
    QCOMPARE(program(programs(), 10), current);

    f->prompts.clear();
    f->form().actionClearDefaultProgram->trigger();
    QCOMPARE(f->prompts.summary(), QStringList({"information|Info|Default Program cleared"}));
    // The key itself is removed, not just set to an empty value.
    QVERIFY(!PrivateSettings::editor().contains("defaultProgram"));

    // And then the built-in defaults again.
    setCurrentProgram(11);
    // Program 11 is still the editor's own, while 10 now holds the saved default, so a default
    // that survived the clearing would show here.
    f->prompts.questionAnswers << true;
    f->window().initCurrentProgram();
    QCOMPARE(program(programs(), 11), builtInDefaultProgram());
    QVERIFY(program(programs(), 11) != current);
}

void TestBankSlots::factoryWavetableHoldsTheFactoryVoices()
{
    // Whatever the catalogue held before, also voices of sound banks.
    QByteArray before = catalogue("Old", 0, 200);
    // Family 0 must count exactly 43 voices afterwards, so the old catalogue has to be replaced
    // and not added to.
    setWavetable(before);
    f->prompts.questionAnswers << true;
    f->form().actionLoadWavetableFactory->trigger();

    const QByteArray after = wavetable();
    // The descriptor's 43 pianos, in its order, and its drum sets.
    QCOMPARE(voiceCount(after, 0), 43);
    QCOMPARE(voiceName(after, 0, 0), QByteArray("Bright Piano"));
    QCOMPARE(voiceName(after, 0, 1), QByteArray("Grand Piano"));
    QCOMPARE(voiceName(after, 12, 1), QByteArray("Standard Kit"));
    // Families start every 5034 bytes: family 1 at 5034, family 12 at 60408. Each begins with its
    // name, which is compared over its own length only, so what follows it in the 12 bytes does
    // not matter.
    for (int family = 0; family < 13; ++family)
        QCOMPARE(after.mid(family * 5034, 12).left(int(qstrlen(familyName(family)))), QByteArray(familyName(family)));
    // Stored with the flash bank as it stands in memory.
    QCOMPARE(f->memories().programImage().mid(BankSize), after);
    // The store writes the bank along with the catalogue, and it takes the editor's flash copy:
    // neither the module's old bank nor the unsaved working bank ends up in the flash.
    QCOMPARE(f->memories().programImage().left(BankSize), EditorFlashBank);
}

void TestBankSlots::descriptorLoadedTwiceDoublesItsVoices()
{
    const QString path = dir->filePath("brass.txt");
    {
        // The inner block closes the file, so its text is on disk before the window opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(descriptor("Horn", 6, 150));
    }
    // Starts from no voices, so the counts below come from the descriptor alone.
    setWavetable(emptyCatalogue());
    f->prompts.fileAnswers << path << path;
    f->form().actionLoadWavetableFromDisk->trigger();
    // The first load fits whole; the second has 150 more voices but finds room for only 101.
    QCOMPARE(voiceCount(wavetable(), 6), 150);
    f->form().actionLoadWavetableFromDisk->trigger();

    // 150 + 101: the family is full at 251.
    const QByteArray after = wavetable();
    QCOMPARE(voiceCount(after, 6), 251);
    QCOMPARE(voiceName(after, 6, 149), QByteArray("Horn149"));
    // The second load is appended behind the first: index 150 is Horn0 again and index 250 is
    // Horn100, while Horn101 to Horn149 are dropped.
    QCOMPARE(voiceName(after, 6, 150), QByteArray("Horn0"));
    QCOMPARE(voiceName(after, 6, 250), QByteArray("Horn100"));
    QCOMPARE(f->memories().programImage().mid(BankSize), after);
    // Two dialogs and no other box: neither the successful loads nor the dropped voices are
    // reported.
    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Wavetable Descriptor|(*.txt)",
                                                "open|Load Wavetable Descriptor|(*.txt)"}));
}

void TestBankSlots::descriptorThatCannotBeOpened()
{
    // Called with a path directly, so no dialog comes first and the list of boxes must stay empty.
    f->window().loadWavetable(dir->filePath("missing.txt"));
    QVERIFY(f->prompts.shown.isEmpty());
    QVERIFY(f->sent().isEmpty());
    // The old catalogue is still there, so it is not emptied before the file has been opened.
    QCOMPARE(wavetable(), EditorCatalogue);
    QVERIFY(f->window().isEnabled());
}

QTEST_MAIN(TestBankSlots)
#include "tst_bankslots.moc"
