// The window's application writes on real MIDI ports: a JACK server of the
// test's own, the simulated module as a process with its memories, the
// window on a link over RtMidi. The module is put into programming mode,
// comes back under its loader's "(J-RIG" ports, takes the application there,
// restarts into the application under its own names, and the window counts
// down from 15 to 0 and connects again on the sixteenth tick.
//
// The link's waits keep their real length, so that a busy machine answers
// within them; the countdown runs ten times faster (its one-second tick is
// checked as requested). So that the module program's restarts never race
// the window, the test lets the module finish each restart at the point
// where the window waits for it: the pause after the request for
// programming mode, and the start of the countdown.

#include <QtTest>

#include <QProgressDialog>
#include <QTemporaryDir>

#include <memory>

#include "debuglog.h"
#include "bankimages.h"
#include "editorrig.h"
#include "imagewritetexts.h"
#include "jackmodulerig.h"
#include "linktime.h"
#include "privatesettings.h"
#include "qmidiutils.h"
#include "scriptedprompts.h"
#include "startup.h"
#include "testimages.h"
#include "zorform.h"
#include "zorformui.h"

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif

namespace {

constexpr int PacketSize = 8192;
constexpr int CountdownDivisor = 10;
constexpr int ImageSize = 100000;
// The application area as the module's loader reports it (the memories'
// default layout).
constexpr uint32_t LoadersAppAddr = 0x08080000;

} // namespace

class TestImageWriteJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void updateApplicationThroughTheChooser();
    void initInstrumentFindsThePortsByName();

private:
    // Lets the module finish its restarts where the window waits for them.
    void followRestarts(ScopedLinkTime &time);
    QByteArray readBack(int size);

    PrivateSettings settingsDir;
    QTemporaryDir dir;
    QMidiUtils *previousLink = nullptr;
    std::unique_ptr<QMidiUtils> link;
    ScriptedPrompts prompts;
    std::unique_ptr<ZorForm> window;
    QStringList texts;
    bool loaderReady = false;
    bool applicationReady = false;
    // Declared last: destroyed first, before the ports, should cleanup not run.
    JackModuleRig rig;
};

void TestImageWriteJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QVERIFY(dir.isValid());
    PrivateSettings::editor().clear();

    QString error;
    // The module holds a bank, which the window's connection reads; its
    // application and its loader identify with the memories' layout.
    const QString bank = dir.filePath(QStringLiteral("bank.pre"));
    QVERIFY(TestImages::writeFile(bank, BankImages::bank("P", 3)));
    QVERIFY2(rig.start(QStringLiteral(SIMULATED_MODULE_PATH),
                       {"--packet-size", QString::number(PacketSize), "--bank", bank}, &error),
             qPrintable(error));

    link = std::make_unique<QMidiUtils>();
    previousLink = gMidiUtils;
    gMidiUtils = link.get();
    window = std::make_unique<ZorForm>(nullptr, &prompts);
    connectWindowAndLink(*window, *link);
    connect(window.get(), &ZorForm::infoMessage, this, [this](const QString &text) {
        texts << text;
        // The connection follows the last count, in the same tick: at the
        // link's own pace again.
        if (text == QStringLiteral("Operation Succesful\nConnecting in 0 ..."))
            LinkClock::setTimeDivisor(1);
    });
}

void TestImageWriteJack::cleanupTestCase()
{
    if (window)
        disconnect(window.get(), nullptr, this, nullptr);
    if (link)
        link->closePorts();
    // The server goes first, then the module (the rig's order).
    rig.stop();
    window.reset();
    link.reset();
    gMidiUtils = previousLink;
}

void TestImageWriteJack::init()
{
    // Connected to the application, as the window is before the write.
    QVERIFY(link->connectToModule(QStringLiteral("Vorpel Zor"), QStringLiteral("Vorpel Zor"), true, false, false));
    rig.module.takeLines("");
    prompts.clear();
    texts.clear();
    loaderReady = false;
    applicationReady = false;
}

void TestImageWriteJack::followRestarts(ScopedLinkTime &time)
{
    time.onRequest = [this](const ScopedLinkTime::Request &r) {
        if (r.use == LinkClock::Pause && r.ms == 3000 && !loaderReady)
            loaderReady = !rig.module.waitForLine("ready loader").isEmpty();
        if (r.use == LinkClock::Countdown) {
            applicationReady = !rig.module.waitForLine("ready application").isEmpty();
            // The tick's interval is taken right after this.
            LinkClock::setTimeDivisor(CountdownDivisor);
        }
    };
}

QByteArray TestImageWriteJack::readBack(int size)
{
    QByteArray back(size, '\0');
    if (!link->readFromStm32Flash(reinterpret_cast<uint8_t *>(back.data()), uint32_t(size), LoadersAppAddr))
        return QByteArray();
    return back;
}

