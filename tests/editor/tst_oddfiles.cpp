// Odd files picked in the file dialogs of every command of the main window
// that opens a file: a named pipe, a folder, /dev/zero and a 2 GiB sparse
// file. Each is refused with the command's own word (or, where the command
// has none, without a box), nothing reaches the module, the window is given
// back and nothing in memory changes; a pipe is never opened, so the window
// never waits on it. Tables by command family: the bank and descriptor
// files, the sound-bank file, the image files.

#include <QtTest>

#include <QProgressDialog>
#include <QTemporaryDir>

#include <memory>

#include "bankimages.h"
#include "editorrig.h"
#include "filecommandrig.h"
#include "flashimageguard.h"
#include "imagewritetexts.h"
#include "misreportingfiles.h"
#include "oddfiles.h"
#include "programs.h"
#include "testsoundbanks.h"
#include "wavetable.h"
#include "zorformui.h"

using OddFiles::Kind;
using Misreporting = MisreportingFiles::Kind;

Q_DECLARE_METATYPE(OddFiles::Kind)
Q_DECLARE_METATYPE(MisreportingFiles::Kind)

namespace {

const QString Warning = QStringLiteral("warning|Warning|");
const QString DescriptorTooLarge = Warning
    + QStringLiteral("This file is too large for a voice descriptor (at most 1 MB).\n"
                     "Nothing was loaded: choose a voice descriptor text.");

const Kind AllKinds[] = {Kind::Fifo, Kind::Folder, Kind::DevZero, Kind::Sparse2GiB};

// What the process may read beyond a command's limit while the command runs:
// the file's read-ahead (one buffer of 16 KiB, taken once or twice) and the
// test's own looks at /proc; far less than any picked file here read whole.
constexpr qint64 IncidentalReads = 64 * 1024;
// The growth of the peak memory allowed while a command runs.
constexpr qint64 MemoryKiB = 10 * 1024;

QByteArray bytesOf(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

} // namespace

class TestOddFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bankAndDescriptorFiles_data();
    void bankAndDescriptorFiles();
    void descriptorAtItsLargestSize_data();
    void descriptorAtItsLargestSize();
    void soundbankFiles_data();
    void soundbankFiles();
    void imageFiles_data();
    void imageFiles();
    void misreportingFiles_data();
    void misreportingFiles();

private:
    // Picks the odd file `kind` in the next file dialog, triggers `action`
    // (Yes to its question when it asks one) and checks what every command
    // shares: the pipe never opened, nothing sent, the window given back,
    // no more read than the command's limit. The boxes after the file
    // dialog go to `boxes`.
    void pick(Kind kind, QAction *action, bool asks, QStringList &boxes);
    // Picks `path` and triggers `action`, as above; when `refused`, nothing
    // may be sent. The process may read at most the command's limit and one
    // byte (and what it reads besides), and its peak memory may grow by no
    // more than MemoryKiB.
    void pickPath(const QString &path, QAction *action, bool asks, bool refused, QStringList &boxes);
    // The most a command may read of a picked file: the largest file of its
    // kind.
    qint64 limitOf(const QAction *action) const;
    // The controller-flash areas the images go to.
    QByteArray flashAreas() const;

    FileCommandRig fixture;
    std::unique_ptr<QTemporaryDir> &dir = fixture.dir;
    std::unique_ptr<EditorRig> &rig = fixture.rig;
};

void TestOddFiles::initTestCase()
{
    QVERIFY(fixture.settingsValid());
}

void TestOddFiles::init()
{
    fixture.start();
}

void TestOddFiles::cleanup()
{
    fixture.stop();
}

void TestOddFiles::pick(Kind kind, QAction *action, bool asks, QStringList &boxes)
{
    QVERIFY(action);
    const QString path = OddFiles::make(kind, dir->path(), QStringLiteral("picked"));
    QVERIFY2(!path.isEmpty(), OddFiles::name(kind));

    bool pipeOpened = false;
    {
        OddFiles::FifoWatch watch(path);
        pickPath(path, action, asks, true, boxes);
        pipeOpened = watch.opened();
    }
    QVERIFY2(!pipeOpened, "the named pipe was opened");
}

