/*
 * Runs the window's menu actions by command name. A table ties each name to its action, and
 * trigger() fires the one it finds. It then settles the fixture before returning, so the caller
 * checks results afterwards.
 */
#include "bankcommands.h"

#include <QtTest>

#include <QAction>
#include <QTreeView>

#include "windowfixture.h"
#include "zorformui.h"

namespace BankCommands {

namespace {

QAction *actionOf(Ui_ZorForm &form, const QString &command)
{
    const QHash<QString, QAction *> actions = {
        {"initAllPrograms", form.actionInitPrograms},
        {"initCurrentProgram", form.actionInitCurrentProgram},
        {"loadFactoryPrograms", form.actionLoadFactoryPrograms},
        {"loadProgramsFromDisk", form.actionLoadProgramsFromDisk},
        {"saveProgramsToModule", form.actionSaveProgramsToModule},
        {"clearWavetable", form.actionClearWavetable},
        {"loadWavetableFactory", form.actionLoadWavetableFactory},
        {"loadWavetableFromFile", form.actionLoadWavetableFromDisk},
        {"addSoundbank", form.actionAddSoundbank},
        {"removeSoundbank", form.actionRemoveSoundbank},
        {"removeAllSoundbanks", form.actionEraseDirectory},
    };
    // An unknown name gives a null pointer, which trigger() turns into a failed test.
    return actions.value(command);
}

} // namespace

QStringList names()
{
    // Keep these names in step with the table in actionOf(): one missing there makes trigger()
    // fail.
    return {"initAllPrograms",      "initCurrentProgram", "loadFactoryPrograms",  "loadProgramsFromDisk",
            "saveProgramsToModule", "clearWavetable",     "loadWavetableFactory", "loadWavetableFromFile",
            "addSoundbank",         "removeSoundbank",    "removeAllSoundbanks"};
}

bool trigger(WindowFixture &f, const QString &command, int row)
{
    QAction *action = actionOf(f.form(), command);
    // QVERIFY2 does a bare return on failure, which a bool function can't contain. The lambda
    // absorbs it, so the null test below is still needed to leave trigger().
    [&] { QVERIFY2(action, qPrintable("no such command: " + command)); }();
    if (!action)
        return false;
    if (command == QLatin1String("removeSoundbank")) {
        QTreeView *view = f.form().soundbankTreeView;
        view->setCurrentIndex(view->model()->index(row, 0));
    }
    action->trigger();
    WindowFixture::settle();
    return true;
}

} // namespace BankCommands
