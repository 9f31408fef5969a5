// Transfers to and from the DSP's flash (start, chunks, next-block commands,
// end) from memory and from a file, the size-0 write that removes sound
// banks, and the sound-bank directory read, against the simulated module and
// its memories.

#include <QtTest>

#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cstring>

#include "debuglog.h"
#include "memoryrig.h"
#include "modulecommands.h"
#include "transfernotices.h"
#include "wavetable.h"

namespace {

// The simulated module logs each command with one of these codes, and the tests also use them to
// pick the command whose answer they alter. Start and data have one code per direction, while
// next-block and end are shared by reads and writes.
constexpr uint8_t CodeWriteStart = 0x09;
constexpr uint8_t CodeData = 0x0A;
constexpr uint8_t CodeEnd = 0x0B;
constexpr uint8_t CodeNextBlock = 0x0C;
constexpr uint8_t CodeReadStart = 0x0E;
constexpr uint8_t CodeReadData = 0x28;

// Seeded, so a given size and seed yield the same bytes on every run and a failing row can be
// repeated. Size 0 gives an empty array.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

// The transfer as the module saw it: "start@<address>", "data:<bytes>" (for
// a read, the bytes asked for), "next", "end".
QString describe(const QList<SimulatedModule::Command> &commands)
{
    // One word per command, joined by spaces, so that a whole transfer can be compared as a single
    // string and a mismatch shows where the order went wrong.
    QStringList out;
    for (const SimulatedModule::Command &c : commands) {
        switch (c.code) {
        case CodeWriteStart:
        case CodeReadStart:
            // The payload is printed in the order it was sent, low byte first: address 0x80000
            // appears as 00000800.
            out << QStringLiteral("start@%1").arg(QString::fromLatin1(c.payload.toHex()));
            break;
        case CodeData:
            // Only the length is kept for a written chunk; the tests check the content separately,
            // through the simulated memories or the logged payloads.
            out << QStringLiteral("data:%1").arg(c.payload.size());
            break;
        case CodeReadData:
            // The payload of a read request is a 32-bit little-endian byte count, so a full chunk
            // of 32768 (0x8000) appears as 00800000.
            out << QStringLiteral("data:%1").arg(QString::fromLatin1(c.payload.toHex()));
            break;
        case CodeNextBlock:
            // Next and end are expected without a payload. One that carries bytes gets a different
            // word, so the comparison fails instead of hiding it.
            out << (c.payload.isEmpty() ? QStringLiteral("next") : QStringLiteral("next+payload"));
            break;
        case CodeEnd:
            out << (c.payload.isEmpty() ? QStringLiteral("end") : QStringLiteral("end+payload"));
            break;
        default:
            // Any other command is kept with its decimal code, so an unexpected one breaks the
            // comparison and can be identified.
            out << QStringLiteral("?%1").arg(c.code);
        }
    }
    return out.join(' ');
}

// Records the progress and text signals of a link in the order they are emitted. Build it before
// the transfer starts, since earlier signals are lost. The object is also the context of both
// connections, so they end when it is destroyed.
struct Progress : QObject {
    explicit Progress(QMidiUtils &link)
    {
        connect(&link, &QMidiUtils::updateProgress, this,
                [this](int v, int min, int max) { values.append({v, min, max}); });
        connect(&link, &QMidiUtils::infoMessage, this, [this](const QString &m) { texts.append(m); });
    }
    // Each element is {value, minimum, maximum} as emitted.
    QList<QList<int>> values;
    QStringList texts;
};

// A directory of 16 entries written from the record's layout: id, size,
// RAM page, flash page, PCM in, PCM out (16-bit little-endian), name.
QByteArray handDirectory(int flavour)
{
    // The result is 16 records of 28 bytes, 448 in all, which is the size the directory tests rely
    // on.
    QByteArray d;
    for (int e = 0; e < 16; ++e) {
        QByteArray entry;
        // The flavour sets how many banks are present as well as the text of their names. Flavour
        // 0 gives 3 banks and flavour 4 gives 7, so directories of different flavours never
        // compare equal and a test can tell which one it holds.
        if (e < 3 + flavour) {
            entry += QByteArray("S") + char('A' + e);
            // Low byte first, this is size 0x1234, RAM page 0x0001, flash page 0x0040, PCM in 0
            // and PCM out 0x0FFF. With the two id characters that makes 12 bytes.
            entry += QByteArray::fromHex("3412") + QByteArray::fromHex("0100") + QByteArray::fromHex("4000")
                     + QByteArray::fromHex("0000") + QByteArray::fromHex("ff0f");
            // Padding with NULs to 16 completes the 28-byte record. leftJustified does not cut
            // longer text, but the longest name possible here, with two-digit numbers, has 10
            // characters.
            entry += QStringLiteral("Bank %1-%2").arg(e).arg(flavour).toLatin1().leftJustified(16, '\0');
        } else {
            // An absent bank is a record of zeros.
            entry = QByteArray(28, '\0');
        }
        d += entry;
    }
    return d;
}

// Returns a copy of the raw bytes of the global directory, so padding or a misplaced field would
// show in a comparison as well as wrong values.
QByteArray directory()
{
    return QByteArray(reinterpret_cast<const char *>(gSoundbankDir), int(sizeof(gSoundbankDir)));
}

// Overwrites the whole global directory. The array passed in must hold at least
// sizeof(gSoundbankDir) bytes, because the copy length comes from the destination. The global
// outlives each test, so tests that depend on its content set it first.
void setDirectory(const QByteArray &d)
{
    std::memcpy(gSoundbankDir, d.constData(), sizeof(gSoundbankDir));
}

// Runs the event loop for a moment so that anything still queued is delivered. Without it, a check
// that nothing more was sent could pass merely because it came too early.
void settle()
{
    QTest::qWait(30);
}

// Selects the call under test: one of the two writeToSamFlash overloads, or readFromSamFlash.
enum Way { FromMemory, FromFile, Read };

} // namespace

