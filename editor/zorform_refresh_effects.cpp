// Refresh of the insert effects, chorus and reverb.
//
// Besides the values, these slots enable only the controls that the chosen
// effect type uses and show the effect boxes that the two insert slots hold.

#include "zorform.h"

#include "qmylfoplot.h"
#include "qmyparametriceqplot.h"
#include "zorform_refresh.h"
#include "zorformui.h"

using refresh::byteAt;
using refresh::enableAll;
using refresh::setChecked;
using refresh::setDial;
using refresh::setIndex;
using refresh::u16At;

namespace {

// Program bytes of the insert chain; "u16" fields hold 0..16383.
constexpr int InsertConfiguration = 293;
// Each u16 field takes two bytes, so neighbouring offsets differ by 2: gain 294..295, level
// 296..297, reverb 298..299, chorus 300..301, and the compressor block starts right after at 302.
constexpr int InsertGain = 294;           // u16
constexpr int InsertLevel = 296;          // u16
constexpr int InsertToReverb = 298;       // u16
constexpr int InsertToChorus = 300;       // u16
// The block spans 302..312: attack 303, release 305, ratio 307, threshold 309, make-up gain 311.
// updateInsertCompressor writes these as distances from the switch byte (+1, +3 and so on), so
// moving this constant moves the whole block.
constexpr int CompressorOn = 302;         // then u16 attack, release, ratio, threshold, make-up gain
// One type byte sits between the switch and the values, so the u16 fields fall on +2, +4, +6 and
// +8: drive 315, bright in 317, bright out 319, level 321.
constexpr int DistorsorOn = 313;          // type 314, then u16 drive, bright in, bright out, level
constexpr int EqOn = 323;
// The equaliser is stored by parameter, not by band: four type bytes, then four frequencies, four
// Qs and four gains. Band 2 therefore has its type at 326, frequency at 332, Q at 340 and gain at
// 348.
constexpr int EqBandType = 324;           // + b
constexpr int EqBandFrequency = 328;      // u16 at + 2b
constexpr int EqBandQ = 336;              // u16 at + 2b
constexpr int EqBandGain = 344;           // u16 at + 2b
constexpr int ModOn = 352;
constexpr int ModType = 353;              // 0 chorus, 1 vibrato, 2 flanger, 3 phaser, 4 rotary
constexpr int ModWave = 354;
// Five u16 fields fill 355..364: dry/wet 355, depth 357, rate 359, delay 361, feedback 363. The
// rotor's own bytes follow at 365.
constexpr int ModDryWet = 355;            // u16, then depth, rate, delay, feedback
constexpr int RotorFast = 365;
// Acceleration is at 368, brake at 370 and directivity at 372, two bytes each; the microphone
// angle after them is a single byte.
constexpr int RotorFastRate = 366;        // u16, then acceleration, brake, directivity
constexpr int MicAngle = 374;
// The u16 fields are frequency 378, resonance 380, sensitivity 382, decay 384, LFO amount 386 and
// LFO rate 388, which ends just before the tremolo at 390.
constexpr int WahOn = 375;                // type 376, filter 377, then u16 from 378
constexpr int TremoloOn = 390;            // type 391, shape 392, u16 depth 393, rate 395
// Level comes first at 399, then cutoff 401, time 403, feedback 405 and damping 407.
constexpr int DelayOn = 397;              // type 398, then u16 level, cutoff, time, feedback, damping
// All seven fields are single bytes, 409..415, unlike the 14-bit fields of the plain distorsor.
constexpr int HqDistorsorOn = 409;        // bias, boost, type, drive, brightness, level
constexpr int InsertSlots = 416;          // low nibble slot 1, high nibble slot 2
// Single bytes follow the switch: wave, type, pre low-pass, feedback, delay, rate, depth and
// level, at 422..429.
constexpr int ChorusOn = 421;
// The reverb bytes read below lie at +1 to +12, with the type at +3 and the level at +12. They are
// single bytes, and +4 is not read here.
constexpr int ReverbOn = 437;

constexpr int ModTypeRotary = 4;
// The one wah type that uses the LFO amount and rate; for other types updateInsertWah enables
// sensitivity and decay instead.
constexpr int WahTypeLfo = 3;

// The physical units of the equaliser's 14-bit fields.
constexpr double FieldMax = 16383.0;

// Share 0..1 of a 14-bit field, for the LFO displays.
double share(int offset)
{
    // FieldMax is a double, so the division keeps its fraction: 0 gives 0.0, 16383 gives 1.0 and
    // 8192 gives just over 0.5.
    return u16At(offset) / FieldMax;
}

// Which of a band's controls its type uses: gain, frequency, Q.
struct BandControls
{
    // The order of the members matters: bandControls fills them by position, so {true, true,
    // false} means gain and frequency without Q.
    bool gain;
    bool frequency;
    bool q;
};

// Takes the type code as stored in the program, not the filter type of the plot; updateEqPlot
// translates between the two through eqIndexMap.
BandControls bandControls(int type)
{
    switch (type) {
    case 0: return {false, false, false};  // Off
    case 1: return {false, true, false};   // LP 6 dB
    case 2: return {false, true, true};    // LP 12 dB
    case 3: return {true, true, false};    // Low Shelf
    case 4: return {true, true, true};     // Peak
    case 5: return {true, true, false};    // High Shelf
    case 6: return {false, true, false};   // HP 6 dB
    case 7: return {false, true, true};    // HP 12 dB
    // An unknown code leaves all three controls usable, so that no value of the band is locked
    // away.
    default: return {true, true, true};
    }
}

} // namespace

