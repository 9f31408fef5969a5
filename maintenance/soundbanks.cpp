#include "soundbanks.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "busyguard.h"
#include "flashimageguard.h"
#include "pickedfile.h"
#include "programs.h"
#include "moduleloss.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "wavetable.h"
#include "zorsettings.h"

namespace {

const QString WarningTitle = QStringLiteral("Warning");

const QString AddCommand = QStringLiteral("Soundbanks > Add");
const QString RemoveCommand = QStringLiteral("Soundbanks > Remove");
const QString ClearCommand = QStringLiteral("Soundbanks > Clear");
const QString ReloadCommand = QStringLiteral("Soundbanks > Reload");

// What a loss of the module leaves at each step of the commands (the link
// adds what its interrupted store of the catalogue may have left).
const ModuleLoss::Step BankWriteLost{
    QStringLiteral("The sound bank may be partly written into the module."),
    QStringLiteral("Reconnect the module and choose File > Connect.\n"
                   "If the Soundbanks page then lists the bank, remove it there (Remove).\n"
                   "Then choose Soundbanks > Add again.")};
const ModuleLoss::Step VoicesNotAdded{
    QStringLiteral("The sound bank went into the module, but its voices were not added to the voice catalogue."),
    QStringLiteral("Reconnect the module, choose File > Connect, remove the bank (Soundbanks page, Remove), "
                   "then choose Soundbanks > Add again.")};
const ModuleLoss::Step BankAddedUnread{
    QStringLiteral("The sound bank and its voices went into the module; the Soundbanks page does not show it yet."),
    ModuleLoss::connectOnly()};
// After the remove request the module may or may not hold the bank; if it
// does not, the catalogue still lists the bank's voices (and numbers the
// banks above it as before): only removing every bank puts that right.
const QString ClearThenAdd = QStringLiteral("Soundbanks > Clear removes every sound bank with its voices; "
                                            "then add the ones you want again (Soundbanks > Add).");
const ModuleLoss::Step RemoveRequestLost{
    QStringLiteral("The module may have removed the sound bank while the voice catalogue still lists its voices."),
    QStringLiteral("Reconnect the module and choose File > Connect.\n"
                   "If the Soundbanks page still lists the bank, choose Soundbanks > Remove again.\n"
                   "If it does not, ")
        + ClearThenAdd};
const ModuleLoss::Step VoicesNotRemoved{
    QStringLiteral("The sound bank was removed from the module, but its voices may still be in the voice catalogue."),
    QStringLiteral("Reconnect the module and choose File > Connect.\n"
                   "If the voices of the removed bank are still listed, ")
        + ClearThenAdd};
const ModuleLoss::Step BankRemovedUnread{
    QStringLiteral("The sound bank and its voices were removed; the Soundbanks page does not show it yet."),
    ModuleLoss::connectOnly()};
const ModuleLoss::Step ClearRequestLost{
    QStringLiteral("The module may have removed some or all of its sound banks."), QString()};
const ModuleLoss::Step AllVoicesNotRemoved{
    QStringLiteral("The sound banks were removed from the module, but their voices may still be in the voice "
                   "catalogue."),
    QString()};
const ModuleLoss::Step BanksClearedUnread{
    QStringLiteral("The sound banks and their voices were removed; the Soundbanks page does not show it yet."),
    ModuleLoss::connectOnly()};

} // namespace

// ---------------------------------------------------------------- the descriptor of a file

bool extractSoundbankDescriptorFromSbk(QFile *pFile, TSoundBankDescriptor *pDescriptor)
{
    using namespace SoundbankFile;
    if (!pFile || !pDescriptor)
        return false;

    char header[HeaderSize] = {};
    const qint64 got = pFile->read(header, HeaderSize);
    if (got != HeaderSize) {
        qDebug() << "SOUND BANK ERROR 2 byteread" << got << HeaderSize;
        return false;
    }
    if (std::memcmp(header, Magic, sizeof(Magic)) != 0) {
        qDebug() << "File error";
        return false;
    }

    // 64 bits: twice a 32-bit word count does not wrap, and the file size is
    // taken as it is.
    const uint64_t sampleSize = 2 * uint64_t(qFromLittleEndian<uint32_t>(header + SampleWordsOffset));
    const uint64_t fileSize = uint64_t(std::max<qint64>(pFile->size(), 0));
    // A file shorter than its bank image has no descriptor at all.
    if (sampleSize > fileSize || fileSize - sampleSize >= DescriptorLimit) {
        qDebug() << "sizeDescriptor error";
        return false;
    }
    if (fileSize == sampleSize || sampleSize < MinimumImageSize
        || sampleSize > std::numeric_limits<uint32_t>::max()) {
        qDebug() << "sizeSoundBank error";
        return false;
    }
    const uint64_t length = fileSize - sampleSize;

    if (!pFile->seek(qint64(sampleSize))) {
        qDebug() << "seek error";
        return false;
    }
    std::memset(pDescriptor->descriptor, 0, sizeof(pDescriptor->descriptor));
    if (pFile->read(pDescriptor->descriptor, qint64(length)) != qint64(length)) {
        qDebug() << "byteread error";
        return false;
    }
    qDebug() << QByteArray(pDescriptor->descriptor, 4);
    pDescriptor->descriptorLength = uint32_t(length);
    pDescriptor->sampleSize = uint32_t(sampleSize);
    return true;
}

