// The program-bank and wavetable commands that store into the module's
// flash, each under every condition of the store: the boxes shown, the
// editor's images afterwards and the simulated module's flash and RAM.
//
// Before each row the module holds bank "Module" and catalogue "ModVoice"
// in its flash (and the bank in its RAM); the editor holds bank "Editor" as
// its working bank and start-up images ("StartUp", "Boot") as flash bank
// and catalogue, with program 5 current. The conditions:
//   stored        the connection's read took both images from the module
//   flashFails    as stored, and the module refuses the flash erase
//   copyFails     as stored, and the module refuses the copy to RAM
//   notConnected  as stored, then the link is closed
//   neverRead     nothing was read: the start-up images are still in memory
//   unreadable    nothing was read, and the module refuses every flash read

#include <QtTest>

#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>

#include "bankcommands.h"
#include "bankimages.h"
#include "flashimageguard.h"
#include "modulerig.h"
#include "programs.h"
#include "testsoundbanks.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"

using namespace BankImages;

namespace {

constexpr uint8_t CodeErase = SimulatedMemories::StmFlashErase;
constexpr uint8_t CodeFlashRead = SimulatedMemories::StmFlashRead;
constexpr uint8_t CodeCopyToRam = SimulatedMemories::CopyProgramsFromFlashToRam;
constexpr uint8_t CodeVariation = 0x21;
constexpr int CurrentProgram = 5;

const QString QInitAll = "question|Initialize Programs|All programs will be deleted.\nAre you sure?";
const QString QInitCurrent = "question|Initialize Current Program|Current Program will be deleted.\nAre you sure?";
const QString QClearWavetable = "question|Clear Wavetable|Clear current Wavetable?";
const QString QFactoryWavetable = "question|Reset Wavetable|Clear current Wavetable and load Factory Wavetable?";
const QString OpenPrograms = "open|Load Programs|(*.pre)";
const QString OpenDescriptor = "open|Load Wavetable Descriptor|(*.txt)";
const QString WFlash = "warning|Warning|Cannot Save Programs & Wavetable to Flash";
const QString WCopy = "warning|Warning|Cannot copy Programs from Flash to Ram";
const QString WRefused = "warning|Warning|Cannot read Programs & Wavetable from Flash.\nNothing was stored to the module.";
const QString WNotStored = "warning|Warning|Programs loaded but not stored to the module";
const QString WWavetable = "warning|Warning|Cannot save wavetable";
const QString WInvalid = "warning|Warning|The editor's voice catalogue is damaged: it holds numbers out of range.\n"
                         "Nothing was stored to the module.\nWavetable > Load Factory Wavetable rebuilds it.";
// The guard's questions name what Yes stores: the flash image of the bank
// (here the initialised programs the editor started with), never the
// programs on the pages, and the catalogue the editor lists.
const QString QBank = "question|Module Flash|The module's program bank is erased or damaged.\n"
                      "Store the initialised programs the editor started with over it?\n"
                      "The programs the window shows are not stored: Programs > Save Programs stores them.\n"
                      "Programs > Load Factory Programs then restores the factory programs.";
const QString QCatalogue = "question|Module Flash|The module's voice catalogue is erased or damaged.\n"
                           "Store the editor's voice catalogue (the voices it lists) over it?\n"
                           "Wavetable > Load Factory Wavetable then restores the factory voices.";
const QString QBoth = "question|Module Flash|The module's program bank and voice catalogue are erased or damaged.\n"
                      "Store the initialised programs the editor started with and the editor's voice catalogue "
                      "(the voices it lists) over them?\n"
                      "The programs the window shows are not stored: Programs > Save Programs stores them.\n"
                      "Programs > Load Factory Programs and Wavetable > Load Factory Wavetable then restore the "
                      "factory ones.";
const QString IInitAll = "information|Info|Programs initialized";
const QString IInitCurrent = "information|Info|Program initialized";
const QString ISuccess = "information|Info|Success";
const QString ISaved = "information|Info|Programs saved";

const QByteArray ModuleBank = bank("Module", 1);
const QByteArray ModuleCatalogue = catalogue("ModVoice", 4, 5);
const QByteArray EditorBank = bank("Editor", 2);
const QByteArray StartUpCatalogue = catalogue("Boot", 0, 3);
const QByteArray DiskBank = bank("Disk", 4);
const QByteArray EarlierBank = bank("Earlier", 6);

// The guard's question about the bank alone and about both halves, naming
// `programs` as what Yes stores.
QString bankQuestion(const QString &programs)
{
    return "question|Module Flash|The module's program bank is erased or damaged.\n"
           "Store " + programs + " over it?\n"
           "The programs the window shows are not stored: Programs > Save Programs stores them.\n"
           "Programs > Load Factory Programs then restores the factory programs.";
}
QString bothQuestion(const QString &programs)
{
    return "question|Module Flash|The module's program bank and voice catalogue are erased or damaged.\n"
           "Store " + programs + " and the editor's voice catalogue (the voices it lists) over them?\n"
           "The programs the window shows are not stored: Programs > Save Programs stores them.\n"
           "Programs > Load Factory Programs and Wavetable > Load Factory Wavetable then restore the "
           "factory ones.";
}
const QString StartedWith = "the initialised programs the editor started with";
const QString ReadEarlier = "the programs read from a module's flash at an earlier connection";

// What a command does to the module's program area: replaces the bank,
// replaces the catalogue, or changes the catalogue the module holds.
QString kindOf(const QString &command)
{
    if (command == "clearWavetable" || command == "loadWavetableFactory")
        return "catalogue";
    if (command == "loadWavetableFromFile" || command.contains("Soundbank"))
        return "change";
    return "bank";
}

// A sound-bank directory: the factory bank and bank "First".
QByteArray twoBankDirectory()
{
    QByteArray d(448, '\0');
    d.replace(0, 2, "GM");
    d.replace(12, 7, "Factory");
    d.replace(28, 2, "S1");
    d.replace(28 + 12, 5, "First");
    return d;
}

// The data model's own results, for the commands that use it: computed on
// the images in memory, which are put back afterwards.
QByteArray defaultsBank()
{
    const QByteArray p = programs(), f = programsFlash();
    ::initAllPrograms();
    const QByteArray out = programs();
    setPrograms(p);
    setProgramsFlash(f);
    return out;
}

QByteArray editorBankWithCurrentInitialised()
{
    const QByteArray p = programs();
    setPrograms(EditorBank);
    initProgram(CurrentProgram);
    const QByteArray out = programs();
    setPrograms(p);
    return out;
}

QByteArray factoryBank()
{
    QFile file(":/programs_factory.pre");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray factoryCatalogue()
{
    const QByteArray w = wavetable();
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    auto voices = std::make_unique<TGmWavetable>();
    QFile file(":/WaveTableVoicesDescriptor5916.txt");
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        parseVoiceDescriptor(&file, voices.get(), 0);
    addSoundbankVoicesToWavetable(voices.get());
    initFamilyNames();
    const QByteArray out = wavetable();
    setWavetable(w);
    return out;
}

QByteArray moduleCatalogueWithDescriptor()
{
    QByteArray c = ModuleCatalogue;
    addVoices(c, "Txt", 6, 4, 2);
    return c;
}

QByteArray startUpCatalogueWithDescriptor()
{
    QByteArray c = StartUpCatalogue;
    addVoices(c, "Txt", 6, 4, 2);
    return c;
}

// Byte offsets of a voice's bank and program change in a catalogue image.
constexpr int FamilyBytes = 5034;
int voiceByte(int family, int slot, int field)
{
    return family * FamilyBytes + 12 + slot * 20 + field;
}
constexpr int BankField = 17;
constexpr int PchField = 18;

// A catalogue that fails its check: one of its voices has bank 200, as a
// descriptor line "$,200,..." used to leave it.
QByteArray brokenCatalogue(const QByteArray &catalogue)
{
    QByteArray c = catalogue;
    c[voiceByte(4, 1, BankField)] = char(200);
    return c;
}

// A bank that fails its check: a wrong checksum.
QByteArray damagedBank(const QByteArray &bank)
{
    QByteArray b = bank;
    b[BankSize - 1] = char(b[BankSize - 1] + 1);
    return b;
}

bool catalogueValid(const QByteArray &image)
{
    return image.size() == CatalogueSize && checkWavetable(reinterpret_cast<const TGmWavetable *>(image.constData()));
}

} // namespace

class TestBankCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storeUnderEveryCondition_data();
    void storeUnderEveryCondition();
    void damagedHalfOfTheModule_data();
    void damagedHalfOfTheModule();
    void brokenCatalogueIsNeverStored_data();
    void brokenCatalogueIsNeverStored();
    void descriptorLinesOutOfRangeAreSkipped();
    void saveInterruptedThenSavedAgain();
    void questionNamesWhatYesStores_data();
    void questionNamesWhatYesStores();
    void brokenCatalogueRefusedBeforeTheQuestion_data();
    void brokenCatalogueRefusedBeforeTheQuestion();

private:
    void runCommand(const QString &command);
    QByteArray moduleFlashBank() const { return f->memories().programImage().left(BankSize); }
    QByteArray moduleFlashCatalogue() const { return f->memories().programImage().mid(BankSize); }

