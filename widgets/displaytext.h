#ifndef DISPLAYTEXT_H
#define DISPLAYTEXT_H

// Texts as the editor shows them: numbers without a minus zero.

#include <QString>

// `value` with `decimals` decimals; a value that rounds to zero shows as
// zero, never as "-0" or "-0.0".
QString numberText(double value, int decimals);

#endif // DISPLAYTEXT_H
