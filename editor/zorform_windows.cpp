// Secondary windows opened from the main window, and the effect presets.

#include "zorform.h"

#include "preferencesdialog.h"
#include "qmidiutils.h"
#include "userprompts.h"

void ZorForm::onActionOpenPreferencesDialogTriggered()
{
    // A new dialog at each opening, a child of the window that stays with it.
    auto *dialog = new PreferencesDialog(this);
    connect(dialog, &PreferencesDialog::setupVariation, gMidiUtils, &QMidiUtils::sendSetupVariation);
    prompts().runDialog(dialog);
}

void ZorForm::clearPresets(PresetType type)
{
    auto it = presetsMap.find(type);
    if (it != presetsMap.end())
        it->clear();
}

// Nothing in the editor fills or uses the preset lists yet.
void ZorForm::initPresets() {}
void ZorForm::loadPreset(PresetType) {}
void ZorForm::savePreset(PresetType) {}
void ZorForm::loadPresetsFromDisk() {}
void ZorForm::savePresetsToDisk() {}
