/*
 * Holds a command's picture either as an owned bitmap with a transparent colour or as an owned
 * icon, and derives everything else from that picture. When a bitmap is present it wins, and
 * GetIcon converts it once into the icon part as a cache, which SyncWithPaintManager and the
 * assign methods drop. The colourised icon is a second cache: GenerateColorizedIcon builds it, and
 * any change of colour or factor clears it. ExtractBitmap is the shared path to raw 32-bit pixels
 * plus a key colour, and both colourising and Scale build on it. Handles held in the parts are
 * deleted by Empty and the destructor, and DetachIcon alone hands one out.
 */
#include "uitoolkit/paint/ExtCmdIcon.h"

#include "framework/core/CArchive.h"
#include "framework/core/CException.h"
#include "framework/win/Dc.h"
#include "framework/win/GdiObjects.h"
#include "uitoolkit/core/ExtBitmapRoutines.h"
#include "uitoolkit/core/ExtCmdIconColors.h"
#include "uitoolkit/paint/ExtBitmapDC.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <algorithm>

namespace
{

// Default key colour for extracted icons and for empty glyph images; ChooseKeyColor moves away
// from it when the picture already uses it.
const COLORREF kMagenta = RGB(255, 0, 255);

// The information of an icon with the bitmaps it hands out, which the
// object deletes.
struct IconBitmaps
{
    // Filled by GetIconInfo; its two bitmap handles are the ones the CBitmap members own, so ii is
    // usable only while this object lives.
    ICONINFO ii = {};
    CBitmap bmColor, bmMask;

    // A null or unreadable icon returns false with both members left empty; on success the CBitmap
    // members take over the bitmaps GetIconInfo creates, so callers never delete ii's handles
    // themselves.
    bool Read(HICON hIcon)
    {
        if (hIcon == nullptr || !::GetIconInfo(hIcon, &ii))
            return false;
        bmColor.Attach(ii.hbmColor);
        bmMask.Attach(ii.hbmMask);
        return true;
    }
    // The colour bitmap, or the mask of a monochrome icon.
    HBITMAP Picture() const { return ii.hbmColor != nullptr ? ii.hbmColor : ii.hbmMask; }
};

// A new icon from the bitmaps of another; null when it cannot be made.
HICON CopyIconDeep(HICON hIcon)
{
    // The same ICONINFO is read and passed back, so the new icon keeps fIcon and the hot spot; the
    // read bitmaps go when bitmaps leaves scope.
    IconBitmaps bitmaps;
    return bitmaps.Read(hIcon) ? ::CreateIconIndirect(&bitmaps.ii) : nullptr;
}

// Total bits per pixel over all planes; 0 for a null handle or one GetObject cannot read.
int BitsPerPixelOf(HBITMAP hBitmap)
{
    BITMAP bm = {};
    return hBitmap != nullptr && ::GetObjectA(hBitmap, sizeof(bm), &bm) != 0 ? bm.bmPlanes * bm.bmBitsPixel : 0;
}

// An icon's mask comes back from a stream at the screen's depth: icons
// want it monochrome (white, the DC's background, becomes 1).
HBITMAP MonochromeCopy(HBITMAP hSrc)
{
    BITMAP bm = {};
    if (hSrc == nullptr || ::GetObjectA(hSrc, sizeof(bm), &bm) == 0)
        return nullptr;
    // One plane, one bit per pixel, left uninitialised because the blit below writes every pixel.
    HBITMAP hMono = ::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    if (hMono == nullptr)
        return nullptr;
    // Each bitmap sits in its own memory DC for the blit and is deselected when the DCs leave
    // scope, before hMono is returned.
    CExtBitmapDC dcSrc(hSrc), dcDst(hMono);
    if (!dcSrc.IsValid() || !dcDst.IsValid())
    {
        ::DeleteObject(hMono);
        return nullptr;
    }
    // In a colour-to-monochrome blit GDI sets pixels equal to the source DC's background colour to
    // 1 and all others to 0.
    dcSrc.SetBkColor(RGB(255, 255, 255));
    dcDst.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &dcSrc, 0, 0, SRCCOPY);
    return hMono;
}

