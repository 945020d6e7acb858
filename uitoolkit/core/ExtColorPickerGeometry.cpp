/*
 * Computes the shapes and colours the colour picker draws, and maps clicks and drags back to
 * colours. The cell modes fill a CExtColorPickerCellArray: a honeycomb of hexagons, one or three
 * columns of 256 bars, or two halves. The highlight and pick functions then address those cells by
 * the same index order. The cube and the panel objects each have a Build that must run first,
 * because every later call reads the rectangle, corner points or extents it stores. CMY modes
 * invert the colour, apply the RGB rule and invert the result back.
 */
#include "uitoolkit/core/ExtColorPickerGeometry.h"

#include "uitoolkit/core/ExtColorMath.h"

#include <algorithm>
#include <cmath>

namespace
{

// Centres an outline of width s on (x, y). With bKeepColors the cell keeps its current colour, so
// a resize does not undo colours set on individual cells. m_rect is left as it was.
void SetHexagon(CExtColorPickerCell& cell, int x, int y, int s, bool bKeepColors, COLORREF clr)
{
    CExtColorPickerCells::HexagonOutline(static_cast<float>(x), static_cast<float>(y), s, cell.m_pts);
    cell.m_bHexagon = true;
    if (!bKeepColors)
        cell.m_clr = clr;
}

// Right and bottom lie outside the cell. m_pts is left as it was.
void SetRect(CExtColorPickerCell& cell, int left, int top, int right, int bottom, bool bKeepColors, COLORREF clr)
{
    cell.m_rect = RECT{left, top, right, bottom};
    cell.m_bHexagon = false;
    if (!bKeepColors)
        cell.m_clr = clr;
}

COLORREF Grey(int g)
{
    return RGB(g, g, g);
}

// Byte n of the COLORREF: 0 is red, 1 green, 2 blue. For example, RGB(1, 2, 3) with n = 1 gives 2.
int Component(COLORREF clr, int n)
{
    return (clr >> (8 * n)) & 0xFF;
}

// Replaces byte n and keeps every other byte, including the top byte. That is why callers pass clr
// & 0xFFFFFF where the result must be a plain RGB. Only the low 8 bits of v are used, so 256
// becomes 0.
COLORREF WithComponent(COLORREF clr, int n, int v)
{
    return (clr & ~(0xFFu << (8 * n))) | (static_cast<COLORREF>(v & 0xFF) << (8 * n));
}

} // namespace

// h is half of s rounded down by integer division, and a is s / (2 * sqrt 3). For s = 13 at (50,
// 40): h = 6 and a is about 3.75. The points run upper-left, top apex, upper-right, lower-right,
// bottom apex, lower-left. The three lower points sit one pixel further down than the rounding
// alone gives: (44,36) (50,34) (56,36) (56,45) (50,47) (44,45).
void CExtColorPickerCells::HexagonOutline(float x, float y, int s, POINT* pPts)
{
    const float h = static_cast<float>(s / 2);
    const float a = static_cast<float>(s) * 0.57735026f * 0.5f;
    auto r = CExtColorMath::RoundToInt;
    pPts[0] = POINT{r(x - h), r(y - a)};
    pPts[1] = POINT{r(x), r(y - h)};
    pPts[2] = POINT{r(x + h), r(y - a)};
    pPts[3] = POINT{r(x + h), r(y + a) + 1};
    pPts[4] = POINT{r(x), r(y + h) + 1};
    pPts[5] = POINT{r(x - h), r(y + a) + 1};
}

// The width term allows 16 cells across and the height term keeps 10 pixels for the grey row's
// margins. For 200 x 200: min(12 + 2, 11 + 2) = 13. For sizes of zero or more the result is at
// least 2.
int CExtColorPickerCells::HoneycombCellSize(int cx, int cy)
{
    return std::min(cx / 16 + 2, (cy - 10) / 16 + 2);
}

