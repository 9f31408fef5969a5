// Bank and wavetable files: the sizes and headers a ".pre" file is taken
// with, the folders the file dialogs start in and the one they remember,
// and saves that replace a file whole or not at all.

#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "bankimages.h"
#include "debuglog.h"
#include "filesizelimit.h"
#include "flashimageguard.h"
#include "programs.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"
#include "zorsettings.h"

using namespace BankImages;

namespace {

// The command code bankFileSizes() counts: an accepted bank must make the module receive it
// exactly once.
constexpr uint8_t CodeVariation = 0x21;

// The banks carry different names, so a comparison shows whether bytes came from the module, the
// editor or a file on disk.
const QByteArray ModuleBank = bank("Module", 1);
const QByteArray ModuleCatalogue = catalogue("ModVoice", 4, 5);
const QByteArray EditorBank = bank("Editor", 2);

// False when the file cannot be opened or takes fewer bytes than given. The file is closed on
// return, so a command run next finds it complete.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be read gives an empty array, which can never equal the 65536-byte images it
// is compared with.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The two save commands, each with its dialog and the warning `failure`.
void addSaveRows(const QString &failure)
{
    // `command` is the slot's name, later called through QMetaObject; `boxes` is the whole
    // expected summary in order, each entry as kind|title|text. The caller's `failure` becomes the
    // text of the second box in both rows.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("programs") << "saveProgramsToDisk"
                              << QStringList({"save|Save Programs|(*.pre)", "warning|Warning|" + failure});
    QTest::newRow("wavetable") << "saveWavetableToFile"
                               << QStringList({"save|Save Wavetable|(*.bin)", "warning|Warning|" + failure});
}

} // namespace

// Each test queues the answers to the dialogs in `prompts`, runs a command of the window and then
// compares the boxes shown, the files, the editor's banks and, for loads, the simulated module's
// memories. QtTest calls init() before and cleanup() after each test function, and again for each
// row where a `_data` function supplies rows, so every row starts with a new folder and a new
// fixture.
class TestBankFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bankFileSizes_data();
    void bankFileSizes();
    void wrongChecksumIsAccepted();
    void badHeaderIsRefused();
    void openDialogRemembersTheFolder_data();
    void openDialogRemembersTheFolder();

    void saveProgramsWritesTheBankAsItStands();
    void saveWavetableWritesTheCatalogue();
    void saveDialogsRememberNothing();
    void interruptedSaveKeepsThePreviousFile_data();
    void interruptedSaveKeepsThePreviousFile();
    void saveIntoAMissingFolder_data();
    void saveIntoAMissingFolder();

private:
    std::unique_ptr<WindowFixture> f;
    // Holds the files of one test; resetting it deletes the folder with all that is in it.
    std::unique_ptr<QTemporaryDir> dir;
};

// Leaves the editor with its own working bank but the module's flash bank and catalogue. A refused
// load can then be told from an accepted one in the editor as well as in the module.
void TestBankFiles::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    f = std::make_unique<WindowFixture>(4096);
    // The flash image is the bank with the catalogue directly behind it, which is why the tests
    // take `left(BankSize)` to get the bank alone.
    f->memories().setProgramImage(ModuleBank + ModuleCatalogue);
    f->memories().programRam() = ModuleBank;
    setPrograms(EditorBank);
    setCurrentProgram(7);
    FlashImageGuard::reset();
    // Fills the editor's catalogue with ModuleCatalogue, which the wavetable save later has to
    // write. The working bank stays EditorBank.
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    // The load above has sent commands itself; without this the checks that nothing was sent would
    // fail.
    f->clearSent();
}

void TestBankFiles::cleanup()
{
    f.reset();
    dir.reset();
    FlashImageGuard::reset();
}

void TestBankFiles::bankFileSizes_data()
{
    // One byte short, exact and one byte over. The accepted row leaves `log` empty, as only
    // refusals look at it.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("log");
    QTest::newRow("65535") << 65535 << false << "Error file size: 65535 sizeof(TPrograms): 65536";
    QTest::newRow("65536") << 65536 << true << "";
    QTest::newRow("65537") << 65537 << false << "Error file size: 65537 sizeof(TPrograms): 65536";
}

