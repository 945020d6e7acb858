// The tool bar's commands, menu tracking, mouse input, tips, command-UI
// update and context help.
#include "uitoolkit/bars/ExtToolControlBar.h"

#include "framework/win/DockContext.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"

#include <cstdlib>

namespace
{

// Casts each half to short so a negative coordinate keeps its sign instead of turning into a large
// positive value.
CPoint PointFromLParam(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

} // namespace

bool CExtToolControlBar::LoadToolBarResource(UINT nResourceID, COLORREF clrTransparent)
{
    // The profile name selects which command table receives the resource's commands and icons.
    LPCTSTR pszProfile = g_CmdManager->GetWindowProfileName(GetSafeHwnd());
    UINT* pIDs = nullptr;
    int nCount = 0;
    // a window tree attached to no profile registers in the default one
    if (!g_CmdManager->LoadToolBarCommands(pszProfile, nResourceID, &pIDs, &nCount, false, true, clrTransparent))
        return false;
    // The id array comes back allocated for the caller, so it is freed here whether or not
    // SetButtons succeeds.
    const bool bResult = SetButtons(pIDs, nCount);
    delete[] pIDs;
    return bResult;
}

// Opens the drop-down of button nIndex, either now or, when bDelayed, by posting
// g_nMsgTrackButtonMenu so OnTrackButtonMenu runs it later from the message loop.
bool CExtToolControlBar::TrackButtonMenu(int nIndex, bool bSelectFirst, bool bDelayed, bool bExtraFlag)
{
    if (WantsMultiRowDocking())
        return false;
    // Asking again for the button whose menu is already open counts as success and does nothing.
    if (g_bMenuTracking && m_nBtnIdxMenuTracking == nIndex)
        return true;
    CExtBarButton* pButton = GetButton(nIndex);
    if (GetSafeHwnd() == nullptr || !IsVisible() || pButton == nullptr ||
        (pButton->GetStyle() & (TBBS_DISABLED | TBBS_HIDDEN)) != 0 || !pButton->CanTrackMenu(false))
        return false;
    CPoint pt;
    if (!::GetCursorPos(&pt))
        return false;
    ScreenToClient(&pt);
    // The delayed path returns before pt is used; OnTrackButtonMenu calls back here with bDelayed
    // false and reads the cursor again at that point.
    if (bDelayed)
    {
        PostMessage(g_nMsgTrackButtonMenu, static_cast<WPARAM>(nIndex), bExtraFlag ? 1 : 0);
        return true;
    }
    pButton->TrackDropDownMenu(pt, bSelectFirst, bExtraFlag);
    return true;
}

// Moves the menu-tracked mark to nIndex; -1 or any index without a button only clears the old one
// and leaves m_nBtnIdxMenuTracking at -1.
void CExtToolControlBar::SetTrackedButton(int nIndex)
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (CExtBarButton* pOld = GetButton(m_nBtnIdxMenuTracking); pOld != nullptr)
    {
        pOld->SetStyle(pOld->GetStyle() & ~(TBBS_CHECKED | TBBS_PRESSED | TBBS_INDETERMINATE));
        pOld->ClearMenuTracked();
        InvalidateButton(m_nBtnIdxMenuTracking);
    }
    m_nBtnIdxMenuTracking = -1;
    if (CExtBarButton* pNew = GetButton(nIndex); pNew != nullptr)
    {
        m_nBtnIdxMenuTracking = nIndex;
        // The new button shows pressed, with any check or indeterminate look removed, while its
        // menu is open.
        pNew->SetStyle((pNew->GetStyle() & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | TBBS_PRESSED);
        pNew->SetMenuTracked();
        InvalidateButton(nIndex);
    }
    // Paints the changed buttons now, before the popup appears over the bar.
    UpdateWindow();
}

void CExtToolControlBar::CancelTrackingInAllBars()
{
    // Cleared first, so a bar reached below already sees that tracking is off.
    g_bMenuTracking = false;
    {
        // The lock guards only the walk over g_AllBars; it is released before the popup is
        // cancelled.
        CSingleLock lock(&g_csAllBars, TRUE);
        for (INT_PTR i = 0; i < g_AllBars.GetSize(); ++i)
        {
            CExtControlBar* pBar = g_AllBars[i];
            if (pBar != nullptr && pBar->GetSafeHwnd() != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)))
                static_cast<CExtToolControlBar*>(pBar)->SetTrackedButton(-1);
        }
    }
    CExtPopupMenuTracker& tracker = CExtPopupMenuTracker::Instance();
    CExtPopupMenuWnd* pPopup = tracker.GetTopPopup();
    // Posted rather than sent, so the popup closes from its own message loop; a popup that is
    // already closing is left alone.
    if (pPopup != nullptr && !tracker.IsClosing() && pPopup->GetSafeHwnd() != nullptr)
        pPopup->PostMessage(WM_CANCELMODE);
    CWnd::CancelToolTips(FALSE);
}

