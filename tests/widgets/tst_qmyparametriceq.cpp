/*
 * Tests one parametric equaliser band through Qt Test, checking its stored coefficients, its
 * decibel response, its limits and its sampled curve. Most data-driven tests build a band with
 * makeBand, which sets the parameters and then computes, and compare it with a calculation done
 * here or with fixed numbers. referenceCoeffs judges the coefficients from the parameters alone,
 * while complexReferenceDb starts from the band's own coefficients and so judges only how the
 * response is evaluated from them. The order of calls matters: setters only store values, and the
 * response changes after computeCoefficients. Test functions build their own bands, so no state
 * passes between rows.
 */
#include <QMetaEnum>
#include <QMetaType>
#include <QtTest>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>

#include "qmyparametriceq.h"

using Eq = QMyParametricEq;

namespace {

// Spelled out because M_PI is not part of standard C++.
const double Pi = 3.14159265358979323846;

// Raw biquad coefficients: a is the denominator, b the numerator, and the index is the delay in
// samples. The structure is filled by position, here and in the unknown-type test, so reordering
// the fields would silently swap values.
struct Coeffs
{
    double a0, a1, a2, b0, b1, b2;
};

// Reference coefficients, written out per filter from the textbook
// definitions (sample rate 44100 Hz).
Coeffs referenceCoeffs(int type, double f, double gainDb, double q)
{
    // Fixed here rather than read from the band, so the reference matches only while the band's
    // sampleRate is 44100, which initialState checks.
    const double fs = 44100.0;
    // Dividing by 40 instead of 20 makes A the square root of the linear gain, so the boost at a
    // peak or shelf is A * A. For +6 dB, A is about 1.4125 and A * A about 1.995.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * Pi * f / fs;
    const double cw = std::cos(w);
    const double sw = std::sin(w);
    const double al = sw / (2.0 * q);
    // The first-order shelves use the tangent of the half angle, which is the frequency warping of
    // the bilinear transform.
    const double k = std::tan(w / 2.0);
    // The 6 dB filters place one real pole at exp(-w). At 1 kHz w is about 0.1425 and the pole
    // about 0.867.
    const double pole = std::exp(-w);
    const double sq = 2.0 * std::sqrt(A) * al;
    switch (type) {
    case Eq::AllPassFilter:
        // The numerator is the denominator in reverse order, which gives a magnitude of 1 at every
        // frequency and leaves only a phase change.
        return {1 + al, -2 * cw, 1 - al, 1 - al, -2 * cw, 1 + al};
    case Eq::LowPassFilter6dB:
        // At 0 Hz the delay term is 1, so numerator and denominator are both 1 - pole and the gain
        // is exactly 1.
        return {1, -pole, 0, 1 - pole, 0, 0};
    case Eq::LowPassFilter12dB:
        return {1 + al, -2 * cw, 1 - al, (1 - cw) / 2, 1 - cw, (1 - cw) / 2};
    case Eq::LowShelfFilterFirstOrder:
        // At 0 Hz the sums are 2 * A * A * k over 2 * k, giving the full gain A * A. At half the
        // sample rate they are 2 * A over 2 * A, giving 1.
        return {k + A, k - A, 0, A * A * k + A, A * A * k - A, 0};
    case Eq::PeakingFilter:
        return {1 + al / A, -2 * cw, 1 - al / A, 1 + al * A, -2 * cw, 1 - al * A};
    case Eq::HighShelfFilterFirstOrder:
        // The reverse of the low shelf: 2 * k over 2 * k gives 1 at 0 Hz, and 2 * A over 2 / A
        // gives A * A at half the sample rate.
        return {1 / A + k, k - 1 / A, 0, k + A, k - A, 0};
    case Eq::HighPassFilter6dB:
        // The two numerator terms cancel at 0 Hz and add up to 1 + pole at half the sample rate,
        // where the denominator is also 1 + pole, so the top of the band has gain 1.
        return {1, -pole, 0, (1 + pole) / 2, -(1 + pole) / 2, 0};
    case Eq::HighPassFilter12dB:
        return {1 + al, -2 * cw, 1 - al, (1 + cw) / 2, -(1 + cw), (1 + cw) / 2};
    case Eq::BandPassFilter:
        // The factor q on al makes the gain at the centre equal to q instead of 1.
        return {1 + al, -2 * cw, 1 - al, q * al, 0, -q * al};
    case Eq::NotchFilter:
        // The numerator has its zeros on the unit circle at the angle w, so the response vanishes
        // exactly at the centre frequency.
        return {1 + al, -2 * cw, 1 - al, 1, -2 * cw, 1};
    case Eq::NoFilter:
        return {1, 0, 0, 1, 0, 0};
    case Eq::LowShelfFilterSecondOrder:
        // At 0 Hz the sums reduce to 4 * A * A * (1 - cw) over 4 * (1 - cw), which is the full
        // shelf gain A * A.
        return {(A + 1) + (A - 1) * cw + sq, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - sq,
                A * ((A + 1) - (A - 1) * cw + sq), 2 * A * ((A - 1) - (A + 1) * cw),
                A * ((A + 1) - (A - 1) * cw - sq)};
    // Same form as the low shelf with the sign of cw turned round, which moves the shelf to the
    // top of the spectrum.
    case Eq::HighShelfFilterSecondOrder:
        return {(A + 1) - (A - 1) * cw + sq, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - sq,
                A * ((A + 1) + (A - 1) * cw + sq), -2 * A * ((A - 1) + (A + 1) * cw),
                A * ((A + 1) + (A - 1) * cw - sq)};
    }
    // Reached only for a type outside the cases above. The callers pass 0 to 12, so a comparison
    // never rests on these zeros.
    return {0, 0, 0, 0, 0, 0};
}

// |H(e^jw)| in dB, evaluated directly with complex numbers from the raw
// (not normalised) coefficients of the band.
double complexReferenceDb(const Eq &eq, double f)
{
    // A unit vector at the negative angle is one sample of delay at frequency f. Multiplying it by
    // itself below gives the two-sample delay.
    const std::complex<double> zInv = std::polar(1.0, -2.0 * Pi * f / eq.sampleRate);
    const std::complex<double> num = eq.b0 + eq.b1 * zInv + eq.b2 * zInv * zInv;
    const std::complex<double> den = eq.a0 + eq.a1 * zInv + eq.a2 * zInv * zInv;
    // On an exact zero of the numerator the logarithm yields minus infinity, so callers must cope
    // with a reference that is not finite.
    return 20.0 * std::log10(std::abs(num / den));
}

// Returns a band ready to be measured; the caller owns it. The setters clamp, so a request of 5 Hz
// yields a 20 Hz band, and code that compares with the arguments must keep them within the limits.
// computeCoefficients has to come last, or the band would still hold the coefficients from its
// constructor.
std::unique_ptr<Eq> makeBand(int type, double f, double gain, double q)
{
    auto eq = std::make_unique<Eq>();
    eq->setType(type);
    eq->setFrequency(f);
    eq->setGain(gain);
    eq->setQ(q);
    eq->computeCoefficients();
    return eq;
}

// Relative for large values and absolute below 1: with the default, values near 5 may differ by
// 5e-12 and values near 0 by 1e-12. The floor of 1.0 lets a coefficient that is nearly zero match
// zero. A NaN on either side makes the result false.
bool closeRel(double a, double b, double rel = 1e-12)
{
    return std::fabs(a - b) <= rel * qMax(1.0, qMax(std::fabs(a), std::fabs(b)));
}

} // namespace

