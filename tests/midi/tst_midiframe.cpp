// The frame codec: 7-bit packing, frames built byte for byte, and the
// receiver state machine that rebuilds frames from delivered messages.

#include <QtTest>

#include <memory>
#include <vector>

#include "midiframe.h"

using Bytes = std::vector<uint8_t>;
// Lets the vector travel through the QVariant-like storage of test data columns. The declaration
// has to stand at global scope and ahead of the first addColumn<Bytes>.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Builds one frame with the codec under test. The buffer gets the length that frameLength()
// predicts and is then cut to the count that encode() returns, so a frame shorter than predicted
// shows up where the tests compare sizes.
Bytes encoded(uint8_t code, const Bytes &payload)
{
    Bytes frame(MidiFrame::frameLength(payload.size()));
    const size_t n = MidiFrame::encode(code, payload.data(), payload.size(), frame.data());
    frame.resize(n);
    return frame;
}

// The tests compare these strings rather than the vectors, so that a failed QCOMPARE prints the
// bytes themselves.
QByteArray hex(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size())).toHex(' ');
}

// QByteArray::fromHex skips characters that are not hex digits, which is why the frames can be
// written with spaces between their bytes.
Bytes fromHex(const char *text)
{
    const QByteArray raw = QByteArray::fromHex(QByteArray(text));
    return Bytes(raw.begin(), raw.end());
}

// The link's reply members, with the payload buffer on the heap at exactly
// its size so that any access past it is caught by the sanitizer build.
struct Reply {
    uint16_t size = 0;
    uint8_t code = 0;
    uint8_t complement = 0;
    uint16_t checksum = 0;
    // The trailing parentheses zero the buffer, so results do not depend on leftover heap
    // contents.
    std::unique_ptr<uint8_t[]> data{new uint8_t[MidiFrame::MaxPayload]()};

    // Hands out pointers into this object, so a Reply must outlive the reader that was given its
    // target and must not be moved meanwhile.
    MidiFrame::ReplyTarget target()
    {
        return {&size, &code, &complement, &checksum, data.get()};
    }
};

struct Received {
    uint8_t code;
    uint16_t size;      // the header's length, as left in the reply members
    Bytes data;
};

