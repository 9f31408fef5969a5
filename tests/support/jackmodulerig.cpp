/*
 * Brings up the server, this process's ports and the module program in that order, each needing
 * the one before.
 */
#include "jackmodulerig.h"

JackModuleRig::JackModuleRig()
    : m_server(std::make_unique<JackServer>())
{
}

JackModuleRig::~JackModuleRig()
{
    stop();
}

bool JackModuleRig::start(const QString &moduleProgram, const QStringList &arguments, QString *error, bool ownPorts)
{
    if (!m_server->start(error))
        return false;
    if (ownPorts) {
        m_previousBackend = MidiBackend::install(&m_jack);
        m_installed = true;
    }
    return module.start(moduleProgram, arguments, error);
}

void JackModuleRig::stop()
{
    // The server goes first, then the peers.
    m_server->stop();
    module.stop();
    // The flag makes a second stop(), such as the destructor's, leave the backend alone.
    if (m_installed) {
        MidiBackend::install(m_previousBackend);
        m_installed = false;
    }
}
