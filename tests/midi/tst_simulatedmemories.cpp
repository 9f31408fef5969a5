// The simulated module's memories on their own: the protocol they hold the
// editor to, and what they keep. Commands go in as the module decodes them.

#include <QtTest>

#include "simulatedmemories.h"

namespace {

using M = SimulatedMemories;

// Least significant byte first, as the module reads its numbers: 0x08020000 becomes 00 00 02 08.
QByteArray le32(uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
    return b;
}

QByteArray le16(uint16_t v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8));
}

bool acked(const M::Reply &r)
{
    return r.code == M::Ack;
}

} // namespace

class TestSimulatedMemories : public QObject
{
    Q_OBJECT

private slots:
    void identificationBlock();
    void flashEraseStageAndCommit();
    void flashRefusals_data();
    void flashRefusals();
    void ramReadAndCopyFromFlash();
    void dspProtocol();
    void dspRefusals_data();
    void dspRefusals();
};

void TestSimulatedMemories::identificationBlock()
{
    // The second argument is the packet size, which the block returns at bytes 2 and 3: 1024 is
    // 0x0400, sent as 00 04. The flash size comes from the layout instead.
    M m(M::defaultLayout(), 1024);
    const QByteArray info = m.moduleInfo(0x5916);
    QCOMPARE(info.size(), 60);
    QCOMPARE(info.left(4), QByteArray::fromHex("16590004"));
    // Program area: sector 5, one sector, at 0x08020000, 131072 bytes.
    QCOMPARE(info.mid(40, 12), QByteArray::fromHex("05000100") + le32(0x08020000) + le32(131072));
    // Sectors count from 0, so the last one is 11, or 0x0b in the erase payloads below.
    QCOMPARE(m.layout().sectors.size(), 12);
    QCOMPARE(m.flashSize(), 1024u * 1024u);
    QCOMPARE(m.layout().sectors[5].address, 0x08020000u);
}

void TestSimulatedMemories::flashEraseStageAndCommit()
{
    // A flash write takes two commands: CpData stages the bytes, then StmFlashWrite commits them.
    // The flash starts out erased, reading 0xFF, so the first commit needs no erase before it.
    M m;
    QCOMPARE(m.flashAt(0x08020000, 4), QByteArray(4, char(0xFF)));
    QVERIFY(acked(m.handle(M::CpData, "abcd")));
    QCOMPARE(m.staged(), QByteArray("abcd"));
    // The payload is first sector, sector count, 16-bit length and 32-bit offset. The offset
    // counts from the start of the sector, so 8 in sector 5 lands at 0x08020008.
    QVERIFY(acked(m.handle(M::StmFlashWrite, QByteArray::fromHex("0501") + le16(4) + le32(8))));
    QCOMPARE(m.flashAt(0x08020000 + 8, 4), QByteArray("abcd"));
    QVERIFY(m.staged().isEmpty());

    // Written bytes are not written again before an erase.
    QVERIFY(acked(m.handle(M::CpData, "wxyz")));
    // The refused commit must keep the staged chunk: after the erase, the same command succeeds
    // without staging "wxyz" again.
    QVERIFY(!acked(m.handle(M::StmFlashWrite, QByteArray::fromHex("0501") + le16(4) + le32(8))));
    QVERIFY(m.lastRefusal().contains("not erased"));
    QVERIFY(acked(m.handle(M::StmFlashErase, QByteArray::fromHex("0501"))));
    QCOMPARE(m.eraseCount(5), 1);
    QCOMPARE(m.flashAt(0x08020000 + 8, 4), QByteArray(4, char(0xFF)));
    QVERIFY(acked(m.handle(M::StmFlashWrite, QByteArray::fromHex("0501") + le16(4) + le32(8))));

    // A read takes an absolute address, unlike the write's offset. Starting two bytes before the
    // data and asking for eight shows the erased bytes on both sides.
    const M::Reply read = m.handle(M::StmFlashRead, le32(0x08020000 + 6) + le32(8));
    QVERIFY(acked(read));
    QCOMPARE(read.data, QByteArray("\xff\xffwxyz\xff\xff", 8));
}

