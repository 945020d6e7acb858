// Moving a pane between places: applying a drop, docking beside another
// pane (which builds a container), docking at a frame edge or in a circle,
// floating in a floating frame and toggling between docked and floating.
#include "framework/core/CException.h"
#include "framework/win/DockContext.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

namespace
{

// The drop kinds name the sides in this order.
const UINT kSideIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

// Returns true only while the handle is still a window mapped to the same object. Handles taken
// before a move let later steps skip any window the move destroyed.
bool IsLive(HWND hWnd, const CWnd* pWnd)
{
    return hWnd != nullptr && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == pWnd;
}

// A frame the bar left: a floating frame lays itself out at once, another
// one at idle time.
void RecalcLeftFrame(HWND hFrame, CFrameWnd* pFrame)
{
    if (!IsLive(hFrame, pFrame))
        return;
    if (pFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
        pFrame->RecalcLayout();
    else
        pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
}

CExtDockBar* SideDockBar(CFrameWnd* pFrame, UINT nDockBarId)
{
    // Returns null when there is no frame, no bar with that ID, or a bar that is not a toolkit
    // dock bar.
    CControlBar* pBar = pFrame != nullptr ? pFrame->GetControlBar(nDockBarId) : nullptr;
    return pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ? static_cast<CExtDockBar*>(pBar) : nullptr;
}

// Takes the bar out of the dock bar it leaves for a container. A docked
// toolkit dock bar is returned: it dissolves the containers left with one
// pane once the new container holds its panes, since it may hold the new
// container itself, still empty until then.
CExtDockBar* LeaveForContainer(CControlBar* pBar)
{
    CDockBar* pOld = pBar->m_pDockBar;
    if (pOld == nullptr)
        return nullptr;
    // A floating or plain dock bar is left through the base class. The null result tells the
    // caller there is nothing to collapse.
    if (pOld->IsKindOf(RUNTIME_CLASS(CExtDockBar)) && !pOld->m_bFloating)
    {
        auto* pOldExt = static_cast<CExtDockBar*>(pOld);
        pOldExt->RemoveControlBar(pBar, -1, 0, true);
        return pOldExt;
    }
    pOld->CDockBar::RemoveControlBar(pBar, -1, 0);
    return nullptr;
}

} // namespace

UINT CExtControlBar::GetDockCircleNumber() const
{
    // Returns zero when the bar is not docked in a toolkit dock bar.
    return m_pDockBar != nullptr && m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar))
               ? static_cast<CExtDockBar*>(m_pDockBar)->GetCircleNo()
               : 0;
}

// ---- applying a drop ----