// Lets Way travel through QTest columns and QFETCH. The macro specialises a template of Qt, so it
// has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Way)

class TestSamFlash : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order of declaration. A slot whose name ends
    // in _data is not a test itself: it fills the table, and the slot it is named after then runs
    // once per row.
    void sequencesBySize_data();
    void sequencesBySize();
    void progressBySize_data();
    void progressBySize();
    void fileWriteProgress();
    void randomRoundTrip();
    void fileFromItsPosition();
    void fileGivesFewerBytes_data();
    void fileGivesFewerBytes();
    void refusalAtAnyCommand_data();
    void refusalAtAnyCommand();
    void notificationEndsTransfer_data();
    void notificationEndsTransfer();
    void notificationsDuringWrite_data();
    void notificationsDuringWrite();
    void percentOfLargeFiles_data();
    void percentOfLargeFiles();
    void shortReplyFailsRead();
    void preconditions();
    void sizeZeroRemovesSoundbanks_data();
    void sizeZeroRemovesSoundbanks();
    void startSamFlashWrite();

    void readSoundbankDir();
    void failedDirectoryReadKeepsDirectory_data();
    void failedDirectoryReadKeepsDirectory();
};

// ---------------------------------------------------------------- command sequences

void TestSamFlash::sequencesBySize_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("sequence");

    // A full chunk is 32768 bytes and four of them make a block of 131072.
    const QString d = QStringLiteral("data:32768");
    const QString block = QStringList({d, d, d, d}).join(' ');
    // The sizes sit on both sides of the chunk and block limits. Next is sent only when more data
    // follows a full block: 131072 bytes need none, 131073 need one before the last byte. 100000
    // is three full chunks and 1696 bytes.
    const QMap<int, QString> writes = {
        {0, "start@00000800 end"},
        {1, "start@00000800 data:1 end"},
        {32768, "start@00000800 data:32768 end"},
        {131072, "start@00000800 " + block + " end"},
        {131073, "start@00000800 " + block + " next data:1 end"},
        {262144, "start@00000800 " + block + " next " + block + " end"},
        {262145, "start@00000800 " + block + " next " + block + " next data:1 end"},
        {100000, "start@00000800 data:32768 data:32768 data:32768 data:1696 end"},
    };
    for (auto it = writes.begin(); it != writes.end(); ++it) {
        QTest::addRow("from memory, %d", it.key()) << FromMemory << it.key() << it.value();
        QTest::addRow("from a file, %d", it.key()) << FromFile << it.key() << it.value();
    }

    const QString r = QStringLiteral("data:00800000");
    const QString rblock = QStringList({r, r, r, r}).join(' ');
    QTest::addRow("read, 0") << Read << 0 << "start@00000800 end";
    QTest::addRow("read, 1") << Read << 1 << "start@00000800 data:01000000 end";
    QTest::addRow("read, 32768") << Read << 32768 << "start@00000800 data:00800000 end";
    QTest::addRow("read, 131072") << Read << 131072 << "start@00000800 " + rblock + " end";
    QTest::addRow("read, 131073") << Read << 131073 << "start@00000800 " + rblock + " next data:01000000 end";
    QTest::addRow("read, 262144") << Read << 262144 << "start@00000800 " + rblock + " next " + rblock + " end";
    // The remainder is asked for exactly: 40000 - 32768 = 7232 = 0x1C40, sent as 401c0000.
    QTest::addRow("read, 40000") << Read << 40000 << "start@00000800 data:00800000 data:401c0000 end";
}

