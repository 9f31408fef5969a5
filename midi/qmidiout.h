#ifndef QMIDIOUT_H
#define QMIDIOUT_H

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class MidiOutBackend;

// One MIDI output port. Failures of openPort and sendMessage are thrown as
// RtMidiError (or whatever else the library throws); nothing is caught here.
class QMidiOut : public QObject
{
    Q_OBJECT

public:
    explicit QMidiOut(QObject *parent = nullptr);
    ~QMidiOut() override;

    QStringList getPortNames();
    void openPort(unsigned int index);
    void closePort();
    bool isPortOpen() const;
    // The port opened is still listed and the MIDI service answers.
    bool connectionAlive();

    // Sends the bytes as one message.
    void sendMessage(const std::vector<unsigned char> *message);

private:
    std::unique_ptr<MidiOutBackend> midiOut;
};

#endif // QMIDIOUT_H
