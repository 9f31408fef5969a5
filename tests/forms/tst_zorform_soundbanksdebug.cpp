// The main window's form: the "Soundbanks" page (sound-bank directory with
// its buttons) and the "Debug" page (test buttons, second reverb and HQ
// distortion test controls, DSP flash test, console, raw data sender).

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QDial>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include <memory>

#include "pageprobes.h"
#include "standinwindow.h"
#include "zorformui.h"

namespace {

using PageProbes::Form;

// Where a layout item stands in its layout: "r,c" (with " RxC" when it
// spans) in a grid, "#i" in a box.
QString placeIn(QLayout *layout, int index)
{
    // The cast decides the notation: a grid item is named by its cell, an item of any other layout
    // by its index. An item in row 0, column 2 that covers two rows and one column gives "0,2
    // 2x1", while one that covers a single cell gives just "0,1". The index must be below the
    // layout's count(), because the four ints have no values until getItemPosition fills them in.
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int r, c, rs, cs;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        QString s = QStringLiteral("%1,%2").arg(r).arg(c);
        if (rs != 1 || cs != 1)
            s += QStringLiteral(" %1x%2").arg(rs).arg(cs);
        return s;
    }
    return QStringLiteral("#%1").arg(index);
}

// The path of places from a layout down to the widget, through nested
// layouts, e.g. "0,0/1,5"; empty if the widget is not laid out below it.
QString pathTo(QLayout *layout, const QWidget *widget)
{
    // Searches depth first through nested layouts, but not through the layout that a child widget
    // owns. A button inside a group box is therefore found from the group box's layout, not from
    // the page's. The widget must not be null: widget() is null for spacers and nested layouts, so
    // a null argument would match the first of these.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return placeIn(layout, i);
        if (QLayout *inner = item->layout()) {
            // An empty string can stand for "not found" because placeIn() never returns one, so a
            // real hit always has at least one place in it.
            const QString rest = pathTo(inner, widget);
            if (!rest.isEmpty())
                return placeIn(layout, i) + QLatin1Char('/') + rest;
        }
    }
    return {};
}

// The spacers of a layout and the layouts below it, each as "path: w x h,
// horizontal policy/vertical policy".
void collectSpacers(QLayout *layout, const QString &prefix, QStringList *out)
{
    // Walks the items in index order and descends into a nested layout at the point where it
    // occurs, so the order of the output is fixed by the order in which the form added its items.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        const QString here = prefix + placeIn(layout, i);
        if (QSpacerItem *spacer = item->spacerItem()) {
            const QSizePolicy p = spacer->sizePolicy();
            // The policies are written as their enum numbers. This format has to stay the same as
            // the one in spacer(), since the tests compare the two strings as they are.
            out->append(QStringLiteral("%1: %2x%3 %4/%5")
                            .arg(here)
                            .arg(spacer->sizeHint().width())
                            .arg(spacer->sizeHint().height())
                            .arg(int(p.horizontalPolicy()))
                            .arg(int(p.verticalPolicy())));
        } else if (QLayout *inner = item->layout()) {
            collectSpacers(inner, here + QLatin1Char('/'), out);
        }
    }
}

// Starts with an empty prefix, so the paths are relative to the layout passed in.
QStringList spacersOf(QLayout *layout)
{
    QStringList out;
    collectSpacers(layout, QString(), &out);
    return out;
}

// Builds the expected text for one entry of spacersOf(). For example, spacer("#5", 20, 40,
// Minimum, Expanding) gives "#5: 20x40 1/7", as Minimum has the value 1 and Expanding the value 7.
QString spacer(const QString &path, int w, int h, QSizePolicy::Policy hp, QSizePolicy::Policy vp)
{
    return QStringLiteral("%1: %2x%3 %4/%5").arg(path).arg(w).arg(h).arg(int(hp)).arg(int(vp));
}

// What a layout holds directly, in its order: widget object names, "layout"
// for a nested layout and "spacer" for a spacer.
QStringList contentsOf(QLayout *layout)
{
    // For a grid the order is that in which the items were added, not that of rows and columns. A
    // widget without an object name shows up as an empty string, so comparing the whole list also
    // reveals unexpected extra items.
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            out.append(item->widget()->objectName());
        else if (item->layout())
            out.append(QStringLiteral("layout"));
        else
            out.append(QStringLiteral("spacer"));
    }
    return out;
}

