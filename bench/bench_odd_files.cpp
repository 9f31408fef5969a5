// Odd files picked in the file dialogs: the time each command of the main
// window takes with a named pipe, a folder, /dev/zero and a 2 GiB sparse
// file, and with files that do not hold what they report (/proc/self/pagemap,
// /proc/self/environ, a thread's name file yielding "Bank...", a file that
// grows to 8 GiB once checked, a pipe put in a file's place after the first
// look), the bytes the process read meanwhile, and the growth of the
// process's peak memory (resident set) while it runs, from the menu action
// to the last box.
//
// The window is built as the tests build it, against the in-process
// simulated module. References in the same run: the window's own resident
// memory, and each command with an empty regular file.
//
// Peak memory: the kernel's high-water mark of the resident set (VmHWM) is
// reset before each command (/proc/self/clear_refs) and read after it; the
// growth is that mark less the resident set before the command. Where the
// reset is refused, the growth of the process's lifetime peak is printed
// instead (marked "lifetime").
//
//   build/bench/bench_odd_files [repeats]      (QT_QPA_PLATFORM=offscreen)

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bankimages.h"
#include "editorrig.h"
#include "misreportingfiles.h"
#include "oddfiles.h"
#include "zorformui.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

using MisreportingFiles::resetPeak;
using MisreportingFiles::statusKiB;

struct Command {
    const char *label;
    const char *action;
    bool asks;
};

const Command Commands[] = {
    {"Load Programs From File", "actionLoadProgramsFromDisk", false},
    {"Load Wavetable (descriptor)", "actionLoadWavetableFromDisk", false},
    {"Add Soundbank", "actionAddSoundbank", false},
    {"Update Loader", "actionUpdateLoader", true},
    {"Update Application", "actionUpdateApplication", true},
    {"Init Instrument", "actionInitInstrument", false},
    {"Update DSP Firmware", "actionUpdateFirmware", false},
    {"Update Pcm", "actionUpdatePcm", false},
    {"Update Parameters", "actionUpdateParameters", false},
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    qInstallMessageHandler(quiet);

    QTemporaryDir dir;
    EditorRig rig;
    if (!rig.rig.attached) {
        std::fprintf(stderr, "no simulated module\n");
        return 1;
    }
    // What the module holds, as the tests set it up: a bank in its RAM, a
    // bank and a catalogue in its flash.
    rig.memories().programRam() = BankImages::bank("P", 1);
    rig.memories().setProgramImage(BankImages::bank("P", 2) + BankImages::catalogue("V-", 0, 5));
    WindowFixture::settle();

    struct File {
        const char *label;
        QString path;
        // For the files that misreport: set up for each run.
        bool misreporting = false;
        MisreportingFiles::Kind kind = MisreportingFiles::Kind::Pagemap;
    };
    std::vector<File> files;
    {
        QFile empty(dir.filePath(QStringLiteral("empty")));
        empty.open(QIODevice::WriteOnly);
        files.push_back({"empty file (reference)", empty.fileName()});
    }
    for (OddFiles::Kind k :
         {OddFiles::Kind::Fifo, OddFiles::Kind::Folder, OddFiles::Kind::DevZero, OddFiles::Kind::Sparse2GiB}) {
        const QString path = OddFiles::make(k, dir.path(), QStringLiteral("odd%1").arg(int(k)));
        if (path.isEmpty()) {
            std::fprintf(stderr, "could not make %s\n", OddFiles::name(k));
            return 1;
        }
        files.push_back({OddFiles::name(k), path});
    }
    for (MisreportingFiles::Kind k : MisreportingFiles::AllKinds)
        files.push_back({MisreportingFiles::name(k), QString(), true, k});

    const bool peakResets = resetPeak();
    std::printf("window resident set: %lld KiB (peak so far %lld KiB); peak %s\n", statusKiB("VmRSS:"),
                statusKiB("VmHWM:"), peakResets ? "reset before each command" : "NOT resettable: lifetime");
    std::printf("%d runs each; median and maximum of the runs\n\n", repeats);
    std::printf("%-28s %-26s %10s %10s %14s %12s  %s\n", "command", "file", "median ms", "max ms", "peak +KiB max",
                "read KiB max", "what the user was shown");

    for (const Command &c : Commands) {
        QAction *action = rig.window().findChild<QAction *>(QString::fromLatin1(c.action));
        if (!action) {
            std::fprintf(stderr, "no action %s\n", c.action);
            return 1;
        }
        for (const File &f : files) {
            std::vector<double> ms;
            qint64 growth = 0;
            qint64 readKiB = 0;
            QString shown;
            bool pipeOpened = false;
            for (int r = 0; r < repeats; ++r) {
                rig.prompts.clear();
                rig.prompts.questionAnswers.clear();
                rig.prompts.fileAnswers.clear();
                if (c.asks)
                    rig.prompts.questionAnswers.enqueue(true);
                // A file that misreports is made afresh for each run (the
                // grown or replaced one in a folder of its own), holding 16
                // bytes that are no file of any kind until it changes.
                std::unique_ptr<QTemporaryDir> runDir;
                std::unique_ptr<MisreportingFiles::Picked> picked;
                QString path = f.path;
                if (f.misreporting) {
                    runDir = std::make_unique<QTemporaryDir>();
                    picked = std::make_unique<MisreportingFiles::Picked>(f.kind, runDir->path(),
                                                                         QByteArray("no file, 16 B.."));
                    path = picked->path();
                }
                rig.prompts.fileAnswers.enqueue(path);
                rig.clearSent();

                OddFiles::FifoWatch watch(path);
                resetPeak();
                const qint64 before = statusKiB("VmRSS:");
                const qint64 readBefore = MisreportingFiles::bytesReadByProcess();
                QElapsedTimer timer;
                timer.start();
                action->trigger();
                WindowFixture::settle();
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                readKiB = std::max(readKiB, (MisreportingFiles::bytesReadByProcess() - readBefore) / 1024);
                growth = std::max(growth, statusKiB("VmHWM:") - before);
                pipeOpened = pipeOpened || watch.opened();
                const QStringList boxes = rig.prompts.summary();
                shown = boxes.size() > (c.asks ? 2 : 1) ? boxes.last() : QStringLiteral("(no box)");
            }
            std::sort(ms.begin(), ms.end());
            std::printf("%-28s %-26s %10.2f %10.2f %14lld %12lld  %s%s\n", c.label, f.label, ms[ms.size() / 2],
                        ms.back(), growth, readKiB, qPrintable(shown.replace(QLatin1Char('\n'), QLatin1Char(' '))),
                        pipeOpened ? "  [PIPE OPENED]" : "");
            std::fflush(stdout);
        }
    }
    return 0;
}
