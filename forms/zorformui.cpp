// Compiles the main window's form with this library, so that uic runs on
// zorform.ui whenever it changes and a form that does not compile fails here
// rather than in the window that uses it. The one instance of the generated
// setup lives here.
#include "zorformui.h"

void setupZorForm(Ui_ZorForm *ui, QMainWindow *window)
{
    ui->setupUi(window);
}
