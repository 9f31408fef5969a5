// The voice catalogue: records, merge, removals, check, lookups, and the
// sound-bank directory accessors.

#include "debuglog.h"
#include "wavetable.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Gives a catalogue separate from the global one, used as a merge source, as a snapshot or as the
// expected image. The fill covers each byte, so whole-struct comparisons are well defined.
std::unique_ptr<TGmWavetable> newWavetable(uchar fill = 0)
{
    auto wt = std::make_unique<TGmWavetable>();
    std::memset(wt.get(), fill, sizeof(TGmWavetable));
    return wt;
}

// Fills one slot by hand; the name is copied byte for byte (up to 15).
void setVoice(TGmWavetable &wt, int family, int slot, const char *name, int familyByte, int num, int bank,
              int pch, int sbk)
{
    // The family's count is left to the caller. That lets a test place a voice in a slot beyond
    // the count.
    TGmVoice &v = wt.families[family].voices[slot];
    std::memset(v.name, 0, sizeof v.name);
    // A name of 15 bytes or more fills the field and leaves no terminating NUL. Some tests need
    // just that.
    std::memcpy(v.name, name, qMin<size_t>(std::strlen(name), sizeof v.name));
    v.family = uint8_t(familyByte);
    v.num = uint8_t(num);
    v.bank = uint8_t(bank);
    v.pch = uint8_t(pch);
    v.sbk = uint8_t(sbk);
}

// The field has 12 bytes, so "String-Choir" fits exactly and is stored without a NUL.
void setFamilyName(TGmWavetable &wt, int family, const char *name)
{
    std::memset(wt.families[family].name, 0, GM_FAMILY_NAME_SIZE);
    std::memcpy(wt.families[family].name, name, qMin<size_t>(std::strlen(name), GM_FAMILY_NAME_SIZE));
}

// The bytes are copied, so the result keeps its value when the catalogue changes later.
QByteArray bytesOf(const void *p, size_t n)
{
    return QByteArray(static_cast<const char *>(p), int(n));
}

// Takes the raw slot, so bytes after the name's NUL count in a comparison too.
QByteArray slotBytes(const TGmWavetable &wt, int family, int slot)
{
    return bytesOf(&wt.families[family].voices[slot], sizeof(TGmVoice));
}

// A slot as its 20 bytes, built from the fields.
QByteArray slotImage(const char *name, int familyByte, int num, int bank, int pch, int sbk)
{
    // Reads the name up to its NUL; the resize then pads it to 15 bytes, or cuts it if it is
    // longer.
    QByteArray b(name);
    b.resize(GM_VOICE_NAME_SIZE, '\0');
    // The five bytes are added in the order they have in the record, offsets 15 to 19, which
    // recordLayout() holds fixed.
    b += char(familyByte);
    b += char(num);
    b += char(bank);
    b += char(pch);
    b += char(sbk);
    return b;
}

// What a slot must look like after its voice was removed or when nothing was ever put there.
const QByteArray kZeroSlot(sizeof(TGmVoice), '\0');

} // namespace

// The tested functions work on the global catalogue and directory, so these tests do share state.
// init() resets it, and without that the result of a test would depend on the one before it.
class TestWavetable : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void recordLayout();
    void directoryLayout();

    void initFamilyNamesWritesPaddedNames();

    void mergeAppendsAndRenumbers();
    void mergeTwiceListsVoicesTwice();
    void mergeCopiesFourteenNameBytes();
    void mergeDrops252ndVoice();
    void mergeReadsAtMost251SourceSlots();
    void mergeNullSource();

    void removeBankWithVoices();
    void removeBankWithoutVoices();
    void removeBankOutOfRange();
    void removeAllSoundbankVoicesKeepsBuiltIn();
    void removeLastSlotOfFullFamily();

    void check_data();
    void check();
    void checkNull();

    void lookups_data();
    void lookups();
};

// Qt Test calls this before each test function and, for table-driven ones, before each row. The
// lookup rows marked as empty rely on it, as they add nothing of their own.
void TestWavetable::init()
{
    std::memset(&gWavetable, 0, sizeof gWavetable);
    std::memset(gSoundbankDir, 0, sizeof gSoundbankDir);
}

// The image is compared and copied as raw bytes, so the struct may hold no padding. The sizes add
// up: 15 + 5 = 20 for a voice, 12 + 251 * 20 + 2 = 5034 for a family, and 13 * 5034 + 94 = 65536
// for the whole.
void TestWavetable::recordLayout()
{
    QCOMPARE(sizeof(TGmVoice), size_t(20));
    QCOMPARE(sizeof(TGmFamily), size_t(5034));
    QCOMPARE(sizeof(TGmWavetable), size_t(65536));
    QCOMPARE(sizeof(gWavetable), size_t(65536));
    QCOMPARE(offsetof(TGmVoice, family), size_t(15));
    QCOMPARE(offsetof(TGmVoice, num), size_t(16));
    QCOMPARE(offsetof(TGmVoice, bank), size_t(17));
    QCOMPARE(offsetof(TGmVoice, pch), size_t(18));
    QCOMPARE(offsetof(TGmVoice, sbk), size_t(19));
    QCOMPARE(offsetof(TGmFamily, voices), size_t(12));
    QCOMPARE(offsetof(TGmFamily, count), size_t(5032));
    QCOMPARE(offsetof(TGmWavetable, free), size_t(65442));
    QCOMPARE(sizeof(TGmWavetable::free), size_t(94));

    // Family f starts at f * 5034; count is little-endian.
    auto wt = newWavetable();
    // Two different bytes are needed to see their order: 0x0102 must appear as 02 followed by 01.
    wt->families[7].count = 0x0102;
    wt->families[7].voices[3].pch = 0x55;
    const auto *bytes = reinterpret_cast<const uchar *>(wt.get());
    QCOMPARE(int(bytes[7 * 5034 + 5032]), 0x02);
    QCOMPARE(int(bytes[7 * 5034 + 5033]), 0x01);
    // Works out to 35238 for the start of family 7, plus 12 for its name, 60 for three voices and
    // 18 for the field: byte 35328.
    QCOMPARE(int(bytes[7 * 5034 + 12 + 3 * 20 + 18]), 0x55);
}

