/*
 * Checks an envelope plot and an LFO plot by the paint operations they issue, not by pixels. The
 * drawing tests build a fresh widget, size it and hand it to PaintRecorder::record, then filter
 * the recorded list by kind and compare points, pens and brushes with values worked out by hand in
 * the _data functions. The palette installed by initTestCase reaches the plots through the
 * application and supplies the colours expected later. One test goes another way: setterUpdateFlag
 * shows a real window and counts paint events, because a recording cannot tell when a widget
 * repaints by itself.
 */
#include <QApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QtTest>

#include "paintrecorder.h"
#include "qmyadsrplot.h"
#include "qmylfoplot.h"

namespace {

// A palette whose groups are told apart by their colours.
const QColor kBase(10, 20, 30);
const QColor kDisabledBase(50, 60, 70);
const QColor kHighlight(200, 100, 0);
// No row expects this colour. It is distinct so that a plot still drawing with the highlight role
// while disabled yields 1, 2, 3 instead of the disabled button text 90, 91, 92 and fails.
const QColor kDisabledHighlight(1, 2, 3);
// No row expects this one either: button text is used for disabled drawing alone, so seeing it
// would mean the wrong colour group was read.
const QColor kButtonText(11, 12, 13);
const QColor kDisabledButtonText(90, 91, 92);

// Setter arguments for one envelope row. The rows fill the members by position, so reordering them
// would silently change what the rows mean. As uchar they reach 255, about twice the full scale of
// 127.
struct Envelope
{
    uchar start;
    uchar attackTime, attackLevel;
    uchar decayTime, decayLevel;
    uchar sustainTime, sustainLevel;
    uchar releaseTime, releaseLevel;
};

// Keeps the order of painting, so first() and last() of the result are the earliest and the latest
// operation of that kind; checkBackgroundAndFrame relies on this. No match gives an empty list.
QList<PaintOp> opsOfKind(const QList<PaintOp> &ops, PaintOp::Kind kind)
{
    QList<PaintOp> result;
    for (const PaintOp &op : ops) {
        if (op.kind == kind)
            result.append(op);
    }
    return result;
}

// The wave drawn by the LFO plot: the one path of the paint.
QPolygonF lfoPath(QMyLfoPlot *plot)
{
    // Each call paints the plot anew, so the result reflects the setters called so far. Any number
    // of paths other than one gives an empty polygon, which is why callers demand more than two
    // points before they index into it.
    const QList<PaintOp> paths = opsOfKind(PaintRecorder::record(plot), PaintOp::Path);
    return paths.size() == 1 ? paths.first().points : QPolygonF();
}

// X positions of the wave's extremes of at least threshold below (screen y
// above) mid, left of limit: for every run of consecutive points beyond the
// threshold, the first point of the run's largest swing.
QList<qreal> peaks(const QPolygonF &path, int mid, double threshold, double limit, bool down)
{
    QList<qreal> xs;
    bool inRun = false;
    double best = 0;
    for (const QPointF &p : path) {
        // Screen y grows downwards, so the swing is positive in the wanted direction and negative
        // in the other: with mid 30, a point at y 50 has swing 20 if down is true and -20 if it is
        // false.
        const double swing = down ? p.y() - mid : mid - p.y();
        if (swing < threshold) {
            inRun = false;
            continue;
        }
        // A run gets an entry even beyond the limit, because the branch below overwrites
        // xs.last(). Without an entry of its own, such a run would overwrite the position of the
        // run before it.
        if (!inRun) {
            inRun = true;
            best = swing;
            if (p.x() < limit)
                xs.append(p.x());
            else
                xs.append(qQNaN()); // marks a run beyond the limit
        } else if (swing > best) {
            // Reached only for a strictly larger swing, so the first of equal ones stays: a
            // square's low from x = 0 on is listed as 0, while the run of a slow sine climbs and
            // its entry moves along to 50.
            best = swing;
            xs.last() = p.x() < limit ? p.x() : qQNaN();
        }
    }
    // The markers can go only now that no run can update its entry any more. NaN is unequal to
    // itself, so removing it by value would find nothing.
    xs.removeIf([](qreal x) { return qIsNaN(x); });
    return xs;
}

} // namespace

