/*
 * Tests CDeinterlacer through Process on small pictures. The YUV test checks each plane's row
 * averaging against its source. The RGB32 test primes the motion filter with one frame twice, so
 * that only a single changed pixel moves in the third, then predicts every target pixel with the
 * same blend arithmetic. The last test checks that each refused pair leaves its target unchanged
 * and that other formats are copied with their flags and coding type.
 */
#include "VDS/source/Deinterlacer.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>

namespace
{

uint32_t PixelAt(const CVideoPicture& picture, DWORD x, DWORD y)
{
    uint32_t p;
    // Rows are GetStride() bytes apart and each pixel takes four bytes, read through memcpy as the
    // filter reads them.
    std::memcpy(&p, picture.GetData() + y * picture.GetStride() + x * 4, 4);
    return p;
}

void SetPixel(CVideoPicture& picture, DWORD x, DWORD y, uint32_t p)
{
    std::memcpy(picture.GetData() + y * picture.GetStride() + x * 4, &p, 4);
}

// Rows alternate between two colours: the comb of two fields.
void FillComb(CVideoPicture& picture, uint32_t even, uint32_t odd)
{
    // Every interior pixel differs from the rows above and below it.
    for (DWORD y = 0; y < picture.GetHeight(); ++y)
        for (DWORD x = 0; x < picture.GetWidth(); ++x)
            SetPixel(picture, x, y, (y & 1) ? odd : even);
}

TEST(Deinterlacer, LineBlendAveragesRowsAndLeavesEveryPlanesLastRow)
{
    // An odd width and a tiny one are tried as well as a full line.
    for (DWORD width : {720u, 7u, 2u})
    {
        CVideoPicture source, target;
        source.SetFormat(width, 6, kPicYuv420, 0);
        target.SetFormat(width, 6, kPicYuv420, 0);
        BYTE* data = source.GetData();
        for (DWORD i = 0; i < source.GetImageSize(); ++i)
            data[i] = BYTE(i * 37);
        // Never initialised: the YUV path needs no Init.
        CDeinterlacer deinterlacer;
        ASSERT_TRUE(deinterlacer.Process(&source, &target));
        PicturePlanes s, t;
        source.GetPlanes(&s);
        target.GetPlanes(&t);
        struct
        {
            const BYTE *from, *to;
            DWORD w, h;
        } planes[] = {{s.pY, t.pY, s.width, s.height},
                      {s.pV, t.pV, s.chromaWidth, s.chromaHeight},
                      {s.pU, t.pU, s.chromaWidth, s.chromaHeight}};
        for (const auto& p : planes)
        {
            // Planes are indexed at their width with no padding, as BlendLines writes them.
            for (DWORD y = 0; y + 1 < p.h; ++y)
                for (DWORD x = 0; x < p.w; ++x)
                    ASSERT_EQ((p.from[y * p.w + x] + p.from[(y + 1) * p.w + x]) / 2, p.to[y * p.w + x]);
            EXPECT_EQ(0, std::memcmp(p.from + (p.h - 1) * p.w, p.to + (p.h - 1) * p.w, p.w));
        }
    }
}

TEST(Deinterlacer, MotionFilterBlendsMovingPixelsOnly)
{
    const DWORD w = 40, h = 8; // two mask words per row, the second part-filled
    // Against the zeroed previous frame, red's 200 and blue's 100 both exceed the threshold of 20.
    const uint32_t red = 0x00C80000, blue = 0x00000064;
    for (int mode : {0, 1})
    {
        CDeinterlacer deinterlacer;
        deinterlacer.Init(w, h, kPicRgb32, mode, 20);
        CVideoPicture still, frame, target;
        for (CVideoPicture* p : {&still, &frame, &target})
            p->SetFormat(w, h, kPicRgb32, 0);
        FillComb(still, red, blue);
        // The first frame moves against the zeroed previous frame everywhere.
        ASSERT_TRUE(deinterlacer.Process(&still, &target));
        // The same frame again is still: copied unchanged.
        ASSERT_TRUE(deinterlacer.Process(&still, &target));
        // The stored previous frame now equals still, so nothing is marked.
        EXPECT_EQ(0, std::memcmp(still.GetData(), target.GetData(), still.GetImageSize())) << mode;

        // One pixel changes at column 35, row 4: rows 3 to 5 of that column
        // count as moving.
        std::memcpy(frame.GetData(), still.GetData(), still.GetImageSize());
        // White replaces red here; its two low bytes each differ by 255.
        SetPixel(frame, 35, 4, 0x00FFFFFF);
        SetPixel(frame, 10, 0, 0x00FFFFFF); // row 0 is never measured
        ASSERT_TRUE(deinterlacer.Process(&frame, &target));
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x)
            {
                uint32_t expected = PixelAt(frame, x, y);
                const bool moving = x == 35 && y >= 3 && y <= 5;
                // Mode 1 blends all three marked rows. Mode 0 blends only odd rows 3 and 5, so
                // even row 4 keeps its white.
                if (moving && mode == 1)
                {
                    // Row 3 in mode 1 gives 0x320000 + 0x32 + 0x3F3F3F = 0x713F71; in mode 0
                    // below, it gives 0x640000 + 0x7F7F7F = 0xE37F7F.
                    const uint32_t a = PixelAt(frame, x, y - 1), b = PixelAt(frame, x, y + 1);
                    expected = ((a >> 2) & 0x3F3F3F) + ((expected >> 1) & 0x7F7F7F) + ((b >> 2) & 0x3F3F3F);
                }
                else if (moving && (y & 1))
                {
                    const uint32_t a = PixelAt(frame, x, y - 1), b = PixelAt(frame, x, y + 1);
                    expected = ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F);
                }
                // Row 0's white pixel at column 10 is checked too, since edge rows are copied.
                ASSERT_EQ(expected, PixelAt(target, x, y)) << mode << " " << x << "," << y;
            }
        // Row 3 (blue, odd) between red row 2 and the white pixel of row 4: in
        // mode 0 their average; in mode 1 a quarter of each and half of itself.
        EXPECT_EQ(mode == 0 ? 0x00E37F7Fu : 0x00713F71u, PixelAt(target, 35, 3));
    }
}