// Gives the object name of the field for byte n, e.g. "byte7LineEdit"; the tests use n from 0 to
// 15.
QString byteField(int n)
{
    return QStringLiteral("byte%1LineEdit").arg(n);
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each test builds a new Form, so what one
// test types, clicks or hides cannot reach the next, and the tests can run alone or in any order.
// Structure is compared as strings made by the helpers above, behaviour by clicking and typing.
class TestZorFormSoundbanksDebug : public QObject
{
    Q_OBJECT

private slots:
    void soundbanksPageLayout();
    void soundbankTreeView();
    void debugPageLayout();

    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills a
    // table, then the test slot runs once for each row. Renaming one of the two breaks the pair.
    void controls_data();
    void controls();

    void testButtonsTopToBottom();
    void secondReverbDials();
    void hqDist2TestControls();
    void samFlashDefaults();
    void samFlashRadioButtonsExcludeEachOther();
    void emptyAddressShowsThePlaceholder();
    void console();

    void byteFields_data();
    void byteFields();
    void byteFieldTakesTwoHexDigitsOnly_data();
    void byteFieldTakesTwoHexDigitsOnly();
    void sendDataLayout();
    void clearEmptiesTheSixteenByteFieldsOnly();
    void clearEmptiesTheFieldsFromByte15Down();

    void retranslateSetsTextsMasksAndItemsAgain();
    void testColumnCloseUpWhenTheTestGroupsAreHidden();
};

void TestZorFormSoundbanksDebug::soundbanksPageLayout()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
    // indexOf() gives -1 for a widget that is not a page, so this also proves that the tab was
    // added at all. The position is fixed as well, and the title is then read through the same
    // index.
    QCOMPARE(ui.centralTabWidget->indexOf(ui.soundbankTab), 6);
    QCOMPARE(ui.centralTabWidget->tabText(6), QStringLiteral("Soundbanks"));

    auto *grid = qobject_cast<QGridLayout *>(ui.soundbankTab->layout());
    QVERIFY(grid);
    QCOMPARE(contentsOf(grid), (QStringList{"soundbankTreeView", "groupBoxSoundbank"}));
    QCOMPARE(pathTo(grid, ui.soundbankTreeView), QStringLiteral("0,0"));
    QCOMPARE(pathTo(grid, ui.groupBoxSoundbank), QStringLiteral("0,1"));

    QCOMPARE(ui.groupBoxSoundbank->title(), QString());
    auto *box = qobject_cast<QVBoxLayout *>(ui.groupBoxSoundbank->layout());
    QVERIFY(box);
    QCOMPARE(contentsOf(box), (QStringList{"addSoundbankButton", "removeSoundbankButton",
                                           "eraseDirectoryButton", "line_4",
                                           "getDirectoryButton", "spacer"}));
    // The expanding spacer comes last, so spare height collects below the buttons instead of
    // spreading between them.
    QCOMPARE(spacersOf(box), (QStringList{spacer("#5", 20, 40, QSizePolicy::Minimum,
                                                 QSizePolicy::Expanding)}));

    // The shape makes the frame a horizontal rule between the three buttons above it and the one
    // below. The size limits checked next are Qt's defaults, which means the form sets no limits
    // of its own.
    QCOMPARE(ui.line_4->frameShape(), QFrame::HLine);
    QCOMPARE(ui.line_4->frameShadow(), QFrame::Sunken);
    QCOMPARE(ui.line_4->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(ui.line_4->minimumSize(), QSize(0, 0));
}

void TestZorFormSoundbanksDebug::soundbankTreeView()
{
    Form f;
    QTreeView *tree = f.ui->soundbankTreeView;
    QCOMPARE(tree->parentWidget(), f.ui->soundbankTab);
    // With no edit triggers the view never opens an editor by itself, whatever the model allows.
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(tree->alternatingRowColors());
    QVERIFY(tree->rootIsDecorated());
    QVERIFY(tree->isAnimated());
    // The model comes from the window later.
    QVERIFY(!tree->model());
}

void TestZorFormSoundbanksDebug::debugPageLayout()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
    QCOMPARE(ui.centralTabWidget->indexOf(ui.setupTab), 7);
    QCOMPARE(ui.centralTabWidget->tabText(7), QStringLiteral("Debug"));

    auto *grid = qobject_cast<QGridLayout *>(ui.setupTab->layout());
    QVBoxLayout *left = nullptr;
    QVBoxLayout *right = nullptr;
    QVERIFY(grid);
    QCOMPARE(grid->count(), 2);
    // The columns are told apart by their cell, not by their index, so the test does not depend on
    // which of the two the form adds first.
    for (int i = 0; i < grid->count(); ++i) {
        auto *column = qobject_cast<QVBoxLayout *>(grid->itemAt(i)->layout());
        // layout() is null for an item that holds a widget, and qobject_cast passes null through,
        // so this one check covers both a plain widget and a layout of another kind.
        QVERIFY2(column, "the page grid holds vertical boxes only");
        if (placeIn(grid, i) == QLatin1String("0,1"))
            left = column;
        else if (placeIn(grid, i) == QLatin1String("0,2 2x1"))
            right = column;
    }
    // Both pointers are still null if no item matched its cell, so this has to come before they
    // are used below.
    QVERIFY2(left && right, "the boxes stand at 0,1 and at 0,2 over two rows");

    QCOMPARE(contentsOf(left), (QStringList{"groupBox_2", "groupBox_18"}));
    QCOMPARE(contentsOf(right), (QStringList{"groupBoxUpdate", "groupBox_20", "groupBox_19",
                                             "groupBox_6", "spacer"}));
    QCOMPARE(spacersOf(right), (QStringList{spacer("#4", 20, 40, QSizePolicy::Minimum,
                                                   QSizePolicy::Expanding)}));

    // Left margin 20; the others are the style's default, which a nested box
    // leaves at nothing.
    QCOMPARE(left->contentsMargins(), QMargins(20, 0, 0, 0));
    QCOMPARE(right->contentsMargins(), QMargins(20, 0, 0, 0));

    const QList<QPair<QGroupBox *, QString>> titles = {
        {ui.groupBox_2, "Console"},        {ui.groupBox_18, "Send Data"},
        {ui.groupBoxUpdate, "Test"},       {ui.groupBox_20, "Test 2nd Reverb"},
        {ui.groupBox_19, "Test HqDist 2"}, {ui.groupBox_6, "SAM Flash"},
    };
    // Although the group boxes stand in nested layouts, their parent is the page: a layout is
    // never the parent of a widget.
    for (const auto &t : titles) {
        QCOMPARE(t.first->title(), t.second);
        QCOMPARE(t.first->parentWidget(), ui.setupTab);
    }
}

