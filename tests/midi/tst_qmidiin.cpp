/*
 * Checks QMidiIn from the library side to its signal: port listing and opening, message filtering,
 * decoding, and the hand-over between threads. A TestMidiBackend stands in for the MIDI service.
 * Messages put into one of its ports pass through QMidiIn's callback and leave as
 * midiMessageReceived, and a MidiMessageSink records what arrives and counts the messages it
 * deletes. The backend must exist before the QMidiIn that is to use it. When the sender is on
 * another thread, nothing arrives until the test's own thread runs its event loop.
 */
#include "midimessagesink.h"
#include "qmidiin.h"
#include "qmidimessage.h"
#include "testmidibackend.h"

#include <RtMidi.h>

#include <QtTest>

#include <malloc.h>
#include <thread>

using Bytes = std::vector<unsigned char>;

Q_DECLARE_METATYPE(Bytes)

namespace {
// Goes by the array's length and not by a terminator, so zero data bytes such as a velocity of 0
// are kept.
Bytes bytesOf(const QByteArray &text)
{
    return Bytes(text.begin(), text.end());
}
} // namespace

// Each test makes its own backend first and its inputs after it, so the inputs are destroyed while
// their backend still exists.
class TestQMidiIn : public QObject
{
    Q_OBJECT

private slots:
    void constructorSetsUpTheLibraryInput();
    void portNamesInPortOrder();
    void openAndClose();
    void openFailuresPassThrough();
    void ignoreTypesReachesTheLibrary();
    void decoding_data();
    void decoding();
    void shortChannelMessagesStayWithinTheDeliveredBytes_data();
    void shortChannelMessagesStayWithinTheDeliveredBytes();
    void emptyMessageIsLoggedAndDropped();
    void timingAndSensingNeverReachTheCallback();
    void messagesFromAForeignThreadArriveInOrderOnTheGuiThread();
    void manyMessagesLeaveNothingBehind();
};

// Constructing a QMidiIn must create exactly one library input with the expected client name,
// queue limit and buffers, and leave it closed. Deleting it must remove that input again.
void TestQMidiIn::constructorSetsUpTheLibraryInput()
{
    TestMidiBackend backend;
    QObject parent;
    QMidiIn *in = new QMidiIn(&parent);
    QCOMPARE(in->parent(), &parent);

    // This list is a snapshot from before the deletion; the check at the end asks the backend
    // anew.
    const QList<TestMidiBackend::InputState> inputs = backend.inputs();
    QCOMPARE(inputs.size(), 1);
    QCOMPARE(inputs[0].clientName, QString("RtMidi Input Client"));
    QCOMPARE(inputs[0].queueSizeLimit, 100u);
    QCOMPARE(inputs[0].bufferSize, 65536u);
    QCOMPARE(inputs[0].bufferCount, 4u);
    QVERIFY(!inputs[0].open);
    QVERIFY(!in->isPortOpen());

    // Deleting a child takes it off its parent's list, so `parent` does not delete it a second
    // time at the end of the test.
    delete in;
    QVERIFY(backend.inputs().isEmpty());
}

// The position of a name in the list is the number openPort takes, so the order matters as much as
// the names.
void TestQMidiIn::portNamesInPortOrder()
{
    TestMidiBackend backend;
    QMidiIn in;
    QVERIFY(in.getPortNames().isEmpty());

    backend.addInputPort("Midi Through Port-0");
    // The two bytes C3 A9 are one accented letter in UTF-8. The name must come back as that
    // letter, not as two characters.
    backend.addInputPort(QString::fromUtf8("MIDIIN2 (Vorpel Zor) \xC3\xA9"));
    backend.addInputPort("MIDIIN3 (Vorpel Zor)");
    backend.addOutputPort("not an input");
    QCOMPARE(in.getPortNames(),
             QStringList({ "Midi Through Port-0", QString::fromUtf8("MIDIIN2 (Vorpel Zor) \xC3\xA9"), "MIDIIN3 (Vorpel Zor)" }));

    // Removing the first port moves the others down: the port that was number 1 is now number 0,
    // so a number kept from an earlier listing may mean another port.
    backend.removeInputPort("Midi Through Port-0");
    QCOMPARE(in.getPortNames(), QStringList({ QString::fromUtf8("MIDIIN2 (Vorpel Zor) \xC3\xA9"), "MIDIIN3 (Vorpel Zor)" }));
}

