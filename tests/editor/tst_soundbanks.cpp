// Sound banks from the main window against the simulated module with its
// memories: installing a ".sbk" file into the DSP flash, removing one bank or
// all of them, rereading the directory, the directory's view and its context
// menu. Sound-bank files are built by the tests from the file layout; the
// module's frames are checked byte for byte, the catalogue slot by slot.

#include <QtTest>

#include <QMenu>
#include <QRegularExpression>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <memory>

#include "bankcommands.h"
#include "bankimages.h"
#include "flashimageguard.h"
#include "modulerig.h"
#include "programs.h"
#include "qmidiutils.h"
#include "soundbanks.h"
#include "testsoundbanks.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"
#include "zorsettings.h"

namespace {

using Answer = SimulatedModule::Answer;

// Command codes the tests look for or make fail. describe() turns these ten into words; another
// code comes out as a question mark and two hex digits, which is how the read of programs and
// catalogue, 0x1E, appears in the expectations as "?1e".
constexpr uint8_t CodeErase = 0x05;
constexpr uint8_t CodeStage = 0x03;
constexpr uint8_t CodeCommit = 0x06;
constexpr uint8_t CodeWriteStart = 0x09;
constexpr uint8_t CodeData = 0x0A;
constexpr uint8_t CodeEnd = 0x0B;
constexpr uint8_t CodeNextBlock = 0x0C;
constexpr uint8_t CodeReadStart = 0x0E;
constexpr uint8_t CodeReadData = 0x28;
constexpr uint8_t CodeVariation = 0x21;

// What the module received, one word a command: "start@<address hex>",
// "data:<bytes>", "next", "end", "readstart@<address hex>",
// "read:<request hex>", "var:<payload hex>", a whole store of programs and
// catalogue (erase, then staged and committed chunks) as "store".
QString describe(const QList<SimulatedModule::Command> &commands)
{
    // One word per command in the order received, so comparing the joined text checks both what
    // was sent and its sequence. No command at all gives an empty string.
    QStringList out;
    for (const SimulatedModule::Command &c : commands) {
        // The payload's bytes in the order they travel, not a number put together from them. A
        // removal of bank 2 therefore reads "02000000", the bank in the first byte.
        const QString hex = QString::fromLatin1(c.payload.toHex());
        switch (c.code) {
        case CodeWriteStart: out << QStringLiteral("start@") + hex; break;
        case CodeData: out << QStringLiteral("data:%1").arg(c.payload.size()); break;
        case CodeNextBlock: out << QStringLiteral("next"); break;
        case CodeEnd: out << QStringLiteral("end"); break;
        case CodeReadStart: out << QStringLiteral("readstart@") + hex; break;
        case CodeReadData: out << QStringLiteral("read:") + hex; break;
        case CodeVariation: out << QStringLiteral("var:") + hex; break;
        case CodeErase: out << QStringLiteral("erase"); break;
        case CodeStage: out << QStringLiteral("stage"); break;
        case CodeCommit: out << QStringLiteral("commit"); break;
        default: out << QStringLiteral("?%1").arg(c.code, 2, 16, QLatin1Char('0'));
        }
    }
    // The number of chunks in a store, and of frames in a read of the flash images, is folded away
    // so that expectations do not depend on it: "erase stage commit stage commit" becomes "store".
    // The pattern needs at least one full stage and commit pair, so an erase that nothing follows
    // stays visible as "erase", and a stage without its commit is left over after "store".
    return out.join(QLatin1Char(' '))
        .replace(QRegularExpression(QStringLiteral("erase( stage commit)+")), QStringLiteral("store"))
        .replace(QRegularExpression(QStringLiteral("\\?1e( \\?1e)+")), QStringLiteral("?1e"));
}

// The complete exchange of one directory read. The request's bytes c0 01 00 00, lowest first, are
// 0x1C0 = 448, the size of 16 entries of 28 bytes.
const QString DirectoryRead = QStringLiteral("readstart@00000400 read:c0010000 end");

// One directory entry from the record's layout.
QByteArray entry(const QByteArray &id, const QByteArray &name, uint16_t size = 0x10, uint16_t ram = 0,
                 uint16_t flash = 0, uint16_t pcmIn = 0, uint16_t pcmOut = 0)
{
    // An entry is 28 bytes: 2 for the id, five 16-bit numbers, 16 for the name. A shorter id is
    // filled with zeros and a longer one cut, so the entries after it keep their place.
    QByteArray e = id.left(2).leftJustified(2, '\0');
    // Low byte first: 0x0FFF is written as FF 0F. The order here is the record's, with the pages
    // before the PCM numbers; the view's columns show the PCM numbers first.
    for (uint16_t v : {size, ram, flash, pcmIn, pcmOut}) {
        e += char(v & 0xFF);
        e += char(v >> 8);
    }
    // A name of 16 characters fills the field and leaves no closing zero, so a reader has to stop
    // at the field's end as well as at a zero byte.
    return e + name.left(16).leftJustified(16, '\0');
}

// The factory bank and `names` installed after it, their images in the
// module's sound-bank area.
QByteArray directoryOf(const QList<QByteArray> &names)
{
    // Entry 0 is always the factory bank, so the first of `names` is entry 1 and the number of
    // entries in use is one more than the number of names.
    QByteArray d = entry("GM", "Factory", 0x2000, 0, 0x40, 0, 0x0FFF);
    // Each bank gets its own id, pages and PCM range. The first has id S1, flash page 0x800, RAM
    // page 0 and PCM 0x1000 to 0x10FF; the second S2, 0x810, 0x10 and 0x1100 to 0x11FF.
    for (int i = 0; i < names.size(); ++i) {
        const uint16_t page = uint16_t(0x800 + 0x10 * i);
        d += entry(QByteArray("S") + char('1' + i), names[i], 0x40, uint16_t(page - 0x800), page,
                   uint16_t(0x1000 + 0x100 * i), uint16_t(0x10FF + 0x100 * i));
    }
    // The entries not in use are zeros. At most 15 names fit: with the factory bank they make 16
    // entries of 28 bytes, 448 in all, and a longer list would not be cut here.
    return d.leftJustified(448, '\0');
}

// Returns a copy of the bytes, so a value taken before a command still holds the old directory
// after the command has changed the global one.
QByteArray directoryInMemory()
{
    return QByteArray(reinterpret_cast<const char *>(gSoundbankDir), int(sizeof(gSoundbankDir)));
}

// Copies as many bytes as the global directory has, so `d` must not be shorter; the callers fill
// it up to 448. The view does not follow by itself: a test calls updateSoundbankModel()
// afterwards.
void setDirectoryInMemory(const QByteArray &d)
{
    std::memcpy(gSoundbankDir, d.constData(), sizeof(gSoundbankDir));
}

// The whole catalogue as raw bytes, slots not in use included. Two catalogues are equal only if
// those bytes agree too, which is why the helpers below clear memory before they fill it. The
// result is a copy.
QByteArray catalogueBytes(const TGmWavetable &w = gWavetable)
{
    return QByteArray(reinterpret_cast<const char *>(&w), int(sizeof(TGmWavetable)));
}

// Appends one voice to a family of `w`, as the catalogue records it.
void addVoice(TGmWavetable &w, int family, const QByteArray &name, uint8_t bank, uint8_t pch, uint8_t sbk,
              uint8_t familyByte)
{
    // The voice goes into the first free slot, the one the family's count points at, and the count
    // is raised at the end. The family must have room left; this is not checked.
    TGmFamily &f = w.families[family];
    TGmVoice &v = f.voices[f.count];
    // Clearing the slot first leaves the rest of a short name at zero, so that a comparison byte
    // by byte with the editor's catalogue can hold.
    std::memset(&v, 0, sizeof v);
    // At most 14 characters of the name are kept.
    std::memcpy(v.name, name.constData(), size_t(std::min<int>(int(name.size()), 14)));
    v.family = familyByte;
    // The slot number at the time of adding: the third voice of a family gets 2. It is not tied to
    // the slot for good, as remove() shows, where voices move down and keep their old number.
    v.num = uint8_t(f.count);
    v.bank = bank;
    v.pch = pch;
    v.sbk = sbk;
    ++f.count;
}

// The usual case: the family byte in the record is the family's index, except for a drum set,
// which carries 0.
void addVoice(TGmWavetable &w, int family, const QByteArray &name, uint8_t bank, uint8_t pch, uint8_t sbk)
{
    addVoice(w, family, name, bank, pch, sbk, uint8_t(family == GM_DRUM_FAMILY ? 0 : family));
}

// A catalogue with the family names, two built-in voices and, for each bank
// 1..banks, one piano and one string voice of that bank.
void setCatalogue(int banks)
{
    // Clearing the catalogue wipes the family names as well, so initFamilyNames() has to come
    // after it.
    std::memset(&gWavetable, 0, sizeof gWavetable);
    initFamilyNames();
    addVoice(gWavetable, 0, "Grand", 0, 0, 0);
    addVoice(gWavetable, 5, "Violin", 0, 40, 0);
    for (int b = 1; b <= banks; ++b) {
        // The voice's bank byte is 10 more than the number of its sound bank, so the two fields
        // cannot be mixed up unnoticed: the piano of sound bank 2 has bank 12 and sbk 2. The piano
        // and string voices also differ in pch, 1 and 2.
        addVoice(gWavetable, 0, "Piano of " + QByteArray::number(b), uint8_t(10 + b), 1, uint8_t(b));
        addVoice(gWavetable, 5, "Strings of " + QByteArray::number(b), uint8_t(10 + b), 2, uint8_t(b));
    }
}

// The descriptor text of a test bank: a piano, a string voice and a drum set.
QByteArray bankDescriptor(int bank)
{
    // The comment line at the start must yield no voice: withNewVoices() expects exactly the three
    // that follow it.
    return "# descriptor of a test bank\r\n" + TestSoundbank::voiceLine(bank, 1, 0, "New Piano")
           + TestSoundbank::voiceLine(bank, 2, 5, "New Strings") + TestSoundbank::drumLine(0, 40, "New Kit");
}

// `catalogue` with the voices of bankDescriptor(bank) appended as bank sbk.
TGmWavetable withNewVoices(const TGmWavetable &catalogue, int bank, uint8_t sbk)
{
    // Works on a copy and leaves `catalogue` alone, so a test can keep its picture of the state
    // before a command and derive the expected one from it. The drum set gets bank 0 and pch 40,
    // whatever `bank` is, just as its descriptor line says.
    TGmWavetable w = catalogue;
    addVoice(w, 0, "New Piano", uint8_t(bank), 1, sbk);
    addVoice(w, 5, "New Strings", uint8_t(bank), 2, sbk);
    addVoice(w, GM_DRUM_FAMILY, "New Kit", 0, 40, sbk);
    return w;
}

QStringList rowsOf(QAbstractItemModel *model)
{
    // Only top-level rows are listed, their cells joined by a bar. A null model gives an empty
    // list rather than a crash, so the comparison that follows reports the difference.
    QStringList rows;
    for (int r = 0; model && r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Carries out the deletions requested with deleteLater() at once.
// QCoreApplication::processEvents() does not deliver them, so without this call a check that a
// dialog, menu or old model is gone could still find it.
void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test runs init() and cleanup() around every test and every row of its data; a slot ending in
// _data supplies the rows for the test of the same name. The fixture is not built in init(): a
// test first calls setUp() or setUpWith(), then queues answers for the boxes to come, triggers the
// command, and compares the boxes, the commands received and the state of editor and module.
class TestSoundbanks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modelCells();
    void modelWithoutNamedEntries();
    void modelReplacedAtEveryRebuild();
    void erasedEntriesAreFree_data();
    void erasedEntriesAreFree();

    void install_data();
    void install();
    void installRefusedBeforeTheModule_data();
    void installRefusedBeforeTheModule();
    void duplicateRefusedWithoutFrame();
    void fullDirectoryRefused();
    void failedWriteChangesNoCatalogue_data();
    void failedWriteChangesNoCatalogue();
    void failedStoreAfterInstall();
    void catalogueNeverReadIsReadBeforeTheChange();
    void catalogueThatCannotBeReadStopsTheInstall();
    void installOnABlankModule_data();
    void installOnABlankModule();
    void descriptorLinesOutOfRangeAreSkipped();
    void brokenCatalogueStopsBeforeTheModule_data();
    void brokenCatalogueStopsBeforeTheModule();

    void remove_data();
    void remove();
    void removeWithNameShownAsPlainText();
    void failedRemovalChangesNoCatalogue();
    void removalReportsSuccessOnlyWhenEveryStepSucceeded_data();
    void removalReportsSuccessOnlyWhenEveryStepSucceeded();
    void removeAll();
    void removeAllNo();
    void failedRemoveAll();

    void reload();
    void failedReloadReportsNoSuccess();

    void contextMenu_data();
    void contextMenu();
    void contextMenuOfAnotherSender();
    void buttonsAndActionsReachTheSlots();
    void withoutModuleTheUserIsTold_data();
    void withoutModuleTheUserIsTold();

private:
    // Builds the fixture: the module's directory holds the factory bank and
    // `installed`, the editor's directory and catalogue match it.
    void setUp(const QList<QByteArray> &installed);
    // The same with the module's directory as `directory` and the voices
    // of `banks` banks after the factory bank in the catalogue.
    void setUpWith(const QByteArray &directory, int banks);
    QString writeBank(const TestSoundbank &bank, const QString &fileName = QStringLiteral("bank.sbk"));
    // The window's enabled state and the progress dialog at every command.
    void watchBusy();

    // Window, link and simulated module of the current test. Replaced by each setUp(), so
    // references into it must be taken after that call.
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<QTemporaryDir> dir;
    // Filled by the handler that watchBusy() connects, one value in each list for every command
    // the module receives, so equal positions belong to the same command.
    QList<bool> enabledAtCommands;
    QList<bool> progressAtCommands;
};

// One test object serves all tests, so what the last one recorded has to be emptied here.
void TestSoundbanks::init()
{
    dir = std::make_unique<QTemporaryDir>();
    enabledAtCommands.clear();
    progressAtCommands.clear();
}

// The window goes first, then whatever it left for later deletion, so that nothing of this test is
// still pending when the next one counts objects. The folder with the bank files goes last.
void TestSoundbanks::cleanup()
{
    f.reset();
    deleteLaterNow();
    dir.reset();
}

// The number of names is also the number of banks with voices: {"First", "Second"} gives three
// directory entries and the voices of banks 1 and 2.
void TestSoundbanks::setUp(const QList<QByteArray> &installed)
{
    setUpWith(directoryOf(installed), int(installed.size()));
}

void TestSoundbanks::setUpWith(const QByteArray &directory, int banks)
{
    // The old fixture has to be gone before the new one is made: the assignment below would
    // construct the second while the first still exists.
    f.reset();
    // The directory is a global and still holds the entries of the test before; the window is
    // built over an empty one.
    setDirectoryInMemory(QByteArray(448, '\0'));
    f = std::make_unique<WindowFixture>();
    f->memories().setSoundbankDirectory(directory);
    setDirectoryInMemory(directory);
    setCatalogue(banks);
    initAllPrograms();
    setCurrentProgram(5);
    // Programs and catalogue as the connection leaves them: read from the
    // module's flash.
    f->memories().setProgramImage(
        QByteArray(reinterpret_cast<const char *>(&gProgramsFlash), int(sizeof(TPrograms))) + catalogueBytes());
    // Without these marks an install reads the module's flash images first and "?1e" would precede
    // the commands each test expects. Tests of that read call FlashImageGuard::reset() after
    // setUp().
    FlashImageGuard::markProgramsRead();
    FlashImageGuard::markWavetableRead();
    // The directory was written straight into memory, past the window, so the view has to be told.
    f->window().updateSoundbankModel();
    // Commands and waits belonging to the set-up must not count as those of the command under
    // test.
    f->clearSent();
    f->rig.time.clear();
}

// The file lives in the test's temporary folder. A test that needs two banks gives the second a
// name of its own, as failedWriteChangesNoCatalogue() does with "next.sbk".
QString TestSoundbanks::writeBank(const TestSoundbank &bank, const QString &fileName)
{
    const QString path = dir->filePath(fileName);
    bank.write(path);
    return path;
}

// Call it after setUp(): the connection is to the module of the current fixture and is lost when
// that is replaced. The state is sampled while a command arrives, which is the only way to see
// that the window was disabled in between, as it is enabled again when the command returns.
void TestSoundbanks::watchBusy()
{
    connect(&f->module(), &SimulatedModule::commandReceived, this, [this](const SimulatedModule::Command &) {
        enabledAtCommands << f->window().isEnabled();
        QProgressDialog *progress = f->window().findChild<QProgressDialog *>();
        // No progress dialog at all counts as not visible.
        progressAtCommands << (progress && progress->isVisible());
    });
}

// ---------------------------------------------------------------- the model

void TestSoundbanks::modelCells()
{
    setUp({});
    QByteArray d = entry("GM", "Factory", 0x2000, 0x0000, 0x0040, 0x0000, 0x0FFF);
    // Traced through the record, the size stays decimal as 1234, the PCM numbers become "1000" and
    // "1a2b", and the pages "abcd" and "800".
    d += entry("Sa", "Strings", 1234, 0xABCD, 0x0800, 0x1000, 0x1A2B);
    // The name takes all 16 bytes with no zero after it, so reading past the field would add the
    // next entry's id to it. 0x00F0 and 0x000F show that leading zeros are dropped.
    d += entry("Zz", "Full Sixteen Chr", 7, 0x0010, 0xFFFF, 0x00F0, 0x000F);
    // An empty entry in the middle: the next one must still be shown with index 4, its place in
    // the directory, although it is only the fourth row.
    d += entry("", "", 0, 0, 0, 0, 0);
    // The byte 0xE9 has to appear as an accented e, so id and name are read as Latin-1; taken as
    // UTF-8 the single byte would not be valid.
    d += entry("Q\xe9", "Caf\xe9\0ignored", 9, 1, 2, 3, 4);
    setDirectoryInMemory(d.leftJustified(448, '\0'));
    f->window().updateSoundbankModel();

    auto *model = qobject_cast<QStandardItemModel *>(f->form().soundbankTreeView->model());
    QVERIFY(model);
    // A view does not take ownership of the model it is given, so the window must be the parent
    // for the model to be freed with it.
    QCOMPARE(model->parent(), &f->window());
    QCOMPARE(model->columnCount(), 8);
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Idx", "Name", "Id", "Size", "PCM In", "PCM Out", "RAM Page", "Flash Page"}));
    // Decimal index and size, lower-case hexadecimal pages and PCM numbers
    // without prefix or leading zeros; entry 3 has no name and no row.
    QCOMPARE(rowsOf(model), QStringList({
                                "0|Factory|GM|8192|0|fff|0|40",
                                "1|Strings|Sa|1234|1000|1a2b|abcd|800",
                                "2|Full Sixteen Chr|Zz|7|f0|f|10|ffff",
                                QStringLiteral("4|Caf\u00e9|Q\u00e9|9|3|4|1|2"),
                            }));
}

// Being in use depends on the name alone: these entries have ids and sizes but no names, so no row
// appears. The columns and their headers must be there all the same.
void TestSoundbanks::modelWithoutNamedEntries()
{
    setUp({});
    QByteArray d = entry("GM", "", 0x2000) + entry("S1", "");
    setDirectoryInMemory(d.leftJustified(448, '\0'));
    f->window().updateSoundbankModel();
    QAbstractItemModel *model = f->form().soundbankTreeView->model();
    QVERIFY(model);
    QCOMPARE(model->columnCount(), 8);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Flash Page"));
}

void TestSoundbanks::modelReplacedAtEveryRebuild()
{
    setUp({"One"});
    QTreeView *view = f->form().soundbankTreeView;
    // The pointer turns null by itself when the model is destroyed, which the check after the
    // rebuilds relies on.
    QPointer<QAbstractItemModel> old = view->model();
    QVERIFY(old);
    // The set-up has rebuilt the view as well; its leftovers must be gone before the objects are
    // counted, or the counts to compare with would be too high.
    deleteLaterNow();
    const int models = int(f->window().findChildren<QStandardItemModel *>().size());
    // A view makes a new selection model for each model it is given and does not delete the one
    // before. If the rebuild did not do that, twenty rounds would leave twenty of them.
    const int selectionModels = int(view->findChildren<QItemSelectionModel *>().size());
    for (int i = 0; i < 20; ++i)
        f->window().updateSoundbankModel();
    deleteLaterNow();
    // The old model is gone, and so are the selection models of the old ones.
    QVERIFY(old.isNull());
    QCOMPARE(int(f->window().findChildren<QStandardItemModel *>().size()), models);
    QCOMPARE(int(view->findChildren<QItemSelectionModel *>().size()), selectionModels);
    QCOMPARE(view->model()->parent(), &f->window());
    QCOMPARE(rowsOf(view->model()).size(), 2);
}

// `number` and `entry` differ only where no entry is in use: the count is then 0 and so is the
// number given to the voices, while the simulated module still puts the bank into entry 1. With
// three entries in use both are 3.
void TestSoundbanks::erasedEntriesAreFree_data()
{
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<int>("banks");          // voices of banks 1..banks in the catalogue
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("installed");      // the installed count
    QTest::addColumn<int>("number");         // the sound-bank number of the new bank's voices
    QTest::addColumn<int>("entry");          // the module's entry for the new bank

    // Cut to its 84 bytes in use, so that the rows below can fill the rest of the 448 with either
    // 0xFF or zeros and expect the same result from both.
    const QByteArray three = directoryOf({"First", "Second"}).left(3 * 28);
    const QStringList threeRows{"0|Factory|GM|8192|0|fff|0|40", "1|First|S1|64|1000|10ff|0|800",
                                "2|Second|S2|64|1100|11ff|10|810"};
    // Erased flash reads 0xFF: such an entry is free, as a zeroed one is.
    QTest::newRow("erased directory") << QByteArray(448, char(0xFF)) << 0 << QStringList() << 0 << 0 << 1;
    QTest::newRow("empty directory") << QByteArray(448, '\0') << 0 << QStringList() << 0 << 0 << 1;
    QTest::newRow("three banks, the rest erased")
        << three + QByteArray(448 - three.size(), char(0xFF)) << 2 << threeRows << 3 << 3 << 3;
    QTest::newRow("three banks, the rest empty")
        << three.leftJustified(448, '\0') << 2 << threeRows << 3 << 3 << 3;
}

void TestSoundbanks::erasedEntriesAreFree()
{
    QFETCH(QByteArray, directory);
    QFETCH(int, banks);
    QFETCH(QStringList, rows);
    QFETCH(int, installed);
    QFETCH(int, number);
    QFETCH(int, entry);

    setUpWith(directory, banks);

    // The view lists the banks in use only, and only they count; the
    // directory in memory keeps the module's bytes.
    QCOMPARE(rowsOf(f->form().soundbankTreeView->model()), rows);
    QCOMPARE(int(installedSoundbankCount()), installed);
    // Treating 0xFF entries as free must not rewrite them: the bytes stay as the module sent them.
    QCOMPARE(directoryInMemory(), directory);

    // An installation numbers the new voices with that count.
    const TGmWavetable before = gWavetable;
    f->prompts.fileAnswers << writeBank(TestSoundbank("Brand New Bank", 3000, bankDescriptor(20)));
    QVERIFY(BankCommands::trigger(*f, "addSoundbank"));

    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Soundbank|(*.sbk)"}));
    // 3000 bytes fit into one chunk, so a single data command lies between start and end. The
    // flash images were marked as read, hence no read before the start.
    QCOMPARE(describe(f->sent()), QStringLiteral("start@00000000 data:3000 end store ") + DirectoryRead);
    QCOMPARE(f->memories().soundbankEntryName(entry), QByteArray("Brand New Bank"));
    QCOMPARE(catalogueBytes(), catalogueBytes(withNewVoices(before, 20, uint8_t(number))));
    QCOMPARE(f->memories().programImage().mid(65536), catalogueBytes());
    QCOMPARE(directoryInMemory(), f->memories().soundbankDirectory());
    // The rows shown before must be unchanged and one new row follows them. It begins with the
    // module's entry index: on a blank directory the only row starts with 1, since entry 0 has no
    // name.
    const QStringList after = rowsOf(f->form().soundbankTreeView->model());
    QCOMPARE(after.mid(0, rows.size()), rows);
    QCOMPARE(after.size(), rows.size() + 1);
    QVERIFY2(after.last().startsWith(QStringLiteral("%1|Brand New Bank|S").arg(entry)), qPrintable(after.last()));
}

// ---------------------------------------------------------------- installation

void TestSoundbanks::install_data()
{
    QTest::addColumn<QList<QByteArray>>("installed");
    QTest::addColumn<uint>("imageSize");
    QTest::addColumn<QString>("transfer");

    // The chunks are 32768 bytes, four of them making 131072, which is 128 KB. Of 140000 bytes
    // that leaves 140000 - 131072 = 8928 for the chunk after the next-block command.
    const QString large = QStringLiteral("start@00000000 data:32768 data:32768 data:32768 data:32768 next "
                                         "data:8928 end");
    // 140000 bytes: four chunks fill the first 128 KB block, the next-block
    // command, then the rest.
    QTest::newRow("over 128 KB, factory bank only: bank 1") << QList<QByteArray>{} << 140000u << large;
    // The next-block command belongs in front of further data, not behind a full block: here the
    // fourth chunk is the last and the end follows directly.
    QTest::newRow("exactly 128 KB: no next-block command")
        << QList<QByteArray>{} << 131072u
        << QStringLiteral("start@00000000 data:32768 data:32768 data:32768 data:32768 end");
    QTest::newRow("four entries in use: bank 4")
        << QList<QByteArray>{"First", "Second", "Third"} << 5000u << QStringLiteral("start@00000000 data:5000 end");
}

void TestSoundbanks::install()
{
    QFETCH(QList<QByteArray>, installed);
    QFETCH(uint, imageSize);
    QFETCH(QString, transfer);

    setUp(installed);
    // Entry 0 is the factory bank, so the new bank's number is one more than the count of
    // installed ones: with three installed it becomes 4.
    const uint8_t number = uint8_t(installed.size() + 1);
    const TGmWavetable before = gWavetable;
    TestSoundbank bank("Brand New Bank", imageSize, bankDescriptor(20));
    const QString path = writeBank(bank);
    f->prompts.fileAnswers << path;
    watchBusy();
    QSignalSpy texts(&f->window(), &ZorForm::infoMessage);
    // Has to be read before the command, which moves the search path to the folder of the chosen
    // file. The dialog must have opened in the old folder.
    const QString startFolder = lastSearchDirectory();

    f->window().addSoundbank();
    WindowFixture::settle();
    deleteLaterNow();

    // The file dialog, then no box at all.
    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Soundbank|(*.sbk)"}));
    QCOMPARE(f->prompts.shown.first().dir, startFolder);
    QCOMPARE(ZorSettings::searchPath(), QFileInfo(path).absolutePath());

    // The bank image streamed to address 0, the end awaited up to 60 s; then
    // programs and catalogue stored, the directory read back, nothing else.
    QCOMPARE(describe(f->sent()), transfer + QStringLiteral(" store ") + DirectoryRead);
    const QList<int> waits = f->rig.time.replyWaits();
    // The commands between start and end. For 140000 bytes these are five data and one next-block,
    // 6 in all: with the start that makes 7 waits of 5000 ms, followed by the 60000 ms for the
    // end, 8 entries compared.
    const int dataFrames = int(transfer.count(QStringLiteral("data:")) + transfer.count(QStringLiteral("next")));
    QCOMPARE(waits.mid(0, dataFrames + 2), QList<int>(dataFrames + 1, 5000) << 60000);

    // The module installed the bank: its image in the DSP flash, its name in
    // the next directory entry; the editor's directory is the module's.
    QCOMPARE(f->memories().soundbankEntryName(number), QByteArray("Brand New Bank"));
    // The address comes from the module's own entry, so the image is looked for where the
    // directory says it is.
    const uint32_t at = f->memories().soundbankImageAddress(number);
    QCOMPARE(f->memories().dspAt(at, imageSize), bank.image());
    QCOMPARE(directoryInMemory(), f->memories().soundbankDirectory());
    QCOMPARE(int(installedSoundbankCount()), int(number) + 1);

    // The bank's voices carry its number, in memory and in the module.
    QCOMPARE(catalogueBytes(), catalogueBytes(withNewVoices(before, 20, number)));
    QCOMPARE(f->memories().programImage().mid(65536), catalogueBytes());

    // The view shows the new entry.
    QStringList rows = rowsOf(f->form().soundbankTreeView->model());
    QCOMPARE(rows.size(), int(number) + 1);
    QVERIFY(rows.last().startsWith(QStringLiteral("%1|Brand New Bank|S").arg(number)));

    // Busy meanwhile, with the progress dialog and its step text; afterwards
    // enabled, the dialog closed.
    QVERIFY(!enabledAtCommands.isEmpty());
    QCOMPARE(enabledAtCommands, QList<bool>(enabledAtCommands.size(), false));
    // The progress dialog is only required while the bank is transferred: start, data, next-block
    // and end. Nothing is claimed here about the store and the directory read after them.
    QCOMPARE(progressAtCommands.mid(0, dataFrames + 2), QList<bool>(dataFrames + 2, true));
    QVERIFY(f->window().isEnabled());
    QVERIFY(!f->window().findChild<QProgressDialog *>());
    QVERIFY(texts.contains(QVariantList{QStringLiteral("Writing Soundbank")}));
}

void TestSoundbanks::installRefusedBeforeTheModule_data()
{
    // `warning` is the box expected after the file dialog; empty means that no further box may
    // appear.
    QTest::addColumn<QString>("file");         // "bank", "raw", "none", "folder", "missing"
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<qlonglong>("words");      // N of a "bank" file; -1 as its image
    QTest::addColumn<int>("descriptorSize");
    QTest::addColumn<QString>("warning");

    const QString header = QStringLiteral("warning|Warning|Cannot read Soundbank header");
    const QString descriptor = QStringLiteral("warning|Warning|Cannot read Soundbank Descriptor");
    QTest::newRow("dialog cancelled") << "none" << QByteArray() << qlonglong(-1) << 0 << QString();
    // A file that does not exist ends the command as quietly as a cancelled dialog, whereas the
    // folder in the next row brings a warning.
    QTest::newRow("file gone") << "missing" << QByteArray() << qlonglong(-1) << 0 << QString();
    QTest::newRow("a folder") << "folder" << QByteArray() << qlonglong(-1) << 0
                              << QStringLiteral("warning|Warning|Cannot read Soundbank file");
    QTest::newRow("shorter than 16 bytes") << "raw" << QByteArray("Bank") << qlonglong(-1) << 0 << header;
    QTest::newRow("not a bank") << "raw" << QByteArray(600, 'x') << qlonglong(-1) << 0 << header;
    // Files that end before the end of their name, its bytes zero as far as
    // they go: such a name would read as that of a free entry.
    const QByteArray shortHeader = QByteArray("Bank") + QByteArray("\x01\0\0\0\xc8\0\0\0", 8);
    QTest::newRow("100 bytes") << "raw" << shortHeader.leftJustified(100, '\0') << qlonglong(-1) << 0 << header;
    QTest::newRow("459 bytes") << "raw" << shortHeader.leftJustified(459, '\0') << qlonglong(-1) << 0 << header;
    QTest::newRow("ends at 2 x N") << "bank" << QByteArray() << qlonglong(-1) << 0 << descriptor;
    // N counts words of two bytes. The file has an image of 4000 bytes and 100 bytes of
    // descriptor, but N = 3000 places the descriptor at 6000.
    QTest::newRow("ends before 2 x N") << "bank" << QByteArray() << qlonglong(3000) << 100 << descriptor;
    QTest::newRow("descriptor of 16382 bytes") << "bank" << QByteArray() << qlonglong(-1) << 16382 << descriptor;
    // Doubling 0x80000000 + 2000 gives 4000 once the result is cut to 32 bits, exactly the end of
    // the image. The position would look right, so the product has to be formed or checked in a
    // wider type for the file to be refused.
    QTest::newRow("2 x N wraps") << "bank" << QByteArray() << qlonglong(0x80000000u + 2000) << 100 << descriptor;
    QTest::newRow("N of 0") << "bank" << QByteArray() << qlonglong(0) << 100 << descriptor;
}

void TestSoundbanks::installRefusedBeforeTheModule()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, raw);
    QFETCH(qlonglong, words);
    QFETCH(int, descriptorSize);
    QFETCH(QString, warning);

