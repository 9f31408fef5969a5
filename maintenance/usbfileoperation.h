#ifndef USBFILEOPERATION_H
#define USBFILEOPERATION_H

// Has the module load a PCM or parameter file from the USB stick plugged
// into it, or compare such a file with its own content. The editor asks the
// module for the stick's files, lets the user pick one and sends its name;
// the module does the work and reports it with its own frames (texts,
// percentages and a final VM_END, which the window's notification handler
// answers).
//
// Until that end the window stays disabled, and an EndFrameWait sees to it
// that the wait ends should the module fall silent or be lost meanwhile.

#include <QString>

#include "maintenancewindow.h"

class QMidiUtils;
class UserPrompts;

class UsbFileOperation
{
public:
    UsbFileOperation(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window);

    // `fileEnding` is the ending the offered names must have (any case).
    // True when the command was sent: the window is then left disabled and
    // the progress dialog open until the module ends the operation.
    bool run(const QString &dialogTitle, const QString &fileEnding, int operation);

    // The module's codes met here.
    static constexpr int UsbPenNotFound = 0x25;

private:
    void stop(const QString &warning);

    QMidiUtils &m_link;
    UserPrompts &m_prompts;
    MaintenanceWindow m_window;
};

#endif // USBFILEOPERATION_H
