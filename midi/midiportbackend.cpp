/*
 * Holds one process-wide backend override in an atomic pointer; while it is null, current() falls
 * back to the RtMidi default.
 */
#include "midiportbackend.h"

#include "rtmidibackend.h"

#include <atomic>

namespace {
std::atomic<MidiBackend *> installedBackend{ nullptr };
}

MidiBackend *MidiBackend::current()
{
    MidiBackend *backend = installedBackend.load();
    return backend ? backend : RtMidiBackend::defaultBackend();
}

MidiBackend *MidiBackend::install(MidiBackend *backend)
{
    return installedBackend.exchange(backend);
}
