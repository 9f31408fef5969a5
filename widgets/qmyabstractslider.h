#ifndef QMYABSTRACTSLIDER_H
#define QMYABSTRACTSLIDER_H

#include <QString>
#include <QWidget>

class QMouseEvent;

// Base of the editor's knobs and faders: an integer value inside an integer
// range, shown on a second, floating-point scale with decimals and a unit.
// Every setter takes the trailing flags `update` (repaint now) and `signal`
// (emit valueChanged); both default to true.
class QMyAbstractSlider : public QWidget
{
    Q_OBJECT

public:
    explicit QMyAbstractSlider(QWidget *parent = nullptr, int id = -1);
    ~QMyAbstractSlider() override;

    int id() const { return m_id; }
    bool isSelected() const { return m_selected; }
    bool isPressed() const { return m_pressed; }
    int singleStep() const { return m_singleStep; }
    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    double displayedMinimum() const { return m_displayedMinimum; }
    double displayedMaximum() const { return m_displayedMaximum; }
    uchar displayedDecimals() const { return m_displayedDecimals; }
    QString suffix() const { return m_suffix; }

    // Maps the value linearly onto the displayed range and keeps the result.
    double displayedValue();

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(int value);

public slots:
    void setValue(int value, bool update = true, bool signal = true);
    void setMin(int min, bool update = true);
    void setMax(int max, bool update = true);
    void setRange(int min, int max, bool update = true);
    void setSingleStep(int step);
    void select(bool onOff);
    void setDisplayedMin(double min, bool update = true);
    void setDisplayedMax(double max, bool update = true);
    void setDisplayedRange(double min, double max, bool update = true);
    void setDisplayedDecimals(uchar val, bool update = true);
    void setSuffix(QString suffix, bool update = true);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    int m_id;
    bool m_selected = false;
    bool m_pressed = false;
    int m_singleStep = 1;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 127;
    double m_displayedValue = 0.0;
    double m_displayedMinimum = 0.0;
    double m_displayedMaximum = 127.0;
    uchar m_displayedDecimals = 0;
    QString m_suffix;
};

#endif // QMYABSTRACTSLIDER_H
