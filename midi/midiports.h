#ifndef MIDIPORTS_H
#define MIDIPORTS_H

// The port operations shared by QMidiIn and QMidiOut.

#include "midiportbackend.h"

#include <QStringList>

namespace MidiPorts {

// The editor's own ends: QMidiIn opens "RtMidi Input" as a client
// "RtMidi Input Client", QMidiOut "RtMidi Output" as "RtMidi Output Client".
constexpr char InputClientName[] = "RtMidi Input Client";
constexpr char InputPortName[] = "RtMidi Input";
constexpr char OutputClientName[] = "RtMidi Output Client";
constexpr char OutputPortName[] = "RtMidi Output";

// Whether a listed port is one of the editor's own: while the link's ports
// are open they are listed like any other ("RtMidi Output Client:RtMidi
// Output" among the sources), and connecting to one loops the editor to
// itself. Listed as "client:port", with a number after the client when JACK
// already has a client of that name ("RtMidi Output Client-01:...") and the
// client and port numbers after the port on ALSA ("... 129:0").
bool isEditorPort(const QString &name);
// The names without the editor's own ports, in their order.
QStringList withoutEditorPorts(const QStringList &names);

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
