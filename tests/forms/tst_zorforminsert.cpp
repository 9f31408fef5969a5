// The "Insert" page of the main window's form: the row of columns, the
// thirteen group boxes, every control with its class, parent, cell, fixed
// properties and text, the equaliser grid and its separators.

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

#include "pageprobes.h"
#include "standinwindow.h"
#include "zorformui.h"

namespace {

using PageProbes::placementOf;

// What the form sets on a control, by the kind of control it is.
enum class Kind {
    Dial,       // QMyDial, at least 50 x 50, wheel focus
    Heading,    // QLabel centred both ways
    Caption,    // QLabel at the default alignment
    // One row of the table uses this kind, modRateLabel; the other labels beside an LED are
    // headings.
    RightLabel, // QLabel aligned right, vertically centred
    Switch,     // QCheckBox
    Combo,      // QComboBox
    Led,        // QMyLed, exactly 12 x 12
    LfoPlot,    // QMyLfoPlot, at least 50 x 50
    Separator,  // QFrame, sunken vertical line at least 10 wide
    Button,     // QPushButton
    EqPlot,     // QMyParametricEqPlot, at least 50 x 200
};

// Gives the name that metaObject()->className() must report. The three label kinds share one
// class, since they differ in alignment alone, which controls() checks separately. A new kind
// needs a case here as well as one in the switch of controls().
const char *classOf(Kind kind)
{
    switch (kind) {
    case Kind::Dial: return "QMyDial";
    case Kind::Heading:
    case Kind::Caption:
    case Kind::RightLabel: return "QLabel";
    case Kind::Switch: return "QCheckBox";
    case Kind::Combo: return "QComboBox";
    case Kind::Led: return "QMyLed";
    case Kind::LfoPlot: return "QMyLfoPlot";
    case Kind::Separator: return "QFrame";
    case Kind::Button: return "QPushButton";
    case Kind::EqPlot: return "QMyParametricEqPlot";
    }
    // Reached just for a value outside the enumerators. No widget class has an empty name, so the
    // class comparison in controls() then fails.
    return "";
}

// Reads the form member of an object, so that a table row also shows that
// the member of that name exists and is the object of that name.
struct Member
{
    // A plain function pointer, which a lambda without captures converts to. The null default lets
    // a Member be default-constructed, as the meta-type system needs to pass it through a test
    // data column.
    QObject *(*get)(Ui_ZorForm *) = nullptr;
};

// One row of the table below, in the order in which controls_data() streams its fields.
struct Control
{
    // The object name, searched for in the whole window, not just in the page.
    QString object;
    Member member;
    Kind kind;
    // Object name of the group box that must be the direct parent widget, even where the control
    // sits in a nested horizontal box: layouts are not parent widgets.
    QString parent;
    // Must equal the string from placementOf() character for character.
    QString placement;
    // Left empty for controls without a text; textOf() returns an empty string for those too, and
    // the translation test passes over them.
    QString text;
};

// Expands to two initialisers, so one entry fills both the object and the member field of a row.
// MEMBER(insertGainDial) gives the string "insertGainDial" and a lambda returning
// u->insertGainDial. Name and member come from one token, so a name that is no member of the form
// does not compile.
#define MEMBER(name) \
    QStringLiteral(#name), Member { [](Ui_ZorForm *u) -> QObject * { return u->name; } }

// Every control of the page. Placement reads from the group box's grid to
// the control: "row,column" with " RxC" for a span, then for a control in a
// horizontal box " > h" its index "/" the number of items in the box.
QList<Control> insertPageControls()
{
    // In "1,0 1x7 > h2/3" the horizontal box starts at row 1, column 0 and spans one row and seven
    // columns, and the control is the last of its three items. Names keep the form's own spelling,
    // letter for letter, because they are looked up exactly. A row added here also changes the
    // totals in countsOnThePage(), and a control that takes focus must join a list in
    // focusChainThroughThePage().
    return {
        // "Insert"
        {MEMBER(label_49), Kind::Caption, "groupBox_10", "0,0", "Configuration"},
        {MEMBER(insertConfigurationComboBox), Kind::Combo, "groupBox_10", "1,0", {}},
        {MEMBER(insertGainLabel), Kind::Heading, "groupBox_10", "2,0", "Gain"},
        {MEMBER(insertGainDial), Kind::Dial, "groupBox_10", "3,0", {}},
        {MEMBER(insertLevelLabel), Kind::Heading, "groupBox_10", "4,0", "Level"},
        {MEMBER(insertLevelDial), Kind::Dial, "groupBox_10", "5,0", {}},

        // "Hq Distorsor"
        {MEMBER(hqDistorsorCheckBox), Kind::Switch, "groupBox_14", "0,0 1x2", "On/Off"},
        {MEMBER(hqDistorsorTypeLabel), Kind::Caption, "groupBox_14", "1,0 1x2", "Type"},
        {MEMBER(hqDistorsorTypeComboBox), Kind::Combo, "groupBox_14", "2,0 1x2", {}},
        {MEMBER(hqDistorsorBoostCheckBox), Kind::Switch, "groupBox_14", "4,0", "Boost"},
        {MEMBER(hqDistorsorDriveLabel), Kind::Heading, "groupBox_14", "5,0 1x2", "Drive"},
        {MEMBER(hqDistorsorDriveDial), Kind::Dial, "groupBox_14", "6,0 1x2", {}},
        {MEMBER(hqDistorsorBiasLabel), Kind::Heading, "groupBox_14", "8,0", "Bias"},
        {MEMBER(hqDistorsorBrightnessLabel), Kind::Heading, "groupBox_14", "8,1", "Bright"},
        {MEMBER(hqDistorsorBiasDial), Kind::Dial, "groupBox_14", "9,0", {}},
        {MEMBER(hqDistorsorBrightnessDial), Kind::Dial, "groupBox_14", "9,1", {}},
        {MEMBER(hqDistorsorLevelLabel), Kind::Heading, "groupBox_14", "11,0 1x2", "Level"},
        {MEMBER(hqDistorsorLevelDial), Kind::Dial, "groupBox_14", "12,0 1x2", {}},

        // "Slot 1"
        {MEMBER(insertSlot1ComboBox), Kind::Combo, "groupBox_3", "0,0", {}},

        // "Distorsor"
        {MEMBER(distorsorOnOffCheckBox), Kind::Switch, "groupBoxDistorsor", "0,0 1x2", "On/Off"},
        {MEMBER(distorsorTypeLabel), Kind::Caption, "groupBoxDistorsor", "1,0", "Type"},
        {MEMBER(distorsorTypeComboBox), Kind::Combo, "groupBoxDistorsor", "3,0 1x2", {}},
        {MEMBER(distorsorDriveLabel), Kind::Heading, "groupBoxDistorsor", "4,0 1x2", "Drive"},
        {MEMBER(distorsorDriveDial), Kind::Dial, "groupBoxDistorsor", "5,0 1x2", {}},
        {MEMBER(distorsorBrighthInLabel), Kind::Heading, "groupBoxDistorsor", "6,0", "Bright\nIn"},
        {MEMBER(distorsorBrightOutLabel), Kind::Heading, "groupBoxDistorsor", "6,1", "Bright\nOut"},
        {MEMBER(distorsorBrightInDial), Kind::Dial, "groupBoxDistorsor", "7,0", {}},
        {MEMBER(distorsorBrightOutDial), Kind::Dial, "groupBoxDistorsor", "7,1", {}},
        {MEMBER(distorsorLevelLabel), Kind::Heading, "groupBoxDistorsor", "8,0 1x2", "Level"},
        {MEMBER(distorsorLevelDial), Kind::Dial, "groupBoxDistorsor", "9,0 1x2", {}},

        // "Compressor"
        {MEMBER(compressorOnOffCheckBox), Kind::Switch, "groupBoxCompressor", "0,0 1x2", "On/Off"},
        {MEMBER(compressorAttackLabel), Kind::Heading, "groupBoxCompressor", "1,0", "Attack"},
        {MEMBER(compressorReleaseLabel), Kind::Heading, "groupBoxCompressor", "1,1", "Release"},
        {MEMBER(compressorAttackDial), Kind::Dial, "groupBoxCompressor", "2,0", {}},
        {MEMBER(compressorReleaseDial), Kind::Dial, "groupBoxCompressor", "2,1", {}},
        {MEMBER(compressorRatioLabel), Kind::Heading, "groupBoxCompressor", "3,0", "Ratio"},
        {MEMBER(compressorThresholdLabel), Kind::Heading, "groupBoxCompressor", "3,1", "Threshold"},
        {MEMBER(compressorRatioDial), Kind::Dial, "groupBoxCompressor", "4,0", {}},
        {MEMBER(compressorThresholdDial), Kind::Dial, "groupBoxCompressor", "4,1", {}},
        {MEMBER(compressorMakeUpGainLabel), Kind::Heading, "groupBoxCompressor", "5,0 1x2", "Make-up\nGain"},
        {MEMBER(compressorMakeUpGainDial), Kind::Dial, "groupBoxCompressor", "6,0 1x2", {}},

        // "EQ": the rows above the bands
        {MEMBER(eqOnOffCheckBox), Kind::Switch, "groupBoxEq", "1,0 1x7 > h0/3", "On/Off"},
        {MEMBER(eqEditButton), Kind::Button, "groupBoxEq", "1,0 1x7 > h2/3", "EDIT"},
        {MEMBER(parametricEqPlot), Kind::EqPlot, "groupBoxEq", "4,0 1x7", {}},
        {MEMBER(eqResetButton), Kind::Button, "groupBoxEq", "5,0 1x7 > h1/2", "RESET"},
        // the separators between the bands
        {MEMBER(line_5), Kind::Separator, "groupBoxEq", "6,1 8x1", {}},
        {MEMBER(line_7), Kind::Separator, "groupBoxEq", "6,3 8x1", {}},
        {MEMBER(line_8), Kind::Separator, "groupBoxEq", "6,5 8x1", {}},
        // Low band, column 0
        {MEMBER(eqLowBandTypeLabel), Kind::Heading, "groupBoxEq", "6,0", "Low"},
        {MEMBER(eqLowBandComboBox), Kind::Combo, "groupBoxEq", "7,0", {}},
        {MEMBER(eqLowBandGainLabel), Kind::Heading, "groupBoxEq", "8,0", "Gain"},
        {MEMBER(eqLowBandGainDial), Kind::Dial, "groupBoxEq", "9,0", {}},
        {MEMBER(eqLowBandFreqLabel), Kind::Heading, "groupBoxEq", "10,0", "F"},
        {MEMBER(eqLowBandFreqDial), Kind::Dial, "groupBoxEq", "11,0", {}},
        {MEMBER(eqLowBandQLabel), Kind::Heading, "groupBoxEq", "12,0", "Q"},
        {MEMBER(eqLowBandQDial), Kind::Dial, "groupBoxEq", "13,0", {}},
        // Mid-Low band, column 2
        {MEMBER(eqMidLowBandTypeLabel), Kind::Heading, "groupBoxEq", "6,2", "Mid-Low"},
        {MEMBER(eqMidLowBandComboBox), Kind::Combo, "groupBoxEq", "7,2", {}},
        {MEMBER(eqMidLowBandGainLabel), Kind::Heading, "groupBoxEq", "8,2", "Gain"},
        {MEMBER(eqMidLowBandGainDial), Kind::Dial, "groupBoxEq", "9,2", {}},
        {MEMBER(eqMidLowBandFreqLabel), Kind::Heading, "groupBoxEq", "10,2", "F"},
        {MEMBER(eqMidLowBandFreqDial), Kind::Dial, "groupBoxEq", "11,2", {}},
        {MEMBER(eqMidLowBandQLabel), Kind::Heading, "groupBoxEq", "12,2", "Q"},
        {MEMBER(eqMidLowBandQDial), Kind::Dial, "groupBoxEq", "13,2", {}},
        // Mid-High band, column 4
        {MEMBER(eqMidHighBandTypeLabel), Kind::Heading, "groupBoxEq", "6,4", "Mid-High"},
        {MEMBER(eqMidHighBandComboBox), Kind::Combo, "groupBoxEq", "7,4", {}},
        {MEMBER(eqMidHighBandGainLabel), Kind::Heading, "groupBoxEq", "8,4", "Gain"},
        {MEMBER(eqMidHighBandGainDial), Kind::Dial, "groupBoxEq", "9,4", {}},
        {MEMBER(eqMidHighBandFreqLabel), Kind::Heading, "groupBoxEq", "10,4", "F"},
        {MEMBER(eqMidHighBandFreqDial), Kind::Dial, "groupBoxEq", "11,4", {}},
        {MEMBER(eqMidHighBandQLabel), Kind::Heading, "groupBoxEq", "12,4", "Q"},
        {MEMBER(eqMidHighBandQDial), Kind::Dial, "groupBoxEq", "13,4", {}},
        // High band, column 6
        {MEMBER(eqHighBandTypeLabel), Kind::Heading, "groupBoxEq", "6,6", "High"},
        {MEMBER(eqHighBandComboBox), Kind::Combo, "groupBoxEq", "7,6", {}},
        {MEMBER(eqHighBandGainLabel), Kind::Heading, "groupBoxEq", "8,6", "Gain"},
        {MEMBER(eqHighBandGainDial), Kind::Dial, "groupBoxEq", "9,6", {}},
        {MEMBER(eqHighBandFreqLabel), Kind::Heading, "groupBoxEq", "10,6", "F"},
        {MEMBER(eqHighBandFreqDial), Kind::Dial, "groupBoxEq", "11,6", {}},
        {MEMBER(eqHighBandQLabel), Kind::Heading, "groupBoxEq", "12,6", "Q"},
        {MEMBER(eqHighBandQDial), Kind::Dial, "groupBoxEq", "13,6", {}},

        // "Slot 2"
        {MEMBER(insertSlot2ComboBox), Kind::Combo, "groupBox_4", "0,0", {}},

        // "Wah wah"
        {MEMBER(wahOnOffCheckBox), Kind::Switch, "groupBoxWah", "0,0 1x2", "On/Off"},
        {MEMBER(wahTypeLabel), Kind::Caption, "groupBoxWah", "1,0 1x2", "Type"},
        {MEMBER(wahTypeComboBox), Kind::Combo, "groupBoxWah", "2,0 1x2", {}},
        {MEMBER(wahFilterLabel), Kind::Caption, "groupBoxWah", "3,0 1x2", "Filter"},
        {MEMBER(wahFilterComboBox), Kind::Combo, "groupBoxWah", "4,0 1x2", {}},
        {MEMBER(wahFreqLabel), Kind::Heading, "groupBoxWah", "5,0", "F"},
        {MEMBER(wahResonanceLabel), Kind::Heading, "groupBoxWah", "5,1", "Reso"},
        {MEMBER(wahFreqDial), Kind::Dial, "groupBoxWah", "6,0", {}},
        {MEMBER(wahResonanceDial), Kind::Dial, "groupBoxWah", "6,1", {}},
        {MEMBER(wahSensitivityLabel), Kind::Heading, "groupBoxWah", "7,0", "Sensitivity"},
        {MEMBER(wahDecayLabel), Kind::Heading, "groupBoxWah", "7,1", "Decay"},
        {MEMBER(wahSensitivityDial), Kind::Dial, "groupBoxWah", "8,0", {}},
        {MEMBER(wahDecayDial), Kind::Dial, "groupBoxWah", "8,1", {}},
        {MEMBER(wahLfoPlot), Kind::LfoPlot, "groupBoxWah", "9,0 1x2", {}},
        {MEMBER(wahLfoAmountLabel), Kind::Heading, "groupBoxWah", "10,0", "LFO\nAmount"},
        {MEMBER(wahLfoRateLabel), Kind::Heading, "groupBoxWah", "10,1 > h0/2", "LFO\nRate"},
        {MEMBER(wahLfoRateLed), Kind::Led, "groupBoxWah", "10,1 > h1/2", {}},
        {MEMBER(wahLfoAmountDial), Kind::Dial, "groupBoxWah", "11,0", {}},
        {MEMBER(wahLfoRateDial), Kind::Dial, "groupBoxWah", "11,1", {}},

        // "Tremolo"
        {MEMBER(tremoloOnOffCheckBox), Kind::Switch, "groupBoxTremolo", "0,0 1x2", "On/Off"},
        {MEMBER(tremoloTypeLabel), Kind::Caption, "groupBoxTremolo", "1,0 1x2", "Type"},
        {MEMBER(tremoloTypeComboBox), Kind::Combo, "groupBoxTremolo", "2,0 1x2", {}},
        {MEMBER(tremoloShapeLabel), Kind::Caption, "groupBoxTremolo", "3,0 1x2", "Shape"},
        {MEMBER(tremoloShapeComboBox), Kind::Combo, "groupBoxTremolo", "4,0 1x2", {}},
        {MEMBER(tremoloLfoPlot), Kind::LfoPlot, "groupBoxTremolo", "5,0 1x2", {}},
        {MEMBER(tremoloDepthLabel), Kind::Heading, "groupBoxTremolo", "6,0", "Depth"},
        {MEMBER(tremoloRateLabel), Kind::Heading, "groupBoxTremolo", "6,1 > h0/2", "Rate"},
        {MEMBER(tremoloRateLed), Kind::Led, "groupBoxTremolo", "6,1 > h1/2", {}},
        {MEMBER(tremoloDepthDial), Kind::Dial, "groupBoxTremolo", "7,0", {}},
        {MEMBER(tremoloRateDial), Kind::Dial, "groupBoxTremolo", "7,1", {}},

        // "Modulation"
        {MEMBER(modOnOffCheckBox), Kind::Switch, "groupBoxModulation", "0,0 1x2", "On/Off"},
        {MEMBER(modTypeLabel), Kind::Caption, "groupBoxModulation", "1,0 1x2", "Type"},
        {MEMBER(modTypeComboBox), Kind::Combo, "groupBoxModulation", "2,0 1x2", {}},
        {MEMBER(modWaveLabel), Kind::Caption, "groupBoxModulation", "3,0", "Wave"},
        {MEMBER(modWaveComboBox), Kind::Combo, "groupBoxModulation", "4,0 1x2", {}},
        {MEMBER(modDryWetLabel), Kind::Heading, "groupBoxModulation", "5,0 1x2", "Dry/Wet"},
        {MEMBER(modDryWetDial), Kind::Dial, "groupBoxModulation", "6,0 1x2", {}},
        {MEMBER(modLfoPlot), Kind::LfoPlot, "groupBoxModulation", "7,0 1x2", {}},
        {MEMBER(modDepthLabel), Kind::Heading, "groupBoxModulation", "8,0", "Depth"},
        {MEMBER(modRateLabel), Kind::RightLabel, "groupBoxModulation", "8,1 > h0/2", "Rate"},
        {MEMBER(modRateLed), Kind::Led, "groupBoxModulation", "8,1 > h1/2", {}},
        {MEMBER(modDepthDial), Kind::Dial, "groupBoxModulation", "9,0", {}},
        {MEMBER(modRateDial), Kind::Dial, "groupBoxModulation", "9,1", {}},
        {MEMBER(modDelayLabel), Kind::Heading, "groupBoxModulation", "10,0", "Delay"},
        {MEMBER(modFeedbackLabel), Kind::Heading, "groupBoxModulation", "10,1", "Feedback"},
        {MEMBER(modDelayDial), Kind::Dial, "groupBoxModulation", "11,0", {}},
        {MEMBER(modFeedbackDial), Kind::Dial, "groupBoxModulation", "11,1", {}},

        // "Rotor"
        {MEMBER(modFastRateLabel), Kind::Heading, "groupBoxRotor", "0,0 1x2 > h0/2", "Fast rate"},
        {MEMBER(modFastRateLed), Kind::Led, "groupBoxRotor", "0,0 1x2 > h1/2", {}},
        {MEMBER(modFastRateDial), Kind::Dial, "groupBoxRotor", "1,0 1x2", {}},
        {MEMBER(modAccelerationTimeLabel), Kind::Heading, "groupBoxRotor", "2,0", "Acc"},
        {MEMBER(modBrakeTimeLabel), Kind::Heading, "groupBoxRotor", "2,1", "Brake"},
        {MEMBER(modAccelerationTimeDial), Kind::Dial, "groupBoxRotor", "3,0", {}},
        {MEMBER(modBrakeTimeDial), Kind::Dial, "groupBoxRotor", "3,1", {}},
        {MEMBER(modDirectivityLabel), Kind::Heading, "groupBoxRotor", "4,0", "Directivity"},
        {MEMBER(modMicAngleLabel), Kind::Heading, "groupBoxRotor", "4,1", "Mic\nAngle"},
        {MEMBER(modDirectovityDial), Kind::Dial, "groupBoxRotor", "5,0", {}},
        {MEMBER(modMicAngleDial), Kind::Dial, "groupBoxRotor", "5,1", {}},
        {MEMBER(modSlowFastCheckBox), Kind::Switch, "groupBoxRotor", "6,0 1x2", "Slow / Fast"},

        // "Delay"
        {MEMBER(delayOnOffCheckBox), Kind::Switch, "groupBox_9", "0,0 1x2", "On/Off"},
        {MEMBER(delayTypeLabel), Kind::Caption, "groupBox_9", "1,0 1x2", "Type"},
        {MEMBER(delayTypeComboBox), Kind::Combo, "groupBox_9", "2,0 1x2", {}},
        {MEMBER(delayCutoffLabel), Kind::Heading, "groupBox_9", "3,0", "Cutoff"},
        {MEMBER(delayTimeLabel), Kind::Heading, "groupBox_9", "3,1", "Time"},
        {MEMBER(delayCutoffDial), Kind::Dial, "groupBox_9", "4,0", {}},
        {MEMBER(delayTimeDial), Kind::Dial, "groupBox_9", "4,1", {}},
        {MEMBER(delayFeedbackLabel), Kind::Heading, "groupBox_9", "5,0", "Feedback"},
        {MEMBER(delayDampingLabel), Kind::Heading, "groupBox_9", "5,1", "Damping"},
        {MEMBER(delayFeedbackDial), Kind::Dial, "groupBox_9", "6,0", {}},
        {MEMBER(delayDampingDial), Kind::Dial, "groupBox_9", "6,1", {}},
        {MEMBER(delayLavelLabel), Kind::Heading, "groupBox_9", "7,0 1x2", "Level"},
        {MEMBER(delayLevelDial), Kind::Dial, "groupBox_9", "8,0 1x2", {}},

        // "Rotary"
        {MEMBER(feedToRotaryCheckBox), Kind::Switch, "groupBox_8", "0,0", "On/Off"},
        {MEMBER(editRotaryPushButton), Kind::Button, "groupBox_8", "1,0", "EDIT"},
    };
}

// One group box with its place on the page and the size of its grid. Controls refer to it by
// object name through their parent field.
struct Box
{
    QString object;
    Member member;
    QString title;
    // Counted from one, unlike position, so it is reduced by one before it indexes
    // GroupBoxesPerColumn or enters a placement string.
    int column;   // 1..7, left to right
    int position; // index in its column, top first
    // Counts empty rows as well: "Hq Distorsor" has 13 because its last control is in row 12,
    // although rows 3, 7 and 10 hold nothing.
    int rows;     // row count of its grid
    int columns;  // column count of its grid
};

// The group boxes, column by column; each column ends with its spacer.
QList<Box> insertPageGroupBoxes()
{
    // The number of boxes listed for a column must agree with GroupBoxesPerColumn, and positions
    // run from 0 without gaps. Column 5, for example, has positions 0 to 4 and the count 5.
    return {
        {MEMBER(groupBox_10), "Insert", 1, 0, 6, 1},
        {MEMBER(groupBox_14), "Hq Distorsor", 2, 0, 13, 2},
        {MEMBER(groupBox_3), "Slot 1", 3, 0, 1, 1},
        {MEMBER(groupBoxDistorsor), "Distorsor", 3, 1, 10, 2},
        {MEMBER(groupBoxCompressor), "Compressor", 3, 2, 7, 2},
        {MEMBER(groupBoxEq), "EQ", 4, 0, 14, 7},
        {MEMBER(groupBox_4), "Slot 2", 5, 0, 1, 1},
        {MEMBER(groupBoxWah), "Wah wah", 5, 1, 12, 2},
        {MEMBER(groupBoxTremolo), "Tremolo", 5, 2, 8, 2},
        {MEMBER(groupBoxModulation), "Modulation", 5, 3, 12, 2},
        {MEMBER(groupBoxRotor), "Rotor", 5, 4, 7, 2},
        {MEMBER(groupBox_9), "Delay", 6, 0, 9, 2},
        {MEMBER(groupBox_8), "Rotary", 7, 0, 2, 1},
    };
}

// Indexed by column number minus one. The entries add up to the 13 group boxes; each column's
// layout holds one item more, the spacer that closes it.
const int GroupBoxesPerColumn[] = {1, 1, 3, 1, 5, 1, 1};

// Appends the spacers of a layout and of the layouts nested in it, in item order. It does not
// enter widgets: the item of a group box has no layout of its own to offer, so the box's inner
// grid has to be passed in separately. The list is added to, not cleared, and the layouts keep
// ownership of the spacers.
void collectSpacers(QLayout *layout, QList<QSpacerItem *> &spacers)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QSpacerItem *s = item->spacerItem())
            spacers.append(s);
        else if (item->layout())
            collectSpacers(item->layout(), spacers);
    }
}

