// The module link: its members and ports, the frame sender, the receiver and
// dispatcher, the status names and the reply waits, against the simulated
// module behind the in-process port backend.

#include <QtTest>

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <RtMidi.h>

#include "debuglog.h"
#include "linktime.h"
#include "modulecommands.h"
#include "modulerig.h"
#include "qmidimessage.h"
#include "qmidiutils.h"

using Bytes = std::vector<unsigned char>;

namespace {

// fromHex skips characters that are not hex digits, so the frames can be written with spaces: "F0
// 01" gives the two bytes 0xF0 and 0x01.
Bytes fromHex(const char *text)
{
    const QByteArray raw = QByteArray::fromHex(QByteArray(text));
    return Bytes(raw.begin(), raw.end());
}

QByteArray hex(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size())).toHex(' ');
}

// Lets the simulated module encode the frame. The sender is checked on its own against fixed bytes
// in sendGoldenFrames, so tests built on this helper do not prove the encoding by themselves.
Bytes frameOf(uint8_t code, const QByteArray &data = QByteArray())
{
    return SimulatedModule::frame(code, data);
}

// Damage done to a frame with at least one payload byte on its way.
enum Damage { NoDamage, WrongSum, HighInPayload, HighInHeader };

// Indexes count from the 0xF0 at 0: size at 1 and 2, code at 3, complement at 4, sum at 5 and 6,
// the collected top bits at 7, payload from 8. HighInPayload writes index 8, hence the need for a
// payload byte. The frame is a copy, so the caller's stays whole.
Bytes damaged(Bytes frame, Damage damage)
{
    switch (damage) {
    case NoDamage:
        break;
    case WrongSum:
        // Flips the lowest bit only, so the byte stays below 0x80 and nothing but the sum is
        // wrong.
        frame[5] ^= 0x01;   // sum, low byte
        break;
    case HighInPayload:
        frame[8] |= 0x80;   // the first payload byte
        break;
    case HighInHeader:
        frame[4] |= 0x80;   // the complement
        break;
    }
    return frame;
}

// A system-exclusive message as the input port hands it over.
QMidiMessage *sysex(Bytes bytes)
{
    // The receiver deletes each message it is given, as messageDeleted checks, so a new one is
    // made on the heap for every call.
    auto *m = new QMidiMessage;
    m->setStatus(0xF0)->setChannel(0);
    m->setSysexData(bytes);
    return m;
}

// Everything the link announces, in order, with the state of replyReceived
// at the moment of each signal.
struct Event {
    QString signal;
    QVariantList args;
    bool replyReceived;
};

// Connects with lambdas, so it needs no Q_OBJECT. It has to live on the link's thread: the
// connections are then direct, each lambda runs inside the emit, and the flag it copies is the one
// at that moment.
class LinkSpy : public QObject
{
public:
    explicit LinkSpy(QMidiUtils &link)
    {
        QMidiUtils *l = &link;
        connect(l, &QMidiUtils::updateProgress, this, [this, l](int v, int min, int max) {
            events.append({"updateProgress", {v, min, max}, l->replyReceived});
        });
        connect(l, &QMidiUtils::infoMessage, this, [this, l](const QString &msg) {
            events.append({"infoMessage", {msg}, l->replyReceived});
        });
        connect(l, &QMidiUtils::endMessage, this, [this, l] { events.append({"endMessage", {}, l->replyReceived}); });
        // The code and size are widened to int, the type of the numbers in the lists the tests
        // compare with.
        connect(l, &QMidiUtils::midiCommandReceived, this, [this, l](uint8_t com, uint16_t size, const QByteArray &data) {
            events.append({"midiCommandReceived", {int(com), int(size), data}, l->replyReceived});
        });
        connect(l, &QMidiUtils::notConnected, this, [this, l] { events.append({"notConnected", {}, l->replyReceived}); });
    }

    QStringList signalNames() const
    {
        QStringList out;
        for (const Event &e : events)
            out << e.signal;
        return out;
    }

    QList<Event> events;
};

// A link on the simulated module, connected, with time running faster.
struct Rig {
    // The divisor shortens the link's times: at 10 a wait of 5000 ms takes 500 ms of real time.
    // attach reports through a flag, since QVERIFY in a constructor would leave only the
    // constructor; each test that uses the rig checks attached first.
    explicit Rig(int divisor = 10)
        : time(divisor)
    {
        attached = rig.attach(link);
    }
    SimulatedModule &module() { return rig.module(); }

    // The order of the members matters: the shortened time and the backend exist before the link
    // is made, and the link is destroyed before both.
    ScopedLinkTime time;
    ModuleRig rig;
    QMidiUtils link;
    bool attached = false;
};

} // namespace

// Two ways of feeding the link are used. Receiver tests call onMidiMessageRecieved directly, which
// decodes at once on this thread; wait and port tests go through Rig, where answers come from the
// port's delivery thread as queued signals and need a running event loop. Qt Test runs a slot once
// for each row of its _data partner, and the runs share no link, so no state passes between tests.
class TestQMidiUtils : public QObject
{
    Q_OBJECT

private slots:
    void statusNames_data();
    void statusNames();
    void constructedState();
    void isConnectedNeedsPortsAndFlag();
    void closePorts();
    void closePortsWhenClosed();
    void destructorClosesPorts();

    void sendGoldenFrames_data();
    void sendGoldenFrames();
    void sendLargestPayload();
    void sendResetsReplyState();
    void sendWithoutConnection();
    void sendRefusesOversizePayload();
    void sendLibraryErrors_data();
    void sendLibraryErrors();
    void checksumControl_data();
    void checksumControl();

    void dispatch_data();
    void dispatch();
    void dispatchLogLine();
    void emptyAck();
    void largestFrameReceived();
    void twoFramesInOneMessage();
    void headerRejected_data();
    void headerRejected();
    void damagedFramesNotDispatched_data();
    void damagedFramesNotDispatched();
    void messageDeleted();
    void framesThroughThePorts();

    void waitNotConnected();
    void waitSecondTimeAtOnce();
    void waitReplyBeforeWaitBegins();
    void waitAckWithData();
    void waitTimesOut();
    void waitEndedByNonReply_data();
    void waitEndedByNonReply();
    void lateEndFrameIsDropped_data();
    void lateEndFrameIsDropped();
    void lateEndFrameLeavesTheReplyWait();
    void waitNotEndedByRejectedFrame();
    void waitGoesOnPastNotifications_data();
    void waitGoesOnPastNotifications();
    void lateReplies_data();
    void lateReplies();
    void framesDecodedOnTheLinkThread();
    void delayRunsFullLengthWhileFramesArrive();
    void nackAndStatusReplies_data();
    void nackAndStatusReplies();
    void lateAckNotTakenForNextCommand();
    void ackBeforeAndAfterTimeOut();
    void answerInTimeOutlastsAStalledDelivery();
    void otherMessagesOnTheirWayHoldNoWait();
    void delayPauses();
};

// ---------------------------------------------------------------- status names

void TestQMidiUtils::statusNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    const QList<QPair<int, const char *>> table = {
        {0x00, "VM_MANAGER_NO_ERROR"}, {0x20, "VM_FILE_PCM_OK"},   {0x21, "VM_FILE_PAR_OK"},
        {0x22, "VM_FILE_PCM_ERR"},     {0x23, "VM_FILE_PAR_ERR"},  {0x24, "VM_FILE_NOT_FOUND"},
        {0x25, "VM_USB_PEN_NOT_FOUND"}, {0x26, "VM_PARAMETER_ERR"}, {0x27, "VM_FILE_LOAD_ERR"},
        {0x30, "VM_INFO"},             {0x31, "VM_END"},           {0x32, "VM_PERC"},
        {0x33, "VM_FILE_FIR_OK"},      {0x34, "VM_FILE_FIR_ERR"},  {0x35, "VM_SAM_ERROR"},
        {0x36, "VM_FILE_LDR_ERR"},     {0x38, "VM_FILE_APP_ERR"},  {0x3A, "VM_FILE_PRE_ERR"},
        {0x3B, "VM_FILE_CANCEL"},      {0x40, "VM_FILE_LDR_OK"},   {0x41, "VM_INFO_PROGRAM_CHANGE"},
        {0x42, "VM_INFO_CONTROL_CHANGE"}, {0x53, "NACK"},          {0xAC, "ACK"},
    };
    for (const auto &e : table)
        QTest::addRow("0x%02X", e.first) << e.first << QString::fromLatin1(e.second);
    // Mostly the neighbours of named codes, such as 0x1F before 0x20 and 0x28 after 0x27, so a
    // lookup by range would be caught. 0xFE is also the value a send puts into replyCode, so the
    // code that stands for no answer yet has no name.
    for (int code : {0x01, 0x1F, 0x28, 0x2F, 0x37, 0x39, 0x3C, 0x3F, 0x43, 0x52, 0x54, 0xAB, 0xAD, 0xFE, 0xFF})
        QTest::addRow("0x%02X unknown", code) << code << QStringLiteral("Unknown");
}

