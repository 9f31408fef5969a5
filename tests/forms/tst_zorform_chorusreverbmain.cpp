// The main window's form: the "Chorus/Reverb" and "Main" pages.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "pageprobes.h"
#include "qmydial.h"

using namespace PageProbes;

namespace {

// The expected contents of the four group boxes: 18 controls for Chorus, 24 for Reverb, 4 for Main
// and 22 for GM Reverb. It feeds three data functions, and controls() reads it again by index. A
// cell is row, column, row span and column span, so {6, 1, 1, 1} is the second column of row 6. A
// control added to one of these boxes needs an entry here, or groupBoxesHoldExactlyTheirControls()
// fails.
QList<Group> groups()
{
    return {
        {"effectsGroupBox",
         "Chorus",
         "chorusReverbTab",
         {
             {"chorusPresetComboBox", Combo, {0, 0, 1, 2}, "", NotACaption},
             {"line_20", Frame, {1, 0, 1, 2}, "", NotACaption},
             {"chorusTypeLabel", Label, {2, 0, 1, 2}, "Type", DefaultAlignment},
             {"chorusTypeComboBox", Combo, {3, 0, 1, 2}, "", NotACaption},
             {"chorusWaveLabel", Label, {4, 0, 1, 2}, "Wave", DefaultAlignment},
             {"chorusWaveComboBox", Combo, {5, 0, 1, 2}, "", NotACaption},
             {"chorusRateLabel", Label, {6, 0, 1, 1}, "Rate", Centred},
             {"chorusDepthLabel", Label, {6, 1, 1, 1}, "Depth", Centred},
             {"chorusRateDial", Dial, {7, 0, 1, 1}, "", NotACaption},
             {"chorusDepthDial", Dial, {7, 1, 1, 1}, "", NotACaption},
             {"chorusDelayLabel", Label, {8, 0, 1, 1}, "Delay", Centred},
             {"chorusFeedbackLabel", Label, {8, 1, 1, 1}, "Feedback", Centred},
             {"chorusDelayDial", Dial, {9, 0, 1, 1}, "", NotACaption},
             {"chorusFeedbackDial", Dial, {9, 1, 1, 1}, "", NotACaption},
             {"chorusPreLpFilterLabel", Label, {10, 0, 1, 2}, "Pre-LP\nFreq", Centred},
             {"chorusPreLpFilterDial", Dial, {11, 0, 1, 2}, "", NotACaption},
             {"chorusLevelLabel", Label, {12, 0, 1, 2}, "Level", Centred},
             {"chorusLevelDial", Dial, {13, 0, 1, 2}, "", NotACaption},
         }},
        {"groupBox",
         "Reverb",
         "chorusReverbTab",
         {
             {"reverbPresetComboBox", Combo, {0, 0, 1, 2}, "", NotACaption},
             {"line_21", Frame, {1, 0, 1, 2}, "", NotACaption},
             {"reverbTypeLabel", Label, {2, 0, 1, 2}, "Type", DefaultAlignment},
             {"reverbTypeComboBox", Combo, {3, 0, 1, 2}, "", NotACaption},
             {"reverbSizeLabel", Label, {4, 0, 1, 2}, "Size", DefaultAlignment},
             {"reverbSizeComboBox", Combo, {5, 0, 1, 2}, "", NotACaption},
             {"reverbTimeLabel", Label, {6, 0, 1, 1}, "Time", Centred},
             {"reverbHDampLabel", Label, {6, 1, 1, 1}, "H Damp", Centred},
             {"reverbTimeDial", Dial, {7, 0, 1, 1}, "", NotACaption},
             {"reverbHDampDial", Dial, {7, 1, 1, 1}, "", NotACaption},
             {"reverbPreHpFilterLabel", Label, {12, 0, 1, 1}, "Pre-HP\nFreq", Centred},
             {"reverbPreLPFilterLabel", Label, {12, 1, 1, 1}, "Pre-LP\nFreq", Centred},
             {"reverbPreHpFilterDial", Dial, {13, 0, 1, 1}, "", NotACaption},
             {"reverbPreLPFilterDial", Dial, {13, 1, 1, 1}, "", NotACaption},
             {"reverbHighShelfFreqLabel", Label, {16, 0, 1, 1}, "HS\nFreq", Centred},
             {"reverbHighShelfGainLabel", Label, {16, 1, 1, 1}, "HS\nGain", Centred},
             {"reverbHighShelfFreqDial", Dial, {17, 0, 1, 1}, "", NotACaption},
             {"reverbHighShelfGainDial", Dial, {17, 1, 1, 1}, "", NotACaption},
             {"reverbPreDelayTimeLabel", Label, {18, 0, 1, 1}, "Pre-Delay\nTime", Centred},
             {"reverbFeedbackLabel", Label, {18, 1, 1, 1}, "Feedback", Centred},
             {"reverbPreDelayTimeDial", Dial, {19, 0, 1, 1}, "", NotACaption},
             {"reverbFeedbackDial", Dial, {19, 1, 1, 1}, "", NotACaption},
             {"reverbLevelLabel", Label, {20, 0, 1, 2}, "Level", Centred},
             {"reverbLevelDial", Dial, {21, 0, 1, 2}, "", NotACaption},
         }},
        {"groupBox_17",
         "Main",
         "mainTab",
         {
             {"label_68", Label, {0, 0, 1, 1}, "Volume", Centred},
             {"mainVolDial", Dial, {1, 0, 1, 1}, "", NotACaption},
             {"label_85", Label, {2, 0, 1, 1}, "GM Volume", DefaultAlignment},
             {"gmVolDial", Dial, {3, 0, 1, 1}, "", NotACaption},
         }},
        {"gmReverbGroupBox",
         "GM Reverb",
         "mainTab",
         {
             {"label_88", Label, {0, 0, 1, 2}, "Type", DefaultAlignment},
             {"reverbGmTypeComboBox", Combo, {1, 0, 1, 2}, "", NotACaption},
             {"label_89", Label, {2, 0, 1, 2}, "Size", DefaultAlignment},
             {"reverbGmSizeComboBox", Combo, {3, 0, 1, 2}, "", NotACaption},
             {"reverbTimeLabel_2", Label, {4, 0, 1, 1}, "Time", Centred},
             {"reverbHDampLabel_2", Label, {4, 1, 1, 1}, "H Damp", Centred},
             {"reverbGmTimeDial", Dial, {5, 0, 1, 1}, "", NotACaption},
             {"reverbGmHDampDial", Dial, {5, 1, 1, 1}, "", NotACaption},
             {"reverbPreHpFilterLabel_2", Label, {6, 0, 1, 1}, "Pre-HP\nFreq", Centred},
             {"reverbPreLPFilterLabel_2", Label, {6, 1, 1, 1}, "Pre-LP\nFreq", Centred},
             {"reverbGmPreHpFilterDial", Dial, {7, 0, 1, 1}, "", NotACaption},
             {"reverbGmPreLPFilterDial", Dial, {7, 1, 1, 1}, "", NotACaption},
             {"reverbHighShelfFreqLabel_2", Label, {8, 0, 1, 1}, "HS\nFreq", Centred},
             {"reverbHighShelfGainLabel_2", Label, {8, 1, 1, 1}, "HS\nGain", Centred},
             {"reverbGmHighShelfFreqDial", Dial, {9, 0, 1, 1}, "", NotACaption},
             {"reverbGmHighShelfGainDial", Dial, {9, 1, 1, 1}, "", NotACaption},
             {"reverbPreDelayTimeLabel_2", Label, {10, 0, 1, 1}, "Pre-Delay\nTime", Centred},
             {"reverbFeedbackLabel_2", Label, {10, 1, 1, 1}, "ER\nBalance", Centred},
             {"reverbGmPreDelayTimeDial", Dial, {11, 0, 1, 1}, "", NotACaption},
             {"reverbGmErDial", Dial, {11, 1, 1, 1}, "", NotACaption},
             {"reverbLevelLabel_2", Label, {12, 0, 1, 2}, "Level", Centred},
             {"reverbGmLevelDial", Dial, {13, 0, 1, 2}, "", NotACaption},
         }},
    };
}

// The order counts: presets are compared as whole lists, and the tests of item texts pick them by
// index.
const QStringList chorusPresets = {"Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4",
                                   "Chorus 5", "Chorus 6", "Chorus 7", "Chorus 8"};
// By index, 2 is Theatre, 5 is Hall 2 and 7 is Cathedral; retranslatingSetsItemTextsInPlace()
// relies on these positions.
const QStringList reverbPresetsInOrder = {"Room 1", "Room 2", "Theatre", "Plate",
                                          "Hall 1", "Hall 2", "Arena", "Cathedral"};

QStringList itemTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The controls' own fixed properties, by class.
void checkOwnProperties(QWidget *w, const Control &c)
{
    const QString name = QString::fromLatin1(c.object);
    // QLabel derives from QFrame, so labels must be sorted out before the frame branch; otherwise
    // they would be held to the look of a separator line.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        checkCaption(label, c);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // only the two preset boxes get items from the form
        if (name == QLatin1String("chorusPresetComboBox"))
            QCOMPARE(itemTexts(combo), chorusPresets);
        else if (name == QLatin1String("reverbPresetComboBox"))
            QCOMPARE(itemTexts(combo), reverbPresetsInOrder);
        else
            QCOMPARE(combo->count(), 0);
    } else if (auto *dial = qobject_cast<QMyDial *>(w)) {
        checkDialSize(dial);
    } else if (auto *frame = qobject_cast<QFrame *>(w)) {
        // Here w is line_20 or line_21, the separator under a preset box.
        QCOMPARE(frame->frameShape(), QFrame::HLine);
        QCOMPARE(frame->frameShadow(), QFrame::Sunken);
        QCOMPARE(frame->minimumHeight(), 20);
    } else {
        // Reached when the table names a class with no branch above, such as QCheckBox, so that
        // such a row cannot pass unchecked.
        QFAIL("a control of an unexpected class");
    }
}

