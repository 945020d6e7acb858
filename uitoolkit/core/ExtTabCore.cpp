/*
 * Tab-strip model that owns its items in m_items, links each to its neighbours, and tracks the
 * selected index, the visible count and the tab style bits. Consecutive items form a group from a
 * group-start item up to the next one. ModifyItemStyle, the insert and delete paths, selection and
 * scrolling keep these counters in step and mark the layout dirty. RecalcLayout then measures the
 * items and places them along the strip, works out the scroll range and the part buttons, and
 * records the first and last visible items. HitTest relies on those results, so it is only
 * accurate after a RecalcLayout that follows the last change.
 */
#include "uitoolkit/core/ExtTabCore.h"

#include <algorithm>

namespace
{

// Resets part rects, the item area and the rest area to nothing.
const RECT EmptyRect = {0, 0, 0, 0};

} // namespace

// Returns null for any index outside the list; LinkNeighbours and EraseItems rely on this at both
// ends.
CExtTabCore::Item* CExtTabCore::GetItem(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return nullptr;
    return m_items[nIndex].get();
}

// A missing item gives 0, the same as an item whose data is 0.
LONG_PTR CExtTabCore::GetItemData(int nIndex) const
{
    const Item* pItem = GetItem(nIndex);
    return pItem ? pItem->m_lParam : 0;
}

int CExtTabCore::FindItemIndex(const Item* pItem) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[i].get() == pItem)
            return i;
    return -1;
}

// The search starts just after nStartAfter, and any value below 0 starts it at item 0. Visibility
// filters only when exactly one of bVisible and bHidden is set; both set or both clear match any
// item.
int CExtTabCore::FindItemByData(LONG_PTR lParam, int nStartAfter, bool bVisible, bool bHidden) const
{
    for (int i = std::max(nStartAfter + 1, 0); i < GetItemCount(); ++i)
    {
        const Item& item = *m_items[i];
        if (item.m_lParam != lParam)
            continue;
        if (bVisible != bHidden && item.IsVisible() != bVisible)
            continue;
        return i;
    }
    return -1;
}

int CExtTabCore::FindItemByStyle(DWORD dwRequired, DWORD dwExcluded, int nStartAfter) const
{
    for (int i = std::max(nStartAfter + 1, 0); i < GetItemCount(); ++i)
    {
        const DWORD dwStyle = m_items[i]->m_dwStyle;
        // A zero dwRequired matches any style; otherwise one required bit is enough, and any
        // excluded bit rejects the item.
        if ((dwRequired == 0 || (dwStyle & dwRequired) != 0) && (dwStyle & dwExcluded) == 0)
            return i;
    }
    return -1;
}

// The group runs back to the nearest group-start item at or before nIndex, or to item 0 if none is
// flagged, and forward to the item before the next group start; a bad index gives -1 for both
// ends.
void CExtTabCore::GetGroupRange(int nIndex, int& nFirst, int& nLast) const
{
    if (nIndex < 0 || nIndex >= GetItemCount())
    {
        nFirst = nLast = -1;
        return;
    }
    nFirst = nIndex;
    while (nFirst > 0 && !m_items[nFirst]->IsGroupStart())
        --nFirst;
    nLast = nIndex;
    while (nLast + 1 < GetItemCount() && !m_items[nLast + 1]->IsGroupStart())
        ++nLast;
}

DWORD CExtTabCore::ModifyItemStyle(int nIndex, DWORD dwRemove, DWORD dwAdd)
{
    // The index is not checked: callers must pass a valid one.
    Item& item = *m_items[nIndex];
    const DWORD dwOld = item.m_dwStyle;
    DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    // A selected item is always also active in its group.
    if (dwNew & ItemSelected)
        dwNew |= ItemActiveInGroup;
    item.m_dwStyle = dwNew;
    // Only a change of the hidden bit moves the visible count, so setting an already set bit does
    // nothing to it.
    if ((dwOld ^ dwNew) & ItemHidden)
        m_nVisibleCount += (dwNew & ItemHidden) ? -1 : 1;
    if ((dwNew & ItemActiveInGroup) && !(dwOld & ItemActiveInGroup))
    {
        // Only one member of a group shows its full extent: the one that had
        // it before gives it up.
        bool bCleared = false;
        // Searches backward first, testing each item before stopping at the group start, so the
        // group-start item itself can lose the flag; an item that starts a group only searches
        // forward.
        if (!item.IsGroupStart())
        {
            for (int i = nIndex - 1; i >= 0; --i)
            {
                Item& other = *m_items[i];
                if (other.IsActiveInGroup())
                {
                    other.m_dwStyle &= ~ItemActiveInGroup;
                    bCleared = true;
                    break;
                }
                if (other.IsGroupStart())
                    break;
            }
        }
        for (int i = nIndex + 1; !bCleared && i < GetItemCount(); ++i)
        {
            Item& other = *m_items[i];
            if (other.IsGroupStart())
                break;
            if (other.IsActiveInGroup())
            {
                other.m_dwStyle &= ~ItemActiveInGroup;
                bCleared = true;
            }
        }
    }
    m_bLayoutDirty = true;
    return dwOld;
}

