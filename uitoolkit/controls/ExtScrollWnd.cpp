/*
 * Builds a window that scrolls its content with either its own scroll bars or scroll bar controls
 * returned by GetScrollBarCtrl. The scroll bar helpers send each call to the control when there is
 * one, and to the window's own bar otherwise. UpdateScrollBars measures the client area, asks
 * kxscroll::ComputeBarState which bars are needed, sets their range and page, then lets
 * LayoutClientArea place the bar controls through RepositionBars. Scroll messages, the wheel and
 * point-following all pass through OnScrollBy, which clamps the move and then calls ScrollContent.
 * m_nScrollBehaviour flags decide whether a scroll or a layout change scrolls the window,
 * invalidates it, erases it or repaints it at once.
 */
#include "uitoolkit/controls/ExtScrollWnd.h"

#include "framework/win/AfxMsg.h"
#include "framework/win/Controls.h"
#include "framework/win/Dc.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/controls/ExtScrollBar.h"
#include "uitoolkit/core/ExtScrollCore.h"
#include "uitoolkit/paint/ExtPaintManager.h"

IMPLEMENT_DYNAMIC(CExtScrollWnd, CWnd)

BEGIN_MESSAGE_MAP(CExtScrollWnd, CWnd)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
ON_MESSAGE(WM_THEMECHANGED, OnThemeChanged)
END_MESSAGE_MAP()

namespace
{

// The client area the parent's layout gives the window (the framework's
// in-place frames answer it).
const UINT kMsgRecalcParent = WM_RECALCPARENT;
// The id of the child that takes what the bars leave.
const UINT kIdLeftOverPane = 0xE900;

int BarOf(bool bHorz)
{
    // Maps the boolean axis to the platform's bar index used by all the helpers below.
    return bHorz ? SB_HORZ : SB_VERT;
}

} // namespace

// ---- the surface a derived class gives ----

CSize CExtScrollWnd::GetTotalSize() const
{
    // A derived class supplies the content size, line and page steps and the painting; the base
    // class reports zero sizes and draws nothing.
    return CSize(0, 0);
}

CSize CExtScrollWnd::GetPageSize(int) const
{
    return CSize(0, 0);
}

CSize CExtScrollWnd::GetLineSize(int) const
{
    return CSize(0, 0);
}

void CExtScrollWnd::PaintContent(CDC&)
{
}

bool CExtScrollWnd::HideDisabledScrollBar(bool) const
{
    // By default a disabled bar is hidden, and the thumb scrolls while it is dragged.
    return true;
}

bool CExtScrollWnd::IsThumbTrackingEnabled(bool) const
{
    return true;
}

// ---- scroll bar access ----

bool CExtScrollWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, bool bRedraw)
{
    // A bar control, when there is one, takes the call; otherwise the window's own bar of that
    // index is set.
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        return pBar->SetScrollInfo(lpScrollInfo, bRedraw) != FALSE;
    return CWnd::SetScrollInfo(nBar, lpScrollInfo, bRedraw) != FALSE;
}

void CExtScrollWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, bool bRedraw)
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->SetScrollRange(nMinPos, nMaxPos, bRedraw);
    else
        ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

int CExtScrollWnd::GetScrollLimit(int nBar) const
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    // With scroll info the limit is the last position at which a full page still fits. For
    // example, range 0..999 with a page of 300 gives 999 - 0 - 300 + 1 = 700.
    if (UsesScrollInfo())
    {
        SCROLLINFO info = {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        if (pBar != nullptr ? ::GetScrollInfo(pBar->m_hWnd, SB_CTL, &info) : ::GetScrollInfo(m_hWnd, nBar, &info))
            return info.nMax - info.nMin - static_cast<int>(info.nPage) + 1;
    }
    if (pBar != nullptr)
        return pBar->GetScrollLimit();
    return CWnd::GetScrollLimit(nBar);
}

