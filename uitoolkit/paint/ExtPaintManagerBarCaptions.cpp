// The non-client chrome of control bars and floating frames: caption strips
// (titles and grippers) and the frames around the client area, and the
// finish under a bar button whose popup menu is open.
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Passed as both caption colours to PaintGradientBackground; every bit is set, so it differs from
// any value RGB() builds, since RGB() leaves the top byte zero.
const COLORREF kNoCaptionColor = static_cast<COLORREF>(-1);

// Returns false for a null object, so a caller can cast pObject to pClass once this returns true.
bool IsBarOfKind(CObject* pObject, CRuntimeClass* pClass)
{
    return pObject != nullptr && pObject->IsKindOf(pClass);
}

// A tool bar on a dock site that lets its parent's background show through.
bool IsUnframedToolBar(CObject* pObject)
{
    // A tool bar with the option set but no dock site does not count, so it still gets its frame
    // and caption fill.
    if (!IsBarOfKind(pObject, RUNTIME_CLASS(CExtToolControlBar)))
        return false;
    auto* pBar = static_cast<CExtToolControlBar*>(pObject);
    return pBar->m_pDockSite != nullptr && (pBar->m_nToolBarOptions & CExtToolControlBar::TbOptNoThemedFrame) != 0;
}

// Horizontal gradients start at the reading side.
void PaintCaptionGradient(CDC& dc, const RECT& rc, COLORREF clrFirst, COLORREF clrSecond, bool bSide, bool bRtl)
{
    // A side caption always takes the colours in the given order and ignores bRtl; only horizontal
    // captions swap them for right-to-left.
    if (bSide)
        CExtPaintManager::PaintGradientRect(dc, rc, clrFirst, clrSecond, true, 256);
    else if (bRtl)
        CExtPaintManager::PaintGradientRect(dc, rc, clrSecond, clrFirst, false, 256);
    else
        CExtPaintManager::PaintGradientRect(dc, rc, clrFirst, clrSecond, false, 256);
}

// Whether a floating frame shows its bar with the trimmed, unellipsised
// caption: the frame of a fixed-size bar.
bool IsFloatingLookFrame(CObject* pObject)
{
    // Any object that is not a mini dock frame, or a frame with no floating bar, gets the
    // ellipsised caption text.
    if (!IsBarOfKind(pObject, RUNTIME_CLASS(CExtMiniDockFrameWnd)))
        return false;
    const CExtControlBar* pBar = static_cast<CExtMiniDockFrameWnd*>(pObject)->GetFloatingExtBar();
    return pBar != nullptr && pBar->IsFixedMode();
}