// Accepts null, which itemAt() returns for an index past the end, so a missing item fails the
// check instead of crashing the test.
bool isHorizontalSpacer(QLayoutItem *item)
{
    QSpacerItem *s = item ? item->spacerItem() : nullptr;
    // Both the size hint and the two policies count: 40 wide by 20 high, growing in width and
    // keeping to its minimum in height.
    return s && s->sizeHint() == QSize(40, 20)
        && s->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding
        && s->sizePolicy().verticalPolicy() == QSizePolicy::Minimum;
}

// The counterpart for the end of a column: hint and policies are swapped, so a horizontal spacer
// does not pass here, nor a vertical one in the function above.
bool isVerticalSpacer(QLayoutItem *item)
{
    QSpacerItem *s = item ? item->spacerItem() : nullptr;
    return s && s->sizeHint() == QSize(20, 40)
        && s->sizePolicy().horizontalPolicy() == QSizePolicy::Minimum
        && s->sizePolicy().verticalPolicy() == QSizePolicy::Expanding;
}

// Reads the text of the kinds that carry one, so that one comparison serves the whole table.
QString textOf(const QObject *o)
{
    if (auto *label = qobject_cast<const QLabel *>(o))
        return label->text();
    // The common base of check boxes and push buttons, so this branch covers both.
    if (auto *button = qobject_cast<const QAbstractButton *>(o))
        return button->text();
    // Dials, combo boxes, LEDs, plots and separators end here. The null string compares equal to
    // the {} of their table rows.
    return {};
}

