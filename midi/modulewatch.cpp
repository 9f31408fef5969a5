/*
 * Counts the waits on the module and runs a timer while there is at least one. Each tick calls
 * check(), which closes the link as lost when either port connection is gone. Waits that are
 * objects take part through a WatchHold child of their owner.
 */
#include "modulewatch.h"

#include <QDebug>
#include <QPointer>

#include "linkclock.h"
#include "qmidiutils.h"

namespace {

// Keeps the watch of a link running while it lives.
class WatchHold : public QObject
{
public:
    WatchHold(ModuleWatch &watch, QObject *owner)
        : QObject(owner)
        , m_watch(&watch)
    {
        m_watch->waitBegins();
    }
    ~WatchHold() override
    {
        // The watch may be destroyed before the owner; the QPointer is then null and nothing is
        // left to count down.
        if (m_watch)
            m_watch->waitEnds();
    }

private:
    QPointer<ModuleWatch> m_watch;
};

} // namespace

ModuleWatch::ModuleWatch(QMidiUtils &link)
    : QObject(&link)
    , m_link(link)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
}

bool ModuleWatch::moduleThere() const
{
    return m_link.midiIn.connectionAlive() && m_link.midiOut.connectionAlive();
}

bool ModuleWatch::check()
{
    if (!m_link.connected || moduleThere())
        return true;
    m_link.loseModule();
    return false;
}

void ModuleWatch::waitBegins()
{
    // Only the first wait starts the timer, so nested waits don't restart its interval.
    if (m_waits++ == 0)
        m_timer.start(LinkClock::timerInterval(LinkClock::Watch, IntervalMs));
}

void ModuleWatch::waitEnds()
{
    if (m_waits > 0 && --m_waits == 0)
        m_timer.stop();
}

void ModuleWatch::holdFor(QMidiUtils &link, QObject *owner)
{
    new WatchHold(link.watch(), owner);
}

void ModuleWatch::release(QObject *owner)
{
    // A copy of the list, because deleting a child removes it from the owner's own.
    const QList<QObject *> children = owner->children();
    for (QObject *child : children) {
        if (auto *hold = dynamic_cast<WatchHold *>(child))
            delete hold;
    }
}
