// The controls that reach hidden content: the chevron button at the end of
// a tool bar, the expand button at the bottom of a collapsed popup menu,
// the tear-off bar at a menu's top, and the height of the expand area.
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtGlyphBitmap.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>

namespace
{

using PM = CExtPaintManager;
using Glyph = CExtGlyphBitmap;

// The arrow (g1) and chevrons (g2) of a tool-bar expand button, with the
// XP family's one-pixel shift of the chevrons and exchanged vertical places.
void PaintToolBarExpandGlyphs(PM& pm, CDC& dc, CRect r, bool bHorz, bool bBarCompletelyVisible, bool bEnabled,
                              bool bPushed, const Glyph& g1, const Glyph& g2, bool bXp, bool bSwapVert,
                              CObject* pHelperSrc, LPARAM lParam)
{
    SIZE offset = {0, 0};
    pm.GetPushedContentOffset(&offset);
    CPoint pt1 = r.TopLeft(), pt2 = r.TopLeft();
    if (bPushed)
    {
        r.OffsetRect(offset.cx, offset.cy);
        pt1 = r.TopLeft() + CPoint(offset.cx, offset.cy);
        pt2 = pt1;
    }
    // The gap is three times the pushed offset across the bar's length, with at least one: an
    // offset of 0 or 1 gives 3 pixels, and an offset of 2 gives 6.
    const int nGap = 3 * std::max<int>(1, bHorz ? offset.cy : offset.cx);
    const int w = r.Width(), h = r.Height();
    const int nShift = bXp ? 1 : 0;
    // Horizontal: the arrow is centred in width and sits nGap above the bottom, and the chevrons
    // sit nGap below the top. For example, w=11 with a 5-pixel-wide glyph gives x offset 3; XP
    // moves the chevrons one more pixel right.
    if (bHorz)
    {
        pt1.Offset((w - g1.GetSize().cx) / 2, h - g1.GetSize().cy - nGap);
        pt2.Offset((w - g2.GetSize().cx) / 2 + nShift, nGap);
    }
    else
    {
        pt1.Offset(nGap, (h - g1.GetSize().cy) / 2);
        pt2.Offset(w - g2.GetSize().cx - nGap, (h - g2.GetSize().cy) / 2 + nShift);
        if (bSwapVert)
            std::swap(pt1, pt2);
    }
    // Enabled buttons always show the arrow, but show the chevrons only when the bar is not
    // completely visible.
    if (bEnabled)
    {
        const COLORREF colors[2] = {0, pm.GetColor(PM::TC_TEXT_NORMAL, pHelperSrc, lParam)};
        pm.PaintGlyph(dc, pt1.x, pt1.y, g1, colors);
        if (!bBarCompletelyVisible)
            pm.PaintGlyph(dc, pt2.x, pt2.y, g2, colors);
        return;
    }
    const COLORREF shadow[2] = {0, pm.GetColor(COLOR_3DSHADOW, pHelperSrc, lParam)};
    if (!bXp)
    {
        const COLORREF light[2] = {0, pm.GetColor(COLOR_3DHILIGHT, pHelperSrc, lParam)};
        pm.PaintGlyph(dc, pt1.x + 1, pt1.y + 1, g1, light);
    }
    pm.PaintGlyph(dc, pt1.x, pt1.y, g1, shadow);
}

// The whole tool-bar expand button: a flat push button and its glyphs.
void PaintToolBarExpand(PM& pm, CDC& dc, const RECT& rc, bool bHorz, bool bBarCompletelyVisible, bool bEnabled,
                        bool bPushed, bool bHover, bool bTransparentBackground, const Glyph& g1, const Glyph& g2,
                        bool bXp, bool bSwapVert, CObject* pHelperSrc, LPARAM lParam)
{
    CRect r(rc);
    r.NormalizeRect();
    // Painting is skipped when no part of the normalized rectangle is in the DC's clip area.
    if (!dc.RectVisible(&r))
        return;
    PM::PushButtonParams p(&pm, true, r, "", nullptr, true, bHover, bPushed, false, bEnabled, true, false, false, 5,
                           nullptr, false, 0, bTransparentBackground);
    // The button face is painted first so the glyphs land on top of it.
    pm.PaintPushButton(dc, p);
    PaintToolBarExpandGlyphs(pm, dc, r, bHorz, bBarCompletelyVisible, bEnabled, bPushed, g1, g2, bXp, bSwapVert,
                             pHelperSrc, lParam);
}

// The face of a menu expand button: a pushed-looking button while hot,
// else an empty menu row; r is narrowed by one on the left and right.
CRect PaintMenuExpandFace(PM& pm, CDC& dc, const RECT& rc, bool bHover, CObject* pOwner, LPARAM lParam, bool bXp)
{
    CRect r(rc);
    // The one-pixel side margins are part of the returned rectangle as well, so the chevrons are
    // centred in the narrowed area.
    r.DeflateRect(1, 0);
    // Classic hot state: a fill with the first fill brush and a raised frame from the highlight
    // and shadow colours; the returned rectangle is not shifted.
    if (bHover && !bXp)
    {
        dc.FillRect(&r, &pm.FillBrushes[0]);
        dc.Draw3dRect(&r, pm.GetColor(PM::TC_HILIGHT_NORMAL, pOwner, lParam),
                      pm.GetColor(PM::TC_SHADOW_NORMAL, pOwner, lParam));
        return r;
    }
    // XP hot state: a pushed-looking button, with the returned rectangle moved by the pushed
    // content offset so the chevrons move with the face.
    if (bHover)
    {
        PM::PushButtonParams p(pOwner, true, r, "", nullptr, true, false, true, false, false, true, false, false, 5);
        pm.PaintPushButton(dc, p);
        SIZE offset = {0, 0};
        pm.GetPushedContentOffset(&offset);
        r.OffsetRect(offset.cx, offset.cy);
        return r;
    }
    // Not hot under XP, the icon area matches the popup's last item, so the empty row lines up
    // with the items above it. It stays 0 for a non-popup owner, an empty menu, a last item that
    // is a tool button, or the classic look.
    int nIconArea = 0;
    if (bXp && pOwner != nullptr && pOwner->IsKindOf(RUNTIME_CLASS(CExtPopupMenuWnd)))
    {
        const CExtPopupMenuWnd* pPopup = static_cast<CExtPopupMenuWnd*>(pOwner);
        const int nCount = pPopup->ItemGetCount();
        if (nCount > 0 && !pPopup->GetItemAt(nCount - 1).IsToolButton())
            nIconArea = pPopup->GetItemAt(nCount - 1).m_nIconAreaWidth;
    }
    PM::MenuItemParams p(bXp ? pOwner : &pm, r, rc, nIconArea, "", "", nullptr, false, false, false, false, false, true,
                         false, false, false, 0, nullptr);
    pm.PaintMenuItem(dc, p);
    return r;
}

// Centres the vertical chevrons glyph in rc, coloured with the normal text colour.
void PaintMenuExpandChevrons(PM& pm, CDC& dc, const RECT& rc, CObject* pOwner, LPARAM lParam)
{
    const COLORREF colors[2] = {0, pm.GetColor(PM::TC_TEXT_NORMAL, pOwner, lParam)};
    pm.PaintGlyphCentered(dc, rc, Glyph::GlyphExpandChevronsVert, colors);
}

// The XP tear-off band: 33 pixels of lines on every second row.
void PaintXpTearOff(PM& pm, CDC& dc, const RECT& rc, bool bHot, CObject* pOwner, LPARAM lParam)
{
    CRect r(rc);
    // The bottom row of the rectangle is left unpainted.
    r.bottom -= 1;
    dc.FillSolidRect(&r, pm.GetColor(bHot ? PM::TC_FACE_ACTIVE : PM::TC_XP_FACE, pOwner, lParam));
    // The 33-pixel band is centred horizontally: a width of 100 gives left = r.left + 33 and right
    // = r.left + 66.
    CRect band(r.left + (r.Width() - 33) / 2, r.top, 0, r.bottom);
    band.right = band.left + 33;
    if (bHot)
    {
        const COLORREF clrFrame = pm.GetColor(PM::TC_XP_HOT_BORDER, pOwner, lParam);
        dc.Draw3dRect(&r, clrFrame, clrFrame);
    }
    // A hot band shrinks by 2 at the top and bottom so its lines stay clear of the frame;
    // otherwise it shrinks by 1.
    band.DeflateRect(0, bHot ? 2 : 1);
    const COLORREF clrLine = pm.GetColor(bHot ? COLOR_BTNTEXT : COLOR_3DSHADOW, pOwner, lParam);
    // Lines go on band.top and every second row below it; a band 10 rows high gets 5 lines.
    for (int y = band.top; y < band.bottom; y += 2)
        dc.FillSolidRect(band.left, y, 33, 1, clrLine);
}

// The bar of an Office 2003 expand button that gets the gradient bar end:
// an enabled button on a docked, themed tool bar of a true-colour DC.
CExtToolControlBar* GradientExpandBar(PM& pm, CDC& dc, bool bEnabled, CObject* pHelperSrc)
{
    // Each failed check returns null, and the caller then paints the XP button instead.
    if (!bEnabled || pHelperSrc == nullptr || !pHelperSrc->IsKindOf(RUNTIME_CLASS(CExtBarContentExpandButton)))
        return nullptr;
    CExtToolControlBar* pBar = static_cast<CExtBarContentExpandButton*>(pHelperSrc)->GetBar();
    // The bar needs a window and an inherited background, and the DC must have more than 8 bits
    // per pixel.
    if (pBar == nullptr || pBar->GetSafeHwnd() == nullptr || !pm.IsBackgroundInherited(pHelperSrc, 0) ||
        PM::GetDcBitsPerPixel(dc) <= 8)
        return nullptr;
    // Bars with the XP expand button option, floating bars, menu bars and panel bars never get the
    // gradient end.
    if ((pBar->m_nToolBarOptions & CExtToolControlBar::TbOptXpExpandButton) != 0 || pBar->IsFloating() ||
        pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)) || pBar->IsKindOf(RUNTIME_CLASS(CExtPanelControlBar)))
        return nullptr;
    // A bar with a dock site that is not hosted in a dialog qualifies directly; other bars qualify
    // only with the gradient-undocked option.
    const bool bDockedLook = pBar->m_pDockSite != nullptr && !pBar->IsDialogHosted();
    return bDockedLook || (pBar->m_nToolBarOptions & CExtToolControlBar::TbOptGradientUndocked) != 0 ? pBar : nullptr;
}

