/*
 * Checks a piano keyboard view whose 128 MIDI notes are rectangle items in a graphics scene. The
 * tests reach the items through keys(), indexed by note number, and read their geometry, brush and
 * pen. Colours change in two ways: a redraw, caused by a range setter or a change of the enabled
 * state, recomputes the keys from range and state, while selectNote() recolours one key on top.
 * The next redraw wipes that selection, so the order of calls matters. The last test samples
 * pixels of the rendered widget.
 */
#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTest>

#include "qmykeyboard.h"
#include "sliderprobes.h"

using namespace SliderProbes;

class TestQMyKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void slotFormsRegistered();
    void keyLayout_data();
    void keyLayout();
    void keyColours_data();
    void keyColours();
    void settersStoreUnchanged();
    void updateFlag();
    void enablingRedraws();
    void selectNote_data();
    void selectNote();
    void selectionLastsUntilRedraw();
    void redrawKeepsTheKeyItems();
    void rendering();
};

void TestQMyKeyboard::construction()
{
    QWidget parent;
    auto *keyboard = new QMyKeyboard(&parent);
    QGraphicsScene *scene = keyboard->scene();
    QVERIFY(scene);
    QCOMPARE(scene->parent(), keyboard);
    QCOMPARE(scene->backgroundBrush(), QBrush(Qt::lightGray));
    QCOMPARE(keyboard->dragMode(), QGraphicsView::NoDrag);
    QCOMPARE(keyboard->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(keyboard->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(keyboard->lowKey(), 0);
    QCOMPARE(keyboard->highKey(), 127);
    QCOMPARE(keyboard->keys().size(), 128);
    // The scene holds the keys and nothing else; a leftover or extra item would raise this count
    // above that of keys().
    QCOMPARE(scene->items().size(), 128);
    // 75 white keys of 5 x 25.
    const QRectF bounds = scene->itemsBoundingRect();
    // Ten octaves of seven white keys plus C, D, E, F and G make 75, spanning 0 to 375. The pen of
    // width 1 adds half a unit on each side, hence -0.5, 375.5 and a height of 25 + 1.
    QCOMPARE(bounds.left(), -0.5);
    QCOMPARE(bounds.right(), 375.5);
    QCOMPARE(bounds.height(), 26.0);
}

// moc registers a slot with a default argument once for each form it can be called in.
// String-based connects look these forms up by normalised signature at run time, so losing a
// default argument would break them without a compile error.
void TestQMyKeyboard::slotFormsRegistered()
{
    const QMetaObject &mo = QMyKeyboard::staticMetaObject;
    for (const char *sig : {"setLowKey(int)", "setLowKey(int,bool)", "setHighKey(int)",
                            "setHighKey(int,bool)", "selectNote(int,uchar)"})
        QVERIFY2(mo.indexOfSlot(sig) >= 0, sig);
}

void TestQMyKeyboard::keyLayout_data()
{
    QTest::addColumn<int>("note");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("z");

    // A white key starts at 5 times the number of white keys before it: note 60 has five octaves
    // of seven below it, so 35 x 5 = 175. A black key is centred on the border between its white
    // neighbours: C# at 5 - 1.25 = 3.75. Its depth of 2 keeps it above the white keys it overlaps.
    const QRectF white(0, 0, 5, 25);
    const QRectF black(0, 0, 2.5, 16.25);
    QTest::newRow("C-1") << 0 << white.translated(0, 0) << 1.0;
    QTest::newRow("C#-1") << 1 << black.translated(3.75, 0) << 2.0;
    QTest::newRow("D-1") << 2 << white.translated(5, 0) << 1.0;
    QTest::newRow("D#-1") << 3 << black.translated(8.75, 0) << 2.0;
    QTest::newRow("E-1") << 4 << white.translated(10, 0) << 1.0;
    QTest::newRow("F-1") << 5 << white.translated(15, 0) << 1.0;
    QTest::newRow("F#-1") << 6 << black.translated(18.75, 0) << 2.0;
    QTest::newRow("A#-1") << 10 << black.translated(28.75, 0) << 2.0;
    QTest::newRow("B-1") << 11 << white.translated(30, 0) << 1.0;
    QTest::newRow("C0") << 12 << white.translated(35, 0) << 1.0;
    QTest::newRow("C4") << 60 << white.translated(175, 0) << 1.0;
    QTest::newRow("C#4") << 61 << black.translated(178.75, 0) << 2.0;
    QTest::newRow("G9") << 127 << white.translated(370, 0) << 1.0;
    QTest::newRow("F#9") << 126 << black.translated(368.75, 0) << 2.0;
}

void TestQMyKeyboard::keyLayout()
{
    QFETCH(int, note);
    QFETCH(QRectF, rect);
    QFETCH(double, z);

    QMyKeyboard keyboard;
    QGraphicsRectItem *key = keyboard.keys().at(note);
    QCOMPARE(key->rect(), rect);
    // The offset is held in the rectangle while the item stays at the origin. Comparing rect()
    // alone would miss a key moved through its position.
    QCOMPARE(key->pos(), QPointF());
    QCOMPARE(key->zValue(), z);
    QCOMPARE(key->pen().widthF(), 1.0);
    QCOMPARE(key->brush().style(), Qt::SolidPattern);
}

void TestQMyKeyboard::keyColours_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("note");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("outline");

    // The range is decided first: a key outside it is light grey with a dark grey outline, enabled
    // or not. Inside it, a disabled key is mid grey with the same outline, and an enabled one has
    // its piano colour, where a black key also gets a black outline. Both limits belong to the
    // range.
    const QColor white(Qt::white), black(Qt::black), gray(Qt::gray);
    const QColor light(Qt::lightGray), dark(Qt::darkGray);

    QTest::newRow("white in range") << 36 << 84 << true << 60 << white << dark;
    QTest::newRow("black in range") << 36 << 84 << true << 61 << black << black;
    QTest::newRow("low end included") << 36 << 84 << true << 36 << white << dark;
    QTest::newRow("high end included") << 36 << 84 << true << 84 << white << dark;
    QTest::newRow("white below") << 36 << 84 << true << 35 << light << dark;
    QTest::newRow("black below") << 36 << 84 << true << 34 << light << dark;
    QTest::newRow("white above") << 36 << 84 << true << 86 << light << dark;
    QTest::newRow("black above") << 36 << 84 << true << 85 << light << dark;
    QTest::newRow("disabled white in range") << 36 << 84 << false << 60 << gray << dark;
    QTest::newRow("disabled black in range") << 36 << 84 << false << 61 << gray << dark;
    QTest::newRow("disabled white out of range") << 36 << 84 << false << 20 << light << dark;
    QTest::newRow("disabled black out of range") << 36 << 84 << false << 22 << light << dark;
    // No note is at least 100 and at most 20 at once, so the range is empty and even notes between
    // the two limits are greyed.
    QTest::newRow("low above high: white grey") << 100 << 20 << true << 60 << light << dark;
    QTest::newRow("low above high: black grey") << 100 << 20 << true << 61 << light << dark;
    QTest::newRow("low -5: note 0 in range") << -5 << 10 << true << 0 << white << dark;
    QTest::newRow("low -5: note 10 in range") << -5 << 10 << true << 10 << black << black;
    QTest::newRow("low -5: note 11 out") << -5 << 10 << true << 11 << light << dark;
}

void TestQMyKeyboard::keyColours()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(bool, enabled);
    QFETCH(int, note);
    QFETCH(QColor, fill);
    QFETCH(QColor, outline);

    QMyKeyboard keyboard;
    keyboard.setEnabled(enabled);
    keyboard.setLowKey(low);
    // The last setter redraws with both limits and the enabled state in place, so the colours of
    // the redraws before it do not matter.
    keyboard.setHighKey(high);
    QGraphicsRectItem *key = keyboard.keys().at(note);
    QCOMPARE(key->brush().color(), fill);
    QCOMPARE(key->pen().color(), outline);
}

