/*
 * Answers a module's control commands from a few plain fields. install registers the handlers, and
 * those that use the fields capture `this`, so the object must stay alive as long as the module
 * may call them. They read the fields when a command arrives, so a change made after install shows
 * in the next answer. describe fills the layout part of `information`, which info packs into bytes
 * for the identify answer, so it has to run before that answer is needed.
 */
#include "simulatedcontrols.h"

#include "modulecommands.h"
#include "simulatedmemories.h"
#include "simulatedmodule.h"

namespace {

// Low byte first: 0x1234 is stored as 0x34, 0x12. The array must already be long enough, as it is
// for the fixed 60 bytes of info.
void put16(QByteArray &b, int offset, uint16_t v)
{
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char(v >> 8);
}

void put32(QByteArray &b, int offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

// Goes from the last byte to the first, so 00 01 00 00 gives 256. The uint8_t cast keeps bytes
// from 0x80 up from being sign-extended into the higher bits. Four bytes must be present at the
// offset.
uint32_t get32(const QByteArray &b, int offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[offset + i]);
    return v;
}

constexpr uint8_t UsbPenNotFound = 0x25;

} // namespace

SimulatedControls::SimulatedControls()
    : gmData(defaultGmData())
{
}

QByteArray SimulatedControls::defaultGmData()
{
    QByteArray b(1024, '\0');
    // Gives 3, 10, 17 and so on. As 7 is odd, each byte value occurs once in 256 bytes, and then
    // the pattern repeats.
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    return b;
}

QByteArray SimulatedControls::info() const
{
    const Info &f = information;
    // Four bytes of id and packet size, four blocks of 12 bytes from offsets 4, 16, 28 and 40,
    // then four versions from 52. The blocks run loader, sam, app, program, but the versions run
    // loader, app, sam, program.
    QByteArray b(60, '\0');
    put16(b, 0, f.id);
    put16(b, 2, f.packetSize);
    put16(b, 4, f.loaderSectorIni);
    put16(b, 6, f.loaderSectorNum);
    put32(b, 8, f.loaderAddr);
    put32(b, 12, f.loaderSize);
    put16(b, 16, f.samSectorIni);
    put16(b, 18, f.samSectorNum);
    put32(b, 20, f.samAddr);
    put32(b, 24, f.samSize);
    put16(b, 28, f.appSectorIni);
    put16(b, 30, f.appSectorNum);
    put32(b, 32, f.appAddr);
    put32(b, 36, f.appSize);
    put16(b, 40, f.programSectorIni);
    put16(b, 42, f.programSectorNum);
    put32(b, 44, f.programAddr);
    put32(b, 48, f.programSize);
    put16(b, 52, f.loaderVersion);
    put16(b, 54, f.appVersion);
    put16(b, 56, f.samVersion);
    put16(b, 58, f.programVersion);
    return b;
}

QByteArray SimulatedControls::usbFileListText() const
{
    QByteArray text;
    // Every name ends in a newline, the last one too, and an empty list gives an empty text.
    for (const QString &name : usbFiles)
        text += name.toUtf8() + '\n';
    return text;
}

void SimulatedControls::install(SimulatedModule &module)
{
    using Answer = SimulatedModule::Answer;
    using Command = SimulatedModule::Command;

    module.setHandler(ComIdentify, [this](const Command &) { return Answer::ack(info()); });
    module.setHandler(ComTest, [](const Command &c) {
        QByteArray echo = c.payload;
        // Each byte comes back inverted, 0x0F as 0xF0. The work is done on a copy because the
        // command is const.
        for (char &byte : echo)
            byte = char(~byte);
        return Answer::ack(echo);
    });
    module.setHandler(ComGetSerialNum, [this](const Command &) { return Answer::ack(id + serial); });
    module.setHandler(ComGetCurrentProgram,
                      [this](const Command &) { return Answer::ack(QByteArray(1, char(currentProgram))); });
    module.setHandler(ComcopyProgramsFromFlashToRam, [](const Command &) { return Answer::ack(); });
    module.setHandler(ComReadGmDataRam, [this](const Command &c) {
        if (c.payload.size() != 8)
            return Answer::nack();
        const uint32_t offset = get32(c.payload, 0);
        const uint32_t length = get32(c.payload, 4);
        // The offset is tested first so that the subtraction cannot wrap, and no sum of offset and
        // length is formed that could overflow. With 1024 bytes and offset 1000, a length of 24
        // passes and 25 is refused.
        if (offset > uint32_t(gmData.size()) || length > uint32_t(gmData.size()) - offset)
            return Answer::nack();
        return Answer::ack(gmData.mid(int(offset), int(length)));
    });
    module.setHandler(ComGetUsbFileList, [this](const Command &) {
        if (!usbPen)
            return Answer::status(UsbPenNotFound);
        return Answer::ack(usbFileListText());
    });
    module.setHandler(ComVariation, [this](const Command &c) {
        // Any other length, subcommand or program number leaves currentProgram as it was. The
        // sender gets no reply either way and can see the effect through ComGetCurrentProgram.
        if (c.payload.size() == 3 && uint8_t(c.payload[0]) == VarLoadProgram && uint8_t(c.payload[1]) < 128)
            currentProgram = uint8_t(c.payload[1]);
        return Answer::silence();
    });
    module.setHandler(ComSamTest, [](const Command &) { return Answer::status(SimulatedModule::End, QByteArray(), 100); });
    // These commands get no reply and change no field here.
    for (uint8_t code : {ComSystem, ComVoiceChange, ComOrganVariation, ComGmVoiceChange, ComGmVoiceVariation, ComSamReset,
                         ComSamChipErase, ComSamPcmChecksum, ComSamPanic, ComSamData}) {
        module.setHandler(code, [](const Command &) { return Answer::silence(); });
    }
}

// Copies the values, so a later change of the layout needs another call. The id and the four
// versions are left as they are.
void SimulatedControls::describe(const SimulatedMemories &memories)
{
    const SimulatedMemories::Layout &l = memories.layout();
    Info &i = information;
    i.packetSize = memories.packetSize();
    i.loaderSectorIni = l.loader.sectorIni;
    i.loaderSectorNum = l.loader.sectorNum;
    i.loaderAddr = l.loader.address;
    i.loaderSize = l.loader.size;
    i.samSectorIni = l.sam.sectorIni;
    i.samSectorNum = l.sam.sectorNum;
    i.samAddr = l.sam.address;
    i.samSize = l.sam.size;
    i.appSectorIni = l.app.sectorIni;
    i.appSectorNum = l.app.sectorNum;
    i.appAddr = l.app.address;
    i.appSize = l.app.size;
    i.programSectorIni = l.program.sectorIni;
    i.programSectorNum = l.program.sectorNum;
    i.programAddr = l.program.address;
    i.programSize = l.program.size;
}