void TestQMidiUtils::statusNames()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(QMidiUtils::statusName(uint8_t(code)), name);
}

// ---------------------------------------------------------------- object and ports

void TestQMidiUtils::constructedState()
{
    ModuleRig rig;
    QMidiUtils link;
    QCOMPARE(int(link.replySize), 0);
    QCOMPARE(int(link.replyCode), 0);
    QCOMPARE(int(link.replyCodeComplement), 0);
    QCOMPARE(int(link.replyChecksum), 0);
    // replyData is an array in the object itself, so sizeof gives its capacity. 32768 is the
    // largest payload accepted; headerRejected shows 32769 being turned away.
    QCOMPARE(sizeof(link.replyData), size_t(32768));
    QVERIFY(std::all_of(std::begin(link.replyData), std::end(link.replyData), [](uint8_t b) { return b == 0; }));
    QVERIFY(!link.replyReceived);
    QVERIFY(!link.connected);
    QVERIFY(!link.midiIn.isPortOpen());
    QVERIFY(!link.midiOut.isPortOpen());
    QVERIFY(!link.isConnected());

    // System-exclusive delivered; timing and active sensing dropped.
    const QList<TestMidiBackend::InputState> inputs = rig.backend().inputs();
    QCOMPARE(inputs.size(), 1);
    QVERIFY(!inputs[0].ignoreSysex);
    QVERIFY(inputs[0].ignoreTime);
    QVERIFY(inputs[0].ignoreSense);
    QCOMPARE(rig.backend().outputs().size(), 1);
}

// Three conditions have to hold together: the flag, an open input and an open output. The steps
// switch them on one by one, and closing the input at the end is enough to break the connection
// while the flag is still set.
void TestQMidiUtils::isConnectedNeedsPortsAndFlag()
{
    ModuleRig rig;
    QMidiUtils link;
    link.connected = true;
    QVERIFY(!link.isConnected());

    link.connected = false;
    link.midiIn.openPort(unsigned(link.midiIn.getPortNames().indexOf(ModuleRig::InPort)));
    QVERIFY(!link.isConnected());
    link.midiOut.openPort(unsigned(link.midiOut.getPortNames().indexOf(ModuleRig::OutPort)));
    QVERIFY(!link.isConnected());
    link.connected = true;
    QVERIFY(link.isConnected());
    link.midiIn.closePort();
    QVERIFY(!link.isConnected());
}

void TestQMidiUtils::closePorts()
{
    ModuleRig rig;
    QMidiUtils link;
    QVERIFY(rig.attach(link));

    // Made after attach, so the exact list below holds only what closePorts writes. The two port
    // lines give the state before closing, hence true.
    DebugLog log;
    link.closePorts();
    QVERIFY(!link.connected);
    QVERIFY(!link.midiIn.isPortOpen());
    QVERIFY(!link.midiOut.isPortOpen());
    QCOMPARE(log.lines(), QStringList({"closing ports", "midiIn.isPortOpen() true", "midiOut.isPortOpen() true",
                                       "closing ports fine"}));
}

// With nothing open closePorts still runs through all its steps and clears the flag, so a second
// call is allowed.
void TestQMidiUtils::closePortsWhenClosed()
{
    ModuleRig rig;
    QMidiUtils link;
    link.connected = true;

    DebugLog log;
    link.closePorts();
    QVERIFY(!link.connected);
    QCOMPARE(log.lines(), QStringList({"closing ports", "midiIn.isPortOpen() false", "midiOut.isPortOpen() false",
                                       "closing ports fine"}));
}

void TestQMidiUtils::destructorClosesPorts()
{
    ModuleRig rig;
    auto link = std::make_unique<QMidiUtils>();
    QVERIFY(rig.attach(*link));
    QVERIFY(rig.backend().inputs()[0].open);

    DebugLog log;
    link.reset();
    QCOMPARE(log.lines(), QStringList({"closing ports", "midiIn.isPortOpen() true", "midiOut.isPortOpen() true",
                                       "closing ports fine"}));
    QVERIFY(rig.backend().inputs().isEmpty());
    QVERIFY(rig.backend().outputs().isEmpty());
}

// ---------------------------------------------------------------- sending

void TestQMidiUtils::sendGoldenFrames_data()
{
    // A frame is 0xF0, seven header bytes, the payload and 0xF7. The header holds size (low,
    // high), code, inverted code and sum (low, high) with their top bits removed; the seventh byte
    // collects those bits, the first byte's at 0x40. The payload follows in groups of up to seven
    // bytes, each group with such a byte after it. The sum adds size, code, inverted code and the
    // unchanged payload.
    QTest::addColumn<int>("code");
    QTest::addColumn<Bytes>("payload");
    QTest::addColumn<Bytes>("frame");
    // 0x25 + 0xDA = 0xFF is the sum. 0xDA goes out as 0x5A and 0xFF as 0x7F; their top bits are
    // 0x08 and 0x04, together 0x0C.
    QTest::newRow("0x25 without payload") << 0x25 << Bytes{} << fromHex("F0 00 00 25 5A 7F 00 0C F7");
    // 0x01 + 0x00 + 0x01 + 0xFE + 0xA5 = 0x1A5, sent as 0x25 and 0x01. The payload byte becomes
    // 0x25, and its group, only one byte long, is closed by 0x40.
    QTest::newRow("0x01 with A5") << 0x01 << Bytes{0xA5} << fromHex("F0 01 00 01 7E 25 01 0C 25 40 F7");
    QTest::newRow("0x10 with 80") << 0x10 << Bytes{0x80} << fromHex("F0 01 00 10 6F 00 01 0C 00 40 F7");
    // Eight bytes need two groups. In the first seven, bytes 1, 3, 5 and 7 have the top bit set,
    // which gives 0x40 + 0x10 + 0x04 + 0x01 = 0x55; the eighth, 0x90, goes out as 0x10 with 0x40
    // after it.
    QTest::newRow("0xAC with eight bytes") << 0xAC << Bytes{0xFF, 0x00, 0x80, 0x7F, 0x81, 0x01, 0xFE, 0x90}
                                           << fromHex("F0 08 00 2C 53 15 05 10 7F 00 00 7F 01 01 7E 55 10 40 F7");
}

void TestQMidiUtils::sendGoldenFrames()
{
    QFETCH(int, code);
    QFETCH(Bytes, payload);
    QFETCH(Bytes, frame);

    Rig r;
    QVERIFY(r.attached);
    // sendCommand takes a non-const pointer, so it gets a copy, and the row's own payload shows
    // afterwards whether the copy was altered.
    Bytes buffer = payload;
    r.link.sendCommand(uint8_t(code), uint16_t(buffer.size()), buffer.empty() ? nullptr : buffer.data());

    const QList<Bytes> sent = r.rig.backend().sent(ModuleRig::OutPort);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(hex(sent[0]), hex(frame));
    QVERIFY2(buffer == payload, "the caller's payload must stay as it was");

    // The module decodes what was sent.
    QCOMPARE(r.module().commands().size(), 1);
    QCOMPARE(int(r.module().commands()[0].code), code);
    QCOMPARE(r.module().commands()[0].payload, QByteArray(reinterpret_cast<const char *>(payload.data()), int(payload.size())));
}

