// The dock bar: rows of docked bars along a frame side, their layout and
// painting, docking and removing bars with placeholders, and the circles of
// nested dock bars around the frame's client area.
#include "framework/win/DockContext.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/core/ExtBarFilter.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

#include <algorithm>

namespace
{

// Keeps each side's docked bars as rows in one entry array, where null entries end rows and small
// id values act as placeholders where removed bars may return. OnSizeParent claims a band of the
// rectangle the frame offers. CalcFixedLayout then places each row's bars inside that band with
// deferred moves, and EndLayout commits them. The docking methods move a bar out of its old dock
// bar, add it to this one's array and reparent it. RemoveControlBar takes a bar out and may leave
// placeholders or close an emptied floating frame. Circles are sets of four dock bars, one per
// side, linked outer to inner and numbered inward; they are created, inserted and removed four at
// a time, and each new member is restacked in z-order right after the previous one.
const char kDockBarClass[] = "Quorbis-DockBar";
// Fixed side order for the four-element arrays below: index 0 is top and index 3 is right. New
// circle members are restacked in this order too.
const UINT kSideOrder[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
// Restacking only: the window keeps its place and size, and there is no redraw, no activation and
// no WM_WINDOWPOSCHANGING.
const UINT kZOrderFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOSENDCHANGING;

// The class is registered at most once per process: the static flag skips the lookup after the
// first success, and a class the instance already knows is reused. A failed registration leaves
// the flag false, so the next creation tries again.
bool RegisterDockBarClass()
{
    static bool s_bRegistered = false;
    if (s_bRegistered)
        return true;
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(hInst, kDockBarClass, &wc))
    {
        // Cleared again so nothing the failed lookup wrote into the struct survives into the
        // registration.
        wc = {};
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        // The default procedure is enough here, because the framework subclasses the window on
        // creation and routes its messages through WindowProc.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kDockBarClass;
        if (!AfxRegisterClass(&wc))
            return false;
    }
    s_bRegistered = true;
    return true;
}

// Only an extension bar that is not in fixed mode counts as resizable; a plain framework bar never
// does. CalcFixedLayout uses this to decide how it measures a bar's minimal length and whether the
// bar may wrap to a new row.
bool IsResizableExtBar(const CControlBar* pBar)
{
    return pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && !static_cast<const CExtControlBar*>(pBar)->IsFixedMode();
}

// Gives the child's window rectangle in this window's client coordinates, so a bar's current place
// can be compared with the one the layout computes.
CRect RectInClient(const CWnd* pWnd, const CWnd* pChild)
{
    CRect rc;
    pChild->GetWindowRect(&rc);
    pWnd->ScreenToClient(&rc);
    return rc;
}

// The outer dock bar of a side: the first dock bar of that id the frame lists.
CExtDockBar* OuterDockBar(CFrameWnd* pFrame, UINT nId)
{
    CControlBar* pBar = pFrame->GetControlBar(nId);
    // Yields null when the frame has no bar with that id or the bar is a plain framework dock bar,
    // so the four-side callers give up early.
    return pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ? static_cast<CExtDockBar*>(pBar) : nullptr;
}

bool IsCircleMember(CControlBar* pBar)
{
    // Container dock bars of type CExtDockDynBar, floating dock bars and dock bars without a
    // window never count as circle members.
    return pBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) && !pBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)) &&
           pBar->GetSafeHwnd() != nullptr && !static_cast<CExtDockBar*>(pBar)->m_bFloating;
}

// The edge strips take their bands right after the outer dock bars, before
// any inner circle, however the circles are reordered.
void KeepAutoHideAreasAfterOuterBars(CFrameWnd* pFrame)
{
    CExtDynAutoHideArea* pTop = nullptr;
    CExtDynAutoHideArea::GetFrameAreas(pFrame, &pTop, nullptr, nullptr, nullptr);
    // When the frame has no top strip, nothing is restacked.
    if (pTop != nullptr)
        pTop->AdjustZOrder();
}

// The frame's containers whose nested dock bars hold no bar, by the nested
// dock bar's window: dissolving one container may destroy others.
void CollectEmptyContainers(CFrameWnd* pFrame, CArray<HWND, HWND>& arrOut)
{
    POSITION pos = pFrame->m_listControlBars.GetHeadPosition();
    while (pos != nullptr)
    {
        auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        if (!pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
            continue;
        CExtDockDynBar* pNested = static_cast<CExtDynControlBar*>(pBar)->m_pNestedDockBar;
        if (pNested == nullptr || pNested->GetSafeHwnd() == nullptr)
            continue;
        bool bHoldsBar = false;
        // The scan starts at 1 to skip the leading null entry and stops at the first bar entry.
        // Nulls and placeholders alone count as empty.
        for (INT_PTR i = 1; i < pNested->m_arrBars.GetSize() && !bHoldsBar; ++i)
            bHoldsBar = kxdock::IsBarEntry(pNested->m_arrBars[i]);
        if (!bHoldsBar)
            arrOut.Add(pNested->m_hWnd);
    }
}

} // namespace

// WM_DESTROY reaches OnDestroy through this map only after WindowProc has already unlinked the
// circle neighbours.
BEGIN_MESSAGE_MAP(CExtDockBar, CDockBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_CANCELMODE()
ON_WM_CONTEXTMENU()
ON_WM_ERASEBKGND()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_DESTROY()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CExtDockBar::CExtDockBar(UINT nCircleNo) : m_bLayoutLocked(false), m_bUpdatingNested(false), m_nCircleNo(nCircleNo)
{
    // An empty inner edge means no layout has run yet. OnSizeParent and CreateCircleMember later
    // set it to a zero-thickness strip in screen coordinates along the side facing the client
    // area.
    m_rcInnerEdge.SetRectEmpty();
}

// After the base creation, the window shrinks to a zero-thickness strip along its side of the
// parent's client area, so it takes no room until the first layout. For example, a left dock bar
// in an 800x600 client becomes 0x600 at x=0.
BOOL CExtDockBar::Create(CWnd* pParent, DWORD dwStyle, UINT nID)
{
    if (!CDockBar::Create(pParent, dwStyle, nID))
        return FALSE;
    CRect rc;
    pParent->GetClientRect(&rc);
    switch (nID)
    {
    case AFX_IDW_DOCKBAR_TOP: rc.bottom = rc.top; break;
    case AFX_IDW_DOCKBAR_LEFT: rc.right = rc.left; break;
    case AFX_IDW_DOCKBAR_RIGHT: rc.left = rc.right; break;
    case AFX_IDW_DOCKBAR_BOTTOM: rc.top = rc.bottom; break;
    default: break;
    }
    SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // The RTL styles are removed, so OnSizeParent mirrors left and right itself by reading the
    // parent's style. SWP_FRAMECHANGED recomputes the non-client area, which OnNcCalcSize keeps at
    // zero.
    ModifyStyleEx(WS_EX_LAYOUTRTL | WS_EX_RTLREADING, 0, SWP_FRAMECHANGED);
    return TRUE;
}

BOOL CExtDockBar::PreCreateWindow(CREATESTRUCT& cs)
{
    // The registered class replaces the base one only after the base has filled in the other
    // creation fields; a failed registration fails the creation.
    if (!RegisterDockBarClass() || !CDockBar::PreCreateWindow(cs))
        return FALSE;
    cs.lpszClass = kDockBarClass;
    return TRUE;
}

CFrameWnd* CExtDockBar::GetBarDockingFrame(CControlBar* pBar)
{
    // The cast reaches the extension bar's own GetDockingFrame instead of the framework's. Callers
    // use this for dock bars as well as for docked bars.
    if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
        return static_cast<CExtControlBar*>(pBar)->GetDockingFrame();
    return pBar->GetDockingFrame();
}

bool CExtDockBar::LockLayout(bool bLock)
{
    // Returns the previous state so callers can lock, work and restore what they found, as
    // DetachAllBars does. While locked, OnSizeParent does nothing and the circle and container
    // clean-ups are skipped.
    const bool bWas = m_bLayoutLocked;
    m_bLayoutLocked = bLock;
    return bWas;
}

void CExtDockBar::Unlink()
{
    // A neighbour is cleared only if it still points back here, so one already relinked by
    // DestroyCircleDockBar or InsertCircleInFrame keeps its links. A second call finds null links
    // and does nothing.
    if (m_pDockBarInner != nullptr && m_pDockBarInner->m_pDockBarOuter == this)
        m_pDockBarInner->m_pDockBarOuter = nullptr;
    if (m_pDockBarOuter != nullptr && m_pDockBarOuter->m_pDockBarInner == this)
        m_pDockBarOuter->m_pDockBarInner = nullptr;
    m_pDockBarInner = m_pDockBarOuter = nullptr;
}

LRESULT CExtDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // The dock bar's own creation, and a derived one's, already has its tips.
    case WM_CREATE: EnableToolTips(TRUE); break;
    // Unlinking here runs before any handler, a derived class's included, sees the destroy
    // messages.
    case WM_DESTROY:
    case WM_NCDESTROY: Unlink(); break;
    default: break;
    }
    return CDockBar::WindowProc(message, wParam, lParam);
}

