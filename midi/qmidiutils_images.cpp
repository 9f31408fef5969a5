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
#include <QFile>

#include <limits>

#include "imagechecks.h"
#include "moduleinfo.h"
#include "modulecommands.h"
#include "pickedfile.h"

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

// DSP-flash address of the PCM and parameter images.
constexpr uint32_t DspImageAddress = 0x80000;
// The pause after the DSP flash's chip erase, while the module finishes it.
constexpr int SamChipErasePauseMs = 10000;

// The controller-flash area an image goes into, as the module's
// identification describes it, bounded by the controller's flash.
using FlashArea = ModuleFlashArea;

bool fitsArea(qsizetype size, const FlashArea &area)
{
    if (size > qsizetype(area.size)) {
        qDebug() << "size error:" << size << "/" << area.size;
        return false;
    }
    return true;
}

// An identification that gives the image's area no sectors or no size says
// nothing usable about where the image goes: nothing is erased then.
bool areaUsable(const FlashArea &area)
{
    if (area.sectorNum == 0 || area.size == 0) {
        qDebug() << "flash area error: first sector" << area.sectorIni << "sectors" << area.sectorNum << "size"
                 << area.size;
        return false;
    }
    return true;
}

// The rest of a controller image file, from where it stands, read only when
// it fits its area: a pipe or a device (no size to check) and a file larger
// than the area are refused before anything is read. An empty file gives an
// empty image, without a log line.
QByteArray readControllerImage(QFile &file, const FlashArea &area)
{
    qint64 left = 0;
    if (!PickedFile::fitsFromHere(file, qint64(area.size), &left)) {
        if (left > 0)
            fitsArea(left, area);
        return QByteArray();
    }
    if (left == 0)
        return QByteArray();
    QByteArray image = file.read(left);
    if (image.size() != left) {
        qDebug() << "read error:" << image.size() << "/" << left;
        return QByteArray();
    }
    return image;
}

// The last steps of every controller image: erase the area, write the image
// from its start, report the end. `change` names the area.
bool writeControllerImage(QMidiUtils &link, QByteArray &image, const FlashArea &area, QMidiUtils::Change change)
{
    const QMidiUtils::Changing changing(link, change);
    if (!link.writeToStm32Flash(reinterpret_cast<uint8_t *>(image.data()), uint32_t(image.size()), area.sectorIni,
                                area.sectorNum, 0, CommandTimeout::StmFlashWrite)) {
        qDebug() << "error writeSector";
        return false;
    }
    emit link.infoMessage(QStringLiteral("Done"));
    return true;
}

// The loader and application writes from their image, read whole before:
// the image is checked and written as it is, whatever its file does
// meanwhile.
bool writeApplicationData(QMidiUtils &link, QByteArray image, const QString &in, const QString &out)
{
    if (image.isEmpty())
        return false;
    // The limit of the identification made before programming mode.
    if (!fitsArea(image.size(), applicationFlashArea()))
        return false;
    if (!link.checkApplicationData(image)) {
        qDebug() << "error application file";
        return false;
    }
    if (!link.connectToModule(in, out, true, false, false)) {
        qDebug() << "error connecting to module";
        return false;
    }
    // From here on the loader's own identification tells where the
    // application goes.
    const FlashArea area = applicationFlashArea();
    if (!areaUsable(area) || !fitsArea(image.size(), area))
        return false;
    return writeControllerImage(link, image, area, QMidiUtils::Change::Application);
}

bool writeLoaderData(QMidiUtils &link, QByteArray image)
{
    if (image.isEmpty())
        return false;
    const FlashArea area = loaderFlashArea();
    if (!fitsArea(image.size(), area))
        return false;
    if (!link.checkLoaderData(image)) {
        qDebug() << "error loader file";
        return false;
    }
    if (!areaUsable(area))
        return false;
    return writeControllerImage(link, image, area, QMidiUtils::Change::Loader);
}

