/*
 * Builds a connected link by running members in a fixed order: the memories install their handlers
 * in the simulated module, the link attaches, and the identification block and link pointer go
 * into the globals. Both override methods then replace one code's handler with a wrapper that
 * counts commands and still reaches the memories.
 */
#include "memoryrig.h"

#include <cstring>
#include <memory>

#include "moduleinfo.h"

MemoryRig::MemoryRig(uint16_t packetSize, int divisor, const SimulatedMemories::Layout &layout)
    : time(divisor)
    , memories(layout, packetSize)
    , m_previousLink(gMidiUtils)
{
    // The handlers go in before the link attaches, so any command sent while attaching already
    // meets the memories.
    memories.install(rig.module());
    attached = rig.attach(link);
    identify();
    gMidiUtils = &link;
}

MemoryRig::~MemoryRig()
{
    gMidiUtils = m_previousLink;
}

void MemoryRig::identify()
{
    const QByteArray info = memories.moduleInfo();
    Q_ASSERT(info.size() == int(sizeof(TModuleInfo)));
    std::memcpy(&gModuleInfo, info.constData(), sizeof(TModuleInfo));
}

void MemoryRig::answerAt(uint8_t code, int nth, const SimulatedModule::Answer &answer)
{
    // The counter is shared because copies of the handler must count together. With nth 2, the
    // first command reaches the memories, the second gets `answer`, the third reaches the memories
    // again.
    auto count = std::make_shared<int>(0);
    SimulatedMemories *m = &memories;
    rig.module().setHandler(code, [count, nth, answer, m](const SimulatedModule::Command &command) {
        ++*count;
        if (nth == 0 || *count == nth)
            return answer;
        const SimulatedMemories::Reply r = m->handle(command.code, command.payload);
        return SimulatedModule::Answer::status(r.code, r.data);
    });
}

void MemoryRig::changeAnswerAt(uint8_t code, int nth, std::function<void(SimulatedModule::Answer &)> change)
{
    auto count = std::make_shared<int>(0);
    SimulatedMemories *m = &memories;
    rig.module().setHandler(code, [count, nth, change, m](const SimulatedModule::Command &command) {
        // The memories act first, so their state has changed even when `change` turns the answer
        // into a failure.
        const SimulatedMemories::Reply r = m->handle(command.code, command.payload);
        SimulatedModule::Answer a = SimulatedModule::Answer::status(r.code, r.data);
        if (nth == 0 || ++*count == nth)
            change(a);
        return a;
    });
}

QList<int> MemoryRig::codes()
{
    QList<int> out;
    for (const SimulatedModule::Command &c : rig.module().commands())
        out.append(c.code);
    return out;
}
