// Pinning a pane to its frame edge's strip and back, and the row space a
// pane gives up when it is hidden and takes back when it shows again.
#include "framework/win/FrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

#include <vector>

namespace
{

// Yields the dock bar as a CExtDockBar only when the runtime class check passes; a null window or
// a plain framework dock bar gives null, which SetAutoHideMode treats as having no strip.
CExtDockBar* AsExtDockBar(CWnd* pWnd)
{
    return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ? static_cast<CExtDockBar*>(pWnd) : nullptr;
}

// The tabbed container whose page dock bar holds the bar.
CExtDynTabControlBar* PageContainerOf(const CExtControlBar* pBar)
{
    // Only a bar whose own dock bar is a tab page dock bar counts as a page; any other dock bar,
    // or none, gives null.
    CDockBar* pDockBar = pBar->m_pDockBar;
    if (pDockBar == nullptr || !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar)))
        return nullptr;
    return static_cast<CExtDockDynTabBar*>(pDockBar)->GetTabContainer();
}

// The extent along the row.
LONG& RowExtent(CExtControlBar* pBar, bool bHorz)
{
    // Hands back a reference so callers can change the extent in place: the docked width for a top
    // or bottom row, the docked height for a left or right row.
    return bHorz ? pBar->m_sizeDockedH.cx : pBar->m_sizeDockedV.cy;
}

int MinRowExtent(const CExtControlBar* pBar, bool bHorz)
{
    return bHorz ? pBar->GetMinimalWidth() : pBar->GetMinimalHeight();
}

bool IsHorzRow(const CExtControlBar* pBar)
{
    // Only the top and bottom dock bar ids count as horizontal; every other id, the floating one
    // included, is treated as a vertical row.
    const UINT nId = pBar->GetDockBarCtrlId();
    return nId == AFX_IDW_DOCKBAR_TOP || nId == AFX_IDW_DOCKBAR_BOTTOM;
}

