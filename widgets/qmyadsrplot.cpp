/*
 * Turns five time and level pairs into an envelope drawn as a polyline. The setters store each
 * pair as fractions of full scale in m_points, and paintEvent asks drawnPoints to turn them into
 * pixels for the current size. That result is copied into m_pixelPoints, from which the guide
 * lines and the envelope are drawn.
 */
#include "qmyadsrplot.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

#include "plotbackground.h"

QMyAdsrPlot::QMyAdsrPlot(QWidget *parent)
    : QWidget(parent)
{
    // Both lists must hold an entry for each Point before a setter or a paint runs, since these
    // index them directly.
    initPoints();
}

QMyAdsrPlot::~QMyAdsrPlot()
{
    m_points.clear();
    m_pixelPoints.clear();
}

void QMyAdsrPlot::initPoints()
{
    m_points.clear();
    m_pixelPoints.clear();
    for (int i = 0; i < MaxAdsrPoints; ++i) {
        m_points.append(QPointF(0, 0));
        m_pixelPoints.append(QPointF(0, 0));
    }
}

void QMyAdsrPlot::setPoint(Point point, uchar time, uchar level, bool update)
{
    // The divisors are doubles, so no fraction is lost: time 64 is stored as about 0.504.
    m_points[point] = QPointF(time / 127.0, level / 127.0);
    if (update)
        repaint();
}

void QMyAdsrPlot::setStart(uchar level, bool update)
{
    setPoint(Start, 0, level, update);
}

void QMyAdsrPlot::setAttack(uchar time, uchar level, bool update)
{
    setPoint(Attack, time, level, update);
}

void QMyAdsrPlot::setDecay(uchar time, uchar level, bool update)
{
    setPoint(Decay, time, level, update);
}

void QMyAdsrPlot::setSustain(uchar time, uchar level, bool update)
{
    setPoint(Sustain, time, level, update);
}

void QMyAdsrPlot::setRelease(uchar time, uchar level, bool update)
{
    setPoint(Release, time, level, update);
}

QPolygonF QMyAdsrPlot::drawnPoints() const
{
    const int w = width();
    const int h = height();
    QPolygonF points;
    // Each time is a segment length added to the running x.
    const int third = w / 3;
    double x = 0;
    for (int j = Start; j <= Release; ++j) {
        // The truncated x is carried on to the next point. With a width of 300, an attack time of
        // 64 ends at x = 50, and a decay time of 127 then ends at 150.
        x = std::trunc(third * m_points[j].x() + x);
        // Widget y grows downwards, so level 127 lands on 0 and level 0 on the bottom edge h.
        points << QPointF(x, std::trunc(h - h * m_points[j].y()));
    }
    return points;
}

void QMyAdsrPlot::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const bool enabled = isEnabled();
    const QPalette pal = QApplication::palette();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    paintPlotBackground(painter, *this);

    const QPolygonF drawn = drawnPoints();
    for (int j = Start; j <= Release; ++j)
        m_pixelPoints[j] = drawn[j];

    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor disabledText = pal.color(QPalette::Disabled, QPalette::ButtonText);

    // Guide lines at the ends of the attack, decay and sustain segments.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(enabled ? highlight.lighter(150) : disabledText, 1, Qt::SolidLine));
    for (int j = Attack; j <= Sustain; ++j) {
        // A segment of zero length ends where the previous one did, so it gets no guide of its
        // own.
        if (m_points[j].x() != 0)
            painter.drawLine(QLineF(m_pixelPoints[j].x(), 0, m_pixelPoints[j].x(), h));
    }

    // The envelope.
    painter.setPen(QPen(enabled ? highlight : disabledText, 2, Qt::SolidLine));
    painter.drawPolyline(m_pixelPoints.constData(), int(m_pixelPoints.size()));

    // Frame.
    painter.setPen(QPen(QColor(Qt::lightGray), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, w, h);
}
