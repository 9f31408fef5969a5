// Transfers of the program bank and the voice catalogue between the editor
// and the module's RAM and controller flash, and the two flash primitives
// that carry them, against the simulated module and its memories.

#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

#include "debuglog.h"
#include "memoryrig.h"
#include "moduleinfo.h"
#include "privatesettings.h"
#include "bankimages.h"
#include "programs.h"
#include "simulatedcontrols.h"
#include "transfernotices.h"
#include "wavetable.h"

namespace {

// These codes are matched against the simulated module's command log. A save is one CodeErase,
// then for every chunk a CodeCpData carrying the bytes followed by a CodeFlashWrite saying where
// they go.
constexpr uint8_t CodeCpData = 0x03;
constexpr uint8_t CodeErase = 0x05;
constexpr uint8_t CodeFlashWrite = 0x06;
constexpr uint8_t CodeFlashRead = 0x1E;
constexpr uint8_t CodeRamRead = 0x26;

// The program area of the simulated module's default layout.
constexpr uint32_t ProgramAddr = 0x08020000;
// The same 5 stands as the first byte of the erase payload 0501 that the save tests expect.
constexpr uint8_t ProgramSector = 5;


// Reads four bytes, lowest first: 00 02 00 00 gives 512. The cast through uint8_t matters because
// char may be signed, and a byte of 0x80 or more would then spread ones over the higher bits. The
// array must hold at least four bytes from the given position.
uint32_t u32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
           | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Writes the lowest byte first, the order u32() reads: 512 becomes 00 02 00 00, and 0x08020000
// becomes 00 00 02 08.
QByteArray le32(uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
    return b;
}

// A bank as the module holds it: programs and set-up in a pattern, zero
// reserved bytes, header "VMODULE" 0, version 1 1, 0 0 and its checksum.
QByteArray handBank(int seed)
{
    QByteArray bank(65536, '\0');
    // Since 512 * 7 is a multiple of 256, the first term alone would repeat in each 512-byte
    // chunk. The i >> 9 term adds the chunk's number, so a chunk stored at the wrong place or
    // received twice shows up in a comparison. Bytes 65424 to 65519 stay zero.
    for (int i = 0; i < 65424; ++i)
        bank[i] = char((i * 7 + seed * 13 + (i >> 9)) & 0xFF);
    // The length is given because the literal contains zero bytes and would otherwise end after
    // the E. In the bank, the magic takes 65520 to 65526, its terminator 65527, the version 65528
    // and 65529, and two zeros 65530 and 65531.
    const QByteArray header("VMODULE\0\x01\x01\0\0", 12);
    bank.replace(65520, 12, header);
    // This comes last, when pattern and header are in place. A test that changes a byte afterwards
    // must store the checksum again, unless a wrong checksum is what it wants.
    BankImages::storeChecksum(bank);
    return bank;
}

// A catalogue with the built-in family names, a full family (Guitar, 251
// voices), a few voices elsewhere and a pattern in the free bytes.
QByteArray handCatalogue(bool withNames = true, int flavour = 0)
{
    // The structure is 65536 bytes: 13 families of 5034 bytes (a 12-byte name, 251 voices of 20
    // bytes, a 2-byte count) and 94 free bytes. It is built on the heap, and its bytes are copied
    // out on return.
    auto w = std::make_unique<TGmWavetable>();
    // Clears every byte first, because the result is compared as a raw image and the code below
    // sets just some of the fields.
    std::memset(w.get(), 0, sizeof(TGmWavetable));
    for (int f = 0; f < 13; ++f) {
        // Copies at most 12 characters and fills the rest with zeros. "String-Choir" has exactly
        // 12, so its field has no terminator and the first voice follows directly.
        if (withNames)
            std::strncpy(w->families[f].name, BankImages::familyName(f), 12);
    }
    // Family 4 is filled to its last slot, which exercises voice numbers above 127 and a count
    // near the top of the array.
    TGmFamily &guitar = w->families[4];
    for (int i = 0; i < 251; ++i) {
        TGmVoice &v = guitar.voices[i];
        // Gives five characters, "G-000" to "G-250" when flavour is 0. Another flavour shifts the
        // numbers, so that an old and a new catalogue can be told apart.
        const QByteArray name = QStringLiteral("G-%1").arg(i + flavour, 3, 10, QLatin1Char('0')).toLatin1();
        // No terminator is copied; the zeros from the memset above end the name.
        std::memcpy(v.name, name.constData(), size_t(name.size()));
        v.family = 4;
        v.num = uint8_t(i);
        // Bank and pch split the voice number at 128: voice 250 gets bank 1 and pch 122. This
        // keeps pch below 128, the value with which flashImageOutcomes() gets a catalogue refused.
        v.bank = uint8_t(i / 128);
        v.pch = uint8_t(i % 128);
        v.sbk = uint8_t(i % 16);
    }
    guitar.count = 251;
    TGmFamily &drums = w->families[12];
    for (int i = 0; i < 3; ++i) {
        std::memcpy(drums.voices[i].name, "Kit", 3);
        drums.voices[i].num = uint8_t(i);
        drums.voices[i].pch = uint8_t(i + flavour);
    }
    drums.count = 3;
    // Fills the 94 bytes behind the families, so that a transfer losing the tail of the image is
    // noticed. With flavour 3 the last value is 160 + 93 + 3 = 256, which is stored as 0.
    for (int i = 0; i < 94; ++i)
        w->free[i] = uint8_t(0xA0 + i + flavour);
    return QByteArray(reinterpret_cast<const char *>(w.get()), int(sizeof(TGmWavetable)));
}

// Makes a copy, so a snapshot taken before an operation does not follow later changes of the
// global it came from.
QByteArray bytesOf(const void *p, int size)
{
    return QByteArray(reinterpret_cast<const char *>(p), size);
}

// The flash paths work on gProgramsFlash and the RAM path on gPrograms. The tests look at both to
// see that a transfer leaves the other bank alone.
QByteArray programsFlash() { return bytesOf(&gProgramsFlash, sizeof(TPrograms)); }
QByteArray programs() { return bytesOf(&gPrograms, sizeof(TPrograms)); }
QByteArray wavetable() { return bytesOf(&gWavetable, sizeof(TGmWavetable)); }

// These setters copy the full size of the structure without looking at the array's length, so the
// argument must be a whole 65536-byte image such as handBank() or handCatalogue() returns.
void setProgramsFlash(const QByteArray &b) { std::memcpy(&gProgramsFlash, b.constData(), sizeof(TPrograms)); }
void setPrograms(const QByteArray &b) { std::memcpy(&gPrograms, b.constData(), sizeof(TPrograms)); }
void setWavetable(const QByteArray &b) { std::memcpy(&gWavetable, b.constData(), sizeof(TGmWavetable)); }

// The link's progress, texts and refusals, in order.
struct Spy : QObject {
    // Passing this as the context ties the connections to the spy, so they end with it. Each
    // lambda stores the values in its own list and adds a mark to the common event list, which is
    // what allows the order of texts and progress to be checked.
    explicit Spy(QMidiUtils &link)
    {
        connect(&link, &QMidiUtils::updateProgress, this, [this](int v, int min, int max) {
            progress.append({v, min, max});
            events.append(QStringLiteral("progress"));
        });
        connect(&link, &QMidiUtils::infoMessage, this, [this](const QString &m) {
            texts.append(m);
            events.append(QStringLiteral("text:") + m);
        });
        connect(&link, &QMidiUtils::notConnected, this, [this] { events.append(QStringLiteral("notConnected")); });
    }
    QList<QList<int>> progress;
    QStringList texts;
    QStringList events;
};

// Lets the module's late answers and anything the editor might still send
// arrive before the log is looked at.
void settle()
{
    // Runs the event loop for 30 ms instead of just sleeping, so that queued signals and timers
    // are delivered meanwhile. Without it, a command sent too much could reach the log after it
    // had been counted.
    QTest::qWait(30);
}

} // namespace

