// The "Edit" page of the main window's form: group boxes, layouts, every
// control with its class, parent, cell, fixed properties and text.

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QtTest>

#include <functional>
#include <memory>

#include "pageprobes.h"
#include "standinwindow.h"
#include "zorformui.h"

namespace {

using PageProbes::placementOf;

// One expected widget of the page, held as text so that a table row can be compared with what the
// built form reports. Several tests walk the same list of these, so a control added to the form
// needs a row here before pageHoldsNothingElse passes again.
struct Control
{
    // The object name is the key that ties the tables together: pageSizes and pageTexts are looked
    // up by it, and Built::find uses it to reach the widget. It must be unique, because a lookup
    // by name returns a single widget.
    QString object;
    // Compared with the exact name from the meta-object, so a subclass does not pass for its base
    // class. freshOf also picks the default widget by this string.
    QString className;
    QString parent;
    // The path from the parent's grid down to the widget, as placementOf writes it. A grid step is
    // "row,column", with "RxC" added when it spans more than one cell; a box step is v or h, then
    // index/count. So "0,1 > v0/4 > h2/4" is grid cell 0,1, then the first of four items in a
    // vertical box, then the third of four in a horizontal one. Spacers count as items.
    QString placement;
};

// Every widget of the page, from the page's tables.
QList<Control> pageControls()
{
    // The list comes to 134 controls: 26 families of three, added through perPart, and 56 single
    // ones. countsByClass and perPartFamiliesAreMembers state these numbers on their own, so a
    // change here has to be carried there too.
    QList<Control> c;
    auto add = [&](const QString &o, const QString &cls, const QString &parent, const QString &p) {
        c.append({o, cls, parent, p});
    };
    // Adds a family of three controls numbered 1 to 3. The number fills %1 wherever it stands in
    // the pattern, as in volDial1 or voice1Button, and the placement function is called with the
    // same number to give each part its own cell.
    auto perPart = [&](const QString &pattern, const QString &cls, const QString &parent,
                       const std::function<QString(int)> &placement) {
        for (int n = 1; n <= 3; ++n)
            add(pattern.arg(n), cls, parent, placement(n));
    };
    const QString inRow = QStringLiteral("%1,%2");
    // For boxes whose grid has one row per part. Row 0 holds the headings, so part n sits in row
    // n: row(5) called with 2 gives "2,5". The inner lambda captures by value, so it keeps its own
    // copies of the column and the pattern after the outer call has returned.
    auto row = [&](int column) { return [=](int n) { return inRow.arg(n).arg(column); }; };

    // The group boxes, on the page.
    add("groupBox_12", "QGroupBox", "editTab", "0,1 > v0/4 > h0/4");
    // The last number counts every item in the row, including the spacer at its end. That is why
    // three group boxes stand in a row of 4 here, six in a row of 7 below, and one in a row of 2.
    // Adding a group box changes the count in each row entry beside it, and rowLengths in
    // pageLayout.
    add("groupBox_13", "QGroupBox", "editTab", "0,1 > v0/4 > h1/4");
    add("groupBox_11", "QGroupBox", "editTab", "0,1 > v0/4 > h2/4");
    add("groupBoxParameters", "QGroupBox", "editTab", "0,1 > v1/4 > h0/7");
    add("groupBox_16", "QGroupBox", "editTab", "0,1 > v1/4 > h1/7");
    add("groupBoxAdsr", "QGroupBox", "editTab", "0,1 > v1/4 > h2/7");
    add("groupBoxFilter", "QGroupBox", "editTab", "0,1 > v1/4 > h3/7");
    add("groupBox_15", "QGroupBox", "editTab", "0,1 > v1/4 > h4/7");
    add("groupBoxEffectSends", "QGroupBox", "editTab", "0,1 > v1/4 > h5/7");
    add("groupBox_5", "QGroupBox", "editTab", "0,1 > v2/4 > h0/2");

    // Voices
    add("label_7", "QLabel", "groupBox_12", "0,0");
    // Separators span two rows in this box because all three parts share row 1, stacked in a
    // vertical box. In groupBoxParameters each part has a grid row of its own, so the separators
    // there start at row 1 and span three.
    add("line", "QFrame", "groupBox_12", "0,1 2x1");
    add("label_8", "QLabel", "groupBox_12", "0,2");
    add("line_18", "QFrame", "groupBox_12", "0,3 2x1");
    add("label_25", "QLabel", "groupBox_12", "0,4");
    // For columns where each part is wrapped in a horizontal box of its own inside the cell's
    // vertical box. Parts count from 1 and box items from 0, hence n - 1: ownBoxIn("1,2") called
    // with 3 gives "1,2 > v2/3 > h0/1".
    auto ownBoxIn = [](const QString &cell) {
        return [=](int n) { return QStringLiteral("%1 > v%2/3 > h0/1").arg(cell).arg(n - 1); };
    };
    perPart("enableCheckBox%1", "QCheckBox", "groupBox_12", ownBoxIn("1,0"));
    perPart("voice%1Button", "QPushButton", "groupBox_12", ownBoxIn("1,2"));
    perPart("sustainCheckBox%1", "QCheckBox", "groupBox_12", ownBoxIn("1,4"));

    // Ranges: one small grid per part in each column's vertical box.
    add("label_13", "QLabel", "groupBox_13", "0,0");
    add("line_6", "QFrame", "groupBox_13", "0,1 2x1");
    add("label_15", "QLabel", "groupBox_13", "0,2");
    // Like ownBoxIn, but each part's item in the vertical box is a small grid, and the last step
    // is a cell of that grid. partGrid("1,2", "1,0 1x2") called with 2 gives "1,2 > v1/3 > 1,0
    // 1x2": the velocity slider of part 2 lies under both of its line edits.
    auto partGrid = [](const QString &column, const QString &cell) {
        return [=](int n) { return QStringLiteral("%1 > v%2/3 > %3").arg(column).arg(n - 1).arg(cell); };
    };
    perPart("rangeLowLineEdit%1", "QLineEdit", "groupBox_13", partGrid("1,0", "0,0"));
    perPart("rangeKeyboard%1", "QMyKeyboard", "groupBox_13", partGrid("1,0", "0,1"));
    perPart("rangeHighLineEdit%1", "QLineEdit", "groupBox_13", partGrid("1,0", "0,2"));
    perPart("rangeSlider%1", "QMyRangeSlider", "groupBox_13", partGrid("1,0", "1,1"));
    perPart("veloLowLineEdit%1", "QLineEdit", "groupBox_13", partGrid("1,2", "0,0"));
    perPart("veloHighLineEdit%1", "QLineEdit", "groupBox_13", partGrid("1,2", "0,1"));
    perPart("veloRangeSlider%1", "QMyRangeSlider", "groupBox_13", partGrid("1,2", "1,0 1x2"));

    // Morphing
    add("label_67", "QLabel", "groupBox_11", "0,0");
    add("label_66", "QLabel", "groupBox_11", "0,1");
    add("line_19", "QFrame", "groupBox_11", "0,2 2x1");
    add("label_62", "QLabel", "groupBox_11", "0,3");
    add("morphingOnOffCheckBox", "QCheckBox", "groupBox_11", "1,0 > v0/1");
    perPart("voice%1MorphingComboBox", "QComboBox", "groupBox_11", ownBoxIn("1,1"));
    add("morphingModWheelCheckBox", "QCheckBox", "groupBox_11", "1,3 > v0/4");
    add("morphingSustainToggleCheckBox", "QCheckBox", "groupBox_11", "1,3 > v1/4");
    add("morphingSustainCheckBox", "QCheckBox", "groupBox_11", "1,3 > v2/4");
    add("morphingAftertouchCheckBox", "QCheckBox", "groupBox_11", "1,3 > v3/4");

    // Params
    add("label_9", "QLabel", "groupBoxParameters", "0,5");
    add("label_10", "QLabel", "groupBoxParameters", "0,7");
    add("label_11", "QLabel", "groupBoxParameters", "0,8");
    add("label_12", "QLabel", "groupBoxParameters", "0,10");
    perPart("volDial%1", "QMyDial", "groupBoxParameters", row(5));
    perPart("shiftDial%1", "QMyDial", "groupBoxParameters", row(7));
    perPart("tuneDial%1", "QMyDial", "groupBoxParameters", row(8));
    perPart("panDial%1", "QMyDial", "groupBoxParameters", row(10));
    add("line_2", "QFrame", "groupBoxParameters", "1,6 3x1");
    add("line_3", "QFrame", "groupBoxParameters", "1,9 3x1");
    add("line_17", "QFrame", "groupBoxParameters", "1,11 3x1");

    // Modulation
    add("label_63", "QLabel", "groupBox_16", "0,1");
    perPart("modulationComboBox%1", "QComboBox", "groupBox_16", row(1));
    // Three plain, empty widgets in column 0, one beside each modulation combo box. pageSizes
    // gives them a minimum height of 50, which keeps each of these rows at least that high.
    add("widget", "QWidget", "groupBox_16", "1,0");
    add("widget_2", "QWidget", "groupBox_16", "2,0");
    add("widget_3", "QWidget", "groupBox_16", "3,0");

    // ADR
    add("label_3", "QLabel", "groupBoxAdsr", "0,0");
    add("label_4", "QLabel", "groupBoxAdsr", "0,1");
    add("label_6", "QLabel", "groupBoxAdsr", "0,3");
    perPart("attackDial%1", "QMyDial", "groupBoxAdsr", row(0));
    perPart("decayDial%1", "QMyDial", "groupBoxAdsr", row(1));
    perPart("releaseDial%1", "QMyDial", "groupBoxAdsr", row(3));
    perPart("adrWidget%1", "QMyAdsrPlot", "groupBoxAdsr", row(4));

    // Filter
    add("label_14", "QLabel", "groupBoxFilter", "0,0");
    add("label_5", "QLabel", "groupBoxFilter", "0,2");
    add("label_16", "QLabel", "groupBoxFilter", "0,4");
    perPart("cutOffDial%1", "QMyDial", "groupBoxFilter", row(0));
    perPart("resoDial%1", "QMyDial", "groupBoxFilter", row(2));
    perPart("dynFiltDial%1", "QMyDial", "groupBoxFilter", row(4));

    // Efx
    add("label_2", "QLabel", "groupBox_15", "0,0");
    add("label", "QLabel", "groupBox_15", "0,1");
    perPart("chorusSendDial%1", "QMyDial", "groupBox_15", row(0));
    perPart("reverbSendDial%1", "QMyDial", "groupBox_15", row(1));
    add("reverbChorusEditButton", "QPushButton", "groupBox_15", "1,2");

    // Insert Efx
    add("label_92", "QLabel", "groupBoxEffectSends", "0,0");
    add("label_17", "QLabel", "groupBoxEffectSends", "0,1");
    add("label_18", "QLabel", "groupBoxEffectSends", "0,2");
    perPart("insertCheckBox%1", "QCheckBox", "groupBoxEffectSends", row(0));
    add("insertChorusDial", "QMyDial", "groupBoxEffectSends", "1,1");
    add("insertReverbDial", "QMyDial", "groupBoxEffectSends", "1,2");
    add("editEfxPushButton", "QPushButton", "groupBoxEffectSends", "1,3");

    // Other
    add("label_19", "QLabel", "groupBox_5", "0,0");
    add("colorLabel", "QLabel", "groupBox_5", "0,1");
    add("colorComboBox", "QComboBox", "groupBox_5", "2,0 1x2");
    return c;
}

// A fresh widget of a class, for the defaults the form leaves alone.
std::unique_ptr<QWidget> freshOf(const QString &className)
{
    // The names must match those in pageControls exactly. A class that is not listed falls through
    // to a plain QWidget at the end, so a new kind of control needs its own branch, or it is
    // measured against the wrong defaults.
    if (className == QLatin1String("QMyDial"))
        return std::make_unique<QMyDial>();
    if (className == QLatin1String("QMyRangeSlider"))
        return std::make_unique<QMyRangeSlider>();
    if (className == QLatin1String("QMyKeyboard"))
        return std::make_unique<QMyKeyboard>();
    if (className == QLatin1String("QMyAdsrPlot"))
        return std::make_unique<QMyAdsrPlot>();
    if (className == QLatin1String("QLabel"))
        return std::make_unique<QLabel>();
    if (className == QLatin1String("QFrame")) {
        // every frame of the page is a vertical separator line
        auto line = std::make_unique<QFrame>();
        // The shape has to be set before the defaults are read, because QFrame chooses its size
        // policy by shape: a vertical line differs from a frame without a shape.
        line->setFrameShape(QFrame::VLine);
        return line;
    }
    if (className == QLatin1String("QCheckBox"))
        return std::make_unique<QCheckBox>();
    if (className == QLatin1String("QPushButton"))
        return std::make_unique<QPushButton>();
    if (className == QLatin1String("QLineEdit"))
        return std::make_unique<QLineEdit>();
    if (className == QLatin1String("QComboBox"))
        return std::make_unique<QComboBox>();
    if (className == QLatin1String("QGroupBox"))
        return std::make_unique<QGroupBox>();
    return std::make_unique<QWidget>();
}

// Marks a size as not set by the page. It cannot be a zero size, since entries such as QSize(0,
// 20) are real expectations with a zero width.
const QSize Default(-1, -1); // the class's own value
// Qt's largest widget size, which stands for no limit in that direction: QSize(Max, 20) caps only
// the height.
constexpr int Max = QWIDGETSIZE_MAX;

// What the page sets on one widget. Fields left out of a braced entry keep their markers, so
// {QSize(50, 50), QSize(Max, 56)} sets both sizes and leaves both policies to the class.
struct Sizes
{
    QSize minimum = Default;
    QSize maximum = Default;
    // Kept as an int so that -1 can mean unset. Zero is not free for that, because
    // QSizePolicy::Fixed has the value 0.
    int horizontal = -1; // QSizePolicy::Policy, -1 for the class's own
    int vertical = -1;
};

// The sizes and size policies the page sets; every widget not named here
// keeps its class's.
QHash<QString, Sizes> pageSizes()
{
    // Indexing a name that is not there yet creates an entry with all fields unset, so the lines
    // that assign only .minimum leave the maximum and the policies to the class.
    QHash<QString, Sizes> s;
    const int Preferred = QSizePolicy::Preferred, Fixed = QSizePolicy::Fixed,
              Minimum = QSizePolicy::Minimum;

    for (const char *d : {"volDial", "shiftDial", "tuneDial", "panDial", "attackDial", "decayDial",
                          "releaseDial", "cutOffDial", "resoDial", "dynFiltDial", "chorusSendDial",
                          "reverbSendDial"}) {
        for (int n = 1; n <= 3; ++n)
            s[QString::fromLatin1(d) + QString::number(n)].minimum = QSize(50, 50);
    }
    // Must follow the loop above, which gives this dial the same 50 x 50 minimum as the others;
    // run earlier, the loop would put that minimum back. Minimum and maximum are equal here, so
    // the dial has one possible size.
    s["shiftDial2"] = {QSize(50, 56), QSize(50, 56)};
    s["insertChorusDial"].minimum = QSize(50, 50);
    s["insertReverbDial"].minimum = QSize(50, 50);

    // fixed headings
    for (const char *l : {"label_7", "label_8"})
        s[l] = {QSize(0, 20), Default, Preferred, Fixed};
    for (const char *l : {"label_13", "label_15"})
        s[l] = {QSize(0, 20), QSize(Max, 20), Preferred, Fixed};
    // headings with a size policy
    for (const char *l : {"label_9", "label_10", "label_11", "label_12"})
        s[l] = {Default, Default, Preferred, Minimum};
    s["label_25"] = {QSize(0, 20), QSize(Max, 20)};
    s["label_66"] = {QSize(0, 20), QSize(Max, 20)};
    s["label_62"] = {QSize(0, 20), QSize(Max, 20), Preferred, Fixed};
    s["label_19"] = {Default, Default, Preferred, Fixed};
    s["colorLabel"] = {QSize(20, 0), Default, Preferred, Fixed};

    // separators
    for (const char *l : {"line", "line_18", "line_6", "line_19"})
        s[l].minimum = QSize(20, 0);
    for (const char *l : {"line_2", "line_3", "line_17"})
        s[l].minimum = QSize(10, 0);

    for (int n = 1; n <= 3; ++n) {
        const QString p = QString::number(n);
        s["enableCheckBox" + p] = {QSize(50, 50), QSize(Max, 56)};
        s["sustainCheckBox" + p].minimum = QSize(50, 50);
        s["insertCheckBox" + p].minimum = QSize(50, 50);
        s["voice" + p + "Button"] = {QSize(150, 0), Default, Minimum, Fixed};
        // The width may go from 0 to 50 while the height starts at 30. The Fixed vertical policy
        // is what holds the height, as the maximum sets no limit there.
        for (const char *f : {"rangeLowLineEdit", "rangeHighLineEdit", "veloLowLineEdit",
                              "veloHighLineEdit"})
            s[QString::fromLatin1(f) + p] = {QSize(0, 30), QSize(50, Max), Minimum, Fixed};
        // Equal minimum and maximum pin the keyboard to 380 x 30. The slider in the next line
        // shares only the 380 as an upper limit on its width and may become narrower.
        s["rangeKeyboard" + p] = {QSize(380, 30), QSize(380, 30), Preferred, Fixed};
        s["rangeSlider" + p] = {QSize(0, 10), QSize(380, 10), Preferred, Fixed};
        s["veloRangeSlider" + p] = {QSize(100, 10), QSize(Max, 10), Preferred, Fixed};
        s["adrWidget" + p].minimum = QSize(100, 50);
    }
    s["morphingOnOffCheckBox"] = {QSize(0, 20), QSize(Max, 20)};
    s["widget"].minimum = QSize(0, 50);
    s["widget_2"].minimum = QSize(0, 50);
    s["widget_3"].minimum = QSize(0, 50);
    return s;
}

// Texts of the page; controls not named have none.
QHash<QString, QString> pageTexts()
{
    // The names are the keys from pageControls. A control without an entry, such as colorLabel or
    // a dial, yields an empty string from the lookup, and texts() then requires that the widget
    // shows nothing.
    return {
        {"groupBox_12", "Voices"},
        {"groupBox_13", "Ranges"},
        {"groupBox_11", "Morphing"},
        {"groupBoxParameters", "Params"},
        {"groupBox_16", "Modulation"},
        {"groupBoxAdsr", "ADR"},
        {"groupBoxFilter", "Filter"},
        {"groupBox_15", "Efx"},
        {"groupBoxEffectSends", "Insert Efx"},
        {"groupBox_5", "Other"},
        {"label_7", "On/Off"},
        {"label_8", "Voice"},
        {"label_25", "Sustain"},
        {"voice1Button", "---"},
        {"voice2Button", "---"},
        {"voice3Button", "---"},
        {"label_13", "Keys"},
        {"label_15", "Velocity"},
        {"label_67", "On/Off"},
        {"label_66", "Order"},
        {"label_62", "Control"},
        {"morphingModWheelCheckBox", "Mod Wheel"},
        {"morphingSustainToggleCheckBox", "Sustain (toggle)"},
        {"morphingSustainCheckBox", "Sustain (momentary)"},
        {"morphingAftertouchCheckBox", "Aftertouch"},
        {"label_9", "Vol"},
        {"label_10", "Shift"},
        {"label_11", "Tune"},
        {"label_12", "Pan"},
        {"label_63", "Control"},
        {"label_3", "A"},
        {"label_4", "D"},
        {"label_6", "R"},
        {"label_14", "Cutoff"},
        {"label_5", "Reso"},
        {"label_16", "Dyn Filt"},
        {"label_2", "Chorus"},
        {"label", "Reverb"},
        {"reverbChorusEditButton", "EDIT"},
        {"label_92", "On/Off"},
        {"label_17", "Chorus"},
        {"label_18", "Reverb"},
        {"editEfxPushButton", "EDIT"},
        {"label_19", "Color"},
    };
}

// Reads the visible text whatever the widget's class calls it. The QAbstractButton branch serves
// both check boxes and push buttons. Classes without a text, such as dials and combo boxes, give
// an empty string, which equals the missing entry in pageTexts.
QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return box->title();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    return QString();
}

