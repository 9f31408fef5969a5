// The simulated module as a program of its own on real MIDI ports.
//
// Under a JACK server (JACK_DEFAULT_SERVER) it creates a virtual output
// "MIDIIN2 (Vorpel Zor)" (where the editor reads) and a virtual input
// "MIDIOUT2 (Vorpel Zor)" (where the editor writes), prints
//     ready
// once both exist, and answers the editor's commands from the state of
// SimulatedControls.
//
// ComSystem restarts it: [0xA5] into its loader, whose ports are
// "MIDIIN2 (J-RIG)" and "MIDIOUT2 (J-RIG)" of a client "J-RIG"; [0xA7] and
// [0xAA] into the application under the names above. A restart closes the
// ports, opens the new ones and prints "ready loader" or "ready application".
//
// With --memories the module also has its memories (SimulatedMemories:
// controller flash, program RAM, DSP flash), and its loader identifies
// itself with the memories' layout, while the application keeps the block of
// SimulatedControls.
//
// Standard output, one line each (flushed at once):
//     ready
//     command <code hex> <payload length> <payload hex, at most 64 bytes>
//     sent <code hex> <payload length>
//     error <text>                       (then it exits with 1)
// Standard input, one request per line:
//     program-change <status> <program>  sends VM_INFO_PROGRAM_CHANGE
//     control-change <status> <controller> <value>  sends VM_INFO_CONTROL_CHANGE
//     dump-programs <file>   writes the program area of the flash (131072
//                            bytes) followed by the program RAM (65536) into
//                            the file, then prints "dumped" (needs --memories)
//     quit
//     dump-flash <file> <address> <size>  writes <size> bytes of the
//                            controller flash from <address> into the file,
//                            then prints "dumped" (needs --memories)
//     dump-dsp <file> <address> <size>    the same from the DSP flash
//     (addresses and sizes in decimal or 0x hex)
//
// Options: --packet-size N (PacketSize of the information block, default
// 256), --program N (current program, default 0), --memories, --bank FILE
// (memories whose working memory and program area hold the 65536-byte bank
// of FILE, and an application that identifies with the memories' layout, so
// that an editor connecting loads that bank), --identify-memories (the
// application, too, identifies itself with the memories' layout),
// --program-image FILE (131072 bytes, bank and catalogue, put into the program
// area of the flash; the bank also into the RAM), --never-end (the DSP test
// is taken, then nothing more comes: no text, no percentage, no VM_END; the
// module stays connected and answers everything else).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <RtMidi.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <cstring>
#include <unistd.h>

#if __has_include(<jack/jack.h>)
#include <jack/jack.h>
#endif

#include "midiframe.h"
#include "modulecommands.h"
#include "rtmidibackend.h"
#include "simulatedcontrols.h"
#include "simulatedmemories.h"
#include "simulatedmodule.h"

namespace {

using Bytes = std::vector<unsigned char>;

// JACK's errors, counted where a client's thread did not start.
std::atomic<int> jackThreadFailures{0};

#if __has_include(<jack/jack.h>)
void onJackError(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
    if (std::strstr(text, "Start thread error"))
        ++jackThreadFailures;
}
#endif

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Frames of the module as they go out: code and payload length.
QByteArray describeSent(const Bytes &message)
{
    uint16_t size = 0;
    uint8_t code = 0, complement = 0;
    uint16_t sum = 0;
    std::vector<uint8_t> data(MidiFrame::MaxPayload);
    MidiFrame::Reader reader({&size, &code, &complement, &sum, data.data()});
    reader.feed(message.data(), message.size());
    if (!reader.frameComplete())
        return "sent raw " + QByteArray::number(qulonglong(message.size()));
    return "sent " + QByteArray::number(code, 16) + " " + QByteArray::number(size);
}

class ModuleProcess : public QObject
{
public:
    bool start(QString *error)
    {
        if (!openPorts(error))
            return false;

        installHandlers();
        module.setSink([this](const Bytes &message) {
            if (!out)
                return;
            try {
                out->sendMessage(&message);
                say(describeSent(message));
            } catch (const RtMidiError &e) {
                say("error send: " + QByteArray::fromStdString(e.getMessage()));
            }
        });
        connect(&module, &SimulatedModule::commandReceived, this, [this](const SimulatedModule::Command &c) {
            say("command " + QByteArray::number(c.code, 16) + " " + QByteArray::number(c.payload.size()) + " "
                + c.payload.left(64).toHex());
            if (c.code == ComSystem && c.payload.size() == 1) {
                const uint8_t request = uint8_t(c.payload[0]);
                if (request == SystemEnterProgrammingMode)
                    restartLater(true);
                else if (request == SystemExitProgrammingMode || request == SystemRestart)
                    restartLater(false);
            }
        });

        stdinNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        connect(stdinNotifier.get(), &QSocketNotifier::activated, this, [this] { readRequests(); });
        return true;
    }