// Fills exactly HONEYCOMB_CELLS. Cell 0 is the centre. Rings 1 to 6 hold 6k cells each, giving
// cells 1 to 126. The grey row follows: a double-size white cell at 127, fifteen greys, and a
// double-size black cell at 143.
void CExtColorPickerCells::LayoutHoneycomb(CExtColorPickerCellArray& cells, int cx, int cy, bool bKeepColors)
{
    // Six unit steps 60 degrees apart, with y pointing down. Walking k steps in each direction
    // from the ring's rightmost cell goes once round ring k and ends back at its start.
    static const float kDX[6] = {-0.5f, -1.0f, -0.5f, 0.5f, 1.0f, 0.5f};
    static const float kDY[6] = {0.8660254f, 0.0f, -0.8660254f, -0.8660254f, 0.0f, 0.8660254f};
    const int s = HoneycombCellSize(cx, cy);
    // X is the control's centre. Y is the centre of the area above the grey row, which takes 2s +
    // 10 pixels. For 200 x 200 with s = 13: Y = (200 - 36) / 2 = 82.
    const int X = cx / 2, Y = (cy - (2 * s + 10)) / 2;
    cells.SetSize(HONEYCOMB_CELLS);
    int n = 0;
    SetHexagon(cells[n++], X, Y, s, bKeepColors, RGB(255, 255, 255));
    for (int k = 1; k <= 6; ++k)
    {
        int x = X + k * s, y = Y;
        // Lightness falls outward. Ring 1 gets 6/7 + 0.1 (about 0.957) and ring 6 gets 1/7 + 0.1
        // (about 0.243).
        const double lightness = (7 - k) * 0.14285714285714285 + 0.1;
        for (int j = 0; j < 6; ++j)
        {
            // Each step is truncated to whole pixels once per side. For s = 13 the first side
            // steps by (-6, 11).
            const int dx = static_cast<int>(static_cast<float>(s) * kDX[j]);
            const int dy = static_cast<int>(static_cast<float>(s) * kDY[j]);
            for (int c = 0; c < k; ++c)
            {
                // The hue comes from the angle of this cell's own centre around (X, Y). The colour
                // is taken before the position advances.
                SetHexagon(cells[n++], x, y, s, bKeepColors,
                           CExtColorMath::HlsToRgbDegrees(CExtColorMath::AngleOf(x - X, y - Y), lightness, 1.0));
                x += dx;
                y += dy;
            }
        }
    }
    // The grey row is centred s + 5 above the bottom. d is about 10/23 of s (5 for s = 13), the
    // vertical offset that zig-zags the small greys.
    const int y = cy - s - 5;
    const int d = static_cast<int>(s * 0.4347826086956522);
    // For s = 13 and cx = 200 this gives x = (200 - 6 - 97 - 39) / 2 = 29. The white cell spans 16
    // to 42, the greys are centred from 55 on in steps of 6, and the black cell is centred at 145
    // + 19 - 1 = 163.
    int x = (cx - s / 2 - (15 * s) / 2 - 3 * s) / 2;
    SetHexagon(cells[n++], x, y, 2 * s, bKeepColors, RGB(255, 255, 255));
    x += 2 * s;
    for (int k = 1; k <= 15; ++k)
    {
        // Odd k sits d above the row line and even k sits d below. The greys run 240, 225 and so
        // on down to 30 in steps of 15.
        SetHexagon(cells[n++], x, (k & 1) != 0 ? y - d : y + d, s, bKeepColors, Grey(255 - 15 * k));
        x += s / 2;
    }
    // n is now 143, the last index, so no increment is needed.
    SetHexagon(cells[n], x + (3 * s) / 2 - 1, y, 2 * s, bKeepColors, RGB(0, 0, 0));
}

