// The main window's form: window frame, central area, pages, menus, actions,
// status bar, tab order and the slots it binds by name.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "standinwindow.h"
#include "zorformui.h"

namespace {

// Marks a separator in the expected entry lists. menuEntries() writes the same mark for each
// separator it meets in a real menu, so both lists compare as plain strings; an action must
// therefore never be named "-".
const char *const Separator = "-";

// One expected menu. menuBarHoldsTheNineMenusInOrder() reads the name and title by position, while
// menuEntries() gets the name and the entries as one test row per menu.
struct MenuRow
{
    // Object name, used both to find the QMenu in the window and as the name of the test row, so
    // it has to be unique in the table.
    const char *object;
    const char *title;
    QStringList entries; // action object names; Separator for a separator
};

// The menu bar, in its order.
QList<MenuRow> expectedMenuBar()
{
    // The order of rows counts: row i is compared with entry i of the menu bar. Entry order counts
    // too, separators included. The Setup row opens with a separator on purpose: a menu may hide a
    // leading separator on screen, but QMenu::actions() still lists it.
    return {
        {"menuFile", "File",
         {"actionConnect", "actionIdentify", Separator, "actionInitInstrument", Separator,
          "actionPreferences", Separator, "actionExit"}},
        {"menuPrograms", "Programs",
         {"actionInitCurrentProgram", "actionInitPrograms", "actionLoadFactoryPrograms", Separator,
          "actionSaveProgramsToModule", "actionLoadProgramsFromModule", Separator,
          "actionSaveProgramsToDisk", "actionLoadProgramsFromDisk", Separator, "actionCopyProgram",
          "actionSaveCurrentProgramAsDefault", "actionClearDefaultProgram"}},
        {"menuWavetable", "Wavetable",
         {"actionClearWavetable", "actionLoadWavetableFromDisk", "actionSaveWavetable",
          "actionLoadWavetableFactory"}},
        {"menuSetup", "Setup",
         {Separator, "actionUpdateLoader", "actionUpdateApplication", "actionUpdateFirmware",
          "actionUpdatePcm", "actionUpdateParameters", Separator, "actionUpdatePcmFromUsb",
          "actionUpdateParametersFromUsb", Separator, "actionComparePcmFromUsb",
          "actionCompareParametersFromUsb", Separator, "actionSkipTest"}},
        {"menuSoundbanks", "Soundbanks",
         {"actionAddSoundbank", "actionRemoveSoundbank", "actionEraseDirectory", Separator,
          "actionGetDirectory"}},
        {"menuTools", "Tools", {"actionSamTest", "actionReadSerial"}},
        {"menuGM", "GM", {"actionEditGMChannels"}},
        {"menuHelp", "Help", {"actionPanic", "actionAbout", "actionOpenManual"}},
        {"menuDebug", "Debug",
         {"actionCopyProgramsFromFlashToRam", "actionLoadProgramsFromModuleRam",
          "actionLoadProgramsFromModuleFlash", Separator, "actionEnableChecksumControl",
          "actionShowNotConnectedWarning"}},
    };
}

// How an action comes by its tool tip. SameAsText means the form sets a tip equal to the text,
// dots included, so "Copy Program ..." keeps its dots. NoToolTip means the form sets none and Qt
// derives the tip from the text, which turns "Save Wavetable ..." into "Save Wavetable".
enum ToolTip { NoToolTip, SameAsText, OwnToolTip };

// Expected properties of one action. actionTable() runs once per row on a fresh form, and
// actionsAreExactlyTheFortySeven() uses just the object names.
struct ActionRow
{
    const char *object;
    const char *text;
    // Key text handed to QKeySequence. An empty string gives an empty sequence, which equals the
    // shortcut of an action that has none.
    const char *shortcut;
    ToolTip toolTipKind;
    const char *toolTip; // for OwnToolTip
    bool checkable;
    // Initial state. It is true in two rows, the checksum control and the not connected warning;
    // actionSkipTest is checkable but starts unchecked.
    bool checked;
    // Object name of the one menu that holds the action. The last three rows leave it empty: those
    // actions exist as children of the window but sit in no menu.
    const char *menu; // "" for none
};

// Every action of the form with the properties it sets.
QList<ActionRow> expectedActions()
{
    // A new action in the form needs a row here, its name in expectedMenuBar() if a menu shows it,
    // and a new total in actionsAreExactlyTheFortySeven(). The texts must match the form character
    // for character. Row order is free, since the test of the full set sorts both sides.
    return {
        {"actionConnect", "Connect", "", NoToolTip, "", false, false, "menuFile"},
        {"actionIdentify", "Identify", "", NoToolTip, "", false, false, "menuFile"},
        {"actionInitInstrument", "Init Instrument", "", NoToolTip, "", false, false, "menuFile"},
        {"actionPreferences", "Preferences", "", NoToolTip, "", false, false, "menuFile"},
        {"actionExit", "Exit", "Ctrl+Q", NoToolTip, "", false, false, "menuFile"},
        {"actionInitCurrentProgram", "Init Current Program", "Ctrl+Shift+I", SameAsText, "", false,
         false, "menuPrograms"},
        {"actionInitPrograms", "Init Programs", "Ctrl+I", NoToolTip, "", false, false,
         "menuPrograms"},
        {"actionLoadFactoryPrograms", "Load Factory Programs", "", NoToolTip, "", false, false,
         "menuPrograms"},
        {"actionSaveProgramsToModule", "Save Programs", "Ctrl+S", OwnToolTip,
         "Save Programs To Module", false, false, "menuPrograms"},
        {"actionLoadProgramsFromModule", "Load Programs", "Ctrl+L", SameAsText, "", false, false,
         "menuPrograms"},
        {"actionSaveProgramsToDisk", "Save Programs To File ...", "Ctrl+Shift+S", OwnToolTip,
         "Save Programs To File", false, false, "menuPrograms"},
        {"actionLoadProgramsFromDisk", "Load Programs From File ...", "Ctrl+Shift+L", OwnToolTip,
         "Load Programs From File", false, false, "menuPrograms"},
        {"actionCopyProgram", "Copy Program ...", "Ctrl+C", SameAsText, "", false, false,
         "menuPrograms"},
        {"actionSaveCurrentProgramAsDefault", "Save Program As Default", "", NoToolTip, "", false,
         false, "menuPrograms"},
        {"actionClearDefaultProgram", "Clear Default Program", "", NoToolTip, "", false, false,
         "menuPrograms"},
        {"actionClearWavetable", "Clear Wavetable", "", SameAsText, "", false, false,
         "menuWavetable"},
        {"actionLoadWavetableFromDisk", "Load Wavetable ...", "Ctrl+W", SameAsText, "", false,
         false, "menuWavetable"},
        {"actionSaveWavetable", "Save Wavetable ...", "", NoToolTip, "", false, false,
         "menuWavetable"},
        {"actionLoadWavetableFactory", "Load Factory Wavetable", "Ctrl+Shift+W", SameAsText, "",
         false, false, "menuWavetable"},
        {"actionUpdateLoader", "Update Loader", "", NoToolTip, "", false, false, "menuSetup"},
        {"actionUpdateApplication", "Update Application", "", NoToolTip, "", false, false,
         "menuSetup"},
        {"actionUpdateFirmware", "Update DSP Firmware", "", SameAsText, "", false, false,
         "menuSetup"},
        {"actionUpdatePcm", "Update Pcm", "", NoToolTip, "", false, false, "menuSetup"},
        {"actionUpdateParameters", "Update Parameters", "", SameAsText, "", false, false,
         "menuSetup"},
        {"actionUpdatePcmFromUsb", "Update Pcm (USB)", "", NoToolTip, "", false, false,
         "menuSetup"},
        {"actionUpdateParametersFromUsb", "Update Parameters (USB)", "", NoToolTip, "", false,
         false, "menuSetup"},
        {"actionComparePcmFromUsb", "Compare Pcm (USB)", "", NoToolTip, "", false, false,
         "menuSetup"},
        {"actionCompareParametersFromUsb", "Compare Parameters (USB)", "", NoToolTip, "", false,
         false, "menuSetup"},
        {"actionSkipTest", "Recovery Mode", "", NoToolTip, "", true, false, "menuSetup"},
        {"actionAddSoundbank", "Add ...", "", OwnToolTip, "Add Soundbank", false, false,
         "menuSoundbanks"},
        {"actionRemoveSoundbank", "Remove", "", NoToolTip, "", false, false, "menuSoundbanks"},
        {"actionEraseDirectory", "Clear", "", NoToolTip, "", false, false, "menuSoundbanks"},
        {"actionGetDirectory", "Reload", "", NoToolTip, "", false, false, "menuSoundbanks"},
        {"actionSamTest", "Test", "", NoToolTip, "", false, false, "menuTools"},
        {"actionReadSerial", "Read Serial", "", NoToolTip, "", false, false, "menuTools"},
        {"actionEditGMChannels", "Edit GM Channels", "", NoToolTip, "", false, false, "menuGM"},
        {"actionPanic", "Panic!", "", NoToolTip, "", false, false, "menuHelp"},
        {"actionAbout", "About", "", NoToolTip, "", false, false, "menuHelp"},
        {"actionOpenManual", "Open Manual", "F1", NoToolTip, "", false, false, "menuHelp"},
        {"actionCopyProgramsFromFlashToRam", "Copy Programs From FLAHS to RAM", "", NoToolTip, "",
         false, false, "menuDebug"},
        {"actionLoadProgramsFromModuleRam", "Load Programs From Module (RAM)", "", NoToolTip, "",
         false, false, "menuDebug"},
        {"actionLoadProgramsFromModuleFlash", "Load Programs From Module (FLASH)", "", NoToolTip,
         "", false, false, "menuDebug"},
        {"actionEnableChecksumControl", "Checksum Control", "", NoToolTip, "", true, true,
         "menuDebug"},
        {"actionShowNotConnectedWarning", "Show Not Connected Warning", "", NoToolTip, "", true,
         true, "menuDebug"},
        {"actionSaveProgram", "Save Program", "", NoToolTip, "", false, false, ""},
        {"actionTest", "Test", "", SameAsText, "", false, false, ""},
        {"actionDfuProgramming", "DFU Programming", "", NoToolTip, "", false, false, ""},
    };
}

// The focus chain the form sets, in its order, but for the Insert page's run
// of effect controls (the whole-form test walks the complete chain).
QStringList tabChain()
{
    // Object names in focus order, which is not the visual or numeric order: the drawbars run 8,
    // 6, 4, 9, 2 and so on. The focus chain is a ring, so the first name is merely where the walk
    // starts. Each name must appear once, because the walk notes a widget only the first time it
    // meets it.
    const QStringList full = {
        // test fields of the Debug page
        "byte0LineEdit", "byte1LineEdit", "byte2LineEdit", "byte3LineEdit", "byte4LineEdit",
        "byte5LineEdit", "byte6LineEdit", "byte7LineEdit", "byte8LineEdit", "byte9LineEdit",
        "byte10LineEdit", "byte11LineEdit", "byte12LineEdit", "byte13LineEdit", "byte14LineEdit",
        "byte15LineEdit",
        // parts 2 and 3 of the Edit page
        "volDial2", "shiftDial2", "tuneDial2", "panDial2", "attackDial2", "decayDial2",
        "releaseDial2", "cutOffDial2", "resoDial2", "dynFiltDial2", "insertCheckBox2",
        "volDial3", "shiftDial3", "tuneDial3", "panDial3", "attackDial3", "decayDial3",
        "releaseDial3", "cutOffDial3", "resoDial3", "dynFiltDial3", "insertCheckBox3",
        // the Insert page (its run of effect controls goes after these two)
        "insertGainDial", "insertLevelDial",
        // Debug page buttons
        "appResetButton", "testButton", "plainTextEdit", "identifyButton", "samResetButton",
        // the Edit page's part controls
        "enableCheckBox1", "enableCheckBox2", "enableCheckBox3", "voice1Button", "voice2Button",
        "voice3Button", "sustainCheckBox1", "sustainCheckBox2", "sustainCheckBox3",
        "rangeHighLineEdit1", "rangeLowLineEdit1", "rangeHighLineEdit2", "rangeLowLineEdit2",
        "rangeLowLineEdit3", "rangeHighLineEdit3", "veloHighLineEdit1", "veloLowLineEdit1",
        "veloLowLineEdit2", "veloHighLineEdit2", "veloLowLineEdit3", "veloHighLineEdit3",
        "morphingModWheelCheckBox", "morphingSustainToggleCheckBox", "morphingSustainCheckBox",
        "morphingAftertouchCheckBox", "morphingOnOffCheckBox", "voice1MorphingComboBox",
        "voice2MorphingComboBox", "voice3MorphingComboBox", "modulationComboBox2",
        "modulationComboBox3", "modulationComboBox1", "chorusSendDial1", "reverbChorusEditButton",
        "chorusSendDial2", "reverbSendDial2", "reverbSendDial1", "chorusSendDial3",
        "reverbSendDial3", "colorComboBox",
        // the insert chain
        "insertConfigurationComboBox", "insertSlot1ComboBox", "eqOnOffCheckBox", "eqEditButton",
        "eqResetButton", "insertSlot2ComboBox", "modSlowFastCheckBox", "editRotaryPushButton",
        "feedToRotaryCheckBox",
        // the Organ page
        "organOnOffCheckBox", "drawbar8Slider", "drawbar6Slider", "drawbar4Slider",
        "drawbar9Slider", "drawbar2Slider", "drawbar1Slider", "drawbar7Slider", "drawbar3Slider",
        "drawbar5Slider", "organVibratoChorusTypeComboBox", "organVibratoChorusOnOffCheckBox",
        "organPercussionTypeComboBox", "organPercussionDecayComboBox",
        "organPercussionOnOffCheckBox", "organPercussionLevelComboBox",
        "organRotaryAftertouchCheckBox", "organRotaryModWheelCheckBox", "organSlowFastComboBox",
        "organRotarySustainCheckBox", "organRotarySustainToggleCheckBox", "organDriveCheckBox",
        // the Chorus/Reverb page
        "chorusLevelDial", "chorusFeedbackDial", "chorusTypeComboBox", "chorusDepthDial",
        "chorusWaveComboBox", "chorusRateDial", "chorusDelayDial", "chorusPreLpFilterDial",
        "reverbLevelDial", "reverbFeedbackDial", "reverbHighShelfFreqDial", "reverbHDampDial",
        "reverbPreLPFilterDial", "reverbSizeComboBox", "reverbPreHpFilterDial",
        "reverbHighShelfGainDial", "reverbPreDelayTimeDial", "reverbTimeDial",
        "reverbTypeComboBox",
        // the Soundbanks page
        "soundbankTreeView", "addSoundbankButton", "removeSoundbankButton",
        "eraseDirectoryButton", "getDirectoryButton",
        // the Debug page's flash controls
        "addressLineEdit", "samFlashGoPushButton", "writeRadioButton", "readRadioButton",
        "compareRadioButton", "sizeComboBox",
        // the frame
        "scrollArea", "programsScrollArea", "programLineEdit", "centralTabWidget",
        // part 1 of the Edit page
        "volDial1", "shiftDial1", "tuneDial1", "panDial1", "attackDial1", "decayDial1",
        "releaseDial1", "cutOffDial1", "resoDial1", "dynFiltDial1", "insertCheckBox1",
        "editEfxPushButton", "clearPushButton", "sendSamDataPushButton",
    };
    return full;
}

// Sets the form up on a window of type W and keeps both alive together.
template<typename W = QMainWindow>
struct Built
{
    // The window is declared before ui, so it is built first and destroyed last. The pointers in
    // ui name widgets that belong to the window, and this way they do not outlive it.
    std::unique_ptr<W> window = std::make_unique<W>();
    std::unique_ptr<Ui_ZorForm> ui = std::make_unique<Ui_ZorForm>();
    // Runs after both members exist. Each Built is a new form, so a test can change texts, pages
    // or fields without touching another test. W may be any default-constructible window that
    // setupZorForm() accepts, which is how the slot tests pass in their recording windows.
    Built() { setupZorForm(ui.get(), window.get()); }
};

// Marks every text that asks for a translation in the form's context, so a
// test sees which texts went through the translation function.
class MarkingTranslator : public QTranslator
{
public:
    // Called for each text looked up while the translator is installed. The unnamed last argument
    // is the plural count, which plays no part in the marking.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        // A null string tells Qt that this translator has no entry, so lookup goes on and ends at
        // the source text. Texts from other contexts, such as Qt's own, stay unmarked.
        if (qstrcmp(context, "ZorForm") != 0)
            return {};
        // A text looked up with a disambiguation gets a fixed mark without its source text, so a
        // comparison with the bracketed source fails and shows the extra argument.
        if (disambiguation && *disambiguation)
            return QStringLiteral("<ambiguous>");
        // The brackets show that the text came through here: "Programs" becomes "<Programs>",
        // while a text set without translation keeps its bare form.
        return QLatin1Char('<') + QString::fromUtf8(sourceText) + QLatin1Char('>');
    }
    // The base class reports empty when no translation file is loaded, and installTranslator()
    // returns false for an empty translator. Without this override the QVERIFY on the install
    // would fail.
    bool isEmpty() const override { return false; }
};

