/*
 * Stands in for the window in maintenance tests by turning each service call into a line of text
 * in one event list. The services are lambdas over this object, which therefore has to outlive
 * every copy of them. They update the state first, then record, then run the test's hook if one is
 * set. The link's signals feed the same list, so a test can check the order across both sources.
 */
#include "recordingwindow.h"

#include "endframewait.h"
#include "qmidiutils.h"
#include "userprompts.h"

MaintenanceWindow RecordingWindow::services()
{
    MaintenanceWindow w;
    w.widget = &widget;
    w.message = [this](const QString &text) {
        // The texts are stored before recording, so an onEvent hook already sees the new
        // lastMessage.
        messages << text;
        lastMessage = text;
        record(QStringLiteral("message:") + text);
    };
    w.showProgressDialog = [this] {
        progressOpen = true;
        record(QStringLiteral("progress:open"));
    };
    w.closeProgressDialog = [this] {
        progressOpen = false;
        record(QStringLiteral("progress:close"));
    };
    w.chooseMidiPorts = [this] {
        record(QStringLiteral("choose"));
        // Read at call time, so a test may still change the ports after services() has returned.
        return chosenPorts;
    };
    w.connectToModule = [this](const QString &in, const QString &out, bool infoBoxes) {
        record(QStringLiteral("connect:%1|%2|%3").arg(in, out).arg(infoBoxes ? 1 : 0));
        // The hook runs after the recording, so events it causes follow the "connect:" entry.
        if (onConnect)
            onConnect(in, out, infoBoxes);
    };
    w.loadWavetable = [this](const QString &fileName) {
        record(QStringLiteral("loadWavetable:") + fileName);
        if (onLoadWavetable)
            onLoadWavetable(fileName);
    };
    w.loadFactoryPrograms = [this] {
        record(QStringLiteral("loadFactoryPrograms"));
        if (onLoadFactoryPrograms)
            onLoadFactoryPrograms();
    };
    w.startFolder = [this] { return startFolder; };
    return w;
}

void RecordingWindow::followLink(QMidiUtils &link, UserPrompts &prompts)
{
    const MaintenanceWindow w = services();
    QObject::connect(&link, &QMidiUtils::infoMessage, &widget, [w](const QString &text) { w.say(text); });
    QObject::connect(&link, &QMidiUtils::updateProgress, &widget,
                     [this](int value, int, int) { events << QStringLiteral("percent:%1").arg(value); });
    // `prompts` is captured by reference and must live as long as this connection can fire.
    QObject::connect(&link, &QMidiUtils::midiCommandReceived, &widget,
                     [this, w, &prompts](uint8_t com, uint16_t, const QByteArray &) {
                         if (com != MidiFrame::EndFrame)
                             return;
                         events << QStringLiteral("end");
                         EndFrameWait::endOf(&widget);
                         w.closeProgress();
                         prompts.information(&widget, QStringLiteral("Info"), lastMessage);
                         widget.setEnabled(true);
                     });
}

void RecordingWindow::record(const QString &event)
{
    events << event;
    if (onEvent)
        onEvent(event);
}

QStringList RecordingWindow::ofKind(const QString &kind) const
{
    QStringList out;
    // The colon keeps kinds apart: "load" does not match "loadWavetable:a.bin", while a bare "end"
    // matches by equality.
    const QString prefix = kind + QLatin1Char(':');
    for (const QString &e : events) {
        if (e == kind || e.startsWith(prefix))
            out << e;
    }
    return out;
}
