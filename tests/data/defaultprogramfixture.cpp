#include "defaultprogramfixture.h"

#include <initializer_list>

namespace {

struct Run
{
    int offset;
    std::initializer_list<unsigned char> bytes;
};

// Every byte not listed is 0. 16-bit values are written low byte first.
const Run defaultRuns[] = {
    // name "Program"
    {0, {0x50, 0x72, 0x6F, 0x67, 0x72, 0x61, 0x6D}},
    // enable
    {16, {1, 0, 0}},
    // partVoice: family, voice, bank, pch x 3 are all 0
    // volume, reverbSend, shift, tune, pan
    {31, {127, 127, 127}},
    {34, {20, 20, 20}},
    {37, {48, 48, 48}},
    {40, {64, 64, 64}},
    {43, {64, 64, 64}},
    // chorusSend 0, insertOn 0
    // keyRange, velocityRange: low 0, high 127
    {52, {0, 127, 0, 127, 0, 127}},
    {58, {0, 127, 0, 127, 0, 127}},
    // sustain
    {64, {1, 1, 1}},
    // morphingControl 0, morphingSlot 0
    // envelope: attack, decay, release, fourth byte
    {71, {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
    // cutoff
    {83, {127, 127, 127}},
    // dynamicFilter 0, resonance 0
    // modulationSource
    {92, {1, 1, 1}},
    // reserved 95..291 zero; color
    {292, {19}},

    // insert block
    {293, {2}},             // configuration
    {294, {0x00, 0x18}},    // gain 6144
    {296, {0xFF, 0x3F}},    // level 16383
    {298, {0xEC, 0x09}},    // toReverb 2540
                            // toChorus 0, compressorOn 0
    {303, {0x42, 0x0A}},    // compressorAttack 2626
    {305, {0x42, 0x0A}},    // compressorRelease 2626
    {307, {0x00, 0x0F}},    // compressorRatio 3840
    {309, {0x7A, 0x32}},    // compressorThreshold 12922
    {311, {0x42, 0x0A}},    // compressorMakeUpGain 2626
                            // distorsorOn, distorsorType, distorsorDrive 0
    {317, {0xFF, 0x3F}},    // distorsorBrightIn 16383
    {319, {0xFF, 0x3F}},    // distorsorBrightOut 16383
    {321, {0xFF, 0x3F}},    // distorsorLevel 16383
                            // eqOn 0
    {324, {4, 4, 4, 4}},    // eqBandType
    {328, {0x20, 0x03, 0x20, 0x03, 0x20, 0x03, 0x20, 0x03}},    // eqFreq 800
    {336, {0xA6, 0x03, 0xA6, 0x03, 0xA6, 0x03, 0xA6, 0x03}},    // eqQ 934
    {344, {0xFF, 0x1F, 0xFF, 0x1F, 0xFF, 0x1F, 0xFF, 0x1F}},    // eqGain 8191
                            // modOn 0, modType 0
    {354, {1}},             // modWave
    {355, {0xFF, 0x1F}},    // modDryWet 8191
    {357, {0xFF, 0x1F}},    // modDepth 8191
    {359, {0x99, 0x06}},    // modRate 1689
    {361, {0xFF, 0x1F}},    // modDelay 8191
    {363, {0xFF, 0x1F}},    // modFeedback 8191
                            // modSlowFast .. modMicAngle 0, wahOn 0
    {376, {3}},             // wahType
                            // wahFilter 0
    {378, {0xFF, 0x1F}},    // wahFreq 8191
    {380, {0xFF, 0x1F}},    // wahResonance 8191
                            // wahSensitivity 0, wahDecay 0
    {386, {0xFF, 0x1F}},    // wahLfoAmount 8191
    {388, {0xF2, 0x15}},    // wahLfoRate 5618
                            // tremoloOn, tremoloType, tremoloShape 0
    {393, {0xFF, 0x1F}},    // tremoloDepth 8191
    {395, {0xFF, 0x1F}},    // tremoloRate 8191
                            // delayOn 0, delayType 0
    {399, {0xFF, 0x3F}},    // delayLevel 16383
    {401, {0xFF, 0x1F}},    // delayCutoff 8191
    {403, {0x6C, 0x07}},    // delayTime 1900
    {405, {0xFF, 0x1F}},    // delayFeedback 8191
    {407, {0xFF, 0x1F}},    // delayDamping 8191
                            // hqDistorsorOn 0
    {410, {64}},            // hqDistorsorBias
                            // hqDistorsorBoost, hqDistorsorType, hqDistorsorDrive 0
    {414, {127, 127}},      // hqDistorsorBrightness, hqDistorsorLevel
                            // slots, feedToRotary, spare 0

    // chorus block: on, wave, type, preLpFilter, feedback, delay, rate, depth, level
    {421, {1, 0, 0, 0, 0, 127, 5, 10, 64}},

    // reverb block: on, size, hDamp, type, spare, preLpFilter, preHpFilter,
    // highShelfGain, highShelfFreq, time, feedback, preDelayTime, level
    {437, {1, 2, 127, 0, 4, 0, 0, 0, 64, 64, 64, 64, 64}},

    // organ block
    {453, {200}},                                   // onVolume: off, volume 100
    {454, {127, 127, 127, 0, 0, 0, 0, 0, 0}},       // drawbars
                                                    // percussion 0
    {464, {1}},                                     // rotaryControl
                                                    // vibratoChorusType, rotarySpeed 0
    {467, {64}},                                    // keyClick
                                                    // chorusSend, reverbSend 0
    {470, {48}},                                    // shift
    {485, {127, 64, 64}},   // directSoundLevel, reflectionIntensity, reflectionDelayTime
    {488, {127, 64, 19, 120, 110, 102, 90, 64, 48, 0, 127}},    // highRotor
    {499, {127, 64, 12, 120, 110, 116, 90, 66, 45, 0, 127}},    // lowRotor
                                                                // driveOn 0
};

} // namespace

QByteArray handWrittenDefaultProgram()
{
    QByteArray program(511, '\0');
    for (const Run &run : defaultRuns) {
        int offset = run.offset;
        for (unsigned char byte : run.bytes)
            program[offset++] = char(byte);
    }
    return program;
}
