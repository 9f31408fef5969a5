// The command table: every code with its name, its answer and its wait.

#include <QtTest>

#include "modulecommands.h"

// The expected values are written out a second time here instead of being taken from the header,
// so a changed code, name, answer or wait in the table fails a test until it is changed in both
// places.
class TestModuleCommands : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void tableInCodeOrder();
    void unknownCodes_data();
    void unknownCodes();
    void variationAndSystemBytes();
};

void TestModuleCommands::table_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("timeout");

    // The three kinds of answer, as int so that they fit the column type. Rows without an answer
    // have a wait of 0; the others give the wait in milliseconds.
    const int none = ModuleCommandInfo::NoAnswer;
    const int ack = ModuleCommandInfo::AckAnswer;
    const int reply = ModuleCommandInfo::AnyReply;
    struct Row { int code; const char *name; int answer; int timeout; };
    const Row rows[] = {
        {0x00, "ComSamTest", none, 0},
        {0x01, "ComSystem", none, 0},
        {0x02, "ComIdentify", ack, 5000},
        {0x03, "ComCpData", ack, 60000},
        {0x05, "ComStmFlashErase", ack, 30000},
        {0x06, "ComStmFlashWrite", ack, 60000},
        {0x07, "ComSamReset", none, 0},
        {0x08, "ComSamChipErase", none, 0},
        {0x09, "ComSamFlashWriteStart", ack, 5000},
        {0x0A, "ComSamFlashData", ack, 5000},
        {0x0B, "ComSamFlashEnd", ack, 5000},
        {0x0C, "ComSamFlashNextBlock", ack, 5000},
        {0x0E, "ComSamFlashReadStart", ack, 5000},
        {0x0F, "ComSamPcmChecksum", none, 0},
        {0x11, "ComComparePcmFromUsb", none, 0},
        {0x12, "ComCompareParametersFromUsb", none, 0},
        {0x13, "ComGetUsbFileList", reply, 50000},
        {0x15, "ComWritePcmFromUsb", none, 0},
        {0x16, "ComWriteParametersFromUsb", none, 0},
        {0x1E, "ComStmFlashRead", ack, 5000},
        {0x20, "ComVoiceChange", none, 0},
        {0x21, "ComVariation", none, 0},
        {0x24, "ComTest", ack, 5000},
        {0x25, "ComcopyProgramsFromFlashToRam", ack, 5000},
        {0x26, "ComReadProgramsRam", ack, 5000},
        {0x27, "ComGetCurrentProgram", ack, 5000},
        {0x28, "ComSamFlashReadData", ack, 5000},
        {0x29, "ComOrganVariation", none, 0},
        {0x2A, "ComGetSerialNum", ack, 5000},
        {0x2C, "ComSamPanic", none, 0},
        {0x2D, "ComGmVoiceChange", none, 0},
        {0x2E, "ComGmVoiceVariation", none, 0},
        {0x2F, "ComSamData", none, 0},
        {0x30, "ComReadGmDataRam", ack, 5000},
    };
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.code << QString::fromLatin1(r.name) << r.answer << r.timeout;
    // The rows look up the commands listed here, so they cannot notice an extra one. The equal
    // count closes that gap.
    QCOMPARE(moduleCommandCount, sizeof(rows) / sizeof(rows[0]));
}

void TestModuleCommands::table()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(int, timeout);

    const ModuleCommandInfo *info = moduleCommand(uint8_t(code));
    QVERIFY(info);
    QCOMPARE(int(info->code), code);
    QCOMPARE(QString::fromLatin1(info->name), name);
    QCOMPARE(QString::fromLatin1(moduleCommandName(uint8_t(code))), name);
    QCOMPARE(int(info->answer), answer);
    QCOMPARE(info->timeoutMs, timeout);
}

void TestModuleCommands::tableInCodeOrder()
{
    // The strict comparison rules out duplicate codes as well as a wrong order. A failure names
    // the later entry of the pair.
    for (size_t i = 1; i < moduleCommandCount; ++i)
        QVERIFY2(moduleCommandTable[i - 1].code < moduleCommandTable[i].code, moduleCommandTable[i].name);
}

void TestModuleCommands::unknownCodes_data()
{
    QTest::addColumn<int>("code");
    // Codes from the gaps in the table, the first one past its end, and the highest byte value.
    // 0xAC and 0x53 are the module's ACK and NACK, which must not be taken for commands.
    for (int code : {0x04, 0x0D, 0x10, 0x14, 0x17, 0x1F, 0x22, 0x23, 0x2B, 0x31, 0x53, 0xAC, 0xFF})
        QTest::newRow(QByteArray::number(code, 16).constData()) << code;
}

void TestModuleCommands::unknownCodes()
{
    QFETCH(int, code);
    QVERIFY(!moduleCommand(uint8_t(code)));
    QVERIFY(!moduleCommandName(uint8_t(code)));
}

void TestModuleCommands::variationAndSystemBytes()
{
    // These values go into payloads, not into the code field, so they may coincide with command
    // codes or gaps: 0x14 is no command, yet it is the first payload byte when a program is
    // loaded. 111 and 112 appear as 6f and 70 in the payloads of the General MIDI variations.
    QCOMPARE(int(VarLoadProgram), 0x14);
    QCOMPARE(int(VarSetup), 0x15);
    QCOMPARE(int(SystemEnterProgrammingMode), 0xA5);
    QCOMPARE(int(SystemExitProgrammingMode), 0xA7);
    QCOMPARE(int(SystemRestart), 0xAA);
    QCOMPARE(int(GmVarMute), 111);
    QCOMPARE(int(GmVarSolo), 112);
    QCOMPARE(MaxCommandPayload, 32768);
}

// Runs the tests under a QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TestModuleCommands)
#include "tst_modulecommands.moc"
