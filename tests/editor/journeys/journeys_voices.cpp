// Journeys: the voices of the parts, chosen in the voice chooser with the
// mouse and the keys; the effects of the program (an effect type, the insert
// slots, the chorus and reverb presets) chosen in the lists of the effects
// pages; the GM menu, which the window does not offer.
//
// The chooser is a window of its own whose buttons X does not know: the
// journey program, started as "chooser-places <width> <height>", builds the
// same chooser at the size the editor shows it, on the same display and in
// the editor's style, and prints where its buttons are.

#include <QtTest>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bankimages.h"
#include "journeyharness.h"
#include "programs.h"
#include "startup.h"
#include "voicedialog.h"
#include "wavetable.h"

namespace {
constexpr int CurrentProgram = 17;  // the module's program at the start
const char *const Descriptor = ":/WaveTableVoicesDescriptor5916.txt";

// A voice of the built-in catalogue as its descriptor lists it: the family
// decides the list, the place in the list is the order of the lines; names
// are cut at 14 bytes; drum sets go to family 12 with bank 0.
struct CatalogueVoice
{
    QString name;
    int bank = 0;
    int pch = 0;
};

QList<QList<CatalogueVoice>> builtInCatalogue()
{
    QList<QList<CatalogueVoice>> families(13);
    QFile file(QString::fromLatin1(Descriptor));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return families;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const QList<QByteArray> fields = line.split(',');
        CatalogueVoice v;
        int family = -1;
        if (line.startsWith('$') && fields.size() >= 22) {
            family = fields[3].trimmed().toInt();
            v.bank = fields[1].trimmed().toInt();
            v.pch = fields[2].trimmed().toInt();
            v.name = QString::fromUtf8(fields.mid(21).join(',').simplified().left(14));
            if (family >= 12)
                continue;
        } else if (line.startsWith('!') && fields.size() >= 6) {
            family = 12;
            v.pch = fields[2].trimmed().toInt();
            v.name = QString::fromUtf8(fields.mid(5).join(',').simplified().left(14));
        } else {
            continue;
        }
        families[family].append(v);
    }
    return families;
}

// The keys that pick item `row` of an open list: the first, then down.
QStringList row(int n)
{
    QStringList keys{QStringLiteral("Home")};
    for (int i = 0; i < n; ++i)
        keys.append(QStringLiteral("Down"));
    return keys;
}

QByteArray hex2(int v)
{
    return QByteArray::number(v & 0xFF, 16).rightJustified(2, '0');
}

// The module's log line of a frame.
QByteArray commandLine(int code, const QList<int> &payload)
{
    QByteArray hex;
    for (int b : payload)
        hex += hex2(b);
    return "command " + QByteArray::number(code, 16) + ' ' + QByteArray::number(payload.size()) + ' ' + hex;
}

// ComVoiceChange [part, family, voice, bank, pch].
QByteArray voiceChange(int part, int family, int voice, const CatalogueVoice &v)
{
    return commandLine(0x20, {part, family, voice, v.bank, v.pch});
}

// ComVariation [code, 0xFF (all voices), value].
QByteArray variation(int code, int value)
{
    return commandLine(0x21, {code, 0xFF, value});
}

// --- The chooser's places -------------------------------------------------