// A gradient from clrFirst at the top (bHorz) or left to clrSecond.
void PaintAcrossGradient(CDC& dc, const RECT& rc, bool bHorz, COLORREF clrFirst, COLORREF clrSecond)
{
    // The two orientations pass the colours in opposite order together with opposite direction
    // flags, so that clrFirst lands at the leading side named above in both cases.
    if (bHorz)
        PM::PaintGradientRect(dc, rc, clrSecond, clrFirst, true, 256);
    else
        PM::PaintGradientRect(dc, rc, clrFirst, clrSecond, false, 256);
}

// The gradient end of a docked Office 2003 tool bar, clipped to the bar's
// rounded corners; false when the clip region cannot be made.
bool PaintGradientToolBarExpand(PM& pm, CDC& dc, const RECT& rc, bool bHorz, bool bBarCompletelyVisible, bool bPushed,
                                bool bHover, CExtToolControlBar* pBar, const Glyph& g1, const Glyph& g2,
                                CObject* pHelperSrc, LPARAM lParam)
{
    CRect rcBar;
    // The bar's client rectangle is the outline of the rounded clip; the button extra space gives
    // the corner ellipse size.
    pBar->GetClientRect(&rcBar);
    SIZE corner = {0, 0};
    pm.GetToolBarButtonExtraSpace(&corner);
    int nGlyphShift = 0;
    // On Win9x, each corner dimension from 1 to 5 grows by 3, and the glyphs then move 2 pixels.
    // For example, cx 4 becomes 7.
    if (g_PaintManager.OsFlags.Win9x)
        for (LONG* pn : {&corner.cx, &corner.cy})
            if (*pn >= 1 && *pn <= 5)
            {
                *pn += 3;
                nGlyphShift = 2;
            }
    // The bar's rounded end is cut at the button's own leading edge; the fill
    // starts a corner further out, so that it shows through the rounded
    // corners of the cut.
    CRect r(rc), rcCut(rcBar);
    // Horizontal example: with a bar right edge of 200 and a button spanning 180 to 200, r becomes
    // 181 to 200 over the bar height less its last row, rcCut ends at 181, and the fill then
    // starts at 181 minus corner.cx.
    if (bHorz)
    {
        r.OffsetRect(rcBar.right - r.right, 0);
        rcCut.right = r.left + 1;
        r.SetRect(r.left + 1, rcBar.top, r.right, rcBar.bottom - 1);
        r.left -= corner.cx;
    }
    else
    {
        r.OffsetRect(0, rcBar.bottom - r.bottom);
        rcCut.bottom = r.top + 1;
        r.SetRect(rcBar.left, r.top + 1, rcBar.right - 1, r.bottom);
        r.top -= corner.cy;
    }
    // Any failure to build the regions returns false before the clip is selected, so the DC is
    // untouched and the caller falls back to the XP look.
    CRgn rgnClip, rgnCut;
    if (!rgnClip.CreateRoundRectRgn(rcBar.left, rcBar.top, rcBar.right, rcBar.bottom, corner.cx, corner.cy) ||
        !rgnCut.CreateRoundRectRgn(rcCut.left, rcCut.top, rcCut.right, rcCut.bottom, corner.cx, corner.cy) ||
        rgnClip.CombineRgn(&rgnClip, &rgnCut, RGN_DIFF) == ERROR)
        return false;
    dc.SelectClipRgn(&rgnClip);

    auto color = [&](int nIndex) { return pm.GetColor(nIndex, pHelperSrc, lParam); };
    // Hot and pushed fills grow one pixel on every side. Pushed runs from the pressed dark to the
    // pressed light colour, and hot runs from hot light to hot dark.
    if (bHover || bPushed)
    {
        CRect rcFill(r);
        rcFill.InflateRect(1, 1);
        if (bPushed)
            PaintAcrossGradient(dc, rcFill, bHorz, color(PM::TC_2003_CHEVRON_PRESSED_DARK),
                                color(PM::TC_2003_CHEVRON_PRESSED_LIGHT));
        else
            PaintAcrossGradient(dc, rcFill, bHorz, color(PM::TC_2003_CHEVRON_HOT_LIGHT),
                                color(PM::TC_2003_CHEVRON_HOT_DARK));
    }
    else if (pm.IsLunaSchemeUsed())
        PaintAcrossGradient(dc, r, bHorz, color(PM::TC_2003_CHEVRON_LIGHT), color(PM::TC_2003_CHEVRON_DARK));
    else
    {
        // Without a Luna scheme the gradient stops at three fifths.
        CRect rcGradient(r), rcSolid(r);
        // Example: a height of 20 gives MulDiv(20, 3, 5) = 12 gradient rows, followed by 8 rows of
        // the solid dark colour.
        if (bHorz)
            rcGradient.bottom = rcSolid.top = r.top + ::MulDiv(r.Height(), 3, 5);
        else
            rcGradient.right = rcSolid.left = r.left + ::MulDiv(r.Width(), 3, 5);
        PaintAcrossGradient(dc, rcGradient, bHorz, color(PM::TC_2003_CHEVRON_LIGHT), color(PM::TC_2003_CHEVRON_DARK));
        dc.FillSolidRect(&rcSolid, color(PM::TC_2003_CHEVRON_DARK));
    }

    SIZE offset = {0, 0};
    pm.GetPushedContentOffset(&offset);
    // This uses the same gap rule as the plain expand button: three times the pushed offset, with
    // at least one.
    const int nGap = 3 * std::max<int>(1, bHorz ? offset.cy : offset.cx);
    const int w = r.Width(), h = r.Height();
    CPoint pt1 = r.TopLeft(), pt2 = r.TopLeft();
    // Both glyphs are inset by one pixel plus the Win9x shift; in the vertical case the two places
    // are always exchanged.
    if (bHorz)
    {
        pt1.Offset((w - g1.GetSize().cx) / 2 + 1, h - g1.GetSize().cy - nGap - 1 + nGlyphShift);
        pt2.Offset((w - g2.GetSize().cx) / 2 + 1, nGap + 1 + nGlyphShift);
    }
    else
    {
        pt1.Offset(nGap + 1 + nGlyphShift, (h - g1.GetSize().cy) / 2 + 1);
        pt2.Offset(w - g2.GetSize().cx - nGap - 1 + nGlyphShift, (h - g2.GetSize().cy) / 2 + 1);
        std::swap(pt1, pt2);
    }
    const COLORREF light[2] = {0, color(PM::TC_2003_CHEVRON_ARROW_LIGHT)};
    const COLORREF dark[2] = {0, color(PM::TC_2003_CHEVRON_ARROW_DARK)};
    // Each glyph is painted twice, a light copy one pixel down and right and then the dark copy on
    // top. The chevrons appear only when the bar is not completely visible.
    pm.PaintGlyph(dc, pt1.x + 1, pt1.y + 1, g1, light);
    pm.PaintGlyph(dc, pt1.x, pt1.y, g1, dark);
    if (!bBarCompletelyVisible)
    {
        pm.PaintGlyph(dc, pt2.x + 1, pt2.y + 1, g2, light);
        pm.PaintGlyph(dc, pt2.x, pt2.y, g2, dark);
    }
    // The clip region is reset so later painting on this DC is not confined to the bar's rounded
    // outline.
    dc.SelectClipRgn(nullptr);
    return true;
}

} // namespace

