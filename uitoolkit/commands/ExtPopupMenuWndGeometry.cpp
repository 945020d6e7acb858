// Where things lie in a shown popup menu: the item rectangles (cached per
// item until the layout or the scroll offset changes), the scroll, expand
// and tear-off areas, the visible-item list, hit tests and the cursor.
#include "framework/win/AfxMsg.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

namespace
{

// Sets the index and command ID, then ORs in one kind bit, so bits already in m_nFlags stay; a
// separator is never also marked SUB_MENU, because the popup test runs only for non-separators.
void DescribeVisibleItem(CExtPopupMenuWnd::VisibleItemDefinition_t& vi, int nIndex,
                         const CExtPopupMenuWnd::MENUITEMDATA& mi)
{
    vi.m_nIndex = nIndex;
    vi.m_nCmdID = mi.GetCmdID();
    if (mi.IsSeparator())
        vi.m_nFlags |= CExtPopupMenuWnd::VisibleItemDefinition_t::SEPARATOR;
    else if (mi.IsPopup())
        vi.m_nFlags |= CExtPopupMenuWnd::VisibleItemDefinition_t::SUB_MENU;
}

} // namespace

int CExtPopupMenuWnd::GetMenuBorderSize() const
{
    return g_PaintManager->GetMenuBorderSize();
}

int CExtPopupMenuWnd::GetTearOffCaptionHeight() const
{
    return g_PaintManager->GetMenuTearOffCaptionHeight();
}

int CExtPopupMenuWnd::GetMenuExpandButtonHeight()
{
    return g_PaintManager->GetMenuExpandButtonHeight();
}

// Returns the stored m_rcClient rather than asking the window, so callers see the same rectangle
// the layout and GeometryFrame use.
void CExtPopupMenuWnd::GetClientRect(RECT* pRect) const
{
    *pRect = m_rcClient;
}

// Snapshots every item's layout state into a plain vector, where index i maps to item i, for the
// shared geometry routines; it is rebuilt on each call, so each uncached rectangle lookup walks
// all items.
void CExtPopupMenuWnd::GeometryItems(std::vector<CExtPopupMenuGeometry::Item>& items) const
{
    items.resize(static_cast<size_t>(m_items.GetSize()));
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        const MENUITEMDATA& mi = m_items[i];
        CExtPopupMenuGeometry::Item& item = items[static_cast<size_t>(i)];
        item.Displayed = mi.IsDisplayed();
        item.Separator = mi.IsSeparator();
        item.ToolButton = mi.IsToolButton();
        item.Wrap = (mi.m_nStateFlags & MENUITEMDATA::STATE_WRAP) != 0;
        item.InplaceEdit = mi.IsInplaceEdit();
        item.Width = mi.m_nWidth;
        item.FullWidth = mi.GetFullWidth();
        item.Height = mi.m_nHeight;
        mi.GetMargins(&item.MarginLeft, &item.MarginTop, &item.MarginRight, &item.MarginBottom);
    }
}

// TearOffHeight is 0 when there is no tear-off caption, and the scrolling and expand-button states
// come from the MENU_SCROLLING and MENU_COLLAPSED bits of m_nMenuState.
CExtPopupMenuGeometry::Frame CExtPopupMenuWnd::GeometryFrame() const
{
    CExtPopupMenuGeometry::Frame frame;
    frame.Client = m_rcClient;
    frame.Border = GetMenuBorderSize();
    frame.LeftAreaWidth = m_nLeftAreaWidth;
    frame.ExpandButtonHeight = GetMenuExpandButtonHeight();
    frame.TearOffHeight = IsTearOffCaption() ? GetTearOffCaptionHeight() : 0;
    frame.Scrollable = (m_nMenuState & MENU_SCROLLING) != 0;
    frame.ExpandShown = (m_nMenuState & MENU_COLLAPSED) != 0;
    frame.ScrollOffset = m_nDyScrollOffset;
    frame.ContentWidth = m_nContentWidth;
    return frame;
}

