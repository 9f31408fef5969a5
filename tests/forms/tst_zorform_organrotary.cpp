// The main window's form: the "Organ" and "Rotary" pages.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "pageprobes.h"
#include "qmydial.h"

using namespace PageProbes;

namespace {

// The Organ page, column by column.
QList<Group> organGroups()
{
    // Each control entry reads as object name, widget kind, grid cell, text and caption alignment.
    // The cell is row, column, row span, column span: label_42 at {0, 0, 1, 2} puts "Sends" in row
    // 0 across both columns, above the Chorus and Reverb captions in row 1. Controls that are not
    // labels carry NotACaption, and an empty string stands where the table gives no text.
    return {
        {"groupBox_7",
         "Organ",
         "organTab",
         {
             {"organOnOffCheckBox", Check, {0, 0, 1, 1}, "On/Off", NotACaption},
             {"organShiftLabel", Label, {1, 0, 1, 1}, "Shift", DefaultAlignment},
             {"organShiftDial", Dial, {2, 0, 1, 1}, "", NotACaption},
             {"organKeyClickLabel", Label, {3, 0, 1, 1}, "Key Click", Centred},
             {"organKeyClickDial", Dial, {4, 0, 1, 1}, "", NotACaption},
             {"organVolumeLabel", Label, {6, 0, 1, 1}, "Volume", Centred},
             {"organVolumeDial", Dial, {7, 0, 1, 1}, "", NotACaption},
         }},
        {"groupBoxDrawbars",
         "Drawbars",
         "organTab",
         {
             {"label_28", Label, {1, 0, 1, 1}, "16'", Centred},
             {"drawbar1Slider", Slider, {2, 0, 1, 1}, "", NotACaption},
             {"drawbar1Label", Label, {3, 0, 1, 1}, "127", Centred},
             {"label_36", Label, {1, 1, 1, 1}, "5 1/3'", Centred},
             {"drawbar2Slider", Slider, {2, 1, 1, 1}, "", NotACaption},
             {"drawbar2Label", Label, {3, 1, 1, 1}, "127", Centred},
             {"label_35", Label, {1, 2, 1, 1}, "8'", Centred},
             {"drawbar3Slider", Slider, {2, 2, 1, 1}, "", NotACaption},
             {"drawbar3Label", Label, {3, 2, 1, 1}, "127", Centred},
             {"label_33", Label, {1, 3, 1, 1}, "4'", Centred},
             {"drawbar4Slider", Slider, {2, 3, 1, 1}, "", NotACaption},
             {"drawbar4Label", Label, {3, 3, 1, 1}, "127", Centred},
             {"label_34", Label, {1, 4, 1, 1}, "2 2/3'", Centred},
             {"drawbar5Slider", Slider, {2, 4, 1, 1}, "", NotACaption},
             {"drawbar5Label", Label, {3, 4, 1, 1}, "127", Centred},
             {"label_32", Label, {1, 5, 1, 1}, "2'", Centred},
             {"drawbar6Slider", Slider, {2, 5, 1, 1}, "", NotACaption},
             {"drawbar6Label", Label, {3, 5, 1, 1}, "127", Centred},
             {"label_31", Label, {1, 6, 1, 1}, "1 3/5'", Centred},
             {"drawbar7Slider", Slider, {2, 6, 1, 1}, "", NotACaption},
             {"drawbar7Label", Label, {3, 6, 1, 1}, "127", Centred},
             {"label_30", Label, {1, 7, 1, 1}, "1 1/3'", Centred},
             {"drawbar8Slider", Slider, {2, 7, 1, 1}, "", NotACaption},
             {"drawbar8Label", Label, {3, 7, 1, 1}, "127", Centred},
             {"label_29", Label, {1, 8, 1, 1}, "1'", Centred},
             {"drawbar9Slider", Slider, {2, 8, 1, 1}, "", NotACaption},
             {"drawbar9Label", Label, {3, 8, 1, 1}, "127", Centred},
         }},
        {"groupBoxVibratoChorus",
         "Vibrato/Chorus",
         "organTab",
         {
             {"organVibratoChorusOnOffCheckBox", Check, {0, 0, 1, 1}, "On/Off", NotACaption},
             {"label_20", Label, {1, 0, 1, 1}, "Type", DefaultAlignment},
             {"organVibratoChorusTypeComboBox", Combo, {2, 0, 1, 1}, "", NotACaption},
         }},
        {"groupBoxPercussion",
         "Percussion",
         "organTab",
         {
             {"organPercussionOnOffCheckBox", Check, {0, 0, 1, 1}, "On/Off", NotACaption},
             {"label_21", Label, {1, 0, 1, 1}, "Type", DefaultAlignment},
             {"organPercussionTypeComboBox", Combo, {2, 0, 1, 1}, "", NotACaption},
             {"label_22", Label, {3, 0, 1, 1}, "Decay", DefaultAlignment},
             {"organPercussionDecayComboBox", Combo, {4, 0, 1, 1}, "", NotACaption},
             {"label_23", Label, {5, 0, 1, 1}, "Level", DefaultAlignment},
             {"organPercussionLevelComboBox", Combo, {6, 0, 1, 1}, "", NotACaption},
         }},
        {"groupBoxOrganEfx",
         "Efx",
         "organTab",
         {
             {"label_42", Label, {0, 0, 1, 2}, "Sends", Centred},
             {"label_26", Label, {1, 0, 1, 1}, "Chorus", Centred},
             {"label_27", Label, {1, 1, 1, 1}, "Reverb", Centred},
             {"organChorusDial", Dial, {2, 0, 1, 1}, "", NotACaption},
             {"organReverbDial", Dial, {2, 1, 1, 1}, "", NotACaption},
         }},
    };
}

// The Rotary page, column by column.
QList<Group> rotaryGroups()
{
    // In the two rotor groups the dials share row 2. One-row captions sit in row 1, while captions
    // such as {0, 6, 2, 1} start in row 0 and cover rows 0 and 1, so both kinds end directly above
    // their dial. The separator frames span all three rows, as {0, 2, 3, 1} does for column 2.
    return {
        {"groupBoxRotary",
         "Rotary",
         "rotaryTab",
         {
             {"organSlowFastComboBox", Combo, {2, 0, 1, 1}, "", NotACaption},
             {"organDriveCheckBox", Check, {3, 0, 1, 1}, "Drive", NotACaption},
             {"label_24", Label, {4, 0, 1, 1}, "Control", DefaultAlignment},
             {"organRotarySustainCheckBox", Check, {5, 0, 1, 1}, "Sustain (momentary)",
              NotACaption},
             {"organRotarySustainToggleCheckBox", Check, {6, 0, 1, 1}, "Sustain (toggle)",
              NotACaption},
             {"organRotaryModWheelCheckBox", Check, {7, 0, 1, 1}, "Mod Wheel", NotACaption},
             {"organRotaryAftertouchCheckBox", Check, {8, 0, 1, 1}, "Aftertouch", NotACaption},
         }},
        {"groupBoxReflections",
         "Reflections",
         "rotaryTab",
         {
             {"label_37", Label, {0, 0, 1, 1}, "Intensity", Centred},
             {"label_38", Label, {0, 1, 1, 1}, "Delay", Centred},
             {"organReflectionIntensityDial", Dial, {1, 0, 1, 1}, "", NotACaption},
             {"organReflectionDelayTimeDial", Dial, {1, 1, 1, 1}, "", NotACaption},
             {"label_39", Label, {2, 0, 1, 1}, "Direct Sound\nLevel", Centred},
             {"organDirectSoundLevelDial", Dial, {3, 0, 1, 1}, "", NotACaption},
         }},
        {"groupBoxHighRotor",
         "High Rotor",
         "rotaryTab",
         {
             {"label_43", Label, {1, 0, 1, 1}, "Volume", Centred},
             {"organHighRotorVolumeDial", Dial, {2, 0, 1, 1}, "", NotACaption},
             {"label_41", Label, {1, 1, 1, 1}, "HP", Centred},
             {"organHighRotorHPDial", Dial, {2, 1, 1, 1}, "", NotACaption},
             {"line_15", Frame, {0, 2, 3, 1}, "", NotACaption},
             {"label_40", Label, {1, 3, 1, 1}, "Slow\nSpeed", Centred},
             {"organHighRotorSlowSpeedDial", Dial, {2, 3, 1, 1}, "", NotACaption},
             {"label_44", Label, {1, 4, 1, 1}, "Fast\nSpeed", Centred},
             {"organHighRotorFastSpeedDial", Dial, {2, 4, 1, 1}, "", NotACaption},
             {"line_14", Frame, {0, 5, 3, 1}, "", NotACaption},
             {"label_45", Label, {0, 6, 2, 1}, "Acc.\nTime", Centred},
             {"organHighRotorAccTimeDial", Dial, {2, 6, 1, 1}, "", NotACaption},
             {"label_46", Label, {0, 7, 2, 1}, "Dec.\nTime", Centred},
             {"organHighRotorDecTimeDial", Dial, {2, 7, 1, 1}, "", NotACaption},
             {"label_58", Label, {0, 8, 2, 1}, "Brake\nTime", Centred},
             {"organHighRotorBrakeTimeDial", Dial, {2, 8, 1, 1}, "", NotACaption},
             {"line_12", Frame, {0, 9, 3, 1}, "", NotACaption},
             // column 10 stays empty in the high rotor
             {"label_47", Label, {0, 11, 2, 1}, "AM\nDepth", Centred},
             {"organHighRotorAMDepthDial", Dial, {2, 11, 1, 1}, "", NotACaption},
             {"label_48", Label, {0, 12, 2, 1}, "FM\nDepth", Centred},
             {"organHighRotorFMDepthDial", Dial, {2, 12, 1, 1}, "", NotACaption},
             {"line_9", Frame, {0, 13, 3, 1}, "", NotACaption},
             {"label_60", Label, {0, 14, 2, 1}, "Drive\nAmount", Centred},
             {"organHighRotorDriveAmountDial", Dial, {2, 14, 1, 1}, "", NotACaption},
             {"label_64", Label, {0, 15, 2, 1}, "Drive\nLP", Centred},
             {"organHighRotorDriveLPDial", Dial, {2, 15, 1, 1}, "", NotACaption},
         }},
        {"groupBoxLowRotor",
         "Low Rotor",
         "rotaryTab",
         {
             {"label_55", Label, {1, 0, 1, 1}, "Volume", Centred},
             {"organLowRotorVolumeDial", Dial, {2, 0, 1, 1}, "", NotACaption},
             {"label_52", Label, {1, 1, 1, 1}, "LP", Centred},
             {"organLowRotorLPDial", Dial, {2, 1, 1, 1}, "", NotACaption},
             {"line_16", Frame, {0, 2, 3, 1}, "", NotACaption},
             {"label_54", Label, {1, 3, 1, 1}, "Slow\nSpeed", Centred},
             {"organLowRotorSlowSpeedDial", Dial, {2, 3, 1, 1}, "", NotACaption},
             {"label_51", Label, {1, 4, 1, 1}, "Fast\nSpeed", Centred},
             {"organLowRotorFastSpeedDial", Dial, {2, 4, 1, 1}, "", NotACaption},
             {"line_13", Frame, {0, 5, 3, 1}, "", NotACaption},
             {"label_53", Label, {0, 6, 2, 1}, "Acc.\nTime", Centred},
             {"organLowRotorAccTimeDial", Dial, {2, 6, 1, 1}, "", NotACaption},
             {"label_50", Label, {0, 7, 2, 1}, "Dec.\nTime", Centred},
             {"organLowRotorDecTimeDial", Dial, {2, 7, 1, 1}, "", NotACaption},
             {"label_59", Label, {0, 8, 2, 1}, "Brake\nTime", Centred},
             {"organLowRotorBrakeTimeDial", Dial, {2, 8, 1, 1}, "", NotACaption},
             {"line_11", Frame, {0, 9, 3, 1}, "", NotACaption},
             {"label_57", Label, {0, 10, 2, 1}, "AM\nDepth", Centred},
             {"organLowRotorAMDepthDial", Dial, {2, 10, 1, 1}, "", NotACaption},
             // column 11 stays empty in the low rotor
             {"label_56", Label, {0, 12, 2, 1}, "FM\nDepth", Centred},
             {"organLowRotorFMDepthDial", Dial, {2, 12, 1, 1}, "", NotACaption},
             {"line_10", Frame, {0, 13, 3, 1}, "", NotACaption},
             {"label_65", Label, {0, 14, 2, 1}, "Drive\nAmount", Centred},
             {"organLowRotorDriveAmountDial", Dial, {2, 14, 1, 1}, "", NotACaption},
             {"label_61", Label, {0, 15, 2, 1}, "Drive\nLP", Centred},
             {"organLowRotorDriveLPDial", Dial, {2, 15, 1, 1}, "", NotACaption},
         }},
    };
}

// The data functions and the checks both take their groups from here. A row made by
// controls_data() carries just a group name and an index, so controls() has to look it up in the
// same tables, in the same order, or the index would point at another control.
QList<Group> allGroups()
{
    // The tables are built anew on each call, so no test can change what another one sees.
    return organGroups() + rotaryGroups();
}

// The group boxes of a page as the columns of its row hold them.
using Columns = QList<QStringList>;

// Checks the shared page structure: the page grid holds the row of columns
// in cell 0,0 and nothing else; each column ends with a vertical spacer; the
// row ends with a horizontal spacer of 40 x 20.
void checkPage(QWidget *page, const Columns &columns)
{
    // A failing QVERIFY or QCOMPARE returns from this function alone and not from the test that
    // called it. The callers run checkPage as their last step, so they need no check of
    // QTest::currentTestFailed() afterwards.
    QVERIFY(page);
    // The class name is compared exactly, because a qobject_cast would also accept a subclass of
    // QWidget.
    QCOMPARE(page->metaObject()->className(), "QWidget");
    // The cast gives null both when the page has no layout and when it has one of another type, so
    // the next line covers both cases.
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    QVERIFY2(grid, "the page has no grid layout");
    // With the count fixed at 1, itemAt(0) below cannot be null.
    QCOMPARE(grid->count(), 1);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(cellAt(grid, 0), (GridCell{0, 0, 1, 1}));
    // A layout item that holds a widget or a spacer returns null from layout(), and the cast
    // passes that null on to the check below.
    auto *row = qobject_cast<QHBoxLayout *>(grid->itemAt(0)->layout());
    QVERIFY2(row, "cell 0,0 of the page holds no horizontal box");

    // One item more than the columns, for the trailing spacer: the Organ page has 4 columns and so
    // 5 items, the Rotary page 2 columns and so 3 items. This has to pass before the loop, which
    // dereferences itemAt(c) without a null check.
    QCOMPARE(row->count(), columns.size() + 1);
    for (int c = 0; c < columns.size(); ++c) {
        auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(c)->layout());
        QVERIFY2(column, qPrintable(QStringLiteral("column %1 is no vertical box").arg(c + 1)));
        // Neither columns nor group boxes may ask for a share of spare room; a stretch above 0
        // would take it from the spacers at the ends.
        QCOMPARE(row->stretch(c), 0);
        const QStringList &groups = columns.at(c);
        // Again one item more than the boxes: the column with Vibrato/Chorus and Percussion must
        // hold 3 items. Both itemAt() calls on the column rely on this count.
        QCOMPARE(column->count(), groups.size() + 1);
        // String lists compare in order, so two boxes swapped within a column fail here even
        // though the count is right.
        QCOMPARE(widgetNames(column), groups);
        for (int g = 0; g < groups.size(); ++g) {
            auto *box = qobject_cast<QGroupBox *>(column->itemAt(g)->widget());
            QVERIFY(box);
            // Nested layouts are not widgets, so a box placed in a column is still a direct child
            // of the page.
            QCOMPARE(box->parentWidget(), page);
            QCOMPARE(column->stretch(g), 0);
        }
        // The count check above makes index groups.size() the last item, so this pins the spacer
        // to the bottom of the column and not merely somewhere in it.
        QCOMPARE(spacerShape(column->itemAt(groups.size())), verticalSpacer());
    }
    // The same reasoning holds for the row: index columns.size() is its last item, to the right of
    // the last column.
    QCOMPARE(spacerShape(row->itemAt(columns.size())), horizontalSpacer(40));
}

