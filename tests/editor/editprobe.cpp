/*
 * Records what one edit in the window does and compares it with what a test expects. Both sides
 * are turned into text by the same formats: the connected lambdas build a Variation from each
 * signal they receive, and expected Variations yield their signal and frame strings. Bank changes
 * are found by comparing gPrograms with a snapshot. Call arm() or rearm() before the edit and
 * mismatch() after it, since the snapshot and the logs are only reset there.
 */
#include "editprobe.h"

#include <QObject>

#include <cstring>
#include <initializer_list>

#include "programs.h"

QByteArray payloadBytes(std::initializer_list<int> values)
{
    // Each value keeps its low 8 bits, so 255 becomes the byte FF.
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

namespace {

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

} // namespace

// Arguments stand in the signal's order, `first` before `com`; frame() puts `com` first.
QString Variation::signal() const
{
    switch (kind) {
    case Voice:
        return QStringLiteral("voiceVariation(%1,%2,%3)").arg(first).arg(com).arg(value);
    case Voice16:
        return QStringLiteral("voiceVariation16(%1,%2,%3)").arg(first).arg(com).arg(value);
    case Setup:
        return QStringLiteral("setupVariation(%1,%2)").arg(first).arg(value);
    case Organ:
        return QStringLiteral("organVariation(%1,%2,%3)").arg(first).arg(com).arg(value);
    case SamData:
        break;
    }
    return QString();
}

QString Variation::frame() const
{
    // The module messages of the window's signals: ComVariation 0x21 and
    // ComOrganVariation 0x29 with their payloads; ComSamData 0x2F.
    QByteArray payload;
    uint8_t code = 0x21;
    switch (kind) {
    case Voice:
        payload = payloadBytes({int(com), int(first), int(value)});
        break;
    case Voice16:
        // The value is split into its upper 6 and lower 8 bits, so 14 bits survive: voice16(1, 5,
        // 1000) gives "21:05 01 03 E8".
        payload = payloadBytes({int(com), int(first), int((value >> 8) & 0x3F), int(value & 0xFF)});
        break;
    case Setup:
        // Set-up changes share code 0x21 and carry 0x15 where voice changes carry `com`: setup(4,
        // 127) gives "21:15 04 7F".
        payload = payloadBytes({int(0x15), int(first), int(value)});
        break;
    case Organ:
        code = 0x29;
        payload = payloadBytes({int(com), int(first), int(value)});
        break;
    case SamData:
        code = 0x2F;
        payload = samPayload;
        break;
    }
    return QStringLiteral("%1:%2").arg(code, 2, 16, QLatin1Char('0')).toUpper().arg(hexBytes(payload));
}

EditProbe::EditProbe(WindowFixture &fixture, int program)
    : m_fixture(fixture)
    , m_program(program)
{
    // The window is the context object, so these connections last as long as it does, not as long
    // as the probe. The lambdas use `this`, so the probe must still exist whenever the window
    // emits.
    ZorForm *w = &fixture.window();
    QObject::connect(w, &ZorForm::voiceVariation, w, [this](uint8_t voice, uint8_t com, uint8_t value) {
        m_signals << Variation::voice(voice, com, value).signal();
    });
    QObject::connect(w, &ZorForm::voiceVariation16, w, [this](uint8_t dato, uint8_t com, uint16_t value) {
        m_signals << Variation::voice16(dato, com, value).signal();
    });
    QObject::connect(w, &ZorForm::setupVariation, w, [this](uint8_t com, uint8_t value) {
        m_signals << Variation::setup(com, value).signal();
    });
    QObject::connect(w, &ZorForm::organVariation, w, [this](uint8_t drawbar, uint8_t com, uint8_t value) {
        m_signals << Variation::organ(drawbar, com, value).signal();
    });
    QObject::connect(w, &ZorForm::voiceChanged, w, [this](uint8_t voice, uint8_t group, uint8_t num, uint8_t bnk,
                                                          uint8_t pch) {
        // No Variation produces this text, so mismatch() reports any voiceChanged as an unexpected
        // signal.
        m_signals << QStringLiteral("voiceChanged(%1,%2,%3,%4,%5)").arg(voice).arg(group).arg(num).arg(bnk).arg(pch);
    });
}

uint8_t *EditProbe::program() const
{
    // Points into the live bank: bytes written through it count as changes until rearm() takes a
    // new snapshot.
    return reinterpret_cast<uint8_t *>(&gPrograms) + m_program * ProgramSize;
}

void EditProbe::arm(int seed)
{
    auto *bank = reinterpret_cast<uint8_t *>(&gPrograms);
    // Neighbouring bytes differ by 37 modulo 256, so a value stored at the wrong offset nearby
    // shows up. Byte 0 of program 5 is offset 2555 and gets 82 with seed 0; another seed shifts
    // the whole pattern.
    for (int i = 0; i < int(sizeof(TPrograms)); ++i)
        bank[i] = uint8_t(i * 37 + 11 + seed * 101);
    setCurrentProgram(uint16_t(m_program));
    rearm();
}

void EditProbe::rearm()
{
    // Settling comes first, so that effects it lets through land in the snapshot and the cleared
    // logs and aren't blamed on the next edit.
    WindowFixture::settle(1);
    m_before = QByteArray(reinterpret_cast<const char *>(&gPrograms), sizeof(TPrograms));
    m_signals.clear();
    m_fixture.clearSent();
}

QMap<int, int> EditProbe::changed() const
{
    QMap<int, int> result;
    const auto *bank = reinterpret_cast<const uint8_t *>(&gPrograms);
    const auto *before = reinterpret_cast<const uint8_t *>(m_before.constData());
    // Shortcut for the common case of an untouched bank. A byte rewritten with its old value
    // doesn't count as changed.
    if (std::memcmp(bank, before, sizeof(TPrograms)) == 0)
        return result;
    for (int i = 0; i < int(sizeof(TPrograms)); ++i) {
        if (bank[i] != before[i])
            result.insert(i, bank[i]);
    }
    return result;
}

QStringList EditProbe::framesSeen() const
{
    QStringList frames;
    for (const SimulatedModule::Command &c : m_fixture.sent())
        frames << QStringLiteral("%1:%2").arg(c.code, 2, 16, QLatin1Char('0')).toUpper().arg(hexBytes(c.payload));
    return frames;
}

QStringList EditProbe::signalsOf(const QList<Variation> &expected)
{
    QStringList s;
    for (const Variation &v : expected) {
        // SamData has no window signal; without this test its empty string would be expected as an
        // entry. framesOf() does include it.
        if (v.kind != Variation::SamData)
            s << v.signal();
    }
    return s;
}

QStringList EditProbe::framesOf(const QList<Variation> &expected)
{
    QStringList f;
    for (const Variation &v : expected)
        f << v.frame();
    return f;
}

QString EditProbe::mismatch(const QMap<int, int> &bytes, const QList<Variation> &expected) const
{
    WindowFixture::settle(1);
    QStringList problems;

    // Bytes: those expected hold their value; nothing else moved.
    const auto *bank = reinterpret_cast<const uint8_t *>(&gPrograms);
    // Checks the live value, not whether it moved, so `bytes` may also name a byte that should
    // keep its snapshot value.
    for (auto it = bytes.constBegin(); it != bytes.constEnd(); ++it) {
        if (bank[it.key()] != uint8_t(it.value()))
            problems << QStringLiteral("byte %1 is %2, expected %3").arg(it.key()).arg(bank[it.key()]).arg(it.value());
    }
    const QMap<int, int> moved = changed();
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it) {
        if (!bytes.contains(it.key()))
            problems << QStringLiteral("byte %1 changed to %2").arg(it.key()).arg(it.value());
    }

    const QStringList wantSignals = signalsOf(expected);
    // The lists must agree in order and number too; with nothing expected, a single signal is a
    // mismatch.
    if (m_signals != wantSignals)
        problems << QStringLiteral("signals [%1], expected [%2]").arg(m_signals.join(QLatin1String(" ")),
                                                                     wantSignals.join(QLatin1String(" ")));
    const QStringList frames = framesSeen();
    const QStringList wantFrames = framesOf(expected);
    if (frames != wantFrames)
        problems << QStringLiteral("frames [%1], expected [%2]").arg(frames.join(QLatin1String(" ")),
                                                                    wantFrames.join(QLatin1String(" ")));
    return problems.join(QLatin1String("; "));
}
