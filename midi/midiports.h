#ifndef MIDIPORTS_H
#define MIDIPORTS_H

// The port operations shared by QMidiIn and QMidiOut.

#include "midiportbackend.h"

#include <QStringList>

namespace MidiPorts {

// One name per port, in port-number order; the count is asked again before
// each step, so a port that disappears meanwhile ends the list.
inline QStringList portNames(MidiPortBackend &port)
{
    QStringList names;
    for (unsigned int i = 0; i < port.getPortCount(); ++i)
        names << QString::fromUtf8(port.getPortName(i).c_str());
    return names;
}

inline void openPort(MidiPortBackend &port, unsigned int index, const char *portName)
{
    port.openPort(index, portName);
}

inline void closePort(MidiPortBackend &port)
{
    port.closePort();
}

inline bool isPortOpen(const MidiPortBackend &port)
{
    return port.isPortOpen();
}

} // namespace MidiPorts

#endif // MIDIPORTS_H
