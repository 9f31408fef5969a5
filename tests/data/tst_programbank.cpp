// The program bank: colour names, default bank, current program, names,
// header check, checksum, header finalisation, loading from data and the
// header dump.

#include "defaultprogramfixture.h"
#include "debuglog.h"
#include "programs.h"

#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "privatesettings.h"

#include <cstring>
#include <memory>

namespace {

// The sum of the bank's parts: 128 programs of 511 bytes (65408), 16 set-up bytes, 96 reserved
// bytes and a 16-byte header whose last four bytes are the checksum.
constexpr int BANK_SIZE = 65536;

// Makes a deep copy, so a snapshot taken before a call keeps its contents when the call changes
// the bank.
QByteArray bytesOf(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

QByteArray bankBytes(const TPrograms &bank)
{
    return bytesOf(&bank, BANK_SIZE);
}

// Plain byte sum over offsets 0..65531, written here independently.
uint32_t byteSum(const QByteArray &bank)
{
    // The largest possible sum, 65532 x 255 = 16710660, fits easily in 32 bits, so the total
    // cannot wrap.
    uint32_t sum = 0;
    for (int i = 0; i < 65532; ++i)
        sum += uint8_t(bank[i]);
    return sum;
}

// Reads the checksum field with the most significant byte first, so the bytes 00 00 02 1E give
// 542. The casts to uint8_t keep bytes from 0x80 up from being sign-extended into the higher bits.
uint32_t storedChecksum(const QByteArray &bank)
{
    return (uint32_t(uint8_t(bank[65532])) << 24) | (uint32_t(uint8_t(bank[65533])) << 16)
        | (uint32_t(uint8_t(bank[65534])) << 8) | uint32_t(uint8_t(bank[65535]));
}

// The first twelve header bytes as they are after a header write.
const QByteArray writtenHeader = QByteArray("VMODULE\0\x01\x01\0\0", 12);

// A bank image with a valid header: programs filled with a pattern.
QByteArray validImage()
{
    // The zero fill also covers the set-up bytes, the reserved bytes and the checksum field, so
    // the image passes the header check although its stored checksum of 0 does not match its
    // contents.
    QByteArray image(BANK_SIZE, '\0');
    for (int i = 0; i < 65408; ++i)
        image[i] = char((i * 13 + 5) & 0x7F);
    // The replacement is as long as the range it replaces, so the image keeps its size and the
    // later offsets do not move.
    image.replace(65520, 12, writtenHeader);
    return image;
}

// Gives a view into the byte array, not a copy. The pointer holds only while the array exists and
// is not modified, so tests patch the image first and convert it afterwards.
const TPrograms *asBank(const QByteArray &image)
{
    return reinterpret_cast<const TPrograms *>(image.constData());
}

// Builds the log lines expected from a header dump, using the twelve bytes before the checksum.
// Values are hexadecimal without padding, so 0x4D gives "4d" and 0 gives "0". Offsets count from
// the start of the data, so input longer than one bank works too, but shorter input must not be
// passed.
QStringList headerDump(const QByteArray &image)
{
    QStringList lines{QStringLiteral("\n-----------------------------"), QStringLiteral("Header")};
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("[%1]: %2").arg(i).arg(uint(uint8_t(image[65520 + i])), 0, 16);
    lines << QStringLiteral("-----------------------------");
    return lines;
}

// QSettings cannot be copied; returning it by value works because the object is built directly in
// the caller. The two names must match those the program code reads from, otherwise a stored
// default would have no effect.
QSettings editorSettings()
{
    return QSettings(QStringLiteral("Vorpel"), QStringLiteral("ZOR Editor"));
}

// The program is stored as Base64 text, and sync writes it out before the bank code is called. The
// size is deliberately not checked, since tests also store programs of the wrong length.
void storeDefaultProgram(const QByteArray &program)
{
    QSettings settings = editorSettings();
    settings.setValue(QStringLiteral("defaultProgram"), QString::fromLatin1(program.toBase64()));
    settings.sync();
}

} // namespace

// The tests share the global bank, its flash copy and the current program, so each one that
// depends on them sets them up first, mostly through initAllPrograms. Several slots have the same
// name as the function they test; inside the class the plain name means the slot, which is why the
// calls are written with a leading "::".
class TestProgramBank : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay the first test slot. Qt Test runs slots in declaration order, and later tests
    // move the current program. initTestCase still runs before it, but touches only the settings.
    void currentProgramPointsAtProgramZeroBeforeAnyCall();
    void initTestCase();
    void cleanup();

