// The simulated module itself: decoding and logging of commands, the order
// of precedence of scripted answers, delays, messages before an answer,
// unsolicited frames and malformed input. Later tests lean on all of it.

#include <QtTest>

#include <QElapsedTimer>

#include "linktime.h"
#include "modulerig.h"
#include "qmidiutils.h"

using Bytes = std::vector<unsigned char>;

namespace {

// Gives the vector type that frames travel in, so that expected bytes compare directly with
// SimulatedModule::frame.
Bytes fromHex(const char *text)
{
    const QByteArray raw = QByteArray::fromHex(QByteArray(text));
    return Bytes(raw.begin(), raw.end());
}

// Collects what the module sends, decoded with the frame rules.
struct Outbox {
    // The sink keeps a pointer to this object, so an Outbox must not be copied or moved and must
    // exist for as long as the module delivers messages.
    explicit Outbox(SimulatedModule &module)
    {
        module.setSink([this](const Bytes &m) { messages.append(m); });
    }
    QList<Bytes> messages;
};

} // namespace

class TestSimulatedModule : public QObject
{
    Q_OBJECT

private slots:
    void framesByHand();
    void logsCommandsWithPayload();
    void answerPrecedence();
    void handlerSeesCommand();
    void answerComesFromTheEventLoop();
    void delayedAnswer();
    void messagesBeforeAnswer();
    void silence();
    void malformedInputCounted();
    void unsolicitedFrames();
    void infoBeforeAckEndsTheWait();
};

// Bytes between F0 and F7 have seven bits. The top bits of a group follow it in one extra byte,
// the group's first byte in bit 6. In the first frame 0xAC travels as 2C, and 14 restores the top
// bits of the third and fifth bytes, AC and FF.
void TestSimulatedModule::framesByHand()
{
    QCOMPARE(SimulatedModule::frame(0xAC), fromHex("F0 00 00 2C 53 7F 00 14 F7"));
    QCOMPARE(SimulatedModule::frame(0x32, QByteArray(1, '\x2A')), fromHex("F0 01 00 32 4D 2A 01 08 2A 00 F7"));
    // The length 2 goes first, low byte first. C6 01 is 0x01C6, which equals 0xFF plus the payload
    // bytes C0 and 05 plus their count 2. The payload C0 05 is sent as 40 05, then 40 for the top
    // bit of C0.
    QCOMPARE(SimulatedModule::frame(0x41, QByteArray("\xC0\x05", 2)), fromHex("F0 02 00 41 3E 46 01 0C 40 05 40 F7"));
}

void TestSimulatedModule::logsCommandsWithPayload()
{
    SimulatedModule module;
    Outbox out(module);
    // Two frames are joined into one message, so two calls to receive count as two messages but
    // log three commands.
    Bytes two = fromHex("F0 01 00 01 7E 25 01 0C 25 40 F7");
    const Bytes second = fromHex("F0 00 00 25 5A 7F 00 0C F7");
    two.insert(two.end(), second.begin(), second.end());
    module.receive(two);
    // Seven payload bytes fill a group, so the eighth starts another with its own top-bits byte:
    // 10 followed by 40 is 0x90.
    module.receive(fromHex("F0 08 00 2C 53 15 05 10 7F 00 00 7F 01 01 7E 55 10 40 F7"));

    QCOMPARE(module.messagesReceived(), 2);
    QCOMPARE(module.malformedReceived(), 0);
    QCOMPARE(module.commands().size(), 3);
    QCOMPARE(int(module.commands()[0].code), 0x01);
    QCOMPARE(module.commands()[0].payload, QByteArray("\xA5", 1));
    QCOMPARE(int(module.commands()[1].code), 0x25);
    QVERIFY(module.commands()[1].payload.isEmpty());
    // The length is given because the payload holds a zero byte, at which a plain C string would
    // end.
    QCOMPARE(module.commands()[2].payload, QByteArray("\xFF\x00\x80\x7F\x81\x01\xFE\x90", 8));
    QCOMPARE(module.commands(0x25).size(), 1);

    // Clearing resets the message counter along with the log.
    module.clearLog();
    QVERIFY(module.commands().isEmpty());
    QCOMPARE(module.messagesReceived(), 0);
}

