#ifndef EDITPROBE_H
#define EDITPROBE_H

// Watches one edit made in the window of a WindowFixture: which bytes of the
// working bank it changed, which variation signals the window emitted (in
// order, across all five) and which commands the simulated module received.
//
// arm() fills the whole bank with a pattern, makes `program` the current one
// and forgets what was seen; then make the edit and compare.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

#include "windowfixture.h"

// Bytes from a list of values 0..255.
QByteArray payloadBytes(std::initializer_list<int> values);

// One variation signal of the window, and the command the module link makes
// of it.
struct Variation
{
    enum Kind { Voice, Voice16, Setup, Organ, SamData };
    Kind kind;
    int first;  // voice, dato or drawbar; the set-up byte index for Setup
    int com;
    int value;
    QByteArray samPayload;  // SamData only: no window signal, the module's payload

    static Variation voice(int voice, int com, int value) { return {Voice, voice, com, value, {}}; }
    static Variation voice16(int dato, int com, int value) { return {Voice16, dato, com, value, {}}; }
    static Variation setup(int index, int value) { return {Setup, index, 0, value, {}}; }
    static Variation organ(int drawbar, int com, int value) { return {Organ, drawbar, com, value, {}}; }
    static Variation samData(const QByteArray &payload) { return {SamData, 0, 0, 0, payload}; }

    // "voiceVariation(1,5,64)"; empty for SamData.
    QString signal() const;
    // "21:05 01 40", the command code and payload the module receives.
    QString frame() const;
};

class EditProbe
{
public:
    // Offsets of the working bank.
    static constexpr int ProgramSize = 511;
    static constexpr int SetupOffset = 65408;

    EditProbe(WindowFixture &fixture, int program = 5);

    // Bank offset of byte `at` of the current program.
    int programByte(int at) const { return m_program * ProgramSize + at; }
    int setupByte(int at) const { return SetupOffset + at; }
    uint8_t *program() const;

    // Fills the bank with the pattern (seeded), selects the program, snapshots
    // the bank and clears the signals seen and the module's log.
    void arm(int seed = 0);
    // Snapshot again (after arranging bytes by hand) and clear what was seen.
    void rearm();

    // Bank offsets whose bytes differ from the snapshot, with their new value.
    QMap<int, int> changed() const;
    QStringList signalsSeen() const { return m_signals; }
    QStringList framesSeen() const;

    // The bank change expected: `bytes` (bank offsets and values) written,
    // everything else as in the snapshot; and exactly the `expected` signals
    // and frames. Empty text when all holds, else what differs.
    QString mismatch(const QMap<int, int> &bytes, const QList<Variation> &expected) const;

    static QStringList signalsOf(const QList<Variation> &expected);
    static QStringList framesOf(const QList<Variation> &expected);

private:
    WindowFixture &m_fixture;
    int m_program;
    QByteArray m_before;
    QStringList m_signals;
};

#endif // EDITPROBE_H
