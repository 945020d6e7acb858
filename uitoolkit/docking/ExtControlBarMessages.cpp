// What a control bar does with its window messages outside the non-client
// area: the bars menu on right-button releases, focus tracking at idle time,
// the guarded command-UI update and the frame layout requests.
#include "framework/win/FrameWnd.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "framework/win/OleDocument.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

namespace
{

// The floating frame a bar floats in by itself, or null.
CMiniDockFrameWnd* FloatingDockFrameOf(CExtControlBar* pBar)
{
    if (!pBar->IsFloating())
        return nullptr;
    CFrameWnd* pFrame = pBar->GetParentFrame();
    return pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))
               ? static_cast<CMiniDockFrameWnd*>(pFrame)
               : nullptr;
}

// A floating frame shows the title of the bar it holds in its caption.
void RetitleFloatingFrame(CExtControlBar* pBar, LPCTSTR lpszText)
{
    CMiniDockFrameWnd* pFloatingFrame = FloatingDockFrameOf(pBar);
    if (pFloatingFrame == nullptr)
        return;
    if (pBar->m_pDockBar != nullptr)
        pBar->m_pDockBar->SetWindowText(lpszText);
    pFloatingFrame->SetWindowText(lpszText);
    pFloatingFrame->DelayRecalcLayout();
    pFloatingFrame->SendMessage(WM_NCPAINT);
}

} // namespace

bool CExtControlBar::TrackBarsMenu(WORD nEventType, UINT nMsg)
{
    CFrameWnd* pFrame = GetDockingFrame();
    if (m_bDialogHosted || pFrame == nullptr || IsFrameHelpMode(pFrame))
        return false;
    CPoint ptCursor;
    if (!::GetCursorPos(&ptCursor))
        return true;
    if (nMsg == WM_RBUTTONUP && !m_bFixedMode)
    {
        // A pane's client area belongs to the window it holds.
        CRect rcClient;
        GetClientRect(&rcClient);
        ClientToScreen(&rcClient);
        if (rcClient.PtInRect(ptCursor))
            return true;
    }
    CWnd* pOwner = GetOwner();
    CWnd* pFocus = pOwner;
    if (nEventType == 1)
        pFocus = CWnd::FromHandle(::GetWindow(m_hWnd, GW_CHILD));
    // Whatever opened it, the menu is the one of a right-button release.
    CExtDockBar::TrackBarsPopupMenu(pFrame, pOwner, pFocus, nEventType, this, WM_RBUTTONUP, ptCursor);
    return true;
}

bool CExtControlBar::IsOleInPlaceActive(CFrameWnd* pFrame)
{
    if (pFrame == nullptr)
    {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain == nullptr || !pMain->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return false;
        pFrame = static_cast<CFrameWnd*>(pMain);
    }
    if (IsFramePrintPreview(pFrame))
        return false;
    if (pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
    {
        pFrame = pFrame->GetParentFrame();
        if (pFrame == nullptr)
            return false;
    }
    if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) && static_cast<CMDIFrameWnd*>(pFrame)->m_hWndMDIClient != nullptr)
    {
        pFrame = pFrame->GetActiveFrame();
        if (pFrame == nullptr)
            return false;
    }
    CView* pView = pFrame->GetActiveView();
    if (pView == nullptr || pView->IsKindOf(RUNTIME_CLASS(CPreviewView)))
        return false;
    CDocument* pDoc = pView->GetDocument();
    if (pDoc == nullptr || !pDoc->IsKindOf(RUNTIME_CLASS(COleDocument)))
        return false;
    return static_cast<COleDocument*>(pDoc)->GetInPlaceActiveItem(pView) != nullptr;
}

void CExtControlBar::OnContextMenu(CWnd*, CPoint point)
{
    // A request from the keyboard (-1, -1) was made in no place: wherever
    // the mouse rests, it reaches the bar only when its child left it, so
    // it opens the bars menu as the caption does.
    if (point.x != -1 || point.y != -1)
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        ClientToScreen(&rcClient);
        // a click in the client area belongs to the window the bar holds
        if (rcClient.PtInRect(point))
            return;
    }
    // A bar that shows no bars menu leaves the request to its parent.
    if (!TrackBarsMenu(2, WM_CONTEXTMENU))
        Default();
}

