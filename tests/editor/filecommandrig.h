#ifndef FILECOMMANDRIG_H
#define FILECOMMANDRIG_H

// The window as the commands that open a picked file find it, for the tests
// of those commands: settings of the test's own, a fresh folder for the
// files picked, and the window on the simulated module, which holds a bank
// in its RAM and a bank and a catalogue in its flash for the window's
// connection to read.
//
// A test keeps one as a member: start() in its init(), stop() in its
// cleanup().

#include <QTemporaryDir>

#include <memory>

#include "editorrig.h"
#include "privatesettings.h"

class FileCommandRig
{
public:
    // True when the private settings are in place (for initTestCase()).
    bool settingsValid() const { return settingsDir.isValid(); }

    // A fresh folder and window, the module's memories filled; fails the
    // running test when the module did not attach.
    void start();
    void stop();

    QString dirPath() const { return dir->path(); }
    QString filePath(const QString &name) const { return dir->filePath(name); }

    PrivateSettings settingsDir;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<EditorRig> rig;
};

#endif // FILECOMMANDRIG_H
