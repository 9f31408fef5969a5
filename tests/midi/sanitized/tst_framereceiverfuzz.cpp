// A bounded, seeded run of random and damaged input through the frame
// receiver. This executable is built with the address and undefined-behaviour
// sanitizers: any read or write outside the reply members stops it.
//
// Each input is also decoded by a deliberately plain model of the frame
// rules below, and the receiver must report exactly the frames the model
// accepts, with their bytes, and leave the header members as the model says.
//
// Replay a failure with ZOR_FUZZ_SEED=<seed printed in the failure>.

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "midiframe.h"

using Bytes = std::vector<uint8_t>;

namespace {

struct Frame {
    uint8_t code;
    uint16_t size;
    Bytes data;
    bool operator==(const Frame &o) const { return code == o.code && size == o.size && data == o.data; }
};

struct Header {
    bool seen = false;
    uint16_t size = 0;
    uint8_t code = 0;
    uint8_t complement = 0;
    uint16_t checksum = 0;
};

// The frame rules, written out plainly: a frame is F0, then the bytes up to
// the next F0 or F7; it is complete when it ends with F7 and carries the
// header group, a valid header and exactly the groups its length needs.
void model(const Bytes &message, std::vector<Frame> &frames, Header &header)
{
    size_t i = 0;
    while (i < message.size()) {
        if (message[i] != 0xF0) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < message.size() && message[end] != 0xF0 && message[end] != 0xF7)
            ++end;
        const Bytes body(message.begin() + long(i) + 1, message.begin() + long(end));
        const bool closed = end < message.size() && message[end] == 0xF7;
        i = end;
        // A byte above 0x7F inside the header group drops the frame before
        // the header is taken.
        const auto high = std::find_if(body.begin(), body.end(), [](uint8_t b) { return b & 0x80; });
        const size_t firstHigh = size_t(high - body.begin());
        if (firstHigh < 7 || body.size() < 7)
            continue;
        uint8_t h[6];
        for (int k = 0; k < 6; ++k)
            h[k] = uint8_t(body[size_t(k)] | ((body[6] >> (6 - k)) & 1) << 7);
        header.seen = true;
        header.size = uint16_t(h[0] | h[1] << 8);
        header.code = h[2];
        header.complement = h[3];
        header.checksum = uint16_t(h[4] | h[5] << 8);
        if (header.size > 32768 || header.code != uint8_t(~header.complement))
            continue;
        const size_t length = header.size;
        if (!closed || body.size() != 7 + length + (length + 6) / 7 || firstHigh < body.size())
            continue;
        Frame f{header.code, header.size, {}};
        for (size_t g = 7; g < body.size();) {
            const size_t n = std::min<size_t>(7, body.size() - g - 1);
            const uint8_t top = body[g + n];
            for (size_t k = 0; k < n; ++k)
                f.data.push_back(uint8_t(body[g + k] | ((top >> (6 - k)) & 1) << 7));
            g += n + 1;
        }
        uint32_t sum = uint32_t(h[0]) + h[1] + h[2] + h[3];
        for (uint8_t b : f.data)
            sum += b;
        if (uint16_t(sum) != header.checksum)
            continue;
        frames.push_back(f);
    }
}

struct Reply {
    uint16_t size = 0;
    uint8_t code = 0;
    uint8_t complement = 0;
    uint16_t checksum = 0;
    // Exactly the reply buffer's size, on the heap: one byte past it is caught.
    std::unique_ptr<uint8_t[]> data{new uint8_t[MidiFrame::MaxPayload]()};
};

std::vector<Frame> receive(Reply &r, const Bytes &message)
{
    std::vector<Frame> frames;
    MidiFrame::Reader reader({&r.size, &r.code, &r.complement, &r.checksum, r.data.get()});
    size_t done = 0;
    while (done < message.size()) {
        done += reader.feed(message.data() + done, message.size() - done);
        if (reader.frameComplete())
            frames.push_back({r.code, r.size, Bytes(r.data.get(), r.data.get() + reader.length())});
    }
    return frames;
}

