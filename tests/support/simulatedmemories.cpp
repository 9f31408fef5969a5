/*
 * Command codes and payloads come in through handle(), go to one handler each, and come back as an
 * ACK with optional data or a NACK whose reason is kept in m_refusal. The handlers check size,
 * range and state before they touch a memory. Writing controller flash takes a fixed order: erase
 * sectors, stage a chunk, commit it; a copy command then brings the program bank into RAM. DSP
 * flash works as a transfer instead: a start sets state, position and block counter, data commands
 * advance them, a next-block command reopens a full block, and the end carries out any sound-bank
 * request.
 */
#include "simulatedmemories.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "simulatedmodule.h"

namespace {

uint32_t u32At(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + at);
}

uint16_t u16At(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<uint16_t>(bytes.constData() + at);
}

void putU16(QByteArray &bytes, uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    bytes.append(b, 2);
}

void putU32(QByteArray &bytes, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    bytes.append(b, 4);
}

// Compares by subtraction, so that start + length is never formed and cannot wrap. For limit
// 65536, start 65535 with length 1 passes (1 <= 1), while start 65536 with length 1 fails (1 <=
// 0). Length 0 passes even at start == limit, so callers that need data test for it themselves.
bool inside(uint64_t start, uint64_t length, uint64_t limit)
{
    return start <= limit && length <= limit - start;
}

} // namespace

// The running address gives each sector its place: four of 0x4000 end at 0x08010000, the 0x10000
// one at 0x08020000, and seven of 0x20000 at 0x08100000. The areas below repeat these addresses by
// hand and must agree with the sectors, because erase and commit go by sector number while the
// program image is read by address.
SimulatedMemories::Layout SimulatedMemories::defaultLayout()
{
    Layout l;
    uint32_t address = 0x08000000;
    for (int i = 0; i < 4; ++i) {
        l.sectors.append({address, 0x4000});
        address += 0x4000;
    }
    l.sectors.append({address, 0x10000});
    address += 0x10000;
    for (int i = 0; i < 7; ++i) {
        l.sectors.append({address, 0x20000});
        address += 0x20000;
    }
    l.loader = {0, 2, 0x08000000, 0x8000};
    l.program = {5, 1, 0x08020000, ProgramImageSize};
    l.sam = {6, 2, 0x08040000, 0x40000};
    l.app = {8, 4, 0x08080000, 0x80000};
    l.dspFlashSize = 0x1000000;
    return l;
}

SimulatedMemories::SimulatedMemories(const Layout &layout, uint16_t packetSize)
    : m_layout(layout)
    , m_packetSize(packetSize)
    , m_ram(int(ProgramRamSize), '\0')
{
    // The flash is one array indexed by address minus flashBase(), so the sectors of a layout must
    // follow each other without gaps, lowest address first.
    uint32_t flashBytes = 0;
    for (const Sector &s : m_layout.sectors)
        flashBytes += s.size;
    // Both flashes start erased, so a commit works on a new object without an erase before it.
    m_flash = QByteArray(int(flashBytes), char(0xFF));
    m_dsp = QByteArray(int(m_layout.dspFlashSize), char(0xFF));

    // An empty directory but for the factory bank in entry 0.
    QByteArray directory(int(SoundbankDirSize), '\0');
    // Two bytes of id, five 16-bit words and a 16-byte name make the 28 bytes of one entry, so
    // replacing at 0 fills just entry 0 and the directory keeps its 448 bytes.
    QByteArray factory;
    factory.append("GM", 2);
    putU16(factory, 0x2000);   // size
    putU16(factory, 0x0000);   // RAM page
    putU16(factory, 0x0040);   // flash page
    putU16(factory, 0x0000);   // PCM in
    putU16(factory, 0x0FFF);   // PCM out
    factory.append(QByteArray("Factory").leftJustified(16, '\0'));
    directory.replace(0, factory.size(), factory);
    // A layout whose DSP flash ends before 0x401C0 has no room for the directory and gets none.
    if (inside(SoundbankDirAddress, SoundbankDirSize, uint32_t(m_dsp.size())))
        setSoundbankDirectory(directory);
}

