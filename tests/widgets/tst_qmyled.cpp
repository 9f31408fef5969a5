/*
 * Checks a round indicator light whose brightness, limited to 0 to 1, blends an off colour into an
 * on colour and can pulse by animation. Two flags of the setter decide whether it repaints and
 * whether it emits brightnessChanged; writing the property does both. Painting is checked through
 * recorded draw operations and through the pixels of a grabbed image. The pulse is checked by
 * finding the animation group among the LED's children and reading its state while the LED is
 * started, hidden and shown. Expected colours come from a palette installed before the first test.
 */
#include <QApplication>
#include <QEasingCurve>
#include <QImage>
#include <QPalette>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QtTest>

#include "paintrecorder.h"
#include "qmyled.h"

namespace {

const QColor kWindow(255, 255, 255);
const QColor kBase(40, 80, 120);
const QColor kHighlight(200, 100, 0);
const QColor kDisabledBase(80, 40, 120);
// Appears in no expected value: a disabled LED shades with the disabled Base colour, so painting
// with this one would make a row fail.
const QColor kDisabledHighlight(1, 2, 3);

// The fill colour of the LED's circle as painted.
QColor fillColour(QMyLed *led)
{
    const QList<PaintOp> ops = PaintRecorder::record(led);
    // Anything but exactly one draw operation gives an invalid colour, which matches no expected
    // fill, so extra or missing painting fails the comparison as well.
    return ops.size() == 1 ? ops.first().brush.color() : QColor();
}

} // namespace

class TestQMyLed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void setBrightnessLimits_data();
    void setBrightnessLimits();
    void brightnessProperty();
    void updateFlag();

    void circleGeometry_data();
    void circleGeometry();
    void circleCentredInPixels_data();
    void circleCentredInPixels();

    void colours_data();
    void colours();

    void stillUntilStarted();
    void blinkAnimations();
    void blinksWhileHidden();
    void restsWhileHidden_data();
    void restsWhileHidden();
    void restingSwitchedOnAndOff();
};

// QtTest runs this once before the other slots, so each LED is created under this palette. The
// colours differ from one another, which lets a test tell which role was painted.
void TestQMyLed::initTestCase()
{
    QPalette pal;
    pal.setColor(QPalette::Window, kWindow);
    pal.setColor(QPalette::Base, kBase);
    pal.setColor(QPalette::Highlight, kHighlight);
    pal.setColor(QPalette::Disabled, QPalette::Base, kDisabledBase);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, kDisabledHighlight);
    QApplication::setPalette(pal);
}

void TestQMyLed::setBrightnessLimits_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("above 1") << 1.5 << 1.0;
    QTest::newRow("below 0") << -0.2 << 0.0;
    QTest::newRow("1") << 1.0 << 1.0;
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("inside") << 0.375 << 0.375;
    QTest::newRow("far above") << 1e9 << 1.0;
}

void TestQMyLed::setBrightnessLimits()
{
    QFETCH(double, value);
    QFETCH(double, stored);

    QMyLed led;
    // Each part starts from 0.5, a value no row expects, so a call that stores nothing cannot pass
    // by chance.
    led.setBrightness(0.5, false, false);
    QSignalSpy spy(&led, &QMyLed::brightnessChanged);

    // Without the signal flag the value is stored silently.
    led.setBrightness(value, false, false);
    QCOMPARE(led.brightness(), stored);
    QCOMPARE(spy.count(), 0);

    // With it the limited value is emitted.
    led.setBrightness(0.5, false, false);
    led.setBrightness(value, false, true);
    QCOMPARE(led.brightness(), stored);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), stored);

    // Defaults: update and signal set.
    spy.clear();
    // Silent on purpose: a signal from this reset would make the count below 2 instead of 1.
    led.setBrightness(0.5, false, false);
    led.setBrightness(value);
    QCOMPARE(led.brightness(), stored);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), stored);
}

void TestQMyLed::brightnessProperty()
{
    QMyLed led;
    QSignalSpy spy(&led, &QMyLed::brightnessChanged);

    QCOMPARE(led.property("brightness").toDouble(), 0.0);
    // Property writes are limited like direct calls and emit the limited value: 1.5 is stored and
    // signalled as 1.0. An animation relies on this, as it sets the brightness by property name.
    QVERIFY(led.setProperty("brightness", 1.5));
    QCOMPARE(led.brightness(), 1.0);
    QCOMPARE(led.property("brightness").toDouble(), 1.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 1.0);

    QVERIFY(led.setProperty("brightness", 0.25));
    QCOMPARE(led.brightness(), 0.25);
    QCOMPARE(spy.count(), 2);
}

