// Refresh of the parts, organ, rotary and main pages, and of the progress.
//
// Each slot copies bytes of the current program into the widgets that show
// them (zorform_refresh.h says how); none writes a program byte or emits a
// signal of the window.

#include "zorform.h"

#include <QCoreApplication>
#include <QEvent>

#include <QDebug>
#include <QProgressDialog>

#include "displaytext.h"
#include "programs.h"
#include "qmyadsrplot.h"
#include "qmykeyboard.h"
#include "qmyrangeslider.h"
#include "wavetable.h"
#include "zorform_refresh.h"
#include "zorformui.h"

using refresh::bitAt;
using refresh::byteAt;
using refresh::setChecked;
using refresh::setDial;
using refresh::setIndex;

namespace {

// More levels of nested layouts than the window has, from a control on a page
// up to the window.
constexpr int LayoutLevels = 16;

// Program bytes of the parts page; p is the part 0..2.
constexpr int PartOn = 16;
constexpr int PartFamily = 19;      // + 4p; bank 21 + 4p, program 22 + 4p
constexpr int PartVolume = 31;
constexpr int PartReverbSend = 34;
constexpr int PartShift = 37;       // 48 = none
constexpr int PartTune = 40;        // 64 = none
constexpr int PartPan = 43;         // 64 = centre, shown mirrored
constexpr int PartChorusSend = 46;
constexpr int PartInsertOn = 49;
constexpr int PartKeyRange = 52;    // + 2p: low, high
constexpr int PartVelocityRange = 58;
constexpr int PartSustain = 64;
constexpr int MorphingControl = 67;
constexpr int MorphingSlot = 68;
constexpr int PartEnvelope = 71;    // + 4p: attack, decay, release
constexpr int PartCutoff = 83;
constexpr int PartDynamicFilter = 86;
constexpr int PartResonance = 89;
constexpr int PartModulationSource = 92;
constexpr int Colour = 292;
constexpr int FeedToRotary = 417;

// Program bytes of the organ and rotary pages.
constexpr int OrganOnVolume = 453;  // bit 0 on, bits 1..7 volume
constexpr int Drawbars = 454;       // 454..462, drawbar 1 first
constexpr int Percussion = 463;     // bits 0 on, 1 vibrato/chorus on, 2 third, 3 fast, 4 normal
constexpr int RotaryControl = 464;  // bits 0 sustain, 1 mod wheel, 2 aftertouch, 3 sustain toggle
constexpr int VibratoChorusType = 465;
constexpr int RotarySpeed = 466;
constexpr int KeyClick = 467;
constexpr int OrganChorus = 468;
constexpr int OrganReverb = 469;
constexpr int OrganShift = 470;     // 48 = none
constexpr int DirectSoundLevel = 485;
constexpr int HighRotor = 488;      // 488..498
constexpr int LowRotor = 499;       // 499..509
constexpr int OrganDrive = 510;

// The three widgets of one kind, part 1 first.
template <typename W>
struct Row
{
    W *w[3];
    W *operator[](int p) const { return w[p]; }
    void block(bool on) const
    {
        for (W *widget : w)
            widget->blockSignals(on);
    }
};

template <typename W>
Row<W> row(W *a, W *b, W *c)
{
    return Row<W>{{a, b, c}};
}

// A row of three check boxes, blocked together while they are set.
void setCheckedRow(const Row<QCheckBox> &boxes, int firstByte)
{
    boxes.block(true);
    for (int p = 0; p < 3; ++p)
        refresh::writeChecked(boxes[p], byteAt(firstByte + p));
    boxes.block(false);
}

// The ranges of the three parts (low, high at firstByte + 2p) on their
// sliders: the low ends first, then the high ends. The sliders are blocked:
// one that moves its other end announces the move whatever its signal
// argument says. `source`, the slider whose own move is being written, is
// left alone: it shows the user's values already, and it may still be
// announcing the second of two ends it moved.
void setRangeSliders(const Row<QMyRangeSlider> &sliders, int firstByte, const QObject *source)
{
    sliders.block(true);
    for (int p = 0; p < 3; ++p)
        if (sliders[p] != source)
            sliders[p]->setLowValue(byteAt(firstByte + 2 * p), true, false);
    for (int p = 0; p < 3; ++p)
        if (sliders[p] != source)
            sliders[p]->setHighValue(byteAt(firstByte + 2 * p + 1), true, false);
    sliders.block(false);
}

// The same ranges as numbers: the three low fields, then the three high ones.
void setRangeFields(const Row<QLineEdit> &lows, const Row<QLineEdit> &highs, int firstByte)
{
    for (int end = 0; end < 2; ++end) {
        const Row<QLineEdit> &fields = end ? highs : lows;
        fields.block(true);
        for (int p = 0; p < 3; ++p)
            refresh::writeText(fields[p], QString::number(byteAt(firstByte + 2 * p + end)));
        fields.block(false);
    }
}

// The name of the current program: bytes 0..15 up to the first zero byte.
QString currentProgramName()
{
    const char *name = gCurrentProgram->name;
    int length = 0;
    while (length < int(sizeof gCurrentProgram->name) && name[length])
        ++length;
    return QString::fromUtf8(name, length);
}

} // namespace

