// A tool bar that counts the mouse captures asked of it through its own
// capture, which a derived bar may take over.
#pragma once

#include "tests/support/toolkit/ExtCapturingSink.h"
#include "uitoolkit/bars/ExtToolControlBar.h"

typedef CCapturingSink<CExtToolControlBar> CCapturingToolBar;