LRESULT CExtControlBar::OnHelpHitTest(WPARAM wParam, LPARAM lParam)
{
    if (::GetCapture() == m_hWnd)
        SendMessage(WM_CANCELMODE);
    const int nHelpId = GetNcHelpId(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
    switch (nHelpId)
    {
    case -3: return 0;
    case -2: return -1;
    case -1: return CControlBar::OnHelpHitTest(wParam, lParam);
    default: return nHelpId + 0x10000;
    }
}

void CExtControlBar::OnDockedPosChanged(const WINDOWPOS& wp)
{
    if (!m_bFixedMode && (wp.flags & SWP_NOSIZE) == 0 && !IsFloating())
    {
        // The pane keeps the size its row gave it for the next layout.
        if (IsDockedHorizontally())
            m_sizeDockedH = CSize(wp.cx, wp.cy);
        else if (IsDockedVertically())
            m_sizeDockedV = CSize(wp.cx, wp.cy);
    }
    if ((wp.flags & SWP_FRAMECHANGED) != 0)
        LayoutNcButtons();
    else
        RecalcNcFrame();
}

void CExtControlBar::OnBarTextChanged(LPCTSTR lpszText)
{
    RetitleFloatingFrame(this, lpszText);
    if (HasGripper())
        SendMessage(WM_NCPAINT);
}

void CExtControlBar::OnPaneTextChanged(LPCTSTR lpszText)
{
    if (m_bFixedMode || IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
        return;
    CExtControlBar* pNcOwner = this;
    if (IsAutoHideMode())
    {
        if (CExtDynAutoHideArea* pArea = CExtDynAutoHideArea::FindControlBarArea(this))
        {
            pArea->UpdateTabWnd(true);
            CExtDynAutoHideSlider* pSlider = pArea->GetSlider();
            if (pSlider != nullptr && pSlider->GetSafeHwnd() != nullptr && pSlider->IsWindowVisible())
                pSlider->SendMessage(WM_NCPAINT);
        }
    }
    else if (CExtDynTabControlBar* pContainer = GetTabbedContainer(); pContainer != nullptr)
    {
        if (IsVisible())
        {
            // The tab's width follows its text.
            if (pContainer->m_wndTabs.GetSafeHwnd() != nullptr && pContainer->m_wndTabs.IsWindowVisible())
                pContainer->m_wndTabs.UpdateTabWnd(true);
            if (CFrameWnd* pFrame = pContainer->GetParentFrame())
            {
                pFrame->DelayRecalcLayout();
                pFrame->PostMessage(WM_NULL);
            }
            // the container's own title change reaches its floating frame
            if (pContainer->GetSelectedPage() == this)
                pContainer->SetWindowText(lpszText);
        }
        // A page has no frame of its own: its container's shows it.
        pNcOwner = pContainer;
    }
    pNcOwner->RecalcNcFrame();
}

void CExtControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    if (m_bDialogHosted || m_bRowResizing || m_bInRowResizing || m_bDragging || GetDraggedBar() != nullptr)
        return;
    CPoint ptCursor;
    if (!IsWindowVisible() || !::GetCursorPos(&ptCursor))
        return;
    const bool bButtonHover = NcButtonsHitTest(ptCursor) != HTCLIENT;
    HWND hFocus = ::GetFocus();
    const bool bFocusInside = hFocus != nullptr && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
    if (bFocusInside == m_bFocusInside && bButtonHover == m_bNcButtonHover)
        return;
    m_bFocusInside = bFocusInside;
    m_bNcButtonHover = bButtonHover;
    // The caption shows whether the focus is inside and the buttons whether
    // the mouse is over them.
    SendMessage(WM_NCPAINT);
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_NCPAINT);
}

bool CExtControlBar::DoUpdateCmdUI(BOOL bDisableIfNoHandler)
{
    if (m_bUpdateSuspended)
        return true;
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
        return false;
    const HWND hWnd = m_hWnd;
    m_bUpdateSuspended = true;
    OnUpdateCmdUI(m_bDialogHosted ? nullptr : GetDockingFrame(), bDisableIfNoHandler);
    // The update may close the bar, or destroy it and with an auto-delete
    // bar the object too: the suspension then stays, and a gone object is
    // not touched.
    if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this && !m_bClosing)
        m_bUpdateSuspended = false;
    return true;
}

void CExtControlBar::UpdateChildBarsCmdUI(CWnd* pParent, BOOL bDisableIfNoHandler)
{
    if (pParent == nullptr || !::IsWindow(pParent->GetSafeHwnd()))
        return;
    for (HWND h = ::GetWindow(pParent->m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
            static_cast<CExtControlBar*>(pWnd)->DoUpdateCmdUI(bDisableIfNoHandler);
    }
}

bool CExtControlBar::PreTranslateChildBars(CWnd* pParent, MSG* pMsg)
{
    if (pParent == nullptr || !::IsWindow(pParent->GetSafeHwnd()))
        return false;
    for (HWND h = ::GetWindow(pParent->m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && pWnd->PreTranslateMessage(pMsg))
            return true;
    }
    return false;
}

void CExtControlBar::RequestFrameRecalcLayout()
{
    if (!m_bFrameLayoutRequests || m_bDialogHosted)
        return;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == nullptr || !::IsWindow(pFrame->m_hWnd) || pFrame->m_bInRecalcLayout)
        return;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    CWnd* pTop = GetTopLevelWnd(this);
    if (pTop != nullptr && ::GetWindowPlacement(pTop->m_hWnd, &wp) && wp.showCmd == SW_SHOWMINIMIZED)
        return;
    // While the frame's layout is stored or rebuilt, its floating frames
    // are laid out once the loader is done.
    if (m_bFixedMode && IsFloating() && pFrame->IsWindowVisible() && !IsFrameStateSerializing(m_pDockSite))
        pFrame->RecalcLayout();
    else
        pFrame->DelayRecalcLayout(TRUE);
}
