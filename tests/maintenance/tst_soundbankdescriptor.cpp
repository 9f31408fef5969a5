// The descriptor of a ".sbk" file: what is taken, what is refused and the
// reason in the debug log.

#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include "debuglog.h"
#include "soundbanks.h"
#include "testsoundbanks.h"

namespace {

// A file whose reads or seeks fail from a given position on.
class FaultyFile : public QFile
{
public:
    // `failReadsFrom` is a file offset, and the largest qint64 means that reads never fail.
    FaultyFile(const QString &name, qint64 failReadsFrom, bool failSeeks)
        : QFile(name)
        , m_failReadsFrom(failReadsFrom)
        , m_failSeeks(failSeeks)
    {
    }

    // Seeking to 0 still works, so a rewind succeeds and only a move into the file fails.
    bool seek(qint64 pos) override { return m_failSeeks && pos > 0 ? false : QFile::seek(pos); }

protected:
    // Past the failing position a read brings three bytes, then nothing.
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Only the starting position counts: a read that begins before the limit and runs past it
        // is served in full.
        if (pos() < m_failReadsFrom)
            return QFile::readData(data, maxSize);
        // Further reads bring nothing, so a caller that retries cannot collect the rest piece by
        // piece.
        if (m_shortReadDone)
            return 0;
        m_shortReadDone = true;
        // The minimum keeps the read inside the caller's buffer when fewer than three bytes are
        // asked for.
        return QFile::readData(data, std::min<qint64>(maxSize, 3));
    }

private:
    qint64 m_failReadsFrom;
    bool m_failSeeks;
    bool m_shortReadDone = false;
};

// Adds whole voice lines until the size is reached, then cuts, so the text may end in the middle
// of a line. Size 0 gives an empty array.
QByteArray text(int size)
{
    QByteArray t = TestSoundbank::voiceLine(1, 2, 3, "Descriptor Voice");
    while (t.size() < size)
        t += TestSoundbank::voiceLine(1, 3, 3, "More");
    return t.left(size);
}

} // namespace

class TestSoundbankDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void descriptor_data();
    void descriptor();
    void nullArguments();

private:
    // One directory serves all the rows; "bank.sbk" is written anew in each of them.
    QTemporaryDir dir;
};

void TestSoundbankDescriptor::descriptor_data()
{
    QTest::addColumn<QByteArray>("raw");          // the whole file when set
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<uint>("imageSize");
    QTest::addColumn<qlonglong>("words");          // -1: imageSize / 2
    QTest::addColumn<int>("descriptorSize");
    QTest::addColumn<QString>("fault");            // "", "read", "seek"
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("logged");

    const uint image = 4096;
    auto row = [](const char *name, uint size, qlonglong words, int descriptor, bool taken, const char *logged,
                  const QByteArray &magic = "Bank", const QString &fault = QString()) {
        QTest::newRow(name) << QByteArray() << magic << size << words << descriptor << fault << taken
                            << QString::fromLatin1(logged);
    };

    QTest::newRow("shorter than the header") << QByteArray("Bank012345") << QByteArray() << 0u << qlonglong(-1)
                                             << 0 << QString() << false << "SOUND BANK ERROR 2 byteread 10 16";
    // QByteArray("") is empty but not null, so descriptor() writes it as a file of 0 bytes. A
    // default QByteArray() is null and means that a bank is built instead.
    QTest::newRow("empty file") << QByteArray("") << QByteArray() << 0u << qlonglong(-1) << 0 << QString() << false
                                << "SOUND BANK ERROR 2 byteread 0 16";
    // Differs from the accepted magic only in the case of the first letter.
    row("wrong magic", image, -1, 100, false, "File error", "bank");
    row("descriptor of one byte", image, -1, 1, true, "");
    // The longest descriptor taken: at least three cleared bytes must still follow it, which
    // descriptor() checks at its end. One byte more is refused in the next row.
    row("descriptor of 16381 bytes", image, -1, 16381, true, "");
    row("descriptor of 16382 bytes", image, -1, 16382, false, "sizeDescriptor error");
    // The file is 4096 bytes and 2 x 2048 is 4096, so nothing is left for a descriptor.
    row("ends at 2 x N, no descriptor", image, -1, 0, false, "sizeSoundBank error");
    // N is 2148, so the samples would end at 4296, but the file has only 4096 + 50 = 4146 bytes.
    row("shorter than its samples", image, image / 2 + 100, 50, false, "sizeDescriptor error");
    // 2 x N in 32 bits would give the image size back, and the file would
    // pass as a bank of `image` bytes.
    row("2 x N wraps in 32 bits", image, qlonglong(0x80000000u + image / 2), 100, false, "sizeDescriptor error");
    // 2 x 0x80000000 is 0x100000000, which is 0 in 32 bits. Computed in 64 bits it lies far past
    // the end of the file, so the reason logged is the descriptor's size and not an empty image.
    row("2 x N wraps to 0", image, qlonglong(0x80000000u), 100, false, "sizeDescriptor error");
    // N = 0 would make the whole file the descriptor and the bank image empty.
    row("N of 0", image, 0, 100, false, "sizeSoundBank error");
    // 2 x 8 is 16 bytes, which is just the header.
    row("image without the name", image, 8, 100, false, "sizeSoundBank error");
    // The smallest image taken is 2 x 230 = 460 bytes. The file itself is 4096 + 100 bytes, so the
    // descriptor is the remaining 3736 bytes and starts inside the written image.
    row("image of header and name only", image, 230, 100, true, "");
    // N counts units of two bytes, so the next smaller image is 458 bytes.
    row("image of one byte less than the name", image, 229, 100, false, "sizeSoundBank error");
    // N is 70000 here, which does not fit in 16 bits; the full 140000 must come back as
    // sampleSize.
    row("bank image over 128 KB", 140000, -1, 300, true, "");
    row("seek fails", image, -1, 100, false, "seek error", "Bank", "seek");
    row("short read of the descriptor", image, -1, 100, false, "byteread error", "Bank", "read");
}

