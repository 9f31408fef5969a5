// The program list: the 128 program buttons with their colour markers, the
// voice and page buttons wired with them, the refresh of texts, checks and
// colours, and the program name field.

#include <QtTest>

#include <QButtonGroup>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <memory>

#include "effectlog.h"
#include "programs.h"
#include "voicedialog.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// The array is a deep copy of all 16 bytes, zeros included, so a value taken before an action
// stays a snapshot that later writes to the program don't alter.
QByteArray nameBytes(uint16_t idx)
{
    return QByteArray(gPrograms.programs[idx].name, 16);
}

// Clears the whole name before copying, so a short name can't keep the tail of the longer one it
// replaces. A name of exactly 16 bytes is stored with no zero behind it. On a longer one the
// QVERIFY fails the test and leaves this helper alone: the calling test runs on with the name
// unchanged.
void setNameBytes(uint16_t idx, const QByteArray &bytes)
{
    QVERIFY(bytes.size() <= 16);
    std::memset(gPrograms.programs[idx].name, 0, 16);
    std::memcpy(gPrograms.programs[idx].name, bytes.constData(), size_t(bytes.size()));
}

// `bytes` followed by zero bytes up to the name's 16.
QByteArray padded(const QByteArray &bytes)
{
    // Expects at most 16 bytes. "Abc" comes back with 13 zero bytes behind it, so comparing it
    // with nameBytes also proves that nothing of the old name is left.
    return bytes + QByteArray(16 - bytes.size(), '\0');
}

// Types `text` into the focused field as key presses carrying the text.
void type(QWidget *field, const QString &text)
{
    // The loop walks UTF-16 units, so a character outside the basic plane would arrive as two
    // separate half characters; the typed rows in these tests hold none. sendEvent delivers before
    // it returns, which is why the events can live on the stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Qt's colours by their GlobalColor number, red, green, blue and alpha.
struct Rgba
{
    int r, g, b, a;
};

// The expected palette, written out by hand so the markers are checked against fixed values. The
// numbers 0, 1, 16 and everything from 20 up are absent, and such a byte must give NeutralStyle.
// Entry 19 is fully transparent and therefore yields the same text as NeutralStyle.
const QMap<int, Rgba> &keyColours()
{
    static const QMap<int, Rgba> colours = {
        {2, {0, 0, 0, 255}},       {3, {255, 255, 255, 255}}, {4, {128, 128, 128, 255}},
        {5, {160, 160, 164, 255}}, {6, {192, 192, 192, 255}}, {7, {255, 0, 0, 255}},
        {8, {0, 255, 0, 255}},     {9, {0, 0, 255, 255}},     {10, {0, 255, 255, 255}},
        {11, {255, 0, 255, 255}},  {12, {255, 255, 0, 255}},  {13, {128, 0, 0, 255}},
        {14, {0, 128, 0, 255}},    {15, {0, 0, 128, 255}},    {17, {128, 0, 128, 255}},
        {18, {128, 128, 0, 255}},  {19, {0, 0, 0, 0}},
    };
    return colours;
}

// The result is compared as text, so spacing, decimal numbers and the rgba form all count. Colour
// 12 gives "background-color:rgba(255,255,0,255);".
QString styleOf(const Rgba &c)
{
    return QStringLiteral("background-color:rgba(%1,%2,%3,%4);").arg(c.r).arg(c.g).arg(c.b).arg(c.a);
}

// The marker of a byte that names no colour of the editor: no colour at all.
const QString NeutralStyle = QStringLiteral("background-color:rgba(0,0,0,0);");

// Counts the style changes each watched widget receives: a style sheet
// written (even the same one again) re-polishes its widget.
class StyleChangeCounter : public QObject
{
public:
    // Registers the widget with a count of zero, since the filter counts only for widgets found in
    // the table. Watching a widget again resets its count.
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        counts.insert(widget, 0);
    }
    int count(QWidget *widget) const { return counts.value(widget); }
    int total() const
    {
        int sum = 0;
        for (int n : counts)
            sum += n;
        return sum;
    }
    // Zeroes the counts but keeps the entries; emptying the table would stop the counting, because
    // the filter ignores widgets it can't find.
    void clear()
    {
        for (auto it = counts.begin(); it != counts.end(); ++it)
            it.value() = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange) {
            const auto it = counts.find(watched);
            if (it != counts.end())
                ++it.value();
        }
        // Returning false passes the event on, so a watched marker still takes its new style as it
        // would without the counter.
        return false;
    }

