// What the window tells when the module goes away during a command, against
// the in-process simulated module: one box that says "Module not connected",
// names the command by its menu name, says what the command may have left on
// the module at the step the loss came in (nothing where nothing there
// changed), and the way forward. Every prompt of the command is compared, so
// a second box is a failure too.
//
// Also: a transfer that fails without a loss (the module silent in the middle
// of a bank write, a refused removal) is told once and nothing is read after
// it; the progress dialog (titled "Info") is off the screen before the box;
// the warning after a minute of silence tells what is known; after a loss and
// a new connection nothing counts as lost any more; an end frame that comes
// while the give-up box is open shows nothing.

#include <QtTest>

#include <QProgressDialog>
#include <QTreeView>

#include "bankimages.h"
#include "endframewait.h"
#include "flashimageguard.h"
#include "modulecommands.h"
#include "programs.h"
#include "qmidiutils.h"
#include "testsoundbanks.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

using Answer = SimulatedModule::Answer;

constexpr uint8_t CodeCpData = SimulatedMemories::CpData;
constexpr uint8_t CodeErase = SimulatedMemories::StmFlashErase;
constexpr uint8_t CodeFlashRead = SimulatedMemories::StmFlashRead;
constexpr uint8_t CodeCopyToRam = SimulatedMemories::CopyProgramsFromFlashToRam;
constexpr uint8_t CodeSamStart = SimulatedMemories::SamFlashWriteStart;
constexpr uint8_t CodeSamData = SimulatedMemories::SamFlashData;
constexpr uint8_t CodeSamEnd = SimulatedMemories::SamFlashEnd;
constexpr uint8_t CodeSamReadStart = SimulatedMemories::SamFlashReadStart;

const QString Head = QStringLiteral("warning|Warning|Module not connected\n");

// The way forward of the commands that can simply run again.
QString again(const QString &command)
{
    return QStringLiteral("Reconnect the module, choose File > Connect, then choose %1 again.").arg(command);
}

const QString ProgramArea =
    QStringLiteral("The programs and voices in the module's flash may be erased or half written.\n");
const QString KeepThePrograms = QStringLiteral(
    "File > Connect replaces the window's programs with the module's: save them first with Programs > Save "
    "Programs To File.\nThen reconnect the module, choose File > Connect, and load the file with Programs > Load "
    "Programs From File, which stores it to the module.");
const QString ConnectOnly = QStringLiteral("Reconnect the module, then choose File > Connect.");
const QString ClearThenAdd = QStringLiteral("Soundbanks > Clear removes every sound bank with its voices; then add "
                                            "the ones you want again (Soundbanks > Add).");

const QString OpenBank = QStringLiteral("open|Load Soundbank|(*.sbk)");
const QString OpenPcm = QStringLiteral("open|Load Pcm file|PCM (*.PCM *.pcm)");
const QString AskRemove = QStringLiteral("question|Remove Soundbank|Remove Soundbank Kept Bank\nAre you sure?");
const QString AskClear = QStringLiteral("question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?");

} // namespace

class TestLossReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxNamesWhatDidNotFinish_data();
    void boxNamesWhatDidNotFinish();
    void silentChunkToldOnce();
    void failedRemoveRequestToldOnce_data();
    void failedRemoveRequestToldOnce();
    void silenceWarningTellsWhatIsKnown();
    void nothingCountsAsLostAfterANewConnection();
    void endFrameWhileTheGiveUpBoxIsOpen();

private:
    // The module's ports vanish from the MIDI service.
    void loseModule();
    // The `nth` command of `code` (counted from now) is carried out, left
    // unanswered, and the module goes away.
    void loseAt(uint8_t code, int nth);
    // A sound bank installed through Soundbanks > Add, prompts and log
    // cleared.
    void installKeptBank();
    QString bankFile(const QByteArray &name, uint32_t size);
    // At every prompt: whether a progress dialog was on the screen.
    void watchProgressDialogs();

    std::unique_ptr<WindowFixture> f;
    QTemporaryDir files;
    QList<bool> dialogShownAtPrompt;
};

void TestLossReports::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->readModuleBank());
    QVERIFY(f->link().readSoundbankDir());
    setCurrentProgram(3);
    f->window().updateAll();
    f->clearSent();
    dialogShownAtPrompt.clear();
}

void TestLossReports::cleanup()
{
    f.reset();
    FlashImageGuard::reset();
}

void TestLossReports::loseModule()
{
    TestMidiBackend &backend = f->rig.rig.backend();
    backend.removeInputPort(ModuleRig::InPort);
    backend.removeOutputPort(ModuleRig::OutPort);
}

