// The program record: layout, built-in defaults, the stored default program
// and the chorus and reverb preset tables.

#include "defaultprogramfixture.h"
#include "programrecord.h"

#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "privatesettings.h"

#include <cstring>

namespace {

// Covers the whole record, so comparing it with the 511-byte image also checks the size of
// TProgram.
QByteArray bytesOf(const TProgram &program)
{
    return QByteArray(reinterpret_cast<const char *>(&program), sizeof(TProgram));
}

// Names the first differing offset, so a failure points at the field.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    // Compared first because the loop uses the length of the actual bytes to index both arrays.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1 instead of %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i])
            return QStringLiteral("offset %1: %2 instead of %3")
                .arg(i).arg(uint(uint8_t(actual[i]))).arg(uint(uint8_t(expected[i])));
    }
    return QString();
}

// Each byte is 7 higher than the one before, wrapping at 256: with seed 3 the bytes run 3, 10, 17,
// and after 255 comes 6. Neighbours differ, so a shifted copy is noticed, and another seed gives
// another program.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// Must name the same settings that initProgramDefaults reads. The object is built directly in the
// caller, as QSettings cannot be copied.
QSettings editorSettings()
{
    return QSettings(QStringLiteral("Vorpel"), QStringLiteral("ZOR Editor"));
}

} // namespace

// The tests run initProgramDefaults with and without a stored program and compare the record byte
// by byte. The stored default is the one state they share, so it is removed before the first test
// and after each one.
class TestProgramRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fieldsSitAtTheirByteOffsets();
    void builtInDefaultsMatchTheHandWrittenImage();
    void defaultsOverwriteEveryPreviousByte();
    void storedDefaultProgram_data();
    void storedDefaultProgram();
    void storedDefaultIsReadOnEveryCall();
    void chorusPresets();
    void reverbPresets();

private:
    PrivateSettings m_settings;
};

void TestProgramRecord::initTestCase()
{
    // If this fails, the key is left alone and Qt Test runs none of the test functions.
    QVERIFY(m_settings.isValid());
    editorSettings().remove(QStringLiteral("defaultProgram"));
}

// Also runs between the rows of a data-driven test, so each row starts without a stored default.
void TestProgramRecord::cleanup()
{
    QSettings settings = editorSettings();
    settings.remove(QStringLiteral("defaultProgram"));
    settings.sync();
}

void TestProgramRecord::fieldsSitAtTheirByteOffsets()
{
    TProgram program;
    // The count at the end relies on this: any byte that is not zero afterwards was written by one
    // of the assignments.
    std::memset(&program, 0, sizeof(program));
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&program);

    // The values are all non-zero and differ from each other, so a field at the wrong offset
    // cannot pass by chance.
    program.partVoice[2].pch = 0x11;
    program.keyRange[1].high = 0x22;
    program.envelope[2].spare = 0x33;
    program.modulationSource[2] = 0x44;
    program.insert.gain = 0x1234;
    program.insert.eqGain[3] = 0x2345;
    program.insert.modMicAngle = 0x55;
    program.insert.insertSlots = 0x21;
    program.insert.spare[2] = 0x66;
    program.chorus.level = 0x77;
    program.reverb.spare = 0x88;
    program.reverb.spare2[2] = 0x99;
    program.organ.drawbars[8] = 0xAA;
    program.organ.highRotor.driveLp = 0xBB;
    program.organ.lowRotor.volume = 0xCC;
    program.organ.driveOn = 0xDD;

    // Written as array start + index x entry size + place in the entry, here 19 + 8 + 3 = 30.
    QCOMPARE(bytes[19 + 2 * 4 + 3], uint8_t(0x11));
    QCOMPARE(bytes[52 + 1 * 2 + 1], uint8_t(0x22));
    QCOMPARE(bytes[71 + 2 * 4 + 3], uint8_t(0x33));
    QCOMPARE(bytes[94], uint8_t(0x44));
    QCOMPARE(bytes[294], uint8_t(0x34));    // little-endian 16-bit
    QCOMPARE(bytes[295], uint8_t(0x12));
    QCOMPARE(bytes[350], uint8_t(0x45));
    QCOMPARE(bytes[351], uint8_t(0x23));
    QCOMPARE(bytes[374], uint8_t(0x55));
    QCOMPARE(bytes[416], uint8_t(0x21));
    QCOMPARE(bytes[420], uint8_t(0x66));
    QCOMPARE(bytes[429], uint8_t(0x77));
    QCOMPARE(bytes[441], uint8_t(0x88));
    QCOMPARE(bytes[452], uint8_t(0x99));
    QCOMPARE(bytes[462], uint8_t(0xAA));
    QCOMPARE(bytes[498], uint8_t(0xBB));
    QCOMPARE(bytes[499], uint8_t(0xCC));
    // Offset 510 is the last byte of the 511-byte record, so padding anywhere before it would move
    // this field.
    QCOMPARE(bytes[510], uint8_t(0xDD));

    // nothing else was touched
    int touched = 0;
    for (size_t i = 0; i < sizeof(program); ++i)
        touched += bytes[i] != 0;
    // Fourteen fields of one byte and two of two bytes: 14 + 2 x 2 = 18. Fields that overlap would
    // give a smaller count.
    QCOMPARE(touched, 18);
}