// Place of a widget in a QGridLayout, comparable and printable so that QCOMPARE can take it whole
// and show all four numbers at once.
struct Cell
{
    // The -1 defaults stand for "not in this grid". An item that is in the grid has a row and
    // column of at least 0, so the two cases cannot be mixed up. The field order matters, as the
    // tests fill it by position.
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    bool operator==(const Cell &o) const
    {
        return row == o.row && column == o.column && rowSpan == o.rowSpan
            && columnSpan == o.columnSpan;
    }
};

// Looks the widget up in this one layout only. A widget that sits in a nested layout, or in none,
// gives the default Cell and so a failed comparison rather than a crash.
Cell cellOf(QGridLayout *grid, QWidget *w)
{
    Cell c;
    const int index = grid->indexOf(w);
    // indexOf() returns -1 for a widget it does not hold, and getItemPosition() needs a valid
    // index, so the call is made only from 0 up.
    if (index >= 0)
        grid->getItemPosition(index, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
    return c;
}

} // namespace

// QCOMPARE looks for toString() in the QTest namespace, so the specialization for Cell has to live
// there to give readable values on failure.
QT_BEGIN_NAMESPACE
namespace QTest {
template<>
char *toString(const Cell &c)
{
    // QtTest frees the returned text with delete[], so it must come from qstrdup() and not point
    // into the temporary QByteArray. A cell at row 1, column 0 that spans three rows reads "1, 0
    // (3 x 1)".
    return qstrdup(QByteArray::number(c.row) + ", " + QByteArray::number(c.column) + " ("
                   + QByteArray::number(c.rowSpan) + " x " + QByteArray::number(c.columnSpan)
                   + ")");
}
} // namespace QTest
QT_END_NAMESPACE