// A 32-bit DIB section filled with one colour; *ppPixels its pixels.
HBITMAP FilledDib(int cx, int cy, COLORREF clr, COLORREF** ppPixels)
{
    // The count is taken in size_t so cx * cy cannot overflow int; the colour is converted to the
    // DIB's pixel layout once and written to all cx * cy pixels.
    HBITMAP hBitmap = CExtPaintManager::CreateDibSection32(cx, cy, ppPixels);
    if (hBitmap != nullptr)
        std::fill(*ppPixels, *ppPixels + static_cast<size_t>(cx) * cy, CExtBitmapRoutines::ColorRefToPixel(clr));
    return hBitmap;
}

} // namespace

// ---- parts ----

void CExtCmdIcon::BitmapPart::Empty()
{
    if (m_hBitmap != nullptr)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    // The transparent colour is reset to black along with the handle and size.
    m_clrTransparent = RGB(0, 0, 0);
    m_nWidth = m_nHeight = 0;
}

void CExtCmdIcon::IconPart::Empty()
{
    if (m_hIcon != nullptr)
        ::DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    m_nWidth = m_nHeight = 0;
}

void CExtCmdIcon::IconPart::Attach(HICON hIcon)
{
    // Re-attaching the handle already held keeps it alive; any other handle, null included,
    // destroys the old one first. The size is re-read every time, and a null or unreadable icon
    // gives 0 x 0.
    if (hIcon != m_hIcon)
        Empty();
    m_hIcon = hIcon;
    const CSize size = GetIconSize(hIcon);
    m_nWidth = size.cx;
    m_nHeight = size.cy;
}

CSize CExtCmdIcon::GetIconSize(HICON hIcon)
{
    // The bitmaps tell the size (not the hot spot, which cursors place
    // anywhere); a monochrome icon's mask holds the AND and XOR halves one
    // above the other.
    IconBitmaps bitmaps;
    BITMAP bm = {};
    if (!bitmaps.Read(hIcon) || ::GetObjectA(bitmaps.Picture(), sizeof(bm), &bm) == 0)
        return CSize(0, 0);
    // Example: a monochrome 16 x 16 icon has a 16 x 32 mask, so the height is 32 / 2 = 16.
    return CSize(bm.bmWidth, bitmaps.ii.hbmColor != nullptr ? bm.bmHeight : bm.bmHeight / 2);
}

// ---- construction ----

CExtCmdIcon::CExtCmdIcon(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pRect, bool bCopy)
{
    AssignFromHBITMAP(hBitmap, clrTransparent, pRect, bCopy);
}

CExtCmdIcon::CExtCmdIcon(HICON hIcon, bool bCopy)
{
    AssignFromHICON(hIcon, bCopy);
}

CExtCmdIcon::CExtCmdIcon(const CExtCmdIcon& other)
{
    Assign(other);
}

CExtCmdIcon& CExtCmdIcon::operator=(const CExtCmdIcon& other)
{
    // Assign returns early on self-assignment and keeps the current picture when copying fails.
    Assign(other);
    return *this;
}

CExtCmdIcon::~CExtCmdIcon()
{
    // All three parts own their handles, the colourised cache included.
    m_bitmap.Empty();
    m_icon.Empty();
    m_iconColorized.Empty();
}

// ---- content ----

bool CExtCmdIcon::IsEmpty() const
{
    // The colourised cache does not count: it is only derived from the other two parts.
    return m_bitmap.IsEmpty() && m_icon.IsEmpty();
}

void CExtCmdIcon::Empty()
{
    m_bitmap.Empty();
    m_icon.Empty();
    m_iconColorized.Empty();
    // Unlike the part-level Empty calls, this also resets the colourise settings.
    m_clrColorize = g_clrNone;
    m_dColorizeFactor = g_dDefaultColorizeFactor;
}

