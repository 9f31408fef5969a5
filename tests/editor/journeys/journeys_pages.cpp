// Journeys: every page of the central tab widget touched as a user touches
// it (dials turned with the wheel, boxes ticked), the handles of the range
// sliders and a drawbar dragged with the mouse, numbers typed into the range
// fields. The module holds the bank BankImages::bank("B", 7) and plays
// program 17, which the window shows once connected: the values the controls
// start from, and so the exact frames each touch sends, come from that bank.

#include <QDeadlineTimer>
#include <QtTest>

#include <functional>

#include "bankimages.h"
#include "journeyharness.h"

namespace {

constexpr int Program = 17;
constexpr int SetupOffset = 65408;
constexpr int None = 0xFF;

// The module's bank and the program the window shows.
const QByteArray &bank()
{
    static const QByteArray b = BankImages::bank("B", 7);
    return b;
}

// Byte `at` of program 17 and the little-endian pair at `at`, `at` + 1.
int programByte(int at)
{
    return uint8_t(bank().at(Program * BankImages::ProgramSize + at));
}

int programWord(int at)
{
    return programByte(at) | (programByte(at + 1) << 8);
}

int setupByte(int at)
{
    return uint8_t(bank().at(SetupOffset + at));
}

// A line of the module's log: "command <code hex> <length> <payload hex>".
QByteArray command(int code, const QByteArray &payload)
{
    return "command " + QByteArray::number(code, 16) + ' ' + QByteArray::number(payload.size()) + ' '
         + payload.toHex();
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

// ComVariation: [code, part or index, value] and [code, index, bits 8-13, bits 0-7].
QByteArray variation(int code, int part, int value)
{
    return command(0x21, bytes({code, part, value}));
}

QByteArray variation16(int code, int index, int value)
{
    return command(0x21, bytes({code, index, (value >> 8) & 0x3F, value}));
}

// ComVariation of the set-up block: [0x15, byte, value].
QByteArray setupVariation(int at, int value)
{
    return command(0x21, bytes({0x15, at, value}));
}

// ComOrganVariation: [code, drawbar or 255, value].
QByteArray organVariation(int code, int drawbar, int value)
{
    return command(0x29, bytes({code, drawbar, value}));
}

// ComSamData to the DSP: NRPN msb/lsb and a data entry on MIDI channel 1.
QByteArray parameterMessage(int msb, int lsb, int value)
{
    return bytes({0xF5, 0x01, 0xB0, 0x63, msb, 0xB0, 0x62, lsb, 0xB0, 0x06, value});
}

QByteArray samData(const QByteArray &payload)
{
    return command(0x2F, payload);
}

// One touch of a page: a dial turned with the wheel, or a box (or button)
// clicked.
struct Touch
{
    enum Kind { Wheel, Click };
    Touch(Kind k, const QString &name)
        : kind(k)
        , widget(name)
    {
    }

    Kind kind;
    QString widget;
    // Wheel: the dial's range and single step, the value it shows at the
    // start, the frame a value sends.
    int minimum = 0, maximum = 0, step = 1;
    int shown = 0;
    std::function<QByteArray(int)> frame;
    // Click: the frames of each click on the box's indicator, in order.
    QList<QList<QByteArray>> clicks;
};

Touch dial(const QString &name, int minimum, int maximum, int step, int shown, std::function<QByteArray(int)> frame)
{
    Touch t(Touch::Wheel, name);
    t.minimum = minimum;
    t.maximum = maximum;
    t.step = step;
    t.shown = qBound(minimum, shown, maximum);
    t.frame = std::move(frame);
    return t;
}

// A 14-bit dial of the insert chain: 0..16383 by steps of 127.
Touch wideDial(const QString &name, int code, int index, int at)
{
    return dial(name, 0, 16383, 127, programWord(at), [code, index](int v) { return variation16(code, index, v); });
}

Touch box(const QString &name, QList<QList<QByteArray>> clicks)
{
    Touch t(Touch::Click, name);
    t.clicks = std::move(clicks);
    return t;
}

// A box of one byte, sent as 0 or 1 by `frame`: two clicks, each the other
// state, starting from the byte's.
Touch onOffBox(const QString &name, bool on, const std::function<QByteArray(int)> &frame)
{
    return box(name, {{frame(on ? 0 : 1)}, {frame(on ? 1 : 0)}});
}

// The bits of a control byte (1 sustain, 2 modulation wheel, 4 aftertouch,
// 8 sustain toggle) after a box of `mask` is set or cleared: setting sustain
// clears sustain toggle and the other way round.
int controlBits(int bits, int mask, bool on)
{
    if (!on)
        return bits & ~mask;
    if (mask == 1)
        bits &= ~8;
    if (mask == 8)
        bits &= ~1;
    return bits | mask;
}

// The two clicks on a box of a control byte: the bits after each.
Touch controlBitBox(const QString &name, int bits, int mask, const std::function<QByteArray(int)> &frame)
{
    const bool on = bits & mask;
    const int first = controlBits(bits, mask, !on);
    const int second = controlBits(first, mask, on);
    return box(name, {{frame(first)}, {frame(second)}});
}

struct Page
{
    QString tab;
    QList<Touch> touches;
};

// The pages in the order of their tabs, and what each journey does on them.
// Program bytes: parts from 16 (on 16, volume 31, tune 40, pan 43, sustain
// 64), the insert chain from 293, chorus 421, reverb 437, organ from 453
// (percussion 463, rotary bits 464, shift 470), high rotor 488, low rotor
// 499, drive 510; the set-up block at 65408.
QList<Page> pages()
{
    const auto part = [](int code, int p) { return [code, p](int v) { return variation(code, p, v); }; };
    const auto effect = [](int code) { return [code](int v) { return variation(code, None, v); }; };
    const auto organ = [](int code) { return [code](int v) { return organVariation(code, None, v); }; };

    QList<Page> out;
    out.append({QStringLiteral("editTab"),
                {
                    // Pan is shown mirrored around the byte's centre 64.
                    dial(QStringLiteral("panDial3"), -63, 64, 1, 64 - programByte(45),
                         [](int v) { return variation(5, 2, 64 - v); }),
                    dial(QStringLiteral("tuneDial2"), -64, 63, 1, programByte(41) - 64,
                         [](int v) { return variation(4, 1, v + 64); }),
                    // Volume 127: at the end of the dial.
                    dial(QStringLiteral("volDial1"), 0, 127, 1, programByte(31), part(1, 0)),
                    onOffBox(QStringLiteral("sustainCheckBox2"), programByte(65), part(19, 1)),
                    // The part's controls go grey and come back.
                    onOffBox(QStringLiteral("enableCheckBox3"), programByte(18), part(0, 2)),
                }});

    // Compressor and distortion share the first insert slot: switching the
    // compressor switches a distortion that is on off first.
    QList<QByteArray> compressorFirst;
    if (programByte(313))
        compressorFirst.append(variation(28, None, 0));
    const bool compressorOn = programByte(302);
    compressorFirst.append(variation(22, None, compressorOn ? 0 : 1));
    out.append({QStringLiteral("effectsTab"),
                {
                    wideDial(QStringLiteral("insertGainDial"), 80, None, 294),
                    // Above 16383 in the bank: shown at the end of the dial.
                    wideDial(QStringLiteral("compressorThresholdDial"), 26, None, 309),
                    wideDial(QStringLiteral("eqLowBandQDial"), 38, 0, 336),
                    onOffBox(QStringLiteral("eqOnOffCheckBox"), programByte(323), effect(35)),
                    box(QStringLiteral("compressorOnOffCheckBox"),
                        {compressorFirst, {variation(22, None, compressorOn ? 1 : 0)}}),
                }});

    out.append({QStringLiteral("organTab"),
                {
                    dial(QStringLiteral("organShiftDial"), -48, 48, 1, programByte(470) - 48,
                         [](int v) { return organVariation(40, None, v + 48); }),
                    // Bit 0 of the byte is the organ's switch, bits 1..7 its volume.
                    dial(QStringLiteral("organVolumeDial"), 0, 127, 1, programByte(453) >> 1, organ(1)),
                    onOffBox(QStringLiteral("organPercussionOnOffCheckBox"), programByte(463) & 1, organ(3)),
                    onOffBox(QStringLiteral("organVibratoChorusOnOffCheckBox"), programByte(463) & 2, organ(7)),
                }});

    out.append({QStringLiteral("rotaryTab"),
                {
                    dial(QStringLiteral("organHighRotorVolumeDial"), 0, 127, 1, programByte(488), organ(16)),
                    dial(QStringLiteral("organLowRotorDriveLPDial"), 0, 127, 1, programByte(509), organ(37)),
                    controlBitBox(QStringLiteral("organRotarySustainCheckBox"), programByte(464), 1, organ(39)),
                    onOffBox(QStringLiteral("organDriveCheckBox"), programByte(510), organ(38)),
                }});

    out.append({QStringLiteral("chorusReverbTab"),
                {
                    dial(QStringLiteral("chorusLevelDial"), 0, 127, 1, programByte(429), effect(108)),
                    // 0..7: the bank's byte is past the end.
                    dial(QStringLiteral("reverbPreLPFilterDial"), 0, 7, 1, programByte(442), effect(98)),
                }});

    out.append({QStringLiteral("mainTab"),
                {
                    // The main volume lives in the set-up block.
                    dial(QStringLiteral("mainVolDial"), 0, 127, 1, setupByte(4),
                         [](int v) { return setupVariation(4, v); }),
                    // The GM reverb dials start at the window's own values and
                    // reach the DSP directly.
                    dial(QStringLiteral("reverbGmLevelDial"), 0, 127, 1, 64,
                         [](int v) { return samData(parameterMessage(0x32, 7, v)); }),
                }});

    out.append({QStringLiteral("soundbankTab"), {}});

    // The Debug page's dials are hidden and it has no box; what it sends
    // (Send, Identify, ...) lies out of sight at the window's size.
    out.append({QStringLiteral("setupTab"), {}});
    return out;
}

} // namespace

class TestPagesJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void touchesEveryPage_data();
    void touchesEveryPage();
    void dragsTheRangeHandles_data();
    void dragsTheRangeHandles();
    void typesIntoTheRangeFields();
    void dragsADrawbar();
    void leavesTheModulesMemoriesAlone();

private:
    // The next `count` command lines of the module.
    QList<QByteArray> frames(int count);
    // A click of the left button at `at`. (Desktop::click waits until the
    // pointer has moved, which takes its whole time-out when the pointer is
    // there already, as for a second click on the same box.)
    bool click(QPoint at);
    // Brings the page `tab` to the front, unless it is there already.
    bool toPage(const QString &tab, QString *error);
    // Empty when the widget `name` is on the page in front and wholly in
    // sight, else what is wrong.
    QString sight(const QString &name);
    // Drags from `from` to `to` and collects the frames the module logs
    // until `last` comes; `frames` has every one of them.
    bool dragUntil(QPoint from, QPoint to, const QByteArray &last, QList<QByteArray> *frames);
    // The text of the field `name`, as a user copies it (Ctrl+A, Ctrl+C),
    // once the clipboard holds `expected`, else the last text it held after
    // a while. The clipboard keeps the last copy until the editor has taken
    // the keys, so a journey never copies the same text twice in a row.
    QString copyField(const QString &name, const QString &expected);

