// The simulated module as a program of its own on real MIDI ports.
//
// Under a JACK server (JACK_DEFAULT_SERVER) it creates a virtual output
// "MIDIIN2 (Vorpel Zor)" (where the editor reads) and a virtual input
// "MIDIOUT2 (Vorpel Zor)" (where the editor writes), prints
//     ready
// once both exist, and answers the editor's commands from the state of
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
//     quit
//
// Options: --packet-size N (PacketSize of the information block, default
// 256), --program N (current program, default 0).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <RtMidi.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "midiframe.h"
#include "rtmidibackend.h"
#include "simulatedcontrols.h"
#include "simulatedmodule.h"

namespace {

using Bytes = std::vector<unsigned char>;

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
        try {
            out = jack.createOutput("Vorpel Zor");
            in = jack.createInput("Vorpel Zor", 100);
            if (out->apiName() != "jack" || in->apiName() != "jack") {
                *error = "no JACK server";
                return false;
            }
            in->setBufferSize(65536, 4);
            in->ignoreTypes(false, true, true);
            in->setCallback(&ModuleProcess::onMidi, this);
            out->openVirtualPort("MIDIIN2 (Vorpel Zor)");
            in->openVirtualPort("MIDIOUT2 (Vorpel Zor)");
        } catch (const RtMidiError &e) {
            *error = QString::fromStdString(e.getMessage());
            return false;
        }

        controls.install(module);
        module.setSink([this](const Bytes &message) {
            try {
                out->sendMessage(&message);
                say(describeSent(message));
            } catch (const RtMidiError &e) {
                say("error send: " + QByteArray::fromStdString(e.getMessage()));
            }
        });
        connect(&module, &SimulatedModule::commandReceived, this, [](const SimulatedModule::Command &c) {
            say("command " + QByteArray::number(c.code, 16) + " " + QByteArray::number(c.payload.size()) + " "
                + c.payload.left(64).toHex());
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

private:
    // On JACK's thread: hand the bytes to the main thread.
    static void onMidi(double, std::vector<unsigned char> *message, void *self)
    {
        auto *p = static_cast<ModuleProcess *>(self);
        Bytes copy(*message);
        QMetaObject::invokeMethod(p, [p, copy] { p->module.receive(copy); }, Qt::QueuedConnection);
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
        else if (words.value(0) == "quit")
            QCoreApplication::quit();
        else if (!words.value(0).isEmpty())
            say("error unknown request " + words.value(0));
    }

    RtMidiBackend jack{RtMidi::UNIX_JACK};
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
    QCommandLineParser parser;
    parser.addOption({"packet-size", "PacketSize of the information block.", "bytes", "256"});
    parser.addOption({"program", "Current program.", "index", "0"});
    parser.process(app);

    ModuleProcess module;
    module.controls.information.packetSize = uint16_t(parser.value("packet-size").toUInt());
    module.controls.currentProgram = uint8_t(parser.value("program").toUInt());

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
