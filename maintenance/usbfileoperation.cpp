#include "usbfileoperation.h"

#include <QObject>

#include "busyguard.h"
#include "imageoperation.h"
#include "midiframe.h"
#include "modulecommands.h"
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

void UsbFileOperation::stop(const QString &warning)
{
    m_window.closeProgress();
    if (!warning.isEmpty())
        m_prompts.warning(m_window.widget, QStringLiteral("Warning"), warning);
}

bool UsbFileOperation::run(const QString &dialogTitle, const QString &fileEnding, int operation)
{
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

    QByteArray payload = name.toLatin1();
    payload.append('\0');
    if (payload.size() > MidiFrame::MaxPayload) {
        stop(QString());
        return false;
    }
    const uint8_t command = commandFor(operation);
    if (command == 0) {
        stop(QString());
        return false;
    }
    m_link.sendCommand(command, uint16_t(payload.size()), reinterpret_cast<uint8_t *>(payload.data()));

    watchForEnd();
    busy.handOver();
    return true;
}

void UsbFileOperation::watchForEnd()
{
    // Lives until the module's end frame or the loss of the module, whichever
    // comes first; goes with the window if the window goes first.
    QObject *watch = new QObject(m_window.widget ? static_cast<QObject *>(m_window.widget.data()) : &m_link);
    QObject::connect(&m_link, &QMidiUtils::midiCommandReceived, watch,
                     [watch](uint8_t com, uint16_t, const QByteArray &) {
                         if (com == OperationEnd)
                             watch->deleteLater();
                     });
    const MaintenanceWindow window = m_window;
    UserPrompts *prompts = &m_prompts;
    QMidiUtils *link = &m_link;
    QObject::connect(&m_link, &QMidiUtils::notConnected, watch, [watch, window, prompts, link] {
        // Once only: the watch hears nothing more, even while the box is open.
        QObject::disconnect(link, nullptr, watch, nullptr);
        watch->deleteLater();
        window.closeProgress();
        prompts->warning(window.widget, QStringLiteral("Warning"), QStringLiteral("Module not connected"));
        window.enable();
    });
}
