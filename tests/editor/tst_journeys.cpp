// Journeys through the real editor as a user meets it: zor-editor, started as
// run.sh starts it, under a virtual X server, in developer mode (a
// "development-team" folder beside a copy of the executable), with the
// simulated module program on the ports of a JACK server of the test's own.
// The test acts only through the window system: mouse and keys go in through
// xdotool (XTEST), as a user's would; afterwards it checks what the module
// logged and holds.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "editorrig.h"
#include "jackserver.h"
#include "moduleprocesspeer.h"
#include "privatesettings.h"
#include "processoutput.h"
#include "virtualdisplay.h"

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

// The window system as a user reaches it, through xdotool on one display.
class Desktop
{
public:
    QString display;

    // Runs xdotool with `arguments`; its standard output, or an empty text
    // with `ok` false when it failed.
    QByteArray xdotool(const QStringList &arguments, bool *ok = nullptr) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), arguments);
        const bool done = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok)
            *ok = done;
        return done ? p.readAllStandardOutput() : QByteArray();
    }

    // The visible windows of the process `pid`, in the order X lists them.
    QList<QByteArray> windowsOf(qint64 pid) const
    {
        return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n');
    }

    // A window's place on the screen; empty when it is gone.
    QRect geometry(const QByteArray &window) const
    {
        // "X=..", "Y=..", "WIDTH=..", "HEIGHT=.." with --shell.
        const QList<QByteArray> lines = xdotool({"getwindowgeometry", "--shell", QString::fromLatin1(window)}).split('\n');
        QHash<QByteArray, int> v;
        for (const QByteArray &l : lines) {
            const int eq = l.indexOf('=');
            if (eq > 0)
                v.insert(l.left(eq), l.mid(eq + 1).toInt());
        }
        if (!v.contains("WIDTH"))
            return QRect();
        return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
    }

    // A visible window of the process `pid` titled `title` and not one of
    // `known`, once there is one; empty after `ms`.
    QByteArray waitForWindow(qint64 pid, const QString &title, const QList<QByteArray> &known = {},
                             int ms = 30000) const
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            const QList<QByteArray> found = xdotool({"search", "--all", "--onlyvisible", "--pid",
                                                     QString::number(pid), "--name", QStringLiteral("^%1$").arg(title)})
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

    // A key (xdotool's name: "Return", "Up", "space") to `window`, which is
    // given the keyboard focus first.
    bool key(const QByteArray &window, const QString &name) const
    {
        bool focused = false, pressed = false;
        xdotool({"windowfocus", "--sync", QString::fromLatin1(window)}, &focused);
        xdotool({"key", name}, &pressed);
        return focused && pressed;
    }

    // The titles of `windows`, for failure messages.
    QString names(const QList<QByteArray> &windows) const
    {
        QStringList out;
        for (const QByteArray &w : windows)
            out.append(QString::fromUtf8(xdotool({"getwindowname", QString::fromLatin1(w)}).trimmed()));
        return out.join(QStringLiteral(", "));
    }

    bool moveTo(QPoint at) const
    {
        bool moved = false;
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}, &moved);
        return moved;
    }

    // A press and release of a mouse button where the pointer is: 1 the
    // left button, 4 and 5 one step of the wheel up and down.
    bool button(int number) const
    {
        bool clicked = false;
        xdotool({"click", QString::number(number)}, &clicked);
        return clicked;
    }

    bool click(QPoint at) const { return moveTo(at) && button(1); }
};

} // namespace

class TestJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectsAtStartup();
    void connectsAgainFromTheFileMenu();
    void turnsADialAndTicksABox();

private:
    // Where a user finds the window's controls (see the probe's "places"),
    // on the screen, for the editor's window as it is now.
    bool findPlaces(QString *error);
    // Waits for the module's log of a whole connection, from the
    // identification to the serial number; empty when it is all there in
    // order, else what differs.
    QString connectionMismatch();
    QPoint centre(const QString &name) const { return places.value(name).center(); }

    // Reads the editor's log until a line contains `text`; false after `ms`.
    bool waitForEditorLine(const QString &text, int ms = 30000);
    // The visible windows of the editor other than its main window, once
    // there is at least one; empty after `ms`.
    QList<QByteArray> waitForPopups(int ms = 15000);

    PrivateSettings settingsDir;
    QTemporaryDir files;
    QTemporaryDir program;
    VirtualDisplay x;
    Desktop desktop;
    ModuleProcessPeer module;
    QProcess editor;
    QString editorLog;
    QByteArray mainWindow;
    QHash<QString, QRect> places;
    // Declared last: destroyed first, should cleanup not run.
    std::unique_ptr<JackServer> server;
};

