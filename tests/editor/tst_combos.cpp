// The drop-down lists of the main window: their items, the lists bound to
// the module, what each choice writes into the current program and sends,
// the chorus and reverb presets, the insert-slot switching, the colour list
// and the GM reverb lists.

#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cstring>
#include <memory>

#include "modulecommands.h"
#include "programs.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

using Items = QList<QPair<int, QString>>;

// Pairs each text with its row number, for lists whose module value is simply the position:
// {"Mono", "Stereo"} becomes {0, "Mono"}, {1, "Stereo"}. Lists with gaps between their values,
// such as the organ vibrato one, are written out as pairs instead.
Items indexed(const QStringList &texts)
{
    Items items;
    for (int i = 0; i < texts.size(); ++i)
        items.append({i, texts[i]});
    return items;
}

// The lists with module values and their items, in the order they are filled.
const QList<QPair<QString, Items>> &valueLists()
{
    // Shared by the four EQ band lists, so a change here changes the expected items of all four.
    static const QStringList eqBand = {"Off", "LP 6 dB", "LP 12 dB", "Low Shelf", "Peak", "High Shelf",
                                       "HP 6 dB", "HP 12 dB"};
    // Built on the first call and kept as a function-local static, so the returned reference stays
    // valid while callers loop over it.
    static const QList<QPair<QString, Items>> lists = {
        {"reverbTypeComboBox", indexed({"Room 1", "Room 2", "Room 3", "Hall 1", "Hall 2", "Plate", "Delay",
                                        "Pan Delay"})},
        {"chorusTypeComboBox", indexed({"Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4", "Feedback", "Flanger",
                                        "Short Delay", "Feedback Delay"})},
        {"distorsorTypeComboBox", indexed({"Overdrive", "Distorsion", "Fuzz1", "Fuzz2", "Tube", "Asymmetrical"})},
        {"eqLowBandComboBox", indexed(eqBand)},
        {"eqMidLowBandComboBox", indexed(eqBand)},
        {"eqMidHighBandComboBox", indexed(eqBand)},
        {"eqHighBandComboBox", indexed(eqBand)},
        {"modTypeComboBox", indexed({"Chorus", "Vibrato", "Flanger", "Phaser", "Rotary"})},
        {"modWaveComboBox", indexed({"Triangle", "Sine"})},
        {"wahFilterComboBox", indexed({"Low Pass", "Band Pass"})},
        {"wahTypeComboBox", indexed({"Dyn up", "Dyn down", "Dyn up sharp", "LFO"})},
        {"tremoloTypeComboBox", indexed({"Mono", "Stereo"})},
        {"tremoloShapeComboBox", indexed({"Triangle", "Square"})},
        {"delayTypeComboBox", indexed({"Mono", "Stereo"})},
        {"hqDistorsorTypeComboBox",
         indexed({"Linear", "Gentle", "Overdrive", "Light Distortion", "Medium Distortion", "Heavy Distortion",
                  "Fuzz 1", "Fuzz 2", "Smooth Tube", "Tube", "Rectifier", "Asymmetrical"})},
        {"chorusWaveComboBox", indexed({"Triangle", "Sine", "Async Sine"})},
        {"reverbSizeComboBox", indexed({"Small", "Medium", "Large"})},
        {"insertSlot1ComboBox", indexed({"Compressor", "Distorsor"})},
        {"insertSlot2ComboBox", indexed({"Modulation", "Wah wah", "Tremolo"})},
        {"organVibratoChorusTypeComboBox",
         {{0, "V1"}, {26, "C1"}, {51, "V2"}, {77, "C2"}, {102, "V3"}, {127, "C3"}}},
        {"organPercussionTypeComboBox", indexed({"Second", "Third"})},
        {"organPercussionDecayComboBox", indexed({"Slow", "Fast"})},
        {"organPercussionLevelComboBox", indexed({"Soft", "Normal"})},
        {"organSlowFastComboBox", {{0, "Slow"}, {64, "Brake"}, {127, "Fast"}}},
        {"insertConfigurationComboBox", indexed({"Off", "Dy->Eq->M/W->T/De", "Dy->Eq->M/T/W->De",
                                                 "Eq->Dy->M/W->T/De", "Eq->Dy->M/T/W->De"})},
        {"voice1MorphingComboBox", indexed({"Off", "First", "Second"})},
        {"voice2MorphingComboBox", indexed({"Off", "First", "Second"})},
        {"voice3MorphingComboBox", indexed({"Off", "First", "Second"})},
        {"modulationComboBox1", indexed({"Off", "ModWheel"})},
        {"modulationComboBox2", indexed({"Off", "ModWheel"})},
        {"modulationComboBox3", indexed({"Off", "ModWheel"})},
        {"reverbGmTypeComboBox", indexed({"Off", "Room", "Hall", "Plate 1", "Plate 2"})},
        {"reverbGmSizeComboBox", indexed({"Small", "Medium", "Large"})},
    };
    return lists;
}