// The size adds up as 4 bytes of id and packet size, 4 areas of 12 bytes and 4 versions of 2
// bytes: 60. The areas run loader, DSP firmware, application, programs, but the versions put the
// application before the DSP firmware.
QByteArray SimulatedMemories::moduleInfo(uint16_t id) const
{
    QByteArray info;
    putU16(info, id);
    putU16(info, m_packetSize);
    for (const Area *a : {&m_layout.loader, &m_layout.sam, &m_layout.app, &m_layout.program}) {
        putU16(info, a->sectorIni);
        putU16(info, a->sectorNum);
        putU32(info, a->address);
        putU32(info, a->size);
    }
    putU16(info, 0x0102);   // loader version
    putU16(info, 0x0103);   // application version
    putU16(info, 0x0201);   // DSP firmware version
    putU16(info, 0x0101);   // programs version
    return info;
}

// ---------------------------------------------------------------- answering

QList<uint8_t> SimulatedMemories::codes()
{
    // A new command needs an entry here as well as a case in handle(): install() registers its
    // handlers from this list, so a code present just in the switch would not reach these
    // memories.
    return {CpData, StmFlashErase, StmFlashWrite, SamFlashWriteStart, SamFlashData, SamFlashEnd,
            SamFlashNextBlock, SamFlashReadStart, StmFlashRead, CopyProgramsFromFlashToRam,
            ReadProgramsRam, SamFlashReadData};
}

bool SimulatedMemories::handles(uint8_t code)
{
    return codes().contains(code);
}

SimulatedMemories::Reply SimulatedMemories::handle(uint8_t code, const QByteArray &payload)
{
    // Cleared before dispatch, so a reason left from an earlier NACK does not outlive the next
    // command.
    m_refusal.clear();
    switch (code) {
    case ReadProgramsRam:
        return readRam(payload);
    case CopyProgramsFromFlashToRam:
        return copyFlashToRam(payload);
    case StmFlashErase:
        return eraseFlash(payload);
    case CpData:
        return stage(payload);
    case StmFlashWrite:
        return commit(payload);
    case StmFlashRead:
        return readFlash(payload);
    case SamFlashReadStart:
        return dspStart(false, payload);
    case SamFlashWriteStart:
        return dspStart(true, payload);
    case SamFlashReadData:
        return dspReadData(payload);
    case SamFlashData:
        return dspWriteData(payload);
    case SamFlashNextBlock:
        return dspNextBlock(payload);
    case SamFlashEnd:
        return dspEnd(payload);
    default:
        return refuse(QStringLiteral("command 0x%1 is not a memory command").arg(code, 2, 16, QLatin1Char('0')));
    }
}

void SimulatedMemories::install(SimulatedModule &module)
{
    for (uint8_t code : codes()) {
        // The handler keeps a bare pointer to this object, which must therefore outlive its use by
        // the module.
        module.setHandler(code, [this](const SimulatedModule::Command &command) {
            const Reply r = handle(command.code, command.payload);
            return SimulatedModule::Answer::status(r.code, r.data);
        });
    }
}

// Records the reason and builds a NACK without data. It changes no memory or transfer state, so a
// handler that returns it before its first write leaves things as they were.
SimulatedMemories::Reply SimulatedMemories::refuse(const QString &why)
{
    m_refusal = why;
    Reply r;
    r.code = Nack;
    return r;
}

SimulatedMemories::Reply SimulatedMemories::ack(const QByteArray &data)
{
    Reply r;
    r.code = Ack;
    r.data = data;
    return r;
}

// ---------------------------------------------------------------- program RAM

SimulatedMemories::Reply SimulatedMemories::readRam(const QByteArray &payload)
{
    // The payload is two little-endian 32-bit values, offset and length. Two reads of 32768 bytes,
    // at offsets 0 and 32768, fetch the whole RAM.
    if (payload.size() != 8)
        return refuse(QStringLiteral("RAM read: payload of %1 bytes").arg(payload.size()));
    const uint32_t offset = u32At(payload, 0);
    const uint32_t length = u32At(payload, 4);
    // Zero is refused here because inside() would let it through.
    if (length == 0 || length > MaxChunk)
        return refuse(QStringLiteral("RAM read: length %1").arg(length));
    if (!inside(offset, length, ProgramRamSize))
        return refuse(QStringLiteral("RAM read: %1 bytes at %2 outside the RAM").arg(length).arg(offset));
    return ack(m_ram.mid(int(offset), int(length)));
}