// A complete form for one test. Each test function builds its own, so text typed into an edit or a
// window that was resized in one test does not reach the next.
struct Built
{
    // Declared before ui, so the window is created first and destroyed last. Both initialisers
    // have run by the time the constructor body passes the two objects to setupZorForm.
    std::unique_ptr<StandInWindow> window = std::make_unique<StandInWindow>();
    std::unique_ptr<Ui_ZorForm> ui = std::make_unique<Ui_ZorForm>();
    Built() { setupZorForm(ui.get(), window.get()); }
    // Searches the whole window at any depth, not just the Edit page, and returns null for an
    // unknown name. That is why everyControl also checks that the widget lies below editTab.
    QWidget *find(const QString &name) const { return window->findChild<QWidget *>(name); }
};

// The named widgets below the page, leaving out the toolkit's own inner
// widgets of compound controls.
QList<QWidget *> namedWidgetsOf(QWidget *page)
{
    // The search goes through all levels, so controls inside the group boxes are included as well
    // as the boxes. Widgets without an object name are passed over.
    QList<QWidget *> out;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            out.append(w);
    }
    return out;
}

// Gives null both when the widget has no layout and when its layout is of another kind, so one
// check by the caller covers the two cases. The widget itself must not be null.
QGridLayout *gridOf(QWidget *w)
{
    return qobject_cast<QGridLayout *>(w->layout());
}

