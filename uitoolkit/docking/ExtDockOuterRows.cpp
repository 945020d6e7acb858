// Moving a tool bar inside the frame's outer dock bars while it is dragged:
// along its row, shorter or longer in a compressed row, past a neighbour,
// and into another row. The moves change the bar's remembered place and
// recency; the row layout then puts every bar where the records say.
#include "uitoolkit/core/ExtDockOuterRows.h"
#include "uitoolkit/docking/ExtControlBar.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Returns the toolkit's remembered row position of a bar, or null for a plain control bar, which
// the row-order code then skips.
kxdock::OuterPositionData* OuterPositionOf(CControlBar* pBar)
{
    return pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pBar)->GetOuterPosition()
                                                         : nullptr;
}

// These helpers read and move a rect along the row: along x for a horizontal dock bar, along y for
// a vertical one.
int StartOf(const CRect& rc, bool bHorz)
{
    return bHorz ? rc.left : rc.top;
}

int EndOf(const CRect& rc, bool bHorz)
{
    return bHorz ? rc.right : rc.bottom;
}

int LengthOf(const CRect& rc, bool bHorz)
{
    return bHorz ? rc.Width() : rc.Height();
}

void MoveAlong(CRect& rc, bool bHorz, int nDelta)
{
    rc.OffsetRect(bHorz ? nDelta : 0, bHorz ? 0 : nDelta);
}

// The length a bar needs at least along the row.
int MinimalLengthOf(CControlBar* pBar, bool bHorz)
{
    // A plain bar reports no minimum, so it is counted at its current window length.
    if (pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)))
    {
        const CSize size = static_cast<CExtControlBar*>(pBar)->GetMinimalSize();
        return bHorz ? size.cx : size.cy;
    }
    CRect rc;
    pBar->GetWindowRect(&rc);
    return LengthOf(rc, bHorz);
}

} // namespace

bool CExtDockOuterBar::IsHorzDockBar() const
{
    // Only the top and bottom dock bar IDs count as horizontal; every other ID is treated as
    // vertical.
    const UINT nID = static_cast<UINT>(GetDlgCtrlID());
    return nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
}

// Sets pBar's rank to 1 and renumbers the other toolkit bars of its row from 2, keeping their old
// rank order. Nothing changes for a plain bar or for an entry index of zero or below.
void CExtDockOuterBar::MakeBarFirstInRowOrder(CControlBar* pBar)
{
    kxdock::OuterPositionData* pPos = OuterPositionOf(pBar);
    const int nSelf = kxdock::FindEntry(m_arrBars, pBar);
    if (pPos == nullptr || nSelf <= 0)
        return;
    pPos->m_nOrder = 1;
    int nFirst = 0, nEnd = 0;
    kxdock::RowBounds(m_arrBars, nSelf, &nFirst, &nEnd);
    std::vector<kxdock::OuterPositionData*> arrOthers;
    // Records without a place get ranks starting at four times the entry count, so they sort after
    // the ranked bars, in entry order.
    auto nNewRank = static_cast<DWORD>(4 * m_arrBars.GetSize());
    for (int i = nFirst; i < nEnd; ++i)
    {
        if (!kxdock::IsBarEntry(m_arrBars[i]) || m_arrBars[i] == pBar)
            continue;
        kxdock::OuterPositionData* pOther = OuterPositionOf(static_cast<CControlBar*>(m_arrBars[i]));
        if (pOther == nullptr)
            continue;
        // Each existing rank goes up by one so that none equals pBar's new 1. Example: A, B and C
        // hold 1, 2 and 3, and C is dragged. A becomes 2 and B becomes 3, and the renumbering
        // below keeps A at 2 and B at 3.
        pOther->m_nOrder = pOther->IsEmpty() ? nNewRank++ : pOther->m_nOrder + 1;
        arrOthers.push_back(pOther);
    }
    // The stable sort keeps entry order among equal ranks.
    std::stable_sort(arrOthers.begin(), arrOthers.end(),
                     [](const kxdock::OuterPositionData* a, const kxdock::OuterPositionData* b)
                     { return a->m_nOrder < b->m_nOrder; });
    // Ranks are compacted to 2, 3 and onward, so the row keeps a sequence without gaps after pBar.
    DWORD nRank = 2;
    for (kxdock::OuterPositionData* pOther : arrOthers)
        pOther->m_nOrder = nRank++;
}

