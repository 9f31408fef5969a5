// Module test tools and raw DSP messages.

#include "zorform.h"

#include <QByteArray>
#include <QDebug>
#include <QLineEdit>

#include "busyguard.h"
#include "endframewait.h"
#include "modulecommands.h"
#include "moduleinfo.h"
#include "moduleloss.h"
#include "qmidiutils.h"
#include "samflashtest.h"
#include "userprompts.h"
#include "zorformui.h"

namespace {

// Sends raw bytes to the module's DSP as one command.
void sendToSam(const QByteArray &bytes)
{
    // The command takes a pointer to writable bytes, so it gets a local copy and the caller's
    // array stays unchanged. The length travels as 16 bits; the longest message built here has 33
    // bytes.
    QByteArray copy = bytes;
    gMidiUtils->sendCommand(ComSamData, uint16_t(copy.size()), reinterpret_cast<uint8_t *>(copy.data()));
}

// F5 01, then NRPN msb/lsb and data entry on MIDI channel 1.
QByteArray parameterMessage(uint8_t msb, uint8_t lsb, uint8_t value)
{
    // Each of the three controller messages repeats its status byte B0. For 3E, 04, 40 the result
    // is F5 01 B0 63 3E B0 62 04 B0 06 40. MIDI data bytes must stay below 80, so callers mask a
    // dial position before passing it.
    const char bytes[] = {char(0xF5), 0x01, char(0xB0), 0x63, char(msb), char(0xB0), 0x62, char(lsb),
                          char(0xB0), 0x06, char(value)};
    // The explicit length matters: a value of 00 inside the message would otherwise end it as a C
    // string.
    return QByteArray(bytes, sizeof(bytes));
}

// F5 01, then one controller on MIDI channel 1.
QByteArray controllerMessage(uint8_t controller, uint8_t value)
{
    const char bytes[] = {char(0xF5), 0x01, char(0xB0), char(controller), char(value)};
    return QByteArray(bytes, sizeof(bytes));
}

// A data set to 40 40 22 with one data byte; byte 10 stays 00.
QByteArray insertDataSet(uint8_t data)
{
    const char bytes[] = {char(0xF0), 0x41, 0x00, 0x42, 0x12, 0x40, 0x40, 0x22, char(data), 0x00, char(0xF7)};
    return QByteArray(bytes, sizeof(bytes));
}

} // namespace

void ZorForm::systemReset()
{
    BusyGuard busy(this);
    gMidiUtils->systemReset();
}

void ZorForm::samReset()
{
    BusyGuard busy(this);
    gMidiUtils->samReset();
}

void ZorForm::samPanic()
{
    BusyGuard busy(this);
    gMidiUtils->samPanic();
}

void ZorForm::samTest()
{
    // Without a module no end frame would ever come to enable the window again.
    if (!gMidiUtils->isConnected()) {
        prompts().warning(this, QStringLiteral("Warning"), QStringLiteral("Not connected"));
        return;
    }
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Tools > Test"));
    BusyGuard busy(this);
    gMidiUtils->samTest();
    // The test is over when the module's end frame comes, not when samTest() returns, so the guard
    // is handed on instead of ending with this function.
    EndFrameWait::handOver(busy, *gMidiUtils, prompts(), maintenanceWindow());
}

void ZorForm::test()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Test on the Debug page"));
    BusyGuard busy(this);
    // Read once, so that the size tested is also the size shown in the boxes.
    const uint16_t packetSize = gModuleInfo.PacketSize;
    // A packet size of 0 skips the echo altogether and goes on to the failure boxes below.
    if (packetSize != 0 && gMidiUtils->test(packetSize)) {
        prompts().information(this, QStringLiteral("Info"),
                              QStringLiteral("Test passed.\nPacket size:") + QString::number(packetSize));
        return;
    }
    // A module gone is told as such, not as a failed echo.
    const QString lost = ModuleLoss::textFor(*gMidiUtils, QString());
    // The fallback passed above is empty, so any text here means that the module was lost.
    if (!lost.isEmpty())
        prompts().warning(this, QStringLiteral("Warning"), lost);
    else
        prompts().critical(this, QStringLiteral("Error"),
                           QStringLiteral("Test failed.\nPacket size:") + QString::number(packetSize));
}

