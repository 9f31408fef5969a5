// The real editor where a user runs it: zor-editor under a virtual X server,
// on a JACK server of the test's own, with the simulated module program on
// its ports. At start-up the editor connects with the port names of its
// settings; the module's log shows the whole connection.

#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "bankimages.h"
#include "editorrig.h"
#include "jackmodulerig.h"
#include "privatesettings.h"
#include "processoutput.h"
#include "virtualdisplay.h"

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif
#ifndef ZOR_EDITOR_PATH
#error "ZOR_EDITOR_PATH names the editor"
#endif

class TestEditorJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectsAtStartup();

private:
    // Reads the editor's log until a line contains `text`; false after `ms`.
    bool waitForEditorLine(const QString &text, int ms = 30000);

    PrivateSettings settingsDir;
    QTemporaryDir files;
    VirtualDisplay x;
    QProcess editor;
    QString editorLog;
    // Declared last: stopped first, should cleanup not run.
    JackModuleRig jack;
    ModuleProcessPeer &module = jack.module;
};

void TestEditorJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QVERIFY(files.isValid());
    {
        QSettings s = PrivateSettings::editor();
        s.clear();
        s.setValue(QStringLiteral("midiInPort"), QStringLiteral("MIDIIN2 (Vorpel Zor)"));
        s.setValue(QStringLiteral("midiOutPort"), QStringLiteral("MIDIOUT2 (Vorpel Zor)"));
    }

    QString error;
    QVERIFY2(x.start(&error), qPrintable(error));

    // The module holds a bank of its own and plays program 17.
    const QString bank = files.filePath(QStringLiteral("bank.pre"));
    {
        QFile f(bank);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(BankImages::bank("P", 7));
    }
    // The editor is a process of its own: this one needs no ports.
    QVERIFY2(jack.start(QStringLiteral(SIMULATED_MODULE_PATH),
                        {"--packet-size", "32768", "--program", "17", "--bank", bank}, &error, false),
             qPrintable(error));
}

void TestEditorJack::cleanupTestCase()
{
    // The server goes first, then the peers.
    jack.server().stop();
    if (editor.state() != QProcess::NotRunning) {
        editor.terminate();
        if (!editor.waitForFinished(10000)) {
            editor.kill();
            editor.waitForFinished();
        }
    }
    jack.stop();
    x.stop();
}

bool TestEditorJack::waitForEditorLine(const QString &text, int ms)
{
    return waitForOutput(editor, editorLog, text, ms);
}

void TestEditorJack::connectsAtStartup()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), files.filePath(QStringLiteral("data")));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(QStringLiteral(ZOR_EDITOR_PATH), {});
    QVERIFY(editor.waitForStarted(10000));

    // The module sees the whole connection, in order: identification, echo
    // test, the flash image, the working bank, the sound-bank directory, the
    // current program and the serial number.
    QByteArray serial = module.waitForLine("command 2a ", 60000);
    if (serial.isEmpty()) {
        editorLog += QString::fromUtf8(editor.readAll());
        const QStringList tail = editorLog.split(QLatin1Char('\n')).mid(qMax(0, int(editorLog.count('\n')) - 40));
        QFAIL(qPrintable(QStringLiteral("no serial request; the module printed:\n%1\nthe editor's log ends:\n%2")
                             .arg(module.pending().right(3000), tail.join(QLatin1Char('\n')))));
    }
    QList<QByteArray> commands = module.takeLines("command ");
    commands.append(serial);
    const QList<QByteArray> expected = {"2", "24", "1e", "26", "e", "28", "b", "27", "2a"};
    QCOMPARE(distinctCodes(commands), expected);
    QCOMPARE(commands.first(), QByteArray("command 2 0 "));
    QVERIFY(commands.at(1).startsWith("command 24 32768 000001000200"));
    // The directory at 0x40000, 448 bytes.
    QVERIFY(commands.contains("command e 4 00000400"));
    QVERIFY(commands.contains("command 28 4 c0010000"));

    // The editor took the module's program and identity.
    QVERIFY2(waitForEditorLine(QStringLiteral("gSerialString \"ZR00012345\"")), qPrintable(editorLog));
    QVERIFY2(editorLog.contains(QStringLiteral("curr program 17")), qPrintable(editorLog));
    QVERIFY(editorLog.contains(QStringLiteral("gIdString \"0123456789ABCDEF01234567\"")));
    QVERIFY(editorLog.startsWith(QStringLiteral("Version: 1.1.0")));

    // The link stored the full names of the ports it opened.
    QTRY_VERIFY_WITH_TIMEOUT(PrivateSettings::editor().value(QStringLiteral("midiInPort")).toString().size() > 20,
                             10000);
    QSettings s = PrivateSettings::editor();
    QVERIFY2(s.value(QStringLiteral("midiInPort")).toString().endsWith(QStringLiteral("MIDIIN2 (Vorpel Zor)")),
             qPrintable(s.value(QStringLiteral("midiInPort")).toString()));
    QVERIFY(s.value(QStringLiteral("midiOutPort")).toString().endsWith(QStringLiteral("MIDIOUT2 (Vorpel Zor)")));

    // The editor keeps running with its window up.
    QCOMPARE(editor.state(), QProcess::Running);
}

QTEST_MAIN(TestEditorJack)
#include "tst_editorjack.moc"
