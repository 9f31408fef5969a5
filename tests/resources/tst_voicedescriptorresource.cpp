// The built-in voice descriptors embedded in the editor.

#include "wavetable.h"

#include <QFile>
#include <QSet>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Checks the voice descriptor text embedded as a Qt resource and the table that the parser builds
// from it. Some tests read the raw text and pin its size, line endings and number of lines of each
// kind. Others parse it into a fresh table for each call and compare counts, names and bank and
// program numbers, partly against values taken from the text itself. The last test merges such a
// table into the global one and looks voices up there.
const char *const kDescriptor = ":/WaveTableVoicesDescriptor5916.txt";
// A second resource path whose content has to equal the first byte for byte, so a change to one
// has to be made to both.
const char *const kDescriptorCopy = ":/ZOR_VAD025_WaveTableVoicesDescriptor5916.txt";

// Silences Qt's log output for as long as the object lives. The message handler is global to the
// process, so the destructor puts the previous one back, also on an early return.
class QuietLog
{
public:
    QuietLog() { m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}); }
    ~QuietLog() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous = nullptr;
};

// Gives an empty array when the resource cannot be opened; the size check in embedded() then
// fails.
QByteArray readResource(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Fills the table with 0xA5 before parsing, so whatever the parser does not write stays visible.
// The checks for zeroed slots and names in familyCounts() depend on this; a zeroed table would let
// them pass by accident. Returns null if the descriptor cannot be opened, so callers test the
// pointer first.
std::unique_ptr<TGmWavetable> parseBuiltIn(uint8_t sbk = 0)
{
    auto wt = std::make_unique<TGmWavetable>();
    std::memset(wt.get(), 0xA5, sizeof(TGmWavetable));
    QFile file(QString::fromLatin1(kDescriptor));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QuietLog quiet;
    parseVoiceDescriptor(&file, wt.get(), sbk);
    return wt;
}

} // namespace

class TestVoiceDescriptorResource : public QObject
{
    Q_OBJECT

private slots:
    void embedded();
    void textStructure();
    void familyCounts_data();
    void familyCounts();
    void firstVoiceAndFirstDrumSet();
    void drumSets();
    void cutNames_data();
    void cutNames();
    void onlySevenLongNames();
    void bankAndPchUnique();
    void loadsIntoTheCatalogue();
};

void TestVoiceDescriptorResource::embedded()
{
    const QByteArray text = readResource(kDescriptor);
    QCOMPARE(text.size(), 46009);
    QCOMPARE(readResource(kDescriptorCopy), text);
}

void TestVoiceDescriptorResource::textStructure()
{
    const QByteArray text = readResource(kDescriptor);
    QVERIFY(!text.endsWith('\n'));
    // Equal counts here and for the carriage return below mean that neither character occurs
    // outside a "\r\n" pair.
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    QCOMPARE(text.count('\r'), text.count("\r\n"));

    // The text does not end in a line break, so 716 lines mean 715 breaks and no empty element at
    // the end.
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), 716);
    int comments = 0, families = 0, empty = 0, voices = 0, drums = 0;
    for (QByteArray line : lines) {
        // Splitting at the line feed leaves the carriage return in place; an empty line would
        // otherwise not be recognised as empty.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            ++empty;
        else if (line.startsWith('#'))
            ++comments;
        else if (line.startsWith('@'))
            ++families;
        else if (line.startsWith('$'))
            ++voices;
        else if (line.startsWith('!'))
            ++drums;
        else
            QFAIL(line.constData());
    }
    // The five counts add up to the 716 lines: 58 + 12 + 2 + 582 + 62.
    QCOMPARE(comments, 58);
    QCOMPARE(families, 12);
    QCOMPARE(empty, 2);
    QCOMPARE(voices, 582);
    QCOMPARE(drums, 62);
}

// The first twelve counts add up to the 582 voice lines, and the last one equals the 62 drum
// lines.
void TestVoiceDescriptorResource::familyCounts_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("count");
    QTest::newRow("Piano") << 0 << 43;
    QTest::newRow("Chrom") << 1 << 26;
    QTest::newRow("Organ") << 2 << 42;
    QTest::newRow("Accordion") << 3 << 26;
    QTest::newRow("Guitar") << 4 << 42;
    QTest::newRow("String-Choir") << 5 << 69;
    QTest::newRow("Brass") << 6 << 41;
    QTest::newRow("Sax-Flute") << 7 << 48;
    QTest::newRow("Pad") << 8 << 44;
    QTest::newRow("Synth") << 9 << 49;
    QTest::newRow("Ethnic") << 10 << 31;
    QTest::newRow("Bass-FX") << 11 << 121;
    QTest::newRow("Drumset") << 12 << 62;
}