// Draws nothing for empty text or an empty text rectangle. The text colour, background mode and
// font are swapped in, then restored in reverse order at the end, so the caller's DC state is left
// as it was.
void PaintCaptionText(CExtPaintManager& pm, CDC& dc, const CExtPaintManager::BarCaptionParams& p, COLORREF clrText,
                      bool bSmallNormalFont)
{
    const CString sText(p.Text);
    if (sText.IsEmpty() || p.TextRect.IsRectEmpty())
        return;
    // Side captions use the VertRev fonts and horizontal captions the plain ones; bSmallNormalFont
    // picks the non-bold member of each pair.
    CFont& font = p.SideCaption ? (bSmallNormalFont ? pm.FontSmallVertRev : pm.FontSmallBoldVertRev)
                                : (bSmallNormalFont ? pm.FontSmall : pm.FontSmallBold);
    const COLORREF clrOldText = dc.SetTextColor(clrText);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    CFont* pOldFont = dc.SelectObject(&font);
    CRect rcText = p.TextRect;
    if (p.SideCaption)
    {
        // The font's height is read back from its GDI object to centre the text across the strip;
        // for example a strip 18 wide and an lfHeight of -11 give x = left + (18 - 11) / 2 + 1 =
        // left + 4.
        LOGFONTA lf = {};
        ::GetObjectA(font.GetSafeHandle(), sizeof(lf), &lf);
        const int x = rcText.left + (rcText.Width() - std::abs(lf.lfHeight)) / 2 + 1;
        // The anchor is a zero-size rectangle at (x, bottom - 1); with DT_NOCLIP the text is drawn
        // from that point, past the rectangle's edges.
        const int y = rcText.bottom - 1;
        const int nSaved = dc.SaveDC();
        // Text that runs beyond the top of the text rectangle is clipped off across the caption's
        // full width; SaveDC and RestoreDC remove this clip again once the text is drawn.
        dc.ExcludeClipRect(p.CaptionRect.left, p.CaptionRect.top, p.CaptionRect.right, rcText.top);
        CRect rcAt(x, y, x, y);
        dc.DrawText(sText, &rcAt, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        dc.RestoreDC(nSaved);
    }
    else
    {
        // DT_RIGHT is the only flag right-to-left adds; the text's character order is left to
        // DrawText.
        const UINT nRtl = p.RightToLeft ? DT_RIGHT : 0;
        if (IsFloatingLookFrame(p.Bar))
        {
            // Characters are dropped from the end one at a time until the measured width fits,
            // with no ellipsis; if not even one character fits, sFit ends empty.
            CString sFit = sText;
            while (!sFit.IsEmpty() && CExtPaintManager::MeasureTextWidth(dc, font, sFit) > rcText.Width())
                sFit = sFit.Left(sFit.GetLength() - 1);
            dc.DrawText(sFit, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | nRtl);
        }
        else
            dc.DrawText(sText, &rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | nRtl);
    }
    dc.SelectObject(pOldFont);
    dc.SetBkMode(nOldMode);
    dc.SetTextColor(clrOldText);
}

// The caption rectangle extended down to 4 pixels into the client area; a
// side caption, which already runs further down, keeps its length.
CRect CaptionToClientTop(CExtPaintManager::BarCaptionParams& p)
{
    // Works in the bar's window coordinates: the client top minus the window top is the client's
    // offset inside the window. For example, a window top of 100 and a client top of 122 on screen
    // give 22 + 4 = 26, so bottom becomes max(bottom, 26). A bar that is not a CWnd, or has no
    // window yet, gets the caption rectangle unchanged.
    CRect rc = p.CaptionRect;
    CWnd* pWnd = IsBarOfKind(p.Bar, RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(p.Bar) : nullptr;
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return rc;
    CRect rcWindow, rcClient;
    pWnd->GetWindowRect(&rcWindow);
    pWnd->GetClientRect(&rcClient);
    pWnd->ClientToScreen(&rcClient);
    rc.bottom = std::max<LONG>(rc.bottom, rcClient.top - rcWindow.top + 4);
    return rc;
}

// The gradient of a docked bar continued under its gripper.
void PaintGripperBackground(CExtPaintManagerOffice2003& pm, CDC& dc, CExtControlBar* pBar,
                            const CExtPaintManager::BarCaptionParams& p)
{
    // Returns without painting while the bar has no window. The client rectangle is moved into
    // window coordinates, then stretched to the window's left edge for a side caption or to its
    // top for a horizontal one, so one gradient covers both gripper and client area.
    if (pBar->GetSafeHwnd() == nullptr)
        return;
    CRect rcWindow, rcClient;
    pBar->GetWindowRect(&rcWindow);
    pBar->GetClientRect(&rcClient);
    pBar->ClientToScreen(&rcClient);
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    const CRect rc = p.SideCaption ? CRect(0, rcClient.top, rcClient.right, rcClient.bottom)
                                   : CRect(rcClient.left, 0, rcClient.right, rcClient.bottom);
    // The tool bar button extra space serves as the corner size of the rounded clip, with at least
    // 1 in each direction; if the region cannot be created, the gradient is painted unclipped.
    // RGN_AND keeps the caller's clip, and RestoreDC drops the added region.
    SIZE corner = {0, 0};
    pm.GetToolBarButtonExtraSpace(&corner);
    CRgn rgn;
    const int nSaved = dc.SaveDC();
    if (rgn.CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, std::max<int>(corner.cx, 1),
                               std::max<int>(corner.cy, 1)))
        dc.SelectClipRgn(&rgn, RGN_AND);
    pm.PaintGradientBackground(dc, rc, p.SideCaption, pBar, p.LParam, kNoCaptionColor, kNoCaptionColor);
    // The one-pixel edge is drawn only when both corner sizes are positive and an edge colour
    // index is set: a vertical line two pixels in from the right for a horizontal caption, or a
    // horizontal line two pixels above the bottom for a side caption.
    if (corner.cx > 0 && corner.cy > 0 && pm.ToolBarEdgeColorIndex >= 0)
    {
        const COLORREF clrEdge = pm.GetColor(pm.ToolBarEdgeColorIndex, pBar, p.LParam);
        if (p.SideCaption)
            dc.FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, clrEdge);
        else
            dc.FillSolidRect(rc.right - 2, rc.top, 1, rc.Height(), clrEdge);
    }
    dc.RestoreDC(nSaved);
}

