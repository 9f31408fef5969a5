#ifndef DISPLAYTEXT_H
#define DISPLAYTEXT_H

// Texts as the editor shows them: names as they are written, numbers
// without a minus zero.

#include <QString>

// The text to give a widget that reads "&" as the mark of a shortcut
// (buttons, menu entries, tab labels, group-box titles), so that it shows
// `name` as written and takes no shortcut from it. Labels, item views, combo
// boxes and window titles show "&" as it is and take the name itself.
QString literalText(const QString &name);

// `value` with `decimals` decimals; a value that rounds to zero shows as
// zero, never as "-0" or "-0.0".
QString numberText(double value, int decimals);

#endif // DISPLAYTEXT_H
