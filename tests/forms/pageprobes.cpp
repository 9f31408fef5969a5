/*
 * Turns the structure of a built form into values that tests can compare: grid cells, spacer
 * shapes, placement paths and lists of object names. Tables of Group and Control become test rows
 * in the add...Rows functions; the matching check functions take one row, build a fresh Form and
 * compare it with that row. The QTest macros in a check function return from that function alone,
 * so a caller with more steps must ask QTest::currentTestFailed(). At the end, toString gives two
 * of the value types a readable form for failure messages.
 */
#include "pageprobes.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLoggingCategory>
#include <QSpacerItem>
#include <QTabWidget>
#include <QWidget>

#include "qmydial.h"

namespace PageProbes {

void quietenSlotBinding()
{
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.core.qmetaobject.connectslotsbyname.warning=false"));
}

GridCell cellOf(QGridLayout *grid, QWidget *widget)
{
    if (!grid || !widget)
        return {};
    // indexOf() gives -1 for a widget the grid does not hold, and cellAt() turns that into the all
    // -1 cell.
    return cellAt(grid, grid->indexOf(widget));
}

GridCell cellAt(QGridLayout *grid, int index)
{
    GridCell cell;
    if (grid && index >= 0 && index < grid->count())
        grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

QStringList widgetNames(QLayout *layout)
{
    QStringList names;
    if (!layout)
        return names;
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers and nested layouts have no widget and are passed over, so the list can be
        // shorter than count().
        if (QWidget *w = layout->itemAt(i)->widget())
            names.append(w->objectName());
    }
    return names;
}

// Searches depth first. On success path holds the steps from the outer layout to the widget; on
// failure it is as it was on entry.
static bool findPlacement(QLayout *layout, const QWidget *w, QStringList &path)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QString step;
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            step = QStringLiteral("%1,%2").arg(r).arg(c);
            if (rs != 1 || cs != 1)
                step += QStringLiteral(" %1x%2").arg(rs).arg(cs);
        } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
            // Both directions of an axis share a letter. The index is the order in the box, which
            // for BottomToTop runs upwards on screen.
            const bool vertical = box->direction() == QBoxLayout::TopToBottom
                || box->direction() == QBoxLayout::BottomToTop;
            step = QStringLiteral("%1%2/%3")
                       .arg(vertical ? QLatin1Char('v') : QLatin1Char('h'))
                       .arg(i)
                       .arg(box->count());
        } else {
            step = QStringLiteral("?%1").arg(i);
        }
        if (item->widget() == w) {
            path.append(step);
            return true;
        }
        if (item->layout()) {
            path.append(step);
            if (findPlacement(item->layout(), w, path))
                return true;
            // Dead end: drop the step so that the next item starts from the same path.
            path.removeLast();
        }
    }
    return false;
}

QString placementOf(const QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent || !parent->layout())
        return QStringLiteral("(no layout)");
    QStringList path;
    if (!findPlacement(parent->layout(), w, path))
        return QStringLiteral("(not in its parent's layout)");
    return path.join(QStringLiteral(" > "));
}

SpacerShape spacerShape(QLayoutItem *item)
{
    QSpacerItem *spacer = item ? item->spacerItem() : nullptr;
    // The empty shape has the invalid size -1 x -1, so it cannot pass for the 20 x 40 of
    // verticalSpacer().
    if (!spacer)
        return {};
    return {spacer->sizeHint(), spacer->sizePolicy().horizontalPolicy(),
            spacer->sizePolicy().verticalPolicy()};
}

QGridLayout *gridOf(QWidget *w)
{
    return qobject_cast<QGridLayout *>(w->layout());
}

bool rowIsEmpty(QGridLayout *grid, int row)
{
    for (int i = 0; i < grid->count(); ++i) {
        const GridCell c = cellAt(grid, i);
        // An item covers the rows from its first up to, but not including, row + rowSpan: row 2
        // with span 2 covers 2 and 3.
        if (c.row <= row && row < c.row + c.rowSpan)
            return false;
    }
    return true;
}

bool columnIsEmpty(QGridLayout *grid, int column)
{
    for (int i = 0; i < grid->count(); ++i) {
        const GridCell c = cellAt(grid, i);
        if (c.column <= column && column < c.column + c.columnSpan)
            return false;
    }
    return true;
}

void checkTab(QTabWidget *tabs, int index, QWidget *page, const QString &name,
              const QString &text)
{
    QCOMPARE(tabs->widget(index), page);
    QCOMPARE(page->objectName(), name);
    QCOMPARE(tabs->tabText(index), text);
}

void addGroupBoxRows(const QList<Group> &groups)
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("page");
    for (const Group &g : groups) {
        QTest::newRow(g.object) << QString::fromLatin1(g.object) << QString::fromLatin1(g.title)
                                << QString::fromLatin1(g.page);
    }
}

