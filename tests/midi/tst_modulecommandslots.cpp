// The module link's parameter, program and control commands: the payload of
// every send slot with its guards, the resets, the flash-to-RAM copy, the
// current program, the USB-stick file list and the General MIDI channel
// data, against the simulated module behind the in-process port backend.

#include <QtTest>

#include <QElapsedTimer>

#include <cstring>
#include <functional>

#include "debuglog.h"
#include "gmchannel.h"
#include "linktime.h"
#include "moduleinfo.h"
#include "modulecommands.h"
#include "modulerig.h"
#include "qmidiutils.h"
#include "simulatedcontrols.h"

using Bytes = std::vector<unsigned char>;
using Answer = SimulatedModule::Answer;
using Call = std::function<void(QMidiUtils &)>;
// Lets a callable be a column of the test data, so that a row can carry the very call it checks.
Q_DECLARE_METATYPE(Call)

namespace {

QByteArray fromHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Puts the lowest byte first whatever the host's byte order is: 1000 = 0x3E8 becomes e8 03 00 00.
QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Returns a deep copy of the whole channel array, so a result kept from before a call still shows
// the old contents afterwards.
QByteArray gmBytes()
{
    return QByteArray(reinterpret_cast<const char *>(gGmChannels), sizeof(gGmChannels));
}

// A connected link on the simulated module with its controller state.
struct Rig {
    // The members are built in the order of their declaration: the shortened link time first, the
    // link last. They are destroyed in reverse, so the link goes while the module and its controls
    // still exist. The controls are installed before the link is attached, so the module can
    // answer from the start.
    explicit Rig(int divisor = 20)
        : time(divisor)
    {
        controls.install(rig.module());
        // The result is kept for the tests to check, because a QVERIFY in here would leave just
        // the constructor and let the test run on.
        attached = rig.attach(link);
    }
    SimulatedModule &module() { return rig.module(); }
    // The raw messages that the link wrote to the port, whereas module().commands() gives them as
    // the module decoded them.
    QList<Bytes> sent() { return rig.backend().sent(ModuleRig::OutPort); }

    ScopedLinkTime time;
    ModuleRig rig;
    SimulatedControls controls;
    QMidiUtils link;
    bool attached = false;
};

} // namespace

// The tests share one pattern: a Rig joins the link to the simulated module, a script or handler
// sets the module's answer, the slot is called, and then the decoded commands, the requested
// waits, the log lines and the returned value are compared. The send slots come first and wait for
// nothing, followed by the commands that wait for an answer, and at the end those same commands
// without a connection.
class TestModuleCommandSlots : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sendSlots_data();
    void sendSlots();
    void sendSlotsNotConnected_data();
    void sendSlotsNotConnected();
    void sendFrames_data();
    void sendFrames();
    void sendSlotLogLines();
    void slotsByName();

    void copyProgramsFromFlashToRam_data();
    void copyProgramsFromFlashToRam();
    void getCurrentProgramIdx_data();
    void getCurrentProgramIdx();
    void loadProgramThenCurrentProgram();

    void usbFileList_data();
    void usbFileList();
    void usbFileListNoAnswer_data();
    void usbFileListNoAnswer();

    void gmDataInChunks_data();
    void gmDataInChunks();
    void gmDataFields();
    void gmDataFailures_data();
    void gmDataFailures();

    void waitingCommandsNotConnected_data();
    void waitingCommandsNotConnected();
};

// Qt Test calls this before each test function and each data row. Both objects are global, so a
// packet size or channel data from one row would otherwise reach the next.
void TestModuleCommandSlots::init()
{
    gModuleInfo = TModuleInfo();
    std::memset(gGmChannels, 0, sizeof(gGmChannels));
}

// ------------------------------------------------------------ send slots

