#ifndef QMYRANGESLIDER_H
#define QMYRANGESLIDER_H

#include <QWidget>

// Thin horizontal bar showing a span (low and high value) inside a range of
// unsigned integers. An end is grabbed by pressing just outside the span,
// within 15 pixels of that end, and follows the pointer without ever
// meeting the other end.
class QMyRangeSlider : public QWidget
{
    Q_OBJECT

public:
    static constexpr uint NoMouseValue = 4294967295u;
    static constexpr int GrabZone = 15;

    explicit QMyRangeSlider(QWidget *parent = nullptr);
    ~QMyRangeSlider() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    uint minimum() const { return m_minimum; }
    uint maximum() const { return m_maximum; }
    uint lowValue() const { return m_lowValue; }
    uint highValue() const { return m_highValue; }
    uint mouseValue() const { return m_mouseValue; }
    bool isLowGrabbed() const { return m_lowGrabbed; }
    bool isHighGrabbed() const { return m_highGrabbed; }

    // Horizontal pixel position of a value on the bar.
    uint position(uint value) const;

signals:
    void minimumChange(uint minimum);
    void maximumChange(uint maximum);
    void lowValueChange(uint lowValue);
    void highValueChange(uint highValue);
    void rangeChange(uint minimum, uint maximum);

public slots:
    void setLowValue(uint lowValue, bool update = true, bool signal = true);
    void setHighValue(uint highValue, bool update = true, bool signal = true);
    void setMinimum(uint minimum, bool update = true, bool signal = true);
    void setMaximum(uint maximum, bool update = true, bool signal = true);
    void setRange(uint minimum, uint maximum, bool update = true, bool signal = true);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    uint valueAt(double x) const;

    uint m_minimum = 0;
    uint m_maximum = 127;
    uint m_lowValue = 0;
    uint m_highValue = 127;
    uint m_mouseValue = NoMouseValue;
    bool m_lowGrabbed = false;
    bool m_highGrabbed = false;
};

#endif // QMYRANGESLIDER_H
