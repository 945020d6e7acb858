// The program's one application object. The preview player, the other
// process-wide object, is built with the preview window's code.
#include "DvdGui/source/DvdGuiApp.h"

CDvdGuiApp theApp;
