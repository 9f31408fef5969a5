#pragma once

// One program of the module: a 511-byte record that the editor, the bank
// file and the module's RAM and flash share byte for byte. Every structure
// here is byte-packed and its layout is fixed; multi-byte fields are
// little-endian 16-bit values that hold 14 bits (0..16383, 8191 the middle).

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "the program records are little-endian images copied byte for byte");

// The insert block has a field named `slots`, which Qt's moc keyword macro of
// the same name would erase from any file that includes a QObject header
// first; the records are declared with that macro out of the way. In Qt code
// the same byte is reached as `insertSlots`.
#pragma push_macro("slots")
#undef slots

#pragma pack(push, 1)

// Voice of a part: family and slot in the voice catalogue, and the bank and
// program-change numbers the module plays it by. Family 13 and voice 251
// when the bank and program number are not in the catalogue.
struct TPartVoice
{
    uint8_t family;
    uint8_t voice;
    uint8_t bank;
    uint8_t pch;
};

// Key or velocity range of a part, 0..127.
struct TRange
{
    uint8_t low;
    uint8_t high;
};

// Envelope of a part; the fourth byte is kept and transferred, never edited.
struct TEnvelope
{
    uint8_t attack;
    uint8_t decay;
    uint8_t release;
    uint8_t spare;
};

// Insert-effect chain.
struct TInsert
{
    uint8_t configuration;          // 0 "Off", 1..4 chain orders
    uint16_t gain;
    uint16_t level;
    uint16_t toReverb;
    uint16_t toChorus;

    uint8_t compressorOn;
    uint16_t compressorAttack;
    uint16_t compressorRelease;
    uint16_t compressorRatio;
    uint16_t compressorThreshold;
    uint16_t compressorMakeUpGain;

    uint8_t distorsorOn;
    uint8_t distorsorType;          // 0 "Overdrive" .. 5 "Asymmetrical"
    uint16_t distorsorDrive;
    uint16_t distorsorBrightIn;
    uint16_t distorsorBrightOut;
    uint16_t distorsorLevel;

    uint8_t eqOn;
    uint8_t eqBandType[4];          // band 0 low, 1 mid-low, 2 mid-high, 3 high
    uint16_t eqFreq[4];
    uint16_t eqQ[4];                // 0.1 + 15.9 * raw / 16383
    uint16_t eqGain[4];             // 48 * raw / 16383 - 24 dB

    uint8_t modOn;
    uint8_t modType;                // 0 "Chorus" .. 4 "Rotary"
    uint8_t modWave;                // 0 "Triangle", 1 "Sine"
    uint16_t modDryWet;
    uint16_t modDepth;
    uint16_t modRate;
    uint16_t modDelay;
    uint16_t modFeedback;
    uint8_t modSlowFast;
    uint16_t modFastRate;
    uint16_t modAccelerationTime;
    uint16_t modBrakeTime;
    uint16_t modDirectivity;
    uint8_t modMicAngle;            // 0..4

    uint8_t wahOn;
    uint8_t wahType;                // 0 "Dyn up" .. 3 "LFO"
    uint8_t wahFilter;              // 0 "Low Pass", 1 "Band Pass"
    uint16_t wahFreq;
    uint16_t wahResonance;
    uint16_t wahSensitivity;
    uint16_t wahDecay;
    uint16_t wahLfoAmount;
    uint16_t wahLfoRate;

    uint8_t tremoloOn;
    uint8_t tremoloType;            // 0 "Mono", 1 "Stereo"
    uint8_t tremoloShape;           // 0 "Triangle", 1 "Square"
    uint16_t tremoloDepth;
    uint16_t tremoloRate;

    uint8_t delayOn;
    uint8_t delayType;              // 0 "Mono", 1 "Stereo"
    uint16_t delayLevel;
    uint16_t delayCutoff;
    uint16_t delayTime;
    uint16_t delayFeedback;
    uint16_t delayDamping;

    uint8_t hqDistorsorOn;
    uint8_t hqDistorsorBias;
    uint8_t hqDistorsorBoost;
    uint8_t hqDistorsorType;        // 0 "Linear" .. 11 "Asymmetrical"
    uint8_t hqDistorsorDrive;
    uint8_t hqDistorsorBrightness;
    uint8_t hqDistorsorLevel;

