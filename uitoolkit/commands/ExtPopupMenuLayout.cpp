// A popup menu's content: which items show (rarely used commands hide behind
// the expand button until the menu expands), the content size of a list or
// of palette rows, the scroll range and the shadow that every size counts.
#include "framework/win/AfxMsg.h"
#include "framework/win/FrameWnd.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtCmdManager.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtSoundPlayer.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>

// DoExpand reads this flag when it shows the menu again at its new size. When true it uses
// AnimationExpand, and when false it uses AnimationInstant.
bool CExtPopupMenuWnd::g_bExpandWithEffect = true;

namespace
{

// SyncItems never lets the shared icon-area width fall below this, so in a menu whose widest icon
// area is 16 every item gets 22.
const int kMinIconAreaWidth = 22;
// This is the smallest list content width SyncItems reports. A menu whose widest displayed item is
// 50 still gets 80.
const int kMinContentWidth = 80;

} // namespace

// The base class must allow a shadow, and the menu's track flags must not contain TRACK_NO_SHADOW.
bool CExtPopupMenuWnd::IsShadowEnabled() const
{
    return CExtPopupBaseWnd::IsShadowEnabled() && (m_dwTrackFlags & TRACK_NO_SHADOW) == 0;
}

// A palette hands all of its sizing to CalcItemSizes. A list first aligns every icon area, then
// decides which items show, then sums the content size from the shown items only.
void CExtPopupMenuWnd::SyncItems()
{
    if (IsPaletteMode())
    {
        CalcItemSizes();
        return;
    }
    // The widest icon area among all items, never below kMinIconAreaWidth, becomes the width every
    // non-tool-button item is widened to.
    const int nCount = ItemGetCount();
    int nIconAreaWidth = kMinIconAreaWidth;
    for (int i = 0; i < nCount; ++i)
        nIconAreaWidth = std::max(nIconAreaWidth, m_items[i].m_nIconAreaWidth);
    // The cached item rects are cleared because the widths and display bits below change.
    ResetItemRectCache();
    for (int i = 0; i < nCount; ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        // Tool buttons keep their own icon area. Items already at the common width are left
        // untouched.
        if (mi.IsToolButton() || mi.m_nIconAreaWidth >= nIconAreaWidth)
            continue;
        // A separator takes the common icon area without growing. Any other item grows by the gap:
        // with a common width of 30 and its own of 22, it gains 8.
        if (!mi.IsSeparator())
            mi.m_nWidth += nIconAreaWidth - mi.m_nIconAreaWidth;
        mi.m_nIconAreaWidth = nIconAreaWidth;
    }

    // MENU_COLLAPSED starts clear and is set again only when a non-separator item ends up hidden,
    // which is what makes the expand button appear.
    m_nContentWidth = m_nContentHeight = 0;
    m_nMenuState &= ~MENU_COLLAPSED;
    // An expanded menu, or one tracked with TRACK_SHOW_ALL, shows every item, rarely used ones
    // included.
    const bool bShowAll = (m_nMenuState & MENU_EXPANDED) != 0 || (m_dwTrackFlags & TRACK_SHOW_ALL) != 0;
    int nShown = 0;
    // nTrailingSeparator holds the index of the last shown item only while that item is a
    // separator. bLastShownIsSeparator keeps two separators from showing side by side.
    int nTrailingSeparator = -1;
    bool bLastShownIsSeparator = false;
    for (int i = 0; i < nCount; ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        mi.m_nItemIndex = i;
        bool bShow = false;
        // Sub-menus are synced first, so the IsNoItemDisplayed call just below sees their fresh
        // display bits.
        if (mi.IsPopup() && mi.GetPopup() != nullptr)
            mi.GetPopup()->SyncItems();
        if (bShowAll)
            bShow = true;
        else if (mi.IsPopup())
            bShow = mi.IsOwnItem() || mi.GetPopup() == nullptr || !mi.GetPopup()->IsNoItemDisplayed();
        else if (mi.IsSeparator())
            bShow = nShown > 0 && !bLastShownIsSeparator;
        else if (mi.IsOwnItem() || mi.m_pCbCustom != nullptr)
            bShow = true;
        else
        {
            const CExtCmdItem* pCmd = mi.GetCmd();
            // A plain command hides only when it has a command entry marked rarely used. Items
            // with no entry show.
            bShow = pCmd == nullptr || !pCmd->IsRarelyUsed();
        }
        mi.SetStateBit(MENUITEMDATA::STATE_DISPLAYED, bShow);
        if (bShow)
        {
            ++nShown;
            bLastShownIsSeparator = mi.IsSeparator();
            // only the separator rule leaves a separator to hide at the
            // end: with every item shown, a final one stays
            nTrailingSeparator = mi.IsSeparator() && !bShowAll ? i : -1;
        }
        if (!mi.IsDisplayed())
        {
            // a separator hidden at an edge or next to another hides no
            // command: it alone must not bring up the expand button
            if (!mi.IsSeparator())
                m_nMenuState |= MENU_COLLAPSED;
            continue;
        }
        // Height is the sum of the full heights of the displayed items, and width is the widest of
        // them. Hidden items add nothing.
        m_nContentHeight += mi.GetFullHeight();
        m_nContentWidth = std::max(m_nContentWidth, mi.GetFullWidth());
    }
    // This path is reached only when the last shown item is a separator. For example, with A, sep,
    // B where B is rarely used, the separator was counted at the summing step and is taken off
    // again here.
    if (nTrailingSeparator >= 0)
    {
        MENUITEMDATA& mi = m_items[nTrailingSeparator];
        mi.SetStateBit(MENUITEMDATA::STATE_DISPLAYED, false);
        if (!mi.IsDisplayed())
            m_nContentHeight -= mi.GetFullHeight();
    }
    // This applies kMinContentWidth after all rows are counted, including when no item is
    // displayed.
    m_nContentWidth = std::max(m_nContentWidth, kMinContentWidth);
}