// A null layout, an index past the end and an item that is not a spacer all give null, so callers
// need a single check before they read the spacer.
QSpacerItem *spacerAt(QLayout *layout, int index)
{
    QLayoutItem *item = layout ? layout->itemAt(index) : nullptr;
    return item ? item->spacerItem() : nullptr;
}

} // namespace

// Qt Test calls the private slots in the order of declaration, with initTestCase first. The slot
// ending in _data supplies the rows for the test of the same name, so the two must be renamed
// together.
class TestZorFormEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyControl_data();
    void everyControl();
    void pageHoldsNothingElse();
    void countsByClass();

    void pageLayout();
    void groupBoxGridsKeepTheDefaults();
    void morphingBoxMargins();

    void sizesAndPolicies();
    void focusPolicies();
    void alignments();
    void separators();
    void lengthLimits();
    void texts();
    void morphingCombosAreCreatedDisabled();
    void formSetsNoItemsOrValues();
    void perPartFamiliesAreMembers();
};

// Runs once before the first test, so the filter is in place for every form built afterwards.
void TestZorFormEdit::initTestCase()
{
    // The hidden test controls of the Debug page may be missing while the
    // page is built; their slots are tested with the frame.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qmetaobject.connectslotsbyname=false"));
}

// Turns each table entry into a row tagged with the object name, so a failure names the control at
// fault and one control can be run by itself. The columns must be declared before any row, in the
// order in which the values are streamed.
void TestZorFormEdit::everyControl_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("placement");
    for (const Control &c : pageControls())
        QTest::newRow(qPrintable(c.object)) << c.object << c.className << c.parent << c.placement;
}

