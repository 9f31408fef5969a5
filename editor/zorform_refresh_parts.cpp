// Refresh of the parts, organ, rotary and main pages, and of the progress.

#include "zorform.h"

void ZorForm::updateAll()
{
    // not built yet
}

void ZorForm::updateMainPage()
{
    // not built yet
}

void ZorForm::updateVoiceValues()
{
    // not built yet
}

void ZorForm::updateVoiceEnabled()
{
    // not built yet
}

void ZorForm::updateNoteRange()
{
    // not built yet
}

void ZorForm::updateVelocityRange()
{
    // not built yet
}

void ZorForm::updateMorphing()
{
    // not built yet
}

void ZorForm::updateAdsrPlot()
{
    // not built yet
}

void ZorForm::updateVoiceName(uint8_t part)
{
    // not built yet
    Q_UNUSED(part)
}

void ZorForm::updateVoiceNames()
{
    // not built yet
}

void ZorForm::updateOrganPage()
{
    // not built yet
}

void ZorForm::updateDrawbars()
{
    // not built yet
}

void ZorForm::updateRotaryPage()
{
    // not built yet
}

void ZorForm::updateProgress(int value, int min, int max)
{
    // not built yet
    Q_UNUSED(value)
    Q_UNUSED(min)
    Q_UNUSED(max)
}

void ZorForm::updateProgressLabelText(QString str)
{
    // not built yet
    Q_UNUSED(str)
}