// Limits are neither swapped nor clamped. 100 and 20 read back as given and grey the whole
// keyboard; -5 and 500 also read back as given and cover notes 0 to 127, so no key is grey.
void TestQMyKeyboard::settersStoreUnchanged()
{
    QMyKeyboard keyboard;
    keyboard.setLowKey(100);
    keyboard.setHighKey(20);
    QCOMPARE(keyboard.lowKey(), 100);
    QCOMPARE(keyboard.highKey(), 20);
    for (QGraphicsRectItem *key : keyboard.keys())
        QCOMPARE(key->brush().color(), QColor(Qt::lightGray));
    keyboard.setLowKey(-5);
    keyboard.setHighKey(500);
    QCOMPARE(keyboard.lowKey(), -5);
    QCOMPARE(keyboard.highKey(), 500);
    int grey = 0;
    for (QGraphicsRectItem *key : keyboard.keys())
        grey += key->brush().color() == QColor(Qt::lightGray);
    QCOMPARE(grey, 0);
}

void TestQMyKeyboard::updateFlag()
{
    QMyKeyboard keyboard;
    const QList<QGraphicsRectItem *> before = keyboard.keys();
    // With false the limit is stored but the keys keep their colours, which is why note 0 is still
    // white although it now lies below the range.
    keyboard.setLowKey(60, false);
    keyboard.setHighKey(72, false);
    QCOMPARE(keyboard.keys(), before);
    QCOMPARE(keyboard.keys().at(0)->brush().color(), QColor(Qt::white));
    // The upper limit is 72 already, yet this call must still redraw, and it brings in the lower
    // limit stored silently before. Returning early on an unchanged value would leave the old
    // colours standing.
    keyboard.setHighKey(72);
    QCOMPARE(keyboard.keys().size(), 128);
    QCOMPARE(keyboard.scene()->items().size(), 128);
    QCOMPARE(keyboard.keys().at(0)->brush().color(), QColor(Qt::lightGray));
    QCOMPARE(keyboard.keys().at(60)->brush().color(), QColor(Qt::white));
    QCOMPARE(keyboard.keys().at(72)->brush().color(), QColor(Qt::white));
    QCOMPARE(keyboard.keys().at(73)->brush().color(), QColor(Qt::lightGray));
}

