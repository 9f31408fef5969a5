#ifndef PAGEPROBES_H
#define PAGEPROBES_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include "standinwindow.h"
#include "zorformui.h"

class QGridLayout;
class QLabel;
class QLayout;
class QLayoutItem;
class QMyDial;
class QObject;
class QSpacerItem;
class QTabWidget;
class QWidget;

// Helpers for the tests of the form's pages: the form built on the stand-in
// window, cells of grid layouts, spacers and a translator that marks texts.
namespace PageProbes {

// The form set up on the stand-in window of the by-name slots; both live
// together for one test.
struct Form
{
    std::unique_ptr<StandInWindow> window = std::make_unique<StandInWindow>();
    std::unique_ptr<Ui_ZorForm> ui = std::make_unique<Ui_ZorForm>();
    Form() { setupZorForm(ui.get(), window.get()); }

    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
};

// Where a widget or item stands in a grid: row, column and spans.
struct GridCell
{
    int row = -1;
    int column = -1;
    int rowSpan = -1;
    int columnSpan = -1;

    bool operator==(const GridCell &o) const
    {
        return row == o.row && column == o.column && rowSpan == o.rowSpan
            && columnSpan == o.columnSpan;
    }
    bool operator!=(const GridCell &o) const { return !(*this == o); }
};

// The stand-in window's slots are for the Debug page's test controls; while
// a test looks at other pages, the binding's notes about them are noise.
void quietenSlotBinding();

// The cell of a widget in a grid; all -1 if the grid does not hold it.
GridCell cellOf(QGridLayout *grid, QWidget *widget);
// The cell of the grid's item at an index.
GridCell cellAt(QGridLayout *grid, int index);

// The object names of the widgets a layout holds directly, in its order.
QStringList widgetNames(QLayout *layout);

// Where a widget stands, read from the layout of its parent widget down to
// the widget: a grid step is "row,column" (with " RxC" when it spans), a box
// step is "v" or "h", the index in the box, "/" and the number of items in
// the box. "1,0 > v1/3 > h0/1" is: cell 1,0, second of three in a vertical
// box, alone in a horizontal box.
QString placementOf(const QWidget *w);

// A spacer as the form declares it: preferred size and the two policies.
struct SpacerShape
{
    QSize hint;
    QSizePolicy::Policy horizontal = QSizePolicy::Fixed;
    QSizePolicy::Policy vertical = QSizePolicy::Fixed;

    bool operator==(const SpacerShape &o) const
    {
        return hint == o.hint && horizontal == o.horizontal && vertical == o.vertical;
    }
};

// The shape of a layout item that must be a spacer; an empty shape if not.
SpacerShape spacerShape(QLayoutItem *item);

inline SpacerShape horizontalSpacer(int width, int height = 20)
{
    return {QSize(width, height), QSizePolicy::Expanding, QSizePolicy::Minimum};
}

inline SpacerShape verticalSpacer()
{
    return {QSize(20, 40), QSizePolicy::Minimum, QSizePolicy::Expanding};
}

// The grid layout of a widget; null if it has none or another kind.
QGridLayout *gridOf(QWidget *w);
// Whether no item of a grid covers a row or a column.
bool rowIsEmpty(QGridLayout *grid, int row);
bool columnIsEmpty(QGridLayout *grid, int column);

// The tab at an index is the page of that object name, under that text.
void checkTab(QTabWidget *tabs, int index, QWidget *page, const QString &name,
              const QString &text);

// Tables of the pages whose group boxes hold their controls in one grid.

// How a label stands: not a caption, or a caption at the label's default
// alignment or centred.
enum Caption { NotACaption, DefaultAlignment, Centred };

struct Control
{
    const char *object;
    const char *className;
    GridCell cell;     // in the grid of its group box
    const char *text;  // caption, check box text; "" for the rest
    Caption caption;
};

struct Group
{
    const char *object;
    const char *title;
    const char *page; // the object name of the page that holds the box
    QList<Control> controls;
};

inline constexpr const char *Label = "QLabel";
inline constexpr const char *Dial = "QMyDial";
inline constexpr const char *Check = "QCheckBox";
inline constexpr const char *Combo = "QComboBox";
inline constexpr const char *Slider = "QSlider";
inline constexpr const char *Frame = "QFrame";

// Rows of the group boxes: columns "object", "title" and "page", a row a box.
void addGroupBoxRows(const QList<Group> &groups);
// The box is a plain, not checkable group box with that title on that page,
// laid out by a grid.
void checkGroupBox(const QString &object, const QString &title, const QString &page);

// Rows of the controls: columns "group" and "index" (into the group's
// controls), a row a control.
void addControlRows(const QList<Group> &groups);
// The checks a page makes of a control's own properties, by class.
using OwnPropertiesCheck = void (*)(QWidget *w, const Control &c);
// The control of a row of addControlRows() has its class, stands in its cell
// of its group box's grid and passes the page's check of its own properties.
void checkControl(const QList<Group> &groups, const QString &group, int index,
                  OwnPropertiesCheck checkOwnProperties);
// A label's text and, by its caption kind, its alignment.
void checkCaption(QLabel *label, const Control &c);
// A dial of the form: no id and at least 50 x 50, not bounded above.
void checkDialSize(QMyDial *dial);

// Rows of the boxes' contents: columns "group" and "expected" (the names of
// its controls), a row a box.
void addHeldControlRows(const QList<Group> &groups);
// The box's grid holds exactly the expected widgets, besides a number of
// spacers, and the box has no other child widgets.
void checkGroupBoxHolds(const QString &group, QStringList expected, int spacers = 0);

// Members of the form's class, by name.
using Members = QList<QPair<QByteArray, QObject *>>;
// Each member is set and is the one object of the window with its name.
void checkMembers(const Form &f, const Members &members);

// Marks every text that asks for a translation in the form's context, so a
// test sees which texts go through the translation function.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

} // namespace PageProbes

Q_DECLARE_METATYPE(PageProbes::GridCell)

QT_BEGIN_NAMESPACE
namespace QTest {
template<>
char *toString(const PageProbes::GridCell &cell);
template<>
char *toString(const PageProbes::SpacerShape &shape);
} // namespace QTest
QT_END_NAMESPACE

#endif // PAGEPROBES_H