// ---- tool-bar expand buttons ----

void CExtPaintManager::PaintToolBarExpandButton(CDC& dc, const RECT& rc, bool bHorz, bool bBarCompletelyVisible,
                                                bool bEnabled, bool bPushed, bool bHover, CObject* pHelperSrc,
                                                LPARAM lParam, bool bTransparentBackground)
{
    // The classic look uses built-in glyphs chosen by orientation, with no XP chevron shift and no
    // vertical swap.
    PaintToolBarExpand(*this, dc, rc, bHorz, bBarCompletelyVisible, bEnabled, bPushed, bHover, bTransparentBackground,
                       bHorz ? Glyph::GlyphDropDownArrow : Glyph::GlyphExpandArrowVert,
                       bHorz ? Glyph::GlyphExpandChevrons : Glyph::GlyphExpandChevronsVert, false, false, pHelperSrc,
                       lParam);
}

void CExtPaintManagerXP::PaintToolBarExpandButton(CDC& dc, const RECT& rc, bool bHorz, bool bBarCompletelyVisible,
                                                  bool bEnabled, bool bPushed, bool bHover, CObject* pHelperSrc,
                                                  LPARAM lParam, bool bTransparentBackground)
{
    // Glyph table entries 0 and 1 are the horizontal arrow and chevrons, and entries 2 and 3 the
    // vertical ones; the gradient expand button flag decides the vertical swap.
    PaintToolBarExpand(*this, dc, rc, bHorz, bBarCompletelyVisible, bEnabled, bPushed, bHover, bTransparentBackground,
                       *ExpandButtonGlyphs[bHorz ? 0 : 2], *ExpandButtonGlyphs[bHorz ? 1 : 3], true,
                       XpFlags.GradientExpandButton, pHelperSrc, lParam);
}