// The editor keeps its banks, catalogue and module information in globals, which init() clears
// before every test and every data row. Each test then builds its own rig, fills the globals or
// the simulated memories, runs one or more link operations, and compares three things: the result,
// the bytes on both sides, and the module's command log. Expected counts follow from the rig's
// default packet of 512 bytes: 128 chunks for a bank, 256 for the whole image.
class TestBankTransfers : public QObject
{
    Q_OBJECT

    // The application write connects to the module, and a connection can
    // store port names: never in the user's own settings.
    PrivateSettings settingsDir;

private slots:
    // Qt Test runs this first and skips all the tests if it fails, so none of them goes on without
    // the private settings directory.
    void initTestCase() { QVERIFY(settingsDir.isValid()); }
    void init();

    void saveThenLoadRoundTrip();
    void afterConnecting();
    void saveCommandsAndProgress();
    void saveFinalizesHeaderEvenWhenWriteFails();
    void flashImageOutcomes_data();
    void flashImageOutcomes();
    void loadProgramsFromFlash_data();
    void loadProgramsFromFlash();
    void ramBank_data();
    void ramBank();
    void readChunksByPacketSize_data();
    void readChunksByPacketSize();
    void writeChunksByPacketSize_data();
    void writeChunksByPacketSize();
    void roundTripWithPacketAboveFramePayload();

    void shortReplyFailsRead_data();
    void shortReplyFailsRead();
    void refusalStopsSave_data();
    void refusalStopsSave();
    void refusalStopsFlashRead_data();
    void refusalStopsFlashRead();
    void notificationsDuringSave_data();
    void notificationsDuringSave();
    void textEndsWrite();

    void sectorsAboveOneByteRefused_data();
    void sectorsAboveOneByteRefused();
    void writeSizeZeroOnlyErases();
    void writeOffsetAndTimeouts();
    void readSizeZeroSendsNothing();
    void readTimeoutPerChunk();
    void bankOperationsNeedConnection();
    void writeWithoutConnection();
};

// The globals outlive a test, so leftovers from an earlier row could make a failed transfer look
// right. Clearing gModuleInfo also sets the packet size to 0, which the transfers refuse; the rig
// or a connection has to supply it again.
void TestBankTransfers::init()
{
    std::memset(&gPrograms, 0, sizeof(TPrograms));
    std::memset(&gProgramsFlash, 0, sizeof(TPrograms));
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    std::memset(&gModuleInfo, 0, sizeof(TModuleInfo));
}

// ---------------------------------------------------------------- round trip

void TestBankTransfers::saveThenLoadRoundTrip()
{
    MemoryRig r;
    QVERIFY(r.attached);
    const QByteArray bank = handBank(1);
    const QByteArray catalogue = handCatalogue();
    setProgramsFlash(bank);
    setWavetable(catalogue);

    QVERIFY(r.link.saveProgramsAndWavetableToFlash());
    // The image is the bank followed directly by the catalogue, 2 * 65536 = 131072 bytes. It
    // equals the input because handBank() already has the header and checksum that a save would
    // put there.
    QCOMPARE(r.memories.programImage(), bank + catalogue);

    // Forget everything, then read it back.
    std::memset(&gProgramsFlash, 0, sizeof(TPrograms));
    // With both globals wiped, the comparisons after the load can succeed just with bytes that
    // came back from the module.
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    // Drops the save's commands and waits, so that the counts below cover the load alone.
    r.module().clearLog();
    r.time.clear();
    QVERIFY(r.link.loadProgramsAndWavetableFromFlash());

    QCOMPARE(programsFlash(), bank);
    QCOMPARE(wavetable(), catalogue);
    QCOMPARE(familyVoiceCount(4), uint16_t(251));
    QCOMPARE(voiceName(4, 0), QStringLiteral("G-000"));
    // The last slot of the full family checks the layout to its end: voice 250 must come back with
    // bank 1, pch 122 and sound bank 250 % 16 = 10.
    QCOMPARE(voiceName(4, 250), QStringLiteral("G-250"));
    QCOMPARE(voiceBank(4, 250), uint8_t(1));
    QCOMPARE(voicePch(4, 250), uint8_t(250 % 128));
    QCOMPARE(voiceSoundbank(4, 250), uint8_t(250 % 16));
    // This name fills all 12 bytes, so the accessor has to stop at the field's end without a
    // terminator.
    QCOMPARE(familyName(5), QStringLiteral("String-Choir"));

    // 256 reads of 512 bytes through the program area, 5000 ms each.
    const QList<SimulatedModule::Command> reads = r.module().commands();
    QCOMPARE(reads.size(), 256);
    // Each payload is an absolute address and a length. The last one, k = 255, asks for 512 bytes
    // at 0x08020000 + 0x1FE00 = 0x0803FE00.
    for (int k = 0; k < reads.size(); ++k) {
        QCOMPARE(int(reads[k].code), int(CodeFlashRead));
        QCOMPARE(reads[k].payload, le32(ProgramAddr + 512 * k) + le32(512));
    }
    QCOMPARE(r.time.replyWaits(), QList<int>(256, 5000));

    // The working bank is untouched by the flash paths; the module's RAM
    // copy of the same bank loads into it.
    QCOMPARE(programs(), QByteArray(65536, '\0'));
    // programRam() gives access to the module's own memory, so this assignment puts the bank in
    // place without any command on the link.
    r.memories.programRam() = bank;
    QVERIFY(r.link.loadProgramsFromRam());
    QCOMPARE(programs(), bank);
}

