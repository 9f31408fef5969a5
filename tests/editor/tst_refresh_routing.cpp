// The routing both ways: for every control whose edit writes the program or
// sends a frame, the bytes the edit writes, refreshed into the window, show
// the value that sends the same frames and writes the same bytes again.
//
// Each control is tried with several values x. From a program P0 shown in
// the window, the control is set silently to another value, then to x with
// its signals (the edit): the module receives frames F1 and the bank becomes
// P1. The control is moved away silently again and the window refreshed; it
// shows s. From P0 once more, the control set to s with its signals must
// send F1 and write P1 exactly.
//
// Controls that no refresh sets keep the value they were moved to; they are
// the GM reverb dials and lists and the two preset lists, and nothing else.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <functional>

#include "qmydial.h"
#include "qmyrangeslider.h"
#include "refreshsupport.h"
#include "windowfixture.h"
#include "zorformui.h"

using namespace refreshtest;

namespace {

// One control of the window as the test drives it. Values are ints: a dial's,
// slider's or range end's value, a list's position, a check box's state, a
// field's number.
struct Control
{
    QString name;
    std::function<QList<int>()> values; // for the program shown
    std::function<void(int)> setSilently;
    std::function<void(int)> setLive;
    std::function<int()> shown;
};

// Another of the values than x.
int other(const QList<int> &values, int x)
{
    for (int v : values)
        if (v != x)
            return v;
    return x;
}

QByteArray bankBytes()
{
    return QByteArray(reinterpret_cast<const char *>(&gPrograms), sizeof gPrograms);
}

void restoreBank(const QByteArray &bank)
{
    std::memcpy(&gPrograms, bank.constData(), sizeof gPrograms);
}

template <typename W>
void blocked(W *w, const std::function<void()> &set)
{
    const QSignalBlocker blocker(w);
    set();
}

} // namespace

class TestRefreshRouting : public RefreshTest
{
    Q_OBJECT

private:
    QList<Control> controls()
    {
        QList<Control> list;
        for (QMyDial *d : w().findChildren<QMyDial *>()) {
            const int mid = (d->minimum() + d->maximum()) / 2;
            const QList<int> values = {d->minimum(), d->maximum(), mid, d->minimum() + 1};
            list.append({d->objectName(), [values] { return values; },
                         [d](int v) { d->setValue(v, true, false); },
                         [d](int v) { d->setValue(v, true, true); },
                         [d] { return d->value(); }});
        }
        for (QCheckBox *b : w().findChildren<QCheckBox *>()) {
            list.append({b->objectName(), [] { return QList<int>{1, 0}; },
                         [b](int v) { blocked(b, [&] { b->setChecked(v); }); },
                         [b](int v) { b->setChecked(v); },
                         [b] { return int(b->isChecked()); }});
        }
        for (QComboBox *c : w().findChildren<QComboBox *>()) {
            QList<int> positions;
            for (int i = 0; i < c->count(); ++i)
                positions.append(i);
            list.append({c->objectName(), [positions] { return positions; },
                         [c](int v) { blocked(c, [&] { c->setCurrentIndex(v); }); },
                         [c](int v) { c->setCurrentIndex(v); }, [c] { return c->currentIndex(); }});
        }
        for (QLineEdit *e : w().findChildren<QLineEdit *>()) {
            if (!e->objectName().startsWith(QLatin1String("range")) && !e->objectName().startsWith(QLatin1String("velo")))
                continue;
            list.append({e->objectName(), [] { return QList<int>{0, 127, 64, 5}; },
                         [e](int v) { blocked(e, [&] { e->setText(QString::number(v)); }); },
                         [e](int v) {
                             e->setText(QString::number(v));
                             QMetaObject::invokeMethod(e, "returnPressed");
                         },
                         [e] { return e->text().toInt(); }});
        }
        for (QMyRangeSlider *r : w().findChildren<QMyRangeSlider *>()) {
            // An end is moved within the other end: a low end pushed over the
            // high end moves the high end too, which is the range slider's
            // and its handler's concern.
            list.append({r->objectName() + QStringLiteral(".low"),
                         [r] {
                             const int high = int(r->highValue());
                             return QList<int>{0, high - 1, high / 2};
                         },
                         [r](int v) { blocked(r, [&] { r->setLowValue(uint(v), true, false); }); },
                         [r](int v) { r->setLowValue(uint(v), true, true); },
                         [r] { return int(r->lowValue()); }});
            list.append({r->objectName() + QStringLiteral(".high"),
                         [r] {
                             const int low = int(r->lowValue());
                             return QList<int>{127, low + 1, (low + 128) / 2};
                         },
                         [r](int v) { blocked(r, [&] { r->setHighValue(uint(v), true, false); }); },
                         [r](int v) { r->setHighValue(uint(v), true, true); },
                         [r] { return int(r->highValue()); }});
        }
        for (QSlider *s : w().findChildren<QSlider *>()) {
            const QList<int> values = {s->minimum(), s->maximum(), (s->minimum() + s->maximum()) / 2};
            list.append({s->objectName(), [values] { return values; },
                         [s](int v) { blocked(s, [&] { s->setValue(v); }); },
                         [s](int v) { s->setValue(v); },
                         [s] { return s->value(); }});
        }
        return list;
    }

