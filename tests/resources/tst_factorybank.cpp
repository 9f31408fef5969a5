// The embedded factory bank ":/programs_factory.pre" and the build-time
// tool that writes it.

#include "programs.h"
#include "wavetable.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QResource>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "privatesettings.h"

#include <cstring>
#include <iterator>

namespace {

// Checks a 65536-byte program bank embedded as a Qt resource, together with the external tool that
// produces it. The image is read once into a shared byte array before the tests, which then look
// at it both as raw bytes at fixed offsets and, through a pointer cast, as a bank structure. Some
// tests pin the layout, checksum and value ranges; others fill the global voice table from a text
// descriptor and resolve the voices that the programs refer to. The last test runs the tool in a
// temporary environment and compares its output with the same image.
const QString factoryBankPath = QStringLiteral(":/programs_factory.pre");

// Returns an empty array if the resource cannot be opened, so a missing bank shows up in the tests
// as a size of 0 instead of 65536.
QByteArray readFactoryBank()
{
    QFile file(factoryBankPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Views the bytes in place without copying them. The result is usable only while the array lives
// unchanged and holds a full image, which is why many tests compare the size with 65536 before
// they call this.
const TPrograms *asBank(const QByteArray &image)
{
    return reinterpret_cast<const TPrograms *>(image.constData());
}

// An empty range counts as all zero, because the loop then finds nothing to reject.
bool allZero(const uint8_t *bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}


// What each factory program plays: the catalogue voices its name promises,
// with the bank and program numbers the built-in descriptor gives them, one
// per enabled part. Programs of the organ section (no part enabled) are not
// listed.
struct Sound
{
    // Compared for equality with the text voiceName() returns, so it has to be the catalogue's
    // spelling and not the program's: the program "Harmonics" expects "Gtr Harmonics".
    const char *voice;
    int bank;
    int pch;
};

struct Plays
{
    // The key of the row. It has to equal the stored program name exactly, including case and
    // spaces.
    const char *program;
    // Belongs to the lowest enabled part; the second sound belongs to the next enabled one,
    // whatever their part numbers are.
    Sound first;
    Sound second; // voice nullptr: a single-voice program
};

// Bank and program numbers are checked along with the voice name, so a renumbered catalogue needs
// changes here too. The order of the rows does not matter, but each program name may occur only
// once, since the final count in programsPlayTheVoicesTheyAreNamedAfter() compares distinct names
// with the number of rows.
const Plays kPlays[] = {
    {"Grand Piano", {"Grand Piano", 0, 2}, {}},
    {"Bright Piano", {"Bright Piano", 0, 1}, {}},
    {"Stage Grand", {"Stage Piano", 0, 102}, {}},
    {"Honky Tonk", {"Honky-Tonk", 0, 6}, {}},
    {"Suitcase EP", {"Electric Piano", 0, 16}, {}},
    {"FM Piano", {"FM Piano", 0, 25}, {}},
    {"Harpsichord", {"Harpsichord", 0, 27}, {}},
    {"Funky Clav", {"Clavi", 0, 30}, {}},
    {"Celesta", {"Celesta", 1, 0}, {}},
    {"Glockenspiel", {"Glockenspiel", 1, 1}, {}},
    {"Music Box", {"Music Box", 1, 2}, {}},
    {"Vibraphone", {"Vibraphone", 1, 3}, {}},
    {"Marimba", {"Marimba", 1, 5}, {}},
    {"Xylophone", {"Xylophone", 1, 7}, {}},
    {"Tubular Bells", {"Tubular Bells", 1, 8}, {}},
    {"Dulcimer", {"Dulcimer", 1, 11}, {}},
    {"Church Organ", {"Church Organ", 2, 4}, {}},
    {"Chapel Organ", {"Chapel Organ", 2, 12}, {}},
    {"Reed Organ", {"Reed Organ", 2, 5}, {}},
    {"Percussive Org", {"Percussive Org", 2, 1}, {}},
    {"Accordion", {"Accordion", 3, 0}, {}},
    {"Musette", {"Musette", 3, 3}, {}},
    {"Blues Harp", {"Blues Harp", 3, 8}, {}},
    {"Bandoneon", {"Bandoneon", 3, 2}, {}},
    {"Nylon Guitar", {"Nylon Guitar", 4, 1}, {}},
    {"Steel Guitar", {"Steel Guitar", 4, 2}, {}},
    {"Jazz Guitar", {"Jazz Guitar", 4, 4}, {}},
    {"Clean Guitar", {"Clean Guitar", 4, 5}, {}},
    {"Muted Guitar", {"Muted Guitar", 4, 6}, {}},
    {"Overdrive Gtr", {"Overdrive Gtr", 4, 8}, {}},
    {"Distortion Gtr", {"Distortion Gtr", 4, 9}, {}},
    {"Harmonics", {"Gtr Harmonics", 4, 11}, {}},
    {"Acoustic Bass", {"Acoustic Bass", 11, 0}, {}},
    {"Finger Bass", {"Finger Bass", 11, 1}, {}},
    {"Pick Bass", {"Pick Bass", 11, 2}, {}},
    {"Fretless Bass", {"Fretless Bass", 11, 3}, {}},
    {"Slap Bass", {"Slap Bass", 11, 4}, {}},
    {"Slap Bass 2", {"Slap Bass 2", 11, 5}, {}},
    {"Synth Bass", {"Synth Bass", 11, 6}, {}},
    {"Acid Bass", {"Acid Bass", 11, 10}, {}},
    {"Violin", {"Violin", 5, 8}, {}},
    {"Viola", {"Viola", 5, 9}, {}},
    {"Cello", {"Cello", 5, 10}, {}},
    {"Contrabass", {"Contrabass", 5, 11}, {}},
    {"Tremolo Strings", {"Tremolo Str", 5, 7}, {}},
    {"Pizzicato", {"Pizzicato", 5, 6}, {}},
    {"Concert Harp", {"Harp", 5, 14}, {}},
    {"Timpani", {"Timpani", 5, 31}, {}},
    {"String Section", {"Strings", 5, 0}, {}},
    {"Slow Strings", {"Slow Strings", 5, 1}, {}},
    {"Synth Strings", {"Synth Strings", 5, 43}, {}},
    {"Analog Strings", {"Analog Str", 5, 44}, {}},
    {"Choir Aahs", {"Choir Aahs", 5, 15}, {}},
    {"Voice Oohs", {"Voice Oohs", 5, 16}, {}},
    {"Synth Voice", {"Synth Voice", 5, 17}, {}},
    {"Orchestra Hit", {"Orchestra Hit", 5, 30}, {}},
    {"Trumpet", {"Trumpet", 6, 0}, {}},
    {"Trombone", {"Trombone", 6, 5}, {}},
    {"Tuba", {"Tuba", 6, 7}, {}},
    {"Muted Trumpet", {"Muted Trumpet", 6, 2}, {}},
    {"French Horns", {"French Horn", 6, 8}, {}},
    {"Brass Section", {"Brass Section", 6, 10}, {}},
    {"Synth Brass", {"Synth Brass", 6, 13}, {}},
    {"Poly Brass", {"Analog Brass", 6, 14}, {}},
    {"Soprano Sax", {"Soprano Sax", 7, 0}, {}},
    {"Alto Sax", {"Alto Sax", 7, 1}, {}},
    {"Tenor Sax", {"Tenor Sax", 7, 2}, {}},
    {"Baritone Sax", {"Baritone Sax", 7, 3}, {}},
    {"Oboe", {"Oboe", 7, 7}, {}},
    {"English Horn", {"English Horn", 7, 8}, {}},
    {"Bassoon", {"Bassoon", 7, 9}, {}},
    {"Clarinet", {"Clarinet", 7, 11}, {}},
    {"Piccolo", {"Piccolo", 7, 13}, {}},
    {"Flute", {"Flute", 7, 14}, {}},
    {"Recorder", {"Recorder", 7, 16}, {}},
    {"Pan Flute", {"Pan Flute", 7, 17}, {}},
    {"Bottle Blow", {"Blown Bottle", 7, 18}, {}},
    {"Shakuhachi", {"Shakuhachi", 7, 19}, {}},
    {"Whistle", {"Whistle", 7, 20}, {}},
    {"Ocarina", {"Ocarina", 7, 21}, {}},
    {"Square Lead", {"Square Lead", 9, 0}, {}},
    {"Saw Lead", {"Saw Lead", 9, 1}, {}},
    {"Calliope Lead", {"Calliope", 9, 3}, {}},
    {"Chiff Lead", {"Chiff Lead", 9, 4}, {}},
    {"Charang", {"Charang", 9, 5}, {}},
    {"Solo Vox", {"Solo Voice", 9, 6}, {}},
    {"Fifth Lead", {"Fifth Lead", 9, 7}, {}},
    {"Bass & Lead", {"Bass and Lead", 9, 8}, {}},
    {"New Age Pad", {"Fantasia", 8, 7}, {}},
    {"Warm Pad", {"Warm Pad", 8, 0}, {}},
    {"Polysynth Pad", {"Polysynth", 8, 1}, {}},
    {"Choir Pad", {"Choir Pad", 5, 53}, {}},
    {"Bowed Pad", {"Bowed Glass", 8, 3}, {}},
    {"Metal Pad", {"Metal Pad", 8, 4}, {}},
    {"Halo Pad", {"Halo Pad", 8, 5}, {}},
    {"Sweep Pad", {"Sweep Pad", 8, 6}, {}},
    {"Sitar", {"Sitar", 10, 0}, {}},
    {"Banjo", {"Banjo", 4, 14}, {}},
    {"Shamisen", {"Shamisen", 10, 2}, {}},
    {"Koto", {"Koto", 10, 3}, {}},
    {"Kalimba", {"Kalimba", 10, 4}, {}},
    {"Bagpipe", {"Bagpipe", 10, 5}, {}},
    {"Fiddle", {"Fiddle", 5, 12}, {}},
    {"Shanai", {"Shanai", 10, 6}, {}},
    {"Standard Kit", {"Standard Kit", 0, 35}, {}},
    {"Room Kit", {"Room Kit", 0, 38}, {}},
    {"Power Kit", {"Power Kit", 0, 40}, {}},
    {"Electronic Kit", {"Electronic Kit", 0, 42}, {}},
    {"Analog Kit", {"Analog Kit", 0, 43}, {}},
    {"Jazz Kit", {"Jazz Kit", 0, 44}, {}},
    {"Brush Kit", {"Brush Kit", 0, 46}, {}},
    {"Orchestra Kit", {"Orchestra Kit", 0, 48}, {}},
    {"Piano & Strings", {"Grand Piano", 0, 2}, {"Strings", 5, 0}},
    {"Piano & Pad", {"Grand Piano", 0, 2}, {"Warm Pad", 8, 0}},
    {"EP & Vibes", {"Electric Piano", 0, 16}, {"Vibraphone", 1, 3}},
    {"Strings & Horns", {"Strings", 5, 0}, {"French Horn", 6, 8}},
    {"Bass / Piano", {"Finger Bass", 11, 1}, {"Grand Piano", 0, 2}},
    {"Bass / Organ", {"Acoustic Bass", 11, 0}, {"Drawbar Organ", 2, 0}},
    {"Soft EP/Hard Pno", {"Soft EPiano", 0, 23}, {"Bright Piano", 0, 1}},
    {"Morph Str>Brass", {"Strings", 5, 0}, {"Brass Section", 6, 10}},
};
} // namespace

// Qt Test calls initTestCase() first and then the other private slots in the order they are
// declared. A slot ending in _data is not a test of its own; it supplies the rows for the test of
// the same name.
class TestFactoryBank : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void resourceHolds65536Bytes();
    void resourceIsStoredCompressed();
    void headerIsValid();
    void storedChecksumMatches();
    void setupIsTheFactorySetup();
    void loadsAsTheWorkingBank();
    void programsHaveTheirOwnNamesAndColours();
    void programsDifferFromTheDefaultsAndEachOther();
    void programsKeepTheRecordRules_data();
    void programsKeepTheRecordRules();
    void reverbByteFourIsFourInMostPrograms();
    void partsPlayVoicesOfTheBuiltInCatalogue();
    void programsPlayTheVoicesTheyAreNamedAfter();
    void toolOutputIsReproducibleAndIgnoresStoredDefaults();

private:
    // The embedded image, filled in initTestCase() and used as the reference by the tests that
    // follow.
    QByteArray m_bank;
    PrivateSettings m_settings;
};

void TestFactoryBank::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, so none of them runs against settings
    // that could not be set up.
    QVERIFY(m_settings.isValid());
    // Drops any stored default program before the tests start. The tool test later plants the same
    // key in a configuration of its own.
    QSettings(QStringLiteral("Vorpel"), QStringLiteral("ZOR Editor")).remove(QStringLiteral("defaultProgram"));
    // Has to run before programsHaveTheirOwnNamesAndColours(), which looks up each program's
    // colour in gColorNames.
    initColorNames();
    m_bank = readFactoryBank();
}