// Qt Test finds the private slots by name and runs them in declaration order. A slot ending in
// _data supplies the rows for the slot with the same name without that ending, so the two must be
// renamed together.
class TestQMyParametricEq : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void typeEnumeration();
    void typeNames_data();
    void typeNames();

    void coefficients_data();
    void coefficients();
    void responseAgainstComplexReference_data();
    void responseAgainstComplexReference();
    void anchorValues_data();
    void anchorValues();
    void flatBands_data();
    void flatBands();

    void clamping_data();
    void clamping();
    void settersDoNotRecompute();
    void unknownTypeKeepsPreviousCoefficients_data();
    void unknownTypeKeepsPreviousCoefficients();
    void zeroOfResponseIsMinusInfinity_data();
    void zeroOfResponseIsMinusInfinity();

    void responseCurve();
    void responseCurveCounts_data();
    void responseCurveCounts();
};

void TestQMyParametricEq::initialState()
{
    Eq eq;
    QCOMPARE(eq.type, qint32(Eq::PeakingFilter));
    QCOMPARE(eq.sampleRate, 44100.0);
    // QCOMPARE on doubles allows a relative error, which shrinks to nothing when one side is 0.0,
    // so this gain has to be exactly zero.
    QCOMPARE(eq.gain, 0.0);
    QCOMPARE(eq.frequency, 1000.0);
    QCOMPARE(eq.q, 1.0);
    QCOMPARE(eq.maxFrequency, 20000.0);
    QCOMPARE(eq.minFrequency, 20.0);
    QCOMPARE(eq.maxGain, 24.0);
    QCOMPARE(eq.minGain, -24.0);
    QCOMPARE(eq.maxQ, 16.0);
    QCOMPARE(eq.minQ, 0.1);

    // The constructor computes once: a 0 dB peak at 1 kHz, Q 1.
    const Coeffs r = referenceCoeffs(Eq::PeakingFilter, 1000.0, 0.0, 1.0);
    QVERIFY(closeRel(eq.a0, r.a0));
    QVERIFY(closeRel(eq.a2, r.a2));
    QVERIFY(closeRel(eq.b0, r.b0));
    QCOMPARE(eq.A, 1.0);
    QVERIFY(closeRel(eq.w0, 2.0 * Pi * 1000.0 / 44100.0));
    // With A equal to 1 the numerator and denominator of a peak are identical, so the response
    // must be 0 dB across the whole range and not just at the centre.
    for (double f : {20.0, 100.0, 1000.0, 5000.0, 20000.0})
        QVERIFY2(std::fabs(eq.magnitudeDb(f)) < 1e-9, qPrintable(QString::number(f)));
}

