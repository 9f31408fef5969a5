#ifndef LINKCLOCK_H
#define LINKCLOCK_H

#include <functional>

// The one place through which the module link turns its reply waits, its
// pauses and the looks of its watch on the module, and the editor its
// user-facing countdowns, into timer intervals.
//
// The editor always waits exactly the durations it asks for (divisor 1).
// Tests may install a divisor to run those durations faster, and an observer
// that sees every duration as it was asked for, before any scaling.
class LinkClock
{
public:
    enum Use {
        ReplyWait,  // waiting for the module's answer to a command
        Pause,      // a fixed pause of the link
        Countdown,  // one tick of a countdown shown to the user (1000 ms)
        Silence,    // the longest the module may stay silent while the window
                    // waits for the end of an operation it runs on its own
        Watch       // between two looks at the link's connections while a
                    // wait on the module runs (ModuleWatch, 1000 ms)
    };

    using Observer = std::function<void(Use use, int ms)>;

    // Timer interval, in milliseconds, that stands for `ms` of link time;
    // tells the observer first.
    static int timerInterval(Use use, int ms);

    // `ms` of link time in real milliseconds, without telling the observer
    // (for test doubles that must keep pace with the link).
    static int scaled(int ms);

    static void setTimeDivisor(int divisor);
    static int timeDivisor();
    static void setObserver(Observer observer);

    // A reply wait whose time is up asks whether it is held open: a test
    // double answering from within the same process holds it while its
    // answer to the command being waited on, due within the wait, is still
    // on its way, so that a busy machine cannot turn a prompt answer into a
    // time-out. `ms` is the wait as asked. The editor installs none: its
    // waits end on time.
    using ReplyHold = std::function<bool(int ms)>;
    static void setReplyHold(ReplyHold hold);
    static ReplyHold replyHold();
    static bool replyHeld(int ms);
};

#endif // LINKCLOCK_H
