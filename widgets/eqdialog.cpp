/*
 * Wraps an equaliser plot in a dialog and forwards its edits. setupPlot() gives the plot its bands
 * and connects its signal, so no edit is passed on before that call. setBand() loads values, and
 * event() refreshes the curves at the next update request.
 */
#include "eqdialog.h"
#include "ui_eqdialog.h"

#include <QEvent>

eqDialog::eqDialog(QWidget *parent, int bands)
    : QDialog(parent),
      ui(new Ui::eqDialog),
      bandCount(bands)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Equalizer"));
}

eqDialog::~eqDialog()
{
    delete ui;
}

void eqDialog::setupPlot()
{
    ui->eqPlot->setBands(bandCount, false);
    ui->eqPlot->setHandlesVisible(true);
    connect(ui->eqPlot, &QMyParametricEqPlot::eqChanged, this, &eqDialog::eqChanged);
}

void eqDialog::setBand(int idx, double freq, double gain, double q, int type)
{
    if (idx < 0 || idx >= bandCount)
        return;
    ui->eqPlot->setBandFrequency(idx, freq, false);
    ui->eqPlot->setBandGain(idx, gain, false);
    ui->eqPlot->setBandQ(idx, q, false);
    ui->eqPlot->setBandType(idx, type, false);
}

bool eqDialog::event(QEvent *event)
{
    // Values are loaded without recomputation; the curves and handles are
    // brought up to date before every repaint of the dialog.
    if (event->type() == QEvent::UpdateRequest)
        ui->eqPlot->updateAllBands();
    // The refresh comes first because the base class does the repainting while it handles the
    // request.
    return QDialog::event(event);
}
