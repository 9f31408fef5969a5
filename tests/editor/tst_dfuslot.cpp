// The "DFU Programming" action runs the DFU procedure with the window's
// prompts: cancelling its first file dialog ends it with nothing else shown.
// Odd files chosen as the programs image (files that report 0 bytes and hold
// more, a 2 GiB sparse file, a pipe, a folder or /dev/zero put in the file's
// place once the dialogs are over) are refused with a box over the window,
// after no more than the image's area and one byte was read; nothing is
// copied or run, nothing reaches the module, the pipe is never opened and
// the window stays the user's. Without the console program nothing is
// copied either, and no box is shown.

#include <QtTest>

#include <QTemporaryDir>

#include <memory>

#include "dfustandin.h"
#include "filesizelimit.h"
#include "oddfileinplace.h"
#include "oddfiles.h"
#include "processio.h"
#include "windowfixture.h"
#include "zorformui.h"

#ifndef DFU_STANDIN_SCRIPT
#error "DFU_STANDIN_SCRIPT names the stand-in for the console program"
#endif

namespace {

// The programs image's flash area: 0x080E0000 to the end of the 1 MiB flash.
constexpr qint64 ProgramsArea = 0x20000;
// What the process may read and write besides the images.
constexpr qint64 IoSlack = 4096;

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class TestDfuSlot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actionOpensTheFirstDialogOfTheProcedure();
    void oddProgramsFile_data();
    void oddProgramsFile();

private:
    std::unique_ptr<QTemporaryDir> m_work;
    QByteArray m_systemTmp;
};

void TestDfuSlot::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    for (const char *dir : {"tmp", "record", "chosen"})
        QVERIFY(QDir(m_work->path()).mkpath(QString::fromLatin1(dir)));
    m_systemTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_work->filePath("tmp")));
    qputenv("DFU_STANDIN_RECORD", QFile::encodeName(m_work->filePath("record")));
    qputenv("DFU_STANDIN_CODES", "17 18 18 18 18");
    QVERIFY(DfuStandIn::install(QStringLiteral(DFU_STANDIN_SCRIPT)));
}

void TestDfuSlot::cleanup()
{
    DfuStandIn::remove(m_systemTmp);
    m_work.reset();
}

void TestDfuSlot::actionOpensTheFirstDialogOfTheProcedure()
{
    WindowFixture f;
    f.form().actionDfuProgramming->trigger();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, ScriptedPrompts::OpenFile);
    QCOMPARE(f.prompts.shown[0].parent, &f.window());
    QVERIFY(f.sent().isEmpty());
}

void TestDfuSlot::oddProgramsFile_data()
{
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("reason");  // how the box's second line ends (a pattern); empty: no box
    QTest::addColumn<QString>("wayOn");   // the box's last line

    const QString larger = QStringLiteral("larger than the 131072 bytes of the programs area");
    const QString notData = QStringLiteral("not a file of data \\(a folder, a pipe or a device\\)");
    const QString choose = QStringLiteral("Choose the programs image, then start DFU Programming again.");
    const QString check = QStringLiteral("Check that the file can be read and that the temporary folder has room "
                                         "for it, then start DFU Programming again.");
    // The system refuses reads of it that are not whole 8-byte entries, such
    // as the one byte past the area.
    QTest::newRow("/proc/self/pagemap") << "/proc/self/pagemap" << "it cannot be read \\(.+\\)" << check;
    QTest::newRow("/proc/self/environ") << "/proc/self/environ" << "it gave [0-9]+ bytes where it reports 0"
                                        << choose;
    QTest::newRow("2 GiB sparse file") << "sparse" << larger << choose;
    QTest::newRow("pipe put in its place") << "pipe" << notData << choose;
    QTest::newRow("folder put in its place") << "folder" << notData << choose;
    QTest::newRow("/dev/zero put in its place") << "device" << notData << choose;
    QTest::newRow("no console program") << "no program" << QString() << QString();
}

