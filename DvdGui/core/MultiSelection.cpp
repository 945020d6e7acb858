/*
 * Turns clicks into selection changes over any items a subclass describes, and gives the strip's
 * tiles 0..n-1 that description along with saving and restoring their selection. OnItemClick moves
 * the anchor, asks the host through SendNotify, changes flags through the virtual SetItemSelected,
 * then settles focus and caret and reports a caret change. The focus, anchor and caret fields are
 * shared by every method here. SetViewState rewrites them and falls back to a click on tile 0 when
 * no caret survives. TileKeyTarget only maps a navigation key to a caret target.
 */
#include "DvdGui/core/MultiSelection.h"

#include <algorithm>

// Walks from nFrom, nFrom included, in item order or against it until the null item, and returns
// the first selected item, or the null item if there is none.
int32_t CMultiSelection::FindSelected(int32_t nFrom, bool bForward) const
{
    const int32_t nNull = GetNullItem();
    for (int32_t n = nFrom; n != nNull; n = bForward ? GetNextItem(n) : GetPrevItem(n))
        if (IsItemSelected(n))
            return n;
    return nNull;
}

void CMultiSelection::OnItemClick(int32_t nItem, bool bCtrl, bool bShift, int x, int y)
{
    const int32_t nNull = GetNullItem();
    // The anchor moves with the click itself, also when the host then
    // refuses the change of the selection.
    if (!m_bMultiSelect)
    {
        // In single selection Ctrl and Shift are ignored, so every click below takes the plain
        // path.
        bCtrl = bShift = false;
        m_nAnchor = nItem;
    }
    else if (!bShift || m_nAnchor == nNull)
        m_nAnchor = nItem;
    // In single selection, a click on the focus changes nothing, so it only scrolls and redraws,
    // with no notices.
    if (!m_bMultiSelect && nItem == m_nFocus)
    {
        EnsureItemVisible(nItem);
        RedrawItems();
        return;
    }
    // The base SendNotify answers -1, so with m_bNotify set and no host override every click is
    // refused here.
    if (m_bNotify && SendNotify(BLN_SELCHANGING, nItem, x, y) == -1)
        return;

    if (bCtrl && !bShift)
    {
        bool bSelected = !IsItemSelected(nItem);
        SetItemSelected(nItem, bSelected);
        // Deselecting leaves no focus, and the search below picks one.
        m_nFocus = bSelected ? nItem : nNull;
    }
    else
    {
        if (!bCtrl)
        {
            // A plain or Shift click starts from an empty selection, while Ctrl+Shift keeps the
            // old selection and adds the range to it.
            for (int32_t n = GetFirstItem(); n != nNull; n = GetNextItem(n))
                if (IsItemSelected(n))
                    SetItemSelected(n, false);
            m_nFocus = nNull;
        }
        int32_t nFrom = m_nAnchor;
        int32_t nTo = nItem;
        // The range runs from the lower order to the higher one, both ends included, so anchor 4
        // and click 1 select 1..4.
        if (GetItemOrder(nTo) < GetItemOrder(nFrom))
            std::swap(nFrom, nTo);
        for (int32_t n = nFrom; n != nNull; n = GetNextInRange(n))
        {
            SetItemSelected(n, true);
            if (n == nTo)
                break;
        }
        m_nFocus = nItem;
    }

    // Only a Ctrl click that deselected gets here. Focus goes to the next selected item, else the
    // previous one, else any. If nothing is selected, the old caret is selected again, so a lone
    // selected tile can't be Ctrl-clicked away.
    if (m_nFocus == nNull)
    {
        m_nFocus = FindSelected(GetNextItem(nItem), true);
        if (m_nFocus == nNull)
            m_nFocus = FindSelected(GetPrevItem(nItem), false);
        if (m_nFocus == nNull)
            m_nFocus = FindSelected(GetFirstItem(), true);
        if (m_nFocus == nNull)
        {
            m_nFocus = m_nCaret;
            if (m_nFocus != nNull)
                SetItemSelected(m_nFocus, true);
        }
    }

    const int32_t nOldCaret = m_nCaret;
    m_nCaret = m_nFocus;
    if (m_nCaret != nNull)
        EnsureItemVisible(m_nCaret);
    // The change notice is sent only when the caret actually moved, so clicking the caret tile
    // again sends only SELCHANGING.
    if (m_bNotify && m_nCaret != nOldCaret)
        SendNotify(BLN_SELCHANGED, m_nCaret, x, y);
    RedrawItems();
}