void CExtDockOuterBar::BuildRowItems(CControlBar* pBar, kxdock::OuterRowItems& items)
{
    // Only the visible bars of pBar's row are added, in entry order, so item indices can differ
    // from m_arrBars indices. An entry index of zero or below leaves the list empty.
    items.RemoveAll();
    const int nSelf = kxdock::FindEntry(m_arrBars, pBar);
    if (nSelf <= 0)
        return;
    int nFirst = 0, nEnd = 0;
    kxdock::RowBounds(m_arrBars, nSelf, &nFirst, &nEnd);
    const CSize sizeExtent = LayoutExtent();
    for (int i = nFirst; i < nEnd; ++i)
        if (kxdock::IsBarEntry(m_arrBars[i]) && static_cast<CControlBar*>(m_arrBars[i])->IsVisible())
            items.Add(MakeItem(static_cast<CControlBar*>(m_arrBars[i]), sizeExtent));
}

void CExtDockOuterBar::SwapRowItems(kxdock::OuterRowItems& items, int nIndex, int nOther)
{
    // Both the entry array and the item list are passed, so the swap keeps them in step.
    kxdock::SwapRowItemEntries(m_arrBars, items, nIndex, nOther);
}

// Handles a drag of nDelta pixels along the row. It shifts the bar's remembered rect and runs a
// trial layout. From the trial it decides whether the drag moves the bar, resizes it in a
// compressed row, or ranks it first and perhaps swaps it past a neighbour. Then it lays the row
// out for real.
void CExtDockOuterBar::MoveBarInRow(CControlBar* pBar, int nDelta, bool* pbResized)
{
    if (pbResized != nullptr)
        *pbResized = false;
    if (nDelta == 0)
        return;
    const bool bHorz = IsHorzDockBar();
    kxdock::OuterRowItems items;
    BuildRowItems(pBar, items);
    int nSelf = -1;
    // nSelf is the bar's index among the visible row items, not among m_arrBars.
    for (INT_PTR i = 0; i < items.GetSize() && nSelf < 0; ++i)
        if (items[i].m_pBar == pBar)
            nSelf = static_cast<int>(i);
    if (nSelf < 0)
        return;
    const CSize sizeExtent = LayoutExtent();
    const int nExtent = bHorz ? sizeExtent.cx : sizeExtent.cy;
    CRect rcBar;
    pBar->GetWindowRect(&rcBar);
    ScreenToClient(&rcBar);
    // The row origin keeps the bar's own cross-axis coordinate and starts at 0 along the row, so
    // both layout passes place only this row.
    const CPoint ptRow = bHorz ? CPoint(0, rcBar.top) : CPoint(rcBar.left, 0);

    kxdock::OuterPositionData* pPos = OuterPositionOf(pBar);
    if (pPos != nullptr)
    {
        CRect rcWanted = pPos->m_rcBar;
        if (rcWanted.IsRectEmpty())
            rcWanted = rcBar;
        // The shifted rect is clamped into 0 to extent. Example: with extent 500, rect 420..480
        // and nDelta +50 give 470..530, which is pulled back by 30 to 440..500. Rect 10..70 with
        // nDelta -30 gives -20..40, which is pushed forward by 20 to 0..60.
        MoveAlong(rcWanted, bHorz, nDelta);
        MoveAlong(rcWanted, bHorz, std::min(0, nExtent - EndOf(rcWanted, bHorz)));
        MoveAlong(rcWanted, bHorz, std::max(0, -StartOf(rcWanted, bHorz)));
        pPos->m_rcBar = rcWanted;
    }

    // A trial layout that moves no window.
    AFX_SIZEPARENTPARAMS trial = {};
    CSize sizeFixed(0, 0);
    // The trial fills m_rcCalc, nRows and bCompressed, and the choice below reads all three.
    CPoint pos = ptRow;
    int nRows = 0;
    bool bCompressed = false;
    LayoutOuterRow(&sizeFixed, &sizeExtent, &pos, bHorz, &trial, items, &nRows, &bCompressed);
    // A layout query ends after the trial.
    if (m_bLayoutQuery)
        return;

    AFX_SIZEPARENTPARAMS layout = {};
    layout.hDWP = ::BeginDeferWindowPos(static_cast<int>(items.GetSize()));
    // FinalLayout only lays the row out with the shifted rect. RankAndStore also ranks the bar
    // first. Both store kinds save the trial's calculated rect as the remembered place.
    enum class Next
    {
        FinalLayout,
        RankAndStore,
        Store
    };
    Next next = Next::FinalLayout;
    const int nLast = static_cast<int>(items.GetSize()) - 1;
    // A lone bar, or a bar without a position record, always takes FinalLayout.
    if (items.GetSize() >= 2 && pPos != nullptr)
    {
        if (bCompressed)
        {
            // In a compressed row that wrapped onto more rows, the bar is ranked first. The first
            // bar of a single compressed row only stores its place.
            if (nRows > 1)
                next = Next::RankAndStore;
            else if (nSelf == 0)
                next = Next::Store;
            else
            {
                // The drag resizes the bar instead of moving it.
                const int nLength = LengthOf(rcBar, bHorz);
                const int nCalc = bHorz ? items[nSelf].m_sizeCalc.cx : items[nSelf].m_sizeCalc.cy;
                const int nMin = bHorz ? items[nSelf].m_sizeMin.cx : items[nSelf].m_sizeMin.cy;
                // Dragging toward the start grows the bar, up to its calculated length; dragging
                // toward the end shrinks it, down to its minimum. Example: length 100, calculated
                // 150, minimum 40: nDelta -30 gives 130, and nDelta +80 gives 40.
                int nNew = nDelta < 0 ? nLength + std::min(-nDelta, nCalc - nLength)
                                      : nLength - std::min(nDelta, nLength - nMin);
                nNew = std::min(nNew, nCalc);
                LONG& nPreferred = bHorz ? pPos->m_nExtentH : pPos->m_nExtentV;
                // If the length does not change, or equals the stored preferred extent, the drag
                // is handled as a move instead.
                if (nNew == nLength || nNew == nPreferred)
                    next = Next::RankAndStore;
                else
                {
                    // The resized bar is ranked first before its new preferred extent is stored.
                    // This path stays on FinalLayout, so the remembered rect is the shifted one.
                    if (pPos->m_nOrder != 1)
                        MakeBarFirstInRowOrder(pBar);
                    nPreferred = nNew;
                    if (pbResized != nullptr)
                        *pbResized = true;
                }
            }
        }
        else if (nRows <= 1)
        {
            // These are the row's window rects as they are now, not the trial's calculated ones.
            std::vector<CRect> arrRects;
            for (INT_PTR i = 0; i < items.GetSize(); ++i)
            {
                CRect rc;
                items[i].m_pBar->GetWindowRect(&rc);
                ScreenToClient(&rc);
                arrRects.push_back(rc);
            }
            bool bGap = false;
            // Moving toward the end finds room when the bar is last, when the last bar stops short
            // of the client end, or when any gap lies between this bar and the row's end. Moving
            // toward the start finds room before the row's start for the first bar, or after the
            // previous bar otherwise.
            if (nDelta > 0)
            {
                CRect rcClient;
                GetClientRect(&rcClient);
                bGap = nSelf == nLast || EndOf(arrRects.back(), bHorz) < EndOf(rcClient, bHorz);
                for (int i = nSelf; i < nLast && !bGap; ++i)
                    bGap = StartOf(arrRects[i + 1], bHorz) > EndOf(arrRects[i], bHorz);
            }
            else
                bGap = nSelf == 0 ? StartOf(arrRects[0], bHorz) > 0
                                  : StartOf(arrRects[nSelf], bHorz) > EndOf(arrRects[nSelf - 1], bHorz);
            // With room, the bar simply moves; with none, it is ranked first so the layout pushes
            // its neighbours aside.
            next = bGap ? Next::FinalLayout : Next::RankAndStore;
        }
    }
    if (next == Next::RankAndStore)
        MakeBarFirstInRowOrder(pBar);
    if (next != Next::FinalLayout)
    {
        const CRect rcCalc = items[nSelf].m_rcCalc;
        // The trial's rect replaces the shifted rect stored above.
        pPos->m_rcBar = rcCalc;
        if (nDelta > 0 && nSelf < nLast)
        {
            const kxdock::OuterRowItem& itemNext = items[nSelf + 1];
            // The bar passes its next neighbour in one of two cases. Either the neighbour now
            // starts more than the bar's length beyond its own remembered start, or the bar's end
            // plus nDelta comes within one pixel of the neighbour's end. Example: bar at 100..160,
            // next bar at 160..220, nDelta 60: 160 + 60 = 220 reaches 219, so the two swap.
            if (itemNext.m_pPos != nullptr && (StartOf(itemNext.m_rcCalc, bHorz) - LengthOf(rcCalc, bHorz) >
                                                   StartOf(itemNext.m_pPos->m_rcBar, bHorz) ||
                                               EndOf(rcCalc, bHorz) + nDelta >= EndOf(itemNext.m_rcCalc, bHorz) - 1))
                SwapRowItems(items, nSelf, nSelf + 1);
        }
        else if (nDelta < 0 && nSelf > 0)
        {
            const kxdock::OuterRowItem& itemPrev = items[nSelf - 1];
            // This is the mirror test toward the start. The bar swaps if it starts at or before
            // the previous bar's remembered start, or if its start plus nDelta comes within one
            // pixel of the previous bar's calculated start.
            if (itemPrev.m_pPos != nullptr &&
                (StartOf(rcCalc, bHorz) <= StartOf(itemPrev.m_pPos->m_rcBar, bHorz) ||
                 StartOf(rcCalc, bHorz) + nDelta <= StartOf(itemPrev.m_rcCalc, bHorz) + 1))
                SwapRowItems(items, nSelf - 1, nSelf);
        }
    }

    // The final pass starts again from the same row origin, this time filling the
    // deferred-position batch.
    sizeFixed = CSize(0, 0);
    pos = ptRow;
    LayoutOuterRow(&sizeFixed, &sizeExtent, &pos, bHorz, &layout, items, &nRows, &bCompressed);
    if (layout.hDWP != nullptr)
        ::EndDeferWindowPos(layout.hDWP);
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
    {
        auto* pRowBar = items[i].m_pBar;
        // Only visible toolkit bars get a full synchronous repaint, with children and without the
        // frame.
        if (items[i].m_bExtBar && pRowBar->IsVisible())
            pRowBar->RedrawWindow(nullptr, nullptr,
                                  RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW |
                                      RDW_NOFRAME);
    }
}

