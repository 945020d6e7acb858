/*
 * Keeps a tree-list control's items, columns, selection, check and lock marks, in-place editing
 * and drag-and-drop decisions, and hands drawing, measuring, notices and the editor window to
 * calls such as Redraw, MeasureText, Notify and ShowEditor. Items form a tree of doubly linked
 * sibling lists under a root item made expanded at construction. Each item caches m_nCount and
 * m_nVisibleCount, which insertion, deletion and expansion update along the ancestor chain, so row
 * lookups can skip whole subtrees. Columns are owned by m_arColumns, and m_arShows holds the
 * indices of the shown ones in display order. Before an item is freed, ForgetItem clears every
 * pointer to it, and CItemWatch lets a caller learn whether a notice deleted its item.
 */
#include "controls/treelist/core/TreeListCore.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// How far a column drop zone reaches from a boundary at least, and beyond
// either end of the header.
const int kColumnDropReach = 16;

} // namespace

CTreeListCore::CTreeListCore()
{
    // The root holds the top-level items. It is marked expanded so that each top-level insertion
    // raises its visible count in InsertItem's ancestor loop.
    m_pRootItem = new CTreeListItem(1);
    m_pRootItem->SetState(TLIS_EXPANDED, 0);
}

CTreeListCore::~CTreeListCore()
{
    // No window is left to hear about the items going.
    while (CTreeListItem* pChild = m_pRootItem->m_pChild)
    {
        // Each top-level child is detached first, and its subtree is freed with an explicit stack,
        // so no ForgetItem or notice runs and deep trees do not recurse.
        m_pRootItem->m_pChild = pChild->m_pNext;
        pChild->m_pNext = nullptr;
        std::vector<CTreeListItem*> pending{pChild};
        while (!pending.empty())
        {
            CTreeListItem* pItem = pending.back();
            pending.pop_back();
            // Children are pushed before pItem is deleted, because their links are read from it.
            for (CTreeListItem* p = pItem->m_pChild; p; p = p->m_pNext)
                pending.push_back(p);
            delete pItem;
        }
    }
    delete m_pRootItem;
    // m_pEditBackup is null unless an edit is open.
    delete m_pEditBackup;
    while (!m_arColumns.empty())
    {
        delete m_arColumns.back();
        m_arColumns.pop_back();
    }
}

// ---- styles ----------------------------------------------------------------

DWORD CTreeListCore::SetStyle(DWORD dwStyle)
{
    DWORD dwOld = m_dwStyle;
    // Dependent bits are cleared when their base style is absent, so a stored style never holds,
    // say, TLC_BUTTON without TLC_TREELIST.
    if (!(dwStyle & TLC_TREELIST))
        dwStyle &= ~(TLC_TREELINE | TLC_ROOTLINE | TLC_BUTTON);
    if (!(dwStyle & TLC_HGRID))
        dwStyle &= ~(TLC_TGRID | TLC_HGRID_EXT | TLC_HGRID_FULL);
    if (!(dwStyle & TLC_VGRID))
        dwStyle &= ~TLC_VGRID_EXT;
    // With both grids on, the two extended bits must agree. HGRID_EXT without VGRID_EXT clears
    // both of them.
    if ((dwStyle & TLC_HGRID) && (dwStyle & TLC_VGRID) &&
        ((dwStyle & TLC_HGRID_EXT) != 0) != ((dwStyle & TLC_VGRID_EXT) != 0))
        dwStyle &= ~(TLC_HGRID_EXT | TLC_VGRID_EXT);
    if (!(dwStyle & TLC_HEADER))
        dwStyle &= ~(TLC_HEADDRAGDROP | TLC_HEADFULLDRAG);
    m_dwStyle = dwStyle;
    // The previous style is returned after the hook has seen the new one.
    OnStyleChanged();
    return dwOld;
}

DWORD CTreeListCore::HeaderStyleOf(DWORD dwStyle)
{
    // Maps control style bits to header style bits and ignores every other bit.
    DWORD dwHeader = 0;
    if (dwStyle & TLC_HEADER)
        dwHeader |= TLHS_VISIBLE;
    if (dwStyle & TLC_HEADDRAGDROP)
        dwHeader |= TLHS_DRAGCOLUMN;
    if (dwStyle & TLC_HEADFULLDRAG)
        dwHeader |= TLHS_DRAGFREE;
    if (dwStyle & TLC_HEADIMAGE)
        dwHeader |= TLHS_IMAGECOLUMNS;
    return dwHeader;
}

DWORD CTreeListCore::SetExtendedStyle(DWORD dwExStyle)
{
    DWORD dwOld = m_dwExStyle;
    m_dwExStyle = dwExStyle;
    // The scroll bars depend on it, so lay out again rather than only redraw.
    OnTreeChanged();
    return dwOld;
}

int CTreeListCore::SetRowHeight(int nHeight)
{
    int nOld = m_nRowHeight;
    if (nHeight == -1)
    {
        // From the font height h: h = -12 gives 17, h = 13 gives 18, and h = 0 gives 20.
        int h = GetFontHeight();
        nHeight = h < 0 ? 5 - h : (h > 0 ? h + 5 : 20);
    }
    // Odd heights are rounded up, so 17 becomes 18.
    if (nHeight % 2)
        ++nHeight;
    m_nRowHeight = nHeight;
    Redraw();
    return nOld;
}

// ---- columns ---------------------------------------------------------------

int CTreeListCore::InsertColumn(LPCTSTR lpszText, DWORD dwFormat, int nWidth, int nImage, int nMin, int nMax)
{
    CTreeListColumn* pColumn = new CTreeListColumn;
    pColumn->m_strText = lpszText ? lpszText : "";
    pColumn->m_dwFormat = dwFormat;
    pColumn->m_nWidth = nWidth;
    pColumn->m_nImage = nImage;
    pColumn->m_nMinWidth = nMin;
    pColumn->m_nMaxWidth = nMax;
    // The new column's index is the count before the push.
    int nIndex = GetColumnCount();
    m_arColumns.push_back(pColumn);
    // A hidden column is owned and indexed but left out of the display order.
    if (!(dwFormat & TLF_HIDDEN))
        m_arShows.push_back(nIndex);
    // A column joins the sort list only when it is sortable and carries a direction bit.
    if ((dwFormat & TLF_SORTABLE) && (dwFormat & (TLF_SORT_ASC | TLF_SORT_DESC)))
        m_arSorts.push_back(nIndex);
    OnTreeChanged();
    return 1;
}