// The controls' own fixed properties, by class.
void checkOwnProperties(QWidget *w, const Control &c)
{
    // QLabel derives from QFrame, so labels must be tried before the QFrame branch. In the other
    // order each caption would be checked as a separator line and fail on its frame shape.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        checkCaption(label, c);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        // The table keeps its texts as plain char strings, which are widened here for the
        // comparison. A line break such as the one in "Slow\nSpeed" is part of a text and has to
        // match too.
        QCOMPARE(check->text(), QString::fromLatin1(c.text));
        QVERIFY(!check->isChecked());
        QVERIFY(!check->isTristate());
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // The form itself puts no entries into its combo boxes. Items added in the form would fail
        // here.
        QCOMPARE(combo->count(), 0);
    } else if (auto *dial = qobject_cast<QMyDial *>(w)) {
        checkDialSize(dial);
        // A failed check inside checkDialSize ends that helper but not this function. Without this
        // test the focus checks would still run and report further failures for the same dial.
        if (QTest::currentTestFailed())
            return;
        // Dials of these two pages keep the widget's default: no focus.
        QCOMPARE(dial->focusPolicy(), Qt::NoFocus);
        // The comparison with a freshly made dial ties the expected value to the widget's own
        // default. If that default changed, the line above and this one would show whether the
        // form or the widget had moved.
        QCOMPARE(dial->focusPolicy(), QMyDial().focusPolicy());
    } else if (qobject_cast<QSlider *>(w)) {
        // the drawbars have their own tests
    } else if (auto *frame = qobject_cast<QFrame *>(w)) {
        // What reaches this branch is a plain frame, since labels were taken out at the top. The
        // tables use such frames as vertical separators between blocks of dials.
        QCOMPARE(frame->frameShape(), QFrame::VLine);
        QCOMPARE(frame->frameShadow(), QFrame::Sunken);
        QCOMPARE(frame->minimumWidth(), 20);
    } else {
        // A widget of a class without a branch fails instead of passing unchecked, so a new kind
        // of control in the tables needs its own branch above.
        QFAIL("a control of an unexpected class");
    }
}

} // namespace

