#include "dfuprogrammer.h"

#include "moduleinfo.h"
#include "pickedfile.h"
#include "userprompts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The console program's mode, then the ids of the controller's DFU boot mode
// (0x0413, product 0xDF11, vendor 0x0483).
const char *const ModeOptionBytes = "1";
const char *const ModeDownload = "2";
const QStringList DeviceIds = {QStringLiteral("1043"), QStringLiteral("57105"), QStringLiteral("1155")};

// One argument: the console program parses the option bytes itself.
const char *const OptionBytes =
    "-ob RDP=0xaa BOR_LEV=0x03 WDG_SW=0x01 nRST_STOP=0x01 nRST_STDBY=0x01 WRP0=0x01 WRP1=0x01 "
    "WRP2=0x01 WRP3=0x01 WRP4=0x01 WRP5=0x01 WRP6=0x01 WRP7=0x01 WRP8=0x01 WRP9=0x01 WRP10=0x01 "
    "WRP11=0x01";

const char *const NotFoundText = "DFU NOT FOUND : Error ...";

// The downloads in the order they are made. The address is the decimal form
// of the flash address (0x08000000, 0x080E0000, 0x08040000, 0x0800C000).
//
// Each image has its flash area, from its own address up to the next
// image's, and the programs area up to the end of the controller's 1 MiB
// flash (0x08100000): the loader 48 KiB, the DSP firmware 208 KiB, the
// application 640 KiB, the programs 128 KiB (a bank and its catalogue). A
// larger file is no image of its kind, and would run into the next area.
constexpr qint64 FlashStart = 0x08000000;
constexpr qint64 FlashEnd = FlashStart + ControllerFlashSize;

struct Download
{
    const char *what;   // the chosen file, as the user is told about it
    const char *copyName;
    const char *address;
    const char *okText;
    const char *errorText;
    qint64 areaSize;
};

const Download Downloads[] = {
    {"loader", "zor_ldr.bin", "134217728", "zor_ldr.ldr ok", "zor_ldr.ldr  : Error ...", 0x0800C000 - FlashStart},
    {"programs", "zor_pre.bin", "135135232", "zor_pre.pre ok", "zor_pre.pre  : Error ...", FlashEnd - 0x080E0000},
    {"application", "zor_app.bin", "134479872", "zor_app.app ok", "zor_app.app  : Error ...",
     0x080E0000 - 0x08040000},
    {"DSP firmware", "zor_sam.bin", "134266880", "zor_sam.fir ok", "zor_sam.fir  : Error ...",
     0x08040000 - 0x0800C000},
};

const char *const Title = "DFU Programming";
const char *const CheckAndRetry = "Check that the file can be read and that the temporary folder has room for it, "
                                  "then start DFU Programming again.";

// The one box for anything that stops the copies, before anything is run:
// what could not be copied, where and why, and the way on.
void warnNothingProgrammed(UserPrompts &prompts, QWidget *parent, const QString &what, const QString &where,
                           const QString &reason, const QString &wayOn)
{
    prompts.warning(parent, QString::fromLatin1(Title),
                    QStringLiteral("The %1 cannot be copied; nothing was programmed.\n%2: %3\n%4")
                        .arg(what, QDir::toNativeSeparators(where), reason, wayOn));
}

