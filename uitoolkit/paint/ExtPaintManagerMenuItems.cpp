// Popup-menu items and separators: the classic look (also the native
// theme's) with its embossed disabled text and framed icon cells, and the XP
// family's gutter, flat selection frame and hover-shadowed icons. System
// colours are read from the theme's table too, so a theme that retints its
// faces and shadows retints its menus with them.
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/core/ExtGlyphBitmap.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>
#include <vector>

namespace
{

using PM = CExtPaintManager;

// Only a CExtPopupMenuWnd owner can make an item right to left. A null owner, or an owner of any
// other class, always gives left to right.
bool OwnerIsRightToLeft(CObject* pOwner)
{
    return pOwner != nullptr && pOwner->IsKindOf(RUNTIME_CLASS(CExtPopupMenuWnd)) &&
           static_cast<CExtPopupMenuWnd*>(pOwner)->IsRightToLeft();
}

// An icon object that holds no image counts as no icon. Callers then lay out and fill the row as
// they would for an item without one.
bool HasIcon(const PM::MenuItemParams& p)
{
    return p.Icon != nullptr && !p.Icon->IsEmpty();
}

// The icon's cell: its size made square when small, 16 x 16 without icon.
CSize IconCellSize(const PM::MenuItemParams& p)
{
    if (!HasIcon(p))
        return CSize(16, 16);
    // Small icons get a square cell with their width as its height. A 16 x 12 icon gets a 16 x 16
    // cell and is drawn at the cell's top. A 20 x 12 icon is wider than 18, so it keeps its own
    // size.
    CSize size = p.Icon->GetSize();
    if (size.cx <= 18 && size.cy < size.cx)
        size.cy = size.cx;
    return size;
}

// The icon rectangle placed in the icon area; nCenterAdjust moves a centred
// icon along the row.
CRect PlaceMenuIcon(const PM::MenuItemParams& p, bool bRTL, int nCenterAdjust)
{
    const CSize size = IconCellSize(p);
    // The cell starts at the item's top-left corner. Right to left, it first moves to the item's
    // right edge, so the later offset runs leftwards.
    CRect rc(p.ItemRect.TopLeft(), size);
    if (bRTL)
        rc.OffsetRect(p.ItemRect.Width() - size.cx, 0);
    const int h = p.IconAreaWidth;
    // With a 24-pixel icon area, a 16-pixel icon and no adjustment, dx = 4. When the icon is in
    // the second half of a 48-pixel area, dx = (24 - 16) / 2 + 24 - 2 = 26, leaving the first half
    // for the check box.
    int dx = p.IconInSecondHalf ? (h / 2 - size.cx) / 2 + h / 2 - 2 : (h - size.cx) / 2 + nCenterAdjust;
    // The icon is centred vertically: a 16-high cell in a 22-high item starts 3 pixels down.
    rc.OffsetRect(bRTL ? -dx : dx, (p.ItemRect.Height() - size.cy) / 2);
    return rc;
}

// A menu text with its "&" mnemonic, drawn with its characters at the
// advances the font's metrics give. Where the rasteriser places glyphs by
// advances of its own (Wine's does, a little narrower than the metrics),
// DrawText's underline, which it places by the metrics, lands under a later
// character the further the mnemonic is from the start; laid out here, the
// text sits where the menu measured it and the underline under its
// character. An "&&" shows one "&"; the first single "&" marks the mnemonic.
void DrawMenuText(HDC hDC, const CString& sText, const RECT& rc, UINT nFormat)
{
    // Strips the mnemonic marks. sPlain is the visible text, and nMnemonic indexes into it. For
    // "MS Office &2000", sPlain is "MS Office 2000" and nMnemonic is 10. A lone "&" at the very
    // end is dropped.
    CString sPlain;
    int nMnemonic = -1;
    for (int i = 0; i < sText.GetLength(); ++i)
    {
        char ch = sText[i];
        if (ch == '&')
        {
            if (i + 1 == sText.GetLength())
                break;
            ch = sText[++i];
            // Only the first single "&" sets the mnemonic. An "&&" adds one "&" and leaves
            // nMnemonic as it is.
            if (ch != '&' && nMnemonic < 0)
                nMnemonic = sPlain.GetLength();
        }
        sPlain += ch;
    }
    const int nLength = sPlain.GetLength();
    if (nLength == 0)
        return;
    // extents gets the running width after each character. advances turns these into per-character
    // widths, so extents 7, 14, 18 give advances 7, 7, 4. If the measure fails, nothing is drawn.
    std::vector<int> extents(nLength), advances(nLength);
    SIZE size = {};
    if (!::GetTextExtentExPointA(hDC, sPlain, nLength, 0, nullptr, extents.data(), &size))
        return;
    for (int i = 0; i < nLength; ++i)
        advances[i] = extents[i] - (i > 0 ? extents[i - 1] : 0);
    // Right-aligned text starts at rc.right minus its full width. If it is wider than rc, it
    // starts left of rc and ETO_CLIPPED cuts it off.
    const int x = (nFormat & DT_RIGHT) != 0 ? rc.right - size.cx : rc.left;
    ::ExtTextOutA(hDC, x, rc.top, ETO_CLIPPED | ((nFormat & DT_RTLREADING) != 0 ? ETO_RTLREADING : 0), &rc, sPlain,
                  nLength, advances.data());
    if (nMnemonic < 0)
        return;
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(hDC, &tm);
    // The underline is one pixel high, one row below the baseline. It spans from the extent before
    // the mnemonic to the mnemonic's own extent, clipped to rc.right.
    const int y = rc.top + tm.tmAscent + 1;
    const int x0 = x + (nMnemonic > 0 ? extents[nMnemonic - 1] : 0);
    const int x1 = std::min(x + extents[nMnemonic], static_cast<int>(rc.right));
    // The line is skipped when the row falls outside rc or the clipped span is empty, for example
    // when the mnemonic lies past the right edge.
    if (y >= rc.bottom || x0 >= x1)
        return;
    // The brush takes the DC's current text colour, so each pass of an embossed text underlines in
    // that pass's own colour.
    const HBRUSH hBrush = ::CreateSolidBrush(::GetTextColor(hDC));
    const RECT rcLine = {x0, y, x1, y + 1};
    ::FillRect(hDC, &rcLine, hBrush);
    ::DeleteObject(hBrush);
}

// DrawState hands the box it draws in to this: the text in its font.
struct MenuTextState
{
    // The font is carried here, and selected by the callback, so the text is drawn in the item's
    // font on the DC that DrawState passes.
    HFONT hFont;
    const CString* pText;
};

// Draws at the box's origin with format 0, that is left to right. Only the classic left-to-right
// path reaches it. The previous font is restored before returning TRUE.
BOOL CALLBACK DrawMenuTextState(HDC hDC, LPARAM lData, WPARAM, int cx, int cy)
{
    const auto* pState = reinterpret_cast<const MenuTextState*>(lData);
    const HGDIOBJ hOldFont = ::SelectObject(hDC, pState->hFont);
    DrawMenuText(hDC, *pState->pText, RECT{0, 0, cx, cy}, 0);
    ::SelectObject(hDC, hOldFont);
    return TRUE;
}

// The item text and accelerator: classic draws through DrawState (embossed
// when disabled), the XP family plainly in the text colour.
void PaintItemTexts(PM& pm, CDC& dc, const PM::MenuItemParams& p, CRect rcText, bool bRTL, bool bXp, int nAccelInset)
{
    auto color = [&](int n) { return pm.GetColor(n, p.Owner, p.LParam); };
    // An item without a font of its own uses the manager's normal font.
    CFont* pFont = p.Font != nullptr ? CFont::FromHandle(p.Font) : &pm.FontNormal;
    const UINT nFormat = bRTL ? (DT_RTLREADING | DT_RIGHT) : 0;
    CFont* pOldFont = dc.SelectObject(pFont);
    auto draw = [&](const CString& sText, CRect rc)
    {
        // Right-to-left items and the XP family draw directly, because this path can pass the
        // direction flags. Only classic left-to-right items go through DrawState.
        if (bRTL || bXp)
        {
            // Classic right-to-left disabled text is embossed by hand. The highlight copy goes one
            // pixel down and right, and the shadow copy is drawn over it in place. The DC's text
            // colour is restored afterwards.
            if (!p.Enabled && !bXp)
            {
                const COLORREF clrText = dc.GetTextColor();
                CRect rcShadow(rc);
                rcShadow.OffsetRect(1, 1);
                dc.SetTextColor(color(COLOR_3DHILIGHT));
                DrawMenuText(dc.GetSafeHdc(), sText, rcShadow, nFormat);
                dc.SetTextColor(color(COLOR_3DSHADOW));
                DrawMenuText(dc.GetSafeHdc(), sText, rc, nFormat);
                dc.SetTextColor(clrText);
            }
            else
                DrawMenuText(dc.GetSafeHdc(), sText, rc, nFormat);
        }
        else
        {
            MenuTextState state = {static_cast<HFONT>(pFont->GetSafeHandle()), &sText};
            // Disabled items pass the manager's DisabledDrawStateFlags, so DrawState renders the
            // disabled look. Enabled items pass 0 and draw plainly.
            dc.DrawState(rc.TopLeft(), rc.Size(), &DrawMenuTextState, reinterpret_cast<LPARAM>(&state),
                         p.Enabled ? 0 : pm.DisabledDrawStateFlags, static_cast<CBrush*>(nullptr));
        }
    };
    // Measured as drawn: the drawing expands no tabs, so neither may the
    // measure, or a text holding one would be placed a tab stop too wide.
    auto measure = [&](const CString& sText)
    {
        CRect rc(0, 0, 0, 0);
        dc.DrawText(sText, &rc, nFormat | DT_CALCRECT | DT_SINGLELINE);
        return rc;
    };
    const CString sText(p.Text);
    if (!sText.IsEmpty())
    {
        const CRect rcMeasured = measure(sText);
        CRect rc(rcText);
        // Centres the text vertically by its measured height.
        rc.OffsetRect(0, (rc.Height() - rcMeasured.Height()) / 2);
        if (bRTL)
            rc.left = rc.right - rcMeasured.Width();
        draw(sText, rc);
    }
    const CString sAccel(p.AccelText);
    if (!sAccel.IsEmpty())
    {
        const CRect rcMeasured = measure(sAccel);
        CRect rc(rcText);
        // nAccelInset pulls the accelerator inwards from the trailing edge (leftwards when left to
        // right). The XP family passes 5 and classic passes 0.
        rc.OffsetRect(bRTL ? nAccelInset : -nAccelInset, 0);
        rc.top += (rc.Height() - rcMeasured.Height()) / 2;
        rc.bottom = rc.top + rcMeasured.Height();
        if (bRTL)
        {
            rc.left += 16;
            rc.right = rc.left + rcMeasured.Width();
        }
        else
            rc.left = rc.right - rcMeasured.Width() - 16;
        draw(sAccel, rc);
    }
    dc.SelectObject(pOldFont);
}

// The submenu arrow at the item's trailing end.
void PaintSubmenuArrow(PM& pm, CDC& dc, const PM::MenuItemParams& p, const CRect& rcText, bool bRTL, bool bXp,
                       COLORREF clrText)
{
    // The arrow box is 16 pixels wide at the item's trailing end, after a 3-pixel inset. For an
    // item spanning 0-200 it is (181, 3, 197, 19).
    CRect rcArrow(p.ItemRect);
    rcArrow.DeflateRect(3, 3);
    if (bRTL)
        rcArrow.right = rcArrow.left + 16;
    else
        rcArrow.left = rcArrow.right - 16;
    auto color = [&](int n) { return pm.GetColor(n, p.Owner, p.LParam); };
    if (p.GlyphArrow)
    {
        // Glyph colour slot 1 takes the text colour. Only a selected classic item switches it to
        // the highlight text colour, so it shows on the highlight fill.
        const COLORREF colors[2] = {0, bXp || !p.Selected ? color(PM::TC_TEXT_NORMAL) : color(COLOR_HIGHLIGHTTEXT)};
        pm.PaintGlyphCentered(
            dc, rcArrow, p.SplitPopup ? CExtGlyphBitmap::GlyphSubmenuArrowSplit : CExtGlyphBitmap::GlyphSubmenuArrow,
            colors);
        return;
    }
    COLORREF clrArrow = clrText;
    if (p.SplitPopup)
    {
        // nInner is the arrow box's edge that faces the text. A split item divides itself there.
        const int nInner = bRTL ? rcArrow.right : rcArrow.left;
        if (p.Selected)
        {
            // A selected split item paints the part from nInner to the item's trailing edge. That
            // part covers the arrow and shows the submenu half apart from the command half.
            CRect rcPart(p.ItemRect);
            if (bRTL)
                rcPart.right = nInner;
            else
                rcPart.left = nInner;
            if (bXp)
            {
                rcPart.DeflateRect(1, 1);
                dc.FillSolidRect(&rcPart, color(PM::TC_XP_PRESSED_FACE));
                const int x = bRTL ? rcPart.right - 1 : rcPart.left;
                dc.FillSolidRect(x, rcPart.top, 1, rcPart.Height(), color(PM::TC_XP_HOT_BORDER));
                clrArrow = color(COLOR_HIGHLIGHTTEXT);
            }
            else
            {
                if (p.Rarely)
                    dc.FillRect(&rcPart, &pm.FillBrushes[PM::BrushLight50Sys]);
                else
                    dc.FillSolidRect(&rcPart, color(PM::TC_FACE_NORMAL));
                clrArrow = color(COLOR_BTNTEXT);
            }
        }
        else
            pm.PaintSeparator(dc, CRect(nInner, rcText.top, nInner, rcText.bottom), true, true, nullptr, 0);
    }
    // Nudges the glyph 2 pixels away from the side it points from before the glyph is centred.
    if (bXp)
        rcArrow.left += 2;
    else if (bRTL)
        rcArrow.right -= 2;
    else
        rcArrow.left += 2;
    CFont* pOldFont = dc.SelectObject(&pm.FontMarlett);
    const COLORREF clrOld = dc.SetTextColor(clrArrow);
    // The Marlett font draws the arrow. The character chosen depends on direction, so the arrow
    // points towards the trailing end.
    dc.DrawText(bRTL ? "3" : "4", &rcArrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SetTextColor(clrOld);
    dc.SelectObject(pOldFont);
}

// The in-place edit or combo drawn inside the item.
void PaintInPlaceControl(PM& pm, CDC& dc, const PM::MenuItemParams& p, bool bXp)
{
    auto color = [&](int n) { return pm.GetColor(n, p.Owner, p.LParam); };
    // w is the width of the drop-down button. Both looks add it to the right of the in-place
    // rectangle when the item has a popup.
    const int w = ::GetSystemMetrics(SM_CXHTHUMB);
    CRect rc(p.InPlaceRect);
    CRect rcText;
    const COLORREF clrFill = color(p.Enabled ? COLOR_WINDOW : COLOR_3DFACE);
    if (!bXp)
    {
        // Classic grows the field by 2 pixels on each side and 3 at the bottom before filling. The
        // fill also covers the button when there is one.
        rc.InflateRect(2, 2, 2, 3);
        CRect rcFill(rc);
        if (p.Popup)
            rcFill.right += w;
        dc.FillSolidRect(&rcFill, clrFill);
        if (p.Popup)
        {
            rc.right += w;
            if (p.Enabled)
            {
                // An enabled combo gets the manager's combo frame. It shows as pushed only while
                // the item is selected and its button is down.
                PM::ComboFrameParams cfp(p.Owner, rc, p.Selected, p.Selected && p.InPlaceButtonPushed, true);
                cfp.InMenuItem = true;
                pm.PaintComboFrame(dc, cfp);
            }
            else
            {
                CRect rcFrame(rc);
                rcFrame.DeflateRect(2, 2);
                dc.Draw3dRect(&rcFrame, color(COLOR_WINDOW), color(COLOR_WINDOW));
                const COLORREF colors[2] = {0, color(COLOR_BTNTEXT)};
                pm.PaintGlyphCentered(dc, CRect(rc.right - w, rc.top, rc.right, rc.bottom),
                                      *CExtGlyphBitmap::g_GlyphTable[CExtGlyphBitmap::GlyphSmallArrowDown], colors);
            }
            // The combo's text area loses a 1-pixel frame and the button column.
            rcText = rc;
            rcText.DeflateRect(1, 1);
            rcText.right -= w;
        }
        else if (p.Enabled)
        {
            dc.Draw3dRect(&rc, color(COLOR_3DFACE), color(COLOR_3DFACE));
            rcText = rc;
            rcText.DeflateRect(1, 1);
            // An enabled edit looks sunken only while selected. Otherwise its frame is drawn in
            // the face colour.
            if (p.Selected)
                dc.Draw3dRect(&rcText, color(COLOR_3DSHADOW), color(COLOR_3DHILIGHT));
            else
                dc.Draw3dRect(&rcText, color(COLOR_3DFACE), color(COLOR_3DFACE));
        }
        else
        {
            CRect rcFrame(rc);
            rcFrame.DeflateRect(2, 2);
            dc.Draw3dRect(&rcFrame, color(COLOR_WINDOW), color(COLOR_WINDOW));
            rcText = rc;
        }
        rcText.DeflateRect(5, 2, 2, 2);
    }
    else
    {
        rc.InflateRect(1, 2);
        if (p.Popup)
            rc.right += w;
        dc.FillSolidRect(&rc, clrFill);
        COLORREF clrFrame = color(p.Enabled ? PM::TC_XP_EDGE_ACTIVE : PM::TC_XP_EDGE_NORMAL);
        rcText = rc;
        if (p.Popup)
        {
            // The XP button is w - 1 wide at the field's right end, inside the frame drawn below.
            const CRect rcButton(rc.right - w + 1, rc.top, rc.right, rc.bottom);
            if (p.Selected && p.Enabled)
            {
                // A selected, enabled XP combo draws a real push button, which is pressed while
                // InPlaceButtonPushed is set. Its frame then switches to the hot border.
                PM::PushButtonParams pbp(&pm, true, rcButton, "", nullptr, true, true, p.InPlaceButtonPushed, false,
                                         true, true, false, false, 0);
                pm.PaintPushButton(dc, pbp);
                clrFrame = color(PM::TC_XP_HOT_BORDER);
            }
            else if (p.Enabled)
            {
                CRect rcFace(rcButton);
                rcFace.DeflateRect(2, 2);
                dc.FillSolidRect(&rcFace, color(COLOR_3DFACE));
            }
            // The frame is drawn after the button, so the button face never covers the field's
            // outline.
            dc.Draw3dRect(&rc, clrFrame, clrFrame);
            const COLORREF colors[2] = {0, !p.Enabled                            ? color(COLOR_3DSHADOW)
                                           : p.Selected && p.InPlaceButtonPushed ? color(PM::TC_XP_HOT_TEXT)
                                                                                 : color(COLOR_BTNTEXT)};
            pm.PaintGlyphCentered(dc, rcButton, *CExtGlyphBitmap::g_GlyphTable[CExtGlyphBitmap::GlyphSmallArrowDown],
                                  colors);
            rcText.right = rcButton.left;
        }
        else
        {
            if (p.Selected)
                clrFrame = color(PM::TC_XP_HOT_BORDER);
            dc.Draw3dRect(&rc, clrFrame, clrFrame);
        }
        rcText.DeflateRect(5, 3, 2, 2);
    }
    // An empty in-place text stops here, after the field and its frame are painted.
    if (p.InPlaceText.IsEmpty())
        return;
    CFont* pOldFont = dc.SelectObject(p.Font != nullptr ? CFont::FromHandle(p.Font) : &pm.FontNormal);
    const COLORREF clrOld = dc.SetTextColor(color(p.Enabled ? COLOR_BTNTEXT : COLOR_3DSHADOW));
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    const UINT nFormat = OwnerIsRightToLeft(p.Owner) ? (DT_RTLREADING | DT_RIGHT) : 0;
    // DT_NOPREFIX shows an "&" in the field's text as typed, unlike the item text.
    dc.DrawText(p.InPlaceText, &rcText, nFormat | DT_SINGLELINE | DT_NOPREFIX);
    dc.SetBkMode(nOldMode);
    dc.SetTextColor(clrOld);
    dc.SelectObject(pOldFont);
}

} // namespace

bool CExtPaintManager::MenuItemParams::IsRightToLeft() const
{
    // Direction depends only on the owner. Right to left is only possible when the owner is a
    // CExtPopupMenuWnd.
    return OwnerIsRightToLeft(Owner);
}

void CExtPaintManager::PaintMenuItem(CDC& dc, MenuItemParams& p)
{
    // An empty item rectangle paints nothing, not even its row.
    if (p.ItemRect.IsRectEmpty())
        return;
    const bool bRTL = p.IsRightToLeft();
    auto color = [&](int n) { return GetColor(n, p.Owner, p.LParam); };
    COLORREF clrBack = color(TC_FACE_NORMAL);
    COLORREF clrText = color(TC_TEXT_NORMAL);
    // RowRect is first filled with the face colour. The selection and the rarely-used tint are
    // painted over it.
    dc.FillSolidRect(&p.RowRect, clrBack);
    if (p.Selected)
    {
        clrBack = color(COLOR_HIGHLIGHT);
        clrText = color(COLOR_HIGHLIGHTTEXT);
    }
    if (p.Rarely)
    {
        // A rarely-used run is tinted with the halftone brush. A shadow line closes its top only
        // on the first item of a run, and a highlight line closes its bottom only on the last, so
        // consecutive items form one band.
        dc.FillRect(&p.RowRect, &FillBrushes[BrushLight50Sys]);
        if (!p.RarelyPrev)
            dc.FillSolidRect(p.RowRect.left, p.RowRect.top, p.RowRect.Width(), 1, color(COLOR_3DSHADOW));
        if (!p.RarelyNext)
            dc.FillSolidRect(p.RowRect.left, p.RowRect.bottom - 1, p.RowRect.Width(), 1, color(COLOR_3DHILIGHT));
    }
    const bool bIconArea = HasIcon(p) || p.Checked || p.Radio;
    // An unselected rarely-used item keeps its halftone; every other item is filled with clrBack.
    const bool bFill = !p.Rarely || p.Selected;
    CRect rcText(p.ItemRect);
    // with an icon or a mark the selection starts after the icon area
    if (bIconArea)
    {
        if (bRTL)
            rcText.right -= p.IconAreaWidth;
        else
            rcText.left += p.IconAreaWidth;
        rcText.left += 1;
        if (bFill)
            dc.FillSolidRect(&rcText, clrBack);
    }
    else
    {
        rcText.left += 1;
        if (bFill)
            dc.FillSolidRect(&rcText, clrBack);
        if (bRTL)
            rcText.right -= p.IconAreaWidth;
        else
            rcText.left += p.IconAreaWidth;
    }
    // A 3-pixel inset on all sides, plus 3 more on the left and right, gives the text rectangle.
    // From x = 25 in a 200-wide item it spans 31 to 194.
    rcText.DeflateRect(3, 3);
    rcText.DeflateRect(3, 0);
    // Text colour and transparent background stay set for the texts, the arrow and the in-place
    // field. They are restored at the end.
    const COLORREF clrOldText = dc.SetTextColor(clrText);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    PaintItemTexts(*this, dc, p, rcText, bRTL, false, 0);
    if (p.Popup)
        PaintSubmenuArrow(*this, dc, p, rcText, bRTL, false, clrText);

    const CRect rcIcon = PlaceMenuIcon(p, bRTL, 0);
    CRect rcFrame(rcIcon);
    rcFrame.InflateRect(2, 2);
    if (p.IconInSecondHalf && p.CheckBoxInFirstHalf)
    {
        // The first-half check box is a square as high as the item minus 2, at the leading edge. A
        // 22-high item gets a 20 x 20 box at (1, 1). The mark is placed 3 pixels up and left of
        // the box's centre.
        const int nSide = p.ItemRect.Height() - 2;
        CRect rcBox(bRTL ? p.ItemRect.right - 1 - nSide : p.ItemRect.left + 1, p.ItemRect.top + 1, 0, 0);
        rcBox.right = rcBox.left + nSide;
        rcBox.bottom = rcBox.top + nSide;
        dc.FillRect(&rcBox, &FillBrushes[BrushLight50Sys]);
        PaintMenuCheckMark(dc, rcBox.CenterPoint().x - 3, rcBox.CenterPoint().y - 3, color(TC_TEXT_NORMAL));
        dc.Draw3dRect(&rcBox, color(TC_SHADOW_NORMAL), color(TC_HILIGHT_NORMAL));
    }
    // Checked and radio items get a halftone cell 2 pixels larger than the icon. A sunken frame is
    // drawn around that cell last, after the icon.
    if (p.Checked || p.Radio)
        dc.FillRect(&rcFrame, &FillBrushes[BrushLight50Sys]);
    if (HasIcon(p))
    {
        p.Icon->PaintState(dc, rcIcon.TopLeft(), p.Enabled ? CExtCmdIcon::PS_NORMAL : CExtCmdIcon::PS_DISABLED);
        // A hovered enabled icon gets a raised frame only when there is no mark. Marked icons keep
        // the sunken frame drawn below.
        if (p.Selected && p.Enabled && !p.Checked && !p.Radio)
            dc.Draw3dRect(&rcFrame, color(TC_HILIGHT_NORMAL), color(TC_SHADOW_NORMAL));
    }
    else
    {
        // Without an icon, the system-command glyph for SysCmdId fills the cell. A check mark or
        // radio dot is then drawn at its centre.
        PaintSysCmdGlyph(dc, p.SysCmdId, rcIcon, p.Selected, false, p.Enabled);
        if (p.Checked)
            PaintMenuCheckMark(dc, rcIcon.CenterPoint().x - 3, rcIcon.CenterPoint().y - 3, color(TC_TEXT_NORMAL));
        else if (p.Radio)
            PaintMenuRadioDot(dc, rcIcon.CenterPoint().x - 3, rcIcon.CenterPoint().y - 3, color(TC_TEXT_NORMAL));
    }
    if (p.Checked || p.Radio)
        dc.Draw3dRect(&rcFrame, color(TC_SHADOW_NORMAL), color(TC_HILIGHT_NORMAL));
    if (!p.InPlaceRect.IsRectEmpty())
        PaintInPlaceControl(*this, dc, p, false);
    dc.SetBkMode(nOldMode);
    dc.SetTextColor(clrOldText);
}

void CExtPaintManager::PaintMenuSeparator(CDC& dc, const RECT& rc, int, bool bRarelyUsed, CObject* pHelperSrc,
                                          LPARAM lParam)
{
    CRect r(rc);
    if (r.IsRectEmpty())
        return;
    if (bRarelyUsed)
        dc.FillRect(&r, &FillBrushes[BrushLight50Sys]);
    else
        dc.FillSolidRect(&r, GetColor(TC_FACE_NORMAL, pHelperSrc, lParam));
    // The etched line is inset by half a small-icon width at each end. It is 2 pixels high and
    // centred: in an 8-high separator it covers rows 3 and 4.
    r.DeflateRect(::GetSystemMetrics(SM_CXSMICON) / 2, 0);
    r.top += (r.Height() - 2) / 2;
    r.bottom = r.top + 2;
    // In a rarely-used separator the upper edge takes the face colour. Only the highlight edge
    // then shows on the halftone.
    dc.Draw3dRect(&r, GetColor(bRarelyUsed ? TC_FACE_NORMAL : TC_SHADOW_NORMAL, pHelperSrc, lParam),
                  GetColor(TC_HILIGHT_NORMAL, pHelperSrc, lParam));
}

namespace
{

// The XP family's icon area: the gutter gradient above 8 bits per pixel when
// the theme has one, else one colour.
void PaintXpGutter(CExtPaintManagerXP& pm, CDC& dc, const CRect& rcGutter, bool bRarely, bool bNoIconArea,
                   CObject* pOwner, LPARAM lParam)
{
    dc.FillSolidRect(&rcGutter, pm.GetColor(bRarely ? PM::TC_XP_DARK_FACE : PM::TC_FACE_NORMAL, pOwner, lParam));
    // GutterColorIndices holds two triples of table entries: normal at 0, rarely used at 3. A
    // negative entry means the theme has no gradient, and the flat fill above stays.
    const int* pTriple = pm.GutterColorIndices + (bRarely ? 3 : 0);
    if (bNoIconArea || PM::GetScreenBitsPerPixel() <= 8 || pTriple[0] < 0 || pTriple[1] < 0 || pTriple[2] < 0)
        return;
    // stored as first, third, second
    PM::PaintThreeColorGradient(dc, rcGutter, pm.GetColor(pTriple[0], pOwner, lParam),
                                pm.GetColor(pTriple[2], pOwner, lParam), pm.GetColor(pTriple[1], pOwner, lParam), false,
                                1, 2, 256);
}

} // namespace

void CExtPaintManagerXP::PaintMenuItem(CDC& dc, MenuItemParams& p)
{
    if (p.ItemRect.IsRectEmpty())
        return;
    const bool bRTL = p.IsRightToLeft();
    auto color = [&](int n) { return GetColor(n, p.Owner, p.LParam); };
    // Disabled XP text is drawn flat in the shadow colour, with no emboss.
    const COLORREF clrText = p.Enabled ? color(TC_TEXT_NORMAL) : color(COLOR_3DSHADOW);
    const COLORREF clrMarkBack = color(p.Selected ? TC_XP_PRESSED_FACE : TC_FACE_ACTIVE);
    const COLORREF clrFrame = color(TC_XP_HOT_BORDER);

    // The gutter is IconAreaWidth wide on the leading side. With NoIconArea it is not painted, and
    // the body fills the whole row.
    CRect rcGutter(p.RowRect), rcBody(p.RowRect);
    if (bRTL)
        rcGutter.left = rcGutter.right - p.IconAreaWidth;
    else
        rcGutter.right = rcGutter.left + p.IconAreaWidth;
    if (!p.NoIconArea)
    {
        PaintXpGutter(*this, dc, rcGutter, p.Rarely, false, p.Owner, p.LParam);
        if (bRTL)
            rcBody.right = rcGutter.left;
        else
            rcBody.left = rcGutter.right;
    }
    dc.FillSolidRect(&rcBody, color(TC_XP_LIGHT_FACE));
    if (p.Selected)
    {
        // The XP selection covers the whole item, gutter included, and is framed in the hot border
        // colour.
        dc.FillSolidRect(&p.ItemRect, color(TC_FACE_ACTIVE));
        dc.Draw3dRect(&p.ItemRect, clrFrame, clrFrame);
    }
    CRect rcText(rcBody);
    // Across a 200-wide row with a 24-pixel gutter, the body spans 24 to 200. The text rectangle
    // spans 32 to 197 in width and 1 to 21 in height, so the accelerator, inset 5, ends 16 pixels
    // before 192.
    rcText.DeflateRect(3, 1);
    if (bRTL)
        rcText.right -= 5;
    else
        rcText.left += 5;
    const COLORREF clrOldText = dc.SetTextColor(clrText);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    PaintItemTexts(*this, dc, p, rcText, bRTL, true, 5);
    if (p.Popup)
        PaintSubmenuArrow(*this, dc, p, rcText, bRTL, true, clrText);

    // XP centres the icon one pixel nearer the leading edge than classic: dx = 3 for a 16-pixel
    // icon in a 24-pixel gutter.
    const CRect rcIcon = PlaceMenuIcon(p, bRTL, -1);
    CRect rcFrame(rcIcon);
    rcFrame.InflateRect(2, 2);
    // ButtonGradientIndices holds pairs of entries: normal at 2, selected at 4. When both entries
    // exist, a mark cell gets a vertical gradient from the second to the first; otherwise it is
    // filled with clrMarkBack.
    const int* pGradient = ButtonGradientIndices + (p.Selected ? 4 : 2);
    auto fillMarkCell = [&](const CRect& rc)
    {
        if (pGradient[0] >= 0 && pGradient[1] >= 0)
            PaintGradientRect(dc, rc, color(pGradient[1]), color(pGradient[0]), true, 256);
        else
            dc.FillSolidRect(&rc, clrMarkBack);
        dc.Draw3dRect(&rc, clrFrame, clrFrame);
    };
    if (p.IconInSecondHalf && p.CheckBoxInFirstHalf)
    {
        const int nSide = p.ItemRect.Height() - 2;
        CRect rcBox(bRTL ? p.ItemRect.right - 1 - nSide : p.ItemRect.left + 1, p.ItemRect.top + 1, 0, 0);
        rcBox.right = rcBox.left + nSide;
        rcBox.bottom = rcBox.top + nSide;
        fillMarkCell(rcBox);
        PaintMenuCheckMark(dc, rcBox.CenterPoint().x - 3, rcBox.CenterPoint().y - 3, color(TC_TEXT_NORMAL));
    }
    if (p.Checked || p.Radio)
        fillMarkCell(rcFrame);
    if (HasIcon(p))
    {
        CRect rcCaption(rcIcon);
        // The marked state is passed to PaintIcon, so a checked or radio item's icon is drawn as
        // pushed on its mark cell instead of with a separate mark.
        PaintIcon(dc, true, CString(), p.Icon, rcIcon, rcCaption, p.Checked || p.Radio, p.Enabled, p.Selected, 0, false,
                  p.IconEffectColor);
    }
    else
    {
        PaintSysCmdGlyph(dc, p.SysCmdId, rcIcon, p.Selected, false, p.Enabled);
        if (p.Checked)
            PaintMenuCheckMark(dc, rcIcon.CenterPoint().x - 3, rcIcon.CenterPoint().y - 3, color(TC_TEXT_NORMAL));
        else if (p.Radio)
            PaintMenuRadioDot(dc, rcIcon.CenterPoint().x - 3, rcIcon.CenterPoint().y - 3, color(TC_TEXT_NORMAL));
    }
    if (!p.InPlaceRect.IsRectEmpty())
        PaintInPlaceControl(*this, dc, p, true);
    dc.SetBkMode(nOldMode);
    dc.SetTextColor(clrOldText);
}

void CExtPaintManagerXP::PaintMenuSeparator(CDC& dc, const RECT& rc, int nLeftAreaWidth, bool bRarelyUsed,
                                            CObject* pHelperSrc, LPARAM lParam)
{
    const CRect r(rc);
    if (r.IsRectEmpty())
        return;
    // Separators read their direction from the helper object, the same way items do.
    const bool bRTL = OwnerIsRightToLeft(pHelperSrc);
    CRect rcGutter(r), rcBody(r);
    if (bRTL)
    {
        rcGutter.left = r.right - nLeftAreaWidth;
        rcBody.right = rcGutter.left;
    }
    else
    {
        rcGutter.right = r.left + nLeftAreaWidth;
        rcBody.left = rcGutter.right;
    }
    PaintXpGutter(*this, dc, rcGutter, bRarelyUsed, false, pHelperSrc, lParam);
    dc.FillSolidRect(&rcBody, GetColor(TC_XP_LIGHT_FACE, pHelperSrc, lParam));
    // The line sits one pixel above the middle: row 3 of an 8-high separator. It starts 3 pixels
    // past the gutter, so with a 24-pixel gutter, columns 24 to 26 keep the body colour.
    const int y = r.top + r.Height() / 2 - 1;
    const CRect rcLine =
        bRTL ? CRect(r.left, y, rcGutter.left - 3, y + 1) : CRect(rcGutter.right + 3, y, r.right, y + 1);
    dc.FillSolidRect(&rcLine, GetColor(TC_XP_SOFT_SHADOW, pHelperSrc, lParam));
}