// Cell i of column c lands at index c * 256 + i, which MixerHighlights and MixerPick depend on.
// For 200 x 200: bars are 46 wide (w = 200 / 3 - 20), columns start at 11, 77 and 143, and each
// bar is rh = max(180 / 256, 2) = 2 high. Rows step less than a pixel on average, so neighbouring
// bars overlap.
void CExtColorPickerCells::LayoutMixer(CExtColorPickerCellArray& cells, e_mixer_t eMixer, int cx, int cy,
                                       bool bKeepColors)
{
    const int w = cx / 3 - 20, hh = cy - 20, rh = std::max(hh / 256, 2);
    const int x0 = cx / 2 - w / 2;
    const int nColumns = eMixer == MIXER_GRAY ? 1 : 3;
    cells.SetSize(256 * nColumns);
    for (int column = 0; column < nColumns; ++column)
    {
        // With three columns, the middle column (column 1) is the centred one and the others sit w
        // + 20 to either side.
        const int left = nColumns == 1 ? x0 : x0 + (column - 1) * (w + 20);
        for (int i = 0; i < 256; ++i)
        {
            // i = 255 gives 255 * 180 / 256 + 10 = 189, so the last bar covers 189 to 191.
            const int top = i * hh / 256 + 10;
            // RGB bars hold only their column's component, equal to i. CMY bars invert that, so
            // column 2, row 255 turns pure blue into RGB(255, 255, 0).
            COLORREF clr = eMixer == MIXER_GRAY ? Grey(i) : WithComponent(0, column, i);
            if (eMixer == MIXER_CMY)
                clr = CExtColorMath::InvertColor(clr);
            SetRect(cells[column * 256 + i], left, top, left + w, top + rh, bKeepColors, clr);
        }
    }
}

// cy / 2 is computed once, so an odd height leaves the last row uncovered. For cy = 41 the halves
// are 0 to 20 and 20 to 40.
void CExtColorPickerCells::LayoutDiff(CExtColorPickerCellArray& cells, int cx, int cy, bool bKeepColors, COLORREF clr,
                                      COLORREF clrRef)
{
    cells.SetSize(2);
    SetRect(cells[0], 0, 0, cx, cy / 2, bKeepColors, clr);
    SetRect(cells[1], 0, cy / 2, cx, 2 * (cy / 2), bKeepColors, clrRef);
}

// Scans in index order and stops after two matches, so pnCells needs room for two. Comparison is
// on the whole COLORREF. White matches cells 0 and 127.
int CExtColorPickerCells::HoneycombHighlights(const CExtColorPickerCellArray& cells, COLORREF clr, int* pnCells)
{
    int n = 0;
    for (INT_PTR i = 0; i < cells.GetSize() && n < 2; ++i)
        if (cells[i].m_clr == clr)
            pnCells[n++] = static_cast<int>(i);
    return n;
}

// Writes up to three indices, so pnCells needs room for three. A grey mixer marks only exact
// greys, at the cell equal to their level. For CMY, RGB(255, 0, 250) inverts to (0, 255, 5), which
// marks cells 0, 511 and 517.
int CExtColorPickerCells::MixerHighlights(e_mixer_t eMixer, COLORREF clr, int* pnCells)
{
    if (eMixer == MIXER_GRAY)
    {
        if (GetRValue(clr) != GetGValue(clr) || GetGValue(clr) != GetBValue(clr))
            return 0;
        pnCells[0] = GetRValue(clr);
        return 1;
    }
    if (eMixer == MIXER_CMY)
        clr = CExtColorMath::InvertColor(clr);
    for (int n = 0; n < 3; ++n)
        pnCells[n] = n * 256 + Component(clr, n);
    return 3;
}

// n / 256 picks the column and n % 256 the value. Only that component changes and the top byte is
// cleared. Cell 300 on RGB(1, 2, 3) gives RGB(1, 44, 3). In CMY, cell 10 on white inverts to
// black, sets red to 10, and inverts back to RGB(245, 255, 255).
COLORREF CExtColorPickerCells::MixerPick(e_mixer_t eMixer, int n, COLORREF clr)
{
    if (eMixer == MIXER_GRAY)
        return Grey(n);
    const bool bCmy = eMixer == MIXER_CMY;
    if (bCmy)
        clr = CExtColorMath::InvertColor(clr);
    clr = WithComponent(clr & 0xFFFFFF, n / 256, n % 256);
    return bCmy ? CExtColorMath::InvertColor(clr) : clr;
}

