#ifndef EQDIALOG_H
#define EQDIALOG_H

#include <QDialog>

#include "qmyparametriceq.h"

namespace Ui {
class eqDialog;
}

// Dialog holding an equaliser plot with its handles shown. Every edit made
// in the plot is passed on at once through eqChanged(); the dialog keeps no
// copy of the values and takes nothing back when it closes.
class eqDialog : public QDialog
{
    Q_OBJECT

public:
    eqDialog(QWidget *parent, int bands);
    ~eqDialog() override;

    void setupPlot();
    void setBand(int idx, double freq, double gain, double q, int type);

signals:
    void eqChanged(int idx, double freq, double gain, double q, QMyParametricEq::Type type);

protected:
    bool event(QEvent *event) override;

private:
    Ui::eqDialog *ui;
    qint32 bandCount;
};

#endif // EQDIALOG_H
