/*
 * Turns command payloads into system-exclusive frames and rebuilds such frames from received
 * bytes. encode() packs the payload first, adding up the sum on the way, and fills the header last
 * because the sum is known only then. Reader::feed() runs a state machine: F0 leads from Outside
 * to Header, headerByte() checks the header and opens the first payload group, payloadByte() and
 * nextGroup() work through the groups, and drop() goes back to Outside. feed() returns at each
 * frame end or drop, so the caller has to pass the remaining bytes again.
 */
#include "midiframe.h"

#include <array>
#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The word paths need byte 0 in memory to be the lowest byte of the word; elsewhere the byte loops
// give the same result.
#define MIDIFRAME_WORDS 1
#else
#define MIDIFRAME_WORDS 0
#endif

// Bits count down from 6 whatever the count. With seven bytes, 0x80 first, 0xFF last and the
// others below 0x80, the result is 0x41 and those two become 0x00 and 0x7F.
uint8_t packMsbBits(uint8_t *bytes, int count)
{
    uint8_t msbBits = 0;
    for (int i = 0; i < count; ++i) {
        if (bytes[i] & 0x80) {
            bytes[i] &= 0x7F;
            msbBits |= uint8_t(1u << (6 - i));
        }
    }
    return msbBits;
}

void unpackMsbBits(uint8_t *bytes, int count, uint8_t msbBits)
{
    for (int i = 0; i < count; ++i) {
        if (msbBits & (1u << (6 - i)))
            bytes[i] |= 0x80;
    }
}

