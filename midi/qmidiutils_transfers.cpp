// Transfers between the editor and the module's memories: the program bank
// from RAM, the programs-and-catalogue image from and to the controller's
// flash, and the DSP's own flash (sound-bank directory, sound banks, images).
//
// Every command is followed by a wait for the module's ACK; nothing is ever
// repeated, and the first command left without an ACK ends the transfer with
// false. What the module has already received or written stays there.

#include "qmidiutils.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "flashimageguard.h"
#include "moduleinfo.h"
#include "modulecommands.h"
#include "programs.h"
#include "wavetable.h"

namespace {

// Bank and catalogue, one after the other, as the program area holds them.
constexpr uint32_t ProgramsImageSize = sizeof(TPrograms) + sizeof(TGmWavetable);
static_assert(ProgramsImageSize == 131072, "programs-and-catalogue image");

// DSP-flash transfers: chunks of at most one frame's payload, and a
// next-block command after every block.
constexpr uint32_t SamChunk = MaxCommandPayload;
constexpr uint32_t SamBlock = 131072;

constexpr uint32_t SoundbankDirAddress = 0x40000;
constexpr uint32_t SoundbankDirSize = sizeof(gSoundbankDir);
static_assert(SoundbankDirSize == 448, "sound-bank directory");

void putU32(uint8_t *at, uint32_t value)
{
    qToLittleEndian(value, at);
}

// Length of the next chunk of a controller-flash or RAM transfer: the bytes
// left, bounded by the module's packet size and by what one frame carries.
// 0 when the module has not told its packet size.
uint32_t packetChunk(uint32_t left)
{
    const uint32_t packet = gModuleInfo.PacketSize;
    if (packet == 0) {
        qDebug() << "PacketSize == 0 error!";
        return 0;
    }
    return std::min({left, packet, uint32_t(MaxCommandPayload)});
}

// The chunked read of the controller's RAM and flash: one request [start,
// length] per chunk, each answered by an ACK that carries the chunk.
bool readChunks(QMidiUtils &link, uint8_t command, uint8_t *dest, uint32_t size, uint32_t start, int timeout,
                const char *ackError)
{
    uint32_t done = 0;
    while (done < size) {
        const uint32_t chunk = packetChunk(size - done);
        if (chunk == 0)
            return false;
        uint8_t request[8];
        putU32(request, start + done);
        putU32(request + 4, chunk);
        link.sendCommand(command, sizeof(request), request);
        if (!link.waitForAck(timeout)) {
            qDebug() << ackError;
            return false;
        }
        if (link.replySize < chunk) {
            // Never take bytes that this reply did not bring.
            qDebug() << "short reply:" << link.replySize << "bytes of" << chunk;
            return false;
        }
        std::memcpy(dest + done, link.replyData, chunk);
        done += chunk;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- controller flash and RAM

bool QMidiUtils::readFromStm32Flash(uint8_t *dest, uint32_t size, uint32_t addr, uint32_t timeout)
{
    return readChunks(*this, ComStmFlashRead, dest, size, addr, int(timeout), "readFromStm32Flash ACKNOLEDGE error!");
}

bool QMidiUtils::writeToStm32Flash(uint8_t *src, uint32_t size, uint16_t sectorIni, uint16_t sectorNum,
                                   uint32_t offset, uint32_t timeout)
{
    // The erase and write commands carry sectors as single bytes.
    if (sectorIni > 0xFF || sectorNum > 0xFF) {
        qDebug() << "writeToStm32Flash: sectors" << sectorIni << "count" << sectorNum
                 << "do not fit the erase command, nothing erased";
        return false;
    }

    emit infoMessage(QStringLiteral("Erasing Stm32 Flash ..."));
    qDebug() << "Erasing Stm32 Flash ...";
    uint8_t erase[2] = {uint8_t(sectorIni), uint8_t(sectorNum)};
    sendCommand(ComStmFlashErase, sizeof(erase), erase);
    if (!waitForAck(CommandTimeout::StmFlashErase)) {
        qDebug() << "writeToStm32Flash ComStmFlashErase error!";
        return false;
    }

    emit infoMessage(QStringLiteral("Writing Stm32 Flash ..."));
    qDebug() << "Writing Stm32 Flash ...";
    if (size == 0)
        return true;

    uint32_t done = 0;
    while (done < size) {
        qDebug() << "remaining:" << size - done << "sent:" << offset + done;
        const uint32_t chunk = packetChunk(size - done);
        if (chunk == 0)
            return false;

        qDebug() << "send ComCpData command";
        sendCommand(ComCpData, uint16_t(chunk), src + done);
        if (!waitForAck(int(timeout))) {
            qDebug() << "writeToStm32Flash ComCpData error!";
            return false;
        }

        uint8_t write[8] = {uint8_t(sectorIni), uint8_t(sectorNum)};
        qToLittleEndian(uint16_t(chunk), write + 2);
        putU32(write + 4, offset + done);
        sendCommand(ComStmFlashWrite, sizeof(write), write);
        if (!waitForAck(int(timeout))) {
            qDebug() << "writeToStm32Flash ComStmFlashWrite error!";
            return false;
        }

        done += chunk;
        emit updateProgress(int(offset + done), 0, int(size));
    }
    return true;
}

bool QMidiUtils::loadProgramsFromRam()
{
    if (!isConnected())
        return false;
    auto image = std::make_unique<TPrograms>();
    std::memset(image.get(), 0, sizeof(TPrograms));
    if (!readChunks(*this, ComReadProgramsRam, reinterpret_cast<uint8_t *>(image.get()), sizeof(TPrograms), 0,
                    CommandTimeout::Ack, "loadProgramsFromRam ACKNOLEDGE error!"))
        return false;
    // The working bank takes a valid header; its checksum is not looked at.
    if (!checkHeader(image.get())) {
        qDebug() << "loadProgramsFromRam HEADER error!";
        return false;
    }
    std::memcpy(&gPrograms, image.get(), sizeof(TPrograms));
    return true;
}

bool QMidiUtils::loadProgramsAndWavetableFromFlash()
{
    if (!isConnected())
        return false;
    std::vector<uint8_t> image(ProgramsImageSize, 0);
    if (!readFromStm32Flash(image.data(), ProgramsImageSize, gModuleInfo.ProgramAddr, CommandTimeout::Ack)) {
        qDebug() << "readFromStm32Flash error!";
        return false;
    }

    // Each half is taken only when it is sound; a refused half leaves its
    // image in memory as it was. What is taken counts as read from this
    // module, so that it may be stored back.
    FlashImageGuard::takeProgramArea(image.data(), true, true);
    return true;
}

bool QMidiUtils::loadProgramsFromFlash()
{
    if (!isConnected())
        return false;
    auto image = std::make_unique<TPrograms>();
    std::memset(image.get(), 0, sizeof(TPrograms));
    if (!readFromStm32Flash(reinterpret_cast<uint8_t *>(image.get()), sizeof(TPrograms), gModuleInfo.ProgramAddr,
                            CommandTimeout::Ack)) {
        qDebug() << "readFromStm32Flash error!";
        return false;
    }
    if (!checkHeader(image.get())) {
        qDebug() << "loadProgramsFromFlash HEADER error!";
        return false;
    }
    if (!verifyProgramsChecksum(image.get(), computeProgramsChecksum(image.get())))
        return false;
    std::memcpy(&gProgramsFlash, image.get(), sizeof(TPrograms));
    FlashImageGuard::markProgramsRead();
    return true;
}

bool QMidiUtils::saveProgramsAndWavetableToFlash()
{
    if (!isConnected())
        return false;
    // A catalogue that fails its own check is never stored: no read would
    // take it back, and the module's catalogue would be lost.
    if (!checkWavetable(&gWavetable)) {
        qDebug() << "saveProgramsAndWavetableToFlash: the catalogue fails its check, nothing written";
        return false;
    }
    // The fresh header and checksum stay in the flash image, written or not.
    finalizeProgramsHeader(&gProgramsFlash);

    std::vector<uint8_t> image(ProgramsImageSize);
    std::memcpy(image.data(), &gProgramsFlash, sizeof(TPrograms));
    std::memcpy(image.data() + sizeof(TPrograms), &gWavetable, sizeof(TGmWavetable));
    const Changing programArea(*this, Change::ProgramArea);
    return writeToStm32Flash(image.data(), ProgramsImageSize, gModuleInfo.ProgramSectorIni,
                             gModuleInfo.ProgramSectorNum, 0, CommandTimeout::StmFlashWrite);
}

// ---------------------------------------------------------------- DSP flash

bool QMidiUtils::startSamFlashWrite(uint32_t address)
{
    uint8_t start[4];
    putU32(start, address);
    sendCommand(ComSamFlashWriteStart, sizeof(start), start);
    if (!waitForAck(CommandTimeout::Ack)) {
        qDebug() << "ACKNOLEDGE error!";
        return false;
    }
    return true;
}

bool QMidiUtils::readFromSamFlash(uint32_t address, uint32_t sizeb, uint8_t *pData)
{
    if (!isConnected() || !pData)
        return false;

    uint8_t start[4];
    putU32(start, address);
    sendCommand(ComSamFlashReadStart, sizeof(start), start);
    if (!waitForAck(CommandTimeout::Ack)) {
        qDebug() << "ACKNOLEDGE error!";
        return false;
    }

    uint32_t done = 0;
    uint32_t block = 0;
    while (done < sizeb) {
        emit updateProgress(int(done), 0, int(sizeb));
        const uint32_t chunk = std::min(sizeb - done, SamChunk);
        uint8_t request[4];
        putU32(request, chunk);
        sendCommand(ComSamFlashReadData, sizeof(request), request);
        if (!waitForAck(CommandTimeout::Ack))
            return false;
        if (replySize < chunk) {
            // Never take bytes that this reply did not bring.
            qDebug() << "readFromSamFlash short reply:" << replySize << "bytes of" << chunk;
            return false;
        }
        std::memcpy(pData + done, replyData, chunk);
        done += chunk;
        block += chunk;
        if (block >= SamBlock) {
            if (done >= sizeb)
                break;
            qDebug() << "readFromSamFlash next block at" << done;
            block = 0;
            sendCommand(ComSamFlashNextBlock);
            if (!waitForAck(CommandTimeout::Ack)) {
                qDebug() << "ACKNOLEDGE error!";
                return false;
            }
        }
    }
    emit updateProgress(int(done), 0, int(sizeb));

    sendCommand(ComSamFlashEnd);
    if (!waitForAck(CommandTimeout::Ack)) {
        qDebug() << "ACKNOLEDGE error!";
        return false;
    }
    return true;
}

namespace {

// The data and the end of a DSP-flash write whose start was acknowledged:
// chunks of at most SamChunk bytes, each acknowledged, a next-block command
// after every full block while data remains, then the end command,
// acknowledged within `timeout`. `chunkAt(done, chunk)` gives the bytes of
// the next chunk, or null when it has none (the write then fails);
// `progress(done)` reports before each chunk. The last progress report is in
// bytes for both writers.
template<typename ChunkAt, typename Progress>
bool sendSamFlashData(QMidiUtils &link, uint32_t sizeb, uint32_t timeout, ChunkAt chunkAt, Progress progress)
{
    uint32_t done = 0;
    uint32_t block = 0;
    while (done < sizeb) {
        progress(done);
        const uint32_t chunk = std::min(sizeb - done, SamChunk);
        uint8_t *bytes = chunkAt(done, chunk);
        if (!bytes)
            return false;
        link.sendCommand(ComSamFlashData, uint16_t(chunk), bytes);
        if (!link.waitForAck(CommandTimeout::Ack)) {
            qDebug() << "samFlashSendData ACKNOLEDGE error!";
            return false;
        }
        done += chunk;
        block += chunk;
        if (block >= SamBlock) {
            if (done >= sizeb)
                break;
            block = 0;
            link.sendCommand(ComSamFlashNextBlock);
            if (!link.waitForAck(CommandTimeout::Ack)) {
                qDebug() << "ACKNOLEDGE error!";
                return false;
            }
        }
    }
    emit link.updateProgress(int(done), 0, int(sizeb));

    qDebug() << "writeToSamFlash: end of transfer," << done << "bytes sent";
    link.sendCommand(ComSamFlashEnd);
    if (!link.waitForAck(int(timeout))) {
        qDebug() << "ACKNOLEDGE error!";
        return false;
    }
    return true;
}

} // namespace

bool QMidiUtils::writeToSamFlash(uint32_t address, uint32_t sizeb, uint8_t *pData, uint32_t timeout)
{
    if (!isConnected() || (!pData && sizeb != 0))
        return false;
    if (!startSamFlashWrite(address))
        return false;

    return sendSamFlashData(
        *this, sizeb, timeout, [pData](uint32_t done, uint32_t) { return pData + done; },
        [this, sizeb](uint32_t done) { emit updateProgress(int(done), 0, int(sizeb)); });
}

bool QMidiUtils::writeToSamFlash(uint32_t address, uint32_t sizeb, QFile *pFile, uint32_t timeout)
{
    if (!isConnected() || (!pFile && sizeb != 0))
        return false;
    if (!startSamFlashWrite(address))
        return false;

    // The file streams through one chunk buffer, from where it stands; the
    // progress goes in percent.
    std::vector<char> buffer(SamChunk);
    return sendSamFlashData(
        *this, sizeb, timeout,
        [pFile, sizeb, &buffer](uint32_t done, uint32_t chunk) -> uint8_t * {
            const qint64 got = pFile->read(buffer.data(), chunk);
            if (got != qint64(chunk)) {
                // Send nothing that was not read from the file.
                qDebug() << "writeToSamFlash: the file gave" << got << "bytes of" << chunk << "at" << done << "of"
                         << sizeb;
                return nullptr;
            }
            return reinterpret_cast<uint8_t *>(buffer.data());
        },
        [this, sizeb](uint32_t done) { emit updateProgress(transferPercent(done, sizeb), 0, 100); });
}

bool QMidiUtils::readSoundbankDir()
{
    qDebug() << "Read Soundbank Directory";
    uint8_t directory[SoundbankDirSize] = {};
    QMidiUtils *link = gMidiUtils ? gMidiUtils : this;
    if (!link->readFromSamFlash(SoundbankDirAddress, SoundbankDirSize, directory))
        return false;
    std::memcpy(gSoundbankDir, directory, SoundbankDirSize);
    return true;
}
