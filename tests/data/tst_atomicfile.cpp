// Files written whole or not at all: a new file, a replaced file, a folder
// that does not exist, and a write the system stops half way.

#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include "atomicfile.h"
#include "filesizelimit.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed) & 0xFF);
    return b;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void newFile();
    void replacesAWholeFile();
    void missingFolder();
    void writeStoppedHalfWay_data();
    void writeStoppedHalfWay();
};

void TestAtomicFile::newFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.bin");
    QCOMPARE(AtomicFile::write(path, pattern(65536, 1)), AtomicFile::Result::Saved);
    QCOMPARE(readFile(path), pattern(65536, 1));
}

void TestAtomicFile::replacesAWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.bin");
    QVERIFY(AtomicFile::write(path, pattern(100000, 2)) == AtomicFile::Result::Saved);
    // A shorter file takes the place of the longer one entirely.
    QCOMPARE(AtomicFile::write(path, pattern(1000, 3)), AtomicFile::Result::Saved);
    QCOMPARE(readFile(path), pattern(1000, 3));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.bin"}));
}

void TestAtomicFile::missingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/file.bin");
    QCOMPARE(AtomicFile::write(path, pattern(10, 4)), AtomicFile::Result::CannotOpen);
    QVERIFY(!QFile::exists(path));
}

void TestAtomicFile::writeStoppedHalfWay_data()
{
    QTest::addColumn<bool>("previousFile");
    QTest::newRow("replacing a file") << true;
    QTest::newRow("new file") << false;
}

void TestAtomicFile::writeStoppedHalfWay()
{
    QFETCH(bool, previousFile);
    QTemporaryDir dir;
    const QString path = dir.filePath("bank.pre");
    if (previousFile)
        QVERIFY(AtomicFile::write(path, pattern(65536, 5)) == AtomicFile::Result::Saved);

    AtomicFile::Result result;
    {
        FileSizeLimit limit(20000);
        QVERIFY(limit.isSet());
        result = AtomicFile::write(path, pattern(65536, 6));
    }
    QCOMPARE(result, AtomicFile::Result::CannotWrite);
    if (previousFile)
        QCOMPARE(readFile(path), pattern(65536, 5));
    else
        QVERIFY(!QFile::exists(path));
    // The cut-short temporary file is gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             previousFile ? QStringList({"bank.pre"}) : QStringList());
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
