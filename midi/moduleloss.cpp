/*
 * Builds the text shown when the module is lost, from three sources: the command that is running,
 * the step it was in, and the change the link was making. The outermost Command fills the shared
 * record `running` and clears it when it ends; textFor() and tell() read it in between. textFor()
 * first decides whether the loss belongs to the running command, and box() then puts the lines
 * together.
 */
#include "moduleloss.h"

#include <QDebug>
#include <QStringList>

namespace ModuleLoss {

const char *const LostText = "Module not connected";

namespace {

// The command the user chose, while it runs (GUI thread only, like the link).
struct Running
{
    // Only compared with the link asked about, never followed.
    const QMidiUtils *link = nullptr;
    QString name;
    QString again;
    // The link's loss count when the command began; a higher count later means the loss came
    // during the command.
    int lossesAtStart = 0;
    // Nesting level of the living Command objects; 0 means the other fields hold nothing of use.
    int depth = 0;
} running;

// Joins the lines in a fixed order: the loss, the command, what the step left, what the link's
// change left, the way forward. For the last, the step's own text wins over `again`, and `again`
// over the general sentence.
QString box(const QMidiUtils &link, const QString &command, const QString &again, const Step &step)
{
    QStringList lines{QString::fromLatin1(LostText)};
    if (!command.isEmpty())
        lines << QStringLiteral("%1 did not finish.").arg(command);
    if (!step.left.isEmpty())
        lines << step.left;
    const QString changed = leftBy(link.lostDuring());
    if (!changed.isEmpty())
        lines << changed;
    if (!step.forward.isEmpty())
        lines << step.forward;
    else if (!again.isEmpty())
        lines << again;
    else
        lines << (command.isEmpty() ? connectOnly() : runAgain(command));
    return lines.join(QLatin1Char('\n'));
}

QString logged(QString text)
{
    // The line breaks are replaced in a copy, so the caller still gets the text with its lines.
    qDebug().noquote() << "the module is lost:" << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString warning()
{
    return QString::fromLatin1(LostText) + QLatin1Char('\n') + connectOnly();
}

QString connectOnly()
{
    return QStringLiteral("Reconnect the module, then choose File > Connect.");
}

QString runAgain(const QString &command)
{
    return QStringLiteral("Reconnect the module, choose File > Connect, then choose %1 again.").arg(command);
}

QString leftBy(QMidiUtils::Change change)
{
    switch (change) {
    case QMidiUtils::Change::None:
        return QString();
    case QMidiUtils::Change::ProgramArea:
        return QStringLiteral("The programs and voices in the module's flash may be erased or half written.");
    case QMidiUtils::Change::Loader:
        return QStringLiteral("The module's loader may be erased or half written.");
    case QMidiUtils::Change::Application:
        return QStringLiteral("The module's application may be erased or half written.");
    case QMidiUtils::Change::DspFirmware:
        return QStringLiteral("The module's DSP firmware may be erased or half written.");
    case QMidiUtils::Change::SamplesErase:
        return QStringLiteral("The module's samples may be erased.");
    case QMidiUtils::Change::Samples:
        return QStringLiteral("The module's samples were erased and may be only partly written.");
    case QMidiUtils::Change::Parameters:
        return QStringLiteral("The module's parameters may be only partly written.");
    }
    // Reached only for a value outside the enumerators; like None it adds no line to the box.
    return QString();
}

QString tell(const QMidiUtils &link, const QString &command, const Step &step)
{
    // `again` belongs to the running command, so it is used only when the names match.
    const bool isRunning = running.depth > 0 && command == running.name;
    return logged(box(link, command, isRunning ? running.again : QString(), step));
}

// m_outermost is taken before the depth rises; taken after, no Command would count as the
// outermost and `running` would stay empty.
Command::Command(const QMidiUtils &link, const QString &name, const QString &again)
    : m_outermost(running.depth == 0)
{
    ++running.depth;
    if (!m_outermost)
        return;
    running.link = &link;
    running.name = name;
    running.again = again;
    running.lossesAtStart = link.losses();
}

Command::~Command()
{
    --running.depth;
    // Only the outermost clears the record, so the outer command's name outlasts an inner one.
    if (m_outermost)
        running = Running();
}

QString runningCommand()
{
    return running.depth > 0 ? running.name : QString();
}

QString textFor(const QMidiUtils &link, const QString &failure, const Step &step, const QString &ownName)
{
    if (!link.moduleLost())
        return failure;
    // With 2 losses at the start, a count of 3 names the command in the box; a count still at 2
    // means the link was already lost, and the plain warning is given.
    if (running.depth > 0 && running.link == &link) {
        if (link.losses() > running.lossesAtStart)
            return logged(box(link, running.name, running.again, step));
        return logged(warning());
    }
    if (!ownName.isEmpty())
        return logged(box(link, ownName, QString(), step));
    return logged(warning());
}

} // namespace ModuleLoss
