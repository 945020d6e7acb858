/*
 * Implements a tab strip window on top of CExtTabCore, which keeps the item list, the selection,
 * the scroll position and the layout rectangles; CExtTabWnd adds the Windows side. Every change to
 * the items, styles or orientation ends in UpdateTabWnd, which marks the layout dirty and, when
 * asked, recalculates and repaints at once. RecalcLayout lends its client DC through m_pMeasureDC,
 * so the measuring callbacks use it instead of opening a screen DC each time. Mouse handling runs
 * two states that share one mouse capture, push tracking (a pressed item or part button) and hover
 * tracking. A left drag on an item may start a modal drag loop, and the part buttons drive smooth
 * scrolling and the tab-list menu through timers and a popup menu.
 */
#include "uitoolkit/bars/ExtTabWnd.h"

#include "framework/core/CException.h"
#include "framework/win/AfxMsg.h"
#include "framework/win/Dc.h"
#include "framework/win/FrameWnd.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtPopupMenuTipWnd.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

IMPLEMENT_DYNAMIC(CExtTabWnd, CWnd)

namespace
{

const char kTabWndClass[] = "Quorbis-TabWindow";
const UINT_PTR kToolId = 1;

// The part codes form one contiguous range, from HitEnd up to HitPrevious. A code is a part code
// only if it lies inside that range; item indexes and the other hit codes lie outside it.
bool IsPartCode(int nCode)
{
    return nCode <= CExtTabCore::HitPrevious && nCode >= CExtTabCore::HitEnd;
}

// Maps a hit code to its part index, which is also the bit number used in m_nPushedParts. Any code
// that is not listed here, HitTabList included, falls to PartTabList.
int PartOfCode(int nCode)
{
    switch (nCode)
    {
    case CExtTabCore::HitPrevious: return CExtTabCore::PartPrevious;
    case CExtTabCore::HitNext: return CExtTabCore::PartNext;
    case CExtTabCore::HitHome: return CExtTabCore::PartHome;
    case CExtTabCore::HitEnd: return CExtTabCore::PartEnd;
    case CExtTabCore::HitHelp: return CExtTabCore::PartHelp;
    case CExtTabCore::HitClose: return CExtTabCore::PartClose;
    default: return CExtTabCore::PartTabList;
    }
}

// The tip of a part button: the string table's text, else the built-in one.
CString PartTipText(int nCode)
{
    static const struct
    {
        int nCode;
        UINT nStringId;
        const char* pszBuiltIn;
    } kTips[] = {{CExtTabCore::HitPrevious, 30052, "Previous"},
                 {CExtTabCore::HitNext, 30053, "Next"},
                 {CExtTabCore::HitHelp, 30054, "Help"},
                 {CExtTabCore::HitClose, 30055, ""},
                 {CExtTabCore::HitTabList, 30342, ""},
                 {CExtTabCore::HitHome, 30385, "Home"},
                 {CExtTabCore::HitEnd, 30386, "End"}};
    // Looks the code up in the table. A code that has no row returns an empty CString, and the
    // string table is never consulted for it.
    for (const auto& tip : kTips)
    {
        if (tip.nCode != nCode)
            continue;
        CString sText;
        // The resource manager's string wins. The built-in text is used only when the load fails.
        if (!g_ResourceManager->LoadString(sText, tip.nStringId))
            sText = tip.pszBuiltIn;
        return sText;
    }
    return CString();
}

// The device context a measurement uses: the one it is given (a layout's),
// else a window DC of the screen made for this measurement alone. Making a
// screen DC costs the system a round of work: a measurement that has a DC
// makes none.
class CMeasuringDC
{
public:
    // m_dcScreen is declared before m_pDC, so it is already constructed when emplace runs here.
    // The screen DC lives exactly as long as this object, and only when no DC was passed in.
    explicit CMeasuringDC(CDC* pDC) : m_pDC(pDC != nullptr ? pDC : &m_dcScreen.emplace(CWnd::GetDesktopWindow())) {}
    CDC* operator->() const { return m_pDC; }
    CDC& operator*() const { return *m_pDC; }

private:
    // Stays empty whenever a DC was given, so no window DC is opened or released in that case.
    std::optional<CWindowDC> m_dcScreen;
    CDC* m_pDC;
};

} // namespace

// ---- items ----

CExtTabWnd::TAB_ITEM_INFO::TAB_ITEM_INFO(CExtTabWnd* pOwner, TAB_ITEM_INFO* pPrev, TAB_ITEM_INFO* pNext,
                                         LPCTSTR lpszText, HICON hIcon, bool bCopyIcon, DWORD dwStyle, LPARAM lParam,
                                         LPCTSTR lpszTooltip)
    : m_pOwner(pOwner), m_sTooltip(lpszTooltip != nullptr ? lpszTooltip : ""), m_icon(hIcon, bCopyIcon)
{
    // The item stores its own copies of the text, style and lParam. Subclasses can still replace
    // the text through OnQueryItemText, which GetText consults first.
    m_dwStyle = dwStyle;
    m_sText = lpszText != nullptr ? lpszText : "";
    m_lParam = lParam;
    m_pPrev = pPrev;
    m_pNext = pNext;
    // The new node links itself between its neighbours in both directions. A null neighbour means
    // the list has an end on that side.
    if (pPrev != nullptr)
        pPrev->m_pNext = this;
    if (pNext != nullptr)
        pNext->m_pPrev = this;
}

CSize CExtTabWnd::TAB_ITEM_INFO::Measure(CDC* pDC)
{
    // Lends the DC to the owner for the length of one MeasureItem call, then puts the previous one
    // back. This also lets Measure run inside a RecalcLayout that has already set m_pMeasureDC.
    CMeasuringDC dc(pDC);
    CDC* pOldDC = m_pOwner->m_pMeasureDC;
    m_pOwner->m_pMeasureDC = &*dc;
    const CSize size = m_pOwner->MeasureItem(GetIndex());
    m_pOwner->m_pMeasureDC = pOldDC;
    return size;
}

CString CExtTabWnd::TAB_ITEM_INFO::GetText() const
{
    // A null result from the override means the item's own m_sText is used.
    const CString* pText = m_pOwner->OnQueryItemText(this);
    return pText != nullptr ? *pText : m_sText;
}

CString CExtTabWnd::TAB_ITEM_INFO::GetTooltipText() const
{
    const CString* pText = m_pOwner->OnQueryItemTooltip(this);
    // Unlike the text, an override that returns an empty tooltip also falls back to the item's own
    // m_sTooltip.
    return pText != nullptr && !pText->IsEmpty() ? *pText : m_sTooltip;
}

CExtCmdIcon* CExtTabWnd::TAB_ITEM_INFO::GetIcon()
{
    // The override's icon is preferred unless it is null or empty. The result is null when neither
    // icon has an image, and CalcIconSize then reports 0 by 0.
    CExtCmdIcon* pIcon = m_pOwner->OnQueryItemIcon(this);
    if (pIcon != nullptr && !pIcon->IsEmpty())
        return pIcon;
    return m_icon.IsEmpty() ? nullptr : &m_icon;
}

CSize CExtTabWnd::TAB_ITEM_INFO::CalcIconSize()
{
    const CExtCmdIcon* pIcon = GetIcon();
    return pIcon != nullptr ? pIcon->GetSize() : CSize(0, 0);
}

DWORD CExtTabWnd::TAB_ITEM_INFO::ModifyStyle(DWORD dwRemove, DWORD dwAdd)
{
    // Goes through the owner, so the style change runs through the owner's ModifyItemStyle and its
    // handling rather than touching m_dwStyle directly.
    return m_pOwner->ModifyItemStyle(GetIndex(), dwRemove, dwAdd);
}

bool CExtTabWnd::TAB_ITEM_INFO::SetVisible(bool bShow)
{
    // Showing removes ItemHidden and hiding adds it. The result is true when the style value
    // returned by ModifyStyle lacks ItemHidden.
    return (ModifyStyle(bShow ? DWORD(ItemHidden) : 0, bShow ? 0 : DWORD(ItemHidden)) & ItemHidden) == 0;
}

bool CExtTabWnd::TAB_ITEM_INFO::HitTest(POINT pt) const
{
    // m_rc is tested as stored, without the items-area offset and scroll shift that ItemClientRect
    // applies. A hidden item, or one with an empty rectangle, is never hit.
    const CRect rc(m_rc);
    return IsVisible() && !rc.IsRectEmpty() && rc.PtInRect(pt);
}

