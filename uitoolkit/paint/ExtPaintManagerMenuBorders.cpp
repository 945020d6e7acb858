// Popup-menu borders and the area where a menu joins the button that opened
// it, status-bar borders and pane frames, and the metrics that shape docked
// bars, tool-bar rows and shadows.
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

namespace
{

// Null counts as not a menu bar. Only a CExtMenuControlBar or a class derived from it matches, and
// the row gap, the combined area and the row background each treat such a bar differently.
bool IsMenuBar(CExtToolControlBar* pBar)
{
    return pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar));
}

// A rectangle moved out by n pixels on the menu's open edge (1 bottom, 2
// top, 3 left, 4 right).
void ExtendOnEdge(CRect& rc, int nEdge, int n)
{
    // Any other edge value, such as 0 or 5, leaves the rectangle as it was, so a menu with no open
    // edge gets no extension.
    switch (nEdge)
    {
    case 1: rc.bottom += n; break;
    case 2: rc.top -= n; break;
    case 3: rc.left -= n; break;
    case 4: rc.right += n; break;
    }
}

// One ring of one-pixel lines, without the line on the open edge.
void PaintRingOpenOnEdge(CDC& dc, const CRect& rc, int nEdge, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The right and bottom lines start one past the edge with a width or height of -1, so they
    // land on the last column and row inside rc. The top and left lines stop one pixel short, so
    // the corners take the bottom-right colour. Example: on (10, 8)-(50, 30) with edge 2 there is
    // no top line, the left line is column 10 for rows 8 to 28, and the right line is column 49
    // for rows 8 to 29.
    const int w = rc.Width(), h = rc.Height();
    if (nEdge != 2)
        dc.FillSolidRect(rc.left, rc.top, w - 1, 1, clrTopLeft);
    if (nEdge != 3)
        dc.FillSolidRect(rc.left, rc.top, 1, h - 1, clrTopLeft);
    if (nEdge != 4)
        dc.FillSolidRect(rc.left + w, rc.top, -1, h, clrBottomRight);
    if (nEdge != 1)
        dc.FillSolidRect(rc.left, rc.top + h, w, -1, clrBottomRight);
}

// The framework's control-bar borders in the theme's colours: the outer
// lines in clrOuter, the inner ones of a 3D border in clrInner. The
// rectangle has its origin at the window's top-left.
void PaintControlBarBorders(CDC& dc, DWORD dwStyle, const CRect& rcGiven, COLORREF clrInner, COLORREF clrOuter)
{
    // With no border bit set nothing is drawn, not even the inner lines of a 3D border.
    if ((dwStyle & CBRS_BORDER_ANY) == 0)
        return;
    CRect rc(rcGiven);
    // A 3D border pulls the right and bottom in by one, so the outer line sits inside the inner
    // one. On a window 100 wide the outer right line is column 98 and the inner one is column 99.
    if ((dwStyle & CBRS_BORDER_3D) != 0)
    {
        --rc.right;
        --rc.bottom;
    }
    // The side lines start below the top border and stop above the bottom border, cyBorder2 pixels
    // on each side that has that border.
    if ((dwStyle & CBRS_BORDER_TOP) != 0)
        rc.top += afxData.cyBorder2;
    if ((dwStyle & CBRS_BORDER_BOTTOM) != 0)
        rc.bottom -= afxData.cyBorder2;
    if ((dwStyle & CBRS_BORDER_LEFT) != 0)
        dc.FillSolidRect(0, rc.top, 1, rc.Height(), clrOuter);
    // The top and bottom lines run from column 0 to the given right edge, so rcGiven's left side
    // is not used.
    if ((dwStyle & CBRS_BORDER_TOP) != 0)
        dc.FillSolidRect(0, 0, rcGiven.right, 1, clrOuter);
    if ((dwStyle & CBRS_BORDER_RIGHT) != 0)
        dc.FillSolidRect(rc.right, rc.top, -1, rc.Height(), clrOuter);
    if ((dwStyle & CBRS_BORDER_BOTTOM) != 0)
        dc.FillSolidRect(0, rc.bottom, rcGiven.right, -1, clrOuter);
    // Flat borders stop here. 3D borders add a line beside each outer one: column 1 and row 1 on
    // the left and top, and the last column and row on the right and bottom.
    if ((dwStyle & CBRS_BORDER_3D) == 0)
        return;
    if ((dwStyle & CBRS_BORDER_LEFT) != 0)
        dc.FillSolidRect(1, rc.top, 1, rc.Height(), clrInner);
    if ((dwStyle & CBRS_BORDER_TOP) != 0)
        dc.FillSolidRect(0, 1, rcGiven.right, 1, clrInner);
    if ((dwStyle & CBRS_BORDER_RIGHT) != 0)
        dc.FillSolidRect(rcGiven.right, rc.top, -1, rc.Height(), clrInner);
    if ((dwStyle & CBRS_BORDER_BOTTOM) != 0)
        dc.FillSolidRect(0, rcGiven.bottom, rcGiven.right, -1, clrInner);
}

} // namespace

