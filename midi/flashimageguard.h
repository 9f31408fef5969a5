#ifndef FLASHIMAGEGUARD_H
#define FLASHIMAGEGUARD_H

// Keeps the module's program area safe from images it never held.
//
// The program area of the module's flash holds the flash bank and the voice
// catalogue; the editor keeps them in gProgramsFlash and gWavetable and
// always stores both together. At start-up both hold the editor's own
// contents, and a read that fails (or a half that fails its check) leaves
// them so. Storing them then would overwrite the module's programs and
// voices with those start-up contents.
//
// So every command that stores the program area goes through store() here,
// not through QMidiUtils::saveProgramsAndWavetableToFlash() itself. An image
// is stored only when it was read from the module the link is connected to,
// or when the user replaced it in this run (a command that builds the image
// anew marks it so). An image of neither kind is read from the module first.
// When that read fails, nothing is stored. When the read succeeds but the
// half wanted fails its check (erased, or damaged by an interrupted store),
// there is nothing of the module's to keep: the user is asked whether to
// store the editor's image over it; Yes marks it replaced, No stores nothing.
// A command that changes an image in place rather than replacing it (adds
// voices to the catalogue, removes a sound bank's voices) calls prepare()
// before the change, so that it changes the module's image, and before any
// other write to the module that the change follows.
//
// Whatever its origin, a catalogue that fails its own check is never stored:
// the module would hold a catalogue that no read takes back. The catalogue
// that a command would store is checked before anything is read or asked
// whenever it is already known to be the one stored, and before the
// question otherwise, so that no Yes is followed by a refusal.
//
// The question names what Yes stores. The program half is the flash image
// gProgramsFlash, not the working bank the pages show: when the question is
// about it, it holds either the bank the editor initialised at start-up or
// the one read from a module's flash at an earlier connection.
//
// The marks are per image, plain state on the GUI thread like the images.
// A successful read of the program area marks what it took (the link does
// this itself in loadProgramsAndWavetableFromFlash and
// loadProgramsFromFlash); a new connection forgets what was read before,
// as it may reach another module.

#include <QString>

#include <cstdint>
#include <functional>

#include "moduleloss.h"

class QMidiUtils;

class FlashImageGuard
{
public:
    // Where an image in memory comes from.
    enum class Origin {
        StartUp,   // the editor's own contents, never read from this module
        Module,    // read from the module the link is connected to
        User,      // replaced by the user in this run
    };

    enum class StoreResult {
        Stored,     // both images written into the module's flash
        Refused,    // the module's images could not be read: nothing written
        Declined,   // the user kept the module's erased or damaged half: nothing written
        Invalid,    // the editor's catalogue fails its check: nothing written
        Failed,     // not connected, or the flash write failed
    };

    // What prepare() found.
    enum class Readiness {
        Ready,          // both images may be stored
        NotConnected,   // nothing could be read
        Unreadable,     // the read failed
        Declined,       // a half failed its check and the user kept it
        Invalid,        // the catalogue that would be stored fails its check
    };

    // Asks the user a Yes/No question (title, text); true for Yes.
    using Ask = std::function<bool(const QString &title, const QString &text)>;
    // Whether the catalogue in memory, as the command will leave it, passes
    // its check (a command that changes it after prepare() tries its change
    // on a copy). Empty: checkWavetable of gWavetable as it is.
    using CatalogueCheck = std::function<bool()>;

    static Origin programsOrigin();
    static Origin wavetableOrigin();

    // The image was taken from this module's flash.
    static void markProgramsRead();
    static void markWavetableRead();
    // The user replaced the image (initialised, loaded, cleared, ...).
    static void markProgramsReplaced();
    static void markWavetableReplaced();
    // A new connection: images read before may belong to another module.
    // What the user replaced stays marked.
    static void forgetReadImages();
    // Both images back to their start-up state.
    static void reset();

    // True when both images may be stored as they are.
    static bool storable();

    // Takes the halves of a 131072-byte program-area image that are asked
    // for and pass their checks into gProgramsFlash and gWavetable, marks
    // them read and rewrites the family names. Halves that fail their check
    // leave their image and its mark as they were.
    static void takeProgramArea(const uint8_t *image, bool bank, bool catalogue);

    // Reads from the module whichever image may not be stored yet. When a
    // half so read fails its check, `ask` is asked (damagedQuestion) whether
    // the editor's image is to be stored over it; Yes marks it replaced.
    // Nothing is read when both may be stored. Without `ask` the answer is No.
    // `check` runs on the catalogue the store would take: before the read
    // when the catalogue in memory is the one stored whatever the read finds,
    // else after it, and always before the question (Invalid, nothing asked).
    static Readiness prepare(QMidiUtils &link, const Ask &ask, const CatalogueCheck &check = {});

    // prepare(), the check of the catalogue, then
    // QMidiUtils::saveProgramsAndWavetableToFlash().
    static StoreResult store(QMidiUtils &link, const Ask &ask);

    // The user's warning for what store() gave: empty when nothing is to be
    // said (stored, or the user kept the module's flash). `failure` is the
    // command's own text for a write that failed. When the link lost the
    // module meanwhile, ModuleLoss's box instead (ModuleLoss::textFor, with
    // `step` for what the command had done by then).
    static QString warningFor(const QMidiUtils &link, StoreResult result, const QString &failure,
                              const ModuleLoss::Step &step = {});
    // The same for what prepare() found; empty too when the images are
    // ready or nothing could be read for want of a connection (the
    // command's first module call then fails and says so).
    static QString warningFor(const QMidiUtils &link, Readiness readiness, const ModuleLoss::Step &step = {});
    // Whether the command may go on after prepare() found `readiness`.
    static bool mayGoOn(Readiness readiness);

    // The warning of a read that failed.
    static QString refusalText();
    // The warning of a catalogue in memory that fails its check.
    static QString invalidCatalogueText();
    // The question about the halves of the module's area that failed their
    // check: its title and its text. The text names what Yes stores: for the
    // bank, what gProgramsFlash holds (programsStoredOnYes).
    static QString damagedTitle();
    static QString damagedQuestion(bool bank, bool catalogue);
    // The programs Yes stores over a damaged bank, in the user's words.
    static QString programsStoredOnYes();
};

#endif // FLASHIMAGEGUARD_H
