#ifndef PRESETTYPES_H
#define PRESETTYPES_H

// Effect preset lists: the kind of insert effect a list belongs to, and one
// stored preset.

#include <QMetaType>

#include <cstdint>

// Kind of an effect preset list, one byte.
enum PresetType : uint8_t {
    PresetCompressor = 0,
    PresetDistorsor = 1,
    PresetEq = 2,
    PresetModulation = 3,
    PresetWahWah = 4,
    PresetTremolo = 5,
    PresetDelay = 6,
    PresetHqDistorsor = 7,
};

#pragma pack(push, 1)

// One effect preset as kept in a preset list: its name, the kind of effect
// and the effect's parameters (little-endian 16-bit values 0..16383, as in
// the program's insert block). Nothing reads or writes the fields yet.
struct TPreset
{
    char name[32];          // Latin-1, NUL-padded
    uint8_t type;           // PresetType
    uint8_t spare;
    uint8_t parameters[512];
};

#pragma pack(pop)

static_assert(sizeof(PresetType) == 1, "PresetType is one byte");
static_assert(sizeof(TPreset) == 546, "TPreset layout");

Q_DECLARE_METATYPE(PresetType)

#endif // PRESETTYPES_H
