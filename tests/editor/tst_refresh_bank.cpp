// Refreshing whole programs: every program of a varied bank is shown without
// an edit signal or a frame, the program bytes stay as they are, and a
// refresh repaints only the widgets of the pages whose value changes.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>

#include "qmydial.h"
#include "qmykeyboard.h"
#include "refreshsupport.h"
#include "windowfixture.h"
#include "zorformui.h"

using namespace refreshtest;

namespace {

// The widgets of the pages (of the tab widget) that receive a paint event
// while it is installed. A widget that is painted draws the background of
// its parents under it first; the parents are left out.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *pages)
        : m_pages(pages)
    {
        qApp->installEventFilter(this);
    }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    QSet<QString> painted() const
    {
        QSet<QWidget *> parents;
        for (QWidget *widget : m_painted)
            for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
                parents.insert(p);
        QSet<QString> names;
        for (QWidget *widget : m_painted) {
            if (parents.contains(widget))
                continue;
            // An unnamed part (a view's viewport) stands for its widget.
            QWidget *named = widget;
            while (named->objectName().isEmpty() && named->parentWidget())
                named = named->parentWidget();
            names.insert(named->objectName());
        }
        return names;
    }

    // Paint events received so far.
    int total() const
    {
        int sum = 0;
        for (int n : m_paints)
            sum += n;
        return sum;
    }
    // The widgets painted more than once, with their counts, but for those
    // left out.
    QStringList paintedMoreThanOnce(const QSet<QWidget *> &leftOut) const
    {
        QStringList out;
        for (auto it = m_paints.cbegin(); it != m_paints.cend(); ++it)
            if (it.value() > 1 && !leftOut.contains(it.key()))
                out << QStringLiteral("%1(%2):%3")
                           .arg(it.key()->objectName(), QString::fromLatin1(it.key()->metaObject()->className()))
                           .arg(it.value());
        return out;
    }
    // How often the widget of that name was painted.
    int paints(const QString &name) const
    {
        int count = 0;
        for (auto it = m_paints.cbegin(); it != m_paints.cend(); ++it)
            if (it.key()->objectName() == name)
                count += it.value();
        return count;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && m_pages->isAncestorOf(static_cast<QWidget *>(watched))) {
            m_painted.insert(static_cast<QWidget *>(watched));
            ++m_paints[static_cast<QWidget *>(watched)];
        }
        return false;
    }

private:
    QWidget *m_pages;
    QSet<QWidget *> m_painted;
    QHash<QWidget *, int> m_paints;
};

// The displays that a refresh redraws whatever their values: the envelope
// and LFO displays and the equaliser plot, each once.
const QSet<QString> kDisplays = {"adrWidget1", "adrWidget2", "adrWidget3", "modLfoPlot", "tremoloLfoPlot",
                                 "wahLfoPlot", "parametricEqPlot"};

} // namespace

class TestRefreshBank : public RefreshTest
{
    Q_OBJECT

private:
    // The window shown large enough for every page to show all its widgets.
    void showLarge()
    {
        w().resize(2400, 1600);
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
    }

    // The viewports of the three keyboards.
    QSet<QWidget *> keyboardViews()
    {
        QSet<QWidget *> views;
        for (QMyKeyboard *keyboard : {ui().rangeKeyboard1, ui().rangeKeyboard2, ui().rangeKeyboard3})
            views.insert(keyboard->viewport());
        return views;
    }

    // Paints everything that is waiting to be painted.
    void paint()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The widgets, other than the displays, painted by a refresh of the
    // current program on the given page.
    QSet<QString> paintedByRefresh(QWidget *page)
    {
        ui().centralTabWidget->setCurrentWidget(page);
        paint();
        PaintRecorder recorder(ui().centralTabWidget);
        w().updateAll();
        paint();
        return recorder.painted() - kDisplays;
    }

private slots:
    void init() { r = std::make_unique<RefreshWindow>(RefreshWindow::VariedBank); }
    void cleanup() { r.reset(); }

    // The bank generator's promise that the benchmark and these tests rely
    // on: each program differs from the one before in every shown byte.
    void variedProgramsDifferInEveryShownByte()
    {
        for (int n = 1; n < MAX_PROGRAMS; ++n) {
            const auto *a = reinterpret_cast<const uint8_t *>(&gPrograms.programs[n - 1]);
            const auto *b = reinterpret_cast<const uint8_t *>(&gPrograms.programs[n]);
            for (int offset : {16, 31, 37, 52, 53, 67, 68, 92, 292, 293, 294, 302, 324, 353, 416, 417, 440, 453, 465,
                               466, 470, 510})
                QVERIFY2(a[offset] != b[offset], qPrintable(QStringLiteral("program %1 byte %2").arg(n).arg(offset)));
        }
    }

