/*
 * Tests the parametric equaliser plot from outside: the tests build a plot, change its bands
 * through the setters or through synthesised mouse and context-menu events, then read back the
 * graphs, plot items, child band objects and recorded signals. The helpers find plot items by
 * index, relying on one order: a handle per band, then the cursor text, then two cursor lines.
 * Tests that work in pixels first go through prepare(), because axis coordinates map to usable
 * pixels only once the widget is shown and laid out. Expected curves come from a separate filter
 * object given the same settings. The last tests count replots and paints, inside and outside
 * batches.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>

#include "paintrecorder.h"
#include "qmyparametriceqplot.h"

using Eq = QMyParametricEq;

namespace {

// The bands are QObject children of the plot and come back in the order they were added, so the
// list index is the band number. The list is a snapshot: setBands() deletes the old bands, so
// fetch it again after a rebuild.
QList<Eq *> bandsOf(const QMyParametricEqPlot &plot)
{
    return plot.findChildren<Eq *>(QString(), Qt::FindDirectChildrenOnly);
}

// Handles are the first items of the plot, so item index and band number agree. The cast yields
// null if another kind of item sits at that index, which graphAndItemCounts() checks.
QCPItemEllipse *handleOf(QMyParametricEqPlot &plot, int band)
{
    return qobject_cast<QCPItemEllipse *>(plot.item(band));
}

// There is one handle per graph, so the first index after the handles is graphCount(). With 4
// bands the text is item 4 and the cursor lines are items 5 and 6.
QCPItemText *cursorTextOf(QMyParametricEqPlot &plot)
{
    return qobject_cast<QCPItemText *>(plot.item(plot.graphCount()));
}

// For which, 0 is the vertical line through the band's frequency and 1 the horizontal line through
// its gain.
QCPItemLine *cursorLineOf(QMyParametricEqPlot &plot, int which)
{
    return qobject_cast<QCPItemLine *>(plot.item(plot.graphCount() + 1 + which));
}

// Sends the event synchronously, so its effects can be checked on the next line without running
// the event loop.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // Qt reports no changed button for a move; the button being dragged with appears in the held
    // set instead.
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    // The held set describes the state after the event, so it is empty on release. A move claims
    // the button as held even if no press was sent, which lets tests check that the plot needs a
    // real press first.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), changed, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Mouse positions here are whole pixels, so the result can be up to half a pixel from the true
// centre on either axis. Call it after prepare(), when the axes have their final size.
QPoint centreOf(QMyParametricEqPlot &plot, double freq, double gain)
{
    return QPoint(qRound(plot.xAxis->coordToPixel(freq)), qRound(plot.yAxis->coordToPixel(gain)));
}

// Runs f on the first popup menu that opens while it lives, from inside
// the menu's own event loop.
class MenuWatcher
{
public:
    // Create the watcher before calling contextMenuAt(): that call does not return while a menu is
    // open, so the timer tick inside the menu's loop is the test's one chance to act on it. The
    // function passed in has to get the menu closed, or the test stays blocked.
    explicit MenuWatcher(std::function<void(QMenu *)> f)
        : action(std::move(f))
    {
        timer.setInterval(10);
        // Using the timer as the context object ties the connection to it, so the captured this is
        // not used after the watcher is gone.
        QObject::connect(&timer, &QTimer::timeout, &timer, [this]() {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the action runs, because key clicks in the action can process events
            // and a further tick would run it a second time.
            timer.stop();
            opened = true;
            action(menu);
        });
        timer.start();
    }

    // Set just before the action runs, so a test can tell a menu that opened and closed from one
    // that did not open at all.
    bool opened = false;

private:
    std::function<void(QMenu *)> action;
    // Declared after action, so it is destroyed first and no tick can reach a destroyed function.
    QTimer timer;
};

// The plot uses the custom context menu policy, so this event becomes a customContextMenuRequested
// signal. Simulated right clicks do not produce it by themselves, which is why the menu tests send
// both. If a menu opens, the call returns after it has closed.
void contextMenuAt(QWidget *w, QPoint pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &event);
}

} // namespace

// Qt Test runs the private slots in order of declaration, after initTestCase(). A slot with a
// matching _data slot runs once per row of that table. Plots are local to the tests, so no state
// passes from one to the next.
class TestQMyParametricEqPlot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyPlot();
    void graphAndItemCounts_data();
    void graphAndItemCounts();
    void rebuildDiscardsOldBands();
    void axesAndStyle();
    void bandColours_data();
    void bandColours();
    void setBandPenAndBrush();
    void curvesFollowBands();
    void settersAreSilentAndClamped();
    void handleGeometry_data();
    void handleGeometry();
    void cursorWithoutSelection();
    void cursorForSelectedBand();
    void cursorGainNeverMinusZero_data();
    void cursorGainNeverMinusZero();

    void strictContainment_data();
    void strictContainment();
    void overlapSelectsLowestIndex();
    void dragEditsFrequencyAndGain_data();
    void dragEditsFrequencyAndGain();
    void dragNeedsPressAndSelection();
    void hiddenHandlesSelectNothing();

    void typeMenu();
    void typeMenuCancelled();
    void typeMenuWithoutSelection();

    void disabledColours();
    void oneReplotPerUpdate();
    void batchReplotsOnceWithTheFinalCurves();
    void batchLeavesThePaintToTheWindow();

private:
    // A shown plot with four bands and visible handles, laid out.
    void prepare(QMyParametricEqPlot &plot, int count = 4, bool handles = true);
    // A prepared plot with its bands at 100, 1000 (6 dB), 5000 and 15000 Hz,
    // band 1 pressed at its centre.
    void pressSecondBand(QMyParametricEqPlot &plot);
};

void TestQMyParametricEqPlot::initTestCase()
{
    // The signal spies store arguments as QVariant and the tests read the fifth eqChanged argument
    // back as this enum, so the type has to be known to the meta-type system before the first spy
    // is made.
    qRegisterMetaType<QMyParametricEq::Type>("QMyParametricEq::Type");
}

// New bands all start at 1000 Hz and 0 dB, and a press on overlapping handles picks the lowest
// index. The other three are therefore moved away first, so that the press can hit nothing but
// band 1. The button is still down on return; a caller that wants the drag ended has to send the
// release.
void TestQMyParametricEqPlot::pressSecondBand(QMyParametricEqPlot &plot)
{
    prepare(plot);
    // No update is asked for here because the gain setter on the next line recomputes the same
    // band.
    plot.setBandFrequency(1, 1000.0, false);
    plot.setBandGain(1, 6.0, true);
    plot.setBandFrequency(0, 100.0, true);
    plot.setBandFrequency(2, 5000.0, true);
    plot.setBandFrequency(3, 15000.0, true);
    sendMouse(&plot, QEvent::MouseButtonPress, centreOf(plot, 1000.0, 6.0));
}

void TestQMyParametricEqPlot::prepare(QMyParametricEqPlot &plot, int count, bool handles)
{
    // The drag rows rely on this size: with 800 by 400, the bottom-right pixel is (799, 399).
    plot.resize(800, 400);
    plot.setBands(count, false);
    plot.setHandlesVisible(handles);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot(); // lays the axes out for the shown size
    // Has to follow the replot: handles are placed at pixels worked out from the axes, and a
    // recomputation before the layout would put them where the old axis geometry says.
    plot.updateAllBands();
}

// Before the first setBands() there are no cursor items either, unlike after setBands(0), which
// leaves three. Updates and setters on this bare plot have to do nothing and emit nothing.
void TestQMyParametricEqPlot::emptyPlot()
{
    QMyParametricEqPlot plot;
    QCOMPARE(plot.graphCount(), 0);
    QCOMPARE(plot.itemCount(), 0);
    QVERIFY(bandsOf(plot).isEmpty());
    QCOMPARE(plot.contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(plot.noAntialiasingOnDrag());
    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    plot.updateAllBands();
    plot.updateBand(0);
    plot.updateCursor();
    plot.setBandFrequency(0, 100.0);
    plot.setBandPen(0, QPen(Qt::red), true);
    QCOMPARE(plot.graphCount(), 0);
    QCOMPARE(plot.itemCount(), 0);
    QCOMPARE(spy.count(), 0);
}

// The update column decides whether setBands() also computes the curves. The row without bands
// checks that the cursor items exist on their own, then at indices 0 to 2.
void TestQMyParametricEqPlot::graphAndItemCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("handles");
    QTest::addColumn<bool>("update");
    QTest::newRow("0 bands") << 0 << true << true;
    QTest::newRow("1 band") << 1 << false << true;
    QTest::newRow("4 bands, handles") << 4 << true << false;
    QTest::newRow("4 bands, no handles") << 4 << false << false;
    QTest::newRow("6 bands") << 6 << true << true;
}

void TestQMyParametricEqPlot::graphAndItemCounts()
{
    QFETCH(int, count);
    QFETCH(bool, handles);
    QFETCH(bool, update);
    QMyParametricEqPlot plot;
    plot.setHandlesVisible(handles);
    plot.setBands(count, update);

    QCOMPARE(plot.graphCount(), count);
    // One handle per band plus the text and two lines: 4 bands give 7 items.
    QCOMPARE(plot.itemCount(), count + 3);
    QCOMPARE(bandsOf(plot).size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(plot.graph(i)->name(), QStringLiteral("Band %1").arg(i));
        QCOMPARE(plot.graph(i)->keyAxis(), plot.xAxis);
        QCOMPARE(plot.graph(i)->valueAxis(), plot.yAxis);
        QCPItemEllipse *handle = handleOf(plot, i);
        QVERIFY(handle);
        QCOMPARE(handle->layer()->name(), QStringLiteral("overlay"));
        QCOMPARE(handle->visible(), handles);
        // A computed curve has 100 points. Without the update the graph exists but stays empty,
        // which other tests use to see whether a recomputation took place.
        QCOMPARE(plot.graph(i)->dataCount(), update ? 100 : 0);
        const Eq *band = bandsOf(plot).at(i);
        QCOMPARE(band->type, qint32(Eq::PeakingFilter));
        QCOMPARE(band->frequency, 1000.0);
    }
    QCPItemText *text = cursorTextOf(plot);
    QVERIFY(text);
    QCOMPARE(text->layer(), plot.currentLayer());
    QCOMPARE(text->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom);
    QCOMPARE(text->position->type(), QCPItemPosition::ptAxisRectRatio);
    for (int l = 0; l < 2; ++l) {
        QCPItemLine *line = cursorLineOf(plot, l);
        QVERIFY(line);
        QCOMPARE(line->layer(), plot.currentLayer());
        QCOMPARE(line->pen().style(), Qt::DashLine);
        QCOMPARE(line->pen().width(), 1);
    }

    // Showing or hiding the handles afterwards reaches every one of them.
    plot.setHandlesVisible(!handles);
    for (int i = 0; i < count; ++i)
        QCOMPARE(handleOf(plot, i)->visible(), !handles);
}

// The QPointers turn null when their objects are destroyed. They are checked straight after
// setBands(), without running the event loop, so the old bands and handles have to be deleted at
// once and not by a deferred delete.
void TestQMyParametricEqPlot::rebuildDiscardsOldBands()
{
    QMyParametricEqPlot plot;
    plot.setBands(4, true);
    QPointer<Eq> old = bandsOf(plot).at(2);
    QPointer<QCPAbstractItem> oldHandle = plot.item(2);
    plot.setBands(2, false);
    QVERIFY(old.isNull());
    QVERIFY(oldHandle.isNull());
    QCOMPARE(plot.graphCount(), 2);
    // Two new handles plus the three cursor items, so the old cursor items are replaced and do not
    // pile up.
    QCOMPARE(plot.itemCount(), 5);
    QCOMPARE(bandsOf(plot).size(), 2);
    plot.setBands(0, true);
    QCOMPARE(plot.graphCount(), 0);
    QCOMPARE(plot.itemCount(), 3);
    QVERIFY(bandsOf(plot).isEmpty());
}

// Text and base colours are read from the application palette and not written as constants, so the
// test holds under a light or a dark theme.
void TestQMyParametricEqPlot::axesAndStyle()
{
    QMyParametricEqPlot plot;
    plot.setBands(4, false);
    const QColor text = QApplication::palette().color(QPalette::Text);
    const QColor base = QApplication::palette().color(QPalette::Base);

    QCOMPARE(plot.xAxis->scaleType(), QCPAxis::stLogarithmic);
    QVERIFY(!plot.xAxis->ticker().dynamicCast<QCPAxisTickerLog>().isNull());
    // In QCustomPlot, "e" selects exponent notation and "b" typesets it as a power of ten; with
    // precision 0 the decade ticks show no decimals.
    QCOMPARE(plot.xAxis->numberFormat(), QStringLiteral("eb"));
    QCOMPARE(plot.xAxis->numberPrecision(), 0);
    QCOMPARE(plot.xAxis->range().lower, 20.0);
    QCOMPARE(plot.xAxis->range().upper, 20000.0);
    QCOMPARE(plot.yAxis->scaleType(), QCPAxis::stLinear);
    QCOMPARE(plot.yAxis->range().lower, -30.0);
    // The axis reaches 30 dB either way while band gains stop at 24 dB, so a handle at the gain
    // limit still has its centre within the axis range.
    QCOMPARE(plot.yAxis->range().upper, 30.0);
    QVERIFY(plot.xAxis->label().isEmpty());
    QVERIFY(plot.yAxis->label().isEmpty());

    for (QCPAxis *axis : {plot.xAxis, plot.yAxis}) {
        for (const QPen &pen : {axis->basePen(), axis->tickPen(), axis->subTickPen()}) {
            QCOMPARE(pen.color(), text);
            QCOMPARE(pen.width(), 1);
            QCOMPARE(pen.style(), Qt::SolidLine);
            QCOMPARE(pen.capStyle(), Qt::SquareCap);
            QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        }
        QCOMPARE(axis->tickLabelColor(), text);
        QCOMPARE(axis->grid()->pen().color(), QColor(140, 140, 140));
        QCOMPARE(axis->grid()->pen().style(), Qt::DotLine);
        QCOMPARE(axis->grid()->subGridPen().color(), QColor(80, 80, 80));
        QCOMPARE(axis->grid()->subGridPen().style(), Qt::DotLine);
        QVERIFY(axis->grid()->subGridVisible());
    }

    const QBrush axisBackground = plot.axisRect()->backgroundBrush();
    QCOMPARE(axisBackground.style(), Qt::LinearGradientPattern);
    // The background is a gradient whose two stops have the same colour. It looks flat, but the
    // brush has to be checked through its gradient stops.
    const QGradientStops stops = axisBackground.gradient()->stops();
    QCOMPARE(stops.size(), 2);
    QCOMPARE(stops.at(0).second, base);
    QCOMPARE(stops.at(1).second, base);

    QCPItemEllipse *handle = handleOf(plot, 0);
    QCOMPARE(handle->pen().color(), text);
    QCOMPARE(handle->brush().color(), QColor(255, 255, 255, 20));
    QCOMPARE(cursorTextOf(plot)->color(), text);
    QCOMPARE(cursorLineOf(plot, 0)->pen().color(), text);
}

void TestQMyParametricEqPlot::bandColours_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("0") << 0 << QColor(Qt::yellow) << QColor(255, 255, 0, 20);
    QTest::newRow("1") << 1 << QColor(Qt::cyan) << QColor(0, 255, 255, 20);
    QTest::newRow("2") << 2 << QColor(Qt::green) << QColor(0, 255, 255, 20);
    QTest::newRow("3") << 3 << QColor(Qt::magenta) << QColor(255, 0, 255, 20);
    // Bands past the fourth have no colours of their own and fall back to the yellow of band 0,
    // hence the same values in this row and the next.
    QTest::newRow("4") << 4 << QColor(Qt::yellow) << QColor(255, 255, 0, 20);
    QTest::newRow("5") << 5 << QColor(Qt::yellow) << QColor(255, 255, 0, 20);
}

void TestQMyParametricEqPlot::bandColours()
{
    QFETCH(int, band);
    QFETCH(QColor, pen);
    QFETCH(QColor, fill);
    QMyParametricEqPlot plot;
    // Six bands cover the rows 0 to 5 of the table; no curves are needed to read pens and brushes.
    plot.setBands(6, false);
    const QPen p = plot.graph(band)->pen();
    QCOMPARE(p.color(), pen);
    QCOMPARE(p.width(), 2);
    QCOMPARE(p.style(), Qt::SolidLine);
    QCOMPARE(p.capStyle(), Qt::SquareCap);
    QCOMPARE(p.joinStyle(), Qt::BevelJoin);
    QCOMPARE(plot.graph(band)->brush().style(), Qt::SolidPattern);
    QCOMPARE(plot.graph(band)->brush().color(), fill);
}

void TestQMyParametricEqPlot::setBandPenAndBrush()
{
    QMyParametricEqPlot plot;
    plot.setBands(2, false);
    plot.setBandPen(1, QPen(Qt::red, 3), false);
    plot.setBandBrush(1, QBrush(QColor(1, 2, 3, 4)), false);
    QCOMPARE(plot.graph(1)->pen().color(), QColor(Qt::red));
    QCOMPARE(plot.graph(1)->brush().color(), QColor(1, 2, 3, 4));
    // Still empty: with update false the setters restyle the graph without computing its curve.
    QCOMPARE(plot.graph(1)->dataCount(), 0);
    plot.setBandPen(1, QPen(Qt::blue, 2), true);
    QCOMPARE(plot.graph(1)->dataCount(), 100);
    // The update passed to a band setter recomputes that band alone, so its neighbour stays empty.
    QCOMPARE(plot.graph(0)->dataCount(), 0);

    // A band with no graph: nothing changes, even with update.
    const QPen before0 = plot.graph(0)->pen();
    plot.setBandPen(2, QPen(Qt::black), true);
    plot.setBandBrush(2, QBrush(Qt::black), true);
    plot.setBandPen(-1, QPen(Qt::black), true);
    plot.setBandBrush(-1, QBrush(Qt::black), true);
    QCOMPARE(plot.graphCount(), 2);
    QCOMPARE(plot.graph(0)->pen(), before0);
    QCOMPARE(plot.graph(1)->pen().color(), QColor(Qt::blue));
    QCOMPARE(plot.graph(1)->brush().color(), QColor(1, 2, 3, 4));
}

// The reference filter gets the same type, frequency and Q directly, so the curve is compared with
// the filter's own response and not with stored numbers.
void TestQMyParametricEqPlot::curvesFollowBands()
{
    QMyParametricEqPlot plot;
    plot.setBands(2, false);
    plot.setBandType(1, Eq::LowPassFilter12dB, false);
    plot.setBandFrequency(1, 500.0, false);
    plot.setBandQ(1, 2.0, false);
    QCOMPARE(plot.graph(1)->dataCount(), 0); // nothing computed without update
    plot.updateAllBands();

    const Eq *band = bandsOf(plot).at(1);
    Eq reference;
    reference.setType(Eq::LowPassFilter12dB);
    reference.setFrequency(500.0);
    reference.setQ(2.0);
    reference.computeCoefficients();

    QCPGraph *g = plot.graph(1);
    QCOMPARE(g->dataCount(), 100);
    QCOMPARE(g->data()->at(0)->key, 20.0);
    QCOMPARE(g->data()->at(99)->key, 20000.0);
    // Each value is compared at the point's own frequency. The test thus fixes the two ends, 20 Hz
    // and 20 kHz, but not how the points between them are spaced.
    for (int i = 0; i < 100; ++i) {
        const double key = g->data()->at(i)->key;
        QCOMPARE(g->data()->at(i)->value, reference.magnitudeDb(key));
    }
    QCOMPARE(band->q, 2.0);

    // A setter with update recomputes and replaces the data.
    plot.setBandGain(0, 12.0, true);
    QCOMPARE(plot.graph(0)->dataCount(), 100);
    double peak = -1e9;
    for (int i = 0; i < 100; ++i)
        peak = qMax(peak, plot.graph(0)->data()->at(i)->value);
    // The 100 sample points need not include 1000 Hz exactly, so the highest sample may fall a
    // little short of the 12 dB peak. The upper bound leaves room for rounding.
    QVERIFY(peak > 11.0 && peak <= 12.0 + 1e-9);
}

// Setters do not emit eqChanged, even with update; in the other tests it comes from drags and menu
// choices. Values are clamped to 20 to 20000 Hz, -24 to 24 dB and a Q of 0.1 to 16, so 5 Hz
// becomes 20, -40 dB becomes -24 and a Q of 0 becomes 0.1.
void TestQMyParametricEqPlot::settersAreSilentAndClamped()
{
    QMyParametricEqPlot plot;
    plot.setBands(4, false);
    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    plot.setBandFrequency(0, 5.0, true);
    plot.setBandGain(0, 30.0, true);
    plot.setBandQ(0, 100.0, true);
    plot.setBandType(0, 13, true);
    plot.setBandFrequency(1, 30000.0, false);
    plot.setBandGain(1, -40.0, false);
    plot.setBandQ(1, 0.0, false);
    // Out of range band numbers are ignored.
    plot.setBandFrequency(4, 100.0, true);
    plot.setBandGain(-1, 1.0, true);
    plot.setBandQ(7, 2.0, true);
    plot.setBandType(-2, 1, true);
    plot.updateBand(4);
    plot.updateBand(-1);
    QCOMPARE(spy.count(), 0);

    const QList<Eq *> bands = bandsOf(plot);
    QCOMPARE(bands.at(0)->frequency, 20.0);
    QCOMPARE(bands.at(0)->gain, 24.0);
    QCOMPARE(bands.at(0)->q, 16.0);
    // The type number is stored as given, without clamping.
    QCOMPARE(bands.at(0)->type, 13);
    QCOMPARE(bands.at(1)->frequency, 20000.0);
    QCOMPARE(bands.at(1)->gain, -24.0);
    QCOMPARE(bands.at(1)->q, 0.1);
    // Bands 2 and 3 still hold their defaults, which shows that the calls with bad band numbers
    // were not redirected to an existing band.
    for (int i = 2; i < 4; ++i) {
        QCOMPARE(bands.at(i)->frequency, 1000.0);
        QCOMPARE(bands.at(i)->gain, 0.0);
        QCOMPARE(bands.at(i)->q, 1.0);
        QCOMPARE(bands.at(i)->type, qint32(Eq::PeakingFilter));
    }
}

// The rows cover the limits of frequency and gain, and a shelf at odd values whose pixel position
// is likely to be fractional. The type varies because the handle has to follow frequency and gain
// alike for each of them, "Off" included.
void TestQMyParametricEqPlot::handleGeometry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("gain");
    QTest::newRow("peak 1 kHz +6") << int(Eq::PeakingFilter) << 1000.0 << 6.0;
    QTest::newRow("off 100 Hz +12") << int(Eq::NoFilter) << 100.0 << 12.0;
    QTest::newRow("LP12 20 Hz -24") << int(Eq::LowPassFilter12dB) << 20.0 << -24.0;
    QTest::newRow("HP6 20 kHz +24") << int(Eq::HighPassFilter6dB) << 20000.0 << 24.0;
    QTest::newRow("shelf 333.3 Hz -7.7") << int(Eq::LowShelfFilterFirstOrder) << 333.3 << -7.7;
}

void TestQMyParametricEqPlot::handleGeometry()
{
    QFETCH(int, type);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QMyParametricEqPlot plot;
    prepare(plot);
    plot.setBandType(2, type, false);
    plot.setBandFrequency(2, freq, false);
    plot.setBandGain(2, gain, true);

    const double px = plot.xAxis->coordToPixel(freq);
    const double py = plot.yAxis->coordToPixel(gain);
    QCPItemEllipse *handle = handleOf(plot, 2);
    const QPointF tl = handle->topLeft->pixelPosition();
    const QPointF br = handle->bottomRight->pixelPosition();
    // Corners lie 20 pixels either side of the centre, truncated to whole pixels. For a centre at
    // x = 412.7 the left edge is trunc(392.7) = 392 and the right edge trunc(432.7) = 432.
    QVERIFY2(std::fabs(tl.x() - std::trunc(px - 20)) < 1e-6, qPrintable(QString::number(tl.x())));
    QVERIFY2(std::fabs(tl.y() - std::trunc(py - 20)) < 1e-6, qPrintable(QString::number(tl.y())));
    QVERIFY2(std::fabs(br.x() - std::trunc(px + 20)) < 1e-6, qPrintable(QString::number(br.x())));
    QVERIFY2(std::fabs(br.y() - std::trunc(py + 20)) < 1e-6, qPrintable(QString::number(br.y())));
    // Truncation goes towards zero, so a handle across the widget's edge can be a pixel narrower:
    // a centre at 10.5 gives -9 and 30, a width of 39. Hence the tolerance of one.
    QVERIFY(std::fabs((br.x() - tl.x()) - 40.0) <= 1.0 + 1e-6);
    QVERIFY(std::fabs((br.y() - tl.y()) - 40.0) <= 1.0 + 1e-6);

    // Hidden handles are not moved by a recomputation.
    QMyParametricEqPlot hidden;
    // Same layout but without handles, so a move of the handle could come only from the
    // recomputation below.
    prepare(hidden, 4, false);
    const QPointF before = handleOf(hidden, 0)->topLeft->pixelPosition();
    hidden.setBandFrequency(0, freq, false);
    hidden.setBandGain(0, gain, true);
    QCOMPARE(handleOf(hidden, 0)->topLeft->pixelPosition(), before);
}

// Without a selection the cursor items are not removed but parked one pixel beyond the
// bottom-right corner, at (801, 401) for this size. The text changes to dashes, and other tests
// compare it to learn whether a band is selected.
void TestQMyParametricEqPlot::cursorWithoutSelection()
{
    QMyParametricEqPlot plot;
    prepare(plot);
    plot.updateCursor();
    QCPItemText *text = cursorTextOf(plot);
    QCOMPARE(text->text(), QStringLiteral("Gain: -- dB\nFreq: -- Hz"));
    const QPointF outside(plot.width() + 1, plot.height() + 1);
    // The text is positioned as a ratio of the axis rectangle, so reading it back in pixels goes
    // through a division and an exact comparison could fail.
    auto near = [](QPointF a, QPointF b) { return (a - b).manhattanLength() < 1e-6; };
    QVERIFY(near(text->position->pixelPosition(), outside));
    for (int l = 0; l < 2; ++l) {
        QVERIFY(near(cursorLineOf(plot, l)->start->pixelPosition(), outside));
        QVERIFY(near(cursorLineOf(plot, l)->end->pixelPosition(), outside));
    }
}

// Values that print as "-0.0" with one decimal have to lose the sign. The first row works out to
// 23.9985 - 24, about -0.0015 dB. The last row rounds to -0.1, so its sign has to stay.
void TestQMyParametricEqPlot::cursorGainNeverMinusZero_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<QString>("shown");
    // 8191 of the 14-bit gain over -24..24 dB, the equaliser's centre.
    QTest::newRow("centre of the 14-bit gain") << (8191.0 / 16383.0 * 48.0 - 24.0) << "0.0";
    QTest::newRow("-0.049") << -0.049 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "0.0";
    QTest::newRow("+0.0015") << 0.0015 << "0.0";
    QTest::newRow("-0.051 keeps its sign") << -0.051 << "-0.1";
}

// The cursor of a band whose gain rounds to zero reads "0.0 dB".
void TestQMyParametricEqPlot::cursorGainNeverMinusZero()
{
    QFETCH(double, gain);
    QFETCH(QString, shown);
    QMyParametricEqPlot plot;
    pressSecondBand(plot);
    // Ends the drag but keeps the band selected, so the cursor goes on showing band 1 while its
    // gain is set below.
    sendMouse(&plot, QEvent::MouseButtonRelease, centreOf(plot, 1000.0, 6.0));
    QCOMPARE(cursorTextOf(plot)->text(), QStringLiteral("Gain: 6.0 dB\nFreq: 1000.0 Hz"));

    plot.setBandGain(1, gain, true);
    QCOMPARE(cursorTextOf(plot)->text(), QStringLiteral("Gain: %1 dB\nFreq: 1000.0 Hz").arg(shown));
}

// Follows the cursor through its life: shown by a press, refreshed by a setter with update,
// cleared by a press outside the handles and cleared again by a rebuild.
void TestQMyParametricEqPlot::cursorForSelectedBand()
{
    QMyParametricEqPlot plot;
    pressSecondBand(plot);
    QCPItemText *text = cursorTextOf(plot);
    QCOMPARE(text->text(), QStringLiteral("Gain: 6.0 dB\nFreq: 1000.0 Hz"));

    const double px = plot.xAxis->coordToPixel(1000.0);
    const double py = plot.yAxis->coordToPixel(6.0);
    auto near = [](QPointF a, QPointF b) { return (a - b).manhattanLength() < 1e-6; };
    // The text is anchored at the handle's top-right corner, 20 pixels right of the centre and 20
    // above it.
    QVERIFY(near(text->position->pixelPosition(), QPointF(px + 20, py - 20)));
    // The two lines cross at the band's centre and span the whole axis ranges, -30 to 30 dB and 20
    // Hz to 20 kHz.
    QCPItemLine *vLine = cursorLineOf(plot, 0);
    QCPItemLine *hLine = cursorLineOf(plot, 1);
    QVERIFY(near(vLine->start->pixelPosition(), QPointF(px, plot.yAxis->coordToPixel(30.0))));
    QVERIFY(near(vLine->end->pixelPosition(), QPointF(px, plot.yAxis->coordToPixel(-30.0))));
    QVERIFY(near(hLine->start->pixelPosition(), QPointF(plot.xAxis->coordToPixel(20000.0), py)));
    QVERIFY(near(hLine->end->pixelPosition(), QPointF(plot.xAxis->coordToPixel(20.0), py)));
    sendMouse(&plot, QEvent::MouseButtonRelease, centreOf(plot, 1000.0, 6.0));

    // Negative gains and fractional values are shown with one decimal.
    plot.setBandGain(1, -3.24, false);
    plot.setBandFrequency(1, 123.45, true);
    // The gain was set without update, yet both values are new: the cursor is rebuilt from the
    // band's current state when the frequency setter updates it.
    QCOMPARE(text->text(), QStringLiteral("Gain: -3.2 dB\nFreq: 123.5 Hz"));

    // A press elsewhere clears the selection and hides the cursor.
    sendMouse(&plot, QEvent::MouseButtonPress, QPoint(5, 5));
    QCOMPARE(text->text(), QStringLiteral("Gain: -- dB\nFreq: -- Hz"));
    sendMouse(&plot, QEvent::MouseButtonRelease, QPoint(5, 5));

    // Rebuilding clears the selection too.
    sendMouse(&plot, QEvent::MouseButtonPress, centreOf(plot, 123.45, -3.24));
    // Confirms that the press selected the band at its new place; otherwise the dashes expected
    // after the rebuild would prove nothing.
    QVERIFY(cursorTextOf(plot)->text().startsWith(QStringLiteral("Gain: -3.2")));
    plot.setBands(4, true);
    QCOMPARE(cursorTextOf(plot)->text(), QStringLiteral("Gain: -- dB\nFreq: -- Hz"));
    // The button is still down from the press before the rebuild. A move now must not drag a new
    // band that merely has the same number.
    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    sendMouse(&plot, QEvent::MouseMove, QPoint(300, 100));
    QCOMPARE(spy.count(), 0);
}

// A press has to fall strictly inside the square, so offsets 0 and 40 miss on either axis and 1 to
// 39 hit.
void TestQMyParametricEqPlot::strictContainment_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("selected");
    // Offsets from the handle's top-left pixel; the square is 40 wide.
    QTest::newRow("top-left corner") << 0 << 0 << false;
    QTest::newRow("left border") << 0 << 20 << false;
    QTest::newRow("top border") << 20 << 0 << false;
    QTest::newRow("right border") << 40 << 20 << false;
    QTest::newRow("bottom border") << 20 << 40 << false;
    QTest::newRow("just inside top-left") << 1 << 1 << true;
    QTest::newRow("just inside bottom-right") << 39 << 39 << true;
    QTest::newRow("centre") << 20 << 20 << true;
    QTest::newRow("outside") << 41 << 20 << false;
}

void TestQMyParametricEqPlot::strictContainment()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, selected);
    QMyParametricEqPlot plot;
    // A single band, so no other handle can take the presses that are meant to miss.
    prepare(plot, 1);
    plot.setBandGain(0, 5.0, true);
    const QPointF tl = handleOf(plot, 0)->topLeft->pixelPosition();
    const QPointF br = handleOf(plot, 0)->bottomRight->pixelPosition();
    // The offsets in the table assume a width of exactly 40, so this is checked before they are
    // used.
    QCOMPARE(br - tl, QPointF(40, 40));
    const QPoint press = QPoint(qRound(tl.x()) + dx, qRound(tl.y()) + dy);

    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    sendMouse(&plot, QEvent::MouseButtonPress, press);
    QCOMPARE(cursorTextOf(plot)->text() != QStringLiteral("Gain: -- dB\nFreq: -- Hz"), selected);
    sendMouse(&plot, QEvent::MouseMove, press + QPoint(3, 3));
    // A move after a hit edits the band and emits once; after a miss it emits nothing. This
    // confirms the selection independently of the cursor text.
    QCOMPARE(spy.count(), selected ? 1 : 0);
}

void TestQMyParametricEqPlot::overlapSelectsLowestIndex()
{
    QMyParametricEqPlot plot;
    prepare(plot);
    // Bands 1, 2 and 3 overlap; band 0 stands apart.
    plot.setBandFrequency(0, 50.0, true);
    plot.setBandFrequency(1, 1000.0, true);
    plot.setBandFrequency(2, 1000.0, true);
    plot.setBandGain(2, 1.0, true);
    plot.setBandFrequency(3, 1300.0, true);

    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    // Midway between the handles: on a logarithmic axis the middle of 1000 and 1300 Hz is the
    // square root of their product, about 1140 Hz, and 0.5 dB is halfway between the gains 0 and
    // 1.
    const QPoint p = centreOf(plot, 1140.0, 0.5);
    // Repeats the strict containment rule against the handles' current positions, so the test
    // first proves the overlap it depends on.
    auto inside = [&plot](int band, QPoint pos) {
        const QPointF tl = handleOf(plot, band)->topLeft->pixelPosition();
        const QPointF br = handleOf(plot, band)->bottomRight->pixelPosition();
        return pos.x() > tl.x() && pos.x() < br.x() && pos.y() > tl.y() && pos.y() < br.y();
    };
    QVERIFY(!inside(0, p));
    QVERIFY(inside(1, p));
    QVERIFY(inside(2, p));
    QVERIFY(inside(3, p));
    sendMouse(&plot, QEvent::MouseButtonPress, p);
    sendMouse(&plot, QEvent::MouseMove, p + QPoint(0, -10));
    sendMouse(&plot, QEvent::MouseButtonRelease, p + QPoint(0, -10));
    QCOMPARE(spy.count(), 1);
    // The first signal argument is the band number. Bands 1, 2 and 3 all lie under the press, and
    // the lowest of them wins.
    QCOMPARE(spy.at(0).at(0).toInt(), 1);

    // Only band 3 under the pointer: band 3.
    const QPoint p3 = centreOf(plot, 1300.0, 0.0) + QPoint(15, 0);
    // The first drag moved band 1 to the pointer, near 1140 Hz, so its handle now lies closer to
    // band 3 than before. These checks make sure it still does not reach the new press point.
    QVERIFY(!inside(1, p3));
    QVERIFY(!inside(2, p3));
    QVERIFY(inside(3, p3));
    sendMouse(&plot, QEvent::MouseButtonPress, p3);
    sendMouse(&plot, QEvent::MouseMove, p3 + QPoint(1, 1));
    // The spy keeps counting across both drags, so the second edit is entry 1.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 3);
}

// Targets beyond the axis limits have to give the clamped frequency and gain, even when the
// pointer is outside the widget. The rows marked -1 leave the expected values to be worked out
// from the layout, which is known only at run time.
void TestQMyParametricEqPlot::dragEditsFrequencyAndGain_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<double>("freq"); // < 0: computed from the axis geometry
    QTest::addColumn<double>("gain");
    QTest::newRow("past top-left of widget") << QPoint(-200, -300) << 20.0 << 24.0;
    QTest::newRow("top-left pixel") << QPoint(0, 0) << 20.0 << 24.0;
    QTest::newRow("past bottom-right") << QPoint(5000, 3000) << 20000.0 << -24.0;
    QTest::newRow("bottom-right pixel") << QPoint(799, 399) << 20000.0 << -24.0;
    QTest::newRow("inside") << QPoint(300, 150) << -1.0 << -1.0;
    QTest::newRow("inside, low") << QPoint(520, 260) << -1.0 << -1.0;
}

void TestQMyParametricEqPlot::dragEditsFrequencyAndGain()
{
    QFETCH(QPoint, target);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QMyParametricEqPlot plot;
    prepare(plot);
    // Type and Q differ from the defaults so that the test can tell whether a drag carries them
    // through unchanged. Moving the band away from the others at 1000 Hz also leaves its handle
    // free to be pressed.
    plot.setBandType(3, Eq::HighShelfFilterSecondOrder, false);
    plot.setBandQ(3, 2.5, false);
    plot.setBandFrequency(3, 2000.0, false);
    plot.setBandGain(3, -6.0, false);
    plot.updateAllBands();

    const QRect r = plot.axisRect()->rect();
    // The frequency alone marks a row to be computed, since -1 dB would be a valid gain.
    if (freq < 0) {
        // The axis spans a factor of 1000, from 20 Hz to 20 kHz, spread evenly in the exponent.
        // Halfway across, this gives 20 * 1000^0.5, about 632 Hz.
        freq = 20.0 * std::pow(1000.0, double(target.x() - r.left()) / r.width());
        // Pixel rows grow downwards, so the distance is taken from the bottom; a quarter of the
        // way up gives -15 dB. QRect::bottom() is the last row inside the rectangle, top + height
        // - 1.
        gain = -30.0 + 60.0 * double(r.bottom() - target.y()) / r.height();
        // Makes sure the target lies within the limits, where no clamping alters the value and the
        // plain axis formula applies.
        QVERIFY(freq > 20.0 && freq < 20000.0);
        QVERIFY(gain > -24.0 && gain < 24.0);
    }

    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    const QPoint start = centreOf(plot, 2000.0, -6.0) + QPoint(7, -4); // off-centre grab
    sendMouse(&plot, QEvent::MouseButtonPress, start);
    // The band goes to the pointer itself: the expected values contain no trace of the off-centre
    // start. One move gives one signal, however far it goes.
    sendMouse(&plot, QEvent::MouseMove, target);
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> args = spy.at(0);
    QCOMPARE(args.at(0).toInt(), 3);
    // The tolerance is relative for the frequency, which covers three decades, and absolute for
    // the gain.
    QVERIFY2(std::fabs(args.at(1).toDouble() - freq) <= 1e-9 * freq,
             qPrintable(QStringLiteral("freq %1 vs %2").arg(args.at(1).toDouble()).arg(freq)));
    QVERIFY2(std::fabs(args.at(2).toDouble() - gain) <= 1e-9,
             qPrintable(QStringLiteral("gain %1 vs %2").arg(args.at(2).toDouble()).arg(gain)));
    QCOMPARE(args.at(3).toDouble(), 2.5);
    QCOMPARE(args.at(4).value<QMyParametricEq::Type>(), QMyParametricEq::HighShelfFilterSecondOrder);

    const Eq *band = bandsOf(plot).at(3);
    // Compared without a tolerance of its own against the emitted argument: listeners have to
    // receive the value the band really holds, after clamping.
    QCOMPARE(band->frequency, args.at(1).toDouble());
    QCOMPARE(band->gain, args.at(2).toDouble());
    QCOMPARE(band->q, 2.5);
    QCOMPARE(band->type, qint32(Eq::HighShelfFilterSecondOrder));

    // The band was recomputed: its curve and handle follow the new values.
    Eq reference;
    reference.setType(Eq::HighShelfFilterSecondOrder);
    reference.setQ(2.5);
    reference.setFrequency(band->frequency);
    reference.setGain(band->gain);
    reference.computeCoefficients();
    // Point 99 is the 20 kHz end of the curve, in the region a high shelf acts on.
    QCOMPARE(plot.graph(3)->data()->at(99)->value, reference.magnitudeDb(20000.0));
    const double px = plot.xAxis->coordToPixel(band->frequency);
    QVERIFY(std::fabs(handleOf(plot, 3)->topLeft->pixelPosition().x() - std::trunc(px - 20)) < 1e-6);

    sendMouse(&plot, QEvent::MouseButtonRelease, target);
    sendMouse(&plot, QEvent::MouseMove, start);
    QCOMPARE(spy.count(), 1); // no edit after the release
}

void TestQMyParametricEqPlot::dragNeedsPressAndSelection()
{
    QMyParametricEqPlot plot;
    prepare(plot);
    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    // A move without any press edits nothing.
    sendMouse(&plot, QEvent::MouseMove, centreOf(plot, 1000.0, 0.0));
    // A press outside every handle selects nothing.
    sendMouse(&plot, QEvent::MouseButtonPress, centreOf(plot, 100.0, 12.0));
    // The move ends on the handles, with the button still held. Reaching a handle in mid-drag does
    // not select it; the press decides.
    sendMouse(&plot, QEvent::MouseMove, centreOf(plot, 1000.0, 0.0));
    sendMouse(&plot, QEvent::MouseButtonRelease, centreOf(plot, 1000.0, 0.0));
    QCOMPARE(spy.count(), 0);

    // A band of type "Off" is dragged like any other; its curve stays flat.
    plot.setBandType(0, Eq::NoFilter, true);
    // All four handles lie on top of each other here, so the press picks band 0, the one just set
    // to "Off".
    const QPoint from = centreOf(plot, 1000.0, 0.0);
    sendMouse(&plot, QEvent::MouseButtonPress, from);
    sendMouse(&plot, QEvent::MouseMove, from + QPoint(40, -60));
    sendMouse(&plot, QEvent::MouseMove, from + QPoint(80, -80));
    // One signal per move. The second move is 80 pixels right and 80 up, which raises both
    // frequency and gain because pixel rows count downwards.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    QVERIFY(spy.at(1).at(1).toDouble() > 1000.0);
    QVERIFY(spy.at(1).at(2).toDouble() > 0.0);
    QCOMPARE(spy.at(1).at(4).value<QMyParametricEq::Type>(), QMyParametricEq::NoFilter);
    // The band now has a positive gain, yet the curve has to stay at 0 dB throughout.
    for (int i = 0; i < plot.graph(0)->dataCount(); ++i)
        QVERIFY(std::fabs(plot.graph(0)->data()->at(i)->value) < 1e-9);
}

// Presses exactly where the handles would be. Neither a drag nor the context menu may act on a
// band whose handle is not shown.
void TestQMyParametricEqPlot::hiddenHandlesSelectNothing()
{
    QMyParametricEqPlot plot;
    prepare(plot, 4, false);
    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    const QPoint p = centreOf(plot, 1000.0, 0.0);
    sendMouse(&plot, QEvent::MouseButtonPress, p, Qt::RightButton);
    QCOMPARE(cursorTextOf(plot)->text(), QStringLiteral("Gain: -- dB\nFreq: -- Hz"));
    sendMouse(&plot, QEvent::MouseMove, p + QPoint(30, -30));

    // Closes a menu that opens against expectation, so the test fails on the flag instead of
    // hanging.
    MenuWatcher watcher([](QMenu *menu) { menu->close(); });
    // Qt Test fails the test if an expected message does not arrive, so this also checks the
    // number at its end: the selected band, or -1 for none.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^showContextMenu QPoint\\(.*\\) -1$"));
    contextMenuAt(&plot, p);
    // Gives the watcher's 10 ms timer several ticks, so that a menu opened without blocking would
    // be noticed too.
    QTest::qWait(50);
    QVERIFY(!watcher.opened);
    sendMouse(&plot, QEvent::MouseButtonRelease, p, Qt::RightButton);
    QCOMPARE(spy.count(), 0);
    for (const Eq *band : bandsOf(plot)) {
        QCOMPARE(band->frequency, 1000.0);
        QCOMPARE(band->gain, 0.0);
        QCOMPARE(band->type, qint32(Eq::PeakingFilter));
    }
}

void TestQMyParametricEqPlot::typeMenu()
{
    QMyParametricEqPlot plot;
    prepare(plot);
    // Frequency, gain and Q get values of their own, so that the signal can be checked to carry
    // them along with the new type.
    plot.setBandFrequency(2, 3000.0, false);
    plot.setBandGain(2, 9.0, false);
    plot.setBandQ(2, 4.0, false);
    plot.updateAllBands();
    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);

    const QPoint p = centreOf(plot, 3000.0, 9.0);
    // The press makes the selection and the release keeps it; the context menu event then acts on
    // the selected band.
    sendMouse(&plot, QEvent::MouseButtonPress, p, Qt::RightButton);
    sendMouse(&plot, QEvent::MouseButtonRelease, p, Qt::RightButton);

    QString title;
    QStringList texts;
    bool anyCheckable = false;
    QWidget *menuParent = nullptr;
    // The menu is destroyed once it closes, so what the checks need is copied into locals here and
    // compared after the call returns.
    MenuWatcher watcher([&](QMenu *menu) {
        menuParent = menu->parentWidget();
        title = menu->title();
        for (QAction *a : menu->actions()) {
            texts << a->text();
            anyCheckable = anyCheckable || a->isCheckable();
        }
        // Entries are picked by position, so the index has to match the order of the texts
        // compared below. Return then triggers the active entry and closes the menu.
        menu->setActiveAction(menu->actions().at(7)); // "HP 12 dB"
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^showContextMenu QPoint\\(.*\\) 2$"));
    contextMenuAt(&plot, p);

    QVERIFY(watcher.opened);
    QCOMPARE(menuParent, &plot);
    QCOMPARE(title, QStringLiteral("Select Type"));
    QCOMPARE(texts, QStringList({"Off", "LP 6 dB", "LP 12 dB", "Low Shelf", "Peak", "High Shelf",
                                 "HP 6 dB", "HP 12 dB"}));
    QVERIFY(!anyCheckable);
    // Holds as soon as the call returns, so repeated use does not collect menus as children of the
    // plot.
    QVERIFY(plot.findChildren<QMenu *>().isEmpty()); // destroyed after closing

    QCOMPARE(spy.count(), 1);
    const QList<QVariant> args = spy.at(0);
    QCOMPARE(args.at(0).toInt(), 2);
    QCOMPARE(args.at(1).toDouble(), 3000.0);
    QCOMPARE(args.at(2).toDouble(), 9.0);
    QCOMPARE(args.at(3).toDouble(), 4.0);
    QCOMPARE(args.at(4).value<QMyParametricEq::Type>(), QMyParametricEq::HighPassFilter12dB);
    QCOMPARE(bandsOf(plot).at(2)->type, qint32(Eq::HighPassFilter12dB));
    // Redrawn as a high pass: far below the corner the curve is deep down.
    QVERIFY(plot.graph(2)->data()->at(0)->value < -60.0);

    // The first entry is "Off".
    MenuWatcher second([](QMenu *menu) {
        menu->setActiveAction(menu->actions().at(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // No new press is sent: band 2 is still selected after the first choice, as the expected
    // message confirms. The first watcher has stopped its timer, so the second one alone handles
    // this menu.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^showContextMenu .* 2$"));
    contextMenuAt(&plot, p);
    QVERIFY(second.opened);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(4).value<QMyParametricEq::Type>(), QMyParametricEq::NoFilter);
    // "Off" gives exactly 0 dB, even though the band still has a gain of 9 dB.
    QCOMPARE(plot.graph(2)->data()->at(0)->value, 0.0);
}

// Closing the menu with Escape must neither emit a signal nor touch the type. The handles all
// coincide here, so band 0 is the one selected.
void TestQMyParametricEqPlot::typeMenuCancelled()
{
    QMyParametricEqPlot plot;
    prepare(plot);
    QSignalSpy spy(&plot, &QMyParametricEqPlot::eqChanged);
    const QPoint p = centreOf(plot, 1000.0, 0.0);
    sendMouse(&plot, QEvent::MouseButtonPress, p, Qt::RightButton);
    sendMouse(&plot, QEvent::MouseButtonRelease, p, Qt::RightButton);
    MenuWatcher watcher([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^showContextMenu .* 0$"));
    contextMenuAt(&plot, p);
    QVERIFY(watcher.opened);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(bandsOf(plot).at(0)->type, qint32(Eq::PeakingFilter));
}

void TestQMyParametricEqPlot::typeMenuWithoutSelection()
{
    QMyParametricEqPlot plot;
    prepare(plot);
    // Close to the corner and away from the handles, which sit in the middle of the gain range at
    // 1000 Hz.
    sendMouse(&plot, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
    sendMouse(&plot, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton);
    MenuWatcher watcher([](QMenu *menu) { menu->close(); });
    // The request still reaches the plot and is logged with -1; it is the menu that must not
    // appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^showContextMenu .* -1$"));
    contextMenuAt(&plot, QPoint(10, 10));
    QTest::qWait(50);
    QVERIFY(!watcher.opened);
}

void TestQMyParametricEqPlot::disabledColours()
{
    QMyParametricEqPlot plot;
    prepare(plot);
    // Rebuilt so that the curves are empty again: prepare() had filled them, which would hide
    // whether disabling the plot computes them.
    plot.setBands(5, false); // no curves computed yet
    QCOMPARE(plot.graph(0)->dataCount(), 0);

    // Qt delivers the change of the enabled state synchronously, so colours and curves can be
    // checked straight away.
    plot.setEnabled(false);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(plot.graph(i)->pen().color(), QColor(Qt::lightGray));
        QCOMPARE(plot.graph(i)->pen().width(), 2);
        QCOMPARE(plot.graph(i)->brush().color(), QColor(200, 200, 200, 20));
        QCOMPARE(plot.graph(i)->dataCount(), 100); // recomputed at once
    }

    // Rebuilding while disabled keeps the grey.
    plot.setBands(2, false);
    QCOMPARE(plot.graph(1)->pen().color(), QColor(Qt::lightGray));

    plot.setEnabled(true);
    // Enabling brings back the colours that belong to each band number, also for bands created
    // while the plot was disabled.
    QCOMPARE(plot.graph(0)->pen().color(), QColor(Qt::yellow));
    QCOMPARE(plot.graph(0)->brush().color(), QColor(255, 255, 0, 20));
    QCOMPARE(plot.graph(1)->pen().color(), QColor(Qt::cyan));
    QCOMPARE(plot.graph(1)->brush().color(), QColor(0, 255, 255, 20));
    QCOMPARE(plot.graph(1)->pen().width(), 2);
}

// Each update of the curves replots the plot once, whatever the number of
// bands it recomputes.
void TestQMyParametricEqPlot::oneReplotPerUpdate()
{
    QMyParametricEqPlot plot;
    prepare(plot, 4);
    // QCustomPlot emits this signal at the start of a replot. The spy is made after prepare(), so
    // the replots of the layout are not counted.
    QSignalSpy replots(&plot, &QCustomPlot::beforeReplot);

    plot.updateAllBands();
    // All four curves are recomputed but share a single replot.
    QCOMPARE(replots.size(), 1);
    replots.clear();

    plot.setBandGain(2, 6.0, true);
    QCOMPARE(replots.size(), 1);
    replots.clear();

    plot.setBandGain(2, 3.0, false);
    // Without update the new gain is stored, and drawing it is left to a later update.
    QCOMPARE(replots.size(), 0);

    // Disabled: all bands drawn in grey at once, in one replot.
    plot.setEnabled(false);
    QCOMPARE(replots.size(), 1);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(plot.graph(i)->pen().color(), QColor(Qt::lightGray));
}

// Inside a batch nothing is replotted; when the last batch ends the plot
// replots once, with the curves of the bands' final values.
void TestQMyParametricEqPlot::batchReplotsOnceWithTheFinalCurves()
{
    QMyParametricEqPlot plot;
    prepare(plot, 4);
    QSignalSpy replots(&plot, &QCustomPlot::beforeReplot);

    {
        // The batch lasts until the end of its scope, so it needs a name; an unnamed temporary
        // would end on the same line. Ending it without a request in between must not cause a
        // replot.
        const QMyParametricEqPlot::ReplotBatch nothingAsked(&plot);
    }
    QCOMPARE(replots.size(), 0);

    {
        const QMyParametricEqPlot::ReplotBatch outer(&plot);
        for (int b = 0; b < 4; ++b) {
            // These setters ask for an update every time, 12 requests in all. Together with the
            // change of the enabled state and the final update they have to end in one replot.
            plot.setBandType(b, Eq::PeakingFilter, true);
            plot.setBandFrequency(b, 100.0 * (b + 1), true);
            plot.setBandGain(b, -6.0, true);
        }
        plot.setEnabled(false);
        {
            // Batches nest. The end of this inner one must not replot, because the outer one is
            // still open; the zero count after it checks this.
            const QMyParametricEqPlot::ReplotBatch inner(&plot);
            for (int b = 0; b < 4; ++b)
                plot.setBandGain(b, 2.0 * (b + 1), false);
            plot.updateAllBands();
        }
        QCOMPARE(replots.size(), 0);
    }
    QCOMPARE(replots.size(), 1);

    for (int b = 0; b < 4; ++b) {
        Eq reference;
        reference.setType(Eq::PeakingFilter);
        reference.setFrequency(100.0 * (b + 1));
        reference.setGain(2.0 * (b + 1));
        // Q is not set in this test, so the reference takes over whatever the band has.
        reference.setQ(bandsOf(plot).at(b)->q);
        reference.computeCoefficients();
        QCPGraph *g = plot.graph(b);
        QCOMPARE(g->dataCount(), 100);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(g->data()->at(i)->value, reference.magnitudeDb(g->data()->at(i)->key));
        QCOMPARE(g->pen().color(), QColor(Qt::lightGray));
    }

    // Outside a batch the plot replots at once again.
    plot.setBandGain(0, 1.0, true);
    // Two in total: the one that ended the batch and one for this setter.
    QCOMPARE(replots.size(), 2);
}

// A replot outside a batch paints the plot at once; the replot that ends a
// batch is painted with the window's next paint, once.
void TestQMyParametricEqPlot::batchLeavesThePaintToTheWindow()
{
    QMyParametricEqPlot plot;
    prepare(plot, 4);
    // Handles the events still pending from showing the plot, so that their paints are not counted
    // below.
    QCoreApplication::processEvents();
    PaintCounter counter;
    plot.installEventFilter(&counter);
    QSignalSpy replots(&plot, &QCustomPlot::beforeReplot);

    plot.setBandGain(1, 4.0, true);
    QCOMPARE(replots.size(), 1);
    // Already painted when the setter returns, since no event loop has run in between.
    QCOMPARE(counter.paints, 1);

    counter.paints = 0;
    {
        const QMyParametricEqPlot::ReplotBatch batch(&plot);
        plot.setBandGain(1, -4.0, true);
        plot.setBandGain(2, 5.0, true);
    }
    // The replot itself happens as the batch ends; its paint is still outstanding because no
    // events have been processed yet.
    QCOMPARE(replots.size(), 2);
    QCOMPARE(counter.paints, 0);
    // Runs the event loop until the pending paint has arrived.
    QTRY_COMPARE(counter.paints, 1);
    // Waits a little longer to catch a second paint, which would mean the batch had asked for more
    // than one.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);
    QCOMPARE(replots.size(), 2);
}

// Supplies main() with a QApplication, which the widgets and the popup menus need. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestQMyParametricEqPlot)
#include "tst_qmyparametriceqplot.moc"
