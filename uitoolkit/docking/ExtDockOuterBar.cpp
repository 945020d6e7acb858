// The outer dock bars' rows: tool bars keep the places and lengths their
// users gave them, give way together when a row gets short and wrap last.
#include "framework/win/DockContext.h"
#include "framework/win/FrameWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"

// Builds one bar's layout record. A hidden bar gets only its pointer and visibility flag, which is
// all LayoutOuterRow reads before it drops the bar. For a visible bar the minimum starts as the
// non-client border, and a toolkit bar adds its own minimal size to it.
CExtDockOuterBar::OuterLayoutItemData CExtDockOuterBar::MakeItem(CControlBar* pBar, const CSize& sizeExtent)
{
    OuterLayoutItemData item;
    item.m_pBar = pBar;
    item.m_bVisible = pBar->IsVisible() != FALSE;
    if (!item.m_bVisible)
        return item;
    const DWORD dwMode = LayoutModeFor(pBar->m_dwStyle);
    // The calculated size comes from the bar itself, in the layout mode that its style selects.
    item.m_sizeCalc = pBar->CalcDynamicLayout(-1, dwMode);
    CRect rcWindow, rcClient;
    pBar->GetWindowRect(&rcWindow);
    pBar->GetClientRect(&rcClient);
    // Example: a 120x30 window with a 112x22 client area gives a minimum of 8x8 before any toolkit
    // minimum is added.
    item.m_sizeMin = CSize(rcWindow.Width() - rcClient.Width(), rcWindow.Height() - rcClient.Height());
    if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
    {
        auto* pExtBar = static_cast<CExtControlBar*>(pBar);
        item.m_bExtBar = true;
        item.m_bFixedMode = pExtBar->IsFixedMode();
        item.m_bSyncsThickness = pExtBar->SyncsRowThickness();
        item.m_pPos = pExtBar->GetOuterPosition();
        item.m_sizeMin += pExtBar->GetMinimalSize();
        // A bar that fills a whole row takes the full layout extent along its docking direction.
        // When the mode has neither dock flag, the calculated size stays as the bar gave it.
        if (pExtBar->OccupiesWholeRow())
        {
            if ((dwMode & LM_HORZDOCK) != 0)
                item.m_sizeCalc.cx = sizeExtent.cx;
            else if ((dwMode & LM_VERTDOCK) != 0)
                item.m_sizeCalc.cy = sizeExtent.cy;
        }
    }
    return item;
}

// Lays out each row of m_arrBars in turn, and a null entry closes a row. Outside a layout query it
// opens a deferred-position batch, sized by the entry count, which LayoutOuterRow fills and which
// goes to EndLayout with the final size.
CSize CExtDockOuterBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    const CSize sizeExtent = LayoutExtent();
    AFX_SIZEPARENTPARAMS layout = {};
    if (!m_bLayoutQuery)
        layout.hDWP = ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize()));
    CPoint pos(0, 0);
    kxdock::OuterRowItems items;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    {
        void* pEntry = m_arrBars[i];
        if (kxdock::IsBarEntry(pEntry))
            items.Add(MakeItem(static_cast<CControlBar*>(pEntry), sizeExtent));
        // A row is laid out at its closing null, or at the last entry when the array ends without
        // one. Two nulls in a row leave items empty, so nothing is laid out for them.
        if ((pEntry == nullptr || i == m_arrBars.GetSize() - 1) && items.GetSize() > 0)
        {
            int nRows = 0;
            bool bCompressed = false;
            // pos is shared by all rows, so each row starts where the previous call left it. The
            // row count and the compression flag are not used here.
            LayoutOuterRow(&size, &sizeExtent, &pos, bHorz != FALSE, &layout, items, &nRows, &bCompressed);
            items.RemoveAll();
        }
    }
    return EndLayout(size, bStretch, bHorz, layout);
}

