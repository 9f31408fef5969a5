#include "imagewriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include "busyguard.h"
#include "imagechecks.h"
#include "imageoperation.h"
#include "moduleinfo.h"
#include "pickedfile.h"
#include "moduleloss.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "zorsettings.h"

const char *const ImageWriter::LoaderPortText = "(J-RIG";
const char *const ImageWriter::ApplicationPortText = "(Vorpel Zor";

namespace {

const char *const CriticalTitle = "Critical component update";
const char *const CriticalText =
    "You are about to update a critical system component.\n"
    "Interrupting this process (power loss, shutdown, restart, or disconnection) may permanently damage the "
    "machine and render it inoperable.\n\nContinue?";

// The largest image of an operation. The loader, the application and the
// DSP firmware go into controller-flash areas, as the module identified them
// at its connection (never larger than the controller's flash, whatever it
// reported); their writers refuse a larger image, and so is it refused here,
// before the module is restarted and before the file is read. The PCM and
// parameter images are streamed, counted in 32 bits.
qint64 largestImage(ImageOperation operation)
{
    switch (operation) {
    case ImageOperation::WriteApplication:
        return applicationFlashArea().size;
    case ImageOperation::WriteLoader:
        return loaderFlashArea().size;
    case ImageOperation::WriteSamFirmware:
        return samFlashArea().size;
    default:
        return std::numeric_limits<uint32_t>::max();
    }
}

} // namespace

ImageWriter::ImageWriter(QMidiUtils &link, UserPrompts &prompts, const MaintenanceWindow &window)
    : m_link(link)
    , m_prompts(prompts)
    , m_window(window)
{
}

bool ImageWriter::confirmCriticalUpdate(UserPrompts &prompts, QWidget *parent)
{
    return prompts.question(parent, QString::fromLatin1(CriticalTitle), QString::fromLatin1(CriticalText));
}

void ImageWriter::warn(const QString &text, const ModuleLoss::Step &step)
{
    m_prompts.warning(m_window.widget, QStringLiteral("Warning"), ModuleLoss::textFor(m_link, text, step));
}

QString ImageWriter::findPort(const QStringList &names, const QString &text, const char *logText)
{
    for (const QString &name : names) {
        qDebug() << logText << name;
        if (name.contains(text, Qt::CaseSensitive))
            return name;
    }
    return QString();
}

bool ImageWriter::acceptable(QIODevice &file, int operation, QMidiUtils &link, QByteArray *image)
{
    const ImageOperation op = ImageOperation(operation);
    if (file.isSequential())
        return false;
    const qint64 largest = largestImage(op);
    if (file.size() > largest) {
        qDebug() << "size error:" << file.size() << "/" << largest;
        return false;
    }
    if (op == ImageOperation::WritePcm || op == ImageOperation::WriteParameters) {
        // Streamed by the size the file reports, which must hold at least
        // the image's magic: a file that reports less (files of /proc report
        // 0 bytes) is no image to stream, whatever it yields.
        if (file.size() < qint64(ImageChecks::BankMagicSize)) {
            qDebug() << "size error:" << file.size() << "/" << ImageChecks::BankMagicSize;
            return false;
        }
    }
    if (op != ImageOperation::WriteApplication && op != ImageOperation::WriteLoader) {
        // The writers examine these images themselves, the DSP firmware as
        // it reads it within its area, the DSP images while streaming them:
        // here it is enough that there is something to write.
        char first = 0;
        return file.read(&first, 1) == 1;
    }
    // The loader and the application are read whole, never more than one
    // byte past their area whatever size the file reports. A file that
    // yields other than the size it reports (files of /proc report 0 bytes
    // and yield any amount) is no image file: the writers, which read a file
    // by the size it reports, refuse it too.
    QByteArray data;
    qint64 reported = 0;
    switch (PickedFile::readWhole(file, largest, data, &reported)) {
    case PickedFile::ReadResult::Read:
        break;
    case PickedFile::ReadResult::TooLarge:
        qDebug() << "size error: more than" << largest << "bytes read";
        return false;
    case PickedFile::ReadResult::Failed:
        return false;
    case PickedFile::ReadResult::NotAsReported:
        if (!data.isEmpty())
            qDebug() << "size error: the file reports" << reported << "bytes and holds" << data.size();
        return false;
    }
    if (data.isEmpty())
        return false;
    const bool valid =
        op == ImageOperation::WriteApplication ? link.checkApplicationData(data) : link.checkLoaderData(data);
    if (valid && image)
        *image = data;
    return valid;
}

