#ifndef PAINTRECORDER_H
#define PAINTRECORDER_H

#include <QBrush>
#include <QEvent>
#include <QLineF>
#include <QList>
#include <QObject>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>

class QWidget;

// One drawing call as a widget's paint event issued it, in widget coordinates.
struct PaintOp
{
    enum Kind { Rect, Line, Ellipse, Polyline, Polygon, Path, Points, Text, Other };

    Kind kind = Other;
    QPen pen;
    QBrush brush;
    bool antialiased = false;
    QRectF rect;          // Rect, Ellipse
    QLineF line;          // Line
    QPolygonF points;     // Polyline, Polygon, Points; the element points of a Path
    QPainterPath path;    // Path
    QString text;         // Text: the characters of the run as drawn
    bool underlined = false;  // Text: the run is underlined (a shortcut's mark)
};

class RecordingPaintEngine;

// A paint device that records the drawing calls made on it instead of
// rasterising them, so tests can check geometry and pens exactly.
class PaintRecorder : public QPaintDevice
{
public:
    explicit PaintRecorder(const QSize &size);
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;
    const QList<PaintOp> &ops() const;
    QList<PaintOp> ops(PaintOp::Kind kind) const;
    void clear();

    // Renders the widget (without its window background) into a new recorder.
    static QList<PaintOp> record(QWidget *widget);
    // The texts the widget and its children draw, each run as one Text op.
    static QList<PaintOp> texts(QWidget *widget);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<RecordingPaintEngine> m_engine;
};

// Counts the paint events of the widgets it is installed on as an event
// filter.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

#endif // PAINTRECORDER_H