// Walks one message as the link does and collects the completed frames.
std::vector<Received> receive(Reply &reply, const Bytes &message)
{
    std::vector<Received> frames;
    // The reader lives for one call, so a half-received frame is forgotten at the end of the
    // message. The values in the reply survive, which droppedFrameKeepsPreviousHeader() relies on.
    MidiFrame::Reader reader(reply.target());
    size_t done = 0;
    while (done < message.size()) {
        const size_t step = reader.feed(message.data() + done, message.size() - done);
        // feed() may take just a part of what it is offered and returns how much. A step of 0
        // would offer the same bytes again without end, so it stops the walk.
        if (step == 0)
            break;
        done += step;
        if (reader.frameComplete()) {
            // The frame is copied out at once, because the next frame in the same message is
            // written to the same reply members and buffer.
            frames.push_back({reply.code, reply.size, Bytes(reply.data.get(), reply.data.get() + reader.length())});
        }
    }
    return frames;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// Qt Test calls a slot with the suffix _data first and then the slot of the same name once per
// row. The first group of tests checks packing and frame building, the second what the reader
// delivers, drops and leaves in the reply. The expected bytes fix the format: F0, six header bytes
// (length, code, complement and sum, with the two 16-bit values low byte first), one byte with
// their top bits, then payload groups of up to seven bytes, each followed by its own top-bits
// byte, and F7.
class TestMidiFrame : public QObject
{
    Q_OBJECT

private slots:
    void packGroup_data();
    void packGroup();
    void frameLength_data();
    void frameLength();
    void goldenFrames_data();
    void goldenFrames();
    void roundTrip_data();
    void roundTrip();

    void receiveGolden_data();
    void receiveGolden();
    void twoFramesInOneMessage();
    void headerRejected_data();
    void headerRejected();
    void damagedFrameDropped_data();
    void damagedFrameDropped();
    void newStartAbandonsFrame();
    void bytesOutsideFramesIgnored();
    void largestPayloadAccepted();
    void droppedFrameKeepsPreviousHeader();
    void dropReasons_data();
    void dropReasons();
    void sumCheckOff();
};

// The top bit of the first byte goes to bit 6 of the mask, that of the second to bit 5, and so on
// down to bit 0 for the seventh. Short groups keep this alignment: 80 01 81 has top bits in its
// first and third byte, which gives 0x40 + 0x10 = 0x50.
void TestMidiFrame::packGroup_data()
{
    QTest::addColumn<Bytes>("plain");
    QTest::addColumn<Bytes>("packed");
    QTest::addColumn<int>("msbBits");

    QTest::newRow("one 0x80") << Bytes{0x80} << Bytes{0x00} << 0x40;
    QTest::newRow("one 0x7F") << Bytes{0x7F} << Bytes{0x7F} << 0x00;
    QTest::newRow("one 0xA5") << Bytes{0xA5} << Bytes{0x25} << 0x40;
    QTest::newRow("three") << Bytes{0x80, 0x01, 0x81} << Bytes{0x00, 0x01, 0x01} << 0x50;
    QTest::newRow("six, header of code 0x25")
        << Bytes{0x00, 0x00, 0x25, 0xDA, 0xFF, 0x00} << Bytes{0x00, 0x00, 0x25, 0x5A, 0x7F, 0x00} << 0x0C;
    QTest::newRow("seven all set") << Bytes(7, 0xFF) << Bytes(7, 0x7F) << 0x7F;
    // Pins the direction of the mask: collected from the other end, the seventh byte would give
    // 0x40 instead of 0x01.
    QTest::newRow("seven last set") << Bytes{0, 0, 0, 0, 0, 0, 0x80} << Bytes(7, 0x00) << 0x01;
    QTest::newRow("seven alternate")
        << Bytes{0xFF, 0x00, 0x80, 0x7F, 0x81, 0x01, 0xFE} << Bytes{0x7F, 0x00, 0x00, 0x7F, 0x01, 0x01, 0x7E} << 0x55;
}

void TestMidiFrame::packGroup()
{
    QFETCH(Bytes, plain);
    QFETCH(Bytes, packed);
    QFETCH(int, msbBits);

    Bytes work = plain;
    // packMsbBits() strips bit 7 in place and returns the stripped bits, so this line must run
    // before work is compared.
    QCOMPARE(int(packMsbBits(work.data(), int(work.size()))), msbBits);
    QCOMPARE(hex(work), hex(packed));

    // The mask from the table brings the stripped bits back, which shows that both functions agree
    // on the bit order.
    unpackMsbBits(work.data(), int(work.size()), uint8_t(msbBits));
    QCOMPARE(hex(work), hex(plain));
}

// The length is nine fixed bytes, the payload, and one top-bits byte for each group begun. Eight
// payload bytes make two groups, 9 + 8 + 2 = 19; 32768 bytes make 4682 groups, 9 + 32768 + 4682 =
// 37459.
void TestMidiFrame::frameLength_data()
{
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("length");
    QTest::newRow("0") << 0 << 9;
    QTest::newRow("1") << 1 << 11;
    QTest::newRow("6") << 6 << 16;
    QTest::newRow("7") << 7 << 17;
    QTest::newRow("8") << 8 << 19;
    QTest::newRow("14") << 14 << 25;
    QTest::newRow("32768") << 32768 << 37459;
}

void TestMidiFrame::frameLength()
{
    QFETCH(int, payload);
    QFETCH(int, length);
    QCOMPARE(int(MidiFrame::frameLength(size_t(payload))), length);
}

void TestMidiFrame::goldenFrames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Bytes>("payload");
    QTest::addColumn<Bytes>("frame");

    // The sum covers the header too, so it is not 0 here: 0x25 + 0xDA = 0xFF. The complement DA
    // and the low sum byte FF lose their top bits to bits 3 and 2 of the header mask, hence 0C.
    QTest::newRow("0x25 without payload") << 0x25 << Bytes{} << fromHex("F0 00 00 25 5A 7F 00 0C F7");
    // Sum 1 + 0 + 0x01 + 0xFE + 0xA5 = 0x01A5, stored as A5 01 and sent as 25 01, with the top bit
    // of A5 in the mask 0C.
    QTest::newRow("0x01 with A5") << 0x01 << Bytes{0xA5} << fromHex("F0 01 00 01 7E 25 01 0C 25 40 F7");
    // Sum 1 + 0 + 0x10 + 0xEF + 0x80 = 0x0180.
    QTest::newRow("0x10 with 80") << 0x10 << Bytes{0x80} << fromHex("F0 01 00 10 6F 00 01 0C 00 40 F7");
    // Seven bytes: one full group, no partial group. Sum 7 + 255 + 0x1DC = 0x02E2.
    QTest::newRow("VM_INFO ABCDEFG") << 0x30 << Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G'}
                                     << fromHex("F0 07 00 30 4F 62 02 0C 41 42 43 44 45 46 47 00 F7");
    // Eight bytes: a full group and a group of one. Sum 8 + 255 + 1038 = 0x0515.
    QTest::newRow("ACK with eight bytes") << 0xAC << Bytes{0xFF, 0x00, 0x80, 0x7F, 0x81, 0x01, 0xFE, 0x90}
                                          << fromHex("F0 08 00 2C 53 15 05 10 7F 00 00 7F 01 01 7E 55 10 40 F7");

    // 384 zero bytes: length 0x0180, sum 0x80 + 0x01 + 0xFF = 0x0180.
    Bytes zeros = fromHex("F0 00 01 10 6F 00 01 4C");
    // 384 is 54 * 7 + 6, so 54 groups take eight bytes each in the frame, and the last six bytes
    // with their mask take seven more.
    zeros.insert(zeros.end(), 54 * 8 + 7, 0x00);
    zeros.push_back(0xF7);
    QTest::newRow("0x10 with 384 zeros") << 0x10 << Bytes(384, 0x00) << zeros;

    // 32768 bytes 0xFF: length 0x8000, sum 0x80 + 0xFF + 0x7F8000 = 0x817F (mod 65536).
    Bytes full = fromHex("F0 00 00 07 78 7F 01 2A");
    // 4681 full groups hold 32767 bytes. The one byte left over forms a group of its own after the
    // loop, 7F with the mask 40. In the header, mask 2A carries the top bits of the length's high
    // byte 80, the complement F8 and the sum's high byte 81.
    for (int g = 0; g < 4681; ++g) {
        full.insert(full.end(), 7, 0x7F);
        full.push_back(0x7F);
    }
    full.push_back(0x7F);
    full.push_back(0x40);
    full.push_back(0xF7);
    QTest::newRow("0x07 with 32768 bytes FF") << 0x07 << Bytes(32768, 0xFF) << full;
}