// "place <name> <x> <y> <w> <h>" relative to the chooser: "family<i>" and
// "voice<i>" for the buttons in sight (the voices of family 0 of the
// built-in catalogue shown) and "ok".
int printChooserPlaces(int argc, char **argv)
{
    QApplication app(argc, argv);
    setupApplicationStyle();
    QFile file(QString::fromLatin1(Descriptor));
    if (argc < 4 || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 2;
    auto voices = std::make_unique<TGmWavetable>();
    parseVoiceDescriptor(&file, voices.get(), 0);
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    addSoundbankVoicesToWavetable(voices.get());
    initFamilyNames();

    VoiceDialog chooser(nullptr, 0, 0, 0, true);
    chooser.resize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    chooser.show();
    QCoreApplication::processEvents();

    auto say = [&chooser](const QString &name, QWidget *w) {
        const QPoint at = w->mapTo(&chooser, QPoint(0, 0));
        std::printf("place %s %d %d %d %d\n", qPrintable(name), at.x(), at.y(), w->width(), w->height());
    };
    // The buttons of a column wholly inside its scroll area's view.
    auto column = [&](const char *contents, const QString &prefix) {
        auto *inner = chooser.findChild<QWidget *>(QString::fromLatin1(contents));
        if (!inner)
            return;
        QWidget *view = inner->parentWidget();
        const QRect sight(view->mapTo(&chooser, QPoint(0, 0)), view->size());
        int i = 0;
        for (QPushButton *b : inner->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
            const QRect r(b->mapTo(&chooser, QPoint(0, 0)), b->size());
            if (b->isVisible() && sight.contains(r))
                say(prefix + QString::number(i), b);
            ++i;
        }
    };
    column("familyScrollAreaWidgetContents", QStringLiteral("family"));
    column("voiceScrollAreaWidgetContents", QStringLiteral("voice"));
    if (auto *box = chooser.findChild<QDialogButtonBox *>())
        say(QStringLiteral("ok"), box->button(QDialogButtonBox::Ok));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestVoicesJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void loadsTheBuiltInVoices();
    void choosesVoicesForTheParts();
    void choosesEffectTypesAndSlots();
    void choosesChorusAndReverbPresets();
    void gmMenuIsNotOffered();

private:
    // Opens the chooser of `part` with a click on its voice button; the
    // chooser's window, empty when none came.
    QByteArray openChooser(int part, QString *title);
    // Where the chooser's buttons are on the screen (see printChooserPlaces).
    bool findChooserPlaces(const QByteArray &chooser, QString *error);
    QString windowName(const QByteArray &window) const;
    // Waits until `window` is titled `title`; its last title after `ms`.
    QString waitForTitle(const QByteArray &window, const QString &title, int ms = 30000) const;
    // Lines of the module that start with "command ", `count` of them or
    // fewer after the deadline.
    QList<QByteArray> commands(int count, int ms = 30000);
    // The current program as the editor holds it: Programs > Save programs,
    // the file read back.
    QByteArray savedProgram(QString *error);
    // Clicks the list `name` on the page in front, presses `keys` in its
    // popup, then Return.
    bool pickFromList(const QString &name, const QStringList &keys, QString *error);
    // The module's memories (flash program area, program RAM) through its
    // dump-programs request; empty, with `error`, when none came.
    QByteArray dumpMemories(QString *error);
    // Reads the editor's log until `text` is in it after position `from`.
    bool waitForLog(qsizetype from, const QString &text, int ms = 30000);
    // Of the bank the module started with, byte `at` of the current program.
    int startByte(int at) const;

    JourneyEditor j;
    QList<QList<CatalogueVoice>> catalogue;
    QHash<QString, QRect> chooserPlaces;
    int saves = 0;
    QByteArray startBank;
};

void TestVoicesJourneys::initTestCase()
{
    catalogue = builtInCatalogue();
    QVERIFY2(catalogue[0].size() > 10 && catalogue[2].size() > 10 && catalogue[12].size() > 4,
             "the built-in catalogue cannot be read");
    QString error;
    QVERIFY2(j.start(&error), qPrintable(error));
    const QString connection = j.waitForStartupConnection();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));
    QFile bank(j.moduleBank);
    QVERIFY(bank.open(QIODevice::ReadOnly));
    startBank = bank.readAll();
    QCOMPARE(startBank.size(), 65536);
    QVERIFY(j.editorLog.contains(QStringLiteral("curr program 17")));
}

void TestVoicesJourneys::cleanupTestCase()
{
    j.stop();
}

void TestVoicesJourneys::cleanup()
{
    // Whatever went wrong, the next journey starts without a window in the
    // way: Escape to each one left.
    for (int i = 0; i < 5 && !j.waitForPopups(0).isEmpty(); ++i) {
        for (const QByteArray &w : j.waitForPopups(0))
            j.desktop.key(w, QStringLiteral("Escape"));
        j.waitForNoPopups(5000);
    }
}

