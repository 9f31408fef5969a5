// Voice descriptor texts parsed into a voice catalogue.

#include "debuglog.h"
#include "wavetable.h"

#include <QBuffer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// The image is 64 KB, so it lives on the heap and the caller owns it. The fill reaches each byte
// of the object, which lets a later memcmp over the whole struct give a defined answer; a non-zero
// fill shows up any byte the parser fails to write.
std::unique_ptr<TGmWavetable> newWavetable(uchar fill = 0)
{
    auto wt = std::make_unique<TGmWavetable>();
    std::memset(wt.get(), fill, sizeof(TGmWavetable));
    return wt;
}

// QVERIFY returns from this helper only. If the open failed, the failure would be recorded but the
// calling test would run on with the catalogue as it was before the parse.
void parseText(const QByteArray &text, TGmWavetable *out, uint8_t sbk)
{
    // QBuffer needs a pointer to a non-const array, while callers pass constants. The copy is
    // declared before the buffer, so it outlives it.
    QByteArray copy = text;
    QBuffer buffer(&copy);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    parseVoiceDescriptor(&buffer, out, sbk);
}

// The fixture descriptor. Every line is commented with what the parser is
// expected to make of it; the expected catalogue is the table in
// catalogue_data() below.
const QByteArray kFixture =
    "# Test descriptor\r\n"                                                  // comment
    "\r\n"                                                                   // empty
    "   \r\n"                                                                // blanks only
    "@,0,Piano\r\n"                                                          // family names
    "@ 1 Chrom\r\n"
    "#$,0,9,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tDisabled\r\n"  // disabled voice
    "$,0,1,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tBright Piano\r\n" // family 0 slot 0
    "$ , 2 ,\t3 , 1 ,51 , 127,0,127,40,0,127,20,0,127,0,0,0,0 ,0, 128 ,128 ,   Soft  \t  Marimba  \t \r\n" // family 1 slot 0
    "$,0,4,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,\tNineteen Numbers\r\n" // malformed
    "$,0,5,x,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tLetter Family\r\n" // malformed
    "$,0,6,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\r\n"          // malformed: no name
    "$,5,6,12,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tTwelve\r\n" // family 12: dropped
    "$,7,8,257,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tWrapped Family\r\n" // family 1 slot 1
    "$,9,10,268,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tWrapped Drums\r\n" // 268 is 12: dropped
    "$,0,11,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tABCDEFGHIJKLMNOPQRST\r\n" // family 0 slot 1
    "$,0,12,4,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tGuitarra Espa\xc3\xb1ola\r\n" // family 4 slot 0
    " $,0,13,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tLeading Blank\r\n" // not a data line
    "$,18446744073709551617,300,258,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tLong Digits\r\n" // family 2 slot 0
    "!,0,34,279,0,\t707\r\n"                                                 // drum set slot 0
    "! , 1 ,\t35 , 280 , 0 ,  Jazz    Kit \r\n"                              // drum set slot 1
    "!,2,36,281,\tMissing Column\r\n"                                        // malformed drum line
    "!,300,292,282,0,\tBrush Kit";                                           // drum set slot 2, no line end

// One bank number goes in with each parse and is stamped on voices and drum sets alike. It differs
// from zero, so a slot whose sbk was merely cleared is told apart from one that was filled.
const uint8_t kFixtureSbk = 5;

// One slot the fixture must produce. The position in the catalogue and the bytes stored in the
// slot are kept apart, because they differ for drum sets.
struct Row
{
    // Index into the families array, which need not equal the byte stored in the slot.
    int family;
    int slot;
    QByteArray name; // the 15 bytes of the slot's name field
    // The slot's own family field. Drum sets sit in family 12 but carry 0 here; the voice written
    // with family 257 carries 1, since 257 - 256 = 1.
    int familyByte;
    // The slot's position in its family, counted from 0, and not a number from the text: "Brush
    // Kit" is written with 300 and still gets 2 as the third drum set.
    int num;
    // Low 8 bits of a voice line's first number, so 18446744073709551617, which is 2^64 + 1, is
    // stored as 1. Drum sets hold 0.
    int bank;
    // Low 8 bits of the line's second number: 300 becomes 300 - 256 = 44, and 292 on a drum line
    // becomes 36.
    int pch;
};