// Adapter with the popup's paint-callback signature; pCookie carries the bar whose tracked button
// is drawn.
void CExtToolControlBar::TrackedButtonPaintCallback(LPVOID pCookie, CDC& dc, const CWnd& wndPopup,
                                                    const CRect& rcExcludeArea, int)
{
    // the popup is only asked where it lies
    DrawTrackedButtonOnPopup(static_cast<CExtToolControlBar*>(pCookie), &dc, const_cast<CWnd*>(&wndPopup),
                             &rcExcludeArea);
}

void CExtToolControlBar::DrawTrackedButtonOnPopup(CExtToolControlBar* pBar, CDC* pDC, CWnd* pPopup, const RECT* pRect)
{
    if (pBar == nullptr || pDC == nullptr || pPopup == nullptr || pRect == nullptr || ::IsRectEmpty(pRect))
        return;
    CDC& dc = *pDC;
    CExtBarButton* pButton = pBar->GetButton(pBar->m_nBtnIdxMenuTracking);
    if (pButton == nullptr)
        return;
    // In this combination the chevron is not redrawn over the popup and keeps the popup's own
    // background.
    if (pBar->IsChevronButton(pBar->m_nBtnIdxMenuTracking) && !pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)) &&
        g_PaintManager->IsBackgroundInherited(pButton, false) && !pBar->m_bDialogHosted &&
        CExtPaintManager::GetScreenBitsPerPixel() > 8)
        return;
    const UINT nStyle = pButton->GetStyle();
    const bool bHover = pButton->IsHover();
    pButton->SetHover(false);
    // The button is painted in its plain look: hover and the checked, pressed and check-box bits
    // are removed for the paint and restored after it.
    pButton->SetStyle(nStyle & ~(TBBS_CHECKED | TBBS_PRESSED | TBBS_CHECKBOX));
    CPoint ptBar(0, 0), ptPopup(0, 0);
    pBar->ClientToScreen(&ptBar);
    pPopup->ClientToScreen(&ptPopup);
    // Shifts the origin so the bar's client coordinates land where the bar lies on screen; with
    // the bar at screen y 50 and the popup at y 10, the offset is 40, so a button at y 5 is drawn
    // at popup y 45.
    const CPoint ptOld = dc.SetViewportOrg(ptBar.x - ptPopup.x, ptBar.y - ptPopup.y);
    g_PaintManager->PaintTrackedButtonBackground(dc, pButton, 0);
    pButton->PaintButton(&dc, !pBar->IsDockedVertically());
    dc.SetViewportOrg(ptOld);
    pButton->SetHover(bHover);
    pButton->SetStyle(nStyle);
}

LRESULT CExtToolControlBar::OnTrackButtonMenu(WPARAM wParam, LPARAM lParam)
{
    // A dialog-hosted bar checks its owner, or its parent, for being enabled; a docked bar checks
    // its docking frame.
    CWnd* pTarget =
        m_bDialogHosted ? (GetOwner() != nullptr ? GetOwner() : GetParent()) : CExtDockBar::GetBarDockingFrame(this);
    if (pTarget == nullptr || !pTarget->IsWindowEnabled() || GetButtonsCount() == 0)
        return 0;
    const int nIndex = static_cast<int>(wParam);
    CExtBarButton* pButton = GetButton(nIndex);
    // A handed-over menu is opened only while a popup is still tracking; otherwise every bar's
    // tracking ends and this bar lets go of the mouse.
    if (pButton != nullptr && pButton->CanTrackMenu(false) && IsPopupTrackingActive())
    {
        // A non-zero lParam carries the extra flag that TrackButtonMenu posted.
        TrackButtonMenu(nIndex, true, false, lParam != 0);
        return 0;
    }
    CancelTrackingInAllBars();
    if (::GetCapture() == GetSafeHwnd())
        CExtMouseCaptureSink::ReleaseCapture();
    return 0;
}