CExtTabCore::Item* CExtTabCore::InsertItem(const CString& sText, SIZE sizeIcon, DWORD dwStyle, int nIndex,
                                           LONG_PTR lParam)
{
    auto pItem = std::make_unique<Item>();
    pItem->m_dwStyle = dwStyle;
    pItem->m_sText = sText;
    pItem->m_sizeIcon = sizeIcon;
    pItem->m_lParam = lParam;
    return InsertItem(std::move(pItem), nIndex);
}

CExtTabCore::Item* CExtTabCore::InsertItem(std::unique_ptr<Item> pItem, int nIndex)
{
    // Any out-of-range index, including -1, appends the item.
    if (nIndex < 0 || nIndex > GetItemCount())
        nIndex = GetItemCount();
    Item* pResult = pItem.get();
    m_items.insert(m_items.begin() + nIndex, std::move(pItem));
    LinkNeighbours(nIndex);
    // The selection keeps pointing at the same item when the new one goes in at or before it.
    if (m_nSelIndex >= nIndex)
        ++m_nSelIndex;
    if (pResult->IsVisible())
        ++m_nVisibleCount;
    m_bLayoutDirty = true;
    return pResult;
}

// Repoints the item at nIndex and both its neighbours at each other; it must run after the vector
// has been changed.
void CExtTabCore::LinkNeighbours(int nIndex)
{
    Item* pPrev = GetItem(nIndex - 1);
    Item* pNext = GetItem(nIndex + 1);
    if (Item* pItem = GetItem(nIndex); pItem != nullptr)
    {
        pItem->m_pPrev = pPrev;
        pItem->m_pNext = pNext;
    }
    if (pPrev != nullptr)
        pPrev->m_pNext = GetItem(nIndex);
    if (pNext != nullptr)
        pNext->m_pPrev = GetItem(nIndex);
}

// Updates the counters for a removal without touching the vector; the count is clamped to the
// items that remain and returned, and bad arguments return 0, though the layout is still marked
// dirty.
int CExtTabCore::UnlistItems(int nIndex, int nCount)
{
    m_bLayoutDirty = true;
    if (nCount <= 0 || m_items.empty() || nIndex < 0 || nIndex >= GetItemCount())
        return 0;
    nCount = std::min(nCount, GetItemCount() - nIndex);
    // Checked before the shift below: a selection inside the range is cleared, and one after it
    // moves down by the count.
    const bool bSelectedGoes = m_nSelIndex >= nIndex && m_nSelIndex < nIndex + nCount;
    if (m_nSelIndex >= nIndex + nCount)
        m_nSelIndex -= nCount;
    for (int i = nIndex; i < nIndex + nCount; ++i)
        if (m_items[i]->IsVisible())
            --m_nVisibleCount;
    if (bSelectedGoes)
        m_nSelIndex = -1;
    return nCount;
}

// Does no bounds check of its own; it trusts the count already clamped by UnlistItems, then joins
// the survivors on either side of the gap.
void CExtTabCore::EraseItems(int nIndex, int nCount)
{
    if (nCount <= 0)
        return;
    m_items.erase(m_items.begin() + nIndex, m_items.begin() + nIndex + nCount);
    Item* pBefore = GetItem(nIndex - 1);
    Item* pAfter = GetItem(nIndex);
    if (pBefore != nullptr)
        pBefore->m_pNext = pAfter;
    if (pAfter != nullptr)
        pAfter->m_pPrev = pBefore;
}

