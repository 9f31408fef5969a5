// The voice chooser: its form, the family and voice columns, the title, the
// Info box, the click rules and the preselection of the opener's voice.

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <cstring>
#include <memory>

#include "chooserprobes.h"
#include "chooserscatalogue.h"
#include "programs.h"
#include "spyvalues.h"
#include "voicedialog.h"
#include "wavetable.h"

namespace {

// Collects the texts of the buttons that are not hidden, in list order. isHidden() reports a
// button's own state, so the result also holds for a dialog that was never shown, where
// isVisible() would be false for each button.
QStringList shownTexts(const QList<QPushButton *> &buttons)
{
    QStringList texts;
    for (QPushButton *b : buttons) {
        if (!b->isHidden())
            texts << b->text();
    }
    return texts;
}

// When no label has that name, the marker text makes the comparison fail with the name in its
// message instead of reading through a null pointer.
QString labelText(const VoiceDialog &dialog, const char *name)
{
    auto *label = dialog.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Family and voice bytes of part p in the current program (bytes 19+4p, 20+4p).
void setProgramPartVoice(int part, uint8_t family, uint8_t voice)
{
    // The program is addressed as raw bytes. Part 2 maps to bytes 27 and 28, and part 15, the
    // highest used by these tests, to bytes 79 and 80.
    auto *bytes = reinterpret_cast<uint8_t *>(gCurrentProgram);
    bytes[19 + 4 * part] = family;
    bytes[20 + 4 * part] = voice;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data fills the table for the slot without that ending, which then runs once per row, so both
// names must change together.
class TestVoiceDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void form_data();
    void form();
    void formFrame();
    void familyColumn_data();
    void familyColumn();
    void voiceColumn_data();
    void voiceColumn();
    void voiceButtonsAreCreatedOnce();
    void title_data();
    void title();
    void voiceClick_data();
    void voiceClick();
    void sameVoiceEmitsAgainAndOkEmitsNothing();
    void otherFamilyLeavesNoVoiceChecked();
    void programVoiceAbove250ChecksNothing();
    void infoBoxFollowsCheckBox();
    void soundbankAbove15KeepsName();
    void outOfRangeVoiceShowsZeros();
    void preselection_data();
    void preselection();
    void preselectionFollowsTheChoice();
    void twoChoosersAtOnce();
    void freedWhenClosed_data();
    void freedWhenClosed();
    void screenshot();
};

// Qt Test calls this before each test and each data row. The catalogue and the programs are
// global, so they are reset here; otherwise the bytes written by setProgramPartVoice() in one test
// could decide what the next one preselects.
void TestVoiceDialog::init()
{
    fillChoosersCatalogue();
    std::memset(&gPrograms, 0, sizeof gPrograms);
    setCurrentProgram(0);
}

// One row per named widget: its exact class, the grid layout that holds it, its cell and its fixed
// text. The row is named after the object, so a failure points to the widget.
void TestVoiceDialog::form_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    auto row = [](const char *object, const char *cls, const char *layout, int r, int c, const char *text) {
        QTest::newRow(object) << QString(object) << QString(cls) << QString(layout) << r << c << QString(text);
    };
    row("groupBoxFamilies", "QGroupBox", "gridLayout", 0, 0, "Family");
    row("groupBoxVoices", "QGroupBox", "gridLayout", 0, 1, "Voice");
    row("showInfoCheckBox", "QCheckBox", "gridLayout", 1, 1, "Show Info");
    row("groupBoxInfo", "QGroupBox", "gridLayout", 2, 1, "Info");
    // An empty text tells form() to skip the text comparison; the value labels use it too, as the
    // dialog fills them.
    row("buttonBox", "QDialogButtonBox", "gridLayout", 3, 1, "");
    row("scrollArea_2", "QScrollArea", "gridLayout_3", 0, 0, "");
    row("scrollArea", "QScrollArea", "gridLayout_2", 0, 0, "");
    row("label", "QLabel", "gridLayout_4", 0, 0, "Bank:");
    row("bankLabel", "QLabel", "gridLayout_4", 0, 1, "");
    row("label_3", "QLabel", "gridLayout_4", 1, 0, "Pch:");
    row("pchLabel", "QLabel", "gridLayout_4", 1, 1, "");
    row("label_7", "QLabel", "gridLayout_4", 2, 0, "Num:");
    row("numLabel", "QLabel", "gridLayout_4", 2, 1, "");
    row("label_4", "QLabel", "gridLayout_4", 3, 0, "Sbk idx:");
    row("sbkIdxLabel", "QLabel", "gridLayout_4", 3, 1, "");
    row("label_8", "QLabel", "gridLayout_4", 4, 0, "Sbk name:");
    row("sbkNameLabel", "QLabel", "gridLayout_4", 4, 1, "");
}

void TestVoiceDialog::form()
{
    QFETCH(QString, object);
    QFETCH(QString, className);
    QFETCH(QString, layout);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);

