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
    CRect rcFitted = CExtPaintManager::FitRectIntoMonitor(rcScreen, true, true);
    rcFitted.OffsetRect(-rcWork.left, -rcWork.top);
    wp.rcNormalPosition = rcFitted;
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
    const HWND hFocus = ::GetFocus();
    if (hFocus != pWnd->m_hWnd && !::IsChild(pWnd->m_hWnd, hFocus))
        pWnd->SetFocus();
    if (bRTL)
        pt.x += pPopup->GetEdgeExtent();
    const CRect rcExclude(pt.x, pt.y, pt.x, pt.y);
    // the tracker owns the popup from here, also when tracking fails
    return pPopup->TrackPopupMenu(dwFlags, pt.x, pt.y, &rcExclude);
}
