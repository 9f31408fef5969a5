#include "moduleloss.h"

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
    return link.moduleLost() ? warning() : failure;
}

} // namespace ModuleLoss
