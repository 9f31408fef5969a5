// Journeys: the connection at start-up and from the File menu, and the first
// touches of the window (a dial turned with the wheel, a box ticked).

#include <QtTest>

#include "journeyharness.h"

class TestConnectionJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectsAtStartup();
    void connectsAgainFromTheFileMenu();
    void turnsADialAndTicksABox();

private:
    JourneyEditor j;
};

void TestConnectionJourneys::initTestCase()
{
    QString error;
    QVERIFY2(j.start(&error), qPrintable(error));
}

void TestConnectionJourneys::cleanupTestCase()
{
    j.stop();
}

void TestConnectionJourneys::connectsAtStartup()
{
    // The editor connects by itself: the module sees the whole connection,
    // the main window comes up and the start-up's windows go.
    const QString connection = j.waitForStartupConnection();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));

    // It took the module's program and identity, in developer mode.
    QVERIFY(j.editorLog.contains(QStringLiteral("development-team true")));
    QVERIFY(j.editorLog.contains(QStringLiteral("curr program 17")));
}

void TestConnectionJourneys::connectsAgainFromTheFileMenu()
{
    QVERIFY(!j.mainWindow.isEmpty());
    // File > Connect: the port chooser comes up with the ports of the last
    // connection chosen and Return takes them; the progress window ("Info")
    // stays up while the editor connects; the module sees the whole
    // connection again; a box says how it went ("Connection succesful") and
    // Return closes it.
    const QString error = j.connectFromTheFileMenu();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(j.waitForEditorLine(QStringLiteral("gSerialString \"ZR00012345\""), 30000), qPrintable(j.editorLog));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

void TestConnectionJourneys::turnsADialAndTicksABox()
{
    QVERIFY(!j.mainWindow.isEmpty());
    QString error;
    QVERIFY2(j.findPlaces(&error), qPrintable(error));
    QVERIFY2(j.hasPlace(QStringLiteral("volDial1")), "volDial1 is not in sight");
    QVERIFY2(j.hasPlace(QStringLiteral("enableCheckBox1")), "enableCheckBox1 is not in sight");
    j.module.takeLines("command ");

    // The wheel over the first part's volume dial: three steps down, one up.
    // Each step is one ComVariation [1, part 0, volume] to the module.
    QVERIFY(j.desktop.moveTo(j.centre(QStringLiteral("volDial1"))));
    for (int button : {5, 5, 5, 4})
        QVERIFY(j.desktop.button(button));
    QList<QByteArray> frames;
    for (int i = 0; i < 4; ++i) {
        const QByteArray line = j.module.waitForLine("command 21 ", 30000);
        QVERIFY2(!line.isEmpty(), qPrintable(j.module.pending()));
        frames.append(line);
    }
    const int first = frames.first().mid(QByteArrayLiteral("command 21 3 0100").size(), 2).toInt(nullptr, 16);
    QVERIFY2(first >= 2 && first <= 126, frames.join(" | ").constData());
    const int expected[] = {first, first - 1, first - 2, first - 1};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(frames.at(i), QByteArray("command 21 3 0100") + QByteArray::number(expected[i], 16).rightJustified(2, '0'));

    // A click on the first part's enable box, and another: ComVariation
    // [0, part 0, on] each, the second the opposite of the first.
    const QRect box = j.place(QStringLiteral("enableCheckBox1"));
    const QPoint indicator(box.left() + 8, box.center().y());
    QVERIFY(j.desktop.click(indicator));
    const QByteArray on = j.module.waitForLine("command 21 ", 30000);
    QVERIFY(j.desktop.click(indicator));
    const QByteArray off = j.module.waitForLine("command 21 ", 30000);
    QVERIFY2(!on.isEmpty() && !off.isEmpty(), qPrintable(j.module.pending()));
    QVERIFY2(on == "command 21 3 000001" || on == "command 21 3 000000", on.constData());
    QCOMPARE(off, QByteArray(on == "command 21 3 000001" ? "command 21 3 000000" : "command 21 3 000001"));

    // Nothing else went to the module.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestConnectionJourneys)
#include "journeys_connection.moc"
