// Program bank and wavetable commands.
//
// Everything that stores into the module's flash goes through the flash
// image guard, so that a bank or catalogue never read from this module is
// read first rather than written over the module's own.

#include "zorform.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

#include "atomicfile.h"
#include "busyguard.h"
#include "flashimageguard.h"
#include "moduleloss.h"
#include "pickedfile.h"
#include "programs.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "wavetable.h"
#include "zorsettings.h"

namespace {

const QString WarningTitle = QStringLiteral("Warning");
const QString InfoTitle = QStringLiteral("Info");

// After a loss in the copy to RAM: the flash holds the new bank.
const QString ProgramsNotCopied = QStringLiteral(
    "The programs are stored in the module's flash, but the module may still play its earlier programs.");
// After a loss during Save Programs: File > Connect reads the module's
// programs from its RAM into the window, so running the command again then
// would store the module's own programs, not the window's.
const QString KeepTheWindowsPrograms = QStringLiteral(
    "File > Connect replaces the window's programs with the module's: save them first with "
    "Programs > Save Programs To File.\n"
    "Then reconnect the module, choose File > Connect, and load the file with Programs > Load Programs From File, "
    "which stores it to the module.");

const QString FactoryBank = QStringLiteral(":/programs_factory.pre");
const QString FactoryVoiceDescriptor = QStringLiteral(":/WaveTableVoicesDescriptor5916.txt");

constexpr qint64 BankSize = qint64(sizeof(TPrograms));

// The largest voice descriptor text taken. The catalogue holds at most
// 13 x 251 voices, one line each; written like the built-in descriptor (about
// 64 bytes a line with its comments), a full catalogue takes some 210 KB.
// 1 MB leaves room for any comments and spacing, and is read in a moment: a
// larger file is no descriptor the catalogue could hold.
constexpr qint64 LargestVoiceDescriptor = 1024 * 1024;

// A bank image from a file or resource: exactly 65536 bytes, else a null
// array (the reason only in the debug log).
QByteArray readBankFile(const QString &fileName)
{
    QFile file(fileName);
    if (file.size() != BankSize) {
        qDebug() << "Error file size:" << file.size() << "sizeof(TPrograms):" << BankSize;
        return QByteArray();
    }
    // Only a regular file: a pipe or a device has no size to go by. A file
    // that holds more than it reported is read only one byte past a bank.
    QByteArray data;
    if (PickedFile::readAll(fileName, BankSize, data) != PickedFile::Result::Opened)
        return QByteArray();
    if (data.size() != BankSize) {
        qDebug() << "Error data.size():" << data.size();
        return QByteArray();
    }
    return data;
}

QByteArray bytesOf(const void *data, qsizetype size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

// The file chosen in an open dialog, its folder remembered; empty when
// cancelled or when the file does not exist.
QString chooseExistingFile(ZorForm *window, const QString &caption, const QString &filter)
{
    const QString fileName = window->prompts().openFileName(window, caption, lastSearchDirectory(), filter);
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return QString();
    ZorSettings::setSearchPath(QFileInfo(fileName).absolutePath());
    return fileName;
}

// Writes a whole image to a file chosen in a save dialog; warns on failure.
bool saveImage(ZorForm *window, const QString &fileName, const QByteArray &image)
{
    switch (AtomicFile::write(fileName, image)) {
    case AtomicFile::Result::Saved:
        return true;
    case AtomicFile::Result::CannotOpen:
        window->prompts().warning(window, WarningTitle, QStringLiteral("Cannot open file"));
        return false;
    case AtomicFile::Result::CannotWrite:
        window->prompts().warning(window, WarningTitle, QStringLiteral("Cannot write file"));
        return false;
    }
    return false;
}

// The guard's questions, asked through the window's prompts.
FlashImageGuard::Ask askerFor(ZorForm *window)
{
    return [window](const QString &title, const QString &text) {
        return window->prompts().question(window, title, text);
    };
}

// The Debug menu's module calls: the call in a busy frame, its box, then
// the pages refreshed whatever the outcome.
void runDebugCommand(ZorForm *window, const QString &command, bool (QMidiUtils::*call)(), const QString &success,
                     const QString &failure)
{
    const ModuleLoss::Command running(*gMidiUtils, command);
    BusyGuard busy(window);
    const bool done = (gMidiUtils->*call)();
    busy.release();
    if (done)
        window->prompts().information(window, InfoTitle, success);
    else
        window->prompts().warning(window, WarningTitle, ModuleLoss::textFor(*gMidiUtils, failure));
    window->updateAll();
}

} // namespace

// ---------------------------------------------------------------- the store

bool ZorForm::storeFlashImages(const QString &failure, const QString &forward)
{
    const FlashImageGuard::StoreResult result = FlashImageGuard::store(*gMidiUtils, askerFor(this));
    const QString warning = FlashImageGuard::warningFor(*gMidiUtils, result, failure, {QString(), forward});
    if (!warning.isEmpty())
        prompts().warning(this, WarningTitle, warning);
    return result == FlashImageGuard::StoreResult::Stored;
}

bool ZorForm::storeProgramsAndCopyToRam(const QString &forward)
{
    if (!storeFlashImages(QStringLiteral("Cannot Save Programs & Wavetable to Flash"), forward))
        return false;
    if (!gMidiUtils->copyProgramsFromFlashToRam()) {
        prompts().warning(this, WarningTitle,
                          ModuleLoss::textFor(*gMidiUtils, QStringLiteral("Cannot copy Programs from Flash to Ram"),
                                              {ProgramsNotCopied, forward}));
        return false;
    }
    return true;
}

bool ZorForm::runStoreSequence()
{
    if (!storeProgramsAndCopyToRam())
        return false;
    setCurrentProgram(gCurrentProgramIdx);
    gMidiUtils->sendLoadProgram(gCurrentProgramIdx);
    return true;
}

ZorForm::BankAcceptance ZorForm::acceptBank(const QByteArray &data)
{
    BusyGuard busy(this);
    if (!loadProgramsFromData(data)) {
        prompts().warning(this, WarningTitle, QStringLiteral("Cannot load Program data"));
        return BankAcceptance::Refused;
    }
    // The checksum of a loaded bank is not checked: the store writes a new one.
    std::memcpy(&gProgramsFlash, &gPrograms, sizeof(TPrograms));
    FlashImageGuard::markProgramsReplaced();
    if (runStoreSequence())
        return BankAcceptance::Stored;

    // The bank in memory is the new one all the same: show it, so that
    // edits do not go into a bank other than the one on the pages. A loss
    // of the module has been told, with the way on, in one box.
    busy.release();
    updateAll();
    showCurrentProgramInList();
    if (!gMidiUtils->moduleLost())
        prompts().warning(this, WarningTitle, QStringLiteral("Programs loaded but not stored to the module"));
    return BankAcceptance::NotStored;
}

// ---------------------------------------------------------------- programs

void ZorForm::initAllPrograms()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Programs > Init Programs"));
    if (!prompts().question(this, QStringLiteral("Initialize Programs"),
                            QStringLiteral("All programs will be deleted.\nAre you sure?")))
        return;
    {
        BusyGuard busy(this);
        // The bank's own initialiser (this slot has its name); it resets
        // the flash image as well.
        ::initAllPrograms();
        FlashImageGuard::markProgramsReplaced();
        if (runStoreSequence()) {
            busy.release();
            prompts().information(this, InfoTitle, QStringLiteral("Programs initialized"));
        }
    }
    updateAll();
}

