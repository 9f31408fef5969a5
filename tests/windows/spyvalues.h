#ifndef SPYVALUES_H
#define SPYVALUES_H

// The arguments of every signal a spy caught, as integers, one list per
// emission: what the windows' byte-valued signals carry.

#include <QList>

class QSignalSpy;

QList<QList<int>> spyValues(const QSignalSpy &spy);

#endif // SPYVALUES_H
