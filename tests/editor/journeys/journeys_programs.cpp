// Journeys: the program list (programs picked with the mouse, the list
// scrolled with the wheel), and the window following what the module reports
// from its own MIDI inputs (program changes, control changes).
//
// What the window shows is read as a user reads it: the program name field
// copied to the clipboard, a dial's value by the frame one wheel step on it
// sends.

#include <QtTest>

#include <QFile>

#include "journeyharness.h"

namespace {

// The record layout of a bank: 128 programs of 511 bytes, each starting with
// its 16 name bytes (UTF-8, padded with zero bytes), then the three parts'
// on flags.
constexpr int ProgramSize = 511;
constexpr int NameBytes = 16;
constexpr int PartOn = 16;
constexpr int BankSize = 65536;
// dump-programs: the flash's program area, then the program RAM.
constexpr int FlashProgramArea = 131072;

// The name of program `n` in a bank image: its name bytes up to the first
// zero byte.
QString nameInBank(const QByteArray &bank, int n)
{
    const QByteArray raw = bank.mid(n * ProgramSize, NameBytes);
    const int end = raw.indexOf('\0');
    return QString::fromUtf8(end < 0 ? raw : raw.left(end));
}

QByteArray hexByte(int value)
{
    return QByteArray::number(value, 16).rightJustified(2, '0');
}

// What the module logs for the editor's load of program `n`: ComVariation
// [VarLoadProgram, n, n].
QByteArray loadFrame(int n)
{
    return "command 21 3 14" + hexByte(n) + hexByte(n);
}

// What the module logs for part `part`'s volume set to `value`: ComVariation
// [volume, part, value].
QByteArray volumeFrame(int part, int value)
{
    return "command 21 3 01" + hexByte(part) + hexByte(value);
}

} // namespace

class TestProgramJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void picksProgramsFromTheList();
    void followsProgramChangesOfTheModule_data();
    void followsProgramChangesOfTheModule();
    void followsControlChangesOfTheModule_data();
    void followsControlChangesOfTheModule();

private:
    // The text of the program name field, copied as a user copies it: first
    // its first character alone (so that what was on the clipboard before
    // cannot pass for the copy), then the whole field. Empty, with `error`
    // saying why, when the clipboard did not follow.
    QString shownName(QString *error);
    // The pointer to `at`; a click of the left button there.
    bool moveTo(QPoint at);
    bool click(QPoint at);
    // Presses the keys `names` one after the other in the main window.
    bool keys(const QStringList &names);
    // Reads the editor's log until `text` comes after the first `from`
    // characters; false after `ms`.
    bool waitForEditorLineAfter(qsizetype from, const QString &text, int ms = 30000);
    // The module's memories as dump-programs writes them; empty on failure.
    QByteArray dumpPrograms();
    // The place of program `n`'s button on the screen with the list at its
    // start or at its end (and the window's own scroll area at its top);
    // empty when the button is not in sight there.
    QRect programButton(int n, bool atEnd) const;
    // Wheel steps over the program list, down (button 5) or up (button 4),
    // as many as it takes from one end to the other; then the window's own
    // scroll area back to its top.
    bool scrollProgramList(int button);
    // Clicks at `at`, where program `n`'s button is: one load frame of it to
    // the module, its name in the name field.
    void pick(QPoint at, int n);

    JourneyEditor j;
    QByteArray bank;
    int shownProgram = -1;
    bool partsOn = false;  // the shown program's three parts are on
};

void TestProgramJourneys::initTestCase()
{
    QString error;
    QVERIFY2(j.start(&error), qPrintable(error));
    QFile file(j.moduleBank);
    QVERIFY(file.open(QIODevice::ReadOnly));
    bank = file.readAll();
    QCOMPARE(bank.size(), BankSize);

    const QString connection = j.waitForStartupConnection();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));
    QVERIFY(j.editorLog.contains(QStringLiteral("curr program 17")));
    QVERIFY2(j.findPlaces(&error), qPrintable(error));
    for (const char *name : {"programLineEdit", "programsScrollArea", "programsScrollAreaWidgetContents", "scrollArea",
                             "program0", "program1", "volDial1", "volDial2", "volDial3"})
        QVERIFY2(j.hasPlace(QString::fromLatin1(name)), name);

    // The window starts on the module's program.
    const QString shown = shownName(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(shown, nameInBank(bank, 17));
    shownProgram = 17;
}

void TestProgramJourneys::cleanupTestCase()
{
    j.stop();
}

void TestProgramJourneys::init()
{
    QVERIFY(!j.mainWindow.isEmpty());
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    j.module.takeLines("command ");
}