    void colorNames();
    void colorNamesAreFilledOnlyOnce();

    void initAllProgramsBuildsTheDefaultBank();
    void initAllProgramsUsesTheStoredDefaultProgram_data();
    void initAllProgramsUsesTheStoredDefaultProgram();
    void initProgramResetsOneProgram();

    void setCurrentProgram_data();
    void setCurrentProgram();

    void programName_data();
    void programName();

    void checkHeader_data();
    void checkHeader();
    void checkHeaderOfNull();
    void dumpProgramsHeaderLines();

    void computeProgramsChecksum_data();
    void computeProgramsChecksum();
    void verifyProgramsChecksum_data();
    void verifyProgramsChecksum();

    void finalizeProgramsHeader();
    void finalizeProgramsHeaderOfNull();

    void loadProgramsFromData_data();
    void loadProgramsFromData();
    void wrongChecksumLoadsFromDataButFailsVerification();

private:
    // Constructed with the test object, so it is in place before any slot opens the settings.
    PrivateSettings m_settings;
};

void TestProgramBank::currentProgramPointsAtProgramZeroBeforeAnyCall()
{
    QCOMPARE(gCurrentProgramIdx, uint16_t(0));
    QCOMPARE(gCurrentProgram, &gPrograms.programs[0]);
}

void TestProgramBank::initTestCase()
{
    // A failure here returns before the key is removed, and Qt Test then runs none of the test
    // functions, so no test writes to the settings.
    QVERIFY(m_settings.isValid());
    editorSettings().remove(QStringLiteral("defaultProgram"));
}

// Runs after every test function and every data row, so a default program stored by one row cannot
// reach the next.
void TestProgramBank::cleanup()
{
    QSettings settings = editorSettings();
    settings.remove(QStringLiteral("defaultProgram"));
    settings.sync();
}

void TestProgramBank::colorNames()
{
    // initColorNames fills only an empty map, so it must be emptied first for the names to be
    // built afresh.
    gColorNames.clear();
    initColorNames();

    // The keys are Qt::GlobalColor values, from Qt::black = 2 to Qt::transparent = 19. Key 16,
    // Qt::darkCyan, has no entry, which leaves 17 names. The texts are compared exactly as
    // spelled.
    const QMap<int, QString> expected{
        {2, "Black"}, {3, "White"}, {4, "Dark Gray"}, {5, "Gray"}, {6, "Light Gray"},
        {7, "Red"}, {8, "Green"}, {9, "Blue"}, {10, "Cyan"}, {11, "Magenta"},
        {12, "Yellow"}, {13, "Dark Red"}, {14, "Dark Green"}, {15, "Dark Blue"},
        {17, "Dark Magenta"}, {18, "Dark Yello"}, {19, "None"},
    };
    QCOMPARE(gColorNames, expected);
    QVERIFY(!gColorNames.contains(16));
    QCOMPARE(gColorNames.value(Qt::darkYellow), QStringLiteral("Dark Yello"));
    QCOMPARE(gColorNames.value(Qt::black), QStringLiteral("Black"));
    QCOMPARE(gColorNames.value(Qt::darkMagenta), QStringLiteral("Dark Magenta"));
}

void TestProgramBank::colorNamesAreFilledOnlyOnce()
{
    gColorNames.clear();
    initColorNames();
    // A changed entry shows whether the second call refills the map: it would turn back into
    // "Red".
    gColorNames[7] = QStringLiteral("changed");
    initColorNames();
    QCOMPARE(gColorNames.size(), 17);
    QCOMPARE(gColorNames.value(7), QStringLiteral("changed"));

    // any entry at all counts as filled
    gColorNames.clear();
    gColorNames.insert(100, QStringLiteral("mine"));
    initColorNames();
    QCOMPARE(gColorNames.size(), 1);

    // Puts the full set of names back, because the map is global and would otherwise keep just the
    // foreign entry.
    gColorNames.clear();
    initColorNames();
}

