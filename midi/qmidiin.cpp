/*
 * Wraps one input port of the current MIDI backend and turns its raw bytes into QMidiMessage
 * objects. The port calls go through MidiPorts or straight to the backend. Received bytes take
 * another path: the backend calls midiCallback() on its own thread, which decodes them and emits
 * the result from the QMidiIn passed as user data.
 */
#include "qmidiin.h"

#include "midiportbackend.h"
#include "midiports.h"
#include "qmidimessage.h"

#include <QDebug>

QMidiIn::QMidiIn(QObject *parent)
    : QObject(parent),
      midiIn(MidiBackend::current()->createInput(MidiPorts::InputClientName, 100))
{
    // Whole command frames (up to 37,459 bytes) must arrive in one message.
    midiIn->setBufferSize(65536, 4);
    // The callback is static, so `this` travels along as its user data.
    midiIn->setCallback(&QMidiIn::midiCallback, this);
}

QMidiIn::~QMidiIn()
{
    // Ends the delivery before the callback's user data goes away.
    midiIn.reset();
}

QStringList QMidiIn::getPortNames()
{
    return MidiPorts::portNames(*midiIn);
}

void QMidiIn::openPort(unsigned int index)
{
    MidiPorts::openPort(*midiIn, index, MidiPorts::InputPortName);
}

void QMidiIn::closePort()
{
    MidiPorts::closePort(*midiIn);
}

bool QMidiIn::isPortOpen() const
{
    return MidiPorts::isPortOpen(*midiIn);
}

bool QMidiIn::connectionAlive()
{
    return midiIn->connectionAlive();
}

// True drops that kind of message, false lets it through.
void QMidiIn::ignoreTypes(bool midiSysex, bool midiTime, bool midiSense)
{
    midiIn->ignoreTypes(midiSysex, midiTime, midiSense);
}

void QMidiIn::midiCallback(double deltatime, std::vector<unsigned char> *message, void *userData)
{
    QMidiIn *midiIn = static_cast<QMidiIn *>(userData);
    if (!message || message->empty()) {
        qDebug() << "Error: message size <= 0!";
        return;
    }

    const std::vector<unsigned char> &bytes = *message;
    const std::size_t size = bytes.size();
    const unsigned char b0 = bytes[0];

    // Made here, at reception: the message carries its reception mark.
    QMidiMessage *msg = new QMidiMessage();
    // Below 0xF0 the low four bits are the channel, counted from 1 here: 0x93 becomes status 0x90,
    // channel 4. System messages use those bits for their kind, so the byte stays whole.
    if (b0 < 0xF0) {
        msg->status = b0 & 0xF0;
        msg->channel = (b0 & 0x0F) + 1;
    } else {
        msg->status = b0;
        msg->channel = 0;
    }
    // Seconds to milliseconds: 0.25 becomes 250.
    msg->timestamp = deltatime * 1000.0;

    // A short channel message keeps the defaults of the bytes it lacks.
    const bool hasB1 = size > 1;
    const bool hasB2 = size > 2;
    const uint32_t b1 = hasB1 ? bytes[1] : 0;
    const uint32_t b2 = hasB2 ? bytes[2] : 0;
    switch (msg->status) {
    case 0x80:
    case 0x90:
        if (hasB1)
            msg->pitch = b1;
        if (hasB2)
            msg->velocity = b2;
        break;
    case 0xA0:
        if (hasB1)
            msg->pitch = b1;
        if (hasB2)
            msg->value = b2;
        break;
    case 0xB0:
        if (hasB1)
            msg->number = b1;
        if (hasB2)
            msg->value = b2;
        break;
    case 0xC0:
    case 0xD0:
        if (hasB1)
            msg->number = b1;
        break;
    case 0xE0:
        // Seven bits from each byte, the low one first: E0 00 40 gives 64 * 128 + 0 = 8192, the
        // centre. Without the second byte the value stays 0.
        if (hasB2)
            msg->value = b2 * 128 + b1;
        break;
    case 0xF0:
        // Copied, so the message doesn't depend on the backend's buffer.
        msg->sysexData = bytes;
        break;
    default:
        break;
    }

    // Must come before the emit and on this thread: Qt lets an object be moved only from the
    // thread it lives in, and only without a parent.
    msg->moveToThread(midiIn->thread());
    emit midiIn->midiMessageReceived(msg);
}