void TestLossReports::loseAt(uint8_t code, int nth)
{
    const auto goAway = [this](Answer &answer) {
        answer = Answer::silence();
        QTimer::singleShot(0, &f->window(), [this] { loseModule(); });
    };
    if (SimulatedMemories::handles(code)) {
        f->rig.changeAnswerAt(code, nth, goAway);
        return;
    }
    auto count = std::make_shared<int>(0);
    f->module().setHandler(code, [count, nth, goAway](const SimulatedModule::Command &) {
        Answer answer = Answer::ack();
        if (++*count == nth)
            goAway(answer);
        return answer;
    });
}

QString TestLossReports::bankFile(const QByteArray &name, uint32_t size)
{
    const QString path = files.filePath(QString::fromLatin1(name) + QStringLiteral(".sbk"));
    const bool written = TestSoundbank(name, size, TestSoundbank::voiceLine(20, 1, 0, name + " Voice")).write(path);
    return written ? path : QString();
}

void TestLossReports::installKeptBank()
{
    f->prompts.fileAnswers << bankFile("Kept Bank", 3000);
    f->form().actionAddSoundbank->trigger();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), QStringList{OpenBank});
    QCOMPARE(f->memories().soundbankEntryName(1), QByteArray("Kept Bank"));
    QCOMPARE(f->form().soundbankTreeView->model()->rowCount(), 2);
    f->prompts.clear();
    f->clearSent();
}

void TestLossReports::watchProgressDialogs()
{
    f->prompts.onShown = [this](const ScriptedPrompts::Shown &) {
        bool shown = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<QProgressDialog *>(w) && w->isVisible());
        dialogShownAtPrompt << shown;
    };
}

