#ifndef ZORFORM_H
#define ZORFORM_H

// The editor's main window.
//
// One class with every slot of the window, declared here in sections; each
// section names the file that implements it, one file per concern. Private
// members that belong to one concern are declared at the end of its section.

#include <QButtonGroup>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPair>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>

#include "paramaddress.h"
#include "presettypes.h"
#include "qmyparametriceq.h"

class QAbstractButton;
class QCloseEvent;
class QEvent;
class QFile;
class QLabel;
class QProgressDialog;
class QTimer;
class Ui_ZorForm;
class UserPrompts;
struct MaintenanceWindow;
struct TSoundBankDescriptor;

class ZorForm : public QMainWindow
{
    Q_OBJECT

public:
    // The image operations of the maintenance commands.
    enum ZorFormOperation {
        WriteApplication = 0,
        WriteLoader = 1,
        WriteSamFirmware = 2,
        WritePcm = 3,
        WriteParameters = 4,
        CompareParametersFromUsb = 5,
        ComparePcmFromUsb = 6,
        WriteParametersFromUsb = 7,
        WritePcmFromUsb = 8,
    };
    Q_ENUM(ZorFormOperation)

signals:
    void voiceChanged(uint8_t voice, uint8_t group, uint8_t num, uint8_t bnk, uint8_t pch);
    void voiceVariation(uint8_t voice, uint8_t com, uint8_t value);
    void voiceVariation16(uint8_t dato, uint8_t com, uint16_t value);
    void setupVariation(uint8_t com, uint8_t value);
    void organVariation(uint8_t drawbar, uint8_t com, uint8_t value);
    void infoMessage(QString msg);

    // ---------------------------------------------------------------------
    // zorform.cpp: construction and shell
    // ---------------------------------------------------------------------
public:
    // The window asks and tells the user everything through `prompts`; with
    // none given it uses the Qt dialogs. The window does not own a given one.
    explicit ZorForm(QWidget *parent = nullptr, UserPrompts *prompts = nullptr);
    ~ZorForm() override;

    UserPrompts &prompts() const { return *m_prompts; }
    void setPrompts(UserPrompts *prompts);

    // The generated form, for the window's own files and for tests.
    Ui_ZorForm *form() const { return ui; }

public slots:
    void exit();
    void skipTest(bool skipTest);
    void onEditGmChannels();

private slots:
    void onActionConnectTriggered();
    void onActionShowNotConnectedWarningToggled(bool checked);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Keeps the progress dialog readable while the window is disabled.
    void changeEvent(QEvent *event) override;

private:
    // Members of the window, in this order.
    Ui_ZorForm *ui = nullptr;
    int reconnectCountdown;
    QButtonGroup programButtonGroup;
    QButtonGroup voiceButtonGroup;
    QList<QLabel *> programMarkerLabels;
    QHash<QObject *, TParamAddress> dialMap;
    QHash<QObject *, TParamAddress> rangeSliderMap;
    QHash<QObject *, TParamAddress> comboBoxMap;
    QHash<QObject *, TParamAddress> checkBoxMap;
    QHash<QObject *, TParamAddress> lineEditMap;
    QHash<QObject *, TParamAddress> drawbarMap;
    QString lastMessage;
    QMap<PresetType, QList<TPreset>> presetsMap;
    QMap<int, uint8_t> eqIndexMap;
    QProgressDialog *progressDialog = nullptr;
    bool skipTestEnabled = false;

    // The prompts in use, and the default ones when none were given.
    std::unique_ptr<UserPrompts> m_ownPrompts;
    UserPrompts *m_prompts = nullptr;

    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_messages.cpp: messages, progress dialog and help
    // ---------------------------------------------------------------------
public slots:
    void message(QString str);
    void showProgressDialog();
    void closeProgressDialog();
    void about();
    void manual();

public:
    // Where manual() puts the manual before opening it: a folder of the
    // user's own.
    static QString manualPath();

private:
    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_connection.cpp: connection to the module
    // ---------------------------------------------------------------------
public slots:
    QPair<QString, QString> chooseMidiPorts();
    void connectToModule(QString midiInPort, QString midiOutPort, bool infoBoxes = true);
    void connectToModule();
    void identify();

private:
    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_routing.cpp: control routing tables and their set-up
    // ---------------------------------------------------------------------
public:
    // Run by start-up once the window has been shown.
    void setupEqPlot();

private:
    void setupDials();
    void setupCheckBoxMap();
    void setupRangeSliders();
    void setupLineEdits();
    void setupDrawbars();

    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_editing.cpp: editing handlers
    // ---------------------------------------------------------------------
public:
    bool eventFilter(QObject *obj, QEvent *event) override;

public slots:
    void secondReverbControl(uint8_t com, uint8_t value);

private slots:
    void onDialValueChanged(int value);
    void onCheckBoxStateChanged(int state);
    void onLineEditReturnPressed();
    void onRangeSliderLowValueChanged(uint value);
    void onRangeSliderHighValueChanged(uint value);
    void onSliderValueChanged(int value);
    void openEqDialog();
    void onEqDialogChanged(int idx, double freq, double gain, double q, QMyParametricEq::Type type);
    void resetEq();
    // Page switches of the buttons on the pages.
    void showRotaryPage();
    void showEffectsPage();
    void showChorusReverbPage();

private:
    // The range slider whose own move is being written (left alone by the
    // refresh that follows), or null.
    QObject *rangeSliderInEdit = nullptr;

