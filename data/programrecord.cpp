/*
 * Holds the built-in chorus and reverb presets and writes the starting contents of a program
 * record. initProgramDefaults works in two stages: setBuiltInDefaults zeroes the record and
 * assigns fixed values, then a stored default of exactly the record size replaces the result. The
 * preset tables stand apart from that path: the default chorus and reverb blocks are assigned
 * field by field and match none of the presets.
 */
#include "programrecord.h"
#include "zorsettings.h"

#include <QByteArray>
#include <QString>

#include <cstring>

// Rows are positional, so the columns must follow the field order of TGmChorus; the closing {}
// zeroes the seven spare bytes. Each row's type equals its index.
const TGmChorus gChorusPresets[CHORUS_PRESETS] = {
    // on wave type preLp feedback delay rate depth level
    {1, 1, 0, 64, 20, 64, 32, 32, 64, {}},
    {1, 0, 1, 64, 20, 64, 40, 20, 64, {}},
    {1, 0, 2, 64, 30, 64, 40, 40, 64, {}},
    {1, 0, 3, 64, 10, 0, 127, 20, 64, {}},
    {1, 1, 4, 64, 32, 32, 10, 127, 64, {}},
    {1, 1, 5, 64, 64, 32, 10, 127, 64, {}},
    {1, 1, 6, 64, 80, 32, 5, 127, 64, {}},
    {1, 2, 7, 64, 20, 0, 50, 32, 64, {}},
};

// Entry i names row i of gChorusPresets, so any reordering has to be made in both arrays.
const char *const gChorusPresetNames[CHORUS_PRESETS] = {
    "Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4",
    "Chorus 5", "Chorus 6", "Chorus 7", "Chorus 8",
};

// Unlike the chorus table, type does not follow the row index: rows 2, 5, 6 and 7 share type 4, so
// a preset cannot be told from its type alone. The spare column is 0, so copying a preset over the
// built-in defaults turns that byte from 4 to 0.
const TGmReverb gReverbPresets[REVERB_PRESETS] = {
    // on size hDamp type spare preLp preHp hsGain hsFreq time feedback preDelay level
    {1, 2, 64, 0, 0, 0, 64, 64, 64, 70, 0, 64, 127, {}},
    {1, 2, 64, 1, 0, 0, 64, 64, 64, 80, 0, 64, 127, {}},
    {1, 2, 64, 4, 0, 0, 64, 64, 64, 90, 0, 90, 114, {}},
    {1, 2, 0, 5, 0, 0, 64, 64, 64, 80, 0, 64, 110, {}},
    {1, 2, 30, 3, 0, 0, 64, 64, 64, 100, 0, 100, 100, {}},
    {1, 2, 0, 4, 0, 0, 64, 64, 64, 90, 0, 127, 90, {}},
    {1, 2, 0, 4, 0, 0, 64, 64, 64, 100, 0, 127, 114, {}},
    {1, 2, 64, 4, 0, 0, 64, 64, 64, 120, 0, 64, 100, {}},
};

const char *const gReverbPresetNames[REVERB_PRESETS] = {
    "Room 1", "Room 2", "Theatre", "Plate",
    "Hall 1", "Hall 2", "Arena", "Cathedral",
};