// Pins the numeric value and key of each enumerator. Other tests loop over 0 to 12 or write plain
// numbers in their rows, so they depend on this numbering.
void TestQMyParametricEq::typeEnumeration()
{
    const QMetaEnum me = QMetaEnum::fromType<Eq::Type>();
    QVERIFY(me.isValid());
    QCOMPARE(me.keyCount(), 13);
    // The position in the array is the expected enumerator value, for example keys[4] is the peak.
    const char *keys[] = {"AllPassFilter", "LowPassFilter6dB", "LowPassFilter12dB",
                          "LowShelfFilterFirstOrder", "PeakingFilter", "HighShelfFilterFirstOrder",
                          "HighPassFilter6dB", "HighPassFilter12dB", "BandPassFilter",
                          "NotchFilter", "NoFilter", "LowShelfFilterSecondOrder",
                          "HighShelfFilterSecondOrder"};
    for (int v = 0; v < 13; ++v)
        QCOMPARE(me.valueToKey(v), keys[v]);
    QCOMPARE(int(sizeof(Eq::Type)), 4);

    Eq eq; // registers the type by name for queued signals
    // A lookup by name finds only registered types, so the object above must exist first. Building
    // it here keeps the test valid when it is run alone.
    QVERIFY(QMetaType::fromName("QMyParametricEq::Type").isValid());
}

void TestQMyParametricEq::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "All Pass";
    QTest::newRow("1") << 1 << "LP 6 dB";
    QTest::newRow("2") << 2 << "LP 12 dB";
    QTest::newRow("3") << 3 << "Low Shelf";
    QTest::newRow("4") << 4 << "Peak";
    QTest::newRow("5") << 5 << "High Shelf";
    QTest::newRow("6") << 6 << "HP 6 dB";
    QTest::newRow("7") << 7 << "HP 12 dB";
    QTest::newRow("8") << 8 << "Band Pass";
    QTest::newRow("9") << 9 << "Notch";
    QTest::newRow("10") << 10 << "Off";
    QTest::newRow("11") << 11 << "Low Shelf (II)";
    QTest::newRow("12") << 12 << "High Shelf (II)";
    // The values just outside the range on both sides, and one far above it, must yield a name and
    // not read past the table.
    QTest::newRow("13") << 13 << "Unknown";
    QTest::newRow("-1") << -1 << "Unknown";
    QTest::newRow("1000") << 1000 << "Unknown";
}

