// The cell-based picker modes: honeycomb, grey, RGB and CMY mixers and the
// difference view.
#include "uitoolkit/controls/ExtColorCtrl.h"

#include "uitoolkit/core/ExtColorMath.h"

namespace
{

using Cells = CExtColorPickerCells;

// Creates a solid brush of clr and has FrameRgn draw a border n pixels wide and n pixels high just
// inside rgn. The brush is local, so it is destroyed on return, after FrameRgn has used it.
void FrameRegion(CDC* pDC, CRgn& rgn, COLORREF clr, int n)
{
    CBrush brush;
    brush.CreateSolidBrush(clr);
    pDC->FrameRgn(&rgn, &brush, n, n);
}

} // namespace

BOOL CExtColorCtrl::cell_based_data_t::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepCells)
{
    // The base layout runs first, and the honeycomb is then laid out in the m_nWidth by m_nHeight
    // it leaves. bKeepCells is passed through unchanged.
    any_picker_data_t::Layout(pDC, pPalette, cx, cy, bKeepCells);
    Cells::LayoutHoneycomb(m_arrCells, m_nWidth, m_nHeight, bKeepCells);
    return TRUE;
}

void CExtColorCtrl::cell_based_data_t::Reset()
{
    m_nTrackingState = 0;
}

void CExtColorCtrl::cell_based_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    int hl[3];
    // HoneycombHighlights writes up to three cell indices into hl and returns how many it wrote.
    // That count is all DrawCells reads, so any unused slots stay uninitialised and harmless.
    const int n = Cells::HoneycombHighlights(m_arrCells, m_clr, hl);
    DrawCells(pDC, pPalette, hl, n);
}

void CExtColorCtrl::cell_based_data_t::OnButtonDown(UINT nFlags, int x, int y)
{
    // Tracking is armed before OnTrack runs, and MK_LBUTTON is added to the flags. A single click
    // therefore picks a cell exactly as a drag over it would.
    m_nTrackingState = TRACK_CELLS;
    OnTrack(nFlags | MK_LBUTTON, x, y);
}

void CExtColorCtrl::cell_based_data_t::OnButtonUp(UINT, int, int)
{
    m_nTrackingState = 0;
}

void CExtColorCtrl::cell_based_data_t::OnTrack(UINT, int x, int y)
{
    // Only a press that began in this mode moves the colour. A point that lies in no cell (-1)
    // leaves the colour as it is, and a hit goes through SetColor rather than writing m_clr.
    if (m_nTrackingState != TRACK_CELLS)
        return;
    const int n = HitTestCells(x, y);
    if (n >= 0)
        SetColor(m_arrCells[n].m_clr);
}

int CExtColorCtrl::cell_based_data_t::HitTestCells(int x, int y) const
{
    // Regions are rebuilt on every call: a hexagon from its six points, or the cell's rectangle.
    // The first cell in array order that contains the point wins, so array order settles overlaps.
    // A cell whose region cannot be made is skipped, and an empty array gives -1.
    for (INT_PTR i = 0; i < m_arrCells.GetSize(); ++i)
    {
        const cell_t& cell = m_arrCells[i];
        CRgn rgn;
        const bool bMade = cell.m_bHexagon ? rgn.CreatePolygonRgn(cell.m_pts, 6, WINDING) != FALSE
                                           : rgn.CreateRectRgnIndirect(&cell.m_rect) != FALSE;
        if (bMade && rgn.PtInRegion(x, y))
            return static_cast<int>(i);
    }
    return -1;
}

void CExtColorCtrl::cell_based_data_t::DrawCells(CDC* pDC, CPalette* pPalette, const int* pnHighlighted,
                                                 int nHighlighted)
{
    CPalette* pOldPalette = SelectPalette(pDC, pPalette);
    // All cells are painted before any highlight. A highlight frame reaches past its own cell, so
    // a neighbour drawn after it would otherwise cover it.
    for (INT_PTR i = 0; i < m_arrCells.GetSize(); ++i)
        DrawCell(pDC, m_arrCells[i], false, pPalette != nullptr);
    // pnHighlighted may be null only when nHighlighted is 0, as in the difference view. Each index
    // it holds must lie inside m_arrCells.
    for (int i = 0; i < nHighlighted; ++i)
        DrawCell(pDC, m_arrCells[pnHighlighted[i]], true, pPalette != nullptr);
    if (pOldPalette != nullptr)
        pDC->SelectPalette(pOldPalette, FALSE);
}

