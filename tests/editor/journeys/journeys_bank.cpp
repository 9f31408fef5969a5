// Journeys: the program bank through the Programs menu. The bank saved to a
// file, a bank file loaded (and stored into the module), an edited bank
// stored into the module and read back from it. Each journey checks the
// frames the module received, the module's memories (its own dump) and what
// the window shows: the name field as a user copies it, and the bank the
// window writes into a file.

#include <QtTest>

#include <QFile>
#include <QFileInfo>

#include "bankimages.h"
#include "journeyharness.h"

using namespace BankImages;

namespace {

// The module's memories as the journeys' module has them: packets of 512
// bytes, the program area at 0x08020000 in sector 5, one sector long.
constexpr int PacketSize = 512;
constexpr quint32 ProgramAreaAddress = 0x08020000;
constexpr int ProgramAreaSize = BankSize + CatalogueSize;
constexpr int CurrentProgram = 17;
// Byte offsets inside a program record: the first part's volume.
constexpr int PartOneVolume = 31;

const QString Menu = QStringLiteral("menuPrograms");

// The module's log of the window reading the program area packet by packet,
// then the working bank from the RAM.
QList<QByteArray> readBackFrames()
{
    QList<QByteArray> frames;
    for (int offset = 0; offset < ProgramAreaSize; offset += PacketSize)
        frames.append("command 1e 8 " + le32Hex(ProgramAreaAddress + quint32(offset)) + le32Hex(PacketSize));
    for (int offset = 0; offset < BankSize; offset += PacketSize)
        frames.append("command 26 8 " + le32Hex(quint32(offset)) + le32Hex(PacketSize));
    return frames;
}

// The current program made current again on the module: [20, n, n].
QByteArray programSent(int program)
{
    const QByteArray n = QByteArray::number(program, 16).rightJustified(2, '0');
    return "command 21 3 14" + n + n;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestBankJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void savesTheModulesBankToDisk();
    void loadsABankFileIntoTheModule();
    void storesAnEditIntoTheModuleAndReadsItBack();
    void leavesAllAsItWasForAFileOfAnotherSize();

private:
    // Programs > Save to disk into `path`; the bank the window holds, empty
    // when no file came.
    QByteArray saveToDisk(const QString &path);
    // Reads the editor's log past what was read before until a line holds
    // `text`; false after `ms`.
    bool waitForNewEditorLine(const QString &text, int ms = 30000);
    // The text of the program name field as a user copies it: a click into
    // the field, Ctrl+A, Ctrl+C. Waits for `expected` on the clipboard.
    QString shownName(const QString &expected);
    // Replaces the text of the program name field by typing `text`.
    bool typeName(const QString &text);
    // The start of a journey: the module's log so far set aside, its
    // memories; nothing when the editor has no main window.
    ModuleMemories begin();
    // Nothing more reached the module, and the window has no popup left.
    void checkQuietAndClosed();

    JourneyEditor j;
    int logMark = 0;  // where the editor's log was read up to
};

void TestBankJourneys::initTestCase()
{
    QString error;
    QVERIFY2(j.start(&error), qPrintable(error));
    const QString connection = j.waitForStartupConnection();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));
    QVERIFY(j.editorLog.contains(QStringLiteral("curr program 17")));
    QVERIFY2(j.findPlaces(&error), qPrintable(error));
    QVERIFY2(j.hasPlace(QStringLiteral("programLineEdit")), "the program name field is not in sight");
    QVERIFY2(j.hasPlace(QStringLiteral("volDial1")), "volDial1 is not in sight");
}

void TestBankJourneys::cleanupTestCase()
{
    j.stop();
}

void TestBankJourneys::cleanup()
{
    // After a failure, boxes and dialogs left open would stand in the way of
    // the next journey: Escape closes them.
    for (int i = 0; i < 5 && !j.waitForNoPopups(2000); ++i) {
        for (const QByteArray &w : j.waitForPopups(0))
            j.desktop.key(w, QStringLiteral("Escape"));
    }
}

