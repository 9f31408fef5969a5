// Journeys: maintenance from the menus. A sound bank installed from its file
// and removed again (Soundbanks menu); an application image written through
// the module's programming mode, the countdown in real seconds, and the
// editor connected again (Setup menu). After each the module's log and
// memories are checked against what the window shows.

#include <QtTest>

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>

#include "journeyharness.h"
#include "testimages.h"
#include "testsoundbanks.h"
#include "wavetable.h"

namespace {

// Where the module keeps what the journeys change (its memories' layout).
constexpr uint32_t SoundbankDirAddress = 0x40000;
constexpr int SoundbankDirSize = 16 * 28;
constexpr uint32_t SoundbankPage = 0x1000;
constexpr uint32_t ApplicationAddress = 0x08080000;
// The module's packets (the harness starts it with 512).
constexpr int PacketSize = 512;
constexpr int ProgramImageSize = 131072;
// Program 17, where the harness's module stands.
const QByteArray LoadCurrentProgram = "command 21 3 141111";

// The module's log of commands in short words, as the in-process tests write
// it: "start@<payload hex>" (DSP-flash write start), "data:<bytes>", "next",
// "end", "readstart@<payload hex>", "read:<payload hex>", and a store of the
// controller flash (an erase, then staged and committed chunks) as "store".
QString describe(const QList<QByteArray> &lines)
{
    QStringList out;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> w = line.split(' ');
        const QByteArray code = w.value(1);
        const QString payload = QString::fromLatin1(w.value(3));
        if (code == "9")
            out << QStringLiteral("start@") + payload;
        else if (code == "a")
            out << QStringLiteral("data:") + QString::fromLatin1(w.value(2));
        else if (code == "c")
            out << QStringLiteral("next");
        else if (code == "b")
            out << QStringLiteral("end");
        else if (code == "e")
            out << QStringLiteral("readstart@") + payload;
        else if (code == "28")
            out << QStringLiteral("read:") + payload;
        else if (code == "5")
            out << QStringLiteral("erase");
        else if (code == "3")
            out << QStringLiteral("stage");
        else if (code == "6")
            out << QStringLiteral("commit");
        else
            out << QStringLiteral("?") + QString::fromLatin1(line);
    }
    return out.join(QLatin1Char(' ')).replace(QRegularExpression(QStringLiteral("erase( stage commit)+")),
                                              QStringLiteral("store"));
}

const QString DirectoryRead = QStringLiteral("readstart@00000400 read:c0010000 end");

QByteArray hex32(uint32_t value)
{
    QByteArray b(4, '\0');
    qToLittleEndian(value, b.data());
    return b.toHex();
}

QByteArray hex16(uint16_t value)
{
    QByteArray b(2, '\0');
    qToLittleEndian(value, b.data());
    return b.toHex();
}

// The voices of a catalogue image as "family:name:bank:pch:sbk", for names
// that begin with `prefix`.
QStringList voicesOf(const QByteArray &catalogue, const QByteArray &prefix)
{
    QStringList out;
    if (catalogue.size() < int(sizeof(TGmWavetable)))
        return {QStringLiteral("short catalogue")};
    TGmWavetable w;
    std::memcpy(&w, catalogue.constData(), sizeof w);
    for (int f = 0; f < GM_FAMILIES; ++f) {
        for (int v = 0; v < std::min<int>(w.families[f].count, GM_VOICES_PER_FAMILY); ++v) {
            const TGmVoice &voice = w.families[f].voices[v];
            const QByteArray name(voice.name, int(qstrnlen(voice.name, GM_VOICE_NAME_SIZE)));
            if (name.startsWith(prefix))
                out << QStringLiteral("%1:%2:%3:%4:%5")
                           .arg(f)
                           .arg(QString::fromUtf8(name))
                           .arg(voice.bank)
                           .arg(voice.pch)
                           .arg(voice.sbk);
        }
    }
    return out;
}

} // namespace

class TestMaintenanceJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void installsAndRemovesASoundbank();
    void writesAnApplicationAndReconnects();