    union {                         // low nibble: slot 1 effect, high nibble: slot 2 effect
        uint8_t slots;
        uint8_t insertSlots;
    };
    uint8_t feedToRotary;
    uint8_t spare[3];
};

// Chorus.
struct TGmChorus
{
    uint8_t on;
    uint8_t wave;                   // 0 "Triangle", 1 "Sine", 2 "Async Sine"
    uint8_t type;                   // 0 "Chorus 1" .. 7 "Feedback Delay"
    uint8_t preLpFilter;
    uint8_t feedback;
    uint8_t delay;
    uint8_t rate;
    uint8_t depth;
    uint8_t level;
    uint8_t spare[7];
};

// Reverb.
struct TGmReverb
{
    uint8_t on;
    uint8_t size;                   // 0 "Small", 1 "Medium", 2 "Large"
    uint8_t hDamp;
    uint8_t type;                   // 0 "Room 1" .. 7 "Pan Delay"
    uint8_t spare;                  // kept as it comes (4 in a default program)
    uint8_t preLpFilter;
    uint8_t preHpFilter;
    uint8_t highShelfGain;
    uint8_t highShelfFreq;
    uint8_t time;
    uint8_t feedback;
    uint8_t preDelayTime;
    uint8_t level;
    uint8_t spare2[3];
};

// One rotor of the rotary speaker; `filter` is a high-pass on the high
// rotor and a low-pass on the low rotor.
struct TRotor
{
    uint8_t volume;
    uint8_t filter;
    uint8_t slowSpeed;
    uint8_t fastSpeed;
    uint8_t accTime;
    uint8_t decTime;
    uint8_t brakeTime;
    uint8_t amDepth;
    uint8_t fmDepth;
    uint8_t driveAmount;
    uint8_t driveLp;
};

// Organ with nine drawbars, percussion, vibrato/chorus and rotary speaker.
struct TDrawbar
{
    uint8_t onVolume;               // bit 0 organ on, bits 1..7 volume
    uint8_t drawbars[9];
    uint8_t percussion;             // bits: 0 on, 1 vibrato/chorus on, 2 third, 3 fast, 4 normal
    uint8_t rotaryControl;          // 1 sustain, 2 mod wheel, 4 aftertouch, 8 sustain toggle
    uint8_t vibratoChorusType;      // 0 V1, 26 C1, 51 V2, 77 C2, 102 V3, 127 C3
    uint8_t rotarySpeed;            // 0 slow, 64 brake, 127 fast
    uint8_t keyClick;
    uint8_t chorusSend;
    uint8_t reverbSend;
    uint8_t shift;                  // 48 + semitones
    uint8_t spare[14];
    uint8_t directSoundLevel;
    uint8_t reflectionIntensity;
    uint8_t reflectionDelayTime;
    TRotor highRotor;
    TRotor lowRotor;
    uint8_t driveOn;
};

// One program. Per-part fields are indexed by part 0..2.
struct TProgram
{
    char name[16];                  // UTF-8, NUL-padded, no NUL when full
    uint8_t enable[3];
    TPartVoice partVoice[3];
    uint8_t volume[3];
    uint8_t reverbSend[3];
    uint8_t shift[3];               // 48 + semitones, 0..96
    uint8_t tune[3];                // 64 + fine tune
    uint8_t pan[3];                 // 64 - control value
    uint8_t chorusSend[3];
    uint8_t insertOn[3];
    TRange keyRange[3];
    TRange velocityRange[3];
    uint8_t sustain[3];
    uint8_t morphingControl;        // 1 sustain, 2 mod wheel, 4 aftertouch, 8 sustain toggle
    uint8_t morphingSlot[3];        // 0 "Off", 1 "First", 2 "Second"
    TEnvelope envelope[3];
    uint8_t cutoff[3];
    uint8_t dynamicFilter[3];
    uint8_t resonance[3];
    uint8_t modulationSource[3];    // 0 "Off", 1 "ModWheel"
    uint8_t reserved[197];
    uint8_t color;                  // a key of gColorNames; 19 "None"
    TInsert insert;
    TGmChorus chorus;
    TGmReverb reverb;
    TDrawbar organ;
};

#pragma pack(pop)