void TestQMidiIn::openAndClose()
{
    TestMidiBackend backend;
    backend.addInputPort("first");
    backend.addInputPort("second");
    QMidiIn in;

    // Number 1 is the second port, as counting starts at 0.
    in.openPort(1);
    QVERIFY(in.isPortOpen());
    QCOMPARE(backend.inputs()[0].connectedTo, QString("second"));
    QCOMPARE(backend.inputs()[0].portName, QString("RtMidi Input"));

    in.closePort();
    QVERIFY(!in.isPortOpen());
    QVERIFY(backend.inputs()[0].connectedTo.isEmpty());

    // The same object must open again after a close, and on a different port than before.
    in.openPort(0);
    QVERIFY(in.isPortOpen());
    QCOMPARE(backend.inputs()[0].connectedTo, QString("first"));
}

// Covers two kinds of failed open, a number past the end and a port that refuses. Both must reach
// the caller as RtMidiError and leave the input closed.
void TestQMidiIn::openFailuresPassThrough()
{
    TestMidiBackend backend;
    backend.addInputPort("only");
    QMidiIn in;

    // With one port listed, 0 is the sole valid number.
    QVERIFY_THROWS_EXCEPTION(RtMidiError, in.openPort(1));
    QVERIFY(!in.isPortOpen());

    backend.setOpenFails("only", true);
    QVERIFY_THROWS_EXCEPTION(RtMidiError, in.openPort(0));
    QVERIFY(!in.isPortOpen());

    // Once the port accepts again, the same QMidiIn opens it, so the failed attempts left nothing
    // behind that blocks a later one.
    backend.setOpenFails("only", false);
    in.openPort(0);
    QVERIFY(in.isPortOpen());
}

void TestQMidiIn::ignoreTypesReachesTheLibrary()
{
    TestMidiBackend backend;
    QMidiIn in;
    // A new input drops all three kinds until told otherwise. Code that wants system-exclusive
    // messages has to call ignoreTypes first.
    QVERIFY(backend.inputs()[0].ignoreSysex);
    QVERIFY(backend.inputs()[0].ignoreTime);
    QVERIFY(backend.inputs()[0].ignoreSense);

    in.ignoreTypes(false, true, true);
    QVERIFY(!backend.inputs()[0].ignoreSysex);
    QVERIFY(backend.inputs()[0].ignoreTime);
    QVERIFY(backend.inputs()[0].ignoreSense);

    // The exact opposite of the call before, so each flag is seen both on and off and a mix-up in
    // the order of the arguments would show.
    in.ignoreTypes(true, false, false);
    QVERIFY(backend.inputs()[0].ignoreSysex);
    QVERIFY(!backend.inputs()[0].ignoreTime);
    QVERIFY(!backend.inputs()[0].ignoreSense);
}

