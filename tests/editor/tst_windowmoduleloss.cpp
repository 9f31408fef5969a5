// The window when the module goes away while it waits on it: during the
// end-frame wait of Tools > Test and of a USB-stick operation, and during
// the reply waits of Programs > Save Programs and of a transfer into the DSP
// flash (Soundbanks > Add, Update PCM). The module's ports vanish or the
// MIDI system stops answering; the wait ends on the loss (not after the
// minute of silence, not with the operation's own failure) with "Module not
// connected" and the way forward, told once, the window and its menus
// enabled, the link
// not connected so that the next command is refused at once; once the module
// is back a connection reaches it and Save Programs stores the bank as the
// window has it.

#include <QtTest>

#include <QElapsedTimer>
#include <QMenuBar>

#include "bankimages.h"
#include "editorrig.h"
#include "testsoundbanks.h"
#include "endframewait.h"
#include "modulecommands.h"
#include "modulewatch.h"
#include "programs.h"
#include "qmidiutils.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Link time ten times faster: the watch looks every 100 ms, the minute of
// silence lasts 6 s, a reply wait 0.5 or 6 s, the PCM write's chip erase
// 1 s.
constexpr int Divisor = 10;
// Link time from the loss to the warning: the watch's next look comes at
// most one interval after the loss and closes the link, the operation ends
// and tells; twice the interval. Well below every wait that could end such
// an operation otherwise (5 s and more).
constexpr int Noticed = 2 * ModuleWatch::IntervalMs;
// The module goes away this long (link time) after it took the command.
constexpr int GoneAfter = 100;

const QString Lost = QStringLiteral("warning|Warning|Module not connected\n"
                                    "Reconnect the module, then choose File > Connect.");

// The box of a loss during `operation`: the command that did not finish,
// what it may have left at the step the loss came in, the way forward.
QString lostDuring(const QString &operation)
{
    const QString head = QStringLiteral("warning|Warning|Module not connected\n");
    if (operation == QLatin1String("test"))
        return head + "Tools > Test did not finish.\n"
                      "Reconnect the module, choose File > Connect, then choose Tools > Test again.";
    if (operation == QLatin1String("usb"))
        return head + "Setup > Update Parameters (USB) did not finish.\n"
                      "The module may have stopped loading the file: its parameters may be only partly written.\n"
                      "Reconnect the module, choose File > Connect, then choose Setup > Update Parameters (USB) "
                      "again.";
    if (operation == QLatin1String("install"))
        return head + "Soundbanks > Add did not finish.\n"
                      "The sound bank may be partly written into the module.\n"
                      "Reconnect the module and choose File > Connect.\n"
                      "If the Soundbanks page then lists the bank, remove it there (Remove).\n"
                      "Then choose Soundbanks > Add again.";
    if (operation == QLatin1String("pcm"))
        return head + "Setup > Update Pcm did not finish.\n"
                      "The module's samples were erased and may be only partly written.\n"
                      "Reconnect the module, choose File > Connect, then choose Setup > Update Pcm again.";
    return head + "Programs > Save Programs did not finish.\n"
                  "The programs and voices in the module's flash may be erased or half written.\n"
                  "File > Connect replaces the window's programs with the module's: save them first with "
                  "Programs > Save Programs To File.\nThen reconnect the module, choose File > Connect, and load "
                  "the file with Programs > Load Programs From File, which stores it to the module.";
}

constexpr uint8_t CodeCpData = 0x03;
constexpr qsizetype BankSize = qsizetype(sizeof(TPrograms));

} // namespace

class TestWindowModuleLoss : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lossDuringAnOperation_data();
    void lossDuringAnOperation();

private:
    void loseModule(const QString &how);
    void bringBack(const QString &how);

    std::unique_ptr<WindowFixture> f;
    QTemporaryDir files;
    // Since the start of the case; -1 until then.
    QElapsedTimer clock;
    qint64 lostAt = -1;
};

void TestWindowModuleLoss::init()
{
    f = std::make_unique<WindowFixture>(512, Divisor);
    lostAt = -1;
    f->memories().setProgramImage(BankImages::bank("Module", 1) + BankImages::catalogue("ModVoice", 4, 5));
    BankImages::setPrograms(BankImages::bank("Editor", 2));
    setCurrentProgram(3);
}

void TestWindowModuleLoss::cleanup()
{
    f->prompts.onShown = nullptr;
    f.reset();
}

void TestWindowModuleLoss::loseModule(const QString &how)
{
    TestMidiBackend &backend = f->rig.rig.backend();
    if (how == QLatin1String("service")) {
        backend.setServiceAlive(false);
    } else {
        backend.removeInputPort(ModuleRig::InPort);
        backend.removeOutputPort(ModuleRig::OutPort);
    }
    lostAt = clock.elapsed();
}

void TestWindowModuleLoss::bringBack(const QString &how)
{
    TestMidiBackend &backend = f->rig.rig.backend();
    if (how == QLatin1String("service")) {
        backend.setServiceAlive(true);
    } else {
        backend.addInputPort(ModuleRig::InPort);
        backend.addOutputPort(ModuleRig::OutPort);
    }
}

void TestWindowModuleLoss::lossDuringAnOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("how");
    for (const char *how : {"ports", "service"}) {
        QTest::addRow("Tools > Test, %s", how) << "test" << how;
        QTest::addRow("Update Parameters (USB), %s", how) << "usb" << how;
        QTest::addRow("Save Programs, %s", how) << "save" << how;
        QTest::addRow("Soundbanks > Add, %s", how) << "install" << how;
        QTest::addRow("Update PCM, %s", how) << "pcm" << how;
    }
}