void TestWavetable::directoryLayout()
{
    QCOMPARE(sizeof(TSoundBankDirEntry), size_t(28));
    // Room for 16 entries of 28 bytes.
    QCOMPARE(sizeof(gSoundbankDir), size_t(448));
    QCOMPARE(offsetof(TSoundBankDirEntry, size), size_t(2));
    QCOMPARE(offsetof(TSoundBankDirEntry, ramPage), size_t(4));
    QCOMPARE(offsetof(TSoundBankDirEntry, flashPage), size_t(6));
    QCOMPARE(offsetof(TSoundBankDirEntry, pcmIn), size_t(8));
    QCOMPARE(offsetof(TSoundBankDirEntry, pcmOut), size_t(10));
    QCOMPARE(offsetof(TSoundBankDirEntry, name), size_t(12));

    // Entry 1 of a directory as the module sends it.
    QByteArray image(448, '\0');
    // The number fields have the low byte first, so 34 12 reads as 0x1234 and 02 20 as 0x2002. The
    // name is given with its length because the constructor would otherwise stop at the first NUL
    // and make the entry too short.
    const QByteArray entry = QByteArray::fromHex("4142" "3412" "0001" "0220" "1003" "2004")
                             + QByteArray("Strings Deluxe\0\0", 16);
    // The entry is 12 + 16 = 28 bytes long, the same as the stretch it replaces, so the image
    // keeps its 448 bytes and entry 1 starts at offset 28.
    image.replace(28, 28, entry);
    std::memcpy(gSoundbankDir, image.constData(), 448);

    const TSoundBankDirEntry &e = gSoundbankDir[1];
    QCOMPARE(QByteArray(e.id, 2), QByteArray("AB"));
    QCOMPARE(int(e.size), 0x1234);
    QCOMPARE(int(e.ramPage), 0x0100);
    QCOMPARE(int(e.flashPage), 0x2002);
    QCOMPARE(int(e.pcmIn), 0x0310);
    QCOMPARE(int(e.pcmOut), 0x0420);
    QCOMPARE(soundbankName(1), QStringLiteral("Strings Deluxe"));
    // The other fifteen entries are zero and do not count as installed.
    QCOMPARE(int(installedSoundbankCount()), 1);
}

void TestWavetable::initFamilyNamesWritesPaddedNames()
{
    // With a non-zero fill, the padding after a short name must really be written, and a stray
    // write elsewhere becomes visible.
    std::memset(&gWavetable, 0x77, sizeof gWavetable);
    auto before = newWavetable();
    std::memcpy(before.get(), &gWavetable, sizeof gWavetable);

    initFamilyNames();

    // Each text is padded to 12 bytes by hand. The embedded NULs are why the length is passed
    // along wherever these are compared or copied.
    const char *expected[GM_FAMILIES] = {
        "Piano\0\0\0\0\0\0\0", "Chrom\0\0\0\0\0\0\0", "Organ\0\0\0\0\0\0\0", "Accordion\0\0\0",
        "Guitar\0\0\0\0\0\0", "String-Choir", "Brass\0\0\0\0\0\0\0", "Sax-Flute\0\0\0",
        "Pad\0\0\0\0\0\0\0\0\0", "Synth\0\0\0\0\0\0\0", "Ethnic\0\0\0\0\0\0", "Bass-FX\0\0\0\0\0",
        "Drumset\0\0\0\0\0",
    };
    // The 5022 bytes compared from the voices onward are the 5020 of the slots plus the 2 of the
    // count.
    for (int f = 0; f < GM_FAMILIES; ++f) {
        QCOMPARE(bytesOf(gWavetable.families[f].name, 12), QByteArray(expected[f], 12));
        // Voices and count stay as they were.
        QCOMPARE(bytesOf(gWavetable.families[f].voices, 5022), bytesOf(before->families[f].voices, 5022));
        // The snapshot receives the expected name, so after the loop it should equal the whole
        // catalogue. The comparison below then covers the free bytes as well.
        std::memcpy(before->families[f].name, expected[f], 12);
    }
    QVERIFY(std::memcmp(&gWavetable, before.get(), sizeof gWavetable) == 0);
    // This name has no NUL, so the accessor has to stop at the field's end by itself.
    QCOMPARE(familyName(5), QStringLiteral("String-Choir"));
    QCOMPARE(familyName(12), QStringLiteral("Drumset"));
}

