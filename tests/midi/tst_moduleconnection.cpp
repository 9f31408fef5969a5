// The module link's connection, identification, echo test, serial number,
// programming mode and module-information dump, against the simulated
// module behind the in-process port backend.

#include <QtTest>

#include <QElapsedTimer>
#include <QSettings>

#include <cstring>
#include <memory>
#include <set>

#include <RtMidi.h>

#include "debuglog.h"
#include "linktime.h"
#include "moduleinfo.h"
#include "modulecommands.h"
#include "privatesettings.h"
#include "qmidiutils.h"
#include "simulatedcontrols.h"
#include "simulatedmodule.h"
#include "testmidibackend.h"

using Bytes = std::vector<unsigned char>;
using Answer = SimulatedModule::Answer;

namespace {

// The simulated module is wired to this pair alone: sends on another output don't reach it, and
// its answers arrive on this input. Tests that open other ports therefore skip both identification
// and echo test.
const QString ModuleIn = QStringLiteral("MIDIIN2 (Vorpel Zor)");
const QString ModuleOut = QStringLiteral("MIDIOUT2 (Vorpel Zor)");

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the texts only
// group them: "00000100 00" gives five bytes.
QByteArray fromHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// The information block as the module sends it, written out by hand.
const QByteArray InfoBlock = fromHex("1659 0001 0000 0200 00000008 00800000"
                                     "0200 0300 00800008 00800100"
                                     "0500 0400 00000208 00000600"
                                     "0900 0200 00000a08 00000200"
                                     "0201 1001 0302 0100");

// QSettings cannot be copied; returning it by value works because the result is built directly in
// the caller. Each call gives a separate object, so a value written through one has to reach the
// store before another can be expected to see it.
QSettings editorSettings()
{
    return PrivateSettings::editor();
}

// Stores two values that no port in these tests is called, so a later write by the link shows up
// even if it stores an empty name.
void putSentinelSettings()
{
    QSettings s = editorSettings();
    s.setValue("midiInPort", "sentinel in");
    s.setValue("midiOutPort", "sentinel out");
    // Pushes the values out now, since the link and the checks read the settings through other
    // objects.
    s.sync();
}

// True only while both entries are untouched; a connection that stored just one of the two names
// makes it false.
bool sentinelSettings()
{
    QSettings s = editorSettings();
    return s.value("midiInPort").toString() == "sentinel in" && s.value("midiOutPort").toString() == "sentinel out";
}

// A recognisable value for gModuleInfo, differing from zero and from InfoBlock, so that both a
// cleared and an overwritten structure are noticed.
TModuleInfo sentinelInfo()
{
    TModuleInfo info;
    std::memset(&info, 0x5A, sizeof(info));
    // A connection that skips identification sizes its echo test by this field. Left at the fill
    // pattern it would be 0x5A5A, or 23130 bytes; 64 keeps the question short.
    info.PacketSize = 64;
    return info;
}

// Compares raw bytes, which would also compare padding. There is none: the fields add up to the 60
// bytes that initialState checks, so equal fields mean equal bytes.
bool sameInfo(const TModuleInfo &a, const TModuleInfo &b)
{
    return std::memcmp(&a, &b, sizeof(TModuleInfo)) == 0;
}

// The structure as it lies in memory, for comparing with a received block byte for byte.
QByteArray infoBytes()
{
    return QByteArray(reinterpret_cast<const char *>(&gModuleInfo), sizeof(TModuleInfo));
}

// The echo test's question of n bytes, written out: word k holds k.
QByteArray echoQuestion(int n)
{
    // The zero fill supplies the last byte of an odd question, which belongs to no word: n = 5
    // gives words 0 and 1, then a single 00.
    QByteArray q(n, '\0');
    for (int k = 0; k < n / 2; ++k) {
        // Low byte first. Word 259 is 0x0103 and goes out as 03 01.
        q[2 * k] = char(k & 0xFF);
        q[2 * k + 1] = char(k >> 8);
    }
    return q;
}

// The answer that passes the echo test: each byte of the question inverted, 00 to FF and 01 to FE.
// The argument is a copy, so the caller's question stays as it was.
QByteArray complemented(QByteArray b)
{
    for (char &c : b)
        c = char(~c);
    return b;
}

// A backend in front of the test backend whose opens of the ports named in
// `silent` return without opening anything (a service that fails quietly).
class QuietOpenBackend : public MidiBackend
{
public:
    // Puts itself in front of inner and keeps the backend it displaced. It must be built before
    // the link creates its ports, or the link would get unwrapped ones.
    explicit QuietOpenBackend(MidiBackend *inner)
        : inner(inner)
    {
        replaced = MidiBackend::install(this);
    }
    // Restores the displaced backend, so nested backends have to be destroyed in the reverse order
    // of their construction.
    ~QuietOpenBackend() override { MidiBackend::install(replaced); }

    // The ports hold a reference to this set and look in it at each open. A name inserted after
    // the link was made therefore still takes effect, and the set must outlive the ports.
    std::set<std::string> silent;

    std::unique_ptr<MidiInBackend> createInput(const std::string &clientName, unsigned int queueSizeLimit) override
    {
        // The wrapper owns the real port made by inner; calls reach it through the wrapper, which
        // can then swallow an open.
        return std::make_unique<In>(inner->createInput(clientName, queueSizeLimit), silent);
    }
    std::unique_ptr<MidiOutBackend> createOutput(const std::string &clientName) override
    {
        return std::make_unique<Out>(inner->createOutput(clientName), silent);
    }

private:
    // Shared forwarding for both directions. Everything goes straight to the wrapped port except
    // openPort, which first checks the name against silent.
    template <class Base>
    struct Port : Base {
        Port(std::unique_ptr<Base> p, const std::set<std::string> &silent)
            : p(std::move(p)), silent(silent)
        {
        }
        std::string apiName() const override { return p->apiName(); }
        unsigned int getPortCount() override { return p->getPortCount(); }
        std::string getPortName(unsigned int n) override { return p->getPortName(n); }
        void openPort(unsigned int n, const std::string &name) override
        {
            // The port number is turned into a name because silent holds names. When it is listed
            // the call returns without an exception, and since isPortOpen asks the wrapped port,
            // the caller finds it still closed.
            if (!silent.count(p->getPortName(n)))
                p->openPort(n, name);
        }
        void openVirtualPort(const std::string &name) override { p->openVirtualPort(name); }
        void closePort() override { p->closePort(); }
        bool isPortOpen() const override { return p->isPortOpen(); }
        std::unique_ptr<Base> p;
        const std::set<std::string> &silent;
    };
    struct In : Port<MidiInBackend> {
        using Port::Port;
        // The callback is registered with the wrapped port itself, so incoming messages do not
        // pass through this class.
        void setCallback(Callback c, void *u) override { p->setCallback(c, u); }
        void ignoreTypes(bool a, bool b, bool c) override { p->ignoreTypes(a, b, c); }
        void setBufferSize(unsigned int s, unsigned int c) override { p->setBufferSize(s, c); }
    };
    struct Out : Port<MidiOutBackend> {
        using Port::Port;
        void sendMessage(const std::vector<unsigned char> *m) override { p->sendMessage(m); }
    };

