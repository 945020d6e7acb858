// Painting a popup menu through the theme: background and border, items,
// the scroll, expand and tear-off buttons, the left area, the area joining
// a combined menu to what opened it, and the shadows. The command target
// may paint the background, the left area or single items itself.
#include "framework/win/AfxMsg.h"
#include "uitoolkit/commands/ExtCmdItem.h"
#include "uitoolkit/commands/ExtPopupMenuTracker.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/controls/ExtBitmapDC.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/core/ExtPopupMenuPlacement.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <vector>

namespace
{

// This decides whether items are first offered to the command target. Only the tracker's top
// popup's TRACK_OWNER_DRAW counts.
bool IsTopMenuOwnerDrawn(const CExtPopupMenuWnd& menu)
{
    const CExtPopupMenuWnd* pTop = menu.GetTracker().GetTopPopup();
    return pTop != nullptr && (pTop->TrackFlagsGet() & CExtPopupMenuWnd::TRACK_OWNER_DRAW) != 0;
}

// In palette rows an item with an in-place edit shows neither icon nor text,
// and an icon-only item no text.
void PalettePartsLeftOut(CExtPopupMenuWnd::MENUITEMDATA& mi, bool& bNoIcon, bool& bNoText)
{
    // Icon-only means a non-empty icon with THIRD_NO_TEXT, which CalcItemSizes sets for items with
    // empty text.
    const CExtCmdIcon* pIcon = mi.GetIcon();
    bNoIcon = mi.IsInplaceEdit();
    bNoText = bNoIcon || (pIcon != nullptr && !pIcon->IsEmpty() &&
                          (mi.m_nThirdFlags & CExtPopupMenuWnd::MENUITEMDATA::THIRD_NO_TEXT) != 0);
}

} // namespace

// ---- the draw records --------------------------------------------------------

CExtPopupMenuWnd::ItemDrawRecord_t::ItemDrawRecord_t(CDC& dc, const RECT* prcItem, const RECT* prcSlot,
                                                     MENUITEMDATA* pItemData, CExtPopupMenuWnd* pPopup, BYTE nFlags)
    : m_pDC(&dc), m_prcItem(prcItem), m_prcSlot(prcSlot), m_pItemData(pItemData), m_pPopup(pPopup), m_nFlags(nFlags)
{
}

// The record is sent synchronously, so its stack lifetime covers the handler. A nonzero reply
// means the target painted the item and the theme must not.
bool CExtPopupMenuWnd::ItemDrawRecord_t::NotifyCmdTarget()
{
    return ::SendMessageA(m_pPopup->GetCmdTargetWnd(), g_nMsgPopupDrawItem, 0, reinterpret_cast<LPARAM>(this)) != 0;
}

