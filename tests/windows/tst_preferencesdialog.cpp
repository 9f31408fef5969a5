// The preferences dialog: its form, what it shows of the set-up block and
// the zoom setting when it opens (without announcing or writing anything),
// what every button writes and announces, and the frames the module gets
// when the dialog is wired to the link as the main window wires it.

#include <QtTest>

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <array>
#include <cstring>

#include "linktime.h"
#include "modulerig.h"
#include "preferencesdialog.h"
#include "privatesettings.h"
#include "programs.h"
#include "qmidiutils.h"
#include "scriptedprompts.h"
#include "zorsettings.h"

using Setup = std::array<uint8_t, SIZEOFSETUP>;
// Lets a whole block travel through the data tables: addColumn<Setup>(), the row streams and
// QFETCH hold their values by meta type.
Q_DECLARE_METATYPE(Setup)

namespace {

// Titles as the dialog shows them: byte 10 sits under "5-pi Midi Rx
// Channel", byte 11 under "Usb Host Rx Channel".
const char *const Byte10Box = "5-pi Midi Rx Channel";
const char *const Byte11Box = "Usb Host Rx Channel";

Setup currentSetup()
{
    // A byte copy, so a block taken here stays as it was when gPrograms changes later. The array's
    // size sets how much is read, so gPrograms.setup must span at least SIZEOFSETUP bytes.
    Setup s;
    std::memcpy(s.data(), &gPrograms.setup, s.size());
    return s;
}

// Writes straight into the global and announces nothing, so a dialog that is already open goes on
// showing the old block until its update slots run. Tests therefore load the block before they
// build the dialog.
void loadSetup(const Setup &s)
{
    std::memcpy(&gPrograms.setup, s.data(), s.size());
}

// A set-up block with the given port bytes 0..3 and receive channels 10, 11;
// the other bytes hold values this dialog must leave alone.
Setup makeSetup(uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t rx10, uint8_t rx11)
{
    // The filler at index n is 0xA0 + n for 6..9 and 12..15, so a byte that was overwritten or
    // moved shows up with its place. Port bytes sit at their own index: makeSetup(1, 0, 2, 2, 0,
    // 16) puts 2 at index 3 and 16 at index 11.
    return {p0, p1, p2, p3, 100, 90, 0xA6, 0xA7, 0xA8, 0xA9, rx10, rx11, 0xAC, 0xAD, 0xAE, 0xAF};
}

// Shared by all tests and filled by captureLog(). init() empties it, and tests that look at a
// single click empty it again once the dialog stands, so that lines from building it do not count.
QStringList gLog;

// A plain function writing to a global, because qInstallMessageHandler() takes a function pointer
// that carries no state. While it is installed, messages land in gLog and are not printed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    gLog << message;
}

// Keeps only lines such as "MIDI CLASSIC -> GM", the form the port slots log. Unrelated messages,
// for instance from the platform plugin, thus cannot upset a comparison with an exact list.
QStringList portLogLines()
{
    QStringList lines;
    for (const QString &line : gLog)
        if (line.contains(QLatin1String("->")))
            lines << line;
    return lines;
}

// Searches all depths and returns the first match, or null. The receive boxes are looked up by
// title because their object names speak of Keyboard and Gm channels while their titles name the
// ports.
QGroupBox *boxTitled(QWidget &dialog, const QString &title)
{
    for (QGroupBox *box : dialog.findChildren<QGroupBox *>())
        if (box->title() == title)
            return box;
    return nullptr;
}

// The radio button under the label `label` in the receive-channel row of the
// box titled `title`.
QRadioButton *rxButton(QWidget &dialog, const QString &title, const QString &label)
{
    QGroupBox *box = boxTitled(dialog, title);
    if (!box)
        return nullptr;
    // The cast gives null for a missing layout or one of another kind; the loop condition tests
    // for that, so the search then ends in the null return below.
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    for (int col = 0; grid && col < grid->columnCount(); ++col) {
        // itemAtPosition() is null for an empty cell, hence the tests on both items before use.
        // The label text must match as a whole, so "1" does not find the column of "11".
        QLayoutItem *top = grid->itemAtPosition(0, col);
        QLayoutItem *bottom = grid->itemAtPosition(1, col);
        auto *text = top ? qobject_cast<QLabel *>(top->widget()) : nullptr;
        if (text && text->text() == label && bottom)
            return qobject_cast<QRadioButton *>(bottom->widget());
    }
    return nullptr;
}

