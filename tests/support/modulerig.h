#ifndef MODULERIG_H
#define MODULERIG_H

// The simulated module wired to the in-process test backend under the port
// names the module has on a real machine.
//
// Make the rig before the QMidiUtils under test (its ports are made from the
// backend that is current when it is constructed) and destroy it after.

#include <QString>

#include "simulatedmodule.h"
#include "testmidibackend.h"

class QMidiUtils;

class ModuleRig
{
public:
    // The editor's input (module to editor) and output (editor to module).
    static const QString InPort;
    static const QString OutPort;

    ModuleRig();
    ~ModuleRig();

    ModuleRig(const ModuleRig &) = delete;
    ModuleRig &operator=(const ModuleRig &) = delete;

    TestMidiBackend &backend() { return m_backend; }
    SimulatedModule &module() { return m_module; }

    // Opens the link's ports on the module's and marks the link connected,
    // as a successful connection leaves it. False when a port was missing.
    bool attach(QMidiUtils &link);

private:
    TestMidiBackend m_backend;
    SimulatedModule m_module;
};

#endif // MODULERIG_H