// Marks every text asked for in the form's translation context.
class MarkingTranslator : public QTranslator
{
public:
    // Turns "Gain" into "<Gain>" when the lookup uses the context "ZorForm" and no disambiguation.
    // A text that was set without a lookup, or under another context, stays unmarked and shows up
    // in the comparison.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        // A null string means "no translation found", so Qt goes on and finally falls back to the
        // source text. A disambiguated lookup is refused as well, which makes a stray
        // disambiguation in the form visible.
        if (qstrcmp(context, "ZorForm") != 0 || (disambiguation && *disambiguation))
            return {};
        // The source text arrives as UTF-8 bytes. Line breaks inside it stay between the marks.
        return QLatin1Char('<') + QString::fromUtf8(sourceText) + QLatin1Char('>');
    }
    // A QTranslator that has loaded nothing reports itself as empty, and installTranslator()
    // returns false for such a translator. Without this override the test's check on that call
    // would fail.
    bool isEmpty() const override { return false; }
};

// Sets the form up on a window of type W and keeps both alive together.
template<typename W = QMainWindow>
struct Built
{
    // Declared before ui, so it is destroyed after it. The widgets belong to the window's object
    // tree and go with it; the pointers in ui are valid for as long as the Built object lives.
    std::unique_ptr<W> window = std::make_unique<W>();
    std::unique_ptr<Ui_ZorForm> ui = std::make_unique<Ui_ZorForm>();
    // The members are initialised before the constructor body runs, so both exist here, and a
    // finished declaration of a Built means a finished form. The window is not shown.
    Built() { setupZorForm(ui.get(), window.get()); }
};

} // namespace

