// Image writes, the reconnection after them, and DFU flashing.

#include "zorform.h"

#include "dfuprogrammer.h"

void ZorForm::writeOperation(QString dialogTitle, QString fileFilter, int operation, bool reconnect, bool choosePorts)
{
    // not built yet
    Q_UNUSED(dialogTitle)
    Q_UNUSED(fileFilter)
    Q_UNUSED(operation)
    Q_UNUSED(reconnect)
    Q_UNUSED(choosePorts)
}

void ZorForm::writeOperationFromUsb(QString dialogTitle, QString fileFilter, int operation)
{
    // not built yet
    Q_UNUSED(dialogTitle)
    Q_UNUSED(fileFilter)
    Q_UNUSED(operation)
}

void ZorForm::initInstrument()
{
    // not built yet
}

void ZorForm::onReconnectTimerTimeout()
{
    // not built yet
}

void ZorForm::onInitInstrumentTimerTimeout()
{
    // not built yet
}

void ZorForm::onActionUpdateLoaderTriggered()
{
    // not built yet
}

void ZorForm::onActionUpdateApplicationTriggered()
{
    // not built yet
}

void ZorForm::onActionUpdateFirmwareTriggered()
{
    // not built yet
}

void ZorForm::onActionUpdatePcmTriggered()
{
    // not built yet
}

void ZorForm::onActionUpdateParametersTriggered()
{
    // not built yet
}

void ZorForm::onActionUpdatePcmFromUsbTriggered()
{
    // not built yet
}

void ZorForm::onActionUpdateParametersFromUsbTriggered()
{
    // not built yet
}

void ZorForm::onActionComparePcmFromUsbTriggered()
{
    // not built yet
}

void ZorForm::onActionCompareParametersFromUsbTriggered()
{
    // not built yet
}

void ZorForm::dfuProgram()
{
    DfuProgrammer(prompts(), this, lastSearchDirectory).run();
}