QByteArray TestBankJourneys::saveToDisk(const QString &path)
{
    QString error;
    if (!j.chooseMenu(Menu, QStringLiteral("actionSaveProgramsToDisk"), &error)) {
        qWarning() << error;
        return QByteArray();
    }
    if (!j.answerFileDialog(QStringLiteral("Save Programs"), path)) {
        qWarning() << "no dialog \"Save Programs\":" << j.desktop.names(j.waitForPopups(0));
        return QByteArray();
    }
    // The editor logs the size of the file once it is written (no box).
    if (!waitForNewEditorLine(QStringLiteral("file size: 65536"))) {
        qWarning() << "the editor logged no file size:" << j.editorLog.mid(logMark);
        return QByteArray();
    }
    return readFile(path);
}

bool TestBankJourneys::waitForNewEditorLine(const QString &text, int ms)
{
    QDeadlineTimer deadline(ms);
    while (j.editorLog.indexOf(text, logMark) < 0) {
        if (deadline.hasExpired() || j.editor.state() != QProcess::Running)
            return false;
        j.editor.waitForReadyRead(100);
        j.editorLog += QString::fromUtf8(j.editor.readAll());
    }
    logMark = int(j.editorLog.indexOf(text, logMark) + text.size());
    return true;
}

QString TestBankJourneys::shownName(const QString &expected)
{
    // On a busy machine a step of xdotool may not come through in time:
    // copying once more changes nothing, so the copy is tried again until
    // the clipboard holds `expected` or the time is up.
    QDeadlineTimer deadline(60000);
    QString text = QStringLiteral("(cannot copy the name)");
    do {
        if (!j.desktop.click(j.centre(QStringLiteral("programLineEdit")))
            || !j.desktop.key(j.mainWindow, QStringLiteral("ctrl+a")) || !j.desktop.key(QStringLiteral("ctrl+c")))
            continue;
        QDeadlineTimer settle(10000);
        do {
            text = j.clipboard();
            if (text == expected)
                return text;
            QTest::qWait(100);
        } while (!settle.hasExpired());
    } while (!deadline.hasExpired());
    return text;
}

bool TestBankJourneys::typeName(const QString &text)
{
    // Typing the whole name again over a selection is the same edit.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (j.desktop.click(j.centre(QStringLiteral("programLineEdit")))
            && j.desktop.key(j.mainWindow, QStringLiteral("ctrl+a")) && j.desktop.type(text))
            return true;
    }
    return false;
}

ModuleMemories TestBankJourneys::begin()
{
    if (j.mainWindow.isEmpty())
        return {};
    j.module.takeLines("");
    return j.dumpMemories();
}

