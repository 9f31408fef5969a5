#ifndef RTMIDIBACKEND_H
#define RTMIDIBACKEND_H

#include "midiportbackend.h"

#include <RtMidi.h>

#include <cstddef>
#include <vector>

// Ports over RtMidi.
//
// A port is made with the preferred API (by default the library's own
// choice); if the library throws, every other compiled API is tried in turn
// (JACK on a machine without an ALSA sequencer). When none can be used the
// port lists nothing and every open throws RtMidiError, so the editor still
// starts and simply finds no module.
//
// On JACK a system-exclusive message longer than JackSysexPiece bytes is sent
// as consecutive pieces (the first starting with F0, the last ending with
// F7), which the receiving RtMidi joins into one message again.
class RtMidiBackend : public MidiBackend
{
public:
    // `fallBack` false keeps to the preferred API alone.
    explicit RtMidiBackend(RtMidi::Api preferredApi = RtMidi::UNSPECIFIED, bool fallBack = true);

    std::unique_ptr<MidiInBackend> createInput(const std::string &clientName,
                                               unsigned int queueSizeLimit) override;
    std::unique_ptr<MidiOutBackend> createOutput(const std::string &clientName) override;

    RtMidi::Api preferredApi() const { return m_preferredApi; }

    // The default backend of the program.
    static RtMidiBackend *defaultBackend();

    // Largest piece of a system-exclusive message handed to JACK at once.
    static constexpr std::size_t JackSysexPiece = 16000;

    // Cuts `message` into consecutive pieces of at most `maxPiece` bytes.
    // Messages that fit, and messages that are not system-exclusive, come
    // back as one piece.
    static std::vector<std::vector<unsigned char>> splitSysex(const std::vector<unsigned char> &message,
                                                              std::size_t maxPiece = JackSysexPiece);

private:
    RtMidi::Api m_preferredApi;
    bool m_fallBack;
};

#endif // RTMIDIBACKEND_H