bool ImageWriter::write(const QString &dialogTitle, const QString &fileFilter, int operation, bool choosePorts)
{
    if (!m_link.isConnected()) {
        warn(QStringLiteral("Module not connected"));
        return false;
    }

    const QString startFolder = m_window.startFolder ? m_window.startFolder() : QString();
    const QString fileName = m_prompts.openFileName(m_window.widget, dialogTitle, startFolder, fileFilter);
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return false;
    ZorSettings::setSearchPath(info.path());

    // Only a regular file is opened: a folder cannot be read, and a device
    // or a pipe could block or never end. A file larger than any image of
    // its kind is refused before it is read.
    QFile file;
    switch (PickedFile::open(file, fileName, largestImage(ImageOperation(operation)))) {
    case PickedFile::Result::Opened:
        break;
    case PickedFile::Result::TooLarge:
        warn(QStringLiteral("Invalid file"));
        return false;
    case PickedFile::Result::NotRegular:
    case PickedFile::Result::CannotOpen:
        warn(QStringLiteral("Cannot open file"));
        return false;
    }
    // The loader and the application are written as they were checked:
    // the file is not read again.
    QByteArray image;
    if (!acceptable(file, operation, m_link, &image)) {
        warn(QStringLiteral("Invalid file"));
        return false;
    }

    file.seek(0);
    BusyGuard busy(m_window.widget);
    m_window.openProgress();

    const bool written = run(operation, file, image, choosePorts);
    file.close();

    if (!written) {
        // The link adds what its interrupted erase or write may have left;
        // an application is written with the module in programming mode.
        ModuleLoss::Step lost;
        if (ImageOperation(operation) == ImageOperation::WriteApplication)
            lost.left = QStringLiteral("The module was restarted in programming mode.");
        warn(QStringLiteral("Operation failed"), lost);
        m_window.closeProgress();
        return false;
    }

    m_window.say(QStringLiteral("Operation Succesful\nRestarting ..."));
    if (ImageOperation(operation) == ImageOperation::WriteApplication)
        m_link.exitProgrammingMode();
    else
        m_link.systemReset();

    // The countdown that follows, or the caller, gives the window back.
    busy.handOver();
    return true;
}

bool ImageWriter::run(int operation, QFile &file, const QByteArray &image, bool choosePorts)
{
    switch (ImageOperation(operation)) {
    case ImageOperation::WriteApplication: {
        // Without a module that was told to restart into its loader there is
        // nothing to write to.
        if (!m_link.enterProgrammingMode())
            return false;
        QString in;
        QString out;
        if (choosePorts) {
            if (m_window.chooseMidiPorts) {
                const QPair<QString, QString> ports = m_window.chooseMidiPorts();
                in = ports.first;
                out = ports.second;
            }
        } else {
            const QString text = QString::fromLatin1(LoaderPortText);
            in = findPort(m_link.midiIn.getPortNames(), text, "midiInPorts.at(i)");
            out = findPort(m_link.midiOut.getPortNames(), text, "midiOutPorts.at(i)");
        }
        return m_link.writeApplicationImage(image, in, out);
    }
    case ImageOperation::WriteLoader:
        return m_link.writeLoaderImage(image);
    case ImageOperation::WriteSamFirmware:
        return m_link.writeSamFirmware(&file);
    case ImageOperation::WritePcm:
        return m_link.writePcm(&file);
    case ImageOperation::WriteParameters:
        return m_link.writeParameters(&file);
    default:
        return false;
    }
}

void ImageWriter::reconnect()
{
    if (m_window.connectToModule)
        m_window.connectToModule(ZorSettings::midiInPort(), ZorSettings::midiOutPort(), true);
    // A loss of the module during the connection has been told by it.
    if (!m_link.isConnected() && !m_link.moduleLost())
        warn(QStringLiteral("Connection error"));
    m_window.closeProgress();
    m_window.enable();
}