// Every control of the two pages: class, parent, place below its parent's
// layout and text (title, caption or button text; "-" for none).
void TestZorFormSoundbanksDebug::controls_data()
{
    // The values streamed into a row must follow the order and the types of these columns.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");

    // The object name doubles as the name of the row, so a failure names the control at once.
    auto row = [](const char *object, const char *cls, const char *parent, const char *place,
                  const char *text) {
        QTest::newRow(object) << QString::fromLatin1(object) << QString::fromLatin1(cls)
                              << QString::fromLatin1(parent) << QString::fromLatin1(place)
                              << QString::fromLatin1(text);
    };

    // Soundbanks
    row("soundbankTreeView", "QTreeView", "soundbankTab", "0,0", "-");
    row("groupBoxSoundbank", "QGroupBox", "soundbankTab", "0,1", "");
    row("addSoundbankButton", "QPushButton", "groupBoxSoundbank", "#0", "Add");
    row("removeSoundbankButton", "QPushButton", "groupBoxSoundbank", "#1", "Remove");
    row("eraseDirectoryButton", "QPushButton", "groupBoxSoundbank", "#2", "Clear");
    // "-" marks a control whose text controls() does not read, whereas "" demands a text that is
    // really empty, as for the title of groupBoxSoundbank.
    row("line_4", "QFrame", "groupBoxSoundbank", "#3", "-");
    row("getDirectoryButton", "QPushButton", "groupBoxSoundbank", "#4", "Reload");

    // Debug: the group boxes
    row("groupBox_2", "QGroupBox", "setupTab", "0,1/#0", "Console");
    row("groupBox_18", "QGroupBox", "setupTab", "0,1/#1", "Send Data");
    row("groupBoxUpdate", "QGroupBox", "setupTab", "0,2 2x1/#0", "Test");
    row("groupBox_20", "QGroupBox", "setupTab", "0,2 2x1/#1", "Test 2nd Reverb");
    row("groupBox_19", "QGroupBox", "setupTab", "0,2 2x1/#2", "Test HqDist 2");
    row("groupBox_6", "QGroupBox", "setupTab", "0,2 2x1/#3", "SAM Flash");

    row("identifyButton", "QPushButton", "groupBoxUpdate", "#0", "Identify");
    row("appResetButton", "QPushButton", "groupBoxUpdate", "#1", "App Reset");
    row("samResetButton", "QPushButton", "groupBoxUpdate", "#2", "Sam Reset");
    row("testButton", "QPushButton", "groupBoxUpdate", "#3", "Test");

    row("label_86", "QLabel", "groupBox_20", "0,0", "Send");
    row("secondRevSendDial", "QDial", "groupBox_20", "1,0", "-");
    row("label_87", "QLabel", "groupBox_20", "2,0", "Level");
    row("secondRevLevelDial", "QDial", "groupBox_20", "3,0", "-");

    row("insertOffRadioBtn", "QRadioButton", "groupBox_19", "0,0", "No Insert");
    row("insert1RadioBtn", "QRadioButton", "groupBox_19", "1,0", "Insert 1");
    row("insert2RadioBtn", "QRadioButton", "groupBox_19", "2,0", "Insert 2");
    row("hqDist2OnBtn", "QPushButton", "groupBox_19", "3,0", "HqDist2 On");
    row("hqDist2OffBtn", "QPushButton", "groupBox_19", "4,0", "HqDist2 Off");
    row("hqDist2DriveDial", "QDial", "groupBox_19", "5,0", "-");

    row("readRadioButton", "QRadioButton", "groupBox_6", "0,0", "Read");
    row("writeRadioButton", "QRadioButton", "groupBox_6", "1,0", "Write");
    row("compareRadioButton", "QRadioButton", "groupBox_6", "2,0", "Compare");
    row("addressLineEdit", "QLineEdit", "groupBox_6", "3,0", "0x60000000");
    row("sizeComboBox", "QComboBox", "groupBox_6", "4,0", "16K");
    row("samFlashGoPushButton", "QPushButton", "groupBox_6", "5,0", "GO");

    row("plainTextEdit", "QPlainTextEdit", "groupBox_2", "0,0", "");
    row("progressBar", "QProgressBar", "groupBox_2", "1,0", "-");

    // Adds two rows for each byte: the caption in row 0 of the inner grid and the field below it
    // in row 1. The caption names start at 69, so n = 15 gives label_84 with the text "15" at
    // "0,0/0,15" and byte15LineEdit at "0,0/1,15".
    for (int n = 0; n < 16; ++n) {
        const QByteArray label = "label_" + QByteArray::number(69 + n);
        const QByteArray field = byteField(n).toLatin1();
        const QByteArray number = QByteArray::number(n);
        QTest::newRow(label.constData())
            << QString::fromLatin1(label) << "QLabel" << "groupBox_18"
            << QStringLiteral("0,0/0,%1").arg(n) << QString::fromLatin1(number);
        QTest::newRow(field.constData()) << QString::fromLatin1(field) << "QLineEdit"
                                         << "groupBox_18" << QStringLiteral("0,0/1,%1").arg(n)
                                         << "";
    }
    // The index starts at 1 because a spacer holds index 0 of this row, which sendDataLayout()
    // checks.
    row("clearPushButton", "QPushButton", "groupBox_18", "1,0/#1", "Clear");
    row("sendSamDataPushButton", "QPushButton", "groupBox_18", "1,0/#2", "Send");
}

