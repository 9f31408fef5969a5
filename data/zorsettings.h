#ifndef ZORSETTINGS_H
#define ZORSETTINGS_H

// The editor's settings: every key, with its default, in one place. Nothing
// else names a key. The store is the platform's per-user settings under
// organisation "Vorpel" and application "ZOR Editor".

#include <QByteArray>
#include <QString>

class ZorSettings
{
public:
    // Interface zoom, as text ("1.0" when not stored).
    static QString scale();
    static void setScale(const QString &scale);

    // Full names of the last MIDI ports used. The defaults are the module's
    // own port names; has...() tells whether a name was ever stored (the
    // port chooser preselects only stored names).
    static QString midiInPort();
    static QString midiOutPort();
    static bool hasMidiInPort();
    static bool hasMidiOutPort();
    static void setMidiPorts(const QString &inPort, const QString &outPort);

    // Whether a missing module is reported in a box (true when not stored).
    static bool showNotConnectedWarning();
    static void setShowNotConnectedWarning(bool show);

    // Folder of the last file chosen in an open dialog; empty when none.
    static QString searchPath();
    static void setSearchPath(const QString &folder);

    // The stored default program: the raw bytes decoded from Base64, empty
    // when none is stored.
    static QByteArray defaultProgram();
    static void setDefaultProgram(const QByteArray &program);
    static void clearDefaultProgram();

    static const char *const DefaultMidiInPort;
    static const char *const DefaultMidiOutPort;
};

#endif // ZORSETTINGS_H
