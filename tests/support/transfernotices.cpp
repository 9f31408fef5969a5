/*
 * Records the program and control change notices a link receives, along with its info texts, and
 * makes the simulated module send such a notice around a chosen answer. A test can then compare
 * what was announced with payload().
 */
#include "transfernotices.h"

#include <QTest>

#include "memoryrig.h"
#include "qmidiutils.h"

TransferNotices::TransferNotices(QMidiUtils &link)
{
    connect(&link, &QMidiUtils::midiCommandReceived, this, [this](uint8_t com, uint16_t, const QByteArray &data) {
        // Each entry is the command byte followed by its data, so different notices with equal
        // data stay distinct.
        if (com == MidiFrame::InfoProgramChange || com == MidiFrame::InfoControlChange)
            announced.append(QByteArray(1, char(com)) + data);
    });
    connect(&link, &QMidiUtils::infoMessage, this, [this](const QString &text) { texts.append(text); });
}

QByteArray TransferNotices::payload(uint8_t notice)
{
    if (notice == MidiFrame::InfoProgramChange)
        return QByteArray::fromHex("c005");
    return QByteArray::fromHex("b00764");
}

void TransferNotices::schedule(MemoryRig &rig, uint8_t code, int nth, uint8_t notice, Timing timing)
{
    SimulatedModule *module = &rig.module();
    const QByteArray data = payload(notice);
    // Captured by value, because the change runs after schedule() has returned.
    rig.changeAnswerAt(code, nth, [module, notice, data, timing](SimulatedModule::Answer &a) {
        switch (timing) {
        case BeforeAnswer:
            module->sendFrame(notice, data);
            a.after(1000);
            break;
        case AfterAnswer:
            module->sendFrame(notice, data, 1);
            break;
        case WithAnswer: {
            // Both frames go out as one run of bytes, answer first. The answer must be framed
            // before silence() overwrites it, and the bytes attached afterwards, or the assignment
            // would discard them.
            SimulatedModule::Bytes both = SimulatedModule::frame(a.code, a.data);
            const SimulatedModule::Bytes second = SimulatedModule::frame(notice, data);
            both.insert(both.end(), second.begin(), second.end());
            a = SimulatedModule::Answer::silence();
            a.precededBy(both);
            break;
        }
        }
    });
}

void TransferNotices::addColumns()
{
    // QTest checks value types, so rows must pass the codes as int, not uint8_t.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("notice");
    QTest::addColumn<Timing>("timing");
}