    JourneyEditor j;
    QString front;  // the page in front, as the last click on a tab left it
};

void TestPagesJourneys::initTestCase()
{
    QString error;
    QVERIFY2(j.start(&error), qPrintable(error));
    const QString connection = j.waitForStartupConnection();
    QVERIFY2(connection.isEmpty(), qPrintable(connection));
    QVERIFY(j.editorLog.contains(QStringLiteral("development-team true")));
    QVERIFY(j.editorLog.contains(QStringLiteral("curr program 17")));
}

void TestPagesJourneys::cleanupTestCase()
{
    j.stop();
}

bool TestPagesJourneys::click(QPoint at)
{
    bool moved = false;
    j.desktop.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}, &moved);
    return moved && j.desktop.button(1);
}

bool TestPagesJourneys::toPage(const QString &tab, QString *error)
{
    if (front == tab)
        return true;
    front.clear();
    if (!j.showPage(tab, error))
        return false;
    front = tab;
    return true;
}

QList<QByteArray> TestPagesJourneys::frames(int count)
{
    QList<QByteArray> out;
    while (out.size() < count) {
        const QByteArray line = j.module.waitForLine("command ", 30000);
        if (line.isEmpty())
            break;
        out.append(line);
    }
    return out;
}

QString TestPagesJourneys::sight(const QString &name)
{
    if (!j.hasPlace(name))
        return name + QStringLiteral(" is not on the page");
    // The pages scroll inside the window; the scroll bars take the right
    // and bottom edges.
    const QRect view = j.place(QStringLiteral("scrollArea")).adjusted(0, 0, -20, -20);
    if (!view.contains(j.place(name)))
        return name + QStringLiteral(" is out of sight");
    return QString();
}