int TestVoicesJourneys::startByte(int at) const
{
    return uint8_t(startBank.at(CurrentProgram * BankImages::ProgramSize + at));
}

QString TestVoicesJourneys::windowName(const QByteArray &window) const
{
    return QString::fromUtf8(j.desktop.xdotool({"getwindowname", QString::fromLatin1(window)}).trimmed());
}

QString TestVoicesJourneys::waitForTitle(const QByteArray &window, const QString &title, int ms) const
{
    QDeadlineTimer deadline(ms);
    QString now = windowName(window);
    while (now != title && !deadline.hasExpired()) {
        QTest::qWait(50);
        now = windowName(window);
    }
    return now;
}

QList<QByteArray> TestVoicesJourneys::commands(int count, int ms)
{
    QList<QByteArray> out;
    QDeadlineTimer deadline(ms);
    while (out.size() < count) {
        const QByteArray line = j.module.waitForLine("command ", int(qMax<qint64>(0, deadline.remainingTime())));
        if (line.isEmpty())
            break;
        out.append(line);
    }
    return out;
}

QByteArray TestVoicesJourneys::openChooser(int part, QString *title)
{
    const QString button = QStringLiteral("voice%1Button").arg(part + 1);
    if (!j.hasPlace(button) || !j.desktop.click(j.centre(button)))
        return QByteArray();
    const QByteArray chooser =
        j.desktop.waitForWindow(j.editor.processId(), QStringLiteral("Part %1: family [0-9]+ voice [0-9]+").arg(part));
    if (!chooser.isEmpty() && title)
        *title = windowName(chooser);
    return chooser;
}

bool TestVoicesJourneys::findChooserPlaces(const QByteArray &chooser, QString *error)
{
    const QRect window = j.desktop.geometry(chooser);
    QTemporaryDir config;
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), j.x.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("chooser-places"), QString::number(window.width()), QString::number(window.height())});
    if (!helper.waitForFinished(60000) || helper.exitCode() != 0) {
        *error = QStringLiteral("the chooser's places are not known: ") + QString::fromLocal8Bit(helper.readAllStandardError());
        return false;
    }
    chooserPlaces.clear();
    for (const QByteArray &line : helper.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 6 && w[0] == "place")
            chooserPlaces.insert(QString::fromLatin1(w[1]),
                                 QRect(w[2].toInt(), w[3].toInt(), w[4].toInt(), w[5].toInt()).translated(window.topLeft()));
    }
    if (!chooserPlaces.contains(QStringLiteral("ok")) || !chooserPlaces.contains(QStringLiteral("voice0"))) {
        *error = QStringLiteral("the chooser shows no voices or no OK");
        return false;
    }
    return true;
}

QByteArray TestVoicesJourneys::dumpMemories(QString *error)
{
    const QString dump = j.files.filePath(QStringLiteral("memories.bin"));
    QFile::remove(dump);
    j.module.request("dump-programs " + dump.toLocal8Bit());
    if (j.module.waitForLine("dumped", 30000).isEmpty()) {
        *error = QStringLiteral("no dump: ") + j.module.pending();
        return QByteArray();
    }
    QFile file(dump);
    if (!file.open(QIODevice::ReadOnly) || file.size() != 131072 + 65536) {
        *error = QStringLiteral("the dump is not there whole");
        return QByteArray();
    }
    return file.readAll();
}

bool TestVoicesJourneys::waitForLog(qsizetype from, const QString &text, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!j.editorLog.mid(from).contains(text)) {
        if (deadline.hasExpired() || j.editor.state() != QProcess::Running)
            return false;
        j.editor.waitForReadyRead(100);
        j.editorLog += QString::fromUtf8(j.editor.readAll());
    }
    return true;
}

