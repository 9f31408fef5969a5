// The program list as a user sees it, in the editor's style, with a bank of
// 16-character names of wide letters: every button shows its whole text
// beside its colour marker, and the current program is in sight after the
// start-up, a click at the edge of the list, a program change reported by
// the module and the load of a bank, at the window's first size and on a
// larger screen. A name being typed moves nothing until it is committed, and
// the window's resizes leave the list where the user scrolled it.
//
// With ZOR_TEST_SHOTS set to a folder, each state is saved there as a
// picture of the window, for looking at.

#include <QtTest>

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include "bankimages.h"
#include "flashimageguard.h"
#include "programs.h"
#include "startup.h"
#include "testimages.h"
#include "windowfixture.h"
#include "zorformui.h"

using namespace BankImages;

namespace {

// Names of 16 characters, the widest letters among them.
QByteArray wideName(int program, int shift)
{
    switch ((program + shift) % 4) {
    case 0:
        return QByteArray(16, 'W');
    case 1:
        return QByteArray(16, 'M');
    case 2:
        return QByteArray("WMWMWMWMWMWMWMWM");
    default:
        return QStringLiteral("Pr%1 Honky Tonk").arg(program, 3, 10, QLatin1Char('0')).toLatin1();
    }
}

// A bank image whose programs carry the wide names (no terminating zero).
QByteArray wideBank(int shift)
{
    // Markers in red, blue, yellow and dark red.
    constexpr int ColorByte = 292;
    const char colours[4] = {7, 9, 12, 13};
    QByteArray image = bank("Wide", 3);
    for (int n = 0; n < 128; ++n) {
        image.replace(n * ProgramSize, 16, wideName(n, shift));
        image[n * ProgramSize + ColorByte] = colours[(n + shift) % 4];
    }
    storeChecksum(image);
    return image;
}

} // namespace

class TestProgramListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wideNamesInSight_data();
    void wideNamesInSight();
    void listWidensWithALoadedBank();
    void pagesStayWhileANameIsTyped_data();
    void pagesStayWhileANameIsTyped();
    void resizeLeavesTheListWhereTheUserPutIt();

private:
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<QTemporaryDir> dir;
    QString size;

    QScrollArea *area() { return f->form().programsScrollArea; }
    QScrollBar *bar() { return area()->verticalScrollBar(); }
    QPushButton *button(int i)
    {
        return qobject_cast<QPushButton *>(f->form().programsScrollAreaWidgetContents->layout()->itemAt(i)->widget());
    }

    void show(QSize windowSize);
    void deliver();
    void shoot(const QString &state);
    void checkWholeTexts(const QString &state);
    void checkInSight(int program, const QString &state);
    void checkShown(int program, const QString &state);
    void loadBankFile(const QByteArray &image);
};

void TestProgramListView::initTestCase()
{
    setupApplicationStyle();
    initColorNames();
}

void TestProgramListView::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    f = std::make_unique<WindowFixture>(4096);
    // The module holds a bank of its own, which a load of a bank replaces.
    QVERIFY(f->readModuleBank());
}

void TestProgramListView::cleanup()
{
    f.reset();
    dir.reset();
    FlashImageGuard::reset();
    setCurrentProgram(0);
}

void TestProgramListView::show(QSize windowSize)
{
    f->window().resize(windowSize);
    f->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window()));
    WindowFixture::settle();
    QCOMPARE(f->window().size(), windowSize);
}

// Lets the program change the module sent reach the window.
void TestProgramListView::deliver()
{
    for (int round = 0; round < 1000 && f->module().pending() > 0; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    QVERIFY2(f->module().pending() == 0, "the module's sends never left");
    f->rig.rig.backend().waitDelivered();
    WindowFixture::settle();
}

void TestProgramListView::shoot(const QString &state)
{
    const QString folder = qEnvironmentVariable("ZOR_TEST_SHOTS");
    if (!folder.isEmpty())
        f->window().grab().save(QDir(folder).filePath(QStringLiteral("programlist-%1-%2.png").arg(size, state)));
}

// Each button's text, measured with the button's font and laid out as its
// style lays it out (centred in the button's contents), lies inside the
// contents, clear of the marker, and the button is not cut by the sides of
// the list's viewport.
void TestProgramListView::checkWholeTexts(const QString &state)
{
    QWidget *viewport = area()->viewport();
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        QPushButton *b = button(i);
        QCOMPARE(b->text(), programName(uint16_t(i)) + QStringLiteral(" [%1]").arg(i));
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        const QRect text = b->style()->itemTextRect(b->fontMetrics(), contents, Qt::AlignCenter | Qt::TextShowMnemonic,
                                                    true, b->text());
        const QString where = QStringLiteral("%1, button %2 \"%3\": text %4..%5, contents %6..%7")
                                  .arg(state)
                                  .arg(i)
                                  .arg(b->text())
                                  .arg(text.left())
                                  .arg(text.right())
                                  .arg(contents.left())
                                  .arg(contents.right());
        QVERIFY2(contents.contains(text), qPrintable(where));
        const auto markers = b->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(markers.size(), 1);
        QVERIFY2(markers.first()->geometry().right() < text.left(),
                 qPrintable(where + QStringLiteral(", marker up to %1").arg(markers.first()->geometry().right())));
        const QRect inViewport(b->mapTo(viewport, QPoint(0, 0)), b->size());
        QVERIFY2(inViewport.left() >= 0 && inViewport.right() < viewport->width(),
                 qPrintable(where + QStringLiteral(", button %1..%2 in a viewport of width %3")
                                        .arg(inViewport.left())
                                        .arg(inViewport.right())
                                        .arg(viewport->width())));
    }
}