void TestBankTransfers::afterConnecting()
{
    // The module tells its packet size and program area when the editor
    // connects; the memories answer the transfers.
    ScopedLinkTime time(100);
    ModuleRig rig;
    // The 1024 here and the packet size told in the module's information below go together; keep
    // them equal when changing one.
    SimulatedMemories memories(SimulatedMemories::defaultLayout(), 1024);
    SimulatedControls controls;
    controls.information.packetSize = 1024;
    controls.information.programSectorIni = 5;
    controls.information.programSectorNum = 1;
    controls.information.programAddr = ProgramAddr;
    // Both have to be installed before connecting, since the connection asks the module for the
    // information that fills gModuleInfo.
    controls.install(rig.module());
    memories.install(rig.module());
    QMidiUtils link;
    QVERIFY(link.connectToModule(QStringLiteral("MIDIIN2"), QStringLiteral("MIDIOUT2"), false, false, false));
    QCOMPARE(int(gModuleInfo.PacketSize), 1024);

    setProgramsFlash(handBank(21));
    setWavetable(handCatalogue());
    QVERIFY(link.saveProgramsAndWavetableToFlash());
    // 131072 / 1024 = 128 chunks: the packet size learned on connecting is the one used, not the
    // 512 of the other tests.
    QCOMPARE(rig.module().commands(CodeCpData).size(), 128);
    // The module copies its flash to its RAM by itself. The load that follows reads that RAM, so
    // an equal bank shows that the save, the module's copy and the RAM read all worked.
    QVERIFY(link.copyProgramsFromFlashToRam());
    QVERIFY(link.loadProgramsFromRam());
    QCOMPARE(programs(), handBank(21));
    QCOMPARE(rig.module().commands(CodeRamRead).size(), 64);
}

void TestBankTransfers::saveCommandsAndProgress()
{
    MemoryRig r;
    QVERIFY(r.attached);
    const QByteArray bank = handBank(2);
    const QByteArray catalogue = handCatalogue();
    setProgramsFlash(bank);
    setWavetable(catalogue);
    // Taken from the test's own data before the save, so the chunks are compared with something
    // the save cannot alter.
    const QByteArray image = bank + catalogue;

    Spy spy(r.link);
    QVERIFY(r.link.saveProgramsAndWavetableToFlash());

    const QList<SimulatedModule::Command> cmds = r.module().commands();
    // One erase and 256 pairs make 513 commands. Pair k holds the data at index 1 + 2k and its
    // flash write at 2 + 2k.
    QCOMPARE(cmds.size(), 1 + 2 * 256);
    QCOMPARE(int(cmds[0].code), int(CodeErase));
    QCOMPARE(cmds[0].payload, QByteArray::fromHex("0501"));
    for (int k = 0; k < 256; ++k) {
        const SimulatedModule::Command &cp = cmds[1 + 2 * k];
        const SimulatedModule::Command &wr = cmds[2 + 2 * k];
        QCOMPARE(int(cp.code), int(CodeCpData));
        QCOMPARE(cp.payload, image.mid(512 * k, 512));
        QCOMPARE(int(wr.code), int(CodeFlashWrite));
        // first sector, sector count, chunk length (16 bits), offset (32 bits)
        QCOMPARE(wr.payload, QByteArray::fromHex("0501") + QByteArray::fromHex("0002") + le32(512 * k));
    }
    // The first two writes once more as literal bytes, so that a mistake in le32() cannot hide in
    // both the expectation and the loop: 05 01, length 00 02 for 512, then offset 0 and offset 00
    // 02 00 00 for 512.
    QCOMPARE(cmds[2].payload, QByteArray::fromHex("0501000200000000"));
    QCOMPARE(cmds[4].payload, QByteArray::fromHex("0501000200020000"));

    // Erase within 30000 ms, every chunk command within 60000 ms.
    QList<int> waits{30000};
    // Two waits for each of the 256 chunks, one for the data and one for the write.
    waits += QList<int>(512, 60000);
    QCOMPARE(r.time.replyWaits(), waits);

    // Both step texts before any progress; progress in bytes of 131072.
    QCOMPARE(spy.texts, QStringList({"Erasing Stm32 Flash ...", "Writing Stm32 Flash ..."}));
    // Index 1 means that just the erase text came earlier; no progress is reported between the two
    // texts.
    QCOMPARE(spy.events.indexOf("text:Writing Stm32 Flash ..."), 1);
    QCOMPARE(spy.progress.size(), 256);
    // Progress counts the bytes done after each chunk: 512 first, 131072 last, out of 0 to 131072.
    for (int k = 0; k < 256; ++k)
        QCOMPARE(spy.progress[k], QList<int>({512 * (k + 1), 0, 131072}));
    // The sector is erased once before all chunks. A second erase would wipe the chunks already
    // written.
    QCOMPARE(r.memories.eraseCount(ProgramSector), 1);
}

void TestBankTransfers::saveFinalizesHeaderEvenWhenWriteFails()
{
    MemoryRig r;
    QVERIFY(r.attached);
    // Version 7 9, a stale checksum and rubbish in the reserved bytes.
    QByteArray stale = handBank(3);
    // The checksum is not stored again after these changes, so the save has to correct the
    // version, the reserved bytes and the checksum together.
    stale[65528] = 7;
    stale[65529] = 9;
    for (int i = 65424; i < 65520; ++i)
        stale[i] = char(0x5A);
    setProgramsFlash(stale);
    r.answerAt(CodeErase, 1, SimulatedModule::Answer::nack());

    DebugLog log;
    QVERIFY(!r.link.saveProgramsAndWavetableToFlash());
    QVERIFY(log.contains("writeToStm32Flash ComStmFlashErase error!"));
    // The erase was refused, yet the global holds the finished bank: the save completes header and
    // checksum in gProgramsFlash before it sends its first command.
    QCOMPARE(programsFlash(), handBank(3));
    QCOMPARE(r.module().commands().size(), 1);
}

// ---------------------------------------------------------------- the two halves of the image

void TestBankTransfers::flashImageOutcomes_data()
{
    // Each row says what is damaged and which half should still be taken. The halves are judged
    // separately, so a refused bank does not keep a sound catalogue out, nor the other way round.
    QTest::addColumn<QString>("bankFault");
    QTest::addColumn<bool>("catalogueFault");
    QTest::addColumn<bool>("bankTaken");
    QTest::addColumn<bool>("catalogueTaken");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("valid") << "" << false << true << true << "";
    QTest::newRow("bad magic") << "magic" << false << false << true << "";
    QTest::newRow("bad terminator") << "terminator" << false << false << true << "";
    QTest::newRow("byte 65531 not zero") << "zero" << false << false << true << "";
    // A wrong checksum is the one fault here that must leave a log line; the header faults are
    // passed over without one.
    QTest::newRow("bad checksum") << "checksum" << false << false << true << "CHECKSUM error!";
    QTest::newRow("refused catalogue") << "" << true << true << false << "";
    QTest::newRow("bad checksum, refused catalogue") << "checksum" << true << false << false << "CHECKSUM error!";
    // The version bytes are not part of the header check: 7 9 loads just like 1 1.
    QTest::newRow("version 7 9") << "version" << false << true << true << "";
}

