// Window images, bitmap copies and conversions, icons from bitmaps, colour
// lists, bitmap loading and the transparent blit the toolkit uses instead of
// the platform's own.
#include "framework/core/CArchive.h"
#include "framework/core/CMemFile.h"
#include "framework/win/ImageList.h"
#include "framework/win/WinThread.h"
#include "uitoolkit/core/ExtBitmap.h"
#include "uitoolkit/core/ExtBitmapRoutines.h"
#include "uitoolkit/controls/ExtMemoryDC.h"
#include "uitoolkit/paint/ExtBitmapDC.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// True only when the handle is non-null and GetObjectA filled bm. GetObjectA returns the number of
// bytes it wrote, so zero means the system could not describe the handle as a bitmap.
bool QueryBitmap(HBITMAP hBitmap, BITMAP& bm)
{
    return hBitmap != nullptr && ::GetObjectA(hBitmap, sizeof(bm), &bm) != 0;
}

// A 32-bit copy of a bitmap (or of a rectangle of it) to work on pixel by
// pixel: 0x00RRGGBB, bottom row first. Deleted with the object unless
// detached.
class PixelCopy
{
public:
    // CloneBitmap is asked for a bits pointer, so it returns a 32-bit DIB section and m_pBits
    // points into that section's memory. When cloning fails the handle stays null and both sizes
    // stay 0, so Count() is 0 and loops over the pixels do nothing.
    PixelCopy(HBITMAP hSrc, const RECT* pRect)
    {
        void* pBits = nullptr;
        m_hBitmap = CExtPaintManager::CloneBitmap(hSrc, pRect, &pBits);
        m_pBits = static_cast<DWORD*>(pBits);
        BITMAP bm = {};
        if (QueryBitmap(m_hBitmap, bm))
        {
            m_cx = bm.bmWidth;
            m_cy = bm.bmHeight;
        }
    }
    ~PixelCopy()
    {
        if (m_hBitmap != nullptr)
            ::DeleteObject(m_hBitmap);
    }
    PixelCopy(const PixelCopy&) = delete;
    PixelCopy& operator=(const PixelCopy&) = delete;

    bool IsValid() const { return m_hBitmap != nullptr; }
    HBITMAP Handle() const { return m_hBitmap; }
    // Hands ownership of the bitmap to the caller, so the destructor then deletes nothing. Bits()
    // still points into the detached bitmap's memory.
    HBITMAP Detach()
    {
        HBITMAP h = m_hBitmap;
        m_hBitmap = nullptr;
        return h;
    }
    DWORD* Bits() const { return m_pBits; }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    // The width is widened before multiplying. A 50000 by 50000 image gives 2,500,000,000 in
    // size_t rather than overflowing int.
    size_t Count() const { return static_cast<size_t>(m_cx) * m_cy; }

private:
    HBITMAP m_hBitmap = nullptr;
    DWORD* m_pBits = nullptr;
    int m_cx = 0;
    int m_cy = 0;
};

} // namespace

// An installed test hook replaces the whole function, including the clearing of *ppBits. A
// positive height makes the section bottom-up. *ppBits is set only when a handle is returned. A
// section the system created without pixel memory is deleted, so callers never get a handle with
// no bits behind it. A zero or negative size gives nullptr.
HBITMAP CExtPaintManager::CreateDibSection32(int cx, int cy, COLORREF** ppBits)
{
    if (ExtTestHooks().pfnCreateDibSection32 != nullptr)
        return ExtTestHooks().pfnCreateDibSection32(cx, cy, ppBits);
    if (ppBits != nullptr)
        *ppBits = nullptr;
    if (cx <= 0 || cy <= 0)
        return nullptr;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // The pixel count, as the toolkit's images have always carried it: for an
    // uncompressed image the system works the byte size out itself.
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(cx) * static_cast<DWORD>(cy);
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap != nullptr && pBits == nullptr)
    {
        ::DeleteObject(hBitmap);
        hBitmap = nullptr;
    }
    if (hBitmap != nullptr && ppBits != nullptr)
        *ppBits = static_cast<COLORREF*>(pBits);
    return hBitmap;
}