    std::unique_ptr<WindowFixture> f;
    QTemporaryDir dir;
    QByteArray StartUpBank;
};

void TestBankCommands::init()
{
    QVERIFY(dir.isValid());
    f = std::make_unique<WindowFixture>(4096);
    f->memories().setProgramImage(ModuleBank + ModuleCatalogue);
    f->memories().programRam() = ModuleBank;
    // The flash image the editor starts with: its programs initialised.
    ::initAllPrograms();
    StartUpBank = programsFlash();
    setPrograms(EditorBank);
    setWavetable(StartUpCatalogue);
    setCurrentProgram(CurrentProgram);
    FlashImageGuard::reset();
}

// Runs one bank or wavetable command from its menu action, with Yes to its
// question and the file its open dialog asks for.
void TestBankCommands::runCommand(const QString &command)
{
    const QString descriptorFile = dir.filePath("voices.txt");
    const QString bankFile = dir.filePath("disk.pre");
    const QString soundbankFile = dir.filePath("new.sbk");
    {
        QFile d(descriptorFile);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(descriptor("Txt", 6, 4));
        QFile b(bankFile);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(DiskBank);
        QVERIFY(TestSoundbank("New", 3000, TestSoundbank::voiceLine(20, 1, 0, "Sbk Piano")).write(soundbankFile));
    }
    // The sound-bank commands find the factory bank and bank "First".
    f->memories().setSoundbankDirectory(twoBankDirectory());
    std::memcpy(gSoundbankDir, twoBankDirectory().constData(), sizeof(gSoundbankDir));
    f->window().updateSoundbankModel();
    f->clearSent();

    f->prompts.questionAnswers << true;
    f->prompts.fileAnswers << (command == "loadProgramsFromDisk" ? bankFile
                               : command == "addSoundbank"       ? soundbankFile
                                                                 : descriptorFile);
    BankCommands::trigger(*f, command);
}