    // Not owned; it has to live longer than this object and the ports made through it.
    MidiBackend *inner;
    MidiBackend *replaced = nullptr;
};

// Ports in a chosen order; the simulated module answers on the two whose
// names the module has. The link is made last, so it lists these ports.
struct Bench {
    // With the default lists there is one port each way, named as the module's. The divisor
    // shortens the link's waits in real time, while replyWaits still reports the nominal values,
    // such as 5000.
    explicit Bench(const QStringList &inputs = {ModuleIn}, const QStringList &outputs = {ModuleOut}, int divisor = 20)
        : time(divisor)
    {
        for (const QString &name : inputs)
            backend.addInputPort(name);
        for (const QString &name : outputs)
            backend.addOutputPort(name);
        // The port test matters when a bench lists several outputs: what the link sends to "Synth
        // Out" is recorded by the backend but gets no answer.
        backend.setSendHandler([this](const QString &port, const Bytes &bytes) {
            if (port == ModuleOut)
                module.receive(bytes);
        });
        module.setSink([this](const Bytes &message) { backend.inject(ModuleIn, message); });
        // Gives the module its ordinary answers, so a command without a scripted answer is still
        // replied to. A script replaces the answer to one command, after which the ordinary one
        // applies again.
        controls.install(module);
        link = std::make_unique<QMidiUtils>();
    }
    ~Bench()
    {
        // The link goes while the ports and the module can still serve it. The two handlers
        // capture this bench and reach into its members, so they are removed before those members
        // are destroyed.
        link.reset();
        backend.setSendHandler(nullptr);
        module.setSink(nullptr);
    }

    // The default opens the ports and identifies. Many tests use connect(true, false, true), which
    // only opens them: no command is sent, so the command list and the waits begin empty for the
    // call under test.
    bool connect(bool skipTest = true, bool saveSettings = false, bool skipIdentify = false)
    {
        return link->connectToModule(ModuleIn, ModuleOut, skipTest, saveSettings, skipIdentify);
    }
    // The full name of the first open input, or an empty string when none is open.
    QString openedInput() const
    {
        for (const auto &in : backend.inputs()) {
            if (in.open)
                return in.connectedTo;
        }
        return QString();
    }
    QString openedOutput() const
    {
        for (const auto &out : backend.outputs()) {
            if (out.open)
                return out.connectedTo;
        }
        return QString();
    }

    // Members are built in this order and destroyed in reverse, so the clock scaling and the
    // backend are there before the link and remain after it.
    ScopedLinkTime time;
    TestMidiBackend backend;
    SimulatedModule module;
    SimulatedControls controls;
    std::unique_ptr<QMidiUtils> link;
};

} // namespace

// QtTest runs initTestCase once and init before each test function and each data row, so
// gModuleInfo and the stored port names, which are shared by all tests, start from known values. A
// test typically builds a Bench, opens the link, scripts the module's next answer, makes one call
// and then compares the result with the commands received, the frames sent, the waits asked for
// and the debug lines. Objects such as DebugLog and QSignalSpy record from their creation on, so
// where they are declared decides what they see.
class TestModuleConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void initialState();

    void portMatching_data();
    void portMatching();
    void noMatchLeavesSettings_data();
    void noMatchLeavesSettings();
    void settingsHoldFullNames();
    void connectionSequence();

    void stateAfter_data();
    void stateAfter();
    void halfOpenLinkClosedByNextAttempt();

    void identifyBlockSize_data();
    void identifyBlockSize();
    void identifyFields();
    void identifyFailures_data();
    void identifyFailures();

    void echoTestQuestion_data();
    void echoTestQuestion();
    void echoTestAnswers_data();
    void echoTestAnswers();
    void echoTestStaleReply();
    void echoTestRefusesOversize_data();
    void echoTestRefusesOversize();
    void connectionTestSize_data();
    void connectionTestSize();
    void connectionTestWithoutIdentification_data();
    void connectionTestWithoutIdentification();

    void readSerial();
    void readSerialKeepsZeroBytes();
    void readSerialFails_data();
    void readSerialFails();

    void enterProgrammingMode();
    void exitProgrammingMode();
    void programmingModeNotConnected();

    void notConnected_data();
    void notConnected();

    void printModuleInfo();

private:
    TModuleInfo expectedInfo() const;

    // Lives as long as the test object, so the redirected settings hold for the whole run.
    PrivateSettings settingsDir;
};

void TestModuleConnection::initTestCase()
{
    // Before any identification every field is 0.
    const TModuleInfo zero = TModuleInfo();
    // This has to be checked here: init zeroes gModuleInfo before the first test, and after that
    // the program's own starting value can no longer be seen.
    QVERIFY(sameInfo(gModuleInfo, zero));

    // If a check in initTestCase fails, QtTest runs none of the test functions, so nothing is
    // stored when the private directory could not be made.
    QVERIFY(settingsDir.isValid());
    // Never the user's settings.
    QVERIFY2(editorSettings().fileName().startsWith(settingsDir.path()), qPrintable(editorSettings().fileName()));
}

void TestModuleConnection::init()
{
    // Removes what the previous test or row identified. Without it a connection that skips
    // identification would size its echo test by an old PacketSize.
    gModuleInfo = TModuleInfo();
    putSentinelSettings();
}

// InfoBlock decoded by hand, low byte first: 16 59 is 0x5916, 00 01 is 256 and 00 80 01 00 is
// 0x00018000.
TModuleInfo TestModuleConnection::expectedInfo() const
{
    // Not initialised here, so every field must be assigned below; a field left out would make the
    // byte comparison in sameInfo depend on stray memory.
    TModuleInfo i;
    i.Id = 0x5916;
    i.PacketSize = 256;
    i.LoaderSectorIni = 0;
    i.LoaderSectorNum = 2;
    i.LoaderAddr = 0x08000000;
    i.LoaderSize = 0x8000;
    i.SamSectorIni = 2;
    i.SamSectorNum = 3;
    i.SamAddr = 0x08008000;
    i.SamSize = 0x18000;
    i.AppSectorIni = 5;
    i.AppSectorNum = 4;
    i.AppAddr = 0x08020000;
    i.AppSize = 0x60000;
    i.ProgramSectorIni = 9;
    i.ProgramSectorNum = 2;
    i.ProgramAddr = 0x080A0000;
    i.ProgramSize = 0x20000;
    // The versions are in another order than the sector groups: loader, App, Sam, program, where
    // the groups run loader, Sam, App, program. The bytes 10 01 are thus AppVersion and 03 02
    // SamVersion.
    i.LoaderVersion = 0x0102;
    i.AppVersion = 0x0110;
    i.SamVersion = 0x0203;
    i.ProgramVersion = 0x0001;
    return i;
}

void TestModuleConnection::initialState()
{
    // Only the window's connection sequence writes the two strings.
    QCOMPARE(gIdString, QString(24, QLatin1Char('0')));
    QCOMPARE(gSerialString.size(), 10);
    // The size of the block on the wire. identifyFields relies on the structure having the same
    // layout as the block, without gaps.
    QCOMPARE(int(sizeof(TModuleInfo)), 60);
}

// ---------------------------------------------------------------- ports