void TestBankTransfers::flashImageOutcomes()
{
    QFETCH(QString, bankFault);
    QFETCH(bool, catalogueFault);
    QFETCH(bool, bankTaken);
    QFETCH(bool, catalogueTaken);
    QFETCH(QString, logLine);

    MemoryRig r;
    QVERIFY(r.attached);

    QByteArray bank = handBank(4);
    if (bankFault == "magic") {
        // Byte 65526 is the E that ends the magic. The checksum is stored again here and in the
        // next two cases, so that the header alone is the reason for the refusal.
        bank[65526] = 'X';
        BankImages::storeChecksum(bank);
    } else if (bankFault == "terminator") {
        bank[65527] = 1;
        BankImages::storeChecksum(bank);
    } else if (bankFault == "zero") {
        bank[65531] = 1;
        BankImages::storeChecksum(bank);
    } else if (bankFault == "checksum") {
        // Changes the stored checksum itself and leaves the content sound. The cast makes the
        // addition start from 0 to 255, and 255 + 1 is stored as 0.
        bank[65535] = char(uint8_t(bank[65535]) + 1);
    } else if (bankFault == "version") {
        bank[65528] = 7;
        bank[65529] = 9;
        BankImages::storeChecksum(bank);
    }
    QByteArray catalogue = handCatalogue();
    // The offset is 2 * 5034 + 12 + 200 * 20 + 18 = 14098. Family 2 has a count of 0, so the
    // refusal shows that slots beyond a family's count are checked too.
    if (catalogueFault) {
        // pch 128 in an unused slot of family 2 (offset of family 2, slot 200, pch)
        catalogue[2 * 5034 + 12 + 200 * 20 + 18] = char(128);
    }
    r.memories.setProgramImage(bank + catalogue);

    // What memory held before: another bank, another catalogue without names.
    const QByteArray previousBank = handBank(9);
    // Without names and with flavour 1, this catalogue differs from the one in flash in both names
    // and voices, so a kept catalogue and a taken one cannot be confused.
    const QByteArray previousCatalogue = handCatalogue(false, 1);
    setProgramsFlash(previousBank);
    setWavetable(previousCatalogue);

    DebugLog log;
    // The result tells whether the image could be read, not whether its halves were taken: it is
    // true even in the row where both are refused.
    QVERIFY(r.link.loadProgramsAndWavetableFromFlash());

    QCOMPARE(programsFlash(), bankTaken ? bank : previousBank);
    // The family names are the built-in ones in every case.
    QByteArray expected = catalogueTaken ? catalogue : previousCatalogue;
    // Puts the 12-byte name of each family at its place, every 5034 bytes. When the catalogue is
    // refused, this is the one change expected in the old one, whose names were empty.
    for (int f = 0; f < 13; ++f)
        expected.replace(f * 5034, 12, QByteArray(BankImages::familyName(f)).leftJustified(12, '\0'));
    QCOMPARE(wavetable(), expected);
    for (int f = 0; f < 13; ++f)
        QCOMPARE(familyName(uint8_t(f)), QString::fromLatin1(BankImages::familyName(f)));
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));
    // Rows without an expected line must log no error at all.
    QVERIFY(!log.contains("error!") || !logLine.isEmpty());
    QCOMPARE(programs(), QByteArray(65536, '\0'));
}

// Unlike the load of the whole image, this one returns false when the bank is refused, and it logs
// a bad header.
void TestBankTransfers::loadProgramsFromFlash_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("valid") << "" << true << "";
    QTest::newRow("bad header") << "magic" << false << "loadProgramsFromFlash HEADER error!";
    QTest::newRow("bad checksum") << "checksum" << false << "CHECKSUM error!";
    QTest::newRow("read refused") << "nack" << false << "readFromStm32Flash error!";
}

void TestBankTransfers::loadProgramsFromFlash()
{
    QFETCH(QString, fault);
    QFETCH(bool, result);
    QFETCH(QString, logLine);

    MemoryRig r;
    QVERIFY(r.attached);
    QByteArray bank = handBank(5);
    if (fault == "magic") {
        bank[65520] = 'W';
        BankImages::storeChecksum(bank);
    } else if (fault == "checksum") {
        // One bit of the programs is changed while the stored checksum stays, which is damage in
        // the content, not in the header.
        bank[100] = char(uint8_t(bank[100]) ^ 1);
    } else if (fault == "nack") {
        // By the time of the 64th read, 63 chunks have already arrived. The test can thus see
        // whether part of a bank gets into the global.
        r.answerAt(CodeFlashRead, 64, SimulatedModule::Answer::nack());
    }
    r.memories.setProgramImage(bank + handCatalogue());
    const QByteArray previous = handBank(6);
    setProgramsFlash(previous);

    DebugLog log;
    QCOMPARE(r.link.loadProgramsFromFlash(), result);
    // After any failure the previous bank must be there whole, so received chunks must not go into
    // gProgramsFlash before the bank has been accepted.
    QCOMPARE(programsFlash(), result ? bank : previous);
    if (!logLine.isEmpty())
        QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n').right(400)));
    // Only the bank half is read; the catalogue is not touched.
    QCOMPARE(r.module().commands().size(), fault == "nack" ? 64 : 128);
    // The last command must be for the last chunk tried. In the refused row that is chunk 64, at
    // 0x08020000 + 512 * 63 = 0x08027E00.
    QCOMPARE(r.module().commands().last().payload.mid(0, 4),
             le32(ProgramAddr + 512 * (r.module().commands().size() - 1)));
    QCOMPARE(wavetable(), QByteArray(65536, '\0'));
}

// ---------------------------------------------------------------- RAM bank

void TestBankTransfers::ramBank_data()
{
    // The RAM load checks the magic and the zero bytes but not the checksum, so a bank that the
    // flash load would refuse for its sum is accepted here.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("taken");
    QTest::newRow("valid") << "" << true;
    QTest::newRow("wrong checksum is accepted") << "checksum" << true;
    QTest::newRow("version 7 9 is accepted") << "version" << true;
    QTest::newRow("bad magic") << "magic" << false;
    QTest::newRow("byte 65530 not zero") << "zero" << false;
}