// Runs one transfer against a fresh rig and checks the command order, the bytes, the time allowed
// for each reply and the final state of the DSP.
void TestSamFlash::sequencesBySize()
{
    QFETCH(Way, way);
    QFETCH(int, size);
    QFETCH(QString, sequence);

    MemoryRig r;
    QVERIFY(r.attached);
    QByteArray data = randomBytes(size, uint32_t(size) + 1);
    bool ok = false;
    if (way == FromMemory) {
        ok = r.link.writeToSamFlash(0x80000, uint32_t(size), reinterpret_cast<uint8_t *>(data.data()), 60000);
    } else if (way == FromFile) {
        QTemporaryFile file;
        QVERIFY(file.open());
        QCOMPARE(file.write(data), qint64(size));
        // Writing left the position at the end of the file, and the transfer reads from wherever
        // the file stands.
        QVERIFY(file.seek(0));
        ok = r.link.writeToSamFlash(0x80000, uint32_t(size), &file, 60000);
        // Exactly the announced number of bytes was taken from the file.
        QCOMPARE(file.pos(), qint64(size));
    } else {
        // A read needs content in the simulated flash first; the expected bytes are the same
        // random data.
        r.memories.setDspAt(0x80000, data);
        QByteArray dest(size, '\0');
        ok = r.link.readFromSamFlash(0x80000, uint32_t(size), reinterpret_cast<uint8_t *>(dest.data()));
        QCOMPARE(dest, data);
    }
    QVERIFY2(ok, qPrintable(r.memories.lastRefusal()));
    QCOMPARE(describe(r.module().commands()), sequence);
    if (way != Read)
        QCOMPARE(r.memories.dspAt(0x80000, uint32_t(size)), data);

    // Every step within 5000 ms; the end of a write within the caller's time.
    const int steps = int(r.module().commands().size());
    // One wait is recorded per command, so the list is as long as the command log. A write of size
    // 0 gives {5000, 60000}: the start, then the end with the time passed in by the caller.
    QList<int> waits(steps, 5000);
    if (way != Read)
        waits.last() = 60000;
    QCOMPARE(r.time.replyWaits(), waits);
    // The end command must have closed the transfer on the module's side too.
    QCOMPARE(r.memories.dspState(), SimulatedMemories::DspState::Idle);
}

void TestSamFlash::progressBySize_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("values");
    // Progress is reported in bytes: 0 first, then the running total after each chunk. 131073
    // bytes make five chunks and so six values; the next-block command adds none. For size 0 the
    // single 0 remains.
    for (Way way : {FromMemory, Read}) {
        const char *name = way == Read ? "read" : "write";
        QTest::addRow("%s 0", name) << way << 0 << QList<int>{0};
        QTest::addRow("%s 1", name) << way << 1 << QList<int>{0, 1};
        QTest::addRow("%s 131073", name) << way << 131073 << QList<int>{0, 32768, 65536, 98304, 131072, 131073};
        QTest::addRow("%s 65536", name) << way << 65536 << QList<int>{0, 32768, 65536};
    }
}

void TestSamFlash::progressBySize()
{
    QFETCH(Way, way);
    QFETCH(int, size);
    QFETCH(QList<int>, values);

    MemoryRig r;
    QVERIFY(r.attached);
    // At least one byte is allocated, so that the row with size 0 still passes a pointer to real
    // storage.
    QByteArray data(qMax(size, 1), '\x5C');
    Progress progress(r.link);
    if (way == Read) {
        QVERIFY(r.link.readFromSamFlash(0x100000, uint32_t(size), reinterpret_cast<uint8_t *>(data.data())));
    } else {
        QVERIFY(r.link.writeToSamFlash(0x100000, uint32_t(size), reinterpret_cast<uint8_t *>(data.data())));
        // No time was passed in this call, so the wait for the end is the default of 10000.
        QCOMPARE(r.time.replyWaits().last(), 10000);
    }
    QList<QList<int>> expected;
    for (int v : values)
        expected.append({v, 0, size});
    QCOMPARE(progress.values, expected);
    // The transfers have no step texts of their own.
    QVERIFY(progress.texts.isEmpty());
}

// A write from a file reports percentages while it runs and switches to bytes for the closing
// report, unlike a write from memory, which counts bytes throughout.
void TestSamFlash::fileWriteProgress()
{
    MemoryRig r;
    QVERIFY(r.attached);
    const int size = 10 * 32768;
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(randomBytes(size, 7));
    QVERIFY(file.seek(0));
    Progress progress(r.link);
    QVERIFY(r.link.writeToSamFlash(0, uint32_t(size), &file));

    QList<QList<int>> expected;
    // Each percentage is reported before its chunk is sent, so ten chunks give 0 to 90. The value
    // 100 does not occur; the report with the full size as its range takes its place.
    for (int p = 0; p < 100; p += 10)
        expected.append({p, 0, 100});
    expected.append({size, 0, size});
    QCOMPARE(progress.values, expected);
    QCOMPARE(r.time.replyWaits().last(), 10000);

    // A size that is not a whole number of chunks: integer percentages.
    r.module().clearLog();
    progress.values.clear();
    // The previous write left the file at its end, so it has to be rewound before it can be used
    // again.
    QVERIFY(file.seek(0));
    QVERIFY(r.link.writeToSamFlash(0, 100000, &file));
    // The percentages are cut, not rounded: 32768 * 100 / 100000 is 32.768 and gives 32, two
    // chunks give 65 and three give 98. The remaining 1696 bytes lead to the closing report.
    QCOMPARE(progress.values, QList<QList<int>>({{0, 0, 100}, {32, 0, 100}, {65, 0, 100}, {98, 0, 100},
                                                 {100000, 0, 100000}}));
}

