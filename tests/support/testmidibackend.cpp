/*
 * Replaces the MIDI library with ports held in memory, so that code using the backend interfaces
 * runs without MIDI hardware. The backend and its port objects share one state: a send is
 * recorded, then queued for listening inputs or handed to the test's handler, and one delivery
 * thread takes queued messages to the input callbacks. Where both locks are needed, the delivery
 * lock is taken before the state lock, and callbacks run without the state lock. Messages that
 * answer a module command carry its number through the queue, so that a reply wait can be held
 * open while the answer is on its way.
 */
#include "testmidibackend.h"

#include <RtMidi.h>

#include <QDebug>
#include <QObject>

#include "linkclock.h"
#include "simulatedmodule.h"

#include <condition_variable>
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {
class TestInPort;
class TestOutPort;
} // namespace

// Shared by the backend and every port it creates, so a port that outlives the backend still finds
// valid state. Port objects hold just an id into the maps below.
struct TestMidiBackend::Private
{
    // Guards every member below except the delivery thread's own lock.
    mutable std::mutex mutex;
    // Held while a callback runs, so that closing or destroying an input
    // waits for a delivery in progress and never races with it.
    std::recursive_mutex deliveryMutex;
    // Serves two kinds of waiters, both using mutex: the delivery thread waits for work or the
    // stop, and waitDelivered() waits for the queue to run dry.
    std::condition_variable queueChanged;

    struct Source
    {
        QString name;
        quint64 virtualOwner = 0; // output port that made it, 0 = added by the test
    };
    struct Destination
    {
        QString name;
        quint64 virtualOwner = 0; // input port that made it, 0 = added by the test
    };
    std::vector<Source> sources;
    std::vector<Destination> destinations;

    struct In
    {
        InputState state;
        MidiInBackend::Callback callback = nullptr;
        void *userData = nullptr;
    };
    struct Out
    {
        OutputState state;
    };
    std::map<quint64, In> ins;
    std::map<quint64, Out> outs;
    // Inputs and outputs draw from one counter. It starts at 1 because 0 as an owner means a port
    // added by the test.
    quint64 nextId = 1;

    std::set<QString> failingOpens;
    bool serviceAlive = true;
    SendFailure sendFailure = SendFailure::None;
    QList<Sent> sent;
    std::function<void(const QString &, const Bytes &)> sendHandler;

    struct Delivery
    {
        quint64 input;
        Bytes bytes;
        double deltatime;
        // Number of the module command this message answers; 0 for others.
        quint64 answerTo = 0;
    };
    std::deque<Delivery> queue;
    // Set under the same lock that takes the message off the queue, so there is no moment at which
    // a message in progress looks delivered.
    bool delivering = false;
    quint64 deliveringAnswerTo = 0;
    // Deliveries whose mark has not yet been taken on the context's thread;
    // the context is cleared (under mutex) before it goes.
    int handedOn = 0;
    // The answers among them, by command number.
    std::multiset<quint64> answersHandedOn;
    QObject *context = nullptr;
    bool stopping = false;
    std::thread thread;

    Private()
    {
        // Started in the constructor body, when all members are initialised, since run() uses them
        // at once.
        thread = std::thread([this] { run(); });
    }

