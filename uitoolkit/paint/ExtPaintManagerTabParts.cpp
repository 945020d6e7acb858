// Tab strips (items, the strip area, the part buttons, margins) and the
// caption buttons of control bars.
#include "uitoolkit/core/ExtGlyphBitmap.h"
#include "uitoolkit/docking/ExtDynTabControlBar.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "framework/win/FrameWnd.h"

#include <algorithm>

namespace
{

// All bits set: a forced colour argument with this value means the theme's own colour is used,
// through Pick.
const COLORREF kNoForcedColor = static_cast<COLORREF>(-1);
// The Studio 2005 fill of the selected tab; PaintTabClientArea uses the same value for the
// near-border area when an item is selected.
const COLORREF kSelectedTabFace = RGB(252, 252, 254);
// Style bits read from GetTabWndStyle: grouped tabs, and tabs drawn without icons.
const DWORD kTabStyleGrouped = 0x80;
const DWORD kTabStyleNoIcons = 0x800000;

COLORREF Pick(COLORREF clrForced, COLORREF clrDefault)
{
    // Pick(RGB(1, 2, 3), x) gives RGB(1, 2, 3); Pick(kNoForcedColor, x) gives x.
    return clrForced != kNoForcedColor ? clrForced : clrDefault;
}

const CExtGlyphBitmap& TabGlyph(int nIndex)
{
    // An index outside 0 to GLYPH_COUNT - 1, such as -1, falls back to entry 0 rather than reading
    // outside the table.
    return *CExtGlyphBitmap::g_GlyphTable[nIndex >= 0 && nIndex < CExtGlyphBitmap::GLYPH_COUNT ? nIndex : 0];
}

void LineSolid(CDC& dc, int x1, int y1, int x2, int y2, COLORREF clr)
{
    // The old pen is put back before returning; as with any LineTo, the end point itself is not
    // drawn.
    CPen pen(PS_SOLID, 1, clr);
    CPen* pOld = dc.SelectObject(&pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(pOld);
}

// How the tab window wants one item drawn.
struct TabItemLook
{
    bool TopOrLeft;      // the strip lies at the top (or the left) of what it serves
    bool Horizontal;     // tabs side by side, text horizontal
    bool Selected;       // the tab window's selected item
    bool CenterText;     // the text centred in its room
    bool Grouped;        // tabs in groups, each drawn as a framed box
    bool CenterLoneIcon; // the current item of its group: a lone icon is centred
    bool BottomUpText;   // vertical text running upwards
};

// The colours of a tab: text, face, light and dark outline, separator.
struct TabItemColors
{
    COLORREF Text, Face, Light, Dark, Separator;
};

// Icon and text of a tab inside its content rectangle.
void PaintTabContent(CExtPaintManager& pm, CDC& dc, const CRect& rcContent, const TabItemLook& look, CSize sizeText,
                     CFont* pFont, const CString& sText, CExtCmdIcon* pIcon, CExtTabWnd* pTabWnd, COLORREF clrText)
{
    // A null tab window never suppresses icons; otherwise the no-icons style bit does.
    const bool bIcon = pIcon != nullptr && !pIcon->IsEmpty() &&
                       (pTabWnd == nullptr || (pTabWnd->GetTabWndStyle() & kTabStyleNoIcons) == 0);
    const CSize sizeIcon = bIcon ? pIcon->GetSize() : CSize(0, 0);
    // With no icon this stays an empty rectangle at the content's corner, so the text layout below
    // sees a zero icon size.
    CRect rcIcon(rcContent.TopLeft(), CSize(0, 0));
    if (sizeIcon.cx > 0 && sizeIcon.cy > 0)
    {
        rcIcon = CRect(rcContent.TopLeft(), sizeIcon);
        // Centred across the strip direction: content height 20 and icon height 16 give an offset
        // of 2.
        if (look.Horizontal)
            rcIcon.OffsetRect(0, (rcContent.Height() - sizeIcon.cy) / 2);
        else
            rcIcon.OffsetRect((rcContent.Width() - sizeIcon.cx) / 2, 0);
        // at least one pixel inside the content on every side; the
        // rectangle only grows towards the far sides
        rcIcon.left = std::max(rcIcon.left, rcContent.left + 1);
        // For content (0, 0, 100, 20) and a 16 x 16 icon at (0, 2, 16, 18) the result is (1, 2,
        // 99, 19): the top-left barely moves while the rectangle stretches to one pixel short of
        // the far sides.
        rcIcon.top = std::max(rcIcon.top, rcContent.top + 1);
        rcIcon.right = std::max(rcIcon.right, rcContent.right - 1);
        rcIcon.bottom = std::max(rcIcon.bottom, rcContent.bottom - 1);
    }
    CRect rcText = rcContent;
    // Horizontal: text starts 3 pixels past the icon, or at the content's left with no icon.
    if (look.Horizontal)
        rcText.left += sizeIcon.cx > 0 ? sizeIcon.cx + 3 : sizeIcon.cx;
    else
    {
        // Vertical: the 3-pixel gap is added even without an icon, and the text box is 6 pixels
        // wider than the content, anchored at the right edge for upward text and at the left
        // otherwise.
        rcText.top += sizeIcon.cy + 3;
        const int nWidth = rcContent.Width() + 6;
        if (look.BottomUpText)
            rcText.left = rcText.right - nWidth;
        else
            rcText.right = rcText.left + nWidth;
    }
    // False for instance when the icon and gap take the whole length of the content.
    const bool bTextRoom = rcText.Width() > 0 && rcText.Height() > 0;
    // Without text room the icon is centred along the strip, except in grouped strips where only
    // the group's current item does this.
    if (bIcon && !bTextRoom && (!look.Grouped || look.CenterLoneIcon))
    {
        if (look.Horizontal)
            rcIcon.OffsetRect(rcContent.left + (rcContent.Width() - rcIcon.Width()) / 2 - rcIcon.left, 0);
        else
            rcIcon.OffsetRect(0, rcContent.top + (rcContent.Height() - rcIcon.Height()) / 2 - rcIcon.top);
    }
    // The icon is painted only if its rectangle along the strip still holds the icon's size; it is
    // then moved 4 pixels back and 1 up before PaintIcon.
    if (bIcon && (look.Horizontal ? rcIcon.Width() >= sizeIcon.cx : rcIcon.Height() >= sizeIcon.cy))
    {
        rcIcon.OffsetRect(-4, -1);
        CRect rcCaption = rcIcon;
        pm.PaintIcon(dc, true, sText, pIcon, rcIcon, rcCaption, false, true, false, 0, false, kNoForcedColor);
    }
    // With no room or no text nothing more is drawn, and the DC's state is untouched on this path.
    if (!bTextRoom || sText.IsEmpty())
        return;
    // Text colour, background mode and font are set here and restored in reverse order at the end.
    const COLORREF clrOldText = dc.SetTextColor(clrText);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    CFont* pOldFont = pFont != nullptr ? dc.SelectObject(pFont) : nullptr;
    if (look.Horizontal)
        dc.DrawText(sText, &rcText, DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE | (look.CenterText ? DT_CENTER : 0));
    else
    {
        // Vertical text moves across by half the measured text height, right for upward text and
        // left otherwise.
        rcText.OffsetRect(look.BottomUpText ? sizeText.cy / 2 : -sizeText.cy / 2, 0);
        const UINT nOldAlign = dc.GetTextAlign();
        if (look.CenterText)
        {
            // Centred: the reference point is the box's centre with the baseline through it,
            // clipped to rcText.
            dc.SetTextAlign(TA_CENTER | TA_BASELINE);
            dc.ExtTextOut(rcText.CenterPoint().x, rcText.CenterPoint().y, ETO_CLIPPED, &rcText, sText, nullptr);
        }
        else
        {
            dc.SetTextAlign(TA_BASELINE);
            // Otherwise the baseline sits 4 pixels below the top, or, for upward text, the
            // measured width less 4 below it.
            const int y = look.BottomUpText ? rcText.top + sizeText.cx - 4 : rcText.top + 4;
            dc.ExtTextOut(rcText.CenterPoint().x, y, ETO_CLIPPED, &rcText, sText, nullptr);
        }
        dc.SetTextAlign(nOldAlign);
    }
    if (pOldFont != nullptr)
        dc.SelectObject(pOldFont);
    dc.SetBkMode(nOldMode);
    dc.SetTextColor(clrOldText);
}

// The tab of the classic and XP themes in the colours their themes chose.
void PaintFramedTabItem(CExtPaintManager& pm, CDC& dc, const TabItemLook& look, const CRect& rcItem,
                        const TabItemColors& colors, CSize sizeText, CFont* pFont, const CString& sText,
                        CExtCmdIcon* pIcon, CExtTabWnd* pTabWnd)
{
    // Three looks: a filled, framed box in grouped strips, an outline open toward what the strip
    // serves for the selected tab, and only a separator for any other tab; the content then goes
    // inside rc as adjusted here.
    CRect rc = rcItem;
    if (look.Grouped)
    {
        if (look.Horizontal)
        {
            // Grouped boxes reach one pixel past the far end and 2 pixels out on each side across
            // the strip.
            rc.right += 1;
            rc.InflateRect(0, 2);
        }
        else
        {
            rc.bottom += 1;
            rc.InflateRect(2, 0);
        }
        dc.FillSolidRect(&rc, colors.Face);
        dc.Draw3dRect(&rc, colors.Light, colors.Dark);
    }
    else if (look.Selected)
    {
        CRect rcFill = rc;
        if (look.Horizontal)
        {
            // The selected tab starts one pixel left of its item; in a top strip it also reaches
            // one pixel lower and its fill runs to that open bottom, while a bottom strip's tab
            // reaches one pixel higher with a light left side and dark bottom and right.
            rc.left -= 1;
            if (look.TopOrLeft)
            {
                rc.bottom += 1;
                LineSolid(dc, rc.left, rc.bottom - 1, rc.left, rc.top, colors.Light);
                LineSolid(dc, rc.left, rc.top, rc.right, rc.top, colors.Light);
                LineSolid(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom, colors.Dark);
                rcFill = CRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom);
            }
            else
            {
                rc.top -= 1;
                LineSolid(dc, rc.left, rc.top, rc.left, rc.bottom, colors.Light);
                LineSolid(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, colors.Dark);
                LineSolid(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom, colors.Dark);
                rcFill = CRect(rc.left + 1, rc.top, rc.right - 1, rc.bottom - 1);
            }
        }
        else
        {
            // Vertical strips mirror this one pixel higher: light top and left with a dark bottom
            // for a left strip, light top with dark right and bottom for a right one.
            rc.top -= 1;
            if (look.TopOrLeft)
            {
                rc.right += 1;
                LineSolid(dc, rc.left, rc.top, rc.right, rc.top, colors.Light);
                LineSolid(dc, rc.left, rc.top, rc.left, rc.bottom, colors.Light);
                LineSolid(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, colors.Dark);
                rcFill = CRect(rc.left + 1, rc.top + 1, rc.right, rc.bottom - 1);
            }
            else
            {
                rc.left -= 1;
                LineSolid(dc, rc.left, rc.top, rc.right, rc.top, colors.Light);
                LineSolid(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom, colors.Dark);
                LineSolid(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, colors.Dark);
                rcFill = CRect(rc.left, rc.top + 1, rc.right - 1, rc.bottom - 1);
            }
        }
        dc.FillSolidRect(&rcFill, colors.Face);
    }
    else if (look.Horizontal)
        dc.FillSolidRect(rc.right - 1, rc.top + 2, 1, rc.Height() - 4, colors.Separator);
    else
        dc.FillSolidRect(rc.left + 2, rc.bottom - 1, rc.Width() - 4, 1, colors.Separator);

    // An unselected, ungrouped tab got only a one-pixel separator at its far edge, inset 2 at each
    // end (16 pixels on a 20-tall tab); in every case the content sits 2 pixels inside rc.
    CRect rcContent = rc;
    rcContent.DeflateRect(2, 2);
    PaintTabContent(pm, dc, rcContent, look, sizeText, pFont, sText, pIcon, pTabWnd, colors.Text);
}

// The tab window sits where the Office 2003 background runs on under it.
bool IsTabOnThemedBackground(CExtTabWnd* pTabWnd, int nBitsPerPixel)
{
    // Null, objects of another class and depths of 8 bits per pixel or less all answer false.
    if (pTabWnd == nullptr || !pTabWnd->IsKindOf(RUNTIME_CLASS(CExtTabWnd)) || nBitsPerPixel <= 8)
        return false;
    return pTabWnd->IsPlacedInParent() || pTabWnd->IsSysNotifyRelay() ||
           pTabWnd->IsKindOf(RUNTIME_CLASS(CExtDynTabWnd)) || pTabWnd->IsKindOf(RUNTIME_CLASS(CExtDynAutoHideArea));
}

// The inherited background, else the frame gradient over the parent's client area.
void PaintTabStripBackground(CExtPaintManager& pm, CDC& dc, const CRect& rcClient, CExtTabWnd* pTabWnd)
{
    // An inherited background, when painted, is enough; otherwise the parent frame, or failing it
    // the direct parent, supplies the area. pTabWnd is not null here, since both callers first
    // pass IsTabOnThemedBackground, which answers false for null.
    if (pm.PaintInheritedBackground(true, dc, pTabWnd, 0))
        return;
    CWnd* pParent = pTabWnd->GetParentFrame();
    if (pParent == nullptr)
        pParent = pTabWnd->GetParent();
    if (pParent == nullptr)
        return;
    CRect rcParent;
    // The parent's client rectangle is mapped into the tab window's coordinates, so the frame
    // background is laid out over the parent's whole client area rather than the tab window's.
    pParent->GetClientRect(&rcParent);
    ::MapWindowPoints(pParent->m_hWnd, pTabWnd->m_hWnd, reinterpret_cast<LPPOINT>(&rcParent), 2);
    pm.PaintFrameBackground(true, dc, rcParent, rcClient, 0);
}

// The one-pixel line of the near-border area that faces the items.
CRect NearBorderEdge(const CRect& rcNear, DWORD dwOrientation)
{
    // Orientation 0 gives the top row, 1 the bottom row, 2 the left column and any other value the
    // right column; for (0, 0, 50, 4) and 1 that is (0, 3, 50, 4).
    switch (dwOrientation)
    {
    case 0: return CRect(rcNear.left, rcNear.top, rcNear.right, rcNear.top + 1);
    case 1: return CRect(rcNear.left, rcNear.bottom - 1, rcNear.right, rcNear.bottom);
    case 2: return CRect(rcNear.left, rcNear.top, rcNear.left + 1, rcNear.bottom);
    default: return CRect(rcNear.right - 1, rcNear.top, rcNear.right, rcNear.bottom);
    }
}

void PaintXpBarNcButton(CExtPaintManager& pm, CDC& dc, const CExtPaintManager::BarNcButtonParams& p)
{
    // An empty rectangle paints nothing.
    if (p.ButtonRect.IsRectEmpty())
        return;
    // Pushed counts as hot, so a pushed button is filled and framed too.
    const bool bHot = p.IsHovered() || p.Pushed;
    COLORREF clrGlyph;
    // Glyph colour: the shadow when disabled, black when hot, otherwise the dark shadow on the
    // caption of an inactive bar and the highlight-text colour elsewhere.
    if (!p.Enabled)
        clrGlyph = pm.GetColor(COLOR_3DSHADOW, p.Owner, p.LParam);
    else if (bHot)
        clrGlyph = RGB(0, 0, 0);
    else
        clrGlyph = pm.GetColor(p.OnCaption && !p.ActiveBar ? COLOR_3DDKSHADOW : COLOR_HIGHLIGHTTEXT, p.Owner, p.LParam);
    CRect rc = p.ButtonRect;
    rc.NormalizeRect();
    if (bHot)
    {
        dc.FillSolidRect(&rc,
                         pm.GetColor(p.Pushed ? CExtPaintManager::TC_XP_PRESSED_FACE : CExtPaintManager::TC_FACE_ACTIVE,
                                     p.Owner, p.LParam));
        CRect rcFrame = rc;
        // The frame lies one pixel outside the button on each side, in the pressed-face colour for
        // an active bar and the hot border otherwise.
        rcFrame.InflateRect(1, 1);
        const COLORREF clrFrame = pm.GetColor(
            p.ActiveBar ? CExtPaintManager::TC_XP_PRESSED_FACE : CExtPaintManager::TC_XP_HOT_BORDER, p.Owner, p.LParam);
        dc.Draw3dRect(&rcFrame, clrFrame, clrFrame);
    }
    // An odd size is cut to even from the left or top, so a width of 15 becomes 14.
    if (rc.Width() % 2 != 0)
        ++rc.left;
    if (rc.Height() % 2 != 0)
        ++rc.top;
    int nGlyph = p.GlyphIndex;
    // A close glyph on the caption of a bar that is not floating becomes the thin close glyph.
    if (nGlyph == CExtGlyphBitmap::GlyphClose && p.OnCaption && !p.FloatingBar)
        nGlyph = CExtGlyphBitmap::GlyphCloseThin;
    const COLORREF colors[2] = {RGB(0, 0, 0), clrGlyph};
    pm.PaintGlyphCentered(dc, rc, TabGlyph(nGlyph), colors);
}

} // namespace

