// The main window's form as a whole: every object it creates, the count of
// each class, the names it gives them and the focus chain it sets through
// the pages.

#include <QLayout>
#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "standinwindow.h"
#include "zorformui.h"

namespace {

// Builds a fresh window and fills it through setupZorForm, so a test that moves focus, resizes or
// switches pages leaves nothing behind for the next one. The constructor body runs after both
// members exist, in the order window, then ui. Destruction goes the other way round: the ui struct
// goes first, then the window, which deletes its child widgets with it. Pointers taken from a Form
// are therefore good only as long as that Form lives.
struct Form
{
    std::unique_ptr<StandInWindow> window = std::make_unique<StandInWindow>();
    std::unique_ptr<Ui_ZorForm> ui = std::make_unique<Ui_ZorForm>();
    Form() { setupZorForm(ui.get(), window.get()); }

    // The search goes through the whole tree below the window and returns the first match, so it
    // relies on names being unique, which objectNamesAreUnique checks. It gives null for an
    // unknown name and also for a name held by an action or a layout, since those are not widgets.
    QWidget *widget(const QString &name) const { return window->findChild<QWidget *>(name); }
};

// True for what the toolkit creates inside its own widgets (scroll area
// viewports and scroll bar holders, the tab widget's stack and tab bar with
// the tab bar's buttons, the status bar's layout) and for the window's own
// layout: those are not the form's.
bool isToolkitPart(const QObject *object, const QMainWindow *window)
{
    // The test is made per object and says nothing about its children: a page widget inside the
    // tab widget's qt_ stack still counts as the form's. An object of the form without a name
    // would be dropped here too, so the totals of 755 and 787 hold only while each form object
    // carries a name that does not start with qt_.
    return object->objectName().isEmpty() || object == window->layout()
        || object->objectName().startsWith(QLatin1String("qt_"))
        || qobject_cast<const QTabBar *>(object->parent());
}

// The form's named objects below the window.
QList<QObject *> formObjects(const QMainWindow *window)
{
    // findChildren searches recursively and leaves out the window itself. The result is a flat
    // list, so leaving out a toolkit part does not leave out what lies below it.
    QList<QObject *> out;
    for (QObject *o : window->findChildren<QObject *>()) {
        if (!isToolkitPart(o, window))
            out.append(o);
    }
    return out;
}

// Counts the spacers in one layout and in the layouts nested directly in it. An item that holds a
// widget adds nothing, even if that widget has a layout of its own; formSpacers starts a separate
// count for such a layout.
int countSpacers(QLayout *layout)
{
    int n = 0;
    for (int i = 0; i < layout->count(); ++i) {
        // An item is a spacer, a nested layout or a widget holder; spacerItem() and layout()
        // return null for the kinds they do not match, which is what the branches rest on.
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem())
            ++n;
        else if (item->layout())
            n += countSpacers(item->layout());
    }
    return n;
}

// The spacers of the form: those in the layouts the form set on its own
// widgets (nested layouts are counted through their parents).
int formSpacers(const QMainWindow *window)
{
    // Spacers are layout items and not QObjects, so findChildren cannot list them and they have to
    // be reached through the layouts.
    int n = 0;
    for (QObject *o : formObjects(window)) {
        auto *layout = qobject_cast<QLayout *>(o);
        // A nested layout has another layout as its parent and is skipped here, because
        // countSpacers already reaches it from the outer one. Without the isWidgetType test, a
        // spacer in a layout nested one level deep would be counted twice.
        if (layout && layout->parent() && layout->parent()->isWidgetType())
            n += countSpacers(layout);
    }
    return n;
}

using Named = QList<QPair<QString, QString>>; // object name, class

// Appends one entry per name, all with the same class. The list keeps duplicates, unlike a map,
// which is what lets initTestCase notice a name that was entered twice.
void add(Named &list, const char *cls, const QStringList &names)
{
    for (const QString &n : names)
        list.append({n, QString::fromLatin1(cls)});
}

// Puts each number in place of %1 and keeps the order of the list: "drawbar%1Slider" with {8, 6}
// gives drawbar8Slider, drawbar6Slider. The order is of no importance in expectedNamedObjects but
// is the very thing tested where tabRuns uses it.
QStringList numbered(const QString &pattern, const QList<int> &numbers)
{
    QStringList out;
    for (int n : numbers)
        out.append(pattern.arg(n));
    return out;
}

// The number suffixes of the controls that exist once per part; they start at 1, not 0.
const QList<int> Parts = {1, 2, 3};