private:
    // The next `count` commands the module logs, in order; fewer when they
    // do not come within `ms` each.
    QList<QByteArray> commands(int count, int ms = 60000);
    // What the module writes into a file of the journey's own on the
    // request `request` (the file's path first, then `arguments`).
    QByteArray dumped(const QByteArray &request, const QByteArray &arguments = QByteArray());
    // A range of the module's memories: "dump-dsp" or "dump-flash".
    QByteArray dump(const QByteArray &request, uint32_t address, uint32_t size);
    // The module's program area (bank and catalogue) and program RAM.
    QByteArray dumpPrograms();
    // Selects the bank `name` in the directory view as a user does (its name
    // typed into the view's column of names) and chooses Soundbanks > Remove:
    // the title of the box that came, which is `box`. With the bank in the
    // view a question names it; else the factory bank stays selected and a
    // warning refuses to remove that.
    QString chooseRemoval(const QString &name, QByteArray *box);
    // Presses `key` in the next box titled `title` that is not one of
    // `known`; false when none came.
    bool answerBox(const QString &title, const QString &key, const QList<QByteArray> &known = {});

    std::unique_ptr<JourneyEditor> j;
    int dumps = 0;
};

void TestMaintenanceJourneys::initTestCase()
{
    QString error;
    QString connection;
    // A JACK client of the editor whose thread did not start in time (on a
    // busy machine) carries nothing: the editor is started again.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        j = std::make_unique<JourneyEditor>();
        QVERIFY2(j->start(&error), qPrintable(error));
        connection = j->waitForStartupConnection();
        if (connection.isEmpty())
            break;
        j->waitForEditorLine(QStringLiteral("\n-- no such line --"), 3000);
        if (!j->editorLog.contains(QStringLiteral("Start thread error")) || attempt == 3)
            break;
        qWarning("the editor's JACK client did not start: the editor is started again");
        j->stop();
    }
    if (!connection.isEmpty()) {
        // What the editor said and shows, for the failure message.
        j->waitForEditorLine(QStringLiteral("\n-- no such line --"), 3000);
        QFAIL(qPrintable(connection + QStringLiteral("\nmodule: ") + j->module.pending()
                         + QStringLiteral("\nwindows: ") + j->desktop.names(j->desktop.windowsOf(j->editor.processId()))
                         + QStringLiteral("\neditor: ") + j->editorLog.right(6000)
                         + QStringLiteral("\njackd: ") + j->jackServer().output().right(3000)));
    }
    QVERIFY2(j->findPlaces(&error), qPrintable(error));
}

void TestMaintenanceJourneys::cleanupTestCase()
{
    if (j)
        j->stop();
}

QList<QByteArray> TestMaintenanceJourneys::commands(int count, int ms)
{
    QList<QByteArray> out;
    while (out.size() < count) {
        const QByteArray line = j->module.waitForLine("command ", ms);
        if (line.isEmpty())
            break;
        out.append(line);
    }
    return out;
}

