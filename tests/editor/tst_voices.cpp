// Voices per part: a voice button opens a chooser on the part's voice; a
// voice picked there is written into the current program and sent to the
// module as one voice-change frame [part, family, voice, bank, pch].

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <cstring>

#include "bankbytes.h"
#include "chooserprobes.h"
#include "chooserscatalogue.h"
#include "programs.h"
#include "voicedialog.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Size of one program in the bank; voicePicked() uses it to find a program's bytes in the image
// from bankBytes().
constexpr int ProgramBytes = 511;
constexpr int StartProgram = 3;

// Bytes 19..30 of a program: family, voice, bank and pch of the three parts.
QList<int> partVoices(int idx)
{
    QList<int> out;
    // Four bytes per part, so part p starts at byte 19 + 4p, which is element 4p of the result:
    // part 1 has bytes 23 to 26, elements 4 to 7.
    for (int i = 19; i <= 30; ++i)
        out << *programByte(idx, i);
    return out;
}

// Program 3 current; part 0 Grand (0, 0), part 1 "Organ 7" (2, 7), part 2
// Room (12, 1), with their catalogue banks and program changes.
void prepareBank()
{
    initAllPrograms();
    fillChoosersCatalogue();
    setCurrentProgram(StartProgram);
    // Three groups of four: 0 0 0 0, then 2 7 1 7, then 12 1 127 8. They are copied in after
    // initAllPrograms() so that its values do not replace them. voiceChangedOutOfRange_data()
    // repeats these numbers and has to change with them.
    const uint8_t voices[12] = {0, 0, 0, 0, 2, 7, 1, 7, 12, 1, 127, 8};
    std::memcpy(programByte(StartProgram, 19), voices, sizeof voices);
}

QList<VoiceDialog *> choosers(ZorForm &window)
{
    // A chooser that was closed but not yet deleted is still a child of the window and is still
    // listed.
    return window.findChildren<VoiceDialog *>();
}

// The ComVoiceChange payloads the module received.
QList<QList<int>> voiceFrames(const QList<SimulatedModule::Command> &sent)
{
    QList<QList<int>> out;
    for (const auto &c : sent) {
        // The code comes first, then the payload bytes. Commands are not filtered, so an
        // unexpected one makes the comparison fail.
        QList<int> frame{c.code};
        // char may be signed, so without the cast voice 250 would appear as -6.
        for (char b : c.payload)
            frame << uint8_t(b);
        out << frame;
    }
    return out;
}

} // namespace

class TestVoices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void voiceButtonOpensChooser_data();
    void voiceButtonOpensChooser();
    void otherIdsOpenNothing_data();
    void otherIdsOpenNothing();
    void voicePicked_data();
    void voicePicked();
    void pickedVoiceIsShown();
    void twoChoosersAtOnce();
    void chooserIsFreedWhenClosed();
    void choiceGoesIntoTheProgramCurrentThen();
    void voiceChangedOutOfRange_data();
    void voiceChangedOutOfRange();
    void screenshot();

private:
    VoiceDialog *openChooser(int part);

    // Exists only between init() and cleanup(), which Qt Test runs around each data row, so no row
    // sees the choosers or commands of another.
    std::unique_ptr<WindowFixture> f;
};

void TestVoices::init()
{
    f = std::make_unique<WindowFixture>();
    prepareBank();
    // Comes last, so that the tests count only what they cause themselves.
    f->clearSent();
}

void TestVoices::cleanup()
{
    f.reset();
}

VoiceDialog *TestVoices::openChooser(int part)
{
    // The choosers open before the click are remembered, and the one not among them is the new
    // one. This still works when several are open for the same part.
    const auto before = choosers(f->window());
    QPushButton *const partButtons[] = {f->form().voice1Button, f->form().voice2Button,
                                        f->form().voice3Button};
    // The part is used as an array index and has to be 0, 1 or 2.
    partButtons[part]->click();
    for (VoiceDialog *d : choosers(f->window())) {
        if (!before.contains(d))
            return d;
    }
    // Null when the click opened nothing; callers check the result before using it.
    return nullptr;
}

void TestVoices::voiceButtonOpensChooser_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("voice");
    QTest::addColumn<QString>("title");

    // The title counts family and voice from 1 but the part from 0: bytes 2 and 7 of part 1 read
    // "Part 1: family 3 voice 8".
    QTest::newRow("voice1Button: part 0 on Grand") << 0 << 0 << 0 << "Part 0: family 1 voice 1";
    QTest::newRow("voice2Button: part 1 on bytes 23 and 24") << 1 << 2 << 7 << "Part 1: family 3 voice 8";
    QTest::newRow("voice3Button: part 2 on a drum set") << 2 << 12 << 1 << "Part 2: family 13 voice 2";
}