// Linear search by object name. An unknown name gives an empty list, which
// everyItemOfTheBoundLists_data() rejects, so a misspelt binding can't pass as a list with nothing
// to test.
Items itemsOf(const QString &list)
{
    for (const auto &entry : valueLists())
        if (entry.first == list)
            return entry.second;
    return {};
}

// The position in this list ties together the name, its key in ColourKeys and its style in
// colourItems_data(). An insertion must be made at the same position in all three.
const QStringList ColourNames = {"Black", "White", "Dark Gray", "Gray", "Light Gray", "Red",
                                 "Green", "Blue", "Cyan", "Magenta", "Yellow", "Dark Red",
                                 "Dark Green", "Dark Blue", "Dark Magenta", "Dark Yello", "None"};
// The stored key is not simply the position plus 2: 16 is left out, so "Dark Blue" at position 13
// has key 15 but "Dark Magenta" at position 14 has key 17.
const QList<int> ColourKeys = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19};

// A list bound by address: the program byte it writes (with the bit for a
// percussion switch, 0 for the whole byte), the command and its code, and
// the first argument sent.
struct Binding
{
    // Object name of the combo box, used both to find the widget and to look up its items in
    // valueLists().
    const char *list;
    // Offset from the start of TProgram, counted in bytes, so it depends on the layout of that
    // struct.
    int byte;
    // A mask, not a bit number: 0x08 stands for bit 3.
    uint8_t bit;
    // Picks the frame builder in everyItemOfTheBoundLists_data(): 0x29 goes through organFrame(),
    // anything else through voiceFrame().
    uint8_t command;
    // Goes out as the first payload byte, ahead of the argument in `first`.
    uint8_t com;
    // Tells apart lists that share one code: the EQ bands send code 36 with 0 to 3, the modulation
    // lists code 110 with 0 to 2. The other rows carry 255. It is not read for 0x29 rows, because
    // organFrame() puts in 0xFF itself.
    uint8_t first;
};

// The three percussion rows share byte 463 under different masks, so a choice in one of them must
// leave the bits of the other two as they were.
const Binding Bindings[] = {
    {"reverbTypeComboBox", 440, 0, 0x21, 94, 255},
    {"reverbSizeComboBox", 438, 0, 0x21, 89, 255},
    {"chorusTypeComboBox", 423, 0, 0x21, 102, 255},
    {"chorusWaveComboBox", 422, 0, 0x21, 101, 255},
    {"eqLowBandComboBox", 324, 0, 0x21, 36, 0},
    {"eqMidLowBandComboBox", 325, 0, 0x21, 36, 1},
    {"eqMidHighBandComboBox", 326, 0, 0x21, 36, 2},
    {"eqHighBandComboBox", 327, 0, 0x21, 36, 3},
    {"insertConfigurationComboBox", 293, 0, 0x21, 79, 255},
    {"distorsorTypeComboBox", 314, 0, 0x21, 29, 255},
    {"modTypeComboBox", 353, 0, 0x21, 41, 255},
    {"modWaveComboBox", 354, 0, 0x21, 42, 255},
    {"wahTypeComboBox", 376, 0, 0x21, 55, 255},
    {"wahFilterComboBox", 377, 0, 0x21, 56, 255},
    {"tremoloTypeComboBox", 391, 0, 0x21, 64, 255},
    {"tremoloShapeComboBox", 392, 0, 0x21, 65, 255},
    {"delayTypeComboBox", 398, 0, 0x21, 69, 255},
    {"hqDistorsorTypeComboBox", 412, 0, 0x21, 84, 255},
    {"organVibratoChorusTypeComboBox", 465, 0, 0x29, 8, 255},
    {"organPercussionTypeComboBox", 463, 0x04, 0x29, 4, 255},
    {"organPercussionDecayComboBox", 463, 0x08, 0x29, 5, 255},
    {"organPercussionLevelComboBox", 463, 0x10, 0x29, 6, 255},
    {"organSlowFastComboBox", 466, 0, 0x29, 9, 255},
    {"modulationComboBox1", 92, 0, 0x21, 110, 0},
    {"modulationComboBox2", 93, 0, 0x21, 110, 1},
    {"modulationComboBox3", 94, 0, 0x21, 110, 2},
};

