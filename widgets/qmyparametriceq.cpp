/*
 * Turns one band's settings into second-order filter coefficients and evaluates their magnitude
 * response in decibels. The setters only store values; computeCoefficients() derives the shared
 * intermediates, picks the raw coefficients for the type and normalises them, and magnitudeDb()
 * reads nothing but the normalised set and the sample rate. responseCurve() samples magnitudeDb()
 * over a frequency range. After a setter the response stays the old one until
 * computeCoefficients() has run.
 */
#include "qmyparametriceq.h"

#include <QMap>
#include <QMetaType>

#include <cmath>

namespace {

const double TwoPi = 6.283185307179586;

// Program-wide table of display names, filled on first use.
QMap<int, QString> &typeNames()
{
    static QMap<int, QString> names;
    return names;
}

} // namespace

// The defaults describe a peak at 0 dB, where A is 1 and numerator equals denominator, so a new
// band has a flat response.
QMyParametricEq::QMyParametricEq(QObject *parent)
    : QObject(parent),
      type(PeakingFilter),
      sampleRate(44100.0),
      gain(0.0),
      frequency(1000.0),
      q(1.0),
      a0(1.0), a1(0.0), a2(0.0), b0(1.0), b1(0.0), b2(0.0),
      A(1.0), w0(0.0), sinW0(0.0), cosW0(1.0), alpha(0.0), expW0(1.0), tanHalfW0(0.0),
      na1(0.0), na2(0.0), nb0(1.0), nb1(0.0), nb2(0.0),
      maxFrequency(20000.0),
      minFrequency(20.0),
      maxGain(24.0),
      minGain(-24.0),
      maxQ(16.0),
      minQ(0.1)
{
    // Registered under its qualified name so that the enum can travel as an argument of queued
    // signals.
    qRegisterMetaType<QMyParametricEq::Type>("QMyParametricEq::Type");
    computeCoefficients();
}

QMyParametricEq::~QMyParametricEq() = default;

// The type is not range-checked here; computeCoefficients() deals with values outside the enum.
void QMyParametricEq::setType(int newType)
{
    type = newType;
}

void QMyParametricEq::setFrequency(double hz)
{
    // Limits to minFrequency..maxFrequency: 5 Hz becomes 20, 30000 Hz becomes 20000.
    frequency = qMin(maxFrequency, qMax(minFrequency, hz));
}

void QMyParametricEq::setGain(double dB)
{
    gain = qMin(maxGain, qMax(minGain, dB));
}

void QMyParametricEq::setQ(double newQ)
{
    q = qMin(maxQ, qMax(minQ, newQ));
}

void QMyParametricEq::computeCoefficients()
{
    // Dividing by 40 instead of 20 gives the square root of the linear gain, because the peak and
    // shelf formulas reach the full gain as A * A. At +12 dB, A is about 1.995 and A * A about
    // 3.98.
    A = std::pow(10.0, gain / 40.0);
    // Angle per sample in radians. At the default 44100 Hz rate the 20 kHz limit gives about 2.85,
    // below pi, so the tangent of half of it stays finite and the sine positive.
    w0 = frequency * TwoPi / sampleRate;
    sinW0 = std::sin(w0);
    cosW0 = std::cos(w0);
    alpha = sinW0 / (q + q);
    expW0 = std::exp(-w0);
    tanHalfW0 = std::tan(w0 * 0.5);

    const double c = cosW0;
    const double s = sinW0;
    const double K = tanHalfW0;
    const double d = expW0;
    const double S = 2.0 * std::sqrt(A) * alpha;

    switch (type) {
    case AllPassFilter:
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        b0 = 1.0 - alpha;
        b1 = -2.0 * c;
        b2 = 1.0 + alpha;
        break;
    // One pole: at 0 Hz the gain is (1 - d) / (1 - d) = 1, whatever the frequency.
    case LowPassFilter6dB:
        a0 = 1.0;
        a1 = -d;
        a2 = 0.0;
        b0 = 1.0 - d;
        b1 = 0.0;
        b2 = 0.0;
        break;
    case LowPassFilter12dB:
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        b0 = (1.0 - c) / 2.0;
        b1 = 1.0 - c;
        b2 = (1.0 - c) / 2.0;
        break;
    // At 0 Hz the gain is (b0 + b1) / (a0 + a1) = A * A, the full shelf; at half the sample rate
    // it is 2A / 2A = 1. The first-order high shelf below has these two ends swapped.
    case LowShelfFilterFirstOrder:
        a0 = K + A;
        a1 = K - A;
        a2 = 0.0;
        b0 = A * A * K + A;
        b1 = A * A * K - A;
        b2 = 0.0;
        break;
    case PeakingFilter:
        a0 = 1.0 + alpha / A;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha / A;
        b0 = 1.0 + alpha * A;
        b1 = -2.0 * c;
        b2 = 1.0 - alpha * A;
        break;
    case HighShelfFilterFirstOrder:
        a0 = 1.0 / A + K;
        a1 = K - 1.0 / A;
        a2 = 0.0;
        b0 = K + A;
        b1 = K - A;
        b2 = 0.0;
        break;
    case HighPassFilter6dB:
        a0 = 1.0;
        a1 = -d;
        a2 = 0.0;
        b0 = (1.0 + d) / 2.0;
        b1 = -(1.0 + d) / 2.0;
        b2 = 0.0;
        break;
    case HighPassFilter12dB:
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        b0 = (1.0 + c) / 2.0;
        b1 = -(1.0 + c);
        b2 = (1.0 + c) / 2.0;
        break;
    // The peak gain equals q, as (s / 2) / alpha = q: q 1 peaks at 0 dB, q 2 at about 6 dB.
    case BandPassFilter:
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        b0 = s / 2.0;
        b1 = 0.0;
        b2 = -s / 2.0;
        break;
    case NotchFilter:
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        b0 = 1.0;
        b1 = -2.0 * c;
        b2 = 1.0;
        break;
    case NoFilter:
        a0 = 1.0;
        a1 = 0.0;
        a2 = 0.0;
        b0 = 1.0;
        b1 = 0.0;
        b2 = 0.0;
        break;
    case LowShelfFilterSecondOrder:
        a0 = (A + 1.0) + (A - 1.0) * c + S;
        a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        a2 = (A + 1.0) + (A - 1.0) * c - S;
        b0 = A * ((A + 1.0) - (A - 1.0) * c + S);
        b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        b2 = A * ((A + 1.0) - (A - 1.0) * c - S);
        break;
    case HighShelfFilterSecondOrder:
        a0 = (A + 1.0) - (A - 1.0) * c + S;
        a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        a2 = (A + 1.0) - (A - 1.0) * c - S;
        b0 = A * ((A + 1.0) + (A - 1.0) * c + S);
        b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        b2 = A * ((A + 1.0) + (A - 1.0) * c - S);
        break;
    default:
        // Unknown type: the previous coefficients stay.
        break;
    }

    // magnitudeDb() assumes a leading denominator coefficient of 1, so this division must follow
    // every change of the raw values.
    na1 = a1 / a0;
    na2 = a2 / a0;
    nb0 = b0 / a0;
    nb1 = b1 / a0;
    nb2 = b2 / a0;
}