QString rxLabel(int id)
{
    // The id is the byte stored in the block and the label is one higher: 0 gives "1", 15 gives
    // "16", and 16 gives "All".
    return id < 16 ? QString::number(id + 1) : QStringLiteral("All");
}

// Null when no radio button has this name. The tests that take names from a data table check for
// that; checkedPair() dereferences at once and relies on the names in the two tables below.
QRadioButton *named(QWidget &dialog, const QString &name)
{
    return dialog.findChild<QRadioButton *>(name);
}

// Object names of the Keyboard and GM buttons of set-up bytes 0..3.
const char *const KeyboardButtons[4] = {"usbDevice1KeyboardButton", "usbDevice2KeyboardButton",
                                        "usbHostKeyboardButton", "midiClassicKeyboardButton"};
// Must stay in step with KeyboardButtons: entry n of both arrays forms one exclusive pair and
// belongs to set-up byte n, which is also the first argument the signal is expected to carry.
const char *const GmButtons[4] = {"usbDevice1GmButton", "usbDevice2GmButton", "usbHostGmButton",
                                  "midiClassicGmButton"};

// "" for none, else the label of the checked button of a receive row.
QString checkedRx(QWidget &dialog, const QString &title)
{
    // Collects every checked label instead of stopping at the first, so a row that had lost its
    // exclusivity would read "1,3" and fail the comparison. A button that cannot be found counts
    // as unchecked; receiveRows() is the test that proves all 17 exist.
    QString found;
    for (int id = 0; id <= 16; ++id) {
        QRadioButton *b = rxButton(dialog, title, rxLabel(id));
        if (b && b->isChecked())
            found += (found.isEmpty() ? QString() : QStringLiteral(",")) + rxLabel(id);
    }
    return found;
}

// "K", "G", "" or "KG" for a port pair.
QString checkedPair(QWidget &dialog, int port)
{
    // Both buttons are asked separately, so the result can expose a pair with both checked, which
    // would read "KG".
    QString s;
    if (named(dialog, KeyboardButtons[port])->isChecked())
        s += QLatin1Char('K');
    if (named(dialog, GmButtons[port])->isChecked())
        s += QLatin1Char('G');
    return s;
}

using Emitted = QList<QPair<int, int>>;

// Turns the recorded arguments into (com, value) pairs in order of emission. As ints they compare
// directly with literal lists such as {3, 1}, and comparing the whole list also catches a second,
// unwanted signal.
Emitted emitted(const QSignalSpy &spy)
{
    Emitted out;
    for (const QList<QVariant> &args : spy)
        out << qMakePair(int(args.at(0).value<uint8_t>()), int(args.at(1).value<uint8_t>()));
    return out;
}

// Copies keys and values into a map, so two snapshots differ when a key was added, removed or
// changed. It has to be a copy: the QSettings object would show the later state.
QMap<QString, QVariant> settingsSnapshot()
{
    QSettings s = PrivateSettings::editor();
    QMap<QString, QVariant> all;
    for (const QString &key : s.allKeys())
        all.insert(key, s.value(key));
    return all;
}

} // namespace

// QtTest runs the private slots in order of declaration. A slot ending in _data fills the table
// for its namesake, which then runs once per row, with init() before and cleanup() after each run,
// so no row sees the block, log or settings left by another.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void receiveRows();

    void opens_data();
    void opens();
    void openingEmitsAndWritesNothing_data();
    void openingEmitsAndWritesNothing();

    void buttons_data();
    void buttons();
    void switchingPortAssignment_data();
    void switchingPortAssignment();
    void checkedPortButtonAgain();

    void zoom_data();
    void zoom();

    void updateSlotsShowTheBlockQuietly();
    void framesToTheModule_data();
    void framesToTheModule();
    void twoOpeningsInTurn();

private:
    // Lives as long as the test object and so spans all tests; init() checks that it is valid
    // before anything is cleared through editor().
    PrivateSettings settings;
};

void TestPreferencesDialog::init()
{
    // Has to come first: on failure init() returns here, ahead of clear(), and QtTest skips the
    // test function.
    QVERIFY(settings.isValid());
    PrivateSettings::editor().clear();
    // The starting block for tests that load none of their own. zoom() compares against these same
    // values at its end, so the two must change together.
    loadSetup(makeSetup(1, 0, 2, 2, 0, 0));
    gLog.clear();
    qInstallMessageHandler(captureLog);
}