SimulatedMemories::Reply SimulatedMemories::copyFlashToRam(const QByteArray &payload)
{
    if (!payload.isEmpty())
        return refuse(QStringLiteral("copy to RAM: unexpected payload"));
    // Takes just the first 65536 bytes of the 131072-byte program area; the catalogue half stays
    // in flash. An area outside the flash comes back empty, fails the size test and leaves the RAM
    // as it was.
    const QByteArray bank = flashAt(m_layout.program.address, ProgramRamSize);
    if (bank.size() != int(ProgramRamSize))
        return refuse(QStringLiteral("copy to RAM: program area outside the flash"));
    m_ram = bank;
    return ack();
}

// ---------------------------------------------------------------- controller flash

uint32_t SimulatedMemories::flashBase() const
{
    return m_layout.sectors.isEmpty() ? 0 : m_layout.sectors.first().address;
}

// Turns a run of sectors into a start address and total size; on failure the outputs are not
// written. Testing ini first keeps sectorCount() - ini from wrapping. With the default 12 sectors,
// ini 6 and num 2 give 0x08040000 and 0x40000, while ini 11 and num 2 fail because one sector is
// left.
bool SimulatedMemories::sectorRange(uint32_t ini, uint32_t num, uint32_t *address, uint32_t *size) const
{
    if (num == 0 || ini >= uint32_t(sectorCount()) || num > uint32_t(sectorCount()) - ini)
        return false;
    *address = m_layout.sectors[int(ini)].address;
    *size = 0;
    for (uint32_t s = ini; s < ini + num; ++s)
        *size += m_layout.sectors[int(s)].size;
    return true;
}

// A range that is partly outside gives nothing rather than a shortened piece. Size 0 also gives an
// empty array, so a caller that reads empty as "outside" must rule out 0 first.
QByteArray SimulatedMemories::flashAt(uint32_t address, uint32_t size) const
{
    if (address < flashBase() || !inside(address - flashBase(), size, uint32_t(m_flash.size())))
        return QByteArray();
    return m_flash.mid(int(address - flashBase()), int(size));
}

// Sets up contents directly, without the erased-bytes rule of commit() and without counting an
// erase. Bytes that do not fit are dropped as a whole, without a report.
void SimulatedMemories::setFlashAt(uint32_t address, const QByteArray &bytes)
{
    if (address < flashBase() || !inside(address - flashBase(), uint32_t(bytes.size()), uint32_t(m_flash.size())))
        return;
    m_flash.replace(int(address - flashBase()), bytes.size(), bytes);
}

QByteArray SimulatedMemories::programImage() const
{
    return flashAt(m_layout.program.address, ProgramImageSize);
}

// A longer image is cut to the program area; a shorter one leaves the bytes after it unchanged.
void SimulatedMemories::setProgramImage(const QByteArray &image)
{
    setFlashAt(m_layout.program.address, image.left(int(ProgramImageSize)));
}

SimulatedMemories::Reply SimulatedMemories::eraseFlash(const QByteArray &payload)
{
    if (payload.size() != 2)
        return refuse(QStringLiteral("erase: payload of %1 bytes").arg(payload.size()));
    // The cast keeps a byte of 0x80 or more positive where char is signed; without it the sector
    // number would become a huge unsigned value.
    const uint32_t ini = uint8_t(payload[0]);
    const uint32_t num = uint8_t(payload[1]);
    uint32_t address = 0, size = 0;
    if (!sectorRange(ini, num, &address, &size))
        return refuse(QStringLiteral("erase: no sectors %1..%2").arg(ini).arg(ini + num));
    std::memset(m_flash.data() + (address - flashBase()), 0xFF, size);
    // Counts per sector, not per command: erasing sectors 6 and 7 at once adds one to both.
    for (uint32_t s = ini; s < ini + num; ++s)
        ++m_eraseCounts[int(s)];
    return ack();
}

// Holds one chunk at a time: a new one replaces a chunk not yet committed, while a refused one
// leaves the earlier chunk in place.
SimulatedMemories::Reply SimulatedMemories::stage(const QByteArray &payload)
{
    if (payload.isEmpty() || payload.size() > int(m_packetSize))
        return refuse(QStringLiteral("stage: %1 bytes for a packet size of %2").arg(payload.size()).arg(m_packetSize));
    m_staged = payload;
    return ack();
}

