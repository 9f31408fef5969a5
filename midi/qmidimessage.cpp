/*
 * Holds the decoded fields of a message and turns them back into MIDI bytes on request. Each new
 * message draws a mark from a counter shared by the whole process, which puts it in order with
 * whatever else draws one.
 */
#include "qmidimessage.h"

#include <atomic>

uint64_t QMidiMessage::nextMark()
{
    // The first mark is 1. Relaxed order is enough: the addition is atomic, so no two callers get
    // the same mark, and no other data is published through it.
    static std::atomic<uint64_t> mark{0};
    return mark.fetch_add(1, std::memory_order_relaxed) + 1;
}

QMidiMessage::QMidiMessage(QObject *parent)
    : QObject(parent),
      received(nextMark())
{
}

// Keeps the mark of `other` instead of drawing a new one, so a copy counts as received when the
// original was.
QMidiMessage::QMidiMessage(const QMidiMessage &other)
    : QObject(nullptr),
      status(other.status),
      channel(other.channel),
      pitch(other.pitch),
      velocity(other.velocity),
      number(other.number),
      value(other.value),
      timestamp(other.timestamp),
      sysexData(other.sysexData),
      rawMessage(other.rawMessage),
      received(other.received)
{
}

// Like the other setters, returns the message so that calls can be chained.
QMidiMessage *QMidiMessage::setStatus(uint32_t v)
{
    status = v;
    return this;
}

QMidiMessage *QMidiMessage::setChannel(uint32_t v)
{
    channel = v;
    return this;
}

QMidiMessage *QMidiMessage::setPitch(uint32_t v)
{
    pitch = v;
    return this;
}

QMidiMessage *QMidiMessage::setVelocity(uint32_t v)
{
    velocity = v;
    return this;
}

QMidiMessage *QMidiMessage::setNumber(uint32_t v)
{
    number = v;
    return this;
}

QMidiMessage *QMidiMessage::setValue(uint32_t v)
{
    value = v;
    return this;
}

QMidiMessage *QMidiMessage::setTimestamp(double v)
{
    timestamp = v;
    return this;
}

QMidiMessage *QMidiMessage::setSysexData(std::vector<unsigned char> &data)
{
    sysexData = data;
    data.clear();
    return this;
}

std::vector<unsigned char> QMidiMessage::getRawMessage()
{
    // The setters don't clear this cache, so fields must be set before the first call.
    if (!rawMessage.empty())
        return rawMessage;

    // Puts the channel back into the low four bits: status 0x90 with channel 4 gives 0x93.
    const unsigned char statusByte = static_cast<unsigned char>((status & 0xF0) + ((channel - 1) & 0x0F));
    switch (status) {
    case 0x80:
    case 0x90:
        rawMessage = { statusByte, static_cast<unsigned char>(pitch), static_cast<unsigned char>(velocity) };
        break;
    case 0xB0:
        rawMessage = { statusByte, static_cast<unsigned char>(number), static_cast<unsigned char>(value) };
        break;
    case 0xC0:
    case 0xD0:
        rawMessage = { statusByte, static_cast<unsigned char>(number) };
        break;
    case 0xF0:
        rawMessage = sysexData;
        // Adds the closing F7 only where the data lacks it; empty data gives a lone F7.
        if (rawMessage.empty() || rawMessage.back() != 0xF7)
            rawMessage.push_back(0xF7);
        break;
    default:
        break;
    }
    return rawMessage;
}