int CExtTabCore::DeleteItems(int nIndex, int nCount)
{
    // UnlistItems must run first: it reads the visibility of the doomed items and clamps the count
    // that EraseItems then uses.
    nCount = UnlistItems(nIndex, nCount);
    EraseItems(nIndex, nCount);
    return nCount;
}

void CExtTabCore::DeleteAllItems()
{
    // An already empty list returns at once without marking the layout dirty.
    if (m_items.empty())
        return;
    m_items.clear();
    m_bLayoutDirty = true;
    m_nVisibleCount = 0;
    m_nSelIndex = -1;
}

int CExtTabCore::SelectItem(int nIndex, bool* pbAccepted)
{
    const int nOld = m_nSelIndex;
    // Any index outside the list means deselecting, i.e. -1.
    const int nNew = (nIndex < 0 || nIndex >= GetItemCount()) ? -1 : nIndex;
    // OnSelectionChange is asked first with bBefore set, and can veto the change; once accepted,
    // the index and the selected bits change and it is called again, and that second answer is
    // what pbAccepted reports. The old index is returned either way.
    bool bAccepted = OnSelectionChange(nOld, nNew, true);
    if (bAccepted)
    {
        m_nSelIndex = nNew;
        if (nOld >= 0)
            ModifyItemStyle(nOld, ItemSelected, 0);
        if (nNew >= 0)
            ModifyItemStyle(nNew, 0, ItemSelected);
        bAccepted = OnSelectionChange(nOld, nNew, false);
    }
    if (pbAccepted != nullptr)
        *pbAccepted = bAccepted;
    return nOld;
}

bool CExtTabCore::OnSelectionChange(int /*nOld*/, int nNew, bool bBefore)
{
    // Vetoes only selecting a disabled item; deselection and the after call are always accepted.
    return !(bBefore && nNew >= 0 && !m_items[nNew]->IsEnabled());
}

// Marks the layout dirty even when it returns early. Without scrolling it returns true; a missing
// or hidden item gives false.
bool CExtTabCore::EnsureVisible(int nIndex)
{
    m_bLayoutDirty = true;
    if (!IsScrollAvailable())
        return true;
    const Item* pItem = GetItem(nIndex);
    if (pItem == nullptr || !pItem->IsVisible())
        return false;
    const bool bHorz = IsHorizontal();
    // Item rects are in strip coordinates from the last layout, so subtracting the scroll position
    // gives the item's place in the visible span.
    const int nNear = (bHorz ? pItem->m_rc.left : pItem->m_rc.top) - m_nScrollPos;
    const int nFar = (bHorz ? pItem->m_rc.right : pItem->m_rc.bottom) - m_nScrollPos;
    const int nSpan =
        (bHorz ? m_rcItems.right - m_rcItems.left : m_rcItems.bottom - m_rcItems.top) + g_nEnsureVisibleSlack;
    // When the far edge overruns the span plus slack, the scroll moves to bring it in and then up
    // to the slack more, never past m_nScrollMax.
    if (nFar > nSpan)
    {
        m_nScrollPos += nFar - nSpan;
        m_nScrollPos += std::min(m_nScrollMax - m_nScrollPos, g_nEnsureVisibleSlack);
    }
    // When the near edge is before the start, the scroll moves back to it and then up to the slack
    // further, never below 0.
    if (nNear < 0)
    {
        m_nScrollPos += nNear;
        m_nScrollPos -= std::min(m_nScrollPos, g_nEnsureVisibleSlack);
    }
    m_nScrollPos = std::min(m_nScrollPos, m_nScrollMax);
    return true;
}

void CExtTabCore::SetScrollPosition(int nPos)
{
    // The position is held within 0 and the current m_nScrollMax.
    m_nScrollPos = std::clamp(nPos, 0, m_nScrollMax);
    m_bLayoutDirty = true;
}

DWORD CExtTabCore::ModifyTabWndStyle(DWORD dwRemove, DWORD dwAdd)
{
    const DWORD dwOld = m_dwTabStyle;
    m_dwTabStyle = (dwOld & ~dwRemove) | dwAdd;
    // Fit mode has no scrolling, so the position resets to 0.
    if (m_dwTabStyle & StyleFit)
        m_nScrollPos = 0;
    m_bLayoutDirty = true;
    return dwOld;
}

