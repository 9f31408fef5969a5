#include "modulerig.h"

#include "qmidiutils.h"

const QString ModuleRig::InPort = QStringLiteral("MIDIIN2 (Vorpel Zor)");
const QString ModuleRig::OutPort = QStringLiteral("MIDIOUT2 (Vorpel Zor)");

ModuleRig::ModuleRig()
{
    m_backend.addInputPort(InPort);
    m_backend.addOutputPort(OutPort);
    m_backend.setSendHandler([this](const QString &port, const TestMidiBackend::Bytes &bytes) {
        // A copy: the module may make the link send again while it answers,
        // and the link builds every frame in the same buffer.
        if (port == OutPort)
            m_module.receive(TestMidiBackend::Bytes(bytes));
    });
    m_module.setSink([this](const SimulatedModule::Bytes &message) { m_backend.inject(InPort, message); });
}

ModuleRig::~ModuleRig()
{
    m_backend.setSendHandler(nullptr);
    m_module.setSink(nullptr);
}

bool ModuleRig::attach(QMidiUtils &link)
{
    const int in = link.midiIn.getPortNames().indexOf(InPort);
    const int out = link.midiOut.getPortNames().indexOf(OutPort);
    if (in < 0 || out < 0)
        return false;
    link.midiIn.openPort(unsigned(in));
    link.midiOut.openPort(unsigned(out));
    link.connected = true;
    return link.isConnected();
}
