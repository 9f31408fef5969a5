// Editing handlers: what an edit of a control writes into the program and sends to the module.
//
// Each handler looks the control that sent the change up in its table (zorform_routing.cpp),
// writes the value into the current program (or the set-up block of the working bank),
// emits one variation signal, which start-up has wired to the module link, and refreshes the
// widgets that depend on the value. Program bytes are named through the record's fields; the
// 14-bit values are little-endian pairs of bytes.

#include "zorform.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <cmath>
#include <cstddef>
#include <iterator>

#include "eqdialog.h"
#include "modulecommands.h"
#include "programs.h"
#include "qmidiutils.h"
#include "qmyadsrplot.h"
#include "qmydial.h"
#include "qmylfoplot.h"
#include "qmyparametriceqplot.h"
#include "userprompts.h"
#include "zorformui.h"
#include "zorform_routingtables.h"

using U = Ui_ZorForm;

namespace {

// Takes the place of the part number in a variation signal when the parameter belongs to the whole
// program and not to one part.
constexpr uint8_t None = 0xFF;
constexpr int EqBands = 4;
// A double on purpose: value14 / Max14 must be a floating-point division, as an integer one would
// give 0 for everything below full scale.
constexpr double Max14 = 16383.0;

// Parameter codes the handlers send beyond those of the tables.
constexpr uint8_t EqBandTypeCode = 36;
constexpr uint8_t EqFreqCode = 37;
constexpr uint8_t EqQCode = 38;
constexpr uint8_t EqGainCode = 39;
constexpr uint8_t MorphingOnCode = 17;
constexpr uint8_t MorphingBitsCode = 109;
// The same number as EqGainCode, without a clash: this one is handled under ComOrganVariation, the
// equaliser code under ComVariation.
constexpr uint8_t RotaryBitsCode = 39;

// Turns a field into its byte offset, so that the tables below hold plain numbers and one handler
// can write many different fields. It relies on TProgram having a layout that offsetof accepts.
#define AT(field) offsetof(TProgram, field)

// Reads gCurrentProgram anew at each call, so the result follows a change of program. A pointer
// kept across such a change would still lead into the earlier program.
uint8_t *programBytes()
{
    return reinterpret_cast<uint8_t *>(gCurrentProgram);
}

// Puts the value together byte by byte, so neither the alignment of the field nor the byte order
// of the host matters. The bytes 0x20 0x03 give 0x0320, which is 800.
uint16_t getU16(size_t at)
{
    const uint8_t *p = programBytes() + at;
    return uint16_t(p[0] | (p[1] << 8));
}

// Stores all sixteen bits as they come. Keeping a value within 0..16383 is up to the caller.
void putU16(size_t at, uint16_t value)
{
    uint8_t *p = programBytes() + at;
    p[0] = uint8_t(value & 0xFF);
    p[1] = uint8_t(value >> 8);
}

// --- dials of command 0x21 -------------------------------------------------------------------

// 7-bit parameters of a part: the byte of part p is at + p.
struct PartParameter
{
    uint8_t com;
    size_t at;
};

// The handler adds the part to the offset, so each field named here must have its bytes for parts
// 0, 1 and 2 side by side.
const PartParameter partParameters[] = {
    {1, AT(volume)},      {2, AT(reverbSend)},    {3, AT(shift)},      {4, AT(tune)},
    {5, AT(pan)},         {6, AT(chorusSend)},    {13, AT(resonance)}, {15, AT(cutoff)},
    {16, AT(dynamicFilter)},
};

// Envelope times: the byte of part p is at + 4p; the point of the part's envelope plot that
// follows, with its fixed level.
struct EnvelopeParameter
{
    uint8_t com;
    size_t at;
    // The plot's setter for this point. The handler calls it with the new time, the level below
    // and true.
    void (QMyAdsrPlot::*setPoint)(uchar, uchar, bool);
    uchar level;
};

// Code 13 is missing between these because it is the resonance, found in partParameters. A plain
// range test on 11..14 would therefore be wrong.
const EnvelopeParameter envelopeParameters[] = {
    {11, AT(envelope[0].attack), &QMyAdsrPlot::setAttack, 127},
    {12, AT(envelope[0].decay), &QMyAdsrPlot::setDecay, 64},
    {14, AT(envelope[0].release), &QMyAdsrPlot::setRelease, 0},
};

// Indexed by the part, 0 to 2. Pointers to members are used because the widgets exist only once a
// form has been built, while these tables are constant.
QMyAdsrPlot *U::*const envelopePlots[3] = {&U::adrWidget1, &U::adrWidget2, &U::adrWidget3};

// 14-bit parameters of the insert effects (u16 at `at`), with the LFO plot that shows the
// value, where there is one.
struct WideParameter
{
    uint8_t com;
    size_t at;
    // Set this together with setPlot or leave both null: the handler tests only this one before it
    // calls through both.
    QMyLfoPlot *U::*plot = nullptr;
    void (QMyLfoPlot::*setPlot)(double, bool) = nullptr;
};

const WideParameter wideParameters[] = {
    {80, AT(insert.gain)},
    {75, AT(insert.level)},
    {77, AT(insert.toReverb)},
    {78, AT(insert.toChorus)},
    {23, AT(insert.compressorAttack)},
    {24, AT(insert.compressorRelease)},
    {25, AT(insert.compressorRatio)},
    {26, AT(insert.compressorThreshold)},
    {27, AT(insert.compressorMakeUpGain)},
    {31, AT(insert.distorsorDrive)},
    {30, AT(insert.distorsorBrightIn)},
    {32, AT(insert.distorsorBrightOut)},
    {33, AT(insert.distorsorLevel)},
    {43, AT(insert.modDryWet)},
    {47, AT(insert.modFeedback)},
    {49, AT(insert.modFastRate)},
    {50, AT(insert.modAccelerationTime)},
    {51, AT(insert.modBrakeTime)},
    {52, AT(insert.modDirectivity)},
    {44, AT(insert.modDepth), &U::modLfoPlot, &QMyLfoPlot::setDepth},
    {45, AT(insert.modRate), &U::modLfoPlot, &QMyLfoPlot::setRate},
    {46, AT(insert.modDelay), &U::modLfoPlot, &QMyLfoPlot::setDelay},
    {57, AT(insert.wahFreq)},
    {58, AT(insert.wahResonance)},
    {59, AT(insert.wahSensitivity)},
    {60, AT(insert.wahDecay)},
    {61, AT(insert.wahLfoAmount), &U::wahLfoPlot, &QMyLfoPlot::setDepth},
    {62, AT(insert.wahLfoRate), &U::wahLfoPlot, &QMyLfoPlot::setRate},
    {66, AT(insert.tremoloDepth), &U::tremoloLfoPlot, &QMyLfoPlot::setDepth},
    {67, AT(insert.tremoloRate), &U::tremoloLfoPlot, &QMyLfoPlot::setRate},
    {70, AT(insert.delayLevel)},
    {71, AT(insert.delayCutoff)},
    {72, AT(insert.delayTime)},
    {73, AT(insert.delayFeedback)},
    {74, AT(insert.delayDamping)},
};

// 7-bit parameters of no part: HQ distortion, reverb and chorus.
struct GlobalParameter
{
    uint8_t com;
    size_t at;
};

// Here `at` is the complete offset, and no part is added to it. A code found here goes out with
// None as its part.
const GlobalParameter globalParameters[] = {
    {82, AT(insert.hqDistorsorBias)},       {85, AT(insert.hqDistorsorDrive)},
    {86, AT(insert.hqDistorsorBrightness)}, {87, AT(insert.hqDistorsorLevel)},
    {90, AT(reverb.hDamp)},                 {91, AT(reverb.highShelfGain)},
    {92, AT(reverb.highShelfFreq)},         {93, AT(reverb.preHpFilter)},
    {95, AT(reverb.time)},                  {96, AT(reverb.feedback)},
    {97, AT(reverb.preDelayTime)},          {98, AT(reverb.preLpFilter)},
    {99, AT(reverb.level)},                 {103, AT(chorus.preLpFilter)},
    {104, AT(chorus.feedback)},             {105, AT(chorus.delay)},
    {106, AT(chorus.rate)},                 {107, AT(chorus.depth)},
    {108, AT(chorus.level)},
};

// --- dials of command 0x29 -------------------------------------------------------------------

const GlobalParameter organParameters[] = {
    {10, AT(organ.keyClick)},
    {11, AT(organ.reverbSend)},
    {12, AT(organ.chorusSend)},
    {13, AT(organ.directSoundLevel)},
    {14, AT(organ.reflectionIntensity)},
    {15, AT(organ.reflectionDelayTime)},
    {40, AT(organ.shift)},
};
constexpr uint8_t OrganVolumeCode = 1;
constexpr uint8_t HighRotorFirstCode = 16;  // .. 26, the eleven bytes of the high rotor
constexpr uint8_t LowRotorFirstCode = 27;   // .. 37, the eleven bytes of the low rotor
constexpr uint8_t RotorCodes = 11;

// Returns the first entry with this code, or null if there is none. Codes must be unique within a
// table, since a second entry with the same code would never be reached. The table's size is taken
// from its type, so a new entry needs no count to be changed.
template <typename Entry, size_t N>
const Entry *entryOf(const Entry (&table)[N], uint8_t com)
{
    for (const Entry &entry : table) {
        if (entry.com == com)
            return &entry;
    }
    return nullptr;
}

// --- check boxes -----------------------------------------------------------------------------

// One byte on or off, and the refresh that follows; the message goes before the refresh
// unless `sendAfterRefresh`.
struct Switch
{
    uint8_t com;
    size_t at;
    bool perPart;  // the byte of part p is at + p
    // May be null where no other widget depends on the byte; the handler checks before the call.
    void (ZorForm::*refresh)();
    bool sendAfterRefresh;
};

const Switch switches[] = {
    {0, AT(enable), true, &ZorForm::updateVoiceEnabled, false},
    {18, AT(insertOn), true, &ZorForm::updateVoiceEnabled, true},
    {19, AT(sustain), true, nullptr, false},
    {34, AT(insert.feedToRotary), false, &ZorForm::updateRotaryPage, false},
    {35, AT(insert.eqOn), false, &ZorForm::updateInsertEq, true},
    {48, AT(insert.modSlowFast), false, nullptr, false},
    {68, AT(insert.delayOn), false, &ZorForm::updateInsertDelay, true},
    {81, AT(insert.hqDistorsorOn), false, &ZorForm::updateInsertHqDistorsor, true},
    {83, AT(insert.hqDistorsorBoost), false, &ZorForm::updateInsertHqDistorsor, true},
};

// The effects of the two insert slots: switching one of them, on or off, first switches off
// the other effects of its slot that are on.
struct SlotEffect
{
    uint8_t com;
    size_t at;
    void (ZorForm::*refresh)();
};

// The order of the entries is also the order in which the other effects of a slot are switched
// off. An effect added here excludes the rest of its slot without further code.
const SlotEffect slotOne[] = {
    {22, AT(insert.compressorOn), &ZorForm::updateInsertCompressor},
    {28, AT(insert.distorsorOn), &ZorForm::updateInsertDistorsor},
};

const SlotEffect slotTwo[] = {
    {40, AT(insert.modOn), &ZorForm::updateInsertMod},
    {54, AT(insert.wahOn), &ZorForm::updateInsertWah},
    {63, AT(insert.tremoloOn), &ZorForm::updateInsertTremolo},
};

// Bytes 67 and 464: 1 sustain, 2 modulation wheel, 4 aftertouch, 8 sustain toggle. Sustain
// and sustain toggle are never both set by a click; the other bits combine freely.
constexpr uint8_t SustainBit = 1;
constexpr uint8_t SustainToggleBit = 8;

// Switching off clears just the mask's bits. Switching on first clears the opposite sustain bit:
// with bits 5 (sustain and aftertouch) and mask 8, sustain goes, leaving 4, and the result is 12.
// The mask should hold one of the two sustain bits at most, because with both the last line would
// set both.
uint8_t applyControlBit(uint8_t bits, uint8_t mask, bool on)
{
    if (!on)
        return uint8_t(bits & ~mask);
    if (mask & SustainBit)
        bits &= uint8_t(~SustainToggleBit);
    if (mask & SustainToggleBit)
        bits &= uint8_t(~SustainBit);
    return uint8_t(bits | mask);
}

// --- equaliser -------------------------------------------------------------------------------

// A value shown by the equaliser and mapped back onto 0..16383. The tolerance keeps a value
// that went out and comes back from losing one step to rounding (803.9999999 is 804).
uint16_t toFourteenBits(double mapped)
{
    const double truncated = std::trunc(mapped + 1e-6);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 0 and never reaches the integer conversion.
    if (!(truncated >= 0.0))
        return 0;
    if (truncated > Max14)
        return uint16_t(Max14);
    return uint16_t(truncated);
}

} // namespace