void TestSimulatedModule::answerPrecedence()
{
    SimulatedModule module;
    Outbox out(module);
    // The four sources are set up in reverse order of precedence, so the result cannot come from
    // the order of the calls. The two scripted answers are used up once, which lets the third 0x10
    // reach the handler.
    module.setFallback([](const SimulatedModule::Command &) { return SimulatedModule::Answer::status(0x24); });
    module.setHandler(0x10, [](const SimulatedModule::Command &) { return SimulatedModule::Answer::status(0x21); });
    module.script(0x10, SimulatedModule::Answer::nack());
    module.scriptNext(SimulatedModule::Answer::status(0x33));

    const Bytes cmd10 = SimulatedModule::frame(0x10);
    module.receive(cmd10);                                // scriptNext
    module.receive(cmd10);                                // script for 0x10
    module.receive(cmd10);                                // handler for 0x10
    module.receive(SimulatedModule::frame(0x11));         // fallback
    module.setFallback(nullptr);
    module.receive(SimulatedModule::frame(0x11));         // default: ACK
    QTRY_COMPARE(out.messages.size(), 5);
    QCOMPARE(out.messages[0], SimulatedModule::frame(0x33));
    QCOMPARE(out.messages[1], SimulatedModule::frame(0x53));
    QCOMPARE(out.messages[2], SimulatedModule::frame(0x21));
    QCOMPARE(out.messages[3], SimulatedModule::frame(0x24));
    QCOMPARE(out.messages[4], SimulatedModule::frame(0xAC));
}

void TestSimulatedModule::handlerSeesCommand()
{
    SimulatedModule module;
    Outbox out(module);
    // An echo: the answer's data is the payload with every byte inverted.
    module.setHandler(0x24, [](const SimulatedModule::Command &c) {
        // The command is const, so the inversion works on a copy; the logged payload stays as
        // received.
        QByteArray data = c.payload;
        for (char &b : data)
            b = char(~b);
        return SimulatedModule::Answer::ack(data);
    });
    QSignalSpy seen(&module, &SimulatedModule::commandReceived);
    module.receive(SimulatedModule::frame(0x24, QByteArray("\x00\x01\xFF", 3)));
    // The signal has been emitted by the time receive returns, while the answer is still waiting
    // for the event loop.
    QCOMPARE(seen.size(), 1);
    QTRY_COMPARE(out.messages.size(), 1);
    QCOMPARE(out.messages[0], SimulatedModule::frame(0xAC, QByteArray("\xFF\xFE\x00", 3)));
}

void TestSimulatedModule::answerComesFromTheEventLoop()
{
    SimulatedModule module;
    Outbox out(module);
    module.receive(SimulatedModule::frame(0x02));
    // A caller can finish its own work after sending before any answer comes in. pending() counts
    // the answer until it has gone out, which makes it usable as a wait condition.
    QVERIFY(out.messages.isEmpty());
    QCOMPARE(module.pending(), 1);
    QTRY_COMPARE(out.messages.size(), 1);
    QCOMPARE(module.pending(), 0);
}

void TestSimulatedModule::delayedAnswer()
{
    ScopedLinkTime time(10);
    SimulatedModule module;
    Outbox out(module);
    module.script(0x02, SimulatedModule::Answer::ack().after(2000));
    QElapsedTimer clock;
    clock.start();
    module.receive(SimulatedModule::frame(0x02));
    QTRY_COMPARE(out.messages.size(), 1);
    // The limit is time.real(2000), because the delay is given in link time and runs at the scale
    // set above. One millisecond is allowed for rounding in the clock.
    QVERIFY(clock.elapsed() >= time.real(2000) - 1);
    // The module's own pauses are not the link's: nothing is recorded.
    QVERIFY(time.requests().isEmpty());
}

void TestSimulatedModule::messagesBeforeAnswer()
{
    SimulatedModule module;
    Outbox out(module);
    const Bytes info = SimulatedModule::frame(0x30, "half way");
    // 54 stands where the complement of 0xAC, 53, belongs. The module must pass such a message on
    // unchanged, so that a receiver can be tested with it.
    const Bytes broken = fromHex("F0 00 00 2C 54 7F 00 14 F7");
    // Messages go out in the order of the precededBy calls, with the answer last.
    module.script(0x1C, SimulatedModule::Answer::ack().precededBy(info).precededBy(broken));
    module.receive(SimulatedModule::frame(0x1C, QByteArray(100, 'x')));
    QTRY_COMPARE(out.messages.size(), 3);
    QCOMPARE(out.messages[0], info);
    QCOMPARE(out.messages[1], broken);
    QCOMPARE(out.messages[2], SimulatedModule::frame(0xAC));
}