void TestPreferencesDialog::cleanup()
{
    // Runs after a failed test too, so the capture never outlasts the test that needed it. Passing
    // nullptr selects Qt's default handler.
    qInstallMessageHandler(nullptr);
}

// ------------------------------------------------------------------ form

void TestPreferencesDialog::form()
{
    // Declared before the dialog so that it is destroyed after it. The other way round, the parent
    // would try to delete a child that lives on the stack.
    QWidget parent;
    PreferencesDialog dialog(&parent);
    QCOMPARE(dialog.parent(), &parent);
    QCOMPARE(dialog.objectName(), QStringLiteral("PreferencesDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.size(), QSize(439, 408));

    auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Midi"));

    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);

    // Titles, as the dialog has them, and which boxes stay hidden.
    struct Box
    {
        const char *name, *title;
        bool hidden;
    };
    // The two visible receive boxes carry object names that do not match their titles, so both are
    // listed together to pin which is which.
    const Box boxes[] = {
        {"groupBox", "Aspect", false},
        {"groupBoxKeyboardRxChannels", Byte10Box, false},
        {"groupBoxGmRxChannels", Byte11Box, false},
        {"groupBoxMidiClassic", "5-pin MIDI", false},
        {"groupBoxUsbDevice0", "USB Device 0 (FIXED GM)", true},
        {"groupBoxUsbDevice1", "USB Device 1 (FIXED SYS)", true},
        {"groupBoxUsbHost", "USB Host (FIXED KEYB)", true},
    };
    for (const Box &b : boxes) {
        auto *box = dialog.findChild<QGroupBox *>(QLatin1String(b.name));
        QVERIFY2(box, b.name);
        QCOMPARE(box->title(), QLatin1String(b.title));
        // isHidden() reports an explicit hide. isVisible() would be no use here, since it is false
        // for all the boxes while the dialog itself has not been shown.
        QCOMPARE(box->isHidden(), b.hidden);
    }
    // The boxes count the USB devices from 0, the buttons from 1.
    QCOMPARE(named(dialog, KeyboardButtons[0])->parent()->objectName(), QStringLiteral("groupBoxUsbDevice0"));
    QCOMPARE(named(dialog, KeyboardButtons[1])->parent()->objectName(), QStringLiteral("groupBoxUsbDevice1"));
    for (int port = 0; port < 4; ++port) {
        QCOMPARE(named(dialog, KeyboardButtons[port])->text(), QStringLiteral("Keyboard"));
        QCOMPARE(named(dialog, GmButtons[port])->text(), QStringLiteral("GM"));
    }

    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Zoom"));
    auto *zoom = dialog.findChild<QComboBox *>(QStringLiteral("zoomComboBox"));
    QVERIFY(zoom);
    const QStringList texts = {"100%", "125%", "150%", "175%", "200%"};
    const QList<double> factors = {1.0, 1.25, 1.5, 1.75, 2.0};
    // Checked before the loop, because a mismatch returns from the test and so keeps texts[i] and
    // factors[i] within their lists.
    QCOMPARE(zoom->count(), texts.size());
    for (int i = 0; i < zoom->count(); ++i) {
        QCOMPARE(zoom->itemText(i), texts[i]);
        QCOMPARE(zoom->itemData(i).typeId(), QMetaType::Double);
        QCOMPARE(zoom->itemData(i).toDouble(), factors[i]);
    }

    // OK closes the dialog (accepted).
    dialog.show();
    // The window must really be up first; otherwise the test for !isVisible() after the click
    // would pass without OK doing anything.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    buttons->button(QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestPreferencesDialog::receiveRows()
{
    PreferencesDialog dialog;
    for (const char *title : {Byte10Box, Byte11Box}) {
        QGroupBox *box = boxTitled(dialog, QLatin1String(title));
        QVERIFY(box);
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        QVERIFY(grid);
        // 17 columns of a label above a button make 34 items, so the grid holds nothing besides
        // the two rows read below.
        QCOMPARE(grid->count(), 34);
        QList<QAbstractButton *> buttons;
        for (int col = 0; col <= 16; ++col) {
            auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(0, col)->widget());
            auto *button = qobject_cast<QRadioButton *>(grid->itemAtPosition(1, col)->widget());
            QVERIFY(label && button);
            QCOMPARE(label->text(), rxLabel(col));
            QVERIFY(button->isCheckable());
            QVERIFY(button->group());
            QVERIFY(button->group()->exclusive());
            // The group id doubles as the value of the set-up byte, which is why it must equal the
            // column: label "3" stands in column 2 and has id 2, "All" has id 16.
            QCOMPARE(button->group()->id(button), col);
            buttons << button;
        }
        // Together with the loop this shows that the group holds these 17 buttons and no stray one
        // that could steal the check mark.
        QCOMPARE(buttons.first()->group()->buttons().size(), 17);
    }
    // Two rows, two groups.
    QVERIFY(rxButton(dialog, QLatin1String(Byte10Box), "1")->group()
            != rxButton(dialog, QLatin1String(Byte11Box), "1")->group());
}

// --------------------------------------------------------------- opening

void TestPreferencesDialog::opens_data()
{
    // A port byte of 2 checks Keyboard, 1 checks GM, and the others tried here check neither. A
    // receive byte n up to 15 checks label n + 1. The first row, bytes 1, 0, 2, 2 with channels 0
    // and 16, thus reads G, nothing, K, K, then "1" and "All".
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("pairs");   // checked of bytes 0..3: K, G or nothing
    QTest::addColumn<QString>("rx10");        // checked label under Byte10Box
    QTest::addColumn<QString>("rx11");

    QTest::newRow("5-pin MIDI KEYB, channels 1 and All")
        << makeSetup(1, 0, 2, 2, 0, 16) << QStringList{"G", "", "K", "K"} << "1" << "All";
    QTest::newRow("5-pin MIDI GM, channels 16 and 3")
        << makeSetup(2, 1, 0, 1, 15, 2) << QStringList{"K", "G", "", "G"} << "16" << "3";
    QTest::newRow("SYS and OFF check neither")
        << makeSetup(0, 255, 0, 255, 4, 9) << QStringList{"", "", "", ""} << "5" << "10";
    QTest::newRow("unknown assignment checks neither")
        << makeSetup(3, 254, 128, 7, 10, 11) << QStringList{"", "", "", ""} << "11" << "12";
    // 17 is the first value past the ids 0..16 and 255 the highest a byte can hold; neither may be
    // clamped to the nearest button.
    QTest::newRow("channel bytes 17 and 255 check nothing")
        << makeSetup(1, 1, 1, 1, 17, 255) << QStringList{"G", "G", "G", "G"} << "" << "";
    QTest::newRow("channel byte 16 is All, 128 nothing")
        << makeSetup(2, 2, 2, 2, 16, 128) << QStringList{"K", "K", "K", "K"} << "All" << "";
}

void TestPreferencesDialog::opens()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, pairs);
    QFETCH(QString, rx10);
    QFETCH(QString, rx11);

    // Must precede the dialog, which reads the block while it is built. It is never shown in this
    // test, so what is checked comes from the constructor alone.
    loadSetup(setup);
    PreferencesDialog dialog;
    for (int port = 0; port < 4; ++port)
        QCOMPARE(checkedPair(dialog, port), pairs[port]);
    QCOMPARE(checkedRx(dialog, QLatin1String(Byte10Box)), rx10);
    QCOMPARE(checkedRx(dialog, QLatin1String(Byte11Box)), rx11);
    // The port buttons are in their exclusive groups with ids 2 and 1.
    for (int port = 0; port < 4; ++port) {
        QAbstractButton *keyboard = named(dialog, KeyboardButtons[port]);
        QAbstractButton *gm = named(dialog, GmButtons[port]);
        QVERIFY(keyboard->group() && keyboard->group() == gm->group());
        QVERIFY(keyboard->group()->exclusive());
        // The ids are the assignment bytes themselves, 2 for Keyboard and 1 for GM, the same
        // values that buttons() later expects in the block and in the signal.
        QCOMPARE(keyboard->group()->id(keyboard), 2);
        QCOMPARE(keyboard->group()->id(gm), 1);
        QCOMPARE(keyboard->group()->buttons().size(), 2);
    }
}

