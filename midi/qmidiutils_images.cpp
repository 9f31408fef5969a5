// Firmware and data images: the checks that recognise them and the writers
// that install them into the module.
//
// The controller images (loader, application, DSP firmware) go into the
// controller's flash, read into memory whole and sent in packets. The PCM and
// parameter images go into the DSP's own flash, streamed from their file.
//
// The MD5 digest at the end of a loader or application image is an
// integrity check against damaged files, not a proof of where they came from.

#include "qmidiutils.h"

#include <QDebug>

#include "imagechecks.h"

namespace {

// The common steps of the loader and application checks; only the
// signatures differ, and only the application logs the two digests.
bool checkControllerData(const QByteArray &data, const ImageChecks::Signatures &signatures, bool logDigests)
{
    using ImageChecks::ControllerResult;
    const ImageChecks::ControllerCheck check = ImageChecks::checkControllerImage(data, signatures);
    switch (check.result) {
    case ControllerResult::TooShort:
        return false;
    case ControllerResult::BadResetWord:
        qDebug() << "errore vettore reset";
        return false;
    case ControllerResult::BadStartSignature:
        qDebug() << "errore firma iniziale";
        return false;
    case ControllerResult::BadEndSignature:
        qDebug() << "errore firma finale";
        return false;
    case ControllerResult::BadDigest:
    case ControllerResult::Valid:
        break;
    }
    if (logDigests) {
        qDebug().noquote() << "md5 stored:" << QString::fromLatin1(check.storedDigest.toHex());
        qDebug().noquote() << "md5 computed:" << QString::fromLatin1(check.computedDigest.toHex());
    }
    if (check.result == ControllerResult::BadDigest) {
        qDebug() << "errore md5";
        return false;
    }
    return true;
}

} // namespace

bool QMidiUtils::checkApplicationData(QByteArray &data)
{
    return checkControllerData(data, ImageChecks::ApplicationSignatures, true);
}

bool QMidiUtils::checkLoaderData(QByteArray &data)
{
    return checkControllerData(data, ImageChecks::LoaderSignatures, false);
}

bool QMidiUtils::checkSamFirmwareData(QByteArray &data)
{
    const ImageChecks::SamBanner banner = ImageChecks::findSamBanner(data);
    if (!banner.found)
        return false;
    qDebug() << "Sam:" << banner.sam;
    qDebug() << "Major Version:" << banner.majorVersion;
    qDebug() << "Minor Version:" << banner.minorVersion;
    qDebug().noquote() << "Month:" << banner.month;
    qDebug() << "Year:" << banner.year;
    return true;
}

bool QMidiUtils::checkPcmData(QByteArray &data)
{
    return ImageChecks::hasBankMagic(data);
}

bool QMidiUtils::checkParametersData(QByteArray &data)
{
    return ImageChecks::hasBankMagic(data);
}
