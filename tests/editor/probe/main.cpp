// The editor's start-up and window, run in a process of their own for the
// tests that need a fresh process (the environment read when the application
// object is made, the folder of the executable, the order of the log from the
// first line to the last).
//
//   zor_editor_probe window
//       Builds the main window (as the editor does, without start-up) and
//       prints what it shows: "menu <title>", "tab <object name>",
//       "hidden <object name> <0|1>".
//   zor_editor_probe places <width> <height> [<page>]
//       Builds the main window as the editor does, in the editor's style,
//       shows it at <width> x <height> with the page of the central tab
//       widget named <page> in front (else the first) and prints where a
//       user finds its controls, relative to the window's top left corner:
//       "place <object name> <x> <y> <w> <h>" for each named widget that is
//       visible, "place program<n> ..." for the program buttons in sight (in
//       the order of their layout),
//       "place tab:<page name> ..." for the tabs of the central tab widget,
//       "place menu:<menu name> ..." for the titles of the menu bar; and
//       "item <action name> <x> <y> <w> <h>" for each entry of those menus,
//       relative to the top left corner of its menu; and for each visible
//       named tree view, "place <view name>:column<n> ..." for the header
//       section of its column n (the rows begin below it).
//   zor_editor_probe clipboard
//       Prints the text on the clipboard of the display.
//   zor_editor_probe screen <png>
//       Saves what the display shows, the whole screen, as <png>.
//   zor_editor_probe startup [--module] [--splash-shot <png>] [--window-shot <png>]
//       Runs the editor's start-up with scripted prompts that answer the exit
//       question with Yes, prints "probe: ..." lines through the debug log
//       (so they fall in order with the editor's own lines), closes the
//       window from the event loop and prints "probe: exit <code>" last.
//       With --module the simulated module answers in process under the
//       module's port names.
//
// Settings come from XDG_CONFIG_HOME, which the test points at a folder of
// its own.

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QDebug>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QPixmap>
#include <QSplashScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>

#include <cstdio>
#include <memory>

#include "modulerig.h"
#include "programs.h"
#include "qmidiutils.h"
#include "scriptedprompts.h"
#include "simulatedcontrols.h"
#include "simulatedmemories.h"
#include "startup.h"
#include "testmidibackend.h"
#include "zorform.h"
#include "zorformui.h"

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void printPlaces(ZorForm &window, Ui_ZorForm *ui, int width, int height, const QString &page)
{
    for (int i = 0; i < ui->centralTabWidget->count(); ++i) {
        if (ui->centralTabWidget->widget(i)->objectName() == page)
            ui->centralTabWidget->setCurrentIndex(i);
    }
    window.resize(width, height);
    window.show();
    QCoreApplication::processEvents();

    auto place = [&](const QString &name, QWidget *w, QRect r) {
        const QPoint at = w->mapTo(&window, r.topLeft());
        say(QStringLiteral("place %1 %2 %3 %4 %5").arg(name).arg(at.x()).arg(at.y()).arg(r.width()).arg(r.height()));
    };
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) && w->isVisible())
            place(w->objectName(), w, w->rect());
    }
    // The program buttons in the order of their layout: program 0 first; in
    // sight when no scroll area around them (the list's own, the window's)
    // cuts them.
    QLayout *buttons = ui->programsScrollAreaWidgetContents->layout();
    int program = 0;
    for (int i = 0; i < buttons->count(); ++i) {
        auto *button = qobject_cast<QPushButton *>(buttons->itemAt(i)->widget());
        if (!button)
            continue;
        if (button->visibleRegion().boundingRect() == button->rect())
            place(QStringLiteral("program%1").arg(program), button, button->rect());
        ++program;
    }
    QTabBar *tabs = ui->centralTabWidget->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        place(QStringLiteral("tab:") + ui->centralTabWidget->widget(i)->objectName(), tabs, tabs->tabRect(i));
    for (QAction *title : ui->menubar->actions()) {
        QMenu *menu = title->menu();
        if (!menu || !title->isVisible())
            continue;
        place(QStringLiteral("menu:") + menu->objectName(), ui->menubar, ui->menubar->actionGeometry(title));
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty())
                continue;
            const QRect r = menu->actionGeometry(a);
            say(QStringLiteral("item %1 %2 %3 %4 %5").arg(a->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
        }
    }
    for (QTreeView *view : window.findChildren<QTreeView *>()) {
        if (view->objectName().isEmpty() || !view->isVisible() || view->header()->isHidden())
            continue;
        QHeaderView *header = view->header();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            place(QStringLiteral("%1:column%2").arg(view->objectName()).arg(c), header,
                  QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height()));
        }
    }
}