bool CExtControlBar::ApplyDrop(const InternalDraggingState_t& state, bool bFinal)
{
    // Highlights are hidden first on every call, including live steps, which set one again in the
    // default branch.
    CExtDynDockMarkerWnd::HideAllHighlights(true);
    CExtControlBar* pBar = state.m_pBar != nullptr ? state.m_pBar : this;
    // An empty state or a fixed-style bar applies nothing.
    if (state.m_bEmpty || pBar->IsFixedDockStyle())
        return false;
    CFrameWnd* pDockSite = pBar->GetDockingFrame();
    CFrameWnd* pOldFrame = pBar->GetParentFrame();
    // The old frame's handle is taken now, because docking can destroy that frame.
    const HWND hOldFrame = pOldFrame != nullptr ? pOldFrame->m_hWnd : nullptr;
    CExtControlBar* pTarget = state.m_pTarget;
    // Whether the bar was docked before the drop decides, further down, whether the site is laid
    // out again.
    const bool bHadDockBar = pBar->m_pDockBar != nullptr;
    int nKind = state.m_eDropKind;
    if (bFinal)
    {
        // Frame and pane marker kinds pick their side through (nKind - DropMarkerFrameTop) % 4
        // into kSideIds, so each group must list top, bottom, left and right in that order. Pane
        // markers dock inner, in a circle from CreateNewCircle.
        if (nKind >= DropMarkerFrameTop && nKind <= DropMarkerPaneRight)
            return pBar->DockAtFrameEdge(kSideIds[(nKind - DropMarkerFrameTop) % 4], nKind >= DropMarkerPaneTop,
                                         nullptr, true);
        // Bar side markers become the matching beside kinds by a fixed offset, and the centre
        // marker tabs the bar into the target.
        if (nKind >= DropMarkerBarTop && nKind <= DropMarkerBarRight)
            nKind += DropBesideTop - DropMarkerBarTop;
        else if (nKind == DropMarkerBarCenter)
            return pTarget != nullptr && pTarget->TabInto(pBar, 0, nullptr, true);
    }
    // Every kind handled from here on needs the dock site.
    if (pDockSite == nullptr)
        return false;
    switch (nKind)
    {
    case DropFloat:
    {
        if (pBar->m_pDockBar != nullptr && !pBar->m_pDockBar->m_bFloating)
        {
            // The row keeps its length: a neighbour takes the bar's share.
            CExtControlBar* pNeighbour = pBar->GetVisibleRowNeighbour(true);
            // The neighbour found with true is tried first, then the other one.
            if (pNeighbour == nullptr)
                pNeighbour = pBar->GetVisibleRowNeighbour(false);
            if (pNeighbour != nullptr)
            {
                CRect rcBar;
                pBar->GetWindowRect(&rcBar);
                // The neighbour grows by the bar's width in a horizontal row, or by its height in
                // a vertical one.
                if (pBar->IsDockedHorizontally())
                    pNeighbour->m_sizeDockedH.cx += rcBar.Width();
                else
                    pNeighbour->m_sizeDockedV.cy += rcBar.Height();
            }
        }
        CRect rcFrame;
        pDockSite->GetWindowRect(&rcFrame);
        // The float point is the dropped rect's corner relative to the dock site's window, and it
        // is also kept as the last float position.
        const CPoint pt(state.m_rect.left - rcFrame.left, state.m_rect.top - rcFrame.top);
        if (!pBar->FloatAt(pt.x, pt.y, CBRS_ALIGN_TOP))
            return false;
        if (pBar->m_pDockContext != nullptr)
            pBar->m_pDockContext->m_ptMRUFloatPos = pt;
        if (pBar->IsMarkerDockingStyle())
        {
            // the frame lays itself out later; the edge strips follow now
            CExtDynAutoHideArea* pAreas[4] = {};
            CExtDynAutoHideArea::GetFrameAreas(pDockSite, &pAreas[0], &pAreas[1], &pAreas[2], &pAreas[3]);
            for (CExtDynAutoHideArea* pArea : pAreas)
                if (pArea != nullptr)
                    pArea->UpdateTabWnd(true);
        }
        else
            pDockSite->RecalcLayout();
        return true;
    }
    case DropBesideTop:
    case DropBesideBottom:
    case DropBesideLeft:
    case DropBesideRight:
        // Beside kinds index kSideIds by their offset from DropBesideTop.
        return pTarget != nullptr && pBar->DockBesideHalf(pTarget, kSideIds[nKind - DropBesideTop], true);
    case DropInnerTop:
    case DropInnerBottom:
    case DropInnerLeft:
    case DropInnerRight:
    case DropOuterTop:
    case DropOuterBottom:
    case DropOuterLeft:
    case DropOuterRight:
    {
        // Inner and outer kinds share the side index through the same modulo; kinds up to
        // DropInnerRight are inner.
        const int nSide = (nKind - DropInnerTop) % 4;
        CExtDockBar* pDockBar = SideDockBar(pDockSite, kSideIds[nSide]);
        if (pDockBar == nullptr)
            return false;
        if (nKind <= DropInnerRight)
        {
            // An inner drop keeps the dropped rect's thickness: its height for top and bottom, its
            // width for left and right.
            if (nSide < 2)
                pBar->m_sizeDockedH.cy = state.m_rect.bottom - state.m_rect.top;
            else
                pBar->m_sizeDockedV.cx = state.m_rect.right - state.m_rect.left;
            // A positive circle in the state selects that circle's dock bar, while zero keeps the
            // side's own dock bar.
            if (state.m_nCircle > 0)
                pDockBar = pDockBar->GetCircleDockBar(state.m_nCircle);
            pDockBar->DockControlBarAtEdge(pBar, true);
        }
        else
        {
            // An outer drop docks in circle 1. For left and right only, InsertCircleInFrame is
            // called with 1 first.
            if (nSide >= 2)
                CExtDockBar::InsertCircleInFrame(pDockSite, 1);
            pDockBar->GetCircleDockBar(1)->DockControlBarAtEdge(pBar, false);
        }
        // The site is laid out now only if the bar was docked before the drop.
        if (bHadDockBar)
            pDockSite->RecalcLayout();
        // A frame the bar left is laid out too, unless that frame is the site itself.
        if (pOldFrame != pDockSite)
            RecalcLeftFrame(hOldFrame, pOldFrame);
        // A frame change with no move or size makes the bar recompute its non-client area.
        if (::IsWindow(pBar->m_hWnd))
            pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return true;
    }
    // DropStay leaves the bar in place and asks for a delayed layout.
    case DropStay: pDockSite->DelayRecalcLayout(); return true;
    case DropTabCaption:
    case DropTabCaptionTabbed:
    case DropTabStrip:
    case DropMarkerTabbedCenter:
        // Kinds at or above DropTabStrip pass the state's tab index. The others pass -1, which
        // selects the last tab.
        return pTarget != nullptr &&
               pTarget->TabInto(pBar, nKind >= DropTabStrip ? state.m_nTabIndex : -1, nullptr, true);
    default:
        // Marker kinds reach this branch only on live steps, because a final drop already returned
        // or translated them above.
        if (nKind >= DropMarkerFrameTop && nKind <= DropMarkerBarCenter)
        {
            // A live step of marker docking only shows where the pane would go.
            CExtDynDockMarkerWnd::HighlightMarkerUnderCursor(nKind);
            return true;
        }
        return false;
    }
}

