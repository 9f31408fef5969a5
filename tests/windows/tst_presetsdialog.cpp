// The effect preset list: its title by kind, the names in order, a double
// click reporting (kind, row), the empty list, the context menu and the
// unconnected "Remove Preset" action.

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "presetsdialog.h"
#include "presettypes.h"

namespace {

// Null if the form has no such list; form() checks for that, while the other tests use the result
// directly.
QListWidget *listOf(PresetsDialog &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
}

// Reads the texts from row 0 upwards, so comparing with the names given also checks their order.
QStringList itemsOf(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The row must exist, as its rectangle is where the click goes. That rectangle is in viewport
// coordinates, so the events are sent to the viewport and not to the list widget around it.
void doubleClickRow(QListWidget *list, int row)
{
    // As a user's double click arrives: a click, then the second press.
    const QPoint pos = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, pos);
}

// Five names, so valid rows are 0..4; the double-click table uses both ends.
const QStringList Names = {"Soft Knee", "Hard Knee", "Limiter", "Vocal", "Drums"};

} // namespace

// Needs no init(): each test builds its own dialog and shares only the constant Names, so the
// tests do not depend on their order.
class TestPresetsDialog : public QObject
{
    Q_OBJECT

private slots:
    void presetType();
    void titles_data();
    void titles();
    void form();
    void defaults();
    void namesInOrder();
    void doubleClick_data();
    void doubleClick();
    void emptyList();
    void rightClickOpensNoMenu();
    void removeActionDoesNothing();
    void okAndClose();
};

void TestPresetsDialog::presetType()
{
    QCOMPARE(sizeof(PresetType), size_t(1));
    // Pins the numbers because titles_data() lists the kinds as plain integers. Inserting or
    // reordering an enumerator fails here before it shows up as a wrong title.
    QCOMPARE(int(PresetCompressor), 0);
    QCOMPARE(int(PresetDistorsor), 1);
    QCOMPARE(int(PresetEq), 2);
    QCOMPARE(int(PresetModulation), 3);
    QCOMPARE(int(PresetWahWah), 4);
    QCOMPARE(int(PresetTremolo), 5);
    QCOMPARE(int(PresetDelay), 6);
    QCOMPARE(int(PresetHqDistorsor), 7);
    QCOMPARE(sizeof(TPreset), size_t(546));
}

void TestPresetsDialog::titles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");

    QTest::newRow("0") << 0 << "Compressor";
    QTest::newRow("1") << 1 << "Distorsor";
    QTest::newRow("2") << 2 << "Eq";
    QTest::newRow("3") << 3 << "Modulation";
    QTest::newRow("4") << 4 << "Wah Wah";
    QTest::newRow("5") << 5 << "Tremolo";
    QTest::newRow("6") << 6 << "Delay";
    QTest::newRow("7") << 7 << "Hq Distorsor";
    // 8 is the first value past the last kind. No title is set for it, so the window keeps the one
    // from the form.
    QTest::newRow("8 keeps the form's") << 8 << "Dialog";
    QTest::newRow("255 keeps the form's") << 255 << "Dialog";
}

void TestPresetsDialog::titles()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    PresetsDialog dialog(nullptr, static_cast<PresetType>(type), Names);
    QCOMPARE(dialog.windowTitle(), title);
}

void TestPresetsDialog::form()
{
    // Declared first so that it is destroyed after the dialog, which is its child but lives on the
    // stack.
    QWidget parent;
    PresetsDialog dialog(&parent, PresetEq, Names);
    QCOMPARE(dialog.parent(), &parent);
    QCOMPARE(dialog.objectName(), QStringLiteral("PresetsDialog"));
    QCOMPARE(dialog.size(), QSize(227, 372));

    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    QListWidget *list = listOf(dialog);
    QVERIFY(list);
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);

    int row, column, rowSpan, columnSpan;
    // Gives row, column, row span and column span in that order: the list fills one cell, the
    // buttons lie in the row below across two columns.
    grid->getItemPosition(grid->indexOf(list), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 1}));
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 1, 2}));
}

void TestPresetsDialog::defaults()
{
    // Without arguments the dialog takes the title of kind 0 and an empty list of names.
    PresetsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Compressor"));
    QCOMPARE(listOf(dialog)->count(), 0);
}

void TestPresetsDialog::namesInOrder()
{
    // Unsorted, with a duplicate and an empty name: the list may not sort, merge or drop entries,
    // because the row number is all that presetSelected reports about the choice.
    const QStringList names = {"Zeta", "Alpha", "Alpha", "", "Mid"};
    PresetsDialog dialog(nullptr, PresetDelay, names);
    QCOMPARE(itemsOf(listOf(dialog)), names);
}