// Merging puts the source's voices behind those already there and gives them new numbers. Family
// names and the free area belong to the target and must not be taken from the source.
void TestWavetable::mergeAppendsAndRenumbers()
{
    setFamilyName(gWavetable, 3, "Keep Me");
    setVoice(gWavetable, 3, 0, "Accordion", 3, 0, 3, 0, 0);
    setVoice(gWavetable, 3, 1, "Musette", 3, 1, 3, 1, 0);
    gWavetable.families[3].count = 2;
    std::memset(gWavetable.free, 0x5A, sizeof gWavetable.free);

    auto source = newWavetable();
    setFamilyName(*source, 3, "Other");
    setVoice(*source, 3, 0, "Bandoneon", 3, 7, 40, 1, 2);
    // The family byte 9 contradicts the family it is stored in. The merge goes by the position and
    // copies the byte as it is; num is the one field it rewrites here.
    setVoice(*source, 3, 1, "Concertina", 9, 9, 40, 2, 2);
    source->families[3].count = 2;
    setVoice(*source, 12, 0, "Room Kit", 0, 4, 0, 8, 2);
    source->families[12].count = 1;
    std::memset(source->free, 0x11, sizeof source->free);

    // The snapshot has to be taken before the merge; the appended voices are added to it
    // afterwards.
    auto expected = newWavetable();
    std::memcpy(expected.get(), &gWavetable, sizeof gWavetable);

    addSoundbankVoicesToWavetable(source.get());

    // Two voices were present, so the source's number 7 becomes 2 and its 9 becomes 3. In the
    // empty drum family, number 4 becomes 0.
    setVoice(*expected, 3, 2, "Bandoneon", 3, 2, 40, 1, 2);
    setVoice(*expected, 3, 3, "Concertina", 9, 3, 40, 2, 2);
    expected->families[3].count = 4;
    setVoice(*expected, 12, 0, "Room Kit", 0, 0, 0, 8, 2);
    expected->families[12].count = 1;
    QVERIFY(std::memcmp(&gWavetable, expected.get(), sizeof gWavetable) == 0);
    QCOMPARE(familyName(3), QStringLiteral("Keep Me"));
    QCOMPARE(int(gWavetable.free[93]), 0x5A);
}

// The merge does not look for duplicates. A caller that merges the same source again gets each
// voice a second time, with the numbers running on.
void TestWavetable::mergeTwiceListsVoicesTwice()
{
    const QByteArray text = "$,0,1,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tBright Piano\r\n"
                            "$,0,2,0,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tGrand Piano\r\n"
                            "!,0,34,279,0,\t707\r\n";
    auto source = newWavetable();
    {
        DebugLog log;
        parseVoiceDescriptorData(text.constData(), int(text.size()), source.get(), 0);
    }

    addSoundbankVoicesToWavetable(source.get());
    addSoundbankVoicesToWavetable(source.get());

    QCOMPARE(int(gWavetable.families[0].count), 4);
    QCOMPARE(slotBytes(gWavetable, 0, 0), slotImage("Bright Piano", 0, 0, 0, 1, 0));
    QCOMPARE(slotBytes(gWavetable, 0, 1), slotImage("Grand Piano", 0, 1, 0, 2, 0));
    QCOMPARE(slotBytes(gWavetable, 0, 2), slotImage("Bright Piano", 0, 2, 0, 1, 0));
    QCOMPARE(slotBytes(gWavetable, 0, 3), slotImage("Grand Piano", 0, 3, 0, 2, 0));
    QCOMPARE(slotBytes(gWavetable, 0, 4), kZeroSlot);
    QCOMPARE(int(gWavetable.families[12].count), 2);
    QCOMPARE(slotBytes(gWavetable, 12, 0), slotImage("707", 0, 0, 0, 34, 0));
    QCOMPARE(slotBytes(gWavetable, 12, 1), slotImage("707", 0, 1, 0, 34, 0));
    // Families 1 to 11 had nothing to merge and stay empty.
    for (int f = 1; f < GM_DRUM_FAMILY; ++f)
        QCOMPARE(int(gWavetable.families[f].count), 0);
}

void TestWavetable::mergeCopiesFourteenNameBytes()
{
    auto source = newWavetable();
    setVoice(*source, 2, 0, "ABCDEFGHIJKLMNO", 2, 0, 1, 1, 1); // 15 bytes, no NUL
    setVoice(*source, 2, 1, "Oboe", 2, 1, 1, 2, 1);
    // Starts behind "Oboe" and its NUL and fills the remaining 10 bytes of the field, so the name
    // reads the same but the raw bytes are dirty.
    std::memset(source->families[2].voices[1].name + 5, 'x', 10); // bytes after the NUL
    source->families[2].count = 2;

    addSoundbankVoicesToWavetable(source.get());

    // The 15th letter is dropped and a NUL takes its place, so merged names are always terminated.
    QCOMPARE(slotBytes(gWavetable, 2, 0), slotImage("ABCDEFGHIJKLMN", 2, 0, 1, 1, 1));
    // The bytes after the NUL arrive as zeros: the name is copied as a text, not as a block.
    QCOMPARE(slotBytes(gWavetable, 2, 1), slotImage("Oboe", 2, 1, 1, 2, 1));
    QCOMPARE(voiceName(2, 0), QStringLiteral("ABCDEFGHIJKLMN"));
}

