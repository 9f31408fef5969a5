/*
 * Runs a countdown on a repeating timer, with the count held by the caller between start() and the
 * tick() calls.
 */
#include "reconnectcountdown.h"

#include <QTimer>

#include "linkclock.h"
#include "maintenancewindow.h"

QTimer *ReconnectCountdown::start(QObject *owner, int &count)
{
    count = Seconds;
    auto *timer = new QTimer(owner);
    timer->setSingleShot(false);
    timer->start(LinkClock::timerInterval(LinkClock::Countdown, TickMs));
    return timer;
}

bool ReconnectCountdown::tick(QTimer *timer, int &count, const MaintenanceWindow &window)
{
    window.say(text(count));
    // Shown before it drops, so 0 still appears; the next value, -1, ends the countdown.
    --count;
    if (count >= 0)
        return false;
    if (timer) {
        // Deletion is deferred because tick() runs inside this timer's own timeout.
        timer->stop();
        timer->deleteLater();
    }
    return true;
}

QString ReconnectCountdown::text(int count)
{
    return QStringLiteral("Operation Succesful\nConnecting in %1 ...").arg(count);
}