void TestBankFiles::bankFileSizes()
{
    QFETCH(int, size);
    QFETCH(bool, taken);
    QFETCH(QString, log);

    // A sound bank, cut short or with one byte more.
    const QByteArray disk = bank("Disk", 4);
    // For 65535 this drops the last byte. For 65537 it returns just the 65536 bytes there are, so
    // the extra byte has to be appended.
    QByteArray file = disk.left(size);
    if (size > disk.size())
        file.append('\x55');
    const QString path = dir->filePath("bank.pre");
    QVERIFY(writeFile(path, file));

    // Set up before the load, since for a refused size the log line is the only message.
    DebugLog debug;
    f->prompts.fileAnswers << path;
    f->window().loadProgramsFromDisk();

    if (taken) {
        QCOMPARE(f->prompts.summary(),
                 QStringList({"open|Load Programs|(*.pre)", "information|Info|Success"}));
        QCOMPARE(programs(), disk);
        // Only the bodies are compared, because the store writes header and checksum itself.
        QCOMPARE(body(f->memories().programImage().left(BankSize)), body(disk));
        QCOMPARE(f->module().commands(CodeVariation).size(), 1);
    } else {
        // Refused without a box: memory and module as they were.
        QCOMPARE(f->prompts.summary(), QStringList({"open|Load Programs|(*.pre)"}));
        QVERIFY2(debug.contains(log), qPrintable(debug.lines().join('\n')));
        QCOMPARE(programs(), EditorBank);
        QCOMPARE(f->memories().programImage().left(BankSize), ModuleBank);
        QVERIFY(f->sent().isEmpty());
    }
    QVERIFY(f->window().isEnabled());
}

void TestBankFiles::wrongChecksumIsAccepted()
{
    QByteArray disk = bank("Disk", 4);
    // XOR with a value other than zero changes the byte whatever it was. Programs 0 to 127 at 511
    // bytes each end at 65408, so byte 65535 belongs to none of them.
    disk[65535] = char(disk[65535] ^ 0x5A);
    const QString path = dir->filePath("checksum.pre");
    QVERIFY(writeFile(path, disk));

    f->prompts.fileAnswers << path;
    f->window().loadProgramsFromDisk();

    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Programs|(*.pre)", "information|Info|Success"}));
    // Taken byte for byte; the store writes a checksum of its own.
    QCOMPARE(programs(), disk);
    const QByteArray stored = f->memories().programImage().left(BankSize);
    QCOMPARE(body(stored), body(disk));
    QVERIFY(headerAndChecksumValid(stored));
    // The module's RAM is reloaded from the flash, so it holds the stored checksum and not the one
    // in the file.
    QCOMPARE(f->memories().programRam(), stored);
}

void TestBankFiles::badHeaderIsRefused()
{
    QByteArray disk = bank("Disk", 4);
    disk[HeaderOffset] = 'X';   // "XMODULE"
    // With the checksum fitted to the altered bytes, the header is the only thing wrong with the
    // file.
    storeChecksum(disk);
    const QString path = dir->filePath("header.pre");
    QVERIFY(writeFile(path, disk));

    f->prompts.fileAnswers << path;
    f->window().loadProgramsFromDisk();

    // A wrong size is only logged, but a bad header brings up a warning.
    QCOMPARE(f->prompts.summary(),
             QStringList({"open|Load Programs|(*.pre)", "warning|Warning|Cannot load Program data"}));
    QCOMPARE(programs(), EditorBank);
    QCOMPARE(f->memories().programImage().left(BankSize), ModuleBank);
    // Flash and RAM are both still the module's own, so the header is judged before anything is
    // stored.
    QCOMPARE(f->memories().programRam(), ModuleBank);
    QVERIFY(f->sent().isEmpty());
    QVERIFY(f->window().isEnabled());
}

