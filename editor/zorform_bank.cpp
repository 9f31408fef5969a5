// Program bank and wavetable commands.

#include "zorform.h"

void ZorForm::initAllPrograms()
{
    // not built yet
}

void ZorForm::initCurrentProgram()
{
    // not built yet
}

void ZorForm::loadFactoryPrograms()
{
    // not built yet
}

void ZorForm::loadProgramsFromDisk()
{
    // not built yet
}

void ZorForm::saveProgramsToDisk()
{
    // not built yet
}

void ZorForm::saveProgramsToModule()
{
    // not built yet
}

void ZorForm::loadProgramsFromModule()
{
    // not built yet
}

void ZorForm::loadProgramsFromModuleFlash()
{
    // not built yet
}

void ZorForm::loadProgramsFromModuleRam()
{
    // not built yet
}

void ZorForm::copyProgramsFromFlashToRam()
{
    // not built yet
}

void ZorForm::showCopyProgramDialog()
{
    // not built yet
}

void ZorForm::saveCurrentProgramAsDefault()
{
    // not built yet
}

void ZorForm::clearDefaultProgram()
{
    // not built yet
}

void ZorForm::clearWavetable()
{
    // not built yet
}

void ZorForm::loadWavetable(QString fileName)
{
    // not built yet
    Q_UNUSED(fileName)
}

void ZorForm::loadWavetableFactory()
{
    // not built yet
}

void ZorForm::loadWavetableFromFile()
{
    // not built yet
}

void ZorForm::saveWavetableToFile()
{
    // not built yet
}

void ZorForm::onActionLoadWavetableFromDiskTriggered()
{
    // not built yet
}
