// The reading order a window asks its bar caption to be drawn in, for each
// right-to-left mode of the resource manager.
#pragma once

#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <vector>

// Remembers the reading order of each caption it draws.
class CExtReadingOrderTheme : public CExtPaintManagerXP
{
public:
    void PaintBarCaption(CDC& dc, BarCaptionParams& p) override
    {
        m_rightToLeft.push_back(p.RightToLeft);
        CExtPaintManagerXP::PaintBarCaption(dc, p);
    }
    std::vector<bool> m_rightToLeft;
};

// Repaints the window's non-client area in the modes 0 to 3: whether its
// caption was asked right to left in each, up to the first mode that drew
// no caption. The mode before and the default theme come back after.
inline std::vector<bool> ExtCaptionReadingOrderByMode(CWnd& wnd)
{
    auto* pTheme = new CExtReadingOrderTheme;
    std::vector<bool> orders;
    if (!g_PaintManager.InstallPaintManager(pTheme))
        return orders;
    const int nModeBefore = g_ResourceManager->GetRTLMode();
    for (int nMode = 0; nMode < 4; ++nMode)
    {
        g_ResourceManager->SetRTLMode(nMode);
        pTheme->m_rightToLeft.clear();
        wnd.SendMessage(WM_NCPAINT);
        if (pTheme->m_rightToLeft.empty())
            break;
        orders.push_back(pTheme->m_rightToLeft.back());
    }
    g_ResourceManager->SetRTLMode(nModeBefore);
    g_PaintManager.InstallPaintManager(nullptr);
    return orders;
}