void TestPreferencesDialog::openingEmitsAndWritesNothing_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("scale");   // empty: not stored

    // Gives each port pair and both receive rows a button to check on opening, the moment when a
    // slot that reacts to state changes could fire.
    QTest::newRow("checked buttons everywhere, no scale") << makeSetup(1, 2, 1, 2, 3, 16) << QString();
    // The trailing zero matters: choosing 150% writes "1.5", so a dialog that stored the scale
    // again on opening would change "1.50" and show up in the snapshot.
    QTest::newRow("nothing checked, scale 1.50") << makeSetup(0, 255, 9, 0, 17, 200) << QStringLiteral("1.50");
    QTest::newRow("scale matching no item") << makeSetup(2, 2, 2, 1, 0, 15) << QStringLiteral("1.3");
    QTest::newRow("scale not a number") << makeSetup(1, 1, 1, 1, 16, 16) << QStringLiteral("big");
}

void TestPreferencesDialog::openingEmitsAndWritesNothing()
{
    QFETCH(Setup, setup);
    QFETCH(QString, scale);

    loadSetup(setup);
    if (!scale.isEmpty())
        ZorSettings::setScale(scale);
    // Copies the whole bank, not just the set-up block, so a write anywhere in gPrograms is
    // noticed.
    const QByteArray bank(reinterpret_cast<const char *>(&gPrograms), sizeof(gPrograms));
    // Taken after setScale(), so the row's own stored scale belongs to the state that must not
    // change.
    const QMap<QString, QVariant> before = settingsSnapshot();

    QWidget parent;
    auto *dialog = new PreferencesDialog(&parent);
    // A spy can only be attached once the constructor has returned, so it misses anything emitted
    // during construction. The log, the bank and the settings compared below cover that gap.
    QSignalSpy spy(dialog, &PreferencesDialog::setupVariation);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    // Closing with OK is part of the check: it must not write or announce anything either.
    dialog->accept();
    QCoreApplication::processEvents();

    // A port slot that ran while opening would have left its debug line; a
    // receive-channel or zoom slot its byte or setting.
    QCOMPARE(portLogLines(), QStringList());
    QCOMPARE(spy.size(), 0);
    QVERIFY(QByteArray(reinterpret_cast<const char *>(&gPrograms), sizeof(gPrograms)) == bank);
    QCOMPARE(settingsSnapshot(), before);
}

