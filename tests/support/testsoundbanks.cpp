/*
 * Builds sound-bank files piece by piece, so no caller has to hold a whole image. Image bytes are
 * computed from their position and the seed, with the header and name laid over them; write()
 * joins these pieces and appends the descriptor. Since the fields are read on each call, changes
 * made after construction show up in later output.
 */
#include "testsoundbanks.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int NameOffset = 444;
constexpr int NameSize = 16;
constexpr int Piece = 65536;

void putU32(QByteArray &bytes, int at, uint32_t v)
{
    qToLittleEndian(v, bytes.data() + at);
}

} // namespace

TestSoundbank::TestSoundbank(const QByteArray &name, uint32_t imageSize, const QByteArray &descriptor,
                             uint32_t seed)
    : name(name)
    , imageSize(imageSize)
    , words(imageSize / 2)
    , samples(imageSize > 460 ? (imageSize - 460) / 2 : 0)
    , descriptor(descriptor)
    , seed(seed)
{
}

QByteArray TestSoundbank::imageBytes(qint64 from, int count) const
{
    // A range starting at or past the end yields an empty array.
    from = std::clamp<qint64>(from, 0, imageSize);
    count = int(std::min<qint64>(count, imageSize - from));
    QByteArray out(count, '\0');
    for (int k = 0; k < count; ++k) {
        const uint64_t i = uint64_t(from + k);
        // The first term repeats every 256 bytes; the second shifts the pattern every 32768, so
        // misplaced blocks differ. With seed 1, byte 0 is 71 and byte 32768 is 88.
        out[k] = char((i * 131u + (i >> 15) * 17u + seed * 71u) & 0xFF);
    }

    // The header and the name, where they fall into the range.
    QByteArray head(16, '\0');
    // Replacing as many bytes as are inserted keeps head at 16, so a shorter magic leaves zeros
    // behind it.
    head.replace(0, std::min<int>(4, int(magic.size())), magic.left(4));
    putU32(head, 4, samples);
    putU32(head, 8, words);
    const QByteArray nameField = name.left(NameSize).leftJustified(NameSize, '\0');
    // Indexing by image position lets a range start inside a field: from 440, out[4] receives the
    // name's first byte.
    for (qint64 i = from; i < from + count; ++i) {
        if (i < head.size())
            out[int(i - from)] = head[int(i)];
        else if (i >= NameOffset && i < NameOffset + NameSize)
            out[int(i - from)] = nameField[int(i - NameOffset)];
        else if (i >= NameOffset + NameSize)
            break;
    }
    return out;
}

bool TestSoundbank::write(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (qint64 at = 0; at < imageSize; at += Piece) {
        const QByteArray piece = imageBytes(at, Piece);
        if (file.write(piece) != piece.size())
            return false;
    }
    // Flushing makes a failure to write out buffered data count in the result.
    return file.write(descriptor) == descriptor.size() && file.flush();
}

QByteArray TestSoundbank::voiceLine(int bank, int pch, int family, const QByteArray &voiceName)
{
    QByteArray line = "$," + QByteArray::number(bank) + "," + QByteArray::number(pch) + ","
                      + QByteArray::number(family) + ",";
    for (int i = 0; i < 17; ++i)
        line += "0,";
    return line + "\t" + voiceName + "\r\n";
}

QByteArray TestSoundbank::drumLine(int index, int pch, const QByteArray &drumName)
{
    return "!," + QByteArray::number(index) + "," + QByteArray::number(pch) + ",0,0,\t" + drumName + "\r\n";
}