// ---- metrics ----

COLORREF CExtPaintManager::GetShadowColor()
{
    // All bits are set here, a value no RGB() produces because RGB leaves the top byte zero.
    return static_cast<COLORREF>(-1);
}

COLORREF CExtPaintManagerOffice2003::GetShadowColor()
{
    COLORREF clrBase = 0;
    // Only a Luna scheme whose base colours can be read gets a colour, which AdjustColorHls shifts
    // from that base. Any other case returns the same all-bits value as the classic theme.
    if (!IsLunaSchemeUsed() || !GetLunaBaseColors(&clrBase, nullptr))
        return static_cast<COLORREF>(-1);
    return AdjustColorHls(clrBase, 0, -0.6, 0.5);
}

void CExtPaintManager::AdjustBarClientRect(CExtControlBar* pBar, RECT* pRect)
{
    if (pBar == nullptr || pRect == nullptr)
        return;
    // Each side moves in by 1 across the bar and by 3 along it. For example, a horizontally docked
    // (0, 0)-(100, 30) becomes (3, 1)-(97, 29).
    if (pBar->IsDockedVertically())
        ::InflateRect(pRect, -1, -3);
    else
        ::InflateRect(pRect, -3, -1);
}

void CExtPaintManagerOffice2003::AdjustBarClientRect(CExtControlBar* pBar, RECT* pRect)
{
    // Above 8 bits per pixel the rectangle is left whole. At 8 or fewer it takes the XP adjustment
    // and then gets 2 pixels back at each end along the bar.
    if (pBar == nullptr || pRect == nullptr || GetScreenBitsPerPixel() > 8)
        return;
    CExtPaintManagerXP::AdjustBarClientRect(pBar, pRect);
    if (pBar->IsDockedVertically())
        ::InflateRect(pRect, 0, 2);
    else
        ::InflateRect(pRect, 2, 0);
}

int CExtPaintManager::GetToolBarRowGap(CExtToolControlBar* pBar)
{
    // Menu bars stack their rows with no gap. Every other bar, a null one included, gets 6.
    return IsMenuBar(pBar) ? 0 : 6;
}

int CExtPaintManagerOffice2003::GetToolBarRowGap(CExtToolControlBar* pBar)
{
    // A floating bar without the expand button, on a screen above 8 bits per pixel, has no gap.
    // Any other bar follows the XP rule.
    if (pBar != nullptr && pBar->IsFloating() &&
        (pBar->m_nToolBarOptions & CExtToolControlBar::TbOptXpExpandButton) == 0 && GetScreenBitsPerPixel() > 8)
        return 0;
    return CExtPaintManagerXP::GetToolBarRowGap(pBar);
}

bool CExtPaintManager::HasToolBarRowBackground(CExtToolControlBar*)
{
    return false;
}

bool CExtPaintManagerOffice2003::HasToolBarRowBackground(CExtToolControlBar* pBar)
{
    // The row background needs all of these: a bar without the expand button, a dock bar, a bar
    // that is neither a menu bar nor a panel bar, a floating bar, and more than 8 bits per pixel.
    if (pBar == nullptr || (pBar->m_nToolBarOptions & CExtToolControlBar::TbOptXpExpandButton) != 0 ||
        pBar->m_pDockBar == nullptr || IsMenuBar(pBar) || pBar->IsKindOf(RUNTIME_CLASS(CExtPanelControlBar)) ||
        !pBar->IsFloating() || GetScreenBitsPerPixel() <= 8)
        return false;
    // Once those hold, the background is drawn when the bar has a dock site and is not hosted in a
    // dialog, or when the undocked gradient option is set.
    return (pBar->m_pDockSite != nullptr && !pBar->IsDialogHosted()) ||
           (pBar->m_nToolBarOptions & CExtToolControlBar::TbOptGradientUndocked) != 0;
}

