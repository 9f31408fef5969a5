#pragma once

// The program bank: 128 programs, the global set-up and the header with its
// checksum, as one 65536-byte image shared by bank files (".pre"), the
// embedded factory bank and the module's RAM and flash.

#include "programrecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstddef>
#include <cstdint>

constexpr int MAX_PROGRAMS = 128;
constexpr int SIZEOFSETUP = 16;
constexpr int SIZEOFHEADER = 16;

// Module section a MIDI port of the module is assigned to.
enum class PortAssignment : uint8_t {
    Sys = 0,    // "SYS"
    Gm = 1,     // "GM"
    Keyb = 2,   // "KEYB"
    Off = 255,  // "OFF"
};

#pragma pack(push, 1)

// Global set-up of the module, sent and received with the bank.
struct TSetup
{
    // PortAssignment of "USB DEVICE 1", "USB DEVICE 2", "USB HOST", "MIDI CLASSIC"
    uint8_t portAssign[4];
    uint8_t mainVolume;
    uint8_t gmVolume;
    uint8_t spare1[4];
    uint8_t usbHostRxChannel;       // 0..15 = channel 1..16, 16 = all
    uint8_t midiClassicRxChannel;   // same coding
    uint8_t spare2[4];
};

// Bank header: "VMODULE", a zero byte, two version bytes, two zero bytes and
// the big-endian byte sum of bank bytes 0..65531.
struct THeader
{
    char magic[7];
    uint8_t terminator;
    uint8_t version[2];
    uint8_t zero[2];
    uint8_t checksum[4];
};

struct TPrograms
{
    TProgram programs[MAX_PROGRAMS];
    TSetup setup;
    uint8_t reserved[64 * 1024 - MAX_PROGRAMS * sizeof(TProgram) - SIZEOFSETUP - SIZEOFHEADER];
    THeader header;
};

#pragma pack(pop)

static_assert(sizeof(TSetup) == SIZEOFSETUP, "TSetup layout");
static_assert(sizeof(THeader) == SIZEOFHEADER, "THeader layout");
static_assert(sizeof(TPrograms) == 65536, "TPrograms layout");
static_assert(alignof(TPrograms) == 1, "TPrograms must be byte-packed");
static_assert(offsetof(TSetup, mainVolume) == 4, "TSetup layout");
static_assert(offsetof(TSetup, gmVolume) == 5, "TSetup layout");
static_assert(offsetof(TSetup, usbHostRxChannel) == 10, "TSetup layout");
static_assert(offsetof(TSetup, midiClassicRxChannel) == 11, "TSetup layout");
static_assert(offsetof(THeader, terminator) == 7, "THeader layout");
static_assert(offsetof(THeader, version) == 8, "THeader layout");
static_assert(offsetof(THeader, zero) == 10, "THeader layout");
static_assert(offsetof(THeader, checksum) == 12, "THeader layout");
static_assert(offsetof(TPrograms, setup) == 65408, "TPrograms layout");
static_assert(offsetof(TPrograms, reserved) == 65424, "TPrograms layout");
static_assert(sizeof(TPrograms::reserved) == 96, "TPrograms layout");
static_assert(offsetof(TPrograms, header) == 65520, "TPrograms layout");

// The working bank (edited, exchanged with files and the module's RAM) and
// the flash image (exchanged with the module's flash with the catalogue).
extern TPrograms gPrograms;
extern TPrograms gProgramsFlash;

// Index 0..127 of the current program, and the program itself inside gPrograms.
extern uint16_t gCurrentProgramIdx;
extern TProgram *gCurrentProgram;

// Colour number (a Qt::GlobalColor value) to its display name.
extern QMap<int, QString> gColorNames;

void initColorNames();
void initAllPrograms();
void initProgram(uint16_t idx);
void setCurrentProgram(uint16_t idx);
QString programName(uint16_t idx);

bool checkHeader(const TPrograms *programs);
uint32_t computeProgramsChecksum(const void *bank);
bool verifyProgramsChecksum(const TPrograms *programs, uint32_t expected);
void finalizeProgramsHeader(TPrograms *programs);
bool loadProgramsFromData(const QByteArray &data);
void dumpProgramsHeader(const TPrograms *programs);