void TestQMidiUtils::sendLargestPayload()
{
    Rig r;
    QVERIFY(r.attached);
    // The pattern i * 7 + 3, cut to a byte, runs through all 256 values before it repeats, so
    // bytes with and without a top bit fall on every place in a group of seven.
    QByteArray payload(32768, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 + 3);
    r.link.sendCommand(0x1C, uint16_t(payload.size()), reinterpret_cast<uint8_t *>(payload.data()));

    const QList<Bytes> sent = r.rig.backend().sent(ModuleRig::OutPort);
    QCOMPARE(sent.size(), 1);
    // 32768 = 4681 * 7 + 1, so the payload makes 4682 groups: 32768 + 4682 bytes, plus 7 of header
    // and the 2 markers, are 37459.
    QCOMPARE(int(sent[0].size()), 37459);
    QCOMPARE(r.module().commands().size(), 1);
    QCOMPARE(r.module().commands()[0].payload, payload);
}

void TestQMidiUtils::sendResetsReplyState()
{
    Rig r;
    QVERIFY(r.attached);
    // A silent module, so nothing can overwrite the members between the send and the checks.
    r.module().script(0x02, SimulatedModule::Answer::silence());
    // Leftovers of an earlier reply, which the send must replace before a wait can look at them.
    r.link.replyCode = 0xAC;
    r.link.replyReceived = true;
    r.link.sendCommand(0x02);
    QCOMPARE(int(r.link.replyCode), 0xFE);
    QVERIFY(!r.link.replyReceived);
}

void TestQMidiUtils::sendWithoutConnection()
{
    ModuleRig rig;
    QMidiUtils link;
    // Ports open, but the link not marked connected.
    link.midiIn.openPort(unsigned(link.midiIn.getPortNames().indexOf(ModuleRig::InPort)));
    link.midiOut.openPort(unsigned(link.midiOut.getPortNames().indexOf(ModuleRig::OutPort)));
    link.replyCode = 0x53;
    link.replyReceived = true;

    LinkSpy spy(link);
    DebugLog log;
    uint8_t byte = 0xA5;
    link.sendCommand(0x01, 1, &byte);
    QCOMPARE(spy.signalNames(), QStringList{"notConnected"});
    QVERIFY(rig.backend().sent(ModuleRig::OutPort).isEmpty());
    // The connection is tested before the reply members are touched: a refused send leaves the
    // last reply in place, unlike the oversize refusal below, which resets it.
    QCOMPARE(int(link.replyCode), 0x53);
    QVERIFY(link.replyReceived);
    QVERIFY(log.lines().isEmpty());
}

void TestQMidiUtils::sendRefusesOversizePayload()
{
    Rig r;
    QVERIFY(r.attached);
    r.link.replyReceived = true;
    QByteArray payload(32769, '\x55');
    LinkSpy spy(r.link);
    DebugLog log;
    // 32769 still fits in the 16-bit size, so it is the limit in sendCommand that stops it and not
    // a wrapped number.
    r.link.sendCommand(0x1C, uint16_t(payload.size()), reinterpret_cast<uint8_t *>(payload.data()));

    QVERIFY(r.rig.backend().sent(ModuleRig::OutPort).isEmpty());
    QVERIFY(spy.events.isEmpty());
    QCOMPARE(log.matching("32769").size(), 1);
    // The refused command must not be answered by an earlier reply.
    QVERIFY(!r.link.replyReceived);
    QCOMPARE(int(r.link.replyCode), 0xFE);
    QVERIFY(!r.link.waitForReply(5000));
}

void TestQMidiUtils::sendLibraryErrors_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("line");
    QTest::newRow("RtMidiError") << int(TestMidiBackend::SendFailure::RtMidi)
                                 << QStringLiteral("Errore MIDI ( %1 ): send failed").arg(int(RtMidiError::DRIVER_ERROR));
    QTest::newRow("standard exception") << int(TestMidiBackend::SendFailure::Standard)
                                        << QStringLiteral("Eccezione generica catturata: send failed");
    QTest::newRow("anything else") << int(TestMidiBackend::SendFailure::Unknown)
                                   << QStringLiteral("Errore sconosciuto durante l'invio del messaggio MIDI.");
}

// QMidiOut lets these exceptions out; sendCommand catches each kind, writes one log line and
// returns normally. The reply members are reset all the same, so a failed command looks like one
// that got no answer.
void TestQMidiUtils::sendLibraryErrors()
{
    QFETCH(int, failure);
    QFETCH(QString, line);

    Rig r;
    QVERIFY(r.attached);
    r.link.replyReceived = true;
    r.rig.backend().setSendFailure(TestMidiBackend::SendFailure(failure));
    LinkSpy spy(r.link);
    DebugLog log;
    r.link.sendCommand(0x02);
    QVERIFY(spy.events.isEmpty());
    QCOMPARE(log.lines(), QStringList{line});
    QCOMPARE(int(r.link.replyCode), 0xFE);
    QVERIFY(!r.link.replyReceived);
    QVERIFY(r.module().commands().isEmpty());

    // The command counts as unanswered: the wait runs out.
    QVERIFY(!r.link.waitForAck(5000));
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});
}

// The switch governs the sum only. A frame with a wrong sum passes when it is off, but a byte
// above 0x7F between the markers drops the frame either way, because such bytes cannot be data in
// a system-exclusive message.
void TestQMidiUtils::checksumControl_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("dispatched");

    QTest::newRow("sound frame, control on") << int(NoDamage) << true << true;
    QTest::newRow("sound frame, control off") << int(NoDamage) << false << true;
    QTest::newRow("wrong sum, control on") << int(WrongSum) << true << false;
    QTest::newRow("wrong sum, control off") << int(WrongSum) << false << true;
    QTest::newRow("byte above 0x7F in the payload, control on") << int(HighInPayload) << true << false;
    QTest::newRow("byte above 0x7F in the payload, control off") << int(HighInPayload) << false << false;
    QTest::newRow("byte above 0x7F in the header, control on") << int(HighInHeader) << true << false;
    QTest::newRow("byte above 0x7F in the header, control off") << int(HighInHeader) << false << false;
}

void TestQMidiUtils::checksumControl()
{
    QFETCH(int, damage);
    QFETCH(bool, control);
    QFETCH(bool, dispatched);

    QMidiUtils link;
    // On from the start, as the Debug menu's action shows it.
    QVERIFY(link.checksumControl);
    link.enableChecksumControl(control);
    QCOMPARE(link.checksumControl, control);
    LinkSpy spy(link);
    DebugLog log;
    // The call decodes before it returns, so the spy and the log can be read on the next lines.
    link.onMidiMessageRecieved(sysex(damaged(frameOf(0x32, QByteArray(1, '\x2A')), Damage(damage))));
    if (dispatched) {
        QCOMPARE(spy.signalNames(), QStringList({"updateProgress", "midiCommandReceived"}));
        QCOMPARE(spy.events[0].args, QVariantList({42, 0, 100}));
        QVERIFY(log.matching("Frame dropped").isEmpty());
    } else {
        QVERIFY(spy.events.isEmpty());
        QCOMPARE(log.matching("Frame dropped").size(), 1);
    }

    // The same damage to the only answer of a command.
    Rig r;
    QVERIFY(r.attached);
    r.link.enableChecksumControl(control);
    const Bytes answer = damaged(frameOf(0xAC, QByteArray(1, '\x05')), Damage(damage));
    // silence() drops the module's regular ACK, which leaves the damaged frame as the only thing
    // that can end the wait.
    r.module().script(0x27, SimulatedModule::Answer::silence().precededBy(answer));
    r.link.sendCommand(0x27);
    QCOMPARE(r.link.waitForAck(5000), dispatched);
    QCOMPARE(r.link.replyReceived, dispatched);
}

// ---------------------------------------------------------------- receiving

