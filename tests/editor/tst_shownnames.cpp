// Names from the bank, the catalogue and the module's directory as the
// window draws them: an "&" in a name is shown as written and makes no
// shortcut, on the program buttons, the part voice buttons, the voice
// chooser, the sound-bank list and the GM mixer. What is checked is what a
// widget draws (its text runs, recorded as it paints) and the shortcut it
// took, not the string it was given.
//
// With ZOR_TEST_SHOTS set to a folder, the Edit page with the factory bank
// is saved there as a picture, for looking at.

#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstring>
#include <memory>

#include "bankimages.h"
#include "chooserprobes.h"
#include "flashimageguard.h"
#include "gmform.h"
#include "paintrecorder.h"
#include "programs.h"
#include "startup.h"
#include "testimages.h"
#include "voicedialog.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"

using namespace BankImages;

namespace {

// The names of the factory bank that hold an "&".
const char *const FactoryAmpersandNames[] = {"Click & Perc", "Bass & Lead", "Piano & Strings",
                                             "Piano & Pad",  "EP & Vibes",  "Strings & Horns"};

// A family of the catalogue renamed, and its voices, with "&" in their names.
constexpr int AmpersandFamily = 7;
const QByteArray AmpersandFamilyName("Sax & Flute");
const QByteArray AmpersandVoices[] = {"Bass & Lead", "Strings&Brass", "&Pad", "Pad&", "Rock && Roll"};
constexpr int FamilySize = 5034;
constexpr int VoiceSize = 20;
constexpr int FamilyNameSize = 12;

// The catalogue with family `AmpersandFamily` renamed and holding the
// voices above (bank 1, program change = index, sound bank 0).
QByteArray ampersandCatalogue()
{
    QByteArray c = catalogue("Voice", AmpersandFamily, int(std::size(AmpersandVoices)));
    c.replace(AmpersandFamily * FamilySize, FamilyNameSize, AmpersandFamilyName.leftJustified(FamilyNameSize, '\0'));
    for (int n = 0; n < int(std::size(AmpersandVoices)); ++n) {
        const int at = AmpersandFamily * FamilySize + FamilyNameSize + n * VoiceSize;
        c.replace(at, GM_VOICE_NAME_SIZE, AmpersandVoices[n].leftJustified(GM_VOICE_NAME_SIZE, '\0'));
    }
    return c;
}

// Names the module's directory lists, Latin-1 as the directory holds them.
const QByteArray DirectoryNames[] = {"Strings & Horns", "Piano&Pad", "Pads <br> & Co"};

void setDirectoryEntry(int entry, const QByteArray &name)
{
    TSoundBankDirEntry &e = gSoundbankDir[entry];
    std::memset(&e, 0, sizeof e);
    e.id[0] = 'S';
    e.id[1] = char('A' + entry);
    e.size = 100;
    std::memcpy(e.name, name.constData(), size_t(qMin<qsizetype>(name.size(), SOUNDBANK_NAME_SIZE)));
}

// What a widget draws: its text runs, joined, and whether any of them is
// underlined (the mark of a shortcut).
struct Drawn
{
    QString text;
    bool underlined = false;
};

Drawn drawnBy(QWidget *widget)
{
    Drawn drawn;
    for (const PaintOp &op : PaintRecorder::texts(widget)) {
        drawn.text += op.text;
        drawn.underlined = drawn.underlined || op.underlined;
    }
    return drawn;
}

// The widget draws `expected` exactly, underlines nothing and, for a
// button, took no shortcut.
void checkDrawnAsWritten(QWidget *widget, const QString &expected, const QString &where)
{
    const Drawn drawn = drawnBy(widget);
    QVERIFY2(drawn.text == expected,
             qPrintable(QStringLiteral("%1: draws \"%2\" for \"%3\"").arg(where, drawn.text, expected)));
    QVERIFY2(!drawn.underlined, qPrintable(where + QStringLiteral(": a character is underlined")));
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QVERIFY2(button->shortcut().isEmpty(),
                 qPrintable(where + QStringLiteral(": shortcut %1").arg(button->shortcut().toString())));
        QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(),
                 qPrintable(where + QStringLiteral(": its text \"%1\" makes a shortcut").arg(button->text())));
    }
}

} // namespace

class TestShownNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryNamesOnProgramButtons();
    void bankFileNamesOnProgramButtons();
    void typedNameOnProgramButton_data();
    void typedNameOnProgramButton();
    void voiceNamesOnPartButtons();
    void namesInTheVoiceChooser();
    void namesInTheSoundbankList();
    void voiceNamesInTheGmMixer();

private:
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<QTemporaryDir> dir;

    QPushButton *programButton(int i)
    {
        return qobject_cast<QPushButton *>(f->form().programsScrollAreaWidgetContents->layout()->itemAt(i)->widget());
    }
    int programNamed(const QString &name) const;
    void showProgramOfAmpersandVoices();
    void show();
    void shoot(const QString &name);
};

