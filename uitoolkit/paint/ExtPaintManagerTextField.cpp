// A one-line text field with an optional drop-down button, in the classic
// look and in the XP family's flat look.
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/core/ExtGlyphBitmap.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

namespace
{

// Paints a one-line text field, with an optional drop-down button, in two looks: the classic paint
// manager and the XP paint manager. Each PaintTextField decodes the state bits in
// TextFieldParams::m_nFlags. It draws the frame and any button around the outer or inner
// rectangle, then fills the inner rectangle. Finally both looks call the shared PaintFieldText,
// which draws the text and restores the DC's colour, font and background mode. The classic look
// builds its frame from the outer rectangle, while the XP look grows the inner one, so callers
// must fill both rectangles consistently.
enum : BYTE
{
    // The states combine with OR; for example 11 means enabled, hot and with a drop-down button.
    FieldDropDown = 1,
    FieldHot = 2,
    FieldPressed = 4,
    FieldEnabled = 8,
};

// Draws a one-pixel flat rectangle outline, because both edge colours are the same.
void FrameIn(CDC& dc, const CRect& rc, COLORREF clr)
{
    dc.Draw3dRect(&rc, clr, clr);
}

void PaintDropDownGlyph(CExtPaintManager& pm, CDC& dc, const CRect& rc, COLORREF clr)
{
    // The glyph is painted with a two-entry colour array whose second entry is the requested arrow
    // colour.
    const COLORREF colors[2] = {0, clr};
    pm.PaintGlyphCentered(dc, rc, CExtGlyphBitmap::GlyphDropDownArrow, colors);
}

void PaintFieldText(CExtPaintManager& pm, CDC& dc, const CExtPaintManager::TextFieldParams& p)
{
    // Empty text returns before any DC state is changed, so nothing needs restoring.
    if (p.m_sText.IsEmpty())
        return;
    const bool bEnabled = (p.m_nFlags & FieldEnabled) != 0;
    // Reads the live system colours, not the theme's table; disabled text is drawn greyed in the
    // shadow colour.
    const COLORREF clrOld = dc.SetTextColor(::GetSysColor(bEnabled ? COLOR_BTNTEXT : COLOR_3DSHADOW));
    CFont* pOldFont = dc.SelectObject(&pm.FontNormal);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    CRect rcText(p.m_rcInner);
    // The text sits 5 pixels right of and 2 pixels below the inner rectangle's top-left corner.
    rcText.left += 5;
    rcText.top += 2;
    UINT nFormat = p.m_nDrawTextFlags;
    // Only bit zero of the resource manager's answer switches on right-to-left reading and right
    // alignment.
    if ((g_ResourceManager->IsRTL() & 1) != 0)
        nFormat |= DT_RTLREADING | DT_RIGHT;
    dc.DrawText(p.m_sText, &rcText, nFormat);
    // Restores the mode, font and colour in reverse order of selection.
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOldFont);
    dc.SetTextColor(clrOld);
}

} // namespace

void CExtPaintManager::PaintTextField(CDC& dc, const TextFieldParams& p)
{
    const bool bEnabled = (p.m_nFlags & FieldEnabled) != 0;
    const bool bHot = (p.m_nFlags & FieldHot) != 0, bPressed = (p.m_nFlags & FieldPressed) != 0;
    CRect r(p.m_rcOuter);
    // A disabled field draws its frame one pixel in horizontally and two vertically, leaving the
    // outer ring unpainted.
    if (!bEnabled)
        r.DeflateRect(1, 2);
    if ((p.m_nFlags & FieldDropDown) != 0)
    {
        if (bEnabled)
        {
            // An enabled drop-down uses the combo frame painter, passing the hot and pressed
            // states.
            ComboFrameParams combo(p.m_pHelperSrc, r, bHot, bPressed, true);
            combo.InMenuItem = true;
            PaintComboFrame(dc, combo);
            // Clears whatever clip region is selected, so the fill and text below are not clipped.
            dc.SelectClipRgn(nullptr);
        }
        else
        {
            FrameIn(dc, r, GetColor(COLOR_WINDOW, p.m_pHelperSrc, p.m_lParam));
            // The button is the right-most thumb-width slice of the deflated frame.
            const CRect rcButton(r.right - ::GetSystemMetrics(SM_CXHTHUMB), r.top, r.right, r.bottom);
            PaintDropDownGlyph(*this, dc, rcButton, GetColor(COLOR_BTNTEXT, p.m_pHelperSrc, p.m_lParam));
        }
    }
    else if (bEnabled && (bHot || bPressed))
        dc.Draw3dRect(&r, GetColor(COLOR_3DSHADOW, p.m_pHelperSrc, p.m_lParam),
                      GetColor(COLOR_3DHILIGHT, p.m_pHelperSrc, p.m_lParam));
    else if (!bEnabled)
        FrameIn(dc, r, GetColor(COLOR_WINDOW, p.m_pHelperSrc, p.m_lParam));
    // The fill uses the inner rectangle, so it covers the frame's interior but not the frame
    // itself.
    CRect rcInner(p.m_rcInner);
    if (!bEnabled)
        rcInner.DeflateRect(0, 1);
    dc.FillSolidRect(&rcInner, GetColor(bEnabled ? COLOR_WINDOW : COLOR_3DFACE, p.m_pHelperSrc, p.m_lParam));
    PaintFieldText(*this, dc, p);
}

