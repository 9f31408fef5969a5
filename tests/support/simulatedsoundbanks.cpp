// The sound-bank requests of the simulated module's DSP flash: installing a
// bank written at address 0, removing bank n (address n) or all of them
// (0xFFFF). See simulatedmemories.h.
//
// A directory entry (28 bytes, little-endian): id (2 characters, both
// non-zero for an installed bank), size in KB, RAM page, flash page (pages of
// SoundbankPage bytes; the RAM page counts from the start of the sound-bank
// area), PCM in and PCM out (the bank's sample numbers, following those of the
// entry before it), name (16 bytes, NUL-padded).

#include "simulatedmemories.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int NameOffset = 444;
constexpr int NameSize = 16;
constexpr int SampleCountOffset = 4;

uint16_t u16At(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<uint16_t>(bytes.constData() + at);
}

void putU16(QByteArray &bytes, int at, uint16_t v)
{
    qToLittleEndian(v, bytes.data() + at);
}

} // namespace

QByteArray SimulatedMemories::soundbankEntry(int entry) const
{
    if (entry < 0 || entry >= SoundbankEntries)
        return QByteArray();
    return dspAt(SoundbankDirAddress + uint32_t(entry) * SoundbankEntrySize, SoundbankEntrySize);
}

QByteArray SimulatedMemories::soundbankEntryName(int entry) const
{
    const QByteArray name = soundbankEntry(entry).mid(12, NameSize);
    const int end = name.indexOf('\0');
    return end < 0 ? name : name.left(end);
}

uint32_t SimulatedMemories::soundbankImageAddress(int entry) const
{
    const QByteArray e = soundbankEntry(entry);
    return e.size() == int(SoundbankEntrySize) ? uint32_t(u16At(e, 6)) * SoundbankPage : 0;
}

int SimulatedMemories::freeSoundbankEntry() const
{
    // Free: neither named nor marked installed by its id, or erased flash.
    for (int entry = 1; entry < SoundbankEntries; ++entry) {
        const QByteArray e = soundbankEntry(entry);
        if (soundbankEntryName(entry).isEmpty() && (e.at(0) == 0 || e.at(1) == 0))
            return entry;
        if (e == QByteArray(int(SoundbankEntrySize), char(0xFF)))
            return entry;
    }
    return -1;
}

uint32_t SimulatedMemories::nextSoundbankImageAddress() const
{
    // After the last image in the area, on a page boundary.
    uint32_t next = SoundbankArea;
    for (int entry = 1; entry < SoundbankEntries; ++entry) {
        const uint32_t start = soundbankImageAddress(entry);
        if (start < SoundbankArea || soundbankEntry(entry) == QByteArray(int(SoundbankEntrySize), char(0xFF)))
            continue;
        const uint32_t end = start + uint32_t(u16At(soundbankEntry(entry), 2)) * 1024;
        next = std::max(next, (end + SoundbankPage - 1) / SoundbankPage * SoundbankPage);
    }
    return next;
}

SimulatedMemories::Reply SimulatedMemories::installSoundbank()
{
    if (m_transfer.bytes == 0)
        return refuse(QStringLiteral("sound-bank installation without data"));
    const int entry = freeSoundbankEntry();
    if (entry < 0)
        return refuse(QStringLiteral("sound-bank installation: all directory entries in use"));

    const uint32_t image = m_dspPosition - m_transfer.bytes;
    const QByteArray header = dspAt(image, std::min<uint32_t>(m_transfer.bytes, NameOffset + NameSize))
                                  .leftJustified(NameOffset + NameSize, '\0');
    const uint32_t samples = qFromLittleEndian<uint32_t>(header.constData() + SampleCountOffset);
    const uint16_t pcmIn = uint16_t(u16At(soundbankEntry(entry - 1), 10) + 1);

    QByteArray e(int(SoundbankEntrySize), '\0');
    e[0] = 'S';
    e[1] = "0123456789ABCDEF"[entry];
    putU16(e, 2, uint16_t((m_transfer.bytes + 1023) / 1024));
    putU16(e, 4, uint16_t((image - SoundbankArea) / SoundbankPage));
    putU16(e, 6, uint16_t(image / SoundbankPage));
    putU16(e, 8, pcmIn);
    putU16(e, 10, uint16_t(pcmIn + std::max<uint32_t>(samples, 1) - 1));
    e.replace(12, NameSize, header.mid(NameOffset, NameSize));
    setDspAt(SoundbankDirAddress + uint32_t(entry) * SoundbankEntrySize, e);
    return ack();
}

void SimulatedMemories::eraseSoundbankImage(int entry)
{
    // Only images the module placed itself are erased.
    const uint32_t start = soundbankImageAddress(entry);
    const uint32_t size = uint32_t(u16At(soundbankEntry(entry), 2)) * 1024;
    if (start >= SoundbankArea && !dspAt(start, size).isEmpty())
        setDspAt(start, QByteArray(int(size), char(0xFF)));
}

void SimulatedMemories::removeSoundbank(int entry)
{
    if (entry < 1 || entry >= SoundbankEntries)
        return;
    eraseSoundbankImage(entry);
    // The entries above move down one place.
    const uint32_t at = SoundbankDirAddress + uint32_t(entry) * SoundbankEntrySize;
    const uint32_t above = uint32_t(SoundbankEntries - 1 - entry) * SoundbankEntrySize;
    setDspAt(at, dspAt(at + SoundbankEntrySize, above) + QByteArray(int(SoundbankEntrySize), '\0'));
}
