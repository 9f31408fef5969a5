/*
 * Decides whether gProgramsFlash and gWavetable may be written to the module, and fetches the
 * module's own halves first where they may not. The origin marks and programsHeldRead are shared
 * by the static methods and carry that decision from one command to the next. store() runs
 * prepare(), which may call takeProgramArea() and the marking methods, and checks the catalogue
 * again before the write. Code that changes where an image comes from must set its mark too, since
 * storable() looks at the marks alone and not at the contents.
 */
#include "flashimageguard.h"

#include <QDebug>

#include <cstring>
#include <vector>

#include "moduleinfo.h"
#include "modulecommands.h"
#include "programs.h"
#include "qmidiutils.h"
#include "wavetable.h"

namespace {

FlashImageGuard::Origin programsFrom = FlashImageGuard::Origin::StartUp;
FlashImageGuard::Origin wavetableFrom = FlashImageGuard::Origin::StartUp;
// gProgramsFlash holds a bank read from a module's flash (this connection's
// or an earlier one's); false while it holds the start-up bank or the user's.
bool programsHeldRead = false;

// The bank comes first and the catalogue directly behind it. takeProgramArea() finds the second
// half at sizeof(TPrograms), so this size and that offset belong together.
constexpr uint32_t ProgramAreaSize = sizeof(TPrograms) + sizeof(TGmWavetable);

bool known(FlashImageGuard::Origin origin)
{
    // Module and User count alike here: either one lets the image be stored without a read.
    return origin != FlashImageGuard::Origin::StartUp;
}

} // namespace

FlashImageGuard::Origin FlashImageGuard::programsOrigin()
{
    return programsFrom;
}

FlashImageGuard::Origin FlashImageGuard::wavetableOrigin()
{
    return wavetableFrom;
}

void FlashImageGuard::markProgramsRead()
{
    programsFrom = Origin::Module;
    programsHeldRead = true;
}

void FlashImageGuard::markWavetableRead()
{
    wavetableFrom = Origin::Module;
}

void FlashImageGuard::markProgramsReplaced()
{
    programsFrom = Origin::User;
    programsHeldRead = false;
}

void FlashImageGuard::markWavetableReplaced()
{
    wavetableFrom = Origin::User;
}

// programsHeldRead is left alone on purpose of the question's wording: the earlier bank is still
// in memory, and programsStoredOnYes() has to name it. With programs from Module and wavetable
// from User, the marks become StartUp and User, so the next prepare() takes just the bank from the
// module.
void FlashImageGuard::forgetReadImages()
{
    if (programsFrom == Origin::Module)
        programsFrom = Origin::StartUp;
    if (wavetableFrom == Origin::Module)
        wavetableFrom = Origin::StartUp;
}

void FlashImageGuard::reset()
{
    programsFrom = Origin::StartUp;
    wavetableFrom = Origin::StartUp;
    programsHeldRead = false;
}

bool FlashImageGuard::storable()
{
    return known(programsFrom) && known(wavetableFrom);
}

// Each half is judged on its own, so a damaged bank does not keep a good catalogue from being
// taken. A non-null image must hold ProgramAreaSize bytes.
void FlashImageGuard::takeProgramArea(const uint8_t *image, bool bank, bool catalogue)
{
    if (!image)
        return;
    const auto *programs = reinterpret_cast<const TPrograms *>(image);
    const auto *voices = reinterpret_cast<const TGmWavetable *>(image + sizeof(TPrograms));
    // The header is tested first, so the checksum is computed only for a bank whose header passes.
    if (bank && checkHeader(programs) && verifyProgramsChecksum(programs, computeProgramsChecksum(programs))) {
        std::memcpy(&gProgramsFlash, programs, sizeof(TPrograms));
        markProgramsRead();
    }
    if (catalogue && checkWavetable(voices)) {
        std::memcpy(&gWavetable, voices, sizeof(TGmWavetable));
        markWavetableRead();
    }
    initFamilyNames();
}

