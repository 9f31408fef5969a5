#include "endframewait.h"

#include <QDebug>

#include "busyguard.h"
#include "linkclock.h"
#include "midiframe.h"
#include "moduleloss.h"
#include "modulewatch.h"
#include "qmidiutils.h"
#include "userprompts.h"

QString EndFrameWait::silenceText()
{
    static_assert(SilenceMs % 1000 == 0, "the warning counts whole seconds");
    // The link is still connected: only a module that was unplugged needs a
    // new connection.
    return QStringLiteral("The module did not answer: nothing came from it for %1 seconds.\n"
                          "Check the module (power, USB cable), then try again.\n"
                          "If it was unplugged, plug it in again and choose File > Connect first.")
        .arg(SilenceMs / 1000);
}

EndFrameWait *EndFrameWait::handOver(BusyGuard &busy, QMidiUtils &link, UserPrompts &prompts,
                                     const MaintenanceWindow &window, const ModuleLoss::Step &step)
{
    // One wait per window: a wait left from an earlier operation is over.
    QObject *owner = window.widget ? static_cast<QObject *>(window.widget.data()) : &link;
    endOf(owner);
    busy.handOver();
    return new EndFrameWait(link, prompts, window, owner, step);
}

void EndFrameWait::endOf(QObject *window)
{
    if (!window)
        return;
    const QList<EndFrameWait *> waits = window->findChildren<EndFrameWait *>(Qt::FindDirectChildrenOnly);
    for (EndFrameWait *wait : waits)
        wait->finish();
}

bool EndFrameWait::ofTheOperation(uint8_t code)
{
    if (code == MidiFrame::InfoProgramChange || code == MidiFrame::InfoControlChange)
        return false;
    return MidiFrame::dispatchOf(code) != MidiFrame::Dispatch::Reply;
}

EndFrameWait::EndFrameWait(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window, QObject *owner,
                           const ModuleLoss::Step &step)
    : QObject(owner)
    , m_link(link)
    , m_prompts(prompts)
    , m_window(window)
    , m_command(ModuleLoss::runningCommand())
    , m_step(step)
{
    m_silence.setSingleShot(true);
    // A coarse timer may fire early; the module gets its full time.
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        qDebug() << "no frame from the module for" << SilenceMs << "ms: the wait for its end is given up";
        giveUp(silenceText());
    });
    connect(&m_link, &QMidiUtils::midiCommandReceived, this, [this](uint8_t com, uint16_t, const QByteArray &) {
        if (com == MidiFrame::EndFrame)
            finish();
        else if (ofTheOperation(com))
            restart();
    });
    connect(&m_link, &QMidiUtils::portsClosed, this, [this] { giveUp(lostText()); });
    connect(&m_link, &QMidiUtils::notConnected, this, [this] { giveUp(lostText()); });
    m_link.awaitEndFrame(this);
    // The module's ports are looked at while the wait runs: a loss ends it.
    ModuleWatch::holdFor(m_link, this);
    restart();
}

void EndFrameWait::restart()
{
    m_silence.start(LinkClock::timerInterval(LinkClock::Silence, SilenceMs));
}

void EndFrameWait::finish()
{
    if (m_finished)
        return;
    // Once only: nothing reaches the wait any more, even while a box is open.
    m_finished = true;
    m_silence.stop();
    m_link.stopAwaitingEndFrame(this);
    ModuleWatch::release(this);
    disconnect(&m_link, nullptr, this, nullptr);
    deleteLater();
}

QString EndFrameWait::lostText() const
{
    // The wait began with the link connected: a loss came during it.
    if (m_link.moduleLost())
        return ModuleLoss::tell(m_link, m_command, m_step);
    return QString::fromLatin1(ModuleLoss::LostText);
}

void EndFrameWait::giveUp(const QString &warning)
{
    if (m_finished)
        return;
    finish();
    // The box runs its own event loop: what it needs is taken along.
    const MaintenanceWindow window = m_window;
    UserPrompts &prompts = m_prompts;
    window.closeProgress();
    prompts.warning(window.widget, QStringLiteral("Warning"), warning);
    window.enable();
}