// Only watches the fields: the event is passed on to the base class in every case, so the line
// edits still handle their loss of focus themselves.
bool ZorForm::eventFilter(QObject *obj, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A number typed and not confirmed with Return gives way to the stored one.
        if (obj == ui->veloLowLineEdit1 || obj == ui->veloLowLineEdit2 || obj == ui->veloLowLineEdit3
            || obj == ui->veloHighLineEdit1 || obj == ui->veloHighLineEdit2 || obj == ui->veloHighLineEdit3)
            updateVelocityRange();
        if (obj == ui->rangeLowLineEdit1 || obj == ui->rangeLowLineEdit2 || obj == ui->rangeLowLineEdit3
            || obj == ui->rangeHighLineEdit1 || obj == ui->rangeHighLineEdit2 || obj == ui->rangeHighLineEdit3)
            updateNoteRange();
    }
    return QMainWindow::eventFilter(obj, event);
}

// Sends straight over the module link and stores nothing in the program. The code is cut to seven
// bits because a MIDI data byte has its top bit clear.
void ZorForm::secondReverbControl(uint8_t com, uint8_t value)
{
    // NRPN 0x32 / com, data entry value, on MIDI channel 1 of the DSP.
    uint8_t payload[11] = {0xF5, 0x01, 0xB0, 0x63, 0x32, 0xB0, 0x62, uint8_t(com & 0x7F), 0xB0, 0x06, value};
    if (gMidiUtils)
        gMidiUtils->sendCommand(ComSamData, sizeof(payload), payload);
}

