/*
 * Recognises module images by fixed marks, an MD5 digest and a text banner, working only on the
 * bytes passed in. checkControllerImage() tests the size first, then the marks, and leaves the
 * digest over the whole image to the end. findSamBanner() and hasBankMagic() serve the other kinds
 * of image independently, and each tests the size before it reads.
 */
#include "imagechecks.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QRegularExpression>

namespace ImageChecks {

QByteArray resetWord()
{
    // fromRawData() does not copy the bytes; that holds here because a string literal lives as
    // long as the program.
    return QByteArray::fromRawData("\xE0\xFF\x01\x20", 4);
}

namespace {

// sliced() needs offset + size to lie within the image, so callers must have checked the length.
bool bytesAre(const QByteArray &image, int offset, const char *expected, int size)
{
    return QByteArrayView(image).sliced(offset, size) == QByteArrayView(expected, size);
}

} // namespace

// Feeding the zeros separately avoids copying the image to blank its end: for 512 bytes, bytes 0
// to 495 are hashed, then 16 zeros.
QByteArray controllerDigest(const QByteArray &image)
{
    // The digest's own bytes enter the hash as zeros.
    static const char zeros[DigestSize] = {};
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(QByteArrayView(image).first(image.size() - DigestSize));
    md5.addData(QByteArrayView(zeros, DigestSize));
    return md5.result();
}

ControllerCheck checkControllerImage(const QByteArray &image, const Signatures &signatures)
{
    ControllerCheck check;
    const int n = int(image.size());
    // This minimum keeps the later slices in range: at 512 bytes the start signature is at 392 to
    // 395, the end signature at 480 to 483 and the digest at 496 to 511.
    if (n < ControllerImageMinSize) {
        check.result = ControllerResult::TooShort;
        return check;
    }
    if (!bytesAre(image, ResetWordOffset, resetWord().constData(), 4)) {
        check.result = ControllerResult::BadResetWord;
        return check;
    }
    if (!bytesAre(image, StartSignatureOffset, signatures.start, SignatureSize)) {
        check.result = ControllerResult::BadStartSignature;
        return check;
    }
    if (!bytesAre(image, n - EndSignatureFromEnd, signatures.end, SignatureSize)) {
        check.result = ControllerResult::BadEndSignature;
        return check;
    }
    check.storedDigest = image.right(DigestSize);
    check.computedDigest = controllerDigest(image);
    check.result = check.storedDigest == check.computedDigest ? ControllerResult::Valid : ControllerResult::BadDigest;
    return check;
}

const QRegularExpression &samBannerPattern()
{
    // Three blanks after "5916ZOR"; captures: DSP number, major and minor
    // version, month, year.
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral("5916ZOR   SAM(\\d) V(\\d+)\\.(\\d+) (\\w+) (\\d{4})"));
        p.optimize();
        return p;
    }();
    return pattern;
}

SamBanner findSamBanner(const QByteArray &image)
{
    SamBanner banner;
    // An image that ends before the banner window does is cut short, whatever
    // the bytes it has say: it is never taken for firmware.
    if (image.size() < SamBannerOffset + SamBannerWindow)
        return banner;
    const QString window = QString::fromUtf8(image.mid(SamBannerOffset, SamBannerWindow));
    const QRegularExpressionMatch match = samBannerPattern().match(window);
    if (!match.hasMatch())
        return banner;
    banner.found = true;
    // "SAM1 V2.05" gives sam 1, major 2 and minor 5: toInt() drops the leading zero.
    banner.sam = match.captured(1).toInt();
    banner.majorVersion = match.captured(2).toInt();
    banner.minorVersion = match.captured(3).toInt();
    banner.month = match.captured(4);
    banner.year = match.captured(5).toInt();
    return banner;
}

bool hasBankMagic(const QByteArray &data)
{
    return data.size() >= BankMagicSize && bytesAre(data, 0, "Bank", BankMagicSize);
}

} // namespace ImageChecks