// Lets a row carry an Envelope through QVariant, which addColumn and QFETCH need. The macro
// specialises a Qt template and has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Envelope)

class TestQMyPlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void adsrPointEnumeration_data();
    void adsrPointEnumeration();
    void adsrGeometry_data();
    void adsrGeometry();
    void adsrColours_data();
    void adsrColours();
    void setterUpdateFlag();

    void lfoShapeEnumeration_data();
    void lfoShapeEnumeration();
    void lfoDefaults();
    void lfoCycles_data();
    void lfoCycles();
    void lfoSwing_data();
    void lfoSwing();
    void lfoOutOfRangeShape_data();
    void lfoOutOfRangeShape();
    void lfoColours_data();
    void lfoColours();
};

// Qt Test calls this once before the first test function, so plots built later pick up these
// colours from the application.
void TestQMyPlots::initTestCase()
{
    QPalette pal;
    pal.setColor(QPalette::Base, kBase);
    pal.setColor(QPalette::Highlight, kHighlight);
    pal.setColor(QPalette::ButtonText, kButtonText);
    // The calls above name no group and so set the colour in all groups, Disabled included. The
    // disabled colours have to follow them, or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::Base, kDisabledBase);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, kDisabledHighlight);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledButtonText);
    QApplication::setPalette(pal);
}

void TestQMyPlots::adsrPointEnumeration_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("Start") << QByteArray("Start") << 0;
    QTest::newRow("Attack") << QByteArray("Attack") << 1;
    QTest::newRow("Decay") << QByteArray("Decay") << 2;
    QTest::newRow("Sustain") << QByteArray("Sustain") << 3;
    QTest::newRow("Release") << QByteArray("Release") << 4;
    QTest::newRow("MaxAdsrPoints") << QByteArray("MaxAdsrPoints") << 5;
}

void TestQMyPlots::adsrPointEnumeration()
{
    QFETCH(QByteArray, key);
    QFETCH(int, value);
    const QMetaEnum e = QMetaEnum::fromType<QMyAdsrPlot::Point>();
    QVERIFY(e.isValid());
    QCOMPARE(QByteArray(e.name()), QByteArray("Point"));
    // Six keys for five points, as MaxAdsrPoints is an enumerator too. A new point placed before
    // it changes both this number and the value expected for that key.
    QCOMPARE(e.keyCount(), 6);
    // keyToValue returns -1 for an unknown key; ok tells that apart from a genuine value.
    bool ok = false;
    QCOMPARE(e.keyToValue(key.constData(), &ok), value);
    QVERIFY(ok);
}