void TestVoices::voiceButtonOpensChooser()
{
    QFETCH(int, part);
    QFETCH(int, family);
    QFETCH(int, voice);
    QFETCH(QString, title);

    VoiceDialog *chooser = openChooser(part);
    QVERIFY(chooser);
    QCOMPARE(chooser->parent(), &f->window());
    QVERIFY(chooser->isVisible());
    // It must not be modal, since the window and further choosers stay usable beside it;
    // twoChoosersAtOnce() depends on that.
    QVERIFY(!chooser->isModal());
    QVERIFY(chooser->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(chooser->windowTitle(), title);

    // All 13 families, the drum sets included; the part's voice checked.
    const auto families = familyButtons(*chooser);
    QCOMPARE(families.size(), 13);
    QCOMPARE(families[12]->text(), QStringLiteral("Drumset"));
    QCOMPARE(checkedIndex(families), family);
    QCOMPARE(checkedIndex(voiceButtons(*chooser)), voice);

    // Opening sends nothing and writes nothing.
    QVERIFY(f->sent().isEmpty());
    // Takes only family and voice of the part: for part 2 these are elements 8 and 9, which are
    // bytes 27 and 28.
    QCOMPARE(partVoices(StartProgram).mid(4 * part, 2), (QList<int>{family, voice}));
}

void TestVoices::otherIdsOpenNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("3") << 3;
    QTest::newRow("15") << 15;
    QTest::newRow("-1") << -1;
}

void TestVoices::otherIdsOpenNothing()
{
    QFETCH(int, id);
    // The result is checked because a slot that was not found would also open nothing, and the
    // checks below would pass without testing anything.
    QVERIFY(QMetaObject::invokeMethod(&f->window(), "onVoiceButtonClicked", Q_ARG(int, id)));
    QVERIFY(choosers(f->window()).isEmpty());
    QVERIFY(f->sent().isEmpty());
}

void TestVoices::voicePicked_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("bank");   // from the catalogue (chooserscatalogue.h)
    QTest::addColumn<int>("pch");

    // Bank and pch come from the catalogue and are not derived from the indexes: Electric is
    // family 0, voice 2, but has bank 8 and pch 4. Picking the voice the part already has must
    // send a frame too.
    QTest::newRow("part 1: Organ 10") << 1 << 2 << 10 << 1 << 10;
    QTest::newRow("part 1: the voice it has") << 1 << 2 << 7 << 1 << 7;
    QTest::newRow("part 0: Electric") << 0 << 0 << 2 << 8 << 4;
    QTest::newRow("part 0: the last slot of a family") << 0 << 2 << 250 << 1 << 250;
    QTest::newRow("part 2: Nylon") << 2 << 4 << 1 << 2 << 24;
    QTest::newRow("part 2: drum set Standard") << 2 << 12 << 0 << 127 << 0;
    QTest::newRow("part 1: drum set Room") << 1 << 12 << 1 << 127 << 8;
}

void TestVoices::voicePicked()
{
    QFETCH(int, part);
    QFETCH(int, family);
    QFETCH(int, voice);
    QFETCH(int, bank);
    QFETCH(int, pch);

    VoiceDialog *chooser = openChooser(part);
    QVERIFY(chooser);
    // The family is chosen first because the voice buttons offer the voices of the selected
    // family.
    familyButtons(*chooser)[family]->click();
    const auto voices = voiceButtons(*chooser);
    QVERIFY(!voices[voice]->isHidden());
    // Taken just before the pick, so the comparison below shows exactly the bytes that the voice
    // click changes in the whole bank.
    const QByteArray before = bankBytes();
    voices[voice]->click();
    WindowFixture::settle();

    QCOMPARE(voiceFrames(f->sent()), (QList<QList<int>>{{0x20, part, family, voice, bank, pch}}));

    // Bytes 19+4p..22+4p of the current program, nothing else.
    QByteArray expected = before;
    // For part 1 this is 3 * 511 + 19 + 4 = 1556, the family byte; voice, bank and pch follow it.
    const int at = StartProgram * ProgramBytes + 19 + 4 * part;
    expected[at] = char(family);
    expected[at + 1] = char(voice);
    expected[at + 2] = char(bank);
    expected[at + 3] = char(pch);
    QCOMPARE(bankBytes(), expected);

    // OK closes the chooser and sends nothing more.
    chooser->accept();
    WindowFixture::settle();
    // Still the one frame from the click: accepting must not send the choice a second time.
    QCOMPARE(f->sent().size(), 1);
}