class TestZorFormFrame : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these private slots through the meta-object and runs them in the order
    // declared. A slot whose name ends in _data is not a test itself; it fills the rows for the
    // test with the same name before the ending.
    void windowFrame();
    void keepsAnExistingObjectName();
    void textsGoThroughTheFormsTranslationContext();

    void menuBarHoldsTheNineMenusInOrder();
    void menusAreCreatedInTheirOwnOrder();
    void menuEntries_data();
    void menuEntries();

    void actionTable_data();
    void actionTable();
    void actionsAreExactlyTheFortySeven();

    void centralArea();
    void programListArea();
    void programNameField();
    void pagesInTabOrder();
    void statusBar();

    void tabOrderFollowsTheChain();
    void slotsAreBoundByNameAfterThePageIsChosen();
    void byNameSlotsFireOncePerEmission_data();
    void byNameSlotsFireOncePerEmission();
    void clearButtonEmptiesAllSixteenByteFields();
};

void TestZorFormFrame::windowFrame()
{
    Built<> f;
    // The window has no name before setup, so this name comes from the form.
    // keepsAnExistingObjectName() covers a window that already has one.
    QCOMPARE(f.window->objectName(), QStringLiteral("ZorForm"));
    QCOMPARE(f.window->size(), QSize(1286, 772));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("ZOR Editor"));
    QCOMPARE(f.window->centralWidget(), f.ui->centralwidget);
    // QMainWindow::menuBar() creates an empty bar when none is set, so a null check would prove
    // nothing. Comparing with the form's pointer shows that the form installed its own.
    QCOMPARE(f.window->menuBar(), f.ui->menubar);
    QCOMPARE(f.ui->menubar->objectName(), QStringLiteral("menubar"));
    // The window is never shown here, so this is the rectangle the form sets and not one worked
    // out by the main window's layout.
    QCOMPARE(f.ui->menubar->geometry(), QRect(0, 0, 1286, 21));
    QCOMPARE(f.ui->centralwidget->objectName(), QStringLiteral("centralwidget"));
}

