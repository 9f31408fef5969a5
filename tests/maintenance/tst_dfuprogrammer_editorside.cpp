// DFU flashing, the editor's side only: the console program is a stand-in
// script (dfuconsole_standin.sh) that records how it was run and what it was
// handed, and ends with the exit codes each test chooses. Nothing here says
// whether a controller would really be flashed.

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "debuglog.h"
#include "dfuprogrammer.h"
#include "dfustandin.h"
#include "filesizelimit.h"
#include "oddfileinplace.h"
#include "oddfiles.h"
#include "privatesettings.h"
#include "processio.h"
#include "scriptedprompts.h"
#include "zorsettings.h"

namespace {

const QString OptionBytes = QStringLiteral(
    "-ob RDP=0xaa BOR_LEV=0x03 WDG_SW=0x01 nRST_STOP=0x01 nRST_STDBY=0x01 WRP0=0x01 WRP1=0x01 WRP2=0x01 "
    "WRP3=0x01 WRP4=0x01 WRP5=0x01 WRP6=0x01 WRP7=0x01 WRP8=0x01 WRP9=0x01 WRP10=0x01 WRP11=0x01");

// The five command lines, in order.
const QList<QStringList> Runs = {
    {"1", "1043", "57105", "1155", OptionBytes},
    {"2", "1043", "57105", "1155", "134217728", "zor_ldr.bin"},
    {"2", "1043", "57105", "1155", "135135232", "zor_pre.bin"},
    {"2", "1043", "57105", "1155", "134479872", "zor_app.bin"},
    {"2", "1043", "57105", "1155", "134266880", "zor_sam.bin"},
};

// The four dialogs, in order: "kind|caption|filter".
const QStringList Dialogs = {
    "open|Select Loader file|STM32 Loader (*.bin)",
    "open|Select Application file|STM32 Application (*.bin)",
    "open|Select Programs file|(*.pre)",
    "open|Select SAM Firmware file|(*.bin)",
};

const QStringList SuccessLog = {
    "status: 17",     "fuse default ok", "zor_ldr.ldr ok", "zor_pre.pre ok", "zor_app.app ok",
    "zor_sam.fir ok", "",                "DFU update performed successfully ...",
};

const char *const NotFound = "DFU NOT FOUND : Error ...";

// The four images in the order of the downloads, with their flash areas:
// from the image's address to the next one's (loader 0x08000000, DSP
// firmware 0x0800C000, application 0x08040000, programs 0x080E0000), the
// programs up to the end of the 1 MiB flash (0x08100000).
struct Image
{
    const char *what, *copyName, *errorText;
    int areaSize;
};
const Image Images[] = {{"loader", "zor_ldr.bin", "zor_ldr.ldr  : Error ...", 0xC000},
                        {"programs", "zor_pre.bin", "zor_pre.pre  : Error ...", 0x20000},
                        {"application", "zor_app.bin", "zor_app.app  : Error ...", 0xA0000},
                        {"DSP firmware", "zor_sam.bin", "zor_sam.fir  : Error ...", 0x34000}};

// What the process may read and write besides the images: its own count,
// the debug lines.
constexpr qint64 IoSlack = 4096;

QByteArray makeImage(int seed, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * seed + (i >> 8) + seed) & 0xFF);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool endsWith(const QStringList &lines, const QStringList &tail)
{
    return lines.size() >= tail.size() && lines.mid(lines.size() - tail.size()) == tail;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class TestDfuProgrammerEditorSide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fullSuccess();
    void failureAtRun_data();
    void failureAtRun();
    void cancelledDialog_data();
    void cancelledDialog();
    void programMissing_data();
    void programMissing();
    void programVanishesBetweenRuns();
    void unreadableImageStartsNothing_data();
    void unreadableImageStartsNothing();
    void imageAtItsAreaLimit_data();
    void imageAtItsAreaLimit();
    void oddImageRefused_data();
    void oddImageRefused();
    void privateFolderCannotBeMade();
    void imageRemovedDuringTheRunsIsFlashedAsChosen_data();
    void imageRemovedDuringTheRunsIsFlashedAsChosen();
    void sameNamedAndStaleFilesUntouched();
    void pendingEventsBetweenRuns_data();
    void pendingEventsBetweenRuns();

private:
    DfuProgrammer::Result runProgrammer();
    void answerAll();
    void removeStandIn();

    // Where the console program belongs: beside the executable.
    static QString standInPath() { return DfuStandIn::path(); }
    QString path(const QString &name) const { return m_work->filePath(name); }
    int runsMade() const;
    QString recorded(int run, const QString &what) const;
    QStringList recordedLines(int run, const QString &what) const;
    void verifyRunsMade(int count);
    void verifyNothingLeftBehind();
    void verifyChosenFilesIntact();
    // The four dialogs were followed by one warning box, titled as the
    // procedure; its lines (three of them) go to `lines`.
    void verifyOneWarningAfterTheDialogs(QStringList *lines);

    PrivateSettings m_settings;
    QByteArray m_systemTmp;
    QString m_systemCwd;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    int m_startFolderCalls = 0;

    // The chosen files, in the order of the downloads (loader, programs,
    // application, firmware), and their contents.
    QStringList m_chosen;
    QList<QByteArray> m_contents;
};

