// Journeys: the module back after a loss, on a JACK server with its own
// client time-out: a killed client and its ports stay on the server for
// about ten seconds (twenty time-outs of 500 ms), and meanwhile the server
// takes no new client. The module program is killed while Programs > Save
// Programs writes into its flash, and the editor tells the loss; or it is
// killed while the window waits on nothing, unnoticed. Either way the
// program starts again and File > Connect, chosen at once, reaches it; Save
// Programs then stores the window's bank and catalogue in the module's flash
// byte for byte. With no port of the module listed, File > Connect says so
// in a box and does nothing else.
//
// With ZOR_JOURNEY_SHOTS naming a folder, the screen with the box about the
// missing ports is saved there ("no-port.png"), for a person to look at.

#include <QtTest>

#include <QElapsedTimer>

#include "journeyharness.h"

namespace {

// The editor's log of a loss; the box says "Module not connected" with the
// way forward.
const QString LostLine = QStringLiteral("the module is lost:");
const QString NoPortLine = QStringLiteral("File > Connect: No MIDI port of the module was found (inputs listed: none; "
                                          "outputs listed: none)");
// A wait that ran out instead of the loss being noticed.
const QString Silence = QStringLiteral("no frame from the module for");

const QString ProgramsMenu = QStringLiteral("menuPrograms");
const QString SaveToModule = QStringLiteral("actionSaveProgramsToModule");

// The ports on the server, once, for failure messages.
QString jackPorts()
{
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), {QStringLiteral("-c")});
    if (!lsp.waitForFinished(20000))
        return QStringLiteral("(jack_lsp did not answer)");
    return QString::fromLocal8Bit(lsp.readAllStandardOutput());
}

// The line of `log` that holds `text`, from there to its end.
QString lineWith(const QString &log, const QString &text)
{
    const qsizetype at = log.indexOf(text);
    if (at < 0)
        return QString();
    const qsizetype end = log.indexOf(QLatin1Char('\n'), at);
    return log.mid(at, end < 0 ? -1 : end - at);
}

} // namespace

class TestReconnectJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void connectsAtOnceAfterTheModuleCameBack();
    void connectsAtOnceAfterAnUnnoticedLoss();
    void connectWithoutTheModuleSaysSo();

private:
    // Programs > Save Programs: the module's flash and RAM then hold what
    // the first save stored, byte for byte, and its log shows the store.
    void saveStoresTheBank();

    JourneyEditor j;
    // The module's memories after a save of the window's bank and catalogue.
    ModuleMemories stored;
};

void TestReconnectJourneys::initTestCase()
{
    // The server's own client time-out.
    j.serverClientTimeoutMs = 0;
    QString error = j.startConnected();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ModuleMemories module = j.dumpMemories();
    QVERIFY2(module.complete(), "no dump of the module's memories");

    // Save Programs with the module there: the window's bank (the module's
    // own, read at the connection) and the window's catalogue go into the
    // module's flash. What the flash then holds is what every save of this
    // window stores.
    j.module.takeLines("command ");
    QVERIFY2(j.chooseMenu(ProgramsMenu, SaveToModule, &error), qPrintable(error));
    QVERIFY2(j.acceptBox(QStringLiteral("Info"), 60000), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    stored = j.dumpMemories();
    QVERIFY2(stored.complete(), "no dump of the module's memories");
    QVERIFY(stored.flashBank() == module.flashBank());
    QVERIFY(stored.ram == module.ram);
}

void TestReconnectJourneys::cleanupTestCase()
{
    j.stop();
}

void TestReconnectJourneys::cleanup()
{
    // After a failure, boxes left open would stand in the way of the next
    // journey: Escape closes them.
    for (int i = 0; i < 5 && !j.waitForNoPopups(2000); ++i) {
        for (const QByteArray &w : j.waitForPopups(0))
            j.desktop.key(w, QStringLiteral("Escape"));
    }
}

void TestReconnectJourneys::connectsAtOnceAfterTheModuleCameBack()
{
    QVERIFY(!j.mainWindow.isEmpty());
    j.module.takeLines("command ");
    QString error;
    QVERIFY2(j.chooseMenu(ProgramsMenu, SaveToModule, &error), qPrintable(error));
    // The save is under way: the module has taken chunks of the bank.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(!j.module.waitForLine("command 3 ", 30000).isEmpty(), qPrintable(j.module.pending()));

    j.module.kill();
    QElapsedTimer lost;
    lost.start();
    // The loss is told once the killed program's ports have gone: a box
    // "Warning", and the log says the module is lost, not that it fell
    // silent.
    const QByteArray box = j.desktop.waitForWindow(j.editor.processId(), QStringLiteral("Warning"), {}, 70000);
    QVERIFY2(!box.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    qInfo("the warning came %lld ms after the loss", lost.elapsed());
    QVERIFY2(j.waitForEditorLine(LostLine, 10000), qPrintable(j.editorLog.right(3000)));
    const QString told = lineWith(j.editorLog, LostLine);
    QVERIFY2(told.contains(QStringLiteral("Module not connected")), qPrintable(told));
    QVERIFY2(!j.editorLog.contains(Silence), qPrintable(j.editorLog.right(3000)));
    QVERIFY(j.desktop.key(box, QStringLiteral("Return")));
    QVERIFY2(j.waitForNoPopups(30000), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // At once: the module program again, then File > Connect. The chooser
    // comes up with the module's ports chosen, and the editor connects.
    QVERIFY2(j.restartModule(&error), qPrintable(error));
    error = j.connectFromTheFileMenu();
    QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral("\nports: ") + jackPorts()));

    // Save Programs stores the window's bank and catalogue as before the
    // loss.
    saveStoresTheBank();
}

void TestReconnectJourneys::connectsAtOnceAfterAnUnnoticedLoss()
{
    // The module program is killed while the window waits on nothing: the
    // editor does not notice. The program starts again at once and at once
    // the user chooses File > Connect: the chooser still lists the killed
    // program's ports (under the names the new one takes), and takes the
    // ports of the last connection. The server holds every new client
    // (the editor's, the new program's) until it has dropped the killed one;
    // then the editor connects to the new program.
    QVERIFY(!j.mainWindow.isEmpty());
    j.waitForEditorLine(QStringLiteral("\n-- no such line --"), 1000);
    const qsizetype logMark = j.editorLog.size();
    j.module.kill();
    QElapsedTimer clock;
    clock.start();
    QString error;
    QVERIFY2(j.relaunchModule(&error), qPrintable(error));
    error = j.connectFromTheFileMenu();
    QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral("\nports: ") + jackPorts()));
    const qint64 took = clock.elapsed();
    j.waitForEditorLine(QStringLiteral("\n-- no such line --"), 1000);
    qInfo("connected %lld ms after the loss%s", took,
          j.editorLog.indexOf(QStringLiteral("waiting for the ports chosen"), logMark) >= 0
              ? " (the editor waited for the ports)"
              : "");
    QVERIFY2(!j.module.waitForLine("ready", 30000).isEmpty(), qPrintable(j.module.pending()));

    saveStoresTheBank();
}