// One slot serves many dials: sender() tells which one moved and dialMap gives its address. It
// must therefore run from a signal, as a direct call has no sender to look up. The branches are
// tried in order, and each one that recognises the dial stores, sends and returns.
void ZorForm::onDialValueChanged(int value)
{
    QObject *dial = sender();
    const auto found = dialMap.constFind(dial);
    if (found == dialMap.constEnd())
        return;
    const TParamAddress a = *found;

    // The sum is taken modulo 256, which also makes negative dial values work. With offset 64 and
    // sign 1, a dial at -10 becomes 246, the sum is 310, and the byte kept is 54.
    const uint8_t value8 = uint8_t(int(a.offset) + int(a.sign) * int(uint8_t(value)));
    const uint8_t value7 = value8 & 0x7F;
    // The wide parameters take the dial's value as it is, without offset and sign.
    const uint16_t value14 = uint16_t(value);
    qDebug() << "dial value" << value << "dato" << a.dato;

    // Negative for a dial that is not one of these reverb controls. The others bypass the program
    // altogether, so this test comes before anything is written.
    const int gmReverb = gmReverbCode(ui, dial);
    if (gmReverb >= 0) {
        secondReverbControl(uint8_t(gmReverb), uint8_t(value & 0xFF));
        return;
    }

    uint8_t *program = programBytes();

    // The command has to be settled before a table is searched, because the codes overlap: 10 to
    // 15 are organ parameters here, but 11, for example, is an envelope attack under ComVariation.
    if (a.command == ComOrganVariation) {
        if (a.com == OrganVolumeCode) {
            // Bit 0 is the organ's on switch.
            uint8_t &onVolume = program[AT(organ.onVolume)];
            // The volume takes bits 1 to 7: a volume of 100 with the organ on is stored as 100 * 2
            // + 1 = 201. The message below carries the plain 100.
            onVolume = uint8_t((onVolume & 0x01) | (value7 << 1));
        } else if (a.com >= HighRotorFirstCode && a.com < HighRotorFirstCode + RotorCodes) {
            // The code's distance from the first one is the byte's index: code 20 writes byte 4 of
            // the high rotor.
            program[AT(organ.highRotor) + (a.com - HighRotorFirstCode)] = value7;
        } else if (a.com >= LowRotorFirstCode && a.com < LowRotorFirstCode + RotorCodes) {
            program[AT(organ.lowRotor) + (a.com - LowRotorFirstCode)] = value7;
        } else if (const GlobalParameter *organ = entryOf(organParameters, a.com)) {
            program[organ->at] = value7;
        }
        qDebug() << "organ variation - com:" << a.com << "value:" << value7;
        // Sent for every organ dial, including one whose code matches no branch above and so
        // leaves the program as it was.
        emit organVariation(a.part, a.com, value7);
        return;
    }

    if (a.command != ComVariation)
        return;

    const uint8_t p = a.part;

    if (const PartParameter *parameter = entryOf(partParameters, a.com)) {
        // There are three parts, 0 to 2. A higher number would write into the field that follows
        // and, for the envelopes, read past the plot table.
        if (p > 2)
            return;
        program[parameter->at + p] = value7;
        emit voiceVariation(p, a.com, value7);
        return;
    }

    if (const EnvelopeParameter *parameter = entryOf(envelopeParameters, a.com)) {
        if (p > 2)
            return;
        // An envelope takes four bytes per part, so the attack of part 2 lies 8 bytes after that
        // of part 0.
        program[parameter->at + 4 * p] = value7;
        emit voiceVariation(p, a.com, value7);
        ((ui->*envelopePlots[p])->*parameter->setPoint)(value7, parameter->level, true);
        return;
    }

    if (a.com == 21) {
        // The two volumes of the Main page live in the set-up block, not in a program.
        if (a.dato == 4 || a.dato == 5) {
            // Here `dato` is both the byte's offset in the set-up block and the code sent with it,
            // which is why only the two known values are let through.
            reinterpret_cast<uint8_t *>(&gPrograms.setup)[a.dato] = value7;
            emit setupVariation(a.dato, value7);
        }
        return;
    }

    if (a.com == EqFreqCode || a.com == EqQCode || a.com == EqGainCode) {
        if (a.dato >= EqBands)
            return;
        // For these three codes `dato` is the band, and it travels in the signal's part argument.
        const int band = a.dato;
        QMyParametricEqPlot *plot = ui->parametricEqPlot;
        if (a.com == EqFreqCode) {
            putU16(AT(insert.eqFreq) + 2 * band, value14);
            // The plot wants real units, so the stored 0..16383 is spread evenly over 20 to 20000
            // Hz: 800 gives about 996 Hz.
            plot->setBandFrequency(band, mapRange(value14, 0, Max14, 20, 20000));
        } else if (a.com == EqQCode) {
            putU16(AT(insert.eqQ) + 2 * band, value14);
            // The same mapping as mapRange() onto 0.1..16 in openEqDialog(). Both must change
            // together, or the dialog and this plot would show different curves for one stored
            // value.
            plot->setBandQ(band, value14 / Max14 * 15.9 + 0.1);
        } else {
            putU16(AT(insert.eqGain) + 2 * band, value14);
            plot->setBandGain(band, value14 / Max14 * 48 - 24);
        }
        emit voiceVariation16(a.dato, a.com, value14);
        return;
    }

    // Handled apart from wideParameters because putU16() would also overwrite the byte after this
    // one.
    if (a.com == 53) {
        // The microphone angle is a single byte 0..4, sent as a 14-bit value.
        program[AT(insert.modMicAngle)] = uint8_t(value & 0xFF);
        emit voiceVariation16(a.dato, a.com, value14);
        return;
    }

    if (const WideParameter *parameter = entryOf(wideParameters, a.com)) {
        putU16(parameter->at, value14);
        // Only some entries have a plot. It takes the value as a fraction from 0 to 1, hence the
        // division.
        if (parameter->plot)
            ((ui->*parameter->plot)->*parameter->setPlot)(value14 / Max14, true);
        emit voiceVariation16(a.dato, a.com, value14);
        return;
    }

    // The last table tried: a code that is not found here either is neither stored nor sent.
    if (const GlobalParameter *parameter = entryOf(globalParameters, a.com)) {
        program[parameter->at] = value7;
        emit voiceVariation(None, a.com, value7);
    }
}

