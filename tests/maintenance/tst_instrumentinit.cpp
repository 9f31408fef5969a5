// The end of "Init Instrument" against the in-process simulated module: the
// module's ports found by name, the connection without boxes, and the
// factory catalogue loaded into an emptied catalogue before the factory
// programs.

#include <QtTest>

#include <cstring>
#include <memory>

#include "debuglog.h"
#include "instrumentinit.h"
#include "memoryrig.h"
#include "privatesettings.h"
#include "recordingwindow.h"
#include "scriptedprompts.h"
#include "wavetable.h"

namespace {

// Drives the reconnection step over a link to the simulated module and compares the recorded
// window events, the prompts and the port log with what each data row expects. init() builds a
// fresh rig, prompts and window for each row; reconnection() then closes the ports, lists similar
// port names and fills the global catalogue before the call. The window's callbacks play the
// connection and the load: one decides whether the link attaches, the other looks at the catalogue
// at that moment. gWavetable outlives the rows, so each row refills it itself.
const QString Warning = QStringLiteral("warning|Warning|");

// Reads the object as raw bytes, so a single nonzero byte anywhere in it, padding included, makes
// the answer false.
bool catalogueEmpty()
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&gWavetable);
    for (size_t i = 0; i < sizeof(gWavetable); ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

} // namespace

class TestInstrumentInit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reconnection_data();
    void reconnection();

private:
    PrivateSettings settingsDir;
    std::unique_ptr<MemoryRig> rig;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<RecordingWindow> window;
};

void TestInstrumentInit::initTestCase()
{
    // Qt Test runs no test function when initTestCase() fails, so no row starts without a valid
    // settings directory.
    QVERIFY(settingsDir.isValid());
}

void TestInstrumentInit::init()
{
    rig = std::make_unique<MemoryRig>();
    // A failure in init() makes Qt Test skip the row, so reconnection() can rely on an attached
    // link.
    QVERIFY(rig->attached);
    prompts = std::make_unique<ScriptedPrompts>();
    window = std::make_unique<RecordingWindow>();
}

void TestInstrumentInit::cleanup()
{
    // The window goes first because its callbacks hold references to locals of the finished test
    // function; the rig goes last.
    window.reset();
    prompts.reset();
    rig.reset();
}

void TestInstrumentInit::reconnection_data()
{
    QTest::addColumn<QString>("ports");   // which of the module's ports are listed
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("shown");

    const QString in = QStringLiteral("MIDIIN2 (Vorpel Zor)");
    const QString out = QStringLiteral("MIDIOUT2 (Vorpel Zor)");
    const QString connect = QStringLiteral("connect:%1|%2|0").arg(in, out);
    const QString load = QStringLiteral("loadWavetable:") + InstrumentInitialiser::FactoryDescriptor;

    QTest::newRow("connected") << "both" << true
                               << QStringList{"progress:open", connect, "progress:close", load, "loadFactoryPrograms"}
                               << QStringList();
    // Without a connection the load must not follow, so the catalogue has to keep its contents.
    QTest::newRow("connection failed") << "both" << false
                                       << QStringList{"progress:open", connect, "progress:close"}
                                       << QStringList{Warning + "Connection error"};
    // No "connect:" event is expected when either port is missing, so the callback that reads
    // `connects` never runs and the true here has no effect.
    QTest::newRow("no input named so") << "output" << true << QStringList{"progress:close"}
                                       << QStringList{Warning + "Connection error"};
    QTest::newRow("no output named so") << "input" << true << QStringList{"progress:close"}
                                        << QStringList{Warning + "Connection error"};
}

void TestInstrumentInit::reconnection()
{
    QFETCH(QString, ports);
    QFETCH(bool, connects);
    QFETCH(QStringList, events);
    QFETCH(QStringList, shown);

    // As the countdown leaves them: disabled, the dialog open, the module
    // restarted under its own names.
    rig->link.closePorts();
    TestMidiBackend &backend = rig->rig.backend();
    // The two added names differ from the searched ones only in case or by the missing "Zor";
    // matching either would connect to the wrong port or let the "input" and "output" rows pass
    // the search.
    backend.addInputPort(QStringLiteral("MIDIIN2 (vorpel zor)"));
    backend.addOutputPort(QStringLiteral("MIDIOUT2 (Vorpel)"));
    if (ports == "output")
        backend.removeInputPort(ModuleRig::InPort);
    if (ports == "input")
        backend.removeOutputPort(ModuleRig::OutPort);
    window->widget.setEnabled(false);
    window->progressOpen = true;

    // The catalogue holds voices of its own before.
    std::memset(&gWavetable, 0x5A, sizeof(gWavetable));
    bool emptyAtLoad = false;
    window->onConnect = [&](const QString &, const QString &, bool) {
        // When `connects` is false the link simply stays closed, which is how the failed
        // connection is played. QVERIFY returns from the lambda only, but the failure is still
        // recorded.
        if (connects)
            QVERIFY(rig->rig.attach(rig->link));
    };
    window->onLoadWavetable = [&](const QString &) { emptyAtLoad = catalogueEmpty(); };

    DebugLog log;
    // The initialiser is a temporary that is gone after this statement, and the checks below do
    // not wait, so all of its work must be finished when the call returns.
    InstrumentInitialiser(rig->link, *prompts, window->services()).reconnectAndRestore();

    QCOMPARE(window->events, events);
    QCOMPARE(prompts->summary(), shown);
    for (const ScriptedPrompts::Shown &s : prompts->shown)
        QCOMPARE(s.parent, &window->widget);
    QVERIFY(window->widget.isEnabled());
    QVERIFY(!window->progressOpen);
    // With a load, the catalogue must already have been zero inside the callback. Without one, the
    // 0x5A fill must not have been wiped.
    if (!window->ofKind("loadWavetable").isEmpty())
        QVERIFY(emptyAtLoad);
    else
        QVERIFY(!catalogueEmpty());

    // Every name examined is logged, up to the first that matches.
    QStringList inputs;
    // The matching name is added before the loop stops. In the "output" row no name matches, so
    // all the listed inputs are expected.
    for (const QString &name : rig->link.midiIn.getPortNames()) {
        inputs << QStringLiteral("midiInPorts.at(i) \"%1\"").arg(name);
        if (name.contains(QStringLiteral("(Vorpel Zor")))
            break;
    }
    QCOMPARE(log.matching("midiInPorts.at(i)"), inputs);
}

QTEST_MAIN(TestInstrumentInit)
#include "tst_instrumentinit.moc"