void TestSimulatedMemories::flashRefusals_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    // Two sectors from 11 would need sector 12, but the twelve sectors end at 11. The whole range
    // counts, not just its first sector.
    QTest::newRow("erase past the last sector") << int(M::StmFlashErase) << QByteArray::fromHex("0b02");
    QTest::newRow("erase of no sectors") << int(M::StmFlashErase) << QByteArray::fromHex("0500");
    QTest::newRow("erase, short payload") << int(M::StmFlashErase) << QByteArray::fromHex("05");
    // 513 bytes would fit the packet size of 1024 used in identificationBlock; this one has the
    // default, which is smaller.
    QTest::newRow("stage above the packet size") << int(M::CpData) << QByteArray(513, 'x');
    QTest::newRow("stage nothing") << int(M::CpData) << QByteArray();
    QTest::newRow("commit without a staged chunk") << int(M::StmFlashWrite)
                                                   << QByteArray::fromHex("0501") + le16(1) + le32(0);
    // The flash ends at 0x08100000, 1 MB above 0x08000000, so four of the eight bytes would lie
    // outside.
    QTest::newRow("read outside the flash") << int(M::StmFlashRead) << le32(0x08100000 - 4) + le32(8);
    // One byte below the start. Subtracting the base first would wrap round to a huge offset, so
    // the lower limit matters as much as the upper.
    QTest::newRow("read below the flash") << int(M::StmFlashRead) << le32(0x07FFFFFF) + le32(1);
    QTest::newRow("read above one frame") << int(M::StmFlashRead) << le32(0x08000000) + le32(32769);
    // The program RAM holds 65536 bytes, and 65535 + 2 is one too many. A read of nothing is
    // refused here, while ComReadGmDataRam accepts one.
    QTest::newRow("RAM read past the end") << int(M::ReadProgramsRam) << le32(65535) + le32(2);
    QTest::newRow("RAM read of nothing") << int(M::ReadProgramsRam) << le32(0) + le32(0);
}

void TestSimulatedMemories::flashRefusals()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    M m;
    // A refusal must leave a reason and no trace in the flash, so the whole content is compared
    // and not just the addressed bytes.
    const QByteArray before = m.controllerFlash();
    const M::Reply r = m.handle(uint8_t(code), payload);
    QCOMPARE(int(r.code), int(M::Nack));
    QVERIFY(!m.lastRefusal().isEmpty());
    QCOMPARE(m.controllerFlash(), before);
}

void TestSimulatedMemories::ramReadAndCopyFromFlash()
{
    M m;
    QByteArray bank(65536, '\0');
    // The pattern repeats every 251 bytes, not at a power of two, so a copy shifted by 256 or 4096
    // bytes would not match.
    for (int i = 0; i < bank.size(); ++i)
        bank[i] = char(i % 251);
    // The image is twice the size of the RAM. The copy must take the first 65536 bytes and none of
    // the 'c' filling.
    m.setProgramImage(bank + QByteArray(65536, 'c'));
    QVERIFY(acked(m.handle(M::CopyProgramsFromFlashToRam, QByteArray())));
    QCOMPARE(m.programRam(), bank);
    // 65530 + 6 is exactly 65536, the last range that still fits.
    const M::Reply r = m.handle(M::ReadProgramsRam, le32(65530) + le32(6));
    QVERIFY(acked(r));
    QCOMPARE(r.data, bank.right(6));
}