// The image has the window's full size when nFlags has PRF_NONCLIENT, and the client size
// otherwise: a 300 by 200 client area gives a 300 by 200 32-bit bitmap. The window is asked to
// draw itself: nMessage is sent with the memory DC as wParam and nFlags as lParam, as WM_PRINT and
// WM_PRINTCLIENT expect. The caller owns the returned bitmap.
HBITMAP CExtPaintManager::CaptureWindowImage(HWND hWnd, UINT nMessage, UINT nFlags)
{
    RECT rc = {};
    if (hWnd == nullptr || !((nFlags & PRF_NONCLIENT) ? ::GetWindowRect(hWnd, &rc) : ::GetClientRect(hWnd, &rc)))
        return nullptr;
    CExtBitmapDC dc(nullptr);
    if (!dc.IsValid())
        return nullptr;
    HBITMAP hBitmap = CreateDibSection32(rc.right - rc.left, rc.bottom - rc.top, nullptr);
    if (hBitmap == nullptr)
        return nullptr;
    // The previous object is selected back before returning, so the bitmap has left the DC by the
    // time the caller gets it. GDI lets a bitmap sit in only one DC at a time.
    HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
    ::SendMessageA(hWnd, nMessage, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), nFlags);
    ::SelectObject(dc.GetSafeHdc(), hOld);
    return hBitmap;
}

// Sends nMessage to each visible child with the same DC, moving the viewport origin so each child
// draws at its place relative to hWnd's client area. With bRecursive it also walks the children's
// children. Each offset is undone after its child, so every sibling starts from the same origin
// and the DC leaves with the origin it came with.
void CExtPaintManager::PrintWindowTree(HWND hWnd, UINT nMessage, HDC hDC, UINT nFlags, bool bRecursive)
{
    RECT rcWindow = {}, rcClient = {};
    if (hWnd == nullptr || hDC == nullptr || !::GetWindowRect(hWnd, &rcWindow) || !::GetClientRect(hWnd, &rcClient))
        return;
    POINT ptClient = {rcClient.left, rcClient.top};
    ::ClientToScreen(hWnd, &ptClient);
    // This is the window corner minus the client corner, in screen coordinates. For a window at
    // (100, 50) whose client area starts at (104, 80), d is (-4, -30), and the shift below moves
    // the origin 4 right and 30 down.
    const POINT d = {rcWindow.left - ptClient.x, rcWindow.top - ptClient.y};
    const bool bShift = (nFlags & PRF_NONCLIENT) != 0 && (d.x != 0 || d.y != 0);
    // the DC's origin is the window's corner: children are placed from the
    // client area's corner
    if (bShift)
        ::OffsetViewportOrgEx(hDC, -d.x, -d.y, nullptr);
    for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        // A hidden child is skipped together with all of its descendants.
        if ((::GetWindowLongA(hChild, GWL_STYLE) & WS_VISIBLE) == 0)
            continue;
        // With PRF_NONCLIENT the child draws from its window corner, otherwise from its client
        // corner. Either way the point is in screen coordinates and is measured from hWnd's client
        // corner.
        POINT corner = {0, 0};
        if (nFlags & PRF_NONCLIENT)
        {
            RECT rcChild = {};
            ::GetWindowRect(hChild, &rcChild);
            corner = {rcChild.left, rcChild.top};
        }
        else
            ::ClientToScreen(hChild, &corner);
        const POINT off = {corner.x - ptClient.x, corner.y - ptClient.y};
        ::OffsetViewportOrgEx(hDC, off.x, off.y, nullptr);
        ::SendMessageA(hChild, nMessage, reinterpret_cast<WPARAM>(hDC), nFlags);
        // The recursive call sees the child's own frame and shifts again for it when PRF_NONCLIENT
        // is set.
        if (bRecursive)
            PrintWindowTree(hChild, nMessage, hDC, nFlags, true);
        ::OffsetViewportOrgEx(hDC, -off.x, -off.y, nullptr);
    }
    if (bShift)
        ::OffsetViewportOrgEx(hDC, d.x, d.y, nullptr);
}

