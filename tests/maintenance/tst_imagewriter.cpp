// Image writes over MIDI against the in-process simulated module with its
// memories: what is refused before anything reaches the module, the file
// checks that read only what they examine, the writes and the restart that
// follows them, the ports of the loader, the countdown and the reconnection.
// What was checked is what is written, whatever the file does afterwards;
// a module that reports areas larger than the controller's flash has no
// more than the flash read of a file.

#include <QtTest>

#include <QBuffer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "debuglog.h"
#include "imageoperation.h"
#include "imagewriter.h"
#include "memoryrig.h"
#include "misreportingfiles.h"
#include "moduleinfo.h"
#include "oddfiles.h"
#include "modulecommands.h"
#include "privatesettings.h"
#include "reconnectcountdown.h"
#include "recordingwindow.h"
#include "scriptedprompts.h"
#include "testimages.h"
#include "zorsettings.h"

namespace {

// Held as int because the test tables carry the operation in an int column and hand it unchanged
// to ImageWriter::write().
constexpr int App = int(ImageOperation::WriteApplication);
constexpr int Loader = int(ImageOperation::WriteLoader);
constexpr int Firmware = int(ImageOperation::WriteSamFirmware);
constexpr int Pcm = int(ImageOperation::WritePcm);
constexpr int Parameters = int(ImageOperation::WriteParameters);

// The DSP-flash address of PCM and parameter images.
constexpr uint32_t DspImageAddress = 0x80000;

// Kind and title of a warning as ScriptedPrompts::summary() joins them. A test appends only the
// text, so an expected entry reads "warning|Warning|Invalid file".
const QString Warning = QStringLiteral("warning|Warning|");

// Payload bytes as lowercase pairs with a space between them, so that a failed comparison prints
// readable text: the single byte 0xA5 gives "a5".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// An identification block with the sizes of the loader, DSP firmware and
// application areas replaced by `size`.
QByteArray withAreaSizes(QByteArray info, uint32_t size)
{
    // The fields are patched in the raw bytes at their offsets in TModuleInfo, so the block must
    // reach past the last of the three. `info` is taken by value, which leaves the caller's block
    // as it was.
    for (int at : {int(offsetof(TModuleInfo, LoaderSize)), int(offsetof(TModuleInfo, SamSize)),
                   int(offsetof(TModuleInfo, AppSize))}) {
        // Least significant byte first: a size of 0x00100000 is stored as 00 00 10 00.
        for (int i = 0; i < 4; ++i)
            info[at + i] = char((size >> (8 * i)) & 0xFF);
    }
    return info;
}

} // namespace

// Each test queues the answers a user would give in `prompts`, runs ImageWriter against the
// simulated module in `rig`, and then compares three records: the prompts shown, the events of the
// window and the commands or memory contents of the module. init() builds these objects anew for
// each data row, so queued answers, handlers and logs don't carry over. Only the settings location
// outlives a row, and its contents are cleared.
class TestImageWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void checksReadOnlyWhatTheyExamine_data();
    void checksReadOnlyWhatTheyExamine();
    void controllerImageAtItsAreaSize_data();
    void controllerImageAtItsAreaSize();
    void imageWrittenAsChecked_data();
    void imageWrittenAsChecked();
    void areasBoundedByTheControllerFlash_data();
    void areasBoundedByTheControllerFlash();
    void dspImageWrittenThenModuleRestarted_data();
    void dspImageWrittenThenModuleRestarted();
    void invalidDspImageRefusedByItsWriter();
    void failedWriteHandsTheWindowBack();
    void applicationWrittenOnTheChosenPorts_data();
    void applicationWrittenOnTheChosenPorts();
    void applicationWithoutChooserUsesTheSearchedPorts();
    void portSearch_data();
    void portSearch();
    void countdownShowsFifteenToZeroAndEndsOnTheSixteenthTick();
    void reconnection_data();
    void reconnection();
    void criticalQuestion_data();
    void criticalQuestion();

private:
    // A new writer for each call, tied to the link, the prompts and the window of the current row.
    // It can be used only between init() and cleanup(), while those objects exist.
    ImageWriter writer() { return ImageWriter(rig->link, *prompts, window->services()); }
    // Writes `content` into the temporary folder of the row and returns its path, or an empty
    // string when the file could not be written.
    QString file(const QString &name, const QByteArray &content);
    // The commands the module logged since the last clearLog(), in the order in which they
    // arrived; tests rely on that order for first() and last().
    QList<SimulatedModule::Command> sent() { return rig->module().commands(); }
    // The controller-flash areas the images go to.
    QByteArray flashAreas() const;

    // A direct member, unlike the pointers below: one settings location serves the whole run, and
    // init() empties it between rows.
    PrivateSettings settingsDir;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MemoryRig> rig;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<RecordingWindow> window;
};

void TestImageWriter::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // without a valid settings location of its own.
    QVERIFY(settingsDir.isValid());
}

