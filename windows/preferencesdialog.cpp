/*
 * Keeps the dialog's buttons and the bytes of gPrograms.setup in step, in both directions. The
 * constructor builds the channel buttons, shows the stored values and only then connects the
 * signals. A user's choice runs from a button group to its slot, which writes the byte and emits
 * setupVariation() with the byte's index. The other way round, the update slots read the same
 * bytes again and set the buttons without emitting setupVariation(). The zoom takes its own path,
 * from the combo box to ZorSettings.
 */
#include "preferencesdialog.h"
#include "ui_preferencesdialog.h"

#include "programs.h"
#include "zorsettings.h"

#include <QAbstractButton>
#include <QDebug>
#include <QLabel>
#include <QRadioButton>

namespace {

// Indices of the bytes this dialog handles in the set-up block.
enum SetupByte : uint8_t {
    // Values 0..3 double as indices into setup.portAssign and into the pairs array of
    // updatePortAssign(), so these numbers and the order of that array must stay matched.
    UsbDevice1Port = 0,
    UsbDevice2Port = 1,
    UsbHostPort = 2,
    MidiClassicPort = 3,
    UsbHostRxChannel = 10,
    MidiClassicRxChannel = 11,
};

const char *portName(uint8_t port)
{
    switch (port) {
    case UsbDevice1Port: return "USB DEVICE 1";
    case UsbDevice2Port: return "USB DEVICE 2";
    case UsbHostPort: return "USB HOST";
    case MidiClassicPort: return "MIDI CLASSIC";
    }
    return "INVALID";
}

const char *assignmentName(uint8_t assignment)
{
    switch (static_cast<PortAssignment>(assignment)) {
    case PortAssignment::Sys: return "SYS";
    case PortAssignment::Gm: return "GM";
    case PortAssignment::Keyb: return "KEYB";
    case PortAssignment::Off: return "OFF";
    }
    return "INVALID";
}

// Sets a Keyboard/GM pair from a port assignment byte. Sys and Off uncheck
// both, which an exclusive group or auto-exclusive radio buttons would
// refuse for the checked one, so exclusivity is lifted for that moment.
void showAssignment(QAbstractButton *keyboard, QAbstractButton *gm, uint8_t value)
{
    switch (static_cast<PortAssignment>(value)) {
    case PortAssignment::Gm:
        // Checking comes first: in an exclusive group this already unchecks the other button,
        // while a direct uncheck of the checked one would be refused. The second call matters
        // where nothing links the two.
        gm->setChecked(true);
        keyboard->setChecked(false);
        break;
    case PortAssignment::Keyb:
        keyboard->setChecked(true);
        gm->setChecked(false);
        break;
    case PortAssignment::Sys:
    case PortAssignment::Off:
        for (QAbstractButton *button : {keyboard, gm}) {
            if (!button->isChecked())
                continue;
            // The constructor's call to updatePortAssign() comes before the buttons join the
            // dialog's groups, so exclusivity may lie with the button itself. Whichever holds it
            // gets its former setting back.
            QButtonGroup *group = button->group();
            const bool wasExclusive = group ? group->exclusive() : button->autoExclusive();
            if (group)
                group->setExclusive(false);
            else
                button->setAutoExclusive(false);
            button->setChecked(false);
            if (group)
                group->setExclusive(wasExclusive);
            else
                button->setAutoExclusive(wasExclusive);
        }
        break;
    default:
        break;
    }
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::PreferencesDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Preferences"));

    // The buttons must exist before checkRxChannel() runs: in an empty group every channel fails
    // the range test and nothing is checked.
    initRxChannelButtons(usbHostRxChannelGroup, ui->keyboardRxChannelsGridLayout);
    initRxChannelButtons(midiClassicRxChannelGroup, ui->gmRxChannelsGridLayout);
    checkRxChannel(usbHostRxChannelGroup, gPrograms.setup.usbHostRxChannel);
    checkRxChannel(midiClassicRxChannelGroup, gPrograms.setup.midiClassicRxChannel);

    // The buttons show the stored assignments before they join their groups,
    // so that setting them announces nothing.
    updatePortAssign();
    // Each id is the numeric PortAssignment value, so the id reported by idToggled can go into the
    // set-up byte without a lookup.
    usbDevice1Group.addButton(ui->usbDevice1KeyboardButton, int(PortAssignment::Keyb));
    usbDevice1Group.addButton(ui->usbDevice1GmButton, int(PortAssignment::Gm));
    usbDevice2Group.addButton(ui->usbDevice2KeyboardButton, int(PortAssignment::Keyb));
    usbDevice2Group.addButton(ui->usbDevice2GmButton, int(PortAssignment::Gm));
    usbHostGroup.addButton(ui->usbHostKeyboardButton, int(PortAssignment::Keyb));
    usbHostGroup.addButton(ui->usbHostGmButton, int(PortAssignment::Gm));
    midiClassicGroup.addButton(ui->midiClassicKeyboardButton, int(PortAssignment::Keyb));
    midiClassicGroup.addButton(ui->midiClassicGmButton, int(PortAssignment::Gm));
    // A change from Keyboard to GM is reported twice, once for the button going off and once for
    // the one going on; portAssigned() acts on the latter.
    connect(&usbDevice1Group, &QButtonGroup::idToggled, this, &PreferencesDialog::onUsbDevice1CheckBoxToggled);
    connect(&usbDevice2Group, &QButtonGroup::idToggled, this, &PreferencesDialog::onUsbDevice2CheckBoxToggled);
    connect(&usbHostGroup, &QButtonGroup::idToggled, this, &PreferencesDialog::onUsbHostCheckBoxToggled);
    connect(&midiClassicGroup, &QButtonGroup::idToggled, this, &PreferencesDialog::onMidiClassicCheckBoxToggled);

    // idClicked comes from clicks, not from setChecked(), so checkRxChannel() can show a stored
    // channel without blocking signals as updatePortAssign() must.
    connect(&usbHostRxChannelGroup, &QButtonGroup::idClicked, this,
            &PreferencesDialog::onUsbHostRxChannelButtonClicked);
    connect(&midiClassicRxChannelGroup, &QButtonGroup::idClicked, this,
            &PreferencesDialog::onMidiClassicRxChannelButtonClicked);

    ui->zoomComboBox->addItem(QStringLiteral("100%"), 1.0);
    ui->zoomComboBox->addItem(QStringLiteral("125%"), 1.25);
    ui->zoomComboBox->addItem(QStringLiteral("150%"), 1.5);
    ui->zoomComboBox->addItem(QStringLiteral("175%"), 1.75);
    ui->zoomComboBox->addItem(QStringLiteral("200%"), 2.0);
    const double scale = ZorSettings::scale().toDouble();
    // A scale that equals none of the five factors, such as 1.1, gives index -1, and the combo box
    // then shows no selection.
    ui->zoomComboBox->setCurrentIndex(ui->zoomComboBox->findData(scale, Qt::UserRole, Qt::MatchExactly));
    // Connected only now: opening the dialog writes nothing.
    connect(ui->zoomComboBox, &QComboBox::currentIndexChanged, this,
            &PreferencesDialog::onZoomComboBoxIndexChanged);

    // Only the assignment of the 5-pin MIDI port can be changed.
    ui->groupBoxUsbDevice0->hide();
    ui->groupBoxUsbDevice1->hide();
    ui->groupBoxUsbHost->hide();
}

PreferencesDialog::~PreferencesDialog()
{
    delete ui;
}

// Lays out one column per id, label above button. Ids 0..15 are labelled 1..16 and id 16 is All;
// the id is what the set-up byte stores, so channel 10 is stored as 9. Expects an empty group and
// grid, since ids and columns start at 0 on each call.
void PreferencesDialog::initRxChannelButtons(QButtonGroup &group, QGridLayout *layout)
{
    group.setExclusive(true);
    for (int i = 0; i <= 16; ++i) {
        auto *button = new QRadioButton;
        button->setCheckable(true);
        group.addButton(button, i);
        auto *label = new QLabel(i < 16 ? QString::number(i + 1) : tr("All"));
        layout->addWidget(label, 0, i);
        layout->addWidget(button, 1, i);
    }
}

void PreferencesDialog::checkRxChannel(QButtonGroup &group, uint8_t channel)
{
    // Ids run from 0 without gaps, so 17 buttons cover the values 0..16. A larger value leaves the
    // selection as it was; button() would return null for it.
    if (channel < group.buttons().size())
        group.button(channel)->setChecked(true);
}

void PreferencesDialog::initUsbHostRxChannelsButtons()
{
    initRxChannelButtons(usbHostRxChannelGroup, ui->keyboardRxChannelsGridLayout);
}

void PreferencesDialog::initMidiClassicRxChannelButtons()
{
    initRxChannelButtons(midiClassicRxChannelGroup, ui->gmRxChannelsGridLayout);
}

void PreferencesDialog::updateUsbHostRxChannels()
{
    checkRxChannel(usbHostRxChannelGroup, gPrograms.setup.usbHostRxChannel);
}

void PreferencesDialog::updateMidiClassicRxChannels()
{
    checkRxChannel(midiClassicRxChannelGroup, gPrograms.setup.midiClassicRxChannel);
}

void PreferencesDialog::updatePortAssign()
{
    struct Pair
    {
        QAbstractButton *keyboard, *gm;
    };
    const Pair pairs[4] = {
        {ui->usbDevice1KeyboardButton, ui->usbDevice1GmButton},
        {ui->usbDevice2KeyboardButton, ui->usbDevice2GmButton},
        {ui->usbHostKeyboardButton, ui->usbHostGmButton},
        {ui->midiClassicKeyboardButton, ui->midiClassicGmButton},
    };
    // A button tells its group of every change, whatever its own signals, so
    // the groups are quietened too: showing a stored value sends nothing.
    QList<QObject *> quiet = {&usbDevice1Group, &usbDevice2Group, &usbHostGroup, &midiClassicGroup};
    for (const Pair &pair : pairs)
        quiet << pair.keyboard << pair.gm;
    // The former state is kept for each object, instead of simply unblocking at the end, so that a
    // block set by a caller outlives this method.
    QList<bool> wasBlocked;
    for (QObject *object : quiet)
        wasBlocked << object->blockSignals(true);

    for (uint8_t port = 0; port < 4; ++port)
        showAssignment(pairs[port].keyboard, pairs[port].gm, gPrograms.setup.portAssign[port]);

    for (int i = 0; i < quiet.size(); ++i)
        quiet[i]->blockSignals(wasBlocked[i]);
}

void PreferencesDialog::portAssigned(uint8_t port, int id, bool state)
{
    // The button going off carries the old assignment, which must not be written over the new one.
    if (!state)
        return;
    // Stored before the signal goes out, so a directly connected slot that reads gPrograms.setup
    // finds the new value.
    gPrograms.setup.portAssign[port] = uint8_t(id);
    emit setupVariation(port, uint8_t(id));
    logPortAssignment(port, uint8_t(id));
}

void PreferencesDialog::onUsbDevice1CheckBoxToggled(int id, bool state)
{
    portAssigned(UsbDevice1Port, id, state);
}

void PreferencesDialog::onUsbDevice2CheckBoxToggled(int id, bool state)
{
    portAssigned(UsbDevice2Port, id, state);
}

void PreferencesDialog::onUsbHostCheckBoxToggled(int id, bool state)
{
    portAssigned(UsbHostPort, id, state);
}

void PreferencesDialog::onMidiClassicCheckBoxToggled(int id, bool state)
{
    portAssigned(MidiClassicPort, id, state);
}

void PreferencesDialog::onUsbHostRxChannelButtonClicked(int id)
{
    gPrograms.setup.usbHostRxChannel = uint8_t(id);
    emit setupVariation(UsbHostRxChannel, uint8_t(id));
}

void PreferencesDialog::onMidiClassicRxChannelButtonClicked(int id)
{
    gPrograms.setup.midiClassicRxChannel = uint8_t(id);
    emit setupVariation(MidiClassicRxChannel, uint8_t(id));
}

void PreferencesDialog::onZoomComboBoxIndexChanged(int idx)
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo)
        return;
    // Index -1, meaning no selection, yields an invalid QVariant, and the stored scale stays
    // untouched.
    const QVariant data = combo->itemData(idx, Qt::UserRole);
    if (!data.isValid())
        return;
    // This format drops trailing zeros: 1.25 becomes "1.25" and 2.0 becomes "2".
    ZorSettings::setScale(QString::number(data.toDouble(), 'g', 6));
}

void PreferencesDialog::logPortAssignment(uint8_t port, uint8_t assignment)
{
    qDebug().noquote() << portName(port) << "->" << assignmentName(assignment);
}