bool CExtCmdIcon::Serialize(CArchive& ar)
{
    // Stream layout: a kind byte (0 empty, 1 bitmap, 2 icon). A bitmap follows as one
    // SerializeBitmapHandle record and the transparent colour as a DWORD. An icon follows as a
    // flags byte (1 fIcon, 2 colour bitmap present, 4 mask present), the hot spot as two DWORDs,
    // then the colour bitmap and the mask, each only if its flag is set. Colourise settings and
    // cached icons are not stored.
    try
    {
        if (ar.IsStoring())
        {
            // A bitmap-based icon is stored as kind 1 even while its converted icon is cached.
            const BYTE nKind = IsEmpty() ? 0 : IsBitmapBased() ? 1 : 2;
            ar << nKind;
            if (nKind == 1)
            {
                HBITMAP hBitmap = m_bitmap.m_hBitmap;
                if (!CExtPaintManager::SerializeBitmapHandle(ar, hBitmap, false))
                    return false;
                ar << static_cast<DWORD>(m_bitmap.m_clrTransparent);
            }
            else if (nKind == 2)
            {
                IconBitmaps bitmaps;
                if (!bitmaps.Read(m_icon.m_hIcon))
                    return false;
                const ICONINFO& ii = bitmaps.ii;
                // Example: a colour icon with a mask gives 1 | 2 | 4 = 7; a monochrome cursor
                // gives 4.
                const BYTE nFlags =
                    (ii.fIcon ? 1 : 0) | (ii.hbmColor != nullptr ? 2 : 0) | (ii.hbmMask != nullptr ? 4 : 0);
                ar << nFlags << static_cast<DWORD>(ii.xHotspot) << static_cast<DWORD>(ii.yHotspot);
                // Colour first, then mask: the order the load loop reads them back.
                for (HBITMAP hPart : {ii.hbmColor, ii.hbmMask})
                {
                    if (hPart != nullptr && !CExtPaintManager::SerializeBitmapHandle(ar, hPart, false))
                        return false;
                }
            }
            return true;
        }

        // Loading always starts from empty, so a kind that passes neither test below, such as 0 or
        // 4, leaves this icon empty and still returns true.
        Empty();
        BYTE nKind = 0;
        ar >> nKind;
        // Bit 0 is tested first, so kind 3 loads as a bitmap.
        if (nKind & 1)
        {
            HBITMAP hBitmap = nullptr;
            if (!CExtPaintManager::SerializeBitmapHandle(ar, hBitmap, false))
                return false;
            // The loaded handle is taken over without a copy; the transparent colour is read
            // afterwards, so a stream cut there throws into the catch, which empties the icon
            // again.
            AssignFromHBITMAP(hBitmap, RGB(0, 0, 0), nullptr, false);
            DWORD clrTransparent = 0;
            ar >> clrTransparent;
            m_bitmap.m_clrTransparent = clrTransparent;
        }
        else if (nKind & 2)
        {
            BYTE nFlags = 0;
            DWORD xHotspot = 0, yHotspot = 0;
            ar >> nFlags >> xHotspot >> yHotspot;
            CBitmap bmColor, bmMask;
            // A null entry skips a part whose flag is clear while keeping the colour-then-mask
            // order of the stored records.
            for (CBitmap* pPart : {(nFlags & 2) ? &bmColor : nullptr, (nFlags & 4) ? &bmMask : nullptr})
            {
                HBITMAP hPart = nullptr;
                if (pPart == nullptr)
                    continue;
                if (!CExtPaintManager::SerializeBitmapHandle(ar, hPart, false))
                    return false;
                pPart->Attach(hPart);
            }
            CBitmap bmMono;
            // Without a mask MonochromeCopy returns null, no icon is created, and this icon stays
            // empty; bmMono owns the monochrome copy and bmMask the stored mask, and both are
            // deleted at scope end.
            bmMono.Attach(MonochromeCopy(bmMask));
            ICONINFO ii = {};
            ii.fIcon = (nFlags & 1) != 0;
            ii.xHotspot = xHotspot;
            ii.yHotspot = yHotspot;
            ii.hbmColor = bmColor;
            ii.hbmMask = bmMono;
            m_icon.Attach(bmMono.GetSafeHandle() != nullptr ? ::CreateIconIndirect(&ii) : nullptr);
        }
        return true;
    }
    catch (CException* e)
    {
        // Archive errors arrive as CException pointers that the catcher must delete; a failed load
        // leaves the icon empty, while a failed store leaves it as it was.
        e->Delete();
        if (!ar.IsStoring())
            Empty();
        return false;
    }
}

