/*
 * Turns link durations into timer intervals through one process-wide divisor, after telling an
 * optional observer. The divisor, observer and reply hold are static state without locking, so
 * changes affect later calls throughout the program.
 */
#include "linkclock.h"

#include <utility>

namespace {
int gDivisor = 1;
LinkClock::Observer &observer()
{
    static LinkClock::Observer o;
    return o;
}
LinkClock::ReplyHold &hold()
{
    static LinkClock::ReplyHold h;
    return h;
}
} // namespace

int LinkClock::timerInterval(Use use, int ms)
{
    if (observer())
        observer()(use, ms);
    return scaled(ms);
}

int LinkClock::scaled(int ms)
{
    if (gDivisor <= 1 || ms <= 0)
        return ms;
    // Round up, so that a scaled duration never rounds down to nothing.
    return (ms + gDivisor - 1) / gDivisor;
}

void LinkClock::setTimeDivisor(int divisor)
{
    // Values below 1 become 1, which scaled() treats as no scaling.
    gDivisor = divisor < 1 ? 1 : divisor;
}

int LinkClock::timeDivisor()
{
    return gDivisor;
}

void LinkClock::setObserver(Observer o)
{
    observer() = std::move(o);
}

void LinkClock::setReplyHold(ReplyHold h)
{
    hold() = std::move(h);
}

LinkClock::ReplyHold LinkClock::replyHold()
{
    return hold();
}

bool LinkClock::replyHeld(int ms)
{
    // Without a hold installed the answer is false, and the empty function is not called.
    return hold() && hold()(ms);
}
