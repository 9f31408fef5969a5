// The window fixture itself: the window is built against the simulated
// module and an edit signal reaches the module as one frame.

#include <QtTest>

#include "windowfixture.h"
#include "zorformui.h"

class TestWindowFixture : public QObject
{
    Q_OBJECT

private slots:
    void windowIsWiredToTheModule()
    {
        WindowFixture f;
        QVERIFY(f.rig.attached);
        QVERIFY(f.sent().isEmpty());
        emit f.window().setupVariation(21, 100);
        WindowFixture::settle();
        const auto commands = f.sent();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands[0].code, uint8_t(0x21));
        QVERIFY(commands[0].payload.contains(char(100)));
        QVERIFY(f.prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestWindowFixture)
#include "tst_windowfixture.moc"
