// The GM mixer window's form: every object it creates, by class and by name,
// the frame, the Global page and the cells, texts and sizes of the Channels
// page.

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <cstring>

#include "gmchannel.h"
#include "gmform.h"
#include "programs.h"
#include "qmydial.h"
#include "wavetable.h"

namespace {

// Whether Qt made the object for one of its own widgets: those parts are
// unnamed or have names beginning "qt_" or "_", and the buttons of a tab bar
// live inside it.
bool madeByQt(const QObject *o)
{
    // Names decide here, so an object that the form left unnamed would count as Qt's own and stay
    // out of the census. What the form creates has to be named to be checked.
    const QString name = o->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1Char('_')))
        return true;
    // The walk starts at the parent and goes up to the top, so buttons nested deeper in a tab bar
    // are caught as well.
    for (const QObject *p = o->parent(); p; p = p->parent()) {
        if (qobject_cast<const QTabBar *>(p))
            return true;
    }
    return false;
}

// Objects the form creates.
QList<QObject *> formObjects(const QWidget &window)
{
    // findChildren goes through the whole tree below the window; the window itself is not in the
    // result.
    QList<QObject *> objects;
    for (QObject *o : window.findChildren<QObject *>()) {
        if (!madeByQt(o))
            objects << o;
    }
    return objects;
}

// The widget in a cell of a grid, with its row span; "" for an empty cell.
QString cell(QGridLayout *grid, int row, int column, int *rowSpan = nullptr)
{
    // An empty position gives a null item, and a spacer gives an item without a widget. Both end
    // as an empty string, so spacers have to be looked up separately.
    QLayoutItem *item = grid->itemAtPosition(row, column);
    if (!item || !item->widget())
        return QString();
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(item->widget()), &r, &c, &rs, &cs);
    // Written just when a widget was found; for an empty cell the caller's variable keeps its
    // value.
    if (rowSpan)
        *rowSpan = rs;
    return item->widget()->objectName();
}

struct ChannelColumn
{
    // Column in the grid "gridLayout_3", counted from 0; row 0 holds the heading and rows 1 to 16
    // the channels.
    int column;
    const char *heading;     // object name, or nullptr
    const char *headingText;
    const char *stem;        // object names stem + N; nullptr for a line or nothing
};

// Columns 2, 6, 10 and 13 are missing because they hold the vertical lines, which channelCells
// checks on their own. Column 14 is listed with nothing in it, so that it is verified to be empty.
const ChannelColumn kChannelColumns[] = {
    {0, "label_21", "Ch.", nullptr}, // channel labels: "label", "label_2" ..
    {1, "label_18", "Voice", "voiceButton"},
    {3, "label_17", "Vol", "volDial"},
    {4, nullptr, nullptr, "muteButton"},
    {5, nullptr, nullptr, "soloButton"},
    {7, "label_25", "Pan", "panDial"},
    {8, "label_19", "Chorus", "choDial"},
    {9, "label_20", "Reverb", "revDial"},
    {11, "label_23", "Tune", "tuneDial"},
    {12, "label_24", "Shift", "shiftDial"},
    {14, nullptr, nullptr, nullptr},
    {15, "label_26", "Cutoff", "cutoffDial"},
    {16, "label_27", "Pitch", "pitchDial"},
};

// The first label has no number: 1 gives "label", 2 gives "label_2", 16 gives "label_16". The
// headings carry on from "label_17".
QString channelLabel(int n)
{
    return n == 1 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(n);
}

} // namespace

class TestGmFormUi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void census();
    void frame();
    void globalPage();
    void channelCells();
    void channelTexts();
    void sizeConstraints();
};

// The form reads these tables while it is constructed, so each test starts with them zeroed and
// does not depend on what ran before.
void TestGmFormUi::init()
{
    std::memset(gGmChannels, 0, sizeof gGmChannels);
    std::memset(&gPrograms, 0, sizeof gPrograms);
    std::memset(&gWavetable, 0, sizeof gWavetable);
}

// Counts the named objects by exact class and requires each name to be unique. The other tests
// look widgets up by name, and with a duplicate findChild could return the wrong one.
void TestGmFormUi::census()
{
    GmForm window;
    QMap<QString, int> byClass;
    QSet<QString> names;
    for (QObject *o : formObjects(window)) {
        // className() gives the object's own class and not a base, so a QLabel is not counted as
        // the QFrame it derives from.
        ++byClass[QString::fromLatin1(o->metaObject()->className())];
        QVERIFY2(!names.contains(o->objectName()), qPrintable(o->objectName()));
        names.insert(o->objectName());
    }
    // Spacers are no objects: count them in the form's layouts.
    int spacers = 0;
    // The pattern limits the count to the form's own grids, whose names begin with "gridLayout";
    // layouts inside Qt's widgets are left out.
    for (QLayout *layout : window.findChildren<QGridLayout *>(QRegularExpression("^gridLayout"))) {
        for (int i = 0; i < layout->count(); ++i) {
            if (layout->itemAt(i)->spacerItem())
                ++spacers;
        }
    }
    byClass["QSpacerItem"] = spacers;

    // The numbers follow from 16 channels: 8 dial columns and the master dial give 8 * 16 + 1 =
    // 129, three button columns give 48, and 16 channel labels, 10 headings and "label_22" give
    // 27. The two spacers come from the separate count above.
    const QMap<QString, int> expected = {
        {"QMyDial", 129}, {"QPushButton", 48}, {"QLabel", 27},     {"QWidget", 4},
        {"QGridLayout", 4}, {"QFrame", 4},     {"QTabWidget", 2},  {"QSpacerItem", 2},
        {"QAction", 1},   {"QScrollArea", 1}, {"QMenuBar", 1},    {"QStatusBar", 1},
    };
    QCOMPARE(byClass, expected);
    int total = 0;
    for (int n : byClass)
        total += n;
    QCOMPARE(total, 224);

    for (const char *name : {"centralwidget", "scrollAreaWidgetContents_2", "channelsTab", "tab"})
        QVERIFY2(names.contains(name), name);
    for (const char *name : {"gridLayout", "gridLayout_3", "gridLayout_4", "gridLayout_5"})
        QVERIFY2(names.contains(name), name);
}

