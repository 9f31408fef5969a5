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

constexpr uint32_t ProgramAreaSize = sizeof(TPrograms) + sizeof(TGmWavetable);

bool known(FlashImageGuard::Origin origin)
{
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
}

void FlashImageGuard::markWavetableRead()
{
    wavetableFrom = Origin::Module;
}

void FlashImageGuard::markProgramsReplaced()
{
    programsFrom = Origin::User;
}

void FlashImageGuard::markWavetableReplaced()
{
    wavetableFrom = Origin::User;
}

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
}

bool FlashImageGuard::storable()
{
    return known(programsFrom) && known(wavetableFrom);
}

void FlashImageGuard::takeProgramArea(const uint8_t *image, bool bank, bool catalogue)
{
    if (!image)
        return;
    const auto *programs = reinterpret_cast<const TPrograms *>(image);
    const auto *voices = reinterpret_cast<const TGmWavetable *>(image + sizeof(TPrograms));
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

bool FlashImageGuard::prepare(QMidiUtils &link)
{
    if (storable())
        return true;
    if (!link.isConnected())
        return false;
    qDebug() << "flash images not read from this module: programs" << int(programsFrom) << "wavetable"
             << int(wavetableFrom) << "- reading them first";
    std::vector<uint8_t> image(ProgramAreaSize, 0);
    if (!link.readFromStm32Flash(image.data(), ProgramAreaSize, gModuleInfo.ProgramAddr, CommandTimeout::Ack)) {
        qDebug() << "readFromStm32Flash error!";
        return false;
    }
    takeProgramArea(image.data(), !known(programsFrom), !known(wavetableFrom));
    if (!storable()) {
        qDebug() << "flash images still unknown after the read: programs" << int(programsFrom) << "wavetable"
                 << int(wavetableFrom);
        return false;
    }
    return true;
}

FlashImageGuard::StoreResult FlashImageGuard::store(QMidiUtils &link)
{
    // Without a connection nothing can be written, nor read: the write
    // fails as it always has.
    if (!link.isConnected())
        return link.saveProgramsAndWavetableToFlash() ? StoreResult::Stored : StoreResult::Failed;
    if (!prepare(link))
        return StoreResult::Refused;
    return link.saveProgramsAndWavetableToFlash() ? StoreResult::Stored : StoreResult::Failed;
}

QString FlashImageGuard::refusalText()
{
    return QStringLiteral("Cannot read Programs & Wavetable from Flash.\n"
                          "Nothing was stored to the module.");
}
