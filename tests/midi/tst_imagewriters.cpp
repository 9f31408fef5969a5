// The image writers against the simulated module and its memories: loader,
// application and DSP firmware into the controller's flash, PCM and
// parameter images streamed into the DSP flash.

#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "debuglog.h"
#include "memoryrig.h"
#include "oddfiles.h"
#include "moduleinfo.h"
#include "privatesettings.h"
#include "testimages.h"

using TestImages::Controller;

namespace {

// The command bytes as the simulated module sees them in Command::code. They serve three purposes
// here: keys for setHandler, script and answerAt, filters for commands(code), and expected values
// in the command sequences.
constexpr uint8_t CodeIdentify = 0x02;
// A chunk of a controller image takes two commands: CodeCpData carries its bytes and
// CodeStmFlashWrite commits them. The counts in controllerWrite rest on this pairing.
constexpr uint8_t CodeCpData = 0x03;
constexpr uint8_t CodeStmFlashErase = 0x05;
constexpr uint8_t CodeStmFlashWrite = 0x06;
constexpr uint8_t CodeSamChipErase = 0x08;
constexpr uint8_t CodeWriteStart = 0x09;
constexpr uint8_t CodeData = 0x0A;
constexpr uint8_t CodeEnd = 0x0B;
constexpr uint8_t CodeNextBlock = 0x0C;

// Where both the PCM and the parameter image begin in the DSP flash. CodeWriteStart carries it
// with the lowest byte first, so 0x80000 appears in the tests as the payload 00 00 08 00.
constexpr uint32_t DspImageAddress = 0x80000;

// The whole list of texts of a successful controller write, in order. A write that fails on a
// refused command must not reach "Done"; the DSP writers have their own texts and report no
// "Done".
const QStringList StmSteps{"Erasing Stm32 Flash ...", "Writing Stm32 Flash ...", "Done"};

// The three images that go into the controller's flash. The data tables hold them as int, which
// QFETCH can read without registering the enum as a metatype, and the tests cast them back with
// Kind(kind).
enum Kind { Loader, Application, SamFirmware };

// Everything the link reports to the window.
struct Reports : QObject {
    // Has to exist before the write starts, as earlier signals are not replayed. The Reports
    // object is the context of both connections, so they end with it and its lists are not touched
    // afterwards.
    explicit Reports(QMidiUtils &link)
    {
        // Each report is kept as a triple of value, minimum and maximum. A finished write of 512
        // bytes therefore ends in {512, 0, 512}.
        connect(&link, &QMidiUtils::updateProgress, this,
                [this](int v, int min, int max) { progress.append({v, min, max}); });
        connect(&link, &QMidiUtils::infoMessage, this, [this](const QString &m) { texts.append(m); });
    }
    QList<QList<int>> progress;
    QStringList texts;
};

// A link on the simulated module with its memories; the module also answers
// the identification from them, so that the application write can connect.
struct Rig : MemoryRig {
    // The defaults suit tests that do not depend on chunking. Tests that do pass their own packet
    // size, and tests that measure real time pass a smaller divisor, which makes link time run
    // less fast.
    explicit Rig(uint16_t packetSize = 1024, int divisor = MemoryRig::DefaultDivisor)
        : MemoryRig(packetSize, divisor)
    {
        // The answer is worked out at each identification, so a test may set the identification
        // field after construction and still steer the next connection. The handler holds this, so
        // a Rig has to stay at the address where it was built.
        rig.module().setHandler(CodeIdentify, [this](const SimulatedModule::Command &) {
            return SimulatedModule::Answer::ack(identification.isEmpty() ? memories.moduleInfo() : identification);
        });
    }

    // The expected place of an image, taken from the memories' layout and not from gModuleInfo.
    // That keeps it independent of what the link has parsed, and of what a test has put into the
    // identification.
    SimulatedMemories::Area area(Kind kind) const
    {
        const SimulatedMemories::Layout &l = memories.layout();
        return kind == Loader ? l.loader : kind == Application ? l.app : l.sam;
    }

    // What the module answers to the next identifications (empty: its own
    // layout).
    QByteArray identification;
};

// Builds an image that the writer of the same kind accepts, provided the size is large enough. The
// seed varies the controller images; the DSP firmware ignores it and depends on the size alone.
QByteArray imageOf(Kind kind, int size, uint32_t seed = 1)
{
    switch (kind) {
    case Loader:
        return TestImages::controllerImage(Controller::Loader, size, seed);
    case Application:
        return TestImages::controllerImage(Controller::Application, size, seed);
    case SamFirmware:
        return TestImages::samFirmware(size, 50);
    }
    // Reached for a value outside the enum, which a cast from a wrong table entry could produce.
    // The empty image then fails the test's own expectations.
    return {};
}

// The name doubles as the line the writer logs on entry: controllerWrite and emptyAndNullFiles
// compare the log with it. Changing a string here breaks those comparisons as well as the row
// names.
const char *writerName(Kind kind)
{
    return kind == Loader ? "writeLoader" : kind == Application ? "writeApplication" : "writeSamFirmware";
}

// Calls the writer for the kind. The loader and the firmware go over the link as it stands and
// fail when its ports are closed. The application writer makes its own connection from the two
// port names, which are given here in lower and in upper case.
bool write(QMidiUtils &link, Kind kind, QFile *file)
{
    switch (kind) {
    case Loader:
        return link.writeLoader(file);
    case Application:
        return link.writeApplication(file, QStringLiteral("vorpel zor"), QStringLiteral("VORPEL ZOR"));
    case SamFirmware:
        return link.writeSamFirmware(file);
    }
    return false;
}

// An open file holding `bytes`, positioned at 0.
struct ImageFile {
    // A file that could not be written stays closed, as a constructor has no result to return.
    // Tests for which a closed file would look like an expected refusal should check isOpen()
    // first.
    explicit ImageFile(const QByteArray &bytes, const QString &name = QStringLiteral("image.bin"))
        : file(dir.filePath(name))
    {
        if (TestImages::writeFile(file.fileName(), bytes))
            file.open(QIODevice::ReadOnly);
    }
    // The order of these members matters. The directory has to exist before the file's path is
    // formed from it, and in destruction the file is closed before the directory is removed.
    QTemporaryDir dir;
    QFile file;
};

// Two bytes, lowest first, as the identification block stores its sector numbers: 8 becomes 08 00.
// Higher bits of the value are dropped.
QByteArray u16(int value)
{
    QByteArray b(2, '\0');
    b[0] = char(value & 0xFF);
    b[1] = char((value >> 8) & 0xFF);
    return b;
}

// Four bytes, lowest first, for the addresses and sizes of the identification block. The address
// 0x08004000 becomes 00 40 00 08.
QByteArray u32(uint32_t value)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((value >> (8 * i)) & 0xFF);
    return b;
}

// Offsets of an area's fields in the 60-byte identification block.
int areaOffset(Kind kind)
{
    // An area takes 12 bytes: two for the first sector, two for the sector count, four for the
    // address and four for the size. The loader's is at 4..15, the DSP firmware's at 16..27 and
    // the application's at 28..39, which is not the order of the enum.
    return kind == Loader ? 4 : kind == SamFirmware ? 16 : 28;
}

