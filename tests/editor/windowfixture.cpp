/*
 * Builds the main window on a simulated module, lets the queued traffic of the connection run and
 * then empties the module's log, so a test sees just the commands it causes.
 */
#include "windowfixture.h"

#include <QCoreApplication>

#include "bankimages.h"
#include "flashimageguard.h"
#include "startup.h"
#include "zorformui.h"

WindowFixture::WindowFixture(uint16_t packetSize, int divisor)
    : rig(packetSize, divisor)
{
    m_window = std::make_unique<ZorForm>(nullptr, &prompts);
    connectWindowAndLink(*m_window, rig.link);
    settle();
    rig.module().clearLog();
}

WindowFixture::~WindowFixture()
{
    // Reset here and not left to the member's destructor, so settle() can deliver what is still
    // queued while prompts and rig exist.
    m_window.reset();
    settle();
}

QList<SimulatedModule::Command> WindowFixture::sent() const
{
    return const_cast<WindowFixture *>(this)->rig.module().commands();
}

void WindowFixture::clearSent()
{
    rig.module().clearLog();
}

bool WindowFixture::readModuleBank()
{
    const QByteArray moduleBank = BankImages::bank("Module", 1);
    memories().setProgramImage(moduleBank + BankImages::catalogue("ModVoice", 4, 5));
    memories().programRam() = moduleBank;
    FlashImageGuard::reset();
    const bool read = link().loadProgramsAndWavetableFromFlash();
    clearSent();
    return read;
}

void WindowFixture::settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