// Pads with NULs to the full field, so a comparison also covers the bytes after the name. "Jazz
// Kit" has 8 bytes and gets 7 NULs; a 14-byte name gets one.
QByteArray nameField(const QByteArray &bytes)
{
    QByteArray field = bytes;
    field.resize(GM_VOICE_NAME_SIZE, '\0');
    return field;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. catalogue_data() and wholeImage() both read it; a change to the fixture text must
// be matched here, in the two tables of counts and in the messages fixtureLog() expects.
const QList<Row> &fixtureRows()
{
    static const QList<Row> rows = {
        {0, 0, nameField("Bright Piano"), 0, 0, 0, 1},
        {0, 1, nameField("ABCDEFGHIJKLMN"), 0, 1, 0, 11},
        {1, 0, nameField("Soft Marimba"), 1, 0, 2, 3},
        {1, 1, nameField("Wrapped Family"), 1, 1, 7, 8},
        {2, 0, nameField("Long Digits"), 2, 0, 1, 44},
        {4, 0, nameField("Guitarra Espa\xc3"), 4, 0, 0, 12},
        {12, 0, nameField("707"), 0, 0, 0, 34},
        {12, 1, nameField("Jazz Kit"), 0, 1, 0, 35},
        {12, 2, nameField("Brush Kit"), 0, 2, 0, 36},
    };
    return rows;
}

// A voice line with bank 0, program 1 and family 0. The place marker is the name, so tests that
// vary just the name can insert it with arg().
const QString kVoiceLine = QStringLiteral(
    "$,0,1,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\t%1\r\n");

// Splits the running number into bank i / 128 and program i % 128, so both stay within 0..127 and
// no line is lost for its numbers: 250 gives bank 1 and program 122. The prefix must hold no place
// marker such as %5, because the next arg() call would fill it.
QByteArray voiceLines(int family, int count, const QString &prefix)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("$,%1,%2,%3,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\t%4%5\r\n")
                    .arg(i / 128).arg(i % 128).arg(family).arg(prefix).arg(i)
                    .toUtf8();
    }
    return text;
}

} // namespace

// Qt Test runs the private slots and pairs each one with its _data() function by name. Each test
// parses into a catalogue of its own, so the tests can run alone or in any order.
class TestVoiceDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void familyCounts_data();
    void familyCounts();
    void wholeImage();
    void fixtureLog();
    void lineEndings();
    void messagesOfOneVoiceAndOneDrumSet();
    void clearsTheWholeImage();
    void nullArguments();
    void dataVariant();
    void fullFamilyDropsFurtherVoices();
    void fullDrumFamilyDropsFurtherSets();
    void nameCut_data();
    void nameCut();
    void lowBitsOfNumbers_data();
    void lowBitsOfNumbers();
    void outOfRangeLinesSkipped();

private:
    // Being no slot, this helper is not run as a test. It hands the caller a freshly parsed
    // catalogue, so one test's changes cannot reach another.
    std::unique_ptr<TGmWavetable> parsedFixture()
    {
        // The parse starts from 0xA5 bytes rather than zeros. A name tail, count or unused slot
        // that the parser left alone would then differ from the expected zeros.
        auto wt = newWavetable(0xA5);
        DebugLog log;
        parseText(kFixture, wt.get(), kFixtureSbk);
        return wt;
    }
};

void TestVoiceDescriptor::catalogue_data()
{
    // Column names and types must match the QFETCH calls in catalogue(); Qt Test looks the values
    // up by name at run time.
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("familyByte");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("pch");

    for (const Row &r : fixtureRows()) {
        QTest::addRow("family %d slot %d", r.family, r.slot)
            << r.family << r.slot << r.name << r.familyByte << r.num << r.bank << r.pch;
    }
}

