/*
 * Edits the dock bars' row array and lays out rows of bars. The array is a CPtrArray of bar
 * pointers and placeholders, small ids from 1 to 0xFFFF stored as pointers, with a nullptr at
 * index 0, at the end and between rows; the editing helpers keep that form, and IsRowArraySound
 * checks it. MeasureRow and ShareRowExtent split a row's length among resizable panes, and
 * EndLayoutRow closes a row while a layout grows its size. LayoutOuterRowItems places tool-bar
 * items end to end, calls FitRowSegment when one runs past the extent and wraps when that fails,
 * then moves items toward their recorded places in BuildRowOrder's rank order.
 */
#include "uitoolkit/core/ExtDockRows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kxdock
{

// ---- the row array ----

bool IsPlaceholder(const void* pEntry)
{
    // The subtraction wraps nullptr round to the largest value, so only 1 to 0xFFFF count as
    // placeholders; row ends and real pointers above that range do not.
    return reinterpret_cast<uintptr_t>(pEntry) - 1 < 0xFFFF;
}

void* PlaceholderOf(UINT nId)
{
    // Only the low 16 bits are kept, so ids 7 and 0x10007 give the same placeholder, and an id
    // whose low bits are zero gives nullptr, which the array reads as a row end.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(nId & 0xFFFF));
}

// A linear scan that returns the first match and skips nPosExclude, so a second copy of the same
// entry can be found; it returns -1 when the entry is absent.
int FindEntry(const CPtrArray& arr, const void* pEntry, int nPosExclude)
{
    for (int i = 0; i < arr.GetSize(); ++i)
        if (i != nPosExclude && arr[i] == pEntry)
            return i;
    return -1;
}

// nPos must be at least 1. If the entry was alone in its row, two nullptrs end up side by side and
// one is dropped: removing A from nullptr, A, nullptr, B, nullptr leaves nullptr, B, nullptr.
void RemoveEntry(CPtrArray& arr, int nPos)
{
    arr.RemoveAt(nPos);
    if (nPos < arr.GetSize() && arr[nPos] == nullptr && arr[nPos - 1] == nullptr)
        arr.RemoveAt(nPos);
}

bool RemovePlaceholder(CPtrArray& arr, UINT nId)
{
    const int nPos = FindEntry(arr, PlaceholderOf(nId));
    if (nPos <= 0)
        return false;
    RemoveEntry(arr, nPos);
    return true;
}

bool IsRowArrayEmpty(const CPtrArray& arr)
{
    for (INT_PTR i = 0; i < arr.GetSize(); ++i)
        if (arr[i] != nullptr)
            return false;
    return true;
}

bool IsRowArraySound(const CPtrArray& arr)
{
    // Sound means non-empty, nullptr at both ends and never two nullptrs in a row, so no row is
    // empty; a lone nullptr passes.
    if (arr.GetSize() == 0 || arr[0] != nullptr || arr[arr.GetSize() - 1] != nullptr)
        return false;
    for (INT_PTR i = 1; i < arr.GetSize(); ++i)
        if (arr[i] == nullptr && arr[i - 1] == nullptr)
            return false;
    return true;
}

// *pFirst gets the row's first index, never below 1, and *pEnd the index of the nullptr that
// closes the row; nPos should be an entry, not a row end.
void RowBounds(const CPtrArray& arr, int nPos, int* pFirst, int* pEnd)
{
    int nFirst = nPos;
    while (nFirst > 0 && arr[nFirst - 1] != nullptr)
        --nFirst;
    int nEnd = nPos;
    while (nEnd < arr.GetSize() && arr[nEnd] != nullptr)
        ++nEnd;
    *pFirst = std::max(nFirst, 1);
    *pEnd = nEnd;
}

RemoveOutcome RemoveBarEntry(CPtrArray& arr, void* pBar, UINT nId, int nPosExclude, int nAddPlaceholder,
                             bool bResizable)
{
    // A resizable bar never leaves a placeholder behind.
    if (bResizable && nAddPlaceholder == 1)
        nAddPlaceholder = 0;
    const int nPos = FindEntry(arr, pBar, nPosExclude);
    if (nPos <= 0)
        return RemoveOutcome::NotFound;
    nId &= 0xFFFF;
    if (nAddPlaceholder == 1 && nId != 0)
    {
        // If a placeholder for this id already exists, the bar is simply removed, so an id never
        // gets a second placeholder.
        if (FindEntry(arr, PlaceholderOf(nId)) > 0)
        {
            RemoveEntry(arr, nPos);
            return RemoveOutcome::Removed;
        }
        // The placeholder takes the bar's slot, so the row keeps its place and shape.
        arr[nPos] = PlaceholderOf(nId);
        return RemoveOutcome::LeftPlaceholder;
    }
    RemoveEntry(arr, nPos);
    // Any nAddPlaceholder other than 0 or 1 ends here as Removed.
    return nAddPlaceholder == 0 && nId != 0 ? RemoveOutcome::RemovedWithPlaceholders : RemoveOutcome::Removed;
}

// Makes the entry a row of its own and returns its new index; nPos must be at least 1. For A B C
// with B at index 2, B moves to index 1 with a row end after it, giving B | A C, and 1 is
// returned.
int IsolateEntry(CPtrArray& arr, int nPos)
{
    const bool bBefore = arr[nPos - 1] != nullptr;
    const bool bAfter = nPos + 1 < arr.GetSize() && arr[nPos + 1] != nullptr;
    // Last in its row: a row end in front of it puts it in a new row behind the others, one index
    // further on.
    if (bBefore && !bAfter)
    {
        arr.InsertAt(nPos, static_cast<void*>(nullptr));
        return nPos + 1;
    }
    if (bBefore && bAfter)
    {
        // In front of its row, with the rest of the row behind a row end.
        int nFirst = 0, nEnd = 0;
        RowBounds(arr, nPos, &nFirst, &nEnd);
        void* pEntry = arr[nPos];
        arr.RemoveAt(nPos);
        arr.InsertAt(nFirst, pEntry);
        arr.InsertAt(nFirst + 1, static_cast<void*>(nullptr));
        return nFirst;
    }
    // First in its row: a row end behind it is enough; an entry already alone is left as it is.
    if (bAfter)
        arr.InsertAt(nPos + 1, static_cast<void*>(nullptr));
    return nPos;
}

// Walks from nRefPos to the row end before or after the reference row, stopping at index 0 or the
// last index, and inserts a new row for pBar there, returning pBar's index. With nullptr, A,
// nullptr, B, nullptr, nRefPos 3 and bBefore, the result is nullptr, A, nullptr, X, nullptr, B,
// nullptr and 3 is returned.
int InsertAsNewRow(CPtrArray& arr, int nRefPos, bool bBefore, void* pBar)
{
    int nPos = nRefPos;
    const int nLast = static_cast<int>(arr.GetSize()) - 1;
    while (nPos > 0 && nPos < nLast && arr[nPos] != nullptr)
        nPos += bBefore ? -1 : 1;
    arr.InsertAt(nPos, pBar);
    // Inserting twice at the same index puts the new row end in front of pBar, while the row end
    // the walk found now closes pBar's row.
    arr.InsertAt(nPos, static_cast<void*>(nullptr));
    return nPos + 1;
}

void InsertAsFirstRow(CPtrArray& arr, void* pBar)
{
    arr.InsertAt(1, pBar);
    // A size below 3 means the array held only its leading nullptr; either way pBar's row still
    // needs a closing row end.
    if (arr.GetSize() < 3 || arr[2] != nullptr)
        arr.InsertAt(2, static_cast<void*>(nullptr));
}

void AppendToLastRow(CPtrArray& arr, void* pBar)
{
    // With rows present, the old closing nullptr, now at size - 3, is removed so pBar joins the
    // last row: nullptr, A, nullptr becomes nullptr, A, X, nullptr.
    const bool bHadRows = arr.GetSize() > 1;
    arr.Add(pBar);
    arr.Add(nullptr);
    if (bHadRows)
        arr.RemoveAt(arr.GetSize() - 3);
}

// Like IsolateEntry, but it splits the row around the entry in place instead of reordering it: A B
// C with B at index 2 becomes A | B | C, and 3 is returned. nPos must be at least 1.
int SeparateEntry(CPtrArray& arr, int nPos)
{
    if (nPos + 1 >= arr.GetSize() || arr[nPos + 1] != nullptr)
        arr.InsertAt(nPos + 1, static_cast<void*>(nullptr));
    if (arr[nPos - 1] != nullptr)
    {
        arr.InsertAt(nPos, static_cast<void*>(nullptr));
        ++nPos;
    }
    return nPos;
}

// ---- sharing a row's length among resizable panes ----

RowMeasure MeasureRow(std::vector<RowPane>& arrPanes, int nLength, int nBorder)
{
    RowMeasure measure;
    measure.nLength = nLength;
    int nTotal = nBorder;
    for (size_t i = 0; i < arrPanes.size(); ++i)
    {
        RowPane& pane = arrPanes[i];
        if (pane.bResizable)
        {
            // A resizable pane is first raised to its minimum; only that minimum counts toward the
            // running total, while its extent goes into nSum.
            pane.nExtent = std::max(pane.nExtent, pane.nMinExtent);
            nTotal += pane.nMinExtent;
            measure.nSum += pane.nExtent;
        }
        else
        {
            nTotal += pane.nExtent;
            measure.nLength -= pane.nExtent;
        }
        // Example: nLength 300, nBorder 10 and panes resizable 50 (min 80), fixed 100, resizable
        // 120 (min 40). The first is raised to 80 (total 90); the fixed pane makes the total 190
        // and the length 200; the third brings the total to 230, so nOverflowAt is 2 and nSum
        // stays 80.
        if (nTotal > measure.nLength)
        {
            // That pane starts another row: its length is no part of this one.
            if (pane.bResizable)
                measure.nSum -= pane.nExtent;
            measure.nOverflowAt = static_cast<int>(i);
            break;
        }
    }
    return measure;
}

void ShareRowExtent(std::vector<RowPane>& arrPanes, int nDelta, int nLastResizable, int nThickness)
{
    int nResizable = 0, nAtMinimum = 0;
    for (const RowPane& pane : arrPanes)
    {
        if (!pane.bResizable)
            continue;
        ++nResizable;
        if (pane.nExtent <= pane.nMinExtent)
            ++nAtMinimum;
    }
    if (nResizable == 0 || nDelta == 0)
        return;
    // When no pane can move, the whole delta goes to the pane at nLastResizable, even below its
    // minimum; a negative index drops the delta.
    if (nAtMinimum == nResizable)
    {
        if (nLastResizable >= 0)
            arrPanes[static_cast<size_t>(nLastResizable)].nExtent += nDelta;
        return;
    }
    // The delta is handed out one pixel per pane per round, in pane order, skipping panes at their
    // minimum. For -3 over panes of 100 and 51, both with minimum 50, round one gives 99 and 50
    // and round two 98.
    const int nStep = nDelta > 0 ? 1 : -1;
    // Every round moves at least one pixel while a pane can move, so the
    // bound is never reached by a sound row; it keeps a layout from spinning.
    const int nMaxRounds = 2 * std::abs(nDelta);
    for (int nRound = 0; nRound < nMaxRounds && nDelta != 0 && nAtMinimum < nResizable; ++nRound)
    {
        for (RowPane& pane : arrPanes)
        {
            if (nDelta == 0 || nAtMinimum >= nResizable)
                break;
            if (!pane.bResizable)
                continue;
            pane.nThickness = nThickness;
            if (pane.nExtent <= pane.nMinExtent)
                continue;
            pane.nExtent += nStep;
            nDelta -= nStep;
            if (pane.nExtent <= pane.nMinExtent)
                ++nAtMinimum;
        }
    }
}

void EndLayoutRow(CSize& size, CPoint& pos, int& nRowThickness, bool bHorz)
{
    // There is nothing to close when no pane has opened a row, so a second call does nothing.
    if (nRowThickness == 0)
        return;
    if (bHorz)
    {
        // Steps the position past the row, stretches the size to cover it, one pixel short on the
        // axis across the rows, and starts the next row at 0 along it.
        pos.y += nRowThickness;
        size.cx = std::max(size.cx, pos.x);
        size.cy = std::max(size.cy, pos.y) - 1;
        pos.x = 0;
    }
    else
    {
        pos.x += nRowThickness;
        size.cx = std::max(size.cx, pos.x) - 1;
        size.cy = std::max(size.cy, pos.y);
        pos.y = 0;
    }
    nRowThickness = 0;
}

// ---- tool-bar rows of the outer dock bars ----

namespace
{

int StartOf(const RECT& rc, bool bHorz)
{
    return bHorz ? rc.left : rc.top;
}

int EndOf(const RECT& rc, bool bHorz)
{
    return bHorz ? rc.right : rc.bottom;
}

int LengthOf(const RECT& rc, bool bHorz)
{
    return EndOf(rc, bHorz) - StartOf(rc, bHorz);
}

int LengthOf(const SIZE& size, bool bHorz)
{
    return bHorz ? size.cx : size.cy;
}

int ThicknessOf(const RECT& rc, bool bHorz)
{
    return bHorz ? rc.bottom - rc.top : rc.right - rc.left;
}

void MoveAlong(RECT& rc, bool bHorz, int nDelta)
{
    if (bHorz)
    {
        rc.left += nDelta;
        rc.right += nDelta;
    }
    else
    {
        rc.top += nDelta;
        rc.bottom += nDelta;
    }
}

void MoveStartTo(RECT& rc, bool bHorz, int nStart)
{
    MoveAlong(rc, bHorz, nStart - StartOf(rc, bHorz));
}

void SetStart(RECT& rc, bool bHorz, int nStart)
{
    (bHorz ? rc.left : rc.top) = nStart;
}

void SetEnd(RECT& rc, bool bHorz, int nEnd)
{
    (bHorz ? rc.right : rc.bottom) = nEnd;
}

int PreferredLength(const OuterPositionData& pos, bool bHorz)
{
    return bHorz ? pos.m_nExtentH : pos.m_nExtentV;
}

bool HasRecord(const OuterRowItem& item)
{
    return item.m_bExtBar && item.m_pPos != nullptr && !item.m_pPos->IsEmpty();
}

int LastIndex(const OuterRowItems& items)
{
    return static_cast<int>(items.GetSize()) - 1;
}

} // namespace

// Fills order with the indices nFirst to nLast, where nLast -1 means the last item. Items with a
// usable record come first, sorted by m_nOrder with ties kept in index order, then the rest in
// index order. With bInit, missing record values are filled in from the current layout; without
// it, empty records or empty rectangles go to the tail.
void BuildRowOrder(bool bHorz, CArray<int, int>& order, OuterRowItems& items, bool bInit, int nFirst, int nLast)
{
    order.RemoveAll();
    if (nLast < 0)
        nLast = LastIndex(items);
    CArray<int, int> arrTail;
    DWORD nNextRank = static_cast<DWORD>(items.GetSize());
    for (int i = nFirst; i <= nLast; ++i)
    {
        OuterRowItem& item = items[i];
        OuterPositionData* pPos = item.m_bExtBar ? item.m_pPos : nullptr;
        if (pPos == nullptr)
        {
            arrTail.Add(i);
            continue;
        }
        if (bInit)
        {
            // New records get ranks above the item count, counting up in index order.
            if (pPos->IsEmpty())
                pPos->m_nOrder = ++nNextRank;
            if (CRect(pPos->m_rcBar).IsRectEmpty())
                pPos->m_rcBar = item.m_rcCurrent;
            LONG& nPreferred = bHorz ? pPos->m_nExtentH : pPos->m_nExtentV;
            if (nPreferred == 0)
                nPreferred = LengthOf(item.m_rcCurrent, bHorz);
            // The preferred length is capped at the calculated size along the row.
            nPreferred = std::min(nPreferred, static_cast<LONG>(LengthOf(item.m_sizeCalc, bHorz)));
        }
        else if (pPos->IsEmpty() || CRect(pPos->m_rcBar).IsRectEmpty())
        {
            arrTail.Add(i);
            continue;
        }
        INT_PTR nAt = 0;
        while (nAt < order.GetSize() && items[order[nAt]].m_pPos->m_nOrder <= pPos->m_nOrder)
            ++nAt;
        order.InsertAt(nAt, i);
    }
    order.Append(arrTail);
}

void EqualizeRowThickness(bool bHorz, OuterRowItems& items, int nFirst, int nLast)
{
    // Only extension bars that sync thickness take part; with fewer than two nothing changes,
    // otherwise each is set across the row to the thickest.
    int nThickest = 0, nCount = 0;
    for (int i = nFirst; i <= nLast; ++i)
    {
        if (!items[i].m_bExtBar || !items[i].m_bSyncsThickness)
            continue;
        ++nCount;
        nThickest = std::max(nThickest, ThicknessOf(items[i].m_rcCalc, bHorz));
    }
    if (nCount < 2)
        return;
    for (int i = nFirst; i <= nLast; ++i)
    {
        OuterRowItem& item = items[i];
        if (!item.m_bExtBar || !item.m_bSyncsThickness)
            continue;
        if (bHorz)
            item.m_rcCalc.bottom = item.m_rcCalc.top + nThickest;
        else
            item.m_rcCalc.right = item.m_rcCalc.left + nThickest;
    }
}

// Moves items nFirst to nLast by nDelta, using up the gaps before pushing neighbours and staying
// within 0 and nExtent, and returns how far the leading item moved. Items at 0..10 and 15..25 with
// nExtent 40 and nDelta 8: the second is pushed 3 and the first moves 8, giving 8..18 and 18..28.
int ShiftRowItems(bool bHorz, OuterRowItems& items, int nFirst, int nLast, int nDelta, int nExtent)
{
    if (nDelta == 0 || nFirst > nLast)
        return 0;
    if (nFirst == nLast)
    {
        RECT& rc = items[nFirst].m_rcCalc;
        const int nStart = StartOf(rc, bHorz);
        // A single item is not moved back below 0 or forward past nExtent, and does not move
        // forward at all if it already ends past nExtent.
        int nMoved;
        if (nDelta < 0)
            nMoved = std::max(nDelta, -nStart);
        else
            nMoved = std::max(0, std::min(nDelta, nExtent - EndOf(rc, bHorz)));
        MoveAlong(rc, bHorz, nMoved);
        return nMoved;
    }
    // Moving forward, the first item leads: the gap to the next absorbs what it can and the rest
    // pushes on, so the first moves by the gap plus what the others managed.
    if (nDelta > 0)
    {
        RECT& rc = items[nFirst].m_rcCalc;
        const int nGap = std::max(0, StartOf(items[nFirst + 1].m_rcCalc, bHorz) - EndOf(rc, bHorz));
        if (nGap >= nDelta)
        {
            MoveAlong(rc, bHorz, nDelta);
            return nDelta;
        }
        const int nMoved = ShiftRowItems(bHorz, items, nFirst + 1, nLast, nDelta - nGap, nExtent) + nGap;
        MoveAlong(rc, bHorz, nMoved);
        return nMoved;
    }
    // Moving back, the last item leads and pushes the ones before it, mirroring the forward case.
    RECT& rc = items[nLast].m_rcCalc;
    const int nGap = std::max(0, StartOf(rc, bHorz) - EndOf(items[nLast - 1].m_rcCalc, bHorz));
    if (nGap >= -nDelta)
    {
        MoveAlong(rc, bHorz, nDelta);
        return nDelta;
    }
    const int nMoved = ShiftRowItems(bHorz, items, nFirst, nLast - 1, nDelta + nGap, nExtent) - nGap;
    MoveAlong(rc, bHorz, nMoved);
    return nMoved;
}

// Moves the item to the start recorded in pPos, pushing the items after it when moving forward and
// those before it when moving back.
void MoveItemToPreferred(bool bHorz, OuterRowItems& items, int nIndex, const OuterPositionData* pPos, int nExtent)
{
    if (nExtent <= 0 || pPos == nullptr)
        return;
    const int nDelta = StartOf(pPos->m_rcBar, bHorz) - StartOf(items[nIndex].m_rcCalc, bHorz);
    if (nDelta > 0)
        ShiftRowItems(bHorz, items, nIndex, LastIndex(items), nDelta, nExtent);
    else if (nDelta < 0)
        ShiftRowItems(bHorz, items, 0, nIndex, nDelta, nExtent);
}

// Moves the item toward its recorded start only as far as the gaps to its neighbours allow,
// without pushing them: with the previous item ending at 30, an item at 50..70 whose record starts
// at 20 goes to 30..50.
void SlideItemToPreferred(bool bHorz, OuterRowItems& items, int nIndex, const OuterPositionData* pPos, int nExtent)
{
    if (nExtent <= 0 || pPos == nullptr)
        return;
    RECT& rc = items[nIndex].m_rcCalc;
    const int nStart = StartOf(rc, bHorz);
    const int nLength = LengthOf(rc, bHorz);
    const int nTarget = StartOf(pPos->m_rcBar, bHorz);
    if (nTarget > nStart)
    {
        // The last item does not move forward toward its record; it is only pulled back to end at
        // nExtent.
        if (nIndex == LastIndex(items))
        {
            if (EndOf(rc, bHorz) > nExtent)
                MoveStartTo(rc, bHorz, nExtent - nLength);
            return;
        }
        const int nRoom = StartOf(items[nIndex + 1].m_rcCalc, bHorz) - nLength;
        MoveStartTo(rc, bHorz, std::max(nStart, std::min(nTarget, nRoom)));
    }
    else if (nTarget < nStart)
    {
        // Likewise the first item only comes back to 0 if it starts before it.
        if (nIndex == 0)
        {
            if (nStart < 0)
                MoveStartTo(rc, bHorz, 0);
            return;
        }
        const int nRoom = EndOf(items[nIndex - 1].m_rcCalc, bHorz);
        MoveStartTo(rc, bHorz, std::min(nStart, std::max(nTarget, nRoom)));
    }
}

// Tries to fit items nFirst to nLast within 0..nExtent, first by closing free space and then by
// shrinking items toward m_sizeMin. It works on copies, so on failure it returns false, sets
// *pSingleRow false and leaves the items' rectangles as they were.
bool FitRowSegment(OuterRowItems& items, int nFirst, int nLast, int nExtent, bool bHorz, bool* pSingleRow,
                   bool* pCompressed)
{
    std::vector<CRect> arrRects;
    for (int i = nFirst; i <= nLast; ++i)
        arrRects.push_back(items[i].m_rcCalc);
    const int nCount = nLast - nFirst + 1;
    // nFree sums the space before the first item, the gaps between items and, when there is more
    // than one item, the space after the last.
    int nFree = StartOf(arrRects.front(), bHorz);
    int nLengths = 0;
    for (int i = 0; i < nCount; ++i)
    {
        if (i > 0)
            nFree += StartOf(arrRects[i], bHorz) - EndOf(arrRects[i - 1], bHorz);
        nLengths += LengthOf(arrRects[i], bHorz);
    }
    if (nCount > 1)
        nFree += nExtent - EndOf(arrRects.back(), bHorz);
    const int nOverflow = nLengths - nExtent;

    bool bFits = false;
    bool bRedistributed = false;
    // With free space, items are packed from the end, each moved back to end no later than nExtent
    // or the next item's start; the segment fits if the first item still starts at 0 or later.
    if (nFree > 0)
    {
        int nLimit = nExtent;
        for (int i = nCount - 1; i >= 0; --i)
        {
            if (EndOf(arrRects[i], bHorz) > nLimit)
                MoveStartTo(arrRects[i], bHorz, nLimit - LengthOf(arrRects[i], bHorz));
            nLimit = StartOf(arrRects[i], bHorz);
        }
        bFits = StartOf(arrRects.front(), bHorz) >= 0;
    }
    if (!bFits)
    {
        // Shrinking must remove the overflow less any positive free space: lengths 60 and 50
        // packed end to end in an extent of 100 leave 10 to remove.
        int nToRemove = nFree > 0 ? nOverflow - nFree : nOverflow;
        if (nToRemove < 0)
        {
            if (pSingleRow != nullptr)
                *pSingleRow = false;
            return false;
        }
        int nLimit = nExtent;
        // Packs from the end again; each item gives up to its length over its minimum by moving
        // its start forward, so its end stays put.
        for (int i = nCount - 1; i >= 0; --i)
        {
            const int nLength = LengthOf(arrRects[i], bHorz);
            const int nMin = LengthOf(items[nFirst + i].m_sizeMin, bHorz);
            const int nGive = std::min(std::max(nLength - nMin, 0), nToRemove);
            MoveStartTo(arrRects[i], bHorz, nLimit - nLength);
            if (nGive > 0)
            {
                SetStart(arrRects[i], bHorz, StartOf(arrRects[i], bHorz) + nGive);
                nToRemove -= nGive;
            }
            nLimit = StartOf(arrRects[i], bHorz);
        }
        if (nToRemove > 0 || StartOf(arrRects.front(), bHorz) < 0)
        {
            if (pSingleRow != nullptr)
                *pSingleRow = false;
            return false;
        }
        if (StartOf(arrRects.front(), bHorz) == 0 && nCount > 1)
        {
            // The bars placed most recently take their preferred lengths
            // back from those placed before them.
            for (int i = 0; i < nCount; ++i)
                items[nFirst + i].m_rcCalc = arrRects[i];
            // BuildRowOrder without bInit only reads the records; arrRects is indexed by item
            // index minus nFirst.
            CArray<int, int> order;
            BuildRowOrder(bHorz, order, items, false, nFirst, nLast);
            bRedistributed = true;
            bool bChanged = false;
            // From the second-last rank down, each item short of its preferred length takes the
            // difference from items later in rank order, the last first. Each giver yields no more
            // than its length over its minimum and loses it at its end.
            for (INT_PTR k = order.GetSize() - 2; k >= 0; --k)
            {
                const int nTaker = order[k];
                if (!HasRecord(items[nTaker]))
                    continue;
                RECT& rcTaker = arrRects[nTaker - nFirst];
                int nWanted = PreferredLength(*items[nTaker].m_pPos, bHorz) - LengthOf(rcTaker, bHorz);
                if (nWanted <= 0)
                    continue;
                int nGot = 0;
                for (INT_PTR g = order.GetSize() - 1; g > k && nGot < nWanted; --g)
                {
                    const int nGiver = order[g];
                    if (!HasRecord(items[nGiver]))
                        continue;
                    RECT& rcGiver = arrRects[nGiver - nFirst];
                    const int nSpare = LengthOf(rcGiver, bHorz) - LengthOf(items[nGiver].m_sizeMin, bHorz);
                    const int nGive = std::min(std::max(nSpare, 0), nWanted - nGot);
                    SetEnd(rcGiver, bHorz, EndOf(rcGiver, bHorz) - nGive);
                    nGot += nGive;
                }
                if (nGot > 0)
                {
                    SetEnd(rcTaker, bHorz, EndOf(rcTaker, bHorz) + nGot);
                    bChanged = true;
                }
            }
            // Lengths changed, so the rectangles are laid end to end again from 0.
            if (bChanged)
            {
                int nPos = 0;
                for (CRect& rc : arrRects)
                {
                    MoveStartTo(rc, bHorz, nPos);
                    nPos = EndOf(rc, bHorz);
                }
            }
        }
    }

    for (int i = 0; i < nCount; ++i)
        items[nFirst + i].m_rcCalc = arrRects[i];
    // *pCompressed changes only while it is false and only for a segment at either end of the
    // list; it becomes true if lengths were redistributed or the items run gap-free from 0 to
    // nExtent.
    if (pCompressed != nullptr && !*pCompressed && (nFirst == 0 || nLast == LastIndex(items)))
    {
        bool bFillsRow = StartOf(arrRects.front(), bHorz) == 0 && EndOf(arrRects.back(), bHorz) >= nExtent;
        for (int i = 1; i < nCount && bFillsRow; ++i)
            bFillsRow = StartOf(arrRects[i], bHorz) == EndOf(arrRects[i - 1], bHorz);
        *pCompressed = bRedistributed || bFillsRow;
    }
    return true;
}

// Lays items out end to end from *pPos, wrapping into more rows when a segment cannot be fitted.
// It reports the row count and whether the rows were compressed, and leaves in *pSizeFixed and
// *pPos the size covered and the position after the last row.
void LayoutOuterRowItems(CSize* pSizeFixed, CPoint* pPos, int nExtent, bool bHorz, bool bFloating, OuterRowItems& items,
                         int* pRowCount, bool* pCompressed)
{
    *pRowCount = 1;
    *pCompressed = false;
    if (items.GetSize() == 0)
        return;
    CArray<int, int> order;
    BuildRowOrder(bHorz, order, items, true, 0, -1);

    int nSegment = 0;
    int nRowThickness = 0;
    bool bLastFits = true;
    for (int i = 0; i < items.GetSize(); ++i)
    {
        OuterRowItem& item = items[i];
        item.m_rcCalc = CRect(*pPos, item.m_sizeCalc);
        // Docked items are never placed before where they currently start.
        if (!bFloating && StartOf(item.m_rcCurrent, bHorz) > StartOf(item.m_rcCalc, bHorz))
            MoveStartTo(item.m_rcCalc, bHorz, StartOf(item.m_rcCurrent, bHorz));
        // Only a non-extension bar, or one in fixed mode, that reaches nExtent triggers a fit;
        // other items may run past it here and are cut back at the end.
        if (EndOf(item.m_rcCalc, bHorz) >= nExtent && (!item.m_bExtBar || item.m_bFixedMode))
        {
            bool bSingleRow = true;
            bLastFits = FitRowSegment(items, nSegment, i, nExtent, bHorz, &bSingleRow, pCompressed);
            // On failure the row count grows, the segment's thickness is equalized and its row
            // closed, and this item is placed again at the start of the next row, which it begins.
            if (!bLastFits)
            {
                ++*pRowCount;
                *pCompressed = true;
                EqualizeRowThickness(bHorz, items, nSegment, i);
                EndLayoutRow(*pSizeFixed, *pPos, nRowThickness, bHorz);
                nSegment = i;
                item.m_rcCalc = CRect(*pPos, item.m_sizeCalc);
                bLastFits = true;
            }
        }
        (bHorz ? pPos->x : pPos->y) = EndOf(item.m_rcCalc, bHorz);
        nRowThickness = std::max(nRowThickness, ThicknessOf(item.m_rcCalc, bHorz));
    }
    if (bLastFits)
        EqualizeRowThickness(bHorz, items, nSegment, LastIndex(items));

    if (*pRowCount == 1)
    {
        // Back toward the places the users chose, the least recent first, so
        // that the most recent has the last word.
        auto wantsMove = [&](int nIndex)
        {
            const OuterRowItem& item = items[nIndex];
            return HasRecord(item) && !CRect(item.m_pPos->m_rcBar).IsRectEmpty() &&
                   StartOf(item.m_pPos->m_rcBar, bHorz) != StartOf(item.m_rcCalc, bHorz);
        };
        // In a single row only, items move toward their records in descending rank, so the lowest
        // rank moves last; a pushing pass comes first, then one that only slides within gaps.
        for (INT_PTR k = order.GetSize() - 1; k >= 0; --k)
            if (wantsMove(order[k]))
                MoveItemToPreferred(bHorz, items, order[k], items[order[k]].m_pPos, nExtent);
        for (INT_PTR k = order.GetSize() - 1; k >= 0; --k)
            if (wantsMove(order[k]))
                SlideItemToPreferred(bHorz, items, order[k], items[order[k]].m_pPos, nExtent);
    }

    for (int i = 0; i < items.GetSize(); ++i)
    {
        RECT& rc = items[i].m_rcCalc;
        // Items still past nExtent are cut back to it, but never below their minimum length, so
        // one can still overrun.
        if (EndOf(rc, bHorz) > nExtent)
            SetEnd(rc, bHorz, std::max(nExtent, StartOf(rc, bHorz) + LengthOf(items[i].m_sizeMin, bHorz)));
    }
    EndLayoutRow(*pSizeFixed, *pPos, nRowThickness, bHorz);
}

} // namespace kxdock