void TestImageWriter::init()
{
    // Rows leave a search path or MIDI ports behind. Without the clearing, a row that expects an
    // empty search path or the default ports would see those of an earlier one.
    PrivateSettings::editor().clear();
    dir = std::make_unique<QTemporaryDir>();
    rig = std::make_unique<MemoryRig>();
    QVERIFY(rig->attached);
    // The loader identifies itself like the application.
    SimulatedMemories *memories = &rig->memories;
    // An application write identifies the module again after sending it into its loader, and this
    // handler answers then too. The pointer captured belongs to the same rig as the module, so
    // both go together.
    rig->module().setHandler(ComIdentify, [memories](const SimulatedModule::Command &) {
        return SimulatedModule::Answer::ack(memories->moduleInfo());
    });
    // Drops whatever was logged while the rig was attached, so that an empty sent() means the
    // writer itself sent nothing.
    rig->module().clearLog();
    prompts = std::make_unique<ScriptedPrompts>();
    window = std::make_unique<RecordingWindow>();
}

// Takes the objects down in the reverse order of their creation. The window goes first because
// followLink() may have tied it to the link and the prompts.
void TestImageWriter::cleanup()
{
    window.reset();
    prompts.reset();
    rig.reset();
    dir.reset();
}

QString TestImageWriter::file(const QString &name, const QByteArray &content)
{
    const QString path = dir->filePath(name);
    if (!TestImages::writeFile(path, content))
        return QString();
    return path;
}

// The three areas in one array, loader, DSP firmware, application, so that a single comparison
// before and after a write covers them together. Sizes come from the simulated layout, not from
// what the module reports, which a test may have altered.
QByteArray TestImageWriter::flashAreas() const
{
    const SimulatedMemories::Layout &l = rig->memories.layout();
    QByteArray bytes;
    for (const SimulatedMemories::Area &a : {l.loader, l.sam, l.app})
        bytes += rig->memories.flashAt(a.address, a.size);
    return bytes;
}

void TestImageWriter::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("fileKind");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("filter");
    // What follows the file dialog.
    QTest::addColumn<QStringList>("after");
    // The folder of the picked file is remembered as soon as an existing path was picked, even if
    // the file is then refused. A missing file, a cancelled dialog or a closed link leaves the
    // setting empty.
    QTest::addColumn<bool>("searchPathStored");

    const QString appFilter = QStringLiteral("Application (*.bin)");
    // A valid image is queued here, so the closed link is the only reason for the refusal; the
    // file dialog isn't reached.
    QTest::newRow("not connected") << false << "application" << App << appFilter << QStringList() << false;
    QTest::newRow("cancelled") << true << "cancel" << App << appFilter << QStringList() << false;
    // A path that doesn't exist is treated like a cancelled dialog: no warning follows, unlike the
    // folder below, which exists but can't be opened.
    QTest::newRow("missing file") << true << "missing" << App << appFilter << QStringList() << false;
    QTest::newRow("a folder") << true << "folder" << App << appFilter << QStringList{Warning + "Cannot open file"}
                              << true;
    QTest::newRow("empty application") << true << "empty" << App << appFilter
                                       << QStringList{Warning + "Invalid file"} << true;
    QTest::newRow("bad digest") << true << "badDigest" << App << appFilter << QStringList{Warning + "Invalid file"}
                                << true;
    // Both images are intact. These two rows show that the kind of an image has to agree with the
    // operation, in either direction.
    QTest::newRow("loader offered as application") << true << "loader" << App << appFilter
                                                   << QStringList{Warning + "Invalid file"} << true;
    QTest::newRow("application offered as loader") << true << "application" << Loader << "Loader (*.bin)"
                                                   << QStringList{Warning + "Invalid file"} << true;
    QTest::newRow("application larger than its area") << true << "tooLarge" << App << appFilter
                                                       << QStringList{Warning + "Invalid file"} << true;
    QTest::newRow("empty PCM") << true << "empty" << Pcm << "PCM (*.PCM *.pcm)"
                               << QStringList{Warning + "Invalid file"} << true;
    QTest::newRow("empty parameters") << true << "empty" << Parameters << "Parameters (*.PAR *.par)"
                                      << QStringList{Warning + "Invalid file"} << true;
    QTest::newRow("empty firmware") << true << "empty" << Firmware << "DSP firmware (*.bin)"
                                    << QStringList{Warning + "Invalid file"} << true;
}