// Runs once per table row and parses the whole fixture again each time, so a failure names the
// family and slot concerned.
void TestVoiceDescriptor::catalogue()
{
    QFETCH(int, family);
    QFETCH(int, slot);
    QFETCH(QByteArray, name);
    QFETCH(int, familyByte);
    QFETCH(int, num);
    QFETCH(int, bank);
    QFETCH(int, pch);

    const auto wt = parsedFixture();
    const TGmVoice &v = wt->families[family].voices[slot];
    // The explicit length keeps the NULs in the comparison. Without it the array would end at the
    // first NUL, and leftover bytes after the name would go unnoticed.
    QCOMPARE(QByteArray(v.name, GM_VOICE_NAME_SIZE), name);
    QCOMPARE(int(v.family), familyByte);
    QCOMPARE(int(v.num), num);
    QCOMPARE(int(v.bank), bank);
    QCOMPARE(int(v.pch), pch);
    QCOMPARE(int(v.sbk), int(kFixtureSbk));
}

void TestVoiceDescriptor::familyCounts_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("count");
    // Family 1 holds "Soft Marimba" and the voice written as 257. The 3 at the end are the drum
    // sets; the voice lines with family 12 and 268 add nothing there, since voices may not enter
    // the drum family.
    const int counts[GM_FAMILIES] = {2, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    for (int f = 0; f < GM_FAMILIES; ++f)
        QTest::addRow("family %d", f) << f << counts[f];
}

void TestVoiceDescriptor::familyCounts()
{
    QFETCH(int, family);
    QFETCH(int, count);
    const auto wt = parsedFixture();
    QCOMPARE(int(wt->families[family].count), count);
    // The parse leaves the family names empty.
    QCOMPARE(QByteArray(wt->families[family].name, GM_FAMILY_NAME_SIZE),
             QByteArray(GM_FAMILY_NAME_SIZE, '\0'));
}

// Everything outside the table is zero: names, unused slots, free bytes.
void TestVoiceDescriptor::wholeImage()
{
    // Builds the complete expected image by hand, so bytes that no other test looks at, such as
    // unused slots and the free area, are compared as well.
    auto expected = newWavetable(0);
    for (const Row &r : fixtureRows()) {
        TGmVoice &v = expected->families[r.family].voices[r.slot];
        // Copies a fixed 15 bytes, which needs a name of at least that length. nameField() sees to
        // it for each row.
        std::memcpy(v.name, r.name.constData(), GM_VOICE_NAME_SIZE);
        v.family = uint8_t(r.familyByte);
        v.num = uint8_t(r.num);
        v.bank = uint8_t(r.bank);
        v.pch = uint8_t(r.pch);
        v.sbk = kFixtureSbk;
    }
    // The same numbers as in familyCounts_data(); the two tables must change together.
    const int counts[GM_FAMILIES] = {2, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    for (int f = 0; f < GM_FAMILIES; ++f)
        expected->families[f].count = uint16_t(counts[f]);

    const auto wt = parsedFixture();
    // A mismatch here just reports false. catalogue() and familyCounts() are the tests that tell
    // which field differs.
    QVERIFY(std::memcmp(wt.get(), expected.get(), sizeof(TGmWavetable)) == 0);
}

void TestVoiceDescriptor::fixtureLog()
{
    auto wt = newWavetable();
    DebugLog log;
    parseText(kFixture, wt.get(), kFixtureSbk);
    const QStringList &lines = log.lines();

    // The three are the line with nineteen numbers, the one with a letter as family and the one
    // without a name. Voices dropped for their family number are not reported as errors.
    QCOMPARE(lines.count(QStringLiteral("Parsing error (gm voice)!")), 3);
    // Drum lines are echoed whether or not they can be read: three good ones and the one with the
    // missing column make four.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^str: "))).size(), 4);
    // The idx shown is the low 8 bits of the line's first number and not the slot. "Brush Kit" is
    // written with 300, so the log says 300 - 256 = 44 while its slot is 2.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Drumset "))),
             QStringList({QStringLiteral("Drumset \"707\" idx: 0 pch 34"),
                          QStringLiteral("Drumset \"Jazz Kit\" idx: 1 pch 35"),
                          QStringLiteral("Drumset \"Brush Kit\" idx: 44 pch 36")}));
    // Six lines for every voice entered, none for the dropped ones.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Voice "))).size(), 6);
    // Dropped voices must leave no trace in the log, not even their name. The line with a blank
    // before its dollar sign is passed over in the same silence.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("Twelve")));
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("Wrapped Drums")));
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("Leading Blank")));

    const int total = int(lines.indexOf(QStringLiteral("Totale suoni per famiglia:")));
    QVERIFY(total >= 0);
    // Takes everything after the heading, so the test also requires the totals to be the last
    // messages. The quotes are empty because the parse clears the family names.
    QCOMPARE(lines.mid(total + 1),
             QStringList({QStringLiteral("\"\" [ 2 ]"), QStringLiteral("\"\" [ 2 ]"),
                          QStringLiteral("\"\" [ 1 ]"), QStringLiteral("\"\" [ 0 ]"),
                          QStringLiteral("\"\" [ 1 ]"), QStringLiteral("\"\" [ 0 ]"),
                          QStringLiteral("\"\" [ 0 ]"), QStringLiteral("\"\" [ 0 ]"),
                          QStringLiteral("\"\" [ 0 ]"), QStringLiteral("\"\" [ 0 ]"),
                          QStringLiteral("\"\" [ 0 ]"), QStringLiteral("\"\" [ 0 ]"),
                          QStringLiteral("\"\" [ 3 ]")}));
}

