// The size grip of status bars and resizable windows (classic diagonal lines
// or the Office 2003 triangle of dots), sunken frames and the colour and
// strength command icons take for their colourised state.
#include "uitoolkit/paint/ExtPaintManager.h"

#include "framework/win/Wnd.h"

void CExtPaintManager::PaintResizingGripper(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    if (rc.left > rc.right || rc.top > rc.bottom || !dc.RectVisible(&rc))
        return;
    CPen penWindow, penShadow;
    penWindow.CreatePen(PS_SOLID, 1, GetColor(COLOR_WINDOW, pHelperSrc, lParam));
    penShadow.CreatePen(PS_SOLID, 1, GetColor(COLOR_3DSHADOW, pHelperSrc, lParam));
    // The original pen is reselected at the end, before the two local pens are destroyed.
    CPen* pOldPen = dc.SelectObject(&penShadow);
    // Steps run 0, 1, 2, 4, 5, 6, 8, 9, 10 from the corner; in each group, two shadow lines are
    // followed by one window-coloured line.
    for (int group = 0; group < 3; ++group)
    {
        for (int line = 0; line < 3; ++line)
        {
            dc.SelectObject(line == 2 ? &penWindow : &penShadow);
            const int step = 4 * group + line;
            // Each line climbs at 45 degrees to the right edge, and LineTo leaves out its end
            // point. In rc (5, 5, 25, 25), step 0 lights (23, 24) and (24, 23), and the last
            // window line starts at x 13.
            dc.MoveTo(rc.right - 2 - step, rc.bottom - 1);
            dc.LineTo(rc.right, rc.bottom - 3 - step);
        }
    }
    dc.SelectObject(pOldPen);
}

void CExtPaintManagerOffice2003::PaintResizingGripper(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    if (GetScreenBitsPerPixel() <= 8)
    {
        CExtPaintManagerXP::PaintResizingGripper(dc, rc, pHelperSrc, lParam);
        return;
    }
    if (rc.left > rc.right || rc.top > rc.bottom || !dc.RectVisible(&rc))
        return;
    const GripperDotMetrics& m = GetGripperDotMetrics();
    // The distance between dot origins: 2 + 1 + 1 = 4 pixels each way for the metrics below.
    const CSize pitch = m.Dot + m.LightOffset + m.Gap;
    const COLORREF clrLight = GetColor(TC_2003_GRIPPER_LIGHT, pHelperSrc, lParam);
    const COLORREF clrDark = GetColor(TC_2003_GRIPPER_DARK, pHelperSrc, lParam);
    // three dots in the rightmost column, two in the next, one in the third
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3 - col; ++row)
        {
            // In rc (5, 5, 25, 25), the corner dot's light square covers (23, 23) to (24, 24), and
            // each further dot starts 4 pixels to the left or above.
            const int x = rc.right - m.Dot.cx - col * pitch.cx, y = rc.bottom - m.Dot.cy - row * pitch.cy;
            dc.FillSolidRect(x, y, m.Dot.cx, m.Dot.cy, clrLight);
            // The dark square goes on after the light one, one pixel up and left, so it covers
            // three light pixels and each pair shows 7 pixels.
            dc.FillSolidRect(x - m.LightOffset.cx, y - m.LightOffset.cy, m.Dot.cx, m.Dot.cy, clrDark);
        }
    }
}

const CExtPaintManagerOffice2003::GripperDotMetrics& CExtPaintManagerOffice2003::GetGripperDotMetrics()
{
    // Built once on the first call and shared by every later call.
    static const GripperDotMetrics metrics = {CSize(2, 2), CSize(1, 1), CSize(1, 1)};
    return metrics;
}

void CExtPaintManager::PaintSunkenFrame(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    dc.Draw3dRect(&rc, GetColor(COLOR_3DSHADOW, pHelperSrc, lParam), GetColor(COLOR_3DHILIGHT, pHelperSrc, lParam));
}

void CExtPaintManager::PaintTabNcFrame(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    // The qualified call keeps this class's frame even in a theme that overrides PaintSunkenFrame.
    CExtPaintManager::PaintSunkenFrame(dc, rc, pHelperSrc, lParam);
}

void CExtPaintManagerXP::PaintSunkenFrame(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    const COLORREF clr = GetColor(COLOR_3DSHADOW, pHelperSrc, lParam);
    dc.Draw3dRect(&rc, clr, clr);
}

void CExtPaintManagerXP::PaintTabNcFrame(CDC& dc, const RECT& rc, CObject* pHelperSrc, LPARAM lParam)
{
    CExtPaintManagerXP::PaintSunkenFrame(dc, rc, pHelperSrc, lParam);
}

COLORREF CExtPaintManager::GetIconAlphaColor()
{
    return static_cast<COLORREF>(-1);
}

double CExtPaintManager::GetIconAlphaFactor()
{
    return 0.0;
}

COLORREF CExtPaintManagerOffice2003::GetIconAlphaColor()
{
    // Before Windows 2000 this returns the same -1 as the base class; later systems get the 3D
    // face colour.
    if (!g_PaintManager.OsFlags.Win2000OrLater)
        return static_cast<COLORREF>(-1);
    return GetColor(COLOR_3DFACE, this, 0);
}

double CExtPaintManagerOffice2003::GetIconAlphaFactor()
{
    return 0.7;
}

// Controls draw their own text colour and check box unless a theme says
// otherwise; none of ours does.
COLORREF CExtPaintManager::GetControlTextColor(CDC&, UINT, UINT, UINT, UINT, CObject*, LPARAM)
{
    return static_cast<COLORREF>(-1);
}

bool CExtPaintManager::PaintCheckBoxBox(CDC&, RECT, UINT, CObject*, LPARAM)
{
    return false;
}