// Runs once per row and builds a new form each time. The first check ends the function when the
// name is not found, so the lines after it can use the widget.
void TestZorFormEdit::everyControl()
{
    QFETCH(QString, object);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QString, placement);

    Built f;
    QWidget *w = f.find(object);
    QVERIFY2(w, "no widget of that name");
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QVERIFY(w->parentWidget());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(placementOf(w), placement);
    QVERIFY(f.ui->editTab->isAncestorOf(w));
}

// The reverse of everyControl: that test finds each listed control, this one fails on a named
// widget the table lacks. Both lists are sorted because the table and the widget tree have
// different orders, and whole lists are compared so that a name occurring twice also shows.
void TestZorFormEdit::pageHoldsNothingElse()
{
    Built f;
    QStringList expected;
    for (const Control &c : pageControls())
        expected.append(c.object);
    QStringList actual;
    for (QWidget *w : namedWidgetsOf(f.ui->editTab))
        actual.append(w->objectName());
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);
}

// Checks totals written out by hand, independently of pageControls. Classes are counted by exact
// name, so the 26 labels do not add to the 7 frames although QLabel derives from QFrame. Since
// whole hashes are compared, a class that is not expected fails as well.
void TestZorFormEdit::countsByClass()
{
    Built f;
    QHash<QString, int> counts;
    for (QWidget *w : namedWidgetsOf(f.ui->editTab))
        ++counts[QString::fromLatin1(w->metaObject()->className())];
    const QHash<QString, int> expected = {
        {"QMyDial", 38},    {"QLabel", 26},        {"QCheckBox", 14},   {"QLineEdit", 12},
        {"QComboBox", 7},   {"QFrame", 7},         {"QMyRangeSlider", 6}, {"QPushButton", 5},
        {"QMyKeyboard", 3}, {"QMyAdsrPlot", 3},    {"QWidget", 3},      {"QGroupBox", 10},
    };
    QCOMPARE(counts, expected);

    // The 17 grids are the page's own, one in each of the 10 group boxes, and the 6 small part
    // grids in the Ranges box (two columns of three).
    QCOMPARE(f.ui->editTab->findChildren<QGridLayout *>().size(), 17);
    // One column for the page, three in Voices, two in Ranges and three in Morphing.
    QCOMPARE(f.ui->editTab->findChildren<QVBoxLayout *>().size(), 9);
    // The page's three rows, and the single-control boxes made through ownBoxIn: four families of
    // three, 12 in all.
    QCOMPARE(f.ui->editTab->findChildren<QHBoxLayout *>().size(), 15);
}