// Each row gives the bytes, the library's delta time in seconds and the fields expected after
// decoding. Fields that a kind of message does not use are expected as 0, and an empty `raw` means
// that no raw bytes are expected for it. The channel is the low half of the status byte plus 1, so
// 9F is a note on for channel 16.
void TestQMidiIn::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("deltatime");
    QTest::addColumn<uint>("status");
    QTest::addColumn<uint>("channel");
    QTest::addColumn<uint>("pitch");
    QTest::addColumn<uint>("velocity");
    QTest::addColumn<uint>("number");
    QTest::addColumn<uint>("value");
    QTest::addColumn<double>("timestamp");
    QTest::addColumn<QByteArray>("sysex");
    QTest::addColumn<QByteArray>("raw");

    // bytes, delta, status, channel, pitch, velocity, number, value, timestamp, sysex, raw
    QTest::newRow("note on velocity 0 stays note on")
        << QByteArray("\x9F\x3C\x00", 3) << 0.0 << 0x90u << 16u << 60u << 0u << 0u << 0u << 0.0 << QByteArray() << QByteArray("\x9F\x3C\x00", 3);
    QTest::newRow("note off")
        << QByteArray("\x80\x40\x7F", 3) << 0.0 << 0x80u << 1u << 64u << 127u << 0u << 0u << 0.0 << QByteArray() << QByteArray("\x80\x40\x7F", 3);
    // The pressure goes to `value` and not to `velocity`: 40 is pitch 64 and 55 is the value.
    QTest::newRow("poly pressure")
        << QByteArray("\xA3\x40\x55", 3) << 0.0 << 0xA0u << 4u << 64u << 0u << 0u << 0x55u << 0.0 << QByteArray() << QByteArray();
    QTest::newRow("control change")
        << QByteArray("\xB2\x07\x64", 3) << 0.0 << 0xB0u << 3u << 0u << 0u << 7u << 100u << 0.0 << QByteArray() << QByteArray("\xB2\x07\x64", 3);
    QTest::newRow("program change")
        << QByteArray("\xC5\x07", 2) << 0.0 << 0xC0u << 6u << 0u << 0u << 7u << 0u << 0.0 << QByteArray() << QByteArray("\xC5\x07", 2);
    // The single data byte lands in `number`, as for a program change, and `value` stays 0.
    QTest::newRow("channel pressure")
        << QByteArray("\xD9\x33", 2) << 0.0 << 0xD0u << 10u << 0u << 0u << 0x33u << 0u << 0.0 << QByteArray() << QByteArray("\xD9\x33", 2);
    // The bend is low byte plus 128 times high byte: 0 + 64 * 128 = 8192 in the centre, and 127 +
    // 127 * 128 = 16383 at the top.
    QTest::newRow("pitch bend centre")
        << QByteArray("\xE0\x00\x40", 3) << 0.0 << 0xE0u << 1u << 0u << 0u << 0u << 8192u << 0.0 << QByteArray() << QByteArray();
    QTest::newRow("pitch bend top")
        << QByteArray("\xEE\x7F\x7F", 3) << 0.0 << 0xE0u << 15u << 0u << 0u << 0u << 16383u << 0.0 << QByteArray() << QByteArray();
    // Tells the byte order apart: 01 00 is 1, where the reverse order would give 128.
    QTest::newRow("pitch bend low byte first")
        << QByteArray("\xE0\x01\x00", 3) << 0.0 << 0xE0u << 1u << 0u << 0u << 0u << 1u << 0.0 << QByteArray() << QByteArray();
    // The low half of a system status byte is not a channel, so the status stays F2 whole and the
    // channel is 0.
    QTest::newRow("song position sets nothing")
        << QByteArray("\xF2\x10\x20", 3) << 0.0 << 0xF2u << 0u << 0u << 0u << 0u << 0u << 0.0 << QByteArray() << QByteArray();
    QTest::newRow("tune request")
        << QByteArray("\xF6", 1) << 0.0 << 0xF6u << 0u << 0u << 0u << 0u << 0u << 0.0 << QByteArray() << QByteArray();
    QTest::newRow("sysex with F7")
        << QByteArray("\xF0\x01\x02\xF7", 4) << 0.0 << 0xF0u << 0u << 0u << 0u << 0u << 0u << 0.0 << QByteArray("\xF0\x01\x02\xF7", 4) << QByteArray("\xF0\x01\x02\xF7", 4);
    // The two outputs differ here: `sysex` is what was delivered, while `raw` has the missing F7
    // added.
    QTest::newRow("sysex without F7")
        << QByteArray("\xF0\x01\x02", 3) << 0.0 << 0xF0u << 0u << 0u << 0u << 0u << 0u << 0.0 << QByteArray("\xF0\x01\x02", 3) << QByteArray("\xF0\x01\x02\xF7", 4);
    // The time stamp is the delta time turned into milliseconds: 0.0125 s becomes 12.5.
    QTest::newRow("delta time in milliseconds")
        << QByteArray("\x90\x3C\x40", 3) << 0.0125 << 0x90u << 1u << 60u << 64u << 0u << 0u << 12.5 << QByteArray() << QByteArray("\x90\x3C\x40", 3);
    QTest::newRow("long delta time")
        << QByteArray("\xB0\x7B\x00", 3) << 3.0 << 0xB0u << 1u << 0u << 0u << 123u << 0u << 3000.0 << QByteArray() << QByteArray("\xB0\x7B\x00", 3);
}

