// The menu tear-off: the command target supplies a control bar that floats
// at the cursor while the menu hides, and the drag runs as a modal loop fed
// by the menu tracker's hooks.
#include "framework/win/ControlBar.h"
#include "framework/win/FrameWnd.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"

// The notification whose drag loop is running: DoDragLoop sets it and clears it at its end, and
// the destructor clears it too, so a notification destroyed while still marked active is never
// left here.
CExtPopupMenuWnd::TEAROFFNOTIFICATON* CExtPopupMenuWnd::TEAROFFNOTIFICATON::g_pActive = nullptr;

namespace
{

// Shown again without moving, sizing, activating or reordering it.
const UINT kShowInPlace = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW |
                          SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;

// Paints the menu's finished look straight into a client DC instead of waiting for WM_PAINT, which
// the drag loop might not reach before the next step.
void RepaintMenu(CExtPopupMenuWnd* pPopup)
{
    CClientDC dc(pPopup);
    pPopup->PaintFinished(dc, true);
}

} // namespace

// The notification lives on the stack: the whole drag runs inside DoNotify, so DoTearOff returns
// only once the drag has ended or was refused.
void CExtPopupMenuWnd::DoTearOff()
{
    CPoint ptCursor;
    if (!::GetCursorPos(&ptCursor) || !OnQueryAllowTearOff(ptCursor, m_hWndCmdReceiver, m_dwTrackFlags))
        return;
    TipHide(true);
    TEAROFFNOTIFICATON notification(this, ptCursor);
    notification.DoNotify();
}

// Allows every tear-off; an override can refuse one by the cursor point, the command receiver or
// the track flags.
bool CExtPopupMenuWnd::OnQueryAllowTearOff(const POINT&, HWND, DWORD)
{
    return true;
}

// Any button press on the bar, in the client or non-client area, starts the tear-off; every other
// message is ignored, and true is returned for all of them.
bool CExtPopupMenuWnd::OnTearOffBarClick(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: DoTearOff(); break;
    default: break;
    }
    return true;
}

// The start area begins as an empty rectangle at the start point, grown by m_sizeThreshold on each
// side: a threshold of (4, 4) at (100, 100) would give (96, 96)-(104, 104).
CExtPopupMenuWnd::TEAROFFNOTIFICATON::TEAROFFNOTIFICATON(CExtPopupMenuWnd* pPopup, const POINT& ptScreenStart)
    : CExtHookSink(true), m_hWndMenu(pPopup->GetSafeHwnd()), m_pPopup(pPopup), m_ptStart(ptScreenStart),
      m_rcStart(ptScreenStart, ptScreenStart)
{
    m_rcStart.InflateRect(m_sizeThreshold);
}

CExtPopupMenuWnd::TEAROFFNOTIFICATON::~TEAROFFNOTIFICATON()
{
    RemoveAllWndHooks();
    if (g_pActive == this)
        g_pActive = nullptr;
}

// SendMessage is synchronous, and wParam carries this object, so the owner can read m_nCode and
// write fields such as m_hWndSubstituteBar before Send returns.
void CExtPopupMenuWnd::TEAROFFNOTIFICATON::Send()
{
    const HWND hWndTarget = m_pPopup->GetCmdTargetWnd();
    if (IsLiveWindow(hWndTarget))
        ::SendMessageA(hWndTarget, g_nMsgTearOff, reinterpret_cast<WPARAM>(this), 0);
}

