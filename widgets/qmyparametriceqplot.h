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
class QMyParametricEqPlot : public QCustomPlot
{
    Q_OBJECT

public:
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
};

#endif // QMYPARAMETRICEQPLOT_H