// The same text with LF line ends or a final line end reads the same.
void TestVoiceDescriptor::lineEndings()
{
    const auto crlf = parsedFixture();

    QByteArray lf = kFixture;
    // The fixture holds both line ends and blanks before them, so a carriage return left in a name
    // or counted as text would change the image.
    lf.replace("\r\n", "\n");
    auto wtLf = newWavetable(0xA5);
    {
        DebugLog log;
        parseText(lf, wtLf.get(), kFixtureSbk);
    }
    QVERIFY(std::memcmp(crlf.get(), wtLf.get(), sizeof(TGmWavetable)) == 0);

    auto wtEnd = newWavetable(0xA5);
    {
        DebugLog log;
        // The fixture's last line has no line end. Adding one must neither change that drum set
        // nor create another slot.
        parseText(kFixture + "\r\n", wtEnd.get(), kFixtureSbk);
    }
    QVERIFY(std::memcmp(crlf.get(), wtEnd.get(), sizeof(TGmWavetable)) == 0);
}

// Compares the whole log, so the order and number of messages are fixed here, where fixtureLog()
// picks messages out by pattern.
void TestVoiceDescriptor::messagesOfOneVoiceAndOneDrumSet()
{
    const QByteArray text = kVoiceLine.arg(QStringLiteral("Bright Piano")).toUtf8()
                            + "!,7,34,279,0,\t707\r\n";
    auto wt = newWavetable();
    DebugLog log;
    parseText(text, wt.get(), 3);

    // The voice gives six messages, its slot standing in the brackets. The drum line is echoed
    // first, without its line end and with the tab written as an escape, then reported. Its idx is
    // 7, taken from the text, although it goes to slot 0.
    QStringList expected = {
        QStringLiteral("Voice \"Bright Piano\" [ 0 ]"),
        QStringLiteral("group 0"),
        QStringLiteral("num 0"),
        QStringLiteral("bank 0"),
        QStringLiteral("pch 1"),
        QStringLiteral("sbk 3"),
        QStringLiteral("str: \"!,7,34,279,0,\\t707\""),
        QStringLiteral("Drumset \"707\" idx: 7 pch 34"),
        QStringLiteral("Totale suoni per famiglia:"),
        QStringLiteral("\"\" [ 1 ]"),
    };
    // Eleven empty families, 1 to 11, lie between the two that were filled, which makes thirteen
    // totals in all.
    for (int f = 1; f < GM_DRUM_FAMILY; ++f)
        expected << QStringLiteral("\"\" [ 0 ]");
    expected << QStringLiteral("\"\" [ 1 ]");
    QCOMPARE(log.lines(), expected);
}

