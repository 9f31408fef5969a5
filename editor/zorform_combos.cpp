// Combo-box tables and edits: the drop-down lists of the pages, what they
// hold, and what a change of selection writes into the program and sends.

#include "zorform.h"

#include <QComboBox>
#include <QDebug>
#include <QIcon>

#include <cstddef>
#include <iterator>

#include "modulecommands.h"
#include "programs.h"
#include "zorformui.h"

namespace {

// One item of a list: the module value it stands for and its text.
struct ComboItem
{
    // Stored as the item's user data by setupComboBoxes and read back by onComboBoxIndexChanged,
    // which keeps the low seven bits. Values therefore have to stay within 0..127; 128 would
    // arrive as 0.
    int data;
    // Plain Latin-1 text, since the fill decodes it with QString::fromLatin1.
    const char *text;
};

const ComboItem ReverbTypeItems[] = {{0, "Room 1"}, {1, "Room 2"}, {2, "Room 3"}, {3, "Hall 1"},
                                     {4, "Hall 2"}, {5, "Plate"},  {6, "Delay"},  {7, "Pan Delay"}};
const ComboItem ChorusTypeItems[] = {{0, "Chorus 1"}, {1, "Chorus 2"}, {2, "Chorus 3"},    {3, "Chorus 4"},
                                     {4, "Feedback"}, {5, "Flanger"},  {6, "Short Delay"}, {7, "Feedback Delay"}};
const ComboItem DistorsorTypeItems[] = {{0, "Overdrive"}, {1, "Distorsion"}, {2, "Fuzz1"},
                                        {3, "Fuzz2"},     {4, "Tube"},       {5, "Asymmetrical"}};
const ComboItem EqBandItems[] = {{0, "Off"},  {1, "LP 6 dB"},    {2, "LP 12 dB"}, {3, "Low Shelf"},
                                 {4, "Peak"}, {5, "High Shelf"}, {6, "HP 6 dB"},  {7, "HP 12 dB"}};
const ComboItem ModTypeItems[] = {{0, "Chorus"}, {1, "Vibrato"}, {2, "Flanger"}, {3, "Phaser"}, {4, "Rotary"}};
const ComboItem ModWaveItems[] = {{0, "Triangle"}, {1, "Sine"}};
const ComboItem WahFilterItems[] = {{0, "Low Pass"}, {1, "Band Pass"}};
const ComboItem WahTypeItems[] = {{0, "Dyn up"}, {1, "Dyn down"}, {2, "Dyn up sharp"}, {3, "LFO"}};
const ComboItem TremoloTypeItems[] = {{0, "Mono"}, {1, "Stereo"}};
const ComboItem TremoloShapeItems[] = {{0, "Triangle"}, {1, "Square"}};
const ComboItem DelayTypeItems[] = {{0, "Mono"}, {1, "Stereo"}};
const ComboItem HqDistorsorTypeItems[] = {
    {0, "Linear"},          {1, "Gentle"},           {2, "Overdrive"}, {3, "Light Distortion"},
    {4, "Medium Distortion"}, {5, "Heavy Distortion"}, {6, "Fuzz 1"},    {7, "Fuzz 2"},
    {8, "Smooth Tube"},     {9, "Tube"},             {10, "Rectifier"}, {11, "Asymmetrical"}};
const ComboItem ChorusWaveItems[] = {{0, "Triangle"}, {1, "Sine"}, {2, "Async Sine"}};
const ComboItem ReverbSizeItems[] = {{0, "Small"}, {1, "Medium"}, {2, "Large"}};
// The values double as indexes into Slot1Choices, so an item added or moved here needs the
// matching row there.
const ComboItem InsertSlot1Items[] = {{0, "Compressor"}, {1, "Distorsor"}};
// Same pairing with Slot2Choices: value 2, "Tremolo", picks its third row. The value is also
// packed into four bits of insertSlots, which limits it to 0..15.
const ComboItem InsertSlot2Items[] = {{0, "Modulation"}, {1, "Wah wah"}, {2, "Tremolo"}};
// Here the value differs from the row: choosing "C2", row 3, stores and sends 77. The edit code
// therefore has to work from the item data and not from the index.
const ComboItem OrganVibratoChorusTypeItems[] = {{0, "V1"},  {26, "C1"},  {51, "V2"},
                                                 {77, "C2"}, {102, "V3"}, {127, "C3"}};
const ComboItem OrganPercussionTypeItems[] = {{0, "Second"}, {1, "Third"}};
const ComboItem OrganPercussionDecayItems[] = {{0, "Slow"}, {1, "Fast"}};
const ComboItem OrganPercussionLevelItems[] = {{0, "Soft"}, {1, "Normal"}};
// Three positions spread over the 0..127 range, so row 1 stands for 64 and row 2 for 127.
const ComboItem OrganSlowFastItems[] = {{0, "Slow"}, {64, "Brake"}, {127, "Fast"}};
const ComboItem InsertConfigurationItems[] = {{0, "Off"},
                                              {1, "Dy->Eq->M/W->T/De"},
                                              {2, "Dy->Eq->M/T/W->De"},
                                              {3, "Eq->Dy->M/W->T/De"},
                                              {4, "Eq->Dy->M/T/W->De"}};
const ComboItem MorphingItems[] = {{0, "Off"}, {1, "First"}, {2, "Second"}};
const ComboItem ModulationItems[] = {{0, "Off"}, {1, "ModWheel"}};
// setupComboBoxes preselects row 2 of this list and of the size list by index. Inserting an item
// before "Hall" or "Large" would change the starting selection.
const ComboItem ReverbGmTypeItems[] = {{0, "Off"}, {1, "Room"}, {2, "Hall"}, {3, "Plate 1"}, {4, "Plate 2"}};
const ComboItem ReverbGmSizeItems[] = {{0, "Small"}, {1, "Medium"}, {2, "Large"}};

using ComboBoxOfForm = QComboBox *Ui_ZorForm::*;

// A pointer to member names the widget, so the table can be a constant that exists before any form
// does. It is resolved against a real form with ui->*.
struct ComboFill
{
    ComboBoxOfForm box;
    const ComboItem *items;
    int count;
};

// Taking the array by reference lets the compiler deduce N, so the item count follows the table
// and cannot drift from it when items are added.
template <int N>
constexpr ComboFill fill(ComboBoxOfForm box, const ComboItem (&items)[N])
{
    return {box, items, N};
}

// The lists with module values, filled in this order.
const ComboFill ComboFills[] = {
    fill(&Ui_ZorForm::reverbTypeComboBox, ReverbTypeItems),
    fill(&Ui_ZorForm::chorusTypeComboBox, ChorusTypeItems),
    fill(&Ui_ZorForm::distorsorTypeComboBox, DistorsorTypeItems),
    fill(&Ui_ZorForm::eqLowBandComboBox, EqBandItems),
    fill(&Ui_ZorForm::eqMidLowBandComboBox, EqBandItems),
    fill(&Ui_ZorForm::eqMidHighBandComboBox, EqBandItems),
    fill(&Ui_ZorForm::eqHighBandComboBox, EqBandItems),
    fill(&Ui_ZorForm::modTypeComboBox, ModTypeItems),
    fill(&Ui_ZorForm::modWaveComboBox, ModWaveItems),
    fill(&Ui_ZorForm::wahFilterComboBox, WahFilterItems),
    fill(&Ui_ZorForm::wahTypeComboBox, WahTypeItems),
    fill(&Ui_ZorForm::tremoloTypeComboBox, TremoloTypeItems),
    fill(&Ui_ZorForm::tremoloShapeComboBox, TremoloShapeItems),
    fill(&Ui_ZorForm::delayTypeComboBox, DelayTypeItems),
    fill(&Ui_ZorForm::hqDistorsorTypeComboBox, HqDistorsorTypeItems),
    fill(&Ui_ZorForm::chorusWaveComboBox, ChorusWaveItems),
    fill(&Ui_ZorForm::reverbSizeComboBox, ReverbSizeItems),
    fill(&Ui_ZorForm::insertSlot1ComboBox, InsertSlot1Items),
    fill(&Ui_ZorForm::insertSlot2ComboBox, InsertSlot2Items),
    fill(&Ui_ZorForm::organVibratoChorusTypeComboBox, OrganVibratoChorusTypeItems),
    fill(&Ui_ZorForm::organPercussionTypeComboBox, OrganPercussionTypeItems),
    fill(&Ui_ZorForm::organPercussionDecayComboBox, OrganPercussionDecayItems),
    fill(&Ui_ZorForm::organPercussionLevelComboBox, OrganPercussionLevelItems),
    fill(&Ui_ZorForm::organSlowFastComboBox, OrganSlowFastItems),
    fill(&Ui_ZorForm::insertConfigurationComboBox, InsertConfigurationItems),
    fill(&Ui_ZorForm::voice1MorphingComboBox, MorphingItems),
    fill(&Ui_ZorForm::voice2MorphingComboBox, MorphingItems),
    fill(&Ui_ZorForm::voice3MorphingComboBox, MorphingItems),
    fill(&Ui_ZorForm::modulationComboBox1, ModulationItems),
    fill(&Ui_ZorForm::modulationComboBox2, ModulationItems),
    fill(&Ui_ZorForm::modulationComboBox3, ModulationItems),
    fill(&Ui_ZorForm::reverbGmTypeComboBox, ReverbGmTypeItems),
    fill(&Ui_ZorForm::reverbGmSizeComboBox, ReverbGmSizeItems),
};

// Parameter codes of the lists.
constexpr uint8_t VarEqBandType = 36;
// Handled apart from VoiceParameters because its target is an array element chosen by
// address.part, 0 to 2 in the bindings.
constexpr uint8_t VarModulationControl = 110;
// Passed as the first argument of voiceVariation when a change is not tied to one part or one
// equalizer band.
constexpr uint8_t AllVoices = 0xFF;
constexpr uint8_t AllDrawbars = 0xFF;

// Ties a list to the parameter it edits. setupComboBoxes turns these rows into comboBoxMap and
// also connects each listed box, so a list without a row here gets no handler from this code.
struct ComboBinding
{
    ComboBoxOfForm box;
    TParamAddress address;
};

// The bound lists with their addresses {part, command, com, dato}; the last
// seven are recognised by identity and hold the default address.
const ComboBinding ComboBindings[] = {
    {&Ui_ZorForm::reverbTypeComboBox, {0xFF, ComVariation, 94, 0xFF}},
    {&Ui_ZorForm::reverbSizeComboBox, {0xFF, ComVariation, 89, 0xFF}},
    {&Ui_ZorForm::chorusTypeComboBox, {0xFF, ComVariation, 102, 0xFF}},
    {&Ui_ZorForm::chorusWaveComboBox, {0xFF, ComVariation, 101, 0xFF}},
    {&Ui_ZorForm::eqLowBandComboBox, {0xFF, ComVariation, VarEqBandType, 0}},
    {&Ui_ZorForm::eqMidLowBandComboBox, {0xFF, ComVariation, VarEqBandType, 1}},
    {&Ui_ZorForm::eqMidHighBandComboBox, {0xFF, ComVariation, VarEqBandType, 2}},
    {&Ui_ZorForm::eqHighBandComboBox, {0xFF, ComVariation, VarEqBandType, 3}},
    {&Ui_ZorForm::insertConfigurationComboBox, {0xFF, ComVariation, 79, 0xFF}},
    {&Ui_ZorForm::distorsorTypeComboBox, {0xFF, ComVariation, 29, 0xFF}},
    {&Ui_ZorForm::modTypeComboBox, {0xFF, ComVariation, 41, 0xFF}},
    {&Ui_ZorForm::modWaveComboBox, {0xFF, ComVariation, 42, 0xFF}},
    {&Ui_ZorForm::wahTypeComboBox, {0xFF, ComVariation, 55, 0xFF}},
    {&Ui_ZorForm::wahFilterComboBox, {0xFF, ComVariation, 56, 0xFF}},
    {&Ui_ZorForm::tremoloTypeComboBox, {0xFF, ComVariation, 64, 0xFF}},
    {&Ui_ZorForm::tremoloShapeComboBox, {0xFF, ComVariation, 65, 0xFF}},
    {&Ui_ZorForm::delayTypeComboBox, {0xFF, ComVariation, 69, 0xFF}},
    {&Ui_ZorForm::hqDistorsorTypeComboBox, {0xFF, ComVariation, 84, 0xFF}},
    {&Ui_ZorForm::organVibratoChorusTypeComboBox, {0xFF, ComOrganVariation, 8, 0xFF}},
    {&Ui_ZorForm::organPercussionTypeComboBox, {0xFF, ComOrganVariation, 4, 0xFF}},
    {&Ui_ZorForm::organPercussionDecayComboBox, {0xFF, ComOrganVariation, 5, 0xFF}},
    {&Ui_ZorForm::organPercussionLevelComboBox, {0xFF, ComOrganVariation, 6, 0xFF}},
    {&Ui_ZorForm::organSlowFastComboBox, {0xFF, ComOrganVariation, 9, 0xFF}},
    {&Ui_ZorForm::modulationComboBox1, {0, ComVariation, VarModulationControl, 0xFF}},
    {&Ui_ZorForm::modulationComboBox2, {1, ComVariation, VarModulationControl, 0xFF}},
    {&Ui_ZorForm::modulationComboBox3, {2, ComVariation, VarModulationControl, 0xFF}},
    {&Ui_ZorForm::insertSlot1ComboBox, TParamAddress()},
    {&Ui_ZorForm::insertSlot2ComboBox, TParamAddress()},
    {&Ui_ZorForm::colorComboBox, TParamAddress()},
    {&Ui_ZorForm::reverbGmSizeComboBox, TParamAddress()},
    {&Ui_ZorForm::reverbGmTypeComboBox, TParamAddress()},
    {&Ui_ZorForm::reverbPresetComboBox, TParamAddress()},
    {&Ui_ZorForm::chorusPresetComboBox, TParamAddress()},
};

// A voice/effect parameter of one program byte: its code, the byte, and the
// refresh that follows the change (none for a null pointer).
struct VoiceParameter
{
    // Search key, compared with the com of the list's address. The first row that matches is used,
    // so codes should be unique within the table.
    uint8_t com;
    // Offset from the start of TProgram. The write through it is one uint8_t wide, so the field
    // behind it must be a single byte.
    size_t byte;
    void (ZorForm::*refresh)();
};

// The codes have to agree with the ComVariation rows of ComboBindings. A bound code that is
// neither here nor one of the two special cases in changeVoiceParameter changes nothing and sends
// nothing.
const VoiceParameter VoiceParameters[] = {
    {94, offsetof(TProgram, reverb.type), &ZorForm::updateReverb},
    {89, offsetof(TProgram, reverb.size), &ZorForm::updateReverb},
    {102, offsetof(TProgram, chorus.type), &ZorForm::updateChorus},
    {101, offsetof(TProgram, chorus.wave), &ZorForm::updateChorus},
    {79, offsetof(TProgram, insert.configuration), &ZorForm::updateEffects},
    {29, offsetof(TProgram, insert.distorsorType), &ZorForm::updateInsertDistorsor},
    {41, offsetof(TProgram, insert.modType), &ZorForm::updateInsertMod},
    {42, offsetof(TProgram, insert.modWave), &ZorForm::updateInsertMod},
    {55, offsetof(TProgram, insert.wahType), &ZorForm::updateInsertWah},
    {56, offsetof(TProgram, insert.wahFilter), nullptr},
    {64, offsetof(TProgram, insert.tremoloType), &ZorForm::updateInsertTremolo},
    {65, offsetof(TProgram, insert.tremoloShape), &ZorForm::updateInsertTremolo},
    {69, offsetof(TProgram, insert.delayType), &ZorForm::updateInsertDelay},
    {84, offsetof(TProgram, insert.hqDistorsorType), &ZorForm::updateInsertHqDistorsor},
};

// An organ parameter: its code, the byte, the bit it sets (0 for the whole
// byte) and the label of its log line.
struct OrganParameter
{
    uint8_t com;
    size_t byte;
    // A mask, not a bit number. With a mask, only bit 0 of the value counts and the other bits of
    // the byte are kept.
    uint8_t bit;
    const char *label;
};

// The first three parameters share the percussion byte, which is why they need masks; the last two
// own their byte and replace it whole.
const OrganParameter OrganParameters[] = {
    {4, offsetof(TProgram, organ.percussion), 0x04, "Percussion Type:"},
    {5, offsetof(TProgram, organ.percussion), 0x08, "Decay Time:"},
    {6, offsetof(TProgram, organ.percussion), 0x10, "Percussion Level:"},
    {8, offsetof(TProgram, organ.vibratoChorusType), 0, "Vibrato Chorus:"},
    {9, offsetof(TProgram, organ.rotarySpeed), 0, "Rotary Type:"},
};

// The reverb bytes a preset sends, in the order they are sent.
struct ReverbPresetParameter
{
    // The codes do not follow the order of the fields, so each one is paired with its field
    // explicitly, unlike the chorus preset, which walks consecutive bytes.
    uint8_t com;
    uint8_t TGmReverb::*field;
};

const ReverbPresetParameter ReverbPresetParameters[] = {
    {89, &TGmReverb::size},          {90, &TGmReverb::hDamp},         {94, &TGmReverb::type},
    {98, &TGmReverb::preLpFilter},   {93, &TGmReverb::preHpFilter},   {91, &TGmReverb::highShelfGain},
    {92, &TGmReverb::highShelfFreq}, {95, &TGmReverb::time},          {96, &TGmReverb::feedback},
    {97, &TGmReverb::preDelayTime},  {99, &TGmReverb::level},
};

// The chorus preset sends codes 101.. with the bytes from `wave` on.
constexpr uint8_t FirstChorusPresetCode = 101;
// Eight bytes give codes 101 to 108. The first two, wave and type, match codes 101 and 102 in
// VoiceParameters.
constexpr int ChorusPresetSentBytes = 8;
// Checks the distance from wave to level only. Reordering the fields between them would still
// compile but would pair bytes with the wrong codes.
static_assert(offsetof(TGmChorus, level) - offsetof(TGmChorus, wave) + 1 == ChorusPresetSentBytes,
              "the chorus preset sends wave .. level");

// The on flag of an insert effect and its code.
struct EffectFlag
{
    // Offset into TProgram, used like the one in VoiceParameter: zero means off and any other
    // value counts as on.
    size_t byte;
    uint8_t code;
};

constexpr EffectFlag CompressorOn{offsetof(TProgram, insert.compressorOn), 22};
constexpr EffectFlag DistorsorOn{offsetof(TProgram, insert.distorsorOn), 28};
constexpr EffectFlag ModulationOn{offsetof(TProgram, insert.modOn), 40};
constexpr EffectFlag WahOn{offsetof(TProgram, insert.wahOn), 54};
constexpr EffectFlag TremoloOn{offsetof(TProgram, insert.tremoloOn), 63};

// What choosing an effect for an insert slot switches: the flags switched
// off, in order, then the one switched on.
struct SlotChoice
{
    // Sized for the longest case. When a row names one flag, the second element is
    // zero-initialised, which would mean offset 0 and code 0, so loops must stop at offCount.
    EffectFlag off[2];
    int offCount;
    EffectFlag on;
};

// Indexed directly by the item value of InsertSlot1Items. The two effects exclude each other: each
// row switches off the effect that the other one switches on.
const SlotChoice Slot1Choices[] = {
    {{DistorsorOn}, 1, CompressorOn},  // "Compressor"
    {{CompressorOn}, 1, DistorsorOn},  // "Distorsor"
};

// Indexed by the item value of InsertSlot2Items. Each row clears the two other effects of the
// slot, so one of the three remains on.
const SlotChoice Slot2Choices[] = {
    {{WahOn, TremoloOn}, 2, ModulationOn},  // "Modulation"
    {{ModulationOn, TremoloOn}, 2, WahOn},  // "Wah wah"
    {{ModulationOn, WahOn}, 2, TremoloOn},  // "Tremolo"
};

// Byte view of the current program for the offset tables. It reads gCurrentProgram at each call,
// so the result should not be kept across a change of the current program. Access through uint8_t
// is allowed for any object type.
uint8_t *currentProgramBytes()
{
    return reinterpret_cast<uint8_t *>(gCurrentProgram);
}

} // namespace

