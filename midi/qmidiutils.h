#ifndef QMIDIUTILS_H
#define QMIDIUTILS_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "midiframe.h"
#include "qmidiin.h"
#include "qmidiout.h"

class QMidiMessage;

// The module link: the one object through which the editor talks to the
// module. It owns the module's two MIDI ports, sends command frames, rebuilds
// the frames the module sends back into its reply members and announces them
// through its signals, and waits for replies in nested event loops so that
// the windows stay live meanwhile.
//
// All of it runs on the GUI thread. The reply members are shared by every
// command operation, so only one operation may run at a time.
class QMidiUtils : public QObject
{
    Q_OBJECT

public:
    explicit QMidiUtils(QObject *parent = nullptr);
    ~QMidiUtils() override;

    QMidiIn midiIn;
    QMidiOut midiOut;

    // The last frame received (header values as soon as its header is
    // complete; payload decoded in place).
    uint16_t replySize = 0;
    uint8_t replyCode = 0;
    uint8_t replyCodeComplement = 0;
    uint16_t replyChecksum = 0;
    uint8_t replyData[MidiFrame::MaxPayload] = {};
    // A reply frame has arrived since the last sendCommand.
    bool replyReceived = false;
    // Set once both ports are open; cleared by closePorts.
    bool connected = false;

    bool isConnected();

    // Runs a nested event loop for ms milliseconds of link time.
    void delay(int ms);
    // Waits up to ms for the first frame; true when it was a reply.
    bool waitForReply(int ms);
    // waitForReply, and the reply was an ACK.
    bool waitForAck(int ms);

    static QString statusName(uint8_t code);

public slots:
    void sendCommand(uint8_t com, uint16_t buff_size = 0, uint8_t *buff = nullptr);
    void onMidiMessageRecieved(QMidiMessage *message);
    void enableChecksumControl(bool onOff);
    void closePorts();

signals:
    void updateProgress(int value, int min = 0, int max = 100);
    void infoMessage(QString msg);
    void endMessage();
    void midiCommandReceived(uint8_t com, uint16_t size = 0, QByteArray data = QByteArray());
    void notConnected();

    // --- firmware and data images (qmidiutils_images.cpp) ---
public slots:
    bool checkApplicationData(QByteArray &data);
    bool checkLoaderData(QByteArray &data);
    bool checkSamFirmwareData(QByteArray &data);
    bool checkPcmData(QByteArray &data);
    bool checkParametersData(QByteArray &data);
    // --- end of the images ---

private:
    void processReply();
    bool runWait(int ms, bool untilFrame);

    // Frames are built here, in one pass, without allocating per command.
    std::vector<unsigned char> frameBuffer;
};

// The single module link of the application, set by main.
extern QMidiUtils *gMidiUtils;

#endif // QMIDIUTILS_H