void TestBankJourneys::checkQuietAndClosed()
{
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

void TestBankJourneys::savesTheModulesBankToDisk()
{
    QVERIFY(!j.mainWindow.isEmpty());
    j.module.takeLines("");
    const QByteArray moduleBank = readFile(j.moduleBank);
    QCOMPARE(moduleBank.size(), BankSize);

    // The window took the module's bank at the connection: program 17's name
    // is in the name field.
    QCOMPARE(shownName(QStringLiteral("B 17")), QStringLiteral("B 17"));

    // Programs > Save to disk, a new file: no question, no box.
    const QString path = j.files.filePath(QStringLiteral("saved.pre"));
    const QByteArray saved = saveToDisk(path);
    QCOMPARE(QFileInfo(path).size(), qint64(BankSize));

    // The file is the bank as the module holds it, byte for byte (header
    // and checksum included), in its RAM and in its flash.
    const ModuleMemories module = j.dumpMemories();
    QCOMPARE(module.ram.size(), BankSize);
    QVERIFY(saved == moduleBank);
    QVERIFY(saved == module.ram);
    QVERIFY(saved == module.flashBank());
    QVERIFY(headerAndChecksumValid(saved));
    QCOMPARE(programName(saved, CurrentProgram), QByteArray("B 17"));

    // Saving to a file does not talk to the module.
    checkQuietAndClosed();
}

void TestBankJourneys::loadsABankFileIntoTheModule()
{
    const ModuleMemories before = begin();
    QVERIFY2(before.complete(), "no main window, or no dump of the module's memories");
    const QByteArray disk = bank("X", 3);
    QVERIFY(disk != before.ram);
    const QString path = j.files.filePath(QStringLiteral("other.pre"));
    QVERIFY(writeFile(path, disk));

    // Programs > Load from disk, the file chosen in the dialog.
    QString error;
    QVERIFY2(j.chooseMenu(Menu, QStringLiteral("actionLoadProgramsFromDisk"), &error), qPrintable(error));
    QVERIFY2(j.answerFileDialog(QStringLiteral("Load Programs"), path), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // The module's catalogue has no voices, nor family names: the window
    // read it at the connection and gave it the family names.
    QVERIFY(before.flash.mid(BankSize) == QByteArray(CatalogueSize, '\0'));
    const QByteArray catalogue = emptyCatalogue();

    // The window stores the bank into the module at once: the program area
    // rewritten with the file's bank and the window's catalogue, the flash
    // copied into the RAM, the current program made current again.
    QList<QByteArray> expected = storeFrames(disk + catalogue);
    expected.append(programSent(CurrentProgram));
    const QList<QByteArray> frames = j.moduleCommands(expected.size());
    const QString difference = firstDifference(frames, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // A box says so ("Success"); Return closes it.
    QVERIFY2(j.acceptBox(QStringLiteral("Info")), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // The module holds the file's bank, in its flash and its RAM, byte for
    // byte, and the window's catalogue.
    const ModuleMemories after = j.dumpMemories();
    QVERIFY(after.flashBank() == disk);
    QVERIFY(after.ram == disk);
    QVERIFY(after.flash.mid(BankSize) == catalogue);

    // The window shows it: the current program's name, and the bank it
    // saves is the file's.
    QCOMPARE(shownName(QStringLiteral("X 17")), QStringLiteral("X 17"));
    const QByteArray saved = saveToDisk(j.files.filePath(QStringLiteral("other-saved.pre")));
    QVERIFY(saved == disk);
    QVERIFY(saved == after.ram);

    checkQuietAndClosed();
}

void TestBankJourneys::storesAnEditIntoTheModuleAndReadsItBack()
{
    const ModuleMemories before = begin();
    QVERIFY2(before.complete(), "no main window, or no dump of the module's memories");
    const int program = CurrentProgram * ProgramSize;

    // Edits: a new name typed into the name field, one step of the wheel on
    // the first part's volume dial (which the module hears at once).
    QVERIFY(typeName(QStringLiteral("Journey edit")));
    QCOMPARE(shownName(QStringLiteral("Journey edit")), QStringLiteral("Journey edit"));
    QVERIFY(j.desktop.moveTo(j.centre(QStringLiteral("volDial1"))));
    QVERIFY(j.desktop.button(5));
    const QByteArray turned = j.module.waitForLine("command 21 ", 30000);
    QVERIFY2(turned.startsWith("command 21 3 0100"), qPrintable(turned + j.module.pending()));
    const int volume = turned.mid(QByteArrayLiteral("command 21 3 0100").size(), 2).toInt(nullptr, 16);
    QCOMPARE(volume, int(uint8_t(before.ram.at(program + PartOneVolume))) - 1);
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));

    // The window's bank, with both edits in it.
    const QByteArray edited = saveToDisk(j.files.filePath(QStringLiteral("edited.pre")));
    QCOMPARE(edited.size(), BankSize);
    QCOMPARE(programName(edited, CurrentProgram), QByteArray("Journey edit"));
    QCOMPARE(int(uint8_t(edited.at(program + PartOneVolume))), volume);
    QByteArray unedited = edited;
    unedited.replace(program, 16, before.ram.mid(program, 16));
    unedited[program + PartOneVolume] = before.ram.at(program + PartOneVolume);
    QVERIFY(unedited == before.ram);
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));

    // Programs > Save to module: the program area rewritten with the
    // window's bank (a fresh header and checksum) and the catalogue it had,
    // then copied into the RAM; the module plays on.
    QString error;
    QVERIFY2(j.chooseMenu(Menu, QStringLiteral("actionSaveProgramsToModule"), &error), qPrintable(error));
    const QList<QByteArray> stored = j.moduleCommands(storeFrames(before.flash).size());
    QVERIFY2(j.acceptBox(QStringLiteral("Info")), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    const ModuleMemories after = j.dumpMemories();
    QVERIFY(body(after.flashBank()) == body(edited));
    QVERIFY(headerAndChecksumValid(after.flashBank()));
    QVERIFY(after.flash.mid(BankSize) == emptyCatalogue());
    QVERIFY(after.ram == after.flashBank());
    QCOMPARE(programName(after.ram, CurrentProgram), QByteArray("Journey edit"));
    QCOMPARE(int(uint8_t(after.ram.at(program + PartOneVolume))), volume);
    const QString storeDifference = firstDifference(stored, storeFrames(after.flash));
    QVERIFY2(storeDifference.isEmpty(), qPrintable(storeDifference));
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));

    // The window changes again, the module does not hear of it.
    QVERIFY(typeName(QStringLiteral("Scratch")));
    QCOMPARE(shownName(QStringLiteral("Scratch")), QStringLiteral("Scratch"));
    const QByteArray scratch = saveToDisk(j.files.filePath(QStringLiteral("scratch.pre")));
    QCOMPARE(programName(scratch, CurrentProgram), QByteArray("Scratch"));
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));

    // Programs > Load from module: the program area read, then the RAM; a
    // box says "Programs loaded".
    QVERIFY2(j.chooseMenu(Menu, QStringLiteral("actionLoadProgramsFromModule"), &error), qPrintable(error));
    const QList<QByteArray> expected = readBackFrames();
    const QList<QByteArray> frames = j.moduleCommands(expected.size());
    const QString readDifference = firstDifference(frames, expected);
    QVERIFY2(readDifference.isEmpty(), qPrintable(readDifference));
    QVERIFY2(j.acceptBox(QStringLiteral("Info")), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // The window shows the module's bank again: the stored name, and the
    // bank it saves is the module's, byte for byte.
    QCOMPARE(shownName(QStringLiteral("Journey edit")), QStringLiteral("Journey edit"));
    const QByteArray readBack = saveToDisk(j.files.filePath(QStringLiteral("read-back.pre")));
    const ModuleMemories last = j.dumpMemories();
    QVERIFY(last.flash == after.flash);
    QVERIFY(last.ram == after.ram);
    QVERIFY(readBack == last.ram);

    checkQuietAndClosed();
}

