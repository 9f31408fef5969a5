// The guard of the module's program area: which images count as read from
// the module, what it reads before a store, and when it refuses one,
// against the simulated module's memories.

#include <QtTest>

#include <cstring>

#include "flashimageguard.h"
#include "memoryrig.h"
#include "programs.h"
#include "wavetable.h"

namespace {

constexpr uint8_t CodeErase = 0x05;
constexpr uint8_t CodeFlashRead = 0x1E;
constexpr uint32_t ProgramAreaAddress = 0x08020000;
constexpr int Half = 65536;

using Origin = FlashImageGuard::Origin;
using Result = FlashImageGuard::StoreResult;

// A bank with header "VMODULE" 0 1 1 0 0 and its checksum (byte sum of
// bytes 0..65531, most significant byte first); `fill` in the programs.
QByteArray bankImage(char fill)
{
    QByteArray b(Half, '\0');
    b.replace(0, 65408, QByteArray(65408, fill));
    b.replace(65520, 12, QByteArray("VMODULE\0\x01\x01\0\0", 12));
    uint32_t sum = 0;
    for (int i = 0; i < 65532; ++i)
        sum += uint8_t(b[i]);
    for (int i = 0; i < 4; ++i)
        b[65532 + i] = char(sum >> (24 - 8 * i));
    return b;
}

// A catalogue: the family names, and `voices` voices in family 1.
QByteArray catalogueImage(int voices, char letter)
{
    static const char *const names[13] = {"Piano", "Chrom", "Organ",  "Accordion", "Guitar",  "String-Choir", "Brass",
                                          "Sax-Flute", "Pad", "Synth", "Ethnic", "Bass-FX", "Drumset"};
    QByteArray c(Half, '\0');
    for (int f = 0; f < 13; ++f)
        c.replace(f * 5034, int(std::strlen(names[f])), names[f]);
    for (int v = 0; v < voices; ++v) {
        c[5034 + 12 + v * 20] = letter;
        c[5034 + 12 + v * 20 + 18] = char(v);
    }
    c[5034 + 5032] = char(voices);
    return c;
}

QByteArray programsFlash()
{
    return QByteArray(reinterpret_cast<const char *>(&gProgramsFlash), Half);
}

QByteArray wavetable()
{
    return QByteArray(reinterpret_cast<const char *>(&gWavetable), Half);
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
    void storeRefusesWhatCannotBeRead_data();
    void storeRefusesWhatCannotBeRead();
    void storeWithoutConnection();

private:
    std::unique_ptr<MemoryRig> rig;
    const QByteArray moduleBank = bankImage('M');
    const QByteArray moduleCatalogue = catalogueImage(7, 'm');
    const QByteArray editorBank = bankImage('E');
    const QByteArray editorCatalogue = catalogueImage(3, 'e');
};

void TestFlashImageGuard::init()
{
    rig = std::make_unique<MemoryRig>(4096);
    QVERIFY(rig->attached);
    rig->memories.setProgramImage(moduleBank + moduleCatalogue);
    std::memcpy(&gProgramsFlash, editorBank.constData(), Half);
    std::memcpy(&gWavetable, editorCatalogue.constData(), Half);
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