void TestProgramRecord::builtInDefaultsMatchTheHandWrittenImage()
{
    TProgram program;
    initProgramDefaults(&program);
    const QByteArray actual = bytesOf(program);
    const QByteArray expected = handWrittenDefaultProgram();
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));

    // the reverb block's spare byte is 4 although no control shows it
    QCOMPARE(program.reverb.spare, uint8_t(4));
    // organ off with volume 100
    QCOMPARE(program.organ.onVolume & 1, 0);
    // Bit 0 is the switch and the bits above it hold the volume, so off at 100 is stored as 200,
    // and on at 100 would be 201.
    QCOMPARE(program.organ.onVolume >> 1, 100);
}

void TestProgramRecord::defaultsOverwriteEveryPreviousByte()
{
    TProgram program;
    // A record that starts out zeroed could hide a field that is never set, since many defaults
    // may be zero; 0xA5 makes such a gap visible.
    std::memset(&program, 0xA5, sizeof(program));
    initProgramDefaults(&program);
    const QByteArray actual = bytesOf(program);
    const QByteArray expected = handWrittenDefaultProgram();
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
}

void TestProgramRecord::storedDefaultProgram_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // Rows that cannot supply exactly 511 bytes expect the built-in program. The length is judged
    // after decoding, not on the text.
    const QByteArray defaults = handWrittenDefaultProgram();
    const QByteArray stored511 = pattern(511, 3);

    // junk characters between the Base64 ones are skipped by the decoder
    QString junky;
    const QString clean = QString::fromLatin1(stored511.toBase64());
    const QString junk = QStringLiteral("!* \n\t~%\u00e9");
    // The 684 characters of the clean text stay in order, and one junk character follows at
    // indexes 0, 9, 18 and so on. That makes 76 insertions, so all eight junk characters are used
    // several times.
    for (int i = 0; i < clean.size(); ++i) {
        junky += clean[i];
        if (i % 9 == 0)
            junky += junk[(i / 9) % junk.size()];
    }

    QTest::newRow("absent") << false << QString() << defaults;
    QTest::newRow("empty") << true << QString() << defaults;
    QTest::newRow("510 bytes") << true << QString::fromLatin1(pattern(510, 3).toBase64()) << defaults;
    QTest::newRow("511 bytes") << true << clean << stored511;
    QTest::newRow("512 bytes") << true << QString::fromLatin1(pattern(512, 3).toBase64()) << defaults;
    QTest::newRow("511 bytes with junk characters") << true << junky << stored511;
    // Decodes to no bytes at all, so it counts as a wrong length and not as an empty program.
    QTest::newRow("junk characters only") << true << QStringLiteral("!!!!****~~~~%%%%") << defaults;
    // The 25 letters are valid Base64 characters and do decode, but only to about 18 bytes, so the
    // length is what rules this text out.
    QTest::newRow("not Base64 at all") << true << QStringLiteral("hello world, this is no program")
                                       << defaults;
}

void TestProgramRecord::storedDefaultProgram()
{
    QFETCH(bool, store);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    QSettings settings = editorSettings();
    // A missing key and a key with an empty value are separate cases, so the "absent" row removes
    // the key instead of storing an empty string.
    if (store)
        settings.setValue(QStringLiteral("defaultProgram"), value);
    else
        settings.remove(QStringLiteral("defaultProgram"));
    settings.sync();

    TProgram program;
    // With every byte preset, a fallback that leaves part of the record unwritten fails too.
    std::memset(&program, 0xA5, sizeof(program));
    initProgramDefaults(&program);
    const QByteArray actual = bytesOf(program);
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
}

