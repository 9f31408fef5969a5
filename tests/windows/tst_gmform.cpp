// The GM mixer window: what each dial, mute and solo button writes into the
// channel records and announces, the solo hand-over, voices and the drum
// flag, the voice chooser it opens, and a construction that shows the
// records without emitting or changing anything.

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <cstring>

#include "chooserprobes.h"
#include "chooserscatalogue.h"
#include "emissionrecorder.h"
#include "gmchannel.h"
#include "gmform.h"
#include "programs.h"
#include "qmydial.h"
#include "spyvalues.h"
#include "voicedialog.h"
#include "wavetable.h"

namespace {

using Records = std::array<TGmChannel, GM_CHANNELS>;

// Copies the whole channel table by value, so that a later memcmp against gGmChannels notices a
// change in any byte of any record, also in bytes that no dial or button shows.
Records records()
{
    Records r;
    std::memcpy(r.data(), gGmChannels, sizeof gGmChannels);
    return r;
}

// Reaches one byte of a record by its offset, the numbering that Column::byte uses. The result is
// a reference into gGmChannels, so assigning to it changes the live table. Neither index is
// checked: channel must be below GM_CHANNELS and byte inside TGmChannel.
uint8_t &recordByte(int channel, int byte)
{
    return reinterpret_cast<uint8_t *>(&gGmChannels[channel])[byte];
}

// Searches the form's whole object tree and returns null when no QMyDial has that name. Callers
// that use the result without a check rely on the name existing.
QMyDial *dial(const GmForm &form, const QString &name)
{
    return form.findChild<QMyDial *>(name);
}

QPushButton *button(const GmForm &form, const QString &name)
{
    return form.findChild<QPushButton *>(name);
}

// The record byte of each channel parameter code, and the dial column.
struct Column
{
    // Start of the object name; the channel number, counted from 1, is appended. "volDial" and 1
    // give "volDial1", the dial of channel index 0.
    const char *stem;
    // The parameter code, the second argument of gmVoiceVariation.
    int com;
    // Offset of the value inside TGmChannel.
    int byte;
    // A negative minimum also tells dialRanges that the dial is centred. Values below zero are
    // stored as seven-bit two's complement.
    int minimum;
    int maximum;
};

// The rows follow the record bytes 5 to 12, while the codes jump (1, 2, 6, 3, 4, 113, 5, 15). A
// code therefore cannot serve as an index and has to be looked up with columnOf.
const Column kColumns[] = {
    {"volDial", 1, 5, 0, 127},      {"revDial", 2, 6, 0, 127},
    {"choDial", 6, 7, 0, 127},      {"shiftDial", 3, 8, -48, 48},
    {"tuneDial", 4, 9, -64, 63},    {"pitchDial", 113, 10, -64, 63},
    {"panDial", 5, 11, -64, 63},    {"cutoffDial", 15, 12, 0, 127},
};

const Column &columnOf(int com)
{
    for (const Column &c : kColumns) {
        if (c.com == com)
            return c;
    }
    // qFatal ends the program, so no return is needed here, and a mistyped code in a data table
    // cannot pass for another column.
    qFatal("no column for code %d", com);
}

} // namespace

class TestGmForm : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void dialWritesAndAnnounces_data();
    void dialWritesAndAnnounces();
    void masterVolume();
    void dialWithoutAddress();
    void dialRanges_data();
    void dialRanges();
    void mute();
    void soloHandOver();
    void soloClearsEveryOtherSolo();
    void voiceAndDrumFlag_data();
    void voiceAndDrumFlag();
    void voiceForChannelAbove15();
    void voiceButtonTexts_data();
    void voiceButtonTexts();
    void chooserFromVoiceButton();
    void chooserPreselectsTheChannelsVoice();
    void constructionIsSilent();
    void zeroRecords();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void findControlLookup();
    void screenshot();
};

// Qt Test calls this before each test function and again before each of its data rows. The window
// works on global tables, so they are reset here. A test puts its own records in afterwards and
// before it builds the form, because the form takes its values from them during construction.
void TestGmForm::init()
{
    fillChoosersCatalogue();
    std::memset(gGmChannels, 0, sizeof gGmChannels);
    std::memset(&gPrograms, 0, sizeof gPrograms);
    setCurrentProgram(0);
}