// Single handler for all bound lists. It identifies the list by its sender, then edits the current
// program and sends the change. The signal also fires when code changes the index, so setting a
// selection from a program reaches this point too unless signals are blocked.
void ZorForm::onComboBoxIndexChanged(int idx)
{
    // sender() is meaningful only while the slot runs because of a signal; called directly, it
    // gives null and no entry is found.
    QObject *list = sender();
    // Empty until setupComboBoxes has stored the bindings.
    if (comboBoxMap.isEmpty())
        return;
    const auto entry = comboBoxMap.constFind(list);
    if (entry == comboBoxMap.constEnd())
        return;
    // Taken by value, so the address stays valid even if the map changes during the calls below.
    const TParamAddress address = entry.value();

    auto *box = qobject_cast<QComboBox *>(list);
    // An index of -1, as after clearing a list, or an item without user data gives an invalid
    // QVariant, which converts to 0.
    const QVariant data = box ? box->itemData(idx, Qt::UserRole) : QVariant();
    const uint8_t v = uint8_t(data.toUInt() & 0x7F);

    // The identity tests come before the command tests because these lists hold a default address,
    // whose command must not decide the branch. The preset lists use the row itself as the preset
    // number and ignore v.
    if (list == ui->reverbPresetComboBox) {
        applyReverbPreset(idx);
    } else if (list == ui->chorusPresetComboBox) {
        applyChorusPreset(idx);
    } else if (list == ui->colorComboBox) {
        // Colour items are added as bare text without user data, so the choice is carried by the
        // text.
        applyColorName(box ? box->itemText(idx) : QString());
    } else if (list == ui->reverbGmTypeComboBox) {
        // Type and size go through the same function and are told apart by the first argument, 0
        // for type and 1 for size.
        secondReverbControl(0, v);
    } else if (list == ui->reverbGmSizeComboBox) {
        secondReverbControl(1, v);
    } else if (list == ui->insertSlot1ComboBox) {
        uint8_t &selector = gCurrentProgram->insert.insertSlots;
        // Both slots share one byte: slot 1 in the low four bits, slot 2 in the high four. With
        // 0x21 stored, choosing "Compressor" (0) gives 0x20 and leaves slot 2 on "Tremolo".
        selector = uint8_t((selector & 0xF0) | (v & 0x0F));
        // Runs before the refreshes, so that they see both the new selector and the new on flags.
        switchSlotEffects(1, v);
        updateEffectsSlotConfiguration();
        updateInsertCompressor();
        updateInsertDistorsor();
    } else if (list == ui->insertSlot2ComboBox) {
        uint8_t &selector = gCurrentProgram->insert.insertSlots;
        // Replaces the high four bits only: with 0x01 stored, choosing "Tremolo" (2) gives 0x21.
        selector = uint8_t((selector & 0x0F) | ((v & 0x0F) << 4));
        switchSlotEffects(2, v);
        updateEffectsSlotConfiguration();
        updateInsertMod();
        updateInsertWah();
        updateInsertTremolo();
    } else if (address.command == ComOrganVariation) {
        changeOrganParameter(address, v);
    } else if (address.command == ComVariation) {
        changeVoiceParameter(address, v);
    }
}