void TestSimulatedModule::silence()
{
    SimulatedModule module;
    Outbox out(module);
    module.script(0x02, SimulatedModule::Answer::silence());
    module.receive(SimulatedModule::frame(0x02));
    // There is nothing to wait for when no answer is expected, so a fixed time passes in which the
    // default ACK would have shown up.
    QTest::qWait(20);
    QVERIFY(out.messages.isEmpty());
    QCOMPARE(module.commands().size(), 1);
}

void TestSimulatedModule::malformedInputCounted()
{
    SimulatedModule module;
    Outbox out(module);
    module.receive(fromHex("F0 00 00 2C 54 7F 00 14 F7")); // wrong complement
    module.receive(fromHex("F0 00 00 25 5A F7"));          // ends inside the header
    module.receive(fromHex("90 3C 40"));                   // not a frame at all
    // Malformed messages count in both totals. They are not logged as commands and get no answer,
    // not even a NACK.
    QCOMPARE(module.messagesReceived(), 3);
    QCOMPARE(module.malformedReceived(), 3);
    QVERIFY(module.commands().isEmpty());
    QTest::qWait(10);
    QVERIFY(out.messages.isEmpty());
}

void TestSimulatedModule::unsolicitedFrames()
{
    SimulatedModule module;
    Outbox out(module);
    // No command comes before these calls, and they keep their order on the way out.
    module.sendInfo(QStringLiteral("Flash erase"));
    module.sendPercent(77);
    module.sendProgramChange(0xC2, 9);
    // Status, controller and value go out as three payload bytes: 91 is 5B and 64 is 40.
    module.sendControlChange(0xB0, 91, 64);
    module.sendEnd();
    // Raw bytes are not framed or completed: the missing F7 stays missing.
    module.sendRaw(fromHex("F0 01 02"));
    QTRY_COMPARE(out.messages.size(), 6);
    QCOMPARE(out.messages[0], SimulatedModule::frame(0x30, "Flash erase"));
    QCOMPARE(out.messages[1], SimulatedModule::frame(0x32, QByteArray(1, char(77))));
    QCOMPARE(out.messages[2], SimulatedModule::frame(0x41, QByteArray("\xC2\x09", 2)));
    QCOMPARE(out.messages[3], SimulatedModule::frame(0x42, QByteArray("\xB0\x5B\x40", 3)));
    QCOMPARE(out.messages[4], fromHex("F0 00 00 31 4E 7F 00 0C F7"));
    QCOMPARE(out.messages[5], fromHex("F0 01 02"));
}

void TestSimulatedModule::infoBeforeAckEndsTheWait()
{
    // A text sent in the middle of an exchange, before the ACK, ends the
    // link's wait with false; the ACK that follows is still decoded.
    ScopedLinkTime time(10);
    ModuleRig rig;
    QMidiUtils link;
    QVERIFY(rig.attach(link));
    QSignalSpy texts(&link, &QMidiUtils::infoMessage);
    SimulatedModule &module = rig.module();
    // The text is sent from inside the command's arrival with a delay of 10, against 1000 for the
    // ACK, so it comes first while the link is waiting.
    connect(&module, &SimulatedModule::commandReceived, &module,
            [&module] { module.sendInfo(QStringLiteral("Writing sector 3"), 10); });
    module.script(0x1C, SimulatedModule::Answer::ack(QByteArray(), 1000));
    link.sendCommand(0x1C, 0, nullptr);
    QVERIFY(!link.waitForAck(5000));
    // Checked without waiting further: the text must have arrived during waitForAck, which shows
    // what ended it.
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts[0][0].toString(), QStringLiteral("Writing sector 3"));
    // The event loop has to run again here, because the ACK is still on its way when the wait
    // returns.
    QTRY_VERIFY(link.replyReceived);
}

QTEST_GUILESS_MAIN(TestSimulatedModule)
#include "tst_simulatedmodule.moc"