void ZorForm::initCurrentProgram()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Programs > Init Current Program"));
    if (!prompts().question(this, QStringLiteral("Initialize Current Program"),
                            QStringLiteral("Current Program will be deleted.\nAre you sure?")))
        return;
    {
        BusyGuard busy(this);
        initProgram(gCurrentProgramIdx);
        std::memcpy(&gProgramsFlash, &gPrograms, sizeof(TPrograms));
        FlashImageGuard::markProgramsReplaced();
        if (runStoreSequence()) {
            busy.release();
            prompts().information(this, InfoTitle, QStringLiteral("Program initialized"));
        }
    }
    updateAll();
}

void ZorForm::loadFactoryPrograms()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Programs > Load Factory Programs"));
    const QByteArray data = readBankFile(FactoryBank);
    if (data.isNull())
        return;
    if (acceptBank(data) == BankAcceptance::Stored) {
        updateAll();
        showCurrentProgramInList();
    }
}

void ZorForm::loadProgramsFromDisk()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Programs > Load Programs From File"));
    const QString fileName = chooseExistingFile(this, QStringLiteral("Load Programs"), QStringLiteral("(*.pre)"));
    if (fileName.isEmpty())
        return;
    const QByteArray data = readBankFile(fileName);
    if (data.isNull())
        return;
    if (acceptBank(data) != BankAcceptance::Stored)
        return;
    prompts().information(this, InfoTitle, QStringLiteral("Success"));
    updateAll();
    showCurrentProgramInList();
}

