// The window's bank commands on real MIDI ports: a JACK server of the
// test's own on the dummy driver, the simulated module as a program of its
// own with its memories (a bank and a catalogue in its flash, the bank in
// its RAM), and the main window with its link over RtMidi, in this process.
//
// The module's memories are checked by its own dump, not through the link.

#include <QtTest>

#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include "bankimages.h"
#include "flashimageguard.h"
#include "jackmodulerig.h"
#include "moduleinfo.h"
#include "privatesettings.h"
#include "programs.h"
#include "qmidiutils.h"
#include "scriptedprompts.h"
#include "startup.h"
#include "wavetable.h"
#include "zorform.h"

#ifndef SIMULATED_MODULE_PATH
#error "SIMULATED_MODULE_PATH names the simulated module program"
#endif

using namespace BankImages;

namespace {

constexpr int PacketSize = 32768;
constexpr int CurrentProgram = 4;

const QByteArray ModuleBank = bank("Module", 1);
const QByteArray ModuleCatalogue = catalogue("ModVoice", 4, 9);

// The module's memories as its dump gives them.
struct Memories {
    QByteArray flashBank, flashCatalogue, ram;
};

} // namespace

class TestBankJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectEditSaveAndReadBack();
    void bankFileArrivesInTheFlash();

private:
    Memories dump();
    // The boxes shown; on a difference, what the module printed meanwhile.
    void checkBoxes(const QStringList &expected)
    {
        QVERIFY2(prompts.summary() == expected,
                 qPrintable(prompts.summary().join(" / ") + "\nmodule:\n" + rig.module.pending()));
    }

    PrivateSettings settingsDir;
    QTemporaryDir dir;
    std::unique_ptr<QMidiUtils> link;
    ScriptedPrompts prompts;
    std::unique_ptr<ZorForm> window;
    // Declared last: destroyed first, before the ports, should cleanup not run.
    JackModuleRig rig;
};

void TestBankJack::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QVERIFY(dir.isValid());
    PrivateSettings::editor().clear();

    const QString image = dir.filePath("program-area.bin");
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(ModuleBank + ModuleCatalogue), qint64(2 * BankSize));
    }

    QString error;
    QVERIFY2(rig.start(QStringLiteral(SIMULATED_MODULE_PATH),
                       {"--packet-size", QString::number(PacketSize), "--program", QString::number(CurrentProgram),
                        "--memories", "--identify-memories", "--program-image", image},
                       &error),
             qPrintable(error));

    // The editor as start-up makes it: the start-up bank, the link, the
    // window wired to it.
    ::initAllPrograms();
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    FlashImageGuard::reset();
    link = std::make_unique<QMidiUtils>();
    gMidiUtils = link.get();
    window = std::make_unique<ZorForm>(nullptr, &prompts);
    connectWindowAndLink(*window, *link);
}

void TestBankJack::cleanupTestCase()
{
    if (link)
        link->closePorts();
    // The server goes first, then the module (the rig's order).
    rig.stop();
    window.reset();
    gMidiUtils = nullptr;
    link.reset();
}

Memories TestBankJack::dump()
{
    const QString path = dir.filePath("dump.bin");
    QFile::remove(path);
    rig.module.request("dump-programs " + path.toLocal8Bit());
    if (rig.module.waitForLine("dumped").isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return {all.left(BankSize), all.mid(BankSize, CatalogueSize), all.mid(2 * BankSize)};
}

void TestBankJack::connectEditSaveAndReadBack()
{
    // The connection's first step (the link finds and identifies the
    // module by its port names), then the window's "Load Programs" reads
    // bank and catalogue from the flash and the working bank from the RAM.
    QVERIFY(link->connectToModule(QStringLiteral("MIDIIN2 (Vorpel Zor)"), QStringLiteral("MIDIOUT2 (Vorpel Zor)"),
                                  false, true, false));
    QCOMPARE(int(gModuleInfo.PacketSize), PacketSize);
    QCOMPARE(gModuleInfo.ProgramAddr, 0x08020000u);
    window->loadProgramsFromModule();
    checkBoxes({"information|Info|Programs loaded"});
    QVERIFY(window->isEnabled());
    QCOMPARE(programsFlash(), ModuleBank);
    QCOMPARE(wavetable(), ModuleCatalogue);
    QCOMPARE(BankImages::programs(), ModuleBank);

    // An edit of the current program, as the editing handlers write it:
    // the name and the volume of part 1.
    setCurrentProgram(CurrentProgram);
    std::memcpy(gCurrentProgram->name, "Edited on JACK\0\0", 16);
    reinterpret_cast<uint8_t *>(gCurrentProgram)[31] = 99;
    const QByteArray edited = BankImages::programs();
    QVERIFY(body(edited) != body(ModuleBank));

    prompts.clear();
    window->saveProgramsToModule();
    checkBoxes({"information|Info|Programs saved"});
    QVERIFY(window->isEnabled());

    // The module's flash holds the edited bank with a fresh header and the
    // catalogue it had; its RAM was reloaded from the flash.
    const Memories after = dump();
    QCOMPARE(body(after.flashBank), body(edited));
    QVERIFY(headerAndChecksumValid(after.flashBank));
    QCOMPARE(after.flashCatalogue, ModuleCatalogue);
    QCOMPARE(after.ram, after.flashBank);
    QCOMPARE(programName(after.flashBank, CurrentProgram), QByteArray("Edited on JACK"));

    // Read back by the window: equal.
    setPrograms(QByteArray(BankSize, '\0'));
    prompts.clear();
    window->loadProgramsFromModule();
    checkBoxes({"information|Info|Programs loaded"});
    QCOMPARE(BankImages::programs(), after.flashBank);
    QCOMPARE(body(BankImages::programs()), body(edited));
    QCOMPARE(programsFlash(), after.flashBank);
    QCOMPARE(wavetable(), ModuleCatalogue);
}

void TestBankJack::bankFileArrivesInTheFlash()
{
    QVERIFY(link->isConnected());
    const QByteArray disk = bank("Disk", 7);
    const QString path = dir.filePath("disk.pre");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(disk), qint64(BankSize));
    }
    rig.module.takeLines("command ");

    prompts.clear();
    prompts.fileAnswers << path;
    window->loadProgramsFromDisk();
    checkBoxes({"open|Load Programs|(*.pre)", "information|Info|Success"});
    QVERIFY(window->isEnabled());

    // Byte for byte: the file's header and checksum are what the store
    // writes for it.
    const Memories after = dump();
    QCOMPARE(after.flashBank, disk);
    QCOMPARE(after.ram, disk);
    QCOMPARE(after.flashCatalogue, ModuleCatalogue);

    // The program area was erased (sector 5, one sector), and the current
    // program made current again in the new bank.
    QCOMPARE(rig.module.waitForLine("command 21 "), QByteArray("command 21 3 140404"));
    QCOMPARE(rig.module.takeLines("command 5 "), QList<QByteArray>({"command 5 2 0501"}));
}

QTEST_MAIN(TestBankJack)
#include "tst_bankjack.moc"
