// Command icons: archive kinds and round trips, the extracted key colour,
// the built check mark, the colourised cache and the colourise formula as
// drawn.
#include "uitoolkit/paint/ExtCmdIcon.h"

#include "framework/core/CArchive.h"
#include "framework/core/CMemFile.h"
#include "tests/gui/GuiHarness.h"
#include "uitoolkit/core/ExtBitmapRoutines.h"
#include "uitoolkit/core/ExtCmdIconColors.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace cmd_icon_test
{

const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);

// A 32-bit bitmap of the colours, given top row first.
HBITMAP MakeBitmap(int cx, int cy, const std::vector<COLORREF>& topDown)
{
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = CExtPaintManager::CreateDibSection32(cx, cy, &pBits);
    // DIB rows are stored bottom-up, so top row y lands at row cy - 1 - y of the bits.
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            pBits[(cy - 1 - y) * cx + x] = CExtBitmapRoutines::ColorRefToPixel(topDown[y * cx + x]);
    return hBitmap;
}

HBITMAP SolidBitmap(int cx, int cy, COLORREF clr)
{
    return MakeBitmap(cx, cy, std::vector<COLORREF>((size_t)cx * cy, clr));
}

std::vector<BYTE> Store(CExtCmdIcon& icon)
{
    CMemFile file;
    {
        // The archive must close, flushing into the file, before the length is read.
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(icon.Serialize(ar));
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

bool Load(CExtCmdIcon& icon, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes.data(), (UINT)bytes.size());
    CArchive ar(&file, CArchive::load);
    return icon.Serialize(ar);
}

kxgui::PixelBuffer DrawIcon(HICON hIcon, int cx, int cy)
{
    // The canvas is white, so transparent pixels read back as white.
    kxgui::DibCanvas canvas(cx, cy, kWhite);
    ::DrawIconEx(canvas.Dc(), 0, 0, hIcon, cx, cy, 0, nullptr, DI_NORMAL);
    return canvas.Pixels();
}

// A picture with a magenta corner (the transparent colour) and three colours.
CExtCmdIcon SampleBitmapIcon()
{
    // px is top-down: index 0 is the top-left corner, 17 is (1, 1) and 255 the bottom-right.
    std::vector<COLORREF> px(16 * 16, RGB(200, 30, 40));
    px[0] = kMagenta;
    px[17] = RGB(0, 0, 0);
    px[255] = RGB(10, 200, 90);
    return CExtCmdIcon(MakeBitmap(16, 16, px), kMagenta);
}

TEST(ExtCmdIcon, BitmapWithCachedIconStoresAsBitmapAndLoadsBack)
{
    CExtCmdIcon icon = SampleBitmapIcon();
    ASSERT_NE(icon.GetIcon(), nullptr); // the cache beside the bitmap
    icon.SetColorizeColor(RGB(1, 2, 3));
    const std::vector<BYTE> bytes = Store(icon);
    // The record must exceed a bitmap file header (14 bytes) plus an info header (40 bytes).
    ASSERT_GT(bytes.size(), 14u + 40u);
    // Kind 1, then the bitmap record, which starts with the 'BM' signature.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 'B');
    EXPECT_EQ(bytes[2], 'M');

    CExtCmdIcon loaded;
    // Set before loading to show that Load resets it.
    loaded.SetColorizeColor(RGB(9, 9, 9));
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_TRUE(loaded.IsBitmapBased());
    EXPECT_EQ(loaded.GetSize(), CSize(16, 16));
    EXPECT_EQ(loaded.GetTransparentColor(), kMagenta);
    EXPECT_EQ(loaded.GetColorizeColor(), CExtCmdIcon::g_clrNone); // not stored
    const kxgui::PixelBuffer a = DrawIcon(icon.GetIcon(false), 16, 16);
    const kxgui::PixelBuffer b = DrawIcon(loaded.GetIcon(false), 16, 16);
    EXPECT_EQ(a.pixels, b.pixels);
    // The magenta corner is transparent, so the white canvas shows through.
    EXPECT_EQ(b.At(0, 0), kWhite);
    EXPECT_EQ(b.At(1, 1), RGB(0, 0, 0));
}

TEST(ExtCmdIcon, IconRoundTripKeepsSizeHotSpotAndPixels)
{
    // The size is the bitmaps': twice the centre would be 14 x 14 for an odd
    // size and wrap past 255 for a large one.
    const struct
    {
        CSize size;
        BOOL fIcon; // icons keep their hot spot in the centre, cursors where set
    } cases[] = {{CSize(16, 16), TRUE}, {CSize(15, 15), TRUE}, {CSize(260, 260), TRUE}, {CSize(24, 20), FALSE}};
    for (const auto& c : cases)
    {
        const CSize size = c.size;
        HBITMAP hColor = SolidBitmap(size.cx, size.cy, RGB(0, 128, 255));
        HBITMAP hMask = ::CreateBitmap(size.cx, size.cy, 1, 1, nullptr); // all opaque
        ICONINFO ii = {c.fIcon, 3, 5, hMask, hColor};
        // The icon is taken over without a copy; CreateIconIndirect made its own bitmaps, so the
        // test's bitmaps are deleted right away.
        CExtCmdIcon icon(::CreateIconIndirect(&ii), false);
        ::DeleteObject(hColor);
        ::DeleteObject(hMask);
        // The round trip is compared with what the created icon reports, not with the 3, 5 passed
        // in.
        ICONINFO original = {};
        ASSERT_TRUE(::GetIconInfo(icon.GetIcon(), &original));
        ::DeleteObject(original.hbmColor);
        ::DeleteObject(original.hbmMask);
        ASSERT_FALSE(icon.IsEmpty());
        EXPECT_EQ(icon.GetSize(), size);

        const std::vector<BYTE> bytes = Store(icon);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], 2);
        // The fIcon bit, plus the colour and mask bits.
        EXPECT_EQ(bytes[1], (c.fIcon ? 1 : 0) | 2 | 4);

        CExtCmdIcon loaded;
        ASSERT_TRUE(Load(loaded, bytes));
        EXPECT_FALSE(loaded.IsBitmapBased());
        EXPECT_EQ(loaded.GetSize(), size);
        ICONINFO back = {};
        ASSERT_TRUE(::GetIconInfo(loaded.GetIcon(), &back));
        EXPECT_EQ(back.fIcon, c.fIcon);
        EXPECT_EQ(back.xHotspot, original.xHotspot);
        EXPECT_EQ(back.yHotspot, original.yHotspot);
        ::DeleteObject(back.hbmColor);
        ::DeleteObject(back.hbmMask);
        const kxgui::PixelBuffer p = DrawIcon(loaded.GetIcon(), size.cx, size.cy);
        // Every pixel comes back in the colour, so the mask still marks the whole icon opaque.
        EXPECT_EQ(p.CountColor(RGB(0, 128, 255), CRect(0, 0, size.cx, size.cy)), size.cx * size.cy);
    }
}