// --------------------------------------------------------------- buttons

void TestPreferencesDialog::buttons_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("box");      // receive rows: the box title; ports: empty
    QTest::addColumn<QString>("button");   // receive rows: the label; ports: the object name
    // com is the index of the byte in the block and also the signal's first argument; value is the
    // byte to be stored and also the second argument. buttons() uses each for both checks.
    QTest::addColumn<int>("com");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("logLine");

    // The cases named for this dialog first.
    const Setup plain = makeSetup(1, 0, 2, 2, 0, 0);
    QTest::newRow("All in 5-pi Midi Rx Channel")
        << plain << QString::fromLatin1(Byte10Box) << "All" << 10 << 16 << QString();
    QTest::newRow("3 in Usb Host Rx Channel")
        << plain << QString::fromLatin1(Byte11Box) << "3" << 11 << 2 << QString();
    QTest::newRow("GM under 5-pin MIDI")
        << plain << QString() << "midiClassicGmButton" << 3 << 1 << "MIDI CLASSIC -> GM";

    // Every receive-channel button, from a block where another one is checked
    // and from one where the same one is (a click always announces).
    const struct
    {
        const char *title;
        int com;
    } rows[] = {{Byte10Box, 10}, {Byte11Box, 11}};
    for (const auto &[title, com] : rows) {
        for (int id = 0; id <= 16; ++id) {
            // Picks a different starting button in the same row. Adding 5 modulo 17 never gives id
            // back and stays within 0..16: id 14 yields 19 % 17 = 2.
            const uint8_t other = uint8_t((id + 5) % 17);
            Setup from = com == 10 ? makeSetup(1, 0, 2, 2, other, 7) : makeSetup(1, 0, 2, 2, 7, other);
            QTest::addRow("%s: %s", title, qPrintable(rxLabel(id)))
                << from << QString::fromLatin1(title) << rxLabel(id) << com << id << QString();
            // Here the clicked button is checked already, and the receive rows still have to
            // announce. The port pairs behave differently, see checkedPortButtonAgain().
            Setup same = com == 10 ? makeSetup(1, 0, 2, 2, uint8_t(id), 7) : makeSetup(1, 0, 2, 2, 7, uint8_t(id));
            QTest::addRow("%s: %s again", title, qPrintable(rxLabel(id)))
                << same << QString::fromLatin1(title) << rxLabel(id) << com << id << QString();
        }
    }

    // Every port button, from a block where its pair shows nothing (OFF), so
    // that the click checks it. The three hidden pairs answer as well.
    const char *const ports[4] = {"USB DEVICE 1", "USB DEVICE 2", "USB HOST", "MIDI CLASSIC"};
    for (int port = 0; port < 4; ++port) {
        Setup off = makeSetup(1, 2, 1, 2, 3, 4);
        // 255 leaves this pair unchecked while the other three keep a valid assignment. Starting
        // from 1, a GM click would change no state and the port slot would stay silent.
        off[port] = 255;
        QTest::addRow("%s Keyboard from OFF", ports[port])
            << off << QString() << KeyboardButtons[port] << port << 2
            << QStringLiteral("%1 -> KEYB").arg(QLatin1String(ports[port]));
        QTest::addRow("%s GM from OFF", ports[port])
            << off << QString() << GmButtons[port] << port << 1
            << QStringLiteral("%1 -> GM").arg(QLatin1String(ports[port]));
        // Starts with neither button checked, like OFF, but from another stored byte, so the write
        // is seen to replace 0 as well as 255.
        Setup sys = off;
        sys[port] = 0;
        QTest::addRow("%s GM from SYS", ports[port])
            << sys << QString() << GmButtons[port] << port << 1
            << QStringLiteral("%1 -> GM").arg(QLatin1String(ports[port]));
    }
}