    // Lets a callback in progress finish and leaves the rest of the queue undelivered. Call it
    // without mutex held, since the thread needs it to get out, and not from the delivery thread,
    // which cannot join itself. A second call finds nothing to join.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        queueChanged.notify_all();
        if (thread.joinable())
            thread.join();
    }

    // Applies the input's ignore settings by the first byte alone: F0 is system exclusive, F1 and
    // F8 are time code and clock, FE is active sensing. An empty message passes.
    static bool dropped(const In &in, const Bytes &bytes)
    {
        if (bytes.empty())
            return false;
        switch (bytes[0]) {
        case 0xF0:
            return in.state.ignoreSysex;
        case 0xF1:
        case 0xF8:
            return in.state.ignoreTime;
        case 0xFE:
            return in.state.ignoreSense;
        default:
            return false;
        }
    }

    // Calls the input's callback as the library's thread would. Needs
    // deliveryMutex held and mutex not held.
    void deliver(quint64 input, const Bytes &bytes, double deltatime)
    {
        MidiInBackend::Callback callback = nullptr;
        void *userData = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = ins.find(input);
            // The input is looked up when its message's turn comes, not when it is queued. If it
            // was destroyed, closed or left without a callback in between, the message is dropped
            // silently.
            if (it == ins.end() || !it->second.callback)
                return;
            const In &in = it->second;
            if (!(in.state.open || in.state.isVirtual) || dropped(in, bytes))
                return;
            callback = in.callback;
            userData = in.userData;
        }
        // With mutex released, the callback is free to call ports and the backend, which lock it
        // themselves. The recursive delivery lock also lets it close its own input.
        Bytes message = bytes; // the callback gets the library's own buffer
        callback(deltatime, &message, userData);
    }

    void run()
    {
        for (;;) {
            // Left unlocked until mutex is released below. Closing an input takes the delivery
            // lock first and mutex second, so taking them the other way round here could deadlock.
            std::unique_lock<std::recursive_mutex> deliveryLock(deliveryMutex, std::defer_lock);
            Delivery next;
            {
                std::unique_lock<std::mutex> lock(mutex);
                queueChanged.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping)
                    return;
                next = std::move(queue.front());
                queue.pop_front();
                delivering = true;
                deliveringAnswerTo = next.answerTo;
            }
            // An input can be closed between the unlock above and this lock; deliver() then finds
            // it closed and drops the message.
            deliveryLock.lock();
            deliver(next.input, next.bytes, next.deltatime);
            deliveryLock.unlock();
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The end of the delivery and the new mark are recorded under one lock, so
                // inFlight() and answerOnItsWay() see no gap between the two stages.
                delivering = false;
                deliveringAnswerTo = 0;
                // What the callback posted to the receiving thread is taken
                // there before this mark, posted after it.
                if (context) {
                    ++handedOn;
                    const quint64 answerTo = next.answerTo;
                    if (answerTo)
                        answersHandedOn.insert(answerTo);
                    // The mark runs when the context's thread processes its events, so the message
                    // counts as in flight until then. Posting under mutex keeps the destructor
                    // from clearing the context halfway through.
                    QMetaObject::invokeMethod(
                        context,
                        [this, answerTo] {
                            std::lock_guard<std::mutex> markLock(mutex);
                            --handedOn;
                            // Erases one entry by iterator. Erasing by value would remove the
                            // marks of all messages with this number, and one answer can consist
                            // of several.
                            if (answerTo)
                                answersHandedOn.erase(answersHandedOn.find(answerTo));
                        },
                        Qt::QueuedConnection);
                }
            }
            queueChanged.notify_all();
        }
    }

    // Inputs connected to a source; needs mutex.
    std::vector<quint64> listeners(const QString &source) const
    {
        // Connections are matched by name. Virtual inputs are not found here unless they also
        // opened a source; messages reach them through their owner id.
        std::vector<quint64> result;
        if (!serviceAlive)
            return result;
        for (const auto &entry : ins) {
            if (entry.second.state.open && entry.second.state.connectedTo == source)
                result.push_back(entry.first);
        }
        return result;
    }

    // Needs mutex.
    void enqueue(const std::vector<quint64> &inputs, const Bytes &bytes, double deltatime, quint64 answerTo = 0)
    {
        if (stopping || !serviceAlive)
            return;
        // Each input gets its own queue entry, so one listener can drop or lose a message without
        // affecting the others.
        for (quint64 input : inputs)
            queue.push_back({ input, bytes, deltatime, answerTo });
    }

    // Needs mutex.
    bool answerOnItsWay(quint64 command) const
    {
        // Checks the stages of a message's way: in its callback, handed on to the receiving
        // thread, or still queued. The command number must not be 0, which marks ordinary messages
        // and would match them.
        if (delivering && deliveringAnswerTo == command)
            return true;
        if (answersHandedOn.count(command))
            return true;
        return std::any_of(queue.begin(), queue.end(),
                           [command](const Delivery &d) { return d.answerTo == command; });
    }

    // Needs mutex: drops the connections made to a port that goes away.
    void disconnectFrom(const QString &name, bool inputs)
    {
        // True when a source goes away, which cuts off inputs; false when a destination goes away,
        // which cuts off outputs. The port's own name and its virtual side stay.
        if (inputs) {
            for (auto &entry : ins) {
                if (entry.second.state.open && entry.second.state.connectedTo == name) {
                    entry.second.state.open = false;
                    entry.second.state.connectedTo.clear();
                }
            }
        } else {
            for (auto &entry : outs) {
                if (entry.second.state.open && entry.second.state.connectedTo == name) {
                    entry.second.state.open = false;
                    entry.second.state.connectedTo.clear();
                }
            }
        }
    }

    // Needs mutex: removes the virtual port a port made.
    void removeVirtual(quint64 owner, bool input)
    {
        // The flag tells what the owner is. A virtual input is listed among the destinations, so
        // its removal disconnects outputs; a virtual output is a source, and its removal
        // disconnects inputs.
        if (input) {
            for (auto it = destinations.begin(); it != destinations.end(); ++it) {
                if (it->virtualOwner == owner) {
                    // Disconnecting comes first because the name is a reference into the entry
                    // that is erased next.
                    disconnectFrom(it->name, false);
                    destinations.erase(it);
                    break;
                }
            }
        } else {
            for (auto it = sources.begin(); it != sources.end(); ++it) {
                if (it->virtualOwner == owner) {
                    disconnectFrom(it->name, true);
                    sources.erase(it);
                    break;
                }
            }
        }
    }
};

