#ifndef SIMULATEDCONTROLS_H
#define SIMULATEDCONTROLS_H

// The controller state of the simulated module behind identification, the
// echo test, the serial number and the small commands, installed as
// handlers on a SimulatedModule:
//   - ComIdentify:           ACK with the 60-byte information block (info())
//   - ComTest:               ACK with every payload byte complemented
//   - ComGetSerialNum:       ACK with the 24-character id and the 10-character serial
//   - ComGetCurrentProgram:  ACK with [current program]
//   - ComVariation [0x14, p, p]: makes p the current program (no answer)
//   - ComcopyProgramsFromFlashToRam: ACK
//   - ComReadGmDataRam [offset, length]: ACK with those bytes of the GM data
//     block; NACK for a range outside its 1024 bytes
//   - ComGetUsbFileList:     ACK with the file names, each followed by a line
//     feed; VM_USB_PEN_NOT_FOUND when no stick is plugged in
//   - ComSamTest:            VM_END once the test has run
//   - the edits, resets and panic: logged, not answered
// Scripted answers of the SimulatedModule still come first.
//
// The information block is written here byte by byte at the offsets the
// module uses, not through the editor's record.

#include <QByteArray>
#include <QStringList>

#include <cstdint>

class SimulatedMemories;
class SimulatedModule;

class SimulatedControls
{
public:
    // Field values of the information block (see info()).
    struct Info {
        uint16_t id = 0x5916;
        uint16_t packetSize = 256;
        uint16_t loaderSectorIni = 0, loaderSectorNum = 2;
        uint32_t loaderAddr = 0x08000000, loaderSize = 0x8000;
        uint16_t samSectorIni = 2, samSectorNum = 2;
        uint32_t samAddr = 0x08008000, samSize = 0x8000;
        uint16_t appSectorIni = 4, appSectorNum = 4;
        uint32_t appAddr = 0x08010000, appSize = 0x30000;
        uint16_t programSectorIni = 8, programSectorNum = 2;
        uint32_t programAddr = 0x08040000, programSize = 0x20000;
        uint16_t loaderVersion = 0x0102, appVersion = 0x0203, samVersion = 0x0304, programVersion = 0x0405;
    };

    SimulatedControls();

    // Sets the handlers on `module`.
    void install(SimulatedModule &module);

    // Makes the information block describe the flash areas and the chunk
    // size of `memories`, for a module that has both.
    void describe(const SimulatedMemories &memories);

    Info information;
    QByteArray id = QByteArrayLiteral("0123456789ABCDEF01234567");  // 24 characters
    QByteArray serial = QByteArrayLiteral("ZR00012345");            // 10 characters
    uint8_t currentProgram = 0;
    QByteArray gmData;          // 1024 bytes; by default byte i holds (i * 7 + 3) & 0xFF
    bool usbPen = true;
    QStringList usbFiles = {QStringLiteral("BANK1.PAR"), QStringLiteral("sound.pcm")};

    // The 60-byte block answered to ComIdentify.
    QByteArray info() const;
    // The data of the ACK to ComGetUsbFileList.
    QByteArray usbFileListText() const;
    // The default GM data block.
    static QByteArray defaultGmData();
};

#endif // SIMULATEDCONTROLS_H