void TestJourneys::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QVERIFY(files.isValid());
    QVERIFY(program.isValid());
    {
        QSettings s = PrivateSettings::editor();
        s.clear();
        s.setValue(QStringLiteral("midiInPort"), QStringLiteral("MIDIIN2 (Vorpel Zor)"));
        s.setValue(QStringLiteral("midiOutPort"), QStringLiteral("MIDIOUT2 (Vorpel Zor)"));
    }

    // A copy of the editor with the developers' entry beside it; both go
    // with the temporary folder.
    const QString executable = program.filePath(QStringLiteral("zor-editor"));
    QVERIFY(QFile::copy(QStringLiteral(ZOR_EDITOR_PATH), executable));
    QVERIFY(QFile::copy(QStringLiteral(EDITOR_PROBE_PATH), program.filePath(QStringLiteral("zor_editor_probe"))));
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("development-team")));

    QString error;
    QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24")), qPrintable(error));
    desktop.display = x.display;

    server = std::make_unique<JackServer>(QStringLiteral("zor-journeys"));
    QVERIFY2(server->start(&error), qPrintable(error));

    // The module holds a bank of its own in its memories and plays program 17.
    const QString bank = files.filePath(QStringLiteral("bank.pre"));
    {
        QFile f(bank);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(EditorRig::bankImage(7));
    }
    QVERIFY2(module.start(QStringLiteral(SIMULATED_MODULE_PATH),
                          {"--packet-size", "512", "--program", "17", "--bank", bank}, &error),
             qPrintable(error));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), files.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), files.path());
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(executable, {});
    QVERIFY2(editor.waitForStarted(10000), qPrintable(editor.errorString()));
}

void TestJourneys::cleanupTestCase()
{
    // The server goes first, then the peers.
    if (server)
        server->stop();
    if (editor.state() != QProcess::NotRunning) {
        editor.kill();
        editor.waitForFinished();
    }
    module.stop();
    x.stop();
    server.reset();
}

bool TestJourneys::waitForEditorLine(const QString &text, int ms)
{
    return waitForOutput(editor, editorLog, text, ms);
}

QList<QByteArray> TestJourneys::waitForPopups(int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        QList<QByteArray> popups;
        for (const QByteArray &w : desktop.windowsOf(editor.processId())) {
            if (!w.isEmpty() && w != mainWindow)
                popups.append(w);
        }
        if (!popups.isEmpty() || deadline.hasExpired())
            return popups;
        QTest::qWait(50);
    }
}

QString TestJourneys::connectionMismatch()
{
    const QByteArray serial = module.waitForLine("command 2a ", 90000);
    if (serial.isEmpty())
        return QStringLiteral("no serial number asked for: ") + module.pending() + editorLog;
    QList<QByteArray> commands = module.takeLines("command ");
    commands.append(serial);
    if (distinctCodes(commands) != kConnection || commands.first() != "command 2 0 ")
        return QStringLiteral("the connection differs: ") + QString::fromLatin1(commands.join(" | "));
    return QString();
}

bool TestJourneys::findPlaces(QString *error)
{
    // The probe builds the same window, in developer mode as well (it lies
    // beside the same entry), at the size of the editor's window, on the
    // same display, and says where the controls are.
    const QRect window = desktop.geometry(mainWindow);
    QTemporaryDir config;
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    probe.setProcessEnvironment(env);
    probe.start(program.filePath(QStringLiteral("zor_editor_probe")),
                {QStringLiteral("places"), QString::number(window.width()), QString::number(window.height())});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        *error = QStringLiteral("the probe failed: ") + QString::fromLocal8Bit(probe.readAllStandardError());
        return false;
    }
    places.clear();
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 6 && w[0] == "place")
            places.insert(QString::fromLatin1(w[1]),
                          QRect(w[2].toInt(), w[3].toInt(), w[4].toInt(), w[5].toInt()).translated(window.topLeft()));
    }
    if (places.isEmpty()) {
        *error = QStringLiteral("the probe named no places");
        return false;
    }
    return true;
}

void TestJourneys::connectsAtStartup()
{
    // The editor connects by itself: the module sees the whole connection.
    const QString connection = connectionMismatch();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));

    // It took the module's program and identity, in developer mode.
    QVERIFY2(waitForEditorLine(QStringLiteral("gSerialString \"ZR00012345\"")), qPrintable(editorLog));
    QVERIFY(editorLog.contains(QStringLiteral("development-team true")));
    QVERIFY(editorLog.contains(QStringLiteral("curr program 17")));

    // Its main window is up on the display, the size of the screen.
    QDeadlineTimer deadline(30000);
    while (mainWindow.isEmpty() && !deadline.hasExpired()) {
        for (const QByteArray &w : desktop.windowsOf(editor.processId())) {
            const QRect r = desktop.geometry(w);
            if (r.width() > 1000 && r.height() > 600)
                mainWindow = w;
        }
        if (mainWindow.isEmpty())
            QTest::qWait(50);
    }
    QVERIFY2(!mainWindow.isEmpty(), "no main window of the editor on the display");
    QCOMPARE(editor.state(), QProcess::Running);
}