void TestMidiFrame::goldenFrames()
{
    QFETCH(int, code);
    QFETCH(Bytes, payload);
    QFETCH(Bytes, frame);

    // Packing works in place, so an encoder that packed the caller's buffer directly would strip
    // the payload's top bits. The copy makes that visible.
    const Bytes copy = payload;
    const Bytes out = encoded(uint8_t(code), payload);
    QCOMPARE(out.size(), frame.size());
    // The hex text is built just for frames that differ, as the longest one has 37459 bytes.
    if (out != frame)
        QCOMPARE(hex(out), hex(frame));
    QVERIFY2(payload == copy, "the payload must be left as it was");
}

void TestMidiFrame::roundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("descending");
    // The sizes lie on and beside the group boundaries at 7 and 14. 32767 ends with a full group,
    // and 32768 starts one more.
    for (int size : {0, 1, 6, 7, 8, 13, 14, 15, 32767, 32768}) {
        QTest::addRow("%d from 0x00 up", size) << size << false;
        QTest::addRow("%d from 0xFF down", size) << size << true;
    }
}

void TestMidiFrame::roundTrip()
{
    QFETCH(int, size);
    QFETCH(bool, descending);

    // The byte values 0x00..0xFF over and over, upwards or downwards (the
    // short payloads then carry bytes with bit 7 set).
    Bytes payload(size_t(size), 0);
    // The cycle of 256 values is no multiple of 7, so bytes with bit 7 set fall on changing places
    // within the groups.
    for (int i = 0; i < size; ++i)
        payload[size_t(i)] = uint8_t(descending ? 0xFF - i % 256 : i % 256);

    const Bytes frame = encoded(0x42, payload);
    QCOMPARE(frame.size(), MidiFrame::frameLength(size_t(size)));
    QCOMPARE(frame.front(), uint8_t(0xF0));
    QCOMPARE(frame.back(), uint8_t(0xF7));
    // Skips the first and the last byte, F0 and F7. In between, a byte of 0x80 or more would make
    // the receiver drop the frame.
    for (size_t i = 1; i + 1 < frame.size(); ++i)
        QVERIFY2(frame[i] < 0x80, qPrintable(QString("byte %1 has bit 7 set").arg(i)));

    // The sum in the header: length bytes + code + complement + payload.
    uint32_t sum = uint32_t(size & 0xFF) + uint32_t(size >> 8) + 0x42 + 0xBD;
    // The sum is gathered in 32 bits and cut to 16 when it is compared. 32768 ascending bytes add
    // up to 0x3FC000; with 0x80 for the length and 0xFF for code and complement that is 0x3FC17F,
    // of which the header keeps 0xC17F.
    for (uint8_t b : payload)
        sum += b;
    // The six header bytes follow F0, and frame[7] holds their top bits. Unpacking them here
    // checks the header without help from the reader, which might share a mistake with the
    // encoder.
    Bytes header(frame.begin() + 1, frame.begin() + 7);
    unpackMsbBits(header.data(), 6, frame[7]);
    QCOMPARE(int(header[0] | header[1] << 8), size);
    QCOMPARE(int(header[2]), 0x42);
    QCOMPARE(int(header[3]), 0xBD);
    QCOMPARE(int(header[4] | header[5] << 8), int(sum & 0xFFFF));

    Reply reply;
    const std::vector<Received> frames = receive(reply, frame);
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(int(frames[0].code), 0x42);
    QCOMPARE(int(frames[0].size), size);
    QCOMPARE(int(reply.checksum), int(sum & 0xFFFF));
    QVERIFY(frames[0].data == payload);
}