// The vertical gap between one widget's bottom edge and the next one's top.
int gapBetween(QWidget *upper, QWidget *lower)
{
    // Both geometries are relative to the parent, so the two widgets must share one.
    // QRect::bottom() is one less than top plus height, hence the sum: top 40 and height 24
    // against a top of 70 gives 6.
    return lower->geometry().top() - (upper->geometry().top() + upper->height());
}

} // namespace

// Checks the two pages from three sides: the structure that setup builds, the texts that
// retranslation sets, and the geometry once the window is shown. Test functions work on a Form of
// their own, so a chosen index or a hidden widget does not carry over. The first three _data
// functions turn groups() into rows, and the function of the same name hands one row to a helper
// of PageProbes.
class TestZorFormChorusReverbMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesStandAtTheirIndexes();
    void chorusReverbPageStructure();
    void mainPageStructure();
    void groupBoxes_data();
    void groupBoxes();
    void controls_data();
    void controls();
    void groupBoxesHoldExactlyTheirControls_data();
    void groupBoxesHoldExactlyTheirControls();
    void membersAreTheNamedObjects();
    void emptyRowsOfTheReverbGrid();
    void dialFocusPolicies_data();
    void dialFocusPolicies();

    void presetItemsAfterRetranslatingTwice_data();
    void presetItemsAfterRetranslatingTwice();
    void retranslatingSetsItemTextsInPlace();
    void textsGoThroughTheFormsTranslationContext();

    void hiddenSizeRowsTakeNoRoom();
    void hiddenGmReverbLeavesTheMainGroupAtTheLeftEdge();
};