void TestDfuProgrammerEditorSide::initTestCase()
{
    QVERIFY(m_settings.isValid());
    m_systemTmp = qgetenv("TMPDIR");
    m_systemCwd = QDir::currentPath();
}

void TestDfuProgrammerEditorSide::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    for (const char *dir : {"tmp", "record", "chosen", "start", "cwd"})
        QVERIFY(QDir(m_work->path()).mkpath(QString::fromLatin1(dir)));

    // The editor's temporary folders go where the test can see them; the
    // process's working directory is one the test watches too.
    qputenv("TMPDIR", QFile::encodeName(path("tmp")));
    qputenv("DFU_STANDIN_RECORD", QFile::encodeName(path("record")));
    qunsetenv("DFU_STANDIN_CODES");
    qunsetenv("DFU_STANDIN_CRASH");
    qunsetenv("DFU_STANDIN_VANISH");
    qunsetenv("DFU_STANDIN_REMOVE");
    QVERIFY(QDir::setCurrent(path("cwd")));

    // The stand-in where the editor looks for the console program.
    QVERIFY(DfuStandIn::install(QStringLiteral(DFU_STANDIN_SCRIPT)));

    // Four images of different sizes and contents, under names a shell would
    // take apart.
    m_chosen = QStringList{path("chosen/loader $(touch pwned).bin"), path("chosen/programs `touch pwned`.pre"),
                           path("chosen/application; touch pwned.bin"), path("chosen/sam firmware & touch pwned.bin")};
    m_contents = {makeImage(3, 49152), makeImage(5, 131072), makeImage(7, 200003), makeImage(11, 70001)};
    for (int i = 0; i < 4; ++i)
        writeFile(m_chosen[i], m_contents[i]);

    m_prompts = std::make_unique<ScriptedPrompts>();
    m_startFolderCalls = 0;
}

void TestDfuProgrammerEditorSide::cleanup()
{
    QDir::setCurrent(m_systemCwd);
    DfuStandIn::remove(m_systemTmp);
    m_work.reset();
}

DfuProgrammer::Result TestDfuProgrammerEditorSide::runProgrammer()
{
    const QString start = path("start");
    DfuProgrammer programmer(*m_prompts, nullptr, [this, start] {
        ++m_startFolderCalls;
        return start;
    });
    return programmer.run();
}

// The dialogs ask for loader, application, programs, firmware.
void TestDfuProgrammerEditorSide::answerAll()
{
    m_prompts->fileAnswers << m_chosen[0] << m_chosen[2] << m_chosen[1] << m_chosen[3];
}

void TestDfuProgrammerEditorSide::removeStandIn()
{
    QVERIFY(QDir(QFileInfo(standInPath()).path()).removeRecursively());
    QVERIFY(!QFileInfo::exists(standInPath()));
}

int TestDfuProgrammerEditorSide::runsMade() const
{
    int n = 0;
    while (QFileInfo::exists(path(QStringLiteral("record/run%1").arg(n + 1))))
        ++n;
    return n;
}

QString TestDfuProgrammerEditorSide::recorded(int run, const QString &what) const
{
    return QString::fromUtf8(readFile(path(QStringLiteral("record/run%1/%2").arg(run).arg(what)))).trimmed();
}