void TestJourneys::connectsAgainFromTheFileMenu()
{
    QVERIFY(!mainWindow.isEmpty());
    module.takeLines("command ");

    // File, at the left end of the menu bar, opens its menu; Connect is its
    // first entry.
    const QRect window = desktop.geometry(mainWindow);
    QVERIFY(desktop.click(window.topLeft() + QPoint(15, 10)));
    const QList<QByteArray> menus = waitForPopups();
    QCOMPARE(menus.size(), 1);
    const QRect menu = desktop.geometry(menus.first());
    QVERIFY(menu.height() > 40);
    QVERIFY(menu.top() >= window.top() && menu.top() < window.top() + 60);
    QVERIFY(desktop.click(menu.topLeft() + QPoint(30, 12)));

    // The port chooser comes up with the ports of the last connection
    // chosen; Return takes them.
    const QByteArray chooser = desktop.waitForWindow(editor.processId(), QStringLiteral("Choose Midi Device"));
    QVERIFY2(!chooser.isEmpty(), "no port chooser");
    QVERIFY(desktop.key(chooser, QStringLiteral("Return")));
    // The progress window ("Info") stays up while the editor connects.
    const QByteArray progress = desktop.waitForWindow(editor.processId(), QStringLiteral("Info"));
    QVERIFY2(!progress.isEmpty(), "no progress window");

    // The module sees the whole connection again.
    const QString connection = connectionMismatch();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));

    // "Connection succesful" in a box, which Return closes.
    QVERIFY2(waitForEditorLine(QStringLiteral("gSerialString \"ZR00012345\""), 30000), qPrintable(editorLog));
    const QByteArray box = desktop.waitForWindow(editor.processId(), QStringLiteral("Info"), {progress});
    QVERIFY2(!box.isEmpty(), "no box after the connection");
    QVERIFY(desktop.key(box, QStringLiteral("Return")));
    QTRY_VERIFY2_WITH_TIMEOUT(waitForPopups(0).isEmpty(), qPrintable(desktop.names(waitForPopups(0))), 15000);
    QCOMPARE(editor.state(), QProcess::Running);
}

void TestJourneys::turnsADialAndTicksABox()
{
    QVERIFY(!mainWindow.isEmpty());
    QString error;
    QVERIFY2(findPlaces(&error), qPrintable(error));
    QVERIFY2(places.contains(QStringLiteral("volDial1")), "volDial1 is not in sight");
    QVERIFY2(places.contains(QStringLiteral("enableCheckBox1")), "enableCheckBox1 is not in sight");
    module.takeLines("command ");

    // The wheel over the first part's volume dial: three steps up, one down.
    // Each step is one ComVariation [1, part 0, volume] to the module.
    QVERIFY(desktop.moveTo(centre(QStringLiteral("volDial1"))));
    for (int button : {4, 4, 4, 5})
        QVERIFY(desktop.button(button));
    QList<QByteArray> frames;
    for (int i = 0; i < 4; ++i) {
        const QByteArray line = module.waitForLine("command 21 ", 30000);
        QVERIFY2(!line.isEmpty(), qPrintable(module.pending()));
        frames.append(line);
    }
    const int first = frames.first().mid(QByteArrayLiteral("command 21 3 0100").size(), 2).toInt(nullptr, 16);
    QVERIFY2(first >= 1 && first <= 125, frames.first().constData());
    const int expected[] = {first, first + 1, first + 2, first + 1};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(frames.at(i), QByteArray("command 21 3 0100") + QByteArray::number(expected[i], 16).rightJustified(2, '0'));

    // A click on the first part's enable box, and another: ComVariation
    // [0, part 0, on] each, the second the opposite of the first.
    const QRect box = places.value(QStringLiteral("enableCheckBox1"));
    const QPoint indicator(box.left() + 8, box.center().y());
    QVERIFY(desktop.click(indicator));
    const QByteArray on = module.waitForLine("command 21 ", 30000);
    QVERIFY(desktop.click(indicator));
    const QByteArray off = module.waitForLine("command 21 ", 30000);
    QVERIFY2(!on.isEmpty() && !off.isEmpty(), qPrintable(module.pending()));
    QVERIFY2(on == "command 21 3 000001" || on == "command 21 3 000000", on.constData());
    QCOMPARE(off, QByteArray(on == "command 21 3 000001" ? "command 21 3 000000" : "command 21 3 000001"));

    // Nothing else went to the module.
    QVERIFY2(module.takeLines("command ").isEmpty(), qPrintable(module.pending()));
    QCOMPARE(editor.state(), QProcess::Running);
}

QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
