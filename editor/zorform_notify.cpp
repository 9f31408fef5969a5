// Module notifications and program selection.

#include "zorform.h"

void ZorForm::onCommandReceived(uint8_t com, uint16_t size, QByteArray data)
{
    // not built yet
    Q_UNUSED(com)
    Q_UNUSED(size)
    Q_UNUSED(data)
}

void ZorForm::onDeviceAdded(QString vendorId, QString productId)
{
    // not built yet
    Q_UNUSED(vendorId)
    Q_UNUSED(productId)
}

void ZorForm::onDeviceRemoved(QString vendorId, QString productId)
{
    // not built yet
    Q_UNUSED(vendorId)
    Q_UNUSED(productId)
}

void ZorForm::onProgramChangeNotify(QByteArray data)
{
    // not built yet
    Q_UNUSED(data)
}

void ZorForm::onControlChangeNotify(QByteArray data)
{
    // not built yet
    Q_UNUSED(data)
}

void ZorForm::onProgramButtonClicked(int id)
{
    // not built yet
    Q_UNUSED(id)
}
