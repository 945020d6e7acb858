// Window images, bitmap copies and colour lists, icons from bitmaps, the
// loaders, regions from bitmaps, colour adjustment and colour-sample icons.
#include "uitoolkit/paint/ExtPaintManager.h"

#include "framework/core/CArchive.h"
#include "framework/core/CMemFile.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/core/ExtBitmap.h"
#include "uitoolkit/core/ExtBitmapRoutines.h"
#include "uitoolkit/core/ExtTreeBoxImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace paint_manager_bitmaps_test
{

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kMagenta = RGB(255, 0, 255);

// Builds a cx-by-cy 32-bit DIB section and writes clr into every pixel through ColorRefToPixel. It
// can hand back the bits so a test can edit pixels in place. Rows lie bottom-up in memory: pBits[y
// * cx + x] counts y from the bottom of the picture, so pBits[0] is the bottom-left pixel. The
// caller owns the handle and must delete it.
HBITMAP SolidBitmap(int cx, int cy, COLORREF clr, COLORREF** ppBits = nullptr)
{
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = CExtPaintManager::CreateDibSection32(cx, cy, &pBits);
    for (int i = 0; i < cx * cy; ++i)
        pBits[i] = CExtBitmapRoutines::ColorRefToPixel(clr);
    if (ppBits != nullptr)
        *ppBits = pBits;
    return hBitmap;
}

// Draws the icon at 16 by 16 onto a canvas first filled with clrBack and returns its pixels.
// Transparent parts of the icon show clrBack, so drawing on two different backgrounds tells a
// transparent pixel from an opaque one.
kxgui::PixelBuffer DrawIcon(HICON hIcon, COLORREF clrBack)
{
    kxgui::DibCanvas canvas(16, 16, clrBack);
    ::DrawIconEx(canvas.Dc(), 0, 0, hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    return canvas.Pixels();
}

// A DIB section of the depth whose colour table (at 8 bits or fewer) is
// entry(i) for entry i.
template <class EntryFn>
HBITMAP PaletteBitmap(int cx, int cy, WORD nBPP, EntryFn entry, BYTE** ppBits)
{
    // Room for the header and a full 256-entry table, so any depth up to 8 bits has its table. The
    // zero fill leaves biCompression at BI_RGB and biClrUsed at 0, which means a full table for
    // the depth. The positive height makes the rows bottom-up.
    struct
    {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[256];
    } bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = nBPP;
    // entry is asked for all 256 slots at every depth; only the first 2^nBPP of them belong to the
    // bitmap's table.
    for (int i = 0; i < 256; ++i)
        bmi.bmiColors[i] = entry(i);
    return ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS,
                              reinterpret_cast<void**>(ppBits), nullptr, 0);
}

TEST(ExtPaintBitmaps, RegionFromBitmapSkipsKeyPixels)
{
    // The second call uses key 248 with a tolerance of 4 per channel, so 250 counts as a key and
    // every pixel drops out, giving an empty region.
    const COLORREF kKey = RGB(250, 0, 250);
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = SolidBitmap(50, 50, kKey, &pBits);

    CRgn rgn;
    ASSERT_TRUE(rgn.Attach(CExtPaintManager::CreateRegionFromBitmap(hBitmap, RGB(248, 0, 248), RGB(4, 0, 4))));
    CRect box;
    EXPECT_EQ(rgn.GetRgnBox(&box), NULLREGION);
    rgn.DeleteObject();

    // A raw pixel value unlike the key, so nothing is keyed and the region is the whole 50-by-50
    // rectangle in one piece.
    for (int i = 0; i < 50 * 50; ++i)
        pBits[i] = 0x00102030;
    ASSERT_TRUE(rgn.Attach(CExtPaintManager::CreateRegionFromBitmap(hBitmap, kKey, 0)));
    EXPECT_EQ(rgn.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 50, 50));
    rgn.DeleteObject();

    // the top row, counted from the top of the picture, keyed out; and a
    // hole in the bottom row
    for (int x = 0; x < 50; ++x)
        pBits[49 * 50 + x] = CExtBitmapRoutines::ColorRefToPixel(kKey);
    // Index 49 * 50 and up is the last row in memory, the top row of the picture. Index 7 is x = 7
    // on the first row in memory, which is picture row y = 49.
    pBits[7] = CExtBitmapRoutines::ColorRefToPixel(kKey);
    ASSERT_TRUE(rgn.Attach(CExtPaintManager::CreateRegionFromBitmap(hBitmap, kKey, 0)));
    // The hole at (7, 49) makes the shape more than one rectangle, and the keyed top row moves the
    // box's top to 1.
    EXPECT_EQ(rgn.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 1, 50, 50));
    EXPECT_FALSE(rgn.PtInRegion(7, 49));
    EXPECT_TRUE(rgn.PtInRegion(8, 49));
    rgn.DeleteObject();
    ::DeleteObject(hBitmap);
    // A null bitmap gives no region.
    EXPECT_EQ(CExtPaintManager::CreateRegionFromBitmap(nullptr, kKey, 0), nullptr);

    // every other column keyed out: 5000 runs, more than one batch
    hBitmap = SolidBitmap(100, 100, RGB(1, 2, 3), &pBits);
    // Each of the 100 rows keeps 50 single-pixel runs at the even columns, 5000 rectangles in all.
    // Column 99 is keyed, so the last kept column is 98 and the box ends at 99.
    for (int y = 0; y < 100; ++y)
        for (int x = 1; x < 100; x += 2)
            pBits[y * 100 + x] = CExtBitmapRoutines::ColorRefToPixel(kKey);
    ASSERT_TRUE(rgn.Attach(CExtPaintManager::CreateRegionFromBitmap(hBitmap, kKey, 0)));
    EXPECT_EQ(rgn.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 99, 100));
    for (const CPoint pt : {CPoint(0, 0), CPoint(98, 0), CPoint(50, 40), CPoint(0, 99), CPoint(98, 99)})
        EXPECT_TRUE(rgn.PtInRegion(pt)) << pt.x << "," << pt.y;
    // Odd columns are keyed: (1, 0), (99, 50) and (51, 99) are all outside.
    for (const CPoint pt : {CPoint(1, 0), CPoint(99, 50), CPoint(51, 99)})
        EXPECT_FALSE(rgn.PtInRegion(pt)) << pt.x << "," << pt.y;
    rgn.DeleteObject();
    ::DeleteObject(hBitmap);
}

