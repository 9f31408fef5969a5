#ifndef QMYKEYBOARD_H
#define QMYKEYBOARD_H

#include <QGraphicsView>
#include <QList>

class QGraphicsRectItem;
class QGraphicsScene;

// Piano keyboard of all 128 MIDI notes showing a key range: keys inside the
// range in piano colours, keys outside it in light grey.
class QMyKeyboard : public QGraphicsView
{
    Q_OBJECT

public:
    static constexpr int NoteCount = 128;

    explicit QMyKeyboard(QWidget *parent = nullptr);
    ~QMyKeyboard() override;

    int lowKey() const { return m_lowKey; }
    int highKey() const { return m_highKey; }
    // The key items, indexed by MIDI note number.
    QList<QGraphicsRectItem *> keys() const { return m_keys; }

    static bool isBlackKey(int note);

    void drawKeys();

public slots:
    void setLowKey(int key, bool update = true);
    void setHighKey(int key, bool update = true);
    void selectNote(int note, uchar velo);

protected:
    bool event(QEvent *event) override;

private:
    QGraphicsScene *m_scene = nullptr;
    double m_whiteKeyWidth = 5.0;
    double m_whiteKeyHeight = 25.0;
    double m_blackKeyWidthFactor = 0.5;
    double m_blackKeyHeightFactor = 0.65;
    int m_lowKey = 0;
    int m_highKey = 127;
    QList<QGraphicsRectItem *> m_keys;
};

#endif // QMYKEYBOARD_H