// Sends one message the whole way, from the backend's port over its thread and the event loop to
// the sink, and compares every decoded field.
void TestQMidiIn::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, deltatime);
    QFETCH(uint, status);
    QFETCH(uint, channel);
    QFETCH(uint, pitch);
    QFETCH(uint, velocity);
    QFETCH(uint, number);
    QFETCH(uint, value);
    QFETCH(double, timestamp);
    QFETCH(QByteArray, sysex);
    QFETCH(QByteArray, raw);

    TestMidiBackend backend;
    backend.addInputPort("module");
    QMidiIn in;
    // Without this call the system-exclusive rows would be filtered out and never reach the sink.
    in.ignoreTypes(false, true, true);
    in.openPort(0);
    MidiMessageSink sink;
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);

    // Delivered on the backend's thread, as the library does.
    QVERIFY(backend.inject("module", bytesOf(bytes), deltatime));
    QVERIFY(sink.waitFor(1, 5000));
    // The first message has arrived by now. Waiting for the backend and running the events once
    // more lets a surplus second one show up in the count below.
    backend.waitDelivered();
    QCoreApplication::processEvents();
    QCOMPARE(sink.received.size(), 1);

    const MidiMessageSink::Received &r = sink.received[0];
    QCOMPARE(r.status, status);
    QCOMPARE(r.channel, channel);
    QCOMPARE(r.pitch, pitch);
    QCOMPARE(r.velocity, velocity);
    QCOMPARE(r.number, number);
    QCOMPARE(r.value, value);
    QCOMPARE(r.timestamp, timestamp);
    QCOMPARE(r.sysexData, bytesOf(sysex));
    QCOMPARE(r.raw, bytesOf(raw));
    // Both the slot and the message object must belong to the sink's thread, and the message must
    // have no parent, so that the receiver can delete it.
    QVERIFY(r.onSinkThread);
    QVERIFY(r.messageOnSinkThread);
    QVERIFY(!r.hadParent);
}

void TestQMidiIn::shortChannelMessagesStayWithinTheDeliveredBytes_data()
{
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<uint>("status");
    QTest::addColumn<uint>("channel");
    QTest::addColumn<uint>("pitch");
    QTest::addColumn<uint>("velocity");
    QTest::addColumn<uint>("number");
    QTest::addColumn<uint>("value");

    // The bytes past `delivered` stay in the buffer but were not delivered:
    // a decoder that reads them would pick up 0x55 / 0x66.
    QTest::newRow("note on, status only") << QByteArray("\x93\x55\x66", 3) << 1 << 0x90u << 4u << 0u << 0u << 0u << 0u;
    // The pitch that did arrive is kept, and the velocity is 0 rather than the 0x66 behind the
    // end.
    QTest::newRow("note on, no velocity") << QByteArray("\x93\x3C\x66", 3) << 2 << 0x90u << 4u << 60u << 0u << 0u << 0u;
    QTest::newRow("note off, no velocity") << QByteArray("\x80\x3C\x66", 3) << 2 << 0x80u << 1u << 60u << 0u << 0u << 0u;
    QTest::newRow("poly pressure, no value") << QByteArray("\xA0\x3C\x66", 3) << 2 << 0xA0u << 1u << 60u << 0u << 0u << 0u;
    QTest::newRow("control change, no value") << QByteArray("\xB1\x07\x66", 3) << 2 << 0xB0u << 2u << 0u << 0u << 7u << 0u;
    QTest::newRow("control change, status only") << QByteArray("\xB1\x55\x66", 3) << 1 << 0xB0u << 2u << 0u << 0u << 0u << 0u;
    QTest::newRow("program change, status only") << QByteArray("\xC5\x55", 2) << 1 << 0xC0u << 6u << 0u << 0u << 0u << 0u;
    QTest::newRow("channel pressure, status only") << QByteArray("\xD5\x55", 2) << 1 << 0xD0u << 6u << 0u << 0u << 0u << 0u;
    // A lone low byte gives no bend at all: the value is 0, not 5.
    QTest::newRow("pitch bend, no high byte") << QByteArray("\xE0\x05\x66", 3) << 2 << 0xE0u << 1u << 0u << 0u << 0u << 0u;
    QTest::newRow("pitch bend, status only") << QByteArray("\xE0\x55\x66", 3) << 1 << 0xE0u << 1u << 0u << 0u << 0u << 0u;
}

// Calls the callback directly, so that the test decides exactly how long the vector is. No port
// has to be open for this.
void TestQMidiIn::shortChannelMessagesStayWithinTheDeliveredBytes()
{
    QFETCH(QByteArray, full);
    QFETCH(int, delivered);
    QFETCH(uint, status);
    QFETCH(uint, channel);
    QFETCH(uint, pitch);
    QFETCH(uint, velocity);
    QFETCH(uint, number);
    QFETCH(uint, value);

    TestMidiBackend backend;
    QMidiIn in;
    MidiMessageSink sink;
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);

    Bytes bytes = bytesOf(full);
    // Shrinking a vector keeps its storage, so the cut bytes still lie behind the new end, where a
    // read past size() would find them.
    bytes.resize(static_cast<std::size_t>(delivered));
    QMidiIn::midiCallback(0.0, &bytes, &in);
    // The callback ran on the sink's own thread, so the automatic connection called the slot
    // directly and the record is there without an event loop.
    QCOMPARE(sink.received.size(), 1);

    const MidiMessageSink::Received &r = sink.received[0];
    QCOMPARE(r.status, status);
    QCOMPARE(r.channel, channel);
    QCOMPARE(r.pitch, pitch);
    QCOMPARE(r.velocity, velocity);
    QCOMPARE(r.number, number);
    QCOMPARE(r.value, value);
    QVERIFY(r.sysexData.empty());
}

