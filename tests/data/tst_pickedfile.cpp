// Opening a picked file: a regular file up to the limit is opened (in text
// mode when asked); a pipe, a folder, a device or a
// missing file is not a regular file, and a pipe is never opened; a file
// larger than the limit is refused. Files handed over open: a pipe or a
// device does not fit, a regular file fits by what is left from where it
// stands.

#include <QtTest>

#include <QTemporaryDir>

#include "oddfiles.h"
#include "pickedfile.h"

using PickedFile::Result;
using OddFiles::Kind;

Q_DECLARE_METATYPE(PickedFile::Result)

class TestPickedFile : public QObject
{
    Q_OBJECT

private slots:
    void open_data();
    void open();
    void openedInTextMode();
    void fitsFromHere();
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

QTEST_GUILESS_MAIN(TestPickedFile)
#include "tst_pickedfile.moc"
