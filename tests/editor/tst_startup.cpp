// The editor's start-up: the order of its steps through the debug log, the
// palette, the interface scale from the setting `scale`, and the order of
// destruction. The start-up runs in a process of its own (the probe), since
// the scale is read when the application object is made and the log is
// checked from its first line to its last.

#include <QtTest>

#include <QApplication>
#include <QPalette>
#include <QProcess>
#include <QSettings>
#include <QStyle>

#include "privatesettings.h"
#include "startup.h"

#ifndef EDITOR_PROBE_PATH
#error "EDITOR_PROBE_PATH names the probe program"
#endif

namespace {

// The self-check lines the log begins with.
const QStringList SizeLines = {
    "Version: 1.1.0",
    "----------------------",
    "sizeof(TGmWavetable) 65536 / 65536",
    "sizeof(TGmFamily) 5034",
    "free: 94",
    "sizeof(TDrawbar) 58",
    "sizeof(TInsert) 128",
    "sizeof(TGmReverb) 16",
    "sizeof(TGmChorus) 16",
    "sizeof(TProgram) 511",
    "sizeof(TPrograms) 65536",
    "64*1024 - MAX_PROGRAMS*sizeof(TProgram) - SIZEOFSETUP - SIZEOFHEADER: 96",
    "----------------------",
    "sizeof(TGmWavetable) 65536",
    "sizeof(TSetup) 16",
    "sizeof(THeader) 16",
    "----------------------",
};

// Index of the first line at or after `from` that starts with `prefix`; -1.
int find(const QStringList &lines, const QString &prefix, int from = 0)
{
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

// Checks that the lines starting with the prefixes come in this order.
void verifyOrder(const QStringList &lines, const QStringList &prefixes)
{
    int at = -1;
    for (const QString &p : prefixes) {
        const int next = find(lines, p, at + 1);
        QVERIFY2(next > at, qPrintable(QStringLiteral("\"%1\" missing or out of order in:\n%2")
                                           .arg(p, lines.join(QLatin1Char('\n')))));
        at = next;
    }
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void paletteRoles_data();
    void paletteRoles();
    void fusionStyle();
    void scaleFactorFor_data();
    void scaleFactorFor();

    void startupOrderWithoutModule();
    void startupWithModule();
    void scaleInAFreshProcess_data();
    void scaleInAFreshProcess();

private:
    // Runs the probe's start-up; its log, one line each.
    QStringList runStartup(const QStringList &arguments = {});

    PrivateSettings settingsDir;
    QPalette original;
};

void TestStartup::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    original = QApplication::palette();
}

void TestStartup::init()
{
    QSettings s = PrivateSettings::editor();
    s.clear();
    s.sync();
}

QStringList TestStartup::runStartup(const QStringList &arguments)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), settingsDir.path() + QStringLiteral("/data"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    // No JACK server: the editor finds no port.
    env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(EDITOR_PROBE_PATH), QStringList{QStringLiteral("startup")} + arguments);
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        qWarning("probe did not finish");
    }
    QStringList lines;
    for (const QByteArray &l : probe.readAll().split('\n')) {
        if (!l.isEmpty())
            lines.append(QString::fromUtf8(l));
    }
    return lines;
}

