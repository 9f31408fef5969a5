// Journeys: the module goes away while the window waits on it. The module
// program is killed during Tools > Test (which waits for the module's end
// frame), during Programs > Save Programs (reply waits) and while a sound
// bank goes into the module's DSP flash (Soundbanks > Add), and the JACK
// server is shut down during Tools > Test. Each time the wait ends on the
// loss within 3 s, well before the minute of silence or the operation's own
// time-outs, with the "Module not connected" warning, and the window is the
// user's again; then the module program (and the server) start again,
// File > Connect reaches the module without a restart of the editor, and
// Save Programs stores the window's bank in the module's flash byte for
// byte.

#include <QtTest>

#include <QElapsedTimer>

#include "bankimages.h"
#include "journeyharness.h"
#include "testsoundbanks.h"

using namespace BankImages;

namespace {

// The editor's log line of the box, one per loss; the box's text follows it
// on the same line.
const QString Lost = QStringLiteral("the module is lost: Module not connected ");
// The boxes of the losses below, as the log has them.
const QString LostDuringTest = Lost + QStringLiteral(
    "Tools > Test did not finish. Reconnect the module, choose File > Connect, then choose Tools > Test again.");
const QString LostDuringSave = Lost + QStringLiteral(
    "Programs > Save Programs did not finish. The programs and voices in the module's flash may be erased or half "
    "written. File > Connect replaces the window's programs with the module's: save them first with Programs > "
    "Save Programs To File. Then reconnect the module, choose File > Connect, and load the file with Programs > "
    "Load Programs From File, which stores it to the module.");
const QString LostDuringInstall = Lost + QStringLiteral(
    "Soundbanks > Add did not finish. The sound bank may be partly written into the module. Reconnect the module "
    "and choose File > Connect. If the Soundbanks page then lists the bank, remove it there (Remove). Then choose "
    "Soundbanks > Add again.");
const QString Silence = QStringLiteral("no frame from the module for 60000 ms");
const QString Cannot = QStringLiteral("Cannot Save Programs");

// From the loss to the warning on the screen. The waits that would end such
// an operation otherwise take far longer: 60 s of silence after Tools > Test,
// 31 s of reply waits in a save.
constexpr int Noticed = 3000;
// The server drops a killed client (its ports with it) after twenty client
// time-outs: 1 s with this one, where the server's own 500 ms would take 10 s.
constexpr int ServerClientTimeoutMs = 50;

constexpr int ProgramAreaSize = 131072;
const QString ProgramsMenu = QStringLiteral("menuPrograms");

} // namespace

class TestModuleLossJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void moduleKilledDuringTest();
    void moduleKilledDuringSave();
    void moduleKilledDuringSoundbankInstall();
    void serverShutDownDuringTest();

private:
    // Waits until the editor's log holds `text` `n` times; false after `ms`.
    bool waitForLogCount(const QString &text, int n, int ms);
    // Tools > Test, up to the module's log of its first command.
    void startTheTest();
    // The warning after the loss: comes within Noticed of `lost`, says
    // the module is lost (not that it fell silent, not the save's failure)
    // as `told` (its log line); Return closes it and the File menu opens
    // again.
    void expectLostWarning(const QElapsedTimer &lost, const QString &told);
    // Programs > Save Programs; the module's flash then holds the window's
    // bank (the module's own, read at the connection) and catalogue.
    void saveStoresTheBank();
    // The module program killed now: the warning (`told`), then the program
    // started again, File > Connect, and Save Programs stores the bank.
    void killTheModuleAndComeBack(const QString &told);

    JourneyEditor j;
    int losses = 0;
};