// QTest finds the tests through the meta-object, so a test has to be a private slot to be run. A
// slot with the suffix _data runs before its namesake and supplies the rows, and the namesake then
// runs once per row. Tests that handle the form directly build their own Form, so values, sizes
// and key presses do not carry over from one test or row to the next.
class TestZorFormOrganRotary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesStandAtTheirIndexes();
    void organPageStructure();
    void rotaryPageStructure();
    void groupBoxes_data();
    void groupBoxes();
    void controls_data();
    void controls();
    void groupBoxesHoldExactlyTheirControls_data();
    void groupBoxesHoldExactlyTheirControls();
    void membersAreTheNamedObjects();
    void emptyRowsAndColumnsOfTheGrids();
    void textsGoThroughTheFormsTranslationContext();

    void drawbarProperties_data();
    void drawbarProperties();
    void drawbarHandlesStandHalfWayBeforeAProgramIsLoaded();
    void drawbarsRunDownwardsAndAnswerKeysReversed();
    void drawbarHeightLimitsHoldInALargeWindow_data();
    void drawbarHeightLimitsHoldInALargeWindow();
    void drawbar2StopsAt250WhenTheGroupBoxIsStretched();
};

void TestZorFormOrganRotary::initTestCase()
{
    // QTest calls initTestCase() once, before the first test function, so this takes effect before
    // any test here builds a Form.
    quietenSlotBinding();
}