QByteArray TestVoicesJourneys::savedProgram(QString *error)
{
    const qsizetype from = j.editorLog.size();
    const QString path = j.files.filePath(QStringLiteral("saved-%1.pre").arg(++saves));
    if (!j.chooseMenu(QStringLiteral("menuPrograms"), QStringLiteral("actionSaveProgramsToDisk"), error))
        return QByteArray();
    if (!j.answerFileDialog(QStringLiteral("Save Programs"), path)) {
        *error = QStringLiteral("no file dialog Save Programs");
        return QByteArray();
    }
    if (!waitForLog(from, QStringLiteral("file size: 65536"))) {
        *error = QStringLiteral("the programs were not saved: ") + j.editorLog.right(2000);
        return QByteArray();
    }
    if (!j.waitForNoPopups()) {
        *error = QStringLiteral("windows left after saving: ") + j.desktop.names(j.waitForPopups(0));
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != 65536) {
        *error = QStringLiteral("the saved bank is not there");
        return QByteArray();
    }
    return file.readAll().mid(CurrentProgram * BankImages::ProgramSize, BankImages::ProgramSize);
}

bool TestVoicesJourneys::pickFromList(const QString &name, const QStringList &moves, QString *error)
{
    if (!j.hasPlace(name)) {
        *error = name + QStringLiteral(" is not in sight");
        return false;
    }
    if (!j.waitForNoPopups()) {
        *error = QStringLiteral("windows in the way: ") + j.desktop.names(j.waitForPopups(0));
        return false;
    }
    if (!j.desktop.click(j.centre(name))) {
        *error = QStringLiteral("cannot click ") + name;
        return false;
    }
    const QList<QByteArray> popups = j.waitForPopups();
    if (popups.size() != 1) {
        *error = QStringLiteral("the list %1 did not open alone: %2").arg(name, j.desktop.names(popups));
        return false;
    }
    const QStringList keys = moves + QStringList{QStringLiteral("Return")};
    for (const QString &k : keys) {
        if (!j.desktop.key(k)) {
            *error = QStringLiteral("cannot press ") + k;
            return false;
        }
    }
    if (!j.waitForNoPopups()) {
        *error = QStringLiteral("the list %1 stayed open").arg(name);
        return false;
    }
    return true;
}