void TestStartup::paletteRoles_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");

    const QColor lightGray(192, 192, 192);
    const QColor gray(160, 160, 164);
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    struct Row {
        const char *name;
        QPalette::ColorRole role;
        QColor active;    // active and inactive groups
        QColor disabled;  // disabled group
    };
    const Row rows[] = {
        {"Window", QPalette::Window, QColor(245, 245, 245), QColor(245, 245, 245)},
        {"WindowText", QPalette::WindowText, black, lightGray},
        {"Base", QPalette::Base, white, white},
        {"AlternateBase", QPalette::AlternateBase, lightGray, lightGray},
        {"Text", QPalette::Text, black, lightGray},
        {"ButtonText", QPalette::ButtonText, black, lightGray},
        {"Button", QPalette::Button, QColor(240, 240, 240), QColor(240, 240, 240)},
        {"Link", QPalette::Link, QColor(255, 0, 255), QColor(255, 0, 255)},
        {"ToolTipBase", QPalette::ToolTipBase, white, white},
        {"ToolTipText", QPalette::ToolTipText, black, black},
        {"Highlight", QPalette::Highlight, QColor(76, 163, 224), gray},
        {"HighlightedText", QPalette::HighlightedText, white, white},
        {"BrightText", QPalette::BrightText, QColor(255, 0, 0), QColor(255, 0, 0)},
        {"Mid", QPalette::Mid, lightGray, lightGray},
        {"Light", QPalette::Light, lightGray, lightGray},
        {"Midlight", QPalette::Midlight, lightGray, lightGray},
        {"Dark", QPalette::Dark, gray, gray},
    };
    for (const Row &r : rows) {
        QTest::addRow("%s active", r.name) << int(QPalette::Active) << int(r.role) << r.active;
        QTest::addRow("%s inactive", r.name) << int(QPalette::Inactive) << int(r.role) << r.active;
        QTest::addRow("%s disabled", r.name) << int(QPalette::Disabled) << int(r.role) << r.disabled;
    }
}

void TestStartup::paletteRoles()
{
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, colour);

    QApplication::setPalette(original);
    setupApplicationStyle();
    const QBrush brush = QApplication::palette().brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
    QCOMPARE(brush.style(), Qt::SolidPattern);
    QCOMPARE(brush.color(), colour);
}

void TestStartup::fusionStyle()
{
    setupApplicationStyle();
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    // A role the table leaves alone keeps the value of the palette it started from.
    QCOMPARE(QApplication::palette().color(QPalette::Active, QPalette::Shadow),
             original.color(QPalette::Active, QPalette::Shadow));
}

void TestStartup::scaleFactorFor_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("factor");

    QTest::newRow("default text") << "1.0" << "1.0";
    QTest::newRow("125%") << "1.25" << "1.25";
    QTest::newRow("150%") << "1.5" << "1.5";
    QTest::newRow("175%") << "1.75" << "1.75";
    QTest::newRow("200%") << "2" << "2";
    QTest::newRow("inside the range") << "1.1" << "1.1";
    QTest::newRow("exponent form") << "15e-1" << "15e-1";
    QTest::newRow("blanks around") << " 1.5 " << "1.5";
    QTest::newRow("empty") << "" << "1.0";
    QTest::newRow("junk") << "big" << "1.0";
    QTest::newRow("number then junk") << "1.5x" << "1.0";
    QTest::newRow("negative") << "-1.5" << "1.0";
    QTest::newRow("zero") << "0" << "1.0";
    QTest::newRow("below the range") << "0.5" << "1.0";
    QTest::newRow("above the range") << "2.01" << "1.0";
    QTest::newRow("huge") << "1e300" << "1.0";
    QTest::newRow("infinite") << "inf" << "1.0";
    QTest::newRow("not a number") << "nan" << "1.0";
    QTest::newRow("two values") << "1.5;2" << "1.0";
}

void TestStartup::scaleFactorFor()
{
    QFETCH(QString, stored);
    QFETCH(QString, factor);
    QCOMPARE(::scaleFactorFor(stored), factor);
}

