// Control routing tables: the set-up of the dials, check boxes, range fields, range sliders,
// drawbars and the equaliser plot.
//
// Every table below is data, one row per control; the controls are named through the form
// (a pointer to the member of Ui_ZorForm), so a misspelt control does not compile. The
// handlers of zorform_editing.cpp read the addresses these tables put into the hash tables.

#include "zorform.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPen>
#include <QSlider>

#include <optional>
#include <utility>

#include "modulecommands.h"
#include "qmydial.h"
#include "qmyparametriceqplot.h"
#include "qmyrangeslider.h"
#include "zorformui.h"
#include "zorform_routingtables.h"

using U = Ui_ZorForm;

namespace {

// A com number has meaning only together with its command: 40 under Var belongs to
// modOnOffCheckBox, while 40 under Organ belongs to organShiftDial. Pick the command first when
// adding a row.
constexpr uint8_t Var = ComVariation;         // voice, effect and set-up parameters
constexpr uint8_t Organ = ComOrganVariation;  // organ and rotary parameters
// Zero can't mark an unused cell, since 0 is a real part, a real drawbar and a real equaliser
// band. The same marker serves the part and the dato column.
constexpr uint8_t None = 0xFF;                // no part, no index

// ---------------------------------------------------------------------------------------------
// Dial set-up: range, single step, drawing mode, displayed scale, decimals, suffix. An empty
// cell keeps the dial's own default (0..127, step 1, Normal, 0.0..127.0, no decimals, no suffix).
// ---------------------------------------------------------------------------------------------

struct DialLook
{
    // The fields are optional because zero is a valid setting: Range{0, 4} has to differ from
    // "leave the dial alone". applyLook tests whether a value is present, not what it is.
    std::optional<std::pair<int, int>> range;
    std::optional<int> singleStep;
    std::optional<QMyDial::Mode> mode;
    std::optional<std::pair<double, double>> scale;
    std::optional<uchar> decimals;
    // This is a bare pointer, so it has to refer to text that outlives the look, as the string
    // literals below do. A null pointer means no suffix, whereas an empty literal would be applied
    // as an empty suffix.
    const char *suffix = nullptr;  // UTF-8
};

using Range = std::pair<int, int>;
using Scale = std::pair<double, double>;
// A short name that keeps the mode column of the looks narrow.
constexpr QMyDial::Mode Centered = QMyDial::Centered;
// The upper end is 2^14 - 1. The addresses of these dials have offset 0 and sign +1, so the dial
// range is also the parameter range.
constexpr Range Wide{0, 16383};  // the 14-bit parameters of the insert effects
// 127 divides the wide range exactly: 129 steps of 127 make 16383, so single steps from 0 land on
// the upper end without a remainder.
constexpr int WideStep = 127;

//                              range          step      mode      displayed scale     dec  suffix
const DialLook Shift         {Range{-48, 48}, {},       Centered, Scale{-48.0, 48.0}, {}, nullptr};
// The range has to agree with offset 64 in the tuneDial rows: -64 + 64 = 0 and 63 + 64 = 127.
// Changing one without the other would move the result out of 0..127.
const DialLook Tune          {Range{-64, 63}, {},       Centered, Scale{-64.0, 63.0}, {}, nullptr};
// The range mirrors that of Tune because the pan addresses carry sign -1. With offset 64, the left
// end gives 64 - (-63) = 127 and the right end gives 64 - 64 = 0. A range of -64..63 would reach
// 128.
const DialLook Pan           {Range{-63, 64}, {},       Centered, {},                 {}, nullptr};
const DialLook Plain14       {Wide,           WideStep, {},       {},                 {}, nullptr};
const DialLook CompAttack    {Wide,           WideStep, {},       Scale{0.96, 120.0}, 1,  "\nms"};
const DialLook CompRelease   {Wide,           WideStep, {},       Scale{0.015, 6.0},  1,  "\ns"};
const DialLook CompMakeUp    {Wide,           WideStep, {},       Scale{0.0, 18.0},   1,  "\ndB"};
const DialLook DryWet        {Wide,           WideStep, {},       Scale{0.0, 100.0},  {}, "\n%"};
// The scale runs downwards on purpose of the pairing: dial value 0 belongs to 5.8 s and 16383 to
// 0.2 s, so a higher value shows a shorter time. Sorting the two ends would reverse the reading.
const DialLook RotorTime     {Wide,           WideStep, {},       Scale{5.8, 0.2},    1,  "\ns"};
const DialLook WahDecay      {Wide,           WideStep, {},       Scale{0.01, 5.0},   1,  "\ns"};
const DialLook EqFreq        {Wide,           WideStep, {},       Scale{20.0, 20000.0}, {}, "\nHz"};
const DialLook EqQ           {Wide,           WideStep, {},       Scale{0.1, 16.0},   1,  nullptr};
// Centered suits a scale that is symmetrical about zero, here -24 to +24 dB, although the dial's
// own range still starts at 0.
const DialLook EqGain        {Wide,           WideStep, Centered, Scale{-24.0, 24.0}, 1,  "\ndB"};
// Five positions, 0 to 4, cover 0 to 180 degrees, which is 45 degrees a position on an even scale.
// The suffix is not ASCII, so this source has to stay encoded in UTF-8 for applyLook to decode it
// properly.
const DialLook MicAngle      {Range{0, 4},    {},       {},       Scale{0.0, 180.0},  {}, "°"};
const DialLook PreLp         {Range{0, 7},    {},       {},       {},                 {}, nullptr};
// Only the display differs here; the range cell is empty, so the dial keeps 0..127 and its two
// ends read 0.8 and 3.0 kHz.
const DialLook ShelfFreq     {{},             {},       {},       Scale{0.8, 3.0},    1,  "\nkHz"};
const DialLook PreHp         {{},             {},       {},       Scale{0.0, 1.0},    1,  "\nkHz"};

// Ties one dial to a look that several dials may share, so editing a look changes each dial that
// points to it.
struct DialLookRow
{
    // A member pointer holds no object, which lets the table exist before the form does. It is
    // resolved with ui->* in setupDials, when the widgets have to be there.
    QMyDial *U::*dial;
    const DialLook *look;
    // The number indexes eqBandColours and matches the dato of the same dial in dialRows. Any
    // negative value means that no colour is set.
    int band = -1;  // an equaliser band 0..3 rings the dial in the band's colour
};

// A dial without a row here keeps its defaults, as volDial1 does. A dial whose address has a
// nonzero offset needs a row, since its range has to go below zero.
const DialLookRow dialLooks[] = {
    {&U::organShiftDial, &Shift}, {&U::shiftDial1, &Shift}, {&U::shiftDial2, &Shift}, {&U::shiftDial3, &Shift},
    {&U::tuneDial1, &Tune}, {&U::tuneDial2, &Tune}, {&U::tuneDial3, &Tune},
    {&U::panDial1, &Pan}, {&U::panDial2, &Pan}, {&U::panDial3, &Pan},
    {&U::insertGainDial, &Plain14}, {&U::insertLevelDial, &Plain14}, {&U::insertReverbDial, &Plain14},
    {&U::insertChorusDial, &Plain14}, {&U::compressorRatioDial, &Plain14},
    {&U::compressorThresholdDial, &Plain14}, {&U::distorsorBrightInDial, &Plain14},
    {&U::distorsorBrightOutDial, &Plain14}, {&U::distorsorDriveDial, &Plain14},
    {&U::distorsorLevelDial, &Plain14}, {&U::modDepthDial, &Plain14}, {&U::modRateDial, &Plain14},
    {&U::modDelayDial, &Plain14}, {&U::modFeedbackDial, &Plain14}, {&U::modFastRateDial, &Plain14},
    {&U::modDirectovityDial, &Plain14}, {&U::wahFreqDial, &Plain14}, {&U::wahResonanceDial, &Plain14},
    {&U::wahSensitivityDial, &Plain14}, {&U::wahLfoAmountDial, &Plain14}, {&U::wahLfoRateDial, &Plain14},
    {&U::tremoloDepthDial, &Plain14}, {&U::tremoloRateDial, &Plain14}, {&U::delayCutoffDial, &Plain14},
    {&U::delayTimeDial, &Plain14}, {&U::delayFeedbackDial, &Plain14}, {&U::delayDampingDial, &Plain14},
    {&U::delayLevelDial, &Plain14},
    {&U::compressorAttackDial, &CompAttack},
    {&U::compressorReleaseDial, &CompRelease},
    {&U::compressorMakeUpGainDial, &CompMakeUp},
    {&U::modDryWetDial, &DryWet},
    {&U::modAccelerationTimeDial, &RotorTime}, {&U::modBrakeTimeDial, &RotorTime},
    {&U::wahDecayDial, &WahDecay},
    {&U::eqLowBandFreqDial, &EqFreq, 0}, {&U::eqMidLowBandFreqDial, &EqFreq, 1},
    {&U::eqMidHighBandFreqDial, &EqFreq, 2}, {&U::eqHighBandFreqDial, &EqFreq, 3},
    {&U::eqLowBandQDial, &EqQ, 0}, {&U::eqMidLowBandQDial, &EqQ, 1},
    {&U::eqMidHighBandQDial, &EqQ, 2}, {&U::eqHighBandQDial, &EqQ, 3},
    {&U::eqLowBandGainDial, &EqGain, 0}, {&U::eqMidLowBandGainDial, &EqGain, 1},
    {&U::eqMidHighBandGainDial, &EqGain, 2}, {&U::eqHighBandGainDial, &EqGain, 3},
    {&U::modMicAngleDial, &MicAngle},
    {&U::reverbPreLPFilterDial, &PreLp},
    {&U::reverbHighShelfFreqDial, &ShelfFreq},
    {&U::reverbPreHpFilterDial, &PreHp},
};

// The nine GM reverb dials start here; they are set without a change signal.
struct DialStart
{
    // The same row type is used twice, for gmReverbStarts and for the code table in gmReverbCode,
    // so both name their dials in the same way.
    QMyDial *U::*dial;
    // A start position in gmReverbStarts, but a parameter number in gmReverbCode.
    int value;
};

// These dials have no row in dialLooks, so the positions refer to the default range 0..127: 64 is
// about the middle and 127 the upper end. The same nine dials appear at the end of dialRows and in
// gmReverbCode; a dial added to one list belongs in the other two.
const DialStart gmReverbStarts[] = {
    {&U::reverbGmTimeDial, 64},          {&U::reverbGmHDampDial, 64},
    {&U::reverbGmPreHpFilterDial, 0},    {&U::reverbGmPreLPFilterDial, 127},
    {&U::reverbGmHighShelfFreqDial, 127}, {&U::reverbGmHighShelfGainDial, 64},
    {&U::reverbGmPreDelayTimeDial, 0},   {&U::reverbGmErDial, 64},
    {&U::reverbGmLevelDial, 64},
};

// ---------------------------------------------------------------------------------------------
// The tables of addresses: {part, command, com, dato, offset, sign}.
// ---------------------------------------------------------------------------------------------

template <typename Control>
struct Row
{
    // The Control parameter fixes the widget class of a whole table, so a check box can't slip
    // into the dial table. The static_casts in the set-up methods rely on this.
    Control *U::*control;
    TParamAddress address;
};

// Dials with the same com are told apart by part or by dato. The shiftDial rows share com 3 and
// differ in part 0 to 2; the equaliser rows use com 37, 38 and 39 with the band in dato;
// mainVolDial and gmVolDial share com 21 with dato 4 and 5. Copying a row therefore means checking
// both columns. With offset 48, the shift range -48..48 becomes 0..96.
const Row<QMyDial> dialRows[] = {
    {&U::volDial1, {0, Var, 1, None, 0, +1}},
    {&U::volDial2, {1, Var, 1, None, 0, +1}},
    {&U::volDial3, {2, Var, 1, None, 0, +1}},
    {&U::reverbSendDial1, {0, Var, 2, None, 0, +1}},
    {&U::reverbSendDial2, {1, Var, 2, None, 0, +1}},
    {&U::reverbSendDial3, {2, Var, 2, None, 0, +1}},
    {&U::shiftDial1, {0, Var, 3, None, 48, +1}},
    {&U::shiftDial2, {1, Var, 3, None, 48, +1}},
    {&U::shiftDial3, {2, Var, 3, None, 48, +1}},
    {&U::tuneDial1, {0, Var, 4, None, 64, +1}},
    {&U::tuneDial2, {1, Var, 4, None, 64, +1}},
    {&U::tuneDial3, {2, Var, 4, None, 64, +1}},
    {&U::panDial1, {0, Var, 5, None, 64, -1}},
    {&U::panDial2, {1, Var, 5, None, 64, -1}},
    {&U::panDial3, {2, Var, 5, None, 64, -1}},
    {&U::chorusSendDial1, {0, Var, 6, None, 0, +1}},
    {&U::chorusSendDial2, {1, Var, 6, None, 0, +1}},
    {&U::chorusSendDial3, {2, Var, 6, None, 0, +1}},
    {&U::attackDial1, {0, Var, 11, None, 0, +1}},
    {&U::attackDial2, {1, Var, 11, None, 0, +1}},
    {&U::attackDial3, {2, Var, 11, None, 0, +1}},
    {&U::decayDial1, {0, Var, 12, None, 0, +1}},
    {&U::decayDial2, {1, Var, 12, None, 0, +1}},
    {&U::decayDial3, {2, Var, 12, None, 0, +1}},
    {&U::resoDial1, {0, Var, 13, None, 0, +1}},
    {&U::resoDial2, {1, Var, 13, None, 0, +1}},
    {&U::resoDial3, {2, Var, 13, None, 0, +1}},
    {&U::releaseDial1, {0, Var, 14, None, 0, +1}},
    {&U::releaseDial2, {1, Var, 14, None, 0, +1}},
    {&U::releaseDial3, {2, Var, 14, None, 0, +1}},
    {&U::cutOffDial1, {0, Var, 15, None, 0, +1}},
    {&U::cutOffDial2, {1, Var, 15, None, 0, +1}},
    {&U::cutOffDial3, {2, Var, 15, None, 0, +1}},
    {&U::dynFiltDial1, {0, Var, 16, None, 0, +1}},
    {&U::dynFiltDial2, {1, Var, 16, None, 0, +1}},
    {&U::dynFiltDial3, {2, Var, 16, None, 0, +1}},
    {&U::eqLowBandFreqDial, {None, Var, 37, 0, 0, +1}},
    {&U::eqMidLowBandFreqDial, {None, Var, 37, 1, 0, +1}},
    {&U::eqMidHighBandFreqDial, {None, Var, 37, 2, 0, +1}},
    {&U::eqHighBandFreqDial, {None, Var, 37, 3, 0, +1}},
    {&U::eqLowBandQDial, {None, Var, 38, 0, 0, +1}},
    {&U::eqMidLowBandQDial, {None, Var, 38, 1, 0, +1}},
    {&U::eqMidHighBandQDial, {None, Var, 38, 2, 0, +1}},
    {&U::eqHighBandQDial, {None, Var, 38, 3, 0, +1}},
    {&U::eqLowBandGainDial, {None, Var, 39, 0, 0, +1}},
    {&U::eqMidLowBandGainDial, {None, Var, 39, 1, 0, +1}},
    {&U::eqMidHighBandGainDial, {None, Var, 39, 2, 0, +1}},
    {&U::eqHighBandGainDial, {None, Var, 39, 3, 0, +1}},
    {&U::mainVolDial, {None, Var, 21, 4, 0, +1}},
    {&U::gmVolDial, {None, Var, 21, 5, 0, +1}},
    {&U::organShiftDial, {None, Organ, 40, None, 48, +1}},

    // Insert section, and the insert sends of the Edit page.
    {&U::insertGainDial, {None, Var, 80, None, 0, +1}},
    {&U::insertLevelDial, {None, Var, 75, None, 0, +1}},
    {&U::insertReverbDial, {None, Var, 77, None, 0, +1}},
    {&U::insertChorusDial, {None, Var, 78, None, 0, +1}},
    // Compressor.
    {&U::compressorAttackDial, {None, Var, 23, None, 0, +1}},
    {&U::compressorReleaseDial, {None, Var, 24, None, 0, +1}},
    {&U::compressorRatioDial, {None, Var, 25, None, 0, +1}},
    {&U::compressorThresholdDial, {None, Var, 26, None, 0, +1}},
    {&U::compressorMakeUpGainDial, {None, Var, 27, None, 0, +1}},
    // Distortion.
    {&U::distorsorBrightInDial, {None, Var, 30, None, 0, +1}},
    {&U::distorsorDriveDial, {None, Var, 31, None, 0, +1}},
    {&U::distorsorBrightOutDial, {None, Var, 32, None, 0, +1}},
    {&U::distorsorLevelDial, {None, Var, 33, None, 0, +1}},
    // Modulation and rotor.
    {&U::modDryWetDial, {None, Var, 43, None, 0, +1}},
    {&U::modDepthDial, {None, Var, 44, None, 0, +1}},
    {&U::modRateDial, {None, Var, 45, None, 0, +1}},
    {&U::modDelayDial, {None, Var, 46, None, 0, +1}},
    {&U::modFeedbackDial, {None, Var, 47, None, 0, +1}},
    {&U::modFastRateDial, {None, Var, 49, None, 0, +1}},
    {&U::modAccelerationTimeDial, {None, Var, 50, None, 0, +1}},
    {&U::modBrakeTimeDial, {None, Var, 51, None, 0, +1}},
    {&U::modDirectovityDial, {None, Var, 52, None, 0, +1}},
    {&U::modMicAngleDial, {None, Var, 53, None, 0, +1}},
    // Wah.
    {&U::wahFreqDial, {None, Var, 57, None, 0, +1}},
    {&U::wahResonanceDial, {None, Var, 58, None, 0, +1}},
    {&U::wahSensitivityDial, {None, Var, 59, None, 0, +1}},
    {&U::wahDecayDial, {None, Var, 60, None, 0, +1}},
    {&U::wahLfoAmountDial, {None, Var, 61, None, 0, +1}},
    {&U::wahLfoRateDial, {None, Var, 62, None, 0, +1}},
    // Tremolo.
    {&U::tremoloDepthDial, {None, Var, 66, None, 0, +1}},
    {&U::tremoloRateDial, {None, Var, 67, None, 0, +1}},
    // Delay.
    {&U::delayLevelDial, {None, Var, 70, None, 0, +1}},
    {&U::delayCutoffDial, {None, Var, 71, None, 0, +1}},
    {&U::delayTimeDial, {None, Var, 72, None, 0, +1}},
    {&U::delayFeedbackDial, {None, Var, 73, None, 0, +1}},
    {&U::delayDampingDial, {None, Var, 74, None, 0, +1}},
    // HQ distortion.
    {&U::hqDistorsorBiasDial, {None, Var, 82, None, 0, +1}},
    {&U::hqDistorsorDriveDial, {None, Var, 85, None, 0, +1}},
    {&U::hqDistorsorBrightnessDial, {None, Var, 86, None, 0, +1}},
    {&U::hqDistorsorLevelDial, {None, Var, 87, None, 0, +1}},
    // Reverb.
    {&U::reverbHDampDial, {None, Var, 90, None, 0, +1}},
    {&U::reverbHighShelfGainDial, {None, Var, 91, None, 0, +1}},
    {&U::reverbHighShelfFreqDial, {None, Var, 92, None, 0, +1}},
    {&U::reverbPreHpFilterDial, {None, Var, 93, None, 0, +1}},
    {&U::reverbTimeDial, {None, Var, 95, None, 0, +1}},
    {&U::reverbFeedbackDial, {None, Var, 96, None, 0, +1}},
    {&U::reverbPreDelayTimeDial, {None, Var, 97, None, 0, +1}},
    {&U::reverbPreLPFilterDial, {None, Var, 98, None, 0, +1}},
    {&U::reverbLevelDial, {None, Var, 99, None, 0, +1}},
    // Chorus.
    {&U::chorusPreLpFilterDial, {None, Var, 103, None, 0, +1}},
    {&U::chorusFeedbackDial, {None, Var, 104, None, 0, +1}},
    {&U::chorusDelayDial, {None, Var, 105, None, 0, +1}},
    {&U::chorusRateDial, {None, Var, 106, None, 0, +1}},
    {&U::chorusDepthDial, {None, Var, 107, None, 0, +1}},
    {&U::chorusLevelDial, {None, Var, 108, None, 0, +1}},

    // Organ page.
    {&U::organVolumeDial, {None, Organ, 1, None, 0, +1}},
    {&U::organKeyClickDial, {None, Organ, 10, None, 0, +1}},
    {&U::organReverbDial, {None, Organ, 11, None, 0, +1}},
    {&U::organChorusDial, {None, Organ, 12, None, 0, +1}},
    // Rotary page.
    {&U::organDirectSoundLevelDial, {None, Organ, 13, None, 0, +1}},
    {&U::organReflectionIntensityDial, {None, Organ, 14, None, 0, +1}},
    {&U::organReflectionDelayTimeDial, {None, Organ, 15, None, 0, +1}},
    // High rotor.
    {&U::organHighRotorVolumeDial, {None, Organ, 16, None, 0, +1}},
    {&U::organHighRotorHPDial, {None, Organ, 17, None, 0, +1}},
    {&U::organHighRotorSlowSpeedDial, {None, Organ, 18, None, 0, +1}},
    {&U::organHighRotorFastSpeedDial, {None, Organ, 19, None, 0, +1}},
    {&U::organHighRotorAccTimeDial, {None, Organ, 20, None, 0, +1}},
    {&U::organHighRotorDecTimeDial, {None, Organ, 21, None, 0, +1}},
    {&U::organHighRotorBrakeTimeDial, {None, Organ, 22, None, 0, +1}},
    {&U::organHighRotorAMDepthDial, {None, Organ, 23, None, 0, +1}},
    {&U::organHighRotorFMDepthDial, {None, Organ, 24, None, 0, +1}},
    {&U::organHighRotorDriveAmountDial, {None, Organ, 25, None, 0, +1}},
    {&U::organHighRotorDriveLPDial, {None, Organ, 26, None, 0, +1}},
    // Low rotor.
    {&U::organLowRotorVolumeDial, {None, Organ, 27, None, 0, +1}},
    {&U::organLowRotorLPDial, {None, Organ, 28, None, 0, +1}},
    {&U::organLowRotorSlowSpeedDial, {None, Organ, 29, None, 0, +1}},
    {&U::organLowRotorFastSpeedDial, {None, Organ, 30, None, 0, +1}},
    {&U::organLowRotorAccTimeDial, {None, Organ, 31, None, 0, +1}},
    {&U::organLowRotorDecTimeDial, {None, Organ, 32, None, 0, +1}},
    {&U::organLowRotorBrakeTimeDial, {None, Organ, 33, None, 0, +1}},
    {&U::organLowRotorAMDepthDial, {None, Organ, 34, None, 0, +1}},
    {&U::organLowRotorFMDepthDial, {None, Organ, 35, None, 0, +1}},
    {&U::organLowRotorDriveAmountDial, {None, Organ, 36, None, 0, +1}},
    {&U::organLowRotorDriveLPDial, {None, Organ, 37, None, 0, +1}},

    // GM reverb: the default address; the handler knows these dials by identity.
    {&U::reverbGmTimeDial, {}},
    {&U::reverbGmHDampDial, {}},
    {&U::reverbGmPreHpFilterDial, {}},
    {&U::reverbGmPreLPFilterDial, {}},
    {&U::reverbGmHighShelfFreqDial, {}},
    {&U::reverbGmHighShelfGainDial, {}},
    {&U::reverbGmPreDelayTimeDial, {}},
    {&U::reverbGmErDial, {}},
    {&U::reverbGmLevelDial, {}},
};
// A new dial needs a new row and a higher number here. The check counts rows, not distinct dials:
// with the same dial in two rows, the hash table would hold one entry for it, that of the later
// row.
static_assert(std::size(dialRows) == 144, "every dial of the form");

// The four morphing boxes share com 109, and the four rotary boxes share com 39. Their dato is a
// single bit, 1, 2, 4 or 8, not an index, so a set of them can be written as one sum: the first
// and third box give 1 + 4 = 5. A further box in such a group would need 16.
const Row<QCheckBox> checkBoxRows[] = {
    {&U::enableCheckBox1, {0, Var, 0, None, 0, +1}},
    {&U::enableCheckBox2, {1, Var, 0, None, 0, +1}},
    {&U::enableCheckBox3, {2, Var, 0, None, 0, +1}},
    {&U::insertCheckBox1, {0, Var, 18, None, 0, +1}},
    {&U::insertCheckBox2, {1, Var, 18, None, 0, +1}},
    {&U::insertCheckBox3, {2, Var, 18, None, 0, +1}},
    {&U::sustainCheckBox1, {0, Var, 19, None, 0, +1}},
    {&U::sustainCheckBox2, {1, Var, 19, None, 0, +1}},
    {&U::sustainCheckBox3, {2, Var, 19, None, 0, +1}},
    {&U::morphingOnOffCheckBox, {None, Var, 17, None, 0, +1}},
    {&U::morphingSustainCheckBox, {None, Var, 109, 1, 0, +1}},
    {&U::morphingModWheelCheckBox, {None, Var, 109, 2, 0, +1}},
    {&U::morphingAftertouchCheckBox, {None, Var, 109, 4, 0, +1}},
    {&U::morphingSustainToggleCheckBox, {None, Var, 109, 8, 0, +1}},
    {&U::compressorOnOffCheckBox, {None, Var, 22, None, 0, +1}},
    {&U::distorsorOnOffCheckBox, {None, Var, 28, None, 0, +1}},
    {&U::feedToRotaryCheckBox, {None, Var, 34, None, 0, +1}},
    {&U::eqOnOffCheckBox, {None, Var, 35, None, 0, +1}},
    {&U::modOnOffCheckBox, {None, Var, 40, None, 0, +1}},
    {&U::modSlowFastCheckBox, {None, Var, 48, None, 0, +1}},
    {&U::wahOnOffCheckBox, {None, Var, 54, None, 0, +1}},
    {&U::tremoloOnOffCheckBox, {None, Var, 63, None, 0, +1}},
    {&U::delayOnOffCheckBox, {None, Var, 68, None, 0, +1}},
    {&U::hqDistorsorCheckBox, {None, Var, 81, None, 0, +1}},
    {&U::hqDistorsorBoostCheckBox, {None, Var, 83, None, 0, +1}},
    {&U::organOnOffCheckBox, {None, Organ, 0, None, 0, +1}},
    {&U::organPercussionOnOffCheckBox, {None, Organ, 3, None, 0, +1}},
    {&U::organVibratoChorusOnOffCheckBox, {None, Organ, 7, None, 0, +1}},
    {&U::organDriveCheckBox, {None, Organ, 38, None, 0, +1}},
    {&U::organRotarySustainCheckBox, {None, Organ, 39, 1, 0, +1}},
    {&U::organRotaryModWheelCheckBox, {None, Organ, 39, 2, 0, +1}},
    {&U::organRotaryAftertouchCheckBox, {None, Organ, 39, 4, 0, +1}},
    {&U::organRotarySustainToggleCheckBox, {None, Organ, 39, 8, 0, +1}},
};
// Raise this number together with a new row, so that a row dropped by mistake stops the build.
static_assert(std::size(checkBoxRows) == 33, "every check box of the form");

// Codes 7 to 10 are the same ones that rangeSliderRows packs in pairs into com and dato: a field
// and the matching end of a slider address one parameter. A code changed here has to change there
// too.
const Row<QLineEdit> lineEditRows[] = {
    {&U::rangeLowLineEdit1, {0, Var, 7, None, 0, +1}},   // lowest key
    {&U::rangeLowLineEdit2, {1, Var, 7, None, 0, +1}},
    {&U::rangeLowLineEdit3, {2, Var, 7, None, 0, +1}},
    {&U::rangeHighLineEdit1, {0, Var, 8, None, 0, +1}},  // highest key
    {&U::rangeHighLineEdit2, {1, Var, 8, None, 0, +1}},
    {&U::rangeHighLineEdit3, {2, Var, 8, None, 0, +1}},
    {&U::veloLowLineEdit1, {0, Var, 9, None, 0, +1}},    // lowest velocity
    {&U::veloLowLineEdit2, {1, Var, 9, None, 0, +1}},
    {&U::veloLowLineEdit3, {2, Var, 9, None, 0, +1}},
    {&U::veloHighLineEdit1, {0, Var, 10, None, 0, +1}},  // highest velocity
    {&U::veloHighLineEdit2, {1, Var, 10, None, 0, +1}},
    {&U::veloHighLineEdit3, {2, Var, 10, None, 0, +1}},
};
// Three parts with four limits each make the twelve rows.
static_assert(std::size(lineEditRows) == 12, "the twelve range fields");

// com: the code of the lower end; dato: the code of the upper end.
const Row<QMyRangeSlider> rangeSliderRows[] = {
    {&U::rangeSlider1, {0, Var, 7, 8, 0, +1}},  // key range
    {&U::rangeSlider2, {1, Var, 7, 8, 0, +1}},
    {&U::rangeSlider3, {2, Var, 7, 8, 0, +1}},
    {&U::veloRangeSlider1, {0, Var, 9, 10, 0, +1}},  // velocity range
    {&U::veloRangeSlider2, {1, Var, 9, 10, 0, +1}},
    {&U::veloRangeSlider3, {2, Var, 9, 10, 0, +1}},
};
// Half as many rows as the fields, because one slider covers both the lower and the upper limit.
static_assert(std::size(rangeSliderRows) == 6, "the six range sliders");

// part: the drawbar index.
const Row<QSlider> drawbarRows[] = {
    {&U::drawbar1Slider, {0, Organ, 2, None, 0, +1}},
    {&U::drawbar2Slider, {1, Organ, 2, None, 0, +1}},
    {&U::drawbar3Slider, {2, Organ, 2, None, 0, +1}},
    {&U::drawbar4Slider, {3, Organ, 2, None, 0, +1}},
    {&U::drawbar5Slider, {4, Organ, 2, None, 0, +1}},
    {&U::drawbar6Slider, {5, Organ, 2, None, 0, +1}},
    {&U::drawbar7Slider, {6, Organ, 2, None, 0, +1}},
    {&U::drawbar8Slider, {7, Organ, 2, None, 0, +1}},
    {&U::drawbar9Slider, {8, Organ, 2, None, 0, +1}},
};
// The part is one less than the number in the control's name, so drawbar1Slider has 0 and
// drawbar9Slider has 8. All nine share com 2, which leaves part as the only thing that separates
// them.
static_assert(std::size(drawbarRows) == 9, "the nine drawbars");

// Releases the table the member holds and fills a new one, in the order of the rows.
template <typename Control, size_t N>
QHash<QObject *, TParamAddress> buildTable(Ui_ZorForm *ui, const Row<Control> (&rows)[N])
{
    // The table is built aside and returned whole; the caller's assignment then replaces the old
    // contents, so entries of an earlier set-up don't linger.
    QHash<QObject *, TParamAddress> table;
    // N comes from the array type, so the size follows the rows and the hash needn't grow while it
    // is filled.
    table.reserve(qsizetype(N));
    // Each member pointer is resolved against ui, so the form's widgets have to be created before
    // this runs. The key is the widget seen as a QObject, which allows one table type for every
    // kind of control.
    for (const Row<Control> &row : rows)
        table.insert(ui->*row.control, row.address);
    // The order of the rows is lost in the hash, so code that walks the table can't depend on it.
    return table;
}

// Calls a setter only for the cells that are filled. The setters that take a final false are left
// without an immediate redraw; setupDials ends with one update() for the whole dial, and another
// caller would have to do the same.
void applyLook(QMyDial *dial, const DialLook &look)
{
    // Tests for presence, so a range starting at 0 is applied too.
    if (look.range)
        dial->setRange(look.range->first, look.range->second, false);
    if (look.singleStep)
        dial->setSingleStep(*look.singleStep);
    if (look.mode)
        dial->setMode(*look.mode);
    // Independent of the range: a look can change the reading and keep the default 0..127, as
    // ShelfFreq does.
    if (look.scale)
        dial->setDisplayedRange(look.scale->first, look.scale->second, false);
    // An empty cell leaves the decimals as they are, while an explicit 0 would set them.
    if (look.decimals)
        dial->setDisplayedDecimals(*look.decimals, false);
    // Decoding as UTF-8 matters for the degree sign, which takes two bytes; read as Latin-1 it
    // would turn into two characters.
    if (look.suffix)
        dial->setSuffix(QString::fromUtf8(look.suffix), false);
}

} // namespace

