// The program list: the 128 program buttons, their colour markers and the program name.

#include "zorform.h"

void ZorForm::updateProgramButtons()
{
    // not built yet
}

void ZorForm::updateProgramLabels()
{
    // not built yet
}

void ZorForm::updateProgramLabel(uint16_t idx)
{
    // not built yet
    Q_UNUSED(idx)
}

void ZorForm::updateProgramName()
{
    // not built yet
}

void ZorForm::onProgramNameTextChanged(QString text)
{
    // not built yet
    Q_UNUSED(text)
}

void ZorForm::setupProgramButtons()
{
    // not built yet
}

void ZorForm::createProgramMarkerLabels()
{
    // not built yet
}
