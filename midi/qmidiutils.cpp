#include "qmidiutils.h"

#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <RtMidi.h>

#include <exception>
#include <optional>

#include "linkclock.h"
#include "modulewatch.h"
#include "qmidimessage.h"

QMidiUtils *gMidiUtils = nullptr;

QMidiUtils::QMidiUtils(QObject *parent)
    : QObject(parent)
    , moduleWatch(new ModuleWatch(*this))
{
    frameBuffer.reserve(MidiFrame::MaxFrameLength);
    midiIn.ignoreTypes(false, true, true);
    // Messages arrive from the MIDI library's thread through a queued call.
    qRegisterMetaType<QMidiMessage *>();
    connect(&midiIn, &QMidiIn::midiMessageReceived, this, &QMidiUtils::onMidiMessageRecieved);
}

QMidiUtils::~QMidiUtils()
{
    closePorts();
}

bool QMidiUtils::isConnected()
{
    return midiIn.isPortOpen() && midiOut.isPortOpen() && connected;
}

void QMidiUtils::closePorts()
{
    qDebug() << "closing ports";
    qDebug() << "midiIn.isPortOpen()" << midiIn.isPortOpen();
    qDebug() << "midiOut.isPortOpen()" << midiOut.isPortOpen();
    const bool wasConnected = connected;
    connected = false;
    if (midiIn.isPortOpen())
        midiIn.closePort();
    if (midiOut.isPortOpen())
        midiOut.closePort();
    qDebug() << "closing ports fine";
    if (wasConnected)
        emit portsClosed();
}

void QMidiUtils::loseModule()
{
    qDebug() << "the module's ports or the MIDI system under them went away: the link is closed";
    lost = true;
    ++lossCount;
    lostChange = changing;
    closePorts();
}

void QMidiUtils::enableChecksumControl(bool onOff)
{
    qDebug() << "checksum control" << (onOff ? "on" : "off");
    checksumControl = onOff;
}

QString QMidiUtils::statusName(uint8_t code)
{
    static const QHash<uint8_t, QString> names = [] {
        QHash<uint8_t, QString> h;
        size_t count = 0;
        const MidiFrame::StatusEntry *table = MidiFrame::statusTable(&count);
        for (size_t i = 0; i < count; ++i)
            h.insert(table[i].code, QString::fromLatin1(table[i].name));
        return h;
    }();
    return names.value(code, QStringLiteral("Unknown"));
}

void QMidiUtils::sendCommand(uint8_t com, uint16_t buff_size, uint8_t *buff)
{
    if (!isConnected()) {
        emit notConnected();
        return;
    }

    // The command counts as sent from here on: a following wait must not take
    // an earlier reply for its answer, whether or not the frame goes out.
    replyCode = MidiFrame::NoReply;
    replyReceived = false;
    // Only what is received from here on can be the answer.
    sentMark = QMidiMessage::nextMark();

    if (buff_size > MidiFrame::MaxPayload) {
        qDebug() << "sendCommand: payload of" << buff_size << "bytes exceeds"
                 << MidiFrame::MaxPayload << "- command" << Qt::hex << int(com) << "not sent";
        return;
    }

    frameBuffer.resize(MidiFrame::frameLength(buff_size));
    MidiFrame::encode(com, buff, buff_size, frameBuffer.data());

    try {
        midiOut.sendMessage(&frameBuffer);
    } catch (RtMidiError &error) {
        qDebug().noquote() << "Errore MIDI (" << int(error.getType()) << "):"
                 << QString::fromStdString(error.getMessage());
    } catch (std::exception &e) {
        qDebug() << "Eccezione generica catturata:" << e.what();
    } catch (...) {
        qDebug() << "Errore sconosciuto durante l'invio del messaggio MIDI.";
    }
}

MidiFrame::ReplyTarget QMidiUtils::frameTarget()
{
    if (replyReceived)
        return {&spare.size, &spare.code, &spare.complement, &spare.checksum, spare.data.data()};
    return {&replySize, &replyCode, &replyCodeComplement, &replyChecksum, replyData};
}

