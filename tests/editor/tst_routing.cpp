// The set-up of the routing: the dials' ranges, steps, modes, displayed
// scales, decimals, units and ring colours; the GM reverb dials' first
// positions, set without sending; the range fields' validator; the
// equaliser plot's pens and fills.

#include <QIntValidator>
#include <QLineEdit>
#include <QtTest>

#include <qcustomplot.h>

#include "programs.h"
#include "qmydial.h"
#include "qmyparametriceqplot.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Rows of the table fill this struct by position, so the order of its fields must match the order
// of values in each row.
struct Look
{
    // Raw limits and step of the dial. With 0 to 16383 and a step of 127 the range is exactly 129
    // steps, so stepping up from 0 ends on the maximum.
    int min, max, step;
    QMyDial::Mode mode;
    // What the dial shows at `min` and at `max`. shownMin may be the larger of the two: the scale
    // from 5.8 to 0.2 falls as the raw value rises.
    double shownMin, shownMax;
    int decimals;
    const char *suffix;  // UTF-8
};

// Blank cells of the set-up table: the dial's own defaults.
constexpr Look Plain{0, 127, 1, QMyDial::Normal, 0.0, 127.0, 0, ""};
// Short names that keep the rows of the table on one line each.
constexpr QMyDial::Mode Normal = QMyDial::Normal;
constexpr QMyDial::Mode Centered = QMyDial::Centered;

// The expected set-up of one dial, found in the window by its object name.
struct LookRow
{
    // Also the tag of the dial's data row in dialLooks, so a failure names the dial.
    const char *name;
    Look look;
    // Otherwise an index into bandColours, so 0 to 3.
    int band;  // -1: default ring colour
};