void TestQMyParametricEq::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(Eq::typeName(type), name);
    // Asking again (table already filled) gives the same answer.
    QCOMPARE(Eq::typeName(type), name);
}

// Builds 13 * 3 * 5 * 4 = 780 rows. The values stay within the band's limits, ends included,
// because makeBand clamps and referenceCoeffs does not; a row at 25 dB would compare two different
// filters.
void TestQMyParametricEq::coefficients_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    for (int type = 0; type <= 12; ++type) {
        for (double f : {20.0, 1000.0, 15000.0}) {
            for (double g : {-24.0, -6.0, 0.0, 9.5, 24.0}) {
                for (double q : {0.1, 0.7071, 3.0, 16.0}) {
                    // The streamed values must match the column types in order, so type stays an
                    // int and the others doubles.
                    QTest::addRow("%s f=%g g=%g q=%g", qPrintable(Eq::typeName(type)), f, g, q)
                        << type << f << g << q;
                }
            }
        }
    }
}

// Compares raw coefficients, not just their ratios, so a set scaled by a common factor would fail
// even though it filters the same way.
void TestQMyParametricEq::coefficients()
{
    QFETCH(int, type);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QFETCH(double, q);
    const auto eq = makeBand(type, freq, gain, q);
    const Coeffs r = referenceCoeffs(type, freq, gain, q);

    QVERIFY(closeRel(eq->a0, r.a0));
    QVERIFY(closeRel(eq->a1, r.a1));
    QVERIFY(closeRel(eq->a2, r.a2));
    QVERIFY(closeRel(eq->b0, r.b0));
    QVERIFY(closeRel(eq->b1, r.b1));
    QVERIFY(closeRel(eq->b2, r.b2));

    // Normalised copies are the raw ones divided by a0.
    QVERIFY(closeRel(eq->na1, eq->a1 / eq->a0, 1e-15));
    QVERIFY(closeRel(eq->na2, eq->a2 / eq->a0, 1e-15));
    QVERIFY(closeRel(eq->nb0, eq->b0 / eq->a0, 1e-15));
    QVERIFY(closeRel(eq->nb1, eq->b1 / eq->a0, 1e-15));
    QVERIFY(closeRel(eq->nb2, eq->b2 / eq->a0, 1e-15));

    // Intermediate values are stored whatever the type.
    const double w = 2.0 * Pi * freq / 44100.0;
    QVERIFY(closeRel(eq->A, std::pow(10.0, gain / 40.0)));
    QVERIFY(closeRel(eq->w0, w));
    QVERIFY(closeRel(eq->sinW0, std::sin(w)));
    QVERIFY(closeRel(eq->cosW0, std::cos(w)));
    QVERIFY(closeRel(eq->alpha, std::sin(w) / (2.0 * q)));
    QVERIFY(closeRel(eq->expW0, std::exp(-w)));
    QVERIFY(closeRel(eq->tanHalfW0, std::tan(w / 2.0)));
}

void TestQMyParametricEq::responseAgainstComplexReference_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    for (int type = 0; type <= 12; ++type) {
        for (double f : {50.0, 1000.0, 8000.0}) {
            for (double g : {-12.0, 6.0, 24.0}) {
                for (double q : {0.5, 2.0, 16.0}) {
                    QTest::addRow("%s f=%g g=%g q=%g", qPrintable(Eq::typeName(type)), f, g, q)
                        << type << f << g << q;
                }
            }
        }
    }
}

// Compares magnitudeDb with the complex evaluation of the same coefficients, at probes that all
// lie below half the sample rate of 22050 Hz.
void TestQMyParametricEq::responseAgainstComplexReference()
{
    QFETCH(int, type);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QFETCH(double, q);
    const auto eq = makeBand(type, freq, gain, q);

    for (double probe : {20.0, 63.0, 440.0, 1000.0, 2500.0, 7777.0, 12000.0, 20000.0}) {
        const double ref = complexReferenceDb(*eq, probe);
        const double got = eq->magnitudeDb(probe);
        const QString where = QStringLiteral("probe %1 Hz: got %2, reference %3").arg(probe).arg(got).arg(ref);
        QVERIFY2(!std::isnan(got), qPrintable(where));
        // The tolerance widens with depth because, close to a zero, the numerator is a tiny
        // difference of larger terms and rounding dominates its decibel value. A 1 kHz notch
        // probed at 1 kHz takes the last branch, where the reference may be minus infinity and
        // only great depth is asked for.
        if (ref > -60.0)
            QVERIFY2(std::fabs(got - ref) < 1e-6, qPrintable(where));
        else if (ref > -120.0)
            QVERIFY2(std::fabs(got - ref) < 1e-2, qPrintable(where));
        else
            QVERIFY2(got < -100.0, qPrintable(where));
    }
}

