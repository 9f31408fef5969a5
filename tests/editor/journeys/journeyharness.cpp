/*
 * Brings up a display, a JACK server, the module program and a copied editor, in that order, then
 * works the editor from outside. Input goes through one xdotool process per action, aimed at
 * positions that a separate probe process reports and that are kept in places and items. Results
 * come from the module's log lines, the editor's output and a memory dump. start() has to succeed
 * before the rest is used, and waitForStartupConnection() sets mainWindow, on which the popup
 * waits and findPlaces() rely.
 */
#include "journeyharness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>
#include <QtEndian>

#include "bankimages.h"
#include "processoutput.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif
#ifndef EDITOR_PROBE_PATH
#error "EDITOR_PROBE_PATH names the editor probe"
#endif
#ifndef ZOR_EDITOR_PATH
#error "ZOR_EDITOR_PATH names the editor"
#endif

namespace {

// The whole connection as the module sees it: identification, echo test, the
// flash image, the working bank, the sound-bank directory, the current
// program and the serial number.
const QList<QByteArray> kConnection = {"2", "24", "1e", "26", "e", "28", "b", "27", "2a"};

QProcessEnvironment onDisplay(const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    // xdotool can only find X windows, so an inherited platform setting such as "offscreen" must
    // not win.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // An inherited scale factor would change the sizes of the windows.
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    return env;
}

} // namespace

// --- the module's memories and log -------------------------------------------

namespace {

constexpr int PacketSize = 512;
constexpr int ProgramAreaSize = BankImages::BankSize + BankImages::CatalogueSize;

} // namespace

QByteArray ModuleMemories::flashBank() const
{
    return flash.left(BankImages::BankSize);
}

bool ModuleMemories::complete() const
{
    // Tells a real dump from the empty value that dumpMemories() returns on failure.
    return flash.size() == ProgramAreaSize && ram.size() == BankImages::BankSize;
}

QByteArray le32Hex(quint32 value)
{
    // 512 is 0x200, so it becomes "00020000"; 65536 becomes "00000100".
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4).toHex();
}

QList<QByteArray> storeFrames(const QByteArray &image)
{
    QList<QByteArray> frames = {"command 5 2 0501"};
    // Two lines per packet. The packet at offset 512 gives "command 3 512 " with the hex of its
    // first 64 bytes, then "command 6 8 0501000200020000". The loop runs over the size of the
    // program area, not of the image, so the number of lines is the same for any image.
    for (int offset = 0; offset < ProgramAreaSize; offset += PacketSize) {
        frames.append("command 3 " + QByteArray::number(PacketSize) + " " + image.mid(offset, 64).toHex());
        frames.append("command 6 8 05010002" + le32Hex(quint32(offset)));
    }
    frames.append("command 25 0 ");
    return frames;
}

QString firstDifference(const QList<QByteArray> &actual, const QList<QByteArray> &expected)
{
    // Runs to the end of the longer list, so a log that stops early differs too: with 3 frames
    // instead of 5 and the first three equal, the result speaks of frame 3, counted from 0, and
    // shows "(none)" for the actual one.
    for (int i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        if (actual.value(i) != expected.value(i))
            return QStringLiteral("frame %1 of %2 (expected %3): %4 instead of %5")
                .arg(i)
                .arg(actual.size())
                .arg(expected.size())
                .arg(QString::fromLatin1(actual.value(i, "(none)")), QString::fromLatin1(expected.value(i, "(none)")));
    }
    return QString();
}

// --- Desktop ---------------------------------------------------------------

QByteArray Desktop::xdotool(const QStringList &arguments, bool *ok) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    // A missing xdotool, a time-out, a crash and a non-zero exit code all count as failure. After
    // a time-out the destructor of p kills the process.
    const bool done = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? p.readAllStandardOutput() : QByteArray();
}

QList<QByteArray> Desktop::windowsOf(qint64 pid) const
{
    // Splitting leaves an empty element after the last newline, and one when nothing was found, so
    // callers have to skip empty entries.
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n');
}