void TestQMyLed::updateFlag()
{
    QMyLed led;
    led.resize(30, 30);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    // Lets the paint events caused by showing the widget pass before the counter is installed;
    // otherwise they would be counted too.
    QCoreApplication::processEvents();

    PaintCounter counter;
    led.installEventFilter(&counter);
    led.setBrightness(0.3, false, false);
    QCOMPARE(counter.paints, 0);
    led.setBrightness(0.6, true, false);
    // No events are processed between the call and this check, so the paint has to happen inside
    // setBrightness(). A merely scheduled update would leave the count at 0.
    QCOMPARE(counter.paints, 1);
    // The property (and so every animation step) repaints.
    led.setProperty("brightness", 0.9);
    QCOMPARE(counter.paints, 2);
}

void TestQMyLed::circleGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("circle");

    // side = min(w - 4, h - 4); left = (w - side) / 2, top = (h - side) / 2.
    QTest::newRow("12 x 12") << QSize(12, 12) << QRectF(2, 2, 8, 8);
    QTest::newRow("20 x 12, centred at (10, 6)") << QSize(20, 12) << QRectF(6, 2, 8, 8);
    QTest::newRow("12 x 20") << QSize(12, 20) << QRectF(2, 6, 8, 8);
    QTest::newRow("odd 21 x 13") << QSize(21, 13) << QRectF(6, 2, 9, 9);
    QTest::newRow("odd 15 x 15") << QSize(15, 15) << QRectF(2, 2, 11, 11);
    // side = min(18, 11) = 11 and left = (22 - 11) / 2 = 5.5, which whole-number division cuts to
    // 5. The right margin is then one pixel wider than the left.
    QTest::newRow("odd side in even widget") << QSize(22, 15) << QRectF(5, 2, 11, 11);
    QTest::newRow("even side in odd widget") << QSize(17, 14) << QRectF(3, 2, 10, 10);
}

void TestQMyLed::circleGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, circle);

    QMyLed led;
    led.resize(size);
    const QList<PaintOp> ops = PaintRecorder::record(&led);
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops.first().kind, PaintOp::Ellipse);
    QCOMPARE(ops.first().rect, circle);
    QCOMPARE(ops.first().pen.color(), QColor(Qt::black));
    QCOMPARE(ops.first().pen.widthF(), 1.0);
    QVERIFY(ops.first().antialiased);
}

void TestQMyLed::circleCentredInPixels_data()
{
    // Width and height are both odd or both even in these rows, so the space around the circle
    // splits into equal halves. A mixed size such as 22 x 15 cannot be centred on whole pixels and
    // does not belong here.
    QTest::addColumn<QSize>("size");
    QTest::newRow("21 x 13") << QSize(21, 13);
    QTest::newRow("15 x 15") << QSize(15, 15);
    QTest::newRow("20 x 12") << QSize(20, 12);
    QTest::newRow("31 x 17") << QSize(31, 17);
}

void TestQMyLed::circleCentredInPixels()
{
    // The painted circle leaves equal margins on opposite sides.
    QFETCH(QSize, size);

    QMyLed led;
    led.resize(size);
    led.setBrightness(1.0, false, false);
    const QImage image = led.grab().toImage();
    // The loops index the image by widget pixels, which holds only if the grab is not scaled.
    QCOMPARE(image.size(), size);

    // Start values are beyond the opposite edges, so an image without a painted pixel leaves right
    // below left and fails the check after the loops.
    int left = size.width(), right = -1, top = size.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != kWindow) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    QVERIFY(right >= left);
    // Compares the empty columns on both sides: at width 21, a leftmost painted column of 5
    // requires 15 as the rightmost, since 20 - 15 = 5.
    QCOMPARE(left, size.width() - 1 - right);
    QCOMPARE(top, size.height() - 1 - bottom);
    // The centre pixel holds the on colour.
    QCOMPARE(image.pixelColor(size.width() / 2, size.height() / 2), kHighlight);
}