int CExtTabCore::SetOrientation(int nOrientation)
{
    const int nOld = GetOrientation();
    // Replaces only the orientation bits and keeps the other style bits.
    m_dwTabStyle = (m_dwTabStyle & ~DWORD(StyleOrientationMask)) | (DWORD(nOrientation) & StyleOrientationMask);
    m_bLayoutDirty = true;
    return nOld;
}

CExtTabCore::Margins CExtTabCore::GetMarginMetrics() const
{
    // Group mode drops the last of the three margins from 2 to 0.
    return {4, 2, (m_dwTabStyle & StyleGroups) ? 0 : 2};
}

// Leaves the size as measured; MeasureItem calls it last, just before storing m_size.
void CExtTabCore::AdjustItemExtent(int /*nIndex*/, SIZE& /*size*/)
{
}

int CExtTabCore::PartButtonSide(int nSmallCaptionSide)
{
    // One pixel more than the small caption side, but never less than 12.
    return std::max(nSmallCaptionSide + 1, 12);
}

SIZE CExtTabCore::MeasureItem(int nIndex)
{
    Item& item = *m_items[nIndex];
    const CString sText = QueryItemText(nIndex);
    item.m_sizeIcon = QueryItemIconSize(nIndex);
    // With dual-font measuring the text is also measured in the other selection state, and the
    // larger of each dimension is kept, so the extent fits either font.
    item.m_sizeText = MeasureText(sText, item.IsSelected(), -1);
    if (IsDualFontMeasure())
    {
        const SIZE other = MeasureText(sText, !item.IsSelected(), OrientationTop);
        item.m_sizeText.cx = std::max(item.m_sizeText.cx, other.cx);
        item.m_sizeText.cy = std::max(item.m_sizeText.cy, other.cy);
    }
    const SIZE& icon = item.m_sizeIcon;
    SIZE size;
    if (IsHorizontal())
    {
        // Horizontal: e.g. text 40 by 13 with a 16 by 16 icon gives 40 + 16 + 3 + 7 = 66 by
        // max(16, 13) + 4 = 20, held to at least 24 by 20.
        size.cx = std::max<LONG>(item.m_sizeText.cx + icon.cx + (icon.cx >= 1 ? 3 : 0) + 7, 24);
        size.cy = std::max<LONG>(std::max(icon.cy, item.m_sizeText.cy) + 4, 20);
    }
    else
    {
        // The vertical branch grows the stored text size itself (40 by 13 becomes 50 by 15), and
        // RecalcLayout later subtracts that stored cx when collapsing groups.
        item.m_sizeText.cx += 10;
        item.m_sizeText.cy += 2;
        size.cx = std::max<LONG>(std::max(icon.cx, item.m_sizeText.cy) + 4, 20);
        // With text 40 by 13 and a 16-pixel icon this gives max(16, 15) + 4 = 20 by 3 + 16 + 50 +
        // 7 = 76.
        size.cy = std::max<LONG>((icon.cy >= 1 ? 3 : 0) + icon.cy + item.m_sizeText.cx + 7, 24);
    }
    AdjustItemExtent(nIndex, size);
    item.m_size = size;
    return size;
}

bool CExtTabCore::ShowsScrollButtons() const
{
    if (m_dwTabStyle & StyleFit)
        return false;
    // Fit mode never shows them; otherwise they show when scrolling is possible, or when neither
    // hide-idle nor multi-row is set.
    return IsScrollAvailable() || !((m_dwTabStyle & StyleHideIdleScroll) || IsMultiRow());
}

int CExtTabCore::CalcPartButtonsExtent(int nExtent, int nGap) const
{
    int nButtons = 0;
    int nResult = 0;
    // Close takes its extent plus two gaps; each other button takes its extent plus one gap. E.g.
    // close and help in a single row with extent 14 and gap 2: 18 + 3 * 16 = 66.
    if (m_dwTabStyle & StyleClose)
        nResult += nExtent + 2 * nGap;
    for (DWORD dwButton : {StyleTabList, StyleHelp})
        if (m_dwTabStyle & dwButton)
            ++nButtons;
    if (!(m_dwTabStyle & StyleFit) && !IsMultiRow())
    {
        // Reserved even while the buttons are hidden, so the strip keeps its
        // length when scrolling becomes possible.
        nButtons += 2;
        for (DWORD dwButton : {StyleHome, StyleEnd})
            if (m_dwTabStyle & dwButton)
                ++nButtons;
    }
    nResult += nButtons * (nExtent + nGap);
    // Without a close button one extra trailing gap is added whenever some button is counted.
    if (!(m_dwTabStyle & StyleClose) && nButtons > 0)
        nResult += nGap;
    return nResult;
}

