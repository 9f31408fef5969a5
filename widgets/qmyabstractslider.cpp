/*
 * Keeps the state of a slider: an integer value within limits, the displayed range it is mapped
 * to, and the pressed and selected flags. The value and limit setters correct their input before
 * storing it, and most setters repaint only when asked. setValue() can also emit valueChanged(),
 * while a changed limit moves the value silently. The mouse handlers change the pressed flag and
 * emit signals but leave the value alone.
 */
#include "qmyabstractslider.h"

#include <QMouseEvent>

QMyAbstractSlider::QMyAbstractSlider(QWidget *parent, int id)
    : QWidget(parent)
    , m_id(id)
{
}

QMyAbstractSlider::~QMyAbstractSlider() = default;

double QMyAbstractSlider::displayedValue()
{
    const int offset = m_value - m_minimum;
    const int span = m_maximum - m_minimum;
    // Maps the value linearly: 48 within 0 to 64, displayed as -12 to 12, gives 0.75 * 24 - 12 =
    // 6. The casts keep the fraction, and the division relies on the maximum staying above the
    // minimum.
    m_displayedValue = double(offset) / double(span) * (m_displayedMaximum - m_displayedMinimum)
                       + m_displayedMinimum;
    return m_displayedValue;
}

void QMyAbstractSlider::setValue(int value, bool update, bool signal)
{
    // The comparison is made before limiting: a request outside the range
    // that limits to the current value still repaints and emits.
    if (value == m_value)
        return;
    if (value > m_maximum)
        value = m_maximum;
    if (value < m_minimum)
        value = m_minimum;
    m_value = value;
    // The call is qualified because the parameter named update hides the method.
    if (update)
        QWidget::update();
    if (signal)
        emit valueChanged(m_value);
}

void QMyAbstractSlider::setMin(int min, bool update)
{
    if (min == m_minimum)
        return;
    // The limits may not meet: with a maximum of 10, a request for 15 gives a minimum of 9.
    if (min >= m_maximum)
        min = m_maximum - 1;
    m_minimum = min;
    // The value is raised to the new minimum without valueChanged(), so listeners are not told.
    if (m_value < m_minimum)
        m_value = m_minimum;
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::setMax(int max, bool update)
{
    if (max == m_maximum)
        return;
    if (max <= m_minimum)
        max = m_minimum + 1;
    m_maximum = max;
    if (m_value > m_maximum)
        m_value = m_maximum;
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::setRange(int min, int max, bool update)
{
    if (min != m_minimum) {
        if (min >= m_maximum)
            min = m_maximum - 1;
        m_minimum = min;
        if (m_value < m_minimum)
            m_value = m_minimum;
    }
    if (max != m_maximum) {
        if (max <= m_minimum)
            max = m_minimum + 1;
        m_maximum = max;
        if (m_value > m_maximum)
            m_value = m_maximum;
    }
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::setSingleStep(int step)
{
    m_singleStep = step;
}

void QMyAbstractSlider::select(bool onOff)
{
    m_selected = onOff;
    QWidget::update();
}

void QMyAbstractSlider::setDisplayedMin(double min, bool update)
{
    m_displayedMinimum = min;
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::setDisplayedMax(double max, bool update)
{
    m_displayedMaximum = max;
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::setDisplayedRange(double min, double max, bool update)
{
    m_displayedMinimum = min;
    m_displayedMaximum = max;
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::setDisplayedDecimals(uchar val, bool update)
{
    m_displayedDecimals = val;
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::setSuffix(QString suffix, bool update)
{
    m_suffix = suffix;
    if (update)
        QWidget::update();
}

void QMyAbstractSlider::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!isEnabled())
        return;
    m_pressed = true;
    emit sliderPressed();
}

void QMyAbstractSlider::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!isEnabled())
        return;
    m_pressed = false;
    emit sliderReleased();
}