TEST(ExtPaintBitmaps, ColoursOfAPaletteBitmapKeepOrderAndDuplicates)
{
    BYTE* pBits = nullptr;
    // RGBQUAD is blue, green, red, so entry 5 is blue 80, green 40: RGB(0, 40, 80). Entries 0, 4,
    // 8 and 12 are black.
    HBITMAP hBitmap = PaletteBitmap(
        8, 8, 4,
        [](int i) {
            return i % 4 == 0 ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{BYTE(16 * i), BYTE(8 * i), 0, 0};
        }, // black 4 times
        &pBits);
    ASSERT_NE(hBitmap, nullptr);
    CArray<COLORREF, COLORREF> colors;
    // Both calls return 4 for this 4-bit bitmap. Without removing duplicates, all 16 table entries
    // come back in table order.
    EXPECT_EQ(CExtPaintManager::GetBitmapColors(hBitmap, colors, false), 4);
    ASSERT_EQ(colors.GetSize(), 16);
    EXPECT_EQ(colors[0], RGB(0, 0, 0));
    EXPECT_EQ(colors[5], RGB(0, 40, 80));
    // With duplicates removed, each colour is kept at its first place. The three later blacks go,
    // leaving 13: entries 0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15. So index 1 is entry 1 and
    // index 12 is entry 15, blue 240 and green 120.
    EXPECT_EQ(CExtPaintManager::GetBitmapColors(hBitmap, colors, true), 4);
    ASSERT_EQ(colors.GetSize(), 16 - 3);
    EXPECT_EQ(colors[0], RGB(0, 0, 0));
    EXPECT_EQ(colors[1], RGB(0, 8, 16));
    EXPECT_EQ(colors[12], RGB(0, 120, 240));

    // Counts pixels, not table entries. The bits were never written, and all 64 are expected to
    // read as entry 0, black.
    std::map<COLORREF, int> histogram;
    EXPECT_EQ(CExtPaintManager::CollectBitmapColors(hBitmap, histogram), 4);
    ASSERT_EQ(histogram.size(), 1u);
    EXPECT_EQ(histogram[RGB(0, 0, 0)], 64);
    ::DeleteObject(hBitmap);
    // A null bitmap returns 0 and also empties the array, which held 13 colours before this call.
    EXPECT_EQ(CExtPaintManager::GetBitmapColors(nullptr, colors, true), 0);
    EXPECT_EQ(colors.GetSize(), 0);
}

// A packed DIB: the header, the colour table at 8 bits or fewer, then the
// rows, bottom row first, in one fixed block.
TEST(ExtPaintBitmaps, PackedDibHoldsHeaderTableAndRows)
{
    BYTE* pBits = nullptr;
    // Entry i has blue i, green 2i and red 3i, so entry 7 has blue 7 and red 21.
    HBITMAP hPalette = PaletteBitmap(
        8, 2, 4,
        [](int i) {
            return RGBQUAD{BYTE(i), BYTE(2 * i), BYTE(3 * i), 0};
        },
        &pBits);
    ASSERT_NE(hPalette, nullptr);
    // At 4 bits the first byte holds pixel 0 in its high nibble (index 5) and pixel 1 in its low
    // nibble (index 10).
    pBits[0] = 0x5A; // bottom row, pixels 0 and 1
    ::GdiFlush();
    HGLOBAL hDib = CExtPaintManager::BitmapToPackedDib(hPalette);
    ASSERT_NE(hDib, nullptr);
    {
        const BYTE* pBlock = static_cast<const BYTE*>(::GlobalLock(hDib));
        const BITMAPINFOHEADER& h = *reinterpret_cast<const BITMAPINFOHEADER*>(pBlock);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biBitCount, 4);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        // A row of 8 pixels at 4 bits is 32 bits, 4 bytes with no padding, and there are two rows.
        EXPECT_EQ(h.biSizeImage, 8u); // two rows of four bytes
        EXPECT_GE(::GlobalSize(hDib), 40u + 16 * 4 + 8);
        const RGBQUAD* pTable = reinterpret_cast<const RGBQUAD*>(pBlock + 40);
        EXPECT_EQ(pTable[7].rgbBlue, 7);
        EXPECT_EQ(pTable[7].rgbRed, 21);
        // The rows start right after the 40-byte header and the 16 four-byte table entries, at
        // offset 104.
        EXPECT_EQ(pBlock[40 + 16 * 4], 0x5A);
        ::GlobalUnlock(hDib);
    }
    ::GlobalFree(hDib);
    ::DeleteObject(hPalette);

    // 32 bits, one pixel: no table, and an image smaller than the room the
    // header first had for masks
    COLORREF* pPixel = nullptr;
    HBITMAP hPixel = SolidBitmap(1, 1, RGB(10, 20, 30), &pPixel);
    hDib = CExtPaintManager::BitmapToPackedDib(hPixel);
    ASSERT_NE(hDib, nullptr);
    {
        const BYTE* pBlock = static_cast<const BYTE*>(::GlobalLock(hDib));
        const BITMAPINFOHEADER& h = *reinterpret_cast<const BITMAPINFOHEADER*>(pBlock);
        EXPECT_EQ(h.biBitCount, 32);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(h.biSizeImage, 4u);
        EXPECT_GE(::GlobalSize(hDib), 44u);
        // No table at 32 bits, so the single pixel sits right after the header at offset 40.
        EXPECT_EQ(CExtBitmapRoutines::PixelToColorRef(*reinterpret_cast<const DWORD*>(pBlock + 40)), RGB(10, 20, 30));
        ::GlobalUnlock(hDib);
    }
    ::GlobalFree(hDib);
    ::DeleteObject(hPixel);
    // A null handle gives no block.
    EXPECT_EQ(CExtPaintManager::BitmapToPackedDib(nullptr), nullptr);
}