void TestProgramBank::initAllProgramsBuildsTheDefaultBank()
{
    // The bank and its flash copy get different fill bytes, so a byte that is left unwritten shows
    // up, and so does a flash copy that was not made.
    std::memset(&gPrograms, 0xAA, sizeof(gPrograms));
    std::memset(&gProgramsFlash, 0x55, sizeof(gProgramsFlash));
    // Index and pointer disagree on purpose. initAllPrograms has to keep the index 5 and point
    // gCurrentProgram at program 5 again.
    gCurrentProgramIdx = 5;
    gCurrentProgram = &gPrograms.programs[0];

    initAllPrograms();

    const QByteArray bank = bankBytes(gPrograms);
    const QByteArray program = handWrittenDefaultProgram();
    for (int i = 0; i < MAX_PROGRAMS; ++i)
        QVERIFY2(bank.mid(i * 511, 511) == program, qPrintable(QStringLiteral("program %1").arg(i)));

    // The explicit length is needed because the bytes contain NULs, and the string would otherwise
    // end at the first one. These 16 bytes add 227 to the checksum.
    const QByteArray setup("\x00\x01\x02\x01\x40\x7F\x00\x00\x00\x00\x10\x10\x00\x00\x00\x00", 16);
    QCOMPARE(bank.mid(65408, 16), setup);
    QCOMPARE(bank.mid(65424, 96), QByteArray(96, '\0'));
    QCOMPARE(bank.mid(65520, 12), writtenHeader);

    // the sum follows from the hand-written parts alone
    uint32_t expectedSum = 0;
    for (char c : program)
        expectedSum += uint8_t(c);
    // All 128 programs are equal, so one program's sum is multiplied. The set-up bytes then add
    // 227 and the header 542, while the reserved bytes are zero and add nothing.
    expectedSum *= MAX_PROGRAMS;
    for (char c : setup)
        expectedSum += uint8_t(c);
    for (char c : writtenHeader)
        expectedSum += uint8_t(c);
    QCOMPARE(storedChecksum(bank), expectedSum);
    QCOMPARE(byteSum(bank), expectedSum);

    QCOMPARE(bankBytes(gProgramsFlash), bank);
    QCOMPARE(gCurrentProgramIdx, uint16_t(5));
    QCOMPARE(gCurrentProgram, &gPrograms.programs[5]);
}

// Only a stored program of exactly 511 bytes is used. One byte less or more falls back to the
// built-in default and is neither padded nor cut.
void TestProgramBank::initAllProgramsUsesTheStoredDefaultProgram_data()
{
    QTest::addColumn<int>("storedSize");
    QTest::addColumn<bool>("used");
    QTest::newRow("510 bytes") << 510 << false;
    QTest::newRow("511 bytes") << 511 << true;
    QTest::newRow("512 bytes") << 512 << false;
}

void TestProgramBank::initAllProgramsUsesTheStoredDefaultProgram()
{
    QFETCH(int, storedSize);
    QFETCH(bool, used);

    QByteArray stored(storedSize, '\0');
    // Gives 1, 4, 7 and so on, kept below 128, which differs from the built-in program and reveals
    // a shifted copy.
    for (int i = 0; i < storedSize; ++i)
        stored[i] = char((i * 3 + 1) & 0x7F);
    storeDefaultProgram(stored);

    initAllPrograms();

    const QByteArray expected = used ? stored : handWrittenDefaultProgram();
    for (int i = 0; i < MAX_PROGRAMS; ++i)
        QVERIFY2(bytesOf(&gPrograms.programs[i], 511) == expected,
                 qPrintable(QStringLiteral("program %1").arg(i)));
    // The checksum has to follow the programs actually written, so it is compared with a fresh sum
    // instead of a fixed number.
    QCOMPARE(storedChecksum(bankBytes(gPrograms)), byteSum(bankBytes(gPrograms)));
    QCOMPARE(bankBytes(gProgramsFlash), bankBytes(gPrograms));
}