class Generator
{
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}

    size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(m_rng) : 0; }
    uint8_t byte() { return uint8_t(below(256)); }
    bool chance(int percent) { return int(below(100)) < percent; }

    size_t payloadSize()
    {
        switch (below(6)) {
        case 0: return below(8);
        case 1: return below(64);
        case 2: return below(600);
        case 3: return 32768 - below(16);
        case 4: return below(32769);
        default: return below(20);
        }
    }

    // Any length a header can carry, often close to the limit of 32768.
    uint16_t declaredLength()
    {
        switch (below(4)) {
        case 0: return uint16_t(below(40));
        case 1: return uint16_t(32760 + below(16));
        case 2: return uint16_t(below(32769));
        default: return uint16_t(below(65536));
        }
    }

    Bytes payload(size_t n)
    {
        Bytes p(n);
        for (auto &b : p)
            b = byte();
        return p;
    }

    Bytes frame() { return frame(byte()); }

    Bytes frame(uint8_t code)
    {
        const Bytes p = payload(payloadSize());
        Bytes f(MidiFrame::frameLength(p.size()));
        f.resize(MidiFrame::encode(code, p.data(), p.size(), f.data()));
        built.push_back({code, uint16_t(p.size()), p});
        return f;
    }

    // Every frame built intact (before any damage), in order.
    std::vector<Frame> built;

    // A header group (F0 and seven bytes) for any length and code pair.
    Bytes header(uint16_t size, uint8_t code, uint8_t complement)
    {
        uint8_t h[6] = {uint8_t(size), uint8_t(size >> 8), code, complement, byte(), byte()};
        Bytes out{0xF0};
        const uint8_t top = packMsbBits(h, 6);
        out.insert(out.end(), h, h + 6);
        out.push_back(top);
        return out;
    }

    void mutate(Bytes &m)
    {
        if (m.empty())
            return;
        switch (below(9)) {
        case 0: // truncate
            m.resize(below(m.size()));
            break;
        case 1: // stray F0 or F7 anywhere
            m.insert(m.begin() + long(below(m.size() + 1)), chance(50) ? 0xF0 : 0xF7);
            break;
        case 2: // drop one byte
            m.erase(m.begin() + long(below(m.size())));
            break;
        case 3: // duplicate one byte
        {
            const size_t at = below(m.size());
            m.insert(m.begin() + long(at), m[at]);
            break;
        }
        case 4: // flip bits of one byte
            m[below(m.size())] ^= uint8_t(1u << below(8));
            break;
        case 5: // oversize length, keeping the rest of the frame
        {
            Bytes h = header(uint16_t(32769 + below(chance(50) ? 8 : 32767)), 0xAC, 0x53);
            if (m.size() >= 8)
                std::copy(h.begin(), h.end(), m.begin());
            break;
        }
        case 6: // wrong complement
        {
            const uint8_t code = byte();
            Bytes h = header(uint16_t(below(64)), code, uint8_t(~code ^ (1u << below(8))));
            if (m.size() >= 8)
                std::copy(h.begin(), h.end(), m.begin());
            break;
        }
        case 7: // a longer declared length than sent, or a shorter one
        {
            const uint8_t code = byte();
            Bytes h = header(declaredLength(), code, uint8_t(~code));
            if (m.size() >= 8)
                std::copy(h.begin(), h.end(), m.begin());
            break;
        }
        default: // extra bytes before F7
        {
            const size_t n = 1 + below(9);
            for (size_t k = 0; k < n; ++k)
                m.insert(m.end() - 1, uint8_t(below(0x80)));
            break;
        }
        }
    }

    Bytes message()
    {
        Bytes m;
        switch (below(4)) {
        case 0: // noise, rich in F0 and F7
        {
            const size_t n = below(chance(10) ? 40000 : 300);
            for (size_t k = 0; k < n; ++k) {
                const size_t r = below(16);
                m.push_back(r == 0 ? 0xF0 : r == 1 ? 0xF7 : byte());
            }
            break;
        }
        case 1: // one damaged frame
            m = frame();
            mutate(m);
            if (chance(50))
                mutate(m);
            break;
        case 2: // several frames, some damaged, maybe with noise between
        {
            const size_t n = 1 + below(4);
            for (size_t k = 0; k < n; ++k) {
                Bytes f = frame();
                if (chance(50))
                    mutate(f);
                if (chance(20))
                    f.insert(f.begin(), {byte(), byte()});
                m.insert(m.end(), f.begin(), f.end());
            }
            break;
        }
        default: // a header with any length and code, then random 7-bit bytes
        {
            const uint8_t code = byte();
            m = header(declaredLength(), code, chance(80) ? uint8_t(~code) : byte());
            const size_t n = below(chance(20) ? 38000 : 60);
            for (size_t k = 0; k < n; ++k)
                m.push_back(uint8_t(below(0x80)));
            if (chance(90))
                m.push_back(0xF7);
            break;
        }
        }
        return m;
    }