void TestMidiFrame::receiveGolden_data()
{
    QTest::addColumn<Bytes>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<int>("checksum");

    QTest::newRow("ACK without payload") << fromHex("F0 00 00 2C 53 7F 00 14 F7") << 0xAC << Bytes{} << 0x00FF;
    QTest::newRow("VM_PERC 42") << fromHex("F0 01 00 32 4D 2A 01 08 2A 00 F7") << 0x32 << Bytes{0x2A} << 0x012A;
    QTest::newRow("ACK with eight bytes") << fromHex("F0 08 00 2C 53 15 05 10 7F 00 00 7F 01 01 7E 55 10 40 F7") << 0xAC
                                          << Bytes{0xFF, 0x00, 0x80, 0x7F, 0x81, 0x01, 0xFE, 0x90} << 0x0515;
    // Sum 2 + 0 + 0x41 + 0xBE + 0xC0 + 0x05 = 0x01C6. The payload's C0 travels as 40, with its top
    // bit in the mask 40 after 05.
    QTest::newRow("program change notice") << fromHex("F0 02 00 41 3E 46 01 0C 40 05 40 F7") << 0x41
                                           << Bytes{0xC0, 0x05} << 0x01C6;
}

void TestMidiFrame::receiveGolden()
{
    QFETCH(Bytes, message);
    QFETCH(int, code);
    QFETCH(Bytes, data);
    QFETCH(int, checksum);

    Reply reply;
    const std::vector<Received> frames = receive(reply, message);
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(int(frames[0].code), code);
    QCOMPARE(hex(frames[0].data), hex(data));
    QCOMPARE(int(reply.size), int(data.size()));
    // ~code is an int with its upper bits set, so it is masked down to the byte that the header
    // holds.
    QCOMPARE(int(reply.complement), (~code) & 0xFF);
    QCOMPARE(int(reply.checksum), checksum);
}

