/*
 * Passes the calls of one output port on to the backend made in the constructor; listing, opening
 * and closing go through the MidiPorts helpers.
 */
#include "qmidiout.h"

#include "midiportbackend.h"
#include "midiports.h"

QMidiOut::QMidiOut(QObject *parent)
    : QObject(parent),
      midiOut(MidiBackend::current()->createOutput(MidiPorts::OutputClientName))
{
}

// Defined here because destroying the unique_ptr needs the complete MidiOutBackend type, which the
// header only declares.
QMidiOut::~QMidiOut() = default;

QStringList QMidiOut::getPortNames()
{
    return MidiPorts::portNames(*midiOut);
}

void QMidiOut::openPort(unsigned int index)
{
    MidiPorts::openPort(*midiOut, index, MidiPorts::OutputPortName);
}

void QMidiOut::closePort()
{
    MidiPorts::closePort(*midiOut);
}

bool QMidiOut::isPortOpen() const
{
    return MidiPorts::isPortOpen(*midiOut);
}

bool QMidiOut::connectionAlive()
{
    return midiOut->connectionAlive();
}

void QMidiOut::sendMessage(const std::vector<unsigned char> *message)
{
    midiOut->sendMessage(message);
}