void TestZorFormSoundbanksDebug::controls()
{
    QFETCH(QString, object);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QString, place);
    QFETCH(QString, text);

    Form f;
    QWidget *w = f.find(object);
    QVERIFY2(w, "no widget of that name");
    // The meta object gives the exact class, so a subclass would fail here where a qobject_cast
    // would accept it.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QVERIFY(w->parentWidget());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QVERIFY(w->parentWidget()->layout());
    // The search starts at the layout of the widget's own parent, which is why the places in the
    // table are relative to the group box or page and not to the window.
    QCOMPARE(pathTo(w->parentWidget()->layout(), w), place);

    // Stays "-" for classes that match none of the casts: the tree view, the dials, the line and
    // the progress bar. The text drawn on the progress bar is therefore not compared.
    QString actual = QStringLiteral("-");
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        actual = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        actual = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        actual = g->title();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        actual = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        actual = c->currentText();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        actual = p->toPlainText();
    QCOMPARE(actual, text);

    // The captions of the byte grid are centred, those of the second
    // reverb keep the default alignment.
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // The labels in the table belong either to groupBox_18 or to groupBox_20, so the parent's
        // name is enough to pick the expected alignment.
        const bool centred = parent == QLatin1String("groupBox_18");
        QCOMPARE(l->alignment(), centred ? Qt::Alignment(Qt::AlignCenter)
                                         : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
}