void ZorForm::readSerial()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("Tools > Read Serial"));
    const QStringList strings = gMidiUtils->readSerial();
    // A usable answer holds the id first and the serial second; a shorter list counts as a failed
    // read. Both go into one arg() call, so a percent sign in the id cannot be taken for a place
    // marker.
    if (strings.size() >= 2)
        prompts().information(this, QStringLiteral("Info"),
                              QStringLiteral("Id: %1\nSerial: %2").arg(strings.at(0), strings.at(1)));
    else
        prompts().warning(this, QStringLiteral("Warning"),
                          ModuleLoss::textFor(*gMidiUtils, QStringLiteral("Cannot read Serial/Id")));
}

void ZorForm::testFlashReadWrite()
{
    // Data written at a sound-bank request address would install or remove
    // banks instead of testing the flash, so such addresses are refused, as
    // is anything that is not a hexadecimal number.
    uint32_t address = 0;
    const QString text = ui->addressLineEdit->text();
    if (!SamFlashTest::parseAddress(text, &address)) {
        prompts().warning(this, QStringLiteral("Warning"),
                          QStringLiteral("Invalid SAM Flash address: %1").arg(text));
        return;
    }
    // This comes before the mode is looked at, so such an address is refused for reading as well.
    if (SamFlashTest::isSoundbankRequestAddress(address)) {
        prompts().warning(this, QStringLiteral("Warning"),
                          QStringLiteral("SAM Flash address 0x%1 is reserved for sound bank requests")
                              .arg(address, 0, 16));
        return;
    }
    // The size depends on the position in the combo box, not on its text, so its entries must keep
    // the order that sizeForIndex() expects.
    const uint32_t size = SamFlashTest::sizeForIndex(ui->sizeComboBox->currentIndex());

    SamFlashTest::Mode mode = SamFlashTest::None;
    if (ui->readRadioButton->isChecked())
        mode = SamFlashTest::Read;
    else if (ui->writeRadioButton->isChecked())
        mode = SamFlashTest::Write;
    else if (ui->compareRadioButton->isChecked())
        mode = SamFlashTest::Compare;

    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("GO on the Debug page"));
    showProgressDialog();
    SamFlashTest flashTest(*gMidiUtils, [this](const QString &text) { message(text); });
    const SamFlashTest::Result result = flashTest.run(address, size, mode);
    // A module gone is told whatever the mode, and instead of the result.
    ModuleLoss::Step lossStep;
    // Compare counts as a writing mode here: after a loss, both it and Write add the note about
    // partly written flash, while Read does not.
    if (mode == SamFlashTest::Write || mode == SamFlashTest::Compare)
        lossStep.left = QStringLiteral("The module's DSP flash from address 0x%1 may be partly written.")
                            .arg(address, 0, 16);
    const QString lost = ModuleLoss::textFor(*gMidiUtils, QString(), lossStep);
    // The loss is looked at before the result, so only one box appears. A result that is neither
    // Equal nor Different shows none.
    if (!lost.isEmpty())
        prompts().warning(this, QStringLiteral("Warning"), lost);
    else if (result == SamFlashTest::Equal)
        prompts().information(this, QStringLiteral("Info"), QStringLiteral("Read/Write SAM Flash succesfull"));
    else if (result == SamFlashTest::Different)
        prompts().warning(this, QStringLiteral("Warning"), QStringLiteral("Read/Write SAM Flash error"));
    // No path returns between opening the progress dialog and this line, so every outcome closes
    // it.
    closeProgressDialog();
}

