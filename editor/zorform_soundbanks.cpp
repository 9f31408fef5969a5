// Sound-bank installation and removal.

#include "zorform.h"

void ZorForm::addSoundbank()
{
    // not built yet
}

bool ZorForm::extractSoundbankDescriptorFromSbk(QFile *pFile, TSoundBankDescriptor *pDescriptor)
{
    // not built yet
    Q_UNUSED(pFile)
    Q_UNUSED(pDescriptor)
    return false;
}

void ZorForm::removeSoundbank(QModelIndex modelIndex)
{
    // not built yet
    Q_UNUSED(modelIndex)
}

void ZorForm::removeAllSoundbanks()
{
    // not built yet
}

void ZorForm::readSoundbankDir()
{
    // not built yet
}

void ZorForm::updateSoundbankModel()
{
    // not built yet
}

void ZorForm::showContextMenu(QPoint pos)
{
    // not built yet
    Q_UNUSED(pos)
}

void ZorForm::reloadSoundbankDir()
{
    // not built yet
}

void ZorForm::removeSelectedSoundbank()
{
    // not built yet
}