// The theme paints the whole client area; erasing first would only flicker.
BOOL CExtDockBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// No borders: the bars fill the dock bar edge to edge.
void CExtDockBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
}

// Nothing is painted outside the client area, which OnNcCalcSize leaves empty anyway.
void CExtDockBar::OnNcPaint()
{
}

void CExtDockBar::OnDestroy()
{
    // The bars outlive their dock bar as children of the frame.
    DetachAllBars();
    CDockBar::OnDestroy();
}

// The bars update their own commands.
LRESULT CExtDockBar::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    return 0;
}

void CExtDockBar::OnCancelMode()
{
    // In help mode, whether the app's or the frame's, open popups stay open. Tooltips are
    // cancelled in every case.
    CDockBar::OnCancelMode();
    CWinApp* pApp = AfxGetApp();
    const bool bAppHelpMode = pApp != nullptr && pApp->m_bHelpMode;
    if (!bAppHelpMode && !CExtControlBar::IsFrameHelpMode(this))
        CloseActivePopupTree();
    CancelToolTips(FALSE);
}

void CExtDockBar::OnContextMenu(CWnd*, CPoint point)
{
    if (CExtControlBar::IsFrameHelpMode(this))
        return;
    // A dock bar with no docked bar shows no menu. The first bar's owner receives the commands and
    // the focus, and the screen point is passed on unchanged.
    CControlBar* pFirst = GetDockedControlBar(0);
    if (pFirst == nullptr)
        return;
    CWnd* pOwner = pFirst->GetOwner();
    TrackBarsPopupMenu(GetBarDockingFrame(this), pOwner, pOwner, 0, this, WM_CONTEXTMENU, point);
}

void CExtDockBar::TrackBarsPopupMenu(CFrameWnd* pFrame, CWnd* pOwner, CWnd* pFocus, WORD nEventType, CWnd* pSourceWnd,
                                     UINT nMsg, POINT ptScreen)
{
    // The popup is deleted here only when it never reaches TrackPopupMenu: on a failed creation, a
    // failed fill, or a fill that left no items.
    auto* pPopup = new CExtPopupMenuWnd;
    if (!pPopup->CreatePopupMenu(pOwner->GetSafeHwnd()) ||
        !FillBarsPopupMenu(pFrame, pPopup, nEventType, pSourceWnd, nMsg, 0) || pPopup->ItemGetCount() == 0)
    {
        delete pPopup;
        return;
    }
    if (pFocus != nullptr)
        pFocus->SetFocus();
    // A menu that fails to track is deleted by the call itself.
    pPopup->TrackPopupMenu(CExtPopupMenuWnd::TRACK_OWNER_DRAW, ptScreen.x, ptScreen.y);
}

BOOL CExtDockBar::DestroyWindow()
{
    // Detaching here as well as in OnDestroy covers destruction through DestroyWindow. By
    // OnDestroy the array holds no entries between its ends, so the second pass does nothing.
    DetachAllBars();
    return CDockBar::DestroyWindow();
}

void CExtDockBar::DetachAllBars()
{
    // Layout is locked so that size messages caused by reparenting do not lay out the half-emptied
    // dock bar.
    const bool bWasLocked = LockLayout(true);
    // Walks backwards from the entry before the trailing null down to index 1, so each removal
    // leaves the entries still to visit in place. Index 0 and the last entry stay.
    for (INT_PTR i = m_arrBars.GetSize() - 2; i >= 1; --i)
    {
        void* pEntry = m_arrBars[i];
        m_arrBars.RemoveAt(i);
        if (!kxdock::IsBarEntry(pEntry))
            continue;
        auto* pBar = static_cast<CControlBar*>(pEntry);
        auto* pExtBar = pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pBar) : nullptr;
        // m_bNoSizeHandling brackets the reparenting so the bar ignores the size messages it
        // causes.
        if (pExtBar != nullptr)
            pExtBar->m_bNoSizeHandling = true;
        pBar->m_pDockBar = nullptr;
        // A container's panes leave its nested dock bar first, the same way.
        if (pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
            if (CExtDockDynBar* pNested = static_cast<CExtDynControlBar*>(pBar)->m_pNestedDockBar)
                pNested->DetachAllBars();
        // A bar already parented to its site, or one whose own or site window is gone, stays where
        // it is.
        CFrameWnd* pSite = pBar->m_pDockSite;
        if (pSite != nullptr && pSite->m_hWnd != nullptr && pBar->m_hWnd != nullptr && pBar->GetParent() != pSite)
            pBar->SetParent(pSite);
        if (pExtBar != nullptr)
            pExtBar->m_bNoSizeHandling = false;
    }
    LockLayout(bWasLocked);
}

// ---- layout ----

DWORD CExtDockBar::LayoutModeFor(DWORD dwBarStyle)
{
    // Dynamic floating bars take their MRU width, others follow their side.
    if ((dwBarStyle & CBRS_SIZE_DYNAMIC) != 0 && (dwBarStyle & CBRS_FLOATING) != 0)
        return LM_HORZ | LM_MRUWIDTH;
    // For example, a docked horizontal bar gets LM_HORZ|LM_HORZDOCK, and a docked vertical bar
    // gets LM_VERTDOCK alone.
    if ((dwBarStyle & CBRS_ORIENT_HORZ) != 0)
        return LM_HORZ | LM_HORZDOCK;
    return LM_VERTDOCK;
}

CSize CExtDockBar::LayoutExtent() const
{
    // During a layout pass, m_rectLayout holds the rectangle WM_SIZEPARENT offered, so its size
    // bounds the rows. Outside a pass it is empty and the parent's whole client area is used
    // instead.
    if (!m_rectLayout.IsRectEmpty())
        return m_rectLayout.Size();
    CRect rc;
    GetParent()->GetClientRect(&rc);
    return rc.Size();
}