void CExtPaintManagerXP::PaintTextField(CDC& dc, const TextFieldParams& p)
{
    const bool bEnabled = (p.m_nFlags & FieldEnabled) != 0;
    const bool bHot = (p.m_nFlags & FieldHot) != 0, bPressed = (p.m_nFlags & FieldPressed) != 0;
    // Quiet means enabled with neither hot nor pressed; only a quiet field keeps its exact inner
    // rectangle.
    const bool bQuiet = bEnabled && !bHot && !bPressed;
    const COLORREF clrBorder = GetColor(TC_XP_HOT_BORDER, p.m_pHelperSrc, p.m_lParam);
    // The fill comes from the live system colours, unlike the border, which comes from the theme's
    // table.
    const COLORREF clrFill = ::GetSysColor(bEnabled ? COLOR_WINDOW : COLOR_3DFACE);
    CRect r(p.m_rcInner);
    // For example, inner (12,10,108,28) becomes (12,10,108,29), then (11,9,109,30) when not quiet.
    ++r.bottom;
    if (!bQuiet)
        r.InflateRect(1, 1);
    if ((p.m_nFlags & FieldDropDown) != 0)
    {
        // The button is placed outside the inner rectangle, to its right, and the field rectangle
        // is widened to include it.
        const int cxButton = ::GetSystemMetrics(SM_CXHTHUMB);
        CRect rcButton(r.right, r.top, r.right + cxButton, r.bottom);
        r.right += cxButton;
        // The excluded area starts 4 pixels in from the button's left, so the narrow strip beside
        // the field is still filled.
        if (bQuiet)
        {
            // the quiet button keeps what lies under it
            CRect rcKeep(rcButton);
            rcKeep.DeflateRect(4, 1, 1, 1);
            dc.ExcludeClipRect(&rcKeep);
        }
        dc.FillSolidRect(&r, clrFill);
        // Resets clipping after the fill so that the frame, button and glyph are drawn unclipped.
        dc.SelectClipRgn(nullptr);
        // Only an enabled hot field gets the push button and border. A pressed field that is not
        // hot gets neither in the drop-down path.
        const bool bButtonPainted = bHot && bEnabled;
        if (bButtonPainted)
        {
            CRect rcPush(rcButton);
            ++rcPush.left;
            PushButtonParams push(this, true, rcPush, "", nullptr, true, true, bPressed, false, true, true, false,
                                  false, 0);
            PaintPushButton(dc, push);
            // The border is drawn after the push button, so it overlays the button's outer edge.
            FrameIn(dc, r, clrBorder);
        }
        else if (!bEnabled)
            FrameIn(dc, r, GetColor(TC_XP_EDGE_NORMAL, p.m_pHelperSrc, p.m_lParam));
        // Skips the one-pixel left edge drawn by the push button or frame, so the arrow centres in
        // what remains.
        if (bButtonPainted || !bEnabled)
            ++rcButton.left;
        // Pressed wins over enabled, so a pressed but disabled field still gets the hot text
        // colour.
        const COLORREF clrGlyph = bPressed   ? GetColor(TC_XP_HOT_TEXT, p.m_pHelperSrc, p.m_lParam)
                                  : bEnabled ? GetColor(COLOR_BTNTEXT, p.m_pHelperSrc, p.m_lParam)
                                             : ::GetSysColor(COLOR_3DSHADOW);
        PaintDropDownGlyph(*this, dc, rcButton, clrGlyph);
    }
    else
    {
        dc.FillSolidRect(&r, clrFill);
        if (bEnabled && (bHot || bPressed))
            FrameIn(dc, r, clrBorder);
        else if (!bEnabled)
            FrameIn(dc, r, GetColor(TC_XP_EDGE_NORMAL, p.m_pHelperSrc, p.m_lParam));
    }
    PaintFieldText(*this, dc, p);
}