    void stop()
    {
        if (in)
            in->closePort();
        if (out)
            out->closePort();
    }

    SimulatedControls controls;
    std::unique_ptr<SimulatedMemories> memories;
    bool identifyWithMemories = false;
    bool neverEnd = false;

private:
    // The ports of the application or of the loader, each under a JACK client
    // of its own, as the module shows up anew after a restart. A client whose
    // process thread did not start in time (on a busy machine) is never
    // activated and its ports would carry nothing: its ports are made again.
    // A port JACK refused to make (seen on a machine busy with other JACK
    // servers, just after a restart) is asked for again a little later.
    bool openPorts(QString *error)
    {
        for (int attempt = 1;; ++attempt) {
            const int failures = jackThreadFailures.load();
            bool refused = false;
            if (!openPortsOnce(error, &refused)) {
                if (!refused || attempt == 5)
                    return false;
                std::fprintf(stderr, "module: JACK refused a port (%s); asking again\n", qPrintable(*error));
            } else if (jackThreadFailures.load() == failures || attempt == 5) {
                return true;
            } else {
                std::fprintf(stderr, "module: a JACK client did not start; its ports are made again\n");
            }
            in.reset();
            out.reset();
            QThread::msleep(200 * attempt);
        }
    }

    bool openPortsOnce(QString *error, bool *refused)
    {
        const std::string client = loader ? "J-RIG" : "Vorpel Zor";
        const std::string suffix = loader ? " (J-RIG)" : " (Vorpel Zor)";
        try {
            out = jack.createOutput(client);
            in = jack.createInput(client, 100);
            if (out->apiName() != "jack" || in->apiName() != "jack") {
                *error = "no JACK server";
                return false;
            }
            in->setBufferSize(65536, 4);
            in->ignoreTypes(false, true, true);
            in->setCallback(&ModuleProcess::onMidi, this);
            out->openVirtualPort("MIDIIN2" + suffix);
            in->openVirtualPort("MIDIOUT2" + suffix);
        } catch (const RtMidiError &e) {
            *error = QString::fromStdString(e.getMessage());
            *refused = true;
            return false;
        }
        return true;
    }

    void installHandlers()
    {
        controls.install(module);
        if (neverEnd)
            module.setHandler(ComSamTest, [](const SimulatedModule::Command &) {
                return SimulatedModule::Answer::silence();
            });
        if (!memories)
            return;
        memories->install(module);
        if (loader || identifyWithMemories) {
            SimulatedMemories *m = memories.get();
            module.setHandler(ComIdentify, [m](const SimulatedModule::Command &) {
                return SimulatedModule::Answer::ack(m->moduleInfo());
            });
        }
    }

    // Restarts once the command that asks for it has been handled.
    void restartLater(bool intoLoader)
    {
        QTimer::singleShot(0, this, [this, intoLoader] {
            say("restarting");
            stop();
            // Messages of the old ports still queued are dropped.
            ++generation;
            in.reset();
            out.reset();
            loader = intoLoader;
            QString error;
            if (!openPorts(&error)) {
                say("error " + error.toUtf8());
                QCoreApplication::exit(1);
                return;
            }
            installHandlers();
            say(loader ? "ready loader" : "ready application");
        });
    }

    // On JACK's thread: hand the bytes to the main thread.
    static void onMidi(double, std::vector<unsigned char> *message, void *self)
    {
        auto *p = static_cast<ModuleProcess *>(self);
        Bytes copy(*message);
        const int generation = p->generation;
        QMetaObject::invokeMethod(
            p,
            [p, copy, generation] {
                if (generation == p->generation)
                    p->module.receive(copy);
            },
            Qt::QueuedConnection);
    }

    void readRequests()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            // The test has gone: end as well.
            stdinNotifier->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pendingInput.append(buffer, int(n));
        int end;
        while ((end = pendingInput.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pendingInput.left(end).simplified().split(' ');
            pendingInput.remove(0, end + 1);
            request(words);
        }
    }

