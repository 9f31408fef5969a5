// The ports on real MIDI ports: a JACK server of the test's own on the dummy
// driver, QMidiOut sending straight into QMidiIn's port, and a peer with a
// virtual output port in the same process (what QMidiIn opens).

#include "jackserver.h"
#include "midiports.h"
#include "midimessagesink.h"
#include "qmidiin.h"
#include "qmidimessage.h"
#include "qmidiout.h"
#include "rtmidibackend.h"

#include <RtMidi.h>

#include <QtTest>

#include <memory>

using Bytes = std::vector<unsigned char>;

namespace {

// What the peer's virtual output is called; QMidiIn opens it.
const char PeerPortName[] = "zor-peer-out";

Bytes sysexOf(int size, int seed)
{
    Bytes message(static_cast<std::size_t>(size));
    quint32 x = 0x9E3779B9u ^ static_cast<quint32>(seed);
    for (auto &byte : message) {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>((x >> 24) & 0x7F);
    }
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

// The handshake message: program 127 on channel 16, kept out of the results.
bool isProbe(const QMidiMessage &message)
{
    return message.status == 0xC0 && message.channel == 16 && message.number == 127;
}

QString describe(const QList<MidiMessageSink::Received> &received)
{
    QStringList parts;
    for (const auto &r : received)
        parts << QString("%1/%2 bytes").arg(r.status, 2, 16).arg(r.sysexData.size());
    return parts.join(", ");
}

} // namespace

class TestQMidiJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sysexArrivesAsOneMessage_data();
    void sysexArrivesAsOneMessage();
    void channelMessagesArriveDecoded_data();
    void channelMessagesArriveDecoded();
    void timingAndSensingAreDropped();
    void editorsOwnPortsAreToldApart();

private:
    bool sendAndWait(bool fromPeer, const Bytes &message, int expected, QString *why);

    RtMidiBackend jackOnly{ RtMidi::UNIX_JACK, false };
    MidiBackend *previousBackend = nullptr;
    std::unique_ptr<MidiOutBackend> peer;
    std::unique_ptr<QMidiIn> in;
    std::unique_ptr<QMidiOut> out;
    std::unique_ptr<MidiMessageSink> sink;
    // Declared last: destroyed first, before the ports, should cleanup not run.
    std::unique_ptr<JackServer> server;
};

void TestQMidiJack::initTestCase()
{
    server = std::make_unique<JackServer>();
    QString error;
    QVERIFY2(server->start(&error), qPrintable(error));

    // JACK whatever else the machine offers.
    previousBackend = MidiBackend::install(&jackOnly);

    try {
        peer = jackOnly.createOutput("zor peer");
        peer->openVirtualPort(PeerPortName);
    } catch (const RtMidiError &e) {
        QFAIL(qPrintable("port creation: peer port: " + QString::fromStdString(e.getMessage())));
    }
    QCOMPARE(peer->apiName(), std::string("jack"));

    in = std::make_unique<QMidiIn>();
    in->ignoreTypes(false, true, true);
    sink = std::make_unique<MidiMessageSink>();
    sink->setSkip(isProbe);
    connect(in.get(), &QMidiIn::midiMessageReceived, sink.get(), &MidiMessageSink::onMidiMessage);

    // The peer's port exists once openVirtualPort has returned: one look at
    // the names is enough.
    const QStringList sources = in->getPortNames();
    int source = -1;
    for (int i = 0; i < sources.size(); ++i) {
        if (sources[i].endsWith(QString(":") + PeerPortName))
            source = i;
    }
    QVERIFY2(source >= 0, qPrintable("port creation: the peer's port is not listed: " + sources.join(", ")));
    try {
        in->openPort(static_cast<unsigned int>(source));
    } catch (const RtMidiError &e) {
        QFAIL(qPrintable("port creation: opening QMidiIn: " + QString::fromStdString(e.getMessage())));
    }
    QVERIFY2(in->isPortOpen(), "port creation: QMidiIn not open");

    // QMidiIn's own port, created by its openPort, is where QMidiOut sends.
    out = std::make_unique<QMidiOut>();
    const QStringList destinations = out->getPortNames();
    const int destination = destinations.indexOf("RtMidi Input Client:RtMidi Input");
    QVERIFY2(destination >= 0, qPrintable("port creation: QMidiIn's port is not listed: " + destinations.join(", ")));
    try {
        out->openPort(static_cast<unsigned int>(destination));
    } catch (const RtMidiError &e) {
        QFAIL(qPrintable("port creation: opening QMidiOut: " + QString::fromStdString(e.getMessage())));
    }
    QVERIFY2(out->isPortOpen(), "port creation: QMidiOut not open");

    // A connection carries data from the server's next cycle on: send a probe
    // until one has crossed each path, then the ports are ready.
    for (bool fromPeer : { false, true }) {
        const Bytes probe = { 0xCF, 0x7F };
        const int before = sink->deleted;
        QDeadlineTimer deadline(10000);
        while (sink->deleted == before && !deadline.hasExpired()) {
            if (fromPeer)
                peer->sendMessage(&probe);
            else
                out->sendMessage(&probe);
            QDeadlineTimer wait(250);
            while (sink->deleted == before && !wait.hasExpired())
                QTest::qWait(5);
        }
        QVERIFY2(sink->deleted > before,
                 fromPeer ? "port creation: nothing crossed from the peer to QMidiIn"
                          : "port creation: nothing crossed from QMidiOut to QMidiIn");
    }
}

