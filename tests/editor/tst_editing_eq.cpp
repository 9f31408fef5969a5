// The equaliser's dialog and reset, the page switches, and the handlers'
// indifference to senders they do not know.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

#include "debuglog.h"
#include "editprobe.h"
#include "eqdialog.h"
#include "programs.h"
#include "qmydial.h"
#include "qmyparametriceq.h"
#include "qmyrangeslider.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// The scalings of the equaliser's 14-bit fields.
double shownFrequency(int raw)
{
    // Raw 0 is 20 Hz and raw 16383 is 20000 Hz, so one step is about 1.22 Hz; the reset value 800
    // comes out at about 995.6 Hz.
    return (raw - 0.0) / 16383.0 * (20000.0 - 20.0) + 20.0;
}

double shownGain(int raw)
{
    // Raw 0 is -24 dB and raw 16383 is +24 dB. Exactly 0 dB would be raw 8191.5, which no field
    // can hold; 8191 shows as about -0.0015 dB.
    return (raw - 0.0) / 16383.0 * 48.0 - 24.0;
}

double shownQ(int raw)
{
    // Raw 0 is 0.1 and raw 16383 is 16; the reset value 934 gives about 1.006.
    return (raw - 0.0) / 16383.0 * (16.0 - 0.1) + 0.1;
}

// Stores a field low byte first, as the program keeps it: 800 (0x0320) becomes 0x20 at `at` and
// 0x03 after it. Writing straight into the program bypasses the window's handlers, so the tests
// can stage a state without sending anything.
void putU16(uint8_t *program, int at, int value)
{
    program[at] = uint8_t(value & 0xFF);
    program[at + 1] = uint8_t(value >> 8);
}

int u16(const uint8_t *program, int at)
{
    return program[at] | (program[at + 1] << 8);
}

// The tests use the position in this list as the band number, so the plot's bands have to be found
// in band order.
QList<QMyParametricEq *> bandsOf(QDialog *dialog)
{
    return dialog->findChildren<QMyParametricEq *>();
}

// Emits the dialog's own signal from outside, which stands in for dragging a band and exercises
// the window's handler with exact values.
void change(eqDialog *dialog, int idx, double freq, double gain, double q, QMyParametricEq::Type type)
{
    emit dialog->eqChanged(idx, freq, gain, q, type);
}

} // namespace

