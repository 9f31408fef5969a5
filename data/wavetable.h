#ifndef WAVETABLE_H
#define WAVETABLE_H

// The voice catalogue of the module's wavetable, the parser of voice
// descriptor texts, and the records of the module's sound-bank directory.
//
// All records are byte images shared with the module and with wavetable
// files: byte-packed, 16-bit values little-endian. Everything here is plain
// data in globals with free functions, used on the GUI thread only.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class QIODevice;

constexpr int GM_FAMILIES = 13;          // families 0..11 and the drum sets
constexpr int GM_DRUM_FAMILY = 12;       // family that holds the drum sets
constexpr int GM_VOICES_PER_FAMILY = 251;
constexpr int GM_FAMILY_NAME_SIZE = 12;
constexpr int GM_VOICE_NAME_SIZE = 15;
constexpr int GM_VOICE_NAME_MAX = 14;    // bytes written before the NUL
constexpr int SOUNDBANK_DIR_ENTRIES = 16;
constexpr int SOUNDBANK_NAME_SIZE = 16;

#pragma pack(push, 1)

struct TGmVoice
{
    char name[GM_VOICE_NAME_SIZE]; // UTF-8, NUL-padded
    uint8_t family;                // family the voice was entered in (0 for drum sets)
    uint8_t num;                   // slot index when it was entered
    uint8_t bank;                  // bank number on the module
    uint8_t pch;                   // program change number on the module
    uint8_t sbk;                   // 0 built-in, 1..15 installed sound bank
};

struct TGmFamily
{
    char name[GM_FAMILY_NAME_SIZE]; // UTF-8, NUL-padded, no NUL when full
    TGmVoice voices[GM_VOICES_PER_FAMILY];
    uint16_t count;                 // voices in use, 0..251
};

struct TGmWavetable
{
    TGmFamily families[GM_FAMILIES];
    uint8_t free[94];
};

struct TSoundBankDirEntry
{
    char id[2];                    // installed when both bytes are non-zero
    uint16_t size;
    uint16_t ramPage;
    uint16_t flashPage;
    uint16_t pcmIn;
    uint16_t pcmOut;
    char name[SOUNDBANK_NAME_SIZE]; // Latin-1, NUL-padded, no NUL when full
};

#pragma pack(pop)

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the catalogue records are little-endian images");
static_assert(sizeof(TGmVoice) == 20, "TGmVoice is 20 bytes");
static_assert(sizeof(TGmFamily) == 5034, "TGmFamily is 5034 bytes");
static_assert(offsetof(TGmFamily, count) == 5032, "count ends the family");
static_assert(sizeof(TGmWavetable) == 65536, "TGmWavetable is 64 KB");
static_assert(offsetof(TGmWavetable, free) == 65442, "free bytes follow the families");
static_assert(sizeof(TSoundBankDirEntry) == 28, "TSoundBankDirEntry is 28 bytes");
static_assert(offsetof(TSoundBankDirEntry, name) == 12, "name follows the pages");

extern TGmWavetable gWavetable;
extern TSoundBankDirEntry gSoundbankDir[SOUNDBANK_DIR_ENTRIES];

// Descriptor texts. Numbers are read by their low 8 bits; a line whose bank
// or program number is then above 127 is skipped, as the catalogue's check
// refuses such a voice.
void parseVoiceDescriptor(QIODevice *device, TGmWavetable *out, uint8_t sbk);
void parseVoiceDescriptorData(const char *data, int size, TGmWavetable *out, uint8_t sbk);

// Changes of gWavetable.
void addSoundbankVoicesToWavetable(const TGmWavetable *source);
void initFamilyNames();
void removeAllSoundbankVoices();
void removeSoundbankVoices(uint8_t sbk);

bool checkWavetable(const TGmWavetable *wavetable);

// Lookups in gWavetable.
QString familyName(uint8_t family);
uint16_t familyVoiceCount(uint8_t family);
QString voiceName(uint8_t family, uint16_t voice);
uint8_t voiceBank(uint8_t family, uint16_t voice);
uint8_t voiceNumber(uint8_t family, uint16_t voice);
uint8_t voicePch(uint8_t family, uint16_t voice);
uint8_t voiceSoundbank(uint8_t family, uint16_t voice);
uint8_t findVoiceFamily(uint8_t bank, uint16_t pch);
uint16_t findVoiceIndex(uint8_t family, uint8_t bank, uint16_t pch);

// Lookups in gSoundbankDir. An entry whose 28 bytes all read 0xFF is erased
// flash: it is free, has no name and does not count as installed (the
// bytes in gSoundbankDir stay as the module gave them).
bool soundbankEntryErased(const TSoundBankDirEntry &entry);
QString soundbankName(uint8_t entry);
uint8_t installedSoundbankCount();

#endif // WAVETABLE_H
