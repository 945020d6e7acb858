// The panel picker modes: HSL mixer, basic hue, roller and the six axis
// planes, each a picture above a strip.
#include "uitoolkit/controls/ExtColorCtrl.h"

#include "uitoolkit/controls/ExtBitmapDC.h"
#include "uitoolkit/core/ExtColorMath.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>
#include <cmath>

namespace
{

using Panel = CExtColorPanelGeometry;
using Math = CExtColorMath;

// The side of the panel marker and the width of the strip marker.
const int kMarkerSize = 6;

// Coarse screens get 4 by 4 dots.
bool IsTrueColor()
{
    return CExtPaintManager::GetScreenBitsPerPixel() > 8;
}

int DotStep()
{
    // The pixel step for sampling: 1 on deep screens and 4 on coarse ones.
    return IsTrueColor() ? 1 : 4;
}

} // namespace

// ---- common to the panel modes ----

BOOL CExtColorCtrl::hsl_panel_data_t::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepCells)
{
    // Both pictures follow the size; the stored size is the inner one, so a
    // later layout always rebuilds them.
    Reset();
    // After the base layout, the stored size is overwritten with the inner size and clamped to at
    // least 1. For example, cx = cy = 200 with a margin of 8 gives 184 by 176.
    any_picker_data_t::Layout(pDC, pPalette, cx, cy, bKeepCells);
    m_geom.Build(cx, cy);
    m_nWidth = std::max(cx - 2 * m_geom.m_nMargin, 1);
    m_nHeight = std::max(cy - 3 * m_geom.m_nMargin, 1);
    BuildPanel(pDC, pPalette);
    BuildStrip(pDC, pPalette);
    return TRUE;
}

void CExtColorCtrl::hsl_panel_data_t::Reset()
{
    // Destroying both bitmaps and clearing both flags makes the next Build calls recreate them.
    m_panel.Destroy();
    m_strip.Destroy();
    m_bPanelValid = m_bStripValid = false;
    m_nTrackingState = 0;
}

void CExtColorCtrl::hsl_panel_data_t::FillPanel(CDC* pDC, CPalette* pPalette, int nStep, int nDotOffset,
                                                const std::function<COLORREF(int x, int y)>& colorAt)
{
    // Returns at once while the panel is valid or if the bitmap cannot be made. The valid flag is
    // set only after a full fill.
    if (m_bPanelValid || !m_panel.Create(pDC, m_geom.m_nPanelWidth, m_geom.m_nPanelHeight))
        return;
    CDC* pPanel = m_panel.GetDC();
    CPalette* pOld = SelectPalette(pPanel, pPalette);
    const bool bTrueColor = IsTrueColor();
    // Coarse squares start nDotOffset before each sample. An offset of 2 centres the 4 by 4 square
    // on it, and 0 starts it there. With nStep 1 the squares overlap, and the later ones win.
    for (int x = 0; x < m_geom.m_nPanelWidth; x += nStep)
        for (int y = 0; y < m_geom.m_nPanelHeight; y += nStep)
        {
            if (bTrueColor)
                pPanel->SetPixelV(x, y, colorAt(x, y));
            else
                pPanel->FillSolidRect(x - nDotOffset, y - nDotOffset, 4, 4, colorAt(x, y));
        }
    if (pOld != nullptr)
        pPanel->SelectPalette(pOld, FALSE);
    m_bPanelValid = true;
}

void CExtColorCtrl::hsl_panel_data_t::FillStrip(CDC* pDC, CPalette* pPalette, int nFirst, int nColumnOffset,
                                                const std::function<COLORREF(int x)>& colorAt)
{
    // Follows the same rule as FillPanel: it is skipped while valid, and marked valid only once
    // filled.
    if (m_bStripValid || !m_strip.Create(pDC, m_geom.m_nStripWidth, m_geom.m_nStripHeight))
        return;
    CDC* pStrip = m_strip.GetDC();
    CPalette* pOld = SelectPalette(pStrip, pPalette);
    const int s = DotStep();
    // On deep screens every column from 0 is filled, one pixel wide. On coarse screens samples
    // start at nFirst, every 4 pixels, and each 4-pixel column is shifted left by nColumnOffset.
    for (int x = s == 1 ? 0 : nFirst; x < m_geom.m_nStripWidth; x += s)
        pStrip->FillSolidRect(s == 1 ? x : x - nColumnOffset, 0, s, m_geom.m_nStripHeight, colorAt(x));
    if (pOld != nullptr)
        pStrip->SelectPalette(pOld, FALSE);
    m_bStripValid = true;
}