void CExtPaintManagerOffice2003::PaintToolBarExpandButton(CDC& dc, const RECT& rc, bool bHorz,
                                                          bool bBarCompletelyVisible, bool bEnabled, bool bPushed,
                                                          bool bHover, CObject* pHelperSrc, LPARAM lParam,
                                                          bool bTransparentBackground)
{
    // The gradient end is used only when a bar qualifies and its clip regions can be built;
    // otherwise the XP painting runs.
    CExtToolControlBar* pBar = GradientExpandBar(*this, dc, bEnabled, pHelperSrc);
    if (pBar != nullptr && PaintGradientToolBarExpand(*this, dc, rc, bHorz, bBarCompletelyVisible, bPushed, bHover,
                                                      pBar, *ExpandButtonGlyphs[bHorz ? 0 : 2],
                                                      *ExpandButtonGlyphs[bHorz ? 1 : 3], pHelperSrc, lParam))
        return;
    CExtPaintManagerXP::PaintToolBarExpandButton(dc, rc, bHorz, bBarCompletelyVisible, bEnabled, bPushed, bHover,
                                                 pHelperSrc, lParam, bTransparentBackground);
}

// ---- popup-menu expand buttons ----

void CExtPaintManager::PaintMenuExpandButton(CDC& dc, const RECT& rc, bool bHover, bool, CObject* pHelperSrc,
                                             LPARAM lParam)
{
    // The chevrons go into the rectangle the face returns, so the pushed offset of the hot XP face
    // carries over to them.
    const CRect r = PaintMenuExpandFace(*this, dc, rc, bHover, pHelperSrc, lParam, false);
    PaintMenuExpandChevrons(*this, dc, r, pHelperSrc, lParam);
}

