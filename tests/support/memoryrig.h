#ifndef MEMORYRIG_H
#define MEMORYRIG_H

// A module link connected to the simulated module with its memories, as a
// successful connection leaves it: ports open, link connected, the module's
// identification block in gModuleInfo and the link in gMidiUtils.
//
// Link time runs `divisor` times faster (see ScopedLinkTime), so waits that
// time out cost a fraction of their length while the durations asked for
// are still recorded.

#include <QList>

#include <functional>

#include "linktime.h"
#include "modulerig.h"
#include "qmidiutils.h"
#include "simulatedmemories.h"

class MemoryRig
{
public:
    // Link time ten times faster: a 5000 ms reply wait is half a second of
    // real time. An answer given in time holds the wait open however busy the
    // machine is (see SimulatedModule), so the divisor only sets how long a
    // real time-out takes.
    static constexpr int DefaultDivisor = 10;

    explicit MemoryRig(uint16_t packetSize = 512, int divisor = DefaultDivisor,
                       const SimulatedMemories::Layout &layout = SimulatedMemories::defaultLayout());
    ~MemoryRig();

    MemoryRig(const MemoryRig &) = delete;
    MemoryRig &operator=(const MemoryRig &) = delete;

    SimulatedModule &module() { return rig.module(); }

    // Puts the memories' identification block into gModuleInfo (done by the
    // constructor; again after a change of the packet size or layout).
    void identify();

    // From now on the `nth` (1-based) command of `code` is answered by
    // `answer` instead of the memories (which do not see it); `nth` 0 means
    // every one. Commands of other codes are not touched.
    void answerAt(uint8_t code, int nth, const SimulatedModule::Answer &answer);
    // The `nth` command of `code` is answered by the memories, but its answer
    // is first handed to `change`.
    void changeAnswerAt(uint8_t code, int nth, std::function<void(SimulatedModule::Answer &)> change);

    // Codes of the commands the module received, in order.
    QList<int> codes();

    ScopedLinkTime time;
    ModuleRig rig;
    SimulatedMemories memories;
    QMidiUtils link;
    bool attached = false;

private:
    QMidiUtils *m_previousLink;
};

#endif // MEMORYRIG_H