void TestPreferencesDialog::buttons()
{
    QFETCH(Setup, setup);
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(int, com);
    QFETCH(int, value);
    QFETCH(QString, logLine);

    loadSetup(setup);
    PreferencesDialog dialog;
    // An empty box title marks a port button, found by object name; otherwise the label is looked
    // up within the titled box.
    QAbstractButton *target = box.isEmpty() ? named(dialog, button) : rxButton(dialog, box, button);
    QVERIFY(target);
    QSignalSpy spy(&dialog, &PreferencesDialog::setupVariation);
    gLog.clear();

    // click() needs an enabled button but not a visible one, so it also reaches the pairs in the
    // hidden boxes and works with the dialog never shown.
    target->click();

    QCOMPARE(emitted(spy), (Emitted{{com, value}}));
    // Only the addressed byte may differ from the starting block. For "All" in the first receive
    // row, byte 10 becomes 16 and the other bytes must come back as loaded.
    Setup expected = setup;
    expected[com] = uint8_t(value);
    QCOMPARE(currentSetup(), expected);
    QVERIFY(target->isChecked());
    QCOMPARE(portLogLines(), logLine.isEmpty() ? QStringList() : QStringList{logLine});
}

void TestPreferencesDialog::switchingPortAssignment_data()
{
    QTest::addColumn<uint8_t>("from");
    QTest::addColumn<QString>("click");   // "K" or "G"
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("KEYB to GM") << uint8_t(2) << "G" << 1 << "MIDI CLASSIC -> GM";
    QTest::newRow("GM to KEYB") << uint8_t(1) << "K" << 2 << "MIDI CLASSIC -> KEYB";
}

void TestPreferencesDialog::switchingPortAssignment()
{
    QFETCH(uint8_t, from);
    QFETCH(QString, click);
    QFETCH(int, value);
    QFETCH(QString, logLine);

    loadSetup(makeSetup(1, 0, 2, from, 0, 0));
    PreferencesDialog dialog;
    dialog.show();
    // A mouse event goes through the widget on screen, so unlike the click() calls elsewhere this
    // test needs an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Index 3 is the 5-pin pair, the only port box that is not hidden and so the only one a user
    // can click.
    QRadioButton *target = named(dialog, click == "K" ? KeyboardButtons[3] : GmButtons[3]);
    QSignalSpy spy(&dialog, &PreferencesDialog::setupVariation);
    gLog.clear();

    // A real click on the visible 5-pin MIDI box; the button that goes off
    // announces nothing.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));

    QCOMPARE(emitted(spy), (Emitted{{3, value}}));
    QCOMPARE(gPrograms.setup.portAssign[3], uint8_t(value));
    QCOMPARE(checkedPair(dialog, 3), click);
    QCOMPARE(portLogLines(), QStringList{logLine});
}

void TestPreferencesDialog::checkedPortButtonAgain()
{
    // Byte 3 is 1, so GM is checked from the start.
    loadSetup(makeSetup(1, 0, 2, 1, 0, 0));
    PreferencesDialog dialog;
    QSignalSpy spy(&dialog, &PreferencesDialog::setupVariation);
    gLog.clear();
    // An exclusive group keeps its checked button checked, so this click changes no state and must
    // neither store, log nor announce.
    named(dialog, GmButtons[3])->click();
    QCOMPARE(spy.size(), 0);
    QCOMPARE(portLogLines(), QStringList());
    QCOMPARE(currentSetup(), makeSetup(1, 0, 2, 1, 0, 0));
    QCOMPARE(checkedPair(dialog, 3), QStringLiteral("G"));
}