void ZorForm::onCheckBoxStateChanged(int state)
{
    const auto found = checkBoxMap.constFind(sender());
    if (found == checkBoxMap.constEnd())
        return;
    const TParamAddress a = *found;
    // Qt reports 2 for a checked box and 1 for a partly checked one. Both become 1, so the value
    // can be stored and shifted as a single bit.
    const uint8_t on = state != 0 ? 1 : 0;
    uint8_t *program = programBytes();

    if (a.command == ComOrganVariation) {
        switch (a.com) {
        case 0: {
            uint8_t &onVolume = program[AT(organ.onVolume)];
            // The volume shares this byte, so only bit 0 may change.
            onVolume = uint8_t((onVolume & ~0x01) | on);
            updateOrganPage();
            updateRotaryPage();
            break;
        }
        case 3: {
            uint8_t &percussion = program[AT(organ.percussion)];
            percussion = uint8_t((percussion & ~0x01) | on);
            break;
        }
        case 7: {
            uint8_t &percussion = program[AT(organ.percussion)];
            // The second bit of the byte shared with code 3. Each bit has its own code, and the
            // message carries the plain 0 or 1, not the combined byte.
            percussion = uint8_t((percussion & ~0x02) | (on << 1));
            break;
        }
        case 38:
            program[AT(organ.driveOn)] = on;
            break;
        case RotaryBitsCode: {
            uint8_t &bits = program[AT(organ.rotaryControl)];
            // For this code `dato` is the mask of the bit the box stands for. The module gets the
            // whole byte under one code, so this case sends by itself and returns before the
            // common signal below.
            bits = applyControlBit(bits, a.dato, on);
            qDebug() << "rotary control bits" << bits;
            emit organVariation(None, RotaryBitsCode, bits);
            updateRotaryPage();
            return;
        }
        default:
            break;
        }
        emit organVariation(None, a.com, on);
        return;
    }

    if (a.command != ComVariation)
        return;

    if (const Switch *sw = entryOf(switches, a.com)) {
        // Stays None for a switch of the whole program; a switch per part puts its part number
        // here and adds it to the offset.
        uint8_t voice = None;
        size_t at = sw->at;
        if (sw->perPart) {
            if (a.part > 2)
                return;
            voice = a.part;
            at += a.part;
        }
        program[at] = on;
        if (!sw->sendAfterRefresh)
            emit voiceVariation(voice, a.com, on);
        if (sw->refresh)
            (this->*sw->refresh)();
        if (sw->sendAfterRefresh)
            emit voiceVariation(voice, a.com, on);
        return;
    }

    // Looks for the clicked effect first and changes nothing unless it is in this slot, so the
    // caller can try one slot after the other. With the tremolo on, a click on the wah sends 63
    // with 0 and then 54 with 1.
    const auto switchSlotEffect = [&](const SlotEffect *effects, size_t count) -> bool {
        const SlotEffect *clicked = nullptr;
        for (size_t i = 0; i < count; ++i) {
            if (effects[i].com == a.com)
                clicked = &effects[i];
        }
        if (!clicked)
            return false;
        for (size_t i = 0; i < count; ++i) {
            const SlotEffect &other = effects[i];
            // Effects that are already off are skipped, so the module gets no needless messages.
            if (&other != clicked && program[other.at] != 0) {
                program[other.at] = 0;
                emit voiceVariation(None, other.com, 0);
            }
        }
        program[clicked->at] = on;
        (this->*clicked->refresh)();
        emit voiceVariation(None, a.com, on);
        return true;
    };
    if (switchSlotEffect(slotOne, std::size(slotOne)) || switchSlotEffect(slotTwo, std::size(slotTwo)))
        return;

    if (a.com == MorphingOnCode) {
        // The parts' morphing slots: first and second, or none.
        uint8_t *slot = program + AT(morphingSlot);
        // On gives 1, 2, 0 and off gives 0, 0, 0. The three parts are sent each time, whether or
        // not their slot changed.
        slot[0] = on ? 1 : 0;
        slot[1] = on ? 2 : 0;
        slot[2] = 0;
        for (uint8_t q = 0; q < 3; ++q)
            emit voiceVariation(q, MorphingOnCode, slot[q]);
        updateMorphing();
        return;
    }

    if (a.com == MorphingBitsCode) {
        uint8_t &bits = program[AT(morphingControl)];
        // Same scheme as the rotary bits: `dato` is the mask, and the complete byte is sent.
        bits = applyControlBit(bits, a.dato, on);
        qDebug() << "morphing control bits" << bits;
        emit voiceVariation(None, MorphingBitsCode, bits);
        updateMorphing();
    }
}