void CExtCmdIcon::Assign(const CExtCmdIcon& other)
{
    if (&other == this)
        return;
    // The colourised cache goes even when the copy below fails; it is rebuilt on demand.
    m_iconColorized.Empty();
    // A copy that cannot be made leaves this icon's own picture, whichever
    // part holds it; the own parts go only once the copy is made.
    if (other.m_bitmap.IsEmpty())
    {
        HICON hCopy = CopyIconDeep(other.m_icon.m_hIcon);
        // A null source icon is no failure: it falls through and empties this icon.
        if (hCopy == nullptr && other.m_icon.m_hIcon != nullptr)
            return;
        m_bitmap.Empty();
        m_icon.Attach(hCopy);
    }
    else
    {
        HBITMAP hCopy = CExtPaintManager::CloneBitmap(other.m_bitmap.m_hBitmap);
        if (hCopy == nullptr)
            return;
        m_icon.Empty();
        m_bitmap.Empty();
        // Copying the whole part brings the size and transparent colour along; the handle is then
        // replaced by the copy, so the two objects never share a bitmap.
        m_bitmap = other.m_bitmap;
        m_bitmap.m_hBitmap = hCopy;
    }
    m_clrColorize = other.m_clrColorize;
    m_dColorizeFactor = other.m_dColorizeFactor;
}

void CExtCmdIcon::AssignFromHICON(HICON hIcon, bool bCopy)
{
    // Without bCopy the handle is taken over and later destroyed by this object, and a handle
    // equal to the one held is kept as is; with bCopy a deep copy is attached, and if that copy
    // fails this icon is left empty.
    m_iconColorized.Empty();
    m_bitmap.Empty();
    if (!bCopy)
    {
        if (hIcon != m_icon.m_hIcon)
            m_icon.Attach(hIcon);
        return;
    }
    m_icon.Attach(CopyIconDeep(hIcon));
}

void CExtCmdIcon::AssignFromHBITMAP(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pRect, bool bCopy)
{
    // bHeld means the handle is already this icon's bitmap and no cropped copy is wanted, so only
    // the transparent colour changes. Example: passing GetBitmap() back with bCopy true and no
    // rect keeps the handle instead of cloning it.
    const bool bHeld = hBitmap != nullptr && hBitmap == m_bitmap.m_hBitmap && (pRect == nullptr || !bCopy);
    if (hBitmap != nullptr && !bHeld && bCopy)
    {
        hBitmap = CExtPaintManager::CloneBitmap(hBitmap, pRect);
        // a copy that cannot be made leaves this icon as it was
        if (hBitmap == nullptr)
            return;
    }
    // The icon part goes even when only the colour changes, because the icon converted from the
    // bitmap would keep the old transparency.
    m_icon.Empty();
    m_iconColorized.Empty();
    if (hBitmap == nullptr)
    {
        m_bitmap.Empty();
        return;
    }
    if (bHeld)
    {
        m_bitmap.m_clrTransparent = clrTransparent;
        return;
    }
    // Without bCopy the caller's handle is owned from here on and deleted by Empty.
    m_bitmap.Empty();
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    m_bitmap.m_hBitmap = hBitmap;
    m_bitmap.m_clrTransparent = clrTransparent;
    m_bitmap.m_nWidth = bm.bmWidth;
    m_bitmap.m_nHeight = bm.bmHeight;
}

CSize CExtCmdIcon::GetSize() const
{
    // A bitmap's size takes precedence, since the icon part then only caches its conversion.
    if (!m_bitmap.IsEmpty())
        return CSize(m_bitmap.m_nWidth, m_bitmap.m_nHeight);
    if (!m_icon.IsEmpty())
        return CSize(m_icon.m_nWidth, m_icon.m_nHeight);
    return CSize(0, 0);
}

bool CExtCmdIcon::IsBitmapBased() const
{
    return !m_bitmap.IsEmpty();
}

HBITMAP CExtCmdIcon::GetBitmap() const
{
    return m_bitmap.m_hBitmap;
}

COLORREF CExtCmdIcon::GetTransparentColor() const
{
    return m_bitmap.m_clrTransparent;
}