    // (members of this section)
    // One end of a range slider moved: the lower end (com 7 or 9) or the upper end (dato 8 or 10).
    void editRangeEnd(uint value, bool upper);

    // ---------------------------------------------------------------------
    // zorform_programs.cpp: program list
    // ---------------------------------------------------------------------
public slots:
    void updateProgramButtons();
    void updateProgramLabels();
    void updateProgramLabel(uint16_t idx);
    void updateProgramName();

private slots:
    void onProgramNameTextChanged(QString text);
    void onProgramNameEditingFinished();

private:
    void setupProgramButtons();
    void createProgramMarkerLabels();
    // The list as wide as its buttons need for their whole texts beside
    // their markers.
    void fitProgramListWidth();
    // Brings the current program's button into sight, and keeps it there
    // through resizes until the user scrolls the list. For a click, a
    // program change from the module and a load (the start-up does the same
    // when the list is first shown).
    void showCurrentProgramInList();
    // Scrolls the list until the current program's button is in sight, when
    // the list is.
    void scrollToCurrentProgram();

    // (members of this section)
    // A name is being typed into the name field (its change in hand).
    bool programNameInEdit = false;
    // A button's text changed since the list's width was last fitted.
    bool programListWidthStale = false;
    // The list keeps the current program in sight when it is shown or
    // resized: from the start-up or the last request until the user scrolls.
    bool programListFollowsCurrent = true;

    // ---------------------------------------------------------------------
    // zorform_combos.cpp: combo-box tables and edits
    // ---------------------------------------------------------------------
private slots:
    void onComboBoxIndexChanged(int idx);

private:
    void setupComboBoxes();

    // (members of this section)
    // The steps of a change of selection.
    void changeOrganParameter(const TParamAddress &address, uint8_t v);
    void changeVoiceParameter(const TParamAddress &address, uint8_t v);
    void applyReverbPreset(int row);
    void applyChorusPreset(int row);
    void applyColorName(const QString &name);
    // Turns the effects of insert slot 1 or 2 off and on for the chosen effect.
    void switchSlotEffects(int slot, uint8_t choice);

    // ---------------------------------------------------------------------
    // zorform_refresh_parts.cpp: refresh of the parts, organ and rotary pages
    // ---------------------------------------------------------------------
public slots:
    void updateAll();
    void updateMainPage();
    void updateVoiceValues();
    void updateVoiceEnabled();
    void updateNoteRange();
    void updateVelocityRange();
    void updateMorphing();
    void updateAdsrPlot();
    void updateVoiceName(uint8_t part);
    void updateVoiceNames();
    void updateOrganPage();
    void updateDrawbars();
    void updateRotaryPage();
    void updateProgress(int value, int min = 0, int max = 100);
    void updateProgressLabelText(QString str);

private:
    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_refresh_effects.cpp: refresh of the insert effects, chorus and reverb
    // ---------------------------------------------------------------------
public slots:
    void updateEffects();
    void updateEffectsSlotConfiguration();
    void updateInsertCompressor();
    void updateInsertDistorsor();
    void updateInsertHqDistorsor();
    void updateInsertDelay();
    void updateInsertEq();
    void updateEqPlot();
    void updateInsertMod();
    void updateInsertTremolo();
    void updateInsertWah();
    void updateChorus();
    void updateReverb();

private:
    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_notify.cpp: module notifications and program selection
    // ---------------------------------------------------------------------
public slots:
    void onCommandReceived(uint8_t com, uint16_t size, QByteArray data);
    void onDeviceAdded(QString vendorId, QString productId);
    void onDeviceRemoved(QString vendorId, QString productId);

private slots:
    void onProgramChangeNotify(QByteArray data);
    void onControlChangeNotify(QByteArray data);
    void onProgramButtonClicked(int id);

private:
    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_voices.cpp: voice selection per part
    // ---------------------------------------------------------------------
public slots:
    void onVoiceChanged(uint8_t part, uint8_t family, uint8_t voice);

private slots:
    void onVoiceButtonClicked(int id);

private:
    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_bank.cpp: program bank and wavetable commands
    // ---------------------------------------------------------------------
public slots:
    void initAllPrograms();
    void initCurrentProgram();
    void loadFactoryPrograms();
    void loadProgramsFromDisk();
    void saveProgramsToDisk();
    void saveProgramsToModule();
    void loadProgramsFromModule();
    void loadProgramsFromModuleFlash();
    void loadProgramsFromModuleRam();
    void copyProgramsFromFlashToRam();
    void showCopyProgramDialog();
    void saveCurrentProgramAsDefault();
    void clearDefaultProgram();
    void clearWavetable();
    void loadWavetable(QString fileName);
    void loadWavetableFactory();
    void loadWavetableFromFile();
    void saveWavetableToFile();

private slots:
    void onActionLoadWavetableFromDiskTriggered();

private:
    // (members of this section)
    enum class BankAcceptance {
        Refused,     // bad header: nothing changed
        Stored,      // in memory and on the module
        NotStored,   // in memory only: the store failed (window refreshed, user told)
    };
    // Stores both flash images through the guard, which may ask about a
    // half of the module's flash that fails its check; shows `failure`, or
    // the guard's refusal, when nothing was stored (nothing after a No).
    // After a loss of the module the box names the running command, with
    // `forward` as the way on (empty: the command again).
    bool storeFlashImages(const QString &failure, const QString &forward = QString());
    // Stores both flash images and has the module reload its RAM from them;
    // shows the warning of the step that failed.
    bool storeProgramsAndCopyToRam(const QString &forward = QString());
    // The above, then the current program made current again in the new bank.
    bool runStoreSequence();
    // Takes a bank read from a file or the factory resource and stores it.
    BankAcceptance acceptBank(const QByteArray &data);

