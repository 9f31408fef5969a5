#include "rtmidibackend.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

#ifdef ZOR_HAVE_JACK
#include <jack/jack.h>
#endif

namespace {

// Makes the library object with the preferred API; when the library throws,
// tries the other compiled APIs in turn. Null when none can be used.
template <class Port, class... Args>
std::unique_ptr<Port> makePort(RtMidi::Api preferred, bool fallBack, const Args &...args)
{
    try {
        return std::make_unique<Port>(preferred, args...);
    } catch (const RtMidiError &error) {
        qDebug() << "MIDI:" << QString::fromStdString(error.getMessage());
    }

    std::vector<RtMidi::Api> apis;
    if (fallBack)
        RtMidi::getCompiledApi(apis);
    for (RtMidi::Api api : apis) {
        if (api == preferred || api == RtMidi::RTMIDI_DUMMY)
            continue;
        try {
            auto port = std::make_unique<Port>(api, args...);
            qDebug() << "MIDI: using" << QString::fromStdString(RtMidi::getApiName(api));
            return port;
        } catch (const RtMidiError &error) {
            qDebug() << "MIDI:" << QString::fromStdString(error.getMessage());
        }
    }
    qDebug() << "MIDI: no MIDI service available";
    return nullptr;
}

// JACK takes a new connection into the graph its clients run on at the start
// of a later cycle, not when the connection call returns: a message handed
// to the port before then goes nowhere. On a busy machine that window is long
// enough to swallow the first command after a connection (the module's
// identification). So after connecting, wait (bounded) until the running
// graph shows `target` connected to a port named `ownPort`.
void awaitJackConnection(const std::string &target, const std::string &ownPort)
{
#ifdef ZOR_HAVE_JACK
    jack_status_t status;
    jack_client_t *client = jack_client_open("zor-connection", JackNoStartServer, &status);
    if (!client)
        return;
    const std::string suffix = ":" + ownPort;
    auto connected = [&] {
        jack_port_t *port = jack_port_by_name(client, target.c_str());
        if (!port)
            return true; // nothing to wait for
        const char **names = jack_port_get_all_connections(client, port);
        bool found = false;
        for (const char **n = names; n && *n && !found; ++n) {
            const std::string name(*n);
            found = name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        }
        if (names)
            jack_free(names);
        return found;
    };
    QDeadlineTimer deadline(5000);
    while (!connected() && !deadline.hasExpired())
        QThread::msleep(2);
    jack_client_close(client);
#else
    (void)target;
    (void)ownPort;
#endif
}

[[noreturn]] void throwNoService()
{
    throw RtMidiError("no MIDI service available", RtMidiError::NO_DEVICES_FOUND);
}

// The operations both directions share. With no library object (no MIDI
// service) there are no ports and every open fails.
template <class Base, class Port>
class RtPort : public Base
{
public:
    explicit RtPort(std::unique_ptr<Port> port)
        : m_port(std::move(port))
    {
    }

    std::string apiName() const override
    {
        return m_port ? RtMidi::getApiName(m_port->getCurrentApi()) : std::string("none");
    }

    unsigned int getPortCount() override
    {
        return m_port ? m_port->getPortCount() : 0;
    }

    std::string getPortName(unsigned int portNumber) override
    {
        if (!m_port || portNumber >= m_port->getPortCount())
            return std::string();
        return m_port->getPortName(portNumber);
    }

    void openPort(unsigned int portNumber, const std::string &portName) override
    {
        if (!m_port)
            throwNoService();
        m_port->openPort(portNumber, portName);
        if (m_port->getCurrentApi() == RtMidi::UNIX_JACK)
            awaitJackConnection(m_port->getPortName(portNumber), portName);
    }

    void openVirtualPort(const std::string &portName) override
    {
        if (!m_port)
            throwNoService();
        m_port->openVirtualPort(portName);
    }

    void closePort() override
    {
        if (m_port)
            m_port->closePort();
    }

    bool isPortOpen() const override
    {
        return m_port && m_port->isPortOpen();
    }

protected:
    std::unique_ptr<Port> m_port;
};

class RtInPort : public RtPort<MidiInBackend, RtMidiIn>
{
public:
    using RtPort::RtPort;

    void setCallback(Callback callback, void *userData) override
    {
        if (m_port)
            m_port->setCallback(callback, userData);
    }

    void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override
    {
        if (m_port)
            m_port->ignoreTypes(midiSysex, midiTime, midiSense);
    }

    void setBufferSize(unsigned int size, unsigned int count) override
    {
        if (m_port)
            m_port->setBufferSize(size, count);
    }
};

class RtOutPort : public RtPort<MidiOutBackend, RtMidiOut>
{
public:
    using RtPort::RtPort;

    void sendMessage(const std::vector<unsigned char> *message) override
    {
        if (!m_port)
            throwNoService();
        if (message->empty()) {
            m_port->sendMessage(message); // the library reports it
            return;
        }
        if (m_port->getCurrentApi() != RtMidi::UNIX_JACK || message->size() <= RtMidiBackend::JackSysexPiece) {
            m_port->sendMessage(message);
            return;
        }
        // JACK takes at most 16,379 bytes per send and drops anything longer
        // without a word; the receiving side joins the pieces again.
        for (const std::vector<unsigned char> &piece : RtMidiBackend::splitSysex(*message))
            m_port->sendMessage(&piece);
    }
};

} // namespace

RtMidiBackend::RtMidiBackend(RtMidi::Api preferredApi, bool fallBack)
    : m_preferredApi(preferredApi),
      m_fallBack(fallBack)
{
}

std::unique_ptr<MidiInBackend> RtMidiBackend::createInput(const std::string &clientName, unsigned int queueSizeLimit)
{
    return std::make_unique<RtInPort>(makePort<RtMidiIn>(m_preferredApi, m_fallBack, clientName, queueSizeLimit));
}

std::unique_ptr<MidiOutBackend> RtMidiBackend::createOutput(const std::string &clientName)
{
    return std::make_unique<RtOutPort>(makePort<RtMidiOut>(m_preferredApi, m_fallBack, clientName));
}

RtMidiBackend *RtMidiBackend::defaultBackend()
{
    static RtMidiBackend backend;
    return &backend;
}

std::vector<std::vector<unsigned char>> RtMidiBackend::splitSysex(const std::vector<unsigned char> &message,
                                                                  std::size_t maxPiece)
{
    std::vector<std::vector<unsigned char>> pieces;
    if (message.empty() || message.front() != 0xF0 || maxPiece == 0 || message.size() <= maxPiece) {
        pieces.push_back(message);
        return pieces;
    }
    for (std::size_t offset = 0; offset < message.size(); offset += maxPiece) {
        const std::size_t end = std::min(message.size(), offset + maxPiece);
        pieces.emplace_back(message.begin() + offset, message.begin() + end);
    }
    return pieces;
}