void TestBankFiles::openDialogRemembersTheFolder_data()
{
    // The two commands differ in caption and filter but share one stored folder, so both rows go
    // through the same steps.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::newRow("programs") << "loadProgramsFromDisk" << "Load Programs" << "(*.pre)";
    QTest::newRow("wavetable") << "loadWavetableFromFile" << "Load Wavetable Descriptor" << "(*.txt)";
}

void TestBankFiles::openDialogRemembersTheFolder()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    // Calls the slot by name and returns when the command has ended, as window and test live in
    // one thread. The result is not looked at; a wrong name would show as a missing dialog in the
    // count of shown boxes.
    auto run = [&] { QMetaObject::invokeMethod(&f->window(), command.toLatin1().constData()); };

    // Without a stored folder the dialog starts on the desktop.
    QVERIFY(ZorSettings::searchPath().isEmpty());
    // No answer is queued, which the scripted dialog takes as Cancel.
    run();
    QCOMPARE(f->prompts.shown.size(), 1);
    QCOMPARE(f->prompts.shown[0].kind, ScriptedPrompts::OpenFile);
    QCOMPARE(f->prompts.shown[0].title, caption);
    QCOMPARE(f->prompts.shown[0].text, filter);
    QCOMPARE(f->prompts.shown[0].dir, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // Cancelled: nothing stored.
    QVERIFY(ZorSettings::searchPath().isEmpty());

    // A file that does not exist ends the command, nothing stored.
    const QString sub = dir->filePath("sub");
    QVERIFY(QDir().mkpath(sub));
    f->prompts.fileAnswers << sub + "/missing.file";
    run();
    QVERIFY(ZorSettings::searchPath().isEmpty());
    // `shown` keeps growing over the runs: two dialogs and nothing else, so the missing file
    // brought up no box.
    QCOMPARE(f->prompts.shown.size(), 2);

    // A file that exists, even one refused afterwards, stores its folder
    // first; the next dialog starts there.
    const QString chosen = sub + "/short.file";
    // Ten bytes, far too short for a bank, but the file exists, and that is what decides whether
    // the folder is stored.
    QVERIFY(writeFile(chosen, "not a bank"));
    f->prompts.fileAnswers << chosen;
    run();
    QCOMPARE(ZorSettings::searchPath(), sub);
    // Cancelled again; this run is only there to show where the dialog starts.
    run();
    QCOMPARE(f->prompts.shown.last().dir, sub);
    QCOMPARE(programs(), EditorBank);
}

void TestBankFiles::saveProgramsWritesTheBankAsItStands()
{
    // A working bank whose checksum no longer fits: saved as it stands.
    QByteArray edited = EditorBank;
    // Byte 3 lies in program 0, which takes bytes 0 to 510. The checksum is left alone on purpose,
    // so a save that corrected it would fail the comparison with `edited`.
    edited[3] = 'X';
    setPrograms(edited);
    ZorSettings::setSearchPath(dir->path());
    const QString path = dir->filePath("saved.pre");
    f->prompts.fileAnswers << path;

    DebugLog debug;
    f->window().saveProgramsToDisk();

    // The dialog is the only box: a successful program save reports nothing, unlike the wavetable
    // save.
    QCOMPARE(f->prompts.shown.size(), 1);
    QCOMPARE(f->prompts.shown[0].kind, ScriptedPrompts::SaveFile);
    QCOMPARE(f->prompts.shown[0].title, QString("Save Programs"));
    QCOMPARE(f->prompts.shown[0].text, QString("(*.pre)"));
    // The stored folder with "programs" as the proposed name; the wavetable dialog gets the folder
    // alone.
    QCOMPARE(f->prompts.shown[0].dir, dir->path() + "/programs");
    QCOMPARE(readFile(path), edited);
    QVERIFY(debug.contains("file size: 65536 sizeof(TPrograms): 65536"));
    QVERIFY(f->sent().isEmpty());
    // Nothing but the file: no temporary file stays behind.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList({"saved.pre"}));
}

