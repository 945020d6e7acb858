// Where a dragged pane would land: the drop kind, target and rectangle of a
// cursor position, in outline docking from hit zones along panes, floating
// frames and the frame's edges, in marker docking from the marker under the
// cursor.
#include "framework/win/FrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/core/ExtBarFilter.h"
#include "uitoolkit/core/ExtDockDropZones.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

#include <algorithm>

namespace
{

// The frame's dock-bar ids and the style bits that permit them, in the
// order top, bottom, left, right.
const UINT kSideDockBarIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                 AFX_IDW_DOCKBAR_RIGHT};
const DWORD kSideAlignBits[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

const int kOuterEdgeInflate = 12;
const int kOuterEdgeStrip = 16;
const int kInnerEdgeStrip = 12;
const int kFrameInflate = 32;
const int kMinDragSize = 8;

const DWORD kResizableVisible = kxbars::FilterResizableMinimal | kxbars::FilterResizableNormal |
                                kxbars::FilterBarVisible | kxbars::FilterWndVisible | kxbars::FilterPointFirst;

// Maps a dock-bar id to its index in kSideDockBarIds, which is also the index into kSideAlignBits.
// An id that is not one of the four falls back to kxdock::SideTop, so the caller still gets a
// usable index.
int SideOfDockBarId(UINT nId)
{
    for (int i = 0; i < 4; ++i)
        if (kSideDockBarIds[i] == nId)
            return i;
    return kxdock::SideTop;
}

// Returns null when the frame has no bar with that side's id, or has one that is not a
// CExtDockBar. CalcFrameEdgeDropTarget gives up entirely if any of the four sides comes back null.
CExtDockBar* FrameDockBar(CFrameWnd* pFrame, int nSide)
{
    CControlBar* pBar = pFrame->GetControlBar(kSideDockBarIds[nSide]);
    return pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ? static_cast<CExtDockBar*>(pBar) : nullptr;
}

// Calls GetWindowRect only for a non-null window that has a handle, so a missing frame, dock bar
// or tab strip can be passed straight in and yields the default rectangle.
CRect WindowRectOrEmpty(const CWnd* pWnd)
{
    CRect rc;
    if (pWnd != nullptr && pWnd->m_hWnd != nullptr)
        pWnd->GetWindowRect(&rc);
    return rc;
}

// Whether both panes accept each other as tabs, or side by side.
bool MutualTabbing(CExtControlBar* pA, CExtControlBar* pB)
{
    return pA->CanDockAsTabWith(pB) && pB->CanDockAsTabWith(pA);
}

bool MutualBeside(CExtControlBar* pA, CExtControlBar* pB)
{
    return pA->CanDockBesideBar(pB) && pB->CanDockBesideBar(pA);
}

// The tab strip of a tabbed container while it shows, else null.
CExtDynTabWnd* VisibleTabStrip(CExtControlBar* pBar)
{
    // Its result feeds DropZoneInput::rcTabs through WindowRectOrEmpty, so a hidden strip or a bar
    // that is no tabbed container gives no tab-strip zone.
    if (pBar == nullptr || !pBar->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)))
        return nullptr;
    CExtDynTabWnd& tabs = static_cast<CExtDynTabControlBar*>(pBar)->m_wndTabs;
    return tabs.GetSafeHwnd() != nullptr && tabs.IsWindowVisible() ? &tabs : nullptr;
}

// No target, and the previous one keeps its preview page.
void ClearTarget(CExtControlBar::InternalDraggingState_t& state)
{
    // Unlike SetTarget, this never calls RemoveTemporaryItems on the old target.
    state.m_pTarget = nullptr;
    state.m_nTabIndex = 0;
}

} // namespace

// Returns the previous target so the caller can compare it with the new one. The previous
// container's temporary preview tabs are removed only if all of these hold: bKeepPreview is false,
// the target really changes, the old bar is still in g_AllBars, it is a CExtDynTabControlBar, and
// its tab window still exists. Re-targeting the same bar therefore keeps its preview. The tab
// index always restarts at 0.
CExtControlBar* CExtControlBar::InternalDraggingState_t::SetTarget(CExtControlBar* pBar, bool bKeepPreview)
{
    CExtControlBar* pPrevious = m_pTarget;
    // A step of a live drag may have dissolved the previous target.
    if (!bKeepPreview && pPrevious != pBar && pPrevious != nullptr &&
        kxbars::RegistryContains(g_AllBars, g_csAllBars, pPrevious) &&
        pPrevious->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)) &&
        static_cast<CExtDynTabControlBar*>(pPrevious)->m_wndTabs.GetSafeHwnd() != nullptr)
        static_cast<CExtDynTabControlBar*>(pPrevious)->m_wndTabs.RemoveTemporaryItems(true);
    m_pTarget = pBar;
    m_nTabIndex = 0;
    return pPrevious;
}

