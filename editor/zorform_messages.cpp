// Messages, the progress dialog and help.

#include "zorform.h"

void ZorForm::message(QString str)
{
    // not built yet
    Q_UNUSED(str)
}

void ZorForm::showProgressDialog()
{
    // not built yet
}

void ZorForm::closeProgressDialog()
{
    // not built yet
}

void ZorForm::about()
{
    // not built yet
}

void ZorForm::manual()
{
    // not built yet
}
