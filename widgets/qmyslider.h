#ifndef QMYSLIDER_H
#define QMYSLIDER_H

#include <QColor>
#include <QPoint>

#include "qmyabstractslider.h"

// Vertical fader: a groove with a level bar growing upwards and a handle
// that shows the value.
class QMySlider : public QMyAbstractSlider
{
    Q_OBJECT

public:
    explicit QMySlider(QWidget *parent = nullptr, int id = -1);
    ~QMySlider() override;

    // Geometry of the level bar and the handle for the current value and size.
    QRect levelBarRect() const;
    QRect handleRect() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Share of the range the value has reached, as numerator over span;
    // the span is at least 1 by the base class's invariant, guarded anyway.
    qint64 valueOffset() const;
    qint64 span() const;

    QPoint m_pressPos;
    QPoint m_lastPressPos;
    QColor m_bodyColor;
    QColor m_handleColor;
    QColor m_pressedHandleColor;
    int m_margin = 4;
    int m_grooveWidth = 8;
    int m_handleHeight = 30;
};

#endif // QMYSLIDER_H