void TestZorFormOrganRotary::pagesStandAtTheirIndexes()
{
    Form f;
    // Tab indexes count from 0, so these are the third and fourth tabs. The translation test reads
    // the tab texts by the same numbers and has to change along with them.
    checkTab(f.ui->centralTabWidget, 2, f.ui->organTab, QStringLiteral("organTab"),
             QStringLiteral("Organ"));
    // checkTab reports failures through the QTest macros, which leave just the helper. Returning
    // here keeps a wrong Organ tab from also producing messages about the Rotary tab.
    if (QTest::currentTestFailed())
        return;
    checkTab(f.ui->centralTabWidget, 3, f.ui->rotaryTab, QStringLiteral("rotaryTab"),
             QStringLiteral("Rotary"));
}

void TestZorFormOrganRotary::organPageStructure()
{
    Form f;
    // Each inner list is one column from left to right, and its names run from top to bottom: the
    // third column has Vibrato/Chorus above Percussion.
    checkPage(f.ui->organTab,
              {{"groupBox_7"},
               {"groupBoxDrawbars"},
               {"groupBoxVibratoChorus", "groupBoxPercussion"},
               {"groupBoxOrganEfx"}});
}

void TestZorFormOrganRotary::rotaryPageStructure()
{
    Form f;
    // Two columns of two boxes: Rotary above Reflections on the left, High Rotor above Low Rotor
    // on the right.
    checkPage(f.ui->rotaryTab,
              {{"groupBoxRotary", "groupBoxReflections"},
               {"groupBoxHighRotor", "groupBoxLowRotor"}});
}

void TestZorFormOrganRotary::groupBoxes_data()
{
    addGroupBoxRows(allGroups());
}

void TestZorFormOrganRotary::groupBoxes()
{
    // QFETCH finds a column by its name and type at run time, so these variables must match what
    // addGroupBoxRows declares. A mismatch compiles and shows up when the test runs.
    QFETCH(QString, object);
    QFETCH(QString, title);
    QFETCH(QString, page);
    checkGroupBox(object, title, page);
}

