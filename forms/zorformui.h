#ifndef ZORFORMUI_H
#define ZORFORMUI_H

// The main window's form, as uic compiles it from zorform.ui.
//
// Include this header rather than "ui_zorform.h": a target that names
// "ui_zorform.h" in its own sources makes its uic step look for zorform.ui
// beside them. The generated header lives in this library's build folder,
// which the library exports to the targets that link it.
#include "ui_zorform.h"

#endif // ZORFORMUI_H
