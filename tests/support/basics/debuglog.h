#ifndef DEBUGLOG_H
#define DEBUGLOG_H

// Collects the debug log (qDebug, qInfo, qWarning ...) while it exists, so
// that tests can check the diagnostic lines of the code under test. Lines
// are kept as formatted by QDebug (arguments separated by spaces).

#include <QString>
#include <QStringList>

class DebugLog
{
public:
    DebugLog();
    ~DebugLog();

    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    const QStringList &lines() const;
    // Lines that contain `text`.
    QStringList matching(const QString &text) const;
    bool contains(const QString &text) const { return !matching(text).isEmpty(); }
    void clear();
};

#endif // DEBUGLOG_H
