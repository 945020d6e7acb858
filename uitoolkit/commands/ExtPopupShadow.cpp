/*
 * Draws a drop shadow along the right and bottom edges of a window area onto a device context.
 * Paint records the geometry and options, saves the screen pixels under the two shadow bands once,
 * then blits a cached shadow or renders a new one. PaintTrueColor shades a 32-bit DIB through
 * CExtPopupShadowShading, and PaintLowColor darkens with a halftone pattern brush. Both restore
 * the saved background first, can paste in an image of a window lying underneath, copy the bands
 * back through the clip region and, when keep-shadow is set, cache the result with SaveShadow.
 * Reset and Destroy free the bitmaps and the cached state.
 */
#include "uitoolkit/commands/ExtPopupShadow.h"

#include "uitoolkit/controls/ExtBitmapDC.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/core/ExtPopupShadowShading.h"
#include "uitoolkit/paint/ExtPaintManager.h"

namespace
{

// The raster operation destination AND pattern, which GDI names no constant
// for: the halftone pattern darkens the bands dot by dot.
const DWORD PATAND = 0x00A000C9;

} // namespace

CExtPopupShadow::CExtPopupShadow()
{
    Reset();
}

CExtPopupShadow::~CExtPopupShadow()
{
    Reset();
}

// Frees all four bitmaps, forgets the area and the clip region and clears only the keep-shadow and
// tint options, so the next Paint saves the background and builds the region again; other option
// bits are kept.
void CExtPopupShadow::Reset()
{
    Destroy();
    m_rcWndArea.SetRectEmpty();
    m_rgnClip.DeleteObject();
    m_nOptions &= ~(OptionKeepShadow | OptionTint);
}

// m_pBits points into a DIB that the bitmaps own, so it is cleared together with them.
void CExtPopupShadow::Destroy()
{
    m_bmpShadowRight.DeleteObject();
    m_bmpShadowBottom.DeleteObject();
    m_bmpBackgroundRight.DeleteObject();
    m_bmpBackgroundBottom.DeleteObject();
    m_pBits = nullptr;
}

// Acts only when all four bitmaps exist. It drops the cached shadow but keeps the background, so
// the next Paint shades again over the original pixels.
void CExtPopupShadow::DiscardSavedShadow()
{
    if (m_bmpShadowRight.GetSafeHandle() == nullptr || m_bmpShadowBottom.GetSafeHandle() == nullptr ||
        m_bmpBackgroundRight.GetSafeHandle() == nullptr || m_bmpBackgroundBottom.GetSafeHandle() == nullptr)
        return;
    m_bmpShadowRight.DeleteObject();
    m_bmpShadowBottom.DeleteObject();
}

// The background counts as saved only with a non-zero size, a non-empty area and both band bitmaps
// present.
bool CExtPopupShadow::IsBackgroundSaved() const
{
    return m_nShadowSize != 0 && !m_rcWndArea.IsRectEmpty() && m_bmpBackgroundRight.GetSafeHandle() != nullptr &&
           m_bmpBackgroundBottom.GetSafeHandle() != nullptr;
}

bool CExtPopupShadow::IsShadowSaved() const
{
    return m_nShadowSize != 0 && !m_rcWndArea.IsRectEmpty() && m_bmpShadowRight.GetSafeHandle() != nullptr &&
           m_bmpShadowBottom.GetSafeHandle() != nullptr;
}

