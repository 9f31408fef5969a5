#ifndef MODULECOMMANDS_H
#define MODULECOMMANDS_H

// The commands the editor sends to the module: their codes, their names and
// how each is answered. Payload numbers of more than one byte are
// little-endian. Codes that are not listed here are never sent.

#include <cstddef>
#include <cstdint>

enum ModuleCommand : uint8_t {
    ComSamTest = 0x00,                    // none; the module ends with VM_END
    ComSystem = 0x01,                     // 1 byte, see SystemRequest
    ComIdentify = 0x02,                   // ACK with the 60-byte TModuleInfo
    ComCpData = 0x03,                     // one chunk of at most PacketSize bytes
    ComStmFlashErase = 0x05,              // first sector (1), number of sectors (1)
    ComStmFlashWrite = 0x06,              // first sector (1), sectors (1), chunk length (2), offset (4)
    ComSamReset = 0x07,
    ComSamChipErase = 0x08,
    ComSamFlashWriteStart = 0x09,         // address (4)
    ComSamFlashData = 0x0A,               // at most 32768 bytes
    ComSamFlashEnd = 0x0B,
    ComSamFlashNextBlock = 0x0C,
    ComSamFlashReadStart = 0x0E,          // address (4)
    ComSamPcmChecksum = 0x0F,
    ComComparePcmFromUsb = 0x11,          // file name (Latin-1) and a 0 byte
    ComCompareParametersFromUsb = 0x12,   // file name (Latin-1) and a 0 byte
    ComGetUsbFileList = 0x13,             // reply; an ACK carries the names, one per line
    ComWritePcmFromUsb = 0x15,            // file name (Latin-1) and a 0 byte
    ComWriteParametersFromUsb = 0x16,     // file name (Latin-1) and a 0 byte
    ComStmFlashRead = 0x1E,               // address (4), length (4)
    ComVoiceChange = 0x20,                // part, family, voice, bank, program number
    ComVariation = 0x21,                  // 3 or 4 bytes, see VariationForm
    ComTest = 0x24,                       // n bytes: 16-bit words 0, 1, 2, ...
    ComcopyProgramsFromFlashToRam = 0x25,
    ComReadProgramsRam = 0x26,            // offset (4), length (4)
    ComGetCurrentProgram = 0x27,          // ACK; data byte 0 is the program
    ComSamFlashReadData = 0x28,           // length (4)
    ComOrganVariation = 0x29,             // parameter code, drawbar (0-8 or 255), value
    ComGetSerialNum = 0x2A,               // ACK; bytes 0-23 the id, 24-33 the serial
    ComSamPanic = 0x2C,
    ComGmVoiceChange = 0x2D,              // channel, family, voice, bank, program number
    ComGmVoiceVariation = 0x2E,           // parameter code, channel, value
    ComSamData = 0x2F,                    // raw MIDI bytes for the DSP
    ComReadGmDataRam = 0x30,              // offset (4), length (4)
};

// The payload byte of ComSystem.
enum SystemRequest : uint8_t {
    SystemEnterProgrammingMode = 0xA5,
    SystemExitProgrammingMode = 0xA7,
    SystemRestart = 0xAA,
};

// First byte of the ComVariation forms that are not a parameter code:
//   [parameter code, part or index (255: none), value]      8-bit parameter
//   [parameter code, index, bits 8-13, bits 0-7]             14-bit parameter
//   [VarSetup, index of the byte in TSetup, value]          set-up byte
//   [VarLoadProgram, program index, program index]          program load
enum VariationForm : uint8_t {
    VarLoadProgram = 0x14,
    VarSetup = 0x15,
};

// Parameter codes of ComGmVoiceVariation for the mute and solo flags.
enum GmChannelVariation : uint8_t {
    GmVarMute = 111,
    GmVarSolo = 112,
};

// Reply waits, in milliseconds.
namespace CommandTimeout {
constexpr int Ack = 5000;                 // identification, test, serial, RAM and DSP-flash steps
constexpr int UsbFileList = 50000;
constexpr int StmFlashErase = 30000;
constexpr int StmFlashWrite = 60000;      // ComCpData and ComStmFlashWrite unless given
constexpr int SamFlashWriteEnd = 10000;   // ComSamFlashEnd after a write unless given
constexpr int SamChipErase = 15000;       // the PCM write's wait after ComSamChipErase
} // namespace CommandTimeout

// What getCurrentProgramIdx returns when it has no answer: above every
// program index (0..127), which its callers ignore.
constexpr uint16_t NoCurrentProgram = 0xFFFF;