CExtTabWnd::TAB_ITEM_INFO* CExtTabWnd::TAB_ITEM_INFO::GetFirstInGroup()
{
    TAB_ITEM_INFO* pItem = this;
    // Walks back until it reaches an item that starts a group or the head of the list. An item in
    // the first run, with no group start before it, therefore returns the list's first item.
    while (!pItem->IsGroupStart() && pItem->GetPrev() != nullptr)
        pItem = pItem->GetPrev();
    return pItem;
}

CExtTabWnd::TAB_ITEM_INFO* CExtTabWnd::TAB_ITEM_INFO::GetLastInGroup()
{
    TAB_ITEM_INFO* pItem = this;
    // Walks forward until the next item starts a new group or the list ends. The result can be
    // this item itself.
    while (pItem->GetNext() != nullptr && !pItem->GetNext()->IsGroupStart())
        pItem = pItem->GetNext();
    return pItem;
}

// ---- the window ----

CExtTabWnd::CExtTabWnd()
{
    RegisterTabWndClass();
}

CExtTabWnd::~CExtTabWnd()
{
    // A drag loop further up the stack watches this flag and stops touching members once the
    // object is gone. It must be cleared before anything else is torn down.
    if (m_pbDragLoopAlive != nullptr)
        *m_pbDragLoopAlive = false;
    // Items are removed before the windows are destroyed, so the removal notices still see a live
    // strip.
    DeleteAllItems();
    if (m_wndToolTip.GetSafeHwnd() != nullptr)
        m_wndToolTip.DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

bool CExtTabWnd::RegisterTabWndClass()
{
    // Registration is attempted once per process. Later calls return at once, and a failed attempt
    // leaves the flag false so the next call tries again.
    static bool s_bRegistered = false;
    if (s_bRegistered)
        return true;
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    // If the class already exists for this instance, for example registered by an earlier run of
    // this code, it is reused rather than registered a second time.
    if (!::GetClassInfoA(hInst, kTabWndClass, &wc))
    {
        wc = {};
        // CS_DBLCLKS makes the system send double-click messages, which WindowProc then swallows.
        // CS_GLOBALCLASS makes the class usable by name from dialog templates.
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        // The plain default procedure is enough here, because the framework routes the window's
        // messages to CWnd::WindowProc once it is attached.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        // Uses the shared arrow cursor of the control bars when one is loaded, else the system
        // arrow.
        wc.hCursor = CExtControlBar::g_hCursorArrow != nullptr ? CExtControlBar::g_hCursorArrow
                                                               : ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kTabWndClass;
        if (!AfxRegisterClass(&wc))
            return false;
    }
    s_bRegistered = true;
    return true;
}

BOOL CExtTabWnd::Create(CWnd* pParentWnd, const RECT& rcWnd, UINT nDlgCtrlID, DWORD dwWindowStyle, DWORD dwTabStyle,
                        CCreateContext* pContext)
{
    if (!RegisterTabWndClass())
        return FALSE;
    // Set before the window exists, because PreSubclassWindow runs during CWnd::Create and must
    // skip its dialog-control path for strips made here.
    m_nStateFlags |= StateMadeByCreate;
    // Replaces the whole tab style with dwTabStyle, since every bit is removed first.
    CExtTabCore::ModifyTabWndStyle(~DWORD(0), dwTabStyle);
    if (!CWnd::Create(kTabWndClass, nullptr, dwWindowStyle, rcWnd, pParentWnd, nDlgCtrlID, pContext))
        return FALSE;
    // A window that exists but cannot create its tooltip is reported as a resource exception, not
    // as a FALSE result.
    if (!InitTabWnd())
        AfxThrowResourceException();
    return TRUE;
}

void CExtTabWnd::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    if (m_nStateFlags & StateMadeByCreate)
        return;
    // A dialog control of the class: its style's low word is the whole tab
    // style.
    const DWORD dwStyle = GetStyle();
    // For example, a control whose window style is 0x50000003 gets tab style 0x0003 and keeps
    // 0x50000000 as its window style. The tab bits are removed so the system does not read them as
    // window style bits.
    CExtTabCore::ModifyTabWndStyle(~DWORD(0), dwStyle & 0xFFFF);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwStyle & ~DWORD(0xFFFF)));
    if (!InitTabWnd())
        AfxThrowResourceException();
}

BOOL CExtTabWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!RegisterTabWndClass() || !CWnd::PreCreateWindow(cs))
        return FALSE;
    // Forces the registered class even when a caller prepared another one.
    cs.lpszClass = kTabWndClass;
    return TRUE;
}

bool CExtTabWnd::InitTabWnd()
{
    EnableToolTips(TRUE);
    // The native tooltip control is made only when tooltips are enabled, and at most once.
    if (IsTooltipsEnabled() && m_wndToolTip.GetSafeHwnd() == nullptr)
    {
        if (!m_wndToolTip.Create(this))
            return false;
        m_wndToolTip.Activate(TRUE);
    }
    // Only marks the layout dirty; the first paint lays the strip out.
    UpdateTabWnd(false);
    return true;
}

void CExtTabWnd::GetGroupRange(int nIndex, int& nFirst, int& nLast, TAB_ITEM_INFO** ppFirst,
                               TAB_ITEM_INFO** ppLast) const
{
    // The core computes the range; this overload only adds the item pointers at both ends when
    // asked for them.
    CExtTabCore::GetGroupRange(nIndex, nFirst, nLast);
    if (ppFirst != nullptr)
        *ppFirst = GetItem(nFirst);
    if (ppLast != nullptr)
        *ppLast = GetItem(nLast);
}

CExtTabWnd::TAB_ITEM_INFO* CExtTabWnd::InsertItem(LPCTSTR lpszText, HICON hIcon, bool bCopyIcon, DWORD dwItemStyle,
                                                  int nIndex, LPARAM lParam, bool bUpdate)
{
    // A negative or too-large index appends. For example, with 3 items nIndex -1 or 7 becomes 3.
    if (nIndex < 0 || nIndex > GetItemCount())
        nIndex = GetItemCount();
    // The neighbours at nIndex-1 and nIndex are handed to the new node so it links itself between
    // them. The core takes ownership of the unique_ptr.
    auto* pItem = static_cast<TAB_ITEM_INFO*>(
        CExtTabCore::InsertItem(std::make_unique<TAB_ITEM_INFO>(this, GetItem(nIndex - 1), GetItem(nIndex), lpszText,
                                                                hIcon, bCopyIcon, dwItemStyle, lParam, nullptr),
                                nIndex));
    // The notice receives the index the core actually gave the item, looked up again rather than
    // taken from nIndex.
    OnItemInserted(FindItemIndex(pItem), pItem);
    UpdateTabWnd(bUpdate);
    return pItem;
}

int CExtTabWnd::DeleteItems(int nIndex, int nCount, bool bUpdate)
{
    // UnlistItems reports how many items were really taken out, which may be fewer than asked.
    // With none, only the layout is refreshed and the notices are skipped.
    nCount = UnlistItems(nIndex, nCount);
    if (nCount == 0)
    {
        UpdateTabWnd(bUpdate);
        return 0;
    }
    // The selection and the visible count have let go of the items, which
    // the before notice can still read: they go after it.
    OnItemsRemoved(nIndex, nCount, true);
    EraseItems(nIndex, nCount);
    OnItemsRemoved(nIndex, nCount, false);
    UpdateTabWnd(bUpdate);
    return nCount;
}

void CExtTabWnd::DeleteAllItems()
{
    if (GetItemCount() == 0)
        return;
    OnAllItemsRemoved(true);
    CExtTabCore::DeleteAllItems();
    OnAllItemsRemoved(false);
}

int CExtTabWnd::SelectItem(int nIndex, bool bEnsureVisible, bool bUpdate)
{
    bool bAccepted = false;
    // bAccepted stays false when the core or a selection handler refuses the change. The current
    // selection is then returned unchanged.
    const int nPrevious = CExtTabCore::SelectItem(nIndex, &bAccepted);
    if (!bAccepted)
        return GetSelectedIndex();
    // Scrolling to the item only makes sense when something is selected; otherwise only the layout
    // is refreshed.
    if (bEnsureVisible && GetSelectedIndex() >= 0)
        EnsureVisible(GetSelectedIndex(), bUpdate);
    else
        UpdateTabWnd(bUpdate);
    return nPrevious;
}

bool CExtTabWnd::OnSelectionChange(int nOld, int nNew, bool bBefore)
{
    return CExtTabCore::OnSelectionChange(nOld, nNew, bBefore);
}