int32_t CTileSelection::GetNextItem(int32_t nItem) const
{
    // Negative items and the last tile have no next item, which ends the walks above.
    return nItem >= 0 && nItem + 1 < GetTileCount() ? nItem + 1 : -1;
}

void CTileSelection::ResetSelection()
{
    for (int32_t n = 0; n < GetTileCount(); ++n)
        SetItemSelected(n, false);
    m_nFocus = m_nAnchor = m_nCaret = -1;
}

void CTileSelection::SelectAll()
{
    for (int32_t n = 0; n < GetTileCount(); ++n)
        SetItemSelected(n, true);
}

CTileViewState CTileSelection::GetViewState() const
{
    CTileViewState state;
    state.fFirstVisible = m_fFirstVisible;
    // The layout is the anchor, then the caret, each -1 unless selected, then the selected tiles
    // in ascending order. Clicking 2, Shift-clicking 4 and Ctrl-clicking 7 gives {7, 7, 2, 3, 4,
    // 7}.
    state.positions.Add(IsItemSelected(m_nAnchor) ? m_nAnchor : -1);
    state.positions.Add(IsItemSelected(m_nCaret) ? m_nCaret : -1);
    for (int32_t n = 0; n < GetTileCount(); ++n)
        if (IsItemSelected(n))
            state.positions.Add(n);
    return state;
}

void CTileSelection::SetViewState(const CTileViewState& state, bool bNotify)
{
    const CGrowArray<int32_t>& positions = state.positions;
    if (positions.GetSize() > 2)
    {
        m_nAnchor = m_nCaret = -1;
        int32_t nNext = 2;
        for (int32_t n = 0; n < GetTileCount(); ++n)
        {
            // This matching needs the positions from index 2 on to ascend, as GetViewState writes
            // them. Positions beyond the tile count are dropped.
            bool bSelected = nNext < positions.GetSize() && positions[nNext] == n;
            if (bSelected)
                ++nNext;
            SetItemSelected(n, bSelected);
            // An anchor or caret is restored only on a tile that ends up selected, otherwise it
            // stays -1.
            if (bSelected && n == positions[0])
                m_nAnchor = n;
            if (bSelected && n == positions[1])
                m_nCaret = n;
        }
        m_nFocus = m_nCaret;
    }
    m_fFirstVisible = state.fFirstVisible;
    // A state of two positions or fewer leaves the selection alone, so only an existing caret
    // keeps tile 0 from being clicked.
    if (m_nCaret == -1)
    {
        bool bWasNotifying = m_bNotify;
        // m_bNotify is swapped for the click only, so the click's notices follow bNotify and the
        // host setting is restored afterwards.
        m_bNotify = bNotify;
        if (GetTileCount() > 0)
            OnItemClick(0, false, false, 0, 0);
        m_bNotify = bWasNotifying;
    }
    else if (bNotify)
        SendNotify(BLN_SELCHANGED, m_nCaret, 0, 0);
    OnLayout();
}

int32_t TileKeyTarget(ETileKey key, int32_t nCaret, int32_t nTiles)
{
    switch (key)
    {
    // With no tiles, Home and End both give -1. End gives -1 as nTiles - 1.
    case TILEKEY_HOME: return nTiles > 0 ? 0 : -1;
    case TILEKEY_END: return nTiles - 1;
    // Prev stays on tile 0 and Next stays on the last tile. With no caret and no tiles, Next gives
    // -1 because 0 < 0 fails.
    case TILEKEY_PREV: return nCaret >= 1 ? nCaret - 1 : nCaret;
    case TILEKEY_NEXT: return nCaret + 1 < nTiles ? nCaret + 1 : nCaret;
    }
    return -1;
}
