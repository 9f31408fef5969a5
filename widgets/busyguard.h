#ifndef BUSYGUARD_H
#define BUSYGUARD_H

// Keeps a window disabled while an operation talks to the module, and
// enables it again on every way out of the scope.
//
// An operation whose end comes later calls handOver(): the window then stays
// disabled when the guard goes, and whatever the guard handed it to enables
// it. An operation that waits for the module's end frame hands it over
// through EndFrameWait::handOver (maintenance/endframewait.h) only, which
// gives that wait an end when the module falls silent or is lost; the
// reconnection countdown after an image write takes it over by itself.

#include <QPointer>
#include <QWidget>

class BusyGuard
{
public:
    explicit BusyGuard(QWidget *window)
        : m_window(window)
    {
        if (m_window)
            m_window->setEnabled(false);
    }

    ~BusyGuard() { release(); }

    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    // Enables the window now (for operations that must enable it before
    // their last box, as the commands' order asks).
    void release()
    {
        if (m_window && !m_handedOver)
            m_window->setEnabled(true);
        m_window = nullptr;
    }

    // Leaves the window disabled for a later end frame to enable.
    void handOver() { m_handedOver = true; }

private:
    QPointer<QWidget> m_window;
    bool m_handedOver = false;
};

#endif // BUSYGUARD_H
