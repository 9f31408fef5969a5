#ifndef MAINTENANCEWINDOW_H
#define MAINTENANCEWINDOW_H

// What the maintenance procedures use of the window that starts them: the
// widget itself (parent of every box, disabled while a procedure runs) and
// the window's services, as callbacks. The procedures know nothing else of
// the window.
//
// A callback left empty does nothing (an empty chooser gives two empty
// names, an empty start folder the current folder).

#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

struct MaintenanceWindow
{
    QPointer<QWidget> widget;

    // Step texts: the progress dialog's label and the window's last message.
    std::function<void(const QString &)> message;
    // Opens the progress dialog (nothing when one is open) and closes it.
    std::function<void()> showProgressDialog;
    std::function<void()> closeProgressDialog;
    // The port chooser: input and output names, two empty names when cancelled.
    std::function<QPair<QString, QString>()> chooseMidiPorts;
    // Connects to the module on these ports, with or without message boxes.
    std::function<void(const QString &in, const QString &out, bool infoBoxes)> connectToModule;
    // Adds the voices of a descriptor to the catalogue and stores it; loads
    // the factory bank and stores it.
    std::function<void(const QString &fileName)> loadWavetable;
    std::function<void()> loadFactoryPrograms;
    // Start folder of the file dialogs.
    std::function<QString()> startFolder;

    void say(const QString &text) const
    {
        if (message)
            message(text);
    }
    void openProgress() const
    {
        if (showProgressDialog)
            showProgressDialog();
    }
    void closeProgress() const
    {
        if (closeProgressDialog)
            closeProgressDialog();
    }
    void enable() const
    {
        if (widget)
            widget->setEnabled(true);
    }
};

#endif // MAINTENANCEWINDOW_H