// Dispatches messages already waiting in this thread's queue, for any of its windows, in the order
// non-client paint, background erase, paint, and only for the enabled kinds. Each kind is drained
// before the next is looked at.
void CExtPaintManager::DispatchPendingPaint(bool bNcPaint, bool bEraseBkgnd, bool bPaint)
{
    const struct
    {
        bool bEnabled;
        UINT nMessage;
    } kinds[] = {{bNcPaint, WM_NCPAINT}, {bEraseBkgnd, WM_ERASEBKGND}, {bPaint, WM_PAINT}};
    for (const auto& kind : kinds)
    {
        if (!kind.bEnabled)
            continue;
        MSG msg;
        // PeekMessageA only looks and leaves removal to GetMessageA. Its result tells the quit
        // message (zero) and an error (negative) apart from a normal message.
        while (::PeekMessageA(&msg, nullptr, kind.nMessage, kind.nMessage, PM_NOREMOVE))
        {
            const BOOL bGot = ::GetMessageA(&msg, nullptr, kind.nMessage, kind.nMessage);
            if (bGot == 0)
            {
                // the quit message is the program's to see: it goes back
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // An error ends the draining of this kind only; later kinds are still looked at.
            if (bGot < 0)
                break;
            ::DispatchMessageA(&msg);
        }
    }
}

// With ppBits the copy is a 32-bit DIB section whose pixel memory is handed back. Without it, the
// copy is a bitmap compatible with the DC holding the source, in the device's format. A rectangle
// picks the part to copy: {10, 5, 42, 37} gives a 32 by 32 copy starting at column 10, row 5. An
// empty or inverted rectangle gives nullptr.
HBITMAP CExtPaintManager::CloneBitmap(HBITMAP hSrc, const RECT* pRect, void** ppBits)
{
    if (ppBits != nullptr)
        *ppBits = nullptr;
    BITMAP bm = {};
    if (!QueryBitmap(hSrc, bm))
        return nullptr;
    const RECT rc = pRect != nullptr ? *pRect : RECT{0, 0, bm.bmWidth, bm.bmHeight};
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    if (cx <= 0 || cy <= 0)
        return nullptr;
    CExtBitmapDC dcSrc(hSrc);
    // The source must be selectable into this DC; a bitmap already selected into another DC is
    // not.
    if (!dcSrc.IsValid() || !dcSrc.IsSelected())
        return nullptr;
    COLORREF* pBits = nullptr;
    HBITMAP hCopy =
        ppBits != nullptr ? CreateDibSection32(cx, cy, &pBits) : ::CreateCompatibleBitmap(dcSrc.GetSafeHdc(), cx, cy);
    if (hCopy == nullptr)
        return nullptr;
    bool bCopied;
    {
        CExtBitmapDC dcDst(hCopy);
        bCopied = dcDst.IsValid() &&
                  ::BitBlt(dcDst.GetSafeHdc(), 0, 0, cx, cy, dcSrc.GetSafeHdc(), rc.left, rc.top, SRCCOPY) != FALSE;
    }
    if (!bCopied)
    {
        ::DeleteObject(hCopy);
        return nullptr;
    }
    ::GdiFlush();
    if (ppBits != nullptr)
        *ppBits = pBits;
    return hCopy;
}

// Builds an icon from a bitmap, or from a rectangle of it, treating clrTransparent as see-through.
// With bReplaceSysColors the three classic greys are first changed to the current system colours.
// On older systems the mask is built by hand and the icon made with CreateIconIndirect. Otherwise,
// or if that fails, an image list derives the mask and makes the icon. The caller owns the icon;
// the 32-bit copy and the image list are freed on return.
HICON CExtPaintManager::CreateIconFromBitmap(HBITMAP hSrc, COLORREF clrTransparent, const RECT* pRect,
                                             bool bReplaceSysColors)
{
    BITMAP bm = {};
    if (!QueryBitmap(hSrc, bm))
        return nullptr;
    // A rectangle narrows the whole conversion, image list included, to
    // that part of the source.
    const CRect rcPart = pRect != nullptr ? CRect(*pRect) : CRect(0, 0, bm.bmWidth, bm.bmHeight);
    CImageList il;
    il.Create(rcPart.Width(), rcPart.Height(), ILC_COLOR32 | ILC_MASK, 0, 1);
    PixelCopy copy(hSrc, pRect);
    if (!copy.IsValid())
        return nullptr;
    DWORD* pBits = copy.Bits();
    const HBITMAP hCopy = copy.Handle();
    const int cx = copy.Width(), cy = copy.Height();
    const size_t nPixels = copy.Count();
    const DWORD pxTransparent = CExtBitmapRoutines::ColorRefToPixel(clrTransparent);
    if (bReplaceSysColors)
    {
        struct Replacement
        {
            DWORD pxFrom;
            DWORD pxTo;
        };
        std::vector<Replacement> replacements;
        const struct
        {
            COLORREF clr;
            int nSysColor;
        } table[] = {{RGB(128, 128, 128), COLOR_3DSHADOW},
                     {RGB(192, 192, 192), COLOR_3DFACE},
                     {RGB(223, 223, 223), COLOR_3DLIGHT}};
        // A grey that is the transparent colour stays transparent, and one
        // whose system colour is that grey already needs no replacing.
        for (const auto& r : table)
        {
            const DWORD pxTo = CExtBitmapRoutines::ColorRefToPixel(SysColor(r.nSysColor));
            const DWORD pxFrom = CExtBitmapRoutines::ColorRefToPixel(r.clr);
            if (pxFrom != pxTransparent && pxTo != pxFrom)
                replacements.push_back({pxFrom, pxTo});
        }
        if (!replacements.empty())
        {
            for (size_t i = 0; i < nPixels; ++i)
            {
                // The high byte is cleared so comparisons see only the colour. Every pixel that is
                // not the transparent one is written back without it.
                DWORD px = pBits[i] & 0xFFFFFF;
                if (px == pxTransparent)
                    continue;
                for (const Replacement& r : replacements)
                    if (px == r.pxFrom)
                        px = r.pxTo;
                pBits[i] = px;
            }
        }
    }
    HICON hIcon = nullptr;
    const auto& os = g_PaintManager.OsFlags;
    if (os.Win9x || !os.Win2000OrLater)
    {
        // Older systems lose the key colour in image lists: build the mask
        // here and clear the transparent pixels of the colour bitmap.
        HBITMAP hMask = ::CreateBitmap(cx, cy, 1, 1, nullptr);
        if (hMask != nullptr)
        {
            bool bMasked = false;
            {
                CExtBitmapDC dcMask(hMask), dcColor(hCopy);
                if (dcMask.IsValid() && dcColor.IsValid())
                {
                    ::PatBlt(dcMask.GetSafeHdc(), 0, 0, cx, cy, WHITENESS);
                    for (int y = 0; y < cy; ++y)
                        for (int x = 0; x < cx; ++x)
                        {
                            // GetPixel returns a COLORREF, so only exactly clrTransparent is
                            // see-through. White in the mask keeps the background and black shows
                            // the colour bitmap. Pixels under white are set to black so that
                            // drawing the icon leaves the screen there unchanged.
                            if (::GetPixel(dcColor.GetSafeHdc(), x, y) != clrTransparent)
                                ::SetPixelV(dcMask.GetSafeHdc(), x, y, RGB(0, 0, 0));
                            else
                                ::SetPixelV(dcColor.GetSafeHdc(), x, y, RGB(0, 0, 0));
                        }
                    ::GdiFlush();
                    bMasked = true;
                }
            }
            if (bMasked)
            {
                ICONINFO ii = {};
                ii.fIcon = TRUE;
                ii.hbmMask = hMask;
                ii.hbmColor = hCopy;
                // CreateIconIndirect copies both bitmaps, so the mask can be deleted right after
                // and the colour copy freed by PixelCopy.
                hIcon = ::CreateIconIndirect(&ii);
            }
            ::DeleteObject(hMask);
        }
    }
    // This is also the path when the older-system steps failed. ImageList_AddMasked makes its own
    // mask from clrTransparent and copies the bitmap, and ImageList_GetIcon returns a new icon. If
    // Create failed above, there is no list and the result is nullptr.
    if (hIcon == nullptr && il.m_hImageList != nullptr)
    {
        const int nIndex = ImageList_AddMasked(il.m_hImageList, hCopy, clrTransparent);
        if (nIndex >= 0)
            hIcon = ImageList_GetIcon(il.m_hImageList, nIndex, ILD_NORMAL);
    }
    return hIcon;
}

int CExtPaintManager::CollectBitmapColors(HBITMAP hSrc, std::map<COLORREF, int>& histogram)
{
    histogram.clear();
    BITMAP bm = {};
    if (!QueryBitmap(hSrc, bm))
        return 0;
    // The histogram is counted on a 32-bit copy, so the source's depth does not change how colours
    // are read. The return is the source's bits per pixel, such as 24, or 0 when the bitmap or its
    // copy cannot be had.
    PixelCopy copy(hSrc, nullptr);
    if (!copy.IsValid())
        return 0;
    CExtBitmapRoutines::CountColors(copy.Bits(), copy.Count(), histogram);
    return bm.bmPlanes * bm.bmBitsPixel;
}

int CExtPaintManager::GetBitmapColors(HBITMAP hSrc, CArray<COLORREF, COLORREF>& colors, bool bNoDuplicates)
{
    colors.RemoveAll();
    BITMAP bm = {};
    if (!QueryBitmap(hSrc, bm))
        return 0;
    const int nBPP = bm.bmPlanes * bm.bmBitsPixel;
    // Above 8 bits there is no colour table. The distinct colours found in the pixels are listed
    // in the map's key order, already unique, so bNoDuplicates plays no part. At 8 bits or fewer
    // the colour table is read instead: 256 entries at 8 bits, 16 at 4, whether or not every entry
    // is used.
    if (nBPP > 8)
    {
        std::map<COLORREF, int> histogram;
        if (CollectBitmapColors(hSrc, histogram) == 0)
            return 0;
        for (const auto& entry : histogram)
            colors.Add(entry.first);
        return nBPP;
    }
    HGLOBAL hDib = BitmapToPackedDib(hSrc, nullptr);
    if (hDib == nullptr)
        return 0;
    const BITMAPINFO* pbi = static_cast<const BITMAPINFO*>(::GlobalLock(hDib));
    for (COLORREF clr : CExtBitmapRoutines::ColorTableColors(pbi->bmiColors, 1u << nBPP, bNoDuplicates))
        colors.Add(clr);
    ::GlobalUnlock(hDib);
    ::GlobalFree(hDib);
    return nBPP;
}

// Produces a packed DIB in global memory (header, colour table, then pixels) in the source's own
// bit depth; the caller must GlobalFree it. GetDIBits is called twice. The first call, with no
// pixel buffer, fills the header and colour table and gives the image size. The block is then
// grown to fit, and the second call writes the pixels just after the colour table.
HGLOBAL CExtPaintManager::BitmapToPackedDib(HBITMAP hSrc, HPALETTE hPal)
{
    BITMAP bm = {};
    if (!QueryBitmap(hSrc, bm))
        return nullptr;
    if (hPal == nullptr)
        hPal = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    const WORD nBitCount = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    const UINT nEntries = nBitCount <= 8 ? (1u << nBitCount) : 0;
    // For example, 40 + 256 * 4 = 1064 bytes at 8 bits, but just the 40-byte header at 24 bits.
    const SIZE_T nHeaderBytes = sizeof(BITMAPINFOHEADER) + nEntries * sizeof(RGBQUAD);

    CExtBitmapDC dcPal(nullptr);
    const HDC dc = dcPal.GetSafeHdc();
    if (dc == nullptr)
        return nullptr;
    // The palette decides the colour table GetDIBits writes at 8 bits or fewer. It is selected
    // back out before returning.
    HPALETTE hOldPal = ::SelectPalette(dc, hPal, FALSE);
    ::RealizePalette(dc);
    // Room for the masks GetDIBits may add after the header at 16 and 32 bits.
    HGLOBAL hDib = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, nHeaderBytes + 3 * sizeof(DWORD));
    bool bOk = hDib != nullptr;
    if (bOk)
    {
        BITMAPINFOHEADER* pbih = static_cast<BITMAPINFOHEADER*>(::GlobalLock(hDib));
        pbih->biSize = sizeof(BITMAPINFOHEADER);
        pbih->biWidth = bm.bmWidth;
        pbih->biHeight = bm.bmHeight;
        pbih->biPlanes = 1;
        pbih->biBitCount = nBitCount;
        pbih->biCompression = BI_RGB;
        bOk = ::GetDIBits(dc, hSrc, 0, static_cast<UINT>(bm.bmHeight), nullptr, reinterpret_cast<BITMAPINFO*>(pbih),
                          DIB_RGB_COLORS) != 0;
        SIZE_T nImageBytes = 0;
        if (bOk)
        {
            if (pbih->biSizeImage == 0)
                pbih->biSizeImage = ((pbih->biBitCount * pbih->biWidth + 31) & ~31) / 8 * pbih->biHeight;
            // Setting BI_RGB again means the second call writes no masks, so the grown block needs
            // only header, table and pixels.
            pbih->biCompression = BI_RGB;
            nImageBytes = pbih->biSizeImage;
        }
        ::GlobalUnlock(hDib);
        if (bOk)
        {
            HGLOBAL hGrown = ::GlobalReAlloc(hDib, nHeaderBytes + nImageBytes, GMEM_MOVEABLE);
            bOk = hGrown != nullptr;
            if (bOk)
            {
                hDib = hGrown;
                BYTE* pBlock = static_cast<BYTE*>(::GlobalLock(hDib));
                bOk = ::GetDIBits(dc, hSrc, 0, static_cast<UINT>(bm.bmHeight), pBlock + nHeaderBytes,
                                  reinterpret_cast<BITMAPINFO*>(pBlock), DIB_RGB_COLORS) != 0;
                ::GlobalUnlock(hDib);
            }
        }
        if (!bOk)
        {
            ::GlobalFree(hDib);
            hDib = nullptr;
        }
    }
    ::SelectPalette(dc, hOldPal, FALSE);
    return hDib;
}