void TestQMidiUtils::dispatch_data()
{
    // Every kind ends in midiCommandReceived. Before that a reply sets replyReceived, a text is
    // sent out as infoMessage and a progress value as updateProgress; an end frame has no signal
    // of its own here. Several error codes, such as 0x26 and 0x27, are texts, so they do not
    // satisfy a wait for a reply.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("kind");
    const QList<QPair<int, const char *>> table = {
        {0x00, "text"},  {0x20, "reply"}, {0x21, "reply"}, {0x22, "reply"}, {0x23, "reply"},
        {0x24, "reply"}, {0x25, "reply"}, {0x26, "text"},  {0x27, "text"},  {0x30, "text"},
        {0x31, "end"},   {0x32, "progress"}, {0x33, "reply"}, {0x34, "reply"}, {0x35, "text"},
        {0x36, "text"},  {0x38, "text"},  {0x3A, "text"},  {0x3B, "text"},  {0x40, "text"},
        {0x41, "text"},  {0x42, "text"},  {0x53, "reply"}, {0xAC, "reply"},
        // Codes without a name are texts.
        {0x01, "text"},  {0x37, "text"},  {0x39, "text"},  {0x43, "text"},  {0x7F, "text"},
        {0xAD, "text"},  {0xFE, "text"},  {0xFF, "text"},
    };
    for (const auto &e : table)
        QTest::addRow("0x%02X %s", e.first, e.second) << e.first << QString::fromLatin1(e.second);
}

void TestQMidiUtils::dispatch()
{
    QFETCH(int, code);
    QFETCH(QString, kind);

    QMidiUtils link;
    // An end frame is announced while an operation waits for it.
    QObject operationWait;
    if (kind == "end")
        link.awaitEndFrame(&operationWait);
    LinkSpy spy(link);
    // One payload serves every kind: read as progress its first byte is 42, read as text it is "*è
    // ok". The two bytes C3 A8 are one character in UTF-8, so the size 6 counts bytes.
    const QByteArray data("\x2A\xC3\xA8 ok", 6); // 42, then UTF-8 text
    link.onMidiMessageRecieved(sysex(frameOf(uint8_t(code), data)));

    // On an empty list the index is -1 and value() returns a default Event, so the test fails on
    // the name instead of reading out of range.
    const Event last = spy.events.value(spy.events.size() - 1);
    QCOMPARE(last.signal, QStringLiteral("midiCommandReceived"));
    QCOMPARE(last.args, QVariantList({code, 6, data}));
    // The reply members are written for texts and progress as well, so replyCode alone does not
    // tell that a reply came; replyReceived does.
    QCOMPARE(int(link.replyCode), code);
    QCOMPARE(int(link.replySize), 6);

    if (kind == "reply") {
        QCOMPARE(spy.signalNames(), QStringList{"midiCommandReceived"});
        QVERIFY2(last.replyReceived, "replyReceived must be set before midiCommandReceived");
        QVERIFY(link.replyReceived);
    } else {
        QVERIFY(!link.replyReceived);
        QVERIFY(!last.replyReceived);
        if (kind == "end") {
            QCOMPARE(spy.signalNames(), QStringList{"midiCommandReceived"});
        } else if (kind == "progress") {
            QCOMPARE(spy.signalNames(), QStringList({"updateProgress", "midiCommandReceived"}));
            QCOMPARE(spy.events[0].args, QVariantList({42, 0, 100}));
        } else {
            QCOMPARE(spy.signalNames(), QStringList({"infoMessage", "midiCommandReceived"}));
            QCOMPARE(spy.events[0].args, QVariantList{QString::fromUtf8(data)});
        }
    }
}

void TestQMidiUtils::dispatchLogLine()
{
    QMidiUtils link;
    DebugLog log;
    // A size above 255 shows that both size bytes are put together: 300 is 0x2C low and 0x01 high.
    // The code is logged in hex without a prefix, the size in decimal.
    link.onMidiMessageRecieved(sysex(frameOf(0xAC, QByteArray(300, 'x'))));
    link.onMidiMessageRecieved(sysex(frameOf(0x37)));
    QCOMPARE(log.lines(), QStringList({"\nMessage Recieved: ac ACK size: 300", "\nMessage Recieved: 37 Unknown size: 0"}));
}

void TestQMidiUtils::emptyAck()
{
    QMidiUtils link;
    LinkSpy spy(link);
    // Worked out from the layout: 0x14 gives the top bits back to the code and the low sum byte,
    // so 0x2C is 0xAC and 0x7F is 0xFF, which equals 0xAC + 0x53.
    link.onMidiMessageRecieved(sysex(fromHex("F0 00 00 2C 53 7F 00 14 F7")));
    QCOMPARE(spy.signalNames(), QStringList{"midiCommandReceived"});
    QCOMPARE(spy.events[0].args, QVariantList({0xAC, 0, QByteArray()}));
    QVERIFY(link.replyReceived);

    // A text kind without payload gives an empty text.
    spy.events.clear();
    link.onMidiMessageRecieved(sysex(frameOf(0x00)));
    QCOMPARE(spy.signalNames(), QStringList({"infoMessage", "midiCommandReceived"}));
    QCOMPARE(spy.events[0].args, QVariantList{QString()});
}

void TestQMidiUtils::largestFrameReceived()
{
    QMidiUtils link;
    LinkSpy spy(link);
    // Counts down from 255, so high bytes come first; the last of the 32768 bytes fills the last
    // place of replyData.
    QByteArray data(32768, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(255 - i % 256);
    link.onMidiMessageRecieved(sysex(frameOf(0xAC, data)));
    QCOMPARE(spy.events.size(), 1);
    QCOMPARE(spy.events[0].args, QVariantList({0xAC, 32768, data}));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(link.replyData), 32768), data);
}

void TestQMidiUtils::twoFramesInOneMessage()
{
    QMidiUtils link;
    LinkSpy spy(link);
    // Nothing separates the two frames but F7 followed by F0. The first must be announced in full
    // before the second is decoded, as both use the same reply members.
    Bytes message = frameOf(0x32, QByteArray(1, '\x0A'));
    const Bytes second = frameOf(0x30, "step two");
    message.insert(message.end(), second.begin(), second.end());
    link.onMidiMessageRecieved(sysex(message));
    QCOMPARE(spy.signalNames(),
             QStringList({"updateProgress", "midiCommandReceived", "infoMessage", "midiCommandReceived"}));
    QCOMPARE(spy.events[0].args, QVariantList({10, 0, 100}));
    QCOMPARE(spy.events[1].args, QVariantList({0x32, 1, QByteArray(1, '\x0A')}));
    QCOMPARE(spy.events[2].args, QVariantList{QStringLiteral("step two")});
    QCOMPARE(spy.events[3].args, QVariantList({0x30, 8, QByteArray("step two")}));
}

void TestQMidiUtils::headerRejected_data()
{
    QTest::addColumn<Bytes>("message");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("complement");
    // 0xAC inverted is 0x53; the frame carries 0x54, so the two do not match and the frame is
    // dropped, though its length and ending are right.
    QTest::newRow("wrong complement") << fromHex("F0 00 00 2C 54 7F 00 14 F7") << 0 << 0xAC << 0x54;
    // 0x34 returns top bits to the high size byte, the code and the low sum byte: the size reads
    // 0x8001, which is 32769, one more than replyData holds.
    Bytes tooLong = fromHex("F0 01 00 2C 53 7F 00 34");
    tooLong.insert(tooLong.end(), 40, 0x11);
    tooLong.push_back(0xF7);
    QTest::newRow("length 32769") << tooLong << 32769 << 0xAC << 0x53;
}

void TestQMidiUtils::headerRejected()
{
    QFETCH(Bytes, message);
    QFETCH(int, size);
    QFETCH(int, code);
    QFETCH(int, complement);

    QMidiUtils link;
    LinkSpy spy(link);
    DebugLog log;
    link.onMidiMessageRecieved(sysex(message));
    QVERIFY(spy.events.isEmpty());
    // Only the line that tells what was dropped.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines()[0].startsWith("Frame dropped: header rejected"), qPrintable(log.lines()[0]));
    QVERIFY(!link.replyReceived);
    // The header values are stored even when the check turns them down, so a rejected frame still
    // leaves its size, code and complement in the members. Only replyReceived and the signals tell
    // that it was not accepted.
    QCOMPARE(int(link.replySize), size);
    QCOMPARE(int(link.replyCode), code);
    QCOMPARE(int(link.replyCodeComplement), complement);
}

