#ifndef BANKBYTES_H
#define BANKBYTES_H

// The working bank gPrograms as bytes, for tests that compare the whole bank
// before and after what the window did.

#include <QByteArray>
#include <QStringList>

#include <cstdint>

// The 65536 bytes of gPrograms.
QByteArray bankBytes();

// Byte `offset` of program `idx` in gPrograms.
uint8_t *programByte(int idx, int offset);

// Where two banks differ, one line per byte with its program and offset;
// empty when they are equal.
QStringList bankDifferences(const QByteArray &expected, const QByteArray &actual);

#endif // BANKBYTES_H