void CExtColorCtrl::hsl_panel_data_t::DrawPictures(CDC* pDC, bool bPanelTransparent, POINT ptPanelMarker, int nStrip)
{
    if (m_panel.GetDC() != nullptr)
    {
        // A transparent copy, keyed on white, is used for pictures drawn on a white background,
        // such as the roller's wheel.
        if (bPanelTransparent)
            CExtPaintManager::TransparentBltEmulated(
                pDC->GetSafeHdc(), m_geom.m_nMargin, m_geom.m_nMargin, m_geom.m_nPanelWidth, m_geom.m_nPanelHeight,
                m_panel.GetDC()->GetSafeHdc(), 0, 0, m_geom.m_nPanelWidth, m_geom.m_nPanelHeight, RGB(255, 255, 255));
        else
            pDC->BitBlt(m_geom.m_nMargin, m_geom.m_nMargin, m_geom.m_nPanelWidth, m_geom.m_nPanelHeight,
                        m_panel.GetDC(), 0, 0, SRCCOPY);
    }
    // copied at the control's stored height: past the strip picture's own
    // height the copy leaves the background as it is
    if (m_strip.GetDC() != nullptr)
        pDC->BitBlt(m_geom.m_nMargin, m_geom.StripTop(), m_geom.m_nStripWidth, m_nHeight, m_strip.GetDC(), 0, 0,
                    SRCCOPY);
    // The panel marker is a small square at the given point. The strip marker is centred on the
    // strip and spans its full height.
    DrawMarker(pDC, ptPanelMarker.x, ptPanelMarker.y, kMarkerSize, kMarkerSize);
    DrawMarker(pDC, m_geom.m_nMargin + nStrip, m_geom.StripTop() + m_geom.m_nStripHeight / 2, kMarkerSize,
               m_geom.m_nStripHeight);
}

void CExtColorCtrl::hsl_panel_data_t::DrawMarker(CDC* pDC, int x, int y, int cx, int cy)
{
    // White is drawn on the marker rectangle and black one pixel outside it.
    CRect rc(Panel::MarkerRect(x, y, cx, cy));
    pDC->Draw3dRect(&rc, RGB(255, 255, 255), RGB(255, 255, 255));
    rc.InflateRect(1, 1);
    pDC->Draw3dRect(&rc, RGB(0, 0, 0), RGB(0, 0, 0));
}

// Ctrl locks x and Shift locks y to the current marker. Otherwise the point is made panel-relative
// and clamped to 0 through the width or height inclusive; with a margin of 8, x = 3 becomes 0.
void CExtColorCtrl::hsl_panel_data_t::PanelPoint(UINT nFlags, int x, int y, int* px, int* py) const
{
    *px = (nFlags & MK_CONTROL) != 0 ? m_nMarkerX : std::clamp(x - m_geom.m_nMargin, 0, m_geom.m_nPanelWidth);
    *py = (nFlags & MK_SHIFT) != 0 ? m_nMarkerY : std::clamp(y - m_geom.m_nMargin, 0, m_geom.m_nPanelHeight);
}

void CExtColorCtrl::hsl_panel_data_t::OnButtonDown(UINT nFlags, int x, int y)
{
    // Nothing tracks until the panel picture exists. Strip or panel is chosen by y alone.
    if (!m_bPanelValid)
        return;
    m_nTrackingState = m_geom.IsStripPoint(y) ? TRACK_STRIP : TRACK_PANEL;
    OnTrack(nFlags | MK_LBUTTON, x, y);
}

