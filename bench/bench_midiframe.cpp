// Command frames of the largest payload (32768 bytes): building a frame, and
// the whole receive path of the link (message object, raw copy, frame state
// machine, dispatch with the payload copy that the signal carries), against
// memcpy of the same 32768 bytes in the same run.
//
// All figures are in bytes of payload per second.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>

#include <cstring>
#include <vector>

#include "midiframe.h"
#include "qmidimessage.h"
#include "qmidiutils.h"

namespace {

constexpr size_t kPayload = MidiFrame::MaxPayload;

std::vector<uint8_t> payload()
{
    std::vector<uint8_t> p(kPayload);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t(i * 131 + 7);
    return p;
}

std::vector<uint8_t> frame(const std::vector<uint8_t> &p)
{
    std::vector<uint8_t> f(MidiFrame::frameLength(p.size()));
    MidiFrame::encode(0xAC, p.data(), p.size(), f.data());
    return f;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

static void BM_Memcpy(benchmark::State &state)
{
    const std::vector<uint8_t> src = payload();
    std::vector<uint8_t> dst(kPayload);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPayload);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_Memcpy);

static void BM_Encode(benchmark::State &state)
{
    const std::vector<uint8_t> p = payload();
    std::vector<uint8_t> buffer(MidiFrame::MaxFrameLength);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MidiFrame::encode(0x1C, p.data(), p.size(), buffer.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_Encode);

// The frame state machine alone, into a reply buffer.
static void BM_Decode(benchmark::State &state)
{
    const std::vector<uint8_t> f = frame(payload());
    uint16_t size = 0, checksum = 0;
    uint8_t code = 0, complement = 0;
    std::vector<uint8_t> data(kPayload);
    for (auto _ : state) {
        MidiFrame::Reader reader({&size, &code, &complement, &checksum, data.data()});
        benchmark::DoNotOptimize(reader.feed(f.data(), f.size()));
        if (!reader.frameComplete()) {
            state.SkipWithError("frame not complete");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_Decode);

// What happens to one delivered message: the input callback's new message
// object with its copy of the bytes, the link's raw copy, the state machine,
// the dispatch and the payload copy handed to a connected receiver.
static void BM_ReceivePath(benchmark::State &state)
{
    const std::vector<uint8_t> f = frame(payload());
    QtMessageHandler previous = qInstallMessageHandler(quiet);
    QMidiUtils link;
    qint64 received = 0;
    QObject receiver;
    QObject::connect(&link, &QMidiUtils::midiCommandReceived, &receiver,
                     [&received](uint8_t, uint16_t, const QByteArray &data) { received += data.size(); });
    for (auto _ : state) {
        auto *message = new QMidiMessage;
        message->status = 0xF0;
        message->channel = 0;
        message->sysexData = f;
        link.onMidiMessageRecieved(message);
    }
    qInstallMessageHandler(previous);
    if (received != qint64(state.iterations()) * qint64(kPayload))
        state.SkipWithError("frames lost");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_ReceivePath);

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