// The stored column is value & 0x7F: 100 stays 100, -48 becomes 80, -1 becomes 127. The channel
// column is the number in the dial's name minus one. No row uses 0, the value the dials already
// show after init().
void TestGmForm::dialWritesAndAnnounces_data()
{
    QTest::addColumn<QString>("dialName");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("com");
    QTest::addColumn<int>("stored");

    QTest::newRow("volDial1 100") << "volDial1" << 100 << 0 << 1 << 100;
    QTest::newRow("revDial2 64") << "revDial2" << 64 << 1 << 2 << 64;
    QTest::newRow("choDial4 1") << "choDial4" << 1 << 3 << 6 << 1;
    QTest::newRow("shiftDial16 -48") << "shiftDial16" << -48 << 15 << 3 << 80;
    QTest::newRow("shiftDial7 48") << "shiftDial7" << 48 << 6 << 3 << 48;
    // -64 is stored as 64, just above the 63 of the next row, so the two ends of the signed range
    // stay distinct in seven bits.
    QTest::newRow("tuneDial5 -64") << "tuneDial5" << -64 << 4 << 4 << 64;
    QTest::newRow("tuneDial5 63") << "tuneDial5" << 63 << 4 << 4 << 63;
    QTest::newRow("pitchDial9 -1") << "pitchDial9" << -1 << 8 << 113 << 127;
    QTest::newRow("pitchDial6 63") << "pitchDial6" << 63 << 5 << 113 << 63;
    QTest::newRow("panDial3 -1") << "panDial3" << -1 << 2 << 5 << 127;
    QTest::newRow("panDial12 -64") << "panDial12" << -64 << 11 << 5 << 64;
    QTest::newRow("cutoffDial16 127") << "cutoffDial16" << 127 << 15 << 15 << 127;
}

// Turns one dial and compares the whole table with a copy in which the one expected byte was
// changed by hand. A write to a wrong byte, to another channel or to a second byte makes the
// memcmp fail.
void TestGmForm::dialWritesAndAnnounces()
{
    QFETCH(QString, dialName);
    QFETCH(int, value);
    QFETCH(int, channel);
    QFETCH(int, com);
    QFETCH(int, stored);

    GmForm form;
    QSignalSpy variation(&form, &GmForm::gmVoiceVariation);
    QSignalSpy setup(&form, &GmForm::setupVariation);
    QSignalSpy voice(&form, &GmForm::gmVoiceChanged);
    Records expected = records();
    reinterpret_cast<uint8_t *>(&expected[channel])[columnOf(com).byte] = uint8_t(stored);

    QMyDial *d = dial(form, dialName);
    QVERIFY(d);
    d->setValue(value);

    // One emission is expected, with the channel from 0, the code and the stored seven-bit value
    // instead of the signed one on the dial: shiftDial16 at -48 announces {15, 3, 80}.
    QCOMPARE(spyValues(variation), (QList<QList<int>>{{channel, com, stored}}));
    QCOMPARE(setup.size(), 0);
    QCOMPARE(voice.size(), 0);
    QVERIFY(std::memcmp(expected.data(), gGmChannels, sizeof gGmChannels) == 0);
    QCOMPARE(int(gPrograms.setup.gmVolume), 0);
}

void TestGmForm::masterVolume()
{
    // Has to be set before the form exists, since the dial takes its first value from the setup
    // during construction.
    gPrograms.setup.gmVolume = 20;
    GmForm form;
    QCOMPARE(dial(form, "masterVolDial")->value(), 20);
    QSignalSpy variation(&form, &GmForm::gmVoiceVariation);
    QSignalSpy setup(&form, &GmForm::setupVariation);
    const Records before = records();

    dial(form, "masterVolDial")->setValue(100);
    // The master volume is announced through setupVariation as a code and a value, without a
    // channel, and gmVoiceVariation has to stay quiet.
    QCOMPARE(spyValues(setup), (QList<QList<int>>{{5, 100}}));
    QCOMPARE(int(gPrograms.setup.gmVolume), 100);
    QCOMPARE(variation.size(), 0);
    QVERIFY(std::memcmp(before.data(), gGmChannels, sizeof gGmChannels) == 0);
    // The main volume beside it stays.
    QCOMPARE(int(gPrograms.setup.mainVolume), 0);
}

