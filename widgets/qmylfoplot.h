#ifndef QMYLFOPLOT_H
#define QMYLFOPLOT_H

#include <QPolygonF>
#include <QWidget>

// A graph of a few cycles of an LFO wave: a flat delay, then a triangle,
// square or sine whose cycle count grows with the rate.
class QMyLfoPlot : public QWidget
{
    Q_OBJECT

public:
    enum LfoShape {
        LfoTriangle = 0,
        LfoSquare = 1,
        LfoSine = 2
    };
    Q_ENUM(LfoShape)

    explicit QMyLfoPlot(QWidget *parent = nullptr);
    ~QMyLfoPlot() override;

    // Each value is limited to 0..1.
    void setDelay(double delay, bool update = true);
    void setDepth(double depth, bool update = true);
    void setRate(double rate, bool update = true);
    // Unknown shapes are drawn as a sine.
    void setShape(LfoShape shape, bool update = true);

    // What the display shows: the shape it draws, and the points of the
    // curve in pixels of the widget at its current size, from the flat start
    // at the left edge on (points beyond the right edge are clipped when
    // painted).
    LfoShape shape() const { return m_shape; }
    QPolygonF drawnCurve() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_depth = 1.0;      // share of a third of the height
    double m_rate = 1.0;
    double m_delay = 0.0;      // share of a quarter of the width
    LfoShape m_shape = LfoSine;
    int m_cycleCount = 9;      // cycles added at full rate
};

#endif // QMYLFOPLOT_H
