#ifndef QMIDIMESSAGE_H
#define QMIDIMESSAGE_H

#include <QObject>

#include <cstdint>
#include <vector>

// One received MIDI message, decoded.
//
// Created by QMidiIn's input callback with no parent and handed on by
// pointer; from the signal on it belongs to the receiver, which deletes it
// after use.
class QMidiMessage : public QObject
{
    Q_OBJECT

public:
    explicit QMidiMessage(QObject *parent = nullptr);
    // Copies the fields (not the parent); kept for the meta-type system.
    QMidiMessage(const QMidiMessage &other);

    uint32_t getStatus() const { return status; }
    uint32_t getPitch() const { return pitch; }
    uint32_t getVelocity() const { return velocity; }
    uint32_t getNumber() const { return number; }

    QMidiMessage *setStatus(uint32_t value);
    QMidiMessage *setChannel(uint32_t value);
    QMidiMessage *setPitch(uint32_t value);
    QMidiMessage *setVelocity(uint32_t value);
    QMidiMessage *setNumber(uint32_t value);
    QMidiMessage *setValue(uint32_t value);
    QMidiMessage *setTimestamp(double value);
    // Takes the bytes over: `data` is left empty.
    QMidiMessage *setSysexData(std::vector<unsigned char> &data);

    // The message as MIDI bytes; built on the first call and kept from then on.
    std::vector<unsigned char> getRawMessage();

    // Kind: channel messages 0x80..0xE0 (channel bits cleared), system
    // messages the whole status byte 0xF0..0xFF.
    uint32_t status = 0;
    // 1..16 for a channel message, 0 for a system message.
    uint32_t channel = 1;
    // Note off, note on, polyphonic pressure.
    uint32_t pitch = 0;
    // Note off, note on.
    uint32_t velocity = 0;
    // Controller of a control change, program of a program change, pressure
    // of channel pressure.
    uint32_t number = 0;
    // Controller value, polyphonic pressure, pitch bend 0..16383.
    uint32_t value = 0;
    // Milliseconds since the previous message.
    double timestamp = 0.0;
    // Status 0xF0: every delivered byte, F0 first.
    std::vector<unsigned char> sysexData;
    // Cache of getRawMessage.
    std::vector<unsigned char> rawMessage;
    // Where the message was received, on the one order that reception and
    // the module link's sends share (see nextMark): set when the input
    // callback creates the message. The link takes a frame for the answer to
    // its last command only when its message was received after that
    // command was sent.
    uint64_t received = 0;

    // The next mark of that order; safe on any thread.
    static uint64_t nextMark();
};

Q_DECLARE_METATYPE(QMidiMessage)

#endif // QMIDIMESSAGE_H