void TestModuleCommandSlots::sendSlots_data()
{
    QTest::addColumn<Call>("call");
    // 0 cannot stand for "nothing", as it is the code that samTest() sends.
    QTest::addColumn<int>("code");          // -1: nothing is sent
    QTest::addColumn<QByteArray>("payload");

    auto row = [](const char *name, Call call, int code, const char *payload) {
        QTest::newRow(name) << call << code << fromHex(payload);
    };
    row("sendVoiceChange part 0", [](QMidiUtils &l) { l.sendVoiceChange(0, 3, 17, 121, 40); }, 0x20, "00 03 11 79 28");
    // Values of 0x80 and above reach the payload unchanged. Making them fit for MIDI is left to
    // the frame's 7-bit packing.
    row("sendVoiceChange part 2, full bytes", [](QMidiUtils &l) { l.sendVoiceChange(2, 12, 250, 0x80, 0xFF); }, 0x20,
        "02 0c fa 80 ff");
    // Parts 0 to 2 are sent and 3 is refused here, while sendVoiceVariation() below passes on 3
    // and even 255.
    row("sendVoiceChange part 3", [](QMidiUtils &l) { l.sendVoiceChange(3, 1, 2, 3, 4); }, -1, "");
    row("sendVoiceChange part 255", [](QMidiUtils &l) { l.sendVoiceChange(255, 1, 2, 3, 4); }, -1, "");
    // The call names the part first, but the payload starts with the variation: (1, 0x10, 0x45)
    // becomes 10 01 45.
    row("sendVoiceVariation part", [](QMidiUtils &l) { l.sendVoiceVariation(1, 0x10, 0x45); }, 0x21, "10 01 45");
    row("sendVoiceVariation band", [](QMidiUtils &l) { l.sendVoiceVariation(3, 0x40, 0); }, 0x21, "40 03 00");
    row("sendVoiceVariation no part", [](QMidiUtils &l) { l.sendVoiceVariation(255, 0x7F, 0x90); }, 0x21, "7f ff 90");
    // The value is cut to 14 bits and then sent as two ordinary bytes, high one first, not as
    // 7-bit halves. 0x3FFF gives 3f ff; 0x4001 loses bit 14 and gives 00 01; 0xFFFF gives 3f ff
    // again.
    row("sendVoiceVariation16 0x3FFF", [](QMidiUtils &l) { l.sendVoiceVariation16(1, 0x30, 0x3FFF); }, 0x21,
        "30 01 3f ff");
    row("sendVoiceVariation16 0x4001", [](QMidiUtils &l) { l.sendVoiceVariation16(0, 0x31, 0x4001); }, 0x21,
        "31 00 00 01");
    row("sendVoiceVariation16 0xFFFF", [](QMidiUtils &l) { l.sendVoiceVariation16(2, 0x32, 0xFFFF); }, 0x21,
        "32 02 3f ff");
    row("sendVoiceVariation16 0x1234", [](QMidiUtils &l) { l.sendVoiceVariation16(3, 0x33, 0x1234); }, 0x21,
        "33 03 12 34");
    row("sendVoiceVariation16 0", [](QMidiUtils &l) { l.sendVoiceVariation16(0, 0x34, 0); }, 0x21, "34 00 00 00");
    // The leading 15 is added by the slot, which has no parameter for it.
    row("sendSetupVariation", [](QMidiUtils &l) { l.sendSetupVariation(4, 100); }, 0x21, "15 04 64");
    row("sendSetupVariation last byte", [](QMidiUtils &l) { l.sendSetupVariation(15, 255); }, 0x21, "15 0f ff");
    row("sendOrganVariation drawbar 2", [](QMidiUtils &l) { l.sendOrganVariation(2, 0x05, 0x40); }, 0x29, "05 02 40");
    row("sendOrganVariation no drawbar", [](QMidiUtils &l) { l.sendOrganVariation(255, 0x11, 0x7F); }, 0x29,
        "11 ff 7f");
    row("sendLoadProgram 0", [](QMidiUtils &l) { l.sendLoadProgram(0); }, 0x21, "14 00 00");
    // The program number goes out twice, in the second and the third byte.
    row("sendLoadProgram 127", [](QMidiUtils &l) { l.sendLoadProgram(127); }, 0x21, "14 7f 7f");
    row("sendLoadProgram 128", [](QMidiUtils &l) { l.sendLoadProgram(128); }, -1, "");
    // 256 has a low byte of 0. A guard that looked at the number after it was cut to a byte would
    // load program 0 here.
    row("sendLoadProgram 256", [](QMidiUtils &l) { l.sendLoadProgram(256); }, -1, "");
    row("sendLoadProgram 65535", [](QMidiUtils &l) { l.sendLoadProgram(65535); }, -1, "");
    row("sendGmVoiceChange channel 0", [](QMidiUtils &l) { l.sendGmVoiceChange(0, 12, 3, 127, 0); }, 0x2D,
        "00 0c 03 7f 00");
    row("sendGmVoiceChange channel 15", [](QMidiUtils &l) { l.sendGmVoiceChange(15, 1, 2, 3, 4); }, 0x2D,
        "0f 01 02 03 04");
    // The channel guard allows 0 to 15, one for each General MIDI channel.
    row("sendGmVoiceChange channel 16", [](QMidiUtils &l) { l.sendGmVoiceChange(16, 1, 2, 3, 4); }, -1, "");
    row("sendGmVoiceVariation", [](QMidiUtils &l) { l.sendGmVoiceVariation(9, 1, 100); }, 0x2E, "01 09 64");
    row("sendGmVoiceVariation mute", [](QMidiUtils &l) { l.sendGmVoiceVariation(15, 111, 1); }, 0x2E, "6f 0f 01");
    row("sendGmVoiceVariation solo", [](QMidiUtils &l) { l.sendGmVoiceVariation(0, 112, 0); }, 0x2E, "70 00 00");
    row("systemReset", [](QMidiUtils &l) { l.systemReset(); }, 0x01, "aa");
    row("samReset", [](QMidiUtils &l) { l.samReset(); }, 0x07, "");
    row("samChipErase", [](QMidiUtils &l) { l.samChipErase(); }, 0x08, "");
    row("samPcmChecksum", [](QMidiUtils &l) { l.samPcmChecksum(); }, 0x0F, "");
    row("samTest", [](QMidiUtils &l) { l.samTest(); }, 0x00, "");
    row("samPanic", [](QMidiUtils &l) { l.samPanic(); }, 0x2C, "");
}

