/*
 * Drives a QMyDial with synthetic events and checks its state, its signals and the pixels it
 * paints. A test function with a matching _data function runs once per row, and most of them get a
 * dial from makeDial, act on it through the SliderProbes helpers, then compare the result with the
 * row. Colour checks render the dial to an image and sample it at points computed by polar, so
 * they rely on the 120 x 120 layout and on the palette installed by initTestCase before the other
 * tests. Tests that need real repaints, resize events or keyboard focus show a window and wait for
 * it to settle first.
 */
#include <QApplication>
#include <QMetaEnum>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "paintrecorder.h"
#include "qmydial.h"
#include "sliderprobes.h"

using namespace SliderProbes;


namespace {

// A 120 x 120 dial: margin 10, dial square (10, 10, 100, 100), centre
// (60, 60); the ring lies between the radii 40 and 50.
constexpr int kSide = 120;
// Half of kSide. polar adds its offsets to this, so the two must change together.
constexpr double kCentre = 60.0;
// Halfway between the ring's radii 40 and 50, five pixels from either anti-aliased edge.
constexpr double kRingMiddle = 45.0;

// Point at `degrees` (0 at three o'clock, counter-clockwise) and `radius`
// from the centre of the 120 x 120 dial.
QPoint polar(double degrees, double radius)
{
    // Degrees to radians, as the cmath functions expect. For example polar(135, 45) has cosine and
    // sine terms of -31.8 and 31.8, which gives the point (28, 28).
    const double a = degrees * M_PI / 180.0;
    // The sine term is subtracted because y grows downwards in a widget while the angles run
    // counter-clockwise. Rounding to the nearest pixel keeps a sample within about one pixel of
    // the ideal point.
    return QPoint(int(std::lround(kCentre + radius * std::cos(a))),
                  int(std::lround(kCentre - radius * std::sin(a))));
}

// The point must lie inside the image: outside it QImage returns an invalid colour, which equals
// none of the expected ones. The farthest sample used here, polar(0, 55), is (115, 60) and still
// fits in 120 x 120.
QColor pixel(const QImage &image, QPoint p)
{
    return image.pixelColor(p);
}

// Builds a dial that is never shown, ready to receive events or to be rendered. The caller owns
// it, and spies are attached after it returns, so they count only what the test itself triggers.
std::unique_ptr<QMyDial> makeDial(int min, int max, int value, QMyDial::Mode mode, QSize size = QSize(kSide, kSide))
{
    auto dial = std::make_unique<QMyDial>();
    // The size has to be set before polishing, because polishing computes the geometry from the
    // current size. A hidden widget gets no resize event at this point, so in the other order the
    // dial would be laid out for the wrong size.
    dial->resize(size);
    dial->ensurePolished();
    // The range goes in before the value: start values such as 16300 or -48 lie outside the
    // initial range of 0 to 127.
    dial->setRange(min, max, false);
    dial->setValue(value, false, false);
    dial->setMode(mode);
    return dial;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A _data slot is not a test
// itself: it fills the table for the slot of the same name without the suffix. A failing check
// returns from the current function, so the rest of that row is skipped and the next row still
// runs.
class TestQMyDial : public QObject
{
    Q_OBJECT

private slots:
    // The name is reserved by Qt Test, which calls this once before the first test.
    void initTestCase();

    void enumerationsRegistered();
    void noMembersOfItsOwnInTheMetaObject();
    void initialState();
    void settersRepaint();

    void geometry_data();
    void geometry();
    void polishComputesGeometry();

    void indicatorText_data();
    void indicatorText();
    void noMinusZero_data();
    void noMinusZero();

    void drag_data();
    void drag();
    void pressDoesNotMoveTheValue();
    void wheel_data();
    void wheel();
    void keys_data();
    void keys();
    void doubleClick_data();
    void doubleClick();
    void disabledIgnoresInput_data();
    void disabledIgnoresInput();
    void arrowKeysDoNotScrollTheEnclosingArea_data();
    void arrowKeysDoNotScrollTheEnclosingArea();

    void ringColours_data();
    void ringColours();
    void indicatorMarks_data();
    void indicatorMarks();
    void textColour_data();
    void textColour();
    void coloursTakenAtConstructionAndPaintTime();
    void focusFrame();
};

void TestQMyDial::initTestCase()
{
    // Set for the whole application before any dial exists, since a dial takes some of its colours
    // from the palette when it is constructed. The Colors constants in the checks below refer to
    // this palette.
    QApplication::setPalette(distinctivePalette());
}

void TestQMyDial::enumerationsRegistered()
{
    // fromType reads the enumeration's meta-object data and needs no dial. The numeric values are
    // checked along with the names, so reordering the enumerators fails here.
    const QMetaEnum mode = QMetaEnum::fromType<QMyDial::Mode>();
    QVERIFY(mode.isValid());
    QCOMPARE(mode.keyCount(), 3);
    QCOMPARE(mode.keyToValue("Normal"), 0);
    QCOMPARE(mode.keyToValue("Inverted"), 1);
    QCOMPARE(mode.keyToValue("Centered"), 2);

    const QMetaEnum indicator = QMetaEnum::fromType<QMyDial::IndicatorMode>();
    QVERIFY(indicator.isValid());
    QCOMPARE(indicator.keyCount(), 3);
    QCOMPARE(indicator.keyToValue("Dot"), 0);
    QCOMPARE(indicator.keyToValue("Line"), 1);
    QCOMPARE(indicator.keyToValue("Text"), 2);

    // QMetaType::fromName finds only types that are already registered by name, so a dial is
    // constructed before the look-ups.
    QMyDial dial;
    QVERIFY(QMetaType::fromName("QMyDial::Mode").isValid());
    QVERIFY(QMetaType::fromName("QMyDial::IndicatorMode").isValid());
    QCOMPARE(QMetaType::fromName("QMyDial::Mode"), QMetaType::fromType<QMyDial::Mode>());
    // Travels in variants and queued connections.
    const QVariant v = QVariant::fromValue(QMyDial::Centered);
    QCOMPARE(v.value<QMyDial::Mode>(), QMyDial::Centered);
}

void TestQMyDial::noMembersOfItsOwnInTheMetaObject()
{
    const QMetaObject &mo = QMyDial::staticMetaObject;
    QCOMPARE(mo.superClass(), &QMyAbstractSlider::staticMetaObject);
    // methodOffset is the number of inherited methods. When it equals the total, the class adds no
    // signals, slots or invokable methods, and the same reasoning covers the properties below. A
    // new signal belongs in the base class or needs this check changed.
    QCOMPARE(mo.methodCount(), mo.methodOffset());
    QCOMPARE(mo.propertyCount(), mo.propertyOffset());
    // The two are Mode and IndicatorMode. A further Q_ENUM in the class would make this fail.
    QCOMPARE(mo.enumeratorCount() - mo.enumeratorOffset(), 2);
}

void TestQMyDial::initialState()
{
    // The second constructor argument is the id. The two ring colours expected below come from the
    // application palette, while the indicator's white does not.
    QMyDial dial(nullptr, 3);
    QCOMPARE(dial.id(), 3);
    QCOMPARE(dial.mode(), QMyDial::Normal);
    QCOMPARE(dial.indicatorMode(), QMyDial::Text);
    QCOMPARE(dial.indicatorColor(), QColor(Qt::white));
    QCOMPARE(dial.valueColor(), Colors::Highlight);
    QCOMPARE(dial.trackColor(), Colors::Mid);
    QCOMPARE(dial.minimum(), 0);
    QCOMPARE(dial.maximum(), 127);
    QCOMPARE(dial.focusPolicy(), Qt::NoFocus);
}

void TestQMyDial::settersRepaint()
{
    QMyDial dial;
    dial.resize(60, 60);
    // The dial must be on screen, with its first paints done, before counting starts. Otherwise
    // the initial exposure could be mistaken for a repaint caused by a setter.
    QVERIFY(showAndSettle(&dial));
    SliderProbes::PaintCounter paints(&dial);

    dial.setMode(QMyDial::Normal); // unchanged, still repaints
    QVERIFY(repainted(paints));
    // The counter is cleared before each step that follows a repaint, so that an earlier paint
    // can't satisfy a later check.
    paints.reset();
    dial.setMode(QMyDial::Centered);
    QCOMPARE(dial.mode(), QMyDial::Centered);
    QVERIFY(repainted(paints));

    paints.reset();
    // With false as second argument the colour is stored but no repaint is requested. Since
    // nothing was counted, the next call needs no reset in front of it.
    dial.setValueColor(Qt::yellow, false);
    QCOMPARE(dial.valueColor(), QColor(Qt::yellow));
    QVERIFY(!repainted(paints));
    dial.setValueColor(Qt::cyan);
    QCOMPARE(dial.valueColor(), QColor(Qt::cyan));
    QVERIFY(repainted(paints));

    paints.reset();
    // Same pair as for the colour: silent with false, repainting by default.
    dial.setIndicatorMode(QMyDial::Dot, false);
    QCOMPARE(dial.indicatorMode(), QMyDial::Dot);
    QVERIFY(!repainted(paints));
    dial.setIndicatorMode(QMyDial::Line);
    QVERIFY(repainted(paints));

    paints.reset();
    // Nothing but the enabled state changes here. The dial has to repaint because its ring and
    // text use other colours when disabled.
    dial.setEnabled(false);
    QVERIFY(repainted(paints));
}

void TestQMyDial::geometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QRectF>("square");

    // The margin is a twelfth of the shorter side. The square's side is what remains after two
    // margins, cut to a whole number, and the square is centred along the longer side.
    QTest::newRow("120 x 120") << QSize(120, 120) << 10.0 << QRectF(10, 10, 100, 100);
    // 50 - 2 x 4.17 = 41.67, which is cut to 41 and not rounded to 42.
    QTest::newRow("50 x 50") << QSize(50, 50) << 50 / 12.0 << QRectF(50 / 12.0, 50 / 12.0, 41, 41);
    // The shorter side, 100, sets the margin of 8.33. The remaining 183 x 83 leaves 100 spare
    // pixels across, so the square moves right by 50.
    QTest::newRow("wide 200 x 100") << QSize(200, 100) << 100 / 12.0 << QRectF(100 / 12.0 + 50, 100 / 12.0, 83, 83);
    // w' = 50, h' = 69: the odd difference 19 halves to 9.
    QTest::newRow("tall 61 x 80") << QSize(61, 80) << 61 / 12.0 << QRectF(61 / 12.0, 61 / 12.0 + 9, 50, 50);
}

void TestQMyDial::geometry()
{
    QFETCH(QSize, size);
    QFETCH(double, margin);
    QFETCH(QRectF, square);

    QMyDial dial;
    // Shown at a different size first, so that the resize below reaches a visible dial and its
    // geometry must come from the resize event, not from polishing.
    dial.resize(10, 10);
    QVERIFY(showAndSettle(&dial));
    dial.resize(size);
    // The window system may apply the new size later, so this waits for it before the geometry is
    // read.
    QTRY_COMPARE(dial.size(), size);
    QCOMPARE(dial.margin(), margin);
    QCOMPARE(dial.dialRect(), square);
    QCOMPARE(dial.dialCenter(), square.center());
}

void TestQMyDial::polishComputesGeometry()
{
    QMyDial dial;
    // Resizing a hidden widget only stores the size, so the rectangle is still null in the next
    // check. ensurePolished then fills it in without the dial being shown, which is what makeDial
    // depends on.
    dial.resize(120, 120);
    QCOMPARE(dial.dialRect(), QRectF());
    dial.ensurePolished();
    QCOMPARE(dial.margin(), 10.0);
    QCOMPARE(dial.dialRect(), QRectF(10, 10, 100, 100));
}

void TestQMyDial::indicatorText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // The unit goes on a second line of the text.
    const QString ms = QStringLiteral("\nms");
    QTest::newRow("top, one decimal") << 16383 << 1 << QString("120.0" + ms);
    // The lower end is shown as 0.96, which rounds to 1.0 with one decimal. Two decimals would
    // give 0.96, so the row for decimals 2 at the bottom tells the two cases apart.
    QTest::newRow("bottom, one decimal") << 0 << 1 << QString("1.0" + ms);
    QTest::newRow("top, decimals 2 shows one") << 16383 << 2 << QString("120.0" + ms);
    QTest::newRow("bottom, decimals 2 shows one") << 0 << 2 << QString("1.0" + ms);
    QTest::newRow("top, no decimals") << 16383 << 0 << QString("120" + ms);
    QTest::newRow("bottom, no decimals") << 0 << 0 << QString("1" + ms);
}