// Runs the dial slot once with a sender the form does not know and once with none. In both cases
// it has no parameter to write to, so records, setup and signals must stay as they were.
void TestGmForm::dialWithoutAddress()
{
    GmForm form;
    QSignalSpy variation(&form, &GmForm::gmVoiceVariation);
    QSignalSpy setup(&form, &GmForm::setupVariation);
    const Records before = records();

    // A dial of somebody else's, and a call without any sender.
    QMyDial foreign;
    // A string-based connect looks the slot up by name at run time. A renamed slot would still
    // compile, which is why the connection itself is verified.
    QVERIFY(connect(&foreign, SIGNAL(valueChanged(int)), &form, SLOT(onDialValueChanged(int))));
    foreign.setValue(90);
    // Within one thread this calls the slot directly, so its effects are there when the line
    // returns. Outside a signal emission QObject::sender() is null.
    QVERIFY(QMetaObject::invokeMethod(&form, "onDialValueChanged", Q_ARG(int, 90)));

    QCOMPARE(variation.size(), 0);
    QCOMPARE(setup.size(), 0);
    QVERIFY(std::memcmp(before.data(), gGmChannels, sizeof gGmChannels) == 0);
    QCOMPARE(int(gPrograms.setup.gmVolume), 0);
}

void TestGmForm::dialRanges_data()
{
    QTest::addColumn<int>("com");
    for (const Column &c : kColumns)
        QTest::newRow(c.stem) << c.com;
}

void TestGmForm::dialRanges()
{
    QFETCH(int, com);
    const Column &c = columnOf(com);
    // The expected mode follows from the range: panDial starts at -64 and has to be Centered,
    // volDial starts at 0 and has to be Normal.
    const bool centred = c.minimum < 0;
    GmForm form;
    // Object names count from 1 up to and including GM_CHANNELS, whereas record indexes count from
    // 0.
    for (int n = 1; n <= GM_CHANNELS; ++n) {
        QMyDial *d = dial(form, QStringLiteral("%1%2").arg(c.stem).arg(n));
        QVERIFY(d);
        QCOMPARE(d->minimum(), c.minimum);
        QCOMPARE(d->maximum(), c.maximum);
        QCOMPARE(d->displayedMinimum(), double(c.minimum));
        QCOMPARE(d->displayedMaximum(), double(c.maximum));
        QCOMPARE(d->mode(), centred ? QMyDial::Centered : QMyDial::Normal);
    }
    QMyDial *master = dial(form, "masterVolDial");
    QCOMPARE(master->minimum(), 0);
    QCOMPARE(master->maximum(), 127);
    QCOMPARE(master->mode(), QMyDial::Normal);
}

void TestGmForm::mute()
{
    // The Drum bit is there beforehand to show that muting and unmuting change their own bit and
    // keep the rest of flags.
    gGmChannels[4].flags = TGmChannel::Drum;
    GmForm form;
    QSignalSpy variation(&form, &GmForm::gmVoiceVariation);

    button(form, "muteButton5")->click();
    QVERIFY(button(form, "muteButton5")->isChecked());
    QCOMPARE(int(gGmChannels[4].flags), TGmChannel::Drum | TGmChannel::Mute);
    button(form, "muteButton1")->click();
    QCOMPARE(int(gGmChannels[0].flags), int(TGmChannel::Mute));
    // Mutes are independent of each other, unlike solos: the click on button 1 leaves button 5
    // down.
    QVERIFY(button(form, "muteButton5")->isChecked());

    button(form, "muteButton5")->click();
    QCOMPARE(int(gGmChannels[4].flags), int(TGmChannel::Drum));
    // Each entry is the channel index, code 111, and 1 for on or 0 for off, in the order of the
    // clicks.
    QCOMPARE(spyValues(variation), (QList<QList<int>>{{4, 111, 1}, {0, 111, 1}, {4, 111, 0}}));
    QVERIFY(button(form, "muteButton5")->styleSheet().contains(
        "QPushButton:checked {background-color: yellow; color: black;}"));
}

