/*
 * Keeps the working bank and the flash image in memory, tracks the current program, and builds,
 * checks and loads the bank header. initAllPrograms fills the working bank, seals it with
 * finalizeProgramsHeader and copies it to the flash image. loadProgramsFromData replaces the
 * working bank in place, so gCurrentProgram stays valid but then shows the new contents. Edits to
 * a program leave the stored checksum as it was until finalizeProgramsHeader runs again.
 */
#include "programs.h"

#include <QDebug>

#include <cstring>

TPrograms gPrograms;
TPrograms gProgramsFlash;
uint16_t gCurrentProgramIdx = 0;
// Points into gPrograms and has to change together with gCurrentProgramIdx, as setCurrentProgram
// does.
TProgram *gCurrentProgram = &gPrograms.programs[0];
QMap<int, QString> gColorNames;

namespace {

// 65520 + 12 = 65532: the sum covers all bytes before the checksum field, the rest of the header
// included.
constexpr size_t CHECKSUM_OFFSET = offsetof(TPrograms, header) + offsetof(THeader, checksum);
// The array has 8 bytes with its NUL, so compares and copies take their length from the 7-byte
// header field instead.
constexpr char MAGIC[] = "VMODULE";

const uint8_t *headerBytes(const TPrograms *programs)
{
    return reinterpret_cast<const uint8_t *>(&programs->header);
}

uint32_t storedChecksum(const TPrograms *programs)
{
    const uint8_t *c = programs->header.checksum;
    // Each byte is widened to unsigned before the shift; as a promoted int, a first byte of 128 or
    // more would overflow when shifted by 24.
    return (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | uint32_t(c[3]);
}

} // namespace

void initColorNames()
{
    // Fills the map once; later calls return here. Number 16 has no entry, so a position in the
    // map is not a colour number.
    if (!gColorNames.isEmpty())
        return;
    gColorNames.insert(2, QStringLiteral("Black"));
    gColorNames.insert(3, QStringLiteral("White"));
    gColorNames.insert(4, QStringLiteral("Dark Gray"));
    gColorNames.insert(5, QStringLiteral("Gray"));
    gColorNames.insert(6, QStringLiteral("Light Gray"));
    gColorNames.insert(7, QStringLiteral("Red"));
    gColorNames.insert(8, QStringLiteral("Green"));
    gColorNames.insert(9, QStringLiteral("Blue"));
    gColorNames.insert(10, QStringLiteral("Cyan"));
    gColorNames.insert(11, QStringLiteral("Magenta"));
    gColorNames.insert(12, QStringLiteral("Yellow"));
    gColorNames.insert(13, QStringLiteral("Dark Red"));
    gColorNames.insert(14, QStringLiteral("Dark Green"));
    gColorNames.insert(15, QStringLiteral("Dark Blue"));
    gColorNames.insert(17, QStringLiteral("Dark Magenta"));
    gColorNames.insert(18, QStringLiteral("Dark Yello"));
    gColorNames.insert(19, QStringLiteral("None"));
}

void initAllPrograms()
{
    // Zeroes the set-up's spare bytes too, which nothing below assigns.
    std::memset(&gPrograms, 0, sizeof(TPrograms));
    std::memset(&gProgramsFlash, 0, sizeof(TPrograms));

    for (int i = 0; i < MAX_PROGRAMS; ++i)
        initProgramDefaults(&gPrograms.programs[i]);

    TSetup &setup = gPrograms.setup;
    setup.portAssign[0] = uint8_t(PortAssignment::Sys);
    setup.portAssign[1] = uint8_t(PortAssignment::Gm);
    setup.portAssign[2] = uint8_t(PortAssignment::Keyb);
    setup.portAssign[3] = uint8_t(PortAssignment::Gm);
    setup.mainVolume = 64;
    setup.gmVolume = 127;
    setup.usbHostRxChannel = 16;
    setup.midiClassicRxChannel = 16;

    // Has to follow the program and set-up writes, since the checksum covers them, and precede the
    // copy, so that both banks carry the same header.
    finalizeProgramsHeader(&gPrograms);
    std::memcpy(&gProgramsFlash, &gPrograms, sizeof(TPrograms));

    if (gCurrentProgramIdx < MAX_PROGRAMS)
        gCurrentProgram = &gPrograms.programs[gCurrentProgramIdx];
}

void initProgram(uint16_t idx)
{
    if (idx < MAX_PROGRAMS)
        initProgramDefaults(&gPrograms.programs[idx]);
}

void setCurrentProgram(uint16_t idx)
{
    if (idx >= MAX_PROGRAMS)
        return;
    gCurrentProgramIdx = idx;
    gCurrentProgram = &gPrograms.programs[idx];
}

QString programName(uint16_t idx)
{
    if (idx >= MAX_PROGRAMS)
        return QString();
    // A 16-byte name has no NUL, so the length search is bounded by the field size.
    const char *name = gPrograms.programs[idx].name;
    return QString::fromUtf8(name, qsizetype(qstrnlen(name, sizeof(TProgram::name))));
}

// Tests the magic, terminator and zero bytes only. The version is not compared, and the checksum
// is left to verifyProgramsChecksum.
bool checkHeader(const TPrograms *programs)
{
    dumpProgramsHeader(programs);
    if (!programs)
        return false;
    const THeader &header = programs->header;
    return std::memcmp(header.magic, MAGIC, sizeof(header.magic)) == 0
        && header.terminator == 0
        && header.zero[0] == 0
        && header.zero[1] == 0;
}

// The buffer must hold at least 65532 bytes; null gives 0. The largest sum, 65532 * 255 =
// 16710660, fits easily in 32 bits.
uint32_t computeProgramsChecksum(const void *bank)
{
    if (!bank)
        return 0;
    const uint8_t *bytes = static_cast<const uint8_t *>(bank);
    uint32_t sum = 0;
    for (size_t i = 0; i < CHECKSUM_OFFSET; ++i)
        sum += bytes[i];
    qDebug() << "cksum:" << sum;
    return sum;
}

// Compares the stored value with the one passed in and sums nothing itself, so the caller supplies
// the expected figure, for instance from computeProgramsChecksum.
bool verifyProgramsChecksum(const TPrograms *programs, uint32_t expected)
{
    if (!programs)
        return false;
    const uint32_t stored = storedChecksum(programs);
    qDebug() << "Controllo checksum... atteso:" << expected << "/ dentro programs:" << stored;
    if (stored != expected) {
        qDebug() << "CHECKSUM error!";
        return false;
    }
    return true;
}

void finalizeProgramsHeader(TPrograms *programs)
{
    if (!programs)
        return;
    THeader &header = programs->header;
    std::memcpy(header.magic, MAGIC, sizeof(header.magic));
    header.terminator = 0;
    header.version[0] = 1;
    header.version[1] = 1;
    header.zero[0] = 0;
    header.zero[1] = 0;
    std::memset(programs->reserved, 0, sizeof(programs->reserved));

    // Magic, version and reserved bytes lie inside the summed range and must be final by now. In a
    // bank otherwise all zero they add up to 542, stored as 00 00 02 1E.
    const uint32_t sum = computeProgramsChecksum(programs);
    header.checksum[0] = uint8_t(sum >> 24);
    header.checksum[1] = uint8_t(sum >> 16);
    header.checksum[2] = uint8_t(sum >> 8);
    header.checksum[3] = uint8_t(sum);
}

bool loadProgramsFromData(const QByteArray &data)
{
    // Longer data is accepted and the bytes past the bank are ignored. On either failure gPrograms
    // is left untouched.
    if (data.size() < qsizetype(sizeof(TPrograms)))
        return false;
    // The cast needs no alignment, as TPrograms is byte-packed.
    const TPrograms *image = reinterpret_cast<const TPrograms *>(data.constData());
    if (!checkHeader(image)) {
        qDebug() << "Error checkHeader";
        return false;
    }
    std::memcpy(&gPrograms, image, sizeof(TPrograms));
    return true;
}

void dumpProgramsHeader(const TPrograms *programs)
{
    if (!programs)
        return;
    const uint8_t *bytes = headerBytes(programs);
    qDebug() << "\n-----------------------------";
    qDebug() << "Header";
    // Stops before the four checksum bytes, which start at header offset 12.
    for (int i = 0; i < 12; ++i)
        qDebug().nospace() << "[" << i << "]: " << Qt::hex << uint(bytes[i]);
    qDebug() << "-----------------------------";
}
