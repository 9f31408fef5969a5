#ifndef MODULEINFO_H
#define MODULEINFO_H

// What the module tells about itself: the block it returns on
// identification, and its id and serial number.

#include <QString>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The module's answer to ComIdentify, byte for byte (little-endian).
// Versions hold the major number in the high byte, the minor in the low byte.
struct TModuleInfo
{
    uint16_t Id;
    uint16_t PacketSize;        // largest chunk of a controller-flash or RAM transfer; size of the echo test
    uint16_t LoaderSectorIni;
    uint16_t LoaderSectorNum;
    uint32_t LoaderAddr;
    uint32_t LoaderSize;
    uint16_t SamSectorIni;
    uint16_t SamSectorNum;
    uint32_t SamAddr;
    uint32_t SamSize;
    uint16_t AppSectorIni;
    uint16_t AppSectorNum;
    uint32_t AppAddr;
    uint32_t AppSize;
    uint16_t ProgramSectorIni;
    uint16_t ProgramSectorNum;
    uint32_t ProgramAddr;
    uint32_t ProgramSize;
    uint16_t LoaderVersion;
    uint16_t AppVersion;
    uint16_t SamVersion;
    uint16_t ProgramVersion;
};

#pragma pack(pop)

static_assert(sizeof(TModuleInfo) == 60, "TModuleInfo layout");
static_assert(offsetof(TModuleInfo, SamSectorIni) == 16, "TModuleInfo layout");
static_assert(offsetof(TModuleInfo, AppSectorIni) == 28, "TModuleInfo layout");
static_assert(offsetof(TModuleInfo, ProgramSectorIni) == 40, "TModuleInfo layout");
static_assert(offsetof(TModuleInfo, LoaderVersion) == 52, "TModuleInfo layout");

// The module's information; all 0 until the first successful identification,
// replaced whole by each one.
extern TModuleInfo gModuleInfo;

// The controller's flash holds 1 MiB: none of its areas is larger, whatever
// an identification says. Every size of an area that bounds a read or an
// allocation is taken through the functions below, so that a module
// reporting 0xFFFFFFFF has no image read or held beyond the flash.
constexpr uint32_t ControllerFlashSize = 1024 * 1024;

// An area of the controller's flash as the last identification describes
// it, its size bounded by ControllerFlashSize.
struct ModuleFlashArea
{
    uint16_t sectorIni = 0;
    uint16_t sectorNum = 0;
    uint32_t size = 0;
};

ModuleFlashArea loaderFlashArea();
ModuleFlashArea samFlashArea();
ModuleFlashArea applicationFlashArea();

// Lengths of the module's id and serial number, in characters.
constexpr int ModuleIdLength = 24;
constexpr int ModuleSerialLength = 10;

// The module's id and serial number as read at connection; before that 24
// characters "0" and a placeholder.
extern QString gIdString;
extern QString gSerialString;

// Writes gModuleInfo to the debug log, one line per field.
void printModuleInfo();

#endif // MODULEINFO_H
