// The main window: construction, the menu wiring and the shell slots.

#include "zorform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

#include "buildstamp.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "zorformui.h"
#include "zorsettings.h"

namespace {

// The entry beside the executable that turns on the developers' menus and page.
bool developerModeEntryExists()
{
    // Looks in the executable's own directory, whatever the working directory is. A file or a
    // folder of that name will do, and its content is not read.
    const QDir dir(QCoreApplication::applicationDirPath());
    return QFileInfo::exists(dir.filePath(QStringLiteral("development-team")));
}

} // namespace

// Builds the widgets, trims what is not to be seen, connects the actions and then fills the
// controls. Nothing may use the widgets behind ui before setupZorForm has run. gMidiUtils must
// already point to the link, as zorMain arranges, because one action is connected to it directly.
ZorForm::ZorForm(QWidget *parent, UserPrompts *prompts)
    : QMainWindow(parent)
    , ui(new Ui_ZorForm)
    , programButtonGroup(this)
    , voiceButtonGroup(nullptr)
{
    // Prompts passed in stay the caller's and must live as long as the window uses them, up to the
    // question in closeEvent. Only the QtUserPrompts made here belong to the window.
    if (prompts) {
        m_prompts = prompts;
    } else {
        m_ownPrompts = std::make_unique<QtUserPrompts>();
        m_prompts = m_ownPrompts.get();
    }

    // The widget tree, menus and actions, and the connections by name.
    setupZorForm(ui, this);

    const bool developerMode = developerModeEntryExists();
    qDebug() << "development-team" << developerMode;

    if (!developerMode) {
        // This takes the menu off the bar but deletes neither it nor its actions, so the
        // connections below hold in both modes.
        ui->menubar->removeAction(ui->menuDebug->menuAction());
        ui->menubar->removeAction(ui->menuTools->menuAction());
        // removeTab does not delete the page, so the setup steps below can still reach its
        // widgets.
        ui->centralTabWidget->removeTab(ui->centralTabWidget->indexOf(ui->setupTab));
        ui->gmReverbGroupBox->hide();
        ui->reverbPresetComboBox->hide();
        ui->chorusPresetComboBox->hide();
    }

    // From here on, things are hidden in developer mode as well. The four rate LEDs are the same
    // ones that are told further down to rest while hidden.
    ui->groupBox_19->hide();
    ui->groupBox_20->hide();
    ui->menubar->removeAction(ui->menuGM->menuAction());
    ui->tremoloRateLed->hide();
    ui->modRateLed->hide();
    ui->modFastRateLed->hide();
    ui->wahLfoRateLed->hide();
    ui->programLineEdit->setMaxLength(15);
    // Chosen by widget, because the tab indexes can differ with the setup page removed.
    ui->centralTabWidget->setCurrentWidget(ui->editTab);
    ui->progressBar->setValue(0);

    // Both texts go in with a single arg() call, so a percent sign in the version is not taken for
    // a placeholder.
    setWindowTitle(QStringLiteral("Zor Editor %1 Compiled %2")
                       .arg(QLatin1String(ZorBuild::Version), QLatin1String(ZorBuild::Stamp)));

    connect(ui->actionConnect, &QAction::triggered, this, &ZorForm::onActionConnectTriggered);
    connect(ui->actionInitInstrument, &QAction::triggered, this, &ZorForm::initInstrument);
    connect(ui->actionSamTest, &QAction::triggered, this, &ZorForm::samTest);
    connect(ui->actionPanic, &QAction::triggered, this, &ZorForm::samPanic);
    connect(ui->actionReadSerial, &QAction::triggered, this, &ZorForm::readSerial);
    connect(ui->actionIdentify, &QAction::triggered, this, &ZorForm::identify);
    connect(ui->actionOpenManual, &QAction::triggered, this, &ZorForm::manual);
    connect(ui->actionSaveProgramsToDisk, &QAction::triggered, this, &ZorForm::saveProgramsToDisk);
    connect(ui->actionLoadProgramsFromDisk, &QAction::triggered, this, &ZorForm::loadProgramsFromDisk);
    connect(ui->actionSaveProgramsToModule, &QAction::triggered, this, &ZorForm::saveProgramsToModule);
    connect(ui->actionLoadProgramsFromModule, &QAction::triggered, this, &ZorForm::loadProgramsFromModule);
    connect(ui->actionLoadFactoryPrograms, &QAction::triggered, this, &ZorForm::loadFactoryPrograms);
    connect(ui->actionLoadWavetableFactory, &QAction::triggered, this, &ZorForm::loadWavetableFactory);
    connect(ui->actionClearWavetable, &QAction::triggered, this, &ZorForm::clearWavetable);
    connect(ui->actionLoadWavetableFromDisk, &QAction::triggered, this,
            &ZorForm::onActionLoadWavetableFromDiskTriggered);
    connect(ui->actionSaveWavetable, &QAction::triggered, this, &ZorForm::saveWavetableToFile);
    connect(ui->actionExit, &QAction::triggered, this, &ZorForm::exit);
    connect(ui->actionPreferences, &QAction::triggered, this, &ZorForm::onActionOpenPreferencesDialogTriggered);
    connect(ui->actionUpdateLoader, &QAction::triggered, this, &ZorForm::onActionUpdateLoaderTriggered);
    connect(ui->actionUpdateApplication, &QAction::triggered, this, &ZorForm::onActionUpdateApplicationTriggered);
    connect(ui->actionUpdateFirmware, &QAction::triggered, this, &ZorForm::onActionUpdateFirmwareTriggered);
    connect(ui->actionUpdatePcm, &QAction::triggered, this, &ZorForm::onActionUpdatePcmTriggered);
    connect(ui->actionUpdateParameters, &QAction::triggered, this, &ZorForm::onActionUpdateParametersTriggered);
    // toggled passes on the new check state and, unlike triggered, is also emitted when code
    // changes that state.
    connect(ui->actionSkipTest, &QAction::toggled, this, &ZorForm::skipTest);
    connect(ui->actionEditGMChannels, &QAction::triggered, this, &ZorForm::onEditGmChannels);
    connect(ui->actionUpdatePcmFromUsb, &QAction::triggered, this, &ZorForm::onActionUpdatePcmFromUsbTriggered);
    connect(ui->actionUpdateParametersFromUsb, &QAction::triggered, this,
            &ZorForm::onActionUpdateParametersFromUsbTriggered);
    connect(ui->actionComparePcmFromUsb, &QAction::triggered, this, &ZorForm::onActionComparePcmFromUsbTriggered);
    connect(ui->actionCompareParametersFromUsb, &QAction::triggered, this,
            &ZorForm::onActionCompareParametersFromUsbTriggered);
    connect(ui->actionDfuProgramming, &QAction::triggered, this, &ZorForm::dfuProgram);
    // This is the window's own initAllPrograms, not the free function of that name which zorMain
    // calls before the window exists.
    connect(ui->actionInitPrograms, &QAction::triggered, this, &ZorForm::initAllPrograms);
    connect(ui->actionInitCurrentProgram, &QAction::triggered, this, &ZorForm::initCurrentProgram);
    connect(ui->actionSaveCurrentProgramAsDefault, &QAction::triggered, this,
            &ZorForm::saveCurrentProgramAsDefault);
    connect(ui->actionClearDefaultProgram, &QAction::triggered, this, &ZorForm::clearDefaultProgram);
    connect(ui->actionAbout, &QAction::triggered, this, &ZorForm::about);
    // textChanged comes with every change, including one made by code, while editingFinished waits
    // for Return or the loss of focus.
    connect(ui->programLineEdit, &QLineEdit::textChanged, this, &ZorForm::onProgramNameTextChanged);
    connect(ui->programLineEdit, &QLineEdit::editingFinished, this, &ZorForm::onProgramNameEditingFinished);
    connect(ui->actionAddSoundbank, &QAction::triggered, this, &ZorForm::addSoundbank);
    connect(ui->actionRemoveSoundbank, &QAction::triggered, this, &ZorForm::removeSelectedSoundbank);
    connect(ui->actionGetDirectory, &QAction::triggered, this, &ZorForm::reloadSoundbankDir);
    connect(ui->actionEraseDirectory, &QAction::triggered, this, &ZorForm::removeAllSoundbanks);
    connect(ui->actionCopyProgram, &QAction::triggered, this, &ZorForm::showCopyProgramDialog);
    connect(ui->actionLoadProgramsFromModuleRam, &QAction::triggered, this, &ZorForm::loadProgramsFromModuleRam);
    connect(ui->actionLoadProgramsFromModuleFlash, &QAction::triggered, this,
            &ZorForm::loadProgramsFromModuleFlash);
    connect(ui->actionCopyProgramsFromFlashToRam, &QAction::triggered, this,
            &ZorForm::copyProgramsFromFlashToRam);
    // The receiver here is the link, not the window. If gMidiUtils were null, Qt would print a
    // warning and make no connection.
    connect(ui->actionEnableChecksumControl, &QAction::toggled, gMidiUtils, &QMidiUtils::enableChecksumControl);

    // With this policy the view emits customContextMenuRequested on a right click instead of
    // handling the event itself; without it showContextMenu would not be called.
    ui->soundbankTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->soundbankTreeView, &QWidget::customContextMenuRequested, this, &ZorForm::showContextMenu);

    // The check state first, so that setting it does not write the setting.
    ui->actionShowNotConnectedWarning->setChecked(ZorSettings::showNotConnectedWarning());
    connect(ui->actionShowNotConnectedWarning, &QAction::toggled, this,
            &ZorForm::onActionShowNotConnectedWarningToggled);

    // The plot's "no filter" is the module's band type 0; the others match.
    eqIndexMap.insert(QMyParametricEq::NoFilter, 0);
    for (int type = 1; type <= 7; ++type)
        eqIndexMap.insert(type, uint8_t(type));
    progressDialog = nullptr;

    // The connections above are live by now, so a setup step that changes the program name field
    // or toggles a connected action also runs the slot behind it.
    setupDials();
    setupProgramButtons();
    setupComboBoxes();
    setupCheckBoxMap();
    setupRangeSliders();
    updateSoundbankModel();
    setupLineEdits();
    setupDrawbars();

    // The rate LEDs blink, and rest while no one can see them.
    for (QMyLed *led : {ui->modRateLed, ui->modFastRateLed, ui->wahLfoRateLed, ui->tremoloRateLed}) {
        led->setRestWhileHidden(true);
        led->startBlinking();
    }

    updateEffectsSlotConfiguration();

    // Done last, so that no earlier step of the construction can show these two again.
    ui->reverbSizeLabel->hide();
    ui->reverbSizeComboBox->hide();
}

