/*
 * Exercises a slider with a low and a high end inside a range from minimum to maximum, where low
 * stays below high and setting one value can move the others. A typical test builds a slider,
 * brings it into a start state with prepare, acts on it through the setters or through mouse
 * events, and compares the resulting values with a row of its table. SignalLog records what was
 * emitted meanwhile, so cascades are checked for their order as well as their outcome. Mouse and
 * pixel expectations are worked out for a slider 380 pixels wide over 0..127. The two tests that
 * expect no debug output share g_captured and swap the message handler for a while.
 */
#include <QApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include "qmyrangeslider.h"
#include "sliderprobes.h"

using namespace SliderProbes;

namespace {

// Records every signal of a range slider, in order, as short texts.
class SignalLog : public QObject
{
public:
    // The log is the context object of the connections, so Qt breaks them when either side is
    // destroyed. Within one thread the lambdas run inside the emit itself, which makes the order
    // of lines the order of emission, nested setter calls included.
    explicit SignalLog(QMyRangeSlider *slider)
    {
        connect(slider, &QMyRangeSlider::minimumChange, this,
                [this](uint v) { lines << QStringLiteral("min %1").arg(v); });
        connect(slider, &QMyRangeSlider::maximumChange, this,
                [this](uint v) { lines << QStringLiteral("max %1").arg(v); });
        connect(slider, &QMyRangeSlider::lowValueChange, this,
                [this](uint v) { lines << QStringLiteral("low %1").arg(v); });
        connect(slider, &QMyRangeSlider::highValueChange, this,
                [this](uint v) { lines << QStringLiteral("high %1").arg(v); });
        connect(slider, &QMyRangeSlider::rangeChange, this,
                [this](uint a, uint b) { lines << QStringLiteral("range %1 %2").arg(a).arg(b); });
    }
    QStringList lines;
};

// A state has to satisfy min <= low < high <= max. The setters correct anything else, so prepare
// could not reach it.
struct State
{
    uint min, max, low, high;
};

// Puts a slider into a state without going through the cascades.
void prepare(QMyRangeSlider &slider, State s)
{
    // The maximum goes first to make room. A minimum above the old maximum would push the maximum
    // along, as the row "minimum above the maximum" shows, where 200 turns 127 into 201.
    slider.setMaximum(s.max, false, false);
    slider.setMinimum(s.min, false, false);
    slider.setHighValue(s.high, false, false);
    slider.setLowValue(s.low, false, false);
    // Setting the low end can push the high one, as low 60 on high 60 gives high 61, so the high
    // end is set once more. If it is already right, this call does nothing.
    slider.setHighValue(s.high, false, false);
}

// The tables store these as int, a type that a column takes without a metatype declaration.
enum Op { Low, High, Min, Max, Range };

// Lets a table row choose the setter. Only Range reads b; the rows for the other setters put 0
// there.
void apply(QMyRangeSlider &slider, int op, uint a, uint b, bool update, bool signal)
{
    switch (op) {
    case Low: slider.setLowValue(a, update, signal); break;
    case High: slider.setHighValue(a, update, signal); break;
    case Min: slider.setMinimum(a, update, signal); break;
    case Max: slider.setMaximum(a, update, signal); break;
    case Range: slider.setRange(a, b, update, signal); break;
    }
}

// A Qt message handler is a plain function without a context pointer, so its output has to go to a
// global. The lines survive from one test to the next; each user clears them before installing the
// handler.
QStringList g_captured;

// Messages end here and are not passed on, so Qt Test does not see them while this handler is
// installed.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_captured << text;
}

} // namespace

class TestQMyRangeSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initialState();
    void slotFormsRegistered_data();
    void slotFormsRegistered();

    void setters_data();
    void setters();
    void refreshWithSignalOffEmitsNothing_data();
    void refreshWithSignalOffEmitsNothing();

    void positions_data();
    void positions();
    void grabZones_data();
    void grabZones();
    void dragging_data();
    void dragging();
    void releaseEndsTheDrag();
    void noWidthIgnoresPressAndMove();
    void disabledIgnoresInput();

    void painting_data();
    void painting();
};