// Every object with an object name that the form's description names,
// page by page, written from that description. The layouts it leaves
// unnamed are not here; only their count per class is fixed.
Named expectedNamedObjects()
{
    // The table comes to 644 names, 5 of them layouts. A new named object needs an entry here with
    // its exact class, and also a change to its class row in countsByClass_data and to the totals
    // 755 and 787.
    Named l;

    // Window frame, menus and actions
    add(l, "QWidget",
        {"centralwidget", "scrollAreaWidgetContents", "programsScrollAreaWidgetContents",
         "editTab", "effectsTab", "organTab", "rotaryTab", "chorusReverbTab", "mainTab",
         "soundbankTab", "setupTab"});
    // These two, verticalLayout and the two QVBoxLayouts listed under Insert are the only layouts
    // in the table. The form has 116 layouts by the class counts (58 + 31 + 27), so 111 remain
    // outside it.
    add(l, "QGridLayout", {"gridLayout", "gridLayout_7"});
    add(l, "QVBoxLayout", {"verticalLayout"});
    add(l, "QScrollArea", {"scrollArea", "programsScrollArea"});
    add(l, "QLineEdit", {"programLineEdit"});
    add(l, "QTabWidget", {"centralTabWidget"});
    add(l, "QMenuBar", {"menubar"});
    add(l, "QStatusBar", {"statusbar"});
    add(l, "QMenu",
        {"menuFile", "menuPrograms", "menuWavetable", "menuSetup", "menuSoundbanks", "menuTools",
         "menuGM", "menuHelp", "menuDebug"});
    // Actions are QObjects but not widgets, so formObjects finds them while Form::widget would
    // return null for their names.
    add(l, "QAction",
        {"actionConnect", "actionIdentify", "actionInitInstrument", "actionPreferences",
         "actionExit", "actionInitCurrentProgram", "actionInitPrograms",
         "actionLoadFactoryPrograms", "actionSaveProgramsToModule",
         "actionLoadProgramsFromModule", "actionSaveProgramsToDisk",
         "actionLoadProgramsFromDisk", "actionCopyProgram", "actionSaveCurrentProgramAsDefault",
         "actionClearDefaultProgram", "actionClearWavetable", "actionLoadWavetableFromDisk",
         "actionSaveWavetable", "actionLoadWavetableFactory", "actionUpdateLoader",
         "actionUpdateApplication", "actionUpdateFirmware", "actionUpdatePcm",
         "actionUpdateParameters", "actionUpdatePcmFromUsb", "actionUpdateParametersFromUsb",
         "actionComparePcmFromUsb", "actionCompareParametersFromUsb", "actionSkipTest",
         "actionAddSoundbank", "actionRemoveSoundbank", "actionEraseDirectory",
         "actionGetDirectory", "actionSamTest", "actionReadSerial", "actionEditGMChannels",
         "actionPanic", "actionAbout", "actionOpenManual", "actionCopyProgramsFromFlashToRam",
         "actionLoadProgramsFromModuleRam", "actionLoadProgramsFromModuleFlash",
         "actionEnableChecksumControl", "actionShowNotConnectedWarning", "actionSaveProgram",
         "actionTest", "actionDfuProgramming"});

    // Edit
    add(l, "QGroupBox",
        {"groupBox_12", "groupBox_13", "groupBox_11", "groupBoxParameters", "groupBox_16",
         "groupBoxAdsr", "groupBoxFilter", "groupBox_15", "groupBoxEffectSends", "groupBox_5"});
    add(l, "QLabel",
        {"label_7", "label_8", "label_25", "label_13", "label_15", "label_67", "label_66",
         "label_62", "label_9", "label_10", "label_11", "label_12", "label_63", "label_3",
         "label_4", "label_6", "label_14", "label_5", "label_16", "label_2", "label", "label_92",
         "label_17", "label_18", "label_19", "colorLabel"});
    add(l, "QFrame", {"line", "line_18", "line_6", "line_19", "line_2", "line_3", "line_17"});
    add(l, "QWidget", {"widget", "widget_2", "widget_3"});
    // Three name patterns times three parts give nine check boxes, for example enableCheckBox1 to
    // enableCheckBox3.
    for (const char *family :
         {"enableCheckBox%1", "sustainCheckBox%1", "insertCheckBox%1"})
        add(l, "QCheckBox", numbered(QString::fromLatin1(family), Parts));
    add(l, "QPushButton", numbered("voice%1Button", Parts));
    for (const char *family :
         {"rangeLowLineEdit%1", "rangeHighLineEdit%1", "veloLowLineEdit%1", "veloHighLineEdit%1"})
        add(l, "QLineEdit", numbered(QString::fromLatin1(family), Parts));
    add(l, "QMyKeyboard", numbered("rangeKeyboard%1", Parts));
    // The two slider families share one class and together make up the 6 in the QMyRangeSlider row
    // of countsByClass_data.
    add(l, "QMyRangeSlider", numbered("rangeSlider%1", Parts));
    add(l, "QMyRangeSlider", numbered("veloRangeSlider%1", Parts));
    add(l, "QComboBox", numbered("voice%1MorphingComboBox", Parts));
    add(l, "QComboBox", numbered("modulationComboBox%1", Parts));
    // Twelve patterns times three parts give 36 of the 144 QMyDial objects. Ten of these families
    // come back in partControls; the two send dials stand in run 5 of the focus chain instead.
    for (const char *family :
         {"volDial%1", "shiftDial%1", "tuneDial%1", "panDial%1", "attackDial%1", "decayDial%1",
          "releaseDial%1", "cutOffDial%1", "resoDial%1", "dynFiltDial%1", "chorusSendDial%1",
          "reverbSendDial%1"})
        add(l, "QMyDial", numbered(QString::fromLatin1(family), Parts));
    add(l, "QMyAdsrPlot", numbered("adrWidget%1", Parts));
    add(l, "QCheckBox",
        {"morphingOnOffCheckBox", "morphingModWheelCheckBox", "morphingSustainToggleCheckBox",
         "morphingSustainCheckBox", "morphingAftertouchCheckBox"});
    add(l, "QMyDial", {"insertChorusDial", "insertReverbDial"});
    add(l, "QComboBox", {"colorComboBox"});
    add(l, "QPushButton", {"reverbChorusEditButton", "editEfxPushButton"});

    // Insert
    add(l, "QGroupBox",
        {"groupBox_10", "groupBox_14", "groupBox_3", "groupBoxDistorsor", "groupBoxCompressor",
         "groupBoxEq", "groupBox_4", "groupBoxWah", "groupBoxTremolo", "groupBoxModulation",
         "groupBoxRotor", "groupBox_9", "groupBox_8"});
    add(l, "QVBoxLayout", {"verticalLayoutDistorsor", "verticalLayoutModulation"});
    add(l, "QLabel", {"label_49", "insertGainLabel", "insertLevelLabel"});
    add(l, "QComboBox", {"insertConfigurationComboBox"});
    add(l, "QMyDial", {"insertGainDial", "insertLevelDial"});
    add(l, "QCheckBox", {"hqDistorsorCheckBox", "hqDistorsorBoostCheckBox"});
    add(l, "QLabel",
        {"hqDistorsorTypeLabel", "hqDistorsorDriveLabel", "hqDistorsorBiasLabel",
         "hqDistorsorBrightnessLabel", "hqDistorsorLevelLabel"});
    add(l, "QComboBox", {"hqDistorsorTypeComboBox"});
    add(l, "QMyDial",
        {"hqDistorsorDriveDial", "hqDistorsorBiasDial", "hqDistorsorBrightnessDial",
         "hqDistorsorLevelDial"});
    add(l, "QComboBox", {"insertSlot1ComboBox", "insertSlot2ComboBox"});
    add(l, "QCheckBox", {"distorsorOnOffCheckBox"});
    add(l, "QLabel",
        {"distorsorTypeLabel", "distorsorDriveLabel", "distorsorBrighthInLabel",
         "distorsorBrightOutLabel", "distorsorLevelLabel"});
    add(l, "QComboBox", {"distorsorTypeComboBox"});
    add(l, "QMyDial",
        {"distorsorDriveDial", "distorsorBrightInDial", "distorsorBrightOutDial",
         "distorsorLevelDial"});
    add(l, "QCheckBox", {"compressorOnOffCheckBox"});
    add(l, "QLabel",
        {"compressorAttackLabel", "compressorReleaseLabel", "compressorRatioLabel",
         "compressorThresholdLabel", "compressorMakeUpGainLabel"});
    add(l, "QMyDial",
        {"compressorAttackDial", "compressorReleaseDial", "compressorRatioDial",
         "compressorThresholdDial", "compressorMakeUpGainDial"});
    add(l, "QCheckBox", {"eqOnOffCheckBox"});
    add(l, "QPushButton", {"eqEditButton", "eqResetButton"});
    add(l, "QMyParametricEqPlot", {"parametricEqPlot"});
    add(l, "QFrame", {"line_5", "line_7", "line_8"});
    // Each band brings four labels, one combo box and three dials, 32 objects over the four bands.
    // "Low" gives eqLowBandTypeLabel, eqLowBandComboBox, eqLowBandGainDial and so on.
    for (const char *band : {"Low", "MidLow", "MidHigh", "High"}) {
        // The band has to be a QString before it is joined: two plain C strings cannot be added
        // with +.
        const QString b = QString::fromLatin1(band);
        add(l, "QLabel",
            {"eq" + b + "BandTypeLabel", "eq" + b + "BandGainLabel", "eq" + b + "BandFreqLabel",
             "eq" + b + "BandQLabel"});
        add(l, "QComboBox", {"eq" + b + "BandComboBox"});
        add(l, "QMyDial",
            {"eq" + b + "BandGainDial", "eq" + b + "BandFreqDial", "eq" + b + "BandQDial"});
    }
    add(l, "QCheckBox", {"wahOnOffCheckBox"});
    add(l, "QLabel",
        {"wahTypeLabel", "wahFilterLabel", "wahFreqLabel", "wahResonanceLabel",
         "wahSensitivityLabel", "wahDecayLabel", "wahLfoAmountLabel", "wahLfoRateLabel"});
    add(l, "QComboBox", {"wahTypeComboBox", "wahFilterComboBox"});
    add(l, "QMyDial",
        {"wahFreqDial", "wahResonanceDial", "wahSensitivityDial", "wahDecayDial",
         "wahLfoAmountDial", "wahLfoRateDial"});
    add(l, "QMyLfoPlot", {"wahLfoPlot", "tremoloLfoPlot", "modLfoPlot"});
    add(l, "QMyLed", {"wahLfoRateLed", "tremoloRateLed", "modRateLed", "modFastRateLed"});
    add(l, "QCheckBox", {"tremoloOnOffCheckBox"});
    add(l, "QLabel", {"tremoloTypeLabel", "tremoloShapeLabel", "tremoloDepthLabel",
                      "tremoloRateLabel"});
    add(l, "QComboBox", {"tremoloTypeComboBox", "tremoloShapeComboBox"});
    add(l, "QMyDial", {"tremoloDepthDial", "tremoloRateDial"});
    add(l, "QCheckBox", {"modOnOffCheckBox", "modSlowFastCheckBox"});
    add(l, "QLabel",
        {"modTypeLabel", "modWaveLabel", "modDryWetLabel", "modDepthLabel", "modRateLabel",
         "modDelayLabel", "modFeedbackLabel", "modFastRateLabel", "modAccelerationTimeLabel",
         "modBrakeTimeLabel", "modDirectivityLabel", "modMicAngleLabel"});
    add(l, "QComboBox", {"modTypeComboBox", "modWaveComboBox"});
    // Names are compared letter by letter with those the form sets, so the spelling
    // modDirectovityDial has to be the same here, in tabRuns and in the form.
    add(l, "QMyDial",
        {"modDryWetDial", "modDepthDial", "modRateDial", "modDelayDial", "modFeedbackDial",
         "modFastRateDial", "modAccelerationTimeDial", "modBrakeTimeDial", "modDirectovityDial",
         "modMicAngleDial"});
    add(l, "QCheckBox", {"delayOnOffCheckBox"});
    add(l, "QLabel",
        {"delayTypeLabel", "delayCutoffLabel", "delayTimeLabel", "delayFeedbackLabel",
         "delayDampingLabel", "delayLavelLabel"});
    add(l, "QComboBox", {"delayTypeComboBox"});
    add(l, "QMyDial",
        {"delayCutoffDial", "delayTimeDial", "delayFeedbackDial", "delayDampingDial",
         "delayLevelDial"});
    add(l, "QCheckBox", {"feedToRotaryCheckBox"});
    add(l, "QPushButton", {"editRotaryPushButton"});

    // Organ
    add(l, "QGroupBox",
        {"groupBox_7", "groupBoxDrawbars", "groupBoxVibratoChorus", "groupBoxPercussion",
         "groupBoxOrganEfx"});
    add(l, "QCheckBox",
        {"organOnOffCheckBox", "organVibratoChorusOnOffCheckBox", "organPercussionOnOffCheckBox"});
    add(l, "QLabel", {"organShiftLabel", "organKeyClickLabel", "organVolumeLabel"});
    add(l, "QMyDial",
        {"organShiftDial", "organKeyClickDial", "organVolumeDial", "organChorusDial",
         "organReverbDial"});
    // The numbers follow no rising order and need none here, since the names end up as keys of a
    // map or a set.
    add(l, "QLabel", numbered("label_%1", {28, 36, 35, 33, 34, 32, 31, 30, 29}));
    add(l, "QSlider", numbered("drawbar%1Slider", {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    add(l, "QLabel", numbered("drawbar%1Label", {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    add(l, "QLabel", {"label_20", "label_21", "label_22", "label_23", "label_42", "label_26",
                      "label_27"});
    add(l, "QComboBox",
        {"organVibratoChorusTypeComboBox", "organPercussionTypeComboBox",
         "organPercussionDecayComboBox", "organPercussionLevelComboBox"});

    // Rotary
    add(l, "QGroupBox",
        {"groupBoxRotary", "groupBoxReflections", "groupBoxHighRotor", "groupBoxLowRotor"});
    add(l, "QComboBox", {"organSlowFastComboBox"});
    add(l, "QCheckBox",
        {"organDriveCheckBox", "organRotarySustainCheckBox", "organRotarySustainToggleCheckBox",
         "organRotaryModWheelCheckBox", "organRotaryAftertouchCheckBox"});
    add(l, "QLabel", {"label_24", "label_37", "label_38", "label_39"});
    add(l, "QMyDial",
        {"organReflectionIntensityDial", "organReflectionDelayTimeDial",
         "organDirectSoundLevelDial"});
    add(l, "QLabel", numbered("label_%1", {43, 41, 40, 44, 45, 46, 58, 47, 48, 60, 64}));
    add(l, "QLabel", numbered("label_%1", {55, 52, 54, 51, 53, 50, 59, 57, 56, 65, 61}));
    add(l, "QFrame", numbered("line_%1", {15, 14, 12, 9, 16, 13, 11, 10}));
    for (const char *rotor : {"High", "Low"}) {
        // Gives the prefix organHighRotor or organLowRotor, from which the eleven dial names of
        // that rotor are built, 22 for both.
        const QString r = QStringLiteral("organ%1Rotor").arg(QString::fromLatin1(rotor));
        // The second name is the one that differs between the rotors: organHighRotorHPDial but
        // organLowRotorLPDial. Making one side a QByteArray compares the text; two bare const char
        // pointers would be compared by address.
        add(l, "QMyDial",
            {r + "VolumeDial", r + (rotor == QByteArray("High") ? "HPDial" : "LPDial"),
             r + "SlowSpeedDial", r + "FastSpeedDial", r + "AccTimeDial", r + "DecTimeDial",
             r + "BrakeTimeDial", r + "AMDepthDial", r + "FMDepthDial", r + "DriveAmountDial",
             r + "DriveLPDial"});
    }

    // Chorus/Reverb
    add(l, "QGroupBox", {"effectsGroupBox", "groupBox"});
    add(l, "QComboBox",
        {"chorusPresetComboBox", "chorusTypeComboBox", "chorusWaveComboBox",
         "reverbPresetComboBox", "reverbTypeComboBox", "reverbSizeComboBox"});
    add(l, "QFrame", {"line_20", "line_21"});
    add(l, "QLabel",
        {"chorusTypeLabel", "chorusWaveLabel", "chorusRateLabel", "chorusDepthLabel",
         "chorusDelayLabel", "chorusFeedbackLabel", "chorusPreLpFilterLabel", "chorusLevelLabel",
         "reverbTypeLabel", "reverbSizeLabel", "reverbTimeLabel", "reverbHDampLabel",
         "reverbPreHpFilterLabel", "reverbPreLPFilterLabel", "reverbHighShelfFreqLabel",
         "reverbHighShelfGainLabel", "reverbPreDelayTimeLabel", "reverbFeedbackLabel",
         "reverbLevelLabel"});
    add(l, "QMyDial",
        {"chorusRateDial", "chorusDepthDial", "chorusDelayDial", "chorusFeedbackDial",
         "chorusPreLpFilterDial", "chorusLevelDial", "reverbTimeDial", "reverbHDampDial",
         "reverbPreHpFilterDial", "reverbPreLPFilterDial", "reverbHighShelfFreqDial",
         "reverbHighShelfGainDial", "reverbPreDelayTimeDial", "reverbFeedbackDial",
         "reverbLevelDial"});

    // Main
    add(l, "QGroupBox", {"groupBox_17", "gmReverbGroupBox"});
    add(l, "QLabel",
        {"label_68", "label_85", "label_88", "label_89", "reverbTimeLabel_2",
         "reverbHDampLabel_2", "reverbPreHpFilterLabel_2", "reverbPreLPFilterLabel_2",
         "reverbHighShelfFreqLabel_2", "reverbHighShelfGainLabel_2", "reverbPreDelayTimeLabel_2",
         "reverbFeedbackLabel_2", "reverbLevelLabel_2"});
    add(l, "QMyDial",
        {"mainVolDial", "gmVolDial", "reverbGmTimeDial", "reverbGmHDampDial",
         "reverbGmPreHpFilterDial", "reverbGmPreLPFilterDial", "reverbGmHighShelfFreqDial",
         "reverbGmHighShelfGainDial", "reverbGmPreDelayTimeDial", "reverbGmErDial",
         "reverbGmLevelDial"});
    add(l, "QComboBox", {"reverbGmTypeComboBox", "reverbGmSizeComboBox"});

    // Soundbanks
    add(l, "QTreeView", {"soundbankTreeView"});
    add(l, "QGroupBox", {"groupBoxSoundbank"});
    add(l, "QPushButton",
        {"addSoundbankButton", "removeSoundbankButton", "eraseDirectoryButton",
         "getDirectoryButton"});
    add(l, "QFrame", {"line_4"});

    // Debug
    add(l, "QGroupBox",
        {"groupBox_2", "groupBox_18", "groupBoxUpdate", "groupBox_20", "groupBox_19",
         "groupBox_6"});
    add(l, "QPushButton",
        {"identifyButton", "appResetButton", "samResetButton", "testButton", "hqDist2OnBtn",
         "hqDist2OffBtn", "samFlashGoPushButton", "clearPushButton", "sendSamDataPushButton"});
    add(l, "QLabel", {"label_86", "label_87"});
    add(l, "QDial", {"secondRevSendDial", "secondRevLevelDial", "hqDist2DriveDial"});
    add(l, "QRadioButton",
        {"insertOffRadioBtn", "insert1RadioBtn", "insert2RadioBtn", "readRadioButton",
         "writeRadioButton", "compareRadioButton"});
    add(l, "QLineEdit", {"addressLineEdit"});
    add(l, "QComboBox", {"sizeComboBox"});
    add(l, "QPlainTextEdit", {"plainTextEdit"});
    add(l, "QProgressBar", {"progressBar"});
    // The sixteen byte fields count from 0 while their labels start at 69: n = 0 gives
    // byte0LineEdit and label_69, n = 15 gives byte15LineEdit and label_84. The labels label_85 to
    // label_89 are listed by hand elsewhere, so a longer loop would run into them and fail the
    // duplicate check.
    QStringList bytes, captions;
    for (int n = 0; n < 16; ++n) {
        bytes.append(QStringLiteral("byte%1LineEdit").arg(n));
        captions.append(QStringLiteral("label_%1").arg(69 + n));
    }
    add(l, "QLabel", captions);
    add(l, "QLineEdit", bytes);
    return l;
}

// Lists the eleven controls of one part in focus order: ten dials, then the insert check box. Each
// call to numbered gets a list of one number, so the names are grouped by part and not by kind.
// Parts 2 and 3 form run 2 of the chain, while part 1 comes much later as run 12.
QStringList partControls(int part)
{
    return numbered(QStringLiteral("volDial%1"), {part})
         + numbered(QStringLiteral("shiftDial%1"), {part})
         + numbered(QStringLiteral("tuneDial%1"), {part})
         + numbered(QStringLiteral("panDial%1"), {part})
         + numbered(QStringLiteral("attackDial%1"), {part})
         + numbered(QStringLiteral("decayDial%1"), {part})
         + numbered(QStringLiteral("releaseDial%1"), {part})
         + numbered(QStringLiteral("cutOffDial%1"), {part})
         + numbered(QStringLiteral("resoDial%1"), {part})
         + numbered(QStringLiteral("dynFiltDial%1"), {part})
         + numbered(QStringLiteral("insertCheckBox%1"), {part});
}

// The runs of the form's focus chain, in their order.
QList<QStringList> tabRuns()
{
    // The sequence within a run and the sequence of the runs are both what the tests check, so
    // entries must not be sorted or regrouped. The run sizes are 16, 22, 71, 5, 40, 9, 22, 19, 5,
    // 6, 4, 11 and 3, together 233.
    QList<QStringList> runs;
    QStringList bytes;
    for (int n = 0; n < 16; ++n)
        bytes.append(QStringLiteral("byte%1LineEdit").arg(n));
    runs.append(bytes); // 1

    runs.append(partControls(2) + partControls(3)); // 2

    QStringList insert = {
        "insertGainDial", "insertLevelDial",
        "compressorOnOffCheckBox", "compressorAttackDial", "compressorReleaseDial",
        "compressorRatioDial", "compressorThresholdDial", "compressorMakeUpGainDial",
        "distorsorOnOffCheckBox", "distorsorTypeComboBox", "distorsorDriveDial",
        "distorsorBrightInDial", "distorsorBrightOutDial", "distorsorLevelDial",
        "hqDistorsorCheckBox", "hqDistorsorTypeComboBox", "hqDistorsorBoostCheckBox",
        "hqDistorsorDriveDial", "hqDistorsorBiasDial", "hqDistorsorBrightnessDial",
        "hqDistorsorLevelDial"};
    // Adds four widgets per band, band by band, which makes 16 of the 71 in this run.
    for (const char *band : {"Low", "MidLow", "MidHigh", "High"}) {
        const QString b = QString::fromLatin1(band);
        insert += QStringList{"eq" + b + "BandComboBox", "eq" + b + "BandGainDial",
                              "eq" + b + "BandFreqDial", "eq" + b + "BandQDial"};
    }
    insert += QStringList{
        "modOnOffCheckBox", "modTypeComboBox", "modWaveComboBox", "modDryWetDial",
        "modDepthDial", "modRateDial", "modDelayDial", "modFeedbackDial", "modFastRateDial",
        "modAccelerationTimeDial", "modBrakeTimeDial", "modDirectovityDial", "modMicAngleDial",
        "wahOnOffCheckBox", "wahTypeComboBox", "wahFilterComboBox", "wahFreqDial",
        "wahResonanceDial", "wahSensitivityDial", "wahDecayDial", "wahLfoAmountDial",
        "wahLfoRateDial",
        "tremoloOnOffCheckBox", "tremoloTypeComboBox", "tremoloShapeComboBox",
        "tremoloDepthDial", "tremoloRateDial",
        "delayOnOffCheckBox", "delayTypeComboBox", "delayCutoffDial", "delayTimeDial",
        "delayFeedbackDial", "delayDampingDial", "delayLevelDial"};
    runs.append(insert); // 3

    runs.append({"appResetButton", "testButton", "plainTextEdit", "identifyButton",
                 "samResetButton"}); // 4

    runs.append({"enableCheckBox1", "enableCheckBox2", "enableCheckBox3", "voice1Button",
                 "voice2Button", "voice3Button", "sustainCheckBox1", "sustainCheckBox2",
                 "sustainCheckBox3", "rangeHighLineEdit1", "rangeLowLineEdit1",
                 "rangeHighLineEdit2", "rangeLowLineEdit2", "rangeLowLineEdit3",
                 "rangeHighLineEdit3", "veloHighLineEdit1", "veloLowLineEdit1",
                 "veloLowLineEdit2", "veloHighLineEdit2", "veloLowLineEdit3",
                 "veloHighLineEdit3", "morphingModWheelCheckBox",
                 "morphingSustainToggleCheckBox", "morphingSustainCheckBox",
                 "morphingAftertouchCheckBox", "morphingOnOffCheckBox", "voice1MorphingComboBox",
                 "voice2MorphingComboBox", "voice3MorphingComboBox", "modulationComboBox2",
                 "modulationComboBox3", "modulationComboBox1", "chorusSendDial1",
                 "reverbChorusEditButton", "chorusSendDial2", "reverbSendDial2",
                 "reverbSendDial1", "chorusSendDial3", "reverbSendDial3", "colorComboBox"}); // 5

    runs.append({"insertConfigurationComboBox", "insertSlot1ComboBox", "eqOnOffCheckBox",
                 "eqEditButton", "eqResetButton", "insertSlot2ComboBox", "modSlowFastCheckBox",
                 "editRotaryPushButton", "feedToRotaryCheckBox"}); // 6

    // The drawbars are chained as 8, 6, 4, 9, 2, 1, 7, 3, 5; this is the order under test, not
    // their numeric order.
    runs.append(QStringList{"organOnOffCheckBox"}
                + numbered(QStringLiteral("drawbar%1Slider"), {8, 6, 4, 9, 2, 1, 7, 3, 5})
                + QStringList{"organVibratoChorusTypeComboBox", "organVibratoChorusOnOffCheckBox",
                              "organPercussionTypeComboBox", "organPercussionDecayComboBox",
                              "organPercussionOnOffCheckBox", "organPercussionLevelComboBox",
                              "organRotaryAftertouchCheckBox", "organRotaryModWheelCheckBox",
                              "organSlowFastComboBox", "organRotarySustainCheckBox",
                              "organRotarySustainToggleCheckBox", "organDriveCheckBox"}); // 7

    runs.append({"chorusLevelDial", "chorusFeedbackDial", "chorusTypeComboBox",
                 "chorusDepthDial", "chorusWaveComboBox", "chorusRateDial", "chorusDelayDial",
                 "chorusPreLpFilterDial", "reverbLevelDial", "reverbFeedbackDial",
                 "reverbHighShelfFreqDial", "reverbHDampDial", "reverbPreLPFilterDial",
                 "reverbSizeComboBox", "reverbPreHpFilterDial", "reverbHighShelfGainDial",
                 "reverbPreDelayTimeDial", "reverbTimeDial", "reverbTypeComboBox"}); // 8

    runs.append({"soundbankTreeView", "addSoundbankButton", "removeSoundbankButton",
                 "eraseDirectoryButton", "getDirectoryButton"}); // 9

    runs.append({"addressLineEdit", "samFlashGoPushButton", "writeRadioButton",
                 "readRadioButton", "compareRadioButton", "sizeComboBox"}); // 10

    // This run has index 10 in the list, and tabChainRunsInTheToolkitsOrder picks it by that
    // index. A run inserted before it means changing the index there as well.
    runs.append({"scrollArea", "programsScrollArea", "programLineEdit",
                 "centralTabWidget"}); // 11

    runs.append(partControls(1)); // 12

    runs.append({"editEfxPushButton", "clearPushButton", "sendSamDataPushButton"}); // 13
    return runs;
}

QStringList tabChain()
{
    // Joins the runs end to end, so the last widget of one run links to the first of the next:
    // byte15LineEdit is followed by volDial2. The 233 widgets thus give 232 links.
    QStringList chain;
    for (const QStringList &run : tabRuns())
        chain += run;
    return chain;
}

// The first widget after w in the focus chain that is not one of w's own
// inner widgets (a compound widget keeps those behind it); a widget of the
// chain always counts, even inside w.
QWidget *nextAfter(QWidget *w, const QSet<QString> &inChain)
{
    // Skips the inner widgets that a compound widget places behind itself, such as the viewport of
    // a text field. The focus chain is a ring, so the n != w condition ends the loop when there is
    // nothing but inner widgets; the result is then w itself.
    QWidget *n = w->nextInFocusChain();
    while (n != w && w->isAncestorOf(n) && !inChain.contains(n->objectName()))
        n = n->nextInFocusChain();
    return n;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase. The slot
// ending in _data is not a test but supplies the rows for countsByClass. Apart from initTestCase
// and that slot, each one builds its own Form, so they can also be run singly.
class TestZorFormWhole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void theFormHas787Members();
    void countsByClass_data();
    void countsByClass();
    void everyNamedObjectIsOneTheFormDescribes();
    void objectNamesAreUnique();

    void tabChainHas233Widgets();
    void tabChainPairsFollowEachOther();
    void tabChainRunsInTheToolkitsOrder();
    void tabKeyWalksTheDebugPageInChainOrder();
};

// Checks the tables without building a form. When this function fails, Qt Test does not run the
// test functions, so a slip in the tables is not mistaken for a fault in the form.
void TestZorFormWhole::initTestCase()
{
    // Sanity of the hand-written tables themselves.
    const Named named = expectedNamedObjects();
    // A name listed twice would vanish later, when the list is turned into a map: the second class
    // would replace the first and the map would come out one entry short.
    QSet<QString> names;
    for (const auto &n : named) {
        QVERIFY2(!names.contains(n.first), qPrintable("listed twice: " + n.first));
        names.insert(n.first);
    }
    const QStringList chain = tabChain();
    QCOMPARE(chain.size(), 233);
    // The same size as a set shows that no widget stands in the chain twice. Both tab chain tests
    // look widgets up by name, and a repeated one would ask for two different successors.
    QCOMPARE(QSet<QString>(chain.cbegin(), chain.cend()).size(), 233);
}

void TestZorFormWhole::theFormHas787Members()
{
    Form f;
    const QList<QObject *> objects = formObjects(f.window.get());
    // Objects and spacers are counted apart because they are found in different ways, 755 QObjects
    // and 32 layout items. Three separate checks show which part of the total has moved.
    QCOMPARE(objects.size(), 755);
    QCOMPARE(formSpacers(f.window.get()), 32);
    QCOMPARE(objects.size() + formSpacers(f.window.get()), 787);
}

void TestZorFormWhole::countsByClass_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");
    // Each class here is the exact class of the object, not a base class. The spacers have a row
    // of their own even though they are not QObjects; countsByClass treats that name specially.
    const QList<QPair<const char *, int>> counts = {
        {"QLabel", 194},        {"QMyDial", 144},          {"QGridLayout", 58},
        {"QAction", 47},        {"QGroupBox", 43},         {"QComboBox", 37},
        {"QCheckBox", 33},      {"QSpacerItem", 32},       {"QVBoxLayout", 31},
        {"QLineEdit", 30},      {"QHBoxLayout", 27},       {"QPushButton", 21},
        {"QFrame", 21},         {"QWidget", 14},           {"QSlider", 9},
        {"QMenu", 9},           {"QRadioButton", 6},       {"QMyRangeSlider", 6},
        {"QMyLed", 4},          {"QMyLfoPlot", 3},         {"QMyKeyboard", 3},
        {"QMyAdsrPlot", 3},     {"QDial", 3},              {"QScrollArea", 2},
        {"QMyParametricEqPlot", 1}, {"QTabWidget", 1},     {"QTreeView", 1},
        {"QPlainTextEdit", 1},  {"QProgressBar", 1},       {"QMenuBar", 1},
        {"QStatusBar", 1},
    };
    int total = 0;
    for (const auto &c : counts) {
        QTest::newRow(c.first) << QString::fromLatin1(c.first) << c.second;
        total += c.second;
    }
    // Ties the rows to the total of theFormHas787Members, so that changing one count without the
    // other is noticed here before any row is tested.
    QCOMPARE(total, 787);
}

void TestZorFormWhole::countsByClass()
{
    // The fetched names and types must match the columns added in countsByClass_data. The function
    // runs once per row, each time with a new Form.
    QFETCH(QString, className);
    QFETCH(int, count);
    Form f;
    int actual = 0;
    if (className == QLatin1String("QSpacerItem")) {
        actual = formSpacers(f.window.get());
    } else {
        for (QObject *o : formObjects(f.window.get())) {
            // className() names the object's own class, whereas qobject_cast would also accept
            // derived ones. So the 144 QMyDial objects do not count towards the 3 of QDial, nor
            // the many widget subclasses towards the 14 of QWidget.
            if (QLatin1String(o->metaObject()->className()) == className)
                ++actual;
        }
    }
    QCOMPARE(actual, count);
}

void TestZorFormWhole::everyNamedObjectIsOneTheFormDescribes()
{
    // Compares in both directions: objects the table lacks, table entries the form lacks, and
    // names that exist with another class. A listed layout that loses its name is not reported as
    // extra, as layouts are let through, but its old name turns up as missing.
    Form f;
    QMap<QString, QString> expected; // name -> class
    for (const auto &n : expectedNamedObjects())
        expected.insert(n.first, n.second);

    QStringList extra, wrongClass;
    // Being a set, it hides a name that occurs twice in the form; objectNamesAreUnique covers that
    // case.
    QSet<QString> seen;
    for (QObject *o : formObjects(f.window.get())) {
        const QString name = o->objectName();
        const QString cls = QString::fromLatin1(o->metaObject()->className());
        seen.insert(name);
        if (expected.contains(name)) {
            if (expected.value(name) != cls)
                wrongClass.append(name + " is a " + cls);
        } else if (!qobject_cast<QLayout *>(o)) {
            // Layouts the description leaves unnamed may carry any name;
            // every other object must be one it names.
            extra.append(name + " (" + cls + ")");
        }
    }
    QStringList missing;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!seen.contains(it.key()))
            missing.append(it.key());
    }
    // The first failing comparison leaves the function, so extra names are reported before missing
    // ones and those before wrong classes. A renamed widget appears in both of the first two
    // lists, and it is the extra one that shows.
    QCOMPARE(extra, QStringList());
    QCOMPARE(missing, QStringList());
    QCOMPARE(wrongClass, QStringList());

    // Everything listed apart from the unnamed layouts: 755 less those.
    int unnamedLayouts = 0;
    for (QObject *o : formObjects(f.window.get())) {
        if (qobject_cast<QLayout *>(o) && !expected.contains(o->objectName()))
            ++unnamedLayouts;
    }
    // With the table as it stands this is 644 names plus 111 layouts outside it.
    QCOMPARE(expected.size() + unnamedLayouts, 755);
}

// Unique names matter beyond tidiness: Form::widget returns the first match, so with a double name
// the tab tests might look at the wrong widget.
void TestZorFormWhole::objectNamesAreUnique()
{
    Form f;
    QMap<QString, int> uses;
    // A name met for the first time starts at 0 in the map, so the count after the loop is its
    // number of uses.
    for (QObject *o : formObjects(f.window.get()))
        ++uses[o->objectName()];
    QStringList twice;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        if (it.value() > 1)
            twice.append(it.key());
    }
    QCOMPARE(twice, QStringList());
}

void TestZorFormWhole::tabChainHas233Widgets()
{
    Form f;
    const QStringList chain = tabChain();
    QCOMPARE(chain.size(), 233);
    for (const QString &name : chain) {
        // The null check has to come first, as the next check reads the widget's focus policy. It
        // also catches a chain entry that names something other than a widget.
        QWidget *w = f.widget(name);
        QVERIFY2(w, qPrintable("no widget " + name));
        // The toolkit ignores an order asked for a widget that takes no
        // focus; every link of the chain takes it by tab.
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(name + " takes no tab focus"));
    }
}

// Each widget of the chain is followed directly by the next one, apart from
// the two links at the tab widget: the tab widget passes its focus on to its
// tab bar and carries its pages' widgets behind it, so the toolkit places
// the widget ordered after it (volDial1) behind the last of those, which
// takes that place from the link sizeComboBox -> scrollArea.
void TestZorFormWhole::tabChainPairsFollowEachOther()
{
    Form f;
    const QStringList chain = tabChain();
    const QSet<QString> inChain(chain.cbegin(), chain.cend());
    // Links starting at the tab widget are left out below, because its tab bar and the contents of
    // its pages are its own descendants and stand behind it in the ring.
    QWidget *tabs = f.ui->centralTabWidget;
    int linked = 0;
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget *a = f.widget(chain.at(i));
        QWidget *b = f.widget(chain.at(i + 1));
        QVERIFY(a && b);
        if (a == tabs || (a == f.ui->sizeComboBox && b == f.ui->scrollArea))
            continue;
        QWidget *next = nextAfter(a, inChain);
        QVERIFY2(next == b, qPrintable(QStringLiteral("%1 is followed by %2, not %3")
                                           .arg(a->objectName(), next->objectName(),
                                                b->objectName())));
        ++linked;
    }
    // Of the 232 links two are skipped, centralTabWidget to volDial1 and sizeComboBox to
    // scrollArea, which leaves 230. The count guards against the skip condition letting more links
    // go unchecked.
    QCOMPARE(linked, 230);

    // Between sizeComboBox and volDial1 stand only the remaining widgets of
    // the pages, none of the chain.
    QWidget *w = nextAfter(f.ui->sizeComboBox, inChain);
    int between = 0;
    while (w != f.ui->volDial1) {
        QVERIFY2(tabs->isAncestorOf(w), qPrintable(w->objectName()));
        QVERIFY2(!inChain.contains(w->objectName()), qPrintable(w->objectName()));
        // Ends the walk after at most 199 widgets; in a ring that never meets volDial1 the loop
        // would otherwise not stop.
        QVERIFY(++between < 200);
        w = w->nextInFocusChain();
    }
    // If volDial1 followed sizeComboBox directly, the loop would not run at all and its checks
    // would prove nothing.
    QVERIFY(between > 0);
}