    setUp({"Installed"});
    const QByteArray catalogue = catalogueBytes();
    const QByteArray directory = directoryInMemory();
    const QByteArray moduleImage = f->memories().programImage();

    QString path = dir->filePath(QStringLiteral("refused.sbk"));
    if (file == QLatin1String("bank")) {
        TestSoundbank bank("Refused", 4000, QByteArray(descriptorSize, '#'));
        // Replaces the word count that matches the image, so the file's header and its contents
        // disagree on purpose.
        if (words >= 0)
            bank.words = uint32_t(words);
        QVERIFY(bank.write(path));
    } else if (file == QLatin1String("raw")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(raw);
    } else if (file == QLatin1String("folder")) {
        path = dir->filePath(QStringLiteral("folder.sbk"));
        QVERIFY(QDir().mkpath(path));
    }
    // With no answer queued the file dialog counts as cancelled. For "missing" the path is queued
    // although nothing was created there.
    if (file != QLatin1String("none"))
        f->prompts.fileAnswers << path;

    f->window().addSoundbank();
    WindowFixture::settle();

    QStringList expected{QStringLiteral("open|Load Soundbank|(*.sbk)")};
    if (!warning.isEmpty())
        expected << warning;
    QCOMPARE(f->prompts.summary(), expected);
    // An empty text means not a single command: the file is judged before the module hears
    // anything. The catalogue, the directory and the module's image are compared as well, since a
    // refusal must leave all of them as they were.
    QCOMPARE(describe(f->sent()), QString());
    QCOMPARE(catalogueBytes(), catalogue);
    QCOMPARE(directoryInMemory(), directory);
    QCOMPARE(f->memories().programImage(), moduleImage);
    QVERIFY(f->window().isEnabled());
}