void TestQMyDial::indicatorText()
{
    QFETCH(int, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    QMyDial dial;
    // Range and displayed range are separate: the raw value 0 to 16383 is mapped linearly onto
    // 0.96 to 120 for the text only.
    dial.setRange(0, 16383);
    dial.setDisplayedRange(0.96, 120.0);
    dial.setDisplayedDecimals(uchar(decimals));
    dial.setSuffix(QStringLiteral("\nms"));
    dial.setValue(value);
    QCOMPARE(dial.indicatorText(), text);
}

void TestQMyDial::noMinusZero_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<double>("shownMinimum");
    QTest::addColumn<double>("shownMaximum");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // The equaliser's gain: 14 bits over -24..24 dB.
    QTest::newRow("gain at the centre, 8191 (-0.0015)") << 0 << 16383 << -24.0 << 24.0 << 1 << 8191 << "0.0";
    QTest::newRow("gain at 8192 (+0.0015)") << 0 << 16383 << -24.0 << 24.0 << 1 << 8192 << "0.0";
    // The pair 8175 and 8174 straddles the rounding limit of -0.05. One raw step is 48 / 16383,
    // about 0.003, so the first rounds to zero and loses its sign while the second becomes -0.1.
    QTest::newRow("gain at 8175 (-0.049)") << 0 << 16383 << -24.0 << 24.0 << 1 << 8175 << "0.0";
    QTest::newRow("gain at 8174 (-0.052) keeps its sign") << 0 << 16383 << -24.0 << 24.0 << 1 << 8174 << "-0.1";
    QTest::newRow("gain at the bottom") << 0 << 16383 << -24.0 << 24.0 << 1 << 0 << "-24.0";
    // No decimals: a value just below zero.
    QTest::newRow("no decimals, 63 of 0..127 over -1..1 (-0.008)") << 0 << 127 << -1.0 << 1.0 << 0 << 63 << "0";
    // The sign is dropped only when the rounded number is zero, so a plain -1 must keep it.
    QTest::newRow("no decimals, at the bottom") << 0 << 127 << -1.0 << 1.0 << 0 << 0 << "-1";
    QTest::newRow("centred -64..63 at 0") << -64 << 63 << -64.0 << 63.0 << 0 << 0 << "0";
    QTest::newRow("centred -48..48 at 0") << -48 << 48 << -48.0 << 48.0 << 0 << 0 << "0";
}