void CExtScrollWnd::GetScrollInfoValues(int nBar, int* pMin, int* pMax, int* pPage, int* pPos, int* pTrackPos) const
{
    // Every output is zeroed first, so a failed query leaves zeros and not stale values.
    for (int* p : {pMin, pMax, pPage, pPos, pTrackPos})
    {
        if (p != nullptr)
            *p = 0;
    }
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    const HWND hWnd = pBar != nullptr ? pBar->m_hWnd : m_hWnd;
    const int nWhich = pBar != nullptr ? SB_CTL : nBar;
    if (UsesScrollInfo())
    {
        SCROLLINFO info = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        if (!::GetScrollInfo(hWnd, nWhich, &info))
            return;
        if (pMin != nullptr)
            *pMin = info.nMin;
        if (pMax != nullptr)
            *pMax = info.nMax;
        if (pPage != nullptr)
            *pPage = static_cast<int>(info.nPage);
        if (pPos != nullptr)
            *pPos = info.nPos;
        if (pTrackPos != nullptr)
            *pTrackPos = info.nTrackPos;
        return;
    }
    // Without scroll info there is no page size, so *pPage stays 0 and the track position reports
    // the plain position.
    int nMin = 0, nMax = 0;
    ::GetScrollRange(hWnd, nWhich, &nMin, &nMax);
    const int nPos = ::GetScrollPos(hWnd, nWhich);
    if (pMin != nullptr)
        *pMin = nMin;
    if (pMax != nullptr)
        *pMax = nMax;
    if (pPos != nullptr)
        *pPos = nPos;
    if (pTrackPos != nullptr)
        *pTrackPos = nPos;
}

int CExtScrollWnd::GetScrollPos(int nBar, bool bTrackPos) const
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    // With neither a control nor the window's own bar style on that axis, the position is 0.
    if (pBar == nullptr && (GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) == 0)
        return 0;
    const HWND hWnd = pBar != nullptr ? pBar->m_hWnd : m_hWnd;
    const int nWhich = pBar != nullptr ? SB_CTL : nBar;
    if (!UsesScrollInfo())
        return ::GetScrollPos(hWnd, nWhich);
    // The track position is the thumb's place during a drag; the plain position changes only once
    // it is set.
    SCROLLINFO info = {sizeof(SCROLLINFO), bTrackPos ? UINT(SIF_TRACKPOS) : UINT(SIF_POS), 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(hWnd, nWhich, &info))
        return 0;
    return bTrackPos ? info.nTrackPos : info.nPos;
}

void CExtScrollWnd::SetScrollPos(int nBar, int nPos, bool bRedraw)
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    const HWND hWnd = pBar != nullptr ? pBar->m_hWnd : m_hWnd;
    const int nWhich = pBar != nullptr ? SB_CTL : nBar;
    if (UsesScrollInfo())
    {
        SCROLLINFO info = {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
        info.nPos = nPos;
        ::SetScrollInfo(hWnd, nWhich, &info, bRedraw);
    }
    else
        ::SetScrollPos(hWnd, nWhich, nPos, bRedraw);
}

CPoint CExtScrollWnd::GetScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

CPoint CExtScrollWnd::GetDeviceScrollPosition() const
{
    // Here the device position is the same as the logical position; painting offsets the viewport
    // by it.
    return GetScrollPosition();
}