void ZorForm::onLineEditReturnPressed()
{
    const auto found = lineEditMap.constFind(sender());
    if (found == lineEditMap.constEnd())
        return;
    const TParamAddress a = *found;
    auto *field = qobject_cast<QLineEdit *>(sender());
    if (!field)
        return;
    // Text that is not a decimal number, an empty field included, gives 0.
    const uint value = field->text().toUInt(nullptr, 10);

    if (a.command != ComVariation || a.part > 2)
        return;
    const uint8_t p = a.part;
    uint8_t *program = programBytes();
    switch (a.com) {
    case 7:
        // Low and high lie next to each other for each part, so a part takes two bytes: the low
        // key of part 1 is at + 2.
        program[AT(keyRange[0].low) + 2 * p] = uint8_t(value);
        qDebug() << "lowest key" << value;
        updateNoteRange();
        break;
    case 8:
        program[AT(keyRange[0].high) + 2 * p] = uint8_t(value);
        qDebug() << "highest key" << value;
        updateNoteRange();
        break;
    case 9:
        program[AT(velocityRange[0].low) + 2 * p] = uint8_t(value);
        updateVelocityRange();
        break;
    case 10:
        program[AT(velocityRange[0].high) + 2 * p] = uint8_t(value);
        updateVelocityRange();
        break;
    default:
        break;
    }
    // Follows the switch, so the program already holds the value when the signal goes out.
    emit voiceVariation(p, a.com, uint8_t(value));
}