// Bound lists whose effect doesn't fit a Binding row: they switch several flags, copy a preset
// block, store a colour key or send a different kind of message. These 7 and the 26 rows of
// Bindings make up the 33 that boundListsAreConnected() counts.
const QStringList IdentityLists = {"insertSlot1ComboBox",  "insertSlot2ComboBox",  "colorComboBox",
                                   "reverbGmSizeComboBox", "reverbGmTypeComboBox", "reverbPresetComboBox",
                                   "chorusPresetComboBox"};

// The presets as their tables give them: 16 bytes per row.
QByteArray row(std::initializer_list<int> bytes)
{
    QByteArray r;
    for (int b : bytes)
        r.append(char(b));
    // Fills the row with zeros up to the block size. A reverb row lists 13 values and gets three
    // zeros, a chorus row lists 9 and gets seven. presets() compares these zeros too.
    r.append(QByteArray(16 - r.size(), '\0'));
    return r;
}

// Value i of a row belongs to program byte 437 + i, and the rows follow the item order of
// reverbPresetComboBox. The type value is a position in reverbTypeComboBox: "Theatre" has 4 there,
// which is that list's "Hall 2".
const QList<QByteArray> &reverbPresetRows()
{
    // 437 on, 438 size, 439 high damp, 440 type, 441, 442 pre-LP, 443 pre-HP,
    // 444 shelf gain, 445 shelf frequency, 446 time, 447 feedback,
    // 448 pre-delay, 449 level, 450..452 zero.
    static const QList<QByteArray> rows = {
        row({1, 2, 64, 0, 0, 0, 64, 64, 64, 70, 0, 64, 127}),   // Room 1
        row({1, 2, 64, 1, 0, 0, 64, 64, 64, 80, 0, 64, 127}),   // Room 2
        row({1, 2, 64, 4, 0, 0, 64, 64, 64, 90, 0, 90, 114}),   // Theatre
        row({1, 2, 0, 5, 0, 0, 64, 64, 64, 80, 0, 64, 110}),    // Plate
        row({1, 2, 30, 3, 0, 0, 64, 64, 64, 100, 0, 100, 100}), // Hall 1
        row({1, 2, 0, 4, 0, 0, 64, 64, 64, 90, 0, 127, 90}),    // Hall 2
        row({1, 2, 0, 4, 0, 0, 64, 64, 64, 100, 0, 127, 114}),  // Arena
        row({1, 2, 64, 4, 0, 0, 64, 64, 64, 120, 0, 64, 100}),  // Cathedral
    };
    return rows;
}

// Value i of a row belongs to program byte 421 + i. The rows read left to right, two to a line,
// and the type in each equals the row's own position, 0 to 7.
const QList<QByteArray> &chorusPresetRows()
{
    // 421 on, 422 wave, 423 type, 424 pre-LP, 425 feedback, 426 delay,
    // 427 rate, 428 depth, 429 level, 430..436 zero.
    static const QList<QByteArray> rows = {
        row({1, 1, 0, 64, 20, 64, 32, 32, 64}),  row({1, 0, 1, 64, 20, 64, 40, 20, 64}),
        row({1, 0, 2, 64, 30, 64, 40, 40, 64}),  row({1, 0, 3, 64, 10, 0, 127, 20, 64}),
        row({1, 1, 4, 64, 32, 32, 10, 127, 64}), row({1, 1, 5, 64, 64, 32, 10, 127, 64}),
        row({1, 1, 6, 64, 80, 32, 5, 127, 64}),  row({1, 2, 7, 64, 20, 0, 50, 32, 64}),
    };
    return rows;
}

// One frame as the module logs it: the command code and its payload.
using Frame = QPair<int, QByteArray>;

QByteArray threeBytes(int a, int b, int c)
{
    const char bytes[3] = {char(a), char(b), char(c)};
    // The length is given explicitly because a payload may contain zero bytes, which would cut a C
    // string short.
    return QByteArray(bytes, 3);
}

// The arguments come in a different order from the payload, where the code is first: voiceFrame(2,
// 36, 5) gives command 0x21 with the bytes 36, 2, 5.
Frame voiceFrame(int voice, int com, int value)
{
    return {0x21, threeBytes(com, voice, value)};
}

// Same layout as voiceFrame(), but the middle byte is fixed at 0xFF.
Frame organFrame(int com, int value)
{
    return {0x29, threeBytes(com, 0xFF, value)};
}

// Gives a writable view of the live program. The pointer is read anew at each call, so it follows
// gCurrentProgram if another program becomes current.
uint8_t *programBytes()
{
    return reinterpret_cast<uint8_t *>(gCurrentProgram);
}