// Indexed by band, from low to high. The dial rings and the curves of the plot both read this
// array, which keeps a band's dials and its curve in the same colour.
const Qt::GlobalColor eqBandColours[4] = {Qt::yellow, Qt::cyan, Qt::green, Qt::magenta};

// Looks and start values come before the connections, so on the first run nothing they emit can
// reach onDialValueChanged. The address table is also filled before connecting, so the slot has
// the addresses from its first call.
void ZorForm::setupDials()
{
    for (const DialLookRow &row : dialLooks) {
        QMyDial *dial = ui->*row.dial;
        applyLook(dial, *row.look);
        // Guards the array index: the default band of -1 must not reach eqBandColours.
        if (row.band >= 0)
            dial->setValueColor(QColor(eqBandColours[row.band]), false);
        // One redraw after the look and the ring colour are both in place.
        dial->update();
    }

    // Runs after the looks, and before dialMap is replaced and the signals are connected.
    for (const DialStart &start : gmReverbStarts)
        (ui->*start.dial)->setValue(start.value, true, false);

    // Includes the GM reverb dials, although their addresses are defaults: being in the table is
    // what gets them connected below.
    dialMap = buildTable(ui, dialRows);
    // Walking the table connects just the dials that have an entry. The cast is valid because
    // dialRows holds QMyDial members only, and UniqueConnection keeps a repeated set-up from
    // calling the slot twice for one change.
    for (auto it = dialMap.keyBegin(); it != dialMap.keyEnd(); ++it)
        connect(static_cast<QMyDial *>(*it), &QMyAbstractSlider::valueChanged, this, &ZorForm::onDialValueChanged,
                Qt::UniqueConnection);
}