namespace {

using Private = TestMidiBackend::Private;

// Marked as not returning so that a switch case ending in this call does not count as falling
// through to the next one.
[[noreturn]] void throwError(const std::string &text, RtMidiError::Type type)
{
    throw RtMidiError(text, type);
}

// A handle on one entry of the shared input map. Actions that must not overlap a callback take the
// delivery lock before mutex.
class TestInPort : public MidiInBackend
{
public:
    TestInPort(std::shared_ptr<Private> d, quint64 id)
        : d(std::move(d)), id(id)
    {
    }

    ~TestInPort() override
    {
        // Waits for a running callback, so its user data can be released once the destructor
        // returns. Queued messages for this id find no entry later and are dropped.
        std::lock_guard<std::recursive_mutex> deliveryLock(d->deliveryMutex);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->removeVirtual(id, true);
        d->ins.erase(id);
    }

    std::string apiName() const override { return "test"; }

    unsigned int getPortCount() override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        return d->serviceAlive ? static_cast<unsigned int>(d->sources.size()) : 0;
    }

    std::string getPortName(unsigned int portNumber) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // The list can shrink between counting the ports and asking for a name, so a number out of
        // range gives an empty name instead of an exception.
        if (!d->serviceAlive || portNumber >= d->sources.size())
            return std::string();
        return d->sources[portNumber].name.toStdString();
    }

    void openPort(unsigned int portNumber, const std::string &portName) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        Private::In &in = d->ins[id];
        // A second open keeps the existing connection and does not throw. This test comes before
        // the checks that can fail.
        if (in.state.open) {
            qDebug() << "TestMidiBackend: input already open";
            return;
        }
        if (!d->serviceAlive)
            throwError("TestMidiBackend: the MIDI service does not answer", RtMidiError::DRIVER_ERROR);
        if (portNumber >= d->sources.size())
            throwError("TestMidiBackend: invalid input port number", RtMidiError::INVALID_PARAMETER);
        const QString source = d->sources[portNumber].name;
        // All checks come before the first change, so an open that throws leaves the input closed
        // and a later attempt starts afresh.
        if (d->failingOpens.count(source))
            throwError("TestMidiBackend: cannot open input " + source.toStdString(), RtMidiError::DRIVER_ERROR);
        in.state.open = true;
        // The name is stored rather than the number, because numbers shift when a port before this
        // one is removed.
        in.state.connectedTo = source;
        in.state.portName = QString::fromStdString(portName);
    }

    void openVirtualPort(const std::string &portName) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        Private::In &in = d->ins[id];
        const QString name = QString::fromStdString(portName);
        if (d->failingOpens.count(name))
            throwError("TestMidiBackend: cannot create virtual input " + portName, RtMidiError::DRIVER_ERROR);
        if (in.state.isVirtual)
            return;
        in.state.isVirtual = true;
        in.state.portName = name;
        // What is an input here appears to other programs as a place to send to, hence the
        // destination list. The id lets sendMessage() queue straight to this input.
        d->destinations.push_back({ name, id });
    }

    void closePort() override
    {
        // Once this returns, no callback of this input is running on another thread. Messages
        // still queued are dropped in their turn unless the port is open again by then.
        std::lock_guard<std::recursive_mutex> deliveryLock(d->deliveryMutex);
        std::lock_guard<std::mutex> lock(d->mutex);
        Private::In &in = d->ins[id];
        in.state.open = false;
        in.state.connectedTo.clear();
        if (in.state.isVirtual) {
            in.state.isVirtual = false;
            d->removeVirtual(id, true);
        }
    }

    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        auto it = d->ins.find(id);
        // Tells about a connection made with openPort(); a port that is only virtual counts as not
        // open.
        return it != d->ins.end() && it->second.state.open;
    }

    bool connectionAlive() override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        auto it = d->ins.find(id);
        // Unlike isPortOpen(), this notices a dead service: setServiceAlive(false) leaves the open
        // flags set, as a program would not be told of the loss.
        if (!d->serviceAlive || it == d->ins.end() || !it->second.state.open)
            return false;
        for (const auto &source : d->sources) {
            if (source.name == it->second.state.connectedTo)
                return true;
        }
        return false;
    }

    void setCallback(Callback callback, void *userData) override
    {
        // Callback and user data change together between two deliveries, so the old user data is
        // no longer used by another thread when this returns.
        std::lock_guard<std::recursive_mutex> deliveryLock(d->deliveryMutex);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->ins[id].callback = callback;
        d->ins[id].userData = userData;
    }

    void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        InputState &state = d->ins[id].state;
        // The settings are read at delivery, so a change also affects messages that are already
        // queued.
        state.ignoreSysex = midiSysex;
        state.ignoreTime = midiTime;
        state.ignoreSense = midiSense;
    }

    void setBufferSize(unsigned int size, unsigned int count) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Buffer settings have no effect on delivery here; they are kept for inputs() to report.
        d->ins[id].state.bufferSize = size;
        d->ins[id].state.bufferCount = count;
    }