bool CExtPopupShadow::Paint(CDC& dc, const RECT& rcWndArea, const RECT& rcExcludeArea, const RECT& rcExcludeArea2,
                            UINT nShadowSize, UINT nBrightnessMin, UINT nBrightnessMax, bool bKeepShadow, bool bTint,
                            HWND hWndOwner, HWND hWndUnder, const RECT* prcUnder)
{
    m_rcWndArea = rcWndArea;
    m_rcExcludeArea = rcExcludeArea;
    m_rcExcludeArea2 = rcExcludeArea2;
    m_nShadowSize = nShadowSize;
    m_nBrightnessMin = nBrightnessMin;
    m_nBrightnessMax = nBrightnessMax;
    // The two options are replaced on every call, not added to earlier ones.
    m_nOptions &= ~(OptionKeepShadow | OptionTint);
    if (bKeepShadow)
        m_nOptions |= OptionKeepShadow;
    if (bTint)
        m_nOptions |= OptionTint;
    // With nothing to draw the call still reports success.
    if (m_nShadowSize == 0 || m_rcWndArea.IsRectEmpty())
        return true;
    // A window underneath that is hidden is ignored: clearing both handles turns off composing.
    if (hWndUnder != nullptr && (::GetWindowLongA(hWndUnder, GWL_STYLE) & WS_VISIBLE) == 0)
        hWndOwner = hWndUnder = nullptr;
    // The background is saved on the first call only, and later calls restore from it. A failed
    // save ends the paint.
    if (!IsBackgroundSaved() && !SaveBackground(dc))
        return false;
    const int s = static_cast<int>(m_nShadowSize);
    // The region is built once, and only when both exclude areas are set. It is the L-shaped union
    // of the bands; e.g. an area of (0,0,100,50) with s=4 gives a right band of (100,0,104,54) and
    // a bottom band of (0,50,104,54).
    if (m_rgnClip.GetSafeHandle() == nullptr && !m_rcExcludeArea.IsRectEmpty() && !m_rcExcludeArea2.IsRectEmpty())
    {
        CRgn rgnRight, rgnBottom;
        if (!m_rgnClip.CreateRectRgn(0, 0, 0, 0) ||
            !rgnRight.CreateRectRgn(m_rcWndArea.right, m_rcWndArea.top, m_rcWndArea.right + s,
                                    m_rcWndArea.bottom + s) ||
            !rgnBottom.CreateRectRgn(m_rcWndArea.left, m_rcWndArea.bottom, m_rcWndArea.right + s,
                                     m_rcWndArea.bottom + s) ||
            m_rgnClip.CombineRgn(&rgnRight, &rgnBottom, RGN_OR) == ERROR)
            m_rgnClip.DeleteObject();
    }
    if (m_rgnClip.GetSafeHandle() != nullptr)
        dc.SelectClipRgn(&m_rgnClip, RGN_AND);
    bool bResult = false;
    const bool bComposeUnder = hWndOwner != nullptr && hWndUnder != nullptr;
    // The cached shadow is used unless a window underneath has to be composed over a saved
    // background. Otherwise screens deeper than 8 bits per pixel take the true-colour path.
    if (!(IsBackgroundSaved() && bComposeUnder) && PaintFromCache(dc))
        bResult = true;
    else if (CExtPaintManager::GetScreenBitsPerPixel() > 8)
        bResult = PaintTrueColor(dc, hWndOwner, hWndUnder, prcUnder);
    else
        bResult = PaintLowColor(dc, hWndOwner, hWndUnder, prcUnder);
    dc.SelectClipRgn(nullptr);
    return bResult;
}

// The right band is s wide and h+s tall, taken from the area's top-right corner; the bottom band
// is w+s wide and s tall, taken from its bottom-left. E.g. w=100, h=50, s=4 gives 4x54 and 104x4.
// On any failure both are deleted, so the saved checks report false.
bool CExtPopupShadow::SaveBands(CDC& dc, CBitmap& bmpRight, CBitmap& bmpBottom)
{
    const int s = static_cast<int>(m_nShadowSize);
    const int w = m_rcWndArea.Width(), h = m_rcWndArea.Height();
    bmpRight.DeleteObject();
    bmpBottom.DeleteObject();
    if (!bmpRight.CreateCompatibleBitmap(&dc, s, h + s) || !bmpBottom.CreateCompatibleBitmap(&dc, w + s, s))
    {
        bmpRight.DeleteObject();
        bmpBottom.DeleteObject();
        return false;
    }
    {
        CExtBitmapDC dcRight(dc, bmpRight.GetSafeHandle());
        CExtBitmapDC dcBottom(dc, bmpBottom.GetSafeHandle());
        if (dcRight.IsReady() && dcBottom.IsReady() &&
            dcRight.BitBlt(0, 0, s, h + s, &dc, m_rcWndArea.right, m_rcWndArea.top, SRCCOPY) &&
            dcBottom.BitBlt(0, 0, w + s, s, &dc, m_rcWndArea.left, m_rcWndArea.bottom, SRCCOPY))
            return true;
    }
    bmpRight.DeleteObject();
    bmpBottom.DeleteObject();
    return false;
}

bool CExtPopupShadow::SaveBackground(CDC& dc)
{
    return SaveBands(dc, m_bmpBackgroundRight, m_bmpBackgroundBottom);
}

bool CExtPopupShadow::SaveShadow(CDC& dc)
{
    return SaveBands(dc, m_bmpShadowRight, m_bmpShadowBottom);
}