void TestModuleConnection::portMatching_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("openedIn");
    QTest::addColumn<QString>("openedOut");

    // The third input contains the whole of ModuleIn, so even the exact name fits two ports, and
    // the result depends on the order of the list.
    const QStringList ins = {"Thru Port", ModuleIn, "Other MIDIIN2 (Vorpel Zor)"};
    const QStringList outs = {"Synth Out", ModuleOut, "MIDIOUT3 (Vorpel Zor)"};
    QTest::newRow("exact names") << ins << outs << ModuleIn << ModuleOut << ModuleIn << ModuleOut;
    QTest::newRow("case differs") << ins << outs << "midiin2 (VORPEL ZOR)" << "MidiOut2 (vorpel zor)" << ModuleIn
                                  << ModuleOut;
    QTest::newRow("part of the name") << ins << outs << "IN2 (Vor" << "OUT2" << ModuleIn << ModuleOut;
    // Every name contains the empty text, so the first port of each list is taken.
    QTest::newRow("empty text: first listed") << ins << outs << "" << "" << "Thru Port" << "Synth Out";
    QTest::newRow("first of two") << ins << outs << "(vorpel zor" << "(Vorpel Zor)" << ModuleIn << ModuleOut;
    // The same ports listed the other way round: the list order decides, not how closely a name
    // fits the text.
    QTest::newRow("first of two, other order") << QStringList{"Other MIDIIN2 (Vorpel Zor)", ModuleIn}
                                               << QStringList{"MIDIOUT3 (Vorpel Zor)", ModuleOut} << "vorpel"
                                               << "VORPEL" << "Other MIDIIN2 (Vorpel Zor)" << "MIDIOUT3 (Vorpel Zor)";
}

void TestModuleConnection::portMatching()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, outputs);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, openedIn);
    QFETCH(QString, openedOut);

    Bench b(inputs, outputs);
    // Test and identification are skipped because some rows open ports on which no module answers.
    // Saving is on, so the settings can be compared with the full names opened, not the search
    // text.
    QVERIFY(b.link->connectToModule(in, out, true, true, true));
    QVERIFY(b.link->isConnected());
    QCOMPARE(b.openedInput(), openedIn);
    QCOMPARE(b.openedOutput(), openedOut);
    QSettings s = editorSettings();
    QCOMPARE(s.value("midiInPort").toString(), openedIn);
    QCOMPARE(s.value("midiOutPort").toString(), openedOut);
}

void TestModuleConnection::noMatchLeavesSettings_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // "MIDIOUT2" fits the module's output, so this row fails on the input alone; the next row is
    // its mirror image.
    QTest::newRow("no input") << "MIDIIN9" << "MIDIOUT2";
    QTest::newRow("no output") << "MIDIIN2" << "MIDIOUT9";
    QTest::newRow("neither") << "nothing" << "nothing";
}

void TestModuleConnection::noMatchLeavesSettings()
{
    QFETCH(QString, in);
    QFETCH(QString, out);

    Bench b;
    // Made after the bench, so the first line it holds is the one from connectToModule.
    DebugLog log;
    // Saving, identification and test are all asked for. The untouched sentinels and the empty
    // command list then show that a missing port ends the attempt before any of them.
    QVERIFY(!b.link->connectToModule(in, out, false, true, false));
    QVERIFY(!b.link->isConnected());
    QVERIFY(b.openedInput().isEmpty());
    QVERIFY(b.openedOutput().isEmpty());
    QVERIFY(sentinelSettings());
    QVERIFY(b.module.commands().isEmpty());
    // Nothing more than the closing of the ports is logged.
    QCOMPARE(log.lines().first(), QString("connectToModule"));
    QCOMPARE(log.lines().last(), QString("closing ports fine"));
}

void TestModuleConnection::settingsHoldFullNames()
{
    // The module's names sit inside longer ones here, so storing the search text or the bare
    // ModuleIn would both be noticed.
    Bench b({"USB MIDI 1", "Zor: " + ModuleIn + " #1"}, {"USB MIDI 1", "Zor: " + ModuleOut + " #1"});
    QVERIFY(b.link->connectToModule("midiin2", "midiout2", true, true, true));
    QSettings s = editorSettings();
    QCOMPARE(s.value("midiInPort").toString(), "Zor: " + ModuleIn + " #1");
    QCOMPARE(s.value("midiOutPort").toString(), "Zor: " + ModuleOut + " #1");

    // Without saveSettings they stay as they were.
    putSentinelSettings();
    // This also reconnects a link that is already open; the second attempt succeeds without a
    // closePorts in between.
    QVERIFY(b.link->connectToModule("midiin2", "midiout2", true, false, true));
    QVERIFY(sentinelSettings());
}

void TestModuleConnection::connectionSequence()
{
    Bench b;
    b.module.script(ComIdentify, Answer::ack(InfoBlock));
    DebugLog log;
    QVERIFY(b.connect(false, true, false));

    // Identification, then the echo test of PacketSize bytes, nothing else.
    QCOMPARE(b.module.commands().size(), 2);
    QCOMPARE(int(b.module.commands()[0].code), 0x02);
    QVERIFY(b.module.commands()[0].payload.isEmpty());
    QCOMPARE(int(b.module.commands()[1].code), 0x24);
    // The length 256 is in the scripted InfoBlock, so this also shows that the identification was
    // taken over before the test was sized.
    QCOMPARE(b.module.commands()[1].payload, echoQuestion(256));
    // The identification goes out as this frame.
    QCOMPARE(b.backend.sent(ModuleOut).first(), Bytes({0xF0, 0x00, 0x00, 0x02, 0x7D, 0x7F, 0x00, 0x0C, 0xF7}));
    // One entry for each of the two commands, in nominal milliseconds.
    QCOMPARE(b.time.replyWaits(), QList<int>({5000, 5000}));

    QVERIFY(sameInfo(gModuleInfo, expectedInfo()));
    QCOMPARE(log.matching("connectToModule").size(), 1);
    QCOMPARE(log.matching("Test passed").size(), 1);
    QVERIFY(log.matching("Test failed").isEmpty());
    QVERIFY(log.contains("PacketSize: 256"));
    QSettings s = editorSettings();
    QCOMPARE(s.value("midiInPort").toString(), ModuleIn);
    QCOMPARE(s.value("midiOutPort").toString(), ModuleOut);
}

// ------------------------------------------------------- state after

enum Scenario {
    // The scenarios travel through the data table as int, a type QVariant knows without
    // registration, and are cast back in stateAfter.
    NoMatch,
    OpenErrorIn,
    OpenErrorOut,
    QuietOpenIn,
    QuietOpenOut,
    IdentifySilent,
    IdentifyNack,
    Identify59,
    TestFails,
    TestFailsNoIdentify,
    Success,
    SuccessNoSave,
    SuccessNoIdentify,
    ProgrammingMode,
};

