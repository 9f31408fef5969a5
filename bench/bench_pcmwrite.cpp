// Peak memory of a PCM image write from a file: QMidiUtils::writeToSamFlash
// streaming a QFile of N bytes into the simulated module's DSP flash (the
// module and its 16 MB flash in the same process, MemoryRig). The file
// streams through one chunk buffer, so the peak must not grow with N.
//
// Measured per size: the process's peak resident memory (VmHWM, reset
// through /proc/self/clear_refs before the write) less its resident memory
// before the write ("peak_delta_kib"), beside the file's size ("file_kib").
// Reference in the same run, same sizes: reading the same file whole into
// memory (QFile::readAll), whose peak grows with the file. ru_maxrss of the
// process at the same moment is printed too ("maxrss_kib"; the reset of the
// peak resets it as well).
//
// The module's log and the test port's copy of every message are cleared
// between chunks: they are the rig's, not the editor's. The allocator gets
// fixed thresholds (large blocks mapped and given back at once) so that
// memory freed by one measurement does not hide the next one's growth, and
// each rig first writes a small file once, so that the first measurement
// does not include the rig's own first-use allocations.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

#include "memoryrig.h"
#include "qmidiutils.h"

namespace {

constexpr uint32_t kAddress = 0x80000;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKib(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

long maxRssKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool makeFile(QTemporaryFile &file, int size)
{
    if (!file.open())
        return false;
    QByteArray chunk(65536, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 7 + 3);
    for (int done = 0; done < size; done += chunk.size()) {
        const int n = qMin(chunk.size(), size - done);
        if (file.write(chunk.constData(), n) != n)
            return false;
    }
    return file.flush() && file.seek(0);
}

void report(benchmark::State &state, int size, long before, long peak, long maxRss)
{
    state.counters["file_kib"] = size / 1024;
    state.counters["peak_delta_kib"] = double(peak - before);
    state.counters["maxrss_kib"] = double(maxRss);
}

void BM_PcmWriteFromFile(benchmark::State &state)
{
    const int size = int(state.range(0));
    QTemporaryFile file;
    if (!makeFile(file, size)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    MemoryRig rig;
    if (!rig.attached) {
        state.SkipWithError("the link did not attach");
        return;
    }
    QObject::connect(&rig.link, &QMidiUtils::updateProgress, &rig.link, [&rig] {
        rig.module().clearLog();
        rig.rig.backend().clearSent();
    });
    {
        QTemporaryFile warmUp;
        if (!makeFile(warmUp, 65536) || !rig.link.writeToSamFlash(kAddress, 65536, &warmUp, 60000)) {
            state.SkipWithError("the first small write failed");
            return;
        }
    }
    long before = 0, peak = 0, maxRss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        file.seek(0);
        rig.module().clearLog();
        rig.rig.backend().clearSent();
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak (clear_refs)");
            break;
        }
        before = statusKib("VmRSS");
        state.ResumeTiming();
        if (!rig.link.writeToSamFlash(kAddress, uint32_t(size), &file, 60000)) {
            state.SkipWithError("the write failed");
            break;
        }
        state.PauseTiming();
        peak = statusKib("VmHWM");
        maxRss = maxRssKib();
        file.seek(0);
        if (rig.memories.dspAt(kAddress, uint32_t(size)) != file.readAll()) {
            state.SkipWithError("the flash does not hold the file");
            break;
        }
        state.ResumeTiming();
    }
    report(state, size, before, peak, maxRss);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_ReadWholeFileReference(benchmark::State &state)
{
    const int size = int(state.range(0));
    QTemporaryFile file;
    if (!makeFile(file, size)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    long before = 0, peak = 0, maxRss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        file.seek(0);
        resetPeak();
        before = statusKib("VmRSS");
        state.ResumeTiming();
        const QByteArray all = file.readAll();
        benchmark::DoNotOptimize(all.constData());
        state.PauseTiming();
        peak = statusKib("VmHWM");
        maxRss = maxRssKib();
        state.ResumeTiming();
    }
    report(state, size, before, peak, maxRss);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

// 1, 4 and 15 MB: the last nearly fills the flash above the image address.
#define ZOR_SIZES ->Arg(1 << 20)->Arg(4 << 20)->Arg(15 << 20)
BENCHMARK(BM_PcmWriteFromFile) ZOR_SIZES->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadWholeFileReference) ZOR_SIZES->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
