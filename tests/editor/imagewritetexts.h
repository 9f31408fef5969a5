#ifndef IMAGEWRITETEXTS_H
#define IMAGEWRITETEXTS_H

// Texts the window shows around its image writes, as the tests expect them.

#include <QString>
#include <QStringList>

namespace ImageWriteTexts {

// The question before a loader or application write, as ScriptedPrompts
// summarises it.
inline QString criticalQuestion()
{
    return QStringLiteral(
        "question|Critical component update|You are about to update a critical system component.\n"
        "Interrupting this process (power loss, shutdown, restart, or disconnection) may permanently damage the "
        "machine and render it inoperable.\n\nContinue?");
}

// The countdown after a write, 15 down to 0.
inline QStringList countdown()
{
    QStringList out;
    for (int i = 15; i >= 0; --i)
        out << QStringLiteral("Operation Succesful\nConnecting in %1 ...").arg(i);
    return out;
}

} // namespace ImageWriteTexts

#endif // IMAGEWRITETEXTS_H