// Fills checkBoxMap first, then connects each box through the signal that the Qt version in use
// offers. Both branches end in onCheckBoxStateChanged with an int, so the slot needs no version
// check.
void ZorForm::setupCheckBoxMap()
{
    checkBoxMap = buildTable(ui, checkBoxRows);
    for (auto it = checkBoxMap.keyBegin(); it != checkBoxMap.keyEnd(); ++it) {
        // The table stores plain QObject pointers; the cast back is needed to name a signal of
        // QCheckBox and holds because of the row type.
        auto *box = static_cast<QCheckBox *>(*it);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
        // The newer signal carries an enum, so a lambda turns it into the int the slot takes: 0
        // for unchecked, 2 for checked, with 1 kept for the partial state. UniqueConnection works
        // only with member functions, so this branch has no protection against doubles and the
        // method has to run once per window. Passing this as context ends the connection with the
        // form.
        connect(box, &QCheckBox::checkStateChanged, this,
                [this](Qt::CheckState state) { onCheckBoxStateChanged(int(state)); });
#else
        // This signal already carries an int, so the slot can be connected directly and
        // UniqueConnection takes effect.
        connect(box, &QCheckBox::stateChanged, this, &ZorForm::onCheckBoxStateChanged, Qt::UniqueConnection);
#endif
    }
}

