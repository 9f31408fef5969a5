#ifndef QMYDIAL_H
#define QMYDIAL_H

#include <QColor>
#include <QPointF>
#include <QRectF>

#include "qmyabstractslider.h"

// Rotary knob: a 300-degree track with a value arc over it and an indicator
// (the displayed value as text in every dial of the editor). Turned by
// dragging around its centre, by the wheel and the arrow keys; a double
// click resets it.
class QMyDial : public QMyAbstractSlider
{
    Q_OBJECT

public:
    enum Mode { Normal = 0, Inverted = 1, Centered = 2 };
    Q_ENUM(Mode)
    enum IndicatorMode { Dot = 0, Line = 1, Text = 2 };
    Q_ENUM(IndicatorMode)

    explicit QMyDial(QWidget *parent = nullptr, int id = -1);
    ~QMyDial() override;

    Mode mode() const { return m_mode; }
    void setMode(QMyDial::Mode mode);

    IndicatorMode indicatorMode() const { return m_indicatorMode; }
    void setIndicatorMode(QMyDial::IndicatorMode mode, bool update = true);

    QColor indicatorColor() const { return m_indicatorColor; }
    QColor valueColor() const { return m_valueColor; }
    void setValueColor(QColor color, bool update = true);
    QColor trackColor() const { return m_trackColor; }

    void computeGeometry();

    // The value text of the Text indicator: the displayed value with one
    // decimal or none, followed by the suffix.
    QString indicatorText();

    // Geometry kept for painting, as computeGeometry left it.
    double margin() const { return m_margin; }
    QRectF dialRect() const { return m_dialRect; }
    QPointF dialCenter() const { return m_center; }

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Mode m_mode = Normal;
    IndicatorMode m_indicatorMode = Text;
    QColor m_indicatorColor;
    QColor m_valueColor;
    QColor m_trackColor;
    int m_trackStart = -960;
    int m_trackSpan = 4800;
    int m_valueStart = 0;
    int m_valueSpan = 0;
    double m_indicatorAngle = 0.0;
    double m_margin = 0.0;
    QRectF m_dialRect;
    QPointF m_center;
    double m_outerRadius = 0.0;  // s / 2.5
    double m_middleRadius = 0.0; // s / 4
    double m_innerRadius = 0.0;  // s / 5
};

#endif // QMYDIAL_H
