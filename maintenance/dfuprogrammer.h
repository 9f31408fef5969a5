#ifndef DFUPROGRAMMER_H
#define DFUPROGRAMMER_H

// Programs the module's controller flash through the controller's USB DFU
// boot mode, without the MIDI link: asks for the loader, application,
// programs and DSP firmware files, then runs the DFU console program five
// times (option bytes, then the four downloads at their flash addresses).
// The runs, and a console program that is not there, report to the debug
// log only; an image or folder that stops the copies is told in a box.
//
// Nothing is copied and nothing is run when the console program is not
// there (the debug log says "DFU NOT FOUND : Error ..."). Otherwise every
// image is copied and compared before the first run. An image is taken only
// when it is a regular file no larger than its flash area, read through the
// picked-file check and never past that size, whatever the file reports: a
// folder, a pipe or a device put in a file's place, a file too large, one
// that cannot be read, or a private folder that cannot be made ends the
// procedure with a warning box naming the file or folder, the cause and the
// way on, before anything is programmed.
//
// The console program is "dfu/DFUConsole.exe" beside the editor's
// executable. It is started directly with an argument list, never through a
// shell. The images are handed to it as copies with fixed names in a private
// temporary folder that is the program's working directory; the folder and
// everything in it go when the procedure ends, and the chosen files are never
// touched.

#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QWidget;
class UserPrompts;

class DfuProgrammer
{
public:
    enum Result {
        Cancelled,   // a dialog cancelled or the chosen file missing: nothing started
        NotFound,    // the console program could not be started
        Failed,      // a run ended with a code other than the one meaning success
        Succeeded    // all five runs succeeded
    };

    // `startFolder` gives the start folder of each file dialog (the window's
    // lastSearchDirectory); the dialogs store nothing.
    DfuProgrammer(UserPrompts &prompts, QWidget *parent, std::function<QString()> startFolder);

    Result run();

    // Where the console program is looked for: beside the executable.
    static QString consoleProgramPath();

    // Exit codes that mean success.
    static constexpr int OptionBytesOk = 17;
    static constexpr int DownloadOk = 18;

private:
    bool chooseFile(const QString &caption, const QString &filter, QString *file);
    bool execute(QProcess &process, const QStringList &arguments, int *exitCode);
    // Copies `source` into `folder` under the name of the download number
    // `download` (in the order of the downloads), at most the size of its
    // flash area, and compares the copy with what was read; on failure
    // `reason` says why, for the user, `isTheFile` whether the file itself
    // is no image of its kind, and `inTheFolder` whether it was the copy
    // that could not be written or compared in `folder`.
    bool prepareCopy(const QString &folder, const QString &source, int download, QString *copyPath,
                     QString *reason, bool *isTheFile, bool *inTheFolder);

    UserPrompts &m_prompts;
    QWidget *m_parent;
    std::function<QString()> m_startFolder;
};

#endif // DFUPROGRAMMER_H