void TestModuleConnection::stateAfter_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("inOpen");
    QTest::addColumn<bool>("outOpen");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("infoReplaced");
    QTest::addColumn<bool>("settingsStored");

    QTest::newRow("no port name matches") << int(NoMatch) << false << false << false << false << false << false;
    QTest::newRow("library error opening the input") << int(OpenErrorIn) << false << false << false << false << false
                                                     << false;
    // The one failure that leaves a port open: the input was opened first and stays so when
    // opening the output raises an error. The link does not count as connected;
    // halfOpenLinkClosedByNextAttempt follows this state further.
    QTest::newRow("library error opening the output") << int(OpenErrorOut) << false << true << false << false << false
                                                      << false;
    QTest::newRow("input not open after opening") << int(QuietOpenIn) << false << false << false << false << false
                                                  << false;
    // Unlike the library error above, an output that stays closed without an error leads to the
    // input being closed as well.
    QTest::newRow("output not open after opening") << int(QuietOpenOut) << false << false << false << false << false
                                                   << false;
    QTest::newRow("identification unanswered") << int(IdentifySilent) << false << false << false << false << false
                                               << false;
    QTest::newRow("identification refused") << int(IdentifyNack) << false << false << false << false << false << false;
    QTest::newRow("identification of 59 bytes") << int(Identify59) << false << false << false << false << false
                                                << false;
    // Identification came first and succeeded, so gModuleInfo keeps the new values although the
    // connection fails. The port names are not stored, since that depends on the test passing.
    QTest::newRow("test failed") << int(TestFails) << false << false << false << false << true << false;
    QTest::newRow("test failed, identification skipped") << int(TestFailsNoIdentify) << false << false << false
                                                         << false << false << false;
    QTest::newRow("success") << int(Success) << true << true << true << true << true << true;
    QTest::newRow("success without saving") << int(SuccessNoSave) << true << true << true << true << true << false;
    // With identification skipped, gModuleInfo keeps the sentinel and the test uses its PacketSize
    // of 64.
    QTest::newRow("success, identification skipped") << int(SuccessNoIdentify) << true << true << true << true << false
                                                     << true;
    // The call succeeds and still leaves both ports closed, so true here does not mean that the
    // link is usable.
    QTest::newRow("enterProgrammingMode") << int(ProgrammingMode) << true << false << false << false << false << false;
}

void TestModuleConnection::stateAfter()
{
    QFETCH(int, scenario);
    QFETCH(bool, result);
    QFETCH(bool, inOpen);
    QFETCH(bool, outOpen);
    QFETCH(bool, connected);
    QFETCH(bool, infoReplaced);
    QFETCH(bool, settingsStored);

    // Wired by hand in place of a Bench, because QuietOpenBackend has to be installed after the
    // test backend and before the link is made.
    TestMidiBackend backend;
    backend.addInputPort(ModuleIn);
    backend.addOutputPort(ModuleOut);
    QuietOpenBackend quiet(&backend);
    ScopedLinkTime time(20);
    SimulatedModule module;
    SimulatedControls controls;
    controls.install(module);
    // A good identification is the starting point; the scenarios that need another answer clear it
    // first.
    module.script(ComIdentify, Answer::ack(InfoBlock));
    backend.setSendHandler([&module](const QString &port, const Bytes &bytes) {
        if (port == ModuleOut)
            module.receive(bytes);
    });
    module.setSink([&backend](const Bytes &m) { backend.inject(ModuleIn, m); });
    auto link = std::make_unique<QMidiUtils>();

    // Kept as a copy so that a failed attempt can be shown to leave every byte of gModuleInfo
    // alone.
    const TModuleInfo before = sentinelInfo();
    gModuleInfo = before;

    bool skipTest = false, save = true, skipIdentify = false;
    QString in = ModuleIn;
    bool ok = false;
    DebugLog log;
    switch (Scenario(scenario)) {
    case NoMatch:
        in = "MIDIIN7";
        break;
    case OpenErrorIn:
        // The port stays listed and matches by name; it is the open that raises an error, which
        // the link logs as an "Error:" line.
        backend.setOpenFails(ModuleIn, true);
        break;
    case OpenErrorOut:
        backend.setOpenFails(ModuleOut, true);
        break;
    case QuietOpenIn:
        // The link already has its ports at this point. The insertion works because they refer to
        // the set and consult it only when opening.
        quiet.silent.insert(ModuleIn.toStdString());
        break;
    case QuietOpenOut:
        quiet.silent.insert(ModuleOut.toStdString());
        break;
    case IdentifySilent:
        // Drops the good answer scripted above; otherwise the module would use that one for the
        // identification.
        module.clearScript();
        module.script(ComIdentify, Answer::silence());
        break;
    case IdentifyNack:
        module.clearScript();
        module.script(ComIdentify, Answer::nack());
        break;
    case Identify59:
        module.clearScript();
        module.script(ComIdentify, Answer::ack(InfoBlock.left(59)));
        break;
    case TestFails:
        // The right length for PacketSize 256 but the wrong content: word 0 should come back as FF
        // FF. The test fails on the comparison, not on a missing reply.
        module.script(ComTest, Answer::ack(QByteArray(256, '\0')));
        break;
    case TestFailsNoIdentify:
        skipIdentify = true;
        module.script(ComTest, Answer::nack());
        break;
    case Success:
        break;
    case SuccessNoSave:
        save = false;
        break;
    case SuccessNoIdentify:
        skipIdentify = true;
        break;
    case ProgrammingMode:
        // Entering programming mode needs an open link. Saving is off so that this preparation
        // does not disturb the sentinel settings.
        QVERIFY(link->connectToModule(ModuleIn, ModuleOut, true, false, true));
        break;
    }

    if (scenario == ProgrammingMode)
        ok = link->enterProgrammingMode();
    else
        ok = link->connectToModule(in, ModuleOut, skipTest, save, skipIdentify);

    QCOMPARE(ok, result);
    // The ports are looked at apart from the connected flag, because after an error on the output
    // they disagree: the input is open and the link is not connected.
    QCOMPARE(link->midiIn.isPortOpen(), inOpen);
    QCOMPARE(link->midiOut.isPortOpen(), outOpen);
    QCOMPARE(link->connected, connected);
    QCOMPARE(link->isConnected(), connected);
    if (infoReplaced)
        QVERIFY(sameInfo(gModuleInfo, expectedInfo()));
    else
        QVERIFY(sameInfo(gModuleInfo, before));
    if (settingsStored) {
        QSettings s = editorSettings();
        QCOMPARE(s.value("midiInPort").toString(), ModuleIn);
        QCOMPARE(s.value("midiOutPort").toString(), ModuleOut);
    } else {
        QVERIFY(sentinelSettings());
    }

    // The debug lines of each way out.
    switch (Scenario(scenario)) {
    case OpenErrorIn:
        QCOMPARE(log.matching("Error:"), QStringList{"Error: TestMidiBackend: cannot open input " + ModuleIn});
        break;
    case OpenErrorOut:
        QCOMPARE(log.matching("Error:"), QStringList{"Error: TestMidiBackend: cannot open output " + ModuleOut});
        break;
    case IdentifySilent:
    case IdentifyNack:
        // Leaving out the first letter matches both spellings. The first line comes from identify,
        // the second from connectToModule.
        QCOMPARE(log.matching("dentify"), QStringList({"identify - wait for acknoloedge failed", "Identify failed"}));
        break;
    case Identify59:
        // The module did acknowledge, so identify logs nothing about a short block and only the
        // connection's line appears.
        QCOMPARE(log.matching("dentify"), QStringList{"Identify failed"});
        break;
    case TestFails:
    case TestFailsNoIdentify:
        // The space after the word keeps lines that mention TestMidiBackend out of the match.
        QCOMPARE(log.matching("Test "), QStringList{"Test failed!"});
        break;
    default:
        // This covers the successes and also three failures: no matching port and the two quiet
        // opens return false without an error or a "failed" line.
        QVERIFY(log.matching("Error:").isEmpty());
        QVERIFY(log.matching("failed").isEmpty());
        break;
    }
    // The same order as in Bench: first the link, then the handlers that refer to the local module
    // and backend.
    link.reset();
    backend.setSendHandler(nullptr);
    module.setSink(nullptr);
}