TEST(ExtPaintBitmaps, CloneCopiesTheRectangle)
{
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = SolidBitmap(10, 10, RGB(1, 2, 3), &pBits);
    // In a 10-high bottom-up bitmap, row 9 in memory is the top row, so this is picture pixel (2,
    // 0).
    pBits[9 * 10 + 2] = CExtBitmapRoutines::ColorRefToPixel(RGB(200, 100, 50)); // (2, 0) from the top
    const CRect rc(2, 0, 6, 3);
    void* pCopyBits = nullptr;
    // The rectangle is in top-down picture coordinates and is 4 wide and 3 high. The copy is a
    // 32-bit bitmap whose bits come back through the last argument.
    HBITMAP hCopy = CExtPaintManager::CloneBitmap(hBitmap, &rc, &pCopyBits);
    const DWORD* pCopy = static_cast<const DWORD*>(pCopyBits);
    ASSERT_NE(hCopy, nullptr);
    BITMAP bm = {};
    ::GetObjectA(hCopy, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // The copy is bottom-up too. With height 3, offset 2 * 4 is the first pixel of its top row,
    // source pixel (2, 0). pCopy[0] is the copy's bottom-left, source (2, 2).
    EXPECT_EQ(CExtBitmapRoutines::PixelToColorRef(pCopy[2 * 4]), RGB(200, 100, 50));
    EXPECT_EQ(CExtBitmapRoutines::PixelToColorRef(pCopy[0]), RGB(1, 2, 3));
    ::DeleteObject(hCopy);
    // an empty part copies nothing: no bitmap, in either form
    const CRect rcEmpty(3, 3, 3, 5);
    // A zero-width rectangle gives a null handle and also sets the bits pointer to null.
    EXPECT_EQ(CExtPaintManager::CloneBitmap(hBitmap, &rcEmpty, &pCopyBits), nullptr);
    EXPECT_EQ(pCopyBits, nullptr);
    EXPECT_EQ(CExtPaintManager::CloneBitmap(hBitmap, &rcEmpty), nullptr);
    ::DeleteObject(hBitmap);
    // A null source gives no copy.
    EXPECT_EQ(CExtPaintManager::CloneBitmap(nullptr), nullptr);
}

TEST(ExtPaintBitmaps, CloneOfABitmapHeldByAnotherContextFailsUntilItIsFree)
{
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = SolidBitmap(10, 10, RGB(1, 2, 3), &pBits);
    pBits[0] = CExtBitmapRoutines::ColorRefToPixel(RGB(200, 100, 50)); // bottom-left
    HDC hdcHolder = ::CreateCompatibleDC(nullptr);
    // Keeps the bitmap selected into another memory DC while the next calls run.
    HGDIOBJ hOld = ::SelectObject(hdcHolder, hBitmap);
    ASSERT_NE(hOld, nullptr);

    EXPECT_EQ(CExtPaintManager::CloneBitmap(hBitmap), nullptr);
    // Starts the out-pointer non-null so the check below shows that the failing call sets it to
    // null.
    void* pCopyBits = &pBits;
    EXPECT_EQ(CExtPaintManager::CloneBitmap(hBitmap, nullptr, &pCopyBits), nullptr);
    EXPECT_EQ(pCopyBits, nullptr);
    // The map is pre-filled so the check can show that the failed call empties it.
    std::map<COLORREF, int> map = {{RGB(9, 9, 9), 1}};
    EXPECT_EQ(CExtPaintManager::CollectBitmapColors(hBitmap, map), 0);
    EXPECT_TRUE(map.empty());

    ::SelectObject(hdcHolder, hOld);
    ::DeleteDC(hdcHolder);
    // Once the bitmap is released, cloning without a rectangle copies it whole.
    HBITMAP hCopy = CExtPaintManager::CloneBitmap(hBitmap);
    ASSERT_NE(hCopy, nullptr);
    BITMAP bm = {};
    ::GetObjectA(hCopy, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 10);
    // The copy is read through GetPixel, so this only checks that it is not monochrome.
    EXPECT_GT(bm.bmBitsPixel, 1);
    HDC hdcCopy = ::CreateCompatibleDC(nullptr);
    HGDIOBJ hOldCopy = ::SelectObject(hdcCopy, hCopy);
    // pBits[0] is bottom-left, which is (0, 9) in GetPixel's top-down coordinates.
    EXPECT_EQ(::GetPixel(hdcCopy, 0, 9), RGB(200, 100, 50));
    EXPECT_EQ(::GetPixel(hdcCopy, 5, 5), RGB(1, 2, 3));
    ::SelectObject(hdcCopy, hOldCopy);
    ::DeleteDC(hdcCopy);
    ::DeleteObject(hCopy);
    ::DeleteObject(hBitmap);
}

TEST(ExtPaintBitmaps, IconFromBitmapKeepsTheKeyTransparentAndReplacesSystemGreys)
{
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = SolidBitmap(16, 16, RGB(192, 192, 192), &pBits);
    // Memory index 0 and 1 are picture pixels (0, 15) and (1, 15).
    pBits[0] = CExtBitmapRoutines::ColorRefToPixel(RGB(128, 128, 128)); // bottom-left
    pBits[1] = CExtBitmapRoutines::ColorRefToPixel(RGB(10, 20, 30));

    // the face grey is the transparent colour: it stays transparent
    HICON hIcon = CExtPaintManager::CreateIconFromBitmap(hBitmap, RGB(192, 192, 192), nullptr, true);
    ASSERT_NE(hIcon, nullptr);
    kxgui::PixelBuffer p = DrawIcon(hIcon, kWhite);
    // Only the two non-key pixels stay opaque. The last argument is true here, and the 128 grey
    // comes out as the system shadow colour.
    EXPECT_EQ(p.CountColor(kWhite, CRect(0, 0, 16, 16)), 16 * 16 - 2);
    EXPECT_EQ(p.At(0, 15), CExtPaintManager::SysColor(COLOR_3DSHADOW));
    EXPECT_EQ(p.At(1, 15), RGB(10, 20, 30));
    ::DestroyIcon(hIcon);

    // a grey replaced by a system colour that is the transparent colour
    // becomes transparent itself
    ExtTestHooks().pfnSysColor = [](int nIndex) -> COLORREF
    { return nIndex == COLOR_3DSHADOW ? RGB(10, 20, 30) : ::GetSysColor(nIndex); };
    // This hook maps the shadow colour onto the key colour and sends every other index to
    // GetSysColor. The replaced 128 grey then becomes transparent, and the 192 grey turns into the
    // system face colour.
    hIcon = CExtPaintManager::CreateIconFromBitmap(hBitmap, RGB(10, 20, 30), nullptr, true);
    // The hooks are restored before any ASSERT can return from the test, so a failure cannot leave
    // the hook in place for later tests.
    ExtTestHooks() = ExtPaintTestHooks();
    ASSERT_NE(hIcon, nullptr);
    p = DrawIcon(hIcon, kWhite);
    EXPECT_EQ(p.At(0, 15), kWhite);
    EXPECT_EQ(p.At(1, 15), kWhite);
    EXPECT_EQ(p.At(5, 5), ::GetSysColor(COLOR_3DFACE));
    ::DestroyIcon(hIcon);

    // the image-list path, and the mask built by hand for older systems
    const auto savedFlags = g_PaintManager.OsFlags;
    // Each flag value is tried with the replacement off: both greys keep their colour, and only
    // the key pixel is transparent.
    for (bool bWin2000 : {true, false})
    {
        g_PaintManager.OsFlags.Win2000OrLater = bWin2000;
        hIcon = CExtPaintManager::CreateIconFromBitmap(hBitmap, RGB(10, 20, 30), nullptr, false);
        p = DrawIcon(hIcon, kWhite);
        EXPECT_EQ(p.At(5, 5), RGB(192, 192, 192)) << bWin2000;
        EXPECT_EQ(p.At(0, 15), RGB(128, 128, 128)) << bWin2000;
        EXPECT_EQ(p.At(1, 15), kWhite) << bWin2000;
        // Transparent on black as well as on white, so the key pixel is masked out, not painted
        // white.
        EXPECT_EQ(DrawIcon(hIcon, RGB(0, 0, 0)).At(1, 15), RGB(0, 0, 0)) << bWin2000;
        ::DestroyIcon(hIcon);
    }
    // OsFlags is process-wide state, so it is put back before the test ends.
    g_PaintManager.OsFlags = savedFlags;
    ::DeleteObject(hBitmap);
}

TEST(ExtPaintBitmaps, BitmapHandlesRoundTripThroughStreamsAtEveryDepth)
{
    for (WORD nBPP : {1, 4, 8, 24, 32})
    {
        BYTE* pBits = nullptr;
        HBITMAP hBitmap = PaletteBitmap(
            13, 7, nBPP,
            [](int i) {
                return RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
            },
            &pBits);
        ASSERT_NE(hBitmap, nullptr);
        // Row pitch rounded up to whole DWORDs. For 13 pixels: 1 bit gives 4 bytes, 4 bits 8, 8
        // bits 16, 24 bits 40, and 32 bits 52.
        const UINT nPitch = ((13 * nBPP + 31) / 32) * 4;
        for (UINT i = 0; i < nPitch * 7; ++i)
            pBits[i] = BYTE(i * 37 + i / 5); // runs and noise, so RLE8 has both kinds
        // Writes 3 into 40 bytes of the second memory row, wrapping by pitch. When the pitch is 40
        // or less the whole row becomes one run of equal bytes.
        for (UINT i = 0; i < 40; ++i)
            pBits[nPitch + i % nPitch] = 3;

        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // The archive lives in its own block so it is finished writing before the file is
            // rewound and read.
            ASSERT_TRUE(CExtPaintManager::SerializeBitmapHandle(ar, hBitmap, false));
        }
        file.SeekToBegin();
        BYTE header[34] = {};
        file.Read(header, sizeof(header));
        // With a 14-byte file header first, byte 28 is the info header's biBitCount and byte 30
        // the low byte of biCompression, where BI_RLE8 is 1.
        EXPECT_EQ(header[28], nBPP);      // the bitmap's own depth
        EXPECT_EQ(header[30], nBPP == 8); // 8-bit pictures run-length encoded
        file.SeekToBegin();
        HBITMAP hLoaded = nullptr;
        {
            CArchive ar(&file, CArchive::load);
            ASSERT_TRUE(CExtPaintManager::SerializeBitmapHandle(ar, hLoaded, false));
        }
        void *pvA = nullptr, *pvB = nullptr;
        // Both bitmaps are cloned to 32-bit copies, so every depth is compared pixel by pixel as
        // 13 * 7 DWORDs.
        HBITMAP hA = CExtPaintManager::CloneBitmap(hBitmap, nullptr, &pvA);
        HBITMAP hB = CExtPaintManager::CloneBitmap(hLoaded, nullptr, &pvB);
        ASSERT_TRUE(hA != nullptr && hB != nullptr);
        const DWORD *pA = static_cast<const DWORD*>(pvA), *pB = static_cast<const DWORD*>(pvB);
        EXPECT_EQ(std::vector<DWORD>(pA, pA + 13 * 7), std::vector<DWORD>(pB, pB + 13 * 7)) << nBPP;
        for (HBITMAP h : {hA, hB, hLoaded, hBitmap})
            ::DeleteObject(h);
    }
}

