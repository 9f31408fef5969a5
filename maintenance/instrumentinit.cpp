#include "instrumentinit.h"

#include "flashimageguard.h"

#include <cstring>

#include "imagewriter.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "wavetable.h"

const char *const InstrumentInitialiser::FactoryDescriptor = ":/ZOR_VAD025_WaveTableVoicesDescriptor5916.txt";

InstrumentInitialiser::InstrumentInitialiser(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window)
    : m_link(link)
    , m_prompts(prompts)
    , m_window(window)
{
}

void InstrumentInitialiser::warn(const QString &text)
{
    m_prompts.warning(m_window.widget, QStringLiteral("Warning"), text);
}

void InstrumentInitialiser::reconnectAndRestore()
{
    const QString text = QString::fromLatin1(ImageWriter::ApplicationPortText);
    const QString in = ImageWriter::findPort(m_link.midiIn.getPortNames(), text, "midiInPorts.at(i)");
    const QString out = ImageWriter::findPort(m_link.midiOut.getPortNames(), text, "midiOutPorts.at(i)");
    if (in.isEmpty() || out.isEmpty()) {
        m_window.closeProgress();
        warn(QStringLiteral("Connection error"));
        m_window.enable();
        return;
    }

    m_window.openProgress();
    if (m_window.connectToModule)
        m_window.connectToModule(in, out, false);
    m_window.closeProgress();
    if (!m_link.isConnected()) {
        warn(QStringLiteral("Connection error"));
        m_window.enable();
        return;
    }

    // The descriptor is added to the catalogue in memory: start from an
    // empty one, as the factory catalogue load does.
    std::memset(&gWavetable, 0, sizeof(gWavetable));
    FlashImageGuard::markWavetableReplaced();
    // Both halves of the module's program area are replaced here (the
    // factory programs follow the catalogue): nothing of the module's bank
    // is to be kept, so the catalogue's store neither reads nor asks about
    // it, as it would on a blank module.
    FlashImageGuard::markProgramsReplaced();
    if (m_window.loadWavetable)
        m_window.loadWavetable(QString::fromLatin1(FactoryDescriptor));
    if (m_window.loadFactoryPrograms)
        m_window.loadFactoryPrograms();
    m_window.enable();
}