void CExtColorCtrl::hsl_panel_data_t::OnButtonUp(UINT, int, int)
{
    m_nTrackingState = 0;
}

void CExtColorCtrl::hsl_panel_data_t::SetColor(COLORREF clr)
{
    // OnColorChanged is each mode's hook for moving markers and marking stale whichever picture
    // depends on the colour.
    any_picker_data_t::SetColor(clr);
    OnColorChanged();
}

void CExtColorCtrl::hsl_panel_data_t::SetHLS(double fH, double fL, double fS)
{
    any_picker_data_t::SetHLS(fH, fL, fS);
    OnColorChanged();
}

void CExtColorCtrl::hsl_panel_data_t::BuildLightnessStrip(CDC* pDC, CPalette* pPalette)
{
    // Coarse columns count down from the right edge.
    const int w = m_geom.m_nStripWidth;
    // For example, with w = 150 the first sample is 149 % 4 = 1, so samples fall at 1, 5, …, 149.
    // With an offset of 3, the last column covers 146 to 149. Lightness is x / w, with the current
    // hue and saturation.
    FillStrip(pDC, pPalette, (w - 1) % 4, 3,
              [&](int x) { return Math::HlsToRgb(m_fH, static_cast<double>(x) / w, m_fS); });
}

void CExtColorCtrl::hsl_panel_data_t::TrackLightness(int x)
{
    // Lightness comes from the position across the strip, and the colour is recomputed from the
    // kept hue and saturation.
    m_fL = Math::FractionOf(x - m_geom.m_nMargin, m_geom.m_nStripWidth);
    m_clr = Math::HlsToRgb(m_fH, m_fL, m_fS);
}

// ---- HSL mixer ----

void CExtColorCtrl::hsl_panel_data_t::BuildStrip(CDC* pDC, CPalette* pPalette)
{
    BuildLightnessStrip(pDC, pPalette);
}

void CExtColorCtrl::hsl_panel_data_t::BuildPanel(CDC* pDC, CPalette* pPalette)
{
    // Every pixel on every screen: the picture does not depend on the colour.
    const int w = m_geom.m_nPanelWidth, h = m_geom.m_nPanelHeight;
    // Hue runs across the panel and saturation up it: the top row gets (h-1)/h and the bottom row
    // 0. Lightness is fixed at 0.5.
    FillPanel(pDC, pPalette, 1, 2,
              [&](int x, int y)
              { return Math::HlsToRgb(static_cast<double>(x) / w, 0.5, static_cast<double>(h - y - 1) / h); });
}

void CExtColorCtrl::hsl_panel_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    // The Build calls do nothing while their pictures are valid. The panel marker is the stored
    // marker shifted by the margin.
    BuildPanel(pDC, pPalette);
    BuildStrip(pDC, pPalette);
    DrawPictures(pDC, false, POINT{m_nMarkerX + m_geom.m_nMargin, m_nMarkerY + m_geom.m_nMargin},
                 Math::MarkerFromFraction(m_geom.m_nStripWidth, m_fL));
}

void CExtColorCtrl::hsl_panel_data_t::OnTrack(UINT nFlags, int x, int y)
{
    if ((nFlags & MK_LBUTTON) == 0 || !m_bPanelValid)
        return;
    if (m_nTrackingState == TRACK_STRIP)
        TrackLightness(x);
    else if (m_nTrackingState == TRACK_PANEL)
    {
        int px, py;
        PanelPoint(nFlags, x, y, &px, &py);
        // Hue comes from x and saturation from the distance above the bottom. The strip is
        // invalidated because its shades use both values.
        m_fH = Math::FractionOf(px, m_geom.m_nPanelWidth);
        m_fS = Math::FractionOf(m_geom.m_nPanelHeight - py, m_geom.m_nPanelHeight);
        m_clr = Math::HlsToRgb(m_fH, m_fL, m_fS);
        m_nMarkerX = px;
        m_nMarkerY = py;
        m_bStripValid = false;
    }
}

