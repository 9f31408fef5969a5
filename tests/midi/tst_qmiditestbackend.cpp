// The in-process MIDI service that the tests of the link stand on.

#include "midimessagesink.h"
#include "qmidiin.h"
#include "qmidiout.h"
#include "testmidibackend.h"

#include <RtMidi.h>

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using Bytes = std::vector<unsigned char>;

namespace {

// Collects what a peer's virtual input receives, and on which thread.
struct PeerInbox
{
    // Guards messages and deltas: the callback appends from whichever thread delivers, while the
    // test reads.
    std::mutex mutex;
    QList<Bytes> messages;
    QList<double> deltas;
    // Atomic, so the test can read it without the mutex; once set it stays set.
    std::atomic<bool> onCallerThread{ false };
    // Taken when the inbox is made, so the inbox must be built on the thread that later calls the
    // backend.
    std::thread::id caller = std::this_thread::get_id();

    // Has the plain function signature of an RtMidi callback, so the inbox comes in through
    // userData. The bytes are copied, as the vector belongs to the caller.
    static void callback(double deltatime, std::vector<unsigned char> *message, void *userData)
    {
        auto *inbox = static_cast<PeerInbox *>(userData);
        std::lock_guard<std::mutex> lock(inbox->mutex);
        if (std::this_thread::get_id() == inbox->caller)
            inbox->onCallerThread = true;
        inbox->messages.append(*message);
        inbox->deltas.append(deltatime);
    }
    QList<Bytes> taken()
    {
        // Returns a copy made under the lock, so the test can look through it while messages still
        // arrive.
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
};

} // namespace

// Peers made with createInput and createOutput play the other side of the link: a peer's virtual
// output shows up as an input port and its virtual input as an output port. Injected and sent
// messages pass through a delivery thread, so tests wait with waitFor or waitDelivered before they
// look at what came.
class TestTestMidiBackend : public QObject
{
    Q_OBJECT

private slots:
    void virtualOutputIsASourceForInputs();
    void virtualInputIsADestinationForOutputs();
    void closingAVirtualPortRemovesIt();
    void sendHandlerCanAnswer();
    void injectWithoutListenerReportsIt();
    void removingAPortClosesTheConnection();
    void destroyingAnInputWhileMessagesArriveIsSafe();
    void deltaTimeReachesTheCallback();
};

void TestTestMidiBackend::virtualOutputIsASourceForInputs()
{
    TestMidiBackend backend;
    std::unique_ptr<MidiOutBackend> module = backend.createOutput("module");
    module->openVirtualPort("MIDIIN2 (Vorpel Zor)");
    QVERIFY(!module->isPortOpen()); // as in the library: only openPort counts
    QCOMPARE(backend.inputPortNames(), QStringList{ "MIDIIN2 (Vorpel Zor)" });

    QMidiIn in;
    // RtMidi drops system-exclusive, timing and active sensing messages unless told otherwise; the
    // first false lets the frame through.
    in.ignoreTypes(false, true, true);
    QCOMPARE(in.getPortNames(), QStringList{ "MIDIIN2 (Vorpel Zor)" });
    in.openPort(0);
    MidiMessageSink sink;
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);

    const Bytes frame = { 0xF0, 0x01, 0x02, 0x03, 0xF7 };
    const Bytes note = { 0x90, 0x3C, 0x40 };
    module->sendMessage(&frame);
    module->sendMessage(&note);
    QVERIFY(sink.waitFor(2, 5000));
    QCOMPARE(sink.received[0].sysexData, frame);
    QCOMPARE(sink.received[1].pitch, 60u);
    // What a peer's virtual output sends is recorded under its port name, as it is for the
    // program's own outputs.
    QCOMPARE(backend.sent("MIDIIN2 (Vorpel Zor)"), (QList<Bytes>{ frame, note }));
}