// Each dial may appear once only, under its exact object name: otherDialsKeepTheDefaults skips the
// dials named here and subtracts the number of rows from the total, so a repeated or misspelt name
// upsets its count.
const LookRow lookRows[] = {
    {"organShiftDial", {-48, 48, 1, Centered, -48.0, 48.0, 0, ""}, -1},
    {"shiftDial1", {-48, 48, 1, Centered, -48.0, 48.0, 0, ""}, -1},
    {"shiftDial2", {-48, 48, 1, Centered, -48.0, 48.0, 0, ""}, -1},
    {"shiftDial3", {-48, 48, 1, Centered, -48.0, 48.0, 0, ""}, -1},
    {"tuneDial1", {-64, 63, 1, Centered, -64.0, 63.0, 0, ""}, -1},
    {"tuneDial2", {-64, 63, 1, Centered, -64.0, 63.0, 0, ""}, -1},
    {"tuneDial3", {-64, 63, 1, Centered, -64.0, 63.0, 0, ""}, -1},
    {"panDial1", {-63, 64, 1, Centered, 0.0, 127.0, 0, ""}, -1},
    {"panDial2", {-63, 64, 1, Centered, 0.0, 127.0, 0, ""}, -1},
    {"panDial3", {-63, 64, 1, Centered, 0.0, 127.0, 0, ""}, -1},
    {"insertGainDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"insertLevelDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"insertReverbDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"insertChorusDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"compressorRatioDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"compressorThresholdDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"distorsorBrightInDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"distorsorBrightOutDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"distorsorDriveDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"distorsorLevelDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"modDepthDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"modRateDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"modDelayDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"modFeedbackDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"modFastRateDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"modDirectovityDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"wahFreqDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"wahResonanceDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"wahSensitivityDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"wahLfoAmountDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"wahLfoRateDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"tremoloDepthDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"tremoloRateDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"delayCutoffDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"delayTimeDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"delayFeedbackDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"delayDampingDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"delayLevelDial", {0, 16383, 127, Normal, 0.0, 127.0, 0, ""}, -1},
    {"compressorAttackDial", {0, 16383, 127, Normal, 0.96, 120.0, 1, "\nms"}, -1},
    {"compressorReleaseDial", {0, 16383, 127, Normal, 0.015, 6.0, 1, "\ns"}, -1},
    {"compressorMakeUpGainDial", {0, 16383, 127, Normal, 0.0, 18.0, 1, "\ndB"}, -1},
    {"modDryWetDial", {0, 16383, 127, Normal, 0.0, 100.0, 0, "\n%"}, -1},
    {"modAccelerationTimeDial", {0, 16383, 127, Normal, 5.8, 0.2, 1, "\ns"}, -1},
    {"modBrakeTimeDial", {0, 16383, 127, Normal, 5.8, 0.2, 1, "\ns"}, -1},
    {"wahDecayDial", {0, 16383, 127, Normal, 0.01, 5.0, 1, "\ns"}, -1},
    {"eqLowBandFreqDial", {0, 16383, 127, Normal, 20.0, 20000.0, 0, "\nHz"}, 0},
    {"eqMidLowBandFreqDial", {0, 16383, 127, Normal, 20.0, 20000.0, 0, "\nHz"}, 1},
    {"eqMidHighBandFreqDial", {0, 16383, 127, Normal, 20.0, 20000.0, 0, "\nHz"}, 2},
    {"eqHighBandFreqDial", {0, 16383, 127, Normal, 20.0, 20000.0, 0, "\nHz"}, 3},
    {"eqLowBandQDial", {0, 16383, 127, Normal, 0.1, 16.0, 1, ""}, 0},
    {"eqMidLowBandQDial", {0, 16383, 127, Normal, 0.1, 16.0, 1, ""}, 1},
    {"eqMidHighBandQDial", {0, 16383, 127, Normal, 0.1, 16.0, 1, ""}, 2},
    {"eqHighBandQDial", {0, 16383, 127, Normal, 0.1, 16.0, 1, ""}, 3},
    {"eqLowBandGainDial", {0, 16383, 127, Centered, -24.0, 24.0, 1, "\ndB"}, 0},
    {"eqMidLowBandGainDial", {0, 16383, 127, Centered, -24.0, 24.0, 1, "\ndB"}, 1},
    {"eqMidHighBandGainDial", {0, 16383, 127, Centered, -24.0, 24.0, 1, "\ndB"}, 2},
    {"eqHighBandGainDial", {0, 16383, 127, Centered, -24.0, 24.0, 1, "\ndB"}, 3},
    {"modMicAngleDial", {0, 4, 1, Normal, 0.0, 180.0, 0, "°"}, -1},
    {"reverbPreLPFilterDial", {0, 7, 1, Normal, 0.0, 127.0, 0, ""}, -1},
    {"reverbHighShelfFreqDial", {0, 127, 1, Normal, 0.8, 3.0, 1, "\nkHz"}, -1},
    {"reverbPreHpFilterDial", {0, 127, 1, Normal, 0.0, 1.0, 1, "\nkHz"}, -1},
};

// Indexed by equaliser band. The dial rings and the plot's curves are both checked against it,
// which ties a band's dials to its curve by colour.
const Qt::GlobalColor bandColours[4] = {Qt::yellow, Qt::cyan, Qt::green, Qt::magenta};

// A failing QCOMPARE returns from this function only. The failure is recorded, but the caller
// carries on, so the loop in otherDialsKeepTheDefaults still goes through the dials that follow.
void compareLook(QMyDial *dial, const Look &look, QColor ring)
{
    QCOMPARE(dial->minimum(), look.min);
    QCOMPARE(dial->maximum(), look.max);
    QCOMPARE(dial->singleStep(), look.step);
    QCOMPARE(dial->mode(), look.mode);
    QCOMPARE(dial->displayedMinimum(), look.shownMin);
    QCOMPARE(dial->displayedMaximum(), look.shownMax);
    QCOMPARE(int(dial->displayedDecimals()), look.decimals);
    // The suffix holds a degree sign in one row, which takes two bytes in UTF-8; reading it as
    // Latin-1 would give two characters. The leading line break of a unit is part of the
    // comparison.
    QCOMPARE(dial->suffix(), QString::fromUtf8(look.suffix));
    QCOMPARE(dial->valueColor(), ring);
}

} // namespace