// ---- docking beside a pane ----

BOOL CExtControlBar::InsertBarBeside(CExtControlBar* pBar, UINT nDockBarId, int nPercent)
{
    // Puts this bar and pBar into a new container that takes this bar's place in its dock bar.
    // nDockBarId names the side of this bar that pBar goes to, and pBar gets nPercent of this
    // bar's length across that side.
    CDockBar* pDockBar = m_pDockBar;
    if (pDockBar == nullptr || m_pDockSite == nullptr || pBar == nullptr || pBar == this)
        return FALSE;
    // An entry index of zero or below fails.
    const int nPos = pDockBar->FindBar(this);
    if (nPos <= 0)
        return FALSE;
    CRect rc;
    GetWindowRect(&rc);
    // The container takes this rect, in the dock bar's client coordinates.
    pDockBar->ScreenToClient(&rc);

    CExtDynControlBar* pContainer = nullptr;
    // The dock site may supply the container through g_nMsgCreateDynBar; otherwise a default
    // container is made.
    m_pDockSite->SendMessage(g_nMsgCreateDynBar, reinterpret_cast<WPARAM>(&pContainer));
    if (pContainer == nullptr)
        pContainer = new CExtDynControlBar;
    pContainer->m_sizeDockedH = m_sizeDockedH;
    pContainer->m_sizeDockedV = m_sizeDockedV;
    // Top and bottom stack the panes vertically. The container is then created with the left dock
    // bar ID, and with the top ID otherwise.
    const bool bStacked = nDockBarId == AFX_IDW_DOCKBAR_TOP || nDockBarId == AFX_IDW_DOCKBAR_BOTTOM;
    // The container keeps this bar's alignment, drops the floating and gripper styles, and adds
    // borders and tooltips.
    const DWORD dwStyle = ((GetStyle() | (m_dwStyle & CBRS_ALIGN_ANY)) & ~(CBRS_FLOATING | CBRS_GRIPPER)) |
                          CBRS_BORDER_ANY | CBRS_TOOLTIPS;
    // A container whose window cannot be made has deleted itself.
    if (!pContainer->Create("", m_pDockSite, bStacked ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_TOP, dwStyle))
        return FALSE;

    pContainer->m_pDockSite = m_pDockSite;
    pContainer->m_pDockBar = pDockBar;
    pContainer->EnableDocking(CBRS_ALIGN_ANY);
    // The container takes this bar's slot, so the row order does not change.
    pDockBar->m_arrBars[nPos] = pContainer;
    CExtDockDynBar* pNested = pContainer->m_pNestedDockBar;
    pNested->m_bFloating = FALSE;
    // In a floating dock bar only the container is marked floating; its nested dock bar never is.
    if (pDockBar->m_bFloating)
        pContainer->SetBarStyle(pContainer->m_dwStyle | CBRS_FLOATING);
    pNested->m_dwStyle &= ~CBRS_FLOATING;

    // Size handling stays off for all three bars while windows are reparented and sized, and it is
    // turned back on once the sizes are set below.
    m_bNoSizeHandling = pBar->m_bNoSizeHandling = pContainer->m_bNoSizeHandling = true;
    pContainer->SetParent(pDockBar);
    SetParent(pNested);
    pBar->SetParent(pNested);
    // pBar leaves its old dock bar only after its window has moved into the nested bar.
    CExtDockBar* pOldDockBar = LeaveForContainer(pBar);
    const HWND hOldDockBar = pOldDockBar != nullptr ? pOldDockBar->m_hWnd : nullptr;

    // The nested array holds null, first pane, second pane, null. Top and left put pBar first.
    const bool bInsertedFirst = nDockBarId == AFX_IDW_DOCKBAR_TOP || nDockBarId == AFX_IDW_DOCKBAR_LEFT;
    pNested->m_arrBars.RemoveAll();
    pNested->m_arrBars.Add(nullptr);
    pNested->m_arrBars.Add(bInsertedFirst ? static_cast<void*>(pBar) : static_cast<void*>(this));
    pNested->m_arrBars.Add(bInsertedFirst ? static_cast<void*>(this) : static_cast<void*>(pBar));
    pNested->m_arrBars.Add(nullptr);
    // The panes keep the alignment they had: it is what their captured
    // state records and what they return to when they leave the container.
    for (CExtControlBar* pPane : {pBar, static_cast<CExtControlBar*>(this)})
    {
        pPane->m_pDockBar = pNested;
        pPane->SetBarStyle(pPane->m_dwStyle & ~CBRS_FLOATING);
    }
    if (IsLive(hOldDockBar, pOldDockBar))
        pOldDockBar->CollapseNestedContainers();

    // The inserted pane takes nPercent of the target's place.
    const int cx = rc.Width(), cy = rc.Height();
    CRect rcBar(0, 0, cx, cy), rcTarget(0, 0, cx, cy);
    if (bStacked)
    {
        // Example: height 300 and nPercent 30 give nBar 90. For top, pBar gets 0..90 and this bar
        // gets 90..300; for bottom, pBar gets 210..300 and this bar gets 0..210.
        const int nBar = ::MulDiv(cy, nPercent, 100);
        if (nDockBarId == AFX_IDW_DOCKBAR_TOP)
            rcBar.bottom = rcTarget.top = nBar;
        else
            rcBar.top = rcTarget.bottom = cy - nBar;
    }
    else
    {
        const int nBar = ::MulDiv(cx, nPercent, 100);
        if (nDockBarId == AFX_IDW_DOCKBAR_LEFT)
            rcBar.right = rcTarget.left = nBar;
        else
            rcBar.left = rcTarget.right = cx - nBar;
    }
    for (auto [pPane, pRect] : {std::pair{pBar, &rcBar}, std::pair{static_cast<CExtControlBar*>(this), &rcTarget}})
    {
        // Each pane's horizontal and vertical docked sizes both become the size of its part of the
        // container.
        pPane->m_sizeDockedH = pPane->m_sizeDockedV = pRect->Size();
        pPane->SetWindowPos(nullptr, pRect->left, pRect->top, pRect->Width(), pRect->Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    pContainer->m_sizeFloated = rc.Size();
    pContainer->SetWindowPos(nullptr, rc.left, rc.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    m_bNoSizeHandling = pBar->m_bNoSizeHandling = pContainer->m_bNoSizeHandling = false;

    // With the container in place, emptied circles are removed and the frame lays out. Only then
    // does the container lay out its panes and caption buttons.
    CExtDockBar::RemoveEmptyCirclesInFrame(m_pDockSite);
    if (CFrameWnd* pParentFrame = pContainer->GetParentFrame())
        pParentFrame->RecalcLayout();
    pContainer->RepositionChild(-1, -1, true);
    pContainer->CreateNcButtons();
    pContainer->LayoutNcButtons();
    pNested->UpdateNestedLayout();
    UpdateOleControlContainerFlags(m_pDockSite);
    return TRUE;
}

// Docks this bar on the nDockBarId side of pTarget, taking nPercent of it, and lays out every
// frame involved. The last argument is not used.
bool CExtControlBar::DockBeside(int nPercent, CExtControlBar* pTarget, UINT nDockBarId, bool)
{
    if (pTarget == nullptr || pTarget == this)
        return false;
    CFrameWnd* pOldFrame = GetParentFrame();
    // When this bar is being dragged out of a toolkit floating frame and the effective docking
    // style is 1, that frame is hidden first.
    if (pOldFrame != nullptr && pOldFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)) && GetDraggedBar() == this &&
        GetEffectiveDockingStyle() == 1)
        pOldFrame->ShowWindow(SW_HIDE);
    // A page stays in its tabbed container: the bar goes beside the container.
    if (CExtDynTabControlBar* pTabbed = pTarget->GetTabbedContainer())
        pTarget = pTabbed;
    // The redirect can land on this bar itself, when this bar is the container.
    if (pTarget == this)
        return false;
    // The old frame is kept only when it differs from the target's site, so the same frame is not
    // laid out twice.
    const HWND hOldFrame =
        pOldFrame != nullptr && pOldFrame != pTarget->m_pDockSite ? pOldFrame->m_hWnd : static_cast<HWND>(nullptr);
    // The handle and site are taken before the insertion, which can destroy windows.
    const HWND hTarget = pTarget->m_hWnd;
    CFrameWnd* pDockSite = pTarget->m_pDockSite;
    if (!pTarget->InsertBarBeside(this, nDockBarId, nPercent))
        return false;
    if (CFrameWnd* pTargetFrame = pTarget->GetParentFrame())
        pTargetFrame->RecalcLayout();
    if (IsLive(hOldFrame, pOldFrame))
        pOldFrame->RecalcLayout();
    if (IsLive(hTarget, pTarget) && pDockSite != nullptr)
        pDockSite->RecalcLayout();
    UpdateOleControlContainerFlags(m_pDockSite);
    return true;
}

// ---- docking at frame edges and in circles ----

bool CExtControlBar::DockAtFrameEdge(UINT nDockBarId, bool bInner, CFrameWnd* pFrame, bool bRecalc)
{
    // Without a frame argument, the bar's dock site is used, and that side must have a toolkit
    // dock bar.
    CFrameWnd* pSite = pFrame != nullptr ? pFrame : m_pDockSite;
    if (pSite == nullptr || SideDockBar(pSite, nDockBarId) == nullptr)
        return false;
    CFrameWnd* pParentFrame = GetParentFrame();
    if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
        pParentFrame->ShowWindow(SW_HIDE);
    // InsertCircleInFrame is called with 1 first. An inner dock then uses a new circle from
    // CreateNewCircle, and an outer dock uses circle 1.
    CExtDockBar::InsertCircleInFrame(pSite, 1);
    const UINT nCircle = bInner ? CExtDockBar::CreateNewCircle(pSite) : 1;
    return DockAtCircle(nDockBarId, nCircle, pSite, bRecalc);
}

bool CExtControlBar::DockAtCircle(UINT nDockBarId, UINT nCircle, CFrameWnd* pFrame, bool bRecalc)
{
    CFrameWnd* pSite = pFrame != nullptr ? pFrame : m_pDockSite;
    CExtDockBar* pDockBar = SideDockBar(pSite, nDockBarId);
    if (pDockBar == nullptr)
        return false;
    // Circle 0 docks in the side's own dock bar.
    if (nCircle > 0)
        pDockBar = pDockBar->GetCircleDockBar(nCircle);
    if (pDockBar == nullptr)
        return false;
    pDockBar->DockControlBarAtEdge(this, true);
    if (bRecalc)
        pSite->RecalcLayout();
    UpdateOleControlContainerFlags(pSite);
    return true;
}

// Docks pBar beside this bar through a final ApplyDrop, choosing the drop kind from the side this
// bar is on. bAlongRow picks the along or across pair, and bNear picks the pair's first or second
// value.
bool CExtControlBar::DockBesideByPosition(CExtControlBar* pBar, bool bAlongRow, bool bNear, CFrameWnd* pFrame,
                                          bool bRecalc)
{
    if (pBar == nullptr)
        return false;
    CExtDynTabControlBar* pTabbed = GetTabbedContainer();
    // A page passes the call on to its tabbed container.
    if (pTabbed != nullptr && pTabbed != this)
        return pTabbed->DockBesideByPosition(pBar, bAlongRow, bNear, pFrame, bRecalc);
    // Per side of this bar: the kinds across and along the row (near, far)
    // and whether the target flag is set.
    struct Placement
    {
        int nAcross[2];
        int nAlong[2];
        bool bFlagAcross;
        bool bFlagAlong;
    };
    static const Placement kTop = {{2, 1}, {3, 4}, false, true};
    static const Placement kBottom = {{1, 2}, {3, 4}, false, true};
    static const Placement kLeft = {{4, 3}, {1, 2}, true, false};
    static const Placement kRight = {{3, 4}, {1, 2}, true, false};
    static const Placement kFloating = {{3, 4}, {1, 2}, true, true};
    const Placement* pPlacement = &kFloating;
    if (!IsFloating())
        pPlacement = IsDockedAtTop()      ? &kTop
                     : IsDockedAtBottom() ? &kBottom
                     : IsDockedAtLeft()   ? &kLeft
                     : IsDockedAtRight()  ? &kRight
                                          : &kFloating;
    InternalDraggingState_t state(pBar);
    state.m_pTarget = this;
    state.m_bEmpty = false;
    CRect rc;
    GetWindowRect(&rc);
    state.m_rect = rc;
    // The table values are used directly as the drop kind.
    state.m_eDropKind = (bAlongRow ? pPlacement->nAlong : pPlacement->nAcross)[bNear ? 0 : 1];
    state.m_bTargetFlag = bAlongRow ? pPlacement->bFlagAlong : pPlacement->bFlagAcross;
    // The frame is laid out, now or later, whether or not the drop applied.
    const bool bApplied = ApplyDrop(state, true);
    CFrameWnd* pSite = pFrame != nullptr ? pFrame : m_pDockSite;
    if (pSite != nullptr)
    {
        if (bRecalc)
            pSite->RecalcLayout();
        else
            pSite->DelayRecalcLayout();
        UpdateOleControlContainerFlags(pSite);
    }
    return bApplied;
}

// Makes pBar a page alongside this bar. nIndex counts visible tabs, and a negative nIndex means
// the last tab. Both bars must accept each other, and neither may be fixed.
bool CExtControlBar::TabInto(CExtControlBar* pBar, int nIndex, CFrameWnd* pFrame, bool bRecalc)
{
    // A bar never becomes a page of itself or of a page inside it.
    if (pBar == nullptr || pBar == this || ::IsChild(pBar->m_hWnd, m_hWnd) || !CanDockAsTabWith(pBar) ||
        !pBar->CanDockAsTabWith(this) || IsFixedMode() || IsFixedDockStyle() || pBar->IsFixedMode() ||
        pBar->IsFixedDockStyle())
        return false;
    CExtDynTabControlBar* pTabbed = GetTabbedContainer();
    if (pTabbed != nullptr && pTabbed != this)
        return pTabbed->TabInto(pBar, nIndex, pFrame, bRecalc);
    CFrameWnd* pOldFrame = pBar->GetParentFrame();
    const HWND hOldFrame = pOldFrame != nullptr ? pOldFrame->m_hWnd : nullptr;
    // When this bar is already a tabbed container, pBar is inserted into it as a page.
    if (pTabbed == this)
    {
        auto* pContainer = static_cast<CExtDynTabControlBar*>(this);
        m_bNoSizeHandling = pBar->m_bNoSizeHandling = true;
        // The frame pBar leaves is laid out later.
        if (pBar->m_pDockBar != nullptr && pOldFrame != nullptr)
            pOldFrame->DelayRecalcLayout();
        auto* pBarContainer =
            pBar->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)) ? static_cast<CExtDynControlBar*>(pBar) : nullptr;
        const HWND hBar = pBar->m_hWnd;
        CExtDynTabWnd& tabs = pContainer->m_wndTabs;
        pContainer->InsertBar(pBar, nIndex, true);
        // The tab at that place among the visible ones, the last for a
        // negative index.
        int nSelect = nIndex < 0 ? tabs.GetItemCount() - 1 : nIndex;
        // Example: with tabs hidden, shown, shown and nIndex 1, the second shown tab, at index 2,
        // is selected. An index past the shown tabs keeps nIndex itself.
        for (int i = 0, nVisible = 0; nIndex >= 0 && i < tabs.GetItemCount(); ++i)
            if (tabs.GetItem(i)->IsVisible() && nVisible++ == nIndex)
            {
                nSelect = i;
                break;
            }
        tabs.SelectItem(nSelect, true, true);
        pContainer->RepositionChild(-1, -1, true);
        if (CFrameWnd* pParentFrame = GetParentFrame())
        {
            if (bRecalc)
                pParentFrame->RecalcLayout();
            else
                pParentFrame->DelayRecalcLayout();
        }
        // A container whose panes all moved over goes, tabbed or not.
        if (pBarContainer != nullptr && IsLive(hBar, pBarContainer) &&
            IsLive(pBarContainer->m_pNestedDockBar->m_hWnd, pBarContainer->m_pNestedDockBar))
            pBarContainer->m_pNestedDockBar->CollapseNestedContainers();
        else if (IsLive(hBar, pBar))
            pBar->RepositionChild(-1, -1, true);
        // Size handling is restored on pBar only if pBar still exists.
        m_bNoSizeHandling = false;
        if (IsLive(hBar, pBar))
            pBar->m_bNoSizeHandling = false;
        if (bRecalc)
        {
            if (m_pDockSite != nullptr)
                CExtDockBar::RemoveEmptyCirclesInFrame(m_pDockSite);
            if (IsLive(hOldFrame, pOldFrame))
                pOldFrame->RecalcLayout();
        }
        if (IsLive(hBar, pBar))
            UpdateOleControlContainerFlags(pBar->m_pDockSite);
        return true;
    }

    // Otherwise, a new tabbed container takes this bar's slot, with this bar as the first page and
    // pBar appended after it.
    CDockBar* pDockBar = m_pDockBar;
    if (pDockBar == nullptr || m_pDockSite == nullptr)
        return false;
    const int nPos = pDockBar->FindBar(this);
    if (nPos <= 0)
        return false;
    CDockBar* pOldDockBar = pBar->m_pDockBar;
    const bool bOldExt = pOldDockBar != nullptr && pOldDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar));
    const HWND hOldDockBar = pOldDockBar != nullptr ? pOldDockBar->m_hWnd : nullptr;
    CRect rc;
    GetWindowRect(&rc);
    pDockBar->ScreenToClient(&rc);

    CExtDynTabControlBar* pContainer = nullptr;
    // The dock site may supply the container through g_nMsgCreateTabbedBar.
    m_pDockSite->SendMessage(g_nMsgCreateTabbedBar, reinterpret_cast<WPARAM>(&pContainer));
    if (pContainer == nullptr)
        pContainer = new CExtDynTabControlBar;
    // The container gets this bar's alignment plus a gripper and borders, and it is not floating.
    const DWORD dwStyle =
        ((GetStyle() | (m_dwStyle & CBRS_ALIGN_ANY)) & ~CBRS_FLOATING) | CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_TOOLTIPS;
    // A container whose window cannot be made has deleted itself.
    if (!pContainer->Create("", m_pDockSite, static_cast<UINT>(pDockBar->GetDlgCtrlID()), dwStyle))
        return false;
    pContainer->m_pDockSite = m_pDockSite;
    pContainer->m_pDockBar = pDockBar;
    pContainer->EnableDocking(CBRS_ALIGN_ANY);
    pDockBar->m_arrBars[nPos] = pContainer;
    CExtDockDynBar* pNested = pContainer->m_pNestedDockBar;
    pNested->m_bFloating = FALSE;
    if (pDockBar->m_bFloating)
        pContainer->SetBarStyle(pContainer->m_dwStyle | CBRS_FLOATING);
    pNested->m_dwStyle &= ~CBRS_FLOATING;

    m_bNoSizeHandling = pBar->m_bNoSizeHandling = pContainer->m_bNoSizeHandling = true;
    pContainer->SetParent(pDockBar);
    SetParent(pNested);
    // The nested bar holds only this bar; pBar joins through InsertBar.
    pNested->m_arrBars.RemoveAll();
    pNested->m_arrBars.Add(nullptr);
    pNested->m_arrBars.Add(this);
    pNested->m_arrBars.Add(nullptr);
    m_pDockBar = pNested;
    SetBarStyle(m_dwStyle & ~CBRS_FLOATING);
    pContainer->m_sizeDockedH = m_sizeDockedH;
    pContainer->m_sizeDockedV = m_sizeDockedV;
    pContainer->m_sizeFloated = m_sizeFloated;
    // This bar fills the container from its origin, at the size of the slot.
    SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    pContainer->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    pContainer->m_wndTabs.InsertBarItem(this, 0, false, false);
    pContainer->InsertBar(pBar, -1, false);
    m_bNoSizeHandling = pBar->m_bNoSizeHandling = pContainer->m_bNoSizeHandling = false;

    if (bOldExt && IsLive(hOldDockBar, pOldDockBar))
        static_cast<CExtDockBar*>(pOldDockBar)->CollapseNestedContainers();
    // Placeholders kept for both bars' IDs are removed, and then any emptied circles.
    CExtDockBar::RemovePlaceholderInFrame(m_pDockSite, static_cast<UINT>(GetDlgCtrlID()));
    CExtDockBar::RemovePlaceholderInFrame(m_pDockSite, static_cast<UINT>(pBar->GetDlgCtrlID()));
    CExtDockBar::RemoveEmptyCirclesInFrame(m_pDockSite);
    pContainer->RepositionChild(-1, -1, false);
    pNested->UpdateNestedLayout();
    CExtDynTabWnd& tabs = pContainer->m_wndTabs;
    // The first visible tab is selected.
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetItem(i)->IsVisible())
        {
            tabs.SelectItem(i, true, true);
            break;
        }
    CFrameWnd* pParentFrame = pContainer->GetParentFrame();
    if (pParentFrame != nullptr)
    {
        const bool bInFloatingFrame = pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd));
        // When docked in a normal frame without bRecalc, the method returns here, before caption
        // buttons are made and before any frame is laid out.
        if (!bInFloatingFrame && !bRecalc)
        {
            UpdateOleControlContainerFlags(m_pDockSite);
            return true;
        }
        pContainer->CreateNcButtons();
        pContainer->LayoutNcButtons();
        // A toolkit floating frame lays out at once and any other frame later. Inside a floating
        // frame, the dock site is also laid out later.
        if (pParentFrame->IsKindOf(RUNTIME_CLASS(CExtMiniDockFrameWnd)))
            pParentFrame->RecalcLayout();
        else
            pParentFrame->DelayRecalcLayout();
        if (bInFloatingFrame)
            m_pDockSite->DelayRecalcLayout();
    }
    // The frame pBar left is laid out only with bRecalc, and only when it differs from the
    // container's frame and still exists.
    if (bRecalc && pOldFrame != pParentFrame && IsLive(hOldFrame, pOldFrame))
        pOldFrame->RecalcLayout();
    UpdateOleControlContainerFlags(m_pDockSite);
    return true;
}

