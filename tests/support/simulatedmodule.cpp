/*
 * Incoming bytes are decoded into frames, and each frame becomes a logged command for which one
 * answer is picked: scripted, from a handler, or the fallback. Answers and unsolicited messages
 * share one path: later() queues them on a timer, and emitMessage() hands them to the sink and
 * then to the messageSent signal. Commands are numbered per thread, across the modules living
 * there, so that code waiting on the link can ask whether the last command still has an answer
 * coming and which command a message being delivered belongs to.
 */
#include "simulatedmodule.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "linkclock.h"

SimulatedModule::Answer SimulatedModule::Answer::ack(const QByteArray &data, int delayMs)
{
    return status(SimulatedModule::Ack, data, delayMs);
}

SimulatedModule::Answer SimulatedModule::Answer::nack(int delayMs)
{
    return status(SimulatedModule::Nack, QByteArray(), delayMs);
}

SimulatedModule::Answer SimulatedModule::Answer::status(uint8_t code, const QByteArray &data, int delayMs)
{
    Answer a;
    a.kind = Frame;
    a.code = code;
    a.data = data;
    a.delayMs = delayMs;
    return a;
}

SimulatedModule::Answer SimulatedModule::Answer::silence()
{
    Answer a;
    a.kind = Silence;
    return a;
}

// Returns the answer itself, so calls can be chained while building it.
SimulatedModule::Answer &SimulatedModule::Answer::after(int ms)
{
    delayMs = ms;
    return *this;
}

// These messages go out in the order added, ahead of the answer frame and after the same single
// delay. They are sent even when the answer itself is silence.
SimulatedModule::Answer &SimulatedModule::Answer::precededBy(const Bytes &message)
{
    before.append(message);
    return *this;
}

namespace {
// The modules alive on this thread.
thread_local QList<SimulatedModule *> tLiveModules;
// Number of the last command a module on this thread received (0: none).
thread_local quint64 tLastCommand = 0;
// Number of the command whose answer a module on this thread is handing to
// its sink right now (0: none).
thread_local quint64 tAnswerBeingSent = 0;
} // namespace

SimulatedModule::SimulatedModule(QObject *parent)
    : QObject(parent)
    , m_fallback([](const Command &) { return Answer::ack(); })
    , m_data(new uint8_t[MidiFrame::MaxPayload]())
{
    qRegisterMetaType<SimulatedModule::Command>();
    // The list is per thread, so a module must be destroyed on the thread that created it;
    // otherwise its pointer would stay behind here.
    tLiveModules.append(this);
}

SimulatedModule::~SimulatedModule()
{
    tLiveModules.removeOne(this);
}

// Looks just at answers to the newest command; number 0 marks a message that answers none. The
// delay is the one asked for, not the time left, and the comparison is strict: an answer delayed
// by 50 is due within 51 but not within 50.
bool SimulatedModule::answerDueWithin(int ms) const
{
    for (const Pending &p : m_pendingActions) {
        if (p.answerTo != 0 && p.answerTo == tLastCommand && p.delayMs < ms)
            return true;
    }
    return false;
}

bool SimulatedModule::anyAnswerDueWithin(int ms)
{
    for (const SimulatedModule *m : tLiveModules) {
        if (m->answerDueWithin(ms))
            return true;
    }
    return false;
}

quint64 SimulatedModule::lastCommand()
{
    return tLastCommand;
}

quint64 SimulatedModule::answerBeingSent()
{
    return tAnswerBeingSent;
}

void SimulatedModule::setSink(Sink sink)
{
    m_sink = std::move(sink);
}

void SimulatedModule::receive(const Bytes &message)
{
    ++m_messages;
    MidiFrame::Reader reader({&m_size, &m_code, &m_complement, &m_checksum, m_data.get()});
    // Compared with the completed frames below: two start bytes but one complete frame make the
    // message malformed, as does a message with no start byte. It adds one per message, however
    // many frames failed.
    const int starts = int(std::count(message.begin(), message.end(), MidiFrame::Start));
    int frames = 0;
    size_t done = 0;
    while (done < message.size()) {
        // The loop resumes after the bytes the reader took, so several frames in one message
        // become separate commands, in order.
        done += reader.feed(message.data() + done, message.size() - done);
        if (reader.frameComplete()) {
            ++frames;
            Command command;
            command.code = m_code;
            // Copies the payload, because the next frame is decoded into the same buffer.
            command.payload = QByteArray(reinterpret_cast<const char *>(m_data.get()), reader.length());
            handleCommand(command);
        }
    }
    if (frames != starts || starts == 0)
        ++m_malformed;
}

void SimulatedModule::handleCommand(const Command &command)
{
    // Kept in a local, since the signal or a handler below may lead to another command that moves
    // tLastCommand on.
    const quint64 number = ++tLastCommand;
    m_commands.append(command);
    // Emitted before the answer is chosen, so a directly connected slot can still script the
    // answer to this very command.
    emit commandReceived(command);

    Answer a;
    // The general queue comes first and serves whatever code arrives; then the queue for this
    // code, then its handler, then the fallback. Queued answers are used up one per command,
    // handlers stay.
    if (!m_next.isEmpty()) {
        a = m_next.dequeue();
    } else if (m_scripted.contains(command.code) && !m_scripted[command.code].isEmpty()) {
        a = m_scripted[command.code].dequeue();
    } else if (m_handlers.contains(command.code)) {
        a = m_handlers.value(command.code)(command);
    } else {
        a = m_fallback(command);
    }
    answer(a, number);
}

