/*
 * Connects the mixer's widgets with the global channel records and the set-up block's GM volume,
 * in both directions. The constructor first builds the button groups and the dial map, then loads
 * the widgets from the records. From then on a user's change runs through a slot that finds the
 * channel by button id or dial address, writes the record and then emits a signal. The dial map
 * serves both ways: the slot looks up an address by dial, and the loading looks up a dial by
 * address.
 */
#include "gmform.h"
#include "ui_gmform.h"

#include "displaytext.h"
#include "gmchannel.h"
#include "modulecommands.h"
#include "programs.h"
#include "voicedialog.h"
#include "wavetable.h"

#include <QDebug>
#include <QSignalBlocker>

// The sixteen widgets of one column of the channel strips, channel 1 first.
#define GM_STRIP(stem)                                                                             \
    {                                                                                              \
        stem##1, stem##2, stem##3, stem##4, stem##5, stem##6, stem##7, stem##8, stem##9, stem##10, \
            stem##11, stem##12, stem##13, stem##14, stem##15, stem##16                             \
    }

namespace {

constexpr uint8_t SETUP_GM_VOLUME = 5; // set-up byte of the GM volume

// Channel parameter codes, in the order the refresh visits them.
constexpr uint8_t GM_CODES[] = {1, 2, 6, 5, 4, 3, 113, 15};

// The record byte a channel parameter code is stored in; nullptr for an
// unknown code.
uint8_t *channelByte(TGmChannel &record, uint8_t com)
{
    // The pointer aims into the given record, so writing through it changes the channel itself. A
    // new code also needs an entry in GM_CODES, a dial column in setupDialMap() and, if it can be
    // negative, a place in isSignedCode().
    switch (com) {
    case 1: return &record.vol;
    case 2: return &record.reverb;
    case 6: return &record.chorus;
    case 3: return &record.shift;
    case 4: return &record.tune;
    case 113: return &record.pitch;
    case 5: return &record.pan;
    case 15: return &record.cutoff;
    default: return nullptr;
    }
}

// Shift, tune, pan and pitch are stored as 7-bit two's complement.
bool isSignedCode(uint8_t com)
{
    return com == 3 || com == 4 || com == 5 || com == 113;
}

// The dial value a record byte stands for: signed bytes are sign-extended from
// seven bits, so that every value a dial stores comes back as it was.
int dialValueOf(uint8_t byte, uint8_t com)
{
    if (!isSignedCode(com))
        return byte;
    // Bit 0x40 is the sign: 0x7D is 125, so it becomes 125 - 128 = -3, while 0x30 stays 48.
    const int v = byte & 0x7F;
    return (v & 0x40) ? v - 0x80 : v;
}

void setFlag(TGmChannel &record, uint8_t flag, bool on)
{
    // Mute, Solo and Drum share this byte, so only the given bit may change. The casts bring the
    // promoted int back to a byte.
    record.flags = on ? uint8_t(record.flags | flag) : uint8_t(record.flags & ~flag);
}

} // namespace

QObject *findControl(const QHash<QObject *, TParamAddress> &map, uint8_t part, uint8_t command,
                     uint8_t com)
{
    // The map is keyed by control, so finding an address means scanning it. QHash order is
    // arbitrary, so the result is only predictable while part, command and com together are
    // unique, as they are in the form's own map.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const TParamAddress &a = it.value();
        if (a.part == part && a.command == command && a.com == com)
            return it.key();
    }
    return nullptr;
}

GmForm::GmForm(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_GmForm)
{
    // Creates the widgets that setupButtons() and setupDialMap() collect, so it comes first; the
    // loading below in turn needs the filled groups and map.
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Zor GM Editor"));
    setupButtons();
    setupDialMap();

    for (uint8_t c = 0; c < GM_CHANNELS; ++c)
        updateVoiceButton(c);
    // The dials are already connected here, so updateDials() passes false as the last argument of
    // setValue() to load them silently.
    updateDials();

    // A button group announces a toggle of its own even when the button's
    // signals are blocked: block the groups too, so that showing the records
    // neither emits nor rewrites them.
    const QSignalBlocker muteGroupBlocker(muteButtonGroup);
    const QSignalBlocker soloGroupBlocker(soloButtonGroup);
    // Only the display is set: the blocked groups keep the toggle slots from running, so the flags
    // are read but not written back.
    for (int c = 0; c < GM_CHANNELS; ++c) {
        if (QAbstractButton *button = muteButtonGroup.button(c)) {
            const QSignalBlocker blocker(button);
            button->setChecked(gGmChannels[c].flags & TGmChannel::Mute);
        }
    }
    for (int c = 0; c < GM_CHANNELS; ++c) {
        if (QAbstractButton *button = soloButtonGroup.button(c)) {
            const QSignalBlocker blocker(button);
            button->setChecked(gGmChannels[c].flags & TGmChannel::Solo);
        }
    }

    ui->masterVolDial->setValue(gPrograms.setup.gmVolume, true, false);
}

