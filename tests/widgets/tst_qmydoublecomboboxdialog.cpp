/*
 * Checks a modal dialog that shows two labelled drop-down lists above OK and Cancel: how it is
 * built, which item each list starts on, what exec() returns, and that its size cannot change. The
 * tests build the dialog on the stack, read its widgets back through three free helpers and
 * compare them with literal values. Two tests are table-driven: a _data slot supplies rows to the
 * slot of the same name. The results test needs a running event loop, so it queues the user's
 * action before exec() blocks.
 */
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "qmydoublecomboboxdialog.h"

namespace {

// Matches the exact text among the dialog's children at any depth. Returns null when no button has
// it, so a caller must check the pointer before clicking. The button stays owned by the dialog.
QPushButton *button(QDialog *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The dialog's widgets in layout order, the button row flattened.
QList<QWidget *> layoutWidgets(QDialog *dialog)
{
    QList<QWidget *> widgets;
    QLayout *layout = dialog->layout();
    // A dialog without a layout gives a null pointer, which the condition tests before count(), so
    // the result is then an empty list.
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget()) {
            widgets.append(item->widget());
        } else if (item->layout()) {
            // Goes down one level, enough for a button row inside the main layout. Spacers are
            // neither widget nor layout and are passed over, so they do not shift the indexes the
            // tests use.
            for (int j = 0; j < item->layout()->count(); ++j) {
                if (item->layout()->itemAt(j)->widget())
                    widgets.append(item->layout()->itemAt(j)->widget());
            }
        }
    }
    return widgets;
}

QStringList items(QComboBox *comboBox)
{
    QStringList result;
    for (int i = 0; i < comboBox->count(); ++i)
        result.append(comboBox->itemText(i));
    return result;
}

} // namespace

class TestQMyDoubleComboBoxDialog : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void construction();
    void indexRule_data();
    void indexRule();
    void results_data();
    void results();
    void noHelpButton();
    void fixedSize();
};

