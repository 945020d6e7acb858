// The strips along a frame's edges that list the bars pinned away from
// them. Choosing a tab (hover, click, keys or an OLE drag over it) slides
// the bar out through the frame's slider.
#include "framework/win/FrameWnd.h"
#include "framework/win/MdiFrameWnd.h"
#include "framework/win/MiniFrameWnd.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"

// Runs one tab strip per frame edge, and each item holds a pinned control bar pointer in its
// lParam. Create ties the strip to its edge's dock bar chain. AppendControlBar and
// RemoveControlBar move a bar in and out, or all pages of a tabbed container as one group.
// OnSelectionChange turns a new selection into a SlideBar call on the shared slider, while
// m_nSuppress lets insertion select a tab only to scroll it into view. Static lookups find a
// frame's four strips by their dock-bar control IDs, and WM_SIZEPARENT pushes the outer dock bar's
// inner edge past the strip's band.
bool CExtDynAutoHideArea::g_bRegisterDropTargets = true;
// When false, HandleCtrlPageKey passes every key on, and Ctrl+PageUp or Ctrl+PageDown no longer
// switches pinned tabs.
bool CExtDynAutoHideArea::g_bCtrlPageSwitching = true;
// At -1 the paint manager's auto-tab option decides; any other value replaces that option in
// WM_PAINT, where only 1 turns StyleAutoTabs on.
int CExtDynAutoHideArea::g_nTabStyleOverride = -1;

namespace
{

// Create removes these styles from the strip itself; right-to-left handling in WM_SIZEPARENT reads
// the parent's WS_EX_LAYOUTRTL instead.
constexpr DWORD kAutoHideRtlExStyles = WS_EX_LAYOUTRTL | WS_EX_RTLREADING;
// AdjustZOrder uses these flags to change only the Z order: no size, move, redraw, activation, bit
// copy or WM_WINDOWPOSCHANGING.
constexpr UINT kAutoHideZOrderFlags =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOSENDCHANGING;

// True only for a non-null bar whose handle still names a window; bar pointers read back from
// items are checked with this before use.
bool IsLiveBar(const CExtControlBar* pBar)
{
    return pBar != nullptr && pBar->m_hWnd != nullptr && ::IsWindow(pBar->m_hWnd);
}

// Returns the bar as a tabbed container, or null for null or any other class; the append and
// remove paths branch on this.
CExtDynTabControlBar* AsTabbedContainer(CExtControlBar* pBar)
{
    return pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtDynTabControlBar))
               ? static_cast<CExtDynTabControlBar*>(pBar)
               : nullptr;
}

// Returns the direct parent only when it is a CFrameWnd; Create makes the frame the strip's
// parent, so for a strip this gives its frame.
CFrameWnd* FrameOf(const CWnd* pWnd)
{
    CWnd* pParent = pWnd != nullptr ? pWnd->GetParent() : nullptr;
    return pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pParent)
                                                                             : nullptr;
}

} // namespace

IMPLEMENT_DYNAMIC(CExtDynAutoHideArea, CExtTabWnd)

CExtDynAutoHideArea::CExtDynAutoHideArea()
{
    // OnDragOver reaches the strip through this back pointer.
    m_dropTarget.m_pArea = this;
}

CExtDynAutoHideArea::~CExtDynAutoHideArea()
{
    m_dropTarget.Revoke();
}