// Reads the chosen image `source` whole: a regular file of at most
// `maxSize` bytes, read through the descriptor that was checked, and never
// more than one byte past the limit, whatever size the file reports (a file
// under /proc reports 0 bytes and may hold gigabytes). A file that yields
// another number of bytes than it reports changed while it was read, or is
// no file of data at all, and is refused too. On failure `reason` says why
// and `isTheFile` whether choosing another file is the way on.
bool readImage(const QString &source, qint64 maxSize, const QString &area, QByteArray *image, QString *reason,
               bool *isTheFile)
{
    *isTheFile = false;
    if (!QFileInfo::exists(source)) {
        *reason = QStringLiteral("the file is no longer there");
        return false;
    }
    // Unbuffered: no read runs ahead of what is asked for.
    QFile file;
    switch (PickedFile::open(file, source, maxSize, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    case PickedFile::Result::Opened:
        break;
    case PickedFile::Result::TooLarge:
        *reason = QStringLiteral("larger than the %1 bytes of the %2 area").arg(maxSize).arg(area);
        *isTheFile = true;
        return false;
    case PickedFile::Result::NotRegular:
        *reason = QStringLiteral("not a file of data (a folder, a pipe or a device)");
        *isTheFile = true;
        return false;
    case PickedFile::Result::CannotOpen:
        *reason = QStringLiteral("the file cannot be opened");
        return false;
    }
    qint64 reported = 0;
    switch (PickedFile::readWhole(file, maxSize, *image, &reported)) {
    case PickedFile::ReadResult::Read:
        return true;
    case PickedFile::ReadResult::Failed:
        // Some files of the system refuse reads of some sizes or places.
        *reason = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        return false;
    case PickedFile::ReadResult::TooLarge:
        *reason = QStringLiteral("larger than the %1 bytes of the %2 area").arg(maxSize).arg(area);
        *isTheFile = true;
        return false;
    case PickedFile::ReadResult::NotAsReported:
        *reason = QStringLiteral("it gave %1 bytes where it reports %2").arg(image->size()).arg(reported);
        *isTheFile = true;
        return false;
    }
    return false;
}

// Writes `image` as the new file `path` and reads it back: true when the
// copy holds exactly those bytes.
bool writeCopy(const QString &path, const QByteArray &image, QString *reason)
{
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *reason = copy.errorString();
        return false;
    }
    const qint64 written = copy.write(image);
    if (written != image.size() || !copy.flush()) {
        // A write cut short (a full disk, a file-size limit) may set no error.
        *reason = copy.error() != QFileDevice::NoError
            ? copy.errorString()
            : QStringLiteral("only %1 of its %2 bytes could be written").arg(qMax<qint64>(written, 0)).arg(image.size());
        return false;
    }
    copy.close();
    QFile check(path);
    if (!check.open(QIODevice::ReadOnly) || check.read(image.size() + 1) != image) {
        *reason = QStringLiteral("the copy differs from the file");
        return false;
    }
    return true;
}

} // namespace

DfuProgrammer::DfuProgrammer(UserPrompts &prompts, QWidget *parent, std::function<QString()> startFolder)
    : m_prompts(prompts)
    , m_parent(parent)
    , m_startFolder(std::move(startFolder))
{
}

QString DfuProgrammer::consoleProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dfu/DFUConsole.exe"));
}