// Squares the area inside the margin by trimming the longer side evenly. Each side not a multiple
// of 4 then loses exactly 3 pixels, so a side of 141 becomes 138 and a side of 130 becomes 127.
// Sides of zero or below pass through the same arithmetic and stay below 2.
void CExtColorCubeGeometry::Build(int cx, int cy)
{
    RECT rc{m_nMargin, m_nMargin, cx - m_nMargin, cy - m_nMargin};
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w > h)
    {
        rc.left += (w - h) / 2;
        rc.right -= (w - h) / 2;
    }
    else if (h > w)
    {
        rc.top += (h - w) / 2;
        rc.bottom -= (h - w) / 2;
    }
    if ((rc.right - rc.left) % 4 != 0)
        rc.right -= 3;
    if ((rc.bottom - rc.top) % 4 != 0)
        rc.bottom -= 3;
    m_rcCube = rc;
    // For 150 x 150: the cube spans 5 to 145 with H = 140. That gives A (75, 5), B (5, 110), C
    // (145, 110) and O (75, 75). B and C sit a quarter of the height above the bottom.
    const int H = Height();
    m_ptA = POINT{(rc.left + rc.right) / 2, rc.top};
    m_ptB = POINT{rc.left, rc.bottom - H / 4};
    m_ptC = POINT{rc.right, rc.bottom - H / 4};
    m_ptO = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Each axis is half the cube's height long, so 255 reaches the full axis. The second axis runs
// left and half as far down, the third right and half as far down. The box corners add the axis
// offsets. At 255 on a 140 cube the handles land on A, B and C, and m_ptAll returns to O (75, 75 +
// 35 + 35 - 70).
void CExtColorCubeGeometry::PlaceHandles(int nFirst, int nSecond, int nThird)
{
    if (Width() < 1 || Height() < 1)
        return;
    const int half = Height() / 2;
    const int r = nFirst * half / 255, g = nSecond * half / 255, b = nThird * half / 255;
    const POINT& o = m_ptO;
    m_ptFirst = POINT{o.x, o.y - r};
    m_ptSecond = POINT{o.x - g, o.y + g / 2};
    m_ptThird = POINT{o.x + b, o.y + b / 2};
    m_ptFirstSecond = POINT{o.x - g, o.y + g / 2 - r};
    m_ptFirstThird = POINT{o.x + b, o.y + b / 2 - r};
    m_ptSecondThird = POINT{o.x + b - g, o.y + g / 2 + b / 2};
    m_ptAll = POINT{o.x + b - g, o.y + g / 2 + b / 2 - r};
}

// Coordinates are relative to the picture, with W / 2 the middle column. Values scale i and j by
// 255 / n with integer division. When n is 0 or less (a cube under 2 pixels), the guard avoids
// dividing by zero and the values become 0. On the second-third face, i drives the third component
// and j drives the second.
void CExtColorCubeGeometry::FaceDot(e_face_t eFace, int i, int j, POINT* pPt, int* pnFirst, int* pnSecond,
                                    int* pnThird) const
{
    const int n = FaceSteps(), W = Width();
    const int vi = n > 0 ? i * 255 / n : 0, vj = n > 0 ? j * 255 / n : 0;
    switch (eFace)
    {
    case FACE_FIRST_SECOND:
        *pPt = POINT{W / 2 - 1 - j, n - i + j / 2};
        *pnFirst = vi, *pnSecond = vj, *pnThird = 0;
        break;
    case FACE_FIRST_THIRD:
        *pPt = POINT{W / 2 + j, n + j / 2 - i};
        *pnFirst = vi, *pnSecond = 0, *pnThird = vj;
        break;
    case FACE_SECOND_THIRD:
        *pPt = POINT{W / 2 + i - j, n + j / 2 + i / 2};
        *pnFirst = 0, *pnSecond = vj, *pnThird = vi;
        break;
    }
}