// Every item becomes a displayed tool button. Items are measured, their THIRD_NO_TEXT flag follows
// their text, and they are then packed into rows to give the palette's content size. CalcItemSizes
// never sets MENU_COLLAPSED, so a palette has no expand button.
void CExtPopupMenuWnd::CalcItemSizes()
{
    m_nMenuState &= ~MENU_COLLAPSED;
    m_nContentWidth = m_nContentHeight = 0;
    const int nCount = ItemGetCount();
    for (int i = 0; i < nCount; ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        mi.m_rcItem.SetRectEmpty();
        mi.m_rcItemWithIndents.SetRectEmpty();
        // An item that is not yet a tool button is flagged and measured as one here. All items are
        // measured again once their flags are set.
        if (!mi.IsToolButton())
        {
            mi.SetStateBit(MENUITEMDATA::STATE_TOOL_BUTTON, true);
            mi.MeasureItem();
        }
        if (mi.m_sItemText.IsEmpty())
            mi.m_nThirdFlags |= MENUITEMDATA::THIRD_NO_TEXT;
        else
            mi.m_nThirdFlags &= ~MENUITEMDATA::THIRD_NO_TEXT;
        mi.m_nItemIndex = i;
        mi.SetStateBit(MENUITEMDATA::STATE_DISPLAYED, true);
        mi.MeasureItem();
        // Sub-menus are synced so their own content sizes are ready before they open.
        if (mi.IsPopup() && mi.GetPopup() != nullptr)
            mi.GetPopup()->SyncItems();
    }
    // The border appears only in the width. The height adds a fixed 3 instead.
    const int b = GetMenuBorderSize();
    int nRowWidth = 0, nRowHeight = 0, nWidest = 0, nTotalHeight = 0;
    for (int i = 0; i < nCount; ++i)
    {
        const MENUITEMDATA& mi = m_items[i];
        if (!mi.IsDisplayed())
            continue;
        // Each item takes its width plus 2. An in-place edit takes 3 more if it is the first item,
        // otherwise 6 more.
        nRowWidth += mi.m_nWidth + 2;
        if (mi.IsInplaceEdit())
            nRowWidth += i == 0 ? 3 : 6;
        nRowHeight = std::max(nRowHeight, mi.m_nHeight);
        // The content width is the widest running row, tracked item by item, so a row's width
        // counts even before the row closes.
        nWidest = std::max(nWidest, nRowWidth);
        // A row closes at a separator or where the virtual ItemEndsPaletteRow says so. A separator
        // also adds its own height plus 3 below the row.
        if (mi.IsSeparator() || ItemEndsPaletteRow(i))
        {
            nTotalHeight += nRowHeight;
            if (mi.IsSeparator())
                nTotalHeight += g_PaintManager->GetSeparatorHeight() + 3;
            nRowWidth = nRowHeight = 0;
        }
    }
    // The last row is never closed inside the loop, so its height is added here. With no items,
    // the result is max(2*border+3, 20) wide and max(3, 10) = 10 high.
    m_nContentWidth = std::max(nWidest + 2 * b + 3, 20);
    m_nContentHeight = std::max(nTotalHeight + nRowHeight + 3, 10);
}

