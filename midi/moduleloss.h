#ifndef MODULELOSS_H
#define MODULELOSS_H

// What the user is told when the module went away while the editor waited
// on it (QMidiUtils::loseModule): one box that says "Module not connected",
// names the command that did not finish by the name the user chose it by,
// says what it may have left on the module, and the way forward.
//
//   Module not connected
//   Programs > Save Programs did not finish.
//   The programs and voices in the module's flash may be erased or half written.
//   Reconnect the module, choose File > Connect, then choose Programs > Save Programs again.
//
// What a command may have left depends on the step the loss came in: the
// command knows its steps (Step), the link knows which area of the module's
// memories it was erasing or writing (QMidiUtils::Change). Nothing is said
// about the module where nothing on it changed.
//
// A command the user chose marks itself with a Command while it runs; a
// command run as part of another (the factory data stored by File > Init
// Instrument) is told by the name of the one the user chose. A loss that
// came before the command began (the link was not connected for it) is told
// without a command: warning().

#include <QString>

#include "qmidiutils.h"

namespace ModuleLoss {

// The first line of every box about the module gone.
extern const char *const LostText;   // "Module not connected"

// The loss told without a command: "Module not connected" and the way
// forward.
QString warning();

// The way forward after which nothing is to run again, and the one that
// runs `command` again.
QString connectOnly();
QString runAgain(const QString &command);

// What a step of a command leaves when the module goes away in it.
struct Step
{
    // On the module, in the user's words; empty when nothing there changed
    // (the link adds what its interrupted erase or write may have left).
    QString left;
    // The way forward; empty: the running command's own (runAgain()).
    QString forward;
};

// What an interrupted change of the link may have left; empty for None.
QString leftBy(QMidiUtils::Change change);

// The box for a loss during `command` (no command line when empty) at
// `step`, with what the link was changing; written to the debug log on one
// line ("the module is lost: ...").
QString tell(const QMidiUtils &link, const QString &command, const Step &step);

// A command the user chose, by its name in the menus ("Programs > Save
// Programs"), while it runs. `again` is its way forward where a step of it
// can simply run again (empty: runAgain(name)). Inside another Command it
// changes nothing: the outer one names the box.
class Command
{
public:
    Command(const QMidiUtils &link, const QString &name, const QString &again = QString());
    ~Command();
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

private:
    bool m_outermost;
};

// The running command's name; empty when none runs.
QString runningCommand();

// `failure` while the link has not lost the module. After a loss during the
// running command (or, when none runs, during `ownName`, a command whose
// own start connected the link anew), the box for it at `step`; after a loss
// before the running command began, warning(). Logged as tell() does.
QString textFor(const QMidiUtils &link, const QString &failure, const Step &step = {},
                const QString &ownName = QString());

} // namespace ModuleLoss

#endif // MODULELOSS_H
