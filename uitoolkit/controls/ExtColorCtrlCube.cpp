// The RGB and CMY cube picker modes.
#include "uitoolkit/controls/ExtBitmapDC.h"
#include "uitoolkit/controls/ExtColorCtrl.h"
#include "uitoolkit/core/ExtColorMath.h"
#include "uitoolkit/paint/ExtPaintManager.h"

namespace
{

using Cube = CExtColorCubeGeometry;

// Draws a square centred on pt that reaches half.cx and half.cy each way. nExtra widens only the
// right and bottom edges. The outline is black, with a white outline one pixel inside it.
void DrawHandle(CDC* pDC, const POINT& pt, const SIZE& half, int nExtra)
{
    CRect rc(pt.x - half.cx, pt.y - half.cy, pt.x + half.cx + nExtra, pt.y + half.cy + nExtra);
    pDC->Draw3dRect(&rc, RGB(0, 0, 0), RGB(0, 0, 0));
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(&rc, RGB(255, 255, 255), RGB(255, 255, 255));
}

} // namespace

template <bool t_bCmy>
COLORREF CExtColorCtrl::cube_data_t<t_bCmy>::Components(COLORREF clr)
{
    // In CMY mode the colour is inverted, so the three bytes read as cyan, magenta and yellow. In
    // RGB mode only the top byte is masked off.
    return t_bCmy ? CExtColorMath::InvertColor(clr) : clr & 0xFFFFFF;
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::PlaceHandles()
{
    // Each handle is placed from one byte of the mode's components (first, second and third), not
    // from the raw RGB bytes.
    const COLORREF c = Components(m_clr);
    m_geom.PlaceHandles(GetRValue(c), GetGValue(c), GetBValue(c));
}

template <bool t_bCmy>
BOOL CExtColorCtrl::cube_data_t<t_bCmy>::Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepCells)
{
    // The cached picture is dropped only when the size changes, so Render rebuilds it at the new
    // size. Relayout at the same size keeps it.
    if (cx != m_nWidth || cy != m_nHeight)
        Reset();
    any_picker_data_t::Layout(pDC, pPalette, cx, cy, bKeepCells);
    Render(pDC, pPalette);
    PlaceHandles();
    return TRUE;
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::Reset()
{
    // Destroying the cache makes the next Render redraw the whole picture.
    m_cache.Destroy();
    m_nTrackingState = 0;
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::Render(CDC* pDC, CPalette* pPalette)
{
    // The geometry is rebuilt on every call. The picture is drawn only while no cache exists, and
    // never when the geometry has no picture or the bitmap cannot be created.
    m_geom.Build(m_nWidth, m_nHeight);
    if (m_cache.GetDC() != nullptr || !m_geom.HasPicture())
        return;
    const int W = m_geom.Width(), H = m_geom.Height();
    if (!m_cache.Create(pDC, W, H))
        return;
    CDC* pCache = m_cache.GetDC();
    CPalette* pOldPalette = SelectPalette(pCache, pPalette);
    const bool bTrueColor = CExtPaintManager::GetScreenBitsPerPixel() > 8;
    // Screens deeper than 8 bits per pixel get one pixel per sample; coarser screens get 4 by 4
    // brush dots.
    const int nDot = bTrueColor ? 1 : 4;
    // White is the background and also the key colour that Draw treats as transparent and
    // OnButtonDown treats as "no colour here".
    pCache->FillSolidRect(0, 0, W, H, RGB(255, 255, 255));
    const int n = m_geom.FaceSteps();
    // The loop walks the face enumerators numerically from FACE_FIRST_SECOND to FACE_SECOND_THIRD.
    // With n steps, each face gets (n+1) by (n+1) samples.
    for (int face = Cube::FACE_FIRST_SECOND; face <= Cube::FACE_SECOND_THIRD; ++face)
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
            {
                POINT pt;
                int a, b, c;
                m_geom.FaceDot(static_cast<Cube::e_face_t>(face), i, j, &pt, &a, &b, &c);
                const COLORREF clr = Components(RGB(a, b, c));
                if (bTrueColor)
                {
                    pCache->SetPixelV(pt.x, pt.y, clr);
                    if (face == Cube::FACE_SECOND_THIRD)
                        pCache->SetPixelV(pt.x - 1, pt.y, clr);
                }
                else
                {
                    // A brush shows a colour the palette lacks as its
                    // pattern; an opaque fill would give the one nearest
                    // colour and flatten the shading into bands.
                    CBrush brush;
                    if (brush.CreateSolidBrush(clr))
                    {
                        // With nDot = 4 the dot runs from pt-2 to pt+2 on each axis: a 4 by 4
                        // square with pt near its centre.
                        const CRect rcDot(pt.x - nDot / 2, pt.y - nDot / 2, pt.x - nDot / 2 + nDot,
                                          pt.y - nDot / 2 + nDot);
                        pCache->FillRect(&rcDot, &brush);
                    }
                }
            }
    if (pOldPalette != nullptr)
        pCache->SelectPalette(pOldPalette, FALSE);
    // The handles are placed again whether or not the picture was redrawn.
    PlaceHandles();
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::Draw(CDC* pDC, CPalette* pPalette)
{
    CPalette* pOldPalette = SelectPalette(pDC, pPalette);
    // Render runs on every paint, so a lost or dropped cache is rebuilt before it is copied.
    Render(pDC, pPalette);
    if (m_cache.GetDC() != nullptr)
    {
        const RECT& rc = m_geom.m_rcCube;
        // The cache is copied into the cube rectangle with white as the transparent colour, so
        // only the shaded faces cover the background.
        CExtPaintManager::TransparentBltEmulated(pDC->GetSafeHdc(), rc.left, rc.top, m_geom.Width(), m_geom.Height(),
                                                 m_cache.GetDC()->GetSafeHdc(), 0, 0, m_geom.Width(), m_geom.Height(),
                                                 RGB(255, 255, 255));
        // Black axis lines run from O to A, O to C and O to B.
        CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
        pDC->MoveTo(m_geom.m_ptA);
        pDC->LineTo(m_geom.m_ptO);
        pDC->LineTo(m_geom.m_ptC);
        pDC->MoveTo(m_geom.m_ptB);
        pDC->LineTo(m_geom.m_ptO);
        pDC->SelectStockObject(WHITE_PEN);
        // The nine points trace the white face outlines as one path, and the edge from m_ptAll to
        // m_ptSecondThird is added after it.
        const POINT box[] = {m_geom.m_ptFirstSecond, m_geom.m_ptSecond,     m_geom.m_ptSecondThird,
                             m_geom.m_ptThird,       m_geom.m_ptFirstThird, m_geom.m_ptFirst,
                             m_geom.m_ptFirstSecond, m_geom.m_ptAll,        m_geom.m_ptFirstThird};
        pDC->MoveTo(box[0]);
        for (int i = 1; i < 9; ++i)
            pDC->LineTo(box[i]);
        pDC->MoveTo(m_geom.m_ptAll);
        pDC->LineTo(m_geom.m_ptSecondThird);
        pDC->SelectObject(pOldPen);
        // The first handle is drawn one pixel wider and taller than the other two.
        DrawHandle(pDC, m_geom.m_ptFirst, m_geom.m_sizeHandleHalf, 1);
        DrawHandle(pDC, m_geom.m_ptSecond, m_geom.m_sizeHandleHalf, 0);
        DrawHandle(pDC, m_geom.m_ptThird, m_geom.m_sizeHandleHalf, 0);
    }
    if (pOldPalette != nullptr)
        pDC->SelectPalette(pOldPalette, FALSE);
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::OnButtonDown(UINT nFlags, int x, int y)
{
    // A press on a handle starts dragging that handle (state 1 to 3) and takes priority over
    // picking from a face.
    m_nTrackingState = m_geom.HandleAt(x, y);
    if (m_nTrackingState != 0)
    {
        OnTrack(nFlags | MK_LBUTTON, x, y);
        return;
    }
    CDC* pCache = m_cache.GetDC();
    // Picking from a face reads the cached bitmap, so it happens only when a cache exists and the
    // screen has more than 8 bits per pixel.
    if (pCache == nullptr || CExtPaintManager::GetScreenBitsPerPixel() <= 8)
        return;
    const int nFace = HitTestFaces(x, y);
    if (nFace < 0)
        return;
    // Window coordinates are moved into the cache by the cube rectangle's origin. The pixel is
    // screen RGB, not mode components.
    COLORREF clr = pCache->GetPixel(x - m_geom.m_rcCube.left, y - m_geom.m_rcCube.top);
    if (clr == RGB(255, 255, 255) || clr == CLR_INVALID)
        return;
    if ((nFlags & MK_CONTROL) != 0)
    {
        // The face's missing component stays: blue, green or red.
        static const COLORREF kKept[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        // kKept is indexed by the face number. For example, on face 0 a clicked 0x204060 with a
        // current 0x80AABB gives (0x004060 | 0x800000) = 0x804060.
        clr = (clr & ~kKept[nFace]) | (m_clr & kKept[nFace]);
    }
    SetColor(clr);
}

template <bool t_bCmy>
int CExtColorCtrl::cube_data_t<t_bCmy>::HitTestFaces(int x, int y) const
{
    // Returns the face enumerator whose quadrilateral contains the point, or -1 if none does.
    for (int face = Cube::FACE_FIRST_SECOND; face <= Cube::FACE_SECOND_THIRD; ++face)
    {
        POINT pts[4];
        m_geom.FacePolygon(static_cast<Cube::e_face_t>(face), pts);
        CRgn rgn;
        if (rgn.CreatePolygonRgn(pts, 4, WINDING) && rgn.PtInRegion(x, y))
            return face;
    }
    return -1;
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::OnButtonUp(UINT, int, int)
{
    m_nTrackingState = 0;
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::OnTrack(UINT, int x, int y)
{
    // Tracking states 1 to 3 name the dragged handle. State 0 or any other value means no drag.
    if (m_nTrackingState < 1 || m_nTrackingState > 3)
        return;
    int v = 0;
    if (!m_geom.TrackHandle(m_nTrackingState, x, y, &v))
        return;
    // nShift is 0, 8 or 16, selecting the handle's byte of the components. For example, state 2
    // with v=0x40 and c=0x112233 gives 0x110033 | 0x4000 = 0x114033.
    const int nShift = 8 * (m_nTrackingState - 1);
    const COLORREF c = Components(m_clr);
    // An unchanged value returns early, which skips the colour write and the handle placement.
    if (static_cast<int>((c >> nShift) & 0xFF) == v)
        return;
    // Components is applied again so that, in CMY mode, the edited components turn back into an
    // RGB colour.
    m_clr = Components((c & ~(0xFFu << nShift)) | (static_cast<COLORREF>(v) << nShift));
    PlaceHandles();
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::SetColor(COLORREF clr)
{
    // Any external colour change moves the handles to match.
    any_picker_data_t::SetColor(clr);
    PlaceHandles();
}

template <bool t_bCmy>
void CExtColorCtrl::cube_data_t<t_bCmy>::SetHLS(double fH, double fL, double fS)
{
    any_picker_data_t::SetHLS(fH, fL, fS);
    PlaceHandles();
}

// The template's members are defined only in this file, so both modes are instantiated here for
// other files to use.
template struct CExtColorCtrl::cube_data_t<false>;
template struct CExtColorCtrl::cube_data_t<true>;
