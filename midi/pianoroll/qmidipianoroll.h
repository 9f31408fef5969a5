#ifndef QMIDIPIANOROLL_H
#define QMIDIPIANOROLL_H

#include <QColor>
#include <QGraphicsView>
#include <QList>

class QGraphicsRectItem;
class QGraphicsScene;
class QMidiMessage;

// A row of 128 keys that lights the notes it receives.
class QMidiPianoRoll : public QGraphicsView
{
    Q_OBJECT

public:
    explicit QMidiPianoRoll(QWidget *parent = nullptr);

    // True for the black keys (note modulo 12 is 1, 3, 6, 8 or 10).
    static bool isBlackKey(int note);

    QGraphicsScene *scene;
    int keyWidth = 10;
    int keyHeight = 60;
    QList<QGraphicsRectItem *> keys; // in note order 0..127
    QColor noteColor;

public slots:
    void onMidiReceive(QMidiMessage *message);

private:
    void releaseKey(int note);
};

#endif // QMIDIPIANOROLL_H