void TestSimulatedMemories::dspProtocol()
{
    M m;
    // Write 131072 + 10 bytes: four chunks, next block, one chunk, end.
    QVERIFY(acked(m.handle(M::SamFlashWriteStart, le32(0x200000))));
    QCOMPARE(m.dspState(), M::DspState::Writing);
    // Four chunks of 32768 fill one block of 131072 bytes. The next-block command is due only
    // then, and more data needs it first.
    for (int c = 0; c < 4; ++c)
        QVERIFY(acked(m.handle(M::SamFlashData, QByteArray(32768, char('a' + c)))));
    QVERIFY(acked(m.handle(M::SamFlashNextBlock, QByteArray())));
    QVERIFY(acked(m.handle(M::SamFlashData, QByteArray(10, 'z'))));
    QVERIFY(acked(m.handle(M::SamFlashEnd, QByteArray())));
    QCOMPARE(m.dspState(), M::DspState::Idle);
    QCOMPARE(m.dspTransfersEnded().size(), 1);
    QCOMPARE(m.dspTransfersEnded()[0].bytes, 131082u);
    QCOMPARE(m.dspTransfersEnded()[0].nextBlocks, 1);
    // Offset 98304 is 3 * 32768, the start of the fourth chunk. The check after it reads one byte
    // beyond the ten written, which must still be erased.
    QCOMPARE(m.dspAt(0x200000 + 98304, 4), QByteArray("dddd"));
    QCOMPARE(m.dspAt(0x200000 + 131072, 11), QByteArray(10, 'z') + char(0xFF));

    // Read it back in the same steps.
    QVERIFY(acked(m.handle(M::SamFlashReadStart, le32(0x200000 + 32768))));
    M::Reply r = m.handle(M::SamFlashReadData, le32(3));
    QCOMPARE(r.data, QByteArray("bbb"));
    QVERIFY(acked(m.handle(M::SamFlashEnd, QByteArray())));

    // A size-0 write removes a directory entry, the entries above moving
    // down; 0xFFFF all but the factory one.
    QVERIFY(m.soundbankDirectory().mid(12, 7) == "Factory");
    // 16 entries of 28 bytes. Replacing three bytes by three keeps the size, so the entries stay
    // on their 28-byte steps.
    QByteArray dir(448, '\0');
    for (int e = 0; e < 16; ++e)
        dir.replace(e * 28, 3, "ID" + QByteArray(1, char('a' + e)));
    m.setSoundbankDirectory(dir);
    // With no data before the end, 3 is an entry number and not a flash address. Entry 3, "IDd",
    // goes; "IDe" takes its place, "IDp" moves from 15 to 14, and 15 is zeroed.
    QVERIFY(acked(m.handle(M::SamFlashWriteStart, le32(3))));
    QVERIFY(acked(m.handle(M::SamFlashEnd, QByteArray())));
    QCOMPARE(m.soundbankDirectory().mid(3 * 28, 3), QByteArray("IDe"));
    QCOMPARE(m.soundbankDirectory().mid(14 * 28, 3), QByteArray("IDp"));
    QCOMPARE(m.soundbankDirectory().mid(15 * 28, 28), QByteArray(28, '\0'));
    QVERIFY(acked(m.handle(M::SamFlashWriteStart, le32(0xFFFF))));
    QVERIFY(acked(m.handle(M::SamFlashEnd, QByteArray())));
    QCOMPARE(m.soundbankDirectory().left(2), QByteArray("ID"));
    // 420 is 15 * 28, the directory without entry 0.
    QCOMPARE(m.soundbankDirectory().mid(28), QByteArray(420, '\0'));
}

void TestSimulatedMemories::dspRefusals_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<QByteArray>>("payloads");
    // The last command of each row is refused; the ones before are accepted.
    const QByteArray chunk(32768, 'q');
    QTest::newRow("data without a start") << QList<int>{M::SamFlashData} << QList<QByteArray>{"x"};
    QTest::newRow("read data during a write") << QList<int>{M::SamFlashWriteStart, M::SamFlashReadData}
                                              << QList<QByteArray>{le32(0), le32(4)};
    QTest::newRow("end without a start") << QList<int>{M::SamFlashEnd} << QList<QByteArray>{QByteArray()};
    // One chunk is 32768 of the 131072 bytes that a block needs before the next one may begin.
    QTest::newRow("next block too early") << QList<int>{M::SamFlashWriteStart, M::SamFlashData, M::SamFlashNextBlock}
                                          << QList<QByteArray>{le32(0), chunk, QByteArray()};
    QTest::newRow("chunk crossing the block")
        << QList<int>{M::SamFlashWriteStart, M::SamFlashData, M::SamFlashData, M::SamFlashData, M::SamFlashData}
        << QList<QByteArray>{le32(0), chunk, chunk, chunk, chunk + "!"};
    QTest::newRow("chunk above one frame") << QList<int>{M::SamFlashWriteStart, M::SamFlashData}
                                           << QList<QByteArray>{le32(0), chunk + "!"};
    QTest::newRow("read request of nothing") << QList<int>{M::SamFlashReadStart, M::SamFlashReadData}
                                             << QList<QByteArray>{le32(0), le32(0)};
    // The start is accepted; the range is checked when data is asked for. 0xFFFFF0 + 32 is
    // 0x1000010, 16 bytes past 0x1000000.
    QTest::newRow("read past the flash") << QList<int>{M::SamFlashReadStart, M::SamFlashReadData}
                                         << QList<QByteArray>{le32(0xFFFFF0), le32(32)};
}

void TestSimulatedMemories::dspRefusals()
{
    QFETCH(QList<int>, codes);
    QFETCH(QList<QByteArray>, payloads);
    M m;
    // Codes and payloads are paired by index, so both lists of a row need the same length. A
    // refusal before the last step fails with the module's own reason, since the row would
    // otherwise test the wrong command.
    for (int i = 0; i < codes.size(); ++i) {
        const M::Reply r = m.handle(uint8_t(codes[i]), payloads[i]);
        if (i + 1 < codes.size())
            QVERIFY2(acked(r), qPrintable(m.lastRefusal()));
        else
            QCOMPARE(int(r.code), int(M::Nack));
    }
    QVERIFY(!m.lastRefusal().isEmpty());
}

QTEST_GUILESS_MAIN(TestSimulatedMemories)
#include "tst_simulatedmemories.moc"