// An identification block with one area replaced.
QByteArray withArea(QByteArray info, Kind kind, int sectorIni, int sectorNum, uint32_t address, uint32_t size)
{
    // Each replacement is as long as what it replaces, so the block keeps its size and the other
    // areas their places. For the application the first sector goes to 28, the count to 30, the
    // address to 32 and the size to 36.
    const int at = areaOffset(kind);
    info.replace(at, 2, u16(sectorIni));
    info.replace(at + 2, 2, u16(sectorNum));
    info.replace(at + 4, 4, u32(address));
    info.replace(at + 8, 4, u32(size));
    return info;
}

// Puts a block into gModuleInfo directly, as if the module had been identified with it earlier.
// Call it after the Rig is built, because building the Rig fills gModuleInfo too.
void setModuleInfo(const QByteArray &info)
{
    // Guards the memcpy below, which copies a fixed number of bytes. On a mismatch QCOMPARE marks
    // the test as failed and returns from this helper alone; the calling test goes on with the old
    // gModuleInfo.
    QCOMPARE(info.size(), int(sizeof(TModuleInfo)));
    std::memcpy(&gModuleInfo, info.constData(), sizeof(TModuleInfo));
}

// Heap in use right now (glibc: arena and mapped blocks).
qint64 heapInUse()
{
    // Both figures are needed: glibc serves large requests from separate mappings, which uordblks
    // does not count. An image buffer of several megabytes would show up in hblkhd.
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

} // namespace

// Each slot has a Rig of its own, so flash contents, command logs and scripted answers do not
// carry over between rows. What the tests do share is the global gModuleInfo, which cleanup()
// resets. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class TestImageWriters : public QObject
{
    Q_OBJECT

    // The application write connects to the module, and a connection can
    // store port names: never in the user's own settings.
    PrivateSettings settingsDir;

private slots:
    // Runs once before the tests. When it fails, QtTest runs none of them, so no connection is
    // made without the private settings in place.
    void initTestCase() { QVERIFY(settingsDir.isValid()); }
    void cleanup();

    void controllerWrite_data();
    void controllerWrite();
    void sizeLimits_data();
    void sizeLimits();
    void refusedImages_data();
    void refusedImages();
    void emptyAndNullFiles_data();
    void emptyAndNullFiles();
    void withoutConnection();
    void emptyArea_data();
    void emptyArea();
    void applicationGoesWhereTheLoaderSays();
    void applicationTooBigForTheLoadersArea();
    void applicationConnectionFails();
    void controllerWriteFails_data();
    void controllerWriteFails();
    void readsFromWhereTheFileStands();
    void oddFilesRefusedBeforeReading_data();
    void oddFilesRefusedBeforeReading();

    void pcmFourBytes();
    void chipErasePauseRunsThroughFrames();
    void chipEraseAwaited_data();
    void chipEraseAwaited();
    void dspImageInChunks_data();
    void dspImageInChunks();
    void notBank_data();
    void notBank();
    void dspWritersWithoutConnection();
    void dspWriteFails();
    void dspImageOver4GiB();
    void dspWriteMemoryDoesNotGrow();
    void dspImageReportingNoBytes_data();
    void dspImageReportingNoBytes();
    void dspImageChangedAfterItsPlan_data();
    void dspImageChangedAfterItsPlan();
};

// Runs after each row, failed ones included. Tests plant altered identifications in the global
// gModuleInfo, and one left behind could steer the size and area checks of the next row.
void TestImageWriters::cleanup()
{
    gModuleInfo = TModuleInfo{};
}

// The sizes cover a single short chunk and a short last chunk. 20001 bytes in packets of 1024 make
// 20 chunks with 545 in the last; 300000 in 4096 make 74 with 992; 100000 in 999 make 101 with
// 100. 512 is the shortest controller image used here that is accepted: refusedImages shows 511
// being turned down.
void TestImageWriters::controllerWrite_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("packetSize");
    QTest::newRow("loader 512") << int(Loader) << 512 << 1024;
    QTest::newRow("loader 20001") << int(Loader) << 20001 << 1024;
    QTest::newRow("application 512") << int(Application) << 512 << 1024;
    QTest::newRow("application 300000") << int(Application) << 300000 << 4096;
    QTest::newRow("DSP firmware 94") << int(SamFirmware) << 94 << 1024;
    QTest::newRow("DSP firmware 100000, odd packets") << int(SamFirmware) << 100000 << 999;
}

// Checks one successful write from both ends: what the link logs and reports, the exact number of
// commands the module received, and the flash contents afterwards.
void TestImageWriters::controllerWrite()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, packetSize);
    const Kind k = Kind(kind);

    Rig rig{uint16_t(packetSize)};
    QVERIFY(rig.attached);
    // The size is also the seed, so rows of different sizes carry different controller image
    // contents.
    const QByteArray image = imageOf(k, size, uint32_t(size));
    ImageFile f(image);
    QVERIFY(f.file.isOpen());
    const SimulatedMemories::Area area = rig.area(k);
    Reports reports(rig.link);
    DebugLog log;

    QVERIFY(write(rig.link, k, &f.file));

    QCOMPARE(log.lines().value(0), QString(writerName(k)));
    QCOMPARE(reports.texts, StmSteps);
    // The last report has to reach the maximum, and that maximum is the image's size in bytes, not
    // a percentage or a chunk count.
    QCOMPARE(reports.progress.last(), (QList<int>{size, 0, size}));
    QVERIFY(f.file.isOpen());

    // The area was erased, then written chunk by chunk from offset 0.
    const QList<SimulatedModule::Command> commands = rig.module().commands();
    // Index of the erase command. The application write is preceded by its identification at 0, so
    // its erase is at 1; for the other two kinds the erase comes first.
    int at = 0;
    if (k == Application) {
        QCOMPARE(commands.value(at).code, CodeIdentify);
        ++at;
    }
    QCOMPARE(commands.value(at).code, CodeStmFlashErase);
    // The erase payload is two bytes, the first sector and the number of sectors. An area of
    // sectors 8..11 gives "08" and "04", thus 08 04. The padding to two digits matters, as fromHex
    // pairs up the digits.
    QCOMPARE(commands.value(at).payload, QByteArray::fromHex(QStringLiteral("%1%2")
                                                                 .arg(area.sectorIni, 2, 16, QLatin1Char('0'))
                                                                 .arg(area.sectorNum, 2, 16, QLatin1Char('0'))
                                                                 .toLatin1()));
    // Rounded up, so a remainder counts as a chunk: (512 + 1023) / 1024 is 1.
    const int chunks = (size + packetSize - 1) / packetSize;
    // One erase, two commands per chunk, and the identification where there is one. The
    // application of 300000 bytes gives 1 + 1 + 2 * 74 = 150. A repeated or extra command would
    // change the total.
    QCOMPARE(commands.size(), at + 1 + 2 * chunks);
    QCOMPARE(rig.module().commands(CodeCpData).size(), chunks);
    QCOMPARE(rig.module().commands(CodeStmFlashWrite).size(), chunks);
    // The last chunk carries just what is left over and is not padded to the packet size: 20001 -
    // 19 * 1024 = 545 bytes.
    QCOMPARE(rig.module().commands(CodeCpData).last().payload.size(), size - (chunks - 1) * packetSize);

    QCOMPARE(rig.memories.flashAt(area.address, uint32_t(size)), image);
    // The rest of the area still reads as erased flash, so nothing was written past the end of the
    // image.
    QCOMPARE(rig.memories.flashAt(area.address + uint32_t(size), area.size - uint32_t(size)),
             QByteArray(int(area.size) - size, char(0xFF)));
    QVERIFY(!log.contains("error"));
}

