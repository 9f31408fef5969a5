#ifndef TESTSOUNDBANKS_H
#define TESTSOUNDBANKS_H

// Sound-bank files (".sbk") for the tests, built from the file layout the
// module and the editor share (little-endian):
//
//   0..3     "Bank"
//   4..7     the number of samples (read by the module for its PCM numbers)
//   8..11    N: the length of the bank image in 16-bit words
//   12..15   zero
//   444..459 the bank's name, NUL-padded
//   ...      sample bytes up to the end of the bank image (2 x N bytes)
//   2 x N .. the voice descriptor text, to the end of the file
//
// The sample bytes follow a seeded pattern, so that a test can check any
// range of the image without holding it; files are written 64 KB at a time.
// Every field can be set on its own to build damaged files.

#include <QByteArray>
#include <QString>

#include <cstdint>

class TestSoundbank
{
public:
    TestSoundbank(const QByteArray &name, uint32_t imageSize, const QByteArray &descriptor, uint32_t seed = 1);

    QByteArray magic = "Bank";
    QByteArray name;
    uint32_t imageSize;      // bytes of the bank image written
    uint32_t words;          // the N field (imageSize / 2 unless changed)
    uint32_t samples;        // the sample-count field
    QByteArray descriptor;   // written after the image
    uint32_t seed;

    qint64 fileSize() const { return qint64(imageSize) + descriptor.size(); }
    // Bytes [from, from + count) of the bank image (clipped to it).
    QByteArray imageBytes(qint64 from, int count) const;
    QByteArray image() const { return imageBytes(0, int(imageSize)); }
    // Writes the file; false when it could not be written whole.
    bool write(const QString &path) const;

    // A voice line of a descriptor text: "$", bank, program change, family,
    // seventeen numbers the editor reads over, then a tab and the name.
    static QByteArray voiceLine(int bank, int pch, int family, const QByteArray &voiceName);
    // A drum-set line: "!", index, program change, two numbers, the name.
    static QByteArray drumLine(int index, int pch, const QByteArray &drumName);
};

#endif // TESTSOUNDBANKS_H