// A value that rounds to zero shows as zero, in the text and as drawn.
void TestQMyDial::noMinusZero()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(double, shownMinimum);
    QFETCH(double, shownMaximum);
    QFETCH(int, decimals);
    QFETCH(int, value);
    QFETCH(QString, text);

    auto dial = makeDial(minimum, maximum, value, QMyDial::Centered);
    dial->setDisplayedRange(shownMinimum, shownMaximum);
    dial->setDisplayedDecimals(uchar(decimals));
    dial->setSuffix(QStringLiteral("\ndB"));
    QCOMPARE(dial->indicatorText(), text + QStringLiteral("\ndB"));
    // The text is drawn in pieces, and the line break is not part of them. Joined together they
    // give for example 0.0dB, where indicatorText has a newline between number and unit.
    QString drawn;
    for (const PaintOp &op : PaintRecorder::texts(dial.get()))
        drawn += op.text;
    QCOMPARE(drawn, text + QStringLiteral("dB"));
}

// Dial 100 x 100: the centre of its rectangle is (49, 49).
void TestQMyDial::drag_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("start");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("emits");

    // Angles count from straight up, negative to the left, and are limited to -150 to 150. The
    // value is min + (angle + 150) / 300 x (max - min), so 0 degrees in 0 to 100 gives 50.
    QTest::newRow("above the centre: middle") << 0 << 100 << 0 << QPoint(49, 10) << 50 << 1;
    QTest::newRow("above the centre, 0..127: 63.5 truncates") << 0 << 127 << 0 << QPoint(49, 0) << 63 << 1;
    // -64 + 0.5 x 127 = -0.5, and the conversion to int gives 0. Rounding down would give -1.
    QTest::newRow("above, -64..63: -0.5 truncates toward zero") << -64 << 63 << 10 << QPoint(49, 5) << 0 << 1;
    // Straight below the centre counts as +180 degrees, not -180, so it is limited to +150 and
    // gives the maximum.
    QTest::newRow("below the centre: maximum") << 0 << 100 << 0 << QPoint(49, 90) << 100 << 1;
    QTest::newRow("below the centre, bipolar") << -48 << 48 << 0 << QPoint(49, 99) << 48 << 1;
    // (-90 + 150) / 300 = 0.2, so 20 of 0 to 100. The next two rows give 240 / 300 = 0.8 and 105 /
    // 300 = 0.35.
    QTest::newRow("left: -90 degrees") << 0 << 100 << 0 << QPoint(10, 49) << 20 << 1;
    QTest::newRow("right: +90 degrees") << 0 << 100 << 0 << QPoint(90, 49) << 80 << 1;
    QTest::newRow("upper left: -45 degrees") << 0 << 100 << 0 << QPoint(9, 9) << 35 << 1;
    // The pointer is 9 left of and 50 below the centre, about -170 degrees. That lies in the gap
    // at the bottom and is limited to the minimum.
    QTest::newRow("lower left, limited to -150") << 0 << 100 << 50 << QPoint(40, 99) << 0 << 1;
    QTest::newRow("same value emits nothing") << 0 << 100 << 50 << QPoint(49, 10) << 50 << 0;
}