// Any ID other than left, right or bottom gives a top strip. The window starts with a zero rect
// and takes the dock bar ID as its control ID, which GetFrameAreas, GetMarginMetrics and
// WM_SIZEPARENT read back.
BOOL CExtDynAutoHideArea::Create(CFrameWnd* pFrame, CExtDynAutoHideSlider* pSlider, UINT nDockBarId)
{
    m_pSlider = pSlider;
    DWORD dwOrientation = OrientationTop;
    if (nDockBarId == AFX_IDW_DOCKBAR_LEFT)
        dwOrientation = OrientationLeft;
    else if (nDockBarId == AFX_IDW_DOCKBAR_RIGHT)
        dwOrientation = OrientationRight;
    else if (nDockBarId == AFX_IDW_DOCKBAR_BOTTOM)
        dwOrientation = OrientationBottom;
    if (!CExtTabWnd::Create(pFrame, CRect(0, 0, 0, 0), nDockBarId, WS_CHILD | WS_VISIBLE,
                            dwOrientation | StyleGroups | StyleHideIdleScroll | StyleHoverSelect))
        return FALSE;
    // SWP_FRAMECHANGED makes the non-client area recompute after the RTL styles are cleared.
    if ((GetExStyle() & kAutoHideRtlExStyles) != 0)
        ModifyStyleEx(kAutoHideRtlExStyles, 0, SWP_FRAMECHANGED);
    CControlBar* pDockBar = pFrame->GetControlBar(nDockBarId);
    // Walks from the outer dock bar inward along m_pDockBarInner, so every circle of this side
    // returns this strip from GetAutoHideArea.
    if (pDockBar != nullptr && pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)))
        for (auto* p = static_cast<CExtDockBar*>(pDockBar); p != nullptr; p = p->m_pDockBarInner)
            p->m_pAutoHideArea = this;
    // Restacks all strips found so far, this one included, right after the outer right dock bar.
    AdjustZOrder();
    // Fails quietly on a thread without OLE: the strip then takes no OLE drags.
    if (g_bRegisterDropTargets)
        m_dropTarget.Register(this);
    return TRUE;
}

void CExtDynAutoHideArea::PostNcDestroy()
{
    m_dropTarget.Revoke();
    // The strip deletes itself once its window is gone, so an owner must not delete it after
    // destroying the window.
    delete this;
}

// The lParam holds the pointer stored by InsertBarItem; the result is null when GetItem returns no
// item.
CExtControlBar* CExtDynAutoHideArea::GetBarOfItem(int nIndex) const
{
    const TAB_ITEM_INFO* pItem = GetItem(nIndex);
    return pItem != nullptr ? reinterpret_cast<CExtControlBar*>(pItem->m_lParam) : nullptr;
}

// Linear search by pointer; returns -1 when no item holds the bar, and callers test for that
// before deleting or reporting an index.
int CExtDynAutoHideArea::FindBarItem(const CExtControlBar* pBar) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetBarOfItem(i) == pBar)
            return i;
    return -1;
}

// Looks up an icon registered for the bar's control ID under this window's command profile; pBar
// must not be null.
bool CExtDynAutoHideArea::HasIconFor(const CExtControlBar* pBar) const
{
    LPCTSTR sProfile = g_CmdManager->GetWindowProfileName(GetSafeHwnd());
    return g_CmdManager->GetCommandIcon(sProfile, static_cast<UINT>(pBar->GetDlgCtrlID())) != nullptr;
}

void CExtDynAutoHideArea::InsertBarItem(CExtControlBar* pBar, DWORD dwStyle)
{
    if (!HasIconFor(pBar))
        dwStyle |= ItemNoIcon;
    // Text and icon are left null; OnQueryItemText and OnQueryItemIcon fetch them from the bar
    // when asked, so a renamed bar's tab follows its title.
    InsertItem(nullptr, nullptr, false, dwStyle, -1, reinterpret_cast<LPARAM>(pBar), false);
}

void CExtDynAutoHideArea::DeleteBarItem(CExtControlBar* pBar)
{
    pBar->m_bAutoHidden = false;
    const int nIndex = FindBarItem(pBar);
    // A bar with no item in this strip is still unpinned.
    if (nIndex >= 0)
        DeleteItems(nIndex, 1, true);
    // Deleting the item may select another one, which must not find the bar
    // still marked as auto-hidden.
    pBar->m_bAutoHidden = false;
}