CTreeListColumn* CTreeListCore::GetColumn(int nColumn) const
{
    // An index out of range gives null, which GetColumnWidth turns into 0.
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_arColumns[nColumn] : nullptr;
}

int CTreeListCore::GetColumnWidth(int nColumn) const
{
    CTreeListColumn* pColumn = GetColumn(nColumn);
    return pColumn ? pColumn->m_nWidth : 0;
}

bool CTreeListCore::IsColumnDisplayed(int nColumn) const
{
    return std::find(m_arShows.begin(), m_arShows.end(), nColumn) != m_arShows.end();
}

int CTreeListCore::GetIndentWidth(CTreeListItem* pItem) const
{
    // Example: with TLC_TREELIST, TLC_TREELINE, TLC_CHECKBOX and TLC_IMAGE, an item at level 3
    // showing check and image gets 32+16+16+16+2 = 82.
    int nWidth = 0;
    if (m_dwStyle & TLC_TREELIST)
        nWidth += 16 * (pItem->m_nLevel - 1);
    if (m_dwStyle & (TLC_TREELINE | TLC_BUTTON))
        nWidth += 16;
    if ((m_dwStyle & TLC_CHECKBOX) && (pItem->m_dwState & TLIS_SHOWCHECK))
        nWidth += 16;
    if ((m_dwStyle & TLC_LOCKBOX) && (pItem->m_dwState & TLIS_SHOWLOCK))
        nWidth += 8;
    if ((m_dwStyle & TLC_IMAGE) && (pItem->m_dwState & TLIS_SHOWIMAGE))
        nWidth += 16;
    // These 2 pixels are added whenever either style is on, even if the item shows neither box nor
    // image.
    if (m_dwStyle & (TLC_LOCKBOX | TLC_IMAGE))
        nWidth += 2;
    return nWidth;
}

int CTreeListCore::GetCellContentWidth(CTreeListItem* pItem, int nColumn)
{
    LPCTSTR lpszText = pItem->GetText(nColumn);
    // 8 pixels of padding around the text. Column 0 also holds the indent, boxes and image.
    int nWidth = MeasureText(lpszText ? lpszText : "", false) + 8;
    if (nColumn == 0)
        nWidth += GetIndentWidth(pItem);
    return nWidth;
}

int CTreeListCore::SetColumnWidth(int nColumn, int nWidth, int nMin, int nMax)
{
    CTreeListColumn* pColumn = GetColumn(nColumn);
    if (!pColumn)
        return 0;
    // -1 to -4 ask for a fitted width. Only the rows reached through expanded items are measured,
    // starting from nMin. -2 and -4 also fit the header text plus 10.
    if (nWidth <= -1 && nWidth >= -4)
    {
        bool bHeader = nWidth == -2 || nWidth == -4;
        nWidth = nMin;
        for (CTreeListItem* pItem = GetFirstItem(); pItem; pItem = GetNextVisibleItem(pItem, true))
            nWidth = std::max(nWidth, GetCellContentWidth(pItem, nColumn));
        if (bHeader)
            nWidth = std::max(nWidth, MeasureText(pColumn->m_strText, true) + 10);
    }
    // Negative limits become 0, and a maximum of 0 means no maximum.
    nMin = std::max(nMin, 0);
    nMax = std::max(nMax, 0);
    // Example: width 500, min 50, max 30 raises max to 50, and the width is clamped to 50.
    if (nMax != 0 && nMax < nMin)
        nMax = nMin;
    nWidth = std::max(nWidth, nMin);
    if (nMax != 0)
        nWidth = std::min(nWidth, nMax);
    pColumn->m_nWidth = nWidth;
    pColumn->m_nMinWidth = nMin;
    pColumn->m_nMaxWidth = nMax;
    OnTreeChanged();
    return 0;
}

// ---- items -----------------------------------------------------------------

static CTreeListItem* LastChild(CTreeListItem* pParent)
{
    // Null when the parent has no children.
    CTreeListItem* p = pParent->m_pChild;
    while (p && p->m_pNext)
        p = p->m_pNext;
    return p;
}

CTreeListItem* CTreeListCore::InsertItem(LPCTSTR lpszText, DWORD dwState, CTreeListItem* pParent,
                                         CTreeListItem* pInsertAfter)
{
    // TLI_ROOT or null both insert at top level.
    if (pParent == TLI_ROOT || !pParent)
        pParent = m_pRootItem;
    // Sub-items only for the columns there are now: an item made before any
    // column has no label.
    CTreeListItem* pItem = new CTreeListItem(GetColumnCount());
    // The item gets a text slot for each column that exists now.
    pItem->SetText(lpszText, 0);
    // The bits as given: an item inserted expanded may still have an open
    // child list, unlike one that SetState expands.
    pItem->m_dwState |= dwState;
    pItem->m_pParent = pParent;
    // An empty child list ignores pInsertAfter.
    if (!pParent->m_pChild)
    {
        pParent->m_pChild = pItem;
    }
    else if (pInsertAfter == TLI_FIRST)
    {
        // TLI_FIRST links the item in front of the current first child.
        pItem->m_pNext = pParent->m_pChild;
        pParent->m_pChild->m_pPrev = pItem;
        pParent->m_pChild = pItem;
    }
    else
    {
        // Anything but one of the parent's own children appends: linking
        // after an item of another list would tear both lists.
        CTreeListItem* pAfter = pInsertAfter;
        // TLI_LAST and TLI_SORT both append here; nothing is sorted.
        if (!pAfter || pAfter == TLI_LAST || pAfter == TLI_SORT || pAfter->m_pParent != pParent)
            pAfter = LastChild(pParent);
        pItem->m_pPrev = pAfter;
        pItem->m_pNext = pAfter->m_pNext;
        if (pAfter->m_pNext)
            pAfter->m_pNext->m_pPrev = pItem;
        pAfter->m_pNext = pItem;
    }
    pItem->m_nLevel = pParent->m_nLevel + 1;
    // A parent whose GetCheck or GetLock gives 1 passes that mark to the new child.
    if (pParent->GetCheck() == 1)
        pItem->SetCheck(true);
    if (pParent->GetLock() == 1)
        pItem->SetLock(true);
    pItem->SetImages(0, 1, 2, 3);
    // Every ancestor gains one item. The visible total grows only up to the first collapsed
    // ancestor, starting with the parent. Under a collapsed parent, no visible count changes at
    // all.
    bool bShown = true;
    for (CTreeListItem* p = pParent; p; p = p->m_pParent)
    {
        ++p->m_nCount;
        bShown = bShown && p->IsExpanded();
        if (bShown)
            ++p->m_nVisibleCount;
    }
    OnTreeChanged();
    return pItem;
}

