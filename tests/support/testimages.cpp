/*
 * Builds firmware images and "Bank" files for tests from fixed layouts and a seeded body, so equal
 * arguments give equal bytes. An image is filled first and then has its signatures or banner
 * written over the body; the digest comes last because it covers everything else.
 */
#include "testimages.h"

#include <QCryptographicHash>
#include <QFile>

namespace TestImages {

namespace {

// A small linear congruential generator: enough to make bodies that differ
// from image to image and repeat from run to run.
QByteArray body(int size, uint32_t seed)
{
    QByteArray out(size, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        out[i] = char(x >> 24);
    }
    return out;
}

} // namespace

QByteArray controllerImage(Controller kind, int size, uint32_t seed)
{
    // At 512 bytes the fields just stay apart: start signature at 392, end signature at 480,
    // digest at 496.
    Q_ASSERT(size >= 512);
    const bool app = kind == Controller::Application;
    QByteArray image = body(size, seed);
    image.replace(0, 4, QByteArray("\xE0\xFF\x01\x20", 4));
    image.replace(392, 4, app ? "DOMV" : "!RDL");
    image.replace(size - 32, 4, app ? "VMOD" : "LDR!");
    sealDigest(image);
    return image;
}

void sealDigest(QByteArray &image)
{
    // The digest is taken over a copy with a zeroed trailer, so sealing again gives the same
    // result. The image needs at least 16 bytes.
    QByteArray zeroed = image;
    zeroed.replace(zeroed.size() - 16, 16, QByteArray(16, '\0'));
    image.replace(image.size() - 16, 16, QCryptographicHash::hash(zeroed, QCryptographicHash::Md5));
}

QByteArray samBanner(int sam, int majorVersion, int minorVersion, const char *month, int year)
{
    return QStringLiteral("5916ZOR   SAM%1 V%2.%3 %4 %5")
        .arg(sam)
        .arg(majorVersion)
        .arg(minorVersion)
        .arg(QLatin1String(month))
        .arg(year)
        .toLatin1();
}

QByteArray samFirmware(int size, int offset, const QByteArray &banner, uint32_t seed)
{
    QByteArray image = body(size, seed);
    // Keep the body clear of anything that could start a banner.
    for (char &c : image) {
        if (c == '5')
            c = '6';
    }
    // Replacing as many bytes as are inserted keeps the size: with size 100 and offset 90, a
    // longer banner gives its first 10 bytes.
    const int room = qMax(0, qMin(int(banner.size()), size - offset));
    image.replace(offset, room, banner.left(room));
    return image;
}

uint8_t bankFileByte(qint64 i)
{
    static const char magic[] = "Bank";
    if (i < 4)
        return uint8_t(magic[i]);
    // Byte 4 is 28 and byte 36 is 252 % 251 = 1; the shifted term adds one more for every 64 KB.
    return uint8_t((i * 7 + (i >> 16)) % 251);
}

QByteArray bankFileBytes(qint64 from, int count)
{
    QByteArray out(count, '\0');
    for (int k = 0; k < count; ++k)
        out[k] = char(bankFileByte(from + k));
    return out;
}

bool writeBankFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    constexpr int Piece = 65536;
    for (qint64 at = 0; at < size; at += Piece) {
        // The last piece may be short: 100000 bytes are written as 65536 and 34464.
        const QByteArray piece = bankFileBytes(at, int(qMin<qint64>(Piece, size - at)));
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace TestImages