void TestModuleLossJourneys::initTestCase()
{
    j.serverClientTimeoutMs = ServerClientTimeoutMs;
    const QString error = j.startConnected({QStringLiteral("--never-end")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestModuleLossJourneys::cleanupTestCase()
{
    j.stop();
}

bool TestModuleLossJourneys::waitForLogCount(const QString &text, int n, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (j.editorLog.count(text) < n) {
        if (clock.elapsed() > ms)
            return false;
        j.waitForEditorLine(QStringLiteral("\n-- no such line --"), 100);
    }
    return true;
}

void TestModuleLossJourneys::startTheTest()
{
    QVERIFY(!j.mainWindow.isEmpty());
    j.module.takeLines("command ");
    QString error;
    QVERIFY2(j.chooseMenu(QStringLiteral("menuTools"), QStringLiteral("actionSamTest"), &error), qPrintable(error));
    QCOMPARE(j.module.waitForLine("command ", 30000), QByteArray("command 0 0 "));
}

void TestModuleLossJourneys::expectLostWarning(const QElapsedTimer &lost, const QString &told)
{
    ++losses;
    const QByteArray box = j.desktop.waitForWindow(j.editor.processId(), QStringLiteral("Warning"), {}, 70000);
    const qint64 took = lost.elapsed();
    QVERIFY2(!box.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(waitForLogCount(Lost, losses, 10000), qPrintable(j.editorLog.right(3000)));
    QVERIFY2(j.editorLog.contains(told + QLatin1Char('\n')), qPrintable(j.editorLog.right(3000)));
    QVERIFY2(took < Noticed, qPrintable(QStringLiteral("the warning came %1 ms after the loss").arg(took)));
    qInfo("the warning came %lld ms after the loss", took);
    QVERIFY(!j.editorLog.contains(Silence));
    QVERIFY(!j.editorLog.contains(Cannot));

    // Told once: Return closes the one box, nothing follows it.
    QVERIFY(j.desktop.key(box, QStringLiteral("Return")));
    QVERIFY2(j.waitForNoPopups(30000), qPrintable(j.desktop.names(j.waitForPopups(0)) + QStringLiteral("\neditor: ")
                                                  + j.editorLog.right(3000)));
    // The window and its menus are the user's again.
    QVERIFY(j.desktop.click(j.centre(QStringLiteral("menu:menuFile"))));
    const QList<QByteArray> menu = j.waitForPopups(15000);
    QVERIFY2(!menu.isEmpty(), "the File menu does not open after the loss");
    j.desktop.key(menu.first(), QStringLiteral("Escape"));
    QVERIFY2(j.waitForNoPopups(15000), qPrintable(j.desktop.names(j.waitForPopups(0))));
}

void TestModuleLossJourneys::saveStoresTheBank()
{
    QString error;
    QVERIFY2(j.chooseMenu(ProgramsMenu, QStringLiteral("actionSaveProgramsToModule"), &error), qPrintable(error));
    QVERIFY2(j.acceptBox(QStringLiteral("Info"), 60000), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    const QString path = j.files.filePath(QStringLiteral("dump.bin"));
    QFile::remove(path);
    j.module.request("dump-programs " + path.toLocal8Bit());
    QVERIFY(!j.module.waitForLine("dumped", 30000).isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    QCOMPARE(all.size(), ProgramAreaSize + BankSize);
    const QByteArray flashBank = all.left(BankSize);
    QVERIFY(headerAndChecksumValid(flashBank));
    QVERIFY(body(flashBank) == body(bank("B", 7)));
    // The RAM took the same bank.
    QVERIFY(body(all.mid(ProgramAreaSize)) == body(bank("B", 7)));
}

void TestModuleLossJourneys::killTheModuleAndComeBack(const QString &told)
{
    j.module.kill();
    QElapsedTimer lost;
    lost.start();
    expectLostWarning(lost, told);
    if (QTest::currentTestFailed())
        return;

    QString error;
    QVERIFY2(j.restartModule(&error), qPrintable(error));
    error = j.connectFromTheFileMenu();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    saveStoresTheBank();
}

void TestModuleLossJourneys::moduleKilledDuringTest()
{
    startTheTest();
    if (QTest::currentTestFailed())
        return;
    killTheModuleAndComeBack(LostDuringTest);
}

void TestModuleLossJourneys::moduleKilledDuringSave()
{
    QVERIFY(!j.mainWindow.isEmpty());
    j.module.takeLines("command ");
    QString error;
    QVERIFY2(j.chooseMenu(ProgramsMenu, QStringLiteral("actionSaveProgramsToModule"), &error), qPrintable(error));
    // The save is under way: the module has taken chunks of the bank.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(!j.module.waitForLine("command 3 ", 30000).isEmpty(), qPrintable(j.module.pending()));
    killTheModuleAndComeBack(LostDuringSave);
}

void TestModuleLossJourneys::moduleKilledDuringSoundbankInstall()
{
    QVERIFY(!j.mainWindow.isEmpty());
    // Large enough for a transfer of several chunks.
    const TestSoundbank bank("Lost Bank", 140000, TestSoundbank::voiceLine(20, 1, 0, "L Piano"), 31);
    const QString path = j.files.filePath(QStringLiteral("lost.sbk"));
    QVERIFY(bank.write(path));
    j.module.takeLines("command ");
    QString error;
    QVERIFY2(j.chooseMenu(QStringLiteral("menuSoundbanks"), QStringLiteral("actionAddSoundbank"), &error),
             qPrintable(error));
    QVERIFY2(j.answerFileDialog(QStringLiteral("Load Soundbank"), path), "no file dialog");
    // The transfer into the DSP flash is under way: its start and a chunk.
    QCOMPARE(j.module.waitForLine("command ", 30000), QByteArray("command 9 4 00000000"));
    QVERIFY2(j.module.waitForLine("command ", 30000).startsWith("command a 32768 "), qPrintable(j.module.pending()));
    killTheModuleAndComeBack(LostDuringInstall);
}

void TestModuleLossJourneys::serverShutDownDuringTest()
{
    startTheTest();
    if (QTest::currentTestFailed())
        return;

    j.jackServer().stop();
    QElapsedTimer lost;
    lost.start();
    expectLostWarning(lost, LostDuringTest);
    if (QTest::currentTestFailed())
        return;

    j.module.stop();
    QString error;
    QVERIFY2(j.jackServer().start(&error), qPrintable(error));
    QVERIFY2(j.restartModule(&error), qPrintable(error));
    error = j.connectFromTheFileMenu();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    saveStoresTheBank();
    QCOMPARE(j.editor.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestModuleLossJourneys)
#include "journeys_moduleloss.moc"