// ---- floating ----

CExtMiniDockFrameWnd* CExtControlBar::CreateFloatingFrame(DWORD dwBarStyle)
{
    // Failure is reported as a resource exception, which FloatAt catches.
    auto* pFrame = new CExtMiniDockFrameWnd;
    // A frame whose creation fails has deleted itself.
    if (!pFrame->Create(m_pDockSite, dwBarStyle))
        AfxThrowResourceException();
    return pFrame;
}

bool CExtControlBar::FloatAt(int x, int y, DWORD dwFlags)
{
    // g_pBarBeingFloated names this bar until the return path clears it; each return below clears
    // it first.
    g_pBarBeingFloated = this;
    CDockBar* pOld = m_pDockBar;
    if (pOld != nullptr && pOld->m_bFloating && pOld->GetDockedCount() == 1)
    {
        // Alone in its floating frame: the frame only moves.
        CFrameWnd* pFloatFrame = pOld->GetParentFrame();
        CRect rcBar;
        GetWindowRect(&rcBar);
        CRect rcFloat(x, y, x + rcBar.Width(), y + rcBar.Height());
        bool bMoved = false;
        if (pFloatFrame != nullptr)
        {
            // The frame receives g_nMsgCustomFloatPos with the proposed rect before it is moved to
            // x, y.
            pFloatFrame->SendMessage(CExtPopupMenuWnd::g_nMsgCustomFloatPos,
                                     reinterpret_cast<WPARAM>(pFloatFrame->m_hWnd), reinterpret_cast<LPARAM>(&rcFloat));
            bMoved =
                pFloatFrame->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
        }
        // The float position is stored whether or not the move succeeded.
        m_ptFloatPos = CPoint(x, y);
        g_pBarBeingFloated = nullptr;
        return bMoved;
    }
    // A dynamic-size bar always floats with top alignment, so a left, right or bottom request is
    // replaced. Example: CBRS_ALIGN_LEFT becomes CBRS_ALIGN_TOP, with CBRS_SIZE_DYNAMIC added.
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) != 0)
    {
        dwFlags |= CBRS_SIZE_DYNAMIC;
        if ((dwFlags & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM)) != 0)
            dwFlags = (dwFlags & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP;
    }
    // The old dock bar and frame are noted with their handles before the bar moves, since either
    // can be destroyed.
    const bool bOldDocked = pOld != nullptr && !pOld->m_bFloating && pOld->IsKindOf(RUNTIME_CLASS(CExtDockBar));
    const HWND hOld = pOld != nullptr ? pOld->m_hWnd : nullptr;
    CFrameWnd* pOldFrame = GetParentFrame();
    const HWND hOldFrame = pOldFrame != nullptr ? pOldFrame->m_hWnd : nullptr;
    const bool bVisible = IsVisible() != FALSE;
    CExtMiniDockFrameWnd* pFrame = nullptr;
    try
    {
        pFrame = CreateFloatingFrame(dwFlags);
    }
    catch (CException* pException)
    {
        // Docking operations leave the bar in place when a window cannot be made.
        pException->Delete();
        g_pBarBeingFloated = nullptr;
        return false;
    }
    // A page leaves its container only now that it has a frame to go to.
    CExtDynTabControlBar* pTabbed = GetTabbedContainer();
    if (pTabbed != nullptr && pTabbed != this)
        pTabbed->RemoveBarItem(this);
    pFrame->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Commands and notices of the floating frame go to the dock site, also
    // when that is a child frame below another top-level window.
    if (pFrame->m_hWndOwner == nullptr)
        pFrame->SetOwner(m_pDockSite);
    // Size handling is off while the bar docks into the frame's dock bar.
    m_bNoSizeHandling = true;
    static_cast<CExtDockBar*>(pFrame->m_pWndDockBar)->DockControlBar(this, nullptr, false);
    m_bNoSizeHandling = false;
    pFrame->RecalcLayout();
    // The frame is shown, without activation, only if the bar was visible.
    if (bVisible)
    {
        pFrame->ShowWindow(SW_SHOWNA);
        pFrame->UpdateWindow();
    }
    m_ptFloatPos = CPoint(x, y);
    // The toolkit dock bar the bar left collapses its containers, if it still exists.
    if (bOldDocked && IsLive(hOld, pOld))
        static_cast<CExtDockBar*>(pOld)->CollapseNestedContainers();
    if (pOldFrame != m_pDockSite)
        RecalcLeftFrame(hOldFrame, pOldFrame);
    if (m_pDockSite != nullptr)
    {
        // Fixed-mode bars keep their placeholder in the site.
        if (!IsFixedMode())
            CExtDockBar::RemovePlaceholderInFrame(m_pDockSite, static_cast<UINT>(GetDlgCtrlID()));
        CExtDockBar::RemoveEmptyCirclesInFrame(m_pDockSite);
        m_pDockSite->RecalcLayout();
    }
    RepositionChild(-1, -1, true);
    g_pBarBeingFloated = nullptr;
    UpdateOleControlContainerFlags(m_pDockSite);
    return true;
}

void CExtControlBar::ToggleDocking()
{
    // Fixed-style bars toggle through the dock context. The site then lays out later, and the bar
    // recomputes its non-client area.
    if (IsFixedDockStyle())
    {
        if (m_pDockContext != nullptr)
            m_pDockContext->ToggleDocking();
        if (CFrameWnd* pFrame = GetDockingFrame())
            pFrame->DelayRecalcLayout();
        RecalcNcFrame();
        return;
    }
    CFrameWnd* pParentFrame = GetParentFrame();
    // Only a bar docked in a normal frame floats, at its stored position; any other bar is left as
    // it is.
    if (GetDockBarCtrlId() != AFX_IDW_DOCKBAR_FLOAT && pParentFrame != nullptr &&
        !pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        FloatAtStoredPosition(CBRS_ALIGN_TOP);
}
