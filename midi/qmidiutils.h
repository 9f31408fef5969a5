#ifndef QMIDIUTILS_H
#define QMIDIUTILS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "midiframe.h"
#include "qmidiin.h"
#include "qmidiout.h"

class ModuleWatch;
class QFile;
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
    // Received frames must carry the sum of their bytes (on at start).
    bool checksumControl = true;

    bool isConnected();

    // The watch on the module's ports while a wait runs (modulewatch.h).
    ModuleWatch &watch() { return *moduleWatch; }
    // The module went away while the link was connected (its ports, or the
    // MIDI system under them): the ports are closed, portsClosed is emitted,
    // and moduleLost() says so until the next connection.
    void loseModule();
    bool moduleLost() const { return lost; }
    // How many times the module was lost since the link was made: a loss
    // during a command is one that came after the command began.
    int losses() const { return lossCount; }

    // What the link is changing in the module's memories while it erases or
    // writes an area it knows the meaning of; the caller names what a plain
    // DSP-flash write is for (sound banks, the flash test).
    enum class Change {
        None,          // nothing of the kind: reads, commands, other writes
        ProgramArea,   // the programs and the voice catalogue (controller flash)
        Loader,        // the controller's loader
        Application,   // the controller's application
        DspFirmware,   // the DSP firmware (controller flash)
        SamplesErase,  // the DSP flash erased before the PCM image goes in
        Samples,       // the PCM image written into the DSP flash
        Parameters,    // the parameter image written into the DSP flash
    };
    // What the link was changing when it lost the module; None while the
    // module is not lost.
    Change lostDuring() const { return lost ? lostChange : Change::None; }

    // Marks the change of `link` while it lives; the change it was part of
    // comes back afterwards.
    class Changing
    {
    public:
        Changing(QMidiUtils &link, Change change)
            : m_link(link)
            , m_before(link.changing)
        {
            m_link.changing = change;
        }
        ~Changing() { m_link.changing = m_before; }
        Changing(const Changing &) = delete;
        Changing &operator=(const Changing &) = delete;

    private:
        QMidiUtils &m_link;
        Change m_before;
    };

    // Runs a nested event loop for ms milliseconds of link time.
    void delay(int ms);
    // Waits up to ms for the first frame; true when it was a reply.
    bool waitForReply(int ms);
    // waitForReply, and the reply was an ACK.
    bool waitForAck(int ms);

    static QString statusName(uint8_t code);

    // The window's waits for the end frame of an operation that the module
    // runs on its own (EndFrameWait) tell the link when they begin and end.
    // An end frame that comes while none runs is late (the module was only
    // slow, and the wait gave up on it): the link logs and drops it, so that
    // it neither ends an operation that is over already nor the reply wait
    // of another command. A wait that goes away counts as ended.
    void awaitEndFrame(QObject *wait);
    void stopAwaitingEndFrame(QObject *wait);
    bool endFrameAwaited() const;

    // --- connection, identification, programming mode, and the module's
    // small commands (qmidiutils_commands.cpp) ---
    // Opens the first ports whose names contain `in` and `out` (any case),
    // identifies the module and runs the echo test unless skipped, and
    // stores the full port names when asked.
    bool connectToModule(QString in, QString out, bool skipTest, bool saveSettings, bool skipIdentify);
    bool enterProgrammingMode();
    bool exitProgrammingMode();

public slots:
    bool identify();
    bool test(uint16_t size = 0x8000);
    QStringList readSerial();

    void sendVoiceChange(uint8_t voice, uint8_t group, uint8_t num, uint8_t bnk, uint8_t pch);
    void sendVoiceVariation(uint8_t voice, uint8_t com, uint8_t value);
    void sendVoiceVariation16(uint8_t dato, uint8_t com, uint16_t value);
    void sendSetupVariation(uint8_t com, uint8_t value);
    void sendOrganVariation(uint8_t drawbar, uint8_t com, uint8_t value);
    void sendLoadProgram(uint16_t idx);
    void sendGmVoiceChange(uint8_t voice, uint8_t group, uint8_t num, uint8_t bnk, uint8_t pch);
    void sendGmVoiceVariation(uint8_t voice, uint8_t com, uint8_t value);
    void systemReset();
    void samReset();
    void samChipErase();
    void samPcmChecksum();
    void samTest();
    void samPanic();
    bool copyProgramsFromFlashToRam();
    uint16_t getCurrentProgramIdx();
    QStringList getUsbFileList(QString filter = QString(), int *error = nullptr);
    bool loadGmDataFromRam();
    // --- end of the commands of qmidiutils_commands.cpp ---

