// The guard of the module's program area: which images count as read from
// the module, what it reads before a store, and when it refuses one,
// against the simulated module's memories.

#include <QtTest>


#include "bankimages.h"
#include "flashimageguard.h"
#include "memoryrig.h"
#include "programs.h"
#include "wavetable.h"

namespace {

constexpr uint8_t CodeErase = SimulatedMemories::StmFlashErase;
constexpr uint8_t CodeFlashRead = SimulatedMemories::StmFlashRead;
constexpr uint32_t ProgramAreaAddress = 0x08020000;
constexpr int Half = 65536;

using Origin = FlashImageGuard::Origin;
using Result = FlashImageGuard::StoreResult;
using Readiness = FlashImageGuard::Readiness;
using BankImages::programsFlash;
using BankImages::wavetable;

// For the cases where no question may come: fails the test if one does.
FlashImageGuard::Ask noQuestion()
{
    return [](const QString &, const QString &text) {
        qWarning() << "unexpected question:" << text;
        [] { QFAIL("a question was asked"); }();
        return false;
    };
}

} // namespace

class TestFlashImageGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { FlashImageGuard::reset(); }

    void readMarksWhatPassesItsCheck_data();
    void readMarksWhatPassesItsCheck();
    void bankReadMarksTheBank();
    void newConnectionForgetsWhatWasRead();
    void prepareReadsOnlyTheUnknownImage_data();
    void prepareReadsOnlyTheUnknownImage();
    void prepareReadsNothingWhenBothAreKnown();
    void storeWhenTheReadFindsNothingToKeep_data();
    void storeWhenTheReadFindsNothingToKeep();
    void brokenCatalogueIsNeverWritten();
    void brokenCatalogueRefusedBeforeReadOrQuestion_data();
    void brokenCatalogueRefusedBeforeReadOrQuestion();
    void questionNamesTheProgramsYesStores_data();
    void questionNamesTheProgramsYesStores();
    void storeWithoutConnection();

private:
    // The editor's catalogue, broken, in memory; returned as set.
    QByteArray setBrokenCatalogue() const
    {
        QByteArray voices = editorCatalogue;
        voices[12 + 17] = char(200);   // family 0, slot 0: bank 200
        BankImages::setWavetable(voices);
        return voices;
    }

    std::unique_ptr<MemoryRig> rig;
    const QByteArray moduleBank = BankImages::bank("Module", 1);
    const QByteArray moduleCatalogue = BankImages::catalogue("ModVoice", 1, 7);
    const QByteArray editorBank = BankImages::bank("Editor", 2);
    const QByteArray editorCatalogue = BankImages::catalogue("EdVoice", 1, 3);
};

void TestFlashImageGuard::init()
{
    rig = std::make_unique<MemoryRig>(4096);
    QVERIFY(rig->attached);
    rig->memories.setProgramImage(moduleBank + moduleCatalogue);
    BankImages::setProgramsFlash(editorBank);
    BankImages::setWavetable(editorCatalogue);
    FlashImageGuard::reset();
}

void TestFlashImageGuard::readMarksWhatPassesItsCheck_data()
{
    QTest::addColumn<bool>("bankSound");
    QTest::addColumn<bool>("catalogueSound");
    QTest::newRow("both") << true << true;
    QTest::newRow("bad checksum") << false << true;
    QTest::newRow("bad catalogue") << true << false;
    QTest::newRow("erased") << false << false;
}

void TestFlashImageGuard::readMarksWhatPassesItsCheck()
{
    QFETCH(bool, bankSound);
    QFETCH(bool, catalogueSound);
    QByteArray bank = moduleBank;
    if (!bankSound)
        bank[65535] = char(bank[65535] + 1);
    QByteArray voices = moduleCatalogue;
    if (!catalogueSound)
        voices[5034 + 5032] = char(252);   // more voices than a family holds
    rig->memories.setProgramImage(bank + voices);

    QVERIFY(rig->link.loadProgramsAndWavetableFromFlash());
    QCOMPARE(FlashImageGuard::programsOrigin(), bankSound ? Origin::Module : Origin::StartUp);
    QCOMPARE(FlashImageGuard::wavetableOrigin(), catalogueSound ? Origin::Module : Origin::StartUp);
    QCOMPARE(programsFlash(), bankSound ? moduleBank : editorBank);
    QCOMPARE(wavetable(), catalogueSound ? moduleCatalogue : editorCatalogue);
    QCOMPARE(FlashImageGuard::storable(), bankSound && catalogueSound);
}