// The refusal goes by the name in the file: "Twice" is entry 2 already, though the image and
// descriptor of the new file are its own. Entry 3 must stay free.
void TestSoundbanks::duplicateRefusedWithoutFrame()
{
    setUp({"Installed", "Twice"});
    const QByteArray catalogue = catalogueBytes();
    f->prompts.fileAnswers << writeBank(TestSoundbank("Twice", 3000, bankDescriptor(9)));

    f->window().addSoundbank();
    WindowFixture::settle();

    QCOMPARE(f->prompts.summary(),
             QStringList({"open|Load Soundbank|(*.sbk)", "warning|Warning|Soundbank already installed"}));
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(catalogueBytes(), catalogue);
    QCOMPARE(f->memories().soundbankEntryName(3), QByteArray());
}

void TestSoundbanks::fullDirectoryRefused()
{
    // Fifteen names and the factory bank fill all 16 entries.
    QList<QByteArray> names;
    for (int i = 1; i < 16; ++i)
        names << "Bank " + QByteArray::number(i);
    setUp(names);
    QCOMPARE(int(installedSoundbankCount()), 16);
    const QByteArray catalogue = catalogueBytes();
    f->prompts.fileAnswers << writeBank(TestSoundbank("Seventeenth", 3000, bankDescriptor(9)));

    f->window().addSoundbank();
    WindowFixture::settle();

    // A bank number of 16 would make the whole catalogue unreadable.
    QCOMPARE(f->prompts.summary(),
             QStringList({"open|Load Soundbank|(*.sbk)",
                          "warning|Warning|Cannot install Soundbank: all 16 Soundbank entries are in use"}));
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(catalogueBytes(), catalogue);
    QVERIFY(checkWavetable(&gWavetable));
    QVERIFY(f->window().isEnabled());
}