// Expected values are written as numbers, so these rows would still catch an error shared by the
// band and the reference formulas above.
void TestQMyParametricEq::anchorValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("probe");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("new band at 1 kHz") << 4 << 1000.0 << 0.0 << 1.0 << 1000.0 << 0.0 << 1e-9;
    QTest::newRow("peak +6 at centre") << 4 << 1000.0 << 6.0 << 1.0 << 1000.0 << 6.0 << 1e-9;
    QTest::newRow("peak -9 at centre") << 4 << 1000.0 << -9.0 << 2.0 << 1000.0 << -9.0 << 1e-9;
    QTest::newRow("LP12 Q1 at corner") << 2 << 1000.0 << 0.0 << 1.0 << 1000.0 << 0.0 << 1e-9;
    // At its corner this filter has a gain equal to Q, and 20 * log10(0.7071) is about -3.01 dB.
    // The Q 1 row above gives 0 dB for the same reason.
    QTest::newRow("LP12 Q0.7071 at corner") << 2 << 1000.0 << 0.0 << 0.7071 << 1000.0 << -3.01 << 0.01;
    QTest::newRow("HP12 Q1 at corner") << 7 << 1000.0 << 0.0 << 1.0 << 1000.0 << 0.0 << 1e-9;
    // With the pole at exp(-w) the corner gain is about -3.003 dB, not exactly -3.01, hence the
    // wider tolerance.
    QTest::newRow("LP6 at corner") << 1 << 1000.0 << 0.0 << 1.0 << 1000.0 << -3.00 << 0.02;
    QTest::newRow("HP6 at corner") << 6 << 1000.0 << 0.0 << 1.0 << 1000.0 << -3.00 << 0.02;
    QTest::newRow("band pass Q1 at centre") << 8 << 1000.0 << 0.0 << 1.0 << 1000.0 << 0.0 << 1e-9;
    // Far below the centre the gain falls in proportion to frequency: 20 / 1000 is 0.02, or about
    // -33.98 dB.
    QTest::newRow("band pass Q1 at 20 Hz") << 8 << 1000.0 << 0.0 << 1.0 << 20.0 << -34.0 << 0.05;
    // Constant skirt gain: the peak is Q.
    QTest::newRow("band pass Q4 at centre") << 8 << 1000.0 << 0.0 << 4.0 << 1000.0 << 20.0 * std::log10(4.0) << 1e-9;
    // A shelf only approaches its final gain at the ends of the range, so the shelf rows need a
    // looser tolerance than the centre values.
    QTest::newRow("low shelf I +6 at 20 Hz") << 3 << 1000.0 << 6.0 << 1.0 << 20.0 << 6.0 << 0.05;
    QTest::newRow("low shelf I +6 at 20 kHz") << 3 << 1000.0 << 6.0 << 1.0 << 20000.0 << 0.0 << 0.05;
    QTest::newRow("high shelf I +6 at 20 kHz") << 5 << 1000.0 << 6.0 << 1.0 << 20000.0 << 6.0 << 0.1;
    QTest::newRow("high shelf I +6 at 20 Hz") << 5 << 1000.0 << 6.0 << 1.0 << 20.0 << 0.0 << 0.05;
    QTest::newRow("high shelf II +6 at 20 kHz") << 12 << 1000.0 << 6.0 << 1.0 << 20000.0 << 6.0 << 0.05;
    QTest::newRow("low shelf II -12 at 20 Hz") << 11 << 1000.0 << -12.0 << 0.7071 << 20.0 << -12.0 << 0.05;
    QTest::newRow("all pass at 300 Hz") << 0 << 1000.0 << 0.0 << 3.0 << 300.0 << 0.0 << 1e-9;
    QTest::newRow("notch far from centre") << 9 << 1000.0 << 0.0 << 1.0 << 20000.0 << 0.0 << 0.05;
}