void TestZorFormChorusReverbMain::initTestCase()
{
    // Runs before the first Form, whose setup does the binding that would be logged.
    quietenSlotBinding();
}

void TestZorFormChorusReverbMain::pagesStandAtTheirIndexes()
{
    Form f;
    checkTab(f.ui->centralTabWidget, 4, f.ui->chorusReverbTab, QStringLiteral("chorusReverbTab"),
             QStringLiteral("Chorus/Reverb"));
    // A failed compare returns from checkTab() alone; without this question the second tab would
    // still be checked.
    if (QTest::currentTestFailed())
        return;
    checkTab(f.ui->centralTabWidget, 5, f.ui->mainTab, QStringLiteral("mainTab"),
             QStringLiteral("Main"));
}

void TestZorFormChorusReverbMain::chorusReverbPageStructure()
{
    Form f;
    QWidget *page = f.ui->chorusReverbTab;
    QCOMPARE(page->metaObject()->className(), "QWidget");
    QGridLayout *grid = gridOf(page);
    QVERIFY(grid);
    QCOMPARE(grid->count(), 2);

    // cell 0,0: the row of two columns, each a group box and a spacer
    QCOMPARE(cellAt(grid, 0), (GridCell{0, 0, 1, 1}));
    // layout() is null for an item of another kind and qobject_cast passes null on, so the QVERIFY
    // stops the test before row is used.
    auto *row = qobject_cast<QHBoxLayout *>(grid->itemAt(0)->layout());
    QVERIFY(row);
    QCOMPARE(row->count(), 2);
    // Object names by column: 0 holds the chorus box, 1 the reverb box.
    const QStringList columns[] = {{"effectsGroupBox"}, {"groupBox"}};
    for (int c = 0; c < 2; ++c) {
        auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(c)->layout());
        QVERIFY(column);
        // No stretch on either column, which leaves extra width to the page's own Expanding
        // spacer.
        QCOMPARE(row->stretch(c), 0);
        QCOMPARE(column->count(), 2);
        QCOMPARE(widgetNames(column), columns[c]);
        // Layouts are not widgets: a box inside two nested layouts is still a direct child of the
        // page.
        QCOMPARE(column->itemAt(0)->widget()->parentWidget(), page);
        // The Expanding spacer below the box takes the spare height and so keeps the box at the
        // top.
        QCOMPARE(spacerShape(column->itemAt(1)), verticalSpacer());
    }

    // cell 0,1: the page's own spacer
    QCOMPARE(cellAt(grid, 1), (GridCell{0, 1, 1, 1}));
    // The height is left at its default, so the shape compared is 1196 x 20, Expanding across and
    // Minimum down.
    QCOMPARE(spacerShape(grid->itemAt(1)), horizontalSpacer(1196));
}