TEST(ExtPaintBitmaps, LoadersReadWholeFilesAndRejectDamagedOnes)
{
    CExtBitmap source;
    HBITMAP hSource = SolidBitmap(5, 3, RGB(20, 40, 60));
    ASSERT_TRUE(source.FromBitmap(hSource));
    ::DeleteObject(hSource);
    // a block from a handle carries no masks, and lies on a 16-byte boundary
    const DWORD* pMasks = source.GetMasks();
    EXPECT_EQ(pMasks[0] | pMasks[1] | pMasks[2] | pMasks[3], 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pMasks) % 16, 0u);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // SaveBMP writes a whole file, which is then copied into a byte vector for the memory
        // loader.
        ASSERT_TRUE(source.SaveBMP(ar));
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());

    HBITMAP hLoaded = CExtPaintManager::LoadBitmapFromMemory(bytes.data(), (UINT)bytes.size());
    ASSERT_NE(hLoaded, nullptr);
    std::map<COLORREF, int> histogram;
    CExtPaintManager::CollectBitmapColors(hLoaded, histogram);
    // All 15 pixels of the 5-by-3 source survive the trip through the file.
    EXPECT_EQ(histogram[RGB(20, 40, 60)], 15);
    ::DeleteObject(hLoaded);

    // A file cut short by 7 bytes, an empty length and a null pointer are all refused with a null
    // handle.
    EXPECT_EQ(CExtPaintManager::LoadBitmapFromMemory(bytes.data(), (UINT)bytes.size() - 7), nullptr);
    EXPECT_EQ(CExtPaintManager::LoadBitmapFromMemory(bytes.data(), 0), nullptr);
    EXPECT_EQ(CExtPaintManager::LoadBitmapFromMemory(nullptr, 10), nullptr);

    // a bitmap resource (no file header) and raw data holding a whole file
    const HINSTANCE hModule = ::GetModuleHandleA(nullptr);
    // The image that the file in CExtTreeBoxImages decodes to is the reference that both resources
    // must match.
    HBITMAP hExpected =
        CExtPaintManager::LoadBitmapFromMemory(CExtTreeBoxImages::GetFile(false), CExtTreeBoxImages::g_nFileSize);
    std::map<COLORREF, int> expected;
    CExtPaintManager::CollectBitmapColors(hExpected, expected);
    ::DeleteObject(hExpected);
    EXPECT_EQ(expected[RGB(0, 0, 0)], 9); // the plus
    // Id 2300 is loaded as a bitmap resource and id 2301 as raw data holding a whole file. Each
    // must give the same colours as the reference.
    for (const auto& res : {std::make_pair(2300, RT_BITMAP), std::make_pair(2301, RT_RCDATA)})
    {
        HBITMAP hResource = CExtPaintManager::LoadBitmapResource(MAKEINTRESOURCEA(res.first), res.second, hModule);
        ASSERT_NE(hResource, nullptr) << res.first;
        // The histogram still holds the earlier counts, so this equality relies on
        // CollectBitmapColors replacing the map's contents.
        CExtPaintManager::CollectBitmapColors(hResource, histogram);
        EXPECT_EQ(histogram, expected) << res.first;
        ::DeleteObject(hResource);
    }
    // Id 2302 asked for as a bitmap gives no handle.
    EXPECT_EQ(CExtPaintManager::LoadBitmapResource(MAKEINTRESOURCEA(2302), RT_BITMAP, hModule), nullptr);
}