// `nth` counts commands of the given code only, so the first chunk of a transfer is still answered
// normally where it is 2. The bank of 70000 bytes goes out as 32768, 32768 and 4464, and
// `transfer` ends with the command that failed: nothing may follow it, not even an end.
void TestSoundbanks::failedWriteChangesNoCatalogue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("how");   // "nack", "notification", "silence"
    QTest::addColumn<QString>("transfer");

    QTest::newRow("start refused") << int(CodeWriteStart) << 1 << "nack" << QStringLiteral("start@00000000");
    QTest::newRow("second chunk refused")
        << int(CodeData) << 2 << "nack" << QStringLiteral("start@00000000 data:32768 data:32768");
    // A notification of the module arriving in the middle of the transfer
    // ends the wait for the chunk's acknowledgement.
    QTest::newRow("notification during the transfer")
        << int(CodeData) << 2 << "notification" << QStringLiteral("start@00000000 data:32768 data:32768");
    QTest::newRow("end not acknowledged")
        << int(CodeEnd) << 1 << "silence" << QStringLiteral("start@00000000 data:32768 data:32768 data:4464 end");
}

void TestSoundbanks::failedWriteChangesNoCatalogue()
{
    QFETCH(int, code);
    QFETCH(int, nth);
    QFETCH(QString, how);
    QFETCH(QString, transfer);

    setUp({"Installed"});
    const QByteArray catalogue = catalogueBytes();
    const QByteArray moduleImage = f->memories().programImage();
    const QByteArray directory = f->memories().soundbankDirectory();
    f->prompts.fileAnswers << writeBank(TestSoundbank("Never There", 70000, bankDescriptor(30)));
    // The module never sees the failing command.
    Answer failure = Answer::silence();
    // For "notification" the answer stays silence, with an Info frame sent ahead of it. That frame
    // is all the link receives, so the transfer must not take it for an acknowledgement.
    if (how == QLatin1String("nack"))
        failure = Answer::nack();
    else if (how == QLatin1String("notification"))
        failure.precededBy(SimulatedModule::frame(SimulatedModule::Info, "Flash busy"));
    f->rig.answerAt(uint8_t(code), nth, failure);
    watchBusy();

    f->window().addSoundbank();
    WindowFixture::settle();
    deleteLaterNow();

    // Warned once; nothing merged or stored, nothing read after the failed
    // transfer; the directory shown as it was.
    QCOMPARE(f->prompts.summary(),
             QStringList({"open|Load Soundbank|(*.sbk)", "warning|Warning|Cannot write to Flash"}));
    QCOMPARE(describe(f->sent()), transfer);
    QCOMPARE(catalogueBytes(), catalogue);
    QCOMPARE(f->memories().programImage(), moduleImage);
    QCOMPARE(f->memories().soundbankDirectory(), directory);
    QCOMPARE(directoryInMemory(), directory);
    QCOMPARE(rowsOf(f->form().soundbankTreeView->model()).size(), 2);
    QCOMPARE(enabledAtCommands, QList<bool>(enabledAtCommands.size(), false));
    QVERIFY(f->window().isEnabled());
    QVERIFY(!f->window().findChild<QProgressDialog *>());

    // The next installation takes the number the failed one would have had.
    f->memories().install(f->rig.module());
    // Empties the record of the first attempt, so that the summary below shows only the boxes of
    // the second.
    f->prompts.clear();
    f->prompts.fileAnswers << writeBank(TestSoundbank("Next One", 3000, bankDescriptor(31)), "next.sbk");
    f->window().addSoundbank();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Soundbank|(*.sbk)"}));
    QCOMPARE(f->memories().soundbankEntryName(2), QByteArray("Next One"));
    // The catalogue in memory already holds the second bank's voices, so the expected one is
    // rebuilt from the bytes saved at the start. The number is 2: the factory bank and "Installed"
    // take 0 and 1, and the failed attempt used none.
    TGmWavetable unchanged;
    std::memcpy(&unchanged, catalogue.constData(), sizeof unchanged);
    QCOMPARE(catalogueBytes(), catalogueBytes(withNewVoices(unchanged, 31, 2)));
}