    // All 128 programs, in order and in a scattered order: no edit signal,
    // no widget change signal, no frame, and the bank unchanged.
    void everyProgramRefreshedSendsNothing()
    {
        const QByteArray bank(reinterpret_cast<const char *>(&gPrograms), sizeof gPrograms);
        ChangeSpy spy(w());
        for (int n = 0; n < MAX_PROGRAMS; ++n) {
            gCurrentProgramIdx = uint16_t(n);
            w().updateAll();
            QVERIFY2(spy.count() == 0, qPrintable(QStringLiteral("program %1: %2").arg(n).arg(
                                           spy.senders().join(QLatin1Char(' ')))));
            QCOMPARE(gCurrentProgram, &gPrograms.programs[n]);
            QCOMPARE(ui().programLineEdit->text(), QStringLiteral("Varied %1").arg(n));
        }
        for (int n = 0; n < MAX_PROGRAMS; ++n) {
            gCurrentProgramIdx = uint16_t((n * 45) % MAX_PROGRAMS);
            w().updateAll();
        }
        QVERIFY2(spy.count() == 0, qPrintable(spy.senders().join(QLatin1Char(' '))));
        WindowFixture::settle();
        QVERIFY(r->fixture.sent().isEmpty());
        QVERIFY(QByteArray(reinterpret_cast<const char *>(&gPrograms), sizeof gPrograms) == bank);
    }

    // The values shown after a switch are those of the program switched to,
    // whatever was shown before.
    void switchShowsTheNewProgram()
    {
        for (int n : {7, 8, 100, 3}) {
            gCurrentProgramIdx = uint16_t(n);
            w().updateAll();
            const auto *p = reinterpret_cast<const uint8_t *>(&gPrograms.programs[n]);
            QCOMPARE(ui().volDial2->value(), int(p[32]));
            QCOMPARE(ui().insertGainDial->value(), p[294] | (p[295] << 8));
            QCOMPARE(ui().enableCheckBox3->isChecked(), p[18] != 0);
            QCOMPARE(ui().reverbTypeComboBox->currentIndex(), int(p[440]));
            QCOMPARE(ui().drawbar5Slider->value(), int(p[458]));
            QCOMPARE(ui().organVolumeDial->value(), p[453] >> 1);
            QCOMPARE(ui().feedToRotaryCheckBox->isChecked(), p[417] != 0);
        }
    }

