/*
 * Draws a round lamp whose colour lies between an off and an on colour according to a brightness
 * from 0 to 1. A looping group of two animations writes that brightness through setBrightness,
 * which repaints the lamp and reports the change. followVisibility is the one place that starts,
 * pauses or resumes the group. It is called when blinking starts, when the rest setting changes
 * and when the lamp is shown or hidden.
 */
#include "qmyled.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include <algorithm>

namespace {

double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Moves from off to on in proportion to b, in either direction: 0 to 255 at 0.5 gives 127, and 200
// to 100 at 0.25 gives 175.
int blendComponent(int off, int on, double b)
{
    // Truncation toward zero, as a plain int conversion does.
    return static_cast<int>(off + (on - off) * b);
}

} // namespace

QMyLed::QMyLed(QWidget *parent)
    : QWidget(parent)
{
    const QPalette pal = QApplication::palette();
    m_onColor = pal.color(QPalette::Active, QPalette::Highlight);
    m_offColor = pal.color(QPalette::Active, QPalette::Base);

    m_blinkGroup = new QSequentialAnimationGroup(this);

    // The string must match the name in Q_PROPERTY. The property is written with the default
    // flags, so each animation step repaints and emits the signal.
    m_rise = new QPropertyAnimation(this, "brightness");
    m_rise->setDuration(m_halfPeriod);
    m_rise->setStartValue(0.0);
    m_rise->setEndValue(1.0);
    m_rise->setEasingCurve(QEasingCurve::InOutSine);

    m_fall = new QPropertyAnimation(this, "brightness");
    m_fall->setDuration(m_halfPeriod);
    m_fall->setStartValue(1.0);
    m_fall->setEndValue(0.0);
    m_fall->setEasingCurve(QEasingCurve::InOutSine);

    // The group takes ownership of both animations.
    m_blinkGroup->addAnimation(m_rise);
    // The rise must come first: each animation starts at the value where the other ends, so the
    // loop has no jump. One full pulse takes 2000 ms.
    m_blinkGroup->addAnimation(m_fall);
    // A loop count of -1 repeats without end.
    m_blinkGroup->setLoopCount(-1);
}

QMyLed::~QMyLed()
{
}

double QMyLed::brightness() const
{
    return m_brightness;
}

void QMyLed::startBlinking()
{
    // The flag is set first because followVisibility does nothing for a lamp that is not blinking.
    m_blinking = true;
    followVisibility();
}

void QMyLed::setRestWhileHidden(bool rest)
{
    m_restWhileHidden = rest;
    followVisibility();
}

void QMyLed::followVisibility()
{
    if (!m_blinking)
        return;
    const bool run = !m_restWhileHidden || isVisible();
    switch (m_blinkGroup->state()) {
    // A lamp that rests while hidden is not started here; the Show event calls again and starts it
    // then.
    case QAbstractAnimation::Stopped:
        if (run)
            m_blinkGroup->start(QAbstractAnimation::KeepWhenStopped);
        break;
    case QAbstractAnimation::Paused:
        // Resuming goes on from the paused position, whereas start would begin the pulse again
        // from its first value.
        if (run)
            m_blinkGroup->resume();
        break;
    case QAbstractAnimation::Running:
        if (!run)
            m_blinkGroup->pause();
        break;
    }
}

void QMyLed::setBrightness(double brightness, bool update, bool signal)
{
    // The value is limited before it is stored, so the signal carries the limited one: 1.5 is
    // reported as 1.0.
    m_brightness = clampUnit(brightness);
    if (update)
        repaint();
    if (signal)
        emit brightnessChanged(m_brightness);
}

bool QMyLed::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // Show and Hide also come when a parent is shown or hidden.
        const bool handled = QWidget::event(event);
        // isVisible already gives the new state when these events arrive, so the group can be
        // adjusted to it here.
        followVisibility();
        return handled;
    }
    if (event->type() == QEvent::EnabledChange) {
        // The colours are only stored here; QWidget's own handling of the event schedules the
        // repaint that shows them.
        const QPalette pal = QApplication::palette();
        if (isEnabled()) {
            m_onColor = pal.color(QPalette::Active, QPalette::Highlight);
            m_offColor = m_onColor.darker(200);
        } else {
            m_onColor = pal.color(QPalette::Disabled, QPalette::Base);
            m_offColor = m_onColor.darker(200);
        }
    }
    return QWidget::event(event);
}

void QMyLed::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The circle stays at least two pixels from each edge, which leaves room for the outline. At
    // 40 by 24 the side is 20, with left 10 and top 2.
    const int side = std::min(width() - 4, height() - 4);
    const int left = (width() - side) / 2;
    const int top = (height() - side) / 2;

    painter.setPen(QPen(Qt::black, 1));

    const double b = clampUnit(m_brightness);
    const QColor fill(blendComponent(m_offColor.red(), m_onColor.red(), b),
                      blendComponent(m_offColor.green(), m_onColor.green(), b),
                      blendComponent(m_offColor.blue(), m_onColor.blue(), b),
                      blendComponent(m_offColor.alpha(), m_onColor.alpha(), b));
    painter.setBrush(fill);

    painter.drawEllipse(QRect(left, top, side, side));
}