void TestProgramBank::initProgramResetsOneProgram()
{
    initAllPrograms();
    // Program 3 is the one to be reset. Its neighbour gets another fill, so a write past the end
    // of program 3 would be noticed.
    std::memset(&gPrograms.programs[3], 0x11, sizeof(TProgram));
    std::memset(&gPrograms.programs[4], 0x22, sizeof(TProgram));
    const QByteArray flashBefore = bankBytes(gProgramsFlash);

    initProgram(3);
    QCOMPARE(bytesOf(&gPrograms.programs[3], 511), handWrittenDefaultProgram());
    QCOMPARE(bytesOf(&gPrograms.programs[4], 511), QByteArray(511, '\x22'));
    // initProgram works on the bank in memory alone; the flash copy keeps its earlier contents.
    QCOMPARE(bankBytes(gProgramsFlash), flashBefore);

    // a stored default program is used here too
    QByteArray stored(511, '\x33');
    storeDefaultProgram(stored);
    // 127 is the last valid index, so this also covers the upper end of the range.
    initProgram(127);
    QCOMPARE(bytesOf(&gPrograms.programs[127], 511), stored);

    // Indexes from 128 up must be ignored. The whole bank is compared, so a stray write to any
    // program, the set-up bytes or the header would be found.
    const QByteArray before = bankBytes(gPrograms);
    initProgram(128);
    initProgram(65535);
    QCOMPARE(bankBytes(gPrograms), before);
}

void TestProgramBank::setCurrentProgram_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedIndex");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("127") << 127 << 127;
    // The refused rows expect 7 because the test selects program 7 before it tries the index under
    // test.
    QTest::newRow("128 changes nothing") << 128 << 7;
    QTest::newRow("200 changes nothing") << 200 << 7;
    QTest::newRow("65535 changes nothing") << 65535 << 7;
}

void TestProgramBank::setCurrentProgram()
{
    QFETCH(int, index);
    QFETCH(int, expectedIndex);

    // Starting from 7, which no row uses as its index, makes an accepted change and a refused one
    // easy to tell apart.
    initAllPrograms();
    ::setCurrentProgram(7);
    QCOMPARE(gCurrentProgramIdx, uint16_t(7));
    QCOMPARE(gCurrentProgram, &gPrograms.programs[7]);

    const QByteArray before = bankBytes(gPrograms);
    ::setCurrentProgram(uint16_t(index));
    QCOMPARE(gCurrentProgramIdx, uint16_t(expectedIndex));
    QCOMPARE(gCurrentProgram, &gPrograms.programs[expectedIndex]);
    // Selecting a program must move only the index and the pointer, never the contents of the
    // bank.
    QCOMPARE(bankBytes(gPrograms), before);
}

void TestProgramBank::programName_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("nameBytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("default") << 0 << QByteArray("Program") << QStringLiteral("Program");
    // The name field is 16 bytes long and needs no terminator when full, so the reader has to stop
    // at the field's end by itself.
    QTest::newRow("16 bytes without NUL") << 5 << QByteArray("ABCDEFGHIJKLMNOP")
                                          << QStringLiteral("ABCDEFGHIJKLMNOP");
    // The length 7 keeps the bytes after the NUL in the test data; without it the array would end
    // at "Pad" and the row would prove nothing.
    QTest::newRow("ends at the first NUL") << 9 << QByteArray("Pad\0XYZ", 7) << QStringLiteral("Pad");
    QTest::newRow("UTF-8") << 127 << QByteArray("Caf\xc3\xa9 Piano") << QString::fromUtf8("Caf\xc3\xa9 Piano");
    QTest::newRow("empty") << 2 << QByteArray() << QString();
    // An index outside the bank gives an empty string, the same result as an empty name, so
    // callers cannot tell the two apart.
    QTest::newRow("index 128") << 128 << QByteArray() << QString();
    QTest::newRow("index 65535") << 65535 << QByteArray() << QString();
}

void TestProgramBank::programName()
{
    QFETCH(int, index);
    QFETCH(QByteArray, nameBytes);
    QFETCH(QString, expected);

    initAllPrograms();
    // Rows with an index of 128 or more must not touch the array, since the writes below would
    // land outside it.
    if (index < MAX_PROGRAMS) {
        TProgram &program = gPrograms.programs[index];
        std::memset(program.name, 0, sizeof(program.name));
        // Copies without a bounds check, so a name in the data table may have at most 16 bytes.
        std::memcpy(program.name, nameBytes.constData(), size_t(nameBytes.size()));
        program.enable[0] = 'X';    // the byte after the name must not leak in
    }
    QCOMPARE(::programName(uint16_t(index)), expected);
}