void TestQMidiUtils::damagedFramesNotDispatched_data()
{
    QTest::addColumn<Bytes>("message");
    // 21 bytes: two markers, seven of header, ten of payload and two for the top bits of its
    // groups.
    const Bytes ok = frameOf(0xAC, "abcdefghij");
    QTest::newRow("ends inside the header") << fromHex("F0 00 00 2C F7");
    // Takes off the end marker and the last two body bytes, then closes the frame again, so it is
    // well formed but too short for its size.
    Bytes shorter(ok.begin(), ok.end() - 3);
    shorter.push_back(0xF7);
    QTest::newRow("ends before its length") << shorter;
    Bytes longer = ok;
    // Three more bytes go in before the end marker, each below 0x80, so only the length is wrong.
    longer.insert(longer.end() - 1, {0x01, 0x02, 0x00});
    QTest::newRow("longer than its length") << longer;
}

void TestQMidiUtils::damagedFramesNotDispatched()
{
    QFETCH(Bytes, message);

    QMidiUtils link;
    link.onMidiMessageRecieved(sysex(frameOf(0x32, QByteArray(1, '\x05'))));
    LinkSpy spy(link);
    link.onMidiMessageRecieved(sysex(message));
    QVERIFY(spy.events.isEmpty());
    QVERIFY(!link.replyReceived);
}

void TestQMidiUtils::messageDeleted()
{
    QMidiUtils link;
    // A QPointer turns null when its object is deleted. The checks run without returning to the
    // event loop, so the link has to delete directly; deleteLater would leave all three alive
    // here.
    QPointer<QMidiMessage> frame = sysex(frameOf(0xAC));
    QPointer<QMidiMessage> noise = sysex(fromHex("F0 01 02"));
    QPointer<QMidiMessage> note = new QMidiMessage;
    note->setStatus(0x90)->setChannel(1)->setPitch(60)->setVelocity(100);
    link.onMidiMessageRecieved(frame);
    link.onMidiMessageRecieved(noise);
    link.onMidiMessageRecieved(note);
    QVERIFY(frame.isNull());
    QVERIFY(noise.isNull());
    QVERIFY(note.isNull());
}

void TestQMidiUtils::framesThroughThePorts()
{
    // Unsolicited frames reach the link through the input port's thread and
    // the queued signal.
    Rig r;
    QVERIFY(r.attached);
    // While this object is registered an end frame is announced; without it the last of the nine
    // signals would be missing.
    QObject operationWait;
    r.link.awaitEndFrame(&operationWait);
    LinkSpy spy(r.link);
    r.module().sendInfo(QStringLiteral("Copying ..."));
    r.module().sendPercent(55);
    r.module().sendProgramChange(0xC0, 5);
    r.module().sendControlChange(0xB1, 7, 100);
    r.module().sendEnd();
    QTRY_COMPARE(spy.events.size(), 9);
    QCOMPARE(spy.signalNames(), QStringList({"infoMessage", "midiCommandReceived", "updateProgress", "midiCommandReceived",
                                             "infoMessage", "midiCommandReceived", "infoMessage", "midiCommandReceived",
                                             "midiCommandReceived"}));
    QCOMPARE(spy.events[0].args, QVariantList{QStringLiteral("Copying ...")});
    QCOMPARE(spy.events[2].args, QVariantList({55, 0, 100}));
    // The payload is the whole MIDI message, status byte included: 0xC0 and the program, and for a
    // control change 0xB1, 7 and 100 (0x64).
    QCOMPARE(spy.events[5].args, QVariantList({0x41, 2, QByteArray("\xC0\x05", 2)}));
    QCOMPARE(spy.events[7].args, QVariantList({0x42, 3, QByteArray("\xB1\x07\x64", 3)}));
    QCOMPARE(spy.events[8].args, QVariantList({0x31, 0, QByteArray()}));
}

// ---------------------------------------------------------------- waits

void TestQMidiUtils::waitNotConnected()
{
    ScopedLinkTime time(10);
    ModuleRig rig;
    QMidiUtils link;
    link.replyReceived = true; // even with a reply pending
    DebugLog log;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!link.waitForReply(5000));
    QVERIFY(!link.waitForAck(5000));
    // Returning early is not proof enough, so the list of requested times is checked too: no wait
    // may even be started.
    QVERIFY(clock.elapsed() < time.real(5000));
    QVERIFY(time.requests().isEmpty());
    QVERIFY(log.lines().isEmpty());
}

void TestQMidiUtils::waitSecondTimeAtOnce()
{
    Rig r;
    QVERIFY(r.attached);
    r.module().script(0x02, SimulatedModule::Answer::ack(QByteArray("id"), 100));
    r.link.sendCommand(0x02);
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});

    // replyReceived stays set after a successful wait, so asking again gives true at once and
    // requests no time, until the next sendCommand clears it.
    DebugLog log;
    QVERIFY(r.link.waitForReply(5000));
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(log.lines(), QStringList({"risposta già ricevuta...", "risposta già ricevuta..."}));
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});
}

void TestQMidiUtils::waitReplyBeforeWaitBegins()
{
    Rig r;
    QVERIFY(r.attached);
    r.link.sendCommand(0x02);
    // The ACK is decoded while something else runs the event loop.
    QTRY_VERIFY(r.link.replyReceived);
    DebugLog log;
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(log.lines(), QStringList{"risposta già ricevuta..."});
    QVERIFY(r.time.requests().isEmpty());
}

void TestQMidiUtils::waitAckWithData()
{
    Rig r;
    QVERIFY(r.attached);
    // 24 digits and letters, "serial" and two high bytes make 32; 0xE9 and 0xFF show that top bits
    // survive the way through the port.
    r.module().script(0x2A, SimulatedModule::Answer::ack(QByteArray("0123456789ABCDEFGHIJKLMNserial\xE9\xFF", 32), 1000));
    LinkSpy spy(r.link);
    DebugLog log;
    QElapsedTimer clock;
    clock.start();
    r.link.sendCommand(0x2A);
    QVERIFY(r.link.waitForAck(5000));
    QVERIFY(clock.elapsed() >= r.time.real(1000) - 1);
    QCOMPARE(int(r.link.replyCode), 0xAC);
    QCOMPARE(int(r.link.replySize), 32);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.link.replyData), 32),
             QByteArray("0123456789ABCDEFGHIJKLMNserial\xE9\xFF", 32));
    QCOMPARE(spy.signalNames(), QStringList{"midiCommandReceived"});
    QVERIFY(log.matching("Timeout").isEmpty());
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});
}

void TestQMidiUtils::waitTimesOut()
{
    Rig r;
    QVERIFY(r.attached);
    r.module().script(0x24, SimulatedModule::Answer::silence());
    DebugLog log;
    QElapsedTimer clock;
    clock.start();
    r.link.sendCommand(0x24);
    QVERIFY(!r.link.waitForReply(5000));
    QVERIFY(clock.elapsed() >= r.time.real(5000));
    QCOMPARE(log.lines(), QStringList{"Timeout scaduto, nessuna risposta ricevuta!"});
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});
}

// Codes the link announces but does not count as replies. They end a running wait early with
// false, apart from the notifications 0x41 and 0x42, which waitGoesOnPastNotifications covers.
void TestQMidiUtils::waitEndedByNonReply_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("effect");
    QTest::newRow("VM_PERC") << 0x32 << QByteArray(1, '\x2A') << "updateProgress";
    QTest::newRow("VM_INFO") << 0x30 << QByteArray("Erasing") << "infoMessage";
    QTest::newRow("VM_END") << 0x31 << QByteArray() << "";
    QTest::newRow("VM_SAM_ERROR") << 0x35 << QByteArray("dsp") << "infoMessage";
}

