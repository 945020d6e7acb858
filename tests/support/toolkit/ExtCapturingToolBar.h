// A tool bar that counts the mouse captures asked of it through its own
// capture, which a derived bar may take over.
#pragma once

#include "uitoolkit/bars/ExtToolControlBar.h"

class CCapturingToolBar : public CExtToolControlBar
{
public:
    HWND SetCapture(HWND hWnd) override
    {
        ++m_nCaptures;
        return CExtMouseCaptureSink::SetCapture(hWnd);
    }
    int m_nCaptures = 0;
};
