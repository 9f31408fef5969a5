#ifndef BANKIMAGES_H
#define BANKIMAGES_H

// Byte images of program banks and voice catalogues for the tests of the
// bank and wavetable commands and of the flash image guard, written by hand from the record layouts: 128
// programs of 511 bytes, the set-up block at 65408, the header "VMODULE" at
// 65520 with its checksum (the byte sum of bytes 0..65531, most significant
// byte first); 13 families of 5034 bytes (12-byte name, 251 voices of 20
// bytes, u16 count).

#include <QByteArray>
#include <QString>

namespace BankImages {

constexpr int BankSize = 65536;
constexpr int CatalogueSize = 65536;
constexpr int HeaderOffset = 65520;
constexpr int ProgramSize = 511;

// A sound bank: program n is named "<prefix> <n>" and filled with a pattern
// of `seed`; valid header and checksum.
QByteArray bank(const QByteArray &prefix, int seed);
// The name of program n of a bank image.
QByteArray programName(const QByteArray &bank, int n);
// Writes the checksum of bytes 0..65531 into bytes 65532..65535.
void storeChecksum(QByteArray &bank);
// The bytes that a store leaves as they are (everything before the header).
QByteArray body(const QByteArray &bank);
// True when the header and checksum of a bank image are sound.
bool headerAndChecksumValid(const QByteArray &bank);

// A catalogue with the 13 family names and `voices` voices in family
// `family`, named "<prefix><n>", bank 1, program change n.
QByteArray catalogue(const QByteArray &prefix, int family, int voices);
// Appends `voices` voices to family `family` of a catalogue image as the
// editor appends a descriptor's voices: named "<prefix><n>", the family as
// given, numbered by their new place, sound bank 0; voice n has program
// change n % 128 in bank `bank` + n / 128 (numbers the catalogue can hold).
void addVoices(QByteArray &catalogue, const QByteArray &prefix, int family, int voices, int bank);
// The family names in their order.
const char *familyName(int family);
// Voice count and the name of voice `idx` of a family in a catalogue image.
int voiceCount(const QByteArray &catalogue, int family);
QByteArray voiceName(const QByteArray &catalogue, int family, int idx);
// A catalogue image with only the family names.
QByteArray emptyCatalogue();

// A descriptor text with `voices` voice lines in family `family` (names
// "<prefix><n>", program change n % 128 in bank 2 + n / 128).
QByteArray descriptor(const QByteArray &prefix, int family, int voices);

// The editor's images in memory.
QByteArray programs();
QByteArray programsFlash();
QByteArray wavetable();
void setPrograms(const QByteArray &bank);
void setProgramsFlash(const QByteArray &bank);
void setWavetable(const QByteArray &catalogue);

} // namespace BankImages

#endif // BANKIMAGES_H