void TestZorFormSoundbanksDebug::testButtonsTopToBottom()
{
    Form f;
    auto *box = qobject_cast<QVBoxLayout *>(f.ui->groupBoxUpdate->layout());
    QVERIFY(box);
    // Index order in a vertical box is top to bottom on the screen. As the whole list is compared,
    // an added spacer or button would fail too.
    QCOMPARE(contentsOf(box),
             (QStringList{"identifyButton", "appResetButton", "samResetButton", "testButton"}));
}

void TestZorFormSoundbanksDebug::secondReverbDials()
{
    Form f;
    for (QDial *dial : {f.ui->secondRevSendDial, f.ui->secondRevLevelDial}) {
        QCOMPARE(dial->minimum(), 0);
        QCOMPARE(dial->maximum(), 127);
        QCOMPARE(dial->value(), 0);
    }
    // Two labels and two dials, so nothing else may be in the box.
    QCOMPARE(f.ui->groupBox_20->layout()->count(), 4);
}

void TestZorFormSoundbanksDebug::hqDist2TestControls()
{
    Form f;
    QCOMPARE(f.ui->hqDist2DriveDial->minimum(), 0);
    QCOMPARE(f.ui->hqDist2DriveDial->maximum(), 127);
    // Exclusive radio buttons may all be off until one is first checked, and this group starts
    // that way, unlike the one for the SAM flash.
    for (QRadioButton *r : {f.ui->insertOffRadioBtn, f.ui->insert1RadioBtn, f.ui->insert2RadioBtn})
        QVERIFY2(!r->isChecked(), qPrintable(r->objectName()));
    QCOMPARE(f.ui->groupBox_19->layout()->count(), 6);
}

