#ifndef SLIDERPROBES_H
#define SLIDERPROBES_H

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPointF>

class QWidget;

// Helpers shared by the tests of the dial, slider, range slider and keyboard.
namespace SliderProbes {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
    Q_OBJECT
public:
    explicit PaintCounter(QWidget *watched);
    int count() const { return m_count; }
    void reset() { m_count = 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_count = 0;
};

// Shows the widget as a window and waits until its first paints are done.
bool showAndSettle(QWidget *widget);

// True when a repaint was requested since the counter was reset; waits long
// enough for a pending update request to be delivered.
bool repainted(PaintCounter &counter);

// Colours easy to tell apart in rendered images.
namespace Colors {
const QColor Highlight(255, 0, 0);
const QColor Mid(0, 0, 255);
const QColor Text(0, 128, 0);
const QColor Window(200, 200, 120);
const QColor Base(230, 230, 230);
const QColor DisabledMid(0, 220, 220);
const QColor DisabledButtonText(255, 0, 255);
} // namespace Colors

QPalette distinctivePalette();

// Sends synthetic input straight to a widget, through the application's
// event delivery (so a disabled widget gets the usual filtering).
bool sendMouse(QWidget *widget, int type, QPointF pos, Qt::MouseButton button = Qt::LeftButton);
bool sendWheel(QWidget *widget, QPoint angleDelta);
// Returns whether the key event ended accepted.
bool sendKey(QWidget *widget, int key);

// Renders the widget into an image filled with `fill` first.
QImage renderWidget(QWidget *widget, const QColor &fill = QColor(1, 2, 3));

// Euclidean distance of two colours in RGB.
double colorDistance(const QColor &a, const QColor &b);

} // namespace SliderProbes

#endif // SLIDERPROBES_H