void TestBankTransfers::ramBank()
{
    QFETCH(QString, fault);
    QFETCH(bool, taken);

    MemoryRig r;
    QVERIFY(r.attached);
    QByteArray bank = handBank(7);
    if (fault == "checksum")
        bank[65532] = char(0x77);
    else if (fault == "version")
        bank.replace(65528, 2, QByteArray::fromHex("0709"));
    else if (fault == "magic")
        bank[65521] = 'm';
    else if (fault == "zero")
        bank[65530] = 1;
    r.memories.programRam() = bank;
    const QByteArray previous = handBank(8);
    setPrograms(previous);

    DebugLog log;
    QCOMPARE(r.link.loadProgramsFromRam(), taken);
    QCOMPARE(programs(), taken ? bank : previous);
    // The header line must appear exactly when the bank is refused, in both directions.
    QCOMPARE(log.contains("loadProgramsFromRam HEADER error!"), !taken);
    QVERIFY(!log.contains("CHECKSUM"));

    const QList<SimulatedModule::Command> cmds = r.module().commands();
    QCOMPARE(cmds.size(), 128);
    for (int k = 0; k < cmds.size(); ++k) {
        QCOMPARE(int(cmds[k].code), int(CodeRamRead));
        // RAM reads carry an offset counted from 0, while flash reads carry an absolute address.
        QCOMPARE(cmds[k].payload, le32(512 * k) + le32(512));
    }
    QCOMPARE(r.time.replyWaits(), QList<int>(128, 5000));
    QCOMPARE(programsFlash(), QByteArray(65536, '\0'));
}

// ---------------------------------------------------------------- chunk sizes

void TestBankTransfers::readChunksByPacketSize_data()
{
    // Expected values for 65536 bytes. A packet of 100 gives 655 full chunks, or 65500 bytes, and
    // a last one of 36; a packet of 1000 gives 65 full chunks and a last one of 536.
    QTest::addColumn<int>("packet");
    QTest::addColumn<int>("commands");
    QTest::addColumn<int>("lastOffset");
    QTest::addColumn<int>("lastLength");
    QTest::newRow("100") << 100 << 656 << 65500 << 36;
    QTest::newRow("512") << 512 << 128 << 65024 << 512;
    QTest::newRow("1000") << 1000 << 66 << 65000 << 536;
    QTest::newRow("32768") << 32768 << 2 << 32768 << 32768;
    // Never more than one frame's payload, whatever the module tells.
    QTest::newRow("32769") << 32769 << 2 << 32768 << 32768;
    QTest::newRow("65535") << 65535 << 2 << 32768 << 32768;
}

void TestBankTransfers::readChunksByPacketSize()
{
    QFETCH(int, packet);
    QFETCH(int, commands);
    QFETCH(int, lastOffset);
    QFETCH(int, lastLength);

    MemoryRig r{uint16_t(packet)};
    QVERIFY(r.attached);
    // The packet size is kept as the module told it, even above 32768, so the limit has to be
    // applied in the transfer itself.
    QCOMPARE(int(gModuleInfo.PacketSize), packet);
    const QByteArray bank = handBank(10);
    r.memories.programRam() = bank;

    QVERIFY(r.link.loadProgramsFromRam());
    QCOMPARE(programs(), bank);
    const QList<SimulatedModule::Command> cmds = r.module().commands();
    QCOMPARE(cmds.size(), commands);
    QCOMPARE(cmds.last().payload, le32(uint32_t(lastOffset)) + le32(uint32_t(lastLength)));
    // Each read must start where the one before ended. Together with the final sum of 65536, this
    // rules out gaps, overlaps and reads past the bank.
    uint32_t expectedOffset = 0;
    for (const SimulatedModule::Command &c : cmds) {
        QCOMPARE(u32(c.payload, 0), expectedOffset);
        expectedOffset += u32(c.payload, 4);
    }
    QCOMPARE(expectedOffset, 65536u);
}

void TestBankTransfers::writeChunksByPacketSize_data()
{
    // Expected values for 131072 bytes. A packet of 100 gives 1310 full chunks and one of 72; 5000
    // gives 26 full chunks and one of 1072; 40000 is cut to 32768 and gives 4.
    QTest::addColumn<int>("packet");
    QTest::addColumn<int>("chunks");
    QTest::addColumn<int>("lastLength");
    QTest::newRow("100") << 100 << 1311 << 72;
    QTest::newRow("4096") << 4096 << 32 << 4096;
    QTest::newRow("5000") << 5000 << 27 << 1072;
    QTest::newRow("32768") << 32768 << 4 << 32768;
    QTest::newRow("40000") << 40000 << 4 << 32768;
}

void TestBankTransfers::writeChunksByPacketSize()
{
    QFETCH(int, packet);
    QFETCH(int, chunks);
    QFETCH(int, lastLength);

    MemoryRig r{uint16_t(packet)};
    QVERIFY(r.attached);
    setProgramsFlash(handBank(11));
    setWavetable(handCatalogue());
    Spy spy(r.link);

    QVERIFY(r.link.saveProgramsAndWavetableToFlash());
    QCOMPARE(r.memories.programImage(), handBank(11) + handCatalogue());
    const QList<SimulatedModule::Command> cps = r.module().commands(CodeCpData);
    const QList<SimulatedModule::Command> writes = r.module().commands(CodeFlashWrite);
    QCOMPARE(cps.size(), chunks);
    QCOMPARE(writes.size(), chunks);
    QCOMPARE(cps.last().payload.size(), lastLength);
    // The length goes out as 16 bits, low byte first: 1072 is 30 04 and 32768 is 00 80. The offset
    // of the last chunk is whatever precedes it, such as 131072 - 1072 = 130000.
    QCOMPARE(writes.last().payload, QByteArray::fromHex("0501") + QByteArray(1, char(lastLength & 0xFF))
                                        + QByteArray(1, char(lastLength >> 8)) + le32(uint32_t(131072 - lastLength)));
    QCOMPARE(spy.progress.size(), chunks);
    QCOMPARE(spy.progress.last(), QList<int>({131072, 0, 131072}));
}

// Both directions have to cut the packet of 40000 to the same 32768 bytes; the whole image is then
// read back in four commands.
void TestBankTransfers::roundTripWithPacketAboveFramePayload()
{
    MemoryRig r(40000);
    QVERIFY(r.attached);
    setProgramsFlash(handBank(12));
    setWavetable(handCatalogue());
    QVERIFY(r.link.saveProgramsAndWavetableToFlash());
    std::memset(&gProgramsFlash, 0, sizeof(TPrograms));
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    QVERIFY(r.link.loadProgramsAndWavetableFromFlash());
    QCOMPARE(programsFlash(), handBank(12));
    QCOMPARE(wavetable(), handCatalogue());
    for (const SimulatedModule::Command &c : r.module().commands(CodeFlashRead))
        QCOMPARE(u32(c.payload, 4), 32768u);
}

// ---------------------------------------------------------------- failures

void TestBankTransfers::shortReplyFailsRead_data()
{
    // The row names the read to be spoiled, counted from 1, and how many of its 512 bytes are left
    // in the answer.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("bytes");
    QTest::newRow("RAM, first chunk empty") << "ram" << 1 << 0;
    QTest::newRow("RAM, chunk 3 one byte short") << "ram" << 3 << 511;
    QTest::newRow("RAM, last chunk short") << "ram" << 128 << 100;
    QTest::newRow("flash image, chunk 1 short") << "image" << 1 << 511;
    QTest::newRow("flash image, chunk 200 empty") << "image" << 200 << 0;
    QTest::newRow("flash bank, last chunk short") << "bank" << 128 << 1;
}

