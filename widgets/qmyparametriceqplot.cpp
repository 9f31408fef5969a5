/*
 * Shows the response curves of several equaliser bands on a logarithmic frequency axis and lets
 * the user drag them. Band i, graph i and handle i belong together, and setBands() must build them
 * before the other band methods have any effect. A change goes into the QMyParametricEq,
 * computeBand() turns it into graph data and moves cursor and handle, and requestReplot() draws
 * or, while a ReplotBatch is open, only notes the request. Mouse presses pick selectedBand, which
 * the drag, the cursor and the context menu then share.
 */
#include "qmyparametriceqplot.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

#include <cmath>

#include "displaytext.h"

namespace {

// These limits serve both as the sampled range of the curves and as the x axis range, so each
// curve spans the full plot width.
const double CurveMinFrequency = 20.0;
const double CurveMaxFrequency = 20000.0;
const double AxisMinGain = -30.0;
const double AxisMaxGain = 30.0;
// Half the side of a handle in pixels; it also sets the cursor text's distance from the band's
// point.
const int HandleRadius = 20;

QPen bandPen(const QColor &colour)
{
    return QPen(QBrush(colour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Band 0 and bands from 4 upwards share the default colour.
QColor bandPenColour(int band)
{
    switch (band) {
    case 1:
        return QColor(Qt::cyan);
    case 2:
        return QColor(Qt::green);
    case 3:
        return QColor(Qt::magenta);
    default:
        return QColor(Qt::yellow);
    }
}

QColor bandFillColour(int band)
{
    switch (band) {
    case 1:
    case 2:
        return QColor(0, 255, 255, 20);
    case 3:
        return QColor(255, 0, 255, 20);
    default:
        return QColor(255, 255, 0, 20);
    }
}

const QColor DisabledFill(200, 200, 200, 20);

} // namespace

QMyParametricEqPlot::QMyParametricEqPlot(QWidget *parent)
    : QCustomPlot(parent),
      cursorText(nullptr),
      cursorVLine(nullptr),
      cursorHLine(nullptr),
      dragging(false),
      handlesVisible(false),
      selectedBand(-1),
      pointCount(100),
      bandCount(0)
{
    setNoAntialiasingOnDrag(true);
    // With this policy Qt emits customContextMenuRequested() instead of calling
    // contextMenuEvent().
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &QMyParametricEqPlot::showContextMenu);
}

QMyParametricEqPlot::~QMyParametricEqPlot()
{
    // The bands are children of the plot and the items belong to its item
    // list; both go with the plot.
    bands.clear();
    handles.clear();
}

// Rebuilds everything from scratch: earlier band settings, pens and brushes are lost, and the new
// bands start from the defaults of QMyParametricEq. The visibility of the handles is kept.
void QMyParametricEqPlot::setBands(int count, bool update)
{
    // As children of the plot the old bands would otherwise live on until the plot itself is
    // destroyed.
    for (QMyParametricEq *band : std::as_const(bands))
        delete band;
    bands.clear();
    handles.clear();

    bandCount = count;

    // These calls delete the graphs and items that the plot owns, so the handle list and the
    // cursor pointers must not be used again until they are refilled below.
    clearGraphs();
    clearItems();

    selectedBand = -1;
    cursorText = nullptr;
    cursorVLine = nullptr;
    cursorHLine = nullptr;

    const QPalette palette = QApplication::palette();
    const QColor textColour = palette.color(QPalette::Text);
    const QPen axisPen(QBrush(textColour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    xAxis->setBasePen(axisPen);
    yAxis->setBasePen(axisPen);
    xAxis->setTickPen(axisPen);
    yAxis->setTickPen(axisPen);
    xAxis->setSubTickPen(axisPen);
    yAxis->setSubTickPen(axisPen);
    xAxis->setTickLabelColor(textColour);
    yAxis->setTickLabelColor(textColour);

    const QPen gridPen(QColor(140, 140, 140), 1, Qt::DotLine);
    const QPen subGridPen(QColor(80, 80, 80), 1, Qt::DotLine);
    xAxis->grid()->setPen(gridPen);
    yAxis->grid()->setPen(gridPen);
    xAxis->grid()->setSubGridPen(subGridPen);
    yAxis->grid()->setSubGridPen(subGridPen);
    xAxis->grid()->setSubGridVisible(true);
    yAxis->grid()->setSubGridVisible(true);

    // The scale type maps the coordinates and the ticker places the ticks; a logarithmic axis
    // needs both. The number format with precision 0 labels the decades as powers of ten.
    xAxis->setScaleType(QCPAxis::stLogarithmic);
    xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    xAxis->setNumberFormat(QStringLiteral("eb"));
    xAxis->setNumberPrecision(0);
    xAxis->setRange(CurveMinFrequency, CurveMaxFrequency);
    yAxis->setRange(AxisMinGain, AxisMaxGain);

    QLinearGradient background(0, 0, 0, 350);
    background.setColorAt(0, palette.color(QPalette::Base));
    background.setColorAt(1, palette.color(QPalette::Base));
    setBackground(QBrush(background));
    axisRect()->setBackground(QBrush(background));

    for (int i = 0; i < count; ++i) {
        bands.append(new QMyParametricEq(this));
        QCPGraph *graph = addGraph();
        if (graph)
            graph->setName(QStringLiteral("Band %1").arg(i));

        QCPItemEllipse *handle = new QCPItemEllipse(this);
        // Handles are squares of whole pixels, placed by updateBand().
        handle->topLeft->setType(QCPItemPosition::ptAbsolute);
        handle->bottomRight->setType(QCPItemPosition::ptAbsolute);
        handle->topLeft->setCoords(0, 0);
        handle->bottomRight->setCoords(0, 0);
        handle->setPen(QPen(textColour, 1));
        handle->setBrush(QBrush(QColor(255, 255, 255, 20)));
        handle->setVisible(handlesVisible);
        // The overlay layer lies above the graphs, so curves and fills don't cover the handles.
        handle->setLayer(QStringLiteral("overlay"));
        handles.append(handle);

        applyBandColours(i);
    }

    cursorText = new QCPItemText(this);
    // The text's position is its lower left corner, so it extends up and to the right of the point
    // given in updateCursor().
    cursorText->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    cursorText->position->setType(QCPItemPosition::ptAxisRectRatio);
    cursorText->position->setCoords(0, 0);
    cursorText->setColor(textColour);

    const QPen cursorPen(QBrush(textColour), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    cursorVLine = new QCPItemLine(this);
    cursorVLine->setPen(cursorPen);
    cursorHLine = new QCPItemLine(this);
    cursorHLine->setPen(cursorPen);

    // Without the update the new graphs hold no data until updateBand() or updateAllBands() runs.
    if (update)
        updateAllBands();
}

// Sets the standard colours for the current enabled state. changeEvent() calls this too, so a
// change of that state replaces whatever setBandPen() and setBandBrush() had set.
void QMyParametricEqPlot::applyBandColours(int band)
{
    if (band < 0 || band >= graphCount())
        return;
    QCPGraph *g = graph(band);
    if (isEnabled()) {
        g->setPen(bandPen(bandPenColour(band)));
        g->setBrush(QBrush(bandFillColour(band)));
    } else {
        g->setPen(bandPen(QColor(Qt::lightGray)));
        g->setBrush(QBrush(DisabledFill));
    }
}

// Neither places the handles nor replots. computeBand() moves handles only while they are shown,
// so updateAllBands() after showing them brings them to their bands.
void QMyParametricEqPlot::setHandlesVisible(bool visible)
{
    handlesVisible = visible;
    for (QCPItemEllipse *handle : std::as_const(handles)) {
        if (handle)
            handle->setVisible(visible);
    }
}

// Indices outside the list are ignored, as in the other band setters. With update false the value
// is only stored; the coefficients follow at the next updateBand().
void QMyParametricEqPlot::setBandFrequency(int band, double hz, bool update)
{
    if (band < 0 || band >= bands.size())
        return;
    bands[band]->setFrequency(hz);
    if (update)
        updateBand(band);
}

void QMyParametricEqPlot::setBandGain(int band, double dB, bool update)
{
    if (band < 0 || band >= bands.size())
        return;
    bands[band]->setGain(dB);
    if (update)
        updateBand(band);
}

void QMyParametricEqPlot::setBandQ(int band, double q, bool update)
{
    if (band < 0 || band >= bands.size())
        return;
    bands[band]->setQ(q);
    if (update)
        updateBand(band);
}

void QMyParametricEqPlot::setBandType(int band, int type, bool update)
{
    if (band < 0 || band >= bands.size())
        return;
    bands[band]->setType(type);
    if (update)
        updateBand(band);
}

void QMyParametricEqPlot::setBandPen(int band, const QPen &pen, bool update)
{
    if (band >= 0 && band < graphCount())
        graph(band)->setPen(pen);
    // updateBand() checks the upper bound itself, so an index beyond the last band does nothing
    // here.
    if (band >= 0 && update)
        updateBand(band);
}

void QMyParametricEqPlot::setBandBrush(int band, const QBrush &brush, bool update)
{
    if (band >= 0 && band < graphCount())
        graph(band)->setBrush(brush);
    if (band >= 0 && update)
        updateBand(band);
}

// Uses the stored gain, not the height of the curve: a low-pass band's handle sits at its gain
// value although its curve ignores the gain.
QPointF QMyParametricEqPlot::bandPixel(const QMyParametricEq *band) const
{
    return QPointF(xAxis->coordToPixel(band->frequency), yAxis->coordToPixel(band->gain));
}

void QMyParametricEqPlot::computeBand(int band)
{
    if (band < 0 || band >= bands.size() || band >= graphCount())
        return;

    QMyParametricEq *eq = bands[band];
    // Must come before responseCurve(), since the setters leave the coefficients untouched.
    eq->computeCoefficients();
    const QList<QPointF> curve = eq->responseCurve(CurveMinFrequency, CurveMaxFrequency, pointCount);

    QVector<double> keys;
    QVector<double> values;
    keys.reserve(curve.size());
    values.reserve(curve.size());
    for (const QPointF &point : curve) {
        keys.append(point.x());
        values.append(point.y());
    }
    // The last argument promises keys in ascending order, which responseCurve() delivers for a
    // rising range, so QCustomPlot skips its sort.
    graph(band)->setData(keys, values, true);

    updateCursor();

    if (handlesVisible && band < handles.size() && handles[band]) {
        const QPointF centre = bandPixel(eq);
        // Truncating keeps the corners on whole pixels: a centre at x 250.7 gives a handle from
        // 230 to 270.
        handles[band]->topLeft->setPixelPosition(
            QPointF(std::trunc(centre.x() - HandleRadius), std::trunc(centre.y() - HandleRadius)));
        handles[band]->bottomRight->setPixelPosition(
            QPointF(std::trunc(centre.x() + HandleRadius), std::trunc(centre.y() + HandleRadius)));
    }
}

// While a batch is open this only sets a flag, so many requests collapse into the one replot of
// finishBatch().
void QMyParametricEqPlot::requestReplot()
{
    if (replotHolds > 0) {
        replotPending = true;
        return;
    }
    replotPending = false;
    replot(QCustomPlot::rpRefreshHint);
}

void QMyParametricEqPlot::updateBand(int band)
{
    if (band < 0 || band >= bands.size() || band >= graphCount())
        return;
    computeBand(band);
    requestReplot();
}

void QMyParametricEqPlot::updateAllBands()
{
    bool computed = false;
    for (int i = 0; i < bands.size(); ++i) {
        if (i < graphCount()) {
            computeBand(i);
            computed = true;
        }
    }
    // One replot covers all bands; with no bands nothing is drawn.
    if (computed)
        requestReplot();
}

// Batches may nest, as the plot counts them. A null plot is accepted and makes the batch do
// nothing; otherwise the plot must outlive the batch, which keeps a plain pointer.
QMyParametricEqPlot::ReplotBatch::ReplotBatch(QMyParametricEqPlot *plot)
    : m_plot(plot)
{
    if (m_plot)
        ++m_plot->replotHolds;
}

QMyParametricEqPlot::ReplotBatch::~ReplotBatch()
{
    // Only the batch that brings the count back to 0 replots; inner ones just lower it.
    if (m_plot && --m_plot->replotHolds == 0)
        m_plot->finishBatch();
}

void QMyParametricEqPlot::finishBatch()
{
    if (!replotPending)
        return;
    replotPending = false;
    // Drawn into the plot's buffers now; the widget is painted with the
    // rest of the window rather than at once on its own.
    replot(QCustomPlot::rpQueuedRefresh);
}

void QMyParametricEqPlot::updateCursor()
{
    if (!cursorVLine || !cursorHLine || !cursorText)
        return;

    // With no band selected the items are parked one pixel beyond the widget's corner instead of
    // being hidden.
    if (selectedBand < 0 || selectedBand >= bands.size()) {
        const QPointF outside(width() + 1, height() + 1);
        cursorVLine->start->setPixelPosition(outside);
        cursorVLine->end->setPixelPosition(outside);
        cursorHLine->start->setPixelPosition(outside);
        cursorHLine->end->setPixelPosition(outside);
        cursorText->position->setPixelPosition(outside);
        cursorText->setText(tr("Gain: -- dB\nFreq: -- Hz"));
        return;
    }

    const QMyParametricEq *eq = bands[selectedBand];
    const QPointF centre = bandPixel(eq);
    const double px = centre.x();
    const double py = centre.y();

    // The lines run across the whole current axis ranges and cross at the band's point.
    cursorVLine->start->setPixelPosition(QPointF(px, yAxis->coordToPixel(yAxis->range().upper)));
    cursorVLine->end->setPixelPosition(QPointF(px, yAxis->coordToPixel(yAxis->range().lower)));
    cursorHLine->start->setPixelPosition(QPointF(xAxis->coordToPixel(xAxis->range().upper), py));
    cursorHLine->end->setPixelPosition(QPointF(xAxis->coordToPixel(xAxis->range().lower), py));

    cursorText->setText(tr("Gain: %1 dB\nFreq: %2 Hz")
                            .arg(numberText(eq->gain, 1))
                            .arg(eq->frequency, 0, 'f', 1));
    cursorText->position->setPixelPosition(QPointF(px + HandleRadius, py - HandleRadius));
}

void QMyParametricEqPlot::mousePressEvent(QMouseEvent *event)
{
    // The button is not checked, so a right press selects a band as well, and showContextMenu()
    // relies on that selection. A press beside the handles clears it; a release keeps it.
    dragging = true;
    selectedBand = -1;

    if (handlesVisible) {
        const QPoint pos = event->position().toPoint();
        for (int i = 0; i < handles.size(); ++i) {
            QCPItemEllipse *handle = handles[i];
            if (!handle)
                continue;
            const QPointF topLeft = handle->topLeft->pixelPosition();
            const QPointF bottomRight = handle->bottomRight->pixelPosition();
            // The borders don't count, so a handle still at its initial zero size can't be hit.
            // Where handles overlap, the lowest band index wins.
            if (pos.x() > topLeft.x() && pos.x() < bottomRight.x()
                && pos.y() > topLeft.y() && pos.y() < bottomRight.y()) {
                selectedBand = i;
                break;
            }
        }
        updateCursor();
        replot(QCustomPlot::rpRefreshHint);
    }

    QCustomPlot::mousePressEvent(event);
}

void QMyParametricEqPlot::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    QCustomPlot::mouseReleaseEvent(event);
}

void QMyParametricEqPlot::mouseMoveEvent(QMouseEvent *event)
{
    if (handlesVisible && dragging && selectedBand >= 0 && selectedBand < graphCount()
        && selectedBand < bands.size()) {
        const QPoint pos = event->position().toPoint();
        QMyParametricEq *eq = bands[selectedBand];
        // The setters clamp, so a handle stops at the band's limits even where the axis goes on: a
        // pointer at 28 dB leaves the gain at 24.
        eq->setFrequency(xAxis->pixelToCoord(pos.x()));
        eq->setGain(yAxis->pixelToCoord(pos.y()));
        eq->computeCoefficients();
        // Listeners get the clamped values, before the curve is redrawn. Should a slot rebuild the
        // bands, selectedBand is -1 and updateBand() returns without touching them.
        emit eqChanged(selectedBand, eq->frequency, eq->gain, eq->q,
                       static_cast<QMyParametricEq::Type>(eq->type));
        updateBand(selectedBand);
    }

    QCustomPlot::mouseMoveEvent(event);
}

void QMyParametricEqPlot::showContextMenu(QPoint pos)
{
    qDebug() << "showContextMenu" << pos << selectedBand;

    if (!handlesVisible || selectedBand < 0 || selectedBand >= graphCount())
        return;

    // The menu offers these eight types; the others can be set only through setBandType().
    static const QMyParametricEq::Type menuTypes[] = {
        QMyParametricEq::NoFilter,
        QMyParametricEq::LowPassFilter6dB,
        QMyParametricEq::LowPassFilter12dB,
        QMyParametricEq::LowShelfFilterFirstOrder,
        QMyParametricEq::PeakingFilter,
        QMyParametricEq::HighShelfFilterFirstOrder,
        QMyParametricEq::HighPassFilter6dB,
        QMyParametricEq::HighPassFilter12dB,
    };

    QMenu menu(tr("Select Type"), this);
    for (QMyParametricEq::Type type : menuTypes) {
        QAction *action = menu.addAction(QMyParametricEq::typeName(type));
        // The type travels in the action's data, so the choice doesn't depend on the displayed
        // text.
        action->setData(static_cast<int>(type));
    }

    QAction *chosen = menu.exec(mapToGlobal(pos));
    if (!chosen)
        return;
    // exec() runs its own event loop, in which the bands may have been rebuilt, so the selection
    // is checked again before use.
    if (selectedBand < 0 || selectedBand >= graphCount() || selectedBand >= bands.size())
        return;

    QMyParametricEq *eq = bands[selectedBand];
    eq->setType(chosen->data().toInt());
    emit eqChanged(selectedBand, eq->frequency, eq->gain, eq->q,
                   static_cast<QMyParametricEq::Type>(eq->type));
    updateBand(selectedBand);
}

void QMyParametricEqPlot::changeEvent(QEvent *event)
{
    // The colours are set in both directions, but only disabling asks for a replot here; after
    // enabling they appear with the next one.
    if (event->type() == QEvent::EnabledChange) {
        for (int i = 0; i < bandCount; ++i)
            applyBandColours(i);
        // Drawn at once in the disabled colours, with one replot.
        if (!isEnabled())
            updateAllBands();
    }
    QCustomPlot::changeEvent(event);
}