void TestQMidiUtils::waitEndedByNonReply()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(QString, effect);

    Rig r;
    QVERIFY(r.attached);
    // An end frame is announced (and ends the wait) while an operation waits
    // for it.
    QObject operationWait;
    if (code == MidiFrame::EndFrame)
        r.link.awaitEndFrame(&operationWait);
    // The module answers 10 ms after the command with a frame that is not a
    // reply.
    r.module().scriptNext(SimulatedModule::Answer::status(uint8_t(code), data, 10));
    LinkSpy spy(r.link);
    DebugLog log;
    QElapsedTimer clock;
    clock.start();
    r.link.sendCommand(0x50);
    QVERIFY(!r.link.waitForAck(5000));
    const qint64 elapsed = clock.elapsed();
    // Half the wait, 250 ms of real time, lies well between the answer at 1 ms and the end of the
    // full wait at 500 ms.
    QVERIFY2(elapsed < r.time.real(2500), qPrintable(QString("ended after %1 ms").arg(elapsed)));
    // An early end writes the same line as a wait that ran out, so the log does not tell the two
    // apart.
    QCOMPARE(log.matching("Timeout scaduto, nessuna risposta ricevuta!").size(), 1);

    QStringList expected;
    if (!effect.isEmpty())
        expected << effect;
    expected << "midiCommandReceived";
    QCOMPARE(spy.signalNames(), expected);
    if (effect == "updateProgress")
        QCOMPARE(spy.events[0].args, QVariantList({42, 0, 100}));
    if (effect == "infoMessage")
        QCOMPARE(spy.events[0].args, QVariantList{QString::fromUtf8(data)});
}

void TestQMidiUtils::lateEndFrameIsDropped_data()
{
    QTest::addColumn<QString>("wait"); // the end-frame wait: "none", "running", "over", "gone"
    QTest::addColumn<bool>("announced");
    QTest::newRow("no operation ever waited") << "none" << false;
    QTest::newRow("an operation waits") << "running" << true;
    QTest::newRow("the operation's wait is over") << "over" << false;
    QTest::newRow("the operation's wait went away") << "gone" << false;
}

void TestQMidiUtils::lateEndFrameIsDropped()
{
    QFETCH(QString, wait);
    QFETCH(bool, announced);

    QMidiUtils link;
    // On the heap, so that the "gone" row can destroy it: the link must notice that the waiting
    // object no longer exists and stop announcing end frames.
    auto operationWait = std::make_unique<QObject>();
    if (wait != "none")
        link.awaitEndFrame(operationWait.get());
    if (wait == "over")
        link.stopAwaitingEndFrame(operationWait.get());
    else if (wait == "gone")
        operationWait.reset();
    QCOMPARE(link.endFrameAwaited(), announced);

    LinkSpy spy(link);
    DebugLog log;
    link.onMidiMessageRecieved(sysex(frameOf(MidiFrame::EndFrame)));
    // Other frames are announced all the same.
    link.onMidiMessageRecieved(sysex(frameOf(0x32, QByteArray(1, '\x0A'))));

    QStringList expected;
    if (announced)
        expected << "midiCommandReceived";
    expected << "updateProgress"
             << "midiCommandReceived";
    QCOMPARE(spy.signalNames(), expected);
    if (announced)
        QCOMPARE(spy.events[0].args, QVariantList({0x31, 0, QByteArray()}));
    QCOMPARE(log.matching("end frame while no operation waits for one: dropped").size(), announced ? 0 : 1);
    // A dropped end frame is still decoded and logged; only its signal is held back.
    QCOMPARE(log.matching("Message Recieved: 31 VM_END").size(), 1);
    QVERIFY(!link.replyReceived);
}

// Counterpart of the VM_END row in waitEndedByNonReply: there an operation is registered and the
// end frame ends the wait, here none is, so the same frame must not touch it.
void TestQMidiUtils::lateEndFrameLeavesTheReplyWait()
{
    Rig r;
    QVERIFY(r.attached);
    // The end of an operation given up on comes 10 ms after the command,
    // before its ACK: the wait goes on for the ACK.
    r.module().script(0x50, SimulatedModule::Answer::ack(QByteArray("ok"), 1000));
    r.module().sendEnd(10);
    LinkSpy spy(r.link);
    DebugLog log;
    r.link.sendCommand(0x50);
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(spy.signalNames(), QStringList{"midiCommandReceived"});
    QCOMPARE(spy.events[0].args, QVariantList({0xAC, 2, QByteArray("ok")}));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.link.replyData), r.link.replySize), QByteArray("ok"));
    QCOMPARE(log.matching("end frame while no operation waits for one: dropped").size(), 1);
    QVERIFY(log.matching("Timeout").isEmpty());
}

void TestQMidiUtils::waitNotEndedByRejectedFrame()
{
    Rig r;
    QVERIFY(r.attached);
    // A frame with a wrong complement and one cut short come first; only the
    // ACK after them ends the wait.
    r.module().sendRaw(fromHex("F0 00 00 2C 54 7F 00 14 F7"), 10);
    // The start of a valid eight-byte ACK with two payload bytes left. Its header is right, so
    // only the length check can reject it.
    r.module().sendRaw(fromHex("F0 08 00 2C 53 15 05 10 7F 00 F7"), 20);
    r.module().script(0x02, SimulatedModule::Answer::ack(QByteArray(), 1000));
    LinkSpy spy(r.link);
    r.link.sendCommand(0x02);
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(spy.signalNames(), QStringList{"midiCommandReceived"});
}

void TestQMidiUtils::nackAndStatusReplies_data()
{
    QTest::addColumn<int>("code");
    for (int code : {0x53, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x33, 0x34})
        QTest::addRow("%s", qPrintable(QMidiUtils::statusName(uint8_t(code)))) << code;
}

void TestQMidiUtils::nackAndStatusReplies()
{
    QFETCH(int, code);

    Rig r;
    QVERIFY(r.attached);
    r.module().scriptNext(SimulatedModule::Answer::status(uint8_t(code), QByteArray(), 50));
    r.module().scriptNext(SimulatedModule::Answer::status(uint8_t(code), QByteArray(), 50));
    DebugLog log;
    r.link.sendCommand(0x03);
    QVERIFY(r.link.waitForReply(5000));
    QCOMPARE(int(r.link.replyCode), code);
    r.link.sendCommand(0x03);
    // waitForReply takes any reply, waitForAck only code 0xAC: the same frame gives true above and
    // false here, and replyCode tells why.
    QVERIFY(!r.link.waitForAck(5000));
    QCOMPARE(int(r.link.replyCode), code);
    // waitForAck has no text of its own for a refused command.
    QVERIFY(log.matching("Timeout").isEmpty());
    QVERIFY(log.matching("risposta").isEmpty());
}

void TestQMidiUtils::lateAckNotTakenForNextCommand()
{
    Rig r;
    QVERIFY(r.attached);
    // The first command's ACK comes after its wait has given up.
    r.module().script(0x11, SimulatedModule::Answer::ack(QByteArray("late"), 7000));
    r.module().script(0x12, SimulatedModule::Answer::silence());
    r.link.sendCommand(0x11);
    QVERIFY(!r.link.waitForAck(5000));

    // It is decoded like any frame.
    QTRY_COMPARE(r.module().pending(), 0);
    QTRY_VERIFY(r.link.replyReceived);
    QCOMPARE(int(r.link.replyCode), 0xAC);

    // The next command does not take it for its own answer.
    r.link.sendCommand(0x12);
    QVERIFY(!r.link.waitForAck(5000));
    // The second full wait shows that the send cleared the old reply; with the flag left set, no
    // time would have been requested.
    QCOMPARE(r.time.replyWaits(), QList<int>({5000, 5000}));
    QCOMPARE(r.module().commands().size(), 2);
}