void TestImageWriter::refusedBeforeAnythingIsSent()
{
    QFETCH(bool, connected);
    QFETCH(QString, fileKind);
    QFETCH(int, operation);
    QFETCH(QString, filter);
    QFETCH(QStringList, after);
    QFETCH(bool, searchPathStored);

    if (!connected)
        rig->link.closePorts();

    // Stays null for "cancel", which is how the scripted dialog reports that nothing was picked.
    QString answer;
    if (fileKind == "application") {
        answer = file("app.bin", TestImages::controllerImage(TestImages::Controller::Application, 4096));
    } else if (fileKind == "missing") {
        answer = dir->filePath("gone.bin");
    } else if (fileKind == "folder") {
        QVERIFY(QDir(dir->path()).mkdir("images.bin"));
        answer = dir->filePath("images.bin");
    } else if (fileKind == "empty") {
        answer = file("empty.bin", QByteArray());
    } else if (fileKind == "badDigest") {
        // One bit of byte 1000 is flipped after the image was built, so its length and kind are
        // still right and only the content disagrees with the digest.
        QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, 4096);
        image[1000] = char(image[1000] ^ 0x01);
        answer = file("damaged.bin", image);
    } else if (fileKind == "loader") {
        answer = file("loader.bin", TestImages::controllerImage(TestImages::Controller::Loader, 4096));
    } else if (fileKind == "tooLarge") {
        // The size is taken from what the module reported when it was attached, so the file
        // exceeds the limit the writer itself works with.
        answer = file("big.bin", TestImages::controllerImage(TestImages::Controller::Application,
                                                             int(gModuleInfo.AppSize) + 4));
    }
    prompts->fileAnswers.enqueue(answer);

    QVERIFY(!writer().write(QStringLiteral("Load file"), filter, operation, true));

    // Without a connection the warning comes in place of the file dialog; with one, the dialog
    // comes first and the entries of the row follow it.
    QStringList expected;
    if (connected)
        expected << QStringLiteral("open|Load file|") + filter;
    else
        expected << Warning + "Module not connected";
    expected << after;
    QCOMPARE(prompts->summary(), expected);
    // Every prompt must belong to the window; with another parent it would not be modal to it.
    for (const ScriptedPrompts::Shown &s : prompts->shown)
        QCOMPARE(s.parent, &window->widget);
    // Only a connected row has the file dialog as its first prompt. Nothing is stored yet, so it
    // opens in the folder the window supplies.
    if (connected)
        QCOMPARE(prompts->shown[0].dir, window->startFolder);

    QVERIFY2(sent().isEmpty(), qPrintable(QString::number(sent().size()) + " commands sent"));
    // No events and an enabled widget together mean the refusal came before the progress dialog
    // was opened, so there was nothing to hand back.
    QVERIFY(window->events.isEmpty());
    QVERIFY(window->widget.isEnabled());
    // For the folder row this is the directory that contains "images.bin", not "images.bin"
    // itself, since QFileInfo::path() leaves off the last component.
    QCOMPARE(ZorSettings::searchPath(), searchPathStored ? QFileInfo(answer).path() : QString());
}

void TestImageWriter::checksReadOnlyWhatTheyExamine_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("wholeFile");

    QTest::newRow("PCM") << Pcm << false;
    QTest::newRow("parameters") << Parameters << false;
    QTest::newRow("DSP firmware") << Firmware << false;
    // The digest covers the image, so an application can be judged only after all of it was read.
    // The other three rows need no more than the size and proof that the file isn't empty.
    QTest::newRow("application") << App << true;
}

void TestImageWriter::checksReadOnlyWhatTheyExamine()
{
    QFETCH(int, operation);
    QFETCH(bool, wholeFile);

    // A PCM or parameter image of 8 MB, DSP firmware filling its area, or an
    // application filling a good part of its area.
    const QString path = dir->filePath("image");
    qint64 size = 0;
    if (wholeFile) {
        const QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, 200000);
        QVERIFY(TestImages::writeFile(path, image));
        size = image.size();
    } else {
        size = operation == Firmware ? qint64(gModuleInfo.SamSize) : 8 * 1024 * 1024;
        // A reported firmware area of zero would produce an empty file, and the check would then
        // fail for an unrelated reason.
        QVERIFY(size > 0);
        QVERIFY(TestImages::writeBankFile(path, size));
    }

    OddFiles::CountingFile f(path);
    // Unbuffered, because QIODevice would otherwise fetch a whole block for a request of one byte,
    // and the count would show the read-ahead instead of what the check asked for.
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QVERIFY(ImageWriter::acceptable(f, operation, rig->link));
    // Equality also rules out a second pass: reading the 200000-byte image twice would count
    // 400000. For the other operations a single byte is enough to show that the file has content.
    if (wholeFile)
        QCOMPARE(f.bytesRead, size);
    else
        QVERIFY2(f.bytesRead <= 1, qPrintable(QString::number(f.bytesRead)));
}

void TestImageWriter::controllerImageAtItsAreaSize_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("written");

    // The limit is inclusive. An image that fills its area exactly is written, and one byte more
    // is refused before anything is sent.
    QTest::newRow("loader, size of its area") << Loader << 0 << true;
    QTest::newRow("loader, one byte more") << Loader << 1 << false;
    QTest::newRow("application, size of its area") << App << 0 << true;
    QTest::newRow("application, one byte more") << App << 1 << false;
}

void TestImageWriter::controllerImageAtItsAreaSize()
{
    QFETCH(int, operation);
    QFETCH(int, extra);
    QFETCH(bool, written);

    // The area as the module identified it at its connection.
    const SimulatedMemories::Area area =
        operation == App ? rig->memories.layout().app : rig->memories.layout().loader;
    // The limit the writer uses is the reported size, while the checks below read the simulated
    // area. If the two differed, the rows would no longer sit on the boundary.
    QCOMPARE(operation == App ? gModuleInfo.AppSize : gModuleInfo.LoaderSize, area.size);
    const int size = int(area.size) + extra;
    const QByteArray image = TestImages::controllerImage(
        operation == App ? TestImages::Controller::Application : TestImages::Controller::Loader, size, 3);
    prompts->fileAnswers.enqueue(file("image.bin", image));
    const QByteArray before = rig->memories.flashAt(area.address, area.size);

    QCOMPARE(writer().write(QStringLiteral("Load file"), QStringLiteral("(*.bin)"), operation, true), written);

    if (written) {
        // With `extra` at 0 the image is as long as the area, so this compares the area from its
        // first byte to its last.
        QCOMPARE(rig->memories.flashAt(area.address, area.size), image);
        QVERIFY(prompts->ofKind(ScriptedPrompts::Warning).isEmpty());
        QCOMPARE(window->messages.last(), QStringLiteral("Operation Succesful\nRestarting ..."));
    } else {
        // The refused image is otherwise valid, so the extra byte alone causes the warning. The
        // memory is compared as well as the command log.
        QCOMPARE(prompts->summary(), QStringList({"open|Load file|(*.bin)", Warning + "Invalid file"}));
        QVERIFY2(sent().isEmpty(), qPrintable(QString::number(sent().size()) + " commands sent"));
        QCOMPARE(rig->memories.flashAt(area.address, area.size), before);
        QVERIFY(window->widget.isEnabled());
    }
}