// Placed outside the unnamed namespace because the macro specialises a template of Qt's own, and
// ahead of the test class because addColumn() and QFETCH need the declaration for both types.
Q_DECLARE_METATYPE(Member)
Q_DECLARE_METATYPE(Kind)

class TestZorFormInsert : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots in the order of declaration and feeds a test from the slot
    // of the same name ending in _data. Each test builds its own form, so none relies on what
    // another left behind.
    void pageIsARowOfSevenColumns();
    void groupBoxes_data();
    void groupBoxes();
    void controls_data();
    void controls();
    void nothingElseOnThePage();
    void countsOnThePage();
    void emptyRows_data();
    void emptyRows();
    void equaliserRowsAboveTheBands();
    void ledsStandBesideTheirLabels();
    void textsGoThroughTheFormsTranslationContext();
    void focusChainThroughThePage();
    void noControlOfThePageIsBoundByName();
};

// Walks from the outside in: tab, page grid, the row, then each column. The pointer checks have to
// precede the lines that use the pointers, since QVERIFY leaves the function on failure.
void TestZorFormInsert::pageIsARowOfSevenColumns()
{
    Built<> f;
    QWidget *page = f.ui->effectsTab;
    // Tab indexes start at zero, so this is the second tab. The translation test relies on the
    // same index.
    QCOMPARE(f.ui->centralTabWidget->widget(1), page);
    QCOMPARE(f.ui->centralTabWidget->tabText(1), QStringLiteral("Insert"));

    auto *pageGrid = qobject_cast<QGridLayout *>(page->layout());
    QVERIFY(pageGrid);
    // The grid is a mere shell: its single item is the row of columns, which is why every group
    // box's placement begins with "0,0".
    QCOMPARE(pageGrid->count(), 1);
    int r, c, rs, cs;
    pageGrid->getItemPosition(0, &r, &c, &rs, &cs);
    // Row, column, row span and column span go into one list, so a single comparison covers all
    // four: first cell, no span.
    QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({0, 0, 1, 1}));

    auto *row = qobject_cast<QHBoxLayout *>(pageGrid->itemAt(0)->layout());
    QVERIFY(row);
    // Seven columns and the horizontal spacer that closes the row.
    QCOMPARE(row->count(), 8);
    for (int i = 0; i < 7; ++i) {
        auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(i)->layout());
        QVERIFY2(column, qPrintable(QStringLiteral("column %1 is no vertical box").arg(i + 1)));
        // The group boxes and the closing spacer. For the third column, i is 2 and the count must
        // be 3 + 1 = 4.
        QCOMPARE(column->count(), GroupBoxesPerColumn[i] + 1);
        // Checks the type of the items only; which box stands where is the business of
        // groupBoxes().
        for (int j = 0; j < GroupBoxesPerColumn[i]; ++j)
            QVERIFY(qobject_cast<QGroupBox *>(column->itemAt(j)->widget()));
        QVERIFY2(isVerticalSpacer(column->itemAt(column->count() - 1)),
                 qPrintable(QStringLiteral("column %1 does not end with its spacer").arg(i + 1)));
    }
    // Index 7 follows the seven columns, so the spare width goes to the right of them.
    QVERIFY(isHorizontalSpacer(row->itemAt(7)));

    // The two boxes the window lays out anew after showing or hiding a slot.
    QCOMPARE(row->itemAt(2)->layout(), f.ui->verticalLayoutDistorsor);
    // The member pointer and the object name are set independently of each other, so the name gets
    // its own check. Index 2 of the row is the third column, with "Slot 1", and index 4 the fifth,
    // with "Slot 2".
    QCOMPARE(f.ui->verticalLayoutDistorsor->objectName(), QStringLiteral("verticalLayoutDistorsor"));
    QCOMPARE(row->itemAt(4)->layout(), f.ui->verticalLayoutModulation);
    QCOMPARE(f.ui->verticalLayoutModulation->objectName(), QStringLiteral("verticalLayoutModulation"));
}