void TestSoundbanks::failedStoreAfterInstall()
{
    setUp({});
    const TGmWavetable before = gWavetable;
    const QByteArray moduleImage = f->memories().programImage();
    f->prompts.fileAnswers << writeBank(TestSoundbank("Stored Not", 3000, bankDescriptor(7)));
    // The erase is the first command of a store, so refusing it leaves the module's programs and
    // catalogue untouched while the bank itself is already in.
    f->module().script(CodeErase, Answer::nack());

    f->window().addSoundbank();
    WindowFixture::settle();

    // The bank is in the module and its voices in the catalogue; the store
    // failed and says so, once: nothing is read after the failed transfer.
    QCOMPARE(f->prompts.summary(),
             QStringList({"open|Load Soundbank|(*.sbk)", "warning|Warning|Cannot save programs"}));
    QCOMPARE(describe(f->sent()), QStringLiteral("start@00000000 data:3000 end erase"));
    QCOMPARE(f->memories().soundbankEntryName(1), QByteArray("Stored Not"));
    QCOMPARE(catalogueBytes(), catalogueBytes(withNewVoices(before, 7, 1)));
    QCOMPARE(f->memories().programImage(), moduleImage);
    QVERIFY(f->window().isEnabled());
}

void TestSoundbanks::catalogueNeverReadIsReadBeforeTheChange()
{
    setUp({"Installed"});
    // The catalogue the module holds, kept because the one in memory is replaced just below.
    const TGmWavetable module = gWavetable;
    // The catalogue in memory is still the editor's own: the voices of the
    // new bank go onto the module's catalogue, read first.
    FlashImageGuard::reset();
    // Voices of four banks where the module has those of one: merging into the wrong catalogue
    // would give a different result.
    setCatalogue(4);
    f->prompts.fileAnswers << writeBank(TestSoundbank("After Read", 3000, bankDescriptor(8)));

    f->window().addSoundbank();
    WindowFixture::settle();

    // The read comes first, before the bank goes in.
    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Soundbank|(*.sbk)"}));
    QVERIFY(describe(f->sent()).startsWith(QStringLiteral("?1e start@00000000 data:3000 end")));
    // The result must consist of the module's voices and the new ones, with none of the four banks
    // set above. Number 2 follows the factory bank and "Installed".
    QCOMPARE(catalogueBytes(), catalogueBytes(withNewVoices(module, 8, 2)));
    QCOMPARE(f->memories().programImage().mid(65536), catalogueBytes());
}

void TestSoundbanks::catalogueThatCannotBeReadStopsTheInstall()
{
    setUp({"Installed"});
    // Forgetting that the images were read forces the read; the three banks put into memory next
    // differ from the module's one, so a partial or wrong replacement would show in the bytes.
    FlashImageGuard::reset();
    setCatalogue(3);
    const QByteArray startUp = catalogueBytes();
    const QByteArray moduleImage = f->memories().programImage();
    const QByteArray directory = f->memories().soundbankDirectory();
    // 0x1E is the command that reads the flash images. Refusing the first one ends the attempt,
    // which is why a single "?1e" is expected.
    f->module().script(0x1E, Answer::nack());
    f->prompts.fileAnswers << writeBank(TestSoundbank("Unread", 3000, bankDescriptor(8)));

    f->window().addSoundbank();
    WindowFixture::settle();
    deleteLaterNow();

    // The catalogue's read comes before the bank: it failed, so the bank is
    // not written either, and the user is told why.
    QCOMPARE(f->prompts.summary(),
             QStringList({"open|Load Soundbank|(*.sbk)",
                          "warning|Warning|Cannot read Programs & Wavetable from Flash.\nNothing was stored to the "
                          "module."}));
    QCOMPARE(describe(f->sent()), QStringLiteral("?1e"));
    QCOMPARE(f->memories().soundbankEntryName(2), QByteArray());
    QCOMPARE(f->memories().soundbankDirectory(), directory);
    QCOMPARE(catalogueBytes(), startUp);
    QCOMPARE(f->memories().programImage(), moduleImage);
    QVERIFY(f->window().isEnabled());
    QVERIFY(!f->window().findChild<QProgressDialog *>());
}