// One table entry serves both ends of a slider. For rangeSlider2 it holds part 1 with code 7 for
// the lower end and code 8 for the upper end.
void ZorForm::setupRangeSliders()
{
    // Filled before the connections, so both slots can look up a slider as soon as it reports a
    // change.
    rangeSliderMap = buildTable(ui, rangeSliderRows);
    for (auto it = rangeSliderMap.keyBegin(); it != rangeSliderMap.keyEnd(); ++it) {
        auto *slider = static_cast<QMyRangeSlider *>(*it);
        // Each end has its own signal and slot, which is how the two codes of the shared address
        // can be told apart.
        connect(slider, &QMyRangeSlider::lowValueChange, this, &ZorForm::onRangeSliderLowValueChanged,
                Qt::UniqueConnection);
        connect(slider, &QMyRangeSlider::highValueChange, this, &ZorForm::onRangeSliderHighValueChanged,
                Qt::UniqueConnection);
    }
}

// Prepares the fields first and connects them last. Connecting returnPressed rather than a text
// signal means that half-typed numbers don't reach the slot: typing 1, 2, 7 and Return calls it
// once.
void ZorForm::setupLineEdits()
{
    // One validator for the twelve fields: Return is accepted only for 0..127. The window
    // filters their events to put the stored value back when a field loses the focus.
    auto *validator = new QIntValidator(0, 127, this);
    // Walks the rows, not lineEditMap, which is filled only further down.
    for (const Row<QLineEdit> &row : lineEditRows) {
        QLineEdit *field = ui->*row.control;
        // The field doesn't take ownership, so twelve fields can share one validator; it belongs
        // to the form and is deleted with it. An empty field counts as unfinished input, so Return
        // there emits nothing.
        field->setValidator(validator);
        // The filter object is the form, so its eventFilter sees each event of the field before
        // the field does and has to pass on those it doesn't handle.
        field->installEventFilter(this);
    }

    // From here on the addresses can be found by field, ahead of the first returnPressed.
    lineEditMap = buildTable(ui, lineEditRows);
    for (auto it = lineEditMap.keyBegin(); it != lineEditMap.keyEnd(); ++it)
        connect(static_cast<QLineEdit *>(*it), &QLineEdit::returnPressed, this, &ZorForm::onLineEditReturnPressed,
                Qt::UniqueConnection);
}