void TestImageWriters::sizeLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("extra");
    // Two rows per kind, on either side of the limit: an image that fills its area exactly is
    // accepted, and one byte more is refused.
    for (Kind k : {Loader, Application, SamFirmware}) {
        QTest::addRow("%s, size of the area", writerName(k)) << int(k) << 0;
        QTest::addRow("%s, one byte more", writerName(k)) << int(k) << 1;
    }
}

void TestImageWriters::sizeLimits()
{
    QFETCH(int, kind);
    QFETCH(int, extra);
    const Kind k = Kind(kind);

    Rig rig(4096);
    // Read before the write, since the application writer identifies the module again and refills
    // gModuleInfo. The comparison below ensures that the limit the link works with is the size in
    // the simulated layout.
    const uint32_t limit = k == Loader ? gModuleInfo.LoaderSize : k == Application ? gModuleInfo.AppSize
                                                                                    : gModuleInfo.SamSize;
    QCOMPARE(limit, rig.area(k).size);
    const int size = int(limit) + extra;
    const QByteArray image = imageOf(k, size);
    ImageFile f(image);
    Reports reports(rig.link);
    DebugLog log;

    const bool ok = write(rig.link, k, &f.file);
    if (extra == 0) {
        QVERIFY(ok);
        QCOMPARE(rig.memories.flashAt(rig.area(k).address, limit), image);
        QVERIFY(!log.contains("size error:"));
    } else {
        QVERIFY(!ok);
        // The line gives the image's size first and the area's limit second. Exactly one such line
        // is expected.
        QCOMPARE(log.matching("size error:"), QStringList{QStringLiteral("size error: %1 / %2").arg(size).arg(limit)});
        // Refused before anything was sent, the check included.
        QVERIFY(rig.module().commands().isEmpty());
        QVERIFY(reports.texts.isEmpty());
        QVERIFY(!log.contains("errore") && !log.contains("Sam:"));
    }
}

// The refusals here are about content and not about the area: 4000 bytes and less fit. Each writer
// has its own line, so a row also shows which check turned the image down.
void TestImageWriters::refusedImages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("line");

    const QByteArray app = imageOf(Application, 4000);
    const QByteArray loader = imageOf(Loader, 4000);
    QByteArray damaged = app;
    // Flips a single bit in the middle of the image. The length stays the same, so the damage can
    // only be noticed by a check over the contents.
    damaged[1000] = char(damaged[1000] ^ 0x10);

    QTest::newRow("application as loader") << int(Loader) << app << "error loader file";
    QTest::newRow("loader of 511 bytes") << int(Loader) << loader.left(511) << "error loader file";
    QTest::newRow("loader as application") << int(Application) << loader << "error application file";
    QTest::newRow("damaged application") << int(Application) << damaged << "error application file";
    QTest::newRow("application as DSP firmware") << int(SamFirmware) << app << "error firmware file";
    // Cut at 80 bytes. controllerWrite has a firmware of 94 bytes from the same generator that is
    // accepted.
    QTest::newRow("DSP firmware cut in its banner")
        << int(SamFirmware) << TestImages::samFirmware(80, 50) << "error firmware file";
}

void TestImageWriters::refusedImages()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, image);
    QFETCH(QString, line);

    Rig rig;
    ImageFile f(image);
    Reports reports(rig.link);
    DebugLog log;
    QVERIFY(!write(rig.link, Kind(kind), &f.file));
    // Searching for " file" catches the refusal lines of all three writers, so a second refusal or
    // one from the wrong writer would fail the comparison.
    QCOMPARE(log.matching(" file"), QStringList{line});
    // This holds for the application too: its image is checked before the writer connects, so not
    // even an identification is sent.
    QVERIFY(rig.module().commands().isEmpty());
    QVERIFY(reports.texts.isEmpty());
    // Compares the entire controller flash, not just the image's area, so a stray write or one
    // into another image's sectors would show.
    QVERIFY(rig.memories.controllerFlash() == QByteArray(rig.memories.controllerFlash().size(), char(0xFF)));
}

void TestImageWriters::emptyAndNullFiles_data()
{
    QTest::addColumn<int>("kind");
    for (Kind k : {Loader, Application, SamFirmware})
        QTest::newRow(writerName(k)) << int(k);
}

// An empty file and a null pointer are refused quietly. The log holds the writer's name once per
// call and nothing else, with no size or content error.
void TestImageWriters::emptyAndNullFiles()
{
    QFETCH(int, kind);
    Rig rig;
    // The inner braces are needed: ImageFile f(QByteArray()) would declare a function instead of
    // an object.
    ImageFile f{QByteArray()};
    QVERIFY(f.file.isOpen());
    DebugLog log;
    QVERIFY(!write(rig.link, Kind(kind), &f.file));
    QVERIFY(!write(rig.link, Kind(kind), nullptr));
    QCOMPARE(log.lines(), QStringList({writerName(Kind(kind)), writerName(Kind(kind))}));
    QVERIFY(rig.module().commands().isEmpty());
}

void TestImageWriters::withoutConnection()
{
    Rig rig;
    rig.link.closePorts();
    // The application is left out of the loop, because its writer opens the ports by name and is
    // expected to succeed on the same closed link further down.
    for (Kind k : {Loader, SamFirmware}) {
        ImageFile f(imageOf(k, 2048));
        DebugLog log;
        QVERIFY(!write(rig.link, k, &f.file));
        // The file was not even read.
        QCOMPARE(f.file.pos(), 0);
        QCOMPARE(log.lines(), QStringList{writerName(k)});
    }
    QVERIFY(rig.module().commands().isEmpty());

    // The application write connects by itself.
    const QByteArray image = imageOf(Application, 2048);
    ImageFile f(image);
    QVERIFY(write(rig.link, Application, &f.file));
    QVERIFY(rig.link.isConnected());
    QCOMPARE(rig.memories.flashAt(rig.area(Application).address, 2048), image);
}

void TestImageWriters::emptyArea_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("sectorNum");
    QTest::addColumn<uint32_t>("size");
    QTest::addColumn<QString>("line");
    for (Kind k : {Loader, Application, SamFirmware}) {
        // The loader's and the firmware's size limit comes first; the
        // application's area is looked at as a whole once the loader has
        // identified itself.
        const QString sizeLine = k == Application ? "flash area error:" : "size error:";
        // A size of 0x80000 lets the 4096-byte image pass the size limit, so this row gets as far
        // as the check of the sectors. In the two rows after it the size is 0 and the loader and
        // the firmware already stop at the limit.
        QTest::addRow("%s, no sectors", writerName(k)) << int(k) << 0 << uint32_t(0x80000) << "flash area error:";
        QTest::addRow("%s, size 0", writerName(k)) << int(k) << 2 << uint32_t(0) << sizeLine;
        QTest::addRow("%s, nothing", writerName(k)) << int(k) << 0 << uint32_t(0) << sizeLine;
    }
}