bool CExtTabWnd::MoveItem(int nFrom, int nTo, bool bUpdate)
{
    const int nCount = GetItemCount();
    // Out-of-range indexes, moving an item onto itself and a veto from CanMoveItem all return
    // false with nothing changed.
    if (nFrom < 0 || nFrom >= nCount || nTo < 0 || nTo >= nCount || nFrom == nTo || !CanMoveItem(nFrom, nTo))
        return false;
    MoveItemImpl(nFrom, nTo);
    // The layout is refreshed before OnItemMoved, so the notice sees the moved item in its new
    // place.
    UpdateTabWnd(bUpdate);
    OnItemMoved(nFrom, nTo);
    return true;
}

void CExtTabWnd::MoveItemImpl(int nFrom, int nTo)
{
    TAB_ITEM_INFO* pItem = GetItem(nFrom);
    // Captures the item's visible text, icon, style and lParam before the original is deleted.
    const CString sText = pItem->GetText();
    CExtCmdIcon* pIcon = OnQueryItemIcon(pItem);
    HICON hIcon = pIcon != nullptr && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr;
    const DWORD dwStyle = pItem->m_dwStyle;
    const LPARAM lParam = pItem->m_lParam;
    EnsureVisible(nTo, false);
    // The copy is inserted first and the original removed after it. With nFrom 1 and nTo 3, the
    // copy goes in at 4 and deleting index 1 leaves it at 3. With nFrom 3 and nTo 1, the copy goes
    // in at 1 and the original, pushed to 4, is deleted.
    InsertItem(sText, hIcon, true, dwStyle, nFrom < nTo ? nTo + 1 : nTo, lParam, false);
    DeleteItems(nFrom < nTo ? nFrom : nFrom + 1, 1, false);
    // Selects the copy at its final index without scrolling or repainting; MoveItem does the
    // repaint.
    SelectItem(nTo, false, false);
}

bool CExtTabWnd::EnsureVisible(int nIndex, bool bUpdate)
{
    // The item rectangles and the scroll range must be the current ones.
    RecalcLayout();
    const bool bResult = CExtTabCore::EnsureVisible(nIndex);
    UpdateTabWnd(bUpdate);
    return bResult;
}

DWORD CExtTabWnd::ModifyTabWndStyle(DWORD dwRemove, DWORD dwAdd, bool bUpdate)
{
    const DWORD dwOld = CExtTabCore::ModifyTabWndStyle(dwRemove, dwAdd);
    UpdateTabWnd(bUpdate);
    return dwOld;
}

int CExtTabWnd::SetOrientation(int nOrientation, bool bUpdate)
{
    const int nOld = CExtTabCore::SetOrientation(nOrientation);
    UpdateTabWnd(bUpdate);
    return nOld;
}

void CExtTabWnd::UpdateTabWnd(bool bImmediate)
{
    // The dirty mark is set even when nothing is redrawn now, so the next RecalcLayout or paint
    // picks up the change.
    MarkLayoutDirty();
    // A window that does not exist yet or is hidden is not laid out here; the layout waits for the
    // next paint.
    if (!bImmediate || GetSafeHwnd() == nullptr || !IsWindowVisible())
        return;
    RecalcLayout();
    Invalidate();
    UpdateWindow();
}

CRect CExtTabWnd::GetLayoutRect() const
{
    // A non-empty m_rcLayout, set by CalcLayoutForRect and OnSizeParent around a single layout,
    // replaces the client rectangle.
    if (!m_rcLayout.IsRectEmpty())
        return m_rcLayout;
    CRect rc;
    GetClientRect(&rc);
    return rc;
}

void CExtTabWnd::RecalcLayout()
{
    // Does nothing when the layout is not marked dirty, so repeated calls cost nothing.
    if (GetSafeHwnd() == nullptr || !IsLayoutDirty())
        return;
    CClientDC dc(this);
    // The callbacks measure with this client DC while the core lays out. The pointer is cleared
    // again because the DC dies at the end of this method.
    m_pMeasureDC = &dc;
    CExtTabCore::RecalcLayout(GetLayoutRect());
    m_pMeasureDC = nullptr;
}

CRect CExtTabWnd::CalcLayoutForRect(const RECT& rc)
{
    // Lays out against the given rectangle, then clears the override and marks the layout dirty.
    // The next real layout then uses the client rectangle again, and the result is only read from
    // GetItemsArea.
    m_rcLayout = rc;
    RecalcLayout();
    m_rcLayout.SetRectEmpty();
    MarkLayoutDirty();
    CRect rcItems(GetItemsArea());
    // When the layout yields no items area, the window rectangle in screen coordinates is returned
    // instead.
    if (rcItems.IsRectEmpty() && GetSafeHwnd() != nullptr)
        GetWindowRect(&rcItems);
    return rcItems;
}

int CExtTabWnd::HitTest(POINT ptClient) const
{
    // Before the window exists, nothing can be hit.
    if (GetSafeHwnd() == nullptr)
        return HitNone;
    CRect rcClient;
    GetClientRect(&rcClient);
    // Returns an item index for an item hit, or one of the Hit codes otherwise.
    return CExtTabCore::HitTest(rcClient, ptClient);
}

CRect CExtTabWnd::ItemClientRect(const TAB_ITEM_INFO* pItem) const
{
    // m_rc is kept relative to the start of the items area. The scroll position is subtracted
    // along the strip's axis; for example, an area left of 20, a scroll of 50 and m_rc.left of 100
    // give a client left of 70.
    CRect rc(pItem->m_rc);
    const CRect& rcItems = GetItemsArea();
    if (IsHorizontal())
        rc.OffsetRect(rcItems.left - GetScrollPosition(), 0);
    else
        rc.OffsetRect(0, rcItems.top - GetScrollPosition());
    return rc;
}

// ---- measuring ----

CFont* CExtTabWnd::GetTabFont(bool bSelected, int nOrientation)
{
    const DWORD dwStyle = GetTabWndStyle();
    // Bold text is used only for the selected item, only with StyleBoldSelected set, and never
    // while groups are shown.
    const bool bBold = bSelected && (dwStyle & StyleBoldSelected) && !(dwStyle & StyleGroups);
    // A negative orientation means the strip's current orientation.
    if (nOrientation < 0)
        nOrientation = GetOrientation();
    CExtPaintManager* pPM = g_PaintManager.operator->();
    if (nOrientation == OrientationTop || nOrientation == OrientationBottom)
        return bBold ? &pPM->FontBold : &pPM->FontNormal;
    // Vertical strips use the rotated fonts; StyleReversedVertFont picks the reversed ones.
    if (dwStyle & StyleReversedVertFont)
        return bBold ? &pPM->FontBoldVertRev : &pPM->FontNormalVertRev;
    return bBold ? &pPM->FontBoldVert : &pPM->FontNormalVert;
}

SIZE CExtTabWnd::MeasureText(const CString& sText, bool bSelected, int nOrientation)
{
    CFont* pFont = GetTabFont(bSelected, nOrientation);
    // Measures with the layout's DC when one is lent, else with a temporary screen DC.
    const CMeasuringDC dc(m_pMeasureDC);
    CFont* pOldFont = dc->SelectObject(pFont);
    CRect rc(0, 0, 0, 0);
    // DT_CALCRECT only computes the size of the single-line text and draws nothing. The old font
    // is selected back so the borrowed DC is returned unchanged.
    dc->DrawText(sText, &rc, DT_CALCRECT | DT_SINGLELINE);
    dc->SelectObject(pOldFont);
    return rc.Size();
}

CString CExtTabWnd::QueryItemText(int nIndex) const
{
    return GetItem(nIndex)->GetText();
}

SIZE CExtTabWnd::QueryItemIconSize(int nIndex) const
{
    return GetItem(nIndex)->CalcIconSize();
}

CExtTabCore::Margins CExtTabWnd::GetMarginMetrics() const
{
    int nLead = 0, nTrail = 0, nOffset = 0;
    // The paint manager takes a non-const window pointer, hence the const_cast. Any value it does
    // not set stays 0.
    g_PaintManager->GetTabMarginMetrics(const_cast<CExtTabWnd*>(this), &nLead, &nTrail, &nOffset);
    return {nLead, nTrail, nOffset};
}

CSize CExtTabWnd::GetPartButtonSize(CDC* /*pDC*/, int /*nCross*/)
{
    // The side comes from the smaller of the system's small caption width and height, passed
    // through PartButtonSide. Neither the DC nor the cross extent is used.
    const int nSide = PartButtonSide(std::min(::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE)));
    return CSize(nSide, nSide);
}

void CExtTabWnd::AdjustItemSize(TAB_ITEM_INFO* pItem, CDC* pDC, SIZE& size)
{
    // The paint manager corrects the size in place. The item is passed by its index, and pDC is
    // not used.
    g_PaintManager->AdjustTabItemSize(this, FindItemIndex(pItem), IsHorizontal(), &size);
}

