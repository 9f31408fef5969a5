// Image writes, the reconnection after them, and DFU flashing. The
// procedures live in maintenance/; the slots here hand them the window's
// services and own the countdown timers.

#include "zorform.h"

#include <QTimer>

#include "dfuprogrammer.h"
#include "imageoperation.h"
#include "imagewriter.h"
#include "instrumentinit.h"
#include "maintenancewindow.h"
#include "moduleloss.h"
#include "qmidiutils.h"
#include "reconnectcountdown.h"
#include "usbfileoperation.h"

// The window's operation numbers are the procedures' own.
static_assert(int(ZorForm::WriteApplication) == int(ImageOperation::WriteApplication));
static_assert(int(ZorForm::WriteLoader) == int(ImageOperation::WriteLoader));
static_assert(int(ZorForm::WriteSamFirmware) == int(ImageOperation::WriteSamFirmware));
static_assert(int(ZorForm::WritePcm) == int(ImageOperation::WritePcm));
static_assert(int(ZorForm::WriteParameters) == int(ImageOperation::WriteParameters));
static_assert(int(ZorForm::CompareParametersFromUsb) == int(ImageOperation::CompareParametersFromUsb));
static_assert(int(ZorForm::ComparePcmFromUsb) == int(ImageOperation::ComparePcmFromUsb));
static_assert(int(ZorForm::WriteParametersFromUsb) == int(ImageOperation::WriteParametersFromUsb));
static_assert(int(ZorForm::WritePcmFromUsb) == int(ImageOperation::WritePcmFromUsb));

// Bundles the window's services as callbacks for the maintenance procedures. The lambdas capture
// this window, so a MaintenanceWindow must not be used after the window is gone. Each caller
// builds a fresh one for a single call, and nothing here stores it.
MaintenanceWindow ZorForm::maintenanceWindow()
{
    MaintenanceWindow w;
    w.widget = this;
    w.message = [this](const QString &text) { message(text); };
    w.showProgressDialog = [this] { showProgressDialog(); };
    w.closeProgressDialog = [this] { closeProgressDialog(); };
    w.chooseMidiPorts = [this] { return chooseMidiPorts(); };
    w.connectToModule = [this](const QString &in, const QString &out, bool infoBoxes) {
        connectToModule(in, out, infoBoxes);
    };
    w.loadWavetable = [this](const QString &fileName) { loadWavetable(fileName); };
    w.loadFactoryPrograms = [this] { loadFactoryPrograms(); };
    w.startFolder = [] { return lastSearchDirectory(); };
    return w;
}

// Connects `handler` to every timeout of the countdown, so it runs once per tick and not just at
// the end. The handler therefore has to ask ReconnectCountdown::tick() first and go on only when
// that returns true.
void ZorForm::startCountdown(void (ZorForm::*handler)())
{
    m_countdownTimer = ReconnectCountdown::start(this, reconnectCountdown);
    connect(m_countdownTimer, &QTimer::timeout, this, handler);
}

// Runs one image write from a file and leaves its outcome in m_imageWritten, which
// initInstrument() reads after the call. `operation` can be cast straight to ImageOperation
// because the assertions above keep both enumerations equal.
void ZorForm::writeOperation(QString dialogTitle, QString fileFilter, int operation, bool reconnect, bool choosePorts)
{
    const ModuleLoss::Command running(*gMidiUtils, QString::fromLatin1(commandName(ImageOperation(operation))));
    // Read while `running` is in force and kept in a member: `running` ends with this function,
    // but onReconnectTimerTimeout() needs the text later to name the connection.
    m_writtenCommand = ModuleLoss::runningCommand();
    m_imageWritten = ImageWriter(*gMidiUtils, prompts(), maintenanceWindow())
                         .write(dialogTitle, fileFilter, operation, choosePorts);
    // A write that did not succeed starts no countdown. With `reconnect` false the caller decides
    // what follows.
    if (m_imageWritten && reconnect)
        startCountdown(&ZorForm::onReconnectTimerTimeout);
}

// Unlike writeOperation(), this starts no countdown and leaves m_imageWritten and m_writtenCommand
// as they were. Here `fileFilter` is a bare suffix such as ".PCM", not a dialog pattern such as
// "PCM (*.PCM *.pcm)".
void ZorForm::writeOperationFromUsb(QString dialogTitle, QString fileFilter, int operation)
{
    UsbFileOperation(*gMidiUtils, prompts(), maintenanceWindow()).run(dialogTitle, fileFilter, operation);
}