// Takes pixels one at a time from the bars in turn, dropping each bar
// once it is at its minimum, until nWanted are taken; returns how many.
int TakeRowPixels(std::vector<CExtControlBar*>& bars, bool bHorz, int nWanted)
{
    int nTaken = 0;
    // Round robin: i wraps to 0 past the end, and an erased bar is not stepped over because the
    // next bar slides into slot i. With nWanted 31 and two bars at 200 whose minimum is below 184,
    // the first bar gives 16 and the second 15, leaving 184 and 185. The loop also ends when every
    // bar is gone, so the result can be below nWanted, and an nWanted of zero or less takes
    // nothing.
    for (size_t i = 0; nTaken < nWanted && !bars.empty();)
    {
        if (i >= bars.size())
            i = 0;
        CExtControlBar* pBar = bars[i];
        LONG& nExtent = RowExtent(pBar, bHorz);
        // A bar at or under its minimum gives no more pixels and leaves the list for good.
        if (nExtent <= MinRowExtent(pBar, bHorz))
        {
            bars.erase(bars.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        --nExtent;
        ++nTaken;
        ++i;
    }
    return nTaken;
}

} // namespace

bool CExtControlBar::InstallAutoHideAreas(CFrameWnd* pFrame)
{
    if (pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr)
        return false;
    // The slider and the strips delete themselves as soon as the making of
    // their windows has begun, whether it succeeds or not; with their
    // classes registered first, a failed Create has always got that far.
    if (!CExtDynAutoHideSlider::RegisterWndClass() || !CExtDynAutoHideArea::RegisterWndClass())
        return false;
    // The slider is made before the strips because each strip's Create is given it.
    auto* pSlider = new CExtDynAutoHideSlider;
    if (!pSlider->Create(pFrame))
        return false;
    static const UINT kSides[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                  AFX_IDW_DOCKBAR_RIGHT};
    // One strip for each of the four frame edges; the first side whose Create fails ends the call
    // with false, and strips made for earlier sides stay.
    for (UINT nSide : kSides)
    {
        auto* pArea = new CExtDynAutoHideArea;
        if (!pArea->Create(pFrame, pSlider, nSide))
            return false;
    }
    // The layout is only delayed, so the frame places the new strips on its next recalculation.
    pFrame->DelayRecalcLayout(TRUE);
    return true;
}

void CExtControlBar::DelayShow(BOOL bShow)
{
    // While the bar is pinned to a strip, every delayed show becomes a hide, so a show request
    // cannot put it back into its row.
    CControlBar::DelayShow(m_bAutoHidden ? FALSE : bShow);
}

bool CExtControlBar::SetAutoHideMode(bool bAutoHide, int nReserved, bool bRecalc, bool bNoSlide)
{
    // Fixed bars are refused both ways: they cannot be pinned, and one already marked auto-hidden
    // cannot be pinned back either.
    if ((bAutoHide || m_bAutoHidden) && (IsFixedMode() || IsFixedDockStyle()))
        return false;
    if (IsFloating())
        return false;
    // Asking for the mode the bar already has succeeds without doing anything.
    if (m_bAutoHidden == bAutoHide)
        return true;
    // A page is pinned or unpinned together with its whole tabbed container. The container's saved
    // extent is cleared before the call, so nothing it saved earlier is taken from its row. When
    // pinning, the container is forced not to slide.
    if (CExtDynTabControlBar* pContainer = PageContainerOf(this))
    {
        pContainer->m_nSavedExtent = 0;
        return pContainer->SetAutoHideMode(bAutoHide, nReserved, bRecalc, bAutoHide ? true : bNoSlide);
    }
    CExtDockBar* pDockBar = AsExtDockBar(m_pDockBar);
    CExtDynAutoHideArea* pArea = pDockBar != nullptr ? pDockBar->GetAutoHideArea() : nullptr;
    CFrameWnd* pSite = m_pDockSite;
    // The bar needs a toolkit dock bar that has a strip, and a dock site; without either it fails
    // and nothing changes.
    if (pArea == nullptr || pSite == nullptr)
        return false;
    auto* pTabbed = IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar)) ? static_cast<CExtDynTabControlBar*>(this) : nullptr;
    if (bAutoHide)
    {
        if (IsVisible())
        {
            // A visible bar is hidden at once, not delayed, before its tab joins the strip.
            pSite->ShowControlBar(this, FALSE, FALSE);
            pSite->DelayRecalcLayout();
        }
        pArea->AppendControlBar(this, bNoSlide);
        // The tab marked active in its group is the container's selected page, or the bar itself
        // when it is not a container; with no selected page nothing is marked.
        CExtControlBar* pPage = pTabbed != nullptr ? pTabbed->GetSelectedPage() : this;
        int nItem = -1;
        CExtDynAutoHideArea* pHolder =
            pPage != nullptr ? CExtDynAutoHideArea::FindControlBarArea(pPage, &nItem) : nullptr;
        if (pHolder != nullptr)
            pHolder->ModifyItemStyle(nItem, 0, CExtTabCore::ItemActiveInGroup);
    }
    else
    {
        pSite->DelayRecalcLayout();
        pArea->RemoveControlBar(this, bNoSlide);
        // With no slide, an open slider is closed by sending WM_CANCELMODE to the first sibling of
        // the strip whose window class name matches the slider's.
        if (bNoSlide)
        {
            CWnd* pAreaParent = pArea->GetParent();
            for (CWnd* pChild = pAreaParent != nullptr ? pAreaParent->GetWindow(GW_CHILD) : nullptr; pChild != nullptr;
                 pChild = pChild->GetWindow(GW_HWNDNEXT))
            {
                // The zero-filled buffer leaves an empty name when GetClassNameA fails, and an
                // empty name matches nothing.
                char szClass[64] = {};
                ::GetClassNameA(pChild->m_hWnd, szClass, sizeof(szClass));
                if (::lstrcmpiA(szClass, "Quorbis-AutohideSlider") == 0)
                {
                    pChild->SendMessage(WM_CANCELMODE);
                    break;
                }
            }
            // A tabbed container that is pinned back hides each of its pages that is still
            // visible, with a delay.
            if (pTabbed != nullptr)
                for (int i = 0; i < pTabbed->m_wndTabs.GetItemCount(); ++i)
                {
                    CExtControlBar* pPage = pTabbed->m_wndTabs.GetBarAt(i, true);
                    if (pPage != nullptr && pPage->IsVisible())
                        pSite->ShowControlBar(pPage, FALSE, TRUE);
                }
        }
    }
    m_bAutoHidden = bAutoHide;
    UpdateOleControlContainerFlags(pSite);
    if (bRecalc)
    {
        // AdjustRowOnShowHide returns at once for an auto-hidden bar, so the flag is cleared while
        // it runs to let the row be adjusted in both directions. It is restored before
        // RecalcLayout.
        m_bAutoHidden = false;
        pSite->m_bInRecalcLayout = TRUE;
        AdjustRowOnShowHide();
        pSite->m_bInRecalcLayout = FALSE;
        m_bAutoHidden = bAutoHide;
        pSite->RecalcLayout();
        if (!m_bAutoHidden)
        {
            LayoutNcButtons();
            PostMessage(WM_NCPAINT);
            PostMessage(WM_TIMER, 0x1005);
        }
        CExtPaintManager::DispatchPendingPaint(true, true, true);
    }
    return true;
}

