/*
 * Pins down how QMidiMessage stores its fields and turns them into raw MIDI bytes. Setters fill
 * the fields, getRawMessage builds the bytes from them on first use and keeps them in rawMessage,
 * and later calls return that stored result even if the fields have changed since. The data-driven
 * test covers the byte layout of each kind of message, while the last two tests cover when the
 * cache holds and when it does not. Each test works on messages of its own, so order does not
 * matter.
 */
#include "qmidimessage.h"

#include <QtTest>

using Bytes = std::vector<unsigned char>;

class TestQMidiMessage : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void settersChainAndStore();
    void setSysexDataTakesTheBytes();
    void copyConstructorCopiesEveryField();
    void rawMessage_data();
    void rawMessage();
    void rawMessageIsCachedOnFirstUse();
    void rawMessageOfAKindWithoutRawFormIsBuiltAnew();
};

void TestQMidiMessage::defaults()
{
    QObject parent;
    QMidiMessage message(&parent);
    QCOMPARE(message.parent(), &parent);
    QCOMPARE(message.status, 0u);
    // Channels count from 1 to 16, so a new message starts on 1 rather than 0; the rows of
    // rawMessage_data use 0 for kinds that have no channel.
    QCOMPARE(message.channel, 1u);
    QCOMPARE(message.pitch, 0u);
    QCOMPARE(message.velocity, 0u);
    QCOMPARE(message.number, 0u);
    QCOMPARE(message.value, 0u);
    QCOMPARE(message.timestamp, 0.0);
    QVERIFY(message.sysexData.empty());
    // An empty rawMessage is also the sign that no raw form has been built yet.
    QVERIFY(message.rawMessage.empty());
}

void TestQMidiMessage::settersChainAndStore()
{
    QMidiMessage message;
    Bytes sysex = { 0xF0, 0x7E, 0xF7 };
    // Each setter returns the message it was called on, so the pointer at the end of the chain
    // must be the address of the message itself.
    QMidiMessage *result = message.setStatus(0xB0)
                               ->setChannel(7)
                               ->setPitch(61)
                               ->setVelocity(99)
                               ->setNumber(74)
                               ->setValue(12345)
                               ->setTimestamp(2.5)
                               ->setSysexData(sysex);
    QCOMPARE(result, &message);
    QCOMPARE(message.getStatus(), 0xB0u);
    QCOMPARE(message.channel, 7u);
    QCOMPARE(message.getPitch(), 61u);
    QCOMPARE(message.getVelocity(), 99u);
    QCOMPARE(message.getNumber(), 74u);
    QCOMPARE(message.value, 12345u);
    QCOMPARE(message.timestamp, 2.5);
    QCOMPARE(message.sysexData, (Bytes{ 0xF0, 0x7E, 0xF7 }));
}

void TestQMidiMessage::setSysexDataTakesTheBytes()
{
    QMidiMessage message;
    Bytes data = { 0xF0, 0x01, 0x02, 0x03 };
    message.setSysexData(data);
    // The bytes move out of the caller's vector, which is left empty; a caller that needs them
    // again must keep its own copy.
    QVERIFY(data.empty());
    QCOMPARE(message.sysexData, (Bytes{ 0xF0, 0x01, 0x02, 0x03 }));

    // A second call replaces what was there.
    Bytes other = { 0xF0, 0x09 };
    message.setSysexData(other);
    QVERIFY(other.empty());
    QCOMPARE(message.sysexData, (Bytes{ 0xF0, 0x09 }));
}