void TestBankTransfers::shortReplyFailsRead()
{
    QFETCH(QString, operation);
    QFETCH(int, nth);
    QFETCH(int, bytes);

    MemoryRig r;
    QVERIFY(r.attached);
    r.memories.programRam() = handBank(13);
    r.memories.setProgramImage(handBank(13) + handCatalogue());
    // Earlier frames have left other bytes in the reply buffer: the previous
    // chunk's, which must not be taken for the missing ones.
    const uint8_t code = operation == "ram" ? CodeRamRead : CodeFlashRead;
    // The lambda runs later, when the module answers the chosen command, so it takes the byte
    // count by value. The answer keeps its form as a reply and loses just the end of its data.
    r.changeAnswerAt(code, nth, [bytes](SimulatedModule::Answer &a) { a.data.truncate(bytes); });

    const QByteArray previousBank = handBank(14);
    const QByteArray previousCatalogue = handCatalogue(false, 2);
    setPrograms(previousBank);
    setProgramsFlash(previousBank);
    setWavetable(previousCatalogue);

    DebugLog log;
    bool ok = true;
    if (operation == "ram")
        ok = r.link.loadProgramsFromRam();
    else if (operation == "image")
        ok = r.link.loadProgramsAndWavetableFromFlash();
    else
        ok = r.link.loadProgramsFromFlash();
    QVERIFY(!ok);
    // Lets a further read or a repeat reach the log first, so that the count below would show it.
    settle();
    QCOMPARE(r.module().commands().size(), nth);
    // All three globals are checked whatever the operation: a read that fails at its last chunk
    // must not have changed any of them.
    QCOMPARE(programs(), previousBank);
    QCOMPARE(programsFlash(), previousBank);
    QCOMPARE(wavetable(), previousCatalogue);
    QVERIFY(log.contains("short reply"));
}

void TestBankTransfers::refusalStopsSave_data()
{
    // The command count follows from the order of sending: data chunk n is command 2n and write n
    // is command 2n + 1. So chunk 100 stops at 200, write 37 at 75 and write 256 at 513.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("silence");
    QTest::addColumn<int>("commands");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("NACK to the erase") << int(CodeErase) << 1 << false << 1 << "writeToStm32Flash ComStmFlashErase error!";
    QTest::newRow("NACK to the first chunk") << int(CodeCpData) << 1 << false << 2 << "writeToStm32Flash ComCpData error!";
    QTest::newRow("NACK to the first write") << int(CodeFlashWrite) << 1 << false << 3
                                             << "writeToStm32Flash ComStmFlashWrite error!";
    QTest::newRow("NACK to chunk 100") << int(CodeCpData) << 100 << false << 200 << "writeToStm32Flash ComCpData error!";
    QTest::newRow("NACK to write 37") << int(CodeFlashWrite) << 37 << false << 75
                                      << "writeToStm32Flash ComStmFlashWrite error!";
    QTest::newRow("NACK to the last write") << int(CodeFlashWrite) << 256 << false << 513
                                            << "writeToStm32Flash ComStmFlashWrite error!";
    QTest::newRow("no answer to chunk 5") << int(CodeCpData) << 5 << true << 10 << "writeToStm32Flash ComCpData error!";
}

void TestBankTransfers::refusalStopsSave()
{
    QFETCH(int, code);
    QFETCH(int, nth);
    QFETCH(bool, silence);
    QFETCH(int, commands);
    QFETCH(QString, logLine);

    MemoryRig r;
    QVERIFY(r.attached);
    setProgramsFlash(handBank(15));
    setWavetable(handCatalogue());
    // A NACK and a missing answer must end the save in the same way; the rows differ in what the
    // module does, not in what is expected of the editor.
    r.answerAt(uint8_t(code), nth, silence ? SimulatedModule::Answer::silence() : SimulatedModule::Answer::nack());
    Spy spy(r.link);

    DebugLog log;
    QVERIFY(!r.link.saveProgramsAndWavetableToFlash());
    settle();
    QVERIFY(log.contains(logLine));

    // Nothing repeated, nothing sent after the refused command.
    const QList<SimulatedModule::Command> cmds = r.module().commands();
    QCOMPARE(cmds.size(), commands);
    QCOMPARE(int(cmds.last().code), code);
    // After the erase at index 0, odd indexes hold data and even ones flash writes. A repeated
    // command would break this alternation.
    for (int i = 1; i < cmds.size(); ++i)
        QCOMPARE(int(cmds[i].code), i % 2 ? int(CodeCpData) : int(CodeFlashWrite));
    QCOMPARE(r.module().commands(CodeErase).size(), 1);
    // Progress only for the chunks whose write was acknowledged; what was
    // written before stays written.
    const int written = int(r.module().commands(CodeFlashWrite).size()) - (code == CodeFlashWrite ? 1 : 0);
    // When a data chunk is refused, every write sent so far was acknowledged; when a write is
    // refused, the last one does not count. NACK to write 37 leaves 36 progress reports.
    QCOMPARE(spy.progress.size(), written);
    QCOMPARE(r.memories.programImage().left(512 * written), (handBank(15) + handCatalogue()).left(512 * written));
    // The chunk after the last acknowledged one still reads as erased flash, so the refused
    // command left nothing behind.
    if (written < 256)
        QCOMPARE(r.memories.programImage().mid(512 * written, 512), QByteArray(512, char(0xFF)));
}

void TestBankTransfers::refusalStopsFlashRead_data()
{
    // Chunk 129 is the first of the catalogue, since the bank fills 65536 / 512 = 128 chunks. That
    // row has received a complete, valid bank and must still not take it.
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("silence");
    QTest::newRow("NACK to the first chunk") << 1 << false;
    QTest::newRow("NACK to chunk 129") << 129 << false;
    QTest::newRow("NACK to the last chunk") << 256 << false;
    QTest::newRow("no answer to chunk 7") << 7 << true;
}

void TestBankTransfers::refusalStopsFlashRead()
{
    QFETCH(int, nth);
    QFETCH(bool, silence);

    MemoryRig r;
    QVERIFY(r.attached);
    r.memories.setProgramImage(handBank(16) + handCatalogue());
    r.answerAt(CodeFlashRead, nth, silence ? SimulatedModule::Answer::silence() : SimulatedModule::Answer::nack());
    const QByteArray previousBank = handBank(17);
    const QByteArray previousCatalogue = handCatalogue(false, 3);
    setProgramsFlash(previousBank);
    setWavetable(previousCatalogue);

    DebugLog log;
    QVERIFY(!r.link.loadProgramsAndWavetableFromFlash());
    settle();
    QCOMPARE(r.module().commands().size(), nth);
    QVERIFY(log.contains("readFromStm32Flash ACKNOLEDGE error!"));
    QVERIFY(log.contains("readFromStm32Flash error!"));
    // Nothing taken, not even the family names.
    QCOMPARE(programsFlash(), previousBank);
    // The family names are set after the image has been read completely. A failed read leaves even
    // the empty names of this catalogue as they were.
    QCOMPARE(wavetable(), previousCatalogue);
}