void TestModuleCommandSlots::sendSlots()
{
    QFETCH(Call, call);
    QFETCH(int, code);
    QFETCH(QByteArray, payload);

    Rig r;
    QVERIFY(r.attached);
    // Watches the refusal signal as well, since a value stopped by a guard must not be reported as
    // a missing connection.
    QSignalSpy refused(&r.link, &QMidiUtils::notConnected);
    QElapsedTimer clock;
    clock.start();
    call(r.link);
    // None waits.
    QVERIFY(r.time.requests().isEmpty());

    if (code < 0) {
        QVERIFY(r.sent().isEmpty());
    } else {
        // The module's side is polled, which keeps the event loop running until the command has
        // arrived. The comparisons after it can then read the list directly.
        QTRY_COMPARE(r.module().commands().size(), 1);
        QCOMPARE(int(r.module().commands()[0].code), code);
        QCOMPARE(r.module().commands()[0].payload.toHex(' '), payload.toHex(' '));
        // One command means one message on the port: nothing is sent twice or split.
        QCOMPARE(r.sent().size(), 1);
    }
    QCOMPARE(refused.size(), 0);
}

void TestModuleCommandSlots::sendSlotsNotConnected_data()
{
    // The same calls serve again; just the call and the code are fetched from the rows.
    sendSlots_data();
}

void TestModuleCommandSlots::sendSlotsNotConnected()
{
    QFETCH(Call, call);
    QFETCH(int, code);

    // Without a link: sendCommand refuses, except where a guard keeps the
    // call from reaching it.
    Rig r;
    r.link.closePorts();
    QSignalSpy refused(&r.link, &QMidiUtils::notConnected);
    call(r.link);
    QVERIFY(r.sent().isEmpty());
    // A guarded call gives no signal, so the guards act before the connection is looked at. The
    // other calls are refused once each.
    QCOMPARE(refused.size(), code < 0 ? 0 : 1);
}

// sendSlots() sees what the module decoded, so an error shared by both ends could pass there.
// These rows fix the bytes on the wire.
void TestModuleCommandSlots::sendFrames_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("frame");
    // Whole frames, packed by hand.
    QTest::newRow("sendLoadProgram 127") << Call([](QMidiUtils &l) { l.sendLoadProgram(127); })
                                         << fromHex("f0 03 00 21 5e 14 02 08 14 7f 7f 00 f7");
    // Sum 4 + 0xFF + 0x30 + 0x01 + 0x3F + 0xFF = 0x0272. The fourth payload byte ff travels as 7f,
    // and its top bit is bit 3 of the group mask, 08.
    QTest::newRow("sendVoiceVariation16 0x3FFF") << Call([](QMidiUtils &l) { l.sendVoiceVariation16(1, 0x30, 0x3FFF); })
                                                 << fromHex("f0 04 00 21 5e 72 02 08 30 01 3f 7f 08 f7");
    QTest::newRow("systemReset") << Call([](QMidiUtils &l) { l.systemReset(); })
                                 << fromHex("f0 01 00 01 7e 2a 01 0c 2a 40 f7");
    // Code 0 has the complement FF, and the sum is FF too, so both are sent as 7f and the mask is
    // 0c.
    QTest::newRow("samTest") << Call([](QMidiUtils &l) { l.samTest(); }) << fromHex("f0 00 00 00 7f 7f 00 0c f7");
}

void TestModuleCommandSlots::sendFrames()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, frame);
    Rig r;
    QVERIFY(r.attached);
    call(r.link);
    // Read without polling: the message has to be on the port when the slot returns.
    QCOMPARE(r.sent().size(), 1);
    const Bytes b = r.sent()[0];
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size())).toHex(' '), frame.toHex(' '));
}