// Updates the organ byte if the code is in OrganParameters, then emits in either case. What is
// sent is the plain value of the list, not the packed byte.
void ZorForm::changeOrganParameter(const TParamAddress &address, uint8_t v)
{
    for (const OrganParameter &parameter : OrganParameters) {
        if (parameter.com != address.com)
            continue;
        qDebug() << parameter.label << v;
        uint8_t &byte = currentProgramBytes()[parameter.byte];
        // With percussion at 0x05 and code 5 (mask 0x08), a value of 1 gives 0x0D and a value of 0
        // gives 0x05 again. Masking keeps the neighbouring percussion settings.
        if (parameter.bit)
            byte = uint8_t((v & 1) ? (byte | parameter.bit) : (byte & ~parameter.bit));
        else
            byte = v;
        break;
    }
    // Outside the loop, so a code without a table row is still sent, though nothing is stored for
    // it.
    emit organVariation(AllDrawbars, address.com, v);
}

// Handles the two array parameters first, then looks up the rest in VoiceParameters. In each case
// the program is written before the signal is emitted, so receivers that read it find the new
// value.
void ZorForm::changeVoiceParameter(const TParamAddress &address, uint8_t v)
{
    if (address.com == VarEqBandType) {
        // dato is the band index, 0 to 3 in the bindings. The check uses the real array size, so
        // an address with 0xFF here is dropped before it can index past the end.
        if (address.dato >= std::size(gCurrentProgram->insert.eqBandType))
            return;
        gCurrentProgram->insert.eqBandType[address.dato] = v;
        // The first argument carries the band number, where single-byte parameters pass AllVoices.
        emit voiceVariation(address.dato, VarEqBandType, v);
        updateInsertEq();
        return;
    }
    if (address.com == VarModulationControl) {
        qDebug() << "VarModulationControl:" << address.part << v;
        // Same guard for the part index; an address meant for all parts (0xFF) ends here without a
        // write or a signal.
        if (address.part >= std::size(gCurrentProgram->modulationSource))
            return;
        gCurrentProgram->modulationSource[address.part] = v;
        emit voiceVariation(address.part, VarModulationControl, v);
        return;
    }
    for (const VoiceParameter &parameter : VoiceParameters) {
        if (parameter.com != address.com)
            continue;
        currentProgramBytes()[parameter.byte] = v;
        emit voiceVariation(AllVoices, parameter.com, v);
        // A null entry, as for wahFilter, means that the value is stored and sent with no page
        // refresh.
        if (parameter.refresh)
            (this->*parameter.refresh)();
        return;
    }
}