private:
    using InputState = TestMidiBackend::InputState;
    std::shared_ptr<Private> d;
    quint64 id;
};

// A handle on one entry of the shared output map. It has no callback to wait for, so mutex is
// enough in all its methods.
class TestOutPort : public MidiOutBackend
{
public:
    TestOutPort(std::shared_ptr<Private> d, quint64 id)
        : d(std::move(d)), id(id)
    {
    }

    ~TestOutPort() override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->removeVirtual(id, false);
        d->outs.erase(id);
    }

    std::string apiName() const override { return "test"; }

    unsigned int getPortCount() override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        return d->serviceAlive ? static_cast<unsigned int>(d->destinations.size()) : 0;
    }

    std::string getPortName(unsigned int portNumber) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->serviceAlive || portNumber >= d->destinations.size())
            return std::string();
        return d->destinations[portNumber].name.toStdString();
    }

    void openPort(unsigned int portNumber, const std::string &portName) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        Private::Out &out = d->outs[id];
        if (out.state.open) {
            qDebug() << "TestMidiBackend: output already open";
            return;
        }
        if (!d->serviceAlive)
            throwError("TestMidiBackend: the MIDI service does not answer", RtMidiError::DRIVER_ERROR);
        if (portNumber >= d->destinations.size())
            throwError("TestMidiBackend: invalid output port number", RtMidiError::INVALID_PARAMETER);
        const QString destination = d->destinations[portNumber].name;
        if (d->failingOpens.count(destination))
            throwError("TestMidiBackend: cannot open output " + destination.toStdString(), RtMidiError::DRIVER_ERROR);
        // As with inputs, nothing is changed until every check has passed, and the destination is
        // remembered by name.
        out.state.open = true;
        out.state.connectedTo = destination;
        out.state.portName = QString::fromStdString(portName);
    }

    void openVirtualPort(const std::string &portName) override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        Private::Out &out = d->outs[id];
        const QString name = QString::fromStdString(portName);
        if (d->failingOpens.count(name))
            throwError("TestMidiBackend: cannot create virtual output " + portName, RtMidiError::DRIVER_ERROR);
        if (out.state.isVirtual)
            return;
        out.state.isVirtual = true;
        out.state.portName = name;
        // A virtual output is listed as a source that inputs can open. Closing or destroying the
        // output removes it and disconnects those inputs.
        d->sources.push_back({ name, id });
    }

    void closePort() override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        Private::Out &out = d->outs[id];
        out.state.open = false;
        out.state.connectedTo.clear();
        if (out.state.isVirtual) {
            out.state.isVirtual = false;
            d->removeVirtual(id, false);
        }
    }

    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        auto it = d->outs.find(id);
        return it != d->outs.end() && it->second.state.open;
    }

    bool connectionAlive() override
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        auto it = d->outs.find(id);
        if (!d->serviceAlive || it == d->outs.end() || !it->second.state.open)
            return false;
        for (const auto &destination : d->destinations) {
            if (destination.name == it->second.state.connectedTo)
                return true;
        }
        return false;
    }

    void sendMessage(const std::vector<unsigned char> *message) override
    {
        std::function<void(const QString &, const Bytes &)> handler;
        QString handlerPort;
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            // A scripted failure is thrown before anything is recorded or queued, so a failed send
            // does not appear in sentMessages(). The lock is released as the exception leaves.
            switch (d->sendFailure) {
            case SendFailure::None:
                break;
            case SendFailure::RtMidi:
                throwError("send failed", RtMidiError::DRIVER_ERROR);
            case SendFailure::Standard:
                throw std::runtime_error("send failed");
            case SendFailure::Unknown:
                // An int is no std::exception, so it reaches just those handlers that catch
                // everything.
                throw 1;
            }
            const Private::Out &out = d->outs[id];
            if (!d->serviceAlive) {
                // A send into a service that went away goes nowhere.
            } else if (out.state.isVirtual) {
                // A virtual output is recorded under its own name and goes to each input listening
                // to it. This branch wins if the port is also connected to a destination.
                d->sent.append({ out.state.portName, *message });
                d->enqueue(d->listeners(out.state.portName), *message, 0.0);
            } else if (out.state.open) {
                // A connected output is recorded under the destination's name, which is the name
                // to pass to sent().
                d->sent.append({ out.state.connectedTo, *message });
                quint64 owner = 0;
                for (const auto &destination : d->destinations) {
                    if (destination.name == out.state.connectedTo)
                        owner = destination.virtualOwner;
                }
                // A destination made by a virtual input gets the message through the delivery
                // thread, and the send handler is not called. Other destinations go to the
                // handler, if one is set.
                if (owner)
                    d->enqueue({ owner }, *message, 0.0);
                else if (d->sendHandler) {
                    // Copied under the lock and called after it is released, because the handler
                    // may call inject() or other methods that lock mutex, which is not recursive.
                    // The handler runs on the sender's thread, before sendMessage() returns.
                    handler = d->sendHandler;
                    handlerPort = out.state.connectedTo;
                }
            }
        }
        d->queueChanged.notify_all();
        if (handler)
            handler(handlerPort, *message);
    }

