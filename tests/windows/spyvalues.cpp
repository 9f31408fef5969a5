/*
 * Turns each emission a QSignalSpy holds into a row of ints with QVariant::toInt, keeping the
 * order.
 */
#include "spyvalues.h"

#include <QSignalSpy>
#include <QVariant>

QList<QList<int>> spyValues(const QSignalSpy &spy)
{
    QList<QList<int>> all;
    for (const QList<QVariant> &signal : spy) {
        QList<int> values;
        for (const QVariant &v : signal)
            values << v.toInt();
        all << values;
    }
    return all;
}