// Makes one test row per group box, named after the object, so a failure names the box. The values
// must be streamed in the order and with the types of the columns added above them.
void TestZorFormInsert::groupBoxes_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    for (const Box &b : insertPageGroupBoxes()) {
        QTest::newRow(qPrintable(b.object)) << b.object << b.member << b.title << b.column
                                            << b.position << b.rows << b.columns;
    }
}

// Checks one box from three sides: the object found by name, the form's member and the table must
// agree. Then come its place in the page and the size and spacing of its grid.
void TestZorFormInsert::groupBoxes()
{
    QFETCH(QString, object);
    QFETCH(Member, member);
    QFETCH(QString, title);
    QFETCH(int, column);
    QFETCH(int, position);
    QFETCH(int, rows);
    QFETCH(int, columns);

    Built<> f;
    auto *box = f.window->findChild<QGroupBox *>(object);
    QVERIFY2(box, "no group box of that name");
    QCOMPARE(member.get(f.ui.get()), box);
    // Compares the exact class; a subclass would pass a qobject_cast but not this.
    QCOMPARE(box->metaObject()->className(), "QGroupBox");
    QCOMPARE(box->parentWidget(), f.ui->effectsTab);
    QCOMPARE(box->title(), title);
    // isVisible() would be false for everything, as the window is not shown. isHidden() tells
    // whether the box would stay hidden once its parent is shown.
    QVERIFY(!box->isHidden());
    QVERIFY(!box->isCheckable());

    // Builds the expected path from the page's grid through the row to the column. "Tremolo" has
    // column 5 and position 2, which gives "0,0 > h4/8 > v2/6": index 4 of the row's eight items,
    // then index 2 of five boxes plus a spacer.
    const QString where = QStringLiteral("0,0 > h%1/8 > v%2/%3")
                              .arg(column - 1)
                              .arg(position)
                              .arg(GroupBoxesPerColumn[column - 1] + 1);
    QCOMPARE(placementOf(box), where);

    // Its own grid, at the toolkit's default margins and spacing.
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    QVERIFY(grid);
    // A grid counts rows up to the last one in use, including empty ones in between, so a control
    // moved out of the last row changes this number.
    QCOMPARE(grid->rowCount(), rows);
    QCOMPARE(grid->columnCount(), columns);
    // The toolkit's margins differ between windows and the widgets in them.
    QWidget holder;
    // A second group box is set up as a child in the same way, to read the defaults from. The
    // holder owns it and it owns the grid, so everything goes when holder leaves scope.
    auto *probe = new QGroupBox(&holder);
    auto *defaults = new QGridLayout(probe);
    // Margins and spacing depend on the style in use, so fixed numbers here would tie the test to
    // one platform.
    QCOMPARE(grid->contentsMargins(), defaults->contentsMargins());
    QCOMPARE(grid->horizontalSpacing(), defaults->horizontalSpacing());
    QCOMPARE(grid->verticalSpacing(), defaults->verticalSpacing());
}

// Makes one test row per control. Object names must be unique in the table, as they also name the
// rows.
void TestZorFormInsert::controls_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<Member>("member");
    // This column and the Member column depend on the meta-type declarations above the class.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("placement");
    QTest::addColumn<QString>("text");
    for (const Control &c : insertPageControls()) {
        QTest::newRow(qPrintable(c.object))
            << c.object << c.member << c.kind << c.parent << c.placement << c.text;
    }
}

