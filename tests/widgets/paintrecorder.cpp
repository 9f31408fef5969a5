/*
 * Turns the painting of a widget into a list of PaintOp values that a test can inspect. QPainter
 * reports state changes through updateState and then issues drawing calls; the engine keeps the
 * latest pen, brush, transform and antialiasing hint and stamps them on the ops it appends. Shapes
 * go through the kept transform, so their geometry is stored in device coordinates. PaintRecorder
 * is the device around that engine: it answers size and resolution queries and hands out the
 * collected list.
 */
#include "paintrecorder.h"

#include <QPixmap>
#include <QWidget>

class RecordingPaintEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating transforms or paths itself, so calls
    // arrive in their original form and the engine has to apply the transform.
    RecordingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts flagged dirty are copied; the others keep the value of an earlier call, which
    // is why they live in members.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyHints)
            m_antialiased = state.renderHints().testFlag(QPainter::Antialiasing);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            PaintOp op = current(PaintOp::Rect);
            // mapRect returns a bounding rectangle, so under a rotation the recorded rect can be
            // larger than the drawn shape.
            op.rect = m_transform.mapRect(rects[i]);
            ops.append(op);
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            PaintOp op = current(PaintOp::Line);
            op.line = m_transform.map(lines[i]);
            ops.append(op);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    void drawEllipse(const QRectF &rect) override
    {
        PaintOp op = current(PaintOp::Ellipse);
        op.rect = m_transform.mapRect(rect);
        ops.append(op);
    }
    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }
    void drawPath(const QPainterPath &path) override
    {
        PaintOp op = current(PaintOp::Path);
        op.path = m_transform.map(path);
        // A curve contributes its control points as well as its end point: one moveTo followed by
        // one cubicTo gives four points.
        for (int i = 0; i < op.path.elementCount(); ++i)
            op.points.append(QPointF(op.path.elementAt(i)));
        ops.append(op);
    }
    void drawPoints(const QPointF *points, int count) override
    {
        // The whole batch becomes one op, unlike drawRects and drawLines, which append one op per
        // shape.
        PaintOp op = current(PaintOp::Points);
        for (int i = 0; i < count; ++i)
            op.points.append(m_transform.map(points[i]));
        ops.append(op);
    }
    void drawPoints(const QPoint *points, int count) override
    {
        PaintOp op = current(PaintOp::Points);
        for (int i = 0; i < count; ++i)
            op.points.append(m_transform.map(QPointF(points[i])));
        ops.append(op);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        PaintOp op = current(mode == PolylineMode ? PaintOp::Polyline : PaintOp::Polygon);
        for (int i = 0; i < count; ++i)
            op.points.append(m_transform.map(points[i]));
        ops.append(op);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF f;
        for (int i = 0; i < count; ++i)
            f.append(QPointF(points[i]));
        drawPolygon(f.constData(), count, mode);
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override
    {
        // The op marks that a pixmap was drawn and at which place in the order; its rectangles are
        // not kept.
        ops.append(current(PaintOp::Other));
    }
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        PaintOp op = current(PaintOp::Text);
        op.text = item.text();
        // An underline can come from the font or from the text item's own flags, so both are
        // checked.
        op.underlined = item.font().underline() || item.renderFlags().testFlag(QTextItem::Underline);
        ops.append(op);
    }

    QList<PaintOp> ops;

private:
    PaintOp current(PaintOp::Kind kind) const
    {
        PaintOp op;
        op.kind = kind;
        op.pen = m_pen;
        op.brush = m_brush;
        op.antialiased = m_antialiased;
        return op;
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    bool m_antialiased = false;
};

PaintRecorder::PaintRecorder(const QSize &size)
    : m_size(size)
    , m_engine(std::make_unique<RecordingPaintEngine>())
{
}

// Defined here because unique_ptr needs the complete RecordingPaintEngine to delete it, and the
// header only forward-declares that class.
PaintRecorder::~PaintRecorder() = default;

QPaintEngine *PaintRecorder::paintEngine() const
{
    return m_engine.get();
}

// The reference shows the engine's live list, so later drawing or clear() changes its contents.
const QList<PaintOp> &PaintRecorder::ops() const
{
    return m_engine->ops;
}

QList<PaintOp> PaintRecorder::ops(PaintOp::Kind kind) const
{
    QList<PaintOp> result;
    for (const PaintOp &op : m_engine->ops) {
        if (op.kind == kind)
            result.append(op);
    }
    return result;
}

void PaintRecorder::clear()
{
    m_engine->ops.clear();
}

QList<PaintOp> PaintRecorder::record(QWidget *widget)
{
    PaintRecorder recorder(widget->size());
    // Passing no flags switches off render's defaults, DrawWindowBackground and DrawChildren, so
    // the ops come from this widget's own painting.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    return recorder.ops();
}

QList<PaintOp> PaintRecorder::texts(QWidget *widget)
{
    QList<PaintOp> result;
    for (const PaintOp &op : record(widget)) {
        if (op.kind == PaintOp::Text)
            result.append(op);
    }
    return result;
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // At 96 dpi a pixel is 25.4 / 96 mm, written as 254 / 960 to stay in integers. 800 pixels
        // give 203200 / 960 = 211, rounded down.
        return m_size.width() * 254 / 960;
    case PdmHeightMM:
        return m_size.height() * 254 / 960;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}