void TestZorFormChorusReverbMain::mainPageStructure()
{
    Form f;
    QWidget *page = f.ui->mainTab;
    QCOMPARE(page->metaObject()->className(), "QWidget");
    QGridLayout *grid = gridOf(page);
    QVERIFY(grid);
    QCOMPARE(grid->count(), 2);

    QCOMPARE(cellAt(grid, 0), (GridCell{0, 0, 1, 1}));
    auto *row = qobject_cast<QHBoxLayout *>(grid->itemAt(0)->layout());
    QVERIFY(row);
    QCOMPARE(row->count(), 2);

    // column 1: "Main" and its spacer
    auto *first = qobject_cast<QVBoxLayout *>(row->itemAt(0)->layout());
    QVERIFY(first);
    QCOMPARE(first->count(), 2);
    QCOMPARE(first->itemAt(0)->widget(), f.ui->groupBox_17);
    QCOMPARE(spacerShape(first->itemAt(1)), verticalSpacer());

    // column 2: "GM Reverb" alone; its grid ends with the spacer instead
    auto *second = qobject_cast<QVBoxLayout *>(row->itemAt(1)->layout());
    QVERIFY(second);
    // One item where the other columns have two: a spacer below the box would make this 2.
    QCOMPARE(second->count(), 1);
    QCOMPARE(second->itemAt(0)->widget(), f.ui->gmReverbGroupBox);
    QGridLayout *gm = gridOf(f.ui->gmReverbGroupBox);
    QVERIFY(gm);
    // The spacer's index in the grid is left open, so the loop looks through the items for it.
    bool spacerFound = false;
    for (int i = 0; i < gm->count(); ++i) {
        if (gm->itemAt(i)->spacerItem()) {
            // A second spacer fails here, and the check after the loop catches a grid with none.
            QVERIFY(!spacerFound);
            spacerFound = true;
            // Row 14 follows the level dial in row 13, across both columns.
            QCOMPARE(cellAt(gm, i), (GridCell{14, 0, 1, 2}));
            QCOMPARE(spacerShape(gm->itemAt(i)), verticalSpacer());
        }
    }
    QVERIFY(spacerFound);

    // the page grid: nothing in column 1, the spacer in cell 0,2
    QCOMPARE(cellAt(grid, 1), (GridCell{0, 2, 1, 1}));
    QCOMPARE(spacerShape(grid->itemAt(1)), horizontalSpacer(1314));
    // The spacer in column 2 makes it three columns, though column 1 holds nothing.
    QCOMPARE(grid->columnCount(), 3);
    QVERIFY(!grid->itemAtPosition(0, 1));
}

void TestZorFormChorusReverbMain::groupBoxes_data()
{
    addGroupBoxRows(groups());
}

void TestZorFormChorusReverbMain::groupBoxes()
{
    QFETCH(QString, object);
    QFETCH(QString, title);
    QFETCH(QString, page);
    checkGroupBox(object, title, page);
}