void TestQMidiJack::cleanupTestCase()
{
    // The server goes first, then the ports and the peer.
    if (server)
        server->stop();
    out.reset();
    in.reset();
    peer.reset();
    sink.reset();
    MidiBackend::install(previousBackend);
    server.reset();
}

void TestQMidiJack::init()
{
    // Late probes of the handshake are dropped by the sink; anything else
    // left over from a previous case would show up in the next one.
    QTest::qWait(0);
    sink->received.clear();
}

bool TestQMidiJack::sendAndWait(bool fromPeer, const Bytes &message, int expected, QString *why)
{
    try {
        if (fromPeer)
            peer->sendMessage(&message);
        else
            out->sendMessage(&message);
    } catch (const RtMidiError &e) {
        *why = "transfer: send failed: " + QString::fromStdString(e.getMessage());
        return false;
    }
    // A closing note says the transfer is over: messages of one connection
    // arrive in order, so whatever was sent before it has arrived by then.
    const Bytes marker = { 0x8F, 0x00, 0x00 };
    if (fromPeer)
        peer->sendMessage(&marker);
    else
        out->sendMessage(&marker);
    auto markerArrived = [this] {
        return !sink->received.isEmpty() && sink->received.last().status == 0x80 && sink->received.last().channel == 16;
    };
    QDeadlineTimer deadline(15000);
    while (!markerArrived() && !deadline.hasExpired())
        QTest::qWait(5);
    if (!markerArrived()) {
        *why = "transfer: nothing more arrived within 15 s; got: " + describe(sink->received);
        return false;
    }
    if (sink->received.size() != expected + 1) {
        *why = QString("transfer: %1 messages arrived where %2 were sent: %3")
                   .arg(sink->received.size() - 1)
                   .arg(expected)
                   .arg(describe(sink->received));
        return false;
    }
    sink->received.removeLast();
    return true;
}

void TestQMidiJack::sysexArrivesAsOneMessage_data()
{
    QTest::addColumn<bool>("fromPeer");
    QTest::addColumn<int>("size");

    for (bool fromPeer : { false, true }) {
        const char *sender = fromPeer ? "peer" : "QMidiOut";
        for (int size : { 4, 16000, 16001, 16380, 37459 })
            QTest::addRow("%s, %d bytes", sender, size) << fromPeer << size;
    }
}

void TestQMidiJack::sysexArrivesAsOneMessage()
{
    QFETCH(bool, fromPeer);
    QFETCH(int, size);

    const Bytes message = sysexOf(size, size);
    QString why;
    QVERIFY2(sendAndWait(fromPeer, message, 1, &why), qPrintable(why));

    const MidiMessageSink::Received &r = sink->received[0];
    QCOMPARE(r.status, 0xF0u);
    QCOMPARE(r.channel, 0u);
    QVERIFY2(r.sysexData == message, qPrintable(QString("transfer: %1 bytes arrived, different from the %2 sent")
                                                    .arg(r.sysexData.size())
                                                    .arg(message.size())));
    QVERIFY(r.raw == message);
    QVERIFY(r.onSinkThread);
    QVERIFY(r.messageOnSinkThread);
    QVERIFY(!r.hadParent);
}

void TestQMidiJack::channelMessagesArriveDecoded_data()
{
    QTest::addColumn<bool>("fromPeer");
    QTest::newRow("QMidiOut") << false;
    QTest::newRow("peer") << true;
}