// Refreshes the whole page from the current program. The slots called here read program bytes
// rather than each other's widgets, so none needs a value that another has put on screen.
void ZorForm::updateEffects()
{
    setIndex(ui->insertConfigurationComboBox, byteAt(InsertConfiguration));
    setDial(ui->insertGainDial, u16At(InsertGain));
    setDial(ui->insertLevelDial, u16At(InsertLevel));
    setDial(ui->insertChorusDial, u16At(InsertToChorus));
    setDial(ui->insertReverbDial, u16At(InsertToReverb));

    updateEffectsSlotConfiguration();
    updateReverb();
    updateChorus();
    updateInsertCompressor();
    updateInsertDistorsor();
    updateInsertHqDistorsor();
    updateInsertDelay();
    updateInsertEq();
    updateInsertMod();
    updateInsertTremolo();
    updateInsertWah();
}

void ZorForm::updateEffectsSlotConfiguration()
{
    // Both choices share one byte. 0x21, for example, gives slot 1 the value 1 (distorsor) and
    // slot 2 the value 2 (tremolo).
    const int slot1 = byteAt(InsertSlots) & 0x0F;
    const int slot2 = byteAt(InsertSlots) >> 4;

    setIndex(ui->insertSlot1ComboBox, slot1);
    setIndex(ui->insertSlot2ComboBox, slot2);

    // Exactly one of the two boxes is left shown: 1 picks the distorsor and any other value falls
    // back to the compressor.
    if (slot1 == 1) {
        ui->groupBoxCompressor->hide();
        ui->groupBoxDistorsor->show();
    } else {
        ui->groupBoxCompressor->show();
        ui->groupBoxDistorsor->hide();
    }
    // Hiding and showing boxes only marks the layout as outdated; activate() recalculates it now
    // instead of when a posted layout request is delivered.
    ui->verticalLayoutDistorsor->activate();

    // Every case sets all four boxes, because their visibility is left over from the program or
    // slot shown before.
    switch (slot2) {
    case 1:
        ui->groupBoxModulation->hide();
        ui->groupBoxRotor->hide();
        ui->groupBoxWah->show();
        ui->groupBoxTremolo->hide();
        break;
    case 2:
        ui->groupBoxModulation->hide();
        ui->groupBoxRotor->hide();
        ui->groupBoxWah->hide();
        ui->groupBoxTremolo->show();
        break;
    default:
        ui->groupBoxModulation->show();
        // The rotor box belongs to the modulation effect and appears beside it only for the rotary
        // type, so the slot alone does not decide it.
        ui->groupBoxRotor->setVisible(byteAt(ModType) == ModTypeRotary);
        ui->groupBoxWah->hide();
        ui->groupBoxTremolo->hide();
        break;
    }
    ui->verticalLayoutModulation->activate();
}