// This paints one item through the paint manager. Tool buttons that are not in-place edits become
// push buttons, and everything else becomes a menu item. The bNo flags drop parts, and
// bNotHighlighted removes the highlight look while the raw flag still shapes a button's
// background.
void CExtPopupMenuWnd::ItemDrawRecord_t::PaintWithTheme(bool bNoIcon, bool bNoText, bool bNoCheck, bool bForceEnabled,
                                                        bool bNotHighlighted)
{
    MENUITEMDATA& mi = *m_pItemData;
    const bool bSeparator = mi.IsSeparator();
    const bool bPopup = mi.IsPopup();
    const bool bHighlightFlag = !bSeparator && (mi.m_nStateFlags & MENUITEMDATA::STATE_HIGHLIGHTED) != 0;
    const bool bHighlighted = bHighlightFlag && !bNotHighlighted;
    // An item counts as enabled when any of these holds: it is forced enabled, it is a popup, it
    // is forced by its own flag, it is marked, or it is a non-separator whose command is enabled.
    const bool bEnabled = bForceEnabled || bPopup || mi.IsForceEnabled() || (!bSeparator && mi.IsEnabled()) ||
                          (mi.m_nExtraFlags & MENUITEMDATA::EXTRA_MARKED) != 0;
    CExtCmdIcon* pIcon = bNoIcon ? nullptr : mi.GetIcon();
    // An empty icon is passed on as no icon.
    if (pIcon != nullptr && pIcon->IsEmpty())
        pIcon = nullptr;
    const CString sText = bNoText ? CString() : mi.GetText();
    const CString sAccel = bNoText ? CString() : mi.GetAccelText();
    // Only the default item gets the bold font. Other items pass no font.
    const HFONT hFont =
        mi.IsDefault() ? static_cast<HFONT>(g_PaintManager->FontBold.GetSafeHandle()) : static_cast<HFONT>(nullptr);
    const bool bChecked = !bSeparator && !bNoCheck && mi.IsChecked();
    const bool bRadio = !bSeparator && !bNoCheck && mi.IsRadio();
    CExtPopupMenuWnd* pSub = mi.GetPopup();
    // A sub-menu counts as open only while its window is alive and visible.
    const bool bSubShown = pSub != nullptr && IsLiveWindow(pSub->GetSafeHwnd()) && pSub->IsWindowVisible();

    if (mi.IsToolButton() && !mi.IsInplaceEdit())
    {
        bool bHover = bHighlighted;
        bool bPushed = false;
        bool bTransparent = !bHighlightFlag;
        // A highlighted popup button looks pushed while its sub-menu is closed. Once the sub-menu
        // is open, it drops hover and turns transparent.
        if (bHighlighted && bPopup)
        {
            if (bSubShown)
            {
                bHover = false;
                bTransparent = true;
            }
            else
                bPushed = true;
        }
        // A checked or radio button is always drawn pushed and opaque, whatever the hover state.
        if (bChecked || bRadio)
        {
            bPushed = true;
            bTransparent = false;
        }
        CExtPaintManager::PushButtonParams pbp(m_pPopup, true, *m_prcItem, sText, pIcon, true, bHover, bPushed, false,
                                               bEnabled, bHighlightFlag || bPushed || bHover, false, false,
                                               CExtPaintManager::PushButtonParams::AlignVCenter, hFont, bPopup, 0,
                                               bTransparent);
        pbp.SeparateDropDown = false;
        g_PaintManager->PaintPushButton(*m_pDC, pbp);
        return;
    }
    CExtPaintManager::MenuItemParams mip(
        m_pPopup, *m_prcItem, *m_prcSlot, mi.m_nIconAreaWidth, sText, sAccel, pIcon, (m_nFlags & SUB_MENU) != 0,
        bHighlighted, bChecked, bRadio,
        !bSeparator && !bPopup && (mi.m_nExtraFlags & MENUITEMDATA::EXTRA_CHECK_STYLE2) != 0, bEnabled,
        (m_nFlags & RARELY) != 0, (m_nFlags & RARELY_PREV) != 0, (m_nFlags & RARELY_NEXT) != 0, mi.GetCmdID(), hFont);
    if (mi.IsInplaceEdit())
    {
        mip.InPlaceRect = mi.GetInplaceEditRect(*m_prcItem, m_pPopup->IsRightToLeft());
        mip.InPlaceText = mi.GetInplaceEditText();
    }
    // For custom-callback items outside help-mode tracking, the custom-checked flag moves the icon
    // to the second half and a check box to the first.
    if (!bSeparator && mi.m_pCbCustom != nullptr && !m_pPopup->IsHelpModeTracking())
    {
        const bool bCustom = (mi.m_nExtraFlags & MENUITEMDATA::EXTRA_CUSTOM_CHECKED) != 0;
        mip.IconInSecondHalf = bCustom;
        mip.CheckBoxInFirstHalf = bCustom;
    }
    // An open sub-menu keeps the in-place button drawn pushed.
    if (bSubShown)
        mip.InPlaceButtonPushed = true;
    g_PaintManager->PaintMenuItem(*m_pDC, mip);
}

CExtPopupMenuWnd::LeftAreaDrawRecord_t::LeftAreaDrawRecord_t(CDC& dc, const RECT* prcLeftArea, CExtPopupMenuWnd* pPopup)
    : m_pDC(&dc), m_prcLeftArea(prcLeftArea), m_pPopup(pPopup)
{
}

bool CExtPopupMenuWnd::LeftAreaDrawRecord_t::NotifyCmdTarget()
{
    // A nonzero reply means the target painted the left area. Nothing else paints it.
    return ::SendMessageA(m_pPopup->GetCmdTargetWnd(), g_nMsgPopupDrawLeftArea, 0, reinterpret_cast<LPARAM>(this)) != 0;
}

