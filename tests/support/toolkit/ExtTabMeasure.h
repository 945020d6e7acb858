// How long a tab window shows one of its tabs, found the way the mouse
// finds it: by hit testing along the middle of the strip.
#pragma once

#include "uitoolkit/bars/ExtTabWnd.h"

inline int ExtTabItemExtent(const CExtTabWnd& tabs, int nIndex)
{
    CRect rc;
    tabs.GetClientRect(&rc);
    int nExtent = 0;
    if (tabs.IsHorizontal())
    {
        for (int x = rc.left; x < rc.right; ++x)
            nExtent += tabs.HitTest(CPoint(x, rc.CenterPoint().y)) == nIndex;
    }
    else
    {
        for (int y = rc.top; y < rc.bottom; ++y)
            nExtent += tabs.HitTest(CPoint(rc.CenterPoint().x, y)) == nIndex;
    }
    return nExtent;
}