// The current program's button is checked and wholly in sight: inside the
// list's viewport and cut by none of the widgets around it (the window's own
// scroll area among them).
void TestProgramListView::checkInSight(int program, const QString &state)
{
    QCOMPARE(int(gCurrentProgramIdx), program);
    QPushButton *b = button(program);
    QVERIFY(b->isChecked());
    QWidget *viewport = area()->viewport();
    const QRect inViewport(b->mapTo(viewport, QPoint(0, 0)), b->size());
    const QString where = QStringLiteral("%1: program %2 at %3..%4, viewport 0..%5, list at %6 of %7")
                              .arg(state)
                              .arg(program)
                              .arg(inViewport.top())
                              .arg(inViewport.bottom())
                              .arg(viewport->height() - 1)
                              .arg(bar()->value())
                              .arg(bar()->maximum());
    QVERIFY2(viewport->rect().contains(inViewport), qPrintable(where));
    QVERIFY2(b->visibleRegion().boundingRect() == b->rect(),
             qPrintable(where + QStringLiteral(", in sight: %1..%2")
                                    .arg(b->visibleRegion().boundingRect().top())
                                    .arg(b->visibleRegion().boundingRect().bottom())));
}

// Every name whole and the current program in sight.
void TestProgramListView::checkShown(int program, const QString &state)
{
    checkWholeTexts(state);
    if (QTest::currentTestFailed())
        return;
    checkInSight(program, state);
}

void TestProgramListView::loadBankFile(const QByteArray &image)
{
    const QString path = dir->filePath(QStringLiteral("wide.pre"));
    QVERIFY(TestImages::writeFile(path, image));
    f->prompts.fileAnswers << path;
    f->window().loadProgramsFromDisk();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Programs|(*.pre)", "information|Info|Success"}));
    QCOMPARE(programs(), image);
}

void TestProgramListView::wideNamesInSight_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("1286x772") << QSize(1286, 772);   // the window's first size
    QTest::newRow("1600x1000") << QSize(1600, 1000);
}

void TestProgramListView::wideNamesInSight()
{
    QFETCH(QSize, windowSize);
    size = QString::fromLatin1(QTest::currentDataTag());

    // Start-up: the module's program is far down the list.
    setPrograms(wideBank(0));
    setCurrentProgram(100);
    f->window().updateAll();
    show(windowSize);
    if (QTest::currentTestFailed())
        return;
    shoot(QStringLiteral("1-startup"));
    checkShown(100, QStringLiteral("start-up"));
    if (QTest::currentTestFailed())
        return;

    // The list scrolled to its end and a little back up, where a button
    // stands half in sight at the bottom: a click on its visible half.
    bar()->setValue(bar()->maximum() - button(0)->height() / 2);
    WindowFixture::settle();
    int cut = -1;
    for (int i = MAX_PROGRAMS - 1; i >= 0 && cut < 0; --i) {
        const QRect part = button(i)->visibleRegion().boundingRect();
        if (!part.isEmpty() && part != button(i)->rect())
            cut = i;
    }
    QVERIFY2(cut > 64, qPrintable(QString::number(cut)));
    const QRect half = button(cut)->visibleRegion().boundingRect();
    QVERIFY(!half.isEmpty() && half != button(cut)->rect());
    QTest::mouseClick(button(cut), Qt::LeftButton, Qt::NoModifier, QPoint(button(cut)->width() / 2, half.center().y()));
    WindowFixture::settle();
    shoot(QStringLiteral("2-click"));
    checkShown(cut, QStringLiteral("click"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f->sent().size(), 1);

    // Program changes from the module, on its channel 1: with the list at
    // its top, a program at the end; with the list at its end, one at the top.
    struct Change {
        int listAt;
        int program;
    };
    for (const Change &change : {Change{0, 120}, Change{bar()->maximum(), 2}, Change{0, 127}, Change{0, 64}}) {
        bar()->setValue(change.listAt);
        WindowFixture::settle();
        f->module().sendProgramChange(0xC0, uint8_t(change.program));
        deliver();
        if (QTest::currentTestFailed())
            return;
        const QString state = QStringLiteral("module %1").arg(change.program);
        shoot(QStringLiteral("3-module-%1").arg(change.program));
        checkShown(change.program, state);
        if (QTest::currentTestFailed())
            return;
    }

    // A bank loaded from a file, with the list scrolled away from the
    // current program: the new names whole, the program in sight.
    setCurrentProgram(110);
    f->window().updateAll();
    bar()->setValue(0);
    WindowFixture::settle();
    loadBankFile(wideBank(1));
    if (QTest::currentTestFailed())
        return;
    shoot(QStringLiteral("4-load"));
    checkShown(110, QStringLiteral("load"));
}

// The list of the default names widens when a bank of wide names is loaded.
void TestProgramListView::listWidensWithALoadedBank()
{
    size = QStringLiteral("1286x772");
    initAllPrograms();
    setCurrentProgram(90);
    f->window().updateAll();
    show(QSize(1286, 772));
    if (QTest::currentTestFailed())
        return;
    checkShown(90, QStringLiteral("default names"));
    if (QTest::currentTestFailed())
        return;
    const int before = area()->width();

    bar()->setValue(0);
    loadBankFile(wideBank(2));
    if (QTest::currentTestFailed())
        return;
    shoot(QStringLiteral("5-widened"));
    QVERIFY2(area()->width() > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(area()->width())));
    checkShown(90, QStringLiteral("wide names"));
}

