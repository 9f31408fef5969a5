#include "pageprobes.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QLoggingCategory>
#include <QSpacerItem>
#include <QWidget>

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
        if (QWidget *w = layout->itemAt(i)->widget())
            names.append(w->objectName());
    }
    return names;
}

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
    if (!spacer)
        return {};
    return {spacer->sizeHint(), spacer->sizePolicy().horizontalPolicy(),
            spacer->sizePolicy().verticalPolicy()};
}

QString MarkingTranslator::translate(const char *context, const char *sourceText,
                                     const char *disambiguation, int) const
{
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
