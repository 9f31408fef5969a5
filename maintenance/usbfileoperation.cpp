/*
 * Runs the editor's side of a USB file command: it fetches the stick's file list over the link,
 * has the user pick a name and sends that name as the command's payload. Once the progress dialog
 * is open, a failure before the send goes through stop(), which closes the dialog again. After the
 * send, control passes to EndFrameWait together with the busy guard, so run() returns true while
 * the module may still be working.
 */
#include "usbfileoperation.h"

#include <QObject>

#include "busyguard.h"
#include "endframewait.h"
#include "imageoperation.h"
#include "midiframe.h"
#include "modulecommands.h"
#include "moduleloss.h"
#include "qmidiutils.h"
#include "userprompts.h"

namespace {

// The module's command for an operation; 0 for none.
uint8_t commandFor(int operation)
{
    switch (ImageOperation(operation)) {
    case ImageOperation::CompareParametersFromUsb:
        return ComCompareParametersFromUsb;
    case ImageOperation::ComparePcmFromUsb:
        return ComComparePcmFromUsb;
    case ImageOperation::WriteParametersFromUsb:
        return ComWriteParametersFromUsb;
    case ImageOperation::WritePcmFromUsb:
        return ComWritePcmFromUsb;
    default:
        return 0;
    }
}

} // namespace

UsbFileOperation::UsbFileOperation(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window)
    : m_link(link)
    , m_prompts(prompts)
    , m_window(window)
{
}

// An empty warning closes the progress dialog without a message box. Other texts pass through
// ModuleLoss::textFor first, which puts its own text in their place when the link has lost the
// module.
void UsbFileOperation::stop(const QString &warning)
{
    m_window.closeProgress();
    if (!warning.isEmpty())
        m_prompts.warning(m_window.widget, QStringLiteral("Warning"), ModuleLoss::textFor(m_link, warning));
}

bool UsbFileOperation::run(const QString &dialogTitle, const QString &fileEnding, int operation)
{
    const ModuleLoss::Command running(m_link, QString::fromLatin1(commandName(ImageOperation(operation))));
    // Tested before the busy guard and the progress dialog exist, so this exit has nothing to
    // close and does not need stop().
    if (!m_link.isConnected()) {
        m_prompts.warning(m_window.widget, QStringLiteral("Warning"), QStringLiteral("Module not connected"));
        return false;
    }

    BusyGuard busy(m_window.widget);
    m_window.openProgress();
    m_window.say(QStringLiteral("Searching files ..."));

    int error = -1;
    const QStringList files = m_link.getUsbFileList(fileEnding, &error);
    if (error == UsbPenNotFound) {
        stop(QStringLiteral("No USB pen plugged in"));
        return false;
    }
    if (error != MidiFrame::Ack) {
        stop(QStringLiteral("Unknown error"));
        return false;
    }
    // The error code is judged before the list, so an empty list here means a stick without
    // matching files, not a failed query.
    if (files.isEmpty()) {
        stop(QStringLiteral("No file present in USB pen"));
        return false;
    }

    bool ok = false;
    const QString name = m_prompts.item(m_window.widget, dialogTitle, QStringLiteral("File"), files, 0, false, &ok);
    if (!ok || name.isEmpty()) {
        stop(QStringLiteral("No file selected"));
        return false;
    }

    // Latin-1 gives one byte per character, and the terminating zero counts towards the limit: a
    // 12-character name makes a payload of 13 bytes.
    QByteArray payload = name.toLatin1();
    payload.append('\0');
    if (payload.size() > MidiFrame::MaxPayload) {
        stop(QString());
        return false;
    }
    const uint8_t command = commandFor(operation);
    // Operations other than the four USB ones end here, before any command is sent.
    if (command == 0) {
        stop(QString());
        return false;
    }
    m_link.sendCommand(command, uint16_t(payload.size()), reinterpret_cast<uint8_t *>(payload.data()));

    // The module loads or compares the file on its own: what a loss then
    // may leave is what its load was writing.
    ModuleLoss::Step lost;
    if (ImageOperation(operation) == ImageOperation::WritePcmFromUsb)
        lost.left = QStringLiteral("The module may have stopped loading the file: its samples may be erased or "
                                   "only partly written.");
    else if (ImageOperation(operation) == ImageOperation::WriteParametersFromUsb)
        lost.left = QStringLiteral("The module may have stopped loading the file: its parameters may be only "
                                   "partly written.");
    // The wait takes over the busy guard because the window must stay disabled after this function
    // has returned.
    EndFrameWait::handOver(busy, m_link, m_prompts, m_window, lost);
    return true;
}
