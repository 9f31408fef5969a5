#ifndef ENDFRAMEWAIT_H
#define ENDFRAMEWAIT_H

// The window's wait for the module's end frame (VM_END).
//
// An operation that the module finishes on its own (the DSP test, the
// USB-stick operations) leaves the window disabled, menu bar included, and
// the progress dialog open; the window's handler of the end frame closes the
// dialog, shows the last text and enables the window. This wait gives that
// wait an end when no end frame will come:
//   - every frame of the operation (a text, a percentage, the end itself)
//     starts SilenceMs again; the module's reports of program and control
//     changes played on it are not the operation's and start nothing;
//   - SilenceMs without such a frame: the progress dialog closes, a warning
//     (silenceText()) says that the module stopped answering and what to
//     do, and the window is enabled;
//   - the module lost (the link's ports closed, e.g. when its USB device is
//     removed, or a command refused for want of a connection): the same at
//     once, with the warning "Module not connected"; after a loss the box
//     of ModuleLoss, naming the command that started the wait (the one
//     running at the hand-over) and what `step` says it may have left.
// The silence is link time (LinkClock::Silence), so tests run it faster; the
// editor always waits the full 60 seconds.
//
// A wait lives from the hand-over to the first of the end frame, the silence,
// the loss of the module, or the end of its window. Meanwhile the link knows
// that an end frame is awaited; one that comes later is dropped there.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

#include "maintenancewindow.h"
#include "moduleloss.h"

class BusyGuard;
class QMidiUtils;
class UserPrompts;

class EndFrameWait : public QObject
{
    Q_OBJECT

public:
    static constexpr int SilenceMs = 60000;
    // The warning after SilenceMs without a frame of the operation.
    static QString silenceText();

    // The operation has sent its command: the window stays disabled after
    // `busy` goes, and this wait takes it over. The wait belongs to the
    // window's widget (to the link when there is none).
    static EndFrameWait *handOver(BusyGuard &busy, QMidiUtils &link, UserPrompts &prompts,
                                  const MaintenanceWindow &window, const ModuleLoss::Step &step = {});

    // The end frame has reached the window's handler: the wait of `window`,
    // if one runs, is over. The handler calls this before its box, which the
    // user may leave open for longer than the silence allowed.
    static void endOf(QObject *window);

    // Whether a frame of code `code` belongs to the operation being waited
    // for (and so shows that the module is still at it).
    static bool ofTheOperation(uint8_t code);

private:
    EndFrameWait(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window, QObject *owner,
                 const ModuleLoss::Step &step);

    void restart();
    void finish();
    void giveUp(const QString &warning);
    // The warning when the link can no longer reach the module.
    QString lostText() const;

    QMidiUtils &m_link;
    UserPrompts &m_prompts;
    MaintenanceWindow m_window;
    // The command that started the wait, and what a loss leaves of it.
    QString m_command;
    ModuleLoss::Step m_step;
    QTimer m_silence;
    bool m_finished = false;
};

#endif // ENDFRAMEWAIT_H