void TestGmForm::soloHandOver()
{
    // Both channels carry another flag, so the hand-over has to move the Solo bit without losing
    // Mute on channel 6 or Drum on channel 2.
    gGmChannels[6].flags = TGmChannel::Mute;
    gGmChannels[2].flags = TGmChannel::Drum;
    GmForm form;
    QSignalSpy variation(&form, &GmForm::gmVoiceVariation);

    button(form, "soloButton7")->click();
    QCOMPARE(spyValues(variation), (QList<QList<int>>{{6, 112, 1}}));
    QCOMPARE(int(gGmChannels[6].flags), TGmChannel::Mute | TGmChannel::Solo);
    variation.clear();

    button(form, "soloButton3")->click();
    // The order matters here: the old solo is announced as off before the new one is announced as
    // on.
    QCOMPARE(spyValues(variation), (QList<QList<int>>{{6, 112, 0}, {2, 112, 1}}));
    for (int c = 0; c < GM_CHANNELS; ++c)
        QCOMPARE(bool(gGmChannels[c].flags & TGmChannel::Solo), c == 2);
    QCOMPARE(int(gGmChannels[6].flags), int(TGmChannel::Mute));
    QCOMPARE(int(gGmChannels[2].flags), TGmChannel::Drum | TGmChannel::Solo);
    QVERIFY(!button(form, "soloButton7")->isChecked());
    variation.clear();

    // The solo that is on cannot be switched off.
    button(form, "soloButton3")->click();
    // In an exclusive button group a click on the checked button leaves it checked and toggles
    // nothing, so neither a signal nor a write follows.
    QVERIFY(button(form, "soloButton3")->isChecked());
    QCOMPARE(variation.size(), 0);
    QCOMPARE(int(gGmChannels[2].flags), TGmChannel::Drum | TGmChannel::Solo);
    QVERIFY(button(form, "soloButton3")->styleSheet().contains(
        "QPushButton:checked {background-color: red;}"));
}

// Records that come with several solo bits (only the last channel's button
// checked): a new solo leaves only its own bit, whatever else a record holds.
void TestGmForm::soloClearsEveryOtherSolo()
{
    gGmChannels[1].flags = TGmChannel::Solo | TGmChannel::Mute;
    gGmChannels[5].flags = TGmChannel::Solo;
    gGmChannels[9].flags = TGmChannel::Solo | TGmChannel::Drum;
    GmForm form;
    QSignalSpy variation(&form, &GmForm::gmVoiceVariation);

    button(form, "soloButton4")->click();

    // Channel 9 alone had its button down, so it alone announces that its solo ends. Channels 1
    // and 5 had the bit in their records without a checked button, and lose it without a signal.
    QCOMPARE(spyValues(variation), (QList<QList<int>>{{9, 112, 0}, {3, 112, 1}}));
    for (int c = 0; c < GM_CHANNELS; ++c)
        QCOMPARE(bool(gGmChannels[c].flags & TGmChannel::Solo), c == 3);
    // Just the Solo bit goes: channel 1 falls from Solo | Mute to Mute, channel 5 to 0, and
    // channel 9 keeps Drum.
    QCOMPARE(int(gGmChannels[1].flags), int(TGmChannel::Mute));
    QCOMPARE(int(gGmChannels[5].flags), 0);
    QCOMPARE(int(gGmChannels[9].flags), int(TGmChannel::Drum));
}

// The rows of family 12 expect the Drum flag and " [D]" after the voice name, those of family 0
// expect neither. Voice 0 of family 12 is among them so that a zero index is covered too.
void TestGmForm::voiceAndDrumFlag_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("voice");
    QTest::addColumn<bool>("drum");
    QTest::addColumn<QString>("text");
    QTest::newRow("drum set") << 12 << 1 << true << "Room [D]";
    QTest::newRow("piano") << 0 << 1 << false << "Bright";
    QTest::newRow("sound-bank voice") << 0 << 2 << false << "Electric";
    QTest::newRow("first drum set") << 12 << 0 << true << "Standard [D]";
}

