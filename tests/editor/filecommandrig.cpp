/*
 * Sets up the pieces in order: settings cleared before the window exists, memories filled once the
 * module is attached; stop() destroys the window before its folder.
 */
#include "filecommandrig.h"

#include <QtTest>

#include "bankimages.h"

void FileCommandRig::start()
{
    PrivateSettings::editor().clear();
    dir = std::make_unique<QTemporaryDir>();
    rig = std::make_unique<EditorRig>();
    QVERIFY(rig->rig.attached);
    // What the window's connection reads.
    rig->memories().programRam() = BankImages::bank("P", 1);
    rig->memories().setProgramImage(BankImages::bank("P", 2) + BankImages::catalogue("V-", 0, 5));
}

void FileCommandRig::stop()
{
    rig.reset();
    dir.reset();
}