void TestZorFormChorusReverbMain::controls_data()
{
    // Gives 68 rows, 18 + 24 + 4 + 22, named after the controls.
    addControlRows(groups());
}

void TestZorFormChorusReverbMain::controls()
{
    QFETCH(QString, group);
    QFETCH(int, index);
    // Must pass the table that controls_data() used, since index counts into the controls of that
    // group.
    checkControl(groups(), group, index, checkOwnProperties);
}

void TestZorFormChorusReverbMain::groupBoxesHoldExactlyTheirControls_data()
{
    // A row carries the full name list of one box, so a widget too many shows as well as one too
    // few; controls() alone would not see an extra widget.
    addHeldControlRows(groups());
}

void TestZorFormChorusReverbMain::groupBoxesHoldExactlyTheirControls()
{
    QFETCH(QString, group);
    QFETCH(QStringList, expected);
    // the GM reverb grid holds one spacer besides its widgets
    const int spacers = group == QLatin1String("gmReverbGroupBox") ? 1 : 0;
    // For the GM reverb box, 22 names and 1 spacer make 23 grid items; for the others the number
    // of items equals the number of names.
    checkGroupBoxHolds(group, expected, spacers);
}

void TestZorFormChorusReverbMain::membersAreTheNamedObjects()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
// #name makes the key from the member's own spelling, so the two cannot drift apart; the cast
// brings the different widget types to the QObject * of Members.
#define MEMBER(name) qMakePair(QByteArray(#name), static_cast<QObject *>(ui.name))
    // 74 entries: the 2 pages, the 4 group boxes and the 68 controls of groups().
    const Members members = {
        MEMBER(chorusReverbTab), MEMBER(mainTab), MEMBER(effectsGroupBox), MEMBER(groupBox),
        MEMBER(groupBox_17), MEMBER(gmReverbGroupBox),
        MEMBER(chorusPresetComboBox), MEMBER(line_20), MEMBER(chorusTypeLabel),
        MEMBER(chorusTypeComboBox), MEMBER(chorusWaveLabel), MEMBER(chorusWaveComboBox),
        MEMBER(chorusRateLabel), MEMBER(chorusDepthLabel), MEMBER(chorusRateDial),
        MEMBER(chorusDepthDial), MEMBER(chorusDelayLabel), MEMBER(chorusFeedbackLabel),
        MEMBER(chorusDelayDial), MEMBER(chorusFeedbackDial), MEMBER(chorusPreLpFilterLabel),
        MEMBER(chorusPreLpFilterDial), MEMBER(chorusLevelLabel), MEMBER(chorusLevelDial),
        MEMBER(reverbPresetComboBox), MEMBER(line_21), MEMBER(reverbTypeLabel),
        MEMBER(reverbTypeComboBox), MEMBER(reverbSizeLabel), MEMBER(reverbSizeComboBox),
        MEMBER(reverbTimeLabel), MEMBER(reverbHDampLabel), MEMBER(reverbTimeDial),
        MEMBER(reverbHDampDial), MEMBER(reverbPreHpFilterLabel), MEMBER(reverbPreLPFilterLabel),
        MEMBER(reverbPreHpFilterDial), MEMBER(reverbPreLPFilterDial),
        MEMBER(reverbHighShelfFreqLabel), MEMBER(reverbHighShelfGainLabel),
        MEMBER(reverbHighShelfFreqDial), MEMBER(reverbHighShelfGainDial),
        MEMBER(reverbPreDelayTimeLabel), MEMBER(reverbFeedbackLabel),
        MEMBER(reverbPreDelayTimeDial), MEMBER(reverbFeedbackDial), MEMBER(reverbLevelLabel),
        MEMBER(reverbLevelDial),
        MEMBER(label_68), MEMBER(mainVolDial), MEMBER(label_85), MEMBER(gmVolDial),
        MEMBER(label_88), MEMBER(reverbGmTypeComboBox), MEMBER(label_89),
        MEMBER(reverbGmSizeComboBox), MEMBER(reverbTimeLabel_2), MEMBER(reverbHDampLabel_2),
        MEMBER(reverbGmTimeDial), MEMBER(reverbGmHDampDial), MEMBER(reverbPreHpFilterLabel_2),
        MEMBER(reverbPreLPFilterLabel_2), MEMBER(reverbGmPreHpFilterDial),
        MEMBER(reverbGmPreLPFilterDial), MEMBER(reverbHighShelfFreqLabel_2),
        MEMBER(reverbHighShelfGainLabel_2), MEMBER(reverbGmHighShelfFreqDial),
        MEMBER(reverbGmHighShelfGainDial), MEMBER(reverbPreDelayTimeLabel_2),
        MEMBER(reverbFeedbackLabel_2), MEMBER(reverbGmPreDelayTimeDial), MEMBER(reverbGmErDial),
        MEMBER(reverbLevelLabel_2), MEMBER(reverbGmLevelDial),
    };
