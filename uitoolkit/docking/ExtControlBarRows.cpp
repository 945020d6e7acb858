// A resizable bar in its row: its sizes, the queries about its row and
// neighbours, the layout of a whole row of panes, and contracting and
// expanding it among them.
#include "framework/win/FrameWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"

#include <algorithm>
#include <vector>

namespace
{

// Sizes and lays out the resizable bars that share a row in a dock bar's entry array, where null
// entries end rows. The helpers here sort out entries and pick a row extent and thickness from the
// horizontal or vertical docked size. They also gather the row's bounding rect and fullness over
// an index range. CalcDynamicLayout does the row layout, and only the row's first visible pane
// runs it. That pane measures every visible bar, breaks the row where it overflows, shares the
// spare length among the panes and moves all the windows in one deferred update. The row queries
// walk the same array from the bar's own index. Minimizing, maximizing and making the bar sole
// only change the stored extents or the array, then ask the parent frame to recalculate its
// layout.
CExtControlBar* AsExtBar(void* pEntry)
{
    if (!kxdock::IsBarEntry(pEntry))
        return nullptr;
    auto* pBar = static_cast<CControlBar*>(pEntry);
    return pBar->IsKindOf(RUNTIME_CLASS(CExtControlBar)) ? static_cast<CExtControlBar*>(pBar) : nullptr;
}

// A bar is resizable only when it is a toolkit bar that is not in fixed mode, so plain control
// bars and non-bar entries never count as resizable.
bool IsResizableEntry(void* pEntry)
{
    CExtControlBar* pBar = AsExtBar(pEntry);
    return pBar != nullptr && !pBar->IsFixedMode();
}

// resizableOnly takes precedence over toolkitOnly; when both are false, every entry passes.
bool PassesRowFilter(void* pEntry, bool bToolkitOnly, bool bResizableOnly)
{
    if (bResizableOnly)
        return IsResizableEntry(pEntry);
    return !bToolkitOnly || AsExtBar(pEntry) != nullptr;
}

// Returns a reference so that callers can write the value back: a horizontal row runs along cx of
// the horizontal docked size, and a vertical row along cy of the vertical one.
LONG& RowExtentOf(CExtControlBar* pBar, bool bHorz)
{
    return bHorz ? pBar->m_sizeDockedH.cx : pBar->m_sizeDockedV.cy;
}

// The thickness is the other dimension of the same stored size.
LONG& RowThicknessOf(CExtControlBar* pBar, bool bHorz)
{
    return bHorz ? pBar->m_sizeDockedH.cy : pBar->m_sizeDockedV.cx;
}

int RowMinExtentOf(const CExtControlBar* pBar, bool bHorz)
{
    return bHorz ? pBar->GetMinimalWidth() : pBar->GetMinimalHeight();
}

// What the row collections report besides the bars.
struct RowFacts
{
    // Screen coordinates, because it is built from GetWindowRect.
    CRect rcUnion;
    bool bAnyResizable = false;
    bool bFull = false;
};

// Union, resizable and fullness over the bars of [nFirst, nEnd), visible
// ones only when asked.
RowFacts FactsOfRow(const CDockBar* pDockBar, int nFirst, int nEnd, bool bVisibleOnly)
{
    RowFacts facts;
    facts.rcUnion.SetRectEmpty();
    const bool bHorz = (pDockBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    int nSum = 0;
    for (int i = nFirst; i < nEnd; ++i)
    {
        void* pEntry = pDockBar->m_arrBars[i];
        if (!kxdock::IsBarEntry(pEntry))
            continue;
        auto* pBar = static_cast<CControlBar*>(pEntry);
        if (bVisibleOnly && !pBar->IsVisible())
            continue;
        CRect rc;
        pBar->GetWindowRect(&rc);
        facts.rcUnion.UnionRect(&facts.rcUnion, &rc);
        nSum += bHorz ? rc.Width() : rc.Height();
        facts.bAnyResizable = facts.bAnyResizable || IsResizableEntry(pEntry);
        if (CExtControlBar* pExtBar = AsExtBar(pEntry))
            facts.bFull = facts.bFull || pExtBar->OccupiesWholeRow();
    }
    CRect rcDockBar;
    pDockBar->GetWindowRect(&rcDockBar);
    // nSum counts every bar, plain ones too. With a dock bar 800 wide, bars of 400 and 399 already
    // count as full. A single toolkit bar that occupies its whole row also makes the row full.
    facts.bFull = facts.bFull || nSum >= (bHorz ? rcDockBar.Width() : rcDockBar.Height()) - 1;
    return facts;
}

// Each out pointer is optional, and a null one is skipped.
void ReportFacts(const RowFacts& facts, RECT* pUnion, bool* pAnyResizable, bool* pFull)
{
    if (pUnion != nullptr)
        *pUnion = facts.rcUnion;
    if (pAnyResizable != nullptr)
        *pAnyResizable = facts.bAnyResizable;
    if (pFull != nullptr)
        *pFull = facts.bFull;
}

// The entries of the bar's own row, [*pFirst, *pEnd); false when the bar is
// not docked.
bool FindOwnRow(const CControlBar* pBar, int* pFirst, int* pEnd)
{
    const int nSelf = pBar->m_pDockBar != nullptr ? kxdock::FindEntry(pBar->m_pDockBar->m_arrBars, pBar) : -1;
    // An index of zero or below is treated the same as not docked.
    if (nSelf <= 0)
        return false;
    kxdock::RowBounds(pBar->m_pDockBar->m_arrBars, nSelf, pFirst, pEnd);
    return true;
}

// The resizable bars of a docked bar's row when it shares the row with
// another one.
bool PanesSharingRow(const CExtControlBar* pBar, CArray<CExtControlBar*, CExtControlBar*>& arrBars)
{
    // With both flags false, IsAloneInRow counts every visible bar of the row, plain ones
    // included.
    if (pBar->IsFloating() || pBar->IsAloneInRow(false, false))
        return false;
    pBar->CollectRowToolkitBars(arrBars, true);
    // The resizable toolkit bars are collected hidden ones included, and at least two are needed.
    return arrBars.GetSize() >= 2;
}

} // namespace

CSize CExtControlBar::GetDesiredSize(bool bHorz)
{
    // The floated size is returned unchanged. A docked size has its thickness raised to a minimal
    // value, and that raise is stored, so it lasts.
    if (IsFloating())
        return m_sizeFloated;
    if (bHorz)
    {
        m_sizeDockedH.cy = std::max(m_sizeDockedH.cy, static_cast<LONG>(GetMinimalWidth()));
        return m_sizeDockedH;
    }
    m_sizeDockedV.cx = std::max(m_sizeDockedV.cx, static_cast<LONG>(GetMinimalHeight()));
    return m_sizeDockedV;
}

CSize CExtControlBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    // Only the orientation flag matters; the stretch flag is ignored.
    return GetDesiredSize(bHorz != FALSE);
}

