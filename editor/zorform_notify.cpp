// Module notifications and program selection.
//
// What the module reports about its own MIDI inputs is written into the bank
// and shown; nothing here emits a signal or calls the link, so the module and
// the editor never echo each other. Only a program chosen in the program list
// is sent, as one load frame.

#include "zorform.h"

#include <QDebug>

#include "endframewait.h"
#include "midiframe.h"
#include "programs.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "wavetable.h"

namespace {

// MIDI channels (0-based) of the module's inputs.
constexpr uint8_t ProgramSelectChannel = 0;
constexpr uint8_t LastAllPartsChannel = 11;   // 0..11 act on the three parts
constexpr uint8_t OrganChannel = 12;
constexpr uint8_t FirstPartChannel = 13;      // 13, 14, 15: parts 0, 1, 2
constexpr uint8_t PartCount = 3;

// Controllers the module reports.
constexpr uint8_t CcBankSelect = 0;
constexpr uint8_t CcVolume = 7;
constexpr uint8_t CcGmVolume = 112;

// The module's own USB ids, compared as text, case-sensitive.
const char ModuleUsbVendorId[] = "2F5A";
const char ModuleUsbProductId[] = "0C11";

// Recomputes the catalogue position of part `part` from its bank and program
// change; a voice the catalogue does not hold becomes family 13, voice 251.
void findPartVoice(TProgram *program, uint8_t part)
{
    TPartVoice &v = program->partVoice[part];
    v.family = findVoiceFamily(v.bank, v.pch);
    v.voice = uint8_t(findVoiceIndex(v.family, v.bank, v.pch));
}

// The parts a channel's control changes act on: first..last, empty when
// first > last.
struct PartSpan {
    uint8_t first;
    uint8_t last;
};

PartSpan partsOfChannel(uint8_t channel)
{
    if (channel <= LastAllPartsChannel)
        return {0, PartCount - 1};
    if (channel >= FirstPartChannel)
        return {uint8_t(channel - FirstPartChannel), uint8_t(channel - FirstPartChannel)};
    return {1, 0};
}

} // namespace

void ZorForm::onCommandReceived(uint8_t com, uint16_t size, QByteArray data)
{
    Q_UNUSED(size)

    switch (com) {
    case MidiFrame::EndFrame:
        // The module has finished an operation it ran on its own: the window
        // it left disabled comes back once the user has read the last text.
        // The wait for this frame is over before the box, which may stay
        // open longer than the module is allowed to stay silent. (An end
        // frame that no wait was waiting for never gets here: the link drops
        // it.)
        EndFrameWait::endOf(this);
        closeProgressDialog();
        prompts().information(this, QStringLiteral("Info"), lastMessage);
        setEnabled(true);
        break;
    case MidiFrame::InfoProgramChange:
        onProgramChangeNotify(data);
        break;
    case MidiFrame::InfoControlChange:
        onControlChangeNotify(data);
        break;
    default:
        break;
    }
}

void ZorForm::onDeviceAdded(QString vendorId, QString productId)
{
    qDebug() << "Device added - vendorId:" << vendorId << "productId:" << productId;
}

void ZorForm::onDeviceRemoved(QString vendorId, QString productId)
{
    qDebug() << "Device removed - vendorId:" << vendorId << "productId:" << productId;
    if (vendorId == QLatin1String(ModuleUsbVendorId) && productId == QLatin1String(ModuleUsbProductId)
        && gMidiUtils)
        gMidiUtils->closePorts();
}

void ZorForm::onProgramChangeNotify(QByteArray data)
{
    if (data.size() < 2)
        return;
    const uint8_t status = uint8_t(data[0]);
    const uint8_t channel = status & 0x0F;
    const uint8_t program = uint8_t(data[1]);
    qDebug() << "onProgramChangeNotify - channel:" << channel << "command:" << (status & 0xF0)
             << "pch:" << program;

    if (channel == ProgramSelectChannel) {
        setCurrentProgram(program);
        updateAll();
        showCurrentProgramInList();
    } else if (channel >= FirstPartChannel) {
        const uint8_t part = channel - FirstPartChannel;
        gCurrentProgram->partVoice[part].pch = program;
        findPartVoice(gCurrentProgram, part);
        updateVoiceName(part);
    }
}

void ZorForm::onControlChangeNotify(QByteArray data)
{
    if (data.size() < 3)
        return;
    const uint8_t channel = uint8_t(data[0]) & 0x0F;
    const uint8_t controller = uint8_t(data[1]);
    const uint8_t value = uint8_t(data[2]);
    qDebug() << "channel" << channel;
    qDebug() << "cc" << controller;
    qDebug() << "value" << value;

    const PartSpan parts = partsOfChannel(channel);
    switch (controller) {
    case CcBankSelect:
        if (parts.first > parts.last)
            return;
        for (uint8_t part = parts.first; part <= parts.last; ++part) {
            gCurrentProgram->partVoice[part].bank = value;
            findPartVoice(gCurrentProgram, part);
        }
        updateVoiceValues();
        break;
    case CcVolume:
        if (channel == OrganChannel) {
            // Bits 1..7 hold the organ's volume, bit 0 whether it is on.
            uint8_t &onVolume = gCurrentProgram->organ.onVolume;
            onVolume = uint8_t((onVolume & 1) | (value << 1));
            updateOrganPage();
            return;
        }
        for (uint8_t part = parts.first; part <= parts.last; ++part)
            gCurrentProgram->volume[part] = value;
        updateVoiceValues();
        break;
    case CcGmVolume:
        gPrograms.setup.gmVolume = value;
        updateMainPage();
        break;
    default:
        break;
    }
}

void ZorForm::onProgramButtonClicked(int id)
{
    if (id < 0 || id >= MAX_PROGRAMS)
        return;
    setCurrentProgram(uint16_t(id));

    updateProgramName();
    updateVoiceNames();
    updateVoiceValues();
    updateVoiceEnabled();
    updateEffects();
    updateOrganPage();
    updateRotaryPage();
    // A button clicked at the edge of the list comes wholly into sight.
    showCurrentProgramInList();

    // The module loads the same program from its own memory.
    if (gMidiUtils)
        gMidiUtils->sendLoadProgram(gCurrentProgramIdx);
}