void ZorForm::updateInsertCompressor()
{
    // Any nonzero byte counts as on.
    const bool on = byteAt(CompressorOn);
    setChecked(ui->compressorOnOffCheckBox, on);
    // The values are written even when the effect is off, so the disabled dials still show what
    // the program holds.
    setDial(ui->compressorAttackDial, u16At(CompressorOn + 1));
    setDial(ui->compressorReleaseDial, u16At(CompressorOn + 3));
    setDial(ui->compressorMakeUpGainDial, u16At(CompressorOn + 9));
    setDial(ui->compressorRatioDial, u16At(CompressorOn + 5));
    setDial(ui->compressorThresholdDial, u16At(CompressorOn + 7));
    // The on/off check box is left out of the list on purpose: disabled along with the rest, it
    // could not be used to switch the effect on again. The other insert effects follow the same
    // rule.
    enableAll({ui->compressorAttackDial, ui->compressorReleaseDial, ui->compressorMakeUpGainDial,
               ui->compressorRatioDial, ui->compressorThresholdDial, ui->compressorAttackLabel,
               ui->compressorReleaseLabel, ui->compressorMakeUpGainLabel, ui->compressorRatioLabel,
               ui->compressorThresholdLabel},
              on);
}

void ZorForm::updateInsertDistorsor()
{
    const bool on = byteAt(DistorsorOn);
    setChecked(ui->distorsorOnOffCheckBox, on);
    setIndex(ui->distorsorTypeComboBox, byteAt(DistorsorOn + 1));
    // The dials are not written in byte order, so the offset alone ties a dial to its field:
    // bright in is +4 (317), bright out +6 (319), drive +2 (315).
    setDial(ui->distorsorBrightInDial, u16At(DistorsorOn + 4));
    setDial(ui->distorsorBrightOutDial, u16At(DistorsorOn + 6));
    setDial(ui->distorsorDriveDial, u16At(DistorsorOn + 2));
    setDial(ui->distorsorLevelDial, u16At(DistorsorOn + 8));
    enableAll({ui->distorsorTypeComboBox, ui->distorsorBrightInDial, ui->distorsorBrightOutDial,
               ui->distorsorDriveDial, ui->distorsorLevelDial, ui->distorsorTypeLabel, ui->distorsorDriveLabel,
               ui->distorsorBrighthInLabel, ui->distorsorBrightOutLabel, ui->distorsorLevelLabel},
              on);
}

void ZorForm::updateInsertHqDistorsor()
{
    const bool on = byteAt(HqDistorsorOn);
    setChecked(ui->hqDistorsorCheckBox, on);
    // These fields are read with byteAt. Reading one with u16At would mix in the neighbouring
    // field, since they are packed one byte apart.
    setChecked(ui->hqDistorsorBoostCheckBox, byteAt(HqDistorsorOn + 2));
    setIndex(ui->hqDistorsorTypeComboBox, byteAt(HqDistorsorOn + 3));
    setDial(ui->hqDistorsorBiasDial, byteAt(HqDistorsorOn + 1));
    setDial(ui->hqDistorsorBrightnessDial, byteAt(HqDistorsorOn + 5));
    setDial(ui->hqDistorsorDriveDial, byteAt(HqDistorsorOn + 4));
    setDial(ui->hqDistorsorLevelDial, byteAt(HqDistorsorOn + 6));
    enableAll({ui->hqDistorsorBoostCheckBox, ui->hqDistorsorTypeComboBox, ui->hqDistorsorBiasDial,
               ui->hqDistorsorBrightnessDial, ui->hqDistorsorDriveDial, ui->hqDistorsorLevelDial,
               ui->hqDistorsorTypeLabel, ui->hqDistorsorBiasLabel, ui->hqDistorsorDriveLabel,
               ui->hqDistorsorBrightnessLabel, ui->hqDistorsorLevelLabel},
              on);
}