QStringList TestDfuProgrammerEditorSide::recordedLines(int run, const QString &what) const
{
    QString text = QString::fromUtf8(readFile(path(QStringLiteral("record/run%1/%2").arg(run).arg(what))));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The first `count` runs were made with their command lines, each in a
// private folder of its own holding only that run's copy, equal to the chosen
// file; no further run was made.
void TestDfuProgrammerEditorSide::verifyRunsMade(int count)
{
    QCOMPARE(runsMade(), count);
    const QString privateRoot = QDir(path("tmp")).canonicalPath() + QStringLiteral("/zor-dfu-");
    for (int run = 1; run <= count; ++run) {
        QCOMPARE(recordedLines(run, "args"), Runs[run - 1]);
        QCOMPARE(recorded(run, "cwd"), recorded(1, "cwd"));
        QVERIFY2(recorded(run, "cwd").startsWith(privateRoot), qPrintable(recorded(run, "cwd")));
        QCOMPARE(recorded(run, "mode"), QStringLiteral("700"));
        if (run == 1) {
            QCOMPARE(recordedLines(run, "files"), QStringList());
            QVERIFY(!QFileInfo::exists(path("record/run1/image")));
        } else {
            QCOMPARE(recordedLines(run, "files"), QStringList{Runs[run - 1].last()});
            QVERIFY2(readFile(path(QStringLiteral("record/run%1/image").arg(run))) == m_contents[run - 2],
                     qPrintable(QStringLiteral("run %1 was handed another image").arg(run)));
        }
    }
}

// No copy, no folder, nothing in the process's working directory, and no
// command hidden in a file name ran.
void TestDfuProgrammerEditorSide::verifyNothingLeftBehind()
{
    QCOMPARE(entries(path("tmp")), QStringList());
    QCOMPARE(entries(path("cwd")), QStringList());
    if (runsMade() > 0)
        QVERIFY(!QFileInfo::exists(recorded(1, "cwd")));
    QDirIterator it(m_work->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(it.next().section(QLatin1Char('/'), -1) != QLatin1String("pwned"), qPrintable(it.filePath()));
    QVERIFY(!QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath("pwned")));
}

void TestDfuProgrammerEditorSide::verifyChosenFilesIntact()
{
    for (int i = 0; i < 4; ++i)
        QVERIFY2(readFile(m_chosen[i]) == m_contents[i], qPrintable(m_chosen[i]));
}

void TestDfuProgrammerEditorSide::verifyOneWarningAfterTheDialogs(QStringList *lines)
{
    QCOMPARE(m_prompts->summary().mid(0, 4), Dialogs);
    QCOMPARE(m_prompts->shown.size(), 5);
    const ScriptedPrompts::Shown &warning = m_prompts->shown.last();
    QCOMPARE(warning.kind, ScriptedPrompts::Warning);
    QCOMPARE(warning.title, QStringLiteral("DFU Programming"));
    *lines = warning.text.split(QLatin1Char('\n'));
    QCOMPARE(lines->size(), 3);
}

void TestDfuProgrammerEditorSide::fullSuccess()
{
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    answerAll();
    DebugLog log;

    QCOMPARE(runProgrammer(), DfuProgrammer::Succeeded);

    QCOMPARE(m_prompts->summary(), Dialogs);
    for (const ScriptedPrompts::Shown &s : m_prompts->shown)
        QCOMPARE(s.dir, path("start"));
    QCOMPARE(m_startFolderCalls, 4);
    QCOMPARE(log.lines(), SuccessLog);
    verifyRunsMade(5);
    verifyNothingLeftBehind();
    verifyChosenFilesIntact();
    // The DFU dialogs store no folder.
    QCOMPARE(ZorSettings::searchPath(), QString());
    QVERIFY(!PrivateSettings::editor().contains("searchPath"));
}

void TestDfuProgrammerEditorSide::failureAtRun_data()
{
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QByteArray>("crash");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QStringList>("log");

    const QStringList fuseOk = {"status: 17", "fuse default ok"};
    QTest::newRow("option bytes end with 18") << QByteArray("18") << QByteArray() << 1
                                              << QStringList{"status: 18", "fuse  : Error ..."};
    QTest::newRow("option bytes end with 0") << QByteArray("0") << QByteArray() << 1
                                             << QStringList{"status: 0", "fuse  : Error ..."};
    QTest::newRow("option bytes crash")
        << QByteArray("17") << QByteArray("1") << 1
        << QStringList{"DFU console program crashed", "status: -1", "fuse  : Error ..."};
    QTest::newRow("loader ends with 17") << QByteArray("17 17") << QByteArray() << 2
                                         << fuseOk + QStringList{"zor_ldr.ldr  : Error ..."};
    QTest::newRow("programs end with 17") << QByteArray("17 18 17") << QByteArray() << 3
                                          << fuseOk + QStringList{"zor_ldr.ldr ok", "zor_pre.pre  : Error ..."};
    QTest::newRow("programs crash")
        << QByteArray("17 18 18") << QByteArray("3") << 3
        << fuseOk + QStringList{"zor_ldr.ldr ok", "DFU console program crashed", "zor_pre.pre  : Error ..."};
    QTest::newRow("application ends with 0")
        << QByteArray("17 18 18 0") << QByteArray() << 4
        << fuseOk + QStringList{"zor_ldr.ldr ok", "zor_pre.pre ok", "zor_app.app  : Error ..."};
    QTest::newRow("firmware ends with 1")
        << QByteArray("17 18 18 18 1") << QByteArray() << 5
        << fuseOk + QStringList{"zor_ldr.ldr ok", "zor_pre.pre ok", "zor_app.app ok", "zor_sam.fir  : Error ..."};
}

void TestDfuProgrammerEditorSide::failureAtRun()
{
    QFETCH(QByteArray, codes);
    QFETCH(QByteArray, crash);
    QFETCH(int, runs);
    QFETCH(QStringList, log);
    qputenv("DFU_STANDIN_CODES", codes);
    if (!crash.isEmpty())
        qputenv("DFU_STANDIN_CRASH", crash);
    answerAll();
    DebugLog debugLog;

    QCOMPARE(runProgrammer(), DfuProgrammer::Failed);

    QCOMPARE(debugLog.lines(), log);
    verifyRunsMade(runs);
    verifyNothingLeftBehind();
    verifyChosenFilesIntact();
}

void TestDfuProgrammerEditorSide::cancelledDialog_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("answer");

    const QString missing = QStringLiteral("chosen/missing.bin");
    for (int dialog = 1; dialog <= 4; ++dialog) {
        QTest::addRow("dialog %d cancelled", dialog) << dialog << QString();
        QTest::addRow("dialog %d names a missing file", dialog) << dialog << missing;
        QTest::addRow("dialog %d names a folder", dialog) << dialog << QStringLiteral("chosen");
    }
}

