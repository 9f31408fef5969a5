// Program switch: the time from updateAll to the window painted, offscreen.
//
// The window is built as the tests build it (against the in-process
// simulated module, with the lists and dial ranges of its tables), shown at
// 1920 x 1080 with one page current, and walks a varied bank in which every
// program differs from the one before in every field the window shows. One
// switch is: the next program made current by its index, updateAll, then
// the posted layout and paint events delivered until the window is painted.
//
// Each benchmark times every switch on its own and reports the median and
// the maximum (counters median_ms, max_ms), over two walks of the bank
// (256 switches, unless ZOR_PROGRAM_SWITCHES says another number). The
// refresh alone (updateAll without the paint) is measured as well, and the
// main refresh slots one by one (with the edit page shown).
//
// References in the same run, timed the same way on the same window:
//   - the refresh of one label: the colour of the current program changed
//     and its marker label refreshed (updateProgramLabel), then painted;
//   - one text label of the shown page given a new number, then painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "programs.h"
#include "refreshsupport.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Switches per benchmark: two walks of the bank unless ZOR_PROGRAM_SWITCHES
// says otherwise (a short run only shows that every benchmark runs).
int switches()
{
    const char *text = std::getenv("ZOR_PROGRAM_SWITCHES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 2 * MAX_PROGRAMS;
}

const int kSwitches = switches();

refreshtest::RefreshWindow *gWindow = nullptr;

const char *const kPages[] = {"editTab", "effectsTab", "organTab", "rotaryTab", "chorusReverbTab"};

// Delivers the posted layout requests and update requests: the window is
// painted when this returns.
void paint()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void showPage(int page)
{
    Ui_ZorForm &ui = gWindow->form();
    ui.centralTabWidget->setCurrentWidget(gWindow->window().findChild<QWidget *>(kPages[page]));
    gCurrentProgramIdx = 0;
    gWindow->window().updateAll();
    paint();
}

void report(benchmark::State &state, std::vector<double> &ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

// Times each step with the paint that follows it, or the step alone (the
// paint then follows untimed).
template <typename Step>
void timeEach(benchmark::State &state, Step step, bool withPaint = true)
{
    std::vector<double> ms;
    ms.reserve(kSwitches);
    QElapsedTimer timer;
    int n = 0;
    for (auto _ : state) {
        timer.start();
        step(++n);
        if (withPaint)
            paint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (!withPaint) {
            state.PauseTiming();
            paint();
            state.ResumeTiming();
        }
    }
    report(state, ms);
}

void BM_ProgramSwitch(benchmark::State &state)
{
    showPage(int(state.range(0)));
    state.SetLabel(kPages[state.range(0)]);
    timeEach(state, [](int n) {
        gCurrentProgramIdx = uint16_t(n % MAX_PROGRAMS);
        gWindow->window().updateAll();
    });
}

// The refresh alone, without the paint.
void BM_ProgramSwitchRefreshOnly(benchmark::State &state)
{
    showPage(int(state.range(0)));
    state.SetLabel(kPages[state.range(0)]);
    timeEach(
        state,
        [](int n) {
            gCurrentProgramIdx = uint16_t(n % MAX_PROGRAMS);
            gWindow->window().updateAll();
        },
        false);
}

// Breakdown: the main refresh slots alone, each over the same switches.
const struct
{
    const char *name;
    void (ZorForm::*slot)();
} kSlots[] = {
    {"updateVoiceValues", &ZorForm::updateVoiceValues},
    {"updateVoiceEnabled", &ZorForm::updateVoiceEnabled},
    {"updateEffects", &ZorForm::updateEffects},
    {"updateEqPlot", &ZorForm::updateEqPlot},
    {"updateOrganPage", &ZorForm::updateOrganPage},
    {"updateRotaryPage", &ZorForm::updateRotaryPage},
    {"updateProgramButtons", &ZorForm::updateProgramButtons},
    {"updateProgramLabels", &ZorForm::updateProgramLabels},
};

void BM_RefreshSlot(benchmark::State &state)
{
    const auto &slot = kSlots[state.range(0)];
    showPage(0);
    state.SetLabel(slot.name);
    timeEach(
        state,
        [&slot](int n) {
            setCurrentProgram(uint16_t(n % MAX_PROGRAMS));
            (gWindow->window().*slot.slot)();
        },
        false);
}

void BM_OneProgramLabel(benchmark::State &state)
{
    showPage(int(state.range(0)));
    state.SetLabel(kPages[state.range(0)]);
    timeEach(state, [](int n) {
        gCurrentProgram->color = uint8_t(n % 2 ? 7 : 9);
        gWindow->window().updateProgramLabel(gCurrentProgramIdx);
    });
}

void BM_OneTextLabel(benchmark::State &state)
{
    showPage(int(state.range(0)));
    state.SetLabel(kPages[state.range(0)]);
    auto *page = gWindow->window().findChild<QWidget *>(kPages[state.range(0)]);
    QLabel *label = page->findChildren<QLabel *>().value(0);
    timeEach(state, [label](int n) { label->setText(QString::number(n % 2 ? 47 : 74)); });
}

} // namespace

BENCHMARK(BM_ProgramSwitch)->DenseRange(0, 4)->Iterations(kSwitches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramSwitchRefreshOnly)->DenseRange(0, 2)->Iterations(kSwitches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSlot)->DenseRange(0, 7)->Iterations(kSwitches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneProgramLabel)->DenseRange(0, 2)->Iterations(kSwitches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTextLabel)->DenseRange(0, 2)->Iterations(kSwitches)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);

    auto window = std::make_unique<refreshtest::RefreshWindow>(refreshtest::RefreshWindow::VariedBank);
    gWindow = window.get();
    window->window().resize(1920, 1080);
    window->window().show();
    paint();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    return 0;
}