void CTreeListCore::ForgetItem(CTreeListItem* pItem)
{
    // Clears every member that could point at the item once it is freed. Hover goes through
    // SetHoverItem and the edit through DropEdit, so their own clean-up runs.
    if (m_pAnchorItem == pItem)
        m_pAnchorItem = nullptr;
    if (m_pSelectItem == pItem)
        m_pSelectItem = nullptr;
    if (m_pFocusItem == pItem)
        m_pFocusItem = nullptr;
    if (m_pHoverItem == pItem)
        SetHoverItem(nullptr);
    if (m_pTargetItem == pItem)
        m_pTargetItem = nullptr;
    if (m_pEditItem == pItem)
        DropEdit();
    // Watches are chained innermost first through m_pOuter. Nulling m_pItem is how a watcher
    // learns its item is gone.
    for (CItemWatch* pWatch = m_pWatches; pWatch; pWatch = pWatch->m_pOuter)
        if (pWatch->m_pItem == pItem)
            pWatch->m_pItem = nullptr;
    OnItemDeleting(pItem);
}

// Pushes itself onto the core's watch stack, and the destructor pops it. Watches must therefore
// end in reverse order of creation, which automatic locals ensure.
CTreeListCore::CItemWatch::CItemWatch(CTreeListCore& core, CTreeListItem* pItem)
    : m_pItem(pItem), m_pOuter(core.m_pWatches), m_core(core)
{
    core.m_pWatches = this;
}

CTreeListCore::CItemWatch::~CItemWatch()
{
    m_core.m_pWatches = m_pOuter;
}

bool CTreeListCore::ClickItem(CTreeListItem* pItem, int nColumn, bool bCtrl, bool bShift)
{
    // A watch nulled during SelectItem means a selection notice deleted the clicked item.
    // m_bClickLost keeps that fact for DoubleClickItem.
    CItemWatch watch(*this, pItem);
    SelectItem(pItem, nColumn, bCtrl, bShift);
    m_bClickLost = watch.m_pItem != pItem;
    return !m_bClickLost;
}

CTreeListItem* CTreeListCore::ToggleClicked(CTreeListItem* pItem)
{
    // Returns null when the expansion notices deleted the item.
    CItemWatch watch(*this, pItem);
    if (pItem)
        Expand(pItem, TLE_TOGGLE);
    return watch.m_pItem;
}

CTreeListItem* CTreeListCore::DoubleClickItem(CTreeListItem* pItem, int nColumn, bool bToggle)
{
    // After a first click that rebuilt the rows, the row under the mouse is
    // not the one the user aimed at: the caret stands for it.
    if (!m_bClickLost)
    {
        if (!pItem)
            return nullptr;
        // The click's own notices may delete the item too. The code then falls through to the
        // caret.
        if (ClickItem(pItem, nColumn, false, false))
            return bToggle ? ToggleClicked(pItem) : pItem;
    }
    // The flag serves a single double click and is reset here.
    m_bClickLost = false;
    pItem = m_pFocusItem;
    return bToggle ? ToggleClicked(pItem) : pItem;
}

void CTreeListCore::DestroySubtree(CTreeListItem* pItem)
{
    // Children are freed before their parent, each item forgotten before its delete. Recursion
    // depth equals the subtree depth.
    CTreeListItem* pChild = pItem->m_pChild;
    while (pChild)
    {
        CTreeListItem* pNext = pChild->m_pNext;
        DestroySubtree(pChild);
        pChild = pNext;
    }
    ForgetItem(pItem);
    Notify(TLN_SELCHANGING, pItem, 0);
    delete pItem;
}

void CTreeListCore::DeleteOne(CTreeListItem* pItem)
{
    CTreeListItem* pParent = pItem->m_pParent;
    // The item is unlinked from its siblings, and the parent's first-child link is updated when it
    // was first.
    if (pItem->m_pPrev)
        pItem->m_pPrev->m_pNext = pItem->m_pNext;
    else
        pParent->m_pChild = pItem->m_pNext;
    if (pItem->m_pNext)
        pItem->m_pNext->m_pPrev = pItem->m_pPrev;
    // Subtracts the subtree's cached totals from each ancestor. Visible totals are reduced only
    // along the chain of expanded ancestors, mirroring InsertItem.
    bool bShown = true;
    for (CTreeListItem* p = pParent; p; p = p->m_pParent)
    {
        p->m_nCount -= pItem->m_nCount;
        bShown = bShown && p->IsExpanded();
        if (bShown)
            p->m_nVisibleCount -= pItem->m_nVisibleCount;
    }
    DestroySubtree(pItem);
}

void CTreeListCore::DeleteEveryItem()
{
    // Re-reads the first child on each pass because DeleteOne unlinks it.
    while (m_pRootItem->m_pChild)
        DeleteOne(m_pRootItem->m_pChild);
    // ForgetItem may have cleared the selection. The first item still selected, if any, takes its
    // place.
    if (!m_pSelectItem)
        m_pSelectItem = GetSelectedItem();
}

