// Opening a picked file: a regular file up to the limit is opened (in text
// mode when asked); a pipe, a folder, a device or a
// missing file is not a regular file, and a pipe is never opened; a file
// larger than the limit is refused. The opened file is checked again: a file
// replaced, grown or removed after the first look is refused. Files handed
// over open: a pipe or a device does not fit, a regular file fits by what is
// left from where it stands. Reading whole stops one byte past the limit,
// whatever size the file reports; read by the size it reports, a file that
// gives another number of bytes is told apart.

#include <QtTest>

#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "oddfiles.h"
#include "pickedfile.h"

using PickedFile::Result;
using OddFiles::Kind;

Q_DECLARE_METATYPE(PickedFile::Result)
Q_DECLARE_METATYPE(PickedFile::ReadResult)

namespace {

// A file that runs `beforeFirstRead` when it is first read from.
class HookedFile : public QFile
{
public:
    using QFile::QFile;
    std::function<void()> beforeFirstRead;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (beforeFirstRead)
            std::exchange(beforeFirstRead, nullptr)();
        return QFile::readData(data, maxSize);
    }
};

bool writeTenBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("0123456789") == 10;
}

} // namespace

class TestPickedFile : public QObject
{
    Q_OBJECT

private slots:
    void open_data();
    void open();
    void openedInTextMode();
    void fitsFromHere();
    void changedAfterTheFirstLook_data();
    void changedAfterTheFirstLook();
    void readStopsOneBytePastTheLimit_data();
    void readStopsOneBytePastTheLimit();
    void readAllOfAFileThatGrows();
    void readWholeByTheReportedSize_data();
    void readWholeByTheReportedSize();
};

void TestPickedFile::open_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<Result>("result");

    QTest::newRow("regular, at the limit") << "regular" << qint64(10) << Result::Opened;
    QTest::newRow("regular, one byte over") << "regular" << qint64(9) << Result::TooLarge;
    QTest::newRow("missing") << "missing" << PickedFile::NoLimit << Result::NotRegular;
    QTest::newRow("named pipe") << "pipe" << PickedFile::NoLimit << Result::NotRegular;
    QTest::newRow("folder") << "folder" << PickedFile::NoLimit << Result::NotRegular;
    QTest::newRow("/dev/zero") << "zero" << PickedFile::NoLimit << Result::NotRegular;
    QTest::newRow("2 GiB sparse, no limit") << "sparse" << PickedFile::NoLimit << Result::Opened;
    QTest::newRow("2 GiB sparse, limited") << "sparse" << OddFiles::SparseSize - 1 << Result::TooLarge;
}

void TestPickedFile::open()
{
    QFETCH(QString, file);
    QFETCH(qint64, limit);
    QFETCH(Result, result);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("picked"));
    if (file == "regular") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("0123456789"), qint64(10));
    } else if (file == "pipe") {
        path = OddFiles::make(Kind::Fifo, dir.path(), QStringLiteral("picked"));
    } else if (file == "folder") {
        path = OddFiles::make(Kind::Folder, dir.path(), QStringLiteral("picked"));
    } else if (file == "zero") {
        path = OddFiles::make(Kind::DevZero, dir.path(), QStringLiteral("picked"));
    } else if (file == "sparse") {
        path = OddFiles::make(Kind::Sparse2GiB, dir.path(), QStringLiteral("picked"));
    }
    QVERIFY(!path.isEmpty());

    QFile picked;
    Result got = Result::CannotOpen;
    bool pipeOpened = false;
    {
        OddFiles::FifoWatch watch(path);
        got = PickedFile::open(picked, path, limit);
        pipeOpened = watch.opened();
    }
    QCOMPARE(got, result);
    QVERIFY(!pipeOpened);
    QCOMPARE(picked.isOpen(), result == Result::Opened);
    if (result == Result::Opened) {
        QVERIFY(!picked.isSequential());
        QCOMPARE(picked.openMode(), QIODevice::OpenMode(QIODevice::ReadOnly));
        if (file == "regular")
            QCOMPARE(picked.readAll(), QByteArray("0123456789"));
        else
            QCOMPARE(picked.size(), OddFiles::SparseSize);
    }
}