void TestOddFiles::pickPath(const QString &path, QAction *action, bool asks, bool refused, QStringList &boxes)
{
    QVERIFY(action);
    rig->prompts.clear();
    rig->clearSent();
    if (asks)
        rig->prompts.questionAnswers.enqueue(true);
    rig->prompts.fileAnswers.enqueue(path);

    MisreportingFiles::PeakMemory memory;
    memory.start();
    const qint64 readBefore = MisreportingFiles::bytesReadByProcess();
    action->trigger();
    WindowFixture::settle();
    const qint64 read = MisreportingFiles::bytesReadByProcess() - readBefore;
    const qint64 grown = memory.growthKiB();

    QStringList shown = rig->prompts.summary();
    if (asks) {
        QCOMPARE(shown.value(0), ImageWriteTexts::criticalQuestion());
        shown.removeFirst();
    }
    QVERIFY2(shown.value(0).startsWith(QStringLiteral("open|")), qPrintable(shown.join(", ")));
    if (refused)
        QVERIFY2(rig->codes().isEmpty(), qPrintable(QStringLiteral("%1 commands sent").arg(rig->codes().size())));
    QVERIFY(readBefore >= 0);
    const qint64 mayRead = limitOf(action) + 1 + IncidentalReads;
    QVERIFY2(read <= mayRead, qPrintable(QStringLiteral("%1 bytes read, at most %2").arg(read).arg(mayRead)));
    QVERIFY2(grown <= MemoryKiB, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(grown)));
    QVERIFY(rig->window().isEnabled());
    QTRY_VERIFY(!rig->window().findChild<QProgressDialog *>());
    boxes = shown.mid(1);
}

QByteArray TestOddFiles::flashAreas() const
{
    const SimulatedMemories::Layout &l = rig->memories().layout();
    QByteArray bytes;
    for (const SimulatedMemories::Area &a : {l.loader, l.sam, l.app})
        bytes += rig->memories().flashAt(a.address, a.size);
    return bytes;
}

qint64 TestOddFiles::limitOf(const QAction *action) const
{
    const QString name = action->objectName();
    const SimulatedMemories::Layout &layout = rig->memories().layout();
    if (name == "actionLoadProgramsFromDisk")
        return 65536;
    if (name == "actionLoadWavetableFromDisk")
        return 1024 * 1024;
    if (name == "actionUpdateLoader")
        return layout.loader.size;
    if (name == "actionUpdateApplication" || name == "actionInitInstrument")
        return layout.app.size;
    if (name == "actionUpdateFirmware")
        return layout.sam.size;
    // A sound bank and the streamed images are refused here after their
    // headers.
    return 16 * 1024;
}

void TestOddFiles::bankAndDescriptorFiles_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("boxes");

    for (Kind k : AllKinds) {
        // A bank file that is not exactly a bank, or cannot be opened, is
        // refused without a box.
        QTest::addRow("programs, %s", OddFiles::name(k)) << "actionLoadProgramsFromDisk" << k << QStringList();
        // A descriptor that cannot be opened changes nothing, without a box;
        // one too large for any catalogue is refused with a word.
        QTest::addRow("descriptor, %s", OddFiles::name(k))
            << "actionLoadWavetableFromDisk" << k
            << (k == Kind::Sparse2GiB ? QStringList{DescriptorTooLarge} : QStringList());
    }
}

void TestOddFiles::bankAndDescriptorFiles()
{
    QFETCH(QString, action);
    QFETCH(Kind, kind);
    QFETCH(QStringList, boxes);

    const QByteArray programs = bytesOf(&gPrograms, sizeof(gPrograms));
    const QByteArray programsFlash = bytesOf(&gProgramsFlash, sizeof(gProgramsFlash));
    const QByteArray catalogue = bytesOf(&gWavetable, sizeof(gWavetable));

    QStringList shown;
    pick(kind, rig->window().findChild<QAction *>(action), false, shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown, boxes);

    QCOMPARE(bytesOf(&gPrograms, sizeof(gPrograms)), programs);
    QCOMPARE(bytesOf(&gProgramsFlash, sizeof(gProgramsFlash)), programsFlash);
    QCOMPARE(bytesOf(&gWavetable, sizeof(gWavetable)), catalogue);
}

void TestOddFiles::descriptorAtItsLargestSize_data()
{
    QTest::addColumn<int>("extra");
    QTest::newRow("1 MB") << 0;
    QTest::newRow("1 MB and one byte") << 1;
}