void TestZorFormOrganRotary::controls_data()
{
    addControlRows(allGroups());
}

void TestZorFormOrganRotary::controls()
{
    QFETCH(QString, group);
    QFETCH(int, index);
    // The row names a control by group and position. checkOwnProperties is handed over as a
    // callback, which adds the checks that depend on the widget's class to those of the shared
    // helper.
    checkControl(allGroups(), group, index, checkOwnProperties);
}

void TestZorFormOrganRotary::groupBoxesHoldExactlyTheirControls_data()
{
    addHeldControlRows(allGroups());
}

void TestZorFormOrganRotary::groupBoxesHoldExactlyTheirControls()
{
    QFETCH(QString, group);
    QFETCH(QStringList, expected);
    checkGroupBoxHolds(group, expected); // no spacers in these grids
}

void TestZorFormOrganRotary::membersAreTheNamedObjects()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
// The macro writes a name once and uses it twice: MEMBER(organTab) becomes the pair of "organTab"
// and ui.organTab, so the text and the pointer cannot drift apart. A member that is missing or is
// no QObject stops the compilation. The cast gives the pairs one common type, whatever widget
// class the member has.
#define MEMBER(name) qMakePair(QByteArray(#name), static_cast<QObject *>(ui.name))
    // This list is written out separately from the group tables, so a control added to a page has
    // to be entered in both places.
    const Members members = {
        MEMBER(organTab), MEMBER(rotaryTab), MEMBER(groupBox_7), MEMBER(groupBoxDrawbars),
        MEMBER(groupBoxVibratoChorus), MEMBER(groupBoxPercussion), MEMBER(groupBoxOrganEfx),
        MEMBER(groupBoxRotary), MEMBER(groupBoxReflections), MEMBER(groupBoxHighRotor),
        MEMBER(groupBoxLowRotor),
        // Organ page controls the window uses
        MEMBER(organOnOffCheckBox), MEMBER(organVibratoChorusOnOffCheckBox),
        MEMBER(organPercussionOnOffCheckBox), MEMBER(organVibratoChorusTypeComboBox),
        MEMBER(organPercussionTypeComboBox), MEMBER(organPercussionDecayComboBox),
        MEMBER(organPercussionLevelComboBox), MEMBER(organShiftDial), MEMBER(organKeyClickDial),
        MEMBER(organVolumeDial), MEMBER(organChorusDial), MEMBER(organReverbDial),
        MEMBER(organShiftLabel), MEMBER(organKeyClickLabel), MEMBER(organVolumeLabel),
        MEMBER(drawbar1Slider), MEMBER(drawbar2Slider), MEMBER(drawbar3Slider),
        MEMBER(drawbar4Slider), MEMBER(drawbar5Slider), MEMBER(drawbar6Slider),
        MEMBER(drawbar7Slider), MEMBER(drawbar8Slider), MEMBER(drawbar9Slider),
        MEMBER(drawbar1Label), MEMBER(drawbar2Label), MEMBER(drawbar3Label),
        MEMBER(drawbar4Label), MEMBER(drawbar5Label), MEMBER(drawbar6Label),
        MEMBER(drawbar7Label), MEMBER(drawbar8Label), MEMBER(drawbar9Label),
        MEMBER(label_28), MEMBER(label_36), MEMBER(label_35), MEMBER(label_33), MEMBER(label_34),
        MEMBER(label_32), MEMBER(label_31), MEMBER(label_30), MEMBER(label_29), MEMBER(label_20),
        MEMBER(label_21), MEMBER(label_22), MEMBER(label_23), MEMBER(label_42), MEMBER(label_26),
        MEMBER(label_27),
        // Rotary page
        MEMBER(organSlowFastComboBox), MEMBER(organDriveCheckBox), MEMBER(label_24),
        MEMBER(organRotarySustainCheckBox), MEMBER(organRotarySustainToggleCheckBox),
        MEMBER(organRotaryModWheelCheckBox), MEMBER(organRotaryAftertouchCheckBox),
        MEMBER(label_37), MEMBER(label_38), MEMBER(label_39),
        MEMBER(organReflectionIntensityDial), MEMBER(organReflectionDelayTimeDial),
        MEMBER(organDirectSoundLevelDial), MEMBER(organHighRotorVolumeDial),
        MEMBER(organHighRotorHPDial), MEMBER(organHighRotorSlowSpeedDial),
        MEMBER(organHighRotorFastSpeedDial), MEMBER(organHighRotorAccTimeDial),
        MEMBER(organHighRotorDecTimeDial), MEMBER(organHighRotorBrakeTimeDial),
        MEMBER(organHighRotorAMDepthDial), MEMBER(organHighRotorFMDepthDial),
        MEMBER(organHighRotorDriveAmountDial), MEMBER(organHighRotorDriveLPDial),
        MEMBER(organLowRotorVolumeDial), MEMBER(organLowRotorLPDial),
        MEMBER(organLowRotorSlowSpeedDial), MEMBER(organLowRotorFastSpeedDial),
        MEMBER(organLowRotorAccTimeDial), MEMBER(organLowRotorDecTimeDial),
        MEMBER(organLowRotorBrakeTimeDial), MEMBER(organLowRotorAMDepthDial),
        MEMBER(organLowRotorFMDepthDial), MEMBER(organLowRotorDriveAmountDial),
        MEMBER(organLowRotorDriveLPDial), MEMBER(line_9), MEMBER(line_10), MEMBER(line_11),
        MEMBER(line_12), MEMBER(line_13), MEMBER(line_14), MEMBER(line_15), MEMBER(line_16),
        MEMBER(label_40), MEMBER(label_41), MEMBER(label_43), MEMBER(label_44), MEMBER(label_45),
        MEMBER(label_46), MEMBER(label_47), MEMBER(label_48), MEMBER(label_50), MEMBER(label_51),
        MEMBER(label_52), MEMBER(label_53), MEMBER(label_54), MEMBER(label_55), MEMBER(label_56),
        MEMBER(label_57), MEMBER(label_58), MEMBER(label_59), MEMBER(label_60), MEMBER(label_61),
        MEMBER(label_64), MEMBER(label_65),
    };