void ZorForm::initInstrument()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("File > Init Instrument"));
    // `reconnect` is false so that only the countdown below starts. With true, a second one would
    // start as well, and m_countdownTimer can hold just one.
    writeOperation(QStringLiteral("Load Application file"), QStringLiteral("Application (*.bin)"), WriteApplication,
                   false, false);
    if (m_imageWritten)
        startCountdown(&ZorForm::onInitInstrumentTimerTimeout);
}

// Returns at once on each tick until the countdown is over, then reconnects. The ImageWriter is a
// new object, so whatever must survive the wait lives in the window's members.
void ZorForm::onReconnectTimerTimeout()
{
    if (!ReconnectCountdown::tick(m_countdownTimer, reconnectCountdown, maintenanceWindow()))
        return;
    // Cleared before the reconnection, so the member no longer points at the finished countdown
    // while that runs.
    m_countdownTimer = nullptr;
    // The image is written: a loss now stops the connection after it.
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("The connection after %1").arg(m_writtenCommand),
                                      ModuleLoss::connectOnly());
    ImageWriter(*gMidiUtils, prompts(), maintenanceWindow()).reconnect();
}

// The counterpart of onReconnectTimerTimeout() for initInstrument(): the same countdown, but it
// ends in reconnectAndRestore() instead of a plain reconnection.
void ZorForm::onInitInstrumentTimerTimeout()
{
    if (!ReconnectCountdown::tick(m_countdownTimer, reconnectCountdown, maintenanceWindow()))
        return;
    m_countdownTimer = nullptr;
    InstrumentInitialiser(*gMidiUtils, prompts(), maintenanceWindow()).reconnectAndRestore();
}

void ZorForm::onActionUpdateLoaderTriggered()
{
    // A refusal ends the command before any file is asked for. Of the image updates here, only
    // loader and application ask this question first.
    if (!ImageWriter::confirmCriticalUpdate(prompts(), this))
        return;
    writeOperation(QStringLiteral("Load Loader file"), QStringLiteral("Loader (*.bin)"), WriteLoader, true, true);
}

void ZorForm::onActionUpdateApplicationTriggered()
{
    if (!ImageWriter::confirmCriticalUpdate(prompts(), this))
        return;
    writeOperation(QStringLiteral("Load Application file"), QStringLiteral("Application (*.bin)"), WriteApplication,
                   true, true);
}

void ZorForm::onActionUpdateFirmwareTriggered()
{
    writeOperation(QStringLiteral("Load Firmware file"), QStringLiteral("DSP firmware (*.bin)"), WriteSamFirmware,
                   true, true);
}

// The patterns of a filter are separated by spaces: a comma would become
// part of the first pattern, which then matches nothing.
void ZorForm::onActionUpdatePcmTriggered()
{
    writeOperation(QStringLiteral("Load Pcm file"), QStringLiteral("PCM (*.PCM *.pcm)"), WritePcm, true, true);
}

void ZorForm::onActionUpdateParametersTriggered()
{
    writeOperation(QStringLiteral("Load Parameters file"), QStringLiteral("Parameters (*.PAR *.par)"),
                   WriteParameters, true, true);
}

void ZorForm::onActionUpdatePcmFromUsbTriggered()
{
    writeOperationFromUsb(QStringLiteral("Load PCM"), QStringLiteral(".PCM"), WritePcmFromUsb);
}

void ZorForm::onActionUpdateParametersFromUsbTriggered()
{
    writeOperationFromUsb(QStringLiteral("Load Parameters"), QStringLiteral(".PAR"), WriteParametersFromUsb);
}

void ZorForm::onActionComparePcmFromUsbTriggered()
{
    // A comparison takes the same route as a write from USB; the operation number alone tells
    // UsbFileOperation which of the two to do.
    writeOperationFromUsb(QStringLiteral("Compare PCM"), QStringLiteral(".PCM"), ComparePcmFromUsb);
}

void ZorForm::onActionCompareParametersFromUsbTriggered()
{
    writeOperationFromUsb(QStringLiteral("Compare Parameters"), QStringLiteral(".PAR"), CompareParametersFromUsb);
}

void ZorForm::dfuProgram()
{
    // DFU flashing is handed no MIDI link and starts no reconnection countdown here.
    // lastSearchDirectory is passed as a function, not as a folder already looked up.
    DfuProgrammer(prompts(), this, lastSearchDirectory).run();
}