void TestQMyParametricEq::anchorValues()
{
    QFETCH(int, type);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(double, probe);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    const auto eq = makeBand(type, freq, gain, q);
    const double got = eq->magnitudeDb(probe);
    // The message prints twelve digits because some tolerances are 1e-9; with the default six, a
    // failing value could look equal to the expected one.
    QVERIFY2(std::fabs(got - expected) <= tolerance,
             qPrintable(QStringLiteral("got %1, expected %2").arg(got, 0, 'g', 12).arg(expected)));
}

// Covers three reasons for a flat response: the off type ignores gain and Q, the all pass changes
// phase only, and at 0 dB A is 1, which makes the numerator of a peak or shelf equal to its
// denominator.
void TestQMyParametricEq::flatBands_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::newRow("off, +24 dB, Q 16") << int(Eq::NoFilter) << 24.0 << 16.0;
    QTest::newRow("off, -24 dB, Q 0.1") << int(Eq::NoFilter) << -24.0 << 0.1;
    QTest::newRow("all pass, +12 dB") << int(Eq::AllPassFilter) << 12.0 << 2.0;
    QTest::newRow("peak, 0 dB") << int(Eq::PeakingFilter) << 0.0 << 5.0;
    QTest::newRow("low shelf I, 0 dB") << int(Eq::LowShelfFilterFirstOrder) << 0.0 << 1.0;
    QTest::newRow("high shelf I, 0 dB") << int(Eq::HighShelfFilterFirstOrder) << 0.0 << 1.0;
    QTest::newRow("low shelf II, 0 dB") << int(Eq::LowShelfFilterSecondOrder) << 0.0 << 3.0;
    QTest::newRow("high shelf II, 0 dB") << int(Eq::HighShelfFilterSecondOrder) << 0.0 << 0.3;
}

void TestQMyParametricEq::flatBands()
{
    QFETCH(int, type);
    QFETCH(double, gain);
    QFETCH(double, q);
    for (double f : {20.0, 700.0, 5000.0}) {
        const auto eq = makeBand(type, f, gain, q);
        for (double probe : {20.0, 99.0, 1000.0, 4321.0, 20000.0}) {
            const double got = eq->magnitudeDb(probe);
            QVERIFY2(std::fabs(got) < 1e-9,
                     qPrintable(QStringLiteral("band %1 Hz probe %2 Hz: %3 dB").arg(f).arg(probe).arg(got)));
        }
    }
}

// For each parameter the rows take values below, at, between and above the limits. The lower limit
// on Q matters for the arithmetic too, since alpha is divided by 2 * q and a stored 0 would break
// it.
void TestQMyParametricEq::clamping_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("freq 5") << "freq" << 5.0 << 20.0;
    QTest::newRow("freq -100") << "freq" << -100.0 << 20.0;
    QTest::newRow("freq 20") << "freq" << 20.0 << 20.0;
    QTest::newRow("freq 440.5") << "freq" << 440.5 << 440.5;
    QTest::newRow("freq 20000") << "freq" << 20000.0 << 20000.0;
    QTest::newRow("freq 30000") << "freq" << 30000.0 << 20000.0;
    QTest::newRow("gain -40") << "gain" << -40.0 << -24.0;
    QTest::newRow("gain -24") << "gain" << -24.0 << -24.0;
    QTest::newRow("gain 3.25") << "gain" << 3.25 << 3.25;
    QTest::newRow("gain 24.01") << "gain" << 24.01 << 24.0;
    QTest::newRow("gain 100") << "gain" << 100.0 << 24.0;
    QTest::newRow("q 0") << "q" << 0.0 << 0.1;
    QTest::newRow("q -1") << "q" << -1.0 << 0.1;
    QTest::newRow("q 0.1") << "q" << 0.1 << 0.1;
    QTest::newRow("q 7") << "q" << 7.0 << 7.0;
    QTest::newRow("q 16") << "q" << 16.0 << 16.0;
    QTest::newRow("q 100") << "q" << 100.0 << 16.0;
}