void TestWavetable::mergeDrops252ndVoice()
{
    // Leaves exactly one free slot, so the first horn fits and the second does not.
    for (int i = 0; i < 250; ++i)
        setVoice(gWavetable, 6, i, "Brass", 6, i, 6, i % 128, 0);
    gWavetable.families[6].count = 250;

    auto source = newWavetable();
    setVoice(*source, 6, 0, "Horn 251", 6, 0, 7, 1, 1);
    setVoice(*source, 6, 1, "Horn 252", 6, 1, 7, 2, 1);
    source->families[6].count = 2;
    setVoice(*source, 7, 0, "Flute", 7, 0, 7, 3, 1);
    source->families[7].count = 1;

    addSoundbankVoicesToWavetable(source.get());

    QCOMPARE(int(gWavetable.families[6].count), 251);
    QCOMPARE(slotBytes(gWavetable, 6, 250), slotImage("Horn 251", 6, 250, 7, 1, 1));
    // The second horn has bank 7 and program 2, which no other voice here has. Both searches
    // therefore give their answer for not found: 251 for the index and 13 for the family.
    QCOMPARE(findVoiceIndex(6, 7, 2), uint16_t(GM_VOICES_PER_FAMILY));
    QCOMPARE(findVoiceFamily(7, 2), uint8_t(GM_FAMILIES));
    // Merging into a full family drops everything and leaves it valid.
    addSoundbankVoicesToWavetable(source.get());
    QCOMPARE(int(gWavetable.families[6].count), 251);
    QCOMPARE(slotBytes(gWavetable, 6, 250), slotImage("Horn 251", 6, 250, 7, 1, 1));
    QVERIFY(checkWavetable(&gWavetable));
    // Other families are merged as usual.
    QCOMPARE(int(gWavetable.families[7].count), 2);
    // The source was merged twice, so the flute appears again in slot 1. A full family does not
    // hold up the families after it.
    QCOMPARE(slotBytes(gWavetable, 7, 1), slotImage("Flute", 7, 1, 7, 3, 1));
}

// A count above 251 must be limited before it is used as a loop bound. In family 12, a slot 251
// would start at 60408 + 12 + 5020 = 65440, which is the family's own count, and would run on into
// the free area.
void TestWavetable::mergeReadsAtMost251SourceSlots()
{
    auto source = newWavetable();
    for (int i = 0; i < GM_VOICES_PER_FAMILY; ++i)
        setVoice(*source, 12, i, "Kit", 0, i, 0, i % 128, 3);
    source->families[12].count = 400; // damaged count
    std::memset(source->free, 0x33, sizeof source->free);

    addSoundbankVoicesToWavetable(source.get());

    QCOMPARE(int(gWavetable.families[12].count), 251);
    QCOMPARE(slotBytes(gWavetable, 12, 250), slotImage("Kit", 0, 250, 0, 250 % 128, 3));
    // The source's free area is filled with 0x33, so any of it copied past the last slot would
    // show here. The target's own was zeroed by init().
    for (uchar b : gWavetable.free)
        QCOMPARE(int(b), 0);
}

void TestWavetable::mergeNullSource()
{
    setVoice(gWavetable, 0, 0, "Piano", 0, 0, 0, 1, 0);
    gWavetable.families[0].count = 1;
    auto before = newWavetable();
    std::memcpy(before.get(), &gWavetable, sizeof gWavetable);
    // A null source is a call without effect, not an error.
    addSoundbankVoicesToWavetable(nullptr);
    QVERIFY(std::memcmp(&gWavetable, before.get(), sizeof gWavetable) == 0);
}

// Removing a bank closes two gaps: the voices behind a removed one move up, and banks with a
// higher number go down by one. Voices of lower banks keep theirs.
void TestWavetable::removeBankWithVoices()
{
    setVoice(gWavetable, 0, 0, "A", 0, 0, 0, 1, 0);
    setVoice(gWavetable, 0, 1, "B", 0, 1, 9, 1, 2);
    setVoice(gWavetable, 0, 2, "C", 0, 2, 9, 2, 2);
    setVoice(gWavetable, 0, 3, "D", 0, 3, 9, 3, 3);
    setVoice(gWavetable, 0, 4, "E", 0, 4, 9, 4, 1);
    gWavetable.families[0].count = 5;
    setVoice(gWavetable, 5, 0, "F", 5, 0, 9, 5, 3);
    setVoice(gWavetable, 5, 1, "G", 5, 1, 9, 6, 2);
    gWavetable.families[5].count = 2;
    setVoice(gWavetable, 12, 0, "H", 0, 0, 0, 40, 2);
    gWavetable.families[12].count = 1;

    DebugLog log;
    removeSoundbankVoices(2);

    QCOMPARE(int(gWavetable.families[0].count), 3);
    QCOMPARE(slotBytes(gWavetable, 0, 0), slotImage("A", 0, 0, 0, 1, 0));
    // num is not renumbered, unlike in a merge. After a removal it may therefore differ from the
    // slot, here 3 in slot 1.
    QCOMPARE(slotBytes(gWavetable, 0, 1), slotImage("D", 0, 3, 9, 3, 2)); // num kept, sbk 3 -> 2
    QCOMPARE(slotBytes(gWavetable, 0, 2), slotImage("E", 0, 4, 9, 4, 1));
    // The slots set free at the end are zeroed, so the moved voices do not remain behind as
    // copies.
    QCOMPARE(slotBytes(gWavetable, 0, 3), kZeroSlot);
    QCOMPARE(slotBytes(gWavetable, 0, 4), kZeroSlot);
    QCOMPARE(int(gWavetable.families[5].count), 1);
    QCOMPARE(slotBytes(gWavetable, 5, 0), slotImage("F", 5, 0, 9, 5, 2));
    QCOMPARE(slotBytes(gWavetable, 5, 1), kZeroSlot);
    QCOMPARE(int(gWavetable.families[12].count), 0);
    QCOMPARE(slotBytes(gWavetable, 12, 0), kZeroSlot);

    // The voice number logged is the slot at the moment of removal. B goes from slot 1, C moves up
    // into slot 1 and goes from there, which gives the same message twice. G in family 5 gives the
    // third, and H in family 12 the one with 0.
    QCOMPARE(log.lines(), QStringList({
                              QStringLiteral("Rimuovo soundbank n: 2"),
                              QStringLiteral("ci sono dei suoni nel soundbank da rimuovere"),
                              QStringLiteral("Rimosso suono - sbk: 2 voice: 1"),
                              QStringLiteral("Rimosso suono - sbk: 2 voice: 1"),
                              QStringLiteral("Rimosso suono - sbk: 2 voice: 1"),
                              QStringLiteral("Rimosso suono - sbk: 2 voice: 0"),
                          }));
}