void ZorForm::sendSamData()
{
    QLineEdit *const fields[] = {ui->byte0LineEdit,  ui->byte1LineEdit,  ui->byte2LineEdit,  ui->byte3LineEdit,
                                 ui->byte4LineEdit,  ui->byte5LineEdit,  ui->byte6LineEdit,  ui->byte7LineEdit,
                                 ui->byte8LineEdit,  ui->byte9LineEdit,  ui->byte10LineEdit, ui->byte11LineEdit,
                                 ui->byte12LineEdit, ui->byte13LineEdit, ui->byte14LineEdit, ui->byte15LineEdit};
    QByteArray bytes;
    // The first empty field ends the message, whatever the later ones hold: F5, 01, empty, B0
    // sends just F5 01.
    for (QLineEdit *field : fields) {
        const QString text = field->text();
        if (text.isEmpty())
            break;
        bool ok = false;
        const uint value = text.toUInt(&ok, 16);
        // Text that is not hexadecimal still takes its place, as 00, and a longer number keeps its
        // low byte: 1F0 becomes F0.
        bytes.append(char(ok ? value & 0xFF : 0));
    }
    if (bytes.isEmpty())
        return;
    qDebug() << "mando" << bytes.size() << "bytes";
    sendToSam(bytes);
}

void ZorForm::on_hqDist2DriveDial_sliderMoved(int position)
{
    qDebug() << "position" << position;
    // The mask keeps the value within seven bits; a position of 130 would go out as 2.
    sendToSam(parameterMessage(0x3E, 0x04, uint8_t(position & 0x7F)));
}

void ZorForm::on_hqDist2OnBtn_clicked()
{
    // The three messages are joined and leave as one command, each with its own F5 01 in front.
    sendToSam(parameterMessage(0x3E, 0x00, 0x01) + parameterMessage(0x3E, 0x7F, 0x01)
              + parameterMessage(0x3E, 0x03, 0x02));
}

void ZorForm::on_hqDist2OffBtn_clicked()
{
    // Parameter 03, which the On button sets to 02, is not sent here.
    sendToSam(parameterMessage(0x3E, 0x00, 0x00) + parameterMessage(0x3E, 0x7F, 0x00));
}

void ZorForm::selectInsertRadioButton(QAbstractButton *selected)
{
    // Signals stay blocked until all three buttons are settled, so no listener sees a state in
    // between.
    QAbstractButton *const buttons[] = {ui->insertOffRadioBtn, ui->insert1RadioBtn, ui->insert2RadioBtn};
    for (QAbstractButton *b : buttons)
        b->blockSignals(true);
    // The three are not grouped: each is set by hand.
    for (QAbstractButton *b : buttons) {
        // Qt does not let the checked button of an exclusive set be unchecked directly, so
        // exclusiveness is lifted while the state is set and then restored.
        b->setAutoExclusive(false);
        b->setChecked(b == selected);
        b->setAutoExclusive(true);
    }
    for (QAbstractButton *b : buttons)
        b->blockSignals(false);
}

void ZorForm::on_insertOffRadioBtn_clicked()
{
    selectInsertRadioButton(ui->insertOffRadioBtn);
    sendToSam(insertDataSet(0x00));
}

void ZorForm::on_insert1RadioBtn_clicked()
{
    selectInsertRadioButton(ui->insert1RadioBtn);
    sendToSam(insertDataSet(0x03));
}

void ZorForm::on_insert2RadioBtn_clicked()
{
    selectInsertRadioButton(ui->insert2RadioBtn);
    sendToSam(insertDataSet(0x12));
}

void ZorForm::on_secondRevLevelDial_sliderMoved(int position)
{
    sendToSam(parameterMessage(0x32, 0x07, uint8_t(position & 0x7F)));
}

void ZorForm::on_secondRevSendDial_sliderMoved(int position)
{
    sendToSam(controllerMessage(0x5C, uint8_t(position & 0x7F)));
    // Every move of the dial also sets controller 5B to 0, as a second command after the position.
    sendToSam(controllerMessage(0x5B, 0x00));
}
