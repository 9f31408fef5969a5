#ifndef MIDIFRAME_H
#define MIDIFRAME_H

// Command frames exchanged with the module: one system-exclusive message per
// frame, F0, a six-byte header (length, code, complement, sum), the payload,
// F7, everything packed in groups of up to seven bytes with bit 7 cleared and
// a trailing byte holding their top bits.
//
// This file is plain C++ on purpose: the receiver below is also built on its
// own with the address and undefined-behaviour sanitizers.

#include <cstddef>
#include <cstdint>

// Clears bit 7 of each of the `count` (1..7) bytes in place and returns the
// top-bits byte: bit (6 - i) holds the former bit 7 of byte i.
uint8_t packMsbBits(uint8_t *bytes, int count);

// Sets bit 7 of byte i again (i < count) where bit (6 - i) of `msbBits` is set.
void unpackMsbBits(uint8_t *bytes, int count, uint8_t msbBits);

namespace MidiFrame {

constexpr uint8_t Start = 0xF0;
constexpr uint8_t End = 0xF7;
constexpr uint8_t Ack = 0xAC;
constexpr uint8_t Nack = 0x53;
constexpr uint8_t EndFrame = 0x31;          // VM_END: the module has finished an operation it ran on its own
constexpr uint8_t InfoProgramChange = 0x41; // the module received a program change
constexpr uint8_t InfoControlChange = 0x42; // the module received a control change
constexpr uint8_t NoReply = 0xFE;        // reply code while no reply has arrived
constexpr int HeaderBytes = 6;           // length (2), code, complement, sum (2)
constexpr int GroupBytes = 7;
constexpr int MaxPayload = 32768;        // the size of the link's reply buffer

// Bytes of a whole frame (F0 .. F7) carrying `payload` bytes.
constexpr size_t frameLength(size_t payload)
{
    return 9 + 8 * (payload / 7) + (payload % 7 ? payload % 7 + 1 : 0);
}

// The largest frame: 37,459 bytes.
constexpr size_t MaxFrameLength = frameLength(MaxPayload);

// Builds the frame for `code` and the `size` payload bytes in one pass into
// `frame`, which must hold frameLength(size) bytes; returns that length.
// `size` must not exceed MaxPayload.
size_t encode(uint8_t code, const uint8_t *payload, size_t size, uint8_t *frame);

// What the link does with a frame of a given code besides announcing it.
enum class Dispatch {
    Reply,      // the answer to the last command
    Text,       // payload is a text for the user
    Progress,   // first payload byte is a percentage
    Silent      // nothing more (end of an asynchronous operation)
};

Dispatch dispatchOf(uint8_t code);

// Name of a status code, or nullptr for a code without one.
const char *statusText(uint8_t code);

// One entry of the constant table of status codes.
struct StatusEntry {
    uint8_t code;
    const char *name;
    Dispatch dispatch;
};

// The table itself, in code order.
const StatusEntry *statusTable(size_t *count);

// Where the receiver puts what it decodes: the link's reply members.
struct ReplyTarget {
    uint16_t *size;
    uint8_t *code;
    uint8_t *complement;
    uint16_t *checksum;
    uint8_t *data;              // MaxPayload bytes
};

// Why the receiver dropped a frame it had begun.
enum class Drop {
    None,
    BadHeader,      // length above MaxPayload, or code and complement do not match
    HighByte,       // a byte above 0x7F (other than F0 and F7) inside the frame
    WrongSum,       // the header's sum differs from the bytes received (sum check on)
    CutShort,       // F7 before the header or the declared payload was complete
    TooLong,        // more bytes than the header declares
    Abandoned       // a new F0 before the frame had ended
};

const char *dropText(Drop drop);

// The sum a frame's header carries: length low + length high + code +
// complement + every payload byte, modulo 65536.
uint16_t frameSum(uint16_t length, uint8_t code, uint8_t complement, const uint8_t *payload);

// Rebuilds frames from the bytes of one delivered MIDI message.
//
// The header members are written as soon as the header group is complete,
// and the payload is decoded in place into `data`. A frame counts as complete
// only when it ends (F7) right after exactly the payload its header declares,
// holds no byte above 0x7F between F0 and F7, and, with the sum check on,
// carries the sum of what arrived. A header with a length above MaxPayload or
// a code that does not match its complement, a frame cut short, one that runs
// longer than declared, one that ends inside its header, one with a byte
// above 0x7F and one with a wrong sum are dropped. A byte above 0x7F inside
// the header group drops the frame before the header members are written.
// Nothing is ever read or written outside the header members and the
// MaxPayload bytes of `data`.
//
// Usage: construct for one message, then call feed() until it has consumed
// all bytes; after each call, frameComplete() tells whether a frame ended
// with the last byte consumed, and frameDropped() whether a frame begun was
// dropped there (why: dropReason()). The reader keeps its state in itself
// only, so the caller may dispatch (and even re-enter with another reader)
// between two calls, and may point it at other members with setTarget()
// between two frames (right after a complete frame).
class Reader
{
public:
    explicit Reader(const ReplyTarget &target, bool checkSum = true);

    size_t feed(const uint8_t *bytes, size_t count);
    bool frameComplete() const { return m_complete; }
    // Payload length of the frame that frameComplete() reports.
    uint16_t length() const { return m_length; }

    bool frameDropped() const { return m_drop != Drop::None; }
    Drop dropReason() const { return m_drop; }
    // Header of the dropped frame when its header group was complete.
    bool droppedHeaderSeen() const { return m_droppedHeaderSeen; }
    uint16_t droppedLength() const { return m_length; }
    uint8_t droppedCode() const { return m_header[2]; }

    void setTarget(const ReplyTarget &target) { m_target = target; }
    void setCheckSum(bool on) { m_checkSum = on; }

private:
    enum class State { Outside, Header, Payload };

    void startFrame();
    void headerByte(uint8_t b);
    void payloadByte(uint8_t b);
    void nextGroup();
    void drop(Drop why);

    ReplyTarget m_target;
    bool m_checkSum = true;
    State m_state = State::Outside;
    uint8_t m_header[HeaderBytes] = {};
    int m_headerCount = 0;
    uint16_t m_length = 0;      // declared payload of the current frame
    uint32_t m_position = 0;    // payload bytes stored so far
    int m_inGroup = 0;          // bytes of the current group stored so far
    int m_groupSize = 0;        // bytes of the current group
    bool m_complete = false;
    Drop m_drop = Drop::None;
    bool m_droppedHeaderSeen = false;
};

} // namespace MidiFrame

#endif // MIDIFRAME_H