void TestLossReports::boxNamesWhatDidNotFinish_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("code");   // the module goes away with the nth command of this code
    QTest::addColumn<int>("nth");
    QTest::addColumn<QStringList>("prompts");

    const QString save = Head + QStringLiteral("Programs > Save Programs did not finish.\n");
    QTest::newRow("Save Programs: reading the module's flash first")
        << "save unread" << int(CodeFlashRead) << 3 << QStringList{save + KeepThePrograms};
    QTest::newRow("Save Programs: erasing the flash")
        << "save" << int(CodeErase) << 1 << QStringList{save + ProgramArea + KeepThePrograms};
    QTest::newRow("Save Programs: writing the flash")
        << "save" << int(CodeCpData) << 40 << QStringList{save + ProgramArea + KeepThePrograms};
    QTest::newRow("Save Programs: the copy to RAM")
        << "save" << int(CodeCopyToRam) << 1
        << QStringList{save
                       + "The programs are stored in the module's flash, but the module may still play its earlier "
                         "programs.\n"
                       + KeepThePrograms};

    const QString pcm = Head + QStringLiteral("Setup > Update Pcm did not finish.\n");
    QTest::newRow("Update Pcm: the erase")
        << "pcm" << int(ComSamChipErase) << 1
        << QStringList{OpenPcm, pcm + "The module's samples may be erased.\n" + again("Setup > Update Pcm")};
    QTest::newRow("Update Pcm: the write")
        << "pcm" << int(CodeSamData) << 2
        << QStringList{OpenPcm, pcm + "The module's samples were erased and may be only partly written.\n"
                                    + again("Setup > Update Pcm")};

    QTest::newRow("Update Parameters: the write")
        << "parameters" << int(CodeSamData) << 2
        << QStringList{"open|Load Parameters file|Parameters (*.PAR *.par)",
                       Head + "Setup > Update Parameters did not finish.\n"
                              "The module's parameters may be only partly written.\n"
                           + again("Setup > Update Parameters")};
    // The image is in and the module restarted: only the connection after it
    // is left to do, and it is told once (no "Connection error" after it).
    QTest::newRow("Update Pcm: the connection after the write")
        << "pcm reconnect" << int(CodeFlashRead) << 3
        << QStringList{OpenPcm, Head + "The connection after Setup > Update Pcm did not finish.\n" + ConnectOnly};

    const QString add = Head + QStringLiteral("Soundbanks > Add did not finish.\n");
    QTest::newRow("Soundbanks > Add: reading the module's flash first")
        << "add unread" << int(CodeFlashRead) << 3 << QStringList{OpenBank, add + again("Soundbanks > Add")};
    QTest::newRow("Soundbanks > Add: the bank's write")
        << "add" << int(CodeSamData) << 2
        << QStringList{OpenBank, add + "The sound bank may be partly written into the module.\n"
                                       "Reconnect the module and choose File > Connect.\nIf the Soundbanks page "
                                       "then lists the bank, remove it there (Remove).\nThen choose Soundbanks > "
                                       "Add again."};
    QTest::newRow("Soundbanks > Add: the catalogue's store")
        << "add" << int(CodeCpData) << 3
        << QStringList{OpenBank, add + "The sound bank went into the module, but its voices were not added to the "
                                       "voice catalogue.\n"
                                 + ProgramArea
                                 + "Reconnect the module, choose File > Connect, remove the bank (Soundbanks page, "
                                   "Remove), then choose Soundbanks > Add again."};
    QTest::newRow("Soundbanks > Add: the directory read back")
        << "add" << int(CodeSamReadStart) << 1
        << QStringList{OpenBank, add + "The sound bank and its voices went into the module; the Soundbanks page "
                                       "does not show it yet.\n"
                                 + ConnectOnly};

    const QString remove = Head + QStringLiteral("Soundbanks > Remove did not finish.\n");
    QTest::newRow("Soundbanks > Remove: the request")
        << "remove" << int(CodeSamEnd) << 1
        << QStringList{AskRemove, remove + "The module may have removed the sound bank while the voice catalogue "
                                           "still lists its voices.\n"
                                           "Reconnect the module and choose File > Connect.\nIf the Soundbanks page "
                                           "still lists the bank, choose Soundbanks > Remove again.\nIf it does not, "
                                  + ClearThenAdd};
    QTest::newRow("Soundbanks > Remove: the catalogue's store")
        << "remove" << int(CodeCpData) << 3
        << QStringList{AskRemove, remove + "The sound bank was removed from the module, but its voices may still be "
                                           "in the voice catalogue.\n"
                                  + ProgramArea
                                  + "Reconnect the module and choose File > Connect.\nIf the voices of the removed "
                                    "bank are still listed, "
                                  + ClearThenAdd};

    const QString clear = Head + QStringLiteral("Soundbanks > Clear did not finish.\n");
    QTest::newRow("Soundbanks > Clear: the request")
        << "clear" << int(CodeSamStart) << 1
        << QStringList{AskClear, clear + "The module may have removed some or all of its sound banks.\n"
                                 + again("Soundbanks > Clear")};
    QTest::newRow("Soundbanks > Clear: the catalogue's store")
        << "clear" << int(CodeCpData) << 3
        << QStringList{AskClear, clear + "The sound banks were removed from the module, but their voices may still "
                                         "be in the voice catalogue.\n"
                                 + ProgramArea + again("Soundbanks > Clear")};

    // Commands that only read, or whose module work changes nothing kept.
    QTest::newRow("File > Connect")
        << "connect" << int(CodeFlashRead) << 3
        << QStringList{"pair|Choose Midi Device|Input Port:|Output Port:",
                       Head + "File > Connect did not finish.\n" + ConnectOnly};
    QTest::newRow("Programs > Load Programs")
        << "load" << int(CodeFlashRead) << 3
        << QStringList{Head + "Programs > Load Programs did not finish.\n" + again("Programs > Load Programs")};
    QTest::newRow("Soundbanks > Reload")
        << "reload" << int(CodeSamReadStart) << 1
        << QStringList{Head + "Soundbanks > Reload did not finish.\n" + again("Soundbanks > Reload")};
    QTest::newRow("Update Pcm (USB): while the module loads the file")
        << "usb" << int(ComWritePcmFromUsb) << 1
        << QStringList{"item|Load PCM|File",
                       Head + "Setup > Update Pcm (USB) did not finish.\n"
                              "The module may have stopped loading the file: its samples may be erased or only partly "
                              "written.\n"
                           + again("Setup > Update Pcm (USB)")};
    QTest::newRow("File > Identify")
        << "identify" << int(ComIdentify) << 1
        << QStringList{Head + "File > Identify did not finish.\n" + again("File > Identify")};
    QTest::newRow("Tools > Read Serial")
        << "serial" << int(ComGetSerialNum) << 1
        << QStringList{Head + "Tools > Read Serial did not finish.\n" + again("Tools > Read Serial")};
    QTest::newRow("Wavetable > Load Factory Wavetable: the store")
        << "factory voices" << int(CodeCpData) << 3
        << QStringList{"question|Reset Wavetable|Clear current Wavetable and load Factory Wavetable?",
                       Head + "Wavetable > Load Factory Wavetable did not finish.\n" + ProgramArea
                           + again("Wavetable > Load Factory Wavetable")};
}