void TestFactoryBank::resourceHolds65536Bytes()
{
    QVERIFY(QFile::exists(factoryBankPath));
    QCOMPARE(m_bank.size(), 65536);
}

void TestFactoryBank::resourceIsStoredCompressed()
{
    // QFile hands out the unpacked bytes, so the stored form is visible only through QResource:
    // size() is the packed length and uncompressedSize() the length after unpacking.
    QResource resource(factoryBankPath);
    QVERIFY(resource.isValid());
    QVERIFY(resource.compressionAlgorithm() != QResource::NoCompression);
    QVERIFY(resource.size() < 65536);
    QCOMPARE(resource.uncompressedSize(), qint64(65536));
}

void TestFactoryBank::headerIsValid()
{
    QCOMPARE(m_bank.size(), 65536);
    QVERIFY(checkHeader(asBank(m_bank)));
    // The length is passed explicitly because the text contains zero bytes; without it the array
    // would end after "VMODULE". The 12 bytes fill offsets 65520 to 65531, right before the
    // checksum.
    QCOMPARE(m_bank.mid(65520, 12), QByteArray("VMODULE\0\x01\x01\0\0", 12));
    // The gap between the setup, which ends at 65408 + 16 = 65424, and the header at 65520 has to
    // stay zero.
    QCOMPARE(m_bank.mid(65424, 96), QByteArray(96, '\0'));
}