void TestBankCommands::cleanup()
{
    f.reset();
    FlashImageGuard::reset();
}

void TestBankCommands::storeUnderEveryCondition_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("boxes");
    // The module afterwards: "module" as before, "new" the command's result.
    QTest::addColumn<QString>("moduleBank");
    QTest::addColumn<QString>("moduleCatalogue");
    QTest::addColumn<QString>("moduleRam");
    // The editor afterwards: the working bank ("editor" or "new"), the
    // flash bank and the catalogue ("new", "module" or "startup").
    QTest::addColumn<QString>("programs");
    QTest::addColumn<QString>("programsFlash");
    QTest::addColumn<QString>("catalogue");
    // The current program made current on the module again.
    QTest::addColumn<bool>("programSent");

    auto row = [](const char *command, const char *condition, const QStringList &boxes, const char *mBank,
                  const char *mCatalogue, const char *mRam, const char *programs, const char *flash,
                  const char *catalogue, bool sent) {
        QTest::addRow("%s/%s", command, condition)
            << QString(command) << QString(condition) << boxes << QString(mBank) << QString(mCatalogue)
            << QString(mRam) << QString(programs) << QString(flash) << QString(catalogue) << sent;
    };

    //   command                condition       boxes                           module: bank catalogue ram     editor: programs flash catalogue  sent
    row("initAllPrograms", "stored",       {QInitAll, IInitAll},        "new", "module", "new",       "new", "new", "module",   true);
    row("initAllPrograms", "flashFails",   {QInitAll, WFlash},          "module", "module", "module", "new", "new", "module",   false);
    row("initAllPrograms", "copyFails",    {QInitAll, WCopy},           "new", "module", "module",    "new", "new", "module",   false);
    row("initAllPrograms", "notConnected", {QInitAll, WFlash},          "module", "module", "module", "new", "new", "module",   false);
    row("initAllPrograms", "neverRead",    {QInitAll, IInitAll},        "new", "module", "new",       "new", "new", "module",   true);
    row("initAllPrograms", "unreadable",   {QInitAll, WRefused},        "module", "module", "module", "new", "new", "startup",  false);

    row("initCurrentProgram", "stored",       {QInitCurrent, IInitCurrent}, "new", "module", "new",       "new", "new", "module",  true);
    row("initCurrentProgram", "flashFails",   {QInitCurrent, WFlash},       "module", "module", "module", "new", "new", "module",  false);
    row("initCurrentProgram", "copyFails",    {QInitCurrent, WCopy},        "new", "module", "module",    "new", "new", "module",  false);
    row("initCurrentProgram", "notConnected", {QInitCurrent, WFlash},       "module", "module", "module", "new", "new", "module",  false);
    row("initCurrentProgram", "neverRead",    {QInitCurrent, IInitCurrent}, "new", "module", "new",       "new", "new", "module",  true);
    row("initCurrentProgram", "unreadable",   {QInitCurrent, WRefused},     "module", "module", "module", "new", "new", "startup", false);

    row("loadFactoryPrograms", "stored",       {},                     "new", "module", "new",       "new", "new", "module",  true);
    row("loadFactoryPrograms", "flashFails",   {WFlash, WNotStored},   "module", "module", "module", "new", "new", "module",  false);
    row("loadFactoryPrograms", "copyFails",    {WCopy, WNotStored},    "new", "module", "module",    "new", "new", "module",  false);
    row("loadFactoryPrograms", "notConnected", {WFlash, WNotStored},   "module", "module", "module", "new", "new", "module",  false);
    row("loadFactoryPrograms", "neverRead",    {},                     "new", "module", "new",       "new", "new", "module",  true);
    row("loadFactoryPrograms", "unreadable",   {WRefused, WNotStored}, "module", "module", "module", "new", "new", "startup", false);

    row("loadProgramsFromDisk", "stored",       {OpenPrograms, ISuccess},               "new", "module", "new",       "new", "new", "module",  true);
    row("loadProgramsFromDisk", "flashFails",   {OpenPrograms, WFlash, WNotStored},     "module", "module", "module", "new", "new", "module",  false);
    row("loadProgramsFromDisk", "copyFails",    {OpenPrograms, WCopy, WNotStored},      "new", "module", "module",    "new", "new", "module",  false);
    row("loadProgramsFromDisk", "notConnected", {OpenPrograms, WFlash, WNotStored},     "module", "module", "module", "new", "new", "module",  false);
    row("loadProgramsFromDisk", "neverRead",    {OpenPrograms, ISuccess},               "new", "module", "new",       "new", "new", "module",  true);
    row("loadProgramsFromDisk", "unreadable",   {OpenPrograms, WRefused, WNotStored},   "module", "module", "module", "new", "new", "startup", false);

    // Stores the edits; the current program is not sent again.
    row("saveProgramsToModule", "stored",       {ISaved},   "new", "module", "new",       "editor", "new", "module",  false);
    row("saveProgramsToModule", "flashFails",   {WFlash},   "module", "module", "module", "editor", "new", "module",  false);
    row("saveProgramsToModule", "copyFails",    {WCopy},    "new", "module", "module",    "editor", "new", "module",  false);
    row("saveProgramsToModule", "notConnected", {WFlash},   "module", "module", "module", "editor", "new", "module",  false);
    row("saveProgramsToModule", "neverRead",    {ISaved},   "new", "module", "new",       "editor", "new", "module",  false);
    row("saveProgramsToModule", "unreadable",   {WRefused}, "module", "module", "module", "editor", "new", "startup", false);

    // The wavetable commands store the flash bank as it is and copy nothing
    // to RAM: a refused copy does not concern them.
    row("clearWavetable", "stored",       {QClearWavetable},             "module", "new", "module",    "editor", "module", "new",  false);
    row("clearWavetable", "flashFails",   {QClearWavetable, WWavetable}, "module", "module", "module", "editor", "module", "new",  false);
    row("clearWavetable", "copyFails",    {QClearWavetable},             "module", "new", "module",    "editor", "module", "new",  false);
    row("clearWavetable", "notConnected", {QClearWavetable, WWavetable}, "module", "module", "module", "editor", "module", "new",  false);
    row("clearWavetable", "neverRead",    {QClearWavetable},             "module", "new", "module",    "editor", "module", "new",  false);
    row("clearWavetable", "unreadable",   {QClearWavetable, WRefused},   "module", "module", "module", "editor", "startup", "new", false);

    row("loadWavetableFactory", "stored",       {QFactoryWavetable},             "module", "new", "module",    "editor", "module", "new",  false);
    row("loadWavetableFactory", "flashFails",   {QFactoryWavetable, WWavetable}, "module", "module", "module", "editor", "module", "new",  false);
    row("loadWavetableFactory", "copyFails",    {QFactoryWavetable},             "module", "new", "module",    "editor", "module", "new",  false);
    row("loadWavetableFactory", "notConnected", {QFactoryWavetable, WWavetable}, "module", "module", "module", "editor", "module", "new",  false);
    row("loadWavetableFactory", "neverRead",    {QFactoryWavetable},             "module", "new", "module",    "editor", "module", "new",  false);
    row("loadWavetableFactory", "unreadable",   {QFactoryWavetable, WRefused},   "module", "module", "module", "editor", "startup", "new", false);

    // The descriptor's voices go onto the module's catalogue; when that one
    // cannot be read, nothing is added.
    row("loadWavetableFromFile", "stored",       {OpenDescriptor},             "module", "new", "module",    "editor", "module", "new",      false);
    row("loadWavetableFromFile", "flashFails",   {OpenDescriptor, WWavetable}, "module", "module", "module", "editor", "module", "new",      false);
    row("loadWavetableFromFile", "copyFails",    {OpenDescriptor},             "module", "new", "module",    "editor", "module", "new",      false);
    row("loadWavetableFromFile", "notConnected", {OpenDescriptor, WWavetable}, "module", "module", "module", "editor", "module", "new",      false);
    row("loadWavetableFromFile", "neverRead",    {OpenDescriptor},             "module", "new", "module",    "editor", "module", "new",      false);
    row("loadWavetableFromFile", "unreadable",   {OpenDescriptor, WRefused},   "module", "module", "module", "editor", "startup", "startup", false);
}

