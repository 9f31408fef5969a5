/*
 * Checks the state that QMyAbstractSlider keeps (value, range, displayed scale, pressed and
 * selected flags) and how its setters report a change. Many setters take flags that control
 * repainting and, for setValue, the signal, so the table tests compare three things: the stored
 * numbers, the valueChanged emissions and whether a paint event followed. Such a test prepares the
 * slider silently, shows it, and only then attaches the counter and the spy, so that what they
 * record comes from the call under test. The remaining tests cover the slots' registration by
 * name, the scale conversion and mouse presses.
 */
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include "qmyabstractslider.h"
#include "sliderprobes.h"

using namespace SliderProbes;

// The "emitted" column in setValue_data holds this type, and Qt Test stores column values through
// the meta-type system.
Q_DECLARE_METATYPE(QList<int>)

class TestQMyAbstractSlider : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void slotFormsRegistered_data();
    void slotFormsRegistered();
    void shortFormsDefaultTheFlagsToTrue();

    void setValue_data();
    void setValue();
    void setMin_data();
    void setMin();
    void setMax_data();
    void setMax();
    void setRange_data();
    void setRange();

    void storingSetters_data();
    void storingSetters();

    void displayedValue_data();
    void displayedValue();

    void pressAndRelease();
    void disabledIgnoresPressAndRelease();
};

void TestQMyAbstractSlider::initialState()
{
    // Without arguments the id is -1; the second slider shows that a given id is kept.
    QMyAbstractSlider plain;
    QCOMPARE(plain.id(), -1);
    QMyAbstractSlider slider(nullptr, 7);
    QCOMPARE(slider.id(), 7);
    QCOMPARE(slider.isSelected(), false);
    QCOMPARE(slider.isPressed(), false);
    QCOMPARE(slider.singleStep(), 1);
    QCOMPARE(slider.value(), 0);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), 127);
    QCOMPARE(slider.displayedMinimum(), 0.0);
    QCOMPARE(slider.displayedMaximum(), 127.0);
    QCOMPARE(slider.displayedDecimals(), uchar(0));
    QCOMPARE(slider.suffix(), QString());
}

void TestQMyAbstractSlider::slotFormsRegistered_data()
{
    QTest::addColumn<QByteArray>("signature");
    // moc registers a slot with default arguments once for each shorter form. String-based
    // connections and invokeMethod look these up by exact signature, so losing a default would
    // break them at run time, not at compile time.
    const char *slotSignatures[] = {
        "setValue(int)", "setValue(int,bool)", "setValue(int,bool,bool)",
        "setMin(int)", "setMin(int,bool)", "setMax(int)", "setMax(int,bool)",
        "setRange(int,int)", "setRange(int,int,bool)", "setSingleStep(int)", "select(bool)",
        "setDisplayedMin(double)", "setDisplayedMin(double,bool)",
        "setDisplayedMax(double)", "setDisplayedMax(double,bool)",
        "setDisplayedRange(double,double)", "setDisplayedRange(double,double,bool)",
        "setDisplayedDecimals(uchar)", "setDisplayedDecimals(uchar,bool)",
        "setSuffix(QString)", "setSuffix(QString,bool)",
    };
    for (const char *s : slotSignatures)
        QTest::newRow(s) << QByteArray(s);
    for (const char *s : {"sliderPressed()", "sliderReleased()", "valueChanged(int)"})
        QTest::newRow(s) << QByteArray(s);
}

void TestQMyAbstractSlider::slotFormsRegistered()
{
    QFETCH(QByteArray, signature);
    const QMetaObject &mo = QMyAbstractSlider::staticMetaObject;
    // indexOfMethod compares text, so the signature is normalised first; it returns -1 when
    // nothing matches.
    const int index = mo.indexOfMethod(QMetaObject::normalizedSignature(signature.constData()));
    QVERIFY2(index >= 0, signature.constData());
    const QMetaMethod method = mo.method(index);
    // Signals are told from slots by these prefixes, which no slot in the table shares. A new
    // signal row needs a name that one of them covers.
    if (signature.startsWith("slider") || signature.startsWith("valueChanged"))
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
    else
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
    QCOMPARE(method.access(), QMetaMethod::Public);
}