    // Shows program n of the varied bank as it was.
    void showProgram(const QByteArray &bank, int n)
    {
        restoreBank(bank);
        gCurrentProgramIdx = uint16_t(n);
        w().updateAll();
        WindowFixture::settle();
        r->fixture.clearSent();
    }

    // The frames the edit sent and the bank it left.
    struct Outcome
    {
        QList<QByteArray> frames;
        QByteArray bank;
    };

    Outcome edit(const Control &c, const QList<int> &values, int x)
    {
        c.setSilently(other(values, x));
        c.setLive(x);
        WindowFixture::settle();
        Outcome out;
        for (const SimulatedModule::Command &command : r->fixture.sent())
            out.frames.append(QByteArray(1, char(command.code)) + command.payload);
        out.bank = bankBytes();
        return out;
    }

private slots:
    void init() { r = std::make_unique<RefreshWindow>(RefreshWindow::VariedBank); }
    void cleanup() { r.reset(); }

    void bothWays()
    {
        const QByteArray bank = bankBytes();

        QSet<QString> routed;
        QSet<QString> notRefreshed;
        QStringList failures;

        for (const Control &c : controls()) {
            // Two programs: every on/off and type byte differs between them.
            for (int n : {20, 21}) {
                showProgram(bank, n);
                const QList<int> values = c.values();
                for (int x : values) {
                    showProgram(bank, n);
                    const Outcome first = edit(c, values, x);
                    if (first.frames.isEmpty() && first.bank == bank)
                        continue;
                    routed.insert(c.name);

                    // The bytes refreshed into the window, with nothing sent.
                    c.setSilently(other(values, x));
                    r->fixture.clearSent();
                    w().updateAll();
                    WindowFixture::settle();
                    if (!r->fixture.sent().isEmpty())
                        failures.append(c.name + QStringLiteral(": the refresh sent a frame"));
                    if (bankBytes() != first.bank)
                        failures.append(c.name + QStringLiteral(": the refresh changed the bank"));
                    const int s = c.shown();
                    if (s == other(values, x) && s != x) {
                        notRefreshed.insert(c.name);
                        continue;
                    }

                    // From the same program, the shown value sends and writes
                    // the same again.
                    showProgram(bank, n);
                    const Outcome again = edit(c, values, s);
                    if (again.frames != first.frames || again.bank != first.bank)
                        failures.append(QStringLiteral("%1 program %2 value %3 shows %4: %5")
                                            .arg(c.name)
                                            .arg(n)
                                            .arg(x)
                                            .arg(s)
                                            .arg(again.frames != first.frames ? "other frames" : "other bytes"));
                }
            }
        }

        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

        // The controls that no refresh sets.
        const QSet<QString> expectedNotRefreshed = {
            "reverbGmTimeDial", "reverbGmHDampDial", "reverbGmPreHpFilterDial", "reverbGmPreLPFilterDial",
            "reverbGmHighShelfFreqDial", "reverbGmHighShelfGainDial", "reverbGmPreDelayTimeDial",
            "reverbGmErDial", "reverbGmLevelDial", "reverbGmTypeComboBox", "reverbGmSizeComboBox",
            "reverbPresetComboBox", "chorusPresetComboBox"};
        QCOMPARE(notRefreshed, expectedNotRefreshed);

        // Every control of the routing tables was reached: 144 dials, 33
        // check boxes, 12 range fields, 6 range sliders with two ends each,
        // 9 drawbars and 33 lists.
        QStringList names = routed.values();
        names.sort();
        int dials = 0, boxes = 0, fields = 0, ends = 0, drawbars = 0, lists = 0;
        for (const QString &name : names) {
            if (name.contains(QLatin1Char('.')))
                ++ends;
            else if (name.contains(QLatin1String("Dial")))
                ++dials;
            else if (name.contains(QLatin1String("CheckBox")))
                ++boxes;
            else if (name.contains(QLatin1String("LineEdit")))
                ++fields;
            else if (name.contains(QLatin1String("Slider")))
                ++drawbars;
            else if (name.contains(QLatin1String("ComboBox")))
                ++lists;
        }
        QCOMPARE(dials, 144);
        QCOMPARE(boxes, 33);
        QCOMPARE(fields, 12);
        QCOMPARE(ends, 12);
        QCOMPARE(drawbars, 9);
        QCOMPARE(lists, 33);
    }
};

QTEST_MAIN(TestRefreshRouting)
#include "tst_refresh_routing.moc"