    // ---------------------------------------------------------------------
    // zorform_maintenance.cpp: image writes, reconnection and DFU flashing
    // ---------------------------------------------------------------------
private slots:
    void writeOperation(QString dialogTitle, QString fileFilter, int operation, bool reconnect = true,
                        bool choosePorts = true);
    void writeOperationFromUsb(QString dialogTitle, QString fileFilter, int operation);
    void initInstrument();
    void onReconnectTimerTimeout();
    void onInitInstrumentTimerTimeout();
    void onActionUpdateLoaderTriggered();
    void onActionUpdateApplicationTriggered();
    void onActionUpdateFirmwareTriggered();
    void onActionUpdatePcmTriggered();
    void onActionUpdateParametersTriggered();
    void onActionUpdatePcmFromUsbTriggered();
    void onActionUpdateParametersFromUsbTriggered();
    void onActionComparePcmFromUsbTriggered();
    void onActionCompareParametersFromUsbTriggered();
    void dfuProgram();

private:
    // (members of this section)
    // The window's services as the maintenance procedures use them.
    MaintenanceWindow maintenanceWindow();
    // Starts a countdown whose ticks go to `handler`.
    void startCountdown(void (ZorForm::*handler)());
    // Whether the last writeOperation wrote its image, and the command that
    // ran it (by its menu name).
    bool m_imageWritten = false;
    QString m_writtenCommand;
    // The running countdown's timer (owned by the window), null when none runs.
    QTimer *m_countdownTimer = nullptr;

    // ---------------------------------------------------------------------
    // zorform_soundbanks.cpp: sound-bank installation and removal
    // ---------------------------------------------------------------------
public slots:
    void addSoundbank();
    bool extractSoundbankDescriptorFromSbk(QFile *pFile, TSoundBankDescriptor *pDescriptor);
    void removeSoundbank(QModelIndex modelIndex);
    void removeAllSoundbanks();
    void readSoundbankDir();
    void updateSoundbankModel();
    void showContextMenu(QPoint pos);

private slots:
    void reloadSoundbankDir();
    void removeSelectedSoundbank();

private:
    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_tests.cpp: module test tools and raw DSP messages
    // ---------------------------------------------------------------------
public slots:
    void systemReset();
    void samReset();
    void test();
    void testFlashReadWrite();
    void sendSamData();
    void samTest();
    void readSerial();
    void samPanic();

private slots:
    // Bound by name to the hidden test controls of the form.
    void on_hqDist2DriveDial_sliderMoved(int position);
    void on_hqDist2OnBtn_clicked();
    void on_hqDist2OffBtn_clicked();
    void on_insertOffRadioBtn_clicked();
    void on_insert1RadioBtn_clicked();
    void on_insert2RadioBtn_clicked();
    void on_secondRevLevelDial_sliderMoved(int position);
    void on_secondRevSendDial_sliderMoved(int position);

private:
    // Checks one of the three insert radio buttons of the Debug page and
    // clears the other two, without their signals.
    void selectInsertRadioButton(QAbstractButton *selected);

    // (members of this section)

    // ---------------------------------------------------------------------
    // zorform_windows.cpp: secondary windows opened from the main window
    // ---------------------------------------------------------------------
public slots:
    void onActionOpenPreferencesDialogTriggered();

    // The effect preset lists: only clearPresets has an effect.
    void clearPresets(PresetType type);
    void initPresets();
    void loadPreset(PresetType type);
    void savePreset(PresetType type);
    void loadPresetsFromDisk();
    void savePresetsToDisk();

private:
    // (members of this section)
};

// zorform.cpp: the start folder of every file dialog.
QString lastSearchDirectory();

// zorform_editing.cpp: linear rescaling of value from [inMin, inMax] to
// [outMin, outMax], without clamping.
double mapRange(double value, double inMin, double inMax, double outMin, double outMax);

#endif // ZORFORM_H
