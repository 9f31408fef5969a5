#include "rtmidibackend.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>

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

// A port of ours on JACK whose library object can be dropped.
class JackPort
{
public:
    virtual ~JackPort() = default;
    // Ends the library object (its client of a server that went away); the
    // port makes a new one when next used.
    virtual void retire() = 0;
};

// What the program knows of the JACK server under its ports.
//
// RtMidi keeps no eye on the server: once it has shut down, the library's
// clients still list the ports the server had, and report their own ports
// open. A client of our own, opened while a port of ours is open and never
// activated, takes JACK's notice of the shutdown.
//
// The library's clients of a server that went away must all be closed before
// the next client of the program is opened: opening one makes JACK clean up
// the clients still open from under their owners, and closing those later
// crashes. So every use of a port, and every new port, first retires the
// library objects of all ports when the server has gone.
class JackWatch
{
public:
    static JackWatch &instance()
    {
        static JackWatch watch;
        return watch;
    }

    void add(JackPort *port)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ports.insert(port);
    }
    void remove(JackPort *port)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ports.erase(port);
    }

    bool serverGone() const { return m_gone.load(); }

    // A port of ours has opened a connection (the server answers). True
    // when the watch is open and counts the port, which then calls detach()
    // once it closes. A watch that cannot open counts nothing, and is tried
    // again at the next attach.
    bool attach()
    {
#ifdef ZOR_HAVE_JACK
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_client) {
            jack_status_t status;
            m_client = jack_client_open("zor-watch", JackNoStartServer, &status);
            if (!m_client) {
                qDebug() << "MIDI: cannot watch the JACK server, status" << int(status);
                return false;
            }
            jack_on_info_shutdown(m_client, &JackWatch::onShutdown, this);
        }
        ++m_users;
        return true;
#else
        return false;
#endif
    }
    void detach()
    {
#ifdef ZOR_HAVE_JACK
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_users > 0 && --m_users == 0 && m_client) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
#endif
    }

    // Closes every client of a server that went away, ours included.
    void retireAll()
    {
        if (!m_gone.load())
            return;
        std::set<JackPort *> ports;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ports = m_ports;
        }
        qDebug() << "MIDI: the JACK server went away; its clients are closed";
        for (JackPort *port : ports)
            port->retire();
#ifdef ZOR_HAVE_JACK
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_client) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
        m_users = 0;
#endif
        m_gone = false;
    }

private:
#ifdef ZOR_HAVE_JACK
    static void onShutdown(jack_status_t, const char *reason, void *self)
    {
        // On JACK's own thread: only the flag.
        static_cast<JackWatch *>(self)->m_gone = true;
        (void)reason;
    }
    jack_client_t *m_client = nullptr;
#endif
    std::mutex m_mutex;
    std::set<JackPort *> m_ports;
    int m_users = 0;
    std::atomic<bool> m_gone{false};
};

// The operations both directions share. With no library object (no MIDI
// service) there are no ports and every open fails.
template <class Base, class Port>
class RtPort : public Base, public JackPort
{
public:
    using Make = std::function<std::unique_ptr<Port>()>;

    RtPort(std::unique_ptr<Port> port, Make make)
        : m_port(std::move(port))
        , m_make(std::move(make))
        , m_jack(m_port && m_port->getCurrentApi() == RtMidi::UNIX_JACK)
    {
        if (m_jack)
            JackWatch::instance().add(this);
    }

    ~RtPort() override
    {
        if (m_jack) {
            JackWatch::instance().remove(this);
            if (m_watched)
                JackWatch::instance().detach();
        }
    }

    std::string apiName() const override
    {
        if (m_jack)
            return RtMidi::getApiName(RtMidi::UNIX_JACK);
        return m_port ? RtMidi::getApiName(m_port->getCurrentApi()) : std::string("none");
    }

    unsigned int getPortCount() override
    {
        renew();
        return m_port ? m_port->getPortCount() : 0;
    }

    std::string getPortName(unsigned int portNumber) override
    {
        renew();
        if (!m_port || portNumber >= m_port->getPortCount())
            return std::string();
        return m_port->getPortName(portNumber);
    }