// The points are start, attack, decay, sustain and release. The start has x = 0. Each later x is
// the previous x plus time / 127 of a third of the width, truncated; y is the height less level /
// 127 of it, truncated towards zero, so level 0 lies on the bottom edge. The release point gets no
// guide, nor does a point whose time is zero.
void TestQMyPlots::adsrGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("set");
    QTest::addColumn<Envelope>("env");
    // Points may lie outside the widget: four full-length segments take four thirds of the width,
    // so the release of the first row ends at x = 400 in a plot 300 wide.
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QList<qreal>>("guides");

    // 300 wide: a full-scale segment is 100 pixels. Level 64 lies at
    // trunc(100 - 100 * 64 / 127) = trunc(49.6) = 49.
    QTest::newRow("full times")
        << QSize(300, 100) << true << Envelope{64, 127, 127, 127, 64, 127, 64, 127, 0}
        << QPolygonF({{0, 49}, {100, 0}, {200, 49}, {300, 49}, {400, 100}})
        << QList<qreal>{100, 200, 300};
    // The window's own envelope: sustain of zero length has no guide line.
    // Attack 32: trunc(100 * 32 / 127) = 25; decay 64: trunc(50.39 + 25) = 75.
    QTest::newRow("zero sustain time")
        << QSize(300, 100) << true << Envelope{64, 32, 127, 64, 64, 0, 64, 127, 0}
        << QPolygonF({{0, 49}, {25, 0}, {75, 49}, {75, 49}, {175, 100}})
        << QList<qreal>{25, 75};
    // The attack point stands straight above the start at x = 0 and has no guide. Release time 64
    // gives trunc(200 + 50.39) = 250.
    QTest::newRow("zero attack time")
        << QSize(300, 100) << true << Envelope{0, 0, 127, 127, 64, 127, 64, 64, 0}
        << QPolygonF({{0, 100}, {0, 0}, {100, 49}, {200, 49}, {250, 100}})
        << QList<qreal>{100, 200};
    // 100 wide: the third is 33 (integer division). Level 64 on 40 pixels:
    // trunc(40 - 20.16) = 19.
    QTest::newRow("integer third")
        << QSize(100, 40) << true << Envelope{64, 127, 127, 127, 64, 127, 64, 127, 0}
        << QPolygonF({{0, 19}, {33, 0}, {66, 19}, {99, 19}, {132, 40}})
        << QList<qreal>{33, 66, 99};
    // Values beyond 127 are kept: 301 wide, third 100, 101 high.
    // Start 255: trunc(101 - 202.8) = -101; attack (255, 200): x trunc(200.8) = 200,
    // y trunc(101 - 159.06) = -58; decay 200: x trunc(157.48 + 200) = 357.
    QTest::newRow("values beyond full scale")
        << QSize(301, 101) << true << Envelope{255, 255, 200, 200, 0, 0, 0, 0, 0}
        << QPolygonF({{0, -101}, {200, -58}, {357, 101}, {357, 101}, {357, 101}})
        << QList<qreal>{200, 357};
    // The env column is only a filler here, as no setter is called. With all times and levels at
    // zero the five points coincide in the bottom left corner.
    QTest::newRow("as constructed")
        << QSize(90, 30) << false << Envelope{}
        << QPolygonF({{0, 30}, {0, 30}, {0, 30}, {0, 30}, {0, 30}})
        << QList<qreal>{};
}

void TestQMyPlots::adsrGeometry()
{
    QFETCH(QSize, size);
    QFETCH(bool, set);
    QFETCH(Envelope, env);
    QFETCH(QPolygonF, points);
    QFETCH(QList<qreal>, guides);

    QMyAdsrPlot plot;
    plot.resize(size);
    // Update stays off in these calls because the widget is never shown; the recorder makes it
    // paint.
    if (set) {
        plot.setStart(env.start, false);
        plot.setAttack(env.attackTime, env.attackLevel, false);
        plot.setDecay(env.decayTime, env.decayLevel, false);
        plot.setSustain(env.sustainTime, env.sustainLevel, false);
        plot.setRelease(env.releaseTime, env.releaseLevel, false);
    }

    const QList<PaintOp> ops = PaintRecorder::record(&plot);

    const QList<PaintOp> polylines = opsOfKind(ops, PaintOp::Polyline);
    // Has to come before first(), which needs a non-empty list; a failing QCOMPARE leaves the
    // function.
    QCOMPARE(polylines.size(), 1);
    QCOMPARE(polylines.first().points, points);
    // What the display reports is what it draws.
    QCOMPARE(plot.drawnPoints(), points);
    QCOMPARE(polylines.first().pen.widthF(), 2.0);

    // Collected in painting order, so the comparison at the end also demands that the guides are
    // drawn from left to right.
    QList<qreal> guideXs;
    for (const PaintOp &op : opsOfKind(ops, PaintOp::Line)) {
        // Guides are vertical and span the whole height.
        QCOMPARE(op.line.x1(), op.line.x2());
        QCOMPARE(op.line.y1(), 0.0);
        QCOMPARE(op.line.y2(), qreal(size.height()));
        QCOMPARE(op.pen.widthF(), 1.0);
        guideXs.append(op.line.x1());
    }
    QCOMPARE(guideXs, guides);
}

void TestQMyPlots::adsrColours_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("guide");
    QTest::addColumn<QColor>("line");
    QTest::newRow("enabled") << true << kBase << kHighlight.lighter(150) << kHighlight;
    // A disabled plot draws guides and envelope in one colour, whereas an enabled one gives the
    // guides a brighter shade of the line's colour.
    QTest::newRow("disabled") << false << kDisabledBase << kDisabledButtonText
                              << kDisabledButtonText;
}