    // Refreshing the program already shown repaints nothing but the displays,
    // on every page.
    void unchangedProgramRepaintsNothing_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *page : {"editTab", "effectsTab", "organTab", "rotaryTab", "chorusReverbTab", "mainTab"})
            QTest::newRow(page) << page;
    }

    void unchangedProgramRepaintsNothing()
    {
        QFETCH(QString, page);
        showLarge();
        gCurrentProgramIdx = 11;
        w().updateAll();
        const QSet<QString> painted = paintedByRefresh(w().findChild<QWidget *>(page));
        QVERIFY2(painted.isEmpty(), qPrintable(QStringList(painted.values()).join(QLatin1Char(' '))));
    }

    // The displays are redrawn once by a refresh that changes their values:
    // the envelopes once all their points are set, an LFO display by its
    // last setter, and a display whose wave byte has no drawn shape as well.
    void displaysPaintedOncePerRefresh_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("slotByte");   // byte 416
        QTest::addColumn<int>("waveOffset"); // the display's wave or shape byte
        QTest::addColumn<int>("wave");
        QTest::addColumn<QStringList>("displays");
        QTest::newRow("envelopes") << "editTab" << 0x00 << 354 << 0
                                   << QStringList{"adrWidget1", "adrWidget2", "adrWidget3"};
        QTest::newRow("modulation, triangle") << "effectsTab" << 0x00 << 354 << 0 << QStringList{"modLfoPlot"};
        QTest::newRow("modulation, wave 2") << "effectsTab" << 0x00 << 354 << 2 << QStringList{"modLfoPlot"};
        QTest::newRow("modulation, wave 3") << "effectsTab" << 0x00 << 354 << 3 << QStringList{"modLfoPlot"};
        QTest::newRow("tremolo, square") << "effectsTab" << 0x20 << 392 << 1 << QStringList{"tremoloLfoPlot"};
        QTest::newRow("tremolo, shape 2") << "effectsTab" << 0x20 << 392 << 2 << QStringList{"tremoloLfoPlot"};
        QTest::newRow("wah") << "effectsTab" << 0x10 << 376 << 3 << QStringList{"wahLfoPlot"};
    }

    void displaysPaintedOncePerRefresh()
    {
        QFETCH(QString, page);
        QFETCH(int, slotByte);
        QFETCH(int, waveOffset);
        QFETCH(int, wave);
        QFETCH(QStringList, displays);
        showLarge();
        // Every effect and part on, so that no enabling changes.
        for (int offset : {16, 17, 18, 352, 375, 390})
            setByte(offset, 1);
        setByte(416, slotByte);
        setByte(353, 0);
        setByte(waveOffset, wave);
        w().updateAll();
        ui().centralTabWidget->setCurrentWidget(w().findChild<QWidget *>(page));
        paint();

        // New envelope times and LFO values.
        for (int p = 0; p < 3; ++p)
            setByte(71 + 4 * p, byteAt(71 + 4 * p) ^ 1);
        for (int offset : {357, 359, 361, 386, 388, 393, 395})
            setU16(offset, u16At(offset) ^ 0x100);
        PaintRecorder recorder(ui().centralTabWidget);
        w().updateAll();
        paint();
        for (const QString &display : displays)
            QVERIFY2(recorder.paints(display) == 1,
                     qPrintable(QStringLiteral("%1 painted %2 times").arg(display).arg(recorder.paints(display))));
    }

    // A switch to a program that differs in everything paints nothing while
    // the refresh runs (no display paints itself at once); the window's
    // next paint then paints each widget once. (The keyboards' views take
    // their scenes' changes in a queued call of their own, and may be
    // painted once more; they are left out.)
    void switchIsPaintedOnceAfterTheRefresh_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *page : {"editTab", "effectsTab", "organTab", "rotaryTab", "chorusReverbTab"})
            QTest::newRow(page) << page;
    }

    void switchIsPaintedOnceAfterTheRefresh()
    {
        QFETCH(QString, page);
        showLarge();
        ui().centralTabWidget->setCurrentWidget(w().findChild<QWidget *>(page));
        gCurrentProgramIdx = 20;
        w().updateAll();
        paint();

        PaintRecorder recorder(ui().centralTabWidget);
        gCurrentProgramIdx = 21;
        w().updateAll();
        QCOMPARE(recorder.total(), 0);
        paint();
        QVERIFY(recorder.total() > 0);
        const QStringList twice = recorder.paintedMoreThanOnce(keyboardViews());
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char(' '))));
    }

    // A program that differs from the shown one in one byte repaints the
    // widget that shows that byte, and no other.
    void oneChangedByteRepaintsItsWidget_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QSet<QString>>("widgets");
        QTest::newRow("volume") << "editTab" << 32 << QSet<QString>{"volDial2"};
        QTest::newRow("part sustain") << "editTab" << 65 << QSet<QString>{"sustainCheckBox2"};
        QTest::newRow("key range") << "editTab" << 54 << QSet<QString>{"rangeSlider2", "rangeKeyboard2", "rangeLowLineEdit2"};
        QTest::newRow("insert gain") << "effectsTab" << 294 << QSet<QString>{"insertGainDial"};
        QTest::newRow("delay type") << "effectsTab" << 398 << QSet<QString>{"delayTypeComboBox"};
        QTest::newRow("key click") << "organTab" << 467 << QSet<QString>{"organKeyClickDial"};
        QTest::newRow("percussion on") << "organTab" << 463 << QSet<QString>{"organPercussionOnOffCheckBox"};
        QTest::newRow("rotor") << "rotaryTab" << 490 << QSet<QString>{"organHighRotorSlowSpeedDial"};
        QTest::newRow("chorus level") << "chorusReverbTab" << 429 << QSet<QString>{"chorusLevelDial"};
    }

    void oneChangedByteRepaintsItsWidget()
    {
        QFETCH(QString, page);
        QFETCH(int, offset);
        QFETCH(QSet<QString>, widgets);
        showLarge();
        gCurrentProgramIdx = 11;
        w().updateAll();
        // A number of as many digits: the labels keep their width.
        setByte(offset, byteAt(offset) ^ 1);
        QSet<QString> painted = paintedByRefresh(w().findChild<QWidget *>(page));
        QCOMPARE(painted, widgets);
    }
};

QTEST_MAIN(TestRefreshBank)
#include "tst_refresh_bank.moc"