void TestModuleCommandSlots::sendSlotLogLines()
{
    Rig r;
    QVERIFY(r.attached);
    DebugLog log;
    r.link.sendOrganVariation(2, 5, 64);
    r.link.samPanic();
    r.link.sendVoiceVariation(0, 1, 2);
    r.link.sendVoiceChange(3, 0, 0, 0, 0);
    r.link.sendLoadProgram(200);
    // Comparing the whole list proves the silence of the others: the plain variation and the two
    // calls stopped by their guards leave no line.
    QCOMPARE(log.lines(), QStringList({"send organ variation - com: 5 value: 64", "Panic"}));
}

void TestModuleCommandSlots::slotsByName()
{
    // The slots that no window calls are reachable through the meta-object.
    Rig r;
    QVERIFY(r.attached);
    // The packet size is given to the module, and identify() has to bring it over to gModuleInfo
    // before loadGmDataFromRam() can work, since a size of 0 makes that call fail.
    r.controls.information.packetSize = 512;
    QVERIFY(r.link.identify());
    bool ok = false;
    QVERIFY(QMetaObject::invokeMethod(&r.link, "loadGmDataFromRam", Q_RETURN_ARG(bool, ok)));
    QVERIFY(ok);
    // The meta-object finds a slot by its name and the written types of its arguments, so uint8_t
    // here must be spelled as in the slot's declaration.
    QVERIFY(QMetaObject::invokeMethod(&r.link, "sendGmVoiceChange", Q_ARG(uint8_t, 4), Q_ARG(uint8_t, 1),
                                      Q_ARG(uint8_t, 2), Q_ARG(uint8_t, 3), Q_ARG(uint8_t, 5)));
    QVERIFY(QMetaObject::invokeMethod(&r.link, "sendGmVoiceVariation", Q_ARG(uint8_t, 4), Q_ARG(uint8_t, 111),
                                      Q_ARG(uint8_t, 1)));
    QVERIFY(QMetaObject::invokeMethod(&r.link, "samChipErase"));
    QVERIFY(QMetaObject::invokeMethod(&r.link, "samPcmChecksum"));
    // Seven commands: one from identify(), two reads of 512 bytes for the 1024 bytes of channel
    // data, and the four sent by name. This is why the checks below start at index 3.
    QTRY_COMPARE(r.module().commands().size(), 7);
    QCOMPARE(int(r.module().commands()[3].code), 0x2D);
    QCOMPARE(r.module().commands()[3].payload, fromHex("0401020305"));
    QCOMPARE(int(r.module().commands()[4].code), 0x2E);
    QCOMPARE(r.module().commands()[4].payload, fromHex("6f0401"));
    QCOMPARE(int(r.module().commands()[5].code), 0x08);
    QCOMPARE(int(r.module().commands()[6].code), 0x0F);
}

// ------------------------------------------------------ waiting commands

void TestModuleCommandSlots::copyProgramsFromFlashToRam_data()
{
    QTest::addColumn<int>("answer"); // 0 ACK, 1 NACK, 2 none
    QTest::addColumn<bool>("ok");
    QTest::newRow("ACK") << 0 << true;
    QTest::newRow("NACK") << 1 << false;
    QTest::newRow("no answer") << 2 << false;
}

void TestModuleCommandSlots::copyProgramsFromFlashToRam()
{
    QFETCH(int, answer);
    QFETCH(bool, ok);
    Rig r;
    QVERIFY(r.attached);
    // Replaces the simulated module's own answer to this command, so the row decides how the wait
    // ends.
    r.module().script(ComcopyProgramsFromFlashToRam, answer == 0   ? Answer::ack()
                                                     : answer == 1 ? Answer::nack()
                                                                   : Answer::silence());
    DebugLog log;
    QCOMPARE(r.link.copyProgramsFromFlashToRam(), ok);
    QCOMPARE(r.module().commands().size(), 1);
    QCOMPARE(int(r.module().commands()[0].code), 0x25);
    QVERIFY(r.module().commands()[0].payload.isEmpty());
    // One entry means that a NACK or a missing answer does not lead to another attempt. The
    // recorded wait is the full 5000 ms from the command table, although the Rig runs on shortened
    // time.
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});
    // Refusal and silence leave the same line. The text is matched as the link writes it, spelling
    // included.
    QCOMPARE(log.matching("ComcopyProgramsFromFlashToRam ACKNOLEDGE error!").size(), ok ? 0 : 1);
}