private:
    std::mt19937 m_rng;
};

} // namespace

class TestFrameReceiverFuzz : public QObject
{
    Q_OBJECT

private slots:
    void modelAgreesOnWellFormedFrames();
    void randomAndDamagedInput();
    void damagedRepliesNeverTakenForReplies();
};

void TestFrameReceiverFuzz::modelAgreesOnWellFormedFrames()
{
    // The model is a test of its own: it must accept what the codec builds.
    Generator gen(1);
    for (int k = 0; k < 50; ++k) {
        const Bytes f = gen.frame();
        std::vector<Frame> frames;
        Header h;
        model(f, frames, h);
        QCOMPARE(int(frames.size()), 1);
        Reply r;
        QVERIFY(receive(r, f) == frames);
    }
}

void TestFrameReceiverFuzz::randomAndDamagedInput()
{
    uint32_t firstSeed = 20240611;
    if (const char *env = std::getenv("ZOR_FUZZ_SEED"))
        firstSeed = uint32_t(std::strtoul(env, nullptr, 10));
    const int runs = std::getenv("ZOR_FUZZ_SEED") ? 1 : 400;

    int accepted = 0;
    int dropped = 0;
    int replies = 0;
    for (int run = 0; run < runs; ++run) {
        const uint32_t seed = firstSeed + uint32_t(run);
        Generator gen(seed);
        Reply r;
        Header expectedHeader;
        // One reply buffer for a series of messages, as on the link.
        for (int m = 0; m < 8; ++m) {
            const Bytes message = gen.message();
            std::vector<Frame> expected;
            model(message, expected, expectedHeader);
            const std::vector<Frame> got = receive(r, message);
            const QByteArray where = QByteArray("seed ") + QByteArray::number(seed) + " message " + QByteArray::number(m);
            QVERIFY2(got.size() == expected.size(), where.constData());
            for (size_t k = 0; k < got.size(); ++k)
                QVERIFY2(got[k] == expected[k], where.constData());
            if (expectedHeader.seen) {
                QVERIFY2(r.size == expectedHeader.size && r.code == expectedHeader.code
                             && r.complement == expectedHeader.complement && r.checksum == expectedHeader.checksum,
                         where.constData());
            }
            // No damaged frame passes for a sound one: each frame dispatched
            // carries exactly what one of the intact frames carried, and so
            // does every reply among them (ACK, NACK, file status codes).
            for (const Frame &f : got) {
                const bool intact = std::find(gen.built.begin(), gen.built.end(), f) != gen.built.end();
                QVERIFY2(intact, (where + " code " + QByteArray::number(f.code, 16)).constData());
                if (MidiFrame::dispatchOf(f.code) == MidiFrame::Dispatch::Reply)
                    ++replies;
            }
            accepted += int(got.size());
            dropped += int(std::count(message.begin(), message.end(), 0xF0)) - int(got.size());
        }
    }
    // The run must exercise both sides of the rules.
    QVERIFY(accepted > 100);
    QVERIFY(dropped > 100);
    QVERIFY(replies > 0);
    qInfo("%d frames accepted (%d of them replies), %d starts dropped", accepted, replies, dropped);
}

void TestFrameReceiverFuzz::damagedRepliesNeverTakenForReplies()
{
    // Replies alone (ACK, NACK and the file status codes), each damaged once
    // or twice on its way: with the sum check on, what comes through is
    // always the reply as it was built, never a changed one.
    const uint8_t replyCodes[] = {0xAC, 0x53, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x33, 0x34};
    Generator gen(77);
    Reply r;
    int passedIntact = 0;
    int dropped = 0;
    for (int k = 0; k < 20000; ++k) {
        Bytes m = gen.frame(replyCodes[gen.below(sizeof(replyCodes))]);
        const Frame sent = gen.built.back();
        gen.built.clear();
        gen.mutate(m);
        if (gen.chance(30))
            gen.mutate(m);
        const std::vector<Frame> got = receive(r, m);
        for (const Frame &f : got) {
            QVERIFY2(f == sent, QByteArray("damaged reply taken, case ").append(QByteArray::number(k)).constData());
            ++passedIntact;
        }
        dropped += got.empty() ? 1 : 0;
    }
    QVERIFY(dropped > 10000);
    qInfo("%d damaged replies dropped, %d came through unchanged in content", dropped, passedIntact);
}

QTEST_APPLESS_MAIN(TestFrameReceiverFuzz)
#include "tst_framereceiverfuzz.moc"