void TestFactoryBank::storedChecksumMatches()
{
    QCOMPARE(m_bank.size(), 65536);
    // The checksum is stored with its high byte first, so the bytes 00 12 34 56 read as
    // 0x00123456. The cast to uint8_t comes before the widening because char may be signed: 0xF0
    // would otherwise become 0xFFFFFFF0 and spoil the upper bits.
    const uint32_t stored = (uint32_t(uint8_t(m_bank[65532])) << 24) | (uint32_t(uint8_t(m_bank[65533])) << 16)
        | (uint32_t(uint8_t(m_bank[65534])) << 8) | uint32_t(uint8_t(m_bank[65535]));
    // A plain sum of the bytes before the checksum field. Its largest possible value is 65532 *
    // 255 = 16710660, so 32 bits cannot overflow.
    uint32_t sum = 0;
    for (int i = 0; i < 65532; ++i)
        sum += uint8_t(m_bank[i]);
    QCOMPARE(stored, sum);
    // The sum is worked out by hand above so that computeProgramsChecksum() is tested against an
    // independent result and not only against itself.
    QCOMPARE(computeProgramsChecksum(m_bank.constData()), stored);
    QVERIFY(verifyProgramsChecksum(asBank(m_bank), computeProgramsChecksum(m_bank.constData())));
}