bool CExtCmdIcon::ExtractBitmap(HBITMAP& hBitmap, COLORREF& clrKey, CArray<COLORREF, COLORREF>* pColors,
                                COLORREF** ppPixels) const
{
    // The caller owns the returned bitmap and must delete it; *ppPixels points into that bitmap
    // and is valid only while it lives.
    hBitmap = nullptr;
    if (ppPixels != nullptr)
        *ppPixels = nullptr;
    if (IsEmpty())
        return false;
    CArray<COLORREF, COLORREF> used;
    COLORREF* pPixels = nullptr;
    if (IsBitmapBased())
    {
        CExtPaintManager::GetBitmapColors(m_bitmap.m_hBitmap, used, true);
        COLORREF key = m_bitmap.m_clrTransparent;
        // A key other than the transparent colour is chosen only when pixels are wanted; otherwise
        // the clone keeps the transparent colour as its key and the loop below never runs.
        if (ppPixels != nullptr && !CExtCmdIconColors::ChooseKeyColor(
                                       std::vector<COLORREF>(used.GetData(), used.GetData() + used.GetSize()), &key))
            return false;
        void* pCopyBits = nullptr;
        hBitmap =
            CExtPaintManager::CloneBitmap(m_bitmap.m_hBitmap, nullptr, ppPixels != nullptr ? &pCopyBits : nullptr);
        if (hBitmap == nullptr)
            return false;
        pPixels = static_cast<COLORREF*>(pCopyBits);
        if (key != m_bitmap.m_clrTransparent)
        {
            // Only the low 24 bits are compared, so the alpha byte cannot block a match. Example:
            // transparent blue with a magenta key turns every blue pixel magenta and leaves the
            // others alone.
            const DWORD pxFrom = CExtBitmapRoutines::ColorRefToPixel(m_bitmap.m_clrTransparent);
            const DWORD pxTo = CExtBitmapRoutines::ColorRefToPixel(key);
            const size_t nPixels = static_cast<size_t>(m_bitmap.m_nWidth) * m_bitmap.m_nHeight;
            for (size_t i = 0; i < nPixels; ++i)
            {
                if ((pPixels[i] & 0xFFFFFF) == pxFrom)
                    pPixels[i] = pxTo;
            }
        }
        clrKey = key;
    }
    else
    {
        IconBitmaps bitmaps;
        if (!bitmaps.Read(m_icon.m_hIcon))
            return false;
        const ICONINFO& ii = bitmaps.ii;
        CExtPaintManager::GetBitmapColors(bitmaps.Picture(), used, true);
        COLORREF key = kMagenta;
        if (!CExtCmdIconColors::ChooseKeyColor(std::vector<COLORREF>(used.GetData(), used.GetData() + used.GetSize()),
                                               &key))
            return false;
        const int cx = m_icon.m_nWidth, cy = m_icon.m_nHeight;
        // The DIB starts filled with the key, so pixels the icon does not paint read as
        // transparent.
        hBitmap = FilledDib(cx, cy, key, &pPixels);
        if (hBitmap == nullptr)
            return false;
        const DWORD pxKey = CExtBitmapRoutines::ColorRefToPixel(key);
        const size_t nPixels = static_cast<size_t>(cx) * cy;
        {
            // The DC lives in its own scope so the bitmap is deselected before its bits are
            // touched directly.
            CExtBitmapDC dc(hBitmap);
            ::DrawIconEx(dc.GetSafeHdc(), 0, 0, m_icon.m_hIcon, cx, cy, 0, nullptr, DI_NORMAL);
        }
        ::GdiFlush();
        if (ii.hbmColor != nullptr && ii.hbmMask != nullptr)
        {
            // Drawing leaves the key's colour mixed into pixels the mask
            // keeps transparent; put the key back there.
            void* pMaskBits = nullptr;
            // The mask copy is cropped to cx x cy, which for a colour icon is the whole mask.
            const RECT rcMask = {0, 0, cx, cy};
            HBITMAP hMaskCopy = CExtPaintManager::CloneBitmap(ii.hbmMask, &rcMask, &pMaskBits);
            if (hMaskCopy != nullptr)
            {
                const DWORD* pMask = static_cast<const DWORD*>(pMaskBits);
                for (size_t i = 0; i < nPixels; ++i)
                {
                    // White in the mask marks a transparent pixel; the alpha byte is ignored as
                    // above.
                    if ((pMask[i] & 0xFFFFFF) == 0xFFFFFF)
                        pPixels[i] = pxKey;
                }
                ::DeleteObject(hMaskCopy);
            }
        }
        clrKey = key;
    }
    if (ppPixels != nullptr)
        *ppPixels = pPixels;
    if (pColors != nullptr)
    {
        pColors->RemoveAll();
        // The key comes first, followed by every used colour except the key, so the key appears
        // only once.
        pColors->Add(clrKey);
        for (INT_PTR i = 0; i < used.GetSize(); ++i)
        {
            if (used[i] != clrKey)
                pColors->Add(used[i]);
        }
    }
    return true;
}

