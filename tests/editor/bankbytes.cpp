/*
 * Copies the program bank as raw bytes, points into it, and lists the bytes where two copies
 * differ.
 */
#include "bankbytes.h"

#include "programs.h"

QByteArray bankBytes()
{
    // A deep copy, so later writes to gPrograms leave it unchanged.
    return QByteArray(reinterpret_cast<const char *>(&gPrograms), sizeof gPrograms);
}

uint8_t *programByte(int idx, int offset)
{
    return reinterpret_cast<uint8_t *>(&gPrograms.programs[idx]) + offset;
}

QStringList bankDifferences(const QByteArray &expected, const QByteArray &actual)
{
    QStringList out;
    const int size = qMin(expected.size(), actual.size());
    for (int i = 0; i < size; ++i) {
        if (expected[i] != actual[i]) {
            // With 511-byte programs, index 2560 reads as program 5 byte 5.
            out << QStringLiteral("bank byte %1 (program %2 byte %3): expected %4, is %5")
                       .arg(i)
                       .arg(i / int(sizeof(TProgram)))
                       .arg(i % int(sizeof(TProgram)))
                       .arg(uint8_t(expected[i]))
                       .arg(uint8_t(actual[i]));
        }
    }
    if (expected.size() != actual.size())
        out << QStringLiteral("sizes %1 and %2").arg(expected.size()).arg(actual.size());
    return out;
}