void TestZorFormFrame::keepsAnExistingObjectName()
{
    StandInWindow window;
    // Must be set before setup: the form names only a window whose name is still empty. The size
    // check at the end shows that the rest of the setup still takes place.
    window.setObjectName(QStringLiteral("mainWindow"));
    Ui_ZorForm ui;
    setupZorForm(&ui, &window);
    QCOMPARE(window.objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(window.size(), QSize(1286, 772));
}

void TestZorFormFrame::textsGoThroughTheFormsTranslationContext()
{
    MarkingTranslator translator;
    // Installed before the form is built, because setup looks the texts up and stores the results
    // in the widgets.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    Built<> f;
    // Removed ahead of the checks because a failing QCOMPARE leaves the function at once. The
    // marks stay in the widgets: the texts are stored strings, and a plain QMainWindow does not
    // set them again on a language change.
    QCoreApplication::removeTranslator(&translator);

    // Takes samples of different kinds of text: window title, menu title, action text, tool tip,
    // tab label and placeholder. Each is set by a different call, so each could miss the
    // translation by itself.
    QCOMPARE(f.window->windowTitle(), QStringLiteral("<ZOR Editor>"));
    QCOMPARE(f.ui->menuPrograms->title(), QStringLiteral("<Programs>"));
    QCOMPARE(f.ui->actionAddSoundbank->text(), QStringLiteral("<Add ...>"));
    QCOMPARE(f.ui->actionAddSoundbank->toolTip(), QStringLiteral("<Add Soundbank>"));
    QCOMPARE(f.ui->centralTabWidget->tabText(4), QStringLiteral("<Chorus/Reverb>"));
    QCOMPARE(f.ui->programLineEdit->placeholderText(), QStringLiteral("<Program [-]>"));
}

void TestZorFormFrame::menuBarHoldsTheNineMenusInOrder()
{
    Built<> f;
    const QList<QAction *> bar = f.ui->menubar->actions();
    const QList<MenuRow> expected = expectedMenuBar();
    // Comes before the loop because bar.at(i) needs a valid index; a bar that is too short then
    // fails here with both sizes shown.
    QCOMPARE(bar.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // menu() is null for an ordinary action put straight on the bar, so the pointer is checked
        // before its name and title are read.
        QMenu *menu = bar.at(i)->menu();
        QVERIFY2(menu, qPrintable(QStringLiteral("menu bar entry %1 opens no menu").arg(i)));
        QCOMPARE(menu->objectName(), QString::fromLatin1(expected.at(i).object));
        QCOMPARE(menu->title(), QString::fromLatin1(expected.at(i).title));
        // The menus have to be direct children of the menu bar; menusAreCreatedInTheirOwnOrder()
        // relies on this when it reads the bar's child list.
        QCOMPARE(menu->parent(), f.ui->menubar);
    }
    // The form's members and a search by name must lead to the same objects. The first and the
    // last menu of the bar stand for the rest.
    QCOMPARE(f.ui->menuFile, f.window->findChild<QMenu *>("menuFile"));
    QCOMPARE(f.ui->menuDebug, f.window->findChild<QMenu *>("menuDebug"));
}

// Creation order and display order are two separate things: children() lists the menus as they
// were created, actions() as they were added to the bar. menuSetup, for example, is created second
// but shown fourth.
void TestZorFormFrame::menusAreCreatedInTheirOwnOrder()
{
    Built<> f;
    QStringList created;
    for (QObject *child : f.ui->menubar->children()) {
        // The cast skips children of the bar that are not menus, so only the menus' own sequence
        // is compared.
        if (auto *menu = qobject_cast<QMenu *>(child))
            created.append(menu->objectName());
    }
    const QStringList expected = {"menuFile",       "menuSetup",    "menuHelp",
                                  "menuDebug",      "menuSoundbanks", "menuPrograms",
                                  "menuWavetable",  "menuTools",    "menuGM"};
    QCOMPARE(created, expected);
}

void TestZorFormFrame::menuEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // One row per menu, named after it, so a failure points at the menu concerned and a single
    // menu can be run alone.
    for (const MenuRow &m : expectedMenuBar())
        QTest::newRow(m.object) << QString::fromLatin1(m.object) << m.entries;
}