BOOL CTreeListCore::DeleteItem(CTreeListItem* pItem)
{
    if (pItem == TLI_ROOT)
    {
        DeleteEveryItem();
    }
    else
    {
        // The real root pointer and null are refused. Only TLI_ROOT clears the whole tree.
        if (!pItem || pItem == m_pRootItem)
            return FALSE;
        DeleteOne(pItem);
        if (!m_pSelectItem)
            m_pSelectItem = GetSelectedItem();
    }
    OnTreeChanged();
    return TRUE;
}

BOOL CTreeListCore::DeleteAllItems()
{
    // Redraw is held off while the items go one by one.
    SetTreeRedraw(false);
    DeleteEveryItem();
    SetTreeRedraw(true);
    OnTreeChanged();
    return TRUE;
}

void CTreeListCore::UpdateVisibleCount(CTreeListItem* pItem)
{
    // An item's visible total is 1 for itself, plus its children's totals when expanded.
    int nVisible = 1;
    if (pItem->IsExpanded())
    {
        for (CTreeListItem* p = pItem->m_pChild; p; p = p->m_pNext)
            nVisible += p->m_nVisibleCount;
    }
    // The difference goes up through expanded ancestors and stops at the first collapsed one,
    // whose total never held this subtree. Example: collapsing an item with three visible children
    // gives delta -3.
    int nDelta = nVisible - pItem->m_nVisibleCount;
    pItem->m_nVisibleCount = nVisible;
    for (CTreeListItem* p = pItem->m_pParent; p && p->IsExpanded(); p = p->m_pParent)
        p->m_nVisibleCount += nDelta;
}

int CTreeListCore::Expand(CTreeListItem* pItem, int nCode)
{
    return ExpandItem(pItem, nCode, m_nFocusColumn);
}

int CTreeListCore::ExpandItem(CTreeListItem* pItem, int nCode, int nColumn)
{
    if (!pItem)
        return 0;
    // An item known to have no children answers 1 without any notice.
    if ((pItem->m_dwState & TLIS_CHILDRENKNOWN) && !pItem->m_pChild)
        return 1;
    if (nCode == TLE_TOGGLE)
        nCode = pItem->IsExpanded() ? TLE_COLLAPSE : TLE_EXPAND;
    // An item already in the requested state returns 1 with no notice. Codes other than the three
    // known ones return 0.
    if ((nCode == TLE_EXPAND && pItem->IsExpanded()) ||
        ((nCode == TLE_COLLAPSE || nCode == TLE_COLLAPSERESET) && !pItem->IsExpanded()))
        return 1;
    if (nCode != TLE_EXPAND && nCode != TLE_COLLAPSE && nCode != TLE_COLLAPSERESET)
        return 0;
    // A -1 from the expanding notice vetoes the change.
    if (Notify(TLN_ITEMEXPANDING, pItem, nColumn) == -1)
        return 0;
    SetTreeRedraw(false);
    if (nCode == TLE_EXPAND)
    {
        pItem->SetState(TLIS_EXPANDED, 0);
    }
    else
    {
        // The item is collapsed before its children are deleted. DeleteOne then leaves the visible
        // totals alone, and UpdateVisibleCount settles them once.
        pItem->SetState(0, TLIS_EXPANDED);
        if (nCode == TLE_COLLAPSERESET)
        {
            while (pItem->m_pChild)
                DeleteOne(pItem->m_pChild);
            if (!m_pSelectItem)
                m_pSelectItem = GetSelectedItem();
        }
    }
    UpdateVisibleCount(pItem);
    SetTreeRedraw(true);
    OnTreeChanged();
    Notify(TLN_ITEMEXPANDED, pItem, nColumn);
    return 0;
}

int CTreeListCore::ExpandAll(CTreeListItem* pItem, int nCode)
{
    if (!pItem || (nCode != TLE_EXPAND && nCode != TLE_COLLAPSE))
        return 0;
    // Expansion runs parent-first so each child is already shown. Collapse runs children-first, so
    // the parent closes last.
    if (nCode == TLE_EXPAND)
        Expand(pItem, TLE_EXPAND);
    for (CTreeListItem* p = pItem->m_pChild; p; p = p->m_pNext)
        ExpandAll(p, nCode);
    if (nCode == TLE_COLLAPSE)
        Expand(pItem, TLE_COLLAPSE);
    return 1;
}

BOOL CTreeListCore::EnsureVisible(CTreeListItem* pItem, int nColumn)
{
    if (!pItem || pItem == TLI_ROOT)
        return TRUE;
    std::vector<CTreeListItem*> ancestors;
    // Ancestors are gathered bottom-up and expanded outermost first. A vetoed Expand does not stop
    // the rest.
    for (CTreeListItem* p = pItem->m_pParent; p && p != m_pRootItem; p = p->m_pParent)
        ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    {
        if (!(*it)->IsExpanded())
            Expand(*it, TLE_EXPAND);
    }
    ScrollIntoView(pItem, nColumn);
    Redraw();
    return TRUE;
}

CTreeListItem* CTreeListCore::SelectItemByData(DWORD_PTR dwData, CTreeListItem* pFirst)
{
    // Only the sibling list of the starting item is searched along m_pNext; children are not
    // visited.
    for (CTreeListItem* p = pFirst ? pFirst : GetFirstItem(); p; p = p->m_pNext)
    {
        if (p->m_dwData == dwData)
        {
            SelectItem(p, 0, false, false);
            return p;
        }
    }
    return nullptr;
}