void TestTestMidiBackend::virtualInputIsADestinationForOutputs()
{
    TestMidiBackend backend;
    // Declared before the input that calls back into it, so it is destroyed after it.
    PeerInbox inbox;
    std::unique_ptr<MidiInBackend> module = backend.createInput("module", 100);
    module->setCallback(&PeerInbox::callback, &inbox);
    module->ignoreTypes(false, true, true);
    module->openVirtualPort("MIDIOUT2 (Vorpel Zor)");

    QMidiOut out;
    QCOMPARE(out.getPortNames(), QStringList{ "MIDIOUT2 (Vorpel Zor)" });
    out.openPort(0);
    const Bytes clock = { 0xF8 };
    const Bytes frame = { 0xF0, 0x10, 0xF7 };
    out.sendMessage(&clock);
    out.sendMessage(&frame);
    backend.waitDelivered();

    // The clock is sent (and captured) but the peer's filter drops it.
    QCOMPARE(inbox.taken(), QList<Bytes>{ frame });
    QVERIFY(!inbox.onCallerThread);
    QCOMPARE(backend.sent("MIDIOUT2 (Vorpel Zor)"), (QList<Bytes>{ clock, frame }));
    QCOMPARE(backend.outputs()[0].connectedTo, QString("MIDIOUT2 (Vorpel Zor)"));
}

void TestTestMidiBackend::closingAVirtualPortRemovesIt()
{
    TestMidiBackend backend;
    std::unique_ptr<MidiOutBackend> module = backend.createOutput("module");
    module->openVirtualPort("MIDIIN2 (Vorpel Zor)");
    QMidiIn in;
    in.openPort(0);
    QVERIFY(in.isPortOpen());

    module->closePort();
    // The peer closes its own port, yet the listener on it loses its connection as well and has to
    // open again.
    QVERIFY(backend.inputPortNames().isEmpty());
    QVERIFY(!in.isPortOpen());

    // Same when the peer goes away altogether.
    module->openVirtualPort("MIDIIN2 (Vorpel Zor)");
    in.openPort(0);
    module.reset();
    QVERIFY(backend.inputPortNames().isEmpty());
    QVERIFY(!in.isPortOpen());

    // A refused name applies to virtual ports too.
    backend.setOpenFails("broken", true);
    std::unique_ptr<MidiOutBackend> broken = backend.createOutput("module");
    QVERIFY_THROWS_EXCEPTION(RtMidiError, broken->openVirtualPort("broken"));
}

void TestTestMidiBackend::sendHandlerCanAnswer()
{
    TestMidiBackend backend;
    backend.addInputPort("MIDIIN2 (Vorpel Zor)");
    backend.addOutputPort("MIDIOUT2 (Vorpel Zor)");
    QList<QString> ports;
    backend.setSendHandler([&](const QString &port, const Bytes &bytes) {
        ports.append(port);
        // Echo with the channel moved by one.
        Bytes answer = bytes;
        // The low half of the status byte is the channel: 0x90 becomes 0x91, which the message
        // reports as channel 2, counted from 1.
        answer[0] = static_cast<unsigned char>(answer[0] + 1);
        // Injected from inside the send, so the backend has to accept calls from its own handler.
        backend.inject("MIDIIN2 (Vorpel Zor)", answer);
    });

    QMidiIn in;
    in.openPort(0);
    QMidiOut out;
    out.openPort(0);
    MidiMessageSink sink;
    connect(&in, &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);

    for (unsigned char note = 0; note < 10; ++note) {
        const Bytes message = { 0x90, note, 0x40 };
        out.sendMessage(&message);
    }
    QVERIFY(sink.waitFor(10, 5000));
    QCOMPARE(ports, QList<QString>(10, "MIDIOUT2 (Vorpel Zor)"));
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(sink.received[i].channel, 2u);
        // Pitches 0 to 9 in order show that the echoes do not overtake each other.
        QCOMPARE(sink.received[i].pitch, uint(i));
    }
}