CExtPopupMenuGeometry::Areas CExtPopupMenuWnd::GeometryAreas() const
{
    CExtPopupMenuGeometry::Areas areas;
    areas.ScrollTop = m_rcScrollTop;
    areas.ScrollBottom = m_rcScrollBottom;
    areas.ExpandButton = m_rcExpandButton;
    areas.TearOffCaption = m_rcTearOffBtn;
    return areas;
}

// Passes the stored areas through the geometry helper and writes all four back; hit testing and
// special-area rectangles read these stored rectangles, so this must run after the client
// rectangle, scroll or collapse state changes.
void CExtPopupMenuWnd::RecalcScrollAreas()
{
    CExtPopupMenuGeometry::Areas areas = GeometryAreas();
    CExtPopupMenuGeometry::RecalcScrollAreas(GeometryFrame(), areas);
    m_rcScrollTop = areas.ScrollTop;
    m_rcScrollBottom = areas.ScrollBottom;
    m_rcExpandButton = areas.ExpandButton;
    m_rcTearOffBtn = areas.TearOffCaption;
}

void CExtPopupMenuWnd::ItemGetRect(int nIndex, RECT& rc, bool bInner)
{
    const int nCount = ItemGetCount();
    // The range test keeps invalid indices out of the palette path, which would hand them straight
    // back here and recurse without end.
    if (IsPaletteMode() && nIndex >= 0 && nIndex < nCount)
    {
        ItemGetRectPalette(nIndex, rc, bInner);
        return;
    }
    // Negative indices name the scroll, expand and tear-off areas; these are computed fresh each
    // time and never cached.
    if (nIndex < 0)
    {
        rc = CExtPopupMenuGeometry::SpecialRect(GeometryFrame(), GeometryAreas(), nIndex, bInner);
        return;
    }
    if (nIndex >= nCount || !m_items[nIndex].IsDisplayed())
    {
        ::SetRectEmpty(&rc);
        return;
    }
    MENUITEMDATA& mi = m_items[nIndex];
    // Inner and with-indents rectangles have separate caches, and bInner picks which one is filled
    // and returned.
    CRect& rcCache = bInner ? mi.m_rcItem : mi.m_rcItemWithIndents;
    // An empty rectangle means "not yet computed", so a result that is itself empty is recomputed
    // on every call; ResetItemRectCache empties both caches to force a recompute.
    if (rcCache.IsRectEmpty())
    {
        std::vector<CExtPopupMenuGeometry::Item> items;
        GeometryItems(items);
        rcCache = CExtPopupMenuGeometry::ItemRect(GeometryFrame(), items, nIndex, bInner);
    }
    rc = rcCache;
}

void CExtPopupMenuWnd::ItemGetRectPalette(int nIndex, RECT& rc, bool bInner)
{
    // Invalid indices go back to ItemGetRect, whose own range guard sends them to the special-area
    // or empty-rectangle branches instead of back here.
    if (nIndex < 0 || nIndex >= ItemGetCount())
    {
        ItemGetRect(nIndex, rc, bInner);
        return;
    }
    MENUITEMDATA& mi = m_items[nIndex];
    if (!mi.IsDisplayed())
    {
        ::SetRectEmpty(&rc);
        return;
    }
    CRect& rcCache = bInner ? mi.m_rcItem : mi.m_rcItemWithIndents;
    if (!rcCache.IsRectEmpty())
    {
        rc = rcCache;
        return;
    }
    std::vector<CExtPopupMenuGeometry::Item> items;
    GeometryItems(items);
    // Palette rows need the separator height and a row-end test; that test rebuilds the item
    // vector for each index it checks.
    const CRect r =
        CExtPopupMenuGeometry::ItemRectPalette(GeometryFrame(), items, nIndex, g_PaintManager->GetSeparatorHeight(),
                                               [this](int i) { return ItemEndsPaletteRow(i); });
    // separators change with the client width and are never cached
    if (!mi.IsSeparator())
        rcCache = r;
    rc = r;
}