void TestMidiFrame::twoFramesInOneMessage()
{
    Reply reply;
    const Bytes message = concat({fromHex("F0 01 00 32 4D 2A 01 08 2A 00 F7"), fromHex("F0 00 00 2C 53 7F 00 14 F7")});
    const std::vector<Received> frames = receive(reply, message);
    QCOMPARE(int(frames.size()), 2);
    QCOMPARE(int(frames[0].code), 0x32);
    QCOMPARE(hex(frames[0].data), hex(Bytes{0x2A}));
    QCOMPARE(int(frames[1].code), 0xAC);
    QVERIFY(frames[1].data.empty());
}

void TestMidiFrame::headerRejected_data()
{
    QTest::addColumn<Bytes>("message");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("complement");

    // Code 0xAC with complement 0x54 instead of 0x53.
    QTest::newRow("wrong complement") << fromHex("F0 00 00 2C 54 7F 00 14 F7") << 0 << 0xAC << 0x54;
    // Code equal to its complement byte.
    QTest::newRow("code equals complement") << fromHex("F0 00 00 2C 2C 7F 00 1C F7") << 0 << 0xAC << 0xAC;
    // Length 32769 (0x8001): 01 80, with a following payload that must be ignored.
    Bytes tooLong = fromHex("F0 01 00 2C 53 7F 00 34");
    // Mask 34 sets the top bits of the length's high byte, the code and the low sum byte, so the
    // length reads 0x8001, one more than the largest payload accepted.
    tooLong.insert(tooLong.end(), 64, 0x11);
    tooLong.push_back(0xF7);
    QTest::newRow("length 32769") << tooLong << 32769 << 0xAC << 0x53;
    // Mask 74 turns 7F 7F into FF FF, the highest value a 16-bit length can take.
    QTest::newRow("length 65535") << fromHex("F0 7F 7F 2C 53 7F 00 74 F7") << 65535 << 0xAC << 0x53;
}

void TestMidiFrame::headerRejected()
{
    QFETCH(Bytes, message);
    QFETCH(int, size);
    QFETCH(int, code);
    QFETCH(int, complement);

    Reply reply;
    QVERIFY(receive(reply, message).empty());
    // The rejected header's values stay in the reply members.
    QCOMPARE(int(reply.size), size);
    QCOMPARE(int(reply.code), code);
    QCOMPARE(int(reply.complement), complement);
}

void TestMidiFrame::damagedFrameDropped_data()
{
    QTest::addColumn<Bytes>("message");

    const Bytes eight = fromHex("F0 08 00 2C 53 15 05 10 7F 00 00 7F 01 01 7E 55 10 40 F7");
    // Positions in the frame: 0 is F0, 1 to 6 the header, 7 its mask, 8 to 14 the full group, 15
    // its mask, 16 the single byte, 17 its mask, 18 F7. Removing one moves the rest forward.
    // Without 15, for example, 10 is read as the group's mask and 40 as the last data byte, and F7
    // arrives where a mask is due.
    auto without = [&](size_t at) {
        Bytes b = eight;
        b.erase(b.begin() + long(at));
        return b;
    };
    QTest::newRow("F7 inside header") << fromHex("F0 00 00 2C F7");
    QTest::newRow("F7 before header top bits") << fromHex("F0 00 00 2C 53 7F 00 F7");
    QTest::newRow("one data byte missing") << without(9);
    QTest::newRow("full group top bits missing") << without(15);
    QTest::newRow("last data byte missing") << without(16);
    QTest::newRow("partial group top bits missing") << without(17);
    QTest::newRow("ends after header") << fromHex("F0 08 00 2C 53 15 05 10 F7");
    Bytes longer = eight;
    // A data byte and its mask form a well-formed group, so the declared length of 8 is what rules
    // it out.
    longer.insert(longer.end() - 1, {0x01, 0x00});
    QTest::newRow("one group more than declared") << longer;
    Bytes oneMore = eight;
    oneMore.insert(oneMore.end() - 1, 0x05);
    QTest::newRow("one byte more than declared") << oneMore;
    QTest::newRow("length 0 with a byte") << fromHex("F0 00 00 2C 53 7F 00 14 00 F7");
    // These bytes are correct as far as they go, but F7 is what completes a frame.
    QTest::newRow("no F7 at all") << Bytes(eight.begin(), eight.end() - 1);
}