// First checks what holds for every kind, from identity and class to place and text, then the
// properties that belong to the row's kind. The form is built afresh for each row.
void TestZorFormInsert::controls()
{
    QFETCH(QString, object);
    QFETCH(Member, member);
    QFETCH(Kind, kind);
    QFETCH(QString, parent);
    QFETCH(QString, placement);
    QFETCH(QString, text);

    Built<> f;
    const QList<QWidget *> found = f.window->findChildren<QWidget *>(object);
    // Asks for all matches instead of the first, so a second widget of the same name anywhere in
    // the window is noticed too.
    QCOMPARE(found.size(), 1);
    QWidget *w = found.first();
    QCOMPARE(member.get(f.ui.get()), w);
    // The name must match exactly, so a subclass in place of the expected class fails. It also
    // makes the unchecked casts in the switch below sound, since the class is known by then.
    QCOMPARE(w->metaObject()->className(), classOf(kind));
    QVERIFY(w->parentWidget());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // The group box itself must sit directly on the page, with no widget in between.
    QCOMPARE(w->parentWidget()->parentWidget(), f.ui->effectsTab);
    QCOMPARE(placementOf(w), placement);
    QCOMPARE(textOf(w), text);
    QVERIFY(!w->isHidden());
    QVERIFY(w->isEnabled());

    // Qt's default maximum size. Comparing against it shows that the form sets no upper limit.
    const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without a default label, a compiler can warn when a new kind has no case here. The braces
    // around some cases give their local variables a scope of their own.
    switch (kind) {
    case Kind::Dial: {
        auto *dial = qobject_cast<QMyDial *>(w);
        QVERIFY(dial);
        QCOMPARE(dial->minimumSize(), QSize(50, 50));
        QCOMPARE(dial->maximumSize(), unlimited);
        QCOMPARE(dial->focusPolicy(), Qt::WheelFocus);
        // The form is set up on a plain QMainWindow here, which hands out no ids, so the value
        // must still be -1.
        QCOMPARE(dial->id(), -1);
        break;
    }
    case Kind::Heading:
        QCOMPARE(qobject_cast<QLabel *>(w)->alignment(), Qt::AlignCenter);
        break;
    case Kind::Caption:
        // Compared with a fresh label instead of a fixed flag, so the check means "left untouched
        // by the form".
        QCOMPARE(qobject_cast<QLabel *>(w)->alignment(), QLabel().alignment());
        break;
    case Kind::RightLabel:
        QCOMPARE(qobject_cast<QLabel *>(w)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Kind::Switch:
        // The form must leave a switch off and with two states.
        QVERIFY(!qobject_cast<QCheckBox *>(w)->isChecked());
        QVERIFY(!qobject_cast<QCheckBox *>(w)->isTristate());
        break;
    case Kind::Combo:
        // Items come from the window.
        QCOMPARE(qobject_cast<QComboBox *>(w)->count(), 0);
        break;
    case Kind::Led:
        // Equal minimum and maximum fix the size, so the LED does not stretch inside its box next
        // to the label.
        QCOMPARE(w->minimumSize(), QSize(12, 12));
        QCOMPARE(w->maximumSize(), QSize(12, 12));
        break;
    case Kind::LfoPlot:
        QCOMPARE(w->minimumSize(), QSize(50, 50));
        QCOMPARE(w->maximumSize(), unlimited);
        break;
    case Kind::Separator: {
        auto *line = qobject_cast<QFrame *>(w);
        QCOMPARE(line->frameShape(), QFrame::VLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
        // Just the width is fixed from below; the height follows from the eight rows the line
        // spans.
        QCOMPARE(line->minimumWidth(), 10);
        break;
    }
    case Kind::Button:
        // The buttons trigger something and must not stay pressed.
        QVERIFY(!qobject_cast<QPushButton *>(w)->isCheckable());
        break;
    case Kind::EqPlot:
        QCOMPARE(w->minimumSize(), QSize(50, 200));
        QCOMPARE(w->maximumSize(), unlimited);
        break;
    }
}

// Closes the gap left by the table tests, which look at listed names only: the names on the page
// and the names in the two tables must be the same set. A set hides duplicates, but the check for
// a single match in controls() and the totals in countsOnThePage() catch those.
void TestZorFormInsert::nothingElseOnThePage()
{
    Built<> f;
    QSet<QString> expected;
    for (const Control &c : insertPageControls())
        expected.insert(c.object);
    for (const Box &b : insertPageGroupBoxes())
        expected.insert(b.object);

    QSet<QString> found;
    // The search goes through all levels, so it meets the group boxes as well as the controls
    // inside them.
    for (QWidget *w : f.ui->effectsTab->findChildren<QWidget *>()) {
        // An unnamed widget fails at once and is reported by class, because in the sets it would
        // appear as nothing more than an empty name.
        QVERIFY2(!w->objectName().isEmpty(),
                 qPrintable(QStringLiteral("a %1 without a name").arg(w->metaObject()->className())));
        // The plot's own inner widgets are not the form's.
        if (w->parentWidget() == f.ui->parametricEqPlot)
            continue;
        found.insert(w->objectName());
    }
    // The two differences are compared one after the other, so a failure shows which way it went:
    // first widgets the tables do not list, then listed ones the page lacks.
    QCOMPARE(found - expected, QSet<QString>());
    QCOMPARE(expected - found, QSet<QString>());
}

// Counts widgets and layouts by class. This catches layouts that have no row in any table, and it
// is a second check on the tables' completeness.
void TestZorFormInsert::countsOnThePage()
{
    Built<> f;
    QHash<QString, int> counts;
    // Layouts are QObjects but not widgets, so the search has to ask for QObject.
    for (QObject *o : f.ui->effectsTab->findChildren<QObject *>()) {
        if (qobject_cast<QWidget *>(o) && static_cast<QWidget *>(o)->parentWidget() == f.ui->parametricEqPlot)
            continue;
        // Leaves out helper objects that are neither widget nor layout and may vary with the
        // toolkit.
        if (qobject_cast<QWidget *>(o) || qobject_cast<QLayout *>(o))
            ++counts[QString::fromLatin1(o->metaObject()->className())];
    }
    // The numbers follow from the tables. The dials, for example, are 2 + 4 + 4 + 5 + 12 + 6 + 2 +
    // 5 + 5 + 5 = 50, taken box by box from "Insert" to "Delay", leaving out the boxes without
    // dials. Labels of all three alignments are counted together as QLabel.
    const QHash<QString, int> expected = {
        {"QMyDial", 50},
        {"QLabel", 64},
        {"QComboBox", 16},
        {"QCheckBox", 11},
        {"QMyLed", 4},
        {"QMyLfoPlot", 3},
        {"QPushButton", 3},
        {"QFrame", 3},
        {"QMyParametricEqPlot", 1},
        {"QGroupBox", 13},
        // the page's grid and the thirteen group boxes' grids
        {"QGridLayout", 14},
        // the row of columns, the two rows of the equaliser, the four LED rows
        {"QHBoxLayout", 7},
        {"QVBoxLayout", 7},
    };
    // Comparing the whole tables also fails on a class that is not expected at all.
    QCOMPARE(counts, expected);

    // Eight close the row and its columns, two stand in the equaliser's rows.
    QList<QSpacerItem *> spacers;
    collectSpacers(f.ui->effectsTab->layout(), spacers);
    // Seven vertical ones at the ends of the columns and one horizontal one at the end of the row.
    // The walk stopped at the group boxes, so their inside is still to come.
    QCOMPARE(spacers.size(), 8);
    for (QGroupBox *box : f.ui->effectsTab->findChildren<QGroupBox *>())
        collectSpacers(box->layout(), spacers);
    // The list goes on growing, so 10 is the sum: the earlier eight plus the two found inside the
    // group boxes.
    QCOMPARE(spacers.size(), 10);
}

// Lists the gaps in the grids, which no control's placement reveals. A fromColumn of 0 asks for a
// wholly empty row, 1 for a row whose first cell may be in use.
void TestZorFormInsert::emptyRows_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("fromColumn");
    QTest::newRow("Hq Distorsor row 3") << "groupBox_14" << 3 << 0;
    QTest::newRow("Hq Distorsor row 7") << "groupBox_14" << 7 << 0;
    QTest::newRow("Hq Distorsor row 10") << "groupBox_14" << 10 << 0;
    QTest::newRow("Distorsor row 2") << "groupBoxDistorsor" << 2 << 0;
    QTest::newRow("EQ row 0") << "groupBoxEq" << 0 << 0;
    QTest::newRow("EQ row 2") << "groupBoxEq" << 2 << 0;
    QTest::newRow("EQ row 3") << "groupBoxEq" << 3 << 0;
    // Beside the captions that do not span both columns.
    QTest::newRow("Distorsor row 1, column 1") << "groupBoxDistorsor" << 1 << 1;
    // The "Boost" switch takes one cell here, while its neighbours in the rows above and below
    // span two.
    QTest::newRow("Hq Distorsor row 4, column 1") << "groupBox_14" << 4 << 1;
    // The "Wave" caption takes column 0 alone, unlike "Type" and the combo boxes of the same box.
    QTest::newRow("Modulation row 3, column 1") << "groupBoxModulation" << 3 << 1;
}

// Nothing in the grid reaches into the row at or right of fromColumn.
void TestZorFormInsert::emptyRows()
{
    QFETCH(QString, box);
    QFETCH(int, row);
    QFETCH(int, fromColumn);

    Built<> f;
    auto *group = f.window->findChild<QGroupBox *>(box);
    QVERIFY(group);
    auto *grid = qobject_cast<QGridLayout *>(group->layout());
    QVERIFY(grid);
    // Looks at every item of the grid, not just at those starting in the row, because an item from
    // further up may span into it.
    for (int i = 0; i < grid->count(); ++i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        // An item covers rows r to r + rs - 1. One at row 6 with a span of 8 covers 6 to 13, so it
        // counts for row 13 but not for row 14.
        const bool coversRow = r <= row && row < r + rs;
        // c + cs - 1 is the item's last column. A caption at column 0 without a span ends at 0 and
        // leaves column 1 free; with a span of two it would end at 1 and fail. With fromColumn 0
        // the condition holds for any item.
        const bool coversColumn = c + cs - 1 >= fromColumn;
        QVERIFY2(!(coversRow && coversColumn),
                 qPrintable(QStringLiteral("item %1 at %2,%3 (%4x%5) fills the row")
                                .arg(i).arg(r).arg(c).arg(rs).arg(cs)));
    }
}

// Checks what single placements cannot show: the spacers in the two rows, the order of items
// around them, and how the separators line up with the bands.
void TestZorFormInsert::equaliserRowsAboveTheBands()
{
    Built<> f;
    auto *grid = qobject_cast<QGridLayout *>(f.ui->groupBoxEq->layout());
    QVERIFY(grid);

    // Returns the horizontal box of the first item that starts in the row, or null if there is no
    // such item or it is something else. This is enough for rows 1 and 5, where one box spans all
    // seven columns.
    auto boxAt = [grid](int row) -> QHBoxLayout * {
        for (int i = 0; i < grid->count(); ++i) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            if (r == row)
                return qobject_cast<QHBoxLayout *>(grid->itemAt(i)->layout());
        }
        return nullptr;
    };
    // The on/off row: switch, expanding spacer, EDIT; the reset row: expanding
    // spacer, RESET.
    QHBoxLayout *top = boxAt(1);
    // Must come first, as boxAt() may have returned null.
    QVERIFY(top);
    QCOMPARE(top->count(), 3);
    QCOMPARE(top->itemAt(0)->widget(), f.ui->eqOnOffCheckBox);
    // The spacer takes the spare width, which pushes the switch to the left edge and EDIT to the
    // right.
    QVERIFY(isHorizontalSpacer(top->itemAt(1)));
    QCOMPARE(top->itemAt(2)->widget(), f.ui->eqEditButton);

    QHBoxLayout *reset = boxAt(5);
    QVERIFY(reset);
    QCOMPARE(reset->count(), 2);
    // With the spacer in front, RESET stands at the right edge, below EDIT.
    QVERIFY(isHorizontalSpacer(reset->itemAt(0)));
    QCOMPARE(reset->itemAt(1)->widget(), f.ui->eqResetButton);

    // The separators stand between the band columns and cover exactly the
    // band rows 6 to 13.
    const QList<QFrame *> lines = {f.ui->line_5, f.ui->line_7, f.ui->line_8};
    for (int k = 0; k < lines.size(); ++k) {
        int r, c, rs, cs;
        grid->getItemPosition(grid->indexOf(lines.at(k)), &r, &c, &rs, &cs);
        // The bands take the even columns 0, 2, 4 and 6, so the lines must be in 1, 3 and 5. The
        // list above has to keep this left-to-right order.
        QCOMPARE(c, 2 * k + 1);
        QCOMPARE(r, 6);
        // The last row covered: 6 + 8 - 1 = 13, the row of the Q dials.
        QCOMPARE(r + rs - 1, 13);
    }
}