void TestQMyDoubleComboBoxDialog::defaults()
{
    QMyDoubleComboBoxDialog dialog;
    QCOMPARE(dialog.parent(), nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Title"));

    const QList<QWidget *> widgets = layoutWidgets(&dialog);
    // Ends the test here if widgets are lacking, before the at() calls below index past the end of
    // the list.
    QCOMPARE(widgets.size(), 6);
    QCOMPARE(qobject_cast<QLabel *>(widgets.at(0))->text(), QString("Label 1"));
    QCOMPARE(widgets.at(1), dialog.firstComboBox);
    QCOMPARE(qobject_cast<QLabel *>(widgets.at(2))->text(), QString("Label 2"));
    QCOMPARE(widgets.at(3), dialog.secondComboBox);

    QCOMPARE(dialog.firstComboBox->count(), 0);
    QCOMPARE(dialog.secondComboBox->count(), 0);
    QCOMPARE(dialog.firstComboBox->currentIndex(), -1);
    QCOMPARE(dialog.firstComboBox->currentText(), QString());
    QCOMPARE(dialog.secondComboBox->currentText(), QString());
}

void TestQMyDoubleComboBoxDialog::construction()
{
    // Declared before the dialog so that it is destroyed after it. The other way round, the
    // parent's destructor would delete a child that lives on the stack.
    QWidget parent;
    const QStringList inputs{"Midi Through Port-0", "Synth In", "USB MIDI In"};
    const QStringList outputs{"Synth Out", "USB MIDI Out"};
    // Indexes 2 and 1 pick the last item of each list. A combo box selects item 0 by itself when
    // it is filled, so the texts checked below can only come from applying these arguments.
    QMyDoubleComboBoxDialog dialog(&parent, "Choose Midi Device", "Input Port:", inputs, 2,
                                   "Output Port:", outputs, 1);

    QCOMPARE(dialog.parentWidget(), &parent);
    QCOMPARE(dialog.windowTitle(), QString("Choose Midi Device"));
    QVERIFY(dialog.firstComboBox);
    QVERIFY(dialog.secondComboBox);
    QCOMPARE(dialog.firstComboBox->parent(), &dialog);
    QCOMPARE(dialog.secondComboBox->parent(), &dialog);

    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(layout);
    QCOMPARE(layout->sizeConstraint(), QLayout::SetMinimumSize);
    // Five layout entries hold six widgets: two labels, two boxes and one nested row, which
    // layoutWidgets() flattens into its two buttons.
    QCOMPARE(layout->count(), 5);
    QVERIFY(qobject_cast<QHBoxLayout *>(layout->itemAt(4)->layout()));

    // Top to bottom: label, list, label, list, then OK and Cancel side by side.
    const QList<QWidget *> widgets = layoutWidgets(&dialog);
    QCOMPARE(widgets.size(), 6);
    QCOMPARE(qobject_cast<QLabel *>(widgets.at(0))->text(), QString("Input Port:"));
    QCOMPARE(widgets.at(1), dialog.firstComboBox);
    QCOMPARE(qobject_cast<QLabel *>(widgets.at(2))->text(), QString("Output Port:"));
    QCOMPARE(widgets.at(3), dialog.secondComboBox);
    QCOMPARE(qobject_cast<QPushButton *>(widgets.at(4))->text(), QString("OK"));
    QCOMPARE(qobject_cast<QPushButton *>(widgets.at(5))->text(), QString("Cancel"));

    QCOMPARE(items(dialog.firstComboBox), inputs);
    QCOMPARE(items(dialog.secondComboBox), outputs);
    QVERIFY(!dialog.firstComboBox->isEditable());
    QVERIFY(!dialog.secondComboBox->isEditable());
    QCOMPARE(dialog.firstComboBox->currentText(), QString("USB MIDI In"));
    QCOMPARE(dialog.secondComboBox->currentText(), QString("USB MIDI Out"));
}

// Eight cases run for both boxes, giving sixteen rows. The two ends of the range behave
// differently: with three items, -5 clears the selection to -1, while 3 or 9 ends at item 0. An
// empty list reads back -1 even for index 0.
void TestQMyDoubleComboBoxDialog::indexRule_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");

    const QStringList three{"a", "b", "c"};
    for (bool second : {false, true}) {
        const char *box = second ? "second" : "first";
        QTest::addRow("%s: -1 leaves no selection", box) << second << three << -1 << -1 << "";
        QTest::addRow("%s: below -1 leaves no selection", box) << second << three << -5 << -1 << "";
        QTest::addRow("%s: 0", box) << second << three << 0 << 0 << "a";
        QTest::addRow("%s: last", box) << second << three << 2 << 2 << "c";
        QTest::addRow("%s: equal to the count keeps item 0", box) << second << three << 3 << 0 << "a";
        QTest::addRow("%s: beyond the end keeps item 0", box) << second << three << 9 << 0 << "a";
        QTest::addRow("%s: empty list", box) << second << QStringList() << 0 << -1 << "";
        QTest::addRow("%s: empty list, -1", box) << second << QStringList() << -1 << -1 << "";
    }
}

void TestQMyDoubleComboBoxDialog::indexRule()
{
    QFETCH(bool, second);
    QFETCH(QStringList, list);
    QFETCH(int, index);
    QFETCH(int, current);
    QFETCH(QString, text);

    // The other list gets two items at index 1, which must stay as they are.
    const QStringList other{"x", "y"};
    // Puts the tested list on the side that second names. With second true and index 9, the first
    // box gets other and 1, the second gets list and 9. Crossed indexes would show up in the
    // untouched box.
    QMyDoubleComboBoxDialog dialog(nullptr, "T", "L1", second ? other : list, second ? 1 : index,
                                   "L2", second ? list : other, second ? index : 1);
    QComboBox *tested = second ? dialog.secondComboBox : dialog.firstComboBox;
    QComboBox *untouched = second ? dialog.firstComboBox : dialog.secondComboBox;

    QCOMPARE(items(tested), list);
    QCOMPARE(tested->currentIndex(), current);
    QCOMPARE(tested->currentText(), text);
    QCOMPARE(untouched->currentIndex(), 1);
    QCOMPARE(untouched->currentText(), QString("y"));
}

