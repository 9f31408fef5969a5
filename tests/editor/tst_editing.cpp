// The edit direction of the window's routing: for every dial, range field,
// range slider and drawbar, setting the control writes exactly the expected
// bytes of the current program (or of the set-up block), emits exactly the
// expected variation signals and makes the module receive exactly the
// expected commands. The table below is the routing as the window's
// documentation gives it: control, range, where the value is stored, how it
// is turned into the byte (offset, sign), and the message that carries it.

#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include "debuglog.h"
#include "editprobe.h"
#include "programs.h"
#include "qmydial.h"
#include "qmyparametriceq.h"
#include "qmyparametriceqplot.h"
#include "qmyrangeslider.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Checks the edit path by predicting it: a table row and a control value are turned into the bytes
// that should change and the messages that should go out, and an EditProbe compares both with what
// the window did. Each step runs in a fixed order: arm the probe, work out the expectation from
// the armed program, move the control, then ask for the mismatch, where an empty string means
// agreement. A second set of tests states bytes and frames as literals, so a mistake in the shared
// prediction cannot hide itself. Range fields, range sliders and drawbars follow the same steps
// with their expectations written in place.
enum Store {
    Byte7,        // program byte `at` = value7
    Word14,       // program bytes `at`, `at`+1 = the control value, little-endian
    RawByte,      // program byte `at` = low eight bits of the control value
    SetupByte7,   // set-up byte `at` = value7
    OrganVolume,  // program byte 453: bit 0 kept, bits 1..7 = value7
    GmReverb,     // nothing stored; ComSamData NRPN 0x32 / `com`
};

// Chooses the Variation that expectDial builds: V is voice, V16 voice16, S setup, O organ and Sam
// samData. It is independent of Store, except that the rows with Word14 or RawByte go with V16,
// because those two send the whole control value rather than seven bits.
enum Message { V, V16, S, O, Sam };

// One dial's routing. The rows fill it by position, so a field added or moved here shifts the
// meaning of each number in the table without a compile error, as most of them are plain ints.
struct DialRow
{
    // The dial's object name in the form. It finds the widget and also names the test row, so it
    // must match exactly and be unique.
    const char *name;
    // Both ends are compared with the dial's own limits, and they decide which values samples()
    // picks.
    int min, max;
    Store store;
    // Counted from the start of the current program, or from the start of the set-up block for
    // SetupByte7. GmReverb rows store nothing, and their 0 is not read.
    int at;
    // The seven-bit value is offset + sign * control. A shift of -48 with offset 48 gives 0 and
    // +48 gives 96; a pan has sign -1, so +64 with offset 64 gives 0 and 0 gives 64.
    int offset, sign;
    Message message;
    // For S rows this is the number sent in the set-up message and equals `at` (4 for the main
    // volume, 5 for the GM volume). For Sam rows it is not read.
    int first;  // voice, dato or drawbar
    // The parameter code of the message, in decimal here and in hex in the frames: 37 shows up as
    // 25. S rows do not use it.
    int com;
};

// Travels as an ordinary byte in the part's position, so these rows have FF there: insertGainDial
// at 300 sends 21:50 FF 01 2C.
constexpr int N = 255;  // no part
// The largest 14-bit value, 0x3FFF. A range this wide makes samples() test chosen values instead
// of the whole travel.
constexpr int W = 16383;