QRect Desktop::geometry(const QByteArray &window) const
{
    // "X=..", "Y=..", "WIDTH=..", "HEIGHT=.." with --shell.
    const QList<QByteArray> lines = xdotool({"getwindowgeometry", "--shell", QString::fromLatin1(window)}).split('\n');
    QHash<QByteArray, int> v;
    for (const QByteArray &l : lines) {
        const int eq = l.indexOf('=');
        if (eq > 0)
            v.insert(l.left(eq), l.mid(eq + 1).toInt());
    }
    // xdotool prints nothing for a window that has closed, which leaves the map without a width.
    if (!v.contains("WIDTH"))
        return QRect();
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

QByteArray Desktop::waitForWindow(qint64 pid, const QString &title, const QList<QByteArray> &known, int ms) const
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        // --all asks for both the process and the title to match. The search comes before the look
        // at the deadline, so even a wait of 0 ms searches once.
        const QList<QByteArray> found = xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                                 "--name", QStringLiteral("^%1$").arg(title)})
                                            .split('\n');
        for (const QByteArray &w : found) {
            if (!w.isEmpty() && !known.contains(w))
                return w;
        }
        if (deadline.hasExpired())
            return QByteArray();
        QTest::qWait(50);
    }
}

QString Desktop::names(const QList<QByteArray> &windows) const
{
    QStringList out;
    // A window that closed in the meantime gives an empty name here, not an error.
    for (const QByteArray &w : windows)
        out.append(QString::fromUtf8(xdotool({"getwindowname", QString::fromLatin1(w)}).trimmed()));
    return out.join(QStringLiteral(", "));
}

bool Desktop::key(const QByteArray &window, const QString &name) const
{
    bool focused = false;
    // --sync returns once the focus has moved. The key is pressed only if that succeeded, so it
    // does not land in another window.
    xdotool({"windowfocus", "--sync", QString::fromLatin1(window)}, &focused);
    return focused && key(name);
}

bool Desktop::key(const QString &name) const
{
    bool pressed = false;
    // --clearmodifiers lifts modifier keys that are held down, which would otherwise turn the key
    // into a shortcut.
    xdotool({"key", "--clearmodifiers", name}, &pressed);
    return pressed;
}

bool Desktop::type(const QString &text) const
{
    bool typed = false;
    xdotool({"type", "--delay", "5", text}, &typed);
    return typed;
}

bool Desktop::moveTo(QPoint at) const
{
    // --sync waits for the pointer to move, which it never does when it is
    // there already: xdotool then waits out its own time limit.
    const QList<QByteArray> now = xdotool({"getmouselocation", "--shell"}).split('\n');
    // These compare whole lines, so "X=10" does not match a pointer at "X=100".
    if (now.contains("X=" + QByteArray::number(at.x())) && now.contains("Y=" + QByteArray::number(at.y())))
        return true;
    bool moved = false;
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}, &moved);
    return moved;
}

bool Desktop::button(int number) const
{
    bool clicked = false;
    xdotool({"click", QString::number(number)}, &clicked);
    return clicked;
}

bool Desktop::doubleClick(QPoint at) const
{
    bool clicked = false;
    if (!moveTo(at))
        return false;
    // One xdotool call does both clicks: the gap stays at 60 ms, short enough for a double click,
    // while two calls would add the start of a process to it.
    xdotool({"click", "--repeat", "2", "--delay", "60", "1"}, &clicked);
    return clicked;
}

bool Desktop::drag(QPoint from, QPoint to, int steps) const
{
    bool ok = moveTo(from);
    bool pressed = false, released = false;
    xdotool({"mousedown", "1"}, &pressed);
    QTest::qWait(30);
    for (int i = 1; ok && i <= steps; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up: for 100 pixels in 8
        // steps, step 4 is at 50 and step 8 exactly at the target.
        ok = moveTo(from + (to - from) * i / steps);
        QTest::qWait(20);
    }
    // Runs even when a move failed, so that the button is not left held down for the actions that
    // follow.
    xdotool({"mouseup", "1"}, &released);
    return ok && pressed && released;
}

// --- JourneyEditor ---------------------------------------------------------

JourneyEditor::JourneyEditor() = default;

JourneyEditor::~JourneyEditor()
{
    // Also clears up after a start() that failed halfway, which leaves running what it had
    // started.
    stop();
}

