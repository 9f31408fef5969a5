#ifndef EMISSIONRECORDER_H
#define EMISSIONRECORDER_H

// Records the signals that objects emit while it lives, also before a test
// could connect a spy to them (inside a constructor). It hooks the signal
// callbacks that QtCore offers its test tools; one recorder at a time.

#include <QObject>
#include <QStringList>

class EmissionRecorder
{
public:
    // Records the emissions of signals with one of these names, as
    // "<class>::<signal>" (the class of the emitting object).
    explicit EmissionRecorder(QStringList signalNames);
    ~EmissionRecorder();

    EmissionRecorder(const EmissionRecorder &) = delete;
    EmissionRecorder &operator=(const EmissionRecorder &) = delete;

    QStringList emissions() const { return recorded; }

private:
    static void signalBegin(QObject *caller, int signalIndex, void **argv);

    QStringList names;
    QStringList recorded;
};

#endif // EMISSIONRECORDER_H