SIZE CExtTabWnd::GetPartButtonExtent(int nCross)
{
    // Gives GetPartButtonSize a DC even outside a layout.
    const CMeasuringDC dc(m_pMeasureDC);
    return GetPartButtonSize(&*dc, nCross);
}

void CExtTabWnd::AdjustItemExtent(int nIndex, SIZE& size)
{
    const CMeasuringDC dc(m_pMeasureDC);
    AdjustItemSize(GetItem(nIndex), &*dc, size);
}

// ---- the item queries and notices of subclasses ----

CExtCmdIcon* CExtTabWnd::OnQueryItemIcon(const TAB_ITEM_INFO* pItem) const
{
    // The default returns the item's own icon, or null for a null item. Overrides may return
    // another icon; an empty one makes GetIcon fall back to m_icon.
    return pItem != nullptr ? &const_cast<TAB_ITEM_INFO*>(pItem)->m_icon : nullptr;
}

const CString* CExtTabWnd::OnQueryItemText(const TAB_ITEM_INFO* pItem) const
{
    return pItem != nullptr ? &pItem->m_sText : nullptr;
}

const CString* CExtTabWnd::OnQueryItemTooltip(const TAB_ITEM_INFO* pItem) const
{
    return pItem != nullptr ? &pItem->m_sTooltip : nullptr;
}

// The notice methods do nothing here and exist to be overridden. DeleteItems calls OnItemsRemoved
// twice, with true before the items are erased and false after.
void CExtTabWnd::OnItemInserted(int, TAB_ITEM_INFO*)
{
}

void CExtTabWnd::OnItemsRemoved(int, int, bool)
{
}

void CExtTabWnd::OnAllItemsRemoved(bool)
{
}

// ---- painting ----

