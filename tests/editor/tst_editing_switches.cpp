// The check boxes of the window: what ticking and unticking each one writes
// into the current program and sends; the control-bit rules of bytes 67 and
// 464 from every starting byte; the exclusive effects of the two insert slots
// from every previous state; morphing on and off.

#include <QCheckBox>
#include <QtTest>

#include "debuglog.h"
#include "editprobe.h"
#include "programs.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Sets `box` to `on` so that it emits: first the other way, silently.
void tick(QCheckBox *box, bool on)
{
    box->blockSignals(true);
    box->setChecked(!on);
    box->blockSignals(false);
    box->setChecked(on);
}

enum Message { V, O };

// Boxes that switch one byte (mask 0) or one bit of a byte.
struct SwitchRow
{
    const char *name;
    int at;
    int mask;  // 0: the whole byte is 0 or 1
    Message message;
    int first;
    int com;
};

const SwitchRow switchRows[] = {
    {"enableCheckBox1", 16, 0, V, 0, 0},
    {"enableCheckBox2", 17, 0, V, 1, 0},
    {"enableCheckBox3", 18, 0, V, 2, 0},
    {"insertCheckBox1", 49, 0, V, 0, 18},
    {"insertCheckBox2", 50, 0, V, 1, 18},
    {"insertCheckBox3", 51, 0, V, 2, 18},
    {"sustainCheckBox1", 64, 0, V, 0, 19},
    {"sustainCheckBox2", 65, 0, V, 1, 19},
    {"sustainCheckBox3", 66, 0, V, 2, 19},
    {"feedToRotaryCheckBox", 417, 0, V, 255, 34},
    {"eqOnOffCheckBox", 323, 0, V, 255, 35},
    {"modSlowFastCheckBox", 365, 0, V, 255, 48},
    {"delayOnOffCheckBox", 397, 0, V, 255, 68},
    {"hqDistorsorCheckBox", 409, 0, V, 255, 81},
    {"hqDistorsorBoostCheckBox", 411, 0, V, 255, 83},
    {"organOnOffCheckBox", 453, 0x01, O, 255, 0},
    {"organPercussionOnOffCheckBox", 463, 0x01, O, 255, 3},
    {"organVibratoChorusOnOffCheckBox", 463, 0x02, O, 255, 7},
    {"organDriveCheckBox", 510, 0, O, 255, 38},
};

// The control-bit boxes: byte 67 (morphing, ComVariation 109) and byte 464
// (rotary, ComOrganVariation 39).
struct BitsRow
{
    const char *name;
    int mask;
};

const BitsRow morphingBits[] = {
    {"morphingSustainCheckBox", 1},
    {"morphingModWheelCheckBox", 2},
    {"morphingAftertouchCheckBox", 4},
    {"morphingSustainToggleCheckBox", 8},
};

const BitsRow rotaryBits[] = {
    {"organRotarySustainCheckBox", 1},
    {"organRotaryModWheelCheckBox", 2},
    {"organRotaryAftertouchCheckBox", 4},
    {"organRotarySustainToggleCheckBox", 8},
};

// The effects of one insert slot: box, byte, code.
struct Effect
{
    const char *name;
    int at;
    int com;
};

const Effect slotOne[] = {
    {"compressorOnOffCheckBox", 302, 22},
    {"distorsorOnOffCheckBox", 313, 28},
};

const Effect slotTwo[] = {
    {"modOnOffCheckBox", 352, 40},
    {"wahOnOffCheckBox", 375, 54},
    {"tremoloOnOffCheckBox", 390, 63},
};

// The control-bits rule: switching on clears sustain toggle for sustain and
// sustain for sustain toggle, then sets the box's bit; switching off clears it.
int bitsAfterClick(int before, int mask, bool on)
{
    if (!on)
        return before & ~mask;
    int result = before;
    if (mask & 1)
        result &= ~8;
    if (mask & 8)
        result &= ~1;
    return result | mask;
}

} // namespace