// Dark dots over light ones a pixel down and right, one every dot, offset
// and gap, the run ending at the far end of the span.
void PaintGripperDots(CExtPaintManager& pm, CDC& dc, const CExtPaintManager::BarCaptionParams& p)
{
    const COLORREF clrDark = pm.GetColor(CExtPaintManager::TC_2003_GRIPPER_DARK, p.Bar, p.LParam);
    const COLORREF clrLight = pm.GetColor(CExtPaintManager::TC_2003_GRIPPER_LIGHT, p.Bar, p.LParam);
    const CExtPaintManagerOffice2003::GripperDotMetrics& m = CExtPaintManagerOffice2003::GetGripperDotMetrics();
    // One pitch per axis is dot plus light offset plus gap. With a horizontal caption from x 0 to
    // 100 the span runs from 4 to 94; a pitch of 4 gives 90 / 4 = 22 dots, the first at x 90 and
    // the last at 6. A span shorter than one pitch gives no dots.
    const CSize pitch = m.Dot + m.LightOffset + m.Gap;
    const CRect& rc = p.CaptionRect;
    auto paintDot = [&](int x, int y)
    {
        // The light dot goes down first so the dark dot painted over it leaves the light one
        // showing only at its offset.
        dc.FillSolidRect(x + m.LightOffset.cx, y + m.LightOffset.cy, m.Dot.cx, m.Dot.cy, clrLight);
        dc.FillSolidRect(x, y, m.Dot.cx, m.Dot.cy, clrDark);
    };
    if (p.SideCaption)
    {
        const int x = rc.left + 1 + (rc.Width() - m.Dot.cx) / 2;
        const int nTop = rc.top + 4, nBottom = rc.bottom - 6;
        const int nDots = (nBottom - nTop) / pitch.cy;
        for (int i = 0; i < nDots; ++i)
            paintDot(x, nBottom - (i + 1) * pitch.cy);
    }
    else
    {
        const int y = rc.top + 1 + (rc.Height() - m.Dot.cy) / 2;
        const int nLeft = rc.left + 4, nRight = rc.right - 6;
        const int nDots = (nRight - nLeft) / pitch.cx;
        for (int i = 0; i < nDots; ++i)
            paintDot(nRight - (i + 1) * pitch.cx, y);
    }
}

