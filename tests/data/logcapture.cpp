/*
 * Sends Qt's log messages through a static pointer to the one live instance.
 */
#include "logcapture.h"

LogCapture *LogCapture::s_current = nullptr;

LogCapture::LogCapture()
{
    Q_ASSERT(!s_current);
    // Set before installing, so the first message already finds its instance.
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (s_current)
        s_current->m_messages.append(message);
}