// Both answers to the question whether the editor's images may be stored over erased ones. It is
// asked before the bank is sent, so No leaves the module as it was.
void TestSoundbanks::installOnABlankModule_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestSoundbanks::installOnABlankModule()
{
    QFETCH(bool, yes);
    setUp({});
    // A fresh module: its program area erased; nothing read from it.
    f->memories().setProgramImage(QByteArray(2 * 65536, char(0xFF)));
    FlashImageGuard::reset();
    // With nothing readable in the module, the editor's own catalogue is the base the new voices
    // are added to, so it is what the result is compared with.
    const TGmWavetable before = gWavetable;
    const QByteArray erased = f->memories().programImage();
    f->prompts.fileAnswers << writeBank(TestSoundbank("On Blank", 3000, bankDescriptor(6)));
    f->prompts.questionAnswers << yes;

    f->window().addSoundbank();
    WindowFixture::settle();

    QCOMPARE(f->prompts.summary(),
             QStringList({"open|Load Soundbank|(*.sbk)",
                          "question|Module Flash|The module's program bank and voice catalogue are erased or "
                          "damaged.\nStore the initialised programs the editor started with and the editor's voice "
                          "catalogue (the voices it lists) over them?\nThe programs the window shows are not "
                          "stored: Programs > Save Programs stores them.\nPrograms > Load Factory "
                          "Programs and Wavetable > Load Factory Wavetable then restore the factory ones."}));
    QVERIFY(f->window().isEnabled());
    if (!yes) {
        // Asked before the bank: nothing was written at all.
        QCOMPARE(describe(f->sent()), QStringLiteral("?1e"));
        QCOMPARE(f->memories().soundbankEntryName(1), QByteArray());
        QCOMPARE(f->memories().programImage(), erased);
        QCOMPARE(catalogueBytes(), catalogueBytes(before));
        return;
    }
    // The bank, then the editor's images with the bank's voices.
    QCOMPARE(describe(f->sent()), QStringLiteral("?1e start@00000000 data:3000 end store ") + DirectoryRead);
    QCOMPARE(f->memories().soundbankEntryName(1), QByteArray("On Blank"));
    QCOMPARE(catalogueBytes(), catalogueBytes(withNewVoices(before, 6, 1)));
    // After Yes the module holds the programs' flash image followed by the merged catalogue, the
    // same layout setUpWith() writes.
    QCOMPARE(f->memories().programImage(),
             QByteArray(reinterpret_cast<const char *>(&gProgramsFlash), int(sizeof(TPrograms))) + catalogueBytes());
}

// A descriptor with unusable lines is still installed; only those lines are dropped, and without a
// box. The numbers 200, 130 and 140 stand for one bad value each in the bank of a voice, the pch
// of a voice and the pch of a drum set.
void TestSoundbanks::descriptorLinesOutOfRangeAreSkipped()
{
    setUp({});
    const TGmWavetable before = gWavetable;
    // The bank's descriptor with lines whose numbers the catalogue cannot
    // hold between the good ones.
    const QByteArray descriptor = "# descriptor of a test bank\r\n" + TestSoundbank::voiceLine(4, 1, 0, "New Piano")
                                  + TestSoundbank::voiceLine(200, 3, 0, "Bank 200")
                                  + TestSoundbank::voiceLine(4, 130, 5, "Pch 130")
                                  + TestSoundbank::voiceLine(4, 2, 5, "New Strings")
                                  + TestSoundbank::drumLine(1, 140, "Kit 140")
                                  + TestSoundbank::drumLine(0, 40, "New Kit");
    f->prompts.fileAnswers << writeBank(TestSoundbank("Ranges", 3000, descriptor));

    f->window().addSoundbank();
    WindowFixture::settle();

    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Soundbank|(*.sbk)"}));
    QCOMPARE(f->memories().soundbankEntryName(1), QByteArray("Ranges"));
    // Exactly the three good voices, in slots without gaps: a skipped line must not use up a slot
    // or a slot number, or the bytes would differ.
    const QByteArray expected = catalogueBytes(withNewVoices(before, 4, 1));
    QCOMPARE(catalogueBytes(), expected);
    const QByteArray stored = f->memories().programImage().mid(65536);
    QCOMPARE(stored, expected);
    QVERIFY(checkWavetable(reinterpret_cast<const TGmWavetable *>(stored.constData())));

    // The next connection reads it back.
    std::memset(&gWavetable, 0, sizeof gWavetable);
    // The catalogue in memory has just been wiped, so what is compared after this connection can
    // only have come from the module. An origin of Module means that the catalogue read was
    // accepted.
    QVERIFY(f->link().connectToModule(ModuleRig::InPort, ModuleRig::OutPort, true, false, true));
    QVERIFY(f->link().loadProgramsAndWavetableFromFlash());
    QCOMPARE(FlashImageGuard::wavetableOrigin(), FlashImageGuard::Origin::Module);
    QCOMPARE(catalogueBytes(), expected);
}

// The box in `asked` comes first in each case: the file is chosen or the question answered before
// the damaged catalogue stops the command.
void TestSoundbanks::brokenCatalogueStopsBeforeTheModule_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("asked");

    QTest::newRow("install") << "addSoundbank" << "open|Load Soundbank|(*.sbk)";
    QTest::newRow("remove") << "removeSoundbank" << "question|Remove Soundbank|Remove Soundbank First\nAre you sure?";
    QTest::newRow("remove all") << "removeAllSoundbanks"
                                << "question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?";
}

void TestSoundbanks::brokenCatalogueStopsBeforeTheModule()
{
    QFETCH(QString, command);
    QFETCH(QString, asked);

    setUp({"First", "Second"});
    // A built-in voice with bank 200: the catalogue fails its check.
    gWavetable.families[5].voices[0].bank = 200;
    const QByteArray catalogue = catalogueBytes();
    const QByteArray moduleImage = f->memories().programImage();
    const QByteArray directory = f->memories().soundbankDirectory();
    // Both kinds of answer are queued whatever the command; it takes the one it asks for and
    // leaves the other.
    f->prompts.fileAnswers << writeBank(TestSoundbank("Never", 3000, bankDescriptor(8)));
    f->prompts.questionAnswers << true;

    QVERIFY(BankCommands::trigger(*f, command));
    deleteLaterNow();

    QCOMPARE(f->prompts.summary(),
             QStringList({asked, "warning|Warning|The editor's voice catalogue is damaged: it holds numbers out of "
                                 "range.\nNothing was stored to the module.\nWavetable > Load Factory Wavetable "
                                 "rebuilds it."}));
    // Nothing reached the module: no bank written or removed, no store.
    QCOMPARE(describe(f->sent()), QString());
    QCOMPARE(f->memories().soundbankDirectory(), directory);
    QCOMPARE(f->memories().programImage(), moduleImage);
    QCOMPARE(catalogueBytes(), catalogue);
    QVERIFY(f->window().isEnabled());
    QVERIFY(!f->window().findChild<QProgressDialog *>());
}

// ---------------------------------------------------------------- removal

void TestSoundbanks::remove_data()
{
    QTest::addColumn<QString>("select");   // "none", "row", "child", "other model", "row 16"
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QString>("sent");

    QTest::newRow("no selection") << "none" << -1 << false
                                  << QStringList{"warning|Warning|Select a valid Soundbank"} << QString();
    QTest::newRow("a child row") << "child" << 1 << false
                                 << QStringList{"warning|Warning|Select a valid Soundbank"} << QString();
    QTest::newRow("not the sound-bank model") << "other model" << 1 << false << QStringList{} << QString();
    QTest::newRow("row above 15") << "row 16" << 16 << false << QStringList{} << QString();
    QTest::newRow("entry 0") << "row" << 0 << false
                             << QStringList{"warning|Warning|Cannot remove Factory Soundbank"} << QString();
    QTest::newRow("No") << "row" << 2 << false
                        << QStringList{"question|Remove Soundbank|Remove Soundbank Second\nAre you sure?"}
                        << QString();
    // A removal is a start and an end with no data between them, the bank number in the first byte
    // of the address: 02 for entry 2. An installation sends zeros there and removing all banks
    // sends ffff0000.
    QTest::newRow("Yes, row 2 of 4")
        << "row" << 2 << true
        << QStringList{"question|Remove Soundbank|Remove Soundbank Second\nAre you sure?",
                       "information|Info|Operation succesful"}
        << QStringLiteral("start@02000000 end store ") + DirectoryRead + QStringLiteral(" var:140505");
}

