// The program's entry point: wxWidgets creates the application object and runs its event loop.
#include "app/cApp.h"

wxIMPLEMENT_APP(quillmarsh::cApp);