void TestBankCommands::storeUnderEveryCondition()
{
    QFETCH(QString, command);
    QFETCH(QString, condition);
    QFETCH(QStringList, boxes);
    QFETCH(QString, moduleBank);
    QFETCH(QString, moduleCatalogue);
    QFETCH(QString, moduleRam);
    QFETCH(QString, programs);
    QFETCH(QString, programsFlash);
    QFETCH(QString, catalogue);
    QFETCH(bool, programSent);

    // What the command makes of the bank and of the catalogue.
    const QHash<QString, std::function<QByteArray()>> newBanks = {
        {"initAllPrograms", defaultsBank},
        {"initCurrentProgram", editorBankWithCurrentInitialised},
        {"loadFactoryPrograms", factoryBank},
        {"loadProgramsFromDisk", [] { return DiskBank; }},
        {"saveProgramsToModule", [] { return EditorBank; }},
    };
    const QHash<QString, std::function<QByteArray()>> newCatalogues = {
        {"clearWavetable", emptyCatalogue},
        {"loadWavetableFactory", factoryCatalogue},
        {"loadWavetableFromFile", moduleCatalogueWithDescriptor},
    };
    const bool bankCommand = newBanks.contains(command);
    const QByteArray newBank = bankCommand ? newBanks[command]() : EditorBank;
    const QByteArray newCatalogue = bankCommand ? ModuleCatalogue : newCatalogues[command]();
    QCOMPARE(newBank.size(), BankSize);
    QCOMPARE(newCatalogue.size(), CatalogueSize);

    // The condition.
    if (condition != "neverRead" && condition != "unreadable")
        QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    if (condition == "flashFails")
        f->rig.answerAt(CodeErase, 0, SimulatedModule::Answer::nack());
    else if (condition == "copyFails")
        f->rig.answerAt(CodeCopyToRam, 0, SimulatedModule::Answer::nack());
    else if (condition == "notConnected")
        f->link().closePorts();
    else if (condition == "unreadable")
        f->rig.answerAt(CodeFlashRead, 0, SimulatedModule::Answer::nack());
    f->clearSent();

    runCommand(command);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(f->prompts.summary(), boxes);
    QVERIFY(f->window().isEnabled());

    // The module.
    const QByteArray flashBank = moduleFlashBank();
    if (moduleBank == "module") {
        QCOMPARE(flashBank, ModuleBank);
    } else {
        QCOMPARE(body(flashBank), body(newBank));
        QVERIFY(headerAndChecksumValid(flashBank));
    }
    QCOMPARE(moduleFlashCatalogue(), moduleCatalogue == "module" ? ModuleCatalogue : newCatalogue);
    QCOMPARE(f->memories().programRam(), moduleRam == "module" ? ModuleBank : flashBank);

    // The editor.
    QCOMPARE(BankImages::programs(), programs == "editor" ? EditorBank : newBank);
    const QHash<QString, QByteArray> flashImages = {
        {"new", newBank}, {"module", ModuleBank}, {"startup", StartUpBank}};
    QCOMPARE(body(BankImages::programsFlash()), body(flashImages[programsFlash]));
    const QHash<QString, QByteArray> catalogues = {
        {"new", newCatalogue}, {"module", ModuleCatalogue}, {"startup", StartUpCatalogue}};
    QCOMPARE(wavetable(), catalogues[catalogue]);
    QCOMPARE(int(gCurrentProgramIdx), CurrentProgram);
    QCOMPARE(gCurrentProgram, &gPrograms.programs[CurrentProgram]);

    const QList<SimulatedModule::Command> variations = f->module().commands(CodeVariation);
    if (programSent) {
        QCOMPARE(variations.size(), 1);
        QCOMPARE(variations[0].payload, QByteArray("\x14\x05\x05", 3));
        QCOMPARE(f->sent().last().code, CodeVariation);
    } else {
        QVERIFY(variations.isEmpty());
    }
}