HICON CExtCmdIcon::GetIcon(bool bReplaceSysColors)
{
    // The converted icon is cached in m_icon, so bReplaceSysColors only matters on the first call
    // after the cache was dropped.
    if (!m_icon.IsEmpty())
        return m_icon.m_hIcon;
    if (m_bitmap.IsEmpty())
        return nullptr;
    const RECT rc = {0, 0, m_bitmap.m_nWidth, m_bitmap.m_nHeight};
    m_icon.Attach(
        CExtPaintManager::CreateIconFromBitmap(m_bitmap.m_hBitmap, m_bitmap.m_clrTransparent, &rc, bReplaceSysColors));
    return m_icon.m_hIcon;
}

HICON CExtCmdIcon::DetachIcon(bool bReplaceSysColors)
{
    if (IsEmpty())
        return nullptr;
    m_iconColorized.Empty();
    HICON hIcon = GetIcon(bReplaceSysColors);
    // Clearing the handle before Empty keeps it from being destroyed, so the caller now owns it;
    // the bitmap goes too, leaving this icon empty.
    m_icon.m_hIcon = nullptr;
    m_icon.Empty();
    m_bitmap.Empty();
    return hIcon;
}

HICON CExtCmdIcon::GetColorizedIcon()
{
    // With no colour there is no colourised icon; otherwise it is built once and kept until
    // ChangeColorizeValue, Assign or an assign-from call drops it.
    if (m_clrColorize == g_clrNone)
        return nullptr;
    if (m_iconColorized.IsEmpty() && !GenerateColorizedIcon())
        return nullptr;
    return m_iconColorized.m_hIcon;
}

void CExtCmdIcon::SyncWithPaintManager()
{
    // Without a paint manager the colourise settings and the cached icon are left untouched.
    if (!g_PaintManager.EnsurePaintManager())
        return;
    SetColorizeColor(g_PaintManager->GetIconAlphaColor());
    SetColorizeFactor(g_PaintManager->GetIconAlphaFactor());
    // the icon converted from the bitmap took the old system colours
    if (!IsEmpty() && IsBitmapBased())
        m_icon.Empty();
}

void CExtCmdIcon::OnSysColorChange()
{
    // All four notifications take the same path.
    SyncWithPaintManager();
}

void CExtCmdIcon::OnSettingChange(WPARAM, LPARAM)
{
    SyncWithPaintManager();
}

void CExtCmdIcon::OnDisplayChange(int, int, int)
{
    SyncWithPaintManager();
}

void CExtCmdIcon::OnThemeChanged(WPARAM, LPARAM)
{
    SyncWithPaintManager();
}

bool CExtCmdIcon::GenerateColorizedIcon()
{
    // ExtractBitmap with a pixel pointer picks a key the picture does not use, so only transparent
    // pixels equal it and they escape colourising.
    m_iconColorized.Empty();
    if (m_clrColorize == g_clrNone || IsEmpty())
        return false;
    HBITMAP hBitmap = nullptr;
    COLORREF clrKey = 0;
    COLORREF* pPixels = nullptr;
    if (!ExtractBitmap(hBitmap, clrKey, nullptr, &pPixels))
        return false;
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    const size_t nPixels = static_cast<size_t>(bm.bmWidth) * bm.bmHeight;
    for (size_t i = 0; i < nPixels; ++i)
    {
        const COLORREF clr = CExtBitmapRoutines::PixelToColorRef(pPixels[i]);
        if (clr != clrKey)
            pPixels[i] = CExtBitmapRoutines::ColorRefToPixel(
                CExtCmdIconColors::ColorizePixel(clr, m_clrColorize, m_dColorizeFactor));
    }
    // The extracted bitmap belongs to this method and is deleted whether or not the icon was
    // created.
    m_iconColorized.Attach(CExtPaintManager::CreateIconFromBitmap(hBitmap, clrKey, nullptr, false));
    ::DeleteObject(hBitmap);
    return !m_iconColorized.IsEmpty();
}

