// Refresh of the parts, organ, rotary and main pages: program bytes become
// widget values and enabled states, and nothing is sent or signalled.

#include <QtTest>

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>

#include "qmyadsrplot.h"
#include "qmydial.h"
#include "qmykeyboard.h"
#include "qmyrangeslider.h"
#include "refreshsupport.h"
#include "wavetable.h"
#include "windowfixture.h"
#include "zorformui.h"

using namespace refreshtest;

// Drives the editor window's refresh functions directly and compares the widgets with the program
// bytes they were drawn from. A typical test puts bytes into the current program with setByte,
// calls one w().update function, reads the widgets back by object name or through ui(), and ends
// with verifyQuiet. Functions ending in _data supply the rows for the test of the same name, which
// fetches one row per run. The window in r is rebuilt for each run, so widget state does not carry
// over, and a test that needs an earlier display state must create it itself.
class TestRefreshParts : public RefreshTest
{
    Q_OBJECT

private:
    QMyDial *dial(const QString &name) { return widget<QMyDial>(name); }

private slots:
    // Qt Test calls init and cleanup around every data row, not just once per test function. Each
    // row therefore starts with a newly built window.
    void init() { r = std::make_unique<RefreshWindow>(); }
    // Runs after a failed check as well, so the old window is destroyed before init builds the
    // next one.
    void cleanup() { r.reset(); }

    // --- Edit page values ---------------------------------------------------

    void voiceValuesShowBytes_data()
    {
        QTest::addColumn<QString>("dialName");
        // The offset is the position of the byte within the program. Voice parameters lie in
        // groups of three, one per part, except the envelope bytes, which lie four apart from part
        // to part.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("shown");

        QTest::newRow("volume part 1") << "volDial1" << 31 << 100 << 100;
        QTest::newRow("volume part 3") << "volDial3" << 33 << 7 << 7;
        QTest::newRow("reverb send part 2") << "reverbSendDial2" << 35 << 90 << 90;
        // The shift dial shows the byte minus 48, so 0 gives -48 and 48 gives 0. A byte of 120
        // would give 72, which is past the dial's end, and 48 is expected instead.
        QTest::newRow("shift 0 is -48") << "shiftDial1" << 37 << 0 << -48;
        QTest::newRow("shift 48 is none") << "shiftDial2" << 38 << 48 << 0;
        QTest::newRow("shift 96 is 48") << "shiftDial3" << 39 << 96 << 48;
        QTest::newRow("shift above 96 clamps") << "shiftDial1" << 37 << 120 << 48;
        // Tune is centred on 64: the dial shows the byte minus 64, so the ends 0 and 127 become
        // -64 and 63.
        QTest::newRow("tune 0 is -64") << "tuneDial1" << 40 << 0 << -64;
        QTest::newRow("tune 127 is 63") << "tuneDial3" << 42 << 127 << 63;
        // Pan runs the other way from tune: the dial shows 64 minus the byte. Byte 0 gives 64 and
        // byte 127 gives -63, so a swapped sign fails on both end rows.
        QTest::newRow("pan 0 shows 64") << "panDial1" << 43 << 0 << 64;
        QTest::newRow("pan 64 is centre") << "panDial2" << 44 << 64 << 0;
        QTest::newRow("pan 127 shows -63") << "panDial3" << 45 << 127 << -63;
        QTest::newRow("chorus send part 3") << "chorusSendDial3" << 48 << 55 << 55;
        QTest::newRow("attack part 2") << "attackDial2" << 75 << 12 << 12;
        QTest::newRow("decay part 3") << "decayDial3" << 80 << 13 << 13;
        QTest::newRow("release part 1") << "releaseDial1" << 73 << 14 << 14;
        QTest::newRow("cutoff part 2") << "cutOffDial2" << 84 << 120 << 120;
        QTest::newRow("dynamic filter part 3") << "dynFiltDial3" << 88 << 3 << 3;
        QTest::newRow("resonance part 1") << "resoDial1" << 89 << 77 << 77;
    }