void TestQMyLed::colours_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<double>("brightness");
    QTest::addColumn<QColor>("fill");

    // Colours darkened by a factor of 200 (half the value).
    const QColor highlightDark(100, 50, 0);
    const QColor disabledBaseDark(40, 20, 60);

    QTest::newRow("new, off: Base") << "" << 0.0 << kBase;
    QTest::newRow("new, on: Highlight") << "" << 1.0 << kHighlight;
    // 40 + 160 x 0.25 = 80; 80 + 20 x 0.25 = 85; 120 - 120 x 0.25 = 90.
    QTest::newRow("new, quarter") << "" << 0.25 << QColor(80, 85, 90);
    // 40 + 160 x 0.3 = 88; 80 + 20 x 0.3 = 86; 120 - 120 x 0.3 = 84.
    QTest::newRow("new, 0.3") << "" << 0.3 << QColor(88, 86, 84);
    // Truncation toward zero: 40 + 160 x 0.1 = 56, 80 + 2 = 82, 120 - 12 = 108;
    // at 0.0125: 42, 80.25 -> 80, 118.5 -> 118.
    QTest::newRow("new, truncated") << "" << 0.0125 << QColor(42, 80, 118);

    QTest::newRow("disabled, off") << "d" << 0.0 << disabledBaseDark;
    QTest::newRow("disabled, on") << "d" << 1.0 << kDisabledBase;
    // 40 + 40 x 0.5 = 60, 20 + 20 x 0.5 = 30, 60 + 60 x 0.5 = 90.
    QTest::newRow("disabled, half") << "d" << 0.5 << QColor(60, 30, 90);
    QTest::newRow("re-enabled, off") << "de" << 0.0 << highlightDark;
    QTest::newRow("re-enabled, on") << "de" << 1.0 << kHighlight;
    // 100 + 100 x 0.75 = 175, 50 + 50 x 0.75 = 87.5 -> 87, 0.
    QTest::newRow("re-enabled, 0.75") << "de" << 0.75 << QColor(175, 87, 0);
    QTest::newRow("parent disabled, on") << "p" << 1.0 << kDisabledBase;
    QTest::newRow("parent re-enabled, off") << "pq" << 0.0 << highlightDark;
    QTest::newRow("disabled twice, off") << "deded" << 0.0 << disabledBaseDark;
    // Brightness beyond the range paints the limited colour.
    QTest::newRow("over full brightness") << "de" << 7.0 << kHighlight;
}

void TestQMyLed::colours()
{
    QFETCH(QString, steps);
    QFETCH(double, brightness);
    QFETCH(QColor, fill);

    QWidget parent;
    // A child, so that the steps p and q can switch it through its parent while d and e switch it
    // directly. The parent deletes it.
    auto *led = new QMyLed(&parent);
    led->resize(16, 16);
    for (const QChar step : steps) {
        if (step == QLatin1Char('d'))
            led->setEnabled(false);
        else if (step == QLatin1Char('e'))
            led->setEnabled(true);
        else if (step == QLatin1Char('p'))
            parent.setEnabled(false);
        else if (step == QLatin1Char('q'))
            parent.setEnabled(true);
    }
    // Set after the steps, with no repaint and no signal; fillColour() then does the painting
    // itself.
    led->setBrightness(brightness, false, false);
    QCOMPARE(fillColour(led), fill);
}

void TestQMyLed::stillUntilStarted()
{
    QMyLed led;
    QSignalSpy spy(&led, &QMyLed::brightnessChanged);
    QTest::qWait(150);
    QCOMPARE(led.brightness(), 0.0);
    QCOMPARE(spy.count(), 0);
    auto *group = led.findChild<QSequentialAnimationGroup *>();
    QVERIFY(group);
    // The group exists from construction but must not run before startBlinking(). The wait gives a
    // wrongly started animation time to emit.
    QCOMPARE(group->state(), QAbstractAnimation::Stopped);
}

void TestQMyLed::blinkAnimations()
{
    QMyLed led;
    const QList<QSequentialAnimationGroup *> groups =
        led.findChildren<QSequentialAnimationGroup *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(groups.size(), 1);
    QSequentialAnimationGroup *group = groups.first();
    QCOMPARE(group->loopCount(), -1);
    QCOMPARE(group->animationCount(), 2);

    // Rise and fall last 1000 ms each, so one pulse takes two seconds. Each half starts at the
    // value where the other ends, so the endless loop has no jump in brightness.
    const double from[2] = {0.0, 1.0};
    const double to[2] = {1.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        auto *animation = qobject_cast<QPropertyAnimation *>(group->animationAt(i));
        QVERIFY(animation);
        QCOMPARE(animation->parent(), group);
        QCOMPARE(animation->targetObject(), &led);
        QCOMPARE(animation->propertyName(), QByteArray("brightness"));
        QCOMPARE(animation->duration(), 1000);
        QCOMPARE(animation->startValue().toDouble(), from[i]);
        QCOMPARE(animation->endValue().toDouble(), to[i]);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::InOutSine);
    }
    // An endless loop has no total length, which Qt reports as -1.
    QCOMPARE(group->totalDuration(), -1);

    led.startBlinking();
    QCOMPARE(group->state(), QAbstractAnimation::Running);
}