// The emulated transparent blit works in the destination's logical
// coordinates over what it shows, and the part of the area that the source
// does not reach takes the destination's background colour.
TEST(ExtPaintBitmaps, TransparentBlitKeepsTheKeyAndFillsTheRestWithTheBackground)
{
    const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
    COLORREF* pBits = nullptr;
    // The columns x = 5 to 9 become the key in every row, so the source is red on the left and
    // keyed on the right.
    HBITMAP hSource = SolidBitmap(10, 10, kRed, &pBits);
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            pBits[y * 10 + x] = CExtBitmapRoutines::ColorRefToPixel(kMagenta);
    HDC hSrc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hSrc, hSource);

    // wider than the source and not stretched: the source's own size is
    // copied, the rest of the area is the background colour
    kxgui::DibCanvas wide(40, 30, kWhite);
    ::SetBkColor(wide.Dc(), kBlue);
    // The expected counts cover a 20-by-10 area at (5, 5): ten red columns' worth of pixels, key
    // columns that keep the white destination, and ten blue background columns beyond the source's
    // width.
    CExtPaintManager::TransparentBltEmulated(wide.Dc(), 5, 5, 20, -1, hSrc, 0, 0, 10, 10, kMagenta);
    const kxgui::PixelBuffer p = wide.Pixels();
    EXPECT_EQ(p.CountColor(kRed, CRect(5, 5, 10, 15)), 50);
    EXPECT_EQ(p.CountColor(kWhite, CRect(10, 5, 15, 15)), 50); // the key shows the destination
    EXPECT_EQ(p.CountColor(kBlue, CRect(15, 5, 25, 15)), 100);
    // Outside the 150 pixels of red and blue the canvas stays white, and the DC's background
    // colour is left as it was.
    EXPECT_EQ(p.CountColor(kWhite, CRect(0, 0, 40, 30)), 40 * 30 - 150);
    EXPECT_EQ(::GetBkColor(wide.Dc()), kBlue);

    // a moved window origin and a clip: only what the destination shows
    kxgui::DibCanvas clipped(40, 30, kWhite);
    ::SetWindowOrgEx(clipped.Dc(), -3, -2, nullptr);
    ::IntersectClipRect(clipped.Dc(), 0, 0, 4, 30);
    // Window origin (-3, -2) puts logical (0, 0) at device (3, 2). The clip keeps logical x 0 to
    // 3, so only device x 3 to 6 over ten rows, 40 pixels, turn red.
    CExtPaintManager::TransparentBltEmulated(clipped.Dc(), 0, 0, 10, 10, hSrc, 0, 0, 10, 10, kMagenta);
    const kxgui::PixelBuffer q = clipped.Pixels();
    EXPECT_EQ(q.CountColor(kRed, CRect(3, 2, 7, 12)), 40);
    EXPECT_EQ(q.CountColor(kRed, CRect(0, 0, 40, 30)), 40);

    // shrunk: each pixel comes from one source pixel, never a mix of them,
    // so the key stays the key and no colour turns into another
    const COLORREF kGreen = RGB(0, 255, 0);
    // Columns alternate red and green, and blue, the key here, appears nowhere. Any blended pixel
    // would be neither red nor green.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pBits[y * 10 + x] = CExtBitmapRoutines::ColorRefToPixel(x % 2 == 0 ? kRed : kGreen);
    ::GdiFlush();
    kxgui::DibCanvas shrunk(20, 20, kWhite);
    CExtPaintManager::TransparentBltEmulated(shrunk.Dc(), 2, 2, 5, 5, hSrc, 0, 0, 10, 10, kBlue);
    const kxgui::PixelBuffer s = shrunk.Pixels();
    EXPECT_EQ(s.CountColor(kRed, CRect(2, 2, 7, 7)) + s.CountColor(kGreen, CRect(2, 2, 7, 7)), 25);

    // no destination, no source or nothing to cover: nothing is drawn
    kxgui::DibCanvas untouched(20, 20, kWhite);
    ::SetBkColor(untouched.Dc(), kBlue);
    // A null destination, a null source, a zero destination width, and a zero source width with -1
    // for the destination size.
    CExtPaintManager::TransparentBltEmulated(nullptr, 0, 0, 5, 5, hSrc, 0, 0, 10, 10, kBlue);
    CExtPaintManager::TransparentBltEmulated(untouched.Dc(), 0, 0, 5, 5, nullptr, 0, 0, 10, 10, kBlue);
    CExtPaintManager::TransparentBltEmulated(untouched.Dc(), 0, 0, 0, 5, hSrc, 0, 0, 10, 10, kBlue);
    CExtPaintManager::TransparentBltEmulated(untouched.Dc(), 0, 0, -1, -1, hSrc, 0, 0, 0, 10, kBlue);
    EXPECT_EQ(untouched.Pixels().CountColor(kWhite, CRect(0, 0, 20, 20)), 20 * 20);

    ::SelectObject(hSrc, hOld);
    ::DeleteDC(hSrc);
    ::DeleteObject(hSource);
}

