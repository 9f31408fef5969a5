#include "dfuprogrammer.h"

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
struct Download
{
    const char *what;   // the chosen file, as the user is told about it
    const char *copyName;
    const char *address;
    const char *okText;
    const char *errorText;
};

const Download Downloads[] = {
    {"loader", "zor_ldr.bin", "134217728", "zor_ldr.ldr ok", "zor_ldr.ldr  : Error ..."},
    {"programs", "zor_pre.bin", "135135232", "zor_pre.pre ok", "zor_pre.pre  : Error ..."},
    {"application", "zor_app.bin", "134479872", "zor_app.app ok", "zor_app.app  : Error ..."},
    {"DSP firmware", "zor_sam.bin", "134266880", "zor_sam.fir ok", "zor_sam.fir  : Error ..."},
};

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Chunk = 64 * 1024;
    while (!fa.atEnd()) {
        const QByteArray ca = fa.read(Chunk);
        if (ca.isEmpty() || ca != fb.read(ca.size()))
            return false;
    }
    return fb.atEnd();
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

    // The copies live here, and the console program runs here; the folder is
    // readable by this user only and removed with everything in it at the end.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("zor-dfu-XXXXXX")));
    if (!folder.isValid()) {
        qDebug().noquote() << "DFU: no working folder:" << folder.errorString();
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
        return Failed;
    }
    QString copies[4];
    for (int i = 0; i < 4; ++i) {
        const Download &d = Downloads[i];
        QString reason;
        if (!prepareCopy(staged, sources[i], QString::fromLatin1(d.copyName), &copies[i], &reason)) {
            qDebug() << d.errorText;
            m_prompts.warning(m_parent, QStringLiteral("DFU Programming"),
                              QStringLiteral("The %1 file cannot be copied; nothing was programmed.\n"
                                             "%2: %3\n"
                                             "Check that the file can be read and that the temporary folder "
                                             "has room for it, then start DFU Programming again.")
                                  .arg(QString::fromLatin1(d.what), QDir::toNativeSeparators(sources[i]), reason));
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

bool DfuProgrammer::prepareCopy(const QString &folder, const QString &source, const QString &copyName,
                                QString *copyPath, QString *reason)
{
    *copyPath = QDir(folder).filePath(copyName);
    QFile file(source);
    if (!file.copy(*copyPath)) {
        *reason = file.errorString();
        qDebug().noquote() << "DFU: cannot copy" << QDir::toNativeSeparators(source) << "to" << copyName;
        QFile::remove(*copyPath);
        return false;
    }
    if (!sameContent(source, *copyPath)) {
        *reason = QStringLiteral("the copy differs from the file");
        qDebug().noquote() << "DFU: the copy" << copyName << "differs from" << QDir::toNativeSeparators(source);
        QFile::remove(*copyPath);
        return false;
    }
    return true;
}