void TestFlashImageGuard::bankReadMarksTheBank()
{
    QVERIFY(rig->link.loadProgramsFromFlash());
    QCOMPARE(FlashImageGuard::programsOrigin(), Origin::Module);
    QCOMPARE(FlashImageGuard::wavetableOrigin(), Origin::StartUp);
}

void TestFlashImageGuard::newConnectionForgetsWhatWasRead()
{
    FlashImageGuard::markProgramsRead();
    FlashImageGuard::markWavetableReplaced();
    // Any connection attempt, found or not, may reach another module.
    QVERIFY(!rig->link.connectToModule("no such port", "no such port", true, false, true));
    QCOMPARE(FlashImageGuard::programsOrigin(), Origin::StartUp);
    QCOMPARE(FlashImageGuard::wavetableOrigin(), Origin::User);
}

void TestFlashImageGuard::prepareReadsOnlyTheUnknownImage_data()
{
    QTest::addColumn<bool>("bankKnown");
    QTest::newRow("bank replaced, catalogue unknown") << true;
    QTest::newRow("catalogue replaced, bank unknown") << false;
}

void TestFlashImageGuard::prepareReadsOnlyTheUnknownImage()
{
    QFETCH(bool, bankKnown);
    if (bankKnown)
        FlashImageGuard::markProgramsReplaced();
    else
        FlashImageGuard::markWavetableReplaced();

    QCOMPARE(FlashImageGuard::prepare(rig->link, noQuestion()), Readiness::Ready);
    QVERIFY(FlashImageGuard::storable());
    QCOMPARE(programsFlash(), bankKnown ? editorBank : moduleBank);
    QCOMPARE(wavetable(), bankKnown ? moduleCatalogue : editorCatalogue);
    QCOMPARE(FlashImageGuard::programsOrigin(), bankKnown ? Origin::User : Origin::Module);
    QCOMPARE(FlashImageGuard::wavetableOrigin(), bankKnown ? Origin::Module : Origin::User);

    // The whole program area, read from its address.
    const QList<SimulatedModule::Command> reads = rig->module().commands(CodeFlashRead);
    QVERIFY(!reads.isEmpty());
    const QByteArray first = reads.first().payload;
    QCOMPARE(uint32_t(uint8_t(first[0]) | uint8_t(first[1]) << 8 | uint8_t(first[2]) << 16 | uint8_t(first[3]) << 24),
             ProgramAreaAddress);

    // The store then writes the replaced image and the one read.
    QCOMPARE(FlashImageGuard::store(rig->link, noQuestion()), Result::Stored);
    QCOMPARE(rig->memories.programImage(), programsFlash() + wavetable());
    QCOMPARE(rig->memories.programImage().mid(Half), bankKnown ? moduleCatalogue : editorCatalogue);
}

void TestFlashImageGuard::prepareReadsNothingWhenBothAreKnown()
{
    FlashImageGuard::markProgramsReplaced();
    FlashImageGuard::markWavetableRead();
    rig->module().clearLog();
    QCOMPARE(FlashImageGuard::prepare(rig->link, noQuestion()), Readiness::Ready);
    QVERIFY(rig->module().commands().isEmpty());
    QCOMPARE(programsFlash(), editorBank);
    QCOMPARE(wavetable(), editorCatalogue);
}

void TestFlashImageGuard::storeWhenTheReadFindsNothingToKeep_data()
{
    QTest::addColumn<QString>("module");     // "read refused", or what the flash holds
    QTest::addColumn<QString>("replaced");   // the image the command replaced: "bank", "catalogue", "none"
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("asked");  // the halves named in the question
    QTest::addColumn<QString>("flash");      // "before", or "editor" (both of the editor's images)

    auto row = [](const char *module, const char *replaced, bool yes, Result result, const QStringList &asked,
                  const char *flash) {
        QTest::addRow("%s/%s replaced/%s", module, replaced, yes ? "Yes" : "No")
            << QString(module) << QString(replaced) << yes << int(result) << asked << QString(flash);
    };
    row("read refused", "bank", true, Result::Refused, {}, "before");
    row("read refused", "none", true, Result::Refused, {}, "before");
    row("catalogue erased", "bank", true, Result::Stored, {"catalogue"}, "editor");
    row("catalogue erased", "bank", false, Result::Declined, {"catalogue"}, "before");
    row("bank erased", "catalogue", true, Result::Stored, {"bank"}, "editor");
    row("bank erased", "catalogue", false, Result::Declined, {"bank"}, "before");
    row("both erased", "none", true, Result::Stored, {"bank", "catalogue"}, "editor");
    row("both erased", "none", false, Result::Declined, {"bank", "catalogue"}, "before");
    row("both erased", "bank", true, Result::Stored, {"catalogue"}, "editor");
    row("damaged", "none", true, Result::Stored, {"bank", "catalogue"}, "editor");
    row("damaged", "none", false, Result::Declined, {"bank", "catalogue"}, "before");
}