// Checks that nothing is delivered; which reason the reader gives is the subject of dropReasons().
void TestMidiFrame::damagedFrameDropped()
{
    QFETCH(Bytes, message);
    Reply reply;
    QVERIFY(receive(reply, message).empty());
}

void TestMidiFrame::newStartAbandonsFrame()
{
    Reply reply;
    const Bytes good = fromHex("F0 01 00 32 4D 2A 01 08 2A 00 F7");
    // The first frame stops after two of its eight payload bytes. The next F0 has to clear the
    // byte count, the group and the sum, or the remains would spoil the frame with code 0x32.
    const Bytes message = concat({fromHex("F0 08 00 2C 53 15 05 10 7F 00"), good});
    const std::vector<Received> frames = receive(reply, message);
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(int(frames[0].code), 0x32);
    QCOMPARE(hex(frames[0].data), hex(Bytes{0x2A}));
}

void TestMidiFrame::bytesOutsideFramesIgnored()
{
    Reply reply;
    // Neither an F7 without a start nor data bytes outside a frame may disturb the frame between
    // them.
    const Bytes message = concat({fromHex("F7 01 02 7F"), fromHex("F0 00 00 2C 53 7F 00 14 F7"), fromHex("55 F7 F7 00")});
    const std::vector<Received> frames = receive(reply, message);
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(int(frames[0].code), 0xAC);
}

void TestMidiFrame::largestPayloadAccepted()
{
    Bytes payload(32768);
    // The values run from 255 down to 5 in a cycle of 251. That shares no factor with 7, so the
    // same value returns to the same place in a group after 1757 bytes, and swapped or shifted
    // groups show up.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(255 - i % 251);
    const Bytes frame = encoded(0xAC, payload);
    QCOMPARE(int(frame.size()), 37459);

    Reply reply;
    std::vector<Received> frames = receive(reply, frame);
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(int(reply.size), 32768);
    QVERIFY(frames[0].data == payload);

    // The same frame with one more group before F7 must be dropped without
    // touching anything past the 32768 bytes.
    Bytes longer = frame;
    longer.insert(longer.end() - 1, {0x7F, 0x7F});
    QVERIFY(receive(reply, longer).empty());
}

void TestMidiFrame::droppedFrameKeepsPreviousHeader()
{
    Reply reply;
    QCOMPARE(int(receive(reply, fromHex("F0 01 00 32 4D 2A 01 08 2A 00 F7")).size()), 1);
    // A frame that ends inside its header changes none of the members.
    QVERIFY(receive(reply, fromHex("F0 00 00 2C 53 F7")).empty());
    // The second message brought four of the six header bytes. The reader therefore has to gather
    // a header apart from the reply and fill the members when it is whole.
    QCOMPARE(int(reply.code), 0x32);
    QCOMPARE(int(reply.size), 1);
    QCOMPARE(int(reply.data[0]), 0x2A);
}

// Needed for the reason column below, so it stands ahead of its first use.
Q_DECLARE_METATYPE(MidiFrame::Drop)