int CExtPaintManager::GetTipShadowSize()
{
    return 3;
}

int CExtPaintManager::GetPopupShadowSize()
{
    return 4;
}

// ---- menu borders ----

void CExtPaintManager::PaintMenuBorder(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    CRect r(rc);
    if (r.IsRectEmpty())
        return;
    // Four one-pixel frames are drawn from the outside in: face over dark shadow, then highlight
    // over shadow, then two rings all in the face colour.
    const COLORREF clrFace = GetColor(TC_FACE_NORMAL, pHelperSrc, lParam);
    dc.Draw3dRect(&r, clrFace, GetColor(TC_DKSHADOW_NORMAL, pHelperSrc, lParam));
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, GetColor(TC_HILIGHT_NORMAL, pHelperSrc, lParam), GetColor(TC_SHADOW_NORMAL, pHelperSrc, lParam));
    for (int i = 0; i < 2; ++i)
    {
        r.DeflateRect(1, 1);
        dc.Draw3dRect(&r, clrFace, clrFace);
    }
}

void CExtPaintManagerXP::PaintMenuBorder(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    const CRect r(rc);
    if (r.IsRectEmpty())
        return;
    // The XP form is a single frame in the gripper colour, and nothing inside it is painted.
    const COLORREF clr = GetColor(TC_XP_GRIPPER, pHelperSrc, lParam);
    dc.Draw3dRect(&r, clr, clr);
}

void CExtPaintManager::PaintMenuCombinedArea(CDC& dc, const RECT& rcOuter, const RECT& rcInner, int nEdge,
                                             CObject* pPopup, LPARAM lParam)
{
    CRect rcArea(rcOuter);
    if (rcArea.IsRectEmpty())
        return;
    // Dropping any clip first means the gap excluded below is the only clip, so no clip set by the
    // caller limits the join.
    dc.SelectClipRgn(nullptr);
    // e is one less than the border size. The fill reaches e past the open edge and the rings
    // reach 2e. With a border of 2 and edge 2 on (10, 10)-(50, 30), the fill starts at row 9 and
    // the side lines start at row 8, with no top line.
    const int e = GetMenuBorderSize() - 1;
    ExtendOnEdge(rcArea, nEdge, e);
    dc.FillSolidRect(&rcArea, GetColor(TC_FACE_NORMAL, pPopup, lParam));
    ExtendOnEdge(rcArea, nEdge, e);
    // Without an open edge the gap keeps the inner rectangle's size.
    CRect rcGap(rcInner);
    // The gap narrows by e across the open edge, so the ring pixels just beside the crossing stay
    // drawn.
    if (nEdge == 1 || nEdge == 2)
        rcGap.DeflateRect(e, 0);
    else if (nEdge == 3 || nEdge == 4)
        rcGap.DeflateRect(0, e);
    // The fill was drawn before this exclusion, so the gap keeps the face colour while both rings
    // skip it.
    dc.ExcludeClipRect(&rcGap);
    // The outer ring is face at top-left and shadow at bottom-right. The inner ring, one pixel in,
    // is highlight and dark shadow.
    PaintRingOpenOnEdge(dc, rcArea, nEdge, GetColor(TC_FACE_NORMAL, pPopup, lParam),
                        GetColor(TC_SHADOW_NORMAL, pPopup, lParam));
    rcArea.DeflateRect(1, 1);
    PaintRingOpenOnEdge(dc, rcArea, nEdge, GetColor(TC_HILIGHT_NORMAL, pPopup, lParam),
                        GetColor(TC_DKSHADOW_NORMAL, pPopup, lParam));
    dc.SelectClipRgn(nullptr);
}

void CExtPaintManagerXP::PaintMenuCombinedArea(CDC& dc, const RECT& rcOuter, const RECT& rcInner, int nEdge,
                                               CObject* pPopup, LPARAM lParam)
{
    const CRect rcArea(rcOuter);
    if (rcArea.IsRectEmpty())
        return;
    // The fill is drawn before the gap is cut from the clip, so only the frame misses the gap.
    dc.FillSolidRect(&rcArea, GetColor(TC_XP_FACE, pPopup, lParam));
    CRect rcFrame(rcArea);
    // The frame reaches one pixel past the open edge. With edge 2 and an inner rectangle of (15,
    // 0)-(40, 12), the gap is (16, 1)-(39, 11), so row 9 is gripper at column 12 but untouched at
    // column 20.
    ExtendOnEdge(rcFrame, nEdge, 1);
    CRect rcGap(rcInner);
    rcGap.DeflateRect(1, 1);
    dc.ExcludeClipRect(&rcGap);
    const COLORREF clr = GetColor(TC_XP_GRIPPER, pPopup, lParam);
    dc.Draw3dRect(&rcFrame, clr, clr);
    dc.SelectClipRgn(nullptr);
}

