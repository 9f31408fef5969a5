#ifndef ZORFORM_REFRESH_H
#define ZORFORM_REFRESH_H

// Writes of the refresh slots: how a program byte reaches a widget.
//
// A refresh runs at every program switch, for several hundred widgets, so
// each write touches a widget only where the shown value differs from the
// new one; an unchanged widget is neither repainted nor re-laid out. Dials
// are set without their change signal; every other widget that would signal
// is blocked around the write and unblocked afterwards, whatever its earlier
// blocking state, so that a refresh never reaches an editing handler.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>

#include "programs.h"
#include "qmydial.h"

namespace refresh {

// Byte n of the current program, read through the pointer at every access.
inline uint8_t byteAt(int n)
{
    return reinterpret_cast<const uint8_t *>(gCurrentProgram)[n];
}

// The little-endian 16-bit value in bytes n and n + 1 of the current program.
inline int u16At(int n)
{
    return int(byteAt(n)) | (int(byteAt(n + 1)) << 8);
}

inline bool bitAt(int n, int bit)
{
    return (byteAt(n) >> bit) & 1;
}

// A dial clamps to its range, repaints and does not signal. The clamping is
// done here so that a value outside the range whose clamp is already shown
// does not repaint the dial.
inline void setDial(QMyDial *dial, int value)
{
    if (value < dial->minimum())
        value = dial->minimum();
    if (value > dial->maximum())
        value = dial->maximum();
    dial->setValue(value, true, false);
}

// Check boxes and other checkable buttons, blocked around the write.
inline void writeChecked(QAbstractButton *box, bool checked)
{
    if (box->isChecked() != checked)
        box->setChecked(checked);
}

inline void setChecked(QAbstractButton *box, bool checked)
{
    box->blockSignals(true);
    writeChecked(box, checked);
    box->blockSignals(false);
}

// A list set by position: a position without an item selects none.
inline void writeIndex(QComboBox *box, int index)
{
    if (index < 0 || index >= box->count())
        index = -1;
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

inline void setIndex(QComboBox *box, int index)
{
    box->blockSignals(true);
    writeIndex(box, index);
    box->blockSignals(false);
}

// The position of the item whose user data is the module value, or -1.
inline int findValue(QComboBox *box, int value)
{
    return box->findData(QVariant(value), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// A list set by the module value its items carry: a value without an item
// selects none.
inline void setByData(QComboBox *box, int value)
{
    setIndex(box, findValue(box, value));
}

// Enables or disables each widget, in the order given.
inline void enableAll(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

inline void writeText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

inline void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void setText(QAbstractButton *button, const QString &text)
{
    if (button->text() != text)
        button->setText(text);
}

} // namespace refresh

#endif // ZORFORM_REFRESH_H