void TestLossReports::boxNamesWhatDidNotFinish()
{
    QFETCH(QString, command);
    QFETCH(int, code);
    QFETCH(int, nth);
    QFETCH(QStringList, prompts);

    if (command.endsWith(QLatin1String(" unread"))) {
        // The flash images were never read from this module: the guard reads
        // them first, and the loss comes during that read.
        FlashImageGuard::reset();
        command.chop(7);
    }
    if (command == QLatin1String("remove") || command == QLatin1String("clear"))
        installKeptBank();
    watchProgressDialogs();
    loseAt(uint8_t(code), nth);

    if (command == QLatin1String("pcm reconnect")) {
        // The write goes through; the loss comes in the connection after
        // the countdown (identified, the echo test left out).
        f->module().script(ComIdentify, Answer::ack(f->memories().moduleInfo()));
        f->form().actionSkipTest->trigger();
    }
    if (command == QLatin1String("save")) {
        f->form().actionSaveProgramsToModule->trigger();
    } else if (command.startsWith(QLatin1String("pcm")) || command == QLatin1String("parameters")) {
        const QString path = files.filePath(QStringLiteral("image"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("Bank" + QByteArray(70000, '\x5a')), qint64(70004));
        file.close();
        f->prompts.fileAnswers << path;
        if (command == QLatin1String("parameters"))
            f->form().actionUpdateParameters->trigger();
        else
            f->form().actionUpdatePcm->trigger();
    } else if (command == QLatin1String("identify")) {
        f->form().actionIdentify->trigger();
    } else if (command == QLatin1String("serial")) {
        f->form().actionReadSerial->trigger();
    } else if (command == QLatin1String("add")) {
        f->prompts.fileAnswers << bankFile("Lost Bank", 70000);
        f->form().actionAddSoundbank->trigger();
    } else if (command == QLatin1String("remove")) {
        QTreeView *view = f->form().soundbankTreeView;
        view->setCurrentIndex(view->model()->index(1, 0));
        f->prompts.questionAnswers << true;
        f->form().actionRemoveSoundbank->trigger();
    } else if (command == QLatin1String("clear")) {
        f->prompts.questionAnswers << true;
        f->form().actionEraseDirectory->trigger();
    } else if (command == QLatin1String("connect")) {
        // Identified, the echo test left out (Recovery Mode).
        f->module().script(ComIdentify, Answer::ack(f->memories().moduleInfo()));
        f->form().actionSkipTest->trigger();
        f->prompts.pairAnswers << qMakePair(ModuleRig::InPort, ModuleRig::OutPort);
        f->form().actionConnect->trigger();
    } else if (command == QLatin1String("load")) {
        f->form().actionLoadProgramsFromModule->trigger();
    } else if (command == QLatin1String("reload")) {
        f->form().actionGetDirectory->trigger();
    } else if (command == QLatin1String("usb")) {
        f->module().script(ComGetUsbFileList, Answer::ack("a.PAR\nb.PCM\n"));
        f->prompts.itemAnswers << QStringLiteral("b.PCM");
        f->form().actionUpdatePcmFromUsb->trigger();
    } else {
        f->prompts.questionAnswers << true;
        f->form().actionLoadWavetableFactory->trigger();
    }

    // The end-frame wait goes on in the window's own loop.
    QTRY_VERIFY_WITH_TIMEOUT(f->window().isEnabled(), 30000);
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), prompts);
    QVERIFY(!f->link().isConnected());
    // The sound-bank commands close their progress dialog before their
    // last box.
    if (command == QLatin1String("add") || command == QLatin1String("remove") || command == QLatin1String("clear"))
        QVERIFY(!dialogShownAtPrompt.last());
}

void TestLossReports::silentChunkToldOnce()
{
    // The module takes the second chunk of a bank and says nothing more:
    // it is still there (its ports stay), it only stopped answering.
    f->rig.answerAt(CodeSamData, 2, Answer::silence());
    watchProgressDialogs();
    f->prompts.fileAnswers << bankFile("Silent Bank", 70000);

    f->form().actionAddSoundbank->trigger();
    WindowFixture::settle();

    // One box, nothing read or stored after it; the link stays connected.
    QCOMPARE(f->prompts.summary(), QStringList({OpenBank, "warning|Warning|Cannot write to Flash"}));
    QCOMPARE(dialogShownAtPrompt, QList<bool>({false, false}));
    QCOMPARE(f->rig.codes(), QList<int>({CodeSamStart, CodeSamData, CodeSamData}));
    QVERIFY(f->link().isConnected());
    QVERIFY(f->window().isEnabled());
    QCOMPARE(f->form().soundbankTreeView->model()->rowCount(), 1);
}