void ZorForm::onRangeSliderLowValueChanged(uint value)
{
    editRangeEnd(value, false);
}

void ZorForm::onRangeSliderHighValueChanged(uint value)
{
    editRangeEnd(value, true);
}

// Shared by both range slots. Being called directly from them, it still sees the slider as
// sender(); a queued call would lose it.
void ZorForm::editRangeEnd(uint value, bool upper)
{
    // The lower end's code is `com`, the upper end's `dato`.
    const auto found = rangeSliderMap.constFind(sender());
    if (found != rangeSliderMap.constEnd() && found->command == ComVariation && found->part <= 2) {
        const TParamAddress a = *found;
        const uint8_t code = upper ? a.dato : a.com;
        const uint8_t v = uint8_t(value & 0x7F);
        // 0 means that the code does not fit the end being moved. This relies on none of the four
        // fields being the first of TProgram.
        size_t at = 0;
        if (!upper && code == 7)
            at = AT(keyRange[0].low);
        else if (!upper && code == 9)
            at = AT(velocityRange[0].low);
        else if (upper && code == 8)
            at = AT(keyRange[0].high);
        else if (upper && code == 10)
            at = AT(velocityRange[0].high);
        if (at) {
            programBytes()[at + 2 * a.part] = v;
            emit voiceVariation(a.part, code, v);
        }
    }
    // Runs even if nothing was stored, so the widgets are brought back in line with the program.
    updateVoiceValues();
}

