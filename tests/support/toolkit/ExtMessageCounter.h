// A window that counts the messages of one kind that reach its window
// procedure, for the toolkit tests that ask whether a message arrived.
#pragma once

#include "framework/win/Wnd.h"

template <UINT kMessage>
class CExtMessageCounter : public CWnd
{
public:
    int m_nCount = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kMessage)
            ++m_nCount;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
