/*
 * Installs handlers that make a simulated module answer for a USB stick: one lists the files, the
 * others log the operation and schedule its whole run of reports as soon as the command arrives.
 * The handlers keep pointers to the stick and the module, so both must outlive their use, and
 * later changes to the stick's fields show in the next command.
 */
#include "simulatedusbstick.h"

#include "simulatedmodule.h"

QList<SimulatedUsbStick::Report> SimulatedUsbStick::progress(uint8_t code, const QString &name)
{
    const bool compare = code == ComparePcm || code == CompareParameters;
    const QString verb = compare ? QStringLiteral("Comparing ") : QStringLiteral("Loading ");
    return {
        {verb + name + QStringLiteral(" ..."), -1},
        {QString(), 0},
        {QString(), 50},
        {QString(), 100},
        {compare ? QStringLiteral("Compare OK") : QStringLiteral("Load OK"), -1},
    };
}

void SimulatedUsbStick::install(SimulatedModule &module)
{
    using Answer = SimulatedModule::Answer;
    using Command = SimulatedModule::Command;

    module.setHandler(FileList, [this](const Command &) {
        if (!plugged)
            return Answer::status(PenNotFound);
        QByteArray text;
        for (const QString &name : files)
            text += name.toUtf8() + '\n';
        return Answer::ack(text);
    });
    for (uint8_t code : {ComparePcm, CompareParameters, WritePcm, WriteParameters}) {
        module.setHandler(code, [this, &module, code](const Command &c) {
            operations.append({code, c.payload});
            // The name ends at its 0 byte.
            const int end = c.payload.indexOf('\0');
            const QString name = QString::fromLatin1(end < 0 ? c.payload : c.payload.left(end));
            // The first report also waits one step. With stepMs 20 a known file reports at 20, 40,
            // 60, 80 and 100 and ends at 120; an unknown one gets its text at 20 and the end at
            // 40.
            int at = stepMs;
            if (files.contains(name)) {
                for (const Report &r : progress(code, name)) {
                    if (r.text.isEmpty())
                        module.sendPercent(r.percent, at);
                    else
                        module.sendInfo(r.text, at);
                    at += stepMs;
                }
            } else {
                module.sendInfo(QStringLiteral("File not found"), at);
                at += stepMs;
            }
            if (ends)
                module.sendEnd(at);
            return Answer::silence();
        });
    }
}