// The bytes are copied, so later writes to the program don't alter the image. Tests take one
// before the choice, patch in the expected bytes and compare the whole program, which also catches
// a write to any other byte.
QByteArray programImage()
{
    return QByteArray(reinterpret_cast<const char *>(gCurrentProgram), int(sizeof(TProgram)));
}

} // namespace

// Lets Frame serve as a column type in the data tables, for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(QList<Frame>)

class TestCombos : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init() for every test and every data row. Being a pointer, it also lets a test
    // destroy the window and build it again halfway through.
    std::unique_ptr<WindowFixture> f;

    // A name that matches no combo box is logged before null is returned, so the output shows
    // which list was missing.
    QComboBox *list(const QString &name)
    {
        auto *box = f->window().findChild<QComboBox *>(name);
        if (!box)
            qWarning() << "no list" << name;
        return box;
    }

    // Settles before reading the log, so call it after the action under test. It doesn't clear the
    // log: a second call returns the earlier frames again along with any new ones, unless
    // clearSent() ran in between.
    QList<Frame> frames()
    {
        WindowFixture::settle();
        QList<Frame> result;
        for (const auto &command : f->sent())
            result.append({command.code, command.payload});
        return result;
    }

    // Chooses item `index` of the list as a user does, after the list has
    // been left showing `before` without a signal.
    void choose(QComboBox *box, int index, int before = -1)
    {
        // QComboBox signals only a real change of index, so the starting index must differ from
        // the chosen one. The default of -1 does that for every item. Blocking the signals keeps
        // this preparation from reaching the handler.
        box->blockSignals(true);
        box->setCurrentIndex(before);
        box->blockSignals(false);
        // Emptied just before the choice, so that what is logged afterwards comes from the choice
        // alone.
        f->clearSent();
        box->setCurrentIndex(index);
    }