static_assert(sizeof(TPartVoice) == 4, "TPartVoice layout");
static_assert(sizeof(TRange) == 2, "TRange layout");
static_assert(sizeof(TEnvelope) == 4, "TEnvelope layout");
static_assert(sizeof(TRotor) == 11, "TRotor layout");
static_assert(sizeof(TInsert) == 128, "TInsert layout");
static_assert(sizeof(TGmChorus) == 16, "TGmChorus layout");
static_assert(sizeof(TGmReverb) == 16, "TGmReverb layout");
static_assert(sizeof(TDrawbar) == 58, "TDrawbar layout");
static_assert(sizeof(TProgram) == 511, "TProgram layout");
static_assert(alignof(TProgram) == 1, "TProgram must be byte-packed");

static_assert(offsetof(TProgram, name) == 0, "TProgram layout");
static_assert(offsetof(TProgram, enable) == 16, "TProgram layout");
static_assert(offsetof(TProgram, partVoice) == 19, "TProgram layout");
static_assert(offsetof(TProgram, volume) == 31, "TProgram layout");
static_assert(offsetof(TProgram, reverbSend) == 34, "TProgram layout");
static_assert(offsetof(TProgram, shift) == 37, "TProgram layout");
static_assert(offsetof(TProgram, tune) == 40, "TProgram layout");
static_assert(offsetof(TProgram, pan) == 43, "TProgram layout");
static_assert(offsetof(TProgram, chorusSend) == 46, "TProgram layout");
static_assert(offsetof(TProgram, insertOn) == 49, "TProgram layout");
static_assert(offsetof(TProgram, keyRange) == 52, "TProgram layout");
static_assert(offsetof(TProgram, velocityRange) == 58, "TProgram layout");
static_assert(offsetof(TProgram, sustain) == 64, "TProgram layout");
static_assert(offsetof(TProgram, morphingControl) == 67, "TProgram layout");
static_assert(offsetof(TProgram, morphingSlot) == 68, "TProgram layout");
static_assert(offsetof(TProgram, envelope) == 71, "TProgram layout");
static_assert(offsetof(TProgram, cutoff) == 83, "TProgram layout");
static_assert(offsetof(TProgram, dynamicFilter) == 86, "TProgram layout");
static_assert(offsetof(TProgram, resonance) == 89, "TProgram layout");
static_assert(offsetof(TProgram, modulationSource) == 92, "TProgram layout");
static_assert(offsetof(TProgram, reserved) == 95, "TProgram layout");
static_assert(offsetof(TProgram, color) == 292, "TProgram layout");
static_assert(offsetof(TProgram, insert) == 293, "TProgram layout");
static_assert(offsetof(TProgram, chorus) == 421, "TProgram layout");
static_assert(offsetof(TProgram, reverb) == 437, "TProgram layout");
static_assert(offsetof(TProgram, organ) == 453, "TProgram layout");

