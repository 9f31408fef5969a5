#ifndef INSTRUMENTINIT_H
#define INSTRUMENTINIT_H

// The end of "Init Instrument": once a new application has been written and
// the countdown has run, finds the module's ports by the text "(Vorpel Zor"
// in their names, connects there and restores the factory voice catalogue
// and the factory programs in the module.
//
// The catalogue is emptied before the factory descriptor is added to it, so
// that the module is left with exactly the factory voices, whatever the
// editor held before.

#include "maintenancewindow.h"

class QMidiUtils;
class UserPrompts;

class InstrumentInitialiser
{
public:
    // The factory voice descriptor the initialisation loads.
    static const char *const FactoryDescriptor;

    InstrumentInitialiser(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window);

    // Connects by port name and restores the factory data; the window is
    // enabled again on every way out.
    void reconnectAndRestore();

private:
    void warn(const QString &text);

    QMidiUtils &m_link;
    UserPrompts &m_prompts;
    MaintenanceWindow m_window;
};

#endif // INSTRUMENTINIT_H
