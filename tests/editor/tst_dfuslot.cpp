// The "DFU Programming" action runs the DFU procedure with the window's
// prompts: cancelling its first file dialog ends it with nothing else shown.

#include <QtTest>

#include "windowfixture.h"
#include "zorformui.h"

class TestDfuSlot : public QObject
{
    Q_OBJECT

private slots:
    void actionOpensTheFirstDialogOfTheProcedure()
    {
        WindowFixture f;
        f.form().actionDfuProgramming->trigger();
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown[0].kind, ScriptedPrompts::OpenFile);
        QCOMPARE(f.prompts.shown[0].parent, &f.window());
        QVERIFY(f.sent().isEmpty());
    }
};

QTEST_MAIN(TestDfuSlot)
#include "tst_dfuslot.moc"