// Adds a live bar, or each available page of a tabbed container, and slides the chosen tab's bar
// out unless bNoSlide is set; null or dead bars are ignored.
void CExtDynAutoHideArea::AppendControlBar(CExtControlBar* pBar, bool bNoSlide)
{
    if (!IsLiveBar(pBar))
        return;
    int nSelect = -1;
    if (CExtDynTabControlBar* pContainer = AsTabbedContainer(pBar))
    {
        CExtDynTabWnd& tabs = pContainer->m_wndTabs;
        // A container with no selection (-1) counts as having page 0 selected.
        const int nSelected = std::max(tabs.GetSelectedIndex(), 0);
        bool bFirst = true;
        for (int i = 0; i < tabs.GetItemCount(); ++i)
        {
            // A page marked unavailable has no bar of its own to pin.
            CExtControlBar* pPage = tabs.GetBarAt(i, true);
            if (pPage == nullptr)
                continue;
            pPage->m_bAutoHidden = true;
            // Only the first added page starts a group, so the container's pages form one group of
            // tabs.
            DWORD dwStyle = bFirst ? DWORD(ItemGroupStart) : DWORD(0);
            if (!pPage->ShowsInTabStrip())
                dwStyle |= ItemHidden;
            InsertBarItem(pPage, dwStyle);
            // Tracks the strip index of the container's selected page, with the first added page
            // as fallback. E.g. three pages, page 1 selected, two items already in the strip: page
            // 0 sets 2, page 1 overwrites it with 3, and page 2 leaves 3.
            if (i == nSelected || nSelect < 0)
                nSelect = GetItemCount() - 1;
            bFirst = false;
        }
    }
    else
    {
        InsertBarItem(pBar, ItemGroupStart);
        pBar->m_bAutoHidden = true;
        nSelect = GetItemCount() - 1;
    }
    // Scrolls the new tab into view and leaves nothing selected.
    m_nSuppress |= SuppressSlide | SuppressInsert;
    // Selecting under SuppressSlide marks the tab active in its group. RemoveControlBar later uses
    // that mark to choose which page to restore.
    SelectItem(nSelect, true, true);
    SelectItem(-1, false, false);
    // Both bits are cleared so that later selections slide bars again.
    m_nSuppress &= static_cast<BYTE>(~(SuppressSlide | SuppressInsert));
    // A container with no available page leaves nSelect at -1, with nothing to slide.
    if (bNoSlide || nSelect < 0)
        return;
    // The frame is laid out first, so the strip that just gained an item takes its band before the
    // slide.
    if (CFrameWnd* pFrame = FrameOf(this))
        pFrame->RecalcLayout();
    if (m_pSlider != nullptr)
        m_pSlider->SlideBar(GetBarOfItem(nSelect), true, true);
}

// Unpins a bar, or every page of a container, and removes their tabs. Unless bNoShow is set, the
// bar is shown docked again; with bNoShow the frame is flagged for an idle layout instead.
void CExtDynAutoHideArea::RemoveControlBar(CExtControlBar* pBar, bool bNoShow)
{
    if (pBar == nullptr)
        return;
    CFrameWnd* pFrame = FrameOf(this);
    CExtDynTabControlBar* pContainer = AsTabbedContainer(pBar);
    if (pContainer == nullptr)
    {
        DeleteBarItem(pBar);
        if (!bNoShow && pFrame != nullptr && IsLiveBar(pBar))
        {
            // Row space is not reserved for a bar docked inside a CExtDockDynTabBar.
            if (pBar->m_pDockBar == nullptr || !pBar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockDynTabBar)))
                pBar->ReserveRowSpace();
            pFrame->ShowControlBar(pBar, TRUE, TRUE);
            return;
        }
    }
    else
    {
        CExtDynTabWnd& tabs = pContainer->m_wndTabs;
        CExtControlBar* pActive = nullptr;
        int nActivePos = 0;
        // Walks the pages from last to first. Every page is unpinned except the first one found
        // active in its group, which is kept and whose position within the group is remembered.
        for (int i = tabs.GetItemCount() - 1; i >= 0; --i)
        {
            CExtControlBar* pPage = tabs.GetBarAt(i, true);
            if (pPage == nullptr)
                continue;
            const int nItem = FindBarItem(pPage);
            if (pActive == nullptr && nItem >= 0 && GetItem(nItem)->IsActiveInGroup())
            {
                int nFirst = nItem, nLast = nItem;
                GetGroupRange(nItem, nFirst, nLast);
                pActive = pPage;
                // Offset from the group start. E.g. a group at items 4 to 6 with item 5 active
                // gives 1, which is used below as a rank among the container's visible tabs.
                nActivePos = nItem - nFirst;
                continue;
            }
            // Each other page goes through the single-bar path, which also shows it unless bNoShow
            // is set.
            RemoveControlBar(pPage, bNoShow);
        }
        pContainer->m_bAutoHidden = false;
        if (pActive != nullptr)
            DeleteBarItem(pActive);
        if (!bNoShow && pFrame != nullptr && IsLiveBar(pContainer))
        {
            pContainer->ReserveRowSpace();
            if (pActive != nullptr)
                pFrame->ShowControlBar(pActive, TRUE, TRUE);
            pFrame->ShowControlBar(pContainer, TRUE, FALSE);
            // Maps the remembered rank to a tab index, counting only visible tabs. E.g. with tab 0
            // hidden and tabs 1 and 2 visible, rank 1 gives index 2; with too few visible tabs the
            // rank itself is used.
            int nSelect = nActivePos;
            for (int i = 0, nVisible = 0; i < tabs.GetItemCount(); ++i)
                if (tabs.GetItem(i)->IsVisible() && nVisible++ == nActivePos)
                {
                    nSelect = i;
                    break;
                }
            tabs.SelectItem(nSelect, true, true);
            return;
        }
        // With bNoShow the container is still shown, but with delay, and the idle flags below
        // request the layout.
        if (bNoShow && pFrame != nullptr && IsLiveBar(pContainer))
            pFrame->ShowControlBar(pContainer, TRUE, TRUE);
    }
    // Asks the frame to lay out and notify on its next idle pass instead of now.
    if (bNoShow && pFrame != nullptr)
        pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
}

