#ifndef JACKMODULERIG_H
#define JACKMODULERIG_H

// Real MIDI ports for a test: a JACK server of the test's own, the simulated
// module program on it, and, when asked, this process's MIDI ports on the
// same server through RtMidi (a module link made afterwards uses them).
//
// stop() (also run by the destructor) ends the server first, then the module
// program, and puts the previous port backend back. Close the link's ports
// before, and destroy the link after.

#include <QString>
#include <QStringList>

#include <memory>

#include "jackserver.h"
#include "moduleprocesspeer.h"
#include "rtmidibackend.h"

class JackModuleRig
{
public:
    JackModuleRig();
    ~JackModuleRig();

    JackModuleRig(const JackModuleRig &) = delete;
    JackModuleRig &operator=(const JackModuleRig &) = delete;

    // Starts the server, installs this process's JACK ports when `ownPorts`,
    // then starts `moduleProgram` with `arguments` and waits for its ready
    // line. On failure `error` says which step failed.
    bool start(const QString &moduleProgram, const QStringList &arguments, QString *error, bool ownPorts = true);
    void stop();

    JackServer &server() { return *m_server; }
    ModuleProcessPeer module;

private:
    std::unique_ptr<JackServer> m_server;
    RtMidiBackend m_jack{RtMidi::UNIX_JACK, false};
    MidiBackend *m_previousBackend = nullptr;
    bool m_installed = false;
};

#endif // JACKMODULERIG_H
