#ifndef RECORDINGWINDOW_H
#define RECORDINGWINDOW_H

// The window as the maintenance procedures see it, for their tests: a plain
// widget (parent of the boxes, disabled while busy) and the window's
// services, each call recorded in one list of events in the order made:
//   "message:<text>", "progress:open", "progress:close", "choose",
//   "connect:<in>|<out>|<infoBoxes 0/1>", "loadWavetable:<file>",
//   "loadFactoryPrograms", "percent:<value>" and "end" (the link's
//   percentages and the module's end frame, see followLink)
// What connecting, choosing and loading do is up to the test.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "maintenancewindow.h"

class QMidiUtils;
class UserPrompts;

class RecordingWindow
{
public:
    QWidget widget;
    QStringList events;
    // The texts of the message events, and the last one (the window's
    // lastMessage).
    QStringList messages;
    QString lastMessage;
    bool progressOpen = false;
    QString startFolder = QStringLiteral("/start/folder");

    QPair<QString, QString> chosenPorts;
    // Called with each event once it is recorded (the window's services only).
    std::function<void(const QString &event)> onEvent;
    std::function<void(const QString &in, const QString &out, bool infoBoxes)> onConnect;
    std::function<void(const QString &fileName)> onLoadWavetable;
    std::function<void()> onLoadFactoryPrograms;

    MaintenanceWindow services();

    // Wires the link to this window as start-up does (texts to message,
    // percentages recorded as "percent:<value>") and answers the module's end
    // frame as the window's notification handler does: closes the progress
    // dialog, shows the last message in an "Info" box and enables the
    // window.
    void followLink(QMidiUtils &link, UserPrompts &prompts);

    // Events of one kind ("message", "progress", "connect", ...).
    QStringList ofKind(const QString &kind) const;

private:
    void record(const QString &event);
};

#endif // RECORDINGWINDOW_H
