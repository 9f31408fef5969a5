// The editor's module link on real MIDI ports: a JACK server of the test's
// own on the dummy driver, the simulated module as a process of its own
// ("MIDIIN2 (Vorpel Zor)", "MIDIOUT2 (Vorpel Zor)"), and QMidiUtils over the
// RtMidi backend finding, identifying and talking to it.

#include <QtTest>

#include <QSettings>

#include <memory>

#include "gmchannel.h"
#include "jackmodulerig.h"
#include "moduleinfo.h"
#include "privatesettings.h"
#include "qmidiutils.h"

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif

namespace {

QSettings editorSettings()
{
    return PrivateSettings::editor();
}

} // namespace

class TestModuleJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectIdentifyAndTest();
    void serialNumber();
    void parameterChangeReachesModule();
    void programChangeNotified();
    void programAndGmData();
    void usbFileList();

private:
    PrivateSettings settingsDir;
    QByteArray waitForLine(const QByteArray &prefix) { return jack.module.waitForLine(prefix, 10000); }
    void request(const QByteArray &line) { jack.module.request(line); }

    std::unique_ptr<QMidiUtils> link;
    // Declared last: stopped first, before the link's ports go, should
    // cleanup not run.
    JackModuleRig jack;
};

void TestModuleJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QVERIFY(editorSettings().fileName().startsWith(settingsDir.path()));
    editorSettings().clear();

    // The editor's ports over RtMidi on this server.
    QString error;
    QVERIFY2(jack.start(QStringLiteral(SIMULATED_MODULE_PATH), {"--packet-size", "32768", "--program", "17"}, &error),
             qPrintable(error));

    link = std::make_unique<QMidiUtils>();
}

void TestModuleJack::cleanupTestCase()
{
    if (link)
        link->closePorts();
    jack.stop();
    link.reset();
}

void TestModuleJack::connectIdentifyAndTest()
{
    gModuleInfo = TModuleInfo();
    // Found by a part of the name, in any case; the test runs with the
    // module's PacketSize of 32768 bytes, the largest frames both ways.
    QVERIFY(link->connectToModule(QStringLiteral("midiin2 (VORPEL zor"), QStringLiteral("MIDIOUT2 (vorpel ZOR"), false,
                                  true, false));
    QVERIFY(link->isConnected());

    QCOMPARE(int(gModuleInfo.PacketSize), 32768);
    QCOMPARE(int(gModuleInfo.Id), 0x5916);
    QCOMPARE(gModuleInfo.ProgramAddr, 0x08040000u);
    QCOMPARE(int(gModuleInfo.ProgramVersion), 0x0405);

    const QByteArray identify = waitForLine("command 2 ");
    QCOMPARE(identify, QByteArray("command 2 0 "));
    const QByteArray test = waitForLine("command 24 ");
    QVERIFY2(test.startsWith("command 24 32768 000001000200"), test.constData());
    QVERIFY(!waitForLine("sent ac 32768").isEmpty());

    // The full names of the opened ports are stored.
    QSettings settings = editorSettings();
    const QString in = settings.value("midiInPort").toString();
    const QString out = settings.value("midiOutPort").toString();
    QVERIFY2(in.endsWith(QStringLiteral("MIDIIN2 (Vorpel Zor)")) && in.size() > 20, qPrintable(in));
    QVERIFY2(out.endsWith(QStringLiteral("MIDIOUT2 (Vorpel Zor)")) && out.size() > 21, qPrintable(out));
    QVERIFY(link->midiIn.getPortNames().contains(in));
    QVERIFY(link->midiOut.getPortNames().contains(out));

    // The largest echo once more, by the window's own call.
    QVERIFY(link->test(gModuleInfo.PacketSize));
}

void TestModuleJack::serialNumber()
{
    QVERIFY(link->isConnected());
    QCOMPARE(link->readSerial(), QStringList({"0123456789ABCDEF01234567", "ZR00012345"}));
    QCOMPARE(waitForLine("command 2a "), QByteArray("command 2a 0 "));
}

void TestModuleJack::parameterChangeReachesModule()
{
    QVERIFY(link->isConnected());
    link->sendVoiceVariation(1, 0x10, 0xC5);
    QCOMPARE(waitForLine("command 21 "), QByteArray("command 21 3 1001c5"));
    link->sendVoiceVariation16(2, 0x30, 0x3FFF);
    QCOMPARE(waitForLine("command 21 "), QByteArray("command 21 4 30023fff"));
    link->sendOrganVariation(2, 0x05, 0x40);
    QCOMPARE(waitForLine("command 29 "), QByteArray("command 29 3 050240"));
}

void TestModuleJack::programChangeNotified()
{
    QVERIFY(link->isConnected());
    QSignalSpy received(link.get(), &QMidiUtils::midiCommandReceived);
    request("program-change 0xC0 5");
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    QCOMPARE(received[0][0].value<uint8_t>(), uint8_t(0x41));
    QCOMPARE(received[0][1].value<uint16_t>(), uint16_t(2));
    QCOMPARE(received[0][2].toByteArray(), QByteArray("\xC0\x05", 2));

    request("control-change 0xB2 7 100");
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 10000);
    QCOMPARE(received[1][0].value<uint8_t>(), uint8_t(0x42));
    QCOMPARE(received[1][2].toByteArray(), QByteArray("\xB2\x07\x64", 3));
}

void TestModuleJack::programAndGmData()
{
    QVERIFY(link->isConnected());
    QCOMPARE(int(link->getCurrentProgramIdx()), 17);
    link->sendLoadProgram(99);
    QCOMPARE(waitForLine("command 21 "), QByteArray("command 21 3 146363"));
    QCOMPARE(int(link->getCurrentProgramIdx()), 99);
    QVERIFY(link->copyProgramsFromFlashToRam());

    std::memset(gGmChannels, 0, sizeof(gGmChannels));
    QVERIFY(link->loadGmDataFromRam());
    // One request for the whole block: offset 0, 1024 bytes.
    QCOMPARE(waitForLine("command 30 "), QByteArray("command 30 8 0000000000040000"));
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(gGmChannels);
    for (int i = 0; i < 1024; ++i)
        QCOMPARE(int(bytes[i]), (i * 7 + 3) & 0xFF);
}

void TestModuleJack::usbFileList()
{
    QVERIFY(link->isConnected());
    int error = -1;
    QCOMPARE(link->getUsbFileList(QStringLiteral(".pcm"), &error), QStringList{"sound.pcm"});
    QCOMPARE(error, 0xAC);
}

QTEST_GUILESS_MAIN(TestModuleJack)
#include "tst_modulejack.moc"
