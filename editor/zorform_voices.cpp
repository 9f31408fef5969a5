// Voice selection per part.

#include "zorform.h"

void ZorForm::onVoiceChanged(uint8_t part, uint8_t family, uint8_t voice)
{
    // not built yet
    Q_UNUSED(part)
    Q_UNUSED(family)
    Q_UNUSED(voice)
}

void ZorForm::onVoiceButtonClicked(int id)
{
    // not built yet
    Q_UNUSED(id)
}