// The nine sliders share one slot, and the part stored for each is what identifies the drawbar.
void ZorForm::setupDrawbars()
{
    drawbarMap = buildTable(ui, drawbarRows);
    // QSlider inherits valueChanged from QAbstractSlider, so the signal is named through the base
    // class.
    for (auto it = drawbarMap.keyBegin(); it != drawbarMap.keyEnd(); ++it)
        connect(static_cast<QSlider *>(*it), &QAbstractSlider::valueChanged, this, &ZorForm::onSliderValueChanged,
                Qt::UniqueConnection);
}

// The order matters: the bands have to exist before they get pens and brushes, and the program's
// values go in last. The false arguments put off drawing until the final updateEqPlot.
void ZorForm::setupEqPlot()
{
    QMyParametricEqPlot *plot = ui->parametricEqPlot;
    // Taken from the colour array, so the loops can't index past its end. The cast gives the
    // signed type that the loop counters use.
    const int bands = int(std::size(eqBandColours));
    // Comes first because the calls below address bands 0 to 3 by index.
    plot->setBands(bands, false);
    for (int band = 0; band < bands; ++band)
        plot->setBandPen(band, QPen(QBrush(eqBandColours[band]), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                         false);
    for (int band = 0; band < bands; ++band) {
        // A separate copy of the colour, so the alpha set next affects the fill and not the pen,
        // which stays opaque.
        QColor fill(eqBandColours[band]);
        // 20 out of 255 is about 8 percent, so the areas of overlapping bands show through one
        // another.
        fill.setAlpha(20);
        plot->setBandBrush(band, QBrush(fill, Qt::SolidPattern), false);
    }
    // New bands start from the plot's defaults; they take the current
    // program's bands (the refresh before set-up had no bands to give them
    // to) and are drawn once.
    updateEqPlot();
}

// Gives the parameter number for a dial, for instance 8 for reverbGmTimeDial and 10 for
// reverbGmErDial. The numbers live here because the rows of these dials in dialRows hold only a
// default address.
int gmReverbCode(const Ui_ZorForm *ui, const QObject *dial)
{
    // The parameter numbers of the GM reverb under the DSP's NRPN 0x32.
    static const DialStart codes[] = {
        {&U::reverbGmPreHpFilterDial, 2},   {&U::reverbGmPreLPFilterDial, 3},
        {&U::reverbGmHighShelfGainDial, 4}, {&U::reverbGmHighShelfFreqDial, 5},
        {&U::reverbGmPreDelayTimeDial, 6},  {&U::reverbGmLevelDial, 7},
        {&U::reverbGmTimeDial, 8},          {&U::reverbGmHDampDial, 9},
        {&U::reverbGmErDial, 10},
    };
    // A linear search is enough for nine rows, and their order has no effect because each dial
    // occurs once.
    for (const DialStart &row : codes) {
        // Compares identity, not values: the dial has to be the very widget of the form passed as
        // ui. The same control in another form would not match.
        if (ui->*row.dial == dial)
            return row.value;
    }
    // Any other object ends here. The valid numbers run from 2 to 10, so -1 can't be mistaken for
    // one, and the caller has to test for it before using the result.
    return -1;
}