void TestQMidiMessage::copyConstructorCopiesEveryField()
{
    QObject parent;
    QMidiMessage original(&parent);
    Bytes sysex = { 0xF0, 0x11, 0x22 };
    original.setStatus(0xF0)->setChannel(0)->setPitch(1)->setVelocity(2)->setNumber(3)->setValue(4)->setTimestamp(5.25)->setSysexData(sysex);
    // This call must come before the copy is made: it fills the cache, and without it the check of
    // copy.rawMessage below would find an empty vector. The closing F7 is added to the raw form
    // only, so sysexData keeps three bytes while rawMessage has four.
    QCOMPARE(original.getRawMessage(), (Bytes{ 0xF0, 0x11, 0x22, 0xF7 }));

    QMidiMessage copy(original);
    QCOMPARE(copy.status, 0xF0u);
    QCOMPARE(copy.channel, 0u);
    QCOMPARE(copy.pitch, 1u);
    QCOMPARE(copy.velocity, 2u);
    QCOMPARE(copy.number, 3u);
    QCOMPARE(copy.value, 4u);
    QCOMPARE(copy.timestamp, 5.25);
    QCOMPARE(copy.sysexData, (Bytes{ 0xF0, 0x11, 0x22 }));
    QCOMPARE(copy.rawMessage, (Bytes{ 0xF0, 0x11, 0x22, 0xF7 }));
    // The copy is a message of its own, not a second child of the parent.
    QCOMPARE(copy.parent(), nullptr);
    QCOMPARE(parent.children().size(), 1);

    // Usable as a value through the meta-type system.
    const QVariant variant = QVariant::fromValue(copy);
    // Reading the value back out of the QVariant yields another copy, so this also goes through
    // the copy constructor.
    QCOMPARE(variant.value<QMidiMessage>().sysexData, copy.sysexData);
}

void TestQMidiMessage::rawMessage_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<uint>("channel");
    QTest::addColumn<uint>("pitch");
    QTest::addColumn<uint>("velocity");
    QTest::addColumn<uint>("number");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QByteArray>("sysex");
    QTest::addColumn<QByteArray>("raw");

    // The first raw byte is the status plus the channel less one: 0x80 on channel 1 stays 0x80,
    // and 0x90 on channel 16 becomes 0x9F.
    QTest::newRow("note off ch1") << 0x80u << 1u << 60u << 64u << 0u << 0u << QByteArray() << QByteArray("\x80\x3C\x40", 3);
    // The length is given explicitly because the data ends in a zero byte, at which a QByteArray
    // made from a plain C string would stop, losing the velocity.
    QTest::newRow("note on ch16") << 0x90u << 16u << 60u << 0u << 0u << 0u << QByteArray() << QByteArray("\x9F\x3C\x00", 3);
    QTest::newRow("control change ch3") << 0xB0u << 3u << 0u << 0u << 7u << 100u << QByteArray() << QByteArray("\xB2\x07\x64", 3);
    QTest::newRow("program change ch6") << 0xC0u << 6u << 0u << 0u << 7u << 0u << QByteArray() << QByteArray("\xC5\x07", 2);
    QTest::newRow("channel pressure ch10") << 0xD0u << 10u << 0u << 0u << 90u << 0u << QByteArray() << QByteArray("\xD9\x5A", 2);
    // From here to the reset row an empty result is expected: these kinds get no raw form,
    // whatever their fields hold.
    QTest::newRow("poly pressure has none") << 0xA0u << 1u << 60u << 0u << 0u << 50u << QByteArray() << QByteArray();
    QTest::newRow("pitch bend has none") << 0xE0u << 1u << 0u << 0u << 0u << 8192u << QByteArray() << QByteArray();
    QTest::newRow("song position has none") << 0xF2u << 0u << 0u << 0u << 0u << 0u << QByteArray() << QByteArray();
    QTest::newRow("clock has none") << 0xF8u << 0u << 0u << 0u << 0u << 0u << QByteArray() << QByteArray();
    QTest::newRow("reset has none") << 0xFFu << 0u << 0u << 0u << 0u << 0u << QByteArray() << QByteArray();
    QTest::newRow("sysex with F7") << 0xF0u << 0u << 0u << 0u << 0u << 0u << QByteArray("\xF0\x01\x02\xF7", 4) << QByteArray("\xF0\x01\x02\xF7", 4);
    // F7 is appended only when the last byte is not F7 already, so F0 01 02 gains one and the row
    // above stays at four bytes.
    QTest::newRow("sysex without F7") << 0xF0u << 0u << 0u << 0u << 0u << 0u << QByteArray("\xF0\x01\x02", 3) << QByteArray("\xF0\x01\x02\xF7", 4);
    QTest::newRow("sysex ending in F7 F7 keeps both") << 0xF0u << 0u << 0u << 0u << 0u << 0u << QByteArray("\xF0\xF7\xF7", 3) << QByteArray("\xF0\xF7\xF7", 3);
    // With no data there is no last byte to look at, and the result is the lone terminator without
    // a leading F0.
    QTest::newRow("empty sysex") << 0xF0u << 0u << 0u << 0u << 0u << 0u << QByteArray() << QByteArray("\xF7", 1);
}