// An empty vector has no status byte to look at. It must be reported in the log and go no further,
// both through an open port and in a direct call of the callback.
void TestQMidiIn::emptyMessageIsLoggedAndDropped()
{
    TestMidiBackend backend;
    backend.addInputPort("module");
    QMidiIn in;
    in.openPort(0);
    MidiMessageSink sink;
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);
    QSignalSpy spy(&in, &QMidiIn::midiMessageReceived);

    // Must come before the call that logs. Each ignoreMessage covers one message, and the test
    // fails if that message does not appear, so this also proves the logging.
    QTest::ignoreMessage(QtDebugMsg, "Error: message size <= 0!");
    QVERIFY(backend.injectHere("module", Bytes()));
    Bytes empty;
    QTest::ignoreMessage(QtDebugMsg, "Error: message size <= 0!");
    QMidiIn::midiCallback(0.0, &empty, &in);

    // Gives a signal that was queued by mistake the chance to arrive before the counts are
    // checked.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(sink.deleted, 0);
}

// Of the six messages sent, the clock (F8, twice), active sensing (FE) and time code (F1) are
// dropped, and the note on and the system-exclusive message remain, in that order.
void TestQMidiIn::timingAndSensingNeverReachTheCallback()
{
    TestMidiBackend backend;
    backend.addInputPort("module");
    QMidiIn in;
    in.ignoreTypes(false, true, true);
    in.openPort(0);
    MidiMessageSink sink;
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);

    for (const Bytes &bytes : { Bytes{ 0xF8 }, Bytes{ 0xFE }, Bytes{ 0xF1, 0x23 }, Bytes{ 0x90, 0x3C, 0x40 }, Bytes{ 0xF8 },
                                Bytes{ 0xF0, 0x01, 0xF7 } })
        QVERIFY(backend.inject("module", bytes));
    backend.waitDelivered();
    QVERIFY(sink.waitFor(2, 5000));
    QCoreApplication::processEvents();
    QCOMPARE(sink.received.size(), 2);
    QCOMPARE(sink.received[0].status, 0x90u);
    QCOMPARE(sink.received[1].status, 0xF0u);

    // Without ignoreTypes the library also drops system-exclusive messages.
    QMidiIn plain;
    plain.openPort(0);
    MidiMessageSink plainSink;
    connect(&plain, &QMidiIn::midiMessageReceived, &plainSink, &MidiMessageSink::onMidiMessage);
    // The system-exclusive message goes first. If it got through, it would be the first record,
    // where the program change is expected.
    QVERIFY(backend.inject("module", Bytes{ 0xF0, 0x01, 0xF7 }));
    QVERIFY(backend.inject("module", Bytes{ 0xC0, 0x01 }));
    backend.waitDelivered();
    QVERIFY(plainSink.waitFor(1, 5000));
    QCoreApplication::processEvents();
    QCOMPARE(plainSink.received.size(), 1);
    QCOMPARE(plainSink.received[0].status, 0xC0u);
}

