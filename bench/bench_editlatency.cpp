// Edit latency of the main window: from a control's value change to the
// command frame handed to the port backend, for a 7-bit dial, a 14-bit dial,
// a check box with control bits, a range-slider drag (mouse moves) and, apart,
// an equaliser dial (which replots the Insert page's plot). Each sample is one
// change; the figures are the median and the 99th percentile of the samples.
//
// References measured in the same run, the same way: the bare frame build
// (MidiFrame::encode of the same 3-byte payload) and the module link's send
// of that frame (QMidiUtils::sendVoiceVariation to the backend).
//
// The window is shown (offscreen platform), wired to the link as start-up
// wires it; the debug log goes to a handler that drops it (the lines are
// still formatted).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "midiframe.h"
#include "privatesettings.h"
#include "qmidiutils.h"
#include "qmydial.h"
#include "qmyrangeslider.h"
#include "scriptedprompts.h"
#include "startup.h"
#include "testmidibackend.h"
#include "zorform.h"
#include "zorformui.h"

namespace {

using Clock = std::chrono::steady_clock;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

const QString InPort = QStringLiteral("MIDIIN2 (Vorpel Zor)");
const QString OutPort = QStringLiteral("MIDIOUT2 (Vorpel Zor)");

// The window against a backend whose output records when a frame arrives.
struct Rig
{
    PrivateSettings settings;
    ScriptedPrompts prompts;
    TestMidiBackend backend;
    std::unique_ptr<QMidiUtils> link;
    std::unique_ptr<ZorForm> window;
    Clock::time_point handed;
    long frames = 0;

    Rig()
    {
        backend.addInputPort(InPort);
        backend.addOutputPort(OutPort);
        link = std::make_unique<QMidiUtils>();
        link->midiIn.openPort(unsigned(link->midiIn.getPortNames().indexOf(InPort)));
        link->midiOut.openPort(unsigned(link->midiOut.getPortNames().indexOf(OutPort)));
        link->connected = true;
        gMidiUtils = link.get();
        window = std::make_unique<ZorForm>(nullptr, &prompts);
        connectWindowAndLink(*window, *link);
        window->resize(1600, 1000);
        window->show();
        window->setupEqPlot();
        QApplication::processEvents();
        backend.setSendHandler([this](const QString &, const TestMidiBackend::Bytes &) {
            handed = Clock::now();
            ++frames;
        });
    }

    ~Rig()
    {
        backend.setSendHandler(nullptr);
        window.reset();
        link.reset();
        gMidiUtils = nullptr;
    }
};

Rig *rig = nullptr;

// Runs `change` once per iteration (consecutive changes never repeat a
// value, so each one emits); the iteration's time is from just before
// the change to the frame's arrival at the backend.
template <typename Change>
void measure(benchmark::State &state, Change change)
{
    std::vector<double> samples;
    samples.reserve(size_t(state.max_iterations));
    long i = 0;
    for (auto _ : state) {
        const long before = rig->frames;
        const Clock::time_point start = Clock::now();
        change(i++);
        if (rig->frames != before + 1) {
            state.SkipWithError("not exactly one frame per change");
            break;
        }
        const double seconds = std::chrono::duration<double>(rig->handed - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (i % 4096 == 0) {
            state.PauseTiming();
            rig->backend.clearSent();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    rig->backend.clearSent();
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

} // namespace

// Reference: the frame alone, built into a buffer; "handed" when encode returns.
static void BM_BareFrameBuild(benchmark::State &state)
{
    std::vector<double> samples;
    std::vector<unsigned char> buffer(MidiFrame::frameLength(3));
    uint8_t payload[3] = {1, 0, 0};
    long i = 0;
    for (auto _ : state) {
        payload[2] = uint8_t(i++ & 0x7F);
        const Clock::time_point start = Clock::now();
        MidiFrame::encode(0x21, payload, 3, buffer.data());
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}
BENCHMARK(BM_BareFrameBuild)->UseManualTime()->Iterations(20000);

// Reference: the module link's send of one parameter (frame build and port).
static void BM_LinkSend(benchmark::State &state)
{
    measure(state, [](long i) { rig->link->sendVoiceVariation(0, 1, uint8_t(i & 0x7F)); });
}
BENCHMARK(BM_LinkSend)->UseManualTime()->Iterations(20000);

static void BM_Dial7Bit(benchmark::State &state)
{
    QMyDial *dial = rig->window->form()->volDial1;
    measure(state, [dial](long i) { dial->setValue(int(i % 2 ? 10 + i % 50 : 70 + i % 50)); });
}
BENCHMARK(BM_Dial7Bit)->UseManualTime()->Iterations(20000);

static void BM_Dial14Bit(benchmark::State &state)
{
    QMyDial *dial = rig->window->form()->insertGainDial;
    measure(state, [dial](long i) { dial->setValue(int(i % 2 ? 100 + i % 8000 : 8200 + i % 8000)); });
}
BENCHMARK(BM_Dial14Bit)->UseManualTime()->Iterations(20000);

static void BM_CheckBoxControlBits(benchmark::State &state)
{
    QCheckBox *box = rig->window->form()->morphingModWheelCheckBox;
    measure(state, [box](long) { box->setChecked(!box->isChecked()); });
}
BENCHMARK(BM_CheckBoxControlBits)->UseManualTime()->Iterations(20000);

// The lower end grabbed with the mouse and dragged back and forth, one value
// per move.
static void BM_RangeSliderDrag(benchmark::State &state)
{
    QMyRangeSlider *slider = rig->window->form()->rangeSlider1;
    slider->setFixedWidth(131);  // one pixel per value: position(v) = v + 2
    QApplication::processEvents();
    slider->setHighValue(127, false, false);
    slider->setLowValue(40, false, false);
    const QPointF grab(double(slider->position(40)) - 3, 5);
    QMouseEvent press(QEvent::MouseButtonPress, grab, slider->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &press);
    measure(state, [slider](long i) {
        const int v = int(i % 2 ? 20 + i % 30 : 50 + i % 30);
        const QPointF at(double(slider->position(uint(v))), 5);
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
    });
    QMouseEvent release(QEvent::MouseButtonRelease, grab, slider->mapToGlobal(grab), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &release);
}
BENCHMARK(BM_RangeSliderDrag)->UseManualTime()->Iterations(20000);

// Apart: the equaliser dial replots the Insert page's plot before it sends.
static void BM_EqualiserDial(benchmark::State &state)
{
    QMyDial *dial = rig->window->form()->eqLowBandFreqDial;
    measure(state, [dial](long i) { dial->setValue(int(i % 2 ? 100 + i % 8000 : 8200 + i % 8000)); });
}
BENCHMARK(BM_EqualiserDial)->UseManualTime()->Iterations(2000);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtMessageHandler previous = qInstallMessageHandler(quiet);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Rig theRig;
        rig = &theRig;
        benchmark::RunSpecifiedBenchmarks();
        rig = nullptr;
    }
    benchmark::Shutdown();
    qInstallMessageHandler(previous);
    return 0;
}
