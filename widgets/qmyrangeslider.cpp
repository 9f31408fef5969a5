/*
 * A slider with two ends that select a span within an unsigned range. The setters keep minimum <
 * maximum and low < high by pushing the neighbouring values along, calling each other for it; each
 * stores its own value first, so that the nested call compares against the new one. position() and
 * valueAt() convert between values and pixels, and the mouse handlers use them to choose an end
 * and move it through the same setters.
 */
#include "qmyrangeslider.h"

#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

QMyRangeSlider::QMyRangeSlider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QMyRangeSlider::~QMyRangeSlider() = default;

QSize QMyRangeSlider::sizeHint() const
{
    // The large width, with the expanding size policy, asks the layout for all the width it can
    // give.
    return QSize(3000, 40);
}

QSize QMyRangeSlider::minimumSizeHint() const
{
    return QSize(60, 20);
}

uint QMyRangeSlider::position(uint value) const
{
    // The track is inset by 2 pixels on each side: at width 204 and range 0..100, value 50 lands
    // on 50 * 200 / 100 + 2 = 102. The value must not lie below the minimum, or the unsigned
    // difference wraps around.
    return (value - m_minimum) * uint(width() - 4) / (m_maximum - m_minimum) + 2;
}

// Needs a width above 0. An x beyond the right edge gives a value above the maximum, which the
// setters then limit.
uint QMyRangeSlider::valueAt(double x) const
{
    const float share = float(x) / float(width());
    return uint(float(m_minimum) + float(m_maximum - m_minimum) * share);
}

void QMyRangeSlider::setLowValue(uint lowValue, bool update, bool signal)
{
    if (lowValue == m_lowValue)
        return;
    m_lowValue = lowValue;
    if (m_lowValue > m_maximum)
        m_lowValue = m_maximum - 1;
    if (m_lowValue < m_minimum)
        m_lowValue = m_minimum;
    // Pushes the high end up to make room. With maximum 100, a low value of 100 makes the nested
    // call limit the high end to 100 and move the low end back to 99.
    if (m_lowValue >= m_highValue)
        setHighValue(m_lowValue + 1, update, signal);
    if (update)
        QWidget::update();
    if (signal)
        emit lowValueChange(m_lowValue);
}

void QMyRangeSlider::setHighValue(uint highValue, bool update, bool signal)
{
    if (highValue == m_highValue)
        return;
    m_highValue = highValue;
    if (m_highValue > m_maximum)
        m_highValue = m_maximum;
    // The high end never sits on the minimum: there would be no room for
    // the low end below it (and low - 1 would wrap around at 0).
    if (m_highValue <= m_minimum)
        m_highValue = m_minimum + 1;
    if (m_highValue <= m_lowValue)
        setLowValue(m_lowValue - 1, update, signal);
    if (update)
        QWidget::update();
    if (signal)
        emit highValueChange(m_highValue);
}

void QMyRangeSlider::setMinimum(uint minimum, bool update, bool signal)
{
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    // The range moves up and shrinks to one step: minimum 200 on a range of 0..100 gives 200..201
    // with the ends on 200 and 201.
    if (minimum >= m_maximum) {
        setMaximum(minimum + 1, update, signal);
        setHighValue(m_maximum, update, signal);
        setLowValue(m_minimum, update, signal);
    } else if (minimum >= m_highValue) {
        // The high end goes first, so that the low end finds room below it.
        setHighValue(minimum + 1, update, signal);
        setLowValue(minimum, update, signal);
    } else if (minimum > m_lowValue) {
        setLowValue(minimum, update, signal);
    }
    if (update)
        QWidget::update();
    if (signal) {
        emit minimumChange(m_minimum);
        emit rangeChange(m_minimum, m_maximum);
    }
}

void QMyRangeSlider::setMaximum(uint maximum, bool update, bool signal)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    if (maximum <= m_minimum) {
        // A maximum at or below the minimum ends up one higher than asked, with the minimum on the
        // requested value: 20 on a range of 50..100 gives 20..21.
        m_maximum = maximum + 1;
        setMinimum(maximum, update, signal);
        setHighValue(m_maximum, update, signal);
        setLowValue(m_minimum, update, signal);
    } else if (maximum <= m_lowValue) {
        setHighValue(maximum, update, signal);
        setLowValue(m_highValue - 1, update, signal);
    } else if (maximum < m_highValue) {
        setHighValue(maximum, update, signal);
    }
    if (update)
        QWidget::update();
    if (signal) {
        emit maximumChange(m_maximum);
        emit rangeChange(m_minimum, m_maximum);
    }
}

// The two steps act in turn, so moving 0..100 to 200..300 passes through 200..201: both ends stay
// at 200 and 201, and listeners hear of the interim range.
void QMyRangeSlider::setRange(uint minimum, uint maximum, bool update, bool signal)
{
    setMinimum(minimum, update, signal);
    setMaximum(maximum, update, signal);
}

void QMyRangeSlider::mousePressEvent(QMouseEvent *event)
{
    // Positions are shares of the width: with no width there is nothing
    // under the pointer to pick.
    if (width() <= 0)
        return;
    m_lowGrabbed = false;
    m_highGrabbed = false;
    const int lowPos = int(position(m_lowValue));
    const int highPos = int(position(m_highValue));
    const int x = std::max(0, int(event->position().x()));
    m_mouseValue = valueAt(x);
    qDebug() << "mouseValue:" << m_mouseValue;
    qDebug() << "lowPos:" << lowPos;
    qDebug() << "highPos:" << highPos;
    // The grab zones lie outside the selected span, left of its low end and right of its high end,
    // so they can't overlap; a press between the ends grabs neither.
    if (lowPos - GrabZone <= x && x < lowPos)
        m_lowGrabbed = true;
    else if (highPos <= x && x <= highPos + GrabZone)
        m_highGrabbed = true;
}

void QMyRangeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_lowGrabbed = false;
    m_highGrabbed = false;
    // This value marks that no press is active, and mouseMoveEvent() ignores moves while it is
    // set.
    m_mouseValue = NoMouseValue;
}

void QMyRangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabled() || m_mouseValue == NoMouseValue || width() <= 0)
        return;
    const int x = std::max(0, int(event->position().x()));
    const uint v = valueAt(x);
    if (m_lowGrabbed) {
        // Stops the dragged end one short of the other instead of pushing it: with the high end at
        // 60, a pointer at 75 gives 59.
        const uint newLow = v < m_highValue ? v : m_highValue - 1;
        setLowValue(newLow, true, true);
        m_mouseValue = newLow;
    } else if (m_highGrabbed) {
        const uint newHigh = v > m_lowValue ? v : m_lowValue + 1;
        setHighValue(newHigh, true, true);
        m_mouseValue = newHigh;
    } else {
        m_mouseValue = v;
    }
}

void QMyRangeSlider::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const int y = (height() - 5) / 2;
    painter.setPen(QPen(Qt::darkGray, 0.8, Qt::SolidLine));
    painter.setBrush(Qt::lightGray);
    painter.drawRoundedRect(QRectF(2, y, width() - 4, 5), 2, 2);

    const QPalette appPalette = QApplication::palette();
    painter.setBrush(isEnabled() ? appPalette.color(QPalette::Highlight)
                                 : appPalette.color(QPalette::Disabled, QPalette::ButtonText));
    const int lowPos = int(position(m_lowValue));
    const int highPos = int(position(m_highValue));
    painter.drawRect(QRectF(lowPos, y, highPos - lowPos, 5));
}