// Builds an 8x8 pattern bitmap and blits it through a brush into a three-pixel strip of the
// caption. At 8 bits per pixel or less the pattern is monochrome, built from a bit table;
// otherwise it is a colour bitmap drawn on the face colour.
void PaintXpGripperPattern(CExtPaintManager& pm, CDC& dc, const CExtPaintManager::BarCaptionParams& p)
{
    const CRect& rc = p.CaptionRect;
    const bool bSide = p.SideCaption;
    CBitmap bmp;
    if (CExtPaintManager::GetScreenBitsPerPixel() <= 8)
    {
        WORD bits[8];
        for (int i = 0; i < 8; ++i)
            bits[i] = bSide ? ((i & 1) == 0 ? 0xFF : 0x00) : 0xAA;
        // Each row of the monochrome bitmap sits in its own WORD because CreateBitmap expects scan
        // lines aligned to 16 bits.
        bmp.Attach(::CreateBitmap(8, 8, 1, 1, bits));
    }
    else
    {
        const COLORREF clrFace = pm.GetColor(CExtPaintManager::TC_FACE_NORMAL, p.Bar, p.LParam);
        const COLORREF c15 = pm.GetColor(COLOR_3DFACE, p.Bar, p.LParam);
        const COLORREF c16 = pm.GetColor(COLOR_3DSHADOW, p.Bar, p.LParam);
        // The line colour is two thirds 3DFACE and one third 3DSHADOW per channel; for example 192
        // and 128 give (384 + 128) / 3 = 170, then it is snapped to the nearest colour the DC can
        // show.
        const COLORREF clrLine =
            dc.GetNearestColor(RGB((2 * GetRValue(c15) + GetRValue(c16)) / 3, (2 * GetGValue(c15) + GetGValue(c16)) / 3,
                                   (2 * GetBValue(c15) + GetBValue(c16)) / 3));
        bmp.Attach(::CreateCompatibleBitmap(dc.GetSafeHdc(), 8, 8));
        HDC hMem = ::CreateCompatibleDC(dc.GetSafeHdc());
        if (bmp.GetSafeHandle() != nullptr && hMem != nullptr)
        {
            HGDIOBJ hOldBmp = ::SelectObject(hMem, bmp.GetSafeHandle());
            CDC* pMem = CDC::FromHandle(hMem);
            pMem->FillSolidRect(0, 0, 8, 8, clrFace);
            CPen pen(PS_SOLID, 1, clrLine);
            CPen* pOldPen = pMem->SelectObject(&pen);
            // Lines every second pixel, at 0, 2, 4 and 6: horizontal for a side caption, vertical
            // otherwise.
            for (int i = 0; i < 8; i += 2)
            {
                pMem->MoveTo(bSide ? 0 : i, bSide ? i : 0);
                pMem->LineTo(bSide ? 8 : i, bSide ? i : 8);
            }
            // The old pen and bitmap go back into the memory DC before it is deleted, so the
            // pattern bitmap is no longer selected there when the brush is built from it.
            pMem->SelectObject(pOldPen);
            ::SelectObject(hMem, hOldBmp);
        }
        if (hMem != nullptr)
            ::DeleteDC(hMem);
    }
    // If either bitmap creation failed, or the brush cannot be made, nothing is painted.
    if (bmp.GetSafeHandle() == nullptr)
        return;
    CBrush brush(&bmp);
    if (brush.GetSafeHandle() == nullptr)
        return;
    // A strip three pixels thick: columns left+6 to left+9 for a side caption, rows top+6 to top+9
    // for a horizontal one, each kept a couple of pixels in from the caption's ends.
    const CRect rcStrip = bSide ? CRect(rc.left + 6, rc.top + 2, rc.left + 9, rc.bottom - 2)
                                : CRect(rc.left + 3, rc.top + 6, rc.right - 1, rc.top + 9);
    // A monochrome pattern brush takes the DC background colour for its background bits, so the
    // light face colour is set here and then restored after the blit.
    const COLORREF clrOldBk = dc.SetBkColor(pm.GetColor(CExtPaintManager::TC_XP_LIGHT_FACE, p.Bar, p.LParam));
    CBrush* pOldBrush = dc.SelectObject(&brush);
    dc.PatBlt(rcStrip.left, rcStrip.top, rcStrip.Width(), rcStrip.Height(), 0x00A000C9);
    dc.SelectObject(pOldBrush);
    dc.SetBkColor(clrOldBk);
}

// The dotted outline of a docked XP frame at low colour depths.
void PaintDottedOutline(CExtPaintManager& pm, CDC& dc, const CRect& rc, bool bPlainBorder, CObject* pBar, LPARAM lParam)
{
    const WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    CBitmap bmp;
    bmp.Attach(::CreateBitmap(8, 8, 1, 1, bits));
    HPEN hPen = nullptr;
    if (bmp.GetSafeHandle() != nullptr)
    {
        // The pen is built from the pattern bitmap; if that fails it falls back to a solid shadow
        // pen, and failing that, to the stock black pen.
        LOGBRUSH lb = {BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bmp.GetSafeHandle())};
        hPen = ::ExtCreatePen(PS_GEOMETRIC, 1, &lb, 0, nullptr);
    }
    if (hPen == nullptr)
        hPen = ::CreatePen(PS_SOLID, 1, pm.GetColor(COLOR_3DSHADOW, pBar, lParam));
    HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hPen != nullptr ? hPen : ::GetStockObject(BLACK_PEN));
    if (bPlainBorder)
    {
        // Closes the rectangle by repeating the first point; right and bottom are one less because
        // the rectangle's own right and bottom are exclusive.
        const POINT pts[5] = {{rc.left, rc.top},
                              {rc.right - 1, rc.top},
                              {rc.right - 1, rc.bottom - 1},
                              {rc.left, rc.bottom - 1},
                              {rc.left, rc.top}};
        dc.Polyline(pts, 5);
    }
    else
    {
        // Nine points cut each corner diagonally by two pixels and close back on the start.
        const POINT pts[9] = {
            {rc.left + 2, rc.top},         {rc.right - 3, rc.top},        {rc.right - 1, rc.top + 2},
            {rc.right - 1, rc.bottom - 3}, {rc.right - 3, rc.bottom - 1}, {rc.left + 2, rc.bottom - 1},
            {rc.left, rc.bottom - 3},      {rc.left, rc.top + 2},         {rc.left + 2, rc.top}};
        dc.Polyline(pts, 9);
    }
    ::SelectObject(dc.GetSafeHdc(), hOld);
    if (hPen != nullptr)
        ::DeleteObject(hPen);
}

} // namespace