namespace {

// Background fill, then the drawing, then the light grey frame.
void checkBackgroundAndFrame(const QList<PaintOp> &ops, const QSize &size, const QColor &base)
{
    // A failing QCOMPARE returns only from the function it stands in, so the test that called this
    // helper would go on. Callers therefore ask QTest::currentTestFailed() right afterwards.
    const QList<PaintOp> rects = opsOfKind(ops, PaintOp::Rect);
    QCOMPARE(rects.size(), 2);
    // The two rectangles have to enclose the other operations: a fill painted later would cover
    // the drawing, and a frame painted earlier could be crossed by it.
    QCOMPARE(ops.first().kind, PaintOp::Rect);
    QCOMPARE(ops.last().kind, PaintOp::Rect);

    const PaintOp &background = rects.first();
    QCOMPARE(background.rect, QRectF(QPointF(0, 0), QSizeF(size)));
    QCOMPARE(background.pen.style(), Qt::NoPen);
    QCOMPARE(background.brush.style(), Qt::LinearGradientPattern);
    // The cast is valid only because the style was just found to be a linear gradient. The pointer
    // refers to data of the brush held in rects, which lives until the end of the function.
    const auto *gradient = static_cast<const QLinearGradient *>(background.brush.gradient());
    QCOMPARE(gradient->start(), QPointF(0, 0));
    // The gradient ends at y = 350 whatever the height of the plot; the callers use heights of 40
    // and 30. Since both stops have the same colour, the fill looks uniform.
    QCOMPARE(gradient->finalStop(), QPointF(0, 350));
    const QGradientStops stops = gradient->stops();
    QCOMPARE(stops.size(), 2);
    QCOMPARE(stops.at(0).first, 0.0);
    QCOMPARE(stops.at(0).second, base);
    QCOMPARE(stops.at(1).first, 1.0);
    QCOMPARE(stops.at(1).second, base);

    const PaintOp &frame = rects.last();
    QCOMPARE(frame.rect, QRectF(QPointF(0, 0), QSizeF(size)));
    QCOMPARE(frame.pen.color(), QColor(Qt::lightGray));
    QCOMPARE(frame.brush.style(), Qt::NoBrush);

    for (const PaintOp &op : ops)
        QVERIFY(op.antialiased);
}

} // namespace

void TestQMyPlots::adsrColours()
{
    QFETCH(bool, enabled);
    QFETCH(QColor, background);
    QFETCH(QColor, guide);
    QFETCH(QColor, line);

    QMyAdsrPlot plot;
    plot.resize(120, 40);
    plot.setStart(64, false);
    plot.setAttack(20, 127, false);
    plot.setDecay(20, 64, false);
    // Zero sustain time leaves guides for attack and decay alone, hence the two lines expected
    // below.
    plot.setSustain(0, 64, false);
    plot.setRelease(20, 0, false);
    plot.setEnabled(enabled);

    const QList<PaintOp> ops = PaintRecorder::record(&plot);
    checkBackgroundAndFrame(ops, plot.size(), background);
    if (QTest::currentTestFailed())
        return;

    const QList<PaintOp> lines = opsOfKind(ops, PaintOp::Line);
    QCOMPARE(lines.size(), 2);
    for (const PaintOp &op : lines) {
        QCOMPARE(op.pen.color(), guide);
        QCOMPARE(op.pen.style(), Qt::SolidLine);
    }
    const QList<PaintOp> polylines = opsOfKind(ops, PaintOp::Polyline);
    QCOMPARE(polylines.size(), 1);
    QCOMPARE(polylines.first().pen.color(), line);
    QCOMPARE(polylines.first().pen.style(), Qt::SolidLine);
}