QByteArray TestMaintenanceJourneys::dumped(const QByteArray &request, const QByteArray &arguments)
{
    const QString path = j->files.filePath(QStringLiteral("dump%1.bin").arg(++dumps));
    j->module.request(request + ' ' + path.toLocal8Bit() + arguments);
    if (j->module.waitForLine("dumped", 30000).isEmpty())
        return QByteArray();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray TestMaintenanceJourneys::dump(const QByteArray &request, uint32_t address, uint32_t size)
{
    return dumped(request, ' ' + QByteArray::number(address) + ' ' + QByteArray::number(size));
}

QByteArray TestMaintenanceJourneys::dumpPrograms()
{
    return dumped("dump-programs");
}

QString TestMaintenanceJourneys::chooseRemoval(const QString &name, QByteArray *box)
{
    // A click on the first row's name (just below the header of the column
    // "Name"), then the name typed: the view goes to the row it begins.
    const QRect names = j->place(QStringLiteral("soundbankTreeView:column1"));
    if (names.isEmpty())
        return QStringLiteral("no column of names in sight");
    if (!j->desktop.click(QPoint(names.left() + 10, names.bottom() + 5)) || !j->desktop.type(name))
        return QStringLiteral("cannot select in the directory");
    QString error;
    if (!j->chooseMenu(QStringLiteral("menuSoundbanks"), QStringLiteral("actionRemoveSoundbank"), &error))
        return error;
    *box = j->desktop.waitForWindow(j->editor.processId(), QStringLiteral("(Remove Soundbank|Warning)"), {}, 60000);
    if (box->isEmpty())
        return QStringLiteral("no box");
    return j->desktop.names({*box});
}

bool TestMaintenanceJourneys::answerBox(const QString &title, const QString &key, const QList<QByteArray> &known)
{
    const QByteArray box = j->desktop.waitForWindow(j->editor.processId(), title, known, 60000);
    return !box.isEmpty() && j->desktop.key(box, key);
}

void TestMaintenanceJourneys::installsAndRemovesASoundbank()
{
    QVERIFY(!j->mainWindow.isEmpty());
    QString error;
    QVERIFY2(j->showPage(QStringLiteral("soundbankTab"), &error), qPrintable(error));
    QVERIFY2(j->hasPlace(QStringLiteral("soundbankTreeView")), "the directory is not in sight");

    // At first the module holds its factory bank alone, and so does the view:
    // the bank's name finds no row, and the removal is refused.
    QByteArray box;
    QCOMPARE(chooseRemoval(QStringLiteral("Journey Bank"), &box), QStringLiteral("Warning"));
    QVERIFY(j->desktop.key(box, QStringLiteral("Return")));
    QVERIFY2(j->waitForNoPopups(), qPrintable(j->desktop.names(j->waitForPopups(0))));
    const QByteArray directoryBefore = dump("dump-dsp", SoundbankDirAddress, SoundbankDirSize);
    QCOMPARE(directoryBefore.size(), SoundbankDirSize);
    QCOMPARE(directoryBefore.mid(28 + 12, 16), QByteArray(16, '\0'));

    // A bank of 140000 bytes: four chunks fill the first 128 KB block, the
    // next-block command, then the rest.
    const TestSoundbank bank("Journey Bank", 140000,
                             TestSoundbank::voiceLine(20, 1, 0, "J Piano") + TestSoundbank::voiceLine(20, 2, 5, "J Str")
                                 + TestSoundbank::drumLine(0, 40, "J Kit"),
                             31);
    const QString path = j->files.filePath(QStringLiteral("journey.sbk"));
    QVERIFY(bank.write(path));
    QVERIFY2(j->module.takeLines("command ").isEmpty(), qPrintable(j->module.pending()));

    // Soundbanks > Add, the file dialog answered with the file.
    QVERIFY2(j->chooseMenu(QStringLiteral("menuSoundbanks"), QStringLiteral("actionAddSoundbank"), &error),
             qPrintable(error));
    QVERIFY2(j->answerFileDialog(QStringLiteral("Load Soundbank"), path), "no file dialog");

    // The image to address 0, the programs' flash image stored with the new
    // catalogue (an erase, 256 chunks of 512 bytes), the directory read back.
    const int storeLines = 1 + 2 * ProgramImageSize / PacketSize;
    const QList<QByteArray> installed = commands(8 + storeLines + 3);
    QCOMPARE(describe(installed),
             QStringLiteral("start@00000000 data:32768 data:32768 data:32768 data:32768 next data:8928 end store ")
                 + DirectoryRead);
    QCOMPARE(installed.first(), QByteArray("command 9 4 00000000"));
    // Every chunk carries the image from where the last one ended.
    qint64 at = 0;
    for (const QByteArray &line : installed.mid(1, 6)) {
        if (line.startsWith("command c "))
            continue;
        const QList<QByteArray> w = line.split(' ');
        QCOMPARE(w.value(3), bank.imageBytes(at, 64).toHex());
        at += w.value(2).toInt();
    }
    QCOMPARE(at, qint64(140000));

    // No box: the progress window goes, the window is the user's again.
    QVERIFY2(j->waitForNoPopups(60000), qPrintable(j->desktop.names(j->waitForPopups(0))));

    // The module holds the bank: its name in entry 1, its image where the
    // entry says; the catalogue it keeps has the bank's voices as bank 1.
    const QByteArray directory = dump("dump-dsp", SoundbankDirAddress, SoundbankDirSize);
    QCOMPARE(directory.size(), SoundbankDirSize);
    QCOMPARE(directory.left(28), directoryBefore.left(28));
    QCOMPARE(directory.mid(28 + 12, 16), QByteArray("Journey Bank").leftJustified(16, '\0'));
    QCOMPARE(directory.mid(2 * 28), QByteArray(SoundbankDirSize - 2 * 28, '\0'));
    const uint32_t page = qFromLittleEndian<uint16_t>(directory.constData() + 28 + 6);
    QVERIFY(page != 0);
    QCOMPARE(dump("dump-dsp", page * SoundbankPage, 140000), bank.image());
    const QByteArray programs = dumpPrograms();
    QCOMPARE(programs.size(), ProgramImageSize + 65536);
    QCOMPARE(voicesOf(programs.mid(65536), "J "),
             QStringList({"0:J Piano:20:1:1", "5:J Str:20:2:1", "12:J Kit:0:40:1"}));
    // The bank itself went back unchanged, in the chunks the module logged.
    QFile moduleBank(j->moduleBank);
    QVERIFY(moduleBank.open(QIODevice::ReadOnly));
    QCOMPARE(programs.left(65536), moduleBank.readAll());
    const QList<QByteArray> store = installed.mid(8, storeLines);
    QCOMPARE(store.first(), QByteArray("command 5 2 0501"));
    for (int i = 0; i < ProgramImageSize / PacketSize; ++i) {
        QCOMPARE(store.at(1 + 2 * i), "command 3 512 " + programs.mid(i * PacketSize, 64).toHex());
        QCOMPARE(store.at(2 + 2 * i), "command 6 8 0501" + hex16(PacketSize) + hex32(uint32_t(i * PacketSize)));
    }

    // Soundbanks > Reload reads the same directory and says so.
    QVERIFY2(j->chooseMenu(QStringLiteral("menuSoundbanks"), QStringLiteral("actionGetDirectory"), &error),
             qPrintable(error));
    QCOMPARE(describe(commands(3)), DirectoryRead);
    QVERIFY2(answerBox(QStringLiteral("Info"), QStringLiteral("Return")), "no box after the reload");
    QVERIFY2(j->waitForNoPopups(), qPrintable(j->desktop.names(j->waitForPopups(0))));

    // The window's directory shows the bank: its name finds its row, and
    // Soundbanks > Remove asks before removing it; Yes.
    QVERIFY2(j->module.takeLines("command ").isEmpty(), qPrintable(j->module.pending()));
    QCOMPARE(chooseRemoval(QStringLiteral("Journey Bank"), &box), QStringLiteral("Remove Soundbank"));
    QVERIFY(j->desktop.key(box, QStringLiteral("y")));
    const QByteArray progress = j->desktop.waitForWindow(j->editor.processId(), QStringLiteral("Info"));
    QVERIFY2(!progress.isEmpty(), "no progress window");

    // Bank 1 removed, the catalogue stored without its voices, the directory
    // read back, the current program loaded again.
    const QList<QByteArray> removed = commands(2 + storeLines + 3 + 1);
    QCOMPARE(describe(removed.mid(0, removed.size() - 1)),
             QStringLiteral("start@01000000 end store ") + DirectoryRead);
    QCOMPARE(removed.first(), QByteArray("command 9 4 01000000"));
    QCOMPARE(removed.last(), LoadCurrentProgram);

    // The box says it went well; Return closes it.
    QVERIFY2(answerBox(QStringLiteral("Info"), QStringLiteral("Return"), {progress}), "no box after the removal");
    QVERIFY2(j->waitForNoPopups(), qPrintable(j->desktop.names(j->waitForPopups(0))));

    // The module: entry 1 free again, the image erased, the voices gone from
    // its catalogue, which it got in the chunks it logged.
    const QByteArray after = dump("dump-dsp", SoundbankDirAddress, SoundbankDirSize);
    QCOMPARE(after, directoryBefore);
    QCOMPARE(dump("dump-dsp", page * SoundbankPage, 140000), QByteArray(140000, char(0xFF)));
    const QByteArray programsAfter = dumpPrograms();
    QCOMPARE(programsAfter.size(), ProgramImageSize + 65536);
    QCOMPARE(voicesOf(programsAfter.mid(65536), "J "), QStringList());
    QCOMPARE(programsAfter.left(65536), programs.left(65536));
    for (int i = 0; i < ProgramImageSize / PacketSize; ++i)
        QCOMPARE(removed.at(3 + 2 * i), "command 3 512 " + programsAfter.mid(i * PacketSize, 64).toHex());

    // The window's directory: the bank's name finds no row again.
    QCOMPARE(chooseRemoval(QStringLiteral("Journey Bank"), &box), QStringLiteral("Warning"));
    QVERIFY(j->desktop.key(box, QStringLiteral("Return")));
    QVERIFY2(j->waitForNoPopups(), qPrintable(j->desktop.names(j->waitForPopups(0))));
    QVERIFY2(j->module.takeLines("command ").isEmpty(), qPrintable(j->module.pending()));
    QCOMPARE(j->editor.state(), QProcess::Running);
}

void TestMaintenanceJourneys::writesAnApplicationAndReconnects()
{
    QVERIFY(!j->mainWindow.isEmpty());
    QString error;
    const int imageSize = 20000;
    const QByteArray image = TestImages::controllerImage(TestImages::Controller::Application, imageSize, 41);
    const QString path = j->files.filePath(QStringLiteral("application.bin"));
    QVERIFY(TestImages::writeFile(path, image));
    QVERIFY2(j->module.takeLines("command ").isEmpty(), qPrintable(j->module.pending()));

    // Setup > Update Application; the warning answered Yes, the file dialog
    // with the image.
    QVERIFY2(j->chooseMenu(QStringLiteral("menuSetup"), QStringLiteral("actionUpdateApplication"), &error),
             qPrintable(error));
    QVERIFY2(answerBox(QStringLiteral("Critical component update"), QStringLiteral("y")), "no question");
    QVERIFY2(j->answerFileDialog(QStringLiteral("Load Application file"), path), "no file dialog");
    // The progress window stays up from here to the connection after the
    // countdown.
    const QByteArray progress = j->desktop.waitForWindow(j->editor.processId(), QStringLiteral("Info"));
    QVERIFY2(!progress.isEmpty(), "no progress window");

    // Programming mode: the module restarts into its loader.
    QCOMPARE(j->module.waitForLine("command ", 30000), QByteArray("command 1 1 a5"));
    QVERIFY2(!j->module.waitForLine("ready loader", 30000).isEmpty(), qPrintable(j->module.pending()));

    // The port chooser: the loader's ports, typed into each list.
    const QByteArray chooser = j->desktop.waitForWindow(j->editor.processId(), QStringLiteral("Choose Midi Device"), {},
                                                       60000);
    QVERIFY2(!chooser.isEmpty(), "no port chooser");
    QVERIFY(j->desktop.key(chooser, QStringLiteral("Home")));
    QVERIFY(j->desktop.type(QStringLiteral("J-RIG")));
    QVERIFY(j->desktop.key(QStringLiteral("Tab")));
    QVERIFY(j->desktop.type(QStringLiteral("J-RIG")));
    QVERIFY(j->desktop.key(QStringLiteral("Return")));

    // The loader is identified, its application area erased and written in
    // chunks of 512 bytes, and the module leaves programming mode.
    const int chunks = (imageSize + PacketSize - 1) / PacketSize;
    const QList<QByteArray> written = commands(2 + 2 * chunks + 1);
    QCOMPARE(written.size(), 2 + 2 * chunks + 1);
    QCOMPARE(written.at(0), QByteArray("command 2 0 "));
    QCOMPARE(written.at(1), QByteArray("command 5 2 0804"));
    for (int i = 0; i < chunks; ++i) {
        const int length = std::min(PacketSize, imageSize - i * PacketSize);
        QCOMPARE(written.at(2 + 2 * i), "command 3 " + QByteArray::number(length) + ' '
                                            + image.mid(i * PacketSize, 64).toHex());
        QCOMPARE(written.at(3 + 2 * i),
                 "command 6 8 0804" + hex16(uint16_t(length)) + hex32(uint32_t(i * PacketSize)));
    }
    QCOMPARE(written.last(), QByteArray("command 1 1 a7"));
    QElapsedTimer countdown;
    countdown.start();
    QVERIFY2(!j->module.waitForLine("ready application", 30000).isEmpty(), qPrintable(j->module.pending()));

    // The countdown runs its fifteen seconds and more (it counts 15 to 0 a
    // second a step, and connects a second after the last); then the editor
    // connects to the application again, and a box says so.
    const QString connection = j->connectionMismatch();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));
    QVERIFY2(countdown.elapsed() >= 12000, qPrintable(QString::number(countdown.elapsed())));
    QVERIFY2(j->waitForEditorLine(QStringLiteral("gSerialString \"ZR00012345\""), 60000), qPrintable(j->editorLog));
    QVERIFY2(answerBox(QStringLiteral("Info"), QStringLiteral("Return"), {progress}), "no box after the connection");
    QVERIFY2(j->waitForNoPopups(30000), qPrintable(j->desktop.names(j->waitForPopups(0))));

    // The module keeps the application.
    QCOMPARE(dump("dump-flash", ApplicationAddress, imageSize), image);

    // The window is usable: a dial turned with the wheel sends its frame.
    QVERIFY2(j->showPage(QStringLiteral("editTab"), &error), qPrintable(error));
    QVERIFY2(j->hasPlace(QStringLiteral("volDial1")), "volDial1 is not in sight");
    QVERIFY2(j->module.takeLines("command ").isEmpty(), qPrintable(j->module.pending()));
    QVERIFY(j->desktop.moveTo(j->centre(QStringLiteral("volDial1"))));
    QVERIFY(j->desktop.button(5));
    const QByteArray turned = j->module.waitForLine("command ", 30000);
    QVERIFY2(turned.startsWith("command 21 3 0100"), turned.constData());
    QVERIFY2(j->module.takeLines("command ").isEmpty(), qPrintable(j->module.pending()));
    QCOMPARE(j->editor.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestMaintenanceJourneys)
#include "journeys_maintenance.moc"
