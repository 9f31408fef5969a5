#ifndef PRESETSDIALOG_H
#define PRESETSDIALOG_H

#include <QDialog>
#include <QStringList>

#include "presettypes.h"

class QListWidgetItem;

namespace Ui {
class PresetsDialog;
}

// List of the preset names of one kind of insert effect. A double click on a
// name reports its position through presetSelected(); the list is filled
// once, by the constructor.
class PresetsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PresetsDialog(QWidget *parent = nullptr, PresetType type = PresetCompressor,
                           QStringList names = QStringList());
    ~PresetsDialog() override;

signals:
    void presetSelected(PresetType type, int idx);

private:
    void onListItemDoubleClicked(QListWidgetItem *item);

    Ui::PresetsDialog *ui;
    PresetType type;
};

#endif // PRESETSDIALOG_H