// ---- finding areas ----

void CExtDynAutoHideArea::GetFrameAreas(CWnd* pFrame, CExtDynAutoHideArea** ppTop, CExtDynAutoHideArea** ppBottom,
                                        CExtDynAutoHideArea** ppLeft, CExtDynAutoHideArea** ppRight)
{
    // Out pointers and IDs pair up by index in top, bottom, left, right order. Each supplied out
    // pointer is nulled first, so a missing strip reads as null.
    CExtDynAutoHideArea** const outs[] = {ppTop, ppBottom, ppLeft, ppRight};
    static const UINT kIds[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                AFX_IDW_DOCKBAR_RIGHT};
    for (auto* pp : outs)
        if (pp != nullptr)
            *pp = nullptr;
    if (pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr)
        return;
    // Scans the frame's direct children. The outer dock bars share these IDs, hence the class
    // check; the first matching strip fills its slot and later matches are ignored.
    for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        const UINT nId = static_cast<UINT>(::GetDlgCtrlID(h));
        for (int i = 0; i < 4; ++i)
        {
            if (nId != kIds[i] || outs[i] == nullptr || *outs[i] != nullptr)
                continue;
            // FromHandlePermanent yields only an already attached object, never a temporary
            // wrapper.
            CWnd* pWnd = CWnd::FromHandlePermanent(h);
            if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CExtDynAutoHideArea)))
                *outs[i] = static_cast<CExtDynAutoHideArea*>(pWnd);
        }
    }
}

// Resolves hWnd to its frame, and replaces a mini frame with that frame's parent frame, so a bar
// in a mini frame searches the main frame's strips.
void CExtDynAutoHideArea::GetAreasOfWindow(HWND hWnd, CExtDynAutoHideArea** ppTop, CExtDynAutoHideArea** ppBottom,
                                           CExtDynAutoHideArea** ppLeft, CExtDynAutoHideArea** ppRight)
{
    CWnd* pWnd = hWnd != nullptr ? CWnd::FromHandle(hWnd) : nullptr;
    CFrameWnd* pFrame = nullptr;
    if (pWnd != nullptr)
        pFrame = pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pWnd) : pWnd->GetParentFrame();
    if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        pFrame = pFrame->GetParentFrame();
    GetFrameAreas(pFrame, ppTop, ppBottom, ppLeft, ppRight);
}

// Checks the bar frame's four strips in top, bottom, left, right order for a tab holding the bar.
// *pnIndex gets the item index, or -1 when none is found.
CExtDynAutoHideArea* CExtDynAutoHideArea::FindControlBarArea(const CExtControlBar* pBar, int* pnIndex)
{
    if (pnIndex != nullptr)
        *pnIndex = -1;
    if (!IsLiveBar(pBar))
        return nullptr;
    CExtDynAutoHideArea* areas[4] = {};
    GetAreasOfWindow(pBar->m_hWnd, &areas[0], &areas[1], &areas[2], &areas[3]);
    for (CExtDynAutoHideArea* pArea : areas)
    {
        const int nIndex = pArea != nullptr ? pArea->FindBarItem(pBar) : -1;
        if (nIndex < 0)
            continue;
        if (pnIndex != nullptr)
            *pnIndex = nIndex;
        return pArea;
    }
    return nullptr;
}

