#ifndef EDITORRIG_H
#define EDITORRIG_H

// The window fixture with the module's controller state as well (its
// identification describing the memories, the echo test, the serial number
// and the current program), so that a whole connection runs against it, and
// a sound-bank directory for the connection to load (banks and catalogues:
// bankimages.h).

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

    // A sound-bank directory: the factory bank in entry 0 and one bank
    // `name` in entry 1.
    static QByteArray soundbankDirectory(const QByteArray &name);
};

#endif // EDITORRIG_H