void TestZorFormSoundbanksDebug::samFlashDefaults()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
    QVERIFY(!ui.readRadioButton->isChecked());
    QVERIFY(!ui.writeRadioButton->isChecked());
    QVERIFY(ui.compareRadioButton->isChecked());

    QLineEdit *address = ui.addressLineEdit;
    QCOMPARE(address->text(), QStringLiteral("0x60000000"));
    // The placeholder differs from the preset text and is drawn only while the field is empty, so
    // it does not show in the initial state.
    QCOMPARE(address->placeholderText(), QStringLiteral("0x6000"));
    QCOMPARE(address->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(address->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(address->maximumWidth(), 100);
    QCOMPARE(address->alignment(), Qt::AlignCenter);
    // No mask and Qt's default maximum length: unlike the byte fields, the address field does not
    // limit what is typed.
    QCOMPARE(address->inputMask(), QString());
    QCOMPARE(address->maxLength(), 32767);

    QComboBox *size = ui.sizeComboBox;
    const QStringList items = {"16K",  "32K",  "48K",  "64K",  "128K",
                               "256K", "320K", "336K", "512K", "720K"};
    QCOMPARE(size->count(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(size->itemText(i), items.at(i));
        // The items carry no user data, so code that reads the choice has only the text or the
        // index to go by.
        QVERIFY(!size->itemData(i).isValid());
    }
    QCOMPARE(size->currentIndex(), 0);
    QCOMPARE(size->currentText(), QStringLiteral("16K"));
    QCOMPARE(ui.samFlashGoPushButton->text(), QStringLiteral("GO"));
}

void TestZorFormSoundbanksDebug::samFlashRadioButtonsExcludeEachOther()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
    const QList<QRadioButton *> buttons = {ui.readRadioButton, ui.writeRadioButton,
                                           ui.compareRadioButton};
    // The last pick is compareRadioButton, so it is the checked one when the loop ends, and the
    // check after insert1RadioBtn relies on that.
    for (QRadioButton *pick : buttons) {
        pick->click();
        for (QRadioButton *r : buttons)
            QCOMPARE(r->isChecked(), r == pick);
        // The test controls of the HQ distortion are a group of their own.
        QVERIFY(!ui.insertOffRadioBtn->isChecked());
    }
    // Radio buttons exclude each other among those with the same parent. These two sit in
    // groupBox_19 and groupBox_6, so checking one must leave the other alone.
    ui.insert1RadioBtn->click();
    QVERIFY(ui.insert1RadioBtn->isChecked());
    QVERIFY(ui.compareRadioButton->isChecked());
}

void TestZorFormSoundbanksDebug::emptyAddressShowsThePlaceholder()
{
    Form f;
    QLineEdit *address = f.ui->addressLineEdit;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    address->setFocus();
    // With the whole text selected, a single Backspace empties the field.
    address->selectAll();
    QTest::keyClick(address, Qt::Key_Backspace);
    QCOMPARE(address->text(), QString());
    QCOMPARE(address->placeholderText(), QStringLiteral("0x6000"));
    // Typing starts from an empty field, so the result shows that the placeholder is not part of
    // the text.
    QTest::keyClicks(address, QStringLiteral("0x60010000"));
    QCOMPARE(address->text(), QStringLiteral("0x60010000"));
}

void TestZorFormSoundbanksDebug::console()
{
    Form f;
    QPlainTextEdit *text = f.ui->plainTextEdit;
    QVERIFY(text->isReadOnly());
    QVERIFY(text->toPlainText().isEmpty());
    // This is the value the form starts with; the clear test sets another one so that a reset
    // would be noticed.
    QCOMPARE(f.ui->progressBar->value(), 24);
    QCOMPARE(f.ui->progressBar->minimum(), 0);
    QCOMPARE(f.ui->progressBar->maximum(), 100);
    QCOMPARE(f.ui->groupBox_2->layout()->count(), 2);
}

void TestZorFormSoundbanksDebug::byteFields_data()
{
    QTest::addColumn<int>("n");
    // The field name serves as the row name, so each of the sixteen fields passes or fails on its
    // own.
    for (int n = 0; n < 16; ++n)
        QTest::newRow(qPrintable(byteField(n))) << n;
}

void TestZorFormSoundbanksDebug::byteFields()
{
    QFETCH(int, n);
    Form f;
    auto *field = f.find<QLineEdit>(byteField(n));
    QVERIFY(field);
    QCOMPARE(field->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(field->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(field->maximumWidth(), 50);
    // The length follows from the mask: with an input mask set, QLineEdit takes its maximum length
    // from it, and "HH" has two positions.
    QCOMPARE(field->maxLength(), 2);
    QCOMPARE(field->alignment(), Qt::AlignCenter);
    // Two hexadecimal digits.
    QCOMPARE(field->inputMask(), QStringLiteral("HH"));
    // text() leaves out the blanks of unfilled mask positions, so a masked field with no input
    // still reads as empty.
    QCOMPARE(field->text(), QString());

    auto *caption = f.find<QLabel>(QStringLiteral("label_%1").arg(69 + n));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QString::number(n));
    QCOMPARE(caption->alignment(), Qt::AlignCenter);
}

void TestZorFormSoundbanksDebug::byteFieldTakesTwoHexDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The mask drops a wrong character without using up a position. Of "G1Z" only the 1 remains,
    // and of "-0x5" the sign and the x are dropped, which leaves "05".
    QTest::newRow("letters out of range around a digit") << "G1Z" << "1";
    QTest::newRow("two digits") << "7F" << "7F";
    // "H" accepts both cases and converts neither, so code that reads the fields has to cope with
    // "ab" as well as "AB".
    QTest::newRow("lower case stays as typed") << "ab" << "ab";
    QTest::newRow("third digit refused") << "123" << "12";
    QTest::newRow("sign and prefix refused") << "-0x5" << "05";
    QTest::newRow("nothing hexadecimal") << "xyz!" << "";
}

void TestZorFormSoundbanksDebug::byteFieldTakesTwoHexDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Form f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The first, a middle and the last field stand for all; byteFields() checks that every one of
    // the sixteen has the same mask.
    for (int n : {0, 7, 15}) {
        auto *field = f.find<QLineEdit>(byteField(n));
        QVERIFY(field);
        field->setFocus();
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), expected);
    }
}