// Chains the strips after the outer right dock bar in top, bottom, left, right order and moves
// only those not already in place. Without a right dock bar, the first strip found stays put and
// the rest follow it.
void CExtDynAutoHideArea::AdjustZOrder()
{
    CFrameWnd* pFrame = FrameOf(this);
    if (pFrame == nullptr)
        return;
    CExtDynAutoHideArea* areas[4] = {};
    GetFrameAreas(pFrame, &areas[0], &areas[1], &areas[2], &areas[3]);
    CControlBar* pRightDockBar = pFrame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT);
    HWND hAfter = pRightDockBar != nullptr ? pRightDockBar->m_hWnd : nullptr;
    for (CExtDynAutoHideArea* pArea : areas)
    {
        if (pArea == nullptr)
            continue;
        if (hAfter != nullptr && ::GetWindow(hAfter, GW_HWNDNEXT) != pArea->m_hWnd)
            ::SetWindowPos(pArea->m_hWnd, hAfter, 0, 0, 0, 0, kAutoHideZOrderFlags);
        hAfter = pArea->m_hWnd;
    }
}

// Requires focus within this strip's frame chain, and skips the active-window test during a
// suppressed insertion. For an MDI child frame that lacks the focus, the answer is whether it is
// the active child.
bool CExtDynAutoHideArea::IsInActiveFrameContext() const
{
    if ((m_nSuppress & SuppressInsert) == 0 &&
        !CExtPopupMenuWnd::HaveCommonVisibleAncestor(m_hWnd, ::GetActiveWindow(), true, true, true))
        return false;
    const HWND hFocus = ::GetFocus();
    if (hFocus == nullptr)
        return false;
    for (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr; pFrame = pFrame->GetParentFrame())
    {
        if (hFocus == pFrame->m_hWnd || ::IsChild(pFrame->m_hWnd, hFocus))
            return true;
        if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        {
            CMDIFrameWnd* pMdiFrame = static_cast<CMDIChildWnd*>(pFrame)->GetMDIFrame();
            return pMdiFrame != nullptr && pMdiFrame->MDIGetActive() == pFrame;
        }
    }
    return false;
}

// ---- selection ----

bool CExtDynAutoHideArea::OnSelectionChange(int nOld, int nNew, bool bBefore)
{
    // The base result is computed first and returned unless a check below vetoes the selection.
    const bool bResult = CExtTabWnd::OnSelectionChange(nOld, nNew, bBefore);
    if (m_pSlider == nullptr || m_pSlider->GetSafeHwnd() == nullptr)
        return bResult;
    // Reselecting while the slider is visible changes nothing.
    if (nOld == nNew && m_pSlider->IsWindowVisible())
        return bResult;
    if (bBefore)
    {
        // Outside the active frame context, a new selection is refused, but clearing the selection
        // to -1 is let through.
        if (!IsInActiveFrameContext())
            return nNew < 0 ? bResult : false;
        // Before a new selection, the bar already out slides back in without animation.
        if (nNew >= 0 && (m_nSuppress & SuppressSlide) == 0 && m_pSlider->IsShowingBar())
            m_pSlider->SlideBar(m_pSlider->GetShownBar(), false, false);
        return bResult;
    }
    // Nothing slides during a suppressed insertion, for a cleared or out-of-range index, or when
    // no tab is visible.
    if ((m_nSuppress & SuppressSlide) != 0 || nNew < 0 || nNew >= GetItemCount() || GetVisibleItemCount() == 0)
        return bResult;
    CExtControlBar* pBar = GetBarOfItem(nNew);
    if (pBar != nullptr && IsLiveBar(pBar) && pBar->DefersWindowUpdate())
        return bResult;
    if (IsLiveBar(pBar))
    {
        // HandleCtrlPageKey sets bit 0 just before its SelectItem, so a keyboard switch slides
        // without animation; the bit is consumed here.
        const bool bAnimate = (m_nKeyboard & 0x01) == 0;
        m_nKeyboard &= static_cast<BYTE>(~0x01);
        m_pSlider->SlideBar(pBar, true, bAnimate);
    }
    // A bar that is gone, or that the slider could not show, leaves its tab
    // deselected.
    if (!m_pSlider->IsShowingBar() || m_pSlider->GetShownBar() != pBar)
        SelectItem(-1, false, false);
    return bResult;
}