void TestImageWriters::emptyArea()
{
    // An identification that gives the image's area no sectors or no size:
    // nothing is erased.
    QFETCH(int, kind);
    QFETCH(int, sectorNum);
    QFETCH(uint32_t, size);
    QFETCH(QString, line);
    const Kind k = Kind(kind);

    Rig rig;
    const SimulatedMemories::Area area = rig.area(k);
    // Keeps the area's own first sector and address, so the missing sectors or size are the sole
    // reason for a refusal.
    const QByteArray empty = withArea(rig.memories.moduleInfo(), k, area.sectorIni, sectorNum, area.address, size);
    ImageFile f(imageOf(k, 4096));
    DebugLog log;
    if (k == Application) {
        // The area the writer uses is the one the loader tells after the
        // reconnection.
        rig.identification = empty;
        QVERIFY(!write(rig.link, k, &f.file));
        QCOMPARE(rig.module().commands().size(), 1);
        QCOMPARE(rig.module().commands().first().code, CodeIdentify);
    } else {
        // The loader and the firmware do not identify the module again, so the area they use is
        // the one already in gModuleInfo.
        setModuleInfo(empty);
        QVERIFY(!write(rig.link, k, &f.file));
        QVERIFY(rig.module().commands().isEmpty());
    }
    QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));
    QCOMPARE(rig.memories.eraseCount(area.sectorIni), 0);

    if (k == Application) {
        // An empty area in the identification made before programming mode
        // refuses before the connection.
        rig.module().clearLog();
        // The module still answers with the empty block from the first attempt. The log was
        // cleared so that codes() shows the second attempt alone.
        setModuleInfo(empty);
        // The first attempt read the file, and the writers start from the current position.
        // Without going back, the file would look empty and be refused for the wrong reason.
        f.file.seek(0);
        QVERIFY(!write(rig.link, k, &f.file));
        // A size of 0 refuses every image at once; an area without sectors
        // is found out after the loader's identification.
        QCOMPARE(rig.codes(), size == 0 ? QList<int>() : QList<int>{CodeIdentify});
        QCOMPARE(rig.memories.eraseCount(area.sectorIni), 0);
    }
}

// Gives the writer two different placements, one in gModuleInfo and one from the module's answer,
// and checks that the erase, the commits and the flash contents all follow the later one.
void TestImageWriters::applicationGoesWhereTheLoaderSays()
{
    Rig rig(2048);
    const SimulatedMemories::Area app = rig.area(Application);
    // The identification before programming mode placed the application
    // elsewhere (sectors 1..2); the loader's own says sectors 8..11.
    setModuleInfo(withArea(rig.memories.moduleInfo(), Application, 1, 2, 0x08004000, app.size));
    const QByteArray image = imageOf(Application, 70000, 9);
    ImageFile f(image);

    QVERIFY(write(rig.link, Application, &f.file));
    QCOMPARE(gModuleInfo.AppSectorIni, app.sectorIni);
    const QList<SimulatedModule::Command> erase = rig.module().commands(CodeStmFlashErase);
    QCOMPARE(erase.size(), 1);
    // The first sector 8 and the count 4. Taken from the earlier identification, the payload would
    // have been 01 02.
    QCOMPARE(erase.first().payload, QByteArray::fromHex("0804"));
    for (const SimulatedModule::Command &c : rig.module().commands(CodeStmFlashWrite))
        QCOMPARE(c.payload.left(2), QByteArray::fromHex("0804"));
    QCOMPARE(rig.memories.flashAt(app.address, 70000), image);
    QCOMPARE(rig.memories.eraseCount(1), 0);
    QCOMPARE(rig.memories.eraseCount(2), 0);
}

void TestImageWriters::applicationTooBigForTheLoadersArea()
{
    Rig rig;
    const SimulatedMemories::Area app = rig.area(Application);
    // The area shrinks to 4095 bytes in the loader's answer alone, while gModuleInfo still holds
    // the full size. The 4096-byte image thus passes the first size check and has to be caught by
    // a second one after the identification, before the erase.
    rig.identification = withArea(rig.memories.moduleInfo(), Application, app.sectorIni, app.sectorNum, app.address,
                                  4095);
    ImageFile f(imageOf(Application, 4096));
    DebugLog log;
    QVERIFY(!write(rig.link, Application, &f.file));
    QCOMPARE(log.matching("size error:"), QStringList{"size error: 4096 / 4095"});
    QCOMPARE(rig.codes(), QList<int>{CodeIdentify});
}

// Two ways for the reconnection to fail, with the same log line. The first stops at the port name
// and sends nothing; in the second the port is found but the module refuses the identification.
void TestImageWriters::applicationConnectionFails()
{
    Rig rig;
    {
        // No port of that name.
        ImageFile f(imageOf(Application, 4096));
        DebugLog log;
        QVERIFY(!rig.link.writeApplication(&f.file, QStringLiteral("(J-RIG"), QStringLiteral("(J-RIG")));
        QVERIFY(log.contains("error connecting to module"));
        QVERIFY(rig.module().commands().isEmpty());
    }
    {
        // The identification refused.
        rig.module().script(CodeIdentify, SimulatedModule::Answer::nack());
        ImageFile f(imageOf(Application, 4096));
        DebugLog log;
        QVERIFY(!write(rig.link, Application, &f.file));
        QVERIFY(log.contains("error connecting to module"));
        // The single identification is from this block, as the first one sent no command. It also
        // shows that a refused identification is not tried again.
        QCOMPARE(rig.codes(), QList<int>{CodeIdentify});
    }
}

void TestImageWriters::controllerWriteFails_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("nth");
    // The column nth counts the commands of that code from 1. Each row breaks a different step:
    // the erase, the transfer of a chunk, or the commit of one.
    for (Kind k : {Loader, Application, SamFirmware}) {
        QTest::addRow("%s, erase refused", writerName(k)) << int(k) << int(CodeStmFlashErase) << 1;
        QTest::addRow("%s, third chunk refused", writerName(k)) << int(k) << int(CodeCpData) << 3;
        QTest::addRow("%s, second commit refused", writerName(k)) << int(k) << int(CodeStmFlashWrite) << 2;
    }
}

void TestImageWriters::controllerWriteFails()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(int, nth);
    // 5000 bytes in packets of 512 make 10 chunks, so a refusal at the second or third leaves
    // plenty to send. With the third chunk refused, the loader's write ends after the erase, two
    // full pairs and the third CodeCpData: 6 commands.
    Rig rig(512);
    rig.answerAt(uint8_t(code), nth, SimulatedModule::Answer::nack());
    ImageFile f(imageOf(Kind(kind), 5000));
    Reports reports(rig.link);
    DebugLog log;
    QVERIFY(!write(rig.link, Kind(kind), &f.file));
    QCOMPARE(log.matching("error writeSector").size(), 1);
    QVERIFY(!reports.texts.contains("Done"));
    // Nothing after the refused command.
    QCOMPARE(rig.codes().last(), code);
}

// A caller may hand over a file that does not stand at its beginning. The image is what follows
// the position: 10 bytes are skipped, and both the check and the write work with the remaining
// 3000.
void TestImageWriters::readsFromWhereTheFileStands()
{
    Rig rig;
    const QByteArray image = imageOf(Loader, 3000);
    ImageFile f(QByteArray("JUNK-JUNK!") + image);
    QVERIFY(f.file.seek(10));
    QVERIFY(rig.link.writeLoader(&f.file));
    QCOMPARE(rig.memories.flashAt(rig.area(Loader).address, 3000), image);
    QVERIFY(f.file.isOpen());
}