void TestBankCommands::damagedHalfOfTheModule_data()
{
    QTest::addColumn<QString>("module");    // what the module's flash holds, see below
    QTest::addColumn<QString>("command");   // "save", "factory" or "descriptor"
    QTest::addColumn<bool>("yes");          // the answer to the guard's question
    QTest::addColumn<QStringList>("boxes");
    // The module's flash afterwards: "before" as it was; else the bank half
    // ("editor" the window's bank, "startup" the editor's flash image) and
    // the catalogue half ("module", "startup", "factory", "module+txt",
    // "startup+txt").
    QTest::addColumn<QString>("flashBank");
    QTest::addColumn<QString>("flashCatalogue");

    auto row = [](const char *module, const char *command, bool yes, const QStringList &boxes, const char *bank,
                  const char *catalogue) {
        QTest::addRow("%s/%s/%s", module, command, yes ? "Yes" : "No")
            << QString(module) << QString(command) << yes << boxes << QString(bank) << QString(catalogue);
    };
    // Nothing was read from the module since the connection: Save Programs
    // replaces the bank and needs the module's catalogue; Load Factory
    // Wavetable replaces the catalogue and needs the module's bank; Load
    // Wavetable ... adds voices to the module's catalogue and needs both.
    //
    // The read itself fails: the read-failure warning, no question.
    row("readFails", "save",       true, {WRefused},                    "before", "");
    row("readFails", "factory",    true, {QFactoryWavetable, WRefused}, "before", "");
    row("readFails", "descriptor", true, {OpenDescriptor, WRefused},    "before", "");
    // The bank half is erased.
    row("bankErased", "save",       true,  {ISaved},                          "editor", "module");
    row("bankErased", "factory",    true,  {QFactoryWavetable, QBank},        "startup", "factory");
    row("bankErased", "factory",    false, {QFactoryWavetable, QBank},        "before", "");
    row("bankErased", "descriptor", true,  {OpenDescriptor, QBank},           "startup", "module+txt");
    row("bankErased", "descriptor", false, {OpenDescriptor, QBank},           "before", "");
    // The catalogue half is erased.
    row("catalogueErased", "save",       true,  {QCatalogue, ISaved},          "editor", "startup");
    row("catalogueErased", "save",       false, {QCatalogue},                  "before", "");
    row("catalogueErased", "factory",    true,  {QFactoryWavetable},           "module", "factory");
    row("catalogueErased", "descriptor", true,  {OpenDescriptor, QCatalogue},  "module", "startup+txt");
    row("catalogueErased", "descriptor", false, {OpenDescriptor, QCatalogue},  "before", "");
    // Both halves are erased (a fresh module).
    row("bothErased", "save",       true,  {QCatalogue, ISaved},              "editor", "startup");
    row("bothErased", "save",       false, {QCatalogue},                      "before", "");
    row("bothErased", "factory",    true,  {QFactoryWavetable, QBank},        "startup", "factory");
    row("bothErased", "factory",    false, {QFactoryWavetable, QBank},        "before", "");
    row("bothErased", "descriptor", true,  {OpenDescriptor, QBoth},           "startup", "startup+txt");
    row("bothErased", "descriptor", false, {OpenDescriptor, QBoth},           "before", "");
    // Both halves damaged: a wrong bank checksum, a voice of bank 200.
    row("damaged", "save",       true,  {QCatalogue, ISaved},                 "editor", "startup");
    row("damaged", "save",       false, {QCatalogue},                         "before", "");
    row("damaged", "factory",    true,  {QFactoryWavetable, QBank},           "startup", "factory");
    row("damaged", "descriptor", true,  {OpenDescriptor, QBoth},              "startup", "startup+txt");
    row("damaged", "descriptor", false, {OpenDescriptor, QBoth},              "before", "");
}

