#ifndef IMAGECHECKS_H
#define IMAGECHECKS_H

// Recognising the images the editor installs into the module.
//
// Controller images (loader and application) share one layout; n is the
// image's size:
//
//   offset   length  content
//   0        4       E0 FF 01 20, the image's first word (0x2001FFE0)
//   392      4       start signature ("DOMV" application, "!RDL" loader)
//   n - 32   4       end signature ("VMOD" application, "LDR!" loader)
//   n - 16   16      MD5 digest of the whole image with these 16 bytes zeroed
//
// The digest is an integrity check: it catches an image damaged in storage
// or in transit. Anyone can compute it, so it says nothing about where an
// image comes from.
//
// A DSP firmware image carries a version banner within its bytes 42..93.
// PCM and parameter images begin with "Bank".
//
// Nothing here logs or touches the module; the link's checks (QMidiUtils)
// build on these and write the diagnostics.

#include <QByteArray>
#include <QString>

class QRegularExpression;

namespace ImageChecks {

// --- controller images ---
constexpr int ControllerImageMinSize = 512;
constexpr int ResetWordOffset = 0;
constexpr int StartSignatureOffset = 392;
constexpr int EndSignatureFromEnd = 32;
constexpr int SignatureSize = 4;
constexpr int DigestSize = 16;

// The image's first word as stored: 0x2001FFE0, little-endian.
QByteArray resetWord();

struct Signatures {
    const char *start;
    const char *end;
};

constexpr Signatures ApplicationSignatures{"DOMV", "VMOD"};
constexpr Signatures LoaderSignatures{"!RDL", "LDR!"};

enum class ControllerResult {
    Valid,
    TooShort,           // fewer than ControllerImageMinSize bytes
    BadResetWord,
    BadStartSignature,
    BadEndSignature,
    BadDigest
};

struct ControllerCheck {
    ControllerResult result = ControllerResult::TooShort;
    // Filled once the digest step is reached.
    QByteArray storedDigest;
    QByteArray computedDigest;
};

// Runs the steps in order and stops at the first that fails.
ControllerCheck checkControllerImage(const QByteArray &image, const Signatures &signatures);

// The digest an image of this content must carry: MD5 of the image with its
// last DigestSize bytes taken as zero. The image must hold at least
// DigestSize bytes.
QByteArray controllerDigest(const QByteArray &image);

// --- DSP firmware ---
constexpr int SamBannerOffset = 42;
constexpr int SamBannerLastByte = 93;
constexpr int SamBannerWindow = SamBannerLastByte - SamBannerOffset + 1;   // 52

// Built on first use and kept until exit.
const QRegularExpression &samBannerPattern();

struct SamBanner {
    bool found = false;
    int sam = 0;
    int majorVersion = 0;
    int minorVersion = 0;
    QString month;
    int year = 0;
};

// Searches bytes 42..93 (fewer when the image is shorter), decoded as UTF-8,
// for the banner; it must lie wholly within them.
SamBanner findSamBanner(const QByteArray &image);

// --- PCM and parameter images ---
constexpr int BankMagicSize = 4;

// The first four bytes are "Bank".
bool hasBankMagic(const QByteArray &data);

} // namespace ImageChecks

#endif // IMAGECHECKS_H