// The shift and tab index are reset on every call. Going empty also drops the target through
// SetTarget, so its preview tabs are cleaned up. m_rect is cleared only when the empty flag
// actually flips, so repeated calls with the same value leave the rectangle alone.
void CExtControlBar::InternalDraggingState_t::SetEmpty(bool bEmpty)
{
    m_nShift = 0;
    if (bEmpty)
        SetTarget(nullptr, false);
    if (m_bEmpty != bEmpty)
    {
        m_bEmpty = bEmpty;
        ::SetRectEmpty(&m_rect);
    }
    m_nTabIndex = 0;
}

void CExtControlBar::InternalDraggingState_t::SetTabIndexFromPoint(CPoint ptScreen)
{
    CExtDynTabWnd* pTabs = m_pTarget != nullptr && m_pTarget->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar))
                               ? &static_cast<CExtDynTabControlBar*>(m_pTarget)->m_wndTabs
                               : nullptr;
    // -1 marks a target that is no tabbed container; otherwise the tab under the screen point is
    // used, whatever HitTestBar reports.
    m_nTabIndex = pTabs != nullptr ? pTabs->HitTestBar(ptScreen) : -1;
}

// Builds the drop result in stages, starting from DropFloat with no target. Floating panes under
// the cursor are tried first, then the frame's edge strips, then exactly one docked pane under the
// cursor. Marker style then keeps only its tab kinds. Anything still DropFloat gets a
// floating-frame rectangle. The outputs are m_eDropKind, m_pTarget, m_nTabIndex, m_rect,
// m_bTargetFlag and m_nCircle. The last two are written only on some paths, so the caller resets
// them (the test does).
void CExtControlBar::InternalDraggingState_t::CalcDropTarget(CPoint pt, bool bForceFloat)
{
    CExtControlBar* pBar = m_pBar;
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return;
    if (pBar->IsFixedDockStyle())
    {
        // Tool bars move at once instead of being dropped at the release.
        CalcFixedBarDropTarget(pt, bForceFloat);
        return;
    }
    const int nStyle = GetEffectiveDockingStyle();
    const bool bLive = pBar->IsMarkerDockingStyle();
    const bool bFloating = pBar->IsFloating();
    // A docked marker-style pane whose own dock bar is under the cursor returns before anything is
    // cleared, so the previous result stays as it was.
    if (bLive && !bFloating && nStyle != 1 && WindowRectOrEmpty(pBar->m_pDockBar).PtInRect(pt))
        return;
    ::SetRectEmpty(&m_rect);
    m_eDropKind = DropFloat;
    // Cleared without SetTarget: the container shown as the target keeps its
    // preview tab while the cursor stays over it; the drag loop takes the
    // preview away when the shown state changes.
    ClearTarget(*this);
    // Zone rectangles smaller than this are rejected. Each side is at least kMinDragSize; for
    // example minimal sizes of 5 by 20 give 8 by 20.
    const CSize szDrag(std::max(kMinDragSize, pBar->GetMinimalWidth()),
                       std::max(kMinDragSize, pBar->GetMinimalHeight()));
    CFrameWnd* pFrame = CExtDockBar::GetBarDockingFrame(pBar);
    // Without a docking frame the result stays DropFloat with the rectangle already emptied above.
    if (pFrame == nullptr)
        return;
    const CRect rcFrame = WindowRectOrEmpty(pFrame);
    CRect rc;

    if (nStyle == 1)
    {
        // Only a floating pane tries markers. A marker hit returns at once with the marker's kind.
        // A marker pointing at a dead window or an unacceptable bar sets bForceFloat, which skips
        // every later stage.
        if (!bForceFloat && bFloating && CalcMarkerDropTarget(pt, bForceFloat))
            return;
    }
    else if (!bForceFloat && bFloating && (pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)) || !bLive))
    {
        // Over its own floating frame the user merely moves the frame.
        CFrameWnd* pParentFrame = pBar->GetParentFrame();
        if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) &&
            WindowRectOrEmpty(pParentFrame).PtInRect(pt))
            bForceFloat = true;
    }
    // GetKeyState is negative while the high bit is set, so holding Ctrl forces a float; the test
    // drives this through SetKeyboardState.
    if (::GetKeyState(VK_CONTROL) < 0)
        bForceFloat = true;

    if (!bForceFloat && pBar->IsPaneDocking())
    {
        CArray<CExtControlBar*, CExtControlBar*> arrBars;
        CollectFrameBars(nStyle == 1 ? pBar : nullptr, pFrame, arrBars, kxbars::FilterFloating | kResizableVisible, pt);
        // Only the first collected bar is considered, and it is ignored if it is the dragged bar
        // itself.
        CExtControlBar* pTarget = arrBars.GetSize() > 0 && arrBars[0] != pBar ? arrBars[0] : nullptr;
        if (pTarget != nullptr)
            SetTarget(pTarget, false);
        // A pane that accepts no alignment at all cannot dock against the target, though the
        // target is still recorded.
        if (pTarget != nullptr && (pBar->m_dwDockStyle & CBRS_ALIGN_ANY) != 0)
        {
            m_bTargetFlag = true; // a floating target's dock bar is no row of a frame side
            kxdock::DropZoneInput in;
            // The zone is computed over the whole floating frame. Splitting is tested with the
            // last argument false here and true for docked targets below.
            in.rcTarget = WindowRectOrEmpty(pTarget->GetParentFrame());
            in.rcDockBar = WindowRectOrEmpty(pTarget->m_pDockBar);
            in.bTabbing = MutualTabbing(pBar, pTarget);
            in.bBeside = MutualBeside(pBar, pTarget);
            in.bFloating = true;
            in.rcTabs = WindowRectOrEmpty(VisibleTabStrip(pTarget));
            in.bTopBottom = kxdock::CanSplitTopBottom(in.rcTarget, szDrag, pTarget->GetMinimalHeight(), false);
            in.bLeftRight = kxdock::CanSplitLeftRight(in.rcTarget, szDrag, pTarget->GetMinimalWidth(), false);
            const kxdock::DropZoneResult zone = kxdock::CalcTargetZone(in, pt);
            if (zone.bFloat)
                bForceFloat = true;
            else if (zone.nKind != 0)
            {
                m_eDropKind = zone.nKind;
                rc = zone.rc;
                if (m_eDropKind == DropTabStrip)
                    SetTabIndexFromPoint(pt);
                // This relies on the enum order: every kind from DropTabCaption upward is a tab
                // drop and clears the flag.
                if (m_eDropKind >= DropTabCaption)
                    m_bTargetFlag = false;
                // Both dimensions must fit. For example, a 100 by 6 zone with szDrag 8 by 8 falls
                // back to DropFloat.
                if (rc.Width() < szDrag.cx || rc.Height() < szDrag.cy)
                    m_eDropKind = DropFloat;
            }
        }
    }

    if (m_eDropKind == DropFloat && !bForceFloat)
    {
        // Edge strips are tried before docked panes, so a strip wins over a pane lying beneath it.
        CalcFrameEdgeDropTarget(pt, rc);
        // A live pane over its own dock bar stays where it is, in either style.
        if (m_eDropKind == DropStay)
            return;
    }

    if (m_eDropKind == DropFloat && !bForceFloat)
    {
        CArray<CExtControlBar*, CExtControlBar*> arrBars;
        CollectFrameBars(nStyle == 1 ? pBar : nullptr, pFrame, arrBars,
                         kxbars::FilterDockedTop | kxbars::FilterDockedBottom | kxbars::FilterDockedLeft |
                             kxbars::FilterDockedRight | kResizableVisible,
                         pt);
        // No hit, or more than one overlapping hit, leaves the drop as a float.
        if (arrBars.GetSize() == 1)
        {
            CExtControlBar* pTarget = arrBars[0];
            SetTarget(pTarget, false);
            rc = WindowRectOrEmpty(pTarget);
            const CExtDockBar* pTargetDockBar =
                pTarget->m_pDockBar != nullptr && pTarget->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar))
                    ? static_cast<CExtDockBar*>(pTarget->m_pDockBar)
                    : nullptr;
            const int nSide = SideOfDockBarId(pTarget->GetDockBarCtrlId());
            const bool bHorz = nSide == kxdock::SideTop || nSide == kxdock::SideBottom;
            // Over itself the pane reports DropStay, with its own window rect as m_rect.
            // Processing continues, so marker style later still turns this into a float.
            if (pTarget == pBar)
                m_eDropKind = DropStay;
            else if ((!pBar->IsPaneDocking() && pTargetDockBar != nullptr && pTargetDockBar->GetCircleNo() != 0) ||
                     (pBar->m_dwDockStyle & kSideAlignBits[nSide]) == 0)
                ::SetRectEmpty(&rc);
            else
            {
                m_bTargetFlag = pTargetDockBar == nullptr || pTarget->IsFloating();
                kxdock::DropZoneInput in;
                in.rcTarget = rc;
                in.rcDockBar = WindowRectOrEmpty(pTarget->m_pDockBar);
                in.bTabbing = MutualTabbing(pBar, pTarget);
                in.rcTabs = WindowRectOrEmpty(VisibleTabStrip(pTarget));
                in.bTopBottom = kxdock::CanSplitTopBottom(rc, szDrag, pTarget->GetMinimalHeight(), true);
                in.bLeftRight = kxdock::CanSplitLeftRight(rc, szDrag, pTarget->GetMinimalWidth(), true);
                // A live pane ignores the split that would cut across its row direction: top and
                // bottom splits on horizontal sides, left and right splits on vertical ones.
                in.bIgnoreTopBottom = bLive && bHorz;
                in.bIgnoreLeftRight = bLive && !bHorz;
                const kxdock::DropZoneResult zone = kxdock::CalcTargetZone(in, pt);
                m_eDropKind = zone.nKind;
                rc = zone.rc;
                if (m_eDropKind == DropTabStrip)
                    SetTabIndexFromPoint(pt);
                // The flag is set for beside kinds first, then cleared for tab kinds or for a
                // docked target alone in its row; the later assignment wins. The test expects
                // false for the lone top pane.
                if (m_eDropKind >= DropBesideTop && m_eDropKind <= DropBesideRight)
                    m_bTargetFlag = true;
                if (m_eDropKind >= DropTabCaption || (!pTarget->IsFloating() && pTarget->IsAloneInRow(true, true)))
                    m_bTargetFlag = false;
                // Only the extent along the row is checked: width on top and bottom sides, height
                // on left and right sides.
                if (m_eDropKind != 0 && (bHorz ? rc.Width() < szDrag.cx : rc.Height() < szDrag.cy))
                    m_eDropKind = DropFloat;
            }
        }
    }

    // Only markers dock in marker docking; the tab zones still work.
    if (nStyle == 1 && m_eDropKind != DropTabCaptionTabbed && m_eDropKind != DropTabStrip &&
        m_eDropKind != DropMarkerTabbedCenter)
        m_eDropKind = DropFloat;

    // The floating rectangle keeps the cursor at the bar's grab point. For example, with a frame
    // at (100,50), cursor at (500,400), grab point (20,10) and floated size 250 by 200, the result
    // is (580,440)-(830,640). This is not plain screen coordinates: the frame's origin is added to
    // it.
    if (m_eDropKind == DropFloat)
    {
        ClearTarget(*this);
        if (bFloating)
        {
            const CRect rcFloatFrame = WindowRectOrEmpty(pBar->GetParentFrame());
            // For a floating bar, m is the smaller caption dimension. A 200 by 18 caption gives m
            // = 18, so the rectangle shifts by (-18,-9).
            const int m = std::min(pBar->GetCaptionRect().Width(), pBar->GetCaptionRect().Height());
            rc = CRect(pt - CSize(pBar->m_ptGrabFloating), rcFloatFrame.Size());
            rc.OffsetRect(-m, -m / 2);
        }
        else
        {
            const CPoint ptGrab = pBar->IsDockedHorizontally() ? pBar->m_ptGrabDockedH : pBar->m_ptGrabDockedV;
            rc = CRect(pt - CSize(ptGrab), pBar->m_sizeFloated);
        }
        rc.OffsetRect(rcFrame.TopLeft());
    }
    m_rect = rc;
}