void TestBankCommands::damagedHalfOfTheModule()
{
    QFETCH(QString, module);
    QFETCH(QString, command);
    QFETCH(bool, yes);
    QFETCH(QStringList, boxes);
    QFETCH(QString, flashBank);
    QFETCH(QString, flashCatalogue);

    const QByteArray erased(BankSize, char(0xFF));
    if (module == "readFails")
        f->rig.answerAt(CodeFlashRead, 0, SimulatedModule::Answer::nack());
    else if (module == "bankErased")
        f->memories().setProgramImage(erased + ModuleCatalogue);
    else if (module == "catalogueErased")
        f->memories().setProgramImage(ModuleBank + erased);
    else if (module == "bothErased")
        f->memories().setProgramImage(erased + erased);
    else
        f->memories().setProgramImage(damagedBank(ModuleBank) + brokenCatalogue(ModuleCatalogue));
    const QByteArray before = f->memories().programImage();
    f->clearSent();

    const QString descriptorFile = dir.filePath("voices.txt");
    {
        QFile d(descriptorFile);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(descriptor("Txt", 6, 4));
    }
    if (command == "factory")
        f->prompts.questionAnswers << true;   // "Reset Wavetable"
    f->prompts.questionAnswers << yes;
    f->prompts.fileAnswers << descriptorFile;
    const QHash<QString, QString> commands = {
        {"save", "saveProgramsToModule"}, {"factory", "loadWavetableFactory"}, {"descriptor", "loadWavetableFromFile"}};
    BankCommands::trigger(*f, commands[command]);

    QCOMPARE(f->prompts.summary(), boxes);
    QVERIFY(f->window().isEnabled());

    const QByteArray after = f->memories().programImage();
    if (flashBank == "before") {
        QCOMPARE(after, before);
        QVERIFY(f->module().commands(CodeErase).isEmpty());
        return;
    }
    const QByteArray bankHalf = after.left(BankSize);
    QVERIFY(headerAndChecksumValid(bankHalf));
    const QHash<QString, QByteArray> banks = {
        {"editor", EditorBank}, {"startup", StartUpBank}, {"module", ModuleBank}};
    QCOMPARE(body(bankHalf), body(banks[flashBank]));
    const QHash<QString, std::function<QByteArray()>> catalogues = {
        {"module", [] { return ModuleCatalogue; }},
        {"startup", [] { return StartUpCatalogue; }},
        {"factory", factoryCatalogue},
        {"module+txt", moduleCatalogueWithDescriptor},
        {"startup+txt", startUpCatalogueWithDescriptor},
    };
    QCOMPARE(after.mid(BankSize), catalogues[flashCatalogue]());
    QVERIFY(catalogueValid(after.mid(BankSize)));
    // What the module holds is what the window holds.
    QCOMPARE(after, programsFlash() + wavetable());
}

void TestBankCommands::brokenCatalogueIsNeverStored_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("Save Programs") << "saveProgramsToModule" << QStringList{WInvalid};
    QTest::newRow("Init Programs") << "initAllPrograms" << QStringList{QInitAll, WInvalid};
    QTest::newRow("Load Factory Programs") << "loadFactoryPrograms" << QStringList{WInvalid, WNotStored};
    QTest::newRow("Load Programs From File") << "loadProgramsFromDisk"
                                             << QStringList{OpenPrograms, WInvalid, WNotStored};
    QTest::newRow("Load Wavetable") << "loadWavetableFromFile" << QStringList{OpenDescriptor, WInvalid};
}