void TestQMyLed::blinksWhileHidden()
{
    // The window's LEDs are hidden and blink unseen: the brightness keeps
    // rising and falling.
    QMyLed led;
    led.resize(12, 12);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    led.hide();
    QVERIFY(!led.isVisible());

    QList<double> values;
    connect(&led, &QMyLed::brightnessChanged, &led, [&](double b) { values.append(b); });
    led.startBlinking();

    // Up to (near) full brightness and back down again, all while hidden.
    auto risenAndFallen = [&] {
        // Looks for the highest value, then for one below 0.5 after it: 0.2, 0.95, 0.4 passes,
        // while 0.2, 0.4, 0.95 does not yet. The list must not be empty, because the iterator is
        // dereferenced; the caller tests isEmpty() first for that reason.
        const qsizetype peak = values.indexOf(*std::max_element(values.cbegin(), values.cend()));
        return values.at(peak) > 0.9
               && std::any_of(values.cbegin() + peak, values.cend(), [](double b) { return b < 0.5; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!values.isEmpty() && risenAndFallen(), 5000);
    QVERIFY(!led.isVisible());
    for (double b : values)
        QVERIFY(b >= 0.0 && b <= 1.0);
    QCOMPARE(led.brightness(), values.last());
}

void TestQMyLed::restsWhileHidden_data()
{
    QTest::addColumn<bool>("throughParent");
    QTest::newRow("LED hidden") << false;
    QTest::newRow("parent hidden") << true;
}

void TestQMyLed::restsWhileHidden()
{
    // A resting LED that is not visible has its pulse paused: no animation
    // runs, so no timer ticks for it. Shown, it goes on where it stopped.
    QFETCH(bool, throughParent);

    QWidget parent;
    parent.resize(40, 40);
    auto *led = new QMyLed(&parent);
    led->resize(12, 12);
    auto *group = led->findChild<QSequentialAnimationGroup *>();
    QVERIFY(group);
    led->setRestWhileHidden(true);
    QVERIFY(led->restsWhileHidden());

    // Started before its window is ever shown: nothing runs.
    led->startBlinking();
    // The request to blink is remembered rather than dropped: showing the parent below starts the
    // group without another call to startBlinking().
    QCOMPARE(group->state(), QAbstractAnimation::Stopped);

    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QVERIFY(led->isVisible());
    QCOMPARE(group->state(), QAbstractAnimation::Running);
    QSignalSpy spy(led, &QMyLed::brightnessChanged);
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 2, 5000);

    if (throughParent)
        parent.hide();
    else
        led->hide();
    QVERIFY(!led->isVisible());
    // Paused and not Stopped, because a paused group keeps its current time and can go on from
    // there.
    QCOMPARE(group->state(), QAbstractAnimation::Paused);
    const int pausedAt = group->currentTime();
    const double brightness = led->brightness();
    spy.clear();
    // Events of the paused time change nothing.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(group->currentTime(), pausedAt);

    if (throughParent)
        parent.show();
    else
        led->show();
    QVERIFY(led->isVisible());
    QCOMPARE(group->state(), QAbstractAnimation::Running);
    // Read right after showing, before further events are processed, so the time must still be
    // that of the pause. A restart from the beginning would show up here.
    QCOMPARE(group->currentTime(), pausedAt);
    QCOMPARE(led->brightness(), brightness);
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 2, 5000);
    QVERIFY(group->currentTime() != pausedAt);
}

void TestQMyLed::restingSwitchedOnAndOff()
{
    // The window's hidden LEDs: blinking, hidden, then told to rest and back.
    QMyLed led;
    auto *group = led.findChild<QSequentialAnimationGroup *>();
    QVERIFY(group);
    led.startBlinking();
    QCOMPARE(group->state(), QAbstractAnimation::Running);

    // The LED was never shown, so it counts as hidden and the switch must pause the running group
    // at once, without waiting for a hide event.
    led.setRestWhileHidden(true);
    QCOMPARE(group->state(), QAbstractAnimation::Paused);
    led.setRestWhileHidden(false);
    QCOMPARE(group->state(), QAbstractAnimation::Running);

    // An LED that does not blink stays still whatever its visibility.
    QMyLed still;
    auto *stillGroup = still.findChild<QSequentialAnimationGroup *>();
    // Neither becoming visible nor switching the rest mode may start a pulse that startBlinking()
    // did not ask for.
    still.setRestWhileHidden(true);
    still.resize(12, 12);
    still.show();
    QVERIFY(QTest::qWaitForWindowExposed(&still));
    QCOMPARE(stillGroup->state(), QAbstractAnimation::Stopped);
    still.setRestWhileHidden(false);
    QCOMPARE(stillGroup->state(), QAbstractAnimation::Stopped);
}

QTEST_MAIN(TestQMyLed)
#include "tst_qmyled.moc"