// Each test arms a probe on the fixture's window, acts through a slot or a signal, then compares
// the changed program bytes and the messages sent with what it expects. Slots are invoked by name
// with a direct connection, so their work is finished when the call returns.
class TestEditingEq : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the program or the window state left by another.
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    void resetSendsSixteenMessagesInBandOrder()
    {
        EditProbe probe(*f);
        probe.arm();
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "resetEq", Qt::DirectConnection));
        QMap<int, int> bytes;
        QList<Variation> messages;
        // Four arrays of four bands lie one after another: type bytes at 324, then two-byte
        // frequencies at 328, Qs at 336 and gains at 344. The message list is ordered, so each
        // band must send type, frequency, Q and gain before the next band starts; the byte map has
        // no order.
        for (int b = 0; b < 4; ++b) {
            bytes.insert(probe.programByte(324 + b), 4);
            bytes.insert(probe.programByte(328 + 2 * b), 800 & 0xFF);
            bytes.insert(probe.programByte(329 + 2 * b), 800 >> 8);
            bytes.insert(probe.programByte(336 + 2 * b), 934 & 0xFF);
            bytes.insert(probe.programByte(337 + 2 * b), 934 >> 8);
            bytes.insert(probe.programByte(344 + 2 * b), 8191 & 0xFF);
            bytes.insert(probe.programByte(345 + 2 * b), 8191 >> 8);
            messages << Variation::voice(b, 36, 4) << Variation::voice16(b, 37, 800) << Variation::voice16(b, 38, 934)
                     << Variation::voice16(b, 39, 8191);
        }
        QCOMPARE(probe.mismatch(bytes, messages), QString());
        QCOMPARE(probe.framesSeen().size(), 16);
        // Band 0 spelled out as hex: codes 36 to 39 are 24 to 27, followed by the band and the
        // value. Here 16-bit values go high byte first, the reverse of the program: 800 is 03 20.
        QCOMPARE(probe.framesSeen().mid(0, 4),
                 (QStringList{"21:24 00 04", "21:25 00 03 20", "21:26 00 03 A6", "21:27 00 1F FF"}));
    }

    // The dialog opens on the program's bands, is modal through the prompts,
    // sends its changes as they come and is freed when it closes.
    void dialogShowsTheProgramAndIsFreed()
    {
        EditProbe probe(*f);
        probe.arm();
        uint8_t *p = probe.program();
        const int codes[4] = {0, 3, 7, 9};  // off, low shelf, HP 12 dB, no such code
        // The expected type for each code above. Code 9 has no filter of its own and must show as
        // all-pass, which keeps it distinct from code 0, a band that is off.
        const int types[4] = {QMyParametricEq::NoFilter, QMyParametricEq::LowShelfFilterFirstOrder,
                              QMyParametricEq::HighPassFilter12dB, QMyParametricEq::AllPassFilter};
        // The outer bands take the ends of the range, with frequency and gain running in opposite
        // directions, so a mix-up of fields or bands cannot pass unnoticed.
        const int freq[4] = {0, 500, 8000, 16383};
        const int q[4] = {0, 934, 10000, 16383};
        const int gain[4] = {16383, 8191, 100, 0};
        for (int b = 0; b < 4; ++b) {
            p[324 + b] = uint8_t(codes[b]);
            putU16(p, 328 + 2 * b, freq[b]);
            putU16(p, 336 + 2 * b, q[b]);
            putU16(p, 344 + 2 * b, gain[b]);
        }
        // The staged bytes have to become the new baseline, because the comparison after the
        // dialog lists just the two bytes of band 1's frequency.
        probe.rearm();

        QPointer<QDialog> opened;
        // Runs while the dialog is open. A negative return leaves before the change is emitted, so
        // band 1 keeps its 500 and the check for 803 further down fails.
        f->prompts.dialogAnswers.enqueue([&](QDialog *dialog) {
            opened = dialog;
            if (dialog->parent() != &f->window())
                return -1;
            const auto bands = bandsOf(dialog);
            if (bands.size() != 4)
                return -2;
            for (int b = 0; b < 4; ++b) {
                // Frequency and gain must match to the last bit, so the dialog has to evaluate
                // them just as the helpers do; Q is allowed a rounding difference.
                if (bands[b]->type != types[b] || bands[b]->frequency != shownFrequency(freq[b])
                    || bands[b]->gain != shownGain(gain[b]) || std::abs(bands[b]->q - shownQ(q[b])) > 1e-12)
                    return -3 - b;
            }
            // Band 1 dragged to 1000 Hz and 0 dB: only the frequency changes.
            change(qobject_cast<eqDialog *>(dialog), 1, 1000.0, 0.0, 1.0, QMyParametricEq::LowShelfFilterFirstOrder);
            return int(QDialog::Accepted);
        });
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "openEqDialog", Qt::DirectConnection));

        // An empty queue proves that the callback above really ran.
        QVERIFY(f->prompts.dialogAnswers.isEmpty());
        QCOMPARE(f->prompts.ofKind(ScriptedPrompts::Dialog).size(), 1);
        // The pointer clears itself when the dialog is destroyed. No event loop runs between the
        // slot's return and this line, so a deletion merely posted at the end of the slot would
        // fail here.
        QVERIFY(opened.isNull());  // freed when it closed
        // 1000 Hz maps to 980 / 19980 * 16383 = 803.57 and is cut to 803. The 0 dB maps to 8191.5
        // and is cut to 8191, the value already stored, so gain sends nothing. Q 1.0 differs from
        // the stored 934 yet sends nothing either.
        QCOMPARE(u16(p, 330), 803);
        QCOMPARE(u16(p, 346), 8191);
        QCOMPARE(probe.mismatch({{probe.programByte(330), 803 & 0xFF}, {probe.programByte(331), 803 >> 8}},
                                {Variation::voice16(1, 37, 803)}),
                 QString());

        // Opening again makes a new dialog, and no dialog piles up.
        f->prompts.dialogAnswers.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "openEqDialog", Qt::DirectConnection));
        QCOMPARE(f->window().findChildren<eqDialog *>().size(), 0);
    }

    // Each row gives one change and the exact frames it must cause, in the order type, frequency,
    // gain. Fields that map back to their stored value are left out of the frames.
    void dialogChanges_data()
    {
        QTest::addColumn<int>("idx");
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("frames");
        // The band starts as a peak at 800 / 8191 (reset values).
        QTest::newRow("1000 Hz, 0 dB") << 0 << 1000.0 << 0.0 << int(QMyParametricEq::PeakingFilter)
                                       << QStringList{"21:25 00 03 23"};
        // Going through the scaling helpers gives values that map back to 800 and 8191, so the
        // type alone changes.
        QTest::newRow("off") << 2 << shownFrequency(800) << shownGain(8191) << int(QMyParametricEq::NoFilter)
                             << QStringList{"21:24 02 00"};
        // Band-pass has no code in the program, so it is stored and sent as 0, the same as off.
        QTest::newRow("type without a code") << 3 << shownFrequency(800) << shownGain(8191)
                                             << int(QMyParametricEq::BandPassFilter) << QStringList{"21:24 03 00"};
        QTest::newRow("all three") << 1 << 20000.0 << 24.0 << int(QMyParametricEq::HighPassFilter6dB)
                                   << QStringList{"21:24 01 06", "21:25 01 3F FF", "21:27 01 3F FF"};
        QTest::newRow("bottom") << 3 << 20.0 << -24.0 << int(QMyParametricEq::LowPassFilter6dB)
                                << QStringList{"21:24 03 01", "21:25 03 00 00", "21:27 03 00 00"};
        QTest::newRow("nothing changed") << 0 << shownFrequency(800) << shownGain(8191)
                                         << int(QMyParametricEq::PeakingFilter) << QStringList{};
        // Bands outside 0 to 3 must be dropped before any offset is computed: band 4's type would
        // land on 328, band 0's frequency, and band -1's on 323, just before the types.
        QTest::newRow("band 4") << 4 << 1000.0 << 3.0 << int(QMyParametricEq::NoFilter) << QStringList{};
        QTest::newRow("band -1") << -1 << 1000.0 << 3.0 << int(QMyParametricEq::NoFilter) << QStringList{};
    }

    void dialogChanges()
    {
        QFETCH(int, idx);
        QFETCH(double, freq);
        QFETCH(double, gain);
        QFETCH(int, type);
        QFETCH(QStringList, frames);
        EditProbe probe(*f);
        probe.arm();
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "resetEq", Qt::DirectConnection));
        // The reset has sent its own sixteen messages; rearming drops them, so that the frames
        // compared below come from the dialog alone.
        probe.rearm();
        f->prompts.dialogAnswers.enqueue([&](QDialog *dialog) {
            change(qobject_cast<eqDialog *>(dialog), idx, freq, gain, 1.0, QMyParametricEq::Type(type));
            return int(QDialog::Accepted);
        });
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "openEqDialog", Qt::DirectConnection));
        QCOMPARE(probe.framesSeen(), frames);
    }

    // Every value 0..16383 of frequency and gain, shown and mapped back, is
    // the value it was: nothing is stored or sent. (Truncating without a
    // tolerance loses a step on 1203 frequencies and 2311 gains, e.g. 1.)
    void everyValueSurvivesTheRoundTrip()
    {
        DebugLog log;
        EditProbe probe(*f);
        probe.arm();
        uint8_t *p = probe.program();
        // Code 4 is the peaking filter that each change below carries, so the type never differs
        // and cannot cause a message.
        for (int b = 0; b < 4; ++b)
            p[324 + b] = 4;
        probe.rearm();
        int failures = 0;
        QString first;
        f->prompts.dialogAnswers.enqueue([&](QDialog *dialog) {
            auto *eq = qobject_cast<eqDialog *>(dialog);
            // The bands take turns, and gain runs down while frequency runs up, so one pass covers
            // the full range of both. The fields are stored just before the signal is emitted, so
            // any difference afterwards comes from the mapping back.
            for (int v = 0; v <= 16383; ++v) {
                const int band = v % 4;
                putU16(p, 328 + 2 * band, v);
                putU16(p, 344 + 2 * band, 16383 - v);
                change(eq, band, shownFrequency(v), shownGain(16383 - v), 1.0, QMyParametricEq::PeakingFilter);
                if (u16(p, 328 + 2 * band) != v || u16(p, 344 + 2 * band) != 16383 - v) {
                    if (!failures++)
                        first = QString::number(v);
                }
                // The log is emptied at intervals so that it does not grow through all 16384
                // changes.
                if (v % 1024 == 0)
                    log.clear();
            }
            return int(QDialog::Accepted);
        });
        QVERIFY(QMetaObject::invokeMethod(&f->window(), "openEqDialog", Qt::DirectConnection));
        QVERIFY2(failures == 0, qPrintable(QStringLiteral("%1 values drift, first %2").arg(failures).arg(first)));
        QVERIFY(probe.framesSeen().isEmpty());
        QVERIFY(probe.signalsSeen().isEmpty());
    }

    // The band values the dialog's own plot holds come back unchanged too.
    void thePlotsOwnValuesComeBackUnchanged()
    {
        EditProbe probe(*f);
        probe.arm();
        uint8_t *p = probe.program();
        // Both ends of the range and their neighbours, where an error of one step or a missed
        // limit would show, plus a few values between.
        const int samples[] = {0, 1, 2, 5, 803, 8191, 12345, 16382, 16383};
        for (int v : samples) {
            for (int b = 0; b < 4; ++b) {
                // Codes 1 to 4, one per band, so the translation from code to filter type and back
                // is tested along with the numbers.
                p[324 + b] = uint8_t(b + 1);
                putU16(p, 328 + 2 * b, v);
                putU16(p, 344 + 2 * b, 16383 - v);
            }
            probe.rearm();
            f->prompts.dialogAnswers.enqueue([](QDialog *dialog) {
                auto *eq = qobject_cast<eqDialog *>(dialog);
                const auto bands = bandsOf(dialog);
                for (int b = 0; b < bands.size(); ++b)
                    change(eq, b, bands[b]->frequency, bands[b]->gain, bands[b]->q,
                           QMyParametricEq::Type(bands[b]->type));
                return int(QDialog::Accepted);
            });
            QVERIFY(QMetaObject::invokeMethod(&f->window(), "openEqDialog", Qt::DirectConnection));
            QVERIFY2(probe.framesSeen().isEmpty(), qPrintable(probe.framesSeen().join(QLatin1Char(' '))));
        }
    }

    void pageSwitches_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("page");
        QTest::newRow("rotary") << "showRotaryPage" << "rotaryTab";
        QTest::newRow("effects") << "showEffectsPage" << "effectsTab";
        QTest::newRow("chorus and reverb") << "showChorusReverbPage" << "chorusReverbTab";
    }

    void pageSwitches()
    {
        QFETCH(QString, slot);
        QFETCH(QString, page);
        // Starts from a page that is none of the three targets, so a slot that does nothing fails.
        f->form().centralTabWidget->setCurrentWidget(f->form().editTab);
        QVERIFY(QMetaObject::invokeMethod(&f->window(), qPrintable(slot), Qt::DirectConnection));
        QCOMPARE(f->form().centralTabWidget->currentWidget()->objectName(), page);
        QVERIFY(f->sent().isEmpty());
    }

    // A control that is not in its table, or no sender at all, changes nothing.
    void unknownSendersAreIgnored()
    {
        EditProbe probe(*f);
        probe.arm();
        QMyDial strayDial;
        QCheckBox strayBox;
        QLineEdit strayEdit;
        QMyRangeSlider straySlider;
        QSlider strayDrawbar;
        ZorForm *w = &f->window();
        // Connections by signature are resolved at run time and return false when a name or
        // argument does not match. Without the check a misspelt slot would never be called and the
        // test would pass for nothing.
        QVERIFY(connect(&strayDial, SIGNAL(valueChanged(int)), w, SLOT(onDialValueChanged(int))));
        QVERIFY(connect(&strayBox, SIGNAL(stateChanged(int)), w, SLOT(onCheckBoxStateChanged(int))));
        QVERIFY(connect(&strayEdit, SIGNAL(returnPressed()), w, SLOT(onLineEditReturnPressed())));
        QVERIFY(connect(&straySlider, SIGNAL(lowValueChange(uint)), w, SLOT(onRangeSliderLowValueChanged(uint))));
        QVERIFY(connect(&straySlider, SIGNAL(highValueChange(uint)), w, SLOT(onRangeSliderHighValueChanged(uint))));
        QVERIFY(connect(&strayDrawbar, SIGNAL(valueChanged(int)), w, SLOT(onSliderValueChanged(int))));
        strayDial.setValue(50);
        strayBox.setChecked(true);
        strayEdit.setText(QStringLiteral("12"));
        // returnPressed comes from the key and not from setText, so the press is needed to reach
        // the handler.
        QTest::keyClick(&strayEdit, Qt::Key_Return);
        straySlider.setHighValue(90);
        straySlider.setLowValue(40);
        strayDrawbar.setValue(30);
        // Called outside any signal, the slot has no sender, so its lookup must cope with a null
        // object as well as with an unlisted control.
        QVERIFY(QMetaObject::invokeMethod(w, "onDialValueChanged", Qt::DirectConnection, Q_ARG(int, 5)));
        QVERIFY(QMetaObject::invokeMethod(w, "onCheckBoxStateChanged", Qt::DirectConnection, Q_ARG(int, 2)));
        QVERIFY(QMetaObject::invokeMethod(w, "onSliderValueChanged", Qt::DirectConnection, Q_ARG(int, 5)));
        // Empty expectations mean that no program byte may differ and no message may have been
        // sent after all the calls above.
        QCOMPARE(probe.mismatch({}, {}), QString());
    }

private:
    std::unique_ptr<WindowFixture> f;
};

// Creates the application object that widgets need before the tests run. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestEditingEq)
#include "tst_editing_eq.moc"
