#include "presetsdialog.h"
#include "ui_presetsdialog.h"

namespace {

// Window title of each kind of preset list; other values keep the form's.
const char *titleOf(PresetType type)
{
    switch (type) {
    case PresetCompressor: return "Compressor";
    case PresetDistorsor: return "Distorsor";
    case PresetEq: return "Eq";
    case PresetModulation: return "Modulation";
    case PresetWahWah: return "Wah Wah";
    case PresetTremolo: return "Tremolo";
    case PresetDelay: return "Delay";
    case PresetHqDistorsor: return "Hq Distorsor";
    }
    return nullptr;
}

} // namespace

PresetsDialog::PresetsDialog(QWidget *parent, PresetType type, QStringList names)
    : QDialog(parent),
      ui(new Ui::PresetsDialog),
      type(type)
{
    ui->setupUi(this);

    // The list shows its own actions as context menu; it has none yet.
    ui->listWidget->setContextMenuPolicy(Qt::ActionsContextMenu);

    if (const char *title = titleOf(type))
        setWindowTitle(tr(title));

    for (const QString &name : names)
        ui->listWidget->addItem(name);

    connect(ui->listWidget, &QListWidget::itemDoubleClicked, this, &PresetsDialog::onListItemDoubleClicked);
}

PresetsDialog::~PresetsDialog()
{
    delete ui;
}

void PresetsDialog::onListItemDoubleClicked(QListWidgetItem *item)
{
    emit presetSelected(type, ui->listWidget->row(item));
}
