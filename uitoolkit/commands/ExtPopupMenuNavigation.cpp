// Closing a menu level and its sub-menus, and the capture menu that owns the
// mouse for tips and hover.
#include "framework/win/AfxMsg.h"
#include "framework/win/AfxRes.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"

// This returns false as soon as one item is displayed, or one item that is not a separator or
// popup has a custom callback even with its display bit off. An empty menu returns true. SyncItems
// uses this to hide popup items whose sub-menu would show nothing.
bool CExtPopupMenuWnd::IsNoItemDisplayed() const
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        const MENUITEMDATA& mi = m_items[i];
        if (mi.IsDisplayed() || (!mi.IsSeparator() && !mi.IsPopup() && mi.m_pCbCustom != nullptr))
            return false;
    }
    return true;
}

// This releases the region, both shadows and the animation surfaces. The animation timer is killed
// only while the window still exists.
void CExtPopupMenuWnd::OnDestroyCleanup()
{
    m_rgnWnd.DeleteObject();
    m_shadow.Reset();
    m_shadowCombined.Reset();
    CExtPopupBaseWnd::ReleaseAnimationSurfaces();
    if (IsLiveWindow(GetSafeHwnd()))
        KillTimer(ID_TIMER_ANIMATION);
}

// This clears highlights and current indices, and closes every live sub-menu with its window. The
// window of this level is kept when bKeepWindow is set. Hook work (tip, cleanup, capture,
// destruction, cancelling bar tracking) is skipped under no-hook tracking.
void CExtPopupMenuWnd::CloseTree(bool bKeepWindow)
{
    const HWND hWnd = GetSafeHwnd();
    const bool bNoHooks = IsNoHookTracking();
    if (CWnd* pWndOwner = CWnd::GetSafeOwner())
        CExtControlBar::ShowCommandStatusText(pWndOwner, AFX_IDS_IDLEMESSAGE);
    if (!bNoHooks)
    {
        TipHide(false);
        // If the window died during TipHide, nothing more is done.
        if (hWnd != nullptr && !IsLiveWindow(hWnd))
            return;
        OnDestroyCleanup();
        CaptureRelease();
    }
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        mi.SetStateBit(MENUITEMDATA::STATE_HIGHLIGHTED, false);
        if (mi.GetPopup() != nullptr && IsLiveWindow(mi.GetPopup()->GetSafeHwnd()))
            mi.GetPopup()->CloseTree(false);
    }
    // -1 means no current item and no last mouse pick.
    m_nLastMousePick = m_nCurIndex = -1;
    if (bKeepWindow || !IsLiveWindow(hWnd))
        return;
    // IsRoot is read before the window is destroyed.
    const bool bRoot = IsRoot();
    ShowWindow(SW_HIDE);
    if (!bNoHooks)
    {
        DelayedSubMenuStart(-1);
        // a root's window going away ends the tracked tree and deletes the
        // menu object: nothing of it may be used after this call
        if (IsLiveWindow(hWnd))
            DestroyWindow();
    }
    // Only a root closing under hooks ends menu tracking in every tool bar.
    if (CExtToolControlBar::g_bMenuTracking && bRoot && !bNoHooks)
        CExtToolControlBar::CancelTrackingInAllBars();
}

// The point counts only when this window is the topmost at that spot, so a sub-menu or another
// window lying over it gives false.
bool CExtPopupMenuWnd::IsPointOverThisWindow(POINT ptClient) const
{
    const HWND hWnd = GetSafeHwnd();
    if (!IsLiveWindow(hWnd))
        return false;
    ::ClientToScreen(hWnd, &ptClient);
    return ::WindowFromPoint(ptClient) == hWnd;
}

void CExtPopupMenuWnd::CaptureSet()
{
    // A dead window clears the capture instead of taking it.
    GetTracker().SetCapturePopup(IsLiveWindow(GetSafeHwnd()) ? this : nullptr);
}

CExtPopupMenuWnd* CExtPopupMenuWnd::CaptureGet() const
{
    return GetTracker().GetCapturePopup();
}

void CExtPopupMenuWnd::CaptureRelease()
{
    CExtPopupMenuTracker& tracker = GetTracker();
    // Capture is given up only by its holder, and only while a tracked tree exists and is not
    // already closing.
    if (tracker.GetTopPopup() != nullptr && !tracker.IsClosing() && tracker.GetCapturePopup() == this)
        tracker.SetCapturePopup(nullptr);
}

bool CExtPopupMenuWnd::IsTipShown() const
{
    // Under no-hook tracking this is always false. Otherwise the tip must belong to the menu that
    // holds the capture.
    return !IsNoHookTracking() && IsLiveWindow(GetSafeHwnd()) && GetTracker().GetCapturePopup() == this &&
           IsLiveWindow(m_wndToolTip.GetSafeHwnd()) && m_wndToolTip.IsWindowVisible();
}

bool CExtPopupMenuWnd::OnHookMouseWheel(UINT, const MOUSEHOOKSTRUCT*, bool&)
{
    return true;
}