TEST(ExtCmdIcon, MonochromeIconTakesHalfItsMaskAndRoundTrips)
{
    // AND half opaque (0), XOR half white (1): a white 16 x 16 square
    std::vector<BYTE> bits(2 * 16 * 2, 0);
    // Each 16-pixel row takes 2 bytes: the first 16 rows (32 bytes) form the AND half, the
    // remaining rows the XOR half.
    std::fill(bits.begin() + 32, bits.end(), 0xFF);
    HBITMAP hMask = ::CreateBitmap(16, 32, 1, 1, bits.data());
    ICONINFO ii = {TRUE, 0, 0, hMask, nullptr};
    CExtCmdIcon icon(::CreateIconIndirect(&ii), false);
    ::DeleteObject(hMask);
    // The 16 x 32 mask gives a height of 32 / 2.
    EXPECT_EQ(icon.GetSize(), CSize(16, 16));
    EXPECT_EQ(icon.GetBitsPerPixel(), 1);
    const std::vector<BYTE> bytes = Store(icon);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[1] & 6, 4); // a mask and no colour bitmap
    CExtCmdIcon loaded;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetSize(), CSize(16, 16));
    kxgui::PixelBuffer p = DrawIcon(loaded.GetIcon(), 16, 16);
    EXPECT_EQ(p.CountColor(kWhite, CRect(0, 0, 16, 16)), 256);
    // Drawn on black as well: AND 0 then XOR 1 gives white on any background.
    kxgui::DibCanvas canvas(16, 16, RGB(0, 0, 0));
    ::DrawIconEx(canvas.Dc(), 0, 0, loaded.GetIcon(), 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.Pixels().CountColor(kWhite, CRect(0, 0, 16, 16)), 256);
}