void TestModuleConnection::halfOpenLinkClosedByNextAttempt()
{
    Bench b;
    // Only the output fails, which leaves the input open behind it.
    b.backend.setOpenFails(ModuleOut, true);
    QVERIFY(!b.connect());
    QVERIFY(b.link->midiIn.isPortOpen());
    QVERIFY(!b.link->isConnected());
    // Commands are refused meanwhile.
    QSignalSpy refused(b.link.get(), &QMidiUtils::notConnected);
    // An open input is not enough for a command: it is refused at once and notConnected is emitted
    // once.
    QVERIFY(!b.link->identify());
    QCOMPARE(refused.size(), 1);

    b.backend.setOpenFails(ModuleOut, false);
    b.backend.addInputPort("Elsewhere");
    // A port name must contain the text, not the reverse, so "Elsewhere-not" does not fit
    // "Elsewhere" and this attempt fails at matching. Even so, the input left open earlier is
    // closed.
    QVERIFY(!b.link->connectToModule("Elsewhere-not", ModuleOut, true, false, true));
    QVERIFY(!b.link->midiIn.isPortOpen());
    // This connection identifies too, so it shows that the link works again in both directions.
    QVERIFY(b.connect());
    QVERIFY(b.link->isConnected());
}

// ------------------------------------------------------- identification

void TestModuleConnection::identifyBlockSize_data()
{
    QTest::addColumn<bool>("throughConnection");
    QTest::addColumn<int>("size");
    // Six rows: each size is tried by calling identify directly and from within connectToModule.
    for (bool connection : {false, true}) {
        for (int size : {59, 60, 61}) {
            QTest::addRow("%s, %d bytes", connection ? "connectToModule" : "identify", size) << connection << size;
        }
    }
}

void TestModuleConnection::identifyBlockSize()
{
    QFETCH(bool, throughConnection);
    QFETCH(int, size);

    Bench b;
    QByteArray block = InfoBlock;
    if (size == 59)
        block.chop(1);
    // One byte too many, with a value that could be recognised if it got into the structure.
    if (size == 61)
        block.append('\x77');
    const TModuleInfo before = sentinelInfo();
    gModuleInfo = before;

    DebugLog log;
    bool ok;
    // The script has to be in place before the call that sends the identification: before
    // connecting here, but after a connection without identification in the other branch.
    if (throughConnection) {
        b.module.script(ComIdentify, Answer::ack(block));
        ok = b.connect(true, false, false);
        QCOMPARE(b.link->isConnected(), ok);
    } else {
        QVERIFY(b.connect(true, false, true));
        b.module.script(ComIdentify, Answer::ack(block));
        ok = b.link->identify();
        // A refused block makes identify fail without touching the link, whereas connectToModule
        // gives up the connection.
        QVERIFY(b.link->isConnected());
    }
    // The size must be exact; a longer block is refused as well, not cut to 60 bytes.
    QCOMPARE(ok, size == 60);
    if (ok) {
        QVERIFY(sameInfo(gModuleInfo, expectedInfo()));
        QVERIFY(log.contains("PacketSize: 256"));
        QVERIFY(log.matching("dentify").filter("failed").isEmpty());
    } else {
        QVERIFY(sameInfo(gModuleInfo, before));
        QVERIFY(!log.contains("PacketSize:"));
        // identify has no line for a block of the wrong size; the
        // connection says it failed.
        QCOMPARE(log.matching("dentify"), throughConnection ? QStringList{"Identify failed"} : QStringList());
    }
    // One wait either way, so a block of the wrong size is not asked for again.
    QCOMPARE(b.time.replyWaits(), QList<int>{5000});
}

void TestModuleConnection::identifyFields()
{
    // Each field at its offset, little-endian.
    Bench b;
    QVERIFY(b.connect(true, false, true));
    // The bytes run from 1 to 60 and are all different, so a shifted or swapped field cannot match
    // by chance. Offset 0 holds 01 02, read as 0x0201, and LoaderVersion at offset 52 holds 35 36,
    // read as 0x3635.
    QByteArray block(60, '\0');
    for (int i = 0; i < 60; ++i)
        block[i] = char(i + 1);
    b.module.script(ComIdentify, Answer::ack(block));
    QVERIFY(b.link->identify());
    QCOMPARE(int(gModuleInfo.Id), 0x0201);
    QCOMPARE(int(gModuleInfo.PacketSize), 0x0403);
    QCOMPARE(int(gModuleInfo.LoaderSectorIni), 0x0605);
    QCOMPARE(int(gModuleInfo.LoaderSectorNum), 0x0807);
    QCOMPARE(gModuleInfo.LoaderAddr, 0x0C0B0A09u);
    QCOMPARE(gModuleInfo.LoaderSize, 0x100F0E0Du);
    QCOMPARE(int(gModuleInfo.SamSectorIni), 0x1211);
    QCOMPARE(int(gModuleInfo.SamSectorNum), 0x1413);
    QCOMPARE(gModuleInfo.SamAddr, 0x18171615u);
    QCOMPARE(gModuleInfo.SamSize, 0x1C1B1A19u);
    QCOMPARE(int(gModuleInfo.AppSectorIni), 0x1E1D);
    QCOMPARE(int(gModuleInfo.AppSectorNum), 0x201F);
    QCOMPARE(gModuleInfo.AppAddr, 0x24232221u);
    QCOMPARE(gModuleInfo.AppSize, 0x28272625u);
    QCOMPARE(int(gModuleInfo.ProgramSectorIni), 0x2A29);
    QCOMPARE(int(gModuleInfo.ProgramSectorNum), 0x2C2B);
    QCOMPARE(gModuleInfo.ProgramAddr, 0x302F2E2Du);
    QCOMPARE(gModuleInfo.ProgramSize, 0x34333231u);
    QCOMPARE(int(gModuleInfo.LoaderVersion), 0x3635);
    QCOMPARE(int(gModuleInfo.AppVersion), 0x3837);
    QCOMPARE(int(gModuleInfo.SamVersion), 0x3A39);
    QCOMPARE(int(gModuleInfo.ProgramVersion), 0x3C3B);
    // All 60 bytes together, which shows that the fields checked above leave no gap.
    QCOMPARE(infoBytes(), block);
}

void TestModuleConnection::identifyFailures_data()
{
    QTest::addColumn<int>("kind"); // 0 silence, 1 NACK, 2 status reply, 3 text frame
    QTest::newRow("no answer") << 0;
    QTest::newRow("NACK") << 1;
    QTest::newRow("file status reply") << 2;
    QTest::newRow("text frame first") << 3;
}

