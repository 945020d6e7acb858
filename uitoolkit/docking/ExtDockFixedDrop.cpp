// Where a dragged tool bar goes at each step of its drag: it is not dropped
// at the release like a pane but moves at once, along and between the rows
// of the frame's outer dock bars, onto another side, or floating.
#include "framework/win/DockContext.h"
#include "framework/win/FrameWnd.h"
#include "uitoolkit/core/ExtDockOuterRows.h"
#include "uitoolkit/docking/ExtControlBar.h"

#include <cstdlib>

namespace
{

// How far beyond a dock bar its zone reaches, and the tolerance around it.
const int kZoneDepth = 12;
// Half again the depth: MulDiv(12, 3, 2) gives 18 pixels, by which a point may lie outside a zone
// and still count as near it. A zone whose widened rectangle misses the point gets ZoneMissed and
// is passed over when a side is chosen.
const int kZoneTolerance = ::MulDiv(kZoneDepth, 3, 2);

// Bits kept in DockZone::nFlags. The second pass compares the whole value, so combinations of
// these bits matter, not just single bits.
enum : int
{
    ZoneCurrentSide = 0x1,
    ZoneVisible = 0x2,
    ZoneMissed = 0x4,
};

// One side of the frame: its dock bar ID, flags, screen rectangle, and its dock bar when the frame
// has one of the toolkit's kind (otherwise null).
struct DockZone
{
    UINT nID;
    int nFlags;
    CRect rc;
    CExtDockBar* pDockBar;
};

// Top and bottom dock bars lay their bars out horizontally; any other ID counts as vertical.
bool IsHorzDockBarId(UINT nID)
{
    return nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
}

// Subtracts ptBy. Callers use it to turn a cursor point into a bar's top-left by taking off the
// grab offset.
CPoint Offset(CPoint pt, CPoint ptBy)
{
    return CPoint(pt.x - ptBy.x, pt.y - ptBy.y);
}

CRect WindowRectOf(const CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
}

// Lays the bar's row out again as its panes share it: the row's first pane
// lays out the whole row. A row of fixed-size bars only has no pane sharing
// it; its dock bar alone places them.
void LayOutRowOf(CExtControlBar* pBar)
{
    CArray<CExtControlBar*, CExtControlBar*> arrPanes;
    pBar->CollectRowToolkitBars(arrPanes, true);
    for (INT_PTR i = 0; i < arrPanes.GetSize(); ++i)
        if (arrPanes[i]->IsVisible())
        {
            // The pane's docked layout mode comes from its own style.
            arrPanes[i]->CalcDynamicLayout(-1, CExtDockBar::LayoutModeFor(arrPanes[i]->m_dwStyle));
            // Stops after the first visible pane, since that one call places the whole row. Hidden
            // panes are skipped, and a row with no visible pane is left unchanged.
            return;
        }
}

} // namespace

void CExtControlBar::ApplyOuterPosition()
{
    // Acts only when the bar has an outer position record and sits in an outer dock bar. In that
    // case it goes first in its row's order.
    if (GetOuterPosition() != nullptr && m_pDockBar != nullptr && m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar)))
        static_cast<CExtDockOuterBar*>(m_pDockBar)->MakeBarFirstInRowOrder(this);
}

