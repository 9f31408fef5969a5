#ifndef QMIDIIN_H
#define QMIDIIN_H

#include "qmidimessage.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class MidiInBackend;

// One MIDI input port.
//
// Every delivered message is decoded on the MIDI library's thread into a new
// QMidiMessage, moved to this object's thread and emitted by
// midiMessageReceived. Receivers on another thread (the GUI thread) get it
// through a queued call, in order of arrival, and own it: they delete it.
//
// Failures of openPort are thrown as RtMidiError. The library starts with
// system-exclusive, timing and active-sensing messages all dropped; the
// module link turns system-exclusive delivery on with ignoreTypes.
class QMidiIn : public QObject
{
    Q_OBJECT

public:
    explicit QMidiIn(QObject *parent = nullptr);
    ~QMidiIn() override;

    QStringList getPortNames();
    void openPort(unsigned int index);
    void closePort();
    bool isPortOpen() const;
    // The port opened is still listed and the MIDI service answers.
    bool connectionAlive();
    void ignoreTypes(bool midiSysex = true, bool midiTime = true, bool midiSense = true);

    // The input callback registered with the port; `userData` is the QMidiIn.
    static void midiCallback(double deltatime, std::vector<unsigned char> *message, void *userData);

signals:
    void midiMessageReceived(QMidiMessage *message);

private:
    std::unique_ptr<MidiInBackend> midiIn;
};

#endif // QMIDIIN_H