void TestQMyParametricEq::clamping()
{
    QFETCH(QString, which);
    QFETCH(double, value);
    QFETCH(double, stored);
    Eq eq;
    if (which == QLatin1String("freq")) {
        eq.setFrequency(value);
        QCOMPARE(eq.frequency, stored);
    } else if (which == QLatin1String("gain")) {
        eq.setGain(value);
        QCOMPARE(eq.gain, stored);
    } else {
        // Any name other than freq and gain lands here, so a row for a new parameter needs its own
        // branch above.
        eq.setQ(value);
        QCOMPARE(eq.q, stored);
    }
    // Limits never move.
    QCOMPARE(eq.minFrequency, 20.0);
    QCOMPARE(eq.maxFrequency, 20000.0);
    QCOMPARE(eq.minGain, -24.0);
    QCOMPARE(eq.maxGain, 24.0);
    QCOMPARE(eq.minQ, 0.1);
    QCOMPARE(eq.maxQ, 16.0);
}

void TestQMyParametricEq::settersDoNotRecompute()
{
    Eq eq;
    // Copies taken from the constructor's computation, before the setters run, to show that they
    // leave derived values alone.
    const double a0 = eq.a0, b0 = eq.b0, w0 = eq.w0;
    eq.setType(Eq::LowPassFilter12dB);
    eq.setFrequency(5000.0);
    eq.setGain(12.0);
    eq.setQ(4.0);
    QCOMPARE(eq.type, qint32(Eq::LowPassFilter12dB));
    QCOMPARE(eq.a0, a0);
    QCOMPARE(eq.b0, b0);
    QCOMPARE(eq.w0, w0);
    QVERIFY(std::fabs(eq.magnitudeDb(15000.0)) < 1e-9); // still the flat peak

    eq.computeCoefficients();
    // A 12 dB low pass at 5 kHz with Q 4 is about 27 dB down at 15 kHz, so this bound is passed
    // only once the new parameters are in use.
    QVERIFY(eq.magnitudeDb(15000.0) < -10.0);
}

void TestQMyParametricEq::unknownTypeKeepsPreviousCoefficients_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("unknown");
    QTest::newRow("notch then 13") << int(Eq::NotchFilter) << 13;
    QTest::newRow("low shelf II then -1") << int(Eq::LowShelfFilterSecondOrder) << -1;
    QTest::newRow("LP6 then 99") << int(Eq::LowPassFilter6dB) << 99;
}

// An unknown type is stored as given, and computing with it refreshes the intermediate values but
// leaves both the raw and the normalised coefficients as they were. The band therefore keeps
// sounding like its previous filter.
void TestQMyParametricEq::unknownTypeKeepsPreviousCoefficients()
{
    QFETCH(int, previous);
    QFETCH(int, unknown);
    const auto eq = makeBand(previous, 800.0, 6.0, 2.0);
    const Coeffs before{eq->a0, eq->a1, eq->a2, eq->b0, eq->b1, eq->b2};
    const double nb0 = eq->nb0, na1 = eq->na1;
    const double before3k = eq->magnitudeDb(3000.0);

    eq->setType(unknown);
    QCOMPARE(eq->type, qint32(unknown));
    // Frequency and gain are changed as well, so that coefficients recomputed with the old type
    // would differ and be noticed.
    eq->setFrequency(5000.0);
    eq->setGain(-12.0);
    eq->computeCoefficients();

    QCOMPARE(eq->a0, before.a0);
    QCOMPARE(eq->a1, before.a1);
    QCOMPARE(eq->a2, before.a2);
    QCOMPARE(eq->b0, before.b0);
    QCOMPARE(eq->b1, before.b1);
    QCOMPARE(eq->b2, before.b2);
    QCOMPARE(eq->nb0, nb0);
    QCOMPARE(eq->na1, na1);
    QCOMPARE(eq->magnitudeDb(3000.0), before3k);
    // The intermediate values follow the new parameters.
    QVERIFY(closeRel(eq->w0, 2.0 * Pi * 5000.0 / 44100.0));
    // For -12 dB this is 10 to the power -0.3, about 0.501, whereas the earlier +6 dB gave about
    // 1.41.
    QVERIFY(closeRel(eq->A, std::pow(10.0, -12.0 / 40.0)));
}