BEGIN_MESSAGE_MAP(CExtToolControlBar, CExtControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_CANCELMODE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_CAPTURECHANGED()
ON_WM_SETTINGCHANGE()
ON_REGISTERED_MESSAGE(CExtToolControlBar::g_nMsgTrackButtonMenu, OnTrackButtonMenu)
END_MESSAGE_MAP()

LRESULT CExtToolControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETCURSOR:
    {
        // asked before every mouse move: the button's cursor would
        // otherwise give way to the class cursor until the move
        CPoint pt;
        if (::GetCursorPos(&pt))
        {
            ScreenToClient(&pt);
            if (ButtonSetsCursor(pt))
                return TRUE;
        }
        break;
    }
    // The base runs first, so the bar is already at its new place when the layout is redone.
    case WM_WINDOWPOSCHANGED:
    {
        const LRESULT lResult = CExtControlBar::WindowProc(message, wParam, lParam);
        OnPlacementChanged(false);
        return lResult;
    }
    default: break;
    }
    return CExtControlBar::WindowProc(message, wParam, lParam);
}

// A bar being dragged only rearranges its buttons when sized, and asks for no frame layout; any
// other bar asks the frame to lay out again.
void CExtToolControlBar::OnPlacementChanged(bool bSized)
{
    if (GetDraggedBar() != this)
        RequestFrameRecalcLayout();
    else if (bSized)
        ArrangeButtons();
    Invalidate(TRUE);
    // Without a dock context the repaint is done at once.
    if (m_pDockContext == nullptr)
        UpdateWindow();
}

void CExtToolControlBar::OnSize(UINT nType, int cx, int cy)
{
    CExtControlBar::OnSize(nType, cx, cy);
    OnPlacementChanged(true);
}

void CExtToolControlBar::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    CExtControlBar::OnSettingChange(uFlags, lpszSection);
    // A dialog-hosted bar asks for its own layout; a framed bar delays the parent frame's layout.
    if (m_bDialogHosted)
        RequestFrameRecalcLayout();
    else if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr)
        pFrame->DelayRecalcLayout(TRUE);
}

void CExtToolControlBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    const auto passOn = [&] { CExtControlBar::OnLButtonDown(nFlags, point); };
    if (IsBusyWithPane())
    {
        passOn();
        return;
    }
    // Focus goes to the frame before the press is handled.
    MoveFocusToFrame();
    m_nBtnIdxCapture = HitTest(point);
    if (m_nBtnIdxCapture < 0)
    {
        passOn();
        return;
    }
    const int nIndex = m_nBtnIdxCapture;
    UpdateButtonCmdUI(nIndex);
    // A press on the button whose menu is open records no press and is not passed on.
    if (nIndex == m_nBtnIdxMenuTracking)
    {
        m_nBtnIdxCapture = -1;
        return;
    }
    CExtBarButton* pButton = GetButton(nIndex);
    // A disabled button is still pressed when it has a drop-down menu, so that menu can open.
    if (pButton == nullptr || (pButton->IsDisabled() && !pButton->HasDropDownMenu()))
    {
        m_nBtnIdxCapture = -1;
        return;
    }
    pButton->ModifyStyle(TBBS_PRESSED, 0);
    pButton->SetMenuTracked();
    InvalidateButton(nIndex);
    UpdateWindow();
    CWnd* pCtrl = pButton->GetEmbeddedCtrl();
    // The click may run a command that destroys the bar, so the window handle is checked again
    // after it.
    const HWND hWndBar = GetSafeHwnd();
    pButton->OnMouseClick(point, true);
    if (!::IsWindow(hWndBar))
        return;
    // No capture is taken once a menu opened, or when the button's control is gone or visible and
    // takes the mouse itself.
    if (g_bMenuTracking ||
        (pCtrl != nullptr && (!::IsWindow(pCtrl->GetSafeHwnd()) || (pCtrl->GetStyle() & WS_VISIBLE) != 0)))
        m_nBtnIdxCapture = -1;
    else
        static_cast<CExtMouseCaptureSink*>(this)->SetCapture(hWndBar); // a derived bar may take it over
}

void CExtToolControlBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Without a pressed or hovered button, or while the pane is busy, the release belongs to the
    // base bar.
    if ((m_nBtnIdxCapture < 0 && m_nBtnIdxHover < 0) || IsBusyWithPane())
    {
        CExtControlBar::OnLButtonUp(nFlags, point);
        return;
    }
    const HWND hWndBar = GetSafeHwnd();
    const int nHover = m_nBtnIdxHover;
    CExtBarButton* pHover = GetButton(nHover);
    // Hover is reset up front; the old hover button is un-hovered at the end.
    m_nBtnIdxHover = -1;
    if (m_nBtnIdxCapture >= 0)
    {
        const int nIndex = m_nBtnIdxCapture;
        CExtBarButton* pButton = GetButton(nIndex);
        m_nBtnIdxCapture = -1;
        if (pButton != nullptr)
        {
            if (pButton->IsMenuTracked())
            {
                pButton->ClearMenuTracked();
                InvalidateButton(nIndex);
            }
            UINT nNewStyle = pButton->GetStyle() & ~TBBS_PRESSED;
            // A release off the pressed button runs nothing and only removes the pressed look.
            const bool bOnButton = HitTest(point) == nIndex;
            if (bOnButton)
            {
                // The update runs first, so the toggle starts from the state the application holds
                // now.
                UpdateButtonCmdUI(nIndex);
                if (!pButton->IsDisabled() && (pButton->GetStyle() & TBBS_CHECKBOX) != 0)
                {
                    nNewStyle &= ~TBBS_INDETERMINATE;
                    // Indeterminate is cleared before the toggle, so an indeterminate check box
                    // becomes checked and a checked one becomes unchecked.
                    nNewStyle ^= TBBS_CHECKED;
                }
            }
            // Capture is released before the command runs, so the command starts without the bar
            // holding the mouse.
            CExtMouseCaptureSink::ReleaseCapture();
            // The command may change the button array; the click and the style are applied only
            // while the same button is still at nIndex.
            if (bOnButton && GetButton(nIndex) == pButton)
            {
                pButton->OnMouseClick(point, false);
                if (!::IsWindow(hWndBar))
                    return;
            }
            // While a menu is open, its button keeps the tracked style.
            if (!g_bMenuTracking && GetButton(nIndex) == pButton)
            {
                SetButtonStyle(nIndex, nNewStyle);
                UpdateButtonCmdUI(nIndex);
            }
        }
    }
    if (pHover != nullptr && GetButton(nHover) == pHover)
    {
        pHover->SetHover(false);
        NotifyHoverChanged(pHover, point, false);
        if (!::IsWindow(hWndBar))
            return;
        InvalidateButton(nHover);
    }
    UpdateWindow();
}

void CExtToolControlBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const LPARAM lParam = MAKELPARAM(point.x, point.y);
    if (IsBusyWithPane())
    {
        CExtControlBar::OnLButtonDblClk(nFlags, point);
        return;
    }
    const int nIndex = HitTest(point);
    CExtBarButton* pButton = GetButton(nIndex);
    if (pButton == nullptr)
    {
        if (IsFloating())
            CExtControlBar::OnLButtonDblClk(nFlags, point);
        return;
    }
    // A button that handles the double click itself stops further handling.
    if (pButton->OnMouseDblClick(point))
        return;
    // On a docked bar, a double click on a separator floats or docks the bar, when that is
    // allowed.
    if (!IsFloating() && pButton->IsSeparator())
    {
        if (CanToggleDocking(this))
            ToggleDocking();
        return;
    }
    // Any other double click is replayed as a release and a new press, so it acts as a second
    // click.
    SendMessage(WM_LBUTTONUP, nFlags, lParam);
    SendMessage(WM_LBUTTONDOWN, nFlags, lParam);
}

void CExtToolControlBar::OnCancelMode()
{
    CExtControlBar::OnCancelMode();
    bool bReset = false;
    if (CExtBarButton* pPressed = GetButton(m_nBtnIdxCapture); pPressed != nullptr)
    {
        // Only a button whose menu is not open has its style changed here; the tracking button
        // keeps its style.
        if (m_nBtnIdxCapture != m_nBtnIdxMenuTracking)
            pPressed->ModifyStyle(0, TBBS_PRESSED);
        pPressed->ClearMenuTracked();
        bReset = true;
    }
    m_nBtnIdxCapture = -1;
    if (CExtBarButton* pHover = GetButton(m_nBtnIdxHover); pHover != nullptr)
    {
        pHover->SetHover(false);
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        // Cleared before the notice, so code the hover change runs already sees no hover button.
        m_nBtnIdxHover = -1;
        NotifyHoverChanged(pHover, pt, false);
        bReset = true;
    }
    m_nBtnIdxHover = -1;
    // When neither a press nor a hover was reset, nothing is released or repainted.
    if (!bReset || GetSafeHwnd() == nullptr)
        return;
    if (::GetCapture() == GetSafeHwnd())
        CExtMouseCaptureSink::ReleaseCapture();
    Invalidate();
    UpdateWindow();
}