void TestVoiceDescriptorResource::familyCounts()
{
    QFETCH(int, family);
    QFETCH(int, count);
    const auto wt = parseBuiltIn();
    QVERIFY(wt);
    const TGmFamily &f = wt->families[family];
    QCOMPARE(int(f.count), count);
    for (int i = 0; i < count; ++i) {
        QVERIFY(f.voices[i].name[0] != 0);
        // Voices are numbered by their position in the family, starting at 0.
        QCOMPARE(int(f.voices[i].num), i);
        QCOMPARE(int(f.voices[i].sbk), 0);
        // Drum sets are left out because their entries carry family 0, as drumSets() checks.
        if (family != GM_DRUM_FAMILY)
            QCOMPARE(int(f.voices[i].family), family);
    }
    // Slots after the last voice have to be cleared by the parser, since they held 0xA5 before.
    const QByteArray zeroSlot(sizeof(TGmVoice), '\0');
    for (int i = count; i < GM_VOICES_PER_FAMILY; ++i)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&f.voices[i]), sizeof(TGmVoice)), zeroSlot);
    // The parser leaves the family name blank; initFamilyNames() supplies it in
    // loadsIntoTheCatalogue().
    QCOMPARE(QByteArray(f.name, GM_FAMILY_NAME_SIZE), QByteArray(GM_FAMILY_NAME_SIZE, '\0'));
}

void TestVoiceDescriptorResource::firstVoiceAndFirstDrumSet()
{
    const QByteArray text = readResource(kDescriptor);
    const QList<QByteArray> lines = text.split('\n');
    QByteArray firstVoice, firstDrum;
    for (const QByteArray &line : lines) {
        if (firstVoice.isEmpty() && line.startsWith('$'))
            firstVoice = line;
        if (firstDrum.isEmpty() && line.startsWith('!'))
            firstDrum = line;
    }
    // The first three numbers are bank 0, program 1 and family 0, the values expected in the
    // parsed voice below. The carriage return remains because the text was split at line feeds
    // only.
    QCOMPARE(firstVoice, QByteArray("$,0,1,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tBright Piano\r"));
    QCOMPARE(firstDrum, QByteArray("!,0,34,279,0,\t707\r"));

    const auto wt = parseBuiltIn();
    QVERIFY(wt);
    const TGmVoice &v = wt->families[0].voices[0];
    // The comparison covers the whole 15-byte field, so the 12 characters of the name have to be
    // followed by three zeros and no leftover bytes.
    QCOMPARE(QByteArray(v.name, GM_VOICE_NAME_SIZE), QByteArray("Bright Piano\0\0\0", 15));
    QCOMPARE(int(v.family), 0);
    QCOMPARE(int(v.bank), 0);
    QCOMPARE(int(v.pch), 1);
    const TGmVoice &d = wt->families[GM_DRUM_FAMILY].voices[0];
    QCOMPARE(QByteArray(d.name, GM_VOICE_NAME_SIZE), QByteArray("707\0\0\0\0\0\0\0\0\0\0\0\0", 15));
    QCOMPARE(int(d.pch), 34);
}

void TestVoiceDescriptorResource::drumSets()
{
    const auto wt = parseBuiltIn(0);
    QVERIFY(wt);
    const TGmFamily &f = wt->families[GM_DRUM_FAMILY];
    QCOMPARE(int(f.count), 62);
    for (int i = 0; i < 62; ++i) {
        // The entries sit in the drum family's table but store family 0, so this field cannot be
        // used to recognise a drum set.
        QCOMPARE(int(f.voices[i].family), 0);
        QCOMPARE(int(f.voices[i].bank), 0);
    }
}

// A name field holds 14 characters and a terminating zero. "Vibraphone Tremolo" has 18 characters
// and is cut to "Vibraphone Tre".
void TestVoiceDescriptorResource::cutNames_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("cut");
    QTest::newRow("Chrom") << 1 << QByteArray("Vibraphone Tremolo") << QByteArray("Vibraphone Tre");
    QTest::newRow("Organ") << 2 << QByteArray("Percussive Organ 2") << QByteArray("Percussive Org");
    QTest::newRow("Accordion") << 3 << QByteArray("Cantora Bandoneon") << QByteArray("Cantora Bandon");
    QTest::newRow("Guitar") << 4 << QByteArray("Nylon String Guitar") << QByteArray("Nylon String G");
    QTest::newRow("String-Choir") << 5 << QByteArray("Pizzicato Strings") << QByteArray("Pizzicato Stri");
    QTest::newRow("Ethnic") << 10 << QByteArray("Paraguayan Harp") << QByteArray("Paraguayan Har");
    QTest::newRow("Bass-FX") << 11 << QByteArray("Synth Bass Resonant") << QByteArray("Synth Bass Res");
}

