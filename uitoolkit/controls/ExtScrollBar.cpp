/*
 * Puts the scroll bar control into its parent's control-bar layout and can paint it through an
 * off-screen device context. Bar thickness is read from system metrics at construction, on
 * subclassing and on setting changes. OnSizeParent passes the bar's flags, the metrics and both
 * buddies' positions to kxscroll::LayoutBar, then writes the shrunk rectangle and total size back
 * into the layout record. When the record holds a deferred-position handle, the bar is also moved
 * and the buddies are shown or hidden. m_hWndHiddenForRoom carries, from one layout pass to the
 * next, which buddy a pass hid for lack of room.
 */
#include "uitoolkit/controls/ExtScrollBar.h"

#include "framework/win/AfxMsg.h"
#include "uitoolkit/controls/ExtMemoryDC.h"

#include <utility>

IMPLEMENT_DYNAMIC(CExtScrollBar, CScrollBar)

BEGIN_MESSAGE_MAP(CExtScrollBar, CScrollBar)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

CExtScrollBar::CExtScrollBar()
{
    // Metrics are read here as well, so the thickness fields hold real values before any window
    // exists.
    ReadMetrics();
}

void CExtScrollBar::ReadMetrics()
{
    m_nHorzBarHeight = ::GetSystemMetrics(SM_CYHSCROLL);
    m_nVertBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
}

void CExtScrollBar::PreSubclassWindow()
{
    CScrollBar::PreSubclassWindow();
    // Read again once a window is attached, because the bar may have been made long before this
    // point.
    ReadMetrics();
}

void CExtScrollBar::PostNcDestroy()
{
    // Only a heap object may set BarAutoDelete; a bar on the stack or held as a member must keep
    // it clear.
    if ((m_nBarFlags & kxscroll::BarAutoDelete) != 0)
        delete this;
}

int CExtScrollBar::GetOrientation() const
{
    // An explicit orientation counts only inside the Top..Right range; any other value,
    // OrientationByStyle among them, falls back to the SBS_ bits of the style.
    if (m_nOrientation >= kxscroll::OrientationTop && m_nOrientation <= kxscroll::OrientationRight)
        return m_nOrientation;
    return kxscroll::OrientationFromStyle(GetStyle());
}

void CExtScrollBar::SyncCornerFlags(CExtScrollBar* pOther)
{
    // Nothing changes unless both windows exist and pOther is the very next sibling in z-order; so
    // when a pair calls this both ways, only one of the two calls has an effect.
    if (pOther == nullptr || GetSafeHwnd() == nullptr || pOther->GetSafeHwnd() == nullptr ||
        ::GetWindow(m_hWnd, GW_HWNDNEXT) != pOther->m_hWnd)
        return;
    const BYTE nCorners = kxscroll::BarCornerAtStart | kxscroll::BarCornerAtEnd;
    // Both bars lose their corner flags before the decision, so a corner kept from an earlier pass
    // goes away once a partner is hidden.
    m_nBarFlags &= ~nCorners;
    pOther->m_nBarFlags &= ~nCorners;
    if ((m_nBarFlags & kxscroll::BarNoCorner) != 0 || (GetStyle() & WS_VISIBLE) == 0 ||
        (pOther->GetStyle() & WS_VISIBLE) == 0)
        return;
    // Only this bar gets a corner flag; the partner keeps both corner bits clear.
    m_nBarFlags |= kxscroll::CornerFlagFor(GetOrientation(), pOther->GetOrientation());
}

BOOL CExtScrollBar::OnEraseBkgnd(CDC* pDC)
{
    // With flicker-free painting the erase is skipped; the off-screen context fills the background
    // instead.
    if ((m_nBarFlags & kxscroll::BarFlickerFree) == 0)
        return CScrollBar::OnEraseBkgnd(pDC);
    return TRUE;
}

