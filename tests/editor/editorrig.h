#ifndef EDITORRIG_H
#define EDITORRIG_H

// The window fixture with the module's controller state as well (its
// identification describing the memories, the echo test, the serial number
// and the current program), so that a whole connection runs against it, and
// images of the module's memories for the connection to load.

#include <QByteArray>

#include "simulatedcontrols.h"
#include "windowfixture.h"

class EditorRig : public WindowFixture
{
public:
    // Link time ten times faster: the module's answers come through queued
    // deliveries, which a busy machine may hold up for a while.
    EditorRig();

    SimulatedControls controls;

    // Codes of the commands the module received, in order.
    QList<int> codes();

    // A program bank with a valid header and checksum and a byte pattern
    // that differs with `seed`, as the module keeps it.
    static QByteArray bankImage(int seed);
    // A voice catalogue with the family names and `voices` voices in family
    // 0 named "V-000", "V-001" ...
    static QByteArray catalogueImage(int voices);
    // A sound-bank directory: the factory bank in entry 0 and one bank
    // `name` in entry 1.
    static QByteArray soundbankDirectory(const QByteArray &name);
};

#endif // EDITORRIG_H