void TestQMyDial::drag()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, start);
    QFETCH(QPoint, pointer);
    QFETCH(int, value);
    QFETCH(int, emits);

    auto dial = makeDial(min, max, start, QMyDial::Normal, QSize(100, 100));
    QSignalSpy spy(dial.get(), &QMyAbstractSlider::valueChanged);
    // Press and move use the same point, which shows that the move sets the value and the press
    // alone leaves it at the start.
    sendMouse(dial.get(), QEvent::MouseButtonPress, pointer);
    QCOMPARE(dial->value(), start);
    sendMouse(dial.get(), QEvent::MouseMove, pointer);
    QCOMPARE(dial->value(), value);
    QCOMPARE(spy.count(), emits);
    // The row that expects no signal leaves the spy empty, and reading its first entry would then
    // be out of bounds.
    if (emits)
        QCOMPARE(spy.at(0).at(0).toInt(), value);
    sendMouse(dial.get(), QEvent::MouseButtonRelease, pointer);
}

void TestQMyDial::pressDoesNotMoveTheValue()
{
    auto dial = makeDial(0, 100, 30, QMyDial::Normal, QSize(100, 100));
    QSignalSpy changed(dial.get(), &QMyAbstractSlider::valueChanged);
    QSignalSpy pressed(dial.get(), &QMyAbstractSlider::sliderPressed);
    QSignalSpy released(dial.get(), &QMyAbstractSlider::sliderReleased);
    // This point would give 80 in a drag, so the unchanged 30 can't be a coincidence.
    sendMouse(dial.get(), QEvent::MouseButtonPress, QPoint(90, 49));
    QCOMPARE(dial->isPressed(), true);
    QCOMPARE(dial->value(), 30);
    sendMouse(dial.get(), QEvent::MouseButtonRelease, QPoint(90, 49));
    QCOMPARE(dial->isPressed(), false);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
}

