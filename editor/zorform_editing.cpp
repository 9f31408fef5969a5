// Editing handlers: what an edit of a control writes into the program and sends to the module.

#include "zorform.h"

bool ZorForm::eventFilter(QObject *obj, QEvent *event)
{
    // not built yet
    Q_UNUSED(obj)
    Q_UNUSED(event)
    return QMainWindow::eventFilter(obj, event);
}

void ZorForm::secondReverbControl(uint8_t com, uint8_t value)
{
    // not built yet
    Q_UNUSED(com)
    Q_UNUSED(value)
}

void ZorForm::onDialValueChanged(int value)
{
    // not built yet
    Q_UNUSED(value)
}

void ZorForm::onCheckBoxStateChanged(int state)
{
    // not built yet
    Q_UNUSED(state)
}

void ZorForm::onLineEditReturnPressed()
{
    // not built yet
}

void ZorForm::onRangeSliderLowValueChanged(uint value)
{
    // not built yet
    Q_UNUSED(value)
}

void ZorForm::onRangeSliderHighValueChanged(uint value)
{
    // not built yet
    Q_UNUSED(value)
}

void ZorForm::onSliderValueChanged(int value)
{
    // not built yet
    Q_UNUSED(value)
}

void ZorForm::openEqDialog()
{
    // not built yet
}

void ZorForm::onEqDialogChanged(int idx, double freq, double gain, double q, QMyParametricEq::Type type)
{
    // not built yet
    Q_UNUSED(idx)
    Q_UNUSED(freq)
    Q_UNUSED(gain)
    Q_UNUSED(q)
    Q_UNUSED(type)
}

void ZorForm::resetEq()
{
    // not built yet
}

void ZorForm::showRotaryPage()
{
    // not built yet
}

void ZorForm::showEffectsPage()
{
    // not built yet
}

void ZorForm::showChorusReverbPage()
{
    // not built yet
}

double mapRange(double value, double inMin, double inMax, double outMin, double outMax)
{
    return (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}
