// The Qt prompts' plain-text question: the text is shown as it stands, even
// when it looks like markup, with Yes and No and no default button.

#include <QtTest>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "userprompts.h"

class TestUserPrompts : public QObject
{
    Q_OBJECT

private slots:
    void plainQuestion_data();
    void plainQuestion();
};

void TestUserPrompts::plainQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestUserPrompts::plainQuestion()
{
    QFETCH(bool, yes);
    QWidget parent;
    const QString text = QStringLiteral("Remove Soundbank <b>Bold</b> &amp;\nAre you sure?");

    bool seen = false;
    // Starts as something other than the expected format, so PlainText can only have come from the
    // box.
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    QString shownText;
    QStringList buttons;
    // Queued before the prompt opens, because plainQuestion() blocks until it is answered; the
    // box's own event loop then runs this lambda. The locals captured by reference are still alive
    // at that point.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        format = box->textFormat();
        title = box->windowTitle();
        shownText = box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << QString::number(box->standardButton(b), 16);
        // Comes last because the click answers the box and lets plainQuestion() return; its
        // properties have to be read before that.
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });

    QtUserPrompts prompts;
    const bool answer = prompts.plainQuestion(&parent, QStringLiteral("Remove Soundbank"), text);

    QVERIFY(seen);
    QCOMPARE(answer, yes);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(title, QStringLiteral("Remove Soundbank"));
    QCOMPARE(shownText, text);
    // The order of the buttons is not part of the check, so both lists are sorted. They sort as
    // text, which puts No (10000) before Yes (4000).
    buttons.sort();
    QStringList expected{QString::number(QMessageBox::Yes, 16), QString::number(QMessageBox::No, 16)};
    expected.sort();
    QCOMPARE(buttons, expected);
}

QTEST_MAIN(TestUserPrompts)
#include "tst_userprompts.moc"
