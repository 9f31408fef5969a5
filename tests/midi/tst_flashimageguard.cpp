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
using BankImages::programsFlash;
using BankImages::wavetable;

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
    void storeRefusesWhatCannotBeRead_data();
    void storeRefusesWhatCannotBeRead();
    void storeWithoutConnection();

private:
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

    QVERIFY(FlashImageGuard::prepare(rig->link));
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
    QCOMPARE(FlashImageGuard::store(rig->link), Result::Stored);
    QCOMPARE(rig->memories.programImage(), programsFlash() + wavetable());
    QCOMPARE(rig->memories.programImage().mid(Half), bankKnown ? moduleCatalogue : editorCatalogue);
}

void TestFlashImageGuard::prepareReadsNothingWhenBothAreKnown()
{
    FlashImageGuard::markProgramsReplaced();
    FlashImageGuard::markWavetableRead();
    rig->module().clearLog();
    QVERIFY(FlashImageGuard::prepare(rig->link));
    QVERIFY(rig->module().commands().isEmpty());
    QCOMPARE(programsFlash(), editorBank);
    QCOMPARE(wavetable(), editorCatalogue);
}

void TestFlashImageGuard::storeRefusesWhatCannotBeRead_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("read refused") << "read";
    QTest::newRow("catalogue fails its check") << "catalogue";
    QTest::newRow("flash erased") << "erased";
}

void TestFlashImageGuard::storeRefusesWhatCannotBeRead()
{
    QFETCH(QString, why);
    FlashImageGuard::markProgramsReplaced();
    if (why == "read")
        rig->answerAt(CodeFlashRead, 0, SimulatedModule::Answer::nack());
    else if (why == "catalogue")
        rig->memories.setProgramImage(moduleBank + QByteArray(Half, char(0xFF)));
    else
        rig->memories.setProgramImage(QByteArray(2 * Half, char(0xFF)));
    const QByteArray before = rig->memories.programImage();

    QCOMPARE(FlashImageGuard::store(rig->link), Result::Refused);
    QCOMPARE(rig->memories.programImage(), before);
    QVERIFY(rig->module().commands(CodeErase).isEmpty());
    QCOMPARE(wavetable(), editorCatalogue);
    QCOMPARE(programsFlash(), editorBank);
    QCOMPARE(FlashImageGuard::wavetableOrigin(), Origin::StartUp);
}

void TestFlashImageGuard::storeWithoutConnection()
{
    rig->link.closePorts();
    rig->module().clearLog();
    QCOMPARE(FlashImageGuard::store(rig->link), Result::Failed);
    QVERIFY(rig->module().commands().isEmpty());
    QVERIFY(!FlashImageGuard::prepare(rig->link));
}

QTEST_GUILESS_MAIN(TestFlashImageGuard)
#include "tst_flashimageguard.moc"
