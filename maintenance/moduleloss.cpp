/*
 * Replaces an operation's failure text with the loss warning when the link reports the module
 * lost, and logs the loss as well.
 */
#include "moduleloss.h"

#include <QDebug>

#include "endframewait.h"
#include "qmidiutils.h"

namespace ModuleLoss {

QString warning()
{
    return QString::fromLatin1(EndFrameWait::LostText)
           + QStringLiteral("\nReconnect the module, then choose File > Connect.");
}

QString textFor(const QMidiUtils &link, const QString &failure)
{
    if (!link.moduleLost())
        return failure;
    // The line break becomes a space so the log entry stays on one line.
    qDebug().noquote() << "the module is lost:" << warning().replace(QLatin1Char('\n'), QLatin1Char(' '));
    return warning();
}

} // namespace ModuleLoss