void TestSamFlash::randomRoundTrip()
{
    MemoryRig r;
    QVERIFY(r.attached);
    // 300001 bytes cover two full blocks, one more full chunk and a partial one, so the round trip
    // crosses two next-block commands.
    const QByteArray data = randomBytes(300001, 0x5916);

    QByteArray source = data;
    QVERIFY(r.link.writeToSamFlash(0x80000, uint32_t(data.size()), reinterpret_cast<uint8_t *>(source.data())));
    // The data pointer is not const, so this makes sure that the write left the caller's buffer as
    // it was.
    QCOMPARE(source, data);
    QCOMPARE(r.memories.dspAt(0x80000, uint32_t(data.size())), data);
    QByteArray back(data.size(), '\0');
    QVERIFY(r.link.readFromSamFlash(0x80000, uint32_t(data.size()), reinterpret_cast<uint8_t *>(back.data())));
    QCOMPARE(back, data);

    // The same bytes through a file, elsewhere.
    const QByteArray other = randomBytes(200000, 0x1234);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(other);
    QVERIFY(file.seek(0));
    QVERIFY(r.link.writeToSamFlash(0x400000, uint32_t(other.size()), &file, 60000));
    QByteArray back2(other.size(), '\0');
    QVERIFY(r.link.readFromSamFlash(0x400000, uint32_t(other.size()), reinterpret_cast<uint8_t *>(back2.data())));
    QCOMPARE(back2, other);
    // The first image ends far below 0x400000, so the second write must not have changed it.
    QCOMPARE(r.memories.dspAt(0x80000, uint32_t(data.size())), data);
}

void TestSamFlash::fileFromItsPosition()
{
    MemoryRig r;
    QVERIFY(r.attached);
    const QByteArray content = randomBytes(50000, 3);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    // Starting at 1000 and taking 40000 leaves 9000 bytes unread, so both a rewind to the start
    // and reading on to the end of the file would be noticed.
    QVERIFY(file.seek(1000));
    QVERIFY(r.link.writeToSamFlash(0x80000, 40000, &file));
    // Read from where it stood; neither rewound nor closed.
    QCOMPARE(r.memories.dspAt(0x80000, 40000), content.mid(1000, 40000));
    QVERIFY(file.isOpen());
    QCOMPARE(file.pos(), qint64(41000));
}

void TestSamFlash::fileGivesFewerBytes_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("chunksSent");
    // The expected count is the number of full chunks the file can supply: 40000 bytes give one,
    // and the 7232 left over are not sent because 32768 were due. A file that ends exactly on a
    // block still fails when one more byte was announced.
    QTest::newRow("empty file") << 0 << 100 << 0;
    QTest::newRow("one byte short in the first chunk") << 32767 << 32768 << 0;
    QTest::newRow("short in the second chunk") << 40000 << 65536 << 1;
    QTest::newRow("short after a block") << 131072 << 131073 << 4;
}

void TestSamFlash::fileGivesFewerBytes()
{
    QFETCH(int, fileSize);
    QFETCH(int, announced);
    QFETCH(int, chunksSent);

    MemoryRig r;
    QVERIFY(r.attached);
    const QByteArray content = randomBytes(fileSize, 11);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    QVERIFY(file.seek(0));

    DebugLog log;
    // The announced size is larger than the file, so the write has to report failure even though
    // the module accepts every command it gets.
    QVERIFY(!r.link.writeToSamFlash(0x80000, uint32_t(announced), &file));
    settle();
    const QList<SimulatedModule::Command> data = r.module().commands(CodeData);
    QCOMPARE(data.size(), chunksSent);
    // Every chunk sent carried file bytes only, and no end was sent.
    QByteArray sent;
    for (const SimulatedModule::Command &c : data)
        sent += c.payload;
    // A chunk padded to its full length would differ from the file here.
    QCOMPARE(sent, content.left(sent.size()));
    QVERIFY(r.module().commands(CodeEnd).isEmpty());
    QVERIFY(log.contains("writeToSamFlash: the file gave"));
}

// ---------------------------------------------------------------- failures

void TestSamFlash::refusalAtAnyCommand_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("at");        // index of the refused command
    QTest::addColumn<bool>("silence");
    QTest::addColumn<QString>("logLine");

    // 262144 bytes: start, 4 chunks, next, 4 chunks, end (11 commands).
    const QStringList writeLines = {"ACKNOLEDGE error!", "samFlashSendData ACKNOLEDGE error!",
                                    "samFlashSendData ACKNOLEDGE error!", "samFlashSendData ACKNOLEDGE error!",
                                    "samFlashSendData ACKNOLEDGE error!", "ACKNOLEDGE error!",
                                    "samFlashSendData ACKNOLEDGE error!", "samFlashSendData ACKNOLEDGE error!",
                                    "samFlashSendData ACKNOLEDGE error!", "samFlashSendData ACKNOLEDGE error!",
                                    "ACKNOLEDGE error!"};
    for (int at = 0; at < 11; ++at) {
        QTest::addRow("from memory, NACK to command %d", at) << FromMemory << at << false << writeLines[at];
        QTest::addRow("from a file, NACK to command %d", at) << FromFile << at << false << writeLines[at];
        // A data request refused ends the read without a line of its own.
        const bool request = at != 0 && at != 5 && at != 10;
        QTest::addRow("read, NACK to command %d", at) << Read << at << false
                                                      << (request ? QString() : QStringLiteral("ACKNOLEDGE error!"));
    }
    // Command 7 is the second chunk of the second block. A missing answer must lead to the same
    // log line as a NACK.
    QTest::addRow("from memory, no answer to command 7") << FromMemory << 7 << true
                                                         << "samFlashSendData ACKNOLEDGE error!";
    QTest::addRow("read, no answer to the end") << Read << 10 << true << "ACKNOLEDGE error!";
}

