// The main window's construction and shell: title, developer mode, the
// hidden controls, the warning setting, recovery mode, the exit question,
// the "Not connected" warning and the start folder of the file dialogs.

#include <QtTest>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "buildstamp.h"
#include "editorrig.h"
#include "privatesettings.h"
#include "startup.h"
#include "zorformui.h"

#ifndef EDITOR_PROBE_PATH
#error "EDITOR_PROBE_PATH names the probe program"
#endif

namespace {

// Lists the top-level titles from left to right, without looking into the menus.
QStringList menuTitles(Ui_ZorForm *ui)
{
    QStringList out;
    for (QAction *a : ui->menubar->actions())
        out << a->text();
    return out;
}

} // namespace

// Tests the window in this process through the rig, except for developer mode, which is observed
// from outside in a separately started probe program.
class TestZorFormShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void title();
    void constructedState();
    void developerMode_data();
    void developerMode();
    void showNotConnectedWarningAction();
    void showNotConnectedWarningStoredOff();
    void warnNotConnectedFollowsTheSetting();
    void recoveryModeAction();
    void exitQuestion_data();
    void exitQuestion();
    void lastSearchDirectory_data();
    void lastSearchDirectory();
    void emptySlotsChangeNothing();

private:
    PrivateSettings settingsDir;
    std::unique_ptr<EditorRig> r;
};

// The settings are emptied and synced before the rig is built, because the window reads them while
// it is constructed. In the other order, a value stored by one test would shape the next test's
// window.
void TestZorFormShell::init()
{
    QVERIFY(settingsDir.isValid());
    QSettings s = PrivateSettings::editor();
    s.clear();
    s.sync();
    r = std::make_unique<EditorRig>();
}

void TestZorFormShell::cleanup()
{
    r.reset();
}

void TestZorFormShell::title()
{
    const QString stamp = QString::fromLatin1(ZorBuild::Stamp);
    // The anchors at both ends reject extra text, so the stamp has to be exactly a date with a
    // four-digit year, one space and a time with seconds.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(stamp).hasMatch(),
             qPrintable(stamp));
    QCOMPARE(r->window().windowTitle(), QStringLiteral("Zor Editor 1.1.0 Compiled ") + stamp);

    // The About box shows the same stamp.
    r->window().about();
    // Compares the beginning only, since the versions and serial that follow come from globals
    // this test does not set.
    QVERIFY(r->prompts.shown.first().text.startsWith(
        QStringLiteral("Editor Version: 1.1.0\n\nCompiled on\n%1\n\n").arg(stamp)));
}