// Higher banks are renumbered only if the bank really had voices. Here bank 2 has none, so the
// voice of bank 3 keeps its 3.
void TestWavetable::removeBankWithoutVoices()
{
    setVoice(gWavetable, 0, 0, "A", 0, 0, 0, 1, 0);
    setVoice(gWavetable, 0, 1, "D", 0, 1, 9, 3, 3);
    setVoice(gWavetable, 0, 2, "E", 0, 2, 9, 4, 1);
    // The count ends before slot 3, so the voice placed there next is no part of the family.
    gWavetable.families[0].count = 3;
    // A stale slot past the count with sbk 2 does not count as a voice.
    setVoice(gWavetable, 0, 3, "Old", 0, 3, 9, 5, 2);
    auto before = newWavetable();
    std::memcpy(before.get(), &gWavetable, sizeof gWavetable);

    DebugLog log;
    removeSoundbankVoices(2);

    QVERIFY(std::memcmp(&gWavetable, before.get(), sizeof gWavetable) == 0);
    QCOMPARE(voiceSoundbank(0, 1), uint8_t(3));
    // The message that voices were found is absent, which shows that the search stopped at the
    // count.
    QCOMPARE(log.lines(), QStringList({QStringLiteral("Rimuovo soundbank n: 2")}));
}

// Banks run from 0 to 15. The two voices carry 16 and 17 on purpose: if 16 were accepted, the
// first would vanish and the second would become 16.
void TestWavetable::removeBankOutOfRange()
{
    setVoice(gWavetable, 1, 0, "A", 1, 0, 1, 1, 16);
    setVoice(gWavetable, 1, 1, "B", 1, 1, 1, 2, 17);
    gWavetable.families[1].count = 2;
    auto before = newWavetable();
    std::memcpy(before.get(), &gWavetable, sizeof gWavetable);

    DebugLog log;
    removeSoundbankVoices(16);
    removeSoundbankVoices(255);

    QVERIFY(std::memcmp(&gWavetable, before.get(), sizeof gWavetable) == 0);
    // The range is checked before the first message, so not even the announcement of the removal
    // is logged.
    QVERIFY(log.lines().isEmpty());
}

// Voices with sbk 0 are the built-in ones and stay, in their old order and with their old numbers.
// Family names and the free area are kept too.
void TestWavetable::removeAllSoundbankVoicesKeepsBuiltIn()
{
    setVoice(gWavetable, 0, 0, "A", 0, 0, 0, 1, 0);
    setVoice(gWavetable, 0, 1, "B", 0, 1, 9, 1, 2);
    setVoice(gWavetable, 0, 2, "C", 0, 2, 9, 2, 15);
    setVoice(gWavetable, 0, 3, "D", 0, 3, 0, 3, 0);
    gWavetable.families[0].count = 4;
    setVoice(gWavetable, 5, 0, "F", 5, 0, 9, 5, 3);
    gWavetable.families[5].count = 1;
    setVoice(gWavetable, 12, 0, "H", 0, 0, 0, 40, 0);
    gWavetable.families[12].count = 1;
    setFamilyName(gWavetable, 0, "Piano");
    std::memset(gWavetable.free, 0x42, sizeof gWavetable.free);

    auto expected = newWavetable();
    setVoice(*expected, 0, 0, "A", 0, 0, 0, 1, 0);
    // D moves from slot 3 to slot 1 but keeps its number 3.
    setVoice(*expected, 0, 1, "D", 0, 3, 0, 3, 0);
    expected->families[0].count = 2;
    setVoice(*expected, 12, 0, "H", 0, 0, 0, 40, 0);
    expected->families[12].count = 1;
    setFamilyName(*expected, 0, "Piano");
    std::memset(expected->free, 0x42, sizeof expected->free);

    DebugLog log;
    removeAllSoundbankVoices();

    QVERIFY(std::memcmp(&gWavetable, expected.get(), sizeof gWavetable) == 0);
    // After B has gone, C stands in slot 1, so both report voice 1. There is no announcement per
    // bank here, as there is in removeSoundbankVoices().
    QCOMPARE(log.lines(), QStringList({
                              QStringLiteral("Rimosso suono - sbk: 2 voice: 1"),
                              QStringLiteral("Rimosso suono - sbk: 15 voice: 1"),
                              QStringLiteral("Rimosso suono - sbk: 3 voice: 0"),
                          }));
}

// Behind slot 250 there is nothing to move up: a slot 251 would lie over the count and the start
// of the next family. The last slot must simply be cleared.
void TestWavetable::removeLastSlotOfFullFamily()
{
    // Just slot 250 belongs to bank 4; the other 250 voices are built in and stay.
    for (int i = 0; i < GM_VOICES_PER_FAMILY; ++i)
        setVoice(gWavetable, 11, i, "Bass", 11, i, 11, i % 128, i == 250 ? 4 : 0);
    gWavetable.families[11].count = 251;

    DebugLog log;
    removeSoundbankVoices(4);

    QCOMPARE(int(gWavetable.families[11].count), 250);
    QCOMPARE(slotBytes(gWavetable, 11, 250), kZeroSlot);
    QCOMPARE(slotBytes(gWavetable, 11, 249), slotImage("Bass", 11, 249, 11, 249 % 128, 0));
    QCOMPARE(int(gWavetable.families[12].count), 0); // the next family is untouched
    QCOMPARE(log.lines().last(), QStringLiteral("Rimosso suono - sbk: 4 voice: 250"));
}