    VoiceDialog dialog;
    auto *widget = dialog.findChild<QWidget *>(object);
    QVERIFY(widget);
    QCOMPARE(QString(widget->metaObject()->className()), className);
    auto *grid = dialog.findChild<QGridLayout *>(layout);
    QVERIFY(grid);
    const int index = grid->indexOf(widget);
    QVERIFY(index >= 0);
    int r = -1, c = -1, rs = -1, cs = -1;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rs, 1);
    QCOMPARE(cs, 1);
    // Rows with a text name group boxes, the check box or labels, so whatever fails both casts is
    // a QLabel and the last cast is not null.
    if (!text.isEmpty()) {
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            QCOMPARE(box->title(), text);
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            QCOMPARE(check->text(), text);
        else
            QCOMPARE(qobject_cast<QLabel *>(widget)->text(), text);
    }
}

void TestVoiceDialog::formFrame()
{
    VoiceDialog dialog;
    QCOMPARE(dialog.objectName(), QString("VoiceDialog"));
    QCOMPARE(dialog.size(), QSize(448, 436));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

    // Column 0 holds the families alone.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QString("gridLayout"));
    for (int r = 1; r <= 3; ++r)
        QVERIFY(!grid->itemAtPosition(r, 0));

    auto *families = dialog.findChild<QScrollArea *>("scrollArea_2");
    QCOMPARE(families->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(families->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(families->widgetResizable());
    QCOMPARE(families->widget()->objectName(), QString("familyScrollAreaWidgetContents"));
    QCOMPARE(dialog.findChild<QGridLayout *>("gridLayout_3")->spacing(), 0);
    auto *voices = dialog.findChild<QScrollArea *>("scrollArea");
    QCOMPARE(voices->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(voices->widgetResizable());
    QCOMPARE(voices->widget()->objectName(), QString("voiceScrollAreaWidgetContents"));
    for (const char *name : {"verticalLayout", "verticalLayout_2"}) {
        auto *column = dialog.findChild<QVBoxLayout *>(name);
        QVERIFY(column);
        QCOMPARE(column->spacing(), 0);
        QCOMPARE(column->contentsMargins(), QMargins());
    }
    QCOMPARE(dialog.findChild<QVBoxLayout *>("verticalLayout_2")->parentWidget()->objectName(),
             QString("familyScrollAreaWidgetContents"));

    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    QCOMPARE(buttons->orientation(), Qt::Horizontal);
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);

    QVERIFY(!dialog.findChild<QCheckBox *>("showInfoCheckBox")->isChecked());
    // The dialog is not shown, so isVisible() would be false for any child; isHidden() is what
    // proves that the box starts hidden.
    QVERIFY(dialog.findChild<QGroupBox *>("groupBoxInfo")->isHidden());

    // Each column ends in a spacer of 20 x 40 that takes the free height.
    for (const char *contents : {"familyScrollAreaWidgetContents", "voiceScrollAreaWidgetContents"}) {
        QLayout *column = dialog.findChild<QWidget *>(contents)->layout();
        // spacerItem() is null for an item that holds a widget, so the check below fails if
        // buttons were added after the spacer instead of before it.
        QSpacerItem *spacer = column->itemAt(column->count() - 1)->spacerItem();
        QVERIFY(spacer);
        QCOMPARE(spacer->sizeHint(), QSize(20, 40));
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    }
}

void TestVoiceDialog::familyColumn_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("names");
    const QStringList twelve = {"Piano", "Chrom", "Organ", "Accordion", "Guitar", "String-Choir",
                                "Brass", "Sax-Flute", "Pad", "Synth", "Ethnic", "Bass-FX"};
    QTest::newRow("without drum sets") << false << twelve;
    QTest::newRow("with drum sets") << true << (twelve + QStringList{"Drumset"});
}

void TestVoiceDialog::familyColumn()
{
    QFETCH(bool, flag);
    QFETCH(QStringList, names);

    // The arguments after the parent are part, family, voice and the drum-set flag. Opening on
    // family 2 must leave button 2, Organ, as the checked one.
    VoiceDialog dialog(nullptr, 0, 2, 0, flag);
    const QList<QPushButton *> buttons = familyButtons(dialog);
    QCOMPARE(buttons.size(), names.size());
    QCOMPARE(shownTexts(buttons), names);
    QCOMPARE(checkedIndex(buttons), 2);
    for (QPushButton *b : buttons)
        QVERIFY(b->isCheckable());
}

void TestVoiceDialog::voiceColumn_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("voice");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("checked");

    QStringList organs;
    for (int i = 0; i < GM_VOICES_PER_FAMILY; ++i)
        organs << QStringLiteral("Organ %1").arg(i);
    QTest::newRow("piano, second voice") << 0 << 1 << QStringList{"Grand", "Bright", "Electric"} << 1;
    QTest::newRow("empty family") << 1 << 0 << QStringList{} << -1;
    QTest::newRow("full family, last voice") << 2 << 250 << organs << 250;
    QTest::newRow("drum sets") << 12 << 1 << QStringList{"Standard", "Room"} << 1;
    // Family 0 has three voices, at 0 to 2. Button 3 exists but is hidden, so a voice of 3 must
    // not leave it checked.
    QTest::newRow("voice beyond the count") << 0 << 3 << QStringList{"Grand", "Bright", "Electric"} << -1;
    QTest::newRow("family 13") << 13 << 0 << QStringList{} << -1;
}