TEST(ExtPaintBitmaps, AdjustBitmapSparesKeyPixelsAndZeroChangesNothing)
{
    COLORREF* pBits = nullptr;
    // wider than tall, with the key in the first and the last pixel of
    // memory, so that every row is walked whole and only once
    HBITMAP hBitmap = SolidBitmap(5, 3, RGB(200, 50, 50), &pBits);
    pBits[0] = CExtBitmapRoutines::ColorRefToPixel(kMagenta);
    pBits[14] = CExtBitmapRoutines::ColorRefToPixel(kMagenta);
    CBitmap bmp;
    // The CBitmap now holds hBitmap; the handle comparisons below show whether the adjustment
    // swapped it.
    bmp.Attach(hBitmap);
    // With all four adjustments zero, it reports success and leaves the same handle in place. The
    // handle-returning form returns null.
    EXPECT_TRUE(CExtPaintManager::AdjustBitmapHls(&bmp, kMagenta, 0, 0, 0, 0));
    EXPECT_EQ(bmp.GetSafeHandle(), hBitmap);
    EXPECT_EQ(CExtPaintManager::AdjustBitmapColorsHls(hBitmap, kMagenta, 0, 0, 0, 0), nullptr);

    // A real change swaps in a new bitmap, so the handle differs from hBitmap.
    ASSERT_TRUE(CExtPaintManager::AdjustBitmapHls(&bmp, kMagenta, 0, 0, -0.5, 0));
    EXPECT_NE(bmp.GetSafeHandle(), hBitmap);
    std::map<COLORREF, int> histogram;
    CExtPaintManager::CollectBitmapColors(static_cast<HBITMAP>(bmp.GetSafeHandle()), histogram);
    // The two key pixels keep the key colour. The other 13 take the colour that
    // CExtColorMath::AdjustColorHls gives, and no third colour appears.
    EXPECT_EQ(histogram[kMagenta], 2);
    EXPECT_EQ(histogram[CExtColorMath::AdjustColorHls(RGB(200, 50, 50), 0, -0.5, 0)], 13);
    EXPECT_EQ(histogram.size(), 2u);
    CBitmap none;
    // An empty CBitmap makes the adjustment fail.
    EXPECT_FALSE(CExtPaintManager::AdjustBitmapHls(&none, kMagenta, 0, 0, -0.5, 0));
}

TEST(ExtPaintBitmaps, ColourSampleIcons)
{
    const COLORREF clr = RGB(0, 160, 80), back = RGB(7, 7, 7);
    HICON hIcon = CExtPaintManager::CreateColorSampleIcon(clr);
    // The plain sample is opaque and in the colour over all 256 pixels.
    EXPECT_EQ(DrawIcon(hIcon, back).CountColor(clr, CRect(0, 0, 16, 16)), 256);
    ::DestroyIcon(hIcon);

    hIcon = CExtPaintManager::CreateFramedColorSampleIcon(clr);
    const kxgui::PixelBuffer p = DrawIcon(hIcon, back);
    // A 14-by-12 block of the colour at (1, 2) with a 10-by-8 hole at (3, 4): 168 - 80 = 88 pixels
    // of the colour, and the hole shows the background.
    EXPECT_EQ(p.CountColor(clr, CRect(0, 0, 16, 16)), 14 * 12 - 10 * 8);
    EXPECT_EQ(p.CountColor(clr, CRect(1, 2, 15, 14)), 14 * 12 - 10 * 8);
    EXPECT_EQ(p.CountColor(back, CRect(3, 4, 13, 12)), 10 * 8);
    ::DestroyIcon(hIcon);

    HFONT hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    hIcon = CExtPaintManager::CreateColorLetterIcon(clr, hFont, 'A');
    const kxgui::PixelBuffer q = DrawIcon(hIcon, back);
    // The colour fills only a 12-by-3 bar along the bottom. The letter above it is black.
    EXPECT_EQ(q.CountColor(clr, CRect(2, 13, 14, 16)), 12 * 3);
    EXPECT_EQ(q.CountColor(clr, CRect(0, 0, 16, 16)), 12 * 3);
    EXPECT_GT(q.CountColor(RGB(0, 0, 0), CRect(0, 0, 16, 12)), 4); // the letter
    // Of the bottom four rows, 64 pixels, the 36 not under the bar show the background.
    EXPECT_EQ(q.CountColor(back, CRect(0, 12, 16, 16)), 16 * 4 - 12 * 3);
    ::DestroyIcon(hIcon);
}

LRESULT CALLBACK TreeProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PRINTCLIENT)
    {
        // each window fills its client area with a colour of its own id
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        const LONG_PTR id = ::GetWindowLongPtrA(hWnd, GWLP_ID);
        // Id 0 gives (0, 255, 0), id 1 gives (40, 215, 0), and id 2 gives (80, 175, 0). Each id's
        // colour can be told apart in a captured image.
        HBRUSH hBrush = ::CreateSolidBrush(RGB(id * 40, 255 - id * 40, 0));
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, hBrush);
        ::DeleteObject(hBrush);
        return 0;
    }
    // Every other message goes to DefWindowProcA, so the subclassed statics below lose their own
    // drawing.
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

