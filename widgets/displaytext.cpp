/*
 * Doubles ampersands in names and strips the minus sign from numbers that round to zero.
 */
#include "displaytext.h"

#include <algorithm>

QString literalText(const QString &name)
{
    QString text = name;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString numberText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // A small negative value keeps its sign through the rounding.
    const auto zeroDigit = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); };
    // With one decimal, -0.04 gives "-0.0" and becomes "0.0"; "-0.1" keeps its sign.
    if (text.startsWith(QLatin1Char('-')) && std::all_of(text.cbegin() + 1, text.cend(), zeroDigit))
        text.remove(0, 1);
    return text;
}