// Runs once before the other functions, so the sliders are built under this palette.
void TestQMyRangeSlider::initTestCase()
{
    QApplication::setPalette(distinctivePalette());
}

void TestQMyRangeSlider::initialState()
{
    QMyRangeSlider slider;
    QCOMPARE(slider.minimum(), 0u);
    QCOMPARE(slider.maximum(), 127u);
    QCOMPARE(slider.lowValue(), 0u);
    QCOMPARE(slider.highValue(), 127u);
    // The largest 32-bit uint marks that there is no mouse value. A release brings it back, and an
    // ignored press leaves it in place.
    QCOMPARE(slider.mouseValue(), 4294967295u);
    QCOMPARE(slider.isLowGrabbed(), false);
    QCOMPARE(slider.isHighGrabbed(), false);
    QCOMPARE(slider.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(slider.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(slider.sizeHint(), QSize(3000, 40));
    QCOMPARE(slider.minimumSizeHint(), QSize(60, 20));
}

void TestQMyRangeSlider::slotFormsRegistered_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("isSignal");
    // Four names with three argument lists give 12 rows; setRange adds three and the signals five,
    // 20 in all. The short forms need entries of their own, because a lookup by signature does not
    // fill in default arguments.
    for (const char *name : {"setLowValue", "setHighValue", "setMinimum", "setMaximum"}) {
        for (const char *args : {"(uint)", "(uint,bool)", "(uint,bool,bool)"}) {
            const QByteArray sig = QByteArray(name) + args;
            QTest::newRow(sig.constData()) << sig << false;
        }
    }
    for (const char *sig : {"setRange(uint,uint)", "setRange(uint,uint,bool)", "setRange(uint,uint,bool,bool)"})
        QTest::newRow(sig) << QByteArray(sig) << false;
    for (const char *sig : {"minimumChange(uint)", "maximumChange(uint)", "lowValueChange(uint)",
                            "highValueChange(uint)", "rangeChange(uint,uint)"})
        QTest::newRow(sig) << QByteArray(sig) << true;
}

void TestQMyRangeSlider::slotFormsRegistered()
{
    QFETCH(QByteArray, signature);
    QFETCH(bool, isSignal);
    const QMetaObject &mo = QMyRangeSlider::staticMetaObject;
    // The lookup compares text in normalised form, which is why the signatures have no blanks
    // after the commas. It returns -1 without a match, and the check below keeps that from
    // reaching method().
    const int index = mo.indexOfMethod(signature.constData());
    QVERIFY2(index >= 0, signature.constData());
    QCOMPARE(mo.method(index).methodType(), isSignal ? QMetaMethod::Signal : QMetaMethod::Slot);
}

void TestQMyRangeSlider::setters_data()
{
    QTest::addColumn<uint>("min");
    QTest::addColumn<uint>("max");
    QTest::addColumn<uint>("low");
    QTest::addColumn<uint>("high");
    QTest::addColumn<int>("op");
    QTest::addColumn<uint>("a");
    QTest::addColumn<uint>("b");
    QTest::addColumn<uint>("wantMin");
    QTest::addColumn<uint>("wantMax");
    QTest::addColumn<uint>("wantLow");
    QTest::addColumn<uint>("wantHigh");
    // The whole sequence with nested calls, so a line can occur twice. If ends have to move for a
    // new bound, they are reported before the bound being set, and rangeChange comes last.
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("low inside")
        << 0u << 127u << 0u << 127u << int(Low) << 20u << 0u
        << 0u << 127u << 20u << 127u << QStringList{"low 20"};
    QTest::newRow("low equal does nothing")
        << 0u << 127u << 20u << 127u << int(Low) << 20u << 0u
        << 0u << 127u << 20u << 127u << QStringList{};
    // The low end has to leave room for the high one, so with a maximum of 127 it stops at 126.
    // The high end is pushed from 100 to 127, and low 126 is reported both before and after that.
    QTest::newRow("low 127 pushes and is pushed back")
        << 0u << 127u << 0u << 100u << int(Low) << 127u << 0u
        << 0u << 127u << 126u << 127u << QStringList{"low 126", "high 127", "low 126"};
    QTest::newRow("low above the maximum")
        << 0u << 127u << 0u << 127u << int(Low) << 200u << 0u
        << 0u << 127u << 126u << 127u << QStringList{"low 126"};
    QTest::newRow("low below the minimum")
        << 10u << 127u << 50u << 127u << int(Low) << 3u << 0u
        << 10u << 127u << 10u << 127u << QStringList{"low 10"};
    // A low end that meets the high one keeps the value asked for and pushes the high end to one
    // above it, here 60..61. The next row shows that equal values already count as meeting.
    QTest::newRow("low onto the high end")
        << 0u << 127u << 0u << 59u << int(Low) << 60u << 0u
        << 0u << 127u << 60u << 61u << QStringList{"high 61", "low 60"};
    QTest::newRow("low exactly on the high end")
        << 0u << 127u << 0u << 60u << int(Low) << 60u << 0u
        << 0u << 127u << 60u << 61u << QStringList{"high 61", "low 60"};
    QTest::newRow("high inside")
        << 0u << 127u << 0u << 127u << int(High) << 90u << 0u
        << 0u << 127u << 0u << 90u << QStringList{"high 90"};
    // This is no mirror image of the low end's push. The low end gives way by just one, from 100
    // to 99, and the high end stops at 100, not at the 50 asked for.
    QTest::newRow("high 50 under the low end")
        << 0u << 127u << 100u << 120u << int(High) << 50u << 0u
        << 0u << 127u << 99u << 100u << QStringList{"high 100", "low 99", "high 100"};
    QTest::newRow("high above the maximum")
        << 0u << 127u << 0u << 100u << int(High) << 300u << 0u
        << 0u << 127u << 0u << 127u << QStringList{"high 127"};
    // The high end never goes below minimum + 1: 0 becomes 1 here, and 10 becomes 11 in the next
    // row.
    QTest::newRow("high 0 keeps room for the low end")
        << 0u << 127u << 0u << 5u << int(High) << 0u << 0u
        << 0u << 127u << 0u << 1u << QStringList{"high 1"};
    QTest::newRow("high on the minimum")
        << 10u << 127u << 10u << 50u << int(High) << 10u << 0u
        << 10u << 127u << 10u << 11u << QStringList{"high 11"};
    // The maximum pulls the minimum down to 5 and then has to stay one above it, so it ends at 6.
    // The nested change of the minimum reports a range of its own, which is why "range 5 6"
    // appears twice.
    QTest::newRow("maximum 5 on 10..127")
        << 10u << 127u << 10u << 127u << int(Max) << 5u << 0u
        << 5u << 6u << 5u << 6u
        << QStringList{"min 5", "range 5 6", "low 5", "high 6", "max 6", "range 5 6"};
    QTest::newRow("maximum under the high end")
        << 0u << 127u << 10u << 40u << int(Max) << 30u << 0u
        << 0u << 30u << 10u << 30u << QStringList{"high 30", "max 30", "range 0 30"};
    // Both ends follow: the high end goes to the new maximum 8 and the low end to one below it.
    QTest::newRow("maximum under the low end")
        << 0u << 127u << 10u << 40u << int(Max) << 8u << 0u
        << 0u << 8u << 7u << 8u << QStringList{"low 7", "high 8", "max 8", "range 0 8"};
    QTest::newRow("maximum above the span")
        << 0u << 127u << 10u << 40u << int(Max) << 60u << 0u
        << 0u << 60u << 10u << 40u << QStringList{"max 60", "range 0 60"};
    QTest::newRow("maximum equal does nothing")
        << 0u << 127u << 10u << 40u << int(Max) << 127u << 0u
        << 0u << 127u << 10u << 40u << QStringList{};
    // Here the value asked for is kept, and the maximum moves to 201 to stay above it. The span
    // 0..127 lies wholly below the new range and shrinks to 200..201.
    QTest::newRow("minimum above the maximum")
        << 0u << 127u << 0u << 127u << int(Min) << 200u << 0u
        << 200u << 201u << 200u << 201u
        << QStringList{"max 201", "range 200 201", "high 201", "low 200", "min 200", "range 200 201"};
    QTest::newRow("minimum above the high end")
        << 0u << 127u << 10u << 40u << int(Min) << 50u << 0u
        << 50u << 127u << 50u << 51u << QStringList{"high 51", "low 50", "min 50", "range 50 127"};
    QTest::newRow("minimum above the low end")
        << 0u << 127u << 10u << 40u << int(Min) << 20u << 0u
        << 20u << 127u << 20u << 40u << QStringList{"low 20", "min 20", "range 20 127"};
    QTest::newRow("minimum under the span")
        << 0u << 127u << 10u << 40u << int(Min) << 5u << 0u
        << 5u << 127u << 10u << 40u << QStringList{"min 5", "range 5 127"};
    QTest::newRow("minimum equal does nothing")
        << 0u << 127u << 10u << 40u << int(Min) << 0u << 0u
        << 0u << 127u << 10u << 40u << QStringList{};
    // The minimum is applied before the maximum, each with its own rangeChange. A receiver
    // therefore sees the passing pair 10..127 before the final 10..20.
    QTest::newRow("range 10..20")
        << 0u << 127u << 0u << 127u << int(Range) << 10u << 20u
        << 10u << 20u << 10u << 20u
        << QStringList{"low 10", "min 10", "range 10 127", "high 20", "max 20", "range 10 20"};
}

void TestQMyRangeSlider::setters()
{
    QFETCH(uint, min);
    QFETCH(uint, max);
    QFETCH(uint, low);
    QFETCH(uint, high);
    QFETCH(int, op);
    QFETCH(uint, a);
    QFETCH(uint, b);
    QFETCH(uint, wantMin);
    QFETCH(uint, wantMax);
    QFETCH(uint, wantLow);
    QFETCH(uint, wantHigh);
    QFETCH(QStringList, emitted);

    // Signal on: the exact sequence; signal off: the same end state, silence.
    for (bool signal : {true, false}) {
        for (bool update : {true, false}) {
            // Every combination of the two flags needs a new slider, since the previous round has
            // already left the start state.
            QMyRangeSlider slider;
            slider.resize(380, 10);
            prepare(slider, State{min, max, low, high});
            // Confirms that prepare reached the start state of the row; without that, the results
            // after apply would prove nothing.
            QCOMPARE(slider.minimum(), min);
            QCOMPARE(slider.maximum(), max);
            QCOMPARE(slider.lowValue(), low);
            QCOMPARE(slider.highValue(), high);
            QVERIFY(showAndSettle(&slider));
            // Attached only after the slider has been shown and has settled, so that paints caused
            // by showing it are not counted.
            PaintCounter paints(&slider);
            SignalLog log(&slider);

            apply(slider, op, a, b, update, signal);

            QCOMPARE(slider.minimum(), wantMin);
            QCOMPARE(slider.maximum(), wantMax);
            QCOMPARE(slider.lowValue(), wantLow);
            QCOMPARE(slider.highValue(), wantHigh);
            QCOMPARE(log.lines, signal ? emitted : QStringList());
            // Taken from the expected list and not from the log, which is empty when signal is
            // off. The rows with an empty list are those where nothing changes, and there update
            // must not cause a repaint either.
            const bool changed = !emitted.isEmpty();
            QCOMPARE(repainted(paints), update && changed);
        }
    }
}

void TestQMyRangeSlider::refreshWithSignalOffEmitsNothing_data()
{
    QTest::addColumn<uint>("fromLow");
    QTest::addColumn<uint>("fromHigh");
    QTest::addColumn<uint>("toLow");
    QTest::addColumn<uint>("toHigh");

    // The first call passes through 60..61, as the low end pushes the high one, before the second
    // raises the high end to 127.
    QTest::newRow("0..59 to 60..127") << 0u << 59u << 60u << 127u;
    QTest::newRow("60..127 to 0..59") << 60u << 127u << 0u << 59u;
    QTest::newRow("100..120 to 10..50") << 100u << 120u << 10u << 50u;
    QTest::newRow("0..1 to 126..127") << 0u << 1u << 126u << 127u;
    QTest::newRow("40..41 to 40..41") << 40u << 41u << 40u << 41u;
}

// The window's refresh: setLowValue then setHighValue, update on, signal off.
void TestQMyRangeSlider::refreshWithSignalOffEmitsNothing()
{
    QFETCH(uint, fromLow);
    QFETCH(uint, fromHigh);
    QFETCH(uint, toLow);
    QFETCH(uint, toHigh);

    QMyRangeSlider slider;
    prepare(slider, State{0, 127, fromLow, fromHigh});
    QCOMPARE(slider.lowValue(), fromLow);
    QCOMPARE(slider.highValue(), fromHigh);
    SignalLog log(&slider);
    // The order matters. From 100..120 to 10..50, setting the high end first would give 99..100,
    // as the setters row for high 50 shows, and the low end would then leave 10..100.
    slider.setLowValue(toLow, true, false);
    slider.setHighValue(toHigh, true, false);
    QCOMPARE(slider.lowValue(), toLow);
    QCOMPARE(slider.highValue(), toHigh);
    QCOMPARE(log.lines, QStringList());
}

// The numbers fit 2 + value * (width - 4) / 127, truncated, with two pixels kept free at either
// edge. Value 64 gives 2 + 189.48 = 191 at width 380 and 2 + 48.38 = 50 at width 100.
void TestQMyRangeSlider::positions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<uint>("value");
    QTest::addColumn<uint>("pos");

    QTest::newRow("380, 0") << 380 << 0u << 2u;
    QTest::newRow("380, 127") << 380 << 127u << 378u;
    QTest::newRow("380, 64") << 380 << 64u << 191u;
    QTest::newRow("380, 1") << 380 << 1u << 4u;
    QTest::newRow("100, 64") << 100 << 64u << 50u;
}

