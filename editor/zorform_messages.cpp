// Messages, the progress dialog and help.

#include "zorform.h"

#include <QDesktopServices>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QUrl>

#include "buildstamp.h"
#include "moduleinfo.h"
#include "userprompts.h"

namespace {

// A version word as "major.minor": its high byte, a point, its low byte.
QString versionText(uint16_t word)
{
    return QStringLiteral("%1.%2").arg(word >> 8).arg(word & 0xFF);
}

} // namespace

void ZorForm::message(QString str)
{
    lastMessage = str;
    if (progressDialog)
        progressDialog->setLabelText(str);
    emit infoMessage(str);
}

void ZorForm::showProgressDialog()
{
    if (progressDialog)
        return;

    progressDialog = new QProgressDialog(QStringLiteral("Progress"), QStringLiteral("Cancel"), 0, 100, this);
    progressDialog->setValue(0);
    progressDialog->setWindowFlags((Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
                                   & ~Qt::WindowContextHelpButtonHint);
    progressDialog->setWindowTitle(QStringLiteral("Info"));
    progressDialog->setAutoClose(false);
    progressDialog->setAutoReset(false);
    progressDialog->setCancelButton(nullptr);
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->show();
}

void ZorForm::closeProgressDialog()
{
    if (progressDialog) {
        // Gone from the screen at once: it is deleted only when the event
        // loop that runs now returns, and a box or a wait that follows runs
        // a loop of its own, over which the dialog (titled "Info") would
        // otherwise stay.
        progressDialog->hide();
        progressDialog->deleteLater();
        progressDialog = nullptr;
    }
}

void ZorForm::changeEvent(QEvent *event)
{
    // Disabling the window disables its child windows as well, and so would
    // grey out a progress dialog opened before (the connection's). The
    // dialog is window-modal and has nothing to press: it stays enabled and
    // readable for as long as the window waits.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && progressDialog)
        progressDialog->setEnabled(true);
    QMainWindow::changeEvent(event);
}

void ZorForm::about()
{
    QString text = QStringLiteral("Editor Version: %1\n\nCompiled on\n%2\n\n")
                       .arg(QLatin1String(ZorBuild::Version), QLatin1String(ZorBuild::Stamp));
    text += QStringLiteral("Loader Version: %1\n\n").arg(versionText(gModuleInfo.LoaderVersion));
    text += QStringLiteral("Firmware APP Version: %1\n\n").arg(versionText(gModuleInfo.AppVersion));
    text += QStringLiteral("Firmware DSP Version: %1\n\n").arg(versionText(gModuleInfo.SamVersion));
    text += QStringLiteral("Programs Version: %1\n\n").arg(versionText(gModuleInfo.ProgramVersion));
    text += QStringLiteral("Serial: %1\n").arg(gSerialString);
    prompts().about(this, QStringLiteral("ZOR Editor"), text);
}

QString ZorForm::manualPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(base).absoluteFilePath(QStringLiteral("manual/user_manual.pdf"));
}

void ZorForm::manual()
{
    // The manual goes into a folder of this user's own, never into the
    // shared temporary folder, where another user's file or link under the
    // same name would be opened instead. It is written afresh each time, so
    // the copy always is this program's manual.
    const QString path = manualPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QFile embedded(QStringLiteral("://User Manual Vorpel ZOR - EN.pdf"));
    if (!embedded.open(QIODevice::ReadOnly))
        return;
    // Whatever stands under the name goes first (a link is removed, never
    // followed); the new file is then created exclusively.
    QFile::remove(path);
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    const QByteArray pdf = embedded.readAll();
    const bool written = copy.write(pdf) == pdf.size();
    copy.close();
    if (!written)
        return;

    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
