// Small metrics every theme shares (the insertion mark, the tear-off
// caption), and the themes' own slots for the docking markers' colours and
// the docking preview: each theme keeps the marker images as they are and
// shades the preview as its base does.
#include "uitoolkit/paint/ExtPaintManager.h"

SIZE* CExtPaintManager::GetInsertMarkSize(SIZE* pSize)
{
    *pSize = {6, 6};
    return pSize;
}

int CExtPaintManager::GetMenuTearOffCaptionHeight()
{
    return 8;
}

bool CExtPaintManagerXP::AdjustDockMarkerColors(int nKind, HBITMAP hNormal, COLORREF clrNormalKey, HBITMAP hHover,
                                                COLORREF clrHoverKey)
{
    return CExtPaintManager::AdjustDockMarkerColors(nKind, hNormal, clrNormalKey, hHover, clrHoverKey);
}

void CExtPaintManagerXP::PaintDockingHighlight(COLORREF* pPixels, int nWidth, int nHeight, bool bTabShape, bool bTabTop,
                                               const CRect& rcBody, const CRect& rcTab, COLORREF clrFill,
                                               COLORREF clrBorder, int nBorderWidth)
{
    CExtPaintManager::PaintDockingHighlight(pPixels, nWidth, nHeight, bTabShape, bTabTop, rcBody, rcTab, clrFill,
                                            clrBorder, nBorderWidth);
}

bool CExtPaintManagerOffice2003::AdjustDockMarkerColors(int nKind, HBITMAP hNormal, COLORREF clrNormalKey,
                                                        HBITMAP hHover, COLORREF clrHoverKey)
{
    return CExtPaintManagerXP::AdjustDockMarkerColors(nKind, hNormal, clrNormalKey, hHover, clrHoverKey);
}

void CExtPaintManagerOffice2003::PaintDockingHighlight(COLORREF* pPixels, int nWidth, int nHeight, bool bTabShape,
                                                       bool bTabTop, const CRect& rcBody, const CRect& rcTab,
                                                       COLORREF clrFill, COLORREF clrBorder, int nBorderWidth)
{
    CExtPaintManagerXP::PaintDockingHighlight(pPixels, nWidth, nHeight, bTabShape, bTabTop, rcBody, rcTab, clrFill,
                                              clrBorder, nBorderWidth);
}

bool CExtPaintManagerStudio2005::AdjustDockMarkerColors(int nKind, HBITMAP hNormal, COLORREF clrNormalKey,
                                                        HBITMAP hHover, COLORREF clrHoverKey)
{
    return CExtPaintManagerOffice2003::AdjustDockMarkerColors(nKind, hNormal, clrNormalKey, hHover, clrHoverKey);
}

void CExtPaintManagerStudio2005::PaintDockingHighlight(COLORREF* pPixels, int nWidth, int nHeight, bool bTabShape,
                                                       bool bTabTop, const CRect& rcBody, const CRect& rcTab,
                                                       COLORREF clrFill, COLORREF clrBorder, int nBorderWidth)
{
    CExtPaintManagerOffice2003::PaintDockingHighlight(pPixels, nWidth, nHeight, bTabShape, bTabTop, rcBody, rcTab,
                                                      clrFill, clrBorder, nBorderWidth);
}