void TestQMyRangeSlider::positions()
{
    QFETCH(int, width);
    QFETCH(uint, value);
    QFETCH(uint, pos);
    QMyRangeSlider slider;
    slider.resize(width, 10);
    QCOMPARE(slider.position(value), pos);
}

// Width 380 on 0..127: pos(0) = 2, pos(64) = 191, pos(127) = 378.
void TestQMyRangeSlider::grabZones_data()
{
    QTest::addColumn<uint>("low");
    QTest::addColumn<uint>("high");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("grab");
    // The pointer's x as a value, 127 * x / 380 truncated. It has no two-pixel margin as
    // position() has, so x = 378, the position of 127, reads 126. To the left the value stops at
    // 0; to the right it may pass the maximum, as 131 at x = 393 shows.
    QTest::addColumn<uint>("mouseValue");
    QTest::addColumn<int>("lowPos");
    QTest::addColumn<int>("highPos");

    // The grab zones lie outside the span. The low end takes the 15 pixels left of its position,
    // the high end its own position and the 15 pixels right of it: for an end at 191 these are
    // 176..190 and 191..206. Between the two ends nothing is grabbed.
    QTest::newRow("left of the edge") << 0u << 127u << -5 << "low" << 0u << 2 << 378;
    QTest::newRow("x 0") << 0u << 127u << 0 << "low" << 0u << 2 << 378;
    QTest::newRow("x 1") << 0u << 127u << 1 << "low" << 0u << 2 << 378;
    QTest::newRow("x 2") << 0u << 127u << 2 << "none" << 0u << 2 << 378;
    QTest::newRow("x 100") << 0u << 127u << 100 << "none" << 33u << 2 << 378;
    QTest::newRow("x 377") << 0u << 127u << 377 << "none" << 125u << 2 << 378;
    QTest::newRow("x 378") << 0u << 127u << 378 << "high" << 126u << 2 << 378;
    QTest::newRow("x 379") << 0u << 127u << 379 << "high" << 126u << 2 << 378;
    QTest::newRow("x 393, past the right edge") << 0u << 127u << 393 << "high" << 131u << 2 << 378;
    QTest::newRow("x 394") << 0u << 127u << 394 << "none" << 131u << 2 << 378;
    QTest::newRow("low 64, x 175") << 64u << 127u << 175 << "none" << 58u << 191 << 378;
    QTest::newRow("low 64, x 176") << 64u << 127u << 176 << "low" << 58u << 191 << 378;
    QTest::newRow("low 64, x 190") << 64u << 127u << 190 << "low" << 63u << 191 << 378;
    QTest::newRow("low 64, x 191") << 64u << 127u << 191 << "none" << 63u << 191 << 378;
    QTest::newRow("high 64, x 190") << 0u << 64u << 190 << "none" << 63u << 2 << 191;
    QTest::newRow("high 64, x 191") << 0u << 64u << 191 << "high" << 63u << 2 << 191;
    QTest::newRow("high 64, x 206") << 0u << 64u << 206 << "high" << 68u << 2 << 191;
    QTest::newRow("high 64, x 207") << 0u << 64u << 207 << "none" << 69u << 2 << 191;
}