void TestSoundbanks::remove()
{
    QFETCH(QString, select);
    QFETCH(int, row);
    QFETCH(bool, answer);
    QFETCH(QStringList, prompts);
    QFETCH(QString, sent);

    setUp({"First", "Second", "Third"});
    const QByteArray catalogue = catalogueBytes();
    const QByteArray directory = directoryInMemory();
    QTreeView *view = f->form().soundbankTreeView;
    auto *model = qobject_cast<QStandardItemModel *>(view->model());
    QVERIFY(model);
    // Stands in for a model that is not the sound-bank one. It lives only in this function, so the
    // view is given no model again once the command is done.
    QStringListModel other({"a", "b"});
    if (select == QLatin1String("row")) {
        view->setCurrentIndex(model->index(row, 0));
    } else if (select == QLatin1String("child")) {
        // The child's own row is 0. Going by the row alone would take it for entry 0 and warn
        // about the factory bank; the expected warning says that the selection is not valid.
        model->item(row)->appendRow(new QStandardItem(QStringLiteral("child")));
        view->setCurrentIndex(model->index(0, 0, model->index(row, 0)));
    } else if (select == QLatin1String("row 16")) {
        // Rows are added until there are 17, so that a row with index 16 exists although the
        // directory's entries end at 15.
        while (model->rowCount() <= row)
            model->appendRow(new QStandardItem(QStringLiteral("extra")));
        view->setCurrentIndex(model->index(row, 0));
    } else if (select == QLatin1String("other model")) {
        view->setModel(&other);
        view->setCurrentIndex(other.index(row, 0));
    }
    f->prompts.questionAnswers << answer;
    watchBusy();

    f->form().actionRemoveSoundbank->trigger();
    WindowFixture::settle();
    deleteLaterNow();
    if (select == QLatin1String("other model"))
        view->setModel(nullptr);

    QCOMPARE(f->prompts.summary(), prompts);
    QCOMPARE(describe(f->sent()), sent);
    QVERIFY(f->window().isEnabled());
    if (sent.isEmpty()) {
        QCOMPARE(catalogueBytes(), catalogue);
        QCOMPARE(directoryInMemory(), directory);
        return;
    }

    // The module closed the gap; the catalogue lost bank 2's voices and bank
    // 3's voices became bank 2's; the module holds that catalogue.
    QCOMPARE(f->memories().soundbankEntryName(1), QByteArray("First"));
    QCOMPARE(f->memories().soundbankEntryName(2), QByteArray("Third"));
    QCOMPARE(f->memories().soundbankEntryName(3), QByteArray());
    QCOMPARE(directoryInMemory(), f->memories().soundbankDirectory());
    // The expected catalogue starts from the bytes before the removal, which keeps the family
    // names and all other families. Only families 0 and 5 hold voices, so only they are emptied
    // and filled again, which also leaves the slot freed at the end as zeros.
    TGmWavetable expected;
    {
        TGmWavetable &w = expected;
        std::memcpy(&w, catalogue.constData(), sizeof w);
        for (int fam : {0, 5}) {
            std::memset(w.families[fam].voices, 0, sizeof w.families[fam].voices);
            w.families[fam].count = 0;
        }
        addVoice(w, 0, "Grand", 0, 0, 0);
        addVoice(w, 5, "Violin", 0, 40, 0);
        addVoice(w, 0, "Piano of 1", 11, 1, 1);
        addVoice(w, 5, "Strings of 1", 11, 2, 1);
        // Moved down one slot as they are: their slot numbers stay.
        addVoice(w, 0, "Piano of 3", 13, 1, 2);
        // Before the removal family 0 held Grand, then the pianos of 1, 2 and 3 in slots 0 to 3.
        // The piano of 3 moves to slot 2, where addVoice() writes 2 as its number; the moved voice
        // keeps 3. Its sbk goes from 3 to 2 while its bank byte stays 13.
        w.families[0].voices[2].num = 3;
        addVoice(w, 5, "Strings of 3", 13, 2, 2);
        w.families[5].voices[2].num = 3;
    }
    QCOMPARE(catalogueBytes(), catalogueBytes(expected));
    QCOMPARE(f->memories().programImage().mid(65536), catalogueBytes());
    // Factory, First and Third. The model is asked for again because the one fetched at the start
    // was replaced when the view was rebuilt.
    QCOMPARE(rowsOf(view->model()).size(), 3);
    // Busy throughout, the program reload included.
    QCOMPARE(enabledAtCommands, QList<bool>(enabledAtCommands.size(), false));
    QVERIFY(progressAtCommands.first());
    // The start is awaited for 5 s and the end for 10 s, not for the 60 s an installation allows.
    QCOMPARE(f->rig.time.replyWaits().mid(0, 2), QList<int>({5000, 10000}));
}

void TestSoundbanks::removeWithNameShownAsPlainText()
{
    // Exactly 16 characters, the whole name field. Shown as rich text the tags would vanish and
    // the text turn bold, so the question would not name the bank as the module does.
    setUp({"<b>Bold</b> &amp"});
    QTreeView *view = f->form().soundbankTreeView;
    view->setCurrentIndex(view->model()->index(1, 0));
    f->prompts.questionAnswers << false;

    f->form().actionRemoveSoundbank->trigger();

    // The module's text stands as it is, shown as plain text.
    QCOMPARE(f->prompts.summary(),
             QStringList({"question|Remove Soundbank|Remove Soundbank <b>Bold</b> &amp\nAre you sure?"}));
    QCOMPARE(f->prompts.plainTextShown, QList<int>({0}));
    QVERIFY(f->sent().isEmpty());
}

void TestSoundbanks::failedRemovalChangesNoCatalogue()
{
    setUp({"First", "Second"});
    const QByteArray catalogue = catalogueBytes();
    const QByteArray moduleImage = f->memories().programImage();
    const QByteArray directory = f->memories().soundbankDirectory();
    QTreeView *view = f->form().soundbankTreeView;
    view->setCurrentIndex(view->model()->index(1, 0));
    f->prompts.questionAnswers << true;
    // The start is accepted and the end refused, so the removal fails at its last step, after the
    // module has already answered once.
    f->module().script(CodeEnd, Answer::nack());

    f->form().actionRemoveSoundbank->trigger();
    WindowFixture::settle();

    // The module kept the bank: so does the catalogue; no store, no read
    // back, no program reload, no success.
    QCOMPARE(f->prompts.summary(),
             QStringList({"question|Remove Soundbank|Remove Soundbank First\nAre you sure?",
                          "warning|Warning|Cannot write to Flash"}));
    QCOMPARE(describe(f->sent()), QStringLiteral("start@01000000 end"));
    QCOMPARE(catalogueBytes(), catalogue);
    QCOMPARE(f->memories().programImage(), moduleImage);
    QCOMPARE(directoryInMemory(), directory);
    QCOMPARE(rowsOf(view->model()).size(), 3);
    QVERIFY(f->window().isEnabled());
}

// The erase stands for the store and the start of a read for the directory's read back: each is
// the first command of its step. Both come after the module has removed the bank.
void TestSoundbanks::removalReportsSuccessOnlyWhenEveryStepSucceeded_data()
{
    QTest::addColumn<QString>("which");   // "one" or "all"
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("warning");

    QTest::newRow("one: store fails") << "one" << int(CodeErase) << "Cannot save programs";
    QTest::newRow("one: directory read fails") << "one" << int(CodeReadStart) << "Cannot read Soundbank Dir";
    QTest::newRow("all: store fails") << "all" << int(CodeErase) << "Cannot save programs";
    QTest::newRow("all: directory read fails") << "all" << int(CodeReadStart) << "Cannot read Soundbank Dir";
}

void TestSoundbanks::removalReportsSuccessOnlyWhenEveryStepSucceeded()
{
    QFETCH(QString, which);
    QFETCH(int, code);
    QFETCH(QString, warning);

    setUp({"First", "Second"});
    f->module().script(uint8_t(code), Answer::nack());
    f->prompts.questionAnswers << true;
    QVERIFY(BankCommands::trigger(*f, which == QLatin1String("one") ? "removeSoundbank" : "removeAllSoundbanks"));

    // The module removed what it was asked to; the warning of the failed
    // step is the last box.
    QCOMPARE(f->prompts.shown.size(), 2);
    QCOMPARE(f->prompts.summary().last(), QStringLiteral("warning|Warning|") + warning);
    // Removing First moves Second into entry 1, so entry 2 is the one that becomes free; after
    // removing all, entry 1 is already empty.
    QVERIFY(f->memories().soundbankEntryName(which == QLatin1String("one") ? 2 : 1).isEmpty());
    QVERIFY(f->window().isEnabled());
}

void TestSoundbanks::removeAll()
{
    setUp({"First", "Second", "Third"});
    f->prompts.questionAnswers << true;
    watchBusy();

    // Unlike the removal of one bank this needs no selection in the view.
    f->window().removeAllSoundbanks();
    WindowFixture::settle();
    deleteLaterNow();

    QCOMPARE(f->prompts.summary(),
             QStringList({"question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?",
                          "information|Info|Operation succesful"}));
    // No program reload after this one.
    QCOMPARE(describe(f->sent()), QStringLiteral("start@ffff0000 end store ") + DirectoryRead);
    QCOMPARE(f->rig.time.replyWaits().mid(0, 2), QList<int>({5000, 10000}));
    // The factory bank stays: the directory afterwards is that of a module with nothing installed.
    QCOMPARE(f->memories().soundbankDirectory(), directoryOf({}));
    QCOMPARE(directoryInMemory(), directoryOf({}));
    // Only the built-in voices remain, in memory and in the module.
    const QByteArray after = catalogueBytes();
    QCOMPARE(f->memories().programImage().mid(65536), after);
    // Overwrites the catalogue in memory to build the expected one, so the result of the command
    // had to be saved in `after` before this.
    setCatalogue(0);
    QCOMPARE(after, catalogueBytes());
    QCOMPARE(rowsOf(f->form().soundbankTreeView->model()), QStringList({"0|Factory|GM|8192|0|fff|0|40"}));
    QCOMPARE(enabledAtCommands, QList<bool>(enabledAtCommands.size(), false));
    QVERIFY(f->window().isEnabled());
}

void TestSoundbanks::removeAllNo()
{
    setUp({"First"});
    const QByteArray catalogue = catalogueBytes();
    f->prompts.questionAnswers << false;
    f->window().removeAllSoundbanks();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(),
             QStringList({"question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?"}));
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(catalogueBytes(), catalogue);
}