// ------------------------------------------------------------------ zoom

void TestPreferencesDialog::zoom_data()
{
    // The choice differs from the shown item in each row, because setting a combo box to its
    // current index signals no change.
    QTest::addColumn<QString>("stored");    // empty: not stored
    QTest::addColumn<QString>("shown");     // empty: no current item
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("written");

    QTest::newRow("not stored shows 100%") << QString() << "100%" << "150%" << "1.5";
    // Matching goes by number and not by text: "1.0" finds the 100% item, though choosing that
    // item writes "1".
    QTest::newRow("1.0 shows 100%") << "1.0" << "100%" << "125%" << "1.25";
    QTest::newRow("1.5 shows 150%, 100% writes 1") << "1.5" << "150%" << "100%" << "1";
    QTest::newRow("1.75 shows 175%") << "1.75" << "175%" << "200%" << "2";
    QTest::newRow("2 shows 200%") << "2" << "200%" << "175%" << "1.75";
    // 1.3 lies between 125% and 150% and is not rounded to either. The choice that follows shows
    // that the box still works from having no current item.
    QTest::newRow("1.3 shows nothing") << "1.3" << QString() << "100%" << "1";
    QTest::newRow("text shows nothing") << "large" << QString() << "200%" << "2";
}

void TestPreferencesDialog::zoom()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, choose);
    QFETCH(QString, written);

    if (!stored.isEmpty())
        ZorSettings::setScale(stored);
    const QMap<QString, QVariant> before = settingsSnapshot();

    PreferencesDialog dialog;
    auto *zoom = dialog.findChild<QComboBox *>(QStringLiteral("zoomComboBox"));
    QVERIFY(zoom);
    if (shown.isEmpty())
        QCOMPARE(zoom->currentIndex(), -1);
    else
        QCOMPARE(zoom->currentText(), shown);
    // Building the dialog sets the current item in code, and this must not write the scale back.
    QCOMPARE(settingsSnapshot(), before);

    QSignalSpy spy(&dialog, &PreferencesDialog::setupVariation);
    zoom->setCurrentIndex(zoom->findText(choose));
    QCOMPARE(ZorSettings::scale(), written);
    // init() emptied the settings, so one key means that the choice created or replaced the scale
    // entry and stored nothing beside it.
    QCOMPARE(PrivateSettings::editor().allKeys().size(), 1);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(currentSetup(), makeSetup(1, 0, 2, 2, 0, 0));
}

// --------------------------------------------------------- public slots

void TestPreferencesDialog::updateSlotsShowTheBlockQuietly()
{
    loadSetup(makeSetup(1, 2, 1, 2, 3, 4));
    PreferencesDialog dialog;
    QSignalSpy spy(&dialog, &PreferencesDialog::setupVariation);

    // The block changes behind the dialog's back.
    const Setup changed = makeSetup(2, 0, 255, 1, 16, 17);
    loadSetup(changed);
    gLog.clear();
    // Going from 1, 2, 1, 2 to 2, 0, 255, 1 covers both kinds of change: pairs 0 and 3 switch
    // buttons, pairs 1 and 2 lose their check mark.
    dialog.updatePortAssign();
    dialog.updateUsbHostRxChannels();
    dialog.updateMidiClassicRxChannels();

    QCOMPARE(checkedPair(dialog, 0), QStringLiteral("K"));
    // Clearing is the delicate case, as an exclusive Qt group refuses to uncheck its checked
    // button. The click at the end shows that the pair still reacts afterwards.
    QCOMPARE(checkedPair(dialog, 1), QString());
    QCOMPARE(checkedPair(dialog, 2), QString());
    QCOMPARE(checkedPair(dialog, 3), QStringLiteral("G"));
    QCOMPARE(checkedRx(dialog, QLatin1String(Byte10Box)), QStringLiteral("All"));
    // 17 checks nothing: the row keeps what it showed.
    QCOMPARE(checkedRx(dialog, QLatin1String(Byte11Box)), QStringLiteral("5"));

    QCOMPARE(spy.size(), 0);
    QCOMPARE(portLogLines(), QStringList());
    QCOMPARE(currentSetup(), changed);

    // The pairs still work after being cleared.
    named(dialog, GmButtons[1])->click();
    // The list holds this click alone, which also confirms that the three update slots had emitted
    // nothing.
    QCOMPARE(emitted(spy), (Emitted{{1, 1}}));
}