void TestModuleConnection::identifyFailures()
{
    QFETCH(int, kind);

    Bench b;
    QVERIFY(b.connect(true, false, true));
    const TModuleInfo before = sentinelInfo();
    gModuleInfo = before;
    // The two status replies carry a complete, valid block. They are refused all the same, so it
    // is the kind of reply that counts and not its content.
    Answer a = kind == 0   ? Answer::silence()
               : kind == 1 ? Answer::nack()
               : kind == 2 ? Answer::status(0x24, InfoBlock)
                           : Answer::status(0x30, InfoBlock);
    b.module.script(ComIdentify, a);
    DebugLog log;
    QVERIFY(!b.link->identify());
    QVERIFY(sameInfo(gModuleInfo, before));
    // The four kinds of failure share this one line, so the log does not tell a NACK from silence.
    QCOMPARE(log.matching("identify - wait for acknoloedge failed").size(), 1);
    // That line belongs to connectToModule, which is not involved here.
    QVERIFY(!log.contains("Identify failed"));
    // identify leaves the link as it is.
    QVERIFY(b.link->isConnected());
}

// ------------------------------------------------------------ echo test

void TestModuleConnection::echoTestQuestion_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("question");
    QTest::newRow("0") << 0 << QByteArray();
    QTest::newRow("1") << 1 << fromHex("00");
    QTest::newRow("2") << 2 << fromHex("0000");
    // Two whole words and the odd byte, which is sent as 00.
    QTest::newRow("5") << 5 << fromHex("00000100 00");
    QTest::newRow("7") << 7 << fromHex("00000100 020000");
    QTest::newRow("8") << 8 << fromHex("00000100 02000300");
    QTest::newRow("520") << 520 << echoQuestion(520);
    QTest::newRow("32767") << 32767 << echoQuestion(32767);
    // The largest question that test accepts; 32769 is refused in echoTestRefusesOversize.
    QTest::newRow("32768") << 32768 << echoQuestion(32768);
}

void TestModuleConnection::echoTestQuestion()
{
    QFETCH(int, size);
    QFETCH(QByteArray, question);

    Bench b;
    QVERIFY(b.connect(true, false, true));
    // No answer is scripted, so the module's ordinary echo replies and the test passes at every
    // size in the table.
    QVERIFY(b.link->test(uint16_t(size)));
    QCOMPARE(b.module.commands().size(), 1);
    QCOMPARE(int(b.module.commands()[0].code), 0x24);
    QCOMPARE(b.module.commands()[0].payload, question);
    // Word 259 occupies bytes 518 and 519, so 520 is the smallest size that holds it.
    if (size >= 520) {
        // Words above 255 carry their high byte.
        QCOMPARE(uint8_t(question[2 * 259]), uint8_t(0x03));
        QCOMPARE(uint8_t(question[2 * 259 + 1]), uint8_t(0x01));
    }
    QCOMPARE(b.time.replyWaits(), QList<int>{5000});
}

void TestModuleConnection::echoTestAnswers_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("passes");

    // Words 0, 1 and 2 inverted are FF FF, FE FF and FD FF, followed by FF for the odd byte.
    const QByteArray good7 = complemented(echoQuestion(7));
    QTest::newRow("7, all complemented") << 7 << good7 << true;
    QByteArray lastByte = good7;
    // Only 7 / 2 = 3 words are compared. The byte at index 6 has to arrive, but its value is not
    // looked at.
    lastByte[6] = '\x12';
    QTest::newRow("7, odd last byte differs") << 7 << lastByte << true;
    QByteArray word = good7;
    // Index 3 is the high byte of word 1, which turns from 0xFFFE into 0x00FE.
    word[3] = '\x00';
    QTest::newRow("7, a word differs") << 7 << word << false;
    QTest::newRow("7, echoed unchanged") << 7 << echoQuestion(7) << false;
    // Bytes beyond the size asked for are ignored.
    QTest::newRow("7, answer longer") << 7 << good7 + "abc" << true;
    // The three words are all correct here; it fails because the reply has 6 bytes where 7 were
    // sent.
    QTest::newRow("7, answer one byte short") << 7 << good7.left(6) << false;
    QTest::newRow("7, empty ACK") << 7 << QByteArray() << false;
    QTest::newRow("1, empty ACK") << 1 << QByteArray() << false;
    // A size of 1 contains no word, so only the length of the reply decides: one byte of whatever
    // value passes, and the empty ACK in the row above fails.
    QTest::newRow("1, any byte") << 1 << fromHex("42") << true;
    QTest::newRow("0, empty ACK") << 0 << QByteArray() << true;
    QTest::newRow("0, any data") << 0 << fromHex("0102") << true;
    const QByteArray full = complemented(echoQuestion(32768));
    QTest::newRow("32768, all complemented") << 32768 << full << true;
    QByteArray lastWord = full;
    // The high byte of word 16383, which is 0x3FFF and returns inverted as 00 C0. Changing the
    // very last byte shows that the comparison runs to the end.
    lastWord[32767] = '\x00';
    QTest::newRow("32768, last word differs") << 32768 << lastWord << false;
}

void TestModuleConnection::echoTestAnswers()
{
    QFETCH(int, size);
    QFETCH(QByteArray, answer);
    QFETCH(bool, passes);

    Bench b;
    QVERIFY(b.connect(true, false, true));
    b.module.script(ComTest, Answer::ack(answer));
    DebugLog log;
    QCOMPARE(b.link->test(uint16_t(size)), passes);
    // test has no lines of its own.
    QVERIFY(log.matching("Test").isEmpty());
}

void TestModuleConnection::echoTestStaleReply()
{
    // An ACK without data after a good echo of the same size: the buffer
    // still holds the earlier answer, and the test must not pass on it.
    Bench b;
    QVERIFY(b.connect(true, false, true));
    // Fills the reply buffer with a correct answer, which the replies below could be mistaken for.
    QVERIFY(b.link->test(100));
    b.module.script(ComTest, Answer::ack());
    QVERIFY(!b.link->test(100));
    // Nor on a partial answer that leaves the rest of the earlier one.
    QVERIFY(b.link->test(100));
    // Fifty bytes are 25 correct words. The other 25 would be found in the buffer from the
    // previous answer, so only the length of the reply gives this away.
    b.module.script(ComTest, Answer::ack(complemented(echoQuestion(100)).left(50)));
    QVERIFY(!b.link->test(100));
    b.module.script(ComTest, Answer::nack());
    QVERIFY(!b.link->test(100));
    // One for each call of test above, so none was decided without asking the module.
    QCOMPARE(b.module.commands(ComTest).size(), 5);
}

void TestModuleConnection::echoTestRefusesOversize_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("32769") << 32769;
    QTest::newRow("40000") << 40000;
    QTest::newRow("65535") << 65535;
}

void TestModuleConnection::echoTestRefusesOversize()
{
    QFETCH(int, size);
    Bench b;
    QVERIFY(b.connect(true, false, true));
    QVERIFY(!b.link->test(uint16_t(size)));
    // No command and no wait: the size is checked before anything is sent.
    QVERIFY(b.module.commands().isEmpty());
    QVERIFY(b.time.requests().isEmpty());
}