void TestQMyKeyboard::enablingRedraws()
{
    QMyKeyboard keyboard;
    keyboard.setLowKey(48);
    keyboard.setHighKey(59);
    // The enabled state alone triggers the redraw; no setter is called after it. Notes 48 and 49
    // give one white and one black key in range, and 60 lies just above the range.
    keyboard.setEnabled(false);
    QCOMPARE(keyboard.keys().at(48)->brush().color(), QColor(Qt::gray));
    QCOMPARE(keyboard.keys().at(49)->brush().color(), QColor(Qt::gray));
    QCOMPARE(keyboard.keys().at(49)->pen().color(), QColor(Qt::darkGray));
    QCOMPARE(keyboard.keys().at(60)->brush().color(), QColor(Qt::lightGray));
    keyboard.setEnabled(true);
    QCOMPARE(keyboard.keys().at(48)->brush().color(), QColor(Qt::white));
    QCOMPARE(keyboard.keys().at(49)->brush().color(), QColor(Qt::black));
    QCOMPARE(keyboard.keys().at(49)->pen().color(), QColor(Qt::black));
}

void TestQMyKeyboard::selectNote_data()
{
    QTest::addColumn<int>("note");
    QTest::addColumn<int>("velo");
    // The one key expected to change, or -1 for none. No loop index equals -1, so the invalid
    // colour in those rows is never compared.
    QTest::addColumn<int>("changedNote");
    QTest::addColumn<QColor>("fill");

    const QColor green(Qt::green);
    QTest::newRow("black key on") << 61 << 100 << 61 << green;
    QTest::newRow("white key on") << 60 << 1 << 60 << green;
    // Velocity 0 restores the piano colour and does not look at the range: the key was light grey
    // before and turns black.
    QTest::newRow("black key off, out of range") << 61 << 0 << 61 << QColor(Qt::black);
    QTest::newRow("white key off, out of range") << 62 << 0 << 62 << QColor(Qt::white);
    QTest::newRow("lowest") << 0 << 127 << 0 << green;
    QTest::newRow("highest") << 127 << 127 << 127 << green;
    QTest::newRow("128 ignored") << 128 << 100 << -1 << QColor();
    QTest::newRow("-1 ignored") << -1 << 100 << -1 << QColor();
}

void TestQMyKeyboard::selectNote()
{
    QFETCH(int, note);
    QFETCH(int, velo);
    QFETCH(int, changedNote);
    QFETCH(QColor, fill);

    QMyKeyboard keyboard;
    keyboard.setLowKey(70); // notes 60..62 and 0 lie outside the range
    keyboard.setHighKey(80);
    QList<QColor> fills, outlines;
    // Taken after the setters have redrawn, so the loop below measures the effect of selectNote()
    // alone.
    for (QGraphicsRectItem *key : keyboard.keys()) {
        fills << key->brush().color();
        outlines << key->pen().color();
    }
    const QList<QGraphicsRectItem *> items = keyboard.keys();

    keyboard.selectNote(note, uchar(velo));

    QCOMPARE(keyboard.keys(), items); // nothing redrawn
    for (int n = 0; n < 128; ++n) {
        QGraphicsRectItem *key = keyboard.keys().at(n);
        // Selecting touches the fill and leaves the outline. For note 61 with velocity 100, key 61
        // must be green and the other 127 must keep the colours recorded above.
        QCOMPARE(key->pen().color(), outlines.at(n));
        QCOMPARE(key->brush().style(), Qt::SolidPattern);
        QCOMPARE(key->brush().color(), n == changedNote ? fill : fills.at(n));
    }
}