// Refuses exactly one command of a two-block transfer and checks that the transfer stops there,
// whichever position it is.
void TestSamFlash::refusalAtAnyCommand()
{
    QFETCH(Way, way);
    QFETCH(int, at);
    QFETCH(bool, silence);
    QFETCH(QString, logLine);

    MemoryRig r;
    QVERIFY(r.attached);
    const int size = 262144;
    QByteArray data = randomBytes(size, 99);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(data);
    QVERIFY(file.seek(0));

    // Answer the first `at` commands from the memories, then refuse.
    int seen = 0;
    SimulatedMemories *memories = &r.memories;
    // Only the command at the chosen position is refused. Later ones would be answered normally
    // again, so a transfer that carried on or repeated the command would show up as extra entries
    // in the log.
    r.module().setFallback([&seen, at, silence, memories](const SimulatedModule::Command &c) {
        if (seen++ == at)
            return silence ? SimulatedModule::Answer::silence() : SimulatedModule::Answer::nack();
        const SimulatedMemories::Reply reply = memories->handle(c.code, c.payload);
        return SimulatedModule::Answer::status(reply.code, reply.data);
    });
    // Takes away the handlers of the single codes, so that every command of the memories reaches
    // the fallback and is counted.
    for (uint8_t code : SimulatedMemories::codes())
        r.module().setHandler(code, nullptr);
    Progress progress(r.link);

    DebugLog log;
    bool ok = true;
    if (way == FromMemory)
        ok = r.link.writeToSamFlash(0x80000, size, reinterpret_cast<uint8_t *>(data.data()));
    else if (way == FromFile)
        ok = r.link.writeToSamFlash(0x80000, size, &file);
    else
        ok = r.link.readFromSamFlash(0x80000, size, reinterpret_cast<uint8_t *>(data.data()));
    QVERIFY(!ok);
    settle();

    // Nothing repeated, nothing sent after the refused command.
    QCOMPARE(r.module().commands().size(), at + 1);
    const QStringList all = QStringLiteral("start d d d d next d d d d end").split(' ');
    // Sizes and addresses are stripped so that one word list serves writes and reads alike: both
    // data:32768 and data:00800000 become d.
    QStringList sent = describe(r.module().commands()).split(' ');
    for (QString &s : sent)
        s = s.startsWith("data") ? "d" : s.startsWith("start") ? "start" : s;
    QCOMPARE(sent, all.mid(0, at + 1));
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));
    else
        QVERIFY(!log.contains("ACKNOLEDGE error!"));
    // A refused start: no progress at all.
    if (at == 0)
        QVERIFY(progress.values.isEmpty());
    // The module keeps the chunks it acknowledged.
    if (way != Read) {
        // Turns the refused position into the number of chunks acknowledged before it. Up to 5
        // only the start is subtracted, beyond that the next-block command as well: 3 gives 2, 5
        // gives 4, 7 gives 5 and 10 gives 8. Position 0 gives -1, which the check for a positive
        // count skips.
        const int chunksDone = (at > 5 ? at - 2 : at - 1);
        if (chunksDone > 0)
            QCOMPARE(r.memories.dspAt(0x80000, uint32_t(chunksDone * 32768)), data.left(chunksDone * 32768));
    }
}

// The column nth counts from 1 among the commands with the given code, so chunk 6 is the second
// chunk of the second block.
void TestSamFlash::notificationEndsTransfer_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("nth");
    QTest::newRow("write, text during chunk 3") << FromMemory << int(CodeData) << 3;
    QTest::newRow("file write, text during chunk 6") << FromFile << int(CodeData) << 6;
    QTest::newRow("read, progress during the next block") << Read << int(CodeNextBlock) << 1;
    // An end frame ends a reply wait only while the window waits for the end
    // of an operation (a late one is dropped: see tst_qmidiutils).
    QTest::newRow("write, end of operation during the end") << FromMemory << int(CodeEnd) << 1;
}