// The file changes once it was checked: while the progress dialog opens,
// while the module restarts into its loader, or while the port chooser is
// answered. The module receives the bytes that were checked, exactly, and
// the write succeeds.
void TestImageWriter::imageWrittenAsChecked_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("moment");   // "progress", "restart" or "chooser"
    QTest::addColumn<QString>("change");   // what the file becomes

    const char *const changes[] = {"another valid image", "one byte changed", "larger than its area", "emptied"};
    // Each change is tried at both moments, which gives eight rows. The two rows after the loop
    // add the remaining moments for an application, with the change that would be hardest to
    // notice: an image that is valid too.
    for (const char *change : changes) {
        QTest::addRow("loader, as the progress opens: %s", change) << Loader << "progress" << change;
        QTest::addRow("application, as the module restarts into its loader: %s", change)
            << App << "restart" << change;
    }
    QTest::newRow("application, as the progress opens: another valid image")
        << App << "progress" << "another valid image";
    QTest::newRow("application, as the ports are chosen: another valid image")
        << App << "chooser" << "another valid image";
}

void TestImageWriter::imageWrittenAsChecked()
{
    QFETCH(int, operation);
    QFETCH(QString, moment);
    QFETCH(QString, change);

    const TestImages::Controller kind =
        operation == App ? TestImages::Controller::Application : TestImages::Controller::Loader;
    const SimulatedMemories::Area area =
        operation == App ? rig->memories.layout().app : rig->memories.layout().loader;
    constexpr int Size = 20000;
    // The last argument varies the content: 7 here and 8 below give two valid images of the same
    // size with different bytes.
    const QByteArray checked = TestImages::controllerImage(kind, Size, 7);
    const QString path = file("image.bin", checked);
    QVERIFY(!path.isEmpty());

    // Left empty for "emptied", the one change without a branch below.
    QByteArray changed;
    if (change == "another valid image")
        changed = TestImages::controllerImage(kind, Size, 8);
    else if (change == "one byte changed")
        (changed = checked)[Size / 2] = char(checked[Size / 2] ^ 0x01);
    else if (change == "larger than its area")
        changed = TestImages::controllerImage(kind, int(area.size) + 1, 9);
    // Were the two equal, the comparisons at the end would hold whichever of them had been sent.
    QVERIFY(changed != checked);

    // Rewritten in place: the file the writer holds open changes too.
    int rewritten = 0;
    // A QVERIFY that fails inside the lambda leaves only the lambda, not the test function, though
    // the failure is still recorded.
    const auto rewrite = [&] {
        ++rewritten;
        QVERIFY(TestImages::writeFile(path, changed));
    };
    // The window reports its events while write() is running, so the file changes in the middle of
    // the operation and not before or after it.
    window->onEvent = [&](const QString &event) {
        if ((moment == "progress" && event == "progress:open") || (moment == "chooser" && event == "choose"))
            rewrite();
    };
    if (moment == "restart") {
        // An application write sends ComSystem twice, first with A5 to enter the loader and at the
        // end with A7. Only the first may rewrite the file, or the count below would be 2. The
        // module stays silent, as one that is restarting gives no answer.
        rig->module().setHandler(ComSystem, [&](const SimulatedModule::Command &c) {
            if (c.payload == QByteArray::fromHex("a5"))
                rewrite();
            return SimulatedModule::Answer::silence();
        });
    }
    prompts->fileAnswers.enqueue(path);

    QVERIFY(writer().write(QStringLiteral("Load file"), QStringLiteral("(*.bin)"), operation, true));

    // Proves that the chosen moment occurred, and once only. With a misspelt event name the file
    // would stay as it was and the rest would pass without testing anything.
    QCOMPARE(rewritten, 1);
    QFile now(path);
    QVERIFY(now.open(QIODevice::ReadOnly));
    // The file on disk really holds the new content, so the bytes the module received can't have
    // come from a later reading of it.
    QVERIFY(now.readAll() == changed);
    // The payloads are joined in the order sent. Equal length and content mean that no chunk was
    // repeated, left out or padded.
    QByteArray received;
    for (const SimulatedModule::Command &c : rig->module().commands(ComCpData))
        received += c.payload;
    QCOMPARE(received.size(), checked.size());
    QVERIFY(received == checked);
    QVERIFY(rig->memories.flashAt(area.address, Size) == checked);
    QCOMPARE(prompts->summary(), QStringList{"open|Load file|(*.bin)"});
    QCOMPARE(window->messages.last(), QStringLiteral("Operation Succesful\nRestarting ..."));
}