void TestQMyRangeSlider::grabZones()
{
    QFETCH(uint, low);
    QFETCH(uint, high);
    QFETCH(int, x);
    QFETCH(QString, grab);
    QFETCH(uint, mouseValue);
    QFETCH(int, lowPos);
    QFETCH(int, highPos);

    QMyRangeSlider slider;
    slider.resize(380, 10);
    prepare(slider, State{0, 127, low, high});
    SignalLog log(&slider);

    // The three debug lines come with every press, grabbing or not.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("mouseValue: %1").arg(mouseValue)));
    // Such a call does more than hide the text: Qt Test fails the function if the message never
    // arrives. It has to be made before the press that prints the line.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("lowPos: %1").arg(lowPos)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("highPos: %1").arg(highPos)));
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(x, 5));

    QCOMPARE(slider.mouseValue(), mouseValue);
    QCOMPARE(slider.isLowGrabbed(), grab == "low");
    QCOMPARE(slider.isHighGrabbed(), grab == "high");
    // A press chooses an end but moves nothing, even where the values differ: x = 176 reads 58
    // while the low end stays at 64.
    QCOMPARE(slider.lowValue(), low);
    QCOMPARE(slider.highValue(), high);
    QCOMPARE(log.lines, QStringList());
}

void TestQMyRangeSlider::dragging_data()
{
    QTest::addColumn<uint>("low");
    QTest::addColumn<uint>("high");
    // Has to hit a grab zone: low 64 at position 191 takes 180, low 10 at 31 takes 20, and high 50
    // at 150 takes 155. The last row presses at 100, between the ends.
    QTest::addColumn<int>("pressX");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<uint>("wantLow");
    QTest::addColumn<uint>("wantHigh");
    // Mouse value after the last move. It is held at high - 1 or less while the low end is
    // dragged, and at low + 1 or more while the high end is, but not at the maximum: x = 600
    // leaves 200 here although the high end stops at 127.
    QTest::addColumn<uint>("wantMouse");
    // An unchanged value is not reported, so two moves that stop at the same limit, such as 379
    // and 500, leave a single line.
    QTest::addColumn<QStringList>("emitted");

    // Width 380: v = 127 x (x / 380), truncated.
    QTest::newRow("low end follows")
        << 64u << 127u << 180 << QList<int>{300} << 100u << 127u << 100u << QStringList{"low 100"};
    QTest::newRow("low end stops before the high end")
        << 10u << 50u << 20 << QList<int>{300} << 49u << 50u << 49u << QStringList{"low 49"};
    QTest::newRow("low end far right stays")
        << 64u << 127u << 180 << QList<int>{379, 500} << 126u << 127u << 126u << QStringList{"low 126"};
    QTest::newRow("low end to the left edge")
        << 64u << 127u << 180 << QList<int>{-30} << 0u << 127u << 0u << QStringList{"low 0"};
    QTest::newRow("high end follows")
        << 10u << 50u << 155 << QList<int>{200} << 10u << 66u << 66u << QStringList{"high 66"};
    QTest::newRow("low end dragged exactly onto the high value")
        << 10u << 50u << 20 << QList<int>{150} << 49u << 50u << 49u << QStringList{"low 49"};
    QTest::newRow("high end dragged exactly onto the low value")
        << 10u << 50u << 155 << QList<int>{30} << 10u << 11u << 11u << QStringList{"high 11"};
    QTest::newRow("high end stops after the low end")
        << 10u << 50u << 155 << QList<int>{0, -20} << 10u << 11u << 11u << QStringList{"high 11"};
    QTest::newRow("high end past the right edge is limited")
        << 10u << 50u << 155 << QList<int>{600} << 10u << 127u << 200u << QStringList{"high 127"};
    // Without a grab, moves with the button down still update the mouse value but neither of the
    // ends.
    QTest::newRow("nothing grabbed")
        << 10u << 50u << 100 << QList<int>{200} << 10u << 50u << 66u << QStringList{};
}