void TestProgramJourneys::cleanup()
{
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

QString TestProgramJourneys::shownName(QString *error)
{
    const auto copied = [this](auto done) {
        QDeadlineTimer deadline(30000);
        for (;;) {
            const QString text = j.clipboard();
            if (done(text) || deadline.hasExpired())
                return text;
            QTest::qWait(100);
        }
    };
    if (!click(j.centre(QStringLiteral("programLineEdit")))
        || !keys({QStringLiteral("Home"), QStringLiteral("shift+Right"), QStringLiteral("ctrl+c")})) {
        *error = QStringLiteral("xdotool failed");
        return QString();
    }
    const QString first = copied([](const QString &text) { return text.size() == 1; });
    if (first.size() != 1) {
        *error = QStringLiteral("the first character did not reach the clipboard: \"%1\"").arg(first);
        return QString();
    }
    if (!keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")})) {
        *error = QStringLiteral("xdotool failed");
        return QString();
    }
    // Every name of the bank is longer than one character.
    const QString whole = copied([](const QString &text) { return text.size() != 1; });
    if (whole.size() == 1)
        *error = QStringLiteral("the whole name did not reach the clipboard");
    return whole;
}

bool TestProgramJourneys::moveTo(QPoint at)
{
    // xdotool's move waits for the pointer to move: to where it is already,
    // it waits in vain for seconds.
    bool ok = false;
    const QByteArray where = j.desktop.xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}, &ok);
    if (ok && where.contains("X=" + QByteArray::number(at.x()) + "\n")
        && where.contains("Y=" + QByteArray::number(at.y()) + "\n"))
        return true;
    return j.desktop.moveTo(at);
}

bool TestProgramJourneys::click(QPoint at)
{
    return moveTo(at) && j.desktop.button(1);
}

bool TestProgramJourneys::keys(const QStringList &names)
{
    // The window is given the focus only when it has not got it: asking
    // for it again waits in vain for the focus to come.
    bool ok = false;
    const QByteArray focused = j.desktop.xdotool({QStringLiteral("getwindowfocus")}, &ok).trimmed();
    if (!ok || focused != j.mainWindow) {
        if (!j.desktop.key(j.mainWindow, names.first()))
            return false;
    } else if (!j.desktop.key(names.first())) {
        return false;
    }
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (!j.desktop.key(names.at(i)))
            return false;
    }
    return true;
}

bool TestProgramJourneys::waitForEditorLineAfter(qsizetype from, const QString &text, int ms)
{
    // What the process has read already comes first: waiting for more
    // output alone would miss a line that is in its buffer.
    QDeadlineTimer deadline(ms);
    for (;;) {
        j.editorLog += QString::fromUtf8(j.editor.readAll());
        if (j.editorLog.indexOf(text, from) >= 0)
            return true;
        if (deadline.hasExpired() || j.editor.state() == QProcess::NotRunning)
            return false;
        j.editor.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
    }
}

QByteArray TestProgramJourneys::dumpPrograms()
{
    const QString path = j.files.filePath(QStringLiteral("dump.bin"));
    QFile::remove(path);
    j.module.request("dump-programs " + path.toLocal8Bit());
    if (j.module.waitForLine("dumped", 30000).isEmpty())
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QRect TestProgramJourneys::programButton(int n, bool atEnd) const
{
    // The buttons follow each other at one pitch from program 0 down. At the
    // end of the list the bottom of the contents meets the bottom of the
    // list's viewport, which lies inside the list's frame; at the start the
    // top of the contents is the top of the viewport.
    const QRect area = j.place(QStringLiteral("programsScrollArea"));
    const QRect contents = j.place(QStringLiteral("programsScrollAreaWidgetContents"));
    const QRect first = j.place(QStringLiteral("program0"));
    const int pitch = j.place(QStringLiteral("program1")).top() - first.top();
    const int frame = contents.top() - area.top();
    const int viewportHeight = area.height() - 2 * frame;
    const QRect button = first.translated(0, n * pitch - (atEnd ? contents.height() - viewportHeight : 0));
    // In sight: inside the list's viewport, and above the bottom of the
    // window's own scroll area (the list is taller than the window shows;
    // 20 pixels kept for that area's horizontal scroll bar).
    const int bottom = qMin(contents.top() + viewportHeight, j.place(QStringLiteral("scrollArea")).bottom() - 20);
    return button.top() >= contents.top() && button.bottom() < bottom ? button : QRect();
}

bool TestProgramJourneys::scrollProgramList(int button)
{
    // A step moves the list by a line at least, and a line is no less than
    // the space a button takes: a step per button and more is enough. Steps
    // beyond the end of the list move the window's own scroll area; steps
    // on its vertical scroll bar take it back to the top.
    const QRect window = j.place(QStringLiteral("scrollArea"));
    bool list = false, top = false;
    if (!moveTo(j.place(QStringLiteral("programsScrollArea")).center()))
        return false;
    j.desktop.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("140"),
                       QStringLiteral("--delay"), QStringLiteral("5"), QString::number(button)},
                      &list);
    if (!moveTo(QPoint(window.right() - 5, window.center().y())))
        return false;
    j.desktop.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"),
                       QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("4")},
                      &top);
    return list && top;
}

