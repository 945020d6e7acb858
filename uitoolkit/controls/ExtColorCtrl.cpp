/*
 * Implements the colour picker control: a window that holds the reference, current and previous
 * colours and hands layout, drawing and pointer reading to the mode object that GetCurrentMode
 * picks from the array filled in the constructor. A left press takes the capture, and each later
 * move runs MoveStep. MoveStep lets the mode track the point, moves the old current colour into
 * the previous one, takes the mode's new colour, sends g_nMsgColorChanged to the parent and
 * repaints. Button up, a key, cancel-mode, lost focus or lost capture end the drag. Painting fills
 * an off-screen memory DC with the inherited background or the face colour before the mode draws,
 * selecting the paint manager's palette only on palette devices.
 */
#include "uitoolkit/controls/ExtColorCtrl.h"

#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/controls/ExtBitmapDC.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/core/ExtColorMath.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>

// RegisterWindowMessageA gives the same value for the same string in every module of a session, so
// parents elsewhere can compare against this id; it is fixed once, during static initialisation.
UINT CExtColorCtrl::g_nMsgColorChanged = ::RegisterWindowMessageA("CExtColorCtrl::g_nMsgColorChanged");

namespace
{

enum
{
    // Mode n's name is loaded from string resource IDS_FIRST_MODE_NAME + n, so mode 4 reads
    // resource 30347.
    IDS_FIRST_MODE_NAME = 30343,
};

// Fallback names, indexed by mode, used when the resource string is not found; the array has
// MODE_DIFF (15) entries, so the difference mode has none and GetModeName rejects it.
const char* const kModeNames[CExtColorCtrl::MODE_DIFF] = {
    " basic colors",
    " hue, saturation and luminance - mixer",
    " hue, saturation and luminance - basic hue",
    " hue, saturation and luminance - roller",
    " red, green and blue - cube",
    " red, green and blue - mixer",
    " gray scale mixer",
    " cyan, magenta and yellow - cube",
    " cyan, magenta and yellow - mixer",
    " red axis",
    " green axis",
    " blue axis",
    " cyan axis",
    " magenta axis",
    " yellow axis",
};

} // namespace

// ---- picture_t ----

CExtColorCtrl::picture_t::picture_t() = default;
// Members are destroyed in reverse order, so the memory DC (m_pDC) goes before the bitmap it
// wraps, the same order Destroy uses.
CExtColorCtrl::picture_t::~picture_t() = default;

bool CExtColorCtrl::picture_t::Create(CDC* pDC, int cx, int cy)
{
    // Destroy runs first, so the previous picture is dropped even when this call fails.
    Destroy();
    // A zero or negative size returns false before any bitmap is created, e.g. cx = 0 leaves the
    // picture empty.
    if (cx <= 0 || cy <= 0 || !m_bitmap.CreateCompatibleBitmap(pDC, cx, cy))
        return false;
    m_pDC = std::make_unique<CExtBitmapDC>(*pDC, m_bitmap.GetSafeHandle());
    if (m_pDC->IsReady())
        return true;
    // A DC that did not become ready is released together with the new bitmap, so a failed Create
    // always leaves no picture.
    Destroy();
    return false;
}

void CExtColorCtrl::picture_t::Destroy()
{
    m_pDC.reset();
    m_bitmap.DeleteObject();
}

// Null when no picture exists, i.e. before Create or after a failed one or Destroy.
CDC* CExtColorCtrl::picture_t::GetDC() const
{
    return m_pDC.get();
}

// ---- any_picker_data_t ----

BOOL CExtColorCtrl::any_picker_data_t::Layout(CDC*, CPalette*, int cx, int cy, bool)
{
    // Sizes are clamped to at least 1, e.g. a 0 by 40 client becomes 1 by 40, so the mode always
    // holds a positive width and height.
    m_nWidth = std::max(cx, 1);
    m_nHeight = std::max(cy, 1);
    return TRUE;
}