void TestDfuProgrammerEditorSide::cancelledDialog()
{
    QFETCH(int, dialog);
    QFETCH(QString, answer);
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    const QStringList inDialogOrder = {m_chosen[0], m_chosen[2], m_chosen[1], m_chosen[3]};
    for (int i = 1; i < dialog; ++i)
        m_prompts->fileAnswers << inDialogOrder[i - 1];
    m_prompts->fileAnswers << (answer.isEmpty() ? answer : path(answer));
    for (int i = dialog; i < 4; ++i)
        m_prompts->fileAnswers << inDialogOrder[i];
    DebugLog log;

    QCOMPARE(runProgrammer(), DfuProgrammer::Cancelled);

    QCOMPARE(m_prompts->summary(), Dialogs.mid(0, dialog));
    QCOMPARE(log.lines(), QStringList());
    verifyRunsMade(0);
    verifyNothingLeftBehind();
    verifyChosenFilesIntact();
}

void TestDfuProgrammerEditorSide::programMissing_data()
{
    QTest::addColumn<bool>("inWorkingDirectory");
    QTest::addColumn<bool>("notExecutable");
    QTest::newRow("nowhere") << false << false;
    // Only beside the executable counts, never the current folder.
    QTest::newRow("only in the working directory") << true << false;
    QTest::newRow("there but not executable") << false << true;
}

// Without a console program to run, no image is read or copied: the
// process reads and writes less than the smallest image.
void TestDfuProgrammerEditorSide::programMissing()
{
    QFETCH(bool, inWorkingDirectory);
    QFETCH(bool, notExecutable);
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    if (inWorkingDirectory) {
        QVERIFY(QDir().mkpath(path("cwd/dfu")));
        QVERIFY(QFile::copy(standInPath(), path("cwd/dfu/DFUConsole.exe")));
    }
    if (notExecutable)
        QVERIFY(QFile::setPermissions(standInPath(), QFile::ReadOwner | QFile::WriteOwner));
    else
        removeStandIn();
    answerAll();
    DebugLog log;

    const ProcessIo before = ProcessIo::now();
    QCOMPARE(runProgrammer(), DfuProgrammer::NotFound);
    const ProcessIo after = ProcessIo::now();

    QCOMPARE(m_prompts->summary(), Dialogs);
    QCOMPARE(log.lines(), QStringList{NotFound});
    QVERIFY(before.isValid() && after.isValid());
    QVERIFY2(after.read - before.read < IoSlack, qPrintable(QString::number(after.read - before.read)));
    QVERIFY2(after.written - before.written < IoSlack, qPrintable(QString::number(after.written - before.written)));
    verifyRunsMade(0);
    if (inWorkingDirectory)
        QVERIFY(QDir(path("cwd/dfu")).removeRecursively());
    verifyNothingLeftBehind();
    verifyChosenFilesIntact();
}