// CODE_START asks the owner for a window in m_hWndSubstituteBar; with none supplied, or the state
// marked cancelled by the owner, no drag runs and false is returned.
bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::DoNotify()
{
    if (!IsLiveWindow(m_pPopup->GetCmdTargetWnd()))
        return false;
    m_nCode = CODE_START;
    Send();
    if (!IsLiveWindow(m_hWndSubstituteBar) || (m_nState & STATE_CANCELLED) != 0)
        return false;
    // Only a permanent CExtControlBar attached to a dock site becomes m_pBar, the bar OnDragStep
    // floats; any other window is the owner's own and is hooked as it is.
    CWnd* pWndBar = CWnd::FromHandlePermanent(m_hWndSubstituteBar);
    if (pWndBar != nullptr && pWndBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
    {
        auto* pBar = static_cast<CExtControlBar*>(pWndBar);
        if (pBar->m_pDockSite != nullptr)
            m_pBar = pBar;
    }
    return DoDragLoop();
}

// m_hWndHooked is recorded only once the hook is set up, since DispatchHookedMessage relies on it
// to recognise the hooked window.
bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::HookWindow(HWND hWnd)
{
    if (!IsLiveWindow(hWnd) || !SetupHookWndSink(hWnd))
        return false;
    m_hWndHooked = hWnd;
    return true;
}

bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::DoDragLoop()
{
    g_pActive = this;
    m_nState &= ~STATE_HOOKED_HIDDEN;
    m_nCode = CODE_STEP;
    // A bar that is not floating yet has no frame to hook; OnDragStep hooks the frame once FloatAt
    // has put the bar in one.
    if (m_pBar == nullptr)
        HookWindow(m_hWndSubstituteBar);
    else if (m_pBar->IsFloating() && m_pBar->GetParentFrame() != nullptr)
        HookWindow(m_pBar->GetParentFrame()->GetSafeHwnd());
    // Hooks end the loop by setting STATE_FINISHED or STATE_CANCELLED; a destroyed menu window
    // ends it as well.
    while ((m_nState & (STATE_FINISHED | STATE_CANCELLED)) == 0 && IsLiveWindow(m_hWndMenu))
    {
        if (!IsLiveWindow(m_hWndSubstituteBar))
        {
            // A substitute window destroyed mid-drag cancels it, and STATE_FINISHED is cleared so
            // the loop reports failure.
            m_nState = static_cast<BYTE>((m_nState & ~STATE_FINISHED) | STATE_CANCELLED);
            break;
        }
        // nothing moves between messages: wait for the next one instead of
        // spinning
        MSG msg;
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            ::WaitMessage();
        PumpPendingMessages();
        // A step runs after every pass, not only on mouse moves, so a menu closed by its owner is
        // noticed at once.
        OnDragStep(false);
        CExtPaintManager::DispatchPendingPaint(true, true, true);
    }
    ::ReleaseCapture();
    RemoveAllWndHooks();
    m_hWndHooked = nullptr;
    if (IsLiveWindow(m_hWndMenu))
    {
        m_nCode = CODE_END;
        Send();
        // A menu still hidden after the end notice was torn off, so the whole popup tree closes;
        // one shown again in the start area stays open.
        if (IsLiveWindow(m_hWndMenu) && !::IsWindowVisible(m_hWndMenu))
        {
            CloseActivePopupTree();
            if (CExtToolControlBar::g_bMenuTracking)
                CExtToolControlBar::CancelTrackingInAllBars();
        }
    }
    if (g_pActive == this)
        g_pActive = nullptr;
    // True only for a drag ended by a button release or a key; a cancelled drag or a destroyed
    // menu gives false.
    return (m_nState & STATE_FINISHED) != 0;
}

void CExtPopupMenuWnd::TEAROFFNOTIFICATON::ShowBar(bool bShow)
{
    m_pBar->m_pDockSite->ShowControlBar(m_pBar, bShow ? TRUE : FALSE, FALSE);
    // the framework lays out only the dock site: the floating frame shows
    // and hides with its bars when it lays itself out
    if (m_pBar->IsFloating() && m_pBar->GetParentFrame() != nullptr)
        m_pBar->GetParentFrame()->RecalcLayout();
}

// The argument is unused: moves, releases and keys take the same path.
void CExtPopupMenuWnd::TEAROFFNOTIFICATON::OnDragStep(bool)
{
    if ((m_nState & STATE_FINISHED) != 0)
        return;
    // The permanent-object check also catches a menu handle now belonging to some other window.
    if (!IsLiveWindow(m_hWndSubstituteBar) || !IsLiveWindow(m_hWndMenu) ||
        CWnd::FromHandlePermanent(m_hWndMenu) != m_pPopup)
        return;
    m_nCode = CODE_STEP;
    Send();
    // the owner may have closed the menu from its notice
    if (!IsLiveWindow(m_hWndMenu))
        return;
    CPoint ptCursor;
    // A notification without a live dock-site bar, including one for the owner's own window, is
    // cancelled here, after the owner has had its step notice.
    if (m_pBar == nullptr || !IsLiveWindow(m_pBar->GetSafeHwnd()) || m_pBar->m_pDockSite == nullptr ||
        !IsLiveWindow(m_pBar->m_pDockSite->GetSafeHwnd()) || !::GetCursorPos(&ptCursor))
    {
        m_nState |= STATE_CANCELLED;
        return;
    }
    if (!IsInStartArea(ptCursor))
    {
        // The bar is hidden just once, on first leaving the start area, and the menus are redrawn
        // only if its floating frame lay over them.
        if ((m_nState & STATE_FLOATED) == 0)
        {
            m_nState |= STATE_FLOATED;
            if (m_pBar->IsVisible())
            {
                // a floating frame away from the menus leaves nothing to redraw
                bool bOverMenus = true;
                if (m_pBar->IsFloating() && m_pBar->GetParentFrame() != nullptr)
                {
                    CRect rcFrame;
                    m_pBar->GetParentFrame()->GetWindowRect(&rcFrame);
                    bOverMenus = m_pPopup->IntersectsMenuChain(rcFrame, true);
                }
                ShowBar(false);
                if (bOverMenus)
                    m_pPopup->RedrawTree();
            }
        }
        if (::IsWindowVisible(m_hWndMenu))
            m_pPopup->ShowWindow(SW_HIDE);
        // The frame's top-left sits 30 px left of and 10 px above the cursor: a cursor at (400,
        // 300) puts it at (370, 290).
        const CPoint ptFloat(ptCursor.x - 30, ptCursor.y - 10);
        CRect rcFrame;
        if (m_pBar->IsFloating() && m_pBar->GetParentFrame() != nullptr)
            m_pBar->GetParentFrame()->GetWindowRect(&rcFrame);
        // FloatAt is skipped when the frame is already in place, so steps that do not move the
        // cursor leave it alone.
        if (!m_pBar->IsFloating() || rcFrame.TopLeft() != ptFloat)
            m_pBar->FloatAt(ptFloat.x, ptFloat.y, CBRS_ALIGN_TOP);
        if (m_hWndHooked == nullptr && m_pBar->IsFloating() && m_pBar->GetParentFrame() != nullptr)
            HookWindow(m_pBar->GetParentFrame()->GetSafeHwnd());
        if (!m_pBar->IsVisible())
            ShowBar(true);
        CRect rcBar;
        m_pBar->GetWindowRect(&rcBar);
        // Walks from this menu up its parents, repainting each visible one the bar now overlaps.
        for (CExtPopupMenuWnd* pMenu = m_pPopup; pMenu != nullptr; pMenu = pMenu->GetParentMenu())
        {
            CRect rcMenu, rcCommon;
            if (IsLiveWindow(pMenu->GetSafeHwnd()) && pMenu->IsWindowVisible() &&
                (pMenu->GetWindowRect(&rcMenu), rcCommon.IntersectRect(&rcMenu, &rcBar)))
                RepaintMenu(pMenu);
        }
    }
    else if (!::IsWindowVisible(m_hWndMenu))
    {
        if (m_pBar->IsVisible())
            ShowBar(false);
        // The flag keeps the hidden bar out of the shadows repainted below; it is cleared once
        // they are painted.
        m_nState |= STATE_HOOKED_HIDDEN;
        ::SetWindowPos(m_hWndMenu, nullptr, 0, 0, 0, 0, kShowInPlace);
        for (CExtPopupMenuWnd* pParent = m_pPopup->GetParentMenu(); pParent != nullptr;
             pParent = pParent->GetParentMenu())
        {
            // Saved shadows still hold the bar, so they are discarded and rebuilt by the repaint.
            pParent->m_shadow.DiscardSavedShadow();
            pParent->m_shadowCombined.DiscardSavedShadow();
            if (IsLiveWindow(pParent->GetSafeHwnd()))
                RepaintMenu(pParent);
        }
        RepaintMenu(m_pPopup);
        m_nState &= ~STATE_HOOKED_HIDDEN;
    }
    // Capture is taken again at every step, as hiding and floating windows can lose it.
    if (IsLiveWindow(m_hWndSubstituteBar) && ::GetCapture() != m_hWndSubstituteBar)
        ::SetCapture(m_hWndSubstituteBar);
}

// The area also covers the tear-off item's band grown by 15 px up and down: a band at screen (100,
// 100)-(220, 108) accepts points from y 85 to 123.
bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::IsInStartArea(POINT ptScreen) const
{
    if (m_rcStart.PtInRect(ptScreen))
        return true;
    if (!IsLiveWindow(m_hWndMenu))
        return false;
    CRect rcBand;
    m_pPopup->ItemGetRect(IDX_TEAR_OFF, rcBand, false);
    m_pPopup->ClientToScreen(&rcBand);
    rcBand.InflateRect(0, 15);
    return rcBand.PtInRect(ptScreen) != FALSE;
}

void CExtPopupMenuWnd::TEAROFFNOTIFICATON::Finish()
{
    // The posted WM_NULL wakes a loop blocked in WaitMessage so it sees the new state.
    m_nState |= STATE_FINISHED;
    ::PostMessageA(m_hWndMenu, WM_NULL, 0, 0);
}

// The wheel is eaten while the drag is active, so the owner never sees it.
bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::OnHookMouseWheel(UINT, LPARAM)
{
    return IsActive();
}

bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::OnHookMouseMove(UINT, int, int)
{
    if (!IsActive())
        return false;
    OnDragStep(false);
    return true;
}

// A release of any button ends the drag after one last step; presses and other button messages are
// consumed without effect.
bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::OnHookMouseButton(UINT message, int, int)
{
    if (!IsActive())
        return false;
    switch (message)
    {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
        OnDragStep(true);
        Finish();
        break;
    default: break;
    }
    return true;
}

// Any key, even Shift, ends the drag after a final step.
bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::OnHookKey(UINT, UINT, UINT)
{
    if (!IsActive())
        return false;
    OnDragStep(true);
    Finish();
    return true;
}

bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::DispatchAndRepaint(LRESULT& lResult, HWND hWndHooked, UINT nMessage,
                                                              WPARAM& wParam, LPARAM& lParam)
{
    // the hooked window still needs its own handling of the message before
    // the menus repaint: a window of the owner's, moved or sized while it is
    // hooked, lays itself out on it
    if (CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam))
        lResult = 1;
    else
        lResult = CallOriginalProcWithMessage(nMessage, wParam, lParam);
    // Shadowed menus compose the bar into their shadows, so each is invalidated when the hooked
    // window changes.
    for (CExtPopupMenuWnd* pMenu = m_pPopup; pMenu != nullptr; pMenu = pMenu->GetParentMenu())
        if (IsLiveWindow(pMenu->GetSafeHwnd()) && pMenu->IsShadowEnabled())
            pMenu->Invalidate(TRUE);
    // the menus compose the bar into their shadows where its frame is going:
    // the position is kept until they have painted
    CExtPaintManager::DispatchPendingPaint(true, true, true);
    m_rcCustomFloatPos.SetRectEmpty();
    return true;
}