// Returns true when a dock bar took the bar at this step, and false when it floated or the frame
// is missing. m_rect is emptied at every call.
bool CExtControlBar::InternalDraggingState_t::CalcFixedBarDropTarget(CPoint ptScreen, bool bForceFloat)
{
    ::SetRectEmpty(&m_rect);
    // GetKeyState is negative while Ctrl is down, so holding Ctrl floats the bar at once, before
    // any zone is looked at.
    if (bForceFloat || ::GetKeyState(VK_CONTROL) < 0)
    {
        FloatFixedBarAt(ptScreen);
        return false;
    }
    CFrameWnd* pFrame = m_pBar->GetDockingFrame();
    // Without a docking frame the bar is left where it is.
    if (pFrame == nullptr)
        return false;
    // The frame's rectangle takes in its double border on every side.
    CRect rcFrame = WindowRectOf(pFrame);
    rcFrame.InflateRect(2, 2);
    // Outside the widened frame no zone can apply, so the bar floats.
    if (!rcFrame.PtInRect(ptScreen))
    {
        FloatFixedBarAt(ptScreen);
        return false;
    }

    // The order top, bottom, left, right matters: the side zones below take their extent from
    // indices 0 and 1.
    DockZone zones[4] = {{AFX_IDW_DOCKBAR_TOP, 0, {}, nullptr},
                         {AFX_IDW_DOCKBAR_BOTTOM, 0, {}, nullptr},
                         {AFX_IDW_DOCKBAR_LEFT, 0, {}, nullptr},
                         {AFX_IDW_DOCKBAR_RIGHT, 0, {}, nullptr}};
    // A floating bar gets 0, which matches none of the four dock bar IDs, so no side starts out as
    // the current one.
    const UINT nCurrentID = m_pBar->IsFloating() ? 0 : m_pBar->GetDockBarCtrlId();
    for (DockZone& zone : zones)
    {
        CControlBar* pDockBar = pFrame->GetControlBar(zone.nID);
        if (pDockBar != nullptr && pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
            zone.pDockBar = static_cast<CExtDockBar*>(pDockBar);
        if (zone.nID == nCurrentID)
            zone.nFlags |= ZoneCurrentSide;
        if (zone.pDockBar != nullptr && zone.pDockBar->IsWindowVisible())
        {
            zone.nFlags |= ZoneVisible;
            zone.rc = WindowRectOf(zone.pDockBar);
        }
        else
        {
            // A hidden dock bar still takes bars along the frame's edge.
            zone.rc = rcFrame;
            // Collapses the frame's rectangle to a line on the side's own edge.
            switch (zone.nID)
            {
            case AFX_IDW_DOCKBAR_TOP: zone.rc.bottom = zone.rc.top; break;
            case AFX_IDW_DOCKBAR_BOTTOM: zone.rc.top = zone.rc.bottom; break;
            case AFX_IDW_DOCKBAR_LEFT: zone.rc.right = zone.rc.left; break;
            default: zone.rc.left = zone.rc.right; break;
            }
        }
        // Each zone runs out to the frame's edge and kZoneDepth pixels into the frame. For a
        // hidden bottom dock bar in a window whose bottom is B, the widened frame ends at B+2, so
        // the zone spans B-10 to B+2. With the tolerance it reaches B-28.
        switch (zone.nID)
        {
        case AFX_IDW_DOCKBAR_TOP:
            zone.rc.top = rcFrame.top;
            zone.rc.bottom += kZoneDepth;
            break;
        case AFX_IDW_DOCKBAR_BOTTOM:
            zone.rc.top -= kZoneDepth;
            zone.rc.bottom = rcFrame.bottom;
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            zone.rc.left = rcFrame.left;
            zone.rc.right += kZoneDepth;
            break;
        default:
            zone.rc.left -= kZoneDepth;
            zone.rc.right = rcFrame.right;
            break;
        }
    }
    // The side zones run between the top and bottom dock bars.
    for (int i = 2; i < 4; ++i)
    {
        // Taking the depth back off the top zone's bottom lands on the top dock bar's own lower
        // edge, or on the frame's top when that bar is hidden. The bottom edge of the side zones
        // is found the same way.
        zones[i].rc.top = zones[0].rc.bottom - kZoneDepth;
        zones[i].rc.bottom = zones[1].rc.top + kZoneDepth;
    }
    for (DockZone& zone : zones)
    {
        CRect rcTolerant = zone.rc;
        rcTolerant.InflateRect(kZoneTolerance, kZoneTolerance);
        if (!rcTolerant.PtInRect(ptScreen))
            zone.nFlags |= ZoneMissed;
    }

    // The side the bar is docked on is tried first, but only when the point lies in its exact
    // zone. Otherwise its flag is cleared so it can compete like any other side. If the try fails,
    // the flag stays set and the second pass skips that side.
    for (DockZone& zone : zones)
    {
        if ((zone.nFlags & ZoneCurrentSide) == 0)
            continue;
        if (!zone.rc.PtInRect(ptScreen))
            zone.nFlags &= ~ZoneCurrentSide;
        else if (zone.pDockBar != nullptr && TryDockFixedBar(ptScreen, zone.pDockBar))
            return true;
    }
    // Visible dock bars are tried before hidden ones, each in the zones' order. Any zone still
    // flagged ZoneMissed or ZoneCurrentSide never matches.
    for (int nWanted : {static_cast<int>(ZoneVisible), 0})
        for (DockZone& zone : zones)
            if (zone.nFlags == nWanted && zone.pDockBar != nullptr && TryDockFixedBar(ptScreen, zone.pDockBar))
                return true;
    // No side took the bar.
    FloatFixedBarAt(ptScreen);
    return false;
}

// Returns false only when the bar and dock bar share no alignment bit or the dock bar is not an
// outer one. Every other path below ends by returning true.
bool CExtControlBar::InternalDraggingState_t::TryDockFixedBar(CPoint ptScreen, CExtDockBar* pDockBar)
{
    // The shift stays 0 unless moveInRow actually moves the bar along its row.
    g_DragStateShown.m_nShift = 0;
    CExtControlBar* pBar = m_pBar;
    if ((pBar->m_dwDockStyle & pDockBar->m_dwStyle & CBRS_ALIGN_ANY) == 0 ||
        !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockOuterBar)))
        return false;
    auto* pOuter = static_cast<CExtDockOuterBar*>(pDockBar);
    const UINT nID = static_cast<UINT>(pDockBar->GetDlgCtrlID());
    const bool bHorz = IsHorzDockBarId(nID);
    const CPoint ptGrab = bHorz ? pBar->m_ptGrabDockedH : pBar->m_ptGrabDockedV;
    CFrameWnd* pDockSite = pBar->m_pDockSite;

    // Moving to another dock bar places the bar so its grab point stays under the cursor, at its
    // fixed size for that orientation.
    if (pBar->m_pDockBar != pDockBar)
    {
        const CSize size = pBar->CalcFixedLayout(FALSE, bHorz);
        const CRect rc(Offset(ptScreen, ptGrab), size);
        pBar->ResetOuterPosition();
        pDockBar->DockControlBar(pBar, &rc, true);
        // A deferring bar that joins a shared row has the row laid out now, before the frame's own
        // layout runs.
        if (pBar->DefersWindowUpdate() && !pBar->IsAloneInRow(false, false))
            LayOutRowOf(pBar);
        pBar->ApplyOuterPosition();
        pDockSite->RecalcLayout(TRUE);
        return true;
    }

    // Slides the bar along its row by the distance between where the grab offset puts it and where
    // it is. For example, cursor x 110 with grab x 10 gives 100; a bar whose left is 90 moves by
    // 10.
    auto moveInRow = [&]()
    {
        CPoint ptWanted = Offset(ptScreen, ptGrab);
        pOuter->ScreenToClient(&ptWanted);
        CRect rcBar = WindowRectOf(pBar);
        pOuter->ScreenToClient(&rcBar);
        const int nDelta = bHorz ? ptWanted.x - rcBar.left : ptWanted.y - rcBar.top;
        // MoveBarInRow runs with the query flag off and the layout rectangle set to the dock bar's
        // window size at the origin. Both are put back afterwards.
        const BOOL bSavedQuery = pOuter->m_bLayoutQuery;
        const CRect rcSavedLayout = pOuter->m_rectLayout;
        pOuter->m_bLayoutQuery = FALSE;
        CRect rcLayout = WindowRectOf(pOuter);
        rcLayout.OffsetRect(-rcLayout.TopLeft());
        pOuter->m_rectLayout = rcLayout;
        if (pBar->IsFixedMode())
        {
            if (OuterPositionData_t* pPos = pBar->GetOuterPosition())
            {
                CRect rcClient;
                pOuter->GetClientRect(&rcClient);
                // The record's own place decides: one that no longer fits
                // the dock bar starts again from where the bar is.
                const CRect rcStored(pPos->m_rcBar);
                // A stored place is dropped when bit 0 of m_dwExtra is set. In a horizontal dock
                // bar it is also dropped when its own rectangle is as wide or as high as the
                // client area. This does not apply to a bar that fills its whole row.
                if (!pPos->IsEmpty() && !pBar->OccupiesWholeRow() &&
                    ((pPos->m_dwExtra & 1) != 0 ||
                     (bHorz && (rcStored.Width() >= rcClient.Width() || rcStored.Height() >= rcClient.Height()))))
                    pPos->Reset();
                // An empty record, whether new or just reset, is seeded from the bar's current
                // client-relative rectangle, and the bar goes first in row order.
                if (pPos->IsEmpty())
                {
                    pPos->m_rcBar = rcBar;
                    pPos->m_nExtentH = rcBar.Width();
                    pPos->m_nExtentV = rcBar.Height();
                    pOuter->MakeBarFirstInRowOrder(pBar);
                }
            }
        }
        const CRect rcBefore = WindowRectOf(pBar);
        pOuter->MoveBarInRow(pBar, nDelta, nullptr);
        pOuter->m_bLayoutQuery = bSavedQuery;
        pOuter->m_rectLayout = rcSavedLayout;
        // The shift records a real move only: 1 along a horizontal row, 2 along a vertical one.
        if (WindowRectOf(pBar) != rcBefore)
            g_DragStateShown.m_nShift = bHorz ? 1 : 2;
        CExtPaintManager::DispatchPendingPaint(true, true, true);
        return true;
    };

    CArray<CControlBar*, CControlBar*> arrRow;
    CRect rcRow;
    bool bRowFull = false;
    pBar->CollectRowBars(arrRow, &rcRow, nullptr, nullptr, &bRowFull);
    CRect rcAcross = rcRow;
    // The row's band is widened by 1 pixel across it, then narrowed by 2 on its top or left edge
    // for top and left dock bars, otherwise on its bottom or right. For a top-dock row from y 40
    // to 66, y 42 through 66 slides the bar, and y 41 leaves the row.
    bHorz ? rcAcross.InflateRect(0, 1) : rcAcross.InflateRect(1, 0);
    int nLow = bHorz ? rcAcross.top : rcAcross.left;
    int nHigh = bHorz ? rcAcross.bottom : rcAcross.right;
    if (nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_LEFT)
        nLow += 2;
    else
        nHigh -= 2;
    const int c = bHorz ? ptScreen.y : ptScreen.x;
    if (c > nLow && c < nHigh)
        return moveInRow();
    // Past the high edge the direction is 1; at or past the low edge it is -1.
    const int nDirection = c > nLow ? 1 : -1;

    // A bar sharing its row gets a new row of its own on the cursor's side.
    if (arrRow.GetSize() > 1)
    {
        pBar->ResetOuterPosition();
        pOuter->DockControlBarInNewRow(pBar, pBar, nDirection < 0);
        pBar->ApplyOuterPosition();
        pBar->ApplyOuterPosition();
        ReflowOuterDockBar(pDockSite, pOuter);
        return true;
    }

    CArray<CControlBar*, CControlBar*> arrAdjacent;
    CRect rcAdjacent;
    bool bAdjacentFull = false;
    pBar->CollectAdjacentRow(nDirection > 0, arrAdjacent, &rcAdjacent, nullptr, nullptr, &bAdjacentFull);
    CRect rcDockClient;
    pOuter->GetClientRect(&rcDockClient);
    // When the adjacent row looks full but the bar's own row does not, this recounts with fixed
    // bars shrunk to their minimal lengths plus their borders. A sum below the dock bar's client
    // length means there is room after all.
    if (bAdjacentFull && !bRowFull && arrAdjacent.GetSize() > 0)
    {
        // Shrunk to their minimal lengths the bars may still leave room.
        int nSum = bHorz ? pBar->GetMinimalSize().cx : pBar->GetMinimalSize().cy;
        for (INT_PTR i = 0; i < arrAdjacent.GetSize(); ++i)
        {
            CControlBar* pOther = arrAdjacent[i];
            CRect rcWindow = WindowRectOf(pOther);
            CRect rcClient;
            pOther->GetClientRect(&rcClient);
            auto* pExtOther =
                pOther->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pOther) : nullptr;
            if (pExtOther != nullptr && pExtOther->IsFixedMode() && !pExtOther->OccupiesWholeRow())
                nSum += bHorz ? pExtOther->GetMinimalSize().cx + rcWindow.Width() - rcClient.Width()
                              : pExtOther->GetMinimalSize().cy + rcWindow.Height() - rcClient.Height();
            else
                nSum += bHorz ? rcWindow.Width() : rcWindow.Height();
        }
        if (nSum < (bHorz ? rcDockClient.Width() : rcDockClient.Height()))
            bAdjacentFull = false;
    }

    // With no adjacent row the bar just slides. If the cursor lies in the adjacent row stretched
    // to the dock bar's full length and shifted by the gap between the two rows' far edges, it
    // also slides. Otherwise the two rows trade places.
    auto swapTest = [&](bool bApplyFirst)
    {
        if (arrAdjacent.GetSize() == 0)
            return moveInRow();
        CRect rcStretched = rcAdjacent;
        const CRect rcDock = WindowRectOf(pOuter);
        if (bHorz)
        {
            rcStretched.left = rcDock.left;
            rcStretched.right = rcDock.right;
            rcStretched.OffsetRect(0, std::abs(rcRow.bottom - rcAdjacent.bottom));
        }
        else
        {
            rcStretched.top = rcDock.top;
            rcStretched.bottom = rcDock.bottom;
            rcStretched.OffsetRect(std::abs(rcRow.right - rcAdjacent.right), 0);
        }
        if (rcStretched.PtInRect(ptScreen))
            return moveInRow();
        if (bApplyFirst)
            pBar->ApplyOuterPosition();
        SwapBarRows(arrAdjacent[0], arrRow[0]);
        ReflowOuterDockBar(pDockSite, pOuter);
        return true;
    };
    // A deferring bar alone in its row, a full own row or a full adjacent row never joins the
    // adjacent row; it swaps instead.
    if ((pBar->DefersWindowUpdate() && pBar->IsAloneInRow(false, false)) || bRowFull || bAdjacentFull)
        return swapTest(false);
    if (arrAdjacent.GetSize() == 0)
        return moveInRow();
    CPoint ptWanted = Offset(ptScreen, ptGrab);
    pOuter->ScreenToClient(&ptWanted);
    CRect rcBar = WindowRectOf(pBar);
    pOuter->ScreenToClient(&rcBar);
    // The bar tries to join the adjacent row at its along-row offset; if that fails, the rows
    // swap.
    if (pOuter->InsertBarIntoRow(pBar, arrAdjacent, bHorz ? ptWanted.x - rcBar.left : ptWanted.y - rcBar.top))
    {
        pBar->ApplyOuterPosition();
        ReflowOuterDockBar(pDockSite, pOuter);
        return true;
    }
    return swapTest(true);
}