void TestWindowModuleLoss::lossDuringAnOperation()
{
    QFETCH(QString, operation);
    QFETCH(QString, how);

    SimulatedModule &module = f->module();
    ZorForm &window = f->window();
    // When the warning is shown.
    const QString told = lostDuring(operation);
    clock.start();
    qint64 toldAt = -1;
    f->prompts.onShown = [this, &toldAt, &told](const ScriptedPrompts::Shown &) {
        if (toldAt < 0 && f->prompts.summary().contains(told))
            toldAt = clock.elapsed();
    };
    // The module takes the command, says it has begun, and goes away.
    const auto goAway = [this, how, &module](const SimulatedModule::Command &) {
        module.sendInfo(QStringLiteral("Working ..."), 0);
        QTimer::singleShot(LinkClock::scaled(GoneAfter), &f->window(), [this, how] { loseModule(how); });
        return SimulatedModule::Answer::silence();
    };
    if (operation == QLatin1String("test")) {
        module.setHandler(ComSamTest, goAway);
        f->form().actionSamTest->trigger();
    } else if (operation == QLatin1String("usb")) {
        module.script(ComGetUsbFileList, SimulatedModule::Answer::ack("a.PAR\nb.PCM\n"));
        module.setHandler(ComWriteParametersFromUsb, goAway);
        f->prompts.itemAnswers.enqueue(QStringLiteral("a.PAR"));
        f->form().actionUpdateParametersFromUsb->trigger();
    } else if (operation == QLatin1String("install") || operation == QLatin1String("pcm")) {
        // The transfer's first chunk is the module's last.
        module.setHandler(ComSamFlashData, [this, how](const SimulatedModule::Command &) {
            QTimer::singleShot(LinkClock::scaled(GoneAfter), &f->window(), [this, how] { loseModule(how); });
            return SimulatedModule::Answer::silence();
        });
        const QString path = files.filePath(operation + QStringLiteral(".file"));
        f->prompts.fileAnswers.enqueue(path);
        if (operation == QLatin1String("install")) {
            QVERIFY(TestSoundbank("Lost Bank", 70000, TestSoundbank::voiceLine(20, 1, 0, "L Piano")).write(path));
            f->form().actionAddSoundbank->trigger();
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("Bank" + QByteArray(70000, '\x5a')) == 70004);
            file.close();
            f->form().actionUpdatePcm->trigger();
        }
    } else {
        f->rig.changeAnswerAt(CodeCpData, 20, [this, how](SimulatedModule::Answer &answer) {
            answer = SimulatedModule::Answer::silence();
            QTimer::singleShot(LinkClock::scaled(GoneAfter), &f->window(), [this, how] { loseModule(how); });
        });
        f->form().actionSaveProgramsToModule->trigger();
    }

    // The end-frame waits go on in the window's own loop; the save has
    // returned by now.
    QTRY_VERIFY_WITH_TIMEOUT(f->prompts.summary().contains(told) || window.isEnabled(), 70000);

    // Told once: what the operation does after the loss tells nothing more.
    QTRY_VERIFY(window.isEnabled());
    QCOMPARE(f->prompts.summary().count(told), 1);
    QVERIFY(!f->prompts.summary().contains(QStringLiteral("warning|Warning|") + EndFrameWait::silenceText()));
    QVERIFY(!f->prompts.summary().contains(QStringLiteral("warning|Warning|Cannot Save Programs & Wavetable to Flash")));
    f->prompts.onShown = nullptr;
    QVERIFY(lostAt >= 0 && toldAt >= lostAt);
    const qint64 took = toldAt - lostAt;
    qInfo("the warning came %lld ms after the loss", took);
    QVERIFY2(took < LinkClock::scaled(Noticed),
             qPrintable(QStringLiteral("the warning came %1 ms after the loss (%2 ms of link time allowed: %3 ms)")
                            .arg(took)
                            .arg(Noticed)
                            .arg(LinkClock::scaled(Noticed))));
    QTRY_VERIFY(window.isEnabled());
    QVERIFY(window.menuBar()->isEnabled());
    QVERIFY(!f->link().isConnected());

    // The next command is refused at once: the module is not connected.
    f->prompts.clear();
    f->clearSent();
    clock.restart();
    f->form().actionSaveProgramsToModule->trigger();
    QCOMPARE(f->prompts.summary(), QStringList{Lost});
    QVERIFY2(clock.elapsed() < 1000, "the refused command waited");
    QVERIFY(window.isEnabled());
    QVERIFY(f->sent().isEmpty());

    // Back again: the link connects, and Save Programs stores the window's
    // bank and catalogue as they are.
    bringBack(how);
    QVERIFY(f->link().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true, false, true));
    f->prompts.clear();
    // A save cut short may leave the module's catalogue erased: the guard
    // then asks before it stores the window's over it.
    f->prompts.questionAnswers.enqueue(true);
    gPrograms.programs[5].name[0] = 'Q';
    f->form().actionSaveProgramsToModule->trigger();
    QTRY_VERIFY(window.isEnabled());
    const QStringList shown = f->prompts.summary();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), QStringLiteral("information|Info|Programs saved"));
    for (int i = 0; i + 1 < shown.size(); ++i)
        QVERIFY2(shown[i].startsWith(QLatin1String("question|Module Flash|The module's voice catalogue is erased")),
                 qPrintable(shown[i]));
    const QByteArray image = f->memories().programImage();
    QVERIFY(BankImages::headerAndChecksumValid(image.left(BankSize)));
    QCOMPARE(BankImages::body(image.left(BankSize)), BankImages::body(BankImages::programs()));
    QCOMPARE(image.mid(BankSize), BankImages::wavetable());
}

QTEST_MAIN(TestWindowModuleLoss)
#include "tst_windowmoduleloss.moc"