void TestReconnectJourneys::saveStoresTheBank()
{
    // The window's bank and catalogue into the module's flash, packet by
    // packet, and the flash into its RAM.
    j.module.takeLines("command ");
    QString error;
    QVERIFY2(j.chooseMenu(ProgramsMenu, SaveToModule, &error), qPrintable(error));
    const QList<QByteArray> expected = storeFrames(stored.flash);
    const QString difference = firstDifference(j.moduleCommands(int(expected.size())), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(j.acceptBox(QStringLiteral("Info"), 60000), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    const ModuleMemories after = j.dumpMemories();
    QVERIFY2(after.complete(), "no dump of the module's memories");
    QVERIFY(after.flash == stored.flash);
    QVERIFY(after.ram == stored.ram);
    QCOMPARE(j.editor.state(), QProcess::Running);
}

void TestReconnectJourneys::connectWithoutTheModuleSaysSo()
{
    QVERIFY(!j.mainWindow.isEmpty());
    // The module program ends in good order; JACK lists the editor's own
    // ports only.
    QVERIFY2(j.module.quit(), qPrintable(j.module.pending()));
    // What the editor logged so far is read first.
    j.waitForEditorLine(QStringLiteral("\n-- no such line --"), 1000);
    const qsizetype logMark = j.editorLog.size();

    QString error;
    QVERIFY2(j.chooseMenu(QStringLiteral("menuFile"), QStringLiteral("actionConnect"), &error), qPrintable(error));
    const QByteArray box = j.desktop.waitForWindow(j.editor.processId(), QStringLiteral("Warning"), {}, 30000);
    QVERIFY2(!box.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0)) + QStringLiteral("\neditor: ")
                                        + j.editorLog.mid(logMark)));
    QVERIFY2(j.waitForEditorLine(NoPortLine, 10000), qPrintable(j.editorLog.mid(logMark)));
    // The box is the only window besides the main one.
    QCOMPARE(j.waitForPopups(0), QList<QByteArray>{box});
    const QString shots = qEnvironmentVariable("ZOR_JOURNEY_SHOTS");
    if (!shots.isEmpty())
        QVERIFY(j.screenshot(QDir(shots).filePath(QStringLiteral("no-port.png"))));
    QVERIFY(j.desktop.key(box, QStringLiteral("Return")));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // Nothing followed: no chooser, no connection begun.
    QVERIFY(j.desktop.waitForWindow(j.editor.processId(), QStringLiteral("Choose Midi Device"), {}, 2000).isEmpty());
    j.waitForEditorLine(QStringLiteral("\n-- no such line --"), 1000);
    QVERIFY2(!j.editorLog.mid(logMark).contains(QStringLiteral("connectToModule")), qPrintable(j.editorLog.mid(logMark)));

    // The way forward: the module back, File > Connect again.
    QVERIFY2(j.restartModule(&error), qPrintable(error));
    error = j.connectFromTheFileMenu();
    QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral("\nports: ") + jackPorts()));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestReconnectJourneys)
#include "journeys_reconnect.moc"