void CExtScrollBar::OnPaint()
{
    if ((m_nBarFlags & kxscroll::BarFlickerFree) == 0)
    {
        Default();
        return;
    }
    CPaintDC dcPaint(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CExtMemoryDC dc(&dcPaint, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    // The default control procedure paints into the memory context passed as wParam, not into the
    // screen context.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
}

void CExtScrollBar::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    CScrollBar::OnSettingChange(uFlags, lpszSection);
    ReadMetrics();
}

LRESULT CExtScrollBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    // Returning without touching the layout record makes the bar take no room at all, as a hidden
    // bar or one without BarSizeParent should.
    if ((m_nBarFlags & kxscroll::BarSizeParent) == 0 || (GetStyle() & WS_VISIBLE) == 0)
        return 0;
    AFX_SIZEPARENTPARAMS* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const HWND hWndParent = ::GetParent(m_hWnd);

    struct Buddy
    {
        HWND hWnd;
        BYTE nHideFlag;
        bool bVisible;
        kxscroll::BarBuddy layout;
    } buddies[2] = {{m_hWndBuddyStart, kxscroll::BarHideStartBuddy, false, {}},
                    {m_hWndBuddyEnd, kxscroll::BarHideEndBuddy, false, {}}};
    for (Buddy& b : buddies)
    {
        // A handle that is missing or no longer a window is cleared, so the placing loop below
        // skips that end.
        if (b.hWnd == nullptr || !::IsWindow(b.hWnd))
        {
            b.hWnd = nullptr;
            continue;
        }
        // Visibility is noted before the hide flag is checked, so a buddy that is hidden by flag
        // but still visible can be hidden below.
        b.bVisible = (::GetWindowLongA(b.hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
        if ((m_nBarFlags & b.nHideFlag) != 0)
            continue;
        // The buddy's current rectangle, in the parent's client coordinates, lets the placing loop
        // tell whether the layout moved it.
        CRect& rc = b.layout.rcCurrent;
        ::GetWindowRect(b.hWnd, &rc);
        ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rc), 2);
        if ((::GetWindowLongA(b.hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0)
            std::swap(rc.left, rc.right);
        b.layout.bTakesPart = true;
    }

    kxscroll::BarMetrics metrics;
    metrics.nHorzThickness = m_nHorzBarHeight;
    metrics.nVertThickness = m_nVertBarWidth;
    metrics.nHorzArrow = ::GetSystemMetrics(SM_CXHSCROLL);
    metrics.nVertArrow = ::GetSystemMetrics(SM_CYVSCROLL);
    // LayoutBar works on copies of the area left and of the total size; both are written back even
    // on a query pass.
    CRect rcRemaining(lpLayout->rect);
    CSize sizeTotal(lpLayout->sizeTotal);
    const CRect rcBar = kxscroll::LayoutBar(GetOrientation(), m_nBarFlags, metrics, rcRemaining, sizeTotal,
                                            buddies[0].layout, buddies[1].layout);
    lpLayout->rect = rcRemaining;
    lpLayout->sizeTotal = sizeTotal;
    // On a query pass (no deferred-position handle) the remaining area is reported and nothing
    // moves.
    if (lpLayout->hDWP == nullptr)
        return 0;

    AfxRepositionWindow(lpLayout, m_hWnd, &rcBar);
    const UINT nQuiet = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    for (int i = 0; i < 2; ++i)
    {
        const Buddy& b = buddies[i];
        // DeferWindowPos returns null on failure, and after that no further buddy is placed.
        if (b.hWnd == nullptr || lpLayout->hDWP == nullptr)
            continue;
        HWND& hWndHiddenForRoom = m_hWndHiddenForRoom[i];
        const bool bHiddenByFlag = (m_nBarFlags & b.nHideFlag) != 0;
        // a buddy hidden for want of room comes back where it was once the
        // room is there again; one hidden by its owner stays hidden
        const bool bShow = !b.layout.bHide && b.layout.bTakesPart &&
                           (b.layout.rcNew != b.layout.rcCurrent || (!b.bVisible && hWndHiddenForRoom == b.hWnd));
        if (b.layout.bHide || (bHiddenByFlag && b.bVisible))
            lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, b.hWnd, nullptr, 0, 0, 0, 0,
                                              nQuiet | SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE);
        else if (bShow)
            lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, b.hWnd, nullptr, b.layout.rcNew.left, b.layout.rcNew.top,
                                              b.layout.rcNew.Width(), b.layout.rcNew.Height(), nQuiet | SWP_SHOWWINDOW);
        // Hiding for room records the buddy; showing it or hiding it by flag clears the record, so
        // a flag-hidden buddy does not come back when room returns.
        if (b.layout.bHide)
            hWndHiddenForRoom = b.hWnd;
        else if (bShow || bHiddenByFlag)
            hWndHiddenForRoom = nullptr;
    }
    return 0;
}