// The payload is first sector, sector count, 16-bit length and 32-bit offset from the start of
// that range. In the default layout 05 01 00 02 00 02 00 00 means sector 5, 512 bytes at offset
// 0x200, which lands at 0x08020200.
SimulatedMemories::Reply SimulatedMemories::commit(const QByteArray &payload)
{
    if (payload.size() != 8)
        return refuse(QStringLiteral("commit: payload of %1 bytes").arg(payload.size()));
    const uint32_t ini = uint8_t(payload[0]);
    const uint32_t num = uint8_t(payload[1]);
    const uint32_t length = u16At(payload, 2);
    const uint32_t offset = u32At(payload, 4);
    uint32_t address = 0, size = 0;
    if (!sectorRange(ini, num, &address, &size))
        return refuse(QStringLiteral("commit: no sectors %1..%2").arg(ini).arg(ini + num));
    // Also catches a commit with nothing staged, since any length above 0 exceeds an empty buffer.
    // A length below the staged size is allowed.
    if (length == 0 || length > uint32_t(m_staged.size()))
        return refuse(QStringLiteral("commit: %1 bytes with %2 staged").arg(length).arg(m_staged.size()));
    if (!inside(offset, length, size))
        return refuse(QStringLiteral("commit: %1 bytes at offset %2 outside the range").arg(length).arg(offset));
    char *target = m_flash.data() + (address - flashBase()) + offset;
    // The whole target is tested before the first byte is written, so a refusal never leaves a
    // half-written chunk. Writing identical bytes again is refused too, unless they are all 0xFF.
    if (!std::all_of(target, target + length, [](char b) { return uint8_t(b) == 0xFF; }))
        return refuse(QStringLiteral("commit: bytes at offset %1 not erased").arg(offset));
    std::memcpy(target, m_staged.constData(), length);
    // Dropping the chunk makes a repeated commit fail until new data is staged. After a refusal
    // the chunk is still there and can be committed elsewhere.
    m_staged.clear();
    return ack();
}

// Takes an absolute flash address, unlike commit(), whose offset counts from a sector range. With
// length 0 already refused, an empty result can only mean a range outside the flash.
SimulatedMemories::Reply SimulatedMemories::readFlash(const QByteArray &payload)
{
    if (payload.size() != 8)
        return refuse(QStringLiteral("flash read: payload of %1 bytes").arg(payload.size()));
    const uint32_t address = u32At(payload, 0);
    const uint32_t length = u32At(payload, 4);
    if (length == 0 || length > MaxChunk)
        return refuse(QStringLiteral("flash read: length %1").arg(length));
    const QByteArray bytes = flashAt(address, length);
    if (bytes.isEmpty())
        return refuse(QStringLiteral("flash read: %1 bytes at 0x%2 outside the flash").arg(length).arg(address, 0, 16));
    return ack(bytes);
}

// ---------------------------------------------------------------- DSP flash

QByteArray SimulatedMemories::dspAt(uint32_t address, uint32_t size) const
{
    if (!inside(address, size, uint32_t(m_dsp.size())))
        return QByteArray();
    return m_dsp.mid(int(address), int(size));
}

void SimulatedMemories::setDspAt(uint32_t address, const QByteArray &bytes)
{
    if (!inside(address, uint32_t(bytes.size()), uint32_t(m_dsp.size())))
        return;
    m_dsp.replace(int(address), bytes.size(), bytes);
}

// Cut or filled with NULs to exactly 448 bytes, so entries missing from a short directory become
// free ones instead of keeping old contents.
void SimulatedMemories::setSoundbankDirectory(const QByteArray &directory)
{
    setDspAt(SoundbankDirAddress, directory.left(int(SoundbankDirSize)).leftJustified(int(SoundbankDirSize), '\0'));
}

// A refused start returns before the state changes, so a transfer already open goes on. An
// accepted one replaces it, and the abandoned transfer does not enter m_dspEnded.
SimulatedMemories::Reply SimulatedMemories::dspStart(bool write, const QByteArray &payload)
{
    if (payload.size() != 4)
        return refuse(QStringLiteral("DSP start: payload of %1 bytes").arg(payload.size()));
    const uint32_t address = u32At(payload, 0);
    // An installation needs a free directory entry; its image goes to the
    // sound-bank area.
    if (write && address == InstallSoundbank && freeSoundbankEntry() < 0)
        return refuse(QStringLiteral("sound-bank installation: all directory entries in use"));
    // A transfer left open is abandoned by the next start.
    m_dspState = write ? DspState::Writing : DspState::Reading;
    m_transfer = DspTransfer();
    m_transfer.write = write;
    m_transfer.address = address;
    // For an installation the data goes to the next free image place while m_transfer.address
    // stays 0, which is how dspEnd() recognises the request. A read at address 0 really reads from
    // 0.
    m_dspPosition = write && address == InstallSoundbank ? nextSoundbankImageAddress() : address;
    m_blockCount = 0;
    return ack();
}