void TestBankCommands::brokenCatalogueIsNeverStored()
{
    QFETCH(QString, command);
    QFETCH(QStringList, boxes);

    // Both images read from the module, then the catalogue in memory is
    // broken (no command of the editor leaves it so: this is the last gate).
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    setWavetable(brokenCatalogue(ModuleCatalogue));
    const QByteArray before = f->memories().programImage();
    f->clearSent();

    runCommand(command);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(f->prompts.summary(), boxes);
    QVERIFY(f->window().isEnabled());
    // Nothing was sent towards the flash: no erase, no write, no copy.
    QVERIFY(f->module().commands(CodeErase).isEmpty());
    QVERIFY(f->module().commands(SimulatedMemories::StmFlashWrite).isEmpty());
    QVERIFY(f->module().commands(CodeCopyToRam).isEmpty());
    QCOMPARE(f->memories().programImage(), before);
}

void TestBankCommands::descriptorLinesOutOfRangeAreSkipped()
{
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    // Good lines, and lines with a bank or program number of 128..255.
    const QByteArray text = descriptor("Txt", 6, 2)
                            + "$,0,200,6,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tPch 200\n"
                              "$,130,5,6,50,127,0,127,40,0,127,20,0,127,0,0,0,0,0,128,128,\tBank 130\n"
                              "!,1,128,279,0,\tKit 128\n"
                            + descriptor("Txt", 6, 4).mid(int(descriptor("Txt", 6, 2).size()));
    const QString descriptorFile = dir.filePath("ranges.txt");
    {
        QFile d(descriptorFile);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(text);
    }
    f->prompts.fileAnswers << descriptorFile;
    f->form().actionLoadWavetableFromDisk->trigger();
    WindowFixture::settle();

    // The good lines are added, the others skipped without a box; the
    // module's catalogue passes its check.
    QCOMPARE(f->prompts.summary(), QStringList{OpenDescriptor});
    QCOMPARE(wavetable(), moduleCatalogueWithDescriptor());
    QCOMPARE(f->memories().programImage().mid(BankSize), moduleCatalogueWithDescriptor());
    QVERIFY(catalogueValid(f->memories().programImage().mid(BankSize)));

    // The next connection reads it back.
    setWavetable(StartUpCatalogue);
    QVERIFY(f->link().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true, false, true));
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    QCOMPARE(FlashImageGuard::wavetableOrigin(), FlashImageGuard::Origin::Module);
    QCOMPARE(wavetable(), moduleCatalogueWithDescriptor());
}

void TestBankCommands::saveInterruptedThenSavedAgain()
{
    // Connected: both images read from the module.
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    const QByteArray catalogueRead = wavetable();
    QCOMPARE(catalogueRead, ModuleCatalogue);

    // The module refuses a write half way into the catalogue: 32 chunks of
    // 4096 bytes, the 24th refused.
    f->rig.answerAt(SimulatedMemories::StmFlashWrite, 24, SimulatedModule::Answer::nack());
    f->form().actionSaveProgramsToModule->trigger();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), QStringList{WFlash});
    QVERIFY(!catalogueValid(f->memories().programImage().mid(BankSize)));

    // Connected again: the bank half reads back, the catalogue half does not.
    QVERIFY(f->link().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true, false, true));
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    QCOMPARE(FlashImageGuard::programsOrigin(), FlashImageGuard::Origin::Module);
    QCOMPARE(FlashImageGuard::wavetableOrigin(), FlashImageGuard::Origin::StartUp);

    // Save Programs again: asked about the catalogue, Yes, stored.
    f->prompts.clear();
    f->prompts.questionAnswers << true;
    f->form().actionSaveProgramsToModule->trigger();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), (QStringList{QCatalogue, ISaved}));
    const QByteArray area = f->memories().programImage();
    QCOMPARE(area, programsFlash() + wavetable());
    QCOMPARE(body(area.left(BankSize)), body(EditorBank));
    QVERIFY(headerAndChecksumValid(area.left(BankSize)));
    QCOMPARE(area.mid(BankSize), catalogueRead);
    QCOMPARE(f->memories().programRam(), area.left(BankSize));
}

void TestBankCommands::questionNamesWhatYesStores_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("damaged");   // the module's half that is erased: "bank", "catalogue", "both"
    QTest::addColumn<QString>("held");      // the editor's flash image: "startup", or "earlier" (read before)
    QTest::addColumn<QString>("question");  // the guard's question, or none

    for (const QString &command : BankCommands::names()) {
        const QString kind = kindOf(command);
        for (const QString &damaged : QStringList{"bank", "catalogue", "both"}) {
            for (const QString &held : QStringList{"startup", "earlier"}) {
                const QString programs = held == "startup" ? StartedWith : ReadEarlier;
                QString question;
                if (kind == "bank" && damaged != "bank")
                    question = QCatalogue;
                else if (kind == "catalogue" && damaged != "catalogue")
                    question = bankQuestion(programs);
                else if (kind == "change")
                    question = damaged == "bank" ? bankQuestion(programs)
                               : damaged == "catalogue" ? QCatalogue : bothQuestion(programs);
                QTest::addRow("%s/%s erased/%s", qPrintable(command), qPrintable(damaged), qPrintable(held))
                    << command << damaged << held << question;
            }
        }
    }
}