void TestVoiceDialog::voiceColumn()
{
    QFETCH(int, family);
    QFETCH(int, voice);
    QFETCH(QStringList, shown);
    QFETCH(int, checked);

    VoiceDialog dialog(nullptr, 0, uint8_t(family), uint8_t(voice), true);
    const QList<QPushButton *> buttons = voiceButtons(dialog);
    // The column holds GM_VOICES_PER_FAMILY buttons whatever the family; a shorter family hides
    // the rest.
    QCOMPARE(buttons.size(), GM_VOICES_PER_FAMILY);
    QCOMPARE(shownTexts(buttons), shown);
    // shownTexts() skips hidden buttons and would accept gaps. With the lists equal, this loop
    // proves that the shown buttons are the first ones, so a button's index is its voice number.
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY(!buttons[i]->isHidden());
    QCOMPARE(checkedIndex(buttons), checked);
}

void TestVoiceDialog::voiceButtonsAreCreatedOnce()
{
    VoiceDialog dialog(nullptr, 0, 0, 0, true);
    const QList<QPushButton *> before = voiceButtons(dialog);
    familyButtons(dialog)[2]->click();
    QCOMPARE(shownTexts(voiceButtons(dialog)).size(), GM_VOICES_PER_FAMILY);
    familyButtons(dialog)[12]->click();
    // The lists hold pointers, so equality means the same button objects in the same order, not
    // just the same texts.
    QCOMPARE(voiceButtons(dialog), before);
    QCOMPARE(shownTexts(before), (QStringList{"Standard", "Room"}));
    // A hidden button keeps its text.
    QCOMPARE(before[2]->text(), QString("Organ 2"));
    QVERIFY(before[2]->isHidden());
}

// The title counts family and voice from one but the part from zero: part 2, family 12, voice 1
// reads "Part 2: family 13 voice 2".
void TestVoiceDialog::title_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("voice");
    QTest::addColumn<QString>("title");
    QTest::newRow("first part") << 0 << 0 << 4 << "Part 0: family 1 voice 5";
    QTest::newRow("third part, drums") << 2 << 12 << 1 << "Part 2: family 13 voice 2";
    QTest::newRow("GM channel 16") << 15 << 2 << 250 << "Part 15: family 3 voice 251";
}

void TestVoiceDialog::title()
{
    QFETCH(int, part);
    QFETCH(int, family);
    QFETCH(int, voice);
    QFETCH(QString, title);
    VoiceDialog dialog(nullptr, uint8_t(part), uint8_t(family), uint8_t(voice), true);
    QCOMPARE(dialog.windowTitle(), title);
}

