// Values as the window draws them: no dial of the main window or of the GM
// mixer shows a negative zero at a value that rounds to zero, and the
// Insert page's equaliser at its centre (after its reset) shows "0.0 dB" on
// every gain dial and in the plot's cursor.
//
// With ZOR_TEST_SHOTS set to a folder, the Insert page after the reset is
// saved there as a picture, for looking at.

#include <QtTest>

#include <QDir>
#include <QMouseEvent>
#include <QRegularExpression>

#include <cmath>
#include <memory>

#include "flashimageguard.h"
#include "gmform.h"
#include "paintrecorder.h"
#include "programs.h"
#include "qcustomplot.h"
#include "qmydial.h"
#include "qmyparametriceq.h"
#include "qmyparametriceqplot.h"
#include "startup.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// The text runs a widget draws, joined.
QString drawnBy(QWidget *widget)
{
    QString text;
    for (const PaintOp &op : PaintRecorder::texts(widget))
        text += op.text;
    return text;
}

// The displayed value of a dial rounds to zero at the dial's decimals.
bool roundsToZero(double shown, int decimals)
{
    const double unit = decimals > 0 ? 0.1 : 1.0;
    return std::fabs(shown) < unit / 2;
}

// A tick label or value text that reads as a negative zero.
bool minusZero(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^-0([.,]0*)?$"));
    return pattern.match(text).hasMatch();
}

// Every value of every dial in `window` whose displayed value rounds to
// zero, on either side of it: the dial's text and what it draws show zero
// without a sign. Returns the names of the dials that have such a value.
QStringList checkDials(QWidget &window, const QString &where)
{
    QStringList tested;
    for (QMyDial *dial : window.findChildren<QMyDial *>()) {
        const int kept = dial->value();
        const int decimals = dial->displayedDecimals() ? 1 : 0;
        bool found = false;
        for (int v = dial->minimum(); v <= dial->maximum(); ++v) {
            dial->setValue(v, false, false);
            if (!roundsToZero(dial->displayedValue(), decimals))
                continue;
            found = true;
            const QString text = dial->indicatorText();
            const QString drawn = drawnBy(dial);
            const QString state = QStringLiteral("%1, %2 at %3 (shows %4): text \"%5\", draws \"%6\"")
                                      .arg(where, dial->objectName())
                                      .arg(v)
                                      .arg(dial->displayedValue(), 0, 'g', 17)
                                      .arg(text, drawn);
            if (text.startsWith(QLatin1Char('-')) || drawn.startsWith(QLatin1Char('-'))
                || drawn != QString(text).remove(QLatin1Char('\n'))) {
                QTest::qFail(qPrintable(state), __FILE__, __LINE__);
                dial->setValue(kept, false, false);
                return tested;
            }
        }
        dial->setValue(kept, false, false);
        if (found)
            tested << dial->objectName();
    }
    return tested;
}

} // namespace

class TestShownValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowDialsNeverShowMinusZero();
    void gmMixerDialsNeverShowMinusZero();
    void equaliserAtItsCentre();

private:
    std::unique_ptr<WindowFixture> f;
};

void TestShownValues::initTestCase()
{
    setupApplicationStyle();
    initColorNames();
}

void TestShownValues::init()
{
    f = std::make_unique<WindowFixture>(4096);
    FlashImageGuard::reset();
}

void TestShownValues::cleanup()
{
    f.reset();
    FlashImageGuard::reset();
    setCurrentProgram(0);
}

void TestShownValues::windowDialsNeverShowMinusZero()
{
    f->window().resize(1286, 772);
    f->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window()));
    const QStringList tested = checkDials(f->window(), QStringLiteral("main window"));
    if (QTest::currentTestFailed())
        return;
    // The dials that can show a small negative value are among them.
    for (const char *name : {"eqLowBandGainDial", "eqMidLowBandGainDial", "eqMidHighBandGainDial", "eqHighBandGainDial"})
        QVERIFY2(tested.contains(QLatin1String(name)), qPrintable(tested.join(QLatin1Char(' '))));
}

void TestShownValues::gmMixerDialsNeverShowMinusZero()
{
    GmForm mixer;
    mixer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mixer));
    const QStringList tested = checkDials(mixer, QStringLiteral("GM mixer"));
    if (QTest::currentTestFailed())
        return;
    // Transpose, fine tune and pan of every channel pass their centre.
    for (int channel = 1; channel <= 16; ++channel) {
        for (const char *stem : {"shiftDial", "tuneDial", "panDial"})
            QVERIFY2(tested.contains(QLatin1String(stem) + QString::number(channel)),
                     qPrintable(tested.join(QLatin1Char(' '))));
    }
}

// The reset of the equaliser puts every band at the centre of its gain.
void TestShownValues::equaliserAtItsCentre()
{
    f->window().resize(1286, 772);
    f->window().updateAll();
    f->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window()));
    f->window().setupEqPlot();
    f->form().centralTabWidget->setCurrentWidget(f->form().effectsTab);
    if (!f->form().eqOnOffCheckBox->isChecked())
        f->form().eqOnOffCheckBox->click();
    QVERIFY(f->form().eqResetButton->isEnabled());
    f->form().eqResetButton->click();
    WindowFixture::settle();

    QMyDial *const gains[] = {f->form().eqLowBandGainDial, f->form().eqMidLowBandGainDial,
                              f->form().eqMidHighBandGainDial, f->form().eqHighBandGainDial};
    for (QMyDial *dial : gains) {
        QCOMPARE(dial->value(), 8191);
        QCOMPARE(dial->indicatorText(), QStringLiteral("0.0\ndB"));
        QCOMPARE(drawnBy(dial), QStringLiteral("0.0dB"));
    }

    // The Insert page's plot, and the equaliser's dialog with a band picked:
    // its cursor reads the band's gain.
    for (const QString &label : f->form().parametricEqPlot->yAxis->tickVectorLabels())
        QVERIFY2(!minusZero(label), qPrintable(label));
    QString cursorText;
    QList<QString> dialogTicks;
    f->prompts.dialogAnswers.enqueue([&](QDialog *dialog) {
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return -1;
        auto *plot = dialog->findChild<QMyParametricEqPlot *>();
        if (!plot)
            return -2;
        const auto bands = plot->findChildren<QMyParametricEq *>();
        if (bands.isEmpty())
            return -3;
        const QPointF at(plot->xAxis->coordToPixel(bands[0]->frequency),
                         plot->yAxis->coordToPixel(bands[0]->gain));
        QMouseEvent press(QEvent::MouseButtonPress, at, plot->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(plot, &press);
        if (auto *cursor = qobject_cast<QCPItemText *>(plot->item(plot->graphCount())))
            cursorText = cursor->text();
        dialogTicks = plot->yAxis->tickVectorLabels();
        QMouseEvent release(QEvent::MouseButtonRelease, at, plot->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(plot, &release);
        return int(QDialog::Rejected);
    });
    f->form().eqEditButton->click();
    QVERIFY(f->prompts.dialogAnswers.isEmpty());
    QVERIFY2(cursorText.startsWith(QStringLiteral("Gain: 0.0 dB\n")), qPrintable(cursorText));
    QVERIFY(!dialogTicks.isEmpty());
    for (const QString &label : dialogTicks)
        QVERIFY2(!minusZero(label), qPrintable(label));

    const QString folder = qEnvironmentVariable("ZOR_TEST_SHOTS");
    if (!folder.isEmpty())
        f->window().grab().save(QDir(folder).filePath(QStringLiteral("values-insert-page.png")));
}

QTEST_MAIN(TestShownValues)
#include "tst_shownvalues.moc"