// Must run whenever the layout or the scroll offset changes, because ItemGetRect returns any
// non-empty cached rectangle as is.
void CExtPopupMenuWnd::ResetItemRectCache()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        m_items[i].m_rcItem.SetRectEmpty();
        m_items[i].m_rcItemWithIndents.SetRectEmpty();
    }
}

bool CExtPopupMenuWnd::ItemEndsPaletteRow(int nIndex) const
{
    // Outside palette mode no item ends a row, so this always gives false there.
    if (!IsPaletteMode())
        return false;
    std::vector<CExtPopupMenuGeometry::Item> items;
    GeometryItems(items);
    return CExtPopupMenuGeometry::EndsPaletteRow(items, nIndex);
}

// Lists the items that can be painted or navigated, skipping hidden items, items with an empty
// inner or slot rectangle, and, when hDC is not null, items whose rectangles fall outside the DC's
// clip region.
void CExtPopupMenuWnd::GetVisibleItems(HDC hDC, visible_items_t& list)
{
    if (IsPaletteMode())
    {
        GetVisibleItemsPalette(hDC, list);
        return;
    }
    list.RemoveAll();
    const bool bNoHooks = IsNoHookTracking();
    for (int i = 0; i < ItemGetCount(); ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        if (!mi.IsDisplayed())
            continue;
        VisibleItemDefinition_t vi;
        ItemGetRect(i, vi.m_rcItem, true);
        ItemGetRect(i, vi.m_rcSlot, false);
        if (vi.m_rcItem.IsRectEmpty() || vi.m_rcSlot.IsRectEmpty())
            continue;
        if (hDC != nullptr && (!::RectVisible(hDC, &vi.m_rcItem) || !::RectVisible(hDC, &vi.m_rcSlot)))
            continue;
        DescribeVisibleItem(vi, i, mi);
        if (mi.IsPopup())
        {
            // A sub-menu counts as rarely used only with hooks on, when it is not an own item, its
            // popup shows no items, and it is not forced always displayed.
            if (!bNoHooks && !mi.IsOwnItem() && mi.GetPopup() != nullptr && mi.GetPopup()->IsNoItemDisplayed() &&
                (mi.m_nStateFlags & MENUITEMDATA::STATE_ALWAYS_DISPLAYED) == 0)
                vi.m_nFlags |= VisibleItemDefinition_t::RARELY;
        }
        else if (!mi.IsSeparator() && mi.m_pCbCustom == nullptr && !bNoHooks)
        {
            const CExtCmdItem* pCmd = mi.GetCmd();
            if (pCmd != nullptr && pCmd->IsRarelyUsed())
                vi.m_nFlags |= VisibleItemDefinition_t::RARELY;
        }
        list.Add(vi);
    }
    // the list's flags as ints for the shared grouping rule
    const int nCount = static_cast<int>(list.GetSize());
    std::vector<int> flags(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        flags[static_cast<size_t>(i)] = list[i].m_nFlags;
    CExtPopupMenuGeometry::GroupRarelyUsed(
        nCount, [&flags](int i) -> int& { return flags[static_cast<size_t>(i)]; }, bNoHooks);
    for (int i = 0; i < nCount; ++i)
        list[i].m_nFlags = static_cast<BYTE>(flags[static_cast<size_t>(i)]);
}

void CExtPopupMenuWnd::GetVisibleItemsPalette(HDC hDC, visible_items_t& list)
{
    list.RemoveAll();
    // Palette mode marks every item displayed before collecting, changing the items' stored state,
    // so no palette item stays hidden.
    for (int i = 0; i < ItemGetCount(); ++i)
        if (!m_items[i].IsDisplayed())
            m_items[i].SetStateBit(MENUITEMDATA::STATE_DISPLAYED, true);
    for (int i = 0; i < ItemGetCount(); ++i)
    {
        const MENUITEMDATA& mi = m_items[i];
        VisibleItemDefinition_t vi;
        ItemGetRect(i, vi.m_rcItem, true);
        if (hDC != nullptr && !::RectVisible(hDC, &vi.m_rcItem))
            continue;
        // Palette cells have no separate slot, so the slot copies the item rectangle.
        vi.m_rcSlot = vi.m_rcItem;
        DescribeVisibleItem(vi, i, mi);
        list.Add(vi);
    }
}

int CExtPopupMenuWnd::OnHitTest(const POINT& ptClient, bool* pbOverEdit, bool* pbOverDropArrow)
{
    // The out flags are cleared first, so they are defined on every return path.
    if (pbOverEdit != nullptr)
        *pbOverEdit = false;
    if (pbOverDropArrow != nullptr)
        *pbOverDropArrow = false;
    if (GetSafeHwnd() == nullptr || !::IsWindow(GetSafeHwnd()))
        return IDX_NOTHING;
    // Gives an item index or a negative special-area code; item rectangles come through
    // ItemGetRect, which fills the caches as a side effect.
    const int nHit = CExtPopupMenuGeometry::HitTest(GeometryFrame(), GeometryAreas(), ptClient, GetScrollPosMin(),
                                                    IsNoHookTracking() || IsHelpModeTracking(), ItemGetCount(),
                                                    [this](int i)
                                                    {
                                                        CRect rc;
                                                        ItemGetRect(i, rc, true);
                                                        return rc;
                                                    });
    // Edit details are worked out only for a real item, and only when the caller asked for at
    // least one flag.
    if (nHit < 0 || (pbOverEdit == nullptr && pbOverDropArrow == nullptr))
        return nHit;
    const MENUITEMDATA& mi = m_items[nHit];
    if (!mi.IsInplaceEdit())
        return nHit;
    CRect rcItem;
    ItemGetRect(nHit, rcItem, true);
    const CRect rcEdit = mi.GetInplaceEditRect(rcItem, IsRightToLeft());
    if (pbOverEdit != nullptr)
        *pbOverEdit = rcEdit.PtInRect(ptClient) != FALSE;
    if (pbOverDropArrow != nullptr && mi.IsPopup())
    {
        // The drop arrow is a strip just right of the edit box, one scroll-thumb width wide: with
        // an edit right edge of 120 and SM_CXHTHUMB of 16 it spans x 120 to 136; it is only tested
        // when the item also has a sub-menu.
        const CRect rcArrow(rcEdit.right, rcEdit.top, rcEdit.right + ::GetSystemMetrics(SM_CXHTHUMB), rcEdit.bottom);
        *pbOverDropArrow = rcArrow.PtInRect(ptClient) != FALSE;
    }
    return nHit;
}

BOOL CExtPopupMenuWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsHelpModeTracking())
    {
        ::SetCursor(AfxGetContextHelpCursor());
        return TRUE;
    }
    POINT pt;
    // Without a cursor position the choice is left to the base class.
    if (!::GetCursorPos(&pt))
        return CExtPopupBaseWnd::OnSetCursor(pWnd, nHitTest, message);
    // OnHitTest expects client coordinates.
    ScreenToClient(&pt);
    const int nHit = OnHitTest(pt);
    if (IsTearOffCaption() && nHit == IDX_TEAR_OFF)
    {
        ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEALL));
        return TRUE;
    }
    if (nHit >= 0)
    {
        const MENUITEMDATA& mi = m_items[nHit];
        // Custom-callback items keep the base class cursor.
        if (!mi.IsSeparator() && mi.m_pCbCustom != nullptr)
            return CExtPopupBaseWnd::OnSetCursor(pWnd, nHitTest, message);
        if (mi.IsInplaceEdit() && (mi.m_nInplaceFlags & MENUITEMDATA::INPLACE_ACTIVE) != 0)
        {
            CRect rcItem;
            ItemGetRect(nHit, rcItem, true);
            if (mi.GetInplaceEditRect(rcItem, IsRightToLeft()).PtInRect(pt))
                ::SetCursor(::LoadCursorA(nullptr, IDC_IBEAM));
            // TRUE is returned even when the point is outside the edit box, so for an active
            // in-place edit item the base class never picks the cursor.
            return TRUE;
        }
    }
    return CExtPopupBaseWnd::OnSetCursor(pWnd, nHitTest, message);
}
