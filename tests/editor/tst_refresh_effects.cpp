// Refresh of the insert effects, chorus and reverb: values, the enabling
// rules of each effect type, the effect boxes of the two insert slotBytes and
// the equaliser's response plot.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>

#include <cmath>

#include "qmydial.h"
#include "qmylfoplot.h"
#include "qmyparametriceq.h"
#include "qmyparametriceqplot.h"
#include "refreshsupport.h"
#include "windowfixture.h"
#include "zorformui.h"

using namespace refreshtest;

namespace {

// The index is the band number b used throughout: band b has its type in byte 324 + b, its
// frequency at 328 + 2b, its Q at 336 + 2b and its gain at 344 + 2b. The text is the middle part
// of the widget names, so b = 1 gives "eqMidLowBandGainDial". Reordering the names would pair the
// widgets with the bytes of another band.
const char *const kBands[4] = {"Low", "MidLow", "MidHigh", "High"};

// The response the plot should draw for a band (the plot's own curve: 100
// points from 20 Hz to 20 kHz).
QList<QPointF> expectedCurve(double hz, double dB, double q, int type)
{
    // The reference comes from QMyParametricEq rather than from formulas written here, so the
    // comparisons are about which type and figures a band was given. The coefficients are computed
    // after all four setters and before the curve is read. The range and the 100 points must match
    // those of the plot, since the curves are compared point by point.
    QMyParametricEq band;
    band.setType(type);
    band.setFrequency(hz);
    band.setGain(dB);
    band.setQ(q);
    band.computeCoefficients();
    return band.responseCurve(20.0, 20000.0, 100);
}

// The physical values of the equaliser's 14-bit fields.
double hertz(int field)
{
    // Dividing by 16383.0 keeps the division in floating point; with an integer divisor every
    // field below 16383 would give 20 Hz. Field 800 gives 800 / 16383 * 19980 + 20, about 995.65
    // Hz, and the ends give exactly 20 and 20000.
    return field / 16383.0 * (20000.0 - 20.0) + 20.0;
}

double decibels(int field)
{
    // The middle of the range is 8191.5, so no field gives exactly 0 dB: 8191 is about -0.0015 dB
    // and 8192 about +0.0015 dB.
    return field / 16383.0 * 48.0 - 24.0;
}

// Field 0 gives 0.1 and not 0, and 16383 gives 16. Field 934 gives 934 / 16383 * 15.9 + 0.1, about
// 1.0065.
double quality(int field)
{
    return field / 16383.0 * (16.0 - 0.1) + 0.1;
}

// The shape a wave display draws, told from its curve alone: after the flat
// start, a square and a triangle only reach their two extremes (the square
// with level runs between them, the triangle straight from one to the
// other); a sine passes through the levels between.
QString drawnShape(const QPolygonF &curve)
{
    // Levels are told apart by exact equality of the doubles. This relies on a square or triangle
    // repeating the very same two y values; an extreme that differed by a rounding error would
    // count as a third level and turn the answer into a sine.
    QSet<double> levels;
    bool levelRun = false;
    // The first two points belong to the flat start and are skipped, as their level would
    // otherwise count as one more beside the two extremes.
    for (qsizetype i = 2; i < curve.size(); ++i) {
        levels.insert(curve[i].y());
        // The comparison begins at the fourth point, so that its predecessor also lies past the
        // flat start. Requiring x to advance keeps a repeated point from passing as a level run,
        // and a vertical edge does not count either because its y changes.
        if (i > 2 && curve[i].y() == curve[i - 1].y() && curve[i].x() > curve[i - 1].x())
            levelRun = true;
    }
    // The number of levels is judged before the runs, so a sine with two equal neighbouring points
    // is still a sine. Vertices at top, bottom, top give two levels and no run, hence a triangle;
    // top, top, bottom, bottom gives two levels with runs, hence a square.
    if (levels.size() > 2)
        return QStringLiteral("sine");
    // A curve of two points or fewer also ends here, since the loop then collects no level at all.
    if (levels.size() < 2)
        return QStringLiteral("flat");
    // Exactly two levels are left at this point, so the level run alone decides.
    return levelRun ? QStringLiteral("square") : QStringLiteral("triangle");
}

} // namespace

// The tests share one pattern: write bytes of the program with setByte() and setU16(), call one of
// the window's update methods, then read the widgets back. Nothing shows in a widget until that
// update call, so the bytes must be written first. A function ending in _data supplies the rows
// for the test of the same name, and the types of its columns must match those named in QFETCH.
class TestRefreshEffects : public RefreshTest
{
    Q_OBJECT

private:
    // Looks a widget up as a plain QWidget, which is enough for isEnabled(). This lets one list of
    // names mix dials, labels, combo boxes, check boxes, LEDs and plots.
    QWidget *any(const QString &name) { return widget<QWidget>(name); }