    void openPort(unsigned int portNumber, const std::string &portName) override
    {
        renew();
        if (!m_port)
            throwNoService();
        const std::string target = m_port->getPortName(portNumber);
        m_port->openPort(portNumber, portName);
        m_connectedTo = target;
        if (m_port->getCurrentApi() == RtMidi::UNIX_JACK) {
            if (!m_watched)
                m_watched = JackWatch::instance().attach();
            awaitJackConnection(target, portName);
        }
    }

    void openVirtualPort(const std::string &portName) override
    {
        renew();
        if (!m_port)
            throwNoService();
        m_port->openVirtualPort(portName);
    }

    void closePort() override
    {
        if (!m_port)
            return;
        m_port->closePort();
        m_connectedTo.clear();
        if (m_watched) {
            m_watched = false;
            JackWatch::instance().detach();
        }
        // Closed because the server went away: its clients go now, before
        // anything else in the program opens one.
        JackWatch::instance().retireAll();
    }

    bool isPortOpen() const override
    {
        return m_port && m_port->isPortOpen();
    }

    bool connectionAlive() override
    {
        if (!m_port || !m_port->isPortOpen())
            return false;
        // On a server that went away the list is the one it had.
        if (m_jack && JackWatch::instance().serverGone())
            return false;
        const unsigned int count = m_port->getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            if (m_port->getPortName(i) == m_connectedTo)
                return true;
        }
        return false;
    }

    void retire() override
    {
        // The library closes the port and its client; the watch is closed
        // by the caller.
        m_port.reset();
        m_connectedTo.clear();
        m_retired = true;
        m_watched = false;
    }

protected:
    // After a library object was retired: a new one, set up as the old.
    void renew()
    {
        JackWatch::instance().retireAll();
        if (!m_retired)
            return;
        m_retired = false;
        m_port = m_make();
        if (m_port)
            configure();
    }
    virtual void configure() {}

    std::unique_ptr<Port> m_port;
    Make m_make;
    bool m_jack = false;
    bool m_retired = false;
    // Counted by the watch (JackWatch::attach).
    bool m_watched = false;
    std::string m_connectedTo;
};

class RtInPort : public RtPort<MidiInBackend, RtMidiIn>
{
public:
    using RtPort::RtPort;

    void setCallback(Callback callback, void *userData) override
    {
        m_callback = callback;
        m_userData = userData;
        if (m_port)
            m_port->setCallback(callback, userData);
    }

    void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override
    {
        m_ignore = {midiSysex, midiTime, midiSense};
        if (m_port)
            m_port->ignoreTypes(midiSysex, midiTime, midiSense);
    }

    void setBufferSize(unsigned int size, unsigned int count) override
    {
        m_bufferSize = size;
        m_bufferCount = count;
        if (m_port)
            m_port->setBufferSize(size, count);
    }

private:
    void configure() override
    {
        if (m_bufferSize)
            m_port->setBufferSize(m_bufferSize, m_bufferCount);
        m_port->ignoreTypes(m_ignore[0], m_ignore[1], m_ignore[2]);
        if (m_callback)
            m_port->setCallback(m_callback, m_userData);
    }

    Callback m_callback = nullptr;
    void *m_userData = nullptr;
    std::array<bool, 3> m_ignore{{true, true, true}};
    unsigned int m_bufferSize = 0;
    unsigned int m_bufferCount = 0;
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
    JackWatch::instance().retireAll();
    auto port = makePort<RtMidiIn>(m_preferredApi, m_fallBack, clientName, queueSizeLimit);
    // A library object made anew keeps to the API the first one found.
    const RtMidi::Api api = port ? port->getCurrentApi() : m_preferredApi;
    return std::make_unique<RtInPort>(std::move(port), [api, clientName, queueSizeLimit] {
        return makePort<RtMidiIn>(api, false, clientName, queueSizeLimit);
    });
}

std::unique_ptr<MidiOutBackend> RtMidiBackend::createOutput(const std::string &clientName)
{
    JackWatch::instance().retireAll();
    auto port = makePort<RtMidiOut>(m_preferredApi, m_fallBack, clientName);
    const RtMidi::Api api = port ? port->getCurrentApi() : m_preferredApi;
    return std::make_unique<RtOutPort>(std::move(port), [api, clientName] {
        return makePort<RtMidiOut>(api, false, clientName);
    });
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