void TestSoundbanks::failedRemoveAll()
{
    setUp({"First", "Second"});
    const QByteArray catalogue = catalogueBytes();
    const QByteArray moduleImage = f->memories().programImage();
    f->prompts.questionAnswers << true;
    // Refusing the very first command means that the module has removed nothing, and Second must
    // still be in entry 2.
    f->module().script(CodeWriteStart, Answer::nack());

    f->window().removeAllSoundbanks();
    WindowFixture::settle();

    QCOMPARE(f->prompts.summary(),
             QStringList({"question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?",
                          "warning|Warning|Cannot write to Flash"}));
    // Told once: nothing read after the failed request.
    QCOMPARE(describe(f->sent()), QStringLiteral("start@ffff0000"));
    QCOMPARE(catalogueBytes(), catalogue);
    QCOMPARE(f->memories().programImage(), moduleImage);
    QCOMPARE(f->memories().soundbankEntryName(2), QByteArray("Second"));
}

// ---------------------------------------------------------------- reread

void TestSoundbanks::reload()
{
    setUp({});
    // Changes the module's directory behind the editor's back; only a reread can bring the new
    // name into memory and into the view.
    f->memories().setSoundbankDirectory(directoryOf({"On The Module"}));

    f->form().actionGetDirectory->trigger();
    WindowFixture::settle();

    QCOMPARE(f->prompts.summary(), QStringList({"information|Info|Soundbank Dir reloaded succesfully"}));
    QCOMPARE(describe(f->sent()), DirectoryRead);
    QCOMPARE(directoryInMemory(), directoryOf({"On The Module"}));
    QCOMPARE(rowsOf(f->form().soundbankTreeView->model()).size(), 2);
}

void TestSoundbanks::failedReloadReportsNoSuccess()
{
    setUp({"Known"});
    f->memories().setSoundbankDirectory(directoryOf({"On The Module", "Unseen"}));
    // The start of the read is accepted and the request for the data refused, so the failure comes
    // in the middle of the exchange.
    f->module().script(CodeReadData, Answer::nack());
    QPointer<QAbstractItemModel> old = f->form().soundbankTreeView->model();

    f->form().getDirectoryButton->click();
    WindowFixture::settle();
    deleteLaterNow();

    // Only the warning; the entries in memory stay and the view is rebuilt
    // from them.
    QCOMPARE(f->prompts.summary(), QStringList({"warning|Warning|Cannot read Soundbank Dir"}));
    // A read that fails must not leave the directory in memory half replaced or emptied.
    QCOMPARE(directoryInMemory(), directoryOf({"Known"}));
    QVERIFY(old.isNull());
    QCOMPARE(rowsOf(f->form().soundbankTreeView->model()).size(), 2);
    // The second cell of the last row is the bank's name.
    QCOMPARE(rowsOf(f->form().soundbankTreeView->model()).last().section(QLatin1Char('|'), 1, 1),
             QStringLiteral("Known"));
}

// ---------------------------------------------------------------- context menu

void TestSoundbanks::contextMenu_data()
{
    QTest::addColumn<bool>("onRow");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("on a row") << true << QStringList{"Remove"};
    QTest::newRow("on the empty area") << false << QStringList{"Add ...", "Clear"};
}

void TestSoundbanks::contextMenu()
{
    QFETCH(bool, onRow);
    QFETCH(QStringList, actions);

    setUp({"First"});
    // The window has to be on screen and laid out, or the view would have no usable row positions
    // to aim at.
    f->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window()));
    f->form().centralTabWidget->setCurrentWidget(f->form().soundbankTab);
    QTreeView *view = f->form().soundbankTreeView;
    // High enough for two rows to leave an empty strip at the bottom, where the second case
    // points.
    view->resize(600, 300);
    WindowFixture::settle();
    QPoint pos = onRow ? view->visualRect(view->model()->index(0, 1)).center()
                       : QPoint(10, view->viewport()->height() - 5);
    // Makes sure that the point chosen really is on a row or off it, so that the menu seen belongs
    // to the intended case.
    QCOMPARE(view->indexAt(pos).isValid(), onRow);

    // The window has menus of its own, so the check at the end compares counts instead of
    // expecting none.
    const int menusBefore = int(f->window().findChildren<QMenu *>().size());
    QString title;
    QStringList shown;
    bool found = false;
    // Set before the signal is emitted, because a menu that runs its own event loop does not
    // return until it is closed. The timer fires inside that loop, notes title and actions, and
    // closes the menu.
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            found = true;
            title = menu->title();
            for (QAction *a : menu->actions())
                shown << a->text();
            menu->close();
        }
    });
    // Emitted by the view and not called as a slot: showContextMenu() depends on its sender, and
    // contextMenuOfAnotherSender() shows that without one no menu opens.
    emit view->customContextMenuRequested(pos);
    WindowFixture::settle();

    QVERIFY(found);
    QCOMPARE(title, QStringLiteral("Soundbank"));
    QCOMPARE(shown, actions);
    // The menu is gone once used.
    deleteLaterNow();
    QCOMPARE(int(f->window().findChildren<QMenu *>().size()), menusBefore);
    QVERIFY(f->prompts.shown.isEmpty());
    QVERIFY(f->sent().isEmpty());
}

void TestSoundbanks::contextMenuOfAnotherSender()
{
    setUp({"First"});
    bool opened = false;
    // Closes a menu that should not have opened, so that the test fails at its check and does not
    // hang.
    QTimer::singleShot(0, this, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    // Called directly: no sender, no menu.
    QMetaObject::invokeMethod(&f->window(), "showContextMenu", Q_ARG(QPoint, QPoint(1, 1)));
    WindowFixture::settle();
    QVERIFY(!opened);
}

void TestSoundbanks::buttonsAndActionsReachTheSlots()
{
    // No answers are queued: a question then counts as No and a file dialog as cancelled. Each
    // command is given from its button and its action, so every box has to appear twice and in
    // this order.
    setUp({"First"});
    // "Remove" without a current index, from the button and the action.
    f->form().removeSoundbankButton->click();
    f->form().actionRemoveSoundbank->trigger();
    // "Clear" answered No, from both.
    f->form().eraseDirectoryButton->click();
    f->form().actionEraseDirectory->trigger();
    // "Add ..." cancelled, from both.
    f->form().addSoundbankButton->click();
    f->form().actionAddSoundbank->trigger();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(),
             QStringList({"warning|Warning|Select a valid Soundbank", "warning|Warning|Select a valid Soundbank",
                          "question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?",
                          "question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?",
                          "open|Load Soundbank|(*.sbk)", "open|Load Soundbank|(*.sbk)"}));
    QCOMPARE(f->prompts.shown.last().dir, lastSearchDirectory());
    QVERIFY(f->sent().isEmpty());
}

// ---------------------------------------------------------------- no module

void TestSoundbanks::withoutModuleTheUserIsTold_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("read");   // the flash images were read before the link went
    QTest::addColumn<QStringList>("boxes");

    // Told once: the failed transfer ends the command.
    const QStringList told{"warning|Warning|Cannot write to Flash"};
    // Three commands in two states make six rows. The boxes are the same in both states: with no
    // link, images that were never read must not add a warning about reading them.
    for (bool read : {true, false}) {
        const char *images = read ? "images read" : "nothing read";
        QTest::addRow("Add Soundbank, %s", images)
            << "addSoundbank" << read << QStringList{"open|Load Soundbank|(*.sbk)"} + told;
        QTest::addRow("Remove, %s", images)
            << "removeSoundbank" << read
            << QStringList{"question|Remove Soundbank|Remove Soundbank First\nAre you sure?"} + told;
        QTest::addRow("Remove All, %s", images)
            << "removeAllSoundbanks" << read
            << QStringList{"question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?"} + told;
    }
}

void TestSoundbanks::withoutModuleTheUserIsTold()
{
    QFETCH(QString, command);
    QFETCH(bool, read);
    QFETCH(QStringList, boxes);

    setUp({"First"});
    if (!read)
        FlashImageGuard::reset();
    const QByteArray catalogue = catalogueBytes();
    const QByteArray directory = directoryInMemory();
    const QByteArray moduleDirectory = f->memories().soundbankDirectory();
    // The ports are closed only after the set-up, so directory, catalogue and view are filled as
    // in a session whose connection was lost.
    f->link().closePorts();
    f->clearSent();
    f->prompts.fileAnswers << writeBank(TestSoundbank("Not Sent", 3000, bankDescriptor(9)));
    f->prompts.questionAnswers << true;

    QVERIFY(BankCommands::trigger(*f, command));
    deleteLaterNow();

    // Told that nothing reached the module; nothing changed.
    QCOMPARE(f->prompts.summary(), boxes);
    QVERIFY(f->sent().isEmpty());
    QCOMPARE(catalogueBytes(), catalogue);
    QCOMPARE(directoryInMemory(), directory);
    // The simulated module still exists without the link, so its directory can be compared
    // directly to show that no bank was added or removed.
    QCOMPARE(f->memories().soundbankDirectory(), moduleDirectory);
    QCOMPARE(rowsOf(f->form().soundbankTreeView->model()).size(), 2);
    QVERIFY(f->window().isEnabled());
    QVERIFY(!f->window().findChild<QProgressDialog *>());
}

QTEST_MAIN(TestSoundbanks)
#include "tst_soundbanks.moc"
