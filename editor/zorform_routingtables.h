#ifndef ZORFORM_ROUTINGTABLES_H
#define ZORFORM_ROUTINGTABLES_H

// What the editing handlers share with the routing set-up (zorform_routing.cpp).

#include <Qt>

class QObject;
class Ui_ZorForm;

// Colours of the equaliser bands 0 (Low) .. 3 (High): the rings of their dials and the
// pens of the equaliser plot.
extern const Qt::GlobalColor eqBandColours[4];

// The parameter number under which a GM reverb dial of the Main page reaches the DSP
// (secondReverbControl), or -1 for any other object.
int gmReverbCode(const Ui_ZorForm *ui, const QObject *dial);

#endif // ZORFORM_ROUTINGTABLES_H
