// Combo-box tables and edits.

#include "zorform.h"

void ZorForm::onComboBoxIndexChanged(int idx)
{
    // not built yet
    Q_UNUSED(idx)
}

void ZorForm::setupComboBoxes()
{
    // not built yet
}