    // The plot's curve of band b equals the expected one.
    void verifyBandCurve(int b, const QList<QPointF> &expected)
    {
        // Graph number b of the plot holds band b. A failing check in here returns from this
        // helper only, not from the test that called it; the test is marked as failed but goes on
        // with its next statement.
        const auto data = ui().parametricEqPlot->graph(b)->data();
        // The sizes must agree before the loop, which indexes the expected list by the position in
        // the plot's data.
        QCOMPARE(data->size(), expected.size());
        int i = 0;
        for (auto it = data->constBegin(); it != data->constEnd(); ++it, ++i) {
            // The frequencies start at 20 Hz, so a relative comparison works for them. The levels
            // can be zero or close to it, where a relative comparison breaks down, so they get an
            // absolute tolerance.
            QVERIFY(qFuzzyCompare(it->key, expected[i].x()));
            QVERIFY2(std::abs(it->value - expected[i].y()) < 1e-9,
                     qPrintable(QStringLiteral("band %1 point %2").arg(b).arg(i)));
        }
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so each row
    // starts with a new window and no widget state carries over from the row before.
    void init() { r = std::make_unique<RefreshWindow>(); }
    // Runs after each row, also when a check has failed, and destroys the window before the next
    // one is created.
    void cleanup() { r.reset(); }

    // --- Insert chain values ------------------------------------------------

    void insertValues_data()
    {
        // The word column chooses between a two-byte field and a single byte. Neighbouring fields
        // get different values, such as 300 to 304 for the compressor, so a dial reading the
        // offset next to its own shows the wrong number. Each value lies within its dial's range,
        // for instance 3 for the microphone angle and 7 for the reverb's pre-LP filter; a larger
        // one would be clamped and the comparison would fail.
        QTest::addColumn<QString>("dialName");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("word");
        QTest::addColumn<int>("value");
        const struct { const char *name; int offset; bool word; int value; } rows[] = {
            {"insertGainDial", 294, true, 16383}, {"insertLevelDial", 296, true, 1},
            {"insertReverbDial", 298, true, 8191}, {"insertChorusDial", 300, true, 8192},
            {"compressorAttackDial", 303, true, 300}, {"compressorReleaseDial", 305, true, 301},
            {"compressorRatioDial", 307, true, 302}, {"compressorThresholdDial", 309, true, 303},
            {"compressorMakeUpGainDial", 311, true, 304}, {"distorsorDriveDial", 315, true, 4000},
            {"distorsorBrightInDial", 317, true, 4001}, {"distorsorBrightOutDial", 319, true, 4002},
            {"distorsorLevelDial", 321, true, 4003}, {"modDryWetDial", 355, true, 5000},
            {"modDepthDial", 357, true, 5001}, {"modRateDial", 359, true, 5002}, {"modDelayDial", 361, true, 5003},
            {"modFeedbackDial", 363, true, 5004}, {"modFastRateDial", 366, true, 6000},
            {"modAccelerationTimeDial", 368, true, 6001}, {"modBrakeTimeDial", 370, true, 6002},
            {"modDirectovityDial", 372, true, 6003}, {"modMicAngleDial", 374, false, 3},
            {"wahFreqDial", 378, true, 7000}, {"wahResonanceDial", 380, true, 7001},
            {"wahSensitivityDial", 382, true, 7002}, {"wahDecayDial", 384, true, 7003},
            {"wahLfoAmountDial", 386, true, 7004}, {"wahLfoRateDial", 388, true, 7005},
            {"tremoloDepthDial", 393, true, 8000}, {"tremoloRateDial", 395, true, 8001},
            {"delayLevelDial", 399, true, 9000}, {"delayCutoffDial", 401, true, 9001},
            {"delayTimeDial", 403, true, 9002}, {"delayFeedbackDial", 405, true, 9003},
            {"delayDampingDial", 407, true, 9004}, {"hqDistorsorBiasDial", 410, false, 10},
            {"hqDistorsorDriveDial", 413, false, 13}, {"hqDistorsorBrightnessDial", 414, false, 14},
            {"hqDistorsorLevelDial", 415, false, 15}, {"eqLowBandFreqDial", 328, true, 800},
            {"eqHighBandFreqDial", 334, true, 16383}, {"eqMidLowBandQDial", 338, true, 934},
            {"eqMidHighBandGainDial", 348, true, 8191}, {"chorusPreLpFilterDial", 424, false, 24},
            {"chorusFeedbackDial", 425, false, 25}, {"chorusDelayDial", 426, false, 26},
            {"chorusRateDial", 427, false, 27}, {"chorusDepthDial", 428, false, 28},
            {"chorusLevelDial", 429, false, 29}, {"reverbHDampDial", 439, false, 39},
            {"reverbPreLPFilterDial", 442, false, 7}, {"reverbPreHpFilterDial", 443, false, 43},
            {"reverbHighShelfGainDial", 444, false, 44}, {"reverbHighShelfFreqDial", 445, false, 45},
            {"reverbTimeDial", 446, false, 46}, {"reverbFeedbackDial", 447, false, 47},
            {"reverbPreDelayTimeDial", 448, false, 48}, {"reverbLevelDial", 449, false, 49},
        };
        // The dial's name doubles as the name of the row, so a failure report tells which dial was
        // wrong.
        for (const auto &row : rows)
            QTest::newRow(row.name) << row.name << row.offset << row.word << row.value;
    }

    void insertValues()
    {
        QFETCH(QString, dialName);
        QFETCH(int, offset);
        QFETCH(bool, word);
        QFETCH(int, value);
        // The width matters: the HQ distortion bytes 413, 414 and 415 are direct neighbours, and a
        // two-byte write to one of them would reach into the next.
        if (word)
            setU16(offset, value);
        else
            setByte(offset, value);
        // This one call refreshes the insert effects as well as the chorus and the reverb, so the
        // rows need not say which effect they belong to.
        w().updateEffects();
        QCOMPARE(widget<QMyDial>(dialName)->value(), value);
        verifyQuiet();
    }

    void outOfRangeBytesClamp()
    {
        setByte(374, 9);        // microphone angle 0..4
        setByte(442, 100);      // reverb pre-LP filter 0..7
        // Limiting 65535 and dropping its top two bits both give 16383, so this field cannot tell
        // the two apart. The bytes above can: 9 must become 4 and 100 must become 7, whereas their
        // low three bits would be 1 and 4.
        setU16(294, 0xFFFF);    // beyond 14 bits
        w().updateEffects();
        QCOMPARE(ui().modMicAngleDial->value(), 4);
        QCOMPARE(ui().reverbPreLPFilterDial->value(), 7);
        QCOMPARE(ui().insertGainDial->value(), 16383);
        verifyQuiet();
    }

    void typeListsByPosition_data()
    {
        // The count is the number of entries in the list, so the bytes 0 to count - 1 select an
        // entry and the byte equal to count is the first one without.
        QTest::addColumn<QString>("listName");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::newRow("configuration") << "insertConfigurationComboBox" << 293 << 5;
        QTest::newRow("distortion") << "distorsorTypeComboBox" << 314 << 6;
        QTest::newRow("modulation type") << "modTypeComboBox" << 353 << 5;
        QTest::newRow("modulation wave") << "modWaveComboBox" << 354 << 2;
        QTest::newRow("wah type") << "wahTypeComboBox" << 376 << 4;
        QTest::newRow("wah filter") << "wahFilterComboBox" << 377 << 2;
        QTest::newRow("tremolo type") << "tremoloTypeComboBox" << 391 << 2;
        QTest::newRow("tremolo shape") << "tremoloShapeComboBox" << 392 << 2;
        QTest::newRow("delay type") << "delayTypeComboBox" << 398 << 2;
        QTest::newRow("HQ distortion") << "hqDistorsorTypeComboBox" << 412 << 12;
        QTest::newRow("chorus wave") << "chorusWaveComboBox" << 422 << 3;
        QTest::newRow("chorus type") << "chorusTypeComboBox" << 423 << 8;
        QTest::newRow("reverb size") << "reverbSizeComboBox" << 438 << 3;
        QTest::newRow("reverb type") << "reverbTypeComboBox" << 440 << 8;
    }

    void typeListsByPosition()
    {
        QFETCH(QString, listName);
        QFETCH(int, offset);
        QFETCH(int, count);
        auto *list = widget<QComboBox>(listName);
        // The loop runs one step past the last entry on purpose. With two entries the bytes 0, 1
        // and 2 must give the indexes 0, 1 and -1. As an entry was selected just before the last
        // step, the -1 shows that the refresh clears the selection instead of leaving the old one.
        for (int value = 0; value <= count; ++value) {
            setByte(offset, value);
            w().updateEffects();
            QCOMPARE(list->currentIndex(), value < count ? value : -1);
        }
        verifyQuiet();
    }

    void onOffSwitches_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<int>("offset");
        QTest::newRow("compressor") << "compressorOnOffCheckBox" << 302;
        QTest::newRow("distortion") << "distorsorOnOffCheckBox" << 313;
        QTest::newRow("equaliser") << "eqOnOffCheckBox" << 323;
        QTest::newRow("modulation") << "modOnOffCheckBox" << 352;
        QTest::newRow("rotor fast") << "modSlowFastCheckBox" << 365;
        QTest::newRow("wah") << "wahOnOffCheckBox" << 375;
        QTest::newRow("tremolo") << "tremoloOnOffCheckBox" << 390;
        QTest::newRow("delay") << "delayOnOffCheckBox" << 397;
        QTest::newRow("HQ distortion") << "hqDistorsorCheckBox" << 409;
        QTest::newRow("HQ distortion boost") << "hqDistorsorBoostCheckBox" << 411;
    }