void TestPagesJourneys::touchesEveryPage_data()
{
    QTest::addColumn<int>("page");
    const QList<Page> all = pages();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].tab)) << i;
}

void TestPagesJourneys::touchesEveryPage()
{
    QFETCH(int, page);
    const Page p = pages().at(page);
    QVERIFY(!j.mainWindow.isEmpty());
    QString error;
    QVERIFY2(toPage(p.tab, &error), qPrintable(error));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    j.module.takeLines("command ");

    for (const Touch &t : p.touches) {
        const QString where = sight(t.widget);
        QVERIFY2(where.isEmpty(), qPrintable(where));
        switch (t.kind) {
        case Touch::Wheel: {
            // One step away from the end the dial is at (or up), one back.
            const bool up = t.shown < t.maximum;
            const int away = up ? qMin(t.maximum, t.shown + t.step) : qMax(t.minimum, t.shown - t.step);
            QVERIFY(j.desktop.moveTo(j.centre(t.widget)));
            QVERIFY(j.desktop.button(up ? 4 : 5));
            QVERIFY(j.desktop.button(up ? 5 : 4));
            const QList<QByteArray> expected = {t.frame(away), t.frame(t.shown)};
            const QList<QByteArray> seen = frames(2);
            QVERIFY2(seen == expected, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                      .arg(t.widget, QString::fromLatin1(seen.join(" | ")),
                                                           QString::fromLatin1(expected.join(" | ")))));
            break;
        }
        case Touch::Click: {
            const QRect r = j.place(t.widget);
            const QPoint at(r.left() + 8, r.center().y());
            for (const QList<QByteArray> &expected : t.clicks) {
                QVERIFY(click(at));
                const QList<QByteArray> seen = frames(expected.size());
                QVERIFY2(seen == expected, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                          .arg(t.widget, QString::fromLatin1(seen.join(" | ")),
                                                               QString::fromLatin1(expected.join(" | ")))));
            }
            break;
        }
        }
    }

    // Nothing else went to the module, and no window came up.
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
    QCOMPARE(j.editor.state(), QProcess::Running);
}