private slots:
    // Runs once, before the first test, whereas init() runs again for each data row.
    void initTestCase()
    {
        qRegisterMetaType<Frame>();
        initColorNames();
    }

    void init()
    {
        f = std::make_unique<WindowFixture>();
        initAllPrograms();
        // colourItems() relies on this number when it looks for the current program's marker.
        setCurrentProgram(7);
    }

    // The window is destroyed before the current program changes, so no live window is attached
    // while the tests go back to program 0.
    void cleanup()
    {
        f.reset();
        setCurrentProgram(0);
    }

    void itemsOfTheValueLists_data()
    {
        QTest::addColumn<QString>("name");
        // One row per list, named after it, so a failure names the list directly.
        for (const auto &entry : valueLists())
            QTest::newRow(qPrintable(entry.first)) << entry.first;
    }

    void itemsOfTheValueLists()
    {
        QFETCH(QString, name);
        QComboBox *box = list(name);
        // Stops here when the list is missing, before the pointer is used.
        QVERIFY(box);
        const Items items = itemsOf(name);
        // Compared before the loop, so a surplus item fails as well as a missing one.
        QCOMPARE(box->count(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(box->itemText(i), items[i].second);
            const QVariant data = box->itemData(i, Qt::UserRole);
            // The type is checked separately because toInt() would also accept the text "3".
            QCOMPARE(data.typeId(), QMetaType::Int);
            QCOMPARE(data.toInt(), items[i].first);
            QVERIFY(box->itemIcon(i).isNull());
        }
    }

    void listsWithTextsOnly()
    {
        QComboBox *colours = list("colorComboBox");
        QCOMPARE(colours->count(), ColourNames.size());
        for (int i = 0; i < ColourNames.size(); ++i) {
            QCOMPARE(colours->itemText(i), ColourNames[i]);
            // An invalid variant means that no value was stored with the item; the colour is known
            // by its text alone.
            QVERIFY(!colours->itemData(i, Qt::UserRole).isValid());
        }
        const QStringList reverbs = {"Room 1", "Room 2", "Theatre", "Plate", "Hall 1", "Hall 2", "Arena",
                                     "Cathedral"};
        QComboBox *reverb = list("reverbPresetComboBox");
        QComboBox *chorus = list("chorusPresetComboBox");
        QCOMPARE(reverb->count(), 8);
        QCOMPARE(chorus->count(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(reverb->itemText(i), reverbs[i]);
            QCOMPARE(chorus->itemText(i), QStringLiteral("Chorus %1").arg(i + 1));
        }
    }

    void gmReverbListsStartAtHallAndLarge()
    {
        QCOMPARE(list("reverbGmTypeComboBox")->currentText(), QStringLiteral("Hall"));
        QCOMPARE(list("reverbGmSizeComboBox")->currentText(), QStringLiteral("Large"));
        // Preselecting these two items while the window is built must not send anything to the
        // module.
        QVERIFY(f->sent().isEmpty());
    }

    // Being disabled only blocks the user's input: setCurrentIndex() still works, so
    // everyItemOfTheBoundLists() can drive this list like the others.
    void configurationListIsDisabled()
    {
        QVERIFY(!list("insertConfigurationComboBox")->isEnabled());
    }

    // The 33 lists of the map reach the handler; the morphing lists and the
    // flash test's size list do not.
    void boundListsAreConnected()
    {
        QStringList bound = IdentityLists;
        for (const Binding &b : Bindings)
            bound.append(QString::fromLatin1(b.list));
        QCOMPARE(bound.size(), 33);
        // disconnect() returns true only if there was a connection to remove, which makes it a
        // probe for one. It really does cut the connection, but init() builds a new window for the
        // next test.
        for (const QString &name : bound)
            QVERIFY2(QObject::disconnect(list(name), &QComboBox::currentIndexChanged, &f->window(), nullptr),
                     qPrintable(name));
        for (const char *name : {"voice1MorphingComboBox", "voice2MorphingComboBox", "voice3MorphingComboBox",
                                 "sizeComboBox"})
            QVERIFY2(!QObject::disconnect(list(name), &QComboBox::currentIndexChanged, &f->window(), nullptr),
                     name);
    }

    // Filling the lists at construction writes nothing into the program.
    void buildingTheWindowLeavesTheProgram()
    {
        // The old window goes first, so that only the construction of the new one can touch the
        // filled program.
        f.reset();
        // A non-zero pattern, so that a stray write of 0 or 1 shows up in the comparison.
        std::memset(gCurrentProgram, 0x33, sizeof(TProgram));
        const QByteArray before = programImage();
        f = std::make_unique<WindowFixture>();
        QCOMPARE(programImage(), before);
    }

    void everyItemOfTheBoundLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("expected");
        QTest::addColumn<Frame>("frame");
        for (const Binding &b : Bindings) {
            const Items items = itemsOf(b.list);
            // An empty result means the Bindings name has no entry in valueLists().
            QVERIFY(!items.isEmpty());
            // A switch bit is tried over a byte of zeros and one of ones.
            const QList<int> starts = b.bit ? QList<int>{0x00, 0xFF} : QList<int>{0x55};
            // Whole bytes start at 0x55, a value none of these lists stores, so each choice has to
            // change the byte to pass.
            for (int start : starts) {
                for (int i = 0; i < items.size(); ++i) {
                    const int v = items[i].first;
                    // For a switch only the lowest bit of the item value counts. "Fast" decay has
                    // value 1 and mask 0x08: from 0x00 it gives 0x08, from 0xFF it stays 0xFF.
                    // "Slow" from 0xFF gives 0xF7.
                    const int expected = b.bit ? ((v & 1) ? (start | b.bit) : (start & ~b.bit)) : v;
                    // The frame carries the item value, not the resulting byte: "Fast" decay sends
                    // 5, 0xFF, 1. It is expected even when the byte already held that setting,
                    // unlike the flags in insertSlots().
                    const Frame frame = b.command == 0x29 ? organFrame(b.com, v) : voiceFrame(b.first, b.com, v);
                    // The start value is part of the row name, which keeps the two passes over a
                    // switch bit apart.
                    QTest::addRow("%s %s from %02x", b.list, qPrintable(items[i].second), start)
                        << QString::fromLatin1(b.list) << i << start << b.byte << expected << frame;
                }
            }
        }
    }

    void everyItemOfTheBoundLists()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, start);
        QFETCH(int, byte);
        QFETCH(int, expected);
        QFETCH(Frame, frame);

        programBytes()[byte] = uint8_t(start);
        QByteArray image = programImage();
        choose(list(name), index);
        image[byte] = char(expected);
        // Compared before frames() settles, so the byte must already be written when
        // setCurrentIndex() returns.
        QCOMPARE(programImage(), image);
        QCOMPARE(frames(), QList<Frame>{frame});
        QVERIFY(f->prompts.shown.isEmpty());
    }

    void choosingTheShownItemSendsNothing()
    {
        QComboBox *box = list("modTypeComboBox");
        // Start and choice are the same index, so no change signal is emitted and the handler
        // isn't reached.
        choose(box, 2, 2);
        QVERIFY(frames().isEmpty());
        box->setCurrentIndex(2);
        QVERIFY(frames().isEmpty());
    }

    // Two different items are chosen in turn, so each list really changes its index, and still
    // neither the program nor the log may show anything.
    void morphingListsOnlyShow()
    {
        const QByteArray before = programImage();
        for (const char *name : {"voice1MorphingComboBox", "voice2MorphingComboBox", "voice3MorphingComboBox"}) {
            QVERIFY(!list(name)->isEnabled());
            choose(list(name), 2);
            choose(list(name), 1);
        }
        QCOMPARE(programImage(), before);
        QVERIFY(frames().isEmpty());
    }

    // Clearing the selection gives index -1, which has no item value. A bound list then stores and
    // sends 0, while the preset lists ignore the same index.
    void aClearedListGivesValueZero()
    {
        // Starts at 1 so that the expected 0 is a visible change.
        programBytes()[391] = 1;
        QComboBox *box = list("tremoloTypeComboBox");
        box->blockSignals(true);
        box->setCurrentIndex(1);
        box->blockSignals(false);
        f->clearSent();
        box->setCurrentIndex(-1);
        QCOMPARE(programBytes()[391], uint8_t(0));
        QCOMPARE(frames(), QList<Frame>{voiceFrame(255, 64, 0)});
    }

    void colourItems_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("style");
        // Red, green, blue and alpha, in the order of ColourNames. "None" is the one entry with
        // alpha 0, which makes it fully transparent.
        const QStringList styles = {
            "0,0,0,255",     "255,255,255,255", "128,128,128,255", "160,160,164,255", "192,192,192,255",
            "255,0,0,255",   "0,255,0,255",     "0,0,255,255",     "0,255,255,255",   "255,0,255,255",
            "255,255,0,255", "128,0,0,255",     "0,128,0,255",     "0,0,128,255",     "128,0,128,255",
            "128,128,0,255", "0,0,0,0"};
        for (int i = 0; i < ColourNames.size(); ++i)
            QTest::newRow(qPrintable(ColourNames[i]))
                << i << ColourKeys[i] << QStringLiteral("background-color:rgba(%1);").arg(styles[i]);
    }

    void colourItems()
    {
        QFETCH(int, index);
        QFETCH(int, key);
        QFETCH(QString, style);

        // 0x40 is not in ColourKeys, so every colour has to change the byte.
        programBytes()[292] = 0x40;
        QByteArray image = programImage();
        choose(list("colorComboBox"), index);
        image[292] = char(key);
        QCOMPARE(programImage(), image);
        QVERIFY(frames().isEmpty());

        // Only the current program's marker is repainted.
        const auto buttons = f->form().programsScrollAreaWidgetContents->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 128);
        for (QPushButton *button : buttons) {
            const auto markers = button->findChildren<QLabel *>();
            QCOMPARE(markers.size(), 1);
            // The button's id in its group is taken as the program number; init() selected program
            // 7.
            const bool current = button->group()->id(button) == 7;
            // The untouched markers use the rgb() form and a chosen colour the rgba() form, so the
            // two strings differ even for "Red".
            QCOMPARE(markers.first()->styleSheet(),
                     current ? style : QStringLiteral("background-color:rgb(255,0,0);"));
        }
    }

    // A text outside the known names stores key 0 in place of the old 12, and like the known
    // colours it sends nothing.
    void unknownColourTextStoresZero()
    {
        QComboBox *box = list("colorComboBox");
        box->addItem(QStringLiteral("Orange"));
        programBytes()[292] = 12;
        choose(box, box->count() - 1);
        QCOMPARE(programBytes()[292], uint8_t(0));
        QVERIFY(frames().isEmpty());
    }

    void gmReverbLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("payload");
        // The payload ends in the item's position. The fixed parts for type and size differ only
        // in their eighth byte, 00 against 01, so "Large" is the size prefix followed by 02.
        for (int i = 0; i < 5; ++i)
            QTest::addRow("type %d", i) << QStringLiteral("reverbGmTypeComboBox") << i
                                        << QByteArray::fromHex("f501b06332b06200b006") + char(i);
        for (int i = 0; i < 3; ++i)
            QTest::addRow("size %d", i) << QStringLiteral("reverbGmSizeComboBox") << i
                                        << QByteArray::fromHex("f501b06332b06201b006") + char(i);
    }

    void gmReverbLists()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QByteArray, payload);

        const QByteArray before = programImage();
        choose(list(name), index);
        QCOMPARE(programImage(), before);

        QList<Frame> variations;
        QList<Frame> dsp;
        // Splits the log by command code, so that a frame of any other kind fails as a leftover
        // before the payload is compared.
        for (const Frame &frame : frames())
            (frame.first == ComSamData ? dsp : variations).append(frame);
        QVERIFY(variations.isEmpty());
        QCOMPARE(dsp, QList<Frame>{Frame(ComSamData, payload)});
    }

    // Each preset row is copied whole over its block; the bytes sent and the
    // order: reverb size, high damp, type, pre-LP, pre-HP, shelf gain, shelf
    // frequency, time, feedback, pre-delay, level; chorus wave .. level.
    void presets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("preset");
        QTest::addColumn<QList<Frame>>("expected");
        // Pairs of code and program byte, in the order of sending, which is not the order of the
        // codes. Bytes 437 and 441 are missing because they are written to the program but not
        // sent.
        const QList<QPair<int, int>> reverbSent = {{89, 438}, {90, 439}, {94, 440}, {98, 442},
                                                   {93, 443}, {91, 444}, {92, 445}, {95, 446},
                                                   {96, 447}, {97, 448}, {99, 449}};
        for (int i = 0; i < 8; ++i) {
            const QByteArray preset = reverbPresetRows()[i];
            QList<Frame> expected;
            // Subtracting 437 turns a program byte into a position in the row: time is byte 446,
            // so position 9, which is 70 for "Room 1".
            for (const auto &pair : reverbSent)
                expected.append(voiceFrame(255, pair.first, uint8_t(preset[pair.second - 437])));
            QTest::addRow("reverb %d", i) << QStringLiteral("reverbPresetComboBox") << i << 437 << preset
                                          << expected;
        }
        for (int i = 0; i < 8; ++i) {
            const QByteArray preset = chorusPresetRows()[i];
            QList<Frame> expected;
            // Codes 101 to 108 match positions 1 to 8; the extra 1 skips the on flag at position
            // 0. Code 106 reads position 6, the rate, which is 32 in the first row.
            for (int code = 101; code <= 108; ++code)
                expected.append(voiceFrame(255, code, uint8_t(preset[code - 101 + 1])));
            QTest::addRow("chorus %d", i) << QStringLiteral("chorusPresetComboBox") << i << 421 << preset
                                          << expected;
        }
    }

    void presets()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, block);
        QFETCH(QByteArray, preset);
        QFETCH(QList<Frame>, expected);

        // Filled with a non-zero value so that the zeros at the end of a row must really be
        // written. The chorus block ends at 436, right before the reverb block, so a copy that ran
        // too long would show in the image.
        std::memset(programBytes() + block, 0x55, 16);
        QByteArray image = programImage();
        choose(list(name), index);
        image.replace(block, 16, preset);
        QCOMPARE(programImage(), image);
        QCOMPARE(frames(), expected);
    }

    // Spells out one preset by hand, so this check doesn't depend on the table and the code pairs
    // that presets_data() uses.
    void theatreSendsItsElevenValues()
    {
        choose(list("reverbPresetComboBox"), 2);
        QList<int> values;
        // Third payload byte, the value, after the code and the voice.
        for (const Frame &frame : frames())
            values.append(uint8_t(frame.second[2]));
        QCOMPARE(values, (QList<int>{2, 64, 4, 0, 64, 64, 64, 90, 0, 90, 114}));
        // The on flag isn't among the sent values, so it is checked in the program.
        QCOMPARE(programBytes()[437], uint8_t(1));
    }

    // Hand-written check of the last chorus row, including codes 101 to 108 in ascending order.
    void chorusEightSendsItsValues()
    {
        choose(list("chorusPresetComboBox"), 7);
        QList<Frame> expected;
        const QList<int> values = {2, 7, 64, 20, 0, 50, 32, 64};
        for (int i = 0; i < 8; ++i)
            expected.append(voiceFrame(255, 101 + i, values[i]));
        QCOMPARE(frames(), expected);
    }

    void presetPositionOutsideTheTableIsIgnored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("reverb") << QStringLiteral("reverbPresetComboBox");
        QTest::newRow("chorus") << QStringLiteral("chorusPresetComboBox");
    }

    void presetPositionOutsideTheTableIsIgnored()
    {
        QFETCH(QString, name);
        QComboBox *box = list(name);
        const QByteArray before = programImage();

        // Starts from item 3, so that going to -1 is a real change and the signal is emitted.
        choose(box, -1, 3);
        QCOMPARE(programImage(), before);
        QVERIFY(frames().isEmpty());

        // An item beyond the table's eight rows.
        box->addItem(QStringLiteral("Ninth"));
        // Position 8 is a real item of the list but lies one past the last table row, 7.
        choose(box, 8, 3);
        QCOMPARE(programImage(), before);
        QVERIFY(frames().isEmpty());
    }

    void presetAppliedAgainOnlyAfterAnotherChoice()
    {
        QComboBox *box = list("reverbPresetComboBox");
        choose(box, 4);
        QCOMPARE(frames().size(), 11);
        // Marks the time byte, so a second copy of the preset would be noticed.
        programBytes()[446] = 1;
        f->clearSent();
        // The same index again emits no signal, so the mark survives and nothing is sent.
        box->setCurrentIndex(4);
        QVERIFY(frames().isEmpty());
        QCOMPARE(programBytes()[446], uint8_t(1));
        box->setCurrentIndex(5);
        box->setCurrentIndex(4);
        // Two presets of 11 frames each, for items 5 and 4; the log was cleared before them.
        QCOMPARE(frames().size(), 22);
        // The mark is overwritten by the time of item 4, "Hall 1".
        QCOMPARE(programBytes()[446], uint8_t(100));
    }

    // Insert slots: every on-state of the slot's effects (off, on, a
    // non-zero value other than 1) against every choice. The effects not
    // chosen go off first, in the order of the list, then the chosen one
    // comes on; a flag is written and sent only when it changes.
    void insertSlots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<int>>("states");
        // Two choices over 3 x 3 states give 18 rows here, and three choices over 3 x 3 x 3 give
        // 81 for slot 2.
        for (int choice = 0; choice < 2; ++choice)
            for (int compressor : {0, 1, 2})
                for (int distorsor : {0, 1, 2})
                    QTest::addRow("slot 1 choice %d compressor %d distorsor %d", choice, compressor, distorsor)
                        << QStringLiteral("insertSlot1ComboBox") << choice << QList<int>{compressor, distorsor};
        for (int choice = 0; choice < 3; ++choice)
            for (int modulation : {0, 1, 2})
                for (int wah : {0, 1, 2})
                    for (int tremolo : {0, 1, 2})
                        QTest::addRow("slot 2 choice %d mod %d wah %d tremolo %d", choice, modulation, wah,
                                      tremolo)
                            << QStringLiteral("insertSlot2ComboBox") << choice
                            << QList<int>{modulation, wah, tremolo};
    }

    void insertSlots()
    {
        QFETCH(QString, name);
        QFETCH(int, choice);
        QFETCH(QList<int>, states);

        // (byte, code) of the on flags of the slot's effects, in list order.
        const bool first = name == QStringLiteral("insertSlot1ComboBox");
        const QList<QPair<int, int>> flags = first ? QList<QPair<int, int>>{{302, 22}, {313, 28}}
                                                   : QList<QPair<int, int>>{{352, 40}, {375, 54}, {390, 63}};
        // Byte 416 holds both slots, slot 1 in the low half and slot 2 in the high half. Filling
        // both halves shows whether a choice in one slot disturbs the other.
        programBytes()[416] = 0xA5;
        for (int i = 0; i < flags.size(); ++i)
            programBytes()[flags[i].first] = uint8_t(states[i]);
        QByteArray image = programImage();
        // The start is the next item, wrapping round at the end, so it is a valid item that
        // differs from the choice.
        choose(list(name), choice, (choice + 1) % flags.size());

        QList<Frame> expected;
        for (int i = 0; i < flags.size(); ++i) {
            // The chosen effect is dealt with after the loop, and one that is already off gets
            // neither a write nor a frame.
            if (i == choice || image[flags[i].first] == 0)
                continue;
            image[flags[i].first] = 0;
            expected.append(voiceFrame(255, flags[i].second, 0));
        }
        // Any non-zero flag counts as on. With modulation at 1, wah at 2 and "Wah wah" chosen, the
        // one frame expected is code 40 with 0, and the wah flag stays at 2.
        if (image[flags[choice].first] == 0) {
            image[flags[choice].first] = 1;
            expected.append(voiceFrame(255, flags[choice].second, 1));
        }
        // Only the slot's own half changes from 0xA5: choice 1 in slot 1 gives 0xA1, choice 2 in
        // slot 2 gives 0x25.
        image[416] = char(first ? (0xA0 | choice) : (0x05 | (choice << 4)));
        QCOMPARE(frames(), expected);
        QCOMPARE(programImage(), image);
    }

    // Choosing "Distorsor" with the compressor on and the distorsor off.
    void distorsorReplacesTheCompressor()
    {
        programBytes()[302] = 1;
        programBytes()[313] = 0;
        choose(list("insertSlot1ComboBox"), 1, 0);
        // The compressor's off frame must precede the distorsor's on frame; comparing the lists
        // checks the order as well as the content.
        QCOMPARE(frames(), (QList<Frame>{voiceFrame(255, 22, 0), voiceFrame(255, 28, 1)}));
    }
};

// Provides main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCombos)
#include "tst_combos.moc"
