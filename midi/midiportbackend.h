#ifndef MIDIPORTBACKEND_H
#define MIDIPORTBACKEND_H

// The port layer under QMidiIn and QMidiOut.
//
// A backend makes one input or one output port object at a time; the wrappers
// hold one each for their whole life and never know which backend made it.
// Every failure is reported the way the MIDI library reports it: by throwing
// RtMidiError (RtMidi.h), so the callers catch the same exception whatever
// runs underneath.
//
// MidiBackend::current() is the RtMidi backend unless a test has installed
// another one (MidiBackend::install); ports keep the backend that made them.

#include <memory>
#include <string>
#include <vector>

// Operations that input and output ports share.
class MidiPortBackend
{
public:
    virtual ~MidiPortBackend() = default;

    // Short name of what runs underneath: "alsa", "jack", ... for RtMidi,
    // "none" when no MIDI service could be used, "test" for the test backend.
    virtual std::string apiName() const = 0;

    // Number of ports that can be opened (sources for an input, destinations
    // for an output), asked anew on every call.
    virtual unsigned int getPortCount() = 0;
    // UTF-8 name of a port; empty when the number is out of range.
    virtual std::string getPortName(unsigned int portNumber) = 0;

    // Connects to port `portNumber`; `portName` names our own end of the
    // connection. Throws RtMidiError on failure.
    virtual void openPort(unsigned int portNumber, const std::string &portName) = 0;
    // Creates a port of our own named `portName` that other clients connect
    // to (used by test peers and the simulated module, not by the editor).
    // Throws RtMidiError on failure.
    virtual void openVirtualPort(const std::string &portName) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    // Whether the connection made by openPort still stands: the MIDI service
    // still answers and the port connected to is still listed. Sends
    // nothing. False when no connection is open. A port stays "open" on our
    // side after the other end or the service went away; this is how that
    // is seen. A backend that can tell no more than that its port is open
    // keeps this default.
    virtual bool connectionAlive() { return isPortOpen(); }
};

class MidiInBackend : public MidiPortBackend
{
public:
    // Same shape as RtMidiIn::RtMidiCallback: delta time in seconds since the
    // previous message, the delivered bytes, the user data given with it.
    // Called on the backend's own delivery thread, never on the GUI thread.
    typedef void (*Callback)(double deltatime, std::vector<unsigned char> *message, void *userData);

    virtual void setCallback(Callback callback, void *userData) = 0;
    // true = drop that kind before it reaches the callback: system-exclusive
    // (F0), timing (F1 quarter frame, F8 clock), active sensing (FE).
    // The initial state drops all three, as the library does.
    virtual void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) = 0;
    // Receive buffers for system-exclusive messages; set before opening.
    virtual void setBufferSize(unsigned int size, unsigned int count) = 0;
};

class MidiOutBackend : public MidiPortBackend
{
public:
    // Sends one whole message; the backend splits it where the service below
    // cannot take it at once. Throws RtMidiError on failure.
    virtual void sendMessage(const std::vector<unsigned char> *message) = 0;
};

class MidiBackend
{
public:
    virtual ~MidiBackend() = default;

    // Never throw: with no usable MIDI service they return ports that list
    // nothing and whose opens throw RtMidiError.
    virtual std::unique_ptr<MidiInBackend> createInput(const std::string &clientName,
                                                       unsigned int queueSizeLimit) = 0;
    virtual std::unique_ptr<MidiOutBackend> createOutput(const std::string &clientName) = 0;

    // The backend new ports are made by.
    static MidiBackend *current();
    // Makes `backend` (not owned) the current one; nullptr restores the
    // RtMidi default. Returns the one it replaces (nullptr for the default).
    static MidiBackend *install(MidiBackend *backend);
};

#endif // MIDIPORTBACKEND_H