bool CExtScrollWnd::IsScrollBarAvailable(bool bHorz) const
{
    // For a control, being enabled is what counts, not being visible.
    if (CScrollBar* pBar = GetScrollBarCtrl(BarOf(bHorz)))
        return pBar->IsWindowEnabled() != FALSE;
    return (GetStyle() & (bHorz ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

void CExtScrollWnd::EnableOneBar(bool bHorz, bool bEnable)
{
    if (!bEnable)
    {
        // a bar that goes away takes its scrolled-off part with it
        const CPoint pt = GetScrollPosition();
        if (bHorz && pt.x != 0)
            ScrollToPosition(0, pt.y);
        else if (!bHorz && pt.y != 0)
            ScrollToPosition(pt.x, 0);
    }
    const int nBar = BarOf(bHorz);
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
    {
        // When a control stands in for the bar, the window's own bar on that axis is turned off so
        // only one shows.
        if ((GetStyle() & (bHorz ? WS_HSCROLL : WS_VSCROLL)) != 0)
            CWnd::ShowScrollBar(nBar, FALSE);
        // No change when the control is already in the requested state, which also leaves its
        // visibility alone.
        if ((pBar->IsWindowEnabled() != FALSE) == bEnable)
            return;
        pBar->EnableWindow(bEnable);
        // When disabled bars are not hidden, a disabled control stays where it is and an enabled
        // one is made visible.
        if (HideDisabledScrollBar(bHorz))
            pBar->ShowWindow(bEnable ? SW_SHOW : SW_HIDE);
        else if (bEnable && !pBar->IsWindowVisible())
            pBar->ShowWindow(SW_SHOW);
        return;
    }
    // For the window's own bar, either show or hide it, or keep it shown and enable or disable
    // both arrows.
    if (HideDisabledScrollBar(bHorz))
        CWnd::ShowScrollBar(nBar, bEnable);
    else
        ::EnableScrollBar(m_hWnd, nBar, bEnable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void CExtScrollWnd::EnableScrollBars(int nBar, bool bEnable)
{
    if (nBar == SB_HORZ || nBar == SB_BOTH)
        EnableOneBar(true, bEnable);
    if (nBar == SB_VERT || nBar == SB_BOTH)
        EnableOneBar(false, bEnable);
    // Enabling a bar changes which bars are visible, and so which one keeps the shared corner
    // free.
    SyncBarCorners();
}

void CExtScrollWnd::SyncBarCorners()
{
    CWnd* pHorz = GetScrollBarCtrl(SB_HORZ);
    CWnd* pVert = GetScrollBarCtrl(SB_VERT);
    // Corners are linked only when both controls are CExtScrollBar; SyncCornerFlags acts for the
    // pair that is adjacent in z-order.
    if (pHorz == nullptr || pVert == nullptr || !pHorz->IsKindOf(RUNTIME_CLASS(CExtScrollBar)) ||
        !pVert->IsKindOf(RUNTIME_CLASS(CExtScrollBar)))
        return;
    static_cast<CExtScrollBar*>(pHorz)->SyncCornerFlags(static_cast<CExtScrollBar*>(pVert));
    static_cast<CExtScrollBar*>(pVert)->SyncCornerFlags(static_cast<CExtScrollBar*>(pHorz));
}

// ---- layout ----

void CExtScrollWnd::LayoutClientArea(CRect& rcClient, bool bReally, const RECT* pRect)
{
    // Corners are synced before the real layout, so the bars see current corner flags when they
    // place themselves.
    if (bReally)
        SyncBarCorners();
    CRect rcStart;
    if (pRect != nullptr)
        rcStart = *pRect;
    else
        GetClientRect(&rcStart);
    // the framework hands the remaining rectangle back only from a query
    if (bReally)
        RepositionBars(0, 0xFFFF, kIdLeftOverPane, reposDefault, nullptr, &rcStart);
    // The query always runs, so rcClient comes back as the area the bars leave, whether or not
    // anything was moved.
    RepositionBars(0, 0xFFFF, kIdLeftOverPane, reposQuery, &rcClient, &rcStart);
}

CRect CExtScrollWnd::GetScrollClientRect()
{
    CRect rc;
    LayoutClientArea(rc, false);
    return rc;
}

CSize CExtScrollWnd::GetScrollBarSizes() const
{
    // Only the window's own bars are counted here; bar controls take their room through the layout
    // instead, so a control gives 0 on its axis.
    const int nBorder = (GetStyle() & WS_BORDER) != 0 ? 1 : 0;
    CSize size(0, 0);
    // cx holds the width of the vertical bar and cy the height of the horizontal bar, each less
    // one pixel for WS_BORDER.
    if (GetScrollBarCtrl(SB_HORZ) == nullptr)
        size.cx = ::GetSystemMetrics(SM_CXVSCROLL) - nBorder;
    if (GetScrollBarCtrl(SB_VERT) == nullptr)
        size.cy = ::GetSystemMetrics(SM_CYHSCROLL) - nBorder;
    return size;
}

bool CExtScrollWnd::GetTrueClientSize(CSize& size, CSize& sizeBars)
{
    size = GetScrollClientRect().Size();
    sizeBars = GetScrollBarSizes();
    // A bar that is currently shown adds its thickness back, giving the client size with no bars.
    // For example, 280 wide with a 17-pixel vertical bar shown gives 297.
    if (sizeBars.cx != 0 && IsScrollBarAvailable(false))
        size.cx += sizeBars.cx;
    if (sizeBars.cy != 0 && IsScrollBarAvailable(true))
        size.cy += sizeBars.cy;
    // The result is false when the area is no larger than a bar in one direction, which is too
    // small to lay out.
    return size.cx > sizeBars.cx && size.cy > sizeBars.cy;
}

void CExtScrollWnd::GetScrollBarState(CSize sizeClient, CSize& sizeNeedBars, CSize& sizeRange, CPoint& ptMove,
                                      bool bInsideClient) const
{
    const kxscroll::BarState state =
        kxscroll::ComputeBarState(GetTotalSize(), sizeClient, GetScrollBarSizes(), GetScrollPosition(), bInsideClient);
    // Each cx and cy is 1 or 0, meaning that axis's bar is needed.
    sizeNeedBars = CSize(state.bNeedHorz ? 1 : 0, state.bNeedVert ? 1 : 0);
    sizeRange = state.range;
    ptMove = state.move;
}

void CExtScrollWnd::UpdateScrollBars()
{
    // One nested call is allowed (for example from the layout this method starts); a third level
    // returns at once.
    if (m_nUpdateScrollBarsNesting > 1 || GetSafeHwnd() == nullptr)
        return;
    ++m_nUpdateScrollBarsNesting;

    CSize sizeClient, sizeBars;
    bool bInsideClient = true;
    CRect rcParent;
    CWnd* pParent = GetParent();
    // When the parent reports the area through the recalc message, that area is used and its size
    // counts as not inside this client.
    if (pParent != nullptr && pParent->SendMessage(kMsgRecalcParent, 0, reinterpret_cast<LPARAM>(&rcParent)) != 0)
    {
        sizeClient = rcParent.Size();
        sizeBars = GetScrollBarSizes();
        bInsideClient = false;
    }
    else if (!GetTrueClientSize(sizeClient, sizeBars))
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        if (!rcClient.IsRectEmpty())
        {
            EnableScrollBars(SB_BOTH, false);
            LayoutClientArea(rcClient, true);
        }
        --m_nUpdateScrollBarsNesting;
        return;
    }

    CSize sizeNeed, sizeRange;
    CPoint ptMove;
    GetScrollBarState(sizeClient, sizeNeed, sizeRange, ptMove, bInsideClient);
    // A horizontal bar takes height and a vertical bar takes width, so each need cuts the other
    // dimension.
    if (sizeNeed.cx != 0)
        sizeClient.cy -= sizeBars.cy;
    if (sizeNeed.cy != 0)
        sizeClient.cx -= sizeBars.cx;
    // The position ComputeBarState gave is applied before the range changes.
    ScrollToPosition(ptMove.x, ptMove.y);

    const CSize sizeTotal = GetTotalSize();
    EnableScrollBars(SB_HORZ, sizeNeed.cx != 0);
    if (sizeNeed.cx != 0)
    {
        // The range is 0..total-1 with the visible extent as the page. For example, a total of
        // 1000 in a client 300 wide sets 0..999 with page 300, so the limit is 700.
        SCROLLINFO info = {
            sizeof(SCROLLINFO), SIF_PAGE | SIF_RANGE, 0, sizeTotal.cx - 1, static_cast<UINT>(sizeClient.cx), 0, 0};
        // When scroll info cannot be set, the plain range from ComputeBarState is used instead.
        if (!SetScrollInfo(SB_HORZ, &info, true))
            SetScrollRange(SB_HORZ, 0, sizeRange.cx, true);
    }
    EnableScrollBars(SB_VERT, sizeNeed.cy != 0);
    if (sizeNeed.cy != 0)
    {
        SCROLLINFO info = {
            sizeof(SCROLLINFO), SIF_PAGE | SIF_RANGE, 0, sizeTotal.cy - 1, static_cast<UINT>(sizeClient.cy), 0, 0};
        if (!SetScrollInfo(SB_VERT, &info, true))
            SetScrollRange(SB_VERT, 0, sizeRange.cy, true);
    }
    CRect rcLeft;
    // Bar visibility may have changed above, so the controls are laid out again.
    LayoutClientArea(rcLeft, true);
    --m_nUpdateScrollBarsNesting;
}

// ---- scrolling ----

void CExtScrollWnd::ScrollToPosition(int x, int y)
{
    const CPoint ptOld = GetScrollPosition();
    SetScrollPos(SB_HORZ, x, true);
    SetScrollPos(SB_VERT, y, true);
    // The content moves by old minus new. For example, going from x 100 to x 40 gives dx = 60.
    ScrollContent(ptOld.x - x, ptOld.y - y);
}

void CExtScrollWnd::ScrollContent(int dx, int dy, const RECT* pRectScroll, const RECT* pRectClip)
{
    // Each flag acts on its own: scroll the pixels, invalidate (optionally erasing), then repaint
    // at once.
    if ((m_nScrollBehaviour & ScrollWindowOnScroll) != 0)
        ScrollWindow(dx, dy, pRectScroll, pRectClip);
    if ((m_nScrollBehaviour & InvalidateOnScroll) != 0)
        InvalidateContent((m_nScrollBehaviour & EraseOnScroll) != 0);
    if ((m_nScrollBehaviour & UpdateOnScroll) != 0)
        UpdateContent();
}

bool CExtScrollWnd::OnScroll(UINT nScrollCode, UINT nPos, bool bDoScroll)
{
    const CPoint pt = GetScrollPosition();
    const CSize lineBack = GetLineSize(-1), lineForward = GetLineSize(1);
    const CSize pageBack = GetPageSize(-1), pageForward = GetPageSize(1);
    kxscroll::CodeInput horz;
    // One scroll code packs both axes, horizontal in the low byte and vertical in the high byte;
    // the handlers fill the other axis with CodeNone.
    horz.nCode = LOBYTE(nScrollCode);
    horz.nPosition = pt.x;
    // With scroll info the thumb comes from the 32-bit track position, not from the 16-bit value
    // the message carries.
    horz.nThumb = UsesScrollInfo() ? GetScrollPos(SB_HORZ, true) : static_cast<int>(nPos);
    horz.nLineBack = lineBack.cx;
    horz.nLineForward = lineForward.cx;
    horz.nPageBack = pageBack.cx;
    horz.nPageForward = pageForward.cx;
    horz.bThumbTracking = IsThumbTrackingEnabled(true);
    kxscroll::CodeInput vert;
    vert.nCode = HIBYTE(nScrollCode);
    vert.nPosition = pt.y;
    vert.nThumb = UsesScrollInfo() ? GetScrollPos(SB_VERT, true) : static_cast<int>(nPos);
    vert.nLineBack = lineBack.cy;
    vert.nLineForward = lineForward.cy;
    vert.nPageBack = pageBack.cy;
    vert.nPageForward = pageForward.cy;
    vert.bThumbTracking = IsThumbTrackingEnabled(false);
    // in 64 bits: the bottom asks for the largest position
    const long long dx = static_cast<long long>(kxscroll::PositionForCode(horz)) - pt.x;
    const long long dy = static_cast<long long>(kxscroll::PositionForCode(vert)) - pt.y;
    // Without bDoScroll this only reports whether the code would move anything.
    const bool bScrolled = OnScrollBy(CSize(static_cast<int>(dx), static_cast<int>(dy)), bDoScroll);
    if (bScrolled && bDoScroll && (m_nScrollBehaviour & UpdateOnScroll) != 0)
        UpdateContent();
    return bScrolled;
}

bool CExtScrollWnd::OnScrollBy(CSize sizeScroll, bool bDoScroll)
{
    const CPoint ptOld = GetScrollPosition();
    CPoint ptNew = ptOld;
    // An axis whose bar is not available keeps its position; an available axis is clamped against
    // its scroll limit.
    if (IsScrollBarAvailable(true))
        ptNew.x = kxscroll::ClampScrollPosition(ptOld.x, sizeScroll.cx, GetScrollLimit(SB_HORZ));
    if (IsScrollBarAvailable(false))
        ptNew.y = kxscroll::ClampScrollPosition(ptOld.y, sizeScroll.cy, GetScrollLimit(SB_VERT));
    if (ptNew == ptOld)
        return false;
    if (bDoScroll)
    {
        // The content is scrolled before the new positions are stored.
        ScrollContent(ptOld.x - ptNew.x, ptOld.y - ptNew.y);
        if (ptNew.x != ptOld.x)
            SetScrollPos(SB_HORZ, ptNew.x, true);
        if (ptNew.y != ptOld.y)
            SetScrollPos(SB_VERT, ptNew.y, true);
    }
    return true;
}

void CExtScrollWnd::ScrollToClientPoint(CPoint point)
{
    if (GetSafeHwnd() == nullptr || !::IsWindow(m_hWnd))
        return;
    const bool bHorz = IsScrollBarAvailable(true), bVert = IsScrollBarAvailable(false);
    if (!bHorz && !bVert)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    // Only a point outside the client area scrolls the view.
    if (rcClient.PtInRect(point))
        return;
    const CPoint ptOld = GetScrollPosition();
    const CSize sizeTotal = GetTotalSize();
    CPoint ptNew = ptOld;
    // A coordinate left of or above the area gives a negative step, one beyond the extent gives
    // the overshoot, and one inside gives 0. For example, x = -5 gives -5, and x = width + 8 gives
    // 8.
    auto step = [](int nCoord, int nExtent) { return nCoord < 0 ? nCoord : nCoord > nExtent ? nCoord - nExtent : 0; };
    if (bHorz)
        ptNew.x = kxscroll::ClampScrollPosition(ptOld.x, step(point.x, rcClient.Width()), sizeTotal.cx);
    if (bVert)
        ptNew.y = kxscroll::ClampScrollPosition(ptOld.y, step(point.y, rcClient.Height()), sizeTotal.cy);
    if (ptNew != ptOld)
        ScrollToPosition(ptNew.x, ptNew.y);
}

// ---- wheel ----

int CExtScrollWnd::GetMouseWheelScrollLines(UINT, short, CPoint) const
{
    return static_cast<int>(g_PaintManager.GetMouseWheelScrollLines());
}

bool CExtScrollWnd::DoMouseWheel(UINT nFlags, short zDelta, CPoint point)
{
    // Ctrl+wheel, menu tracking and an open popup are left to other handlers by returning false.
    if ((nFlags & MK_CONTROL) != 0 || CExtToolControlBar::g_bMenuTracking || IsPopupTrackingActive())
        return false;
    const bool bHorz = IsScrollBarAvailable(true), bVert = IsScrollBarAvailable(false);
    if (!bHorz && !bVert)
        return false;
    const int nLines = GetMouseWheelScrollLines(nFlags, zDelta, point);
    const CSize lineForward = GetLineSize(1), pageBack = GetPageSize(-1), pageForward = GetPageSize(1);
    CSize sizeScroll(0, 0);
    // The plain wheel scrolls vertically and Shift+wheel horizontally; the call fails when that
    // axis has no bar.
    if ((nFlags & MK_SHIFT) == 0)
    {
        if (!bVert)
            return false;
        sizeScroll.cy = kxscroll::WheelScrollDistance(zDelta, nLines, lineForward.cy, pageBack.cy, pageForward.cy);
    }
    else
    {
        if (!bHorz)
            return false;
        sizeScroll.cx = kxscroll::WheelScrollDistance(zDelta, nLines, lineForward.cx, pageBack.cx, pageForward.cx);
    }
    if (!OnScrollBy(sizeScroll, true))
        return false;
    // The content is also invalidated, on top of what ScrollContent did inside OnScrollBy.
    InvalidateContent((m_nScrollBehaviour & EraseOnScroll) != 0);
    if ((m_nScrollBehaviour & UpdateOnScroll) != 0)
        UpdateContent();
    return true;
}

BOOL CExtScrollWnd::PreTranslateMessage(MSG* pMsg)
{
    // The wheel message goes to the focus window; this catches it when the cursor is over this
    // window and the active window shares a visible ancestor with it.
    if (pMsg->message == WM_MOUSEWHEEL && GetSafeHwnd() != nullptr && ::IsWindow(m_hWnd) &&
        CExtPopupMenuWnd::HaveCommonVisibleAncestor(m_hWnd, ::GetActiveWindow(), false, false, false))
    {
        // lParam holds screen coordinates as signed 16-bit values, so positions left of or above
        // the primary monitor stay negative.
        const CPoint point(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        if (::WindowFromPoint(point) == m_hWnd &&
            DoMouseWheel(LOWORD(pMsg->wParam), static_cast<short>(HIWORD(pMsg->wParam)), point))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CExtScrollWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    return DoMouseWheel(nFlags, zDelta, pt);
}

void CExtScrollWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // the framework offered it to a reflecting control first
    if (pScrollBar->GetSafeHwnd() != GetScrollBarCtrl(SB_HORZ)->GetSafeHwnd())
        return;
    OnScroll(MAKEWORD(nSBCode, kxscroll::CodeNone), nPos);
}

void CExtScrollWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar->GetSafeHwnd() != GetScrollBarCtrl(SB_VERT)->GetSafeHwnd())
        return;
    OnScroll(MAKEWORD(kxscroll::CodeNone, nSBCode), nPos);
}

// ---- painting and layout ----

void CExtScrollWnd::InvalidateContent(bool bErase)
{
    CScrollBar* pBars[2] = {GetScrollBarCtrl(SB_HORZ), GetScrollBarCtrl(SB_VERT)};
    bool bAnyVisible = false;
    // The null-or-invalid check below keeps a missing or hidden bar from counting.
    for (CScrollBar* pBar : pBars)
        bAnyVisible = bAnyVisible || (pBar->GetSafeHwnd() != nullptr && pBar->IsWindowVisible());
    if (!bAnyVisible)
    {
        Invalidate(bErase);
        return;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    // The region is the client area minus each visible bar control, so the bars are not repainted
    // with the content.
    HRGN hRgn = ::CreateRectRgnIndirect(&rcClient);
    bool bFailed = hRgn == nullptr;
    for (CScrollBar* pBar : pBars)
    {
        if (bFailed || pBar->GetSafeHwnd() == nullptr || !pBar->IsWindowVisible())
            continue;
        CRect rcBar;
        pBar->GetWindowRect(&rcBar);
        ScreenToClient(&rcBar);
        HRGN hBar = ::CreateRectRgnIndirect(&rcBar);
        bFailed = hBar == nullptr || ::CombineRgn(hRgn, hRgn, hBar, RGN_DIFF) == ERROR;
        if (hBar != nullptr)
            ::DeleteObject(hBar);
    }
    // Any failure to make or combine a region falls back to invalidating the whole window.
    if (bFailed)
        Invalidate(bErase);
    else
        ::InvalidateRgn(m_hWnd, hRgn, bErase);
    if (hRgn != nullptr)
        ::DeleteObject(hRgn);
}

void CExtScrollWnd::UpdateContent()
{
    UpdateWindow();
}

void CExtScrollWnd::RedrawAfterLayout()
{
    if ((m_nScrollBehaviour & InvalidateOnLayout) != 0)
        InvalidateContent((m_nScrollOptions & EraseOnLayout) != 0);
    if ((m_nScrollBehaviour & UpdateOnLayout) != 0)
        UpdateContent();
}

void CExtScrollWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Minimizing changes no layout, so nothing is redone.
    if (nType == SIZE_MINIMIZED)
        return;
    CRect rcLeft;
    // The controls are placed for the new size before the scroll bars are recomputed, and the
    // redraw comes last.
    LayoutClientArea(rcLeft, true);
    UpdateScrollBars();
    RedrawAfterLayout();
}

BOOL CExtScrollWnd::OnEraseBkgnd(CDC* pDC)
{
    if ((m_nScrollBehaviour & NoEraseBackground) != 0)
        return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

void CExtScrollWnd::OnPaint()
{
    CPaintDC dcPaint(this);
    // Visible children that the filter selects are cut out of the paint area, so the content does
    // not paint over them.
    CExtPaintManager::ExcludeVisibleChildren(dcPaint.GetSafeHdc(), m_hWnd,
                                             &CExtPaintManager::InheritedBackgroundChildFilter, 0);
    CRect rcClient;
    GetClientRect(&rcClient);
    CExtMemoryDC dcOffscreen;
    CDC* pDC = &dcPaint;
    if ((m_nScrollBehaviour & PaintOffscreen) != 0)
    {
        dcOffscreen.Init(&dcPaint, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
        // Painting goes directly to the screen when the memory context could not be created.
        if (dcOffscreen.m_bMemDC && dcOffscreen.GetSafeHdc() != nullptr)
            pDC = &dcOffscreen;
    }
    const CPoint ptScroll = GetDeviceScrollPosition();
    // The viewport is shifted by the negative scroll position, so PaintContent draws in content
    // coordinates. For example, at scroll y 120, content row 120 lands at the top; the origin is
    // restored afterwards.
    const CPoint ptOldOrg = pDC->OffsetViewportOrg(-ptScroll.x, -ptScroll.y);
    PaintContent(*pDC);
    pDC->SetViewportOrg(ptOldOrg);
}

void CExtScrollWnd::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    // The paint manager is told of the color change, then the whole window, background included,
    // is redrawn.
    g_PaintManager.RelaySysNotify(this, WM_SYSCOLORCHANGE, 0, 0);
    Invalidate(TRUE);
}

void CExtScrollWnd::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    CWnd::OnSettingChange(uFlags, lpszSection);
    g_PaintManager.RelaySysNotify(this, WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
    CRect rcLeft;
    // Bar metrics may have changed, so the client area is laid out again.
    LayoutClientArea(rcLeft, true);
}

LRESULT CExtScrollWnd::OnDisplayChange(WPARAM wParam, LPARAM lParam)
{
    const LRESULT lResult = Default();
    g_PaintManager.RelaySysNotify(this, WM_DISPLAYCHANGE, wParam, lParam);
    return lResult;
}

LRESULT CExtScrollWnd::OnThemeChanged(WPARAM wParam, LPARAM lParam)
{
    // The default handling runs first; the paint manager then gets the notice and the bars are
    // laid out again.
    const LRESULT lResult = Default();
    g_PaintManager.RelaySysNotify(this, WM_THEMECHANGED, wParam, lParam);
    CRect rcLeft;
    LayoutClientArea(rcLeft, true);
    return lResult;
}