// A module that reports every area as 0xFFFFFFFF bytes: an area is never
// taken as larger than the controller's 1 MiB flash. A file that reports 0
// bytes and yields without end, or a sparse file larger than the flash, is
// refused with its warning, after no more than 1 MiB and one byte of it was
// read (and the file's read-ahead), and with no more memory taken.
void TestImageWriter::areasBoundedByTheControllerFlash_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("warning");

    struct Op {
        const char *name;
        int operation;
        const char *endless;   // the warning for /proc/self/pagemap
    };
    // The DSP firmware is read by its writer, by the size the file reports.
    const Op ops[] = {{"loader", Loader, "Invalid file"},
                      {"application", App, "Invalid file"},
                      {"DSP firmware", Firmware, "Operation failed"}};
    // Three files for each of three operations. Only the endless file has a warning that depends
    // on the operation; the other two report a size above the limit and are refused by the file
    // check.
    for (const Op &op : ops) {
        QTest::addRow("%s, /proc/self/pagemap", op.name) << op.operation << "/proc/self/pagemap" << op.endless;
        QTest::addRow("%s, 2 GiB sparse file", op.name) << op.operation << "sparse" << "Invalid file";
        QTest::addRow("%s, 1 MiB and one byte", op.name) << op.operation << "flash and one" << "Invalid file";
    }
}

void TestImageWriter::areasBoundedByTheControllerFlash()
{
    QFETCH(int, operation);
    QFETCH(QString, picked);
    QFETCH(QString, warning);

    SimulatedMemories *memories = &rig->memories;
    // Takes the place of the handler from init(). The sizes reach gModuleInfo only through the
    // identify() that follows, because the link has already identified the module once.
    rig->module().setHandler(ComIdentify, [memories](const SimulatedModule::Command &) {
        return SimulatedModule::Answer::ack(withAreaSizes(memories->moduleInfo(), 0xFFFFFFFF));
    });
    QVERIFY(rig->link.identify());
    QCOMPARE(gModuleInfo.LoaderSize, 0xFFFFFFFFu);
    QCOMPARE(gModuleInfo.SamSize, 0xFFFFFFFFu);
    QCOMPARE(gModuleInfo.AppSize, 0xFFFFFFFFu);
    rig->module().clearLog();

    QString path = picked;
    if (picked == "sparse") {
        path = OddFiles::make(OddFiles::Kind::Sparse2GiB, dir->path(), QStringLiteral("sparse.bin"));
    } else if (picked == "flash and one") {
        path = dir->filePath("large.bin");
        QFile f(path);
        // Resizing creates a file of 1048577 bytes without writing any, one more than the flash
        // holds. It is closed at the end of this block, before the writer opens it.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(ControllerFlashSize) + 1));
    }
    QVERIFY(!path.isEmpty());
    prompts->fileAnswers.enqueue(path);
    const QByteArray flash = flashAreas();

    // Started right before the write, after the files were made, so that their cost doesn't count
    // towards the growth.
    MisreportingFiles::PeakMemory memory;
    memory.start();
    // The counter covers the whole process, which is why the difference is taken around write()
    // alone and some slack is allowed below.
    const qint64 before = MisreportingFiles::bytesReadByProcess();
    const bool written = writer().write(QStringLiteral("Load file"), QStringLiteral("(*.bin)"), operation, true);
    const qint64 read = MisreportingFiles::bytesReadByProcess() - before;
    const qint64 grown = memory.growthKiB();

    QVERIFY(!written);
    QCOMPARE(prompts->summary(), QStringList({"open|Load file|(*.bin)", Warning + warning}));
    // A negative value would mean that the counter could not be read, and the difference would
    // then prove nothing.
    QVERIFY(before >= 0);
    // The file's read-ahead (16 KiB) and the looks at /proc.
    constexpr qint64 Incidental = 64 * 1024;
    // The bound is 1048576 + 1 + 65536 = 1114113 bytes. Reading much of the 2 GiB file, or reading
    // the endless one without a limit, would go far beyond it.
    QVERIFY2(read <= qint64(ControllerFlashSize) + 1 + Incidental, qPrintable(QString::number(read)));
    // Leaves room for ordinary allocations around a buffer of 1 MiB, but none for one sized by the
    // reported area or by the sparse file.
    QVERIFY2(grown <= 10 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(grown)));
    QVERIFY(flashAreas() == flash);
    QVERIFY(window->widget.isEnabled());
}

void TestImageWriter::dspImageWrittenThenModuleRestarted_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("filter");
    // Tells how the write begins: a PCM image erases the whole chip first, while a parameter image
    // goes straight to the start of the flash write.
    QTest::addColumn<bool>("chipErase");

    QTest::newRow("PCM") << Pcm << "PCM (*.PCM *.pcm)" << true;
    QTest::newRow("parameters") << Parameters << "Parameters (*.PAR *.par)" << false;
}