void TestQMidiUtils::ackBeforeAndAfterTimeOut()
{
    // An ACK inside the time gives true, one after it false; the margins are
    // wide so that a busy machine does not turn one into the other.
    Rig r(10);
    QVERIFY(r.attached);
    r.module().script(0x13, SimulatedModule::Answer::ack(QByteArray(), 3000));
    r.module().script(0x14, SimulatedModule::Answer::ack(QByteArray(), 7000));
    r.link.sendCommand(0x13);
    QVERIFY(r.link.waitForAck(5000));
    r.link.sendCommand(0x14);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!r.link.waitForAck(5000));
    QVERIFY(clock.elapsed() >= r.time.real(5000));
}

void TestQMidiUtils::delayPauses()
{
    // At 20 the pause of 1000 ms is 50 ms long, time for several ticks of the 5 ms timer. delay is
    // recorded as a pause, apart from the waits for a reply.
    ScopedLinkTime time(20);
    QMidiUtils link; // not connected: delay does not look at the connection
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    QElapsedTimer clock;
    clock.start();
    link.delay(1000);
    QVERIFY(clock.elapsed() >= time.real(1000));
    QCOMPARE(time.pauses(), QList<int>{1000});
    QVERIFY(time.replyWaits().isEmpty());
    // Other events run meanwhile.
    QVERIFY(ticks > 0);
}


// Both codes are announced as texts, but unlike VM_INFO they leave a running wait alone, since
// they can come at any moment while somebody plays.
void TestQMidiUtils::waitGoesOnPastNotifications_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("program change") << 0x41 << QByteArray("\xC0\x07", 2);
    QTest::newRow("control change") << 0x42 << QByteArray("\xB0\x07\x40", 3);
}

void TestQMidiUtils::waitGoesOnPastNotifications()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);

    Rig r;
    QVERIFY(r.attached);
    // A player's notification 10 ms after the command, the ACK at 1000 ms:
    // the notification is announced and the wait goes on for its reply.
    r.module().script(0x50, SimulatedModule::Answer::ack(QByteArray("ok"), 1000));
    r.module().sendFrame(uint8_t(code), data, 10);
    LinkSpy spy(r.link);
    DebugLog log;
    r.link.sendCommand(0x50);
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(spy.signalNames(), QStringList({"infoMessage", "midiCommandReceived", "midiCommandReceived"}));
    QCOMPARE(spy.events[0].args, QVariantList{QString::fromUtf8(data)});
    QCOMPARE(spy.events[1].args, QVariantList({code, int(data.size()), data}));
    // The notification must not mark a reply, or the wait would take it for the answer.
    QVERIFY(!spy.events[1].replyReceived);
    QCOMPARE(spy.events[2].args, QVariantList({0xAC, 2, QByteArray("ok")}));
    QVERIFY(log.matching("Timeout").isEmpty());
    // The reply stays in the reply members.
    QCOMPARE(int(r.link.replyCode), 0xAC);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.link.replyData), r.link.replySize), QByteArray("ok"));
}

void TestQMidiUtils::lateReplies_data()
{
    QTest::addColumn<QString>("before");     // what happened before the command
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answerCode");     // the module's answer to the command
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("answerDelay");
    QTest::addColumn<bool>("notice");        // a program change 10 ms after the command
    QTest::addColumn<QString>("result");

    // 24 and 10 characters; readSerial is expected to split them into two items, which the test
    // joins with a bar.
    const QByteArray serial = QByteArray("0123456789ABCDEFGHIJKLMN") + "ZR00012345";
    const QString serialItems = QStringLiteral("0123456789ABCDEFGHIJKLMN|ZR00012345");

    QTest::newRow("stray ACK queued before the send, the module refuses")
        << "queued ACK" << "copyProgramsFromFlashToRam" << 0x53 << QByteArray() << 100 << false << "false";
    QTest::newRow("answer queued before the send, program asked")
        << "queued ACK 05" << "getCurrentProgramIdx" << 0xAC << QByteArray("\x07") << 100 << false << "7";
    QTest::newRow("answer queued before the send, serial asked")
        << "queued ACK 05" << "readSerial" << 0xAC << serial << 100 << false << serialItems;
    QTest::newRow("late answer after a time-out, decoded before the send")
        << "late, decoded" << "readSerial" << 0xAC << serial << 100 << false << serialItems;
    QTest::newRow("late answer after a time-out, still queued at the send")
        << "late, queued" << "readSerial" << 0xAC << serial << 100 << false << serialItems;
    // Here the late ACK comes 2000 ms after the new command and its answer only at 4000 ms.
    // Nothing in an ACK says which command it belongs to, so the expected result is empty: neither
    // the late byte 05 nor the serial.
    QTest::newRow("late answer after a time-out, arriving after the send")
        << "late, in flight" << "readSerial" << 0xAC << serial << 4000 << false << "";
    QTest::newRow("notification between command and answer, program asked")
        << "" << "getCurrentProgramIdx" << 0xAC << QByteArray("\x05") << 200 << true << "5";
    QTest::newRow("notification between command and answer, serial asked")
        << "" << "readSerial" << 0xAC << serial << 200 << true << serialItems;
}

// Three steps: set up the leftover named by the row, script the module's answer to the new
// command, then call the public method and turn its result into text, so that one column can hold
// a bool, a number or a list.
void TestQMidiUtils::lateReplies()
{
    QFETCH(QString, before);
    QFETCH(QString, command);
    QFETCH(int, answerCode);
    QFETCH(QByteArray, answer);
    QFETCH(int, answerDelay);
    QFETCH(bool, notice);
    QFETCH(QString, result);

    // A late answer falls 2 s (module time) after the link's 5 s wait ends
    // and 2 s before the next answer; at half speed that is a whole second
    // either way, which a busy machine does not blur.
    Rig r(2);
    QVERIFY(r.attached);
    // A message received by the port but not yet decoded by the link: it
    // waits in the link thread's queue while the command is sent.
    auto queue = [&r](const Bytes &frame) {
        // waitDelivered returns once the port's thread has handed the message over. No event loop
        // runs in here, so the queued signal is still undecoded when the lambda returns.
        QVERIFY(r.rig.backend().inject(ModuleRig::InPort, frame));
        r.rig.backend().waitDelivered();
    };

    if (before.startsWith("late")) {
        // The current program asked; the module answers it after the wait.
        r.module().script(ComGetCurrentProgram, SimulatedModule::Answer::ack(QByteArray("\x05"), 7000));
        // Runs into the full 5000 ms wait, 2500 ms of real time, and returns the value for no
        // program; the answer is due 2000 ms later.
        QCOMPARE(r.link.getCurrentProgramIdx(), NoCurrentProgram);
        if (before == "late, decoded") {
            QTRY_COMPARE(r.module().pending(), 0);
            QTRY_VERIFY(r.link.replyReceived);
        } else if (before == "late, queued") {
            // The module's own late answer is dropped; one like it is queued.
            r.module().clearScript();
            r.module().setFallback([](const SimulatedModule::Command &) { return SimulatedModule::Answer::silence(); });
            queue(frameOf(0xAC, QByteArray("\x05")));
            r.module().setFallback(nullptr);
        }
    } else if (before == "queued ACK") {
        queue(frameOf(0xAC));
    } else if (before == "queued ACK 05") {
        queue(frameOf(0xAC, QByteArray("\x05")));
    }

    const uint8_t code = command == "copyProgramsFromFlashToRam" ? ComcopyProgramsFromFlashToRam
                         : command == "getCurrentProgramIdx"     ? ComGetCurrentProgram
                                                                 : ComGetSerialNum;
    r.module().script(code, SimulatedModule::Answer::status(uint8_t(answerCode), answer, answerDelay));
    if (notice)
        r.module().sendProgramChange(0xC0, 9, 10);

    QString got;
    if (command == "copyProgramsFromFlashToRam")
        got = r.link.copyProgramsFromFlashToRam() ? "true" : "false";
    else if (command == "getCurrentProgramIdx")
        got = QString::number(r.link.getCurrentProgramIdx());
    else
        got = r.link.readSerial().join('|');
    QCOMPARE(got, result);
    QCOMPARE(int(r.module().commands().last().code), int(code));
}