void CExtPaintManager::GetTabStripColors(COLORREF* pClrText, COLORREF* pClrFace, COLORREF* pClrLight,
                                         COLORREF* pClrDark, CExtTabWnd* pTabWnd, LPARAM lParam)
{
    // Each output is optional; a null pointer leaves that colour unasked.
    if (pClrText != nullptr)
        *pClrText = GetColor(COLOR_BTNTEXT, pTabWnd, lParam);
    if (pClrFace != nullptr)
        *pClrFace = GetColor(TC_FACE_NORMAL, pTabWnd, lParam);
    if (pClrLight != nullptr)
        *pClrLight = GetColor(COLOR_3DHILIGHT, pTabWnd, lParam);
    if (pClrDark != nullptr)
        *pClrDark = GetColor(COLOR_3DDKSHADOW, pTabWnd, lParam);
}

// Differs from the base in the face (highlight) and in using the shadow for both the light and the
// dark colour.
void CExtPaintManagerStudio2005::GetTabStripColors(COLORREF* pClrText, COLORREF* pClrFace, COLORREF* pClrLight,
                                                   COLORREF* pClrDark, CExtTabWnd* pTabWnd, LPARAM lParam)
{
    if (pClrText != nullptr)
        *pClrText = GetColor(COLOR_BTNTEXT, pTabWnd, lParam);
    if (pClrFace != nullptr)
        *pClrFace = GetColor(COLOR_3DHILIGHT, pTabWnd, lParam);
    if (pClrLight != nullptr)
        *pClrLight = GetColor(COLOR_3DSHADOW, pTabWnd, lParam);
    if (pClrDark != nullptr)
        *pClrDark = GetColor(COLOR_3DSHADOW, pTabWnd, lParam);
}