// Each row overwrites bytes of a valid image at the given offset. Magic, its terminator at 65527
// and the zero bytes at 65530 and 65531 decide the result; version, checksum, set-up and reserved
// bytes do not.
void TestProgramBank::checkHeader_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("valid") << 0 << QByteArray() << true;
    QTest::newRow("version 7, 9") << 65528 << QByteArray("\x07\x09") << true;
    QTest::newRow("wrong checksum") << 65532 << QByteArray("\x12\x34\x56\x78") << true;
    QTest::newRow("reserved bytes set") << 65424 << QByteArray(96, '\x5A') << true;
    QTest::newRow("set-up bytes set") << 65408 << QByteArray(16, '\x7F') << true;
    QTest::newRow("first magic byte") << 65520 << QByteArray("W") << false;
    QTest::newRow("last magic byte") << 65526 << QByteArray("F") << false;
    QTest::newRow("lower-case magic") << 65520 << QByteArray("vmodule") << false;
    QTest::newRow("magic all zero") << 65520 << QByteArray(7, '\0') << false;
    QTest::newRow("terminator 1") << 65527 << QByteArray("\x01") << false;
    QTest::newRow("byte 65530 is 1") << 65530 << QByteArray("\x01") << false;
    QTest::newRow("byte 65531 is 1") << 65531 << QByteArray("\x01") << false;
    QTest::newRow("byte 65531 is 0x80") << 65531 << QByteArray("\x80") << false;
}

void TestProgramBank::checkHeader()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);

    QByteArray image = validImage();
    // Old and new bytes have the same length, so the image stays at 65536 bytes. The empty array
    // of the first row changes nothing.
    image.replace(offset, bytes.size(), bytes);

    DebugLog log;
    QCOMPARE(::checkHeader(asBank(image)), valid);
    // the header is dumped on every check, valid or not
    QCOMPARE(log.lines(), headerDump(image));
}

void TestProgramBank::checkHeaderOfNull()
{
    // A null bank is refused before the dump, so nothing is logged.
    DebugLog log;
    QVERIFY(!::checkHeader(nullptr));
    QVERIFY(log.lines().isEmpty());
}

void TestProgramBank::dumpProgramsHeaderLines()
{
    QByteArray image = validImage();
    image.replace(65532, 4, QByteArray("\xAB\xCD\xEF\x01"));   // never dumped

    DebugLog log;
    dumpProgramsHeader(asBank(image));
    // Written out by hand instead of calling headerDump, which ties the format to fixed text: "V"
    // is 0x56 and appears as "56", and the zero terminator as "7: 0" in brackets form.
    const QStringList expected{
        "\n-----------------------------", "Header",
        "[0]: 56", "[1]: 4d", "[2]: 4f", "[3]: 44", "[4]: 55", "[5]: 4c",
        "[6]: 45", "[7]: 0", "[8]: 1", "[9]: 1", "[10]: 0", "[11]: 0",
        "-----------------------------",
    };
    QCOMPARE(log.lines(), expected);

    log.clear();
    dumpProgramsHeader(nullptr);
    QVERIFY(log.lines().isEmpty());
}

void TestProgramBank::computeProgramsChecksum_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<uint>("expected");

    QTest::newRow("all zero") << QByteArray(BANK_SIZE, '\0') << 0u;

    // 65532 x 255; the four checksum bytes are not summed
    QTest::newRow("all 0xFF") << QByteArray(BANK_SIZE, '\xFF') << 16710660u;

    // 0, 1, .. 255 repeated: 255 full rounds of 32640, then 0..251 = 31626
    QByteArray ramp(BANK_SIZE, '\0');
    // The values start again at 0 after every 256 bytes. 255 x 32640 + 31626 = 8354826.
    for (int i = 0; i < BANK_SIZE; ++i)
        ramp[i] = char(i & 0xFF);
    QTest::newRow("ramp") << ramp << 8354826u;

    QByteArray last(BANK_SIZE, '\0');
    // Offset 65531 is the last one that counts. Read as a signed char, 0x80 would be -128 and the
    // sum 4294967168 instead of 128.
    last[65531] = char(0x80);
    QTest::newRow("last summed byte") << last << 128u;

    QByteArray checksumOnly(BANK_SIZE, '\0');
    checksumOnly.replace(65532, 4, QByteArray(4, '\xFF'));
    QTest::newRow("checksum field only") << checksumOnly << 0u;

    QByteArray first(BANK_SIZE, '\0');
    first[0] = char(200);
    QTest::newRow("first byte") << first << 200u;

    QByteArray header(BANK_SIZE, '\0');
    header.replace(65520, 12, writtenHeader);
    QTest::newRow("header only") << header << 542u;    // "VMODULE" = 540, version 1 + 1
}