void TestQMyDial::wheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("value");

    // Only the sign of the vertical delta counts, not its size: above zero adds one single step of
    // 127, anything else subtracts one.
    QTest::newRow("up") << 1000 << QPoint(0, 120) << 1127;
    QTest::newRow("down") << 1000 << QPoint(0, -120) << 873;
    QTest::newRow("large delta, one step") << 1000 << QPoint(0, 1200) << 1127;
    QTest::newRow("small delta, one step") << 1000 << QPoint(0, 1) << 1127;
    // The vertical delta is 0 here, which is not above zero, so both sideways directions step
    // down.
    QTest::newRow("sideways steps down") << 1000 << QPoint(120, 0) << 873;
    QTest::newRow("sideways the other way steps down") << 1000 << QPoint(-120, 0) << 873;
    // 16300 + 127 = 16427 is limited to 16383. The start is less than a step from the end but not
    // on it, so the value still changes and one signal is expected.
    QTest::newRow("up at the top is limited") << 16300 << QPoint(0, 120) << 16383;
    QTest::newRow("down at the bottom is limited") << 50 << QPoint(0, -120) << 0;
}

void TestQMyDial::wheel()
{
    QFETCH(int, start);
    QFETCH(QPoint, delta);
    QFETCH(int, value);

    auto dial = makeDial(0, 16383, start, QMyDial::Normal, QSize(60, 60));
    dial->setSingleStep(127);
    QSignalSpy spy(dial.get(), &QMyAbstractSlider::valueChanged);
    QVERIFY(sendWheel(dial.get(), delta));
    QCOMPARE(dial->value(), value);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), value);
}

void TestQMyDial::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("handled");

    QTest::newRow("Left") << int(Qt::Key_Left) << 90 << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << 90 << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << 110 << true;
    QTest::newRow("Right") << int(Qt::Key_Right) << 110 << true;
    // Keys the dial has no use for must stay unaccepted, so that a parent widget can still react
    // to them.
    QTest::newRow("PageUp untouched") << int(Qt::Key_PageUp) << 100 << false;
    QTest::newRow("A untouched") << int(Qt::Key_A) << 100 << false;
}

void TestQMyDial::keys()
{
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(bool, handled);

    auto dial = makeDial(0, 127, 100, QMyDial::Normal, QSize(60, 60));
    dial->setSingleStep(10);
    QSignalSpy spy(dial.get(), &QMyAbstractSlider::valueChanged);
    // The spy shows whether the value changed, the return value whether the key was consumed. Both
    // have to agree with the row.
    const bool accepted = sendKey(dial.get(), key);
    QCOMPARE(dial->value(), value);
    QCOMPARE(spy.count(), handled ? 1 : 0);
    QCOMPARE(accepted, handled);
}

void TestQMyDial::doubleClick_data()
{
    QTest::addColumn<QMyDial::Mode>("mode");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("value");

    // Outside Centered mode a double click sets 64, limited to the range. Every row starts from a
    // value other than its result, because the test expects exactly one valueChanged.
    QTest::newRow("Normal 0..16383 sets 64") << QMyDial::Normal << 0 << 16383 << 9000 << 64;
    QTest::newRow("Inverted 0..127 sets 64") << QMyDial::Inverted << 0 << 127 << 0 << 64;
    QTest::newRow("Normal 0..50 limits 64 to 50") << QMyDial::Normal << 0 << 50 << 10 << 50;
    QTest::newRow("Normal 100..200 raises 64 to 100") << QMyDial::Normal << 100 << 200 << 150 << 100;
    QTest::newRow("Centered -48..48 sets 0") << QMyDial::Centered << -48 << 48 << 30 << 0;
    // Centered mode takes (min + max) / 2 in integers. Division truncates toward zero, so -1 / 2
    // and, in the next row, 1 / 2 both give 0, while 16383 / 2 gives 8191.
    QTest::newRow("Centered -64..63 sets 0") << QMyDial::Centered << -64 << 63 << -20 << 0;
    QTest::newRow("Centered -63..64 sets 0") << QMyDial::Centered << -63 << 64 << 20 << 0;
    QTest::newRow("Centered 0..16383 sets 8191") << QMyDial::Centered << 0 << 16383 << 0 << 8191;
}

void TestQMyDial::doubleClick()
{
    QFETCH(QMyDial::Mode, mode);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, start);
    QFETCH(int, value);

    auto dial = makeDial(min, max, start, mode, QSize(60, 60));
    QSignalSpy changed(dial.get(), &QMyAbstractSlider::valueChanged);
    QSignalSpy pressed(dial.get(), &QMyAbstractSlider::sliderPressed);
    sendMouse(dial.get(), QEvent::MouseButtonDblClick, QPoint(30, 30));
    QCOMPARE(dial->value(), value);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), value);
    // The usual press follows the reset.
    QCOMPARE(pressed.count(), 1);
}