void ZorForm::updateInsertDelay()
{
    const bool on = byteAt(DelayOn);
    setChecked(ui->delayOnOffCheckBox, on);
    setIndex(ui->delayTypeComboBox, byteAt(DelayOn + 1));
    setDial(ui->delayCutoffDial, u16At(DelayOn + 4));
    setDial(ui->delayTimeDial, u16At(DelayOn + 6));
    setDial(ui->delayFeedbackDial, u16At(DelayOn + 8));
    setDial(ui->delayDampingDial, u16At(DelayOn + 10));
    // The level is the first u16 of the block, directly after the type byte, although its dial is
    // written last.
    setDial(ui->delayLevelDial, u16At(DelayOn + 2));
    enableAll({ui->delayTypeComboBox, ui->delayCutoffDial, ui->delayTimeDial, ui->delayFeedbackDial,
               ui->delayDampingDial, ui->delayLevelDial, ui->delayTypeLabel, ui->delayCutoffLabel,
               ui->delayTimeLabel, ui->delayFeedbackLabel, ui->delayDampingLabel, ui->delayLavelLabel},
              on);
}

void ZorForm::updateInsertEq()
{
    // Collects the widgets of one band so that the loops below can treat the four bands alike. The
    // initialisers are positional: dials come as frequency, Q, gain, but labels as gain,
    // frequency, Q. Swapping two dials or two labels would still compile and would show values on
    // the wrong control.
    struct Band
    {
        QComboBox *type;
        QMyDial *frequency;
        QMyDial *q;
        QMyDial *gain;
        QLabel *gainLabel;
        QLabel *frequencyLabel;
        QLabel *qLabel;
    };
    // The array index is the band number b used in the program offsets and in the plot, so the
    // order low, mid low, mid high, high must stay.
    const Band bands[4] = {
        {ui->eqLowBandComboBox, ui->eqLowBandFreqDial, ui->eqLowBandQDial, ui->eqLowBandGainDial,
         ui->eqLowBandGainLabel, ui->eqLowBandFreqLabel, ui->eqLowBandQLabel},
        {ui->eqMidLowBandComboBox, ui->eqMidLowBandFreqDial, ui->eqMidLowBandQDial, ui->eqMidLowBandGainDial,
         ui->eqMidLowBandGainLabel, ui->eqMidLowBandFreqLabel, ui->eqMidLowBandQLabel},
        {ui->eqMidHighBandComboBox, ui->eqMidHighBandFreqDial, ui->eqMidHighBandQDial, ui->eqMidHighBandGainDial,
         ui->eqMidHighBandGainLabel, ui->eqMidHighBandFreqLabel, ui->eqMidHighBandQLabel},
        {ui->eqHighBandComboBox, ui->eqHighBandFreqDial, ui->eqHighBandQDial, ui->eqHighBandGainDial,
         ui->eqHighBandGainLabel, ui->eqHighBandFreqLabel, ui->eqHighBandQLabel},
    };
    const bool on = byteAt(EqOn);

    // The plot is disabled and enabled with the equaliser and then given its
    // bands: one replot for all of it.
    const QMyParametricEqPlot::ReplotBatch plotBatch(ui->parametricEqPlot);

    setChecked(ui->eqOnOffCheckBox, on);
    for (int b = 0; b < 4; ++b)
        refresh::setByData(bands[b].type, byteAt(EqBandType + b));
    for (int b = 0; b < 4; ++b) {
        setDial(bands[b].frequency, u16At(EqBandFrequency + 2 * b));
        setDial(bands[b].q, u16At(EqBandQ + 2 * b));
        setDial(bands[b].gain, u16At(EqBandGain + 2 * b));
    }
    // The type boxes depend on the switch alone. A band of type Off must keep its box enabled, or
    // it could not be given another type.
    for (const Band &band : bands)
        band.type->setEnabled(on);
    for (int b = 0; b < 4; ++b) {
        // With the equaliser on, type 3 (Low Shelf) enables gain and frequency but not Q; type 0
        // enables none of the three. With it off, the type makes no difference and all are
        // disabled.
        const BandControls uses = bandControls(byteAt(EqBandType + b));
        bands[b].gainLabel->setEnabled(on && uses.gain);
        bands[b].gain->setEnabled(on && uses.gain);
        bands[b].frequencyLabel->setEnabled(on && uses.frequency);
        bands[b].frequency->setEnabled(on && uses.frequency);
        bands[b].qLabel->setEnabled(on && uses.q);
        bands[b].q->setEnabled(on && uses.q);
    }
    enableAll({ui->eqLowBandTypeLabel, ui->eqMidLowBandTypeLabel, ui->eqMidHighBandTypeLabel,
               ui->eqHighBandTypeLabel, ui->eqResetButton, ui->eqEditButton, ui->parametricEqPlot},
              on);

    // This runs while plotBatch is still alive, so the band changes made there fall into the same
    // batch; the batch ends when the method returns.
    updateEqPlot();
}