void CExtColorCtrl::any_picker_data_t::SetRefColor(COLORREF clr)
{
    m_clrRef = clr;
}

void CExtColorCtrl::any_picker_data_t::SetColor(COLORREF clr)
{
    m_clr = clr;
    // Keeps the stored hue, saturation and lightness in step with the colour; SetHLS keeps the
    // same pair in step the other way.
    CExtColorMath::RgbToHls(clr, &m_fH, &m_fS, &m_fL);
}

// Parameters come in the order hue, lightness, saturation, the order HlsToRgb takes them in.
void CExtColorCtrl::any_picker_data_t::SetHLS(double fH, double fL, double fS)
{
    m_fH = fH;
    m_fL = fL;
    m_fS = fS;
    m_clr = CExtColorMath::HlsToRgb(fH, fL, fS);
}

// ---- CExtColorCtrl ----

BEGIN_MESSAGE_MAP(CExtColorCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_CANCELMODE()
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

CExtColorCtrl::CExtColorCtrl(int nMode)
    : m_nMode(nMode), m_arrModes{&m_cellBased, &m_hslPanel,   &m_hslBasicHue,    &m_hslRoller,
                                 &m_rgbCube,   &m_rgbMixer,   &m_grayscaleMixer, &m_cmyCube,
                                 &m_cmyMixer,  &m_xyzRed,     &m_xyzGreen,       &m_xyzBlue,
                                 &m_xyzCyan,   &m_xyzMagenta, &m_xyzYellow,      &m_diff}
{
}

CExtColorCtrl::~CExtColorCtrl()
{
    // Every mode is reset before the control's members are destroyed.
    ResetAllModes();
}

CString CExtColorCtrl::GetModeName(int nMode)
{
    CString sName;
    // An out-of-range mode, including MODE_DIFF, gives an empty name.
    if (nMode < 0 || nMode >= MODE_DIFF)
        return sName;
    // A loaded resource string wins over the built-in English name.
    if (!g_ResourceManager->LoadString(sName, IDS_FIRST_MODE_NAME + nMode))
        sName = kModeNames[nMode];
    return sName;
}

CPalette* CExtColorCtrl::SelectPalette(CDC* pDC, CPalette* pPalette)
{
    // With no palette nothing is selected and null is returned, so callers restore a palette only
    // when they got a non-null one back.
    if (pPalette == nullptr)
        return nullptr;
    CPalette* pOld = pDC->SelectPalette(pPalette, FALSE);
    // Realising right after selection maps the palette's entries before anything is drawn with
    // them.
    pDC->RealizePalette();
    return pOld;
}

void CExtColorCtrl::ResetAllModes()
{
    for (any_picker_data_t* pMode : m_arrModes)
        pMode->Reset();
}

void CExtColorCtrl::RecalcLayout(bool bKeepCells)
{
    // With bKeepCells false every mode is reset, not only the current one, and the reset happens
    // even when there is no window yet.
    if (!bKeepCells)
        ResetAllModes();
    // Without a window there is no client size, so layout is deferred until PreSubclassWindow or
    // OnSize calls here again.
    if (GetSafeHwnd() == nullptr)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    CClientDC dc(this);
    any_picker_data_t* pMode = GetCurrentMode();
    // Only the current mode is laid out here.
    pMode->Layout(&dc, &g_PaintManager->Palette, rcClient.Width(), rcClient.Height(), bKeepCells);
    // The control's colours are applied after the layout, so the mode's markers are placed on the
    // new geometry.
    pMode->SetColor(m_colors.m_clrCurrent);
    pMode->SetRefColor(m_colors.m_clrRef);
}

void CExtColorCtrl::SetColor(COLORREF clr, bool bNotify)
{
    // An unchanged colour sends no notice but still reaches the mode and repaints. m_clrPrev is
    // left as it was here; only MoveStep updates it.
    if (clr != m_colors.m_clrCurrent)
    {
        m_colors.m_clrCurrent = clr;
        if (bNotify)
            NotifyColorChanged();
    }
    GetCurrentMode()->SetColor(m_colors.m_clrCurrent);
    Repaint();
}

void CExtColorCtrl::NotifyColorChanged()
{
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
        pParent->SendMessage(g_nMsgColorChanged, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&m_colors));
}