// The console program disappears after the loader: the programs run cannot
// start, and its copy goes with the private folder.
void TestDfuProgrammerEditorSide::programVanishesBetweenRuns()
{
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    qputenv("DFU_STANDIN_VANISH", "2");
    answerAll();
    DebugLog log;

    QCOMPARE(runProgrammer(), DfuProgrammer::NotFound);

    QCOMPARE(log.lines(), (QStringList{"status: 17", "fuse default ok", "zor_ldr.ldr ok", NotFound}));
    verifyRunsMade(2);
    verifyNothingLeftBehind();
    verifyChosenFilesIntact();
}

// An image that cannot be copied, whichever it is (removed after its dialog,
// or its copy cut short by a full disk): every copy is made before the first
// run, so nothing at all is run, not even the option bytes, and the user is
// told which file, where it failed and what to do: the file that is gone, or
// the temporary folder that cannot take the copy.
void TestDfuProgrammerEditorSide::unreadableImageStartsNothing_data()
{
    QTest::addColumn<int>("image");    // in the order of the downloads
    QTest::addColumn<bool>("removed"); // else its copy cannot be written
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("copyName");
    QTest::addColumn<QString>("errorText");

    const Image *images = Images;
    for (int i = 0; i < 4; ++i) {
        // The firmware is chosen last: it cannot go after its own dialog.
        if (i != 3)
            QTest::addRow("%s removed after its dialog", images[i].what)
                << i << true << images[i].what << images[i].copyName << images[i].errorText;
        QTest::addRow("%s copy cut short", images[i].what)
            << i << false << images[i].what << images[i].copyName << images[i].errorText;
    }
}

void TestDfuProgrammerEditorSide::unreadableImageStartsNothing()
{
    QFETCH(int, image);
    QFETCH(bool, removed);
    QFETCH(QString, what);
    QFETCH(QString, copyName);
    QFETCH(QString, errorText);
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    answerAll();
    std::unique_ptr<FileSizeLimit> limit;
    if (removed) {
        // Gone while the last dialog is open (a stick pulled out).
        m_prompts->onShown = [this, image](const ScriptedPrompts::Shown &s) {
            if (s.title == QLatin1String("Select SAM Firmware file"))
                QVERIFY(QFile::remove(m_chosen[image]));
        };
        m_contents[image] = QByteArray("<missing>");
    } else {
        // Only this image, as large as its area, is larger than a file may
        // grow; the others are small.
        for (int i = 0; i < 4; ++i) {
            m_contents[i] = makeImage(13 + i, i == image ? Images[i].areaSize : 4096);
            writeFile(m_chosen[i], m_contents[i]);
        }
        limit = std::make_unique<FileSizeLimit>(Images[image].areaSize / 2);
        QVERIFY(limit->isSet());
    }
    DebugLog log;

    const DfuProgrammer::Result result = runProgrammer();
    limit.reset();

    QCOMPARE(result, DfuProgrammer::Failed);
    QCOMPARE(log.lines(), (QStringList{QStringLiteral("DFU: cannot copy %1 to %2")
                                           .arg(QDir::toNativeSeparators(m_chosen[image]), copyName),
                                       errorText}));
    verifyRunsMade(0);
    // The dialogs, then one warning that names the file or the folder, the
    // cause and the way on.
    QStringList lines;
    verifyOneWarningAfterTheDialogs(&lines);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lines[0], QStringLiteral("The %1 file cannot be copied; nothing was programmed.").arg(what));
    if (removed) {
        QCOMPARE(lines[1], QDir::toNativeSeparators(m_chosen[image]) + QStringLiteral(": the file is no longer there"));
    } else {
        const QString folder = QDir::toNativeSeparators(QFileInfo(path("tmp")).canonicalFilePath());
        QCOMPARE(lines[1], QStringLiteral("%1: only %2 of its %3 bytes could be written")
                               .arg(folder)
                               .arg(Images[image].areaSize / 2)
                               .arg(Images[image].areaSize));
    }
    QCOMPARE(lines[2], QStringLiteral("Check that the file can be read and that the temporary folder has room "
                                      "for it, then start DFU Programming again."));
    verifyNothingLeftBehind();
    verifyChosenFilesIntact();
}