void CTreeListCore::SelectItem(CTreeListItem* pItem, int nColumn, bool bCtrl, bool bShift)
{
    // Single selection ignores the modifier keys.
    bool bMulti = (m_dwStyle & TLC_MULTIPLESELECT) != 0;
    if (!bMulti)
        bCtrl = bShift = false;
    // The anchor stays only when Shift extends a multiple selection. Otherwise the clicked item
    // becomes the anchor.
    if (!(bMulti && bShift && m_pAnchorItem))
        m_pAnchorItem = pItem;
    // Re-picking the same item and column in single selection skips the notices and only scrolls
    // it into view.
    if (!bMulti && pItem == m_pSelectItem && nColumn == m_nFocusColumn)
    {
        EnsureVisible(pItem, nColumn);
        Redraw();
        return;
    }
    if (Notify(TLN_SELCHANGING, pItem, nColumn) == -1)
        return;
    if (bCtrl)
    {
        // Ctrl alone toggles one item. Ctrl with Shift keeps the current selection and adds the
        // range below.
        if (!bShift && pItem)
        {
            pItem->SetSelected(!pItem->IsSelected());
            m_pSelectItem = pItem->IsSelected() ? pItem : nullptr;
        }
    }
    else if (pItem || bShift)
    {
        // A plain or Shift click clears every selected item, hidden ones included, because
        // GetNextItem walks the whole tree.
        for (CTreeListItem* p = GetSelectedItem(); p; p = GetNextItem(p))
            p->SetSelected(false);
        m_pSelectItem = nullptr;
    }
    if (pItem && (!bCtrl || bShift))
    {
        // Selects visible rows from anchor to item inclusive, in row order. Example: anchor at row
        // 5 and a click on row 2 swap, then select rows 2 through 5.
        CTreeListItem* pFrom = m_pAnchorItem ? m_pAnchorItem : pItem;
        CTreeListItem* pTo = pItem;
        if (GetItemRow(pFrom) > GetItemRow(pTo))
            std::swap(pFrom, pTo);
        for (CTreeListItem* p = pFrom; p; p = GetNextVisibleItem(p, true))
        {
            p->SetSelected(true);
            if (p == pTo)
                break;
        }
        m_pSelectItem = pItem;
    }
    // Finds a replacement for an empty selection pointer: the next selected after pItem, then the
    // previous, then the first.
    if (!m_pSelectItem)
    {
        m_pSelectItem = GetNextSelectedItem(pItem);
        if (!m_pSelectItem)
            m_pSelectItem = GetPrevSelectedItem(pItem);
        if (!m_pSelectItem)
            m_pSelectItem = GetSelectedItem();
    }
    // If nothing is selected but a caret exists, the caret item is selected again.
    if (!m_pSelectItem && m_pFocusItem)
    {
        m_pSelectItem = m_pFocusItem;
        m_pSelectItem->SetSelected(true);
    }
    // The caret follows the selection, and TLN_SELCHANGED is sent only when the caret moved.
    CTreeListItem* pOldCaret = m_pFocusItem;
    m_pFocusItem = m_pSelectItem;
    if (m_pFocusItem)
        EnsureVisible(m_pFocusItem, nColumn);
    if (m_pFocusItem != pOldCaret)
        Notify(TLN_SELCHANGED, m_pFocusItem, nColumn);
    Redraw();
}

void CTreeListCore::ToggleState(CTreeListItem* pItem, bool bFlip, DWORD dwBits, DWORD dwOn, DWORD dwIcon,
                                bool bPropagate)
{
    // dwOff is the rest of dwBits. The state is 2 when all of dwBits are set, 1 when exactly dwOn
    // is set, and 0 otherwise.
    DWORD dwOff = dwBits & ~dwOn;
    auto state = [dwBits, dwOn](const CTreeListItem* p)
    {
        DWORD d = p->m_dwState & dwBits;
        return d == dwBits ? 2 : (d == dwOn ? 1 : 0);
    };
    auto set = [dwBits, dwOn, dwOff](CTreeListItem* p, bool bOn)
    { p->m_dwState = (p->m_dwState & ~dwBits) | (bOn ? dwOn : dwOff); };
    // Flipping turns state 0 on and turns state 1 or 2 off.
    if (bFlip)
        set(pItem, state(pItem) == 0);
    if (bPropagate)
    {
        // All descendants take the item's on or off bits.
        bool bOn = state(pItem) != 0;
        std::vector<CTreeListItem*> pending;
        for (CTreeListItem* p = pItem->m_pChild; p; p = p->m_pNext)
            pending.push_back(p);
        while (!pending.empty())
        {
            CTreeListItem* p = pending.back();
            pending.pop_back();
            set(p, bOn);
            for (CTreeListItem* c = p->m_pChild; c; c = c->m_pNext)
                pending.push_back(c);
        }
        // Each ancestor, up to and including the root, takes the union of its children's bits,
        // counting only children that show the icon. On and off children together may fill dwBits,
        // which reads as state 2. An ancestor with no such children gets no bits.
        for (CTreeListItem* p = pItem->m_pParent; p; p = p->m_pParent)
        {
            DWORD dwUnion = 0;
            for (CTreeListItem* c = p->m_pChild; c; c = c->m_pNext)
            {
                if (c->m_dwState & dwIcon)
                    dwUnion |= c->m_dwState & dwBits;
            }
            p->m_dwState = (p->m_dwState & ~dwBits) | dwUnion;
        }
    }
    Redraw();
}

void CTreeListCore::ToggleCheck(CTreeListItem* pItem, bool bFlip)
{
    if (!pItem || Notify(TLN_CHECKCHANGING, pItem, 0) == -1)
        return;
    // A -1 from the notice vetoes. Children and ancestors follow unless TLC_NOAUTOCHECK is set.
    ToggleState(pItem, bFlip, TLIS_CHECKBITS, TLIS_CHECKED, TLIS_SHOWCHECK, !(m_dwStyle & TLC_NOAUTOCHECK));
}

void CTreeListCore::ToggleLock(CTreeListItem* pItem, bool bFlip)
{
    if (!pItem || Notify(TLN_LOCKCHANGING, pItem, 0) == -1)
        return;
    ToggleState(pItem, bFlip, TLIS_LOCKBITS, TLIS_LOCKED, TLIS_SHOWLOCK, !(m_dwStyle & TLC_NOAUTOLOCK));
}

// ---- navigation ------------------------------------------------------------