// Floods the input from a thread that Qt did not start and checks that nothing is lost, reordered
// or handled on the wrong thread.
void TestQMidiIn::messagesFromAForeignThreadArriveInOrderOnTheGuiThread()
{
    TestMidiBackend backend;
    backend.addInputPort("module");
    QMidiIn in;
    in.ignoreTypes(false, true, true);
    in.openPort(0);
    MidiMessageSink sink;
    // Automatic connection, as the module link makes it.
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);

    // Numbered control changes from a thread of our own, and a few
    // system-exclusive messages among them.
    const int count = 3000;
    // Message i carries its own number: for i = 1234 the channel is 1234 % 16 + 1 = 3, the
    // controller 1234 / 128 = 9 and the value 1234 % 128 = 82. Every 500th, from 0 to 2500, is a
    // system-exclusive message holding i / 500 instead.
    std::thread sender([&backend] {
        for (int i = 0; i < count; ++i) {
            if (i % 500 == 0)
                backend.injectHere("module", Bytes{ 0xF0, static_cast<unsigned char>(i / 500), 0xF7 });
            else
                backend.injectHere("module", Bytes{ static_cast<unsigned char>(0xB0 | (i % 16)),
                                                    static_cast<unsigned char>((i / 128) % 128),
                                                    static_cast<unsigned char>(i % 128) });
        }
    });
    // Nothing is handled until the GUI thread runs its event loop.
    sender.join();
    // All 3000 have been sent by now. An empty sink shows that they wait in this thread's event
    // queue and that no slot ran on the sending thread.
    QVERIFY(sink.received.isEmpty());

    QVERIFY(sink.waitFor(count, 20000));
    QCOMPARE(sink.received.size(), count);
    // Each message object has been deleted after its delivery, none of them left over.
    QCOMPARE(sink.deleted, count);
    for (int i = 0; i < count; ++i) {
        const MidiMessageSink::Received &r = sink.received[i];
        QVERIFY2(r.onSinkThread && r.messageOnSinkThread && !r.hadParent, qPrintable(QString::number(i)));
        if (i % 500 == 0) {
            QCOMPARE(r.status, 0xF0u);
            QCOMPARE(r.sysexData, (Bytes{ 0xF0, static_cast<unsigned char>(i / 500), 0xF7 }));
        } else {
            QCOMPARE(r.status, 0xB0u);
            QCOMPARE(r.channel, static_cast<uint>(i % 16 + 1));
            // Puts the number together again: 9 * 128 + 82 = 1234. The two 7-bit fields could
            // count to 16383, well above the 2999 needed here.
            QCOMPARE(static_cast<int>(r.number * 128 + r.value), i % 16384);
        }
    }
    // Message objects that had been made children of the input would pile up here until it is
    // destroyed.
    QVERIFY(in.children().isEmpty());
}

// Looks for a leak by comparing the heap in use after a short first round with that after a long
// second one.
void TestQMidiIn::manyMessagesLeaveNothingBehind()
{
    TestMidiBackend backend;
    backend.addInputPort("module");
    QMidiIn in;
    in.ignoreTypes(false, true, true);
    in.openPort(0);
    MidiMessageSink sink;
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);
    sink.setSkip([](const QMidiMessage &) { return true; }); // keep nothing, delete everything

    const Bytes sysex(200, 0x11);
    // Sends a batch, alternating long and short messages, and returns how many the sink deleted in
    // that round.
    auto round = [&](int messages) {
        const int before = sink.deleted;
        for (int i = 0; i < messages; ++i)
            backend.inject("module", i % 2 ? Bytes{ 0x90, 0x3C, 0x40 } : sysex);
        backend.waitDelivered();
        // A lost message makes the round end after 20 s with a smaller count, which the caller's
        // comparison reports, rather than wait for ever. qWait runs the event loop, without which
        // no queued message would be handled.
        QDeadlineTimer deadline(20000);
        while (sink.deleted - before < messages && !deadline.hasExpired())
            QTest::qWait(5);
        return sink.deleted - before;
    };

    // The first round lets buffers and lists that stay allocated grow to their size before the
    // baseline is taken, so they do not count as growth.
    const int warmUp = 2000;
    QCOMPARE(round(warmUp), warmUp);
    malloc_trim(0);
    // uordblks is the number of bytes handed out by malloc and still in use.
    const size_t before = mallinfo2().uordblks;

    // Each message is a QObject with its private part and, for half of them,
    // 200 bytes of data: kept alive, 20000 of them would hold several MB.
    const int messages = 20000;
    QCOMPARE(round(messages), messages);
    malloc_trim(0);
    const size_t after = mallinfo2().uordblks;
    // The heap may also have shrunk. Subtracting the unsigned numbers directly would then wrap
    // round to a huge growth.
    const qint64 growth = static_cast<qint64>(after) - static_cast<qint64>(before);
    // One MiB over 20000 messages is about 52 bytes each, which leaves room for noise. Losing just
    // the 200 data bytes of every second message would add 10000 * 200 = 2000000 bytes and fail.
    QVERIFY2(growth < 1024 * 1024, qPrintable(QString("heap grew by %1 bytes").arg(growth)));
}

QTEST_GUILESS_MAIN(TestQMidiIn)
#include "tst_qmidiin.moc"