void TestImageWriter::dspImageWrittenThenModuleRestarted()
{
    QFETCH(int, operation);
    QFETCH(QString, filter);
    QFETCH(bool, chipErase);

    constexpr int Size = 300000;
    const QString path = dir->filePath("image.dat");
    QVERIFY(TestImages::writeBankFile(path, Size));
    prompts->fileAnswers.enqueue(path);
    // Has to come before the write, so that the window is already following the link when the
    // first message is sent.
    window->followLink(rig->link, *prompts);

    bool disabledDuringWrite = false;
    // The state during the write can be seen only from inside it, so the widget is looked at with
    // each message of the link. One disabled sighting is enough, and the flag then stays set.
    connect(&rig->link, &QMidiUtils::infoMessage, &window->widget,
            [&] { disabledDuringWrite = disabledDuringWrite || !window->widget.isEnabled(); });

    QVERIFY(writer().write(QStringLiteral("Load file"), filter, operation, true));

    QCOMPARE(prompts->summary(), QStringList{QStringLiteral("open|Load file|") + filter});
    QCOMPARE(ZorSettings::searchPath(), dir->path());
    // The generated bank file is compared with the DSP flash from 0x80000 on, over its full length
    // of 300000 bytes.
    QCOMPARE(rig->memories.dspAt(DspImageAddress, Size), TestImages::bankFileBytes(0, Size));

    const QList<SimulatedModule::Command> commands = sent();
    QVERIFY(!commands.isEmpty());
    QCOMPARE(commands.first().code, chipErase ? uint8_t(ComSamChipErase) : uint8_t(ComSamFlashWriteStart));
    // The restart, last of all: command 0x01 with 0xAA.
    QCOMPARE(int(commands.last().code), int(ComSystem));
    QCOMPARE(hex(commands.last().payload), QStringLiteral("aa"));
    // Together with the check of the last command, this shows that no restart was sent before or
    // during the write.
    QCOMPARE(rig->module().commands(ComSystem).size(), 1);

    // Left for the countdown: disabled, the dialog open, the last text the
    // restart's.
    QVERIFY(disabledDuringWrite);
    QVERIFY(!window->widget.isEnabled());
    QVERIFY(window->progressOpen);
    QCOMPARE(window->events.first(), QStringLiteral("progress:open"));
    QCOMPARE(window->messages.last(), QStringLiteral("Operation Succesful\nRestarting ..."));
    // On success write() leaves the dialog open on purpose: the countdown shows its text there,
    // and reconnect() closes it.
    QVERIFY(!window->ofKind("progress").contains("progress:close"));
    QVERIFY(prompts->ofKind(ScriptedPrompts::Warning).isEmpty());
}

void TestImageWriter::invalidDspImageRefusedByItsWriter()
{
    // Not empty, so it passes the file check; the writer refuses it before
    // sending anything.
    prompts->fileAnswers.enqueue(file("noise.pcm", QByteArray(5000, 'x')));
    QVERIFY(!writer().write(QStringLiteral("Load Pcm file"), QStringLiteral("PCM (*.PCM *.pcm)"), Pcm, true));

    QCOMPARE(prompts->summary(), QStringList({"open|Load Pcm file|PCM (*.PCM *.pcm)", Warning + "Operation failed"}));
    QVERIFY(sent().isEmpty());
    // The complete list of events: the dialog was opened and closed again, with no choice of ports
    // in between.
    QCOMPARE(window->events, QStringList({"progress:open", "progress:close"}));
    QVERIFY(window->widget.isEnabled());
}

void TestImageWriter::failedWriteHandsTheWindowBack()
{
    const QString path = dir->filePath("image.par");
    QVERIFY(TestImages::writeBankFile(path, 100000));
    prompts->fileAnswers.enqueue(path);
    // The module refuses the second data chunk.
    rig->answerAt(ComSamFlashData, 2, SimulatedModule::Answer::nack());

    // At the warning the window is still disabled and the dialog open; both
    // are given back after it.
    bool disabledAtWarning = false;
    bool openAtWarning = false;
    // By the time write() returns, the window has been given back, so its state at the warning has
    // to be noted while the prompt is on screen.
    prompts->onShown = [&](const ScriptedPrompts::Shown &s) {
        if (s.kind == ScriptedPrompts::Warning) {
            disabledAtWarning = !window->widget.isEnabled();
            openAtWarning = window->progressOpen;
        }
    };
    QVERIFY(!writer().write(QStringLiteral("Load Parameters file"), QStringLiteral("Parameters (*.PAR *.par)"),
                            Parameters, true));

    QCOMPARE(prompts->ofKind(ScriptedPrompts::Warning).size(), 1);
    QCOMPARE(prompts->ofKind(ScriptedPrompts::Warning)[0].text, QStringLiteral("Operation failed"));
    QVERIFY(disabledAtWarning);
    QVERIFY(openAtWarning);
    QVERIFY(!window->progressOpen);
    QVERIFY(window->widget.isEnabled());
    // No restart after a failed write.
    QVERIFY(rig->module().commands(ComSystem).isEmpty());
    // No success text may appear; after a failure the warning is all the user is told.
    QVERIFY(window->messages.isEmpty());
}

void TestImageWriter::applicationWrittenOnTheChosenPorts_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    // A cancelled chooser gives two empty names: the link then takes the
    // first ports, which are the module's here.
    QTest::newRow("chooser cancelled") << QString() << QString();
    QTest::newRow("ports chosen") << ModuleRig::InPort << ModuleRig::OutPort;
}