void ZorForm::onSliderValueChanged(int value)
{
    const auto found = drawbarMap.constFind(sender());
    if (found == drawbarMap.constEnd() || found->command != ComOrganVariation)
        return;
    const TParamAddress a = *found;
    const uint8_t v = uint8_t(value & 0x7F);
    // Code 2 is a drawbar, with its index 0 to 8 in `part`. Any other code is only sent on and
    // leaves the program unchanged.
    if (a.com == 2) {
        qDebug() << "drawbar" << a.part << "value" << v;
        if (a.part < 9)
            programBytes()[AT(organ.drawbars) + a.part] = v;
        updateDrawbars();
    }
    emit organVariation(a.part, a.com, v);
}

void ZorForm::openEqDialog()
{
    // The dialog edits the program while it is open and is freed when it closes.
    QPointer<eqDialog> dialog = new eqDialog(this, EqBands);
    dialog->setupPlot();

    for (int i = 0; i < EqBands; ++i) {
        const uint8_t code = programBytes()[AT(insert.eqBandType) + i];
        // Shown for a stored code that eqIndexMap does not know.
        int type = QMyParametricEq::AllPassFilter;
        // The map leads from the plot's filter type to the module's code, so the way back is a
        // search through its values.
        for (auto it = eqIndexMap.constBegin(); it != eqIndexMap.constEnd(); ++it) {
            if (it.value() == code) {
                type = it.key();
                break;
            }
        }
        const double q = mapRange(getU16(AT(insert.eqQ) + 2 * i), 0, Max14, 0.1, 16.0);
        const double gain = mapRange(getU16(AT(insert.eqGain) + 2 * i), 0, Max14, -24.0, 24.0);
        const double frequency = mapRange(getU16(AT(insert.eqFreq) + 2 * i), 0, Max14, 20.0, 20000.0);
        dialog->setBand(i, frequency, gain, q, type);
    }

    // Connected only after the bands are filled in, so that setting them up cannot write back into
    // the program or send anything.
    connect(dialog.data(), &eqDialog::eqChanged, this, &ZorForm::onEqDialogChanged);
    prompts().runDialog(dialog.data());
    delete dialog.data();
}