namespace MidiFrame {

namespace {

// For a top-bits byte t: the word that sets bit 7 of byte i wherever bit
// (6 - i) of t is set (byte 0 is the lowest byte of the word).
constexpr std::array<uint64_t, 128> makeSpread()
{
    std::array<uint64_t, 128> table{};
    for (unsigned t = 0; t < 128; ++t) {
        uint64_t w = 0;
        for (unsigned i = 0; i < 7; ++i) {
            if (t & (1u << (6 - i)))
                w |= uint64_t(0x80) << (8 * i);
        }
        table[t] = w;
    }
    return table;
}

constexpr std::array<uint64_t, 128> kSpread = makeSpread();

#if MIDIFRAME_WORDS
// Packs the seven low bytes of w: returns the group as it goes on the wire,
// the top-bits byte in the highest byte; adds the seven bytes to sum.
inline uint64_t packGroup(uint64_t w, uint32_t &sum)
{
    // Adds neighbouring bytes into four 16-bit lanes, which the multiplication then gathers in the
    // top lane. Seven bytes give at most 1785, so no lane overflows. The highest byte of w must be
    // zero or it would be counted too.
    uint64_t pairs = (w & 0x00FF00FF00FF00FFull) + ((w >> 8) & 0x00FF00FF00FF00FFull);
    sum += uint32_t((pairs * 0x0001000100010001ull) >> 48);
    // Bit 7 of byte i lands on bit (62 - i) of the product, with no carries.
    const uint64_t high = (w >> 7) & 0x0001010101010101ull;
    // If only byte 0 had its top bit set, high is 1 and the result is 0x40, as packMsbBits() would
    // return.
    const uint64_t top = ((high * 0x4020100804020100ull) >> 56) & 0x7F;
    return (w & 0x007F7F7F7F7F7F7Full) | (top << 56);
}
#endif

constexpr StatusEntry kStatus[] = {
    {0x00, "VM_MANAGER_NO_ERROR", Dispatch::Text},
    {0x20, "VM_FILE_PCM_OK", Dispatch::Reply},
    {0x21, "VM_FILE_PAR_OK", Dispatch::Reply},
    {0x22, "VM_FILE_PCM_ERR", Dispatch::Reply},
    {0x23, "VM_FILE_PAR_ERR", Dispatch::Reply},
    {0x24, "VM_FILE_NOT_FOUND", Dispatch::Reply},
    {0x25, "VM_USB_PEN_NOT_FOUND", Dispatch::Reply},
    {0x26, "VM_PARAMETER_ERR", Dispatch::Text},
    {0x27, "VM_FILE_LOAD_ERR", Dispatch::Text},
    {0x30, "VM_INFO", Dispatch::Text},
    {EndFrame, "VM_END", Dispatch::Silent},
    {0x32, "VM_PERC", Dispatch::Progress},
    {0x33, "VM_FILE_FIR_OK", Dispatch::Reply},
    {0x34, "VM_FILE_FIR_ERR", Dispatch::Reply},
    {0x35, "VM_SAM_ERROR", Dispatch::Text},
    {0x36, "VM_FILE_LDR_ERR", Dispatch::Text},
    {0x38, "VM_FILE_APP_ERR", Dispatch::Text},
    {0x3A, "VM_FILE_PRE_ERR", Dispatch::Text},
    {0x3B, "VM_FILE_CANCEL", Dispatch::Text},
    {0x40, "VM_FILE_LDR_OK", Dispatch::Text},
    {0x41, "VM_INFO_PROGRAM_CHANGE", Dispatch::Text},
    {0x42, "VM_INFO_CONTROL_CHANGE", Dispatch::Text},
    {0x53, "NACK", Dispatch::Reply},
    {0xAC, "ACK", Dispatch::Reply},
};

const StatusEntry *findStatus(uint8_t code)
{
    for (const StatusEntry &e : kStatus) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

} // namespace

size_t encode(uint8_t code, const uint8_t *payload, size_t size, uint8_t *frame)
{
    uint32_t sum = 0;
    const uint8_t *in = payload;
    // Leaves room for F0, the six header bytes and their top-bits byte, which are written after
    // the payload.
    uint8_t *out = frame + 8;
    size_t left = size;

#if MIDIFRAME_WORDS
    // Eight bytes are read at once while they exist (the eighth is masked
    // off): a seven-byte read goes through memory and stalls the pipeline.
    while (left >= 8) {
        uint64_t w;
        std::memcpy(&w, in, 8);
        w = packGroup(w & 0x00FFFFFFFFFFFFFFull, sum);
        std::memcpy(out, &w, 8);
        in += 7;
        out += 8;
        left -= 7;
    }
    // An eight-byte read would pass the end of the payload here. w starts at zero so that its
    // unused byte adds nothing to the sum.
    if (left == 7) {
        uint64_t w = 0;
        std::memcpy(&w, in, 7);
        w = packGroup(w, sum);
        std::memcpy(out, &w, 8);
        in += 7;
        out += 8;
        left -= 7;
    }
#endif
    // Takes the last one to six bytes after the word path, or every group without it. Bytes are
    // copied before packing because packMsbBits() changes them in place.
    while (left > 0) {
        const int n = left < 7 ? int(left) : 7;
        for (int i = 0; i < n; ++i)
            sum += in[i];
        std::memcpy(out, in, size_t(n));
        out[n] = packMsbBits(out, n);
        in += n;
        out += n + 1;
        left -= size_t(n);
    }
    *out++ = End;

    const uint8_t complement = uint8_t(~code);
    sum += (size & 0xFF) + ((size >> 8) & 0xFF) + code + complement;
    frame[0] = Start;
    frame[1] = uint8_t(size & 0xFF);
    frame[2] = uint8_t((size >> 8) & 0xFF);
    frame[3] = code;
    frame[4] = complement;
    frame[5] = uint8_t(sum & 0xFF);
    frame[6] = uint8_t((sum >> 8) & 0xFF);
    // Packing comes last, since the sum covers the unpacked values. Code 0x02 without payload has
    // the sum 0x00FF, and the frame is F0 00 00 02 7D 7F 00 0C F7.
    frame[7] = packMsbBits(frame + 1, HeaderBytes);
    return size_t(out - frame);
}

// A code outside the table, such as 0x28, counts as Text, although statusText() has no name for
// it.
Dispatch dispatchOf(uint8_t code)
{
    const StatusEntry *e = findStatus(code);
    return e ? e->dispatch : Dispatch::Text;
}

const char *statusText(uint8_t code)
{
    const StatusEntry *e = findStatus(code);
    return e ? e->name : nullptr;
}

const StatusEntry *statusTable(size_t *count)
{
    if (count)
        *count = sizeof(kStatus) / sizeof(kStatus[0]);
    return kStatus;
}

const char *dropText(Drop drop)
{
    switch (drop) {
    case Drop::None:
        return "none";
    case Drop::BadHeader:
        return "header rejected (length or complement)";
    case Drop::HighByte:
        return "byte above 0x7F inside the frame";
    case Drop::WrongSum:
        return "wrong sum";
    case Drop::CutShort:
        return "ended before its declared length";
    case Drop::TooLong:
        return "longer than its declared length";
    case Drop::Abandoned:
        return "abandoned by a new frame start";
    }
    return "unknown";
}

uint16_t frameSum(uint16_t length, uint8_t code, uint8_t complement, const uint8_t *payload)
{
    uint32_t sum = uint32_t(length & 0xFF) + uint32_t(length >> 8) + code + complement;
    // Fits 32 bits: at most 65535 bytes of 255 each.
    for (uint32_t i = 0; i < length; ++i)
        sum += payload[i];
    return uint16_t(sum);
}

Reader::Reader(const ReplyTarget &target, bool checkSum)
    : m_target(target)
    , m_checkSum(checkSum)
{
}

void Reader::drop(Drop why)
{
    // Has to read m_state before it is reset below. A bad header is found while the state is still
    // Header, hence the second condition.
    m_droppedHeaderSeen = m_state == State::Payload || why == Drop::BadHeader;
    m_drop = why;
    m_state = State::Outside;
}

void Reader::startFrame()
{
    m_state = State::Header;
    m_headerCount = 0;
}

// A length of 10 gives groups of 7, 3 and then 0; size 0 means that only F7 may follow.
void Reader::nextGroup()
{
    m_inGroup = 0;
    const uint32_t left = uint32_t(m_length) - m_position;
    m_groupSize = left < 7 ? int(left) : 7;
}

void Reader::headerByte(uint8_t b)
{
    if (m_headerCount < HeaderBytes) {
        m_header[m_headerCount++] = b;
        return;
    }
    // The seventh byte holds the top bits of the six stored ones. The target's header members are
    // then written even if the checks below reject the frame.
    unpackMsbBits(m_header, HeaderBytes, b);
    const uint16_t size = uint16_t(m_header[0] | (m_header[1] << 8));
    *m_target.size = size;
    *m_target.code = m_header[2];
    *m_target.complement = m_header[3];
    *m_target.checksum = uint16_t(m_header[4] | (m_header[5] << 8));
    m_length = size;
    // The length limit keeps all later payload writes inside the target buffer. Without the cast,
    // ~ would give a negative int that never equals the code.
    if (size > MaxPayload || m_header[2] != uint8_t(~m_header[3])) {
        drop(Drop::BadHeader);
        return;
    }
    m_position = 0;
    m_state = State::Payload;
    nextGroup();
}

void Reader::payloadByte(uint8_t b)
{
    if (m_inGroup < m_groupSize) {
        m_target.data[m_position++] = b;
        ++m_inGroup;
    } else if (m_groupSize == 0) {
        drop(Drop::TooLong);
    } else {
        // m_position is already past the group, so the group's start lies m_inGroup bytes back:
        // position 10 with 3 stored gives 7.
        unpackMsbBits(m_target.data + (m_position - uint32_t(m_inGroup)), m_inGroup, b);
        nextGroup();
    }
}

// Returns the number of bytes consumed. State is kept between calls, so a frame may be split at
// any byte.
size_t Reader::feed(const uint8_t *bytes, size_t count)
{
    m_complete = false;
    m_drop = Drop::None;
    size_t i = 0;
    while (i < count) {
#if MIDIFRAME_WORDS
        // Whole groups of seven, none of their eight bytes with bit 7 set.
        if (m_state == State::Payload && m_inGroup == 0) {
            while (m_groupSize == 7 && count - i >= 8) {
                uint64_t w;
                std::memcpy(&w, bytes + i, 8);
                // Leaves F0, F7 and stray high bytes to the byte-wise code below. It also keeps
                // the kSpread index under 128.
                if (w & 0x8080808080808080ull)
                    break;
                w = (w & 0x00FFFFFFFFFFFFFFull) | kSpread[w >> 56];
                std::memcpy(m_target.data + m_position, &w, 7);
                m_position += 7;
                i += 8;
                nextGroup();
            }
            // The groups may have used up the input, and the read below would then pass its end.
            if (i >= count)
                break;
        }
#endif
        const uint8_t b = bytes[i++];
        if (b == Start) {
            const bool inFrame = m_state != State::Outside;
            if (inFrame)
                drop(Drop::Abandoned);
            // The new frame begins before returning, so the next call continues in its header
            // although this one reports the old frame as dropped.
            startFrame();
            if (inFrame)
                return i;
        } else if (b == End) {
            if (m_state == State::Outside)
                continue;
            // m_position reaches the length before the last group's top-bits byte arrives;
            // m_inGroup is 0 only once that byte has been applied.
            const bool whole = m_state == State::Payload && m_position == m_length && m_inGroup == 0;
            if (!whole) {
                drop(Drop::CutShort);
                return i;
            }
            if (m_checkSum
                && frameSum(m_length, m_header[2], m_header[3], m_target.data)
                       != uint16_t(m_header[4] | (m_header[5] << 8))) {
                drop(Drop::WrongSum);
                return i;
            }
            m_state = State::Outside;
            m_complete = true;
            return i;
        } else if (m_state == State::Outside) {
            continue;
        } else if (b & 0x80) {
            // The rest of the dropped frame is then skipped as outside bytes until the next F0.
            drop(Drop::HighByte);
            return i;
        } else if (m_state == State::Header) {
            headerByte(b);
            if (m_drop != Drop::None)
                return i;
        } else {
            payloadByte(b);
            if (m_drop != Drop::None)
                return i;
        }
    }
    // Input ended without a completed or dropped frame; one still in progress resumes on the next
    // call.
    return i;
}

} // namespace MidiFrame
