#ifndef TESTMIDIBACKEND_H
#define TESTMIDIBACKEND_H

// An in-process MIDI service for tests.
//
// While a TestMidiBackend exists it is the current MidiBackend: every
// QMidiIn/QMidiOut made meanwhile lists and opens its ports. Destroy it
// after the ports made from it.
//
// Ports:
//   - addInputPort(name): a source that a QMidiIn can open; the test feeds it
//     with inject().
//   - addOutputPort(name): a destination that a QMidiOut can open; what is
//     sent to it is captured (sent(), sentMessages()) and handed to the send
//     handler, if one is set.
//   - openVirtualPort(name) on a port made by this backend: an output's
//     virtual port becomes a source that inputs can open, an input's virtual
//     port a destination that outputs can open, and messages flow between
//     them as between two programs on one machine. Sends are captured too.
//
// Delivery: received messages reach an input's callback on the backend's own
// delivery thread, one at a time and in the order they were queued, exactly
// as the library's thread delivers them (same callback, same arguments, the
// input's ignoreTypes filter applied). Failures are thrown as RtMidiError.
//
// Waits: while a backend exists, a reply wait of the module link whose time
// is up is held open as long as the answer of a SimulatedModule on this
// thread to the last command it received is on its way: waiting for a delay
// shorter than the wait, or queued for an input, being delivered, or handed
// on by the callback to the receiving thread and not yet taken there. How
// busy the machine is then decides how long a test takes, never whether an
// answer counts as in time. Nothing else holds a wait (other messages on
// their way, frames the module sends on its own, answers to earlier
// commands): silence and answers later than the wait still time out, on
// time.

#include "midiportbackend.h"

class QObject;

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TestMidiBackend : public MidiBackend
{
public:
    using Bytes = std::vector<unsigned char>;

    TestMidiBackend();           // installs itself as the current backend
    ~TestMidiBackend() override; // puts back the one it replaced; closes what is still open

    TestMidiBackend(const TestMidiBackend &) = delete;
    TestMidiBackend &operator=(const TestMidiBackend &) = delete;

    std::unique_ptr<MidiInBackend> createInput(const std::string &clientName,
                                               unsigned int queueSizeLimit) override;
    std::unique_ptr<MidiOutBackend> createOutput(const std::string &clientName) override;

    // --- ports (names as listed, in the order added) ---
    void addInputPort(const QString &name);
    void addOutputPort(const QString &name);
    // Removing a port closes the connections made to it.
    void removeInputPort(const QString &name);
    void removeOutputPort(const QString &name);
    QStringList inputPortNames() const;  // what QMidiIn::getPortNames lists
    QStringList outputPortNames() const; // what QMidiOut::getPortNames lists

    // --- the MIDI service itself ---
    // false: the service stops answering, as a JACK server that shut down.
    // The ports made from this backend still report themselves open (as the
    // library's do), but their connections are not alive, nothing is
    // delivered or reaches a send handler, no port is listed and opens
    // throw. true again: a fresh service, with the ports added and none of
    // the old connections.
    void setServiceAlive(bool alive);

    // --- failures ---
    // Opening a connection to this port throws RtMidiError (DRIVER_ERROR).
    void setOpenFails(const QString &portName, bool fails);
    enum class SendFailure {
        None,     // sends succeed
        RtMidi,   // RtMidiError(DRIVER_ERROR, "send failed")
        Standard, // std::runtime_error("send failed")
        Unknown   // an int
    };
    // Every send throws this until set back to None; nothing is captured.
    void setSendFailure(SendFailure failure);

    // --- what was sent ---
    struct Sent
    {
        QString port; // destination name (an output port, or a virtual input)
        Bytes bytes;
    };
    QList<Sent> sentMessages() const;
    QList<Bytes> sent(const QString &port) const;
    void clearSent();
    // Called on the sending thread after each captured send to an output
    // port added with addOutputPort; may call inject() (not injectHere()).
    void setSendHandler(std::function<void(const QString &port, const Bytes &bytes)> handler);

    // --- what is received ---
    // Queues `bytes` for every input connected to source `port`; they are
    // delivered on the delivery thread. Returns false when no open input is
    // connected to that source (the bytes are dropped, as on a real port).
    bool inject(const QString &port, const Bytes &bytes, double deltatime = 0.0);
    // Same, but calls the callbacks on the calling thread before returning
    // (after everything queued before has been delivered).
    bool injectHere(const QString &port, const Bytes &bytes, double deltatime = 0.0);
    // Blocks until everything queued so far has been delivered.
    void waitDelivered();
    // Whether a message is still on its way to an input's thread.
    bool inFlight() const;
    // Whether a message of the answer to module command number `command`
    // (SimulatedModule::lastCommand) is (see Waits).
    bool answerInFlight(quint64 command) const;

    // --- inspection of the ports made from this backend ---
    struct InputState
    {
        QString clientName;
        unsigned int queueSizeLimit = 0;
        unsigned int bufferSize = 0;  // last setBufferSize, 0 if never called
        unsigned int bufferCount = 0;
        bool ignoreSysex = true;
        bool ignoreTime = true;
        bool ignoreSense = true;
        bool open = false;
        QString connectedTo; // source name while open
        QString portName;    // name given to openPort / openVirtualPort
        bool isVirtual = false;
    };
    struct OutputState
    {
        QString clientName;
        bool open = false;
        QString connectedTo; // destination name while open
        QString portName;
        bool isVirtual = false;
    };
    // Alive ports, in order of creation.
    QList<InputState> inputs() const;
    QList<OutputState> outputs() const;

    struct Private;

private:
    std::shared_ptr<Private> d;
    MidiBackend *replaced = nullptr;
    std::function<bool(int)> replacedHold;
    // Lives on the thread that made the backend; receives the marks that
    // follow each delivery there.
    std::unique_ptr<QObject> context;
};

#endif // TESTMIDIBACKEND_H