// This clears the wrap bits in [nFirst, nLast]. When bAuto is set, it then breaks that range into
// rows of roughly equal width.
void CExtPopupMenuWnd::WrapPaletteItems(bool bAuto, int nFirst, int nLast)
{
    const int nCount = ItemGetCount();
    // Outside palette mode, on an empty menu, or with a first index out of range, nothing is
    // changed, not even cleared.
    if (!IsPaletteMode() || nCount == 0 || nFirst < 0 || nFirst >= nCount)
        return;
    // A negative or too-large nLast means the last item.
    if (nLast < 0 || nLast >= nCount)
        nLast = nCount - 1;
    // A range of one item or fewer returns before clearing, so its wrap bits stay as they were.
    if (nFirst >= nLast)
        return;
    int nSum = 0;
    for (int i = nFirst; i <= nLast; ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        mi.SetStateBit(MENUITEMDATA::STATE_WRAP, false);
        // Each non-separator counts its width plus 6.
        if (bAuto && !mi.IsSeparator())
            nSum += mi.m_nWidth + 6;
    }
    // Without bAuto the call only clears. A range totalling under 150 gets no wraps.
    if (!bAuto || nSum < 150)
        return;
    // The target row width is a quarter of the total but never below 150. Ten items of width 34
    // take 40 each, giving 400 in total, a quarter of 100, and so a target of 150.
    const int nTarget = std::max(::MulDiv(nSum, 25, 100), 150);
    int nRunning = 0;
    for (int i = nFirst; i <= nLast; ++i)
    {
        MENUITEMDATA& mi = m_items[i];
        if (mi.IsSeparator())
        {
            // A separator starts a new count, so no row measures across it.
            nRunning = 0;
            continue;
        }
        const int w = mi.m_nWidth + 6;
        // A row takes items until its running width reaches the target. The next item puts the
        // wrap on the item before it and opens the new row with its own width. For ten items of
        // 40, the running width reaches 160 at index 3, so index 4 wraps after 3, and the same
        // happens at 7, giving wraps {3, 7}.
        if (nRunning < nTarget)
        {
            nRunning += w;
            continue;
        }
        if (i != nFirst)
        {
            m_items[i - 1].SetStateBit(MENUITEMDATA::STATE_WRAP, true);
            nRunning = w;
        }
        else
        {
            mi.SetStateBit(MENUITEMDATA::STATE_WRAP, true);
            nRunning = 0;
        }
    }
}

// The result is the negative of how far the menu's full height exceeds the client height. The full
// height counts the content, both borders, the shadow, the expand button when collapsed, and the
// tear-off caption. For content 300, border 3, shadow 4 and client 200, it returns -(300+6+4-200)
// = -110. It is zero or above when everything fits.
int CExtPopupMenuWnd::GetScrollPosMin()
{
    CRect rcClient;
    GetClientRect(&rcClient);
    int nHeight = m_nContentHeight + 2 * GetMenuBorderSize() + GetShadowSize() - rcClient.Height();
    if ((m_nMenuState & MENU_COLLAPSED) != 0)
        nHeight += GetMenuExpandButtonHeight();
    if (IsTearOffCaption())
        nHeight += GetTearOffCaptionHeight();
    return -nHeight;
}

