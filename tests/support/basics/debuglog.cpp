/*
 * Swaps in a Qt message handler that stores each message in one process-wide list, shared by all
 * DebugLog objects. The first object alive empties the list and installs the handler; the last one
 * to go restores the previous handler.
 */
#include "debuglog.h"

#include <QtGlobal>

namespace {
QStringList gLines;
QtMessageHandler gPrevious = nullptr;
int gActive = 0;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    gLines.append(msg);
    // Warnings and worse stay visible in the test output.
    if (type != QtDebugMsg && type != QtInfoMsg && gPrevious)
        gPrevious(type, context, msg);
}
} // namespace

DebugLog::DebugLog()
{
    if (gActive++ == 0) {
        gLines.clear();
        gPrevious = qInstallMessageHandler(collect);
    }
}

DebugLog::~DebugLog()
{
    if (--gActive == 0)
        qInstallMessageHandler(gPrevious);
}

const QStringList &DebugLog::lines() const
{
    // A reference to the live list: it grows with later messages and empties on clear().
    return gLines;
}

QStringList DebugLog::matching(const QString &text) const
{
    QStringList out;
    for (const QString &line : gLines) {
        if (line.contains(text))
            out.append(line);
    }
    return out;
}

void DebugLog::clear()
{
    gLines.clear();
}