void TestQMyAbstractSlider::shortFormsDefaultTheFlagsToTrue()
{
    QMyAbstractSlider slider;
    QSignalSpy spy(&slider, &QMyAbstractSlider::valueChanged);
    // Called by name, so the one-argument form itself is used and not a default filled in by the
    // C++ compiler.
    QVERIFY(QMetaObject::invokeMethod(&slider, "setValue", Q_ARG(int, 42)));
    QCOMPARE(slider.value(), 42);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 42);
    // The second argument controls repainting, not the signal, so the count still rises to 2.
    QVERIFY(QMetaObject::invokeMethod(&slider, "setValue", Q_ARG(int, 43), Q_ARG(bool, false)));
    QCOMPARE(spy.count(), 2);
    // With the third argument false the value changes to 44 but the count stays at 2.
    QVERIFY(QMetaObject::invokeMethod(&slider, "setValue", Q_ARG(int, 44), Q_ARG(bool, true),
                                      Q_ARG(bool, false)));
    QCOMPARE(slider.value(), 44);
    QCOMPARE(spy.count(), 2);
    QVERIFY(QMetaObject::invokeMethod(&slider, "setRange", Q_ARG(int, -5), Q_ARG(int, 5)));
    QCOMPARE(slider.minimum(), -5);
    QCOMPARE(slider.maximum(), 5);
}

// Value setter: the equality test comes before the limiting.
void TestQMyAbstractSlider::setValue_data()
{
    // The columns min to signal are the input; value, emitted and repaint are what the call must
    // leave behind.
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("signal");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<bool>("repaint");

    QTest::newRow("inside") << 0 << 127 << 0 << 64 << true << true << 64 << QList<int>{64} << true;
    // The request equals the current value, so the setter returns early: no signal and no repaint,
    // though both flags are on.
    QTest::newRow("equal does nothing") << 0 << 127 << 127 << 127 << true << true << 127 << QList<int>{} << false;
    // 200 differs from the current 127, so the early return is not taken. The limit then brings it
    // back to 127, and the slider emits and repaints although its value is the same as before.
    QTest::newRow("above, at maximum: repaints and emits") << 0 << 127 << 127 << 200 << true << true << 127 << QList<int>{127} << true;
    QTest::newRow("above limited") << 0 << 127 << 5 << 200 << true << true << 127 << QList<int>{127} << true;
    QTest::newRow("below raised") << 0 << 127 << 5 << -10 << true << true << 0 << QList<int>{0} << true;
    QTest::newRow("below, at minimum") << 0 << 127 << 0 << -1 << true << true << 0 << QList<int>{0} << true;
    // Limits apply to negative ranges too: -100 is raised to -48, and the signal carries the
    // limited value, not the request.
    QTest::newRow("negative range") << -48 << 48 << 0 << -100 << true << true << -48 << QList<int>{-48} << true;
    // The two flags are independent: this row drops the signal and keeps the repaint, the next one
    // does the reverse.
    QTest::newRow("signal off") << 0 << 127 << 0 << 64 << true << false << 64 << QList<int>{} << true;
    QTest::newRow("update off") << 0 << 127 << 0 << 64 << false << true << 64 << QList<int>{64} << false;
    QTest::newRow("both off") << 0 << 127 << 0 << 64 << false << false << 64 << QList<int>{} << false;
    QTest::newRow("signal off, limited") << 0 << 127 << 5 << 300 << true << false << 127 << QList<int>{} << true;
}

void TestQMyAbstractSlider::setValue()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, start);
    QFETCH(int, request);
    QFETCH(bool, update);
    QFETCH(bool, signal);
    QFETCH(int, value);
    QFETCH(QList<int>, emitted);
    QFETCH(bool, repaint);

    QMyAbstractSlider slider;
    slider.resize(60, 60);
    // The range comes first, so that the start value is limited by the row's range and not by the
    // default 0..127.
    slider.setRange(min, max, false);
    slider.setValue(start, false, false);
    QCOMPARE(slider.value(), start);
    QVERIFY(showAndSettle(&slider));
    // Created after the widget has settled, so the paints caused by showing it are not counted.
    PaintCounter paints(&slider);
    QSignalSpy spy(&slider, &QMyAbstractSlider::valueChanged);

    slider.setValue(request, update, signal);

    QCOMPARE(slider.value(), value);
    // The complete list is compared, so a signal sent twice fails the test as well as one with a
    // wrong value.
    QList<int> got;
    for (const auto &args : spy)
        got << args.at(0).toInt();
    QCOMPARE(got, emitted);
    // Comes last because it runs the event loop; rows that expect no repaint wait the full time.
    QCOMPARE(repainted(paints), repaint);
}

