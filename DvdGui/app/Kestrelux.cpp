// The program's process-wide objects, in the order they are built: the one
// application object, then the global preview player, whose threads run
// before the framework's entry takes over. Static destruction stops the
// player first, while the application object is still there. The player
// is made here rather than with the preview window's code, which the test
// programs link too and which start and stop the player around each test:
// made with the window's code, a test program that ends at once (a group
// with no test) never returned from its exit under Wine, its player's
// threads not yet answering.
#include "DvdGui/source/DvdGuiApp.h"
#include "VDS/source/PreviewPlayer.h"

CDvdGuiApp theApp;

namespace
{

struct CGlobalPreviewPlayer
{
    CGlobalPreviewPlayer() { CPreviewPlayer::StartGlobal(); }
    ~CGlobalPreviewPlayer() { CPreviewPlayer::StopGlobal(); }
} thePreviewPlayer;

} // namespace
