/*
 * Merges prompts, page changes and module commands into one ordered list. Prompts and page changes
 * arrive through callbacks, commands are pulled from the fixture's list; both callbacks pull
 * first, so commands sent before a prompt or page change stand ahead of it.
 */
#include "effectlog.h"

#include <QTabWidget>

#include "windowfixture.h"
#include "zorformui.h"

EffectLog::EffectLog(WindowFixture &f)
    : m_f(f)
{
    // Commands sent before this point count as taken and get no entry.
    m_commandsTaken = int(f.sent().size());
    f.prompts.onShown = [this](const ScriptedPrompts::Shown &s) {
        takeCommands();
        m_entries << ScriptedPrompts::kindName(s.kind) + QLatin1Char('|') + s.title + QLatin1Char('|') + s.text;
    };
    QTabWidget *pages = f.form().centralTabWidget;
    m_pages = QObject::connect(pages, &QTabWidget::currentChanged, pages, [this, pages](int index) {
        takeCommands();
        const QWidget *page = pages->widget(index);
        m_entries << QStringLiteral("page ") + (page ? page->objectName() : QString());
    });
}

EffectLog::~EffectLog()
{
    // Both callbacks capture this object, so they must go before it does.
    QObject::disconnect(m_pages);
    m_f.prompts.onShown = nullptr;
}

void EffectLog::takeCommands()
{
    const QList<SimulatedModule::Command> sent = m_f.sent();
    for (int i = m_commandsTaken; i < sent.size(); ++i) {
        QString entry = QStringLiteral("command %1:").arg(sent[i].code, 2, 16, QLatin1Char('0'));
        // The cast keeps a negative char to two digits: -1 gives "ff".
        for (char b : sent[i].payload)
            entry += QStringLiteral(" %1").arg(uint8_t(b), 2, 16, QLatin1Char('0'));
        m_entries << entry;
    }
    m_commandsTaken = int(sent.size());
}

QStringList EffectLog::entries()
{
    takeCommands();
    return m_entries;
}

QString EffectLog::first()
{
    const QStringList all = entries();
    return all.isEmpty() ? QString() : all.first();
}

bool EffectLog::matches(const QString &actual, const QString &expected)
{
    if (expected.endsWith(QStringLiteral("...")))
        return actual.startsWith(expected.chopped(3));
    return actual == expected;
}