void TestFactoryBank::setupIsTheFactorySetup()
{
    QCOMPARE(m_bank.size(), 65536);
    // ports: GM, SYS, KEYB, KEYB; main volume 107; GM volume 127; both receive channels "all"
    QCOMPARE(m_bank.mid(65408, 16),
             QByteArray("\x01\x00\x02\x02\x6B\x7F\x00\x00\x00\x00\x10\x10\x00\x00\x00\x00", 16));
    // Reads the ports and the main volume again through the structure, so a moved field or a
    // renumbered PortAssignment value is caught even when the raw bytes are right.
    const TSetup &setup = asBank(m_bank)->setup;
    QCOMPARE(setup.portAssign[0], uint8_t(PortAssignment::Gm));
    QCOMPARE(setup.portAssign[1], uint8_t(PortAssignment::Sys));
    QCOMPARE(setup.portAssign[2], uint8_t(PortAssignment::Keyb));
    QCOMPARE(setup.portAssign[3], uint8_t(PortAssignment::Keyb));
    QCOMPARE(setup.mainVolume, uint8_t(107));
}

void TestFactoryBank::loadsAsTheWorkingBank()
{
    initAllPrograms();
    QVERIFY(loadProgramsFromData(m_bank));
    // Compares the whole image and not just the programs, so loading has to carry over the setup,
    // the zero gap, the header and the checksum unchanged.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gPrograms), 65536), m_bank);
}

void TestFactoryBank::programsHaveTheirOwnNamesAndColours()
{
    QCOMPARE(m_bank.size(), 65536);
    const TPrograms *bank = asBank(m_bank);
    QSet<QString> names;
    QSet<int> colours;
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        const TProgram &p = bank->programs[i];
        // The length stops at the first zero byte or at 16, because a name that fills the field
        // has no terminator. "Soft EP/Hard Pno" is exactly 16 characters long, and reading it as
        // an ordinary C string would run on into the next field.
        const QByteArray raw(p.name, int(qstrnlen(p.name, 16)));
        const QString name = QString::fromUtf8(raw);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(QString::number(i)));
        // Decoding replaces invalid sequences with a substitute character, so encoding the result
        // again gives back the same bytes only if they were valid. A multi-byte character cut off
        // at the end of the field fails here.
        QCOMPARE(name.toUtf8(), raw);     // valid UTF-8
        QVERIFY2(!name.startsWith(QLatin1String("Program")), qPrintable(name));
        // Names have to be unique because programsPlayTheVoicesTheyAreNamedAfter() finds its table
        // row by name alone.
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        QVERIFY2(gColorNames.contains(p.color), qPrintable(name));
        colours.insert(p.color);
    }
    // programs are told apart by colour as well
    QVERIFY(colours.size() >= 8);
}

