#include "windowfixture.h"

#include <QCoreApplication>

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

void WindowFixture::settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