void TestSoundbankDescriptor::descriptor()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, magic);
    QFETCH(uint, imageSize);
    QFETCH(qlonglong, words);
    QFETCH(int, descriptorSize);
    QFETCH(QString, fault);
    QFETCH(bool, taken);
    QFETCH(QString, logged);

    const QString path = dir.filePath(QStringLiteral("bank.sbk"));
    TestSoundbank bank("Descriptor Test", imageSize, text(descriptorSize));
    // A negative value keeps the count that the bank set for itself. The wrapping rows fit
    // uint32_t unchanged; only doubling them overflows.
    if (words >= 0)
        bank.words = uint32_t(words);
    bank.magic = magic;
    if (raw.isNull()) {
        QVERIFY(bank.write(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(raw), raw.size());
    }

    // Reads fail from the end of the image on, so the header is still read correctly and the fault
    // hits the descriptor.
    FaultyFile file(path, fault == QLatin1String("read") ? imageSize : std::numeric_limits<qint64>::max(),
                    fault == QLatin1String("seek"));
    // Without a buffer each read reaches readData() from its own position. With one, QIODevice
    // could fetch a larger block from an earlier position and carry the descriptor past the fault.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    auto descriptor = std::make_unique<TSoundBankDescriptor>();
    // The fill makes a field left unset, or a tail left uncleared, visible in the comparisons
    // below.
    std::memset(descriptor.get(), 0xAA, sizeof(TSoundBankDescriptor));

    DebugLog log;
    QCOMPARE(extractSoundbankDescriptorFromSbk(&file, descriptor.get()), taken);
    // The reason must be a whole line of the log, not part of one. Rows that are taken give no
    // reason and skip this check.
    if (!logged.isEmpty())
        QVERIFY2(log.lines().contains(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
    if (!taken)
        return;

    // The descriptor is everything after the bank image of 2 x N bytes.
    const qint64 sampleSize = words >= 0 ? 2 * words : qint64(imageSize);
    QFile plain(path);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    // Read again through a plain QFile, so the expected bytes do not depend on the faulty file or
    // on the function under test.
    const QByteArray expected = plain.readAll().mid(int(sampleSize));
    QCOMPARE(descriptor->sampleSize, uint32_t(sampleSize));
    QCOMPARE(descriptor->descriptorLength, uint32_t(expected.size()));
    // The explicit length makes the comparison cover zero bytes too, instead of stopping at the
    // first one.
    QCOMPARE(QByteArray(descriptor->descriptor, int(expected.size())), expected);
    // The rest of the text is cleared.
    const QByteArray rest(descriptor->descriptor + expected.size(),
                          int(sizeof(descriptor->descriptor)) - int(expected.size()));
    QCOMPARE(rest, QByteArray(rest.size(), '\0'));
    QVERIFY(rest.size() >= 3);
    // The first four text bytes go to the log.
    if (words < 0)
        QVERIFY2(log.contains(QString::fromLatin1(expected.left(4))), qPrintable(log.lines().join(QLatin1Char('\n'))));
}

void TestSoundbankDescriptor::nullArguments()
{
    const QString path = dir.filePath(QStringLiteral("null.sbk"));
    // The bank is well formed, so the null argument is the only cause left for a refusal.
    QVERIFY(TestSoundbank("Null", 2048, text(10)).write(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    TSoundBankDescriptor descriptor;
    QVERIFY(!extractSoundbankDescriptorFromSbk(nullptr, &descriptor));
    QVERIFY(!extractSoundbankDescriptorFromSbk(&file, nullptr));
    // Nothing was read.
    QCOMPARE(file.pos(), qint64(0));
}

// No widget is used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSoundbankDescriptor)
#include "tst_soundbankdescriptor.moc"