void checkGroupBox(const QString &object, const QString &title, const QString &page)
{
    Form f;
    auto *box = f.find<QGroupBox>(object);
    QVERIFY(box);
    // findChild() also accepts subclasses; the class name pins the exact type.
    QCOMPARE(box->metaObject()->className(), "QGroupBox");
    QCOMPARE(box->title(), title);
    QCOMPARE(box->parentWidget()->objectName(), page);
    QVERIFY(!box->isCheckable());
    QVERIFY(gridOf(box));
}

void addControlRows(const QList<Group> &groups)
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("index");
    for (const Group &g : groups) {
        for (int i = 0; i < g.controls.size(); ++i)
            QTest::newRow(g.controls.at(i).object) << QString::fromLatin1(g.object) << i;
    }
}

void checkControl(const QList<Group> &groups, const QString &group, int index,
                  OwnPropertiesCheck checkOwnProperties)
{
    Control c{};
    // The index comes from addControlRows(), so groups must be the same table. Group names must be
    // unique in it, as the last match wins.
    for (const Group &g : groups) {
        if (group == QLatin1String(g.object))
            c = g.controls.at(index);
    }

    Form f;
    auto *box = f.find<QGroupBox>(group);
    QVERIFY(box);
    QWidget *w = f.find(QString::fromLatin1(c.object));
    QVERIFY2(w, c.object);
    QCOMPARE(w->metaObject()->className(), c.className);
    QCOMPARE(w->parentWidget(), box);
    QCOMPARE(cellOf(gridOf(box), w), c.cell);
    // Comes last, because a failure inside it returns only from the page's own check.
    checkOwnProperties(w, c);
}

void checkCaption(QLabel *label, const Control &c)
{
    QCOMPARE(label->text(), QString::fromLatin1(c.text));
    // The default is read from a fresh QLabel, so it follows Qt and not a constant. NotACaption
    // takes the second branch too.
    if (c.caption == Centred)
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    else
        QCOMPARE(label->alignment(), QLabel().alignment());
}

void checkDialSize(QMyDial *dial)
{
    QCOMPARE(dial->id(), -1);
    QCOMPARE(dial->minimumSize(), QSize(50, 50));
    QCOMPARE(dial->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void addHeldControlRows(const QList<Group> &groups)
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("expected");
    for (const Group &g : groups) {
        QStringList names;
        for (const Control &c : g.controls)
            names.append(QString::fromLatin1(c.object));
        QTest::newRow(g.object) << QString::fromLatin1(g.object) << names;
    }
}

void checkGroupBoxHolds(const QString &group, QStringList expected, int spacers)
{
    Form f;
    auto *box = f.find<QGroupBox>(group);
    QVERIFY(box);

    QStringList inGrid = widgetNames(box->layout());
    // widgetNames() counts widgets alone, so an item that is neither a widget nor an expected
    // spacer breaks the sum: 22 widgets and 1 spacer need 23 items.
    QCOMPARE(inGrid.size() + spacers, box->layout()->count()); // no nested layouts
    QStringList children;
    for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        children.append(w->objectName());

    // Grid order, child order and table order may differ; sorting leaves just the contents to
    // compare, duplicates included.
    inGrid.sort();
    children.sort();
    expected.sort();
    QCOMPARE(inGrid, expected);
    QCOMPARE(children, expected);
}

void checkMembers(const Form &f, const Members &members)
{
    for (const auto &m : members) {
        QVERIFY2(m.second, m.first.constData());
        QCOMPARE(m.second->objectName().toLatin1(), m.first);
        // Searches the whole object tree, so a second object of that name anywhere in the window
        // fails.
        QCOMPARE(f.window->findChildren<QObject *>(QString::fromLatin1(m.first)).size(), 1);
    }
}

QString MarkingTranslator::translate(const char *context, const char *sourceText,
                                     const char *disambiguation, int) const
{
    // A null string means no translation here, so Qt goes on to show the source text.
    if (qstrcmp(context, "ZorForm") != 0)
        return {};
    if (disambiguation && *disambiguation)
        return QStringLiteral("<ambiguous>");
    return QLatin1Char('<') + QString::fromUtf8(sourceText) + QLatin1Char('>');
}

} // namespace PageProbes

QT_BEGIN_NAMESPACE
namespace QTest {
template<>
char *toString(const PageProbes::GridCell &c)
{
    // QTest frees the text with delete[], hence qstrdup(). Cell 7, 0 without spans reads "7, 0 (1
    // x 1)".
    return qstrdup(QByteArray::number(c.row) + ", " + QByteArray::number(c.column) + " ("
                   + QByteArray::number(c.rowSpan) + " x " + QByteArray::number(c.columnSpan)
                   + ")");
}

template<>
char *toString(const PageProbes::SpacerShape &s)
{
    return qstrdup(QByteArray::number(s.hint.width()) + "x" + QByteArray::number(s.hint.height())
                   + " policies " + QByteArray::number(int(s.horizontal)) + "/"
                   + QByteArray::number(int(s.vertical)));
}
} // namespace QTest
QT_END_NAMESPACE