void ZorForm::updateAll()
{
    setCurrentProgram(gCurrentProgramIdx);
    updateProgramButtons();
    updateProgramLabels();

    // Not blocked: the name handler stores the shown name again.
    refresh::writeText(ui->programLineEdit, currentProgramName());

    updateVoiceValues();
    updateVoiceNames();
    updateEffects();
    updateVoiceEnabled();
    updateSoundbankModel();
    updateOrganPage();
    updateRotaryPage();
    updateMainPage();

    // A widget whose size hint may have changed (a label given a new text)
    // asks its parent for a new layout, and each parent, once laid out, asks
    // its own, one level per delivery of the posted requests; the tab widget
    // at the top then repaints all of itself. Laid out here, all levels at
    // once, the window is painted once after a switch instead of once per
    // level that is reached between two paints.
    for (int level = 0; level < LayoutLevels; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A widget the refresh showed (a group of the insert slots) asks for its
    // paint through a posted event as well: taken now, into the same paint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void ZorForm::updateMainPage()
{
    setDial(ui->mainVolDial, gPrograms.setup.mainVolume);
    setDial(ui->gmVolDial, gPrograms.setup.gmVolume);
}

void ZorForm::updateVoiceValues()
{
    setCheckedRow(row(ui->enableCheckBox1, ui->enableCheckBox2, ui->enableCheckBox3), PartOn);
    setCheckedRow(row(ui->insertCheckBox1, ui->insertCheckBox2, ui->insertCheckBox3), PartInsertOn);
    setCheckedRow(row(ui->sustainCheckBox1, ui->sustainCheckBox2, ui->sustainCheckBox3), PartSustain);

    // Dial rows, one row after the other; value(p) is the shown value.
    const auto dials = [](const Row<QMyDial> &r, auto value) {
        for (int p = 0; p < 3; ++p)
            setDial(r[p], value(p));
    };
    dials(row(ui->volDial1, ui->volDial2, ui->volDial3), [](int p) { return byteAt(PartVolume + p); });
    dials(row(ui->reverbSendDial1, ui->reverbSendDial2, ui->reverbSendDial3),
          [](int p) { return byteAt(PartReverbSend + p); });
    dials(row(ui->shiftDial1, ui->shiftDial2, ui->shiftDial3), [](int p) { return byteAt(PartShift + p) - 48; });
    dials(row(ui->tuneDial1, ui->tuneDial2, ui->tuneDial3), [](int p) { return byteAt(PartTune + p) - 64; });
    dials(row(ui->panDial1, ui->panDial2, ui->panDial3), [](int p) { return 64 - byteAt(PartPan + p); });
    dials(row(ui->chorusSendDial1, ui->chorusSendDial2, ui->chorusSendDial3),
          [](int p) { return byteAt(PartChorusSend + p); });
    dials(row(ui->attackDial1, ui->attackDial2, ui->attackDial3),
          [](int p) { return byteAt(PartEnvelope + 4 * p); });
    dials(row(ui->decayDial1, ui->decayDial2, ui->decayDial3),
          [](int p) { return byteAt(PartEnvelope + 4 * p + 1); });
    dials(row(ui->releaseDial1, ui->releaseDial2, ui->releaseDial3),
          [](int p) { return byteAt(PartEnvelope + 4 * p + 2); });
    dials(row(ui->cutOffDial1, ui->cutOffDial2, ui->cutOffDial3), [](int p) { return byteAt(PartCutoff + p); });
    dials(row(ui->dynFiltDial1, ui->dynFiltDial2, ui->dynFiltDial3),
          [](int p) { return byteAt(PartDynamicFilter + p); });
    dials(row(ui->resoDial1, ui->resoDial2, ui->resoDial3), [](int p) { return byteAt(PartResonance + p); });

    updateVelocityRange();
    updateNoteRange();

    // The colour by its name; a key without a name looks for an empty text.
    const QString colourName = gColorNames.value(byteAt(Colour));
    setIndex(ui->colorComboBox, ui->colorComboBox->findData(colourName, Qt::DisplayRole,
                                                            Qt::MatchExactly | Qt::MatchCaseSensitive));

    const Row<QComboBox> modulation = row(ui->modulationComboBox1, ui->modulationComboBox2,
                                          ui->modulationComboBox3);
    for (int p = 0; p < 3; ++p)
        setIndex(modulation[p], byteAt(PartModulationSource + p));

    updateAdsrPlot();
    updateMorphing();
}

void ZorForm::updateAdsrPlot()
{
    const Row<QMyAdsrPlot> plots = row(ui->adrWidget1, ui->adrWidget2, ui->adrWidget3);
    for (int p = 0; p < 3; ++p) {
        QMyAdsrPlot *plot = plots[p];
        plot->setStart(64, false);
        plot->setAttack(byteAt(PartEnvelope + 4 * p), 127, false);
        plot->setDecay(byteAt(PartEnvelope + 4 * p + 1), 64, false);
        plot->setSustain(0, 64, false);
        plot->setRelease(byteAt(PartEnvelope + 4 * p + 2), 0, false);
    }
    for (int p = 0; p < 3; ++p)
        plots[p]->update();
}

void ZorForm::updateVoiceEnabled()
{
    const auto on = [](int p) { return byteAt(PartOn + p) != 0; };
    const auto enable = [](const Row<QWidget> &r, auto enabled) {
        for (int p = 0; p < 3; ++p)
            r[p]->setEnabled(enabled(p));
    };
    const auto widgets = [](QWidget *a, QWidget *b, QWidget *c) { return row<QWidget>(a, b, c); };

    enable(widgets(ui->volDial1, ui->volDial2, ui->volDial3), on);
    enable(widgets(ui->shiftDial1, ui->shiftDial2, ui->shiftDial3), on);
    enable(widgets(ui->tuneDial1, ui->tuneDial2, ui->tuneDial3), on);
    enable(widgets(ui->panDial1, ui->panDial2, ui->panDial3), on);
    enable(widgets(ui->attackDial1, ui->attackDial2, ui->attackDial3), on);
    enable(widgets(ui->decayDial1, ui->decayDial2, ui->decayDial3), on);
    enable(widgets(ui->releaseDial1, ui->releaseDial2, ui->releaseDial3), on);
    enable(widgets(ui->cutOffDial1, ui->cutOffDial2, ui->cutOffDial3), on);
    enable(widgets(ui->dynFiltDial1, ui->dynFiltDial2, ui->dynFiltDial3), on);
    enable(widgets(ui->resoDial1, ui->resoDial2, ui->resoDial3), on);

    enable(widgets(ui->rangeSlider1, ui->rangeSlider2, ui->rangeSlider3), on);
    enable(widgets(ui->veloRangeSlider1, ui->veloRangeSlider2, ui->veloRangeSlider3), on);
    enable(widgets(ui->rangeKeyboard1, ui->rangeKeyboard2, ui->rangeKeyboard3), on);
    enable(widgets(ui->rangeHighLineEdit1, ui->rangeHighLineEdit2, ui->rangeHighLineEdit3), on);
    enable(widgets(ui->rangeLowLineEdit1, ui->rangeLowLineEdit2, ui->rangeLowLineEdit3), on);
    enable(widgets(ui->veloLowLineEdit1, ui->veloLowLineEdit2, ui->veloLowLineEdit3), on);
    enable(widgets(ui->veloHighLineEdit1, ui->veloHighLineEdit2, ui->veloHighLineEdit3), on);

    enable(widgets(ui->voice1Button, ui->voice2Button, ui->voice3Button), on);

    // A part that goes through the insert chain sends nothing directly.
    const auto direct = [](int p) { return byteAt(PartOn + p) && !byteAt(PartInsertOn + p); };
    enable(widgets(ui->reverbSendDial1, ui->reverbSendDial2, ui->reverbSendDial3), direct);
    enable(widgets(ui->chorusSendDial1, ui->chorusSendDial2, ui->chorusSendDial3), direct);

    enable(widgets(ui->adrWidget1, ui->adrWidget2, ui->adrWidget3), on);

    const bool anyInsert = byteAt(PartInsertOn) || byteAt(PartInsertOn + 1) || byteAt(PartInsertOn + 2);
    ui->insertReverbDial->setEnabled(anyInsert);
    ui->insertChorusDial->setEnabled(anyInsert);
}

void ZorForm::updateNoteRange()
{
    for (int p = 0; p < 3; ++p)
        qDebug().noquote() << QStringLiteral("range %1:").arg(p + 1) << int(byteAt(PartKeyRange + 2 * p))
                           << int(byteAt(PartKeyRange + 2 * p + 1));

    setRangeSliders(row(ui->rangeSlider1, ui->rangeSlider2, ui->rangeSlider3), PartKeyRange, rangeSliderInEdit);

    // Each keyboard is redrawn once, and only when its range changes.
    const Row<QMyKeyboard> keyboards = row(ui->rangeKeyboard1, ui->rangeKeyboard2, ui->rangeKeyboard3);
    for (int p = 0; p < 3; ++p) {
        QMyKeyboard *keyboard = keyboards[p];
        const int low = byteAt(PartKeyRange + 2 * p);
        const int high = byteAt(PartKeyRange + 2 * p + 1);
        const bool highChanges = keyboard->highKey() != high;
        if (keyboard->lowKey() != low)
            keyboard->setLowKey(low, !highChanges);
        if (highChanges)
            keyboard->setHighKey(high, true);
    }

    setRangeFields(row(ui->rangeLowLineEdit1, ui->rangeLowLineEdit2, ui->rangeLowLineEdit3),
                   row(ui->rangeHighLineEdit1, ui->rangeHighLineEdit2, ui->rangeHighLineEdit3), PartKeyRange);
}

void ZorForm::updateVelocityRange()
{
    setRangeSliders(row(ui->veloRangeSlider1, ui->veloRangeSlider2, ui->veloRangeSlider3), PartVelocityRange,
                    rangeSliderInEdit);
    setRangeFields(row(ui->veloLowLineEdit1, ui->veloLowLineEdit2, ui->veloLowLineEdit3),
                   row(ui->veloHighLineEdit1, ui->veloHighLineEdit2, ui->veloHighLineEdit3), PartVelocityRange);
}

void ZorForm::updateMorphing()
{
    setChecked(ui->morphingOnOffCheckBox, byteAt(MorphingSlot));
    setIndex(ui->voice1MorphingComboBox, byteAt(MorphingSlot));
    setIndex(ui->voice2MorphingComboBox, byteAt(MorphingSlot + 1));
    setIndex(ui->voice3MorphingComboBox, byteAt(MorphingSlot + 2));
    setChecked(ui->morphingSustainCheckBox, bitAt(MorphingControl, 0));
    setChecked(ui->morphingModWheelCheckBox, bitAt(MorphingControl, 1));
    setChecked(ui->morphingAftertouchCheckBox, bitAt(MorphingControl, 2));
    setChecked(ui->morphingSustainToggleCheckBox, bitAt(MorphingControl, 3));
}

void ZorForm::updateVoiceName(uint8_t part)
{
    if (part >= 3)
        return;
    const uint8_t family = byteAt(PartFamily + 4 * part);
    const uint16_t idx = findVoiceIndex(family, byteAt(PartFamily + 4 * part + 2),
                                        byteAt(PartFamily + 4 * part + 3));
    if (QAbstractButton *button = voiceButtonGroup.button(part))
        refresh::setText(button, literalText(voiceName(family, idx)));
}

void ZorForm::updateVoiceNames()
{
    for (uint8_t part = 0; part < 3; ++part)
        updateVoiceName(part);
}

void ZorForm::updateOrganPage()
{
    const bool organOn = bitAt(OrganOnVolume, 0);

    setChecked(ui->organOnOffCheckBox, organOn);
    refresh::enableAll({ui->organKeyClickLabel, ui->organVolumeLabel, ui->organKeyClickDial, ui->organVolumeDial,
                        ui->groupBoxPercussion, ui->groupBoxVibratoChorus, ui->groupBoxOrganEfx,
                        ui->groupBoxDrawbars, ui->organShiftDial, ui->organShiftLabel},
                       organOn);

    setChecked(ui->organVibratoChorusOnOffCheckBox, bitAt(Percussion, 1));
    setChecked(ui->organPercussionOnOffCheckBox, bitAt(Percussion, 0));
    setChecked(ui->organDriveCheckBox, byteAt(OrganDrive));
    refresh::setByData(ui->organVibratoChorusTypeComboBox, byteAt(VibratoChorusType));
    setIndex(ui->organPercussionTypeComboBox, bitAt(Percussion, 2));
    setIndex(ui->organPercussionDecayComboBox, bitAt(Percussion, 3));
    setIndex(ui->organPercussionLevelComboBox, bitAt(Percussion, 4));

    setDial(ui->organShiftDial, byteAt(OrganShift) - 48);
    setDial(ui->organVolumeDial, byteAt(OrganOnVolume) >> 1);
    setDial(ui->organKeyClickDial, byteAt(KeyClick));
    setDial(ui->organReverbDial, byteAt(OrganReverb));
    setDial(ui->organChorusDial, byteAt(OrganChorus));

    updateDrawbars();
}

void ZorForm::updateDrawbars()
{
    QSlider *const sliders[9] = {ui->drawbar1Slider, ui->drawbar2Slider, ui->drawbar3Slider,
                                 ui->drawbar4Slider, ui->drawbar5Slider, ui->drawbar6Slider,
                                 ui->drawbar7Slider, ui->drawbar8Slider, ui->drawbar9Slider};
    QLabel *const labels[9] = {ui->drawbar1Label, ui->drawbar2Label, ui->drawbar3Label,
                               ui->drawbar4Label, ui->drawbar5Label, ui->drawbar6Label,
                               ui->drawbar7Label, ui->drawbar8Label, ui->drawbar9Label};
    for (int k = 0; k < 9; ++k) {
        const int value = byteAt(Drawbars + k);
        sliders[k]->blockSignals(true);
        if (sliders[k]->value() != value)
            sliders[k]->setValue(value);
        sliders[k]->blockSignals(false);
        refresh::setText(labels[k], QString::number(value));
    }
}

void ZorForm::updateRotaryPage()
{
    const bool rotaryOn = bitAt(OrganOnVolume, 0) || byteAt(FeedToRotary);

    refresh::enableAll({ui->organDriveCheckBox, ui->groupBoxHighRotor, ui->groupBoxLowRotor, ui->groupBoxReflections,
                        ui->groupBoxRotary},
                       rotaryOn);

    // A speed that no item carries keeps the item shown.
    const int speed = refresh::findValue(ui->organSlowFastComboBox, byteAt(RotarySpeed));
    ui->organSlowFastComboBox->blockSignals(true);
    if (speed >= 0)
        refresh::writeIndex(ui->organSlowFastComboBox, speed);
    ui->organSlowFastComboBox->blockSignals(false);

    setDial(ui->organDirectSoundLevelDial, byteAt(DirectSoundLevel));
    setDial(ui->organReflectionIntensityDial, byteAt(DirectSoundLevel + 1));
    setDial(ui->organReflectionDelayTimeDial, byteAt(DirectSoundLevel + 2));

    QMyDial *const highRotor[11] = {ui->organHighRotorVolumeDial, ui->organHighRotorHPDial,
                                    ui->organHighRotorSlowSpeedDial, ui->organHighRotorFastSpeedDial,
                                    ui->organHighRotorAccTimeDial, ui->organHighRotorDecTimeDial,
                                    ui->organHighRotorBrakeTimeDial, ui->organHighRotorAMDepthDial,
                                    ui->organHighRotorFMDepthDial, ui->organHighRotorDriveAmountDial,
                                    ui->organHighRotorDriveLPDial};
    QMyDial *const lowRotor[11] = {ui->organLowRotorVolumeDial, ui->organLowRotorLPDial,
                                   ui->organLowRotorSlowSpeedDial, ui->organLowRotorFastSpeedDial,
                                   ui->organLowRotorAccTimeDial, ui->organLowRotorDecTimeDial,
                                   ui->organLowRotorBrakeTimeDial, ui->organLowRotorAMDepthDial,
                                   ui->organLowRotorFMDepthDial, ui->organLowRotorDriveAmountDial,
                                   ui->organLowRotorDriveLPDial};
    for (int i = 0; i < 11; ++i)
        setDial(highRotor[i], byteAt(HighRotor + i));
    for (int i = 0; i < 11; ++i)
        setDial(lowRotor[i], byteAt(LowRotor + i));

    setChecked(ui->organRotarySustainCheckBox, bitAt(RotaryControl, 0));
    setChecked(ui->organRotaryModWheelCheckBox, bitAt(RotaryControl, 1));
    setChecked(ui->organRotaryAftertouchCheckBox, bitAt(RotaryControl, 2));
    setChecked(ui->organRotarySustainToggleCheckBox, bitAt(RotaryControl, 3));

    // The insert chain's feed to the rotary is edited on the Insert page and
    // takes effect here; it follows the program like every other switch.
    setChecked(ui->feedToRotaryCheckBox, byteAt(FeedToRotary));
}

void ZorForm::updateProgress(int value, int min, int max)
{
    if (progressDialog) {
        progressDialog->setMinimum(min);
        progressDialog->setMaximum(max);
        progressDialog->setValue(value);
    }
    if (ui->progressBar->maximum() != max)
        ui->progressBar->setMaximum(max);
    if (ui->progressBar->minimum() != min)
        ui->progressBar->setMinimum(min);
    if (ui->progressBar->value() != value)
        ui->progressBar->setValue(value);
}

void ZorForm::updateProgressLabelText(QString str)
{
    if (progressDialog)
        progressDialog->setLabelText(str);
}