private:
    QHash<QObject *, int> counts;
};

} // namespace

// Most tests write the global gPrograms, call one of the window's refresh methods and read the
// widgets back; the others act on a widget or slot and read gPrograms or what was sent. QtTest
// runs init and cleanup around each test function and each data row, so every row starts with a
// new window and program 0 current.
class TestProgramList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;

    // Reads the buttons in layout order, which the tests take as program order. An item that isn't
    // a push button becomes a null entry instead of being skipped, so the positions after it don't
    // shift.
    QList<QPushButton *> programButtons()
    {
        QList<QPushButton *> buttons;
        QLayout *layout = f->form().programsScrollAreaWidgetContents->layout();
        for (int i = 0; i < layout->count(); ++i)
            buttons.append(qobject_cast<QPushButton *>(layout->itemAt(i)->widget()));
        return buttons;
    }

    // Returns null unless the button has exactly one label as a direct child, so a missing marker
    // and a doubled one both show up as null.
    QLabel *marker(int i)
    {
        const auto labels = programButtons().at(i)->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        return labels.size() == 1 ? labels.first() : nullptr;
    }

    QLineEdit *nameField() { return f->form().programLineEdit; }

    // Calls the slot by name through the meta-object, past the name field and its length limit, so
    // longer text reaches the handler whole. The direct connection makes the handler finish before
    // this returns, and a slot that can't be found fails the QVERIFY.
    void invokeNameHandler(const QString &text)
    {
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "onProgramNameTextChanged", Qt::DirectConnection,
                                          Q_ARG(QString, text)));
    }

