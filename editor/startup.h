#ifndef STARTUP_H
#define STARTUP_H

// The editor's start-up and shutdown, from the command line to the exit code.
// main() is zorMain() with no hooks; a test program can run the same start-up
// with its own prompts and act on the window before the event loop runs.

#include <QString>

#include <functional>

class QMidiUtils;
class QSplashScreen;
class ZorForm;
class UserPrompts;

struct StartupHooks
{
    // The prompts of the window (the Qt dialogs when null).
    UserPrompts *prompts = nullptr;
    // Runs once the splash screen is shown, before the slow steps.
    std::function<void(QSplashScreen &)> splashShown;
    // Runs once the window is shown and the splash is finished, right before
    // the event loop.
    std::function<void(ZorForm &)> beforeEventLoop;
};

int zorMain(int argc, char **argv, const StartupHooks &hooks = StartupHooks());

// The signals between the window and the module link: edits out to the
// link's send slots; notifications, texts, progress and "not connected" back.
void connectWindowAndLink(ZorForm &window, QMidiUtils &link);

// Fusion and the editor's fixed palette, application-wide.
void setupApplicationStyle();

// Answers the link's notConnected: a "Not connected" warning over `window`,
// unless the setting showNotConnectedWarning is off (read each time).
void warnNotConnected(ZorForm &window);

// The interface zoom factors the preferences offer, smallest and largest.
constexpr double MinimumScale = 1.0;
constexpr double MaximumScale = 2.0;

// The value QT_SCALE_FACTOR gets from the stored `scale` text: the text
// itself (without surrounding blanks) when it is a number within the zoom
// range, otherwise "1.0".
QString scaleFactorFor(const QString &stored);

#endif // STARTUP_H