// Feeds the plot from the program bytes rather than from the dials, so it does not depend on the
// dials having been refreshed first.
void ZorForm::updateEqPlot()
{
    QMyParametricEqPlot *plot = ui->parametricEqPlot;
    for (int b = 0; b < 4; ++b) {
        // The 14-bit field is converted from 0..16383 to the plot's own scale: 20 to 20000 for
        // frequency, -24 to 24 for gain and 0.1 to 16 for Q, whose lower end is above zero.
        plot->setBandFrequency(b, mapRange(u16At(EqBandFrequency + 2 * b), 0, FieldMax, 20.0, 20000.0), false);
        plot->setBandGain(b, mapRange(u16At(EqBandGain + 2 * b), 0, FieldMax, -24.0, 24.0), false);
        plot->setBandQ(b, mapRange(u16At(EqBandQ + 2 * b), 0, FieldMax, 0.1, 16.0), false);

        // The plot type whose module code the band holds; all-pass for none.
        int type = QMyParametricEq::AllPassFilter;
        // eqIndexMap goes from plot type to module code, the opposite of what is needed, so its
        // values are searched and the key taken. The first match wins.
        for (auto it = eqIndexMap.cbegin(); it != eqIndexMap.cend(); ++it) {
            if (it.value() == byteAt(EqBandType + b)) {
                type = it.key();
                break;
            }
        }
        plot->setBandType(b, type, false);
    }
    // The setters above were told false for each band; this one call after the loop covers all
    // four.
    plot->updateAllBands();
}