// ---------------------------------------------------------------- procedures

SoundbankProcedures::SoundbankProcedures(QMidiUtils &link, UserPrompts &prompts, QWidget *window, Hooks hooks)
    : m_link(link)
    , m_prompts(prompts)
    , m_window(window)
    , m_hooks(std::move(hooks))
{
}

void SoundbankProcedures::warn(const QString &text, const ModuleLoss::Step &step)
{
    tell(ModuleLoss::textFor(m_link, text, step));
}

void SoundbankProcedures::tell(const QString &warning)
{
    if (warning.isEmpty())
        return;
    // A warning ends the command: the progress dialog goes first.
    if (m_hooks.closeProgress)
        m_hooks.closeProgress();
    m_prompts.warning(m_window, WarningTitle, warning);
}

bool SoundbankProcedures::rereadDirectory(const ModuleLoss::Step &step)
{
    const bool read = readDirectory(step);
    m_hooks.showDirectory();
    return read;
}

bool SoundbankProcedures::readDirectory(const ModuleLoss::Step &step)
{
    const ModuleLoss::Command running(m_link, ReloadCommand);
    if (m_link.readSoundbankDir())
        return true;
    warn(QStringLiteral("Cannot read Soundbank Dir"), step);
    return false;
}

FlashImageGuard::Ask SoundbankProcedures::asker()
{
    return [this](const QString &title, const QString &text) { return m_prompts.question(m_window, title, text); };
}

FlashImageGuard::Readiness SoundbankProcedures::prepareImages(const FlashImageGuard::CatalogueCheck &check,
                                                              const ModuleLoss::Step &step)
{
    // Without a connection the guard reads nothing: the first module call
    // fails and says so.
    const FlashImageGuard::Readiness ready = FlashImageGuard::prepare(m_link, asker(), check);
    tell(FlashImageGuard::warningFor(m_link, ready, step));
    return ready;
}

bool SoundbankProcedures::readyForChange(const std::function<void()> &change)
{
    // The catalogue is changed in place, so it has to be the module's own
    // before the change, and that has to be known before the module writes
    // or removes a bank: afterwards the bank's voices could not follow.
    // The catalogue as the change leaves it must pass its check, or it could
    // not be stored: tried on the catalogue, then put back. The guard runs
    // the check before it reads or asks whatever it can.
    const auto changedValid = [&change] {
        const auto saved = std::make_unique<TGmWavetable>(gWavetable);
        change();
        const bool valid = checkWavetable(&gWavetable);
        gWavetable = *saved;
        return valid;
    };
    if (!FlashImageGuard::mayGoOn(prepareImages(changedValid)))
        return false;
    // Without a connection the guard reads nothing and may not have checked
    // the catalogue; the first module call would fail and say so, but a
    // catalogue that could not be stored is named first, as it always was.
    if (!changedValid()) {
        warn(FlashImageGuard::invalidCatalogueText());
        return false;
    }
    return true;
}

