// Messages, the progress dialog, the About box and the user manual.

#include <QtTest>

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "buildstamp.h"
#include "editorrig.h"
#include "moduleinfo.h"
#include "privatesettings.h"
#include "zorformui.h"

namespace {

// The leading ":/" makes QFile read from the resources built into the program, so the manual tests
// compare the file on disk with the embedded bytes and need no second copy of the PDF.
const QString ManualResource = QStringLiteral("://User Manual Vorpel ZOR - EN.pdf");

// Reads a whole file in one go. A path that cannot be opened gives the same empty array as an
// empty file, so embeddedManual() checks separately that the resource really has content.
QByteArray resourceBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray fileBytes(const QString &path)
{
    return resourceBytes(path);
}

} // namespace

// Stands in for the desktop's viewer: records what it was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    // Grows in step with opened: entry i holds the file's bytes at the moment URL i was opened.
    // They are read inside the slot because a later manual() call may rewrite the same path.
    QList<QByteArray> contentWhenOpened;
public slots:
    void open(const QUrl &url)
    {
        opened << url;
        contentWhenOpened << fileBytes(url.toLocalFile());
    }
};

class TestZorFormMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void messageWithoutDialog();
    void progressDialogProperties();
    void progressDialogOpensOnce();
    void messageSetsTheLabel();
    void closeProgressDialog();
    void closedDialogIsGoneAfterTheEventLoop();

    void aboutText_data();
    void aboutText();
    void aboutBeforeIdentification();

    void embeddedManual();
    void manualFromPrivateFolder();
    void manualRefreshedEachTime();
    void manualReplacesALinkWithoutFollowingIt();

private:
    QProgressDialog *dialog() const;

    // Declared before r, so it is constructed before any rig and destroyed after the last one.
    PrivateSettings settingsDir;
    std::unique_ptr<EditorRig> r;
    UrlRecorder viewer;
};

void TestZorFormMessages::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    // From here on QDesktopServices passes every file URL to viewer's open() slot, found by this
    // name, and starts no desktop program. The slot therefore has to keep its name and its single
    // QUrl parameter.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
}