// A text, a percentage or an end frame that arrives in place of the expected answer makes the
// transfer fail, and no command may follow it.
void TestSamFlash::notificationEndsTransfer()
{
    QFETCH(Way, way);
    QFETCH(int, code);
    QFETCH(int, nth);

    MemoryRig r;
    QVERIFY(r.attached);
    const int size = 262144;
    QByteArray data = randomBytes(size, 5);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(data);
    QVERIFY(file.seek(0));

    // The notification arrives while the editor waits; the ACK comes later.
    SimulatedModule *module = &r.module();
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    // Stands for the operation whose end frame is awaited. It is declared here so that it stays
    // alive through the transfer.
    QObject operationWait;
    if (row.contains("end of operation"))
        r.link.awaitEndFrame(&operationWait);
    // The hook runs when the module is about to answer. It sends the notification at once and
    // holds the ACK back, so the notification comes first, while the delay stays well within the
    // 5000 of the reply wait.
    r.changeAnswerAt(uint8_t(code), nth, [module, row](SimulatedModule::Answer &a) {
        if (row.contains("text"))
            module->sendInfo(QStringLiteral("Working"));
        else if (row.contains("progress"))
            module->sendPercent(50);
        else
            module->sendEnd();
        a.after(1000);
    });
    // Confirms at the end that the link did receive something, so the failure is not simply a
    // missing answer.
    QSignalSpy received(&r.link, &QMidiUtils::midiCommandReceived);

    bool ok = true;
    if (way == FromMemory)
        ok = r.link.writeToSamFlash(0x80000, size, reinterpret_cast<uint8_t *>(data.data()));
    else if (way == FromFile)
        ok = r.link.writeToSamFlash(0x80000, size, &file);
    else
        ok = r.link.readFromSamFlash(0x80000, size, reinterpret_cast<uint8_t *>(data.data()));
    QVERIFY(!ok);
    // The count must not grow while the event loop runs on, in which time late events could have
    // triggered another command. The last command is then the one that was interrupted, in its nth
    // occurrence.
    const int sent = int(r.module().commands().size());
    QTest::qWait(30);
    QCOMPARE(int(r.module().commands().size()), sent);
    QCOMPARE(int(r.module().commands().last().code), code);
    QCOMPARE(r.module().commands(uint8_t(code)).size(), nth);
    QVERIFY(received.size() >= 1);
}

// Program and control changes must not disturb a write. The rows place them before the answer,
// after it, or in the same message, at each kind of command.
void TestSamFlash::notificationsDuringWrite_data()
{
    QTest::addColumn<Way>("way");
    TransferNotices::addColumns();

    const int pc = MidiFrame::InfoProgramChange;
    const int cc = MidiFrame::InfoControlChange;
    for (Way way : {FromMemory, FromFile}) {
        const char *w = way == FromMemory ? "from memory" : "from a file";
        QTest::addRow("%s, program change during the start", w) << way << int(CodeWriteStart) << 1 << pc
                                                                << TransferNotices::BeforeAnswer;
        QTest::addRow("%s, control change during chunk 3", w) << way << int(CodeData) << 3 << cc
                                                              << TransferNotices::BeforeAnswer;
        QTest::addRow("%s, program change during the next block", w) << way << int(CodeNextBlock) << 1 << pc
                                                                     << TransferNotices::BeforeAnswer;
        QTest::addRow("%s, control change during the end", w) << way << int(CodeEnd) << 1 << cc
                                                              << TransferNotices::BeforeAnswer;
        QTest::addRow("%s, program change just after chunk 6", w) << way << int(CodeData) << 6 << pc
                                                                  << TransferNotices::AfterAnswer;
        QTest::addRow("%s, control change in chunk 2's message", w) << way << int(CodeData) << 2 << cc
                                                                    << TransferNotices::WithAnswer;
    }
}

void TestSamFlash::notificationsDuringWrite()
{
    QFETCH(Way, way);
    QFETCH(int, code);
    QFETCH(int, nth);
    QFETCH(int, notice);
    QFETCH(TransferNotices::Timing, timing);

    MemoryRig r;
    QVERIFY(r.attached);
    // Eight full chunks and 1000 bytes, which makes nine data commands in three blocks.
    const int size = 262144 + 1000;
    QByteArray data = randomBytes(size, 17);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(data);
    QVERIFY(file.seek(0));
    // A player plays on the module's own input while the DSP flash is
    // written: the notification is announced and the write goes on.
    TransferNotices::schedule(r, uint8_t(code), nth, uint8_t(notice), timing);
    TransferNotices notices(r.link);
    Progress progress(r.link);

    bool ok = false;
    if (way == FromMemory)
        ok = r.link.writeToSamFlash(0x80000, size, reinterpret_cast<uint8_t *>(data.data()));
    else
        ok = r.link.writeToSamFlash(0x80000, size, &file);
    QVERIFY(ok);
    settle();
    QCOMPARE(r.memories.dspAt(0x80000, uint32_t(size)), data);
    // Start, nine chunks, two next-block commands and the end: 13 commands, so nothing was skipped
    // or sent twice.
    QCOMPARE(r.module().commands().size(), 1 + 9 + 2 + 1);
    // A notification just after the last answer may still be on its way.
    QTRY_COMPARE(notices.announced, QList<QByteArray>{TransferNotices::announcement(uint8_t(notice))});
    QCOMPARE(notices.texts, QStringList{QString::fromUtf8(TransferNotices::payload(uint8_t(notice)))});
    // Writes from memory and from a file both close with the byte count, so one expected value
    // fits either way.
    QCOMPARE(progress.values.last(), QList<int>({size, 0, size}));
}

void TestSamFlash::percentOfLargeFiles_data()
{
    // The sizes are 64-bit columns because 4294967295 does not fit an int; the test narrows them
    // to uint32_t for the call.
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("nothing yet") << qint64(0) << qint64(100) << 0;
    QTest::newRow("ten chunks, the ninth") << qint64(9 * 32768) << qint64(10 * 32768) << 90;
    // Half of 42949672 is 21474836, one more than the amount done, so the result has to be cut to
    // 49 and not rounded up to 50.
    QTest::newRow("41 MB image, just under half") << qint64(21474835) << qint64(42949672) << 49;
    // 62914560 * 100 is 6291456000, above the 32-bit limit of 4294967295. The exact share of 93.75
    // is cut to 93.
    QTest::newRow("64 MB image, 60 MB sent") << qint64(60 << 20) << qint64(64 << 20) << 93;
    QTest::newRow("4 GiB - 1, one chunk short") << qint64(4294967295LL - 32768) << qint64(4294967295LL) << 99;
    QTest::newRow("4 GiB - 1, all") << qint64(4294967295LL) << qint64(4294967295LL) << 100;
    // A total of zero must give 0 and not divide by zero.
    QTest::newRow("no size") << qint64(0) << qint64(0) << 0;
}