void TestQMyDoubleComboBoxDialog::results_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("index1");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("OK") << "ok" << 1 << int(QDialog::Accepted) << "In B" << "Out A";
    QTest::newRow("OK after choosing") << "choose+ok" << 1 << int(QDialog::Accepted) << "In C"
                                       << "Out B";
    // A missing choice does not block OK: the dialog still returns Accepted, and the first text is
    // simply empty.
    QTest::newRow("OK with no first selection") << "ok" << -1 << int(QDialog::Accepted) << ""
                                                << "Out A";
    QTest::newRow("Cancel") << "cancel" << 1 << int(QDialog::Rejected) << "In B" << "Out A";
    QTest::newRow("Escape") << "escape" << 1 << int(QDialog::Rejected) << "In B" << "Out A";
    QTest::newRow("close") << "close" << 1 << int(QDialog::Rejected) << "In B" << "Out A";
}

void TestQMyDoubleComboBoxDialog::results()
{
    QFETCH(QString, action);
    QFETCH(int, index1);
    QFETCH(int, result);
    QFETCH(QString, first);
    QFETCH(QString, second);

    QMyDoubleComboBoxDialog dialog(nullptr, "Choose Midi Device", "Input Port:",
                                   {"In A", "In B", "In C"}, index1, "Output Port:",
                                   {"Out A", "Out B"}, 0);
    QPushButton *ok = button(&dialog, "OK");
    QPushButton *cancel = button(&dialog, "Cancel");
    QVERIFY(ok);
    QVERIFY(cancel);

    bool acted = false;
    // Queued now, run once exec() has started the dialog's own event loop. A failing QVERIFY in
    // here returns from the lambda alone and leaves the dialog open, which is why a second timer
    // must be able to end it.
    QTimer::singleShot(0, &dialog, [&] {
        acted = true;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // There may be no focus widget when the window is not active; the key press then goes to
        // the dialog itself.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
        if (action == "ok") {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else if (action == "choose+ok") {
            dialog.firstComboBox->setCurrentIndex(2);
            dialog.secondComboBox->setCurrentIndex(1);
            QTest::mouseClick(ok, Qt::LeftButton);
        } else if (action == "cancel") {
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (action == "escape") {
            QTest::keyClick(focus, Qt::Key_Escape);
        } else if (action == "close") {
            dialog.close();
        }
    });
    // Should the action not end the dialog, end it with a code no action gives.
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(42); });

    // Accepted is 1 and Rejected is 0, so the 42 of the fallback timer fails for each row. Both
    // timers have the dialog as context object and cannot fire after it is gone.
    QCOMPARE(dialog.exec(), result);
    QVERIFY(acted);
    QCOMPARE(dialog.firstComboBox->currentText(), first);
    QCOMPARE(dialog.secondComboBox->currentText(), second);
}

void TestQMyDoubleComboBoxDialog::noHelpButton()
{
    QMyDoubleComboBoxDialog dialog;
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void TestQMyDoubleComboBoxDialog::fixedSize()
{
    QMyDoubleComboBoxDialog dialog(nullptr, "Choose Midi Device", "Input Port:",
                                   {"A rather long MIDI input port name", "Short"}, 0,
                                   "Output Port:", {"Out"}, 0);
    // The hint follows from the layout and its texts, so it varies with font and style; comparing
    // against it avoids fixed numbers. Equal minimum and maximum are what fix the size, and the
    // SetMinimumSize constraint governs just the lower of the two.
    const QSize fixed = dialog.minimumSizeHint();
    QVERIFY(fixed.isValid());
    QCOMPARE(dialog.minimumSize(), fixed);
    QCOMPARE(dialog.maximumSize(), fixed);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), fixed);
    // resize() is bounded by minimum and maximum, so growing by 200 x 100 and halving must both
    // end at the fixed size. Events are processed before each check so that a late size change is
    // noticed.
    dialog.resize(fixed + QSize(200, 100));
    QCoreApplication::processEvents();
    QCOMPARE(dialog.size(), fixed);
    dialog.resize(fixed / 2);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.size(), fixed);
}

QTEST_MAIN(TestQMyDoubleComboBoxDialog)
#include "tst_qmydoublecomboboxdialog.moc"
