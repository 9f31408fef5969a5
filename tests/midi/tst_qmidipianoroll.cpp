/*
 * Checks the on-screen keyboard: how its 128 keys are laid out in the scene and how incoming MIDI
 * messages repaint them. The message tests hand messages to onMidiReceive and read the brushes of
 * the key items directly. Several of them compare a snapshot of all brushes taken before a message
 * with one taken after it, so that a change to the wrong key shows too. Since the roll is a
 * widget, the tests run under QTEST_MAIN, which sets up a GUI application.
 */
#include "qmidimessage.h"
#include "qmidipianoroll.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QtTest>

class TestQMidiPianoRoll : public QObject
{
    Q_OBJECT

private slots:
    void members();
    void keys_data();
    void keys();
    void noteOnPaintsTheKey_data();
    void noteOnPaintsTheKey();
    void noteOffReleasesTheKey_data();
    void noteOffReleasesTheKey();
    void allNotesOffReleasesEveryKey_data();
    void allNotesOffReleasesEveryKey();
    void otherMessagesChangeNothing_data();
    void otherMessagesChangeNothing();
};

namespace {

// Builds a message that the caller owns; the tests keep it in a QScopedPointer, so onMidiReceive
// must not delete it. number is the controller number, which matters for status 0xB0.
QMidiMessage *message(uint32_t status, uint32_t pitch, uint32_t velocity, uint32_t number = 0)
{
    QMidiMessage *m = new QMidiMessage;
    m->setStatus(status)->setPitch(pitch)->setVelocity(velocity)->setNumber(number);
    return m;
}

// Brush style and colour of every key, to see that nothing else changed.
QList<QPair<int, QRgb>> brushes(const QMidiPianoRoll &roll)
{
    // A default brush is black with no pattern, so colour alone would not tell an untouched white
    // key from one painted black; the alpha in rgba() carries the velocity.
    QList<QPair<int, QRgb>> result;
    for (const QGraphicsRectItem *key : roll.keys)
        result.append({ int(key->brush().style()), key->brush().color().rgba() });
    return result;
}

} // namespace

void TestQMidiPianoRoll::members()
{
    QWidget parent;
    QMidiPianoRoll roll(&parent);
    QCOMPARE(roll.parentWidget(), &parent);
    QCOMPARE(roll.keyWidth, 10);
    QCOMPARE(roll.keyHeight, 60);
    QVERIFY(!roll.noteColor.isValid());
    QVERIFY(roll.scene);
    // The scene member hides the base class function of the same name, so the call needs the
    // qualified name.
    QCOMPARE(roll.QGraphicsView::scene(), roll.scene);
    QCOMPARE(roll.keys.size(), 128);
    // Nothing but the keys is in the scene.
    QCOMPARE(roll.scene->items().size(), 128);
    for (QGraphicsRectItem *key : roll.keys)
        QCOMPARE(key->scene(), roll.scene);
}

void TestQMidiPianoRoll::keys_data()
{
    QTest::addColumn<int>("note");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("black");

    // Worked out by hand: white keys advance 6, after E and B 11; black keys 6.
    QTest::newRow("C-1") << 0 << QRectF(0, 0, 10, 60) << false;
    // C at 0 is 10 wide and D starts at 12, so this black key, from 6 to 16, lies over both.
    QTest::newRow("C#-1") << 1 << QRectF(6, 0, 10, 30) << true;
    QTest::newRow("D-1") << 2 << QRectF(12, 0, 10, 60) << false;
    QTest::newRow("D#-1") << 3 << QRectF(18, 0, 10, 30) << true;
    QTest::newRow("E-1") << 4 << QRectF(24, 0, 10, 60) << false;
    QTest::newRow("F-1") << 5 << QRectF(35, 0, 10, 60) << false;
    QTest::newRow("F#-1") << 6 << QRectF(41, 0, 10, 30) << true;
    QTest::newRow("G-1") << 7 << QRectF(47, 0, 10, 60) << false;
    QTest::newRow("G#-1") << 8 << QRectF(53, 0, 10, 30) << true;
    QTest::newRow("A-1") << 9 << QRectF(59, 0, 10, 60) << false;
    QTest::newRow("A#-1") << 10 << QRectF(65, 0, 10, 30) << true;
    QTest::newRow("B-1") << 11 << QRectF(71, 0, 10, 60) << false;
    // Ten advances of 6 and two of 11 make an octave 82 wide: middle C, five octaves up, is at 5 *
    // 82 = 410, and note 127 at 10 * 82 + 47 = 867.
    QTest::newRow("C0") << 12 << QRectF(82, 0, 10, 60) << false;
    QTest::newRow("middle C") << 60 << QRectF(410, 0, 10, 60) << false;
    QTest::newRow("C#4") << 61 << QRectF(416, 0, 10, 30) << true;
    QTest::newRow("G9, the last") << 127 << QRectF(867, 0, 10, 60) << false;
}