// Nothing is written to the module here; what may change is the editor's images and their marks.
// For example, with programs from User and wavetable from StartUp, the catalogue check waits, the
// whole area is read, only the catalogue is copied, and the user's bank stays as it is.
FlashImageGuard::Readiness FlashImageGuard::prepare(QMidiUtils &link, const Ask &ask, const CatalogueCheck &check)
{
    // Evaluated anew at each call, because takeProgramArea() may replace gWavetable between the
    // two checks.
    const auto catalogueValid = [&check] { return check ? check() : checkWavetable(&gWavetable); };
    // A catalogue that no read replaces is the one stored: checked first.
    if (known(wavetableFrom) && !catalogueValid()) {
        qDebug() << "the catalogue in memory fails its check: nothing read, nothing asked";
        return Readiness::Invalid;
    }
    // Comes before the connection test, so two images already marked give Ready even without a
    // link.
    if (storable())
        return Readiness::Ready;
    if (!link.isConnected())
        return Readiness::NotConnected;
    qDebug() << "flash images not read from this module: programs" << int(programsFrom) << "wavetable"
             << int(wavetableFrom) << "- reading them first";
    std::vector<uint8_t> image(ProgramAreaSize, 0);
    if (!link.readFromStm32Flash(image.data(), ProgramAreaSize, gModuleInfo.ProgramAddr, CommandTimeout::Ack)) {
        qDebug() << "readFromStm32Flash error!";
        return Readiness::Unreadable;
    }
    // Noted before takeProgramArea() changes the marks; afterwards a half just taken could not be
    // told from one held all along.
    const bool wantBank = !known(programsFrom);
    const bool wantCatalogue = !known(wavetableFrom);
    takeProgramArea(image.data(), wantBank, wantCatalogue);
    // The catalogue now in memory is the one stored: the module's just read,
    // or the editor's that Yes would store over a damaged one.
    if (wantCatalogue && !catalogueValid()) {
        qDebug() << "the catalogue to be stored fails its check: nothing asked";
        return Readiness::Invalid;
    }
    if (storable())
        return Readiness::Ready;

    // The read succeeded, but a half it was wanted for fails its check: the
    // module holds nothing there that could be kept.
    const bool badBank = wantBank && !known(programsFrom);
    const bool badCatalogue = wantCatalogue && !known(wavetableFrom);
    qDebug() << "module's flash images fail their check: programs" << badBank << "wavetable" << badCatalogue;
    if (!ask || !ask(damagedTitle(), damagedQuestion(badBank, badCatalogue)))
        return Readiness::Declined;
    // Marking the halves as User makes storable() true, as Ready promises. These marks survive
    // forgetReadImages(), so a later store does not ask again.
    if (badBank)
        markProgramsReplaced();
    if (badCatalogue)
        markWavetableReplaced();
    return Readiness::Ready;
}

FlashImageGuard::StoreResult FlashImageGuard::store(QMidiUtils &link, const Ask &ask)
{
    // Without a connection nothing can be written, nor read: the write
    // fails as it always has.
    if (!link.isConnected())
        return link.saveProgramsAndWavetableToFlash() ? StoreResult::Stored : StoreResult::Failed;
    // Each outcome but Ready returns, so the write below is reached only with both images
    // storable. No CatalogueCheck is passed, so prepare() checks gWavetable itself.
    switch (prepare(link, ask)) {
    case Readiness::Ready:
        break;
    case Readiness::Unreadable:
        return StoreResult::Refused;
    case Readiness::Declined:
        return StoreResult::Declined;
    case Readiness::NotConnected:
        return StoreResult::Failed;
    case Readiness::Invalid:
        return StoreResult::Invalid;
    }
    // A last look directly before the write, since ask may have run after prepare() checked the
    // catalogue.
    if (!checkWavetable(&gWavetable)) {
        qDebug() << "the catalogue in memory fails its check: not stored";
        return StoreResult::Invalid;
    }
    return link.saveProgramsAndWavetableToFlash() ? StoreResult::Stored : StoreResult::Failed;
}

