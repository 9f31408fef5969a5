/*
 * Shows a piano as rectangles in a graphics scene and colours them by key range and enabled state.
 * drawKeys creates the items on its first run and afterwards updates them in place. The range
 * setters and a change of the enabled state lead back to it. selectNote recolours a single key
 * directly, and that colour lasts until the next drawKeys. The list m_keys ties these together,
 * since its index is the note number.
 */
#include "qmykeyboard.h"

#include <QBrush>
#include <QEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>

namespace {

// Place of each note of the octave (C = 0) among the seven white keys; a
// black key takes the place of the white key to its right.
constexpr int kWhiteIndex[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

} // namespace

QMyKeyboard::QMyKeyboard(QWidget *parent)
    : QGraphicsView(parent)
{
    // The view is the scene's parent, so the scene is deleted along with it.
    m_scene = new QGraphicsScene(this);
    setScene(m_scene);
    m_scene->setBackgroundBrush(Qt::lightGray);
    setDragMode(QGraphicsView::NoDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_whiteKeyWidth = 5.0;
    m_whiteKeyHeight = 25.0;
    m_blackKeyWidthFactor = 0.5;
    m_blackKeyHeightFactor = 0.65;
    m_lowKey = 0;
    m_highKey = 127;
    drawKeys();
}

QMyKeyboard::~QMyKeyboard()
{
    // Clearing the scene deletes the items, so the list of pointers to them is emptied first.
    m_keys.clear();
    if (m_scene)
        m_scene->clear();
}

bool QMyKeyboard::isBlackKey(int note)
{
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again: -1 becomes 11, a white key.
    switch (((note % 12) + 12) % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

void QMyKeyboard::drawKeys()
{
    QGraphicsScene *keyScene = scene();
    if (!keyScene)
        return;

    // The key items are made once; a redraw gives them their colours for the
    // range and the enabled state (and a selected key its piano colour back).
    const bool reuse = m_keys.size() == NoteCount;
    // A list of any other size is discarded and built anew. On the first call it is empty and the
    // loop does nothing.
    if (!reuse) {
        for (QGraphicsRectItem *item : std::as_const(m_keys)) {
            // removeItem hands ownership of the item to the caller, which is why the delete
            // follows.
            keyScene->removeItem(item);
            delete item;
        }
        m_keys.clear();
    }

    const bool enabled = isEnabled();
    for (int note = 0; note < NoteCount; ++note) {
        const int octave = note / 12;
        const int place = kWhiteIndex[note % 12];
        // Both ends belong to the range. If the low key lies above the high key, no note is inside
        // and the whole keyboard turns light grey.
        const bool inRange = m_lowKey <= note && note <= m_highKey;
        QRectF rect;
        QColor fill;
        QColor outline;
        qreal z;
        if (!isBlackKey(note)) {
            // An octave is seven white keys wide. Note 60 has octave 5 and place 0, so it starts
            // at x = 35 * 5 = 175.
            rect = QRectF((place + 7 * octave) * m_whiteKeyWidth, 0, m_whiteKeyWidth, m_whiteKeyHeight);
            outline = Qt::darkGray;
            if (!inRange)
                fill = Qt::lightGray;
            else
                fill = enabled ? Qt::white : Qt::gray;
            z = 1;
        } else {
            const double width = m_whiteKeyWidth * m_blackKeyWidthFactor;
            // The key is centred on the border between two white keys. Note 61 has place 1 and
            // starts at 178.75; being 2.5 wide, it straddles the border at 180.
            rect = QRectF((place - 0.5 * m_blackKeyWidthFactor) * m_whiteKeyWidth
                              + 7 * octave * m_whiteKeyWidth,
                          0, width, m_whiteKeyHeight * m_blackKeyHeightFactor);
            if (!inRange)
                fill = Qt::lightGray;
            else
                fill = enabled ? Qt::black : Qt::gray;
            outline = inRange && enabled ? Qt::black : Qt::darkGray;
            // The higher z value puts black keys on top of the white keys they overlap.
            z = 2;
        }
        const QPen pen(outline, 1);
        const QBrush brush(fill, Qt::SolidPattern);
        if (reuse) {
            // Each setter leaves an item whose value is unchanged alone.
            QGraphicsRectItem *item = m_keys.at(note);
            item->setRect(rect);
            item->setPen(pen);
            item->setBrush(brush);
            item->setZValue(z);
        } else {
            QGraphicsRectItem *item = keyScene->addRect(rect, pen, brush);
            item->setZValue(z);
            // Appending in note order is what makes the list index equal the note number.
            m_keys.append(item);
        }
    }
}

void QMyKeyboard::setLowKey(int key, bool update)
{
    // With update false only the number is stored, so both ends can be changed for a single
    // redraw.
    m_lowKey = key;
    if (update)
        drawKeys();
}

void QMyKeyboard::setHighKey(int key, bool update)
{
    m_highKey = key;
    if (update)
        drawKeys();
}

void QMyKeyboard::selectNote(int note, uchar velo)
{
    // Notes without a key item are ignored.
    if (note < 0 || note >= m_keys.size())
        return;
    QGraphicsRectItem *key = m_keys.at(note);
    // The size of the velocity makes no difference: any nonzero value gives the same green.
    if (velo)
        key->setBrush(QBrush(Qt::green, Qt::SolidPattern));
    else
        key->setBrush(QBrush(isBlackKey(note) ? Qt::black : Qt::white, Qt::SolidPattern));
}

bool QMyKeyboard::event(QEvent *event)
{
    // The key colours depend on isEnabled, so they are set again before the view handles the
    // event.
    if (event->type() == QEvent::EnabledChange)
        drawKeys();
    return QGraphicsView::event(event);
}