void CExtPaintManagerXP::PaintMenuExpandButton(CDC& dc, const RECT& rc, bool bHover, bool, CObject* pHelperSrc,
                                               LPARAM lParam)
{
    const CRect r = PaintMenuExpandFace(*this, dc, rc, bHover, pHelperSrc, lParam, true);
    PaintMenuExpandChevrons(*this, dc, r, pHelperSrc, lParam);
}

void CExtPaintManagerOffice2003::PaintMenuExpandButton(CDC& dc, const RECT& rc, bool bHover, bool bPushed,
                                                       CObject* pHelperSrc, LPARAM lParam)
{
    // Right-to-left order is taken only from a popup-menu owner; any other owner counts as
    // left-to-right.
    const bool bRTL = pHelperSrc != nullptr && pHelperSrc->IsKindOf(RUNTIME_CLASS(CExtPopupMenuWnd)) &&
                      static_cast<CExtPopupMenuWnd*>(pHelperSrc)->IsRightToLeft();
    CRect rg(rc);
    // An odd width is trimmed by one pixel, on the left for right-to-left and on the right
    // otherwise. For example, a width of 21 becomes 20, so the 16-pixel disc is centred with
    // exactly 2 pixels on each side.
    if ((rg.Width() & 1) != 0)
    {
        if (bRTL)
            rg.left += 1;
        else
            rg.right -= 1;
    }
    // Screens with 8 or fewer bits per pixel get the XP button, painted in the untrimmed rc.
    if (GetScreenBitsPerPixel() <= 8)
    {
        CExtPaintManagerXP::PaintMenuExpandButton(dc, rc, bHover, bPushed, pHelperSrc, lParam);
        return;
    }
    // The rectangle the face returns is not used; the disc and chevrons are placed in rg, so they
    // do not shift with the pushed offset.
    PaintMenuExpandFace(*this, dc, rc, bHover, pHelperSrc, lParam, true);
    // a shaded disc behind the chevrons; 255 leaves the pixel alone
    static const BYTE kDisc[16][16] = {
        {255, 255, 255, 255, 255, 234, 234, 198, 198, 198, 198, 255, 255, 255, 255, 255},
        {255, 255, 255, 234, 252, 252, 234, 234, 198, 180, 144, 144, 198, 255, 255, 255},
        {255, 255, 234, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 180, 255, 255},
        {255, 234, 252, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 108, 198, 255},
        {255, 234, 252, 252, 252, 252, 234, 198, 198, 180, 144, 126, 108, 90, 90, 255},
        {234, 234, 234, 234, 234, 234, 234, 198, 180, 180, 144, 126, 108, 90, 72, 180},
        {198, 234, 234, 234, 234, 234, 198, 198, 180, 144, 126, 108, 90, 90, 72, 108},
        {180, 198, 198, 198, 198, 198, 180, 180, 144, 126, 126, 108, 90, 72, 72, 72},
        {180, 180, 180, 180, 180, 180, 144, 144, 126, 126, 108, 90, 90, 72, 54, 54},
        {180, 144, 144, 144, 144, 144, 144, 126, 126, 108, 108, 90, 72, 54, 36, 90},
        {198, 126, 126, 126, 126, 126, 126, 126, 108, 90, 72, 54, 54, 36, 36, 126},
        {255, 126, 108, 108, 108, 108, 108, 72, 72, 54, 54, 36, 36, 18, 18, 255},
        {255, 198, 90, 90, 90, 72, 72, 54, 54, 36, 36, 18, 18, 0, 108, 255},
        {255, 255, 144, 54, 54, 54, 36, 36, 18, 18, 18, 0, 0, 54, 255, 255},
        {255, 255, 255, 126, 36, 36, 18, 18, 18, 0, 0, 0, 72, 255, 255, 255},
        {255, 255, 255, 255, 255, 90, 36, 18, 0, 0, 54, 255, 255, 255, 255, 255},
    };
    const COLORREF c1 = GetColor(TC_2003_ALT_LIGHT, pHelperSrc, lParam);
    const COLORREF c2 = GetColor(TC_2003_ALT_DARK, pHelperSrc, lParam);
    // mix returns a2 at v = 0 and moves toward a1 in proportion to v. For example, a2=200, a1=100
    // and v=102 give 200 - 100*102/255 = 160.
    auto mix = [](int a2, int a1, int v) { return a2 - (a2 - a1) * v / 255; };
    // The 16x16 disc is centred in rg: for a 20x18 rg, x0 = left + 2 and y0 = top + 1.
    const int x0 = rg.left + (rg.Width() - 16) / 2, y0 = rg.top + (rg.Height() - 16) / 2;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int v = kDisc[y][x];
            if (v != 255)
                dc.SetPixel(x0 + x, y0 + y,
                            RGB(mix(GetRValue(c2), GetRValue(c1), v), mix(GetGValue(c2), GetGValue(c1), v),
                                mix(GetBValue(c2), GetBValue(c1), v)));
        }
    PaintMenuExpandChevrons(*this, dc, rg, pHelperSrc, lParam);
}