    void onOffSwitches()
    {
        QFETCH(QString, boxName);
        QFETCH(int, offset);
        auto *box = widget<QCheckBox>(boxName);
        // Any byte other than zero means on, which the 200 covers. Each nonzero value is followed
        // by a zero, so the box has to change at every step after the first and a box that merely
        // kept its state would fail.
        for (int value : {1, 0, 200, 0}) {
            setByte(offset, value);
            w().updateEffects();
            QCOMPARE(box->isChecked(), value != 0);
        }
        verifyQuiet();
    }

    // --- Simple effect boxes: enabled with their on byte --------------------

    void simpleBoxesFollowTheirSwitch_data()
    {
        // Each row names the on byte, the check box that shows it and the widgets that must follow
        // it. The names have to match the object names of the widgets letter by letter, including
        // spellings such as "distorsorBrighthInLabel" and "delayLavelLabel".
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("onOff");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("compressor") << 302 << "compressorOnOffCheckBox"
                                    << QStringList{"compressorAttackDial", "compressorReleaseDial",
                                                   "compressorMakeUpGainDial", "compressorRatioDial",
                                                   "compressorThresholdDial", "compressorAttackLabel",
                                                   "compressorReleaseLabel", "compressorMakeUpGainLabel",
                                                   "compressorRatioLabel", "compressorThresholdLabel"};
        QTest::newRow("distortion") << 313 << "distorsorOnOffCheckBox"
                                    << QStringList{"distorsorTypeComboBox", "distorsorBrightInDial",
                                                   "distorsorBrightOutDial", "distorsorDriveDial",
                                                   "distorsorLevelDial", "distorsorTypeLabel", "distorsorDriveLabel",
                                                   "distorsorBrighthInLabel", "distorsorBrightOutLabel",
                                                   "distorsorLevelLabel"};
        QTest::newRow("HQ distortion") << 409 << "hqDistorsorCheckBox"
                                       << QStringList{"hqDistorsorBoostCheckBox", "hqDistorsorTypeComboBox",
                                                      "hqDistorsorBiasDial", "hqDistorsorBrightnessDial",
                                                      "hqDistorsorDriveDial", "hqDistorsorLevelDial",
                                                      "hqDistorsorTypeLabel", "hqDistorsorBiasLabel",
                                                      "hqDistorsorDriveLabel", "hqDistorsorBrightnessLabel",
                                                      "hqDistorsorLevelLabel"};
        QTest::newRow("delay") << 397 << "delayOnOffCheckBox"
                               << QStringList{"delayTypeComboBox", "delayCutoffDial", "delayTimeDial",
                                              "delayFeedbackDial", "delayDampingDial", "delayLevelDial",
                                              "delayTypeLabel", "delayCutoffLabel", "delayTimeLabel",
                                              "delayFeedbackLabel", "delayDampingLabel", "delayLavelLabel"};
        QTest::newRow("tremolo") << 390 << "tremoloOnOffCheckBox"
                                 << QStringList{"tremoloTypeComboBox", "tremoloShapeComboBox", "tremoloDepthDial",
                                                "tremoloRateDial", "tremoloTypeLabel", "tremoloShapeLabel",
                                                "tremoloDepthLabel", "tremoloRateLabel", "tremoloRateLed",
                                                "tremoloLfoPlot"};
        // The empty name stands for the lack of a check box: the chorus row tests only its
        // controls against byte 421, and the checks on the switch are skipped.
        QTest::newRow("chorus") << 421 << QString()
                                << QStringList{"chorusTypeComboBox", "chorusTypeLabel", "chorusWaveComboBox",
                                               "chorusWaveLabel", "chorusLevelDial", "chorusLevelLabel",
                                               "chorusRateDial", "chorusRateLabel", "chorusDepthDial",
                                               "chorusDepthLabel", "chorusDelayDial", "chorusDelayLabel",
                                               "chorusFeedbackDial", "chorusFeedbackLabel", "chorusPreLpFilterDial",
                                               "chorusPreLpFilterLabel"};
    }

    void simpleBoxesFollowTheirSwitch()
    {
        QFETCH(int, offset);
        QFETCH(QString, onOff);
        QFETCH(QStringList, controls);
        // Going on, off and on again within one window shows that the controls are also enabled
        // again after having been disabled, not just set once.
        for (int on : {1, 0, 1}) {
            setByte(offset, on);
            w().updateEffects();
            for (const QString &name : controls)
                QVERIFY2(any(name)->isEnabled() == bool(on), qPrintable(name));
            // The switch itself stays enabled and shows the byte.
            if (!onOff.isEmpty()) {
                QVERIFY(any(onOff)->isEnabled());
                QCOMPARE(widget<QCheckBox>(onOff)->isChecked(), bool(on));
            }
        }
        verifyQuiet();
    }