// ------------------------------------------------------------ DSP images

namespace {

// The DSP flash's chip erase as the module does it: everything to 0xFF,
// then an ACK after `delayMs` of link time.
void installChipErase(Rig &rig, int delayMs)
{
    // The flash is blank as soon as the command arrives and just the ACK is late, so even a write
    // that gives up waiting leaves an erased flash. The handler refers to the rig it is installed
    // in.
    rig.module().setHandler(CodeSamChipErase, [&rig, delayMs](const SimulatedModule::Command &) {
        rig.memories.dspFlash().fill(char(0xFF));
        return SimulatedModule::Answer::ack(QByteArray(), delayMs);
    });
}

// The order of what happens on both sides: the module's commands and
// answers, the link's waits and pauses.
struct Timeline : QObject {
    // Builds one ordered list from two sources. The module's signals add their own entries, while
    // the link's waits and pauses are merely recorded in ScopedLinkTime. Fetching those before
    // each entry puts a wait between the command it belongs to and the answer that ended it.
    explicit Timeline(Rig &rig)
        : time(rig.time)
    {
        connect(&rig.module(), &SimulatedModule::commandReceived, this, [this](const SimulatedModule::Command &c) {
            catchUp();
            events << QStringLiteral("command %1").arg(c.code, 2, 16, QLatin1Char('0'));
        });
        connect(&rig.module(), &SimulatedModule::messageSent, this, [this](const SimulatedModule::Bytes &) {
            catchUp();
            events << QStringLiteral("answer");
        });
    }
    void catchUp()
    {
        // The watch's looks come with every reply wait: not part of the line.
        const QList<ScopedLinkTime::Request> &r = time.requests();
        // The index persists between calls, so each request is looked at once. Watch requests
        // advance it as well but leave no entry.
        for (; seen < r.size(); ++seen) {
            if (r[seen].use == LinkClock::Watch)
                continue;
            // The times are in link time, as the link asked for them, so the expected values do
            // not depend on the rig's divisor.
            events << QStringLiteral("%1 %2").arg(r[seen].use == LinkClock::Pause ? "pause" : "wait").arg(r[seen].ms);
        }
    }
    ScopedLinkTime &time;
    // Number of requests already taken over. Whoever clears the ScopedLinkTime has to set this
    // back to 0, otherwise the new requests up to the old count would be skipped.
    qsizetype seen = 0;
    QStringList events;
};

} // namespace

// The smallest image there is: the magic "Bank" and nothing after it. It makes the full exchange
// short enough to compare event by event, first for the PCM writer and then for the parameters.
void TestImageWriters::pcmFourBytes()
{
    Rig rig;
    installChipErase(rig, 0);
    // Fills the target with something that is neither erased flash nor image data, so that the
    // erase leaves a visible trace.
    rig.memories.setDspAt(DspImageAddress, QByteArray(16, 'x'));
    ImageFile f(QByteArray("Bank"), QStringLiteral("SOUNDS.PCM"));
    Reports reports(rig.link);
    Timeline timeline(rig);
    DebugLog log;

    QVERIFY(rig.link.writePcm(&f.file));
    // Fetches the requests made since the last signal. Without it, a wait or pause after the final
    // answer would go unnoticed.
    timeline.catchUp();

    // The erase gets 15 s for its ACK and the end of the transfer 10 s; the start and the data get
    // 5 s each. The 10 s pause comes after the erase's answer and before the start of the
    // transfer.
    QCOMPARE(timeline.events, QStringList({"command 08", "wait 15000", "answer", "pause 10000", "command 09",
                                           "wait 5000", "answer", "command 0a", "wait 5000", "answer", "command 0b",
                                           "wait 10000", "answer"}));
    const QList<SimulatedModule::Command> c = rig.module().commands();
    QCOMPARE(c.size(), 4);
    QCOMPARE(c[0].payload, QByteArray());
    QCOMPARE(c[1].payload, QByteArray::fromHex("00000800"));
    QCOMPARE(c[2].payload, QByteArray("Bank"));
    QCOMPARE(c[3].payload, QByteArray());
    QCOMPARE(reports.texts, QStringList({"Erasing SAM Flash ...", "Writing SAM Flash ..."}));
    QCOMPARE(reports.progress.last(), (QList<int>{4, 0, 4}));
    // Erased, then the four bytes written.
    QCOMPARE(rig.memories.dspAt(DspImageAddress, 16), QByteArray("Bank") + QByteArray(12, char(0xFF)));
    QVERIFY(f.file.isOpen());
    QVERIFY(!log.contains("error"));

    // The parameter image: no erase, no pause.
    rig.module().clearLog();
    // The recorded requests and the timeline's index are reset together, for the second half
    // reuses the same Timeline.
    rig.time.clear();
    timeline.seen = 0;
    timeline.events.clear();
    reports.texts.clear();
    ImageFile p(QByteArray("Bank"), QStringLiteral("SOUNDS.PAR"));
    // The parameter writer uses the same address and the same transfer as the PCM writer. What it
    // leaves out is the chip erase, with its text and the pause.
    QVERIFY(rig.link.writeParameters(&p.file));
    timeline.catchUp();
    QCOMPARE(timeline.events, QStringList({"command 09", "wait 5000", "answer", "command 0a", "wait 5000", "answer",
                                           "command 0b", "wait 10000", "answer"}));
    QCOMPARE(rig.module().commands().value(0).payload, QByteArray::fromHex("00000800"));
    QCOMPARE(reports.texts, QStringList{"Writing SAM Flash ..."});
    QVERIFY(rig.time.pauses().isEmpty());
}

void TestImageWriters::chipErasePauseRunsThroughFrames()
{
    // Divisor 20: the 10 s pause takes half a second of real time.
    Rig rig(1024, 20);
    installChipErase(rig, 0);
    // While the DSP flash finishes its erase the module talks: a text, a
    // progress report, a player's program change and the end of an
    // operation, spread over the pause. None of them ends it.
    rig.module().sendInfo(QStringLiteral("Erasing"), 100);
    rig.module().sendPercent(50, 1000);
    rig.module().sendProgramChange(0xC0, 4, 2000);
    rig.module().sendEnd(3000);
    QElapsedTimer clock;
    // -1 stands for not seen. The check after the write makes sure both commands arrived before
    // the difference is taken.
    qint64 eraseAt = -1;
    qint64 startAt = -1;
    connect(&rig.module(), &SimulatedModule::commandReceived, this,
            [&](const SimulatedModule::Command &c) {
                if (c.code == CodeSamChipErase)
                    eraseAt = clock.elapsed();
                else if (c.code == CodeWriteStart)
                    startAt = clock.elapsed();
            });
    Reports reports(rig.link);
    ImageFile f(QByteArray("Bank") + QByteArray(100, 'p'), QStringLiteral("SOUNDS.PCM"));
    clock.start();
    QVERIFY(rig.link.writePcm(&f.file));
    // The connection's context is the test object, which outlives this function, while the lambda
    // refers to local variables.
    disconnect(&rig.module(), &SimulatedModule::commandReceived, this, nullptr);
    QVERIFY(eraseAt >= 0 && startAt >= 0);
    // Measured on a real clock, as the recorded request alone would not show a pause cut short.
    // With a divisor of 20, 10000 ms of link time are 500 ms.
    QVERIFY2(startAt - eraseAt >= rig.time.real(10000),
             qPrintable(QString("the write began %1 ms after the erase").arg(startAt - eraseAt)));
    QCOMPARE(rig.time.pauses(), QList<int>{10000});
    // The module's texts came through during the pause.
    QCOMPARE(reports.texts, QStringList({"Erasing SAM Flash ...", "Erasing", QString::fromUtf8(QByteArray("\xC0\x04", 2)),
                                         "Writing SAM Flash ..."}));
    // The module's percentage arrives with a range of 0 to 100 and comes before the first report
    // of the transfer itself, which counts in bytes.
    QCOMPARE(reports.progress.first(), (QList<int>{50, 0, 100}));
    QCOMPARE(rig.memories.dspAt(DspImageAddress, 104), QByteArray("Bank") + QByteArray(100, 'p'));
}