private:
    using Bytes = TestMidiBackend::Bytes;
    using SendFailure = TestMidiBackend::SendFailure;
    std::shared_ptr<Private> d;
    quint64 id;
};

} // namespace

// The context object belongs to the thread that creates the backend. Delivery marks are taken
// there, so that thread must process events for inFlight() to become false after a delivery.
TestMidiBackend::TestMidiBackend()
    : d(std::make_shared<Private>())
    , context(std::make_unique<QObject>())
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->context = context.get();
    }
    // What was installed before is kept and put back on destruction, so nested backends must be
    // destroyed in reverse order.
    replaced = MidiBackend::install(this);
    replacedHold = LinkClock::replyHold();
    // The function keeps a pointer to this backend, so the destructor must take it out before
    // anything else goes.
    LinkClock::setReplyHold([this](int ms) {
        const quint64 command = SimulatedModule::lastCommand();
        // An answer is either still waiting for its delay in the module or already travelling
        // through this backend, and the wait is held for both. Without a command there is nothing
        // to wait for, and number 0 would match ordinary messages.
        return command != 0 && (answerInFlight(command) || SimulatedModule::anyAnswerDueWithin(ms));
    });
}

TestMidiBackend::~TestMidiBackend()
{
    // The global hooks go first, as both refer to this object. After that the thread is stopped,
    // and only then is the context cleared and destroyed.
    LinkClock::setReplyHold(replacedHold);
    MidiBackend::install(replaced);
    d->stop();
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->context = nullptr;
    }
    // Qt discards events posted to an object that is destroyed, so marks not yet taken never run.
    context.reset();
    // Ports may outlive the backend; from here on isPortOpen() returns false for them.
    std::lock_guard<std::mutex> lock(d->mutex);
    for (auto &entry : d->ins)
        entry.second.state.open = false;
    for (auto &entry : d->outs)
        entry.second.state.open = false;
}