void TestSamFlash::percentOfLargeFiles()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    // A PCM image is tens of MB: done * 100 no longer fits 32 bits.
    QCOMPARE(transferPercent(uint32_t(done), uint32_t(total)), percent);
}

void TestSamFlash::shortReplyFailsRead()
{
    MemoryRig r;
    QVERIFY(r.attached);
    const QByteArray content = randomBytes(100000, 8);
    r.memories.setDspAt(0x80000, content);
    // The second data answer loses one byte of its 32768 while its status stays good, so only a
    // check of the length can catch it.
    r.changeAnswerAt(CodeReadData, 2, [](SimulatedModule::Answer &a) { a.data.truncate(32767); });
    // Zero-filled, so any byte copied from the short answer would stand out.
    QByteArray dest(100000, '\0');
    DebugLog log;
    QVERIFY(!r.link.readFromSamFlash(0x80000, 100000, reinterpret_cast<uint8_t *>(dest.data())));
    settle();
    QVERIFY(log.contains("readFromSamFlash short reply"));
    // After the short reply neither the rest nor an end is sent.
    QCOMPARE(describe(r.module().commands()), QStringLiteral("start@00000800 data:00800000 data:00800000"));
    // The first chunk arrived; nothing of the short one was taken.
    QCOMPARE(dest.left(32768), content.left(32768));
    QCOMPARE(dest.mid(32768), QByteArray(100000 - 32768, '\0'));
}

void TestSamFlash::preconditions()
{
    MemoryRig r;
    QVERIFY(r.attached);
    QSignalSpy notConnected(&r.link, &QMidiUtils::notConnected);

    // A read needs a destination, even for nothing.
    QVERIFY(!r.link.readFromSamFlash(0x40000, 0, nullptr));
    QVERIFY(!r.link.readFromSamFlash(0x40000, 448, nullptr));
    // A write needs its data unless it has none.
    QVERIFY(!r.link.writeToSamFlash(0x80000, 10, static_cast<uint8_t *>(nullptr)));
    // The cast selects the overload that takes a file; a bare nullptr would match both pointer
    // types.
    QVERIFY(!r.link.writeToSamFlash(0x80000, 10, static_cast<QFile *>(nullptr)));
    QVERIFY(r.module().commands().isEmpty());
    // With size 0 there is nothing to fetch, so a null file is accepted and the transfer is just
    // start and end.
    QVERIFY(r.link.writeToSamFlash(0xFFFF, 0, static_cast<QFile *>(nullptr)));
    QCOMPARE(describe(r.module().commands()), QStringLiteral("start@ffff0000 end"));

    // Without a connection nothing is sent, and nothing is said.
    r.module().clearLog();
    // Only the flag is cleared and the ports are not closed, so the empty command log shows that
    // the flag alone holds the commands back. Size 0 is covered as well, since it would succeed
    // with a connection.
    r.link.connected = false;
    uint8_t buffer[16] = {};
    QVERIFY(!r.link.readFromSamFlash(0x40000, 16, buffer));
    QVERIFY(!r.link.writeToSamFlash(0x80000, 16, buffer));
    QVERIFY(!r.link.writeToSamFlash(3, 0, static_cast<uint8_t *>(nullptr)));
    QTemporaryFile file;
    QVERIFY(file.open());
    QVERIFY(!r.link.writeToSamFlash(0x80000, 0, &file));
    settle();
    QVERIFY(r.module().commands().isEmpty());
    QCOMPARE(notConnected.size(), 0);
}

// With size 0 the address field carries a bank number instead of a flash address, and 0xFFFF
// stands for all banks. Bank 0 is not among those removed and remains in the directory.
void TestSamFlash::sizeZeroRemovesSoundbanks_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("removed");
    // The module closes the gap of a removed bank.
    QTest::newRow("bank 2") << 2 << "02000000" << QList<int>{2};
    QTest::newRow("all banks") << 0xFFFF << "ffff0000" << QList<int>{1, 2, 3, 4};
}