void TestPickedFile::openedInTextMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voices.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("one\r\ntwo\r\n");
    }
    QFile picked;
    QCOMPARE(PickedFile::open(picked, path, 100, QIODevice::ReadOnly | QIODevice::Text), Result::Opened);
    QVERIFY(picked.openMode() & QIODevice::Text);
    QCOMPARE(picked.readLine(), QByteArray("one\n"));
    QCOMPARE(picked.readLine(), QByteArray("two\n"));
    QVERIFY(picked.atEnd());
}

void TestPickedFile::fitsFromHere()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.seek(40));
    qint64 left = -1;
    QVERIFY(PickedFile::fitsFromHere(file, 60, &left));
    QCOMPARE(left, qint64(60));
    QVERIFY(!PickedFile::fitsFromHere(file, 59, &left));
    QCOMPARE(left, qint64(60));

    QFile zero(QStringLiteral("/dev/zero"));
    QVERIFY(zero.open(QIODevice::ReadOnly));
    QVERIFY(!PickedFile::fitsFromHere(zero, PickedFile::NoLimit, &left));
    QCOMPARE(left, qint64(0));
    QFile closed(path);
    QVERIFY(!PickedFile::fitsFromHere(closed, PickedFile::NoLimit));
}

void TestPickedFile::changedAfterTheFirstLook_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Result>("result");

    QTest::newRow("replaced by a named pipe") << "pipe" << Result::NotRegular;
    QTest::newRow("grown past the limit") << "grown" << Result::TooLarge;
    QTest::newRow("removed") << "removed" << Result::CannotOpen;
}

void TestPickedFile::changedAfterTheFirstLook()
{
    QFETCH(QString, change);
    QFETCH(Result, result);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picked"));
    QVERIFY(writeTenBytes(path));
    // Between the first look, which finds a regular file of 10 bytes, and
    // the opening.
    int looks = 0;
    PickedFile::setTestHook([&](PickedFile::Moment moment, const QString &fileName) {
        if (moment != PickedFile::Moment::Looked || fileName != path)
            return;
        ++looks;
        const QByteArray native = QFile::encodeName(path);
        if (change == "pipe") {
            QVERIFY(::unlink(native.constData()) == 0);
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        } else if (change == "grown") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(11));
        } else {
            QVERIFY(QFile::remove(path));
        }
    });

    QFile picked;
    const Result got = PickedFile::open(picked, path, 10);
    PickedFile::setTestHook({});
    QCOMPARE(looks, 1);
    QCOMPARE(got, result);
    QVERIFY(!picked.isOpen());
}

void TestPickedFile::readStopsOneBytePastTheLimit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<PickedFile::ReadResult>("result");

    using PickedFile::ReadResult;
    QTest::newRow("regular, at the limit") << "regular" << qint64(100000) << ReadResult::Read;
    QTest::newRow("regular, one byte over") << "regular" << qint64(99999) << ReadResult::TooLarge;
    QTest::newRow("regular, far over") << "regular" << qint64(10) << ReadResult::TooLarge;
    // Both report 0 bytes: the environment is a few KB, the page map has
    // eight bytes for every page of the address space.
    QTest::newRow("/proc/self/environ") << "/proc/self/environ" << qint64(1 << 20) << ReadResult::Read;
    QTest::newRow("/proc/self/pagemap") << "/proc/self/pagemap" << qint64(1 << 20) << ReadResult::TooLarge;
}

void TestPickedFile::readStopsOneBytePastTheLimit()
{
    QFETCH(QString, file);
    QFETCH(qint64, limit);
    QFETCH(PickedFile::ReadResult, result);

    QTemporaryDir dir;
    QByteArray content;
    QString path = file;
    if (file == "regular") {
        path = dir.filePath(QStringLiteral("picked"));
        for (int i = 0; i < 100000; ++i)
            content += char('a' + i % 26);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), qint64(content.size()));
    } else if (result == PickedFile::ReadResult::Read) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = f.readAll();
        QVERIFY(!content.isEmpty());
    }

    // Opened as the picked-file helper opens files, buffered: the file
    // reads ahead by at most one buffer (the page map takes no reads of a
    // single byte).
    constexpr qint64 ReadAhead = 16 * 1024;
    OddFiles::CountingFile counted(path);
    QVERIFY(counted.open(QIODevice::ReadOnly));
    QByteArray data("left over");
    QCOMPARE(PickedFile::read(counted, limit, data), result);
    QVERIFY2(counted.bytesRead <= limit + 1 + ReadAhead, qPrintable(QString::number(counted.bytesRead)));
    if (result == PickedFile::ReadResult::Read)
        QCOMPARE(data, content);
    else
        QVERIFY(data.isEmpty());
}