void TestShownNames::initTestCase()
{
    setupApplicationStyle();
    initColorNames();
}

void TestShownNames::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    f = std::make_unique<WindowFixture>(4096);
    QVERIFY(f->readModuleBank());
}

void TestShownNames::cleanup()
{
    f.reset();
    dir.reset();
    FlashImageGuard::reset();
    setCurrentProgram(0);
    std::memset(gSoundbankDir, 0, sizeof gSoundbankDir);
}

int TestShownNames::programNamed(const QString &name) const
{
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        if (programName(uint16_t(i)) == name)
            return i;
    }
    return -1;
}

// The catalogue with the "&" names, and program 0 current with part n on
// voice n of their family, shown.
void TestShownNames::showProgramOfAmpersandVoices()
{
    setWavetable(ampersandCatalogue());
    QByteArray image = bank("Parts", 3);
    for (int part = 0; part < 3; ++part) {
        const int at = 19 + 4 * part;  // family, voice, bank, program change
        image[at] = char(AmpersandFamily);
        image[at + 1] = char(part);
        image[at + 2] = 1;
        image[at + 3] = char(part);
    }
    storeChecksum(image);
    setPrograms(image);
    setCurrentProgram(0);
    f->window().updateAll();
    show();
}

void TestShownNames::show()
{
    f->window().resize(1286, 772);
    f->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window()));
    WindowFixture::settle();
}

void TestShownNames::shoot(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZOR_TEST_SHOTS");
    if (!folder.isEmpty())
        f->window().grab().save(QDir(folder).filePath(QStringLiteral("names-%1.png").arg(name)));
}

// The factory bank, loaded as the user loads it: each of its names with
// "&" on its button as written.
void TestShownNames::factoryNamesOnProgramButtons()
{
    show();
    if (QTest::currentTestFailed())
        return;
    f->window().loadFactoryPrograms();
    WindowFixture::settle();
    for (const char *name : FactoryAmpersandNames) {
        const int i = programNamed(QString::fromUtf8(name));
        QVERIFY2(i >= 0, name);
        checkDrawnAsWritten(programButton(i), QStringLiteral("%1 [%2]").arg(QString::fromUtf8(name)).arg(i),
                            QStringLiteral("program %1").arg(i));
        if (QTest::currentTestFailed())
            return;
    }

    // The Edit page with the first of them current.
    const int click = programNamed(QString::fromUtf8(FactoryAmpersandNames[0]));
    QTest::mouseClick(programButton(click), Qt::LeftButton);
    WindowFixture::settle();
    QCOMPARE(int(gCurrentProgramIdx), click);
    QCOMPARE(f->form().programLineEdit->text(), QString::fromUtf8(FactoryAmpersandNames[0]));
    shoot(QStringLiteral("edit-page"));
}