void TestStartup::startupOrderWithoutModule()
{
    const QStringList log = runStartup();

    // The log begins with the self-check.
    QVERIFY2(log.size() > SizeLines.size(), qPrintable(log.join('\n')));
    QCOMPARE(log.mid(0, SizeLines.size()), SizeLines);

    verifyOrder(log, {
        "probe: splash shown QSize(500, 250)",
        "probe: splash \"Init programs ...\"",
        "probe: splash \"Init midi ...\"",
        "probe: splash \"Init interface ...\"",
        "development-team false",
        "probe: splash \"Connecting to module ...\"",
        "probe: before event loop",
        "probe: closing",
        "Distruggendo ZorForm",
        "closing ports",
        "probe: prompts at exit",
        "probe: exit 0",
    });

    // Without a module the connection stops at its first step: no box, the
    // window shown maximised and enabled, only the first step text shown.
    QVERIFY(log.contains("probe: window true true true"));
    QVERIFY(log.contains("probe: prompts QList()"));
    QVERIFY(log.contains("probe: prompts at exit QList(\"question|Exit Confirmation|Are you sure you want to exit?\")"));
    // Start-up shows "Connecting to module ..." itself, then the sequence's
    // first step shows it again; no later step text reaches the splash.
    QCOMPARE(log.filter("probe: splash \"").size(), 5);
    QCOMPARE(log.filter("probe: splash \"Connecting to module ...\"").size(), 2);
    QVERIFY(log.contains("probe: style \"fusion\""));

    // The window goes first, then the link; nothing of either after the exit.
    const int destroyed = find(log, "Distruggendo ZorForm");
    QCOMPARE(find(log, "Distruggendo ZorForm", destroyed + 1), -1);
    QVERIFY(find(log, "development-team", destroyed) < 0);
    QCOMPARE(log.last(), QStringLiteral("probe: exit 0"));
}

void TestStartup::startupWithModule()
{
    const QStringList log = runStartup({QStringLiteral("--module")});

    QCOMPARE(log.mid(0, SizeLines.size()), SizeLines);
    // The connection's step texts reach the splash, in order, before the
    // window is shown; the connection shows no box.
    verifyOrder(log, {
        "probe: splash \"Init interface ...\"",
        "probe: splash \"Connecting to module ...\"",
        "probe: splash \"Loading programs & Wavetable from Flash ...\"",
        "probe: splash \"Loading programs from Ram ...\"",
        "probe: splash \"Reading Soundbanks Dir ...\"",
        "probe: splash \"Getting current program ...\"",
        "curr program 17",
        "probe: splash \"Getting serial ...\"",
        "gIdString \"0123456789ABCDEF01234567\"",
        "gSerialString \"ZR00012345\"",
        "probe: splash \"Connection succesful\"",
        "probe: before event loop",
        "Distruggendo ZorForm",
        "closing ports",
        "probe: exit 0",
    });
    QVERIFY(log.contains("probe: prompts QList()"));
    // Nothing reaches the splash once the window is shown.
    QCOMPARE(find(log, "probe: splash \"", find(log, "probe: before event loop")), -1);
}

void TestStartup::scaleInAFreshProcess_data()
{
    QTest::addColumn<QString>("stored");  // empty: not stored
    QTest::addColumn<QString>("factor");
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("not stored") << QString() << "1.0" << qreal(1.0);
    QTest::newRow("valid 1.5") << "1.5" << "1.5" << qreal(1.5);
    QTest::newRow("valid 2") << "2" << "2" << qreal(2.0);
    QTest::newRow("junk") << "large" << "1.0" << qreal(1.0);
    QTest::newRow("negative") << "-2" << "1.0" << qreal(1.0);
    QTest::newRow("zero") << "0" << "1.0" << qreal(1.0);
    QTest::newRow("huge") << "100000" << "1.0" << qreal(1.0);
}

void TestStartup::scaleInAFreshProcess()
{
    QFETCH(QString, stored);
    QFETCH(QString, factor);
    QFETCH(qreal, ratio);

    if (!stored.isNull()) {
        QSettings s = PrivateSettings::editor();
        s.setValue(QStringLiteral("scale"), stored);
        s.sync();
    }
    const QStringList log = runStartup();
    QVERIFY2(log.contains(QStringLiteral("probe: QT_SCALE_FACTOR \"%1\"").arg(factor)), qPrintable(log.join('\n')));
    QVERIFY2(log.contains(QStringLiteral("probe: devicePixelRatio %1").arg(ratio)), qPrintable(log.join('\n')));
    QCOMPARE(log.last(), QStringLiteral("probe: exit 0"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
