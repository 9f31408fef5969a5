/*
 * Gives the widget tests a way to show a widget, feed it synthetic input and observe the result as
 * paint counts, accepted flags or pixels. The usual order is showAndSettle, then a new
 * PaintCounter, then the action under test, then repainted; a counter created earlier would also
 * count the first paints. Input is delivered synchronously, while repaints arrive later through
 * the event loop, so repainted has to wait for them.
 */
#include "sliderprobes.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace SliderProbes {

// The watched widget becomes the parent, so a counter on the stack must be destroyed before the
// widget, as happens when it is declared after it.
PaintCounter::PaintCounter(QWidget *watched)
    : QObject(watched)
{
    watched->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++m_count;
    return QObject::eventFilter(watched, event);
}

bool showAndSettle(QWidget *widget)
{
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        return false;
    // Runs the event loop a little longer, so that paints following the first exposure are not
    // mistaken for a reaction to the test.
    QTest::qWait(50);
    return true;
}

bool repainted(PaintCounter &counter)
{
    // Waits at most 20 * 10 ms = 200 ms and stops at the first paint. A false result therefore
    // costs the full 200 ms.
    for (int i = 0; i < 20 && counter.count() == 0; ++i)
        QTest::qWait(10);
    return counter.count() > 0;
}

QPalette distinctivePalette()
{
    QPalette palette = QApplication::style() ? QApplication::palette() : QPalette();
    palette.setColor(QPalette::All, QPalette::Highlight, Colors::Highlight);
    palette.setColor(QPalette::All, QPalette::Mid, Colors::Mid);
    palette.setColor(QPalette::All, QPalette::Text, Colors::Text);
    palette.setColor(QPalette::All, QPalette::Window, Colors::Window);
    palette.setColor(QPalette::All, QPalette::Base, Colors::Base);
    // These must follow the QPalette::All lines, because All writes the Disabled group too and
    // would overwrite DisabledMid with Mid.
    palette.setColor(QPalette::Disabled, QPalette::Mid, Colors::DisabledMid);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Colors::DisabledButtonText);
    return palette;
}

bool sendMouse(QWidget *widget, int type, QPointF pos, Qt::MouseButton button)
{
    const auto eventType = QEvent::Type(type);
    const Qt::MouseButtons buttons =
        eventType == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    // A move changes no button but still reports `button` as held, so it acts as a drag; a release
    // names the button and reports none held.
    const Qt::MouseButton changed = eventType == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(eventType, pos, widget->mapToGlobal(pos), changed, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

bool sendWheel(QWidget *widget, QPoint angleDelta)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

bool sendKey(QWidget *widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

QImage renderWidget(QWidget *widget, const QColor &fill)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    // Pixels that nothing paints keep this colour, which lets a test recognise them.
    image.fill(fill);
    widget->render(&image);
    return image;
}

// Alpha is ignored. Pure red against pure blue gives sqrt(255² + 255²), about 360.6.
double colorDistance(const QColor &a, const QColor &b)
{
    const double dr = a.red() - b.red();
    const double dg = a.green() - b.green();
    const double db = a.blue() - b.blue();
    return std::sqrt(dr * dr + dg * dg + db * db);
}

} // namespace SliderProbes