void TestImageWriters::chipEraseAwaited_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("nack");
    QTest::addColumn<bool>("ok");
    // The link waits 15 s for the erase. 3 s and 14 s are within that; 16 s is too late and counts
    // as a failure, just as a NACK does.
    QTest::newRow("ACK after 3 s") << 3000 << false << true;
    QTest::newRow("ACK after 14 s") << 14000 << false << true;
    QTest::newRow("ACK after 16 s") << 16000 << false << false;
    QTest::newRow("NACK") << 0 << true << false;
}

void TestImageWriters::chipEraseAwaited()
{
    QFETCH(int, delayMs);
    QFETCH(bool, nack);
    QFETCH(bool, ok);

    // Time runs only ten times faster here: an answer 1 s of link time
    // before or after the end of the wait stays clear of it.
    Rig rig(1024, 10);
    // The NACK is scripted instead of installing the erase, so in that row the flash is not
    // cleared either.
    if (nack)
        rig.module().script(CodeSamChipErase, SimulatedModule::Answer::nack());
    else
        installChipErase(rig, delayMs);
    // 40000 bytes take two data commands, 32768 and 7232, so the content comparison spans a chunk
    // boundary.
    const QByteArray content = TestImages::bankFileBytes(0, 40000);
    ImageFile f(content, QStringLiteral("SOUNDS.PCM"));
    Reports reports(rig.link);
    Timeline timeline(rig);
    DebugLog log;

    QCOMPARE(rig.link.writePcm(&f.file), ok);
    timeline.catchUp();
    if (ok) {
        // Nothing is sent before the erase's ACK and the pause after it.
        QCOMPARE(timeline.events.mid(0, 5),
                 QStringList({"command 08", "wait 15000", "answer", "pause 10000", "command 09"}));
        QCOMPARE(rig.memories.dspAt(DspImageAddress, 40000), content);
    } else {
        // Compares just the beginning, because the events after it differ: with a NACK an answer
        // follows, with a late ACK the wait runs out first.
        QCOMPARE(timeline.events.mid(0, 2), QStringList({"command 08", "wait 15000"}));
        QCOMPARE(rig.codes(), QList<int>{CodeSamChipErase});
        // The pause belongs to a successful erase. A refused or missing ACK ends the write without
        // it.
        QVERIFY(rig.time.pauses().isEmpty());
        QCOMPARE(log.matching("ACKNOLEDGE error!").size(), 1);
        QCOMPARE(reports.texts, QStringList{"Erasing SAM Flash ..."});
        // The late answer must not be taken for anything else.
        QTRY_COMPARE(rig.module().pending(), 0);
    }
}

void TestImageWriters::dspImageInChunks_data()
{
    QTest::addColumn<bool>("pcm");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("transfer");
    // A data command carries at most 32768 bytes, and four of them make a block of 131072.
    const QString d = QStringLiteral("data:32768");
    const QString block = QStringList({d, d, d, d}).join(' ');
    for (bool pcm : {true, false}) {
        const char *name = pcm ? "PCM" : "parameters";
        // "next" stands between blocks and not after the last one, so an image of exactly one
        // block has none. The longest row has 3 * 131072 + 5000 = 398216 bytes: three full blocks,
        // each followed by "next", and then 5000 bytes.
        QTest::addRow("%s, 5 bytes", name) << pcm << 5 << "start data:5 end";
        QTest::addRow("%s, one chunk", name) << pcm << 32768 << QString("start " + d + " end");
        QTest::addRow("%s, one block", name) << pcm << 131072 << QString("start " + block + " end");
        QTest::addRow("%s, three blocks and 5000 bytes", name)
            << pcm << 3 * 131072 + 5000
            << QString("start " + block + " next " + block + " next " + block + " next data:5000 end");
    }
}

// Turns the module's command log into words and compares the sentence with the one from the table,
// so a mismatch shows the whole sequence at once.
void TestImageWriters::dspImageInChunks()
{
    QFETCH(bool, pcm);
    QFETCH(int, size);
    QFETCH(QString, transfer);

    Rig rig;
    installChipErase(rig, 100);
    const QByteArray content = TestImages::bankFileBytes(0, size);
    ImageFile f(content);
    QVERIFY(pcm ? rig.link.writePcm(&f.file) : rig.link.writeParameters(&f.file));

    QStringList seen;
    for (const SimulatedModule::Command &c : rig.module().commands()) {
        switch (c.code) {
        case CodeSamChipErase:
            seen << "erase";
            break;
        case CodeWriteStart:
            QCOMPARE(c.payload, QByteArray::fromHex("00000800"));
            seen << "start";
            break;
        case CodeData:
            seen << QStringLiteral("data:%1").arg(c.payload.size());
            break;
        case CodeNextBlock:
            seen << "next";
            break;
        case CodeEnd:
            seen << "end";
            break;
        default:
            // A code not expected here appears as its hex number, so it breaks the comparison and
            // can be read off the message.
            seen << QString::number(c.code, 16);
        }
    }
    QCOMPARE(seen.join(' '), (pcm ? "erase " : "") + transfer);
    QCOMPARE(rig.memories.dspAt(DspImageAddress, uint32_t(size)), content);
    // One transfer in total, even over several blocks: "next" continues it and "end" closes it,
    // with the byte count of the whole image.
    QCOMPARE(rig.memories.dspTransfersEnded().size(), 1);
    QCOMPARE(rig.memories.dspTransfersEnded().first().bytes, uint32_t(size));
}

void TestImageWriters::notBank_data()
{
    QTest::addColumn<bool>("pcm");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    // The magic has to be complete, in this spelling and at the very beginning. An empty file is
    // refused as well but without a log line, hence the empty string in that row.
    for (bool pcm : {true, false}) {
        const char *name = pcm ? "PCM" : "parameters";
        const QString line = pcm ? "error pcm file" : "error parameters file";
        QTest::addRow("%s, bank", name) << pcm << QByteArray("bank and more") << line;
        QTest::addRow("%s, Ban", name) << pcm << QByteArray("Ban") << line;
        QTest::addRow("%s, Bank later", name) << pcm << QByteArray("....Bank") << line;
        QTest::addRow("%s, controller image", name) << pcm << imageOf(Application, 1024) << line;
        QTest::addRow("%s, empty", name) << pcm << QByteArray() << QString();
    }
}