void TestFlashImageGuard::storeWhenTheReadFindsNothingToKeep()
{
    QFETCH(QString, module);
    QFETCH(QString, replaced);
    QFETCH(bool, yes);
    QFETCH(int, result);
    QFETCH(QStringList, asked);
    QFETCH(QString, flash);

    const QByteArray erased(Half, char(0xFF));
    if (module == "read refused") {
        rig->answerAt(CodeFlashRead, 0, SimulatedModule::Answer::nack());
    } else if (module == "catalogue erased") {
        rig->memories.setProgramImage(moduleBank + erased);
    } else if (module == "bank erased") {
        rig->memories.setProgramImage(erased + moduleCatalogue);
    } else if (module == "both erased") {
        rig->memories.setProgramImage(erased + erased);
    } else {
        // A wrong bank checksum; a voice with program change 128.
        QByteArray bank = moduleBank;
        bank[Half - 1] = char(bank[Half - 1] + 1);
        QByteArray voices = moduleCatalogue;
        voices[5034 + 12 + 18] = char(128);
        rig->memories.setProgramImage(bank + voices);
    }
    if (replaced == "bank")
        FlashImageGuard::markProgramsReplaced();
    else if (replaced == "catalogue")
        FlashImageGuard::markWavetableReplaced();
    const QByteArray before = rig->memories.programImage();

    QStringList questions;
    const FlashImageGuard::Ask ask = [&](const QString &title, const QString &text) {
        questions << title + "|" + text;
        return yes;
    };
    QCOMPARE(int(FlashImageGuard::store(rig->link, ask)), result);

    // One question at most, naming the halves that fail their check.
    QStringList expected;
    if (!asked.isEmpty())
        expected << "Module Flash|"
                        + FlashImageGuard::damagedQuestion(asked.contains("bank"), asked.contains("catalogue"));
    QCOMPARE(questions, expected);
    if (flash == "before") {
        QCOMPARE(rig->memories.programImage(), before);
        QVERIFY(rig->module().commands(CodeErase).isEmpty());
        QVERIFY(!FlashImageGuard::storable());
    } else {
        // The editor's images, over what the module could not keep.
        QCOMPARE(wavetable(), replaced == "catalogue" || asked.contains("catalogue") ? editorCatalogue
                                                                                       : moduleCatalogue);
        QCOMPARE(rig->memories.programImage(), programsFlash() + wavetable());
        QVERIFY(FlashImageGuard::storable());
    }
}

void TestFlashImageGuard::brokenCatalogueIsNeverWritten()
{
    // Both images may be stored, but the catalogue fails its check: neither
    // the guard nor the link's own write sends anything.
    FlashImageGuard::markProgramsReplaced();
    FlashImageGuard::markWavetableReplaced();
    const QByteArray voices = setBrokenCatalogue();
    const QByteArray before = rig->memories.programImage();
    rig->module().clearLog();

    QCOMPARE(FlashImageGuard::store(rig->link, noQuestion()), Result::Invalid);
    QVERIFY(!rig->link.saveProgramsAndWavetableToFlash());
    QVERIFY(rig->module().commands().isEmpty());
    QCOMPARE(rig->memories.programImage(), before);
}

void TestFlashImageGuard::brokenCatalogueRefusedBeforeReadOrQuestion_data()
{
    QTest::addColumn<QString>("catalogue");   // "known": read or replaced; "startup": never read
    QTest::addColumn<bool>("readSent");       // the module's area is read first
    QTest::addColumn<QString>("broken");      // "memory": the catalogue in memory; "change": as the caller's change leaves it

    // A catalogue that no read replaces is refused before anything is sent;
    // one never read may be replaced by the module's, so the read comes
    // first, and the refusal before the question about the erased halves.
    // The same when the catalogue in memory is sound but the command's
    // change would break it (a sound bank's voices, a descriptor's): the
    // caller's check decides, so that no Yes is followed by a refusal.
    for (const char *broken : {"memory", "change"}) {
        QTest::addRow("%s: read from the module, bank never read", broken) << "known" << false << broken;
        QTest::addRow("%s: never read, module erased", broken) << "startup" << true << broken;
    }
}