void TestQMidiPianoRoll::keys()
{
    QFETCH(int, note);
    QFETCH(QRectF, rect);
    QFETCH(bool, black);

    QMidiPianoRoll roll;
    const QGraphicsRectItem *key = roll.keys[note];
    QCOMPARE(key->rect(), rect);
    QCOMPARE(key->pos(), QPointF(0, 0));
    QCOMPARE(QMidiPianoRoll::isBlackKey(note), black);
    if (black) {
        // Black keys overlap their neighbours, so the higher z value puts them on top.
        QCOMPARE(key->zValue(), 2.0);
        QCOMPARE(key->brush().style(), Qt::SolidPattern);
        QCOMPARE(key->brush().color(), QColor(Qt::black));
        QCOMPARE(key->pen().color(), QColor(Qt::black));
    } else {
        QCOMPARE(key->zValue(), 0.0);
        QCOMPARE(key->brush().style(), Qt::NoBrush);
        QCOMPARE(key->pen(), QPen());
    }
}

void TestQMidiPianoRoll::noteOnPaintsTheKey_data()
{
    QTest::addColumn<QColor>("noteColor");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("velocity");
    QTest::addColumn<QColor>("expected");

    // The alpha is twice the velocity: 100 gives 200, and 127 gives 254, which still fits in a
    // byte.
    QTest::newRow("white key") << QColor(10, 20, 30) << 60 << 100 << QColor(10, 20, 30, 200);
    QTest::newRow("black key") << QColor(200, 0, 0) << 61 << 64 << QColor(200, 0, 0, 128);
    QTest::newRow("velocity 127") << QColor(0, 255, 0) << 0 << 127 << QColor(0, 255, 0, 254);
    // A note on with velocity 0 paints a fully transparent brush; it is not handled as a note off,
    // which would leave an opaque white.
    QTest::newRow("velocity 0") << QColor(0, 0, 255) << 127 << 0 << QColor(0, 0, 255, 0);
    // With no colour set, the invalid QColor counts as black.
    QTest::newRow("default colour") << QColor() << 64 << 50 << QColor(0, 0, 0, 100);
}

void TestQMidiPianoRoll::noteOnPaintsTheKey()
{
    QFETCH(QColor, noteColor);
    QFETCH(int, pitch);
    QFETCH(int, velocity);
    QFETCH(QColor, expected);

    QMidiPianoRoll roll;
    roll.noteColor = noteColor;
    auto before = brushes(roll);
    QScopedPointer<QMidiMessage> m(message(0x90, pitch, velocity));
    roll.onMidiReceive(m.data());

    const QBrush brush = roll.keys[pitch]->brush();
    QCOMPARE(brush.style(), Qt::SolidPattern);
    QCOMPARE(brush.color(), expected);
    // No other key changed.
    auto after = brushes(roll);
    // Dropping the same index from both lists leaves the 127 keys that must be as they were.
    before.removeAt(pitch);
    after.removeAt(pitch);
    QCOMPARE(after, before);
}

