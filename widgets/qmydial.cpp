/*
 * Paints a rotary control and turns mouse, wheel and key input into values. The input handlers
 * compute a new value and hand it to setValue of the base class. computeGeometry derives the dial
 * rectangle, centre and radii from the widget size, on polish and on each resize, and must have
 * run before a paint can show the dial. paintEvent works out the value arc and the indicator angle
 * from the value, the range and the mode, then draws the track, the arc and the indicator.
 */
#include "qmydial.h"

#include "displaytext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Full circle in the painter's sixteenths of a degree is 5760; the track
// covers 300 degrees of it.
constexpr int kTrackSpan = 4800;

// The static local makes the registration run once, when the first dial is constructed; later
// calls find it done.
void registerDialTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<QMyDial::Mode>("QMyDial::Mode");
        qRegisterMetaType<QMyDial::IndicatorMode>("QMyDial::IndicatorMode");
        return true;
    }();
    Q_UNUSED(registered)
}

// A ring of thickness `margin` whose outer edge is `outer`.
QPainterPath ringPath(const QRectF &outer, double margin, int start, int span)
{
    // The arguments are in sixteenths of a degree, while QPainterPath wants whole degrees, with
    // positive spans running counter-clockwise.
    const double startDeg = start / 16.0;
    const double spanDeg = span / 16.0;
    const QRectF inner = outer.adjusted(margin, margin, -margin, -margin);
    QPainterPath path;
    path.arcMoveTo(outer, startDeg);
    path.arcTo(outer, startDeg, spanDeg);
    // The inner arc runs back from the end angle with the opposite span. arcTo joins it to the
    // outer arc with a straight line, and closeSubpath adds the matching line at the start angle.
    path.arcTo(inner, (start + span) / 16.0, -spanDeg);
    path.closeSubpath();
    return path;
}

} // namespace

// The value and track colours are read from the application palette once, here. The disabled
// colours are looked up at each paint instead.
QMyDial::QMyDial(QWidget *parent, int id)
    : QMyAbstractSlider(parent, id)
    , m_indicatorColor(Qt::white)
    , m_valueColor(QApplication::palette().color(QPalette::Highlight))
    , m_trackColor(QApplication::palette().color(QPalette::Mid))
{
    registerDialTypes();
}

QMyDial::~QMyDial() = default;

void QMyDial::setMode(QMyDial::Mode mode)
{
    m_mode = mode;
    update();
}

void QMyDial::setIndicatorMode(QMyDial::IndicatorMode mode, bool update)
{
    m_indicatorMode = mode;
    // The parameter hides the method of the same name, hence the qualified call below.
    if (update)
        QWidget::update();
}

void QMyDial::setValueColor(QColor color, bool update)
{
    m_valueColor = color;
    if (update)
        QWidget::update();
}

QString QMyDial::indicatorText()
{
    // Any nonzero number of decimals counts as one here, so a setting of 3 gives the same text as
    // 1.
    return numberText(displayedValue(), m_displayedDecimals ? 1 : 0) + m_suffix;
}

void QMyDial::computeGeometry()
{
    // For a widget of 180 by 120 the margin is 10 and the available area 160 by 100. The side is
    // then 100, and the square starts at (40, 10) with its centre at (90, 60). The outer, middle
    // and inner radii become 40, 25 and 20.
    m_margin = std::min(width(), height()) / 12.0;
    const int w = int(width() - 2 * m_margin);
    const int h = int(height() - 2 * m_margin);
    const int side = std::min(w, h);
    const double left = m_margin + (w - side) / 2;
    const double top = m_margin + (h - side) / 2;
    m_dialRect = QRectF(left, top, side, side);
    m_center = QPointF(left + side / 2.0, top + side / 2.0);
    m_outerRadius = side / 2.5;
    m_middleRadius = side / 4.0;
    m_innerRadius = side / 5.0;
}

bool QMyDial::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (isEnabled()) {
            // Centered goes back to the middle of the range, truncated, so 0..127 gives 63; the
            // other modes use a fixed 64.
            const int reset = m_mode == Centered ? (m_maximum + m_minimum) / 2 : 64;
            setValue(reset, true, true);
        }
        break;
    case QEvent::KeyPress: {
        if (!isEnabled())
            break;
        // Keys other than the four arrows are left to QWidget::event at the end.
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        if (key == Qt::Key_Left || key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Right) {
            const bool down = key == Qt::Key_Left || key == Qt::Key_Down;
            setValue(down ? m_value - m_singleStep : m_value + m_singleStep, true, true);
            // The key is consumed here: passed on unaccepted it would travel
            // up to an enclosing scroll area and scroll the page as well.
            keyEvent->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange:
        // The focus frame and the colours depend on these states, so the dial has to be painted
        // again.
        update();
        break;
    case QEvent::Polish:
        computeGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QMyDial::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    const QPoint c = rect().center();
    const QPointF p = event->position();
    // With x as the first argument and y flipped, the angle is 0 straight up and grows clockwise,
    // from -180 to 180 degrees.
    double angle = qRadiansToDegrees(std::atan2(p.x() - c.x(), c.y() - p.y()));
    // The track leaves a gap of 60 degrees at the bottom. A pointer inside it is held at the
    // nearer end of the track.
    angle = std::clamp(angle, -150.0, 150.0);
    // The 300 degrees map linearly onto the range and the result is truncated. With 0..127,
    // pointing straight up gives 63.5, hence 63, and pointing right gives 101.
    const int newValue = int(m_minimum + (angle + 150.0) * double(m_maximum - m_minimum) / 300.0);
    // A small movement often yields the same value; skipping it avoids a needless repaint and
    // signal.
    if (newValue != m_value)
        setValue(newValue, true, true);
}

void QMyDial::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() > 0)
        setValue(m_value + m_singleStep, true, true);
    else
        setValue(m_value - m_singleStep, true, true);
    // Accepting the event keeps it from reaching a parent, which might scroll on it.
    event->accept();
}

