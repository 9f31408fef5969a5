// Start-up: the order in which the editor comes up and goes down.

#include "startup.h"

#include <QApplication>
#include <QDebug>
#include <QPalette>
#include <QPixmap>
#include <QSettings>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QWindow>

#include <cmath>
#include <csignal>

#include "buildstamp.h"
#include "programs.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "wavetable.h"
#include "zorform.h"
#include "zorsettings.h"

namespace {

void logRecordSizes()
{
    qDebug() << "Version:" << ZorBuild::Version;
    qDebug() << "----------------------";
    qDebug() << "sizeof(TGmWavetable)" << sizeof(TGmWavetable) << "/" << 64 * 1024;
    qDebug() << "sizeof(TGmFamily)" << sizeof(TGmFamily);
    qDebug() << "free:" << sizeof(TGmWavetable::free);
    qDebug() << "sizeof(TDrawbar)" << sizeof(TDrawbar);
    qDebug() << "sizeof(TInsert)" << sizeof(TInsert);
    qDebug() << "sizeof(TGmReverb)" << sizeof(TGmReverb);
    qDebug() << "sizeof(TGmChorus)" << sizeof(TGmChorus);
    qDebug() << "sizeof(TProgram)" << sizeof(TProgram);
    qDebug() << "sizeof(TPrograms)" << sizeof(TPrograms);
    qDebug() << "64*1024 - MAX_PROGRAMS*sizeof(TProgram) - SIZEOFSETUP - SIZEOFHEADER:"
             << 64 * 1024 - MAX_PROGRAMS * sizeof(TProgram) - SIZEOFSETUP - SIZEOFHEADER;
    qDebug() << "----------------------";
    qDebug() << "sizeof(TGmWavetable)" << sizeof(TGmWavetable);
    qDebug() << "sizeof(TSetup)" << sizeof(TSetup);
    qDebug() << "sizeof(THeader)" << sizeof(THeader);
    qDebug() << "----------------------";
}

void showSplashMessage(QSplashScreen *splash, const QString &text)
{
    if (splash)
        splash->showMessage(text, Qt::AlignRight | Qt::AlignBottom, Qt::black);
}

} // namespace

void warnNotConnected(ZorForm &window)
{
    if (ZorSettings::showNotConnectedWarning())
        window.prompts().warning(&window, QStringLiteral("Warning"), QStringLiteral("Not connected"));
}

QString scaleFactorFor(const QString &stored)
{
    const QString text = stored.trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < MinimumScale || value > MaximumScale)
        return QStringLiteral("1.0");
    return text;
}

void setupApplicationStyle()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QColor lightGray(192, 192, 192);
    const QColor gray(160, 160, 164);
    QPalette p = QApplication::palette();
    p.setBrush(QPalette::All, QPalette::Window, QColor(245, 245, 245));
    p.setBrush(QPalette::All, QPalette::WindowText, QColor(0, 0, 0));
    p.setBrush(QPalette::Disabled, QPalette::WindowText, lightGray);
    p.setBrush(QPalette::All, QPalette::Base, QColor(255, 255, 255));
    p.setBrush(QPalette::All, QPalette::AlternateBase, lightGray);
    p.setBrush(QPalette::All, QPalette::Text, QColor(0, 0, 0));
    p.setBrush(QPalette::Disabled, QPalette::Text, lightGray);
    p.setBrush(QPalette::All, QPalette::ButtonText, QColor(0, 0, 0));
    p.setBrush(QPalette::Disabled, QPalette::ButtonText, lightGray);
    p.setBrush(QPalette::All, QPalette::Button, QColor(240, 240, 240));
    p.setBrush(QPalette::All, QPalette::Link, QColor(255, 0, 255));
    p.setBrush(QPalette::All, QPalette::ToolTipBase, QColor(255, 255, 255));
    p.setBrush(QPalette::All, QPalette::ToolTipText, QColor(0, 0, 0));
    p.setBrush(QPalette::All, QPalette::Highlight, QColor(76, 163, 224));
    p.setBrush(QPalette::Disabled, QPalette::Highlight, gray);
    p.setBrush(QPalette::All, QPalette::HighlightedText, QColor(255, 255, 255));
    p.setBrush(QPalette::All, QPalette::BrightText, QColor(255, 0, 0));
    p.setBrush(QPalette::All, QPalette::Mid, lightGray);
    p.setBrush(QPalette::All, QPalette::Light, lightGray);
    p.setBrush(QPalette::All, QPalette::Midlight, lightGray);
    p.setBrush(QPalette::All, QPalette::Dark, gray);
    p.setBrush(QPalette::Disabled, QPalette::Mid, lightGray);
    QApplication::setPalette(p);
}