// Storing writes hBitmap through CExtBitmap. Loading replaces hBitmap only on success and never
// deletes the handle it held before, so that handle stays the caller's to keep or free.
// bResourceFormat applies only to loading.
bool CExtPaintManager::SerializeBitmapHandle(CArchive& ar, HBITMAP& hBitmap, bool bResourceFormat)
{
    CExtBitmap bmp;
    if (ar.IsStoring())
        return bmp.FromBitmap(hBitmap) && bmp.SaveBMP(ar, false, false, true);
    if (!bmp.LoadBMP(ar, false, false, bResourceFormat))
        return false;
    HBITMAP hLoaded = bmp.CreateBitmap();
    if (hLoaded == nullptr)
        return false;
    hBitmap = hLoaded;
    return true;
}

HBITMAP CExtPaintManager::LoadBitmapFromMemory(const void* pData, UINT nSize)
{
    // The archive reads the buffer in place through CMemFile. Read errors arrive as CException
    // pointers, which are deleted here and turned into nullptr.
    if (pData == nullptr || nSize == 0)
        return nullptr;
    HBITMAP hBitmap = nullptr;
    try
    {
        CMemFile file(static_cast<const BYTE*>(pData), nSize);
        CArchive ar(&file, CArchive::load, 4096);
        if (!SerializeBitmapHandle(ar, hBitmap, false))
            hBitmap = nullptr;
    }
    catch (CException* e)
    {
        e->Delete();
        if (hBitmap != nullptr)
            ::DeleteObject(hBitmap);
        hBitmap = nullptr;
    }
    return hBitmap;
}

