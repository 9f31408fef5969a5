#ifndef IMAGEWRITER_H
#define IMAGEWRITER_H

// Sends an image file from the PC to the module over MIDI: controller
// loader, controller application, DSP firmware, PCM data or parameter data.
// After a successful write it restarts the module; the window then counts
// down (ReconnectCountdown) and reconnects (reconnect()).
//
// The application is written while the module runs its loader, which shows
// up under other port names: they are taken from the port chooser or found
// by the text "(J-RIG" in the names.
//
// Every box goes through the prompts, parented to the window; steps are told
// through the window's message and progress dialog.

#include <QString>
#include <QStringList>

#include "maintenancewindow.h"
#include "moduleloss.h"

class QByteArray;
class QFile;
class QIODevice;
class QMidiUtils;
class UserPrompts;

class ImageWriter
{
public:
    ImageWriter(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window);

    // The write, from the connection check to the restart. True when the
    // image was written: the module is restarting, the window is left
    // disabled and the progress dialog open for the countdown. False in
    // every other case, with the window as it was or enabled again.
    // `choosePorts` takes the loader's ports from the chooser rather than
    // from the port search (application writes only).
    bool write(const QString &dialogTitle, const QString &fileFilter, int operation, bool choosePorts);

    // The end of the countdown after a write: connects on the ports of the
    // settings, warns when that failed, closes the progress dialog and
    // enables the window.
    void reconnect();

    // Whether the chosen file may go to the writer of `operation`. A pipe or
    // a device, and a file larger than any image of its kind, are refused
    // without reading. Only the loader and application images are read
    // whole, to check their layout and digest: never more than one byte
    // past their area, and refused when they hold more, or other than the
    // size they report (which their writers go by). The others are checked
    // for content without reading them (the DSP images are streamed by their
    // writers, by the size the file reports, which must hold at least their
    // magic). Reads from where the device stands; the caller rewinds. The
    // loader or application image that passed goes to `image`: what its
    // writer is given, so that what was checked is what is written.
    static bool acceptable(QIODevice &file, int operation, QMidiUtils &link, QByteArray *image = nullptr);

    // The first name in `names` that contains `text` (case-sensitive), each
    // name examined written to the debug log after `logText`; empty when
    // none does.
    static QString findPort(const QStringList &names, const QString &text, const char *logText);

    // The Yes/No question asked before the loader and application writes.
    static bool confirmCriticalUpdate(UserPrompts &prompts, QWidget *parent);

    // Texts searched in the port names.
    static const char *const LoaderPortText;       // "(J-RIG"
    static const char *const ApplicationPortText;  // "(Vorpel Zor"

private:
    bool run(int operation, QFile &file, const QByteArray &image, bool choosePorts);
    // `text`, or the box of a loss of the module during the running
    // command at `step`.
    void warn(const QString &text, const ModuleLoss::Step &step = {});

    QMidiUtils &m_link;
    UserPrompts &m_prompts;
    MaintenanceWindow m_window;
};

#endif // IMAGEWRITER_H