std::unique_ptr<MidiInBackend> TestMidiBackend::createInput(const std::string &clientName, unsigned int queueSizeLimit)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const quint64 id = d->nextId++;
    // The entry is made before the port object, whose methods look it up by id.
    Private::In &in = d->ins[id];
    in.state.clientName = QString::fromStdString(clientName);
    in.state.queueSizeLimit = queueSizeLimit;
    return std::make_unique<TestInPort>(d, id);
}

std::unique_ptr<MidiOutBackend> TestMidiBackend::createOutput(const std::string &clientName)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const quint64 id = d->nextId++;
    d->outs[id].state.clientName = QString::fromStdString(clientName);
    return std::make_unique<TestOutPort>(d, id);
}

void TestMidiBackend::addInputPort(const QString &name)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Names are not checked for duplicates. Owner 0 marks the port as one that removeInputPort()
    // may remove.
    d->sources.push_back({ name, 0 });
}

void TestMidiBackend::addOutputPort(const QString &name)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->destinations.push_back({ name, 0 });
}

void TestMidiBackend::removeInputPort(const QString &name)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    for (auto it = d->sources.begin(); it != d->sources.end(); ++it) {
        // Virtual ports of the same name are left alone; they go with the port that made them. One
        // call removes one port, and an unknown name does nothing.
        if (it->name == name && it->virtualOwner == 0) {
            d->sources.erase(it);
            d->disconnectFrom(name, true);
            return;
        }
    }
}

void TestMidiBackend::removeOutputPort(const QString &name)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    for (auto it = d->destinations.begin(); it != d->destinations.end(); ++it) {
        if (it->name == name && it->virtualOwner == 0) {
            d->destinations.erase(it);
            d->disconnectFrom(name, false);
            return;
        }
    }
}

QStringList TestMidiBackend::inputPortNames() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QStringList names;
    for (const auto &source : d->sources)
        names << source.name;
    return names;
}

QStringList TestMidiBackend::outputPortNames() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QStringList names;
    for (const auto &destination : d->destinations)
        names << destination.name;
    return names;
}

void TestMidiBackend::setServiceAlive(bool alive)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Just the change from dead to alive drops connections, so programs must open their ports
    // again. Setting an already living service alive changes nothing.
    if (alive && !d->serviceAlive) {
        // A fresh service knows none of the old connections.
        for (auto &entry : d->ins) {
            entry.second.state.open = false;
            entry.second.state.connectedTo.clear();
        }
        for (auto &entry : d->outs) {
            entry.second.state.open = false;
            entry.second.state.connectedTo.clear();
        }
    }
    // Undelivered messages are lost with the service, while a callback that is already running
    // finishes.
    if (!alive)
        d->queue.clear();
    d->serviceAlive = alive;
}

