#ifndef QMYADSRPLOT_H
#define QMYADSRPLOT_H

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QWidget>

// A small envelope graph through five points. Each point's time is the
// length of the segment that ends at it; a full-scale segment spans a third
// of the width. Values are drawn as given, larger ones run off the widget.
class QMyAdsrPlot : public QWidget
{
    Q_OBJECT

public:
    enum Point {
        Start = 0,
        Attack = 1,
        Decay = 2,
        Sustain = 3,
        Release = 4,
        MaxAdsrPoints = 5
    };
    Q_ENUM(Point)

    explicit QMyAdsrPlot(QWidget *parent = nullptr);
    ~QMyAdsrPlot() override;

    void setStart(uchar level, bool update = true);
    void setAttack(uchar time, uchar level, bool update = true);
    void setDecay(uchar time, uchar level, bool update = true);
    void setSustain(uchar time, uchar level, bool update = true);
    void setRelease(uchar time, uchar level, bool update = true);

    // What the display shows: the five points Start .. Release the envelope
    // is drawn through, in pixels of the widget at its current size.
    QPolygonF drawnPoints() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initPoints();
    void setPoint(Point point, uchar time, uchar level, bool update);

    // Unit coordinates: x = time / 127, y = level / 127.
    QList<QPointF> m_points;
    // Widget coordinates, recomputed by every paint.
    QList<QPointF> m_pixelPoints;
};

#endif // QMYADSRPLOT_H