// Reads the resource as bitmap data without a file header, since bResourceFormat is true. Nothing
// here catches archive exceptions; they reach the caller.
HBITMAP CExtPaintManager::LoadBitmapFromResourceData(HINSTANCE hInst, HRSRC hRes)
{
    if (hRes == nullptr)
        return nullptr;
    HGLOBAL hData = ::LoadResource(hInst, hRes);
    const void* pData = hData != nullptr ? ::LockResource(hData) : nullptr;
    const DWORD nSize = ::SizeofResource(hInst, hRes);
    if (pData == nullptr || nSize == 0)
        return nullptr;
    CMemFile file(static_cast<const BYTE*>(pData), nSize);
    CArchive ar(&file, CArchive::load, 4096);
    HBITMAP hBitmap = nullptr;
    return SerializeBitmapHandle(ar, hBitmap, true) ? hBitmap : nullptr;
}

HBITMAP CExtPaintManager::LoadBitmapResource(LPCTSTR lpszName, LPCTSTR lpszType, HINSTANCE hInst)
{
    // A null instance means the module AfxGetResourceHandle returns.
    if (hInst == nullptr)
        hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, lpszName, lpszType);
    if (hRes == nullptr)
        return nullptr;
    // Resources of a type of their own may hold a whole bitmap file; the
    // info header of bitmap data never starts with "BM".
    HGLOBAL hData = ::LoadResource(hInst, hRes);
    const BYTE* pData = hData != nullptr ? static_cast<const BYTE*>(::LockResource(hData)) : nullptr;
    const DWORD nSize = ::SizeofResource(hInst, hRes);
    if (pData != nullptr && nSize >= 2 && pData[0] == 'B' && pData[1] == 'M')
        return LoadBitmapFromMemory(pData, nSize);
    return LoadBitmapFromResourceData(hInst, hRes);
}