// Row order carries no meaning, since the coverage test sorts the names. A dial added to the form
// needs a row here and a new count in tableCoversEveryDial, or that test fails.
const DialRow dialRows[] = {
    // name                        min  max  store       at  off sign msg  first com
    {"volDial1", 0, 127, Byte7, 31, 0, 1, V, 0, 1},
    {"volDial2", 0, 127, Byte7, 32, 0, 1, V, 1, 1},
    {"volDial3", 0, 127, Byte7, 33, 0, 1, V, 2, 1},
    {"reverbSendDial1", 0, 127, Byte7, 34, 0, 1, V, 0, 2},
    {"reverbSendDial2", 0, 127, Byte7, 35, 0, 1, V, 1, 2},
    {"reverbSendDial3", 0, 127, Byte7, 36, 0, 1, V, 2, 2},
    {"shiftDial1", -48, 48, Byte7, 37, 48, 1, V, 0, 3},
    {"shiftDial2", -48, 48, Byte7, 38, 48, 1, V, 1, 3},
    {"shiftDial3", -48, 48, Byte7, 39, 48, 1, V, 2, 3},
    {"tuneDial1", -64, 63, Byte7, 40, 64, 1, V, 0, 4},
    {"tuneDial2", -64, 63, Byte7, 41, 64, 1, V, 1, 4},
    {"tuneDial3", -64, 63, Byte7, 42, 64, 1, V, 2, 4},
    {"panDial1", -63, 64, Byte7, 43, 64, -1, V, 0, 5},
    {"panDial2", -63, 64, Byte7, 44, 64, -1, V, 1, 5},
    {"panDial3", -63, 64, Byte7, 45, 64, -1, V, 2, 5},
    {"chorusSendDial1", 0, 127, Byte7, 46, 0, 1, V, 0, 6},
    {"chorusSendDial2", 0, 127, Byte7, 47, 0, 1, V, 1, 6},
    {"chorusSendDial3", 0, 127, Byte7, 48, 0, 1, V, 2, 6},
    {"attackDial1", 0, 127, Byte7, 71, 0, 1, V, 0, 11},
    {"attackDial2", 0, 127, Byte7, 75, 0, 1, V, 1, 11},
    {"attackDial3", 0, 127, Byte7, 79, 0, 1, V, 2, 11},
    {"decayDial1", 0, 127, Byte7, 72, 0, 1, V, 0, 12},
    {"decayDial2", 0, 127, Byte7, 76, 0, 1, V, 1, 12},
    {"decayDial3", 0, 127, Byte7, 80, 0, 1, V, 2, 12},
    {"resoDial1", 0, 127, Byte7, 89, 0, 1, V, 0, 13},
    {"resoDial2", 0, 127, Byte7, 90, 0, 1, V, 1, 13},
    {"resoDial3", 0, 127, Byte7, 91, 0, 1, V, 2, 13},
    {"releaseDial1", 0, 127, Byte7, 73, 0, 1, V, 0, 14},
    {"releaseDial2", 0, 127, Byte7, 77, 0, 1, V, 1, 14},
    {"releaseDial3", 0, 127, Byte7, 81, 0, 1, V, 2, 14},
    {"cutOffDial1", 0, 127, Byte7, 83, 0, 1, V, 0, 15},
    {"cutOffDial2", 0, 127, Byte7, 84, 0, 1, V, 1, 15},
    {"cutOffDial3", 0, 127, Byte7, 85, 0, 1, V, 2, 15},
    {"dynFiltDial1", 0, 127, Byte7, 86, 0, 1, V, 0, 16},
    {"dynFiltDial2", 0, 127, Byte7, 87, 0, 1, V, 1, 16},
    {"dynFiltDial3", 0, 127, Byte7, 88, 0, 1, V, 2, 16},
    {"eqLowBandFreqDial", 0, W, Word14, 328, 0, 1, V16, 0, 37},
    {"eqMidLowBandFreqDial", 0, W, Word14, 330, 0, 1, V16, 1, 37},
    {"eqMidHighBandFreqDial", 0, W, Word14, 332, 0, 1, V16, 2, 37},
    {"eqHighBandFreqDial", 0, W, Word14, 334, 0, 1, V16, 3, 37},
    {"eqLowBandQDial", 0, W, Word14, 336, 0, 1, V16, 0, 38},
    {"eqMidLowBandQDial", 0, W, Word14, 338, 0, 1, V16, 1, 38},
    {"eqMidHighBandQDial", 0, W, Word14, 340, 0, 1, V16, 2, 38},
    {"eqHighBandQDial", 0, W, Word14, 342, 0, 1, V16, 3, 38},
    {"eqLowBandGainDial", 0, W, Word14, 344, 0, 1, V16, 0, 39},
    {"eqMidLowBandGainDial", 0, W, Word14, 346, 0, 1, V16, 1, 39},
    {"eqMidHighBandGainDial", 0, W, Word14, 348, 0, 1, V16, 2, 39},
    {"eqHighBandGainDial", 0, W, Word14, 350, 0, 1, V16, 3, 39},
    {"mainVolDial", 0, 127, SetupByte7, 4, 0, 1, S, 4, 0},
    {"gmVolDial", 0, 127, SetupByte7, 5, 0, 1, S, 5, 0},
    {"organShiftDial", -48, 48, Byte7, 470, 48, 1, O, N, 40},
    {"insertGainDial", 0, W, Word14, 294, 0, 1, V16, N, 80},
    {"insertLevelDial", 0, W, Word14, 296, 0, 1, V16, N, 75},
    {"insertReverbDial", 0, W, Word14, 298, 0, 1, V16, N, 77},
    {"insertChorusDial", 0, W, Word14, 300, 0, 1, V16, N, 78},
    {"compressorAttackDial", 0, W, Word14, 303, 0, 1, V16, N, 23},
    {"compressorReleaseDial", 0, W, Word14, 305, 0, 1, V16, N, 24},
    {"compressorRatioDial", 0, W, Word14, 307, 0, 1, V16, N, 25},
    {"compressorThresholdDial", 0, W, Word14, 309, 0, 1, V16, N, 26},
    {"compressorMakeUpGainDial", 0, W, Word14, 311, 0, 1, V16, N, 27},
    {"distorsorDriveDial", 0, W, Word14, 315, 0, 1, V16, N, 31},
    {"distorsorBrightInDial", 0, W, Word14, 317, 0, 1, V16, N, 30},
    {"distorsorBrightOutDial", 0, W, Word14, 319, 0, 1, V16, N, 32},
    {"distorsorLevelDial", 0, W, Word14, 321, 0, 1, V16, N, 33},
    {"modDryWetDial", 0, W, Word14, 355, 0, 1, V16, N, 43},
    {"modDepthDial", 0, W, Word14, 357, 0, 1, V16, N, 44},
    {"modRateDial", 0, W, Word14, 359, 0, 1, V16, N, 45},
    {"modDelayDial", 0, W, Word14, 361, 0, 1, V16, N, 46},
    {"modFeedbackDial", 0, W, Word14, 363, 0, 1, V16, N, 47},
    {"modFastRateDial", 0, W, Word14, 366, 0, 1, V16, N, 49},
    {"modAccelerationTimeDial", 0, W, Word14, 368, 0, 1, V16, N, 50},
    {"modBrakeTimeDial", 0, W, Word14, 370, 0, 1, V16, N, 51},
    {"modDirectovityDial", 0, W, Word14, 372, 0, 1, V16, N, 52},
    {"modMicAngleDial", 0, 4, RawByte, 374, 0, 1, V16, N, 53},
    {"wahFreqDial", 0, W, Word14, 378, 0, 1, V16, N, 57},
    {"wahResonanceDial", 0, W, Word14, 380, 0, 1, V16, N, 58},
    {"wahSensitivityDial", 0, W, Word14, 382, 0, 1, V16, N, 59},
    {"wahDecayDial", 0, W, Word14, 384, 0, 1, V16, N, 60},
    {"wahLfoAmountDial", 0, W, Word14, 386, 0, 1, V16, N, 61},
    {"wahLfoRateDial", 0, W, Word14, 388, 0, 1, V16, N, 62},
    {"tremoloDepthDial", 0, W, Word14, 393, 0, 1, V16, N, 66},
    {"tremoloRateDial", 0, W, Word14, 395, 0, 1, V16, N, 67},
    {"delayLevelDial", 0, W, Word14, 399, 0, 1, V16, N, 70},
    {"delayCutoffDial", 0, W, Word14, 401, 0, 1, V16, N, 71},
    {"delayTimeDial", 0, W, Word14, 403, 0, 1, V16, N, 72},
    {"delayFeedbackDial", 0, W, Word14, 405, 0, 1, V16, N, 73},
    {"delayDampingDial", 0, W, Word14, 407, 0, 1, V16, N, 74},
    {"hqDistorsorBiasDial", 0, 127, Byte7, 410, 0, 1, V, N, 82},
    {"hqDistorsorDriveDial", 0, 127, Byte7, 413, 0, 1, V, N, 85},
    {"hqDistorsorBrightnessDial", 0, 127, Byte7, 414, 0, 1, V, N, 86},
    {"hqDistorsorLevelDial", 0, 127, Byte7, 415, 0, 1, V, N, 87},
    {"reverbHDampDial", 0, 127, Byte7, 439, 0, 1, V, N, 90},
    {"reverbHighShelfGainDial", 0, 127, Byte7, 444, 0, 1, V, N, 91},
    {"reverbHighShelfFreqDial", 0, 127, Byte7, 445, 0, 1, V, N, 92},
    {"reverbPreHpFilterDial", 0, 127, Byte7, 443, 0, 1, V, N, 93},
    {"reverbTimeDial", 0, 127, Byte7, 446, 0, 1, V, N, 95},
    {"reverbFeedbackDial", 0, 127, Byte7, 447, 0, 1, V, N, 96},
    {"reverbPreDelayTimeDial", 0, 127, Byte7, 448, 0, 1, V, N, 97},
    {"reverbPreLPFilterDial", 0, 7, Byte7, 442, 0, 1, V, N, 98},
    {"reverbLevelDial", 0, 127, Byte7, 449, 0, 1, V, N, 99},
    {"chorusPreLpFilterDial", 0, 127, Byte7, 424, 0, 1, V, N, 103},
    {"chorusFeedbackDial", 0, 127, Byte7, 425, 0, 1, V, N, 104},
    {"chorusDelayDial", 0, 127, Byte7, 426, 0, 1, V, N, 105},
    {"chorusRateDial", 0, 127, Byte7, 427, 0, 1, V, N, 106},
    {"chorusDepthDial", 0, 127, Byte7, 428, 0, 1, V, N, 107},
    {"chorusLevelDial", 0, 127, Byte7, 429, 0, 1, V, N, 108},
    {"organVolumeDial", 0, 127, OrganVolume, 453, 0, 1, O, N, 1},
    {"organKeyClickDial", 0, 127, Byte7, 467, 0, 1, O, N, 10},
    {"organReverbDial", 0, 127, Byte7, 469, 0, 1, O, N, 11},
    {"organChorusDial", 0, 127, Byte7, 468, 0, 1, O, N, 12},
    {"organDirectSoundLevelDial", 0, 127, Byte7, 485, 0, 1, O, N, 13},
    {"organReflectionIntensityDial", 0, 127, Byte7, 486, 0, 1, O, N, 14},
    {"organReflectionDelayTimeDial", 0, 127, Byte7, 487, 0, 1, O, N, 15},
    {"organHighRotorVolumeDial", 0, 127, Byte7, 488, 0, 1, O, N, 16},
    {"organHighRotorHPDial", 0, 127, Byte7, 489, 0, 1, O, N, 17},
    {"organHighRotorSlowSpeedDial", 0, 127, Byte7, 490, 0, 1, O, N, 18},
    {"organHighRotorFastSpeedDial", 0, 127, Byte7, 491, 0, 1, O, N, 19},
    {"organHighRotorAccTimeDial", 0, 127, Byte7, 492, 0, 1, O, N, 20},
    {"organHighRotorDecTimeDial", 0, 127, Byte7, 493, 0, 1, O, N, 21},
    {"organHighRotorBrakeTimeDial", 0, 127, Byte7, 494, 0, 1, O, N, 22},
    {"organHighRotorAMDepthDial", 0, 127, Byte7, 495, 0, 1, O, N, 23},
    {"organHighRotorFMDepthDial", 0, 127, Byte7, 496, 0, 1, O, N, 24},
    {"organHighRotorDriveAmountDial", 0, 127, Byte7, 497, 0, 1, O, N, 25},
    {"organHighRotorDriveLPDial", 0, 127, Byte7, 498, 0, 1, O, N, 26},
    {"organLowRotorVolumeDial", 0, 127, Byte7, 499, 0, 1, O, N, 27},
    {"organLowRotorLPDial", 0, 127, Byte7, 500, 0, 1, O, N, 28},
    {"organLowRotorSlowSpeedDial", 0, 127, Byte7, 501, 0, 1, O, N, 29},
    {"organLowRotorFastSpeedDial", 0, 127, Byte7, 502, 0, 1, O, N, 30},
    {"organLowRotorAccTimeDial", 0, 127, Byte7, 503, 0, 1, O, N, 31},
    {"organLowRotorDecTimeDial", 0, 127, Byte7, 504, 0, 1, O, N, 32},
    {"organLowRotorBrakeTimeDial", 0, 127, Byte7, 505, 0, 1, O, N, 33},
    {"organLowRotorAMDepthDial", 0, 127, Byte7, 506, 0, 1, O, N, 34},
    {"organLowRotorFMDepthDial", 0, 127, Byte7, 507, 0, 1, O, N, 35},
    {"organLowRotorDriveAmountDial", 0, 127, Byte7, 508, 0, 1, O, N, 36},
    {"organLowRotorDriveLPDial", 0, 127, Byte7, 509, 0, 1, O, N, 37},
    {"reverbGmPreHpFilterDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 2},
    {"reverbGmPreLPFilterDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 3},
    {"reverbGmHighShelfGainDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 4},
    {"reverbGmHighShelfFreqDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 5},
    {"reverbGmPreDelayTimeDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 6},
    {"reverbGmLevelDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 7},
    {"reverbGmTimeDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 8},
    {"reverbGmHDampDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 9},
    {"reverbGmErDial", 0, 127, GmReverb, 0, 0, 1, Sam, 0, 10},
};

// The command part of the expected GM reverb message, without the 2F that precedes it in a frame.
// In MIDI terms, controllers 0x63 and 0x62 pick the parameter number and 0x06 enters its value, so
// the order of the three groups matters. Code 7 with value 100 ends in 62 07 B0 06 64. Neither
// argument is masked here; callers pass the bytes they expect to see.
QByteArray gmReverbPayload(int code, int value)
{
    return payloadBytes({0xF5, 0x01, 0xB0, 0x63, 0x32, 0xB0, 0x62, code, 0xB0, 0x06, value});
}

// What a dial at value v stores and sends, by its row.
void expectDial(const DialRow &row, int v, const EditProbe &probe, QMap<int, int> &bytesOut,
                QList<Variation> &messages)
{
    // A negative control value is first cut to its low byte, and the final mask undoes the wrap.
    // For a pan of -63: -63 & 0xFF is 193, 64 - 193 is -129, and -129 & 0xFF is 127. For a shift
    // of -48: 208 + 48 is 256, which becomes 0.
    const int value8 = (row.offset + row.sign * (v & 0xFF)) & 0xFF;
    const int value7 = value8 & 0x7F;
    // The seven-bit value is what most rows send. Word14 and RawByte replace it below, because a
    // 14-bit setting would lose its upper half in seven bits.
    int sent = value7;
    // The stored form is settled before the message, since this switch may change `sent`, which
    // the next one reads.
    switch (row.store) {
    case Byte7:
        bytesOut.insert(probe.programByte(row.at), value7);
        break;
    case Word14:
        // The split is into two 8-bit halves, not into 7-bit MIDI pairs: 300 is 0x012C, so 2C goes
        // to `at` and 01 to the byte after it. The message carries the same halves the other way
        // round, high byte first.
        bytesOut.insert(probe.programByte(row.at), v & 0xFF);
        bytesOut.insert(probe.programByte(row.at + 1), (v >> 8) & 0xFF);
        sent = v;
        break;
    case RawByte:
        // One byte is stored, yet the message is a 16-bit one: microphone angle 3 is stored as 3
        // and sent as 00 03.
        bytesOut.insert(probe.programByte(row.at), v & 0xFF);
        sent = v;
        break;
    case SetupByte7:
        bytesOut.insert(probe.setupByte(row.at), value7);
        break;
    case OrganVolume:
        // Bit 0 is read from the program as it stands now, so this must run after the probe is
        // armed and before the dial is turned. Run later, it would take over whatever the edit
        // left in the bit and could no longer notice that the switch was lost. Volume 100 with the
        // bit set gives 100 * 2 + 1 = 201.
        bytesOut.insert(probe.programByte(row.at), (probe.program()[row.at] & 0x01) | (value7 << 1));
        break;
    case GmReverb:
        break;
    }
    // Chosen by the row's message alone, so one way of storing can go with different messages:
    // Byte7 rows occur with V and with O.
    switch (row.message) {
    case V:
        messages << Variation::voice(row.first, row.com, sent);
        break;
    case V16:
        messages << Variation::voice16(row.first, row.com, sent);
        break;
    case S:
        // A set-up message has no parameter code of its own; the number in `first` says which
        // value it is.
        messages << Variation::setup(row.first, sent);
        break;
    case O:
        messages << Variation::organ(row.first, row.com, sent);
        break;
    case Sam:
        // Takes the control value itself rather than `sent`; with the 0..127 range of these dials
        // the two are equal.
        messages << Variation::samData(gmReverbPayload(row.com, v & 0xFF));
        break;
    }
}

// The control values to try for a row. The 7-bit dials are cheap enough to test in full, while the
// 14-bit ones get the ends, the middle and the points where a byte boundary is crossed.
QList<int> samples(const DialRow &row)
{
    QList<int> values;
    // Compares the span, not the maximum, so the signed dials count as 7-bit too: -64..63 spans
    // 127 and -48..48 spans 96.
    if (row.max - row.min <= 127) {
        // 7-bit controls: the whole range.
        for (int v = row.min; v <= row.max; ++v)
            values << v;
        return values;
    }
    // For 0..16383 this is 8191, which is 0x1FFF and so appears again in the list below. The
    // repeat is harmless, because turn() and a fresh arm() make each sample independent of the
    // ones before.
    const int mid = (row.min + row.max) / 2;
    values << row.min << row.min + 1 << mid << row.max - 1 << row.max;
    // Both bytes of the 14-bit value: carries from the low byte to the high one.
    values << 127 << 128 << 255 << 256 << 0x1FFF << 0x2000 << 0x3F00 << 0x3FAA;
    return values;
}

// Sets `dial` to `v` so that it emits: first elsewhere, silently.
void turn(QMyDial *dial, int v)
{
    // Steps to a neighbour inside the range: downwards, except at the minimum, where only upwards
    // is possible. A dial at 0 asked for 0 goes silently to 1 and then back to 0 with its signal.
    if (dial->value() == v)
        dial->setValue(v == dial->minimum() ? v + 1 : v - 1, false, false);
    dial->setValue(v);
}

} // namespace

// Qt Test calls init and cleanup around each function and each data row, so a row starts with a
// new window and can be run alone. The programs themselves are in the global gPrograms, which is
// not part of the fixture; the tests therefore arm a probe before they edit.
class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    // Destroys the window between rows, also after a failed check. The probes are locals of the
    // test functions, so they are gone before the window they refer to.
    void cleanup() { f.reset(); }

    // The table covers every dial of the form, once.
    void tableCoversEveryDial()
    {
        // The search goes through all levels of children, so dials on pages that are not showing
        // are found as well.
        QStringList formDials;
        for (QMyDial *dial : f->window().findChildren<QMyDial *>())
            formDials << dial->objectName();
        QStringList tableDials;
        for (const DialRow &row : dialRows)
            tableDials << QString::fromLatin1(row.name);
        // The form lists its dials in the order of its widgets and the table by topic; sorting
        // makes the two comparable.
        formDials.sort();
        tableDials.sort();
        // A fixed number, so that a dial dropped from the form and the table together is still
        // noticed.
        QCOMPARE(tableDials.size(), 144);
        // Equal sorted lists rule out a missing row, a misspelt name and a dial listed twice.
        QCOMPARE(tableDials, formDials);
    }

    // Passes the row's index instead of the row, since an int needs no registration as a Qt meta
    // type. The dial's name as the tag lets one dial be run by itself.
    void dialEdits_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(dialRows)); ++i)
            QTest::newRow(dialRows[i].name) << i;
    }

    // Runs one row through all its samples with a single window and probe. The expectation is
    // built anew for each value, so a stray byte or an extra message is reported at the value that
    // caused it.
    void dialEdits()
    {
        QFETCH(int, row);
        const DialRow &r = dialRows[row];
        DebugLog log;
        EditProbe probe(*f);
        auto *dial = f->window().findChild<QMyDial *>(QString::fromLatin1(r.name));
        QVERIFY(dial);
        // The samples come from the row's limits, so these must be the dial's own: a narrower row
        // would leave part of the travel untested, and a wider one would ask for values the dial
        // does not have.
        QCOMPARE(dial->minimum(), r.min);
        QCOMPARE(dial->maximum(), r.max);
        int seed = 0;
        for (int v : samples(r)) {
            // The argument runs 0, 1, 2, 0 and so on over the samples. Arming comes before
            // expectDial, which reads the organ switch bit from the armed program.
            probe.arm(seed++ % 3);
            QMap<int, int> expectBytes;
            QList<Variation> expectMessages;
            expectDial(r, v, probe, expectBytes, expectMessages);
            turn(dial, v);
            const QString problem = probe.mismatch(expectBytes, expectMessages);
            // The tag names the dial but not the value, so the message adds the value at which the
            // loop stopped.
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1 at %2: %3").arg(r.name).arg(v).arg(problem)));
            log.clear();
        }
    }

    // The examples of the documentation, with their literal bytes.
    void dialExamples_data()
    {
        // In the frames, the command is before the colon and its data after it, in hex. A voice
        // message reads code, part, value: 21:05 00 7F is code 5, part 0, value 127. A 16-bit one
        // ends in two value bytes, high one first.
        QTest::addColumn<QString>("dial");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("at");        // program byte (set-up byte when setup)
        QTest::addColumn<bool>("setup");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("frame");

        QTest::newRow("pan -63") << "panDial1" << -63 << 43 << false << 127 << "21:05 00 7F";
        QTest::newRow("pan 0") << "panDial2" << 0 << 44 << false << 64 << "21:05 01 40";
        QTest::newRow("pan +64") << "panDial2" << 64 << 44 << false << 0 << "21:05 01 00";
        QTest::newRow("shift -48") << "shiftDial3" << -48 << 39 << false << 0 << "21:03 02 00";
        QTest::newRow("shift 0") << "shiftDial1" << 0 << 37 << false << 48 << "21:03 00 30";
        QTest::newRow("shift +48") << "shiftDial1" << 48 << 37 << false << 96 << "21:03 00 60";
        QTest::newRow("organ shift -48") << "organShiftDial" << -48 << 470 << false << 0 << "29:28 FF 00";
        QTest::newRow("organ shift +48") << "organShiftDial" << 48 << 470 << false << 96 << "29:28 FF 60";
        QTest::newRow("tune -64") << "tuneDial1" << -64 << 40 << false << 0 << "21:04 00 00";
        QTest::newRow("tune 0") << "tuneDial2" << 0 << 41 << false << 64 << "21:04 01 40";
        QTest::newRow("tune +63") << "tuneDial3" << 63 << 42 << false << 127 << "21:04 02 7F";
        QTest::newRow("mic angle 3") << "modMicAngleDial" << 3 << 374 << false << 3 << "21:35 FF 00 03";
        QTest::newRow("main volume") << "mainVolDial" << 100 << 4 << true << 100 << "21:15 04 64";
        QTest::newRow("gm volume") << "gmVolDial" << 1 << 5 << true << 1 << "21:15 05 01";
        // 16383 is 0x3FFF; the byte checked here is the low half at 332, which must be FF and not
        // the 7F a split into seven bits would give.
        QTest::newRow("eq band 2 at the top") << "eqMidHighBandFreqDial" << 16383 << 332 << false << 0xFF
                                              << "21:25 02 3F FF";
        // Looks at the second byte of the pair: the value begins at 294, and 295 holds the high
        // half of 300 = 0x012C.
        QTest::newRow("insert gain 300") << "insertGainDial" << 300 << 295 << false << 0x01 << "21:50 FF 01 2C";
        QTest::newRow("reverb level") << "reverbLevelDial" << 99 << 449 << false << 99 << "21:63 FF 63";
        QTest::newRow("high rotor drive LP") << "organHighRotorDriveLPDial" << 5 << 498 << false << 5
                                             << "29:1A FF 05";
        QTest::newRow("low rotor volume") << "organLowRotorVolumeDial" << 6 << 499 << false << 6 << "29:1B FF 06";
    }

    // Compares with literals and does not call expectDial, so it also guards the arithmetic that
    // the table test relies on.
    void dialExamples()
    {
        QFETCH(QString, dial);
        QFETCH(int, value);
        QFETCH(int, at);
        QFETCH(bool, setup);
        QFETCH(int, stored);
        QFETCH(QString, frame);
        EditProbe probe(*f);
        probe.arm();
        turn(f->window().findChild<QMyDial *>(dial), value);
        WindowFixture::settle();
        // Views the whole bank as bytes, because programByte and setupByte give positions counted
        // from its start.
        const auto *bank = reinterpret_cast<const uint8_t *>(&gPrograms);
        // The cast makes both sides int, as QCOMPARE needs, and has a failure print numbers
        // instead of characters.
        QCOMPARE(int(bank[setup ? probe.setupByte(at) : probe.programByte(at)]), stored);
        // Comparing whole lists also fails when a second frame was sent.
        QCOMPARE(probe.framesSeen(), QStringList{frame});
    }

    // Volume and switch share byte 453, with the volume in the upper seven bits. Both states of
    // the switch are tried, each with a volume far from the old one, so that leftover volume bits
    // would show as well.
    void organVolumeKeepsTheOrganSwitch()
    {
        EditProbe probe(*f);
        probe.arm();
        probe.program()[453] = 0x01;  // organ on, volume 0
        // The byte was just written behind the probe's back; rearming makes the present contents
        // the new starting point, so that the preparation is not counted as an edit.
        probe.rearm();
        turn(f->form().organVolumeDial, 100);
        // 100 shifted up by one is 200, plus the kept bit is 201. The message carries the plain
        // 100, without the switch.
        QCOMPARE(probe.mismatch({{probe.programByte(453), 201}}, {Variation::organ(255, 1, 100)}), QString());

        // All volume bits set and the switch clear: the new volume 3 must leave exactly 6.
        probe.program()[453] = 0xFE;  // organ off, volume 127
        probe.rearm();
        turn(f->form().organVolumeDial, 3);
        QCOMPARE(probe.mismatch({{probe.programByte(453), 6}}, {Variation::organ(255, 1, 3)}), QString());
    }

    // The main volume lives in the set-up block: another program does not change it.
    void mainVolumeIsNotAProgramValue()
    {
        EditProbe probe(*f);
        probe.arm();
        turn(f->form().mainVolDial, 77);
        QCOMPARE(int(gPrograms.setup.mainVolume), 77);
        // Any other program would do; the value is read again from the set-up block afterwards.
        setCurrentProgram(9);
        QCOMPARE(int(gPrograms.setup.mainVolume), 77);
        // Read after the change of program, so it also shows that the selection added no frame. 4D
        // is 77.
        QCOMPARE(probe.framesSeen(), QStringList{"21:15 04 4D"});
    }

    // The equaliser dials move their band in the Insert page's plot.
    void eqDialsMoveThePlot()
    {
        // Comes before the bands are looked up, so that the plot is set up by the time its
        // children are counted.
        f->window().setupEqPlot();
        // The indexes below rely on the children being in band order: 0 low, 1 mid-low, 2
        // mid-high, 3 high.
        const auto bands = f->form().parametricEqPlot->findChildren<QMyParametricEq *>();
        QCOMPARE(bands.size(), 4);
        EditProbe probe(*f);
        probe.arm();
        turn(f->form().eqMidHighBandFreqDial, 16383);
        // The ends of the dial must reach the ends of the plot's scale: 0..16383 covers 20 to
        // 20000 for the frequency, -24 to 24 for the gain and 0.1 to 16 for the Q.
        QCOMPARE(bands[2]->frequency, 20000.0);
        turn(f->form().eqMidHighBandFreqDial, 0);
        QCOMPARE(bands[2]->frequency, 20.0);
        turn(f->form().eqLowBandGainDial, 16383);
        QCOMPARE(bands[0]->gain, 24.0);
        turn(f->form().eqLowBandGainDial, 0);
        QCOMPARE(bands[0]->gain, -24.0);
        turn(f->form().eqHighBandQDial, 16383);
        // Compared with a relative tolerance, since 0.1 has no exact binary form and the scaled
        // result may differ in its last digits.
        QVERIFY(qFuzzyCompare(bands[3]->q, 16.0));
        turn(f->form().eqHighBandQDial, 0);
        QVERIFY(qFuzzyCompare(bands[3]->q, 0.1));
    }

    // A GM reverb dial sends through secondReverbControl only and keeps its
    // position when another program is selected.
    void gmReverbDialSendsRawDspMessages()
    {
        EditProbe probe(*f);
        probe.arm();
        turn(f->form().reverbGmLevelDial, 100);
        // The empty map says that no program or set-up byte may change.
        QCOMPARE(probe.mismatch({}, {Variation::samData(gmReverbPayload(7, 100))}), QString());
        QCOMPARE(probe.framesSeen(), QStringList{"2F:F5 01 B0 63 32 B0 62 07 B0 06 64"});
        setCurrentProgram(3);
        // The value is stored in no program, so a newly selected one has nothing to put in the
        // dial.
        QCOMPARE(f->form().reverbGmLevelDial->value(), 100);
    }

    // Codes 0 and 1 have no dial in the table, whose GM reverb rows cover 2 to 10, so they are
    // tested here. The last two rows fix a difference between the arguments: the number loses its
    // top bit (0x85 becomes 05), while the value keeps it (C8 stays C8).
    void secondReverbControl_data()
    {
        QTest::addColumn<int>("com");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("frame");
        QTest::newRow("type") << 0 << 3 << "2F:F5 01 B0 63 32 B0 62 00 B0 06 03";
        QTest::newRow("size") << 1 << 2 << "2F:F5 01 B0 63 32 B0 62 01 B0 06 02";
        QTest::newRow("parameter number masked") << 0x85 << 0x10 << "2F:F5 01 B0 63 32 B0 62 05 B0 06 10";
        QTest::newRow("value passed on") << 7 << 0xC8 << "2F:F5 01 B0 63 32 B0 62 07 B0 06 C8";
    }

    void secondReverbControl()
    {
        QFETCH(int, com);
        QFETCH(int, value);
        QFETCH(QString, frame);
        EditProbe probe(*f);
        probe.arm();
        f->window().secondReverbControl(uint8_t(com), uint8_t(value));
        QCOMPARE(probe.framesSeen(), QStringList{frame});
        // The call goes to the module without a variation signal, and the next check shows that it
        // leaves nothing in memory.
        QVERIFY(probe.signalsSeen().isEmpty());
        QVERIFY(probe.changed().isEmpty());
    }

    // --- range fields -------------------------------------------------------

    void rangeFieldEdits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("com");
        QTest::newRow("rangeLowLineEdit1") << "rangeLowLineEdit1" << 52 << 0 << 7;
        QTest::newRow("rangeLowLineEdit2") << "rangeLowLineEdit2" << 54 << 1 << 7;
        QTest::newRow("rangeLowLineEdit3") << "rangeLowLineEdit3" << 56 << 2 << 7;
        QTest::newRow("rangeHighLineEdit1") << "rangeHighLineEdit1" << 53 << 0 << 8;
        QTest::newRow("rangeHighLineEdit2") << "rangeHighLineEdit2" << 55 << 1 << 8;
        QTest::newRow("rangeHighLineEdit3") << "rangeHighLineEdit3" << 57 << 2 << 8;
        QTest::newRow("veloLowLineEdit1") << "veloLowLineEdit1" << 58 << 0 << 9;
        QTest::newRow("veloLowLineEdit2") << "veloLowLineEdit2" << 60 << 1 << 9;
        QTest::newRow("veloLowLineEdit3") << "veloLowLineEdit3" << 62 << 2 << 9;
        QTest::newRow("veloHighLineEdit1") << "veloHighLineEdit1" << 59 << 0 << 10;
        QTest::newRow("veloHighLineEdit2") << "veloHighLineEdit2" << 61 << 1 << 10;
        QTest::newRow("veloHighLineEdit3") << "veloHighLineEdit3" << 63 << 2 << 10;
    }

    // Every number 0..127 confirmed with Return is stored and sent as typed.
    void rangeFieldEdits()
    {
        QFETCH(QString, field);
        QFETCH(int, at);
        QFETCH(int, part);
        QFETCH(int, com);
        DebugLog log;
        EditProbe probe(*f);
        auto *edit = f->window().findChild<QLineEdit *>(field);
        QVERIFY(edit);
        for (int v = 0; v <= 127; ++v) {
            probe.arm(v % 3);
            // Setting the text confirms nothing by itself; the Return that follows does. Return is
            // reported even if the text did not change, so no step to another value is needed
            // first, unlike with the dials.
            edit->setText(QString::number(v));
            QTest::keyClick(edit, Qt::Key_Return);
            const QString problem = probe.mismatch({{probe.programByte(at), v}}, {Variation::voice(part, com, v)});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1 = %2: %3").arg(field).arg(v).arg(problem)));
        }
    }

    // A number outside 0..127, or nothing, cannot be confirmed (typing
    // cannot even produce most of these texts).
    void rangeFieldRefusesWhatIsNotANote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("128") << "128";
        QTest::newRow("empty") << "";
        QTest::newRow("200") << "200";
        QTest::newRow("999") << "999";
    }

    // Tries one key field and one velocity field. The refusal is checked twice: the field reports
    // no Return, and no byte or message results.
    void rangeFieldRefusesWhatIsNotANote()
    {
        QFETCH(QString, text);
        EditProbe probe(*f);
        for (QLineEdit *edit : {f->form().rangeLowLineEdit1, f->form().veloHighLineEdit3}) {
            probe.arm();
            QSignalSpy returns(edit, &QLineEdit::returnPressed);
            edit->setText(text);
            // setText goes past the validator, so the bad text really is in the field. Without
            // this check, a text that never arrived could pass for one that was refused.
            QCOMPARE(edit->text(), text);
            QTest::keyClick(edit, Qt::Key_Return);
            // QLineEdit holds back returnPressed while its validator does not accept the text.
            QCOMPARE(returns.count(), 0);
            QCOMPARE(probe.mismatch({}, {}), QString());
        }
    }

    // No order between the ends is enforced: a lowest key above the highest is kept.
    void rangeFieldsKeepTheEndsAsTyped()
    {
        EditProbe probe(*f);
        probe.arm();
        probe.program()[52] = 10;
        probe.program()[53] = 20;
        // Makes 10 and 20 the starting point, so that the edit below may account for one changed
        // byte only.
        probe.rearm();
        f->form().rangeLowLineEdit1->setText(QStringLiteral("90"));
        QTest::keyClick(f->form().rangeLowLineEdit1, Qt::Key_Return);
        QCOMPARE(probe.mismatch({{probe.programByte(52), 90}}, {Variation::voice(0, 7, 90)}), QString());
        // 90 is now above the upper end of 20, which must be neither raised nor swapped.
        QCOMPARE(int(probe.program()[53]), 20);
    }

    // A field that loses the focus passes the event on (the filter consumes
    // nothing) and sends nothing; putting the stored number back is the page
    // refresh's work.
    void focusOutIsPassedOnAndSendsNothing()
    {
        EditProbe probe(*f);
        for (QLineEdit *edit : {f->form().rangeLowLineEdit2, f->form().rangeHighLineEdit3,
                                f->form().veloLowLineEdit1, f->form().veloHighLineEdit2}) {
            probe.arm();
            edit->clear();
            // Typed with key events so that it counts as the user's edit, and a number the field
            // accepts, since QLineEdit does not report finished editing for unacceptable text.
            QTest::keyClicks(edit, QStringLiteral("99"));
            QSignalSpy finished(edit, &QLineEdit::editingFinished);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            // Delivered directly, so the test does not depend on the window having the real focus.
            // The event passes the filters first and is handled before the call returns, which is
            // why it may live on the stack.
            QCoreApplication::sendEvent(edit, &out);
            // The field itself sends this signal when it handles the event; a filter that
            // swallowed the event would leave the count at 0.
            QCOMPARE(finished.count(), 1);
            QCOMPARE(probe.mismatch({}, {}), QString());
        }
    }

    // --- range sliders ------------------------------------------------------

    void rangeSliderEdits_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("lowAt");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("lowCom");
        QTest::newRow("rangeSlider1") << "rangeSlider1" << 52 << 0 << 7;
        QTest::newRow("rangeSlider2") << "rangeSlider2" << 54 << 1 << 7;
        QTest::newRow("rangeSlider3") << "rangeSlider3" << 56 << 2 << 7;
        QTest::newRow("veloRangeSlider1") << "veloRangeSlider1" << 58 << 0 << 9;
        QTest::newRow("veloRangeSlider2") << "veloRangeSlider2" << 60 << 1 << 9;
        QTest::newRow("veloRangeSlider3") << "veloRangeSlider3" << 62 << 2 << 9;
    }

    // Each end over its whole travel; the upper end's code follows the lower one's.
    void rangeSliderEdits()
    {
        QFETCH(QString, slider);
        QFETCH(int, lowAt);
        QFETCH(int, part);
        QFETCH(int, lowCom);
        DebugLog log;
        EditProbe probe(*f);
        auto *s = f->window().findChild<QMyRangeSlider *>(slider);
        QVERIFY(s);
        QCOMPARE(s->minimum(), 0u);
        QCOMPARE(s->maximum(), 127u);
        // Stops at 126 because the lower end has to stay below the upper one: at 127 it would push
        // the other end and cause a second message.
        for (uint v = 0; v <= 126; ++v) {
            // The upper end is opened first, so that the lower one can be placed without touching
            // it. Both moves are silent and come before the arming.
            s->setHighValue(127, false, false);
            // Puts the handle somewhere other than v, so that the call under test is a real
            // change: 1 for v = 0, otherwise 0.
            s->setLowValue(v == 0 ? 1 : 0, false, false);
            probe.arm(int(v % 3));
            s->setLowValue(v);
            const QString problem = probe.mismatch({{probe.programByte(lowAt), int(v)}},
                                                   {Variation::voice(part, lowCom, int(v))});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("low %1: %2").arg(v).arg(problem)));
        }
        // The mirror image: starts at 1, as the lower end rests at 0.
        for (uint v = 1; v <= 127; ++v) {
            s->setLowValue(0, false, false);
            // Parks the upper end at 127, or at 126 when 127 itself is to be set.
            s->setHighValue(v == 127 ? 126 : 127, false, false);
            probe.arm(int(v % 3));
            s->setHighValue(v);
            const QString problem = probe.mismatch({{probe.programByte(lowAt + 1), int(v)}},
                                                   {Variation::voice(part, lowCom + 1, int(v))});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("high %1: %2").arg(v).arg(problem)));
        }
    }

    void rangeSliderExamples()
    {
        EditProbe probe(*f);
        QMyRangeSlider *s = f->form().rangeSlider3;
        s->setHighValue(127, false, false);
        s->setLowValue(0, false, false);
        probe.arm();
        s->setLowValue(36);
        QCOMPARE(probe.mismatch({{probe.programByte(56), 36}}, {Variation::voice(2, 7, 36)}), QString());
        QCOMPARE(probe.framesSeen(), QStringList{"21:07 02 24"});
        // Keeps the 36 just stored as the new starting point, so the next step has to account for
        // the upper end alone.
        probe.rearm();
        s->setHighValue(96);
        QCOMPARE(probe.mismatch({{probe.programByte(57), 96}}, {Variation::voice(2, 8, 96)}), QString());

        // The lower end pushed past the upper one moves both: two messages,
        // the upper end's first.
        probe.rearm();
        // The upper end is at 96, so it gives way to 101, one above the new lower end. With its
        // message sent first, the module goes from 36..96 over 36..101 to 100..101 and never has
        // the ends crossed.
        s->setLowValue(100);
        QCOMPARE(probe.mismatch({{probe.programByte(56), 100}, {probe.programByte(57), 101}},
                                {Variation::voice(2, 8, 101), Variation::voice(2, 7, 100)}),
                 QString());
    }

    // --- drawbars -----------------------------------------------------------

    void drawbarEdits_data()
    {
        QTest::addColumn<int>("drawbar");
        for (int i = 0; i < 9; ++i)
            QTest::newRow(qPrintable(QStringLiteral("drawbar%1Slider").arg(i + 1))) << i;
    }

    void drawbarEdits()
    {
        QFETCH(int, drawbar);
        DebugLog log;
        EditProbe probe(*f);
        auto *s = f->window().findChild<QSlider *>(QStringLiteral("drawbar%1Slider").arg(drawbar + 1));
        QVERIFY(s);
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 127);
        for (int v = 0; v <= 127; ++v) {
            // QSlider reports a change only when the value differs, and its setValue has no silent
            // form. So the slider is moved away with its signals blocked, then unblocked before
            // the probe is armed.
            s->blockSignals(true);
            s->setValue(v == 0 ? 1 : 0);
            s->blockSignals(false);
            probe.arm(v % 3);
            s->setValue(v);
            // The drawbar's index serves both as the offset from byte 454 and as the first number
            // of the organ message; the code is 2 for all nine.
            const QString problem = probe.mismatch({{probe.programByte(454 + drawbar), v}},
                                                   {Variation::organ(drawbar, 2, v)});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(v).arg(problem)));
        }
    }

private:
    // Holds the window for the current row: filled by init and emptied by cleanup, so it is valid
    // inside test functions but not in the _data functions, which run outside that pair.
    std::unique_ptr<WindowFixture> f;
};

// Creates the application object before any test runs, which the widgets need in order to exist.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