// setMin and setMax: the range and the value they leave, no valueChanged,
// and a repaint only with the update flag and a change.
static void checkOneEndOfTheRange(void (QMyAbstractSlider::*setter)(int, bool))
{
    // QFETCH reads the current row by column name, so it works in this helper as long as
    // setMin_data and setMax_data use these same names.
    QFETCH(int, startValue);
    QFETCH(int, request);
    QFETCH(bool, update);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(bool, repaint);

    QMyAbstractSlider slider;
    slider.resize(60, 60);
    // The range stays at its default of 0..127, which the expected numbers in both tables assume.
    slider.setValue(startValue, false, false);
    QVERIFY(showAndSettle(&slider));
    PaintCounter paints(&slider);
    QSignalSpy spy(&slider, &QMyAbstractSlider::valueChanged);

    (slider.*setter)(request, update);

    QCOMPARE(slider.minimum(), min);
    QCOMPARE(slider.maximum(), max);
    QCOMPARE(slider.value(), value);
    // The value may have been moved by the new limit, yet valueChanged must not be emitted. Code
    // that listens to the signal does not learn of such a change.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(repainted(paints), repaint);
}

void TestQMyAbstractSlider::setMin_data()
{
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("repaint");

    // The minimum has to stay below the maximum, so 127 is cut to 127 - 1 = 126. The value 5 is
    // then below the range and is raised to 126.
    QTest::newRow("127 on 0..127 value 5") << 5 << 127 << true << 126 << 127 << 126 << true;
    QTest::newRow("far above the maximum") << 5 << 1000 << true << 126 << 127 << 126 << true;
    // The request equals the current minimum, so nothing is repainted even with the update flag
    // set.
    QTest::newRow("equal does nothing") << 5 << 0 << true << 0 << 127 << 5 << false;
    QTest::newRow("raises the value") << 5 << 10 << true << 10 << 127 << 10 << true;
    QTest::newRow("below the value") << 5 << -10 << true << -10 << 127 << 5 << true;
    // The flag suppresses the repaint alone; minimum and value change exactly as in the "raises
    // the value" row.
    QTest::newRow("update off") << 5 << 10 << false << 10 << 127 << 10 << false;
}

void TestQMyAbstractSlider::setMin()
{
    // A pointer to member carries no default arguments, so the helper passes both the value and
    // the flag.
    checkOneEndOfTheRange(&QMyAbstractSlider::setMin);
}

void TestQMyAbstractSlider::setMax_data()
{
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("repaint");

    // The mirror image of setMin: the maximum stays at least one above the minimum, so 0 becomes 0
    // + 1 = 1 and the value 5 is lowered to 1.
    QTest::newRow("0 on 0..127 value 5") << 5 << 0 << true << 0 << 1 << 1 << true;
    QTest::newRow("far below the minimum") << 5 << -50 << true << 0 << 1 << 1 << true;
    QTest::newRow("equal does nothing") << 100 << 127 << true << 0 << 127 << 100 << false;
    QTest::newRow("lowers the value") << 100 << 50 << true << 0 << 50 << 50 << true;
    // Widening the range leaves the value where it is.
    QTest::newRow("above the value") << 100 << 16383 << true << 0 << 16383 << 100 << true;
    QTest::newRow("update off") << 100 << 50 << false << 0 << 50 << 50 << false;
}

void TestQMyAbstractSlider::setMax()
{
    checkOneEndOfTheRange(&QMyAbstractSlider::setMax);
}