void CExtColorCtrl::cell_based_data_t::DrawCell(CDC* pDC, const cell_t& cell, bool bHighlighted, bool bPalette)
{
    // SaveDC and RestoreDC bracket the brush and pen selections, so the local brush and pen are
    // deselected before they are destroyed.
    const int nSaved = pDC->SaveDC();
    CBrush brush;
    brush.CreateSolidBrush(cell.m_clr);
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, cell.m_clr);
    pDC->SelectObject(&brush);
    pDC->SelectObject(&pen);
    if (!cell.m_bHexagon)
    {
        CRect rc(cell.m_rect);
        if (bHighlighted)
        {
            const COLORREF frame[3] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
            // The frames are filled from the largest inflation down: n=3 is black, n=2 is white
            // and n=1 is black. The cell fill below then covers the inside, leaving a 1-pixel
            // black, white, black ring.
            for (int n = 3; n >= 1; --n)
            {
                CRect rcFrame(rc);
                rcFrame.InflateRect(n, n);
                pDC->FillSolidRect(&rcFrame, frame[3 - n]);
            }
        }
        // With a palette selected, the cell is filled through its solid brush, as the cube
        // picture's coarse dots are. Otherwise it is an opaque solid fill.
        if (bPalette)
            pDC->FillRect(&rc, &brush);
        else
            pDC->FillSolidRect(&rc, cell.m_clr);
    }
    else if (!bHighlighted)
        pDC->Polygon(cell.m_pts, 6);
    else
    {
        // The offsets push each vertex outward by up to 2 pixels. They suit vertices taken
        // clockwise from the upper left of a hexagon with points at its top and bottom.
        static const POINT kGrow[6] = {{-2, -1}, {0, -2}, {2, -1}, {2, 1}, {0, 2}, {-2, 1}};
        POINT ptsOuter[6];
        for (int i = 0; i < 6; ++i)
            ptsOuter[i] = POINT{cell.m_pts[i].x + kGrow[i].x, cell.m_pts[i].y + kGrow[i].y};
        CRgn rgnOuter, rgnCell;
        rgnOuter.CreatePolygonRgn(ptsOuter, 6, WINDING);
        rgnCell.CreatePolygonRgn(cell.m_pts, 6, WINDING);
        CBrush brushWhite;
        brushWhite.CreateSolidBrush(RGB(255, 255, 255));
        // The order matters: white fills the grown hexagon, the cell is drawn over it, and a
        // 3-pixel white band is framed inside the outer edge. Then one black pixel is framed on
        // the outer edge and one round the cell itself.
        pDC->FillRgn(&rgnOuter, &brushWhite);
        pDC->Polygon(cell.m_pts, 6);
        FrameRegion(pDC, rgnOuter, RGB(255, 255, 255), 3);
        FrameRegion(pDC, rgnOuter, RGB(0, 0, 0), 1);
        FrameRegion(pDC, rgnCell, RGB(0, 0, 0), 1);
    }
    pDC->RestoreDC(nSaved);
}

void CExtColorCtrl::cell_based_data_t::DrawMixer(CDC* pDC, CPalette* pPalette, Cells::e_mixer_t eMixer)
{
    int hl[3];
    // The highlight count returned by MixerHighlights is passed straight to DrawCells.
    DrawCells(pDC, pPalette, hl, Cells::MixerHighlights(eMixer, m_clr, hl));
}

void CExtColorCtrl::cell_based_data_t::TrackMixer(Cells::e_mixer_t eMixer, int x, int y)
{
    if (m_nTrackingState != TRACK_CELLS)
        return;
    const int n = HitTestCells(x, y);
    // MixerPick receives the current colour as well as the cell index, so the result may combine
    // the two. It is written to m_clr directly, without going through SetColor.
    if (n >= 0)
        m_clr = Cells::MixerPick(eMixer, n, m_clr);
}

BOOL CExtColorCtrl::grayscale_mixer_data_t::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepCells)
{
    any_picker_data_t::Layout(pDC, pPalette, cx, cy, bKeepCells);
    Cells::LayoutMixer(m_arrCells, Cells::MIXER_GRAY, m_nWidth, m_nHeight, bKeepCells);
    return TRUE;
}

void CExtColorCtrl::grayscale_mixer_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    DrawMixer(pDC, pPalette, Cells::MIXER_GRAY);
}

BOOL CExtColorCtrl::rgb_mixer_data_t::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepCells)
{
    any_picker_data_t::Layout(pDC, pPalette, cx, cy, bKeepCells);
    Cells::LayoutMixer(m_arrCells, Cells::MIXER_RGB, m_nWidth, m_nHeight, bKeepCells);
    return TRUE;
}

void CExtColorCtrl::rgb_mixer_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    DrawMixer(pDC, pPalette, Cells::MIXER_RGB);
}

void CExtColorCtrl::rgb_mixer_data_t::OnTrack(UINT, int x, int y)
{
    TrackMixer(Cells::MIXER_RGB, x, y);
}

BOOL CExtColorCtrl::cmy_mixer_data_t::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepCells)
{
    any_picker_data_t::Layout(pDC, pPalette, cx, cy, bKeepCells);
    Cells::LayoutMixer(m_arrCells, Cells::MIXER_CMY, m_nWidth, m_nHeight, bKeepCells);
    return TRUE;
}

void CExtColorCtrl::cmy_mixer_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    DrawMixer(pDC, pPalette, Cells::MIXER_CMY);
}

void CExtColorCtrl::cmy_mixer_data_t::OnTrack(UINT, int x, int y)
{
    TrackMixer(Cells::MIXER_CMY, x, y);
}

BOOL CExtColorCtrl::diff_data_t::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepCells)
{
    any_picker_data_t::Layout(pDC, pPalette, cx, cy, bKeepCells);
    // The cells depend on both m_clr and m_clrRef, so any change to either needs a new layout.
    Cells::LayoutDiff(m_arrCells, m_nWidth, m_nHeight, bKeepCells, m_clr, m_clrRef);
    return TRUE;
}

void CExtColorCtrl::diff_data_t::Draw(CDC* pDC, CPalette* pPalette)
{
    // The difference view draws no highlights.
    DrawCells(pDC, pPalette, nullptr, 0);
}

void CExtColorCtrl::diff_data_t::SetColor(COLORREF clr)
{
    grayscale_mixer_data_t::SetColor(clr);
    // The colour is set first, and then the cells are laid out again with bKeepCells false,
    // because their colours are derived from the new m_clr.
    Cells::LayoutDiff(m_arrCells, m_nWidth, m_nHeight, false, m_clr, m_clrRef);
}

void CExtColorCtrl::diff_data_t::SetHLS(double fH, double fL, double fS)
{
    grayscale_mixer_data_t::SetHLS(fH, fL, fS);
    // As in SetColor, the cells are rebuilt after the HLS values change.
    Cells::LayoutDiff(m_arrCells, m_nWidth, m_nHeight, false, m_clr, m_clrRef);
}