void TestModuleConnection::connectionTestSize_data()
{
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<int>("testSize");
    QTest::newRow("256") << 256 << 256;
    QTest::newRow("odd 77") << 77 << 77;
    QTest::newRow("32768") << 32768 << 32768;
    // The module's PacketSize can exceed what one command carries.
    QTest::newRow("32769") << 32769 << 32768;
    // The test is cut to 32768 bytes rather than refused, so a module announcing a larger packet
    // can still be connected.
    QTest::newRow("65535") << 65535 << 32768;
}

void TestModuleConnection::connectionTestSize()
{
    QFETCH(int, packetSize);
    QFETCH(int, testSize);

    Bench b;
    // The simulated controls are already installed; the value is used when the identification is
    // answered, so it can still be set here.
    b.controls.information.packetSize = uint16_t(packetSize);
    DebugLog log;
    QVERIFY(b.connect(false, false, false));
    // The announced size is stored as received. The limit applies only to the echo test.
    QCOMPARE(int(gModuleInfo.PacketSize), packetSize);
    const auto tests = b.module.commands(ComTest);
    QCOMPARE(tests.size(), 1);
    QCOMPARE(tests[0].payload, echoQuestion(testSize));
    QCOMPARE(log.matching("Test passed").size(), 1);
}

void TestModuleConnection::connectionTestWithoutIdentification_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("empty ACK") << QByteArray();
    QTest::newRow("ACK with any data") << fromHex("00112233");
}

void TestModuleConnection::connectionTestWithoutIdentification()
{
    QFETCH(QByteArray, answer);

    // No identification ever: PacketSize is 0 and the test is empty.
    Bench b;
    QCOMPARE(int(gModuleInfo.PacketSize), 0);
    // With a size of 0 there is nothing to compare and no minimum length, so the acknowledgement
    // alone passes the test.
    b.module.script(ComTest, Answer::ack(answer));
    QVERIFY(b.connect(false, false, true));
    QCOMPARE(b.module.commands().size(), 1);
    QCOMPARE(int(b.module.commands()[0].code), 0x24);
    QVERIFY(b.module.commands()[0].payload.isEmpty());
    // An empty ComTest frame.
    QCOMPARE(b.backend.sent(ModuleOut).first(), Bytes({0xF0, 0x00, 0x00, 0x24, 0x5B, 0x7F, 0x00, 0x0C, 0xF7}));
}

// --------------------------------------------------------------- serial

void TestModuleConnection::readSerial()
{
    Bench b;
    QVERIFY(b.connect(true, false, true));
    // One reply cut at a fixed place: the first 24 bytes are the first string and the next 10 the
    // second.
    QCOMPARE(b.link->readSerial(), QStringList({"0123456789ABCDEF01234567", "ZR00012345"}));
    QCOMPARE(b.module.commands().size(), 1);
    QCOMPARE(int(b.module.commands()[0].code), 0x2A);
    QVERIFY(b.module.commands()[0].payload.isEmpty());
    QCOMPARE(b.time.replyWaits(), QList<int>{5000});
    // The strings are the window's to set.
    QCOMPARE(gIdString, QString(24, QLatin1Char('0')));
}

void TestModuleConnection::readSerialKeepsZeroBytes()
{
    Bench b;
    QVERIFY(b.connect(true, false, true));
    // Fixed lengths whatever the reply's size; bytes as Latin-1, zeros kept.
    b.module.script(ComGetSerialNum, Answer::ack(QByteArray("ID\0\xE9", 4) + QByteArray(20, 'x') + QByteArray("SER\0\0", 5) + "12345"
                                                 + "trailing"));
    // The scripted reply is 4 + 20 bytes for the first string, 5 + 5 for the second, and then
    // "trailing", which must not appear in either.
    const QStringList items = b.link->readSerial();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].size(), 24);
    QCOMPARE(items[1].size(), 10);
    // The length is given because a zero byte would otherwise end the text after "ID".
    QCOMPARE(items[0], QString::fromLatin1("ID\0\xE9", 4) + QString(20, 'x'));
    // The literal is in two parts on purpose: written as one, "\0" followed by "12" would be read
    // as the single octal escape \012.
    QCOMPARE(items[1], QString::fromLatin1("SER\0\0" "12345", 10));
    // One byte gives one character. Decoded as UTF-8, a lone E9 would not come out as this
    // character.
    QCOMPARE(items[0][3], QChar(0xE9));

    // A reply shorter than the 34 bytes read is refused: nothing is built
    // from what an earlier reply left in the buffer.
    for (int size : {0, 3, 33}) {
        b.module.script(ComGetSerialNum, Answer::ack(QByteArray(size, 'a')));
        // A new log in each pass, so the count below refers to this reply alone.
        DebugLog log;
        QCOMPARE(b.link->readSerial(), QStringList());
        QCOMPARE(log.matching("ComGetSerialNum short reply").size(), 1);
    }
    // Exactly 34 bytes are enough, and the refusals before do not affect the next reading.
    b.module.script(ComGetSerialNum, Answer::ack(QByteArray(34, 'b')));
    QCOMPARE(b.link->readSerial(), QStringList({QString(24, 'b'), QString(10, 'b')}));
}

void TestModuleConnection::readSerialFails_data()
{
    QTest::addColumn<bool>("nack");
    QTest::newRow("no answer") << false;
    QTest::newRow("NACK") << true;
}

void TestModuleConnection::readSerialFails()
{
    QFETCH(bool, nack);
    Bench b;
    QVERIFY(b.connect(true, false, true));
    b.module.script(ComGetSerialNum, nack ? Answer::nack() : Answer::silence());
    DebugLog log;
    // A NACK and a missing answer look the same to the caller: an empty list and the same debug
    // line.
    QVERIFY(b.link->readSerial().isEmpty());
    QCOMPARE(log.matching("ComGetSerialNum ACKNOLEDGE error!").size(), 1);
}

// ------------------------------------------------------ programming mode

void TestModuleConnection::enterProgrammingMode()
{
    Bench b(QStringList{ModuleIn}, QStringList{ModuleOut}, 10);
    QVERIFY(b.connect(true, false, true));
    // Forgets the waits and frames of the connection, so that the checks below see programming
    // mode only.
    b.time.clear();
    b.backend.clearSent();

    // Which ports are open at each pause.
    QList<QPair<int, bool>> pauses;
    // A plain pointer for the observer, which has to ask the port about its state while
    // enterProgrammingMode is still running.
    QMidiUtils *link = b.link.get();
    // Called for each use of the link's clock; only pauses are recorded. It captures local
    // variables by reference and must therefore be removed before the function ends, as is done
    // right after the call.
    LinkClock::setObserver([&](LinkClock::Use use, int ms) {
        if (use == LinkClock::Pause)
            pauses.append({ms, link->midiOut.isPortOpen()});
    });
    QSignalSpy info(link, &QMidiUtils::infoMessage);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(link->enterProgrammingMode());
    const qint64 elapsed = clock.elapsed();
    LinkClock::setObserver(nullptr);

    QCOMPARE(info.size(), 1);
    QCOMPARE(info[0][0].toString(), QString("Starting in programming mode ..."));
    // ComSystem with 0xA5, and no reply awaited.
    QCOMPARE(b.backend.sent(ModuleOut),
             QList<Bytes>{Bytes({0xF0, 0x01, 0x00, 0x01, 0x7E, 0x25, 0x01, 0x0C, 0x25, 0x40, 0xF7})});
    QCOMPARE(b.module.commands().size(), 1);
    // MIDI data bytes have seven bits, so the frame above carries A5 as 25 01: 0x25 + (1 << 7) =
    // 0xA5.
    QCOMPARE(b.module.commands()[0].payload, fromHex("A5"));
    // 1000 ms with the ports open, then 3000 ms with them closed.
    QCOMPARE(pauses, (QList<QPair<int, bool>>{{1000, true}, {3000, false}}));
    // The pauses really are waited for, scaled by the divisor. The 1 allows for the timer counting
    // in whole milliseconds.
    QVERIFY2(elapsed >= b.time.real(4000) - 1, qPrintable(QString::number(elapsed)));
    QVERIFY(!link->midiIn.isPortOpen());
    QVERIFY(!link->midiOut.isPortOpen());
    QVERIFY(!link->connected);
}