// Each row changes one field of a zeroed catalogue, so the verdict depends on that field alone.
// The pairs stand on both sides of each limit: 251 and 252 for the count, 127 and 128 for bank and
// program, 15 and 16 for sbk.
void TestWavetable::check_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("valid");

    QTest::newRow("zero catalogue") << 0 << 0 << "none" << 0 << true;
    QTest::newRow("full family (251)") << 0 << 0 << "count" << 251 << true;
    QTest::newRow("full drum family (251)") << 12 << 0 << "count" << 251 << true;
    QTest::newRow("count 250") << 4 << 0 << "count" << 250 << true;
    QTest::newRow("count 252") << 4 << 0 << "count" << 252 << false;
    // The largest value the 16-bit field can hold.
    QTest::newRow("count 65535") << 12 << 0 << "count" << 65535 << false;
    QTest::newRow("bank 127") << 1 << 0 << "bank" << 127 << true;
    QTest::newRow("bank 128") << 1 << 0 << "bank" << 128 << false;
    QTest::newRow("pch 127") << 1 << 0 << "pch" << 127 << true;
    // Family 3 has count 0, so this slot is not in use. The check still goes through it, because
    // it looks at the slots regardless of the count.
    QTest::newRow("pch 128 in an unused slot") << 3 << 250 << "pch" << 128 << false;
    QTest::newRow("sbk 15") << 2 << 5 << "sbk" << 15 << true;
    QTest::newRow("sbk 16") << 2 << 5 << "sbk" << 16 << false;
    QTest::newRow("sbk 255 in the last slot") << 12 << 250 << "sbk" << 255 << false;
    // These two bytes, like the free area, may hold anything.
    QTest::newRow("family and num bytes") << 7 << 9 << "family+num" << 255 << true;
    QTest::newRow("free bytes") << 0 << 0 << "free" << 255 << true;
}

void TestWavetable::check()
{
    QFETCH(int, family);
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(bool, valid);

    auto wt = newWavetable();
    TGmVoice &v = wt->families[family].voices[slot];
    // The field called none matches no branch and leaves the catalogue zeroed, which is what its
    // row asks for.
    if (field == QLatin1String("count"))
        wt->families[family].count = uint16_t(value);
    else if (field == QLatin1String("bank"))
        v.bank = uint8_t(value);
    else if (field == QLatin1String("pch"))
        v.pch = uint8_t(value);
    else if (field == QLatin1String("sbk"))
        v.sbk = uint8_t(value);
    else if (field == QLatin1String("family+num"))
        v.family = v.num = uint8_t(value);
    else if (field == QLatin1String("free"))
        std::memset(wt->free, value, sizeof wt->free);
    QCOMPARE(checkWavetable(wt.get()), valid);
}

void TestWavetable::checkNull()
{
    // A null catalogue counts as invalid and is not read.
    QVERIFY(!checkWavetable(nullptr));
}