// Wavetable > Load factory: the editor's catalogue becomes the built-in one
// (the module's flash held no catalogue), and the new catalogue goes into
// the module's flash.
void TestVoicesJourneys::loadsTheBuiltInVoices()
{
    QString error;
    QVERIFY2(j.findPlaces(&error), qPrintable(error));
    j.module.takeLines("command ");
    QVERIFY2(j.chooseMenu(QStringLiteral("menuWavetable"), QStringLiteral("actionLoadWavetableFactory"), &error),
             qPrintable(error));
    // "Clear current Wavetable and load Factory Wavetable?": Yes.
    const QByteArray question = j.desktop.waitForWindow(j.editor.processId(), QStringLiteral("Reset Wavetable"));
    QVERIFY2(!question.isEmpty(), "no question Reset Wavetable");
    QVERIFY(j.desktop.key(question, QStringLiteral("Return")));

    // The editor writes the bank and the new catalogue into the module's
    // flash: after the erase, 131072 bytes in chunks of the module's packet
    // size (512), each ComCpData followed by ComStmFlashWrite [first sector,
    // sectors, chunk length (LE 16), offset (LE 32)] at the next offset.
    QByteArray sectors;
    for (int offset = 0; offset < 131072; offset += 512) {
        const QByteArray line = j.module.waitForLine("command 6 ", 120000);
        QVERIFY2(!line.isEmpty(), qPrintable(QStringLiteral("no write at %1: ").arg(offset) + j.module.pending()));
        const QByteArray payload = QByteArray::fromHex(line.split(' ').value(3));
        QCOMPARE(payload.size(), 8);
        if (sectors.isEmpty())
            sectors = payload.left(2);
        QCOMPARE(payload.left(2), sectors);
        QCOMPARE(qFromLittleEndian<quint16>(payload.constData() + 2), quint16(512));
        QCOMPARE(qFromLittleEndian<quint32>(payload.constData() + 4), quint32(offset));
    }
    const QList<QByteArray> chunks = j.module.takeLines("command 3 ");
    QCOMPARE(chunks.size(), 256);
    for (const QByteArray &chunk : chunks)
        QVERIFY2(chunk.startsWith("command 3 512 "), chunk.constData());
    QVERIFY2(j.waitForNoPopups(60000), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QCOMPARE(j.editor.state(), QProcess::Running);
    const QByteArray memories = dumpMemories(&error);
    QVERIFY2(!memories.isEmpty(), qPrintable(error));
    const QByteArray flashCatalogue = memories.mid(65536, 65536);

    // Per family the voices in the order of the descriptor, with name,
    // family, place, bank and program change (drum sets: bank 0); the bank
    // before them as it was.
    QCOMPARE(memories.left(65536), startBank);
    constexpr int FamilySize = 5034, NameSize = 12, VoiceSize = 20;
    for (int f = 0; f < 13; ++f) {
        QCOMPARE(BankImages::voiceCount(flashCatalogue, f), int(catalogue[f].size()));
        for (int i = 0; i < catalogue[f].size(); ++i) {
            const int at = f * FamilySize + NameSize + i * VoiceSize;
            QCOMPARE(QString::fromUtf8(BankImages::voiceName(flashCatalogue, f, i)), catalogue[f][i].name);
            // (A drum set's line has no family column.)
            if (f < 12)
                QCOMPARE(int(uint8_t(flashCatalogue[at + 15])), f);
            const QList<int> record{uint8_t(flashCatalogue[at + 16]), uint8_t(flashCatalogue[at + 17]),
                                    uint8_t(flashCatalogue[at + 18])};
            QCOMPARE(record, (QList<int>{i, catalogue[f][i].bank, catalogue[f][i].pch}));
        }
    }
}

void TestVoicesJourneys::choosesVoicesForTheParts()
{
    QString error;
    QVERIFY2(j.findPlaces(&error), qPrintable(error));
    j.module.takeLines("command ");
    const qsizetype logFrom = j.editorLog.size();

    // The chooser of part 1 opens on the part's voice of the module's
    // program: bytes 23 and 24 (family, voice), counted from 1.
    QString title;
    QByteArray chooser = openChooser(1, &title);
    QVERIFY2(!chooser.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QCOMPARE(title, QStringLiteral("Part 1: family %1 voice %2").arg(startByte(23) + 1).arg(startByte(24) + 1));
    QVERIFY2(findChooserPlaces(chooser, &error), qPrintable(error));
    for (const char *button : {"family0", "family2", "family11", "voice1", "voice2", "voice3"})
        QVERIFY2(chooserPlaces.contains(QLatin1String(button)), button);

    // Family 2 (Organ), its fourth voice: one voice change for part 1.
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("family2")).center()));
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("voice3")).center()));
    QCOMPARE(waitForTitle(chooser, QStringLiteral("Part 1: family 3 voice 4")), QStringLiteral("Part 1: family 3 voice 4"));
    QList<QByteArray> sent = commands(1);
    QCOMPARE(sent, QList<QByteArray>{voiceChange(1, 2, 3, catalogue[2][3])});

    // Down: the next voice of the column, sent at once; Up goes back.
    QVERIFY(j.desktop.key(QStringLiteral("Down")));
    QCOMPARE(waitForTitle(chooser, QStringLiteral("Part 1: family 3 voice 5")), QStringLiteral("Part 1: family 3 voice 5"));
    QVERIFY(j.desktop.key(QStringLiteral("Down")));
    QCOMPARE(waitForTitle(chooser, QStringLiteral("Part 1: family 3 voice 6")), QStringLiteral("Part 1: family 3 voice 6"));
    QVERIFY(j.desktop.key(QStringLiteral("Up")));
    QCOMPARE(waitForTitle(chooser, QStringLiteral("Part 1: family 3 voice 5")), QStringLiteral("Part 1: family 3 voice 5"));
    sent = commands(3);
    QCOMPARE(sent, (QList<QByteArray>{voiceChange(1, 2, 4, catalogue[2][4]), voiceChange(1, 2, 5, catalogue[2][5]),
                                      voiceChange(1, 2, 4, catalogue[2][4])}));

    // OK closes the chooser; nothing more goes.
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("ok")).center()));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // The editor logged what it sent.
    for (int voice : {3, 4, 5, 4}) {
        const QString logged = QStringLiteral("family: 2\nnum: %1\nbank: %2\npch: %3\n")
                                   .arg(voice).arg(catalogue[2][voice].bank).arg(catalogue[2][voice].pch);
        QVERIFY2(waitForLog(logFrom, logged), qPrintable(j.editorLog.mid(logFrom)));
    }

    // Part 0: the first piano, chosen with the mouse; the chooser closed
    // with Escape, as a user closes a window without OK.
    chooser = openChooser(0, &title);
    QVERIFY2(!chooser.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QCOMPARE(title, QStringLiteral("Part 0: family %1 voice %2").arg(startByte(19) + 1).arg(startByte(20) + 1));
    QVERIFY2(findChooserPlaces(chooser, &error), qPrintable(error));
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("family0")).center()));
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("voice1")).center()));
    QCOMPARE(waitForTitle(chooser, QStringLiteral("Part 0: family 1 voice 2")), QStringLiteral("Part 0: family 1 voice 2"));
    QCOMPARE(commands(1), QList<QByteArray>{voiceChange(0, 0, 1, catalogue[0][1])});
    QVERIFY(j.desktop.key(chooser, QStringLiteral("Escape")));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // Part 2: a drum set. The family with the keys: a click on Bass-FX, Down
    // to the drum sets (choosing a family sends nothing); the third drum set
    // with the mouse (bank 0); OK.
    chooser = openChooser(2, &title);
    QVERIFY2(!chooser.isEmpty(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QVERIFY2(findChooserPlaces(chooser, &error), qPrintable(error));
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("family11")).center()));
    QVERIFY(j.desktop.key(QStringLiteral("Down")));
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("voice2")).center()));
    QCOMPARE(waitForTitle(chooser, QStringLiteral("Part 2: family 13 voice 3")), QStringLiteral("Part 2: family 13 voice 3"));
    QCOMPARE(commands(1), QList<QByteArray>{voiceChange(2, 12, 2, catalogue[12][2])});
    QVERIFY(j.desktop.click(chooserPlaces.value(QStringLiteral("ok")).center()));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));

    // The window keeps what was chosen: the choosers open again on the
    // voices chosen, and the program saved holds them with their bank and
    // program change (bytes 19..30).
    chooser = openChooser(1, &title);
    QVERIFY(!chooser.isEmpty());
    QCOMPARE(title, QStringLiteral("Part 1: family 3 voice 5"));
    QVERIFY(j.desktop.key(chooser, QStringLiteral("Escape")));
    QVERIFY(j.waitForNoPopups());
    chooser = openChooser(0, &title);
    QVERIFY(!chooser.isEmpty());
    QCOMPARE(title, QStringLiteral("Part 0: family 1 voice 2"));
    QVERIFY(j.desktop.key(chooser, QStringLiteral("Escape")));
    QVERIFY(j.waitForNoPopups());
    chooser = openChooser(2, &title);
    QVERIFY(!chooser.isEmpty());
    QCOMPARE(title, QStringLiteral("Part 2: family 13 voice 3"));
    QVERIFY(j.desktop.key(chooser, QStringLiteral("Escape")));
    QVERIFY(j.waitForNoPopups());

    const QByteArray program = savedProgram(&error);
    QVERIFY2(!program.isEmpty(), qPrintable(error));
    QList<int> voices;
    for (int i = 19; i <= 30; ++i)
        voices.append(uint8_t(program.at(i)));
    QCOMPARE(voices, (QList<int>{0, 1, catalogue[0][1].bank, catalogue[0][1].pch, 2, 4, catalogue[2][4].bank,
                                 catalogue[2][4].pch, 12, 2, 0, catalogue[12][2].pch}));

    // Opening, closing and saving sent nothing.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

