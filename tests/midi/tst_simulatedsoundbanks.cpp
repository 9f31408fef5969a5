// The sound-bank requests of the simulated module's DSP flash, command by
// command: a write at address 0 installs a bank into the next free entry,
// a write without data at n removes bank n and closes the gap, at 0xFFFF
// removes every installed bank.

#include <QtTest>

#include <QtEndian>

#include "simulatedmemories.h"
#include "testsoundbanks.h"

namespace {

using M = SimulatedMemories;

QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

uint16_t u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

bool acked(const M::Reply &r)
{
    return r.code == M::Ack;
}

// The image written as the editor writes it: 32 KB chunks, a next-block
// command after every full 128 KB with data left, then the end.
bool writeImage(M &m, uint32_t address, const QByteArray &image, QString *refusal)
{
    auto step = [&](const M::Reply &r) {
        if (!acked(r))
            *refusal = m.lastRefusal();
        return acked(r);
    };
    if (!step(m.handle(M::SamFlashWriteStart, le32(address))))
        return false;
    int block = 0;
    for (int done = 0; done < image.size();) {
        const int chunk = std::min<int>(32768, int(image.size()) - done);
        if (!step(m.handle(M::SamFlashData, image.mid(done, chunk))))
            return false;
        done += chunk;
        block += chunk;
        if (block == 131072 && done < image.size()) {
            block = 0;
            if (!step(m.handle(M::SamFlashNextBlock, QByteArray())))
                return false;
        }
    }
    return step(m.handle(M::SamFlashEnd, QByteArray()));
}

bool request(M &m, uint32_t address)
{
    return acked(m.handle(M::SamFlashWriteStart, le32(address))) && acked(m.handle(M::SamFlashEnd, QByteArray()));
}

} // namespace

class TestSimulatedSoundbanks : public QObject
{
    Q_OBJECT

private slots:
    void installIntoTheNextFreeEntry();
    void removeClosesTheGap();
    void removeAll();
    void installWithoutDataRefused();
    void fullDirectoryRefusesTheStart();
    void interruptedInstallChangesNoEntry();
};

void TestSimulatedSoundbanks::installIntoTheNextFreeEntry()
{
    M m;
    const TestSoundbank first("First Bank", 140000, "text", 1);
    QString refusal;
    QVERIFY2(writeImage(m, 0, first.image(), &refusal), qPrintable(refusal));

    // Entry 1: id, size in KB, RAM page from the start of the area, flash
    // page, PCM numbers after the factory bank's, name.
    const QByteArray e1 = m.soundbankEntry(1);
    QCOMPARE(e1.left(2), QByteArray("S1"));
    QCOMPARE(u16(e1, 2), uint16_t(137));
    QCOMPARE(u16(e1, 4), uint16_t(0));
    QCOMPARE(u16(e1, 6), uint16_t(0x800));
    QCOMPARE(u16(e1, 8), uint16_t(0x1000));
    QCOMPARE(u16(e1, 10), uint16_t(0x1000 + first.samples - 1));
    QCOMPARE(e1.mid(12), QByteArray("First Bank").leftJustified(16, '\0'));
    QCOMPARE(m.soundbankImageAddress(1), M::SoundbankArea);
    QCOMPARE(m.dspAt(M::SoundbankArea, 140000), first.image());
    QCOMPARE(m.dspTransfersEnded().last().nextBlocks, 1);

    // The second goes after the first, on the next 4 KB page.
    const TestSoundbank second("Second", 5000, "text", 2);
    QVERIFY2(writeImage(m, 0, second.image(), &refusal), qPrintable(refusal));
    const QByteArray e2 = m.soundbankEntry(2);
    QCOMPARE(e2.left(2), QByteArray("S2"));
    QCOMPARE(u16(e2, 2), uint16_t(5));
    QCOMPARE(u16(e2, 6), uint16_t(0x800 + 35));
    QCOMPARE(u16(e2, 4), uint16_t(35));
    QCOMPARE(u16(e2, 8), uint16_t(u16(e1, 10) + 1));
    QCOMPARE(m.soundbankEntryName(2), QByteArray("Second"));
    QCOMPARE(m.dspAt(m.soundbankImageAddress(2), 5000), second.image());
    // The first image is untouched; the factory entry too.
    QCOMPARE(m.dspAt(M::SoundbankArea, 140000), first.image());
    QCOMPARE(m.soundbankEntryName(0), QByteArray("Factory"));
    QCOMPARE(m.soundbankEntry(3), QByteArray(28, '\0'));
}