void TestQMyRangeSlider::dragging()
{
    QFETCH(uint, low);
    QFETCH(uint, high);
    QFETCH(int, pressX);
    QFETCH(QList<int>, moves);
    QFETCH(uint, wantLow);
    QFETCH(uint, wantHigh);
    QFETCH(uint, wantMouse);
    QFETCH(QStringList, emitted);

    QMyRangeSlider slider;
    slider.resize(380, 10);
    prepare(slider, State{0, 127, low, high});
    SignalLog log(&slider);
    // One call covers one message and a press prints three, so the same pattern is registered
    // three times.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^(mouseValue|lowPos|highPos): "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^(mouseValue|lowPos|highPos): "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^(mouseValue|lowPos|highPos): "));
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(pressX, 5));
    for (int x : moves)
        sendMouse(&slider, QEvent::MouseMove, QPointF(x, 5));
    QCOMPARE(slider.lowValue(), wantLow);
    QCOMPARE(slider.highValue(), wantHigh);
    QCOMPARE(slider.mouseValue(), wantMouse);
    QCOMPARE(log.lines, emitted);
}

void TestQMyRangeSlider::releaseEndsTheDrag()
{
    QMyRangeSlider slider;
    slider.resize(380, 10);
    prepare(slider, State{0, 127, 64, 127});
    SignalLog log(&slider);
    // 127 * 180 / 380 = 60.16, truncated.
    QTest::ignoreMessage(QtDebugMsg, "mouseValue: 60");
    QTest::ignoreMessage(QtDebugMsg, "lowPos: 191");
    QTest::ignoreMessage(QtDebugMsg, "highPos: 378");
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(180, 5));
    QVERIFY(slider.isLowGrabbed());
    sendMouse(&slider, QEvent::MouseButtonRelease, QPointF(180, 5));
    QCOMPARE(slider.isLowGrabbed(), false);
    QCOMPARE(slider.isHighGrabbed(), false);
    QCOMPARE(slider.mouseValue(), 4294967295u);
    // In a running drag x = 300 would set the low end to 100. After the release the move changes
    // neither the end nor the mouse value.
    sendMouse(&slider, QEvent::MouseMove, QPointF(300, 5));
    QCOMPARE(slider.lowValue(), 64u);
    QCOMPARE(slider.mouseValue(), 4294967295u);
    QCOMPARE(log.lines, QStringList());
}

