#ifndef EDITORRIG_H
#define EDITORRIG_H

// The main window on a module link to the simulated module in process, with
// its memories and controller state, and scripted prompts. The link starts
// unconnected (as at start-up) unless attach() is called; gMidiUtils points
// at it while the rig exists. Link time runs 100 times faster.
//
// Settings: the test keeps a PrivateSettings of its own.

#include <QByteArray>

#include <memory>

#include "linktime.h"
#include "modulerig.h"
#include "qmidiutils.h"
#include "scriptedprompts.h"
#include "simulatedcontrols.h"
#include "simulatedmemories.h"
#include "zorform.h"

class Ui_ZorForm;

class EditorRig
{
public:
    EditorRig();
    ~EditorRig();

    EditorRig(const EditorRig &) = delete;
    EditorRig &operator=(const EditorRig &) = delete;

    SimulatedModule &module() { return rig.module(); }
    Ui_ZorForm *ui() { return window->form(); }

    // Ports open and the link marked connected, without a command.
    bool attach() { return rig.attach(link); }

    // Codes of the commands the module received, in order.
    QList<int> codes();

    // A program bank with a valid header and checksum and a byte pattern
    // that differs with `seed`, as the module keeps it.
    static QByteArray bankImage(int seed);
    // A voice catalogue with the family names and `voices` voices in family
    // 0 named "V-000", "V-001" ...
    static QByteArray catalogueImage(int voices);
    // A sound-bank directory: the factory bank in entry 0 and one bank
    // `name` in entry 1.
    static QByteArray soundbankDirectory(const QByteArray &name);

    ScopedLinkTime time{100};
    ModuleRig rig;
    SimulatedMemories memories;
    SimulatedControls controls;
    QMidiUtils link;
    ScriptedPrompts prompts;
    std::unique_ptr<ZorForm> window;

private:
    QMidiUtils *m_previousLink;
};

#endif // EDITORRIG_H