void CExtCmdIcon::PaintState(CDC& dc, POINT pt, int nState, HBRUSH hBrush)
{
    // Each draw passes the size of the part that holds the drawn icon.
    auto draw = [&dc, pt, hBrush](HICON hIcon, const IconPart& part, UINT nExtraFlags)
    {
        ::DrawStateA(dc.GetSafeHdc(), hBrush, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, part.m_nWidth,
                     part.m_nHeight, DST_ICON | nExtraFlags);
    };
    if (nState == PS_COLORIZED)
    {
        // Colourising is used only on Windows 2000 or later with a DC above 8 bits per pixel;
        // otherwise, or when no colourised icon can be built, the icon is drawn monochrome.
        if (g_PaintManager.OsFlags.Win2000OrLater && CExtPaintManager::GetDcBitsPerPixel(dc) > 8)
        {
            HICON hColorized = GetColorizedIcon();
            if (hColorized != nullptr)
            {
                draw(hColorized, m_iconColorized, 0);
                return;
            }
        }
        nState = PS_MONOCHROME;
    }
    // GetIcon(true) converts a bitmap with system colours replaced and caches the result.
    HICON hIcon = GetIcon(true);
    if (hIcon == nullptr)
        return;
    // PS_DISABLED maps to DSS_DISABLED and PS_MONOCHROME to DSS_MONO; any other state draws the
    // icon unchanged.
    draw(hIcon, m_icon, nState == PS_DISABLED ? DSS_DISABLED : nState == PS_MONOCHROME ? DSS_MONO : 0);
}

int CExtCmdIcon::CollectColors(std::map<COLORREF, int>& histogram) const
{
    // The histogram is cleared first, so an unreadable icon returns 0 with an empty map.
    histogram.clear();
    if (IsBitmapBased())
        return CExtPaintManager::CollectBitmapColors(m_bitmap.m_hBitmap, histogram);
    IconBitmaps bitmaps;
    return bitmaps.Read(m_icon.m_hIcon) ? CExtPaintManager::CollectBitmapColors(bitmaps.Picture(), histogram) : 0;
}

int CExtCmdIcon::GetBitsPerPixel() const
{
    if (IsBitmapBased())
        return BitsPerPixelOf(m_bitmap.m_hBitmap);
    IconBitmaps bitmaps;
    if (!bitmaps.Read(m_icon.m_hIcon))
        return 0;
    // An icon with no colour bitmap is monochrome and reports 1.
    return bitmaps.ii.hbmColor != nullptr ? BitsPerPixelOf(bitmaps.ii.hbmColor) : 1;
}

bool CExtCmdIcon::Scale(const CExtCmdIcon& src, int cx, int cy, COLORREF clrFill)
{
    // An empty source or a non-positive size fails at once and leaves this icon untouched.
    if (src.IsEmpty() || cx <= 0 || cy <= 0)
        return false;
    if (&src == this)
    {
        // emptying this icon would lose the source
        const CExtCmdIcon copy(src);
        return Scale(copy, cx, cy, clrFill);
    }
    // From here on a failure leaves this icon empty.
    Empty();
    const CSize sizeSrc = src.GetSize();
    // At the same size this is a plain copy that keeps the source's kind and colourise settings.
    if (sizeSrc == CSize(cx, cy))
    {
        Assign(src);
        return !IsEmpty();
    }
    HBITMAP hSrcBitmap = nullptr;
    COLORREF clrKey = 0;
    if (!src.ExtractBitmap(hSrcBitmap, clrKey))
        return false;
    CBitmap bmSrc;
    // bmSrc deletes the extracted bitmap when Scale returns.
    bmSrc.Attach(hSrcBitmap);
    // g_clrNone fills with the key, so the background keeps the source's transparent colour.
    if (clrFill == g_clrNone)
        clrFill = clrKey;
    HBITMAP hScaled = CExtPaintManager::CreateDibSection32(cx, cy, nullptr);
    if (hScaled == nullptr)
        return false;
    {
        CExtBitmapDC dcSrc(hSrcBitmap), dcDst(hScaled);
        dcDst.FillSolidRect(0, 0, cx, cy, clrFill);
        // The whole source is stretched over cx x cy and key pixels are skipped, so the fill shows
        // through them. Example: going from 16 x 16 to 32 x 32 doubles each pixel.
        CExtPaintManager::TransparentBltEmulated(dcDst.GetSafeHdc(), 0, 0, cx, cy, dcSrc.GetSafeHdc(), 0, 0, sizeSrc.cx,
                                                 sizeSrc.cy, clrKey);
    }
    // The DCs are closed by now, so hScaled is deselected. A bitmap source keeps its kind, with
    // hScaled owned as the bitmap and clrFill as its transparent colour; an icon source gets an
    // icon built from hScaled, which is then deleted.
    if (src.IsBitmapBased())
        AssignFromHBITMAP(hScaled, clrFill, nullptr, false);
    else
    {
        AssignFromHICON(CExtPaintManager::CreateIconFromBitmap(hScaled, clrFill, nullptr, false), false);
        ::DeleteObject(hScaled);
    }
    return !IsEmpty();
}