void TestFactoryBank::programsDifferFromTheDefaultsAndEachOther()
{
    QCOMPARE(m_bank.size(), 65536);
    TProgram defaults;
    initProgramDefaults(&defaults);
    // A program record takes 511 bytes, and the records follow one another without padding: 128 *
    // 511 = 65408, which is where the setup begins.
    const QByteArray defaultBytes(reinterpret_cast<const char *>(&defaults), 511);

    QSet<QByteArray> seen;
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        // Program 2 starts at byte 1022, and the last one, 127, covers bytes 64897 to 65407.
        const QByteArray program = m_bank.mid(i * 511, 511);
        // beyond the name and colour, every program changes some setting
        QVERIFY2(program.mid(16, 276) != defaultBytes.mid(16, 276)
                     || program.mid(293) != defaultBytes.mid(293),
                 qPrintable(QString::number(i)));
        // This compares whole records, name and colour included, so two programs with equal
        // settings but different names still pass.
        QVERIFY2(!seen.contains(program), qPrintable(QString::number(i)));
        seen.insert(program);
    }
}

void TestFactoryBank::programsKeepTheRecordRules_data()
{
    QTest::addColumn<int>("index");
    // One row for each program lets a failure name its program while the others are still checked,
    // since a failed QVERIFY leaves the test function at once.
    for (int i = 0; i < MAX_PROGRAMS; ++i)
        QTest::newRow(qPrintable(QStringLiteral("program %1").arg(i))) << i;
}

