#ifndef JOURNEYHARNESS_H
#define JOURNEYHARNESS_H

// The ground of every journey through the real editor: zor-editor, started as
// run.sh starts it, under a virtual X server, in developer mode (a
// "development-team" folder beside a copy of the executable), with the
// simulated module program on the ports of a JACK server of the journey's own.
// A journey acts only through the window system: mouse and keys go in through
// xdotool (XTEST), as a user's would. It checks afterwards what the module
// logged and holds, and what the window shows (its log, the text it lets a
// user copy, the files it writes).

#include <QByteArray>
#include <QtGlobal>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "jackserver.h"
#include "moduleprocesspeer.h"
#include "privatesettings.h"
#include "virtualdisplay.h"

// The module's memories as its dump gives them ("dump-programs").
struct ModuleMemories
{
    QByteArray flash;  // the program area: bank and catalogue
    QByteArray ram;    // the working bank
    QByteArray flashBank() const;
    // Both read, at their sizes.
    bool complete() const;
};

// A 32-bit number as the module's log shows it: four bytes, least
// significant first, in hex.
QByteArray le32Hex(quint32 value);
// The module's log of a store of `image` (bank and catalogue) into the
// program area, in packets of 512 bytes: the sector erased, then each packet
// copied and written at its offset, then the flash copied into the RAM.
QList<QByteArray> storeFrames(const QByteArray &image);
// Where two logs part; empty when they are equal.
QString firstDifference(const QList<QByteArray> &actual, const QList<QByteArray> &expected);

// The window system as a user reaches it, through xdotool on one display.
class Desktop
{
public:
    QString display;

    // Runs xdotool with `arguments`; its standard output, or an empty text
    // with `ok` false when it failed.
    QByteArray xdotool(const QStringList &arguments, bool *ok = nullptr) const;

    // The visible windows of the process `pid`, in the order X lists them.
    QList<QByteArray> windowsOf(qint64 pid) const;
    // A window's place on the screen; empty when it is gone.
    QRect geometry(const QByteArray &window) const;
    // A visible window of the process `pid` titled `title` (a whole title,
    // as a regular expression) and not one of `known`, once there is one;
    // empty after `ms`.
    QByteArray waitForWindow(qint64 pid, const QString &title, const QList<QByteArray> &known = {},
                             int ms = 30000) const;
    // The titles of `windows`, for failure messages.
    QString names(const QList<QByteArray> &windows) const;

    // A key (xdotool's name: "Return", "Up", "space", "ctrl+a") to
    // `window`, which is given the keyboard focus first.
    bool key(const QByteArray &window, const QString &name) const;
    // A key to whatever has the keyboard focus.
    bool key(const QString &name) const;
    // Types `text` into whatever has the keyboard focus.
    bool type(const QString &text) const;

    bool moveTo(QPoint at) const;
    // A press and release of a mouse button where the pointer is: 1 the
    // left button, 4 and 5 one step of the wheel up and down.
    bool button(int number) const;
    bool click(QPoint at) const { return moveTo(at) && button(1); }
    bool doubleClick(QPoint at) const;
    // The left button pressed at `from`, moved to `to` in `steps` steps,
    // released there.
    bool drag(QPoint from, QPoint to, int steps = 8) const;
};

// The editor, its module and their servers, for one journey executable.
class JourneyEditor
{
public:
    JourneyEditor();
    ~JourneyEditor();

    // Starts the virtual X server, a JACK server, the simulated module
    // program and the editor; on failure `error` says which step failed.
    // The module holds the bank BankImages::bank("B", 7) in its memories
    // (a copy is `moduleBank`), plays program 17 and sends packets of 512
    // bytes; `moduleArguments` come after those (see the program's usage).
    // The editor's settings name the module's ports.
    bool start(QString *error, const QStringList &moduleArguments = {});
    // Ends the editor, the module and the servers.
    void stop();

    // Starts the module program again (after it ended or was killed) with
    // the arguments of start(); true once it is ready.
    bool restartModule(QString *error);
    // The same without waiting for it to be ready (module.waitForLine).
    bool relaunchModule(QString *error);
    // The JACK server of the journey, to stop and start it again.
    JackServer &jackServer() { return *server; }