void TestBankJourneys::leavesAllAsItWasForAFileOfAnotherSize()
{
    const ModuleMemories before = begin();
    QVERIFY2(before.complete(), "no main window, or no dump of the module's memories");
    const QString shown = QString::fromLatin1(programName(before.ram, CurrentProgram));
    QCOMPARE(shownName(shown), shown);

    // A bank file one byte short: Programs > Load from disk takes it in the
    // dialog, then refuses it without a box (only its log says why).
    const QString path = j.files.filePath(QStringLiteral("short.pre"));
    QVERIFY(writeFile(path, bank("S", 5).left(BankSize - 1)));
    QString error;
    QVERIFY2(j.chooseMenu(Menu, QStringLiteral("actionLoadProgramsFromDisk"), &error), qPrintable(error));
    QVERIFY2(j.answerFileDialog(QStringLiteral("Load Programs"), path), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(waitForNewEditorLine(QStringLiteral("Error file size: 65535")), qPrintable(j.editorLog.mid(logMark)));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // The module heard nothing and holds what it held; the window shows the
    // same program and saves the same bank.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    const ModuleMemories after = j.dumpMemories();
    QVERIFY(after.flash == before.flash);
    QVERIFY(after.ram == before.ram);
    QCOMPARE(shownName(shown), shown);
    const QByteArray saved = saveToDisk(j.files.filePath(QStringLiteral("unchanged.pre")));
    QVERIFY(saved == before.ram);

    checkQuietAndClosed();
}

QTEST_GUILESS_MAIN(TestBankJourneys)
#include "journeys_bank.moc"