void ZorForm::onEqDialogChanged(int idx, double freq, double gain, double q, QMyParametricEq::Type type)
{
    Q_UNUSED(q) // the dialog's plot never changes Q
    if (uint(idx) >= uint(EqBands))
        return;
    const uint8_t band = uint8_t(idx);

    // A type without an entry in the map is stored and sent as 0.
    const uint8_t code = eqIndexMap.value(int(type), 0);
    const uint16_t f = toFourteenBits(mapRange(freq, 20, 20000, 0, Max14));
    // 0 dB maps to 8191.5 and is cut to 8191, the same value resetEq() stores.
    const uint16_t g = toFourteenBits(mapRange(gain, -24, 24, 0, Max14));

    uint8_t &storedType = programBytes()[AT(insert.eqBandType) + band];
    // Each of the three values is compared in its stored form and sent only if it differs, so
    // dragging a point up or down does not repeat its frequency and type. This depends on
    // toFourteenBits() returning an untouched value exactly.
    if (code != storedType) {
        qDebug() << "eq band" << band << "type" << code;
        storedType = code;
        emit voiceVariation(band, EqBandTypeCode, code);
    }
    if (f != getU16(AT(insert.eqFreq) + 2 * band)) {
        qDebug() << "eq band" << band << "frequency" << f;
        putU16(AT(insert.eqFreq) + 2 * band, f);
        emit voiceVariation16(band, EqFreqCode, f);
    }
    if (g != getU16(AT(insert.eqGain) + 2 * band)) {
        qDebug() << "eq band" << band << "gain" << g;
        putU16(AT(insert.eqGain) + 2 * band, g);
        emit voiceVariation16(band, EqGainCode, g);
    }
    updateInsertEq();
}

void ZorForm::resetEq()
{
    // Every band a peak at about 1 kHz, Q about 1, 0 dB.
    constexpr uint8_t Peak = 4;
    // Through the mappings used for the plot, 800 is about 996 Hz, 934 a Q of about 1.01 and 8191
    // a gain of about -0.001 dB. With 16383 steps there is no value for exactly 0 dB.
    constexpr uint16_t Frequency = 800, Q = 934, Gain = 8191;
    // Unlike the dialog's handler this compares nothing: all four values of each band are sent, so
    // the module matches whatever it held before. The refresh waits until all bands are written.
    for (uint8_t band = 0; band < EqBands; ++band) {
        programBytes()[AT(insert.eqBandType) + band] = Peak;
        emit voiceVariation(band, EqBandTypeCode, Peak);
        putU16(AT(insert.eqFreq) + 2 * band, Frequency);
        emit voiceVariation16(band, EqFreqCode, Frequency);
        putU16(AT(insert.eqQ) + 2 * band, Q);
        emit voiceVariation16(band, EqQCode, Q);
        putU16(AT(insert.eqGain) + 2 * band, Gain);
        emit voiceVariation16(band, EqGainCode, Gain);
    }
    updateInsertEq();
}

// Picks the page by its widget and not by an index, as the two functions below do, so the tabs can
// be reordered freely.
void ZorForm::showRotaryPage()
{
    ui->centralTabWidget->setCurrentWidget(ui->rotaryTab);
}

void ZorForm::showEffectsPage()
{
    ui->centralTabWidget->setCurrentWidget(ui->effectsTab);
}

void ZorForm::showChorusReverbPage()
{
    ui->centralTabWidget->setCurrentWidget(ui->chorusReverbTab);
}

// A straight line through both ranges, with no limits: a value outside the input range lands
// outside the output range, and callers that need a bound apply it themselves. inMin and inMax
// must differ, as their distance is the divisor.
double mapRange(double value, double inMin, double inMax, double outMin, double outMax)
{
    return (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}