// The child widgets are deleted later, in the base class's destructor. From here on ui is null, so
// nothing that runs during that teardown may use it.
ZorForm::~ZorForm()
{
    qDebug() << "Distruggendo ZorForm";
    delete ui;
    ui = nullptr;
}

// Null goes back to the Qt dialogs, which are made at the first need and then kept for reuse.
// Prompts passed in are not owned: their owner must replace them here before destroying them while
// the window is still in use.
void ZorForm::setPrompts(UserPrompts *prompts)
{
    if (prompts) {
        m_prompts = prompts;
    } else {
        if (!m_ownPrompts)
            m_ownPrompts = std::make_unique<QtUserPrompts>();
        m_prompts = m_ownPrompts.get();
    }
}

void ZorForm::exit()
{
    // close() sends a close event, so the menu entry leads to the same question as the window's
    // own close button.
    close();
}

void ZorForm::skipTest(bool skipTest)
{
    skipTestEnabled = skipTest;
}

void ZorForm::onEditGmChannels()
{
    // The GM channel editor is not reachable from this window.
}

// Stands between the action and connectToModule: start-up passes that function port names and a
// flag, while the menu calls it without arguments.
void ZorForm::onActionConnectTriggered()
{
    connectToModule();
}

// warnNotConnected reads the setting each time, so the change takes effect from the next warning
// on.
void ZorForm::onActionShowNotConnectedWarningToggled(bool checked)
{
    ZorSettings::setShowNotConnectedWarning(checked);
}

// Asks at every close, whether or not anything was edited. A refusal ignores the event and the
// window stays open; by Qt's default, closing the last window ends the event loop, and with it
// zorMain.
void ZorForm::closeEvent(QCloseEvent *event)
{
    if (m_prompts->question(this, QStringLiteral("Exit Confirmation"),
                            QStringLiteral("Are you sure you want to exit?")))
        event->accept();
    else
        event->ignore();
}

QString lastSearchDirectory()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString stored = ZorSettings::searchPath();
    // A stored folder that no longer exists, say on a drive that was unplugged, gives way to the
    // desktop. The setting itself is left alone, so the folder is used again once it is back.
    if (!stored.isEmpty() && QFileInfo::exists(stored))
        return stored;
    return desktop;
}