void CExtTabCore::LayoutPartButtons(const RECT& rcFirst, int nExtent, int nGap)
{
    // Every part rect and every enabled bit is cleared first, so parts not placed below end up
    // empty and disabled.
    for (RECT& rc : m_rcParts)
        rc = EmptyRect;
    m_dwTabStyle &= ~(StylePreviousEnabled | StyleNextEnabled | StyleHomeEnabled | StyleEndEnabled);
    const bool bHorz = IsHorizontal();
    RECT rc = rcFirst;
    // Each placement steps back toward the start of the strip by one extent plus gap, so the first
    // part placed sits at rcFirst.
    auto place = [&](int nPart)
    {
        m_rcParts[nPart] = rc;
        const int nStep = nExtent + nGap;
        if (bHorz)
            rc.left -= nStep, rc.right -= nStep;
        else
            rc.top -= nStep, rc.bottom -= nStep;
    };
    if (m_dwTabStyle & StyleClose)
        place(PartClose);
    if (m_dwTabStyle & StyleTabList)
        place(PartTabList);
    if (m_dwTabStyle & StyleHelp)
        place(PartHelp);
    if (ShowsScrollButtons())
    {
        const bool bMultiRow = IsMultiRow();
        if ((m_dwTabStyle & StyleEnd) && !bMultiRow)
            place(PartEnd);
        place(PartNext);
        place(PartPrevious);
        if ((m_dwTabStyle & StyleHome) && !bMultiRow)
            place(PartHome);
    }
    // Home and Previous are enabled only when scrolled away from 0; End and Next only while the
    // position is below m_nScrollMax.
    if (IsScrollAvailable())
    {
        if (m_nScrollPos > 0)
            m_dwTabStyle |= StyleHomeEnabled | StylePreviousEnabled;
        if (m_nScrollPos < m_nScrollMax)
            m_dwTabStyle |= StyleEndEnabled | StyleNextEnabled;
    }
}