GmForm::~GmForm()
{
    // Ui_GmForm is no QObject child of the window, so it has to be deleted by hand; the widgets it
    // points to belong to the window.
    delete ui;
}

void GmForm::setupButtons()
{
    const QList<QPushButton *> voiceButtons = GM_STRIP(ui->voiceButton);
    const QList<QPushButton *> muteButtons = GM_STRIP(ui->muteButton);
    const QList<QPushButton *> soloButtons = GM_STRIP(ui->soloButton);

    for (QPushButton *button : soloButtons)
        button->setStyleSheet(QStringLiteral("QPushButton:checked {background-color: red;}"));
    for (QPushButton *button : muteButtons)
        button->setStyleSheet(
            QStringLiteral("QPushButton:checked {background-color: yellow; color: black;}"));

    // The button id is the channel index from 0, so voiceButton1 gets id 0. The slots index
    // gGmChannels with it and the loading finds buttons by it; the other two groups follow the
    // same rule.
    for (int id = 0; id < GM_CHANNELS; ++id)
        voiceButtonGroup.addButton(voiceButtons[id], id);
    voiceButtonGroup.setExclusive(false);
    for (QAbstractButton *button : voiceButtonGroup.buttons())
        button->setCheckable(false);

    for (int id = 0; id < GM_CHANNELS; ++id)
        muteButtonGroup.addButton(muteButtons[id], id);
    // Not exclusive, since several channels can be muted at once.
    muteButtonGroup.setExclusive(false);
    for (QAbstractButton *button : muteButtonGroup.buttons())
        button->setCheckable(true);

    for (int id = 0; id < GM_CHANNELS; ++id)
        soloButtonGroup.addButton(soloButtons[id], id);
    // Exclusive: checking one solo button unchecks the previous one, and a click on the checked
    // button does not release it.
    soloButtonGroup.setExclusive(true);
    for (QAbstractButton *button : soloButtonGroup.buttons())
        button->setCheckable(true);

    connect(&voiceButtonGroup, &QButtonGroup::idClicked, this, &GmForm::onVoiceButtonClicked);
    // Mute and solo listen to toggles rather than clicks, so a button released by the exclusive
    // group is reported too.
    connect(&muteButtonGroup, &QButtonGroup::idToggled, this, &GmForm::onMuteButtonToggled);
    connect(&soloButtonGroup, &QButtonGroup::idToggled, this, &GmForm::onSoloButtonToggled);
}

void GmForm::setupDialMap()
{
    struct Column
    {
        QList<QMyDial *> dials;
        uint8_t com;
    };
    // The code beside each column decides which record byte its dials edit, so it has to agree
    // with channelByte(). Each list must hold sixteen dials in channel order.
    const Column columns[] = {
        {GM_STRIP(ui->volDial), 1},   {GM_STRIP(ui->revDial), 2},     {GM_STRIP(ui->choDial), 6},
        {GM_STRIP(ui->shiftDial), 3}, {GM_STRIP(ui->tuneDial), 4},    {GM_STRIP(ui->pitchDial), 113},
        {GM_STRIP(ui->panDial), 5},   {GM_STRIP(ui->cutoffDial), 15},
    };

    QHash<QObject *, TParamAddress> map;
    map.reserve(GM_CHANNELS * int(std::size(columns)) + 1);
    for (const Column &column : columns) {
        for (int c = 0; c < GM_CHANNELS; ++c)
            map.insert(column.dials[c],
                       TParamAddress{uint8_t(c), ComGmVoiceVariation, column.com, 0xFF, 0, 1});
    }
    // The master dial belongs to no channel; its different command keeps it out of the channel
    // branch of onDialValueChanged().
    map.insert(ui->masterVolDial,
               TParamAddress{0xFF, ComVariation, VarSetup, SETUP_GM_VOLUME, 0, 1});
    dialMap = map;

    for (auto it = dialMap.cbegin(); it != dialMap.cend(); ++it) {
        // The cast is unchecked, so the map may hold nothing but QMyDial objects as keys.
        auto *dial = static_cast<QMyDial *>(it.key());
        // Zero for the master dial keeps its set-up code from being mistaken for a channel code
        // and given a signed range.
        const uint8_t com = it.value().command == ComGmVoiceVariation ? it.value().com : 0;
        if (com == 3) {
            dial->setDisplayedRange(-48.0, 48.0, false);
            dial->setMin(-48);
            dial->setMax(48);
            dial->setMode(QMyDial::Centered);
        } else if (com == 4 || com == 5 || com == 113) {
            // The full range of a signed 7-bit value; the unsigned columns keep the range the dial
            // already has.
            dial->setDisplayedRange(-64.0, 63.0, false);
            dial->setMin(-64);
            dial->setMax(63);
            dial->setMode(QMyDial::Centered);
        }
        // Connected after the range is set, so a value adjusted by setMin() or setMax() cannot
        // reach the slot and overwrite the record.
        connect(dial, &QMyAbstractSlider::valueChanged, this, &GmForm::onDialValueChanged);
    }
}