void TestFactoryBank::programsKeepTheRecordRules()
{
    QFETCH(int, index);
    QCOMPARE(m_bank.size(), 65536);
    const TProgram &p = asBank(m_bank)->programs[index];

    // The limits hold for all three parts, whether enabled or not, so switching a part on later
    // does not bring out-of-range values into play.
    for (int part = 0; part < 3; ++part) {
        QVERIFY(p.enable[part] <= 1);
        QVERIFY(p.partVoice[part].family <= 12);
        QVERIFY(p.partVoice[part].voice < 251);
        QVERIFY(p.partVoice[part].bank <= 127);
        QVERIFY(p.partVoice[part].pch <= 127);
        // The braces form an initializer list whose elements must share one type, so a field that
        // is not uint8_t cannot simply be added here and needs a check of its own.
        for (uint8_t v : {p.volume[part], p.reverbSend[part], p.tune[part], p.pan[part],
                          p.chorusSend[part], p.envelope[part].attack, p.envelope[part].decay,
                          p.envelope[part].release, p.envelope[part].spare, p.cutoff[part],
                          p.dynamicFilter[part], p.resonance[part]})
            QVERIFY(v <= 127);
        QVERIFY(p.shift[part] <= 96);
        QVERIFY(p.insertOn[part] <= 1);
        QVERIFY(p.sustain[part] <= 1);
        QVERIFY(p.morphingSlot[part] <= 2);
        QVERIFY(p.modulationSource[part] <= 1);
        // Together with the limit of 127 on the upper end, this bounds the lower end too. Equal
        // ends are allowed and give a range of a single key.
        QVERIFY(p.keyRange[part].low <= p.keyRange[part].high);
        QVERIFY(p.keyRange[part].high <= 127);
        QVERIFY(p.velocityRange[part].low <= p.velocityRange[part].high);
        QVERIFY(p.velocityRange[part].high <= 127);
    }
    // A program has to make some sound: at least one part is enabled, or bit 0 of the organ's
    // onVolume is set. The voice test relies on this same bit for programs without parts.
    QVERIFY(p.enable[0] || p.enable[1] || p.enable[2] || (p.organ.onVolume & 1));
    // Bits 0 and 3 exclude each other: 0x01 and 0x08 pass, 0x09 does not.
    QVERIFY(!((p.morphingControl & 1) && (p.morphingControl & 8)));
    QVERIFY(allZero(p.reserved, sizeof(p.reserved)));

    const TInsert &in = p.insert;
    QVERIFY(in.configuration <= 4);
    // These are 16-bit fields limited to 14 bits, so 16383 is the highest value allowed.
    for (uint16_t v : {in.gain, in.level, in.toReverb, in.toChorus, in.compressorAttack,
                       in.compressorRelease, in.compressorRatio, in.compressorThreshold,
                       in.compressorMakeUpGain, in.distorsorDrive, in.distorsorBrightIn,
                       in.distorsorBrightOut, in.distorsorLevel, in.eqFreq[0], in.eqFreq[1],
                       in.eqFreq[2], in.eqFreq[3], in.eqQ[0], in.eqQ[1], in.eqQ[2], in.eqQ[3],
                       in.eqGain[0], in.eqGain[1], in.eqGain[2], in.eqGain[3], in.modDryWet,
                       in.modDepth, in.modRate, in.modDelay, in.modFeedback, in.modFastRate,
                       in.modAccelerationTime, in.modBrakeTime, in.modDirectivity, in.wahFreq,
                       in.wahResonance, in.wahSensitivity, in.wahDecay, in.wahLfoAmount,
                       in.wahLfoRate, in.tremoloDepth, in.tremoloRate, in.delayLevel,
                       in.delayCutoff, in.delayTime, in.delayFeedback, in.delayDamping})
        QVERIFY(v <= 16383);
    // Limiting the switches to 0 or 1 also makes the sums below true counts of the effects that
    // are on.
    for (uint8_t on : {in.compressorOn, in.distorsorOn, in.eqOn, in.modOn, in.modSlowFast, in.wahOn,
                       in.tremoloOn, in.delayOn, in.hqDistorsorOn, in.hqDistorsorBoost, in.feedToRotary})
        QVERIFY(on <= 1);
    // Compressor and distorsor share the first slot, so at most one may be on; both off is
    // allowed.
    QVERIFY(in.compressorOn + in.distorsorOn <= 1);
    // Modulation, wah and tremolo share the second slot in the same way.
    QVERIFY(in.modOn + in.wahOn + in.tremoloOn <= 1);
    QVERIFY(in.distorsorType <= 5);
    for (uint8_t type : in.eqBandType)
        QVERIFY(type <= 7);
    QVERIFY(in.modType <= 4);
    QVERIFY(in.modWave <= 1);
    QVERIFY(in.modMicAngle <= 4);
    QVERIFY(in.wahType <= 3);
    QVERIFY(in.wahFilter <= 1);
    QVERIFY(in.tremoloType <= 1 && in.tremoloShape <= 1 && in.delayType <= 1);
    QVERIFY(in.hqDistorsorType <= 11);
    QVERIFY(in.hqDistorsorBias <= 127 && in.hqDistorsorDrive <= 127);
    QVERIFY(in.hqDistorsorBrightness <= 127 && in.hqDistorsorLevel <= 127);
    // the slot byte shows the effect that is switched on
    const int slot1 = in.insertSlots & 0x0F;
    // The low four bits select the first slot's effect and the high four bits the second's. With
    // 0x21, slot1 is 1 for the distorsor and slot2 is 2 for the tremolo. If no effect of a slot is
    // on, its number only has to be in range.
    const int slot2 = in.insertSlots >> 4;
    QVERIFY(slot1 <= 1 && slot2 <= 2);
    if (in.distorsorOn)
        QCOMPARE(slot1, 1);
    if (in.compressorOn)
        QCOMPARE(slot1, 0);
    if (in.modOn)
        QCOMPARE(slot2, 0);
    if (in.wahOn)
        QCOMPARE(slot2, 1);
    if (in.tremoloOn)
        QCOMPARE(slot2, 2);
    QVERIFY(allZero(in.spare, sizeof(in.spare)));

    const TGmChorus &ch = p.chorus;
    QVERIFY(ch.wave <= 2 && ch.type <= 7);
    for (uint8_t v : {ch.preLpFilter, ch.feedback, ch.delay, ch.rate, ch.depth, ch.level})
        QVERIFY(v <= 127);
    QVERIFY(allZero(ch.spare, sizeof(ch.spare)));

    const TGmReverb &rv = p.reverb;
    QVERIFY(rv.size <= 2 && rv.type <= 7);
    // This byte may hold 4 as well as 0, unlike spare2, which has to be zero throughout.
    QVERIFY(rv.spare == 0 || rv.spare == 4);
    for (uint8_t v : {rv.hDamp, rv.preLpFilter, rv.preHpFilter, rv.highShelfGain, rv.highShelfFreq,
                      rv.time, rv.feedback, rv.preDelayTime, rv.level})
        QVERIFY(v <= 127);
    QVERIFY(allZero(rv.spare2, sizeof(rv.spare2)));

    const TDrawbar &org = p.organ;
    for (uint8_t level : org.drawbars)
        QVERIFY(level <= 127);
    // Only the low five bits may be set, so 0x1F passes and 0x20 fails.
    QVERIFY((org.percussion & 0xE0) == 0);
    // Bits 0 and 3 exclude each other here as they do in morphingControl.
    QVERIFY(!((org.rotaryControl & 1) && (org.rotaryControl & 8)));
    // Only these six settings are accepted; a value between them, such as 50, fails although it is
    // below 127.
    const QList<int> vibratoTypes{0, 26, 51, 77, 102, 127};
    QVERIFY(vibratoTypes.contains(org.vibratoChorusType));
    QVERIFY(org.rotarySpeed == 0 || org.rotarySpeed == 64 || org.rotarySpeed == 127);
    QVERIFY(org.shift <= 96);
    for (uint8_t v : {org.keyClick, org.chorusSend, org.reverbSend, org.directSoundLevel,
                      org.reflectionIntensity, org.reflectionDelayTime})
        QVERIFY(v <= 127);
    // Walking the rotors byte by byte covers all their fields without naming them, including
    // fields added later. It relies on TRotor holding single-byte values, as a wider field would
    // have its bytes judged separately.
    for (const TRotor *rotor : {&org.highRotor, &org.lowRotor}) {
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(rotor);
        for (size_t i = 0; i < sizeof(TRotor); ++i)
            QVERIFY(bytes[i] <= 127);
    }
    QVERIFY(org.driveOn <= 1);
    QVERIFY(allZero(org.spare, sizeof(org.spare)));
}