void ZorForm::updateInsertMod()
{
    const bool on = byteAt(ModOn);
    // Kept in a variable because the type decides three things below: the item shown, the controls
    // enabled and whether the rotor box is visible.
    const int type = byteAt(ModType);

    setChecked(ui->modOnOffCheckBox, on);
    setIndex(ui->modTypeComboBox, type);
    setIndex(ui->modWaveComboBox, byteAt(ModWave));
    setChecked(ui->modSlowFastCheckBox, byteAt(RotorFast));
    ui->modRateLed->setEnabled(on);

    setDial(ui->modDryWetDial, u16At(ModDryWet));
    setDial(ui->modDepthDial, u16At(ModDryWet + 2));
    setDial(ui->modRateDial, u16At(ModDryWet + 4));
    setDial(ui->modDelayDial, u16At(ModDryWet + 6));
    setDial(ui->modFeedbackDial, u16At(ModDryWet + 8));
    // The rotor dials are filled for every type, so they already hold the program's values when
    // the type becomes rotary.
    setDial(ui->modFastRateDial, u16At(RotorFastRate));
    setDial(ui->modAccelerationTimeDial, u16At(RotorFastRate + 2));
    setDial(ui->modBrakeTimeDial, u16At(RotorFastRate + 4));
    setDial(ui->modDirectovityDial, u16At(RotorFastRate + 6));
    setDial(ui->modMicAngleDial, byteAt(MicAngle));

    // The controls each type uses; a type above the rotary leaves them as
    // they are.
    if (type <= ModTypeRotary) {
        // Chorus (0) uses wave, dry/wet and delay; vibrato (1) only the wave; flanger (2) all
        // four; phaser (3) wave, dry/wet and feedback; rotary (4) none of them but the rotor
        // controls. Depth and rate are not listed, as they follow the switch alone further down.
        const bool wave = type != 4;
        const bool dryWet = type == 0 || type == 2 || type == 3;
        const bool delay = type == 0 || type == 2;
        const bool feedback = type == 2 || type == 3;
        const bool rotor = type == 4;
        enableAll({ui->modWaveLabel, ui->modWaveComboBox}, on && wave);
        enableAll({ui->modDryWetLabel, ui->modDryWetDial}, on && dryWet);
        enableAll({ui->modDelayLabel, ui->modDelayDial}, on && delay);
        enableAll({ui->modFeedbackLabel, ui->modFeedbackDial}, on && feedback);
        enableAll({ui->modFastRateDial, ui->modAccelerationTimeDial, ui->modBrakeTimeDial, ui->modDirectovityDial,
                   ui->modMicAngleDial, ui->modFastRateLabel, ui->modAccelerationTimeLabel, ui->modBrakeTimeLabel,
                   ui->modDirectivityLabel, ui->modMicAngleLabel, ui->modSlowFastCheckBox, ui->modFastRateLed},
                  on && rotor);
    }

    // Visibility rests on two bytes, the slot choice and the modulation type, which is why it is
    // set here as well as in updateEffectsSlotConfiguration.
    ui->groupBoxRotor->setVisible((byteAt(InsertSlots) >> 4) == 0 && type == ModTypeRotary);

    // Placed outside the type test, so the type box stays usable with an unknown type and a known
    // one can be chosen.
    enableAll({ui->modTypeLabel, ui->modTypeComboBox, ui->modDepthLabel, ui->modDepthDial, ui->modRateLabel,
               ui->modRateDial},
              on);

    // The display is repainted once, with the window's next paint; a wave
    // without a drawn shape keeps the shape and is repainted with the new
    // values.
    QMyLfoPlot *plot = ui->modLfoPlot;
    // The plot gets shares of 0..1 where the dials got the raw fields: a depth of 16383 arrives
    // here as 1.0.
    plot->setDepth(share(ModDryWet + 2), false);
    plot->setRate(share(ModDryWet + 4), false);
    plot->setDelay(share(ModDryWet + 6), false);
    switch (byteAt(ModWave)) {
    case 0: plot->setShape(QMyLfoPlot::LfoTriangle, false); break;
    // Waves 1 and 2 are separate items in the wave box but share one drawn shape.
    case 1:
    case 2: plot->setShape(QMyLfoPlot::LfoSine, false); break;
    default: break;
    }
    plot->update();
    plot->setEnabled(on);
}