// Each face is the quadrilateral of two axis ends, the hexagon corner between them, and the centre
// O, which always comes last.
void CExtColorCubeGeometry::FacePolygon(e_face_t eFace, POINT* pPts) const
{
    const int H4 = Height() / 4;
    switch (eFace)
    {
    case FACE_FIRST_SECOND: pPts[0] = m_ptB, pPts[1] = POINT{m_rcCube.left, m_rcCube.top + H4}, pPts[2] = m_ptA; break;
    case FACE_FIRST_THIRD: pPts[0] = m_ptC, pPts[1] = POINT{m_rcCube.right, m_rcCube.top + H4}, pPts[2] = m_ptA; break;
    case FACE_SECOND_THIRD: pPts[0] = m_ptB, pPts[1] = POINT{m_ptO.x, m_ptB.y + H4}, pPts[2] = m_ptC; break;
    }
    pPts[3] = m_ptO;
}

// Hit squares are half-open: from p - half inclusive to p + half exclusive on each axis. Handles
// are tried first, second, third, so when they overlap (all three sit on O for a black colour) the
// lower number wins.
int CExtColorCubeGeometry::HandleAt(int x, int y) const
{
    const POINT* handles[3] = {&m_ptFirst, &m_ptSecond, &m_ptThird};
    for (int n = 0; n < 3; ++n)
    {
        const POINT& p = *handles[n];
        const SIZE& half = m_sizeHandleHalf;
        if (x >= p.x - half.cx && x < p.x + half.cx && y >= p.y - half.cy && y < p.y + half.cy)
            return n + 1;
    }
    return 0;
}

// Clamps the point onto the handle's axis and scales its distance from O to 0 to 255. On a 150
// cube, handle 1 at y = 40 gives (40 - 75) * 255 / (5 - 75) = 127, and handle 3 dragged to x = 500
// clamps to 145 and gives 255. Any other handle number returns false and leaves *pnValue
// unchanged.
bool CExtColorCubeGeometry::TrackHandle(int nHandle, int x, int y, int* pnValue) const
{
    // The axes have length 0 in a cube under 2 pixels.
    if (!HasPicture())
        return false;
    switch (nHandle)
    {
    case 1:
        y = std::clamp<int>(y, m_ptA.y, m_ptO.y);
        *pnValue = (y - m_ptO.y) * 255 / (m_ptA.y - m_ptO.y);
        return true;
    case 2:
        x = std::clamp<int>(x, m_ptB.x, m_ptO.x);
        *pnValue = (x - m_ptO.x) * 255 / (m_ptB.x - m_ptO.x);
        return true;
    case 3:
        x = std::clamp<int>(x, m_ptO.x, m_ptC.x);
        *pnValue = (m_ptO.x - x) * 255 / (m_ptO.x - m_ptC.x);
        return true;
    }
    return false;
}

// The panel and strip share the width. The height loses three margins (above, between and below)
// plus the strip. For 200 x 200: 192 x (200 - 12 - 20) = 168. Both are floored at 1 for tiny or
// negative sizes.
void CExtColorPanelGeometry::Build(int cx, int cy)
{
    m_nPanelWidth = m_nStripWidth = std::max(cx - 2 * m_nMargin, 1);
    m_nPanelHeight = std::max(cy - 3 * m_nMargin - m_nStripHeightSetting, 1);
    m_nStripHeight = m_nStripHeightSetting;
}

// For a 192 x 168 panel with margin 4: (168 - 4) / 2 = 82. It is floored at 1.
int CExtColorPanelGeometry::RollerRadius() const
{
    return std::max((std::min(m_nPanelWidth, m_nPanelHeight) - m_nMargin) / 2, 1);
}