// An empty text is still a parse: the old contents go, down to the last byte. The 0xA5 fill stands
// for those old contents.
void TestVoiceDescriptor::clearsTheWholeImage()
{
    auto wt = newWavetable(0xA5);
    DebugLog log;
    parseText(QByteArray(), wt.get(), 0);
    const auto zero = newWavetable(0);
    QVERIFY(std::memcmp(wt.get(), zero.get(), sizeof(TGmWavetable)) == 0);
}

void TestVoiceDescriptor::nullArguments()
{
    const auto untouched = newWavetable(0xA5);

    auto wt = newWavetable(0xA5);
    // With no device the catalogue is left alone rather than cleared, which is what sets this case
    // apart from an empty text.
    parseVoiceDescriptor(nullptr, wt.get(), 0);
    QVERIFY(std::memcmp(wt.get(), untouched.get(), sizeof(TGmWavetable)) == 0);

    QByteArray text = kFixture;
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // With nowhere to write to, the device must not be read either, so its position stays at 0 for
    // whoever uses it next.
    parseVoiceDescriptor(&buffer, nullptr, 0);
    QCOMPARE(buffer.pos(), qint64(0));

    // Nothing can be compared afterwards; the call just has to return.
    parseVoiceDescriptorData(kFixture.constData(), int(kFixture.size()), nullptr, 0);

    // No bytes at all: an empty text, which clears the catalogue.
    DebugLog log;
    // The catalogue still holds its 0xA5 bytes from above, so the clearing can be seen.
    parseVoiceDescriptorData(nullptr, 0, wt.get(), 0);
    const auto zero = newWavetable(0);
    QVERIFY(std::memcmp(wt.get(), zero.get(), sizeof(TGmWavetable)) == 0);
}

void TestVoiceDescriptor::dataVariant()
{
    const auto fromDevice = parsedFixture();
    auto fromData = newWavetable(0xA5);
    {
        DebugLog log;
        parseVoiceDescriptorData(kFixture.constData(), int(kFixture.size()), fromData.get(), kFixtureSbk);
    }
    QVERIFY(std::memcmp(fromDevice.get(), fromData.get(), sizeof(TGmWavetable)) == 0);

    // Only the given size is read: the cut text ends after the first voice.
    const int firstVoiceEnd = int(kFixture.indexOf("Bright Piano\r\n")) + 14;
    // The cut lies 14 bytes after the start of the name: 12 for "Bright Piano" and 2 for the line
    // end.
    auto cut = newWavetable();
    {
        DebugLog log;
        // The rest of the fixture still follows in memory, so a reader that ignored the size would
        // fill more slots than the one expected below.
        parseVoiceDescriptorData(kFixture.constData(), firstVoiceEnd, cut.get(), 1);
    }
    QCOMPARE(int(cut->families[0].count), 1);
    QCOMPARE(QByteArray(cut->families[0].voices[0].name), QByteArray("Bright Piano"));
    QCOMPARE(int(cut->families[0].voices[0].sbk), 1);
    for (int f = 1; f < GM_FAMILIES; ++f)
        QCOMPARE(int(cut->families[f].count), 0);
}