// ------------------------------------------------------- to the module

void TestPreferencesDialog::framesToTheModule_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("payload");

    // After the leading 15 come com and value as the dialog emits them: 03 01 is byte 3 set to 1,
    // and 0a 10 in the next row is byte 10 set to 16.
    QTest::newRow("GM under 5-pin MIDI") << QString() << "midiClassicGmButton" << QByteArray::fromHex("150301");
    QTest::newRow("All in 5-pi Midi Rx Channel")
        << QString::fromLatin1(Byte10Box) << "All" << QByteArray::fromHex("150a10");
    QTest::newRow("3 in Usb Host Rx Channel")
        << QString::fromLatin1(Byte11Box) << "3" << QByteArray::fromHex("150b02");
}

void TestPreferencesDialog::framesToTheModule()
{
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QByteArray, payload);

    // Declared before the rig and the link so that it outlives both.
    ScopedLinkTime time(20);
    ModuleRig rig;
    QMidiUtils link;
    QVERIFY(rig.attach(link));

    loadSetup(makeSetup(1, 0, 2, 2, 0, 0));
    PreferencesDialog dialog;
    // Connected before the click, since a signal is not replayed to a receiver that joins later.
    connect(&dialog, &PreferencesDialog::setupVariation, &link, &QMidiUtils::sendSetupVariation);
    QAbstractButton *target = box.isEmpty() ? named(dialog, button) : rxButton(dialog, box, button);
    QVERIFY(target);
    target->click();

    // The frame need not have arrived when click() returns, so this runs the event loop until it
    // has. Requiring exactly one command also makes index 0 valid below.
    QTRY_COMPARE(rig.module().commands().size(), 1);
    QCOMPARE(int(rig.module().commands()[0].code), 0x21);
    QCOMPARE(rig.module().commands()[0].payload.toHex(' '), payload.toHex(' '));
}

void TestPreferencesDialog::twoOpeningsInTurn()
{
    // As the main window opens it: a new dialog each time, its parent the
    // window, run through the prompts, never deleted.
    QWidget window;
    ScriptedPrompts prompts;
    Emitted sent;
    auto open = [&](const char *clickName) {
        // The window owns each dialog and deletes it at the end of the test, so both are still
        // there to be inspected after they have closed.
        auto *dialog = new PreferencesDialog(&window);
        connect(dialog, &PreferencesDialog::setupVariation, &window,
                [&](uint8_t com, uint8_t value) { sent << qMakePair(int(com), int(value)); });
        // The answer must be queued before runDialog() asks for it. It stands in for the user: it
        // clicks the named button, accepts, and hands back the dialog's result.
        prompts.dialogAnswers.enqueue([&, clickName](QDialog *d) {
            named(*d, QLatin1String(clickName))->click();
            d->accept();
            return int(d->result());
        });
        return prompts.runDialog(dialog);
    };

    loadSetup(makeSetup(1, 0, 2, 2, 0, 0));
    QCOMPARE(open("midiClassicGmButton"), int(QDialog::Accepted));
    // Proves that the second dialog reads the block afresh: the first click stored 1, so it opens
    // on GM and the Keyboard click is a change. Had it opened on Keyboard, the click would
    // announce nothing and {3, 2} would be missing.
    QCOMPARE(open("midiClassicKeyboardButton"), int(QDialog::Accepted));

    QCOMPARE(sent, (Emitted{{3, 1}, {3, 2}}));
    QCOMPARE(gPrograms.setup.portAssign[3], uint8_t(2));
    // Children are listed in order of creation, so index 0 is the first opening and index 1 the
    // second.
    const QList<PreferencesDialog *> dialogs =
        window.findChildren<PreferencesDialog *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(dialogs.size(), 2);
    // The second one opened on what the first had stored.
    QCOMPARE(checkedPair(*dialogs[0], 3), QStringLiteral("G"));
    // The first dialog still shows G although byte 3 is now 2: a dialog does not follow changes
    // made through another one.
    QCOMPARE(checkedPair(*dialogs[1], 3), QStringLiteral("K"));
    QCOMPARE(prompts.summary(), (QStringList{"dialog|PreferencesDialog|Preferences",
                                             "dialog|PreferencesDialog|Preferences"}));
}

// Supplies main() with an application object and runs the slots. The moc output has to be included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