// The work DC's origin is at the area's top-left corner, so the bands go back at (w,0) and (0,h).
// A band whose DC cannot be prepared is skipped.
void CExtPopupShadow::RestoreBackground(CDC& dcMem)
{
    const int s = static_cast<int>(m_nShadowSize);
    const int w = m_rcWndArea.Width(), h = m_rcWndArea.Height();
    CExtBitmapDC dcRight(dcMem, m_bmpBackgroundRight.GetSafeHandle());
    CExtBitmapDC dcBottom(dcMem, m_bmpBackgroundBottom.GetSafeHandle());
    if (dcRight.IsReady())
        dcMem.BitBlt(w, 0, s, h + s, &dcRight, 0, 0, SRCCOPY);
    if (dcBottom.IsReady())
        dcMem.BitBlt(0, h, w + s, s, &dcBottom, 0, 0, SRCCOPY);
}

bool CExtPopupShadow::PaintFromCache(CDC& dc)
{
    if (!IsShadowSaved())
        return false;
    const int s = static_cast<int>(m_nShadowSize);
    const int w = m_rcWndArea.Width(), h = m_rcWndArea.Height();
    CExtBitmapDC dcRight(dc, m_bmpShadowRight.GetSafeHandle());
    CExtBitmapDC dcBottom(dc, m_bmpShadowBottom.GetSafeHandle());
    if (!dcRight.IsReady() || !dcBottom.IsReady())
        return false;
    dc.BitBlt(m_rcWndArea.right, m_rcWndArea.top, s, h + s, &dcRight, 0, 0, SRCCOPY);
    dc.BitBlt(m_rcWndArea.left, m_rcWndArea.bottom, w + s, s, &dcBottom, 0, 0, SRCCOPY);
    return true;
}