void TestQMyPlots::setterUpdateFlag()
{
    // With update set the setter repaints at once; without it nothing is
    // painted until the owner asks for it.
    QWidget window;
    window.resize(300, 200);
    // The window owns both plots as its children. They cover y 0 to 49 and 60 to 109, so
    // repainting one does not touch the other.
    auto *adsr = new QMyAdsrPlot(&window);
    adsr->setGeometry(0, 0, 150, 50);
    auto *lfo = new QMyLfoPlot(&window);
    lfo->setGeometry(0, 60, 150, 50);
    window.show();
    // A hidden widget is not painted, so the window has to be exposed first. The pending events
    // are then worked off before the counter is attached, which keeps the initial paints out of
    // the count.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // One counter serves both plots, since one setter runs at a time. Declared after the window,
    // it is destroyed first, and Qt drops a destroyed filter from the objects it was installed on.
    PaintCounter counter;
    adsr->installEventFilter(&counter);
    lfo->installEventFilter(&counter);

    // The lambdas fix the values and leave only the flag open, so setters with different parameter
    // lists can run through one loop. The name becomes the failure message.
    const QList<std::pair<const char *, std::function<void(bool)>>> setters = {
        {"setStart", [&](bool u) { adsr->setStart(10, u); }},
        {"setAttack", [&](bool u) { adsr->setAttack(10, 20, u); }},
        {"setDecay", [&](bool u) { adsr->setDecay(10, 20, u); }},
        {"setSustain", [&](bool u) { adsr->setSustain(10, 20, u); }},
        {"setRelease", [&](bool u) { adsr->setRelease(10, 20, u); }},
        {"setDelay", [&](bool u) { lfo->setDelay(0.5, u); }},
        {"setDepth", [&](bool u) { lfo->setDepth(0.5, u); }},
        {"setRate", [&](bool u) { lfo->setRate(0.5, u); }},
        {"setShape", [&](bool u) { lfo->setShape(QMyLfoPlot::LfoSquare, u); }},
    };
    for (const auto &setter : setters) {
        counter.paints = 0;
        // This call already stores the value, so the next one sets it again unchanged and must
        // still paint. No events are processed in between; a count of one therefore means the
        // setter painted at once and did not just queue an update.
        setter.second(false);
        QVERIFY2(counter.paints == 0, setter.first);
        setter.second(true);
        QVERIFY2(counter.paints == 1, setter.first);
    }
}

void TestQMyPlots::lfoShapeEnumeration_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("LfoTriangle") << QByteArray("LfoTriangle") << 0;
    QTest::newRow("LfoSquare") << QByteArray("LfoSquare") << 1;
    QTest::newRow("LfoSine") << QByteArray("LfoSine") << 2;
}

void TestQMyPlots::lfoShapeEnumeration()
{
    QFETCH(QByteArray, key);
    QFETCH(int, value);
    const QMetaEnum e = QMetaEnum::fromType<QMyLfoPlot::LfoShape>();
    QVERIFY(e.isValid());
    QCOMPARE(QByteArray(e.name()), QByteArray("LfoShape"));
    // lfoOutOfRangeShape_data uses 3 as its first invalid value, so adding a fourth shape means
    // changing both places.
    QCOMPARE(e.keyCount(), 3);
    bool ok = false;
    QCOMPARE(e.keyToValue(key.constData(), &ok), value);
    QVERIFY(ok);
}

void TestQMyPlots::lfoDefaults()
{
    // As constructed: a sine at full depth and rate (ten cycles), no delay.
    // 201 x 61: W = 200, H = 60, mid = 30, amplitude 20.
    QMyLfoPlot plot;
    plot.resize(201, 61);
    const QPolygonF path = lfoPath(&plot);
    QVERIFY(path.size() > 2);
    QCOMPARE(path.at(0), QPointF(0, 30));
    // One point per pixel; the first sine point coincides with the start.
    QCOMPARE(path.size(), 200);
    // With the last of the 200 points at x = 199, the samples cover x = 0 to W - 1.
    QCOMPARE(path.at(1).x(), 1.0);
    QCOMPARE(path.last().x(), 199.0);
    // Ten cycles over 200 pixels have a period of 20, which puts the first low at 5 and the first
    // high at 15. The neighbouring samples swing 20 * sin(72 degrees) = 19.02 and miss the
    // threshold of 19.9, so each run is a single sample.
    QCOMPARE(peaks(path, 30, 19.9, 200, true),
             (QList<qreal>{5, 25, 45, 65, 85, 105, 125, 145, 165, 185}));
    QCOMPARE(peaks(path, 30, 19.9, 200, false),
             (QList<qreal>{15, 35, 55, 75, 95, 115, 135, 155, 175, 195}));
}

