#ifndef TRANSFERNOTICES_H
#define TRANSFERNOTICES_H

// Program- and control-change notifications that the simulated module sends
// while a transfer runs (a player plays on the module's own MIDI input), and
// what the window side of the link announced of them.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QMetaType>

#include <cstdint>

class MemoryRig;
class QMidiUtils;

class TransferNotices : public QObject
{
public:
    enum Timing {
        BeforeAnswer,   // arrives while the editor waits; the answer comes later
        AfterAnswer,    // arrives just after the answer
        WithAnswer      // in the same MIDI message as the answer, after it
    };

    // Records the link's announcements of the two notifications.
    explicit TransferNotices(QMidiUtils &link);

    // The `nth` (1-based) command of `code` is answered by the memories, and
    // the notification `notice` (0x41 or 0x42) arrives as `timing` says.
    static void schedule(MemoryRig &rig, uint8_t code, int nth, uint8_t notice, Timing timing);

    // The notification's payload: [C0, 05] for a program change, [B0, 07, 64]
    // for a control change.
    static QByteArray payload(uint8_t notice);
    // How `announced` holds it: the code, then the payload.
    static QByteArray announcement(uint8_t notice) { return QByteArray(1, char(notice)) + payload(notice); }

    // The columns of a table of such cases: "code" and "nth" (int) of the
    // command, "notice" (int) and "timing".
    static void addColumns();

    // midiCommandReceived of 0x41 and 0x42, in order: code byte, then data.
    QList<QByteArray> announced;
    // infoMessage texts, in order.
    QStringList texts;
};

Q_DECLARE_METATYPE(TransferNotices::Timing)

#endif // TRANSFERNOTICES_H