// The classic look. A docked bar that has neither a floating frame nor a pane title gets a gripper
// of two raised three-pixel bars and no text. Every other caption gets a fill and then text
// through PaintCaptionText.
void CExtPaintManager::PaintBarCaption(CDC& dc, BarCaptionParams& p)
{
    // A caption with no area gets nothing: the fills and frames below would
    // turn negative extents round and paint outside it.
    if (p.CaptionRect.IsRectEmpty())
        return;
    if (!p.FloatingFrame && !p.PaneTitle)
    {
        const COLORREF clrLight = GetColor(TC_HILIGHT_NORMAL, p.Bar, p.LParam);
        const COLORREF clrShadow = GetColor(TC_SHADOW_NORMAL, p.Bar, p.LParam);
        CRect rc = p.CaptionRect;
        if (p.SideCaption)
        {
            // For a side caption from (0,0) to (10,100) the first bar is (4,1,7,100) and the
            // second, shifted by 3, is (7,1,10,100); horizontal captions stack the two bars
            // vertically in the same way.
            rc.DeflateRect(4, 1, 4, 0);
            rc.right = rc.left + 3;
            dc.Draw3dRect(&rc, clrLight, clrShadow);
            rc.OffsetRect(3, 0);
        }
        else
        {
            rc.OffsetRect(1, 0);
            rc.DeflateRect(0, 4, 1, 4);
            rc.bottom = rc.top + 3;
            dc.Draw3dRect(&rc, clrLight, clrShadow);
            rc.OffsetRect(0, 3);
        }
        dc.Draw3dRect(&rc, clrLight, clrShadow);
        return;
    }
    CRect rc = p.CaptionRect;
    // Only docked captions are inset by one pixel; floating frames fill their whole caption
    // rectangle.
    if (!p.FloatingFrame)
        rc.DeflateRect(1, 1);
    COLORREF clrText;
    if (p.PaneTitle)
    {
        // Floating frames are filled with the active colours even when inactive, but their text
        // colour still follows p.Active.
        const bool bActiveLook = p.Active || p.FloatingFrame;
        if (!p.NoFill)
        {
            const COLORREF clrFirst =
                GetColor(bActiveLook ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION, p.Bar, p.LParam);
            // At 8 bits per pixel or less the first colour is used as a solid fill in place of the
            // gradient.
            if (GetScreenBitsPerPixel() <= 8)
                dc.FillSolidRect(&rc, clrFirst);
            else
                PaintCaptionGradient(dc, rc, clrFirst,
                                     GetColor(bActiveLook ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION,
                                              p.Bar, p.LParam),
                                     p.SideCaption, p.RightToLeft);
        }
        clrText = GetColor(p.Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT, p.Bar, p.LParam);
    }
    else
    {
        // A floating frame without a pane title always uses the selection colours, with no
        // low-colour case.
        dc.FillSolidRect(&rc, GetColor(COLOR_HIGHLIGHT, p.Bar, p.LParam));
        clrText = GetColor(COLOR_HIGHLIGHTTEXT, p.Bar, p.LParam);
    }
    // The non-bold font is used only for pane titles that are docked.
    PaintCaptionText(*this, dc, p, clrText, p.PaneTitle && !p.FloatingFrame);
}

// The XP look. The gripper case fills the caption with the face colour, except for unframed tool
// bars, then always paints the gripper pattern.
void CExtPaintManagerXP::PaintBarCaption(CDC& dc, BarCaptionParams& p)
{
    if (p.CaptionRect.IsRectEmpty())
        return;
    if (!p.FloatingFrame && !p.PaneTitle)
    {
        if (!IsUnframedToolBar(p.Bar))
        {
            CRect rc = p.CaptionRect;
            rc.DeflateRect(1, 1);
            dc.FillSolidRect(&rc, GetColor(TC_FACE_NORMAL, p.Bar, p.LParam));
        }
        PaintXpGripperPattern(*this, dc, p);
        return;
    }
    const bool bInactiveTitle = p.PaneTitle && !p.Active;
    if (!p.NoFill)
    {
        // Captions without a pane title are filled with the shadow colour, active pane titles with
        // the highlight colour, and inactive ones with the XP face colour.
        const int nFill = !p.PaneTitle ? COLOR_3DSHADOW : p.Active ? COLOR_HIGHLIGHT : TC_XP_FACE;
        dc.FillSolidRect(&p.CaptionRect, GetColor(nFill, p.Bar, p.LParam));
        // Only docked inactive pane titles get the shadow frame without corners, and only when the
        // fill is painted.
        if (bInactiveTitle && !p.FloatingFrame)
        {
            const COLORREF clrFrame = GetColor(COLOR_3DSHADOW, p.Bar, p.LParam);
            Draw3dRectNoCorners(dc, p.CaptionRect, clrFrame, clrFrame);
        }
    }
    PaintCaptionText(*this, dc, p, GetColor(bInactiveTitle ? COLOR_BTNTEXT : COLOR_CAPTIONTEXT, p.Bar, p.LParam),
                     p.PaneTitle);
}