CTreeListItem* CTreeListCore::GetNextItem(CTreeListItem* pItem) const
{
    if (!pItem)
        return nullptr;
    // Pre-order over the whole tree, ignoring expansion. It climbs until an ancestor below the
    // root has a next sibling.
    if (pItem->m_pChild)
        return pItem->m_pChild;
    for (; pItem && pItem != m_pRootItem; pItem = pItem->m_pParent)
    {
        if (pItem->m_pNext)
            return pItem->m_pNext;
    }
    return nullptr;
}

CTreeListItem* CTreeListCore::GetPrevItem(CTreeListItem* pItem) const
{
    if (!pItem || pItem == m_pRootItem)
        return nullptr;
    if (pItem->m_pPrev)
    {
        // The previous sibling's deepest last descendant comes before the item. A top-level item
        // with no previous sibling has nothing before it.
        CTreeListItem* p = pItem->m_pPrev;
        while (p->m_pChild)
            p = LastChild(p);
        return p;
    }
    return pItem->m_pParent == m_pRootItem ? nullptr : pItem->m_pParent;
}

CTreeListItem* CTreeListCore::GetNextVisibleItem(CTreeListItem* pItem, bool bDescend) const
{
    if (!pItem)
        return nullptr;
    // With bDescend false the item's children are skipped, as SetColumnWidth and SelectItem never
    // pass.
    if (bDescend && pItem->IsExpanded() && pItem->m_pChild)
        return pItem->m_pChild;
    for (; pItem && pItem != m_pRootItem; pItem = pItem->m_pParent)
    {
        if (pItem->m_pNext)
            return pItem->m_pNext;
    }
    return nullptr;
}

CTreeListItem* CTreeListCore::GetPrevVisibleItem(CTreeListItem* pItem) const
{
    if (!pItem || pItem == m_pRootItem)
        return nullptr;
    if (pItem->m_pPrev)
    {
        CTreeListItem* p = pItem->m_pPrev;
        // Descends only through expanded items, matching the rows shown.
        while (p->IsExpanded() && p->m_pChild)
            p = LastChild(p);
        return p;
    }
    return pItem->m_pParent == m_pRootItem ? nullptr : pItem->m_pParent;
}

CTreeListItem* CTreeListCore::GetSelectedItem() const
{
    // The first selected item in pre-order, including items under collapsed parents.
    for (CTreeListItem* p = GetFirstItem(); p; p = GetNextItem(p))
    {
        if (p->IsSelected())
            return p;
    }
    return nullptr;
}

CTreeListItem* CTreeListCore::GetNextSelectedItem(CTreeListItem* pItem) const
{
    // Always null in single selection. GetPrevSelectedItem has no such check.
    if (!(m_dwStyle & TLC_MULTIPLESELECT))
        return nullptr;
    for (CTreeListItem* p = GetNextItem(pItem); p; p = GetNextItem(p))
    {
        if (p->IsSelected())
            return p;
    }
    return nullptr;
}

CTreeListItem* CTreeListCore::GetPrevSelectedItem(CTreeListItem* pItem) const
{
    for (CTreeListItem* p = GetPrevItem(pItem); p; p = GetPrevItem(p))
    {
        if (p->IsSelected())
            return p;
    }
    return nullptr;
}

CTreeListItem* CTreeListCore::GetItemAtRow(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return nullptr;
    CTreeListItem* pItem = GetFirstItem();
    // Rows are 0-based among visible rows. A sibling's subtree is skipped whole when the row lies
    // past it; otherwise the walk enters its children, using one row for the item itself. Example:
    // A with two visible children and then B: row 3 subtracts A's 3 and lands on B.
    while (pItem && nRow > 0)
    {
        if (nRow >= pItem->m_nVisibleCount)
        {
            nRow -= pItem->m_nVisibleCount;
            pItem = pItem->m_pNext;
        }
        else
        {
            pItem = pItem->m_pChild;
            --nRow;
        }
    }
    return pItem;
}

int CTreeListCore::GetItemRow(CTreeListItem* pItem) const
{
    if (!pItem || pItem == m_pRootItem || GetRowCount() == 0)
        return -1;
    // Inverse of GetItemRow's counterpart: each level adds 1, plus the visible totals of earlier
    // siblings. Example: A's second child gives 0+1 at its level and +1 at A's level, so row 2.
    int nRow = -1;
    for (; pItem != m_pRootItem; pItem = pItem->m_pParent)
    {
        ++nRow;
        for (CTreeListItem* p = pItem->m_pPrev; p; p = p->m_pPrev)
            nRow += p->m_nVisibleCount;
    }
    return nRow;
}

// ---- in-place editing --------------------------------------------------------

namespace
{

bool SameText(LPCTSTR a, LPCTSTR b)
{
    // Null and empty texts compare equal.
    return CString(a ? a : "") == CString(b ? b : "");
}

} // namespace

int CTreeListCore::GetNextEditColumn(int nColumn, bool bBackward) const
{
    // Walks the display order forward or backward from nColumn, to the next column whose m_nEditor
    // is nonzero. It gives -1 when nColumn is not shown or none is found.
    auto it = std::find(m_arShows.begin(), m_arShows.end(), nColumn);
    if (it == m_arShows.end())
        return -1;
    int nPlace = static_cast<int>(it - m_arShows.begin());
    int nStep = bBackward ? -1 : 1;
    for (int i = nPlace + nStep; i >= 0 && i < static_cast<int>(m_arShows.size()); i += nStep)
    {
        if (m_arColumns[m_arShows[i]]->m_nEditor != 0)
            return m_arShows[i];
    }
    return -1;
}