// Each image is taken up to the size of its flash area, and refused one byte
// past it with a box that names the area, before anything is copied or run.
void TestDfuProgrammerEditorSide::imageAtItsAreaLimit_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("extra");
    for (int i = 0; i < 4; ++i) {
        QTest::addRow("%s as large as its area", Images[i].what) << i << 0;
        QTest::addRow("%s one byte larger", Images[i].what) << i << 1;
    }
}

void TestDfuProgrammerEditorSide::imageAtItsAreaLimit()
{
    QFETCH(int, image);
    QFETCH(int, extra);
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    m_contents[image] = makeImage(17, Images[image].areaSize + extra);
    writeFile(m_chosen[image], m_contents[image]);
    answerAll();
    DebugLog log;

    const DfuProgrammer::Result result = runProgrammer();

    verifyChosenFilesIntact();
    if (extra == 0) {
        QCOMPARE(result, DfuProgrammer::Succeeded);
        QCOMPARE(log.lines(), SuccessLog);
        QCOMPARE(m_prompts->summary(), Dialogs);
        verifyRunsMade(5);
        verifyNothingLeftBehind();
        return;
    }
    QCOMPARE(result, DfuProgrammer::Failed);
    verifyRunsMade(0);
    verifyNothingLeftBehind();
    QCOMPARE(m_prompts->summary().mid(0, 4), Dialogs);
    QCOMPARE(m_prompts->shown.size(), 5);
    const QString what = QString::fromLatin1(Images[image].what);
    QCOMPARE(m_prompts->summary().last(),
             QStringLiteral("warning|DFU Programming|The %1 file cannot be copied; nothing was programmed.\n"
                            "%2: larger than the %3 bytes of the %1 area\n"
                            "Choose the %1 image, then start DFU Programming again.")
                 .arg(what, QDir::toNativeSeparators(m_chosen[image]))
                 .arg(Images[image].areaSize));
    QVERIFY2(endsWith(log.lines(), QStringList{QStringLiteral("DFU: cannot copy %1 to %2")
                                                  .arg(QDir::toNativeSeparators(m_chosen[image]),
                                                       QString::fromLatin1(Images[image].copyName)),
                                              QString::fromLatin1(Images[image].errorText)}),
             qPrintable(log.lines().join(QLatin1Char('\n'))));
}

// Odd files as an image: files that report 0 bytes and hold more
// (/proc/self/pagemap, far more than any area; /proc/self/environ, a few
// KiB), a 2 GiB sparse file, and a pipe, a folder or /dev/zero (a link to
// it) put in a chosen file's place once the dialogs are over (for the images
// chosen before the last dialog). Each is refused with a box naming it and its cause, after no more
// than its area's size and one byte was read of it; nothing is copied of it,
// nothing is run, the pipe is never opened.
void TestDfuProgrammerEditorSide::oddImageRefused_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("reason");  // how the box's second line ends (a pattern)
    QTest::addColumn<QString>("wayOn");   // the box's last line

    for (int i = 0; i < 4; ++i) {
        const QString larger = QStringLiteral("larger than the %1 bytes of the %2 area")
                                   .arg(Images[i].areaSize)
                                   .arg(QString::fromLatin1(Images[i].what));
        const QString notData = QStringLiteral("not a file of data \\(a folder, a pipe or a device\\)");
        const QString choose =
            QStringLiteral("Choose the %1 image, then start DFU Programming again.").arg(Images[i].what);
        const QString check = QStringLiteral("Check that the file can be read and that the temporary folder has "
                                             "room for it, then start DFU Programming again.");
        // The system refuses reads of it that are not whole 8-byte entries,
        // such as the one byte past the area.
        QTest::addRow("%s: /proc/self/pagemap", Images[i].what)
            << i << "/proc/self/pagemap" << "it cannot be read \\(.+\\)" << check;
        QTest::addRow("%s: /proc/self/environ", Images[i].what)
            << i << "/proc/self/environ" << "it gave [0-9]+ bytes where it reports 0" << choose;
        QTest::addRow("%s: 2 GiB sparse file", Images[i].what) << i << "sparse" << larger << choose;
        if (i == 3)
            continue;  // chosen in the last dialog: nothing comes after it
        QTest::addRow("%s: pipe put in its place", Images[i].what) << i << "pipe" << notData << choose;
        QTest::addRow("%s: folder put in its place", Images[i].what) << i << "folder" << notData << choose;
        QTest::addRow("%s: /dev/zero put in its place", Images[i].what) << i << "device" << notData << choose;
    }
}