// Percentage of a transfer of `total` bytes with `done` bytes sent, rounded
// down; in 64 bits, since done * 100 passes 32 bits from about 41 MB on.
constexpr int transferPercent(uint32_t done, uint32_t total)
{
    return total == 0 ? 0 : int(uint64_t(done) * 100 / total);
}

// The largest payload one command carries (and the size of the link's reply
// buffer); also the most a chunked request asks for at once.
constexpr int MaxCommandPayload = 32768;

struct ModuleCommandInfo {
    enum Answer {
        NoAnswer,   // the call returns once the frame is sent
        AckAnswer,  // waitForAck: the first reply must be an ACK
        AnyReply    // waitForReply: any reply code ends the wait
    };
    uint8_t code;
    const char *name;
    Answer answer;
    int timeoutMs;  // default wait; 0 when nothing is awaited
};

// Every command, in code order.
inline constexpr ModuleCommandInfo moduleCommandTable[] = {
    {ComSamTest, "ComSamTest", ModuleCommandInfo::NoAnswer, 0},
    {ComSystem, "ComSystem", ModuleCommandInfo::NoAnswer, 0},
    {ComIdentify, "ComIdentify", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComCpData, "ComCpData", ModuleCommandInfo::AckAnswer, CommandTimeout::StmFlashWrite},
    {ComStmFlashErase, "ComStmFlashErase", ModuleCommandInfo::AckAnswer, CommandTimeout::StmFlashErase},
    {ComStmFlashWrite, "ComStmFlashWrite", ModuleCommandInfo::AckAnswer, CommandTimeout::StmFlashWrite},
    {ComSamReset, "ComSamReset", ModuleCommandInfo::NoAnswer, 0},
    {ComSamChipErase, "ComSamChipErase", ModuleCommandInfo::NoAnswer, 0},
    {ComSamFlashWriteStart, "ComSamFlashWriteStart", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComSamFlashData, "ComSamFlashData", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComSamFlashEnd, "ComSamFlashEnd", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComSamFlashNextBlock, "ComSamFlashNextBlock", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComSamFlashReadStart, "ComSamFlashReadStart", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComSamPcmChecksum, "ComSamPcmChecksum", ModuleCommandInfo::NoAnswer, 0},
    {ComComparePcmFromUsb, "ComComparePcmFromUsb", ModuleCommandInfo::NoAnswer, 0},
    {ComCompareParametersFromUsb, "ComCompareParametersFromUsb", ModuleCommandInfo::NoAnswer, 0},
    {ComGetUsbFileList, "ComGetUsbFileList", ModuleCommandInfo::AnyReply, CommandTimeout::UsbFileList},
    {ComWritePcmFromUsb, "ComWritePcmFromUsb", ModuleCommandInfo::NoAnswer, 0},
    {ComWriteParametersFromUsb, "ComWriteParametersFromUsb", ModuleCommandInfo::NoAnswer, 0},
    {ComStmFlashRead, "ComStmFlashRead", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComVoiceChange, "ComVoiceChange", ModuleCommandInfo::NoAnswer, 0},
    {ComVariation, "ComVariation", ModuleCommandInfo::NoAnswer, 0},
    {ComTest, "ComTest", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComcopyProgramsFromFlashToRam, "ComcopyProgramsFromFlashToRam", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComReadProgramsRam, "ComReadProgramsRam", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComGetCurrentProgram, "ComGetCurrentProgram", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComSamFlashReadData, "ComSamFlashReadData", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComOrganVariation, "ComOrganVariation", ModuleCommandInfo::NoAnswer, 0},
    {ComGetSerialNum, "ComGetSerialNum", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
    {ComSamPanic, "ComSamPanic", ModuleCommandInfo::NoAnswer, 0},
    {ComGmVoiceChange, "ComGmVoiceChange", ModuleCommandInfo::NoAnswer, 0},
    {ComGmVoiceVariation, "ComGmVoiceVariation", ModuleCommandInfo::NoAnswer, 0},
    {ComSamData, "ComSamData", ModuleCommandInfo::NoAnswer, 0},
    {ComReadGmDataRam, "ComReadGmDataRam", ModuleCommandInfo::AckAnswer, CommandTimeout::Ack},
};

inline constexpr size_t moduleCommandCount = sizeof(moduleCommandTable) / sizeof(moduleCommandTable[0]);

// The entry of a code, or nullptr for a code that is not a command.
inline const ModuleCommandInfo *moduleCommand(uint8_t code)
{
    for (const ModuleCommandInfo &c : moduleCommandTable) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}

// The name of a command code ("ComIdentify"), or nullptr.
inline const char *moduleCommandName(uint8_t code)
{
    const ModuleCommandInfo *c = moduleCommand(code);
    return c ? c->name : nullptr;
}

#endif // MODULECOMMANDS_H