void TestModuleCommandSlots::getCurrentProgramIdx_data()
{
    QTest::addColumn<int>("answer"); // 0 ACK, 1 NACK, 2 none
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");
    QTest::newRow("program 85") << 0 << fromHex("55") << 85;
    // The first byte of the answer is the program; what follows is ignored.
    QTest::newRow("program 127, more data") << 0 << fromHex("7f0102") << 127;
    // The answer is not held against the limit of 127 that sendLoadProgram() applies, so 200 comes
    // through as it is.
    QTest::newRow("200, unchecked") << 0 << fromHex("c8") << 200;
    // Failures are told above every program, never as program 0.
    QTest::newRow("NACK") << 1 << QByteArray() << int(NoCurrentProgram);
    QTest::newRow("no answer") << 2 << QByteArray() << int(NoCurrentProgram);
    QTest::newRow("empty ACK") << 0 << QByteArray() << int(NoCurrentProgram);
}

void TestModuleCommandSlots::getCurrentProgramIdx()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    Rig r;
    QVERIFY(r.attached);
    r.module().script(ComGetCurrentProgram, answer == 0   ? Answer::ack(data)
                                            : answer == 1 ? Answer::nack()
                                                          : Answer::silence());
    DebugLog log;
    QCOMPARE(int(r.link.getCurrentProgramIdx()), result);
    QCOMPARE(r.module().commands().size(), 1);
    QCOMPARE(int(r.module().commands()[0].code), 0x27);
    QVERIFY(r.module().commands()[0].payload.isEmpty());
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});
    QCOMPARE(log.matching("ComGetCurrentProgram ACKNOLEDGE error!").size(), answer == 0 ? 0 : 1);
    // An ACK without data has a line of its own, apart from the one for a NACK or no answer.
    QCOMPARE(log.matching("ComGetCurrentProgram empty reply").size(), answer == 0 && data.isEmpty() ? 1 : 0);
    // Demands that the failure value lies above the programs. The first half being true also keeps
    // data.at(0) from being reached in the rows without data.
    QVERIFY(result >= 128 || result == uint8_t(data.at(0)));
}

void TestModuleCommandSlots::loadProgramThenCurrentProgram()
{
    Rig r;
    QVERIFY(r.attached);
    r.controls.currentProgram = 3;
    QCOMPARE(int(r.link.getCurrentProgramIdx()), 3);
    // This command has no answer to wait for. The query after it still sees 42, because the module
    // handles the two in the order they were sent.
    r.link.sendLoadProgram(42);
    QCOMPARE(int(r.link.getCurrentProgramIdx()), 42);
    // Stopped by the guard, so the module stays at 42 instead of wrapping round to another
    // program.
    r.link.sendLoadProgram(128);
    QCOMPARE(int(r.link.getCurrentProgramIdx()), 42);
}

// ---------------------------------------------------------- USB file list

void TestModuleCommandSlots::usbFileList_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("error");

    // The list comes as one text with a line feed after each name. Split at the line feeds it
    // yields four items, the last one empty.
    const QByteArray three("A.pcm\nB.PAR\nC.PCM\n");
    // The filter ignores case, so ".PCM" also finds A.pcm. The empty last item does not match and
    // disappears.
    QTest::newRow("filter .PCM") << 0xAC << three << ".PCM" << QStringList{"A.pcm", "C.PCM"} << 172;
    QTest::newRow("filter .par") << 0xAC << three << ".par" << QStringList{"B.PAR"} << 172;
    // An empty filter lets each item through, including the empty one after the last line feed.
    QTest::newRow("no filter: trailing empty item") << 0xAC << three << "" << QStringList{"A.pcm", "B.PAR", "C.PCM", ""}
                                                    << 172;
    QTest::newRow("no trailing line feed") << 0xAC << QByteArray("X.PAR\nY.PAR") << "" << QStringList{"X.PAR", "Y.PAR"}
                                           << 172;
    QTest::newRow("empty lines kept") << 0xAC << QByteArray("\nA.PCM\n\n") << "" << QStringList{"", "A.PCM", "", ""}
                                      << 172;
    QTest::newRow("nothing matches") << 0xAC << three << ".bin" << QStringList{} << 172;
    QTest::newRow("UTF-8 names") << 0xAC << QByteArray("K\xC3\xA4se.PAR\n") << ".PAR"
                                 << QStringList{QString::fromUtf8("K\xC3\xA4se.PAR")} << 172;
    // No data gives an empty list, not a list with one empty name as plain splitting would.
    QTest::newRow("ACK without data") << 0xAC << QByteArray() << "" << QStringList{} << 172;
    QTest::newRow("USB pen not found") << 0x25 << QByteArray() << ".PCM" << QStringList{} << 37;
    // The data of an answer other than ACK is not read as a file list, even when it would make a
    // good one.
    QTest::newRow("file not found, with data") << 0x24 << three << "" << QStringList{} << 36;
    QTest::newRow("NACK") << 0x53 << QByteArray() << "" << QStringList{} << 83;
}

