#pragma once

#include <QStringList>
#include <QtGlobal>

// Records every message written to the Qt log while it exists, in order,
// and puts the previous message handler back when it goes.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
    static LogCapture *s_current;
};