bool CTreeListCore::BeginEdit(CTreeListItem* pItem, int nColumn)
{
    // A request from inside a conclusion's notices would start a second
    // edit over the one still being concluded.
    if ((m_dwStyle & TLC_READONLY) || IsConcluding() || !pItem || !GetColumn(nColumn))
        return false;
    if (!m_pEditItem)
    {
        // A new edit snapshots every column's text, so each change can be compared against the
        // backup and undone.
        m_pEditItem = pItem;
        m_nEditColumn = nColumn;
        m_dwStatus |= kEditing;
        m_pEditBackup = new CTreeListItem(GetColumnCount());
        for (int c = 0; c < GetColumnCount(); ++c)
        {
            LPCTSTR lpszText = pItem->GetText(c);
            m_pEditBackup->SetText(lpszText ? lpszText : "", c);
        }
        ShowEditor(pItem, nColumn);
        Redraw();
        return true;
    }
    if (m_pEditItem == pItem)
    {
        // On the same item only the current column is concluded, with no TLN_ENDEDIT. If vetoed,
        // the editor goes back over the old column.
        if (!ConcludeColumn())
        {
            PlaceEditorAgain();
            return false;
        }
        m_nEditColumn = nColumn;
        ShowEditor(pItem, nColumn);
        return true;
    }
    // Another item first ends the whole edit. On success m_pEditItem is null, so the recursion
    // starts a fresh edit once.
    if (!ConcludeForNewItem())
        return false;
    return BeginEdit(pItem, nColumn);
}

bool CTreeListCore::EndEdit()
{
    // A request made during a conclusion's notices reports success without acting.
    if (IsConcluding())
        return true;
    if (!m_pEditItem)
        return false;
    // A vetoed conclusion leaves the edit open with the typed texts and puts the editor back.
    if (!ConcludeEdit())
    {
        PlaceEditorAgain();
        return false;
    }
    Redraw();
    return true;
}

bool CTreeListCore::CancelEdit()
{
    if (IsConcluding())
        return true;
    if (!m_pEditItem)
        return false;
    // Hiding the editor moves the focus, which asks for a cancel again.
    SetConcluding(true);
    HideEditor();
    if (m_pEditItem)
    {
        // Every column is restored from the backup, and the edit ends as unchanged.
        RestoreEditTexts();
        FinishEdit(true);
    }
    SetConcluding(false);
    Redraw();
    return true;
}

void CTreeListCore::HideEditor()
{
    CString strText;
    // The editor's text is written into the item before the window goes, so the comparison with
    // the backup sees it.
    if (GetEditorText(strText) && m_pEditItem)
        m_pEditItem->SetText(strText, m_nEditColumn);
    HideEditorWindow();
    if (m_pEditItem)
        Notify(TLN_EDITORHIDDEN, m_pEditItem, m_nEditColumn);
}

bool CTreeListCore::IsEditColumnChanged(int nColumn) const
{
    // Requires an open edit, since both m_pEditItem and m_pEditBackup are read.
    return !SameText(m_pEditItem->GetText(nColumn), m_pEditBackup->GetText(nColumn));
}

int CTreeListCore::GetFirstChangedColumn() const
{
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        if (IsEditColumnChanged(c))
            return c;
    }
    return -1;
}

void CTreeListCore::RestoreEditColumn(int nColumn)
{
    m_pEditItem->SetText(m_pEditBackup->GetText(nColumn), nColumn);
}

void CTreeListCore::RestoreEditTexts()
{
    for (int c = 0; c < GetColumnCount(); ++c)
        RestoreEditColumn(c);
}

void CTreeListCore::ResetEdit()
{
    delete m_pEditBackup;
    m_pEditBackup = nullptr;
    m_pEditItem = nullptr;
    m_nEditColumn = -1;
    // Clears the editing and concluding flags together, so a reset edit never stays marked as
    // concluding.
    m_dwStatus &= ~(kEditing | kConcluding);
}

void CTreeListCore::SetConcluding(bool bConcluding)
{
    if (bConcluding)
        m_dwStatus |= kConcluding;
    else
        m_dwStatus &= ~kConcluding;
}

void CTreeListCore::FinishEdit(bool bUnchanged)
{
    CTreeListItem* pItem = m_pEditItem;
    // The last argument is 1 when no column changed.
    Notify(TLN_ENDEDIT, pItem, 0, bUnchanged ? 1 : 0);
    if (m_pEditItem != pItem)
        return; // the parent deleted the item: the edit is already gone
    ResetEdit();
}

// Every notice below may delete the edited item (DropEdit then ends the
// edit), so each is followed by a look at whether the edit still exists.
bool CTreeListCore::ConcludeEdit()
{
    SetConcluding(true);
    HideEditor();
    if (!m_pEditItem)
        return true;
    // A vetoed text or item notice leaves the edit open with the texts as typed. It returns true
    // only when that notice deleted the item.
    if (IsEditColumnChanged(m_nEditColumn) && Notify(TLN_TEXTCHANGING, m_pEditItem, m_nEditColumn) < 0)
    {
        SetConcluding(false);
        return !m_pEditItem;
    }
    if (!m_pEditItem)
        return true;
    // Any changed column, not only the edited one, asks for TLN_ITEMCHANGING.
    int nChanged = GetFirstChangedColumn();
    if (nChanged >= 0 && Notify(TLN_ITEMCHANGING, m_pEditItem, 0) < 0)
    {
        SetConcluding(false);
        return !m_pEditItem;
    }
    if (m_pEditItem)
        FinishEdit(nChanged < 0);
    SetConcluding(false);
    return true;
}

bool CTreeListCore::ConcludeColumn()
{
    if (IsConcluding() || !m_pEditItem)
        return true;
    SetConcluding(true);
    HideEditor();
    // A vetoed text notice restores only the edited column and keeps the edit open on it.
    if (m_pEditItem && IsEditColumnChanged(m_nEditColumn) && Notify(TLN_TEXTCHANGING, m_pEditItem, m_nEditColumn) < 0 &&
        m_pEditItem)
    {
        RestoreEditColumn(m_nEditColumn);
        SetConcluding(false);
        return false;
    }
    SetConcluding(false);
    // an edit whose item went with a notice has nothing left to move
    return m_pEditItem != nullptr;
}