// The expected results show the order of work: minimum, then maximum, then value. For 200..300 on
// 0..127 the minimum is cut to 126 by the old maximum, the maximum becomes 300, and the value 5 is
// raised to 126.
void TestQMyAbstractSlider::setRange_data()
{
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("requestMin");
    QTest::addColumn<int>("requestMax");
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("repaint");

    // The minimum is limited by the old maximum first.
    QTest::newRow("200..300 on 0..127") << 5 << 200 << 300 << true << 126 << 300 << 126 << true;
    // The value 64 lies above the new maximum and is lowered to 48.
    QTest::newRow("bipolar") << 64 << -48 << 48 << true << -48 << 48 << 48 << true;
    QTest::newRow("14 bit") << 64 << 0 << 16383 << true << 0 << 16383 << 64 << true;
    // The minimum 50 fits below the old maximum 127. The requested 20 is then raised to 50 + 1 =
    // 51, and the value 64 is lowered to 51.
    QTest::newRow("maximum below the new minimum") << 64 << 50 << 20 << true << 50 << 51 << 51 << true;
    // Unlike setMin and setMax with an equal request, setRange repaints even when neither end
    // changes.
    QTest::newRow("both unchanged still repaints") << 64 << 0 << 127 << true << 0 << 127 << 64 << true;
    QTest::newRow("update off") << 64 << -48 << 48 << false << -48 << 48 << 48 << false;
}

void TestQMyAbstractSlider::setRange()
{
    QFETCH(int, startValue);
    QFETCH(int, requestMin);
    QFETCH(int, requestMax);
    QFETCH(bool, update);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(bool, repaint);

    QMyAbstractSlider slider;
    slider.resize(60, 60);
    slider.setValue(startValue, false, false);
    QVERIFY(showAndSettle(&slider));
    PaintCounter paints(&slider);
    QSignalSpy spy(&slider, &QMyAbstractSlider::valueChanged);

    slider.setRange(requestMin, requestMax, update);

    QCOMPARE(slider.minimum(), min);
    QCOMPARE(slider.maximum(), max);
    QCOMPARE(slider.value(), value);
    // As with the single-ended setters, a value moved by the new range is not announced.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(repainted(paints), repaint);
}

// Setters that only store: which ones repaint, and that none of them emits.
void TestQMyAbstractSlider::storingSetters_data()
{
    // The number selects the case of the switch in storingSetters(), so rows and cases have to be
    // kept in step.
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("repaint");

    // The calls for 0, 1 and 2 take no update flag, so the column has no influence there.
    // setSingleStep never repaints, and select repaints even when the state stays the same.
    QTest::newRow("setSingleStep") << 0 << true << false;
    QTest::newRow("select true") << 1 << true << true;
    QTest::newRow("select false (unchanged) still repaints") << 2 << true << true;
    QTest::newRow("setDisplayedMin") << 3 << true << true;
    QTest::newRow("setDisplayedMin, update off") << 3 << false << false;
    QTest::newRow("setDisplayedMax") << 4 << true << true;
    QTest::newRow("setDisplayedMax, update off") << 4 << false << false;
    QTest::newRow("setDisplayedRange") << 5 << true << true;
    QTest::newRow("setDisplayedRange, update off") << 5 << false << false;
    QTest::newRow("setDisplayedDecimals") << 6 << true << true;
    QTest::newRow("setDisplayedDecimals, update off") << 6 << false << false;
    QTest::newRow("setSuffix") << 7 << true << true;
    QTest::newRow("setSuffix, update off") << 7 << false << false;
}

void TestQMyAbstractSlider::storingSetters()
{
    QFETCH(int, op);
    QFETCH(bool, update);
    QFETCH(bool, repaint);

    QMyAbstractSlider slider;
    slider.resize(60, 60);
    QVERIFY(showAndSettle(&slider));
    PaintCounter paints(&slider);
    QSignalSpy spy(&slider, &QMyAbstractSlider::valueChanged);

    switch (op) {
    case 0:
        slider.setSingleStep(127);
        QCOMPARE(slider.singleStep(), 127);
        break;
    case 1:
        slider.select(true);
        QCOMPARE(slider.isSelected(), true);
        break;
    case 2:
        slider.select(false);
        QCOMPARE(slider.isSelected(), false);
        break;
    case 3:
        slider.setDisplayedMin(-24.0, update);
        QCOMPARE(slider.displayedMinimum(), -24.0);
        break;
    case 4:
        slider.setDisplayedMax(24.0, update);
        QCOMPARE(slider.displayedMaximum(), 24.0);
        break;
    case 5:
        slider.setDisplayedRange(0.96, 120.0, update);
        QCOMPARE(slider.displayedMinimum(), 0.96);
        QCOMPARE(slider.displayedMaximum(), 120.0);
        break;
    case 6:
        slider.setDisplayedDecimals(2, update);
        QCOMPARE(slider.displayedDecimals(), uchar(2));
        break;
    case 7:
        // The suffix may contain a line break, which must be stored unchanged.
        slider.setSuffix(QStringLiteral("\nms"), update);
        QCOMPARE(slider.suffix(), QStringLiteral("\nms"));
        break;
    }
    QCOMPARE(repainted(paints), repaint);
    QCOMPARE(spy.count(), 0);
    // The displayed scale is separate from the raw value: setting it neither moves the value nor
    // emits.
    QCOMPARE(slider.value(), 0);
}