void TestVoiceDescriptor::fullFamilyDropsFurtherVoices()
{
    // One line more than the family has slots: V0 to V250 fill the 251 slots and V251 finds no
    // room. The extra line for family 8 shows that the parser does not stop there.
    const QByteArray text = voiceLines(7, GM_VOICES_PER_FAMILY + 1, QStringLiteral("V"))
                            + "$,9,9,8,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tAfter\r\n";
    auto wt = newWavetable();
    {
        DebugLog log;
        parseText(text, wt.get(), 0);
        // A voice without room disappears silently: no voice message and, as checked below, no
        // parsing error.
        QVERIFY(!log.lines().contains(QStringLiteral("Voice \"V251\" [ 251 ]")));
        QVERIFY(log.lines().contains(QStringLiteral("Voice \"V250\" [ 250 ]")));
        QVERIFY(!log.lines().contains(QStringLiteral("Parsing error (gm voice)!")));
    }
    const TGmFamily &f = wt->families[7];
    QCOMPARE(int(f.count), GM_VOICES_PER_FAMILY);
    QCOMPARE(QByteArray(f.voices[250].name), QByteArray("V250"));
    QCOMPARE(int(f.voices[250].num), 250);
    // Voice 250 was written with bank 250 / 128 = 1 and program 250 - 128 = 122.
    QCOMPARE(int(f.voices[250].bank), 1);
    QCOMPARE(int(f.voices[250].pch), 250 % 128);
    // The parse goes on after the full family.
    QCOMPARE(int(wt->families[8].count), 1);
    QCOMPARE(QByteArray(wt->families[8].voices[0].name), QByteArray("After"));
    // A full family is a valid catalogue.
    QVERIFY(checkWavetable(wt.get()));
}

void TestVoiceDescriptor::fullDrumFamilyDropsFurtherSets()
{
    QByteArray text;
    // The upper bound is included, so 252 lines are made for 251 slots. Both %1 markers are filled
    // by the first arg(), which gives the name the same number as the line.
    for (int i = 0; i <= GM_VOICES_PER_FAMILY; ++i)
        text += QStringLiteral("!,%1,%2,279,0,\tKit %1\r\n").arg(i).arg(i % 128).toUtf8();
    auto wt = newWavetable();
    DebugLog log;
    parseText(text, wt.get(), 2);

    const TGmFamily &f = wt->families[GM_DRUM_FAMILY];
    QCOMPARE(int(f.count), GM_VOICES_PER_FAMILY);
    QCOMPARE(QByteArray(f.voices[250].name), QByteArray("Kit 250"));
    QCOMPARE(int(f.voices[250].num), 250);
    QCOMPARE(int(f.voices[250].family), 0);
    // The set that found no room is still logged.
    QVERIFY(log.lines().contains(QStringLiteral("Drumset \"Kit 251\" idx: 251 pch 123")));
    QVERIFY(checkWavetable(wt.get()));
}

// The limit is 14 bytes of UTF-8, counted after blanks are collapsed, and the 15th byte stays NUL.
// The cut pays no heed to character borders: "Guitarra Espa" takes 13 bytes, so just the first
// byte of the two-byte letter after it fits.
void TestVoiceDescriptor::nameCut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("13 bytes") << QStringLiteral("Thirteen Byte") << nameField("Thirteen Byte");
    QTest::newRow("14 bytes") << QStringLiteral("Fourteen Bytes") << nameField("Fourteen Bytes");
    QTest::newRow("15 bytes") << QStringLiteral("Paraguayan Harp") << nameField("Paraguayan Har");
    QTest::newRow("20 characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << nameField("ABCDEFGHIJKLMN");
    QTest::newRow("two-byte character over byte 14")
        << QStringLiteral("Guitarra Espa\u00f1ola") << nameField("Guitarra Espa\xc3");
    QTest::newRow("two-byte character ends at byte 14")
        << QStringLiteral("Guitarra Esp\u00f1ola") << nameField("Guitarra Esp\xc3\xb1");
    // "Koto Tuning " takes 12 bytes, so two of the sign's three bytes are kept and the x is lost.
    QTest::newRow("three-byte character over byte 14")
        << QStringLiteral("Koto Tuning \u266Fx") << nameField("Koto Tuning \xe2\x99");
    QTest::newRow("inner runs collapse") << QStringLiteral(" a \t b  c ") << nameField("a b c");
    // A name of blanks is accepted and stored empty, whereas the fixture's line with nothing after
    // its last comma is malformed.
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << nameField("");
}