void TestBankTransfers::notificationsDuringSave_data()
{
    // The rows place a notification at three moments: before the module's answer, just after it,
    // and in the same MIDI message. In each case the editor must not take it for the answer or
    // lose the real one.
    TransferNotices::addColumns();

    const int pc = MidiFrame::InfoProgramChange;
    const int cc = MidiFrame::InfoControlChange;
    QTest::newRow("program change while the erase runs") << int(CodeErase) << 1 << pc << TransferNotices::BeforeAnswer;
    QTest::newRow("program change during chunk 5") << int(CodeCpData) << 5 << pc << TransferNotices::BeforeAnswer;
    QTest::newRow("control change during a flash write") << int(CodeFlashWrite) << 9 << cc
                                                         << TransferNotices::BeforeAnswer;
    QTest::newRow("program change just after an ACK") << int(CodeCpData) << 40 << pc << TransferNotices::AfterAnswer;
    QTest::newRow("control change just after the last ACK") << int(CodeFlashWrite) << 256 << cc
                                                            << TransferNotices::AfterAnswer;
    QTest::newRow("control change in the ACK's message") << int(CodeFlashWrite) << 100 << cc
                                                         << TransferNotices::WithAnswer;
    QTest::newRow("program change in the ACK's message") << int(CodeCpData) << 1 << pc << TransferNotices::WithAnswer;
}

void TestBankTransfers::notificationsDuringSave()
{
    QFETCH(int, code);
    QFETCH(int, nth);
    QFETCH(int, notice);
    QFETCH(TransferNotices::Timing, timing);

    MemoryRig r;
    QVERIFY(r.attached);
    setProgramsFlash(handBank(18));
    setWavetable(handCatalogue());
    // A player plays on the module's own input while the bank is saved: the
    // notification is announced, and the save goes on to its end.
    TransferNotices::schedule(r, uint8_t(code), nth, uint8_t(notice), timing);
    TransferNotices notices(r.link);

    QVERIFY(r.link.saveProgramsAndWavetableToFlash());
    settle();
    // Compared with the globals after the save, which hold the finished bank and the catalogue
    // that were sent.
    QCOMPARE(r.memories.programImage(), programsFlash() + wavetable());
    // One erase and 256 pairs, as in an undisturbed save: the notification causes no repeat and no
    // extra command.
    QCOMPARE(r.module().commands().size(), 1 + 256 * 2);
    // A notification just after the last answer may still be on its way.
    QTRY_COMPARE(notices.announced, QList<QByteArray>{TransferNotices::announcement(uint8_t(notice))});
    // The notification's text among the save's own step texts.
    const QString noticeText = QString::fromUtf8(TransferNotices::payload(uint8_t(notice)));
    // The count is checked before the text is removed, because removeAll() would also hide a
    // second announcement.
    QCOMPARE(notices.texts.count(noticeText), 1);
    notices.texts.removeAll(noticeText);
    QCOMPARE(notices.texts, QStringList({"Erasing Stm32 Flash ...", "Writing Stm32 Flash ..."}));
}

void TestBankTransfers::textEndsWrite()
{
    MemoryRig r;
    QVERIFY(r.attached);
    setProgramsFlash(handBank(18));
    // A text of the module arrives while the editor waits for the answer to
    // the fifth chunk; the answer follows later. A text is no answer.
    SimulatedModule *module = &r.module();
    // The handler runs when the fifth data chunk is answered: it sends the text at once and puts
    // the real answer off, so the text is the first thing the waiting editor receives.
    r.changeAnswerAt(CodeCpData, 5, [module](SimulatedModule::Answer &a) {
        module->sendInfo(QStringLiteral("Busy"));
        a.after(1000);
    });
    QSignalSpy received(&r.link, &QMidiUtils::midiCommandReceived);

    DebugLog log;
    QVERIFY(!r.link.saveProgramsAndWavetableToFlash());
    settle();
    QVERIFY(log.contains("writeToStm32Flash ComCpData error!"));
    // One erase, four complete pairs and the fifth chunk make 10 commands. Its flash write is
    // never sent, because the wait ended without an acknowledgement.
    QCOMPARE(r.module().commands().size(), 1 + 4 * 2 + 1);
    // The text was announced all the same.
    bool seen = false;
    // The first argument of the signal is the command code. Other announcements may be in the
    // list, so one with 0x30 is enough.
    for (const QList<QVariant> &args : received)
        seen = seen || args[0].value<uint8_t>() == 0x30;
    QVERIFY(seen);
}

// ---------------------------------------------------------------- the primitives

void TestBankTransfers::sectorsAboveOneByteRefused_data()
{
    // Sector and count each take one byte in the erase command. Cut to that size, sector 256 would
    // become 0 and sector 300 would become 44, so a wrong part of the flash would be erased.
    QTest::addColumn<int>("sectorIni");
    QTest::addColumn<int>("sectorNum");
    QTest::newRow("first sector 256") << 256 << 1;
    QTest::newRow("count 256") << 0 << 256;
    QTest::newRow("both above") << 300 << 300;
    QTest::newRow("65535") << 65535 << 1;
}

void TestBankTransfers::sectorsAboveOneByteRefused()
{
    QFETCH(int, sectorIni);
    QFETCH(int, sectorNum);

    MemoryRig r;
    QVERIFY(r.attached);
    QByteArray data(1024, '\x11');
    Spy spy(r.link);
    DebugLog log;
    QVERIFY(!r.link.writeToStm32Flash(reinterpret_cast<uint8_t *>(data.data()), uint32_t(data.size()),
                                      uint16_t(sectorIni), uint16_t(sectorNum)));
    settle();
    // The refusal comes before the first command and also before the first step text, so the user
    // sees no erase announced.
    QVERIFY(r.module().commands().isEmpty());
    QVERIFY(spy.events.isEmpty());
    QCOMPARE(log.matching("do not fit the erase command").size(), 1);
    // Checks every one of these sectors, not just the requested one, since a shortened number
    // would point to another sector.
    for (int s = 0; s < 12; ++s)
        QCOMPARE(r.memories.eraseCount(s), 0);
}