void TestGmForm::voiceAndDrumFlag()
{
    QFETCH(int, family);
    QFETCH(int, voice);
    QFETCH(bool, drum);
    QFETCH(QString, text);

    // Start from the opposite kind of voice, muted and soloed.
    gGmChannels[9].flags = (drum ? 0 : TGmChannel::Drum) | TGmChannel::Mute | TGmChannel::Solo;
    GmForm form;
    QSignalSpy changed(&form, &GmForm::gmVoiceChanged);
    QSignalSpy variation(&form, &GmForm::gmVoiceVariation);
    // The form is given family and voice alone and has to find bank and pch itself; the catalogue
    // entry supplies the values to compare with.
    const CatalogueVoice &v = catalogueVoice(uint8_t(family), uint8_t(voice));

    form.onVoiceChanged(9, uint8_t(family), uint8_t(voice));

    QCOMPARE(spyValues(changed), (QList<QList<int>>{{9, family, voice, v.bank, v.pch}}));
    // The Drum bit changes along with the voice, but no gmVoiceVariation announces it separately.
    QCOMPARE(variation.size(), 0);
    const TGmChannel &r = gGmChannels[9];
    // Mute and Solo were set before the change and must survive it, while the Drum bit follows the
    // new voice in both directions, set or cleared.
    QCOMPARE(int(r.flags), (drum ? TGmChannel::Drum : 0) | TGmChannel::Mute | TGmChannel::Solo);
    QCOMPARE(int(r.family), family);
    QCOMPARE(int(r.voice), voice);
    QCOMPARE(int(r.bank), int(v.bank));
    QCOMPARE(int(r.pch), int(v.pch));
    QCOMPARE(button(form, "voiceButton10")->text(), text);
}

void TestGmForm::voiceForChannelAbove15()
{
    GmForm form;
    QSignalSpy changed(&form, &GmForm::gmVoiceChanged);
    const Records before = records();
    // 16 is the first index past the 16 channels, so using it would write beyond gGmChannels.
    // Family 12 with voice 1 is a pair that voiceAndDrumFlag accepts, so the channel is the one
    // reason for doing nothing.
    form.onVoiceChanged(16, 12, 1);
    QCOMPARE(changed.size(), 0);
    QVERIFY(std::memcmp(before.data(), gGmChannels, sizeof gGmChannels) == 0);
}

void TestGmForm::voiceButtonTexts_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("pch");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("storedVoice");
    QTest::addColumn<QString>("text");

    // Bank 8 and pch 4 belong to voice 2 of family 0. The stored index 0 disagrees, and the text
    // must follow bank and pch.
    QTest::newRow("by bank and pch, not the stored index") << 0 << 8 << 4 << 0 << 0 << "Electric";
    QTest::newRow("same bank and pch twice: the first") << 5 << 3 << 7 << 0 << 1 << "First";
    QTest::newRow("no such voice") << 0 << 99 << 99 << 0 << 0 << "Unavailable";
    // Families run from 0 to 12, so 13 is the first value outside the catalogue and must give a
    // text instead of a lookup past its end.
    QTest::newRow("family 13") << 13 << 0 << 0 << 0 << 0 << "Unavailable";
    QTest::newRow("drum flag") << 12 << 127 << 8 << int(TGmChannel::Drum) << 1 << "Room [D]";
    // The suffix depends on the Drum bit alone. It appears although other bits are set in 0x07 and
    // although the family is 0.
    QTest::newRow("drum flag, other bits") << 0 << 0 << 1 << 0x07 << 1 << "Bright [D]";
}

void TestGmForm::voiceButtonTexts()
{
    QFETCH(int, family);
    QFETCH(int, bank);
    QFETCH(int, pch);
    QFETCH(int, flags);
    QFETCH(int, storedVoice);
    QFETCH(QString, text);

    // Index 13 is shown by "voiceButton14". The record must be filled before the form is built,
    // because the text is made during construction.
    TGmChannel &r = gGmChannels[13];
    r.family = uint8_t(family);
    r.bank = uint8_t(bank);
    r.pch = uint8_t(pch);
    r.flags = uint8_t(flags);
    r.voice = uint8_t(storedVoice);
    GmForm form;
    QCOMPARE(button(form, "voiceButton14")->text(), text);
}