void GmForm::onDialValueChanged(int value)
{
    // The dial is known only through sender(), so this works as a slot and not as a direct call.
    const TParamAddress address = dialMap.value(sender());
    // Packs a signed value into seven bits: -3 & 0xFF is 253, and with offset 0 and sign 1 the
    // mask leaves 125, which dialValueOf() reads back as -3.
    const uint8_t v = uint8_t(address.offset + address.sign * (value & 0xFF)) & 0x7F;

    if (address.command == ComGmVoiceVariation) {
        if (address.part >= GM_CHANNELS)
            return;
        uint8_t *byte = channelByte(gGmChannels[address.part], address.com);
        if (!byte)
            return;
        *byte = v;
        // Sent after the record is written, so a directly connected receiver that reads the record
        // finds the new value.
        emit gmVoiceVariation(address.part, address.com, v);
    } else if (address.command == ComVariation && address.com == VarSetup
               && address.dato == SETUP_GM_VOLUME) {
        gPrograms.setup.gmVolume = v;
        emit setupVariation(SETUP_GM_VOLUME, v);
    }
}

void GmForm::onMuteButtonToggled(int id, bool onOff)
{
    if (id < 0 || id >= GM_CHANNELS)
        return;
    setFlag(gGmChannels[id], TGmChannel::Mute, onOff);
    emit gmVoiceVariation(uint8_t(id), GmVarMute, onOff);
}

void GmForm::onSoloButtonToggled(int id, bool onOff)
{
    if (id < 0 || id >= GM_CHANNELS)
        return;
    // Rewrites the flag in all channels, so at most one keeps it. Going from channel 1 to channel
    // 2 runs this twice: (0, false) clears every flag, then (1, true) sets the second.
    for (int c = 0; c < GM_CHANNELS; ++c)
        setFlag(gGmChannels[c], TGmChannel::Solo, c == id && onOff);
    // Names just the toggled channel; the flags cleared in others get no signal from this call.
    emit gmVoiceVariation(uint8_t(id), GmVarSolo, onOff);
}

void GmForm::onVoiceButtonClicked(int id)
{
    if (id < 0 || id >= GM_CHANNELS)
        return;
    const TGmChannel &record = gGmChannels[id];
    auto *chooser = new VoiceDialog(this, uint8_t(id), record.family, record.voice, true);
    // The channel's own voice, not the program part's of the same number.
    chooser->setPreselection(record.family, record.voice);
    connect(chooser, &VoiceDialog::voiceChanged, this, &GmForm::onVoiceChanged);
    // show() returns at once, so the choice arrives later through onVoiceChanged(), which takes
    // the channel from the signal and not from this call.
    chooser->show();
}

void GmForm::onVoiceChanged(uint8_t part, uint8_t family, uint8_t voice)
{
    if (part >= GM_CHANNELS)
        return;
    const uint8_t bank = voiceBank(family, voice);
    const uint8_t pch = voicePch(family, voice);
    qDebug() << "family:" << family;
    qDebug() << "num:" << voice;
    qDebug() << "bank:" << bank;
    qDebug() << "pch:" << pch;

    TGmChannel &record = gGmChannels[part];
    // The drum mark follows the family, so moving to a melodic voice clears it again.
    setFlag(record, TGmChannel::Drum, family == GM_DRUM_FAMILY);
    record.bank = bank;
    record.family = family;
    record.pch = pch;
    record.voice = voice;
    // Comes after the fields are stored, because the caption is built from the record and not from
    // the arguments.
    updateVoiceButton(part);
    emit gmVoiceChanged(part, family, voice, bank, pch);
}

void GmForm::updateVoiceButton(uint8_t channel)
{
    if (channel >= GM_CHANNELS)
        return;
    const TGmChannel &record = gGmChannels[channel];
    // The name is looked up by family, bank and program change; the stored voice index is not used
    // here.
    const uint16_t idx = findVoiceIndex(record.family, record.bank, record.pch);
    if (QAbstractButton *button = voiceButtonGroup.button(channel)) {
        QString text = voiceName(record.family, idx);
        if (record.flags & TGmChannel::Drum)
            text += QStringLiteral(" [D]");
        button->setText(literalText(text));
    }
}

void GmForm::updateDials()
{
    for (uint8_t c = 0; c < GM_CHANNELS; ++c) {
        for (uint8_t code : GM_CODES) {
            // findControl() may return nullptr, and qobject_cast passes that on, so a code without
            // a dial is skipped below.
            auto *dial = qobject_cast<QMyAbstractSlider *>(
                findControl(dialMap, c, ComGmVoiceVariation, code));
            const uint8_t *byte = channelByte(gGmChannels[c], code);
            if (dial && byte)
                dial->setValue(dialValueOf(*byte, code), true, false);
        }
    }
}