void TestZorFormFrame::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    Built<> f;
    // The search is recursive, which it has to be: the menus are children of the menu bar and not
    // of the window.
    auto *m = f.window->findChild<QMenu *>(menu);
    QVERIFY(m);
    QStringList actual;
    // Separators are replaced by the mark whatever their object name is, so their positions are
    // compared along with the named actions.
    for (QAction *a : m->actions())
        actual.append(a->isSeparator() ? QString::fromLatin1(Separator) : a->objectName());
    QCOMPARE(actual, entries);
}

void TestZorFormFrame::actionTable_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    // The enum travels as a plain int. QtTest checks column types at run time, so this column, the
    // int() cast in the rows and the QFETCH in actionTable() must stay the same type.
    QTest::addColumn<int>("toolTipKind");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("menu");
    for (const ActionRow &a : expectedActions()) {
        QTest::newRow(a.object) << QString::fromLatin1(a.object) << QString::fromLatin1(a.text)
                                << QString::fromLatin1(a.shortcut) << int(a.toolTipKind)
                                << QString::fromLatin1(a.toolTip) << a.checkable << a.checked
                                << QString::fromLatin1(a.menu);
    }
}

void TestZorFormFrame::actionTable()
{
    QFETCH(QString, object);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(int, toolTipKind);
    QFETCH(QString, toolTip);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(QString, menu);

    Built<> f;
    // Searching direct children alone also proves ownership: an action whose parent is a menu or
    // the menu bar would not be found.
    auto *action = f.window->findChild<QAction *>(object, Qt::FindDirectChildrenOnly);
    QVERIFY2(action, "no action of that name with the window as parent");
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->isCheckable(), checkable);
    QCOMPARE(action->isChecked(), checked);
    QVERIFY(action->icon().isNull());
    // TextHeuristicRole is Qt's default, under which macOS may move an action to the application
    // menu because of its text. actionTest is the one action that the form excludes from this.
    QCOMPARE(action->menuRole(),
             object == QLatin1String("actionTest") ? QAction::NoRole : QAction::TextHeuristicRole);

    // A tool tip set by the form stays when the text changes; without one
    // the action shows its text, less any "...".
    QString expectedTip = toolTipKind == OwnToolTip ? toolTip : text;
    // Repeats what Qt does to the text when no tip is set. "Save Wavetable ..." loses its dots to
    // become "Save Wavetable " and trimming drops the last space. For SameAsText the tip stays
    // equal to the full text.
    if (toolTipKind == NoToolTip)
        expectedTip = QString(text).remove(QLatin1String("...")).trimmed();
    QCOMPARE(action->toolTip(), expectedTip);
    // Tells a tip that was set from one that was derived. "Load Programs" and "Identify" both show
    // their own text at first, but after this change only the derived tip of actionIdentify
    // follows. The form is thrown away after the row, so the new text harms nothing.
    action->setText(QStringLiteral("changed"));
    QCOMPARE(action->toolTip(),
             toolTipKind == NoToolTip ? QStringLiteral("changed") : expectedTip);

    QStringList menus;
    // Goes through all menus in the window and not just the expected one, so an action that also
    // appears in a second menu gives a list of two and fails.
    for (QMenu *m : f.window->findChildren<QMenu *>()) {
        if (m->actions().contains(action))
            menus.append(m->objectName());
    }
    QCOMPARE(menus, menu.isEmpty() ? QStringList() : QStringList{menu});
    // Together with the next check this rules out an action placed straight on the menu bar or
    // added to the window itself, neither of which the search through the menus would notice.
    QVERIFY(!f.ui->menubar->actions().contains(action));
    QVERIFY(!f.window->actions().contains(action));
}