void TestLossReports::failedRemoveRequestToldOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");   // "nack" or "silence"
    for (const char *answer : {"nack", "silence"}) {
        QTest::addRow("Remove, %s", answer) << "remove" << answer;
        QTest::addRow("Remove All, %s", answer) << "clear" << answer;
    }
}

void TestLossReports::failedRemoveRequestToldOnce()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);

    installKeptBank();
    watchProgressDialogs();
    f->rig.answerAt(CodeSamEnd, 1, answer == QLatin1String("nack") ? Answer::nack() : Answer::silence());
    f->prompts.questionAnswers << true;
    if (command == QLatin1String("remove")) {
        QTreeView *view = f->form().soundbankTreeView;
        view->setCurrentIndex(view->model()->index(1, 0));
        f->form().actionRemoveSoundbank->trigger();
    } else {
        f->form().actionEraseDirectory->trigger();
    }
    WindowFixture::settle();

    // One box, no "Operation succesful", nothing read back, no program
    // reload: the request and its end are all the module saw.
    QCOMPARE(f->prompts.summary(),
             QStringList({command == QLatin1String("remove") ? AskRemove : AskClear,
                          "warning|Warning|Cannot write to Flash"}));
    QCOMPARE(dialogShownAtPrompt, QList<bool>({false, false}));
    QCOMPARE(f->rig.codes(), QList<int>({CodeSamStart, CodeSamEnd}));
    QVERIFY(f->window().isEnabled());
}

void TestLossReports::silenceWarningTellsWhatIsKnown()
{
    // The link is still connected after the minute of silence: the way on
    // is to look at the module and try again, and only an unplugged one
    // needs File > Connect.
    QCOMPARE(EndFrameWait::silenceText(),
             QStringLiteral("The module did not answer: nothing came from it for 60 seconds.\n"
                            "Check the module (power, USB cable), then try again.\n"
                            "If it was unplugged, plug it in again and choose File > Connect first."));
}

void TestLossReports::nothingCountsAsLostAfterANewConnection()
{
    // A loss (while the module's flash is read: nothing of it changes),
    // then the module back and a new connection.
    loseAt(CodeFlashRead, 3);
    f->form().actionLoadProgramsFromModule->trigger();
    QTRY_VERIFY(f->window().isEnabled());
    QCOMPARE(f->prompts.summary().size(), 1);
    QVERIFY(f->prompts.summary().first().startsWith(Head + "Programs > Load Programs did not finish."));
    TestMidiBackend &backend = f->rig.rig.backend();
    backend.addInputPort(ModuleRig::InPort);
    backend.addOutputPort(ModuleRig::OutPort);
    QVERIFY(f->link().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true, false, true));
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    f->prompts.clear();
    f->clearSent();

    // A sound bank goes in and is read back; removed, the module reloads
    // the current program; a refused erase is told as what it is.
    installKeptBank();
    f->prompts.questionAnswers << true;
    QTreeView *view = f->form().soundbankTreeView;
    view->setCurrentIndex(view->model()->index(1, 0));
    f->form().actionRemoveSoundbank->trigger();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), QStringList({AskRemove, "information|Info|Operation succesful"}));
    QCOMPARE(f->rig.codes().last(), int(ComVariation));
    QCOMPARE(f->sent().last().payload, QByteArray::fromHex("140303"));
    QCOMPARE(view->model()->rowCount(), 1);

    f->prompts.clear();
    f->module().script(CodeErase, Answer::nack());
    f->form().actionSaveProgramsToModule->trigger();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), QStringList({"warning|Warning|Cannot Save Programs & Wavetable to Flash"}));
}

void TestLossReports::endFrameWhileTheGiveUpBoxIsOpen()
{
    // Tools > Test; the module says nothing for a minute, and its end frame
    // comes while the box that gives up on it is open.
    f->module().setHandler(ComSamTest, [](const SimulatedModule::Command &) { return Answer::silence(); });
    bool sent = false;
    f->prompts.onShown = [this, &sent](const ScriptedPrompts::Shown &shown) {
        if (shown.kind != ScriptedPrompts::Warning || sent)
            return;
        sent = true;
        f->module().sendEnd();
        // As in the box's own loop: what the window asked to delete stays
        // until the command's loop runs again.
        QEventLoop open;
        QTimer::singleShot(300, &open, &QEventLoop::quit);
        open.exec();
    };
    f->form().actionSamTest->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(sent, 30000);
    QTRY_VERIFY(f->window().isEnabled());
    WindowFixture::settle();

    // The end of an operation given up on shows nothing.
    QCOMPARE(f->prompts.summary(), QStringList{"warning|Warning|" + EndFrameWait::silenceText()});
}

QTEST_MAIN(TestLossReports)
#include "tst_lossreports.moc"
