// The window's slots for its secondary windows: "Preferences" opens a new
// dialog at each opening whose changes reach the module at once; of the
// preset slots only clearPresets acts, and with no presets it changes
// nothing.

#include <QtTest>

#include "preferencesdialog.h"
#include "programs.h"
#include "windowfixture.h"
#include "zorformui.h"

#include <QButtonGroup>
#include <QRadioButton>

class TestSecondaryWindowSlots : public QObject
{
    Q_OBJECT

private slots:
    void preferencesOpenAnewAndSendTheirChanges()
    {
        WindowFixture f;
        QList<QDialog *> opened;
        auto click = [&opened](QDialog *dialog) {
            opened << dialog;
            // The "All" button (id 16) of the first receive-channel row found
            // sends a set-up change.
            for (QRadioButton *b : dialog->findChildren<QRadioButton *>()) {
                if (b->group() && b->group()->id(b) == 16) {
                    b->click();
                    break;
                }
            }
            return int(QDialog::Accepted);
        };
        f.prompts.dialogAnswers.enqueue(click);
        f.prompts.dialogAnswers.enqueue(click);
        f.form().actionPreferences->trigger();
        f.form().actionPreferences->trigger();
        WindowFixture::settle();

        QCOMPARE(opened.size(), 2);
        QVERIFY(opened[0] != opened[1]);
        for (QDialog *d : opened) {
            QVERIFY(qobject_cast<PreferencesDialog *>(d));
            QCOMPARE(d->parentWidget(), &f.window());
        }
        const auto commands = f.sent();
        // One change per opening, each as command 0x21 with 0x15, byte, value
        // (a receive channel of 16 means all channels).
        QCOMPARE(commands.size(), 2);
        for (const auto &c : commands) {
            QCOMPARE(c.code, uint8_t(0x21));
            QCOMPARE(c.payload.size(), 3);
            QCOMPARE(uint8_t(c.payload.at(0)), uint8_t(0x15));
            QVERIFY(c.payload.at(1) == 10 || c.payload.at(1) == 11);
            QCOMPARE(uint8_t(c.payload.at(2)), uint8_t(16));
        }
    }

    void clearPresetsChangesNothing()
    {
        WindowFixture f;
        const QByteArray before(reinterpret_cast<const char *>(&gPrograms), sizeof(gPrograms));
        for (int t = PresetCompressor; t <= PresetHqDistorsor; ++t)
            f.window().clearPresets(PresetType(t));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gPrograms), sizeof(gPrograms)), before);
        QVERIFY(f.sent().isEmpty());
        QVERIFY(f.prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestSecondaryWindowSlots)
#include "tst_secondarywindowslots.moc"