void TestImageWriter::applicationWrittenOnTheChosenPorts()
{
    QFETCH(QString, in);
    QFETCH(QString, out);

    constexpr int Size = 20000;
    const QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, Size, 5);
    prompts->fileAnswers.enqueue(file("application.bin", image));
    // What the window returns when the writer asks for the ports, as input and output name. Both
    // rows must lead to the same write.
    window->chosenPorts = {in, out};

    QVERIFY(writer().write(QStringLiteral("Load Application file"), QStringLiteral("Application (*.bin)"), App,
                           true));

    // Programming mode first, the restart out of it last.
    const QList<SimulatedModule::Command> commands = sent();
    // More than the two restarts and the identification, so at least one command was sent for the
    // image itself. It also keeps the at(1) below within the list.
    QVERIFY(commands.size() > 3);
    QCOMPARE(int(commands.first().code), int(ComSystem));
    QCOMPARE(hex(commands.first().payload), QStringLiteral("a5"));
    QCOMPARE(int(commands.at(1).code), int(ComIdentify));
    QCOMPARE(int(commands.last().code), int(ComSystem));
    // A7 ends the loader session, unlike the AA that follows a DSP image written while the
    // application is running.
    QCOMPARE(hex(commands.last().payload), QStringLiteral("a7"));
    QCOMPARE(rig->module().commands(ComSystem).size(), 2);

    const SimulatedMemories::Area app = rig->memories.layout().app;
    QCOMPARE(rig->memories.flashAt(app.address, Size), image);

    QCOMPARE(window->ofKind("choose").size(), 1);
    // The ports are asked for while the progress dialog is already open. The loader's ports need
    // choosing only once the module has been sent into it.
    QVERIFY(window->events.indexOf("choose") > window->events.indexOf("progress:open"));
    QCOMPARE(window->messages.last(), QStringLiteral("Operation Succesful\nRestarting ..."));
    QVERIFY(!window->widget.isEnabled());
    QVERIFY(prompts->ofKind(ScriptedPrompts::Warning).isEmpty());
}

void TestImageWriter::applicationWithoutChooserUsesTheSearchedPorts()
{
    // The loader's ports, listed after the module's: nothing answers there.
    TestMidiBackend &backend = rig->rig.backend();
    // Differs from the wanted name only in letter case and is listed before it. A search that
    // ignored case would stop here and never log the third input port.
    backend.addInputPort(QStringLiteral("MIDIIN2 (j-rig)"));
    backend.addInputPort(QStringLiteral("MIDIIN2 (J-RIG)"));
    backend.addOutputPort(QStringLiteral("MIDIOUT2 (J-RIG)"));
    prompts->fileAnswers.enqueue(
        file("application.bin", TestImages::controllerImage(TestImages::Controller::Application, 4096)));

    // Has to exist before write() is called, because the names the search looks at are known only
    // from its debug output.
    DebugLog log;
    QVERIFY(!writer().write(QStringLiteral("Load Application file"), QStringLiteral("Application (*.bin)"), App,
                            false));

    QVERIFY(window->ofKind("choose").isEmpty());
    // The search goes through the list in order and logs each name, the match included. Of the
    // output ports only two are logged, since there is no lowercase one among them.
    QCOMPARE(log.matching("midiInPorts.at(i)"),
             QStringList({"midiInPorts.at(i) \"MIDIIN2 (Vorpel Zor)\"", "midiInPorts.at(i) \"MIDIIN2 (j-rig)\"",
                          "midiInPorts.at(i) \"MIDIIN2 (J-RIG)\""}));
    QCOMPARE(log.matching("midiOutPorts.at(i)"),
             QStringList({"midiOutPorts.at(i) \"MIDIOUT2 (Vorpel Zor)\"", "midiOutPorts.at(i) \"MIDIOUT2 (J-RIG)\""}));
    // The link went to the ports found; no loader answered there.
    bool loaderPortUsed = false;
    // With no answer on these ports, the messages the backend recorded are the only sign that the
    // link moved to the port found.
    for (const TestMidiBackend::Sent &s : backend.sentMessages())
        loaderPortUsed = loaderPortUsed || s.port == QStringLiteral("MIDIOUT2 (J-RIG)");
    QVERIFY(loaderPortUsed);
    // Only the command that sends the module into its loader. The closing restart is left out
    // because the write failed.
    QCOMPARE(rig->module().commands(ComSystem).size(), 1);
    QCOMPARE(prompts->ofKind(ScriptedPrompts::Warning).size(), 1);
    QCOMPARE(prompts->ofKind(ScriptedPrompts::Warning)[0].text, QStringLiteral("Operation failed"));
    QVERIFY(window->widget.isEnabled());
}

void TestImageWriter::portSearch_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    // How many names the search logs. It stops at the first match, so the number is the position
    // of the match counted from one, or the length of the list if there is none.
    QTest::addColumn<int>("examined");

    // Without the closing bracket, as the text is searched for inside the port name and need not
    // be the whole of it.
    const QString rig = QStringLiteral("(J-RIG");
    // The third name would match as well, but the second ends the search, so the first match wins
    // and only two names are logged.
    QTest::newRow("first of two") << QStringList{"A", "MIDIIN2 (J-RIG)", "MIDIIN3 (J-RIG)"} << rig
                                  << "MIDIIN2 (J-RIG)" << 2;
    QTest::newRow("other letter case not found") << QStringList{"MIDIIN2 (j-rig)", "MIDIIN2 (J-Rig)"} << rig
                                                 << QString() << 2;
    QTest::newRow("none") << QStringList() << rig << QString() << 0;
    QTest::newRow("application ports") << QStringList{"MIDIIN2 (J-RIG)", "MIDIIN2 (Vorpel Zor)", "x (Vorpel Zor)"}
                                       << "(Vorpel Zor" << "MIDIIN2 (Vorpel Zor)" << 2;
    QTest::newRow("application ports, case") << QStringList{"MIDIIN2 (vorpel zor)"} << "(Vorpel Zor" << QString()
                                             << 1;
}