void TestPresetsDialog::doubleClick_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");

    QTest::newRow("third name, Compressor") << int(PresetCompressor) << 2;
    QTest::newRow("third name, Wah Wah") << int(PresetWahWah) << 2;
    QTest::newRow("first name, Hq Distorsor") << int(PresetHqDistorsor) << 0;
    QTest::newRow("last name, Tremolo") << int(PresetTremolo) << 4;
    // Kind 9 has no title of its own, yet it must be reported unchanged.
    QTest::newRow("second name, kind 9") << 9 << 1;
}

void TestPresetsDialog::doubleClick()
{
    QFETCH(int, type);
    QFETCH(int, row);

    PresetsDialog dialog(nullptr, static_cast<PresetType>(type), Names);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy spy(&dialog, &PresetsDialog::presetSelected);

    doubleClickRow(listOf(dialog), row);

    // doubleClickRow() sends a single click first, so exactly one signal also shows that a plain
    // click selects nothing.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(int(spy[0][0].value<PresetType>()), type);
    QCOMPARE(spy[0][1].toInt(), row);
    // A double click leaves the list open and unchanged.
    QVERIFY(dialog.isVisible());
    QCOMPARE(itemsOf(listOf(dialog)), Names);
}

void TestPresetsDialog::emptyList()
{
    PresetsDialog dialog(nullptr, PresetModulation, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy spy(&dialog, &PresetsDialog::presetSelected);

    QListWidget *list = listOf(dialog);
    QCOMPARE(list->count(), 0);
    // One point near the top, where a first row would lie, and one in the middle; neither hits an
    // item.
    for (const QPoint pos : {QPoint(10, 10), list->viewport()->rect().center()}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, pos);
    }
    QCOMPARE(spy.size(), 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Modulation"));
}

void TestPresetsDialog::rightClickOpensNoMenu()
{
    PresetsDialog dialog(nullptr, PresetEq, Names);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *list = listOf(dialog);
    // Under this policy Qt builds the menu from the list's own actions, so having none means that
    // there is nothing to open.
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(list->actions().isEmpty());

    // Should a menu open, its loop is ended by the timer and the test fails.
    QWidget *popup = nullptr;
    // A menu run with exec() would block inside sendEvent(), so the timer must be started
    // beforehand. With a delay of 0 it fires in whichever event loop runs next, the menu's own or
    // that of QTRY_VERIFY.
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, &closer, [&] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    closer.start(0);
    const QPoint pos = list->visualItemRect(list->item(1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    // Waits until the timer has fired; before that, popup is null whether or not a menu opened.
    QTRY_VERIFY(!closer.isActive());
    QVERIFY(!popup);
    // Also finds a menu that was created as a child of the dialog but is no longer on screen.
    QVERIFY(dialog.findChildren<QMenu *>().isEmpty());
}

void TestPresetsDialog::removeActionDoesNothing()
{
    PresetsDialog dialog(nullptr, PresetDistorsor, Names);
    auto *action = dialog.findChild<QAction *>(QStringLiteral("actionRemovePreset"));
    QVERIFY(action);
    QCOMPARE(action->parent(), &dialog);
    QCOMPARE(action->text(), QStringLiteral("Remove Preset"));
    QCOMPARE(action->toolTip(), QStringLiteral("Remove Preset"));
    QCOMPARE(action->menuRole(), QAction::NoRole);
    // Attached to no widget or menu, so the action can only be set off from code, as done below.
    QVERIFY(action->associatedObjects().isEmpty());
    QVERIFY(dialog.actions().isEmpty());

    QListWidget *list = listOf(dialog);
    // Gives the action a current row to work on, so an unchanged list is not merely due to nothing
    // being selected.
    list->setCurrentRow(1);
    QSignalSpy spy(&dialog, &PresetsDialog::presetSelected);
    action->trigger();
    QCOMPARE(itemsOf(list), Names);
    QCOMPARE(spy.size(), 0);
}

void TestPresetsDialog::okAndClose()
{
    PresetsDialog dialog(nullptr, PresetCompressor, Names);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The same object is opened again after OK, and Escape must then replace the Accepted result
    // with Rejected.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Neither way of closing empties the list, so a dialog that is shown again still has its
    // names.
    QCOMPARE(itemsOf(listOf(dialog)), Names);
}

// Provides main(); the moc output follows because the test class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(TestPresetsDialog)
#include "tst_presetsdialog.moc"