void TestVoiceDialog::voiceClick_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("voice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("info"); // bank, pch, num, sbk idx, sbk name

    QTest::newRow("built-in piano") << 1 << 0 << 1 << "Part 1: family 1 voice 2"
                                    << QStringList{"0", "1", "1", "0", "Factory"};
    // Sound-bank index 0 goes with the name Factory, while a voice from sound bank 2 shows that
    // bank's own name. The num value equals the voice index in each row.
    QTest::newRow("sound-bank voice") << 0 << 0 << 2 << "Part 0: family 1 voice 3"
                                      << QStringList{"8", "4", "2", "2", "Strings Bank"};
    QTest::newRow("drum set") << 9 << 12 << 1 << "Part 9: family 13 voice 2"
                              << QStringList{"127", "8", "1", "0", "Factory"};
    QTest::newRow("last organ") << 2 << 2 << 250 << "Part 2: family 3 voice 251"
                                << QStringList{"1", "250", "250", "0", "Factory"};
}

void TestVoiceDialog::voiceClick()
{
    QFETCH(int, part);
    QFETCH(int, family);
    QFETCH(int, voice);
    QFETCH(QString, title);
    QFETCH(QStringList, info);

    // Opened on another voice of the same family.
    VoiceDialog dialog(nullptr, uint8_t(part), uint8_t(family), 0, true);
    // The spy is attached after construction, so it holds the signals of the click alone. Each row
    // clicks a voice other than the 0 the dialog opened on.
    QSignalSpy spy(&dialog, &VoiceDialog::voiceChanged);
    voiceButtons(dialog)[voice]->click();

    QCOMPARE(spyValues(spy), (QList<QList<int>>{{part, family, voice}}));
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(checkedIndex(voiceButtons(dialog)), voice);
    const QStringList shown = {labelText(dialog, "bankLabel"), labelText(dialog, "pchLabel"),
                               labelText(dialog, "numLabel"), labelText(dialog, "sbkIdxLabel"),
                               labelText(dialog, "sbkNameLabel")};
    QCOMPARE(shown, info);
}