// This sets MENU_EXPANDED and re-syncs. If the content size is unchanged, it repaints in place.
// Otherwise it hides the window, re-places it and shows it again with the expand animation. The
// command target is told afterwards, unless the window is gone by then.
void CExtPopupMenuWnd::DoExpand()
{
    // The handle is kept so that liveness can still be checked on it after StartAnimation.
    const HWND hWnd = GetSafeHwnd();
    DelayedSubMenuStart(-1);
    TipHide(false);
    // Nothing happens while the window is dead, while any popup is animating, or while a tip is
    // shown. In those cases MENU_EXPANDED stays unset.
    if (!IsLiveWindow(hWnd) || GetTracker().GetAnimatingPopup() != nullptr || IsTipShown())
        return;
    const CSize sizeOld(m_nContentWidth, m_nContentHeight);
    m_nMenuState |= MENU_EXPANDED;
    SyncItems();
    RecalcScrollAreas();
    if (sizeOld == CSize(m_nContentWidth, m_nContentHeight))
        UpdateWindow();
    else
    {
        CRect rcOld;
        GetWindowRect(&rcOld);
        ::SetWindowRgn(hWnd, nullptr, FALSE);
        ShowWindow(SW_HIDE);
        CWnd* pFrame = GetTopLevelFrame();
        CRect rcFrame;
        // The frame is repainted only if the old menu rect overlapped it, so the place the menu
        // left shows current content.
        if (pFrame != nullptr && pFrame->IsWindowVisible())
        {
            pFrame->GetWindowRect(&rcFrame);
            if (rcFrame.IntersectRect(&rcFrame, &rcOld))
                pFrame->UpdateWindow();
        }
        // OnDestroyCleanup drops the old region, both shadows and the animation surfaces, so
        // placement starts from nothing.
        OnDestroyCleanup();
        m_animation.Finished = false;
        m_animation.Kind = CExtPopupAnimation::AnimationInstant;
        CRect rcWnd;
        AdjustPlacement(rcWnd);
        // A copy is handed to SetWindowRgn, which owns the region after success. Hence Detach,
        // while m_rgnWnd keeps the original.
        if (m_rgnWnd.GetSafeHandle() != nullptr)
        {
            CRgn rgn;
            if (rgn.CreateRectRgn(0, 0, 0, 0) && rgn.CopyRgn(&m_rgnWnd) != ERROR)
                ::SetWindowRgn(hWnd, static_cast<HRGN>(rgn.Detach()), FALSE);
        }
        m_animation.Finished = true;
        m_nSoundId = CExtSoundPlayer::SoundMenuExpand;
        m_animation.Kind =
            g_bExpandWithEffect ? CExtPopupAnimation::AnimationExpand : CExtPopupAnimation::AnimationInstant;
        StartAnimation();
        // If StartAnimation left the kind at AnimationNone while the window still lives, the show
        // is retried as instant.
        if (IsLiveWindow(hWnd) && m_animation.Kind == CExtPopupAnimation::AnimationNone)
        {
            m_animation.Kind = CExtPopupAnimation::AnimationInstant;
            StartAnimation();
        }
        if (!IsLiveWindow(hWnd))
            return;
        // Scroll areas are recomputed against the size that AdjustPlacement chose.
        if ((m_nMenuState & MENU_SCROLLING) != 0 || IsTearOffCaption())
            RecalcScrollAreas();
        // the frames and the shadow compose over what the screen shows at
        // the new place before the window covers it
        SetWindowPos(nullptr, rcWnd.left, rcWnd.top, rcWnd.Width(), rcWnd.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        CaptureScreenBeneath();
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    ::SendMessageA(GetCmdTargetWnd(), g_nMsgNotifyMenuExpanded, 0, reinterpret_cast<LPARAM>(this));
}

// This hides the menu, drops both shadows and lets what lies beneath repaint, then shows the menu
// and paints it offscreen. A sub-menu first runs the same on its parent, so the chain redraws from
// the root outwards.
void CExtPopupMenuWnd::RedrawTree()
{
    const HWND hWnd = GetSafeHwnd();
    if (!IsLiveWindow(hWnd))
        return;
    ShowWindow(SW_HIDE);
    m_shadow.Reset();
    m_shadowCombined.Reset();
    if (m_pWndParentMenu == nullptr)
    {
        // Only the root flushes the frame and the pending paint. A child relies on its parent's
        // call.
        if (CWnd* pFrame = GetTopLevelFrame())
            pFrame->UpdateWindow();
        CExtPaintManager::DispatchPendingPaint(true, true, true);
    }
    else
        m_pWndParentMenu->RedrawTree();
    // The window is checked again because the frame, pending paint or parent chain ran in between.
    if (!IsLiveWindow(hWnd))
        return;
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, 0x65F);
    CClientDC dc(this);
    PaintFinished(dc, true);
}

// With bParents false, only this menu is tested. With bParents true, the walk follows
// m_pWndParentMenu up to the root. Dead windows or failed rect queries count as no hit.
bool CExtPopupMenuWnd::IntersectsMenuChain(const RECT& rcScreen, bool bParents) const
{
    for (const CExtPopupMenuWnd* p = this; p != nullptr; p = bParents ? p->m_pWndParentMenu : nullptr)
    {
        CRect rcWnd;
        if (IsLiveWindow(p->GetSafeHwnd()) && ::GetWindowRect(p->GetSafeHwnd(), &rcWnd) &&
            rcWnd.IntersectRect(&rcWnd, &rcScreen))
            return true;
    }
    return false;
}
