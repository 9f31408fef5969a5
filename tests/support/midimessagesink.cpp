/*
 * Copies each message's fields into a record and then frees the message, so tests can inspect it
 * afterwards; waitFor() runs the event loop that lets queued messages arrive.
 */
#include "midimessagesink.h"

#include "qmidimessage.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

MidiMessageSink::MidiMessageSink(QObject *parent)
    : QObject(parent)
{
}

void MidiMessageSink::setSkip(std::function<bool(const QMidiMessage &)> skipFunction)
{
    skip = std::move(skipFunction);
}

void MidiMessageSink::onMidiMessage(QMidiMessage *message)
{
    // Everything, thread affinity and parent included, is read before the delete below.
    if (!skip || !skip(*message)) {
        Received r;
        r.status = message->status;
        r.channel = message->channel;
        r.pitch = message->pitch;
        r.velocity = message->velocity;
        r.number = message->number;
        r.value = message->value;
        r.timestamp = message->timestamp;
        r.sysexData = message->sysexData;
        r.raw = message->getRawMessage();
        r.onSinkThread = QThread::currentThread() == thread();
        r.messageOnSinkThread = message->thread() == thread();
        r.hadParent = message->parent() != nullptr;
        received.append(std::move(r));
    }
    // Skipped messages are freed and counted too, so `deleted` can exceed the size of `received`.
    delete message;
    ++deleted;
}

bool MidiMessageSink::waitFor(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // `count` is a total, not an increment: with two already kept, waitFor(3) needs one more.
    while (received.size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return received.size() >= count;
}
