/*
 * Draws a vertical fader and turns the pointer's height into a value. A move computes a value and
 * hands it to the base class's setValue(); painting then derives the level bar and handle afresh
 * from the current value, range and widget size. No geometry is cached, so the two rectangles
 * depend only on what they are computed from.
 */
#include "qmyslider.h"

#include <QMouseEvent>
#include <QPainter>

QMySlider::QMySlider(QWidget *parent, int id)
    : QMyAbstractSlider(parent, id)
    , m_bodyColor(50, 50, 50)
    , m_handleColor(80, 80, 80)
    , m_pressedHandleColor(255, 255, 0)
{
    update();
}

QMySlider::~QMySlider() = default;

qint64 QMySlider::valueOffset() const
{
    // Widened before subtracting, so a range reaching both ends of int cannot overflow.
    return qint64(m_value) - m_minimum;
}

qint64 QMySlider::span() const
{
    const qint64 s = qint64(m_maximum) - m_minimum;
    // Callers divide by this; an empty range would otherwise divide by zero.
    return s > 0 ? s : 1;
}

QRect QMySlider::levelBarRect() const
{
    const int x = (width() - m_grooveWidth) / 2;
    // Multiplying before dividing keeps the fraction: at height 230 and value 64 of 0..127, 64 *
    // 214 / 127 gives 107 pixels, while dividing first would give 0.
    const int length = int(valueOffset() * (height() - 2 * m_grooveWidth) / span());
    return QRect(x, height() - m_grooveWidth - length, m_grooveWidth, length);
}

QRect QMySlider::handleRect() const
{
    // The handle's own height is taken off the travel, so it stays inside the groove: at height
    // 230 travel is 184, and the top runs from 192 at the minimum to 8 at the maximum.
    const int travel = height() - 2 * m_grooveWidth - m_handleHeight;
    const int y = int(height() - m_grooveWidth - travel * valueOffset() / span() - m_handleHeight);
    const int w = width() - 2 * m_grooveWidth;
    return QRect((width() - w) / 2, y, w, m_handleHeight);
}

void QMySlider::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    QMyAbstractSlider::mousePressEvent(event);
    m_pressPos = event->position().toPoint();
    m_lastPressPos = m_pressPos;
    update();
}

void QMySlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    QMyAbstractSlider::mouseReleaseEvent(event);
    update();
}

void QMySlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabled() || height() <= 0)
        return;
    // The top edge stands for the maximum and the bottom for the minimum: with 0..127 and height
    // 200, y = 50 gives 127 - 127 * 0.25, cut to 95.
    const float share = float(event->position().y()) / float(height());
    const int newValue = int(float(m_maximum) - float(span()) * share);
    setValue(newValue, true, true);
    update();
}

void QMySlider::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Body with its selection frame.
    const int penWidth = m_selected ? 4 : 1;
    painter.setPen(m_selected ? QPen(Qt::yellow, 4) : QPen(Qt::transparent, 1));
    painter.setBrush(m_bodyColor);
    // A pen straddles the outline, so the inset keeps the thick frame from being clipped at the
    // widget's edge.
    painter.drawRect(rect().adjusted(penWidth, penWidth, -penWidth, -penWidth));

    // Groove.
    const int grooveX = (width() - m_grooveWidth) / 2;
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(80, 80, 80));
    painter.drawRect(QRect(grooveX, m_grooveWidth, m_grooveWidth, height() - 2 * m_grooveWidth));

    // Level bar, growing upwards from the bottom of the groove.
    painter.setBrush(Qt::yellow);
    painter.drawRect(levelBarRect());

    // Handle with the value.
    const QRect handle = handleRect();
    painter.setPen(Qt::black);
    painter.setBrush(m_pressed ? m_pressedHandleColor : m_handleColor);
    painter.drawRect(handle);
    painter.setPen(m_pressed ? Qt::black : Qt::white);
    painter.drawText(handle, Qt::AlignCenter, QString::number(m_value));
}

void QMySlider::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
}