void TestProgramListView::pagesStayWhileANameIsTyped_data()
{
    QTest::addColumn<int>("commitKey");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Tab, the field left") << int(Qt::Key_Tab);
}

// A longer name typed into the name field: the button shows each keystroke,
// the list and the pages beside it stay where they are until the name is
// committed, then the list takes the width the name needs.
void TestProgramListView::pagesStayWhileANameIsTyped()
{
    QFETCH(int, commitKey);
    size = QStringLiteral("1286x772");
    initAllPrograms();
    setCurrentProgram(5);
    f->window().updateAll();
    show(QSize(1286, 772));
    if (QTest::currentTestFailed())
        return;
    f->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->window()));

    QWidget *pages = f->form().centralTabWidget;
    const auto pagesPlace = [&] { return QRect(pages->mapTo(&f->window(), QPoint(0, 0)), pages->size()); };
    const QRect pagesBefore = pagesPlace();
    const int listBefore = area()->width();
    const QRect neighbourBefore = button(4)->geometry();

    QLineEdit *field = f->form().programLineEdit;
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    const QString typed(15, QLatin1Char('W'));
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(field, typed.at(i).toLatin1());
        WindowFixture::settle();
        const QString state = QStringLiteral("after %1 letters").arg(i + 1);
        QCOMPARE(field->text(), typed.left(i + 1));
        QCOMPARE(button(5)->text(), typed.left(i + 1) + QStringLiteral(" [5]"));
        QVERIFY2(area()->width() == listBefore,
                 qPrintable(state + QStringLiteral(": list %1 -> %2").arg(listBefore).arg(area()->width())));
        QVERIFY2(pagesPlace() == pagesBefore, qPrintable(state));
        // The other buttons keep their place and width.
        QVERIFY2(button(4)->geometry() == neighbourBefore, qPrintable(state));
    }
    shoot(QStringLiteral("6-typed"));

    QTest::keyClick(field, Qt::Key(commitKey));
    WindowFixture::settle();
    QVERIFY(!field->hasFocus() || commitKey == Qt::Key_Return);
    shoot(QStringLiteral("7-committed"));
    QVERIFY2(area()->width() > listBefore, qPrintable(QStringLiteral("%1 -> %2").arg(listBefore).arg(area()->width())));
    QVERIFY(pagesPlace() != pagesBefore);
    checkShown(5, QStringLiteral("committed"));
}

// The user scrolls the list away from the current program; resizes of the
// window leave it there.
void TestProgramListView::resizeLeavesTheListWhereTheUserPutIt()
{
    size = QStringLiteral("1286x772");
    setPrograms(wideBank(0));
    setCurrentProgram(100);
    f->window().updateAll();
    show(QSize(1286, 772));
    if (QTest::currentTestFailed())
        return;
    checkShown(100, QStringLiteral("start-up"));
    if (QTest::currentTestFailed())
        return;

    // The user drags the list's scroll bar.
    for (const int listAt : {0, bar()->maximum() / 3}) {
        bar()->setSliderPosition(listAt);
        WindowFixture::settle();
        QCOMPARE(bar()->value(), listAt);
        for (const QSize windowSize : {QSize(1400, 900), QSize(1200, 740), QSize(1286, 772)}) {
            f->window().resize(windowSize);
            WindowFixture::settle();
            QCOMPARE(f->window().size(), windowSize);
            QVERIFY2(bar()->value() == listAt,
                     qPrintable(QStringLiteral("%1x%2: list at %3, left at %4")
                                    .arg(windowSize.width())
                                    .arg(windowSize.height())
                                    .arg(bar()->value())
                                    .arg(listAt)));
        }
    }
    shoot(QStringLiteral("8-resized"));
}

QTEST_MAIN(TestProgramListView)
#include "tst_programlistview.moc"
