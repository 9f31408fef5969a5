// Refresh of the insert effects, chorus and reverb.

#include "zorform.h"

void ZorForm::updateEffects()
{
    // not built yet
}

void ZorForm::updateEffectsSlotConfiguration()
{
    // not built yet
}

void ZorForm::updateInsertCompressor()
{
    // not built yet
}

void ZorForm::updateInsertDistorsor()
{
    // not built yet
}

void ZorForm::updateInsertHqDistorsor()
{
    // not built yet
}

void ZorForm::updateInsertDelay()
{
    // not built yet
}

void ZorForm::updateInsertEq()
{
    // not built yet
}

void ZorForm::updateEqPlot()
{
    // not built yet
}

void ZorForm::updateInsertMod()
{
    // not built yet
}

void ZorForm::updateInsertTremolo()
{
    // not built yet
}

void ZorForm::updateInsertWah()
{
    // not built yet
}

void ZorForm::updateChorus()
{
    // not built yet
}

void ZorForm::updateReverb()
{
    // not built yet
}
