#ifndef BANKCOMMANDS_H
#define BANKCOMMANDS_H

// The commands that store into the module's flash, run from their menu
// actions as a user picks them: the Programs, Wavetable and Soundbanks
// menus. The caller queues the answers to the command's questions and file
// dialogs on the fixture's scripted prompts first.
//
//   initAllPrograms, initCurrentProgram, loadFactoryPrograms,
//   loadProgramsFromDisk, saveProgramsToModule, clearWavetable,
//   loadWavetableFactory, loadWavetableFromFile,
//   addSoundbank, removeSoundbank (row `row` of the sound-bank view made
//   current first), removeAllSoundbanks

#include <QString>
#include <QStringList>

class WindowFixture;

namespace BankCommands {

// Every command above, in menu order.
QStringList names();
// False (the test failed) for a name that is none of them.
bool trigger(WindowFixture &f, const QString &command, int row = 1);

} // namespace BankCommands

#endif // BANKCOMMANDS_H