void TestQMyDial::disabledIgnoresInput_data()
{
    // The number selects a case of the switch in the test, so a new row needs a new case there as
    // well.
    QTest::addColumn<int>("input");
    QTest::newRow("drag") << 0;
    QTest::newRow("wheel") << 1;
    QTest::newRow("key Up") << 2;
    QTest::newRow("key Down") << 3;
    QTest::newRow("double click") << 4;
    QTest::newRow("press") << 5;
}

void TestQMyDial::disabledIgnoresInput()
{
    QFETCH(int, input);

    auto dial = makeDial(0, 127, 100, QMyDial::Normal, QSize(100, 100));
    // Disabled before the spies are attached, so they see only what the input does.
    dial->setEnabled(false);
    QSignalSpy changed(dial.get(), &QMyAbstractSlider::valueChanged);
    QSignalSpy pressed(dial.get(), &QMyAbstractSlider::sliderPressed);
    switch (input) {
    case 0:
        // Besides the value, the checks at the end need isPressed to be false, so a disabled dial
        // must not even enter the pressed state.
        sendMouse(dial.get(), QEvent::MouseButtonPress, QPoint(49, 10));
        sendMouse(dial.get(), QEvent::MouseMove, QPoint(49, 10));
        break;
    case 1:
        sendWheel(dial.get(), QPoint(0, 120));
        break;
    case 2:
        sendKey(dial.get(), Qt::Key_Up);
        break;
    case 3:
        sendKey(dial.get(), Qt::Key_Down);
        break;
    case 4:
        sendMouse(dial.get(), QEvent::MouseButtonDblClick, QPoint(49, 49));
        break;
    case 5:
        sendMouse(dial.get(), QEvent::MouseButtonPress, QPoint(49, 49));
        break;
    }
    QCOMPARE(dial->value(), 100);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(dial->isPressed(), false);
}

void TestQMyDial::arrowKeysDoNotScrollTheEnclosingArea_data()
{
    QTest::addColumn<bool>("useDial");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("vertical");

    // The plain widget rows show that the set-up does scroll when a key is
    // left unhandled.
    QTest::newRow("plain widget, Down scrolls") << false << int(Qt::Key_Down) << true;
    QTest::newRow("plain widget, Right scrolls") << false << int(Qt::Key_Right) << false;
    QTest::newRow("dial, Down") << true << int(Qt::Key_Down) << true;
    QTest::newRow("dial, Up") << true << int(Qt::Key_Up) << true;
    QTest::newRow("dial, Left") << true << int(Qt::Key_Left) << false;
    QTest::newRow("dial, Right") << true << int(Qt::Key_Right) << false;
}

void TestQMyDial::arrowKeysDoNotScrollTheEnclosingArea()
{
    QFETCH(bool, useDial);
    QFETCH(int, key);
    QFETCH(bool, vertical);

    QScrollArea area;
    area.resize(200, 200);
    // Created without a parent. setWidget below hands the page to the scroll area, which deletes
    // it together with the target inside it.
    auto *page = new QWidget;
    // Much larger than the 200 x 200 area, so both scroll bars have room on either side of the
    // position 500.
    page->resize(2000, 2000);
    QWidget *target = useDial ? static_cast<QWidget *>(new QMyDial(page)) : new QWidget(page);
    target->setGeometry(10, 10, 60, 60);
    target->setFocusPolicy(Qt::WheelFocus);
    if (useDial)
        static_cast<QMyDial *>(target)->setValue(64, false, false);
    area.setWidget(page);
    area.show();
    // Key events go to the focus widget of the active window, so activation and focus are both
    // awaited before a key is sent.
    QApplication::setActiveWindow(&area);
    QVERIFY(QTest::qWaitForWindowActive(&area));
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // Set after the focus has arrived, so 500 is the position right before the key press.
    area.verticalScrollBar()->setValue(500);
    area.horizontalScrollBar()->setValue(500);

    // An ignored key event travels on to the parent widgets, where the scroll area turns arrow
    // keys into scrolling. The dial prevents this by accepting the key.
    QTest::keyClick(target, Qt::Key(key));
    QApplication::processEvents();

    QScrollBar *bar = vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
    if (useDial) {
        QCOMPARE(bar->value(), 500);
        // Down and Left lower the value. With the default single step, 64 becomes 63 or 65, which
        // proves that the key reached the dial and was not just lost.
        const bool down = key == Qt::Key_Down || key == Qt::Key_Left;
        QCOMPARE(static_cast<QMyDial *>(target)->value(), down ? 63 : 65);
    } else {
        QVERIFY(bar->value() != 500);
    }
}

