#ifndef SIMULATEDMODULE_H
#define SIMULATEDMODULE_H

// A test double that speaks the module's side of the command protocol.
//
// It takes the raw MIDI messages the editor sends (receive), rebuilds the
// command frames in them, keeps a log of every command with its payload and
// answers each one as the test has scripted it. What it sends goes out
// through a sink, one MIDI message per call, so the same module can sit
// behind the in-process test backend (ModuleRig) or behind real ports.
//
// Answers, for each command, in this order of precedence:
//   1. the next one-shot answer queued with scriptNext (any code);
//   2. the next one-shot answer queued for its code with script;
//   3. the handler set for its code with setHandler (state-keeping behaviour
//      such as memories is added this way);
//   4. the fallback handler; by default an ACK without data.
// An answer is an ACK with data, a NACK, any status code with data, or
// silence; it can come after a delay (link time, see LinkClock) and be
// preceded by any messages (notifications, texts, malformed frames).
//
// Unsolicited frames and raw messages can be sent at any moment.
//
// Lives on one thread (the test's); not thread-safe.
//
// While the answer to the last command, given in time for the editor's reply
// wait, is still waiting for its delay, that wait (in the same process) is
// held open past its time (see TestMidiBackend and LinkClock::setReplyHold):
// a busy machine delays the answer's timer, never turns it into a time-out.
// Nothing else holds a wait: frames the module sends on its own, answers to
// earlier commands and answers later than the wait leave its time-out as it
// is.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "midiframe.h"

class SimulatedModule : public QObject
{
    Q_OBJECT

public:
    using Bytes = std::vector<unsigned char>;

    // Codes of the frames the module sends on its own.
    enum Status : uint8_t {
        ManagerNoError = 0x00,
        Info = 0x30,
        End = 0x31,
        Percent = 0x32,
        InfoProgramChange = 0x41,
        InfoControlChange = 0x42,
        Nack = 0x53,
        Ack = 0xAC,
    };

    struct Command {
        uint8_t code = 0;
        QByteArray payload;
    };

    struct Answer {
        enum Kind { Frame, Silence };
        Kind kind = Frame;
        uint8_t code = Ack;
        QByteArray data;
        int delayMs = 0;        // link time between the command and the answer
        QList<Bytes> before;    // messages sent right before the answer

        static Answer ack(const QByteArray &data = QByteArray(), int delayMs = 0);
        static Answer nack(int delayMs = 0);
        static Answer status(uint8_t code, const QByteArray &data = QByteArray(), int delayMs = 0);
        static Answer silence();
        Answer &after(int ms);
        Answer &precededBy(const Bytes &message);
    };

    using Handler = std::function<Answer(const Command &)>;
    using Sink = std::function<void(const Bytes &message)>;

    explicit SimulatedModule(QObject *parent = nullptr);
    ~SimulatedModule() override;

    // Where the module's messages go.
    void setSink(Sink sink);

    // One raw MIDI message from the editor. Every complete frame in it is
    // logged and answered; anything else is counted as malformed input.
    void receive(const Bytes &message);

    // --- scripting ---
    void scriptNext(const Answer &answer);
    void script(uint8_t code, const Answer &answer);
    void setHandler(uint8_t code, Handler handler);
    void setFallback(Handler handler);
    void clearScript();

    // --- log ---
    const QList<Command> &commands() const { return m_commands; }
    QList<Command> commands(uint8_t code) const;
    int messagesReceived() const { return m_messages; }
    int malformedReceived() const { return m_malformed; }
    void clearLog();

    // --- sending on its own ---
    // A frame for the editor: F0, packed header and payload, F7.
    static Bytes frame(uint8_t code, const QByteArray &data = QByteArray());
    void sendFrame(uint8_t code, const QByteArray &data = QByteArray(), int delayMs = 0);
    void sendRaw(const Bytes &message, int delayMs = 0);
    void sendInfo(const QString &text, int delayMs = 0);
    void sendPercent(int percent, int delayMs = 0);
    void sendEnd(int delayMs = 0);
    // [MIDI status, program] of a program change the module received.
    void sendProgramChange(uint8_t midiStatus, uint8_t program, int delayMs = 0);
    // [MIDI status, controller, value] of a control change it received.
    void sendControlChange(uint8_t midiStatus, uint8_t controller, uint8_t value, int delayMs = 0);

    // Answers and sends still waiting for their delay.
    int pending() const { return m_pending; }
    // Whether its answer to the last command that a module on this thread
    // received is still waiting for a delay shorter than `ms` of link time:
    // an answer in time for a wait of `ms` that began as the command went
    // out (the editor waits for each command's answer right after sending
    // it).
    bool answerDueWithin(int ms) const;
    // The same for any module alive on this thread.
    static bool anyAnswerDueWithin(int ms);
    // Number of the last command a module on this thread received (counting
    // from 1; 0 before the first).
    static quint64 lastCommand();
    // While a module on this thread hands the messages of its answer to a
    // command to its sink: that command's number; 0 otherwise (a sink that
    // queues the messages marks them with it).
    static quint64 answerBeingSent();

signals:
    // After the command is logged, before it is answered.
    void commandReceived(const SimulatedModule::Command &command);
    // Each message handed to the sink.
    void messageSent(const SimulatedModule::Bytes &message);

private:
    // An action waiting for its delay; `answerTo` is the number of the
    // command it answers, 0 for a send of the module's own.
    struct Pending {
        int delayMs = 0;
        quint64 answerTo = 0;
        quint64 id = 0;
    };

    void handleCommand(const Command &command);
    void answer(const Answer &answer, quint64 command);
    void emitMessage(const Bytes &message);
    void later(int delayMs, std::function<void()> action, quint64 answerTo = 0);

    Sink m_sink;
    QQueue<Answer> m_next;
    QHash<uint8_t, QQueue<Answer>> m_scripted;
    QHash<uint8_t, Handler> m_handlers;
    Handler m_fallback;
    QList<Command> m_commands;
    int m_messages = 0;
    int m_malformed = 0;
    int m_pending = 0;
    QList<Pending> m_pendingActions;
    quint64 m_nextAction = 1;

    // The module's own receive buffer.
    uint16_t m_size = 0;
    uint8_t m_code = 0;
    uint8_t m_complement = 0;
    uint16_t m_checksum = 0;
    std::unique_ptr<uint8_t[]> m_data;
};

Q_DECLARE_METATYPE(SimulatedModule::Command)

#endif // SIMULATEDMODULE_H