// The part's voice button shows the voice picked for it.
void TestVoices::pickedVoiceIsShown()
{
    // The text is emptied first, so that "Organ 7" can only come from updateVoiceNames().
    f->form().voice2Button->setText(QString());
    f->window().updateVoiceNames();
    QCOMPARE(f->form().voice2Button->text(), QStringLiteral("Organ 7"));

    VoiceDialog *chooser = openChooser(1);
    QVERIFY(chooser);
    familyButtons(*chooser)[12]->click();
    voiceButtons(*chooser)[1]->click();
    // Checked without settle(): the button's text has to change within the click itself.
    QCOMPARE(f->form().voice2Button->text(), QStringLiteral("Room"));
    familyButtons(*chooser)[0]->click();
    voiceButtons(*chooser)[2]->click();
    QCOMPARE(f->form().voice2Button->text(), QStringLiteral("Electric"));
    QCOMPARE(f->form().voice1Button->text(), QStringLiteral("Grand"));
    QCOMPARE(f->form().voice3Button->text(), QStringLiteral("Room"));
}

// Two choosers for part 0 at once: each choice sends its own frame, the later
// one is what the program keeps.
void TestVoices::twoChoosersAtOnce()
{
    // The first two choosers belong to the same part; opening the second must neither reuse nor
    // close the first.
    VoiceDialog *first = openChooser(0);
    VoiceDialog *second = openChooser(0);
    VoiceDialog *third = openChooser(2);
    QVERIFY(first && second && third);
    QVERIFY(first != second);
    QCOMPARE(choosers(f->window()).size(), 3);
    QVERIFY(first->isVisible() && second->isVisible() && third->isVisible());

    familyButtons(*first)[0]->click();
    voiceButtons(*first)[1]->click();          // Bright (0, 1)
    familyButtons(*second)[2]->click();
    voiceButtons(*second)[30]->click();        // Organ 30 (1, 30)
    // No family click is needed here: part 2 is on family 12, so its chooser opened with the drum
    // sets.
    voiceButtons(*third)[0]->click();          // Standard (127, 0) for part 2
    WindowFixture::settle();

    QCOMPARE(voiceFrames(f->sent()), (QList<QList<int>>{{0x20, 0, 0, 1, 0, 1},
                                                        {0x20, 0, 2, 30, 1, 30},
                                                        {0x20, 2, 12, 0, 127, 0}}));
    // Part 0 holds the second chooser's choice, since it was clicked later; part 1 is untouched
    // and part 2 has the drum set from the third.
    QCOMPARE(partVoices(StartProgram), (QList<int>{2, 30, 1, 30, 2, 7, 1, 7, 12, 0, 127, 0}));

    // The first chooser still works after the second one was used.
    voiceButtons(*first)[0]->click();          // Grand (0, 0)
    WindowFixture::settle();
    // The list was not cleared, so this is the three earlier frames plus one.
    QCOMPARE(f->sent().size(), 4);
    QCOMPARE(partVoices(StartProgram).mid(0, 4), (QList<int>{0, 0, 0, 0}));
}

void TestVoices::chooserIsFreedWhenClosed()
{
    // A QPointer turns null when its object is deleted, which is how the deletion is seen further
    // down.
    QPointer<VoiceDialog> accepted = openChooser(1);
    QPointer<VoiceDialog> rejected = openChooser(1);
    QPointer<VoiceDialog> closed = openChooser(1);
    QVERIFY(accepted && rejected && closed);

    accepted->accept();
    rejected->reject();
    closed->close();
    // Deletion on close goes through deleteLater(), which only posts an event. Sending the
    // deferred deletes here carries them out without returning to the main event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowFixture::settle();

    QVERIFY(!accepted);
    QVERIFY(!rejected);
    QVERIFY(!closed);
    QVERIFY(choosers(f->window()).isEmpty());
    QVERIFY(f->sent().isEmpty());

    // The window goes on opening new ones.
    QVERIFY(openChooser(1));
}