void CExtTabCore::RecalcLayout(const RECT& L)
{
    // A call while the layout is clean does nothing, even with a different rect; every mutating
    // method sets m_bLayoutDirty.
    if (!m_bLayoutDirty)
        return;
    m_bLayoutDirty = false;
    m_rcItems = m_rcRest = EmptyRect;
    m_nFirstVisible = m_nLastVisible = -1;
    m_bSomeClipped = false;
    // An empty rect leaves all areas empty and no visible items, with the dirty flag already
    // cleared.
    if (L.right <= L.left || L.bottom <= L.top)
        return;
    m_rcItems = L;
    const bool bHorz = IsHorizontal();
    const bool bMultiRow = IsMultiRow();
    const bool bGroups = (m_dwTabStyle & StyleGroups) != 0;
    const bool bNoCollapse = (m_dwTabStyle & StyleGroupsNoCollapse) != 0;
    bool bFit = (m_dwTabStyle & StyleFit) != 0;
    auto along = [bHorz](const SIZE& s) -> LONG { return bHorz ? s.cx : s.cy; };
    auto across = [bHorz](const SIZE& s) -> LONG { return bHorz ? s.cy : s.cx; };

    const int nRowGap = bMultiRow ? GetRowGap() : 0;
    int nRowLimit = 0;
    m_nTotalExtent = m_nScrollMax = 0;
    if (bMultiRow)
    {
        // In multi-row mode the item area starts with zero thickness and grows one row at a time;
        // each row may fill the strip length less the buttons, sized here for a 20-pixel item.
        const SIZE sizeButton = GetPartButtonExtent(20);
        const int nButtons = CalcPartButtonsExtent(along(sizeButton), 2);
        if (bHorz)
            m_rcItems.bottom = m_rcItems.top;
        else
            m_rcItems.right = m_rcItems.left;
        nRowLimit = (bHorz ? L.right - L.left : L.bottom - L.top) - nButtons;
        if (bGroups)
            bFit = false;
    }
    else if (bGroups)
    {
        m_nTotalExtent = m_nScrollMax = 10;
        bFit = false;
    }

    int nCross = 0;
    int nCounted = 0;
    int nRowUsed = 0, nRowHeight = 0, nPrevVisible = -1;
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i)
    {
        Item& item = *m_items[i];
        item.m_nLayoutFlags &= ~LayoutRowEnd;
        if (!item.IsVisible())
            continue;
        // Ungrouped items and non-collapsing groups are measured one by one; collapsed groups are
        // handled below, one whole group per pass.
        if (!bGroups || bNoCollapse)
        {
            const SIZE size = MeasureItem(i);
            // rows take their height from their own items
            if (bGroups || !bMultiRow)
                nCross = std::max<int>(nCross, across(size));
            if (bGroups)
            {
                m_nTotalExtent += along(size);
                if (item.IsGroupStart() && nCounted > 0)
                    m_nTotalExtent += g_nGroupGap;
            }
            else if (!bMultiRow)
                m_nTotalExtent += along(size);
            else if (nRowUsed + along(size) <= nRowLimit)
            {
                nRowUsed += along(size);
                nRowHeight = std::max<int>(nRowHeight, across(size));
                m_nTotalExtent = std::max(m_nTotalExtent, nRowHeight);
            }
            else
            {
                nRowHeight = std::max<int>(nRowHeight, across(size));
                (bHorz ? m_rcItems.bottom : m_rcItems.right) += nRowHeight + nRowGap;
                m_nTotalExtent = std::max(m_nTotalExtent, nRowHeight + nRowGap);
                m_items[nPrevVisible >= 0 ? nPrevVisible : i]->m_nLayoutFlags |= LayoutRowEnd;
                nRowUsed = along(size);
                nRowHeight = across(size);
            }
            nPrevVisible = i;
            ++nCounted;
            continue;
        }
        // A collapsed group: the active member shows all of itself, the
        // others only their icon. A member without an icon would show
        // nothing that tells what it is: it keeps its text.
        int nLast = i;
        // Finds the last member of the group so the whole group is measured before any member is
        // sized.
        while (nLast + 1 < nCount && !m_items[nLast + 1]->IsGroupStart())
            ++nLast;
        int nFull = 0, nShort = 0, nMembers = 0;
        for (int k = i; k <= nLast; ++k)
        {
            Item& member = *m_items[k];
            if (!member.IsVisible())
                continue;
            const SIZE size = MeasureItem(k);
            nFull = std::max<int>(nFull, along(size));
            // the text is measured unrotated: its length is cx on every side
            if (along(member.m_sizeIcon) >= 1)
                nShort = std::max<int>(nShort, along(size) - 3 - member.m_sizeText.cx);
            nCross = std::max<int>(nCross, across(size));
            ++nMembers;
        }
        if (item.IsGroupStart() && nCounted > 0)
            m_nTotalExtent += g_nGroupGap;
        for (int k = i; k <= nLast; ++k)
        {
            Item& member = *m_items[k];
            if (!member.IsVisible())
                continue;
            LONG& nAlong = bHorz ? member.m_size.cx : member.m_size.cy;
            // The active member takes the group's longest full extent, members with icons take its
            // longest short extent, and members without icons keep their measured size.
            if (member.IsActiveInGroup())
                nAlong = nFull;
            else if (along(member.m_sizeIcon) >= 1)
                nAlong = nShort;
            m_nTotalExtent += nAlong;
        }
        nCounted += nMembers;
        // Jumps to the group's last member so the loop goes on with the next group.
        i = nLast;
    }
    // Closes the last row, which the loop above leaves open.
    if (bMultiRow && !bGroups)
    {
        m_nTotalExtent = std::max(m_nTotalExtent, nRowHeight);
        (bHorz ? m_rcItems.bottom : m_rcItems.right) += nRowHeight;
    }

    const Margins margins = GetMarginMetrics();
    // The part buttons are sized from the thickest item.
    const SIZE sizeButton = GetPartButtonExtent(nCross);
    const int nButtonExtent = along(sizeButton);
    const int nReserve = margins.nTrail + CalcPartButtonsExtent(nButtonExtent, 2);
    // The strip is never thinner than 20 pixels.
    const int nThickness = std::max(nCross, 20);
    int nRowPos;
    if (bMultiRow)
    {
        nRowPos = (bHorz ? L.top : L.left) + margins.nOffset;
        m_nScrollPos = m_nScrollMax = 0;
    }
    else
    {
        switch (GetOrientation())
        {
        case OrientationTop:
            m_rcItems.top = L.top + margins.nOffset;
            m_rcItems.bottom = std::min<LONG>(m_rcItems.top + nThickness, L.bottom);
            // Top and bottom strips set a rest area only when space is left beside them; left and
            // right strips always set one.
            if (m_rcItems.bottom < L.bottom)
                m_rcRest = {L.left, m_rcItems.bottom, L.right, L.bottom};
            break;
        case OrientationBottom:
            m_rcItems.bottom = L.bottom - margins.nOffset;
            m_rcItems.top = std::max<LONG>(m_rcItems.bottom - nThickness, L.top);
            if (m_rcItems.top > L.top)
                m_rcRest = {L.left, L.top, L.right, m_rcItems.top};
            break;
        case OrientationLeft:
            m_rcItems.left = L.left + margins.nOffset;
            m_rcItems.right = std::min<LONG>(m_rcItems.left + nThickness, L.right);
            m_rcRest = {m_rcItems.right, L.top, L.right, L.bottom};
            break;
        default:
            m_rcItems.right = L.right - margins.nOffset;
            m_rcItems.left = std::max<LONG>(m_rcItems.right - nThickness, L.left);
            m_rcRest = {L.left, L.top, m_rcItems.left, L.bottom};
            break;
        }
        nRowPos = bHorz ? m_rcItems.top : m_rcItems.left;
    }
    // The lead margin and the room reserved for part buttons trim the item area along the axis.
    if (bHorz)
        m_rcItems.left += margins.nLead, m_rcItems.right -= nReserve;
    else
        m_rcItems.top += margins.nLead, m_rcItems.bottom -= nReserve;
    const int nStart = bHorz ? m_rcItems.left : m_rcItems.top;
    const int nLength = bHorz ? m_rcItems.right - m_rcItems.left : m_rcItems.bottom - m_rcItems.top;
    if (!bMultiRow)
    {
        // The scroll range is how far the items overrun the item area, and the current position is
        // held within it.
        m_nScrollMax = std::max(0, m_nTotalExtent - nLength);
        m_nScrollPos = std::min(m_nScrollPos, m_nScrollMax);
    }

    int nEqual = 0;
    // In fit mode, when items overflow or StyleEqualAlways is set, every visible item gets an
    // equal share, at least 24 pixels: e.g. 300 pixels over 4 items gives 75 each.
    if (bFit && m_nVisibleCount > 0 && (IsScrollAvailable() || (m_dwTabStyle & StyleEqualAlways)))
        nEqual = std::max(24, nLength / m_nVisibleCount);

    RECT rcFirst;
    if (bHorz)
    {
        // The first button rect sits at the trailing end of the strip, centred across the item
        // area.
        rcFirst.right = L.right - margins.nTrail - 2;
        rcFirst.left = rcFirst.right - sizeButton.cx;
        rcFirst.top = m_rcItems.top + (m_rcItems.bottom - m_rcItems.top - sizeButton.cy) / 2;
        rcFirst.bottom = rcFirst.top + sizeButton.cy;
    }
    else
    {
        rcFirst.bottom = L.bottom - margins.nTrail - 2;
        rcFirst.top = rcFirst.bottom - sizeButton.cy;
        rcFirst.left = m_rcItems.left + (m_rcItems.right - m_rcItems.left - sizeButton.cx) / 2;
        rcFirst.right = rcFirst.left + sizeButton.cx;
    }
    // Must run after the scroll range is known, since the enabled bits depend on m_nScrollPos and
    // m_nScrollMax.
    LayoutPartButtons(rcFirst, nButtonExtent, 2);

    // Along the axis item rects start at 0 in strip coordinates, while across the axis they use
    // the real row position.
    auto place = [&](Item& item, int nPos)
    {
        if (bHorz)
            item.m_rc = {nPos, nRowPos, nPos + item.m_size.cx, nRowPos + item.m_size.cy};
        else
            item.m_rc = {nRowPos, nPos, nRowPos + item.m_size.cx, nPos + item.m_size.cy};
    };
    int nPos = 0;
    if (!bMultiRow)
    {
        nCounted = 0;
        for (int i = 0; i < nCount; ++i)
        {
            Item& item = *m_items[i];
            if (!item.IsVisible())
                continue;
            item.m_nLayoutFlags &= ~LayoutClipped;
            if (nEqual > 0)
            {
                LONG& nAlong = bHorz ? item.m_size.cx : item.m_size.cy;
                // An item cut down to the equal share is flagged as clipped.
                if (nAlong > nEqual)
                {
                    item.m_nLayoutFlags |= LayoutClipped;
                    m_bSomeClipped = true;
                }
                nAlong = nEqual;
            }
            if (bGroups && item.IsGroupStart() && nCounted > 0)
                nPos += g_nGroupGap;
            place(item, nPos);
            nPos += along(item.m_size);
            ++nCounted;
            const int nShift = nStart - m_nScrollPos;
            const int nNear = (bHorz ? item.m_rc.left : item.m_rc.top) + nShift;
            const int nFar = (bHorz ? item.m_rc.right : item.m_rc.bottom) + nShift;
            // The first visible item is the first whose far edge is at or past 0; the last is the
            // last whose near edge is within the length plus 8 pixels.
            if (nFar >= 0 && m_nFirstVisible < 0)
                m_nFirstVisible = i;
            if (nNear <= nLength + 8)
                m_nLastVisible = i;
        }
    }
    else
    {
        int nRowMax = 0;
        for (int i = 0; i < nCount; ++i)
        {
            Item& item = *m_items[i];
            if (item.IsVisible())
            {
                place(item, nPos);
                nPos += along(item.m_size);
                nRowMax = std::max<int>(nRowMax, across(item.m_size));
                if (m_nFirstVisible < 0)
                    m_nFirstVisible = i;
                m_nLastVisible = i;
            }
            // A row-end flag set during measuring moves the next row across by the tallest item in
            // this row plus the row gap.
            if (item.m_nLayoutFlags & LayoutRowEnd)
            {
                nRowPos += nRowMax + nRowGap;
                nPos = nRowMax = 0;
            }
        }
    }
    // Without any visible item both indices are -1; otherwise the last is never before the first.
    if (m_nFirstVisible < 0 || m_nLastVisible < 0)
        m_nFirstVisible = m_nLastVisible = -1;
    else if (m_nFirstVisible > m_nLastVisible)
        m_nLastVisible = m_nFirstVisible;
}

