/*
 * Checks that a MIDI output object hands port listing, opening and sending straight to the
 * library, with no real device involved. Every test builds its own TestMidiBackend first and the
 * QMidiOut after it, so the output is destroyed first. Calls go in through the QMidiOut, and the
 * results are read back from the backend's record of outputs and sent bytes. A port has to be
 * added to the backend before it can be opened by its index.
 */
#include "qmidiout.h"
#include "testmidibackend.h"

#include <RtMidi.h>

#include <QtTest>

#include <stdexcept>

using Bytes = std::vector<unsigned char>;

class TestQMidiOut : public QObject
{
    Q_OBJECT

private slots:
    void constructorSetsUpTheLibraryOutput();
    void portNamesInPortOrder();
    void openAndClose();
    void openFailuresPassThrough();
    void sendsEachMessageWhole();
    void sendFailuresPassThrough_data();
    void sendFailuresPassThrough();
};

void TestQMidiOut::constructorSetsUpTheLibraryOutput()
{
    TestMidiBackend backend;
    QObject parent;
    QMidiOut *out = new QMidiOut(&parent);
    QCOMPARE(out->parent(), &parent);
    QCOMPARE(backend.outputs().size(), 1);
    QCOMPARE(backend.outputs()[0].clientName, QString("RtMidi Output Client"));
    QVERIFY(!out->isPortOpen());
    delete out;
    QVERIFY(backend.outputs().isEmpty());
}

void TestQMidiOut::portNamesInPortOrder()
{
    TestMidiBackend backend;
    // The output exists before any port is added, so the names must be looked up at each call; the
    // input port between the two outputs must not take an index.
    QMidiOut out;
    QVERIFY(out.getPortNames().isEmpty());
    backend.addOutputPort("Midi Through Port-0");
    backend.addInputPort("not an output");
    backend.addOutputPort("MIDIOUT2 (Vorpel Zor)");
    QCOMPARE(out.getPortNames(), QStringList({ "Midi Through Port-0", "MIDIOUT2 (Vorpel Zor)" }));
}

void TestQMidiOut::openAndClose()
{
    TestMidiBackend backend;
    backend.addOutputPort("first");
    backend.addOutputPort("second");
    QMidiOut out;

    out.openPort(1);
    QVERIFY(out.isPortOpen());
    QCOMPARE(backend.outputs()[0].connectedTo, QString("second"));
    QCOMPARE(backend.outputs()[0].portName, QString("RtMidi Output"));

    out.closePort();
    QVERIFY(!out.isPortOpen());
    out.openPort(0);
    QCOMPARE(backend.outputs()[0].connectedTo, QString("first"));
}

void TestQMidiOut::openFailuresPassThrough()
{
    TestMidiBackend backend;
    backend.addOutputPort("only");
    QMidiOut out;
    QVERIFY_THROWS_EXCEPTION(RtMidiError, out.openPort(3));
    // The index is valid this time: the backend refuses the open, and the port must not count as
    // open afterwards.
    backend.setOpenFails("only", true);
    QVERIFY_THROWS_EXCEPTION(RtMidiError, out.openPort(0));
    QVERIFY(!out.isPortOpen());
}

void TestQMidiOut::sendsEachMessageWhole()
{
    TestMidiBackend backend;
    backend.addOutputPort("module");
    QMidiOut out;
    out.openPort(0);

    // 37459 bytes is the frame length of a 32768-byte payload, so a link frame of the largest size
    // has to go out in one piece, between two short messages that show the order is kept.
    Bytes frame(37459, 0x2A);
    frame.front() = 0xF0;
    frame.back() = 0xF7;
    const Bytes note = { 0x90, 0x3C, 0x40 };
    const Bytes program = { 0xC5, 0x07 };
    out.sendMessage(&note);
    out.sendMessage(&frame);
    out.sendMessage(&program);

    const QList<Bytes> sent = backend.sent("module");
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0], note);
    QCOMPARE(sent[1], frame);
    QCOMPARE(sent[2], program);
    // The caller's bytes are left alone.
    QCOMPARE(frame.size(), std::size_t(37459));
    QCOMPARE(note, (Bytes{ 0x90, 0x3C, 0x40 }));
}

void TestQMidiOut::sendFailuresPassThrough_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("caught");
    QTest::newRow("RtMidiError") << int(TestMidiBackend::SendFailure::RtMidi) << "RtMidiError";
    QTest::newRow("standard exception") << int(TestMidiBackend::SendFailure::Standard) << "std::exception";
    QTest::newRow("anything else") << int(TestMidiBackend::SendFailure::Unknown) << "other";
}

void TestQMidiOut::sendFailuresPassThrough()
{
    QFETCH(int, failure);
    QFETCH(QString, caught);

    TestMidiBackend backend;
    backend.addOutputPort("module");
    QMidiOut out;
    out.openPort(0);
    backend.setSendFailure(TestMidiBackend::SendFailure(failure));

    const Bytes note = { 0x90, 0x3C, 0x40 };
    // Stays as it is if sendMessage swallows the exception, which then fails the comparison.
    QString what = "nothing";
    // RtMidiError derives from std::exception, so its handler has to come first or the first row
    // would be reported as the standard one.
    try {
        out.sendMessage(&note);
    } catch (const RtMidiError &) {
        what = "RtMidiError";
    } catch (const std::exception &) {
        what = "std::exception";
    } catch (...) {
        what = "other";
    }
    QCOMPARE(what, caught);
    QVERIFY(backend.sent("module").isEmpty());

    backend.setSendFailure(TestMidiBackend::SendFailure::None);
    out.sendMessage(&note);
    QCOMPARE(backend.sent("module").size(), 1);
}

QTEST_GUILESS_MAIN(TestQMidiOut)
#include "tst_qmidiout.moc"