// Checks the skeleton that the placement strings rest on: a single grid item at cell 0,1, holding
// a vertical box of three rows and a bottom spacer. Those strings only name widgets, so the
// spacers and the margins are tested here.
void TestZorFormEdit::pageLayout()
{
    Built f;
    QGridLayout *page = gridOf(f.ui->editTab);
    QVERIFY(page);
    QCOMPARE(page->count(), 1);
    int r, c, rs, cs;
    page->getItemPosition(0, &r, &c, &rs, &cs);
    QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({0, 1, 1, 1}));

    auto *column = qobject_cast<QVBoxLayout *>(page->itemAt(0)->layout());
    QVERIFY(column);
    QCOMPARE(column->count(), 4);
    QList<QHBoxLayout *> rows;
    for (int i = 0; i < 3; ++i) {
        auto *row = qobject_cast<QHBoxLayout *>(column->itemAt(i)->layout());
        QVERIFY(row);
        rows.append(row);
    }
    // Each row of group boxes ends in a spacer that takes the spare width.
    const QList<int> rowLengths = {4, 7, 2};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows.at(i)->count(), rowLengths.at(i));
        QSpacerItem *spacer = spacerAt(rows.at(i), rowLengths.at(i) - 1);
        QVERIFY(spacer);
        QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }
    QSpacerItem *bottom = spacerAt(column, 3);
    QVERIFY(bottom);
    QCOMPARE(bottom->sizeHint(), QSize(20, 40));
    QCOMPARE(bottom->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(bottom->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    // Only the last row sets a margin: 20 above it.
    QCOMPARE(rows.at(0)->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(rows.at(1)->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(rows.at(2)->contentsMargins(), QMargins(0, 20, 0, 0));

    // The four spacers are the page's only ones.
    int spacers = 0;
    // A std::function, because the lambda has to call itself by name. It follows nested layouts
    // but stops at widgets, so starting from the page it does not enter the group boxes; the loop
    // below starts it again on each box's own layout.
    std::function<void(QLayout *)> countSpacers = [&](QLayout *l) {
        for (int i = 0; i < l->count(); ++i) {
            if (l->itemAt(i)->spacerItem())
                ++spacers;
            else if (l->itemAt(i)->layout())
                countSpacers(l->itemAt(i)->layout());
        }
    };
    countSpacers(page);
    for (QGroupBox *box : f.ui->editTab->findChildren<QGroupBox *>())
        countSpacers(box->layout());
    // Three row ends and the bottom of the column, so none remains for the inside of a group box.
    QCOMPARE(spacers, 4);
}

// The default margins and spacings come from the style in use and differ between platforms, so
// they are read from a probe rather than written as numbers.
void TestZorFormEdit::groupBoxGridsKeepTheDefaults()
{
    Built f;
    QWidget holder;
    // The probe gets a parent so that it is a child widget like the boxes on the page, since a
    // style may use other margins for a top-level widget. The holder also owns the probe and
    // deletes it at the end of the test.
    auto *probe = new QGroupBox(&holder);
    auto *probeGrid = new QGridLayout(probe);
    const QList<QGroupBox *> boxes = f.ui->editTab->findChildren<QGroupBox *>();
    QCOMPARE(boxes.size(), 10);
    for (QGroupBox *box : boxes) {
        QGridLayout *grid = gridOf(box);
        QVERIFY2(grid, qPrintable(box->objectName()));
        QCOMPARE(grid->contentsMargins(), probeGrid->contentsMargins());
        QCOMPARE(grid->horizontalSpacing(), probeGrid->horizontalSpacing());
        QCOMPARE(grid->verticalSpacing(), probeGrid->verticalSpacing());
    }
}

void TestZorFormEdit::morphingBoxMargins()
{
    Built f;
    QGridLayout *grid = gridOf(f.ui->groupBox_11);
    QVERIFY(grid);
    // Returns null for an empty cell as well as for one that holds a widget, so the check after
    // the three lookups covers both. The cells are those in the Morphing rows of pageControls;
    // column 2 is the separator.
    auto boxAt = [&](int row, int column) {
        QLayoutItem *item = grid->itemAtPosition(row, column);
        return item ? item->layout() : nullptr;
    };
    QLayout *onOff = boxAt(1, 0);
    QLayout *order = boxAt(1, 1);
    QLayout *controls = boxAt(1, 3);
    QVERIFY(onOff && order && controls);
    // QMargins takes left, top, right and bottom, so this is 20 on the right only, and controls
    // has 20 on the right and 20 at the bottom.
    QCOMPARE(onOff->contentsMargins(), QMargins(0, 0, 20, 0));
    QCOMPARE(order->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(controls->contentsMargins(), QMargins(0, 0, 20, 20));
}

// Compares every control, not just those in pageSizes. For a name without an entry, each field
// comes back unset and the value of a fresh widget of the class is expected, so a size set by the
// form but missing from the table fails.
void TestZorFormEdit::sizesAndPolicies()
{
    Built f;
    const QHash<QString, Sizes> sizes = pageSizes();
    for (const Control &c : pageControls()) {
        QWidget *w = f.find(c.object);
        QVERIFY2(w, qPrintable(c.object));
        const std::unique_ptr<QWidget> fresh = freshOf(c.className);
        const Sizes s = sizes.value(c.object);
        // For label_7 the entry gives a minimum of 0 x 20, which is used as it is, while its
        // maximum is unset and so comes from a fresh QLabel.
        const QSize minimum = s.minimum == Default ? fresh->minimumSize() : s.minimum;
        const QSize maximum = s.maximum == Default ? fresh->maximumSize() : s.maximum;
        const auto horizontal = s.horizontal < 0 ? fresh->sizePolicy().horizontalPolicy()
                                                 : QSizePolicy::Policy(s.horizontal);
        const auto vertical = s.vertical < 0 ? fresh->sizePolicy().verticalPolicy()
                                             : QSizePolicy::Policy(s.vertical);
        const QByteArray what = c.object.toLatin1();
        QVERIFY2(w->minimumSize() == minimum, what + " minimum size");
        QVERIFY2(w->maximumSize() == maximum, what + " maximum size");
        QVERIFY2(w->sizePolicy().horizontalPolicy() == horizontal, what + " horizontal policy");
        QVERIFY2(w->sizePolicy().verticalPolicy() == vertical, what + " vertical policy");
    }

    // The keyboards never grow beyond 380 x 30, nor the key sliders beyond 380.
    f.window->resize(3000, 1200);
    f.ui->centralTabWidget->setCurrentIndex(0);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    for (int n = 1; n <= 3; ++n) {
        // Neither pointer needs a check here: the loop above has already found every name in the
        // table, and these are among them.
        auto *keyboard = f.find(QStringLiteral("rangeKeyboard%1").arg(n));
        auto *slider = f.find(QStringLiteral("rangeSlider%1").arg(n));
        QVERIFY(keyboard->width() <= 380 && keyboard->height() <= 30);
        QVERIFY(slider->width() <= 380);
    }
    QCOMPARE(f.ui->shiftDial2->size(), QSize(50, 56));
}

// The form gives all dials but the two insert sends Qt::WheelFocus; everything else must keep the
// policy of its class.
void TestZorFormEdit::focusPolicies()
{
    Built f;
    const QSet<QString> dialDefault = {"insertChorusDial", "insertReverbDial"};
    int wheel = 0;
    for (const Control &c : pageControls()) {
        QWidget *w = f.find(c.object);
        QVERIFY2(w, qPrintable(c.object));
        Qt::FocusPolicy expected = freshOf(c.className)->focusPolicy();
        if (c.className == QLatin1String("QMyDial") && !dialDefault.contains(c.object)) {
            expected = Qt::WheelFocus;
            ++wheel;
        }
        QVERIFY2(w->focusPolicy() == expected, qPrintable(c.object));
    }
    // Twelve dial families of three. Counting them guards the loop itself: if dials were dropped
    // from the table, the comparisons alone would still pass.
    QCOMPARE(wheel, 36);
    // The two insert sends never take keyboard focus.
    QCOMPARE(f.ui->insertChorusDial->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.ui->insertReverbDial->focusPolicy(), Qt::NoFocus);
}

void TestZorFormEdit::alignments()
{
    Built f;
    // Taken from a new label, so entries marked with it mean that the form leaves the alignment
    // alone.
    const Qt::Alignment labelDefault = QLabel().alignment();
    const Qt::Alignment centred = Qt::AlignCenter;
    const QHash<QString, Qt::Alignment> labels = {
        {"label_7", centred},       {"label_8", centred},       {"label_25", labelDefault},
        {"label_13", centred},      {"label_15", centred},      {"label_67", labelDefault},
        {"label_66", centred},      {"label_62", labelDefault}, {"label_9", centred},
        {"label_10", centred},      {"label_11", centred},      {"label_12", centred},
        {"label_63", labelDefault}, {"label_3", centred},       {"label_4", centred},
        {"label_6", centred},       {"label_14", centred},      {"label_5", centred},
        {"label_16", centred},      {"label_2", centred},       {"label", centred},
        {"label_92", labelDefault}, {"label_17", centred},      {"label_18", centred},
        {"label_19", Qt::AlignLeft | Qt::AlignVCenter},         {"colorLabel", labelDefault},
    };
    // The loop below walks the hash and not the page, so a label missing from the hash would go
    // unseen without this comparison of the totals.
    QCOMPARE(f.ui->editTab->findChildren<QLabel *>().size(), labels.size());
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        auto *label = f.window->findChild<QLabel *>(it.key());
        QVERIFY2(label, qPrintable(it.key()));
        QVERIFY2(label->alignment() == it.value(), qPrintable(it.key()));
    }
    for (QLineEdit *edit : f.ui->editTab->findChildren<QLineEdit *>())
        QVERIFY2(edit->alignment() == Qt::AlignCenter, qPrintable(edit->objectName()));
}

// Shape and shadow are checked here because sizesAndPolicies compares only sizes and policies.
void TestZorFormEdit::separators()
{
    Built f;
    for (const char *name : {"line", "line_18", "line_6", "line_19", "line_2", "line_3", "line_17"}) {
        auto *line = f.window->findChild<QFrame *>(name);
        QVERIFY2(line, name);
        QCOMPARE(line->frameShape(), QFrame::VLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
    }
}

// Besides reading the limit, the test types past it: a fourth character is cut off, so "1275"
// becomes "127". The range edits keep the class's own limit and take all five characters of
// "12345".
void TestZorFormEdit::lengthLimits()
{
    Built f;
    const int unlimited = QLineEdit().maxLength();
    for (int n = 1; n <= 3; ++n) {
        for (const char *name : {"veloLowLineEdit%1", "veloHighLineEdit%1"}) {
            auto *edit = f.window->findChild<QLineEdit *>(QString::fromLatin1(name).arg(n));
            QVERIFY(edit);
            QCOMPARE(edit->maxLength(), 3);
            edit->setText(QStringLiteral("1275"));
            QCOMPARE(edit->text(), QStringLiteral("127"));
        }
        for (const char *name : {"rangeLowLineEdit%1", "rangeHighLineEdit%1"}) {
            auto *edit = f.window->findChild<QLineEdit *>(QString::fromLatin1(name).arg(n));
            QVERIFY(edit);
            QCOMPARE(edit->maxLength(), unlimited);
            edit->setText(QStringLiteral("12345"));
            QCOMPARE(edit->text(), QStringLiteral("12345"));
        }
    }
}

// Compares in both directions: a listed text must be shown, and a control without an entry must
// have none. The message includes the text that was found.
void TestZorFormEdit::texts()
{
    Built f;
    const QHash<QString, QString> texts = pageTexts();
    for (const Control &c : pageControls()) {
        QWidget *w = f.find(c.object);
        QVERIFY2(w, qPrintable(c.object));
        QVERIFY2(textOf(w) == texts.value(c.object),
                 qPrintable(c.object + QStringLiteral(": \"") + textOf(w) + QLatin1Char('"')));
    }
    QCOMPARE(f.ui->centralTabWidget->tabText(f.ui->centralTabWidget->indexOf(f.ui->editTab)),
             QStringLiteral("Edit"));
}

void TestZorFormEdit::morphingCombosAreCreatedDisabled()
{
    Built f;
    const QSet<QString> disabled = {"voice1MorphingComboBox", "voice2MorphingComboBox",
                                    "voice3MorphingComboBox"};
    for (const Control &c : pageControls()) {
        QWidget *w = f.find(c.object);
        QVERIFY2(w, qPrintable(c.object));
        // isEnabledTo looks at the widget and its ancestors only up to the page, so the state of
        // the window or the tab widget has no effect, while a disabled group box would show.
        QVERIFY2(w->isEnabledTo(f.ui->editTab) == !disabled.contains(c.object),
                 qPrintable(c.object));
    }
}

// Contents and values are not the form's to set, so combo boxes must be empty, line edits blank
// and without a validator, and check boxes clear. Dials are compared with a fresh one, as their
// range and start value belong to the class.
void TestZorFormEdit::formSetsNoItemsOrValues()
{
    Built f;
    for (QComboBox *combo : f.ui->editTab->findChildren<QComboBox *>()) {
        QCOMPARE(combo->count(), 0);
        QVERIFY(!combo->isEditable());
    }
    for (QLineEdit *edit : f.ui->editTab->findChildren<QLineEdit *>()) {
        QCOMPARE(edit->text(), QString());
        QVERIFY(!edit->validator());
    }
    for (QCheckBox *box : f.ui->editTab->findChildren<QCheckBox *>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    for (QMyDial *dial : f.ui->editTab->findChildren<QMyDial *>()) {
        const QMyDial fresh;
        QCOMPARE(dial->value(), fresh.value());
        QCOMPARE(dial->minimum(), fresh.minimum());
        QCOMPARE(dial->maximum(), fresh.maximum());
    }
}

void TestZorFormEdit::perPartFamiliesAreMembers()
{
    // The window reaches the per-part controls through these members.
    Built f;
    // Naming the members directly makes the compiler check them: a renamed or removed member
    // breaks the build of this test. Each inner list holds one part, with the families in the same
    // order.
    const Ui_ZorForm &ui = *f.ui;
    const QList<QList<QWidget *>> parts = {
        {ui.enableCheckBox1, ui.voice1Button, ui.sustainCheckBox1, ui.rangeLowLineEdit1,
         ui.rangeHighLineEdit1, ui.rangeKeyboard1, ui.rangeSlider1, ui.veloLowLineEdit1,
         ui.veloHighLineEdit1, ui.veloRangeSlider1, ui.voice1MorphingComboBox, ui.volDial1,
         ui.shiftDial1, ui.tuneDial1, ui.panDial1, ui.modulationComboBox1, ui.attackDial1,
         ui.decayDial1, ui.releaseDial1, ui.adrWidget1, ui.cutOffDial1, ui.resoDial1,
         ui.dynFiltDial1, ui.chorusSendDial1, ui.reverbSendDial1, ui.insertCheckBox1},
        {ui.enableCheckBox2, ui.voice2Button, ui.sustainCheckBox2, ui.rangeLowLineEdit2,
         ui.rangeHighLineEdit2, ui.rangeKeyboard2, ui.rangeSlider2, ui.veloLowLineEdit2,
         ui.veloHighLineEdit2, ui.veloRangeSlider2, ui.voice2MorphingComboBox, ui.volDial2,
         ui.shiftDial2, ui.tuneDial2, ui.panDial2, ui.modulationComboBox2, ui.attackDial2,
         ui.decayDial2, ui.releaseDial2, ui.adrWidget2, ui.cutOffDial2, ui.resoDial2,
         ui.dynFiltDial2, ui.chorusSendDial2, ui.reverbSendDial2, ui.insertCheckBox2},
        {ui.enableCheckBox3, ui.voice3Button, ui.sustainCheckBox3, ui.rangeLowLineEdit3,
         ui.rangeHighLineEdit3, ui.rangeKeyboard3, ui.rangeSlider3, ui.veloLowLineEdit3,
         ui.veloHighLineEdit3, ui.veloRangeSlider3, ui.voice3MorphingComboBox, ui.volDial3,
         ui.shiftDial3, ui.tuneDial3, ui.panDial3, ui.modulationComboBox3, ui.attackDial3,
         ui.decayDial3, ui.releaseDial3, ui.adrWidget3, ui.cutOffDial3, ui.resoDial3,
         ui.dynFiltDial3, ui.chorusSendDial3, ui.reverbSendDial3, ui.insertCheckBox3},
    };
    for (int part = 0; part < 3; ++part) {
        // The 26 families match the perPart calls in pageControls, so a new family has to be added
        // to all three lists and to this number.
        QCOMPARE(parts.at(part).size(), 26);
        for (QWidget *w : parts.at(part)) {
            QVERIFY(w);
            // Catches a member that points to another part's widget. Most names end in the part
            // number; voice1Button and voice1MorphingComboBox carry it in the middle, hence the
            // second test. The index starts at 0, so part 0 looks for "1" or "voice1".
            QVERIFY2(w->objectName().endsWith(QString::number(part + 1))
                         || w->objectName().contains(QStringLiteral("voice%1").arg(part + 1)),
                     qPrintable(w->objectName()));
        }
    }
    const QList<QWidget *> singles = {ui.morphingOnOffCheckBox, ui.morphingModWheelCheckBox,
                                      ui.morphingSustainToggleCheckBox, ui.morphingSustainCheckBox,
                                      ui.morphingAftertouchCheckBox, ui.insertChorusDial,
                                      ui.insertReverbDial, ui.colorComboBox,
                                      ui.reverbChorusEditButton, ui.editEfxPushButton};
    for (QWidget *w : singles)
        QVERIFY(w && f.ui->editTab->isAncestorOf(w));
}

// Supplies main() with the QApplication that the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestZorFormEdit)
#include "tst_zorformedit.moc"