void ZorForm::applyReverbPreset(int row)
{
    // Also rejects -1, the row reported when a list has no selection. The caller passes the row on
    // unchecked.
    if (row < 0 || row >= REVERB_PRESETS)
        return;
    // Copies the whole structure, so the later edits of the program leave the preset table
    // untouched.
    gCurrentProgram->reverb = gReverbPresets[row];
    updateEffects();
    // One message for each table row, eleven in all, with the values read back from the program.
    for (const ReverbPresetParameter &parameter : ReverbPresetParameters)
        emit voiceVariation(AllVoices, parameter.com, gCurrentProgram->reverb.*parameter.field);
}

// Works like applyReverbPreset, but the sent bytes are contiguous in TGmChorus, so a start address
// and a count replace the table.
void ZorForm::applyChorusPreset(int row)
{
    if (row < 0 || row >= CHORUS_PRESETS)
        return;
    gCurrentProgram->chorus = gChorusPresets[row];
    updateEffects();
    // Byte i goes out with code 101 + i: wave at i = 0 as 101, level at i = 7 as 108. This relies
    // on the fields from wave to level being single bytes without gaps.
    const uint8_t *sent = &gCurrentProgram->chorus.wave;
    for (int i = 0; i < ChorusPresetSentBytes; ++i)
        emit voiceVariation(AllVoices, uint8_t(FirstChorusPresetCode + i), sent[i]);
}