int g_nPaints = 0;

LRESULT CALLBACK CountingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // BeginPaint and EndPaint validate the update region, so one invalidation leads to one
    // WM_PAINT.
    ++g_nPaints;
    PAINTSTRUCT ps;
    ::BeginPaint(hWnd, &ps);
    ::EndPaint(hWnd, &ps);
    return 0;
}

// Pending paint messages run at once. A quit message stops the dispatch,
// and stays for the program's own loop.
TEST(ExtPaintBitmaps, PendingPaintRunsUntilAQuitMessage)
{
    HWND hWnd = kxgui::CreateTestWindow(60, 40, "pending paint", CountingProc);
    ASSERT_NE(hWnd, nullptr);
    // Drains the paints from window creation before the counter is reset.
    kxgui::PumpUntilIdle();
    g_nPaints = 0;
    ::InvalidateRect(hWnd, nullptr, TRUE);
    CExtPaintManager::DispatchPendingPaint(true, true, true);
    EXPECT_EQ(g_nPaints, 1);

    ::InvalidateRect(hWnd, nullptr, TRUE);
    ::PostQuitMessage(7);
    // The quit message posted first halts the dispatch, and the check below finds it still queued.
    CExtPaintManager::DispatchPendingPaint(true, true, true);
    MSG msg = {};
    // Removes the quit message so it cannot end a later message loop.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    ::DestroyWindow(hWnd);
}

TEST(ExtPaintBitmaps, WindowImageWithItsChildren)
{
    HWND hWnd = kxgui::CreateTestWindow(100, 80, "capture", TreeProc);
    ASSERT_NE(hWnd, nullptr);
    HWND hChild = ::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 20, hWnd,
                                    reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ::SetWindowLongPtrA(hChild, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeProc));
    HWND hGrandChild = ::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 5, 5, 4, 4, hChild,
                                         reinterpret_cast<HMENU>(2), nullptr, nullptr);
    ::SetWindowLongPtrA(hGrandChild, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeProc));
    // Not visible, so the tree print skips it.
    HWND hHidden = ::CreateWindowExA(0, "Static", "", WS_CHILD, 50, 20, 30, 20, hWnd, reinterpret_cast<HMENU>(3),
                                     nullptr, nullptr);
    ::SetWindowLongPtrA(hHidden, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeProc));

    HBITMAP hImage = CExtPaintManager::CaptureWindowImage(hWnd, WM_PRINTCLIENT, PRF_CLIENT);
    ASSERT_NE(hImage, nullptr);
    BITMAP bm = {};
    ::GetObjectA(hImage, sizeof(bm), &bm);
    RECT rcClient;
    ::GetClientRect(hWnd, &rcClient);
    // The image is the client area's size at 32 bits.
    EXPECT_EQ(bm.bmWidth, rcClient.right);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    {
        HDC hDC = ::CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = ::SelectObject(hDC, hImage);
        // Recursive print: the window, its child and the grandchild each fill their own client
        // rectangle.
        CExtPaintManager::PrintWindowTree(hWnd, WM_PRINTCLIENT, hDC, PRF_CLIENT, true);
        EXPECT_EQ(::GetPixel(hDC, 2, 2), RGB(0, 255, 0));    // the window itself
        // The child sits at (10, 20) and is 30 by 20. The grandchild at (5, 5) inside it covers
        // parent pixels 15 to 18.
        EXPECT_EQ(::GetPixel(hDC, 12, 22), RGB(40, 215, 0)); // the child
        EXPECT_EQ(::GetPixel(hDC, 16, 26), RGB(80, 175, 0)); // the grandchild
        EXPECT_EQ(::GetPixel(hDC, 55, 25), RGB(0, 255, 0));  // hidden: not printed
        // with the frame: the DC's origin is the window's corner
        RECT rcWindow;
        ::GetWindowRect(hWnd, &rcWindow);
        POINT client = {0, 0};
        ::ClientToScreen(hWnd, &client);
        const int dx = client.x - rcWindow.left, dy = client.y - rcWindow.top;
        ASSERT_GT(dy, 0); // the caption
        // With the non-client flag, client point (x, y) lands at (dx + x, dy + y). With false the
        // grandchild is not printed, so the child's colour covers its spot.
        CExtPaintManager::PrintWindowTree(hWnd, WM_PRINTCLIENT, hDC, PRF_NONCLIENT, false);
        EXPECT_EQ(::GetPixel(hDC, dx + 10, dy + 20), RGB(40, 215, 0));
        // (39, 39) is the child's last client pixel: 10 + 30 - 1 and 20 + 20 - 1.
        EXPECT_EQ(::GetPixel(hDC, dx + 39, dy + 39), RGB(40, 215, 0));
        EXPECT_EQ(::GetPixel(hDC, dx + 16, dy + 26), RGB(40, 215, 0)); // not recursive this time
        POINT org;
        ::GetViewportOrgEx(hDC, &org);
        // The print leaves the DC's viewport origin at zero.
        EXPECT_EQ(org.x, 0);
        EXPECT_EQ(org.y, 0);
        ::SelectObject(hDC, hOld);
        ::DeleteDC(hDC);
    }
    ::DeleteObject(hImage);

    // an empty window has no image
    HWND hEmpty =
        ::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hWnd, nullptr, nullptr, nullptr);
    // A 0-by-0 window gives no bitmap.
    EXPECT_EQ(CExtPaintManager::CaptureWindowImage(hEmpty, WM_PRINTCLIENT, PRF_CLIENT), nullptr);
    ::DestroyWindow(hWnd);
    // Handles the messages left by the destroyed windows so later tests start with an empty queue.
    CExtPaintManager::DispatchPendingPaint(true, true, true);
    kxgui::PumpUntilIdle();
}