class TestEditingSwitches : public QObject
{
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    // Every check box of the form is one of the tables here.
    void tablesCoverEveryCheckBox()
    {
        QStringList form;
        for (QCheckBox *box : f->window().findChildren<QCheckBox *>())
            form << box->objectName();
        QStringList tables;
        for (const SwitchRow &r : switchRows)
            tables << QString::fromLatin1(r.name);
        for (const BitsRow &r : morphingBits)
            tables << QString::fromLatin1(r.name);
        for (const BitsRow &r : rotaryBits)
            tables << QString::fromLatin1(r.name);
        for (const Effect &e : slotOne)
            tables << QString::fromLatin1(e.name);
        for (const Effect &e : slotTwo)
            tables << QString::fromLatin1(e.name);
        tables << QStringLiteral("morphingOnOffCheckBox");
        form.sort();
        tables.sort();
        QCOMPARE(tables.size(), 33);
        QCOMPARE(tables, form);
    }

    void switches_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("on");
        for (int i = 0; i < int(std::size(switchRows)); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("%1 on").arg(switchRows[i].name))) << i << true;
            QTest::newRow(qPrintable(QStringLiteral("%1 off").arg(switchRows[i].name))) << i << false;
        }
    }

    void switches()
    {
        QFETCH(int, row);
        QFETCH(bool, on);
        const SwitchRow &r = switchRows[row];
        auto *box = f->window().findChild<QCheckBox *>(QString::fromLatin1(r.name));
        QVERIFY(box);
        EditProbe probe(*f);
        // From a byte of all ones and from a byte of zeros.
        for (int before : {0x00, 0xFF, 0x5A}) {
            probe.arm();
            probe.program()[r.at] = uint8_t(before);
            probe.rearm();
            tick(box, on);
            const int after = r.mask ? ((before & ~r.mask) | (on ? r.mask : 0)) : int(on);
            const Variation message = r.message == V ? Variation::voice(r.first, r.com, on)
                                                     : Variation::organ(r.first, r.com, on);
            const QString problem = probe.mismatch({{probe.programByte(r.at), after}}, {message});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("from %1: %2").arg(before).arg(problem)));
        }
    }

    // A partly checked box counts as on.
    void partlyCheckedIsOn()
    {
        QCheckBox *box = f->form().sustainCheckBox2;
        box->setTristate(true);
        EditProbe probe(*f);
        probe.arm();
        probe.program()[65] = 0;
        probe.rearm();
        box->setCheckState(Qt::PartiallyChecked);
        QCOMPARE(probe.mismatch({{probe.programByte(65), 1}}, {Variation::voice(1, 19, 1)}), QString());
    }

    void controlBits_data()
    {
        QTest::addColumn<bool>("rotary");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("on");
        for (bool rotary : {false, true}) {
            const BitsRow *rows = rotary ? rotaryBits : morphingBits;
            for (int i = 0; i < 4; ++i) {
                for (bool on : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(rows[i].name, on ? "on" : "off")))
                        << rotary << i << on;
            }
        }
    }

    // Every starting byte 0..255, for each box, on and off.
    void controlBits()
    {
        QFETCH(bool, rotary);
        QFETCH(int, box);
        QFETCH(bool, on);
        const BitsRow &r = (rotary ? rotaryBits : morphingBits)[box];
        const int at = rotary ? 464 : 67;
        auto *check = f->window().findChild<QCheckBox *>(QString::fromLatin1(r.name));
        QVERIFY(check);
        DebugLog log;
        EditProbe probe(*f);
        probe.arm();
        for (int before = 0; before <= 255; ++before) {
            probe.program()[at] = uint8_t(before);
            probe.rearm();
            tick(check, on);
            const int after = bitsAfterClick(before, r.mask, on);
            const Variation message = rotary ? Variation::organ(255, 39, after) : Variation::voice(255, 109, after);
            const QString problem = probe.mismatch({{probe.programByte(at), after}}, {message});
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("from %1: %2").arg(before).arg(problem)));
        }
    }

    // The documented sequence, and the byte in the debug log.
    void controlBitsExample()
    {
        DebugLog log;
        EditProbe probe(*f);
        probe.arm();
        probe.program()[67] = 1;
        probe.rearm();
        tick(f->form().morphingSustainToggleCheckBox, true);
        QCOMPARE(int(probe.program()[67]), 8);
        tick(f->form().morphingModWheelCheckBox, true);
        QCOMPARE(int(probe.program()[67]), 10);
        QCOMPARE(probe.framesSeen(), (QStringList{"21:6D FF 08", "21:6D FF 0A"}));
        QVERIFY(log.contains(QStringLiteral("10")));

        probe.program()[464] = 8;
        probe.rearm();
        tick(f->form().organRotarySustainCheckBox, true);
        QCOMPARE(int(probe.program()[464]), 1);
        QCOMPARE(probe.framesSeen(), QStringList{"29:27 FF 01"});
    }

    void exclusiveSlots_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("state");  // bit i: effect i of the slot is on before
        for (int slot : {1, 2}) {
            const Effect *effects = slot == 1 ? slotOne : slotTwo;
            const int count = slot == 1 ? 2 : 3;
            for (int e = 0; e < count; ++e) {
                for (bool on : {true, false}) {
                    for (int state = 0; state < (1 << count); ++state)
                        QTest::newRow(qPrintable(QStringLiteral("%1 %2 from %3")
                                                     .arg(effects[e].name, on ? "on" : "off")
                                                     .arg(state, count, 2, QLatin1Char('0'))))
                            << slot << e << on << state;
                }
            }
        }
    }

    // Whatever was on before, the click leaves at most the clicked effect on
    // in its slot: first each other effect that is on is switched off with a
    // message of its own, then the clicked one is set and sent.
    void exclusiveSlots()
    {
        QFETCH(int, slot);
        QFETCH(int, effect);
        QFETCH(bool, on);
        QFETCH(int, state);
        const Effect *effects = slot == 1 ? slotOne : slotTwo;
        const int count = slot == 1 ? 2 : 3;
        EditProbe probe(*f);
        probe.arm();
        for (int i = 0; i < count; ++i)
            probe.program()[effects[i].at] = (state >> i) & 1 ? uint8_t(1 + i) : 0;  // any non-zero is on
        probe.rearm();

        tick(f->window().findChild<QCheckBox *>(QString::fromLatin1(effects[effect].name)), on);

        QMap<int, int> bytes;
        QList<Variation> messages;
        for (int i = 0; i < count; ++i) {
            if (i != effect && ((state >> i) & 1)) {
                bytes.insert(probe.programByte(effects[i].at), 0);
                messages << Variation::voice(255, effects[i].com, 0);
            }
        }
        bytes.insert(probe.programByte(effects[effect].at), on);
        messages << Variation::voice(255, effects[effect].com, on);
        QCOMPARE(probe.mismatch(bytes, messages), QString());
    }

    void compressorOverDistortion()
    {
        EditProbe probe(*f);
        probe.arm();
        probe.program()[302] = 0;
        probe.program()[313] = 1;
        probe.rearm();
        tick(f->form().compressorOnOffCheckBox, true);
        QCOMPARE(probe.framesSeen(), (QStringList{"21:1C FF 00", "21:16 FF 01"}));
        QCOMPARE(int(probe.program()[313]), 0);
        QCOMPARE(int(probe.program()[302]), 1);
    }

    void morphingOnOff()
    {
        EditProbe probe(*f);
        probe.arm();
        tick(f->form().morphingOnOffCheckBox, true);
        QCOMPARE(probe.mismatch({{probe.programByte(68), 1}, {probe.programByte(69), 2}, {probe.programByte(70), 0}},
                                {Variation::voice(0, 17, 1), Variation::voice(1, 17, 2), Variation::voice(2, 17, 0)}),
                 QString());
        QCOMPARE(probe.framesSeen(), (QStringList{"21:11 00 01", "21:11 01 02", "21:11 02 00"}));

        probe.arm(1);
        tick(f->form().morphingOnOffCheckBox, false);
        QCOMPARE(probe.mismatch({{probe.programByte(68), 0}, {probe.programByte(69), 0}, {probe.programByte(70), 0}},
                                {Variation::voice(0, 17, 0), Variation::voice(1, 17, 0), Variation::voice(2, 17, 0)}),
                 QString());
    }

private:
    std::unique_ptr<WindowFixture> f;
};

QTEST_MAIN(TestEditingSwitches)
#include "tst_editing_switches.moc"