#undef MEMBER
    // The counts below would add little once a member is wrong, so the test stops if the helper
    // has recorded a failure.
    checkMembers(f, members);
    if (QTest::currentTestFailed())
        return;

    // Every dial of the Rotary page: the window relies on all 25.
    QCOMPARE(ui.rotaryTab->findChildren<QMyDial *>().size(), 25);
    // findChildren searches through all levels, so dials inside the group boxes are counted. The
    // Organ page has 3 in its Organ group and 2 in Efx; the 25 of the Rotary page are 3 in
    // Reflections and 11 in each rotor. An extra dial that no table mentions would be noticed
    // here.
    QCOMPARE(ui.organTab->findChildren<QMyDial *>().size(), 5);
    // All five belong to the Rotary group: Drive, the two Sustain boxes, Mod Wheel and Aftertouch.
    QCOMPARE(ui.rotaryTab->findChildren<QCheckBox *>().size(), 5);
}

void TestZorFormOrganRotary::emptyRowsAndColumnsOfTheGrids()
{
    Form f;
    // The Organ group leaves row 5 empty; the Rotary group rows 0 and 1;
    // the drawbar grid row 0.
    const auto grid = [](QGroupBox *box) { return gridOf(box); };

    // Key Click ends in row 4 and Volume starts in row 6, which leaves row 5 as a gap between
    // them.
    QVERIFY(rowIsEmpty(grid(f.ui->groupBox_7), 5));
    QVERIFY(rowIsEmpty(grid(f.ui->groupBoxRotary), 0));
    QVERIFY(rowIsEmpty(grid(f.ui->groupBoxRotary), 1));
    // The combo box is in row 2, so this marks where the empty rows end. It also shows that
    // rowIsEmpty does not simply answer yes for each row.
    QVERIFY(!rowIsEmpty(grid(f.ui->groupBoxRotary), 2));
    QVERIFY(rowIsEmpty(grid(f.ui->groupBoxDrawbars), 0));
    // One column per drawbar, numbered 0 to 8.
    QCOMPARE(grid(f.ui->groupBoxDrawbars)->columnCount(), 9);

    // The AM depth pair: column 11 in the high rotor, column 10 in the low.
    QVERIFY(columnIsEmpty(grid(f.ui->groupBoxHighRotor), 10));
    // Both columns are checked in both rotors, so moving one AM Depth dial to line it up with the
    // other fails here. The gap is part of the expected layout.
    QVERIFY(!columnIsEmpty(grid(f.ui->groupBoxHighRotor), 11));
    QVERIFY(!columnIsEmpty(grid(f.ui->groupBoxLowRotor), 10));
    QVERIFY(columnIsEmpty(grid(f.ui->groupBoxLowRotor), 11));
    // A grid counts its columns up to the highest one used, gaps included. Drive LP stands in
    // column 15, which gives 16 although one column is empty.
    QCOMPARE(grid(f.ui->groupBoxHighRotor)->columnCount(), 16);
    QCOMPARE(grid(f.ui->groupBoxLowRotor)->columnCount(), 16);
    // Rows 0 and 1 hold the captions and row 2 the dials; the separators span exactly these three.
    QCOMPARE(grid(f.ui->groupBoxHighRotor)->rowCount(), 3);
    QCOMPARE(grid(f.ui->groupBoxLowRotor)->rowCount(), 3);
}

void TestZorFormOrganRotary::textsGoThroughTheFormsTranslationContext()
{
    MarkingTranslator translator;
    // The translator has to be in place before the form is built, because the form looks up its
    // texts during construction. Installed later, it would leave the texts below unmarked.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    Form f;
    // Widgets keep the string they were given, so the marks stay readable below. Taking the
    // translator out now also lets the later retranslateUi() call fetch plain texts.
    QCoreApplication::removeTranslator(&translator);

    // The translator puts angle brackets around what it translates. A text without them was set
    // directly and never went through the translation lookup. The samples cover tabs, group
    // titles, labels and check boxes.
    QCOMPARE(f.ui->centralTabWidget->tabText(2), QStringLiteral("<Organ>"));
    QCOMPARE(f.ui->centralTabWidget->tabText(3), QStringLiteral("<Rotary>"));
    QCOMPARE(f.ui->groupBoxDrawbars->title(), QStringLiteral("<Drawbars>"));
    QCOMPARE(f.ui->label_36->text(), QStringLiteral("<5 1/3'>"));
    // Even the number under a drawbar is an ordinary translatable text of the form.
    QCOMPARE(f.ui->drawbar7Label->text(), QStringLiteral("<127>"));
    QCOMPARE(f.ui->organOnOffCheckBox->text(), QStringLiteral("<On/Off>"));
    QCOMPARE(f.ui->groupBoxLowRotor->title(), QStringLiteral("<Low Rotor>"));
    // The line break belongs to the source text, so it comes back inside the marks.
    QCOMPARE(f.ui->label_57->text(), QStringLiteral("<AM\nDepth>"));
    QCOMPARE(f.ui->organRotarySustainCheckBox->text(), QStringLiteral("<Sustain (momentary)>"));

    // Run again without the translator: the plain texts come back.
    f.ui->retranslateUi(f.window.get());
    // These two objects showed marked texts a moment ago, so plain texts now prove that
    // retranslateUi() sets them again.
    QCOMPARE(f.ui->label_57->text(), QStringLiteral("AM\nDepth"));
    QCOMPARE(f.ui->groupBoxLowRotor->title(), QStringLiteral("Low Rotor"));
}