void TestVoiceDialog::sameVoiceEmitsAgainAndOkEmitsNothing()
{
    QWidget opener;
    // The dialog is on the heap because closing it deletes it; the QPointer turns null when that
    // happens.
    auto *dialog = new VoiceDialog(&opener, 1, 0, 1, true);
    QPointer<VoiceDialog> alive(dialog);
    dialog->show();
    QSignalSpy spy(dialog, &VoiceDialog::voiceChanged);

    voiceButtons(*dialog)[1]->click();
    // The button is already checked, yet a second click must announce the voice again.
    voiceButtons(*dialog)[1]->click();
    QCOMPARE(spyValues(spy), (QList<QList<int>>{{1, 0, 1}, {1, 0, 1}}));

    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(spy.size(), 2);
    QVERIFY(!dialog->isVisible());
    // A deferred delete waits for the event loop, which does not run in this test; sending the
    // posted events by hand carries it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}

void TestVoiceDialog::otherFamilyLeavesNoVoiceChecked()
{
    // The program holds voice 1 for part 1 while the dialog is moved to voice 2, so the two
    // sources can be told apart when family 0 is opened again.
    setProgramPartVoice(1, 0, 1);
    VoiceDialog dialog(nullptr, 1, 0, 1, true);
    voiceButtons(dialog)[2]->click(); // "Electric", from sound bank 2
    const QString title = dialog.windowTitle();
    QCOMPARE(title, QString("Part 1: family 1 voice 3"));
    QSignalSpy spy(&dialog, &VoiceDialog::voiceChanged);

    familyButtons(dialog)[2]->click();
    QCOMPARE(checkedIndex(familyButtons(dialog)), 2);
    QCOMPARE(checkedIndex(voiceButtons(dialog)), -1);
    QCOMPARE(spy.size(), 0);
    // Browsing a family leaves the title and the Info box with the voice that was clicked last.
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(labelText(dialog, "sbkNameLabel"), QString("Strings Bank"));
    QCOMPARE(labelText(dialog, "bankLabel"), QString("8"));

    // Back on the program's family: the program's voice, still silent.
    familyButtons(dialog)[0]->click();
    // The click on voice 2 did not change the program bytes, so the program's voice 1 is checked
    // and not the clicked one.
    QCOMPARE(checkedIndex(voiceButtons(dialog)), 1);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(dialog.windowTitle(), title);

    // A family without voices shows none and checks none.
    familyButtons(dialog)[1]->click();
    QCOMPARE(shownTexts(voiceButtons(dialog)), QStringList());
    QCOMPARE(checkedIndex(voiceButtons(dialog)), -1);

    // A voice of another family is announced with that family.
    familyButtons(dialog)[4]->click();
    voiceButtons(dialog)[1]->click();
    // This is the spy's only entry, so the four family clicks above emitted nothing.
    QCOMPARE(spyValues(spy), (QList<QList<int>>{{1, 4, 1}}));
}

void TestVoiceDialog::programVoiceAbove250ChecksNothing()
{
    setProgramPartVoice(0, 2, 251);
    VoiceDialog dialog(nullptr, 0, 2, 251, true);
    QCOMPARE(checkedIndex(voiceButtons(dialog)), -1);
    // Leaving family 2 and coming back fills the column again, this time with the preselection
    // from the program bytes. Voice 251 is one past the last button, 250, and must match none.
    familyButtons(dialog)[0]->click();
    familyButtons(dialog)[2]->click();
    QCOMPARE(checkedIndex(voiceButtons(dialog)), -1);
}

void TestVoiceDialog::infoBoxFollowsCheckBox()
{
    VoiceDialog dialog(nullptr, 0, 0, 0, true);
    dialog.show();
    auto *check = dialog.findChild<QCheckBox *>("showInfoCheckBox");
    auto *box = dialog.findChild<QGroupBox *>("groupBoxInfo");
    QVERIFY(!box->isVisible());
    check->click();
    QVERIFY(box->isVisible());
    // Clicking a two-state check box cannot reach this state, so it is set directly; only
    // Unchecked hides the box.
    check->setCheckState(Qt::PartiallyChecked);
    QVERIFY(box->isVisible());
    check->setCheckState(Qt::Unchecked);
    QVERIFY(!box->isVisible());
}

void TestVoiceDialog::soundbankAbove15KeepsName()
{
    VoiceDialog dialog(nullptr, 0, 0, 2, true);
    QCOMPARE(labelText(dialog, "sbkNameLabel"), QString("Strings Bank"));
    familyButtons(dialog)[4]->click();
    voiceButtons(dialog)[0]->click(); // "Far Away", sound bank 20
    // Index and bank follow the click, which proves that the voice was taken over; the name alone
    // stays that of the earlier voice.
    QCOMPARE(labelText(dialog, "sbkIdxLabel"), QString("20"));
    QCOMPARE(labelText(dialog, "sbkNameLabel"), QString("Strings Bank"));
    QCOMPARE(labelText(dialog, "bankLabel"), QString("9"));
}

void TestVoiceDialog::outOfRangeVoiceShowsZeros()
{
    // Family 13 is one past the drum sets, so it has no voice to describe: the numbers read 0, the
    // name reads Factory, and no family is checked.
    VoiceDialog dialog(nullptr, 0, 13, 0, true);
    for (const char *name : {"bankLabel", "pchLabel", "numLabel", "sbkIdxLabel"})
        QCOMPARE(labelText(dialog, name), QString("0"));
    QCOMPARE(labelText(dialog, "sbkNameLabel"), QString("Factory"));
    QCOMPARE(checkedIndex(familyButtons(dialog)), -1);
}

void TestVoiceDialog::preselection_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("openerSets");
    QTest::addColumn<int>("checked");

    // The opener's voice is Piano 2 ("Electric"); the program bytes 19+4p and
    // 20+4p hold Piano 1 ("Bright").
    QTest::newRow("program part 0 reads the program") << 0 << false << 1;
    QTest::newRow("program part 2 reads the program") << 2 << false << 1;
    // This row and the one above pin the limit between the two sources: part 2 still checks the
    // program's voice 1, part 3 the opener's voice 2.
    QTest::newRow("GM channel 4 takes the opener's") << 3 << false << 2;
    QTest::newRow("GM channel 16 takes the opener's") << 15 << false << 2;
    // setPreselection() wins even for a part that would otherwise read the program.
    QTest::newRow("GM channel 1, set by the opener") << 0 << true << 2;
    QTest::newRow("GM channel 8, set by the opener") << 7 << true << 2;
}