SoundbankProcedures::Store SoundbankProcedures::changeCatalogueAndStore(const std::function<void()> &change,
                                                                       const ModuleLoss::Step &step)
{
    // Read before the module's write (readyForChange); read again only if
    // a new connection came in between.
    const FlashImageGuard::Readiness ready = prepareImages({}, step);
    if (!FlashImageGuard::mayGoOn(ready))
        return ready == FlashImageGuard::Readiness::Unreadable ? Store::TransferFailed : Store::NotStored;
    change();
    // The programs' flash image goes unchanged, with the catalogue.
    const FlashImageGuard::StoreResult result = FlashImageGuard::store(m_link, asker());
    tell(FlashImageGuard::warningFor(m_link, result, QStringLiteral("Cannot save programs"), step));
    switch (result) {
    case FlashImageGuard::StoreResult::Stored:
        return Store::Stored;
    case FlashImageGuard::StoreResult::Refused:
    case FlashImageGuard::StoreResult::Failed:
        return Store::TransferFailed;
    case FlashImageGuard::StoreResult::Declined:
    case FlashImageGuard::StoreResult::Invalid:
        break;
    }
    return Store::NotStored;
}

SoundbankProcedures::Result SoundbankProcedures::install()
{
    const ModuleLoss::Command running(m_link, AddCommand);
    const QString fileName = m_prompts.openFileName(m_window, QStringLiteral("Load Soundbank"),
                                                    m_hooks.startFolder ? m_hooks.startFolder() : QString(),
                                                    QStringLiteral("(*.sbk)"));
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return Result::Refused;
    ZorSettings::setSearchPath(QFileInfo(fileName).absolutePath());

    // Only a regular file: a pipe would block the window. The bank image is
    // streamed and the descriptor read is bounded, so no size is refused
    // here; the file's own sizes are checked as it is read.
    QFile file;
    if (PickedFile::open(file, fileName, PickedFile::NoLimit) != PickedFile::Result::Opened) {
        warn(QStringLiteral("Cannot read Soundbank file"));
        return Result::Refused;
    }
    return installFile(file);
}

SoundbankProcedures::Result SoundbankProcedures::installFile(QFile &file)
{
    using namespace SoundbankFile;

    char header[HeaderSize] = {};
    if (file.read(header, HeaderSize) != HeaderSize || std::memcmp(header, Magic, sizeof(Magic)) != 0) {
        warn(QStringLiteral("Cannot read Soundbank header"));
        return Result::Refused;
    }

    // A file that ends before its name has no header: its name would read as
    // zero bytes, the name of a free entry.
    char name[NameSize] = {};
    if (!file.seek(NameOffset) || file.read(name, NameSize) != NameSize) {
        warn(QStringLiteral("Cannot read Soundbank header"));
        return Result::Refused;
    }
    for (const TSoundBankDirEntry &entry : gSoundbankDir) {
        if (std::memcmp(entry.name, name, NameSize) == 0) {
            warn(QStringLiteral("Soundbank already installed"));
            return Result::Refused;
        }
    }

    auto descriptor = std::make_unique<TSoundBankDescriptor>();
    std::memset(descriptor.get(), 0, sizeof(TSoundBankDescriptor));
    if (!file.seek(0) || !extractSoundbankDescriptorFromSbk(&file, descriptor.get())) {
        warn(QStringLiteral("Cannot read Soundbank Descriptor"));
        return Result::Refused;
    }

    // The new bank takes the number of the entries in use. Sixteen of them
    // leave no entry for it, and a catalogue with a bank number of 16 would
    // be refused as a whole when it is read back.
    const uint8_t bankNumber = installedSoundbankCount();
    if (bankNumber >= SOUNDBANK_DIR_ENTRIES) {
        warn(QStringLiteral("Cannot install Soundbank: all %1 Soundbank entries are in use")
                 .arg(SOUNDBANK_DIR_ENTRIES));
        return Result::Refused;
    }
    auto voices = std::make_unique<TGmWavetable>();
    parseVoiceDescriptorData(descriptor->descriptor, int(descriptor->descriptorLength), voices.get(), bankNumber);

    BusyGuard busy(m_window);
    m_hooks.openProgress();

    // Everything the catalogue's store needs is read and checked before the
    // bank goes in: once the module holds the bank, its voices must follow.
    const auto addVoices = [&voices] { addSoundbankVoicesToWavetable(voices.get()); };
    if (!readyForChange(addVoices)) {
        file.close();
        m_hooks.closeProgress();
        m_hooks.refresh();
        return Result::Refused;
    }

    if (!writeBank(file, descriptor->sampleSize)) {
        // The module did not take the bank: the catalogue stays as it is.
        // The failure is told once; a module that did not answer would
        // not answer the directory's read either.
        warn(QStringLiteral("Cannot write to Flash"), BankWriteLost);
        file.close();
        m_hooks.closeProgress();
        return Result::Failed;
    }
    file.close();

    const Store stored = changeCatalogueAndStore(addVoices, VoicesNotAdded);

    m_hooks.closeProgress();
    // The directory read back shows the new bank, unless a transfer failed.
    const bool read = stored != Store::TransferFailed && rereadDirectory(BankAddedUnread);
    m_hooks.refresh();
    return stored == Store::Stored && read ? Result::Succeeded : Result::Failed;
}