// The Office 2003 look. Floating frames, objects that are neither a control bar nor an auto-hide
// slider, low colour depths and floating bars on a dock site all fall back to the XP look.
void CExtPaintManagerOffice2003::PaintBarCaption(CDC& dc, BarCaptionParams& p)
{
    if (p.CaptionRect.IsRectEmpty())
        return;
    const bool bSlider = IsBarOfKind(p.Bar, RUNTIME_CLASS(CExtDynAutoHideSlider));
    const bool bBar = IsBarOfKind(p.Bar, RUNTIME_CLASS(CExtControlBar));
    if (p.FloatingFrame || !(bBar || bSlider) || GetScreenBitsPerPixel() <= 8)
    {
        CExtPaintManagerXP::PaintBarCaption(dc, p);
        return;
    }
    bool bPlain = false;
    if (bBar)
    {
        auto* pBar = static_cast<CExtControlBar*>(p.Bar);
        if (pBar->m_pDockSite != nullptr && pBar->IsFloating())
        {
            CExtPaintManagerXP::PaintBarCaption(dc, p);
            return;
        }
        const bool bToolBar = pBar->IsKindOf(RUNTIME_CLASS(CExtToolControlBar));
        // A bar is plain if it is a panel bar, an unframed tool bar, or has no dock site, unless
        // it is a tool bar with the gradient-undocked option set.
        bPlain =
            pBar->IsKindOf(RUNTIME_CLASS(CExtPanelControlBar)) || IsUnframedToolBar(pBar) ||
            (pBar->m_pDockSite == nullptr && (!bToolBar || (static_cast<CExtToolControlBar*>(pBar)->m_nToolBarOptions &
                                                            CExtToolControlBar::TbOptGradientUndocked) == 0));
    }
    // The earlier fallback guarantees bar or slider, so reaching here with no slider means bBar
    // was true and p.Bar is a CExtControlBar. Plain bars and menu bars get only the dots, without
    // the gradient behind them.
    if (!p.PaneTitle && !bSlider)
    {
        auto* pBar = static_cast<CExtControlBar*>(p.Bar);
        if (!bPlain && !pBar->IsKindOf(RUNTIME_CLASS(CExtMenuControlBar)))
            PaintGripperBackground(*this, dc, pBar, p);
        PaintGripperDots(*this, dc, p);
        return;
    }
    // NoFill is written into the caller's parameters, so it is still set when the XP painter below
    // runs, and that painter skips its fill and leaves this gradient showing; active captions keep
    // the XP highlight fill.
    if (!p.Active)
        p.NoFill = true;
    // The gradient is painted only for inactive pane titles and for slider captions that are not
    // pane titles, and it reaches down into the client area through CaptionToClientTop.
    if ((p.PaneTitle && !p.Active) || (bSlider && !p.PaneTitle))
        PaintCaptionGradient(dc, CaptionToClientTop(p), GetColor(TC_2003_BACK_LIGHT, p.Bar, p.LParam),
                             GetColor(TC_2003_BACK_DARK, p.Bar, p.LParam), false, p.RightToLeft && !p.SideCaption);
    CExtPaintManagerXP::PaintBarCaption(dc, p);
}