bool TestPagesJourneys::dragUntil(QPoint from, QPoint to, const QByteArray &last, QList<QByteArray> *frames)
{
    if (!j.desktop.drag(from, to))
        return false;
    for (;;) {
        const QByteArray line = j.module.waitForLine("command ", 30000);
        if (line.isEmpty())
            return false;
        frames->append(line);
        if (line == last)
            return true;
    }
}

QString TestPagesJourneys::copyField(const QString &name, const QString &expected)
{
    if (!click(j.centre(name)) || !j.desktop.key(QStringLiteral("ctrl+a"))
        || !j.desktop.key(QStringLiteral("ctrl+c")))
        return QStringLiteral("(no copy)");
    QDeadlineTimer deadline(30000);
    QString text = j.clipboard();
    while (text != expected && !deadline.hasExpired()) {
        QTest::qWait(100);
        text = j.clipboard();
    }
    return text;
}

namespace {

// Where the range slider draws value v (0..127) on a bar `width` wide, and
// the value under x while a handle is dragged.
int rangePosition(int value, int width)
{
    return value * (width - 4) / 127 + 2;
}

int rangeValueAt(int x, int width)
{
    return int(127.0f * (float(x) / float(width)));
}

// The values a run of ComVariation frames of `code` for `part` carries, or
// an empty list when one of them is anything else.
QList<int> rangeValues(const QList<QByteArray> &frames, int code, int part)
{
    QList<int> values;
    const QByteArray head = variation(code, part, 0).chopped(2);
    for (const QByteArray &f : frames) {
        if (!f.startsWith(head) || f.size() != head.size() + 2)
            return {};
        values.append(f.right(2).toInt(nullptr, 16));
    }
    return values;
}

// True when `values` go strictly from `start` towards `end` and reach it.
bool runsTowards(const QList<int> &values, int start, int end)
{
    int previous = start;
    for (int v : values) {
        if (end < start ? !(v < previous && v >= end) : !(v > previous && v <= end))
            return false;
        previous = v;
    }
    return !values.isEmpty() && values.last() == end;
}

} // namespace