    // --- Equaliser ----------------------------------------------------------

    // Band types: the list shows the type, and the band's gain, frequency and
    // Q controls are enabled as the type uses them, with the equaliser on.
    void equaliserTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("on");
        QTest::addColumn<int>("listIndex");
        QTest::addColumn<bool>("gain");
        QTest::addColumn<bool>("frequency");
        QTest::addColumn<bool>("q");
        // Types 8 and 9 have no entry in the list and give index -1, yet they leave all three
        // controls enabled. Type 0 disables all three although the equaliser is on.
        const struct { int type; int index; bool gain, frequency, q; } rows[] = {
            {0, 0, false, false, false}, {1, 1, false, true, false}, {2, 2, false, true, true},
            {3, 3, true, true, false},   {4, 4, true, true, true},   {5, 5, true, true, false},
            {6, 6, false, true, false},  {7, 7, false, true, true},  {8, -1, true, true, true},
            {9, -1, true, true, true},
        };
        // Each type gives two rows. With the equaliser off the list index is the same as with it
        // on, because the list still shows the type, while gain, frequency and Q are all disabled.
        for (const auto &row : rows) {
            QTest::addRow("type %d on", row.type) << row.type << 1 << row.index << row.gain << row.frequency << row.q;
            QTest::addRow("type %d off", row.type) << row.type << 0 << row.index << false << false << false;
        }
    }

    void equaliserTypes()
    {
        QFETCH(int, type);
        QFETCH(int, on);
        QFETCH(int, listIndex);
        QFETCH(bool, gain);
        QFETCH(bool, frequency);
        QFETCH(bool, q);

        // The type on each band in turn, the other bands at the opposite
        // extreme.
        for (int b = 0; b < 4; ++b) {
            // The other bands get a type whose enabling differs from the tested one: 4 enables all
            // three controls and 0 none. Testing type 1 on band 2 writes 0, 0, 1, 0 to bytes 324
            // to 327, so a band that took its rule from another band's byte would leave the
            // frequency dial disabled and fail.
            for (int other = 0; other < 4; ++other)
                setByte(324 + other, other == b ? type : (type == 0 ? 4 : 0));
            setByte(323, on);
            w().updateInsertEq();
            const QString band = QLatin1String(kBands[b]);
            QCOMPARE(widget<QComboBox>("eq" + band + "BandComboBox")->currentIndex(), listIndex);
            QCOMPARE(any("eq" + band + "BandGainLabel")->isEnabled(), gain);
            QCOMPARE(any("eq" + band + "BandGainDial")->isEnabled(), gain);
            QCOMPARE(any("eq" + band + "BandFreqLabel")->isEnabled(), frequency);
            QCOMPARE(any("eq" + band + "BandFreqDial")->isEnabled(), frequency);
            QCOMPARE(any("eq" + band + "BandQLabel")->isEnabled(), q);
            QCOMPARE(any("eq" + band + "BandQDial")->isEnabled(), q);
            // The type list and its label depend on the on byte alone. A band of type 0 therefore
            // keeps its list enabled while its gain, frequency and Q are disabled.
            QCOMPARE(any("eq" + band + "BandComboBox")->isEnabled(), bool(on));
            QCOMPARE(any("eq" + band + "BandTypeLabel")->isEnabled(), bool(on));
        }
        for (const char *name : {"eqResetButton", "eqEditButton", "parametricEqPlot"})
            QCOMPARE(any(name)->isEnabled(), bool(on));
        // The switch must stay usable in the off rows too, or the equaliser could not be turned on
        // again from the window.
        QVERIFY(ui().eqOnOffCheckBox->isEnabled());
        verifyQuiet();
    }

    // The plot: fields 0..16383 mapped linearly to hertz, decibels and Q; the
    // module's band codes to the plot's types (0 no filter, 8 and above
    // all-pass).
    void equaliserPlot_data()
    {
        // The columns hold raw fields and the module's type code; the last one is the type the
        // plot must use for that code. The enumerators are cast to int because a value streamed
        // into a row must have exactly the type its column was declared with. Codes 2 and 6 have
        // no row here.
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("q");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("plotType");
        QTest::newRow("lowest, off") << 0 << 0 << 0 << 0 << int(QMyParametricEq::NoFilter);
        QTest::newRow("800, peak") << 800 << 8191 << 934 << 4 << int(QMyParametricEq::PeakingFilter);
        QTest::newRow("8191, low shelf") << 8191 << 8192 << 16383 << 3 << int(QMyParametricEq::LowShelfFilterFirstOrder);
        QTest::newRow("highest, HP 12") << 16383 << 16383 << 100 << 7 << int(QMyParametricEq::HighPassFilter12dB);
        QTest::newRow("LP 6") << 400 << 3000 << 2000 << 1 << int(QMyParametricEq::LowPassFilter6dB);
        QTest::newRow("high shelf") << 12000 << 100 << 5000 << 5 << int(QMyParametricEq::HighShelfFilterFirstOrder);
        QTest::newRow("code 8") << 5000 << 9000 << 3000 << 8 << int(QMyParametricEq::AllPassFilter);
        QTest::newRow("code 9") << 5000 << 9000 << 3000 << 9 << int(QMyParametricEq::AllPassFilter);
    }

    // The window's linear scalings of the fields, as the plot draws them: the
    // curve of a band equals that of the physical figures (hertz, decibels,
    // Q) worked out by hand from 20..20000 Hz, -24..24 dB and Q 0.1..16.
    void equaliserScalings_data()
    {
        // The physical figures are written out as numbers instead of coming from hertz(),
        // decibels() and quality(), so this test does not depend on those helpers. In the mixed
        // row, field 4000 gives 4000 / 16383 * 48 - 24, about -12.2805 dB.
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("q");
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("dB");
        QTest::addColumn<double>("quality");
        QTest::newRow("lowest") << 0 << 0 << 0 << 20.0 << -24.0 << 0.1;
        QTest::newRow("highest") << 16383 << 16383 << 16383 << 20000.0 << 24.0 << 16.0;
        QTest::newRow("reset values") << 800 << 8191 << 934 << 995.645486175 << -0.001464933 << 1.006464018;
        QTest::newRow("mixed") << 12000 << 4000 << 16383 << 14654.682292620 << -12.280534701 << 16.0;
    }

    void equaliserScalings()
    {
        QFETCH(int, frequency);
        QFETCH(int, gain);
        QFETCH(int, q);
        QFETCH(double, hz);
        QFETCH(double, dB);
        QFETCH(double, quality);

        setByte(323, 1);
        // A peak is a type that uses gain, frequency and Q together, as equaliserTypes() has it,
        // so the curve depends on all three fields. Those of band 1 lie two bytes after those of
        // band 0: 328 + 2 = 330, 344 + 2 = 346 and 336 + 2 = 338.
        setByte(325, 4);    // band 1 a peak
        setU16(330, frequency);
        setU16(346, gain);
        setU16(338, q);
        w().updateInsertEq();

        const QList<QPointF> expected = expectedCurve(hz, dB, quality, QMyParametricEq::PeakingFilter);
        const auto data = ui().parametricEqPlot->graph(1)->data();
        QCOMPARE(data->size(), expected.size());
        int i = 0;
        for (auto it = data->constBegin(); it != data->constEnd(); ++it, ++i) {
            QVERIFY(qFuzzyCompare(it->key, expected[i].x()));
            // The tolerance is wider than the 1e-9 of verifyBandCurve() because the expected
            // figures are rounded to nine decimals, and that rounding carries through to the
            // curve.
            QVERIFY2(std::abs(it->value - expected[i].y()) < 1e-6,
                     qPrintable(QStringLiteral("point %1: %2 dB, expected %3 dB").arg(i).arg(it->value).arg(
                         expected[i].y())));
        }
    }

    void equaliserPlot()
    {
        QFETCH(int, frequency);
        QFETCH(int, gain);
        QFETCH(int, q);
        QFETCH(int, code);
        QFETCH(int, plotType);

        // Band 2 under test, the others a fixed peak.
        for (int b = 0; b < 4; ++b) {
            // Band 2 reads its type from byte 326, its frequency from 332, its gain from 348 and
            // its Q from 340. The other bands hold values that no row uses for band 2, so a mix-up
            // of bands changes a curve.
            setByte(324 + b, b == 2 ? code : 4);
            setU16(328 + 2 * b, b == 2 ? frequency : 2000);
            setU16(344 + 2 * b, b == 2 ? gain : 12000);
            setU16(336 + 2 * b, b == 2 ? q : 900);
        }
        setByte(323, 1);
        w().updateInsertEq();
        verifyBandCurve(2, expectedCurve(hertz(frequency), decibels(gain), quality(q), plotType));
        // Band 0 is checked as well, to show that the values under test reached band 2 only.
        verifyBandCurve(0, expectedCurve(hertz(2000), decibels(12000), quality(900), QMyParametricEq::PeakingFilter));
        verifyQuiet();
    }

    // One refresh recomputes the plot once: the setters do not, the one
    // recomputation of all bands follows them. (The plot recomputes itself
    // when it is disabled, to draw in its disabled colours; the equaliser
    // stays on here.)
    void equaliserPlotRecomputedOncePerRefresh()
    {
        QMyParametricEqPlot *plot = ui().parametricEqPlot;
        // The equaliser is switched on and refreshed before the counting starts, so the refreshes
        // measured below do not change the plot's enabled state, which would add a recomputation
        // of its own.
        setByte(323, 1);
        w().updateEffects();
        QSignalSpy replots(plot, &QCustomPlot::beforeReplot);
        // The number of replots in one recomputation is measured here rather than assumed, so the
        // test holds whatever that number is.
        plot->updateAllBands();
        const int oneRecomputation = replots.size();
        // With a count of zero the comparisons below would also pass if the refresh never touched
        // the plot.
        QVERIFY(oneRecomputation > 0);
        replots.clear();

        // A frequency of band 0 and the type of band 1 change together, yet the whole effects
        // refresh may cost only one recomputation, not one for each changed band.
        setU16(328, 1234);
        setByte(325, 6);
        w().updateEffects();
        QCOMPARE(replots.size(), oneRecomputation);
        replots.clear();
        // No byte has changed since the last refresh, and the equaliser's own refresh must still
        // recompute exactly once.
        w().updateInsertEq();
        QCOMPARE(replots.size(), oneRecomputation);
    }

    // A whole refresh replots the plot once, also when the equaliser is
    // switched on or off with it (the plot disabled or enabled as well), and
    // the plot then holds the curves of the new program in the colours of
    // its state.
    void equaliserPlotReplotsOncePerWholeRefresh_data()
    {
        // The four rows cover every pair of old and new switch states, as enabling or disabling
        // the plot is where an extra replot could come from.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("on, stays on") << 1 << 1;
        QTest::newRow("on to off") << 1 << 0;
        QTest::newRow("off to on") << 0 << 1;
        QTest::newRow("off, stays off") << 0 << 0;
    }

    void equaliserPlotReplotsOncePerWholeRefresh()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QMyParametricEqPlot *plot = ui().parametricEqPlot;
        setByte(323, before);
        w().updateAll();
        // Confirms the starting state, without which the row would not test the change it is named
        // after.
        QCOMPARE(plot->isEnabled(), before != 0);

        // The spy is created after the first refresh, so only the replots of the second one are
        // counted.
        QSignalSpy replots(plot, &QCustomPlot::beforeReplot);
        setByte(323, after);
        // Every band gets its own figures: the frequency fields are 1000, 4000, 7000 and 10000,
        // the gain fields 4000 to 10000 and the Q fields 700 to 1000. A curve left from the
        // earlier program or drawn for the wrong band therefore does not match.
        for (int b = 0; b < 4; ++b) {
            setByte(324 + b, 4);
            setU16(328 + 2 * b, 1000 + 3000 * b);
            setU16(344 + 2 * b, 4000 + 2000 * b);
            setU16(336 + 2 * b, 700 + 100 * b);
        }
        w().updateAll();
        // Here the count is exactly one and not a measured baseline: all changes of a whole
        // refresh, including the enabled state, must end in a single replot.
        QCOMPARE(replots.size(), 1);
        QCOMPARE(plot->isEnabled(), after != 0);
        for (int b = 0; b < 4; ++b) {
            // The curves are checked with the equaliser off too. Switching it off changes only the
            // colour, and the plot must still hold the new program's data.
            verifyBandCurve(b, expectedCurve(hertz(1000 + 3000 * b), decibels(4000 + 2000 * b), quality(700 + 100 * b),
                                             QMyParametricEq::PeakingFilter));
            // Light gray marks the disabled plot. Comparing the two conditions checks both
            // directions: gray when off, and any other colour when on.
            QCOMPARE(plot->graph(b)->pen().color() == QColor(Qt::lightGray), after == 0);
        }
    }

    // --- Modulation ---------------------------------------------------------

    // The controls each modulation type uses (M: enabled with modulation on,
    // off: disabled; a type of 5 or more leaves them as they were).
    void modulationTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("on");
        QTest::addColumn<QString>("uses"); // wave, dry/wet, delay, feedback, rotor: 1 used, 0 not
        // With modulation off the string stays the same, as it describes the type alone; the test
        // combines it with the on byte.
        for (int on : {1, 0}) {
            QTest::addRow("chorus %d", on) << 0 << on << "11100";
            QTest::addRow("vibrato %d", on) << 1 << on << "10000";
            QTest::addRow("flanger %d", on) << 2 << on << "11110";
            QTest::addRow("phaser %d", on) << 3 << on << "11010";
            QTest::addRow("rotary %d", on) << 4 << on << "00001";
        }
    }

    void modulationTypes()
    {
        QFETCH(int, type);
        QFETCH(int, on);
        QFETCH(QString, uses);

        // The order of the groups must follow the characters of the uses string: character g tells
        // whether the type uses group g. The rotor's dial is named "modDirectovityDial" and its
        // label "modDirectivityLabel", and the lookup needs both spellings as they are.
        const QStringList groups[5] = {
            {"modWaveLabel", "modWaveComboBox"},
            {"modDryWetLabel", "modDryWetDial"},
            {"modDelayLabel", "modDelayDial"},
            {"modFeedbackLabel", "modFeedbackDial"},
            {"modFastRateDial", "modAccelerationTimeDial", "modBrakeTimeDial", "modDirectovityDial", "modMicAngleDial",
             "modFastRateLabel", "modAccelerationTimeLabel", "modBrakeTimeLabel", "modDirectivityLabel",
             "modMicAngleLabel", "modSlowFastCheckBox", "modFastRateLed"},
        };
        setByte(352, on);
        setByte(353, type);
        w().updateInsertMod();
        for (int g = 0; g < 5; ++g) {
            // For the flanger, "11110" enables the first four groups and disables the rotor group;
            // with modulation off every group is expected to be disabled.
            const bool expected = on && uses[g] == QLatin1Char('1');
            for (const QString &name : groups[g])
                QVERIFY2(any(name)->isEnabled() == expected, qPrintable(name));
        }
        // These widgets are common to all the types and follow the on byte alone.
        for (const char *name : {"modTypeLabel", "modTypeComboBox", "modDepthLabel", "modDepthDial", "modRateLabel",
                                 "modRateDial", "modRateLed", "modLfoPlot"})
            QVERIFY2(any(name)->isEnabled() == bool(on), name);
        QVERIFY(ui().modOnOffCheckBox->isEnabled());

        // Type 5 keeps every type-dependent state as it is.
        QList<bool> before;
        for (const QStringList &group : groups)
            for (const QString &name : group)
                before.append(any(name)->isEnabled());
        // The on byte is flipped together with the type. Had only the type changed, a refresh that
        // still applied the switch to these groups could go unnoticed. After the flanger switched
        // on, for example, the wave list must stay enabled although modulation is now off.
        setByte(353, 5);
        setByte(352, !on);
        w().updateInsertMod();
        QList<bool> after;
        for (const QStringList &group : groups)
            for (const QString &name : group)
                after.append(any(name)->isEnabled());
        // The states are compared as lists gathered in the same order, so each position stands for
        // the same widget before and after.
        QCOMPARE(after, before);
        QCOMPARE(ui().modTypeComboBox->currentIndex(), -1);
        // The rotor box is hidden even when the type before was rotary, although the controls
        // inside it keep their enabled state.
        QVERIFY(ui().groupBoxRotor->isHidden());
        verifyQuiet();
    }

    void modulationWaveWithoutItem()
    {
        // The list has two entries, so 2 selects none. The wave display treats the same byte
        // differently and draws a sine for it, as the "modulation 2" row further down expects.
        setByte(354, 2);
        w().updateInsertMod();
        QCOMPARE(ui().modWaveComboBox->currentIndex(), -1);
        verifyQuiet();
    }

    // --- Insert slotBytes -------------------------------------------------------

    // Byte 416: low nibble slot 1, high nibble slot 2; with byte 353 the
    // modulation type. Boxes shown after the whole effects refresh.
    void slotConfiguration_data()
    {
        // In 0x21 the low nibble 1 puts the distortion in slot 1 and the high nibble 2 the tremolo
        // in slot 2, hence "010001". A nibble without an entry gives index -1, but a box is still
        // shown: the compressor for slot 1 and the modulation for slot 2. The rotor box needs both
        // a slot 2 nibble of 0 and the rotary type, which is why 0x31 with type 4 leaves it
        // hidden.
        QTest::addColumn<int>("slotBytes");
        QTest::addColumn<int>("modType");
        QTest::addColumn<int>("slot1Index");
        QTest::addColumn<int>("slot2Index");
        QTest::addColumn<QString>("shown"); // compressor, distortion, modulation, rotor, wah, tremolo
        QTest::newRow("0x00, chorus") << 0x00 << 0 << 0 << 0 << "101000";
        QTest::newRow("0x00, rotary") << 0x00 << 4 << 0 << 0 << "101100";
        QTest::newRow("0x00, phaser") << 0x00 << 3 << 0 << 0 << "101000";
        QTest::newRow("0x01, distortion") << 0x01 << 0 << 1 << 0 << "011000";
        QTest::newRow("0x21, distortion and tremolo") << 0x21 << 4 << 1 << 2 << "010001";
        QTest::newRow("0x10, wah") << 0x10 << 4 << 0 << 1 << "100010";
        QTest::newRow("0x20, tremolo") << 0x20 << 0 << 0 << 2 << "100001";
        QTest::newRow("0x02, slot 1 without item") << 0x02 << 0 << -1 << 0 << "101000";
        QTest::newRow("0x31, slot 2 without item, rotary") << 0x31 << 4 << 1 << -1 << "011000";
        QTest::newRow("0xF0, slot 2 without item") << 0xF0 << 0 << 0 << -1 << "101000";
    }

    void slotConfiguration()
    {
        QFETCH(int, slotBytes);
        QFETCH(int, modType);
        QFETCH(int, slot1Index);
        QFETCH(int, slot2Index);
        QFETCH(QString, shown);

        setByte(416, slotBytes);
        setByte(353, modType);
        w().updateEffects();
        QCOMPARE(ui().insertSlot1ComboBox->currentIndex(), slot1Index);
        QCOMPARE(ui().insertSlot2ComboBox->currentIndex(), slot2Index);
        // The order of the boxes must match the order of the characters in the shown string.
        QGroupBox *boxes[6] = {ui().groupBoxCompressor, ui().groupBoxDistorsor, ui().groupBoxModulation,
                               ui().groupBoxRotor, ui().groupBoxWah, ui().groupBoxTremolo};
        // isHidden() tells the state of the box itself, whereas isVisible() would also be false
        // whenever a parent is not on screen.
        for (int i = 0; i < 6; ++i)
            QVERIFY2(boxes[i]->isHidden() == (shown[i] == QLatin1Char('0')), qPrintable(boxes[i]->objectName()));
        verifyQuiet();
    }

    // The slot refresh alone shows the rotor box for a slot nibble without
    // item; the modulation refresh hides it again.
    void slotNibbleThreeShowsThenHidesTheRotor()
    {
        setByte(416, 0x30);
        setByte(353, 4);
        // The two refreshes disagree about nibble 3 with the rotary type, so their order matters:
        // the rotor box ends up hidden only when the modulation refresh comes after the slot
        // refresh. The "0x31, slot 2 without item, rotary" row of slotConfiguration() relies on
        // that order within updateEffects().
        w().updateEffectsSlotConfiguration();
        QVERIFY(!ui().groupBoxModulation->isHidden());
        QVERIFY(!ui().groupBoxRotor->isHidden());
        w().updateInsertMod();
        QVERIFY(ui().groupBoxRotor->isHidden());
    }

    // --- Wah ----------------------------------------------------------------

    void wahTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("on");
        QTest::addColumn<bool>("lfo");       // LFO amount, rate, plot, LED
        QTest::addColumn<bool>("envelope");  // sensitivity, decay
        // Type 3 is the only one driven by the LFO. Type 4 lies past the end of the four-entry
        // list and is treated like the envelope types, so its sensitivity and decay are enabled.
        for (int type = 0; type < 5; ++type) {
            QTest::addRow("type %d on", type) << type << 1 << (type == 3) << (type != 3);
            QTest::addRow("type %d off", type) << type << 0 << false << false;
        }
    }

    void wahTypes()
    {
        QFETCH(int, type);
        QFETCH(int, on);
        QFETCH(bool, lfo);
        QFETCH(bool, envelope);
        setByte(375, on);
        setByte(376, type);
        w().updateInsertWah();
        for (const char *name : {"wahLfoAmountDial", "wahLfoRateDial", "wahLfoAmountLabel", "wahLfoRateLabel",
                                 "wahLfoPlot", "wahLfoRateLed"})
            QVERIFY2(any(name)->isEnabled() == lfo, name);
        for (const char *name : {"wahSensitivityLabel", "wahDecayLabel", "wahSensitivityDial", "wahDecayDial"})
            QVERIFY2(any(name)->isEnabled() == envelope, name);
        // These do not depend on the type, so they must stay enabled for type 3 and type 4 alike
        // while the wah is on.
        for (const char *name : {"wahFilterComboBox", "wahFreqDial", "wahResonanceDial", "wahFilterLabel",
                                 "wahFreqLabel", "wahResonanceLabel", "wahTypeLabel", "wahTypeComboBox"})
            QVERIFY2(any(name)->isEnabled() == bool(on), name);
        QVERIFY(ui().wahOnOffCheckBox->isEnabled());
        verifyQuiet();
    }

    // --- Reverb -------------------------------------------------------------

    // Types 6 and 7 (the delays) use the feedback instead of the pre-delay.
    void reverbTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("on");
        QTest::addColumn<bool>("preDelay");
        QTest::addColumn<bool>("feedback");
        // Type 8 lies past the end of the eight-entry list and behaves like the types that are not
        // delays: it uses the pre-delay.
        for (int type = 0; type < 9; ++type) {
            const bool delay = type == 6 || type == 7;
            QTest::addRow("type %d on", type) << type << 1 << !delay << delay;
            QTest::addRow("type %d off", type) << type << 0 << false << false;
        }
    }

    void reverbTypes()
    {
        QFETCH(int, type);
        QFETCH(int, on);
        QFETCH(bool, preDelay);
        QFETCH(bool, feedback);
        setByte(437, on);
        setByte(440, type);
        w().updateReverb();
        QCOMPARE(ui().reverbPreDelayTimeDial->isEnabled(), preDelay);
        QCOMPARE(ui().reverbPreDelayTimeLabel->isEnabled(), preDelay);
        QCOMPARE(ui().reverbFeedbackDial->isEnabled(), feedback);
        QCOMPARE(ui().reverbFeedbackLabel->isEnabled(), feedback);
        // Everything but the pre-delay and the feedback follows the on byte alone, whatever the
        // type.
        for (const char *name : {"reverbTypeComboBox", "reverbTypeLabel", "reverbSizeComboBox", "reverbSizeLabel",
                                 "reverbLevelDial", "reverbLevelLabel", "reverbTimeDial", "reverbTimeLabel",
                                 "reverbHDampDial", "reverbHDampLabel", "reverbPreHpFilterDial",
                                 "reverbPreHpFilterLabel", "reverbPreLPFilterDial", "reverbPreLPFilterLabel",
                                 "reverbHighShelfFreqDial", "reverbHighShelfFreqLabel", "reverbHighShelfGainDial",
                                 "reverbHighShelfGainLabel"})
            QVERIFY2(any(name)->isEnabled() == bool(on), name);
        verifyQuiet();
    }

    void reverbDelayTypeTurnedOn()
    {
        // Unlike the rows of reverbTypes(), this goes through both states in one window. Only byte
        // 437 changes between the refreshes, so the second one must work out again from the
        // unchanged type 7 that the feedback, and not the pre-delay, is enabled.
        setByte(437, 0);
        setByte(440, 7);
        w().updateReverb();
        QVERIFY(!ui().reverbFeedbackDial->isEnabled());
        QVERIFY(!ui().reverbPreDelayTimeDial->isEnabled());
        setByte(437, 1);
        w().updateReverb();
        QVERIFY(ui().reverbFeedbackDial->isEnabled());
        QVERIFY(!ui().reverbPreDelayTimeDial->isEnabled());
    }

    // --- Wave displays ------------------------------------------------------

    // Each shape byte draws its shape: a first refresh with `before`, then
    // one with `value`; a value without a shape keeps the one drawn before.
    // The wah display has no shape byte and always draws a sine.
    void waveDisplaysDrawTheProgramsShape_data()
    {
        // The before value is chosen to draw another shape than the expected one where the value
        // has a shape of its own, so the second refresh has to change the display. The exception
        // is the wah, which must ignore both bytes.
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("offset"); // the shape byte
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("shown"); // QMyLfoPlot::LfoShape

        const int Triangle = QMyLfoPlot::LfoTriangle;
        const int Square = QMyLfoPlot::LfoSquare;
        const int Sine = QMyLfoPlot::LfoSine;
        QTest::newRow("tremolo 0") << "tremoloLfoPlot" << 392 << 1 << 0 << "triangle" << Triangle;
        QTest::newRow("tremolo 1") << "tremoloLfoPlot" << 392 << 0 << 1 << "square" << Square;
        // This row and the next write the same value 2 but expect different shapes, which shows
        // that the earlier shape is kept rather than a fixed default drawn.
        QTest::newRow("tremolo 2 after 1") << "tremoloLfoPlot" << 392 << 1 << 2 << "square" << Square;
        QTest::newRow("tremolo 2 after 0") << "tremoloLfoPlot" << 392 << 0 << 2 << "triangle" << Triangle;
        QTest::newRow("modulation 0") << "modLfoPlot" << 354 << 1 << 0 << "triangle" << Triangle;
        QTest::newRow("modulation 1") << "modLfoPlot" << 354 << 0 << 1 << "sine" << Sine;
        QTest::newRow("modulation 2") << "modLfoPlot" << 354 << 0 << 2 << "sine" << Sine;
        QTest::newRow("modulation 3 after 0") << "modLfoPlot" << 354 << 0 << 3 << "triangle" << Triangle;
        QTest::newRow("modulation 3 after 1") << "modLfoPlot" << 354 << 1 << 3 << "sine" << Sine;
        // The wah rows change the shape bytes of the tremolo and the modulation, to show that
        // neither reaches the wah display.
        QTest::newRow("wah, tremolo 0") << "wahLfoPlot" << 392 << 1 << 0 << "sine" << Sine;
        QTest::newRow("wah, tremolo 1") << "wahLfoPlot" << 392 << 0 << 1 << "sine" << Sine;
        QTest::newRow("wah, modulation 0") << "wahLfoPlot" << 354 << 1 << 0 << "sine" << Sine;
    }

    void waveDisplaysDrawTheProgramsShape()
    {
        QFETCH(QString, display);
        QFETCH(int, offset);
        QFETCH(int, before);
        QFETCH(int, value);
        QFETCH(QString, shape);
        QFETCH(int, shown);

        // Every wave at full depth and its slowest rate, switched on.
        setByte(352, 1);        // modulation on
        setU16(357, 16383);     // modulation depth
        setU16(359, 0);         // modulation rate
        setU16(361, 0);         // modulation delay
        setByte(375, 1);        // wah on
        setByte(376, 3);        // wah driven by its LFO
        setU16(386, 16383);     // wah LFO amount
        setU16(388, 0);         // wah LFO rate
        setByte(390, 1);        // tremolo on
        setU16(393, 16383);     // tremolo depth
        setU16(395, 0);         // tremolo rate

        // The first refresh puts a known shape on the display. Without it, a value that has no
        // shape would keep whatever the new window started with.
        setByte(offset, before);
        w().updateEffects();
        setByte(offset, value);
        w().updateEffects();

        auto *plot = widget<QMyLfoPlot>(display);
        // A display that was laid out too small fails here with its actual size in the message,
        // instead of as a puzzling mismatch of shapes further down.
        QVERIFY2(plot->width() >= 30 && plot->height() >= 20,
                 qPrintable(QStringLiteral("%1 x %2").arg(plot->width()).arg(plot->height())));
        // The two checks complement each other: the first reads the shape the display has been
        // told to use, the second works the shape out from the points it draws.
        QCOMPARE(int(plot->shape()), shown);
        QCOMPARE(drawnShape(plot->drawnCurve()), shape);
        verifyQuiet();
    }

    // The GM reverb controls and the preset lists belong to no program.
    void controlsNoRefreshSets()
    {
        // The controls are given known settings first, so that any write to them by a refresh of
        // the three programs below can show up as a difference.
        ui().reverbGmTimeDial->setValue(11, false, false);
        ui().reverbGmTypeComboBox->setCurrentIndex(3);
        ui().reverbGmSizeComboBox->setCurrentIndex(0);
        ui().reverbPresetComboBox->setCurrentIndex(3);
        ui().chorusPresetComboBox->setCurrentIndex(5);
        // Setting the controls may have effects of its own. They are allowed to settle and the
        // records are then cleared, so that the final check concerns only the refreshes below.
        WindowFixture::settle();
        r->fixture.clearSent();
        r->spy().clear();
        fillVariedBank();
        // Several programs with differing contents are refreshed, so a control that is wrongly
        // tied to a program byte is unlikely to keep its setting by chance.
        for (int n : {0, 1, 2}) {
            setCurrentProgram(uint16_t(n));
            w().updateAll();
        }
        QCOMPARE(ui().reverbGmTimeDial->value(), 11);
        QCOMPARE(ui().reverbGmTypeComboBox->currentIndex(), 3);
        QCOMPARE(ui().reverbGmSizeComboBox->currentIndex(), 0);
        QCOMPARE(ui().reverbPresetComboBox->currentIndex(), 3);
        QCOMPARE(ui().chorusPresetComboBox->currentIndex(), 5);
        verifyQuiet();
    }
};

// Provides main() with an application object, which the widgets need, and runs the private slots
// of the class. The moc file included after it is required because a class with Q_OBJECT is
// defined in this source file rather than in a header.
QTEST_MAIN(TestRefreshEffects)
#include "tst_refresh_effects.moc"