// Acts on Ctrl+PageUp or Ctrl+PageDown only while Shift and Alt are up; GetKeyState is negative
// while a key is down. Once the combination matches and a tab is selected, the key is taken even
// if no other tab qualifies.
bool CExtDynAutoHideArea::HandleCtrlPageKey(const MSG* pMsg)
{
    if (!g_bCtrlPageSwitching || pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_PRIOR && pMsg->wParam != VK_NEXT) ||
        ::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_MENU) < 0)
        return false;
    const int nCount = GetItemCount();
    const int nSelected = GetSelectedIndex();
    if (GetVisibleItemCount() == 0 || nSelected < 0)
        return false;
    const int nStep = pMsg->wParam == VK_PRIOR ? -1 : 1;
    // Steps cyclically from the selected tab, adding nCount to keep the remainder non-negative.
    // E.g. three items with 0 selected, PageUp: (0 - 1 + 3) % 3 = 2. The loop stops after one full
    // lap.
    for (int i = (nSelected + nStep + nCount) % nCount; i != nSelected; i = (i + nStep + nCount) % nCount)
    {
        const TAB_ITEM_INFO* pItem = GetItem(i);
        CExtControlBar* pBar = GetBarOfItem(i);
        if (!pItem->IsVisible() || (pItem->GetItemStyle() & ItemUnavailable) != 0 || !IsLiveBar(pBar) ||
            pBar->IsWindowVisible())
            continue;
        CancelToolTips();
        m_nKeyboard |= 0x01;
        SelectItem(i, true, true);
        // Focus goes to the bar's first child or, when the bar has none and is the one shown, to
        // the slider's first child. Focus is set only when that child's parent is the slider.
        CWnd* pChild = pBar->GetWindow(GW_CHILD);
        if (pChild == nullptr && m_pSlider != nullptr && m_pSlider->GetShownBar() == pBar)
            pChild = m_pSlider->GetWindow(GW_CHILD);
        if (pChild != nullptr && pChild->IsWindowVisible() && pChild->IsWindowEnabled() &&
            pChild->GetParent()->IsKindOf(RUNTIME_CLASS(CExtDynAutoHideSlider)))
            pChild->SetFocus();
        break;
    }
    return true;
}

// Ctrl+Page keys are consumed here, before the tab window sees them.
BOOL CExtDynAutoHideArea::PreTranslateMessage(MSG* pMsg)
{
    if (HandleCtrlPageKey(pMsg))
        return TRUE;
    return CExtTabWnd::PreTranslateMessage(pMsg);
}

// ---- items ----

CExtCmdIcon* CExtDynAutoHideArea::OnQueryItemIcon(const TAB_ITEM_INFO* pItem) const
{
    // A dead bar or a null item gives no icon.
    const auto* pBar = pItem != nullptr ? reinterpret_cast<const CExtControlBar*>(pItem->m_lParam) : nullptr;
    if (!IsLiveBar(pBar))
        return nullptr;
    LPCTSTR sProfile = g_CmdManager->GetWindowProfileName(GetSafeHwnd());
    return g_CmdManager->GetCommandIcon(sProfile, static_cast<UINT>(pBar->GetDlgCtrlID()));
}

// The text comes from a live bar's GetBarText, and is empty for a dead bar.
const CString* CExtDynAutoHideArea::OnQueryItemText(const TAB_ITEM_INFO* pItem) const
{
    // One string for every strip: callers copy the text at once.
    static CString g_sItemText;
    g_sItemText.Empty();
    const auto* pBar = pItem != nullptr ? reinterpret_cast<const CExtControlBar*>(pItem->m_lParam) : nullptr;
    if (IsLiveBar(pBar))
        pBar->GetBarText(5, g_sItemText);
    return &g_sItemText;
}

void CExtDynAutoHideArea::OnItemInserted(int, TAB_ITEM_INFO*)
{
    // Refreshes the tab window after each insertion.
    UpdateTabWnd(false);
}