void TestDfuProgrammerEditorSide::oddImageRefused()
{
    QFETCH(int, image);
    QFETCH(QString, odd);
    QFETCH(QString, reason);
    QFETCH(QString, wayOn);
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");

    std::unique_ptr<OddFiles::FifoWatch> watch;
    if (odd.startsWith(QLatin1Char('/'))) {
        m_chosen[image] = odd;
    } else if (odd == QLatin1String("sparse")) {
        m_chosen[image] = OddFiles::make(OddFiles::Kind::Sparse2GiB, path("chosen"), QStringLiteral("sparse.bin"));
        QVERIFY(!m_chosen[image].isEmpty());
    } else {
        // Put in the chosen file's place while the last dialog is open (the
        // device as a link of the file's name).
        const QString chosen = m_chosen[image];
        m_prompts->onShown = [&watch, odd, chosen](const ScriptedPrompts::Shown &shown) {
            if (shown.title == QLatin1String("Select SAM Firmware file"))
                QVERIFY(putOddFileInPlace(odd, chosen, watch));
        };
    }
    answerAll();
    qint64 before = 0;  // the images copied before this one
    for (int i = 0; i < image; ++i)
        before += m_contents[i].size();
    DebugLog log;

    DfuProgrammer::Result result;
    ProcessIo io[2];
    {
        // Should a file be copied whole after all, it stops here rather
        // than fill the disk.
        FileSizeLimit limit(16 << 20);
        QVERIFY(limit.isSet());
        io[0] = ProcessIo::now();
        result = runProgrammer();
        io[1] = ProcessIo::now();
    }

    QVERIFY2(!watch || !watch->opened(), "the pipe was opened");
    watch.reset();
    QCOMPARE(result, DfuProgrammer::Failed);
    verifyRunsMade(0);
    // Read: the images before it and their copies, then at most one byte
    // past this one's area. Written: the copies of the images before it.
    QVERIFY(io[0].isValid() && io[1].isValid());
    const qint64 read = io[1].read - io[0].read;
    const qint64 written = io[1].written - io[0].written;
    QVERIFY2(read <= 2 * before + Images[image].areaSize + 1 + IoSlack, qPrintable(QString::number(read)));
    QVERIFY2(written <= before + IoSlack, qPrintable(QString::number(written)));

    QStringList lines;
    verifyOneWarningAfterTheDialogs(&lines);
    if (QTest::currentTestFailed())
        return;
    const QString what = QString::fromLatin1(Images[image].what);
    const QString native = QDir::toNativeSeparators(m_chosen[image]);
    QCOMPARE(lines[0], QStringLiteral("The %1 file cannot be copied; nothing was programmed.").arg(what));
    QVERIFY2(lines[1].startsWith(native + QStringLiteral(": "))
                 && QRegularExpression(QStringLiteral("^%1: %2$").arg(QRegularExpression::escape(native), reason))
                        .match(lines[1])
                        .hasMatch(),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], wayOn);
    QVERIFY2(endsWith(log.lines(), QStringList{QStringLiteral("DFU: cannot copy %1 to %2")
                                                  .arg(native, QString::fromLatin1(Images[image].copyName)),
                                              QString::fromLatin1(Images[image].errorText)}),
             qPrintable(log.lines().join(QLatin1Char('\n'))));
    QCOMPARE(log.matching(QStringLiteral("status:")), QStringList());

    // Nothing left in the temporary folder; the other chosen files as they were.
    QCOMPARE(entries(path("tmp")), QStringList());
    for (int i = 0; i < 4; ++i) {
        if (i != image)
            QVERIFY2(readFile(m_chosen[i]) == m_contents[i], qPrintable(m_chosen[i]));
    }
}