void ZorForm::saveProgramsToDisk()
{
    // Proposes the name "programs" in the last folder an open dialog used.
    const QString fileName = prompts().saveFileName(this, QStringLiteral("Save Programs"),
                                                    lastSearchDirectory() + QStringLiteral("/programs"),
                                                    QStringLiteral("(*.pre)"));
    if (fileName.isEmpty())
        return;
    // The bank as it stands: header and checksum are not recomputed.
    if (!saveImage(this, fileName, bytesOf(&gPrograms, sizeof(TPrograms))))
        return;
    qDebug() << "file size:" << QFileInfo(fileName).size() << "sizeof(TPrograms):" << BankSize;
}

void ZorForm::saveProgramsToModule()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Programs > Save Programs"));
    BusyGuard busy(this);
    updateProgramButtons();
    std::memcpy(&gProgramsFlash, &gPrograms, sizeof(TPrograms));
    FlashImageGuard::markProgramsReplaced();
    if (!storeProgramsAndCopyToRam(KeepTheWindowsPrograms))
        return;
    busy.release();
    prompts().information(this, InfoTitle, QStringLiteral("Programs saved"));
}

void ZorForm::loadProgramsFromModule()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Programs > Load Programs"));
    BusyGuard busy(this);
    if (!gMidiUtils->loadProgramsAndWavetableFromFlash()) {
        prompts().warning(this, WarningTitle,
                          ModuleLoss::textFor(*gMidiUtils, QStringLiteral("Cannot load programs from Flash memory")));
        return;
    }
    if (!gMidiUtils->loadProgramsFromRam()) {
        prompts().warning(this, WarningTitle,
                          ModuleLoss::textFor(*gMidiUtils, QStringLiteral("Cannot load programs from Ram memory")));
        return;
    }
    updateAll();
    showCurrentProgramInList();
    busy.release();
    prompts().information(this, InfoTitle, QStringLiteral("Programs loaded"));
}

void ZorForm::loadProgramsFromModuleFlash()
{
    runDebugCommand(this, QStringLiteral("Debug > Load Programs From Module (FLASH)"),
                    &QMidiUtils::loadProgramsAndWavetableFromFlash, QStringLiteral("Programs loaded"),
                    QStringLiteral("Cannot load programs from Flash memory"));
    showCurrentProgramInList();
}

void ZorForm::loadProgramsFromModuleRam()
{
    runDebugCommand(this, QStringLiteral("Debug > Load Programs From Module (RAM)"), &QMidiUtils::loadProgramsFromRam,
                    QStringLiteral("Programs loaded"),
                    QStringLiteral("Cannot load programs from RAM memory"));
    showCurrentProgramInList();
}

void ZorForm::copyProgramsFromFlashToRam()
{
    // The module's RAM changes; gPrograms is not reloaded.
    runDebugCommand(this, QStringLiteral("Debug > Copy Programs From FLAHS to RAM"),
                    &QMidiUtils::copyProgramsFromFlashToRam, QStringLiteral("Success"), QStringLiteral("Failed"));
}

void ZorForm::showCopyProgramDialog()
{
    bool ok = false;
    const int target = prompts().integer(this, QStringLiteral("Copy Program"),
                                         QStringLiteral("Copy Current Program In"), gCurrentProgramIdx, 0,
                                         MAX_PROGRAMS - 1, 1, &ok);
    // Onto its own slot the copy changes nothing (memmove allows the overlap).
    if (ok && target >= 0 && target < MAX_PROGRAMS)
        std::memmove(&gPrograms.programs[target], gCurrentProgram, sizeof(TProgram));
    updateAll();
}

void ZorForm::saveCurrentProgramAsDefault()
{
    ZorSettings::setDefaultProgram(bytesOf(gCurrentProgram, sizeof(TProgram)));
    prompts().information(this, InfoTitle, QStringLiteral("Current Program saved as Default"));
}

void ZorForm::clearDefaultProgram()
{
    ZorSettings::clearDefaultProgram();
    prompts().information(this, InfoTitle, QStringLiteral("Default Program cleared"));
}

// ---------------------------------------------------------------- wavetable

