// CPU time of the editor while it sits idle with its window open, against a
// minimal Qt program that shows an empty main window, both measured in the
// same run and over the same interval, side by side.
//
// Both run as child processes of this program on the offscreen platform:
//     bench_idle --child editor|minimal <seconds>
// Once the window is shown and the start-up has settled (a few seconds),
// the child takes its CPU time (user + system, getrusage) and the wall clock,
// waits <seconds> in its event loop, takes both again and prints
//     idle <cpu seconds> <wall seconds>
// then ends. Reported per program: CPU time as a percentage of one core
// over the interval ("editor_cpu_percent", "reference_cpu_percent").
//
// The interval is 60 s unless ZOR_IDLE_SECONDS says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include "startup.h"
#include "zorform.h"

namespace {

char *gSelf = nullptr;
constexpr int kSettleMs = 5000;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// After the settling time, measures `seconds` of idling and ends the loop.
void measureIdle(QObject *context, int seconds)
{
    QTimer::singleShot(kSettleMs, context, [context, seconds] {
        const double cpu0 = cpuSeconds();
        auto *clock = new QElapsedTimer;
        clock->start();
        QTimer::singleShot(seconds * 1000, context, [cpu0, clock] {
            const double wall = double(clock->nsecsElapsed()) / 1e9;
            delete clock;
            std::printf("idle %.6f %.6f\n", cpuSeconds() - cpu0, wall);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
}

int runChild(const char *kind, int seconds, int argc, char **argv)
{
    if (std::strcmp(kind, "editor") == 0) {
        StartupHooks hooks;
        hooks.beforeEventLoop = [seconds](ZorForm &window) { measureIdle(&window, seconds); };
        return zorMain(argc, argv, hooks);
    }
    QApplication app(argc, argv);
    QMainWindow window;
    window.showMaximized();
    measureIdle(&window, seconds);
    return app.exec();
}

struct Idle
{
    double cpu = -1;
    double wall = -1;
    double percent() const { return wall > 0 ? 100.0 * cpu / wall : -1; }
};

void startChild(QProcess &child, const char *kind, int seconds, const QString &config)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QString::fromLocal8Bit(gSelf),
                {QStringLiteral("--child"), QString::fromLatin1(kind), QString::number(seconds)});
}

Idle finish(QProcess &child, int seconds)
{
    Idle idle;
    if (!child.waitForFinished((seconds + 60) * 1000))
        return idle;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() == 3 && words[0] == "idle") {
        idle.cpu = words[1].toDouble();
        idle.wall = words[2].toDouble();
    }
    return idle;
}

int intervalSeconds()
{
    const char *text = std::getenv("ZOR_IDLE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

void BM_IdleWindow(benchmark::State &state)
{
    const int seconds = intervalSeconds();
    QTemporaryDir editorConfig, minimalConfig;
    Idle editor, reference;
    for (auto _ : state) {
        // Side by side, so that both see the same load on the machine.
        QProcess editorChild, minimalChild;
        startChild(editorChild, "editor", seconds, editorConfig.path());
        startChild(minimalChild, "minimal", seconds, minimalConfig.path());
        editor = finish(editorChild, seconds);
        reference = finish(minimalChild, seconds);
        if (editor.wall < 0 || reference.wall < 0) {
            state.SkipWithError("a child did not report its idle time");
            break;
        }
        state.SetIterationTime(editor.wall);
    }
    state.counters["interval_s"] = seconds;
    state.counters["editor_cpu_percent"] = editor.percent();
    state.counters["reference_cpu_percent"] = reference.percent();
    state.counters["editor_cpu_s"] = editor.cpu;
    state.counters["reference_cpu_s"] = reference.cpu;
}
BENCHMARK(BM_IdleWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], std::atoi(argv[3]), argc, argv);

    gSelf = argv[0];
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