// Every lookup, with the catalogue and directory below. Columns: the
// operation, its arguments, the catalogue ("fixture" or "empty") and the
// answer (a text or a number).
void TestWavetable::lookups_data()
{
    // What a, b and c mean depends on the operation: usually family and slot, but bank and program
    // for findVoiceFamily, and family, bank and program for findVoiceIndex.
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<bool>("empty");
    // The value is a QString or an int, and lookups() must produce the same type for the
    // comparison to hold.
    QTest::addColumn<QVariant>("expected");

    // Shortens the rows: they use the filled catalogue unless the last argument asks for the empty
    // one.
    auto row = [](const char *tag, const char *op, int a, int b, int c, QVariant expected, bool empty = false) {
        QTest::newRow(tag) << QString::fromLatin1(op) << a << b << c << empty << expected;
    };
    const QVariant unavailable(QStringLiteral("Unavailable"));
    // An empty text, still of string type. It is the answer for a missing family or bank name,
    // while a missing voice gives "Unavailable".
    const QVariant none{QString()};

    row("familyName 0", "familyName", 0, 0, 0, QStringLiteral("Piano"));
    row("familyName full, no NUL", "familyName", 5, 0, 0, QStringLiteral("String-Choir"));
    row("familyName UTF-8", "familyName", 7, 0, 0, QStringLiteral("Fl\u00fbtes"));
    row("familyName 12", "familyName", 12, 0, 0, QStringLiteral("Drumset"));
    row("familyName 13", "familyName", 13, 0, 0, none);
    row("familyName 255", "familyName", 255, 0, 0, none);

    row("familyVoiceCount 0", "familyVoiceCount", 0, 0, 0, 2);
    row("familyVoiceCount 12", "familyVoiceCount", 12, 0, 0, 251);
    row("familyVoiceCount 3 (empty)", "familyVoiceCount", 3, 0, 0, 0);
    row("familyVoiceCount 13", "familyVoiceCount", 13, 0, 0, 0);

    row("voiceName 0,0", "voiceName", 0, 0, 0, QStringLiteral("Bright Piano"));
    row("voiceName UTF-8", "voiceName", 7, 0, 0, QStringLiteral("Fl\u00fbte"));
    // The stored name ends in the first half of a two-byte letter. Decoding turns that stray byte
    // into the replacement character.
    row("voiceName cut inside a character", "voiceName", 7, 1, 0, QStringLiteral("Guitarra Espa\ufffd"));
    row("voiceName 15 bytes, no NUL", "voiceName", 12, 250, 0, QStringLiteral("ABCDEFGHIJKLMNO"));
    // A slot within the limits that was never filled has an empty name. "Unavailable" starts one
    // slot further on, at 251.
    row("voiceName 3,250 unused", "voiceName", 3, 250, 0, none);
    row("voiceName 3,251", "voiceName", 3, 251, 0, unavailable);
    row("voiceName 13,0", "voiceName", 13, 0, 0, unavailable);
    row("voiceName 0,65535", "voiceName", 0, 65535, 0, unavailable);
    row("voiceName 255,0", "voiceName", 255, 0, 0, unavailable);

    row("voiceBank 0,1", "voiceBank", 0, 1, 0, 2);
    row("voiceNumber 0,1", "voiceNumber", 0, 1, 0, 9);
    row("voicePch 0,1", "voicePch", 0, 1, 0, 3);
    row("voiceSoundbank 0,1", "voiceSoundbank", 0, 1, 0, 4);
    row("voiceBank 12,250", "voiceBank", 12, 250, 0, 5);
    row("voiceNumber 12,250", "voiceNumber", 12, 250, 0, 250);
    row("voicePch 12,250", "voicePch", 12, 250, 0, 6);
    row("voiceSoundbank 12,250", "voiceSoundbank", 12, 250, 0, 7);
    // Out of range, the number lookups answer 0, which is also a possible stored value. A caller
    // who must tell the two apart has to check the indexes.
    row("voiceBank 12,251", "voiceBank", 12, 251, 0, 0);
    row("voiceNumber 12,251", "voiceNumber", 12, 251, 0, 0);
    row("voicePch 12,251", "voicePch", 12, 251, 0, 0);
    row("voiceSoundbank 12,251", "voiceSoundbank", 12, 251, 0, 0);
    row("voiceBank 13,0", "voiceBank", 13, 0, 0, 0);
    row("voiceNumber 13,0", "voiceNumber", 13, 0, 0, 0);
    row("voicePch 13,0", "voicePch", 13, 0, 0, 0);
    row("voiceSoundbank 13,0", "voiceSoundbank", 13, 0, 0, 0);
    // The accessors are limited by the size of the array, not by the count, so a leftover voice in
    // slot 10 of a family with count 0 is still read.
    row("voiceBank above count answers the slot", "voiceBank", 8, 10, 0, 20);
    row("voicePch above count answers the slot", "voicePch", 8, 10, 0, 30);
    row("voiceBank unused slot", "voiceBank", 3, 10, 0, 0);

    // Unused slots hold zeros and so match bank 0, program 0. The search does not stop at the
    // count, and even an empty catalogue gives family 0 for this pair.
    row("findVoiceFamily 0,0 empty catalogue", "findVoiceFamily", 0, 0, 0, 0, true);
    row("findVoiceFamily 0,1 empty catalogue", "findVoiceFamily", 0, 1, 0, 13, true);
    row("findVoiceFamily 0,0 unused slots", "findVoiceFamily", 0, 0, 0, 0);
    // Bank 2, program 3 is present in families 0 and 4; the lower one is the answer.
    row("findVoiceFamily first family wins", "findVoiceFamily", 2, 3, 0, 0);
    row("findVoiceFamily drum family", "findVoiceFamily", 9, 9, 0, 12);
    row("findVoiceFamily 127,127", "findVoiceFamily", 127, 127, 0, 11);
    row("findVoiceFamily slot above count", "findVoiceFamily", 20, 30, 0, 8);
    row("findVoiceFamily not found", "findVoiceFamily", 100, 100, 0, 13);
    row("findVoiceFamily pch 256", "findVoiceFamily", 0, 256, 0, 13);
    // The program is compared with its full 16 bits. Cut to 8 bits, 257 would become 1 and wrongly
    // find "Bright Piano".
    row("findVoiceFamily pch 257", "findVoiceFamily", 0, 257, 0, 13);

    row("findVoiceIndex 0,2,3", "findVoiceIndex", 0, 2, 3, 1);
    row("findVoiceIndex 4,2,3", "findVoiceIndex", 4, 2, 3, 0);
    // Slots 0 and 1 are taken by voices with other numbers, so the first zeroed slot, number 2, is
    // found.
    row("findVoiceIndex first unused slot", "findVoiceIndex", 0, 0, 0, 2);
    row("findVoiceIndex 12,9,9", "findVoiceIndex", 12, 9, 9, 3);
    row("findVoiceIndex last slot", "findVoiceIndex", 12, 5, 6, 250);
    row("findVoiceIndex slot above count", "findVoiceIndex", 8, 20, 30, 10);
    row("findVoiceIndex not found", "findVoiceIndex", 0, 100, 100, 251);
    // Each slot of family 3 is zero, so a program cut to 8 bits would match at once in slot 0.
    row("findVoiceIndex pch 256", "findVoiceIndex", 3, 0, 256, 251);
    row("findVoiceIndex family 13", "findVoiceIndex", 13, 0, 0, 251);
    row("findVoiceIndex family 255", "findVoiceIndex", 255, 0, 0, 251);
    // The answer 251 for not found is itself one past the last slot, so it can be passed straight
    // to voiceName() and gives "Unavailable".
    row("voiceName of a voice not in the catalogue", "voiceName(findVoiceIndex)", 0, 100, 100, unavailable);

    row("soundbankName 0", "soundbankName", 0, 0, 0, QStringLiteral("Factory"));
    row("soundbankName 16 chars, no NUL", "soundbankName", 1, 0, 0, QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Bank names are read as Latin-1, one byte per character, unlike the voice names, which are
    // UTF-8.
    row("soundbankName Latin-1", "soundbankName", 2, 0, 0, QStringLiteral("Caf\u00e9 Strings"));
    row("soundbankName empty entry", "soundbankName", 15, 0, 0, none);
    row("soundbankName erased entry", "soundbankName", 14, 0, 0, none);
    row("soundbankName 16", "soundbankName", 16, 0, 0, none);
    row("soundbankName 255", "soundbankName", 255, 0, 0, none);
    // Three of the seven entries filled in lookups() count as installed.
    row("installedSoundbankCount", "installedSoundbankCount", 0, 0, 0, 3);
    row("installedSoundbankCount empty", "installedSoundbankCount", 0, 0, 0, 0, true);
}

void TestWavetable::lookups()
{
    QFETCH(QString, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(bool, empty);
    QFETCH(QVariant, expected);

    if (!empty) {
        TGmWavetable &wt = gWavetable;
        setFamilyName(wt, 0, "Piano");
        setFamilyName(wt, 5, "String-Choir");
        setFamilyName(wt, 7, "Fl\xc3\xbbtes");
        setFamilyName(wt, 12, "Drumset");
        setVoice(wt, 0, 0, "Bright Piano", 0, 0, 0, 1, 0);
        // The number 9 differs from the slot, 1, so the voiceNumber row shows that the stored byte
        // is returned and not the index.
        setVoice(wt, 0, 1, "Grand Piano", 0, 9, 2, 3, 4);
        wt.families[0].count = 2;
        setVoice(wt, 4, 0, "Steel Guitar", 4, 0, 2, 3, 0);
        wt.families[4].count = 1;
        setVoice(wt, 5, 0, "Violin", 5, 0, 5, 0, 0); // right after the full family name
        wt.families[5].count = 1;
        setVoice(wt, 7, 0, "Fl\xc3\xbbte", 7, 0, 7, 0, 0);
        setVoice(wt, 7, 1, "Guitarra Espa\xc3", 7, 1, 7, 1, 0);
        wt.families[7].count = 2;
        setVoice(wt, 8, 10, "Stale", 8, 10, 20, 30, 1); // count stays 0
        // Slots 0 to 4 stay zero although the count of 6 includes them. The voice has the highest
        // bank and program a valid catalogue can hold.
        setVoice(wt, 11, 5, "Top", 11, 5, 127, 127, 0);
        wt.families[11].count = 6;
        setVoice(wt, 12, 3, "Kit", 0, 3, 9, 9, 0);
        setVoice(wt, 12, 250, "ABCDEFGHIJKLMNO", 0, 250, 5, 6, 7);
        wt.families[12].count = 251;
        std::memset(wt.free, 0xEE, sizeof wt.free); // an unguarded read past family 12 shows

        std::memcpy(gSoundbankDir[0].id, "FB", 2);
        std::memcpy(gSoundbankDir[0].name, "Factory", 7);
        std::memcpy(gSoundbankDir[1].id, "A\0", 2);
        std::memcpy(gSoundbankDir[1].name, "ABCDEFGHIJKLMNOP", 16);
        std::memcpy(gSoundbankDir[2].id, "B\0", 2);
        std::memcpy(gSoundbankDir[2].name, "Caf\xe9 Strings", 12);
        std::memcpy(gSoundbankDir[3].id, "CD", 2);
        // The length is given because the id begins with a NUL, which would end a text copy at
        // once.
        std::memcpy(gSoundbankDir[4].id, "\0B", 2);
        std::memcpy(gSoundbankDir[15].id, "ZZ", 2);
        // Erased flash: free, no name, not installed.
        std::memset(&gSoundbankDir[14], 0xFF, sizeof(TSoundBankDirEntry));
    }

    QVariant actual;
    // The family is cut to 8 bits, as the lookups take it; the values in the table are at most
    // 255, so none of them changes.
    const auto f = uint8_t(a);
    // Numbers are cast to int so that the variant holds the type the table uses. An operation name
    // that matches no branch ends in QFAIL, so a misspelt row cannot pass.
    if (op == QLatin1String("familyName"))
        actual = familyName(f);
    else if (op == QLatin1String("familyVoiceCount"))
        actual = int(familyVoiceCount(f));
    else if (op == QLatin1String("voiceName"))
        actual = voiceName(f, uint16_t(b));
    else if (op == QLatin1String("voiceBank"))
        actual = int(voiceBank(f, uint16_t(b)));
    else if (op == QLatin1String("voiceNumber"))
        actual = int(voiceNumber(f, uint16_t(b)));
    else if (op == QLatin1String("voicePch"))
        actual = int(voicePch(f, uint16_t(b)));
    else if (op == QLatin1String("voiceSoundbank"))
        actual = int(voiceSoundbank(f, uint16_t(b)));
    else if (op == QLatin1String("findVoiceFamily"))
        actual = int(findVoiceFamily(uint8_t(a), uint16_t(b)));
    else if (op == QLatin1String("findVoiceIndex"))
        actual = int(findVoiceIndex(f, uint8_t(b), uint16_t(c)));
    else if (op == QLatin1String("voiceName(findVoiceIndex)"))
        actual = voiceName(f, findVoiceIndex(f, uint8_t(b), uint16_t(c)));
    else if (op == QLatin1String("soundbankName"))
        actual = soundbankName(uint8_t(a));
    else if (op == QLatin1String("installedSoundbankCount"))
        actual = int(installedSoundbankCount());
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));

    QCOMPARE(actual, expected);
}

// As there is no window, a QCoreApplication is enough. The .moc include is needed because the
// Q_OBJECT class stands in this .cpp file.
QTEST_GUILESS_MAIN(TestWavetable)
#include "tst_wavetable.moc"