// Walking once around the focus chain from the first byte field meets the
// chain's widgets run by run; the frame's run, which holds all the pages,
// comes last.
void TestZorFormWhole::tabChainRunsInTheToolkitsOrder()
{
    Form f;
    const QList<QStringList> runs = tabRuns();
    QStringList expected;
    // Builds the order runs 1 to 10, then 12 and 13, then 11. Index 10 is run 11, as the list
    // counts from 0.
    for (int i = 0; i < runs.size(); ++i) {
        if (i != 10)
            expected += runs.at(i);
    }
    expected += runs.at(10);
    // Makes sure that index 10 still means the frame's run, should runs be added or moved in
    // tabRuns.
    QCOMPARE(runs.at(10).first(), QStringLiteral("scrollArea"));

    const QStringList chain = tabChain();
    const QSet<QString> inChain(chain.cbegin(), chain.cend());
    QWidget *first = f.ui->byte0LineEdit;
    QStringList met;
    QWidget *w = first;
    // The body must run before the end test, because the walk starts at the very widget that ends
    // it. Widgets outside the chain, such as inner ones, are passed over without being recorded.
    do {
        if (inChain.contains(w->objectName()) && !met.contains(w->objectName()))
            met.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w && w != first);
    QCOMPARE(met, expected);
}