namespace {

// Expects a non-null record, which initProgramDefaults checks before the call.
void setBuiltInDefaults(TProgram *p)
{
    // Clears the fields that get no assignment below, such as resonance, morphingSlot and
    // reserved, and supplies the NUL padding of the name.
    std::memset(p, 0, sizeof(TProgram));

    const QByteArray name = QStringLiteral("Program").left(16).toUtf8();
    // The byte cap is separate from left(16), which counts UTF-16 units. "Program" takes 7 bytes
    // and leaves 9 zeros.
    std::memcpy(p->name, name.constData(), size_t(qMin(name.size(), qsizetype(sizeof(p->name)))));

    for (int part = 0; part < 3; ++part) {
        // The three parts differ in this flag alone.
        p->enable[part] = part == 0 ? 1 : 0;
        p->partVoice[part] = {0, 0, 0, 0};
        p->volume[part] = 127;
        p->reverbSend[part] = 20;
        // Neutral points of the offset-coded fields: 48 is 0 semitones, tune 64 is no fine tune
        // and pan 64 is a control value of 0.
        p->shift[part] = 48;
        p->tune[part] = 64;
        p->pan[part] = 64;
        p->chorusSend[part] = 0;
        p->insertOn[part] = 0;
        p->keyRange[part] = {0, 127};
        p->velocityRange[part] = {0, 127};
        p->sustain[part] = 1;
        p->envelope[part] = {64, 64, 64, 64};
        p->cutoff[part] = 127;
        p->dynamicFilter[part] = 0;
        p->modulationSource[part] = 1;
    }
    p->morphingControl = 0;
    p->color = 19;

    TInsert &in = p->insert;
    in.configuration = 2;
    in.gain = 6144;
    in.level = 16383;
    in.toReverb = 2540;
    in.toChorus = 0;
    // The on flag of each effect in the chain starts at 0, while its parameters are still filled
    // in for when it is switched on.
    in.compressorOn = 0;
    in.compressorAttack = 2626;
    in.compressorRelease = 2626;
    in.compressorRatio = 3840;
    in.compressorThreshold = 12922;
    in.compressorMakeUpGain = 2626;
    in.distorsorOn = 0;
    in.distorsorType = 0;
    in.distorsorDrive = 0;
    in.distorsorBrightIn = 16383;
    in.distorsorBrightOut = 16383;
    in.distorsorLevel = 16383;
    in.eqOn = 0;
    for (int band = 0; band < 4; ++band) {
        in.eqBandType[band] = 4;
        in.eqFreq[band] = 800;
        // By the formula in the header, 934 gives 0.1 + 15.9 * 934 / 16383, about 1.0; the gain of
        // 8191 below gives just under 0 dB.
        in.eqQ[band] = 934;
        in.eqGain[band] = 8191;
    }
    in.modOn = 0;
    in.modType = 0;
    in.modWave = 1;
    in.modDryWet = 8191;
    in.modDepth = 8191;
    in.modRate = 1689;
    in.modDelay = 8191;
    in.modFeedback = 8191;
    in.modSlowFast = 0;
    in.modFastRate = 0;
    in.modAccelerationTime = 0;
    in.modBrakeTime = 0;
    in.modDirectivity = 0;
    in.modMicAngle = 0;
    in.wahOn = 0;
    in.wahType = 3;
    in.wahFilter = 0;
    in.wahFreq = 8191;
    in.wahResonance = 8191;
    in.wahSensitivity = 0;
    in.wahDecay = 0;
    in.wahLfoAmount = 8191;
    in.wahLfoRate = 5618;
    in.tremoloOn = 0;
    in.tremoloType = 0;
    in.tremoloShape = 0;
    in.tremoloDepth = 8191;
    in.tremoloRate = 8191;
    in.delayOn = 0;
    in.delayType = 0;
    in.delayLevel = 16383;
    in.delayCutoff = 8191;
    in.delayTime = 1900;
    in.delayFeedback = 8191;
    in.delayDamping = 8191;
    in.hqDistorsorOn = 0;
    // The hqDistorsor fields are single bytes, so 64 and 127 stand here where the 16-bit fields
    // use 8191 and 16383.
    in.hqDistorsorBias = 64;
    in.hqDistorsorBoost = 0;
    in.hqDistorsorType = 0;
    in.hqDistorsorDrive = 0;
    in.hqDistorsorBrightness = 127;
    in.hqDistorsorLevel = 127;
    in.insertSlots = 0;
    in.feedToRotary = 0;

    TGmChorus &ch = p->chorus;
    ch.on = 1;
    ch.wave = 0;
    ch.type = 0;
    ch.preLpFilter = 0;
    ch.feedback = 0;
    ch.delay = 127;
    ch.rate = 5;
    ch.depth = 10;
    ch.level = 64;

    TGmReverb &rv = p->reverb;
    rv.on = 1;
    rv.size = 2;
    rv.hDamp = 127;
    rv.type = 0;
    rv.spare = 4;
    rv.preLpFilter = 0;
    rv.preHpFilter = 0;
    rv.highShelfGain = 0;
    rv.highShelfFreq = 64;
    rv.time = 64;
    rv.feedback = 64;
    rv.preDelayTime = 64;
    rv.level = 64;

    TDrawbar &org = p->organ;
    // 100 << 1 is 200, which leaves bit 0 clear; the same volume with the organ on is 201.
    org.onVolume = 100 << 1;    // off, volume 100
    const uint8_t drawbars[9] = {127, 127, 127, 0, 0, 0, 0, 0, 0};
    std::memcpy(org.drawbars, drawbars, sizeof(drawbars));
    org.percussion = 0;
    org.rotaryControl = 1;
    org.vibratoChorusType = 0;
    org.rotarySpeed = 0;
    org.keyClick = 64;
    org.chorusSend = 0;
    org.reverbSend = 0;
    org.shift = 48;
    org.directSoundLevel = 127;
    org.reflectionIntensity = 64;
    org.reflectionDelayTime = 64;
    org.highRotor = {127, 64, 19, 120, 110, 102, 90, 64, 48, 0, 127};
    org.lowRotor = {127, 64, 12, 120, 110, 116, 90, 66, 45, 0, 127};
    org.driveOn = 0;
}

} // namespace

void initProgramDefaults(TProgram *program)
{
    if (!program)
        return;

    // Must come first: it zeroes the record, and its values remain when the stored default is not
    // used.
    setBuiltInDefaults(program);

    // A stored default program replaces the whole record, name and colour
    // included; anything that does not decode to exactly one record is ignored.
    const QByteArray stored = ZorSettings::defaultProgram();
    if (stored.size() == qsizetype(sizeof(TProgram)))
        std::memcpy(program, stored.constData(), sizeof(TProgram));
}
