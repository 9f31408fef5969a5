// Connection to the module.

#include "zorform.h"

QPair<QString, QString> ZorForm::chooseMidiPorts()
{
    // not built yet
    return {};
}

void ZorForm::connectToModule(QString midiInPort, QString midiOutPort, bool infoBoxes)
{
    // not built yet
    Q_UNUSED(midiInPort)
    Q_UNUSED(midiOutPort)
    Q_UNUSED(infoBoxes)
}

void ZorForm::connectToModule()
{
    // not built yet
}

void ZorForm::identify()
{
    // not built yet
}
