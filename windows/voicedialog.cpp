/*
 * Lets the user pick a voice in two steps, family first. Both button columns are built once; a
 * family click relabels the voice column, and a voice click updates the title and the info box and
 * emits voiceChanged(). The members family and voice follow the clicks, while preselection() tells
 * separately which voice the opener holds, so that returning to its family checks that voice
 * again. Since the dialog deletes itself on close, an instance must be created with new.
 */
#include "voicedialog.h"
#include "ui_voicedialog.h"

#include "displaytext.h"
#include "programs.h"
#include "wavetable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int PROGRAM_PARTS = 3;

void fillColumn(QButtonGroup &group, QLayout *column, int count)
{
    group.setExclusive(true);
    for (int id = 0; id < count; ++id) {
        auto *button = new QPushButton;
        button->setCheckable(true);
        group.addButton(button, id);
        column->addWidget(button);
    }
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

} // namespace

VoiceDialog::VoiceDialog(QWidget *parent, uint8_t part, uint8_t family, uint8_t voice, bool flag)
    : QDialog(parent)
    , ui(new Ui_VoiceDialog)
    , part(part)
    , family(family)
    , voice(voice)
    , flag(flag)
    , openerPreselection(part >= PROGRAM_PARTS)
    , openerFamily(family)
    , openerVoice(voice)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The sound bank's name from the module's directory, as written.
    ui->sbkNameLabel->setTextFormat(Qt::PlainText);
    // Every opening builds a new chooser; nobody keeps it once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    updateTitle(voice);

    connect(ui->showInfoCheckBox, &QCheckBox::stateChanged, this,
            [this](int state) { onShowInfoToggled(static_cast<Qt::CheckState>(state)); });

    // The drum sets are the last family, so building one button fewer leaves them out.
    fillColumn(familyGroup, ui->familyScrollAreaWidgetContents->layout(),
               flag ? GM_FAMILIES : GM_FAMILIES - 1);
    connect(&familyGroup, &QButtonGroup::idClicked, this, &VoiceDialog::onFamilyButtonClicked);
    // Enough buttons for the largest family; updateVoiceButtons() hides those a smaller family
    // does not need.
    fillColumn(voiceGroup, ui->voiceScrollAreaWidgetContents->layout(), GM_VOICES_PER_FAMILY);
    connect(&voiceGroup, &QButtonGroup::idClicked, this, &VoiceDialog::onVoiceButtonClicked);

    updateFamilyButtons();
    updateVoiceButtons();
    updateVoiceInfo();
    ui->groupBoxInfo->hide();
}

VoiceDialog::~VoiceDialog()
{
    delete ui;
}

// GM channels 0..2 share their numbers with the program parts. Without this call, channel 1 would
// be preselected from partVoice[1] of the current program.
void VoiceDialog::setPreselection(uint8_t family, uint8_t voice)
{
    openerPreselection = true;
    openerFamily = family;
    openerVoice = voice;
}

void VoiceDialog::updateTitle(uint8_t shownVoice)
{
    setWindowTitle(QStringLiteral("Part %1: family %2 voice %3")
                       .arg(part)
                       .arg(family + 1)
                       .arg(shownVoice + 1));
}

// The opener's voice wins; otherwise parts 0..2 are read afresh from the current program on each
// call. On false, with no program loaded, the output arguments are left unset.
bool VoiceDialog::preselection(uint8_t &presetFamily, uint8_t &presetVoice) const
{
    if (openerPreselection) {
        presetFamily = openerFamily;
        presetVoice = openerVoice;
        return true;
    }
    if (!gCurrentProgram || part >= PROGRAM_PARTS)
        return false;
    presetFamily = gCurrentProgram->partVoice[part].family;
    presetVoice = gCurrentProgram->partVoice[part].voice;
    return true;
}

void VoiceDialog::updateFamilyButtons()
{
    for (QAbstractButton *button : familyGroup.buttons()) {
        const int i = familyGroup.id(button);
        button->setText(literalText(familyName(uint8_t(i))));
        button->setVisible(i < GM_FAMILIES);
        if (i == family)
            button->setChecked(true);
    }
}

void VoiceDialog::updateVoiceButtons()
{
    // A family out of range counts as having no voices, which hides the whole column.
    const int count = family < GM_FAMILIES ? familyVoiceCount(family) : 0;
    for (QAbstractButton *button : voiceGroup.buttons()) {
        const int i = voiceGroup.id(button);
        if (i < count) {
            button->setText(literalText(voiceName(family, uint16_t(i))));
            button->show();
            if (i == voice)
                button->setChecked(true);
        } else {
            button->hide();
        }
    }
}

void VoiceDialog::updateVoiceInfo()
{
    const uint8_t sbk = voiceSoundbank(family, voice);
    ui->bankLabel->setText(QString::number(voiceBank(family, voice)));
    ui->pchLabel->setText(QString::number(voicePch(family, voice)));
    ui->numLabel->setText(QString::number(voiceNumber(family, voice)));
    ui->sbkIdxLabel->setText(QString::number(sbk));
    if (sbk < SOUNDBANK_DIR_ENTRIES)
        ui->sbkNameLabel->setText(soundbankName(sbk));
}

// Checks a voice only if the opener's voice is in the clicked family. With family 3, voice 5 held,
// a click on family 4 leaves no voice checked, and a click on 3 checks button 5 again. Nothing is
// announced until a voice is clicked.
void VoiceDialog::onFamilyButtonClicked(int id)
{
    family = uint8_t(id);
    voice = 0;
    updateVoiceButtons();

    if (QAbstractButton *checked = voiceGroup.checkedButton()) {
        // updateVoiceButtons() has just checked voice 0, and an exclusive group refuses to uncheck
        // its checked button, so exclusivity is lifted briefly.
        voiceGroup.setExclusive(false);
        checked->setChecked(false);
        voiceGroup.setExclusive(true);
    }

    uint8_t presetFamily = 0;
    uint8_t presetVoice = 0;
    if (preselection(presetFamily, presetVoice) && presetFamily == family) {
        voice = presetVoice;
        if (QAbstractButton *button = voiceGroup.button(voice))
            button->setChecked(true);
    }
}

void VoiceDialog::onVoiceButtonClicked(int id)
{
    updateTitle(uint8_t(id));
    voice = uint8_t(id);
    updateVoiceInfo();
    // The opener stores what it is told; its preselection follows.
    if (openerPreselection) {
        openerFamily = family;
        openerVoice = voice;
    }
    // Emitted last, so a directly connected slot that calls setPreselection() has the final word.
    emit voiceChanged(part, family, uint8_t(id));
}

void VoiceDialog::onShowInfoToggled(Qt::CheckState state)
{
    ui->groupBoxInfo->setVisible(state != Qt::Unchecked);
}