void TestQMidiUtils::framesDecodedOnTheLinkThread()
{
    Rig r;
    QVERIFY(r.attached);
    QThread *linkThread = r.link.thread();
    QCOMPARE(linkThread, QThread::currentThread());

    // The port hands messages over from a thread of its own...
    std::mutex portMutex;
    QList<bool> portOnLinkThread;
    // A direct connection runs the lambda on the thread that emits, which is what is measured
    // here; a queued one would always land on the receiver's thread.
    connect(&r.link.midiIn, &QMidiIn::midiMessageReceived, this,
            [&portMutex, &portOnLinkThread, linkThread] {
                // Port calls append from the delivery thread while the test reads through
                // portCalls, so both take the mutex.
                std::lock_guard<std::mutex> lock(portMutex);
                portOnLinkThread << (QThread::currentThread() == linkThread);
            },
            Qt::DirectConnection);
    auto portCalls = [&portMutex, &portOnLinkThread] {
        std::lock_guard<std::mutex> lock(portMutex);
        return portOnLinkThread;
    };
    // ...and the link decodes and announces them on its own thread only.
    QList<bool> linkOnLinkThread;
    // Qt lets a functor take fewer arguments than the signal, so one lambda serves three signals.
    auto note = [&linkOnLinkThread, linkThread] { linkOnLinkThread << (QThread::currentThread() == linkThread); };
    connect(&r.link, &QMidiUtils::midiCommandReceived, this, note, Qt::DirectConnection);
    connect(&r.link, &QMidiUtils::infoMessage, this, note, Qt::DirectConnection);
    connect(&r.link, &QMidiUtils::updateProgress, this, note, Qt::DirectConnection);

    r.module().sendInfo(QStringLiteral("text"));
    r.module().sendPercent(12);
    r.module().sendProgramChange(0xC0, 3);
    // Three frames with two signals each; the reply below adds one more, while the port counts
    // four messages.
    QTRY_COMPARE(linkOnLinkThread.size(), 6);
    r.module().script(0x02, SimulatedModule::Answer::ack(QByteArray("reply"), 100));
    r.link.sendCommand(0x02);
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.link.replyData), r.link.replySize), QByteArray("reply"));
    QTRY_COMPARE(linkOnLinkThread.size(), 7);
    QTRY_COMPARE(portCalls(), QList<bool>({false, false, false, false}));
    QCOMPARE(linkOnLinkThread, QList<bool>(7, true));
}

void TestQMidiUtils::delayRunsFullLengthWhileFramesArrive()
{
    Rig r(2);
    QVERIFY(r.attached);
    // Registered so that the end frame is announced as well, which makes six announcements for six
    // frames.
    QObject operationWait;
    r.link.awaitEndFrame(&operationWait);
    LinkSpy spy(r.link);
    // Replies, texts, progress, notifications and an end arrive all through
    // the pause; none of them ends it.
    r.module().sendFrame(0xAC, QByteArray(), 10);
    r.module().sendInfo(QStringLiteral("step"), 20);
    r.module().sendPercent(30, 30);
    r.module().sendProgramChange(0xC0, 1, 40);
    r.module().sendEnd(50);
    r.module().sendFrame(0x53, QByteArray(), 60);
    QElapsedTimer clock;
    clock.start();
    r.link.delay(1000);
    const qint64 elapsed = clock.elapsed();
    // 500 ms of real time at half speed; the first frame is due after 5 ms, so a pause ended by a
    // frame would show.
    QVERIFY2(elapsed >= r.time.real(1000), qPrintable(QString("ended after %1 ms").arg(elapsed)));
    QCOMPARE(r.time.pauses(), QList<int>{1000});
    // The frames were decoded meanwhile.
    QVERIFY(spy.signalNames().contains("midiCommandReceived"));
    QTRY_COMPARE(spy.signalNames().count("midiCommandReceived"), 6);
}

// A machine so busy that the delivery of the module's answer takes longer
// than the whole wait in real time (the delivery thread is stalled in another
// input's callback): an answer the module gave at once still counts, and
// silence still ends in a time-out once the stall is over.
void TestQMidiUtils::answerInTimeOutlastsAStalledDelivery()
{
    Rig r(100); // a 5000 ms wait is 50 ms of real time
    QVERIFY(r.attached);
    TestMidiBackend &backend = r.rig.backend();
    backend.addInputPort(QStringLiteral("stall"));
    std::unique_ptr<MidiInBackend> stalled = backend.createInput("stall", 100);
    stalled->setCallback(
        [](double, std::vector<unsigned char> *, void *) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); },
        nullptr);
    stalled->openPort(unsigned(backend.inputPortNames().indexOf(QStringLiteral("stall"))), "stall");
    const TestMidiBackend::Bytes noteOn = {0x90, 0x3C, 0x64};

    r.module().script(0x02, SimulatedModule::Answer::ack(QByteArray("in time")));
    // Goes in before the command, so the delivery thread is already held in the other callback
    // when the ACK lines up behind it: 300 ms against a wait of 50 ms.
    QVERIFY(backend.inject(QStringLiteral("stall"), noteOn));
    r.link.sendCommand(0x02);
    QVERIFY(r.link.waitForAck(5000));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.link.replyData), r.link.replySize), QByteArray("in time"));

    r.module().script(0x03, SimulatedModule::Answer::silence());
    QVERIFY(backend.inject(QStringLiteral("stall"), noteOn));
    r.link.sendCommand(0x03);
    QVERIFY(!r.link.waitForAck(5000));
    // The extra time for the first answer is not requested as another wait: the list holds one
    // entry for each command.
    QCOMPARE(r.time.replyWaits(), QList<int>({5000, 5000}));
}

// The same stall holds messages that are not the answer to the command
// waited for (a player's note to another input): a wait the module leaves
// unanswered still ends on time. The stall lasts until the wait is over (or,
// should the wait be held, 20 s).
void TestQMidiUtils::otherMessagesOnTheirWayHoldNoWait()
{
    Rig r(100); // a 5000 ms wait is 50 ms of real time
    QVERIFY(r.attached);
    TestMidiBackend &backend = r.rig.backend();
    backend.addInputPort(QStringLiteral("stall"));
    std::atomic<bool> released{false};
    std::unique_ptr<MidiInBackend> stalled = backend.createInput("stall", 100);
    // Lets the stall go on every way out, before the input goes.
    struct Release {
        std::atomic<bool> &flag;
        ~Release() { flag = true; }
    } release{released};
    stalled->setCallback(
        [](double, std::vector<unsigned char> *, void *flag) {
            while (!static_cast<std::atomic<bool> *>(flag)->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        &released);
    stalled->openPort(unsigned(backend.inputPortNames().indexOf(QStringLiteral("stall"))), "stall");
    // Context of the timer: when the test ends before the 20 s, this object goes and the timer no
    // longer writes to the flag.
    QObject scope;
    QTimer::singleShot(20000, &scope, [&released] { released = true; });

    QVERIFY(backend.inject(QStringLiteral("stall"), {0x90, 0x3C, 0x64}));
    // The module's own text and a program change queue up behind the note.
    r.module().sendInfo(QStringLiteral("Still busy"));
    r.module().sendProgramChange(0xC0, 5);
    r.module().script(0x03, SimulatedModule::Answer::silence());
    r.link.sendCommand(0x03);
    QVERIFY(!r.link.waitForAck(5000));
    // The timer alone can set the flag before this line, so a true value means that the wait
    // lasted until the 20 s were over.
    QVERIFY2(!released, "the wait was held until the stalled delivery was let go");
    QCOMPARE(r.time.replyWaits(), QList<int>{5000});

    // Let go, the stuck messages arrive as they are.
    released = true;
    // Connecting after the release misses nothing: the link decodes on this thread, and only when
    // the event loop runs in the check below.
    LinkSpy spy(r.link);
    QTRY_COMPARE(spy.signalNames().count("midiCommandReceived"), 2);
}

// The core application gives the event loop that queued signals, timers and waits need, without a
// display.
QTEST_GUILESS_MAIN(TestQMidiUtils)
#include "tst_qmidiutils.moc"