void TestVoiceDescriptorResource::cutNames()
{
    QFETCH(int, family);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, cut);

    // The line that carries the full name gives the voice's bank and pch.
    const QByteArray text = readResource(kDescriptor);
    // The tab before and the line break after the name make sure that it matches as a whole and
    // not as part of a longer one.
    const int end = int(text.indexOf("\t" + full + "\r\n"));
    QVERIFY(end > 0);
    // Steps back to the character after the previous line break. With no earlier break the search
    // gives -1, and the line starts at 0.
    const int begin = int(text.lastIndexOf('\n', end)) + 1;
    const QList<QByteArray> fields = text.mid(begin, end - begin).split(',');
    QCOMPARE(fields.value(0), QByteArray("$"));
    QCOMPARE(fields.value(3).toInt(), family);
    const int bank = fields.value(1).toInt();
    const int pch = fields.value(2).toInt();

    const auto wt = parseBuiltIn();
    QVERIFY(wt);
    const TGmFamily &f = wt->families[family];
    // The voice is found by bank and program number, because its stored name is the shortened one
    // under test.
    int slot = -1;
    for (int i = 0; i < f.count; ++i) {
        if (f.voices[i].bank == bank && f.voices[i].pch == pch)
            slot = i;
    }
    QVERIFY(slot >= 0);
    QCOMPARE(QByteArray(f.voices[slot].name, GM_VOICE_NAME_SIZE), cut + QByteArray(1, '\0'));
}

// Reads the names straight from the text: exactly seven are over 14 bytes.
void TestVoiceDescriptorResource::onlySevenLongNames()
{
    const QByteArray text = readResource(kDescriptor);
    QList<QByteArray> longNames;
    for (QByteArray line : text.split('\n')) {
        if (!line.startsWith('$') && !line.startsWith('!'))
            continue;
        // The name follows the last comma; trimming removes the tab before it and the carriage
        // return after it.
        const QByteArray name = line.mid(line.lastIndexOf(',') + 1).trimmed();
        if (name.size() > 14)
            longNames << name;
    }
    // Comparing lists also fixes the order, which is the order of the lines in the text. These are
    // the same seven names that cutNames_data() lists.
    QCOMPARE(longNames, QList<QByteArray>({"Vibraphone Tremolo", "Percussive Organ 2", "Cantora Bandoneon",
                                           "Nylon String Guitar", "Pizzicato Strings", "Paraguayan Harp",
                                           "Synth Bass Resonant"}));
}

void TestVoiceDescriptorResource::bankAndPchUnique()
{
    const auto wt = parseBuiltIn();
    QVERIFY(wt);
    QSet<int> seen;
    int total = 0;
    for (const TGmFamily &f : wt->families) {
        for (int i = 0; i < f.count; ++i) {
            // Packs both numbers into one key: bank 5, program 30 gives 1310. Keys cannot clash
            // while the program number stays below 256. One set serves all the families, so a drum
            // set may not share its numbers with a voice either.
            const int key = f.voices[i].bank * 256 + f.voices[i].pch;
            QVERIFY2(!seen.contains(key), f.voices[i].name);
            seen.insert(key);
            ++total;
        }
    }
    // The 582 voices and 62 drum sets together.
    QCOMPARE(total, 644);
}

// As the window loads the factory descriptor: clear, parse, merge, names.
void TestVoiceDescriptorResource::loadsIntoTheCatalogue()
{
    std::memset(&gWavetable, 0, sizeof gWavetable);
    const auto scratch = parseBuiltIn(0);
    QVERIFY(scratch);
    // Parsing goes into a separate table first, and this call brings its voices into the cleared
    // global one that the lookups below use.
    addSoundbankVoicesToWavetable(scratch.get());
    initFamilyNames();

    QVERIFY(checkWavetable(&gWavetable));
    QCOMPARE(familyName(3), QStringLiteral("Accordion"));
    QCOMPARE(familyVoiceCount(11), uint16_t(121));
    QCOMPARE(voiceName(0, findVoiceIndex(0, 0, 1)), QStringLiteral("Bright Piano"));
    // Finds the family from the bank and program number alone; 0 and 34 belong to the first drum
    // set.
    QCOMPARE(findVoiceFamily(0, 34), uint8_t(GM_DRUM_FAMILY));
    QCOMPARE(voiceName(GM_DRUM_FAMILY, findVoiceIndex(GM_DRUM_FAMILY, 0, 34)), QStringLiteral("707"));
    QCOMPARE(findVoiceFamily(0, 0), uint8_t(0)); // unused slots hold bank 0, pch 0
    // Compares all voice slots of family 5, unused ones included, so merging has to keep both
    // order and content.
    QVERIFY(std::memcmp(&gWavetable.families[5].voices, &scratch->families[5].voices, sizeof(TGmFamily::voices))
            == 0);
}

// The parser and the table need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestVoiceDescriptorResource)
#include "tst_voicedescriptorresource.moc"