void CExtControlBar::InternalDraggingState_t::FloatFixedBarAt(CPoint ptScreen)
{
    g_DragStateShown.m_nShift = 0;
    CExtControlBar* pBar = m_pBar;
    const CRect rcCaption = pBar->GetCaptionRect();
    // The float point sits one caption thickness left of and half of it above the cursor. A 14 by
    // 100 caption gives 14 and 7.
    const int m = std::min(rcCaption.Width(), rcCaption.Height());
    const CPoint ptFloat(ptScreen.x - m, ptScreen.y - m / 2);
    const HWND hWnd = pBar->m_hWnd;
    // An already floating bar moves its mini frame, keeping its size, by the floating grab offset.
    // A docked bar is floated at the point with top alignment.
    if (pBar->IsFloating())
    {
        CFrameWnd* pMiniFrame = pBar->GetParentFrame();
        const CRect rcFrame = WindowRectOf(pMiniFrame);
        const CPoint ptTopLeft = Offset(ptFloat, pBar->m_ptGrabFloating);
        pMiniFrame->MoveWindow(ptTopLeft.x, ptTopLeft.y, rcFrame.Width(), rcFrame.Height(), TRUE);
        if (!pBar->DefersWindowUpdate())
            pMiniFrame->BringWindowToTop();
        pMiniFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
        if (pBar->m_pDockContext != nullptr)
            pBar->m_pDockContext->m_ptMRUFloatPos = ptTopLeft;
    }
    else
    {
        pBar->m_ptFloatPos = ptFloat;
        if (CExtMouseCaptureSink::GetCapture() != hWnd)
            static_cast<CExtMouseCaptureSink*>(pBar)->SetCapture(hWnd);
        pBar->FloatAt(ptFloat.x, ptFloat.y, CBRS_ALIGN_TOP);
        if (pBar->m_pDockContext != nullptr)
            pBar->m_pDockContext->m_ptMRUFloatPos = pBar->m_ptFloatPos;
    }
    // Capture is checked again after the move or float, provided the bar's window still exists.
    if (::IsWindow(hWnd) && CExtMouseCaptureSink::GetCapture() != hWnd)
        static_cast<CExtMouseCaptureSink*>(pBar)->SetCapture(hWnd);
}