void TestQMidiJack::channelMessagesArriveDecoded()
{
    QFETCH(bool, fromPeer);

    struct Case
    {
        Bytes bytes;
        uint status, channel, pitch, velocity, number, value;
    };
    const QList<Case> cases = {
        { { 0x9F, 0x3C, 0x00 }, 0x90, 16, 60, 0, 0, 0 },
        { { 0xE0, 0x00, 0x40 }, 0xE0, 1, 0, 0, 0, 8192 },
        { { 0xC5, 0x07 }, 0xC0, 6, 0, 0, 7, 0 },
        { { 0xB2, 0x07, 0x64 }, 0xB0, 3, 0, 0, 7, 100 },
        { { 0x80, 0x40, 0x7F }, 0x80, 1, 64, 127, 0, 0 },
        { { 0xD9, 0x33 }, 0xD0, 10, 0, 0, 0x33, 0 },
        { { 0xA3, 0x40, 0x55 }, 0xA0, 4, 64, 0, 0, 0x55 },
        { { 0xF2, 0x10, 0x20 }, 0xF2, 0, 0, 0, 0, 0 },
    };
    for (int i = 0; i < cases.size() - 1; ++i) {
        if (fromPeer)
            peer->sendMessage(&cases[i].bytes);
        else
            out->sendMessage(&cases[i].bytes);
    }
    QString why;
    QVERIFY2(sendAndWait(fromPeer, cases.last().bytes, cases.size(), &why), qPrintable(why));

    for (int i = 0; i < cases.size(); ++i) {
        const MidiMessageSink::Received &r = sink->received[i];
        const Case &c = cases[i];
        QVERIFY2(r.status == c.status && r.channel == c.channel && r.pitch == c.pitch && r.velocity == c.velocity
                     && r.number == c.number && r.value == c.value,
                 qPrintable(QString("transfer: message %1 decoded as status %2 channel %3 pitch %4 velocity %5 number %6 value %7")
                                .arg(i)
                                .arg(r.status, 0, 16)
                                .arg(r.channel)
                                .arg(r.pitch)
                                .arg(r.velocity)
                                .arg(r.number)
                                .arg(r.value)));
        QVERIFY(r.onSinkThread);
    }
}

void TestQMidiJack::timingAndSensingAreDropped()
{
    // Clock, active sensing and quarter frames never reach the callback.
    for (const Bytes &bytes : { Bytes{ 0xF8 }, Bytes{ 0xFE }, Bytes{ 0xF1, 0x23 }, Bytes{ 0xF8 } })
        out->sendMessage(&bytes);
    QString why;
    QVERIFY2(sendAndWait(false, Bytes{ 0x90, 0x3C, 0x40 }, 1, &why), qPrintable(why));
    QCOMPARE(sink->received[0].status, 0x90u);
}

// While the editor's ports are open JACK lists them with the others: QMidiIn's
// among the destinations, QMidiOut's among the sources, and a second output
// client of the same name under a numbered name. The port chooser leaves
// exactly those out.
void TestQMidiJack::editorsOwnPortsAreToldApart()
{
    QMidiOut second;
    const int destination = second.getPortNames().indexOf("RtMidi Input Client:RtMidi Input");
    QVERIFY(destination >= 0);
    second.openPort(unsigned(destination));
    QVERIFY(second.isPortOpen());

    const QStringList sources = in->getPortNames();
    const QStringList destinations = out->getPortNames();
    second.closePort();

    QStringList ownSources;
    for (const QString &name : sources) {
        if (name.endsWith(QLatin1String(":RtMidi Output")))
            ownSources << name;
    }
    QVERIFY2(ownSources.contains("RtMidi Output Client:RtMidi Output") && ownSources.size() == 2,
             qPrintable("sources: " + sources.join(", ")));
    QVERIFY2(destinations.contains("RtMidi Input Client:RtMidi Input"),
             qPrintable("destinations: " + destinations.join(", ")));

    QStringList otherSources = sources;
    for (const QString &name : ownSources)
        otherSources.removeAll(name);
    QStringList otherDestinations = destinations;
    otherDestinations.removeAll("RtMidi Input Client:RtMidi Input");
    QVERIFY2(otherSources.contains(QString("zor peer:") + PeerPortName), qPrintable("sources: " + sources.join(", ")));

    QCOMPARE(MidiPorts::withoutEditorPorts(sources), otherSources);
    QCOMPARE(MidiPorts::withoutEditorPorts(destinations), otherDestinations);
}

QTEST_GUILESS_MAIN(TestQMidiJack)
#include "tst_qmidijack.moc"