// Shows the strip only while it has items and the frame is not in print preview. SetWindowPos is
// called only on a change, and only showing adds SWP_FRAMECHANGED.
void CExtDynAutoHideArea::SyncVisibility()
{
    CFrameWnd* pFrame = FrameOf(this);
    const bool bShow = GetItemCount() > 0 && !CExtControlBar::IsFramePrintPreview(pFrame);
    const bool bVisible = (GetStyle() & WS_VISIBLE) != 0;
    if (bShow == bVisible)
        return;
    if (bShow)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    else
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

// Returns the frame's dock bar with this ID only if it is a CExtDockBar with circle number 0;
// otherwise null.
CExtDockBar* CExtDynAutoHideArea::GetOuterDockBar(UINT nId) const
{
    CFrameWnd* pFrame = FrameOf(this);
    CControlBar* pDockBar = pFrame != nullptr ? pFrame->GetControlBar(nId) : nullptr;
    if (pDockBar == nullptr || !pDockBar->IsKindOf(RUNTIME_CLASS(CExtDockBar)) ||
        static_cast<CExtDockBar*>(pDockBar)->GetCircleNo() != 0)
        return nullptr;
    return static_cast<CExtDockBar*>(pDockBar);
}

CExtTabCore::Margins CExtDynAutoHideArea::GetMarginMetrics() const
{
    // nOffset is zeroed for every strip; only top and bottom strips get the corner adjustment
    // below.
    Margins m = CExtTabWnd::GetMarginMetrics();
    m.nOffset = 0;
    const UINT nId = static_cast<UINT>(GetDlgCtrlID());
    if (nId != AFX_IDW_DOCKBAR_TOP && nId != AFX_IDW_DOCKBAR_BOTTOM)
        return m;
    // The frame's corners belong to the vertical strips.
    CExtDockBar* pLeft = GetOuterDockBar(AFX_IDW_DOCKBAR_LEFT);
    CExtDockBar* pRight = GetOuterDockBar(AFX_IDW_DOCKBAR_RIGHT);
    if (pLeft == nullptr || pRight == nullptr)
        return m;
    CRect rcWnd;
    GetWindowRect(&rcWnd);
    CExtDynAutoHideArea* pLeftArea = pLeft->GetAutoHideArea();
    CExtDynAutoHideArea* pRightArea = pRight->GetAutoHideArea();
    // A non-empty side strip widens the matching margin by this strip's height. E.g. a
    // 24-pixel-high top strip beside a non-empty left strip adds 24 to nLead.
    if (pLeftArea != nullptr && pLeftArea->GetItemCount() > 0)
        m.nLead += rcWnd.Height();
    if (pRightArea != nullptr && pRightArea->GetItemCount() > 0)
        m.nTrail += rcWnd.Height();
    return m;
}

// ---- messages ----

void CExtDynAutoHideArea::OnAreaMoved(bool bPosChanged)
{
    // Acts only when the window rect changed since the last call.
    CRect rcWnd;
    GetWindowRect(&rcWnd);
    if (rcWnd == m_rcLastWindow)
        return;
    m_rcLastWindow = rcWnd;
    // A move or resize closes the slid-out bar by posting WM_CANCELMODE to the slider. This is
    // skipped while the slider animates, or on a position change during the slider's own resize.
    if (m_pSlider != nullptr && m_pSlider->GetSafeHwnd() != nullptr && m_pSlider->IsShowingBar() &&
        !m_pSlider->IsAnimating() && !(bPosChanged && m_pSlider->IsResizing()))
        m_pSlider->PostMessage(WM_CANCELMODE);
}

void CExtDynAutoHideArea::OnAreaContextMenu(CPoint ptScreen)
{
    CFrameWnd* pFrame = FrameOf(this);
    // No menu when bars are locked, in help mode, while the slider animates, or while a tab is
    // hover-selected.
    if (pFrame == nullptr || CExtControlBar::g_bLockAllBars || CExtControlBar::IsFrameHelpMode(this) ||
        (m_pSlider != nullptr && m_pSlider->IsAnimating()) || GetHoverSelectIndex() >= 0)
        return;
    auto* pPopup = new CExtPopupMenuWnd;
    // Built from an empty menu, so the popup starts with no items and is tied to the frame for
    // commands.
    HMENU hEmpty = ::CreatePopupMenu();
    pPopup->UpdateFromMenuHandle(pFrame->GetSafeHwnd(), hEmpty, false);
    ::DestroyMenu(hEmpty);
    CExtControlBar::POPUP_MENU_EVENT_DATA data(8, pPopup, this, ptScreen, WM_CONTEXTMENU);
    // Listeners get the first chance to fill the menu. If none does, each live listed bar adds its
    // command, with a separator before a group start past item 0.
    if (!data.NotifyTarget(false))
    {
        for (int i = 0; i < GetItemCount(); ++i)
        {
            CExtControlBar* pBar = GetBarOfItem(i);
            if (!IsLiveBar(pBar) || !pBar->m_bListedInBarsMenu)
                continue;
            if (i > 0 && GetItem(i)->IsGroupStart())
            {
                CExtPopupMenuWnd::MENUITEMDATA separator;
                separator.m_hWndSpecCmdReceiver = pPopup->GetCmdTargetWnd();
                separator.MeasureItem();
                pPopup->ItemInsertRecord(-1, separator, 0);
            }
            pPopup->ItemInsert(static_cast<UINT>(pBar->GetDlgCtrlID()));
        }
    }
    // The closing notification is sent whether or not the menu was filled.
    data.NotifyTarget(true);
    // An empty menu is deleted here and never shown.
    if (pPopup->ItemGetCount() == 0)
    {
        delete pPopup;
        return;
    }
    pFrame->SetFocus();
    // A menu that fails to track is deleted by the call itself.
    pPopup->TrackPopupMenu(CExtPopupMenuWnd::TRACK_OWNER_DRAW, ptScreen.x, ptScreen.y);
}

LRESULT CExtDynAutoHideArea::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // Straight to the system, which then sends WM_CONTEXTMENU.
        return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
    case WM_CONTEXTMENU:
    {
        // Screen coordinates are signed; (-1, -1) marks a keyboard-invoked menu, so the cursor
        // position is used.
        CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (pt.x == -1 && pt.y == -1)
            ::GetCursorPos(&pt);
        OnAreaContextMenu(pt);
        return 0;
    }
    case WM_PAINT:
    {
        // Compared on each paint; the style changes, and the tabs update, only when it differs.
        const int nOption = g_nTabStyleOverride != -1 ? g_nTabStyleOverride : g_PaintManager->GetAutoTabStyleOption();
        const DWORD dwWanted = nOption == 1 ? DWORD(StyleAutoTabs) : DWORD(0);
        if ((GetTabWndStyle() & StyleAutoTabs) != dwWanted)
        {
            ModifyTabWndStyle(StyleAutoTabs, dwWanted, false);
            UpdateTabWnd(false);
        }
        break;
    }
    case WM_SIZEPARENT:
    {
        auto* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        const CRect rcBefore(pLayout->rect);
        // The base handler takes the strip's band out of pLayout->rect, so the difference before
        // and after is the band's size.
        const LRESULT lResult = CExtTabWnd::WindowProc(message, wParam, lParam);
        const UINT nId = static_cast<UINT>(GetDlgCtrlID());
        CExtDockBar* pDockBar = GetOuterDockBar(nId);
        if ((GetStyle() & WS_VISIBLE) == 0 || pDockBar == nullptr)
            return lResult;
        // The strip's band counts as the edge dock bar's: what docks inside
        // it starts beyond the strip.
        const CRect rcAfter(pLayout->rect);
        // E.g. a 22-pixel-wide left strip shrinks the rect's width by 22, so dw is 22 and the left
        // dock bar's inner edge moves 22 to the right.
        const int dw = rcBefore.Width() - rcAfter.Width();
        const int dh = rcBefore.Height() - rcAfter.Height();
        // Under a mirrored parent a left strip sits on the right, so the edge to move is swapped.
        const bool bRtl = (::GetWindowLongA(::GetParent(m_hWnd), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        CRect& rcEdge = pDockBar->m_rcInnerEdge;
        if (nId == AFX_IDW_DOCKBAR_TOP)
            rcEdge.bottom += dh;
        else if (nId == AFX_IDW_DOCKBAR_BOTTOM)
            rcEdge.top -= dh;
        else if ((nId == AFX_IDW_DOCKBAR_LEFT) != bRtl)
            rcEdge.right += dw;
        else
            rcEdge.left -= dw;
        return lResult;
    }
    default: break;
    }
    const LRESULT lResult = CExtTabWnd::WindowProc(message, wParam, lParam);
    // Size and position changes both check whether a slid-out bar must close.
    if (message == WM_SIZE || message == WM_WINDOWPOSCHANGED)
        OnAreaMoved(message == WM_WINDOWPOSCHANGED);
    return lResult;
}

// Hovering an OLE drag over a tab selects it and so slides its bar out; the strip never accepts
// the drop itself.
DROPEFFECT CExtDynAutoHideArea::CDynDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point)
{
    CExtDynAutoHideArea* pArea = m_pArea;
    if (pArea == nullptr || pArea->GetSafeHwnd() == nullptr)
        return DROPEFFECT_NONE;
    const int nHit = pArea->HitTest(point);
    if (nHit >= 0 && nHit != pArea->GetSelectedIndex())
        pArea->SelectItem(nHit, true, true);
    return DROPEFFECT_NONE;
}