COLORREF CExtCmdIcon::GetColorizeColor() const
{
    return m_clrColorize;
}

template <class T>
T CExtCmdIcon::ChangeColorizeValue(T& field, T value)
{
    // The old value is returned; the colourised cache is dropped only on a real change, so setting
    // the same value keeps it.
    const T old = field;
    if (value != old)
    {
        field = value;
        m_iconColorized.Empty();
    }
    return old;
}

COLORREF CExtCmdIcon::SetColorizeColor(COLORREF clr)
{
    return ChangeColorizeValue(m_clrColorize, clr);
}

double CExtCmdIcon::GetColorizeFactor() const
{
    return m_dColorizeFactor;
}

double CExtCmdIcon::SetColorizeFactor(double dFactor)
{
    return ChangeColorizeValue(m_dColorizeFactor, dFactor);
}

bool CExtCmdIcon::CreateCheckMark(COLORREF clrGlyph, COLORREF clrTransparent, int cx, int cy, COLORREF** ppPixels)
{
    return CreateGlyphImage(1, clrGlyph, clrTransparent, cx, cy, ppPixels);
}

bool CExtCmdIcon::CreateRadioDot(COLORREF clrGlyph, COLORREF clrTransparent, int cx, int cy, COLORREF** ppPixels)
{
    return CreateGlyphImage(2, clrGlyph, clrTransparent, cx, cy, ppPixels);
}

bool CExtCmdIcon::CreateEmpty(COLORREF clrTransparent, int cx, int cy, COLORREF** ppPixels)
{
    return CreateGlyphImage(0, g_clrNone, clrTransparent, cx, cy, ppPixels);
}

bool CExtCmdIcon::CreateGlyphImage(int nGlyph, COLORREF clrGlyph, COLORREF clrTransparent, int cx, int cy,
                                   COLORREF** ppPixels)
{
    // nGlyph 0 is an empty image, 1 a check mark and 2 a radio dot; sizes below 1 fail before this
    // icon is touched.
    if (ppPixels != nullptr)
        *ppPixels = nullptr;
    if (cx < 1 || cy < 1)
        return false;
    Empty();
    if (nGlyph != 0)
    {
        // A missing glyph colour takes the paint manager's normal text colour.
        // GlyphTransparentColor then picks a transparent colour that differs from the glyph: a
        // magenta glyph gets RGB(128, 255, 128).
        if (clrGlyph == g_clrNone && g_PaintManager.EnsurePaintManager())
            clrGlyph = g_PaintManager->GetColor(CExtPaintManager::TC_TEXT_NORMAL);
        clrTransparent = CExtCmdIconColors::GlyphTransparentColor(clrGlyph, clrTransparent);
    }
    else if (clrTransparent == g_clrNone)
        clrTransparent = kMagenta;
    COLORREF* pPixels = nullptr;
    HBITMAP hBitmap = FilledDib(cx, cy, clrTransparent, &pPixels);
    if (hBitmap == nullptr)
        return false;
    if (nGlyph != 0)
    {
        CExtBitmapDC dc(hBitmap);
        // The glyph is placed 3 pixels up and left of the centre, so a 16 x 16 image puts it at
        // (5, 5).
        if (nGlyph == 1)
            CExtPaintManager::PaintMenuCheckMark(dc, cx / 2 - 3, cy / 2 - 3, clrGlyph);
        else
            CExtPaintManager::PaintMenuRadioDot(dc, cx / 2 - 3, cy / 2 - 3, clrGlyph);
        ::GdiFlush();
    }
    // The DC is closed before handing the bitmap over; this icon then owns it, and *ppPixels stays
    // valid while it remains this icon's bitmap.
    AssignFromHBITMAP(hBitmap, clrTransparent, nullptr, false);
    if (ppPixels != nullptr)
        *ppPixels = pPixels;
    return true;
}