void TestTestMidiBackend::injectWithoutListenerReportsIt()
{
    TestMidiBackend backend;
    backend.addInputPort("idle");
    QVERIFY(!backend.inject("idle", Bytes{ 0x90, 1, 2 }));
    // An unknown port and a port nobody listens to give the same false.
    QVERIFY(!backend.inject("absent", Bytes{ 0x90, 1, 2 }));
    QMidiIn in;
    QVERIFY(!backend.injectHere("idle", Bytes{ 0x90, 1, 2 })); // not open yet
    in.openPort(0);
    QVERIFY(backend.inject("idle", Bytes{ 0x90, 1, 2 }));
    in.closePort();
    QVERIFY(!backend.inject("idle", Bytes{ 0x90, 1, 2 }));

    // An output that is not open sends nowhere.
    QMidiOut out;
    const Bytes note = { 0x90, 1, 2 };
    out.sendMessage(&note);
    QVERIFY(backend.sentMessages().isEmpty());
    backend.addOutputPort("o");
    out.openPort(0);
    out.sendMessage(&note);
    // Only the send made after the open counts; the earlier one is not delivered later.
    QCOMPARE(backend.sentMessages().size(), 1);
    backend.clearSent();
    QVERIFY(backend.sentMessages().isEmpty());
}

void TestTestMidiBackend::removingAPortClosesTheConnection()
{
    TestMidiBackend backend;
    backend.addInputPort("i");
    backend.addOutputPort("o");
    QMidiIn in;
    QMidiOut out;
    in.openPort(0);
    out.openPort(0);
    backend.removeInputPort("i");
    backend.removeOutputPort("o");
    QVERIFY(!in.isPortOpen());
    QVERIFY(!out.isPortOpen());
    QVERIFY(in.getPortNames().isEmpty());
    QVERIFY(out.getPortNames().isEmpty());
}

void TestTestMidiBackend::destroyingAnInputWhileMessagesArriveIsSafe()
{
    TestMidiBackend backend;
    backend.addInputPort("i");
    MidiMessageSink sink;
    // Repeated because the destruction meets the delivery at a different point each time; no
    // single round is sure to hit a message in progress.
    for (int round = 0; round < 20; ++round) {
        auto in = std::make_unique<QMidiIn>();
        in->openPort(0);
        connect(in.get(), &QMidiIn::midiMessageReceived, &sink, &MidiMessageSink::onMidiMessage);
        for (int i = 0; i < 200; ++i)
            backend.inject("i", Bytes{ 0x90, static_cast<unsigned char>(i % 128), 0x40 });
        in.reset(); // the delivery thread is still busy with them
        backend.waitDelivered();
    }
    // What was emitted before each destruction still arrives and is deleted.
    QCoreApplication::processEvents();
    QCOMPARE(sink.deleted, sink.received.size());
    // Only an upper bound, 4000, can be given: messages not yet delivered when their input goes
    // are lost.
    QVERIFY(sink.received.size() <= 20 * 200);
    QVERIFY(backend.inputs().isEmpty());
}

void TestTestMidiBackend::deltaTimeReachesTheCallback()
{
    TestMidiBackend backend;
    PeerInbox inbox;
    std::unique_ptr<MidiInBackend> peer = backend.createInput("peer", 100);
    peer->setCallback(&PeerInbox::callback, &inbox);
    backend.addInputPort("src");
    peer->openPort(0, "peer");
    QVERIFY(backend.inject("src", Bytes{ 0x90, 1, 2 }, 0.25));
    QVERIFY(backend.injectHere("src", Bytes{ 0x80, 1, 2 }, 1.5));
    backend.waitDelivered();
    // waitDelivered has returned, so both deliveries are in the list. Their order shows that
    // injectHere does not overtake the earlier inject.
    QCOMPARE(inbox.deltas, (QList<double>{ 0.25, 1.5 }));
    QVERIFY(inbox.onCallerThread); // injectHere runs on the caller's thread
    const TestMidiBackend::InputState state = backend.inputs()[0];
    QCOMPARE(state.clientName, QString("peer"));
    QCOMPARE(state.portName, QString("peer"));
    QCOMPARE(state.connectedTo, QString("src"));
}

// A core application is enough: queued signals need an event loop, but nothing here is drawn.
QTEST_GUILESS_MAIN(TestTestMidiBackend)
#include "tst_qmiditestbackend.moc"