// Having no windows to compose counts as success. The area's two corners are converted to screen
// coordinates, and the captured image is drawn at the window's offset from the area; e.g. a window
// at screen (300,200) over an area at (280,190) is drawn at (20,10). The capture is freed here.
bool CExtPopupShadow::ComposeUnderWindow(CDC& dcWork, HWND hWndOwner, HWND hWndUnder, const RECT* prcUnder)
{
    if (hWndOwner == nullptr || hWndUnder == nullptr)
        return true;
    CRect rcWnd(m_rcWndArea);
    ::ClientToScreen(hWndOwner, reinterpret_cast<POINT*>(&rcWnd.left));
    ::ClientToScreen(hWndOwner, reinterpret_cast<POINT*>(&rcWnd.right));
    CRect rcUnder;
    if (prcUnder != nullptr)
        rcUnder = *prcUnder;
    else
        ::GetWindowRect(hWndUnder, &rcUnder);
    const HBITMAP hImage = CExtPaintManager::CaptureWindowImage(
        hWndUnder, WM_PRINTCLIENT, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    if (hImage == nullptr)
        return false;
    BITMAP bm = {};
    ::GetObjectA(hImage, sizeof(bm), &bm);
    bool bResult = false;
    if (bm.bmWidth > 0 && bm.bmHeight > 0)
    {
        CExtBitmapDC dcImage(dcWork, hImage);
        bResult = dcImage.IsReady() && dcWork.BitBlt(rcUnder.left - rcWnd.left, rcUnder.top - rcWnd.top, bm.bmWidth,
                                                     bm.bmHeight, &dcImage, 0, 0, SRCCOPY);
    }
    ::DeleteObject(hImage);
    return bResult;
}

void CExtPopupShadow::CopyBandsBack(CDC& dc, CDC& dcWork)
{
    const int s = static_cast<int>(m_nShadowSize);
    // The popup's own area is excluded, so only the bands are written, even though the whole
    // (w+s)x(h+s) image is blitted.
    dc.ExcludeClipRect(&m_rcWndArea);
    if (m_rgnClip.GetSafeHandle() != nullptr)
        dc.SelectClipRgn(&m_rgnClip, RGN_AND);
    dc.BitBlt(m_rcWndArea.left, m_rcWndArea.top, m_rcWndArea.Width() + s, m_rcWndArea.Height() + s, &dcWork, 0, 0,
              SRCCOPY);
    dc.SelectClipRgn(nullptr);
}

bool CExtPopupShadow::PaintTrueColor(CDC& dc, HWND hWndOwner, HWND hWndUnder, const RECT* prcUnder)
{
    const int s = static_cast<int>(m_nShadowSize);
    const int w = m_rcWndArea.Width(), h = m_rcWndArea.Height();
    CDC dcWork;
    if (!dcWork.CreateCompatibleDC(&dc))
        return false;
    // (COLORREF)-1 is passed to the shader when the tint option is off.
    const COLORREF clrTint =
        (m_nOptions & OptionTint) != 0 ? g_PaintManager->GetShadowColor() : static_cast<COLORREF>(-1);
    CBitmap bmpWork;
    // CreateDibSection32 hands back the pixel pointer through m_pBits; the bitmap is freed when
    // bmpWork goes out of scope.
    if (!bmpWork.Attach(CExtPaintManager::CreateDibSection32(w + s, h + s, &m_pBits)))
        return false;
    bool bResult = false;
    const HGDIOBJ hOld = ::SelectObject(dcWork.GetSafeHdc(), bmpWork.GetSafeHandle());
    if (hOld != nullptr)
    {
        // The screen is copied and then the saved background is laid over it, so shading starts
        // from the original pixels and not from an earlier shadow.
        dcWork.BitBlt(0, 0, w + s, h + s, &dc, m_rcWndArea.left, m_rcWndArea.top, SRCCOPY);
        if (IsBackgroundSaved())
            RestoreBackground(dcWork);
        if (ComposeUnderWindow(dcWork, hWndOwner, hWndUnder, prcUnder))
        {
            ::GdiFlush();
            CExtPopupShadowShading::Image image;
            image.Bits = m_pBits;
            image.Width = w + s;
            image.Height = h + s;
            CExtPopupShadowShading::Shade(image, m_rcWndArea, m_rcExcludeArea, m_rcExcludeArea2, s,
                                          static_cast<int>(m_nBrightnessMin), static_cast<int>(m_nBrightnessMax),
                                          clrTint);
            CopyBandsBack(dc, dcWork);
            // With keep-shadow set, the freshly painted bands are read back from the screen into
            // the cache; a failed cache makes the paint report failure.
            bResult = (m_nOptions & OptionKeepShadow) == 0 || SaveShadow(dc);
        }
        ::SelectObject(dcWork.GetSafeHdc(), hOld);
    }
    // The pointer would dangle once bmpWork frees its DIB.
    m_pBits = nullptr;
    return bResult;
}

bool CExtPopupShadow::PaintLowColor(CDC& dc, HWND hWndOwner, HWND hWndUnder, const RECT* prcUnder)
{
    const int s = static_cast<int>(m_nShadowSize);
    const int w = m_rcWndArea.Width(), h = m_rcWndArea.Height();
    // Any cached shadow is dropped first, so a failed paint leaves no stale cache behind.
    m_bmpShadowRight.DeleteObject();
    m_bmpShadowBottom.DeleteObject();
    // monochrome rows are word-aligned: one byte of pattern and one of padding
    static const WORD Pattern[8] = {0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF};
    CBitmap bmpPattern;
    CBrush brPattern;
    if (!bmpPattern.CreateBitmap(8, 8, 1, 1, Pattern) || !brPattern.CreatePatternBrush(&bmpPattern))
        return false;
    const CRect rcArea(m_rcWndArea.left, m_rcWndArea.top, m_rcWndArea.right + w, m_rcWndArea.bottom + h);
    CExtMemoryDC dcWork(&dc, &rcArea, CExtMemoryDC::MDC_OFFSCREEN);
    if (dcWork.GetSafeHdc() == nullptr)
        return false;
    ::SetViewportOrgEx(dcWork.GetSafeHdc(), 0, 0, nullptr);
    ::SetWindowOrgEx(dcWork.GetSafeHdc(), 0, 0, nullptr);
    CPalette* pOldPalette = nullptr;
    // On palette devices the paint manager's palette is selected so the copied colours map
    // correctly.
    if ((dcWork.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0)
    {
        pOldPalette = dcWork.SelectPalette(&g_PaintManager->Palette, FALSE);
        dcWork.RealizePalette();
    }
    dcWork.BitBlt(0, 0, w + s, h + s, &dc, m_rcWndArea.left, m_rcWndArea.top, SRCCOPY);
    if (IsBackgroundSaved())
        RestoreBackground(dcWork);
    bool bResult = ComposeUnderWindow(dcWork, hWndOwner, hWndUnder, prcUnder);
    if (bResult)
    {
        // The darkened strips are at most 4 pixels thick; e.g. s=6 gives 4 and s=3 gives 3.
        const int nDots = s < 4 ? s : 4;
        CBrush* pOldBrush = dcWork.SelectObject(&brPattern);
        // The bottom strip starts nDots in from the left and the right strip nDots down from the
        // top, which leaves the shadow's corners stepped.
        dcWork.PatBlt(nDots, h, w, nDots, PATAND);
        dcWork.PatBlt(w, nDots, nDots, h - nDots, PATAND);
        dcWork.SelectObject(pOldBrush);
        CopyBandsBack(dc, dcWork);
        bResult = (m_nOptions & OptionKeepShadow) == 0 || SaveShadow(dc);
    }
    if (pOldPalette != nullptr)
        dcWork.SelectPalette(pOldPalette, FALSE);
    dcWork.FlushAndRelease(false);
    return bResult;
}