TEST(ExtPaintBitmaps, SunkenFramesAndIconColourOfTheThemes)
{
    for (int nTheme = 0; nTheme < 3; ++nTheme)
    {
        // 0 is the base theme, 1 the XP theme and 2 the Office 2003 theme.
        CExtPaintManager* pTheme = nTheme == 0   ? new CExtPaintManager
                                   : nTheme == 1 ? new CExtPaintManagerXP
                                                 : new CExtPaintManagerOffice2003;
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
        kxgui::DibCanvas canvas(20, 20, kWhite);
        CDC dc;
        dc.Attach(canvas.Dc());
        g_PaintManager->PaintSunkenFrame(dc, CRect(2, 2, 12, 12), nullptr, 0);
        g_PaintManager->PaintTabNcFrame(dc, CRect(14, 2, 18, 6), nullptr, 0);
        // Detached before the pixels are read, so the CDC no longer holds the canvas's DC.
        dc.Detach();
        const kxgui::PixelBuffer p = canvas.Pixels();
        const COLORREF shadow = g_PaintManager->GetColor(COLOR_3DSHADOW);
        // The base theme draws the bottom and right edges in the highlight colour. The other two
        // use the shadow colour all round.
        const COLORREF bottomRight = nTheme == 0 ? g_PaintManager->GetColor(COLOR_3DHILIGHT) : shadow;
        EXPECT_EQ(p.At(2, 5), shadow);
        // The frame (2, 2, 12, 12) has its right edge at x 11 and its bottom at y 11. The tab
        // frame's edges are at x 14 and 17.
        EXPECT_EQ(p.At(11, 5), bottomRight);
        EXPECT_EQ(p.At(5, 11), bottomRight);
        EXPECT_EQ(p.At(14, 3), shadow);
        EXPECT_EQ(p.At(17, 3), bottomRight);
        EXPECT_EQ(p.At(5, 5), kWhite);
        if (nTheme < 2)
        {
            // No icon tint in the first two themes: colour -1 and factor 0.
            EXPECT_EQ(g_PaintManager->GetIconAlphaColor(), static_cast<COLORREF>(-1));
            EXPECT_EQ(g_PaintManager->GetIconAlphaFactor(), 0.0);
        }
        else
        {
            EXPECT_EQ(g_PaintManager->GetIconAlphaColor(), g_PaintManager->GetColor(COLOR_3DFACE));
            EXPECT_EQ(g_PaintManager->GetIconAlphaFactor(), 0.7);
        }
    }
    g_PaintManager.InstallPaintManager(nullptr);
}

// The Office 2003 icon tint is the theme's own face colour (asked with the
// theme as the object, so a derived theme can answer for itself), and none
// before Windows 2000; the Studio 2005 theme inherits both.
class FaceRecordingTheme : public CExtPaintManagerStudio2005
{
public:
    // Answers COLOR_3DFACE with RGB(1, 2, 3) and records how often it was asked and with what
    // object and lParam. Every other index goes to the Studio 2005 theme.
    COLORREF GetColor(int nIndex, CObject* pHelperSrc, LPARAM lParam) override
    {
        if (nIndex == COLOR_3DFACE)
        {
            ++m_nFaceAsks;
            m_pFaceObject = pHelperSrc;
            m_nFaceParam = lParam;
            return RGB(1, 2, 3);
        }
        return CExtPaintManagerStudio2005::GetColor(nIndex, pHelperSrc, lParam);
    }
    // Reset by the test before it counts the asks.
    int m_nFaceAsks = 0;
    CObject* m_pFaceObject = nullptr;
    LPARAM m_nFaceParam = -1;
};

TEST(ExtPaintBitmaps, IconColourIsTheThemesFaceFromWindows2000On)
{
    FaceRecordingTheme* pTheme = new FaceRecordingTheme;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
    const auto savedFlags = g_PaintManager.OsFlags;
    g_PaintManager.OsFlags.Win2000OrLater = true;
    pTheme->m_nFaceAsks = 0;
    // From Windows 2000 on, the tint is one face-colour ask with the theme itself as the object
    // and lParam 0.
    EXPECT_EQ(pTheme->GetIconAlphaColor(), RGB(1, 2, 3));
    EXPECT_EQ(pTheme->m_nFaceAsks, 1);
    EXPECT_EQ(pTheme->m_pFaceObject, static_cast<CObject*>(pTheme));
    EXPECT_EQ(pTheme->m_nFaceParam, 0);
    EXPECT_EQ(pTheme->GetIconAlphaFactor(), 0.7);
    g_PaintManager.OsFlags.Win2000OrLater = false;
    // Before Windows 2000 the colour is -1 and the face is not asked for (the count stays 1),
    // while the factor stays 0.7.
    EXPECT_EQ(pTheme->GetIconAlphaColor(), static_cast<COLORREF>(-1));
    EXPECT_EQ(pTheme->m_nFaceAsks, 1);
    EXPECT_EQ(pTheme->GetIconAlphaFactor(), 0.7);
    g_PaintManager.OsFlags = savedFlags;
    g_PaintManager.InstallPaintManager(nullptr);
}

// A bitmap handle claims no size a damaged stream could: a large one is
// taken whole.
TEST(ExtPaintBitmaps, ALargeBitmapHandleIsTakenWhole)
{
    COLORREF* pBits = nullptr;
    // 8200 * 8200 pixels * 4 bytes = 268,960,000 bytes of bits.
    HBITMAP hBitmap = CExtPaintManager::CreateDibSection32(8200, 8200, &pBits); // about 269 MB
    ASSERT_NE(hBitmap, nullptr);
    pBits[0] = CExtBitmapRoutines::ColorRefToPixel(RGB(10, 20, 30)); // bottom-left
    CExtBitmap bmp;
    ASSERT_TRUE(bmp.FromBitmap(hBitmap));
    EXPECT_EQ(bmp.GetBPP(), 32);
    EXPECT_EQ(bmp.GetWidth(), 8200);
    EXPECT_EQ(bmp.GetHeight(), 8200);
    // In the 32-bit pixel, blue is the low byte: 0x1E, 0x14 and 0x0A are blue 30, green 20 and red
    // 10. The copy's bits begin with the bottom row, as the handle's did.
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(bmp.GetBits()) & 0xFFFFFF, 0x0A141Eu);
    ::DeleteObject(hBitmap);
}

} // namespace