void TestZorFormOrganRotary::drawbarProperties_data()
{
    // Nine rows, drawbar1 to drawbar9. The test builds the object names from n, so a failure names
    // the drawbar it concerns.
    QTest::addColumn<int>("n");
    for (int n = 1; n <= 9; ++n)
        QTest::addRow("drawbar%d", n) << n;
}

void TestZorFormOrganRotary::drawbarProperties()
{
    QFETCH(int, n);
    Form f;
    auto *s = f.find<QSlider>(QStringLiteral("drawbar%1Slider").arg(n));
    QVERIFY(s);
    QCOMPARE(s->orientation(), Qt::Vertical);
    QCOMPARE(s->minimum(), 0);
    QCOMPARE(s->maximum(), 127);
    // The starting value is 64 in a range of 0 to 127, the whole number just above the exact
    // middle of 63.5.
    QCOMPARE(s->value(), 64);
    // The two properties are independent: the first turns the drawn direction round, the second
    // the effect of keys and wheel. drawbarsRunDownwardsAndAnswerKeysReversed() shows what each of
    // them does.
    QVERIFY(s->invertedAppearance());
    QVERIFY(s->invertedControls());

    const QSizePolicy policy = s->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(policy.verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(policy.horizontalStretch(), 0);
    QCOMPARE(policy.verticalStretch(), 0);
    // The expected value comes from a fresh vertical slider, so this asks that the form keeps Qt's
    // default and does not fix what that default is.
    QCOMPARE(policy.hasHeightForWidth(), QSlider(Qt::Vertical).sizePolicy().hasHeightForWidth());

    // Drawbar 2 has its limit the other way round from the rest: 250 is its maximum height, while
    // for the other eight it is the minimum. A height of exactly 250 satisfies both.
    if (n == 2) {
        QCOMPARE(s->maximumHeight(), 250);
        QCOMPARE(s->minimumHeight(), 0);
    } else {
        QCOMPARE(s->minimumHeight(), 250);
        // QWIDGETSIZE_MAX is Qt's default maximum and means that no upper limit was set. In the
        // same way a minimum of 0 means that no lower limit was set.
        QCOMPARE(s->maximumHeight(), QWIDGETSIZE_MAX);
    }
    QCOMPARE(s->minimumWidth(), 0);
    QCOMPARE(s->maximumWidth(), QWIDGETSIZE_MAX);

    auto *caption = f.find<QLabel>(QStringLiteral("drawbar%1Label").arg(n));
    QVERIFY(caption);
    // The caption reads 127 while the slider stands at 64: it is fixed text from the form and is
    // not worked out from the value.
    QCOMPARE(caption->text(), QStringLiteral("127"));
}

void TestZorFormOrganRotary::drawbarHandlesStandHalfWayBeforeAProgramIsLoaded()
{
    Form f;
    // Only the current page of a tab widget is shown, so the Organ page must be selected for its
    // sliders to be visible and laid out at their real size.
    f.ui->centralTabWidget->setCurrentWidget(f.ui->organTab);
    f.window->show();
    // Geometry is read from here on, so the window has to be on screen and its layouts applied
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    for (int n = 1; n <= 9; ++n) {
        auto *s = f.find<QSlider>(QStringLiteral("drawbar%1Slider").arg(n));
        QStyleOptionSlider opt;
        // initFrom() fills in the general part, such as the rectangle, palette and state. The
        // slider fields have to be set by hand, because QSlider's own function for filling the
        // option is protected.
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = s->sliderPosition();
        opt.sliderValue = s->value();
        opt.upsideDown = !s->invertedAppearance(); // as QSlider itself sets it when vertical
        opt.subControls = QStyle::SC_All;
        // The style works out where groove and handle are drawn, in the slider's own coordinates.
        // Asking it tests what the user sees and not merely the stored value.
        const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &opt,
                                                        QStyle::SC_SliderGroove, s);
        const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &opt,
                                                        QStyle::SC_SliderHandle, s);
        // The groove's height sets the tolerance below, so the rectangle has to be valid first. A
        // groove 250 pixels high allows 250 / 50 + 1 = 6 pixels; the added 1 takes up the rounding
        // of centres to whole pixels.
        QVERIFY(groove.isValid());
        // 64 of 0..127: the handle's centre within 2 % of the groove's centre.
        QVERIFY2(qAbs(handle.center().y() - groove.center().y()) <= groove.height() / 50 + 1,
                 qPrintable(QStringLiteral("drawbar %1: handle at %2, groove centre %3")
                                .arg(n)
                                .arg(handle.center().y())
                                .arg(groove.center().y())));
        QCOMPARE(f.find<QLabel>(QStringLiteral("drawbar%1Label").arg(n))->text(),
                 QStringLiteral("127"));
    }
}