// The private folder cannot be made where the temporary files go (here the
// temporary folder is a file): the same box as for an image that cannot be
// copied, naming the folder, and nothing is run.
void TestDfuProgrammerEditorSide::privateFolderCannotBeMade()
{
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    QVERIFY(QDir(path("tmp")).removeRecursively());
    writeFile(path("tmp"), "not a folder");
    answerAll();
    DebugLog log;

    QCOMPARE(runProgrammer(), DfuProgrammer::Failed);

    verifyRunsMade(0);
    QStringList lines;
    verifyOneWarningAfterTheDialogs(&lines);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lines[0], QStringLiteral("The images cannot be copied; nothing was programmed."));
    const QString folder = QDir::toNativeSeparators(QFileInfo(path("tmp")).canonicalFilePath());
    QVERIFY2(lines[1].startsWith(folder + QStringLiteral(": no private folder can be made here")),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("Check that the temporary folder can be written and has room for the "
                                      "images, then start DFU Programming again."));
    QCOMPARE(log.matching(QStringLiteral("status:")), QStringList());
    QCOMPARE(readFile(path("tmp")), QByteArray("not a folder"));
    QCOMPARE(entries(path("cwd")), QStringList());
    verifyChosenFilesIntact();
}

// A chosen image removed once the procedure has started: the runs are handed
// the copies made before the first run, equal to what was chosen.
void TestDfuProgrammerEditorSide::imageRemovedDuringTheRunsIsFlashedAsChosen_data()
{
    QTest::addColumn<int>("image");
    QTest::newRow("loader") << 0;
    QTest::newRow("firmware") << 3;
}

void TestDfuProgrammerEditorSide::imageRemovedDuringTheRunsIsFlashedAsChosen()
{
    QFETCH(int, image);
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    qputenv("DFU_STANDIN_REMOVE", QFile::encodeName(m_chosen[image]));
    answerAll();
    DebugLog log;

    QCOMPARE(runProgrammer(), DfuProgrammer::Succeeded);

    QCOMPARE(log.lines(), SuccessLog);
    QCOMPARE(m_prompts->summary(), Dialogs);
    verifyRunsMade(5);
    QVERIFY(!QFileInfo::exists(m_chosen[image]));
    m_contents[image] = QByteArray("<missing>");
    verifyNothingLeftBehind();
    verifyChosenFilesIntact();
}

// Chosen files that carry the copies' names, and old files of those names in
// the working directory and beside the console program: none is deleted or
// changed, and the program is handed the chosen contents, never an old file.
void TestDfuProgrammerEditorSide::sameNamedAndStaleFilesUntouched()
{
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    const QStringList names = {"zor_ldr.bin", "zor_pre.bin", "zor_app.bin", "zor_sam.bin"};
    const QString programFolder = QFileInfo(standInPath()).path();
    QStringList stale;
    for (int i = 0; i < 4; ++i) {
        m_chosen[i] = path("chosen/") + names[i];
        writeFile(m_chosen[i], m_contents[i]);
        stale << path("cwd/") + names[i] << programFolder + QLatin1Char('/') + names[i];
    }
    for (const QString &file : stale)
        writeFile(file, "an image left from an earlier update");
    answerAll();
    DebugLog log;

    QCOMPARE(runProgrammer(), DfuProgrammer::Succeeded);

    QCOMPARE(log.lines(), SuccessLog);
    verifyRunsMade(5);
    verifyChosenFilesIntact();
    for (const QString &file : stale)
        QCOMPARE(readFile(file), QByteArray("an image left from an earlier update"));
    QCOMPARE(entries(path("tmp")), QStringList());
}

void TestDfuProgrammerEditorSide::pendingEventsBetweenRuns_data()
{
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QList<int>>("deliveries");

    // The number of runs made when each posted event was delivered: once
    // after every successful run, once more at the end of a full update.
    QTest::newRow("full update") << QByteArray("17 18 18 18 18") << QList<int>{1, 2, 3, 4, 5, 5};
    QTest::newRow("programs fail") << QByteArray("17 18 0") << QList<int>{1, 2};
    QTest::newRow("option bytes fail") << QByteArray("18") << QList<int>{};
}

void TestDfuProgrammerEditorSide::pendingEventsBetweenRuns()
{
    QFETCH(QByteArray, codes);
    QFETCH(QList<int>, deliveries);
    qputenv("DFU_STANDIN_CODES", codes);
    answerAll();

    // An event waiting in the queue; each delivery posts the next one.
    QList<int> delivered;
    bool running = true;
    std::function<void()> post = [&] {
        QMetaObject::invokeMethod(
            this,
            [&] {
                if (!running)
                    return;
                delivered << runsMade();
                post();
            },
            Qt::QueuedConnection);
    };
    post();

    runProgrammer();
    running = false;
    // The last posted event goes before the locals it refers to.
    QCoreApplication::processEvents();
    QCOMPARE(delivered, deliveries);
}

QTEST_GUILESS_MAIN(TestDfuProgrammerEditorSide)
#include "tst_dfuprogrammer_editorside.moc"