class TestRouting : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so every dial
    // of the table is checked in a newly built window.
    void init() { f = std::make_unique<WindowFixture>(); }
    // Destroys the window before the next init() builds another; without it, make_unique would
    // build the new one while the old one still existed.
    void cleanup() { f.reset(); }

    // The rows carry an index into the table instead of the Look itself, so the struct needs no
    // registration as a metatype.
    void dialLooks_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(lookRows)); ++i)
            QTest::newRow(lookRows[i].name) << i;
    }

    void dialLooks()
    {
        QFETCH(int, row);
        const LookRow &r = lookRows[row];
        // findChild gives null if no QMyDial has this name, hence the check before the dial is
        // used.
        auto *dial = f->window().findChild<QMyDial *>(QString::fromLatin1(r.name));
        QVERIFY(dial);
        // A dial outside any window supplies the default ring colour, so the test holds no copy of
        // that colour.
        const QMyDial fresh;
        compareLook(dial, r.look, r.band >= 0 ? QColor(bandColours[r.band]) : fresh.valueColor());
    }

    // Every dial not in the set-up table keeps all the defaults.
    void otherDialsKeepTheDefaults()
    {
        // Object names to skip, since dialLooks checks those dials against their own rows.
        QStringList listed;
        for (const LookRow &r : lookRows)
            listed << QString::fromLatin1(r.name);
        const QMyDial fresh;
        int others = 0;
        for (QMyDial *dial : f->window().findChildren<QMyDial *>()) {
            if (listed.contains(dial->objectName()))
                continue;
            // Counted so that the loop can't pass by finding too few dials.
            ++others;
            compareLook(dial, Plain, fresh.valueColor());
        }
        // With 61 rows, 83 dials must be left. If a row's name matched no dial, the dial meant by
        // it would be counted here as well and give 84.
        QCOMPARE(others, 144 - int(std::size(lookRows)));
        // 47 dials of 14-bit parameters.
        int wide = 0;
        // Adds 1 for each dial whose maximum is 16383. This runs over the listed dials too, as the
        // ones left over were just compared with a maximum of 127.
        for (QMyDial *dial : f->window().findChildren<QMyDial *>())
            wide += dial->maximum() == 16383;
        QCOMPARE(wide, 47);
    }

    // Shown scales at the ends and on the way.
    void shownValues()
    {
        Ui_ZorForm &ui = f->form();
        // The scale is reversed: raw 0 shows the long time, 5.8, and raw 16383 the short one, 0.2.
        ui.modAccelerationTimeDial->setValue(0, false, false);
        QCOMPARE(ui.modAccelerationTimeDial->displayedValue(), 5.8);
        ui.modAccelerationTimeDial->setValue(16383, false, false);
        QCOMPARE(ui.modAccelerationTimeDial->displayedValue(), 0.2);
        // Five positions spread over 0 to 180, so each step adds 180 / 4 = 45. This checks the
        // values between the ends as well.
        const double angles[] = {0, 45, 90, 135, 180};
        for (int v = 0; v <= 4; ++v) {
            ui.modMicAngleDial->setValue(v, false, false);
            QCOMPARE(ui.modMicAngleDial->displayedValue(), angles[v]);
        }
        // A value beyond the range is clamped to the maximum: 9 becomes 4.
        ui.modMicAngleDial->setValue(9, false, false);
        QCOMPARE(ui.modMicAngleDial->value(), 4);
        // Raw and shown ranges are both 127 wide, so at each end the shown value is the raw one
        // plus 63: -63 shows 0 and 64 shows 127.
        ui.panDial1->setValue(-63, false, false);
        QCOMPARE(ui.panDial1->displayedValue(), 0.0);
        ui.panDial1->setValue(64, false, false);
        QCOMPARE(ui.panDial1->displayedValue(), 127.0);
    }

    // None of these dials is in lookRows, so their range is the default 0 to 127, and the start
    // values are its ends or 64, next to its middle.
    void gmReverbStartPositions_data()
    {
        QTest::addColumn<QString>("dial");
        QTest::addColumn<int>("value");
        QTest::newRow("time") << "reverbGmTimeDial" << 64;
        QTest::newRow("high damp") << "reverbGmHDampDial" << 64;
        QTest::newRow("pre HP") << "reverbGmPreHpFilterDial" << 0;
        QTest::newRow("pre LP") << "reverbGmPreLPFilterDial" << 127;
        QTest::newRow("shelf frequency") << "reverbGmHighShelfFreqDial" << 127;
        QTest::newRow("shelf gain") << "reverbGmHighShelfGainDial" << 64;
        QTest::newRow("pre-delay") << "reverbGmPreDelayTimeDial" << 0;
        QTest::newRow("early reflections") << "reverbGmErDial" << 64;
        QTest::newRow("level") << "reverbGmLevelDial" << 64;
    }

    void gmReverbStartPositions()
    {
        QFETCH(QString, dial);
        QFETCH(int, value);
        // Nothing has set the dial since init(), so this is the position that building the window
        // left.
        QCOMPARE(f->window().findChild<QMyDial *>(dial)->value(), value);
    }

    // Building a window sends nothing (the GM reverb dials' first positions
    // included) and writes nothing into the bank.
    void buildingTheWindowSendsNothing()
    {
        // This constructor copies the bytes, so the snapshot stays as it is if the bank changes
        // later.
        const QByteArray before(reinterpret_cast<const char *>(&gPrograms), sizeof(TPrograms));
        // Drops what the fixture's own window may have sent, leaving the check below to the second
        // window.
        f->clearSent();
        {
            // The inner scope destroys the second window before the checks, so they cover its
            // destruction as well as its building.
            ZorForm second(nullptr, &f->prompts);
            WindowFixture::settle();
            QCOMPARE(second.form()->reverbGmPreLPFilterDial->value(), 127);
        }
        QVERIFY(f->sent().isEmpty());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&gPrograms), sizeof(TPrograms)), before);
    }

    void rangeFieldValidator()
    {
        Ui_ZorForm &ui = f->form();
        // The first field's validator is the reference for the other fields. It must not be null,
        // or fields without a validator would all compare equal.
        const QValidator *shared = ui.rangeLowLineEdit1->validator();
        QVERIFY(shared);
        for (QLineEdit *edit : {ui.rangeLowLineEdit1, ui.rangeLowLineEdit2, ui.rangeLowLineEdit3,
                                ui.rangeHighLineEdit1, ui.rangeHighLineEdit2, ui.rangeHighLineEdit3,
                                ui.veloLowLineEdit1, ui.veloLowLineEdit2, ui.veloLowLineEdit3,
                                ui.veloHighLineEdit1, ui.veloHighLineEdit2, ui.veloHighLineEdit3}) {
            // Compares pointers: the fields must share one validator object, and separate ones
            // with equal limits would fail.
            QCOMPARE(edit->validator(), shared);
        }
        auto *range = qobject_cast<const QIntValidator *>(shared);
        QVERIFY(range);
        QCOMPARE(range->bottom(), 0);
        QCOMPARE(range->top(), 127);
        // As its QObject parent, the window deletes the validator; no single field owns it.
        QCOMPARE(shared->parent(), &f->window());
        // The other line edits of the window are not range fields.
        QVERIFY(!ui.programLineEdit->validator() || ui.programLineEdit->validator() != shared);
        // A field with no validator passes too, because `shared` is known not to be null here.
        QVERIFY(ui.byte0LineEdit->validator() != shared);
    }

    void eqPlotBands()
    {
        QMyParametricEqPlot *plot = f->form().parametricEqPlot;
        f->window().setupEqPlot();
        // One graph for each band, with the band's number as its index.
        QCOMPARE(plot->graphCount(), 4);
        for (int b = 0; b < 4; ++b) {
            const QPen pen = plot->graph(b)->pen();
            QCOMPARE(pen.color(), QColor(bandColours[b]));
            QCOMPARE(pen.widthF(), 2.0);
            QCOMPARE(pen.style(), Qt::SolidLine);
            QCOMPARE(pen.capStyle(), Qt::SquareCap);
            QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
            const QBrush brush = plot->graph(b)->brush();
            QColor fill(bandColours[b]);
            // An alpha of 20 out of 255 is about 8 % opaque, so where fills overlap the ones
            // beneath stay visible.
            fill.setAlpha(20);
            QCOMPARE(brush.style(), Qt::SolidPattern);
            QCOMPARE(brush.color(), fill);
            QVERIFY(!plot->graph(b)->data()->isEmpty());  // drawn once
        }
    }

    void eqPlotShowsTheCurrentProgramOnceSetUp()
    {
        // As start-up runs it: the window refreshed first, the plot set up
        // after. The curves must be those of the current program's bands, as
        // the next refresh of the same program draws them.
        TInsert &insert = gCurrentProgram->insert;
        // These writes go straight into the current program's bytes and pass no control, so the
        // window has yet to read them when updateAll() is called below.
        insert.eqOn = 1;
        const uint8_t types[4] = {2, 4, 4, 3};
        for (int b = 0; b < 4; ++b) {
            insert.eqBandType[b] = types[b];
            // Frequencies are 1500, 5500, 9500 and 13500, and Q falls from 6000 to 3000, so no two
            // bands have the same settings.
            insert.eqFreq[b] = uint16_t(1500 + 4000 * b);
            insert.eqQ[b] = uint16_t(6000 - 1000 * b);
            // Bands 0 and 2 get 2500, bands 1 and 3 get 14000. On the gain dials' scale of -24 to
            // 24 dB that is about -16.7 and +17.0, so cuts and boosts alternate.
            insert.eqGain[b] = uint16_t(b % 2 ? 14000 : 2500);
        }
        QMyParametricEqPlot *plot = f->form().parametricEqPlot;
        // Copies the y values of each graph into plain lists, so that one state of the plot can be
        // kept while the next refresh redraws it. The x values are not compared.
        auto curves = [plot] {
            QList<QList<double>> out;
            for (int b = 0; b < plot->graphCount(); ++b) {
                QList<double> values;
                for (auto it = plot->graph(b)->data()->constBegin(); it != plot->graph(b)->data()->constEnd(); ++it)
                    values.append(it->value);
                out.append(values);
            }
            return out;
        };
        f->window().updateAll();
        f->window().setupEqPlot();
        const QList<QList<double>> afterSetUp = curves();
        // Guards the comparison below, which two empty results would also pass.
        QCOMPARE(afterSetUp.size(), 4);
        // The program is unchanged since the set-up, so this refresh must draw the same curves
        // again.
        f->window().updateAll();
        QCOMPARE(afterSetUp, curves());
    }

private:
    // Holds the window from init() to cleanup() and is null outside a running test.
    std::unique_ptr<WindowFixture> f;
};

// Supplies a main() with a QApplication, which the widgets need. As the Q_OBJECT class is defined
// in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestRouting)
#include "tst_routing.moc"
