#ifndef SOUNDBANKS_H
#define SOUNDBANKS_H

// Sound banks in the flash of the module's sound processor: installing one
// from a ".sbk" file, removing one or all of them, and rereading the module's
// sound-bank directory.
//
// A ".sbk" file (little-endian) starts with the bank image: "Bank" in bytes
// 0..3, N (unsigned 32-bit) in bytes 8..11, the length of the bank image in
// 16-bit words, and the bank's 16-byte name at offset 444. The image is the
// first 2 x N bytes of the file, this header included; it is streamed to the
// module, never held in memory whole. The rest of the file, 1 to 16381
// bytes, is the voice descriptor text of the bank: its voices go into the
// voice catalogue, numbered with the bank's number, and the catalogue is
// stored to the module together with the flash image of the programs.
//
// The procedures talk to the module through the link, ask and tell the user
// through the prompts, and reach the window only through the hooks below.
// The catalogue follows what the module did: it changes only after the
// module has written or removed the bank.

#include <QString>

#include <cstdint>
#include <functional>

#include "flashimageguard.h"
#include "moduleloss.h"

class QFile;
class QMidiUtils;
class QWidget;
class UserPrompts;
struct TGmWavetable;

// The descriptor of a ".sbk" file as read by
// extractSoundbankDescriptorFromSbk: 16392 bytes.
struct TSoundBankDescriptor
{
    uint32_t descriptorLength;  // L, the number of text bytes read
    uint32_t sampleSize;        // 2 x N, the length of the bank image in bytes
    char descriptor[16384];     // the L text bytes, then zero bytes (at least three)
};

static_assert(sizeof(TSoundBankDescriptor) == 16392, "TSoundBankDescriptor is 16392 bytes");

namespace SoundbankFile {

constexpr char Magic[4] = {'B', 'a', 'n', 'k'};
constexpr int HeaderSize = 16;          // what is read of the header
constexpr int SampleWordsOffset = 8;    // N
constexpr int NameOffset = 444;
constexpr int NameSize = 16;
// The bank image holds at least its header with the name.
constexpr uint64_t MinimumImageSize = NameOffset + NameSize;
// The descriptor text is shorter than this.
constexpr uint64_t DescriptorLimit = 16382;

// DSP-flash addresses that the module takes as sound-bank requests.
constexpr uint32_t InstallAddress = 0;
constexpr uint32_t RemoveAllAddress = 0xFFFF;

// How long the module may take to finish each request.
constexpr uint32_t InstallTimeout = 60000;
constexpr uint32_t RemoveTimeout = 10000;

} // namespace SoundbankFile

// Reads the descriptor of the ".sbk" file `pFile`, open and positioned at 0,
// into `pDescriptor` (cleared first). False when the file is not a sound-bank
// file with a descriptor the editor can take, with the reason in the debug
// log. The sizes are computed in 64 bits: a bank image that would not leave
// its header and a descriptor inside the file is refused.
bool extractSoundbankDescriptorFromSbk(QFile *pFile, TSoundBankDescriptor *pDescriptor);

class SoundbankProcedures
{
public:
    // What the procedures need of the window.
    struct Hooks
    {
        // A step text for the progress dialog.
        std::function<void(const QString &)> message;
        std::function<void()> openProgress;
        std::function<void()> closeProgress;
        // Shows the directory in memory (gSoundbankDir).
        std::function<void()> showDirectory;
        // Refreshes every page (voice names included).
        std::function<void()> refresh;
        // Takes directory entry `row` out of the view.
        std::function<void(int row)> removeViewRow;
        // The folder the file dialog starts in.
        std::function<QString()> startFolder;
    };

    enum class Result {
        Refused,    // ended before any write to the module, nothing changed
        Failed,     // a step with the module failed (its warning was shown)
        Succeeded,  // every step succeeded
    };

    SoundbankProcedures(QMidiUtils &link, UserPrompts &prompts, QWidget *window, Hooks hooks);

    // Asks for a ".sbk" file and installs it.
    Result install();
    // Removes the bank of directory entry `entry` (its row in the view).
    Result remove(int entry);
    // Removes every installed bank; the factory bank stays.
    Result removeAll();

    // Reads the module's directory into gSoundbankDir; a failed read warns
    // and keeps the entries in memory. `step`: what a loss of the module
    // during the read leaves of the running command (Soundbanks > Reload
    // when none runs).
    bool readDirectory(const ModuleLoss::Step &step = {});

private:
    // How the store of the catalogue after the module's change went.
    enum class Store {
        Stored,
        NotStored,        // refused before anything was sent (its warning shown, or the user's No)
        TransferFailed,   // the read before it or the write failed (its warning shown)
    };

    Result installFile(QFile &file);
    bool writeBank(QFile &file, uint32_t sampleSize);
    // The guard's questions, asked through the prompts.
    std::function<bool(const QString &, const QString &)> asker();
    // Reads through the flash-image guard whichever image is not the
    // module's yet (asking about a half that fails its check), and shows
    // the warning of what it found (FlashImageGuard::mayGoOn tells whether
    // to go on). `check` tells whether the catalogue as the command leaves
    // it passes; `step` is what a loss of the module would leave by then.
    FlashImageGuard::Readiness prepareImages(const FlashImageGuard::CatalogueCheck &check,
                                             const ModuleLoss::Step &step = {});
    // Before the module's write: prepareImages(), then `change` tried on the
    // catalogue and undone; false, with its warning shown, when the
    // catalogue it leaves would fail its check.
    bool readyForChange(const std::function<void()> &change);
    // Changes the catalogue (after the module has done its part) and stores
    // it with the programs' flash image, through the flash-image guard,
    // showing the warning when it was not stored. `step`: what a loss of the
    // module leaves then.
    Store changeCatalogueAndStore(const std::function<void()> &change, const ModuleLoss::Step &step);
    // The directory read back after a change and shown, told as `step` if
    // the module goes away during it. Only after transfers that succeeded:
    // a failure is told once, and a module that did not answer would not
    // answer this read either.
    bool rereadDirectory(const ModuleLoss::Step &step);
    // `text`, or the box of a loss of the module during the running command
    // at `step`.
    void warn(const QString &text, const ModuleLoss::Step &step = {});
    // Shows `warning` unless it is empty.
    void tell(const QString &warning);

    QMidiUtils &m_link;
    UserPrompts &m_prompts;
    QWidget *m_window;
    Hooks m_hooks;
};

#endif // SOUNDBANKS_H