void CExtColorCtrl::hsl_panel_data_t::OnColorChanged()
{
    m_nMarkerX = Math::MarkerFromFraction(m_geom.m_nPanelWidth, m_fH);
    // The marker is recomputed from hue and saturation. y is flipped, with the extra -1, so that
    // full saturation sits at the top row.
    m_nMarkerY = m_geom.m_nPanelHeight - Math::MarkerFromFraction(m_geom.m_nPanelHeight, m_fS) - 1;
    m_bStripValid = false;
}

// ---- basic hue ----

void CExtColorCtrl::hsl_basic_hue_data_t::BuildStrip(CDC* pDC, CPalette* pPalette)
{
    const int w = m_geom.m_nStripWidth;
    // The strip shows fully saturated hues at lightness 0.5, independent of the current colour.
    FillStrip(pDC, pPalette, 0, 0, [&](int x) { return Math::HlsToRgb(static_cast<double>(x) / w, 0.5, 1.0); });
}

void CExtColorCtrl::hsl_basic_hue_data_t::BuildPanel(CDC* pDC, CPalette* pPalette)
{
    const int w = m_geom.m_nPanelWidth, h = m_geom.m_nPanelHeight;
    // The hue is fixed at m_fH, with saturation across and lightness up, so the panel must be
    // rebuilt whenever the hue changes.
    FillPanel(pDC, pPalette, DotStep(), 2,
              [&](int x, int y)
              { return Math::HlsToRgb(m_fH, static_cast<double>(h - y - 1) / h, static_cast<double>(x) / w); });
}

void CExtColorCtrl::hsl_basic_hue_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    BuildPanel(pDC, pPalette);
    BuildStrip(pDC, pPalette);
    // Saturation places the marker across and lightness places it up. The strip marker follows the
    // hue.
    DrawPictures(
        pDC, false,
        POINT{m_geom.m_nMargin + Math::MarkerFromFraction(m_geom.m_nPanelWidth, m_fS),
              m_geom.m_nMargin + m_geom.m_nPanelHeight - Math::MarkerFromFraction(m_geom.m_nPanelHeight, m_fL)},
        Math::MarkerFromFraction(m_geom.m_nStripWidth, m_fH));
}

void CExtColorCtrl::hsl_basic_hue_data_t::OnTrack(UINT nFlags, int x, int y)
{
    // Tracking here waits for the strip picture rather than the panel.
    if ((nFlags & MK_LBUTTON) == 0 || !m_bStripValid)
        return;
    if (m_nTrackingState == TRACK_STRIP)
    {
        // Dragging on the strip changes the hue, which stales the panel built for the old hue.
        m_fH = Math::FractionOf(x - m_geom.m_nMargin, m_geom.m_nStripWidth);
        m_clr = Math::HlsToRgb(m_fH, m_fL, m_fS);
        m_bPanelValid = false;
    }
    else if (m_nTrackingState == TRACK_PANEL)
    {
        int px, py;
        PanelPoint(nFlags, x, y, &px, &py);
        // In the panel, lightness comes from the height above the bottom and saturation from x.
        // The panel itself is unchanged, since its hue stays the same.
        m_fL = Math::FractionOf(m_geom.m_nPanelHeight - py, m_geom.m_nPanelHeight);
        m_fS = Math::FractionOf(px, m_geom.m_nPanelWidth);
        m_clr = Math::HlsToRgb(m_fH, m_fL, m_fS);
        m_nMarkerX = px;
        m_nMarkerY = py;
    }
}

void CExtColorCtrl::hsl_basic_hue_data_t::OnColorChanged()
{
    // Any outside colour change may alter the hue, so the panel is rebuilt.
    m_bPanelValid = false;
}

// ---- roller ----