void TestQMyAbstractSlider::displayedValue_data()
{
    // The expected numbers follow a linear mapping: dmin + (value - min) * (dmax - dmin) / (max -
    // min).
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("dmin");
    QTest::addColumn<double>("dmax");
    QTest::addColumn<double>("expected");

    QTest::newRow("identity") << 0 << 127 << 64 << 0.0 << 127.0 << 64.0;
    QTest::newRow("14 bit at top") << 0 << 16383 << 16383 << 0.96 << 120.0 << 120.0;
    QTest::newRow("14 bit at bottom") << 0 << 16383 << 0 << 0.96 << 120.0 << 0.96;
    QTest::newRow("bipolar middle") << -64 << 64 << 0 << -24.0 << 24.0 << 0.0;
    // (-32 + 64) / 128 is a quarter of the range, and -24 + 48 / 4 = -12.
    QTest::newRow("bipolar quarter") << -64 << 64 << -32 << -24.0 << 24.0 << -12.0;
    // The displayed minimum may be greater than the maximum; the scale then falls: 100 - 100 * 25
    // / 100 = 75.
    QTest::newRow("falling scale") << 0 << 100 << 25 << 100.0 << 0.0 << 75.0;
}

void TestQMyAbstractSlider::displayedValue()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(double, dmin);
    QFETCH(double, dmax);
    QFETCH(double, expected);

    QMyAbstractSlider slider;
    // The raw range is set before the value, because the default maximum of 127 would otherwise
    // cut a value such as 16383.
    slider.setRange(min, max);
    slider.setValue(value);
    slider.setDisplayedRange(dmin, dmax);
    QCOMPARE(slider.displayedValue(), expected);
}

void TestQMyAbstractSlider::pressAndRelease()
{
    QMyAbstractSlider slider;
    slider.resize(60, 60);
    // Set before the spies exist, so this valueChanged is not counted.
    slider.setValue(10);
    QSignalSpy pressed(&slider, &QMyAbstractSlider::sliderPressed);
    QSignalSpy released(&slider, &QMyAbstractSlider::sliderReleased);
    QSignalSpy changed(&slider, &QMyAbstractSlider::valueChanged);

    // sendMouse returns whether the event was accepted, so this also checks that the slider takes
    // the press.
    QVERIFY(sendMouse(&slider, QEvent::MouseButtonPress, QPointF(5, 5)));
    QCOMPARE(slider.isPressed(), true);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 0);
    QVERIFY(sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(5, 5)));
    QCOMPARE(slider.isPressed(), false);
    QCOMPARE(released.count(), 1);
    // In this class, pressing changes the pressed state and emits its signals but leaves the value
    // alone.
    QCOMPARE(slider.value(), 10);
    QCOMPARE(changed.count(), 0);
}

void TestQMyAbstractSlider::disabledIgnoresPressAndRelease()
{
    QMyAbstractSlider slider;
    slider.resize(60, 60);
    slider.setEnabled(false);
    QSignalSpy pressed(&slider, &QMyAbstractSlider::sliderPressed);
    QSignalSpy released(&slider, &QMyAbstractSlider::sliderReleased);
    // The event goes through QApplication::sendEvent, so the widget's disabled state takes effect
    // as it would with real input.
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(5, 5));
    QCOMPARE(slider.isPressed(), false);
    sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(5, 5));
    // Both counts are read after the full click: a release that follows an ignored press must not
    // emit sliderReleased either.
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(released.count(), 0);

}

// Generates main() with a QApplication, which the widgets created in these tests require.
QTEST_MAIN(TestQMyAbstractSlider)
#include "tst_qmyabstractslider.moc"