// Program offset 441 (reverb block byte 4) is 4 in a new program and in
// most factory programs; the reverb presets carry 0 there.
void TestFactoryBank::reverbByteFourIsFourInMostPrograms()
{
    QCOMPARE(m_bank.size(), 65536);
    int fours = 0;
    // Each comparison adds 1 when it is true, which makes the sum the number of programs with a 4
    // at that offset.
    for (int i = 0; i < MAX_PROGRAMS; ++i)
        fours += uint8_t(m_bank[i * 511 + 441]) == 4;
    // The majority has to be strict: with 128 programs, 64 fail and 65 pass.
    QVERIFY2(fours > MAX_PROGRAMS / 2, qPrintable(QStringLiteral("%1 of 128").arg(fours)));
}

void TestFactoryBank::partsPlayVoicesOfTheBuiltInCatalogue()
{
    QFile descriptor(QStringLiteral(":/WaveTableVoicesDescriptor5916.txt"));
    QVERIFY(descriptor.open(QIODevice::ReadOnly));
    // gWavetable is global and programsPlayTheVoicesTheyAreNamedAfter() fills it as well, so each
    // of the two tests builds the table anew and can be run alone.
    std::memset(&gWavetable, 0, sizeof(gWavetable));
    parseVoiceDescriptor(&descriptor, &gWavetable, 0);

    const auto *bank = reinterpret_cast<const TPrograms *>(m_bank.constData());
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        const TProgram &program = bank->programs[i];
        for (int part = 0; part < 3; ++part) {
            // The voice of a disabled part is not looked up in the catalogue;
            // programsKeepTheRecordRules() still limits its values.
            if (!program.enable[part])
                continue;
            const TPartVoice &v = program.partVoice[part];
            const QString where = QStringLiteral("program %1 part %2").arg(i).arg(part + 1);
            QVERIFY2(v.family < 13, qPrintable(where));
            QVERIFY2(v.voice < familyVoiceCount(v.family), qPrintable(where));
            QVERIFY2(voiceName(v.family, v.voice) != QLatin1String("Unavailable"), qPrintable(where));
            // A part stores its voice twice, as an index within the family and as a bank and
            // program number, and both have to lead to the same entry. For Marimba at bank 1,
            // program 5, the index must yield 1 and 5, and searching for 1 and 5 must yield the
            // index again.
            QCOMPARE(voiceBank(v.family, v.voice), v.bank);
            QCOMPARE(voicePch(v.family, v.voice), v.pch);
            QCOMPARE(findVoiceIndex(v.family, v.bank, v.pch), uint16_t(v.voice));
        }
    }
}