void TestGmFormUi::frame()
{
    GmForm window;
    QCOMPARE(window.objectName(), QString("GmForm"));
    // The window is not shown, so this is the size that the form sets itself, before a window
    // manager can change it.
    QCOMPARE(window.size(), QSize(973, 639));
    QCOMPARE(window.windowTitle(), QString("Zor GM Editor"));

    auto *action = window.findChild<QAction *>("actionUpdate");
    QVERIFY(action);
    QCOMPARE(action->text(), QString("Update"));
    QCOMPARE(action->parent(), &window);
    // The action belongs to the window but has been added to no menu, toolbar or other widget.
    QVERIFY(action->associatedObjects().isEmpty());

    QCOMPARE(window.centralWidget()->objectName(), QString("centralwidget"));
    // From here the test follows the nesting downwards: central widget, its grid, the scroll area,
    // the contents widget, and that widget's grid with the two tab widgets side by side.
    auto *grid = qobject_cast<QGridLayout *>(window.centralWidget()->layout());
    QCOMPARE(grid->objectName(), QString("gridLayout"));
    QCOMPARE(cell(grid, 0, 0), QString("scrollArea_2"));
    auto *scroll = window.findChild<QScrollArea *>("scrollArea_2");
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(scroll->widget()->objectName(), QString("scrollAreaWidgetContents_2"));
    auto *contents = qobject_cast<QGridLayout *>(scroll->widget()->layout());
    QCOMPARE(contents->objectName(), QString("gridLayout_4"));
    QCOMPARE(cell(contents, 0, 0), QString("tabWidget"));
    QCOMPARE(cell(contents, 0, 1), QString("tabWidget_2"));

    auto *channels = window.findChild<QTabWidget *>("tabWidget");
    QCOMPARE(channels->count(), 1);
    QCOMPARE(channels->currentIndex(), 0);
    QCOMPARE(channels->widget(0)->objectName(), QString("channelsTab"));
    QCOMPARE(channels->tabText(0), QString("Channels"));
    auto *global = window.findChild<QTabWidget *>("tabWidget_2");
    QCOMPARE(global->count(), 1);
    QCOMPARE(global->currentIndex(), 0);
    QCOMPARE(global->widget(0)->objectName(), QString("tab"));
    QCOMPARE(global->tabText(0), QString("Global"));

    QCOMPARE(window.menuBar()->objectName(), QString("menubar"));
    QCOMPARE(window.menuBar()->geometry(), QRect(0, 0, 973, 21));
    QVERIFY(window.menuBar()->actions().isEmpty());
    QCOMPARE(window.statusBar()->objectName(), QString("statusbar"));
}