// "window", or "places" with the window's size.
int printWindow(int argc, char **argv, bool places)
{
    if (places && argc < 4)
        return 2;
    QApplication app(argc, argv);
    if (places)
        setupApplicationStyle();
    TestMidiBackend ports;
    QMidiUtils link;
    gMidiUtils = &link;
    ScriptedPrompts prompts;
    ZorForm window(nullptr, &prompts);
    Ui_ZorForm *ui = window.form();
    if (places) {
        printPlaces(window, ui, QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt(),
                    argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
        gMidiUtils = nullptr;
        return 0;
    }

    for (QAction *a : ui->menubar->actions())
        say(QStringLiteral("menu %1").arg(a->text()));
    for (int i = 0; i < ui->centralTabWidget->count(); ++i)
        say(QStringLiteral("tab %1").arg(ui->centralTabWidget->widget(i)->objectName()));
    const QList<QWidget *> watched = {ui->gmReverbGroupBox, ui->reverbPresetComboBox, ui->chorusPresetComboBox,
                                      ui->groupBox_19,      ui->groupBox_20,          ui->tremoloRateLed,
                                      ui->modRateLed,       ui->modFastRateLed,       ui->wahLfoRateLed,
                                      ui->reverbSizeLabel,  ui->reverbSizeComboBox};
    for (QWidget *w : watched)
        say(QStringLiteral("hidden %1 %2").arg(w->objectName()).arg(w->isHidden() ? 1 : 0));
    gMidiUtils = nullptr;
    return 0;
}

int runStartup(int argc, char **argv)
{
    QString splashShot, windowShot;
    bool withModule = false;
    for (int i = 2; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--module"))
            withModule = true;
        else if (a == QLatin1String("--splash-shot") && i + 1 < argc)
            splashShot = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--window-shot") && i + 1 < argc)
            windowShot = QString::fromLocal8Bit(argv[++i]);
    }

    // The module's backend must be current before the link is made.
    std::unique_ptr<ModuleRig> rig;
    SimulatedMemories memories;
    SimulatedControls controls;
    if (withModule) {
        rig = std::make_unique<ModuleRig>();
        controls.describe(memories);
        memories.install(rig->module());
        controls.install(rig->module());
        // A valid bank in the module's working memory and flash, made
        // without a word in the log, which must begin with the editor's own.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                                    const QString &) {});
        initAllPrograms();
        qInstallMessageHandler(previous);
        const QByteArray bank(reinterpret_cast<const char *>(&gPrograms), int(sizeof(TPrograms)));
        memories.programRam() = bank;
        memories.setProgramImage(bank + QByteArray(65536, '\0'));
        controls.currentProgram = 17;
    }

    ScriptedPrompts prompts;
    prompts.questionAnswers.enqueue(true);

    StartupHooks hooks;
    hooks.prompts = &prompts;
    hooks.splashShown = [splashShot](QSplashScreen &splash) {
        qDebug() << "probe: splash shown" << splash.pixmap().size();
        QObject::connect(&splash, &QSplashScreen::messageChanged, &splash, [&splash, splashShot](const QString &m) {
            qDebug() << "probe: splash" << m;
            if (!splashShot.isEmpty() && m == QLatin1String("Connecting to module ..."))
                splash.grab().save(splashShot);
        });
    };
    hooks.beforeEventLoop = [&prompts, windowShot](ZorForm &window) {
        qDebug() << "probe: before event loop";
        qDebug() << "probe: QT_SCALE_FACTOR" << QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR"));
        qDebug() << "probe: devicePixelRatio" << window.devicePixelRatio();
        qDebug() << "probe: window" << window.isVisible() << window.isMaximized() << window.isEnabled();
        qDebug() << "probe: style" << QApplication::style()->name();
        qDebug() << "probe: prompts" << prompts.summary();
        QTimer::singleShot(0, &window, [&window, windowShot] {
            if (!windowShot.isEmpty())
                window.grab().save(windowShot);
            qDebug() << "probe: closing";
            window.close();
        });
    };
    const int code = zorMain(argc, argv, hooks);
    qDebug() << "probe: prompts at exit" << prompts.summary();
    qDebug() << "probe: exit" << code;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "window" || mode == "places")
        return printWindow(argc, argv, mode == "places");
    if (mode == "startup")
        return runStartup(argc, argv);
    if (mode == "clipboard") {
        QApplication app(argc, argv);
        std::printf("%s", QApplication::clipboard()->text().toUtf8().constData());
        return 0;
    }
    if (mode == "screen" && argc > 2) {
        QApplication app(argc, argv);
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s window | places <width> <height> [page] | clipboard | screen <png> | startup [--module] [--splash-shot png] [--window-shot png]\n", argv[0]);
    return 2;
}