// Translates the shown name back to its key, since the row of the list need not equal the key that
// the program stores.
void ZorForm::applyColorName(const QString &name)
{
    // Stays 0 when no name matches, which includes the empty text of an index of -1 unless the
    // table holds an empty name.
    uint8_t key = 0;
    for (auto it = gColorNames.constBegin(); it != gColorNames.constEnd(); ++it) {
        if (it.value() == name) {
            key = uint8_t(it.key());
            // If two keys share a name, the first one in iteration order wins.
            break;
        }
    }
    gCurrentProgram->color = key;
    updateProgramLabel(gCurrentProgramIdx);
}

// Keeps the effects of one slot mutually exclusive. A slot other than 1 is treated as slot 2.
// Example for slot 2 with modulation on and "Wah wah" chosen: code 40 is sent with 0, tremolo is
// already off and sends nothing, then code 54 is sent with 1.
void ZorForm::switchSlotEffects(int slot, uint8_t choice)
{
    const SlotChoice *choices = slot == 1 ? Slot1Choices : Slot2Choices;
    const size_t count = slot == 1 ? std::size(Slot1Choices) : std::size(Slot2Choices);
    // The choice indexes the table, so a value beyond its rows leaves all flags as they are.
    if (choice >= count)
        return;
    const SlotChoice &switched = choices[choice];

    // A flag is written and sent only when it changes.
    uint8_t *bytes = currentProgramBytes();
    // Switching off comes first, so the messages never ask for two effects of the slot at once
    // when one replaces another.
    for (int i = 0; i < switched.offCount; ++i) {
        const EffectFlag &flag = switched.off[i];
        if (bytes[flag.byte] != 0) {
            bytes[flag.byte] = 0;
            emit voiceVariation(AllVoices, flag.code, 0);
        }
    }
    // Choosing the same effect again finds the flag already set and sends nothing.
    if (bytes[switched.on.byte] == 0) {
        bytes[switched.on.byte] = 1;
        emit voiceVariation(AllVoices, switched.on.code, 1);
    }
}

