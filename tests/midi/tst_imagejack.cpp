// The application write on real MIDI ports: a JACK server of the test's own,
// the simulated module as a process with its memories, and the editor's link
// over RtMidi. The module is put into programming mode, restarts into its
// loader under ports named "(J-RIG", and the writer reconnects there,
// identifies the loader and writes into the application area the loader
// tells.

#include <QtTest>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "jackmodulerig.h"
#include "linktime.h"
#include "moduleinfo.h"
#include "privatesettings.h"
#include "qmidiutils.h"
#include "testimages.h"

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif

namespace {

// The module's packet size: several chunks for the image below.
constexpr int PacketSize = 8192;
constexpr int ImageSize = 100000;

// The application area as the module's application reports it (the
// process's controller state) and as its loader reports it (the memories'
// default layout): sectors 4..7 and 8..11.
constexpr int ApplicationsAppSectorIni = 4;
constexpr int LoadersAppSectorIni = 8;
constexpr int LoadersAppSectorNum = 4;
constexpr uint32_t LoadersAppAddr = 0x08080000;

} // namespace

class TestImageJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void applicationWrittenThroughTheLoader();

private:
    QByteArray waitForLine(const QByteArray &prefix) { return module.waitForLine(prefix); }
    QList<QByteArray> takeLines(const QByteArray &prefix) { return module.takeLines(prefix); }

    PrivateSettings settingsDir;
    std::unique_ptr<QMidiUtils> link;
    // Declared last: stopped first, before the link's ports go, should
    // cleanup not run.
    JackModuleRig jack;
    ModuleProcessPeer &module = jack.module;
};

void TestImageJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    PrivateSettings::editor().clear();

    QString error;
    QVERIFY2(jack.start(QStringLiteral(SIMULATED_MODULE_PATH),
                        {"--packet-size", QString::number(PacketSize), "--memories"}, &error),
             qPrintable(error));

    link = std::make_unique<QMidiUtils>();
}

void TestImageJack::cleanupTestCase()
{
    if (link)
        link->closePorts();
    jack.stop();
    link.reset();
}

void TestImageJack::applicationWrittenThroughTheLoader()
{
    // Waits and pauses of the link run five times faster; the module keeps
    // real time.
    ScopedLinkTime time(5);

    // Connected to the application, as the window is before the write.
    gModuleInfo = TModuleInfo();
    // On failure: what the module logged (did the command reach it?).
    QVERIFY2(link->connectToModule(QStringLiteral("Vorpel Zor"), QStringLiteral("Vorpel Zor"), true, false, false),
             qPrintable(module.pending()));
    QCOMPARE(int(gModuleInfo.AppSectorIni), ApplicationsAppSectorIni);
    QVERIFY(gModuleInfo.AppSize >= uint32_t(ImageSize));
    QCOMPARE(waitForLine("command 2 "), QByteArray("command 2 0 "));

    QVERIFY(link->enterProgrammingMode());
    QCOMPARE(waitForLine("command 1 "), QByteArray("command 1 1 a5"));
    QVERIFY(!link->isConnected());
    // The module is back under the loader's names.
    QVERIFY2(!waitForLine("ready loader").isEmpty(), qPrintable(module.pending()));
    const QStringList inputs = link->midiIn.getPortNames();
    QVERIFY2(inputs.filter(QStringLiteral("(J-RIG")).size() == 1, qPrintable(inputs.join(", ")));
    QVERIFY2(inputs.filter(QStringLiteral("(Vorpel Zor")).isEmpty(), qPrintable(inputs.join(", ")));

    const QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, ImageSize, 21);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("application.bin")));
    QVERIFY(TestImages::writeFile(file.fileName(), image));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray checked = file.readAll();
    QVERIFY(link->checkApplicationData(checked));
    QVERIFY(file.seek(0));

    QStringList texts;
    connect(link.get(), &QMidiUtils::infoMessage, this, [&texts](const QString &t) { texts << t; });
    QVERIFY(link->writeApplication(&file, QStringLiteral("(J-RIG"), QStringLiteral("(J-RIG")));
    disconnect(link.get(), &QMidiUtils::infoMessage, this, nullptr);
    QCOMPARE(texts, QStringList({"Erasing Stm32 Flash ...", "Writing Stm32 Flash ...", "Done"}));

    // Reconnected to the loader and identified it: the write went into the
    // application area of that identification.
    QVERIFY(link->isConnected());
    QCOMPARE(int(gModuleInfo.AppSectorIni), LoadersAppSectorIni);
    QCOMPARE(int(gModuleInfo.AppSectorNum), LoadersAppSectorNum);
    QCOMPARE(gModuleInfo.AppAddr, LoadersAppAddr);
    QCOMPARE(waitForLine("command 2 "), QByteArray("command 2 0 "));
    QCOMPARE(waitForLine("command 5 "), QByteArray("command 5 2 0804"));
    const int chunks = (ImageSize + PacketSize - 1) / PacketSize;
    for (int i = 0; i < chunks; ++i) {
        const QByteArray commit = waitForLine("command 6 ");
        QVERIFY2(commit.startsWith("command 6 8 0804"), commit.constData());
    }
    QVERIFY(takeLines("command 6 ").isEmpty());
    QVERIFY(takeLines("sent 53").isEmpty());

    // The loader's flash holds the image, read back over the link.
    QByteArray back(ImageSize, '\0');
    QVERIFY(link->readFromStm32Flash(reinterpret_cast<uint8_t *>(back.data()), ImageSize, LoadersAppAddr));
    QCOMPARE(back, image);

    // The port names of the loader are not remembered.
    QSettings settings = PrivateSettings::editor();
    QVERIFY(!settings.contains("midiInPort"));
    QVERIFY(!settings.contains("midiOutPort"));

    // Out of programming mode, the module is the application again.
    QVERIFY(link->exitProgrammingMode());
    QCOMPARE(waitForLine("command 1 "), QByteArray("command 1 1 a7"));
    QVERIFY2(!waitForLine("ready application").isEmpty(), qPrintable(module.pending()));
    QVERIFY(link->connectToModule(QStringLiteral("Vorpel Zor"), QStringLiteral("Vorpel Zor"), true, false, false));
    QCOMPARE(int(gModuleInfo.AppSectorIni), ApplicationsAppSectorIni);
}

QTEST_GUILESS_MAIN(TestImageJack)
#include "tst_imagejack.moc"