// "Grand Piano" plays Grand Piano: every program with a part enabled is
// listed above, and each enabled part plays the listed voice.
void TestFactoryBank::programsPlayTheVoicesTheyAreNamedAfter()
{
    QCOMPARE(m_bank.size(), 65536);
    QFile descriptor(QStringLiteral(":/WaveTableVoicesDescriptor5916.txt"));
    QVERIFY(descriptor.open(QIODevice::ReadOnly));
    std::memset(&gWavetable, 0, sizeof(gWavetable));
    parseVoiceDescriptor(&descriptor, &gWavetable, 0);

    QSet<QString> listed;
    const TPrograms *bank = asBank(m_bank);
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        const TProgram &program = bank->programs[i];
        const QString name = QString::fromUtf8(program.name, int(qstrnlen(program.name, 16)));
        // Collects the enabled part numbers in ascending order, so the sounds are matched by order
        // and not by part number. With parts 0 and 2 enabled, the row's first sound belongs to
        // part 0 and its second to part 2.
        QList<int> parts;
        for (int part = 0; part < 3; ++part) {
            if (program.enable[part])
                parts << part;
        }
        // Without an enabled part the program has to play through the organ section, and it needs
        // no row in the table.
        if (parts.isEmpty()) {
            QVERIFY2(program.organ.onVolume & 1, qPrintable(name + ": nothing plays"));
            continue;
        }

        const Plays *row = nullptr;
        for (const Plays &plays : kPlays) {
            if (name == QLatin1String(plays.program))
                row = &plays;
        }
        QVERIFY2(row, qPrintable(QStringLiteral("program %1 \"%2\" is not in the table").arg(i).arg(name)));
        // Kept so that the last check can detect rows that no program uses.
        listed.insert(name);

        const QList<Sound> sounds = row->second.voice ? QList<Sound>{row->first, row->second}
                                                      : QList<Sound>{row->first};
        // Has to come before the loop, as it keeps sounds[k] in range. A program with three
        // enabled parts fails here, because a row describes two at most.
        QVERIFY2(parts.size() == sounds.size(),
                 qPrintable(QStringLiteral("%1 plays %2 parts").arg(name).arg(parts.size())));
        for (int k = 0; k < parts.size(); ++k) {
            const TPartVoice &v = program.partVoice[parts[k]];
            const QString plays = voiceName(v.family, v.voice);
            const QString what = QStringLiteral("%1, part %2 plays \"%3\" (bank %4, pch %5)")
                                     .arg(name).arg(parts[k] + 1).arg(plays).arg(v.bank).arg(v.pch);
            QVERIFY2(plays == QLatin1String(sounds[k].voice), qPrintable(what));
            QVERIFY2(v.bank == sounds[k].bank && v.pch == sounds[k].pch, qPrintable(what));
            QVERIFY2(findVoiceIndex(v.family, v.bank, v.pch) == v.voice, qPrintable(what));
        }
    }
    // The loop has shown that each program with parts has a row; equal counts show the reverse,
    // that each row belongs to a program. A misspelt or leftover row makes the table larger than
    // the set.
    QCOMPARE(listed.size(), int(std::size(kPlays)));
}

void TestFactoryBank::toolOutputIsReproducibleAndIgnoresStoredDefaults()
{
    // The path is compiled in through a macro, which has to expand to a string literal.
    const QString tool = QStringLiteral(ZOR_FACTORY_BANK_TOOL);
    QVERIFY2(QFile::exists(tool), qPrintable(tool));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // a user configuration with a stored default program, where the
    // platform's settings store would look for it
    const QString config = dir.filePath(QStringLiteral("config"));
    {
        // Naming the file and the INI format explicitly writes into the temporary directory and
        // leaves the real user settings alone.
        QSettings user(config + QStringLiteral("/Vorpel/ZOR Editor.conf"), QSettings::IniFormat);
        // The value decodes to 511 bytes, the size of one program record. A tool that took its
        // defaults from here would write a different bank and fail the comparison below.
        user.setValue(QStringLiteral("defaultProgram"), QString::fromLatin1(QByteArray(511, 'Z').toBase64()));
        user.sync();
        QCOMPARE(user.status(), QSettings::NoError);
    }
    // Starts from the current environment so that the tool keeps what it needs to run, and
    // redirects only the two variables that lead to the settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("HOME"), dir.path());

    // Both runs are compared with the embedded bank, which also proves that their outputs equal
    // each other.
    for (const QString &name : {QStringLiteral("first.pre"), QStringLiteral("second.pre")}) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(tool, {dir.filePath(name)});
        // Returns false when the tool does not start or is still running after 60 seconds.
        QVERIFY(process.waitForFinished(60000));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QFile out(dir.filePath(name));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), m_bank);
    }

    // Without an output path the tool has to report failure through its exit code, so that a build
    // step calling it wrongly stops.
    QProcess noArguments;
    noArguments.start(tool, {});
    QVERIFY(noArguments.waitForFinished(60000));
    QVERIFY(noArguments.exitCode() != 0);
}

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestFactoryBank)
#include "tst_factorybank.moc"