void TestBankFiles::saveWavetableWritesTheCatalogue()
{
    ZorSettings::setSearchPath(dir->path());
    const QString path = dir->filePath("voices.bin");
    f->prompts.fileAnswers << path;
    f->window().saveWavetableToFile();

    QCOMPARE(f->prompts.summary(),
             QStringList({"save|Save Wavetable|(*.bin)", "information|Info|Wavetable saved"}));
    QCOMPARE(f->prompts.shown[0].dir, dir->path());
    QCOMPARE(readFile(path), ModuleCatalogue);
    // The file equals the editor's catalogue too, since init() loaded that from the module.
    QCOMPARE(readFile(path), wavetable());
}

void TestBankFiles::saveDialogsRememberNothing()
{
    const QString sub = dir->filePath("elsewhere");
    QVERIFY(QDir().mkpath(sub));
    ZorSettings::setSearchPath(dir->path());
    // Answers are used up in order: the first goes to the program save, the second to the
    // wavetable save.
    f->prompts.fileAnswers << sub + "/a.pre" << sub + "/b.bin";
    f->window().saveProgramsToDisk();
    f->window().saveWavetableToFile();
    // Saving to another folder leaves the stored one alone, whereas opening a file replaces it.
    QCOMPARE(ZorSettings::searchPath(), dir->path());
    QVERIFY(QFile::exists(sub + "/a.pre"));
    QVERIFY(QFile::exists(sub + "/b.bin"));

    // Cancelled: no file, no box.
    f->prompts.clear();
    // clear() has left no answers, so both dialogs count as cancelled.
    f->window().saveProgramsToDisk();
    f->window().saveWavetableToFile();
    QCOMPARE(f->prompts.summary(), QStringList({"save|Save Programs|(*.pre)", "save|Save Wavetable|(*.bin)"}));
}

void TestBankFiles::interruptedSaveKeepsThePreviousFile_data()
{
    // The file opens and then fails while being written; saveIntoAMissingFolder() covers the
    // failure to open, which has a text of its own.
    addSaveRows("Cannot write file");
}

void TestBankFiles::interruptedSaveKeepsThePreviousFile()
{
    QFETCH(QString, command);
    QFETCH(QStringList, boxes);

    // The previous file, then a save that the system stops after 30000 of
    // its 65536 bytes.
    const QByteArray previous(65536, 'P');
    const QString path = dir->filePath("previous.file");
    QVERIFY(writeFile(path, previous));
    f->prompts.fileAnswers << path;
    {
        // Set only after the previous file is written, as its 65536 bytes would not fit under the
        // limit either. The end of the block lifts it again for the second save.
        FileSizeLimit limit(30000);
        QVERIFY(limit.isSet());
        QMetaObject::invokeMethod(&f->window(), command.toLatin1().constData());
    }

    QCOMPARE(f->prompts.summary(), boxes);
    QCOMPARE(readFile(path), previous);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // found.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"previous.file"}));

    // Without the limit the same save replaces the file whole.
    f->prompts.clear();
    f->prompts.fileAnswers << path;
    QMetaObject::invokeMethod(&f->window(), command.toLatin1().constData());
    // Neither image is a run of 'P', so equality proves that the old content is gone.
    QCOMPARE(readFile(path), command == "saveProgramsToDisk" ? programs() : wavetable());
}

void TestBankFiles::saveIntoAMissingFolder_data()
{
    addSaveRows("Cannot open file");
}

void TestBankFiles::saveIntoAMissingFolder()
{
    QFETCH(QString, command);
    QFETCH(QStringList, boxes);
    const QString path = dir->filePath("no-such-folder/file");
    f->prompts.fileAnswers << path;
    QMetaObject::invokeMethod(&f->window(), command.toLatin1().constData());
    QCOMPARE(f->prompts.summary(), boxes);
    // The save does not create the missing folder to make room for its file.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestBankFiles)
#include "tst_bankfiles.moc"