void TestProgramBank::computeProgramsChecksum()
{
    QFETCH(QByteArray, image);
    QFETCH(uint, expected);

    DebugLog log;
    QCOMPARE(::computeProgramsChecksum(image.constData()), uint32_t(expected));
    // Checked before the second call, so the log holds just the line of the first one. The sum is
    // printed in decimal.
    QCOMPARE(log.lines(), QStringList{QStringLiteral("cksum: %1").arg(expected)});
    QCOMPARE(::computeProgramsChecksum(asBank(image)), uint32_t(expected));

    // Null gives 0, which is also the sum of an all-zero bank, so a result of 0 does not prove
    // that there was no bank.
    QCOMPARE(::computeProgramsChecksum(nullptr), 0u);
}

// The expected value is compared with the four stored bytes, most significant first: 01 02 03 04
// matches 0x01020304. The bank itself is not summed, which is why the "zero" row passes although
// the image has a non-zero byte sum.
void TestProgramBank::verifyProgramsChecksum_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<uint>("expected");
    QTest::addColumn<bool>("equal");

    QTest::newRow("big-endian match") << QByteArray("\x01\x02\x03\x04") << 0x01020304u << true;
    QTest::newRow("little-endian reading refused") << QByteArray("\x01\x02\x03\x04") << 0x04030201u
                                                   << false;
    QTest::newRow("zero") << QByteArray(4, '\0') << 0u << true;
    QTest::newRow("off by one") << QByteArray("\x00\xFE\xFF\x00", 4) << 0x00FEFF01u << false;
}

void TestProgramBank::verifyProgramsChecksum()
{
    QFETCH(QByteArray, stored);
    QFETCH(uint, expected);
    QFETCH(bool, equal);

    QByteArray image = validImage();
    image.replace(65532, 4, stored);
    const uint32_t storedValue = storedChecksum(image);

    DebugLog log;
    QCOMPARE(::verifyProgramsChecksum(asBank(image), expected), equal);
    // The log text is part of the check. Both numbers appear in decimal, and the error line
    // follows only when they differ.
    QStringList lines{QStringLiteral("Controllo checksum... atteso: %1 / dentro programs: %2")
                          .arg(expected).arg(storedValue)};
    if (!equal)
        lines << QStringLiteral("CHECKSUM error!");
    QCOMPARE(log.lines(), lines);

    log.clear();
    // Null is refused whatever value is expected, zero included, and without a log line.
    QVERIFY(!::verifyProgramsChecksum(nullptr, expected));
    QVERIFY(log.lines().isEmpty());
}

void TestProgramBank::finalizeProgramsHeader()
{
    // On the heap, because a bank takes 64 KB.
    auto bank = std::make_unique<TPrograms>();
    std::memset(bank.get(), 0, sizeof(TPrograms));
    // Stale bytes show the order of work: if the reserved area were summed before being cleared,
    // the checksum would be 96 x 170 = 16320 too high.
    std::memset(bank->reserved, 0xAA, sizeof(bank->reserved));
    std::memset(&bank->header, 0xEE, sizeof(bank->header));

    DebugLog log;
    ::finalizeProgramsHeader(bank.get());
    QByteArray image = bankBytes(*bank);

    QCOMPARE(image.mid(65424, 96), QByteArray(96, '\0'));
    QCOMPARE(image.mid(65520, 12), writtenHeader);
    // only the fresh header bytes are left to sum: 540 + 1 + 1
    QCOMPARE(image.mid(65532, 4), QByteArray("\x00\x00\x02\x1E", 4));
    QCOMPARE(log.lines(), QStringList{QStringLiteral("cksum: 542")});

    // with programs and set-up data the checksum covers them too
    QByteArray source = validImage();
    source.replace(65424, 96, QByteArray(96, '\x01'));
    // Spoils the version, the two bytes that must be zero and the old checksum in one go. The
    // header check would refuse this image until it is finalised.
    source.replace(65528, 8, QByteArray(8, '\x09'));
    std::memcpy(bank.get(), source.constData(), BANK_SIZE);
    ::finalizeProgramsHeader(bank.get());
    image = bankBytes(*bank);
    QCOMPARE(image.left(65424), source.left(65424));
    QCOMPARE(image.mid(65424, 96), QByteArray(96, '\0'));
    QCOMPARE(image.mid(65520, 12), writtenHeader);
    QCOMPARE(storedChecksum(image), byteSum(image));
    QVERIFY(::checkHeader(bank.get()));
    // Sums the finished bank again and compares the result with the stored field, the same pair of
    // calls a reader of the bank would use.
    QVERIFY(::verifyProgramsChecksum(bank.get(), ::computeProgramsChecksum(bank.get())));
}