// The error variable receives the code of the answer itself, on success too: 0xAC is 172, 0x25 is
// 37. Callers therefore have to compare it with ACK and not with 0.
void TestModuleCommandSlots::usbFileList()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(QString, filter);
    QFETCH(QStringList, files);
    QFETCH(int, error);

    Rig r;
    QVERIFY(r.attached);
    r.module().script(ComGetUsbFileList, Answer::status(uint8_t(code), data));
    int e = -1;
    QCOMPARE(r.link.getUsbFileList(filter, &e), files);
    QCOMPARE(e, error);
    QCOMPARE(r.module().commands().size(), 1);
    QCOMPARE(int(r.module().commands()[0].code), 0x13);
    // The filter is not sent to the module; the link applies it to the list that comes back.
    QVERIFY(r.module().commands()[0].payload.isEmpty());
    QCOMPARE(r.time.replyWaits(), QList<int>{50000});

    // The error variable is optional.
    r.module().script(ComGetUsbFileList, Answer::status(uint8_t(code), data));
    QCOMPARE(r.link.getUsbFileList(filter), files);
}

void TestModuleCommandSlots::usbFileListNoAnswer_data()
{
    QTest::addColumn<bool>("textFirst");
    QTest::newRow("no answer") << false;
    QTest::newRow("a text frame first") << true;
}

// A text frame with code 0x30 does not count as the answer. The outcome is the same as with
// silence: an empty list, the error variable left at -1, one log line and a single wait that the
// text does not start anew.
void TestModuleCommandSlots::usbFileListNoAnswer()
{
    QFETCH(bool, textFirst);
    Rig r;
    QVERIFY(r.attached);
    r.module().script(ComGetUsbFileList,
                      textFirst ? Answer::status(0x30, QByteArray("Searching")) : Answer::silence());
    DebugLog log;
    int e = -1;
    QVERIFY(r.link.getUsbFileList(".PCM", &e).isEmpty());
    // An empty list alone can also mean an empty stick, so the untouched -1 is how a caller
    // recognises that no answer came.
    QCOMPARE(e, -1);
    QCOMPARE(log.matching("getUsbFileList Reply error!").size(), 1);
    QCOMPARE(r.time.replyWaits(), QList<int>{50000});
}

// --------------------------------------------------------------- GM data

void TestModuleCommandSlots::gmDataInChunks_data()
{
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QList<int>>("lengths");

    QList<int> offsets, lengths;
    // 1024 bytes in packets of 100 make ten full requests at 0 to 900 and one of 24 bytes at 1000.
    for (int i = 0; i < 10; ++i) {
        offsets << i * 100;
        lengths << 100;
    }
    offsets << 1000;
    lengths << 24;
    QTest::newRow("100: eleven, the last 24 at 1000") << 100 << offsets << lengths;
    // The lists stay empty here, and the test fills in the 1024 requests of one byte itself.
    QTest::newRow("1") << 1 << QList<int>() << QList<int>();
    QTest::newRow("512") << 512 << QList<int>{0, 512} << QList<int>{512, 512};
    QTest::newRow("1000") << 1000 << QList<int>{0, 1000} << QList<int>{1000, 24};
    QTest::newRow("1024") << 1024 << QList<int>{0} << QList<int>{1024};
    // Packets larger than the block are cut to its 1024 bytes instead of asking past its end.
    QTest::newRow("32768") << 32768 << QList<int>{0} << QList<int>{1024};
    QTest::newRow("65535") << 65535 << QList<int>{0} << QList<int>{1024};
}

void TestModuleCommandSlots::gmDataInChunks()
{
    QFETCH(int, packetSize);
    QFETCH(QList<int>, offsets);
    QFETCH(QList<int>, lengths);
    if (packetSize == 1) {
        for (int i = 0; i < 1024; ++i) {
            offsets << i;
            lengths << 1;
        }
    }

    Rig r;
    QVERIFY(r.attached);
    gModuleInfo.PacketSize = uint16_t(packetSize);
    QVERIFY(r.link.loadGmDataFromRam());

    const auto requests = r.module().commands(ComReadGmDataRam);
    QCOMPARE(requests.size(), offsets.size());
    // Equal to the count of read requests above, so the link sends no other command in between.
    QCOMPARE(r.module().commands().size(), offsets.size());
    // A request holds the offset and the length as 32-bit values, low byte first. The last one for
    // packets of 100 is e8 03 00 00 18 00 00 00.
    for (int i = 0; i < requests.size(); ++i)
        QCOMPARE(requests[i].payload.toHex(' '), (le32(uint32_t(offsets[i])) + le32(uint32_t(lengths[i]))).toHex(' '));
    // Compares the assembled channels with the module's memory, which shows that the chunks were
    // put together at their own offsets.
    QCOMPARE(gmBytes(), r.controls.gmData);
    QCOMPARE(r.time.replyWaits(), QList<int>(offsets.size(), 5000));
}