void TestQMidiPianoRoll::noteOffReleasesTheKey_data()
{
    QTest::addColumn<int>("pitch");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("white key") << 60 << QColor(Qt::white);
    QTest::newRow("black key") << 61 << QColor(Qt::black);
    // An untouched white key has no brush pattern; a note off gives it a solid white one all the
    // same.
    QTest::newRow("never pressed white key") << 62 << QColor(Qt::white);
}

void TestQMidiPianoRoll::noteOffReleasesTheKey()
{
    QFETCH(int, pitch);
    QFETCH(QColor, expected);

    QMidiPianoRoll roll;
    roll.noteColor = QColor(1, 2, 3);
    QScopedPointer<QMidiMessage> on(message(0x90, 60, 100));
    QScopedPointer<QMidiMessage> on2(message(0x90, 61, 100));
    roll.onMidiReceive(on.data());
    roll.onMidiReceive(on2.data());

    QScopedPointer<QMidiMessage> off(message(0x80, pitch, 0));
    roll.onMidiReceive(off.data());
    QCOMPARE(roll.keys[pitch]->brush().style(), Qt::SolidPattern);
    QCOMPARE(roll.keys[pitch]->brush().color(), expected);
}

void TestQMidiPianoRoll::allNotesOffReleasesEveryKey_data()
{
    QTest::addColumn<int>("controller");
    QTest::addColumn<bool>("releases");
    QTest::newRow("all sound off (120)") << 120 << true;
    QTest::newRow("all notes off (123)") << 123 << true;
    QTest::newRow("reset controllers (121)") << 121 << false;
    QTest::newRow("volume (7)") << 7 << false;
}

void TestQMidiPianoRoll::allNotesOffReleasesEveryKey()
{
    QFETCH(int, controller);
    QFETCH(bool, releases);

    QMidiPianoRoll roll;
    roll.noteColor = QColor(9, 9, 9);
    for (int note : { 0, 1, 60, 61, 127 }) {
        QScopedPointer<QMidiMessage> on(message(0x90, note, 10));
        roll.onMidiReceive(on.data());
    }
    const auto before = brushes(roll);
    QScopedPointer<QMidiMessage> cc(message(0xB0, 0, 0, controller));
    roll.onMidiReceive(cc.data());

    if (!releases) {
        QCOMPARE(brushes(roll), before);
        return;
    }
    // All 128 keys end up solid, the 123 that were never pressed included.
    for (int note = 0; note < 128; ++note) {
        const QBrush brush = roll.keys[note]->brush();
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), QColor(QMidiPianoRoll::isBlackKey(note) ? Qt::black : Qt::white));
    }
}

void TestQMidiPianoRoll::otherMessagesChangeNothing_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<uint>("pitch");
    QTest::newRow("poly pressure") << 0xA0u << 60u;
    QTest::newRow("program change") << 0xC0u << 60u;
    QTest::newRow("pitch bend") << 0xE0u << 60u;
    QTest::newRow("sysex") << 0xF0u << 60u;
    // A note beyond the keyboard is not there to light.
    QTest::newRow("note on beyond the keys") << 0x90u << 128u;
    QTest::newRow("note off beyond the keys") << 0x80u << 300u;
}

void TestQMidiPianoRoll::otherMessagesChangeNothing()
{
    QFETCH(uint, status);
    QFETCH(uint, pitch);

    QMidiPianoRoll roll;
    roll.noteColor = QColor(50, 60, 70);
    const auto before = brushes(roll);
    // The number 123 would release the keys in a control change, so the rows also show that
    // messages of another status ignore it.
    QScopedPointer<QMidiMessage> m(message(status, pitch, 100, 123));
    roll.onMidiReceive(m.data());
    QCOMPARE(brushes(roll), before);
}

QTEST_MAIN(TestQMidiPianoRoll)
#include "tst_qmidipianoroll.moc"
