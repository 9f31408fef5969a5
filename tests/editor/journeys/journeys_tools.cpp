// Journeys: the developer tools against a module that never ends. Tools >
// Test hands the rest to the module's end frame; the module takes the test
// and then stays connected and silent. The window waits, disabled with its
// menu bar, for the full 60 seconds of silence the editor allows (no time
// seam reaches the real editor), then a warning says that the module stopped
// answering, and the window is the user's again.

#include <QtTest>

#include <QElapsedTimer>

#include "journeyharness.h"

class TestToolsJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void testOfAModuleThatNeverEnds();

private:
    // Whether the menu `menu` opens on a click on its title within `ms`;
    // a menu that opened is closed again.
    bool menuOpens(const QString &menu, int ms);

    JourneyEditor j;
};

void TestToolsJourneys::initTestCase()
{
    const QString error = j.startConnected({QStringLiteral("--never-end")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestToolsJourneys::cleanupTestCase()
{
    j.stop();
}

bool TestToolsJourneys::menuOpens(const QString &menu, int ms)
{
    if (!j.desktop.click(j.centre(QStringLiteral("menu:") + menu)))
        return false;
    const QList<QByteArray> popups = j.waitForPopups(ms);
    if (popups.isEmpty())
        return false;
    j.desktop.key(popups.first(), QStringLiteral("Escape"));
    return true;
}

void TestToolsJourneys::testOfAModuleThatNeverEnds()
{
    QVERIFY(!j.mainWindow.isEmpty());
    QVERIFY2(j.hasPlace(QStringLiteral("menu:menuFile")), "the File menu is not in sight");
    QString error;
    j.module.takeLines("command ");

    // Tools > Test: the module gets the DSP test and says nothing more.
    QVERIFY2(j.chooseMenu(QStringLiteral("menuTools"), QStringLiteral("actionSamTest"), &error), qPrintable(error));
    QCOMPARE(j.module.waitForLine("command ", 30000), QByteArray("command 0 0 "));
    QElapsedTimer silence;
    silence.start();

    // Meanwhile the window is disabled, its menu bar too: the File menu does
    // not open.
    QVERIFY2(j.waitForNoPopups(5000), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(!menuOpens(QStringLiteral("menuFile"), 3000), "the File menu opened during the wait");

    // After 60 seconds without a frame the wait ends with a warning.
    const QByteArray box = j.desktop.waitForWindow(j.editor.processId(), QStringLiteral("Warning"), {}, 120000);
    const qint64 waited = silence.elapsed();
    QVERIFY2(!box.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(waited >= 59000, qPrintable(QString::number(waited)));
    QVERIFY2(j.waitForEditorLine(QStringLiteral("no frame from the module for 60000 ms")), qPrintable(j.editorLog.right(3000)));
    qInfo("the warning came %lld ms after the module took the test", waited);

    // Return closes it; the window is the user's again: its File menu opens,
    // and a dial turned with the wheel sends its frame.
    QVERIFY(j.desktop.key(box, QStringLiteral("Return")));
    QVERIFY2(j.waitForNoPopups(30000), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(menuOpens(QStringLiteral("menuFile"), 15000), "the File menu does not open after the wait");
    QVERIFY2(j.waitForNoPopups(15000), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.showPage(QStringLiteral("editTab"), &error), qPrintable(error));
    QVERIFY2(j.hasPlace(QStringLiteral("volDial1")), "volDial1 is not in sight");
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QVERIFY(j.desktop.moveTo(j.centre(QStringLiteral("volDial1"))));
    QVERIFY(j.desktop.button(5));
    const QByteArray turned = j.module.waitForLine("command ", 30000);
    QVERIFY2(turned.startsWith("command 21 3 0100"), turned.constData());
    QCOMPARE(j.editor.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestToolsJourneys)
#include "journeys_tools.moc"