SimulatedMemories::Reply SimulatedMemories::dspReadData(const QByteArray &payload)
{
    if (m_dspState != DspState::Reading)
        return refuse(QStringLiteral("DSP read data without a read start"));
    if (payload.size() != 4)
        return refuse(QStringLiteral("DSP read data: payload of %1 bytes").arg(payload.size()));
    const uint32_t length = u32At(payload, 0);
    if (length == 0 || length > MaxChunk)
        return refuse(QStringLiteral("DSP read data: length %1").arg(length));
    // Four chunks of 32768 fill the 131072-byte block. After that even one more byte is refused
    // until dspNextBlock() resets the counter; the position itself runs on across blocks.
    if (m_blockCount + length > DspBlock)
        return refuse(QStringLiteral("DSP read data: %1 bytes cross the block boundary").arg(length));
    const QByteArray bytes = dspAt(m_dspPosition, length);
    if (bytes.isEmpty())
        return refuse(QStringLiteral("DSP read data: outside the flash"));
    m_dspPosition += length;
    m_blockCount += length;
    m_transfer.bytes += length;
    return ack(bytes);
}

// The payload is the data itself, with no length field. Empty chunks are refused, so a byte count
// of 0 at the end proves that no data was written, which dspEnd() relies on for removals.
SimulatedMemories::Reply SimulatedMemories::dspWriteData(const QByteArray &payload)
{
    if (m_dspState != DspState::Writing)
        return refuse(QStringLiteral("DSP data without a write start"));
    const uint32_t length = uint32_t(payload.size());
    if (length == 0 || length > MaxChunk)
        return refuse(QStringLiteral("DSP data: length %1").arg(length));
    if (m_blockCount + length > DspBlock)
        return refuse(QStringLiteral("DSP data: %1 bytes cross the block boundary").arg(length));
    if (!inside(m_dspPosition, length, uint32_t(m_dsp.size())))
        return refuse(QStringLiteral("DSP data: outside the flash"));
    // Overwrites without asking for erased bytes, unlike commit() on the controller flash.
    m_dsp.replace(int(m_dspPosition), int(length), payload);
    m_dspPosition += length;
    m_blockCount += length;
    m_transfer.bytes += length;
    return ack();
}

SimulatedMemories::Reply SimulatedMemories::dspNextBlock(const QByteArray &payload)
{
    if (m_dspState == DspState::Idle)
        return refuse(QStringLiteral("DSP next block without a transfer"));
    if (!payload.isEmpty())
        return refuse(QStringLiteral("DSP next block: unexpected payload"));
    // Needs an exactly full block, so a second next-block command in a row is refused at count 0.
    if (m_blockCount != DspBlock)
        return refuse(QStringLiteral("DSP next block after %1 bytes of the block").arg(m_blockCount));
    m_blockCount = 0;
    ++m_transfer.nextBlocks;
    return ack();
}

// Ends reads and writes alike, at any fill of the current block. When an installation is refused
// the function returns early: the transfer stays open and is not logged.
SimulatedMemories::Reply SimulatedMemories::dspEnd(const QByteArray &payload)
{
    if (m_dspState == DspState::Idle)
        return refuse(QStringLiteral("DSP end without a transfer"));
    if (!payload.isEmpty())
        return refuse(QStringLiteral("DSP end: unexpected payload"));
    if (m_transfer.write && m_transfer.address == InstallSoundbank) {
        const Reply r = installSoundbank();
        if (r.code != Ack)
            return r;
    } else if (m_transfer.write && m_transfer.bytes == 0) {
        // A write without data removes sound banks.
        if (m_transfer.address < uint32_t(SoundbankEntries)) {
            // Address 0 went to the installation branch above, so the entry here is 1..15 and the
            // factory bank cannot be removed.
            removeSoundbank(int(m_transfer.address));
        } else if (m_transfer.address == RemoveAllSoundbanks) {
            // Runs downwards because a removal moves the higher entries down one place. Going
            // upwards, removing 1 would move bank 2 into place 1, and the next step would skip it.
            for (int entry = SoundbankEntries - 1; entry >= 1; --entry)
                removeSoundbank(entry);
        }
    }
    m_dspEnded.append(m_transfer);
    m_dspState = DspState::Idle;
    return ack();
}