// A chooser remembers only its part: a voice picked after another program has
// become current goes into that program.
void TestVoices::choiceGoesIntoTheProgramCurrentThen()
{
    VoiceDialog *chooser = openChooser(0);
    QVERIFY(chooser);
    QLayout *programs = f->form().programsScrollAreaWidgetContents->layout();
    auto *program9 = qobject_cast<QPushButton *>(programs->itemAt(9)->widget());
    QVERIFY(program9);
    program9->click();
    WindowFixture::settle();
    // Confirms that the click really switched the program; otherwise the pick would go into
    // program 3 and the test would prove nothing.
    QCOMPARE(int(gCurrentProgramIdx), 9);
    // Drops whatever the program switch sent, so that only the frame of the pick is compared.
    f->clearSent();
    const QList<int> oldProgram = partVoices(StartProgram);

    familyButtons(*chooser)[4]->click();
    voiceButtons(*chooser)[1]->click();         // Nylon (2, 24)
    WindowFixture::settle();

    QCOMPARE(voiceFrames(f->sent()), (QList<QList<int>>{{0x20, 0, 4, 1, 2, 24}}));
    QCOMPARE(partVoices(9).mid(0, 4), (QList<int>{4, 1, 2, 24}));
    QCOMPARE(partVoices(StartProgram), oldProgram);
}

void TestVoices::voiceChangedOutOfRange_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("voice");
    QTest::addColumn<QList<int>>("frame");    // empty for none
    QTest::addColumn<QList<int>>("stored");   // bytes 19..30 afterwards

    const QList<int> unchanged{0, 0, 0, 0, 2, 7, 1, 7, 12, 1, 127, 8};
    // A part above 2 has no bytes in the program, so nothing is stored or sent; 255 is the largest
    // value the parameter can hold.
    QTest::newRow("part 3 is ignored") << 3 << 2 << 5 << QList<int>{} << unchanged;
    QTest::newRow("part 255 is ignored") << 255 << 2 << 5 << QList<int>{} << unchanged;
    // Family 13 and, in the next row, voice 251 are one past the last valid index (12 and 250).
    // They have no catalogue entry, so bank and pch become 0, yet the values are stored and sent.
    QTest::newRow("family 13: bank and pch 0, sent all the same")
        << 1 << 13 << 5 << QList<int>{0x20, 1, 13, 5, 0, 0}
        << QList<int>{0, 0, 0, 0, 13, 5, 0, 0, 12, 1, 127, 8};
    QTest::newRow("voice 251: bank and pch 0, sent all the same")
        << 2 << 2 << 251 << QList<int>{0x20, 2, 2, 251, 0, 0}
        << QList<int>{0, 0, 0, 0, 2, 7, 1, 7, 2, 251, 0, 0};
}

void TestVoices::voiceChangedOutOfRange()
{
    QFETCH(int, part);
    QFETCH(int, family);
    QFETCH(int, voice);
    QFETCH(QList<int>, frame);
    QFETCH(QList<int>, stored);

    // Called directly, because values outside the catalogue cannot be picked with the chooser's
    // buttons.
    f->window().onVoiceChanged(uint8_t(part), uint8_t(family), uint8_t(voice));
    WindowFixture::settle();

    // An empty "frame" stands for no command at all, so it is compared with an empty list and not
    // with a list holding one empty frame.
    QCOMPARE(voiceFrames(f->sent()), frame.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{frame});
    QCOMPARE(partVoices(StartProgram), stored);
}

// A picture of the chooser as the window opens it, for looking at; written
// when ZOR_SCREENSHOT_DIR names a folder.
void TestVoices::screenshot()
{
    const QString dir = qEnvironmentVariable("ZOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set ZOR_SCREENSHOT_DIR to write the picture");
    f->window().show();
    VoiceDialog *chooser = openChooser(1);
    QVERIFY(chooser);
    // The chooser has to be on screen before it is grabbed, so that the picture shows its final
    // layout.
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    QVERIFY(chooser->grab().save(dir + QStringLiteral("/voicechooser.png")));
    // The box is found by object name and switched through its "checked" property, so the test
    // needs no knowledge of its class. The second picture then shows the chooser with this option
    // on.
    chooser->findChild<QWidget *>(QStringLiteral("showInfoCheckBox"))->setProperty("checked", true);
    QVERIFY(chooser->grab().save(dir + QStringLiteral("/voicechooser-info.png")));
}

QTEST_MAIN(TestVoices)
#include "tst_voices.moc"
