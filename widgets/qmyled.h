#ifndef QMYLED_H
#define QMYLED_H

#include <QColor>
#include <QWidget>

class QPropertyAnimation;
class QSequentialAnimationGroup;

// A round lamp that pulses smoothly between an off and an on colour.
// The pulse is a looping pair of animations on the "brightness" property.
class QMyLed : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)

public:
    explicit QMyLed(QWidget *parent = nullptr);
    ~QMyLed() override;

    double brightness() const;

    // Starts the endless pulse; it runs whether the LED is visible or not,
    // unless the LED rests while hidden (see setRestWhileHidden).
    void startBlinking();

    // With `rest` set, the pulse of a blinking LED pauses while the LED is
    // not visible (hidden itself or inside a hidden parent), so that its
    // timer leaves the process idle, and goes on where it stopped once the
    // LED is shown. Off by default.
    void setRestWhileHidden(bool rest);
    bool restsWhileHidden() const { return m_restWhileHidden; }

    // Limits brightness to 0..1 and stores it.
    void setBrightness(double brightness, bool update = true, bool signal = true);

signals:
    void brightnessChanged(double brightness);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Runs or pauses the pulse of a blinking LED as its visibility asks.
    void followVisibility();

    QColor m_onColor;
    QColor m_offColor;
    double m_brightness = 0.0;
    int m_halfPeriod = 1000;
    bool m_blinking = false;
    bool m_restWhileHidden = false;
    QSequentialAnimationGroup *m_blinkGroup = nullptr;
    QPropertyAnimation *m_rise = nullptr;
    QPropertyAnimation *m_fall = nullptr;
};

#endif // QMYLED_H
