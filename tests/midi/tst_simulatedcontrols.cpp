// The simulated module's controller state: what it answers to each command
// of the connection and of the small commands, and what it leaves
// unanswered. The connection and command tests lean on it.

#include <QtTest>

#include "modulecommands.h"
#include "simulatedcontrols.h"
#include "simulatedmodule.h"

using Bytes = std::vector<unsigned char>;

namespace {

// QByteArray::fromHex skips the spaces, so the tests use them to set fields apart: "e8030000
// 18000000" gives eight bytes.
QByteArray fromHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// A module with the controller state, and what it sends back, as frames.
struct Bench {
    // The sink captures this, so a Bench has to stay where it was built; with a copy, the module
    // would still write into the first object's list.
    Bench()
    {
        controls.install(module);
        module.setSink([this](const Bytes &m) { out.append(m); });
    }
    // Sends one command and returns the frames that come back.
    QList<Bytes> ask(uint8_t code, const QByteArray &payload = QByteArray())
    {
        // Answers to earlier commands are dropped here, because the tests compare the returned
        // list as a whole.
        out.clear();
        module.receive(SimulatedModule::frame(code, payload));
        // Answers go out from the event loop.
        QDeadlineTimer deadline(5000);
        // The body runs once before the condition is checked, so a command that leaves nothing
        // pending still gets a turn of the event loop. The deadline keeps a stuck answer from
        // hanging the test.
        do
            QTest::qWait(1);
        while (module.pending() > 0 && !deadline.hasExpired());
        return out;
    }

    SimulatedModule module;
    SimulatedControls controls;
    QList<Bytes> out;
};

} // namespace

class TestSimulatedControls : public QObject
{
    Q_OBJECT

private slots:
    void informationBlock();
    void echo();
    void serial();
    void currentProgram();
    void gmData_data();
    void gmData();
    void usbFileList();
    void unansweredCommands_data();
    void unansweredCommands();
    void dspTestEnds();
};

// After the first four bytes come four 12-byte groups: two 16-bit numbers, an address and a size.
// The areas lie end to end, so a change to one size moves the next address: 0x08000000 + 0x8000 =
// 0x08008000, and so on.
void TestSimulatedControls::informationBlock()
{
    Bench b;
    // Default values, little-endian at their offsets.
    QCOMPARE(b.controls.info().toHex(' '), fromHex("1659 0001 0000 0200 00000008 00800000"
                                                   "0200 0200 00800008 00800000"
                                                   "0400 0400 00000108 00000300"
                                                   "0800 0200 00000408 00000200"
                                                   "0201 0302 0403 0504")
                                               .toHex(' '));
    // 32768 is 0x8000, sent as 00 80 at bytes 2 and 3, where the default was 00 01, or 256. The
    // block has to follow the field as it is when the command arrives.
    b.controls.information.packetSize = 32768;
    QCOMPARE(b.ask(ComIdentify), QList<Bytes>{SimulatedModule::frame(0xAC, b.controls.info())});
    QCOMPARE(b.controls.info().mid(2, 2), fromHex("0080"));
}

void TestSimulatedControls::echo()
{
    Bench b;
    // The answer is the payload with its bits inverted: 00 becomes ff, 01 becomes fe and 02
    // becomes fd. An empty payload is acknowledged without data, not refused.
    QCOMPARE(b.ask(ComTest, fromHex("00000100 02")), QList<Bytes>{SimulatedModule::frame(0xAC, fromHex("fffffeff fd"))});
    QCOMPARE(b.ask(ComTest), QList<Bytes>{SimulatedModule::frame(0xAC)});
}

void TestSimulatedControls::serial()
{
    Bench b;
    QCOMPARE(b.ask(ComGetSerialNum),
             QList<Bytes>{SimulatedModule::frame(0xAC, "0123456789ABCDEF01234567ZR00012345")});
}

void TestSimulatedControls::currentProgram()
{
    Bench b;
    b.controls.currentProgram = 9;
    QCOMPARE(b.ask(ComGetCurrentProgram), QList<Bytes>{SimulatedModule::frame(0xAC, fromHex("09"))});
    // 0x2a is 42. The load is taken over silently, so its effect shows in the field and not in an
    // answer.
    QVERIFY(b.ask(ComVariation, fromHex("14 2a 2a")).isEmpty());
    QCOMPARE(int(b.controls.currentProgram), 42);
    // Not a program load, or no program: unchanged.
    QVERIFY(b.ask(ComVariation, fromHex("15 2b 2b")).isEmpty());
    // 0x80 is 128, one past the highest MIDI program number, 127.
    QVERIFY(b.ask(ComVariation, fromHex("14 80 80")).isEmpty());
    QCOMPARE(int(b.controls.currentProgram), 42);
    QCOMPARE(b.ask(ComcopyProgramsFromFlashToRam), QList<Bytes>{SimulatedModule::frame(0xAC)});
}

