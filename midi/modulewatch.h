#ifndef MODULEWATCH_H
#define MODULEWATCH_H

// Keeps an eye on the module while the editor waits on it.
//
// A module whose USB cable is pulled, whose program ends, or whose MIDI
// system goes down (on JACK: the server shuts down) sends nothing more, and
// nothing in the port layer says so on its own: a wait would run to its
// time-out, and the end-frame wait of an operation the module runs on its
// own for a whole minute. So while any wait on the module runs, the watch
// looks every IntervalMs (a second of the link's time, LinkClock::Watch)
// whether both connections of the link still stand: the MIDI system answers
// and the ports the link opened are still listed (MidiPortBackend::
// connectionAlive, on every backend). Nothing is sent to the module for it,
// and nothing runs while the editor waits on nothing.
//
// When a connection is gone the link is closed as lost (QMidiUtils::
// loseModule): the running wait ends, the link counts as not connected, and
// File > Connect opens it anew once the module is back.

#include <QObject>
#include <QTimer>

class QMidiUtils;

class ModuleWatch : public QObject
{
    Q_OBJECT

public:
    // Link time between two looks while a wait runs (LinkClock::Watch).
    static constexpr int IntervalMs = 1000;

    explicit ModuleWatch(QMidiUtils &link);

    // Whether both connections of the link stand. Sends nothing.
    bool moduleThere() const;
    // Looks once; a loss closes the link. True while the module is there or
    // the link was not connected anyway.
    bool check();

    // A wait on the module begins or ends; the watch runs while any does.
    void waitBegins();
    void waitEnds();

    // A wait that is an object rather than a nested loop keeps the watch
    // running while `owner` has the child this makes; release() ends it.
    static void holdFor(QMidiUtils &link, QObject *owner);
    static void release(QObject *owner);

    // While a reply wait runs (nested loops count once each).
    class Running
    {
    public:
        explicit Running(ModuleWatch &watch)
            : m_watch(watch)
        {
            m_watch.waitBegins();
        }
        ~Running() { m_watch.waitEnds(); }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

    private:
        ModuleWatch &m_watch;
    };

private:
    QMidiUtils &m_link;
    QTimer m_timer;
    int m_waits = 0;
};

#endif // MODULEWATCH_H