#undef MEMBER
    checkMembers(f, members);
    // checkMembers() stops at its first failure but cannot end this test, so the result is asked
    // for before the dials are counted.
    if (QTest::currentTestFailed())
        return;
    // 6 chorus dials and 9 reverb dials; findChildren() descends from the page through the group
    // boxes.
    QCOMPARE(ui.chorusReverbTab->findChildren<QMyDial *>().size(), 15);
    // 2 volume dials and 9 of GM Reverb.
    QCOMPARE(ui.mainTab->findChildren<QMyDial *>().size(), 11);
}

void TestZorFormChorusReverbMain::emptyRowsOfTheReverbGrid()
{
    Form f;
    QGridLayout *reverb = gridOf(f.ui->groupBox);
    // The last used row is 21, the level dial's, so the grid counts 22 rows with the empty ones
    // included.
    QCOMPARE(reverb->rowCount(), 22);
    QCOMPARE(reverb->columnCount(), 2);
    for (int row = 0; row < 22; ++row) {
        // groups() jumps from row 7 to 12 and from 13 to 16, which leaves 8 to 11, 14 and 15 free.
        // A widget moved into one of them, or a row emptied elsewhere, fails the compare.
        const bool empty = (row >= 8 && row <= 11) || row == 14 || row == 15;
        QCOMPARE(rowIsEmpty(reverb, row), empty);
    }
    QGridLayout *chorus = gridOf(f.ui->effectsGroupBox);
    QCOMPARE(chorus->rowCount(), 14);
    QCOMPARE(chorus->columnCount(), 2);
    QGridLayout *gm = gridOf(f.ui->gmReverbGroupBox);
    // The widgets end in row 13; the spacer in row 14 makes the fifteenth.
    QCOMPARE(gm->rowCount(), 15);
    QCOMPARE(gm->columnCount(), 2);
}

void TestZorFormChorusReverbMain::dialFocusPolicies_data()
{
    QTest::addColumn<QString>("dial");
    QTest::addColumn<Qt::FocusPolicy>("policy");
    // 24 dials: 6 of Chorus, 9 of Reverb and 9 of GM Reverb. With the two volume dials below they
    // make up the 15 + 11 that membersAreTheNamedObjects() counts on the two pages.
    const char *const wheel[] = {
        "chorusRateDial",         "chorusDepthDial",          "chorusDelayDial",
        "chorusFeedbackDial",     "chorusPreLpFilterDial",    "chorusLevelDial",
        "reverbTimeDial",         "reverbHDampDial",          "reverbPreHpFilterDial",
        "reverbPreLPFilterDial",  "reverbHighShelfFreqDial",  "reverbHighShelfGainDial",
        "reverbPreDelayTimeDial", "reverbFeedbackDial",       "reverbLevelDial",
        "reverbGmTimeDial",       "reverbGmHDampDial",        "reverbGmPreHpFilterDial",
        "reverbGmPreLPFilterDial", "reverbGmHighShelfFreqDial", "reverbGmHighShelfGainDial",
        "reverbGmPreDelayTimeDial", "reverbGmErDial",         "reverbGmLevelDial",
    };
    for (const char *name : wheel)
        QTest::newRow(name) << QString::fromLatin1(name) << Qt::WheelFocus;
    // the Main group's dials keep the dial's own default
    QTest::newRow("mainVolDial") << QStringLiteral("mainVolDial") << Qt::NoFocus;
    QTest::newRow("gmVolDial") << QStringLiteral("gmVolDial") << Qt::NoFocus;
}