QString FlashImageGuard::warningFor(const QMidiUtils &link, StoreResult result, const QString &failure,
                                    const ModuleLoss::Step &step)
{
    QString text;
    switch (result) {
    case StoreResult::Stored:
    case StoreResult::Declined:
        // Stored, or the user kept the module's flash as it is: nothing more
        // to say.
        return QString();
    case StoreResult::Refused:
        text = refusalText();
        break;
    case StoreResult::Invalid:
        text = invalidCatalogueText();
        break;
    case StoreResult::Failed:
        text = failure;
        break;
    }
    return ModuleLoss::textFor(link, text, step);
}

// Translates to the matching StoreResult so that both overloads share one wording. The failure
// text can be empty because Failed is not among the results passed on.
QString FlashImageGuard::warningFor(const QMidiUtils &link, Readiness readiness, const ModuleLoss::Step &step)
{
    switch (readiness) {
    case Readiness::Ready:
    case Readiness::NotConnected:
        return QString();
    case Readiness::Unreadable:
        return warningFor(link, StoreResult::Refused, QString(), step);
    case Readiness::Declined:
        return warningFor(link, StoreResult::Declined, QString(), step);
    case Readiness::Invalid:
        return warningFor(link, StoreResult::Invalid, QString(), step);
    }
    // Reached only by a value outside the enumeration, as each named case returns above.
    return QString();
}

// store() is stricter than this: it turns NotConnected into Failed.
bool FlashImageGuard::mayGoOn(Readiness readiness)
{
    return readiness == Readiness::Ready || readiness == Readiness::NotConnected;
}

QString FlashImageGuard::refusalText()
{
    return QStringLiteral("Cannot read Programs & Wavetable from Flash.\n"
                          "Nothing was stored to the module.");
}

QString FlashImageGuard::invalidCatalogueText()
{
    return QStringLiteral("The editor's voice catalogue is damaged: it holds numbers out of range.\n"
                          "Nothing was stored to the module.\n"
                          "Wavetable > Load Factory Wavetable rebuilds it.");
}

QString FlashImageGuard::damagedTitle()
{
    return QStringLiteral("Module Flash");
}

// The origin cannot make this choice: it is StartUp both for the initial bank and for one that
// forgetReadImages() has unmarked. programsHeldRead keeps the two apart.
QString FlashImageGuard::programsStoredOnYes()
{
    return programsHeldRead ? QStringLiteral("the programs read from a module's flash at an earlier connection")
                            : QStringLiteral("the initialised programs the editor started with");
}

// At least one flag is expected to be true, as prepare() ensures; with both false the catalogue
// text would be returned.
QString FlashImageGuard::damagedQuestion(bool bank, bool catalogue)
{
    // Only the wavetable and sound-bank commands can ask about the bank:
    // they store the flash image as it is, never the programs on the pages.
    const QString notThePages = QStringLiteral("The programs the window shows are not stored: "
                                               "Programs > Save Programs stores them.");
    // The two-argument arg() fills both places in one pass, so text inserted for the first is not
    // searched for further place markers.
    if (bank && catalogue)
        return QStringLiteral("The module's program bank and voice catalogue are erased or damaged.\n"
                              "Store %1 and the editor's voice catalogue (the voices it lists) over them?\n"
                              "%2\n"
                              "Programs > Load Factory Programs and Wavetable > Load Factory Wavetable "
                              "then restore the factory ones.")
            .arg(programsStoredOnYes(), notThePages);
    if (bank)
        return QStringLiteral("The module's program bank is erased or damaged.\n"
                              "Store %1 over it?\n"
                              "%2\n"
                              "Programs > Load Factory Programs then restores the factory programs.")
            .arg(programsStoredOnYes(), notThePages);
    return QStringLiteral("The module's voice catalogue is erased or damaged.\n"
                          "Store the editor's voice catalogue (the voices it lists) over it?\n"
                          "Wavetable > Load Factory Wavetable then restores the factory voices.");
}
