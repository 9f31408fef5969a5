#ifndef LINKTIME_H
#define LINKTIME_H

// While it exists, the link's waits and pauses run `divisor` times faster,
// and every duration the link asks for is recorded as asked (unscaled), so
// that tests check the durations while spending a fraction of them.

#include <QList>

#include <functional>

#include "linkclock.h"

class ScopedLinkTime
{
public:
    struct Request {
        LinkClock::Use use;
        int ms;
        bool operator==(const Request &o) const { return use == o.use && ms == o.ms; }
    };

    explicit ScopedLinkTime(int divisor);
    ~ScopedLinkTime();

    ScopedLinkTime(const ScopedLinkTime &) = delete;
    ScopedLinkTime &operator=(const ScopedLinkTime &) = delete;

    const QList<Request> &requests() const { return m_requests; }
    QList<int> replyWaits() const;
    QList<int> pauses() const;
    void clear() { m_requests.clear(); }

    // Real milliseconds that stand for `ms` of link time.
    int real(int ms) const { return LinkClock::scaled(ms); }

    // Called with each request once it is recorded, before the duration
    // starts (for tests that let a peer in real time catch up at a known
    // point, e.g. a module program finishing its restart).
    std::function<void(const Request &)> onRequest;

private:
    QList<Request> m_requests;
    int m_previous;
};

#endif // LINKTIME_H