void SimulatedModule::answer(const Answer &a, quint64 command)
{
    later(
        a.delayMs,
        [this, a, command] {
            // Everything sent here is the answer to `command`.
            const quint64 outer = tAnswerBeingSent;
            // The outer value is put back afterwards because a sink may run an event loop in which
            // another answer goes out; the outer answer then keeps its own number.
            tAnswerBeingSent = command;
            for (const Bytes &m : a.before)
                emitMessage(m);
            if (a.kind == Answer::Frame)
                emitMessage(frame(a.code, a.data));
            tAnswerBeingSent = outer;
        },
        command);
}

void SimulatedModule::later(int delayMs, std::function<void()> action, quint64 answerTo)
{
    // Never inside the editor's send: the answer goes out from the event
    // loop, as from a module on the other end of a cable.
    const Pending pending{std::max(0, delayMs), answerTo, m_nextAction++};
    // The entry keeps the unscaled delay, which answerDueWithin() compares, while the timer runs
    // on the scaled one. Negative delays count as 0.
    ++m_pending;
    m_pendingActions.append(pending);
    QPointer<SimulatedModule> self(this);
    QTimer::singleShot(LinkClock::scaled(pending.delayMs), Qt::PreciseTimer, this, [self, action, pending] {
        if (!self)
            return;
        --self->m_pending;
        // Removed by id, since several entries may share delay and command. This comes before the
        // action, so an answer being delivered no longer counts as due.
        self->m_pendingActions.removeIf([&pending](const Pending &p) { return p.id == pending.id; });
        action();
    });
}

void SimulatedModule::emitMessage(const Bytes &message)
{
    // Without a sink the message still reaches listeners of the signal.
    if (m_sink)
        m_sink(message);
    emit messageSent(message);
}

void SimulatedModule::scriptNext(const Answer &answer)
{
    m_next.enqueue(answer);
}

void SimulatedModule::script(uint8_t code, const Answer &answer)
{
    m_scripted[code].enqueue(answer);
}

// An empty handler removes the entry, and the code falls back to the general answer.
void SimulatedModule::setHandler(uint8_t code, Handler handler)
{
    if (handler)
        m_handlers.insert(code, std::move(handler));
    else
        m_handlers.remove(code);
}

void SimulatedModule::setFallback(Handler handler)
{
    // Never left empty, so handleCommand() can call it unchecked; passing an empty handler
    // restores the plain ACK.
    m_fallback = handler ? std::move(handler) : Handler([](const Command &) { return Answer::ack(); });
}

// Handlers and fallback stay, and answers already on their timers still go out.
void SimulatedModule::clearScript()
{
    m_next.clear();
    m_scripted.clear();
}

QList<SimulatedModule::Command> SimulatedModule::commands(uint8_t code) const
{
    QList<Command> out;
    for (const Command &c : m_commands) {
        if (c.code == code)
            out.append(c);
    }
    return out;
}

// Clears the records only; command numbers run on and pending answers stay queued.
void SimulatedModule::clearLog()
{
    m_commands.clear();
    m_messages = 0;
    m_malformed = 0;
}

SimulatedModule::Bytes SimulatedModule::frame(uint8_t code, const QByteArray &data)
{
    // Data beyond the largest payload is cut off, not refused. The buffer is then trimmed to the
    // length that encode() reports.
    const size_t size = std::min<size_t>(size_t(data.size()), MidiFrame::MaxPayload);
    Bytes out(MidiFrame::frameLength(size));
    out.resize(MidiFrame::encode(code, reinterpret_cast<const uint8_t *>(data.constData()), size, out.data()));
    return out;
}

void SimulatedModule::sendFrame(uint8_t code, const QByteArray &data, int delayMs)
{
    sendRaw(frame(code, data), delayMs);
}

// Unlike answer(), this does not set tAnswerBeingSent, so the message is not attributed to a
// command.
void SimulatedModule::sendRaw(const Bytes &message, int delayMs)
{
    later(delayMs, [this, message] { emitMessage(message); });
}

void SimulatedModule::sendInfo(const QString &text, int delayMs)
{
    sendFrame(Info, text.toUtf8(), delayMs);
}

void SimulatedModule::sendPercent(int percent, int delayMs)
{
    // Travels as a single byte without a range check; values outside 0..255 would lose their upper
    // bits.
    sendFrame(Percent, QByteArray(1, char(percent)), delayMs);
}

void SimulatedModule::sendEnd(int delayMs)
{
    sendFrame(End, QByteArray(), delayMs);
}

void SimulatedModule::sendProgramChange(uint8_t midiStatus, uint8_t program, int delayMs)
{
    QByteArray data;
    data.append(char(midiStatus));
    data.append(char(program));
    sendFrame(InfoProgramChange, data, delayMs);
}

void SimulatedModule::sendControlChange(uint8_t midiStatus, uint8_t controller, uint8_t value, int delayMs)
{
    QByteArray data;
    data.append(char(midiStatus));
    data.append(char(controller));
    data.append(char(value));
    sendFrame(InfoControlChange, data, delayMs);
}