DfuProgrammer::Result DfuProgrammer::run()
{
    // The images in the order of the downloads: loader, programs,
    // application, DSP firmware (the dialogs ask in another order).
    QString loader, application, programs, firmware;
    if (!chooseFile(QStringLiteral("Select Loader file"), QStringLiteral("STM32 Loader (*.bin)"), &loader)
        || !chooseFile(QStringLiteral("Select Application file"), QStringLiteral("STM32 Application (*.bin)"),
                       &application)
        || !chooseFile(QStringLiteral("Select Programs file"), QStringLiteral("(*.pre)"), &programs)
        || !chooseFile(QStringLiteral("Select SAM Firmware file"), QStringLiteral("(*.bin)"), &firmware))
        return Cancelled;
    const QString sources[] = {loader, programs, application, firmware};

    // Without the console program nothing could be programmed: nothing is
    // copied either.
    const QFileInfo program(consoleProgramPath());
    if (!program.isFile() || !program.isExecutable()) {
        qDebug() << NotFoundText;
        return NotFound;
    }

    // The copies live here, and the console program runs here; the folder is
    // readable by this user only and removed with everything in it at the end.
    const QString temporary = QDir::tempPath();
    QTemporaryDir folder(QDir(temporary).filePath(QStringLiteral("zor-dfu-XXXXXX")));
    if (!folder.isValid()) {
        qDebug().noquote() << "DFU: no working folder:" << folder.errorString();
        warnNothingProgrammed(m_prompts, m_parent, QStringLiteral("images"), temporary,
                              QStringLiteral("no private folder can be made here (%1)").arg(folder.errorString()),
                              QStringLiteral("Check that the temporary folder can be written and has room for the "
                                             "images, then start DFU Programming again."));
        return Failed;
    }
    // Every image is copied and compared before the first run changes
    // anything on the controller: a file that cannot be read ends the
    // procedure with the controller untouched. The copies wait in a folder of
    // their own; each is moved into the console program's folder for its run
    // only, so that the program sees just the image it downloads.
    const QString staged = QDir(folder.path()).filePath(QStringLiteral("images"));
    const QString work = QDir(folder.path()).filePath(QStringLiteral("run"));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkdir(staged, ownerOnly) || !QDir().mkdir(work, ownerOnly)) {
        qDebug().noquote() << "DFU: no working folder in" << folder.path();
        warnNothingProgrammed(m_prompts, m_parent, QStringLiteral("images"), folder.path(),
                              QStringLiteral("no private folder can be made here"),
                              QStringLiteral("Check that the temporary folder can be written and has room for the "
                                             "images, then start DFU Programming again."));
        return Failed;
    }
    QString copies[4];
    for (int i = 0; i < 4; ++i) {
        const Download &d = Downloads[i];
        const QString what = QString::fromLatin1(d.what);
        QString reason;
        bool isTheFile = false;
        bool inTheFolder = false;
        if (!prepareCopy(staged, sources[i], i, &copies[i], &reason, &isTheFile, &inTheFolder)) {
            qDebug() << d.errorText;
            // A copy that cannot be written: the folder it goes to is what
            // the user looks at, not the file that was read.
            warnNothingProgrammed(m_prompts, m_parent, what + QStringLiteral(" file"),
                                  inTheFolder ? temporary : sources[i], reason,
                                  isTheFile ? QStringLiteral("Choose the %1 image, then start DFU Programming again.")
                                                  .arg(what)
                                            : QString::fromLatin1(CheckAndRetry));
            return Failed;
        }
    }

    QProcess process;
    process.setWorkingDirectory(work);
    int code = 0;

    if (!execute(process, QStringList{QString::fromLatin1(ModeOptionBytes)} + DeviceIds
                              + QStringList{QString::fromLatin1(OptionBytes)},
                 &code)) {
        qDebug() << NotFoundText;
        return NotFound;
    }
    qDebug() << "status:" << code;
    if (code != OptionBytesOk) {
        qDebug() << "fuse  : Error ...";
        return Failed;
    }
    qDebug() << "fuse default ok";
    QCoreApplication::processEvents();

    for (int i = 0; i < 4; ++i) {
        const Download &d = Downloads[i];
        const QString copy = QDir(work).filePath(QString::fromLatin1(d.copyName));
        // A move within our own private folder: the compared copy itself.
        if (!QFile::rename(copies[i], copy)) {
            qDebug().noquote() << "DFU: cannot move the copy" << d.copyName << "into the working folder";
            qDebug() << d.errorText;
            return Failed;
        }
        const bool ran = execute(process,
                                 QStringList{QString::fromLatin1(ModeDownload)} + DeviceIds
                                     + QStringList{QString::fromLatin1(d.address), QString::fromLatin1(d.copyName)},
                                 &code);
        // Our own copy in our own folder: nothing else is ever deleted.
        QFile::remove(copy);
        if (!ran) {
            qDebug() << NotFoundText;
            return NotFound;
        }
        if (code != DownloadOk) {
            qDebug() << d.errorText;
            return Failed;
        }
        qDebug() << d.okText;
        QCoreApplication::processEvents();
    }

    qDebug() << "";
    qDebug() << "DFU update performed successfully ...";
    QCoreApplication::processEvents();
    return Succeeded;
}

bool DfuProgrammer::chooseFile(const QString &caption, const QString &filter, QString *file)
{
    const QString dir = m_startFolder ? m_startFolder() : QString();
    *file = m_prompts.openFileName(m_parent, caption, dir, filter);
    return !file->isEmpty() && QFileInfo(*file).isFile();
}

bool DfuProgrammer::execute(QProcess &process, const QStringList &arguments, int *exitCode)
{
    // The program itself, no shell: nothing in the arguments or the file
    // names is ever interpreted. The wait has no time limit: a flash write
    // must not be cut short.
    process.setProgram(consoleProgramPath());
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForFinished(-1)) {
        process.close();
        return false;
    }
    // A program that died has no exit code to trust.
    if (process.exitStatus() == QProcess::NormalExit) {
        *exitCode = process.exitCode();
    } else {
        qDebug() << "DFU console program crashed";
        *exitCode = -1;
    }
    process.close();
    return true;
}

bool DfuProgrammer::prepareCopy(const QString &folder, const QString &source, int download, QString *copyPath,
                                QString *reason, bool *isTheFile, bool *inTheFolder)
{
    const Download &d = Downloads[download];
    const QString copyName = QString::fromLatin1(d.copyName);
    *copyPath = QDir(folder).filePath(copyName);
    *inTheFolder = false;
    QByteArray image;
    const bool imageRead = readImage(source, d.areaSize, QString::fromLatin1(d.what), &image, reason, isTheFile);
    if (imageRead && !writeCopy(*copyPath, image, reason))
        *inTheFolder = true;
    if (!imageRead || *inTheFolder) {
        qDebug().noquote() << "DFU: cannot copy" << QDir::toNativeSeparators(source) << "to" << copyName;
        QFile::remove(*copyPath);
        return false;
    }
    return true;
}