// Checks two bands. The first is the outer band along the tool-bar dock bars' inner edges, which
// docks on circle 1. The second is the band inside the free client area, which docks on or beyond
// the innermost circle. It writes m_eDropKind, m_nCircle and rc only on a hit, and DropStay when a
// live pane is over its own dock bar.
void CExtControlBar::InternalDraggingState_t::CalcFrameEdgeDropTarget(CPoint pt, CRect& rc)
{
    CExtControlBar* pBar = m_pBar;
    CFrameWnd* pFrame = CExtDockBar::GetBarDockingFrame(pBar);
    CExtDockBar* arrDockBars[4] = {};
    for (int i = 0; i < 4; ++i)
        arrDockBars[i] = FrameDockBar(pFrame, i);
    if (std::find(std::begin(arrDockBars), std::end(arrDockBars), nullptr) != std::end(arrDockBars))
        return;
    const DWORD dwDockStyle = pBar->m_dwDockStyle;

    // Along the inner edges of the tool-bar dock bars: the outermost place.
    // An auto-hide strip widens its side's record towards the centre, and
    // a pane dropped there lands beyond the strip: each side is bounded by
    // its record's side that faces the centre.
    const CRect rcInner(
        arrDockBars[kxdock::SideLeft]->m_rcInnerEdge.right, arrDockBars[kxdock::SideTop]->m_rcInnerEdge.bottom,
        arrDockBars[kxdock::SideRight]->m_rcInnerEdge.left, arrDockBars[kxdock::SideBottom]->m_rcInnerEdge.top);
    CRect rcInflated = rcInner;
    // With the 12 px inflation and the 16 px strip, the band runs from 12 px outside the inner
    // edge to 4 px inside it. The test checks 10 px outside and 2 px inside.
    rcInflated.InflateRect(kOuterEdgeInflate, kOuterEdgeInflate);
    if (!rcInner.IsRectEmpty() && rcInflated.PtInRect(pt))
        for (int nSide = 0; nSide < 4; ++nSide)
        {
            if ((dwDockStyle & kSideAlignBits[nSide]) == 0 ||
                !kxdock::EdgeStrip(rcInflated, nSide, kOuterEdgeStrip).PtInRect(pt))
                continue;
            // DropOuterTop + nSide assumes the four outer kinds follow each other in the same top,
            // bottom, left, right order as the arrays.
            m_eDropKind = DropOuterTop + nSide;
            m_nCircle = 1;
            // Top and bottom sides use the docked-horizontal height; left and right sides use the
            // docked-vertical width. With the test's 120 px height the strip is 120 px deep.
            const int nDepth = nSide < 2 ? pBar->m_sizeDockedH.cy : pBar->m_sizeDockedV.cx;
            rc = kxdock::EdgeStrip(rcInner, nSide, nDepth);
            return;
        }

    // Along the free client area: the innermost place.
    CRect rcFrame = WindowRectOrEmpty(pFrame);
    // Beyond 32 px outside the frame window, no inner edge is offered.
    rcFrame.InflateRect(kFrameInflate, kFrameInflate);
    if (!rcFrame.PtInRect(pt))
        return;
    CRect rcFree;
    pFrame->GetClientRect(&rcFree);
    // reposQuery only computes the client rect left over by the bars; nothing is moved.
    RepositionBars(pFrame, 0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rcFree, &rcFree);
    pFrame->ClientToScreen(&rcFree);
    if (rcFree.IsRectEmpty() || !rcFree.PtInRect(pt))
        return;
    // The strip depth is capped at three quarters of the free area. For example, a 400 px free
    // height caps the depth at 300, so a 120 px pane keeps 120.
    const int cxMax = ::MulDiv(rcFree.Width(), 3, 4);
    const int cyMax = ::MulDiv(rcFree.Height(), 3, 4);
    const bool bLive = pBar->IsMarkerDockingStyle();
    const bool bDocked = !pBar->IsFloating();
    for (int nSide = 0; nSide < 4; ++nSide)
    {
        if ((dwDockStyle & kSideAlignBits[nSide]) == 0)
            continue;
        CExtDockBar* pDockBar = arrDockBars[nSide];
        // A docked live pane never redocks on its own side this way. Only when the cursor is over
        // that dock bar does it stay.
        if (bLive && bDocked && pDockBar == pBar->m_pDockBar)
        {
            if (WindowRectOrEmpty(pDockBar).PtInRect(pt))
            {
                m_eDropKind = DropStay;
                return;
            }
            continue;
        }
        // The cursor must be within 12 px of that side of the free area.
        if (!kxdock::EdgeStrip(rcFree, nSide, kInnerEdgeStrip).PtInRect(pt))
            continue;
        CExtDockBar* pInnermost = pDockBar;
        while (pInnermost->m_pDockBarInner != nullptr)
            pInnermost = pInnermost->m_pDockBarInner;
        m_eDropKind = DropInnerTop + nSide;
        // GetCircleNo is unsigned. The test expects nCircle + 1 for the free-area top strip.
        const UINT nCircle = pInnermost->GetCircleNo();
        // An empty innermost circle far inside the bar's own takes the bar
        // as it is; otherwise the bar opens a circle of its own.
        bool bReuse = false;
        // The innermost circle is reused only when it lies more than two circles beyond the
        // dragged bar's own, and its two perpendicular sibling dock bars have empty row arrays.
        if (bDocked && pBar->m_pDockBar != nullptr && pBar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) &&
            nCircle - static_cast<CExtDockBar*>(pBar->m_pDockBar)->GetCircleNo() > 2U)
        {
            const bool bHorz = nSide < 2;
            CExtDockBar* pFirst =
                pInnermost->GetSiblingDockBar(bHorz ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_TOP, true);
            CExtDockBar* pSecond =
                pInnermost->GetSiblingDockBar(bHorz ? AFX_IDW_DOCKBAR_RIGHT : AFX_IDW_DOCKBAR_BOTTOM, true);
            bReuse = pFirst != nullptr && pSecond != nullptr && pFirst->IsRowArrayEmpty() && pSecond->IsRowArrayEmpty();
        }
        m_nCircle = bReuse ? nCircle : nCircle + 1;
        const int nDepth = nSide < 2 ? std::min(static_cast<int>(pBar->m_sizeDockedH.cy), cyMax)
                                     : std::min(static_cast<int>(pBar->m_sizeDockedV.cx), cxMax);
        rc = kxdock::EdgeStrip(rcFree, nSide, nDepth);
        return;
    }
}