void TestOddFiles::descriptorAtItsLargestSize()
{
    QFETCH(int, extra);

    // Four voices, then one long comment line without a line break up to
    // the size.
    constexpr int Largest = 1024 * 1024;
    QByteArray text = BankImages::descriptor("Big", 3, 4) + '#';
    text += QByteArray(Largest + extra - int(text.size()), 'x');
    QCOMPARE(int(text.size()), Largest + extra);
    const QString path = dir->filePath(QStringLiteral("voices.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), qint64(text.size()));
    }
    const QByteArray catalogue = BankImages::wavetable();
    rig->prompts.fileAnswers.enqueue(path);
    rig->clearSent();

    rig->form().actionLoadWavetableFromDisk->trigger();
    WindowFixture::settle();

    QVERIFY(rig->window().isEnabled());
    if (extra == 0) {
        QCOMPARE(rig->prompts.summary().size(), 1);
        const QByteArray loaded = BankImages::wavetable();
        const int count = BankImages::voiceCount(loaded, 3);
        QVERIFY(count >= 4);
        QCOMPARE(BankImages::voiceName(loaded, 3, count - 1), QByteArray("Big3"));
        // Stored to the module with the programs' flash image.
        QCOMPARE(rig->memories().programImage().mid(65536, 65536), loaded);
    } else {
        QCOMPARE(rig->prompts.summary().mid(1), QStringList{DescriptorTooLarge});
        QVERIFY2(rig->codes().isEmpty(), qPrintable(QStringLiteral("%1 commands sent").arg(rig->codes().size())));
        QCOMPARE(BankImages::wavetable(), catalogue);
    }
}

void TestOddFiles::soundbankFiles_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("boxes");

    const QStringList cannotOpen{Warning + "Cannot read Soundbank file"};
    QTest::newRow("named pipe") << Kind::Fifo << cannotOpen;
    QTest::newRow("folder") << Kind::Folder << cannotOpen;
    QTest::newRow("/dev/zero") << Kind::DevZero << cannotOpen;
    // A regular file: its header is read, and it is no sound bank.
    QTest::newRow("2 GiB sparse file") << Kind::Sparse2GiB << QStringList{Warning + "Cannot read Soundbank header"};
}

void TestOddFiles::soundbankFiles()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, boxes);

    std::memset(gSoundbankDir, 0, sizeof(gSoundbankDir));
    const QByteArray catalogue = bytesOf(&gWavetable, sizeof(gWavetable));

    QStringList shown;
    pick(kind, rig->form().actionAddSoundbank, false, shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown, boxes);

    QCOMPARE(bytesOf(&gWavetable, sizeof(gWavetable)), catalogue);
}

void TestOddFiles::imageFiles_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("boxes");

    struct Command {
        const char *action;
        bool asks;
        // What a 2 GiB file of zeros gets: refused by its size, or, for the
        // streamed images, sent to the writer, which refuses its content.
        const char *large;
    };
    const Command commands[] = {
        {"actionUpdateLoader", true, "Invalid file"},
        {"actionUpdateApplication", true, "Invalid file"},
        {"actionInitInstrument", false, "Invalid file"},
        {"actionUpdateFirmware", false, "Invalid file"},
        {"actionUpdatePcm", false, "Operation failed"},
        {"actionUpdateParameters", false, "Operation failed"},
    };
    for (const Command &c : commands) {
        for (Kind k : AllKinds) {
            QTest::addRow("%s, %s", c.action, OddFiles::name(k))
                << c.action << c.asks << k
                << QStringList{Warning + (k == Kind::Sparse2GiB ? c.large : "Cannot open file")};
        }
    }
}

void TestOddFiles::imageFiles()
{
    QFETCH(QString, action);
    QFETCH(bool, asks);
    QFETCH(Kind, kind);
    QFETCH(QStringList, boxes);

    const QByteArray flash = flashAreas();

    QStringList shown;
    pick(kind, rig->window().findChild<QAction *>(action), asks, shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown, boxes);

    QCOMPARE(flashAreas(), flash);
    QVERIFY(rig->link().isConnected());
}