void CExtTabWnd::OnPaint()
{
    CExtPaintManager* pPM = g_PaintManager.operator->();
    // A new paint manager may measure differently, so the layout is recalculated against it.
    if (pPM != m_pLastPaintManager)
    {
        m_pLastPaintManager = pPM;
        MarkLayoutDirty();
    }
    RecalcLayout();
    // CPaintDC is made even for an empty client area, so returning early still validates the
    // update region.
    CPaintDC dcPaint(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty())
        return;
    {
        // The block ends the memory DC's life before OnPaintSessionComplete is sent.
        CExtMemoryDC dc(&dcPaint, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
        DrawTabWnd(dc, rcClient);
    }
    g_PaintManager->OnPaintSessionComplete(this, 0);
}

void CExtTabWnd::DrawTabWnd(CDC& dc, const CRect& rcClient)
{
    const DWORD dwStyle = GetTabWndStyle();
    const bool bHorz = IsHorizontal();
    const int nOrientation = GetOrientation();
    const bool bTopOrLeft = nOrientation == OrientationTop || nOrientation == OrientationLeft;
    const CRect rcItems(GetItemsArea());
    // The background is drawn first over the whole client area, then the items and part buttons on
    // top of it.
    DrawBackground(dc, rcClient, CRect(GetRestArea()), nOrientation, (dwStyle & StyleGroups) != 0);

    const int nFirst = GetFirstVisibleIndex(), nLast = GetLastVisibleIndex();
    // Items are drawn only when the visible range is a valid span of existing items.
    if (GetVisibleItemCount() > 0 && nFirst >= 0 && nLast >= nFirst && nLast < GetItemCount())
    {
        // The clip grows by one pixel along the strip's axis, so item edges that touch the ends of
        // the items area still get drawn.
        CRect rcClip = rcItems;
        if (bHorz)
            rcClip.InflateRect(1, 0);
        else
            rcClip.InflateRect(0, 1);
        // SaveDC and RestoreDC undo the clip rectangle. The font is restored separately before
        // that.
        const int nSavedDC = dc.SaveDC();
        dc.IntersectClipRect(&rcClip);
        CFont* pOldFont = dc.SelectObject(GetTabFont(false, -1));
        for (int i = nFirst; i <= nLast; ++i)
        {
            TAB_ITEM_INFO* pItem = GetItem(i);
            if (!pItem->IsVisible())
                continue;
            const CRect rcItem = ItemClientRect(pItem);
            // Items outside the update region are skipped, as are hidden ones.
            if (!dc.RectVisible(&rcItem))
                continue;
            DrawItem(dc, rcItems, pItem, i, rcItem, bHorz, bTopOrLeft,
                     dwStyle & (StyleReversedVertFont | StylePainterFlag), pItem->IsSelected(),
                     GetTabFont(pItem->IsSelected(), -1), pItem->GetText(), pItem->GetIcon(), pItem->IsActiveInGroup(),
                     CSize(pItem->m_sizeText));
        }
        dc.SelectObject(pOldFont);
        dc.RestoreDC(nSavedDC);
    }

    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    ScreenToClient(&ptCursor);
    // The part buttons are drawn in this fixed order. A button whose rectangle is empty is not
    // shown and is skipped.
    static const struct
    {
        int nPart;
        int nCode;
    } kOrder[] = {{PartPrevious, HitPrevious}, {PartNext, HitNext}, {PartHelp, HitHelp}, {PartClose, HitClose},
                  {PartTabList, HitTabList},   {PartHome, HitHome}, {PartEnd, HitEnd}};
    for (const auto& part : kOrder)
    {
        const CRect rcButton(GetPartButtonRect(part.nPart));
        if (rcButton.IsRectEmpty() || !dc.RectVisible(&rcButton))
            continue;
        const bool bEnabled = IsPartEnabled(part.nCode);
        // A button is shown hovered only when it is enabled and the cursor is inside it at paint
        // time.
        DrawPartButton(dc, rcButton, part.nCode, bTopOrLeft, bHorz, bEnabled, bEnabled && rcButton.PtInRect(ptCursor),
                       IsPartPushed(part.nCode));
    }
}

void CExtTabWnd::DrawBackground(CDC& dc, const CRect& rcClient, const CRect& rcRest, int nOrientation, bool bGroups)
{
    g_PaintManager->PaintTabClientArea(dc, rcClient, CRect(GetItemsArea()), rcRest, static_cast<DWORD>(nOrientation),
                                       bGroups, this, 0);
}

void CExtTabWnd::DrawItem(CDC& dc, const CRect& rcItems, TAB_ITEM_INFO* pItem, int nIndex, const CRect& rcItem,
                          bool bHorz, bool bTopOrLeft, DWORD dwStyleBits, bool bSelected, CFont* pFont,
                          const CString& sText, CExtCmdIcon* pIcon, bool bActiveInGroup, CSize sizeText)
{
    // The strip asks it of every item, an item of its own (the docking tabs
    // mark those whose command has no icon).
    const bool bCenterText =
        (dwStyleBits & StylePainterFlag) != 0 || (pItem != nullptr && (pItem->GetItemStyle() & ItemPainterFlag) != 0);
    g_PaintManager->PaintTabItem(
        dc, rcItems, bTopOrLeft, bHorz, bSelected, bCenterText, (GetTabWndStyle() & StyleGroups) != 0, bActiveInGroup,
        (dwStyleBits & StyleReversedVertFont) != 0, rcItem, sizeText, sizeText.cy, pFont, sText, pIcon, this, nIndex,
        COLORREF(-1), COLORREF(-1), COLORREF(-1), COLORREF(-1), COLORREF(-1));
}

void CExtTabWnd::DrawPartButton(CDC& dc, const CRect& rcButton, int nCode, bool bTopOrLeft, bool bHorz, bool bEnabled,
                                bool bHover, bool bPushed)
{
    g_PaintManager->PaintTabButton(dc, rcButton, nCode, bTopOrLeft, bHorz, bEnabled, bHover, bPushed,
                                   (GetTabWndStyle() & StyleGroups) != 0, this, 0);
}

bool CExtTabWnd::IsPartEnabled(int nCode) const
{
    const DWORD dwStyle = GetTabWndStyle();
    switch (nCode)
    {
    case HitPrevious: return (dwStyle & StylePreviousEnabled) != 0;
    case HitNext: return (dwStyle & StyleNextEnabled) != 0;
    case HitHelp: return (dwStyle & StyleHelpEnabled) != 0;
    case HitClose: return (dwStyle & StyleCloseEnabled) != 0;
    // The tab-list button also needs at least one item to open a menu.
    case HitTabList: return (dwStyle & StyleTabListEnabled) != 0 && GetItemCount() > 0;
    case HitHome: return (dwStyle & StyleHomeEnabled) != 0;
    case HitEnd: return (dwStyle & StyleEndEnabled) != 0;
    default: return false;
    }
}

bool CExtTabWnd::IsPartPushed(int nCode) const
{
    // m_nPushedParts holds one bit per part, numbered by PartOfCode. A non-part code is never
    // reported pushed.
    return IsPartCode(nCode) && (m_nPushedParts & (1 << PartOfCode(nCode))) != 0;
}

void CExtTabWnd::SetPartPushed(int nCode, bool bPushed)
{
    // Callers pass part codes. Only that part's bit is set or cleared, and the other bits are
    // kept.
    const BYTE nBit = static_cast<BYTE>(1 << PartOfCode(nCode));
    m_nPushedParts = static_cast<BYTE>(bPushed ? m_nPushedParts | nBit : m_nPushedParts & ~nBit);
}

// ---- mouse ----

bool CExtTabWnd::OnMouseButton(POINT pt, bool bPressed, int nButton, UINT nFlags)
{
    // Part buttons, empty space and items are each handled differently. The left, right and middle
    // handlers pass 1, 2 and 16 as nButton.
    const int nCode = HitTest(pt);
    if (IsPartCode(nCode))
        return OnButtonClick(nCode, bPressed, nButton, nFlags);
    // A negative code that is not a part means nothing was hit. Tracking ends, and false lets the
    // CWnd default handler run.
    if (nCode < 0)
    {
        StopPushTracking(true);
        UpdateTabWnd(true);
        return false;
    }
    if (bPressed)
        m_ptPress = pt;
    return OnItemClick(nCode, bPressed, nButton, nFlags);
}

bool CExtTabWnd::OnItemClick(int nIndex, bool bPressed, int nButton, UINT /*nFlags*/)
{
    // A press selects the item only when push tracking could start. A release, or a press refused
    // while another press is tracked, ends the tracking.
    if (bPressed && StartPushTracking(nButton, nIndex))
        SelectItem(nIndex, true, true);
    else
        StopPushTracking(true);
    // Button 2 returns false, so the right-button messages also reach the CWnd defaults.
    return nButton != 2;
}

bool CExtTabWnd::OnButtonClick(int nCode, bool bPressed, int nButton, UINT /*nFlags*/)
{
    if (bPressed)
    {
        // Previous and Next act on the press, by starting a smooth scroll. The other parts act
        // only on release.
        if (StartPushTracking(nButton, nCode))
        {
            UpdateTabWnd(true);
            if (nCode == HitPrevious || nCode == HitNext)
                ScrollBy(nCode == HitPrevious ? -1 : 1, true);
        }
        return true;
    }
    StopPushTracking(true);
    // Release actions need the left button, at least one item and an enabled part. The click is
    // still consumed when they do not apply.
    if (nButton != 1 || GetItemCount() == 0 || !IsPartEnabled(nCode))
        return true;
    if (nCode == HitHome)
        EnsureVisible(0, true);
    else if (nCode == HitEnd)
        EnsureVisible(GetItemCount() - 1, true);
    else if (nCode == HitTabList)
        TrackTabListMenu();
    return true;
}

bool CExtTabWnd::StartPushTracking(int nButton, int nCode)
{
    // While one press is tracked, a press of another button or on another target is refused. The
    // same button and target may be tracked again.
    if (m_nTrackedButton != -1 && m_nTrackedCode != -1 && (m_nTrackedButton != nButton || m_nTrackedCode != nCode))
        return false;
    m_nPushedParts = 0;
    if (IsPartCode(nCode))
    {
        // Part buttons only track the left button, and only while enabled. Items accept any
        // button.
        if (nButton != 1 || !IsPartEnabled(nCode))
            return false;
        SetPartPushed(nCode, true);
        UpdateTabWnd(true);
    }
    m_nTrackedButton = nButton;
    m_nTrackedCode = nCode;
    m_nStateFlags |= StatePushTracking;
    // Capture lets the release arrive even when the mouse has left the strip.
    if (::GetCapture() != m_hWnd)
        static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
    return true;
}

void CExtTabWnd::StopPushTracking(bool bReleaseCapture)
{
    // With a step scroll running, WM_CANCELMODE goes through OnCancelMode, which stops the scroll
    // and re-enters this method with the scroll already stopped. In page mode the page scroll runs
    // to its end.
    if (!(GetTabWndStyle() & StyleScrollByPage) && IsSmoothScrolling())
        SendMessage(WM_CANCELMODE);
    m_ptPress = CPoint(-1, -1);
    // Only a part that is still shown pushed is cleared and repainted.
    if (IsPartCode(m_nTrackedCode) && IsPartPushed(m_nTrackedCode))
    {
        SetPartPushed(m_nTrackedCode, false);
        UpdateTabWnd(true);
    }
    m_nTrackedButton = m_nTrackedCode = -1;
    m_nStateFlags &= ~StatePushTracking;
    // Hover tracking shares the capture and lets it go when the mouse leaves:
    // a release here would make the capture change cancel everything, a page
    // scroll that the click on Previous or Next has just started among it.
    if (bReleaseCapture && !IsHoverTracking() && GetSafeHwnd() != nullptr && ::GetCapture() == m_hWnd)
        CExtMouseCaptureSink::ReleaseCapture();
}

bool CExtTabWnd::HasCommonVisibleAncestorWithActive() const
{
    // The strip reacts to hovering only while its window and the active one
    // belong together and no menu is open.
    return CExtPopupMenuWnd::HaveCommonVisibleAncestor(m_hWnd, ::GetActiveWindow(), true, true, true);
}

bool CExtTabWnd::StartHoverTracking(int nCode)
{
    // Hovering the same target again does nothing, so repeated mouse moves cost no repaint.
    if (nCode == m_nHoverCode)
        return true;
    // Returns false without changing state when the strip may not react to hovering; the caller
    // then hides the tips.
    if (!HasCommonVisibleAncestorWithActive())
        return false;
    m_nStateFlags |= StateHoverTracking;
    m_nHoverCode = nCode;
    UpdateTabWnd(true);
    if (::GetCapture() != m_hWnd)
        static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
    CExtPopupMenuTipWnd* pTip = GetSharedTipWindow();
    if (!IsTooltipsEnabled() || (pTip == nullptr && m_wndToolTip.GetSafeHwnd() == nullptr))
        return true;
    // Only part buttons get a tip here. For items, the empty text hides the tips, and
    // HandleMouseMove shows the item tips afterwards.
    const CString sText = IsPartCode(nCode) ? PartTipText(nCode) : CString();
    if (sText.IsEmpty())
    {
        HideTips();
        return true;
    }
    // The shared tip needs screen coordinates, while the native tooltip tool takes the client
    // rectangle.
    CRect rcButton(GetPartButtonRect(PartOfCode(nCode)));
    if (pTip != nullptr)
    {
        ClientToScreen(&rcButton);
        ShowItemTip(pTip, rcButton, sText);
    }
    else
    {
        // The tool is removed and added again, so its text and rectangle always belong to the
        // current button.
        m_wndToolTip.DelTool(this, kToolId);
        m_wndToolTip.AddTool(this, sText, &rcButton, kToolId);
    }
    return true;
}

void CExtTabWnd::StopHoverTracking(bool bReleaseCapture)
{
    if (IsHoverTracking())
    {
        m_nStateFlags &= ~StateHoverTracking;
        m_nHoverCode = -1;
        Invalidate();
        // A tracked press keeps the mouse: its release may come from
        // outside the strip.
        if (bReleaseCapture && !IsPushTracking() && ::GetCapture() == m_hWnd)
            CExtMouseCaptureSink::ReleaseCapture();
    }
    // The hover code is reset even when no hover tracking ran, so the next hover always starts
    // fresh.
    m_nHoverCode = -1;
}

void CExtTabWnd::HideTips()
{
    CExtPopupMenuTipWnd* pTip = GetSharedTipWindow();
    // The shared tip is hidden only when it is shown. Removing the tool from the native tooltip
    // and cancelling pending tips covers the other path.
    if (pTip != nullptr && pTip->GetSafeHwnd() != nullptr && pTip->IsWindowVisible())
        pTip->Hide();
    if (m_wndToolTip.GetSafeHwnd() != nullptr)
        m_wndToolTip.DelTool(this, kToolId);
    CWnd::CancelToolTips();
}

CExtPopupMenuTipWnd* CExtTabWnd::GetSharedTipWindow() const
{
    // The tip window is shared with the popup menus through the tracker instance, not owned by the
    // strip.
    return &CExtPopupMenuTracker::Instance().GetTipWnd();
}

void CExtTabWnd::ShowItemTip(CExtPopupMenuTipWnd* pTip, const CRect& rcScreen, const CString& sText)
{
    // The tip is placed below the given screen rectangle.
    pTip->SetTipType(CExtPopupMenuTipWnd::TipTypeRectBelow);
    pTip->SetText(sText);
    pTip->Show(this, rcScreen);
}

void CExtTabWnd::HandleMouseMove(UINT /*nFlags*/, POINT pt)
{
    if (IsPushTracking())
    {
        // The tracked code is a part button, not an item. The tips are hidden, and with no part
        // shown pushed and no scroll running, the mode is cancelled.
        if (GetItem(m_nTrackedCode) == nullptr)
        {
            HideTips();
            if (m_nPushedParts == 0 && !IsSmoothScrolling())
                SendMessage(WM_CANCELMODE);
            return;
        }
        HideTips();
        // A strip whose item drag begins in CanDragItem may be gone, with
        // its object, when that returns: only the handle is asked then. The
        // press may have ended there too, another window taking the mouse,
        // so the item is the one pressed before asking.
        const HWND hWnd = m_hWnd;
        const int nIndex = m_nTrackedCode;
        // Dragging starts only after the mouse has moved more than DragThreshold pixels from the
        // press on either axis.
        if ((std::abs(pt.x - m_ptPress.x) > DragThreshold || std::abs(pt.y - m_ptPress.y) > DragThreshold) &&
            CanDragItem(nIndex) && ::IsWindow(hWnd))
            TrackItemDrag(nIndex);
        return;
    }
    // Hover feedback is skipped while the strip's window and the active window do not belong
    // together.
    if (!HasCommonVisibleAncestorWithActive())
        return;
    const int nCode = HitTest(pt);
    if (IsPartCode(nCode))
    {
        // Hovering a part button never shows item tips, so this branch returns after the hover is
        // updated.
        if (nCode != m_nHoverCode && !StartHoverTracking(nCode))
            HideTips();
        return;
    }
    // Over empty space, hover tracking ends with the capture released and the strip repainted.
    if (nCode < 0)
    {
        StopHoverTracking(true);
        UpdateTabWnd(true);
        HideTips();
        return;
    }
    // A refused hover, or a forced hover repaint, still repaints at once.
    if ((nCode != m_nHoverCode && !StartHoverTracking(nCode)) || IsHoverRepaintForced())
        UpdateTabWnd(true);
    // With hover selection, a new item first arms the select timer and shows no tip. The tip
    // follows on a later move, once the timer's target matches.
    if ((GetTabWndStyle() & StyleHoverSelect) && m_nHoverSelectIndex != nCode)
    {
        SetHoverSelectTimer(nCode, HoverSelectDelay);
        HideTips();
        return;
    }
    CExtPopupMenuTipWnd* pTip = GetSharedTipWindow();
    if (!IsTooltipsEnabled() || (pTip == nullptr && m_wndToolTip.GetSafeHwnd() == nullptr))
        return;
    TAB_ITEM_INFO* pItem = GetItem(nCode);
    CString sText = pItem->GetTooltipText();
    // An item without a tooltip shows its own text, but only when its text is clipped and the
    // strip reports a clipped item.
    if (sText.IsEmpty() && (pItem->m_nLayoutFlags & LayoutClipped) && IsSomeItemClipped())
        sText = pItem->GetText();
    if (sText.IsEmpty())
    {
        HideTips();
        return;
    }
    CRect rcItem = ItemClientRect(pItem);
    if (pTip != nullptr)
    {
        // The shared tip gets a rectangle 4 pixels larger on every side, in screen coordinates.
        rcItem.InflateRect(4, 4);
        ClientToScreen(&rcItem);
        ShowItemTip(pTip, rcItem, sText);
        return;
    }
    // The tool stays while the mouse moves over the same item, so the tip
    // can appear.
    TOOLINFOA ti = {};
    // TTM_GETTOOLINFOA copies the tool's current text into this buffer. When text and rectangle
    // both match, the tool is left untouched.
    char szText[256] = "";
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hwnd = m_hWnd;
    ti.uId = kToolId;
    ti.lpszText = szText;
    if (m_wndToolTip.SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti)) && sText == szText &&
        CRect(ti.rect) == rcItem)
        return;
    m_wndToolTip.DelTool(this, kToolId);
    m_wndToolTip.AddTool(this, sText, &rcItem, kToolId);
}