void CExtToolControlBar::OnCaptureChanged(CWnd* pNewCapture)
{
    // Losing the mouse to another window while a press or hover is held cancels them as a
    // cancel-mode message would.
    if ((m_nBtnIdxCapture >= 0 || m_nBtnIdxHover >= 0) &&
        (pNewCapture == nullptr || pNewCapture->GetSafeHwnd() != GetSafeHwnd()))
        SendMessage(WM_CANCELMODE);
    CExtControlBar::OnCaptureChanged(pNewCapture);
}

bool CExtToolControlBar::HandleMouseMove(UINT nFlags, POINT point)
{
    // While a popup tracks without a bar menu, the move is swallowed here.
    if (IsPopupTrackingActive() && !g_bMenuTracking)
        return true;
    if (IsBusyWithPane())
        return CExtControlBar::HandleMouseMove(nFlags, point);
    // While a button is pressed, its pressed look follows the cursor: on when over it, off when
    // away; losing capture forgets the press.
    if (CExtBarButton* pPressed = GetButton(m_nBtnIdxCapture); pPressed != nullptr)
    {
        UINT nStyle = pPressed->GetStyle() & ~TBBS_PRESSED;
        if (::GetCapture() != GetSafeHwnd())
            m_nBtnIdxCapture = -1;
        else if (HitTest(point) == m_nBtnIdxCapture)
            nStyle |= TBBS_PRESSED;
        SetButtonStyle(GetButtonIndex(pPressed), nStyle);
        UpdateWindow();
        return true;
    }
    const bool bChanged = UpdateHover(point);
    // With nothing hovered, pressed or tracking, the capture is kept only while the cursor is
    // still over this bar's window.
    if (::GetCapture() == GetSafeHwnd() && m_nBtnIdxHover < 0 && m_nBtnIdxMenuTracking < 0 && m_nBtnIdxCapture < 0)
    {
        CPoint pt;
        if (!::GetCursorPos(&pt))
            return false;
        if (::WindowFromPoint(pt) != GetSafeHwnd())
            CExtMouseCaptureSink::ReleaseCapture();
    }
    const bool bTipMoved = !IsPopupTrackingActive() && ShowHoverTip();
    // The move counts as handled when the hover changed or the tip moved; otherwise the base bar
    // handles it.
    return bChanged || bTipMoved || CExtControlBar::HandleMouseMove(nFlags, point);
}

bool CExtToolControlBar::ShowHoverTip()
{
    CExtBarButton* pButton = GetButton(m_nBtnIdxHover);
    CExtPopupMenuTipWnd* pTip = GetNcButtonsTipWnd();
    if (pButton == nullptr || pTip == nullptr)
        return false;
    CPoint pt;
    if (!::GetCursorPos(&pt))
        return false;
    ScreenToClient(&pt);
    TOOLINFOA ti = {};
    // the record as far as its application data (44 bytes in a 32-bit
    // process), without the reserved tail
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hinst = ::GetModuleHandleA(nullptr);
    const INT_PTR nId = pButton->ToolHitTest(pt, &ti);
    bool bMoved = false;
    // A callback marker or an empty text shows no tip.
    if (nId > 0 && ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACKA && *ti.lpszText != 0)
    {
        CRect rc(ti.rect);
        ClientToScreen(&rc);
        // the shared window may show another window's tip meanwhile: what
        // counts is where it stands now
        bMoved = pTip->GetSafeHwnd() != nullptr && rc != pTip->m_rcExcludeArea;
        ShowNcButtonTip(pTip, rc, ti.lpszText);
    }
    if (ti.lpszText != LPSTR_TEXTCALLBACKA)
        std::free(ti.lpszText);
    return bMoved;
}