// The Studio 2005 look. Anything other than a pane title goes to Office 2003; a pane title is
// filled here, from the caption down into the client area, and the base painter then adds only the
// text.
void CExtPaintManagerStudio2005::PaintBarCaption(CDC& dc, BarCaptionParams& p)
{
    if (p.CaptionRect.IsRectEmpty())
        return;
    if (!p.PaneTitle)
    {
        CExtPaintManagerOffice2003::PaintBarCaption(dc, p);
        return;
    }
    const CRect rc = CaptionToClientTop(p);
    if (GetScreenBitsPerPixel() > 8)
    {
        if (p.Active)
        {
            // These colours are looked up with no bar and no LParam, so they do not vary with the
            // bar being painted.
            const COLORREF clrFrom = GetColor(TC_2005_CAPTION_ACTIVE_FROM, nullptr, 0);
            const COLORREF clrTo = GetColor(TC_2005_CAPTION_ACTIVE_TO, nullptr, 0);
            // the first colour of a vertical gradient lands at the bottom
            PaintGradientRect(dc, rc, clrTo, clrFrom, !p.SideCaption, 256);
        }
        else
            dc.FillSolidRect(&rc, GetColor(TC_2005_CAPTION_INACTIVE, nullptr, 0));
    }
    else
        dc.FillSolidRect(&rc, GetColor(p.Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION, nullptr, 0));
    // NoFill makes the XP and classic painters skip their own fill (and the XP inactive frame), so
    // only the text is drawn over this fill.
    p.NoFill = true;
    if (IsLunaSchemeUsed())
        CExtPaintManagerXP::PaintBarCaption(dc, p);
    else
        CExtPaintManager::PaintBarCaption(dc, p);
}

// Returns before touching the clip if the window rectangle is empty. Excluding the client
// rectangle first confines every fill to the non-client border; the final intersection keeps later
// painting inside the window rectangle.
void CExtPaintManager::PaintBarFrame(CDC& dc, BarFrameParams& p)
{
    if (p.WindowRect.IsRectEmpty())
        return;
    dc.ExcludeClipRect(&p.ClientRect);
    // Unframed tool bars return here with the client rectangle still excluded from the clip.
    if (IsUnframedToolBar(p.Bar))
        return;
    const COLORREF clrFace = GetColor(TC_FACE_NORMAL, p.Bar, p.LParam);
    const COLORREF clrLight = GetColor(TC_HILIGHT_NORMAL, p.Bar, p.LParam);
    const COLORREF clrShadow = GetColor(TC_SHADOW_NORMAL, p.Bar, p.LParam);
    CRect rc = p.WindowRect;
    dc.FillSolidRect(&rc, clrFace);
    // A floating frame gets two rings: face and dark shadow outside, light and shadow inside. A
    // docked frame gets a single ring unless NoEdge is set.
    if (p.Floating)
    {
        dc.Draw3dRect(&rc, clrFace, GetColor(TC_DKSHADOW_NORMAL, p.Bar, p.LParam));
        rc.DeflateRect(1, 1);
        dc.Draw3dRect(&rc, clrLight, clrShadow);
    }
    else if (!p.NoEdge)
        dc.Draw3dRect(&rc, clrLight, clrShadow);
    dc.IntersectClipRect(&p.WindowRect);
}

void CExtPaintManagerXP::PaintBarFrame(CDC& dc, BarFrameParams& p)
{
    if (p.WindowRect.IsRectEmpty())
        return;
    dc.ExcludeClipRect(&p.ClientRect);
    CRect rc = p.WindowRect;
    // A floating frame gets two shadow rings, filled with the light frame colour when NoEdge is
    // set. The corner pixels are set on the inner ring; for a window from (0,0) to (50,30) they
    // are (1,1), (1,28), (48,1) and (48,28).
    if (p.Floating)
    {
        const COLORREF clrOldBk = dc.GetBkColor();
        const COLORREF clrShadow = GetColor(COLOR_3DSHADOW, p.Bar, p.LParam);
        dc.FillSolidRect(&rc, GetColor(p.NoEdge ? TC_XP_FRAME_LIGHT : TC_XP_FRAME_FACE, p.Bar, p.LParam));
        dc.Draw3dRect(&rc, clrShadow, clrShadow);
        CRect rcInner = rc;
        rcInner.DeflateRect(1, 1);
        dc.Draw3dRect(&rcInner, clrShadow, clrShadow);
        rc.DeflateRect(1, 1, 2, 2);
        dc.SetPixel(rc.left, rc.top, clrShadow);
        dc.SetPixel(rc.left, rc.bottom, clrShadow);
        dc.SetPixel(rc.right, rc.top, clrShadow);
        dc.SetPixel(rc.right, rc.bottom, clrShadow);
        dc.SetBkColor(clrOldBk);
        // Unlike the classic painter, this one clears the clip region entirely when it is done.
        dc.SelectClipRgn(nullptr);
        return;
    }
    // The unframed check applies only to docked frames, since floating frames have already
    // returned above.
    if (IsUnframedToolBar(p.Bar))
        return;
    const COLORREF clrOldBk = dc.GetBkColor();
    dc.FillSolidRect(&rc, GetColor(TC_FACE_NORMAL, p.Bar, p.LParam));
    if (!p.NoEdge)
    {
        const COLORREF clrEdge = GetColor(COLOR_3DFACE, p.Bar, p.LParam);
        dc.Draw3dRect(&rc, clrEdge, clrEdge);
    }
    // The dotted outline appears only at 8 bits per pixel or less; XpFrameOutline selects the
    // square outline over the one with cut corners.
    if (!p.NoDottedOutline && GetScreenBitsPerPixel() <= 8)
        PaintDottedOutline(*this, dc, rc, XpFlags.XpFrameOutline, p.Bar, p.LParam);
    dc.SetBkColor(clrOldBk);
    dc.SelectClipRgn(nullptr);
}