void TestGmForm::chooserFromVoiceButton()
{
    gGmChannels[3].family = 12;
    gGmChannels[3].voice = 1;
    GmForm form;
    form.show();
    QSignalSpy changed(&form, &GmForm::gmVoiceChanged);

    button(form, "voiceButton4")->click();
    button(form, "voiceButton4")->click();
    // Each click opens a chooser of its own and does not reuse the first one. Both are children of
    // the form, which is how they are found here.
    const QList<VoiceDialog *> choosers = form.findChildren<VoiceDialog *>();
    QCOMPARE(choosers.size(), 2);
    VoiceDialog *chooser = choosers.first();
    QVERIFY(chooser->isVisible());
    QVERIFY(choosers.last()->isVisible());
    QVERIFY(!chooser->isModal());
    // The title counts the part from 0 but family and voice from 1, so channel 3 with family 12
    // and voice 1 reads "Part 3: family 13 voice 2".
    QCOMPARE(chooser->windowTitle(), QString("Part 3: family 13 voice 2"));

    // All 13 families are offered; pick Piano 3 ("Electric").
    QCOMPARE(familyButtons(*chooser).size(), 13);
    familyButtons(*chooser)[0]->click();
    voiceButtons(*chooser)[2]->click();

    // A single emission carries channel 3, family 0, voice 2 and the catalogue's bank 8 and pch 4.
    // The record must hold the same four voice values.
    QCOMPARE(spyValues(changed), (QList<QList<int>>{{3, 0, 2, 8, 4}}));
    QCOMPARE(int(gGmChannels[3].family), 0);
    QCOMPARE(int(gGmChannels[3].voice), 2);
    QCOMPARE(int(gGmChannels[3].bank), 8);
    QCOMPARE(int(gGmChannels[3].pch), 4);
    QCOMPARE(int(gGmChannels[3].flags), 0);
    QCOMPARE(button(form, "voiceButton4")->text(), QString("Electric"));

    // The other chooser still answers for the same channel; closing one frees it.
    QPointer<VoiceDialog> first(chooser);
    chooser->close();
    // Deletion of the closed dialog waits in a posted DeferredDelete event. No event loop is
    // running here, so the event is delivered by hand; without this line the QPointer would still
    // be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(form.findChildren<VoiceDialog *>().size(), 1);
}

void TestGmForm::chooserPreselectsTheChannelsVoice()
{
    // GM channel 1 shares its number with program part 0, whose voice is
    // Piano 2 ("Bright"); the channel plays Piano 3 ("Electric").
    gCurrentProgram->partVoice[0].family = 0;
    // Deliberately not the voice 2 that the channel gets below: a chooser that read the program
    // part would check index 1.
    gCurrentProgram->partVoice[0].voice = 1;
    gGmChannels[0].family = 0;
    gGmChannels[0].voice = 2;
    GmForm form;
    button(form, "voiceButton1")->click();
    auto *chooser = form.findChild<VoiceDialog *>();
    QVERIFY(chooser);
    QCOMPARE(checkedIndex(voiceButtons(*chooser)), 2);
    // Switching to another family and back must restore the same check mark, so the preselection
    // has to outlast the first display.
    familyButtons(*chooser)[4]->click();
    familyButtons(*chooser)[0]->click();
    QCOMPARE(checkedIndex(voiceButtons(*chooser)), 2);
}

