#include "qmidiutils.h"

#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QTimer>

#include <RtMidi.h>

#include <exception>

#include "linkclock.h"
#include "qmidimessage.h"

QMidiUtils *gMidiUtils = nullptr;

QMidiUtils::QMidiUtils(QObject *parent)
    : QObject(parent)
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
    connected = false;
    if (midiIn.isPortOpen())
        midiIn.closePort();
    if (midiOut.isPortOpen())
        midiOut.closePort();
    qDebug() << "closing ports fine";
}

void QMidiUtils::enableChecksumControl(bool onOff)
{
    // The sum of received frames is kept in replyChecksum and never compared.
    Q_UNUSED(onOff);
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

void QMidiUtils::onMidiMessageRecieved(QMidiMessage *message)
{
    if (!message)
        return;
    const std::vector<unsigned char> bytes = message->getRawMessage();
    delete message;

    MidiFrame::Reader reader({&replySize, &replyCode, &replyCodeComplement, &replyChecksum, replyData});
    size_t done = 0;
    while (done < bytes.size()) {
        done += reader.feed(bytes.data() + done, bytes.size() - done);
        if (reader.frameComplete())
            processReply();
    }
}

void QMidiUtils::processReply()
{
    const uint8_t code = replyCode;
    const uint16_t size = replySize <= MidiFrame::MaxPayload ? replySize : MidiFrame::MaxPayload;

    qDebug().noquote() << "\nMessage Recieved:" << Qt::hex << int(code) << statusName(code)
                       << "size:" << Qt::dec << size;

    const QByteArray data(reinterpret_cast<const char *>(replyData), size);

    switch (MidiFrame::dispatchOf(code)) {
    case MidiFrame::Dispatch::Reply:
        replyReceived = true;
        break;
    case MidiFrame::Dispatch::Silent:
        break;
    case MidiFrame::Dispatch::Progress:
        emit updateProgress(replyData[0], 0, 100);
        break;
    case MidiFrame::Dispatch::Text:
        emit infoMessage(QString::fromUtf8(data));
        break;
    }

    emit midiCommandReceived(code, size, data);
}

bool QMidiUtils::runWait(int ms, bool untilFrame)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire early; a wait never ends before its time.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (untilFrame)
        connect(this, &QMidiUtils::midiCommandReceived, &loop, &QEventLoop::quit);
    timer.start(LinkClock::timerInterval(untilFrame ? LinkClock::ReplyWait : LinkClock::Pause, ms));
    loop.exec();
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