// Fills the lists, builds the map and connects the handler, in that order. It is meant to run once
// per form: a second call would append the items again and connect each list twice, so every
// change would be handled twice.
void ZorForm::setupComboBoxes()
{
    for (const ComboFill &list : ComboFills) {
        QComboBox *box = ui->*list.box;
        for (int i = 0; i < list.count; ++i)
            box->addItem(QIcon(), QString::fromLatin1(list.items[i].text), list.items[i].data);
    }

    // The module's GM reverb starts as "Hall", "Large"; it is not told.
    for (QComboBox *box : {ui->reverbGmTypeComboBox, ui->reverbGmSizeComboBox}) {
        // The handler is not connected yet at this point; blocking keeps any other listener from
        // hearing the change.
        box->blockSignals(true);
        // Row 2 exists only because the fill loop has already run; on an empty list no row could
        // be selected.
        box->setCurrentIndex(2);
        box->blockSignals(false);
    }

    // The chain configuration is shown, not chosen.
    ui->insertConfigurationComboBox->setEnabled(false);

    // The rows follow the iteration order of gColorNames, and no key is attached to them;
    // applyColorName finds it again by name.
    ui->colorComboBox->addItems(gColorNames.values());

    // Keyed by QObject pointer because that is what sender() returns. The widgets have to outlive
    // the map entries, which hold bare pointers and do not own them.
    QHash<QObject *, TParamAddress> map;
    map.reserve(int(std::size(ComboBindings)));
    for (const ComboBinding &binding : ComboBindings)
        map.insert(ui->*binding.box, binding.address);
    // Assigned before the connections are made, so the first signal already finds its address.
    comboBoxMap = map;

    // Every list is full by now, so filling them never reached the handler.
    for (const ComboBinding &binding : ComboBindings)
        connect(ui->*binding.box, &QComboBox::currentIndexChanged, this, &ZorForm::onComboBoxIndexChanged);
}