void TestModuleConnection::exitProgrammingMode()
{
    Bench b;
    QVERIFY(b.connect(true, false, true));
    b.backend.clearSent();
    b.time.clear();
    // The counterpart sends 27 01, which is 0xA7, in the same frame. It neither pauses nor closes
    // the ports, so the link stays usable.
    QVERIFY(b.link->exitProgrammingMode());
    QCOMPARE(b.backend.sent(ModuleOut),
             QList<Bytes>{Bytes({0xF0, 0x01, 0x00, 0x01, 0x7E, 0x27, 0x01, 0x0C, 0x27, 0x40, 0xF7})});
    QVERIFY(b.time.requests().isEmpty());
    QVERIFY(b.link->isConnected());
}

void TestModuleConnection::programmingModeNotConnected()
{
    Bench b;
    QSignalSpy info(b.link.get(), &QMidiUtils::infoMessage);
    QSignalSpy refused(b.link.get(), &QMidiUtils::notConnected);
    QVERIFY(!b.link->enterProgrammingMode());
    QVERIFY(!b.link->exitProgrammingMode());
    QVERIFY(!b.link->test());
    // On an open link an empty test passes on any acknowledgement, so the false here can only come
    // from the missing connection.
    QVERIFY(!b.link->test(0));
    QVERIFY(b.backend.sentMessages().isEmpty());
    QVERIFY(b.time.requests().isEmpty());
    QCOMPARE(info.size(), 0);
    // These calls return false quietly, whereas identify and readSerial emit notConnected. A
    // caller has to look at the result.
    QCOMPARE(refused.size(), 0);
}

// --------------------------------------------------------- not connected

void TestModuleConnection::notConnected_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("refusals");  // notConnected signals
    QTest::addColumn<QString>("line");  // debug line of the failure
    // identify and readSerial announce the refusal and then log the same line as for an unanswered
    // command.
    QTest::newRow("identify") << "identify" << 1 << "identify - wait for acknoloedge failed";
    QTest::newRow("readSerial") << "readSerial" << 1 << "ComGetSerialNum ACKNOLEDGE error!";
    QTest::newRow("test") << "test" << 0 << "";
    QTest::newRow("enterProgrammingMode") << "enterProgrammingMode" << 0 << "";
    QTest::newRow("exitProgrammingMode") << "exitProgrammingMode" << 0 << "";
}

void TestModuleConnection::notConnected()
{
    QFETCH(QString, call);
    QFETCH(int, refusals);
    QFETCH(QString, line);

    Bench b;
    QVERIFY(b.connect(true, false, true));
    // The link was connected once and then closed; programmingModeNotConnected covers one that
    // never was.
    b.link->closePorts();
    b.backend.clearSent();
    QSignalSpy refused(b.link.get(), &QMidiUtils::notConnected);
    QSignalSpy info(b.link.get(), &QMidiUtils::infoMessage);
    // Created after closePorts, which writes debug lines of its own.
    DebugLog log;
    QElapsedTimer clock;
    clock.start();
    // Stays false if a row names a call that is not handled below, so a misspelt row fails instead
    // of passing untested.
    bool failed = false;
    if (call == "identify")
        failed = !b.link->identify();
    else if (call == "readSerial")
        failed = b.link->readSerial().isEmpty();
    else if (call == "test")
        failed = !b.link->test(16);
    else if (call == "enterProgrammingMode")
        failed = !b.link->enterProgrammingMode();
    else if (call == "exitProgrammingMode")
        failed = !b.link->exitProgrammingMode();
    QVERIFY(failed);
    // At once: no wait and no pause was even asked for.
    QVERIFY(b.time.requests().isEmpty());
    // Shorter than a single scaled reply wait, as a second check on the clock's own record above.
    QVERIFY(clock.elapsed() < b.time.real(5000));
    QVERIFY(b.backend.sentMessages().isEmpty());
    QVERIFY(b.module.commands().isEmpty());
    QCOMPARE(refused.size(), refusals);
    QCOMPARE(info.size(), 0);
    // An empty text demands complete silence in the log; otherwise the given line must be the only
    // one.
    if (line.isEmpty())
        QVERIFY(log.lines().isEmpty());
    else
        QCOMPARE(log.lines(), QStringList{line});
}

// ------------------------------------------------------------------ dump

void TestModuleConnection::printModuleInfo()
{
    // Set directly, since the dump reads only this global and needs no link.
    gModuleInfo = expectedInfo();
    DebugLog log;
    ::printModuleInfo();
    // Hex numbers are printed without leading zeros, so 0x08000000 appears as 0x8000000. First
    // sectors, addresses and sizes are given in hex and decimal, versions in decimal only: 0x0102
    // is 258 and 0x0203 is 515. The newline at the start is part of the first logged line.
    QCOMPARE(log.lines(), QStringList({
                              "\n-----------------------------",
                              "Info",
                              "Id: 0x5916",
                              "PacketSize: 256",
                              "LoaderSectorIni: 0x0 0",
                              "LoaderSectorNum: 2",
                              "LoaderAddr: 0x8000000 134217728",
                              "LoaderSize: 0x8000 32768",
                              "SamSectorIni: 0x2 2",
                              "SamSectorNum: 3",
                              "SamAddr: 0x8008000 134250496",
                              "SamSize: 0x18000 98304",
                              "AppSectorIni: 0x5 5",
                              "AppSectorNum: 4",
                              "AppAddr: 0x8020000 134348800",
                              "AppSize: 0x60000 393216",
                              "ProgramSectorIni: 0x9 9",
                              "ProgramSectorNum: 2",
                              "ProgramAddr: 0x80a0000 134873088",
                              "ProgramSize: 0x20000 131072",
                              "LoaderVersion: 258",
                              "AppVersion: 272",
                              "SamVersion: 515",
                              "ProgramVersion: 1",
                              "-----------------------------",
                          }));
}

// Runs the tests with a QCoreApplication, so no display is needed; signals and timers still work.
QTEST_GUILESS_MAIN(TestModuleConnection)
#include "tst_moduleconnection.moc"