void TestVoiceDialog::preselection()
{
    QFETCH(int, part);
    QFETCH(bool, openerSets);
    QFETCH(int, checked);

    setProgramPartVoice(part, 0, 1);
    VoiceDialog dialog(nullptr, uint8_t(part), 0, 2, true);
    if (openerSets)
        dialog.setPreselection(0, 2);
    // The dialog opens on voice 2 in each row, so the source shows only after family 0 is left and
    // opened again: 1 means the program's bytes, 2 the opener's voice.
    familyButtons(dialog)[2]->click();
    familyButtons(dialog)[0]->click();
    QCOMPARE(checkedIndex(voiceButtons(dialog)), checked);
}

void TestVoiceDialog::preselectionFollowsTheChoice()
{
    // Part 5 does not read the program, so the voice 7 written here is a decoy that must not be
    // checked.
    setProgramPartVoice(5, 2, 7);
    VoiceDialog dialog(nullptr, 5, 0, 2, true);
    familyButtons(dialog)[2]->click();
    QCOMPARE(checkedIndex(voiceButtons(dialog)), -1); // not the program's bytes
    // The click moves the preselection from the opener's voice, family 0 voice 2, to family 2
    // voice 40. Family 0 then has nothing to check, and family 2 gets 40 back.
    voiceButtons(dialog)[40]->click();
    familyButtons(dialog)[0]->click();
    QCOMPARE(checkedIndex(voiceButtons(dialog)), -1);
    familyButtons(dialog)[2]->click();
    QCOMPARE(checkedIndex(voiceButtons(dialog)), 40);
}

void TestVoiceDialog::twoChoosersAtOnce()
{
    QWidget opener;
    opener.show();
    // Both choosers serve the same part under one opener; each must report only its own clicks and
    // close without taking the other along.
    auto *first = new VoiceDialog(&opener, 1, 0, 0, true);
    auto *second = new VoiceDialog(&opener, 1, 12, 0, true);
    QSignalSpy firstSpy(first, &VoiceDialog::voiceChanged);
    QSignalSpy secondSpy(second, &VoiceDialog::voiceChanged);
    first->show();
    second->show();
    QVERIFY(first->isVisible());
    QVERIFY(second->isVisible());
    QVERIFY(!first->isModal());
    QCOMPARE(first->parentWidget(), &opener);

    voiceButtons(*second)[1]->click();
    voiceButtons(*first)[2]->click();
    QCOMPARE(spyValues(secondSpy), (QList<QList<int>>{{1, 12, 1}}));
    QCOMPARE(spyValues(firstSpy), (QList<QList<int>>{{1, 0, 2}}));

    QPointer<VoiceDialog> closed(first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    QVERIFY(second->isVisible());
    QCOMPARE(opener.findChildren<VoiceDialog *>().size(), 1);
}

void TestVoiceDialog::freedWhenClosed_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("OK") << 0;
    QTest::newRow("reject (Escape)") << 1;
    QTest::newRow("window closed") << 2;
}

// Each way of closing must emit nothing and delete the dialog; otherwise closed choosers would
// pile up as children of the opener.
void TestVoiceDialog::freedWhenClosed()
{
    QFETCH(int, how);
    QWidget opener;
    auto *dialog = new VoiceDialog(&opener, 0, 0, 0, true);
    QPointer<VoiceDialog> alive(dialog);
    QSignalSpy spy(dialog, &VoiceDialog::voiceChanged);
    dialog->show();
    if (how == 0)
        dialog->accept();
    else if (how == 1)
        dialog->reject();
    else
        dialog->close();
    QCOMPARE(spy.size(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
    QVERIFY(opener.findChildren<VoiceDialog *>().isEmpty());
}

void TestVoiceDialog::screenshot()
{
    // For looking at only: ZOR_GRAB_DIR=/tmp/... writes the chooser there.
    const QString dir = qEnvironmentVariable("ZOR_GRAB_DIR");
    if (dir.isEmpty())
        QSKIP("ZOR_GRAB_DIR not set");
    VoiceDialog dialog(nullptr, 0, 0, 2, true);
    dialog.findChild<QCheckBox *>("showInfoCheckBox")->setChecked(true);
    dialog.show();
    // save() returns false when the file cannot be written, for instance into a missing directory,
    // and the test then fails.
    QVERIFY(dialog.grab().save(dir + "/voicedialog.png"));
}

// QTEST_MAIN supplies main() and the application object the widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestVoiceDialog)
#include "tst_voicedialog.moc"