void ZorForm::clearWavetable()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Wavetable > Clear Wavetable"));
    if (!prompts().question(this, QStringLiteral("Clear Wavetable"), QStringLiteral("Clear current Wavetable?")))
        return;
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    initFamilyNames();
    FlashImageGuard::markWavetableReplaced();

    BusyGuard busy(this);
    showProgressDialog();
    storeFlashImages(QStringLiteral("Cannot save wavetable"));
    updateVoiceNames();
    closeProgressDialog();
    busy.release();
}

void ZorForm::loadWavetable(QString fileName)
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Wavetable > Load Wavetable"));
    // Only a regular file of a descriptor's size: a pipe would block the
    // window, and a device or a file without line breaks would be read as
    // one endless line. A file that is too large is refused with a word; one
    // that cannot be opened leaves everything as it was. The file is read
    // whole before anything changes, never more than one byte past the
    // limit: a file can hold far more than it reports (files of /proc report
    // 0 bytes).
    QByteArray text;
    switch (PickedFile::readAll(fileName, LargestVoiceDescriptor, text)) {
    case PickedFile::Result::Opened:
        break;
    case PickedFile::Result::TooLarge:
        prompts().warning(this, WarningTitle,
                          QStringLiteral("This file is too large for a voice descriptor (at most %1 MB).\n"
                                         "Nothing was loaded: choose a voice descriptor text.")
                              .arg(LargestVoiceDescriptor / (1024 * 1024)));
        updateVoiceNames();
        return;
    case PickedFile::Result::NotRegular:
    case PickedFile::Result::CannotOpen:
        updateVoiceNames();
        return;
    }

    BusyGuard busy(this);
    showProgressDialog();

    auto voices = std::make_unique<TGmWavetable>();
    std::memset(voices.get(), 0, sizeof(TGmWavetable));
    // Line ends read as from a file opened as text.
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    parseVoiceDescriptor(&buffer, voices.get(), 0);

    // The voices are added to the catalogue in memory: when that one was
    // never read from the module, it is read first, so that the additions go
    // onto the module's own voices. The catalogue with the additions is
    // checked before anything is asked.
    if (FlashImageGuard::wavetableOrigin() == FlashImageGuard::Origin::StartUp && gMidiUtils->isConnected()) {
        const TGmWavetable *added = voices.get();
        const auto withAdditions = [added] {
            const auto saved = std::make_unique<TGmWavetable>(gWavetable);
            addSoundbankVoicesToWavetable(added);
            initFamilyNames();
            const bool valid = checkWavetable(&gWavetable);
            gWavetable = *saved;
            return valid;
        };
        const FlashImageGuard::Readiness ready = FlashImageGuard::prepare(*gMidiUtils, askerFor(this), withAdditions);
        const QString warning = FlashImageGuard::warningFor(*gMidiUtils, ready);
        if (!warning.isEmpty())
            prompts().warning(this, WarningTitle, warning);
        if (!FlashImageGuard::mayGoOn(ready)) {
            closeProgressDialog();
            busy.release();
            updateVoiceNames();
            return;
        }
    }

    addSoundbankVoicesToWavetable(voices.get());
    initFamilyNames();

    storeFlashImages(QStringLiteral("Cannot save wavetable"));
    closeProgressDialog();
    busy.release();
    updateVoiceNames();
}

void ZorForm::loadWavetableFactory()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Wavetable > Load Factory Wavetable"));
    if (!prompts().question(this, QStringLiteral("Reset Wavetable"),
                            QStringLiteral("Clear current Wavetable and load Factory Wavetable?")))
        return;
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    FlashImageGuard::markWavetableReplaced();
    loadWavetable(FactoryVoiceDescriptor);
}

void ZorForm::loadWavetableFromFile()
{
    const QString fileName =
        chooseExistingFile(this, QStringLiteral("Load Wavetable Descriptor"), QStringLiteral("(*.txt)"));
    if (fileName.isEmpty())
        return;
    loadWavetable(fileName);
}

void ZorForm::saveWavetableToFile()
{
    const QString fileName = prompts().saveFileName(this, QStringLiteral("Save Wavetable"), lastSearchDirectory(),
                                                    QStringLiteral("(*.bin)"));
    if (fileName.isEmpty())
        return;
    if (saveImage(this, fileName, bytesOf(&gWavetable, sizeof(TGmWavetable))))
        prompts().information(this, InfoTitle, QStringLiteral("Wavetable saved"));
}

void ZorForm::onActionLoadWavetableFromDiskTriggered()
{
    loadWavetableFromFile();
}
