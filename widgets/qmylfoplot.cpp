/*
 * Draws a schematic LFO wave. The setters clamp or check one parameter each, store it and, unless
 * told otherwise, repaint; paintEvent() then has drawnCurve() turn the stored values and the
 * current widget size into a polyline, which it strokes over the plot background. No points are
 * cached, so a resize needs no extra bookkeeping.
 */
#include "qmylfoplot.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "plotbackground.h"

namespace {

double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

QMyLfoPlot::QMyLfoPlot(QWidget *parent)
    : QWidget(parent)
{
}

QMyLfoPlot::~QMyLfoPlot()
{
}

void QMyLfoPlot::setDelay(double delay, bool update)
{
    m_delay = clampUnit(delay);
    // repaint() paints synchronously, so a caller that changes several values can pass false for
    // all but the last.
    if (update)
        repaint();
}

void QMyLfoPlot::setDepth(double depth, bool update)
{
    m_depth = clampUnit(depth);
    if (update)
        repaint();
}

void QMyLfoPlot::setRate(double rate, bool update)
{
    m_rate = clampUnit(rate);
    if (update)
        repaint();
}

void QMyLfoPlot::setShape(LfoShape shape, bool update)
{
    // Taken as unsigned, negative values are out of range as well.
    if (static_cast<unsigned>(shape) >= 3)
        shape = LfoSine;
    m_shape = shape;
    if (update)
        repaint();
}

QPolygonF QMyLfoPlot::drawnCurve() const
{
    const int W = width() - 1;
    const int H = height() - 1;

    const double dx = W * m_delay * 0.25;
    const int mid = H / 2;
    const double amp = H / 3.0 * m_depth;
    // The added 1 keeps the count at one or more and the division below finite: rate 0 gives 1
    // cycle, rate 1 gives 9 + 1 = 10.
    const double cycles = m_cycleCount * m_rate + 1;
    const double period = W / cycles;

    // Screen y grows downwards, so every shape swings down first.
    QPolygonF curve;
    curve << QPointF(0, mid) << QPointF(dx, mid);

    switch (m_shape) {
    case LfoSquare: {
        const int a = static_cast<int>(amp);
        double y = mid + a;
        double x = dx;
        while (x < 2 * W) {
            curve << QPointF(x, y);
            x += period / 2;
            curve << QPointF(x, y);
            // Mirrors y about the middle line: with mid 50 and a 30, y goes 80, 20, 80. The next
            // point reuses this x, which draws the vertical edge.
            y = 2 * mid - y;
        }
        break;
    }
    case LfoTriangle: {
        const int a = static_cast<int>(amp);
        double x = dx + period / 4;
        double y = mid + a;
        curve << QPointF(x, y);
        while (x < 2 * W) {
            curve << QPointF(x, y);
            y = 2 * mid - y;
            x += period / 2;
        }
        break;
    }
    case LfoSine:
    default:
        // One point per pixel column; with W at 0 the loop body, and so its division by W, never
        // runs.
        for (int i = 0; i < W; ++i)
            curve << QPointF(dx + i, mid + amp * std::sin(2 * M_PI * cycles * i / W));
        break;
    }
    return curve;
}

void QMyLfoPlot::paintEvent(QPaintEvent *)
{
    const bool enabled = isEnabled();
    const QPalette pal = QApplication::palette();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    paintPlotBackground(painter, *this);

    painter.setPen(QPen(enabled ? pal.color(QPalette::Active, QPalette::Highlight)
                                : pal.color(QPalette::Disabled, QPalette::ButtonText),
                        2, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);

    const QPolygonF curve = drawnCurve();
    // drawnCurve() starts with two points for every shape, so first() is valid even at zero size.
    QPainterPath path(curve.first());
    for (qsizetype i = 1; i < curve.size(); ++i)
        path.lineTo(curve[i]);
    painter.drawPath(path);

    // Frame.
    painter.setPen(QPen(QColor(Qt::lightGray), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width(), height());
}