void TestZorFormFrame::actionsAreExactlyTheFortySeven()
{
    Built<> f;
    QStringList actual;
    // An empty name matches every object. The limit to direct children leaves out the actions that
    // belong to menus, such as separators and each menu's own title action.
    for (QAction *a : f.window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        actual.append(a->objectName());
    QStringList expected;
    for (const ActionRow &a : expectedActions())
        expected.append(QString::fromLatin1(a.object));
    // Guards the table itself: if the same action went missing from both the form and the table,
    // the comparison of names alone would still pass.
    QCOMPARE(expected.size(), 47);
    // Both lists are sorted because only the set of names matters here. Duplicates stay in the
    // lists, so an action created twice is still noticed.
    actual.sort();
    expected.sort();
    QCOMPARE(actual, expected);
}

void TestZorFormFrame::centralArea()
{
    Built<> f;
    Ui_ZorForm &ui = *f.ui;

    QCOMPARE(ui.gridLayout->objectName(), QStringLiteral("gridLayout"));
    QCOMPARE(ui.centralwidget->layout(), ui.gridLayout);
    QCOMPARE(ui.gridLayout->count(), 1);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside Cell{0, 2, 1, 1} would otherwise split it into further macro arguments.
    QCOMPARE(cellOf(ui.gridLayout, ui.scrollArea), (Cell{0, 2, 1, 1}));
    QCOMPARE(ui.scrollArea->objectName(), QStringLiteral("scrollArea"));
    QVERIFY(ui.scrollArea->widgetResizable());
    QCOMPARE(ui.scrollArea->widget(), ui.scrollAreaWidgetContents);
    QCOMPARE(ui.scrollAreaWidgetContents->objectName(), QStringLiteral("scrollAreaWidgetContents"));

    QCOMPARE(ui.scrollAreaWidgetContents->layout(), ui.gridLayout_7);
    QCOMPARE(ui.gridLayout_7->objectName(), QStringLiteral("gridLayout_7"));
    QCOMPARE(ui.gridLayout_7->count(), 3);
    // The program list fills column 0 over rows 1 to 3. Beside it the name field takes row 1
    // across columns 1 and 2, and the pages take row 3 in column 1. With the count of 3 above,
    // nothing else shares the grid.
    QCOMPARE(cellOf(ui.gridLayout_7, ui.programsScrollArea), (Cell{1, 0, 3, 1}));
    QCOMPARE(cellOf(ui.gridLayout_7, ui.programLineEdit), (Cell{1, 1, 1, 2}));
    QCOMPARE(cellOf(ui.gridLayout_7, ui.centralTabWidget), (Cell{3, 1, 1, 1}));
    QCOMPARE(ui.centralTabWidget->objectName(), QStringLiteral("centralTabWidget"));
}

void TestZorFormFrame::programListArea()
{
    Built<> f;
    Ui_ZorForm &ui = *f.ui;
    QScrollArea *area = ui.programsScrollArea;
    QCOMPARE(area->objectName(), QStringLiteral("programsScrollArea"));
    QCOMPARE(area->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(area->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(area->minimumSize(), QSize(150, 0));
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
    QVERIFY(area->widgetResizable());
    QCOMPARE(area->widget(), ui.programsScrollAreaWidgetContents);
    QCOMPARE(ui.programsScrollAreaWidgetContents->objectName(),
             QStringLiteral("programsScrollAreaWidgetContents"));

    auto *list = qobject_cast<QVBoxLayout *>(ui.programsScrollAreaWidgetContents->layout());
    QVERIFY(list);
    QCOMPARE(list, ui.verticalLayout);
    QCOMPARE(list->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(list->spacing(), 0);
    QCOMPARE(list->contentsMargins(), QMargins(0, 0, 0, 0));
    // The form supplies the layout but no entries, so the list is empty straight after setup.
    QCOMPARE(list->count(), 0);

    // The scroll bar shows even with nothing to scroll; the horizontal never.
    f.window->show();
    // isVisible() is false for anything inside a window that is not shown, so the scroll bar
    // policies can only be seen at work once the window is on screen. The list lies outside the
    // tab pages, so the chosen page has no effect on it.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(area->width() >= 150);
}

void TestZorFormFrame::programNameField()
{
    Built<> f;
    QLineEdit *edit = f.ui->programLineEdit;
    QCOMPARE(edit->objectName(), QStringLiteral("programLineEdit"));
    QCOMPARE(edit->font().pointSize(), 16);
    // Starts from the parent's font and changes the size only. The comparison then shows that the
    // family, weight and style are still inherited and that 16 points is the sole change.
    QFont expectedFont = edit->parentWidget()->font();
    expectedFont.setPointSize(16);
    QCOMPARE(edit->font(), expectedFont);
    QCOMPARE(edit->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(edit->placeholderText(), QStringLiteral("Program [-]"));
    QCOMPARE(edit->text(), QString());
    // The form sets no limit; the window's 15 comes later.
    QCOMPARE(edit->maxLength(), 32767);
    // 40 characters is well above 15, and setText() cuts a text at the maximum length, so keeping
    // all 40 shows that no small limit is in force yet.
    edit->setText(QString(40, QLatin1Char('x')));
    QCOMPARE(edit->text().size(), 40);
}

void TestZorFormFrame::pagesInTabOrder()
{
    Built<> f;
    QTabWidget *tabs = f.ui->centralTabWidget;
    // Object name and label of each page, in tab order. Names and labels do not follow each other:
    // effectsTab is labelled "Insert" and setupTab is labelled "Debug".
    const QList<QPair<QString, QString>> pages = {
        {"editTab", "Edit"},
        {"effectsTab", "Insert"},
        {"organTab", "Organ"},
        {"rotaryTab", "Rotary"},
        {"chorusReverbTab", "Chorus/Reverb"},
        {"mainTab", "Main"},
        {"soundbankTab", "Soundbanks"},
        {"setupTab", "Debug"},
    };
    QCOMPARE(tabs->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QWidget *page = tabs->widget(i);
        QCOMPARE(page->objectName(), pages.at(i).first);
        // className() gives the exact class, so a page built as a subclass of QWidget would fail
        // here although a cast would accept it.
        QCOMPARE(page->metaObject()->className(), "QWidget");
        QCOMPARE(tabs->tabText(i), pages.at(i).second);
    }
    QCOMPARE(f.ui->editTab, tabs->widget(0));
    QCOMPARE(f.ui->setupTab, tabs->widget(7));
    // The form leaves the last page chosen; the window picks its own later.
    QCOMPARE(tabs->currentIndex(), 7);
    QCOMPARE(tabs->currentWidget(), f.ui->setupTab);
}

void TestZorFormFrame::statusBar()
{
    Built<> f;
    // As with the menu bar, QMainWindow::statusBar() creates one if none is set, so only the
    // comparison with the form's pointer shows that the form supplied it.
    QCOMPARE(f.window->statusBar(), f.ui->statusbar);
    QCOMPARE(f.ui->statusbar->objectName(), QStringLiteral("statusbar"));
    QCOMPARE(f.ui->statusbar->parent(), f.window.get());
}

void TestZorFormFrame::tabOrderFollowsTheChain()
{
    Built<> f;
    const QStringList chain = tabChain();
    // Checked first so that a missing widget is reported by name. The walk below also depends on
    // it, since it starts from the found widget without a null check of its own.
    for (const QString &name : chain)
        QVERIFY2(f.window->findChild<QWidget *>(name), qPrintable(name));

    // The frame's four widgets hold the pages, so the toolkit moves each of
    // them together with the page widgets inside it: their place among the
    // page widgets is the toolkit's, their order among themselves is the
    // form's. Everything else keeps the chain's order.
    const QStringList frame = {"scrollArea", "programsScrollArea", "programLineEdit",
                               "centralTabWidget"};
    QStringList pageWidgets = chain;
    // removeOne() returns false if the name is absent, so this also confirms that all four frame
    // widgets are part of the chain before they are taken out.
    for (const QString &name : frame)
        QVERIFY(pageWidgets.removeOne(name));

    // Walk the focus chain once around from the chain's first widget and
    // note the chain's widgets in the order met.
    auto walk = [&](const QStringList &names) {
        QWidget *first = f.window->findChild<QWidget *>(names.first());
        QStringList met;
        QWidget *w = first;
        // The focus chain is a ring, so the loop ends on returning to the first widget. Widgets
        // whose names are not asked for are passed over, which lets two walks over the same ring
        // check two separate orders.
        do {
            if (names.contains(w->objectName()) && !met.contains(w->objectName()))
                met.append(w->objectName());
            w = w->nextInFocusChain();
        } while (w && w != first);
        return met;
    };
    // Each walk starts at the first name of its own list, so equality means the same cyclic order.
    // The frame walk ignores page widgets in between, and the page walk ignores the frame.
    QCOMPARE(walk(frame), frame);
    QCOMPARE(walk(pageWidgets), pageWidgets);
}

void TestZorFormFrame::slotsAreBoundByNameAfterThePageIsChosen()
{
    // The window records the index each time its page slot is called. Were the slots bound before
    // the form chose its page, that choice would already be in the list.
    Built<PageWatchingWindow> f;
    // Binding is the last step: the form's own choice of page came before.
    QVERIFY(f.window->pages.isEmpty());
    // The form leaves index 7 chosen, so moving to 2 is a real change, and the tab widget signals
    // only changes. The single 2 recorded then proves both that the slot is bound and that it ran
    // once.
    f.ui->centralTabWidget->setCurrentIndex(2);
    QCOMPARE(f.window->pages, QList<int>{2});
}

// Each slot name has the form on_<object>_<signal>, the pattern by which Qt binds slots by name.
// Renaming a widget breaks its binding, and these rows catch that.
void TestZorFormFrame::byNameSlotsFireOncePerEmission_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("slot");
    // Selects the signal to send: true for sliderMoved on a dial, false for clicked on a button.
    QTest::addColumn<bool>("dial");
    QTest::newRow("hqDist2DriveDial") << "hqDist2DriveDial" << "on_hqDist2DriveDial_sliderMoved" << true;
    QTest::newRow("hqDist2OnBtn") << "hqDist2OnBtn" << "on_hqDist2OnBtn_clicked" << false;
    QTest::newRow("hqDist2OffBtn") << "hqDist2OffBtn" << "on_hqDist2OffBtn_clicked" << false;
    QTest::newRow("insertOffRadioBtn") << "insertOffRadioBtn" << "on_insertOffRadioBtn_clicked" << false;
    QTest::newRow("insert1RadioBtn") << "insert1RadioBtn" << "on_insert1RadioBtn_clicked" << false;
    QTest::newRow("insert2RadioBtn") << "insert2RadioBtn" << "on_insert2RadioBtn_clicked" << false;
    QTest::newRow("secondRevLevelDial") << "secondRevLevelDial" << "on_secondRevLevelDial_sliderMoved" << true;
    QTest::newRow("secondRevSendDial") << "secondRevSendDial" << "on_secondRevSendDial_sliderMoved" << true;
}

void TestZorFormFrame::byNameSlotsFireOncePerEmission()
{
    QFETCH(QString, object);
    QFETCH(QString, slot);
    QFETCH(bool, dial);

    Built<StandInWindow> f;
    // Building the form must not call a slot, and a zero here lets the counts at the end be read
    // as the effect of one signal.
    QCOMPARE(f.window->totalCalls(), 0);
    QWidget *target = f.window->findChild<QWidget *>(object);
    QVERIFY2(target, qPrintable(object));

    if (dial) {
        auto *slider = qobject_cast<QAbstractSlider *>(target);
        QVERIFY(slider);
        // The signal is emitted directly because setValue() does not send sliderMoved, which
        // belongs to a user's drag. The value 42 can then be followed into the slot's argument.
        emit slider->sliderMoved(42);
        QCOMPARE(f.window->lastPosition(slot), 42);
    } else {
        auto *button = qobject_cast<QAbstractButton *>(target);
        QVERIFY(button);
        // Emitted directly as well, so the result does not depend on the button being enabled, and
        // its checked state is left alone.
        emit button->clicked(false);
    }
    // A slot bound both by name and by an explicit connection would count 2 here. The total below
    // then shows that no other recorded slot answered the same signal.
    QCOMPARE(f.window->calls(slot), 1);
    QCOMPARE(f.window->totalCalls(), 1);
}

void TestZorFormFrame::clearButtonEmptiesAllSixteenByteFields()
{
    // Uses a plain QMainWindow, which has no slots of the program's own, so the clearing must come
    // from connections that the form makes itself.
    Built<> f;
    auto *clear = f.window->findChild<QAbstractButton *>("clearPushButton");
    QVERIFY(clear);
    QList<QLineEdit *> fields;
    for (int i = 0; i < 16; ++i) {
        auto *field = f.window->findChild<QLineEdit *>(QStringLiteral("byte%1LineEdit").arg(i));
        QVERIFY(field);
        // Every field gets a text first, since new fields could be empty anyway and the check
        // after the click would then prove nothing.
        field->setText(QStringLiteral("7F"));
        fields.append(field);
    }
    // click() takes the button's normal path and does nothing on a disabled button, so this also
    // needs the form to leave the button enabled.
    clear->click();
    for (QLineEdit *field : fields)
        QCOMPARE(field->text(), QString());
}

// Supplies main() with the application object that widgets need. The test class with its Q_OBJECT
// is defined in this source file and not in a header, so the generated .moc has to be included
// after it.
QTEST_MAIN(TestZorFormFrame)
#include "tst_zorformframe.moc"
