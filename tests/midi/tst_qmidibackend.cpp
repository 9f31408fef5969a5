/*
 * Checks how MIDI ports come from an exchangeable backend, and how the RtMidi backend cuts long
 * system-exclusive messages. QMidiIn and QMidiOut take their library side from the backend
 * installed at the time, so the tests put one in, construct ports and look at what these report.
 * Where no MIDI service can be reached, constructing and listing still work and opening throws
 * RtMidiError. The installed backend and JACK_DEFAULT_SERVER are shared by the whole process, so
 * each change to them is bounded by a scope.
 */
#include "midiportbackend.h"
#include "qmidiin.h"
#include "qmidiout.h"
#include "rtmidibackend.h"
#include "testmidibackend.h"

#include <RtMidi.h>

#include <QtTest>

using Bytes = std::vector<unsigned char>;

namespace {

// Tries the sequencer by opening a client on it: RtMidi throws from the constructor when that
// fails, and the probe is gone again on return.
bool alsaAvailable()
{
    try {
        RtMidiIn probe(RtMidi::LINUX_ALSA, "zor probe");
        return true;
    } catch (const RtMidiError &) {
        return false;
    }
}

// Builds a test message of `size` bytes, which must be at least 2 to hold both F0 and F7. The
// filler is masked to 7 bits, as status bytes start at 0x80: byte 1 is 10, byte 2 is 17.
Bytes sysexOf(std::size_t size)
{
    Bytes message(size);
    for (std::size_t i = 0; i < size; ++i)
        message[i] = static_cast<unsigned char>((i * 7 + 3) & 0x7F);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

// Keeps the JACK library from finding a server for the time of a test.
class NoJackServer
{
public:
    // Both members read the environment before the body overwrites the variable.
    NoJackServer()
        : saved(qgetenv("JACK_DEFAULT_SERVER")),
          wasSet(qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER"))
    {
        // The process id makes it unlikely that a server of that name is running.
        qputenv("JACK_DEFAULT_SERVER", "zor-no-server-" + QByteArray::number(QCoreApplication::applicationPid()));
    }
    ~NoJackServer()
    {
        // An unset variable and an empty one both read back as an empty array, so the flag decides
        // between putting the value back and removing the variable.
        if (wasSet)
            qputenv("JACK_DEFAULT_SERVER", saved);
        else
            qunsetenv("JACK_DEFAULT_SERVER");
    }

private:
    QByteArray saved;
    bool wasSet;
};

} // namespace

// The last two tests need a machine where no MIDI API can be opened, so they are skipped where an
// ALSA sequencer answers.
class TestQMidiBackend : public QObject
{
    Q_OBJECT

private slots:
    void splitSysex_data();
    void splitSysex();
    void installedBackendMakesThePorts();
    void portsWithoutMidiServiceListNothing();
    void portsWithNoUsableApiFailEveryOpen();
};

void TestQMidiBackend::splitSysex_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxPiece");
    QTest::addColumn<QList<int>>("pieces");

    // Two full pieces take 32000 bytes and leave 5459 for the last.
    QTest::newRow("frame of 37459") << 37459 << 16000 << QList<int>{ 16000, 16000, 5459 };
    QTest::newRow("exactly one piece") << 16000 << 16000 << QList<int>{ 16000 };
    QTest::newRow("one byte over") << 16001 << 16000 << QList<int>{ 16000, 1 };
    QTest::newRow("just over the library's limit") << 16380 << 16000 << QList<int>{ 16000, 380 };
    // An exact multiple must not end in an empty third piece.
    QTest::newRow("two whole pieces") << 32000 << 16000 << QList<int>{ 16000, 16000 };
    QTest::newRow("small") << 4 << 16000 << QList<int>{ 4 };
    QTest::newRow("small pieces") << 10 << 4 << QList<int>{ 4, 4, 2 };
}

// Compares piece sizes first, then joins the pieces again: the sum must be the original message,
// so no byte is lost, repeated or added at a cut.
void TestQMidiBackend::splitSysex()
{
    QFETCH(int, size);
    QFETCH(int, maxPiece);
    QFETCH(QList<int>, pieces);

    const Bytes message = sysexOf(static_cast<std::size_t>(size));
    const std::vector<Bytes> result = RtMidiBackend::splitSysex(message, static_cast<std::size_t>(maxPiece));
    // A wrong count ends the test here, before the loop indexes `pieces` by the result's
    // positions.
    QCOMPARE(static_cast<int>(result.size()), pieces.size());
    Bytes joined;
    for (std::size_t i = 0; i < result.size(); ++i) {
        QCOMPARE(static_cast<int>(result[i].size()), pieces[static_cast<int>(i)]);
        joined.insert(joined.end(), result[i].begin(), result[i].end());
    }
    QCOMPARE(result.front().front(), 0xF0);
    QCOMPARE(result.back().back(), 0xF7);
    QCOMPARE(joined, message);

    // The default piece is the one the JACK path uses.
    QCOMPARE(RtMidiBackend::JackSysexPiece, std::size_t(16000));
}

void TestQMidiBackend::installedBackendMakesThePorts()
{
    QCOMPARE(MidiBackend::current(), static_cast<MidiBackend *>(RtMidiBackend::defaultBackend()));
    {
        // The test backend is current from its construction to the end of this block. The ports
        // are declared after it and so destroyed before it.
        TestMidiBackend backend;
        QCOMPARE(MidiBackend::current(), static_cast<MidiBackend *>(&backend));
        backend.addInputPort("in");
        backend.addOutputPort("out");
        QMidiIn in;
        QMidiOut out;
        QCOMPARE(in.getPortNames(), QStringList{ "in" });
        QCOMPARE(out.getPortNames(), QStringList{ "out" });
    }
    QCOMPARE(MidiBackend::current(), static_cast<MidiBackend *>(RtMidiBackend::defaultBackend()));

    // Not-a-sysex messages are never cut.
    const Bytes note = { 0x90, 0x3C, 0x40 };
    // Three bytes against a limit of 2 still come back as one piece, because the message does not
    // start with F0.
    QCOMPARE(RtMidiBackend::splitSysex(note, 2), std::vector<Bytes>{ note });
}

void TestQMidiBackend::portsWithoutMidiServiceListNothing()
{
    if (alsaAvailable())
        QSKIP("this machine has an ALSA sequencer");
    // Lives to the end of the test, so the constructors and the later calls on the ports all run
    // without a server to find.
    NoJackServer noJack;

    // The library's default API throws here; the ports must not.
    QScopedPointer<QMidiIn> in;
    QScopedPointer<QMidiOut> out;
    // Turns an exception into a plain failure of this test. The pointers are declared outside so
    // that the ports outlive the block.
    try {
        in.reset(new QMidiIn);
        out.reset(new QMidiOut);
    } catch (...) {
        QFAIL("constructing the ports threw");
    }
    QVERIFY(in->getPortNames().isEmpty());
    QVERIFY(out->getPortNames().isEmpty());
    QVERIFY(!in->isPortOpen());
    QVERIFY(!out->isPortOpen());
    QVERIFY_THROWS_EXCEPTION(RtMidiError, in->openPort(0));
    QVERIFY_THROWS_EXCEPTION(RtMidiError, out->openPort(0));
    QVERIFY(!in->isPortOpen());
    QVERIFY(!out->isPortOpen());
    // Closing a port that never opened and setting its filter must do nothing harmful; an
    // exception here would fail the test.
    in->closePort();
    out->closePort();
    in->ignoreTypes(false, true, true);
}

void TestQMidiBackend::portsWithNoUsableApiFailEveryOpen()
{
    if (alsaAvailable())
        QSKIP("this machine has an ALSA sequencer");

    // ALSA alone, without falling back: nothing can be used.
    RtMidiBackend alsaOnly(RtMidi::LINUX_ALSA, false);
    std::unique_ptr<MidiInBackend> input = alsaOnly.createInput("zor test", 100);
    std::unique_ptr<MidiOutBackend> output = alsaOnly.createOutput("zor test");
    QCOMPARE(input->apiName(), std::string("none"));
    QCOMPARE(output->apiName(), std::string("none"));
    QCOMPARE(input->getPortCount(), 0u);
    // Index 0 is already out of range with no ports, and gives an empty name instead of an
    // exception.
    QCOMPARE(input->getPortName(0), std::string());
    QVERIFY_THROWS_EXCEPTION(RtMidiError, input->openPort(0, "x"));
    QVERIFY_THROWS_EXCEPTION(RtMidiError, input->openVirtualPort("x"));
    QVERIFY_THROWS_EXCEPTION(RtMidiError, output->openPort(0, "x"));
    const Bytes note = { 0x90, 0x3C, 0x40 };
    QVERIFY_THROWS_EXCEPTION(RtMidiError, output->sendMessage(&note));

    // The same through the wrappers.
    MidiBackend *previous = MidiBackend::install(&alsaOnly);
    {
        // The wrappers are constructed while `alsaOnly` is installed, and are destroyed at the end
        // of this block, before the previous backend goes back in.
        QMidiIn in;
        QMidiOut out;
        QVERIFY(in.getPortNames().isEmpty());
        QVERIFY(out.getPortNames().isEmpty());
        QVERIFY_THROWS_EXCEPTION(RtMidiError, in.openPort(0));
        QVERIFY_THROWS_EXCEPTION(RtMidiError, out.openPort(0));
        QVERIFY_THROWS_EXCEPTION(RtMidiError, out.sendMessage(&note));
        QVERIFY(!in.isPortOpen());
        QVERIFY(!out.isPortOpen());
    }
    MidiBackend::install(previous);
}

QTEST_GUILESS_MAIN(TestQMidiBackend)
#include "tst_qmidibackend.moc"
