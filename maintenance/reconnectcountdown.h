#ifndef RECONNECTCOUNTDOWN_H
#define RECONNECTCOUNTDOWN_H

// The countdown shown after an image write, while the module restarts:
// "Operation Succesful\nConnecting in 15 ..." down to 0, one tick a second,
// the reconnection following in the tick after the one that showed 0 (the
// sixteenth). The tick is a second of the time seam (LinkClock::Countdown),
// so tests run it faster; the product always waits the full second.
//
// The window owns the timer and the count; its timer handler calls tick()
// and, when that reports the end, reconnects.

#include <QString>

class QObject;
class QTimer;
struct MaintenanceWindow;

class ReconnectCountdown
{
public:
    static constexpr int Seconds = 15;
    static constexpr int TickMs = 1000;

    // Sets `count` to 15 and starts a repeating timer owned by `owner`; the
    // caller connects its timeout to the handler.
    static QTimer *start(QObject *owner, int &count);

    // One tick: the message with the count, then the count goes down. True
    // when the count went below 0: the timer is then stopped and scheduled
    // for deletion, so no further tick arrives during the reconnection.
    static bool tick(QTimer *timer, int &count, const MaintenanceWindow &window);

    static QString text(int count);
};

#endif // RECONNECTCOUNTDOWN_H