// Draws the source onto hDest, leaving out every pixel of clrTransparent, through an off-screen
// colour image and a monochrome mask that both cover the destination's area. A negative cx or cy
// means the source size. The source is stretched only when both are given and one differs: cx = cy
// = 32 from a 16 by 16 source doubles it.
void CExtPaintManager::TransparentBltEmulated(HDC hDest, int x, int y, int cx, int cy, HDC hSrc, int xSrc, int ySrc,
                                              int cxSrc, int cySrc, COLORREF clrTransparent)
{
    if (hDest == nullptr || hSrc == nullptr)
        return;
    const int w = cx < 0 ? cxSrc : cx, h = cy < 0 ? cySrc : cy;
    if (w <= 0 || h <= 0)
        return;
    // Both pictures cover what the destination shows, in its own logical
    // coordinates: the image starts in the destination's background colour,
    // so a part of the area the source does not reach is painted in it.
    CDC* pDest = CDC::FromHandle(hDest);
    CExtMemoryDC dcImage(pDest, nullptr, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_FILL_BACKGROUND);
    CExtMemoryDC dcMask(pDest, nullptr, CExtMemoryDC::MDC_OFFSCREEN | CExtMemoryDC::MDC_MONOCHROME);
    const HDC hImage = dcImage.GetSafeHdc(), hMask = dcMask.GetSafeHdc();
    if (hImage != nullptr && hMask != nullptr)
    {
        if (cx >= 0 && cy >= 0 && (cx != cxSrc || cy != cySrc))
        {
            // no blending, or the key colour would smear into its neighbours
            ::SetStretchBltMode(hImage, COLORONCOLOR);
            ::StretchBlt(hImage, x, y, w, h, hSrc, xSrc, ySrc, cxSrc, cySrc, SRCCOPY);
        }
        else
            ::BitBlt(hImage, x, y, cxSrc, cySrc, hSrc, xSrc, ySrc, SRCCOPY);
        // the mask: 1 where the image shows the key
        ::SetBkColor(hImage, clrTransparent);
        ::BitBlt(hMask, x, y, w, h, hImage, x, y, SRCCOPY);
        // the image: black where the key was
        ::SetBkColor(hImage, RGB(0, 0, 0));
        ::SetTextColor(hImage, RGB(255, 255, 255));
        ::BitBlt(hImage, x, y, w, h, hMask, x, y, SRCAND);
        // Here the mask becomes white at key pixels and black elsewhere. ANDing keeps the
        // destination only under the key; ORing the image then fills the rest, and the image's
        // black key pixels leave the kept destination as it was.
        const COLORREF clrOldBk = ::SetBkColor(hDest, RGB(255, 255, 255));
        const COLORREF clrOldText = ::SetTextColor(hDest, RGB(0, 0, 0));
        ::BitBlt(hDest, x, y, w, h, hMask, x, y, SRCAND);
        ::BitBlt(hDest, x, y, w, h, hImage, x, y, SRCPAINT);
        ::SetBkColor(hDest, clrOldBk);
        ::SetTextColor(hDest, clrOldText);
    }
    dcMask.FlushAndRelease(false);
    dcImage.FlushAndRelease(false);
}