CExtPopupMenuWnd::BackgroundDrawRecord_t::BackgroundDrawRecord_t(CDC& dc, const RECT& rcClient,
                                                                 CExtPopupMenuWnd* pPopup)
    : m_pDC(&dc), m_rcClient(rcClient), m_pPopup(pPopup)
{
}

bool CExtPopupMenuWnd::BackgroundDrawRecord_t::NotifyCmdTarget()
{
    // The target reports what it painted through m_nFlags. PaintFinished draws only the parts not
    // marked there.
    return ::SendMessageA(m_pPopup->GetCmdTargetWnd(), g_nMsgPopupDrawBackground, 0, reinterpret_cast<LPARAM>(this)) !=
           0;
}

// ---- the menu ----------------------------------------------------------------

void CExtPopupMenuWnd::PaintFinished(CDC& dc, bool bOffscreen)
{
    // rcWnd stays empty when the window is gone. Visible child windows are cut out of the clip so
    // the menu does not paint over them.
    const HWND hWnd = GetSafeHwnd();
    const int b = GetMenuBorderSize();
    const int s = GetShadowSize();
    CRect rcWnd(0, 0, 0, 0);
    if (IsLiveWindow(hWnd))
    {
        ::GetClientRect(hWnd, &rcWnd);
        CExtPaintManager::ExcludeVisibleChildren(dc.GetSafeHdc(), hWnd, nullptr, 0);
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    // m_rcExcludeArea is kept in screen coordinates. It is converted to client coordinates only
    // while the window exists.
    CRect rcExclude(m_rcExcludeArea);
    if (IsLiveWindow(hWnd))
        ScreenToClient(&rcExclude);

    CPalette* pOldPalette = nullptr;
    if ((dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0)
    {
        pOldPalette = dc.SelectPalette(&g_PaintManager->Palette, FALSE);
        dc.RealizePalette();
    }
    {
        // The block ends the buffer's life before shadows and the combined area are painted
        // straight onto dc.
        CExtMemoryDC dcBuffer;
        if (bOffscreen)
            dcBuffer.Init(&dc, &rcClient);
        CDC& d = bOffscreen ? static_cast<CDC&>(dcBuffer) : dc;
        CPalette* pOldBufferPalette = nullptr;
        // The buffer gets the palette only when a real memory DC was made and dc itself uses one.
        if (bOffscreen && pOldPalette != nullptr && dcBuffer.m_bMemDC)
            pOldBufferPalette = d.SelectPalette(&g_PaintManager->Palette, FALSE);
        CFont* pOldFont = d.SelectObject(&g_PaintManager->FontNormal);

        BackgroundDrawRecord_t bk(d, rcClient, this);
        bk.NotifyCmdTarget();
        if ((bk.m_nFlags & BackgroundDrawRecord_t::PAINTED_BACKGROUND) == 0)
        {
            COLORREF clr = g_PaintManager->GetMenuBackgroundColor(this, 0);
            bool bFill = true;
            // A palette with TRACK_PALETTE_INHERIT_BK tries the inherited background under a
            // client clip. Only when that fails does it fill with GetColor(1000).
            if (IsPaletteMode() && (m_dwTrackFlags & TRACK_PALETTE_INHERIT_BK) != 0)
            {
                d.IntersectClipRect(&rcClient);
                if (g_PaintManager->PaintInheritedBackground(true, d, this, 0))
                    bFill = false;
                else
                    clr = g_PaintManager->GetColor(1000);
                d.SelectClipRgn(nullptr);
            }
            if (bFill)
                d.FillSolidRect(&rcClient, clr);
        }
        if ((bk.m_nFlags & BackgroundDrawRecord_t::PAINTED_BORDER) == 0)
            g_PaintManager->PaintMenuBorder(d, rcClient, this, 0);

        // The rects from ItemClipExclusions are cut from the clip before items paint. The clip is
        // reset afterwards, so the buttons drawn later are not cut.
        const int nScrollPosMin = GetScrollPosMin();
        for (const CRect& rc :
             CExtPopupMenuGeometry::ItemClipExclusions(GeometryFrame(), GeometryAreas(), rcWnd, nScrollPosMin))
            d.ExcludeClipRect(&rc);
        PaintItems(d);

        // The cursor falls back to (0,0) when it cannot be read, and hot states are then judged at
        // that point.
        POINT ptCursor = {0, 0};
        if (!IsLiveWindow(hWnd) || !::GetCursorPos(&ptCursor) || !::ScreenToClient(hWnd, &ptCursor))
            ptCursor = POINT{0, 0};
        d.SelectClipRgn(nullptr);
        if ((m_nMenuState & MENU_COLLAPSED) != 0)
        {
            CRect rc;
            ItemGetRect(IDX_EXPAND, rc, false);
            const bool bHot = rc.PtInRect(ptCursor) != FALSE;
            g_PaintManager->PaintMenuExpandButton(d, rc, bHot, bHot, this, 0);
        }
        if (IsTearOffCaption())
        {
            CRect rc;
            ItemGetRect(IDX_TEAR_OFF, rc, false);
            const bool bHot = rc.PtInRect(ptCursor) && !IsNoHookTracking();
            g_PaintManager->PaintMenuTearOffButton(d, rc, bHot, bHot, this, 0);
        }
        if ((m_nMenuState & MENU_SCROLLING) != 0)
        {
            const auto paintScrollButton = [&](int nIndex, LPCTSTR lpszGlyph, bool bStepping)
            {
                CRect rc;
                ItemGetRect(nIndex, rc, true);
                const bool bPushed = rc.PtInRect(ptCursor) || bStepping;
                CExtPaintManager::PushButtonParams pbp(
                    this, true, rc, lpszGlyph, nullptr, true, false, bPushed, false, true, true, false, false,
                    CExtPaintManager::PushButtonParams::AlignCenter | CExtPaintManager::PushButtonParams::AlignVCenter,
                    static_cast<HFONT>(g_PaintManager->FontMarlett.GetSafeHandle()), false, 0, false);
                g_PaintManager->PaintPushButton(d, pbp);
            };
            // The up button shows unless the offset is at 0. The down button shows unless the
            // offset is at GetScrollPosMin. At offset 0 only the down button shows. A button is
            // drawn pushed while the cursor is over it or scrolling runs its way.
            if (m_nDyScrollOffset != 0)
                paintScrollButton(IDX_SCROLL_TOP, "t", m_nScrollingDirection > 0);
            if (m_nDyScrollOffset != nScrollPosMin)
                paintScrollButton(IDX_SCROLL_BOTTOM, "u", m_nScrollingDirection < 0);
        }
        // The left area lies inside the border at the left edge and is painted by the command
        // target only, with no theme fallback.
        if (m_nLeftAreaWidth > 0)
        {
            const CRect rcLeft(rcClient.left + b, rcClient.top + b, rcClient.left + b + m_nLeftAreaWidth,
                               rcClient.bottom - b);
            LeftAreaDrawRecord_t left(d, &rcLeft, this);
            left.NotifyCmdTarget();
        }
        // The joining area and the custom content callback are painted into the buffer here, and
        // again onto dc after the shadows.
        if (m_bCombineWithEA)
        {
            d.SelectClipRgn(nullptr);
            g_PaintManager->PaintMenuCombinedArea(d, rcExclude, rcClient, m_nCombineAlign, this, 0);
            d.SelectClipRgn(nullptr);
            if (m_pCbPaintCombinedContent != nullptr)
                m_pCbPaintCombinedContent(m_pCbPaintCombinedCookie, d, *this, m_rcExcludeArea, m_nCombineAlign);
        }
        d.SelectObject(pOldFont);
        if (pOldBufferPalette != nullptr)
            d.SelectPalette(pOldBufferPalette, FALSE);
    }

    // Shadows are painted only when enabled, after the animation finished, with a nonzero size and
    // a live window.
    if (IsShadowEnabled() && m_animation.Finished && s > 0 && IsLiveWindow(hWnd))
    {
        dc.SelectClipRgn(nullptr);
        // a bar torn off a menu and floating over the shadows is composed
        // into them, at the place its frame is about to take when known
        HWND hWndUnder = nullptr;
        const RECT* prcUnder = nullptr;
        if (const TEAROFFNOTIFICATON* pTearOff = TEAROFFNOTIFICATON::g_pActive;
            pTearOff != nullptr && (pTearOff->m_nState & TEAROFFNOTIFICATON::STATE_HOOKED_HIDDEN) == 0 &&
            IsLiveWindow(pTearOff->m_hWndSubstituteBar) && ::IsWindowVisible(pTearOff->m_hWndSubstituteBar))
        {
            hWndUnder = pTearOff->m_hWndSubstituteBar;
            if (!pTearOff->m_rcCustomFloatPos.IsRectEmpty())
                prcUnder = &pTearOff->m_rcCustomFloatPos;
        }
        CRect rcClientScreen(rcClient);
        ClientToScreen(&rcClientScreen);
        // Only a combined root gets the combined shadow. It paints around the exclude area with
        // the client cut out, and its rects are passed to the main shadow. Sub-menus and
        // non-combined menus pass empty rects.
        const bool bCombinedRoot = m_bCombineWithEA && m_pWndParentMenu == nullptr;
        if (bCombinedRoot)
        {
            dc.ExcludeClipRect(&rcClient);
            m_shadowCombined.Paint(dc, rcExclude, m_rcExcludeArea, rcClientScreen, s, 75, 100, true, true, hWnd,
                                   hWndUnder, prcUnder);
            dc.SelectClipRgn(nullptr);
        }
        // The exclude area is cut out so the main shadow does not cover the joining area.
        if (m_bCombineWithEA)
            dc.ExcludeClipRect(&rcExclude);
        const CRect rcNone(0, 0, 0, 0);
        m_shadow.Paint(dc, rcClient, bCombinedRoot ? rcClientScreen : rcNone, bCombinedRoot ? m_rcExcludeArea : rcNone,
                       s, 75, 100, true, true, hWnd, hWndUnder, prcUnder);
    }
    // The joining area is painted last, through its own memory DC, so it lies over any shadow.
    if (m_bCombineWithEA)
    {
        dc.SelectClipRgn(nullptr);
        CExtMemoryDC dcArea(&dc, &rcExclude);
        g_PaintManager->PaintMenuCombinedArea(dcArea, rcExclude, rcClient, m_nCombineAlign, this, 0);
        if (m_pCbPaintCombinedContent != nullptr)
            m_pCbPaintCombinedContent(m_pCbPaintCombinedCookie, dcArea, *this, m_rcExcludeArea, m_nCombineAlign);
    }
    if (pOldPalette != nullptr)
        dc.SelectPalette(pOldPalette, FALSE);
}

void CExtPopupMenuWnd::PaintAnimationFrame(CDC& dc)
{
    // One palette for the whole frame, the Expand strips included.
    CPalette* pOldPalette = nullptr;
    if ((dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0)
    {
        pOldPalette = dc.SelectPalette(&g_PaintManager->Palette, FALSE);
        dc.RealizePalette();
    }
    // The kind frame is always painted. The Expand strips are drawn over it only while a finished
    // bitmap exists.
    PaintAnimationKindFrame(dc, m_nCombineAlign);
    if (m_animation.Kind == CExtPopupAnimation::AnimationExpand && m_bmpFinished.GetSafeHandle() != nullptr)
        PaintExpandFrame(dc);
    if (pOldPalette != nullptr)
        dc.SelectPalette(pOldPalette, FALSE);
}

// This cuts the finished bitmap into one strip per visible item. Rarely used strips are scaled to
// Percent while the others keep their height. Strips 20, 20 (rarely used), 20 at 50% land at 0-20,
// 20-30 and 30-50.
void CExtPopupMenuWnd::PaintExpandFrame(CDC& dc)
{
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height(), p = m_animation.Percent;
    CExtBitmapDC dcFinished(dc, m_bmpFinished.GetSafeHandle());
    if (!dcFinished.IsReady())
        return;
    // With no visible items, the whole bitmap is stretched to Percent of the height.
    visible_items_t items;
    GetVisibleItems(dcFinished.GetSafeHdc(), items);
    const INT_PTR nCount = items.GetSize();
    if (nCount == 0)
    {
        dc.StretchBlt(rc.left, rc.top, w, h * p / 100, &dcFinished, 0, 0, w, h, SRCCOPY);
        return;
    }
    // the rarely used items grow in while the others keep their height
    std::vector<ExpandEffectRects_t> strips(static_cast<size_t>(nCount));
    int yTarget = rc.top;
    for (INT_PTR i = 0; i < nCount; ++i)
    {
        ExpandEffectRects_t& strip = strips[static_cast<size_t>(i)];
        // The first strip starts at the client top and the last ends at the client bottom, so the
        // borders travel with the edge strips.
        const int nTop = i == 0 ? rc.top : items[i].m_rcSlot.top;
        const int nBottom = i == nCount - 1 ? rc.bottom : items[i + 1].m_rcSlot.top;
        strip.m_rcSource.SetRect(rc.left, nTop, rc.right, nBottom);
        int nHeight = strip.m_rcSource.Height();
        if ((items[i].m_nFlags & VisibleItemDefinition_t::RARELY) != 0)
            nHeight = nHeight * p / 100;
        strip.m_rcTarget.SetRect(rc.left, yTarget, rc.right, yTarget + nHeight);
        yTarget += nHeight;
    }
    // The alignment is read from the root of the chain, while the combined flag is this menu's
    // own.
    const CExtPopupMenuWnd* pRoot = this;
    while (pRoot->m_pWndParentMenu != nullptr)
        pRoot = pRoot->m_pWndParentMenu;
    // nGrowth is negative while rarely used strips are still short. In the example, 50 - 60 = -10.
    const int nGrowth = yTarget - rc.bottom;
    // Shifting by -nGrowth moves the strips down to keep the bottom edge fixed.
    if (m_bCombineWithEA && pRoot->m_nCombineAlign == CExtPopupMenuPlacement::CombineAbove && nGrowth != 0)
    {
        // a menu above its button grows upwards
        for (ExpandEffectRects_t& strip : strips)
            strip.m_rcTarget.OffsetRect(0, -nGrowth);
    }
    // Zero-height strips, such as rarely used items at 0%, are skipped.
    for (const ExpandEffectRects_t& strip : strips)
        if (!strip.m_rcTarget.IsRectEmpty())
            dc.BitBlt(strip.m_rcTarget.left, strip.m_rcTarget.top, strip.m_rcTarget.Width(), strip.m_rcTarget.Height(),
                      &dcFinished, strip.m_rcSource.left - rc.left, strip.m_rcSource.top - rc.top, SRCCOPY);
}

// This paints list items in visible order. Items are offered to the command target only under hook
// tracking with an owner-drawn top menu. The rarely used flags reach the theme only when
// g_bHighlightRarelyUsed is set.
void CExtPopupMenuWnd::PaintItems(CDC& dc)
{
    if (IsPaletteMode())
    {
        PaintItemsPalette(dc);
        return;
    }
    visible_items_t list;
    GetVisibleItems(dc.GetSafeHdc(), list);
    const bool bOffer = !IsNoHookTracking() && IsTopMenuOwnerDrawn(*this);
    bool bPrevToolButton = false;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
    {
        const VisibleItemDefinition_t& vi = list[i];
        MENUITEMDATA& mi = m_items[vi.m_nIndex];
        const BYTE nRarely = g_bHighlightRarelyUsed ? vi.m_nFlags : 0;
        if ((vi.m_nFlags & VisibleItemDefinition_t::SEPARATOR) != 0)
        {
            // A separator following a tool button is drawn as a tool-bar separator. Any other
            // separator is drawn as a menu separator.
            if (bPrevToolButton)
                g_PaintManager->PaintSeparator(dc, vi.m_rcSlot, false, true, this, 0);
            else
                g_PaintManager->PaintMenuSeparator(dc, vi.m_rcSlot, mi.m_nIconAreaWidth,
                                                   (nRarely & VisibleItemDefinition_t::RARELY) != 0, this, 0);
            bPrevToolButton = mi.IsToolButton();
            continue;
        }
        bPrevToolButton = mi.IsToolButton();
        BYTE nFlags = bOffer ? ItemDrawRecord_t::OFFER_TO_TARGET : 0;
        if ((vi.m_nFlags & VisibleItemDefinition_t::SUB_MENU) != 0)
            nFlags |= ItemDrawRecord_t::SUB_MENU;
        if ((nRarely & VisibleItemDefinition_t::RARELY) != 0)
            nFlags |= ItemDrawRecord_t::RARELY;
        if ((nRarely & VisibleItemDefinition_t::RARELY_PREV) != 0)
            nFlags |= ItemDrawRecord_t::RARELY_PREV;
        if ((nRarely & VisibleItemDefinition_t::RARELY_NEXT) != 0)
            nFlags |= ItemDrawRecord_t::RARELY_NEXT;
        ItemDrawRecord_t record(dc, &vi.m_rcItem, &vi.m_rcSlot, &mi, this, nFlags);
        // The theme paints the item when it was not offered or when the target declined it.
        if (!bOffer || !record.NotifyCmdTarget())
            record.PaintWithTheme(false, false, false, false, false);
    }
}

void CExtPopupMenuWnd::PaintItemsPalette(CDC& dc)
{
    visible_items_t list;
    GetVisibleItems(dc.GetSafeHdc(), list);
    // Unlike the list path, palette items are offered whenever the top menu is owner-drawn, under
    // no-hook tracking too. The rarely used flags are never passed.
    const bool bOffer = IsTopMenuOwnerDrawn(*this);
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
    {
        const VisibleItemDefinition_t& vi = list[i];
        MENUITEMDATA& mi = m_items[vi.m_nIndex];
        if ((vi.m_nFlags & VisibleItemDefinition_t::SEPARATOR) != 0)
        {
            g_PaintManager->PaintSeparator(dc, vi.m_rcSlot, false, true, this, 0);
            continue;
        }
        BYTE nFlags = bOffer ? ItemDrawRecord_t::OFFER_TO_TARGET : 0;
        if ((vi.m_nFlags & VisibleItemDefinition_t::SUB_MENU) != 0)
            nFlags |= ItemDrawRecord_t::SUB_MENU;
        ItemDrawRecord_t record(dc, &vi.m_rcItem, &vi.m_rcSlot, &mi, this, nFlags);
        if (bOffer && record.NotifyCmdTarget())
            continue;
        bool bNoIcon = false, bNoText = false;
        PalettePartsLeftOut(mi, bNoIcon, bNoText);
        record.PaintWithTheme(bNoIcon, bNoText, false, false, false);
    }
}

// This is a combined-content callback. The cookie is the index of the parent item that opened the
// sub-menu. It repaints that item inside the sub-menu's exclude area, and it returns without
// painting on an empty area, a window of another class, no parent or an index out of range.
void CExtPopupMenuWnd::PaintParentItem(LPVOID pCookie, CDC& dc, const CWnd& wndPopup, const CRect& rcExcludeArea, int)
{
    if (rcExcludeArea.IsRectEmpty())
        return;
    if (!wndPopup.IsKindOf(RUNTIME_CLASS(CExtPopupMenuWnd)))
        return;
    CExtPopupMenuWnd* pSub = const_cast<CExtPopupMenuWnd*>(static_cast<const CExtPopupMenuWnd*>(&wndPopup));
    CExtPopupMenuWnd* pParent = pSub->m_pWndParentMenu;
    const int nIndex = static_cast<int>(reinterpret_cast<INT_PTR>(pCookie));
    if (pParent == nullptr || nIndex < 0 || nIndex >= pParent->ItemGetCount())
        return;
    MENUITEMDATA& mi = pParent->m_items[nIndex];
    CRect rcItem;
    pParent->ItemGetRect(nIndex, rcItem, true);
    CPoint ptOrigin(rcExcludeArea.TopLeft());
    pSub->ScreenToClient(&ptOrigin);
    // The parent item's rect is moved so that its top-left meets the exclude area's top-left in
    // the sub-menu's client coordinates.
    rcItem.OffsetRect(ptOrigin - rcItem.TopLeft());
    CRect rcSubClient;
    pSub->GetClientRect(&rcSubClient);
    // The sub-menu's client is cut out so only the joining area receives the item.
    dc.ExcludeClipRect(&rcSubClient);
    BYTE nFlags = IsTopMenuOwnerDrawn(*pSub) ? ItemDrawRecord_t::OFFER_TO_TARGET : 0;
    if (mi.IsPopup())
        nFlags |= ItemDrawRecord_t::SUB_MENU;
    // The record names the sub-menu, so owner-draw messages go to the sub-menu's command target.
    ItemDrawRecord_t record(dc, &rcItem, &rcItem, &mi, pSub, nFlags);
    if ((nFlags & ItemDrawRecord_t::OFFER_TO_TARGET) == 0 || !record.NotifyCmdTarget())
    {
        bool bNoIcon = false, bNoText = false;
        if (pParent->IsPaletteMode())
            PalettePartsLeftOut(mi, bNoIcon, bNoText);
        record.PaintWithTheme(bNoIcon, bNoText, false, false, false);
    }
    // The clip is reset so later painting on dc is not limited by the cut.
    dc.SelectClipRgn(nullptr);
}