bool CExtControlBar::InternalDraggingState_t::CalcMarkerDropTarget(CPoint pt, bool& bForceFloat)
{
    // Only a window with a permanent CWnd object that is a CExtDynDockMarkerWnd counts, so a false
    // return lets CalcDropTarget continue with the other stages.
    CWnd* pUnder = CWnd::FromHandlePermanent(::WindowFromPoint(pt));
    if (pUnder == nullptr || !pUnder->IsKindOf(RUNTIME_CLASS(CExtDynDockMarkerWnd)))
        return false;
    const auto* pMarker = static_cast<CExtDynDockMarkerWnd*>(pUnder);
    if (!pMarker->IsDockingMarker())
        return false;
    const HWND hTarget = pMarker->GetTarget();
    if (hTarget != nullptr && !::IsWindow(hTarget))
    {
        // The marker refers to a window that no longer exists, so the drag falls back to a float.
        bForceFloat = true;
        return false;
    }
    m_eDropKind = pMarker->GetDropKind();
    CWnd* pTargetWnd = hTarget != nullptr ? CWnd::FromHandlePermanent(hTarget) : nullptr;
    if (pTargetWnd != nullptr && m_eDropKind >= DropMarkerBarTop && m_eDropKind <= DropMarkerBarCenter)
    {
        auto* pTarget =
            pTargetWnd->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pTargetWnd) : nullptr;
        // A bar marker needs a CExtControlBar target, and the centre marker also needs the dragged
        // bar to accept tabbing with it.
        if (pTarget == nullptr || (m_eDropKind == DropMarkerBarCenter && !m_pBar->CanDockAsTabWith(pTarget)))
        {
            m_eDropKind = DropFloat;
            bForceFloat = true;
            return false;
        }
        SetTarget(pTarget, false);
        if (CExtDynTabWnd* pTabs = m_eDropKind == DropMarkerBarCenter ? VisibleTabStrip(pTarget) : nullptr)
        {
            const CRect rcTabs = WindowRectOrEmpty(pTabs);
            m_eDropKind = DropMarkerTabbedCenter;
            // Dropping onto a visible tab strip picks the tab found 2 px inside the strip's left
            // edge, at its vertical middle.
            m_nTabIndex = pTabs->HitTestBar(CPoint(rcTabs.left + 2, rcTabs.CenterPoint().y));
        }
    }
    // Markers of the other kinds keep their kind with no target; a zero kind means no dock.
    return m_eDropKind != 0;
}
