// Where each menu command leads: triggered with every question answered No
// and every file dialog cancelled, its first step, the first prompt or the
// first command the module receives (code and payload), and the last prompt
// it shows are those of its own operation. A command wired to the slot of
// another shows that slot's steps instead.
//
// The module holds valid flash images and a program RAM without a valid bank,
// so that loads from RAM end in their own failure texts, and no USB pen files.
// The four USB commands differ only in their chooser, which
// tst_imagewrites::usbActions checks. The checkable commands ("Recovery
// Mode", "Checksum Control", "Show Not Connected Warning"), "Open Manual" and
// "Edit GM Channels" neither prompt nor send; tst_zorformshell and
// tst_zorformmessages check what they do.

#include <QtTest>

#include <QAction>

#include <memory>

#include "bankimages.h"
#include "effectlog.h"
#include "flashimageguard.h"
#include "programs.h"
#include "windowfixture.h"

namespace {

const QString CriticalQuestion = QStringLiteral("question|Critical component update|You are about to update a "
                                                "critical system component.\n...");

} // namespace

class TestActionWirings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->memories().setProgramImage(BankImages::bank("Module", 1) + BankImages::catalogue("ModVoice", 4, 5));
        initAllPrograms();
        setCurrentProgram(0);
        // Both images count as read from this module: a store goes straight
        // to its own commands.
        FlashImageGuard::reset();
        FlashImageGuard::markProgramsRead();
        FlashImageGuard::markWavetableRead();
    }

    void cleanup()
    {
        f.reset();
        setCurrentProgram(0);
        FlashImageGuard::reset();
    }

    void firstAndLastStep_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("yes");        // questions answered Yes before the others are answered No
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");   // the last prompt; empty when none
        // A null last: the first step was the only prompt (or there was none).
        const struct { const char *action; int yes; const char *first; const char *last; } rows[] = {
            // File
            {"actionConnect", 0, "pair|Choose Midi Device|Input Port:|Output Port:", nullptr},
            {"actionIdentify", 0, "command 02:", "critical|Info|Identify failed."},
            {"actionInitInstrument", 0, "open|Load Application file|Application (*.bin)", nullptr},
            {"actionPreferences", 0, "dialog|PreferencesDialog|Preferences", nullptr},
            {"actionExit", 0, "question|Exit Confirmation|Are you sure you want to exit?", nullptr},
            // Programs
            {"actionInitCurrentProgram", 0,
             "question|Initialize Current Program|Current Program will be deleted.\nAre you sure?", nullptr},
            {"actionInitPrograms", 0, "question|Initialize Programs|All programs will be deleted.\nAre you sure?",
             nullptr},
            {"actionLoadFactoryPrograms", 0, "command 05: 05 01", nullptr},
            {"actionSaveProgramsToModule", 0, "command 05: 05 01", "information|Info|Programs saved"},
            {"actionLoadProgramsFromModule", 0, "command 1e: 00 00 02 08 00 02 00 00",
             "warning|Warning|Cannot load programs from Ram memory"},
            {"actionSaveProgramsToDisk", 0, "save|Save Programs|(*.pre)", nullptr},
            {"actionLoadProgramsFromDisk", 0, "open|Load Programs|(*.pre)", nullptr},
            {"actionCopyProgram", 0, "integer|Copy Program|Copy Current Program In", nullptr},
            {"actionSaveCurrentProgramAsDefault", 0, "information|Info|Current Program saved as Default", nullptr},
            {"actionClearDefaultProgram", 0, "information|Info|Default Program cleared", nullptr},
            // Wavetable
            {"actionClearWavetable", 0, "question|Clear Wavetable|Clear current Wavetable?", nullptr},
            {"actionLoadWavetableFromDisk", 0, "open|Load Wavetable Descriptor|(*.txt)", nullptr},
            {"actionSaveWavetable", 0, "save|Save Wavetable|(*.bin)", nullptr},
            {"actionLoadWavetableFactory", 0,
             "question|Reset Wavetable|Clear current Wavetable and load Factory Wavetable?", nullptr},
            // Setup
            {"actionUpdateLoader", 1, "", "open|Load Loader file|Loader (*.bin)"},
            {"actionUpdateApplication", 1, "", "open|Load Application file|Application (*.bin)"},
            {"actionUpdateFirmware", 0, "open|Load Firmware file|DSP firmware (*.bin)", nullptr},
            {"actionUpdatePcm", 0, "open|Load Pcm file|PCM (*.PCM *.pcm)", nullptr},
            {"actionUpdateParameters", 0, "open|Load Parameters file|Parameters (*.PAR *.par)", nullptr},
            {"actionUpdatePcmFromUsb", 0, "command 13:", "warning|Warning|No file present in USB pen"},
            {"actionUpdateParametersFromUsb", 0, "command 13:", "warning|Warning|No file present in USB pen"},
            {"actionComparePcmFromUsb", 0, "command 13:", "warning|Warning|No file present in USB pen"},
            {"actionCompareParametersFromUsb", 0, "command 13:", "warning|Warning|No file present in USB pen"},
            // Soundbanks
            {"actionAddSoundbank", 0, "open|Load Soundbank|(*.sbk)", nullptr},
            {"actionRemoveSoundbank", 0, "warning|Warning|Select a valid Soundbank", nullptr},
            {"actionEraseDirectory", 0, "question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?",
             nullptr},
            {"actionGetDirectory", 0, "command 0e: 00 00 04 00", "information|Info|Soundbank Dir reloaded succesfully"},
            // Tools
            {"actionSamTest", 0, "command 00:", nullptr},
            {"actionReadSerial", 0, "command 2a:", "warning|Warning|Cannot read Serial/Id"},
            // Help
            {"actionPanic", 0, "command 2c:", nullptr},
            {"actionAbout", 0, "about|ZOR Editor|Editor Version: ...", nullptr},
            // Debug
            {"actionCopyProgramsFromFlashToRam", 0, "command 25:", "information|Info|Success"},
            {"actionLoadProgramsFromModuleRam", 0, "command 26: 00 00 00 00 00 02 00 00",
             "warning|Warning|Cannot load programs from RAM memory"},
            {"actionLoadProgramsFromModuleFlash", 0, "command 1e: 00 00 02 08 00 02 00 00",
             "information|Info|Programs loaded"},
            // In no menu
            {"actionDfuProgramming", 0, "open|Select Loader file|STM32 Loader (*.bin)", nullptr},
        };
        for (const auto &row : rows) {
            const QString first = row.first[0] ? QString::fromLatin1(row.first) : CriticalQuestion;
            const QString last = row.last ? QString::fromLatin1(row.last)
                                 : first.startsWith(QStringLiteral("command")) ? QString()
                                                                              : first;
            QTest::newRow(row.action) << QString::fromLatin1(row.action) << row.yes << first << last;
        }
    }

    void firstAndLastStep()
    {
        QFETCH(QString, action);
        QFETCH(int, yes);
        QFETCH(QString, first);
        QFETCH(QString, last);

        auto *a = f->window().findChild<QAction *>(action);
        QVERIFY(a);
        for (int i = 0; i < yes; ++i)
            f->prompts.questionAnswers << true;
        EffectLog log(*f);
        a->trigger();
        WindowFixture::settle();

        QVERIFY2(EffectLog::matches(log.first(), first), qPrintable(log.first()));
        const QStringList prompts = f->prompts.summary();
        const QString lastShown = prompts.isEmpty() ? QString() : prompts.last();
        QVERIFY2(EffectLog::matches(lastShown, last), qPrintable(lastShown));
    }

private:
    std::unique_ptr<WindowFixture> f;
};

QTEST_MAIN(TestActionWirings)
#include "tst_actionwirings.moc"