// Searches the layouts themselves for the box that holds each LED, independently of the placement
// strings.
void TestZorFormInsert::ledsStandBesideTheirLabels()
{
    Built<> f;
    const QList<QPair<QWidget *, QLabel *>> pairs = {
        {f.ui->wahLfoRateLed, f.ui->wahLfoRateLabel},
        {f.ui->tremoloRateLed, f.ui->tremoloRateLabel},
        {f.ui->modRateLed, f.ui->modRateLabel},
        {f.ui->modFastRateLed, f.ui->modFastRateLabel},
    };
    for (const auto &pair : pairs) {
        QWidget *led = pair.first;
        QLabel *label = pair.second;
        // Same horizontal box, the label first; the form leaves the LEDs shown.
        QLayout *box = nullptr;
        // A std::function, because the lambda calls itself through the captured name, which a
        // plain auto variable would not allow.
        std::function<bool(QLayout *)> find = [&](QLayout *l) {
            for (int i = 0; i < l->count(); ++i) {
                if (QLayout *inner = l->itemAt(i)->layout()) {
                    // indexOf() looks at the direct items of a layout alone. Testing each nested
                    // layout before going deeper therefore yields the very box that contains the
                    // LED.
                    if (inner->indexOf(led) >= 0) {
                        box = inner;
                        return true;
                    }
                    if (find(inner))
                        return true;
                }
            }
            return false;
        };
        // The search starts at the group box's grid but examines nested layouts only, so an LED
        // placed straight into a cell is not found and fails here. Past this line box is not null.
        QVERIFY(find(led->parentWidget()->layout()));
        QVERIFY(qobject_cast<QHBoxLayout *>(box));
        // Exactly two items, so nothing, not even a spacer, stands between or around label and
        // LED.
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->indexOf(label), 0);
        QCOMPARE(box->indexOf(led), 1);
        QVERIFY(!led->isHidden());
    }
    // Only the modulation's rate label is right-aligned.
    QCOMPARE(f.ui->modRateLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(f.ui->wahLfoRateLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(f.ui->tremoloRateLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(f.ui->modFastRateLabel->alignment(), Qt::AlignCenter);
}

// Builds the form while a marking translator is active and expects the marks around every text the
// tables list.
void TestZorFormInsert::textsGoThroughTheFormsTranslationContext()
{
    MarkingTranslator translator;
    // Has to precede the construction of the form, because the texts are looked up during its
    // set-up.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    Built<> f;
    // Taken out again before the first check on the form, as a failing check returns at once and
    // later tests expect unmarked texts. The finished widgets keep the texts they were given.
    QCoreApplication::removeTranslator(&translator);

    for (const Control &c : insertPageControls()) {
        if (c.text.isEmpty())
            continue;
        QWidget *w = f.window->findChild<QWidget *>(c.object);
        QVERIFY(w);
        // The marks must enclose the whole text: "LFO\nAmount" has to arrive as one lookup, not as
        // two marked lines.
        QCOMPARE(textOf(w), QLatin1Char('<') + c.text + QLatin1Char('>'));
    }
    for (const Box &b : insertPageGroupBoxes()) {
        auto *box = f.window->findChild<QGroupBox *>(b.object);
        QVERIFY(box);
        QCOMPARE(box->title(), QLatin1Char('<') + b.title + QLatin1Char('>'));
    }
    // The tab title is a property of the tab widget and in neither table, so it is checked on its
    // own.
    QCOMPARE(f.ui->centralTabWidget->tabText(1), QStringLiteral("<Insert>"));
}

// The page's controls take two runs of the window's focus chain: gain, level
// and the effect blocks first, the chain's own controls later. Between them
// the chain visits other pages.
void TestZorFormInsert::focusChainThroughThePage()
{
    // The order is that of the focus chain, not of the columns on the page: the compressor comes
    // before the distorsor, and the HQ distorsor after both. The 71 names here and the 9 below
    // make 80, matching the 50 dials, 16 combo boxes, 11 check boxes and 3 buttons of the page.
    const QStringList effects = {
        "insertGainDial", "insertLevelDial",
        // compressor
        "compressorOnOffCheckBox", "compressorAttackDial", "compressorReleaseDial",
        "compressorRatioDial", "compressorThresholdDial", "compressorMakeUpGainDial",
        // distorsor
        "distorsorOnOffCheckBox", "distorsorTypeComboBox", "distorsorDriveDial",
        "distorsorBrightInDial", "distorsorBrightOutDial", "distorsorLevelDial",
        // HQ distorsor
        "hqDistorsorCheckBox", "hqDistorsorTypeComboBox", "hqDistorsorBoostCheckBox",
        "hqDistorsorDriveDial", "hqDistorsorBiasDial", "hqDistorsorBrightnessDial",
        "hqDistorsorLevelDial",
        // equaliser bands
        "eqLowBandComboBox", "eqLowBandGainDial", "eqLowBandFreqDial", "eqLowBandQDial",
        "eqMidLowBandComboBox", "eqMidLowBandGainDial", "eqMidLowBandFreqDial", "eqMidLowBandQDial",
        "eqMidHighBandComboBox", "eqMidHighBandGainDial", "eqMidHighBandFreqDial",
        "eqMidHighBandQDial",
        "eqHighBandComboBox", "eqHighBandGainDial", "eqHighBandFreqDial", "eqHighBandQDial",
        // modulation with the rotor
        "modOnOffCheckBox", "modTypeComboBox", "modWaveComboBox", "modDryWetDial", "modDepthDial",
        "modRateDial", "modDelayDial", "modFeedbackDial", "modFastRateDial",
        "modAccelerationTimeDial", "modBrakeTimeDial", "modDirectovityDial", "modMicAngleDial",
        // wah
        "wahOnOffCheckBox", "wahTypeComboBox", "wahFilterComboBox", "wahFreqDial",
        "wahResonanceDial", "wahSensitivityDial", "wahDecayDial", "wahLfoAmountDial",
        "wahLfoRateDial",
        // tremolo
        "tremoloOnOffCheckBox", "tremoloTypeComboBox", "tremoloShapeComboBox", "tremoloDepthDial",
        "tremoloRateDial",
        // delay
        "delayOnOffCheckBox", "delayTypeComboBox", "delayCutoffDial", "delayTimeDial",
        "delayFeedbackDial", "delayDampingDial", "delayLevelDial",
    };
    const QStringList chainControls = {
        "insertConfigurationComboBox", "insertSlot1ComboBox", "eqOnOffCheckBox", "eqEditButton",
        "eqResetButton", "insertSlot2ComboBox", "modSlowFastCheckBox", "editRotaryPushButton",
        "feedToRotaryCheckBox",
    };
    // Joined in this order because the walk below must meet the names in exactly this sequence.
    const QStringList both = effects + chainControls;

    Built<> f;
    // Every control of the page that can take focus is in one of the runs;
    // the equaliser plot keeps its place by creation.
    QSet<QString> focusable;
    // Labels and other widgets with the policy NoFocus drop out here, so they need no entry in the
    // lists.
    for (QWidget *w : f.ui->effectsTab->findChildren<QWidget *>()) {
        if (w->focusPolicy() != Qt::NoFocus && w != f.ui->parametricEqPlot
            && w->parentWidget() != f.ui->parametricEqPlot)
            focusable.insert(w->objectName());
    }
    // One direction is enough: a listed name that is missing from the chain shows up when met is
    // compared with both.
    QCOMPARE(focusable - QSet<QString>(both.cbegin(), both.cend()), QSet<QString>());

    QWidget *first = f.ui->insertGainDial;
    QStringList met;
    QStringList between;
    QWidget *w = first;
    // The chain is a ring, so the walk ends when it is back at the gain dial. The condition stands
    // at the end because it starts there too.
    do {
        // Widgets outside the lists are passed over, so the comparison covers relative order, not
        // direct neighbours. While met holds exactly the 71 effects, the branch below records
        // focusable widgets on other pages of the same window. The first chain control raises the
        // size to 72 and ends the recording.
        if (both.contains(w->objectName()) && !met.contains(w->objectName()))
            met.append(w->objectName());
        else if (met.size() == effects.size() && w->window() == f.window.get()
                 && !f.ui->effectsTab->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            between.append(w->objectName());
        // This ring also contains widgets that take no focus, which is why the branch above asks
        // for the focus policy.
        w = w->nextInFocusChain();
    } while (w && w != first);
    // Comes before the check on between, whose contents mean something only if the first run was
    // complete and in order.
    QCOMPARE(met, both);
    // The Edit page's part controls come between the two runs.
    QVERIFY2(between.contains(QStringLiteral("colorComboBox")), qPrintable(between.join(' ')));
}

// The window's by-name slots belong to test controls elsewhere in the form;
// nothing on this page may take one of their names or fire one of them.
void TestZorFormInsert::noControlOfThePageIsBoundByName()
{
    // Set up on StandInWindow instead of the plain main window, because the last check reads its
    // totalCalls().
    Built<StandInWindow> f;
    QWidget *page = f.ui->effectsTab;
    for (const char *name : {"hqDist2DriveDial", "hqDist2OnBtn", "hqDist2OffBtn", "insertOffRadioBtn",
                             "insert1RadioBtn", "insert2RadioBtn", "secondRevLevelDial",
                             "secondRevSendDial"}) {
        // Searches for any QObject, so a layout or another non-widget of that name would be found
        // as well.
        QVERIFY2(!page->findChild<QObject *>(QLatin1String(name)), name);
    }

    // The signals are emitted directly, without changing the button's state, so each one fires
    // whatever state the button is in.
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        emit button->clicked(false);
        emit button->toggled(true);
        emit button->pressed();
        emit button->released();
    }
    for (QMyDial *dial : page->findChildren<QMyDial *>()) {
        emit dial->sliderPressed();
        // setValue() emits valueChanged() only on a real change, hence the step of one. It is
        // limited to the dial's range, so it needs a dial that is below its maximum.
        dial->setValue(dial->value() + 1);
        emit dial->sliderReleased();
    }
    for (QComboBox *combo : page->findChildren<QComboBox *>()) {
        // The form leaves the combo boxes empty. The first item makes index 0 valid and moves the
        // current index from -1 to 0, so the change signal is emitted too, before activated() is
        // sent by hand.
        combo->addItem(QStringLiteral("x"));
        emit combo->activated(0);
    }
    // One total for all the signals above: if any of them had reached a counted slot, it would be
    // above zero.
    QCOMPARE(f.window->totalCalls(), 0);
}

// Supplies main() with an application object, which the widgets need. The moc file included after
// it carries the meta-object code for the test class, as the class is declared in a source file
// and not in a header.
QTEST_MAIN(TestZorFormInsert)
#include "tst_zorforminsert.moc"