bool CExtTabWnd::SetHoverSelectTimer(int nIndex, UINT nElapse)
{
    // Any pending hover select is cancelled first, so at most one timer runs.
    if (m_nHoverSelectIndex >= 0)
    {
        KillTimer(TimerHoverSelect);
        m_nHoverSelectIndex = -1;
    }
    // A negative index only cancels the pending hover select.
    if (nIndex < 0)
        return true;
    const TAB_ITEM_INFO* pItem = GetItem(nIndex);
    // A hidden item, a missing item or a strip with no visible items is never armed.
    if (GetVisibleItemCount() == 0 || pItem == nullptr || !pItem->IsVisible())
        return false;
    m_nHoverSelectIndex = nIndex;
    SetTimer(TimerHoverSelect, nElapse, nullptr);
    return true;
}

bool CExtTabWnd::CanDragItem(int nIndex)
{
    // Items can be dragged only with StyleItemDragging set and groups off.
    return GetItem(nIndex) != nullptr && (GetTabWndStyle() & StyleItemDragging) && !(GetTabWndStyle() & StyleGroups);
}

bool CExtTabWnd::TrackItemDrag(int nIndex)
{
    // The handle is kept in a local because the object may be destroyed inside the loop; only hWnd
    // and bAlive are safe to test then.
    const HWND hWnd = m_hWnd;
    if (::GetCapture() != hWnd)
        static_cast<CExtMouseCaptureSink*>(this)->SetCapture(hWnd);
    m_bDragLoop = true;
    bool bAlive = true;
    // The destructor clears this stack flag through m_pbDragLoopAlive when the object dies during
    // the loop.
    m_pbDragLoopAlive = &bAlive;
    int nDragged = nIndex;
    const bool bHorz = IsHorizontal();
    bool bStop = false;
    while (!bStop && ::IsWindow(hWnd))
    {
        MSG msg;
        // With the queue empty, idle processing runs until it has no more work or a message
        // arrives, then the thread waits. The loop never busy-spins.
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            CWinThread* pThread = AfxGetThread();
            for (LONG lIdle = 0; pThread != nullptr && pThread->OnIdle(lIdle); ++lIdle)
                if (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
                    break;
            if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
                ::WaitMessage();
            continue;
        }
        const UINT nMsg = msg.message;
        if (nMsg == WM_MOUSEMOVE)
        {
            // Queued mouse moves are collapsed into the latest one, so a burst of moves costs a
            // single hit test and at most one swap.
            for (MSG next; ::PeekMessageA(&next, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);)
                msg = next;
            // The coordinates are signed client coordinates of the message's window, mapped into
            // the strip when another window received the message.
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            if (msg.hwnd != hWnd)
                ::MapWindowPoints(msg.hwnd, hWnd, &pt, 1);
            CRect rcWnd;
            GetWindowRect(&rcWnd);
            const CPoint ptScreen = msg.pt;
            const int nAt = bHorz ? ptScreen.x : ptScreen.y;
            const int nStart = bHorz ? rcWnd.left : rcWnd.top;
            const int nEnd = bHorz ? rcWnd.right : rcWnd.bottom;
            // A cursor past either end of the strip along its axis starts a smooth scroll in that
            // direction, unless one is already running.
            if (nAt < nStart || nAt >= nEnd)
            {
                if (!IsSmoothScrolling())
                    ScrollBy(nAt < nStart ? -1 : 1, true);
                continue;
            }
            // Back inside the strip, any scroll is stopped before the hit test.
            StopSmoothScroll();
            const int nHit = HitTest(pt);
            if (nHit < 0 || nHit == nDragged)
                continue;
            // m_rcLastSwap holds the slot of the last swap. Example: dragging index 2 onto 3
            // records item 3's old rectangle; after the move the cursor still lies there, hitting
            // index 2, one away, and nothing happens. This stops items of different widths from
            // swapping back and forth.
            if (m_rcLastSwap.PtInRect(pt) && std::abs(nHit - nDragged) < 2)
                continue;
            m_rcLastSwap = ItemClientRect(GetItem(nHit));
            // On success the dragged item now sits at nHit. A refused move clears the guard
            // rectangle so the next hit is tried.
            if (MoveItem(nDragged, nHit, true))
                nDragged = nHit;
            else
                m_rcLastSwap.SetRectEmpty();
            continue;
        }
        // Messages that end the drag were only peeked, not removed, so they stay queued and are
        // handled normally once the loop exits.
        switch (nMsg)
        {
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
        case WM_ACTIVATEAPP:
        case WM_CANCELMODE:
        case WM_CONTEXTMENU: bStop = true; continue;
        case WM_CAPTURECHANGED:
            // lParam names the window gaining capture. The drag ends only when that window is
            // another one.
            if (reinterpret_cast<HWND>(msg.lParam) != hWnd)
                bStop = true;
            break;
        default:
            if (nMsg >= WM_NCLBUTTONDOWN && nMsg <= WM_NCMBUTTONDBLCLK)
                bStop = true;
            break;
        }
        if (bStop)
            continue;
        // Any other loss of capture, for example taken by another window through a pumped message,
        // also ends the loop.
        if (::GetCapture() != hWnd)
        {
            bStop = true;
            continue;
        }
        // AfxPumpMessage returns false on WM_QUIT. The quit is posted again so the application's
        // own loop still sees it.
        if (!AfxPumpMessage())
        {
            ::PostQuitMessage(0);
            bStop = true;
        }
    }
    if (::IsWindow(hWnd))
    {
        // Cleanup runs only if the window still exists. The capture is released and the scroll,
        // swap guard and tracked item are reset.
        if (::GetCapture() == hWnd)
            CExtMouseCaptureSink::ReleaseCapture();
        m_rcLastSwap.SetRectEmpty();
        m_nTrackedCode = -1;
        StopSmoothScroll();
        UpdateTabWnd(true);
    }
    // Also a strip whose window went in the loop may be created again.
    if (bAlive)
    {
        m_pbDragLoopAlive = nullptr;
        m_bDragLoop = false;
    }
    return true;
}