CSize CExtDockBar::EndLayout(CSize size, BOOL bStretch, BOOL bHorz, AFX_SIZEPARENTPARAMS& layout)
{
    // Commits the deferred moves first. Then each non-zero dimension grows by one pixel unless the
    // dock bar stretches along it. For example, stretched horizontally, 800x27 becomes 800x28;
    // unstretched, both dimensions grow.
    if (layout.hDWP != nullptr)
        ::EndDeferWindowPos(layout.hDWP);
    if ((!bStretch || !bHorz) && size.cx != 0)
        ++size.cx;
    if ((!bStretch || bHorz) && size.cy != 0)
        ++size.cy;
    // Nested layouts update only on a real pass, never on a query.
    if (!m_bLayoutQuery)
        UpdateNestedLayout();
    return size;
}

CSize CExtDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The base size is the start that each row adds to. The loop places every visible bar after
    // the previous one in its row, and at each null it hands the row's thickness to
    // kxdock::EndLayoutRow, which moves pos on to the next row.
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    const CSize sizeExtent = LayoutExtent();
    const int nExtent = bHorz ? sizeExtent.cx : sizeExtent.cy;
    AFX_SIZEPARENTPARAMS layout = {};
    // Only a real pass defers moves. A query leaves hDWP null, so AfxRepositionWindow moves
    // nothing.
    if (!m_bLayoutQuery)
        layout.hDWP = ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize()));

    CPoint pos(0, 0);
    int nRowThickness = 0;
    bool bWrapped = false;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    {
        void* pEntry = m_arrBars[i];
        if (pEntry == nullptr)
        {
            kxdock::EndLayoutRow(size, pos, nRowThickness, bHorz != FALSE);
            continue;
        }
        if (kxdock::IsPlaceholder(pEntry))
            continue;
        auto* pBar = static_cast<CControlBar*>(pEntry);
        const bool bResizable = IsResizableExtBar(pBar);
        const CRect rcCurrent = RectInClient(this, pBar);
        int nMinLength;
        // A resizable bar reports its own minimum. Any other bar's minimum is its non-client
        // thickness along the row: its window length minus its client length.
        if (bResizable)
            nMinLength = bHorz ? static_cast<CExtControlBar*>(pBar)->GetMinimalWidth()
                               : static_cast<CExtControlBar*>(pBar)->GetMinimalHeight();
        else
        {
            CRect rcClient;
            pBar->GetClientRect(&rcClient);
            nMinLength = bHorz ? rcCurrent.Width() - rcClient.Width() : rcCurrent.Height() - rcClient.Height();
        }
        // A hidden bar takes no room in the row; it only updates its delayed show state.
        if (!pBar->IsVisible())
        {
            if (!bWrapped)
                pBar->RecalcDelayShow(&layout);
            continue;
        }
        const CSize sizeDesired = pBar->CalcDynamicLayout(-1, LayoutModeFor(pBar->m_dwStyle));
        const int nLength = bHorz ? sizeDesired.cx : sizeDesired.cy;
        int nStart = bHorz ? pos.x : pos.y;
        if (!m_bFloating)
        {
            // A bar keeps the gap a user left before it, but not past the end.
            const int nCurrentStart = bHorz ? rcCurrent.left : rcCurrent.top;
            if (nCurrentStart > nStart)
                nStart = nCurrentStart;
        }
        int nEnd = nStart + nLength;
        // A bar running past the end is pulled back so it ends at the extent, but never starts
        // before the row's current position. If it still doesn't fit, it is cut at the extent. For
        // example, extent 500, pos 300 and length 250 give start max(250,300)=300 and end
        // min(550,500)=500.
        if (!m_bFloating && nEnd > nExtent)
        {
            nStart = std::max(nExtent - nLength, static_cast<int>(bHorz ? pos.x : pos.y));
            nEnd = std::min(nStart + nLength, nExtent);
        }
        // Only the visit right after a wrap gets here. For example, start 300 and end 500 become 0
        // and 200, so the bar keeps the length the cut left it.
        if (bWrapped)
        {
            // To the new row's start, keeping the cut at the dock bar's end.
            bWrapped = false;
            nEnd -= nStart;
            nStart = 0;
        }
        else if (!bResizable && m_arrBars[i - 1] != nullptr && (nEnd - nStart < nMinLength || nStart >= nExtent))
        {
            // No room left in this row: the bar starts the next one.
            m_arrBars.InsertAt(i, static_cast<void*>(nullptr));
            bWrapped = true;
            kxdock::EndLayoutRow(size, pos, nRowThickness, bHorz != FALSE);
            continue;
        }
        CRect rc = bHorz ? CRect(nStart, pos.y, nEnd, pos.y + sizeDesired.cy)
                         : CRect(pos.x, nStart, pos.x + sizeDesired.cx, nEnd);
        // Only bars whose place changed are moved. In a real pass, a docked bar's new client
        // rectangle also becomes its dock context's most recent docked position.
        if (rc != rcCurrent)
        {
            if (!m_bLayoutQuery && (pBar->m_dwStyle & CBRS_FLOATING) == 0 && pBar->m_pDockContext != nullptr)
                pBar->m_pDockContext->m_rectMRUDockPos = rc;
            AfxRepositionWindow(&layout, pBar->m_hWnd, &rc);
        }
        (bHorz ? pos.x : pos.y) = nStart + nLength;
        // pos advances by the full desired length even when the bar was cut. The row is as thick
        // as its thickest bar.
        nRowThickness = std::max(nRowThickness, static_cast<int>(bHorz ? sizeDesired.cy : sizeDesired.cx));
        pBar->RecalcDelayShow(&layout);
    }
    return EndLayout(size, bStretch, bHorz, layout);
}