void CExtColorCtrl::hsl_roller_data_t::BuildPanel(CDC* pDC, CPalette* pPalette)
{
    const int w = m_geom.m_nPanelWidth, h = m_geom.m_nPanelHeight;
    // The roller draws its own panel. It gets a white background, fresh wheel and grab regions,
    // and centre and radius values that Draw and OnTrack reuse.
    if (m_bPanelValid || !m_panel.Create(pDC, w, h))
        return;
    CDC* pPanel = m_panel.GetDC();
    CPalette* pOld = SelectPalette(pPanel, pPalette);
    m_rgnWheel.DeleteObject();
    m_rgnGrab.DeleteObject();
    pPanel->FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    m_nRadius = m_geom.RollerRadius();
    const POINT centre = m_geom.RollerCentre();
    m_nCentreX = centre.x;
    m_nCentreY = centre.y;
    const int r = m_nRadius;
    m_rgnWheel.CreateEllipticRgn(m_nCentreX - r, m_nCentreY - r, m_nCentreX + r, m_nCentreY + r);
    // The grab circle's radius is 18 pixels larger than the wheel's, so presses just outside the
    // wheel still steer it.
    m_rgnGrab.CreateEllipticRgn(m_nCentreX - r - 18, m_nCentreY - r - 18, m_nCentreX + r + 18, m_nCentreY + r + 18);
    const bool bTrueColor = IsTrueColor();
    // On coarse screens the clip keeps the 4 by 4 squares at the rim from spilling outside the
    // wheel. Samples are taken only where x and y are multiples of 4.
    if (!bTrueColor)
        pPanel->SelectClipRgn(&m_rgnWheel);
    for (int x = m_nCentreX - r; x < m_nCentreX + r; ++x)
        for (int y = m_nCentreY - r; y < m_nCentreY + r; ++y)
        {
            // Offsets are centre minus point, the same convention that Draw's marker and OnTrack's
            // pick use. Pixels outside the circle stay white and become transparent when drawn.
            const int dx = m_nCentreX - x, dy = m_nCentreY - y;
            if (dx * dx + dy * dy > r * r || (!bTrueColor && (x % 4 != 0 || y % 4 != 0)))
                continue;
            double fH, fS;
            Panel::RollerPick(dx, dy, r, &fH, &fS);
            const COLORREF clr = Math::HlsToRgb(fH, 0.5, fS);
            if (bTrueColor)
                pPanel->SetPixel(x, y, clr);
            else
                pPanel->FillSolidRect(x - 2, y - 2, 4, 4, clr);
        }
    if (!bTrueColor)
        pPanel->SelectClipRgn(nullptr);
    if (pOld != nullptr)
        pPanel->SelectPalette(pOld, FALSE);
    m_bPanelValid = true;
}

void CExtColorCtrl::hsl_roller_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    BuildPanel(pDC, pPalette);
    BuildStrip(pDC, pPalette);
    // The marker angle is 2π times hue, and its distance is the square root of saturation times
    // the radius, taken back from the centre. For example, H = 0.25, S = 0.25 and r = 100 give
    // (cx, cy - 50) before the margin.
    const double fTurn = 6.28318530717958 * m_fH, fReach = std::sqrt(m_fS) * m_nRadius;
    DrawPictures(pDC, true,
                 POINT{m_nCentreX - static_cast<int>(std::cos(fTurn) * fReach) + m_geom.m_nMargin,
                       m_nCentreY - static_cast<int>(std::sin(fTurn) * fReach) + m_geom.m_nMargin},
                 Math::MarkerFromFraction(m_geom.m_nStripWidth, m_fL));
}

void CExtColorCtrl::hsl_roller_data_t::OnButtonDown(UINT nFlags, int x, int y)
{
    if (!m_bPanelValid)
        return;
    // The grab circle is tested in panel coordinates, before the strip. A press in neither sets
    // state 0, and then OnTrack changes nothing.
    if (m_rgnGrab.GetSafeHandle() != nullptr && m_rgnGrab.PtInRegion(x - m_geom.m_nMargin, y - m_geom.m_nMargin))
        m_nTrackingState = TRACK_PANEL;
    else if (m_geom.IsStripPoint(y))
        m_nTrackingState = TRACK_STRIP;
    else
        m_nTrackingState = 0;
    OnTrack(nFlags | MK_LBUTTON, x, y);
}

