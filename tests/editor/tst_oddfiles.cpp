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
#include "imagewritetexts.h"
#include "oddfiles.h"
#include "privatesettings.h"
#include "programs.h"
#include "wavetable.h"
#include "zorformui.h"

using OddFiles::Kind;

Q_DECLARE_METATYPE(OddFiles::Kind)

namespace {

const QString Warning = QStringLiteral("warning|Warning|");
const QString DescriptorTooLarge = Warning
    + QStringLiteral("This file is too large for a voice descriptor (at most 1 MB).\n"
                     "Nothing was loaded: choose a voice descriptor text.");

const Kind AllKinds[] = {Kind::Fifo, Kind::Folder, Kind::DevZero, Kind::Sparse2GiB};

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

private:
    // Picks the odd file `kind` in the next file dialog, triggers `action`
    // (Yes to its question when it asks one) and checks what every command
    // shares: the pipe never opened, nothing sent, the window given back.
    // The boxes after the file dialog go to `boxes`.
    void pick(Kind kind, QAction *action, bool asks, QStringList &boxes);

    PrivateSettings settingsDir;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<EditorRig> rig;
};

void TestOddFiles::initTestCase()
{
    QVERIFY(settingsDir.isValid());
}

void TestOddFiles::init()
{
    PrivateSettings::editor().clear();
    dir = std::make_unique<QTemporaryDir>();
    rig = std::make_unique<EditorRig>();
    QVERIFY(rig->rig.attached);
    rig->memories().programRam() = BankImages::bank("P", 1);
    rig->memories().setProgramImage(BankImages::bank("P", 2) + BankImages::catalogue("V-", 0, 5));
}

void TestOddFiles::cleanup()
{
    rig.reset();
    dir.reset();
}

void TestOddFiles::pick(Kind kind, QAction *action, bool asks, QStringList &boxes)
{
    QVERIFY(action);
    const QString path = OddFiles::make(kind, dir->path(), QStringLiteral("picked"));
    QVERIFY2(!path.isEmpty(), OddFiles::name(kind));
    rig->prompts.clear();
    rig->clearSent();
    if (asks)
        rig->prompts.questionAnswers.enqueue(true);
    rig->prompts.fileAnswers.enqueue(path);

    bool pipeOpened = false;
    {
        OddFiles::FifoWatch watch(path);
        action->trigger();
        WindowFixture::settle();
        pipeOpened = watch.opened();
    }

    QStringList shown = rig->prompts.summary();
    if (asks) {
        QCOMPARE(shown.value(0), ImageWriteTexts::criticalQuestion());
        shown.removeFirst();
    }
    QVERIFY2(!pipeOpened, "the named pipe was opened");
    QVERIFY2(shown.value(0).startsWith(QStringLiteral("open|")), qPrintable(shown.join(", ")));
    QVERIFY2(rig->codes().isEmpty(), qPrintable(QStringLiteral("%1 commands sent").arg(rig->codes().size())));
    QVERIFY(rig->window().isEnabled());
    QTRY_VERIFY(!rig->window().findChild<QProgressDialog *>());
    boxes = shown.mid(1);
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

    // The controller-flash areas the images go to.
    const auto areas = [this] {
        const SimulatedMemories::Layout &l = rig->memories().layout();
        QByteArray bytes;
        for (const SimulatedMemories::Area &a : {l.loader, l.sam, l.app})
            bytes += rig->memories().flashAt(a.address, a.size);
        return bytes;
    };
    const QByteArray flash = areas();

    QStringList shown;
    pick(kind, rig->window().findChild<QAction *>(action), asks, shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown, boxes);

    QCOMPARE(areas(), flash);
    QVERIFY(rig->link().isConnected());
}

QTEST_MAIN(TestOddFiles)
#include "tst_oddfiles.moc"