void TestSimulatedSoundbanks::removeClosesTheGap()
{
    M m;
    QString refusal;
    const TestSoundbank a("A", 9000, "t", 1), b("B", 9000, "t", 2), c("C", 9000, "t", 3);
    for (const TestSoundbank *bank : {&a, &b, &c})
        QVERIFY2(writeImage(m, 0, bank->image(), &refusal), qPrintable(refusal));
    const QByteArray entryC = m.soundbankEntry(3);
    const uint32_t imageB = m.soundbankImageAddress(2);

    QVERIFY(request(m, 2));
    QCOMPARE(m.soundbankEntryName(1), QByteArray("A"));
    QCOMPARE(m.soundbankEntry(2), entryC);
    QCOMPARE(m.soundbankEntry(3), QByteArray(28, '\0'));
    // B's image is erased; C's stays where it was.
    QCOMPARE(m.dspAt(imageB, 9216), QByteArray(9216, char(0xFF)));
    QCOMPARE(m.dspAt(m.soundbankImageAddress(2), 9000), c.image());

    // The next bank goes after the last image, into entry 3.
    const TestSoundbank d("D", 1000, "t", 4);
    QVERIFY2(writeImage(m, 0, d.image(), &refusal), qPrintable(refusal));
    QCOMPARE(m.soundbankEntryName(3), QByteArray("D"));
    QVERIFY(m.soundbankImageAddress(3) > m.soundbankImageAddress(2));

    // A request for a free entry changes nothing.
    const QByteArray directory = m.soundbankDirectory();
    QVERIFY(request(m, 9));
    QCOMPARE(m.soundbankDirectory(), directory);
}

void TestSimulatedSoundbanks::removeAll()
{
    M m;
    QString refusal;
    const TestSoundbank a("A", 9000, "t", 1), b("B", 70000, "t", 2);
    QVERIFY(writeImage(m, 0, a.image(), &refusal));
    QVERIFY(writeImage(m, 0, b.image(), &refusal));
    const QByteArray factory = m.soundbankEntry(0);
    const uint32_t imageB = m.soundbankImageAddress(2);

    QVERIFY(request(m, M::RemoveAllSoundbanks));
    QCOMPARE(m.soundbankEntry(0), factory);
    QCOMPARE(m.soundbankDirectory().mid(28), QByteArray(420, '\0'));
    QCOMPARE(m.dspAt(M::SoundbankArea, 9216), QByteArray(9216, char(0xFF)));
    QCOMPARE(m.dspAt(imageB, 70000), QByteArray(70000, char(0xFF)));
}

void TestSimulatedSoundbanks::installWithoutDataRefused()
{
    M m;
    const QByteArray directory = m.soundbankDirectory();
    QVERIFY(acked(m.handle(M::SamFlashWriteStart, le32(0))));
    QCOMPARE(int(m.handle(M::SamFlashEnd, QByteArray()).code), int(M::Nack));
    QVERIFY(m.lastRefusal().contains(QStringLiteral("without data")));
    QCOMPARE(m.soundbankDirectory(), directory);
}

void TestSimulatedSoundbanks::fullDirectoryRefusesTheStart()
{
    M m;
    QString refusal;
    for (int i = 1; i < 16; ++i)
        QVERIFY2(writeImage(m, 0, TestSoundbank("Bank " + QByteArray::number(i), 500, "t", uint32_t(i)).image(),
                            &refusal),
                 qPrintable(refusal));
    QCOMPARE(m.soundbankEntryName(15), QByteArray("Bank 15"));
    const QByteArray directory = m.soundbankDirectory();
    QCOMPARE(int(m.handle(M::SamFlashWriteStart, le32(0)).code), int(M::Nack));
    QVERIFY(m.lastRefusal().contains(QStringLiteral("in use")));
    QCOMPARE(m.dspState(), M::DspState::Idle);
    QCOMPARE(m.soundbankDirectory(), directory);
}

void TestSimulatedSoundbanks::interruptedInstallChangesNoEntry()
{
    M m;
    const QByteArray directory = m.soundbankDirectory();
    const TestSoundbank bank("Half", 70000, "t", 5);
    QVERIFY(acked(m.handle(M::SamFlashWriteStart, le32(0))));
    QVERIFY(acked(m.handle(M::SamFlashData, bank.image().left(32768))));
    // Abandoned by the next transfer (the directory read).
    QVERIFY(acked(m.handle(M::SamFlashReadStart, le32(M::SoundbankDirAddress))));
    QVERIFY(acked(m.handle(M::SamFlashEnd, QByteArray())));
    QCOMPARE(m.soundbankDirectory(), directory);

    // The next installation takes entry 1, at the start of the area.
    QString refusal;
    QVERIFY(writeImage(m, 0, TestSoundbank("Whole", 3000, "t", 6).image(), &refusal));
    QCOMPARE(m.soundbankEntryName(1), QByteArray("Whole"));
    QCOMPARE(m.soundbankImageAddress(1), M::SoundbankArea);
}

QTEST_GUILESS_MAIN(TestSimulatedSoundbanks)
#include "tst_simulatedsoundbanks.moc"