void TestZorFormMessages::cleanupTestCase()
{
    // Qt holds on to the receiver until it is unset, so this has to run before viewer is destroyed
    // together with the test object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestZorFormMessages::init()
{
    // Each test function and each data row gets a new window. The viewer outlives them all, so its
    // two lists are emptied by hand, or the size checks would count earlier openings.
    r = std::make_unique<EditorRig>();
    viewer.opened.clear();
    viewer.contentWhenOpened.clear();
}

void TestZorFormMessages::cleanup()
{
    r.reset();
}

// Returns the dialog only when the window has exactly one. Both none and two give null, so
// QVERIFY(dialog()) also rules out a duplicate. A closed dialog still counts until its deferred
// deletion has run.
QProgressDialog *TestZorFormMessages::dialog() const
{
    const QList<QProgressDialog *> all = r->window().findChildren<QProgressDialog *>();
    return all.size() == 1 ? all.first() : nullptr;
}

void TestZorFormMessages::messageWithoutDialog()
{
    QSignalSpy spy(&r->window(), &ZorForm::infoMessage);
    r->window().message(QStringLiteral("Step one"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString(), QStringLiteral("Step one"));
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(r->prompts.shown.isEmpty());
}

void TestZorFormMessages::progressDialogProperties()
{
    r->window().show();
    r->window().showProgressDialog();
    QProgressDialog *d = dialog();
    QVERIFY(d);
    QCOMPARE(d->parentWidget(), &r->window());
    QCOMPARE(d->labelText(), QStringLiteral("Progress"));
    QCOMPARE(d->minimum(), 0);
    QCOMPARE(d->maximum(), 100);
    QCOMPARE(d->value(), 0);
    QCOMPARE(d->windowTitle(), QStringLiteral("Info"));
    QVERIFY(!d->autoClose());
    QVERIFY(!d->autoReset());
    QCOMPARE(d->windowModality(), Qt::WindowModal);
    QVERIFY(d->isVisible());
    // No cancel button.
    QVERIFY(d->findChildren<QPushButton *>().isEmpty());

    // A title bar only.
    const Qt::WindowFlags f = d->windowFlags();
    // The mask cuts the hint bits off, leaving the window type alone, so the comparison holds
    // whichever hints are set. The hints are tested one by one below.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(f.testFlag(Qt::WindowTitleHint));
    QVERIFY(f.testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType none : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint,
                                Qt::WindowContextHelpButtonHint})
        QVERIFY2(!f.testFlag(none), qPrintable(QString::number(int(none), 16)));

    // Reaching the maximum neither closes nor resets it.
    d->setValue(100);
    // Lets events posted by setValue() take effect first, so that a late hide would show up in the
    // checks that follow.
    QCoreApplication::processEvents();
    QVERIFY(d->isVisible());
    QCOMPARE(d->value(), 100);
}

void TestZorFormMessages::progressDialogOpensOnce()
{
    r->window().showProgressDialog();
    QProgressDialog *first = dialog();
    QVERIFY(first);
    r->window().message(QStringLiteral("Working"));
    // The label "Working" and the value 42 mark this dialog. A new one would show "Progress" and
    // 0, so the checks after the second showProgressDialog() notice a replacement as well as a
    // reset.
    first->setValue(42);

    r->window().showProgressDialog();
    QCOMPARE(r->window().findChildren<QProgressDialog *>().size(), 1);
    QCOMPARE(dialog(), first);
    QCOMPARE(first->labelText(), QStringLiteral("Working"));
    QCOMPARE(first->value(), 42);
}

void TestZorFormMessages::messageSetsTheLabel()
{
    r->window().showProgressDialog();
    QSignalSpy spy(&r->window(), &ZorForm::infoMessage);
    r->window().message(QStringLiteral("Writing ..."));
    QCOMPARE(dialog()->labelText(), QStringLiteral("Writing ..."));
    QCOMPARE(spy.size(), 1);
}

void TestZorFormMessages::closeProgressDialog()
{
    // Closing with none open does nothing.
    r->window().closeProgressDialog();

    r->window().showProgressDialog();
    // A QPointer turns null when its object is deleted, so the test can watch the deletion without
    // touching a dangling pointer.
    QPointer<QProgressDialog> d = dialog();
    r->window().closeProgressDialog();
    // Deferred: still there until the event loop runs.
    QVERIFY(d);
    // Delivers just the pending deferred deletions, for all receivers. A plain processEvents()
    // call would not do here, because it leaves deferred deletions waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!d);

    // A message afterwards reaches no dialog.
    QSignalSpy spy(&r->window(), &ZorForm::infoMessage);
    r->window().message(QStringLiteral("After"));
    QCOMPARE(spy.size(), 1);
    QVERIFY(r->window().findChildren<QProgressDialog *>().isEmpty());
}

void TestZorFormMessages::closedDialogIsGoneAfterTheEventLoop()
{
    // A new opening right after a close makes a second, new dialog.
    r->window().showProgressDialog();
    QPointer<QProgressDialog> first = dialog();
    r->window().closeProgressDialog();
    r->window().showProgressDialog();
    // The closed dialog is still a child of the window, so two are found and dialog() would return
    // null here. The window must already have let go of the old one, or showProgressDialog() would
    // have kept it.
    QCOMPARE(r->window().findChildren<QProgressDialog *>().size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(dialog());
    QCOMPARE(dialog()->labelText(), QStringLiteral("Progress"));
}

void TestZorFormMessages::aboutText_data()
{
    QTest::addColumn<QByteArray>("versions");  // bytes 52..59 of the block
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("lines");

    // Each pair of bytes is one version with the minor number first: 05 01 reads as 1.5. The pair
    // 0a 01 gives 1.10, which shows that the minor number is printed as plain decimal. fromHex()
    // skips the spaces.
    QTest::newRow("one point five") << QByteArray::fromHex("0501 0302 0a01 0000") << "ZR00099999"
                                    << QStringList{"Loader Version: 1.5", "Firmware APP Version: 2.3",
                                                   "Firmware DSP Version: 1.10", "Programs Version: 0.0",
                                                   "Serial: ZR00099999"};
    // Bytes of ff must come out as 255, not -1, and the pairs 00 ff and ff 00 give 255.0 and
    // 0.255, so swapped bytes would be noticed.
    QTest::newRow("largest bytes") << QByteArray::fromHex("ffff 00ff ff00 0102") << "S"
                                   << QStringList{"Loader Version: 255.255", "Firmware APP Version: 255.0",
                                                  "Firmware DSP Version: 0.255", "Programs Version: 2.1",
                                                  "Serial: S"};
}

void TestZorFormMessages::aboutText()
{
    QFETCH(QByteArray, versions);
    QFETCH(QString, serial);
    QFETCH(QStringList, lines);

    // A module-information block with these version words (little-endian).
    QByteArray block(60, '\0');
    // Eight bytes replace eight, so the block keeps its length of 60, which the memcpy below
    // relies on.
    block.replace(52, 8, versions);
    // The About box takes its versions and serial from these globals. They outlive the rig and
    // keep their values between tests, so a test that checks them has to set them first.
    std::memcpy(&gModuleInfo, block.constData(), 60);
    gSerialString = serial;

    r->form().actionAbout->trigger();

    QCOMPARE(r->prompts.shown.size(), 1);
    const ScriptedPrompts::Shown &s = r->prompts.shown.first();
    QCOMPARE(s.kind, ScriptedPrompts::About);
    QCOMPARE(s.title, QStringLiteral("ZOR Editor"));
    QCOMPARE(s.parent, &r->window());
    // All six values go in through one arg() call, so a percent sign followed by a digit inside a
    // value would not be taken for another placeholder.
    const QString expected = QStringLiteral("Editor Version: 1.1.0\n\nCompiled on\n%1\n\n%2\n\n%3\n\n%4\n\n%5\n\n%6\n")
                                 .arg(QLatin1String(ZorBuild::Stamp), lines[0], lines[1], lines[2], lines[3],
                                      lines[4]);
    QCOMPARE(s.text, expected);
    // Nothing is asked of the module.
    QVERIFY(r->module().commands().isEmpty());
}

void TestZorFormMessages::aboutBeforeIdentification()
{
    // Undoes what the rows of aboutText() left in the globals. A default TModuleInfo has to read
    // as 0.0 for all four versions.
    gModuleInfo = TModuleInfo();
    gSerialString = QStringLiteral("initial");
    r->window().about();
    const QString text = r->prompts.shown.first().text;
    QVERIFY(text.contains("Loader Version: 0.0\n\nFirmware APP Version: 0.0\n\nFirmware DSP Version: 0.0\n\n"
                          "Programs Version: 0.0\n\nSerial: initial\n"));
}

void TestZorFormMessages::embeddedManual()
{
    const QByteArray pdf = resourceBytes(ManualResource);
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.contains("/Type /Page"));
    // trimmed() is needed because a line break may follow the end marker. A cut-off file would
    // fail here even with a good header.
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
}

void TestZorFormMessages::manualFromPrivateFolder()
{
    const QString path = ZorForm::manualPath();
    // Removes any copy left by an earlier run, so the file found later can only come from this
    // trigger. The result is ignored because there may be nothing to remove.
    QFile::remove(path);

    r->form().actionOpenManual->trigger();

    QCOMPARE(viewer.opened.size(), 1);
    QCOMPARE(viewer.opened.first(), QUrl::fromLocalFile(path));
    QVERIFY(QFileInfo(path).isAbsolute());
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("user_manual.pdf"));
    // In the user's own data folder, not in the shared temporary folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The added slash stops a sibling folder whose name merely begins with the same text from
    // matching.
    QVERIFY2(path.startsWith(data + QLatin1Char('/')), qPrintable(path));
    // The data folder may itself lie below the temporary folder, depending on the environment.
    // Only then may the manual's path begin with the temporary folder too.
    QVERIFY(!path.startsWith(QDir::tempPath() + QLatin1Char('/')) || data.startsWith(QDir::tempPath()));
    // Only its owner can enter the folder.
    const QFileDevice::Permissions perms = QFileInfo(QFileInfo(path).absolutePath()).permissions();
    // On a folder the execute right is the right to enter it. The owner must have it, while all
    // six group and other rights must be missing.
    QVERIFY(perms.testFlag(QFileDevice::ExeOwner));
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
    // The viewer finds the manual there.
    QCOMPARE(viewer.contentWhenOpened.first(), resourceBytes(ManualResource));
    QVERIFY(r->prompts.shown.isEmpty());
}