void TestImageWriters::notBank()
{
    QFETCH(bool, pcm);
    QFETCH(QByteArray, content);
    QFETCH(QString, line);

    Rig rig;
    installChipErase(rig, 0);
    ImageFile f(content);
    Reports reports(rig.link);
    DebugLog log;
    QVERIFY(!(pcm ? rig.link.writePcm(&f.file) : rig.link.writeParameters(&f.file)));
    // Compares the whole log, so the refusal line must be the only one. Unlike the controller
    // writers, these two do not log their name on entry.
    QCOMPARE(log.lines(), line.isEmpty() ? QStringList() : QStringList{line});
    QVERIFY(rig.module().commands().isEmpty());
    QVERIFY(reports.texts.isEmpty());
    // No wait and no pause was even asked for: the refusal comes before any exchange with the
    // module.
    QVERIFY(rig.time.requests().isEmpty());
}

void TestImageWriters::dspWritersWithoutConnection()
{
    Rig rig;
    installChipErase(rig, 0);
    rig.link.closePorts();
    ImageFile f(TestImages::bankFileBytes(0, 1000));
    DebugLog log;
    QVERIFY(!rig.link.writePcm(&f.file));
    QVERIFY(!rig.link.writeParameters(&f.file));
    // The position has not moved, so both writers look at the connection before the file's
    // contents.
    QCOMPARE(f.file.pos(), 0);
    QVERIFY(!rig.link.writePcm(nullptr));
    QVERIFY(!rig.link.writeParameters(nullptr));
    QVERIFY(log.lines().isEmpty());
    QVERIFY(rig.module().commands().isEmpty());
}

void TestImageWriters::dspWriteFails()
{
    Rig rig;
    installChipErase(rig, 0);
    rig.answerAt(CodeData, 2, SimulatedModule::Answer::nack());
    ImageFile f(TestImages::bankFileBytes(0, 100000));
    QVERIFY(!rig.link.writePcm(&f.file));
    // 100000 bytes would need four data commands. After the refusal of the second, neither more
    // data nor CodeEnd follows, and the erase is not repeated.
    QCOMPARE(rig.codes(), QList<int>({CodeSamChipErase, CodeWriteStart, CodeData, CodeData}));
}

void TestImageWriters::dspImageOver4GiB()
{
    // The transfer counts in 32 bits: a larger file is refused before the
    // erase rather than written short.
    QTemporaryDir dir;
    QFile file(dir.filePath("huge.PCM"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write("Bank"), 4);
    // The size is 2^32 + 4. Cut to 32 bits that is 4, which together with the magic would pass for
    // the valid image of pcmFourBytes. The file is sparse, so it takes hardly any disk space;
    // where the file system refuses it, the test is skipped.
    if (!file.resize(qint64(1) << 32 | 4))
        QSKIP("no sparse file of 4 GiB here");
    QVERIFY(file.seek(0));

    Rig rig;
    installChipErase(rig, 0);
    DebugLog log;
    QVERIFY(!rig.link.writePcm(&file));
    // Gives the second writer the same starting position, whatever the first one has read.
    QVERIFY(file.seek(0));
    QVERIFY(!rig.link.writeParameters(&file));
    QCOMPARE(log.matching("size error:").size(), 2);
    QVERIFY(rig.module().commands().isEmpty());
}

void TestImageWriters::dspWriteMemoryDoesNotGrow()
{
    // The image streams from the file: the heap in use while it is written
    // stays the same whether the file holds 1 MB or 8 MB.
    QTemporaryDir dir;
    qint64 growth[2] = {};
    // The two sizes are far enough apart that a buffer growing with the file would stand out: the
    // second holds 7 MB more than the first.
    const qint64 sizes[2] = {1 << 20, 8 << 20};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("image%1.PCM").arg(i));
        QVERIFY(TestImages::writeBankFile(path, sizes[i]));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));

        Rig rig;
        installChipErase(rig, 0);
        int dataCommands = 0;
        qint64 peak = 0;
        // Sample at every command the module receives, and keep the module's
        // own log from growing with the file.
        QObject sampler;
        // The sampler is the context of the connection and is destroyed at the end of the
        // iteration before the rig and the counters the lambda refers to.
        QObject::connect(&rig.module(), &SimulatedModule::commandReceived, &sampler,
                         [&](const SimulatedModule::Command &c) {
                             peak = qMax(peak, heapInUse());
                             if (c.code == CodeData)
                                 ++dataCommands;
                             // The recorded commands hold their payloads, and the backend keeps
                             // what was sent. Left alone, both would grow with the file and hide
                             // what is measured. This is also why the data commands are counted by
                             // hand.
                             rig.module().clearLog();
                             rig.rig.backend().clearSent();
                         });
        // Taken after the rig and the file are set up, so the simulated memories do not count as
        // growth.
        const qint64 before = heapInUse();
        QVERIFY(rig.link.writePcm(&file));
        growth[i] = peak - before;
        // 32 data commands for 1 MB and 256 for 8 MB. It shows that the samples were spread over
        // the whole transfer.
        QCOMPARE(dataCommands, int(sizes[i] / 32768));
        // 70000 bytes are more than two chunks, so the comparisons of the tail and the head each
        // cross chunk boundaries without holding the whole image in memory.
        QCOMPARE(rig.memories.dspAt(DspImageAddress + uint32_t(sizes[i]) - 70000, 70000),
                 TestImages::bankFileBytes(sizes[i] - 70000, 70000));
        QCOMPARE(rig.memories.dspAt(DspImageAddress, 70000), TestImages::bankFileBytes(0, 70000));
    }
    qDebug() << "heap growth while writing 1 MB:" << growth[0] << "8 MB:" << growth[1];
    // Two bounds: writing 8 MB must need less than 1 MB of extra heap, and at most a little more
    // than writing 1 MB does. The second would notice slow growth per chunk that the first lets
    // pass.
    QVERIFY2(growth[1] < 1 << 20, qPrintable(QString::number(growth[1])));
    QVERIFY2(growth[1] - growth[0] < 256 * 1024, qPrintable(QStringLiteral("%1 %2").arg(growth[0]).arg(growth[1])));
}

// ------------------------------------------------------------ odd files

void TestImageWriters::oddFilesRefusedBeforeReading_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("kind");
    // What the writer may read: nothing, or the four bytes of the magic of a
    // streamed image, which a file of zeros does not have.
    QTest::addColumn<int>("mayRead");
    QTest::addColumn<QString>("sizeError");

    const OddFiles::Kind kinds[] = {OddFiles::Kind::Fifo, OddFiles::Kind::DevZero, OddFiles::Kind::Sparse2GiB};
    for (OddFiles::Kind k : kinds) {
        // Of the three kinds, the sparse file alone has a size to complain about. For the
        // controller images it exceeds the area, so a size error is expected. The DSP writers can
        // count 2 GiB in 32 bits, so they get as far as the magic.
        const bool large = k == OddFiles::Kind::Sparse2GiB;
        for (const char *writer : {"loader", "application", "DSP firmware"})
            QTest::addRow("%s, %s", writer, OddFiles::name(k)) << writer << int(k) << 0 << QString(large ? writer : "");
        for (const char *writer : {"PCM", "parameters"})
            QTest::addRow("%s, %s", writer, OddFiles::name(k)) << writer << int(k) << (large ? 4 : 0) << QString();
    }
}