void TestQMyPlots::lfoCycles_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("delay");
    // Where the flat start ends: delay x W / 4, so 0.5 gives 25. Rate and delay are first limited
    // to 0..1; a delay of 4.0 counts as 1 and -0.5 as 0.
    QTest::addColumn<double>("flatEnd");
    // At rate 1/9, N = 2 and the period is 100, so this is 50. The highs have no column of their
    // own; the test derives them from the lows and this distance.
    QTest::addColumn<double>("halfPeriod");
    QTest::addColumn<QList<qreal>>("downPeaks");

    // 201 x 61: W = 200, mid = 30, amplitude 20. Cycles N = 9 x rate + 1,
    // period W / N. The sine and the triangle reach their first low a
    // quarter period after the flat start, the square drops at once; the
    // lists hold the lows left of x = W.
    const int tri = QMyLfoPlot::LfoTriangle;
    const int sq = QMyLfoPlot::LfoSquare;
    const int sine = QMyLfoPlot::LfoSine;

    QTest::newRow("sine, rate 0: one cycle")
        << sine << 0.0 << 0.0 << 0.0 << 100.0 << QList<qreal>{50};
    QTest::newRow("triangle, rate 0: one cycle")
        << tri << 0.0 << 0.0 << 0.0 << 100.0 << QList<qreal>{50};
    QTest::newRow("square, rate 0: one cycle")
        << sq << 0.0 << 0.0 << 0.0 << 100.0 << QList<qreal>{0};

    QTest::newRow("sine, rate 1/9: two cycles")
        << sine << 1.0 / 9 << 0.0 << 0.0 << 50.0 << QList<qreal>{25, 125};
    QTest::newRow("triangle, rate 1/9: two cycles")
        << tri << 1.0 / 9 << 0.0 << 0.0 << 50.0 << QList<qreal>{25, 125};
    QTest::newRow("square, rate 1/9: two cycles")
        << sq << 1.0 / 9 << 0.0 << 0.0 << 50.0 << QList<qreal>{0, 100};

    const QList<qreal> tenLows{5, 25, 45, 65, 85, 105, 125, 145, 165, 185};
    const QList<qreal> tenDrops{0, 20, 40, 60, 80, 100, 120, 140, 160, 180};
    QTest::newRow("sine, rate 1: ten cycles") << sine << 1.0 << 0.0 << 0.0 << 10.0 << tenLows;
    QTest::newRow("triangle, rate 1: ten cycles") << tri << 1.0 << 0.0 << 0.0 << 10.0 << tenLows;
    QTest::newRow("square, rate 1: ten cycles") << sq << 1.0 << 0.0 << 0.0 << 10.0 << tenDrops;

    QTest::newRow("rate above 1 limited") << sine << 2.5 << 0.0 << 0.0 << 10.0 << tenLows;
    QTest::newRow("negative rate limited")
        << sine << -1.0 << 0.0 << 0.0 << 100.0 << QList<qreal>{50};

    // Full delay: flat for a quarter of W, the wave shifted right by 50.
    QTest::newRow("sine, full delay")
        << sine << 0.0 << 1.0 << 50.0 << 100.0 << QList<qreal>{100};
    QTest::newRow("triangle, full delay")
        << tri << 0.0 << 1.0 << 50.0 << 100.0 << QList<qreal>{100};
    QTest::newRow("square, full delay")
        << sq << 0.0 << 1.0 << 50.0 << 100.0 << QList<qreal>{50};
    // Only eight of the ten lows are listed: shifted by 50, the last two would fall at 215 and
    // 235, past W.
    QTest::newRow("sine, full delay, rate 1")
        << sine << 1.0 << 1.0 << 50.0 << 10.0 << QList<qreal>{55, 75, 95, 115, 135, 155, 175, 195};
    QTest::newRow("square, full delay, rate 1")
        << sq << 1.0 << 1.0 << 50.0 << 10.0 << QList<qreal>{50, 70, 90, 110, 130, 150, 170, 190};
    QTest::newRow("half delay")
        << sine << 0.0 << 0.5 << 25.0 << 100.0 << QList<qreal>{75};
    QTest::newRow("delay above 1 limited")
        << tri << 0.0 << 4.0 << 50.0 << 100.0 << QList<qreal>{100};
    QTest::newRow("negative delay limited")
        << sq << 0.0 << -0.5 << 0.0 << 100.0 << QList<qreal>{0};
}