void TestZorFormMessages::manualRefreshedEachTime()
{
    const QString path = ZorForm::manualPath();
    r->window().manual();
    QCOMPARE(fileBytes(path), resourceBytes(ManualResource));

    // Someone changed the copy: the next opening writes it again.
    {
        // The enclosing block closes the file, so the changed bytes are on disk before manual()
        // runs again.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not the manual");
    }
    r->window().manual();
    QCOMPARE(viewer.opened.size(), 2);
    QCOMPARE(viewer.contentWhenOpened.last(), resourceBytes(ManualResource));
}

void TestZorFormMessages::manualReplacesALinkWithoutFollowingIt()
{
    const QString path = ZorForm::manualPath();
    // The folder may not exist yet when this test runs alone, and the link could not be created
    // without it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // QFile::link() does not overwrite an existing name, and earlier tests leave a manual at this
    // path.
    QFile::remove(path);
    // From now on, plain writing to path would land in victim.txt. The checks below need all three
    // results: the target is untouched, path is a regular file, and it holds the manual.
    QVERIFY(QFile::link(victim, path));

    r->window().manual();

    QCOMPARE(fileBytes(victim), QByteArray("keep me"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(fileBytes(path), resourceBytes(ManualResource));
    QCOMPARE(viewer.opened.size(), 1);
}

QTEST_MAIN(TestZorFormMessages)
#include "tst_zorformmessages.moc"
