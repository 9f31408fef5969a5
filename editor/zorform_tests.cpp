// Module test tools and raw DSP messages.

#include "zorform.h"

void ZorForm::systemReset()
{
    // not built yet
}

void ZorForm::samReset()
{
    // not built yet
}

void ZorForm::test()
{
    // not built yet
}

void ZorForm::testFlashReadWrite()
{
    // not built yet
}

void ZorForm::sendSamData()
{
    // not built yet
}

void ZorForm::samTest()
{
    // not built yet
}

void ZorForm::readSerial()
{
    // not built yet
}

void ZorForm::samPanic()
{
    // not built yet
}

void ZorForm::on_hqDist2DriveDial_sliderMoved(int position)
{
    // not built yet
    Q_UNUSED(position)
}

void ZorForm::on_hqDist2OnBtn_clicked()
{
    // not built yet
}

void ZorForm::on_hqDist2OffBtn_clicked()
{
    // not built yet
}

void ZorForm::on_insertOffRadioBtn_clicked()
{
    // not built yet
}

void ZorForm::on_insert1RadioBtn_clicked()
{
    // not built yet
}

void ZorForm::on_insert2RadioBtn_clicked()
{
    // not built yet
}

void ZorForm::on_secondRevLevelDial_sliderMoved(int position)
{
    // not built yet
    Q_UNUSED(position)
}

void ZorForm::on_secondRevSendDial_sliderMoved(int position)
{
    // not built yet
    Q_UNUSED(position)
}
