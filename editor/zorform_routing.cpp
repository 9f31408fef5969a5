// Control routing tables: the set-up of the dials, check boxes, range fields, range sliders,
// drawbars and the equaliser plot.

#include "zorform.h"

void ZorForm::setupDials()
{
    // not built yet
}

void ZorForm::setupCheckBoxMap()
{
    // not built yet
}

void ZorForm::setupRangeSliders()
{
    // not built yet
}

void ZorForm::setupLineEdits()
{
    // not built yet
}

void ZorForm::setupDrawbars()
{
    // not built yet
}

void ZorForm::setupEqPlot()
{
    // not built yet
}