void TestVoiceDescriptor::nameCut()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    auto wt = newWavetable(0xA5);
    DebugLog log;
    parseText(kVoiceLine.arg(name).toUtf8(), wt.get(), 0);
    // Needed for the row with the empty name: without it, a voice that was never entered could
    // pass for one stored without a name.
    QCOMPARE(int(wt->families[0].count), 1);
    QCOMPARE(QByteArray(wt->families[0].voices[0].name, GM_VOICE_NAME_SIZE), stored);
}

// The numbers are texts because some are too long for any integer type. The rule they trace is
// that the low 8 bits are taken first and the range is checked on what remains.
void TestVoiceDescriptor::lowBitsOfNumbers_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<QByteArray>("pch");
    QTest::addColumn<QByteArray>("family");
    QTest::addColumn<int>("expectedBank");
    QTest::addColumn<int>("expectedPch");
    QTest::addColumn<int>("expectedFamily"); // 13: dropped

    QTest::newRow("plain") << QByteArray("3") << QByteArray("4") << QByteArray("5") << 3 << 4 << 5;
    // Leading zeros change nothing, and 011 is read as decimal 11, not as octal 9.
    QTest::newRow("leading zeros")
        << QByteArray("0000000000000000000000000000000000000000007") << QByteArray("0") << QByteArray("011")
        << 7 << 0 << 11;
    QTest::newRow("127 and 256") << QByteArray("127") << QByteArray("256") << QByteArray("0") << 127 << 0 << 0;
    // Numbers whose low 8 bits are 128..255: the catalogue cannot hold them.
    QTest::newRow("bank 128 dropped") << QByteArray("128") << QByteArray("1") << QByteArray("0") << 0 << 0 << 13;
    QTest::newRow("bank 255 dropped") << QByteArray("255") << QByteArray("1") << QByteArray("0") << 0 << 0 << 13;
    QTest::newRow("pch 200 dropped") << QByteArray("0") << QByteArray("200") << QByteArray("0") << 0 << 0 << 13;
    // 384 - 256 = 128 is still out of range and costs the line, while 383 in the next row leaves
    // 127 and is kept.
    QTest::newRow("pch 384 dropped") << QByteArray("0") << QByteArray("384") << QByteArray("0") << 0 << 0 << 13;
    QTest::newRow("pch 383 is 127") << QByteArray("0") << QByteArray("383") << QByteArray("0") << 0 << 127 << 0;
    QTest::newRow("2^32 + 5") << QByteArray("4294967301") << QByteArray("1") << QByteArray("1") << 5 << 1 << 1;
    QTest::newRow("2^64 + 1") << QByteArray("18446744073709551617") << QByteArray("2") << QByteArray("2")
                              << 1 << 2 << 2;
    // 10^40 is a multiple of 256, so one less ends in 255, which is above 127.
    QTest::newRow("10^40 - 1 dropped") << QByteArray(40, '9') << QByteArray("3") << QByteArray("3") << 0 << 0 << 13;
    QTest::newRow("10^60") << QByteArray("1") + QByteArray(60, '0') << QByteArray("4") << QByteArray("4")
                           << 0 << 4 << 4;
    QTest::newRow("family 256 is 0") << QByteArray("1") << QByteArray("1") << QByteArray("256") << 1 << 1 << 0;
    QTest::newRow("family 257 is 1") << QByteArray("1") << QByteArray("1") << QByteArray("257") << 1 << 1 << 1;
    QTest::newRow("family 12 dropped") << QByteArray("1") << QByteArray("1") << QByteArray("12") << 0 << 0 << 13;
    QTest::newRow("family 255 dropped") << QByteArray("1") << QByteArray("1") << QByteArray("255") << 0 << 0 << 13;
    // 268 - 256 = 12 is the drum family, which is closed to voice lines just as a plain 12 is.
    QTest::newRow("family 268 dropped") << QByteArray("1") << QByteArray("1") << QByteArray("268") << 0 << 0 << 13;
    QTest::newRow("family 2^64 + 11")
        << QByteArray("1") << QByteArray("1") << QByteArray("18446744073709551627") << 1 << 1 << 11;
}