void TestQMidiMessage::rawMessage()
{
    QFETCH(uint, status);
    QFETCH(uint, channel);
    QFETCH(uint, pitch);
    QFETCH(uint, velocity);
    QFETCH(uint, number);
    QFETCH(uint, value);
    QFETCH(QByteArray, sysex);
    QFETCH(QByteArray, raw);

    QMidiMessage message;
    // A separate vector is needed because setSysexData empties the one it is given; the final
    // check builds its expectation from the fetched column again.
    Bytes sysexBytes(sysex.begin(), sysex.end());
    message.setStatus(status)->setChannel(channel)->setPitch(pitch)->setVelocity(velocity)->setNumber(number)->setValue(value)->setSysexData(sysexBytes);

    const Bytes expected(raw.begin(), raw.end());
    QCOMPARE(message.getRawMessage(), expected);
    // The field is read after the call, which shows that the result was stored as well as
    // returned; for kinds without raw form it stays empty.
    QCOMPARE(message.rawMessage, expected);
    // The bytes of the message itself are left as they were.
    QCOMPARE(message.sysexData, Bytes(sysex.begin(), sysex.end()));
}

void TestQMidiMessage::rawMessageIsCachedOnFirstUse()
{
    QMidiMessage message;
    message.setStatus(0x90)->setChannel(2)->setPitch(64)->setVelocity(100);
    QCOMPARE(message.getRawMessage(), (Bytes{ 0x91, 0x40, 0x64 }));

    // Setters do not clear the cache. Built from these fields the message would be B8 03 04, yet
    // the note from the first call, 91 40 64, is still returned.
    message.setStatus(0xB0)->setChannel(9)->setPitch(1)->setVelocity(2)->setNumber(3)->setValue(4);
    QCOMPARE(message.getRawMessage(), (Bytes{ 0x91, 0x40, 0x64 }));

    // The result is a copy: changing it leaves the cache alone.
    Bytes raw = message.getRawMessage();
    raw[0] = 0x00;
    QCOMPARE(message.getRawMessage(), (Bytes{ 0x91, 0x40, 0x64 }));

    QMidiMessage sysex;
    Bytes data = { 0xF0, 0x05 };
    sysex.setStatus(0xF0)->setChannel(0)->setSysexData(data);
    QCOMPARE(sysex.getRawMessage(), (Bytes{ 0xF0, 0x05, 0xF7 }));
    Bytes other = { 0xF0, 0x06, 0x07, 0xF7 };
    // The same holds for sysex: the new data replaces sysexData, but the raw form still carries
    // the 05 of the first call.
    sysex.setSysexData(other);
    QCOMPARE(sysex.getRawMessage(), (Bytes{ 0xF0, 0x05, 0xF7 }));
}

void TestQMidiMessage::rawMessageOfAKindWithoutRawFormIsBuiltAnew()
{
    // An empty cache means "not built yet", so a kind without raw form
    // takes the fields as they are at each call.
    QMidiMessage message;
    message.setStatus(0xE0)->setChannel(1)->setValue(8192);
    QVERIFY(message.getRawMessage().empty());
    // The channel is still 1 from the chain above, so program 5 gives C0 05. The earlier call left
    // nothing in the cache, which is why the new status takes effect here.
    message.setStatus(0xC0)->setNumber(5);
    QCOMPARE(message.getRawMessage(), (Bytes{ 0xC0, 0x05 }));
}

QTEST_GUILESS_MAIN(TestQMidiMessage)
#include "tst_qmidimessage.moc"