// Refuses when the row is empty, or when its free length is below the bar's minimum; free length
// is the client length minus each row bar's minimum. Example: client 600 and minimums 200 and 250
// leave 150 free, so a bar needing 160 is refused.
bool CExtDockOuterBar::InsertBarIntoRow(CControlBar* pBar, CArray<CControlBar*, CControlBar*>& rowBars, int nDelta)
{
    const bool bHorz = IsHorzDockBar();
    int nRowMinimal = 0;
    for (INT_PTR i = 0; i < rowBars.GetSize(); ++i)
        nRowMinimal += MinimalLengthOf(rowBars[i], bHorz);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (LengthOf(rcClient, bHorz) - nRowMinimal < MinimalLengthOf(pBar, bHorz) || rowBars.GetSize() == 0)
        return false;

    auto clientRectOf = [this](CControlBar* pRowBar)
    {
        CRect rc;
        pRowBar->GetWindowRect(&rc);
        ScreenToClient(&rc);
        return rc;
    };
    const CRect rcBar = clientRectOf(pBar);
    // The wanted start is kept at or above 0, and nDelta is recomputed to match it. Example: start
    // 30 and nDelta -50 give a wanted start of 0 and an nDelta of -30.
    const int nWanted = std::max(0, StartOf(rcBar, bHorz) + nDelta);
    nDelta = nWanted - StartOf(rcBar, bHorz);
    std::vector<kxdock::RowSpan> arrSpans;
    for (INT_PTR i = 0; i < rowBars.GetSize(); ++i)
    {
        const CRect rc = clientRectOf(rowBars[i]);
        arrSpans.push_back({StartOf(rc, bHorz), EndOf(rc, bHorz)});
    }
    // A negative index means placement after the row's last bar, which then serves as the target.
    const int nTarget = kxdock::ChooseRowInsertTarget(arrSpans, nWanted);
    const bool bAfterLast = nTarget < 0;
    CControlBar* pTarget = bAfterLast ? rowBars[rowBars.GetSize() - 1] : rowBars[nTarget];
    // When the entry cannot be moved, both the bar and its window stay where they are.
    if (kxdock::MoveEntryIntoRow(m_arrBars, kxdock::FindEntry(m_arrBars, pBar), pTarget, bAfterLast) < 0)
        return false;

    const CRect rcTarget = clientRectOf(pTarget);
    CRect rc = rcBar;
    MoveAlong(rc, bHorz, nDelta);
    // The bar takes the target row's cross-axis coordinate.
    rc.OffsetRect(bHorz ? 0 : rcTarget.left - rc.left, bHorz ? rcTarget.top - rc.top : 0);
    // Along the row, a bar placed at a target starts no later than that target. A bar placed after
    // the last one starts no earlier than that bar's end.
    if (!bAfterLast && StartOf(rcTarget, bHorz) < StartOf(rc, bHorz))
        MoveAlong(rc, bHorz, StartOf(rcTarget, bHorz) - StartOf(rc, bHorz));
    else if (bAfterLast && StartOf(rc, bHorz) < EndOf(rcTarget, bHorz))
        MoveAlong(rc, bHorz, EndOf(rcTarget, bHorz) - StartOf(rc, bHorz));
    // The window moves only when its rect changed, and it does so without a redraw or a
    // position-changing notice.
    if (rc != rcBar)
        pBar->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                           SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOSENDCHANGING);
    return true;
}