void TestPickedFile::readAllOfAFileThatGrows()
{
    // Checked and opened at 10 bytes, then grown: read one byte past the
    // limit, and refused.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picked"));
    QVERIFY(writeTenBytes(path));
    PickedFile::setTestHook([&](PickedFile::Moment moment, const QString &) {
        if (moment != PickedFile::Moment::Opened)
            return;
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        QCOMPARE(f.write(QByteArray(100, 'x')), qint64(100));
    });
    QByteArray data;
    const Result got = PickedFile::readAll(path, 50, data);
    PickedFile::setTestHook({});
    QCOMPARE(got, Result::TooLarge);
    QVERIFY(data.isEmpty());

    QCOMPARE(PickedFile::readAll(path, 110, data), Result::Opened);
    QCOMPARE(data, QByteArray("0123456789") + QByteArray(100, 'x'));
}

void TestPickedFile::readWholeByTheReportedSize_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("from");      // where the file stands when read
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<PickedFile::ReadResult>("result");
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<QByteArray>("data");   // empty for a file of /proc: checked by its size

    using PickedFile::ReadResult;
    QTest::newRow("as reported, at the limit") << "regular" << qint64(0) << qint64(10) << ReadResult::Read
                                               << qint64(10) << QByteArray("0123456789");
    QTest::newRow("as reported, from where it stands")
        << "regular" << qint64(4) << qint64(6) << ReadResult::Read << qint64(6) << QByteArray("456789");
    QTest::newRow("over the limit") << "regular" << qint64(0) << qint64(9) << ReadResult::TooLarge << qint64(10)
                                    << QByteArray();
    QTest::newRow("grows while read") << "grows" << qint64(0) << qint64(100) << ReadResult::NotAsReported
                                      << qint64(10) << QByteArray("0123456789abc");
    // Reports 0 bytes, gives the environment.
    QTest::newRow("/proc/self/environ") << "/proc/self/environ" << qint64(0) << qint64(1 << 20)
                                        << ReadResult::NotAsReported << qint64(0) << QByteArray();
    // Reports 0 bytes and gives more than any limit, in whole entries of
    // eight bytes: read unbuffered, the one byte past the limit is refused.
    QTest::newRow("/proc/self/pagemap") << "/proc/self/pagemap" << qint64(0) << qint64(1 << 20)
                                        << ReadResult::Failed << qint64(0) << QByteArray();
}

void TestPickedFile::readWholeByTheReportedSize()
{
    QFETCH(QString, file);
    QFETCH(qint64, from);
    QFETCH(qint64, limit);
    QFETCH(PickedFile::ReadResult, result);
    QFETCH(qint64, reported);
    QFETCH(QByteArray, data);

    QTemporaryDir dir;
    QString path = file;
    if (!file.startsWith(QLatin1Char('/'))) {
        path = dir.filePath(QStringLiteral("picked"));
        QVERIFY(writeTenBytes(path));
    }
    HookedFile picked(path);
    QVERIFY(picked.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QVERIFY(picked.seek(from));
    if (file == "grows") {
        // Its size is taken before the first read; three bytes come after.
        picked.beforeFirstRead = [path] {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            QCOMPARE(f.write("abc"), qint64(3));
        };
    }

    QByteArray got("left over");
    qint64 size = -1;
    QCOMPARE(PickedFile::readWhole(picked, limit, got, &size), result);
    QCOMPARE(size, reported);
    if (!data.isEmpty())
        QCOMPARE(got, data);
    else if (result == PickedFile::ReadResult::NotAsReported)
        QVERIFY(!got.isEmpty());
    else
        QVERIFY(got.isEmpty());
}

QTEST_GUILESS_MAIN(TestPickedFile)
#include "tst_pickedfile.moc"
