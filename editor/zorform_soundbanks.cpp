// Sound-bank installation and removal: the window's side. The procedures
// themselves are SoundbankProcedures (maintenance/soundbanks.h); the window
// gives them its prompts, its progress dialog and its refreshes, and shows
// the directory in the tree view of the page "Soundbanks".

#include "zorform.h"

#include <QDebug>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

#include "qmidiutils.h"
#include "soundbanks.h"
#include "userprompts.h"
#include "wavetable.h"
#include "zorformui.h"

namespace {

// The procedures with the hooks of this window.
SoundbankProcedures proceduresFor(ZorForm &window)
{
    SoundbankProcedures::Hooks hooks;
    hooks.message = [&window](const QString &text) { window.message(text); };
    hooks.openProgress = [&window] { window.showProgressDialog(); };
    hooks.closeProgress = [&window] { window.closeProgressDialog(); };
    hooks.showDirectory = [&window] { window.updateSoundbankModel(); };
    hooks.refresh = [&window] { window.updateAll(); };
    hooks.removeViewRow = [&window](int row) {
        if (QAbstractItemModel *model = window.form()->soundbankTreeView->model())
            model->removeRow(row);
    };
    hooks.startFolder = [] { return lastSearchDirectory(); };
    return SoundbankProcedures(*gMidiUtils, window.prompts(), &window, std::move(hooks));
}

// Reads the directory (a failed read warns and keeps the entries), then
// rebuilds the view from what is in memory. True when it was read.
bool rereadDirectory(ZorForm &window)
{
    const bool read = proceduresFor(window).readDirectory();
    window.updateSoundbankModel();
    return read;
}

QStandardItem *textItem(const QString &text)
{
    return new QStandardItem(text);
}

} // namespace

void ZorForm::addSoundbank()
{
    proceduresFor(*this).install();
}

bool ZorForm::extractSoundbankDescriptorFromSbk(QFile *pFile, TSoundBankDescriptor *pDescriptor)
{
    return ::extractSoundbankDescriptorFromSbk(pFile, pDescriptor);
}

void ZorForm::removeSoundbank(QModelIndex modelIndex)
{
    qDebug() << "Remove Soundbank" << modelIndex;
    auto *model = qobject_cast<QStandardItemModel *>(ui->soundbankTreeView->model());
    if (!model)
        return;
    if (!modelIndex.isValid() || modelIndex.model() != model || modelIndex.parent().isValid()) {
        prompts().warning(this, QStringLiteral("Warning"), QStringLiteral("Select a valid Soundbank"));
        return;
    }
    // The row is the directory index: the entries in use are contiguous.
    const int row = modelIndex.row();
    if (row >= SOUNDBANK_DIR_ENTRIES)
        return;
    proceduresFor(*this).remove(row);
}

void ZorForm::removeAllSoundbanks()
{
    proceduresFor(*this).removeAll();
}

void ZorForm::readSoundbankDir()
{
    rereadDirectory(*this);
}

void ZorForm::updateSoundbankModel()
{
    QTreeView *view = ui->soundbankTreeView;
    // The view's selection models go with the model they belong to.
    delete view->model();

    auto *model = new QStandardItemModel(this);
    model->setHorizontalHeaderLabels({QStringLiteral("Idx"), QStringLiteral("Name"), QStringLiteral("Id"),
                                      QStringLiteral("Size"), QStringLiteral("PCM In"), QStringLiteral("PCM Out"),
                                      QStringLiteral("RAM Page"), QStringLiteral("Flash Page")});
    for (int i = 0; i < SOUNDBANK_DIR_ENTRIES; ++i) {
        const QString name = soundbankName(uint8_t(i));
        if (name.isEmpty())
            continue;
        const TSoundBankDirEntry &entry = gSoundbankDir[i];
        model->appendRow({textItem(QString::number(i)), textItem(name),
                          textItem(QString::fromLatin1(entry.id, 2)), textItem(QString::number(entry.size)),
                          textItem(QString::number(entry.pcmIn, 16)), textItem(QString::number(entry.pcmOut, 16)),
                          textItem(QString::number(entry.ramPage, 16)),
                          textItem(QString::number(entry.flashPage, 16))});
    }
    view->setModel(model);
}

void ZorForm::showContextMenu(QPoint pos)
{
    QTreeView *view = ui->soundbankTreeView;
    if (sender() != view)
        return;

    QMenu menu(tr("Soundbank"), this);
    const QModelIndex index = view->indexAt(pos);
    if (index.isValid() && !index.parent().isValid()) {
        menu.addAction(ui->actionRemoveSoundbank);
    } else {
        menu.addAction(ui->actionAddSoundbank);
        menu.addAction(ui->actionEraseDirectory);
    }
    menu.exec(view->viewport()->mapToGlobal(pos));
}

void ZorForm::reloadSoundbankDir()
{
    // The box reports a read that succeeded; a failed one has shown its own
    // warning.
    if (rereadDirectory(*this))
        prompts().information(this, QStringLiteral("Info"), QStringLiteral("Soundbank Dir reloaded succesfully"));
}

void ZorForm::removeSelectedSoundbank()
{
    removeSoundbank(ui->soundbankTreeView->currentIndex());
}