void TestZorFormChorusReverbMain::dialFocusPolicies()
{
    QFETCH(QString, dial);
    QFETCH(Qt::FocusPolicy, policy);
    Form f;
    auto *w = f.find<QMyDial>(dial);
    QVERIFY(w);
    QCOMPARE(w->focusPolicy(), policy);
    // Ties the expectation to a fresh QMyDial: should its default change, this fails and the two
    // volume rows need another policy.
    if (policy == Qt::NoFocus)
        QCOMPARE(w->focusPolicy(), QMyDial().focusPolicy());
}

void TestZorFormChorusReverbMain::presetItemsAfterRetranslatingTwice_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("chorus") << QStringLiteral("chorusPresetComboBox") << chorusPresets;
    QTest::newRow("reverb") << QStringLiteral("reverbPresetComboBox") << reverbPresetsInOrder;
}

void TestZorFormChorusReverbMain::presetItemsAfterRetranslatingTwice()
{
    QFETCH(QString, combo);
    QFETCH(QStringList, items);
    Form f;
    auto *box = f.find<QComboBox>(combo);
    QVERIFY(box);
    QCOMPARE(box->count(), 8);

    // setupUi ran it once; twice more leaves the same eight items
    f.ui->retranslateUi(f.window.get());
    // Texts must be set on the existing items. If retranslating added items instead, three runs of
    // it would leave 24.
    f.ui->retranslateUi(f.window.get());
    QCOMPARE(box->count(), 8);
    QCOMPARE(itemTexts(box), items);
    for (int i = 0; i < box->count(); ++i) {
        // The items carry text alone: an invalid QVariant means no user data was set.
        QVERIFY(!box->itemData(i).isValid());
        QVERIFY(box->itemIcon(i).isNull());
    }
    // A combo box selects its first item when it is filled from empty, and retranslating must not
    // move that choice.
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), items.first());
}

void TestZorFormChorusReverbMain::retranslatingSetsItemTextsInPlace()
{
    Form f;
    // An index other than 0, since clearing and refilling the box would lose it and show in the
    // compare below.
    f.ui->reverbPresetComboBox->setCurrentIndex(5);

    MarkingTranslator translator;
    // installTranslator() refuses a translator that calls itself empty; MarkingTranslator answers
    // false in isEmpty().
    QVERIFY(QCoreApplication::installTranslator(&translator));
    f.ui->retranslateUi(f.window.get());
    // The widgets keep the texts they were given, so the translator can go before the compares,
    // and a failed one does not leave it installed.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(f.ui->chorusPresetComboBox->count(), 8);
    // First and last item are looked at, so a run that stops short of the eighth shows.
    QCOMPARE(f.ui->chorusPresetComboBox->itemText(0), QStringLiteral("<Chorus 1>"));
    QCOMPARE(f.ui->chorusPresetComboBox->itemText(7), QStringLiteral("<Chorus 8>"));
    QCOMPARE(f.ui->reverbPresetComboBox->count(), 8);
    QCOMPARE(f.ui->reverbPresetComboBox->itemText(2), QStringLiteral("<Theatre>"));
    QCOMPARE(f.ui->reverbPresetComboBox->itemText(7), QStringLiteral("<Cathedral>"));
    // the chosen item stays chosen; only texts change
    QCOMPARE(f.ui->reverbPresetComboBox->currentIndex(), 5);
    QCOMPARE(f.ui->reverbPresetComboBox->currentText(), QStringLiteral("<Hall 2>"));

    // With no translator installed the source texts come back, so the marks must vanish again.
    f.ui->retranslateUi(f.window.get());
    QCOMPARE(itemTexts(f.ui->reverbPresetComboBox), reverbPresetsInOrder);
}

void TestZorFormChorusReverbMain::textsGoThroughTheFormsTranslationContext()
{
    // Installed before the Form is made, as setup itself sets the texts;
    // retranslatingSetsItemTextsInPlace() covers a later call.
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    Form f;
    QCoreApplication::removeTranslator(&translator);

    // The marks appear just for texts asked for in the context ZorForm without a disambiguation. A
    // text set directly would show bare, and one with a disambiguation as "<ambiguous>".
    QCOMPARE(f.ui->centralTabWidget->tabText(4), QStringLiteral("<Chorus/Reverb>"));
    QCOMPARE(f.ui->centralTabWidget->tabText(5), QStringLiteral("<Main>"));
    QCOMPARE(f.ui->effectsGroupBox->title(), QStringLiteral("<Chorus>"));
    QCOMPARE(f.ui->gmReverbGroupBox->title(), QStringLiteral("<GM Reverb>"));
    // The line break is part of the source text, so it stays inside the marks.
    QCOMPARE(f.ui->chorusPreLpFilterLabel->text(), QStringLiteral("<Pre-LP\nFreq>"));
    QCOMPARE(f.ui->reverbFeedbackLabel_2->text(), QStringLiteral("<ER\nBalance>"));
    QCOMPARE(f.ui->label_85->text(), QStringLiteral("<GM Volume>"));
    QCOMPARE(f.ui->chorusPresetComboBox->itemText(3), QStringLiteral("<Chorus 4>"));
}