bool CExtPopupMenuWnd::TEAROFFNOTIFICATON::DispatchHookedMessage(LRESULT& lResult, HWND hWndHooked, UINT nMessage,
                                                                 WPARAM& wParam, LPARAM& lParam)
{
    if (!IsLiveWindow(m_hWndHooked))
        return CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam);
    // Any message to the hooked window clears the hidden flag; a WM_SHOWWINDOW that hides it sets
    // the flag again.
    m_nState &= ~STATE_HOOKED_HIDDEN;
    switch (nMessage)
    {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        // Moves and sizes repaint the menus only for the owner's own visible window; a bar's
        // floating frame gets plain handling.
        if (m_pBar == nullptr && ::IsWindowVisible(m_hWndHooked))
            return DispatchAndRepaint(lResult, hWndHooked, nMessage, wParam, lParam);
        return CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam);
    case WM_SHOWWINDOW:
        if (wParam == 0)
            m_nState |= STATE_HOOKED_HIDDEN;
        return DispatchAndRepaint(lResult, hWndHooked, nMessage, wParam, lParam);
    default:
        // Only a float-position notice naming the hooked window counts; its lParam, when set,
        // points to the new screen rectangle, kept until the repaint in DispatchAndRepaint clears
        // it.
        if (nMessage == g_nMsgCustomFloatPos && reinterpret_cast<HWND>(wParam) == m_hWndHooked)
        {
            if (lParam != 0)
                m_rcCustomFloatPos = *reinterpret_cast<const RECT*>(lParam);
            return DispatchAndRepaint(lResult, hWndHooked, nMessage, wParam, lParam);
        }
        return CExtHookSink::DispatchHookedMessage(lResult, hWndHooked, nMessage, wParam, lParam);
    }
}