bool SoundbankProcedures::writeBank(QFile &file, uint32_t sampleSize)
{
    if (!file.seek(0))
        return false;
    m_hooks.message(QStringLiteral("Writing Soundbank"));
    return m_link.writeToSamFlash(SoundbankFile::InstallAddress, sampleSize, &file, SoundbankFile::InstallTimeout);
}

SoundbankProcedures::Result SoundbankProcedures::remove(int entry)
{
    const ModuleLoss::Command running(m_link, RemoveCommand);
    if (entry == 0) {
        warn(QStringLiteral("Cannot remove Factory Soundbank"));
        return Result::Refused;
    }
    if (entry < 0 || entry >= SOUNDBANK_DIR_ENTRIES)
        return Result::Refused;

    // The name comes from the module: shown as it stands, never as markup.
    if (!m_prompts.plainQuestion(m_window, QStringLiteral("Remove Soundbank"),
                                 QStringLiteral("Remove Soundbank %1\nAre you sure?").arg(soundbankName(uint8_t(entry)))))
        return Result::Refused;

    BusyGuard busy(m_window);
    m_hooks.openProgress();

    const auto removeVoices = [entry] { removeSoundbankVoices(uint8_t(entry)); };
    if (!readyForChange(removeVoices)) {
        m_hooks.closeProgress();
        m_hooks.refresh();
        return Result::Refused;
    }

    const bool removed = m_link.writeToSamFlash(uint32_t(entry), 0, static_cast<uint8_t *>(nullptr),
                                                SoundbankFile::RemoveTimeout);
    Store stored = Store::NotStored;
    if (removed) {
        m_hooks.removeViewRow(entry);
        stored = changeCatalogueAndStore(removeVoices, VoicesNotRemoved);
    } else {
        // The catalogue keeps the bank's voices: the module still has it.
        warn(QStringLiteral("Cannot write to Flash"), RemoveRequestLost);
    }

    // Told once: after a failed transfer nothing more is read.
    const bool read = removed && stored != Store::TransferFailed && rereadDirectory(BankRemovedUnread);
    m_hooks.refresh();
    m_hooks.closeProgress();
    if (removed && !m_link.moduleLost()) {
        // The module reloads the current program with the renumbered voices.
        m_link.sendLoadProgram(gCurrentProgramIdx);
    }
    busy.release();

    if (!(removed && stored == Store::Stored && read))
        return Result::Failed;
    m_prompts.information(m_window, QStringLiteral("Info"), QStringLiteral("Operation succesful"));
    return Result::Succeeded;
}

SoundbankProcedures::Result SoundbankProcedures::removeAll()
{
    const ModuleLoss::Command running(m_link, ClearCommand);
    if (!m_prompts.question(m_window, QStringLiteral("Clear All Soundbanks"),
                            QStringLiteral("All soundbanks will be deleted.\nAre you sure?")))
        return Result::Refused;

    BusyGuard busy(m_window);
    m_hooks.openProgress();

    const auto removeVoices = [] { removeAllSoundbankVoices(); };
    if (!readyForChange(removeVoices)) {
        m_hooks.closeProgress();
        m_hooks.refresh();
        return Result::Refused;
    }

    const bool removed = m_link.writeToSamFlash(SoundbankFile::RemoveAllAddress, 0, static_cast<uint8_t *>(nullptr),
                                                SoundbankFile::RemoveTimeout);
    Store stored = Store::NotStored;
    if (removed) {
        stored = changeCatalogueAndStore(removeVoices, AllVoicesNotRemoved);
    } else {
        warn(QStringLiteral("Cannot write to Flash"), ClearRequestLost);
    }

    // Told once: after a failed transfer nothing more is read.
    const bool read = removed && stored != Store::TransferFailed && rereadDirectory(BanksClearedUnread);
    m_hooks.refresh();
    m_hooks.closeProgress();
    busy.release();

    if (!(removed && stored == Store::Stored && read))
        return Result::Failed;
    m_prompts.information(m_window, QStringLiteral("Info"), QStringLiteral("Operation succesful"));
    return Result::Succeeded;
}