void TestQMyPlots::lfoCycles()
{
    QFETCH(int, shape);
    QFETCH(double, rate);
    QFETCH(double, delay);
    QFETCH(double, flatEnd);
    QFETCH(double, halfPeriod);
    QFETCH(QList<qreal>, downPeaks);

    QMyLfoPlot plot;
    plot.resize(201, 61);
    plot.setShape(QMyLfoPlot::LfoShape(shape), false);
    plot.setRate(rate, false);
    plot.setDelay(delay, false);
    // Full depth gives the amplitude of 20 that the threshold of 19.9 in the searches below
    // depends on.
    plot.setDepth(1.0, false);

    const QPolygonF path = lfoPath(&plot);
    QVERIFY(path.size() > 2);
    // Flat from (0, mid) to (flatEnd, mid), then the wave leaves mid at once.
    // (The path drops repeated points, so the flat end may be the start.)
    QCOMPARE(path.at(0), QPointF(0, 30));
    // Without delay the flat end merges with the start, so index 0 is a valid result. Taking the
    // last match makes the next point the first one of the wave itself.
    const qsizetype flatIndex = path.lastIndexOf(QPointF(flatEnd, 30));
    QVERIFY(flatIndex >= 0);
    QVERIFY(flatIndex + 1 < path.size());
    QVERIFY(path.at(flatIndex + 1).y() != 30.0);
    for (const QPointF &p : path) {
        if (p.x() < flatEnd)
            QCOMPARE(p.y(), 30.0);
    }
    QCOMPARE(peaks(path, 30, 19.9, 200, true), downPeaks);
    // What the display reports is what it draws (the path drops repeats).
    QCOMPARE(int(plot.shape()), shape);
    // Each point is compared with the last kept one alone, so a later return to the same place
    // stays in. The isEmpty test guards last().
    QPolygonF reported;
    for (const QPointF &p : plot.drawnCurve()) {
        if (reported.isEmpty() || reported.last() != p)
            reported << p;
    }
    QCOMPARE(reported, path);
    // Every low is followed by a high half a period later.
    QList<qreal> upPeaks;
    // A high at or past 200 is left out, in line with the limit given to peaks: a low at 100 with
    // a half period of 100 has its high exactly at 200, so none is expected.
    for (qreal x : downPeaks) {
        if (x + halfPeriod < 200)
            upPeaks.append(x + halfPeriod);
    }
    QCOMPARE(peaks(path, 30, 19.9, 200, false), upPeaks);
}

void TestQMyPlots::lfoSwing_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("depth");
    QTest::addColumn<int>("mid");
    // Distance from mid, demanded both downwards and upwards. It is a third of H times the depth,
    // with the depth first limited to 0..1: 20 * 0.52 = 10.4.
    QTest::addColumn<double>("swing");

    const int tri = QMyLfoPlot::LfoTriangle;
    const int sq = QMyLfoPlot::LfoSquare;
    const int sine = QMyLfoPlot::LfoSine;

    // 61 high: H = 60, mid 30, a third of H is 20.
    QTest::newRow("sine, depth 0: flat") << sine << 61 << 0.0 << 30 << 0.0;
    QTest::newRow("triangle, depth 0: flat") << tri << 61 << 0.0 << 30 << 0.0;
    QTest::newRow("square, depth 0: flat") << sq << 61 << 0.0 << 30 << 0.0;
    QTest::newRow("negative depth limited") << sine << 61 << -2.0 << 30 << 0.0;
    QTest::newRow("sine, full depth") << sine << 61 << 1.0 << 30 << 20.0;
    QTest::newRow("depth above 1 limited") << sq << 61 << 3.0 << 30 << 20.0;
    // Amplitude 10.4: the sine keeps it, square and triangle truncate to 10.
    QTest::newRow("sine, depth 0.52") << sine << 61 << 0.52 << 30 << 10.4;
    QTest::newRow("triangle, depth 0.52") << tri << 61 << 0.52 << 30 << 10.0;
    QTest::newRow("square, depth 0.52") << sq << 61 << 0.52 << 30 << 10.0;
    // 60 high: H = 59, mid 29 (integer halving), amplitude 19.67, truncated 19.
    QTest::newRow("square, odd H") << sq << 60 << 1.0 << 29 << 19.0;
    QTest::newRow("triangle, odd H") << tri << 60 << 1.0 << 29 << 19.0;
}