static_assert(offsetof(TInsert, gain) == 1, "TInsert layout");
static_assert(offsetof(TInsert, level) == 3, "TInsert layout");
static_assert(offsetof(TInsert, toReverb) == 5, "TInsert layout");
static_assert(offsetof(TInsert, toChorus) == 7, "TInsert layout");
static_assert(offsetof(TInsert, compressorOn) == 9, "TInsert layout");
static_assert(offsetof(TInsert, compressorAttack) == 10, "TInsert layout");
static_assert(offsetof(TInsert, compressorRelease) == 12, "TInsert layout");
static_assert(offsetof(TInsert, compressorRatio) == 14, "TInsert layout");
static_assert(offsetof(TInsert, compressorThreshold) == 16, "TInsert layout");
static_assert(offsetof(TInsert, compressorMakeUpGain) == 18, "TInsert layout");
static_assert(offsetof(TInsert, distorsorOn) == 20, "TInsert layout");
static_assert(offsetof(TInsert, distorsorType) == 21, "TInsert layout");
static_assert(offsetof(TInsert, distorsorDrive) == 22, "TInsert layout");
static_assert(offsetof(TInsert, distorsorBrightIn) == 24, "TInsert layout");
static_assert(offsetof(TInsert, distorsorBrightOut) == 26, "TInsert layout");
static_assert(offsetof(TInsert, distorsorLevel) == 28, "TInsert layout");
static_assert(offsetof(TInsert, eqOn) == 30, "TInsert layout");
static_assert(offsetof(TInsert, eqBandType) == 31, "TInsert layout");
static_assert(offsetof(TInsert, eqFreq) == 35, "TInsert layout");
static_assert(offsetof(TInsert, eqQ) == 43, "TInsert layout");
static_assert(offsetof(TInsert, eqGain) == 51, "TInsert layout");
static_assert(offsetof(TInsert, modOn) == 59, "TInsert layout");
static_assert(offsetof(TInsert, modType) == 60, "TInsert layout");
static_assert(offsetof(TInsert, modWave) == 61, "TInsert layout");
static_assert(offsetof(TInsert, modDryWet) == 62, "TInsert layout");
static_assert(offsetof(TInsert, modDepth) == 64, "TInsert layout");
static_assert(offsetof(TInsert, modRate) == 66, "TInsert layout");
static_assert(offsetof(TInsert, modDelay) == 68, "TInsert layout");
static_assert(offsetof(TInsert, modFeedback) == 70, "TInsert layout");
static_assert(offsetof(TInsert, modSlowFast) == 72, "TInsert layout");
static_assert(offsetof(TInsert, modFastRate) == 73, "TInsert layout");
static_assert(offsetof(TInsert, modAccelerationTime) == 75, "TInsert layout");
static_assert(offsetof(TInsert, modBrakeTime) == 77, "TInsert layout");
static_assert(offsetof(TInsert, modDirectivity) == 79, "TInsert layout");
static_assert(offsetof(TInsert, modMicAngle) == 81, "TInsert layout");
static_assert(offsetof(TInsert, wahOn) == 82, "TInsert layout");
static_assert(offsetof(TInsert, wahType) == 83, "TInsert layout");
static_assert(offsetof(TInsert, wahFilter) == 84, "TInsert layout");
static_assert(offsetof(TInsert, wahFreq) == 85, "TInsert layout");
static_assert(offsetof(TInsert, wahResonance) == 87, "TInsert layout");
static_assert(offsetof(TInsert, wahSensitivity) == 89, "TInsert layout");
static_assert(offsetof(TInsert, wahDecay) == 91, "TInsert layout");
static_assert(offsetof(TInsert, wahLfoAmount) == 93, "TInsert layout");
static_assert(offsetof(TInsert, wahLfoRate) == 95, "TInsert layout");
static_assert(offsetof(TInsert, tremoloOn) == 97, "TInsert layout");
static_assert(offsetof(TInsert, tremoloType) == 98, "TInsert layout");
static_assert(offsetof(TInsert, tremoloShape) == 99, "TInsert layout");
static_assert(offsetof(TInsert, tremoloDepth) == 100, "TInsert layout");
static_assert(offsetof(TInsert, tremoloRate) == 102, "TInsert layout");
static_assert(offsetof(TInsert, delayOn) == 104, "TInsert layout");
static_assert(offsetof(TInsert, delayType) == 105, "TInsert layout");
static_assert(offsetof(TInsert, delayLevel) == 106, "TInsert layout");
static_assert(offsetof(TInsert, delayCutoff) == 108, "TInsert layout");
static_assert(offsetof(TInsert, delayTime) == 110, "TInsert layout");
static_assert(offsetof(TInsert, delayFeedback) == 112, "TInsert layout");
static_assert(offsetof(TInsert, delayDamping) == 114, "TInsert layout");
static_assert(offsetof(TInsert, hqDistorsorOn) == 116, "TInsert layout");
static_assert(offsetof(TInsert, hqDistorsorBias) == 117, "TInsert layout");
static_assert(offsetof(TInsert, hqDistorsorBoost) == 118, "TInsert layout");
static_assert(offsetof(TInsert, hqDistorsorType) == 119, "TInsert layout");
static_assert(offsetof(TInsert, hqDistorsorDrive) == 120, "TInsert layout");
static_assert(offsetof(TInsert, hqDistorsorBrightness) == 121, "TInsert layout");
static_assert(offsetof(TInsert, hqDistorsorLevel) == 122, "TInsert layout");
static_assert(offsetof(TInsert, slots) == 123, "TInsert layout");
static_assert(offsetof(TInsert, insertSlots) == 123, "TInsert layout");
static_assert(offsetof(TInsert, feedToRotary) == 124, "TInsert layout");
static_assert(offsetof(TInsert, spare) == 125, "TInsert layout");

