// Sound banks on real MIDI ports: a JACK server of the test's own, the
// simulated module as a process with its memories, and the main window on a
// link over RtMidi. The window connects, installs two banks (the first over
// 128 KB), removes the first; then the directory, the voice catalogue and
// the module's DSP flash agree, each read back from the rig.module.

#include <QtTest>

#include <QTemporaryDir>
#include <QTreeView>

#include <cstring>
#include <memory>

#include "bankimages.h"
#include "jackmodulerig.h"
#include "linktime.h"
#include "moduleinfo.h"
#include "privatesettings.h"
#include "qmidiutils.h"
#include "scriptedprompts.h"
#include "startup.h"
#include "testsoundbanks.h"
#include "wavetable.h"
#include "zorform.h"
#include "zorformui.h"

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif

namespace {

// Chunks of the controller flash: a few per store.
constexpr int PacketSize = 8192;
// Where the module places installed banks, in pages of 4 KB (its layout).
constexpr uint32_t SoundbankArea = 0x800000;
constexpr uint32_t SoundbankPage = 0x1000;

QByteArray descriptorOf(int bank, const QByteArray &tag)
{
    return TestSoundbank::voiceLine(bank, 1, 0, tag + " Piano") + TestSoundbank::voiceLine(bank, 2, 5, tag + " Str")
           + TestSoundbank::drumLine(0, 40, tag + " Kit");
}

// Voices of gWavetable as "family:name:sbk".
QStringList voices()
{
    QStringList out;
    for (int f = 0; f < GM_FAMILIES; ++f)
        for (int v = 0; v < familyVoiceCount(uint8_t(f)); ++v)
            out << QStringLiteral("%1:%2:%3").arg(f).arg(voiceName(uint8_t(f), uint16_t(v))).arg(voiceSoundbank(uint8_t(f), uint16_t(v)));
    return out;
}

} // namespace

class TestSoundbankJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void installTwoRemoveTheFirst();

private:
    PrivateSettings settingsDir;
    QTemporaryDir dir;
    QMidiUtils *previousLink = nullptr;
    ScriptedPrompts prompts;
    std::unique_ptr<QMidiUtils> link;
    std::unique_ptr<ZorForm> window;
    // Declared last: destroyed first, before the ports, should cleanup not run.
    JackModuleRig rig;
};

void TestSoundbankJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QVERIFY(dir.isValid());
    PrivateSettings::editor().clear();

    // Clients kept waiting by a busy machine still make their cycle.
    rig.server().setSynchronous(20000);
    QString error;
    // A module whose program area holds a valid bank and an empty catalogue.
    const QString bankPath = dir.filePath(QStringLiteral("programs.pre"));
    QFile bank(bankPath);
    QVERIFY(bank.open(QIODevice::WriteOnly));
    QCOMPARE(bank.write(BankImages::bank("Sound", 3)), qint64(65536));
    bank.close();
    QVERIFY2(rig.start(QStringLiteral(SIMULATED_MODULE_PATH),
                       {"--packet-size", QString::number(PacketSize), "--memories", "--bank", bankPath}, &error),
             qPrintable(error));

    link = std::make_unique<QMidiUtils>();
    previousLink = gMidiUtils;
    gMidiUtils = link.get();
    window = std::make_unique<ZorForm>(nullptr, &prompts);
    connectWindowAndLink(*window, *link);
}

void TestSoundbankJack::cleanupTestCase()
{
    if (link)
        link->closePorts();
    // The server goes first, then the module (the rig's order).
    rig.stop();
    window.reset();
    gMidiUtils = previousLink;
    link.reset();
}