void TestBankTransfers::writeSizeZeroOnlyErases()
{
    MemoryRig r;
    QVERIFY(r.attached);
    // Fills the 32 KB of sectors 0 and 1 with a known byte, so that the erase becomes visible as
    // 0xFF.
    r.memories.setFlashAt(0x08000000, QByteArray(0x8000, '\x42'));
    Spy spy(r.link);
    // With size 0 the data pointer is not read, so null is allowed. The erase still runs, both
    // step texts are sent, and no progress follows.
    QVERIFY(r.link.writeToStm32Flash(nullptr, 0, 0, 2));
    QCOMPARE(r.codes(), QList<int>({CodeErase}));
    QCOMPARE(r.module().commands()[0].payload, QByteArray::fromHex("0002"));
    QCOMPARE(spy.texts, QStringList({"Erasing Stm32 Flash ...", "Writing Stm32 Flash ..."}));
    QVERIFY(spy.progress.isEmpty());
    QCOMPARE(r.memories.flashAt(0x08000000, 0x8000), QByteArray(0x8000, char(0xFF)));

    // 255 still fits in one byte: the command goes out as it is (and this
    // module has no such sectors).
    r.module().clearLog();
    QVERIFY(!r.link.writeToStm32Flash(nullptr, 0, 255, 255));
    QCOMPARE(r.module().commands()[0].payload, QByteArray::fromHex("ffff"));
}

void TestBankTransfers::writeOffsetAndTimeouts()
{
    MemoryRig r;
    QVERIFY(r.attached);
    QByteArray data(1024, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 3);
    Spy spy(r.link);
    // Sector 4, one sector, offset 2048, timeout 777. The timeout applies to the data and write
    // commands, while the erase keeps its own 30000 ms.
    QVERIFY(r.link.writeToStm32Flash(reinterpret_cast<uint8_t *>(data.data()), 1024, 4, 1, 2048, 777));
    QCOMPARE(r.time.replyWaits(), QList<int>({30000, 777, 777, 777, 777}));
    const QList<SimulatedModule::Command> writes = r.module().commands(CodeFlashWrite);
    QCOMPARE(writes.size(), 2);
    // The offset in the command already includes the starting offset: 2048 is 00 08 00 00, and the
    // second chunk, at 2560, is 00 0a 00 00.
    QCOMPARE(writes[0].payload, QByteArray::fromHex("0401000200080000"));
    QCOMPARE(writes[1].payload, QByteArray::fromHex("04010002000a0000"));
    // Progress carries the offset reached.
    QCOMPARE(spy.progress, QList<QList<int>>({{2560, 0, 1024}, {3072, 0, 1024}}));
    QCOMPARE(r.memories.flashAt(0x08010000 + 2048, 1024), data);
}

void TestBankTransfers::readSizeZeroSendsNothing()
{
    MemoryRig r;
    QVERIFY(r.attached);
    uint8_t byte = 0x33;
    QVERIFY(r.link.readFromStm32Flash(&byte, 0, ProgramAddr));
    r.link.closePorts();
    // Reading nothing succeeds even with the ports closed, because no command is needed.
    QVERIFY(r.link.readFromStm32Flash(&byte, 0, ProgramAddr));
    QVERIFY(r.module().commands().isEmpty());
    QCOMPARE(byte, uint8_t(0x33));

    // A packet size of 0 refuses before the first chunk.
    QVERIFY(r.rig.attach(r.link));
    // Chunks of 0 bytes would never get through the data, so the transfers have to refuse this
    // value instead of looping.
    gModuleInfo.PacketSize = 0;
    DebugLog log;
    QVERIFY(!r.link.readFromStm32Flash(&byte, 1, ProgramAddr));
    QVERIFY(!r.link.loadProgramsFromRam());
    QCOMPARE(log.matching("PacketSize == 0 error!").size(), 2);
    QVERIFY(r.module().commands().isEmpty());

    // A write has erased its range by then.
    QVERIFY(!r.link.writeToStm32Flash(&byte, 1, 5, 1));
    // The erase comes before the packet size is looked at, so here a failed write has already
    // cleared its sector. Callers cannot count on the old content after a failure.
    QCOMPARE(r.codes(), QList<int>({CodeErase}));
    QCOMPARE(log.matching("PacketSize == 0 error!").size(), 3);
}

void TestBankTransfers::readTimeoutPerChunk()
{
    MemoryRig r;
    QVERIFY(r.attached);
    // 1500 bytes need three reads, of 512, 512 and 476 bytes, so the given timeout must appear
    // three times, not once for the whole transfer.
    const QByteArray content = handBank(19).left(1500);
    r.memories.setFlashAt(0x08004000, content);
    QByteArray dest(1500, '\0');
    QVERIFY(r.link.readFromStm32Flash(reinterpret_cast<uint8_t *>(dest.data()), 1500, 0x08004000, 1234));
    QCOMPARE(dest, content);
    QCOMPARE(r.time.replyWaits(), QList<int>({1234, 1234, 1234}));
    QCOMPARE(r.module().commands().last().payload, le32(0x08004000 + 1024) + le32(476));
}

void TestBankTransfers::bankOperationsNeedConnection()
{
    MemoryRig r;
    QVERIFY(r.attached);
    // Clears the flag alone and leaves the ports open. The bank operations must therefore look at
    // the flag, since a command sent anyway would still reach the module's log.
    r.link.connected = false;
    setProgramsFlash(handBank(20));
    Spy spy(r.link);
    QVERIFY(!r.link.loadProgramsFromRam());
    QVERIFY(!r.link.loadProgramsAndWavetableFromFlash());
    QVERIFY(!r.link.loadProgramsFromFlash());
    QVERIFY(!r.link.saveProgramsAndWavetableToFlash());
    settle();
    QVERIFY(r.module().commands().isEmpty());
    // No step text and no notConnected signal: these operations just return false.
    QVERIFY(spy.events.isEmpty());
    // Refused before anything is done: the flash image is not finalised.
    QCOMPARE(programsFlash(), handBank(20));
    QCOMPARE(wavetable(), QByteArray(65536, '\0'));
}

void TestBankTransfers::writeWithoutConnection()
{
    MemoryRig r;
    QVERIFY(r.attached);
    r.link.closePorts();
    QByteArray data(16, '\x01');
    Spy spy(r.link);
    DebugLog log;
    QVERIFY(!r.link.writeToStm32Flash(reinterpret_cast<uint8_t *>(data.data()), 16, 5, 1));
    // The primitive behaves differently from the bank operations: it announces the erase first and
    // reports the missing connection when the command cannot be sent.
    QCOMPARE(spy.events, QStringList({"text:Erasing Stm32 Flash ...", "notConnected"}));
    QVERIFY(log.contains("writeToStm32Flash ComStmFlashErase error!"));
    QVERIFY(r.module().commands().isEmpty());
    // A command that was not sent must not be waited for either; otherwise the editor would stand
    // still for the 30000 ms of the erase.
    QVERIFY(r.time.replyWaits().isEmpty());
}

// Creates a core application without a user interface, which supplies the event loop that settle()
// and the queued signals need.
QTEST_GUILESS_MAIN(TestBankTransfers)
#include "tst_banktransfers.moc"