int CExtTabCore::HitTest(const RECT& rcClient, POINT pt) const
{
    // Order matters: rest area, then part buttons in a fixed order, then the item area; a point
    // outside the client rect, or outside every area, is HitNone.
    if (CRect(rcClient).IsRectEmpty() || !CRect(rcClient).PtInRect(pt))
        return HitNone;
    if (CRect(m_rcRest).PtInRect(pt))
        return HitRest;
    static const struct
    {
        int nPart;
        int nHit;
    } parts[] = {{PartPrevious, HitPrevious}, {PartNext, HitNext},   {PartHome, HitHome},      {PartEnd, HitEnd},
                 {PartHelp, HitHelp},         {PartClose, HitClose}, {PartTabList, HitTabList}};
    for (const auto& part : parts)
        if (CRect(m_rcParts[part.nPart]).PtInRect(pt))
            return part.nHit;
    if (!CRect(m_rcItems).PtInRect(pt))
        return HitNone;
    // Without usable visible indices a point in the item area hits only HitItemsArea.
    if (m_nVisibleCount == 0 || m_nFirstVisible < 0 || m_nLastVisible >= GetItemCount() ||
        m_nFirstVisible > m_nLastVisible)
        return HitItemsArea;
    // Converts the point into the same strip coordinates as item rects, undoing the scroll and the
    // item area's offset.
    if (IsHorizontal())
        pt.x += m_nScrollPos - m_rcItems.left;
    else
        pt.y += m_nScrollPos - m_rcItems.top;
    // Only the range from the last layout is searched; the first item that contains the point
    // wins, and its index is returned.
    for (int i = m_nFirstVisible; i <= m_nLastVisible; ++i)
    {
        const Item& item = *m_items[i];
        if (item.IsVisible() && !CRect(item.m_rc).IsRectEmpty() && CRect(item.m_rc).PtInRect(pt))
            return i;
    }
    return HitItemsArea;
}