void TestZorFormChorusReverbMain::hiddenSizeRowsTakeNoRoom()
{
    Form f;
    // The page has to be the current tab: a tab widget hides its other pages, and positions on a
    // hidden page are not to be relied on.
    f.ui->centralTabWidget->setCurrentWidget(f.ui->chorusReverbTab);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    QGridLayout *reverb = gridOf(f.ui->groupBox);
    const int spacing = reverb->verticalSpacing();
    // A style may give -1 when spacing depends on the pair of controls; the compares below need
    // one number.
    QVERIFY(spacing >= 0);

    // shown: the size rows stand between the type box and the first captions
    QTRY_VERIFY(gapBetween(f.ui->reverbTypeComboBox, f.ui->reverbTimeLabel)
                > f.ui->reverbSizeComboBox->height());

    // Label and box stand in rows 4 and 5. Hiding both leaves these rows without visible content,
    // and QGridLayout then drops the rows along with their spacing.
    f.ui->reverbSizeLabel->hide();
    f.ui->reverbSizeComboBox->hide();
    // One spacing is left between rows 3 and 6, not three: with a spacing of 6 the gap is 6 and
    // not 18. The layout is redone through the event loop, hence the retrying compare.
    QTRY_COMPARE(gapBetween(f.ui->reverbTypeComboBox, f.ui->reverbTimeLabel), spacing);
    // This label shares row 6 and was moved in the same layout pass, so a plain compare is enough.
    QCOMPARE(gapBetween(f.ui->reverbTypeComboBox, f.ui->reverbHDampLabel), spacing);
    // the chorus block, which keeps its wave rows, shows the same step
    QCOMPARE(gapBetween(f.ui->chorusWaveComboBox, f.ui->chorusRateLabel), spacing);

    f.ui->reverbSizeLabel->show();
    f.ui->reverbSizeComboBox->show();
    // Shown again, the size box is back directly above the captions, so the gap is measured from
    // it and not from the type box.
    QTRY_COMPARE(gapBetween(f.ui->reverbSizeComboBox, f.ui->reverbTimeLabel), spacing);
}

void TestZorFormChorusReverbMain::hiddenGmReverbLeavesTheMainGroupAtTheLeftEdge()
{
    Form f;
    f.ui->centralTabWidget->setCurrentWidget(f.ui->mainTab);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    QGroupBox *main = f.ui->groupBox_17;
    // x() is relative to the page, so the left margin of the page's grid is where its first column
    // starts.
    const int left = gridOf(f.ui->mainTab)->contentsMargins().left();
    QTRY_COMPARE(main->x(), left);
    QVERIFY(f.ui->gmReverbGroupBox->isVisible());

    // Hidden before the resize, so the new width has to be shared out without this box.
    f.ui->gmReverbGroupBox->hide();
    f.window->resize(2200, 1200);
    QTRY_COMPARE(f.window->size(), QSize(2200, 1200));
    // Lets layout work still queued after the resize run, as the checks below do not retry.
    QApplication::processEvents();

    QVERIFY(main->isVisible());
    QCOMPARE(main->x(), left);
    // the spacer takes the width, not the group
    QCOMPARE(main->width(), main->sizeHint().width());
    // Gives the width compare its weight: on a page barely wider than the box, a stretched box
    // could hardly be told from one at its size hint.
    QVERIFY(f.ui->mainTab->width() > 3 * main->width());
    // nothing else of the page is shown
    for (QWidget *w : f.ui->mainTab->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The GM reverb box was hidden above; another visible child fails with its object name as
        // the message.
        if (w != main)
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
}

// Makes the QApplication that the widgets need and runs the test class. The moc include after it
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestZorFormChorusReverbMain)
#include "tst_zorform_chorusreverbmain.moc"
