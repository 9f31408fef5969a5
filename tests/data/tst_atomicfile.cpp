// Files written whole or not at all: a new file, a replaced file, a folder
// that does not exist, a write the system stops half way, and a replacement
// the system refuses.

#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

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

// This thread's file accesses as the user `uid` while it exists (which, for
// root, also drops the rights that let it replace any file); as before once
// it goes, whichever check failed meanwhile, so the clean-up runs as the
// test's own user.
class FileAccessAs
{
public:
    explicit FileAccessAs(uid_t uid)
        : m_previous(uid_t(setfsuid(uid)))
    {
    }
    ~FileAccessAs() { setfsuid(m_previous); }

    FileAccessAs(const FileAccessAs &) = delete;
    FileAccessAs &operator=(const FileAccessAs &) = delete;

    // The user this thread's file accesses are made as now.
    static uid_t current() { return uid_t(setfsuid(uid_t(-1))); }

private:
    uid_t m_previous;
};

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
    void replacementRefused();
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
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    QTest::newRow("replacing a file") << true << 65536 << 20000;
    QTest::newRow("new file") << false << 65536 << 20000;
    // Small enough to stay in the write buffer until the end.
    QTest::newRow("replacing a file, buffered") << true << 1000 << 500;
    QTest::newRow("new file, buffered") << false << 1000 << 500;
}

void TestAtomicFile::writeStoppedHalfWay()
{
    QFETCH(bool, previousFile);
    QFETCH(int, size);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath("bank.pre");
    if (previousFile)
        QVERIFY(AtomicFile::write(path, pattern(65536, 5)) == AtomicFile::Result::Saved);

    AtomicFile::Result result;
    {
        FileSizeLimit fileSizeLimit{rlim_t(limit)};
        QVERIFY(fileSizeLimit.isSet());
        result = AtomicFile::write(path, pattern(size, 6));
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

// Everything written, but the new file cannot take the old one's place: in a
// shared folder with the sticky bit, a user may add files but not replace
// another user's. The old file stays as it was and the failure is reported.
void TestAtomicFile::replacementRefused()
{
    if (geteuid() != 0)
        QSKIP("needs root, to own the old file as one user and write as another");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ExeGroup | QFile::ExeOther));
    const QString shared = dir.filePath("shared");
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString path = shared + QStringLiteral("/bank.pre");
    QVERIFY(AtomicFile::write(path, pattern(65536, 7)) == AtomicFile::Result::Saved);
    // Writable by everyone, so only the replacement itself is refused.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);

    // The write as an ordinary user, back to root afterwards.
    const uid_t nobody = 65534;
    AtomicFile::Result result = AtomicFile::Result::Saved;
    {
        const FileAccessAs asNobody(nobody);
        QCOMPARE(FileAccessAs::current(), nobody);
        result = AtomicFile::write(path, pattern(65536, 8));
    }
    QCOMPARE(FileAccessAs::current(), uid_t(0));

    QCOMPARE(result, AtomicFile::Result::CannotWrite);
    QCOMPARE(readFile(path), pattern(65536, 7));
    QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList({"bank.pre"}));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