void TestProgramJourneys::pick(QPoint at, int n)
{
    QVERIFY(click(at));
    // Exactly one load frame for the program, and the window shows it.
    const QByteArray line = j.module.waitForLine("command ", 30000);
    QVERIFY2(!line.isEmpty(), qPrintable(j.module.pending()));
    QCOMPARE(line, loadFrame(n));
    QString error;
    const QString shown = shownName(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(shown, nameInBank(bank, n));
    shownProgram = n;
}

void TestProgramJourneys::picksProgramsFromTheList()
{
    QString error;
    // The programs in sight at first, from the top of the list; those in
    // sight at the end of the list.
    QList<int> atStart, atEnd;
    for (int n = 0; n < 128; ++n) {
        if (!programButton(n, false).isEmpty())
            atStart.append(n);
        if (!programButton(n, true).isEmpty())
            atEnd.append(n);
    }
    QVERIFY2(atStart.size() >= 4 && atStart.first() == 0, qPrintable(QString::number(atStart.size())));
    QVERIFY2(atEnd.size() >= 3 && atEnd.first() > atStart.last(), qPrintable(QString::number(atEnd.size())));

    // Two programs in sight.
    for (int n : {2, int(atStart.last())}) {
        pick(programButton(n, false).center(), n);
        if (QTest::currentTestFailed())
            return;
    }

    // The wheel over the list down to its end, where programs come into
    // sight that were not at first.
    QVERIFY(scrollProgramList(5));
    for (int n : {int(atEnd.last()), int(atEnd.at(atEnd.size() / 2)), int(atEnd.first())}) {
        pick(programButton(n, true).center(), n);
        if (QTest::currentTestFailed())
            return;
    }

    // Back up to the top: program 0 where it was at first.
    QVERIFY(scrollProgramList(4));
    pick(programButton(0, false).center(), 0);
    if (QTest::currentTestFailed())
        return;

    // Nothing else went to the module.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));

    // Loading a program leaves the module's memories as they were: the bank
    // in the flash and in the program RAM, the shown name among them.
    const QByteArray dump = dumpPrograms();
    QCOMPARE(dump.size(), FlashProgramArea + BankSize);
    QVERIFY(dump.left(BankSize) == bank);
    QVERIFY(dump.mid(FlashProgramArea) == bank);
    QCOMPARE(nameInBank(dump.mid(FlashProgramArea), shownProgram), shownName(&error));
}

void TestProgramJourneys::followsProgramChangesOfTheModule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("program");
    QTest::addColumn<bool>("selects");

    // Channel 1 selects programs; channels 2..12 and the organ's (13) are
    // not the window's to follow; 14..16 change a part's voice and leave the
    // program; a program beyond the bank selects nothing. The rows run in
    // order on the one window.
    QTest::newRow("channel 1 selects") << 0xC0 << 5 << true;
    QTest::newRow("channel 1, a program not in sight") << 0xC0 << 100 << true;
    QTest::newRow("channel 2 ignored") << 0xC1 << 9 << false;
    QTest::newRow("channel 12 ignored") << 0xCB << 9 << false;
    QTest::newRow("organ channel ignored") << 0xCC << 9 << false;
    QTest::newRow("part channel keeps the program") << 0xCD << 9 << false;
    QTest::newRow("channel 1, program 0") << 0xC0 << 0 << true;
    QTest::newRow("channel 1, the last program") << 0xC0 << 127 << true;
    QTest::newRow("channel 1, beyond the bank") << 0xC0 << 0xC8 << false;
    QTest::newRow("channel 1 again") << 0xC0 << 42 << true;
}