// An odd size puts the extra pixel right of or below the centre. For (10, 20) with size 6 x 20,
// the rectangle is 7, 10, 13, 30.
RECT CExtColorPanelGeometry::MarkerRect(int x, int y, int cx, int cy)
{
    const int left = x - cx / 2, top = y - cy / 2;
    return RECT{left, top, left + cx, top + cy};
}

// Holds one component at the position's value and the other two at 0. Axes 3 to 5 invert the
// result, so axis 3 at the strip's right end gives RGB(0, 255, 255).
COLORREF CExtColorPanelGeometry::AxisStripColor(int nAxis, int x) const
{
    const COLORREF clr = WithComponent(0, nAxis % 3, CExtColorMath::ComponentFromPosition(x, m_nStripWidth, true));
    return nAxis >= 3 ? CExtColorMath::InvertColor(clr) : clr;
}

// Keeps the colour's own component for the axis. It overwrites the other two from the position:
// red varies green across and blue down, green varies red and blue, blue varies red and green. For
// RGB(77, 1, 2) on axis 0 at (192, 168), the result is RGB(77, 255, 255).
COLORREF CExtColorPanelGeometry::AxisPanelColor(int nAxis, COLORREF clr, int x, int y) const
{
    static const int kAcross[3] = {1, 0, 0}, kDown[3] = {2, 2, 1};
    const int a = nAxis % 3;
    const bool bCmy = nAxis >= 3;
    COLORREF fixed = bCmy ? CExtColorMath::InvertColor(clr) : clr & 0xFFFFFF;
    fixed = WithComponent(fixed, kAcross[a], CExtColorMath::ComponentFromPosition(x, m_nPanelWidth, true));
    fixed = WithComponent(fixed, kDown[a], CExtColorMath::ComponentFromPosition(y, m_nPanelHeight, true));
    return bCmy ? CExtColorMath::InvertColor(fixed) : fixed;
}

// The reverse of AxisPanelColor and AxisStripColor, using the same tables. For axis 1 with
// RGB(255, 0, 255): red 255 is across 192, blue 255 is down 168, and green 0 is strip 0.
void CExtColorPanelGeometry::AxisMarkers(int nAxis, COLORREF clr, int* pnAcross, int* pnDown, int* pnStrip) const
{
    static const int kAcross[3] = {1, 0, 0}, kDown[3] = {2, 2, 1};
    const int a = nAxis % 3;
    if (nAxis >= 3)
        clr = CExtColorMath::InvertColor(clr);
    *pnAcross = CExtColorMath::PositionFromComponent(Component(clr, kAcross[a]), m_nPanelWidth);
    *pnDown = CExtColorMath::PositionFromComponent(Component(clr, kDown[a]), m_nPanelHeight);
    *pnStrip = CExtColorMath::PositionFromComponent(Component(clr, a), m_nStripWidth);
}

// CMY axes invert, set the RGB component at nAxis - 3, and invert back. Axis 4 with 99 on RGB(1,
// 2, 3): (254, 253, 252) becomes (254, 99, 252), then (1, 156, 3).
COLORREF CExtColorPanelGeometry::AxisSetComponent(int nAxis, COLORREF clr, int v)
{
    if (nAxis < 3)
        return WithComponent(clr & 0xFFFFFF, nAxis, v);
    return CExtColorMath::InvertColor(WithComponent(CExtColorMath::InvertColor(clr), nAxis - 3, v));
}

// Hue is atan2 divided by 2 pi, so it lies in -0.5 to 0.5 and is not wrapped to 0 to 1. Saturation
// is distance squared over radius squared: offset (0, 41) with radius 82 gives 1681 / 6724 = 0.25.
// Points whose truncated distance exceeds the radius give 1.
void CExtColorPanelGeometry::RollerPick(int dx, int dy, int nRadius, double* pHue, double* pSaturation)
{
    *pHue = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 0.1591549430918955;
    const double d2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    const double r2 = static_cast<double>(nRadius) * nRadius;
    *pSaturation = static_cast<int>(std::sqrt(d2)) <= nRadius ? d2 / r2 : 1.0;
}