void TestPagesJourneys::dragsTheRangeHandles_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("lowField");
    QTest::addColumn<QString>("highField");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("lowCode");  // the code of the lower end; the upper end's is the next
    QTest::addColumn<int>("at");       // program byte of the lower end; the upper end's is the next
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("target");

    // Key ranges at 52 + 2p, velocity ranges at 58 + 2p.
    QTest::newRow("lowest key of part 1") << "rangeSlider1" << "rangeLowLineEdit1" << "rangeHighLineEdit1" << 0 << 7
                                          << 52 << false << 40;
    QTest::newRow("highest key of part 2") << "rangeSlider2" << "rangeLowLineEdit2" << "rangeHighLineEdit2" << 1 << 7
                                           << 54 << true << 100;
    QTest::newRow("lowest velocity of part 2") << "veloRangeSlider2" << "veloLowLineEdit2" << "veloHighLineEdit2" << 1
                                               << 9 << 60 << false << 20;
    QTest::newRow("highest velocity of part 3") << "veloRangeSlider3" << "veloLowLineEdit3" << "veloHighLineEdit3"
                                                << 2 << 9 << 62 << true << 120;
}

void TestPagesJourneys::dragsTheRangeHandles()
{
    QFETCH(QString, slider);
    QFETCH(QString, lowField);
    QFETCH(QString, highField);
    QFETCH(int, part);
    QFETCH(int, lowCode);
    QFETCH(int, at);
    QFETCH(bool, upper);
    QFETCH(int, target);
    QString error;
    QVERIFY2(toPage(QStringLiteral("editTab"), &error), qPrintable(error));
    for (const QString &name : {slider, lowField, highField}) {
        const QString where = sight(name);
        QVERIFY2(where.isEmpty(), qPrintable(where));
    }
    j.module.takeLines("command ");

    // An end is grabbed just outside the span, within 15 pixels of it, and
    // follows the pointer; where the button is let go the value is exact.
    const QRect bar = j.place(slider);
    const int low = programByte(at), high = programByte(at + 1);
    const int start = upper ? high : low;
    const int press = upper ? rangePosition(high, bar.width()) + 7 : rangePosition(low, bar.width()) - 7;
    const int release = rangePosition(target, bar.width());
    const int end = rangeValueAt(release, bar.width());
    const int y = bar.height() / 2;
    const int code = upper ? lowCode + 1 : lowCode;
    QList<QByteArray> seen;
    QVERIFY2(dragUntil(bar.topLeft() + QPoint(press, y), bar.topLeft() + QPoint(release, y),
                       variation(code, part, end), &seen),
             qPrintable(QString::fromLatin1(seen.join(" | ")) + j.module.pending()));
    QVERIFY2(runsTowards(rangeValues(seen, code, part), start, end), seen.join(" | ").constData());
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));

    // The fields beside the slider: the other end as it was, the new number
    // at the dragged end.
    const QString other = QString::number(upper ? low : high);
    QCOMPARE(copyField(upper ? lowField : highField, other), other);
    QCOMPARE(copyField(upper ? highField : lowField, QString::number(end)), QString::number(end));
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
}