// At more than 8 bits per pixel, docked control bars get no frame at all, and the clip is left
// untouched.
void CExtPaintManagerOffice2003::PaintBarFrame(CDC& dc, BarFrameParams& p)
{
    if (p.WindowRect.IsRectEmpty())
        return;
    if (!p.Floating && IsBarOfKind(p.Bar, RUNTIME_CLASS(CExtControlBar)) && GetScreenBitsPerPixel() > 8)
        return;
    CExtPaintManagerXP::PaintBarFrame(dc, p);
}

void CExtPaintManagerStudio2005::PaintBarFrame(CDC& dc, BarFrameParams& p)
{
    // Only floating frames with NoEdge set, that are not tool bars and have a non-empty rectangle,
    // get the frame below; every other case goes to Office 2003.
    if (IsBarOfKind(p.Bar, RUNTIME_CLASS(CExtToolControlBar)) || !(p.Floating && p.NoEdge) ||
        p.WindowRect.IsRectEmpty())
    {
        CExtPaintManagerOffice2003::PaintBarFrame(dc, p);
        return;
    }
    dc.ExcludeClipRect(&p.ClientRect);
    CRect rc = p.WindowRect;
    const COLORREF clrFace = GetColor(TC_FACE_NORMAL, p.Bar, p.LParam);
    dc.FillSolidRect(&rc, clrFace);
    // Two rings: face and dark shadow outside, window colour and shadow inside.
    dc.Draw3dRect(&rc, clrFace, GetColor(COLOR_3DDKSHADOW, p.Bar, p.LParam));
    rc.DeflateRect(1, 1);
    dc.Draw3dRect(&rc, GetColor(COLOR_WINDOW, p.Bar, p.LParam), GetColor(COLOR_3DSHADOW, p.Bar, p.LParam));
    dc.IntersectClipRect(&p.WindowRect);
}

// The classic and XP themes leave the button to paint itself.
void CExtPaintManager::PaintTrackedButtonBackground(CDC&, CExtBarButton*, LPARAM)
{
}

void CExtPaintManagerOffice2003::PaintTrackedButtonBackground(CDC& dc, CExtBarButton* pButton, LPARAM lParam)
{
    // Checks the colour depth of the target DC rather than of the screen; a null button or a depth
    // of 8 bits or less paints nothing.
    if (pButton == nullptr || GetDcBitsPerPixel(dc) <= 8)
        return;
    const CRect rcButton = pButton->GetRect();
    CRect rc = rcButton;
    rc.DeflateRect(1, 1);
    PaintGradientRect(dc, rc, GetColor(TC_2003_TOOLBAR_DARK, pButton, lParam),
                      GetColor(TC_2003_TOOLBAR_LIGHT, pButton, lParam), true, 256);
    const CExtToolControlBar* pBar = pButton->GetBar();
    // The frame is drawn on the full button rectangle, outside the inset gradient, and only for
    // bars docked vertically; colour buttons and separated drop-downs do not get it.
    if (pBar != nullptr && pBar->IsDockedVertically() && !pButton->IsKindOf(RUNTIME_CLASS(CExtBarColorButton)) &&
        !pButton->IsSeparatedDropDown())
    {
        const COLORREF clrFrame = GetColor(TC_XP_GRIPPER, pButton, lParam);
        dc.Draw3dRect(&rcButton, clrFrame, clrFrame);
    }
}