// Ring samples at 225, 180, 135, 45, 0 and -45 degrees: V value colour,
// T track colour. The gap at 270 degrees always shows the background.
void TestQMyDial::ringColours_data()
{
    QTest::addColumn<QMyDial::Mode>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("expected");

    // The ring runs clockwise from 240 degrees at the minimum over 90 in the middle to -60 at the
    // maximum. Normal colours it from the start to the value, Inverted from the value to the end,
    // and Centered between the middle and the value.
    const struct
    {
        const char *name;
        QMyDial::Mode mode;
        int value;
        const char *ring;
    } rows[] = {
        {"Normal min", QMyDial::Normal, 0, "TTTTTT"},
        {"Normal mid", QMyDial::Normal, 50, "VVVTTT"},
        {"Normal max", QMyDial::Normal, 100, "VVVVVV"},
        {"Inverted min", QMyDial::Inverted, 0, "VVVVVV"},
        {"Inverted mid", QMyDial::Inverted, 50, "TTTVVV"},
        {"Inverted max", QMyDial::Inverted, 100, "TTTTTT"},
        {"Centered min", QMyDial::Centered, 0, "VVVTTT"},
        {"Centered mid", QMyDial::Centered, 50, "TTTTTT"},
        {"Centered max", QMyDial::Centered, 100, "TTTVVV"},
    };
    for (const auto &row : rows) {
        QTest::newRow(row.name) << row.mode << row.value << true << QString(row.ring);
        // Each row is repeated for a disabled dial with the same pattern, since disabling changes
        // the two colours but not their extent. The temporary byte array is enough because newRow
        // copies the name.
        QTest::newRow(QByteArray(row.name).append(", disabled").constData())
            << row.mode << row.value << false << QString(row.ring);
    }
}

void TestQMyDial::ringColours()
{
    QFETCH(QMyDial::Mode, mode);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(QString, expected);

    auto dial = makeDial(0, 100, value, mode);
    dial->setEnabled(enabled);
    const QImage image = renderWidget(dial.get());

    // A disabled dial ignores its own value and track colours and takes both from the disabled
    // part of the palette.
    const QColor valueColour = enabled ? Colors::Highlight : Colors::DisabledButtonText;
    const QColor trackColour = enabled ? Colors::Mid : Colors::DisabledMid;
    // One angle for each letter of the expected string, in the same order. None lies on 90, 240 or
    // -60, where the colours meet or the ring ends.
    const double angles[] = {225, 180, 135, 45, 0, -45};
    for (int i = 0; i < 6; ++i) {
        const QColor want = expected.at(i) == QLatin1Char('V') ? valueColour : trackColour;
        // Across the ring's thickness, away from its anti-aliased edges.
        for (double radius : {42.0, kRingMiddle, 48.0}) {
            const QColor got = pixel(image, polar(angles[i], radius));
            QVERIFY2(got == want, qPrintable(QString("angle %1 radius %2: got %3, want %4")
                                                 .arg(angles[i]).arg(radius)
                                                 .arg(got.name(), want.name())));
        }
    }
    // The ring ends at 240 and 300 degrees, so 270 is the middle of the gap.
    QCOMPARE(pixel(image, polar(270, kRingMiddle)), Colors::Window);
    // Outside the ring and the text the background shows.
    QCOMPARE(pixel(image, polar(0, 55)), Colors::Window);
}

void TestQMyDial::indicatorMarks_data()
{
    QTest::addColumn<QMyDial::IndicatorMode>("indicator");
    QTest::addColumn<QMyDial::Mode>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("degrees");

    // The indicator stands at 240 - 300 x f / r degrees in every mode.
    QTest::newRow("Dot, Normal min") << QMyDial::Dot << QMyDial::Normal << 0 << true << 240.0;
    QTest::newRow("Dot, Normal mid") << QMyDial::Dot << QMyDial::Normal << 50 << true << 90.0;
    QTest::newRow("Dot, Inverted max") << QMyDial::Dot << QMyDial::Inverted << 100 << true << -60.0;
    QTest::newRow("Dot, Centered min") << QMyDial::Dot << QMyDial::Centered << 0 << true << 240.0;
    // Unlike the ring and the text, dot and line stay white when the dial is disabled.
    QTest::newRow("Dot, disabled keeps its colour") << QMyDial::Dot << QMyDial::Normal << 100 << false << -60.0;
    QTest::newRow("Line, Normal max") << QMyDial::Line << QMyDial::Normal << 100 << true << -60.0;
    QTest::newRow("Line, Inverted mid") << QMyDial::Line << QMyDial::Inverted << 50 << true << 90.0;
    QTest::newRow("Line, Centered max") << QMyDial::Line << QMyDial::Centered << 100 << true << -60.0;
    QTest::newRow("Line, disabled keeps its colour") << QMyDial::Line << QMyDial::Centered << 0 << false << 240.0;
}

void TestQMyDial::indicatorMarks()
{
    QFETCH(QMyDial::IndicatorMode, indicator);
    QFETCH(QMyDial::Mode, mode);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(double, degrees);

    auto dial = makeDial(0, 100, value, mode);
    dial->setIndicatorMode(indicator);
    dial->setEnabled(enabled);
    const QImage image = renderWidget(dial.get());
    const QColor white(Qt::white);
    if (indicator == QMyDial::Dot) {
        // Centre of the dot: s / 4 = 25 from the centre, radius 25 / 3.
        QCOMPARE(pixel(image, polar(degrees, 25)), white);
        // The dot covers the radii 16.7 to 33.3, so 20 is still inside it. The opposite point
        // checked next must be background, which rules out a mark at the wrong end.
        QCOMPARE(pixel(image, polar(degrees, 20)), white);
        QCOMPARE(pixel(image, polar(degrees + 180, 25)), Colors::Window);
    } else {
        // The line runs from 100 / 2.5 - 2 = 38 to 100 / 5 = 20.
        for (double r : {22.0, 29.0, 36.0})
            QCOMPARE(pixel(image, polar(degrees, r)), white);
        // Radius 12 lies short of the line's inner end at 20, so a line drawn from the centre
        // would fail here.
        QCOMPARE(pixel(image, polar(degrees, 12)), Colors::Window);
        QCOMPARE(pixel(image, polar(degrees + 180, 29)), Colors::Window);
    }
}