void TestProgramJourneys::followsProgramChangesOfTheModule()
{
    QFETCH(int, status);
    QFETCH(int, program);
    QFETCH(bool, selects);
    QVERIFY(shownProgram >= 0);

    const qsizetype mark = j.editorLog.size();
    j.module.request(QStringLiteral("program-change %1 %2").arg(status).arg(program).toLatin1());
    QVERIFY2(!j.module.waitForLine("sent 41 2", 30000).isEmpty(), qPrintable(j.module.pending()));
    // The window has taken the report once it logged it.
    const QString logged = QStringLiteral("onProgramChangeNotify - channel: %1 command: %2 pch: %3")
                               .arg(status & 0x0F)
                               .arg(status & 0xF0)
                               .arg(program);
    QVERIFY2(waitForEditorLineAfter(mark, logged), qPrintable(j.editorLog.mid(mark)));

    const int expected = selects ? program : shownProgram;
    QString error;
    const QString shown = shownName(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(shown, nameInBank(bank, expected));
    shownProgram = expected;

    // The window sent nothing back.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
}

void TestProgramJourneys::followsControlChangesOfTheModule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("controller");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("after");  // the three part volumes shown afterwards

    // Controller 7 on channels 1..12 sets the volume of all three parts, on
    // 14..16 that of one part; on the organ's channel (13) the organ's, and
    // other controllers leave the volumes. The rows run in order on the one
    // window.
    QTest::newRow("channel 1, all parts") << 0xB0 << 7 << 50 << QList<int>{50, 50, 50};
    QTest::newRow("channel 14, part 1") << 0xBD << 7 << 90 << QList<int>{90, 50, 50};
    QTest::newRow("channel 16, part 3") << 0xBF << 7 << 3 << QList<int>{90, 50, 3};
    QTest::newRow("channel 15, part 2 at the top") << 0xBE << 7 << 127 << QList<int>{90, 127, 3};
    QTest::newRow("organ channel leaves the parts") << 0xBC << 7 << 20 << QList<int>{90, 127, 3};
    QTest::newRow("pan leaves the volumes") << 0xB0 << 10 << 77 << QList<int>{90, 127, 3};
    QTest::newRow("channel 12, all parts at zero") << 0xBB << 7 << 0 << QList<int>{0, 0, 0};
}

void TestProgramJourneys::followsControlChangesOfTheModule()
{
    QFETCH(int, status);
    QFETCH(int, controller);
    QFETCH(int, value);
    QFETCH(QList<int>, after);
    QString error;

    if (!partsOn) {
        // A program whose three parts are on (their dials take the wheel),
        // chosen as the module chooses one.
        int program = 1;
        while (program < 128 && !(bank[program * ProgramSize + PartOn] && bank[program * ProgramSize + PartOn + 1]
                                  && bank[program * ProgramSize + PartOn + 2]))
            ++program;
        QVERIFY(program < 128);
        const qsizetype mark = j.editorLog.size();
        j.module.request(QStringLiteral("program-change 192 %1").arg(program).toLatin1());
        const QString logged = QStringLiteral("onProgramChangeNotify - channel: 0 command: 192 pch: %1").arg(program);
        QVERIFY2(waitForEditorLineAfter(mark, logged), qPrintable(j.editorLog.mid(mark)));
        const QString shown = shownName(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shown, nameInBank(bank, program));
        shownProgram = program;
        partsOn = true;
    }

    const qsizetype mark = j.editorLog.size();
    j.module.request(QStringLiteral("control-change %1 %2 %3").arg(status).arg(controller).arg(value).toLatin1());
    QVERIFY2(!j.module.waitForLine("sent 42 3", 30000).isEmpty(), qPrintable(j.module.pending()));
    const QString logged = QStringLiteral("channel %1\ncc %2\nvalue %3\n").arg(status & 0x0F).arg(controller).arg(value);
    QVERIFY2(waitForEditorLineAfter(mark, logged), qPrintable(j.editorLog.mid(mark)));
    // Nothing went back for the report itself.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));

    // Each part's dial shows its volume: one wheel step away from it sends
    // the volume next to it, one step back the volume again.
    for (int part = 0; part < 3; ++part) {
        const int shown = after.at(part);
        QVERIFY(moveTo(j.centre(QStringLiteral("volDial%1").arg(part + 1))));
        const bool up = shown < 127;
        QVERIFY(j.desktop.button(up ? 4 : 5));
        QVERIFY(j.desktop.button(up ? 5 : 4));
        const QByteArray away = j.module.waitForLine("command ", 30000);
        const QByteArray back = j.module.waitForLine("command ", 30000);
        QVERIFY2(!away.isEmpty() && !back.isEmpty(), qPrintable(j.module.pending()));
        QCOMPARE(away, volumeFrame(part, up ? shown + 1 : shown - 1));
        QCOMPARE(back, volumeFrame(part, shown));
    }
    // Nothing else went to the module; the program is still the one shown.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QCOMPARE(shownName(&error), nameInBank(bank, shownProgram));
}

QTEST_GUILESS_MAIN(TestProgramJourneys)
#include "journeys_programs.moc"