void CExtColorCtrl::hsl_roller_data_t::OnTrack(UINT nFlags, int x, int y)
{
    if ((nFlags & MK_LBUTTON) == 0 || !m_bPanelValid)
        return;
    if (m_nTrackingState == TRACK_STRIP)
        TrackLightness(x);
    else if (m_nTrackingState == TRACK_PANEL)
    {
        // A drag that leaves the grab circle is ignored rather than clamped to the rim.
        if (m_rgnGrab.GetSafeHandle() == nullptr || !m_rgnGrab.PtInRegion(x - m_geom.m_nMargin, y - m_geom.m_nMargin))
            return;
        double fH, fS;
        Panel::RollerPick(m_nCentreX - (x - m_geom.m_nMargin), m_nCentreY - (y - m_geom.m_nMargin), m_nRadius, &fH,
                          &fS);
        // Only hue and saturation follow the colour's rounding.
        const double fL = m_fL;
        m_fH = fH;
        m_fS = fS;
        SetColor(Math::HlsToRgb(fH, fL, fS));
        m_fL = fL;
    }
}

void CExtColorCtrl::hsl_roller_data_t::OnColorChanged()
{
    // The wheel does not depend on the colour; only the lightness strip's shades do.
    m_bStripValid = false;
}

// ---- axis planes ----

void CExtColorCtrl::xyz_plain_data_t::BuildStrip(CDC* pDC, CPalette* pPalette)
{
    // Each strip column's colour comes from the axis alone, through AxisStripColor.
    FillStrip(pDC, pPalette, 0, 0, [&](int x) { return m_geom.AxisStripColor(m_nAxis, x); });
}

void CExtColorCtrl::xyz_plain_data_t::BuildPanel(CDC* pDC, CPalette* pPalette)
{
    // The panel is built from the current colour, so it is rebuilt whenever the colour changes.
    FillPanel(pDC, pPalette, DotStep(), 0, [&](int x, int y) { return m_geom.AxisPanelColor(m_nAxis, m_clr, x, y); });
}

void CExtColorCtrl::xyz_plain_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    BuildPanel(pDC, pPalette);
    BuildStrip(pDC, pPalette);
    int nAcross, nDown, nStrip;
    // The geometry derives both panel marker positions and the strip position from the axis and
    // the colour.
    m_geom.AxisMarkers(m_nAxis, m_clr, &nAcross, &nDown, &nStrip);
    DrawPictures(pDC, false, POINT{nAcross + m_geom.m_nMargin, nDown + m_geom.m_nMargin}, nStrip);
}

void CExtColorCtrl::xyz_plain_data_t::OnTrack(UINT nFlags, int x, int y)
{
    if ((nFlags & MK_LBUTTON) == 0 || !m_bStripValid)
        return;
    if (m_nTrackingState == TRACK_STRIP)
    {
        // The strip sets the one component on m_nAxis from x. The panel is then stale, and the HLS
        // fields are recomputed to stay in step with m_clr. Note that RgbToHls takes hue,
        // saturation, lightness in that order.
        const int v = Math::ComponentFromPosition(x - m_geom.m_nMargin, m_geom.m_nStripWidth, true);
        m_clr = Panel::AxisSetComponent(m_nAxis, m_clr, v);
        Math::RgbToHls(m_clr, &m_fH, &m_fS, &m_fL);
        m_bPanelValid = false;
    }
    else if (m_nTrackingState == TRACK_PANEL)
    {
        int px, py;
        PanelPoint(nFlags, x, y, &px, &py);
        // The colour under the clamped or locked point becomes the colour, and the marker moves
        // there.
        m_clr = m_geom.AxisPanelColor(m_nAxis, m_clr, px, py);
        Math::RgbToHls(m_clr, &m_fH, &m_fS, &m_fL);
        m_nMarkerX = px;
        m_nMarkerY = py;
    }
}

void CExtColorCtrl::xyz_plain_data_t::OnColorChanged()
{
    // Any outside colour change may move the plane, so the panel is rebuilt.
    m_bPanelValid = false;
}
