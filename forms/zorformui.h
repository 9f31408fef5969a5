#ifndef ZORFORMUI_H
#define ZORFORMUI_H

// The main window's form, as uic compiles it from zorform.ui.
//
// Include this header rather than "ui_zorform.h": a target that names
// "ui_zorform.h" in its own sources makes its uic step look for zorform.ui
// beside them. The generated header lives in this library's build folder,
// which the library exports to the targets that link it.
//
// Build the form with setupZorForm, never with Ui_ZorForm::setupUi: the
// generated setup is one very large inline function that costs most of a
// minute and a gigabyte of memory to compile. It is compiled once, in this
// library; the files that only read the form's pointers pay for the header
// alone.
#include "ui_zorform.h"

class QMainWindow;

// Builds the whole form on `window` (Ui_ZorForm::setupUi), the connections
// by name included.
void setupZorForm(Ui_ZorForm *ui, QMainWindow *window);

#endif // ZORFORMUI_H