LRESULT CExtDockBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    // A locked dock bar neither takes room from the frame nor updates its inner edge.
    if (m_bLayoutLocked)
        return 0;
    auto* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const BOOL bSavedQuery = m_bLayoutQuery;
    const CRect rcSavedLayout = m_rectLayout;
    // The query flag and offered rectangle hold only for this call, so CalcDynamicLayout and
    // CalcFixedLayout below see them. They are restored afterwards.
    m_bLayoutQuery = pLayout->hDWP == nullptr;
    m_rectLayout = pLayout->rect;
    const DWORD dwStyle = RecalcDelayShow(pLayout);
    const DWORD dwAlign = m_dwStyle & CBRS_ALIGN_ANY;
    // The frame's RTL style mirrors the sides: a left-aligned dock bar then takes its band from
    // the right edge.
    const bool bRtl = (::GetWindowLongA(::GetParent(m_hWnd), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    if ((dwStyle & WS_VISIBLE) != 0 && dwAlign != 0)
    {
        DWORD dwMode = (pLayout->bStretch ? LM_STRETCH : 0) | LayoutModeFor(m_dwStyle);
        CSize size = CalcDynamicLayout(-1, dwMode);
        CRect rc(pLayout->rect);
        // The band never exceeds the offered rectangle. For example, a top dock bar wanting
        // 1200x60 in a 1000x700 rectangle gets 1000x60, the rectangle's top moves down by 60 and
        // sizeTotal.cy grows by 60.
        size.cx = std::min(size.cx, static_cast<LONG>(rc.Width()));
        size.cy = std::min(size.cy, static_cast<LONG>(rc.Height()));
        if ((m_dwStyle & CBRS_ORIENT_HORZ) != 0)
        {
            pLayout->sizeTotal.cy += size.cy;
            pLayout->sizeTotal.cx = std::max(pLayout->sizeTotal.cx, size.cx);
            if ((dwAlign & CBRS_ALIGN_TOP) != 0)
                pLayout->rect.top += size.cy;
            else
            {
                rc.top = rc.bottom - size.cy;
                pLayout->rect.bottom -= size.cy;
            }
        }
        else
        {
            pLayout->sizeTotal.cx += size.cx;
            pLayout->sizeTotal.cy = std::max(pLayout->sizeTotal.cy, size.cy);
            const bool bLeft = ((dwAlign & CBRS_ALIGN_LEFT) != 0) != bRtl;
            if (bLeft)
                pLayout->rect.left += size.cx;
            else
            {
                rc.left = rc.right - size.cx;
                pLayout->rect.right -= size.cx;
            }
        }
        rc.right = rc.left + size.cx;
        rc.bottom = rc.top + size.cy;
        // A query only adds up sizes; the window moves only when a deferred position set exists.
        if (pLayout->hDWP != nullptr)
            AfxRepositionWindow(pLayout, m_hWnd, &rc);
    }
    m_bLayoutQuery = bSavedQuery;
    m_rectLayout = rcSavedLayout;
    // Floating and unaligned dock bars record no inner edge.
    if (dwAlign == 0 || GetDlgCtrlID() == AFX_IDW_DOCKBAR_FLOAT)
        return 0;
    if (pLayout->hDWP != nullptr)
        Invalidate(TRUE);

    // The inner edge is the zero-thickness strip where the remaining rectangle meets this side,
    // mapped to screen coordinates. For example, a top dock bar leaving a rectangle whose top is
    // 60 stores a strip at y=60. Any id other than top, left or right is treated as bottom.
    CRect rcEdge(pLayout->rect);
    UINT nId = static_cast<UINT>(GetDlgCtrlID());
    // Under RTL the left and right ids swap, so the edge lands on the side the band was actually
    // taken from.
    if (bRtl && (nId == AFX_IDW_DOCKBAR_LEFT || nId == AFX_IDW_DOCKBAR_RIGHT))
        nId = nId == AFX_IDW_DOCKBAR_LEFT ? AFX_IDW_DOCKBAR_RIGHT : AFX_IDW_DOCKBAR_LEFT;
    switch (nId)
    {
    case AFX_IDW_DOCKBAR_TOP: rcEdge.bottom = rcEdge.top; break;
    case AFX_IDW_DOCKBAR_LEFT: rcEdge.right = rcEdge.left; break;
    case AFX_IDW_DOCKBAR_RIGHT: rcEdge.left = rcEdge.right; break;
    default: rcEdge.top = rcEdge.bottom; break;
    }
    if (CFrameWnd* pFrame = GetBarDockingFrame(this))
        pFrame->ClientToScreen(&rcEdge);
    m_rcInnerEdge = rcEdge;
    return 0;
}

void CExtDockBar::DoPaint(CDC* pDC)
{
    // Visible children are excluded first, then the whole client rectangle is painted by the paint
    // manager through a CExtMemoryDC, and the paint session is closed.
    CExtPaintManager::ExcludeVisibleChildren(pDC->GetSafeHdc(), m_hWnd, nullptr, 0);
    CRect rcClient;
    GetClientRect(&rcClient);
    CExtMemoryDC dc(pDC, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    g_PaintManager->PaintDockBarClientArea(dc, rcClient, this, 0);
    g_PaintManager->OnPaintSessionComplete(this, 0);
}

// ---- the bars menu ----

bool CExtDockBar::FillBarsPopupMenu(CFrameWnd* pFrame, CExtPopupMenuWnd* pPopup, WORD nEventType, CWnd* pSourceWnd,
                                    UINT nMsg, LPARAM lParam)
{
    // A notification target may fill the menu itself. Only when NotifyTarget(false) returns false
    // are the frame's bars listed here, and NotifyTarget(true) runs afterwards whoever built the
    // list.
    CExtControlBar::POPUP_MENU_EVENT_DATA data(nEventType, pPopup, pSourceWnd, CPoint(-1, -1), nMsg, lParam);
    if (!data.NotifyTarget(false))
    {
        CArray<CExtControlBar*, CExtControlBar*> arrBars;
        CExtControlBar::CollectFrameBars(nullptr, pFrame, arrBars, kxbars::FilterEverything, CPoint(-1, -1));
        LPCTSTR sProfile = g_CmdManager->GetWindowProfileName(pFrame->GetSafeHwnd());
        const bool bOleInPlace = CExtControlBar::IsOleInPlaceActive(pFrame);
        CExtControlBar* pLastPut = nullptr;
        for (INT_PTR i = 0; i < arrBars.GetSize(); ++i)
        {
            CExtControlBar* pBar = arrBars[i];
            // Containers, temporarily hidden bars, bars hidden during OLE in-place activation and
            // bars without a caption get no item.
            if (pBar->GetSafeHwnd() == nullptr || pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)) ||
                (pBar->m_nStateFlags & CControlBar::tempHide) != 0 ||
                (bOleInPlace && (pBar->m_dwStyle & CBRS_HIDE_INPLACE) != 0))
                continue;
            CString sText;
            pBar->GetWindowText(sText);
            if (sText.IsEmpty())
                continue;
            // A separator goes in each time the fixed-style flag changes from that of the last bar
            // actually put in. For example, toolbar, toolbar, panel gives toolbar, toolbar,
            // separator, panel.
            if (pLastPut != nullptr && pLastPut->IsFixedDockStyle() != pBar->IsFixedDockStyle())
            {
                CExtPopupMenuWnd::MENUITEMDATA separator;
                separator.m_hWndSpecCmdReceiver = pPopup->GetCmdTargetWnd();
                separator.MeasureItem();
                pPopup->ItemInsertRecord(-1, separator, 0);
            }
            // With a command profile for the frame, each bar's id is set up as a command carrying
            // its caption and tip texts.
            if (sProfile != nullptr)
            {
                CExtCmdItem cmd(static_cast<UINT>(pBar->GetDlgCtrlID()));
                cmd.m_sMenuText = sText;
                cmd.LoadTipTexts();
                g_CmdManager->SetupCommand(sProfile, cmd);
            }
            if (pBar->PutToPopupMenu(pPopup))
                pLastPut = pBar;
        }
    }
    // Also a menu the frame built itself loses its doubled separators.
    for (int i = 1; i < pPopup->ItemGetCount();)
    {
        if (pPopup->GetItemAt(i - 1).IsSeparator() && pPopup->GetItemAt(i).IsSeparator())
            pPopup->ItemRemove(i);
        else
            ++i;
    }
    data.NotifyTarget(true);
    const int nCount = pPopup->ItemGetCount();
    // Only a trailing separator is dropped after the final notification; the function always
    // returns true.
    if (nCount > 0 && pPopup->GetItemAt(nCount - 1).IsSeparator())
        pPopup->ItemRemove(nCount - 1);
    return true;
}

// ---- docking and removing bars ----

void CExtDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect, bool bMoveToRect)
{
    // Null bars and dock bars are ignored. A bar already docked here with no rectangle, or with
    // the rectangle it already has, is left alone.
    if (pBar == nullptr || pBar->IsDockBar())
        return;
    CRect rcBar;
    pBar->GetWindowRect(&rcBar);
    if (pBar->m_pDockBar == this && (lpRect == nullptr || rcBar == *lpRect))
        return;
    // A floating dock bar takes the bar's sizing style and, unless it holds several bars, its
    // caption. Once any bar sets CBRS_FLOAT_MULTI, the flag stays set.
    if (m_bFloating)
    {
        if ((pBar->m_dwDockStyle & CBRS_FLOAT_MULTI) != 0)
            m_dwStyle |= CBRS_FLOAT_MULTI;
        m_dwStyle = (m_dwStyle & ~(CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC)) |
                    (pBar->m_dwStyle & (CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC));
        if ((m_dwStyle & CBRS_FLOAT_MULTI) == 0)
        {
            CString sText;
            pBar->GetWindowText(sText);
            SetWindowText(sText);
        }
    }
    // The bar takes this dock bar's alignment and all borders, plus CBRS_FLOATING when this dock
    // bar floats.
    DWORD dwStyle = pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING);
    dwStyle |= (m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
    if (m_bFloating)
        dwStyle |= CBRS_FLOATING;
    pBar->SetBarStyle(dwStyle);

    // A visible bar coming from elsewhere is hidden during the move and shown again at the end.
    bool bShow = false;
    if (pBar->m_pDockBar != this && (pBar->GetStyle() & WS_VISIBLE) != 0)
    {
        pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        bShow = true;
    }

    int nPos;
    if (lpRect != nullptr)
    {
        // Insert chooses the index from the rectangle's centre in client coordinates.
        CRect rc(*lpRect);
        ScreenToClient(&rc);
        nPos = Insert(pBar, rc, rc.CenterPoint());
        auto occupiesWholeRow = [](void* pEntry)
        {
            if (!kxdock::IsBarEntry(pEntry))
                return false;
            auto* p = static_cast<CControlBar*>(pEntry);
            return p->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && static_cast<CExtControlBar*>(p)->IsFixedDockStyle() &&
                   static_cast<CExtControlBar*>(p)->OccupiesWholeRow();
        };
        // A bar that occupies a whole row must stay alone, so a null is inserted between it and
        // the new bar on either side. nPos moves past the first such null.
        if (occupiesWholeRow(m_arrBars[nPos - 1]))
            m_arrBars.InsertAt(nPos++, static_cast<void*>(nullptr));
        if (nPos + 1 < m_arrBars.GetSize() && occupiesWholeRow(m_arrBars[nPos + 1]))
            m_arrBars.InsertAt(nPos + 1, static_cast<void*>(nullptr));
        pBar->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    else
    {
        // Without a rectangle the bar forms a new last row. Its negative offset lies before any
        // row position, so CalcFixedLayout puts it at the row's start.
        m_arrBars.Add(pBar);
        m_arrBars.Add(nullptr);
        nPos = static_cast<int>(m_arrBars.GetSize()) - 2;
        pBar->SetWindowPos(nullptr, -afxData.cxBorder2, -afxData.cyBorder2, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }

    if (pBar->GetParent() != this)
    {
        if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
        {
            auto* pExtBar = static_cast<CExtControlBar*>(pBar);
            CFrameWnd* pParentFrame = pBar->GetParentFrame();
            // A fixed-mode, fixed-style bar leaving another frame hides that frame and flushes
            // pending paints before it is reparented.
            if (pExtBar->IsFixedMode() && pExtBar->IsFixedDockStyle() && pParentFrame != nullptr &&
                pParentFrame != pBar->m_pDockSite)
            {
                pParentFrame->ShowWindow(SW_HIDE);
                CExtPaintManager::DispatchPendingPaint(true, true, true);
            }
        }
        pBar->SetParent(this);
    }

    CDockBar* pOld = pBar->m_pDockBar;
    // Leaving the old place comes after the bar is in this array. A move within this dock bar
    // removes the old entry while sparing nPos, the new one.
    if (pOld == this)
        RemoveControlBar(pBar, nPos, 0, true);
    else if (pOld != nullptr && pOld->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
    {
        // Taking its last bar destroys a floating frame and its dock bar
        // with it: whether it floated is asked before.
        const bool bOldFloating = pOld->m_bFloating != FALSE;
        auto* pOldExt = static_cast<CExtDockBar*>(pOld);
        // A placeholder is left only when the bar goes from a docked dock bar to a floating one.
        pOldExt->RemoveControlBar(pBar, -1, m_bFloating && !bOldFloating ? 1 : 0, false);
        // Only a docked old dock bar is tidied, and not while this one's layout is locked.
        if (!bOldFloating && !m_bLayoutLocked)
            pOldExt->CollapseNestedContainers();
    }
    else if (pOld != nullptr)
        pOld->RemoveControlBar(pBar, -1, m_bFloating && !pOld->m_bFloating ? 1 : 0);

    pBar->m_pDockBar = this;
    if (bShow)
        pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else if (bMoveToRect && lpRect != nullptr)
    {
        CRect rc(*lpRect);
        ScreenToClient(&rc);
        pBar->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                           SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    }
    if (!m_bFloating)
        RemovePlaceholder(pBar, true);

    if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && static_cast<CExtControlBar*>(pBar)->OccupiesWholeRow())
    {
        // FindBar gives a position above 0 only when the bar is found.
        const int nAt = FindBar(pBar);
        if (nAt > 0)
            kxdock::IsolateEntry(m_arrBars, nAt);
    }
    if (CFrameWnd* pFrame = GetBarDockingFrame(pBar))
        pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
}

namespace
{

// A bar from elsewhere takes this dock bar's side and becomes its child.
void AdoptFromElsewhere(CExtDockBar* pDockBar, CControlBar* pBar)
{
    if (pBar->GetParent() != pDockBar)
    {
        // Only a bar not yet parented here is hidden and reparented; ShowDockedBar shows it later.
        // Its style is set in every case.
        pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        auto* pExtBar = pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pBar) : nullptr;
        if (pExtBar != nullptr)
            pExtBar->m_bNoSizeHandling = true;
        pBar->SetParent(pDockBar);
        // A bar that no dock bar held has no place in a row yet: the band
        // its frame laid it out in would be taken for one, a gap before it
        // or the place a move along the row starts from. It enters as a
        // bar just created does, without a rectangle, and the row places it.
        if (pBar->m_pDockBar == nullptr)
            pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (pExtBar != nullptr)
            pExtBar->m_bNoSizeHandling = false;
    }
    DWORD dwStyle = pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING);
    dwStyle |= (pDockBar->m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
    if (pDockBar->m_bFloating)
        dwStyle |= CBRS_FLOATING;
    pBar->SetBarStyle(dwStyle);
}

// Out of the old dock bar without a placeholder.
void LeaveOldDockBar(CControlBar* pBar, CDockBar* pOld, bool bCollapse)
{
    // A docked extension dock bar removes the bar with its layout delayed. A floating or plain
    // framework dock bar goes through the base removal, asked for no placeholder.
    if (pOld->IsKindOf(RUNTIME_CLASS(CExtDockBar)) && !pOld->m_bFloating)
    {
        static_cast<CExtDockBar*>(pOld)->RemoveControlBar(pBar, -1, 0, true);
        if (bCollapse)
            static_cast<CExtDockBar*>(pOld)->CollapseNestedContainers();
    }
    else
        pOld->CDockBar::RemoveControlBar(pBar, -1, 0);
}

void ShowDockedBar(CControlBar* pBar)
{
    // Shows the bar in place and recomputes its non-client area for the new style.
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

} // namespace

void CExtDockBar::DockControlBarInNewRow(CControlBar* pRefBar, CControlBar* pBar, bool bBefore)
{
    // Puts pBar alone in a new row before or after pRefBar's row.
    AdoptFromElsewhere(this, pBar);
    CDockBar* pOld = pBar->m_pDockBar;
    // Leaving may destroy a floating frame with its dock bar: both are
    // found again by their windows afterwards.
    HWND hOld = nullptr;
    HWND hOldFloatingFrame = nullptr;
    if (pOld != nullptr && pOld != this)
    {
        hOld = pOld->m_hWnd;
        if (pOld->m_bFloating)
            if (CFrameWnd* pOldFrame = pOld->GetParentFrame())
                hOldFloatingFrame = pOldFrame->m_hWnd;
        LeaveOldDockBar(pBar, pOld, false);
    }
    else if (pOld == this && pRefBar != pBar)
        RemoveEntry(FindBar(pBar));

    const int nRefPos = FindBar(pRefBar);
    // A reference bar not found here gives position 0, so the new row is placed relative to the
    // array's start.
    const int nNewPos = kxdock::InsertAsNewRow(m_arrBars, nRefPos > 0 ? nRefPos : 0, bBefore, pBar);
    pBar->m_pDockBar = this;
    if (pBar->m_pDockContext != nullptr)
        pBar->m_pDockContext->m_uMRUDockID = static_cast<UINT>(GetDlgCtrlID());
    // When pRefBar is pBar, the old entry served as the anchor. It is removed only now, by finding
    // an entry other than the new one.
    if (pOld == this && pRefBar == pBar)
    {
        const int nOldPos = FindBar(pBar, nNewPos);
        if (nOldPos > 0)
            RemoveEntry(nOldPos);
    }
    // A floating frame left with no bars is destroyed; one left with only hidden bars is hidden.
    CWnd* pOldFloatingFrame = hOldFloatingFrame != nullptr && ::IsWindow(hOldFloatingFrame)
                                  ? CWnd::FromHandlePermanent(hOldFloatingFrame)
                                  : nullptr;
    if (pOldFloatingFrame != nullptr)
    {
        auto* pFloatDockBar = static_cast<CDockBar*>(pOldFloatingFrame->GetDlgItem(AFX_IDW_DOCKBAR_FLOAT));
        if (pFloatDockBar == nullptr || pFloatDockBar->GetDockedCount() == 0)
            pOldFloatingFrame->DestroyWindow();
        else if (pFloatDockBar->GetDockedVisibleCount() == 0)
            pOldFloatingFrame->ShowWindow(SW_HIDE);
    }
    ShowDockedBar(pBar);
    UpdateNestedLayout();
    CWnd* pOldWnd = hOld != nullptr && ::IsWindow(hOld) ? CWnd::FromHandlePermanent(hOld) : nullptr;
    if (pOldWnd != nullptr && pOldWnd->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
        static_cast<CExtDockBar*>(pOldWnd)->UpdateNestedLayout();
    CFrameWnd* pParentFrame = GetParentFrame();
    // Mini frames host floating dock bars, which belong to no circle, so only a main frame's
    // circles are tidied.
    if (pParentFrame != nullptr && !pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        RemoveEmptyCircles();
}

void CExtDockBar::DockControlBarAtEdge(CControlBar* pBar, bool bInnermost)
{
    const UINT nId = static_cast<UINT>(GetDlgCtrlID());
    // The innermost row is the last for top and left dock bars and the first for right and bottom
    // ones, which bAtStart selects.
    const bool bAtStart = bInnermost && (nId == AFX_IDW_DOCKBAR_RIGHT || nId == AFX_IDW_DOCKBAR_BOTTOM);
    CDockBar* pOld = pBar->m_pDockBar;
    if (pOld != this)
    {
        AdoptFromElsewhere(this, pBar);
        if (pOld != nullptr)
            LeaveOldDockBar(pBar, pOld, true);
        if (bAtStart)
            kxdock::InsertAsFirstRow(m_arrBars, pBar);
        else
            kxdock::AppendToLastRow(m_arrBars, pBar);
        pBar->m_pDockBar = this;
        if (pBar->m_pDockContext != nullptr)
            pBar->m_pDockContext->m_uMRUDockID = nId;
        ShowDockedBar(pBar);
    }
    else
    {
        // A bar already at index 1 stays there. Otherwise a bar moved within this dock bar gets a
        // new last row of its own, while one from elsewhere joins the existing last row.
        const int nPos = FindBar(pBar);
        if (nPos == 1)
            return;
        RemoveEntry(nPos);
        if (bAtStart)
            kxdock::InsertAsFirstRow(m_arrBars, pBar);
        else
        {
            m_arrBars.Add(pBar);
            m_arrBars.Add(nullptr);
        }
    }
    RemoveEmptyCircles();
}

bool CExtDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceholder, bool bDelayRecalc)
{
    // Removes the bar's entry except the one at nPosExclude, leaving placeholders as
    // nAddPlaceholder asks. Returns false when the bar wasn't found or has no dock context, though
    // in the second case its entry is gone.
    const bool bResizable =
        pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) && !static_cast<CExtControlBar*>(pBar)->IsFixedDockStyle();
    // A bar without a window gets id 0.
    const UINT nId = pBar->m_hWnd != nullptr ? static_cast<UINT>(pBar->GetDlgCtrlID()) : 0;
    const kxdock::RemoveOutcome outcome =
        kxdock::RemoveBarEntry(m_arrBars, pBar, nId, nPosExclude, nAddPlaceholder, bResizable);
    if (outcome == kxdock::RemoveOutcome::NotFound)
        return false;
    if (outcome == kxdock::RemoveOutcome::RemovedWithPlaceholders)
        RemovePlaceholderInFrame(m_pDockSite, nId);
    // A non-negative nPosExclude means the bar is moving within this dock bar, so its link stays.
    if (pBar->m_pDockBar == this && nPosExclude < 0)
        pBar->m_pDockBar = nullptr;
    if (pBar->m_pDockContext == nullptr)
        return false;
    // A floating dock bar whose last visible bar left takes its frame down: destroyed when empty,
    // hidden otherwise. No recalc is requested then.
    if (m_bFloating && GetDockedVisibleCount() == 0)
    {
        if (CFrameWnd* pFrame = GetParentFrame())
        {
            if (GetDockedCount() == 0)
                pFrame->DestroyWindow();
            else
                pFrame->ShowWindow(SW_HIDE);
        }
        return true;
    }
    // In a tab container's dock bar, the container repositions its children after a removal.
    if (IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar)))
        if (CWnd* pContainer = CWnd::FromHandlePermanent(::GetParent(m_hWnd)))
            if (pContainer->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)))
                static_cast<CExtDynTabControlBar*>(pContainer)->RepositionChild(-1, -1, true);
    // bDelayRecalc lets callers gather several removals into one later frame layout.
    if (bDelayRecalc)
    {
        if (CFrameWnd* pFrame = GetBarDockingFrame(this))
            pFrame->DelayRecalcLayout();
    }
    return true;
}