void TestMidiFrame::dropReasons_data()
{
    QTest::addColumn<Bytes>("message");
    QTest::addColumn<MidiFrame::Drop>("reason");
    // Tells whether the header had reached the reply before the drop. That happens once the header
    // is whole, even if it is then found bad, as in the row with the wrong complement.
    QTest::addColumn<bool>("headerTaken");

    using MidiFrame::Drop;
    // VM_PERC 42: F0 01 00 32 4D 2A 01 08 2A 00 F7, sum 0x012A.
    QTest::newRow("wrong sum") << fromHex("F0 01 00 32 4D 2B 01 08 2A 00 F7") << Drop::WrongSum << true;
    QTest::newRow("payload byte above 0x7F") << fromHex("F0 01 00 32 4D 2A 01 08 AA 00 F7") << Drop::HighByte << true;
    QTest::newRow("top-bits byte above 0x7F") << fromHex("F0 01 00 32 4D 2A 01 08 2A 80 F7") << Drop::HighByte << true;
    QTest::newRow("header byte above 0x7F") << fromHex("F0 01 00 B2 4D 2A 01 08 2A 00 F7") << Drop::HighByte << false;
    // MIDI lets real-time bytes such as F8 appear inside a system exclusive message, but this
    // reader treats one as a high byte and gives up the frame.
    QTest::newRow("real-time byte inside") << fromHex("F0 01 00 32 4D 2A 01 08 F8 2A 00 F7") << Drop::HighByte << true;
    QTest::newRow("wrong complement") << fromHex("F0 00 00 2C 54 7F 00 14 F7") << Drop::BadHeader << true;
    QTest::newRow("cut short") << fromHex("F0 01 00 32 4D 2A 01 08 2A F7") << Drop::CutShort << true;
    QTest::newRow("ends inside the header") << fromHex("F0 01 00 32 F7") << Drop::CutShort << false;
    QTest::newRow("one byte too many") << fromHex("F0 01 00 32 4D 2A 01 08 2A 00 00 F7") << Drop::TooLong << true;
    // The message ends with the second F0, so the drop must be reported on that byte, without
    // waiting for the new frame.
    QTest::newRow("new start inside") << fromHex("F0 01 00 32 4D 2A 01 08 F0") << Drop::Abandoned << true;
}

void TestMidiFrame::dropReasons()
{
    QFETCH(Bytes, message);
    QFETCH(MidiFrame::Drop, reason);
    QFETCH(bool, headerTaken);

    Reply reply;
    // No row carries code 0x77, so the value is still there afterwards exactly when no header was
    // stored.
    reply.code = 0x77;
    MidiFrame::Reader reader(reply.target());
    size_t done = 0;
    QList<MidiFrame::Drop> drops;
    while (done < message.size()) {
        done += reader.feed(message.data() + done, message.size() - done);
        QVERIFY(!reader.frameComplete());
        if (reader.frameDropped())
            drops << reader.dropReason();
    }
    // Comparing the whole list also fails when one damaged frame is reported twice or the bytes
    // after it count as another.
    QCOMPARE(drops, QList<MidiFrame::Drop>{reason});
    QCOMPARE(reader.droppedHeaderSeen(), headerTaken);
    QCOMPARE(reply.code != 0x77, headerTaken);
    // A null text would give an empty QByteArray, so this covers a reason without text as well.
    QVERIFY(QByteArray(MidiFrame::dropText(reason)).size() > 0);
}

void TestMidiFrame::sumCheckOff()
{
    // With the sum check off a wrong sum passes; a byte above 0x7F never does.
    Reply reply;
    const Bytes wrongSum = fromHex("F0 01 00 32 4D 2B 01 08 2A 00 F7");
    // The second argument switches the sum check off. One reader serves all the messages below, so
    // it must find the next F0 by itself after a completed and after a dropped frame.
    MidiFrame::Reader reader(reply.target(), false);
    QCOMPARE(reader.feed(wrongSum.data(), wrongSum.size()), wrongSum.size());
    QVERIFY(reader.frameComplete());
    // The reply holds the sum from the header, 0x012B, not the 0x012A that the bytes add up to.
    QCOMPARE(int(reply.checksum), 0x012B);
    QCOMPARE(int(reply.data[0]), 0x2A);
    const Bytes high = fromHex("F0 01 00 32 4D 2A 01 08 AA 00 F7");
    reader.feed(high.data(), high.size());
    QVERIFY(!reader.frameComplete());
    QCOMPARE(reader.dropReason(), MidiFrame::Drop::HighByte);
    // On again: the wrong sum is refused.
    reader.setCheckSum(true);
    reader.feed(wrongSum.data(), wrongSum.size());
    QVERIFY(!reader.frameComplete());
    QCOMPARE(reader.dropReason(), MidiFrame::Drop::WrongSum);
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestMidiFrame)
#include "tst_midiframe.moc"