void TestSamFlash::sizeZeroRemovesSoundbanks()
{
    QFETCH(int, address);
    QFETCH(QString, start);
    QFETCH(QList<int>, removed);

    MemoryRig r;
    QVERIFY(r.attached);
    // Flavour 2 gives five banks, 0 to 4, so removing bank 2 leaves banks behind it that have to
    // move up.
    const QByteArray before = handDirectory(2);
    r.memories.setSoundbankDirectory(before);
    Progress progress(r.link);
    QVERIFY(r.link.writeToSamFlash(uint32_t(address), 0, static_cast<uint8_t *>(nullptr), 10000));
    QCOMPARE(describe(r.module().commands()), "start@" + start + " end");
    QCOMPARE(r.time.replyWaits(), QList<int>({5000, 10000}));
    // A single report with an empty range, as there are no chunks.
    QCOMPARE(progress.values, QList<QList<int>>({{0, 0, 0}}));

    QByteArray expected = before;
    // Records are cut out from the highest number down, because each removal shifts what follows
    // it. Bank 2 starts at byte 56, and that holds only while banks 0 and 1 are still in place.
    for (int i = removed.size() - 1; i >= 0; --i)
        expected.remove(removed[i] * 28, 28);
    // The records moved up leave room at the end, refilled with zeros: one removal leaves 420 of
    // the 448 bytes, four leave 336.
    expected = expected.leftJustified(448, '\0');
    QCOMPARE(r.memories.soundbankDirectory(), expected);
}

// The start command used by itself: one command, its address sent low byte first, and no chunk or
// end after it.
void TestSamFlash::startSamFlashWrite()
{
    MemoryRig r;
    QVERIFY(r.attached);
    QVERIFY(r.link.startSamFlashWrite(0x12345678));
    QCOMPARE(r.module().commands().size(), 1);
    QCOMPARE(int(r.module().commands()[0].code), int(CodeWriteStart));
    QCOMPARE(r.module().commands()[0].payload, QByteArray::fromHex("78563412"));
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});

    r.module().script(CodeWriteStart, SimulatedModule::Answer::nack());
    DebugLog log;
    QVERIFY(!r.link.startSamFlashWrite(0));
    // The whole list is compared, so the refusal must be logged exactly once and without a prefix.
    QCOMPARE(log.matching("ACKNOLEDGE error!"), QStringList{"ACKNOLEDGE error!"});
}

// ---------------------------------------------------------------- sound-bank directory

void TestSamFlash::readSoundbankDir()
{
    MemoryRig r;
    QVERIFY(r.attached);
    const QByteArray fixture = handDirectory(0);
    r.memories.setSoundbankDirectory(fixture);
    // The global starts with eight other banks, so the comparison with the fixture can succeed
    // only if the read replaced the entire directory.
    setDirectory(handDirectory(5));

    DebugLog log;
    QVERIFY(r.link.readSoundbankDir());
    QCOMPARE(log.lines().first(), QStringLiteral("Read Soundbank Directory"));
    QCOMPARE(directory(), fixture);
    // The directory is read from 0x40000 in one request of 448 bytes (0x1C0), which fits a single
    // chunk.
    QCOMPARE(describe(r.module().commands()), QStringLiteral("start@00000400 data:c0010000 end"));
    QCOMPARE(installedSoundbankCount(), uint8_t(3));
    QCOMPARE(soundbankName(1), QStringLiteral("Bank 1-0"));
    // The same bytes seen through the record's fields: 34 12 must read as 0x1234 and ff 0f as
    // 0x0FFF, which ties the structure's layout to the handmade one.
    QCOMPARE(gSoundbankDir[1].size, uint16_t(0x1234));
    QCOMPARE(gSoundbankDir[2].pcmOut, uint16_t(0x0FFF));
}

void TestSamFlash::failedDirectoryReadKeepsDirectory_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("NACK to the start") << "start";
    QTest::newRow("NACK to the data request") << "data";
    QTest::newRow("short data") << "short";
    QTest::newRow("no answer to the data request") << "silence";
    // By this point all the data has arrived in full. The old directory must survive even so,
    // which means the global may be replaced only after the end has been acknowledged.
    QTest::newRow("NACK to the end") << "end";
    QTest::newRow("not connected") << "connection";
}

// Breaks the directory read in one way per row and checks that the global directory still holds
// its earlier content, byte for byte.
void TestSamFlash::failedDirectoryReadKeepsDirectory()
{
    QFETCH(QString, failure);

    MemoryRig r;
    QVERIFY(r.attached);
    r.memories.setSoundbankDirectory(handDirectory(0));
    // The injections hit the first command of their kind, which is enough because the read has one
    // start, one data request and one end. The short case drops one byte of 448, and the last
    // branch closes the ports before the call.
    if (failure == "start")
        r.answerAt(CodeReadStart, 1, SimulatedModule::Answer::nack());
    else if (failure == "data")
        r.answerAt(CodeReadData, 1, SimulatedModule::Answer::nack());
    else if (failure == "short")
        r.changeAnswerAt(CodeReadData, 1, [](SimulatedModule::Answer &a) { a.data.truncate(447); });
    else if (failure == "silence")
        r.answerAt(CodeReadData, 1, SimulatedModule::Answer::silence());
    else if (failure == "end")
        r.answerAt(CodeEnd, 1, SimulatedModule::Answer::nack());
    else
        r.link.closePorts();

    // Seven banks here against three in the module, so even a partial overwrite of the global
    // would be seen.
    const QByteArray previous = handDirectory(4);
    setDirectory(previous);
    QVERIFY(!r.link.readSoundbankDir());
    QCOMPARE(directory(), previous);
}

// Starts a QCoreApplication, so there is an event loop for signals and waits but no display is
// needed. The moc include below is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestSamFlash)
#include "tst_samflash.moc"