TEST(ExtCmdIcon, ScaleKeepsTheKindAndTheTransparency)
{
    CExtCmdIcon src = SampleBitmapIcon();
    CExtCmdIcon big;
    // The default fill is the key, which stays the transparent colour.
    ASSERT_TRUE(big.Scale(src, 32, 32));
    EXPECT_TRUE(big.IsBitmapBased());
    EXPECT_EQ(big.GetSize(), CSize(32, 32));
    EXPECT_EQ(big.GetTransparentColor(), kMagenta);
    kxgui::PixelBuffer p = DrawIcon(big.GetIcon(false), 32, 32);
    EXPECT_EQ(p.At(0, 0), kWhite);
    EXPECT_EQ(p.At(2, 2), RGB(0, 0, 0)); // the black pixel at (1, 1), doubled
    EXPECT_EQ(p.At(20, 20), RGB(200, 30, 40));

    // DetachIcon hands the converted icon over and empties src.
    CExtCmdIcon fromIcon(src.DetachIcon(false), false);
    EXPECT_TRUE(src.IsEmpty());
    ASSERT_TRUE(big.Scale(fromIcon, 8, 8, RGB(1, 1, 1)));
    EXPECT_FALSE(big.IsBitmapBased());
    EXPECT_EQ(big.GetSize(), CSize(8, 8));
    // A zero width fails.
    EXPECT_FALSE(big.Scale(fromIcon, 0, 8));
    ASSERT_TRUE(fromIcon.Scale(fromIcon, 16, 16)); // the same size: a copy of itself
    EXPECT_EQ(fromIcon.GetSize(), CSize(16, 16));
}

TEST(ExtCmdIcon, ThemeSetsColourAndFactorAndDropsTheConvertedIcon)
{
    // This manager's icon alpha factor is 0.7.
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    CExtCmdIcon icon = SampleBitmapIcon();
    ASSERT_NE(icon.GetIcon(), nullptr);
    // A system colour change applies the manager's colour and factor and drops the converted icon,
    // but the bitmap stays.
    icon.OnSysColorChange();
    EXPECT_EQ(icon.GetColorizeColor(), g_PaintManager->GetIconAlphaColor());
    EXPECT_EQ(icon.GetColorizeFactor(), 0.7);
    EXPECT_TRUE(icon.IsBitmapBased());
    kxgui::DibCanvas canvas(16, 16, kWhite);
    CDC dc;
    dc.Attach(canvas.Dc());
    icon.PaintState(dc, CPoint(0, 0), CExtCmdIcon::PS_COLORIZED);
    dc.Detach();
    const kxgui::PixelBuffer p = canvas.Pixels();
    // (8, 8) holds the body colour, drawn through the colourised icon.
    EXPECT_EQ(p.At(8, 8), CExtCmdIconColors::ColorizePixel(RGB(200, 30, 40), icon.GetColorizeColor(), 0.7));
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    icon.OnThemeChanged(0, 0);
    // The default manager gives no colourise colour, so there is no colourised icon.
    EXPECT_EQ(icon.GetColorizeColor(), CExtCmdIcon::g_clrNone);
    EXPECT_EQ(icon.GetColorizedIcon(), nullptr);
    // Uninstalled so later tests run without a paint manager.
    g_PaintManager.InstallPaintManager(nullptr);
}

