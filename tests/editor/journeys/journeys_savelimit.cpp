// Journeys: saving under the system's file-size limit. The editor is started
// unable to make a file larger than 32 KiB (as under "ulimit -f 32"), with
// the system's default answer to a write past the limit, which ends the
// process. Programs > Save To File and Wavetable > Save Wavetable write 64 KiB
// each over a file that is there already: the write fails, a warning box says
// so, the editor goes on, and the old file is left byte for byte.

#include <QtTest>

#include <QFile>

#include "bankimages.h"
#include "journeyharness.h"

namespace {

constexpr qint64 FileSizeLimit = 32 * 1024;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestSaveLimitJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void saveOverAFile_data();
    void saveOverAFile();

private:
    JourneyEditor j;
};

void TestSaveLimitJourneys::initTestCase()
{
    j.editorFileSizeLimit = FileSizeLimit;
    QString error;
    QVERIFY2(j.start(&error), qPrintable(error));
    const QString connection = j.waitForStartupConnection();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));
    QVERIFY2(j.findPlaces(&error), qPrintable(error));
}

void TestSaveLimitJourneys::cleanupTestCase()
{
    j.stop();
}

void TestSaveLimitJourneys::cleanup()
{
    // After a failure, boxes and dialogs left open would stand in the way of
    // the next journey: Escape closes them.
    for (int i = 0; i < 5 && !j.waitForNoPopups(2000); ++i) {
        for (const QByteArray &w : j.waitForPopups(0))
            j.desktop.key(w, QStringLiteral("Escape"));
    }
}

void TestSaveLimitJourneys::saveOverAFile_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("old");

    QTest::newRow("Save Programs") << "menuPrograms" << "actionSaveProgramsToDisk"
                                   << "Save Programs" << "bank.pre" << BankImages::bank("O", 4);
    QTest::newRow("Save Wavetable") << "menuWavetable" << "actionSaveWavetable"
                                    << "Save Wavetable" << "catalogue.bin"
                                    << BankImages::catalogue("Old ", 2, 7);
}

void TestSaveLimitJourneys::saveOverAFile()
{
    QFETCH(QString, menu);
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, old);

    QVERIFY(!j.mainWindow.isEmpty());
    QCOMPARE(j.editor.state(), QProcess::Running);
    // The old file: larger than the limit, written by this process, which
    // has none.
    QVERIFY(old.size() > FileSizeLimit);
    const QString path = j.files.filePath(fileName);
    QVERIFY(writeFile(path, old));

    QString error;
    QVERIFY2(j.chooseMenu(menu, action, &error), qPrintable(error));
    const QByteArray fileDialog = j.desktop.waitForWindow(j.editor.processId(), dialog);
    QVERIFY2(!fileDialog.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.answerFileDialog(dialog, path), qPrintable(j.desktop.names(j.waitForPopups(0))));
    // The dialog asks whether to replace the file there: Yes ("y").
    const QByteArray replace = j.desktop.waitForWindow(j.editor.processId(), dialog, {fileDialog});
    QVERIFY2(!replace.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY(j.desktop.key(replace, QStringLiteral("y")));

    // The write stops at the limit and the editor says so: its log names the
    // file (both images are 64 KiB), a warning box comes up.
    const QString failed = QStringLiteral(" of 65536 bytes to \"%1\"").arg(path);
    QVERIFY2(j.waitForEditorLine(failed, 60000),
             qPrintable(QStringLiteral("editor %1, log: %2")
                            .arg(j.editor.state() == QProcess::Running
                                     ? QStringLiteral("running")
                                     : QStringLiteral("ended (%1, code %2)")
                                           .arg(j.editor.exitStatus() == QProcess::CrashExit ? "killed" : "exit")
                                           .arg(j.editor.exitCode()),
                                 j.editorLog.right(3000))));
    QVERIFY2(j.acceptBox(QStringLiteral("Warning")), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // The editor goes on, and the old file is as it was, with nothing left
    // beside it.
    QCOMPARE(j.editor.state(), QProcess::Running);
    QVERIFY(readFile(path) == old);
    QStringList beside;  // the file and any temporary file of the save
    for (const QString &name : QDir(j.files.path()).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(fileName))
            beside.append(name);
    }
    QCOMPARE(beside, QStringList{fileName});

    // The window still works: the menu opens again.
    QVERIFY2(j.chooseMenu(menu, action, &error), qPrintable(error));
    QVERIFY2(j.desktop.key(j.desktop.waitForWindow(j.editor.processId(), dialog), QStringLiteral("Escape")),
             "the save dialog did not come up again");
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSaveLimitJourneys)
#include "journeys_savelimit.moc"