    void request(const QList<QByteArray> &words)
    {
        auto number = [&](int i) { return words.size() > i ? uint8_t(words[i].toUInt(nullptr, 0)) : uint8_t(0); };
        if (words.value(0) == "program-change")
            module.sendProgramChange(number(1), number(2));
        else if (words.value(0) == "control-change")
            module.sendControlChange(number(1), number(2), number(3));
        else if (words.value(0) == "dump-programs")
            dumpPrograms(QString::fromLocal8Bit(words.value(1)));
        else if (words.value(0) == "quit")
            QCoreApplication::quit();
        else if (words.value(0) == "dump-flash" || words.value(0) == "dump-dsp")
            dumpMemory(words);
        else if (!words.value(0).isEmpty())
            say("error unknown request " + words.value(0));
    }

    void dumpPrograms(const QString &path)
    {
        QFile file(path);
        if (!memories || !file.open(QIODevice::WriteOnly)
            || file.write(memories->programImage() + memories->programRam()) != 3 * 65536) {
            say("error dump-programs " + path.toLocal8Bit());
            return;
        }
        file.close();
        say("dumped");
    }

    // "dump-flash" and "dump-dsp": a range of the controller or DSP flash
    // into a file.
    void dumpMemory(const QList<QByteArray> &words)
    {
        bool addressOk = false, sizeOk = false;
        const uint32_t address = words.value(2).toUInt(&addressOk, 0);
        const uint32_t size = words.value(3).toUInt(&sizeOk, 0);
        const bool dsp = words.value(0) == "dump-dsp";
        QByteArray bytes;
        if (memories && addressOk && sizeOk && size > 0)
            bytes = dsp ? memories->dspAt(address, size) : memories->flashAt(address, size);
        QFile file(QString::fromLocal8Bit(words.value(1)));
        if (bytes.size() != qint64(size) || size == 0 || !file.open(QIODevice::WriteOnly)
            || file.write(bytes) != bytes.size()) {
            say("error " + words.value(0) + " " + words.value(1));
            return;
        }
        file.close();
        say("dumped");
    }

    RtMidiBackend jack{RtMidi::UNIX_JACK};
    bool loader = false;
    std::atomic<int> generation{0};
    std::unique_ptr<MidiOutBackend> out;
    std::unique_ptr<MidiInBackend> in;
    SimulatedModule module;
    std::unique_ptr<QSocketNotifier> stdinNotifier;
    QByteArray pendingInput;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
#if __has_include(<jack/jack.h>)
    jack_set_error_function(onJackError);
#endif
    QCommandLineParser parser;
    parser.addOption({"packet-size", "PacketSize of the information block.", "bytes", "256"});
    parser.addOption({"program", "Current program.", "index", "0"});
    parser.addOption({"memories", "Give the module its memories; its loader identifies with their layout."});
    parser.addOption({"bank", "Memories holding this bank in RAM and flash.", "file"});
    parser.addOption({"identify-memories", "The application identifies with the memories' layout too."});
    parser.addOption({"program-image", "Bank and catalogue for the program area (131072 bytes).", "file"});
    parser.addOption({"never-end", "The DSP test never ends: no frame at all after its command."});
    parser.process(app);

    ModuleProcess module;
    module.controls.information.packetSize = uint16_t(parser.value("packet-size").toUInt());
    module.controls.currentProgram = uint8_t(parser.value("program").toUInt());
    module.neverEnd = parser.isSet("never-end");
    if (parser.isSet("memories") || parser.isSet("bank")) {
        module.memories = std::make_unique<SimulatedMemories>(SimulatedMemories::defaultLayout(),
                                                              module.controls.information.packetSize);
        module.identifyWithMemories = parser.isSet("identify-memories");
        if (parser.isSet("program-image")) {
            QFile file(parser.value("program-image"));
            const QByteArray image = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (image.size() != int(SimulatedMemories::ProgramImageSize)) {
                say("error program image " + parser.value("program-image").toLocal8Bit());
                return 1;
            }
            module.memories->setProgramImage(image);
            module.memories->programRam() = image.left(int(SimulatedMemories::ProgramRamSize));
        }
    }
    if (parser.isSet("bank")) {
        QFile file(parser.value("bank"));
        const QByteArray bank = file.open(QIODevice::ReadOnly) ? file.read(SimulatedMemories::ProgramRamSize)
                                                               : QByteArray();
        if (bank.size() != int(SimulatedMemories::ProgramRamSize)) {
            say("error cannot read the bank " + parser.value("bank").toUtf8());
            return 1;
        }
        module.memories->programRam() = bank;
        module.memories->setProgramImage(bank + QByteArray(int(SimulatedMemories::ProgramRamSize), '\0'));
        module.controls.describe(*module.memories);
    }

    QString error;
    if (!module.start(&error)) {
        say("error " + error.toUtf8());
        return 1;
    }
    say("ready");
    const int result = app.exec();
    module.stop();
    return result;
}