void ZorForm::updateInsertTremolo()
{
    const bool on = byteAt(TremoloOn);
    setChecked(ui->tremoloOnOffCheckBox, on);
    setIndex(ui->tremoloTypeComboBox, byteAt(TremoloOn + 1));
    setIndex(ui->tremoloShapeComboBox, byteAt(TremoloOn + 2));
    setDial(ui->tremoloDepthDial, u16At(TremoloOn + 3));
    setDial(ui->tremoloRateDial, u16At(TremoloOn + 5));
    // No tremolo type or shape restricts the other controls, so the switch alone decides for the
    // whole group, including the rate LED.
    enableAll({ui->tremoloTypeComboBox, ui->tremoloShapeComboBox, ui->tremoloDepthDial, ui->tremoloRateDial,
               ui->tremoloTypeLabel, ui->tremoloShapeLabel, ui->tremoloDepthLabel, ui->tremoloRateLabel,
               ui->tremoloRateLed},
              on);

    // Repainted once, with the window's next paint.
    QMyLfoPlot *plot = ui->tremoloLfoPlot;
    plot->setDepth(share(TremoloOn + 3), false);
    plot->setRate(share(TremoloOn + 5), false);
    // Shape codes differ from the modulation's wave codes: 1 is a square here but a sine there, so
    // the two switches cannot be merged.
    switch (byteAt(TremoloOn + 2)) {
    case 0: plot->setShape(QMyLfoPlot::LfoTriangle, false); break;
    case 1: plot->setShape(QMyLfoPlot::LfoSquare, false); break;
    default: break;
    }
    plot->update();
    plot->setEnabled(on);
}

void ZorForm::updateInsertWah()
{
    const bool on = byteAt(WahOn);
    setChecked(ui->wahOnOffCheckBox, on);
    setIndex(ui->wahTypeComboBox, byteAt(WahOn + 1));
    setIndex(ui->wahFilterComboBox, byteAt(WahOn + 2));
    setDial(ui->wahFreqDial, u16At(WahOn + 3));
    setDial(ui->wahResonanceDial, u16At(WahOn + 5));
    setDial(ui->wahSensitivityDial, u16At(WahOn + 7));
    setDial(ui->wahDecayDial, u16At(WahOn + 9));
    setDial(ui->wahLfoAmountDial, u16At(WahOn + 11));
    setDial(ui->wahLfoRateDial, u16At(WahOn + 13));

    // The LFO pair and the sensitivity/decay pair exclude each other. Each branch sets both
    // groups, since the one not in use may still be enabled from the type shown before.
    if (byteAt(WahOn + 1) == WahTypeLfo) {
        enableAll({ui->wahLfoAmountDial, ui->wahLfoRateDial, ui->wahLfoAmountLabel, ui->wahLfoRateLabel}, on);
        enableAll({ui->wahSensitivityLabel, ui->wahDecayLabel, ui->wahSensitivityDial, ui->wahDecayDial}, false);
        enableAll({ui->wahLfoPlot, ui->wahLfoRateLed}, on);
    } else {
        enableAll({ui->wahSensitivityLabel, ui->wahDecayLabel, ui->wahSensitivityDial, ui->wahDecayDial}, on);
        enableAll({ui->wahLfoAmountDial, ui->wahLfoRateDial, ui->wahLfoAmountLabel, ui->wahLfoRateLabel,
                   ui->wahLfoPlot, ui->wahLfoRateLed},
                  false);
    }
    // These controls serve every wah type, so they follow the switch only.
    enableAll({ui->wahFilterComboBox, ui->wahFreqDial, ui->wahResonanceDial, ui->wahFilterLabel, ui->wahFreqLabel,
               ui->wahResonanceLabel, ui->wahTypeLabel, ui->wahTypeComboBox},
              on);

    // Repainted once, with the window's next paint.
    ui->wahLfoPlot->setDepth(share(WahOn + 11), false);
    ui->wahLfoPlot->setRate(share(WahOn + 13), false);
    // Only depth and rate are handed over; the plot keeps whatever shape it already has.
    ui->wahLfoPlot->update();
}