// Returns a new 32-bit bitmap. Every pixel that IsKeyColor does not match for clrKeyLow and
// clrKeyRange is moved in hue, lightness and saturation by AdjustColorHls; matched pixels keep
// their value. All three deltas at zero give nullptr rather than a copy. A source that cannot be
// copied also gives nullptr, since Detach then returns the null handle.
HBITMAP CExtPaintManager::AdjustBitmapColorsHls(HBITMAP hSrc, COLORREF clrKeyLow, COLORREF clrKeyRange, double dH,
                                                double dL, double dS)
{
    if (hSrc == nullptr || (dH == 0.0 && dL == 0.0 && dS == 0.0))
        return nullptr;
    PixelCopy copy(hSrc, nullptr);
    // 32-bit rows need no padding: the stride is the width in pixels
    const int cx = copy.Width();
    for (int nRow = copy.Height() - 1; nRow >= 0; --nRow)
    {
        DWORD* pRow = copy.Bits() + static_cast<size_t>(nRow) * cx;
        for (int x = 0; x < cx; ++x)
        {
            const COLORREF clr = CExtBitmapRoutines::PixelToColorRef(pRow[x]);
            if (!CExtBitmapRoutines::IsKeyColor(clr, clrKeyLow, clrKeyRange))
                pRow[x] = CExtBitmapRoutines::ColorRefToPixel(AdjustColorHls(clr, dH, dL, dS));
        }
    }
    return copy.Detach();
}

// Replaces the bitmap inside pBitmap with its adjusted copy: the new handle is attached and the
// old one deleted, so other holders of the old handle are left with a dead one. Zero deltas leave
// it untouched and count as success. A failed adjustment leaves it as it was and returns false.
bool CExtPaintManager::AdjustBitmapHls(CBitmap* pBitmap, COLORREF clrKeyLow, COLORREF clrKeyRange, double dH, double dL,
                                       double dS)
{
    if (pBitmap == nullptr || pBitmap->GetSafeHandle() == nullptr)
        return false;
    if (dH == 0.0 && dL == 0.0 && dS == 0.0)
        return true;
    HBITMAP hAdjusted =
        AdjustBitmapColorsHls(static_cast<HBITMAP>(pBitmap->GetSafeHandle()), clrKeyLow, clrKeyRange, dH, dL, dS);
    if (hAdjusted == nullptr)
        return false;
    HGDIOBJ hOld = pBitmap->Detach();
    pBitmap->Attach(hAdjusted);
    ::DeleteObject(hOld);
    return true;
}

namespace
{

// The rectangles of a region in the making: a movable memory block with the
// region-data header and room for rectangles, grown 200 at a time, handed
// to the system every 2000 rectangles, so that large images become regions
// in a few calls.
class RegionBuilder
{
public:
    RegionBuilder()
    {
        // If this allocation fails, capacity is 0 and every Add returns false.
        m_hData = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(RGNDATAHEADER) + kGrowBy * sizeof(RECT));
        m_nCapacity = m_hData != nullptr ? kGrowBy : 0;
        Reset();
    }
    ~RegionBuilder()
    {
        if (m_hResult != nullptr)
            ::DeleteObject(m_hResult);
        if (m_hData != nullptr)
            ::GlobalFree(m_hData);
    }
    RegionBuilder(const RegionBuilder&) = delete;
    RegionBuilder& operator=(const RegionBuilder&) = delete;

