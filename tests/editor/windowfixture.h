#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

// The main window as start-up leaves it, against the in-process simulated
// module with its memories: private settings, the link connected and in
// gMidiUtils (link time MemoryRig::DefaultDivisor times faster), scripted prompts, the window
// built and wired to the link as start-up wires it. The window is not
// shown; call show() where a test needs it on screen.
//
// Make one per test function (init/cleanup), after QApplication exists.

#include <memory>

#include "memoryrig.h"
#include "privatesettings.h"
#include "scriptedprompts.h"
#include "zorform.h"

class Ui_ZorForm;

class WindowFixture
{
public:
    explicit WindowFixture(uint16_t packetSize = 512, int divisor = MemoryRig::DefaultDivisor);
    ~WindowFixture();

    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    ZorForm &window() { return *m_window; }
    Ui_ZorForm &form() { return *m_window->form(); }
    SimulatedModule &module() { return rig.module(); }
    SimulatedMemories &memories() { return rig.memories; }
    QMidiUtils &link() { return rig.link; }

    // The commands the module received since the last clear, and a clear.
    QList<SimulatedModule::Command> sent() const;
    void clearSent();

    // Lets queued deliveries (the module's answers, notifications) run.
    static void settle(int rounds = 5);

    // The module holds a bank ("Module ...") and a catalogue of its own,
    // which the editor reads as at start-up; the guard of the flash images
    // starts afresh and the module's log is cleared. False when the read
    // failed.
    bool readModuleBank();

    PrivateSettings settings;
    ScriptedPrompts prompts;
    MemoryRig rig;

private:
    std::unique_ptr<ZorForm> m_window;
};

#endif // WINDOWFIXTURE_H