void TestModuleCommandSlots::gmDataFields()
{
    Rig r;
    QVERIFY(r.attached);
    gModuleInfo.PacketSize = 256;
    QByteArray gm(1024, '\0');
    // Channel 3: drum voice, muted; channel 15 at the end of the block.
    const QByteArray channel3 = fromHex("05 0c 02 7f 19 64 28 1e 40 41 42 43 44") + QByteArray(51, '\x99');
    gm.replace(3 * 64, 64, channel3);
    // Channel 15 starts at 960. Offset 12 is its last named field, and offset 63 is the last byte
    // of the block, which arrives in the fourth packet of 256.
    gm[15 * 64 + 12] = '\x7E';
    gm[15 * 64 + 63] = '\x55';
    r.controls.gmData = gm;
    QVERIFY(r.link.loadGmDataFromRam());
    const TGmChannel &c = gGmChannels[3];
    QCOMPARE(int(c.flags), TGmChannel::Mute | TGmChannel::Drum);
    QCOMPARE(int(c.family), 12);
    QCOMPARE(int(c.voice), 2);
    QCOMPARE(int(c.bank), 127);
    QCOMPARE(int(c.pch), 25);
    QCOMPARE(int(c.vol), 100);
    QCOMPARE(int(c.reverb), 40);
    QCOMPARE(int(c.chorus), 30);
    QCOMPARE(int(c.shift), 0x40);
    QCOMPARE(int(c.tune), 0x41);
    QCOMPARE(int(c.pitch), 0x42);
    QCOMPARE(int(c.pan), 0x43);
    QCOMPARE(int(c.cutoff), 0x44);
    // unused[50] is byte 13 + 50 = 63 of the record, so this check also fixes the size of the
    // structure.
    QCOMPARE(int(c.unused[50]), 0x99);
    QCOMPARE(int(gGmChannels[15].cutoff), 0x7E);
    QCOMPARE(int(gGmChannels[15].unused[50]), 0x55);
    // The channel before must still be zero; a record read one place too early would show here.
    QCOMPARE(int(gGmChannels[2].flags), 0);
}

void TestModuleCommandSlots::gmDataFailures_data()
{
    QTest::addColumn<int>("packetSize");
    // Counted from 0, so a failure at index 2 is the third request and the expected number of
    // requests is 3: after a failure no further chunk is asked for.
    QTest::addColumn<int>("failAt");     // request that is answered badly
    QTest::addColumn<int>("answer");     // 0 NACK, 1 none, 2 short ACK, 3 empty ACK, 4 text frame
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("requests");

    // Refused before anything is sent, as packets of size 0 would never get through the block.
    QTest::newRow("PacketSize 0") << 0 << -1 << -1 << "PacketSize == 0 error!" << 0;
    QTest::newRow("NACK to the third") << 100 << 2 << 0 << "loadGmDataFromRam ACKNOLEDGE error!" << 3;
    QTest::newRow("no answer to the first") << 100 << 0 << 1 << "loadGmDataFromRam ACKNOLEDGE error!" << 1;
    QTest::newRow("text frame instead of the last") << 100 << 10 << 4 << "loadGmDataFromRam ACKNOLEDGE error!" << 11;
    QTest::newRow("short ACK to the second") << 100 << 1 << 2 << "loadGmDataFromRam short reply: 99 of 100 bytes" << 2;
    // The last chunk is measured against its own 24 bytes, not against the packet size.
    QTest::newRow("short ACK to the last") << 100 << 10 << 2 << "loadGmDataFromRam short reply: 23 of 24 bytes" << 11;
    QTest::newRow("empty ACK to the only one") << 1024 << 0 << 3 << "loadGmDataFromRam short reply: 0 of 1024 bytes"
                                               << 1;
}