void TestSimulatedControls::gmData_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    // A request is two little-endian 32-bit numbers, offset then length: 64 00 00 00 is 100.
    QTest::newRow("first 100") << fromHex("00000000 64000000") << 0xAC << 0 << 100;
    QTest::newRow("last 24") << fromHex("e8030000 18000000") << 0xAC << 1000 << 24;
    QTest::newRow("all") << fromHex("00000000 00040000") << 0xAC << 0 << 1024;
    // An offset equal to the size is still valid when no bytes are asked for: 1024 + 0 does not
    // pass 1024. The next row fails by one byte, 1000 + 25 = 1025.
    QTest::newRow("nothing at the end") << fromHex("00040000 00000000") << 0xAC << 1024 << 0;
    QTest::newRow("past the end") << fromHex("e8030000 19000000") << 0x53 << 0 << 0;
    // Offset 1025 is refused even with length 0, so the offset is held to the limit on its own.
    QTest::newRow("offset past the end") << fromHex("01040000 00000000") << 0x53 << 0 << 0;
    // In 32 bits 16 + 0xFFFFFFFF wraps round to 15, which would look like a valid end; the range
    // check must not add the two that way.
    QTest::newRow("huge length") << fromHex("10000000 ffffffff") << 0x53 << 0 << 0;
    QTest::newRow("short request") << fromHex("00000000 6400") << 0x53 << 0 << 0;
}

void TestSimulatedControls::gmData()
{
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    QFETCH(int, offset);
    QFETCH(int, length);
    Bench b;
    QCOMPARE(b.controls.gmData.size(), 1024);
    // The fill pattern at 1000 is 7003 & 0xFF = 91, so data read from a wrong offset shows up.
    QCOMPARE(uint8_t(b.controls.gmData[1000]), uint8_t((1000 * 7 + 3) & 0xFF));
    const QByteArray data = code == 0xAC ? b.controls.gmData.mid(offset, length) : QByteArray();
    QCOMPARE(b.ask(ComReadGmDataRam, request), QList<Bytes>{SimulatedModule::frame(uint8_t(code), data)});
}

void TestSimulatedControls::usbFileList()
{
    Bench b;
    QCOMPARE(b.ask(ComGetUsbFileList), QList<Bytes>{SimulatedModule::frame(0xAC, "BANK1.PAR\nsound.pcm\n")});
    b.controls.usbFiles.clear();
    QCOMPARE(b.ask(ComGetUsbFileList), QList<Bytes>{SimulatedModule::frame(0xAC)});
    // A missing pen has its own status, 0x25, and must not look like a pen without files, which
    // gives an ACK with no data.
    b.controls.usbPen = false;
    QCOMPARE(b.ask(ComGetUsbFileList), QList<Bytes>{SimulatedModule::frame(0x25)});
}

void TestSimulatedControls::unansweredCommands_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("ComSystem") << int(ComSystem) << fromHex("aa");
    QTest::newRow("ComVoiceChange") << int(ComVoiceChange) << fromHex("0001020304");
    QTest::newRow("ComVariation") << int(ComVariation) << fromHex("100145");
    QTest::newRow("ComOrganVariation") << int(ComOrganVariation) << fromHex("050240");
    QTest::newRow("ComGmVoiceChange") << int(ComGmVoiceChange) << fromHex("0f01020304");
    QTest::newRow("ComGmVoiceVariation") << int(ComGmVoiceVariation) << fromHex("6f0f01");
    QTest::newRow("ComSamReset") << int(ComSamReset) << QByteArray();
    QTest::newRow("ComSamChipErase") << int(ComSamChipErase) << QByteArray();
    QTest::newRow("ComSamPcmChecksum") << int(ComSamPcmChecksum) << QByteArray();
    QTest::newRow("ComSamPanic") << int(ComSamPanic) << QByteArray();
    QTest::newRow("ComSamData") << int(ComSamData) << fromHex("903c40");
}

void TestSimulatedControls::unansweredCommands()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    Bench b;
    // A module without a handler or script answers ACK by default, so an empty list means that the
    // control state silences the command itself.
    QVERIFY(b.ask(uint8_t(code), payload).isEmpty());
    // The log shows that the command did arrive, which tells silence from a frame that was lost or
    // malformed.
    QCOMPARE(b.module.commands().size(), 1);
    QCOMPARE(b.module.commands()[0].payload, payload);
}

void TestSimulatedControls::dspTestEnds()
{
    Bench b;
    // The answer is the end frame 0x31, with no ACK before or after it.
    QCOMPARE(b.ask(ComSamTest), QList<Bytes>{SimulatedModule::frame(0x31)});
}

QTEST_GUILESS_MAIN(TestSimulatedControls)
#include "tst_simulatedcontrols.moc"