void TestMidiBackend::setOpenFails(const QString &portName, bool fails)
{
    // The name applies to inputs and outputs, real and virtual. It is checked when a port is
    // opened, so ports already open stay open.
    std::lock_guard<std::mutex> lock(d->mutex);
    if (fails)
        d->failingOpens.insert(portName);
    else
        d->failingOpens.erase(portName);
}

void TestMidiBackend::setSendFailure(SendFailure failure)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Stays in force for every send on every output until it is set back to None.
    d->sendFailure = failure;
}

QList<TestMidiBackend::Sent> TestMidiBackend::sentMessages() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sent;
}

QList<TestMidiBackend::Bytes> TestMidiBackend::sent(const QString &port) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QList<Bytes> result;
    for (const Sent &message : d->sent) {
        if (message.port == port)
            result.append(message.bytes);
    }
    return result;
}

void TestMidiBackend::clearSent()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->sent.clear();
}

void TestMidiBackend::setSendHandler(std::function<void(const QString &, const Bytes &)> handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A send that has already copied the old handler can still call it once after this returns.
    d->sendHandler = std::move(handler);
}

bool TestMidiBackend::inject(const QString &port, const Bytes &bytes, double deltatime)
{
    bool any = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        const std::vector<quint64> inputs = d->listeners(port);
        // Tells whether an input was listening, not whether its callback got the message: that
        // input may ignore the type or close before delivery.
        any = !inputs.empty() && !d->stopping;
        // When a module's sink calls this while the module sends an answer, the messages are
        // marked with the command's number; otherwise the mark is 0. The number is read on the
        // calling thread, so the sink must call directly.
        d->enqueue(inputs, bytes, deltatime, SimulatedModule::answerBeingSent());
    }
    d->queueChanged.notify_all();
    return any;
}

// Runs the callbacks on the caller's thread and returns when they are done. These messages skip
// the queue, so inFlight() does not count them.
bool TestMidiBackend::injectHere(const QString &port, const Bytes &bytes, double deltatime)
{
    // What was queued before goes first, as on one port of the library.
    if (std::this_thread::get_id() != d->thread.get_id())
        waitDelivered();
    // Taken after the wait above, because the delivery thread needs this lock to empty the queue.
    // On the delivery thread itself that wait is skipped, as it would be waiting for its own
    // callback to end.
    std::lock_guard<std::recursive_mutex> deliveryLock(d->deliveryMutex);
    std::vector<quint64> inputs;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        inputs = d->listeners(port);
    }
    // Runs without mutex, which deliver() takes itself. Each input is checked again there, so one
    // closed by an earlier callback in this loop is passed over.
    for (quint64 input : inputs)
        d->deliver(input, bytes, deltatime);
    return !inputs.empty();
}

bool TestMidiBackend::inFlight() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Also counts messages whose callback has returned but whose mark the context's thread has not
    // taken, so it can be true right after waitDelivered().
    return !d->queue.empty() || d->delivering || d->handedOn > 0;
}

bool TestMidiBackend::answerInFlight(quint64 command) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->answerOnItsWay(command);
}

void TestMidiBackend::waitDelivered()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    // Does not wait for posted marks, since the caller may be the very thread that has to take
    // them. It must not be called from a callback on the delivery thread, and it returns early
    // when the backend is stopping.
    d->queueChanged.wait(lock, [this] { return d->stopping || (d->queue.empty() && !d->delivering); });
}

QList<TestMidiBackend::InputState> TestMidiBackend::inputs() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A copy in order of creation, because the map is sorted by id and ids only grow. Destroyed
    // inputs are no longer in it.
    QList<InputState> result;
    for (const auto &entry : d->ins)
        result.append(entry.second.state);
    return result;
}

QList<TestMidiBackend::OutputState> TestMidiBackend::outputs() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QList<OutputState> result;
    for (const auto &entry : d->outs)
        result.append(entry.second.state);
    return result;
}