void CExtControlBar::InternalDraggingState_t::ReflowOuterDockBar(CFrameWnd* pFrame, CDockBar* pDockBar)
{
    pDockBar->Invalidate();
    if (!pDockBar->IsWindowVisible())
    {
        pFrame->RecalcLayout(TRUE);
        return;
    }
    const bool bHorz = IsHorzDockBarId(static_cast<UINT>(pDockBar->GetDlgCtrlID()));
    const BOOL bSavedQuery = pDockBar->m_bLayoutQuery;
    const CRect rcSavedLayout = pDockBar->m_rectLayout;
    CRect rcWindow = WindowRectOf(pDockBar);
    CRect rcLayout = rcWindow;
    rcLayout.OffsetRect(-rcLayout.TopLeft());
    pDockBar->m_rectLayout = rcLayout;
    // First a query at the dock bar's own window size. If the depth across the rows is unchanged,
    // the rows are laid out in place. If it changed, the frame lays everything out again after the
    // saved state is restored.
    pDockBar->m_bLayoutQuery = TRUE;
    const CSize size = pDockBar->CalcFixedLayout(FALSE, bHorz);
    const bool bSameDepth = bHorz ? size.cy == rcWindow.Height() : size.cx == rcWindow.Width();
    if (bSameDepth)
    {
        // Only the rows change: lay them out without the frame.
        pDockBar->m_bLayoutQuery = FALSE;
        pDockBar->CalcFixedLayout(FALSE, bHorz);
    }
    pDockBar->m_bLayoutQuery = bSavedQuery;
    pDockBar->m_rectLayout = rcSavedLayout;
    if (!bSameDepth)
        pFrame->RecalcLayout(TRUE);
    CExtPaintManager::DispatchPendingPaint(true, true, true);
}

void CExtControlBar::InternalDraggingState_t::SwapBarRows(CControlBar* pBarA, CControlBar* pBarB)
{
    CDockBar* pDockBar = pBarA->m_pDockBar;
    // Rows are swapped only within one dock bar.
    if (pDockBar == nullptr || pDockBar != pBarB->m_pDockBar)
        return;
    pDockBar->Invalidate();
    pBarA->Invalidate();
    pBarB->Invalidate();
    const int nPosA = kxdock::FindEntry(pDockBar->m_arrBars, pBarA);
    const int nPosB = kxdock::FindEntry(pDockBar->m_arrBars, pBarB);
    // A found position of 0 or less for either bar leaves the rows as they are.
    if (nPosA > 0 && nPosB > 0)
        kxdock::SwapRowsOf(pDockBar->m_arrBars, nPosA, nPosB);
}
