#ifndef CHOOSERPROBES_H
#define CHOOSERPROBES_H

// The family and voice buttons of a voice chooser, in their column order.

#include <QList>

class QPushButton;
class QWidget;

QList<QPushButton *> familyButtons(const QWidget &chooser);
QList<QPushButton *> voiceButtons(const QWidget &chooser);

// Index of the one checked button; -1 for none, -2 for more than one.
int checkedIndex(const QList<QPushButton *> &buttons);

#endif // CHOOSERPROBES_H
