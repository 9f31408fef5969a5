// The developer tools of the Debug page, the Tools menu and "Panic!": raw
// DSP messages byte for byte, the module commands with their busy window,
// the packet-size test, the serial box and the DSP flash test.

#include <QtTest>

#include <QLineEdit>
#include <QRadioButton>

#include "modulecommands.h"
#include "moduleinfo.h"
#include "samflashtest.h"
#include "qmidiutils.h"
#include "windowfixture.h"
#include "zorformui.h"

namespace {

// Spaces are removed before decoding, so expected frames can be written byte by byte. Adjacent
// literals may also meet without a space between them, as in the "hq on" row, where "06 01" runs
// straight into "F5 01".
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Keeps the order of sending and drops the code, so a caller that must also rule out other
// commands compares codesOf() as well.
QList<QByteArray> payloadsOf(const QList<SimulatedModule::Command> &commands, uint8_t code)
{
    QList<QByteArray> out;
    for (const auto &c : commands)
        if (c.code == code)
            out << c.payload;
    return out;
}

// Comparing the whole list checks number, order and kind at once: one stray command makes it
// longer than expected.
QList<int> codesOf(const QList<SimulatedModule::Command> &commands)
{
    QList<int> out;
    for (const auto &c : commands)
        out << c.code;
    return out;
}

} // namespace

// Lets Answer travel through QTest::addColumn and QFETCH in readSerialWithoutAnswer. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace and
// before the first use.
Q_DECLARE_METATYPE(SimulatedModule::Answer)

class TestTestTools : public QObject
{
    Q_OBJECT

private slots:
    // Each element of "payloads" is the payload of one 0x2F command. Several MIDI messages inside
    // one element must therefore arrive together, while two elements mean two commands in that
    // order.
    void rawMessages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<QByteArray>>("payloads");