void ZorForm::updateChorus()
{
    // Here the switch byte only decides which controls are enabled; no check box is written for it
    // in this slot, and the same holds for the reverb.
    const bool on = byteAt(ChorusOn);
    setDial(ui->chorusLevelDial, byteAt(ChorusOn + 8));
    setDial(ui->chorusRateDial, byteAt(ChorusOn + 6));
    setDial(ui->chorusDepthDial, byteAt(ChorusOn + 7));
    setDial(ui->chorusDelayDial, byteAt(ChorusOn + 5));
    setDial(ui->chorusFeedbackDial, byteAt(ChorusOn + 4));
    setDial(ui->chorusPreLpFilterDial, byteAt(ChorusOn + 3));
    setIndex(ui->chorusTypeComboBox, byteAt(ChorusOn + 2));
    setIndex(ui->chorusWaveComboBox, byteAt(ChorusOn + 1));
    enableAll({ui->chorusTypeComboBox, ui->chorusTypeLabel, ui->chorusWaveComboBox, ui->chorusWaveLabel,
               ui->chorusLevelDial, ui->chorusLevelLabel, ui->chorusRateDial, ui->chorusRateLabel,
               ui->chorusDepthDial, ui->chorusDepthLabel, ui->chorusDelayDial, ui->chorusDelayLabel,
               ui->chorusFeedbackDial, ui->chorusFeedbackLabel, ui->chorusPreLpFilterDial,
               ui->chorusPreLpFilterLabel},
              on);
}

void ZorForm::updateReverb()
{
    const bool on = byteAt(ReverbOn);
    // The type sits after size and high damping, at +3 (440). It is needed both for the type box
    // and for the choice between pre-delay and feedback below.
    const int type = byteAt(ReverbOn + 3);

    setDial(ui->reverbLevelDial, byteAt(ReverbOn + 12));
    setDial(ui->reverbTimeDial, byteAt(ReverbOn + 9));
    setDial(ui->reverbHDampDial, byteAt(ReverbOn + 2));
    setDial(ui->reverbPreHpFilterDial, byteAt(ReverbOn + 6));
    setDial(ui->reverbPreLPFilterDial, byteAt(ReverbOn + 5));
    setDial(ui->reverbHighShelfFreqDial, byteAt(ReverbOn + 8));
    setDial(ui->reverbHighShelfGainDial, byteAt(ReverbOn + 7));
    // Pre-delay and feedback have a byte each (+11 and +10), so both dials are filled whatever the
    // type; only their enabling depends on it.
    setDial(ui->reverbPreDelayTimeDial, byteAt(ReverbOn + 11));
    setDial(ui->reverbFeedbackDial, byteAt(ReverbOn + 10));
    setIndex(ui->reverbTypeComboBox, type);
    setIndex(ui->reverbSizeComboBox, byteAt(ReverbOn + 1));
    enableAll({ui->reverbTypeComboBox, ui->reverbTypeLabel, ui->reverbSizeComboBox, ui->reverbSizeLabel,
               ui->reverbLevelDial, ui->reverbLevelLabel, ui->reverbTimeDial, ui->reverbTimeLabel,
               ui->reverbHDampDial, ui->reverbHDampLabel, ui->reverbPreHpFilterDial, ui->reverbPreHpFilterLabel,
               ui->reverbPreLPFilterDial, ui->reverbPreLPFilterLabel, ui->reverbHighShelfFreqDial,
               ui->reverbHighShelfFreqLabel, ui->reverbHighShelfGainDial, ui->reverbHighShelfGainLabel},
              on);

    // The delay types have a feedback instead of a pre-delay.
    const bool delayType = type == 6 || type == 7;
    // With the reverb on, type 6 enables feedback and disables pre-delay, while type 0 does the
    // reverse. With it off, both conditions are false and both pairs are disabled.
    enableAll({ui->reverbPreDelayTimeDial, ui->reverbPreDelayTimeLabel}, on && !delayType);
    enableAll({ui->reverbFeedbackDial, ui->reverbFeedbackLabel}, on && delayType);

    enableAll({ui->reverbTypeComboBox, ui->reverbSizeComboBox, ui->reverbTypeLabel, ui->reverbSizeLabel}, on);
}