void TestGmForm::constructionIsSilent()
{
    // Bytes 5 to 12 are the dial values. The formula spreads them over seven bits and also yields
    // some outside a dial's range: for c = 10 and b = 8 it gives 184 & 0x7F = 56, above the shift
    // dial's 48. The form must not write a limited value back.
    for (int c = 0; c < GM_CHANNELS; ++c) {
        for (int b = 5; b <= 12; ++b)
            recordByte(c, b) = uint8_t((c * 8 + b * 13) & 0x7F);
        // No dial column covers byte 13; a value here lets the memcmp below notice a write to it.
        recordByte(c, 13) = uint8_t(c);
    }
    gGmChannels[1].flags = TGmChannel::Solo | TGmChannel::Mute;
    gGmChannels[5].flags = TGmChannel::Solo;
    gGmChannels[9].flags = TGmChannel::Solo | TGmChannel::Drum;
    gGmChannels[12].flags = TGmChannel::Mute;
    gGmChannels[9].family = 12;
    gGmChannels[9].bank = 127;
    gGmChannels[9].pch = 8;
    gPrograms.setup.gmVolume = 77;
    const Records before = records();
    const TSetup setupBefore = gPrograms.setup;

    QStringList emitted;
    std::unique_ptr<GmForm> form;
    {
        // The recorder has to exist before the form, since a QSignalSpy needs a finished object to
        // connect to. The names cover the window's own signals as well as those of its button
        // groups and dials.
        EmissionRecorder recorder({"gmVoiceChanged", "gmVoiceVariation", "setupVariation",
                                   "idToggled", "idClicked", "buttonToggled", "valueChanged"});
        // Held by a pointer from outside the block, so that the form outlives the recorder and can
        // be examined afterwards.
        form = std::make_unique<GmForm>();
        emitted = recorder.emissions();
    }
    QCOMPARE(emitted, QStringList());
    QVERIFY(std::memcmp(before.data(), gGmChannels, sizeof gGmChannels) == 0);
    QVERIFY(std::memcmp(&setupBefore, &gPrograms.setup, sizeof setupBefore) == 0);

    // The records are shown all the same.
    for (int c = 0; c < GM_CHANNELS; ++c) {
        const QString n = QString::number(c + 1);
        QCOMPARE(button(*form, "muteButton" + n)->isChecked(), c == 1 || c == 12);
        // Of several solos the exclusive group keeps the last.
        QCOMPARE(button(*form, "soloButton" + n)->isChecked(), c == 9);
        // Volume and cutoff run from 0 to 127, so the raw byte equals the dial value. A centred
        // column would need its sign restored first.
        QCOMPARE(dial(*form, "volDial" + n)->value(), int(recordByte(c, 5)));
        QCOMPARE(dial(*form, "cutoffDial" + n)->value(), int(recordByte(c, 12)));
    }
    // The name comes from family 12, bank 127 and pch 8, the suffix from the Drum bit set above.
    QCOMPARE(button(*form, "voiceButton10")->text(), QString("Room [D]"));
    QCOMPARE(dial(*form, "masterVolDial")->value(), 77);
    QCOMPARE(form->windowTitle(), QString("Zor GM Editor"));
}

void TestGmForm::zeroRecords()
{
    GmForm form;
    for (int n = 1; n <= GM_CHANNELS; ++n) {
        QVERIFY(!button(form, QStringLiteral("muteButton%1").arg(n))->isChecked());
        QVERIFY(!button(form, QStringLiteral("soloButton%1").arg(n))->isChecked());
        QVERIFY(button(form, QStringLiteral("muteButton%1").arg(n))->isCheckable());
        QVERIFY(button(form, QStringLiteral("soloButton%1").arg(n))->isCheckable());
        // Voice buttons open a chooser and hold no state, so unlike mute and solo they must not
        // stay down.
        QVERIFY(!button(form, QStringLiteral("voiceButton%1").arg(n))->isCheckable());
        for (const Column &c : kColumns)
            QCOMPARE(dial(form, QStringLiteral("%1%2").arg(c.stem).arg(n))->value(), 0);
    }
}

void TestGmForm::valuesRoundTrip_data()
{
    QTest::addColumn<int>("com");
    for (const Column &c : kColumns)
        QTest::newRow(c.stem) << c.com;
}