void CExtDockBar::RemovePlaceholder(CControlBar* pBarOrId, bool bSearchFrame, bool* pbRemoved)
{
    // Takes either a bar or a placeholder id held as a pointer. A bar's id is cut to its low 16
    // bits, so 0x1E805 gives 0xE805. pbRemoved is only ever set to true, so the caller initialises
    // it.
    const UINT nId = kxdock::IsPlaceholder(pBarOrId) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(pBarOrId))
                                                     : static_cast<UINT>(pBarOrId->GetDlgCtrlID()) & 0xFFFF;
    if (kxdock::RemovePlaceholder(m_arrBars, nId))
    {
        if (pbRemoved != nullptr)
            *pbRemoved = true;
        return;
    }
    if (bSearchFrame)
        RemovePlaceholderInFrame(m_pDockSite, nId, pbRemoved);
}

void CExtDockBar::RemoveAllPlaceholders(bool bSearchFrame)
{
    // The ids are copied first because each removal changes m_arrBars.
    CArray<UINT, UINT> arrIds;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (kxdock::IsPlaceholder(m_arrBars[i]))
            arrIds.Add(static_cast<UINT>(reinterpret_cast<uintptr_t>(m_arrBars[i])));
    for (INT_PTR i = 0; i < arrIds.GetSize(); ++i)
        RemovePlaceholder(reinterpret_cast<CControlBar*>(static_cast<uintptr_t>(arrIds[i])), bSearchFrame);
}

