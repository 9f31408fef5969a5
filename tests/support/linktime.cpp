/*
 * Takes over LinkClock's divisor and observer for one object's lifetime, while two queries filter
 * the recorded list by use.
 */
#include "linktime.h"

ScopedLinkTime::ScopedLinkTime(int divisor)
    : m_previous(LinkClock::timeDivisor())
{
    LinkClock::setTimeDivisor(divisor);
    LinkClock::setObserver([this](LinkClock::Use use, int ms) {
        m_requests.append({use, ms});
        // The reference points into the list, so the callback must not use it after calling
        // clear().
        if (onRequest)
            onRequest(m_requests.last());
    });
}

ScopedLinkTime::~ScopedLinkTime()
{
    // Cleared, not handed back to an earlier observer, so instances must not nest.
    LinkClock::setObserver(nullptr);
    LinkClock::setTimeDivisor(m_previous);
}

QList<int> ScopedLinkTime::replyWaits() const
{
    QList<int> out;
    for (const Request &r : m_requests) {
        if (r.use == LinkClock::ReplyWait)
            out.append(r.ms);
    }
    return out;
}

QList<int> ScopedLinkTime::pauses() const
{
    QList<int> out;
    for (const Request &r : m_requests) {
        if (r.use == LinkClock::Pause)
            out.append(r.ms);
    }
    return out;
}