// The unnamed parameters are not read. Outside grouped mode an unselected tab's text uses the
// highlight colour and its separator the 3D light colour; each forced colour replaces its theme
// colour unless it is kNoForcedColor.
void CExtPaintManager::PaintTabItem(CDC& dc, const CRect&, bool bTopOrLeft, bool bHorizontal, bool bSelected,
                                    bool bCenterText, bool bGrouped, bool bCenterLoneIcon, bool bBottomUpText,
                                    const CRect& rcItem, CSize sizeTextMeasured, int, CFont* pFont,
                                    const CString& sText, CExtCmdIcon* pIcon, CExtTabWnd* pTabWnd, LONG nItemIndex,
                                    COLORREF clrForceText, COLORREF clrForceTabBk, COLORREF clrForceTabBorderLT,
                                    COLORREF clrForceTabBorderRB, COLORREF clrForceTabSeparator)
{
    const TabItemLook look = {bTopOrLeft, bHorizontal,     bSelected,    bCenterText,
                              bGrouped,   bCenterLoneIcon, bBottomUpText};
    // Outside grouped mode the text stands on the dark strip area.
    const TabItemColors colors = {
        Pick(clrForceText, GetColor(bSelected || bGrouped ? COLOR_BTNTEXT : COLOR_3DHILIGHT, pTabWnd, nItemIndex)),
        Pick(clrForceTabBk, GetColor(COLOR_3DFACE, pTabWnd, nItemIndex)),
        Pick(clrForceTabBorderLT, GetColor(bGrouped ? COLOR_3DSHADOW : COLOR_3DHILIGHT, pTabWnd, nItemIndex)),
        Pick(clrForceTabBorderRB, GetColor(bGrouped ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, pTabWnd, nItemIndex)),
        Pick(clrForceTabSeparator, GetColor(bGrouped ? COLOR_3DSHADOW : COLOR_3DLIGHT, pTabWnd, nItemIndex))};
    PaintFramedTabItem(*this, dc, look, rcItem, colors, sizeTextMeasured, pFont, sText, pIcon, pTabWnd);
}