void TestProgramBank::finalizeProgramsHeaderOfNull()
{
    DebugLog log;
    ::finalizeProgramsHeader(nullptr);
    QVERIFY(log.lines().isEmpty());
}

void TestProgramBank::loadProgramsFromData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");

    const QByteArray valid = validImage();
    // Works on its own copy, so the changes of one row do not pile up in the next.
    auto changed = [&valid](int offset, const QByteArray &bytes) {
        QByteArray image = valid;
        image.replace(offset, bytes.size(), bytes);
        return image;
    };

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("65535 bytes") << valid.left(65535) << false;
    QTest::newRow("65536 bytes") << valid << true;
    // Data beyond the first 65536 bytes is accepted and ignored, while a single missing byte is
    // enough for a refusal.
    QTest::newRow("65537 bytes") << (valid + QByteArray("\x42")) << true;
    QTest::newRow("two banks") << (valid + validImage()) << true;
    QTest::newRow("wrong checksum") << changed(65532, QByteArray("\xDE\xAD\xBE\xEF")) << true;
    QTest::newRow("version 7, 9") << changed(65528, QByteArray("\x07\x09")) << true;
    QTest::newRow("bad magic") << changed(65520, QByteArray("XMODULE")) << false;
    QTest::newRow("terminator 1") << changed(65527, QByteArray("\x01")) << false;
    QTest::newRow("byte 65530 is 1") << changed(65530, QByteArray("\x01")) << false;
    QTest::newRow("byte 65531 is 1") << changed(65531, QByteArray("\x01")) << false;
    QTest::newRow("all zero") << QByteArray(BANK_SIZE, '\0') << false;
}

void TestProgramBank::loadProgramsFromData()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, accepted);

    initAllPrograms();
    ::setCurrentProgram(42);
    const QByteArray before = bankBytes(gPrograms);
    const QByteArray flashBefore = bankBytes(gProgramsFlash);

    // Created after the set-up calls, so their output does not end up among the lines compared
    // below.
    DebugLog log;
    QCOMPARE(::loadProgramsFromData(data), accepted);

    // A refused load must leave the bank exactly as it was, so the checks have to come before the
    // copy.
    if (accepted)
        QCOMPARE(bankBytes(gPrograms), data.left(BANK_SIZE));
    else
        QCOMPARE(bankBytes(gPrograms), before);
    QCOMPARE(bankBytes(gProgramsFlash), flashBefore);
    // Loading replaces the contents of the bank but keeps program 42 selected.
    QCOMPARE(gCurrentProgramIdx, uint16_t(42));
    QCOMPARE(gCurrentProgram, &gPrograms.programs[42]);

    QStringList lines;
    // Data that is too short is refused silently, before the header is read. From 65536 bytes on
    // the header is dumped, and an error line follows if it is refused.
    if (data.size() >= BANK_SIZE) {
        lines = headerDump(data);
        if (!accepted)
            lines << QStringLiteral("Error checkHeader");
    }
    QCOMPARE(log.lines(), lines);
}

void TestProgramBank::wrongChecksumLoadsFromDataButFailsVerification()
{
    QByteArray image = validImage();
    // The stored checksum is 1, while the image sums to 4153950: the pattern runs 511 times
    // through 0..127 (8128 each), and the header adds 542.
    image.replace(65532, 4, QByteArray("\x00\x00\x00\x01", 4));
    QVERIFY(::loadProgramsFromData(image));
    QVERIFY(!::verifyProgramsChecksum(&gPrograms, ::computeProgramsChecksum(&gPrograms)));

    ::finalizeProgramsHeader(&gPrograms);
    QVERIFY(::verifyProgramsChecksum(&gPrograms, ::computeProgramsChecksum(&gPrograms)));
}

// Runs the slots with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestProgramBank)
#include "tst_programbank.moc"