void TestZorFormSoundbanksDebug::sendDataLayout()
{
    Form f;
    auto *grid = qobject_cast<QGridLayout *>(f.ui->groupBox_18->layout());
    QVERIFY(grid);
    QCOMPARE(grid->count(), 2);

    auto *bytes = qobject_cast<QGridLayout *>(grid->itemAtPosition(0, 0)->layout());
    QVERIFY2(bytes, "a grid of the byte fields in cell 0,0");
    QCOMPARE(bytes->rowCount(), 2);
    // Sixteen columns for the bytes and one more for the spacer. The 33 items are 16 captions, 16
    // fields and that spacer.
    QCOMPARE(bytes->columnCount(), 17);
    QCOMPARE(bytes->count(), 33);

    auto *buttons = qobject_cast<QHBoxLayout *>(grid->itemAtPosition(1, 0)->layout());
    QVERIFY2(buttons, "a row of buttons in cell 1,0");
    QCOMPARE(contentsOf(buttons),
             (QStringList{"spacer", "clearPushButton", "sendSamDataPushButton"}));

    // One call finds both spacers because the search goes down into the nested layouts. The first
    // stands right of byte 15 across both rows and keeps the fields to the left; the second comes
    // before the buttons and pushes them to the right.
    QCOMPARE(spacersOf(grid),
             (QStringList{spacer("0,0/0,16 2x1", 40, 20, QSizePolicy::Expanding,
                                 QSizePolicy::Minimum),
                          spacer("1,0/#0", 40, 20, QSizePolicy::Expanding,
                                 QSizePolicy::Minimum)}));
}

void TestZorFormSoundbanksDebug::clearEmptiesTheSixteenByteFieldsOnly()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
    // Everything the user can type into gets a text first.
    const QList<QLineEdit *> edits = f.window->findChildren<QLineEdit *>();
    // The byte fields and the address field make 17, so the window must hold at least one more
    // line edit. The search covers all pages, so fields outside this one are checked as well.
    QVERIFY(edits.size() >= 18);
    QHash<QLineEdit *, QString> before;
    for (QLineEdit *e : edits) {
        if (e->objectName().isEmpty())
            continue; // inner fields of other controls
        e->setText(QStringLiteral("A5"));
        // The text is read back instead of assuming "A5", since a mask or maximum length may have
        // changed it on the way in.
        before.insert(e, e->text());
    }
    // These values differ from the initial ones (empty, 0 and 24), so the test would notice if the
    // button reset them too.
    ui.plainTextEdit->setPlainText(QStringLiteral("log"));
    ui.sizeComboBox->setCurrentIndex(3);
    ui.progressBar->setValue(50);

    int cleared = 0;
    ui.clearPushButton->click();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString name = it.key()->objectName();
        // The byte fields are recognised by name, and the hash order does not matter because each
        // field is judged by itself.
        const bool isByte = name.startsWith(QLatin1String("byte"))
                         && name.endsWith(QLatin1String("LineEdit"));
        if (isByte) {
            QVERIFY2(it.key()->text().isEmpty(), qPrintable(name));
            ++cleared;
        } else {
            QCOMPARE(it.key()->text(), it.value());
        }
    }
    // Guards against a loop that checks nothing: if the names no longer fitted the pattern, no
    // field would count as cleared.
    QCOMPARE(cleared, 16);
    QCOMPARE(ui.plainTextEdit->toPlainText(), QStringLiteral("log"));
    QCOMPARE(ui.sizeComboBox->currentIndex(), 3);
    QCOMPARE(ui.progressBar->value(), 50);
    QCOMPARE(ui.addressLineEdit->text(), QStringLiteral("A5"));

    // A second click on empty fields changes nothing.
    ui.clearPushButton->click();
    QCOMPARE(ui.byte0LineEdit->text(), QString());
}