// The PCM and parameter images: checked by their first four bytes, then
// streamed from the file into the DSP flash, 32 KB at a time; the PCM write
// erases the whole DSP flash first.
bool writeDspImage(QMidiUtils &link, QFile *pFile, bool pcm)
{
    if (!pFile || !link.isConnected())
        return false;
    // Streamed by its size: a pipe or a device has none.
    if (!PickedFile::fitsFromHere(*pFile, PickedFile::NoLimit))
        return false;
    // The transfer is planned with the size the file reports now, and sends
    // that many bytes whatever the file does afterwards.
    const qint64 planned = pFile->size();
    const QByteArray magic = pFile->read(ImageChecks::BankMagicSize);
    if (magic.isEmpty())
        return false;
    if (!ImageChecks::hasBankMagic(magic)) {
        qDebug() << (pcm ? "error pcm file" : "error parameters file");
        return false;
    }
    // A file that yields an image's magic but reports less (files of /proc
    // report 0 bytes), or that changed its size since the plan, would have
    // the module's flash erased for nothing that can be sent: refused here,
    // before anything is sent.
    if (planned < qint64(ImageChecks::BankMagicSize)) {
        qDebug() << "size error:" << planned << "/" << ImageChecks::BankMagicSize;
        return false;
    }
    if (pFile->size() != planned) {
        qDebug() << "size error: the file changed from" << planned << "to" << pFile->size() << "bytes";
        return false;
    }
    // The transfer counts its bytes in 32 bits; a larger file would be cut
    // short without a word.
    if (planned > qint64(std::numeric_limits<uint32_t>::max())) {
        qDebug() << "size error:" << planned << "/" << std::numeric_limits<uint32_t>::max();
        return false;
    }

    if (pcm) {
        const QMidiUtils::Changing erasing(link, QMidiUtils::Change::SamplesErase);
        emit link.infoMessage(QStringLiteral("Erasing SAM Flash ..."));
        link.sendCommand(ComSamChipErase);
        if (!link.waitForAck(CommandTimeout::SamChipErase)) {
            qDebug() << "ACKNOLEDGE error!";
            return false;
        }
        link.delay(SamChipErasePauseMs);
    }

    // The whole file, from its first byte; one that ends early fails the
    // transfer.
    if (!pFile->seek(0)) {
        qDebug() << "rewind error";
        return false;
    }
    emit link.infoMessage(QStringLiteral("Writing SAM Flash ..."));
    const QMidiUtils::Changing writing(link, pcm ? QMidiUtils::Change::Samples : QMidiUtils::Change::Parameters);
    return link.writeToSamFlash(DspImageAddress, uint32_t(planned), pFile, CommandTimeout::SamFlashWriteEnd);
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

bool QMidiUtils::writeApplication(QFile *pFile, QString in, QString out)
{
    qDebug() << "writeApplication";
    // No connection test here: the module is reached below, on the ports of
    // its loader.
    if (!pFile)
        return false;
    // Read within the area of the identification made before programming
    // mode.
    return writeApplicationData(*this, readControllerImage(*pFile, applicationFlashArea()), in, out);
}

bool QMidiUtils::writeApplicationImage(QByteArray image, QString in, QString out)
{
    qDebug() << "writeApplication";
    return writeApplicationData(*this, std::move(image), in, out);
}

bool QMidiUtils::writeLoader(QFile *pFile)
{
    qDebug() << "writeLoader";
    if (!pFile || !isConnected())
        return false;
    return writeLoaderData(*this, readControllerImage(*pFile, loaderFlashArea()));
}

bool QMidiUtils::writeLoaderImage(QByteArray image)
{
    qDebug() << "writeLoader";
    if (!isConnected())
        return false;
    return writeLoaderData(*this, std::move(image));
}

bool QMidiUtils::writeSamFirmware(QFile *pFile)
{
    qDebug() << "writeSamFirmware";
    if (!pFile || !isConnected())
        return false;
    const FlashArea area = samFlashArea();
    QByteArray image = readControllerImage(*pFile, area);
    if (image.isEmpty())
        return false;
    if (!checkSamFirmwareData(image)) {
        qDebug() << "error firmware file";
        return false;
    }
    if (!areaUsable(area))
        return false;
    return writeControllerImage(*this, image, area, Change::DspFirmware);
}

bool QMidiUtils::writePcm(QFile *pFile)
{
    return writeDspImage(*this, pFile, true);
}

bool QMidiUtils::writeParameters(QFile *pFile)
{
    return writeDspImage(*this, pFile, false);
}

