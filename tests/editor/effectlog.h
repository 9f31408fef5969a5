#ifndef EFFECTLOG_H
#define EFFECTLOG_H

// What a click or a menu command did, in the order it happened, as the user
// and the module see it: the prompts shown ("question|Title|Text", as
// ScriptedPrompts::summary writes them), the commands the simulated module
// received ("command 15: 00 7f", code and payload in hex) and the pages
// shown ("page rotaryTab").
//
// Make one after the fixture and before the click; it answers no prompt
// itself (the fixture's queues do) and takes over the prompts' onShown.

#include <QMetaObject>
#include <QStringList>

class WindowFixture;

class EffectLog
{
public:
    explicit EffectLog(WindowFixture &f);
    ~EffectLog();

    EffectLog(const EffectLog &) = delete;
    EffectLog &operator=(const EffectLog &) = delete;

    // Everything so far, the commands received since the last entry included.
    QStringList entries();
    // The first entry, or an empty text when nothing happened.
    QString first();

    // Whether an entry is the one expected; an expected text ending in "..."
    // stands for any entry that begins alike (a long payload, a text that
    // holds the build's date).
    static bool matches(const QString &actual, const QString &expected);

private:
    void takeCommands();

    WindowFixture &m_f;
    QStringList m_entries;
    int m_commandsTaken = 0;
    QMetaObject::Connection m_pages;
};

#endif // EFFECTLOG_H