void TestQMyDial::textColour_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

void TestQMyDial::textColour()
{
    QFETCH(bool, enabled);

    auto dial = makeDial(0, 127, 88, QMyDial::Normal);
    QFont font = dial->font();
    // A fixed pixel size keeps the digits from depending on the platform's default font.
    font.setPixelSize(24);
    dial->setFont(font);
    dial->setEnabled(enabled);
    const QImage image = renderWidget(dial.get());

    int textLike = 0;
    int disabledLike = 0;
    for (int y = 25; y < 95; ++y) {
        for (int x = 25; x < 95; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Glyph edges are blended with the background, so a pixel counts when its colour is
            // close enough, not only when it is equal.
            if (colorDistance(c, Colors::Text) < 30)
                ++textLike;
            if (colorDistance(c, Colors::DisabledButtonText) < 30)
                ++disabledLike;
        }
    }
    if (enabled) {
        QVERIFY(textLike > 10);
        QCOMPARE(disabledLike, 0);
    } else {
        QVERIFY(disabledLike > 10);
        QCOMPARE(textLike, 0);
    }
}

void TestQMyDial::coloursTakenAtConstructionAndPaintTime()
{
    const QPalette original = QApplication::palette();
    // Only Highlight and Mid differ from the original, in colours that no other test expects.
    QPalette first = original;
    first.setColor(QPalette::All, QPalette::Highlight, QColor(10, 200, 10));
    first.setColor(QPalette::All, QPalette::Mid, QColor(200, 200, 10));
    QApplication::setPalette(first);
    // At the maximum an inverted dial shows only its track, and the second dial shows its value
    // colour at 180 degrees. Together they let one sample point cover both stored colours.
    auto dial = makeDial(0, 100, 100, QMyDial::Inverted);
    auto dial2 = makeDial(0, 100, 50, QMyDial::Normal);
    QCOMPARE(dial->valueColor(), QColor(10, 200, 10));
    QCOMPARE(dial->trackColor(), QColor(200, 200, 10));

    // A later palette changes only what is taken at paint time.
    QApplication::setPalette(original);
    QImage image = renderWidget(dial.get());
    QCOMPARE(pixel(image, polar(180, kRingMiddle)), QColor(200, 200, 10));
    image = renderWidget(dial2.get());
    QCOMPARE(pixel(image, polar(180, kRingMiddle)), QColor(10, 200, 10));
    // The colours of the disabled state are not stored: they come from the palette just restored,
    // although the dial was built under the other one.
    dial2->setEnabled(false);
    image = renderWidget(dial2.get());
    QCOMPARE(pixel(image, polar(180, kRingMiddle)), Colors::DisabledButtonText);
    QCOMPARE(pixel(image, polar(0, kRingMiddle)), Colors::DisabledMid);

    // setValueColor replaces the colour taken at construction.
    dial2->setEnabled(true);
    dial2->setValueColor(Qt::yellow, false);
    image = renderWidget(dial2.get());
    QCOMPARE(pixel(image, polar(180, kRingMiddle)), QColor(Qt::yellow));
}

void TestQMyDial::focusFrame()
{
    QWidget window;
    window.resize(300, 150);
    // The window owns both dials and deletes them.
    auto *withFocus = new QMyDial(&window);
    withFocus->setGeometry(0, 0, kSide, kSide);
    withFocus->setFocusPolicy(Qt::StrongFocus);
    // This one keeps the default policy and never gets the focus, so it serves as the comparison.
    auto *without = new QMyDial(&window);
    without->setGeometry(150, 0, kSide, kSide);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    withFocus->setFocus();
    QTRY_VERIFY(withFocus->hasFocus());

    // Counts dark pixels in rows 1 to 3, leaving out the corners. These rows lie within the margin
    // of 10, which the ring does not reach, so anything dark there belongs to the focus frame.
    auto darkOnTopEdge = [](const QImage &image) {
        int dark = 0;
        for (int y = 1; y <= 3; ++y)
            for (int x = 5; x < kSide - 5; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() < 150 && c.green() < 150 && c.blue() < 150)
                    ++dark;
            }
        return dark;
    };
    // 330 pixels are scanned. The low threshold leaves room for a frame that is thin or dotted,
    // while the dial without focus must have none.
    QVERIFY(darkOnTopEdge(renderWidget(withFocus)) > 20);
    QCOMPARE(darkOnTopEdge(renderWidget(without)), 0);
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included after
// it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestQMyDial)
#include "tst_qmydial.moc"