void TestZorFormShell::constructedState()
{
    Ui_ZorForm *ui = &r->form();
    QCOMPARE(r->window().parent(), nullptr);
    QCOMPARE(ui->centralTabWidget->currentWidget(), ui->editTab);
    QCOMPARE(ui->programLineEdit->maxLength(), 15);
    QCOMPARE(ui->progressBar->value(), 0);
    QCOMPARE(ui->soundbankTreeView->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(!ui->actionSkipTest->isChecked());
    QVERIFY(ui->actionEnableChecksumControl->isChecked());
    // The program name field takes 15 characters at most.
    ui->programLineEdit->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // Twenty letters go in and the first 15, A to O, remain: the limit also cuts text set by code,
    // not just typing.
    QCOMPARE(ui->programLineEdit->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    // The rate LEDs blink though hidden.
    for (QWidget *led : {static_cast<QWidget *>(ui->modRateLed), static_cast<QWidget *>(ui->modFastRateLed),
                         static_cast<QWidget *>(ui->wahLfoRateLed), static_cast<QWidget *>(ui->tremoloRateLed)})
        QVERIFY2(led->isHidden(), qPrintable(led->objectName()));
    // Building the window sends nothing.
    QVERIFY(r->module().commands().isEmpty());
}

void TestZorFormShell::developerMode_data()
{
    QTest::addColumn<QString>("entry");  // "", "folder" or "file"
    QTest::newRow("no entry") << QString();
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a file") << QStringLiteral("file");
}

// Starts a copy of the probe for each row and reads its report: lines beginning with "menu", "tab"
// or "hidden" on standard output, and the detected mode in the log on standard error.
void TestZorFormShell::developerMode()
{
    QFETCH(QString, entry);

    // The probe runs from a folder of its own, beside the entry or not.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString probe = dir.filePath(QStringLiteral("zor_editor_probe"));
    // QFile::copy() carries the permissions over, so the copy can be started. A fresh folder for
    // each row keeps one row's entry from affecting another.
    QVERIFY(QFile::copy(QStringLiteral(EDITOR_PROBE_PATH), probe));
    const QString entryPath = dir.filePath(QStringLiteral("development-team"));
    if (entry == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(entryPath));
    else if (entry == QLatin1String("file")) {
        QFile f(entryPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A folder and an empty file count alike: the entry's existence decides, not its kind or
    // content.
    const bool developer = !entry.isEmpty();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the probe build its window on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Points the child process at the test's private settings folder, so that it does not pick up
    // the configuration of the user running the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path());
    p.setProcessEnvironment(env);
    p.start(probe, {QStringLiteral("window")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // Skipping empty parts drops the empty string that would otherwise follow the last line break.
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(log.contains(QStringLiteral("development-team %1").arg(developer ? "true" : "false")), qPrintable(log));

    QStringList menus = {"menu File", "menu Programs", "menu Wavetable", "menu Setup", "menu Soundbanks",
                         "menu Help"};
    if (developer)
        menus = QStringList{"menu File", "menu Programs", "menu Wavetable", "menu Setup", "menu Soundbanks",
                            "menu Tools", "menu Help", "menu Debug"};
    // "GM" is never there.
    QCOMPARE(out.filter(QRegularExpression("^menu ")), menus);
    // Matches a whole output line, so the tab has to be listed in developer mode and be absent
    // otherwise.
    QCOMPARE(out.contains(QStringLiteral("tab setupTab")), developer);
    QVERIFY(out.contains(QStringLiteral("tab editTab")));

    // The probe prints 1 for a hidden control and 0 for one that is not, so developer mode expects
    // "hidden gmReverbGroupBox 0".
    const QString devHidden = developer ? QStringLiteral("0") : QStringLiteral("1");
    QVERIFY(out.contains("hidden gmReverbGroupBox " + devHidden));
    QVERIFY(out.contains("hidden reverbPresetComboBox " + devHidden));
    QVERIFY(out.contains("hidden chorusPresetComboBox " + devHidden));
    // Hidden in both modes.
    for (const char *name : {"groupBox_19", "groupBox_20", "tremoloRateLed", "modRateLed", "modFastRateLed",
                             "wahLfoRateLed", "reverbSizeLabel", "reverbSizeComboBox"})
        QVERIFY2(out.contains(QStringLiteral("hidden %1 1").arg(name)), name);
}

void TestZorFormShell::showNotConnectedWarningAction()
{
    QAction *action = r->form().actionShowNotConnectedWarning;
    // Not stored: checked, and building the window stored nothing.
    QVERIFY(action->isChecked());
    // Asks for the key itself, because reading a missing key as a bool gives false and could not
    // be told from a stored false.
    QVERIFY(!PrivateSettings::editor().contains(QStringLiteral("showNotConnectedWarning")));

    action->setChecked(false);
    QCOMPARE(PrivateSettings::editor().value(QStringLiteral("showNotConnectedWarning")).toBool(), false);
    action->setChecked(true);
    QCOMPARE(PrivateSettings::editor().value(QStringLiteral("showNotConnectedWarning")).toBool(), true);
}

void TestZorFormShell::showNotConnectedWarningStoredOff()
{
    {
        // The enclosing block destroys this QSettings object, which writes the value out before
        // the new window reads it.
        QSettings s = PrivateSettings::editor();
        s.setValue(QStringLiteral("showNotConnectedWarning"), false);
    }
    // A window built now starts with the action unchecked.
    ZorForm window(nullptr, &r->prompts);
    // A second window is needed because the rig's own was built in init(), before the value was
    // stored.
    QVERIFY(!window.form()->actionShowNotConnectedWarning->isChecked());
    // Setting up the unchecked action must not write the default back over the stored value.
    QCOMPARE(PrivateSettings::editor().value(QStringLiteral("showNotConnectedWarning")).toBool(), false);
}

void TestZorFormShell::warnNotConnectedFollowsTheSetting()
{
    // Each unconnected send is one box while the setting is on (or absent).
    warnNotConnected(r->window());
    // The second call shows that the warning is not limited to once per window: two calls give two
    // entries in the summary.
    warnNotConnected(r->window());
    QCOMPARE(r->prompts.summary(), QStringList({"warning|Warning|Not connected", "warning|Warning|Not connected"}));
    QCOMPARE(r->prompts.shown.first().parent, &r->window());

    // Switched off from the window: no box from now on.
    r->prompts.clear();
    // Unchecking the action stores the setting, and the next warnNotConnected() call already obeys
    // it, with no new window needed.
    r->form().actionShowNotConnectedWarning->setChecked(false);
    warnNotConnected(r->window());
    QVERIFY(r->prompts.shown.isEmpty());

    r->form().actionShowNotConnectedWarning->setChecked(true);
    warnNotConnected(r->window());
    QCOMPARE(r->prompts.shown.size(), 1);
}

void TestZorFormShell::recoveryModeAction()
{
    // Seen by the connection: with recovery mode the echo test is left out.
    r->module().script(0x24, SimulatedModule::Answer::nack());
    // The module refuses command 0x24, and with recovery mode off that is enough to make the
    // connection fail.
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, false);
    QVERIFY(!r->link().isConnected());

    // The action starts unchecked, as constructedState() checks, so one toggle switches recovery
    // mode on.
    r->form().actionSkipTest->toggle();
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, false);
    QVERIFY(r->link().isConnected());

    // The second attempt succeeded, so the ports are closed first. Otherwise the last check could
    // see the old connection instead of the new attempt.
    r->link().closePorts();
    // Switches the mode off through the slot directly, without the action. The refusal scripted
    // again below must then stop the connection as it did at first.
    r->window().skipTest(false);
    r->module().script(0x24, SimulatedModule::Answer::nack());
    r->window().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, false);
    QVERIFY(!r->link().isConnected());
}

void TestZorFormShell::exitQuestion_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("viaExit");

    QTest::newRow("close, Yes") << true << true << false;
    QTest::newRow("close, No") << true << false << false;
    // With nothing queued, the box counts as closed without an answer. "yes" must be false here,
    // because the expected visibility is computed from it.
    QTest::newRow("close, box closed") << false << false << false;
    QTest::newRow("exit, Yes") << true << true << true;
    QTest::newRow("exit, No") << true << false << true;
}

void TestZorFormShell::exitQuestion()
{
    QFETCH(bool, answered);
    QFETCH(bool, yes);
    QFETCH(bool, viaExit);

    r->window().show();
    // The window has to be on screen first, or the final visibility check would say nothing about
    // a refused close.
    QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
    // The answer is queued beforehand because the question is asked and answered inside the close
    // or exit call.
    if (answered)
        r->prompts.questionAnswers.enqueue(yes);

    if (viaExit)
        r->form().actionExit->trigger();
    else
        r->window().close();

    // Exactly one question may appear, also by way of the Exit action, which must not ask once
    // itself and again when the window closes.
    QCOMPARE(r->prompts.summary(), QStringList{"question|Exit Confirmation|Are you sure you want to exit?"});
    QCOMPARE(r->prompts.shown.first().parent, &r->window());
    QCOMPARE(r->window().isVisible(), !yes);
}

void TestZorFormShell::lastSearchDirectory_data()
{
    QTest::addColumn<QString>("stored");  // "@" stands for an existing folder
    QTest::addColumn<bool>("desktop");

    // A null string means that nothing is stored at all, and the test then skips writing the key.
    QTest::newRow("not stored") << QString() << true;
    QTest::newRow("existing folder") << QStringLiteral("@") << false;
    QTest::newRow("removed folder") << QStringLiteral("/no/such/folder/anywhere") << true;
    // Relative paths are resolved against the current folder, so "." exists. It is expected back
    // as ".", not turned into an absolute path.
    QTest::newRow("relative, existing") << QStringLiteral(".") << false;
    QTest::newRow("relative, missing") << QStringLiteral("no-such-subfolder") << true;
}

void TestZorFormShell::lastSearchDirectory()
{
    QFETCH(QString, stored);
    QFETCH(bool, desktop);

    // The folder lives until the function returns, so the stored path still exists when
    // lastSearchDirectory() looks it up.
    QTemporaryDir folder;
    QString value = stored;
    if (stored == QLatin1String("@"))
        value = folder.path();
    if (!value.isNull()) {
        QSettings s = PrivateSettings::editor();
        s.setValue(QStringLiteral("searchPath"), value);
        s.sync();
    }
    const QString expected =
        desktop ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : value;
    // The leading :: is required: inside this class the plain name means the test function itself,
    // which hides the free function.
    QCOMPARE(::lastSearchDirectory(), expected);
    // The stale value stays stored.
    if (!value.isNull())
        QCOMPARE(PrivateSettings::editor().value(QStringLiteral("searchPath")).toString(), value);
}

void TestZorFormShell::emptySlotsChangeNothing()
{
    // "Edit GM Channels" does nothing; its menu is gone.
    r->form().actionEditGMChannels->trigger();
    // Calls the slot directly as well, so it is covered whether or not the action is connected to
    // it.
    r->window().onEditGmChannels();
    QVERIFY(r->prompts.shown.isEmpty());
    QVERIFY(r->module().commands().isEmpty());
    QVERIFY(!menuTitles(&r->form()).contains(QStringLiteral("GM")));
}

QTEST_MAIN(TestZorFormShell)
#include "tst_zorformshell.moc"