void TestQMyPlots::lfoSwing()
{
    QFETCH(int, shape);
    QFETCH(int, height);
    QFETCH(double, depth);
    QFETCH(int, mid);
    QFETCH(double, swing);

    // One cycle across W = 200, so the sine's low falls on a sample (x = 50).
    QMyLfoPlot plot;
    plot.resize(201, height);
    plot.setShape(QMyLfoPlot::LfoShape(shape), false);
    plot.setRate(0.0, false);
    plot.setDelay(0.0, false);
    plot.setDepth(depth, false);

    const QPolygonF path = lfoPath(&plot);
    // Keeps first() off an empty polygon. A flat wave has to pass this too, so a plot at depth 0
    // still draws points along mid.
    QVERIFY(path.size() > 2);
    QCOMPARE(path.first(), QPointF(0, mid));
    // As y grows downwards, lowest collects the largest y and highest the smallest.
    double lowest = mid;
    double highest = mid;
    for (const QPointF &p : path) {
        lowest = std::max(lowest, p.y());
        highest = std::min(highest, p.y());
    }
    QCOMPARE(lowest - mid, swing);
    QCOMPARE(mid - highest, swing);
}

// Valid shapes are 0 to 2. The rows take values next to either end and further out, down to the
// smallest int.
void TestQMyPlots::lfoOutOfRangeShape_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("3") << 3;
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
    QTest::newRow("-2147483648") << int(std::numeric_limits<int>::min());
}

void TestQMyPlots::lfoOutOfRangeShape()
{
    QFETCH(int, shape);

    QMyLfoPlot sine;
    sine.resize(101, 41);
    // Size and rate have to match those of the second plot, because whole paths are compared point
    // by point. Rate 0.3 gives 9 x 0.3 + 1 = 3.7 cycles.
    sine.setRate(0.3, false);
    sine.setShape(QMyLfoPlot::LfoSine, false);
    const QPolygonF expected = lfoPath(&sine);
    // lfoPath reports failure as an empty polygon, and two empty ones would compare equal further
    // down.
    QVERIFY(expected.size() > 2);

    // A different shape first, so that keeping the old one would show.
    QMyLfoPlot plot;
    plot.resize(101, 41);
    plot.setRate(0.3, false);
    plot.setShape(QMyLfoPlot::LfoTriangle, false);
    QVERIFY(lfoPath(&plot) != expected);
    plot.setShape(QMyLfoPlot::LfoShape(shape), false);
    QCOMPARE(lfoPath(&plot), expected);
    // The sine is stored and not merely drawn: shape() reports it instead of the number handed in.
    QCOMPARE(plot.shape(), QMyLfoPlot::LfoSine);
}

void TestQMyPlots::lfoColours_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("line");
    QTest::newRow("enabled") << true << kBase << kHighlight;
    QTest::newRow("disabled") << false << kDisabledBase << kDisabledButtonText;
}

void TestQMyPlots::lfoColours()
{
    QFETCH(bool, enabled);
    QFETCH(QColor, background);
    QFETCH(QColor, line);

    QMyLfoPlot plot;
    plot.resize(80, 30);
    plot.setEnabled(enabled);

    const QList<PaintOp> ops = PaintRecorder::record(&plot);
    checkBackgroundAndFrame(ops, plot.size(), background);
    if (QTest::currentTestFailed())
        return;

    const QList<PaintOp> paths = opsOfKind(ops, PaintOp::Path);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().pen.color(), line);
    QCOMPARE(paths.first().pen.widthF(), 2.0);
    QCOMPARE(paths.first().pen.style(), Qt::SolidLine);
    // The curve is an open line; a brush would fill the area between it and the straight line
    // joining its ends.
    QCOMPARE(paths.first().brush.style(), Qt::NoBrush);
}

// The macro's main() creates the application object that widgets need. The .moc include is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestQMyPlots)
#include "tst_qmyplots.moc"
