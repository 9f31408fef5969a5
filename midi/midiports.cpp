#include "midiports.h"

#include <QRegularExpression>

namespace MidiPorts {

bool isEditorPort(const QString &name)
{
    // "RtMidi Input Client" with its port "RtMidi Input", or the same for
    // the output.
    static const QRegularExpression own(
        QStringLiteral("^(%1|%2)(-\\d+)?:(%3|%4)( \\d+:\\d+)?$")
            .arg(QRegularExpression::escape(QLatin1String(InputClientName)),
                 QRegularExpression::escape(QLatin1String(OutputClientName)),
                 QRegularExpression::escape(QLatin1String(InputPortName)),
                 QRegularExpression::escape(QLatin1String(OutputPortName))));
    const QRegularExpressionMatch match = own.match(name);
    if (!match.hasMatch())
        return false;
    // A client's own port: the input client's input, the output client's output.
    return (match.captured(1) == QLatin1String(InputClientName)) == (match.captured(3) == QLatin1String(InputPortName));
}

QStringList withoutEditorPorts(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        if (!isEditorPort(name))
            kept << name;
    }
    return kept;
}

} // namespace MidiPorts