void CExtControlBar::AdjustRowOnShowHide()
{
    // The saved extent is read and then zeroed first, so every early return below leaves it at
    // zero; it is put back only when the row is really adjusted.
    const int nSaved = m_nSavedExtent;
    m_nSavedExtent = 0;
    if ((m_pDockBar == nullptr && !m_bDialogHosted) || m_bAutoHidden || GetDraggedBar() != nullptr ||
        g_pBarBeingFloated != nullptr || IsFixedMode() || IsFixedDockStyle() || m_pDockSite == nullptr ||
        m_pDockBar == nullptr || IsInPrintPreview() || m_bNoSizeHandling)
        return;
    // This flag is one of the exit conditions above, so a call nested inside this one returns
    // without doing anything.
    m_bNoSizeHandling = true;
    m_nSavedExtent = nSaved;
    RedistributeRowExtent();
    // For a bar inside a container's dock bar: showing the bar shows a hidden container, and
    // hiding it hides the container only when none of the other bars collected from that dock bar
    // is visible.
    if (m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynBar)))
    {
        CWnd* pParent = m_pDockBar->GetParent();
        auto* pContainer = pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CExtControlBar))
                               ? static_cast<CExtControlBar*>(pParent)
                               : nullptr;
        if (pContainer != nullptr && pContainer->m_pDockSite != nullptr)
        {
            const bool bVisible = IsVisible() != FALSE;
            if (bVisible && !pContainer->IsVisible())
                pContainer->m_pDockSite->ShowControlBar(pContainer, TRUE, TRUE);
            else if (!bVisible && pContainer->IsVisible())
            {
                CArray<CExtControlBar*, CExtControlBar*> arrBars;
                static_cast<CExtDockDynBar*>(m_pDockBar)->CollectBars(arrBars);
                bool bAnyVisible = false;
                for (INT_PTR i = 0; i < arrBars.GetSize() && !bAnyVisible; ++i)
                    bAnyVisible = arrBars[i] != this && arrBars[i]->IsVisible();
                if (!bAnyVisible)
                    pContainer->m_pDockSite->ShowControlBar(pContainer, FALSE, TRUE);
            }
        }
    }
    // A hidden container passes a delayed hide on to each container nested in its own dock bar.
    if (!IsVisible() && IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
    {
        CExtDockDynBar* pNested = static_cast<CExtDynControlBar*>(this)->m_pNestedDockBar;
        if (pNested != nullptr)
        {
            CArray<CExtControlBar*, CExtControlBar*> arrBars;
            pNested->CollectBars(arrBars);
            for (INT_PTR i = 0; i < arrBars.GetSize(); ++i)
                if (arrBars[i]->IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
                    arrBars[i]->DelayShow(FALSE);
        }
    }
    CFrameWnd* pParentFrame = GetParentFrame();
    // A floating mini frame is laid out again so that it follows the bars it holds.
    if (pParentFrame != nullptr && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        pParentFrame->RecalcLayout();
    m_bNoSizeHandling = false;
}

void CExtControlBar::RedistributeRowExtent()
{
    // Containers are skipped here; their pages carry the extent.
    if ((m_pDockBar == nullptr && !m_bDialogHosted) || m_bAutoHidden || IsFixedMode() || IsFixedDockStyle() ||
        m_pDockSite == nullptr || m_pDockBar == nullptr || IsKindOf(RUNTIME_CLASS(CExtDynControlBar)))
        return;
    // A page's own row in the tab dock bar holds only itself, so the steps
    // below take nothing from the other pages; the saved extent travels
    // with the page when it leaves the container.
    if (CExtDynTabControlBar* pContainer = PageContainerOf(this))
        pContainer->OnPageVisibilityChanged(this);
    if (GetDockBarCtrlId() == AFX_IDW_DOCKBAR_FLOAT)
        return;
    const bool bHorz = IsHorzRow(this);
    // Hiding records the current row extent; the next show takes it back from the row.
    if (!IsVisible())
    {
        m_nSavedExtent = RowExtent(this, bHorz);
        return;
    }
    const int nWanted = m_nSavedExtent;
    if (nWanted == 0)
        return;
    // The saved extent is cleared before any neighbour is looked at, so a bar alone in its row
    // forgets it too.
    m_nSavedExtent = 0;
    CArray<CExtControlBar*, CExtControlBar*> arrRow;
    CollectRowToolkitBars(arrRow, true);
    if (arrRow.GetSize() <= 1)
        return;
    std::vector<CExtControlBar*> bars;
    for (INT_PTR i = 0; i < arrRow.GetSize(); ++i)
    {
        CExtControlBar* pBar = arrRow[i];
        // Only other visible, non-fixed bars that are still above their minimum can give pixels.
        if (pBar != this && pBar->IsVisible() && !pBar->IsFixedMode() &&
            RowExtent(pBar, bHorz) > MinRowExtent(pBar, bHorz))
            bars.push_back(pBar);
    }
    if (bars.empty() || nWanted < 1)
        return;
    // The count taken is not used: whatever the neighbours cannot give above their minimum is
    // dropped. A saved 5000 against two bars of 200 leaves both at their minimum.
    TakeRowPixels(bars, bHorz, nWanted);
}

void CExtControlBar::ReserveRowSpace()
{
    // Only a hidden bar that is docked makes room in its row.
    if (IsVisible() || IsFloating())
        return;
    const bool bHorz = IsHorzRow(this);
    CArray<CExtControlBar*, CExtControlBar*> arrRow;
    CollectRowToolkitBars(arrRow, true);
    std::vector<CExtControlBar*> bars;
    for (INT_PTR i = 0; i < arrRow.GetSize(); ++i)
    {
        CExtControlBar* pBar = arrRow[i];
        if (pBar != this && pBar->IsVisible() && !pBar->IsFixedMode() && !pBar->IsFixedDockStyle())
            bars.push_back(pBar);
    }
    LONG& nExtent = RowExtent(this, bHorz);
    // A bar with no recorded extent reserves its minimum.
    if (nExtent == 0)
        nExtent = MinRowExtent(this, bHorz);
    if (!bars.empty())
    {
        // The first giver is kept before TakeRowPixels runs, because that call may erase it from
        // the list; its cross size becomes this bar's thickness.
        CExtControlBar* pFirst = bars.front();
        TakeRowPixels(bars, bHorz, nExtent);
        if (bHorz)
            m_sizeDockedH.cy = pFirst->m_sizeDockedH.cy;
        else
            m_sizeDockedV.cx = pFirst->m_sizeDockedV.cx;
    }
    // The room is made: showing the bar must not take its extent again.
    m_nSavedExtent = 0;
}