void TestQMyRangeSlider::noWidthIgnoresPressAndMove()
{
    QMyRangeSlider slider;
    slider.resize(0, 10);
    // The pointer's value is a share of the width and has no meaning at width 0. This makes sure
    // that the resize really produced that case.
    QCOMPARE(slider.width(), 0);
    SignalLog log(&slider);

    g_captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    // Press and move each come at x = 0 and at x = 5, so both a zero and a nonzero position meet
    // the zero width.
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(0, 5));
    sendMouse(&slider, QEvent::MouseMove, QPointF(5, 5));
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(5, 5));
    sendMouse(&slider, QEvent::MouseMove, QPointF(0, 5));
    // Has to happen before the first comparison: a failing QCOMPARE leaves the function at once,
    // and the capturing handler would stay in place for the tests that follow.
    qInstallMessageHandler(previous);

    // An ignored press prints none of the three debug lines that grabZones expects.
    QCOMPARE(g_captured, QStringList());
    QCOMPARE(slider.mouseValue(), 4294967295u);
    QCOMPARE(slider.isLowGrabbed(), false);
    QCOMPARE(slider.isHighGrabbed(), false);
    QCOMPARE(slider.lowValue(), 0u);
    QCOMPARE(slider.highValue(), 127u);
    QCOMPARE(log.lines, QStringList());
}

