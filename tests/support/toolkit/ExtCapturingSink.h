// A toolkit window (or a bare capture sink) that counts the mouse captures
// asked of it through its capture sink, which a derived class may take
// over, and passes each on.
#pragma once

#include "uitoolkit/commands/ExtHookSink.h"

template <class TBase>
class CCapturingSink : public TBase
{
public:
    using TBase::TBase;

    HWND SetCapture(HWND hWnd) override
    {
        ++m_nCaptures;
        m_hWndCaptured = hWnd;
        return CExtMouseCaptureSink::SetCapture(hWnd);
    }

    int m_nCaptures = 0;
    // The window the last capture was asked for.
    HWND m_hWndCaptured = nullptr;
};