void TestBankCommands::questionNamesWhatYesStores()
{
    QFETCH(QString, command);
    QFETCH(QString, damaged);
    QFETCH(QString, held);
    QFETCH(QString, question);

    // The flash image the editor holds: the one it started with, or one it
    // read from the module at an earlier connection.
    QByteArray heldBank = StartUpBank;
    if (held == "earlier") {
        f->memories().setProgramImage(EarlierBank + ModuleCatalogue);
        QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
        QVERIFY(f->link().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true, false, true));
        heldBank = EarlierBank;
    }
    QCOMPARE(body(programsFlash()), body(heldBank));
    const QByteArray erased(BankSize, char(0xFF));
    f->memories().setProgramImage((damaged == "catalogue" ? ModuleBank : erased)
                                  + (damaged == "bank" ? ModuleCatalogue : erased));
    f->prompts.questionAnswers << true << true;

    runCommand(command);
    if (QTest::currentTestFailed())
        return;

    QStringList asked;
    for (const QString &box : f->prompts.summary()) {
        if (box.startsWith("question|Module Flash|"))
            asked << box;
    }
    QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{question});
    QVERIFY(f->window().isEnabled());

    // Yes stored what the question named: the module holds the editor's
    // flash image and catalogue.
    const QByteArray after = f->memories().programImage();
    QCOMPARE(after, programsFlash() + wavetable());
    QVERIFY(headerAndChecksumValid(after.left(BankSize)));
    QVERIFY(catalogueValid(after.mid(BankSize)));
    if (question.contains("program bank")) {
        // The editor's flash image, not the programs on the pages.
        QCOMPARE(body(after.left(BankSize)), body(heldBank));
        QVERIFY(body(after.left(BankSize)) != body(BankImages::programs()));
    } else if (damaged != "catalogue") {
        // The command replaced the bank.
        QCOMPARE(body(after.left(BankSize)), body(BankImages::programs()));
    } else {
        QCOMPARE(body(after.left(BankSize)), body(kindOf(command) == "bank" ? BankImages::programs() : ModuleBank));
    }
}

void TestBankCommands::brokenCatalogueRefusedBeforeTheQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("catalogue");   // the broken catalogue in memory: "read" or "startup"

    // The wavetable commands that replace the catalogue build a sound one.
    for (const QString &command : BankCommands::names()) {
        if (kindOf(command) == "catalogue")
            continue;
        for (const QString &catalogue : QStringList{"read", "startup"})
            QTest::addRow("%s/%s", qPrintable(command), qPrintable(catalogue)) << command << catalogue;
    }
}

void TestBankCommands::brokenCatalogueRefusedBeforeTheQuestion()
{
    QFETCH(QString, command);
    QFETCH(QString, catalogue);

    const QByteArray erased(BankSize, char(0xFF));
    if (catalogue == "read") {
        // The module's bank is erased: only its catalogue was read, then
        // that catalogue was broken in memory (the last gate's case).
        f->memories().setProgramImage(erased + ModuleCatalogue);
        QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
        QCOMPARE(FlashImageGuard::wavetableOrigin(), FlashImageGuard::Origin::Module);
        setWavetable(brokenCatalogue(ModuleCatalogue));
    } else {
        // Nothing read; the module's area erased, the editor's catalogue
        // broken: Yes would store it.
        f->memories().setProgramImage(erased + erased);
        setWavetable(brokenCatalogue(StartUpCatalogue));
    }
    const QByteArray before = f->memories().programImage();
    f->prompts.questionAnswers << true << true;

    runCommand(command);
    if (QTest::currentTestFailed())
        return;

    // Told that the catalogue is damaged, never asked about the module's
    // flash first; nothing stored, no bank written or removed.
    const QStringList boxes = f->prompts.summary();
    QVERIFY2(boxes.contains(WInvalid), qPrintable(boxes.join("\n")));
    for (const QString &box : boxes)
        QVERIFY2(!box.startsWith("question|Module Flash|"), qPrintable(box));
    QVERIFY(f->module().commands(CodeErase).isEmpty());
    QCOMPARE(f->memories().programImage(), before);
    QCOMPARE(f->memories().soundbankDirectory(), twoBankDirectory());
    QVERIFY(f->window().isEnabled());
    // A catalogue the read cannot replace is refused before the read.
    if (catalogue == "read")
        QVERIFY(f->module().commands(CodeFlashRead).isEmpty());
}

QTEST_MAIN(TestBankCommands)
#include "tst_bankcommands.moc"