    // Waits until the editor has connected at start-up: the module saw the
    // whole connection, the editor logged the serial number, its main window
    // is up and the start-up's windows are gone. Empty when so, else what
    // went wrong.
    QString waitForStartupConnection();
    // start(), then waitForStartupConnection() and findPlaces() for the
    // first page: empty when all went so, else what went wrong, with the
    // module's and the editor's last words.
    QString startConnected(const QStringList &moduleArguments = {});
    // File > Connect as a user does it: the port chooser answered with
    // Return (the ports of the last connection), the module's log of the
    // whole connection, the box that says how it went closed. Empty when all
    // went so, else what went wrong.
    QString connectFromTheFileMenu();
    // Waits for the module's log of a whole connection, from the
    // identification to the serial number; empty when it is all there in
    // order, else what differs.
    QString connectionMismatch();

    // Reads the editor's log until a line contains `text`; false after `ms`.
    bool waitForEditorLine(const QString &text, int ms = 30000);
    // The visible windows of the editor other than its main window, once
    // there is at least one; empty after `ms`.
    QList<QByteArray> waitForPopups(int ms = 15000);
    // Waits until the editor shows no window but its main window; false
    // after `ms`.
    bool waitForNoPopups(int ms = 15000);

    // Where a user finds the window's controls with the page `tab` (the
    // object name of a page of the central tab widget; empty: the first
    // page) in front, on the screen: see the probe's "places". Names are
    // object names; "program<n>" the program buttons in sight, "tab:<page>"
    // the tabs, "menu:<menu>" the titles of the menu bar.
    bool findPlaces(QString *error, const QString &tab = QString());
    bool hasPlace(const QString &name) const { return places.contains(name); }
    QRect place(const QString &name) const { return places.value(name); }
    QPoint centre(const QString &name) const { return places.value(name).center(); }

    // Clicks the tab of the page `tab` and finds the places anew.
    bool showPage(const QString &tab, QString *error);
    // Opens the menu `menu` (object name, e.g. "menuPrograms") with a click
    // on its title and clicks its entry `action` (object name, e.g.
    // "actionSaveProgramsToDisk"). False, with `error` saying why, when the
    // menu did not come up.
    bool chooseMenu(const QString &menu, const QString &action, QString *error);

    // The text on the display's clipboard (what a user pasted from it, e.g.
    // after Ctrl+A Ctrl+C in a text field).
    QString clipboard();
    // Saves what the display shows as a PNG file at `path`, for a person to
    // look at; false when that failed.
    bool screenshot(const QString &path);

    // The module's memories, from its own dump; empty (not complete) when
    // the module wrote none.
    ModuleMemories dumpMemories();
    // The module's log of commands until there are `count` of them; fewer
    // when the time is up.
    QList<QByteArray> moduleCommands(int count, int ms = 90000);

    // Answers a file dialog titled `title` with the whole path `path`:
    // types it into the dialog's name field and presses Return. False after
    // `ms` without such a dialog.
    bool answerFileDialog(const QString &title, const QString &path, int ms = 30000);
    // Presses Return in the next box titled `title` (a regular expression);
    // false after `ms` without such a box. (A box's text is not on the
    // clipboard here: Ctrl+C copies it on Windows only.)
    bool acceptBox(const QString &title, int ms = 30000);

    // When above 0, start() runs the editor unable to make a file larger
    // than this many bytes (as under "ulimit -f"), with the system's own
    // answer to a write past it: the signal SIGXFSZ at its default.
    qint64 editorFileSizeLimit = 0;
    // When above 0, the JACK server's client time-out in ms (jackd -t): a
    // client that ended without closing (killed) leaves the server, ports
    // and all, after twenty of these; 0 leaves the server's own 500 ms.
    int serverClientTimeoutMs = 0;

    PrivateSettings settingsDir;
    QTemporaryDir files;    // the journey's own files
    QString moduleBank;     // the module's bank at the start, as a file
    QTemporaryDir program;  // the copy of the editor and the probe
    VirtualDisplay x;
    Desktop desktop;
    ModuleProcessPeer module;
    QProcess editor;
    QString editorLog;
    QByteArray mainWindow;

private:
    QStringList moduleArguments;
    QHash<QString, QRect> places;
    QHash<QString, QRect> items;  // menu entries, relative to their menu
    // Declared last: destroyed first, should stop() not run.
    std::unique_ptr<JackServer> server;
};

#endif // JOURNEYHARNESS_H
