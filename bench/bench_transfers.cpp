// Saving programs and catalogue (131072 bytes) to the module's flash with a
// packet size of 512: one erase, then 256 chunks of two commands each (513
// commands), every one acknowledged before the next goes out. The catalogue
// is the factory one, built from the embedded descriptor as the window
// builds it; the save refuses a catalogue that fails its check.
//
// Two modules answer at once:
//   - Instant: acknowledges every command with a ready-made ACK frame, so
//     that nearly all the time spent on the GUI thread is the editor's own
//     (frame building, the port, the wait's event loop, the decoding of the
//     reply and its dispatch);
//   - Simulated: the simulated module with its memories, which decodes every
//     frame and stores the chunks; its own time is measured and taken out.
//
// Figures per run of the save: commands per second (wall clock, with the
// hand-over between the port's delivery thread and the GUI thread), and the
// editor's time per command (CPU time of the GUI thread, less the module's
// own time where there is one). Debug lines are formatted as usual but not
// written anywhere. Reference in the same run: memcpy of the 131072 bytes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "moduleinfo.h"
#include "modulerig.h"
#include "programs.h"
#include "qmidiutils.h"
#include "simulatedmemories.h"
#include "simulatedmodule.h"
#include "testmidibackend.h"
#include "wavetable.h"

namespace {

constexpr int kImage = 131072;
constexpr int kCommands = 1 + 2 * (kImage / 512);

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

int64_t threadCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The factory catalogue, built as the window's "Reset Wavetable" builds it:
// the built-in descriptor parsed, its voices added to an empty catalogue,
// the family names set. False when the save would refuse it.
bool loadFactoryCatalogue()
{
    QFile descriptor(QStringLiteral(":/WaveTableVoicesDescriptor5916.txt"));
    if (!descriptor.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    auto voices = std::make_unique<TGmWavetable>();
    std::memset(voices.get(), 0, sizeof(TGmWavetable));
    parseVoiceDescriptor(&descriptor, voices.get(), 0);
    std::memset(&gWavetable, 0, sizeof(TGmWavetable));
    addSoundbankVoicesToWavetable(voices.get());
    initFamilyNames();
    return familyVoiceCount(0) > 0 && checkWavetable(&gWavetable);
}

// A program bank of arbitrary bytes (the save writes its own header and
// checksum) and the factory catalogue.
bool fillImages()
{
    auto *bank = reinterpret_cast<uint8_t *>(&gProgramsFlash);
    for (size_t i = 0; i < sizeof(TPrograms); ++i)
        bank[i] = uint8_t(i * 7 + 3);
    return loadFactoryCatalogue();
}

void identify(const SimulatedMemories &memories)
{
    const QByteArray info = memories.moduleInfo();
    std::memcpy(&gModuleInfo, info.constData(), sizeof(TModuleInfo));
}

double memcpyNs()
{
    std::vector<uint8_t> src(kImage, 0x5A), dst(kImage);
    const int rounds = 2000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(dst.data(), src.data(), kImage);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return double(t.nsecsElapsed()) / rounds;
}

void report(benchmark::State &state, int64_t commands, int64_t editorNs, int64_t moduleNs, int64_t wallNs)
{
    const double perCommandWall = double(wallNs) / double(commands);
    state.counters["commands/s"] = 1e9 / perCommandWall;
    state.counters["editor_us/cmd"] = double(editorNs) / double(commands) / 1000.0;
    state.counters["module_us/cmd"] = double(moduleNs) / double(commands) / 1000.0;
    state.counters["wall_us/cmd"] = perCommandWall / 1000.0;
    state.counters["save_x_memcpy"] = double(wallNs) / double(state.iterations()) / memcpyNs();
}

} // namespace

static void BM_MemcpyImage(benchmark::State &state)
{
    std::vector<uint8_t> src(kImage, 0x5A), dst(kImage);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kImage);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImage);
}
BENCHMARK(BM_MemcpyImage);