void TestSoundbankJack::installTwoRemoveTheFirst()
{
    // The link's waits keep real time: they only matter when an answer is
    // lost, and the machine may be busy.
    ScopedLinkTime time(1);

    // Connected as the window's connection leaves it: identified, the
    // programs' flash image and the catalogue read, the directory read. The
    // first frame after the ports are connected can be lost while JACK takes
    // the new connections into its graph: the identification is tried again.
    QVERIFY(link->connectToModule(QStringLiteral("Vorpel Zor"), QStringLiteral("Vorpel Zor"), true, false, true));
    bool identified = false;
    for (int attempt = 0; attempt < 3 && !identified; ++attempt)
        identified = link->identify();
    QVERIFY2(identified, qPrintable(rig.module.pending()));
    QCOMPARE(gModuleInfo.PacketSize, uint16_t(PacketSize));
    QVERIFY(link->loadProgramsAndWavetableFromFlash());
    window->readSoundbankDir();
    QVERIFY(prompts.shown.isEmpty());
    QCOMPARE(int(installedSoundbankCount()), 1);
    QCOMPARE(soundbankName(0), QStringLiteral("Factory"));
    QVERIFY(voices().isEmpty());

    const TestSoundbank first("First Bank", 140000, descriptorOf(20, "A"), 11);
    const TestSoundbank second("Second Bank", 40000, descriptorOf(21, "B"), 12);
    const QString firstPath = dir.filePath(QStringLiteral("first.sbk"));
    const QString secondPath = dir.filePath(QStringLiteral("second.sbk"));
    QVERIFY(first.write(firstPath));
    QVERIFY(second.write(secondPath));

    prompts.fileAnswers << firstPath << secondPath;
    window->addSoundbank();
    QCOMPARE(soundbankName(1), QStringLiteral("First Bank"));
    window->addSoundbank();
    QCOMPARE(soundbankName(2), QStringLiteral("Second Bank"));
    QCOMPARE(voices(), QStringList({"0:A Piano:1", "0:B Piano:2", "5:A Str:1", "5:B Str:2", "12:A Kit:1",
                                    "12:B Kit:2"}));
    const uint32_t firstImage = gSoundbankDir[1].flashPage * SoundbankPage;
    QCOMPARE(firstImage, SoundbankArea);

    // Remove the first, through the view's current row.
    QTreeView *view = window->form()->soundbankTreeView;
    view->setCurrentIndex(view->model()->index(1, 0));
    prompts.questionAnswers << true;
    window->form()->actionRemoveSoundbank->trigger();

    QCOMPARE(prompts.summary(),
             QStringList({"open|Load Soundbank|(*.sbk)", "open|Load Soundbank|(*.sbk)",
                          "question|Remove Soundbank|Remove Soundbank First Bank\nAre you sure?",
                          "information|Info|Operation succesful"}));
    QVERIFY(window->isEnabled());

    // The module saw the installations at address 0 and the removal of bank 1.
    QCOMPARE(rig.module.takeLines("command 9 4 "),
             QList<QByteArray>({"command 9 4 00000000", "command 9 4 00000000", "command 9 4 01000000"}));

    // The directory: the second bank moved into entry 1; read again, the
    // module tells the same.
    const QByteArray directory(reinterpret_cast<const char *>(gSoundbankDir), int(sizeof(gSoundbankDir)));
    QCOMPARE(int(installedSoundbankCount()), 2);
    QCOMPARE(soundbankName(1), QStringLiteral("Second Bank"));
    QCOMPARE(soundbankName(2), QString());
    QVERIFY(link->readSoundbankDir());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(gSoundbankDir), int(sizeof(gSoundbankDir))), directory);
    QCOMPARE(view->model()->rowCount(), 2);

    // The catalogue: the first bank's voices gone, the second's renumbered to
    // 1; the module's flash holds the same catalogue.
    QCOMPARE(voices(), QStringList({"0:B Piano:1", "5:B Str:1", "12:B Kit:1"}));
    QByteArray stored(int(sizeof(TGmWavetable)), '\0');
    QVERIFY(link->readFromStm32Flash(reinterpret_cast<uint8_t *>(stored.data()), uint32_t(stored.size()),
                                     gModuleInfo.ProgramAddr + 65536));
    QCOMPARE(stored, QByteArray(reinterpret_cast<const char *>(&gWavetable), int(sizeof(TGmWavetable))));

    // The DSP flash: the second image where entry 1 says; the first erased.
    QByteArray image(int(second.imageSize), '\0');
    QVERIFY(link->readFromSamFlash(gSoundbankDir[1].flashPage * SoundbankPage, second.imageSize,
                                   reinterpret_cast<uint8_t *>(image.data())));
    QCOMPARE(image, second.image());
    QByteArray erased(int(first.imageSize), '\0');
    QVERIFY(link->readFromSamFlash(firstImage, first.imageSize, reinterpret_cast<uint8_t *>(erased.data())));
    QCOMPARE(erased, QByteArray(int(first.imageSize), char(0xFF)));
    QVERIFY(rig.module.takeLines("sent 53").isEmpty());
}

QTEST_MAIN(TestSoundbankJack)
#include "tst_soundbankjack.moc"