void TestOddFiles::misreportingFiles_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<Misreporting>("kind");
    // What the regular file holds before it grows or is replaced.
    QTest::addColumn<QByteArray>("content");
    // Whether nothing may reach the module.
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("boxes");

    using MisreportingFiles::AllKinds;
    const auto name = [](const char *command, Misreporting k) {
        return QByteArray(command) + ", " + MisreportingFiles::name(k);
    };

    // A bank reporting anything but its size is refused before it is read,
    // one that grows is read one byte past a bank; no box either way.
    for (Misreporting k : AllKinds)
        QTest::newRow(name("programs", k)) << "actionLoadProgramsFromDisk" << false << k << BankImages::bank("F", 3)
                                           << true << QStringList();

    // A descriptor is read up to one byte past its limit: the short ones are
    // read and hold no voice, the endless or grown ones are too large.
    for (Misreporting k : AllKinds) {
        const bool tooLarge = k == Misreporting::Pagemap || k == Misreporting::GrowsAfterCheck;
        const bool read = k == Misreporting::Environ || k == Misreporting::BankReportingNothing;
        QTest::newRow(name("descriptor", k))
            << "actionLoadWavetableFromDisk" << false << k << BankImages::descriptor("Odd", 3, 4) << !read
            << (tooLarge ? QStringList{DescriptorTooLarge} : QStringList());
    }

    // A sound bank's sizes come from the size it reports: a file that
    // reports 0 bytes has no room for its bank image, a grown one too much
    // for its descriptor.
    TestSoundbank bank("Odd", 1024, TestSoundbank::voiceLine(1, 2, 3, "Odd Voice"));
    const QByteArray sbk = bank.image() + bank.descriptor;
    const QString header = Warning + "Cannot read Soundbank header";
    const QString descriptor = Warning + "Cannot read Soundbank Descriptor";
    QTest::newRow(name("sound bank", Misreporting::Pagemap))
        << "actionAddSoundbank" << false << Misreporting::Pagemap << sbk << true << QStringList{header};
    QTest::newRow(name("sound bank", Misreporting::Environ))
        << "actionAddSoundbank" << false << Misreporting::Environ << sbk << true << QStringList{header};
    // Too short for the name: no header to install from.
    QTest::newRow(name("sound bank", Misreporting::BankReportingNothing))
        << "actionAddSoundbank" << false << Misreporting::BankReportingNothing << sbk << true << QStringList{header};
    QTest::newRow(name("sound bank", Misreporting::GrowsAfterCheck))
        << "actionAddSoundbank" << false << Misreporting::GrowsAfterCheck << sbk << true << QStringList{descriptor};
    QTest::newRow(name("sound bank", Misreporting::FifoAfterCheck))
        << "actionAddSoundbank" << false << Misreporting::FifoAfterCheck << sbk << true
        << QStringList{Warning + "Cannot read Soundbank file"};

    // The images: the loader and the application are read up to one byte
    // past their area and checked; the DSP firmware's writer reads it so and
    // finds no banner; the streamed images need a size that holds their
    // magic. A grown file reports more than any area, a pipe is not opened.
    struct Command {
        const char *action;
        bool asks;
        const char *zeroSize;   // what a file reporting 0 bytes gets
    };
    const Command commands[] = {
        {"actionUpdateLoader", true, "Invalid file"},
        {"actionUpdateApplication", true, "Invalid file"},
        {"actionInitInstrument", false, "Invalid file"},
        {"actionUpdateFirmware", false, "Operation failed"},
        {"actionUpdatePcm", false, "Invalid file"},
        {"actionUpdateParameters", false, "Invalid file"},
    };
    for (const Command &c : commands) {
        for (Misreporting k : AllKinds) {
            const char *box = k == Misreporting::GrowsAfterCheck  ? "Invalid file"
                              : k == Misreporting::FifoAfterCheck ? "Cannot open file"
                                                                  : c.zeroSize;
            QTest::newRow(name(c.action, k)) << c.action << c.asks << k << QByteArray("no image, 16 B.") << true
                                             << QStringList{Warning + box};
        }
    }
}

void TestOddFiles::misreportingFiles()
{
    QFETCH(QString, action);
    QFETCH(bool, asks);
    QFETCH(Misreporting, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    QFETCH(QStringList, boxes);

    // As at start-up: the catalogue in memory was never read from this
    // module, whatever the tests before left in it.
    FlashImageGuard::reset();
    const QByteArray flash = flashAreas();
    const QByteArray dsp = rig->memories().dspAt(0x80000, 4096);
    const QByteArray programs = bytesOf(&gPrograms, sizeof(gPrograms));
    const QByteArray catalogue = bytesOf(&gWavetable, sizeof(gWavetable));
    const QByteArray programImage = rig->memories().programImage();
    const QByteArray directory = EditorRig::soundbankDirectory("Other");
    std::memcpy(gSoundbankDir, directory.constData(), sizeof(gSoundbankDir));

    MisreportingFiles::Picked picked(kind, dir->path(), content);
    QVERIFY2(!picked.path().isEmpty(), MisreportingFiles::name(kind));
    QStringList shown;
    pickPath(picked.path(), rig->window().findChild<QAction *>(action), asks, refused, shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown, boxes);
    if (kind == Misreporting::GrowsAfterCheck || kind == Misreporting::FifoAfterCheck)
        QVERIFY2(picked.changed(), "the file was never checked and opened");

    // Nothing changed in the module; in memory, a descriptor that was read
    // added no voice to the module's catalogue (read from it first when the
    // window had not read it yet).
    QCOMPARE(bytesOf(&gPrograms, sizeof(gPrograms)), programs);
    if (refused) {
        QCOMPARE(rig->memories().programImage(), programImage);
        QCOMPARE(bytesOf(&gWavetable, sizeof(gWavetable)), catalogue);
    } else {
        QCOMPARE(rig->memories().programImage().mid(65536), programImage.mid(65536));
        QCOMPARE(bytesOf(&gWavetable, sizeof(gWavetable)), programImage.mid(65536, 65536));
    }
    QCOMPARE(flashAreas(), flash);
    QCOMPARE(rig->memories().dspAt(0x80000, 4096), dsp);
    QVERIFY(rig->link().isConnected());
}

QTEST_MAIN(TestOddFiles)
#include "tst_oddfiles.moc"