void TestGmFormUi::globalPage()
{
    GmForm window;
    auto *grid = window.findChild<QGridLayout *>("gridLayout_5");
    QVERIFY(grid);
    QCOMPARE(grid->parentWidget()->objectName(), QString("tab"));
    QCOMPARE(cell(grid, 0, 1), QString("label_22"));
    QCOMPARE(window.findChild<QLabel *>("label_22")->text(), QString("Master Vol"));
    QCOMPARE(cell(grid, 1, 1), QString("masterVolDial"));
    QCOMPARE(window.findChild<QMyDial *>("masterVolDial")->minimumSize(), QSize(50, 50));

    // Spacers are layout items without a name or widget, so they can be reached by position alone.
    QSpacerItem *horizontal = grid->itemAtPosition(1, 2)->spacerItem();
    QVERIFY(horizontal);
    QCOMPARE(horizontal->sizeHint(), QSize(40, 20));
    QCOMPARE(horizontal->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(horizontal->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QSpacerItem *vertical = grid->itemAtPosition(2, 1)->spacerItem();
    QVERIFY(vertical);
    // The expanding spacer below the dial takes the spare height, which keeps label and dial at
    // the top of the page.
    QCOMPARE(vertical->sizeHint(), QSize(20, 829));
    QCOMPARE(vertical->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(vertical->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // Label, dial and the two spacers; a further item anywhere in the grid would raise the count.
    QCOMPARE(grid->count(), 4);
}

void TestGmFormUi::channelCells()
{
    GmForm window;
    auto *grid = window.findChild<QGridLayout *>("gridLayout_3");
    QVERIFY(grid);
    QCOMPARE(grid->parentWidget()->objectName(), QString("channelsTab"));
    // One heading row and 16 channel rows.
    QCOMPARE(grid->rowCount(), 17);
    QCOMPARE(grid->columnCount(), 17);
    // 10 headings, 16 channel labels, 3 * 16 buttons, 8 * 16 dials and 4 lines make 206. A line
    // counts once although it covers 17 rows.
    QCOMPARE(grid->count(), 206);

    for (const ChannelColumn &c : kChannelColumns) {
        // A column without a heading expects "". QString treats null and empty as equal, so this
        // matches the null string that cell() returns.
        QCOMPARE(cell(grid, 0, c.column), QString(c.heading ? c.heading : ""));
        for (int n = 1; n <= GM_CHANNELS; ++n) {
            // Stays empty for a column that has neither labels nor a stem, which is how column 14
            // is checked to hold nothing.
            QString expected;
            if (c.column == 0)
                expected = channelLabel(n);
            else if (c.stem)
                expected = QString("%1%2").arg(c.stem).arg(n);
            QCOMPARE(cell(grid, n, c.column), expected);
        }
    }
    const QMap<int, QString> lines = {{2, "line"}, {6, "line_2"}, {10, "line_3"}, {13, "line_4"}};
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        // Starts at 0 so that the comparison below fails when cell() finds no widget and leaves it
        // alone.
        int span = 0;
        QCOMPARE(cell(grid, 0, it.key(), &span), it.value());
        QCOMPARE(span, 17);
        // With a span of 17 from row 0 the same line also has to be found in the last row, 16.
        QCOMPARE(cell(grid, 16, it.key()), it.value());
        auto *line = window.findChild<QFrame *>(it.value());
        QCOMPARE(line->frameShape(), QFrame::VLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
        QCOMPARE(line->minimumWidth(), 20);
    }
    // No widget is placed with an alignment.
    for (int i = 0; i < grid->count(); ++i)
        QCOMPARE(grid->itemAt(i)->alignment(), Qt::Alignment());
}

void TestGmFormUi::channelTexts()
{
    GmForm window;
    for (const ChannelColumn &c : kChannelColumns) {
        // The mute, solo and empty columns have no heading and would otherwise look up a null
        // name.
        if (!c.heading)
            continue;
        auto *heading = window.findChild<QLabel *>(c.heading);
        QVERIFY2(heading, c.heading);
        QCOMPARE(heading->text(), QString(c.headingText));
        QCOMPARE(heading->alignment(), Qt::AlignCenter);
    }
    for (int n = 1; n <= GM_CHANNELS; ++n) {
        auto *label = window.findChild<QLabel *>(channelLabel(n));
        QCOMPARE(label->text(), QString::number(n));
        // Compared with a fresh QLabel, so the channel labels must keep Qt's default alignment,
        // unlike the centred headings.
        QCOMPARE(label->alignment(), QLabel().alignment());
        QCOMPARE(window.findChild<QPushButton *>(QString("muteButton%1").arg(n))->text(), QString("M"));
        QCOMPARE(window.findChild<QPushButton *>(QString("soloButton%1").arg(n))->text(), QString("S"));
    }
}

void TestGmFormUi::sizeConstraints()
{
    GmForm window;
    for (int n = 1; n <= GM_CHANNELS; ++n) {
        const QString s = QString::number(n);
        QCOMPARE(window.findChild<QLabel *>(channelLabel(n))->minimumWidth(), 25);
        QCOMPARE(window.findChild<QPushButton *>("voiceButton" + s)->minimumWidth(), 150);
        for (const char *stem : {"muteButton", "soloButton"}) {
            auto *b = window.findChild<QPushButton *>(stem + s);
            QCOMPARE(b->maximumWidth(), 25);
            // QWIDGETSIZE_MAX is Qt's value for no limit: the buttons are restricted in width and
            // not in height.
            QCOMPARE(b->maximumHeight(), QWIDGETSIZE_MAX);
        }
        for (const char *stem : {"volDial", "choDial", "revDial"})
            QCOMPARE(window.findChild<QMyDial *>(stem + s)->minimumSize(), QSize(50, 50));
        for (const char *stem : {"panDial", "tuneDial", "shiftDial", "cutoffDial", "pitchDial"}) {
            // In these five columns just the dial of channel 1 has a minimum of its own; those of
            // channels 2 to 16 must keep whatever a new QMyDial has. The three columns above set
            // it for each channel.
            const QSize expected = n == 1 ? QSize(50, 50) : QMyDial().minimumSize();
            QCOMPARE(window.findChild<QMyDial *>(stem + s)->minimumSize(), expected);
        }
    }
}

// Supplies main() for this test program, which is separate from that of TestGmForm.
QTEST_MAIN(TestGmFormUi)
#include "tst_gmformui.moc"