TEST(ExtCmdIcon, LoadingOddKindsAndCutStreams)
{
    CExtCmdIcon sample = SampleBitmapIcon();
    std::vector<BYTE> bytes = Store(sample);
    bytes[0] = 3; // bits 0 and 1: a bitmap
    CExtCmdIcon loaded;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_TRUE(loaded.IsBitmapBased());

    // Kind 4 sets neither tested bit: the icon loads empty and Load succeeds.
    ASSERT_TRUE(Load(loaded, {4}));
    EXPECT_TRUE(loaded.IsEmpty());

    bytes.resize(bytes.size() - 2); // the transparent colour cut short
    // The DWORD read throws; Serialize catches it, empties the icon and returns false.
    EXPECT_FALSE(Load(loaded, bytes));
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(ExtCmdIcon, ExtractedKeyAvoidsColoursTheImageUses)
{
    // Each case adds the previous case's key to the picture, so the chosen key moves on to the
    // next candidate: magenta, green, silver, then RGB(1, 0, 0).
    const struct
    {
        std::vector<COLORREF> colors;
        COLORREF key;
    } cases[] = {
        {{RGB(0, 0, 0), RGB(10, 20, 30)}, kMagenta},
        {{kMagenta, RGB(10, 20, 30)}, RGB(0, 255, 0)},
        {{kMagenta, RGB(0, 255, 0)}, RGB(192, 192, 192)},
        {{kMagenta, RGB(0, 255, 0), RGB(192, 192, 192)}, RGB(1, 0, 0)},
    };
    for (const auto& c : cases)
    {
        // The rest of the 4 x 4 picture is blue, which is also the transparent colour.
        std::vector<COLORREF> px(4 * 4, RGB(0, 0, 255));
        std::copy(c.colors.begin(), c.colors.end(), px.begin());
        CExtCmdIcon icon(MakeBitmap(4, 4, px), RGB(0, 0, 255));
        HBITMAP hBitmap = nullptr;
        COLORREF key = 0;
        COLORREF* pPixels = nullptr;
        CArray<COLORREF, COLORREF> colors;
        ASSERT_TRUE(icon.ExtractBitmap(hBitmap, key, &colors, &pPixels));
        EXPECT_EQ(key, c.key);
        ASSERT_NE(pPixels, nullptr);
        // the transparent colour became the key; the rest is unchanged
        // (rows bottom-up: the first row of the picture is the last one here)
        EXPECT_EQ(CExtBitmapRoutines::PixelToColorRef(pPixels[0]), c.key);
        // Index 12 in memory is the top row's first pixel, the case's first colour.
        EXPECT_EQ(CExtBitmapRoutines::PixelToColorRef(pPixels[12]), c.colors[0]);
        // The used colours are the case's colours and the blue, with the key added in front.
        ASSERT_EQ(colors.GetSize(), (INT_PTR)c.colors.size() + 2);
        EXPECT_EQ(colors[0], c.key);
        ::DeleteObject(hBitmap);

        // without the pixels the key is the transparent colour
        ASSERT_TRUE(icon.ExtractBitmap(hBitmap, key));
        EXPECT_EQ(key, RGB(0, 0, 255));
        ::DeleteObject(hBitmap);
    }
}

TEST(ExtCmdIcon, CheckMarkTransparencyAvoidsTheGlyphColour)
{
    CExtCmdIcon icon;
    COLORREF* pPixels = nullptr;
    ASSERT_TRUE(icon.CreateCheckMark(kMagenta, CExtCmdIcon::g_clrNone, 16, 16, &pPixels));
    // A magenta glyph cannot use magenta for transparency.
    EXPECT_EQ(icon.GetTransparentColor(), RGB(128, 255, 128));
    ASSERT_NE(pPixels, nullptr);
    // the mark's first column at (16 / 2 - 3, 16 / 2 - 3 + 2), bottom-up rows
    EXPECT_EQ(CExtBitmapRoutines::PixelToColorRef(pPixels[(15 - 7) * 16 + 5]), kMagenta);
    // pPixels[0] is the bottom-left corner, outside the mark.
    EXPECT_EQ(CExtBitmapRoutines::PixelToColorRef(pPixels[0]), RGB(128, 255, 128));

    ASSERT_TRUE(icon.CreateRadioDot(RGB(0, 0, 0), CExtCmdIcon::g_clrNone, 16, 16));
    // A black glyph keeps magenta.
    EXPECT_EQ(icon.GetTransparentColor(), kMagenta);
    ASSERT_TRUE(icon.CreateEmpty(CExtCmdIcon::g_clrNone, 8, 8));
    EXPECT_EQ(icon.GetSize(), CSize(8, 8));
    // A zero width fails.
    EXPECT_FALSE(icon.CreateEmpty(kWhite, 0, 8));
}

TEST(ExtCmdIcon, ColorizedIconIsCachedUntilColourOrFactorChange)
{
    CExtCmdIcon icon = SampleBitmapIcon();
    EXPECT_EQ(icon.GetColorizedIcon(), nullptr); // no colour yet
    icon.SetColorizeColor(RGB(0, 0, 255));
    HICON hFirst = icon.GetColorizedIcon();
    ASSERT_NE(hFirst, nullptr);
    // The old value comes back, and the unchanged value keeps the cached icon.
    EXPECT_EQ(icon.SetColorizeColor(RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(icon.GetColorizedIcon(), hFirst);
    // The default factor is 1.4, so setting it changes nothing.
    EXPECT_EQ(icon.SetColorizeFactor(CExtCmdIcon::g_dDefaultColorizeFactor), 1.4);
    EXPECT_EQ(icon.GetColorizedIcon(), hFirst);
    icon.SetColorizeFactor(0.5);
    // A new factor drops the cache and builds a new icon.
    EXPECT_NE(icon.GetColorizedIcon(), nullptr);
    icon.SetColorizeColor(CExtCmdIcon::g_clrNone);
    // No colour means no colourised icon.
    EXPECT_EQ(icon.GetColorizedIcon(), nullptr);
}

TEST(ExtCmdIcon, DefaultFactorTintsEveryPixelTheSame)
{
    for (const COLORREF tint : {RGB(0, 0, 255), RGB(200, 100, 0)})
    {
        CExtCmdIcon icon = SampleBitmapIcon();
        icon.SetColorizeColor(tint);
        const kxgui::PixelBuffer p = DrawIcon(icon.GetColorizedIcon(), 16, 16);
        // At the default factor every non-key pixel gets the same colour, a quarter of the way
        // from the tint to white: for blue, (3 * 0 + 255) / 4 = 63 and (3 * 255 + 255) / 4 = 255
        // give RGB(63, 63, 255).
        const COLORREF expected =
            RGB((3 * GetRValue(tint) + 255) / 4, (3 * GetGValue(tint) + 255) / 4, (3 * GetBValue(tint) + 255) / 4);
        EXPECT_EQ(p.At(0, 0), kWhite); // the transparent corner
        // Every pixel except the transparent corner.
        EXPECT_EQ(p.CountColor(expected, CRect(0, 0, 16, 16)), 16 * 16 - 1);
    }
}

// A bitmap-based icon whose picture is a handle that no longer names a
// bitmap, so that nothing can copy it.
class CDeadBitmapIcon : public CExtCmdIcon
{
public:
    CDeadBitmapIcon()
    {
        HBITMAP hBitmap = SolidBitmap(8, 8, kWhite);
        ::DeleteObject(hBitmap);
        // The deleted handle goes straight into the part, so AssignFromHBITMAP never sees it.
        m_bitmap.m_hBitmap = hBitmap;
        m_bitmap.m_nWidth = m_bitmap.m_nHeight = 8;
    }
    // Cleared so the base destructor does not delete the handle again.
    ~CDeadBitmapIcon() override { m_bitmap.m_hBitmap = nullptr; }
};

TEST(ExtCmdIcon, AssigningAPictureThatCannotBeCopiedKeepsTheOwnPicture)
{
    CExtCmdIcon icon = SampleBitmapIcon();
    icon.SetColorizeColor(RGB(0, 0, 255));
    const HBITMAP hOwn = icon.GetBitmap();
    ASSERT_NE(hOwn, nullptr);
    CDeadBitmapIcon dead;
    dead.SetColorizeColor(RGB(255, 0, 0));
    // The dead handle cannot be cloned, so Assign returns before touching this icon's parts or
    // colour.
    icon.Assign(dead);
    EXPECT_TRUE(icon.IsBitmapBased());
    EXPECT_EQ(icon.GetBitmap(), hOwn);
    EXPECT_EQ(icon.GetSize(), CSize(16, 16));
    EXPECT_EQ(icon.GetColorizeColor(), RGB(0, 0, 255));
    BITMAP bm = {};
    // The own bitmap was not deleted along the way.
    EXPECT_NE(::GetObjectA(hOwn, sizeof(bm), &bm), 0); // still a live bitmap
}

// An icon-based icon made from a 16 x 16 icon handle.
CExtCmdIcon SampleIconIcon()
{
    HBITMAP hColor = SolidBitmap(16, 16, RGB(0, 128, 255));
    HBITMAP hMask = ::CreateBitmap(16, 16, 1, 1, nullptr); // all opaque
    ICONINFO ii = {TRUE, 8, 8, hMask, hColor};
    HICON hIcon = ::CreateIconIndirect(&ii);
    ::DeleteObject(hColor);
    ::DeleteObject(hMask);
    return CExtCmdIcon(hIcon, false);
}

// An icon-based icon whose icon handle was destroyed, so that nothing can
// copy it.
class CDeadIconIcon : public CExtCmdIcon
{
public:
    CDeadIconIcon()
    {
        CExtCmdIcon live = SampleIconIcon();
        HICON hIcon = live.DetachIcon(false);
        ::DestroyIcon(hIcon);
        // The destroyed handle goes straight into the part, with the size set by hand.
        m_icon.m_hIcon = hIcon;
        m_icon.m_nWidth = m_icon.m_nHeight = 16;
    }
    // Cleared so the base destructor does not destroy the handle again.
    ~CDeadIconIcon() override { m_icon.m_hIcon = nullptr; }
};

// Whichever part holds the own picture, a copy that fails keeps it.
TEST(ExtCmdIcon, AssigningAPictureThatCannotBeCopiedKeepsEitherOwnPart)
{
    CExtCmdIcon iconBased = SampleIconIcon();
    const HICON hOwn = iconBased.GetIcon();
    ASSERT_NE(hOwn, nullptr);
    ASSERT_FALSE(iconBased.IsBitmapBased());
    // The bitmap source cannot be cloned, so the own icon part stays.
    iconBased.Assign(CDeadBitmapIcon());
    EXPECT_FALSE(iconBased.IsEmpty());
    EXPECT_FALSE(iconBased.IsBitmapBased());
    EXPECT_EQ(iconBased.GetIcon(), hOwn);
    EXPECT_EQ(iconBased.GetSize(), CSize(16, 16));

    CExtCmdIcon bitmapBased = SampleBitmapIcon();
    const HBITMAP hOwnBitmap = bitmapBased.GetBitmap();
    CDeadIconIcon dead;
    ASSERT_FALSE(dead.IsEmpty());
    // The destroyed icon cannot be copied, so the own bitmap part stays.
    bitmapBased.Assign(dead);
    EXPECT_TRUE(bitmapBased.IsBitmapBased());
    EXPECT_EQ(bitmapBased.GetBitmap(), hOwnBitmap);
    EXPECT_EQ(bitmapBased.GetSize(), CSize(16, 16));

    // an empty icon is no failed copy: it empties this one
    bitmapBased.Assign(CExtCmdIcon());
    EXPECT_TRUE(bitmapBased.IsEmpty());
}

// A bitmap that cannot be copied leaves an icon-based icon as it was.
TEST(ExtCmdIcon, ABitmapThatCannotBeCopiedLeavesTheIconAsItWas)
{
    CExtCmdIcon icon = SampleIconIcon();
    const HICON hOwn = icon.GetIcon();
    HBITMAP hBitmap = SolidBitmap(10, 10, RGB(1, 2, 3));
    HDC hdcHolder = ::CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hdcHolder, hBitmap); // held, so it cannot be copied
    ASSERT_NE(hOld, nullptr);
    // With bCopy the clone fails while another DC holds the bitmap, so the icon part is left in
    // place.
    icon.AssignFromHBITMAP(hBitmap, kMagenta, nullptr, true);
    EXPECT_FALSE(icon.IsBitmapBased());
    EXPECT_EQ(icon.GetIcon(), hOwn);
    EXPECT_EQ(icon.GetSize(), CSize(16, 16));

    ::SelectObject(hdcHolder, hOld);
    ::DeleteDC(hdcHolder);
    // Once deselected the clone succeeds; the icon owns the copy and the test still deletes its
    // own handle.
    icon.AssignFromHBITMAP(hBitmap, kMagenta, nullptr, true);
    EXPECT_TRUE(icon.IsBitmapBased());
    EXPECT_NE(icon.GetBitmap(), hBitmap);
    EXPECT_EQ(icon.GetSize(), CSize(10, 10));
    ::DeleteObject(hBitmap);
}

// An 8-bit picture is stored run-length encoded; what follows it in the
// archive, the transparent colour, loads back as it was stored.
TEST(ExtCmdIcon, AnEightBitPictureLoadsBackWithItsTransparentColour)
{
    struct
    {
        BITMAPINFOHEADER bih;
        RGBQUAD table[256];
    } bi = {};
    bi.bih.biSize = sizeof(BITMAPINFOHEADER);
    bi.bih.biWidth = 16;
    bi.bih.biHeight = 16;
    bi.bih.biPlanes = 1;
    bi.bih.biBitCount = 8;
    bi.bih.biCompression = BI_RGB;
    // Every palette entry is a distinct colour, since blue equals the index.
    for (int i = 0; i < 256; ++i)
        bi.table[i] = {(BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0};
    void* pBits = nullptr;
    HBITMAP hBitmap =
        ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &pBits, nullptr, 0);
    ASSERT_NE(hBitmap, nullptr);
    // In memory order, the first 8 rows use index 7 throughout and the rest cycle through indices
    // 0 to 4.
    for (int i = 0; i < 16 * 16; ++i)
        static_cast<BYTE*>(pBits)[i] = (BYTE)(i / 16 < 8 ? 7 : i % 5);
    ::GdiFlush();
    CExtCmdIcon icon(hBitmap, RGB(1, 2, 3));
    const std::vector<BYTE> bytes = Store(icon);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 1);
    CExtCmdIcon loaded;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_TRUE(loaded.IsBitmapBased());
    EXPECT_EQ(loaded.GetSize(), CSize(16, 16));
    // The colour read after the encoded picture matches, so the bitmap record was read to its end.
    EXPECT_EQ(loaded.GetTransparentColor(), RGB(1, 2, 3));
}

} // namespace