void CExtDockBar::RemovePlaceholderInFrame(CFrameWnd* pFrame, UINT nId, bool* pbRemoved)
{
    if (pFrame == nullptr)
        return;
    // Stops at the first dock bar that held a placeholder with this id, so at most one is removed
    // per call.
    POSITION pos = pFrame->m_listControlBars.GetHeadPosition();
    while (pos != nullptr)
    {
        auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        // a container's nested dock bar is no longer in the frame's list
        CDockBar* pDockBar = nullptr;
        if (pBar->IsDockBar())
            pDockBar = static_cast<CDockBar*>(pBar);
        else if (pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
            pDockBar = static_cast<CExtDynControlBar*>(pBar)->m_pNestedDockBar;
        if (pDockBar != nullptr && kxdock::RemovePlaceholder(pDockBar->m_arrBars, nId))
        {
            if (pbRemoved != nullptr)
                *pbRemoved = true;
            return;
        }
    }
}

// ---- circles ----

CExtDockBar* CExtDockBar::GetSiblingDockBar(UINT nDockBarId, bool bCreate)
{
    // This dock bar answers for its own side; other sides come from the same circle, created if
    // asked.
    if (nDockBarId == static_cast<UINT>(GetDlgCtrlID()))
        return this;
    return FindDockBarInCircle(GetBarDockingFrame(this), m_nCircleNo, nDockBarId, bCreate);
}

// Scans the frame's bars for a member with that side and number. Failing that, with bCreate it
// adds a new innermost circle and scans again. For example, asking for circle 2 when only circle 0
// exists creates circles 1 and 2 and finds the member on the third scan.
CExtDockBar* CExtDockBar::FindDockBarInCircle(CFrameWnd* pFrame, UINT nCircleNo, UINT nDockBarId, bool bCreate)
{
    // Every pass creates one circle; the number asked for bounds them.
    for (UINT nPass = 0; nPass <= nCircleNo + 1; ++nPass)
    {
        POSITION pos = pFrame->m_listControlBars.GetHeadPosition();
        while (pos != nullptr)
        {
            auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
            if (IsCircleMember(pBar) && static_cast<UINT>(pBar->GetDlgCtrlID()) == nDockBarId &&
                static_cast<CExtDockBar*>(pBar)->m_nCircleNo == nCircleNo)
                return static_cast<CExtDockBar*>(pBar);
        }
        if (!bCreate)
            return nullptr;
        CreateNewCircle(pFrame);
    }
    return nullptr;
}

UINT CExtDockBar::GetInnerCircleNo()
{
    // With an inner neighbour the answer is simply the next number. Otherwise a whole new circle
    // is created, linked inside each side's innermost dock bar, and its number is returned.
    if (m_pDockBarInner != nullptr)
        return m_nCircleNo + 1;
    return CreateNewCircle(GetBarDockingFrame(this));
}

CExtDockBar* CExtDockBar::GetCircleDockBar(UINT nCircleNo)
{
    // Walks outward or inward along the links until the number matches, creating inner circles
    // when going inward. Going outward past the outermost yields null.
    CExtDockBar* pDockBar = this;
    while (pDockBar != nullptr && pDockBar->m_nCircleNo != nCircleNo)
    {
        if (nCircleNo < pDockBar->m_nCircleNo)
            pDockBar = pDockBar->m_pDockBarOuter;
        else
        {
            if (pDockBar->m_pDockBarInner == nullptr)
                pDockBar->GetInnerCircleNo();
            pDockBar = pDockBar->m_pDockBarInner;
        }
    }
    return pDockBar;
}

CExtDockBar* CExtDockBar::CreateCircleMember(CFrameWnd* pFrame, CExtDockBar* pOuter, UINT nCircleNo)
{
    // The new dock bar takes pOuter's side id, alignment, bar style and auto-hide area. Linking
    // and z-order are left to the caller.
    const UINT nId = static_cast<UINT>(pOuter->GetDlgCtrlID());
    DWORD dwAlign = CBRS_ALIGN_TOP;
    if (nId == AFX_IDW_DOCKBAR_BOTTOM)
        dwAlign = CBRS_ALIGN_BOTTOM;
    else if (nId == AFX_IDW_DOCKBAR_LEFT)
        dwAlign = CBRS_ALIGN_LEFT;
    else if (nId == AFX_IDW_DOCKBAR_RIGHT)
        dwAlign = CBRS_ALIGN_RIGHT;
    // Self-deleting only once its window exists: a failed creation leaves
    // the object here.
    auto* pNew = new CExtDockBar(nCircleNo);
    pNew->m_pDockSite = pFrame;
    if (!pNew->Create(pFrame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | dwAlign, nId))
    {
        delete pNew;
        AfxThrowResourceException();
    }
    pNew->m_bAutoDelete = TRUE;
    pNew->SetBarStyle(pOuter->GetBarStyle());
    pNew->m_pAutoHideArea = pOuter->m_pAutoHideArea;
    // Until the first layout the new dock bar starts where the one outside
    // it ends.
    if (pOuter->IsWindowVisible() && pOuter->GetDockedVisibleCount() > 0)
    {
        CRect rc;
        pOuter->GetWindowRect(&rc);
        switch (nId)
        {
        case AFX_IDW_DOCKBAR_TOP: rc.bottom = rc.top; break;
        case AFX_IDW_DOCKBAR_LEFT: rc.right = rc.left; break;
        case AFX_IDW_DOCKBAR_RIGHT: rc.left = rc.right; break;
        default: rc.top = rc.bottom; break;
        }
        pNew->m_rcInnerEdge = rc;
    }
    else
        pNew->m_rcInnerEdge = pOuter->m_rcInnerEdge;
    return pNew;
}

UINT CExtDockBar::CreateNewCircle(CFrameWnd* pFrame)
{
    // Finds each side's member with the highest number; the >= lets a later-listed member win a
    // tie. The new circle is numbered one above the overall highest number.
    UINT nMax = 0;
    CExtDockBar* arrInnermost[4] = {};
    POSITION pos = pFrame->m_listControlBars.GetHeadPosition();
    while (pos != nullptr)
    {
        auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        if (!IsCircleMember(pBar))
            continue;
        auto* pDockBar = static_cast<CExtDockBar*>(pBar);
        nMax = std::max(nMax, pDockBar->m_nCircleNo);
        for (int nSide = 0; nSide < 4; ++nSide)
            if (static_cast<UINT>(pDockBar->GetDlgCtrlID()) == kSideOrder[nSide] &&
                (arrInnermost[nSide] == nullptr || pDockBar->m_nCircleNo >= arrInnermost[nSide]->m_nCircleNo))
                arrInnermost[nSide] = pDockBar;
    }
    const UINT nNew = nMax + 1;
    HWND hWndAfter = arrInnermost[3] != nullptr ? arrInnermost[3]->m_hWnd : HWND_BOTTOM;
    // Each new member is linked inside its side's innermost dock bar and restacked after the
    // previous new member, starting after the right side's innermost. A missing side throws.
    for (int nSide = 0; nSide < 4; ++nSide)
    {
        CExtDockBar* pOuter = arrInnermost[nSide];
        if (pOuter == nullptr)
            AfxThrowResourceException();
        CExtDockBar* pNew = CreateCircleMember(pFrame, pOuter, nNew);
        pOuter->m_pDockBarInner = pNew;
        pNew->m_pDockBarOuter = pOuter;
        pNew->SetWindowPos(CWnd::FromHandle(hWndAfter), 0, 0, 0, 0, kZOrderFlags);
        hWndAfter = pNew->m_hWnd;
    }
    // Reaching here means all four sides existed, so index 0 is set.
    if (arrInnermost[0]->m_pAutoHideArea != nullptr)
        KeepAutoHideAreasAfterOuterBars(pFrame);
    return nNew;
}

void CExtDockBar::InsertCircle(UINT nCircleNo)
{
    // Inserts the circle in this dock bar's frame.
    InsertCircleInFrame(GetBarDockingFrame(this), nCircleNo);
}

void CExtDockBar::InsertCircleInFrame(CFrameWnd* pFrame, UINT nCircleNo)
{
    // Finds the existing circle of that number on every side, creating circles as needed. It gives
    // up when a side lacks its outer dock bar, for number 0, or when the circle found is empty on
    // all four sides, which is then used as it is.
    CExtDockBar* arrExisting[4] = {};
    bool bAllEmpty = true;
    for (int nSide = 0; nSide < 4; ++nSide)
    {
        CExtDockBar* pOuter = OuterDockBar(pFrame, kSideOrder[nSide]);
        if (pOuter == nullptr)
            return;
        arrExisting[nSide] = pOuter->GetCircleDockBar(nCircleNo);
        bAllEmpty = bAllEmpty && arrExisting[nSide]->IsRowArrayEmpty();
    }
    if (nCircleNo == 0)
        return;
    if (bAllEmpty)
    {
        if (arrExisting[0]->m_pAutoHideArea != nullptr)
            KeepAutoHideAreasAfterOuterBars(pFrame);
        return;
    }
    // The new members are restacked after the right side's outer neighbour of the circle, in side
    // order.
    HWND hWndAfter = arrExisting[3]->m_pDockBarOuter->m_hWnd;
    for (int nSide = 0; nSide < 4; ++nSide)
    {
        CExtDockBar* pExisting = arrExisting[nSide];
        CExtDockBar* pOuter = pExisting->m_pDockBarOuter;
        CExtDockBar* pNew = CreateCircleMember(pFrame, pExisting, nCircleNo);
        pNew->m_pDockBarOuter = pOuter;
        pNew->m_pDockBarInner = pExisting;
        pOuter->m_pDockBarInner = pNew;
        pExisting->m_pDockBarOuter = pNew;
        // Renumbers the pushed circle and everything inside it. For example, inserting 2 among
        // circles 0 to 3 turns old 2 and 3 into 3 and 4.
        for (CExtDockBar* p = pExisting; p != nullptr; p = p->m_pDockBarInner)
            ++p->m_nCircleNo;
        pNew->SetWindowPos(CWnd::FromHandle(hWndAfter), 0, 0, 0, 0, kZOrderFlags);
        hWndAfter = pNew->m_hWnd;
    }
    if (arrExisting[0]->m_pDockBarOuter->m_pAutoHideArea != nullptr)
        KeepAutoHideAreasAfterOuterBars(pFrame);
}

void CExtDockBar::RemoveEmptyCircles()
{
    // Skipped while layout is locked.
    if (!m_bLayoutLocked)
        RemoveEmptyCirclesInFrame(GetBarDockingFrame(this));
}

void CExtDockBar::RemoveEmptyCirclesInFrame(CFrameWnd* pFrame)
{
    CExtDockBar* arrOuter[4] = {};
    for (int nSide = 0; nSide < 4; ++nSide)
    {
        // Every side needs its outer dock bar, or nothing is removed.
        arrOuter[nSide] = OuterDockBar(pFrame, kSideOrder[nSide]);
        if (arrOuter[nSide] == nullptr)
            return;
    }
    // Each further pass follows a dissolved container, so there are at
    // most as many passes as the frame has bars.
    for (bool bAgain = true; bAgain;)
    {
        // Walks the circles inward from the first inner one on all four sides together. A circle
        // empty on every side is destroyed whole; any other has its containers collapsed. Each
        // circle has its number lowered by the count removed before it, so with circles 1 to 4 and
        // 2 empty, old 3 and 4 become 2 and 3.
        bAgain = false;
        if (arrOuter[0]->m_pDockBarInner == nullptr)
            return;
        CExtDockBar* arrCircle[4];
        for (int nSide = 0; nSide < 4; ++nSide)
            arrCircle[nSide] = arrOuter[nSide]->m_pDockBarInner;
        if (arrCircle[0]->m_pAutoHideArea != nullptr)
            KeepAutoHideAreasAfterOuterBars(pFrame);
        UINT nRemoved = 0;
        // The walk stops where any side's chain ends.
        while (arrCircle[0] != nullptr && arrCircle[1] != nullptr && arrCircle[2] != nullptr && arrCircle[3] != nullptr)
        {
            CExtDockBar* arrNext[4];
            bool bAllEmpty = true;
            for (int nSide = 0; nSide < 4; ++nSide)
            {
                // The next members are read before destruction, since DestroyCircleDockBar clears
                // the links.
                arrNext[nSide] = arrCircle[nSide]->m_pDockBarInner;
                arrCircle[nSide]->m_nCircleNo -= nRemoved;
                bAllEmpty = bAllEmpty && arrCircle[nSide]->IsRowArrayEmpty();
            }
            for (int nSide = 0; nSide < 4; ++nSide)
            {
                if (bAllEmpty)
                    arrCircle[nSide]->DestroyCircleDockBar();
                else
                    arrCircle[nSide]->CollapseNestedContainers();
            }
            if (bAllEmpty)
                ++nRemoved;
            std::copy(arrNext, arrNext + 4, arrCircle);
        }

        CArray<HWND, HWND> arrEmpty;
        CollectEmptyContainers(pFrame, arrEmpty);
        for (INT_PTR i = 0; i < arrEmpty.GetSize(); ++i)
        {
            if (!::IsWindow(arrEmpty[i]))
                continue;
            CWnd* pWnd = CWnd::FromHandlePermanent(arrEmpty[i]);
            if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)))
                continue;
            static_cast<CExtDockDynBar*>(pWnd)->CollapseNestedContainers();
            // A container window gone after its collapse may have emptied a circle, so the whole
            // walk runs again.
            bAgain = bAgain || !::IsWindow(arrEmpty[i]);
        }
    }
}

void CExtDockBar::DestroyCircleDockBar()
{
    // The outer and inner neighbours are joined to each other so the chain stays unbroken.
    if (m_pDockBarOuter != nullptr)
        m_pDockBarOuter->m_pDockBarInner = m_pDockBarInner;
    if (m_pDockBarInner != nullptr)
        m_pDockBarInner->m_pDockBarOuter = m_pDockBarOuter;
    m_pDockBarOuter = m_pDockBarInner = nullptr;
    // Leaving the frame's bar list keeps OuterDockBar and the circle scans from reaching this dock
    // bar again.
    if (CFrameWnd* pFrame = GetBarDockingFrame(this))
        pFrame->RemoveControlBar(this);
    // m_bAutoDelete is read first because with it set the framework frees the object once the
    // window is gone; otherwise it is deleted here.
    const BOOL bDeletesItself = m_bAutoDelete;
    DestroyWindow();
    if (!bDeletesItself)
        delete this;
}