// Every value of every dial column, stored by one window and shown by the
// next: 16 values at a time, one per channel.
void TestGmForm::valuesRoundTrip()
{
    QFETCH(int, com);
    const Column &c = columnOf(com);
    // Each round covers 16 neighbouring values. For shiftDial first runs -48, -32 and so on up to
    // 48, seven rounds; a column of 128 values takes eight.
    for (int first = c.minimum; first <= c.maximum; first += GM_CHANNELS) {
        {
            // The writer lives in its own block and is gone before the reader is built, so the
            // values can pass between them through the records alone.
            GmForm writer;
            for (int ch = 0; ch < GM_CHANNELS; ++ch) {
                // The last round may run past the end: with first = 48 for shiftDial, all 16
                // channels are given 48.
                const int value = qMin(first + ch, c.maximum);
                dial(writer, QStringLiteral("%1%2").arg(c.stem).arg(ch + 1))->setValue(value);
                // 7-bit two's complement, whatever the window shows.
                QCOMPARE(int(recordByte(ch, c.byte)), value & 0x7F);
            }
        }
        GmForm reader;
        for (int ch = 0; ch < GM_CHANNELS; ++ch) {
            const int value = qMin(first + ch, c.maximum);
            // The reader must restore the sign: -48 was stored as 80 and has to appear as -48
            // again.
            QCOMPARE(dial(reader, QStringLiteral("%1%2").arg(c.stem).arg(ch + 1))->value(), value);
        }
    }
}

void TestGmForm::findControlLookup()
{
    QObject a, b, c;
    QHash<QObject *, TParamAddress> map;
    QCOMPARE(findControl(map, 0, 0x2E, 1), nullptr);
    // The first three fields are the part, the command and the com that findControl compares. a
    // and b share the first two and differ in the third, so all three have to take part in the
    // match.
    map.insert(&a, TParamAddress{3, 0x2E, 5, 0xFF, 0, 1});
    map.insert(&b, TParamAddress{3, 0x2E, 4, 7, 64, -1});
    map.insert(&c, TParamAddress{0xFF, 0x21, 21, 5, 0, 1});
    QCOMPARE(findControl(map, 3, 0x2E, 5), &a);
    QCOMPARE(findControl(map, 3, 0x2E, 4), &b); // dato, offset and sign not compared
    QCOMPARE(findControl(map, 0xFF, 0x21, 21), &c);
    // This key and the next each miss an entry in a single field, first the part, then the
    // command, and must find nothing.
    QCOMPARE(findControl(map, 4, 0x2E, 5), nullptr);
    QCOMPARE(findControl(map, 3, 0x21, 5), nullptr);

    // Two entries with the same part, command and com: the first in the map's order.
    QObject d;
    // QHash promises no particular order, so the expected winner is not known beforehand. The loop
    // below finds it by walking the same unchanged map, whose order stays the same between the two
    // walks.
    map.insert(&d, TParamAddress{3, 0x2E, 5, 1, 0, 1});
    QObject *expected = nullptr;
    for (auto it = map.cbegin(); it != map.cend() && !expected; ++it) {
        if (it.key() == &a || it.key() == &d)
            expected = it.key();
    }
    QCOMPARE(findControl(map, 3, 0x2E, 5), expected);
}

void TestGmForm::screenshot()
{
    // For looking at only: ZOR_GRAB_DIR=/tmp/... writes the window there.
    const QString dir = qEnvironmentVariable("ZOR_GRAB_DIR");
    // QSKIP leaves the function, so without the variable nothing below runs and no file is
    // written.
    if (dir.isEmpty())
        QSKIP("ZOR_GRAB_DIR not set");
    gGmChannels[0].flags = TGmChannel::Mute;
    gGmChannels[2].flags = TGmChannel::Solo | TGmChannel::Drum;
    gGmChannels[2].family = 12;
    gGmChannels[2].bank = 127;
    gGmChannels[2].pch = 8;
    gGmChannels[1].pch = 1;
    // Stores pan -20 as seven bits, which is 108.
    gGmChannels[4].pan = 0x7F & -20;
    gGmChannels[4].vol = 100;
    gPrograms.setup.gmVolume = 90;
    GmForm form;
    form.show();
    // save() returns false when the file cannot be written, for example because the directory does
    // not exist.
    QVERIFY(form.grab().save(dir + "/gmform.png"));
}

// Supplies main() with an application object. The moc file is included after it because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestGmForm)
#include "tst_gmform.moc"