void TestQMyKeyboard::selectionLastsUntilRedraw()
{
    QMyKeyboard keyboard;
    keyboard.setLowKey(50);
    keyboard.selectNote(61, 100);
    QCOMPARE(keyboard.keys().at(61)->brush().color(), QColor(Qt::green));
    // Note 61 lies within 50 to 70, so this redraw gives it its piano colour, black, in place of
    // the green.
    keyboard.setHighKey(70);
    QCOMPARE(keyboard.keys().at(61)->brush().color(), QColor(Qt::black));
    // Out of range: piano colours until the next redraw greys them.
    keyboard.selectNote(21, 0);
    keyboard.selectNote(20, 0);
    QCOMPARE(keyboard.keys().at(21)->brush().color(), QColor(Qt::white));
    QCOMPARE(keyboard.keys().at(20)->brush().color(), QColor(Qt::black));
    // Sets the same value again, purely for the redraw: 20 and 21 lie below 50 and turn grey.
    keyboard.setLowKey(50);
    QCOMPARE(keyboard.keys().at(21)->brush().color(), QColor(Qt::lightGray));
    QCOMPARE(keyboard.keys().at(20)->brush().color(), QColor(Qt::lightGray));
}

// A redraw recolours the 128 key items in place: the same items, in the
// same places, and no others in the scene.
void TestQMyKeyboard::redrawKeepsTheKeyItems()
{
    QMyKeyboard keyboard;
    const QList<QGraphicsRectItem *> items = keyboard.keys();
    QList<QRectF> rects;
    QList<qreal> depths;
    for (QGraphicsRectItem *key : items) {
        rects << key->rect();
        depths << key->zValue();
    }

    keyboard.setLowKey(30);
    keyboard.setHighKey(40);
    keyboard.setEnabled(false);
    // Selected while disabled, then wiped by the redraw of setEnabled(true). Note 35 is a white
    // key in range, so the loop expects plain white for it, not green.
    keyboard.selectNote(35, 90);
    keyboard.setEnabled(true);

    QCOMPARE(keyboard.keys(), items);
    QCOMPARE(keyboard.scene()->items().size(), 128);
    for (int n = 0; n < 128; ++n) {
        QGraphicsRectItem *key = keyboard.keys().at(n);
        QCOMPARE(key->scene(), keyboard.scene());
        QCOMPARE(key->rect(), rects.at(n));
        QCOMPARE(key->zValue(), depths.at(n));
        // The expected colours rest on isBlackKey(), so a mistake there could pass here; the
        // colour table above uses literal values instead.
        const bool black = QMyKeyboard::isBlackKey(n);
        const bool inRange = n >= 30 && n <= 40;
        const QColor fill = !inRange ? QColor(Qt::lightGray) : black ? QColor(Qt::black) : QColor(Qt::white);
        const QColor outline = black && inRange ? QColor(Qt::black) : QColor(Qt::darkGray);
        QCOMPARE(key->brush().color(), fill);
        QCOMPARE(key->brush().style(), Qt::SolidPattern);
        QCOMPARE(key->pen().color(), outline);
        QCOMPARE(key->pen().widthF(), 1.0);
    }
}

void TestQMyKeyboard::rendering()
{
    QMyKeyboard keyboard;
    keyboard.resize(380, 30);
    keyboard.setLowKey(48);
    keyboard.setHighKey(71);
    // Must follow the setters, since a later redraw would remove the green. The widget of 380 x 30
    // is large enough for the whole scene of 376 x 26, so no key is cut off.
    keyboard.selectNote(64, 90);
    QVERIFY(showAndSettle(&keyboard));
    const QImage image = keyboard.grab().toImage();

    // Sample key centres, in the white keys below the black ones.
    auto at = [&](double sceneX, double sceneY) {
        // Scene positions are mapped through the view, because the scene does not start at the
        // widget's top left corner.
        return image.pixelColor(keyboard.mapFromScene(QPointF(sceneX, sceneY)));
    };
    QCOMPARE(at(7 * 4 * 5 + 2.5, 22), QColor(Qt::white));      // C3 (48), in range
    QCOMPARE(at(7 * 4 * 5 - 2.5, 22), QColor(Qt::lightGray));  // B2 (47), out
    QCOMPARE(at(7 * 5 * 5 + 2 * 5 + 2.5, 22), QColor(Qt::green)); // E4 (64), selected
    // Four octaves of seven keys end at 140, and the border between C and D is at 145, where C# is
    // centred. At y = 8 the sample hits the black key, which reaches down to 16.25; at y = 22 it
    // would hit the white keys.
    QCOMPARE(at(7 * 4 * 5 + 5, 8), QColor(Qt::black));         // C#3 (49), in range
    QCOMPARE(at(7 * 6 * 5 + 5, 8), QColor(Qt::lightGray));     // C#5 (73), out
}

QTEST_MAIN(TestQMyKeyboard)
#include "tst_qmykeyboard.moc"