CSize CExtControlBar::CalcDynamicLayout(int nLength, DWORD nMode)
{
    // Fixed-size bars size themselves; only panes share rows.
    if (m_bFixedMode)
        return CControlBar::CalcDynamicLayout(nLength, nMode);
    const bool bHorz = (nMode & LM_HORZ) != 0;
    // When the bar is floating or not being docked, a positive nLength sets the floated length on
    // the axis that LM_LENGTHY selects. LM_MRUWIDTH or LM_COMMIT then return the floated size as
    // it stands.
    if ((nMode & (LM_HORZDOCK | LM_VERTDOCK)) == 0 || IsFloating())
    {
        if (nLength > 0)
            ((nMode & LM_LENGTHY) != 0 ? m_sizeFloated.cy : m_sizeFloated.cx) = nLength;
        if ((nMode & (LM_MRUWIDTH | LM_COMMIT)) != 0)
            return m_sizeFloated;
        return GetDesiredSize(bHorz);
    }
    // Only a negative length on a docked, non-floating dock bar goes on to lay out the row; every
    // other call just reports the desired size.
    if (nLength >= 0 || m_pDockBar == nullptr || m_pDockBar->m_bFloating)
        return GetDesiredSize(bHorz);

    CDockBar* pDockBar = m_pDockBar;
    const CRect rcLayout = pDockBar->m_rectLayout;
    int nAvailable = bHorz ? rcLayout.Width() : rcLayout.Height();
    // A positive length with an empty layout rect, for example one with zero height, skips the
    // layout.
    if (nAvailable > 0 && rcLayout.IsRectEmpty())
        return GetDesiredSize(bHorz);
    // With no layout length, the client rect of the dock bar is used instead. If that is zero too,
    // 3 is used, so that MeasureRow never gets a length of zero or less.
    if (nAvailable <= 0)
    {
        CRect rcClient;
        pDockBar->GetClientRect(&rcClient);
        nAvailable = bHorz ? rcClient.Width() : rcClient.Height();
        if (nAvailable <= 0)
            nAvailable = 3;
    }

    CPtrArray& arr = pDockBar->m_arrBars;
    const int nSelf = kxdock::FindEntry(arr, this);
    if (nSelf <= 0)
        return GetDesiredSize(bHorz);
    int nFirst = 0, nEnd = 0;
    kxdock::RowBounds(arr, nSelf, &nFirst, &nEnd);
    // The first pane of a row lays out the whole row; a hidden one is never
    // asked for its layout, so it leaves the row to the next visible one.
    for (int i = nFirst; i < nSelf; ++i)
        if (IsResizableEntry(arr[i]) && static_cast<CControlBar*>(arr[i])->IsVisible())
            return GetDesiredSize(bHorz);

    // arrVisible and arrPanes run in parallel: index i in both refers to the same visible bar,
    // plain bars included.
    std::vector<CControlBar*> arrVisible;
    std::vector<kxdock::RowPane> arrPanes;
    // The largest thickness among the resizable panes, which is handed to ShareRowExtent.
    int nThickness = 0;
    for (int i = nFirst; i < nEnd; ++i)
    {
        if (!kxdock::IsBarEntry(arr[i]) || !static_cast<CControlBar*>(arr[i])->IsVisible())
            continue;
        auto* pBar = static_cast<CControlBar*>(arr[i]);
        kxdock::RowPane pane;
        pane.bResizable = IsResizableEntry(pBar);
        if (pane.bResizable)
        {
            auto* pPane = static_cast<CExtControlBar*>(pBar);
            pane.nExtent = RowExtentOf(pPane, bHorz);
            pane.nMinExtent = RowMinExtentOf(pPane, bHorz);
            pane.nThickness = static_cast<int>(RowThicknessOf(pPane, bHorz));
            nThickness = std::max(nThickness, pane.nThickness);
        }
        else
        {
            // The length the dock bar gives it, not its window's: a bar docked
            // but not yet laid out has no width, the panes would share the
            // whole row, and the dock bar would then push the last pane past
            // the row's end, where it keeps a zero width.
            const CSize size = pBar->CalcDynamicLayout(-1, CExtDockBar::LayoutModeFor(pBar->m_dwStyle));
            pane.nExtent = bHorz ? size.cx : size.cy;
        }
        arrVisible.push_back(pBar);
        arrPanes.push_back(pane);
    }
    // This equals arrVisible.size() when this bar is not among the visible ones.
    const auto nSelfVisible =
        static_cast<int>(std::find(arrVisible.begin(), arrVisible.end(), this) - arrVisible.begin());

    // A lone visible bar takes the whole available length, but never less than its minimum. With
    // 600 available and a minimum of 50, it gets 600.
    if (arrVisible.size() == 1)
        RowExtentOf(this, bHorz) = std::max(RowMinExtentOf(this, bHorz), nAvailable);
    else
    {
        // The border size is the horizontal or vertical border from afxData, matched to the row's
        // direction. A non-negative nOverflowAt names the visible bar at which the row overflows.
        const kxdock::RowMeasure measure =
            kxdock::MeasureRow(arrPanes, nAvailable, bHorz ? afxData.cyBorder2 : afxData.cxBorder2);
        bool bShare = true;
        if (measure.nOverflowAt >= 0)
        {
            CControlBar* pOverflow = arrVisible[static_cast<size_t>(measure.nOverflowAt)];
            const int nOverflowPos = kxdock::FindEntry(arr, pOverflow);
            // When the overflow comes before this bar, a null after the overflowing bar ends the
            // row there, so this bar lands in a following row. The method returns without moving
            // any window.
            if (measure.nOverflowAt < nSelfVisible)
            {
                arr.InsertAt(nOverflowPos + 1, static_cast<void*>(nullptr));
                return GetDesiredSize(bHorz);
            }
            if (measure.nOverflowAt == nSelfVisible)
            {
                // The pane takes the room the bars before it leave; the bars
                // after it go on in a row of their own, so that none is put
                // past the row's end, and no share of this row is theirs.
                RowExtentOf(this, bHorz) = std::max(RowMinExtentOf(this, bHorz), measure.nLength);
                // The null is inserted only when none is there already, so no empty row is made.
                if (arr[nOverflowPos + 1] != nullptr)
                    arr.InsertAt(nOverflowPos + 1, static_cast<void*>(nullptr));
                // Only the bars up to this one are moved. The bars after it, now in the next row,
                // keep their windows and their stored extents.
                arrVisible.resize(static_cast<size_t>(nSelfVisible) + 1);
                bShare = false;
            }
            else
            {
                // When the overflow comes after this bar, the null goes before the overflowing
                // bar, which then starts the next row. Both arrays are cut to the bars before it,
                // so only those share the length.
                arr.InsertAt(nOverflowPos, static_cast<void*>(nullptr));
                arrVisible.resize(static_cast<size_t>(measure.nOverflowAt));
                arrPanes.resize(static_cast<size_t>(measure.nOverflowAt));
            }
        }
        if (bShare)
        {
            // The spare length is nLength minus nSum, for example 800 minus 700 gives 100. The
            // last resizable pane is passed along with it, and nLastResizable stays -1 when there
            // is none.
            int nLastResizable = -1;
            for (size_t i = 0; i < arrPanes.size(); ++i)
                if (arrPanes[i].bResizable)
                    nLastResizable = static_cast<int>(i);
            kxdock::ShareRowExtent(arrPanes, measure.nLength - measure.nSum, nLastResizable, nThickness);
            // The shared results are written back into each resizable pane's docked size; plain
            // bars keep whatever they had.
            for (size_t i = 0; i < arrPanes.size(); ++i)
            {
                if (!arrPanes[i].bResizable)
                    continue;
                auto* pPane = static_cast<CExtControlBar*>(arrVisible[i]);
                RowExtentOf(pPane, bHorz) = arrPanes[i].nExtent;
                RowThicknessOf(pPane, bHorz) = arrPanes[i].nThickness;
            }
        }
    }

    // The row changes on screen in one update.
    CRect rcDockBar;
    pDockBar->GetWindowRect(&rcDockBar);
    // If BeginDeferWindowPos or any DeferWindowPos returns null, the remaining moves are skipped
    // and EndDeferWindowPos is not called.
    HDWP hDWP = ::BeginDeferWindowPos(static_cast<int>(arrVisible.size()));
    int nPos = 0;
    for (CControlBar* pBar : arrVisible)
    {
        CRect rcCurrent;
        pBar->GetWindowRect(&rcCurrent);
        // Rects are made relative to the dock bar's window before they are compared and placed.
        rcCurrent.OffsetRect(-rcDockBar.left, -rcDockBar.top);
        CRect rc = rcCurrent;
        // A resizable pane takes its stored docked size; any other bar keeps the size its window
        // already has.
        if (IsResizableEntry(pBar))
        {
            auto* pPane = static_cast<CExtControlBar*>(pBar);
            const CSize size = bHorz ? pPane->m_sizeDockedH : pPane->m_sizeDockedV;
            rc.right = rc.left + size.cx;
            rc.bottom = rc.top + size.cy;
        }
        // Each bar is placed right after the previous one along the row, starting at 0, and keeps
        // its position across the row. Widths of 200 and 300 place the bars at 0 and 200, leaving
        // nPos at 500.
        rc.OffsetRect(bHorz ? nPos - rc.left : 0, bHorz ? 0 : nPos - rc.top);
        nPos = bHorz ? rc.right : rc.bottom;
        // Only bars whose rect actually changed are deferred.
        if (rc != rcCurrent && hDWP != nullptr)
            hDWP = ::DeferWindowPos(hDWP, pBar->m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    if (hDWP != nullptr)
        ::EndDeferWindowPos(hDWP);
    return GetDesiredSize(bHorz);
}

// ---- row queries ----

CControlBar* CExtControlBar::GetRowNeighbour(bool bForward, bool toolkitOnly, bool resizableOnly) const
{
    if (m_pDockBar == nullptr)
        return nullptr;
    const CPtrArray& arr = m_pDockBar->m_arrBars;
    const int nSelf = kxdock::FindEntry(arr, this);
    if (nSelf <= 0)
        return nullptr;
    // Steps one entry at a time in the chosen direction. It stops at a null, which ends the row,
    // at either end of the array, or at index 0. Placeholders and entries that fail the filter are
    // skipped, so the nearest entry that passes is returned.
    for (int i = nSelf + (bForward ? 1 : -1); i > 0 && i < arr.GetSize() && arr[i] != nullptr; i += bForward ? 1 : -1)
        if (!kxdock::IsPlaceholder(arr[i]) && PassesRowFilter(arr[i], toolkitOnly, resizableOnly))
            return static_cast<CControlBar*>(arr[i]);
    return nullptr;
}

CExtControlBar* CExtControlBar::GetVisibleRowNeighbour(bool bForward) const
{
    // Goes from one resizable toolkit neighbour to the next and passes over hidden ones, so the
    // first visible bar in that direction wins.
    for (CControlBar* pNext = GetRowNeighbour(bForward, true, true); pNext != nullptr;
         pNext = static_cast<CExtControlBar*>(pNext)->GetRowNeighbour(bForward, true, true))
        if (pNext->IsVisible())
            return static_cast<CExtControlBar*>(pNext);
    return nullptr;
}

CControlBar* CExtControlBar::GetRowEndBar(bool bForward, bool toolkitOnly, bool resizableOnly) const
{
    CControlBar* pEnd = nullptr;
    if (m_pDockBar != nullptr)
    {
        const CPtrArray& arr = m_pDockBar->m_arrBars;
        const int nSelf = kxdock::FindEntry(arr, this);
        // pEnd is overwritten on each match, so the farthest bar that passes in that direction is
        // kept.
        for (int i = nSelf + (bForward ? 1 : -1); nSelf > 0 && i > 0 && i < arr.GetSize() && arr[i] != nullptr;
             i += bForward ? 1 : -1)
            if (!kxdock::IsPlaceholder(arr[i]) && PassesRowFilter(arr[i], toolkitOnly, resizableOnly))
                pEnd = static_cast<CControlBar*>(arr[i]);
    }
    // When nothing lies in that direction, the nearest bar the other way is used, and failing that
    // the bar itself. For example, the last bar of a row asked for the forward end gets its
    // backward neighbour.
    if (pEnd == nullptr)
        pEnd = GetRowNeighbour(!bForward, toolkitOnly, resizableOnly);
    return pEnd != nullptr ? pEnd : const_cast<CExtControlBar*>(this);
}

void CExtControlBar::CollectRowBars(CArray<CControlBar*, CControlBar*>& arrOut, RECT* pUnion, int* pIndex,
                                    bool* anyResizable, bool* pFull) const
{
    // The output is cleared and the index set to -1 before any early return, so an undocked bar
    // yields an empty array.
    arrOut.RemoveAll();
    if (pIndex != nullptr)
        *pIndex = -1;
    int nFirst = 0, nEnd = 0;
    if (!FindOwnRow(this, &nFirst, &nEnd))
        return;
    for (int i = nFirst; i < nEnd; ++i)
    {
        void* pEntry = m_pDockBar->m_arrBars[i];
        if (!kxdock::IsBarEntry(pEntry) || !static_cast<CControlBar*>(pEntry)->IsVisible())
            continue;
        // The index is the bar's position among the visible bars collected, and it stays -1 when
        // this bar is hidden.
        if (pEntry == this && pIndex != nullptr)
            *pIndex = static_cast<int>(arrOut.GetSize());
        arrOut.Add(static_cast<CControlBar*>(pEntry));
    }
    ReportFacts(FactsOfRow(m_pDockBar, nFirst, nEnd, true), pUnion, anyResizable, pFull);
}

void CExtControlBar::CollectRowToolkitBars(CArray<CExtControlBar*, CExtControlBar*>& arrOut, bool skipFixed,
                                           RECT* pUnion, int* pIndex, bool* anyResizable, bool* pFull) const
{
    arrOut.RemoveAll();
    if (pIndex != nullptr)
        *pIndex = -1;
    int nFirst = 0, nEnd = 0;
    if (!FindOwnRow(this, &nFirst, &nEnd))
        return;
    for (int i = nFirst; i < nEnd; ++i)
    {
        // Unlike CollectRowBars, hidden bars are collected here, and the facts below are taken
        // over every bar in the row, not only the visible ones.
        CExtControlBar* pBar = AsExtBar(m_pDockBar->m_arrBars[i]);
        if (pBar == nullptr || (skipFixed && pBar->IsFixedMode()))
            continue;
        if (pBar == this && pIndex != nullptr)
            *pIndex = static_cast<int>(arrOut.GetSize());
        arrOut.Add(pBar);
    }
    ReportFacts(FactsOfRow(m_pDockBar, nFirst, nEnd, false), pUnion, anyResizable, pFull);
}

void CExtControlBar::CollectAdjacentRow(bool bNext, CArray<CControlBar*, CControlBar*>& arrOut, RECT* pUnion,
                                        int* pPosition, bool* anyResizable, bool* pFull) const
{
    arrOut.RemoveAll();
    // pPosition gets the bar's array index, or -1 when undocked, even when the adjacent row turns
    // out to be missing.
    const int nSelf = m_pDockBar != nullptr ? kxdock::FindEntry(m_pDockBar->m_arrBars, this) : -1;
    if (pPosition != nullptr)
        *pPosition = nSelf;
    if (nSelf <= 0)
        return;
    const CPtrArray& arr = m_pDockBar->m_arrBars;
    int nFirst = 0, nEnd = 0;
    kxdock::RowBounds(arr, nSelf, &nFirst, &nEnd);
    // This indexes one past this row's end or two before its start. A null there, or an index
    // outside the array or at 0, means there is no such row.
    int nAdjacent = bNext ? nEnd + 1 : nFirst - 2;
    if (nAdjacent <= 0 || nAdjacent >= arr.GetSize() || arr[nAdjacent] == nullptr)
        return;
    kxdock::RowBounds(arr, nAdjacent, &nFirst, &nEnd);
    for (int i = nFirst; i < nEnd; ++i)
        if (kxdock::IsBarEntry(arr[i]) && static_cast<CControlBar*>(arr[i])->IsVisible())
            arrOut.Add(static_cast<CControlBar*>(arr[i]));
    ReportFacts(FactsOfRow(m_pDockBar, nFirst, nEnd, true), pUnion, anyResizable, pFull);
}

// Keeps a count of the non-placeholder entries since the last null, hidden bars included, and
// reports true when this bar is met with the count at zero. With resizableOnly, a non-resizable
// entry met before this bar returns false.
bool CExtControlBar::IsFirstInRow(bool resizableOnly) const
{
    if (m_pDockBar == nullptr)
        return false;
    const CPtrArray& arr = m_pDockBar->m_arrBars;
    int nCount = 0;
    for (INT_PTR i = 0; i < arr.GetSize(); ++i)
    {
        void* pEntry = arr[i];
        if (pEntry == nullptr)
        {
            nCount = 0;
            continue;
        }
        if (kxdock::IsPlaceholder(pEntry))
            continue;
        if (resizableOnly && !IsResizableEntry(pEntry))
            return false;
        if (pEntry == this)
            return nCount == 0;
        ++nCount;
    }
    return false;
}

bool CExtControlBar::IsLastInRow(bool resizableOnly) const
{
    // With resizableOnly, the bar is compared with the last resizable toolkit bar, hidden ones
    // counted. Otherwise it is compared with the last visible bar, so a hidden bar gets false.
    if (resizableOnly)
    {
        CArray<CExtControlBar*, CExtControlBar*> arrBars;
        CollectRowToolkitBars(arrBars, true);
        return arrBars.GetSize() > 0 && arrBars[arrBars.GetSize() - 1] == this;
    }
    CArray<CControlBar*, CControlBar*> arrBars;
    CollectRowBars(arrBars);
    return arrBars.GetSize() > 0 && arrBars[arrBars.GetSize() - 1] == this;
}

bool CExtControlBar::IsAloneInRow(bool bCountNonResizable, bool bCountResizable) const
{
    CArray<CControlBar*, CControlBar*> arrBars;
    CollectRowBars(arrBars);
    int nCounted = 0;
    for (INT_PTR i = 0; i < arrBars.GetSize(); ++i)
    {
        const bool bResizable = IsResizableEntry(arrBars[i]);
        // With both flags equal, every visible bar counts; with only one set, only that kind
        // counts. A pane next to one toolbar, asked with (true, false), counts 1 and gets true.
        if ((bCountNonResizable && !bCountResizable && bResizable) ||
            (bCountResizable && !bCountNonResizable && !bResizable))
            continue;
        ++nCounted;
    }
    return nCounted == 1;
}

bool CExtControlBar::IsMaximizedInRow() const
{
    // A minimized bar is never maximized.
    if (!IsDocked() || IsFloating() || IsMinimizedInRow())
        return false;
    CArray<CExtControlBar*, CExtControlBar*> arrBars;
    CollectRowToolkitBars(arrBars, true);
    // The bar is maximized when every other resizable toolkit bar of the row, hidden ones
    // included, is minimized.
    for (INT_PTR i = 0; i < arrBars.GetSize(); ++i)
        if (arrBars[i] != this && !arrBars[i]->IsMinimizedInRow())
            return false;
    return true;
}

void CExtControlBar::MinimizeInRow()
{
    CArray<CExtControlBar*, CExtControlBar*> arrBars;
    if (!PanesSharingRow(this, arrBars))
        return;
    const bool bHorz = IsDockedHorizontally();
    LONG& nExtent = RowExtentOf(this, bHorz);
    // nFreed is the extent above the minimum, for example 300 with a minimum of 40 frees 260. That
    // amount is handed out one unit at a time, round-robin, so two other bars gain 130 each.
    int nFreed = nExtent - RowMinExtentOf(this, bHorz);
    nExtent = RowMinExtentOf(this, bHorz);
    while (nFreed > 0)
        for (INT_PTR i = 0; i < arrBars.GetSize() && nFreed > 0; ++i)
            if (arrBars[i] != this)
            {
                ++RowExtentOf(arrBars[i], bHorz);
                --nFreed;
            }
    // The layout is recalculated first, then focus goes to the docking frame.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->RecalcLayout();
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->SetFocus();
}

void CExtControlBar::MaximizeInRow()
{
    CArray<CExtControlBar*, CExtControlBar*> arrBars;
    if (!PanesSharingRow(this, arrBars))
        return;
    const bool bHorz = IsDockedHorizontally();
    for (INT_PTR i = 0; i < arrBars.GetSize(); ++i)
    {
        if (arrBars[i] == this)
            continue;
        // Every other bar takes its minimal extent, also one below it; the
        // bar gets what they gave up.
        LONG& nOther = RowExtentOf(arrBars[i], bHorz);
        const LONG nMin = RowMinExtentOf(arrBars[i], bHorz);
        // Each other bar gives up its extent above its minimum. Others at 200 and 150 with a
        // minimum of 40 each add 160 plus 110, so the bar gains 270.
        RowExtentOf(this, bHorz) += nOther - nMin;
        nOther = nMin;
    }
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->RecalcLayout();
}

void CExtControlBar::MakeSoleInRow()
{
    CFrameWnd* pFrame = GetParentFrame();
    // The frame's layout is recalculated before the bar's index is looked up, and again once the
    // bar has been separated.
    if (pFrame != nullptr)
        pFrame->RecalcLayout();
    if (m_pDockBar == nullptr)
        return;
    const int nSelf = kxdock::FindEntry(m_pDockBar->m_arrBars, this);
    if (nSelf <= 0)
        return;
    kxdock::SeparateEntry(m_pDockBar->m_arrBars, nSelf);
    // 32767 is the largest value a signed 16-bit coordinate can hold.
    RowExtentOf(this, IsDockedHorizontally()) = 32767;
    if (pFrame != nullptr)
        pFrame->RecalcLayout();
}

void CExtControlBar::RepositionChild(int cx, int cy, bool bRepaint)
{
    // Nothing happens unless the child is meant to fill the client area. Only the first child
    // window is moved.
    if (!m_bChildFillsClient)
        return;
    HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
    if (hChild == nullptr)
        return;
    CRect rc(0, 0, cx, cy);
    // A negative cx or cy means the current client rect is used instead of the given size.
    if (cx < 0 || cy < 0)
        GetClientRect(&rc);
    // A floating bar keeps room for the system frame width and height on each side.
    if (IsFloating())
        rc.DeflateRect(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
    CRect rcChild;
    ::GetWindowRect(hChild, &rcChild);
    // The child's screen rect is turned into this bar's client coordinates, so the comparison uses
    // the same coordinates as rc, and the child is moved only when its rect differs.
    ScreenToClient(&rcChild);
    if (rcChild != rc)
        ::MoveWindow(hChild, rc.left, rc.top, rc.Width(), rc.Height(), bRepaint ? TRUE : FALSE);
}
