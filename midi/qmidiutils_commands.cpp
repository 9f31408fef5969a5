// The module link's connection, identification, echo test, serial number,
// programming mode, and the module's small commands: live parameter
// messages, program loading, resets, the USB-stick file list and the General
// MIDI channel data.

#include "qmidiutils.h"

#include <QDebug>
#include "zorsettings.h"

#include <RtMidi.h>

#include <algorithm>
#include <cstring>

#include "flashimageguard.h"
#include "gmchannel.h"
#include "moduleinfo.h"
#include "modulecommands.h"

namespace {

// Writes the value low byte first whatever the byte order of the host: 0x00000200 becomes 00 02 00
// 00.
void putLe32(uint8_t *at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

// Index of the first name that contains `text` without regard to case.
int firstMatching(const QStringList &names, const QString &text)
{
    // The list order decides between several matches, and an empty text matches the first name.
    // With no match the result is -1, which the caller must test before using it as an index.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].contains(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace

// ------------------------------------------------------------- connection

bool QMidiUtils::connectToModule(QString in, QString out, bool skipTest, bool saveSettings, bool skipIdentify)
{
    qDebug() << "connectToModule";
    // A link still connected is closed first, which emits portsClosed. The loss flag is cleared
    // separately because closePorts leaves it alone.
    closePorts();
    lost = false;
    // The module found may not be the one the flash images were read from.
    FlashImageGuard::forgetReadImages();

    const QStringList inNames = midiIn.getPortNames();
    const QStringList outNames = midiOut.getPortNames();
    const int inIndex = firstMatching(inNames, in);
    const int outIndex = firstMatching(outNames, out);
    // Both names are looked up before either port is opened, so a missing one ends the attempt
    // with both ports still closed.
    if (inIndex < 0 || outIndex < 0)
        return false;

    try {
        midiIn.openPort(unsigned(inIndex));
        midiOut.openPort(unsigned(outIndex));
    } catch (RtMidiError &error) {
        qDebug().noquote() << "Error:" << QString::fromStdString(error.getMessage());
        return false;
    }

    // Closes whichever of the two did open. As connected is not set yet, portsClosed is not
    // emitted.
    if (!midiIn.isPortOpen() || !midiOut.isPortOpen()) {
        closePorts();
        return false;
    }

    // Must be set before the first command: sendCommand and waitForReply both refuse to work while
    // isConnected is false.
    connected = true;

    if (!skipIdentify) {
        sendCommand(ComIdentify);
        if (!waitForAck(CommandTimeout::Ack)) {
            qDebug() << "identify - wait for acknoloedge failed";
            qDebug() << "Identify failed";
            closePorts();
            return false;
        }
        // The payload is copied over the structure as raw bytes, so only a reply of exactly its
        // size is accepted.
        if (replySize != sizeof(TModuleInfo)) {
            qDebug() << "Identify failed";
            closePorts();
            return false;
        }
        // Fills the global that the echo test below and loadGmDataFromRam take their PacketSize
        // from. With skipIdentify it keeps what it held before.
        std::memcpy(&gModuleInfo, replyData, sizeof(TModuleInfo));
        printModuleInfo();
    }

    if (!skipTest) {
        // PacketSize comes from the module; one command carries at most
        // MaxCommandPayload bytes.
        const uint16_t size = uint16_t(std::min<int>(gModuleInfo.PacketSize, MaxCommandPayload));
        if (!test(size)) {
            qDebug() << "Test failed!";
            closePorts();
            return false;
        }
        qDebug() << "Test passed";
    }

    // Reached only after the requested checks have passed. The full port names are stored, not the
    // fragments that were searched for.
    if (saveSettings) {
        ZorSettings::setMidiPorts(inNames[inIndex], outNames[outIndex]);
    }
    return true;
}

// The same exchange as in connectToModule, but a failure leaves the ports open and gModuleInfo
// unchanged.
bool QMidiUtils::identify()
{
    sendCommand(ComIdentify);
    if (!waitForAck(CommandTimeout::Ack)) {
        qDebug() << "identify - wait for acknoloedge failed";
        return false;
    }
    if (replySize != sizeof(TModuleInfo))
        return false;
    std::memcpy(&gModuleInfo, replyData, sizeof(TModuleInfo));
    printModuleInfo();
    return true;
}

// Echo test: sends the words 0, 1, 2 and so on, and expects each one back with all its bits
// inverted.
bool QMidiUtils::test(uint16_t size)
{
    if (!isConnected())
        return false;
    // The answer must fit the reply buffer.
    if (size > MaxCommandPayload)
        return false;

    // With an odd size the last byte goes out as zero and its echo is not compared.
    const int words = size / 2;
    std::vector<uint8_t> payload(size, 0);
    for (int k = 0; k < words; ++k) {
        payload[size_t(2 * k)] = uint8_t(k);
        payload[size_t(2 * k + 1)] = uint8_t(k >> 8);
    }

    sendCommand(ComTest, size, payload.data());
    if (!waitForAck(CommandTimeout::Ack))
        return false;

    // An answer shorter than the question would be compared against what an
    // earlier reply left in the buffer.
    if (replySize < size)
        return false;

    // Words travel low byte first both ways: word 0x0102 is sent as 02 01 and must come back as FD
    // FE, which reads as 0xFEFD.
    for (int k = 0; k < words; ++k) {
        const uint16_t word = uint16_t(replyData[2 * k] | (replyData[2 * k + 1] << 8));
        if (word != uint16_t(k ^ 0xFFFF))
            return false;
    }
    return true;
}

QStringList QMidiUtils::readSerial()
{
    sendCommand(ComGetSerialNum);
    if (!waitForAck(CommandTimeout::Ack)) {
        qDebug() << "ComGetSerialNum ACKNOLEDGE error!";
        return QStringList();
    }
    // Never build the id from bytes that this reply did not bring.
    if (replySize < ModuleIdLength + ModuleSerialLength) {
        qDebug() << "ComGetSerialNum short reply:" << replySize << "bytes of" << ModuleIdLength + ModuleSerialLength;
        return QStringList();
    }
    // The id and the serial lie next to each other without a terminator, so both are cut out by
    // their fixed lengths.
    const char *data = reinterpret_cast<const char *>(replyData);
    return QStringList{QString::fromLatin1(data, ModuleIdLength),
                       QString::fromLatin1(data + ModuleIdLength, ModuleSerialLength)};
}

// True means only that the request was issued on a connected link; no acknowledgement is checked.
// The call takes about four seconds of link time in nested event loops, and the caller has to
// connect again afterwards.
bool QMidiUtils::enterProgrammingMode()
{
    if (!isConnected())
        return false;
    emit infoMessage(QStringLiteral("Starting in programming mode ..."));
    uint8_t request = SystemEnterProgrammingMode;
    sendCommand(ComSystem, 1, &request);
    delay(1000);
    closePorts();
    // The module restarts into its loader meanwhile.
    delay(3000);
    return true;
}

// Does not wait for an answer and leaves the ports open.
bool QMidiUtils::exitProgrammingMode()
{
    if (!isConnected())
        return false;
    uint8_t request = SystemExitProgrammingMode;
    sendCommand(ComSystem, 1, &request);
    return true;
}

// ------------------------------------------------------- live parameters

void QMidiUtils::sendVoiceChange(uint8_t voice, uint8_t group, uint8_t num, uint8_t bnk, uint8_t pch)
{
    // Voices run from 0 to 2; for a higher number nothing is sent.
    if (voice > 2)
        return;
    uint8_t payload[5] = {voice, group, num, bnk, pch};
    sendCommand(ComVoiceChange, sizeof(payload), payload);
}

void QMidiUtils::sendVoiceVariation(uint8_t voice, uint8_t com, uint8_t value)
{
    // The parameter code goes first and the voice second, the reverse of the argument order.
    uint8_t payload[3] = {com, voice, value};
    sendCommand(ComVariation, sizeof(payload), payload);
}

void QMidiUtils::sendVoiceVariation16(uint8_t dato, uint8_t com, uint16_t value)
{
    // Keeps 14 bits, then sends the high byte first, unlike putLe32: 0x5234 is cut to 0x1234 and
    // goes out as 12 34.
    value &= 0x3FFF;
    uint8_t payload[4] = {com, dato, uint8_t(value >> 8), uint8_t(value & 0xFF)};
    sendCommand(ComVariation, sizeof(payload), payload);
}

void QMidiUtils::sendSetupVariation(uint8_t com, uint8_t value)
{
    // VarSetup takes the leading place, so com moves to the second byte, where a voice variation
    // carries its voice.
    uint8_t payload[3] = {VarSetup, com, value};
    sendCommand(ComVariation, sizeof(payload), payload);
}

void QMidiUtils::sendOrganVariation(uint8_t drawbar, uint8_t com, uint8_t value)
{
    qDebug() << "send organ variation - com:" << int(com) << "value:" << int(value);
    uint8_t payload[3] = {com, drawbar, value};
    sendCommand(ComOrganVariation, sizeof(payload), payload);
}

void QMidiUtils::sendLoadProgram(uint16_t idx)
{
    // The limit also makes the index fit the single bytes below, which carry it twice.
    if (idx >= 128)
        return;
    uint8_t payload[3] = {VarLoadProgram, uint8_t(idx), uint8_t(idx)};
    sendCommand(ComVariation, sizeof(payload), payload);
}

void QMidiUtils::sendGmVoiceChange(uint8_t voice, uint8_t group, uint8_t num, uint8_t bnk, uint8_t pch)
{
    // Sixteen voices here, 0 to 15, against three in sendVoiceChange.
    if (voice > 15)
        return;
    uint8_t payload[5] = {voice, group, num, bnk, pch};
    sendCommand(ComGmVoiceChange, sizeof(payload), payload);
}

void QMidiUtils::sendGmVoiceVariation(uint8_t voice, uint8_t com, uint8_t value)
{
    uint8_t payload[3] = {com, voice, value};
    sendCommand(ComGmVoiceVariation, sizeof(payload), payload);
}

// ------------------------------------------------------ resets and tests

void QMidiUtils::systemReset()
{
    // The request byte selects the action: ComSystem also serves to enter and leave programming
    // mode.
    uint8_t request = SystemRestart;
    sendCommand(ComSystem, 1, &request);
}

void QMidiUtils::samReset()
{
    sendCommand(ComSamReset);
}

void QMidiUtils::samChipErase()
{
    // Returns once the frame is handed over, without waiting for the erase. Whatever the module
    // answers is announced through midiCommandReceived.
    sendCommand(ComSamChipErase);
}

void QMidiUtils::samPcmChecksum()
{
    sendCommand(ComSamPcmChecksum);
}

void QMidiUtils::samTest()
{
    sendCommand(ComSamTest);
}

void QMidiUtils::samPanic()
{
    qDebug() << "Panic";
    sendCommand(ComSamPanic);
}

// ------------------------------------------------- programs, USB, GM data

bool QMidiUtils::copyProgramsFromFlashToRam()
{
    // Checked here as well so that a closed link gives a plain false, without the notConnected
    // signal that sendCommand would emit.
    if (!isConnected())
        return false;
    sendCommand(ComcopyProgramsFromFlashToRam);
    if (waitForAck(CommandTimeout::Ack))
        return true;
    qDebug() << "ComcopyProgramsFromFlashToRam ACKNOLEDGE error!";
    return false;
}

uint16_t QMidiUtils::getCurrentProgramIdx()
{
    // Failures are told by a value no program has (callers ignore 128 and
    // above), never as program 0.
    if (!isConnected())
        return NoCurrentProgram;
    sendCommand(ComGetCurrentProgram);
    if (!waitForAck(CommandTimeout::Ack)) {
        qDebug() << "ComGetCurrentProgram ACKNOLEDGE error!";
        return NoCurrentProgram;
    }
    // An acknowledgement without payload leaves the bytes of an earlier reply in replyData, which
    // must not pass for a program number.
    if (replySize < 1) {
        qDebug() << "ComGetCurrentProgram empty reply";
        return NoCurrentProgram;
    }
    return replyData[0];
}

QStringList QMidiUtils::getUsbFileList(QString filter, int *error)
{
    sendCommand(ComGetUsbFileList);
    // Waits for any reply, not just an ACK, so that the module's code can be handed to the caller.
    // On a timeout *error is not written, so the caller should give it a value beforehand.
    if (!waitForReply(CommandTimeout::UsbFileList)) {
        qDebug() << "getUsbFileList Reply error!";
        return QStringList();
    }
    if (error)
        *error = replyCode;
    if (replyCode != MidiFrame::Ack)
        return QStringList();

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(replyData), replySize);
    if (text.isEmpty())
        return QStringList();

    // Empty parts are kept: "A\nB\n" gives A, B and an empty name. A filter removes the empty
    // ones, since they cannot end with it.
    const QStringList names = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (filter.isEmpty())
        return names;
    QStringList matching;
    for (const QString &name : names) {
        if (name.endsWith(filter, Qt::CaseInsensitive))
            matching.append(name);
    }
    return matching;
}

// Reads the channel data in packets into a local buffer and replaces gGmChannels only when all of
// it has arrived, so a failure midway leaves the old data whole.
bool QMidiUtils::loadGmDataFromRam()
{
    if (!isConnected())
        return false;

    constexpr uint32_t total = sizeof(gGmChannels);
    uint8_t buffer[total] = {};
    uint32_t offset = 0;
    uint32_t remaining = total;
    while (remaining > 0) {
        const uint16_t packetSize = gModuleInfo.PacketSize;
        // A packet size of zero would make every length zero, and the loop would never end.
        if (packetSize == 0) {
            qDebug() << "PacketSize == 0 error!";
            return false;
        }
        // The last packet takes what is left: 600 bytes with a packet size of 256 would be read as
        // 256, 256 and 88.
        const uint32_t length = std::min<uint32_t>(remaining, packetSize);
        uint8_t request[8];
        // The request is the offset followed by the length, four bytes each. Offset 256 with
        // length 88 goes out as 00 01 00 00 58 00 00 00.
        putLe32(request, offset);
        putLe32(request + 4, length);
        sendCommand(ComReadGmDataRam, sizeof(request), request);
        if (!waitForAck(CommandTimeout::Ack)) {
            qDebug() << "loadGmDataFromRam ACKNOLEDGE error!";
            return false;
        }
        // Only what the reply carries is taken.
        if (replySize < length) {
            qDebug() << "loadGmDataFromRam short reply:" << replySize << "of" << length << "bytes";
            return false;
        }
        // The length is the one requested, so extra bytes in a longer reply are ignored and cannot
        // run past the buffer.
        std::memcpy(buffer + offset, replyData, length);
        offset += length;
        remaining -= length;
    }
    std::memcpy(gGmChannels, buffer, total);
    return true;
}