void TestImageWriteJack::updateApplicationThroughTheChooser()
{
    ScopedLinkTime time(1);
    followRestarts(time);

    const QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, ImageSize, 21);
    const QString path = dir.filePath(QStringLiteral("application.bin"));
    QVERIFY(TestImages::writeFile(path, image));
    prompts.questionAnswers.enqueue(true);
    prompts.fileAnswers.enqueue(path);
    prompts.pairAnswers.enqueue({QStringLiteral("MIDIIN2 (J-RIG)"), QStringLiteral("MIDIOUT2 (J-RIG)")});

    window->form()->actionUpdateApplication->trigger();

    // Programming mode, the loader under its own ports, the write.
    QVERIFY2(loaderReady, qPrintable(rig.module.pending()));
    QCOMPARE(rig.module.waitForLine("command 1 "), QByteArray("command 1 1 a5"));
    QCOMPARE(prompts.shown.size(), 3);
    QCOMPARE(prompts.shown[2].kind, ScriptedPrompts::ChoosePair);
    QVERIFY2(prompts.shown[2].items.filter(QStringLiteral("(J-RIG)")).size() == 2,
             qPrintable(prompts.shown[2].items.join(", ")));
    QVERIFY(!rig.module.waitForLine("command 5 ").isEmpty());
    for (int i = 0; i < (ImageSize + PacketSize - 1) / PacketSize; ++i)
        QVERIFY(rig.module.waitForLine("command 6 ").startsWith("command 6 8 0804"));
    // The restart out of programming mode.
    QCOMPARE(rig.module.waitForLine("command 1 "), QByteArray("command 1 1 a7"));
    QVERIFY2(applicationReady, qPrintable(rig.module.pending()));
    QVERIFY(!window->isEnabled());
    QVERIFY(window->findChild<QProgressDialog *>());
    QCOMPARE(texts.last(), QStringLiteral("Operation Succesful\nRestarting ..."));
    const int restartAt = int(texts.size()) - 1;

    // The countdown; the connection in the sixteenth tick.
    QTRY_VERIFY_WITH_TIMEOUT(window->isEnabled(), 60000);
    QCOMPARE(texts.mid(restartAt + 1, 16), ImageWriteTexts::countdown());
    QCOMPARE(texts.value(restartAt + 17), QStringLiteral("Connecting to module ..."));
    QCOMPARE(texts.last(), QStringLiteral("Connection succesful"));
    QList<int> ticks;
    for (const ScopedLinkTime::Request &r : time.requests()) {
        if (r.use == LinkClock::Countdown)
            ticks << r.ms;
    }
    QCOMPARE(ticks, QList<int>{1000});

    QVERIFY(link->isConnected());
    QCOMPARE(prompts.summary().mid(0, 2),
             QStringList({ImageWriteTexts::criticalQuestion(), "open|Load Application file|Application (*.bin)"}));
    QCOMPARE(prompts.summary().mid(3), QStringList{"information|Info|Connection succesful"});
    QVERIFY(PrivateSettings::editor().value("midiInPort").toString().endsWith("MIDIIN2 (Vorpel Zor)"));
    // The module keeps the application the loader wrote.
    QCOMPARE(readBack(ImageSize), image);
}

void TestImageWriteJack::initInstrumentFindsThePortsByName()
{
    ScopedLinkTime time(1);
    followRestarts(time);

    const QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, ImageSize / 2, 33);
    const QString path = dir.filePath(QStringLiteral("application2.bin"));
    QVERIFY(TestImages::writeFile(path, image));
    prompts.fileAnswers.enqueue(path);
    DebugLog log;

    window->form()->actionInitInstrument->trigger();

    QVERIFY2(loaderReady, qPrintable(rig.module.pending()));
    QCOMPARE(rig.module.waitForLine("command 1 "), QByteArray("command 1 1 a5"));
    // The loader's ports were found by their names: the search ended there.
    const QStringList searched = log.matching("midiInPorts.at(i)");
    QVERIFY(!searched.isEmpty());
    QVERIFY2(searched.last().contains("(J-RIG)"), qPrintable(searched.join(" | ")));
    QVERIFY(log.matching("midiOutPorts.at(i)").last().contains("(J-RIG)"));
    QCOMPARE(rig.module.waitForLine("command 1 "), QByteArray("command 1 1 a7"));
    QVERIFY2(applicationReady, qPrintable(rig.module.pending()));
    const int restartAt = int(texts.indexOf("Operation Succesful\nRestarting ..."));
    QVERIFY(restartAt >= 0);
    log.clear();

    QTRY_VERIFY_WITH_TIMEOUT(window->isEnabled(), 60000);
    QCOMPARE(texts.mid(restartAt + 1, 16), ImageWriteTexts::countdown());
    QCOMPARE(texts.value(restartAt + 17), QStringLiteral("Connecting to module ..."));
    // Back on the module's own ports, found by name, without boxes.
    QVERIFY(link->isConnected());
    QVERIFY(log.matching("midiInPorts.at(i)").last().contains("(Vorpel Zor)"));
    QVERIFY(log.matching("midiOutPorts.at(i)").last().contains("(Vorpel Zor)"));
    QCOMPARE(prompts.summary(), QStringList{"open|Load Application file|Application (*.bin)"});
    QCOMPARE(readBack(image.size()), image);
}

QTEST_MAIN(TestImageWriteJack)
#include "tst_imagewritejack.moc"