void TestImageWriters::oddFilesRefusedBeforeReading()
{
    QFETCH(QString, writer);
    QFETCH(int, kind);
    QFETCH(int, mayRead);
    QFETCH(QString, sizeError);
    const OddFiles::Kind k = OddFiles::Kind(kind);

    Rig rig;
    installChipErase(rig, 0);
    QTemporaryDir dir;
    const QString path = OddFiles::make(k, dir.path(), QStringLiteral("image"));
    QVERIFY2(!path.isEmpty(), OddFiles::name(k));

    // The file as a caller hands it over, open. A pipe's read end is opened
    // without waiting and has no writer: a read sees its end at once.
    OddFiles::CountingFile file(path);
    if (k == OddFiles::Kind::Fifo) {
        // Opening a pipe for reading normally blocks until a writer opens it, which would hang the
        // test here. AutoCloseHandle below hands the descriptor over to the file, which closes it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QVERIFY(file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle));
    } else {
        // Unbuffered, so that bytesRead shows what the writer asked for and not what QFile reads
        // ahead.
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    }
    DebugLog log;

    bool written = true;
    if (writer == "loader")
        written = write(rig.link, Loader, &file);
    else if (writer == "application")
        written = write(rig.link, Application, &file);
    else if (writer == "DSP firmware")
        written = write(rig.link, SamFirmware, &file);
    else if (writer == "PCM")
        written = rig.link.writePcm(&file);
    else
        written = rig.link.writeParameters(&file);

    QVERIFY(!written);
    // An upper bound, not an exact count: a writer may refuse a file without reading what it would
    // be allowed to.
    QVERIFY2(file.bytesRead <= mayRead, qPrintable(QString::number(file.bytesRead) + " bytes read"));
    QVERIFY2(rig.module().commands().isEmpty(),
             qPrintable(QString::number(rig.module().commands().size()) + " commands sent"));
    if (!sizeError.isEmpty()) {
        // The column names the writer whose area is the limit in the expected line. When it is
        // empty, the log is not compared, just the refusal and the absence of commands.
        const Kind area = sizeError == "loader" ? Loader : sizeError == "application" ? Application : SamFirmware;
        QCOMPARE(log.matching("size error:"),
                 QStringList{QStringLiteral("size error: %1 / %2").arg(OddFiles::SparseSize).arg(rig.area(area).size)});
    }
}

// ------------------------------------------------------------ files that misreport

void TestImageWriters::dspImageReportingNoBytes_data()
{
    QTest::addColumn<bool>("pcm");
    QTest::newRow("PCM") << true;
    QTest::newRow("parameters") << false;
}

void TestImageWriters::dspImageReportingNoBytes()
{
    QFETCH(bool, pcm);

    // The thread's name file: a regular file that reports 0 bytes and
    // yields the name and a line feed, here beginning with the magic.
    char oldName[17] = {};
    QCOMPARE(::prctl(PR_GET_NAME, oldName), 0);
    // 15 characters, the longest thread name Linux keeps beside the terminating zero. With the
    // line feed the file yields 16 bytes.
    QCOMPARE(::prctl(PR_SET_NAME, "BankBankBankBan"), 0);
    // Restores the name on each way out, including the early return of a failed QVERIFY.
    const auto restore = qScopeGuard([&oldName] { ::prctl(PR_SET_NAME, oldName); });
    OddFiles::CountingFile file(QStringLiteral("/proc/self/task/%1/comm").arg(qint64(::syscall(SYS_gettid))));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // Makes sure the precondition holds: the file reports no bytes although a read gets some. A
    // size check and a read would thus disagree about it.
    QCOMPARE(file.size(), qint64(0));

    Rig rig;
    installChipErase(rig, 0);
    rig.memories.setDspAt(DspImageAddress, QByteArray(16, 'x'));
    Reports reports(rig.link);
    DebugLog log;

    QVERIFY(!(pcm ? rig.link.writePcm(&file) : rig.link.writeParameters(&file)));
    // Refused before anything was sent: nothing erased, nothing written.
    QVERIFY2(rig.module().commands().isEmpty(),
             qPrintable(QString::number(rig.module().commands().size()) + " commands sent"));
    QCOMPARE(rig.memories.dspAt(DspImageAddress, 16), QByteArray(16, 'x'));
    QVERIFY(reports.texts.isEmpty());
    // The reported size 0 stands against the four bytes of the magic. That the name begins with
    // "Bank" does not help: the size reported decides.
    QCOMPARE(log.matching("size error:"), QStringList{"size error: 0 / 4"});
    QVERIFY(file.bytesRead <= 4);
}

// A file that grows or shrinks once the writer has looked at it, while it
// reads the magic.
class ChangingFile : public QFile
{
public:
    ChangingFile(const QString &name, qint64 newSize)
        : QFile(name)
        , m_newSize(newSize)
    {
    }

protected:
    // QFile calls this for the actual reading, which makes it a hook between the writer's first
    // look at the file and what it does next. The file has to be opened unbuffered for the reads
    // to arrive here as the writer makes them.
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Reads first and changes the size afterwards, so the writer still gets the magic it
        // expects and goes on.
        const qint64 n = QFile::readData(data, maxSize);
        if (!m_changed) {
            m_changed = true;
            // Changes the file under its path through a second handle, as another program would.
            // The position and the open mode of this one stay as they are.
            QFile other(fileName());
            if (other.open(QIODevice::ReadWrite))
                other.resize(m_newSize);
        }
        return n;
    }

private:
    qint64 m_newSize;
    // Set before the resize, so the size changes at the first read and not again at later ones.
    bool m_changed = false;
};

void TestImageWriters::dspImageChangedAfterItsPlan_data()
{
    QTest::addColumn<bool>("pcm");
    QTest::addColumn<int>("newSize");
    // The file starts with 50000 bytes. Both new sizes still leave an image with its magic in
    // place, so nothing but the change itself is a reason to refuse.
    QTest::newRow("PCM, grows") << true << 100000;
    QTest::newRow("PCM, shrinks") << true << 1000;
    QTest::newRow("parameters, grows") << false << 100000;
    QTest::newRow("parameters, shrinks") << false << 1000;
}

void TestImageWriters::dspImageChangedAfterItsPlan()
{
    QFETCH(bool, pcm);
    QFETCH(int, newSize);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.pcm"));
    QVERIFY(TestImages::writeBankFile(path, 50000));
    ChangingFile file(path, newSize);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    Rig rig;
    installChipErase(rig, 0);
    rig.memories.setDspAt(DspImageAddress, QByteArray(16, 'x'));
    DebugLog log;

    // The size is compared again after the magic was read and before the erase. The flash
    // therefore keeps its old contents, which the x bytes show.
    QVERIFY(!(pcm ? rig.link.writePcm(&file) : rig.link.writeParameters(&file)));
    QVERIFY2(rig.module().commands().isEmpty(),
             qPrintable(QString::number(rig.module().commands().size()) + " commands sent"));
    QCOMPARE(rig.memories.dspAt(DspImageAddress, 16), QByteArray(16, 'x'));
    // Names the size seen first and the one found later, so a row that grows reads "from 50000 to
    // 100000".
    QCOMPARE(log.matching("size error:"),
             QStringList{QStringLiteral("size error: the file changed from 50000 to %1 bytes").arg(newSize)});
}

// Runs the tests with a QCoreApplication, so there is an event loop for timers and signals but no
// display is needed. The moc output is included below because the class with Q_OBJECT is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImageWriters)
#include "tst_imagewriters.moc"