bool JourneyEditor::start(QString *error, const QStringList &moduleArguments)
{
    if (!settingsDir.isValid() || !files.isValid() || !program.isValid()) {
        *error = QStringLiteral("no temporary folders");
        return false;
    }
    {
        // The inner block ends the life of this object before the editor starts, and with it the
        // values are written to disk for the editor to read.
        QSettings s = PrivateSettings::editor();
        s.clear();
        s.setValue(QStringLiteral("midiInPort"), QStringLiteral("MIDIIN2 (Vorpel Zor)"));
        s.setValue(QStringLiteral("midiOutPort"), QStringLiteral("MIDIOUT2 (Vorpel Zor)"));
    }

    // A copy of the editor with the developers' entry beside it; both go
    // with the temporary folder.
    const QString executable = program.filePath(QStringLiteral("zor-editor"));
    // QFile::copy() does not overwrite and the folder lives as long as this object, so a second
    // start() on the same object fails here. It keeps the file permissions, which leaves the
    // copies executable.
    if (!QFile::copy(QStringLiteral(ZOR_EDITOR_PATH), executable)
        || !QFile::copy(QStringLiteral(EDITOR_PROBE_PATH), program.filePath(QStringLiteral("zor_editor_probe")))
        || !QDir(program.path()).mkdir(QStringLiteral("development-team"))) {
        *error = QStringLiteral("cannot copy the editor and its probe");
        return false;
    }

    // The screen has to be larger than the 1000 by 600 pixels by which waitForStartupConnection()
    // recognises the main window.
    if (!x.start(error, QStringLiteral("1600x1000x24")))
        return false;
    desktop.display = x.display;

    // The server comes before the module and the editor because both are its clients.
    server = std::make_unique<JackServer>();
    server->setSynchronous(serverClientTimeoutMs);
    if (!server->start(error))
        return false;

    moduleBank = files.filePath(QStringLiteral("module-bank.pre"));
    {
        // The file closes at the end of this block, so the bank is complete on disk before the
        // module program is given its name. A short write counts as failure.
        QFile f(moduleBank);
        if (!f.open(QIODevice::WriteOnly) || f.write(BankImages::bank("B", 7)) != 65536) {
            *error = QStringLiteral("cannot write the module's bank");
            return false;
        }
    }
    // The parameter hides the member of the same name, hence this->. The member keeps the full
    // list for restartModule() and relaunchModule().
    this->moduleArguments = QStringList{"--packet-size", "512", "--program", "17", "--bank", moduleBank} + moduleArguments;
    if (!module.start(QStringLiteral(SIMULATED_MODULE_PATH), this->moduleArguments, error))
        return false;

    QProcessEnvironment env = onDisplay(x.display);
    // Leads the editor to the settings written above; the two entries after it keep its data and
    // home folder inside the journey's own files.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), files.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), files.path());
    editor.setProcessEnvironment(env);
    // Standard output and standard error end up in one log, in editorLog.
    editor.setProcessChannelMode(QProcess::MergedChannels);
    if (editorFileSizeLimit > 0) {
        // In the child between fork and exec: system calls only. The signal
        // is set to its default explicitly, since an ignored signal stays
        // ignored across exec, whatever this process was started with.
        const rlim_t limit = rlim_t(editorFileSizeLimit);
        editor.setChildProcessModifier([limit] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit r{};
            // The soft limit cannot be raised above the hard one, so a hard limit below the wanted
            // size ends the child. _exit() leaves out the exit handlers and buffers that fork
            // copied from this process.
            if (getrlimit(RLIMIT_FSIZE, &r) != 0 || (r.rlim_max != RLIM_INFINITY && r.rlim_max < limit))
                _exit(126);
            // Only the soft limit changes; the hard limit stays as inherited.
            r.rlim_cur = limit;
            if (setrlimit(RLIMIT_FSIZE, &r) != 0)
                _exit(126);
        });
    }
    editor.start(executable, {});
    if (!editor.waitForStarted(10000)) {
        *error = QStringLiteral("the editor did not start: ") + editor.errorString();
        return false;
    }
    return true;
}

void JourneyEditor::stop()
{
    // The server goes first, then the peers.
    if (server)
        server->stop();
    // The editor is killed, not asked to close, and waited for, so it has ended before its display
    // is taken away.
    if (editor.state() != QProcess::NotRunning) {
        editor.kill();
        editor.waitForFinished();
    }
    module.stop();
    x.stop();
    // After this jackServer() has nothing to return until the next server is made, and a further
    // stop(), such as the destructor's, skips the server.
    server.reset();
}

bool JourneyEditor::restartModule(QString *error)
{
    module.stop();
    return module.start(QStringLiteral(SIMULATED_MODULE_PATH), moduleArguments, error);
}