void TestImageWriter::portSearch()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QFETCH(QString, found);
    QFETCH(int, examined);

    DebugLog log;
    // The last argument is the label in front of each logged name, which is what the comparison
    // below looks for.
    QCOMPARE(ImageWriter::findPort(names, text, "midiInPorts.at(i)"), found);
    QStringList expected;
    for (int i = 0; i < examined; ++i)
        expected << QStringLiteral("midiInPorts.at(i) \"%1\"").arg(names[i]);
    QCOMPARE(log.matching("midiInPorts.at(i)"), expected);
}

void TestImageWriter::countdownShowsFifteenToZeroAndEndsOnTheSixteenthTick()
{
    // Forgets the waits requested while the rig was attached, so that the list checked below holds
    // the countdown's request alone.
    rig->time.clear();
    QObject owner;
    // start() sets this variable and tick() counts it down, both by reference, so it has to
    // outlive the timer.
    int count = 0;
    int ended = 0;
    int messagesAtEnd = -1;
    const MaintenanceWindow services = window->services();

    // A QPointer turns null when the timer is destroyed, which is how the test can later tell that
    // the countdown deleted it.
    QPointer<QTimer> timer = ReconnectCountdown::start(&owner, count);
    QCOMPARE(count, 15);
    // Owned by the object passed in, so a window that is closed during the countdown takes the
    // timer with it.
    QCOMPARE(timer->parent(), &owner);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
    // One tick is a second of the time seam, scaled for the test.
    QCOMPARE(rig->time.requests(), QList<ScopedLinkTime::Request>({{LinkClock::Countdown, 1000}}));
    QCOMPARE(timer->interval(), rig->time.real(1000));

    QTimer *t = timer.data();
    // Connecting after start() misses no tick, because a QTimer fires only from the event loop,
    // and that first runs in the QTRY macro below.
    connect(t, &QTimer::timeout, &owner, [&] {
        if (ReconnectCountdown::tick(t, count, services)) {
            ++ended;
            messagesAtEnd = window->messages.size();
            QVERIFY(!t->isActive());
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 20000);
    // The timer is deleted through deleteLater(), which waits for the event loop. Sending the
    // deferred deletions by hand makes it happen now, so the null check needs no further wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(timer.isNull());

    QStringList expected;
    for (int i = 15; i >= 0; --i)
        expected << QStringLiteral("Operation Succesful\nConnecting in %1 ...").arg(i);
    // One message for each tick, 15 down to 0, which makes sixteen. Comparing the whole list also
    // shows that nothing was shown after the end.
    QCOMPARE(window->messages, expected);
    // The sixteenth tick showed 0 and ended the countdown.
    QCOMPARE(messagesAtEnd, 16);
    // The number is shown first and lowered afterwards, so the tick that shows 0 leaves -1 behind.
    QCOMPARE(count, -1);
}

void TestImageWriter::reconnection_data()
{
    // Whether port names are in the settings. If so, they are used as they stand; if not, the
    // default names of the application's ports are.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("connects");

    QTest::newRow("default ports, connected") << false << true;
    QTest::newRow("stored ports, connected") << true << true;
    QTest::newRow("default ports, not connected") << false << false;
}

void TestImageWriter::reconnection()
{
    QFETCH(bool, stored);
    QFETCH(bool, connects);

    if (stored)
        ZorSettings::setMidiPorts(QStringLiteral("In X"), QStringLiteral("Out Y"));
    const QString in = stored ? QStringLiteral("In X") : QStringLiteral("MIDIIN2 (Vorpel Zor)");
    const QString out = stored ? QStringLiteral("Out Y") : QStringLiteral("MIDIOUT2 (Vorpel Zor)");

    // As the countdown leaves them: disabled, dialog open, the module gone.
    window->widget.setEnabled(false);
    window->services().openProgress();
    rig->link.closePorts();
    // Forgets the opening of the dialog above, so that the comparison sees only what reconnect()
    // itself does.
    window->events.clear();
    // Stands in for the window's connecting. When it attaches nothing, the link stays closed, and
    // reconnect() has to notice that from the link.
    window->onConnect = [&](const QString &, const QString &, bool) {
        if (connects)
            QVERIFY(rig->rig.attach(rig->link));
    };

    writer().reconnect();

    QStringList events{QStringLiteral("connect:%1|%2|1").arg(in, out), "progress:close"};
    QCOMPARE(window->events, events);
    QCOMPARE(prompts->summary(), connects ? QStringList() : QStringList{Warning + "Connection error"});
    // Holds in the failing row too: after the warning the user gets an enabled window and a closed
    // dialog, and is not left with a blocked one.
    QVERIFY(window->widget.isEnabled());
}

void TestImageWriter::criticalQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestImageWriter::criticalQuestion()
{
    QFETCH(bool, answer);
    prompts->questionAnswers.enqueue(answer);
    // The function only asks and passes the answer back. It is static and takes the prompts as an
    // argument, so no writer or module is involved.
    QCOMPARE(ImageWriter::confirmCriticalUpdate(*prompts, &window->widget), answer);
    // The text is compared word for word, so a change to the wording of the question has to be
    // made here as well.
    QCOMPARE(prompts->summary(),
             QStringList{"question|Critical component update|You are about to update a critical system component.\n"
                         "Interrupting this process (power loss, shutdown, restart, or disconnection) may "
                         "permanently damage the machine and render it inoperable.\n\nContinue?"});
    QCOMPARE(prompts->shown[0].parent, &window->widget);
}

// The class with Q_OBJECT is defined in this source and not in a header, so the moc file has to be
// included here, after the definition.
QTEST_MAIN(TestImageWriter)
#include "tst_imagewriter.moc"
