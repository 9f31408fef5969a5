// Secondary windows opened from the main window.

#include "zorform.h"

void ZorForm::onActionOpenPreferencesDialogTriggered()
{
    // not built yet
}