    bool Add(const RECT& rc)
    {
        if (m_hData == nullptr)
            return false;
        // The block grows by 200 rectangles. Flushing at 2000 empties it, so capacity stops at
        // 2000 after nine growths and is reused from then on.
        if (m_nCount == m_nCapacity)
        {
            HGLOBAL hGrown =
                ::GlobalReAlloc(m_hData, sizeof(RGNDATAHEADER) + (m_nCapacity + kGrowBy) * sizeof(RECT), GMEM_MOVEABLE);
            if (hGrown == nullptr)
                return false;
            m_hData = hGrown;
            m_nCapacity += kGrowBy;
        }
        RGNDATA* pData = static_cast<RGNDATA*>(::GlobalLock(m_hData));
        if (pData == nullptr)
            return false;
        reinterpret_cast<RECT*>(pData->Buffer)[m_nCount++] = rc;
        ::GlobalUnlock(m_hData);
        // Reset starts the bound inverted, so the first rectangle sets it.
        m_rcBound.left = std::min(m_rcBound.left, rc.left);
        m_rcBound.top = std::min(m_rcBound.top, rc.top);
        m_rcBound.right = std::max(m_rcBound.right, rc.right);
        m_rcBound.bottom = std::max(m_rcBound.bottom, rc.bottom);
        // Reaching 2000 rectangles flushes at once, and a failed flush makes Add fail.
        return m_nCount < kFlushAt || Flush();
    }
    // The region of every rectangle added; an empty one for none.
    HRGN Finish()
    {
        // If nothing was ever added, the result is a new empty region. The result passes to the
        // caller and is cleared here so the destructor does not delete it. On failure the
        // destructor frees whatever was merged so far.
        if (m_nCount > 0 && !Flush())
            return nullptr;
        HRGN hResult = m_hResult != nullptr ? m_hResult : ::CreateRectRgn(0, 0, 0, 0);
        m_hResult = nullptr;
        return hResult;
    }

private:
    static const DWORD kGrowBy = 200;
    static const DWORD kFlushAt = 2000;

    void Reset()
    {
        m_nCount = 0;
        m_rcBound = {0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
    }
    // Turns the rectangles held so far into one region with ExtCreateRegion and ORs it into the
    // running result. It empties the block even when the region could not be made.
    bool Flush()
    {
        RGNDATA* pData = static_cast<RGNDATA*>(::GlobalLock(m_hData));
        if (pData == nullptr)
            return false;
        pData->rdh.dwSize = sizeof(RGNDATAHEADER);
        pData->rdh.iType = RDH_RECTANGLES;
        pData->rdh.nCount = m_nCount;
        pData->rdh.nRgnSize = m_nCount * sizeof(RECT);
        pData->rdh.rcBound = m_rcBound;
        HRGN hPart = ::ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + m_nCount * sizeof(RECT), pData);
        ::GlobalUnlock(m_hData);
        Reset();
        if (hPart == nullptr)
            return false;
        if (m_hResult == nullptr)
            m_hResult = hPart;
        else
        {
            ::CombineRgn(m_hResult, m_hResult, hPart, RGN_OR);
            ::DeleteObject(hPart);
        }
        return true;
    }

    HGLOBAL m_hData = nullptr;
    DWORD m_nCapacity = 0;
    DWORD m_nCount = 0;
    RECT m_rcBound = {};
    HRGN m_hResult = nullptr;
};

} // namespace

// Builds a region from the runs CollectRegionRuns gives for each row under clrKeyLow and
// clrKeyRange, as one-pixel-high rectangles. The region is in the bitmap's coordinates, with row 0
// at the top. The caller owns it. nullptr means the copy or the region building failed, and any
// partly built region is freed.
HRGN CExtPaintManager::CreateRegionFromBitmap(HBITMAP hBitmap, COLORREF clrKeyLow, COLORREF clrKeyRange)
{
    PixelCopy copy(hBitmap, nullptr);
    if (!copy.IsValid())
        return nullptr;
    RegionBuilder region;
    const int cx = copy.Width(), cy = copy.Height();
    // rows top to bottom in image order; the DIB holds the bottom row first
    for (int y = 0; y < cy; ++y)
    {
        // With cy = 4, image row 0 is memory row 3 and image row 3 is memory row 0.
        const DWORD* pRow = copy.Bits() + static_cast<size_t>(cy - 1 - y) * cx;
        for (RECT rc : CExtBitmapRoutines::CollectRegionRuns(pRow, cx, 1, cx, clrKeyLow, clrKeyRange))
        {
            rc.top = y;
            rc.bottom = y + 1;
            if (!region.Add(rc))
                return nullptr;
        }
    }
    return region.Finish();
}