static_assert(offsetof(TGmChorus, wave) == 1, "TGmChorus layout");
static_assert(offsetof(TGmChorus, type) == 2, "TGmChorus layout");
static_assert(offsetof(TGmChorus, preLpFilter) == 3, "TGmChorus layout");
static_assert(offsetof(TGmChorus, feedback) == 4, "TGmChorus layout");
static_assert(offsetof(TGmChorus, delay) == 5, "TGmChorus layout");
static_assert(offsetof(TGmChorus, rate) == 6, "TGmChorus layout");
static_assert(offsetof(TGmChorus, depth) == 7, "TGmChorus layout");
static_assert(offsetof(TGmChorus, level) == 8, "TGmChorus layout");
static_assert(offsetof(TGmChorus, spare) == 9, "TGmChorus layout");

static_assert(offsetof(TGmReverb, size) == 1, "TGmReverb layout");
static_assert(offsetof(TGmReverb, hDamp) == 2, "TGmReverb layout");
static_assert(offsetof(TGmReverb, type) == 3, "TGmReverb layout");
static_assert(offsetof(TGmReverb, spare) == 4, "TGmReverb layout");
static_assert(offsetof(TGmReverb, preLpFilter) == 5, "TGmReverb layout");
static_assert(offsetof(TGmReverb, preHpFilter) == 6, "TGmReverb layout");
static_assert(offsetof(TGmReverb, highShelfGain) == 7, "TGmReverb layout");
static_assert(offsetof(TGmReverb, highShelfFreq) == 8, "TGmReverb layout");
static_assert(offsetof(TGmReverb, time) == 9, "TGmReverb layout");
static_assert(offsetof(TGmReverb, feedback) == 10, "TGmReverb layout");
static_assert(offsetof(TGmReverb, preDelayTime) == 11, "TGmReverb layout");
static_assert(offsetof(TGmReverb, level) == 12, "TGmReverb layout");
static_assert(offsetof(TGmReverb, spare2) == 13, "TGmReverb layout");

static_assert(offsetof(TDrawbar, drawbars) == 1, "TDrawbar layout");
static_assert(offsetof(TDrawbar, percussion) == 10, "TDrawbar layout");
static_assert(offsetof(TDrawbar, rotaryControl) == 11, "TDrawbar layout");
static_assert(offsetof(TDrawbar, vibratoChorusType) == 12, "TDrawbar layout");
static_assert(offsetof(TDrawbar, rotarySpeed) == 13, "TDrawbar layout");
static_assert(offsetof(TDrawbar, keyClick) == 14, "TDrawbar layout");
static_assert(offsetof(TDrawbar, chorusSend) == 15, "TDrawbar layout");
static_assert(offsetof(TDrawbar, reverbSend) == 16, "TDrawbar layout");
static_assert(offsetof(TDrawbar, shift) == 17, "TDrawbar layout");
static_assert(offsetof(TDrawbar, spare) == 18, "TDrawbar layout");
static_assert(offsetof(TDrawbar, directSoundLevel) == 32, "TDrawbar layout");
static_assert(offsetof(TDrawbar, reflectionIntensity) == 33, "TDrawbar layout");
static_assert(offsetof(TDrawbar, reflectionDelayTime) == 34, "TDrawbar layout");
static_assert(offsetof(TDrawbar, highRotor) == 35, "TDrawbar layout");
static_assert(offsetof(TDrawbar, lowRotor) == 46, "TDrawbar layout");
static_assert(offsetof(TDrawbar, driveOn) == 57, "TDrawbar layout");

#pragma pop_macro("slots")

// The eight chorus presets ("Chorus 1" .. "Chorus 8") and the eight reverb
// presets ("Room 1" .. "Cathedral"); a preset is copied whole, spare bytes
// included, over a program's chorus or reverb block.
constexpr int CHORUS_PRESETS = 8;
constexpr int REVERB_PRESETS = 8;
extern const TGmChorus gChorusPresets[CHORUS_PRESETS];
extern const char *const gChorusPresetNames[CHORUS_PRESETS];
extern const TGmReverb gReverbPresets[REVERB_PRESETS];
extern const char *const gReverbPresetNames[REVERB_PRESETS];

// Fills the record with the built-in defaults, then, when the settings hold
// a stored default program (Base64 of exactly 511 bytes), copies it over the
// whole record. A null pointer does nothing.
void initProgramDefaults(TProgram *program);
