/*
 * Draws the keyboard as 128 rectangles in a scene and recolours them as messages arrive. The
 * constructor appends the keys in note order, so a note number is also the index into `keys`.
 * onMidiReceive() lights a key on note on and gives it back its resting colour through
 * releaseKey() on note off.
 */
#include "qmidipianoroll.h"

#include "qmidimessage.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

namespace {
const int KeyCount = 128;
}

QMidiPianoRoll::QMidiPianoRoll(QWidget *parent)
    : QGraphicsView(parent),
      scene(new QGraphicsScene(this))
{
    int x = 0;
    for (int note = 0; note < KeyCount; ++note) {
        const int step = note % 12;
        QGraphicsRectItem *key;
        if (!isBlackKey(note)) {
            key = new QGraphicsRectItem(x, 0, keyWidth, keyHeight);
            // E (4) and B (11) have no black key after them, so the next key starts a full width
            // on, 11 with the default width; after the others it starts 6 on. An octave takes 10 *
            // 6 + 2 * 11 = 82.
            x += (step == 4 || step == 11) ? keyWidth + 1 : keyWidth / 2 + 1;
        } else {
            key = new QGraphicsRectItem(x, 0, keyWidth, keyHeight / 2);
            // Black keys overlap their white neighbours and must lie above them.
            key->setZValue(2);
            key->setBrush(QBrush(Qt::black, Qt::SolidPattern));
            key->setPen(QPen(Qt::black));
            x += keyWidth / 2 + 1;
        }
        scene->addItem(key);
        keys.append(key);
    }
    setScene(scene);
}

// Note 61 gives 61 % 12 = 1, and bit 1 of 0xAB5 is 0: black. Note 60 tests bit 0, which is 1:
// white.
bool QMidiPianoRoll::isBlackKey(int note)
{
    // Bit n of 0xAB5 is set for the white keys of the octave.
    return !((0xAB5 >> (note % 12)) & 1);
}

void QMidiPianoRoll::releaseKey(int note)
{
    keys[note]->setBrush(QBrush(isBlackKey(note) ? Qt::black : Qt::white, Qt::SolidPattern));
}

void QMidiPianoRoll::onMidiReceive(QMidiMessage *message)
{
    if (!message)
        return;
    switch (message->getStatus()) {
    case 0x80:
        // The pitch is unsigned, so this one comparison keeps the index within `keys`.
        if (message->getPitch() < static_cast<uint32_t>(KeyCount))
            releaseKey(static_cast<int>(message->getPitch()));
        break;
    case 0x90:
        if (message->getPitch() < static_cast<uint32_t>(KeyCount)) {
            // Velocity sets the opacity: 64 gives an alpha of 128, 127 gives 254.
            const QColor color(noteColor.red(), noteColor.green(), noteColor.blue(),
                               qBound(0, static_cast<int>(message->getVelocity()) * 2, 255));
            keys[static_cast<int>(message->getPitch())]->setBrush(QBrush(color, Qt::SolidPattern));
        }
        break;
    case 0xB0:
        // All sound off (120) and all notes off (123) release the whole keyboard.
        if (message->getNumber() == 120 || message->getNumber() == 123) {
            for (int note = 0; note < KeyCount; ++note)
                releaseKey(note);
        }
        break;
    default:
        break;
    }
}
