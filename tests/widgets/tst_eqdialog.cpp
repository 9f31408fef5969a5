/*
 * Tests eqDialog together with the QMyParametricEqPlot inside it, from construction to closing.
 * The dialog is driven through setupPlot and setBand, while the results are read from the plot's
 * bands, graphs and items, which the helpers look up as child objects. Loading a band is expected
 * to stay silent, and dragging a handle to emit eqChanged at once. Curves appear only after the
 * dialog is shown, so the tests that need them wait for exposure and then for the last band's
 * graph to fill.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>

#include "eqdialog.h"
#include "qmyparametriceqplot.h"

using Eq = QMyParametricEq;

namespace {

// Searches by type and object name and gives null when there is no match; construction() checks
// for that, the other tests use the pointer directly.
QMyParametricEqPlot *plotOf(eqDialog &dialog)
{
    return dialog.findChild<QMyParametricEqPlot *>(QStringLiteral("eqPlot"));
}

// Callers use the position in this list as the band number, so they depend on the plot adding its
// band children in index order.
QList<Eq *> bandsOf(QMyParametricEqPlot *plot)
{
    return plot->findChildren<Eq *>(QString(), Qt::FindDirectChildrenOnly);
}

// Delivery is synchronous: when this returns, the plot has handled the event, and signal counts
// can be compared without waiting.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), changed, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The four bands the way the editor loads them.
struct BandValues
{
    double freq, gain, q;
    int type;
};
// The array index is the band number. The drag tests repeat some of these numbers as literals
// (2500.0, 4.5 and 4.0 for band 2; 80.0 and 6.0 for band 0), so a change here has to be made there
// too.
const BandValues FourBands[4] = {
    {80.0, 6.0, 0.7, Eq::LowShelfFilterFirstOrder},
    {400.0, -9.0, 2.0, Eq::PeakingFilter},
    {2500.0, 4.5, 4.0, Eq::PeakingFilter},
    {9000.0, -3.0, 1.0, Eq::HighShelfFilterFirstOrder},
};

// Needs setupPlot() to have run, since setBand has no effect before it.
void loadFourBands(eqDialog &dialog)
{
    for (int i = 0; i < 4; ++i)
        dialog.setBand(i, FourBands[i].freq, FourBands[i].gain, FourBands[i].q, FourBands[i].type);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first; a slot
// ending in _data supplies the rows for the test of the same name.
class TestEqDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void setBandBeforeSetupPlot();
    void setBandOutOfRange_data();
    void setBandOutOfRange();
    void setBandClampsWithoutComputing();
    void everyBandHasItsCurveAfterShowing();
    void noReplotLoopWhileIdle();
    void changesAreForwardedAtOnce();
    void escapeEmitsNothing();
    void okAccepts();
    void zeroBands();
};

void TestEqDialog::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the type of eqChanged's last argument is
    // registered before a spy is created.
    qRegisterMetaType<QMyParametricEq::Type>("QMyParametricEq::Type");
}

void TestEqDialog::construction()
{
    // Declared before the dialog so that it is destroyed after it; the other order would make the
    // parent delete a child living on the stack.
    QWidget parent;
    eqDialog dialog(&parent, 4);
    QCOMPARE(dialog.parentWidget(), &parent);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Equalizer"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.objectName(), QStringLiteral("eqDialog"));
    QCOMPARE(dialog.size(), QSize(800, 400));

    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->parentWidget(), &dialog);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    QMyParametricEqPlot *plot = plotOf(dialog);
    QVERIFY(plot);
    QCOMPARE(plot->parentWidget(), &dialog);

    int row, column, rowSpan, columnSpan;
    // The expected lists read row, column, row span, column span: the plot fills cell (0, 0) and
    // the buttons sit below it in (1, 0).
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 1, 1}));
    grid->getItemPosition(grid->indexOf(plot), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 1}));

    // No band exists until setupPlot().
    QCOMPARE(plot->graphCount(), 0);
    QCOMPARE(plot->itemCount(), 0);
}

void TestEqDialog::setBandBeforeSetupPlot()
{
    eqDialog dialog(nullptr, 4);
    QSignalSpy spy(&dialog, &eqDialog::eqChanged);
    // Each value differs from the default checked below (1000, 0, 1, PeakingFilter), so a call
    // that was stored and applied later would show up.
    dialog.setBand(0, 500.0, 6.0, 2.0, Eq::LowPassFilter12dB);
    QMyParametricEqPlot *plot = plotOf(dialog);
    QCOMPARE(plot->graphCount(), 0);
    QVERIFY(bandsOf(plot).isEmpty());

    dialog.setupPlot();
    QCOMPARE(plot->graphCount(), 4);
    // The early call is dropped, not queued: band 0 comes out of setupPlot() with its defaults.
    const Eq *band = bandsOf(plot).at(0);
    QCOMPARE(band->frequency, 1000.0);
    QCOMPARE(band->gain, 0.0);
    QCOMPARE(band->q, 1.0);
    QCOMPARE(band->type, qint32(Eq::PeakingFilter));
    QCOMPARE(spy.count(), 0);
}

void TestEqDialog::setBandOutOfRange_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("idx");
    // Valid indexes run from 0 to bands - 1, so an index equal to the count is the first one past
    // the end.
    QTest::newRow("4 of 4") << 4 << 4;
    QTest::newRow("-1 of 4") << 4 << -1;
    QTest::newRow("100 of 4") << 4 << 100;
    QTest::newRow("2 of 2") << 2 << 2;
}

void TestEqDialog::setBandOutOfRange()
{
    QFETCH(int, bands);
    QFETCH(int, idx);
    eqDialog dialog(nullptr, bands);
    dialog.setupPlot();
    dialog.setBand(idx, 300.0, 12.0, 8.0, Eq::NotchFilter);
    QMyParametricEqPlot *plot = plotOf(dialog);
    // A rejected index must neither add a band nor alter an existing one, hence the check of the
    // count and of each band's defaults.
    QCOMPARE(bandsOf(plot).size(), bands);
    for (const Eq *band : bandsOf(plot)) {
        QCOMPARE(band->frequency, 1000.0);
        QCOMPARE(band->gain, 0.0);
        QCOMPARE(band->q, 1.0);
        QCOMPARE(band->type, qint32(Eq::PeakingFilter));
    }
}

void TestEqDialog::setBandClampsWithoutComputing()
{
    eqDialog dialog(nullptr, 4);
    dialog.setupPlot();
    QSignalSpy spy(&dialog, &eqDialog::eqChanged);
    // Both ends of the limits are covered: here 5 Hz becomes 20, a gain of 30 becomes 24 and a q
    // of 100 becomes 16.
    dialog.setBand(1, 5.0, 30.0, 100.0, Eq::HighPassFilter12dB);
    // The lower call checks the opposite ends, except for frequency: 30000 becomes 20000, -40
    // becomes -24 and a q of 0 becomes 0.1. The type 13 is read back unchanged.
    dialog.setBand(3, 30000.0, -40.0, 0.0, 13);
    QMyParametricEqPlot *plot = plotOf(dialog);
    const QList<Eq *> bands = bandsOf(plot);
    QCOMPARE(bands.at(1)->frequency, 20.0);
    QCOMPARE(bands.at(1)->gain, 24.0);
    QCOMPARE(bands.at(1)->q, 16.0);
    QCOMPARE(bands.at(1)->type, qint32(Eq::HighPassFilter12dB));
    QCOMPARE(bands.at(3)->frequency, 20000.0);
    QCOMPARE(bands.at(3)->gain, -24.0);
    QCOMPARE(bands.at(3)->q, 0.1);
    QCOMPARE(bands.at(3)->type, 13);
    // Loaded only: nothing computed, nothing signalled.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(plot->graph(i)->dataCount(), 0);
    QCOMPARE(spy.count(), 0);
}

void TestEqDialog::everyBandHasItsCurveAfterShowing()
{
    eqDialog dialog(nullptr, 4);
    dialog.setupPlot();
    loadFourBands(dialog);
    QMyParametricEqPlot *plot = plotOf(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Curves are computed after the dialog is shown, so this polls the last band; the loop then
    // checks the count of each graph before indexing into it.
    QTRY_COMPARE(plot->graph(3)->dataCount(), 100);

    for (int i = 0; i < 4; ++i) {
        // A separate filter with the same settings supplies the expected magnitudes, so the test
        // compares the plot with the filter's own formula, not with stored numbers.
        Eq reference;
        reference.setType(FourBands[i].type);
        reference.setFrequency(FourBands[i].freq);
        reference.setGain(FourBands[i].gain);
        reference.setQ(FourBands[i].q);
        reference.computeCoefficients();
        QCPGraph *g = plot->graph(i);
        QCOMPARE(g->dataCount(), 100);
        QCOMPARE(g->data()->at(0)->key, 20.0);
        QCOMPARE(g->data()->at(99)->key, 20000.0);
        // Steps of 9 sample 12 of the 100 points and include both ends, since 99 = 11 * 9.
        for (int k = 0; k < 100; k += 9)
            QCOMPARE(g->data()->at(k)->value, reference.magnitudeDb(g->data()->at(k)->key));

        // The handles are shown and stand on the bands' points.
        auto *handle = qobject_cast<QCPItemEllipse *>(plot->item(i));
        QVERIFY(handle->visible());
        // The ellipse is placed by two corners, so its centre is their midpoint. One pixel of
        // tolerance allows for rounding.
        const QPointF centre = (handle->topLeft->pixelPosition() + handle->bottomRight->pixelPosition()) / 2;
        QVERIFY(std::fabs(centre.x() - plot->xAxis->coordToPixel(FourBands[i].freq)) <= 1.0);
        QVERIFY(std::fabs(centre.y() - plot->yAxis->coordToPixel(FourBands[i].gain)) <= 1.0);
    }
}

void TestEqDialog::noReplotLoopWhileIdle()
{
    eqDialog dialog(nullptr, 4);
    dialog.setupPlot();
    loadFourBands(dialog);
    QMyParametricEqPlot *plot = plotOf(dialog);
    // Attached before show() so that the replots of the first display are counted; the check below
    // proves that the spy works before zero is expected of it.
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(plot->graph(3)->dataCount(), 100);
    QVERIFY(replots.count() > 0);

    QTest::qWait(200); // let the first paints settle
    replots.clear();
    QTest::qWait(500);
    // Half a second without a replot shows that a replot does not trigger a further one.
    QCOMPARE(replots.count(), 0);

    // One repaint request computes each band once, then all is quiet again.
    dialog.update();
    QTRY_VERIFY(replots.count() > 0);
    QTest::qWait(300);
    // The number of replots for one request is only bounded from above; what matters more is that
    // the count stays at zero in the wait that follows.
    QVERIFY2(replots.count() <= 8, qPrintable(QString::number(replots.count())));
    replots.clear();
    QTest::qWait(300);
    QCOMPARE(replots.count(), 0);
}

void TestEqDialog::changesAreForwardedAtOnce()
{
    eqDialog dialog(nullptr, 4);
    dialog.setupPlot();
    loadFourBands(dialog);
    QMyParametricEqPlot *plot = plotOf(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(plot->graph(3)->dataCount(), 100);

    QSignalSpy fromPlot(plot, &QMyParametricEqPlot::eqChanged);
    QSignalSpy fromDialog(&dialog, &eqDialog::eqChanged);
    // This is the handle of band 2. Mouse positions are whole pixels, so the converted coordinates
    // are rounded.
    const QPoint start(qRound(plot->xAxis->coordToPixel(2500.0)), qRound(plot->yAxis->coordToPixel(4.5)));
    sendMouse(plot, QEvent::MouseButtonPress, start);
    sendMouse(plot, QEvent::MouseMove, start + QPoint(-30, 20));
    QCOMPARE(fromDialog.count(), 1); // during the drag, not at closing
    sendMouse(plot, QEvent::MouseMove, start + QPoint(-60, 40));
    sendMouse(plot, QEvent::MouseButtonRelease, start + QPoint(-60, 40));
    // Two moves give two signals; the press and the release add none.
    QCOMPARE(fromPlot.count(), 2);
    QCOMPARE(fromDialog.count(), 2);
    for (int i = 0; i < 2; ++i) {
        // The arguments are band index, frequency, gain, q and type. The type is compared through
        // value<>() as an enum.
        QCOMPARE(fromDialog.at(i).at(0), fromPlot.at(i).at(0));
        QCOMPARE(fromDialog.at(i).at(1), fromPlot.at(i).at(1));
        QCOMPARE(fromDialog.at(i).at(2), fromPlot.at(i).at(2));
        QCOMPARE(fromDialog.at(i).at(3), fromPlot.at(i).at(3));
        QCOMPARE(fromDialog.at(i).at(4).value<QMyParametricEq::Type>(),
                 fromPlot.at(i).at(4).value<QMyParametricEq::Type>());
    }
    QCOMPARE(fromDialog.at(1).at(0).toInt(), 2);
    // Moving left lowers the frequency, and moving down lowers the gain because pixel y grows
    // downwards. The drag leaves q and type alone.
    QVERIFY(fromDialog.at(1).at(1).toDouble() < 2500.0);
    QVERIFY(fromDialog.at(1).at(2).toDouble() < 4.5);
    QCOMPARE(fromDialog.at(1).at(3).toDouble(), 4.0);
    QCOMPARE(fromDialog.at(1).at(4).value<QMyParametricEq::Type>(), QMyParametricEq::PeakingFilter);
}

void TestEqDialog::escapeEmitsNothing()
{
    eqDialog dialog(nullptr, 4);
    dialog.setupPlot();
    loadFourBands(dialog);
    QMyParametricEqPlot *plot = plotOf(dialog);
    QSignalSpy spy(&dialog, &eqDialog::eqChanged);

    bool dragged = false;
    // exec() blocks, so the user's actions are queued first and run inside its event loop.
    QTimer::singleShot(0, &dialog, [&]() {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(plot->graph(0)->dataCount(), 100);
        // One edit before closing; it is not taken back by Escape.
        const QPoint start(qRound(plot->xAxis->coordToPixel(80.0)), qRound(plot->yAxis->coordToPixel(6.0)));
        sendMouse(plot, QEvent::MouseButtonPress, start);
        // Moving up by 25 pixels raises the gain, which is why the edited gain is expected above
        // 6.
        sendMouse(plot, QEvent::MouseMove, start + QPoint(0, -25));
        sendMouse(plot, QEvent::MouseButtonRelease, start + QPoint(0, -25));
        // A failed check leaves just the lambda, not the test function, so this flag tells the
        // outer code that the steps above were completed.
        dragged = true;
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    const int result = dialog.exec();
    QVERIFY(dragged);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(spy.count(), 1); // the drag only
    const double edited = spy.at(0).at(2).toDouble();
    QVERIFY(edited > 6.0);
    // The band still has the gain sent with the signal, so closing with Escape did not restore the
    // loaded 6.0.
    QCOMPARE(bandsOf(plot).at(0)->gain, edited);
    // Gives a signal delivered late, after closing, the chance to appear before the count is
    // compared again.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 1);
}

void TestEqDialog::okAccepts()
{
    eqDialog dialog(nullptr, 4);
    dialog.setupPlot();
    QSignalSpy spy(&dialog, &eqDialog::eqChanged);
    QTimer::singleShot(0, &dialog, [&]() {
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // The click ends the event loop of exec(), which then returns Accepted. No band was
        // touched, so no eqChanged is expected.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(spy.count(), 0);
}

void TestEqDialog::zeroBands()
{
    eqDialog dialog(nullptr, 0);
    dialog.setupPlot();
    // With no bands even index 0 is out of range, and the call has to be harmless.
    dialog.setBand(0, 100.0, 1.0, 1.0, Eq::PeakingFilter);
    QMyParametricEqPlot *plot = plotOf(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(plot->graphCount(), 0);
    // These three items exist without any band, so they are not band handles; the axes are set up
    // in this case as well.
    QCOMPARE(plot->itemCount(), 3);
    QCOMPARE(plot->xAxis->scaleType(), QCPAxis::stLogarithmic);
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons->button(QDialogButtonBox::Ok));
    QVERIFY(buttons->button(QDialogButtonBox::Ok)->isVisible());
}

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestEqDialog)
#include "tst_eqdialog.moc"