void TestQMyParametricEq::zeroOfResponseIsMinusInfinity_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("q");
    QTest::newRow("notch clamped to 20 Hz") << 5.0 << 1.0;
    QTest::newRow("notch at 20 Hz, Q 16") << 20.0 << 16.0;
    QTest::newRow("notch at 20 Hz, Q 0.1") << 20.0 << 0.1;
    QTest::newRow("notch at 50 Hz") << 50.0 << 1.0;
    QTest::newRow("notch at 1 kHz") << 1000.0 << 1.0;
    QTest::newRow("notch at 12345 Hz") << 12345.0 << 3.0;
    QTest::newRow("notch at 20 kHz") << 20000.0 << 1.0;
}

void TestQMyParametricEq::zeroOfResponseIsMinusInfinity()
{
    QFETCH(double, requested);
    QFETCH(double, q);
    const auto eq = makeBand(Eq::NotchFilter, requested, 0.0, q);
    // Probes at the stored frequency, not the requested one: a request of 5 Hz is clamped and puts
    // the zero at 20 Hz.
    const double got = eq->magnitudeDb(eq->frequency);
    QVERIFY2(!std::isnan(got), "a zero of the response must not give NaN");
    // The bound is finite because rounding may leave a small remainder in the numerator where the
    // exact result would be zero.
    QVERIFY2(got < -60.0, qPrintable(QString::number(got)));
    // Only the clamped row must reach infinity. The check above has already ruled out a positive
    // one.
    if (requested == 5.0) {
        QCOMPARE(eq->frequency, 20.0);
        QVERIFY(std::isinf(got));
    }
}

// Checks that the points are spaced evenly in the logarithm of frequency, with both ends included.
// A hundred points from 20 Hz to 20 kHz make 99 steps, each a factor of 1000^(1/99), about 1.0723,
// so the second point is at 20 * 1.0723, or 21.445 Hz.
void TestQMyParametricEq::responseCurve()
{
    const auto eq = makeBand(Eq::PeakingFilter, 1000.0, 6.0, 1.0);
    const QList<QPointF> curve = eq->responseCurve(20.0, 20000.0, 100);
    QCOMPARE(curve.size(), 100);
    QCOMPARE(curve.first().x(), 20.0);
    QCOMPARE(curve.last().x(), 20000.0);
    QVERIFY(std::fabs(curve.at(1).x() - 21.445) < 0.001);
    QVERIFY(std::fabs(curve.at(2).x() - 22.995) < 0.001);
    QVERIFY(std::fabs(curve.at(98).x() - 18652.0) < 1.0);
    const double step = std::pow(1000.0, 1.0 / 99.0);
    // Starts at 1 because each point is compared with the one before it; the height of the first
    // point is checked after the loop.
    for (int i = 1; i < curve.size(); ++i) {
        QVERIFY(closeRel(curve.at(i).x() / curve.at(i - 1).x(), step, 1e-12));
        QCOMPARE(curve.at(i).y(), eq->magnitudeDb(curve.at(i).x()));
    }
    QCOMPARE(curve.first().y(), eq->magnitudeDb(20.0));
}

// Zero and negative counts must give an empty curve. A count of 1 is the delicate case, since
// spacing over count - 1 steps would divide by zero.
void TestQMyParametricEq::responseCurveCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("7") << 7 << 7;
}

void TestQMyParametricEq::responseCurveCounts()
{
    QFETCH(int, count);
    QFETCH(int, size);
    Eq eq;
    const QList<QPointF> curve = eq.responseCurve(20.0, 20000.0, count);
    QCOMPARE(curve.size(), size);
    if (size > 0) {
        QCOMPARE(curve.first().x(), 20.0);
        for (const QPointF &p : curve) {
            // Would catch a NaN or infinity from such a division, which the size check alone would
            // miss.
            QVERIFY(std::isfinite(p.x()));
            QVERIFY(std::isfinite(p.y()));
        }
    }
    // A single point sits at the start frequency, so the end frequency can be expected only from
    // two points on.
    if (size > 1)
        QCOMPARE(curve.last().x(), 20000.0);
}

// Supplies main() and runs the class. The moc file is included after it because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TestQMyParametricEq)
#include "tst_qmyparametriceq.moc"