void CExtColorCtrl::Repaint()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Invalidate followed by UpdateWindow paints at once instead of waiting for a later WM_PAINT.
    Invalidate();
    UpdateWindow();
}

void CExtColorCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // Attaching a window resets every mode and lays out the current one for the real client size.
    RecalcLayout(false);
}

LRESULT CExtColorCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // WM_UPDATEUISTATE is consumed here and gets no default processing.
    case WM_UPDATEUISTATE: return 0;
    // Buttons other than the left one and key releases neither pick nor
    // reach the default processing.
    case WM_KEYUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return 0;
    case WM_SETTEXT:
    case WM_ENABLE:
    {
        // The default handling runs first, so the repaint sees the new text or enabled state.
        const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        Repaint();
        return lResult;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CExtColorCtrl::OnPaint()
{
    CPaintDC dcPaint(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    // When the client is empty or not visible, the CPaintDC still validates the update region and
    // nothing is drawn.
    if (rcClient.IsRectEmpty() || !dcPaint.RectVisible(&rcClient))
        return;
    CPalette* pPalette = &g_PaintManager->Palette;
    // The palette is used only when the screen device is palette-based and the paint manager's
    // palette has a handle.
    const bool bPaletteDevice =
        (dcPaint.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0 && pPalette->GetSafeHandle() != nullptr;
    CPalette* pOldPaintPalette = SelectPalette(&dcPaint, bPaletteDevice ? pPalette : nullptr);
    {
        // The memory DC lives in this inner scope, so it is destroyed at the closing brace, before
        // the screen DC's old palette is restored.
        CExtMemoryDC dc(&dcPaint, &rcClient, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
        bool bPainted = false;
        if (g_PaintManager->IsBackgroundInherited(this, 0))
        {
            // children that show the same background are painted over with it
            CExtPaintManager::ExcludeVisibleChildren(dc.GetSafeHdc(), m_hWnd,
                                                     &CExtPaintManager::InheritedBackgroundChildFilter, 0);
            // If the inherited background could not be painted, the face colour is used instead.
            bPainted = g_PaintManager->PaintInheritedBackground(true, dc, this, 0);
        }
        if (!bPainted)
            dc.FillSolidRect(&rcClient, g_PaintManager->GetColor(CExtPaintManager::TC_FACE_NORMAL, this));
        // The memory DC is checked on its own, since the palette is selected into it only when it
        // too is palette-based.
        const bool bMemPalette = bPaletteDevice && (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
        CPalette* pOldPalette = SelectPalette(&dc, bMemPalette ? pPalette : nullptr);
        GetCurrentMode()->Draw(&dc, bMemPalette ? pPalette : nullptr);
        if (pOldPalette != nullptr)
            dc.SelectPalette(pOldPalette, FALSE);
    }
    if (pOldPaintPalette != nullptr)
        dcPaint.SelectPalette(pOldPaintPalette, FALSE);
}

BOOL CExtColorCtrl::OnEraseBkgnd(CDC*)
{
    // Erasing is skipped because OnPaint fills the whole client rectangle itself.
    return TRUE;
}

void CExtColorCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A resize keeps the cells (bKeepCells true), unlike PreSubclassWindow's full reset.
    RecalcLayout(true);
    Repaint();
}

void CExtColorCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Tracking is set before the mode sees the point, so the MoveStep below is not ignored.
    m_bTracking = true;
    static_cast<CExtMouseCaptureSink*>(this)->SetCapture(m_hWnd);
    any_picker_data_t* pMode = GetCurrentMode();
    // The mode's colour can differ from the control's; it is brought back in line and shown before
    // the press is read.
    if (pMode->m_clr != m_colors.m_clrCurrent)
    {
        pMode->SetColor(m_colors.m_clrCurrent);
        Repaint();
    }
    // This snapshot is taken before OnButtonDown, so a press that moves only a marker still
    // differs from it and gets repainted in MoveStep.
    const shown_t shown = GetShown();
    pMode->OnButtonDown(nFlags, point.x, point.y);
    // The press step passes flags of 0 to the mode's OnTrack.
    MoveStep(0, point.x, point.y, shown);
}

void CExtColorCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Moves with no drag in progress return at once inside MoveStep.
    MoveStep(nFlags, point.x, point.y, GetShown());
}

CExtColorCtrl::shown_t CExtColorCtrl::GetShown() const
{
    const any_picker_data_t* pMode = GetCurrentMode();
    // Only HLS panel modes and the modes derived from them add the marker and picture validity;
    // every other mode gives zeros and false for those fields.
    const auto* pPanelMode = dynamic_cast<const hsl_panel_data_t*>(pMode);
    if (pPanelMode == nullptr)
        return shown_t(pMode->m_fH, pMode->m_fL, pMode->m_fS, 0, 0, false, false);
    return shown_t(pMode->m_fH, pMode->m_fL, pMode->m_fS, pPanelMode->m_nMarkerX, pPanelMode->m_nMarkerY,
                   pPanelMode->m_bPanelValid, pPanelMode->m_bStripValid);
}

void CExtColorCtrl::MoveStep(UINT nFlags, int x, int y, const shown_t& shownBefore)
{
    if (!m_bTracking)
        return;
    any_picker_data_t* pMode = GetCurrentMode();
    pMode->OnTrack(nFlags, x, y);
    if (pMode->m_clr == m_colors.m_clrCurrent)
    {
        // A step can keep the colour and still move a marker or leave a
        // picture to be built again (a hue picked for a grey, a level picked
        // where it stands). Shown at once, without a notice: a panel mode
        // takes no press while its picture waits for a paint.
        if (GetShown() != shownBefore)
            Repaint();
        return;
    }
    // The old colour becomes the previous one first, e.g. a drag from red to blue leaves m_clrPrev
    // red and m_clrCurrent blue when the parent is told.
    m_colors.m_clrPrev = m_colors.m_clrCurrent;
    m_colors.m_clrCurrent = pMode->m_clr;
    NotifyColorChanged();
    Repaint();
}

void CExtColorCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Tracking ends before the mode's button-up, so nothing the mode does there can start another
    // move step.
    StopTracking();
    GetCurrentMode()->OnButtonUp(nFlags, point.x, point.y);
}

void CExtColorCtrl::StopTracking()
{
    m_bTracking = false;
    // The capture is released only when this window holds it, so another window's capture is left
    // alone.
    if (CExtMouseCaptureSink::GetCapture() == m_hWnd)
        CExtMouseCaptureSink::ReleaseCapture();
}

void CExtColorCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Any key press ends a drag before the default key handling.
    StopTracking();
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CExtColorCtrl::OnCancelMode()
{
    CWnd::OnCancelMode();
    StopTracking();
}

void CExtColorCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    StopTracking();
}

// Without the capture the control sees moves with no button held: a drag
// that went on would pick colours the user never pressed for. Taking the
// capture again itself is no loss.
void CExtColorCtrl::OnCaptureChanged(CWnd* pWnd)
{
    CWnd::OnCaptureChanged(pWnd);
    // A null pWnd (capture released) and capture taken by another window both end the drag; only
    // capture passing back to this same window keeps it.
    if (pWnd == nullptr || pWnd->GetSafeHwnd() != m_hWnd)
        StopTracking();
}

BOOL CExtColorCtrl::OnQueryNewPalette()
{
    // The control is invalidated so it repaints with the newly realised palette colours.
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CExtColorCtrl::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    // Another window changed the system palette, so the control repaints with the remapped
    // colours.
    Invalidate();
}
