#ifndef QMYPARAMETRICEQ_H
#define QMYPARAMETRICEQ_H

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

// One band of a parametric equaliser, modelled for display: it turns the
// band's type, frequency, gain and Q into filter coefficients and evaluates
// the magnitude response. It never processes audio.
class QMyParametricEq : public QObject
{
    Q_OBJECT

public:
    enum Type {
        AllPassFilter = 0,
        LowPassFilter6dB = 1,
        LowPassFilter12dB = 2,
        LowShelfFilterFirstOrder = 3,
        PeakingFilter = 4,
        HighShelfFilterFirstOrder = 5,
        HighPassFilter6dB = 6,
        HighPassFilter12dB = 7,
        BandPassFilter = 8,
        NotchFilter = 9,
        NoFilter = 10,
        LowShelfFilterSecondOrder = 11,
        HighShelfFilterSecondOrder = 12
    };
    Q_ENUM(Type)

    explicit QMyParametricEq(QObject *parent = nullptr);
    ~QMyParametricEq() override;

    // Setters store clamped values only; computeCoefficients() must run
    // before the response reflects them.
    void setType(int type);
    void setFrequency(double hz);
    void setGain(double dB);
    void setQ(double q);

    void computeCoefficients();
    double magnitudeDb(double hz) const;
    QList<QPointF> responseCurve(double fMin, double fMax, int count) const;

    static QString typeName(int type);

    // Parameters
    qint32 type;
    double sampleRate;
    double gain;
    double frequency;
    double q;

    // Raw coefficients of the last computation:
    // (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2)
    double a0;
    double a1;
    double a2;
    double b0;
    double b1;
    double b2;

    // Intermediate values of the last computation
    double A;
    double w0;
    double sinW0;
    double cosW0;
    double alpha;
    double expW0;
    double tanHalfW0;

    // Coefficients divided by a0
    double na1;
    double na2;
    double nb0;
    double nb1;
    double nb2;

    // Limits
    const double maxFrequency;
    const double minFrequency;
    const double maxGain;
    const double minGain;
    const double maxQ;
    const double minQ;
};

#endif // QMYPARAMETRICEQ_H