void QMyDial::paintEvent(QPaintEvent *event)
{
    // An empty range would make r zero and the divisions below fail, so nothing is drawn, not even
    // the focus frame.
    if (m_minimum == m_maximum)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(2, 2, -2, -2));
    }

    // Products are formed in 64 bits so that wide ranges cannot overflow;
    // the quotients truncate toward zero as plain integer division does.
    const qint64 f = qint64(m_value) - m_minimum;
    const qint64 r = qint64(m_maximum) - m_minimum;
    int indicatorDegrees = 0;
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The track runs
    // from -960 (-60 degrees, lower right) to 3840 (240 degrees, lower left), and negative spans
    // run clockwise.
    switch (m_mode) {
    case Inverted:
        m_valueStart = -960;
        // The arc starts at the right end and shrinks from the full 4800 at the minimum to 0 at
        // the maximum.
        m_valueSpan = int(-f * kTrackSpan / r + kTrackSpan);
        indicatorDegrees = m_valueSpan / 16 - 60;
        break;
    case Centered:
        m_valueStart = 1440;
        // The arc grows out of the top, to the left below the middle and to the right above it.
        // With 0..127, value 0 gives a span of 2381 and value 127 one of -2418.
        m_valueSpan = int((r / 2 - f) * kTrackSpan / r);
        indicatorDegrees = m_valueSpan / 16 + 90;
        break;
    case Normal:
    default:
        m_valueStart = 3840;
        // With 0..127, value 64 gives a span of -2418, and the indicator stands at -151 + 240 = 89
        // degrees, almost upright.
        m_valueSpan = int(-f * kTrackSpan / r);
        indicatorDegrees = m_valueSpan / 16 + 240;
        break;
    }
    m_indicatorAngle = indicatorDegrees * M_PI / 180.0;

    // The arc and angle members are already up to date when this returns early.
    if (!event->rect().intersects(m_dialRect.toRect()))
        return;

    const QPalette appPalette = QApplication::palette();
    const bool enabled = isEnabled();
    const QColor track = enabled ? m_trackColor : appPalette.color(QPalette::Disabled, QPalette::Mid);
    const QColor valueFill =
        enabled ? m_valueColor : appPalette.color(QPalette::Disabled, QPalette::ButtonText);

    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawPath(ringPath(m_dialRect, m_margin, m_trackStart, m_trackSpan));
    painter.setBrush(valueFill);
    painter.drawPath(ringPath(m_dialRect, m_margin, m_valueStart, m_valueSpan));

    const double side = m_dialRect.width();
    const double dx = std::cos(m_indicatorAngle);
    // Screen y grows downwards, so the sine is negated.
    const double dy = -std::sin(m_indicatorAngle);

    switch (m_indicatorMode) {
    case Text: {
        const QString text = indicatorText();
        const QColor textColor = enabled ? appPalette.color(QPalette::Text)
                                         : appPalette.color(QPalette::Disabled, QPalette::ButtonText);
        painter.setPen(QPen(textColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawText(QRect(0, 0, width() - 1, height() - 1), Qt::AlignCenter, text);
        break;
    }
    case Dot: {
        // The dot's radius is a third of its distance from the centre.
        const double radius = (side / 4.0) / 3.0;
        const QPointF dot(m_center.x() + dx * m_middleRadius, m_center.y() + dy * m_middleRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_indicatorColor);
        painter.drawEllipse(dot, radius, radius);
        break;
    }
    case Line:
    default: {
        painter.setPen(QPen(m_indicatorColor, 4, Qt::SolidLine));
        // The line starts two pixels inside the outer radius and runs inwards to the inner one.
        const double from = m_outerRadius - 2.0;
        painter.drawLine(QPointF(m_center.x() + dx * from, m_center.y() + dy * from),
                         QPointF(m_center.x() + dx * m_innerRadius, m_center.y() + dy * m_innerRadius));
        break;
    }
    }
}

void QMyDial::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    computeGeometry();
}
