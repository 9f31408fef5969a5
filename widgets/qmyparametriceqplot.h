#ifndef QMYPARAMETRICEQPLOT_H
#define QMYPARAMETRICEQPLOT_H

#include <QBrush>
#include <QList>
#include <QPen>
#include <QPoint>

#include <qcustomplot.h>

#include "qmyparametriceq.h"

// Magnitude response of the bands of a parametric equaliser over 20 Hz to
// 20 kHz. With the handles shown, each band can be dragged (frequency and
// gain) and given a type from a context menu; user edits are announced by
// eqChanged(), the setters stay silent.
//
// Every change replots at once, unless a ReplotBatch is open on the plot:
// then the changes made while it is open are replotted once, when the last
// batch closes, and the plot is painted with the window's next paint (a
// refresh that changes many widgets paints them all together).
class QMyParametricEqPlot : public QCustomPlot
{
    Q_OBJECT

public:
    // Holds the plot's replots while it lives; the plot replots once when
    // the last batch ends, if anything asked for a replot meanwhile, and
    // leaves the painting to the next paint of the window.
    class ReplotBatch
    {
    public:
        explicit ReplotBatch(QMyParametricEqPlot *plot);
        ~ReplotBatch();
        ReplotBatch(const ReplotBatch &) = delete;
        ReplotBatch &operator=(const ReplotBatch &) = delete;

    private:
        QMyParametricEqPlot *m_plot;
    };

    explicit QMyParametricEqPlot(QWidget *parent = nullptr);
    ~QMyParametricEqPlot() override;

    void setBands(int count, bool update = true);
    void setHandlesVisible(bool visible);

    void setBandFrequency(int band, double hz, bool update = true);
    void setBandGain(int band, double dB, bool update = true);
    void setBandQ(int band, double q, bool update = true);
    void setBandType(int band, int type, bool update = true);
    void setBandPen(int band, const QPen &pen, bool update = true);
    void setBandBrush(int band, const QBrush &brush, bool update = true);

    // Recomputes the curve of one band, or of all bands, and replots once.
    void updateBand(int band);
    void updateAllBands();
    void updateCursor();

signals:
    void eqChanged(int idx, double freq, double gain, double q, QMyParametricEq::Type type);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void showContextMenu(QPoint pos);

private:
    void applyBandColours(int band);
    // The curve, cursor and handle of one band, without a replot.
    void computeBand(int band);
    // Replots now, or when the open batches end.
    void requestReplot();
    // The replot at the end of the last batch.
    void finishBatch();
    QPointF bandPixel(const QMyParametricEq *band) const;

    QList<QMyParametricEq *> bands;
    QList<QCPItemEllipse *> handles;
    QCPItemText *cursorText;
    QCPItemLine *cursorVLine;
    QCPItemLine *cursorHLine;
    bool dragging;
    bool handlesVisible;
    qint32 selectedBand;
    qint32 pointCount;
    qint32 bandCount;
    int replotHolds = 0;
    bool replotPending = false;
};

#endif // QMYPARAMETRICEQPLOT_H