// A negative coordinate means no point was given, so the cursor position is read; (-1, -1) leaves
// hover to the cursor.
bool CExtToolControlBar::UpdateHover(CPoint point)
{
    if (point.x < 0 || point.y < 0)
    {
        if (!::GetCursorPos(&point))
            return false;
        ScreenToClient(&point);
    }
    int nHover = HitTest(point);
    // Outside popup tracking, a bar without a visible ancestor in common with the active window
    // hovers nothing.
    if (!IsPopupTrackingActive() &&
        !CExtPopupMenuWnd::HaveCommonVisibleAncestor(GetSafeHwnd(), ::GetActiveWindow(), true, true, false))
        nHover = -1;
    // Returns false only when the hover index is unchanged; every other path returns true,
    // including a change to no hover.
    if (nHover == m_nBtnIdxHover)
        return false;
    const HWND hWndBar = GetSafeHwnd();
    if (CExtBarButton* pOld = GetButton(m_nBtnIdxHover); pOld != nullptr)
    {
        pOld->SetHover(false);
        InvalidateButton(m_nBtnIdxHover);
        UpdateWindow();
        NotifyHoverChanged(pOld, point, false);
        // The old button's hover notice may destroy the bar.
        if (!::IsWindow(hWndBar))
            return true;
    }
    m_nBtnIdxHover = -1;
    CExtBarButton* pNew = GetButton(nHover);
    // In help mode, only a button that can open a menu and answers -3 to the help hit test takes
    // the hover.
    if (pNew != nullptr && IsFrameHelpMode(this) && !(pNew->CanTrackMenu(false) && pNew->HelpHitTest(point) == -3))
        pNew = nullptr;
    // While a bar menu is open, disabled buttons and CExtBarMdiRightButton buttons take no hover.
    if (pNew != nullptr && g_bMenuTracking &&
        (pNew->IsDisabled() || pNew->IsKindOf(RUNTIME_CLASS(CExtBarMdiRightButton))))
        pNew = nullptr;
    if (pNew != nullptr)
    {
        m_nBtnIdxHover = nHover;
        pNew->SetHover(true);
        InvalidateButton(nHover);
        UpdateWindow();
        NotifyHoverChanged(pNew, point, true);
    }
    return true;
}

void CExtToolControlBar::NotifyHoverChanged(CExtBarButton* pButton, CPoint point, bool bOn)
{
    // The suspend flag goes in with the current state and comes back with the button's answer,
    // which is stored as 1 or 0.
    bool bSuspend = m_bNoNcButtonTips != 0;
    const HWND hWndBar = GetSafeHwnd();
    pButton->OnHoverChanged(point, bOn, bSuspend);
    // the bar may be gone with the command the hover ran
    if (::IsWindow(hWndBar))
        m_bNoNcButtonTips = bSuspend ? 1 : 0;
}

// True when the button under the point set the cursor itself; off the buttons, or when the button
// declines, the caller chooses the cursor.
bool CExtToolControlBar::ButtonSetsCursor(CPoint ptClient)
{
    CExtBarButton* pButton = GetButton(HitTest(ptClient));
    return pButton != nullptr && pButton->OnCursorQuery(ptClient);
}

void CExtToolControlBar::SetCursorForPoint(const POINT& ptClient)
{
    if (!ButtonSetsCursor(ptClient))
        CExtControlBar::SetCursorForPoint(ptClient);
}

INT_PTR CExtToolControlBar::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    // the bar's tips go through the shared tip window, which this system
    // always uses, so the framework's tooltip control gets none
    if (!ShowTips() || g_bMenuTracking || IsPopupTrackingActive() || GetNcButtonsTipWnd() != nullptr ||
        m_bNoNcButtonTips != 0)
        return -1;
    // HitTest is called through const_cast on this const method.
    CExtBarButton* pButton = GetButton(const_cast<CExtToolControlBar*>(this)->HitTest(point));
    return pButton != nullptr ? pButton->ToolHitTest(point, pTI) : CExtControlBar::OnToolHitTest(point, pTI);
}

// ---- command-UI update ----