// On the Insert page: the first slot from the list (the compressor and the
// distorsor), the second slot, and the type of the modulation effect. A
// slot's choice switches off the slot's other effects that are on, in the
// order of the list, then switches on the chosen one when it is off.
void TestVoicesJourneys::choosesEffectTypesAndSlots()
{
    QString error;
    QVERIFY2(j.showPage(QStringLiteral("effectsTab"), &error), qPrintable(error));
    j.module.takeLines("command ");

    // The on flags of the slots' effects: byte and code.
    struct Flag { int byte; int code; };
    const Flag compressor{302, 22}, distorsor{313, 28}, modulation{352, 40}, wah{375, 54}, tremolo{390, 63};
    QHash<int, int> on;  // the flags as the program holds them
    for (const Flag &f : {compressor, distorsor, modulation, wah, tremolo})
        on.insert(f.byte, startByte(f.byte));
    auto switchTo = [&on](const QList<Flag> &slot, int choice) {
        QList<QByteArray> frames;
        for (int i = 0; i < slot.size(); ++i) {
            if (i != choice && on.value(slot[i].byte) != 0) {
                on[slot[i].byte] = 0;
                frames.append(variation(slot[i].code, 0));
            }
        }
        if (on.value(slot[choice].byte) == 0) {
            on[slot[choice].byte] = 1;
            frames.append(variation(slot[choice].code, 1));
        }
        return frames;
    };
    const QList<Flag> slot1{compressor, distorsor};
    const QList<Flag> slot2{modulation, wah, tremolo};

    // The modulation's type: "Flanger", the third item (code 41).
    QVERIFY2(startByte(353) != 2, "the program has the flanger already");
    QVERIFY2(pickFromList(QStringLiteral("modTypeComboBox"), row(2), &error), qPrintable(error));
    QCOMPARE(commands(1), QList<QByteArray>{variation(41, 2)});

    // Slot 1: "Distorsor", then "Compressor".
    QList<QByteArray> expected = switchTo(slot1, 1);
    QVERIFY2(!expected.isEmpty(), "the first choice changes nothing");
    QVERIFY2(pickFromList(QStringLiteral("insertSlot1ComboBox"), row(1), &error), qPrintable(error));
    QCOMPARE(commands(expected.size()), expected);
    expected = switchTo(slot1, 0);
    QVERIFY2(pickFromList(QStringLiteral("insertSlot1ComboBox"), row(0), &error), qPrintable(error));
    QCOMPARE(commands(expected.size()), expected);

    // Slot 2: "Tremolo".
    QVERIFY2(startByte(416) >> 4 != 2, "slot 2 holds the tremolo already");
    expected = switchTo(slot2, 2);
    QVERIFY2(pickFromList(QStringLiteral("insertSlot2ComboBox"), row(2), &error), qPrintable(error));
    QCOMPARE(commands(expected.size()), expected);

    // The slot list shows the tremolo: one step up is "Wah wah", which
    // switches the tremolo off and the wah on.
    expected = switchTo(slot2, 1);
    QVERIFY2(pickFromList(QStringLiteral("insertSlot2ComboBox"), {QStringLiteral("Up")}, &error), qPrintable(error));
    QCOMPARE(commands(expected.size()), expected);

    // The program as the editor holds it: the slots (byte 416: slot 1 low,
    // slot 2 high), the flags and the type.
    const QByteArray program = savedProgram(&error);
    QVERIFY2(!program.isEmpty(), qPrintable(error));
    QCOMPARE(int(uint8_t(program.at(416))), (1 << 4) | 0);
    QCOMPARE(int(uint8_t(program.at(353))), 2);
    for (const Flag &f : {compressor, distorsor, modulation, wah, tremolo})
        QCOMPARE(int(uint8_t(program.at(f.byte))), on.value(f.byte));
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

// On the Chorus/Reverb page (developer mode shows the preset lists): a reverb
// type, then a reverb and a chorus preset, each preset sending its values.
void TestVoicesJourneys::choosesChorusAndReverbPresets()
{
    QString error;
    QVERIFY2(j.showPage(QStringLiteral("chorusReverbTab"), &error), qPrintable(error));
    QVERIFY2(j.hasPlace(QStringLiteral("reverbPresetComboBox")) && j.hasPlace(QStringLiteral("chorusPresetComboBox")),
             "the preset lists are not in sight");
    j.module.takeLines("command ");

    // The reverb type "Plate" (code 94).
    QVERIFY2(startByte(440) != 5, "the program has the plate already");
    QVERIFY2(pickFromList(QStringLiteral("reverbTypeComboBox"), row(5), &error), qPrintable(error));
    QCOMPARE(commands(1), QList<QByteArray>{variation(94, 5)});

    // "Theatre": the preset's bytes from 437 on; sent are size, high damp,
    // type, pre-LP, pre-HP, shelf gain, shelf frequency, time, feedback,
    // pre-delay and level.
    const QList<int> theatre{1, 2, 64, 4, 0, 0, 64, 64, 64, 90, 0, 90, 114, 0, 0, 0};
    const QList<QPair<int, int>> reverbSent{{89, 438}, {90, 439}, {94, 440}, {98, 442}, {93, 443}, {91, 444},
                                            {92, 445}, {95, 446}, {96, 447}, {97, 448}, {99, 449}};
    QList<QByteArray> expected;
    for (const auto &sent : reverbSent)
        expected.append(variation(sent.first, theatre[sent.second - 437]));
    QVERIFY2(pickFromList(QStringLiteral("reverbPresetComboBox"), row(2), &error), qPrintable(error));
    QCOMPARE(commands(expected.size()), expected);

    // The type list shows the preset's type, "Hall 2": one step down is
    // "Plate" again.
    QVERIFY2(pickFromList(QStringLiteral("reverbTypeComboBox"), {QStringLiteral("Down")}, &error), qPrintable(error));
    QCOMPARE(commands(1), QList<QByteArray>{variation(94, 5)});

    // "Chorus 8": the bytes from 421 on; sent are codes 101..108 with wave ..
    // level.
    const QList<int> chorus8{1, 2, 7, 64, 20, 0, 50, 32, 64, 0, 0, 0, 0, 0, 0, 0};
    expected.clear();
    for (int code = 101; code <= 108; ++code)
        expected.append(variation(code, chorus8[code - 100]));
    QVERIFY2(pickFromList(QStringLiteral("chorusPresetComboBox"), row(7), &error), qPrintable(error));
    QCOMPARE(commands(expected.size()), expected);

    // The program as the editor holds it: both blocks, the reverb's type the
    // plate chosen last.
    const QByteArray program = savedProgram(&error);
    QVERIFY2(!program.isEmpty(), qPrintable(error));
    QList<int> reverb, chorus;
    for (int i = 0; i < 16; ++i) {
        reverb.append(uint8_t(program.at(437 + i)));
        chorus.append(uint8_t(program.at(421 + i)));
    }
    QList<int> theatrePlate = theatre;
    theatrePlate[3] = 5;
    QCOMPARE(reverb, theatrePlate);
    QCOMPARE(chorus, chorus8);
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

// The GM channel editor (windows/gmform) has no way in: the window takes the
// GM menu out of its menu bar. A user sees the other menus only.
void TestVoicesJourneys::gmMenuIsNotOffered()
{
    QString error;
    QVERIFY2(j.findPlaces(&error), qPrintable(error));
    for (const char *menu : {"menu:menuFile", "menu:menuPrograms", "menu:menuWavetable", "menu:menuDebug"})
        QVERIFY2(j.hasPlace(QLatin1String(menu)), menu);
    QVERIFY(!j.hasPlace(QStringLiteral("menu:menuGM")));
}

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "chooser-places")
        return printChooserPlaces(argc, argv);
    QCoreApplication app(argc, argv);
    TestVoicesJourneys journeys;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&journeys, argc, argv);
}

#include "journeys_voices.moc"