void TestQMyRangeSlider::disabledIgnoresInput()
{
    QMyRangeSlider slider;
    slider.resize(380, 10);
    prepare(slider, State{0, 127, 64, 127});
    slider.setEnabled(false);
    SignalLog log(&slider);
    g_captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    // On an enabled slider the same two events grab the low end and drag it to 100, so the
    // unchanged 64 below is due to the disabled state.
    sendMouse(&slider, QEvent::MouseButtonPress, QPointF(180, 5));
    sendMouse(&slider, QEvent::MouseMove, QPointF(300, 5));
    qInstallMessageHandler(previous);
    QCOMPARE(g_captured, QStringList());
    QCOMPARE(slider.isLowGrabbed(), false);
    QCOMPARE(slider.lowValue(), 64u);
    QCOMPARE(log.lines, QStringList());
}

// 380 x 20 with the span 32..96: the bar lies on rows 7..11, the span from
// x = 96 to x = 286.
void TestQMyRangeSlider::painting_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

void TestQMyRangeSlider::painting()
{
    QFETCH(bool, enabled);

    QMyRangeSlider slider;
    slider.resize(380, 20);
    prepare(slider, State{0, 127, 32, 96});
    slider.setEnabled(enabled);
    const QImage image = renderWidget(&slider);

    // Only the span changes colour with the enabled state; groove and window colour are expected
    // to be the same in both rows.
    const QColor span = enabled ? Colors::Highlight : Colors::DisabledButtonText;
    const QColor groove(Qt::lightGray);
    // The samples keep four to six pixels away from the span's borders at 96 and 286, so the test
    // does not depend on how the border pixels are drawn. Row 9 is the middle one of the bar.
    for (int x : {100, 190, 280})
        QCOMPARE(image.pixelColor(x, 9), span);
    for (int x : {10, 90, 292, 370})
        QCOMPARE(image.pixelColor(x, 9), groove);
    // Rows 3 and 16 lie above and below the bar at the middle of the span, where the background
    // has to show through.
    QCOMPARE(image.pixelColor(190, 3), Colors::Window);
    QCOMPARE(image.pixelColor(190, 16), Colors::Window);
    // The ends carry no handles: just outside the span the groove goes on.
    QCOMPARE(image.pixelColor(294, 9), groove);
}

QTEST_MAIN(TestQMyRangeSlider)
#include "tst_qmyrangeslider.moc"
