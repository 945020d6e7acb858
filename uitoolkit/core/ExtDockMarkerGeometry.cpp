/*
 * Works out where the docking markers, their outer frames and the compass square sit inside a
 * rectangle, and shades a docking preview bitmap in place. PlaceMarker centres a cx by cy box and
 * pins it to one edge for the four side kinds; PlaceOuterFrame reuses it and then moves the box
 * inward by that side's margin. ShadeDockingPreview walks a bottom-up 32-bit buffer row by row. It
 * turns each row index into a y counted from the top, so the body and tab rectangles and OnBorder
 * all work in top-down coordinates.
 */
#include "uitoolkit/core/ExtDockMarkerGeometry.h"

#include "uitoolkit/core/ExtColorMath.h"

namespace
{

bool Inside(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

DWORD ToPixel(COLORREF c)
{
    return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c);
}

COLORREF FromPixel(DWORD px)
{
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

// Integer midpoint with the difference halved toward zero, so it leans to nOld: HalfWay(255, 0) is
// 128, while HalfWay(0, 255) is 127.
int HalfWay(int nOld, int nNew)
{
    return nOld + (nNew - nOld) / 2;
}

// Whether (x, y) of the shape lies on the preview's border: a band b pixels
// deep along the outline. With the tab at the top the bands across the
// preview sit one row lower: the tab's outer band and the body's band
// towards the tab are b + 1 rows deep, the body's far band b - 1.
bool OnBorder(int x, int y, bool bTabShape, bool bTabTop, const RECT& rcBody, const RECT& rcTab, int b)
{
    if (b < 1)
        return false;
    if (bTabShape && Inside(rcTab, x, y))
    {
        const bool bOuterBand = bTabTop ? y <= rcTab.top + b : y >= rcTab.bottom - b;
        return bOuterBand || x < rcTab.left + b || x >= rcTab.right - b;
    }
    if (!Inside(rcBody, x, y))
        return false;
    // With the tab at the top this band runs from bottom - b + 1 to bottom - 1, because bottom
    // itself is outside the body; for b = 1 it is empty.
    const bool bAwayBand = bTabTop ? y > rcBody.bottom - b : y < rcBody.top + b;
    if (bAwayBand || x < rcBody.left + b || x >= rcBody.right - b)
        return true;
    const bool bTowardsBand = bTabTop ? y <= rcBody.top + b : y >= rcBody.bottom - b;
    if (!bTowardsBand)
        return false;
    // where the tab joins the body the outline stays open
    return !(bTabShape && x >= rcTab.left + b && x < rcTab.right - b);
}

} // namespace

RECT CExtDockMarkerGeometry::PlaceMarker(int nKind, const RECT& rc, int cx, int cy)
{
    // Centred on both axes, with the odd pixel going to the right or bottom: a width of 201 and cx
    // 23 give left + 89. A box bigger than rc gets a negative offset and sticks out on both sides.
    const int nCentredX = rc.left + (rc.right - rc.left - cx) / 2;
    const int nCentredY = rc.top + (rc.bottom - rc.top - cy) / 2;
    POINT pt = {nCentredX, nCentredY};
    // Only the four side kinds are pinned to an edge; every other kind, the compass centre and the
    // tab included, stays centred.
    switch (nKind)
    {
    case KindTop: pt.y = rc.top; break;
    case KindBottom: pt.y = rc.bottom - cy; break;
    case KindLeft: pt.x = rc.left; break;
    case KindRight: pt.x = rc.right - cx; break;
    default: break;
    }
    return RECT{pt.x, pt.y, pt.x + cx, pt.y + cy};
}

RECT CExtDockMarkerGeometry::PlaceOuterFrame(int nKind, const RECT& rc, int cxFrame, int cyFrame, const RECT& rcMargins)
{
    // The frame is first placed like a marker of its own size, centred along its edge, and then
    // pushed inward by that edge's margin only: with margins of 5, a top frame moves from y 0 to
    // 5.
    CRect r(PlaceMarker(nKind, rc, cxFrame, cyFrame));
    switch (nKind)
    {
    case KindTop: r.OffsetRect(0, rcMargins.top); break;
    case KindBottom: r.OffsetRect(0, -rcMargins.bottom); break;
    case KindLeft: r.OffsetRect(rcMargins.left, 0); break;
    case KindRight: r.OffsetRect(-rcMargins.right, 0); break;
    default: break;
    }
    return r;
}

POINT CExtDockMarkerGeometry::OuterImageOffset(int nKind)
{
    switch (nKind)
    {
    case KindBottom: return POINT{4, 3};
    case KindRight: return POINT{3, 4};
    default: return POINT{4, 4};
    }
}

POINT CExtDockMarkerGeometry::LayoutShift(int nKind, bool bCompass)
{
    if (nKind == KindTab)
        return POINT{1, 1};
    if (!bCompass)
        return POINT{0, 0};
    switch (nKind)
    {
    case KindTop: return POINT{1, 10};
    case KindBottom: return POINT{1, -8};
    case KindLeft: return POINT{10, 1};
    case KindRight: return POINT{-8, 1};
    default: return POINT{0, 0};
    }
}

RECT CExtDockMarkerGeometry::CompassBox(const RECT& rc, int cxCentre, int cyCentre)
{
    // The box is the centre picture's size grown by g_nCompassPadding and centred in rc, without
    // clipping, so a small rc yields a box that extends past it.
    const int cx = cxCentre + g_nCompassPadding;
    const int cy = cyCentre + g_nCompassPadding;
    const int x = rc.left + (rc.right - rc.left - cx) / 2;
    const int y = rc.top + (rc.bottom - rc.top - cy) / 2;
    return RECT{x, y, x + cx, y + cy};
}

void CExtDockMarkerGeometry::ShadeDockingPreview(DWORD* pPixels, int nWidth, int nHeight, bool bTabShape, bool bTabTop,
                                                 const RECT& rcBody, const RECT& rcTab, COLORREF clrFill,
                                                 COLORREF clrBorder, int nBorderWidth, bool bFewColors,
                                                 COLORREF clrCheckers)
{
    // pPixels must hold nWidth * nHeight DWORDs with no row padding; an empty size draws nothing.
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0)
        return;
    for (int nRow = 0; nRow < nHeight; ++nRow) // from the bottom
    {
        // Buffer rows run bottom-up, so row 0 is the bottom; y counts from the top so that rcBody,
        // rcTab and OnBorder work top-down.
        const int y = nHeight - 1 - nRow;
        DWORD* pRow = pPixels + (size_t)nRow * nWidth;
        for (int x = 0; x < nWidth; ++x)
        {
            // Only the tab shape leaves pixels outside both rectangles alone; without it every
            // pixel is shaded, and outside rcBody OnBorder gives the fill colour.
            if (bTabShape && !Inside(rcBody, x, y) && !Inside(rcTab, x, y))
                continue;
            if (bFewColors)
            {
                // Few-colour mode overwrites alternate pixels with clrCheckers instead of
                // blending, taking the parity from the buffer row, and leaves the rest unchanged;
                // border and fill colours play no part.
                if ((nRow % 2 == 1) == (x % 2 == 0))
                    pRow[x] = ToPixel(clrCheckers);
                continue;
            }
            const COLORREF clr = OnBorder(x, y, bTabShape, bTabTop, rcBody, rcTab, nBorderWidth) ? clrBorder : clrFill;
            // Each pixel moves half way from its current colour toward the border or fill colour,
            // and the mix then goes through AdjustColorHls with 0.1 as its second amount.
            const COLORREF old = FromPixel(pRow[x]);
            const COLORREF mixed = RGB(HalfWay(GetRValue(old), GetRValue(clr)), HalfWay(GetGValue(old), GetGValue(clr)),
                                       HalfWay(GetBValue(old), GetBValue(clr)));
            pRow[x] = ToPixel(CExtColorMath::AdjustColorHls(mixed, 0.0, 0.1, 0.0));
        }
    }
}