void TestFlashImageGuard::brokenCatalogueRefusedBeforeReadOrQuestion()
{
    QFETCH(QString, catalogue);
    QFETCH(bool, readSent);
    QFETCH(QString, broken);

    const QByteArray erased(Half, char(0xFF));
    rig->memories.setProgramImage(erased + erased);
    if (catalogue == "known")
        FlashImageGuard::markWavetableRead();
    const QByteArray voices = broken == "memory" ? setBrokenCatalogue() : editorCatalogue;
    const QByteArray before = rig->memories.programImage();
    rig->module().clearLog();

    if (broken == "memory") {
        QCOMPARE(FlashImageGuard::store(rig->link, noQuestion()), Result::Invalid);
        QCOMPARE(FlashImageGuard::prepare(rig->link, noQuestion()), Readiness::Invalid);
    } else {
        QStringList asked;
        const FlashImageGuard::Ask ask = [&asked](const QString &, const QString &text) {
            asked << text;
            return true;
        };
        int checks = 0;
        const FlashImageGuard::CatalogueCheck breaks = [&checks] {
            ++checks;
            return false;
        };
        QCOMPARE(FlashImageGuard::prepare(rig->link, ask, breaks), Readiness::Invalid);
        QCOMPARE(asked, QStringList());
        QVERIFY(checks > 0);
        // Nothing was marked replaced on the way.
        QVERIFY(!FlashImageGuard::storable());
    }
    QCOMPARE(rig->module().commands(CodeFlashRead).isEmpty(), !readSent);
    QVERIFY(rig->module().commands(CodeErase).isEmpty());
    QCOMPARE(rig->memories.programImage(), before);
    QCOMPARE(wavetable(), voices);
}

void TestFlashImageGuard::questionNamesTheProgramsYesStores_data()
{
    QTest::addColumn<bool>("readBefore");
    QTest::addColumn<QString>("programs");
    QTest::newRow("start-up image") << false << "the initialised programs the editor started with";
    QTest::newRow("read at an earlier connection")
        << true << "the programs read from a module's flash at an earlier connection";
}

void TestFlashImageGuard::questionNamesTheProgramsYesStores()
{
    QFETCH(bool, readBefore);
    QFETCH(QString, programs);

    QByteArray held = editorBank;
    if (readBefore) {
        // Read from the module, then a new connection; the module's bank
        // is erased since.
        QVERIFY(rig->link.loadProgramsAndWavetableFromFlash());
        FlashImageGuard::forgetReadImages();
        held = moduleBank;
    }
    QCOMPARE(programsFlash(), held);
    FlashImageGuard::markWavetableReplaced();
    rig->memories.setProgramImage(QByteArray(Half, char(0xFF)) + moduleCatalogue);

    QStringList questions;
    const FlashImageGuard::Ask ask = [&](const QString &, const QString &text) {
        questions << text;
        return true;
    };
    QCOMPARE(FlashImageGuard::store(rig->link, ask), Result::Stored);
    QCOMPARE(questions,
             QStringList{"The module's program bank is erased or damaged.\nStore " + programs
                         + " over it?\nThe programs the window shows are not stored: Programs > Save Programs "
                           "stores them.\nPrograms > Load Factory Programs then restores the factory programs."});
    // What the question named is what the module holds now.
    QCOMPARE(BankImages::body(rig->memories.programImage().left(Half)), BankImages::body(held));
    QCOMPARE(rig->memories.programImage(), programsFlash() + wavetable());
}

void TestFlashImageGuard::storeWithoutConnection()
{
    rig->link.closePorts();
    rig->module().clearLog();
    QCOMPARE(FlashImageGuard::store(rig->link, noQuestion()), Result::Failed);
    QVERIFY(rig->module().commands().isEmpty());
    QCOMPARE(FlashImageGuard::prepare(rig->link, noQuestion()), Readiness::NotConnected);
}

QTEST_GUILESS_MAIN(TestFlashImageGuard)
#include "tst_flashimageguard.moc"
