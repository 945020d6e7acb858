// Separators of tool bars, status bars and menus: the classic etched line,
// the XP family's soft one-pixel line, and the Office 2003 band of bars.
#include "uitoolkit/bars/ExtStatusControlBar.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"

// Draws a two-pixel etched line across the middle of rc, a vertical one when bHorz is set and a
// horizontal one otherwise, shadow on the top or left pixel and highlight on the other, after an
// optional face fill.
void CExtPaintManager::PaintSeparator(CDC& dc, const RECT& rc, bool bHorz, bool bTransparentBackground,
                                      CObject* pHelperSrc, LPARAM lParam)
{
    const CRect r(rc);
    if (!bTransparentBackground)
        dc.FillSolidRect(&r, GetColor(TC_FACE_NORMAL, pHelperSrc, lParam));
    const COLORREF clrShadow = GetColor(TC_SHADOW_NORMAL, pHelperSrc, lParam);
    const COLORREF clrHilight = GetColor(TC_HILIGHT_NORMAL, pHelperSrc, lParam);
    if (bHorz)
    {
        // For rc (10, 0, 11, 20), m = 10 and the frame is (9, 0, 11, 19): column 9 in shadow,
        // column 10 in highlight, 19 pixels each, so the line starts one pixel left of rc and
        // stops one short of its bottom.
        const int m = (r.left + r.right) / 2;
        dc.Draw3dRect(CRect(m - 1, r.top, m + 1, r.bottom - 1), clrShadow, clrHilight);
    }
    else
    {
        const int m = (r.top + r.bottom) / 2;
        // The same band turned round, one pixel short of the right edge.
        dc.Draw3dRect(CRect(r.left, m - 1, r.right - 1, m + 1), clrShadow, clrHilight);
    }
}

// One soft-shadow line just before the middle; for rc (0, 0, 20, 10) with bHorz false it fills row
// 4 from x = 1 to 18, 18 pixels.
void CExtPaintManagerXP::PaintSeparator(CDC& dc, const RECT& rc, bool bHorz, bool bTransparentBackground,
                                        CObject* pHelperSrc, LPARAM lParam)
{
    const CRect r(rc);
    if (!bTransparentBackground)
        dc.FillSolidRect(&r, GetColor(TC_FACE_NORMAL, pHelperSrc, lParam));
    const COLORREF clr = GetColor(TC_XP_SOFT_SHADOW, pHelperSrc, lParam);
    // The line leaves one pixel free at each end; a rectangle with no room
    // for it gets none rather than a line turned round outside its span.
    if (bHorz)
    {
        // A height of 2 gives bottom - 1 = top + 1, so nothing is drawn.
        if (r.bottom - 1 > r.top + 1)
            dc.FillSolidRect(CRect(r.left + r.Width() / 2 - 1, r.top + 1, r.left + r.Width() / 2, r.bottom - 1), clr);
    }
    else if (r.right - 1 > r.left + 1)
        dc.FillSolidRect(CRect(r.left + 1, r.top + r.Height() / 2 - 1, r.right - 1, r.top + r.Height() / 2), clr);
}

void CExtPaintManagerOffice2003::PaintSeparator(CDC& dc, const RECT& rc, bool bHorz, bool bTransparentBackground,
                                                CObject* pHelperSrc, LPARAM lParam)
{
    // Only tool bars, bar buttons and status bars get the band; a null or other owner, or a DC of
    // 8 bits per pixel or less, takes the XP line instead, with its rule about room.
    const bool bBarOwner = pHelperSrc != nullptr && (pHelperSrc->IsKindOf(RUNTIME_CLASS(CExtToolControlBar)) ||
                                                     pHelperSrc->IsKindOf(RUNTIME_CLASS(CExtBarButton)) ||
                                                     pHelperSrc->IsKindOf(RUNTIME_CLASS(CExtStatusControlBar)));
    if (!bBarOwner || GetDcBitsPerPixel(dc) <= 8)
    {
        CExtPaintManagerXP::PaintSeparator(dc, rc, bHorz, bTransparentBackground, pHelperSrc, lParam);
        return;
    }
    // pHelperSrc is not null here, since a null owner returned above.
    const bool bStatusBar = pHelperSrc->IsKindOf(RUNTIME_CLASS(CExtStatusControlBar)) != FALSE;
    const CRect r(rc);
    if (!bTransparentBackground)
        dc.FillSolidRect(&r, GetColor(TC_FACE_NORMAL, pHelperSrc, lParam));
    CRect band;
    if (bHorz)
    {
        const int m = (r.left + r.right) / 2;
        band.SetRect(m - 1, r.top, m + 1, r.bottom);
        // Outside a status bar the band is cut 3 pixels at the top and 4 at the bottom: for a tool
        // bar rc (0, 0, 10, 20) it is (4, 3, 6, 16), 2 x 13 = 26 pixels.
        if (!bStatusBar)
            band.DeflateRect(0, 3, 0, 4);
    }
    else
    {
        const int m = (r.top + r.bottom) / 2;
        band.SetRect(r.left, m - 1, r.right, m + 1);
        // Turned round: 4 pixels off the left and 5 off the right outside a status bar.
        if (!bStatusBar)
            band.DeflateRect(4, 0, 5, 0);
    }
    // A 2-pixel band gives one dark line on the top or left and one light line on the other.
    dc.Draw3dRect(&band, GetColor(TC_2003_ROW_DARK, pHelperSrc, lParam),
                  GetColor(TC_2003_ROW_LIGHT, pHelperSrc, lParam));
}