// As the classic tab, but the face is the XP face outside grouped mode, unselected text is the
// shadow colour and the separator is always the shadow.
void CExtPaintManagerXP::PaintTabItem(CDC& dc, const CRect&, bool bTopOrLeft, bool bHorizontal, bool bSelected,
                                      bool bCenterText, bool bGrouped, bool bCenterLoneIcon, bool bBottomUpText,
                                      const CRect& rcItem, CSize sizeTextMeasured, int, CFont* pFont,
                                      const CString& sText, CExtCmdIcon* pIcon, CExtTabWnd* pTabWnd, LONG nItemIndex,
                                      COLORREF clrForceText, COLORREF clrForceTabBk, COLORREF clrForceTabBorderLT,
                                      COLORREF clrForceTabBorderRB, COLORREF clrForceTabSeparator)
{
    const TabItemLook look = {bTopOrLeft, bHorizontal,     bSelected,    bCenterText,
                              bGrouped,   bCenterLoneIcon, bBottomUpText};
    const TabItemColors colors = {
        Pick(clrForceText, GetColor(bSelected || bGrouped ? COLOR_BTNTEXT : COLOR_3DSHADOW, pTabWnd, nItemIndex)),
        Pick(clrForceTabBk, GetColor(bGrouped ? COLOR_3DFACE : TC_XP_FACE, pTabWnd, nItemIndex)),
        Pick(clrForceTabBorderLT, GetColor(bGrouped ? COLOR_3DSHADOW : COLOR_3DHILIGHT, pTabWnd, nItemIndex)),
        Pick(clrForceTabBorderRB, GetColor(bGrouped ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, pTabWnd, nItemIndex)),
        Pick(clrForceTabSeparator, GetColor(COLOR_3DSHADOW, pTabWnd, nItemIndex))};
    PaintFramedTabItem(*this, dc, look, rcItem, colors, sizeTextMeasured, pFont, sText, pIcon, pTabWnd);
}

