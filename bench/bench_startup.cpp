// Start-up time of the editor: from starting the process to its main window
// shown and the event loop running, with no module attached, against a
// minimal Qt program that shows an empty main window, measured in the same
// run (each editor start is paired with a reference start right after it).
//
// Both run as child processes of this program on the offscreen platform:
//     bench_startup --child editor|minimal
// prints "shown" once its window is shown and the event loop has run, then
// ends. Reported: the editor's time per start (manual time), the reference's
// median ("reference_ms") and the ratio of the medians ("ratio").

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "startup.h"
#include "zorform.h"

namespace {

char *gSelf = nullptr;

void sayShown()
{
    std::puts("shown");
    std::fflush(stdout);
}

int runChild(const char *kind, int argc, char **argv)
{
    if (std::strcmp(kind, "editor") == 0) {
        StartupHooks hooks;
        hooks.beforeEventLoop = [](ZorForm &window) {
            QTimer::singleShot(0, &window, [] {
                sayShown();
                QCoreApplication::exit(0);
            });
        };
        return zorMain(argc, argv, hooks);
    }
    QApplication app(argc, argv);
    QMainWindow window;
    window.showMaximized();
    QTimer::singleShot(0, &window, [] {
        sayShown();
        QCoreApplication::exit(0);
    });
    return app.exec();
}

// Milliseconds from starting the child to its "shown"; negative on failure.
double timeStart(const char *kind, const QString &config)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer clock;
    clock.start();
    child.start(QString::fromLocal8Bit(gSelf), {QStringLiteral("--child"), QString::fromLatin1(kind)});
    QByteArray out;
    while (!out.contains("shown")) {
        if (!child.waitForReadyRead(60000))
            return -1;
        out += child.readAllStandardOutput();
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished(60000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EditorStartup(benchmark::State &state)
{
    QTemporaryDir config;
    std::vector<double> editor, reference;
    for (auto _ : state) {
        const double e = timeStart("editor", config.path());
        const double m = timeStart("minimal", config.path());
        if (e < 0 || m < 0) {
            state.SkipWithError("a child did not show its window");
            break;
        }
        editor.push_back(e);
        reference.push_back(m);
        state.SetIterationTime(e / 1000.0);
    }
    const double ref = median(reference);
    state.counters["editor_ms"] = median(editor);
    state.counters["reference_ms"] = ref;
    state.counters["ratio"] = ref > 0 ? median(editor) / ref : 0;
}
BENCHMARK(BM_EditorStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argc, argv);

    gSelf = argv[0];
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