    void voiceValuesShowBytes()
    {
        QFETCH(QString, dialName);
        QFETCH(int, offset);
        QFETCH(int, byte);
        QFETCH(int, shown);

        setByte(offset, byte);
        // A deep copy of the whole program, taken after setByte and before the refresh. It catches
        // a dial that writes its own value back, for instance a clamped shift of 48 replacing the
        // stored 120.
        const QByteArray before(reinterpret_cast<const char *>(gCurrentProgram), sizeof(TProgram));
        w().updateVoiceValues();
        QCOMPARE(dial(dialName)->value(), shown);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(gCurrentProgram), sizeof(TProgram)), before);
        verifyQuiet();
    }

    void partCheckBoxes_data()
    {
        QTest::addColumn<QString>("prefix");
        // Offset of part 1's byte. Parts 2 and 3 follow directly, so the enable switches are at
        // 16, 17 and 18.
        QTest::addColumn<int>("offset");
        QTest::newRow("enable") << "enableCheckBox" << 16;
        QTest::newRow("insert") << "insertCheckBox" << 49;
        QTest::newRow("sustain") << "sustainCheckBox" << 64;
    }

    void partCheckBoxes()
    {
        QFETCH(QString, prefix);
        QFETCH(int, offset);
        // Any non-zero byte checks.
        const int bytes[3][3] = {{1, 0, 5}, {0, 255, 0}, {0, 0, 0}};
        // The rows run one after another on the same window, so boxes must clear as well as set.
        // Part 1 goes from checked to unchecked between the first two rows, part 2 goes the
        // opposite way, and the last row leaves all three unchecked.
        for (const auto &row : bytes) {
            for (int p = 0; p < 3; ++p)
                setByte(offset + p, row[p]);
            w().updateVoiceValues();
            // Checking all three parts after each refresh shows up a box that is wired to a
            // neighbouring part's byte.
            for (int p = 0; p < 3; ++p)
                QCOMPARE(widget<QCheckBox>(prefix + QString::number(p + 1))->isChecked(), row[p] != 0);
        }
        verifyQuiet();
    }

    void colourAndModulationLists_data()
    {
        QTest::addColumn<int>("colour");
        // An empty text stands for a colour byte that has no list entry. The test then expects
        // index -1, meaning no selection.
        QTest::addColumn<QString>("colourText");
        QTest::addColumn<int>("modulation");
        QTest::addColumn<int>("modulationIndex");
        QTest::newRow("yellow, mod wheel") << 12 << "Yellow" << 1 << 1;
        QTest::newRow("dark yello, off") << 18 << "Dark Yello" << 0 << 0;
        QTest::newRow("none") << 19 << "None" << 1 << 1;
        // Both lists are given a byte they cannot show. Modulation has entries for 0 and 1 only as
        // far as these rows go, and 2 and 200 must deselect the list and not leave the former
        // entry standing.
        QTest::newRow("16 has no name") << 16 << "" << 2 << -1;
        QTest::newRow("0 has no name") << 0 << "" << 200 << -1;
    }

    void colourAndModulationLists()
    {
        QFETCH(int, colour);
        QFETCH(QString, colourText);
        QFETCH(int, modulation);
        QFETCH(int, modulationIndex);

        // Selects some entry first, so that a refresh which ignores an unknown colour would leave
        // a stale name and fail. The spy is cleared afterwards because this selection is part of
        // the preparation, not of the refresh being judged.
        ui().colorComboBox->setCurrentIndex(3);
        r->spy().clear();
        setByte(292, colour);
        setByte(93, modulation);
        w().updateVoiceValues();
        QCOMPARE(ui().colorComboBox->currentText(), colourText);
        // Separates a deselected list from a selected entry whose text happens to be empty: the
        // index must be -1 exactly when no name is expected.
        QCOMPARE(ui().colorComboBox->currentIndex() == -1, colourText.isEmpty());
        QCOMPARE(ui().modulationComboBox2->currentIndex(), modulationIndex);
        verifyQuiet();
    }

    // --- Envelope displays --------------------------------------------------

    // Each envelope byte draws its own segment of its own part's display: one
    // byte at a time is 100, every other envelope byte of the program 0.
    void envelopeDisplaysDrawEachByteInItsSegment_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("segment"); // QMyAdsrPlot::Attack, Decay or Release
        const QPair<const char *, int> segments[] = {
            {"attack", QMyAdsrPlot::Attack}, {"decay", QMyAdsrPlot::Decay}, {"release", QMyAdsrPlot::Release}};
        // Gives nine rows, three parts times three segments. addRow formats the row name, for
        // example "part 2 decay".
        for (int part = 0; part < 3; ++part)
            for (const auto &segment : segments)
                QTest::addRow("part %d %s", part + 1, segment.first) << part << segment.second;
    }

    void envelopeDisplaysDrawEachByteInItsSegment()
    {
        QFETCH(int, part);
        QFETCH(int, segment);

        // Attack, decay and release of part p at 71 + 4p, 72 + 4p, 73 + 4p.
        const auto offset = [](int p, int point) {
            return 71 + 4 * p + (point == QMyAdsrPlot::Attack ? 0 : point == QMyAdsrPlot::Decay ? 1 : 2);
        };
        // Clears all nine envelope bytes first. With a single byte at 100, a segment drawn from
        // the wrong byte or in the wrong part's display has the wrong width.
        for (int p = 0; p < 3; ++p)
            for (int point : {QMyAdsrPlot::Attack, QMyAdsrPlot::Decay, QMyAdsrPlot::Release})
                setByte(offset(p, point), 0);
        setByte(offset(part, segment), 100);
        w().updateVoiceValues();

        for (int p = 0; p < 3; ++p) {
            QMyAdsrPlot *plot = widget<QMyAdsrPlot>(QStringLiteral("adrWidget%1").arg(p + 1));
            const int width = plot->width();
            const int height = plot->height();
            // Guards the geometry before it is used. In a display only a few pixels wide, width /
            // 3 times 100 / 127 would truncate to 0, and a drawn segment could not be told from an
            // empty one.
            QVERIFY2(width >= 30 && height >= 10, qPrintable(QStringLiteral("%1 x %2").arg(width).arg(height)));
            const QPolygonF drawn = plot->drawnPoints();
            // The five points are indexed below by the QMyAdsrPlot enumerators, Start to Release,
            // so the size must hold before any of them is read.
            QCOMPARE(drawn.size(), 5);

            // A full-scale segment spans a third of the width.
            QCOMPARE(drawn[QMyAdsrPlot::Start].x(), 0.0);
            // Relies on the enumerators being consecutive, since point - 1 is the end of the
            // previous segment. Sustain lies inside this range and never matches the tested
            // segment, so its width is expected to be 0.
            for (int point = QMyAdsrPlot::Attack; point <= QMyAdsrPlot::Release; ++point) {
                const int time = (p == part && point == segment) ? 100 : 0;
                // width / 3 is an integer division and the product is truncated again. At a width
                // of 100 a byte of 100 gives 33 * 100 / 127 = 25.98, so 25 pixels. A byte of 0
                // leaves the point exactly on the previous one.
                QVERIFY2(drawn[point].x() - drawn[point - 1].x() == std::trunc(width / 3 * time / 127.0),
                         qPrintable(QStringLiteral("adrWidget%1, segment %2 ends at x %3 after %4")
                                        .arg(p + 1).arg(point).arg(drawn[point].x()).arg(drawn[point - 1].x())));
            }
            // Levels: start 64, attack up to 127, decay down to 64, sustain
            // at 64, release down to 0.
            const double at64 = std::trunc(height - height * 64 / 127.0);
            // In enumerator order from Start to Release. The levels do not depend on the bytes
            // under test, so they are the same for all three displays.
            const QList<double> levels = {at64, 0.0, at64, at64, double(height)};
            for (int point = QMyAdsrPlot::Start; point <= QMyAdsrPlot::Release; ++point)
                QCOMPARE(drawn[point].y(), levels[point]);
        }
        verifyQuiet();
    }

    // --- Ranges -------------------------------------------------------------

    void keyRangeMovesTheSliderWithoutSending()
    {
        // The slider shows 0..59; the program holds 60..127.
        setByte(52, 0);
        setByte(53, 59);
        // Brings the slider to the low range first. The next range starts above the current high
        // end, 60 against 59, so the two ends cannot be moved independently without the slider
        // passing through an impossible state.
        w().updateNoteRange();
        QCOMPARE(ui().rangeSlider1->highValue(), 59u);
        setByte(52, 60);
        setByte(53, 127);
        // Drops what the preparing refresh may have recorded, so verifyQuiet speaks for the second
        // refresh alone.
        r->spy().clear();

        w().updateNoteRange();
        QCOMPARE(ui().rangeSlider1->lowValue(), 60u);
        QCOMPARE(ui().rangeSlider1->highValue(), 127u);
        // The stored bytes are checked as well as the slider, because an intermediate slider
        // position written back would change the range in the program.
        QCOMPARE(byteAt(52), uint8_t(60));
        QCOMPARE(byteAt(53), uint8_t(127));
        QCOMPARE(ui().rangeKeyboard1->lowKey(), 60);
        QCOMPARE(ui().rangeKeyboard1->highKey(), 127);
        QCOMPARE(ui().rangeLowLineEdit1->text(), QStringLiteral("60"));
        QCOMPARE(ui().rangeHighLineEdit1->text(), QStringLiteral("127"));
        verifyQuiet();
    }

    void rangesOfAllParts_data()
    {
        QTest::addColumn<bool>("velocity");
        QTest::newRow("keys") << false;
        QTest::newRow("velocities") << true;
    }

    void rangesOfAllParts()
    {
        QFETCH(bool, velocity);
        // Each part has a low byte followed by a high byte. Part 3's key range is therefore at 56
        // and 57, and its velocity range at 62 and 63.
        const int first = velocity ? 58 : 52;
        // Covers an ordinary range, the full range and the narrowest one with distinct ends. All
        // six numbers differ, so a mix-up between parts or between ends is noticed.
        const int ranges[3][2] = {{10, 20}, {0, 127}, {100, 101}};
        for (int p = 0; p < 3; ++p) {
            setByte(first + 2 * p, ranges[p][0]);
            setByte(first + 2 * p + 1, ranges[p][1]);
        }
        w().updateVoiceValues();
        const QString slider = velocity ? "veloRangeSlider%1" : "rangeSlider%1";
        const QString low = velocity ? "veloLowLineEdit%1" : "rangeLowLineEdit%1";
        const QString high = velocity ? "veloHighLineEdit%1" : "rangeHighLineEdit%1";
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(widget<QMyRangeSlider>(slider.arg(p + 1))->lowValue(), uint(ranges[p][0]));
            QCOMPARE(widget<QMyRangeSlider>(slider.arg(p + 1))->highValue(), uint(ranges[p][1]));
            QCOMPARE(widget<QLineEdit>(low.arg(p + 1))->text(), QString::number(ranges[p][0]));
            QCOMPARE(widget<QLineEdit>(high.arg(p + 1))->text(), QString::number(ranges[p][1]));
            // Only the key ranges have a keyboard display; the velocity ranges have just the
            // slider and the two fields.
            if (!velocity) {
                QCOMPARE(widget<QMyKeyboard>(QStringLiteral("rangeKeyboard%1").arg(p + 1))->lowKey(), ranges[p][0]);
                QCOMPARE(widget<QMyKeyboard>(QStringLiteral("rangeKeyboard%1").arg(p + 1))->highKey(), ranges[p][1]);
            }
        }
        verifyQuiet();
    }

    void invertedRangeIsShownAdjustedAndKeptInTheProgram()
    {
        // Low 90 and high 40 are the wrong way round, an order the slider cannot represent.
        setByte(58, 90);
        setByte(59, 40);
        w().updateVelocityRange();
        // The slider keeps its low end below its high end; the fields show
        // the stored numbers and the program is unchanged.
        QVERIFY(ui().veloRangeSlider1->lowValue() < ui().veloRangeSlider1->highValue());
        QCOMPARE(ui().veloLowLineEdit1->text(), QStringLiteral("90"));
        QCOMPARE(ui().veloHighLineEdit1->text(), QStringLiteral("40"));
        QCOMPARE(byteAt(58), uint8_t(90));
        QCOMPARE(byteAt(59), uint8_t(40));
        verifyQuiet();
    }

    // --- Enabling of the parts ----------------------------------------------

    void voiceEnabling_data()
    {
        QTest::addColumn<int>("on");
        QTest::addColumn<int>("insert");
        // Expected state of part 2's own controls, which follows its enable byte alone. The send
        // dials additionally need the insert byte to be 0, which is why they have a column of
        // their own.
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("sends");
        QTest::newRow("off, direct") << 0 << 0 << false << false;
        QTest::newRow("off, insert") << 0 << 1 << false << false;
        QTest::newRow("on, direct") << 1 << 0 << true << true;
        QTest::newRow("on, insert") << 1 << 1 << true << false;
    }

    void voiceEnabling()
    {
        QFETCH(int, on);
        QFETCH(int, insert);
        QFETCH(bool, controls);
        QFETCH(bool, sends);

        // Part 2 under test; parts 1 and 3 the opposite state.
        setByte(16, !on);
        setByte(17, on);
        setByte(18, !on);
        setByte(49, 0);
        setByte(50, insert);
        setByte(51, 0);
        w().updateVoiceEnabled();

        for (const char *name : {"volDial", "shiftDial", "tuneDial", "panDial", "attackDial", "decayDial",
                                 "releaseDial", "cutOffDial", "dynFiltDial", "resoDial", "rangeSlider",
                                 "veloRangeSlider", "rangeKeyboard", "rangeHighLineEdit", "rangeLowLineEdit",
                                 "veloLowLineEdit", "veloHighLineEdit", "adrWidget"}) {
            QCOMPARE(widget<QWidget>(QLatin1String(name) + "2")->isEnabled(), controls);
            QCOMPARE(widget<QWidget>(QLatin1String(name) + "1")->isEnabled(), !controls);
        }
        QCOMPARE(ui().voice2Button->isEnabled(), controls);
        QCOMPARE(ui().voice1Button->isEnabled(), !controls);
        QCOMPARE(ui().reverbSendDial2->isEnabled(), sends);
        QCOMPARE(ui().chorusSendDial2->isEnabled(), sends);
        // Part 3 has its insert byte at 0, so its send dial depends only on its enable byte, which
        // is the inverse of part 2's.
        QCOMPARE(ui().reverbSendDial3->isEnabled(), !on);
        // The shared insert dials depend on the insert byte even when the part is off: in the row
        // "off, insert" they are enabled while part 2's controls are not.
        QCOMPARE(ui().insertReverbDial->isEnabled(), insert != 0);
        QCOMPARE(ui().insertChorusDial->isEnabled(), insert != 0);
        // The part's own switches keep their state.
        QVERIFY(ui().enableCheckBox2->isEnabled());
        QVERIFY(ui().sustainCheckBox2->isEnabled());
        QVERIFY(ui().modulationComboBox2->isEnabled());
        verifyQuiet();
    }

    void insertSendsFollowAnyPart_data()
    {
        QTest::addColumn<int>("part");
        QTest::newRow("part 1") << 0;
        QTest::newRow("part 2") << 1;
        QTest::newRow("part 3") << 2;
    }

    void insertSendsFollowAnyPart()
    {
        QFETCH(int, part);
        // All parts are off and exactly one has its insert set, so any single insert byte must be
        // enough to enable the dials.
        for (int p = 0; p < 3; ++p) {
            setByte(16 + p, 0);
            setByte(49 + p, p == part);
        }
        w().updateVoiceEnabled();
        QVERIFY(ui().insertReverbDial->isEnabled());
        QVERIFY(ui().insertChorusDial->isEnabled());
        // With the only insert removed, the same window must disable the dials again.
        setByte(49 + part, 0);
        w().updateVoiceEnabled();
        QVERIFY(!ui().insertReverbDial->isEnabled());
        QVERIFY(!ui().insertChorusDial->isEnabled());
    }

    // --- Morphing -----------------------------------------------------------

    void morphing_data()
    {
        // One hex digit per slot, first slot highest: 0x120 stands for the bytes 1, 2 and 0.
        QTest::addColumn<int>("slotBytes");   // bytes 68..70 as 0xABC
        QTest::addColumn<int>("control"); // byte 67
        QTest::newRow("off") << 0x000 << 0;
        QTest::newRow("first second, sustain") << 0x120 << 1;
        QTest::newRow("mod wheel and aftertouch") << 0x120 << 6;
        // The first slot alone decides the on/off box. Here it is 0, so the box is unchecked
        // although the other two lists show 1 and 2.
        QTest::newRow("sustain toggle, third slot set") << 0x012 << 8;
        QTest::newRow("slot out of range") << 0x300 << 15;
    }

    void morphing()
    {
        QFETCH(int, slotBytes);
        QFETCH(int, control);
        const int bytes[3] = {(slotBytes >> 8) & 0xF, (slotBytes >> 4) & 0xF, slotBytes & 0xF};
        for (int i = 0; i < 3; ++i)
            setByte(68 + i, bytes[i]);
        setByte(67, control);
        w().updateMorphing();

        QCOMPARE(ui().morphingOnOffCheckBox->isChecked(), bytes[0] != 0);
        QComboBox *lists[3] = {ui().voice1MorphingComboBox, ui().voice2MorphingComboBox,
                               ui().voice3MorphingComboBox};
        // The lists have entries for 0 to 2. A slot byte of 3, as in 0x300, selects nothing, yet
        // it still counts as on because it is not 0.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lists[i]->currentIndex(), bytes[i] <= 2 ? bytes[i] : -1);
        // One bit per source. Control 6 is 2 + 4, so only the mod wheel and aftertouch boxes are
        // checked.
        QCOMPARE(ui().morphingSustainCheckBox->isChecked(), bool(control & 1));
        QCOMPARE(ui().morphingModWheelCheckBox->isChecked(), bool(control & 2));
        QCOMPARE(ui().morphingAftertouchCheckBox->isChecked(), bool(control & 4));
        QCOMPARE(ui().morphingSustainToggleCheckBox->isChecked(), bool(control & 8));
        verifyQuiet();
    }

    // --- Voice names --------------------------------------------------------

    void voiceNames()
    {
        TGmVoice &voice = gWavetable.families[2].voices[5];
        // The voice is a reference into the global wavetable, so its content is kept here and put
        // back at the end of the test.
        const TGmVoice saved = voice;
        std::memset(&voice, 0, sizeof voice);
        // Copies the eight letters without the terminating zero; the memset above has already
        // cleared the rest of the record.
        std::memcpy(voice.name, "Warm Pad", 8);
        voice.bank = 3;
        voice.pch = 44;

        // Part 2 plays family 2, bank 3, program 44; part 3 a family past the
        // catalogue; part 1 a voice the family does not hold.
        setByte(19 + 4, 2);
        setByte(21 + 4, 3);
        setByte(22 + 4, 44);
        setByte(19 + 8, 13);
        setByte(19, 2);
        setByte(21, 99);
        setByte(22, 99);
        w().updateVoiceNames();
        QCOMPARE(ui().voice2Button->text(), QStringLiteral("Warm Pad"));
        QCOMPARE(ui().voice3Button->text(), QStringLiteral("Unavailable"));
        QCOMPARE(ui().voice1Button->text(), QStringLiteral("Unavailable"));

        // A part of 3 or more changes nothing.
        ui().voice1Button->setText(QStringLiteral("kept"));
        w().updateVoiceName(3);
        QCOMPARE(ui().voice1Button->text(), QStringLiteral("kept"));
        w().updateVoiceName(0);
        QCOMPARE(ui().voice1Button->text(), QStringLiteral("Unavailable"));
        voice = saved;
        verifyQuiet();
    }

    // --- Organ page ---------------------------------------------------------

    void organSwitchesAndLists_data()
    {
        QTest::addColumn<int>("percussion"); // byte 463
        QTest::addColumn<int>("drive");      // byte 510
        QTest::addColumn<int>("vibratoChorus");
        QTest::addColumn<QString>("vibratoChorusText");
        QTest::newRow("all clear") << 0x00 << 0 << 0 << "V1";
        // 0x1D is binary 11101: bit 0 switches percussion on, bit 1 (vibrato/chorus) is clear, and
        // bits 2, 3 and 4 put the type, decay and level lists at index 1.
        QTest::newRow("percussion on, third, fast, normal") << 0x1D << 1 << 26 << "C1";
        QTest::newRow("vibrato/chorus on") << 0x02 << 7 << 77 << "C2";
        QTest::newRow("C3") << 0x1F << 0 << 127 << "C3";
        // 5 matches no item of the vibrato/chorus list, so the list must be deselected. Bit 2
        // alone also shows that the type list is refreshed while percussion is off.
        QTest::newRow("value without item") << 0x04 << 0 << 5 << "";
    }

    void organSwitchesAndLists()
    {
        QFETCH(int, percussion);
        QFETCH(int, drive);
        QFETCH(int, vibratoChorus);
        QFETCH(QString, vibratoChorusText);

        setByte(463, percussion);
        setByte(510, drive);
        setByte(465, vibratoChorus);
        w().updateOrganPage();
        QCOMPARE(ui().organPercussionOnOffCheckBox->isChecked(), bool(percussion & 1));
        QCOMPARE(ui().organVibratoChorusOnOffCheckBox->isChecked(), bool(percussion & 2));
        QCOMPARE(ui().organPercussionTypeComboBox->currentIndex(), (percussion >> 2) & 1);
        QCOMPARE(ui().organPercussionDecayComboBox->currentIndex(), (percussion >> 3) & 1);
        QCOMPARE(ui().organPercussionLevelComboBox->currentIndex(), (percussion >> 4) & 1);
        QCOMPARE(ui().organDriveCheckBox->isChecked(), drive != 0);
        QCOMPARE(ui().organVibratoChorusTypeComboBox->currentText(), vibratoChorusText);
        QCOMPARE(ui().organVibratoChorusTypeComboBox->currentIndex() == -1, vibratoChorusText.isEmpty());
        verifyQuiet();
    }

    void organDialsAndDrawbars()
    {
        // Bit 0 is the on switch and the volume sits above it: 201 = 100 * 2 + 1.
        setByte(453, 201);  // on, volume 100
        setByte(470, 60);   // shift +12
        setByte(467, 11);
        setByte(468, 22);
        setByte(469, 33);
        // Gives the drawbars 3, 13 and so on up to 83, all different, so two swapped drawbars
        // cannot pass.
        for (int k = 0; k < 9; ++k)
            setByte(454 + k, 10 * k + 3);
        w().updateOrganPage();
        QCOMPARE(ui().organVolumeDial->value(), 100);
        QCOMPARE(ui().organShiftDial->value(), 12);
        QCOMPARE(ui().organKeyClickDial->value(), 11);
        QCOMPARE(ui().organChorusDial->value(), 22);
        QCOMPARE(ui().organReverbDial->value(), 33);
        for (int k = 0; k < 9; ++k) {
            QCOMPARE(widget<QSlider>(QStringLiteral("drawbar%1Slider").arg(k + 1))->value(), 10 * k + 3);
            QCOMPARE(widget<QLabel>(QStringLiteral("drawbar%1Label").arg(k + 1))->text(), QString::number(10 * k + 3));
        }
        verifyQuiet();
    }

    // Organ on (bit 0 of 453) and the feed to the rotary (417): the organ
    // widgets follow the organ, the rotary widgets either of them.
    void organAndRotaryEnabling_data()
    {
        QTest::addColumn<int>("organ");
        QTest::addColumn<int>("feed");
        QTest::newRow("both off") << 0 << 0;
        QTest::newRow("organ on") << 1 << 0;
        QTest::newRow("organ off, feed on") << 0 << 1;
        QTest::newRow("both on") << 1 << 3;
    }

    void organAndRotaryEnabling()
    {
        QFETCH(int, organ);
        QFETCH(int, feed);
        // 0x80 is a volume of 64 with the on bit clear. The organ must therefore count as off by
        // bit 0, although the byte as a whole is not 0.
        setByte(453, 0x80 | organ);
        setByte(417, feed);
        w().updateOrganPage();
        w().updateRotaryPage();
        // The feed counts as on for any non-zero byte, as the row with 3 shows.
        const bool rotary = organ || feed;

        QCOMPARE(ui().organOnOffCheckBox->isChecked(), organ != 0);
        // The casts to QWidget * give the braced list a single element type, which the range-based
        // for needs to deduce it.
        for (QWidget *organWidget :
             {static_cast<QWidget *>(ui().organKeyClickLabel), static_cast<QWidget *>(ui().organVolumeLabel),
              static_cast<QWidget *>(ui().organKeyClickDial), static_cast<QWidget *>(ui().organVolumeDial),
              static_cast<QWidget *>(ui().groupBoxPercussion), static_cast<QWidget *>(ui().groupBoxVibratoChorus),
              static_cast<QWidget *>(ui().groupBoxOrganEfx), static_cast<QWidget *>(ui().groupBoxDrawbars),
              static_cast<QWidget *>(ui().organShiftDial), static_cast<QWidget *>(ui().organShiftLabel)})
            QCOMPARE(organWidget->isEnabled(), organ != 0);
        for (QWidget *rotaryWidget :
             {static_cast<QWidget *>(ui().organDriveCheckBox), static_cast<QWidget *>(ui().groupBoxHighRotor),
              static_cast<QWidget *>(ui().groupBoxLowRotor), static_cast<QWidget *>(ui().groupBoxReflections),
              static_cast<QWidget *>(ui().groupBoxRotary)})
            QCOMPARE(rotaryWidget->isEnabled(), rotary);
        QVERIFY(ui().organOnOffCheckBox->isEnabled());
        // The feed switch shows byte 417 (it was left unrefreshed before).
        QCOMPARE(ui().feedToRotaryCheckBox->isChecked(), feed != 0);
        verifyQuiet();
    }

    void rotarySpeed_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("slow") << 0 << "Slow";
        QTest::newRow("brake") << 64 << "Brake";
        QTest::newRow("fast") << 127 << "Fast";
        QTest::newRow("no item keeps the shown one") << 10 << "Fast";
    }

    void rotarySpeed()
    {
        QFETCH(int, speed);
        QFETCH(QString, shown);
        // Starts from "Fast" so that the row with 10 can tell a kept entry from a changed one.
        // Unlike the vibrato/chorus list, this list does not go blank on an unknown value.
        setByte(466, 127);
        w().updateRotaryPage();
        setByte(466, speed);
        w().updateRotaryPage();
        QCOMPARE(ui().organSlowFastComboBox->currentText(), shown);
        verifyQuiet();
    }

    void rotaryDialsAndControlBits()
    {
        // Fills 485 to 509 with 100, 97 and so on down to 28, a different value for each dial. The
        // first three belong to the general dials, the next eleven to the high rotor and the last
        // eleven to the low rotor.
        for (int i = 0; i < 25; ++i)
            setByte(485 + i, 100 - 3 * i);
        // 0x09 sets bits 0 and 3, sustain and sustain toggle. The bits have the same order as in
        // the morphing control byte.
        setByte(464, 0x09);
        w().updateRotaryPage();
        QCOMPARE(ui().organDirectSoundLevelDial->value(), 100);
        QCOMPARE(ui().organReflectionIntensityDial->value(), 97);
        QCOMPARE(ui().organReflectionDelayTimeDial->value(), 94);
        const char *high[] = {"Volume", "HP", "SlowSpeed", "FastSpeed", "AccTime", "DecTime",
                              "BrakeTime", "AMDepth", "FMDepth", "DriveAmount", "DriveLP"};
        const char *low[] = {"Volume", "LP", "SlowSpeed", "FastSpeed", "AccTime", "DecTime",
                             "BrakeTime", "AMDepth", "FMDepth", "DriveAmount", "DriveLP"};
        // The arrays follow the byte order of the rotors, so the index gives the value: the high
        // rotor's volume is 100 - 3 * 3 = 91, the low rotor's 100 - 3 * 14 = 58.
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(dial(QStringLiteral("organHighRotor%1Dial").arg(QLatin1String(high[i])))->value(),
                     100 - 3 * (3 + i));
            QCOMPARE(dial(QStringLiteral("organLowRotor%1Dial").arg(QLatin1String(low[i])))->value(),
                     100 - 3 * (14 + i));
        }
        QVERIFY(ui().organRotarySustainCheckBox->isChecked());
        QVERIFY(!ui().organRotaryModWheelCheckBox->isChecked());
        QVERIFY(!ui().organRotaryAftertouchCheckBox->isChecked());
        QVERIFY(ui().organRotarySustainToggleCheckBox->isChecked());
        // The rotary page does not set the drive switch; the organ page does.
        setByte(510, 1);
        w().updateRotaryPage();
        QVERIFY(!ui().organDriveCheckBox->isChecked());
        verifyQuiet();
    }

    // --- Main page, name and progress ---------------------------------------

    void mainPageFromTheSetUp()
    {
        gPrograms.setup.mainVolume = 90;
        gPrograms.setup.gmVolume = 12;
        w().updateMainPage();
        QCOMPARE(ui().mainVolDial->value(), 90);
        QCOMPARE(ui().gmVolDial->value(), 12);
        // Another program does not change them.
        gPrograms.setup.mainVolume = 91;
        setCurrentProgram(5);
        w().updateAll();
        QCOMPARE(ui().mainVolDial->value(), 91);
        QCOMPARE(ui().gmVolDial->value(), 12);
        verifyQuiet();
    }

    void programName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << QByteArray("Strings") << "Strings";
        // The first letter takes two bytes in UTF-8, so 15 characters fill all 16 bytes and the
        // name has to be read by length. The literal is split after \x84 because the following
        // letters b to f would otherwise be taken as hex digits.
        QTest::newRow("16 bytes, no zero") << QByteArray("\xC3\x84" "bcdefghijklmno") << QString::fromUtf8("Äbcdefghijklmno");
        QTest::newRow("empty") << QByteArray() << "";
    }

    void programName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QVERIFY(bytes.size() <= 16);
        setCurrentProgram(9);
        // Clears the whole field, since the copy below brings no terminating zero and a shorter
        // name would keep the tail of the old one.
        std::memset(gCurrentProgram->name, 0, 16);
        std::memcpy(gCurrentProgram->name, bytes.constData(), size_t(bytes.size()));
        // Moves the pointer away from program 9 after its name is written. Only updateAll
        // following the index can bring it back.
        setCurrentProgram(3);
        gCurrentProgramIdx = 9;   // the index alone moves the current program
        w().updateAll();
        QCOMPARE(gCurrentProgram, &gPrograms.programs[9]);
        QCOMPARE(ui().programLineEdit->text(), shown);
    }

    void updateAllKeepsAnIndexPastTheBank()
    {
        setCurrentProgram(4);
        // One past the last valid index if programs are numbered 0 to 127. updateAll must then
        // keep the pointer on program 4 and not form one beyond the bank.
        gCurrentProgramIdx = 128;
        w().updateAll();
        QCOMPARE(gCurrentProgram, &gPrograms.programs[4]);
        // Makes the global index agree with the pointer again.
        gCurrentProgramIdx = 4;
    }

    void progressBarWrittenOnlyWhenItDiffers()
    {
        ui().progressBar->setRange(0, 50);
        // 20 lies within both the old range and the default 0 to 100, so the change of range does
        // not alter the value. The spy, created after this line, then counts only the write of 5.
        ui().progressBar->setValue(20);
        QSignalSpy moved(ui().progressBar, &QProgressBar::valueChanged);
        w().updateProgress(5);
        QCOMPARE(ui().progressBar->minimum(), 0);
        QCOMPARE(ui().progressBar->maximum(), 100);
        QCOMPARE(ui().progressBar->value(), 5);
        QCOMPARE(moved.size(), 1);
        // The same value again must not produce a second valueChanged.
        w().updateProgress(5);
        QCOMPARE(moved.size(), 1);
        // The arguments are value, minimum and maximum; without the last two the range is 0 to
        // 100.
        w().updateProgress(7, 5, 9);
        QCOMPARE(ui().progressBar->minimum(), 5);
        QCOMPARE(ui().progressBar->maximum(), 9);
        QCOMPARE(ui().progressBar->value(), 7);
        // Without a progress dialog the label text goes nowhere.
        w().updateProgressLabelText(QStringLiteral("ignored"));
        QVERIFY(w().findChildren<QProgressDialog *>().isEmpty());
    }

    void progressDialogTakesRangeValueAndText()
    {
        w().showProgressDialog();
        auto *dialog = w().findChild<QProgressDialog *>();
        QVERIFY(dialog);
        // 30 stays below the maximum of 50, because a QProgressDialog by default resets itself
        // when its value reaches the maximum, and the checks below would then read a different
        // value.
        w().updateProgress(30, 10, 50);
        QCOMPARE(dialog->minimum(), 10);
        QCOMPARE(dialog->maximum(), 50);
        QCOMPARE(dialog->value(), 30);
        QCOMPARE(ui().progressBar->value(), 30);
        w().updateProgressLabelText(QStringLiteral("Erasing ..."));
        QCOMPARE(dialog->labelText(), QStringLiteral("Erasing ..."));
        w().closeProgressDialog();
    }
};

// Supplies main with an application object and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRefreshParts)
#include "tst_refresh_parts.moc"
