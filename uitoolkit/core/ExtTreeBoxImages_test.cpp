/*
 * Checks that each of the two images returned by CExtTreeBoxImages::GetFile is a complete 9x9,
 * 24-bit bitmap file whose pixels form the expected box. The two images differ only in their black
 * pixels.
 */
#include "uitoolkit/core/ExtTreeBoxImages.h"

#include "framework/core/CArchive.h"
#include "framework/core/CMemFile.h"
#include "uitoolkit/core/ExtBitmap.h"

#include <gtest/gtest.h>

namespace tree_box_images_test
{

// The pixel at (x, y), y counted from the top, of a 32-bit block.
COLORREF PixelAt(const CExtBitmap& bmp, int x, int y)
{
    // Rows are stored bottom-up, so row y from the top sits at index height-1-y; each pixel is
    // four bytes in blue, green, red order.
    const BYTE* p = bmp.GetBits() + (size_t)(bmp.GetHeight() - 1 - y) * bmp.GetPitch() + 4 * x;
    return RGB(p[2], p[1], p[0]);
}

TEST(ExtTreeBoxImages, BothBoxesAreWholeBitmapFilesWithTheirSign)
{
    for (bool bExpanded : {true, false})
    {
        const BYTE* pFile = CExtTreeBoxImages::GetFile(bExpanded);
        ASSERT_EQ(pFile[0], 'B');
        // Bytes 2 and 3 are the low half of the little-endian file size: a 27-byte row pads to 28,
        // so 9 rows give 252 bytes, plus 54 header bytes, 306.
        EXPECT_EQ(pFile[2] | pFile[3] << 8, 306);
        CMemFile file(pFile, CExtTreeBoxImages::g_nFileSize);
        CArchive ar(&file, CArchive::load);
        CExtBitmap bmp;
        ASSERT_TRUE(bmp.LoadBMP(ar));
        EXPECT_EQ(file.GetPosition(), (ULONGLONG)CExtTreeBoxImages::g_nFileSize); // nothing left over
        EXPECT_EQ(bmp.GetWidth(), 9);
        EXPECT_EQ(bmp.GetHeight(), 9);
        EXPECT_EQ(bmp.GetBPP(), 24);
        // PixelAt steps four bytes per pixel, so the 24-bit image is widened first.
        ASSERT_TRUE(bmp.Make32());
        EXPECT_EQ(PixelAt(bmp, 0, 0), RGB(176, 194, 211));
        EXPECT_EQ(PixelAt(bmp, 8, 8), RGB(176, 194, 211));
        EXPECT_EQ(PixelAt(bmp, 4, 0), RGB(120, 152, 181));
        EXPECT_EQ(PixelAt(bmp, 3, 1), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(bmp, 1, 7), RGB(192, 183, 166));
        int nBlack = 0, nMagenta = 0;
        for (int y = 0; y < 9; ++y)
        {
            for (int x = 0; x < 9; ++x)
            {
                nBlack += PixelAt(bmp, x, y) == RGB(0, 0, 0);
                nMagenta += PixelAt(bmp, x, y) == RGB(255, 0, 255);
            }
        }
        for (int x = 2; x <= 6; ++x)
            EXPECT_EQ(PixelAt(bmp, x, 4), RGB(0, 0, 0));
        // Both share row 4's five black pixels; the other box adds four more, among them (4,2).
        EXPECT_EQ(nBlack, bExpanded ? 5 : 9);
        EXPECT_EQ(PixelAt(bmp, 4, 2), bExpanded ? RGB(245, 244, 240) : RGB(0, 0, 0));
        EXPECT_EQ(nMagenta, 0);
    }
}

} // namespace
