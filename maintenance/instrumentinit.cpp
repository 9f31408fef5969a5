#include "instrumentinit.h"

#include "flashimageguard.h"

#include <cstring>

#include "imagewriter.h"
#include "moduleloss.h"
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
    // The application is in; what is missing is the factory data.
    const ModuleLoss::Step lost{
        QStringLiteral("The application was written, but the factory voices and programs were not stored."), {}};
    m_prompts.warning(m_window.widget, QStringLiteral("Warning"), ModuleLoss::textFor(m_link, text, lost));
}

void InstrumentInitialiser::reconnectAndRestore()
{
    // After the application's write, what is left to do after a loss is
    // the factory data, not the write again.
    const ModuleLoss::Command running(
        m_link, QStringLiteral("File > Init Instrument"),
        QStringLiteral("Reconnect the module, choose File > Connect, then choose Wavetable > Load Factory Wavetable "
                       "and Programs > Load Factory Programs."));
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
    // A loss has been told with the way on: the programs' store would only
    // tell it again.
    if (m_window.loadFactoryPrograms && !m_link.moduleLost())
        m_window.loadFactoryPrograms();
    m_window.enable();
}
