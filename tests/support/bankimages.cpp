/*
 * Builds and takes apart the 64 KiB images that tests compare with, or copy over, the global
 * program and wavetable memory. The builders start from a zeroed array and overwrite fields in
 * place without changing its length, so zeros end short names and fill unused space. A bank's
 * checksum comes last because it covers all the bytes before it. Voices are appended at the place
 * given by the family's stored count, which is then raised for the next call.
 */
#include "bankimages.h"

#include <cstring>

#include "programs.h"
#include "wavetable.h"

namespace BankImages {

namespace {

// The block directly follows the last program: 128 * 511 = 65408.
constexpr int SetupOffset = 65408;
constexpr int FamilySize = 5034;
constexpr int FamilyNameSize = 12;
constexpr int VoiceSize = 20;
constexpr int CountOffset = 5032;

const char *const Families[13] = {"Piano", "Chrom",  "Organ",  "Accordion", "Guitar",  "String-Choir", "Brass",
                                  "Sax-Flute", "Pad", "Synth", "Ethnic", "Bass-FX", "Drumset"};

} // namespace

QByteArray bank(const QByteArray &prefix, int seed)
{
    QByteArray b(BankSize, '\0');
    for (int n = 0; n < 128; ++n) {
        const int at = n * ProgramSize;
        for (int i = 16; i < ProgramSize; ++i)
            b[at + i] = char((i * 3 + n * 5 + seed * 11) & 0x7F);
        const QByteArray name = prefix + ' ' + QByteArray::number(n);
        // The old and new lengths are equal, so later bytes do not shift. A name of 16 bytes or
        // more fills the field and leaves no terminator.
        b.replace(at, qMin<int>(name.size(), 16), name.left(16));
    }
    for (int i = 0; i < 16; ++i)
        b[SetupOffset + i] = char((seed + i) & 0x0F);
    // The explicit length keeps the zeros inside the literal. The header is part of the sum, so it
    // must be in place before storeChecksum().
    b.replace(HeaderOffset, 12, QByteArray("VMODULE\0\x01\x01\0\0", 12));
    storeChecksum(b);
    return b;
}

QByteArray programName(const QByteArray &bank, int n)
{
    const QByteArray raw = bank.mid(n * ProgramSize, 16);
    const int end = raw.indexOf('\0');
    return end < 0 ? raw : raw.left(end);
}

void storeChecksum(QByteArray &bank)
{
    uint32_t sum = 0;
    for (int i = 0; i < 65532; ++i)
        sum += uint8_t(bank[i]);
    bank[65532] = char(sum >> 24);
    bank[65533] = char(sum >> 16);
    bank[65534] = char(sum >> 8);
    bank[65535] = char(sum);
}

QByteArray body(const QByteArray &bank)
{
    return bank.left(HeaderOffset);
}

bool headerAndChecksumValid(const QByteArray &bank)
{
    if (bank.size() != BankSize || bank.mid(HeaderOffset, 8) != QByteArray("VMODULE\0", 8))
        return false;
    QByteArray copy = bank;
    // Only the last four bytes of the copy can change, so equality means the stored checksum was
    // already right.
    storeChecksum(copy);
    return copy == bank;
}

QByteArray catalogue(const QByteArray &prefix, int family, int voices)
{
    QByteArray c = emptyCatalogue();
    addVoices(c, prefix, family, voices, 1);
    return c;
}

// Names and program changes restart at n = 0 on each call, while slots go on after the voices
// already there. The total must stay within 251: slot 251 would begin at 12 + 251 * 20 = 5032, on
// the count itself.
void addVoices(QByteArray &catalogue, const QByteArray &prefix, int family, int voices, int bank)
{
    const int at = family * FamilySize;
    const int first = voiceCount(catalogue, family);
    for (int n = 0; n < voices; ++n) {
        const int slot = first + n;
        const int v = at + FamilyNameSize + slot * VoiceSize;
        // Cutting at 14 leaves byte 14 of a blank slot zero, which ends the name within the 15
        // bytes voiceName() reads.
        const QByteArray name = (prefix + QByteArray::number(n)).left(14);
        catalogue.replace(v, name.size(), name);
        catalogue[v + 15] = char(family);
        catalogue[v + 16] = char(slot);
        // For n = 130 and `bank` 1 this gives bank 2, program change 2.
        catalogue[v + 17] = char(bank + n / 128);
        catalogue[v + 18] = char(n % 128);
    }
    const int count = first + voices;
    catalogue[at + CountOffset] = char(count & 0xFF);
    catalogue[at + CountOffset + 1] = char(count >> 8);
}

const char *familyName(int family)
{
    return Families[family];
}

int voiceCount(const QByteArray &catalogue, int family)
{
    const int at = family * FamilySize + CountOffset;
    return uint8_t(catalogue[at]) | uint8_t(catalogue[at + 1]) << 8;
}

QByteArray voiceName(const QByteArray &catalogue, int family, int idx)
{
    const QByteArray raw = catalogue.mid(family * FamilySize + FamilyNameSize + idx * VoiceSize, 15);
    const int end = raw.indexOf('\0');
    return end < 0 ? raw : raw.left(end);
}

QByteArray emptyCatalogue()
{
    QByteArray c(CatalogueSize, '\0');
    for (int f = 0; f < 13; ++f)
        c.replace(f * FamilySize, int(std::strlen(Families[f])), Families[f]);
    return c;
}

QByteArray descriptor(const QByteArray &prefix, int family, int voices)
{
    QByteArray text = "# test voices\n";
    for (int n = 0; n < voices; ++n) {
        text += "$," + QByteArray::number(2 + n / 128) + ',' + QByteArray::number(n % 128) + ','
                + QByteArray::number(family)
                + ",50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\t" + prefix + QByteArray::number(n) + '\n';
    }
    return text;
}

QByteArray programs()
{
    // Copies the memory, so a test can keep the result as a snapshot while the editor goes on
    // changing it.
    return QByteArray(reinterpret_cast<const char *>(&gPrograms), BankSize);
}

QByteArray programsFlash()
{
    return QByteArray(reinterpret_cast<const char *>(&gProgramsFlash), BankSize);
}

QByteArray wavetable()
{
    return QByteArray(reinterpret_cast<const char *>(&gWavetable), CatalogueSize);
}

void setPrograms(const QByteArray &bank)
{
    // Copies BankSize bytes whatever the array's size, so `bank` must hold at least that many.
    std::memcpy(&gPrograms, bank.constData(), BankSize);
}

void setProgramsFlash(const QByteArray &bank)
{
    std::memcpy(&gProgramsFlash, bank.constData(), BankSize);
}

void setWavetable(const QByteArray &catalogue)
{
    std::memcpy(&gWavetable, catalogue.constData(), CatalogueSize);
}

} // namespace BankImages