void TestZorFormSoundbanksDebug::clearEmptiesTheFieldsFromByte15Down()
{
    Form f;
    QStringList order;
    for (int n = 0; n < 16; ++n) {
        auto *field = f.find<QLineEdit>(byteField(n));
        QVERIFY(field);
        // Writes n as a hexadecimal digit after a zero, so 0 gives "00" and 15 gives "0f". No
        // field may start out empty, because textChanged is not emitted when clearing leaves the
        // text as it was.
        field->setText(QStringLiteral("0%1").arg(n, 0, 16));
        // Connected after the field is filled, so only later changes are seen. The lambda notes
        // the name of each field at the moment it becomes empty, which turns the order of clearing
        // into a list.
        connect(field, &QLineEdit::textChanged, this,
                [&order, field](const QString &text) {
                    if (text.isEmpty())
                        order.append(field->objectName());
                });
    }
    f.ui->clearPushButton->click();
    QStringList expected;
    for (int n = 15; n >= 0; --n)
        expected.append(byteField(n));
    // Each field is cleared exactly once, in the order of the connections.
    QCOMPARE(order, expected);
}

void TestZorFormSoundbanksDebug::retranslateSetsTextsMasksAndItemsAgain()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
    // The mask has to go first, otherwise it would refuse "XYZ" and the field would not be in a
    // foreign state before the call.
    ui.byte3LineEdit->setInputMask(QString());
    ui.byte3LineEdit->setText(QStringLiteral("XYZ"));
    ui.addressLineEdit->setPlaceholderText(QString());
    ui.groupBox_6->setTitle(QStringLiteral("other"));
    ui.sizeComboBox->setItemText(9, QStringLiteral("other"));
    // An index other than the initial 0, so that a call which selected the first item again would
    // be noticed.
    ui.sizeComboBox->setCurrentIndex(5);

    ui.retranslateUi(f.window.get());

    QCOMPARE(ui.byte3LineEdit->inputMask(), QStringLiteral("HH"));
    QCOMPARE(ui.addressLineEdit->placeholderText(), QStringLiteral("0x6000"));
    QCOMPARE(ui.groupBox_6->title(), QStringLiteral("SAM Flash"));
    QCOMPARE(ui.groupBoxSoundbank->title(), QString());
    // Still ten items: the texts are set on the existing entries, and a repeated call must not
    // append the list a second time.
    QCOMPARE(ui.sizeComboBox->count(), 10);
    QCOMPARE(ui.sizeComboBox->itemText(9), QStringLiteral("720K"));
    // It names items, it does not choose one.
    QCOMPARE(ui.sizeComboBox->currentIndex(), 5);
}

void TestZorFormSoundbanksDebug::testColumnCloseUpWhenTheTestGroupsAreHidden()
{
    Form f;
    Ui_ZorForm &ui = *f.ui;
    // A fixed size and the Debug page in front are needed before measuring: the pages behind the
    // current tab are hidden, and isVisible() would be false for their group boxes.
    f.window->resize(1286, 772);
    ui.centralTabWidget->setCurrentWidget(ui.setupTab);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    // These two stand between groupBoxUpdate and groupBox_6 in the right column, so hiding them
    // should bring those two together.
    ui.groupBox_19->hide();
    ui.groupBox_20->hide();
    // Hiding a widget only posts a request for a new layout. activate() carries it out now, so the
    // geometry read below is up to date.
    ui.setupTab->layout()->activate();
    auto *column = qobject_cast<QBoxLayout *>(
        qobject_cast<QGridLayout *>(ui.setupTab->layout())->itemAtPosition(0, 2)->layout());
    QVERIFY(column);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a bottom of 99
    // and a top of 106, the rows 100 to 105 lie between them, which is a gap of 6.
    const int gap = ui.groupBox_6->geometry().top() - ui.groupBoxUpdate->geometry().bottom() - 1;
    // Exactly one spacing may remain. If the hidden boxes still took up room or kept their own
    // spacing, the gap would be larger.
    QCOMPARE(gap, column->spacing());
    QVERIFY(ui.groupBox_6->isVisible());
    QVERIFY(ui.groupBoxUpdate->isVisible());
}

// Supplies main() with an application object, which widgets need, and runs the slots. The moc
// output is included after it because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestZorFormSoundbanksDebug)
#include "tst_zorform_soundbanksdebug.moc"