// What a user sees: on the Debug page the Tab key steps through the page's
// widgets of the chain in the chain's order. Of the "SAM Flash" radio
// buttons the first is reached; the arrow keys move within the group.
void TestZorFormWhole::tabKeyWalksTheDebugPageInChainOrder()
{
    Form f;
    f.window->resize(1286, 772);
    // The page is chosen before the window is shown. Tab passes over widgets that are not visible,
    // so the chain's widgets on the other pages do not come up in the walk.
    f.ui->centralTabWidget->setCurrentWidget(f.ui->setupTab);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Keyboard focus needs an active window; without one, QApplication::focusWidget() returns
    // null.
    QApplication::setActiveWindow(f.window.get());

    const QStringList chain = tabChain();
    const QSet<QString> inChain(chain.cbegin(), chain.cend());
    f.ui->byte0LineEdit->setFocus(Qt::TabFocusReason);
    // Activation may arrive later through the event loop, so this waits and retries instead of
    // checking once. The cast is there because the comparison wants the same type on both sides.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.ui->byte0LineEdit));

    QStringList met;
    // The limit of 60 key presses ends the test even if the last button is never reached. The
    // expected walk meets 27 chain widgets; the rest leaves room for page widgets outside the
    // chain, which may take focus in between and are not recorded.
    for (int i = 0; i < 60; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (inChain.contains(focus->objectName()))
            met.append(focus->objectName());
        if (focus == f.ui->sendSamDataPushButton)
            break;
        // The key goes to whichever widget has focus now. plainTextEdit is among them, so the walk
        // also depends on that field passing Tab on and not inserting a tab character.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QStringList expected;
    for (int n = 0; n < 16; ++n)
        expected.append(QStringLiteral("byte%1LineEdit").arg(n));
    // These are run 4, run 10 without the read and compare radio buttons, and the last two widgets
    // of run 13. Its first, editEfxPushButton, belongs to the Edit page and is hidden here.
    expected += QStringList{"appResetButton", "testButton", "plainTextEdit", "identifyButton",
                            "samResetButton", "addressLineEdit", "samFlashGoPushButton",
                            "writeRadioButton", "sizeComboBox", "clearPushButton",
                            "sendSamDataPushButton"};
    QCOMPARE(met, expected);
}

// Supplies main() with a QApplication, which has to exist before any widget is created. The moc
// include after it is needed because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestZorFormWhole)
#include "tst_zorform_whole.moc"
