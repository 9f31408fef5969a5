#ifndef TESTIMAGES_H
#define TESTIMAGES_H

// Images for the tests, made from the module's image layouts (no image of a
// real module is used):
//
//   - loader and application images: reset word E0 FF 01 20, start
//     signature at 392, end signature at n - 32, MD5 trailer over the image
//     with the trailer zeroed; the other bytes are a seeded pseudo-random
//     body;
//   - DSP firmware images: a seeded body with a version banner at a chosen
//     offset;
//   - "Bank" files (PCM and parameter images) of any size, written to disk
//     piece by piece so that even large ones are never held in memory; their
//     bytes follow bankFileByte(), so a test can check any range of them.
//
// This builder is written independently of the editor's checks.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace TestImages {

enum class Controller { Application, Loader };

// A valid image of `size` bytes (size >= 512).
QByteArray controllerImage(Controller kind, int size, uint32_t seed = 1);

// Recomputes the MD5 trailer (the last 16 bytes) after the image was changed.
void sealDigest(QByteArray &image);

// A DSP firmware banner: "5916ZOR   SAM<sam> V<major>.<minor> <month> <year>".
QByteArray samBanner(int sam = 2, int majorVersion = 1, int minorVersion = 23,
                     const char *month = "March", int year = 2021);

// `size` bytes of seeded body with `banner` copied in at `offset` (the body
// holds no banner of its own; a banner reaching past the end is cut off).
QByteArray samFirmware(int size, int offset, const QByteArray &banner = samBanner(), uint32_t seed = 7);

// Byte `i` of a "Bank" file: "Bank" in bytes 0..3, then a pattern that
// differs from one 32 KB piece of the file to the next.
uint8_t bankFileByte(qint64 i);
// The bytes [from, from + count) of a "Bank" file.
QByteArray bankFileBytes(qint64 from, int count);
// Writes a "Bank" file of `size` bytes to `path`, 64 KB at a time.
bool writeBankFile(const QString &path, qint64 size);

// Writes `bytes` to `path` (replacing it).
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace TestImages

#endif // TESTIMAGES_H