// ---- the tab-list menu ----

void CExtTabWnd::TrackTabListMenu()
{
    const HWND hWnd = m_hWnd;
    auto* pPopup = new CExtPopupMenuWnd;
    // The popup menu is deleted here only when it could not be created.
    if (!pPopup->CreatePopupMenu(hWnd))
    {
        delete pPopup;
        return;
    }
    const bool bGroups = (GetTabWndStyle() & StyleGroups) != 0;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        TAB_ITEM_INFO* pItem = GetItem(i);
        // With groups on, a separator comes before each group start after the first item. This
        // check runs before the hidden-item test, so a hidden group start still gets its
        // separator.
        if (bGroups && i > 0 && pItem->IsGroupStart())
            pPopup->ItemInsert(CExtPopupMenuWnd::CMD_SEPARATOR, -1);
        if (!pItem->IsVisible())
            continue;
        CExtCmdIcon icon;
        if (CExtCmdIcon* pIcon = OnQueryItemIcon(pItem); pIcon != nullptr && !pIcon->IsEmpty())
            icon.AssignFromHICON(pIcon->GetIcon(), true);
        // Each command id is TabListFirstCommand plus the item's index, so the chosen id maps
        // straight back to an item. The selected item is marked.
        if (!pPopup->ItemInsertCommand(TabListFirstCommand + static_cast<UINT>(i), -1, pItem->GetText(), nullptr, icon,
                                       i == GetSelectedIndex() ? 1 : 0, hWnd))
            continue;
        // Enables the entry just added to match the item. An item whose command could not be
        // inserted is skipped.
        pPopup->ItemEnable(pPopup->ItemGetCount() - 1, pItem->IsEnabled());
    }
    CRect rcButton(GetPartButtonRect(PartTabList));
    ClientToScreen(&rcButton);
    static const DWORD kAlign[] = {4, 6, 1, 3}; // by orientation: top, bottom, left, right
    UINT nCmd = 0;
    // a menu that cannot be tracked deletes itself
    if (!pPopup->TrackPopupMenu(0xFA0 | kAlign[GetOrientation()], rcButton.left, rcButton.bottom, &rcButton, this,
                                &PaintTabListButtonOnMenu, &nCmd))
        return;
    // The strip's window may be destroyed while the menu runs, so its handle is checked before any
    // member is used.
    if (!::IsWindow(hWnd))
        return;
    // Ids below TabListFirstCommand, including 0 when nothing was chosen, select nothing.
    if (nCmd >= TabListFirstCommand)
        SelectItem(static_cast<int>(nCmd - TabListFirstCommand), true, true);
    Invalidate();
}

void CExtTabWnd::PaintTabListButtonOnMenu(LPVOID pCookie, CDC& dc, const CWnd& wndPopup, const CRect& rcExclude, int)
{
    // pCookie is the strip passed to TrackPopupMenu as the owner window.
    auto* pTabs = static_cast<CExtTabWnd*>(pCookie);
    CRect rcButton = rcExclude; // on the screen
    ::MapWindowPoints(nullptr, wndPopup.GetSafeHwnd(), reinterpret_cast<LPPOINT>(&rcButton), 2);
    // The screen rectangle is mapped into the popup's client coordinates, and the tab-list button
    // is drawn pushed while its menu is open.
    g_PaintManager->PaintTabButton(dc, rcButton, HitTabList, pTabs->GetOrientation() % 2 == 0, pTabs->IsHorizontal(),
                                   true, false, true, (pTabs->GetTabWndStyle() & StyleGroups) != 0, pTabs, 0);
}

// ---- scrolling ----

void CExtTabWnd::ScrollBy(int nDelta, bool bSmooth)
{
    const CRect rcItems(GetItemsArea());
    // Scrolling needs a scroll range, an items area and at least one visible item.
    if (!IsScrollAvailable() || rcItems.IsRectEmpty() || GetItemCount() == 0 || GetVisibleItemCount() == 0)
        return;
    const int nLength = IsHorizontal() ? rcItems.Width() : rcItems.Height();
    const int nPos = GetScrollPosition(), nMax = GetScrollMax();
    const bool bByPage = (GetTabWndStyle() & StyleScrollByPage) != 0;
    // Nothing happens at the end of the range in nDelta's direction: forward at nMax, backward at
    // 0.
    if (nDelta >= 0 ? nPos >= nMax : nPos <= 0)
        return;
    // In smooth mode only the sign of nDelta counts. The timer consumes the remainder. For
    // example, with a 300-pixel area, position 100 and maximum 250, a forward scroll sets 150, or
    // 300 in page mode.
    if (bSmooth)
    {
        if (nDelta >= 0)
            m_nSmoothRemainder = bByPage ? nLength : nMax - nPos;
        else
            m_nSmoothRemainder = bByPage ? -nLength : -nPos;
        SetTimer(TimerSmoothScroll, SmoothScrollPeriod, nullptr);
        return;
    }
    // The immediate scroll moves by exactly nDelta and repaints.
    SetScrollPosition(nPos + nDelta);
    UpdateTabWnd(true);
}

void CExtTabWnd::StopSmoothScroll()
{
    m_nSmoothRemainder = 0;
    // KillTimer needs a window, but the remainder is cleared in every case.
    if (GetSafeHwnd() != nullptr)
        KillTimer(TimerSmoothScroll);
}

void CExtTabWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TimerSmoothScroll)
    {
        if (m_nSmoothRemainder != 0)
        {
            // Each tick moves at most SmoothScrollStep pixels. A remainder of 150 with a step
            // limit of 40 runs 40, 40, 40, 30, and a negative remainder runs the same way
            // backwards.
            const int nStep = std::clamp(m_nSmoothRemainder, -SmoothScrollStep, SmoothScrollStep);
            ScrollBy(nStep, false);
            // The remainder shrinks even when ScrollBy found the end already reached, so the timer
            // always stops.
            m_nSmoothRemainder -= nStep;
        }
        // The timer also stops on a tick that finds nothing left to scroll.
        if (m_nSmoothRemainder == 0)
            KillTimer(TimerSmoothScroll);
        return;
    }
    if (nIDEvent == TimerHoverSelect)
    {
        // The hover select fires once and is cleared before the checks below, so a stale index is
        // never reused.
        KillTimer(TimerHoverSelect);
        const int nIndex = m_nHoverSelectIndex;
        m_nHoverSelectIndex = -1;
        const TAB_ITEM_INFO* pItem = GetItem(nIndex);
        if (nIndex == GetSelectedIndex() || pItem == nullptr || !pItem->IsVisible())
            return;
        CPoint ptCursor;
        ::GetCursorPos(&ptCursor);
        ScreenToClient(&ptCursor);
        // Selects only when the cursor is still over the same item when the timer fires.
        if (HitTest(ptCursor) == nIndex)
            SelectItem(nIndex, true, true);
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

// ---- messages ----

BEGIN_MESSAGE_MAP(CExtTabWnd, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEACTIVATE()
ON_WM_SETFOCUS()
ON_WM_CAPTURECHANGED()
ON_WM_CANCELMODE()
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_REGISTERED_MESSAGE(CExtControlBar::g_nMsgQueryRepositionCalcEffect, OnQueryRepositionCalcEffect)
END_MESSAGE_MAP()

LRESULT CExtTabWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Context menus and double clicks end here with 0 and never reach CWnd::WindowProc. The
    // tracked presses are not disturbed by them.
    switch (message)
    {
    case WM_CONTEXTMENU:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return 0;
    case WM_NOTIFY:
    {
        const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        // Each time its tip shows, the native tooltip is raised to the top of the Z order without
        // being moved or activated.
        if (pHdr != nullptr && pHdr->code == TTN_SHOW && m_wndToolTip.GetSafeHwnd() != nullptr &&
            pHdr->hwndFrom == m_wndToolTip.m_hWnd)
            m_wndToolTip.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        break;
    }
    default: break;
    }
    const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
    // System notifications go to the paint manager after default processing. A color or setting
    // change also repaints the strip.
    if (CExtPaintManagerHolder::IsSysNotifyMessage(message))
    {
        g_PaintManager.RelaySysNotify(this, message, wParam, lParam);
        if ((message == WM_SYSCOLORCHANGE || message == WM_SETTINGCHANGE) && GetSafeHwnd() != nullptr)
            Invalidate();
    }
    return lResult;
}

BOOL CExtTabWnd::PreTranslateMessage(MSG* pMsg)
{
    // The native tooltip gets the mouse messages it needs only when it is the tip in use.
    if (IsTooltipsEnabled() && GetSharedTipWindow() == nullptr && m_wndToolTip.GetSafeHwnd() != nullptr)
        m_wndToolTip.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

void CExtTabWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A hidden strip only marks nothing here; it is laid out when shown.
    if (!IsWindowVisible())
        return;
    // Tips and the layout both depend on the window's size and place, so tips are hidden and the
    // layout rebuilt.
    HideTips();
    UpdateTabWnd(true);
}

void CExtTabWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CWnd::OnWindowPosChanged(lpwndpos);
    if (!IsWindowVisible())
        return;
    HideTips();
    UpdateTabWnd(true);
}

void CExtTabWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Each button handler falls back to the CWnd default only when OnMouseButton returns false.
    if (!OnMouseButton(point, true, 1, nFlags))
        CWnd::OnLButtonDown(nFlags, point);
}

void CExtTabWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!OnMouseButton(point, false, 1, nFlags))
        CWnd::OnLButtonUp(nFlags, point);
}

void CExtTabWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (!OnMouseButton(point, true, 2, nFlags))
        CWnd::OnRButtonDown(nFlags, point);
}

void CExtTabWnd::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!OnMouseButton(point, false, 2, nFlags))
        CWnd::OnRButtonUp(nFlags, point);
}

void CExtTabWnd::OnMButtonDown(UINT nFlags, CPoint point)
{
    if (!OnMouseButton(point, true, 16, nFlags))
        CWnd::OnMButtonDown(nFlags, point);
}

void CExtTabWnd::OnMButtonUp(UINT nFlags, CPoint point)
{
    if (!OnMouseButton(point, false, 16, nFlags))
        CWnd::OnMButtonUp(nFlags, point);
}

void CExtTabWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    HandleMouseMove(nFlags, point);
}

int CExtTabWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    // The parent receives the focus only when the foreground window is not the root window's last
    // active popup. The strip itself never activates.
    HWND hTop = ::GetAncestor(m_hWnd, GA_ROOT);
    const HWND hLastPopup = hTop != nullptr ? ::GetLastActivePopup(hTop) : nullptr;
    CWnd* pParent = GetParent();
    if (pParent != nullptr && ::GetForegroundWindow() != hLastPopup)
        pParent->SetFocus();
    return MA_NOACTIVATE;
}

void CExtTabWnd::OnSetFocus(CWnd*)
{
    // The strip never keeps the focus; it passes it on to its parent.
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
        pParent->SetFocus();
}

void CExtTabWnd::OnCaptureChanged(CWnd* pWnd)
{
    CWnd::OnCaptureChanged(pWnd);
    // Capture moved to another window, so it is already lost. Both trackings end without trying to
    // release it again.
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != m_hWnd)
    {
        StopPushTracking(false);
        StopHoverTracking(false);
    }
    else if (IsHoverTracking())
        SendMessage(WM_CANCELMODE);
}

void CExtTabWnd::OnCancelMode()
{
    // The scroll is stopped before the presses, so StopPushTracking does not send WM_CANCELMODE
    // again.
    CWnd::OnCancelMode();
    StopSmoothScroll();
    StopPushTracking(true);
    StopHoverTracking(true);
}

void CExtTabWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
    // Relies on the visibility after default processing, so a strip becoming visible is laid out
    // and drawn at once.
    if (IsWindowVisible())
        UpdateTabWnd(true);
}

BOOL CExtTabWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // In the frame's help mode, FALSE is returned and the cursor is not set here.
    if (CExtControlBar::IsFrameHelpMode(this))
        return FALSE;
    if (CExtControlBar::g_hCursorArrow == nullptr)
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    ::SetCursor(CExtControlBar::g_hCursorArrow);
    return TRUE;
}

LRESULT CExtTabWnd::OnSizeParent(WPARAM, LPARAM lParam)
{
    // Takes part in the frame layout only when the strip is placed in its parent; otherwise the
    // free rectangle is left as it is.
    if (!IsPlacedInParent())
        return 0;
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const CRect rcFree(lpLayout->rect);
    // An empty free rectangle hides the strip, but only during a deferred reposition.
    if (rcFree.IsRectEmpty())
    {
        if (lpLayout->hDWP != nullptr)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOOWNERZORDER | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        return 0;
    }
    SyncVisibility();
    // A strip that SyncVisibility leaves hidden takes no space.
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    // Lays out against the free rectangle to learn the items' height or width, then clears the
    // override so the client rectangle applies again.
    m_rcLayout = rcFree;
    MarkLayoutDirty();
    RecalcLayout();
    m_rcLayout.SetRectEmpty();
    MarkLayoutDirty();
    const CRect rcItems(GetItemsArea());
    if (rcItems.IsRectEmpty())
        return 0;
    const int nPad = GetSizeParentPadding(GetOrientation());
    int nOrientation = GetOrientation();
    CWnd* pParent = GetParent();
    // In a right-to-left parent, left and right orientations trade edges.
    if (pParent != nullptr && (pParent->GetExStyle() & WS_EX_LAYOUTRTL) && IsVertical())
        nOrientation = nOrientation == OrientationLeft ? OrientationRight : OrientationLeft;
    CRect rcWnd = rcFree;
    switch (nOrientation)
    {
    case OrientationTop:
        // Example for the top: free top 0, items height 24 and pad 3 give a window of 27, and the
        // free rectangle then starts at 27.
        rcWnd.bottom = rcWnd.top + rcItems.Height() + nPad;
        lpLayout->rect.top = rcWnd.bottom;
        lpLayout->sizeTotal.cy += rcWnd.Height();
        break;
    case OrientationBottom:
        // Bottom and right take 2 more pixels. For example, a free bottom of 500, items height 24
        // and pad 3 give a window top of 471.
        rcWnd.top = rcWnd.bottom - (rcItems.Height() + nPad + 2);
        lpLayout->rect.bottom = rcWnd.top;
        lpLayout->sizeTotal.cy += rcWnd.Height();
        break;
    case OrientationLeft:
        rcWnd.right = rcWnd.left + rcItems.Width() + nPad;
        lpLayout->rect.left = rcWnd.right;
        lpLayout->sizeTotal.cx += rcWnd.Width();
        break;
    default:
        // The default case covers the right orientation.
        rcWnd.left = rcWnd.right - (rcItems.Width() + nPad + 2);
        lpLayout->rect.right = rcWnd.left;
        lpLayout->sizeTotal.cx += rcWnd.Width();
        break;
    }
    // The window is moved only in the deferred pass that carries hDWP; the measuring pass only
    // shrinks the rectangle and adds to the totals.
    if (lpLayout->hDWP != nullptr)
    {
        AfxRepositionWindow(lpLayout, m_hWnd, &rcWnd);
        // SWP_FRAMECHANGED makes the system recompute the frame at the new size. The strip is then
        // laid out and repainted at once.
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        UpdateTabWnd(true);
    }
    return 0;
}

LRESULT CExtTabWnd::OnQueryRepositionCalcEffect(WPARAM wParam, LPARAM)
{
    auto* pData = reinterpret_cast<CExtControlBar::QUERY_REPOSITION_CALC_EFFECT_DATA*>(wParam);
    // Only when bit 0x01 of m_nMdiFlags is set and a query concerns a frame window is that frame
    // excluded from the calculation effect. Other queries are left unchanged.
    if ((m_nMdiFlags & 0x01) && pData != nullptr && pData->IsQueryMode() && pData->m_pWnd != nullptr &&
        pData->m_pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        pData->ExcludeFromCalcEffect(true);
    return 0;
}