bool JourneyEditor::relaunchModule(QString *error)
{
    // Returns without a readiness check, so a caller that needs the module has to wait for one of
    // its lines first.
    module.stop();
    return module.launch(QStringLiteral(SIMULATED_MODULE_PATH), moduleArguments, error);
}

bool JourneyEditor::waitForEditorLine(const QString &text, int ms)
{
    return waitForOutput(editor, editorLog, text, ms);
}

QList<QByteArray> JourneyEditor::waitForPopups(int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        QList<QByteArray> popups;
        for (const QByteArray &w : desktop.windowsOf(editor.processId())) {
            // Until mainWindow is set, the main window itself counts as a popup.
            if (!w.isEmpty() && w != mainWindow)
                popups.append(w);
        }
        if (!popups.isEmpty() || deadline.hasExpired())
            return popups;
        QTest::qWait(50);
    }
}

bool JourneyEditor::waitForNoPopups(int ms)
{
    QDeadlineTimer deadline(ms);
    // A wait of 0 ms takes a single look at the windows. The deadline is checked only after a look
    // that found some, so windows that go at the last moment still count as gone.
    while (!waitForPopups(0).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString JourneyEditor::connectionMismatch()
{
    // The serial number is the last thing a connection asks for, so once its line is there the
    // earlier commands have been logged.
    const QByteArray serial = module.waitForLine("command 2a ", 90000);
    if (serial.isEmpty())
        return QStringLiteral("no serial number asked for: ") + module.pending() + editorLog;
    // The serial line was already taken by the wait, so it is put back at the end. That also means
    // that commands is not empty when first() is called below.
    QList<QByteArray> commands = module.takeLines("command ");
    commands.append(serial);
    // The codes have to equal kConnection in content and order, so an extra command fails as a
    // missing one does.
    if (distinctCodes(commands) != kConnection || commands.first() != "command 2 0 ")
        return QStringLiteral("the connection differs: ") + QString::fromLatin1(commands.join(" | "));
    return QString();
}

QString JourneyEditor::waitForStartupConnection()
{
    const QString connection = connectionMismatch();
    if (!connection.isEmpty())
        return connection;
    // The module's log shows only that the number was asked for; this line shows that the answer
    // reached the editor.
    if (!waitForEditorLine(QStringLiteral("gSerialString \"ZR00012345\"")))
        return QStringLiteral("no serial number in the editor's log: ") + editorLog;

    // The main window is the one the size of the screen.
    QDeadlineTimer deadline(30000);
    while (mainWindow.isEmpty() && !deadline.hasExpired()) {
        for (const QByteArray &w : desktop.windowsOf(editor.processId())) {
            // A window that closed since the listing has an empty rectangle and fails the size
            // test.
            const QRect r = desktop.geometry(w);
            if (r.width() > 1000 && r.height() > 600)
                mainWindow = w;
        }
        if (mainWindow.isEmpty())
            QTest::qWait(50);
    }
    if (mainWindow.isEmpty())
        return QStringLiteral("no main window of the editor on the display");
    // The splash and the progress window go once the start-up is over.
    if (!waitForNoPopups(60000))
        return QStringLiteral("windows left after the start-up: ") + desktop.names(waitForPopups(0));
    // An editor that crashed shows no windows either and would pass the wait above.
    if (editor.state() != QProcess::Running)
        return QStringLiteral("the editor ended: ") + editorLog;
    return QString();
}

QString JourneyEditor::startConnected(const QStringList &moduleArguments)
{
    QString error;
    if (!start(&error, moduleArguments))
        return error;
    const QString connection = waitForStartupConnection();
    if (!connection.isEmpty()) {
        // With what the module and the editor said last.
        waitForEditorLine(QStringLiteral("\n-- no such line --"), 3000);
        return connection + QStringLiteral("\nmodule: ") + module.pending() + QStringLiteral("\neditor: ")
               + editorLog.right(6000) + QStringLiteral("\njackd: ") + server->output().right(3000);
    }
    // Comes after the connection because the probe is given the size of mainWindow, which is known
    // only from then on.
    if (!findPlaces(&error))
        return error;
    return QString();
}

QString JourneyEditor::connectFromTheFileMenu()
{
    // Drops the commands logged so far; connectionMismatch() would otherwise count them as part of
    // the new connection.
    module.takeLines("command ");
    QString error;
    if (!chooseMenu(QStringLiteral("menuFile"), QStringLiteral("actionConnect"), &error))
        return error;
    // The port chooser comes up with the ports of the last connection
    // chosen; Return takes them.
    const QByteArray chooser = desktop.waitForWindow(editor.processId(), QStringLiteral("Choose Midi Device"));
    // For a failure: the windows up and what the editor logged last.
    const auto whatIsUp = [this] {
        // This text is not expected in the log, so the wait runs its full second and gathers what
        // the editor still writes.
        waitForEditorLine(QStringLiteral("\n-- no such line --"), 1000);
        return QStringLiteral("; windows: ") + desktop.names(waitForPopups(0)) + QStringLiteral("\neditor: ")
               + editorLog.right(3000);
    };
    if (chooser.isEmpty())
        return QStringLiteral("no port chooser") + whatIsUp();
    if (!desktop.key(chooser, QStringLiteral("Return")))
        return QStringLiteral("cannot press Return in the port chooser");
    // The progress window ("Info") stays up while the editor connects.
    const QByteArray progress = desktop.waitForWindow(editor.processId(), QStringLiteral("Info"));
    if (progress.isEmpty())
        return QStringLiteral("no progress window") + whatIsUp();
    const QString connection = connectionMismatch();
    if (!connection.isEmpty())
        return connection + QStringLiteral("\neditor: ") + editorLog.right(4000);
    // A box says how it went; Return closes it.
    const QByteArray box = desktop.waitForWindow(editor.processId(), QStringLiteral("Info"), {progress});
    // The progress window is passed as known because both are titled "Info"; without that the
    // search could return it, and Return would go to the wrong window.
    if (box.isEmpty() || !desktop.key(box, QStringLiteral("Return")))
        return QStringLiteral("no box after the connection");
    if (!waitForNoPopups())
        return QStringLiteral("windows left after the connection: ") + desktop.names(waitForPopups(0));
    return QString();
}

bool JourneyEditor::findPlaces(QString *error, const QString &tab)
{
    // The probe builds the same window, in developer mode as well (it lies
    // beside the same entry), at the size of the editor's window, on the
    // same display, and says where the controls are.
    const QRect window = desktop.geometry(mainWindow);
    // A settings folder of the probe's own keeps it away from the settings the running editor
    // uses.
    QTemporaryDir config;
    QProcess probe;
    QProcessEnvironment env = onDisplay(x.display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    probe.setProcessEnvironment(env);
    QStringList arguments = {QStringLiteral("places"), QString::number(window.width()),
                             QString::number(window.height())};
    if (!tab.isEmpty())
        arguments.append(tab);
    probe.start(program.filePath(QStringLiteral("zor_editor_probe")), arguments);
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        *error = QStringLiteral("the probe failed: ") + QString::fromLocal8Bit(probe.readAllStandardError());
        return false;
    }
    // Cleared only after the probe succeeded, so a failed run leaves the earlier places as they
    // were.
    places.clear();
    items.clear();
    // "place <name> <x> <y> <w> <h>" and "item <action> <x> <y> <w> <h>".
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        // Skips the empty element after the last newline and anything else that does not have six
        // words.
        if (w.size() != 6)
            continue;
        const QRect r(w[2].toInt(), w[3].toInt(), w[4].toInt(), w[5].toInt());
        // Places are moved to screen coordinates: with the window at (100, 50), a control at (20,
        // 30) is stored at (120, 80). Menu entries stay relative, since their menu's position is
        // known only once it is open.
        if (w[0] == "place")
            places.insert(QString::fromLatin1(w[1]), r.translated(window.topLeft()));
        else if (w[0] == "item")
            items.insert(QString::fromLatin1(w[1]), r);
    }
    if (places.isEmpty()) {
        *error = QStringLiteral("the probe named no places");
        return false;
    }
    return true;
}

bool JourneyEditor::showPage(const QString &tab, QString *error)
{
    const QString name = QStringLiteral("tab:") + tab;
    if (places.isEmpty() && !findPlaces(error))
        return false;
    if (!places.contains(name)) {
        *error = QStringLiteral("no tab ") + tab;
        return false;
    }
    if (!desktop.click(centre(name))) {
        *error = QStringLiteral("cannot click the tab ") + tab;
        return false;
    }
    // The controls differ from page to page, so the places of the page shown before are replaced.
    return findPlaces(error, tab);
}

bool JourneyEditor::chooseMenu(const QString &menu, const QString &action, QString *error)
{
    if (places.isEmpty() && !findPlaces(error))
        return false;
    const QString title = QStringLiteral("menu:") + menu;
    // Both names are checked before the first click, so an unknown entry does not leave a menu
    // open.
    if (!places.contains(title) || !items.contains(action)) {
        *error = QStringLiteral("no menu entry %1 %2").arg(menu, action);
        return false;
    }
    // The menu is recognised below as the only popup, which works only if none is up beforehand.
    if (!waitForNoPopups()) {
        *error = QStringLiteral("windows in the way of the menu: ") + desktop.names(waitForPopups(0));
        return false;
    }
    if (!desktop.click(centre(title))) {
        *error = QStringLiteral("cannot click the menu ") + menu;
        return false;
    }
    const QList<QByteArray> menus = waitForPopups();
    // With a second window up it would be unclear which one the entry's position refers to.
    if (menus.size() != 1) {
        *error = QStringLiteral("the menu %1 did not come up alone: %2").arg(menu, desktop.names(menus));
        return false;
    }
    const QRect popup = desktop.geometry(menus.first());
    // With the menu at (10, 60) and an entry at (0, 20) of 180 by 20 pixels, the entry's centre is
    // (89, 29) and the click goes to (99, 89).
    if (!desktop.click(popup.topLeft() + items.value(action).center())) {
        *error = QStringLiteral("cannot click ") + action;
        return false;
    }
    return true;
}

QString JourneyEditor::clipboard()
{
    QProcess probe;
    QTemporaryDir config;
    QProcessEnvironment env = onDisplay(x.display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    probe.setProcessEnvironment(env);
    // An X clipboard is served by the program that owns it, so the editor has to be running and
    // responsive for the probe to read its text. A failed probe gives an empty text, as an empty
    // clipboard does.
    probe.start(program.filePath(QStringLiteral("zor_editor_probe")), {QStringLiteral("clipboard")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return QString();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

bool JourneyEditor::screenshot(const QString &path)
{
    QProcess probe;
    QTemporaryDir config;
    QProcessEnvironment env = onDisplay(x.display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    probe.setProcessEnvironment(env);
    probe.start(program.filePath(QStringLiteral("zor_editor_probe")), {QStringLiteral("screen"), path});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

ModuleMemories JourneyEditor::dumpMemories()
{
    const QString path = files.filePath(QStringLiteral("dump.bin"));
    // Removes an earlier dump, which could otherwise be read as the new one.
    QFile::remove(path);
    module.request("dump-programs " + path.toLocal8Bit());
    // The file is opened only after the module has reported the dump.
    if (module.waitForLine("dumped", 30000).isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The dump is the program area followed by the working bank.
    const QByteArray all = file.read(ProgramAreaSize + BankImages::BankSize + 1);
    // The read asks for one byte more than expected, so a file that is too long is refused as well
    // as one that is too short.
    if (all.size() != ProgramAreaSize + BankImages::BankSize)
        return {};
    return {all.left(ProgramAreaSize), all.mid(ProgramAreaSize)};
}

QList<QByteArray> JourneyEditor::moduleCommands(int count, int ms)
{
    QList<QByteArray> out;
    QDeadlineTimer deadline(ms);
    while (out.size() < count && !deadline.hasExpired()) {
        // Takes what has been logged by now, so the result can hold more than count commands;
        // callers that need an exact number have to compare the size.
        out += module.takeLines("command ");
        if (out.size() < count)
            QTest::qWait(20);
    }
    return out;
}

bool JourneyEditor::answerFileDialog(const QString &title, const QString &path, int ms)
{
    const QByteArray dialog = desktop.waitForWindow(editor.processId(), title, {}, ms);
    // Only the first key below names the dialog and gives it the focus; the text and Return then
    // go to whatever has the focus. A step that fails stops the rest, so Return is not pressed on
    // a path that was not typed.
    if (dialog.isEmpty())
        return false;
    // The name field has the focus when the dialog opens; what is in it goes.
    return desktop.key(dialog, QStringLiteral("ctrl+a")) && desktop.type(path) && desktop.key(QStringLiteral("Return"));
}

bool JourneyEditor::acceptBox(const QString &title, int ms)
{
    const QByteArray box = desktop.waitForWindow(editor.processId(), title, {}, ms);
    // Returns once the key is sent, not once the box has closed; waitForNoPopups() waits for that.
    return !box.isEmpty() && desktop.key(box, QStringLiteral("Return"));
}