        // The position becomes the last byte unchanged: 100 is 0x64. The next two rows take the
        // ends of the range, 0 and 127 (0x7F).
        QTest::newRow("hq drive 100") << "hqDrive" << 100
                                      << QList<QByteArray>{hex("F5 01 B0 63 3E B0 62 04 B0 06 64")};
        QTest::newRow("hq drive 0") << "hqDrive" << 0 << QList<QByteArray>{hex("F5 01 B0 63 3E B0 62 04 B0 06 00")};
        QTest::newRow("hq drive 127") << "hqDrive" << 127
                                      << QList<QByteArray>{hex("F5 01 B0 63 3E B0 62 04 B0 06 7F")};
        // Three messages joined into one payload, so the click has to produce a single command of
        // 33 bytes.
        QTest::newRow("hq on") << "hqOn" << 0
                               << QList<QByteArray>{hex("F5 01 B0 63 3E B0 62 00 B0 06 01"
                                                        "F5 01 B0 63 3E B0 62 7F B0 06 01"
                                                        "F5 01 B0 63 3E B0 62 03 B0 06 02")};
        // Only two messages here: the third one of "hq on" (62 03, value 02) has no counterpart
        // when switching off.
        QTest::newRow("hq off") << "hqOff" << 0
                                << QList<QByteArray>{hex("F5 01 B0 63 3E B0 62 00 B0 06 00"
                                                         "F5 01 B0 63 3E B0 62 7F B0 06 00")};
        // The three insert rows differ only in the ninth byte: 00, 03 and 12.
        QTest::newRow("no insert") << "insertOff" << 0 << QList<QByteArray>{hex("F0 41 00 42 12 40 40 22 00 00 F7")};
        QTest::newRow("insert 1") << "insert1" << 0 << QList<QByteArray>{hex("F0 41 00 42 12 40 40 22 03 00 F7")};
        QTest::newRow("insert 2") << "insert2" << 0 << QList<QByteArray>{hex("F0 41 00 42 12 40 40 22 12 00 F7")};
        QTest::newRow("second reverb level 33")
            << "revLevel" << 33 << QList<QByteArray>{hex("F5 01 B0 63 32 B0 62 07 B0 06 21")};
        // One move of this dial gives two separate commands: first 5C with the position (100 is
        // 0x64), then 5B with 0. Position 0 still sends both.
        QTest::newRow("second reverb send 100")
            << "revSend" << 100 << QList<QByteArray>{hex("F5 01 B0 5C 64"), hex("F5 01 B0 5B 00")};
        QTest::newRow("second reverb send 0")
            << "revSend" << 0 << QList<QByteArray>{hex("F5 01 B0 5C 00"), hex("F5 01 B0 5B 00")};
    }

    void rawMessages()
    {
        QFETCH(QString, action);
        QFETCH(int, position);
        QFETCH(QList<QByteArray>, payloads);

        WindowFixture f;
        Ui_ZorForm &ui = f.form();
        // The dials are driven by emitting sliderMoved, the signal of a user's drag; setValue()
        // would raise valueChanged instead. A row whose action matches no branch sends nothing and
        // fails at the comparison of the codes.
        if (action == "hqDrive")
            emit ui.hqDist2DriveDial->sliderMoved(position);
        else if (action == "hqOn")
            ui.hqDist2OnBtn->click();
        else if (action == "hqOff")
            ui.hqDist2OffBtn->click();
        else if (action == "insertOff")
            ui.insertOffRadioBtn->click();
        else if (action == "insert1")
            ui.insert1RadioBtn->click();
        else if (action == "insert2")
            ui.insert2RadioBtn->click();
        else if (action == "revLevel")
            emit ui.secondRevLevelDial->sliderMoved(position);
        else if (action == "revSend")
            emit ui.secondRevSendDial->sliderMoved(position);
        WindowFixture::settle();

        const auto commands = f.sent();
        // Builds as many 0x2F codes as payloads are expected, {0x2F, 0x2F} for "revSend", so a
        // command with another code fails here although payloadsOf() below would filter it out.
        QCOMPARE(codesOf(commands), QList<int>(payloads.size(), 0x2F));
        QCOMPARE(payloadsOf(commands, 0x2F), payloads);
        QVERIFY(f.prompts.shown.isEmpty());
    }

    void insertRadioButtonsSelectOneWithoutSignals()
    {
        WindowFixture f;
        Ui_ZorForm &ui = f.form();
        QRadioButton *const buttons[] = {ui.insertOffRadioBtn, ui.insert1RadioBtn, ui.insert2RadioBtn};
        for (int clicked = 0; clicked < 3; ++clicked) {
            // Cleared for each click, so that the count at the end of the round belongs to this
            // button alone.
            f.clearSent();
            buttons[clicked]->click();
            WindowFixture::settle();
            for (int i = 0; i < 3; ++i)
                QCOMPARE(buttons[i]->isChecked(), i == clicked);
            // One send per click: the others' signals stayed blocked.
            QCOMPARE(f.sent().size(), 1);
        }
    }

    void sendSamData_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("sent");

        // Fields 3 and 4 are empty, so the 7F in field 5 must not be sent: reading stops at the
        // first gap and does not skip over it.
        QStringList three{"F0", "41", "10", "", "", "7F"};
        QTest::newRow("first run ends at the first empty field") << three << hex("F0 41 10");
        QStringList all;
        QByteArray allBytes;
        // Field i holds A0 + i, so the bytes run from A0 to AF and a swapped or missing field
        // shows up in the comparison.
        for (int i = 0; i < 16; ++i) {
            all << QString::number(0xA0 + i, 16).toUpper();
            allBytes.append(char(0xA0 + i));
        }
        QTest::newRow("all sixteen") << all << allBytes;
        // Sets no field at all, and so relies on the line edits being empty when the window is
        // built.
        QTest::newRow("none") << QStringList() << QByteArray();
        QTest::newRow("first empty") << QStringList{"", "41"} << QByteArray();
        QTest::newRow("one digit") << QStringList{"7"} << hex("07");
    }

    void sendSamData()
    {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, sent);

        WindowFixture f;
        Ui_ZorForm &ui = f.form();
        // The array index is the position of the byte in the message, so the order of the entries
        // matters.
        QLineEdit *const edits[] = {ui.byte0LineEdit,  ui.byte1LineEdit,  ui.byte2LineEdit,  ui.byte3LineEdit,
                                    ui.byte4LineEdit,  ui.byte5LineEdit,  ui.byte6LineEdit,  ui.byte7LineEdit,
                                    ui.byte8LineEdit,  ui.byte9LineEdit,  ui.byte10LineEdit, ui.byte11LineEdit,
                                    ui.byte12LineEdit, ui.byte13LineEdit, ui.byte14LineEdit, ui.byte15LineEdit};
        for (int i = 0; i < fields.size(); ++i)
            edits[i]->setText(fields[i]);
        f.window().sendSamData();
        WindowFixture::settle();

        // An empty expectation means that no command is sent, not one with an empty payload.
        if (sent.isEmpty()) {
            QVERIFY(f.sent().isEmpty());
        } else {
            // Checked before the payload is read: QCOMPARE leaves the function on failure, so
            // sent()[0] is reached only when there is exactly one command.
            QCOMPARE(codesOf(f.sent()), QList<int>{0x2F});
            QCOMPARE(f.sent()[0].payload, sent);
        }
        QVERIFY(f.prompts.shown.isEmpty());
    }

    // The first byte of "frame" is the command code and the rest its payload: "01 AA" is code 0x01
    // with payload AA, while "07" has an empty payload.
    void moduleCommandsDisableTheWindowWhileTheyRun_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QByteArray>("frame");  // code, then payload
        QTest::newRow("system reset") << "systemReset" << hex("01 AA");
        QTest::newRow("sam reset") << "samReset" << hex("07");
        QTest::newRow("panic") << "samPanic" << hex("2C");
    }

    void moduleCommandsDisableTheWindowWhileTheyRun()
    {
        QFETCH(QString, slot);
        QFETCH(QByteArray, frame);

        WindowFixture f;
        // Starts as true so that the test also fails if the module never receives a command and
        // the handler below does not run.
        bool enabledWhileSent = true;
        // Samples the window's state at the moment the command reaches the module. After settle()
        // the window is enabled again and the busy phase could no longer be seen.
        QObject::connect(&f.module(), &SimulatedModule::commandReceived, &f.window(),
                         [&](const SimulatedModule::Command &) { enabledWhileSent = f.window().isEnabled(); });
        // The slot is looked up by name at run time; invokeMethod returns false for an unknown
        // name, so a renamed slot fails here.
        QVERIFY(QMetaObject::invokeMethod(&f.window(), slot.toLatin1().constData()));
        WindowFixture::settle();

        QCOMPARE(f.sent().size(), 1);
        QCOMPARE(f.sent()[0].code, uint8_t(frame.at(0)));
        QCOMPARE(f.sent()[0].payload, frame.mid(1));
        QVERIFY(!enabledWhileSent);
        QVERIFY(f.window().isEnabled());
    }

    void panicIsInTheHelpMenu()
    {
        WindowFixture f;
        f.form().actionPanic->trigger();
        WindowFixture::settle();
        QCOMPARE(codesOf(f.sent()), QList<int>{0x2C});
    }

    // No end frame is scripted, so the window must still be disabled after settle() and no box may
    // have appeared. The fixture is destroyed while the wait is still on.
    void samTestWaitsForTheEndFrame()
    {
        WindowFixture f;
        f.window().samTest();
        WindowFixture::settle();
        QCOMPARE(codesOf(f.sent()), QList<int>{0x00});
        QVERIFY(!f.window().isEnabled());
        QVERIFY(f.prompts.shown.isEmpty());
    }

    void samTestWithoutModuleLeavesTheWindowEnabled()
    {
        WindowFixture f;
        // The ports are closed before the command, so samTest() has to refuse it: nothing sent,
        // one warning, and no disabled window left waiting for an end frame.
        f.link().closePorts();
        QVERIFY(!f.link().isConnected());
        f.window().samTest();
        WindowFixture::settle();
        QVERIFY(f.sent().isEmpty());
        QVERIFY(f.window().isEnabled());
        QCOMPARE(f.prompts.summary(), QStringList{"warning|Warning|Not connected"});
    }

    // With packet size 0 the test fails before anything is sent, so the value of "goodEcho" makes
    // no difference in that row.
    void packetSizeTest_data()
    {
        QTest::addColumn<int>("packetSize");
        QTest::addColumn<bool>("goodEcho");
        QTest::addColumn<QString>("box");
        QTest::newRow("64, good echo") << 64 << true << "information|Info|Test passed.\nPacket size:64";
        QTest::newRow("512, good echo") << 512 << true << "information|Info|Test passed.\nPacket size:512";
        QTest::newRow("64, bad echo") << 64 << false << "critical|Error|Test failed.\nPacket size:64";
        QTest::newRow("no identification") << 0 << true << "critical|Error|Test failed.\nPacket size:0";
    }

    void packetSizeTest()
    {
        QFETCH(int, packetSize);
        QFETCH(bool, goodEcho);
        QFETCH(QString, box);

        WindowFixture f;
        // The packet size is read from the global module info, so writing it here selects the size
        // under test without an identification exchange.
        gModuleInfo.PacketSize = uint16_t(packetSize);
        // The bad answer has the right length but holds only zeros, so it is the content that
        // fails. The good one returns the payload with its bits inverted, for example 0x0F as
        // 0xF0.
        if (!goodEcho)
            f.module().script(0x24, SimulatedModule::Answer::ack(QByteArray(packetSize, '\0')));
        else
            f.module().setHandler(0x24, [](const SimulatedModule::Command &c) {
                QByteArray echo = c.payload;
                for (char &b : echo)
                    b = char(~uchar(b));
                return SimulatedModule::Answer::ack(echo);
            });
        // Set by the prompt callback while the box is up. It shows that the window stays disabled
        // until the result has been told, and it stays false if no box appears.
        bool disabledDuringBox = false;
        f.prompts.onShown = [&](const ScriptedPrompts::Shown &) { disabledDuringBox = !f.window().isEnabled(); };

        f.window().test();
        WindowFixture::settle();

        QCOMPARE(f.prompts.summary(), QStringList{box});
        QVERIFY(disabledDuringBox);
        QVERIFY(f.window().isEnabled());
        // Size 0 must not reach the module at all; the other sizes take exactly one 0x24 command.
        if (packetSize == 0)
            QVERIFY(f.sent().isEmpty());
        else
            QCOMPARE(codesOf(f.sent()), QList<int>{0x24});
    }

    void readSerial()
    {
        WindowFixture f;
        // 24 characters of id, then 10 of serial.
        f.module().script(ComGetSerialNum,
                          SimulatedModule::Answer::ack(QByteArray("0123456789ABCDEF01234567ZR12345678")));
        f.form().actionReadSerial->trigger();
        WindowFixture::settle();
        QCOMPARE(f.prompts.summary(),
                 QStringList{"information|Info|Id: 0123456789ABCDEF01234567\nSerial: ZR12345678"});
        QVERIFY(f.window().isEnabled());
    }

    // Silence, a refusal and a reply that is too short must end in the same warning. The short
    // reply has 33 bytes, one less than the 24 + 10 that readSerial() expects.
    void readSerialWithoutAnswer_data()
    {
        QTest::addColumn<SimulatedModule::Answer>("answer");
        QTest::newRow("silence") << SimulatedModule::Answer::silence();
        QTest::newRow("refused") << SimulatedModule::Answer::nack();
        QTest::newRow("short reply") << SimulatedModule::Answer::ack(QByteArray("0123456789ABCDEF01234567ZR1234567"));
    }

    void readSerialWithoutAnswer()
    {
        QFETCH(SimulatedModule::Answer, answer);
        WindowFixture f;
        f.module().script(ComGetSerialNum, answer);
        f.window().readSerial();
        WindowFixture::settle();
        QCOMPARE(f.prompts.summary(), QStringList{"warning|Warning|Cannot read Serial/Id"});
    }

    void flashTestSizes()
    {
        // Indexed by the position in the size box, 0 to 10. The last two entries are equal on
        // purpose of the comparison: indexes 9 and 10 both give 0xB4000.
        const uint32_t sizes[] = {0x4000, 0x8000, 0xC000, 0x10000, 0x20000, 0x40000,
                                  0x50000, 0x54000, 0x80000, 0xB4000, 0xB4000};
        for (int i = 0; i < 11; ++i)
            QCOMPARE(SamFlashTest::sizeForIndex(i), sizes[i]);
    }

    void flashTestCompare_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::addColumn<QString>("box");
        QTest::newRow("module keeps the data") << false << "information|Info|Read/Write SAM Flash succesfull";
        QTest::newRow("module changes a byte") << true << "warning|Warning|Read/Write SAM Flash error";
    }

    void flashTestCompare()
    {
        QFETCH(bool, corrupt);
        QFETCH(QString, box);

        WindowFixture f;
        const uint32_t address = 0x100000;
        f.form().addressLineEdit->setText("0x100000");
        // Index 0 is 0x4000 bytes, the size used for the checks at the end; the byte spoilt at
        // address + 100 lies inside that range.
        f.form().sizeComboBox->setCurrentIndex(0);
        f.form().compareRadioButton->setChecked(true);
        // XOR with a non-zero value changes the byte whatever it held. A second 0x0E would change
        // it back, so this relies on the read-back being started once per run.
        QObject::connect(&f.module(), &SimulatedModule::commandReceived, &f.window(),
                         [&](const SimulatedModule::Command &c) {
                             // At the start of the read-back, spoil one byte.
                             if (corrupt && c.code == 0x0E)
                                 f.memories().dspFlash()[int(address + 100)] ^= char(0x5A);
                         });
        QStringList steps;
        QObject::connect(&f.window(), &ZorForm::infoMessage, &f.window(), [&](QString m) { steps << m; });

        f.window().testFlashReadWrite();
        WindowFixture::settle();

        QCOMPARE(f.prompts.summary(), QStringList{box});
        // Needed before the order check: indexOf gives -1 for a missing step, which would count as
        // earlier. A missing "Reading" step fails the order check itself, since no index is below
        // -1.
        QVERIFY(steps.contains("Writing to SAM Flash ..."));
        QVERIFY(steps.indexOf("Writing to SAM Flash ...") < steps.indexOf("Reading from SAM Flash ..."));
        QCOMPARE(f.memories().dspAt(address, 0x4000).size(), 0x4000);
        // The size alone would also fit a range that was never written, so at least one byte has
        // to differ from 0xFF.
        QVERIFY(f.memories().dspAt(address, 0x4000) != QByteArray(0x4000, char(0xFF)));
    }

    void flashTestReadShowsNoBox()
    {
        WindowFixture f;
        f.form().addressLineEdit->setText("0x100000");
        f.form().sizeComboBox->setCurrentIndex(1);
        f.form().readRadioButton->setChecked(true);
        // A copy of the whole flash, not just the range read, so a write to any address would be
        // noticed.
        const QByteArray before = f.memories().dspFlash();
        f.window().testFlashReadWrite();
        WindowFixture::settle();
        QVERIFY(f.prompts.shown.isEmpty());
        QCOMPARE(f.memories().dspFlash(), before);
        // 0x0E starts a read and 0x09 a write; reading must use the first without ever sending the
        // second.
        QVERIFY(codesOf(f.sent()).contains(0x0E));
        QVERIFY(!codesOf(f.sent()).contains(0x09));
    }

    void flashTestRefusesBadAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        QTest::newRow("not hexadecimal") << "0x6000zz" << "warning|Warning|Invalid SAM Flash address: 0x6000zz";
        QTest::newRow("empty") << "" << "warning|Warning|Invalid SAM Flash address: ";
        // Addresses 0 to 15 and 0xFFFF are refused. The rows take both ends of the low range; "F"
        // also shows that the 0x prefix is optional and that the box prints the parsed number, not
        // the text.
        QTest::newRow("install request 0")
            << "0x0" << "warning|Warning|SAM Flash address 0x0 is reserved for sound bank requests";
        QTest::newRow("remove request 15")
            << "F" << "warning|Warning|SAM Flash address 0xf is reserved for sound bank requests";
        QTest::newRow("remove all 0xFFFF")
            << "0xFFFF" << "warning|Warning|SAM Flash address 0xffff is reserved for sound bank requests";
    }

    void flashTestRefusesBadAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, box);
        WindowFixture f;
        f.form().addressLineEdit->setText(text);
        // Write mode, so an address that slipped through would show up as a command or as changed
        // flash.
        f.form().writeRadioButton->setChecked(true);
        const QByteArray before = f.memories().dspFlash();
        f.window().testFlashReadWrite();
        WindowFixture::settle();
        QCOMPARE(f.prompts.summary(), QStringList{box});
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(f.memories().dspFlash(), before);
    }

    // The nearest neighbours of the refused values: 16 follows 15, and 0xFFFE and 0x10000 enclose
    // 0xFFFF.
    void flashTestAcceptsAddressesAroundTheRequests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("address");
        QTest::newRow("16") << "0x10" << 16u;
        QTest::newRow("0xFFFE") << "FFFE" << 0xFFFEu;
        QTest::newRow("0x10000") << "0x10000" << 0x10000u;
    }

    void flashTestAcceptsAddressesAroundTheRequests()
    {
        QFETCH(QString, text);
        QFETCH(uint, address);
        WindowFixture f;
        f.form().addressLineEdit->setText(text);
        f.form().sizeComboBox->setCurrentIndex(0);
        f.form().writeRadioButton->setChecked(true);
        f.window().testFlashReadWrite();
        WindowFixture::settle();
        QVERIFY(f.prompts.shown.isEmpty());
        const auto starts = payloadsOf(f.sent(), 0x09);
        QCOMPARE(starts.size(), 1);
        const QByteArray start = starts[0];
        QVERIFY(start.size() >= 4);
        // The address is the first four payload bytes, lowest first: 0x10000 arrives as 00 00 01
        // 00. The top byte is widened to uint32_t before the shift, because a uint8_t promotes to
        // int and 0x80 << 24 does not fit there.
        const uint32_t sentAddress = uint8_t(start[0]) | uint8_t(start[1]) << 8 | uint8_t(start[2]) << 16
            | uint32_t(uint8_t(start[3])) << 24;
        QCOMPARE(sentAddress, uint32_t(address));
    }
};

QTEST_MAIN(TestTestTools)
#include "tst_testtools.moc"