void TestZorFormOrganRotary::drawbarsRunDownwardsAndAnswerKeysReversed()
{
    Form f;
    QSlider *s = f.ui->drawbar5Slider;
    // With inverted appearance the value grows towards the bottom end.
    QStyleOptionSlider opt;
    opt.initFrom(s);
    // Returns the handle's height on screen for a given value without moving the slider itself. It
    // captures opt by reference, so the rectangle assigned further down is the one it uses.
    auto handleY = [&](int value) {
        opt.orientation = Qt::Vertical;
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = value;
        opt.sliderValue = value;
        opt.upsideDown = !s->invertedAppearance();
        return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s)
            .center()
            .y();
    };
    // The window is never shown in this test, so no layout has given the slider a dependable size.
    // It is resized by hand, and opt.rect must be set again because initFrom() copied the earlier
    // rectangle.
    s->resize(30, 250);
    opt.rect = s->rect();
    // Widget coordinates grow downwards, so the larger y for 127 means that the highest value lies
    // at the bottom.
    QVERIFY(handleY(127) > handleY(0));

    // Inverted controls: Up lowers the value, Down raises it.
    QCOMPARE(s->value(), 64);
    // The key event goes straight to the slider, so it works without a visible window or keyboard
    // focus. One press moves the value by one step, from 64 to 63.
    QTest::keyClick(s, Qt::Key_Up);
    QCOMPARE(s->value(), 63);
    // Two presses take the value from 63 through 64 to 65. Ending above the starting value shows
    // that Down really raises it and does not merely undo the Up.
    QTest::keyClick(s, Qt::Key_Down);
    QTest::keyClick(s, Qt::Key_Down);
    QCOMPARE(s->value(), 65);
}

void TestZorFormOrganRotary::drawbarHeightLimitsHoldInALargeWindow_data()
{
    // The sizes try both directions: the two tall windows offer drawbar 2 more than its 250
    // pixels, and the small one, 300 high, squeezes the others towards less than theirs.
    QTest::addColumn<QSize>("size");
    QTest::newRow("form's own size") << QSize(1286, 772);
    QTest::newRow("large") << QSize(2400, 1800);
    QTest::newRow("very tall") << QSize(1400, 3000);
    QTest::newRow("small") << QSize(500, 300);
}

void TestZorFormOrganRotary::drawbarHeightLimitsHoldInALargeWindow()
{
    QFETCH(QSize, size);
    Form f;
    f.ui->centralTabWidget->setCurrentWidget(f.ui->organTab);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->resize(size);
    // A window system may apply a resize later, so this keeps running the event loop until the
    // size matches or the wait times out. The match is exact: a window whose minimum size were
    // above 500 x 300 would fail the "small" row here.
    QTRY_COMPARE(f.window->size(), size);
    // Lets layout work still waiting after the resize finish, so the heights read below belong to
    // the new size.
    QApplication::processEvents();

    for (int n = 1; n <= 9; ++n) {
        auto *s = f.find<QSlider>(QStringLiteral("drawbar%1Slider").arg(n));
        // A slider on a hidden page could keep an outdated height, so visibility is confirmed
        // before measuring.
        QVERIFY(s->isVisible());
        if (n == 2)
            QVERIFY2(s->height() <= 250, qPrintable(QString::number(s->height())));
        else
            QVERIFY2(s->height() >= 250,
                     qPrintable(QStringLiteral("drawbar %1: %2").arg(n).arg(s->height())));
    }
}

void TestZorFormOrganRotary::drawbar2StopsAt250WhenTheGroupBoxIsStretched()
{
    // In the page the spacers keep the group box at its preferred height.
    // Here its grid gets far more room, once as the form leaves it and once
    // with the slider row asking for all of it: drawbar 2 never passes 250
    // pixels, the others never fall below.
    Form f;
    f.ui->centralTabWidget->setCurrentWidget(f.ui->organTab);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    QGroupBox *box = f.ui->groupBoxDrawbars;
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    QVERIFY(grid);
    // Row 2 holds the sliders. The loop starts with stretch 0, which counts as the form's own
    // state just because this holds.
    QCOMPARE(grid->rowStretch(2), 0);

    for (int stretch : {0, 1}) {
        // The stretch must be set before the geometry. Both passes use the same rectangle, and it
        // is this call that marks the layout as changed, so that setGeometry() distributes the
        // room again.
        grid->setRowStretch(2, stretch);
        // The grid is given 900 pixels directly, while the box keeps its own size. The sliders are
        // placed within this call, so no events need processing before their heights are read.
        grid->setGeometry(QRect(0, 0, box->width(), 900));
        QVERIFY2(f.ui->drawbar2Slider->height() <= 250,
                 qPrintable(QString::number(f.ui->drawbar2Slider->height())));
        // Drawbar 2 is left out because its limit is an upper one, checked just above.
        for (int n : {1, 3, 4, 5, 6, 7, 8, 9}) {
            auto *s = f.find<QSlider>(QStringLiteral("drawbar%1Slider").arg(n));
            QVERIFY2(s->height() >= 250,
                     qPrintable(QStringLiteral("drawbar %1: %2").arg(n).arg(s->height())));
        }
    }
}

// Supplies main() with an application object and runs the class's slots. The .moc include has to
// follow the class, because Q_OBJECT is used in a source file and the generated meta-object code
// needs the full definition.
QTEST_MAIN(TestZorFormOrganRotary)
#include "tst_zorform_organrotary.moc"