void CExtDockOuterBar::LayoutOuterRow(CSize* pSizeFixed, const CSize* pSizeMax, CPoint* pPos, bool bHorz,
                                      AFX_SIZEPARENTPARAMS* pLayout, kxdock::OuterRowItems& items, int* pRowCount,
                                      bool* pCompressed)
{
    // The caller gets the row as laid out: the visible bars in row order,
    // each with its place.
    for (INT_PTR i = 0; i < items.GetSize();)
    {
        // Hidden bars get their delayed show or hide processed and leave the list. i stays put
        // after RemoveAt, so the entry that moved into slot i is checked next.
        auto* pBar = items[i].m_pBar;
        if (!items[i].m_bVisible)
        {
            pBar->RecalcDelayShow(pLayout);
            items.RemoveAt(i);
            continue;
        }
        // The current rect is taken in this dock bar's client coordinates. It is compared with the
        // calculated rect below so that bars which do not move are skipped.
        pBar->GetWindowRect(&items[i].m_rcCurrent);
        ScreenToClient(&items[i].m_rcCurrent);
        ++i;
    }
    const int nExtent = bHorz ? pSizeMax->cx : pSizeMax->cy;
    kxdock::LayoutOuterRowItems(pSizeFixed, pPos, nExtent, bHorz, m_bFloating != FALSE, items, pRowCount, pCompressed);
    // A layout query stops with m_rcCalc filled, but no window moved and no remembered dock
    // position changed.
    if (m_bLayoutQuery)
        return;
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
    {
        const OuterLayoutItemData& item = items[i];
        if (item.m_rcCalc == item.m_rcCurrent)
            continue;
        auto* pBar = item.m_pBar;
        // A docked bar with a dock context remembers its new rect as the place to return to; a
        // floating bar keeps its old one.
        if ((pBar->m_dwStyle & CBRS_FLOATING) == 0 && pBar->m_pDockContext != nullptr)
            pBar->m_pDockContext->m_rectMRUDockPos = item.m_rcCalc;
        AfxRepositionWindow(pLayout, pBar->m_hWnd, &item.m_rcCalc);
    }
}

// This helper and the four below pass their arguments unchanged to the kxdock functions of the
// same name.
bool CExtDockOuterBar::FitRowSegment(kxdock::OuterRowItems& items, int nFirst, int nLast, int nExtent, bool bHorz,
                                     bool* pSingleRow, bool* pCompressed)
{
    return kxdock::FitRowSegment(items, nFirst, nLast, nExtent, bHorz, pSingleRow, pCompressed);
}

void CExtDockOuterBar::BuildRowOrder(bool bHorz, CArray<int, int>& order, kxdock::OuterRowItems& items, bool bInit,
                                     int nFirst, int nLast)
{
    kxdock::BuildRowOrder(bHorz, order, items, bInit, nFirst, nLast);
}

void CExtDockOuterBar::EqualizeRowThickness(bool bHorz, kxdock::OuterRowItems& items, int nFirst, int nLast)
{
    kxdock::EqualizeRowThickness(bHorz, items, nFirst, nLast);
}

int CExtDockOuterBar::ShiftRowItems(bool bHorz, kxdock::OuterRowItems& items, int nFirst, int nLast, int nDelta,
                                    int nExtent)
{
    return kxdock::ShiftRowItems(bHorz, items, nFirst, nLast, nDelta, nExtent);
}

// The unnamed item argument is not passed on, so kxdock works from nIndex alone; the slide variant
// below does the same.
void CExtDockOuterBar::MoveItemToPreferred(bool bHorz, kxdock::OuterRowItems& items, const OuterLayoutItemData&,
                                           int nIndex, const CExtControlBar::OuterPositionData_t* pPos, int nExtent)
{
    kxdock::MoveItemToPreferred(bHorz, items, nIndex, pPos, nExtent);
}

void CExtDockOuterBar::SlideItemToPreferred(bool bHorz, kxdock::OuterRowItems& items, const OuterLayoutItemData&,
                                            int nIndex, const CExtControlBar::OuterPositionData_t* pPos, int nExtent)
{
    kxdock::SlideItemToPreferred(bHorz, items, nIndex, pPos, nExtent);
}
