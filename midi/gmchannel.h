#ifndef GMCHANNEL_H
#define GMCHANNEL_H

// The module's state of its 16 General MIDI channels, as it delivers them in
// its GM data block (16 records of 64 bytes, channel 0 first).

#include <cstddef>
#include <cstdint>

constexpr int GM_CHANNELS = 16;

#pragma pack(push, 1)

struct TGmChannel
{
    enum Flag : uint8_t {
        Mute = 0x01,
        Solo = 0x02,
        Drum = 0x04,    // the voice is a drum set (family 12)
    };

    uint8_t flags;
    uint8_t family;     // family index of the voice
    uint8_t voice;      // voice index within the family
    uint8_t bank;
    uint8_t pch;        // program number of the voice
    uint8_t vol;        // parameter code 1
    uint8_t reverb;     // code 2
    uint8_t chorus;     // code 6
    uint8_t shift;      // code 3
    uint8_t tune;       // code 4
    uint8_t pitch;      // code 113
    uint8_t pan;        // code 5
    uint8_t cutoff;     // code 15
    uint8_t unused[51]; // kept as received
};

#pragma pack(pop)

static_assert(sizeof(TGmChannel) == 64, "TGmChannel layout");
static_assert(offsetof(TGmChannel, cutoff) == 12, "TGmChannel layout");

// All 0 at start; replaced whole by QMidiUtils::loadGmDataFromRam.
extern TGmChannel gGmChannels[GM_CHANNELS];

#endif // GMCHANNEL_H