namespace
{

// The tool bar a popup menu is joined to: a popup opened from a bar button
// carries the bar as its combined-area cookie.
CExtToolControlBar* CombinedToolBar(CExtPopupMenuWnd* pPopup)
{
    // A null popup, a missing cookie, or a cookie that is not a tool bar all give null.
    if (pPopup == nullptr)
        return nullptr;
    CObject* pCookie = static_cast<CObject*>(pPopup->GetCombinedCookie());
    if (pCookie == nullptr || !pCookie->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)))
        return nullptr;
    return static_cast<CExtToolControlBar*>(pCookie);
}

// A chevron's pressed look reaches into the menu's corner beside it; the
// rest of the join is the chevron's own picture.
void PaintExpandButtonCorner(CExtPaintManagerOffice2003& pm, CDC& dc, const CRect& r, int nEdge, CObject* pPopup,
                             LPARAM lParam)
{
    // Under a Luna scheme this corner paints nothing.
    if (pm.IsLunaSchemeUsed())
        return;
    SIZE sizeExtra;
    // The block size comes from the button's extra space. With 4 x 4 and edge 1 on (10, 10)-(50,
    // 30), the block covers (44, 25)-(50, 29), which is 24 pixels.
    pm.GetToolBarButtonExtraSpace(&sizeExtra);
    const int cx = sizeExtra.cx, cy = sizeExtra.cy;
    const COLORREF clr = pm.GetColor(CExtColorTable::TC_2003_CHEVRON_PRESSED_LIGHT, pPopup, lParam);
    switch (nEdge)
    {
    case 1: dc.FillSolidRect(r.right - cx - 2, r.bottom - cy - 1, cx + 2, cy, clr); break;
    case 2:
        // Edge 2 gets two blocks: one just below the top and one just above the bottom.
        dc.FillSolidRect(r.right - cx - 2, r.top + 1, cx + 2, cy, clr);
        dc.FillSolidRect(r.right - cx, r.bottom - cy - 1, cx, cy, clr);
        break;
    case 3: dc.FillSolidRect(r.right - cx, r.bottom - cy - 1, cx, cy, clr); break;
    case 4: dc.FillSolidRect(r.right - cx - 2, r.bottom - cy, cx + 1, cy, clr); break;
    }
}

} // namespace