int CExtPaintManager::GetMenuExpandButtonHeight()
{
    // The base height is the system menu check-mark height.
    return ::GetSystemMetrics(SM_CYMENUCHECK);
}

int CExtPaintManagerOffice2003::GetMenuExpandButtonHeight()
{
    // Office 2003 uses the XP height, but never less than 18 pixels.
    return std::max(CExtPaintManagerXP::GetMenuExpandButtonHeight(), 18);
}

// ---- tear-off bars ----

void CExtPaintManager::PaintMenuTearOffButton(CDC& dc, const RECT& rc, bool, bool, CObject* pHelperSrc, LPARAM lParam)
{
    // The classic tear-off bar is a highlight-coloured fill that leaves the left column and the
    // bottom row unpainted.
    CRect r(rc);
    r.left += 1;
    r.bottom -= 1;
    dc.FillSolidRect(&r, GetColor(COLOR_HIGHLIGHT, pHelperSrc, lParam));
}

void CExtPaintManagerXP::PaintMenuTearOffButton(CDC& dc, const RECT& rc, bool bHover, bool bPushed, CObject* pHelperSrc,
                                                LPARAM lParam)
{
    // Hover and pushed both count as hot.
    PaintXpTearOff(*this, dc, rc, bHover || bPushed, pHelperSrc, lParam);
}

