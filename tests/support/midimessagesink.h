#ifndef MIDIMESSAGESINK_H
#define MIDIMESSAGESINK_H

// A receiver for QMidiIn::midiMessageReceived that behaves as the module link
// does: it takes each message on its own thread, keeps what it needs and
// deletes the message.

#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

class QMidiMessage;
class QThread;

class MidiMessageSink : public QObject
{
    Q_OBJECT

public:
    struct Received
    {
        uint32_t status = 0;
        uint32_t channel = 0;
        uint32_t pitch = 0;
        uint32_t velocity = 0;
        uint32_t number = 0;
        uint32_t value = 0;
        double timestamp = 0.0;
        std::vector<unsigned char> sysexData;
        std::vector<unsigned char> raw;  // getRawMessage()
        bool onSinkThread = false;       // the slot ran on the sink's thread
        bool messageOnSinkThread = false; // the message lived on that thread
        bool hadParent = false;
    };

    explicit MidiMessageSink(QObject *parent = nullptr);

    // Messages for which `skip` answers true are deleted without being kept
    // (for handshakes on real ports).
    void setSkip(std::function<bool(const QMidiMessage &)> skip);

    QList<Received> received;
    int deleted = 0; // messages deleted by this sink

    // Processes events until `count` messages are kept or `timeoutMs` passes.
    bool waitFor(int count, int timeoutMs);

public slots:
    void onMidiMessage(QMidiMessage *message);

private:
    std::function<bool(const QMidiMessage &)> skip;
};

#endif // MIDIMESSAGESINK_H