void TestVoiceDescriptor::lowBitsOfNumbers()
{
    QFETCH(QByteArray, bank);
    QFETCH(QByteArray, pch);
    QFETCH(QByteArray, family);
    QFETCH(int, expectedBank);
    QFETCH(int, expectedPch);
    QFETCH(int, expectedFamily);

    const QByteArray line = "$," + bank + "," + pch + "," + family
                            + ",50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tNumbers\r\n";
    auto wt = newWavetable();
    DebugLog log;
    parseText(line, wt.get(), 0);

    int total = 0;
    // Adds up the counts of all families, so a voice that landed in the wrong one is noticed as
    // well.
    for (const TGmFamily &f : wt->families)
        total += f.count;
    // Index 13 lies past the end of the families array. The test must return here, before that
    // number is used as an index below.
    if (expectedFamily == GM_FAMILIES) {
        QCOMPARE(total, 0);
        return;
    }
    QCOMPARE(total, 1);
    const TGmVoice &v = wt->families[expectedFamily].voices[0];
    QCOMPARE(int(wt->families[expectedFamily].count), 1);
    QCOMPARE(QByteArray(v.name), QByteArray("Numbers"));
    QCOMPARE(int(v.family), expectedFamily);
    QCOMPARE(int(v.bank), expectedBank);
    QCOMPARE(int(v.pch), expectedPch);
}

void TestVoiceDescriptor::outOfRangeLinesSkipped()
{
    // Bank or program numbers of 128..255 among good lines: each costs only
    // its own line, and what is left passes the catalogue's check.
    const QByteArray text =
        "$,0,1,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tFirst\r\n"
        "$,0,200,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tPch 200\r\n"
        "$,128,2,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tBank 128\r\n"
        "$,127,127,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tLast In Range\r\n"
        "!,0,34,279,0,\tKit\r\n"
        "!,1,128,279,0,\tKit 128\r\n"
        "!,2,255,279,0,\tKit 255\r\n"
        "!,3,127,279,0,\tKit 127\r\n";
    auto wt = newWavetable(0xA5);
    DebugLog log;
    parseText(text, wt.get(), 3);

    QVERIFY(checkWavetable(wt.get()));
    const TGmFamily &piano = wt->families[0];
    QCOMPARE(int(piano.count), 2);
    QCOMPARE(QByteArray(piano.voices[0].name), QByteArray("First"));
    QCOMPARE(QByteArray(piano.voices[1].name), QByteArray("Last In Range"));
    // The fourth voice line gets slot 1: skipped lines use up no number. The drum set written with
    // 3 ends up as number 1 for the same reason.
    QCOMPARE(int(piano.voices[1].num), 1);
    QCOMPARE(int(piano.voices[1].bank), 127);
    QCOMPARE(int(piano.voices[1].pch), 127);
    const TGmFamily &drums = wt->families[GM_DRUM_FAMILY];
    QCOMPARE(int(drums.count), 2);
    QCOMPARE(QByteArray(drums.voices[0].name), QByteArray("Kit"));
    QCOMPARE(QByteArray(drums.voices[1].name), QByteArray("Kit 127"));
    QCOMPARE(int(drums.voices[1].num), 1);
    QCOMPARE(int(drums.voices[1].pch), 127);
    // The skipped voice lines are reported like the malformed ones.
    QCOMPARE(log.matching("Parsing error (gm voice)!").size(), 2);
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVoiceDescriptor)
#include "tst_voicedescriptor.moc"