void QMidiUtils::onMidiMessageRecieved(QMidiMessage *message)
{
    if (!message)
        return;
    // Decoding writes the reply members: only ever on the link's thread.
    Q_ASSERT(QThread::currentThread() == thread());
    // A message received before the last command was sent cannot carry its
    // answer, however late it is decoded.
    const bool fresh = message->received > sentMark;
    const std::vector<unsigned char> bytes = message->getRawMessage();
    delete message;

    MidiFrame::ReplyTarget target = frameTarget();
    MidiFrame::Reader reader(target, checksumControl);
    size_t done = 0;
    while (done < bytes.size()) {
        done += reader.feed(bytes.data() + done, bytes.size() - done);
        if (reader.frameDropped()) {
            if (reader.droppedHeaderSeen())
                qDebug().noquote() << "Frame dropped:" << MidiFrame::dropText(reader.dropReason())
                                   << "- code" << QString::number(reader.droppedCode(), 16)
                                   << statusName(reader.droppedCode()) << "size:" << reader.droppedLength();
            else
                qDebug().noquote() << "Frame dropped:" << MidiFrame::dropText(reader.dropReason())
                                   << "- before its header was complete";
        }
        if (reader.frameComplete()) {
            processReply(target, fresh);
            target = frameTarget();
            reader.setTarget(target);
        }
    }
}

void QMidiUtils::processReply(const MidiFrame::ReplyTarget &from, bool fresh)
{
    const uint8_t code = *from.code;
    const uint16_t size = *from.size <= MidiFrame::MaxPayload ? *from.size : MidiFrame::MaxPayload;

    qDebug().noquote() << "\nMessage Recieved:" << Qt::hex << int(code) << statusName(code)
                       << "size:" << Qt::dec << size;

    if (code == MidiFrame::EndFrame && !endFrameAwaited()) {
        // The end of an operation whose wait is over: nothing waits for it,
        // and whatever runs now is not what it ended.
        qDebug() << "end frame while no operation waits for one: dropped";
        return;
    }

    const QByteArray data(reinterpret_cast<const char *>(from.data), size);
    const bool notice = code == MidiFrame::InfoProgramChange || code == MidiFrame::InfoControlChange;

    switch (MidiFrame::dispatchOf(code)) {
    case MidiFrame::Dispatch::Reply:
        if (fresh)
            replyReceived = true;
        else
            qDebug() << "received before the last command was sent: not its reply";
        break;
    case MidiFrame::Dispatch::Silent:
        break;
    case MidiFrame::Dispatch::Progress:
        emit updateProgress(from.data[0], 0, 100);
        break;
    case MidiFrame::Dispatch::Text:
        emit infoMessage(QString::fromUtf8(data), notice);
        break;
    }

    // Program and control changes come from the player, not from the
    // command: announced, they leave a reply wait running. So does anything
    // received before the command was sent.
    frameEndsWait = fresh && !notice;
    emit midiCommandReceived(code, size, data);
}

void QMidiUtils::awaitEndFrame(QObject *wait)
{
    endFrameWaits.removeIf([](const QPointer<QObject> &w) { return w.isNull(); });
    if (wait && !endFrameWaits.contains(wait))
        endFrameWaits.append(wait);
}

void QMidiUtils::stopAwaitingEndFrame(QObject *wait)
{
    endFrameWaits.removeAll(wait);
}

bool QMidiUtils::endFrameAwaited() const
{
    for (const QPointer<QObject> &wait : endFrameWaits) {
        if (wait)
            return true;
    }
    return false;
}

bool QMidiUtils::runWait(int ms, bool untilFrame)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire early; a wait never ends before its time.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, [&timer, &loop, ms, untilFrame] {
        // Time is up, unless a test double still has the answer on its way.
        if (untilFrame && LinkClock::replyHeld(ms)) {
            timer.start(1);
            return;
        }
        loop.quit();
    });
    if (untilFrame) {
        connect(this, &QMidiUtils::midiCommandReceived, &loop, [this, &loop] {
            if (frameEndsWait)
                loop.quit();
        });
    }
    // A reply wait ends as soon as the module is seen gone (modulewatch.h).
    std::optional<ModuleWatch::Running> watching;
    if (untilFrame) {
        watching.emplace(*moduleWatch);
        connect(this, &QMidiUtils::portsClosed, &loop, &QEventLoop::quit);
    }
    timer.start(LinkClock::timerInterval(untilFrame ? LinkClock::ReplyWait : LinkClock::Pause, ms));
    loop.exec();
    // A wait shorter than the watch's interval looks once when it runs out,
    // so that the operation learns of a loss rather than of a silence.
    if (untilFrame && !timer.isActive() && !replyReceived)
        moduleWatch->check();
    return timer.isActive();
}

void QMidiUtils::delay(int ms)
{
    runWait(ms, false);
}

bool QMidiUtils::waitForReply(int ms)
{
    if (!isConnected())
        return false;
    if (replyReceived) {
        qDebug() << "risposta già ricevuta...";
        return true;
    }
    runWait(ms, true);
    if (replyReceived)
        return true;
    qDebug() << "Timeout scaduto, nessuna risposta ricevuta!";
    return false;
}

bool QMidiUtils::waitForAck(int ms)
{
    return waitForReply(ms) && replyCode == MidiFrame::Ack;
}