void TestPagesJourneys::typesIntoTheRangeFields()
{
    QString error;
    QVERIFY2(toPage(QStringLiteral("editTab"), &error), qPrintable(error));
    for (const QString &name : {QStringLiteral("veloLowLineEdit3"), QStringLiteral("rangeHighLineEdit3"),
                                QStringLiteral("rangeSlider3")}) {
        const QString where = sight(name);
        QVERIFY2(where.isEmpty(), qPrintable(where));
    }
    j.module.takeLines("command ");

    // A number typed and left with Tab is not taken: the field shows the
    // stored number again and nothing is sent.
    const int velocityLow = programByte(62);
    QVERIFY(click(j.centre(QStringLiteral("veloLowLineEdit3"))));
    QVERIFY(j.desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY(j.desktop.type(QString::number(velocityLow == 40 ? 41 : 40)));
    QVERIFY(j.desktop.key(QStringLiteral("Tab")));
    const QString stored = QString::number(velocityLow);
    QCOMPARE(copyField(QStringLiteral("veloLowLineEdit3"), stored), stored);

    // A number confirmed with Return is stored and sent: ComVariation
    // [8, part 3, 100], the first frame since the Tab.
    QVERIFY(click(j.centre(QStringLiteral("rangeHighLineEdit3"))));
    QVERIFY(j.desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY(j.desktop.type(QStringLiteral("100")));
    QVERIFY(j.desktop.key(QStringLiteral("Return")));
    QCOMPARE(j.module.waitForLine("command ", 30000), variation(8, 2, 100));
    QCOMPARE(copyField(QStringLiteral("rangeHighLineEdit3"), QStringLiteral("100")), QStringLiteral("100"));

    // The slider beside it shows the new end: its handle is grabbed there.
    const QRect bar = j.place(QStringLiteral("rangeSlider3"));
    const int release = rangePosition(110, bar.width());
    const int end = rangeValueAt(release, bar.width());
    const int y = bar.height() / 2;
    QList<QByteArray> seen;
    QVERIFY2(dragUntil(bar.topLeft() + QPoint(rangePosition(100, bar.width()) + 7, y),
                       bar.topLeft() + QPoint(release, y), variation(8, 2, end), &seen),
             qPrintable(QString::fromLatin1(seen.join(" | ")) + j.module.pending()));
    QVERIFY2(runsTowards(rangeValues(seen, 8, 2), 100, end), seen.join(" | ").constData());
    QCOMPARE(copyField(QStringLiteral("rangeHighLineEdit3"), QString::number(end)), QString::number(end));
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
}

void TestPagesJourneys::dragsADrawbar()
{
    QString error;
    QVERIFY2(toPage(QStringLiteral("organTab"), &error), qPrintable(error));
    const QString where = sight(QStringLiteral("drawbar5Slider"));
    QVERIFY2(where.isEmpty(), qPrintable(where));
    j.module.takeLines("command ");

    // The fifth drawbar (byte 458) is at 0 in the bank: its handle at the
    // top. Pulled down past the bottom it reaches 127, pushed back up past
    // the top 0; ComOrganVariation [2, drawbar 4, value] on the way.
    QCOMPARE(programByte(458), 0);
    const QRect bar = j.place(QStringLiteral("drawbar5Slider"));
    const int x = bar.center().x();
    const auto drawbarValues = [](const QList<QByteArray> &frames) {
        QList<int> values;
        const QByteArray head = organVariation(2, 4, 0).chopped(2);
        for (const QByteArray &f : frames)
            values.append(f.startsWith(head) && f.size() == head.size() + 2 ? f.right(2).toInt(nullptr, 16) : -1);
        return values;
    };
    QList<QByteArray> down;
    QVERIFY2(dragUntil(QPoint(x, bar.top() + 6), QPoint(x, bar.bottom() + 30), organVariation(2, 4, 127), &down),
             qPrintable(QString::fromLatin1(down.join(" | ")) + j.module.pending()));
    QVERIFY2(runsTowards(drawbarValues(down), 0, 127), down.join(" | ").constData());
    QVERIFY(j.waitForEditorLine(QStringLiteral("drawbar 4 value 127")));

    QList<QByteArray> up;
    QVERIFY2(dragUntil(QPoint(x, bar.bottom() - 6), QPoint(x, bar.top() - 30), organVariation(2, 4, 0), &up),
             qPrintable(QString::fromLatin1(up.join(" | ")) + j.module.pending()));
    QVERIFY2(runsTowards(drawbarValues(up), 127, 0), up.join(" | ").constData());
    QVERIFY2(j.module.takeLines("command ").isEmpty(), qPrintable(j.module.pending()));
    QVERIFY2(j.waitForNoPopups(), qPrintable(j.desktop.names(j.waitForPopups(0))));
}

void TestPagesJourneys::leavesTheModulesMemoriesAlone()
{
    // The module plays the variations and keeps them out of its memories
    // (see SimulatedControls): after every journey above, its program RAM
    // and the bank in its flash are still the bank it started with, so
    // nothing but variations went out.
    const QString file = j.files.filePath(QStringLiteral("dump.bin"));
    j.module.request("dump-programs " + QFile::encodeName(file));
    QVERIFY2(!j.module.waitForLine("dumped", 30000).isEmpty(), qPrintable(j.module.pending()));
    QFile dump(file);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray memories = dump.readAll();
    QCOMPARE(memories.size(), 131072 + 65536);
    QVERIFY(memories.left(65536) == bank());
    QVERIFY(memories.mid(131072) == bank());
}

QTEST_GUILESS_MAIN(TestPagesJourneys)
#include "journeys_pages.moc"