void TestProgramRecord::storedDefaultIsReadOnEveryCall()
{
    TProgram program;
    QSettings settings = editorSettings();

    QByteArray stored = pattern(511, 9);
    // Overwrites the 16-byte name field completely, ten letters and six NULs, so none of the
    // pattern is left behind the name.
    std::memcpy(stored.data(), "My Default\0\0\0\0\0\0", 16);
    settings.setValue(QStringLiteral("defaultProgram"), QString::fromLatin1(stored.toBase64()));
    settings.sync();
    initProgramDefaults(nullptr);   // a null record is left alone, even with a stored default
    initProgramDefaults(&program);
    QCOMPARE(bytesOf(program), stored);
    QCOMPARE(QByteArray(program.name, 10), QByteArray("My Default"));

    // Once the key is gone, the next call must return to the built-in program; a value kept from
    // the earlier call would fail here.
    settings.remove(QStringLiteral("defaultProgram"));
    settings.sync();
    initProgramDefaults(&program);
    QCOMPARE(bytesOf(program), handWrittenDefaultProgram());
}

// Each row lists nine values, and the language sets the other seven to zero, so the comparison of
// 16 bytes also requires the tail of the preset to be zero. A further preset needs its own row and
// name here, since a missing row would be all zeros.
void TestProgramRecord::chorusPresets()
{
    // rows: on, wave, type, preLpFilter, feedback, delay, rate, depth, level, 7 x 0
    const unsigned char rows[CHORUS_PRESETS][16] = {
        {1, 1, 0, 64, 20, 64, 32, 32, 64},
        {1, 0, 1, 64, 20, 64, 40, 20, 64},
        {1, 0, 2, 64, 30, 64, 40, 40, 64},
        {1, 0, 3, 64, 10, 0, 127, 20, 64},
        {1, 1, 4, 64, 32, 32, 10, 127, 64},
        {1, 1, 5, 64, 64, 32, 10, 127, 64},
        {1, 1, 6, 64, 80, 32, 5, 127, 64},
        {1, 2, 7, 64, 20, 0, 50, 32, 64},
    };
    const char *names[CHORUS_PRESETS] = {
        "Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4", "Chorus 5", "Chorus 6", "Chorus 7", "Chorus 8",
    };
    for (int row = 0; row < CHORUS_PRESETS; ++row) {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gChorusPresets[row]), 16),
                 QByteArray(reinterpret_cast<const char *>(rows[row]), 16));
        // Name and values are checked under the same index, so swapping two names without their
        // rows fails.
        QCOMPARE(QString::fromLatin1(gChorusPresetNames[row]), QString::fromLatin1(names[row]));
    }
}

// Works like the chorus test, with 13 listed values and three trailing zeros. The spare byte is 0
// in every preset, unlike the 4 in the default program, so it must not be taken over from there.
void TestProgramRecord::reverbPresets()
{
    // rows: on, size, hDamp, type, spare, preLpFilter, preHpFilter, highShelfGain,
    // highShelfFreq, time, feedback, preDelayTime, level, 3 x 0
    const unsigned char rows[REVERB_PRESETS][16] = {
        {1, 2, 64, 0, 0, 0, 64, 64, 64, 70, 0, 64, 127},
        {1, 2, 64, 1, 0, 0, 64, 64, 64, 80, 0, 64, 127},
        {1, 2, 64, 4, 0, 0, 64, 64, 64, 90, 0, 90, 114},
        {1, 2, 0, 5, 0, 0, 64, 64, 64, 80, 0, 64, 110},
        {1, 2, 30, 3, 0, 0, 64, 64, 64, 100, 0, 100, 100},
        {1, 2, 0, 4, 0, 0, 64, 64, 64, 90, 0, 127, 90},
        {1, 2, 0, 4, 0, 0, 64, 64, 64, 100, 0, 127, 114},
        {1, 2, 64, 4, 0, 0, 64, 64, 64, 120, 0, 64, 100},
    };
    const char *names[REVERB_PRESETS] = {
        "Room 1", "Room 2", "Theatre", "Plate", "Hall 1", "Hall 2", "Arena", "Cathedral",
    };
    for (int row = 0; row < REVERB_PRESETS; ++row) {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gReverbPresets[row]), 16),
                 QByteArray(reinterpret_cast<const char *>(rows[row]), 16));
        QCOMPARE(QString::fromLatin1(gReverbPresetNames[row]), QString::fromLatin1(names[row]));
    }
}

QTEST_GUILESS_MAIN(TestProgramRecord)
#include "tst_programrecord.moc"