double QMyParametricEq::magnitudeDb(double hz) const
{
    // Works with the squared sine of half the angle instead of cosines, which keeps precision at
    // low frequencies. At 0 Hz p is 0 and only the squared coefficient sums remain.
    const double sn = std::sin(hz * TwoPi / sampleRate * 0.5);
    const double p = 4.0 * sn * sn;

    const double sb = nb0 + nb1 + nb2;
    double N = sb * sb + (nb0 * nb2 * p - (nb1 * (nb0 + nb2) + 4.0 * nb0 * nb2)) * p;
    const double sa = 1.0 + na1 + na2;
    const double D = sa * sa + (na2 * p - (na1 * (1.0 + na2) + 4.0 * na2)) * p;

    // At a zero of the response rounding can leave the squared magnitude
    // slightly below zero; it can never truly be negative.
    if (N < 0.0)
        N = 0.0;

    // N and D are squared magnitudes, hence 10 and not 20. An N of exactly 0 yields minus
    // infinity, which callers must be ready for.
    return 10.0 * std::log10(N) - 10.0 * std::log10(D);
}

QList<QPointF> QMyParametricEq::responseCurve(double fMin, double fMax, int count) const
{
    QList<QPointF> points;
    if (count <= 0)
        return points;
    points.reserve(count);
    // A single point would make the divisor below count - 1 = 0.
    if (count == 1) {
        points.append(QPointF(fMin, magnitudeDb(fMin)));
        return points;
    }
    // Points are spaced by a constant factor, so they lie evenly on a logarithmic axis; fMin must
    // be above 0. From 20 to 20000 with 100 points, each frequency is 1000^(1/99), about 1.072,
    // times the one before.
    const double ratio = fMax / fMin;
    const double last = static_cast<double>(count - 1);
    for (int i = 0; i < count; ++i) {
        const double f = fMin * std::pow(ratio, static_cast<double>(i) / last);
        points.append(QPointF(f, magnitudeDb(f)));
    }
    return points;
}

QString QMyParametricEq::typeName(int type)
{
    QMap<int, QString> &names = typeNames();
    if (names.isEmpty()) {
        names.insert(AllPassFilter, QStringLiteral("All Pass"));
        names.insert(LowPassFilter6dB, QStringLiteral("LP 6 dB"));
        names.insert(LowPassFilter12dB, QStringLiteral("LP 12 dB"));
        names.insert(LowShelfFilterFirstOrder, QStringLiteral("Low Shelf"));
        names.insert(PeakingFilter, QStringLiteral("Peak"));
        names.insert(HighShelfFilterFirstOrder, QStringLiteral("High Shelf"));
        names.insert(HighPassFilter6dB, QStringLiteral("HP 6 dB"));
        names.insert(HighPassFilter12dB, QStringLiteral("HP 12 dB"));
        names.insert(BandPassFilter, QStringLiteral("Band Pass"));
        names.insert(NotchFilter, QStringLiteral("Notch"));
        names.insert(NoFilter, QStringLiteral("Off"));
        names.insert(LowShelfFilterSecondOrder, QStringLiteral("Low Shelf (II)"));
        names.insert(HighShelfFilterSecondOrder, QStringLiteral("High Shelf (II)"));
    }
    // value() does not insert a missing key, so asking for an unknown type leaves the table as it
    // is.
    return names.value(type, QStringLiteral("Unknown"));
}