void TestModuleCommandSlots::gmDataFailures()
{
    QFETCH(int, packetSize);
    QFETCH(int, failAt);
    QFETCH(int, answer);
    QFETCH(QString, line);
    QFETCH(int, requests);

    Rig r;
    QVERIFY(r.attached);
    gModuleInfo.PacketSize = uint16_t(packetSize);
    // What was there before stays.
    for (int i = 0; i < GM_CHANNELS; ++i)
        std::memset(&gGmChannels[i], 0x30 + i, sizeof(TGmChannel));
    // The channels hold a different pattern each, 0x30 for the first and one more for each after
    // it, so a partial write to one of them is seen.
    const QByteArray before = gmBytes();

    int seen = 0;
    SimulatedControls &controls = r.controls;
    // Plays the module's memory correctly except for the request with the index failAt, which gets
    // the answer named by the row.
    r.module().setHandler(ComReadGmDataRam, [&](const SimulatedModule::Command &c) {
        const int index = seen++;
        // The two low bytes are enough, as offset and length stay within 1024. The casts matter
        // where char is signed: the third offset, 200, is sent as C8 and would otherwise come out
        // negative.
        const int offset = int(uint8_t(c.payload[0]) | uint8_t(c.payload[1]) << 8);
        const int length = int(uint8_t(c.payload[4]) | uint8_t(c.payload[5]) << 8);
        const QByteArray chunk = controls.gmData.mid(offset, length);
        if (index != failAt)
            return Answer::ack(chunk);
        switch (answer) {
        case 0:
            return Answer::nack();
        case 1:
            return Answer::silence();
        case 2:
            // One byte less than requested, still marked as ACK, so the link has to compare the
            // length and not just the code.
            return Answer::ack(chunk.left(length - 1));
        case 3:
            return Answer::ack();
        default:
            return Answer::status(0x30, QByteArray("busy"));
        }
    });
    DebugLog log;
    QVERIFY(!r.link.loadGmDataFromRam());
    // Holds even when the eleventh request fails after ten good ones, so the link must collect the
    // whole block before it touches the global channels.
    QCOMPARE(gmBytes(), before);
    QCOMPARE(r.module().commands(ComReadGmDataRam).size(), requests);
    QCOMPARE(log.matching(line).size(), 1);
    // One wait for each request: a failed chunk is not asked for again.
    QCOMPARE(r.time.replyWaits().size(), requests);
}

// --------------------------------------------------------- not connected

void TestModuleCommandSlots::waitingCommandsNotConnected_data()
{
    QTest::addColumn<QString>("call");
    // How often notConnected is emitted. The first three calls give up quietly before they try to
    // send, while getUsbFileList() reaches the refusal in the sending code and then logs that it
    // got no reply.
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("line");
    QTest::newRow("copyProgramsFromFlashToRam") << "copyProgramsFromFlashToRam" << 0 << "";
    QTest::newRow("getCurrentProgramIdx") << "getCurrentProgramIdx" << 0 << "";
    QTest::newRow("loadGmDataFromRam") << "loadGmDataFromRam" << 0 << "";
    QTest::newRow("getUsbFileList") << "getUsbFileList" << 1 << "getUsbFileList Reply error!";
}

void TestModuleCommandSlots::waitingCommandsNotConnected()
{
    QFETCH(QString, call);
    QFETCH(int, refusals);
    QFETCH(QString, line);

    Rig r;
    r.link.closePorts();
    // With a size of 0 loadGmDataFromRam() would fail for that reason and log it, and the row
    // would not test the missing connection.
    gModuleInfo.PacketSize = 100;
    std::memset(gGmChannels, 0x11, sizeof(gGmChannels));
    const QByteArray before = gmBytes();
    QSignalSpy refused(&r.link, &QMidiUtils::notConnected);
    DebugLog log;
    QElapsedTimer clock;
    clock.start();
    int error = -1;
    if (call == "copyProgramsFromFlashToRam")
        QVERIFY(!r.link.copyProgramsFromFlashToRam());
    else if (call == "getCurrentProgramIdx")
        QCOMPARE(int(r.link.getCurrentProgramIdx()), int(NoCurrentProgram));
    else if (call == "loadGmDataFromRam")
        QVERIFY(!r.link.loadGmDataFromRam());
    else if (call == "getUsbFileList")
        QVERIFY(r.link.getUsbFileList(QString(), &error).isEmpty());
    // Nothing was received, so the caller's variable must be left alone. In the other rows it is
    // not passed at all.
    QCOMPARE(error, -1);
    QCOMPARE(gmBytes(), before);
    QVERIFY(r.sent().isEmpty());
    QCOMPARE(refused.size(), refusals);
    // No wait may even be requested, and the elapsed time below confirms that the call returned
    // sooner than one shortened reply wait.
    QVERIFY(r.time.requests().isEmpty());
    QVERIFY(clock.elapsed() < r.time.real(5000));
    if (line.isEmpty())
        QVERIFY(log.lines().isEmpty());
    else
        QCOMPARE(log.lines(), QStringList{line});
}

// The link and the polling need an event loop, which the QCoreApplication made here provides
// without a display.
QTEST_GUILESS_MAIN(TestModuleCommandSlots)
#include "tst_modulecommandslots.moc"