CWnd* CExtToolControlBar::GetCmdUITarget(BOOL* pbDisableIfNoHandler) const
{
    CWnd* pTarget = GetOwner() != nullptr ? GetOwner() : GetParent();
    // A docked bar's parent is its dock bar, which has no update handlers:
    // asking it would disable every button the frame or the application
    // handles, so the press would deliver nothing. The frame the idle
    // update asks is asked here too. An owner given to the bar is where its
    // buttons deliver their commands, so it is the one asked.
    if (!m_bDialogHosted && m_hWndOwner == nullptr &&
        (pTarget == nullptr || !pTarget->IsKindOf(RUNTIME_CLASS(CFrameWnd))))
    {
        if (CFrameWnd* pFrame = GetDockingFrame())
            pTarget = pFrame;
        else if (pTarget == nullptr)
            pTarget = GetParentFrame();
    }
    *pbDisableIfNoHandler = TRUE;
    // With no frame to ask, commands without handlers are disabled; a frame's m_bAutoMenuEnable
    // decides otherwise.
    if (pTarget != nullptr && pTarget->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        *pbDisableIfNoHandler = static_cast<CFrameWnd*>(pTarget)->m_bAutoMenuEnable;
    return pTarget;
}

void CExtToolControlBar::UpdateButtonCmdUI(int nIndex)
{
    CExtBarButton* pButton = GetButton(nIndex);
    BOOL bDisableIfNoHandler = TRUE;
    CWnd* pTarget = GetCmdUITarget(&bDisableIfNoHandler);
    if (pButton == nullptr || pTarget == nullptr)
        return;
    // The button's index goes with the update so the command-UI object can address the button's
    // style.
    pButton->OnUpdateCmdUI(pTarget, bDisableIfNoHandler, nIndex);
}

void CExtToolControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CWnd* pUpdateTarget = pTarget;
    if (!m_bDialogHosted)
    {
        // A framed bar runs the base update first and skips the buttons while any bar is being
        // dragged.
        CExtControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
        if (GetDraggedBar() != nullptr)
            return;
    }
    else
    {
        // A dialog-hosted bar ignores updates aimed at a frame and asks its owner or parent
        // instead.
        if (pTarget != nullptr && pTarget->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return;
        pUpdateTarget = GetOwner() != nullptr ? GetOwner() : GetParent();
    }
    // A hidden or destroyed bar updates nothing.
    if (pUpdateTarget == nullptr || GetSafeHwnd() == nullptr || (GetStyle() & WS_VISIBLE) == 0)
        return;
    for (int i = 0; i < GetButtonsCount(); ++i)
        m_arrButtons[i]->OnUpdateCmdUI(pUpdateTarget, bDisableIfNoHndler, i);
    // Embedded dialog controls are updated against the same target.
    UpdateDialogControls(pUpdateTarget, bDisableIfNoHndler);
}

int CExtToolControlBar::HelpHitTest(CPoint point) const
{
    CExtBarButton* pButton = GetButton(const_cast<CExtToolControlBar*>(this)->HitTest(point));
    if (pButton == nullptr)
        return CExtControlBar::GetNcHelpId(point);
    const int nId = pButton->HelpHitTest(point);
    // A button's -1 and -2 both become -2, so a separator answers -2; a point off the buttons
    // takes the pane's own id.
    return nId == -1 || nId == -2 ? -2 : nId;
}

int CExtToolControlBar::ContextHelpLoop(CExtToolControlBar* pBar)
{
    // Returns -3 when there is no dock site, the frame is not in help mode, or a loop already
    // runs; g_bHelpLoop is what prevents nesting.
    CFrameWnd* pFrame = pBar != nullptr ? pBar->m_pDockSite : nullptr;
    if (pFrame == nullptr || !pFrame->m_bHelpMode || g_bHelpLoop)
        return -3;
    g_bHelpLoop = true;
    const HWND hWndFrame = pFrame->GetSafeHwnd(), hWndBar = pBar->GetSafeHwnd();
    // Every exit after the flag is set goes through finish, which clears the flag.
    const auto finish = [](int nResult)
    {
        g_bHelpLoop = false;
        return nResult;
    };
    for (;;)
    {
        MSG msg;
        // Messages are only looked at; each one the loop consumes is removed by a second
        // PeekMessage, and the rest are dispatched by PumpMessage.
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            // While idle, the loop ends with -3 once the frame or bar is gone or help mode ends.
            if (!::IsWindow(hWndFrame) || !::IsWindow(hWndBar) || !pFrame->m_bHelpMode)
                return finish(-3);
            ::WaitMessage();
            continue;
        }
        CWnd* pWnd = CWnd::FromHandlePermanent(msg.hwnd);
        const CPoint pt = PointFromLParam(msg.lParam);
        // A press on a control bar ends the loop only where the bar returns a positive help id.
        if (msg.message == WM_LBUTTONDOWN && pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
        {
            const int nId = static_cast<CExtControlBar*>(pWnd)->GetNcHelpId(pt);
            if (nId > 0)
            {
                ::PeekMessageA(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
                return finish(nId);
            }
        }
        else if (msg.message == WM_MOUSEMOVE && pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
        {
            // A move a bar handles is consumed; an unhandled one goes through the normal pump.
            if (static_cast<CExtControlBar*>(pWnd)->HandleMouseMove(static_cast<UINT>(msg.wParam), pt))
            {
                ::PeekMessageA(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
                continue;
            }
        }
        else if (msg.message == WM_COMMAND && HIWORD(msg.wParam) <= 1)
        {
            ::PeekMessageA(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            return finish(LOWORD(msg.wParam));
        }
        else if (msg.message == WM_SYSCOMMAND)
        {
            ::PeekMessageA(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            // The low four bits of a system command are masked off, as the system requires.
            const UINT nId = static_cast<UINT>(msg.wParam) & 0xFFF0;
            switch (nId)
            {
            case SC_SIZE:
            case SC_MOVE:
            case SC_MINIMIZE:
            case SC_MAXIMIZE:
            case SC_NEXTWINDOW:
            case SC_PREVWINDOW:
            case SC_CLOSE:
            case SC_RESTORE:
            // These commands map to a result computed from their code; SC_CLOSE, 0xF060, gives
            // (0x60 >> 4) + 0x1EF00 = 0x1EF06.
            case SC_TASKLIST: return finish(static_cast<int>(((nId - 0xF000) >> 4) + 0x1EF00));
            default: return finish(static_cast<int>(msg.wParam));
            }
        }
        if (!AfxGetThread()->PumpMessage())
            return finish(-3);
    }
}

// The chevron has no command, so update calls for its index find no button and do nothing.
CExtBarButton* CExtToolControlBar::CExtToolControlBarCmdUI::Button() const
{
    const int nIndex = static_cast<int>(m_nIndex);
    return Bar()->IsChevronButton(nIndex) ? nullptr : Bar()->GetButton(nIndex);
}

void CExtToolControlBar::CExtToolControlBarCmdUI::Enable(BOOL bOn)
{
    CExtBarButton* pButton = Button();
    if (pButton == nullptr)
        return;
    // Marks the enable as answered, so the framework knows a handler ran.
    m_bEnableChanged = TRUE;
    const int nIndex = static_cast<int>(m_nIndex);
    const UINT nStyle = pButton->GetStyle();
    Bar()->SetButtonStyle(nIndex, bOn ? nStyle & ~TBBS_DISABLED : nStyle | TBBS_DISABLED);
    // The command item's enabled state follows the button's.
    if (CExtCmdItem* pItem = pButton->FindCmdItem(pButton->GetCmdID(false)); pItem != nullptr)
        pItem->Enable(bOn != FALSE);
}

void CExtToolControlBar::CExtToolControlBarCmdUI::ChangeCheck(int nCheck)
{
    CExtBarButton* pButton = Button();
    UINT nStyle = pButton->GetStyle() & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    // 1 checks, 2 marks indeterminate, any other value clears both; the button always becomes a
    // check box.
    if (nCheck == 1)
        nStyle |= TBBS_CHECKED;
    else if (nCheck == 2)
        nStyle |= TBBS_INDETERMINATE;
    Bar()->SetButtonStyle(static_cast<int>(m_nIndex), nStyle | TBBS_CHECKBOX);
}

void CExtToolControlBar::CExtToolControlBarCmdUI::SetCheck(int nCheck)
{
    CExtBarButton* pButton = Button();
    if (pButton == nullptr)
        return;
    ChangeCheck(nCheck);
    if (CExtCmdItem* pItem = pButton->FindCmdItem(pButton->GetCmdID(false)); pItem != nullptr)
        pItem->SetCheck((pButton->GetStyle() & (TBBS_CHECKED | TBBS_INDETERMINATE)) != 0);
}

void CExtToolControlBar::CExtToolControlBarCmdUI::SetRadio(BOOL bOn)
{
    CExtBarButton* pButton = Button();
    if (pButton == nullptr)
        return;
    // A radio state is shown as a plain check or no check on the button.
    ChangeCheck(bOn ? 1 : 0);
    if (CExtCmdItem* pItem = pButton->FindCmdItem(pButton->GetCmdID(false)); pItem != nullptr)
        pItem->SetRadio(bOn != FALSE);
}