// Names of a bank file, 16 bytes without a zero among them.
void TestShownNames::bankFileNamesOnProgramButtons()
{
    const QByteArray names[] = {"Strings&Brass001", "&&&&&&&&&&&&&&&&", "A&B&C&D&E&F&G&H&", "&Lead"};
    QByteArray image = bank("File", 2);
    for (int n = 0; n < int(std::size(names)); ++n)
        image.replace(n * ProgramSize, 16, names[n].leftJustified(16, '\0'));
    storeChecksum(image);
    const QString path = dir->filePath(QStringLiteral("amp.pre"));
    QVERIFY(TestImages::writeFile(path, image));

    show();
    if (QTest::currentTestFailed())
        return;
    f->prompts.fileAnswers << path;
    f->window().loadProgramsFromDisk();
    WindowFixture::settle();
    QCOMPARE(f->prompts.summary(), QStringList({"open|Load Programs|(*.pre)", "information|Info|Success"}));
    QCOMPARE(programs(), image);
    for (int n = 0; n < int(std::size(names)); ++n) {
        checkDrawnAsWritten(programButton(n), QStringLiteral("%1 [%2]").arg(QString::fromLatin1(names[n])).arg(n),
                            QStringLiteral("program %1").arg(n));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestShownNames::typedNameOnProgramButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("Strings&Brass001") << QStringLiteral("Strings&Brass001");
    QTest::newRow("an ampersand first") << QStringLiteral("&Brass");
    QTest::newRow("two in a row") << QStringLiteral("Rock && Roll");
}

// A name typed into the name field: the field and the stored bytes hold
// what was typed (as far as the field takes it), the button shows it as
// written.
void TestShownNames::typedNameOnProgramButton()
{
    QFETCH(QString, typed);
    show();
    if (QTest::currentTestFailed())
        return;
    constexpr int Program = 10;
    QTest::mouseClick(programButton(Program), Qt::LeftButton);
    WindowFixture::settle();
    QCOMPARE(int(gCurrentProgramIdx), Program);

    QLineEdit *field = f->form().programLineEdit;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    WindowFixture::settle();

    const QString kept = typed.left(field->maxLength());
    QCOMPARE(field->text(), kept);
    QCOMPARE(programName(Program), kept);
    QCOMPARE(QByteArray(gPrograms.programs[Program].name, 16), kept.toUtf8().leftJustified(16, '\0'));
    checkDrawnAsWritten(programButton(Program), QStringLiteral("%1 [%2]").arg(kept).arg(Program),
                        QStringLiteral("program %1").arg(Program));
}

// The three part buttons of the Edit page show the voices' names.
void TestShownNames::voiceNamesOnPartButtons()
{
    showProgramOfAmpersandVoices();
    if (QTest::currentTestFailed())
        return;
    QPushButton *const buttons[] = {f->form().voice1Button, f->form().voice2Button, f->form().voice3Button};
    for (int part = 0; part < 3; ++part) {
        checkDrawnAsWritten(buttons[part], QString::fromLatin1(AmpersandVoices[part]),
                            QStringLiteral("part %1").arg(part));
        if (QTest::currentTestFailed())
            return;
    }
}

// The chooser a part button opens: the family and voice buttons and the
// sound bank's name in its information.
void TestShownNames::namesInTheVoiceChooser()
{
    setDirectoryEntry(0, DirectoryNames[2]);
    showProgramOfAmpersandVoices();
    if (QTest::currentTestFailed())
        return;

    f->form().voice1Button->click();
    const QList<VoiceDialog *> choosers = f->window().findChildren<VoiceDialog *>();
    QCOMPARE(choosers.size(), 1);
    VoiceDialog *chooser = choosers.first();
    QVERIFY(QTest::qWaitForWindowExposed(chooser));

    const QList<QPushButton *> families = familyButtons(*chooser);
    QVERIFY(families.size() > AmpersandFamily);
    checkDrawnAsWritten(families[AmpersandFamily], QString::fromLatin1(AmpersandFamilyName),
                        QStringLiteral("family button"));
    if (QTest::currentTestFailed())
        return;
    const QList<QPushButton *> voices = voiceButtons(*chooser);
    QVERIFY(voices.size() >= int(std::size(AmpersandVoices)));
    for (int n = 0; n < int(std::size(AmpersandVoices)); ++n) {
        checkDrawnAsWritten(voices[n], QString::fromLatin1(AmpersandVoices[n]), QStringLiteral("voice %1").arg(n));
        if (QTest::currentTestFailed())
            return;
    }

    auto *info = chooser->findChild<QCheckBox *>(QStringLiteral("showInfoCheckBox"));
    QVERIFY(info);
    info->setChecked(true);
    WindowFixture::settle();
    auto *label = chooser->findChild<QLabel *>(QStringLiteral("sbkNameLabel"));
    QVERIFY(label);
    checkDrawnAsWritten(label, QString::fromLatin1(DirectoryNames[2]), QStringLiteral("sound bank name"));
    chooser->close();
}

// The Soundbanks page lists the directory's names as written.
void TestShownNames::namesInTheSoundbankList()
{
    for (int i = 0; i < int(std::size(DirectoryNames)); ++i)
        setDirectoryEntry(i, DirectoryNames[i]);
    f->window().updateSoundbankModel();
    f->form().centralTabWidget->setCurrentWidget(f->form().soundbankTab);
    show();
    if (QTest::currentTestFailed())
        return;
    QTreeView *view = f->form().soundbankTreeView;
    view->resizeColumnToContents(1);
    WindowFixture::settle();
    const Drawn drawn = drawnBy(view->viewport());
    for (const QByteArray &name : DirectoryNames)
        QVERIFY2(drawn.text.contains(QString::fromLatin1(name)),
                 qPrintable(QStringLiteral("\"%1\" not in \"%2\"").arg(QString::fromLatin1(name), drawn.text)));
    QVERIFY(!drawn.underlined);
}

// The GM mixer's channel buttons show the voices' names.
void TestShownNames::voiceNamesInTheGmMixer()
{
    setWavetable(ampersandCatalogue());
    GmForm mixer;
    mixer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mixer));
    for (int n = 0; n < int(std::size(AmpersandVoices)); ++n) {
        mixer.onVoiceChanged(uint8_t(n), AmpersandFamily, uint8_t(n));
        auto *button = mixer.findChild<QPushButton *>(QStringLiteral("voiceButton%1").arg(n + 1));
        QVERIFY(button);
        checkDrawnAsWritten(button, QString::fromLatin1(AmpersandVoices[n]), QStringLiteral("channel %1").arg(n + 1));
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TestShownNames)
#include "tst_shownnames.moc"