// A menu opened by a button shows the button's light face where the two
// join, with a gap in the frame where the button's inside crosses it; a
// sub-menu not opened from such a button only borrows the menu's face.
void CExtPaintManagerOffice2003::PaintMenuCombinedArea(CDC& dc, const RECT& rcOuter, const RECT& rcInner, int nEdge,
                                                       CObject* pPopup, LPARAM lParam)
{
    const CRect rcArea(rcOuter);
    if (rcArea.IsRectEmpty())
        return;
    CExtPopupMenuWnd* pMenu = pPopup != nullptr && pPopup->IsKindOf(RUNTIME_CLASS(CExtPopupMenuWnd))
                                  ? static_cast<CExtPopupMenuWnd*>(pPopup)
                                  : nullptr;
    // At 8 bits per pixel or fewer the bar is not looked up, so neither the XP form nor the
    // chevron corner can be chosen.
    CExtToolControlBar* pBar = GetScreenBitsPerPixel() > 8 ? CombinedToolBar(pMenu) : nullptr;
    CExtBarButton* pTracked = pBar != nullptr ? pBar->GetButton(pBar->GetMenuTrackingButton()) : nullptr;
    if (pBar != nullptr)
    {
        // A bar with no dock site, or one hosted in a dialog, falls back to the whole XP join
        // unless the undocked gradient option is set.
        const bool bLooseBar = pBar->m_pDockSite == nullptr || pBar->IsDialogHosted();
        if (bLooseBar && (pBar->m_nToolBarOptions & CExtToolControlBar::TbOptGradientUndocked) == 0)
        {
            CExtPaintManagerXP::PaintMenuCombinedArea(dc, rcOuter, rcInner, nEdge, pPopup, lParam);
            return;
        }
        // A chevron's menu, unless the bar is a menu bar, gets only the corner block and no frame.
        if (pTracked != nullptr && pTracked->IsKindOf(RUNTIME_CLASS(CExtBarContentExpandButton)) && !IsMenuBar(pBar))
        {
            PaintExpandButtonCorner(*this, dc, rcArea, nEdge, pPopup, lParam);
            return;
        }
    }
    CRect rcFrame(rcArea);
    ExtendOnEdge(rcFrame, nEdge, 1);
    CRect rcGap(rcInner);
    rcGap.DeflateRect(1, 1);
    const bool bFromIconButton =
        pTracked != nullptr && pTracked->GetCmdIcon() != nullptr && !pTracked->GetCmdIcon()->IsEmpty();
    const bool bSubMenu = pMenu != nullptr && pMenu->IsSubMenuOfPopupMenu();
    // A menu bar, a button with an icon, or any popup that is not a sub-menu (null and non-menu
    // objects included) takes this path. Here the fill comes after the exclusion, so the gap keeps
    // whatever was there before.
    if (IsMenuBar(pBar) || bFromIconButton || !bSubMenu)
    {
        dc.ExcludeClipRect(&rcGap);
        dc.FillSolidRect(&rcFrame, GetColor(TC_XP_LIGHT_FACE, pPopup, lParam));
        const COLORREF clr = GetColor(TC_XP_GRIPPER, pPopup, lParam);
        dc.Draw3dRect(&rcFrame, clr, clr);
    }
    else
    {
        // A sub-menu's frame steps back on its open side. On the right the frame ends at column 48
        // for an outer right of 50; on the left the +1 cancels the extension.
        if (nEdge == 4)
        {
            rcFrame.right -= 2;
            rcGap.right -= 2;
        }
        else if (nEdge == 3)
        {
            rcFrame.left += 1;
            rcGap.left += 1;
        }
        dc.ExcludeClipRect(&rcGap);
        dc.FillSolidRect(&rcFrame, GetColor(TC_XP_FACE, pPopup, lParam));
        // The clip is removed before the frame is drawn, so the frame has no gap.
        dc.SelectClipRgn(nullptr);
        const COLORREF clr = GetColor(TC_XP_GRIPPER, pPopup, lParam);
        dc.Draw3dRect(&rcFrame, clr, clr);
    }
    dc.SelectClipRgn(nullptr);
}

// ---- status bars ----

void CExtPaintManager::PaintStatusBarItem(CDC& dc, StatusBarItemParams& params)
{
    // Frames and border lines are drawn with fills that turn a negative
    // extent round: an empty rectangle would get lines outside it.
    if (params.Rect.IsRectEmpty())
        return;
    // A pane gets a sunken frame: shadow at top-left and highlight at bottom-right.
    if (params.Kind == StatusBarItemParams::KindPane)
    {
        dc.Draw3dRect(&params.Rect, GetColor(TC_SHADOW_NORMAL, params.Owner, params.LParam),
                      GetColor(TC_HILIGHT_NORMAL, params.Owner, params.LParam));
        return;
    }
    const COLORREF clrFace = GetColor(TC_FACE_NORMAL, params.Owner, params.LParam);
    // Bar borders use the face colour for the inner and outer lines alike.
    PaintControlBarBorders(dc, params.Style, params.Rect, clrFace, clrFace);
}

void CExtPaintManagerXP::PaintStatusBarItem(CDC& dc, StatusBarItemParams& params)
{
    if (params.Rect.IsRectEmpty())
        return;
    if (params.Kind != StatusBarItemParams::KindPane)
    {
        CExtPaintManager::PaintStatusBarItem(dc, params);
        return;
    }
    // The XP pane frame is one colour, looked up in the theme's table by its system-colour index.
    const COLORREF clr = GetColor(COLOR_3DSHADOW, params.Owner, params.LParam);
    dc.Draw3dRect(&params.Rect, clr, clr);
}

void CExtPaintManagerOffice2003::PaintStatusBarItem(CDC& dc, StatusBarItemParams& params)
{
    if (params.Rect.IsRectEmpty())
        return;
    if (params.Kind != StatusBarItemParams::KindPane)
    {
        // Bar borders pass through XP, which passes them to the classic theme.
        CExtPaintManagerXP::PaintStatusBarItem(dc, params);
        return;
    }
    // The Office 2003 pane frame is a single line in the separator colour.
    const COLORREF clr = GetColor(TC_2003_SEPARATOR, params.Owner, params.LParam);
    dc.Draw3dRect(&params.Rect, clr, clr);
}