TEST(Deinterlacer, RefusesMismatchesAndConvertsOtherFormats)
{
    CDeinterlacer deinterlacer;
    CVideoPicture rgb, smaller, yuv, target;
    rgb.SetFormat(16, 8, kPicRgb32, 0);
    smaller.SetFormat(16, 6, kPicRgb32, 0);
    yuv.SetFormat(16, 8, kPicYuv420, 0);
    target.SetFormat(16, 8, kPicRgb32, 0);
    // The pattern depends on height and format, so a copy between any two of these pictures would
    // show.
    for (CVideoPicture* p : {&rgb, &smaller, &yuv, &target})
        for (DWORD i = 0; i < p->GetImageSize(); ++i)
            p->GetData()[i] = BYTE(i * 7 + p->GetHeight() + p->GetFormat());
    auto pixels = [](const CVideoPicture& p) { return std::vector<BYTE>(p.GetData(), p.GetData() + p.GetImageSize()); };
    const std::vector<BYTE> targetBefore = pixels(target), smallerBefore = pixels(smaller);
    // A refused picture leaves the target as it was: the caller shows the
    // source another way.
    EXPECT_FALSE(deinterlacer.Process(&rgb, &target)); // not initialised
    deinterlacer.Init(16, 6, kPicRgb32, 1, 20);
    // Init fixed 16 by 6, and rgb is 16 by 8.
    EXPECT_FALSE(deinterlacer.Process(&rgb, &target)); // other size than Init's
    // Source and target are the same picture, which the filter refuses because it reads rows
    // around the one it writes.
    EXPECT_FALSE(deinterlacer.Process(&smaller, &smaller));
    EXPECT_EQ(smallerBefore, pixels(smaller)) << "filtered in place";
    EXPECT_FALSE(deinterlacer.Process(&yuv, &target));
    // Source and target differ in height.
    EXPECT_FALSE(deinterlacer.Process(&rgb, &smaller));
    EXPECT_FALSE(deinterlacer.Process(nullptr, &target));
    EXPECT_EQ(targetBefore, pixels(target));
    EXPECT_EQ(smallerBefore, pixels(smaller)) << "a target of another size";
    // After a YUV Init, source and target sizes must still match.
    deinterlacer.Init(16, 8, kPicYuv420, 1, 20);
    CVideoPicture yuvSmaller;
    yuvSmaller.SetFormat(16, 4, kPicYuv420, 0);
    const std::vector<BYTE> yuvSmallerBefore = pixels(yuvSmaller);
    EXPECT_FALSE(deinterlacer.Process(&yuv, &yuvSmaller));
    EXPECT_EQ(yuvSmallerBefore, pixels(yuvSmaller)) << "a smaller target of the same format";
    // Free clears the initialised state; the copies below need none.
    deinterlacer.Free();
    EXPECT_FALSE(deinterlacer.IsInitialised());

    // Other formats are taken over unchanged, with the flags and the coding
    // type, into a target of zeros.
    const struct
    {
        DWORD width, height, format;
    } others[] = {{5, 3, kPicRgb24}, {4, 2, kPicYuv444}};
    for (const auto& other : others)
    {
        SCOPED_TRACE(other.format);
        CVideoPicture source, copy;
        // kPicProgressive set here must reach copy, which starts with 0.
        source.SetFormat(other.width, other.height, other.format, kPicProgressive);
        source.SetCodingType(2);
        copy.SetFormat(other.width, other.height, other.format, 0);
        // Bytes from 1 upward, unlike copy's zeros, so only a real copy passes.
        for (DWORD i = 0; i < source.GetImageSize(); ++i)
            source.GetData()[i] = BYTE(i + 1);
        ASSERT_TRUE(deinterlacer.Process(&source, &copy));
        EXPECT_EQ(pixels(source), pixels(copy));
        EXPECT_EQ(DWORD(kPicProgressive), copy.GetFlags());
        EXPECT_EQ(2u, copy.GetCodingType());
    }
}

} // namespace