void connectWindowAndLink(ZorForm &window, QMidiUtils &link)
{
    QObject::connect(&window, &ZorForm::organVariation, &link, &QMidiUtils::sendOrganVariation);
    QObject::connect(&window, &ZorForm::voiceVariation, &link, &QMidiUtils::sendVoiceVariation);
    QObject::connect(&window, &ZorForm::voiceVariation16, &link, &QMidiUtils::sendVoiceVariation16);
    QObject::connect(&window, &ZorForm::setupVariation, &link, &QMidiUtils::sendSetupVariation);
    QObject::connect(&window, &ZorForm::voiceChanged, &link, &QMidiUtils::sendVoiceChange);
    QObject::connect(&link, &QMidiUtils::midiCommandReceived, &window, &ZorForm::onCommandReceived);
    // A program or control change played on the module comes as a text of
    // its raw bytes: it acts on the window through onCommandReceived and is
    // never the window's message (which the end of an operation shows).
    QObject::connect(&link, &QMidiUtils::infoMessage, &window, [&window](const QString &text, bool notice) {
        if (!notice)
            window.message(text);
    });
    QObject::connect(&link, &QMidiUtils::updateProgress, &window, &ZorForm::updateProgress);
    QObject::connect(&link, &QMidiUtils::notConnected, &window, [&window] { warnNotConnected(window); });
}

int zorMain(int argc, char **argv, const StartupHooks &hooks)
{
    // A write past the system's file-size limit (ulimit -f) would otherwise
    // end the editor with SIGXFSZ and every unsaved edit with it. Ignored,
    // the write fails like one on a full disk: the save reports it and the
    // file it would have replaced stays as it was.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    logRecordSizes();

    // The names select the settings store, so they come before any settings.
    QCoreApplication::setApplicationName(QStringLiteral("ZOR Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vorpel"));
    QCoreApplication::setApplicationVersion(QLatin1String(ZorBuild::Version));

    // Objects are destroyed in the reverse order of their declaration here:
    // the port names, the window, the link, the splash pixmap, the
    // application, the settings.
    QSettings settings;

    // Read by Qt only when the application object is created.
    qputenv("QT_SCALE_FACTOR", scaleFactorFor(ZorSettings::scale()).toLatin1());

    QApplication app(argc, argv);
    setupApplicationStyle();

    QPixmap splashPixmap(QStringLiteral(":/psplash.png"));
    auto *splash = new QSplashScreen(splashPixmap);
    splash->show();
    if (hooks.splashShown)
        hooks.splashShown(*splash);
    app.processEvents();

    initColorNames();

    showSplashMessage(splash, QStringLiteral("Init programs ..."));
    initAllPrograms();

    showSplashMessage(splash, QStringLiteral("Init midi ..."));
    QMidiUtils midiUtils;
    gMidiUtils = &midiUtils;

    showSplashMessage(splash, QStringLiteral("Init interface ..."));
    ZorForm window(nullptr, hooks.prompts);

    QObject::connect(&window, &ZorForm::infoMessage, splash,
                     [splash](QString msg) { showSplashMessage(splash, msg); });
    connectWindowAndLink(window, midiUtils);

    const QString midiInPort = ZorSettings::midiInPort();
    const QString midiOutPort = ZorSettings::midiOutPort();

    showSplashMessage(splash, QStringLiteral("Connecting to module ..."));
    window.connectToModule(midiInPort, midiOutPort, false);

    window.updateAll();
    window.showMaximized();
    window.setupEqPlot();

    QObject::disconnect(&window, nullptr, splash, nullptr);
    // The splash closes once the window is on the screen. Its own wait for
    // that sleeps between its looks; a window that one round of events puts
    // on the screen closes it without the sleep.
    if (window.windowHandle() && !window.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    splash->finish(&window);
    splash->deleteLater();

    if (hooks.beforeEventLoop)
        hooks.beforeEventLoop(window);

    return app.exec();
}