// Only the text colour can be forced; the other four forced colours are unnamed and not read.
void CExtPaintManagerStudio2005::PaintTabItem(CDC& dc, const CRect&, bool bTopOrLeft, bool bHorizontal, bool bSelected,
                                              bool bCenterText, bool bGrouped, bool bCenterLoneIcon, bool bBottomUpText,
                                              const CRect& rcItem, CSize sizeTextMeasured, int, CFont* pFont,
                                              const CString& sText, CExtCmdIcon* pIcon, CExtTabWnd* pTabWnd,
                                              LONG nItemIndex, COLORREF clrForceText, COLORREF, COLORREF, COLORREF,
                                              COLORREF)
{
    const int L = rcItem.left, T = rcItem.top, R = rcItem.right, B = rcItem.bottom;
    // grouped strips open towards the strip's outer edge
    const bool bLeading = bTopOrLeft != bGrouped;
    POINT outline[6], region[6], separator[2];
    CRect rcBounds = rcItem;
    if (bHorizontal && bLeading)
    {
        // For item (0, 0, 50, 20) the outline runs (0, 19), (0, 2), (2, 0), (48, 0), (50, 2), (50,
        // 20): up the left, across a top with 2-pixel chamfers, and down the right.
        const POINT o[6] = {{L, B - 1}, {L, T + 2}, {L + 2, T}, {R - 2, T}, {R, T + 2}, {R, B}};
        const POINT r[6] = {{L + 1, B + 1}, {L + 1, T + 2}, {L + 2, T + 1}, {R - 1, T + 1}, {R, T + 2}, {R, B + 1}};
        const POINT s[2] = {{R, T + 3}, {R, B - 2}};
        std::copy(o, o + 6, outline), std::copy(r, r + 6, region), std::copy(s, s + 2, separator);
    }
    else if (bHorizontal)
    {
        const POINT o[6] = {{L, T}, {L, B - 3}, {L + 2, B - 1}, {R - 2, B - 1}, {R, B - 3}, {R, T - 1}};
        const POINT r[6] = {{L + 1, T - 1}, {L + 1, B - 3}, {L + 2, B - 1}, {R - 2, B - 1}, {R, B - 3}, {R, T - 1}};
        const POINT s[2] = {{R, B - 4}, {R, T + 1}};
        std::copy(o, o + 6, outline), std::copy(r, r + 6, region), std::copy(s, s + 2, separator);
        // This shape stops one pixel higher, and the content box shrinks with it.
        rcBounds.bottom -= 1;
    }
    else if (bLeading)
    {
        const POINT o[6] = {{R - 1, T}, {L + 2, T}, {L, T + 2}, {L, B - 2}, {L + 2, B}, {R, B}};
        const POINT r[6] = {{R + 1, T + 1}, {L + 2, T + 1}, {L + 1, T + 2}, {L + 1, B - 2}, {L + 2, B}, {R + 1, B}};
        const POINT s[2] = {{L + 3, B}, {R - 2, B}};
        std::copy(o, o + 6, outline), std::copy(r, r + 6, region), std::copy(s, s + 2, separator);
    }
    else
    {
        const POINT o[6] = {{L, T}, {R - 3, T}, {R - 1, T + 2}, {R - 1, B - 2}, {R - 3, B}, {L - 1, B}};
        const POINT r[6] = {{L - 1, T + 1}, {R - 3, T}, {R - 1, T + 2}, {R - 1, B - 2}, {R - 3, B}, {L - 1, B}};
        const POINT s[2] = {{R - 4, B}, {L + 1, B}};
        std::copy(o, o + 6, outline), std::copy(r, r + 6, region), std::copy(s, s + 2, separator);
        rcBounds.right -= 1;
    }

    // One shadow pen for outline and separator; its colour is asked with the manager itself as
    // helper, not the tab window.
    CPen pen(PS_SOLID, 1, GetColor(COLOR_3DSHADOW, this, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    // Selected and grouped tabs get the five outline segments.
    if (bSelected || bGrouped)
    {
        for (int i = 0; i < 5; ++i)
        {
            dc.MoveTo(outline[i].x, outline[i].y);
            dc.LineTo(outline[i + 1].x, outline[i + 1].y);
        }
    }
    else if (pTabWnd == nullptr || nItemIndex < pTabWnd->GetItemCount() - 1)
    {
        // Other tabs get only the separator, and never the last item of a known tab window: with 4
        // items, index 3 gets none.
        dc.MoveTo(separator[0].x, separator[0].y);
        dc.LineTo(separator[1].x, separator[1].y);
    }
    dc.SelectObject(pOldPen);
    // Only the selected tab is filled: the strip's background shows
    // through every other one.
    CRgn rgn;
    // The region is built for every tab but filled only for a selected tab outside grouped mode;
    // if building it fails no fill is made.
    if (rgn.CreatePolygonRgn(region, 6, ALTERNATE) && bSelected && !bGrouped)
    {
        CBrush brush(kSelectedTabFace);
        dc.FillRgn(&rgn, &brush);
    }

    CRect rcContent = rcBounds;
    // Content is 3 in from the left, 2 from the top of horizontal tabs or 3 of vertical ones, and
    // 2 from the right and bottom.
    rcContent.DeflateRect(3, bHorizontal ? 2 : 3, 2, 2);
    const TabItemLook look = {bTopOrLeft, bHorizontal,     bSelected,    bCenterText,
                              bGrouped,   bCenterLoneIcon, bBottomUpText};
    PaintTabContent(*this, dc, rcContent, look, sizeTextMeasured, pFont, sText, pIcon, pTabWnd,
                    Pick(clrForceText, GetColor(COLOR_BTNTEXT, pTabWnd, nItemIndex)));
}

void CExtPaintManager::PaintTabClientArea(CDC& dc, const CRect& rcClient, const CRect&,
                                          const CRect& rcTabNearBorderArea, DWORD dwOrientation, bool bGrouped,
                                          CExtTabWnd* pTabWnd, LPARAM lParam)
{
    // The client area is the face in grouped mode and the shadow otherwise, where the near-border
    // area is then refilled in the face.
    dc.FillSolidRect(&rcClient, GetColor(bGrouped ? COLOR_3DFACE : COLOR_3DSHADOW, pTabWnd, lParam));
    if (bGrouped)
        return;
    dc.FillSolidRect(&rcTabNearBorderArea, GetColor(COLOR_3DFACE, pTabWnd, lParam));
    // The facing edge is dark for orientations 1 and 3 and highlight for any other value.
    const CRect rcEdge = NearBorderEdge(rcTabNearBorderArea, dwOrientation);
    dc.FillSolidRect(&rcEdge, GetColor(dwOrientation == 1 || dwOrientation == 3 ? COLOR_3DDKSHADOW : COLOR_3DHILIGHT,
                                       pTabWnd, lParam));
}

void CExtPaintManagerXP::PaintTabClientArea(CDC& dc, const CRect& rcClient, const CRect&,
                                            const CRect& rcTabNearBorderArea, DWORD dwOrientation, bool bGrouped,
                                            CExtTabWnd* pTabWnd, LPARAM lParam)
{
    // The screen's depth decides here, not the DC's: the light face above 8 bits per pixel, the
    // plain XP face at 8 or less.
    dc.FillSolidRect(&rcClient, GetColor(GetScreenBitsPerPixel() > 8 ? TC_XP_LIGHT_FACE : TC_XP_FACE, pTabWnd, lParam));
    if (bGrouped)
        return;
    dc.FillSolidRect(&rcTabNearBorderArea, GetColor(TC_XP_FACE, pTabWnd, lParam));
    const CRect rcEdge = NearBorderEdge(rcTabNearBorderArea, dwOrientation);
    dc.FillSolidRect(&rcEdge, GetColor(dwOrientation == 1 || dwOrientation == 3 ? COLOR_3DSHADOW : COLOR_3DHILIGHT,
                                       pTabWnd, lParam));
}

void CExtPaintManagerOffice2003::PaintTabClientArea(CDC& dc, const CRect& rcClient, const CRect& rcTabItemsArea,
                                                    const CRect& rcTabNearBorderArea, DWORD dwOrientation,
                                                    bool bGrouped, CExtTabWnd* pTabWnd, LPARAM lParam)
{
    // This takes the DC's depth; Studio 2005 below takes the screen's.
    if (!IsTabOnThemedBackground(pTabWnd, GetDcBitsPerPixel(dc)))
    {
        CExtPaintManagerXP::PaintTabClientArea(dc, rcClient, rcTabItemsArea, rcTabNearBorderArea, dwOrientation,
                                               bGrouped, pTabWnd, lParam);
        return;
    }
    // Grouped strips show only that background; otherwise the near-border area is the normal face
    // with a shadow edge facing the items, whatever the orientation.
    PaintTabStripBackground(*this, dc, rcClient, pTabWnd);
    if (bGrouped)
        return;
    dc.FillSolidRect(&rcTabNearBorderArea, GetColor(TC_FACE_NORMAL, pTabWnd, lParam));
    const CRect rcEdge = NearBorderEdge(rcTabNearBorderArea, dwOrientation);
    dc.FillSolidRect(&rcEdge, GetColor(COLOR_3DSHADOW, pTabWnd, lParam));
}

void CExtPaintManagerStudio2005::PaintTabClientArea(CDC& dc, const CRect& rcClient, const CRect& rcTabItemsArea,
                                                    const CRect& rcTabNearBorderArea, DWORD dwOrientation,
                                                    bool bGrouped, CExtTabWnd* pTabWnd, LPARAM lParam)
{
    if (!IsTabOnThemedBackground(pTabWnd, GetScreenBitsPerPixel()))
    {
        CExtPaintManagerXP::PaintTabClientArea(dc, rcClient, rcTabItemsArea, rcTabNearBorderArea, dwOrientation,
                                               bGrouped, pTabWnd, lParam);
        return;
    }
    // pTabWnd is known not null past the check above.
    const CRect rcEdge = NearBorderEdge(rcTabNearBorderArea, dwOrientation);
    PaintTabStripBackground(*this, dc, rcClient, pTabWnd);
    if (bGrouped)
        return;
    // With a selection the area takes the selected tab's own fill; with none (index -1) the normal
    // face.
    if (pTabWnd->GetSelectedIndex() >= 0)
        dc.FillSolidRect(&rcTabNearBorderArea, kSelectedTabFace);
    else
        dc.FillSolidRect(&rcTabNearBorderArea, GetColor(TC_FACE_NORMAL, pTabWnd, lParam));
    dc.FillSolidRect(&rcEdge, GetColor(COLOR_3DSHADOW, pTabWnd, lParam));
}

void CExtPaintManager::PaintTabButton(CDC& dc, const CRect& rcButton, LONG nHitTest, bool, bool bHorizontal,
                                      bool bEnabled, bool bHover, bool bPushed, bool, CExtTabWnd* pTabWnd,
                                      LPARAM lParam)
{
    using G = CExtGlyphBitmap;
    int nGlyph = -1;
    // Hit-test codes -10 to -4 choose a glyph; any other code draws no glyph but still gets the
    // frame below.
    switch (nHitTest)
    {
    case -10: nGlyph = bHorizontal ? G::GlyphArrowRightBar : G::GlyphArrowDownBar; break;
    case -9: nGlyph = bHorizontal ? G::GlyphBarArrowLeft : G::GlyphBarArrowUp; break;
    case -8: nGlyph = G::GlyphBarArrowDown; break;
    case -7: nGlyph = G::GlyphClose; break;
    case -6: nGlyph = G::GlyphHelp; break;
    case -5:
        // Disabled scroll arrows use hollow glyphs instead of solid ones.
        nGlyph = bEnabled ? (bHorizontal ? G::GlyphArrowRight : G::GlyphArrowDown)
                          : (bHorizontal ? G::GlyphHollowArrowRight : G::GlyphHollowArrowDown);
        break;
    case -4:
        nGlyph = bEnabled ? (bHorizontal ? G::GlyphArrowLeft : G::GlyphArrowUp)
                          : (bHorizontal ? G::GlyphHollowArrowLeft : G::GlyphHollowArrowUp);
        break;
    default: break;
    }
    if (nGlyph >= 0)
    {
        const COLORREF colors[2] = {RGB(0, 0, 0), GetColor(bEnabled ? COLOR_BTNTEXT : COLOR_3DSHADOW, pTabWnd, lParam)};
        PaintGlyphCentered(dc, rcButton, TabGlyph(nGlyph), colors);
    }
    const COLORREF clrLight = GetColor(COLOR_3DHILIGHT, pTabWnd, lParam);
    const COLORREF clrDark = GetColor(COLOR_3DDKSHADOW, pTabWnd, lParam);
    // Pushed draws a sunken frame, hover a raised one, an idle button none; the frame goes on
    // after the glyph, over the button's edge.
    if (bPushed)
        dc.Draw3dRect(&rcButton, clrDark, clrLight);
    else if (bHover)
        dc.Draw3dRect(&rcButton, clrLight, clrDark);
}

void CExtPaintManager::GetTabMarginMetrics(CExtTabWnd* pTabWnd, int* pMargin1, int* pMargin2, int* pMargin3)
{
    // The third margin is written only for strips that are not grouped; for grouped ones the
    // caller's value stays as it was.
    if (pMargin1 != nullptr)
        *pMargin1 = 4;
    if (pMargin2 != nullptr)
        *pMargin2 = 2;
    const bool bGrouped = pTabWnd != nullptr && (pTabWnd->GetTabWndStyle() & kTabStyleGrouped) != 0;
    if (pMargin3 != nullptr && !bGrouped)
        *pMargin3 = 2;
}

void CExtPaintManagerStudio2005::GetTabMarginMetrics(CExtTabWnd* pTabWnd, int* pMargin1, int* pMargin2, int* pMargin3)
{
    const bool bGrouped = pTabWnd != nullptr && (pTabWnd->GetTabWndStyle() & kTabStyleGrouped) != 0;
    // Grouped strips get a first margin of 3, others 0; the other two are always 2.
    if (pMargin1 != nullptr)
        *pMargin1 = bGrouped ? 3 : 0;
    if (pMargin2 != nullptr)
        *pMargin2 = 2;
    if (pMargin3 != nullptr)
        *pMargin3 = 2;
}

// Every theme keeps the size the tab window measured.
void CExtPaintManager::AdjustTabItemSize(CExtTabWnd*, LONG, bool, SIZE*)
{
}

void CExtPaintManagerStudio2005::AdjustTabItemSize(CExtTabWnd*, LONG, bool, SIZE*)
{
}

void CExtPaintManager::PaintBarNcButton(CDC& dc, BarNcButtonParams& p)
{
    if (p.ButtonRect.IsRectEmpty())
        return;
    const COLORREF clrFace = GetColor(COLOR_3DFACE, p.Owner, p.LParam);
    const COLORREF clrShadow = GetColor(COLOR_3DSHADOW, p.Owner, p.LParam);
    const COLORREF clrDkShadow = GetColor(COLOR_3DDKSHADOW, p.Owner, p.LParam);
    const COLORREF clrHilight = GetColor(COLOR_3DHILIGHT, p.Owner, p.LParam);
    // Glyph colours: black when enabled, the shadow when disabled.
    const COLORREF colors[2] = {RGB(0, 0, 0), p.Enabled ? RGB(0, 0, 0) : clrShadow};
    CRect rc = p.ButtonRect;
    rc.NormalizeRect();
    // Odd sizes are cut to even from the left or top, as in the XP button.
    if (rc.Width() % 2 != 0)
        ++rc.left;
    if (rc.Height() % 2 != 0)
        ++rc.top;
    // p is changed: a close glyph index becomes the small close glyph in the caller's record too.
    if (p.GlyphIndex == CExtGlyphBitmap::GlyphClose)
        p.GlyphIndex = CExtGlyphBitmap::GlyphCloseSmall;
    CRect rcFace = rc;
    // Docked buttons grow 1 pixel on every side and every button 1 more on the left and top: a
    // docked (0, 0, 14, 14) face becomes (-2, -2, 15, 15).
    if (!p.FloatingBar)
        rcFace.InflateRect(1, 1);
    rcFace.InflateRect(1, 1, 0, 0);
    dc.FillSolidRect(&rcFace, clrFace);
    CRect rcGlyph = rcFace;
    // A pushed glyph moves one pixel right and down.
    if (p.Pushed)
        rcGlyph.OffsetRect(1, 1);
    PaintGlyphCentered(dc, rcGlyph, TabGlyph(p.GlyphIndex), colors);
    // Enabled and pushed: sunken; hovered: a raised double frame; otherwise a single raised frame,
    // so a disabled pushed button falls to the hover or plain frame.
    if (p.Enabled && p.Pushed)
        dc.Draw3dRect(&rcFace, clrShadow, clrHilight);
    else if (p.IsHovered())
    {
        dc.Draw3dRect(&rcFace, clrFace, clrDkShadow);
        CRect rcInner = rcFace;
        rcInner.DeflateRect(1, 1);
        dc.Draw3dRect(&rcInner, clrHilight, clrShadow);
    }
    else
        dc.Draw3dRect(&rcFace, clrHilight, clrShadow);
}

void CExtPaintManagerXP::PaintBarNcButton(CDC& dc, BarNcButtonParams& p)
{
    PaintXpBarNcButton(*this, dc, p);
}

void CExtPaintManagerStudio2005::PaintBarNcButton(CDC& dc, BarNcButtonParams& p)
{
    // On a floating frame's caption the buttons are classic, but a menu
    // button that asks for it keeps the flat look.
    const bool bFlatMenuButton = p.Owner != nullptr && p.Owner->IsKindOf(RUNTIME_CLASS(CExtBarNcAreaButtonMenu)) &&
                                 static_cast<CExtBarNcAreaButton*>(p.Owner)->HidesSliderOnClick();
    // Every other Studio 2005 button uses the shared XP drawing.
    if (p.OnCaption && p.FloatingBar && !bFlatMenuButton)
        CExtPaintManager::PaintBarNcButton(dc, p);
    else
        PaintXpBarNcButton(*this, dc, p);
}
