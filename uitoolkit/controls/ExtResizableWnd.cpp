#include "uitoolkit/controls/ExtResizableWnd.h"

bool ExtIsThemedBackground(CWnd* pWnd, bool bForSizing)
{
    if (!g_PaintManager->IsBackgroundInherited(pWnd, 0))
        return false;
    return !bForSizing || CExtPaintManager::GetScreenBitsPerPixel() > 8;
}

bool ExtIsDialogLike(CWnd* pWnd)
{
    if (pWnd->IsKindOf(RUNTIME_CLASS(CDialog)))
        return true;
    char szClass[64] = {};
    ::GetClassNameA(pWnd->GetSafeHwnd(), szClass, sizeof(szClass));
    return std::strchr(szClass, '#') != nullptr;
}

namespace
{

struct WorkAreaOverlap
{
    RECT rc;
    bool bFound;
};

BOOL CALLBACK FindOverlappedWorkArea(HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam)
{
    WorkAreaOverlap& overlap = *reinterpret_cast<WorkAreaOverlap*>(lParam);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    RECT rcCommon = {};
    if (::GetMonitorInfoA(hMonitor, &mi) && ::IntersectRect(&rcCommon, &mi.rcWork, &overlap.rc))
        overlap.bFound = true;
    return overlap.bFound ? FALSE : TRUE;
}

// Whether some part of the screen rectangle lies in some monitor's work area.
bool OverlapsSomeWorkArea(const RECT& rc)
{
    WorkAreaOverlap overlap = {rc, false};
    ::EnumDisplayMonitors(nullptr, nullptr, FindOverlappedWorkArea, reinterpret_cast<LPARAM>(&overlap));
    return overlap.bFound;
}

} // namespace

bool ExtApplyWindowPlacement(HWND hWnd, const char* pszText, bool bHide)
{
    ExtWindowPlacementText stored;
    if (!ExtParseWindowPlacement(pszText, stored))
        return false;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    if (!::GetWindowPlacement(hWnd, &wp))
        return false;
    // the normal rectangle counts from the primary work area's corner
    RECT rcWork = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
    CRect rcScreen = stored.m_rcNormal;
    rcScreen.OffsetRect(rcWork.left, rcWork.top);
    // A window the user left partly past a screen edge comes back there; one
    // stored for a monitor that is gone would open where nobody can reach it.
    if (!OverlapsSomeWorkArea(rcScreen))
        rcScreen = CExtPaintManager::FitRectIntoMonitor(rcScreen, true, true);
    rcScreen.OffsetRect(-rcWork.left, -rcWork.top);
    wp.rcNormalPosition = rcScreen;
    wp.showCmd = bHide ? SW_HIDE : stored.m_nShowCmd;
    wp.flags = stored.m_nFlags;
    return ::SetWindowPlacement(hWnd, &wp) != FALSE;
}

CString ExtFormatWindowPlacementOf(HWND hWnd)
{
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    ::GetWindowPlacement(hWnd, &wp);
    ExtWindowPlacementText placement;
    placement.m_rcNormal = wp.rcNormalPosition;
    placement.m_nShowCmd = wp.showCmd;
    placement.m_nFlags = wp.flags;
    return CString(ExtFormatWindowPlacement(placement).c_str());
}

bool ExtTrackSystemMenu(CWnd* pWnd, const POINT* pPoint, bool bSelectFirst)
{
    const HMENU hSysMenu = ::GetSystemMenu(pWnd->m_hWnd, FALSE);
    if (hSysMenu == nullptr)
        return false;
    CExtPopupMenuWnd* pPopup = new CExtPopupMenuWnd;
    if (!pPopup->CreatePopupMenu(pWnd->m_hWnd) ||
        !pPopup->UpdateFromMenuHandle(pWnd->m_hWnd, hSysMenu, false, true, false))
    {
        delete pPopup;
        return false;
    }
    const bool bRTL = (pWnd->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    CPoint pt;
    if (pPoint != nullptr)
        pt = *pPoint;
    else
    {
        CRect rcWindow, rcClient;
        pWnd->GetWindowRect(&rcWindow);
        pWnd->GetClientRect(&rcClient);
        pWnd->ClientToScreen(&rcClient);
        const int nFrame = pWnd->IsZoomed() ? 0 : ::GetSystemMetrics(SM_CXFRAME);
        pt.x = bRTL ? rcWindow.right - nFrame : rcWindow.left + nFrame;
        pt.y = rcClient.top;
    }
    DWORD dwFlags = bRTL ? 3 : 4;
    if (bSelectFirst)
        dwFlags |= CExtPopupMenuWnd::TRACK_SELECT_FIRST;
    // the focus is taken from another window, never given where there was none
    const HWND hFocus = ::GetFocus();
    if (hFocus != nullptr && hFocus != pWnd->m_hWnd && !::IsChild(pWnd->m_hWnd, hFocus))
        pWnd->SetFocus();
    if (bRTL)
        pt.x += pPopup->GetEdgeExtent();
    const CRect rcExclude(pt.x, pt.y, pt.x, pt.y);
    // the tracker owns the popup from here, also when tracking fails
    return pPopup->TrackPopupMenu(dwFlags, pt.x, pt.y, &rcExclude);
}