private slots:
    void init()
    {
        initColorNames();
        f = std::make_unique<WindowFixture>();
        // After the fixture: a stored default program is read from its private settings.
        initAllPrograms();
        // The selection is a global that outlives the window, so it is set again for each test.
        setCurrentProgram(0);
    }

    // Destroys the window first and then puts the selection back to program 0, as the program
    // globals live on into the next test.
    void cleanup()
    {
        f.reset();
        setCurrentProgram(0);
    }

    void buttonsAsBuilt()
    {
        const QList<QPushButton *> buttons = programButtons();
        QCOMPARE(buttons.size(), 128);
        QButtonGroup *group = buttons.first()->group();
        QVERIFY(group);
        QVERIFY(group->exclusive());
        QCOMPARE(group->buttons().size(), 128);
        for (int i = 0; i < 128; ++i) {
            QPushButton *button = buttons[i];
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("Program %1").arg(i));
            QVERIFY(button->isCheckable());
            QCOMPARE(button->isChecked(), i == 0);
            QCOMPARE(button->group(), group);
            // The group's id has to equal the program index, because other tests read checkedId()
            // as the current program.
            QCOMPARE(group->id(button), i);
            QCOMPARE(button->parentWidget(), f->form().programsScrollAreaWidgetContents);
        }
        QCOMPARE(group->checkedId(), 0);
    }

    void markersAsBuilt()
    {
        for (int i = 0; i < 128; ++i) {
            QLabel *label = marker(i);
            QVERIFY2(label, qPrintable(QStringLiteral("button %1 has one marker").arg(i)));
            QCOMPARE(label->geometry(), QRect(4, 4, 8, 15));
            QCOMPARE(label->text(), QString());
            // The built marker uses the rgb form, while a refresh writes rgba. The two texts
            // differ even for red, so later tests can tell an untouched marker from one painted
            // red.
            QCOMPARE(label->styleSheet(), QStringLiteral("background-color:rgb(255,0,0);"));
        }
    }

    // A click selects the button's program and has the module load it: one
    // load-program frame [0x14, index, index].
    void clickingAProgramButtonSelectsItsProgram_data()
    {
        QTest::addColumn<int>("idx");
        for (int idx : {1, 64, 127, 0})
            QTest::addRow("%d", idx) << idx;
    }

    void clickingAProgramButtonSelectsItsProgram()
    {
        QFETCH(int, idx);
        setNameBytes(uint16_t(idx), "Picked");
        // Starts from another program so that the click has to change the selection: program 0 is
        // approached from 5, the others from 0.
        setCurrentProgram(idx == 0 ? 5 : 0);
        f->window().updateProgramButtons();
        // Created after the setup, right before the click, so the log is about the click.
        EffectLog log(*f);

        programButtons()[idx]->click();
        WindowFixture::settle();

        QCOMPARE(int(gCurrentProgramIdx), idx);
        QCOMPARE(gCurrentProgram, &gPrograms.programs[idx]);
        QCOMPARE(nameField()->text(), QStringLiteral("Picked"));
        // Both places take the same two-digit hex index: program 127 gives "command 21: 14 7f 7f"
        // and program 1 gives "command 21: 14 01 01".
        QCOMPARE(log.entries(), QStringList{QStringLiteral("command 21: 14 %1 %1").arg(idx, 2, 16, QLatin1Char('0'))});
    }

    void voiceButtonsInTheirGroup()
    {
        Ui_ZorForm &ui = f->form();
        QButtonGroup *group = ui.voice1Button->group();
        QVERIFY(group);
        QCOMPARE(ui.voice2Button->group(), group);
        QCOMPARE(ui.voice3Button->group(), group);
        QCOMPARE(group->buttons().size(), 3);
        QCOMPARE(group->id(ui.voice1Button), 0);
        QCOMPARE(group->id(ui.voice2Button), 1);
        QCOMPARE(group->id(ui.voice3Button), 2);
        // Were both sets in one exclusive group, checking a voice button would uncheck the current
        // program's button.
        QVERIFY(group != programButtons().first()->group());
    }

    // Each voice button opens the chooser of its own part.
    void voiceButtonOpensItsPartsChooser_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("part");
        QTest::newRow("voice1Button") << "voice1Button" << 0;
        QTest::newRow("voice2Button") << "voice2Button" << 1;
        QTest::newRow("voice3Button") << "voice3Button" << 2;
    }

    void voiceButtonOpensItsPartsChooser()
    {
        QFETCH(QString, button);
        QFETCH(int, part);
        auto *b = f->window().findChild<QAbstractButton *>(button);
        QVERIFY(b);
        b->click();
        const QList<VoiceDialog *> choosers = f->window().findChildren<VoiceDialog *>();
        // The chooser must still be there as a child of the window once click() has returned, and
        // there must be just one.
        QCOMPARE(choosers.size(), 1);
        QVERIFY2(choosers[0]->windowTitle().startsWith(QStringLiteral("Part %1: ").arg(part)),
                 qPrintable(choosers[0]->windowTitle()));
        QVERIFY(f->sent().isEmpty());
    }

    // Where each page button leads, with every prompt cancelled: the page it
    // shows, or the first prompt of its operation or the first command the
    // module receives from it (the flash test with the Debug page's own
    // address and mode, the raw DSP message with two bytes typed).
    void pageButtonsLeadToTheirOperation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("effect");
        const struct { const char *button; const char *effect; } rows[] = {
            {"editRotaryPushButton", "page rotaryTab"},
            {"editEfxPushButton", "page effectsTab"},
            {"reverbChorusEditButton", "page chorusReverbTab"},
            {"eqEditButton", "dialog|eqDialog|Equalizer"},
            {"eqResetButton", "command 21: 24 00 04"},
            {"getDirectoryButton", "command 0e: 00 00 04 00"},
            {"eraseDirectoryButton",
             "question|Clear All Soundbanks|All soundbanks will be deleted.\nAre you sure?"},
            {"addSoundbankButton", "open|Load Soundbank|(*.sbk)"},
            {"removeSoundbankButton", "warning|Warning|Select a valid Soundbank"},
            {"testButton", "command 24: 00 00 01 00 02 00 03 00 ..."},
            {"identifyButton", "command 02:"},
            {"appResetButton", "command 01: aa"},
            {"samResetButton", "command 07:"},
            {"samFlashGoPushButton", "command 09: 00 00 00 60"},
            {"sendSamDataPushButton", "command 2f: 12 3f"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.button) << QString::fromLatin1(row.button) << QString::fromLatin1(row.effect);
    }

    void pageButtonsLeadToTheirOperation()
    {
        QFETCH(QString, button);
        QFETCH(QString, effect);
        auto *b = f->window().findChild<QAbstractButton *>(button);
        QVERIFY(b);
        // Set for every row, though only the sendSamDataPushButton row expects these values. The
        // typed "3F" is expected as 3f in the log.
        f->form().byte0LineEdit->setText(QStringLiteral("12"));
        f->form().byte1LineEdit->setText(QStringLiteral("3F"));
        EffectLog log(*f);
        b->click();
        WindowFixture::settle();
        // Only the first logged effect is compared; whatever the operation does after it is not
        // checked here.
        QVERIFY2(EffectLog::matches(log.first(), effect), qPrintable(log.first()));
    }

    void buttonTextsShowNameAndIndex()
    {
        setNameBytes(5, "Strings");
        setNameBytes(9, "ABCDEFGHIJKLMNOP");              // 16 bytes, no zero
        setNameBytes(10, "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"); // eight Ä
        f->window().updateProgramButtons();
        const QList<QPushButton *> buttons = programButtons();
        QCOMPARE(buttons[0]->text(), QStringLiteral("Program [0]"));
        QCOMPARE(buttons[5]->text(), QStringLiteral("Strings [5]"));
        QCOMPARE(buttons[9]->text(), QStringLiteral("ABCDEFGHIJKLMNOP [9]"));
        // The 16 bytes decode to eight characters, so the label must be decoded as UTF-8 and the
        // read must end at 16 bytes, with no zero there to stop it.
        QCOMPARE(buttons[10]->text(), QString(8, QChar(0xC4)) + QStringLiteral(" [10]"));
        QCOMPARE(buttons[127]->text(), QStringLiteral("Program [127]"));
        QVERIFY(f->sent().isEmpty());
    }

    void updateChecksTheCurrentButtonWithoutClicking()
    {
        const QList<QPushButton *> buttons = programButtons();
        QButtonGroup *group = buttons.first()->group();
        // A click on a button raises these two signals, while checking it from code doesn't. Their
        // silence shows that the refresh moves the check mark without acting as a user click,
        // which would load a program into the module.
        QSignalSpy clicked(group, &QButtonGroup::idClicked);
        QSignalSpy buttonClicked(group, &QButtonGroup::buttonClicked);

        setCurrentProgram(37);
        f->window().updateProgramButtons();
        QCOMPARE(group->checkedId(), 37);
        QVERIFY(buttons[37]->isChecked());
        QVERIFY(!buttons[0]->isChecked());

        setCurrentProgram(127);
        f->window().updateProgramButtons();
        QCOMPARE(group->checkedId(), 127);
        QVERIFY(!buttons[37]->isChecked());

        WindowFixture::settle();
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(buttonClicked.count(), 0);
        QCOMPARE(gCurrentProgramIdx, uint16_t(127));
        QVERIFY(f->sent().isEmpty());
    }

    void markerColourOfEveryByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("style");
        // Runs through every value the byte can hold, not only the named ones: 7 expects opaque
        // red, while 16 and 200 expect NeutralStyle.
        for (int byte = 0; byte < 256; ++byte) {
            const auto it = keyColours().constFind(byte);
            QTest::addRow("%d", byte) << byte << (it != keyColours().constEnd() ? styleOf(*it) : NeutralStyle);
        }
    }

    void markerColourOfEveryByte()
    {
        QFETCH(int, byte);
        QFETCH(QString, style);
        gPrograms.programs[64].color = uint8_t(byte);
        f->window().updateProgramLabel(64);
        QCOMPARE(marker(64)->styleSheet(), style);
        // The neighbours still carry the text they were built with, so the call painted program 64
        // and nothing beside it.
        QCOMPARE(marker(63)->styleSheet(), QStringLiteral("background-color:rgb(255,0,0);"));
        QCOMPARE(marker(65)->styleSheet(), QStringLiteral("background-color:rgb(255,0,0);"));
    }

    void yellowMarkerOfProgramFive()
    {
        setNameBytes(5, "Strings");
        gPrograms.programs[5].color = 12;
        f->window().updateProgramButtons();
        f->window().updateProgramLabel(5);
        QCOMPARE(programButtons()[5]->text(), QStringLiteral("Strings [5]"));
        QCOMPARE(marker(5)->styleSheet(), QStringLiteral("background-color:rgba(255,255,0,255);"));
    }

    void updateProgramLabelsPaintsEveryMarker()
    {
        // QMap returns its keys in ascending order, so the pattern is the same on each run. There
        // are 17 keys: program 5 gets key 7, and program 17 starts again with key 2.
        const QList<int> keys = keyColours().keys();
        for (int i = 0; i < 128; ++i)
            gPrograms.programs[i].color = uint8_t(keys[i % keys.size()]);
        // Replaces the patterned colour of one program with a byte outside the palette, so the
        // full refresh also has to handle an unknown colour among known ones.
        gPrograms.programs[100].color = 200;
        f->window().updateProgramLabels();
        for (int i = 0; i < 128; ++i) {
            const QString expected = i == 100 ? NeutralStyle : styleOf(keyColours()[keys[i % keys.size()]]);
            QCOMPARE(marker(i)->styleSheet(), expected);
        }
    }

    // A refresh writes the style sheet of a marker whose colour changed and
    // leaves the others alone, showing the same colours as before.
    void refreshLeavesUnchangedMarkersAlone()
    {
        StyleChangeCounter counter;
        for (int i = 0; i < 128; ++i)
            counter.watch(marker(i));

        // The counter sees a write of a style sheet, even of the same one.
        marker(3)->setStyleSheet(marker(3)->styleSheet());
        // Proves that the counter works at all; without this, the zero counts expected further
        // down would pass even if it never saw an event.
        QVERIFY(counter.count(marker(3)) > 0);
        counter.clear();

        const QList<int> keys = keyColours().keys();
        for (int i = 0; i < 128; ++i)
            gPrograms.programs[i].color = uint8_t(keys[i % keys.size()]);
        f->window().updateProgramLabels();
        // This includes the programs given red, such as number 5: their new rgba text differs from
        // the rgb text they were built with, so the sheet is written although the colour looks the
        // same.
        for (int i = 0; i < 128; ++i)
            QVERIFY2(counter.count(marker(i)) > 0, qPrintable(QStringLiteral("marker %1 changed").arg(i)));
        counter.clear();

        // Nothing changed: no marker is touched, by the labels' refresh nor
        // by the whole window's.
        f->window().updateProgramLabels();
        QCOMPARE(counter.total(), 0);
        // A new current program moves the check mark and changes the name shown, and the whole
        // window's refresh must do that without rewriting a marker.
        setCurrentProgram(42);
        f->window().updateAll();
        QCOMPARE(counter.total(), 0);

        // One colour changed: that marker alone.
        gPrograms.programs[42].color = 200;
        f->window().updateAll();
        // Compares both ways: marker 42 must have been written, and each of the other 127 must
        // not.
        for (int i = 0; i < 128; ++i)
            QCOMPARE(counter.count(marker(i)) > 0, i == 42);
        QCOMPARE(marker(42)->styleSheet(), NeutralStyle);
        for (int i = 0; i < 128; ++i) {
            if (i != 42)
                QCOMPARE(marker(i)->styleSheet(), styleOf(keyColours()[keys[i % keys.size()]]));
        }
    }

    void labelIndexOutOfRangeChangesNothing_data()
    {
        QTest::addColumn<int>("idx");
        // 128 is the first index past the end and 65535 the largest the 16-bit parameter can
        // carry.
        QTest::newRow("128") << 128;
        QTest::newRow("200") << 200;
        QTest::newRow("65535") << 65535;
    }

    void labelIndexOutOfRangeChangesNothing()
    {
        QFETCH(int, idx);
        // Every program is made blue first, so painting any marker by mistake would show. An index
        // wrapped into range, such as 128 becoming 0, would turn a marker from its built red to
        // blue.
        for (int i = 0; i < 128; ++i)
            gPrograms.programs[i].color = 9;
        f->window().updateProgramLabel(uint16_t(idx));
        for (int i = 0; i < 128; ++i)
            QCOMPARE(marker(i)->styleSheet(), QStringLiteral("background-color:rgb(255,0,0);"));
    }

    // Showing a program leaves its name bytes exactly as they are, whether
    // the window shows it after a selection (updateProgramName) or a page
    // refresh sets the field with its signals live.
    void showingAProgramKeepsItsName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << QByteArray("Bass") << QStringLiteral("Bass");
        // The field holds 15 characters, so the P is not shown. The handler then receives 15
        // letters for a 16-byte name and must not store them, or the last byte would be lost.
        QTest::newRow("16 ASCII bytes") << QByteArray("ABCDEFGHIJKLMNOP") << QStringLiteral("ABCDEFGHIJKLMNO");
        QTest::newRow("15 ASCII bytes") << QByteArray("ABCDEFGHIJKLMNO") << QStringLiteral("ABCDEFGHIJKLMNO");
        // The literal is split before the "e" because a hex escape takes in every hex digit that
        // follows. The bytes add up to 16: two letters, two characters of two bytes each, and ten
        // more.
        QTest::newRow("umlauts, 16 bytes")
            << QByteArray("Gr\xC3\xB6\xC3\x9F" "e Orgel 12") << QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e Orgel 12");
        QTest::newRow("four-byte characters, 16 bytes")
            << QByteArray("\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9")
            << QString::fromUtf8("\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9");
        // Invalid bytes are shown as replacement characters, so storing the shown text again would
        // change the name.
        QTest::newRow("invalid UTF-8") << QByteArray("Pad \xFF\xFE\x80 soft") << QString::fromUtf8("Pad \xFF\xFE\x80 soft");
        QTest::newRow("cut multi-byte character at the end")
            << QByteArray("ABCDEFGHIJKLMNO\xC3") << QString::fromUtf8("ABCDEFGHIJKLMNO\xC3").left(15);
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void showingAProgramKeepsItsName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);

        setNameBytes(3, bytes);
        setNameBytes(4, "Other");
        const QByteArray before = nameBytes(3);
        QSignalSpy changed(nameField(), &QLineEdit::textChanged);

        // Selection: the program becomes current and its name is shown.
        setCurrentProgram(4);
        // Shows "Other" first, so that showing program 3 afterwards really changes the field's
        // text.
        f->window().updateProgramName();
        setCurrentProgram(3);
        f->window().updateProgramName();
        QCOMPARE(nameField()->text(), shown);
        QCOMPARE(nameBytes(3), before);
        // Guards against a vacuous pass: the field did change, and the name bytes still stayed as
        // they were.
        QVERIFY(changed.count() >= 1);

        // A refresh sets the field from the program with live signals.
        setCurrentProgram(4);
        nameField()->setText(programName(4));
        // The selection has to move before the field is set, because the handler works on the
        // current program. In the reverse order the text of program 3 would be taken as a new name
        // for program 4.
        setCurrentProgram(3);
        nameField()->setText(programName(3));
        QCOMPARE(nameBytes(3), before);
        QCOMPARE(nameBytes(4), padded("Other"));

        // The handler relabelled the buttons from the untouched names.
        QCOMPARE(programButtons()[3]->text(), programName(3) + QStringLiteral(" [3]"));
        QCOMPARE(programButtons()[3]->isChecked(), true);
        QVERIFY(f->sent().isEmpty());
    }

    void typedAsciiNameIsStored()
    {
        setCurrentProgram(2);
        f->window().updateProgramName();
        // The field shows "Program" at this point; with all of it selected, the first key replaces
        // the text instead of adding to it.
        nameField()->selectAll();
        QTest::keyClicks(nameField(), "Abc");
        QCOMPARE(nameField()->text(), QStringLiteral("Abc"));
        QCOMPARE(nameBytes(2), padded("Abc"));
        QCOMPARE(programButtons()[2]->text(), QStringLiteral("Abc [2]"));
        // The neighbours keep the default name, so the typing reached only the current program.
        QCOMPARE(nameBytes(0), padded("Program"));
        QCOMPARE(nameBytes(1), padded("Program"));
        QVERIFY(f->sent().isEmpty());
    }

    void typedUmlautIsStoredAsTwoBytes()
    {
        nameField()->selectAll();
        type(nameField(), QString::fromUtf8("T\xC3\xBCr"));
        // The umlaut takes the two bytes C3 BC, so three typed characters fill four bytes. Program
        // 0 is the target because init made it current.
        QCOMPARE(nameBytes(0), padded("T\xC3\xBCr"));
    }

    void typedNamePastSixteenBytesIsCutAtACharacter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        const QString euro(QChar(0x20AC));
        // Five euro signs take 15 bytes and a sixth would need 18, so it is dropped whole and the
        // last byte is zero.
        QTest::newRow("six euro signs, 18 bytes") << euro.repeated(6) << padded(QByteArray("\xE2\x82\xAC").repeated(5));
        QTest::newRow("nine umlauts, 18 bytes") << QString(9, QChar(0xE4)) << QByteArray("\xC3\xA4").repeated(8);
        QTest::newRow("15 ASCII and an umlaut, 17 bytes")
            << QStringLiteral("ABCDEFGHIJKLMN") + QChar(0xE4) << padded("ABCDEFGHIJKLMN\xC3\xA4");
        // Fourteen letters leave two bytes free, too few for the three of the euro sign; none of
        // its bytes may be stored.
        QTest::newRow("14 ASCII and a euro sign, 17 bytes")
            << QStringLiteral("ABCDEFGHIJKLMN") + euro << padded("ABCDEFGHIJKLMN");
        QTest::newRow("15 ASCII, the field's limit") << QStringLiteral("ABCDEFGHIJKLMNOPQ") << padded("ABCDEFGHIJKLMNO");
    }

    void typedNamePastSixteenBytesIsCutAtACharacter()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        setCurrentProgram(6);
        f->window().updateProgramName();
        nameField()->selectAll();
        type(nameField(), typed);
        QCOMPARE(nameBytes(6), stored);
        // The field can show more than was stored, six euro signs against five for example. The
        // button has to follow the stored name.
        QCOMPARE(programButtons()[6]->text(), programName(6) + QStringLiteral(" [6]"));
    }

    void textFromAProgramIsCutToSixteenBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        // Reaches 16 letters, one more than typing can, because the handler is called without the
        // field and only the byte limit applies.
        QTest::newRow("20 ASCII characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOP");
        QTest::newRow("17 two-byte characters") << QString(17, QChar(0xF6)) << QByteArray("\xC3\xB6").repeated(8);
        // The last character would bring the name to 19 bytes, so it goes entirely and the
        // sixteenth byte stays zero.
        QTest::newRow("15 ASCII and a four-byte character")
            << QStringLiteral("ABCDEFGHIJKLMNO") + QString::fromUtf8("\xF0\x9F\x8E\xB9") << padded("ABCDEFGHIJKLMNO");
        // An empty text is a valid name: it clears all 16 bytes of the earlier one.
        QTest::newRow("empty") << QString() << QByteArray(16, '\0');
    }

    void textFromAProgramIsCutToSixteenBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        setCurrentProgram(8);
        invokeNameHandler(text);
        QCOMPARE(nameBytes(8), stored);
        QCOMPARE(programButtons()[8]->text(), programName(8) + QStringLiteral(" [8]"));
        QCOMPARE(programButtons()[8]->isChecked(), true);
    }

    void nameWithoutACurrentProgramWritesNothing()
    {
        const uint16_t saved = gCurrentProgramIdx;
        // Only the index is changed, to the first value past the last program; the gCurrentProgram
        // pointer stays where it was. A handler that wrote through the pointer without checking
        // the index would rename program 0.
        gCurrentProgramIdx = 128;
        invokeNameHandler(QStringLiteral("Lost"));
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the index would stay out of range while cleanup destroys the window.
        gCurrentProgramIdx = saved;
        for (uint16_t i = 0; i < 128; ++i)
            QCOMPARE(nameBytes(i), padded("Program"));
        QCOMPARE(programButtons()[0]->text(), QStringLiteral("Program [0]"));
    }

    void nameFieldKeepsItsLimit()
    {
        // The limit counts characters and the stored name counts bytes, so a text within 15
        // characters can still be too long: nine umlauts take 18 bytes.
        QCOMPARE(nameField()->maxLength(), 15);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need before the tests run. The .moc include
// after it is required because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestProgramList)
#include "tst_programlist.moc"