bool CTreeListCore::ConcludeForNewItem()
{
    if (IsConcluding())
        return true;
    if (!m_pEditItem)
        return false;
    SetConcluding(true);
    HideEditor();
    bool bAccepted = true;
    bool bUnchanged = false;
    // Unlike ConcludeEdit, a veto here restores texts and still ends the edit. A text veto
    // restores one column, and an item veto restores all of them. The result tells only whether
    // the changes were accepted.
    if (m_pEditItem && IsEditColumnChanged(m_nEditColumn) && Notify(TLN_TEXTCHANGING, m_pEditItem, m_nEditColumn) < 0 &&
        m_pEditItem)
    {
        RestoreEditColumn(m_nEditColumn);
        bAccepted = false;
    }
    else if (m_pEditItem)
    {
        int nChanged = GetFirstChangedColumn();
        bUnchanged = nChanged < 0;
        if (nChanged >= 0 && Notify(TLN_ITEMCHANGING, m_pEditItem, 0) < 0 && m_pEditItem)
        {
            RestoreEditTexts();
            bAccepted = false;
        }
    }
    if (m_pEditItem)
        FinishEdit(bUnchanged);
    SetConcluding(false);
    Redraw();
    return bAccepted;
}

void CTreeListCore::DropEdit()
{
    // Ends the edit with no notice, as ForgetItem needs when the edited item is being freed.
    HideEditorWindow();
    ResetEdit();
}

// ---- dragging ----------------------------------------------------------------

int CTreeListCore::QueryDrop(CTreeListCore* pSource, CTreeListItem* pItem)
{
    if (pSource == this)
    {
        // Dropping within the same control needs both TLC_DROP and TLC_DROPTHIS.
        if (!(m_dwStyle & TLC_DROP) || !(m_dwStyle & TLC_DROPTHIS))
            return TLD_NOCHANGE;
        if (pItem)
        {
            if (pItem->IsSelected())
                return TLD_NOCHANGE;
            // into the subtree of a dragged item
            if (m_pSelectItem)
            {
                // The target, or any ancestor of it that is selected and at m_pSelectItem's level,
                // refuses the drop.
                for (CTreeListItem* p = pItem; p && p != m_pRootItem; p = p->m_pParent)
                {
                    if (p->m_nLevel == m_pSelectItem->m_nLevel && p->IsSelected())
                        return TLD_NOCHANGE;
                }
            }
            return NotifyDrag(TLN_DRAGOVER, pSource, pItem) < 0 ? TLD_NONE : TLD_ONITEM;
        }
        // Empty space moves items to the top level only when the selection item is not already
        // there.
        if (m_dwStyle & TLC_DROPROOT)
            return m_pSelectItem && m_pSelectItem->m_pParent != m_pRootItem ? TLD_TOROOT : TLD_NOCHANGE;
        return TLD_NOCHANGE;
    }
    if (!(m_dwStyle & TLC_DROP))
        return TLD_NONE;
    // From another control, a negative TLN_DRAGOVER answer refuses the item.
    if (pItem)
        return NotifyDrag(TLN_DRAGOVER, pSource, pItem) < 0 ? TLD_NONE : TLD_ONITEM;
    return (m_dwStyle & TLC_DROPROOT) ? TLD_TOROOT : TLD_NONE;
}

int CTreeListCore::HoverScrollDirection(int nRow, int nTopRow, int nAreaHeight, int nRowHeight)
{
    // Row 0 and an unusable row height never scroll.
    if (nRow <= 0 || nRowHeight <= 0)
        return 0;
    if (nRow == nTopRow)
        return -1;
    // Example: area 200 with rows of 20 gives 9 rows, so with top row 10 a hover at row 19 or
    // below scrolls down.
    if (nRow >= nTopRow + (nAreaHeight - 1) / nRowHeight)
        return 1;
    return 0;
}

bool CTreeListCore::GetColumnDropPosition(int x, int y, int nBandHeight, int& nAfter) const
{
    bool bFound = false;
    int nBest = 0;
    auto consider = [&](int nColumn, int nDistance)
    {
        if (!bFound || nDistance < nBest)
        {
            bFound = true;
            nBest = nDistance;
            nAfter = nColumn;
        }
    };
    // Only within the header's band, 16 pixels longer at either end: a
    // column let go anywhere else stays where it was.
    if (m_arShows.empty() || y < 0 || y >= nBandHeight)
        return false;
    // x is measured from the header's left edge. The zone before the first column, reported as -1,
    // reaches from -16 to the larger of 16 and half the first width.
    int nFirstWidth = m_arColumns[m_arShows[0]]->m_nWidth;
    if (x >= -kColumnDropReach && x <= std::max(kColumnDropReach, nFirstWidth / 2))
        consider(-1, std::abs(x));
    // Each shown column's right edge R reaches back by the larger of 16 and half its width, and
    // forward by the larger of 16 and half the next width, or 16 past the last. Where zones
    // overlap the nearest edge wins, and ties keep the earlier one. Example: widths 100 and 40
    // give zones -16..50, 50..120 and 120..156.
    int R = 0;
    for (size_t i = 0; i < m_arShows.size(); ++i)
    {
        int w = m_arColumns[m_arShows[i]]->m_nWidth;
        R += w;
        bool bLast = i + 1 == m_arShows.size();
        int nNext = bLast ? kColumnDropReach : std::max(kColumnDropReach, m_arColumns[m_arShows[i + 1]]->m_nWidth / 2);
        if (x >= R - std::max(kColumnDropReach, w / 2) && x <= R + nNext)
            consider(m_arShows[i], std::abs(x - R));
    }
    return bFound;
}

void CTreeListCore::MoveColumn(int nColumn, int nAfter)
{
    auto it = std::find(m_arShows.begin(), m_arShows.end(), nColumn);
    // Refused when the column is moved after itself, is not shown, or nAfter is hidden. An nAfter
    // of -1 puts the column first.
    if (nColumn == nAfter || it == m_arShows.end() || (nAfter >= 0 && !IsColumnDisplayed(nAfter)))
        return;
    // Erasing first makes the insert point follow nAfter's new place. Example: [0,1,2] with 0
    // after 2 becomes [1,2,0].
    m_arShows.erase(it);
    auto place = m_arShows.begin();
    if (nAfter >= 0)
        place = std::find(m_arShows.begin(), m_arShows.end(), nAfter) + 1;
    m_arShows.insert(place, nColumn);
    OnTreeChanged();
}