void TestDfuSlot::oddProgramsFile()
{
    QFETCH(QString, odd);
    QFETCH(QString, reason);
    QFETCH(QString, wayOn);

    WindowFixture f;
    const QString chosen = m_work->filePath("chosen");
    QStringList files;  // in the order of the dialogs: loader, application, programs, firmware
    for (const char *name : {"loader.bin", "application.bin", "programs.pre", "firmware.bin"}) {
        QFile file(QDir(chosen).filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(4096, name[0])), qint64(4096));
        files << file.fileName();
    }

    std::unique_ptr<OddFiles::FifoWatch> watch;
    if (odd.startsWith(QLatin1Char('/'))) {
        files[2] = odd;
    } else if (odd == QLatin1String("sparse")) {
        files[2] = OddFiles::make(OddFiles::Kind::Sparse2GiB, chosen, QStringLiteral("sparse.pre"));
        QVERIFY(!files[2].isEmpty());
    } else if (odd == QLatin1String("no program")) {
        QVERIFY(QFile::remove(DfuStandIn::path()));
    } else {
        // Put in the programs file's place while the last dialog is open
        // (the device as a link of the file's name).
        const QString programs = files[2];
        f.prompts.onShown = [&watch, odd, programs](const ScriptedPrompts::Shown &shown) {
            if (shown.title == QLatin1String("Select SAM Firmware file"))
                QVERIFY(putOddFileInPlace(odd, programs, watch));
        };
    }
    for (const QString &file : files)
        f.prompts.fileAnswers.enqueue(file);
    f.clearSent();
    // What the window keeps in the temporary folder of its own accord.
    const QStringList temporary = entries(m_work->filePath("tmp"));

    ProcessIo io[2];
    {
        // Should a file be copied whole after all, it stops here rather
        // than fill the disk.
        FileSizeLimit limit(16 << 20);
        QVERIFY(limit.isSet());
        io[0] = ProcessIo::now();
        f.form().actionDfuProgramming->trigger();
        io[1] = ProcessIo::now();
    }
    WindowFixture::settle();
    f.prompts.onShown = nullptr;

    QVERIFY2(!watch || !watch->opened(), "the pipe was opened");
    watch.reset();
    // The loader's 4 KiB read and copied at most, then no more of the
    // programs file than its area and one byte.
    QVERIFY(io[0].isValid() && io[1].isValid());
    const qint64 read = io[1].read - io[0].read;
    const qint64 written = io[1].written - io[0].written;
    QVERIFY2(read <= 2 * 4096 + ProgramsArea + 1 + IoSlack, qPrintable(QString::number(read)));
    QVERIFY2(written <= 4096 + IoSlack, qPrintable(QString::number(written)));
    // Nothing run, nothing copied left, nothing sent; the window the user's.
    QCOMPARE(entries(m_work->filePath("record")), QStringList());
    QCOMPARE(entries(m_work->filePath("tmp")), temporary);
    QVERIFY(f.sent().isEmpty());
    QVERIFY(f.window().isEnabled());
    QCOMPARE(f.prompts.ofKind(ScriptedPrompts::OpenFile).size(), 4);

    const QList<ScriptedPrompts::Shown> warnings = f.prompts.ofKind(ScriptedPrompts::Warning);
    QCOMPARE(f.prompts.shown.size(), 4 + warnings.size());
    if (reason.isEmpty()) {
        QCOMPARE(warnings.size(), 0);
        return;
    }
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0].parent, &f.window());
    QCOMPARE(warnings[0].title, QStringLiteral("DFU Programming"));
    const QStringList lines = warnings[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("The programs file cannot be copied; nothing was programmed."));
    const QString native = QDir::toNativeSeparators(files[2]);
    QVERIFY2(QRegularExpression(QStringLiteral("^%1: %2$").arg(QRegularExpression::escape(native), reason))
                 .match(lines[1])
                 .hasMatch(),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], wayOn);
}

QTEST_MAIN(TestDfuSlot)
#include "tst_dfuslot.moc"