public slots:
    void sendCommand(uint8_t com, uint16_t buff_size = 0, uint8_t *buff = nullptr);
    void onMidiMessageRecieved(QMidiMessage *message);
    void enableChecksumControl(bool onOff);
    void closePorts();

    // --- bank, catalogue and flash transfers (qmidiutils_transfers.cpp) ---
    // Each returns true when every command of the transfer was acknowledged;
    // the first command without an ACK ends it with false. Progress goes out
    // through updateProgress, step texts through infoMessage.
    bool loadProgramsFromRam();
    bool loadProgramsAndWavetableFromFlash();
    bool loadProgramsFromFlash();
    bool saveProgramsAndWavetableToFlash();
    bool readFromStm32Flash(uint8_t *dest, uint32_t size, uint32_t addr, uint32_t timeout = 5000);
    bool writeToStm32Flash(uint8_t *src, uint32_t size, uint16_t sectorIni, uint16_t sectorNum,
                           uint32_t offset = 0, uint32_t timeout = 60000);
    bool readFromSamFlash(uint32_t address, uint32_t sizeb, uint8_t *pData);
    bool writeToSamFlash(uint32_t address, uint32_t sizeb, uint8_t *pData, uint32_t timeout = 10000);
    bool writeToSamFlash(uint32_t address, uint32_t sizeb, QFile *pFile, uint32_t timeout = 10000);
    bool readSoundbankDir();

public:
    bool startSamFlashWrite(uint32_t address);
    // --- end of the transfers ---

signals:
    void updateProgress(int value, int min = 0, int max = 100);
    // A text of the module or of a transfer. `notice` is true for the text
    // of a program or control change that the module received on its MIDI
    // inputs: the raw message, not one for the user.
    void infoMessage(QString msg, bool notice = false);
    void endMessage();
    void midiCommandReceived(uint8_t com, uint16_t size = 0, QByteArray data = QByteArray());
    void notConnected();
    // closePorts has closed the ports of a connected link (the module's
    // device removed, a new connection begun).
    void portsClosed();

    // --- firmware and data images (qmidiutils_images.cpp) ---
public slots:
    bool checkApplicationData(QByteArray &data);
    bool checkLoaderData(QByteArray &data);
    bool checkSamFirmwareData(QByteArray &data);
    bool checkPcmData(QByteArray &data);
    bool checkParametersData(QByteArray &data);
    // Each writer returns true when every command was acknowledged; it
    // reads the file from where it stands and never closes it.
    bool writeApplication(QFile *pFile, QString in, QString out);
    bool writeLoader(QFile *pFile);
    bool writeSamFirmware(QFile *pFile);
    bool writePcm(QFile *pFile);
    bool writeParameters(QFile *pFile);

public:
    // The application and loader writers for an image read whole before:
    // what was checked is what is written, whatever happens to its file
    // meanwhile. The file writers above read their file within its area
    // and hand it over to these; the same checks, logs and results.
    bool writeApplicationImage(QByteArray image, QString in, QString out);
    bool writeLoaderImage(QByteArray image);
    // --- end of the images ---

private:
    // The frame just completed in `from`; `fresh` when its message was
    // received after the last command was sent.
    void processReply(const MidiFrame::ReplyTarget &from, bool fresh);
    bool runWait(int ms, bool untilFrame);
    // Where the next frame is decoded: the reply members, unless they hold
    // the answer to the last command, which then stays there until the next
    // command is sent.
    MidiFrame::ReplyTarget frameTarget();

    ModuleWatch *moduleWatch = nullptr;
    bool lost = false;
    int lossCount = 0;
    Change changing = Change::None;
    Change lostChange = Change::None;

    // Frames are built here, in one pass, without allocating per command.
    std::vector<unsigned char> frameBuffer;
    // Mark of the last send (QMidiMessage::nextMark).
    uint64_t sentMark = 0;
    // Whether the frame being announced ends a reply wait.
    bool frameEndsWait = false;
    // The end-frame waits running (see awaitEndFrame).
    QList<QPointer<QObject>> endFrameWaits;
    // Frames received while the reply members hold an answer.
    struct SpareFrame {
        uint16_t size = 0;
        uint8_t code = 0;
        uint8_t complement = 0;
        uint16_t checksum = 0;
        std::vector<uint8_t> data = std::vector<uint8_t>(MidiFrame::MaxPayload);
    } spare;
};

// The single module link of the application, set by main.
extern QMidiUtils *gMidiUtils;

#endif // QMIDIUTILS_H