// Every command acknowledged at once by a frame made beforehand.
static void BM_SaveToInstantModule(benchmark::State &state)
{
    QtMessageHandler previous = qInstallMessageHandler(quiet);
    SimulatedMemories layout(SimulatedMemories::defaultLayout(), 512);
    identify(layout);
    if (!fillImages()) {
        qInstallMessageHandler(previous);
        state.SkipWithError("no factory catalogue that the save accepts");
        return;
    }

    TestMidiBackend backend;
    backend.addInputPort(ModuleRig::InPort);
    backend.addOutputPort(ModuleRig::OutPort);
    const TestMidiBackend::Bytes ack = SimulatedModule::frame(0xAC);
    int64_t commands = 0;
    backend.setSendHandler([&](const QString &, const TestMidiBackend::Bytes &) {
        ++commands;
        backend.inject(ModuleRig::InPort, ack);
    });
    QMidiUtils link;
    link.midiIn.openPort(unsigned(link.midiIn.getPortNames().indexOf(ModuleRig::InPort)));
    link.midiOut.openPort(unsigned(link.midiOut.getPortNames().indexOf(ModuleRig::OutPort)));
    link.connected = true;

    int64_t editorNs = 0, wallNs = 0;
    bool saved = true;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const int64_t cpu0 = threadCpuNs();
        if (!link.saveProgramsAndWavetableToFlash()) {
            state.SkipWithError("save failed");
            saved = false;
            break;
        }
        editorNs += threadCpuNs() - cpu0;
        wallNs += wall.nsecsElapsed();
        state.PauseTiming();
        backend.clearSent();
        state.ResumeTiming();
    }
    if (saved && commands != int64_t(state.iterations()) * kCommands)
        state.SkipWithError("unexpected number of commands");
    else if (saved)
        report(state, commands, editorNs, 0, wallNs);
    link.closePorts();
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_SaveToInstantModule)->Unit(benchmark::kMillisecond)->UseRealTime();

// The simulated module with its memories; its own time is taken out.
static void BM_SaveToSimulatedModule(benchmark::State &state)
{
    QtMessageHandler previous = qInstallMessageHandler(quiet);
    if (!fillImages()) {
        qInstallMessageHandler(previous);
        state.SkipWithError("no factory catalogue that the save accepts");
        return;
    }

    TestMidiBackend backend;
    backend.addInputPort(ModuleRig::InPort);
    backend.addOutputPort(ModuleRig::OutPort);
    SimulatedModule module;
    SimulatedMemories memories(SimulatedMemories::defaultLayout(), 512);
    memories.install(module);
    identify(memories);

    int64_t moduleNs = 0;
    backend.setSendHandler([&](const QString &, const TestMidiBackend::Bytes &bytes) {
        const int64_t t0 = threadCpuNs();
        module.receive(bytes);
        moduleNs += threadCpuNs() - t0;
    });
    module.setSink([&](const SimulatedModule::Bytes &message) {
        const int64_t t0 = threadCpuNs();
        backend.inject(ModuleRig::InPort, message);
        moduleNs += threadCpuNs() - t0;
    });
    QMidiUtils link;
    link.midiIn.openPort(unsigned(link.midiIn.getPortNames().indexOf(ModuleRig::InPort)));
    link.midiOut.openPort(unsigned(link.midiOut.getPortNames().indexOf(ModuleRig::OutPort)));
    link.connected = true;

    int64_t cpuNs = 0, wallNs = 0;
    bool saved = true;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const int64_t cpu0 = threadCpuNs();
        if (!link.saveProgramsAndWavetableToFlash()) {
            state.SkipWithError("save failed");
            saved = false;
            break;
        }
        cpuNs += threadCpuNs() - cpu0;
        wallNs += wall.nsecsElapsed();
        state.PauseTiming();
        backend.clearSent();
        module.clearLog();
        state.ResumeTiming();
    }
    if (saved
        && memories.programImage()
               != QByteArray(reinterpret_cast<const char *>(&gProgramsFlash), sizeof(TPrograms))
                      + QByteArray(reinterpret_cast<const char *>(&gWavetable), sizeof(TGmWavetable)))
        state.SkipWithError("image not stored");
    else if (saved)
        report(state, int64_t(state.iterations()) * kCommands, cpuNs - moduleNs, moduleNs, wallNs);
    module.setSink(nullptr);
    backend.setSendHandler(nullptr);
    link.closePorts();
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_SaveToSimulatedModule)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