void CExtPaintManagerOffice2003::PaintMenuTearOffButton(CDC& dc, const RECT& rc, bool bHover, bool bPushed,
                                                        CObject* pHelperSrc, LPARAM lParam)
{
    const bool bHot = bHover || bPushed;
    CRect r(rc);
    r.bottom -= 1;
    dc.FillSolidRect(&r, GetColor(bHot ? TC_FACE_ACTIVE : TC_XP_FACE, pHelperSrc, lParam));
    CRect band(r);
    // Narrow bars, where width minus 72 is under 10, lose 10 pixels per side and wider ones lose
    // 36. A width of 80 gives a 60-pixel band, and a width of 100 gives a 28-pixel band.
    band.DeflateRect(band.Width() - 72 < 10 ? 10 : 36, 0);
    // Vertically the band shrinks toward about three rows: a height of 15 loses 6 rows at the top
    // and 6 at the bottom.
    band.DeflateRect(0, (band.Height() - 3) / 2);
    if (bHot)
    {
        const COLORREF clrFrame = GetColor(TC_XP_HOT_BORDER, pHelperSrc, lParam);
        dc.Draw3dRect(&r, clrFrame, clrFrame);
    }
    const COLORREF clrLight = GetColor(TC_2003_GRIPPER_LIGHT, pHelperSrc, lParam);
    const COLORREF clrDark = GetColor(TC_2003_GRIPPER_DARK, pHelperSrc, lParam);
    // Dots repeat every 4 pixels while x + 3 stays inside the band. Each dot is a light 2x2 square
    // one pixel down and right, with the dark 2x2 square painted over it. A band from 10 to 22
    // gets dots at 10, 14 and 18.
    for (int x = band.left; x + 2 + 1 < band.right; x += 4)
    {
        dc.FillSolidRect(x + 1, band.top + 1, 2, 2, clrLight);
        dc.FillSolidRect(x, band.top, 2, 2, clrDark);
    }
}
