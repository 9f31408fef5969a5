/*
 * Feeds synthetic mouse events to a slider widget and checks its value, signals, geometry and
 * painted pixels. For the table-driven tests, Qt Test runs the _data slot first and then its
 * partner once per row, with QFETCH reading the columns by name. Each run builds its own slider,
 * so no value or pressed state carries over; only the application palette is shared.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "qmyslider.h"
#include "sliderprobes.h"

using namespace SliderProbes;

class TestQMySlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pointerMapsToValue_data();
    void pointerMapsToValue();
    void pressAndRelease();
    void disabledIgnoresInput();
    void noHeightIgnoresMoves();
    void geometry_data();
    void geometry();
    void painting_data();
    void painting();
};

void TestQMySlider::initTestCase()
{
    // Runs once before the other slots, so every slider is created under this palette. The colours
    // painting() expects are literals and do not come from it.
    QApplication::setPalette(distinctivePalette());
}

// Height 200: the value is maximum - span x (y / height), truncated.
void TestQMySlider::pointerMapsToValue_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("value");

    QTest::newRow("top") << 0 << 127 << 0 << 127;
    // 127 - 127 x 100 / 200 is 63.5, truncated to 63.
    QTest::newRow("middle") << 0 << 127 << 100 << 63;
    QTest::newRow("quarter") << 0 << 100 << 50 << 75;
    QTest::newRow("bottom") << 0 << 127 << 200 << 0;
    // Unlimited, y -10 would give 133.35 and y 250 would give -31.75; the results are held at 127
    // and 0.
    QTest::newRow("above the top is limited") << 0 << 127 << -10 << 127;
    QTest::newRow("below the bottom is limited") << 0 << 127 << 250 << 0;
    // A range ending at 0 maps across its span instead of collapsing.
    QTest::newRow("range ending at 0, middle") << -100 << 0 << 100 << -50;
    QTest::newRow("range ending at 0, bottom") << -100 << 0 << 200 << -100;
    QTest::newRow("offset range, middle") << 100 << 200 << 100 << 150;
}

void TestQMySlider::pointerMapsToValue()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, y);
    QFETCH(int, value);

    QMySlider slider;
    slider.resize(60, 200);
    slider.setRange(min, max);
    // Starts one above the minimum, a value no row expects, so the move has to change it. The spy
    // is attached afterwards and does not count this call.
    slider.setValue(min == 0 ? 1 : min + 1, false, false);
    QSignalSpy spy(&slider, &QMyAbstractSlider::valueChanged);
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(30, y));
    // The move sets the value; a press alone leaves it, as pressAndRelease() shows, so the single
    // emission belongs to the move.
    sendMouse(&slider, QEvent::MouseMove, QPointF(30, y));
    QCOMPARE(slider.value(), value);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), value);
}

void TestQMySlider::pressAndRelease()
{
    QMySlider slider;
    slider.resize(60, 200);
    slider.setValue(40);
    QSignalSpy pressed(&slider, &QMyAbstractSlider::sliderPressed);
    QSignalSpy released(&slider, &QMyAbstractSlider::sliderReleased);
    QSignalSpy changed(&slider, &QMyAbstractSlider::valueChanged);
    // Pressing near the top must not make the value jump there: without a move it stays at 40 and
    // valueChanged is silent.
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(30, 10));
    QCOMPARE(slider.isPressed(), true);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(slider.value(), 40);
    sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(30, 10));
    QCOMPARE(slider.isPressed(), false);
    QCOMPARE(released.count(), 1);
    QCOMPARE(changed.count(), 0);
}

void TestQMySlider::disabledIgnoresInput()
{
    QMySlider slider;
    slider.resize(60, 200);
    slider.setValue(40);
    slider.setEnabled(false);
    // The spies are attached after the setup, so their counts of 0 speak for the mouse events
    // alone.
    QSignalSpy pressed(&slider, &QMyAbstractSlider::sliderPressed);
    QSignalSpy changed(&slider, &QMyAbstractSlider::valueChanged);
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(30, 10));
    sendMouse(&slider, QEvent::MouseMove, QPointF(30, 10));
    QCOMPARE(slider.isPressed(), false);
    QCOMPARE(slider.value(), 40);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestQMySlider::noHeightIgnoresMoves()
{
    QMySlider slider;
    // With height 0 the y / height of the mapping has no usable result, so a move must leave the
    // value alone and emit nothing.
    slider.resize(60, 0);
    slider.setValue(40);
    QSignalSpy changed(&slider, &QMyAbstractSlider::valueChanged);
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(30, 10));
    sendMouse(&slider, QEvent::MouseMove, QPointF(30, 10));
    QCOMPARE(slider.value(), 40);
    QCOMPARE(changed.count(), 0);
    // Painting at no height does not fail either.
    slider.resize(60, 1);
    QImage image(60, 1, QImage::Format_ARGB32);
    slider.render(&image);
}

// 60 x 200: groove x 26, level bar up from y 192 over at most 184 pixels,
// handle 44 x 30 at x 8 travelling 154 pixels.
void TestQMySlider::geometry_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QRect>("handle");

    QTest::newRow("0..127 at 0") << 0 << 127 << 0 << QRect(26, 192, 8, 0) << QRect(8, 162, 44, 30);
    // The bar is 184 x 64 / 127 = 92.7 high, cut to 92, so it starts at 192 - 92 = 100. The handle
    // rises 154 x 64 / 127 = 77.6, cut to 77, from 162 to 85.
    QTest::newRow("0..127 at 64") << 0 << 127 << 64 << QRect(26, 100, 8, 92) << QRect(8, 85, 44, 30);
    QTest::newRow("0..127 at 127") << 0 << 127 << 127 << QRect(26, 8, 8, 184) << QRect(8, 8, 44, 30);
    // The position counts from the minimum: -50 is 50 steps into a span of 100, which gives 92 and
    // 77 again.
    QTest::newRow("-100..0 at -50") << -100 << 0 << -50 << QRect(26, 100, 8, 92) << QRect(8, 85, 44, 30);
    QTest::newRow("-100..0 at 0") << -100 << 0 << 0 << QRect(26, 8, 8, 184) << QRect(8, 8, 44, 30);
    QTest::newRow("-100..0 at -100") << -100 << 0 << -100 << QRect(26, 192, 8, 0) << QRect(8, 162, 44, 30);
}

void TestQMySlider::geometry()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(QRect, bar);
    QFETCH(QRect, handle);

    QMySlider slider;
    slider.resize(60, 200);
    slider.setRange(min, max);
    slider.setValue(value);
    QCOMPARE(slider.value(), value);
    QCOMPARE(slider.levelBarRect(), bar);
    QCOMPARE(slider.handleRect(), handle);
    // Rendering the range that ends at 0 does not divide by zero.
    renderWidget(&slider);
}

void TestQMySlider::painting_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("pressed");
    QTest::newRow("plain") << false << false;
    QTest::newRow("selected") << true << false;
    QTest::newRow("pressed") << false << true;
}

void TestQMySlider::painting()
{
    QFETCH(bool, selected);
    QFETCH(bool, pressed);

    QMySlider slider;
    slider.resize(60, 200);
    slider.setValue(64);
    slider.select(selected);
    if (pressed)
        sendMouse(&slider, QEvent::MouseButtonPress, QPointF(30, 100));
    const QImage image = renderWidget(&slider);

    const QColor body(50, 50, 50);
    const QColor yellow(Qt::yellow);
    // x 6 lies between the left edge and the groove at 26, while x 2 is near enough to the edge to
    // turn yellow on selection. The point (10, 100) is left of the groove but inside the handle,
    // which at 64 of 127 covers y 85 to 114.
    QCOMPARE(image.pixelColor(6, 50), body);
    QCOMPARE(image.pixelColor(2, 50), selected ? yellow : body);
    QCOMPARE(image.pixelColor(30, 20), QColor(80, 80, 80)); // groove above the bar
    QCOMPARE(image.pixelColor(30, 150), yellow);            // level bar
    QCOMPARE(image.pixelColor(10, 100), pressed ? QColor(255, 255, 0) : QColor(80, 80, 80));
}

QTEST_MAIN(TestQMySlider)
#include "tst_qmyslider.moc"
