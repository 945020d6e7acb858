#include "VDS/source/PictureScaler.h"

#include <gtest/gtest.h>

#include "VDS/source/CpuFeatures.h"

#include <cstring>
#include <random>
#include <vector>

namespace
{

// Every set of inner loops, each to give the bytes of ScaleByPixel.
const struct KernelCase
{
    const char* name;
    const ScaleKernels* kernels;
} kKernelSets[] = {{"portable", &g_portableScaleKernels}, {"SSE2", &g_sse2ScaleKernels}};

// The bilinear arithmetic pixel by pixel, both interpolations made afresh
// for each output sample.
void ScaleByPixel(const BYTE* source, BYTE* target, DWORD sw, DWORD sh, DWORD ow, DWORD oh, DWORD sourceStride,
                  DWORD targetStride)
{
    const uint32_t stepX = (sw - 1) / (ow - 1), stepY = (sh - 1) / (oh - 1);
    const int32_t fracX = int32_t(uint64_t((sw - 1) % (ow - 1)) * 65536 / (ow - 1) / 4);
    const int32_t fracY = int32_t(uint64_t((sh - 1) % (oh - 1)) * 65536 / (oh - 1) / 4);
    DWORD sy = 0;
    int32_t g1 = 0;
    for (DWORD oy = 0; oy < oh; ++oy)
    {
        const BYTE* row0 = source + size_t(sy) * sourceStride;
        const BYTE* row1 = sy + 1 < sh ? row0 + sourceStride : row0;
        DWORD sx = 0;
        int32_t w1 = 0;
        for (DWORD ox = 0; ox < ow; ++ox)
        {
            const DWORD nx = sx + 1 < sw ? sx + 1 : sx;
            const int32_t h0 = (row0[sx] * (16384 - w1) + row0[nx] * w1 + 8192) >> 14;
            const int32_t h1 = (row1[sx] * (16384 - w1) + row1[nx] * w1 + 8192) >> 14;
            target[size_t(oy) * targetStride + ox] = BYTE((h0 * (16384 - g1) + h1 * g1 + 8192) >> 14);
            sx += stepX;
            w1 += fracX;
            if (w1 >= 16384)
            {
                ++sx;
                w1 -= 16384;
            }
        }
        sy += stepY;
        g1 += fracY;
        if (g1 >= 16384)
        {
            ++sy;
            g1 -= 16384;
        }
    }
}

void FillPattern(CVideoPicture& picture)
{
    BYTE* data = picture.GetData();
    for (DWORD i = 0; i < picture.GetImageSize(); ++i)
        data[i] = BYTE(i * 7 + i / 13);
}

struct GeometryCase
{
    int32_t width, height;
    bool keepAspect;
    double pictureAspect, targetAspect;
    bool setUp;
    int32_t scaledWidth, scaledHeight, top, left, right, bottom;
};

class ScalerGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(ScalerGeometry, SizesOffsetsAndBorders)
{
    const GeometryCase& c = GetParam();
    ScaleGeometry g;
    g.width = c.width;
    g.height = c.height;
    g.keepAspect = c.keepAspect;
    g.pictureAspect = c.pictureAspect;
    g.targetAspect = c.targetAspect;
    CPictureScaler scaler;
    EXPECT_EQ(c.setUp, scaler.SetGeometry(g));
    ASSERT_EQ(c.setUp, scaler.IsSetUp());
    if (!c.setUp)
        return;
    EXPECT_EQ(c.scaledWidth, scaler.GetScaledWidth());
    EXPECT_EQ(c.scaledHeight, scaler.GetScaledHeight());
    EXPECT_EQ(c.top, scaler.GetTopBorder());
    EXPECT_EQ(c.top, scaler.GetYOffset());
    EXPECT_EQ(c.left, scaler.GetLeftBorder());
    EXPECT_EQ(c.left, scaler.GetXOffset());
    EXPECT_EQ(c.right, scaler.GetRightBorder());
    EXPECT_EQ(c.bottom, scaler.GetBottomBorder());

    // Every geometry that sets up scales a picture of any size cleanly.
    for (DWORD size : {2u, 3u, 7u, 720u})
    {
        CVideoPicture source, target;
        source.SetFormat(size, size + 1, kPicYuv420, 0);
        FillPattern(source);
        target.SetFormat(DWORD(c.width), DWORD(c.height), kPicYuv420, 0);
        EXPECT_TRUE(scaler.Scale(source, target));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScalerGeometry,
                         ::testing::Values(GeometryCase{640, 480, false, 0.5625, 1.0, true, 640, 480, 0, 0, 0, 0},
                                           GeometryCase{640, 480, true, 0.5625, 0.75, true, 640, 360, 60, 0, 0, 60},
                                           // 361.5 rows made 360, the offset 61 made 60, the odd row below
                                           GeometryCase{640, 482, true, 0.5625, 0.75, true, 640, 360, 60, 0, 0, 62},
                                           // wider target than picture: columns of border
                                           GeometryCase{640, 480, true, 0.75, 0.5625, true, 480, 480, 0, 80, 80, 0},
                                           // out-of-range aspects become 0.75 each
                                           GeometryCase{160, 120, true, 0.0, 2.0, true, 160, 120, 0, 0, 0, 0},
                                           // results below 4 stay 4
                                           GeometryCase{640, 4, true, 0.01, 1.0, true, 640, 4, 0, 0, 0, 0},
                                           GeometryCase{4, 480, true, 1.0, 0.001, true, 4, 480, 0, 0, 0, 0},
                                           GeometryCase{1000, 4, true, 1.0, 0.002, true, 4, 4, 0, 498, 498, 0},
                                           GeometryCase{3, 480, false, 0.75, 1.0, false, 0, 0, 0, 0, 0, 0},
                                           GeometryCase{640, 3, true, 0.75, 0.75, false, 0, 0, 0, 0, 0, 0}));

TEST(PictureScaler, OwnSizeIsExact)
{
    for (DWORD w : {720u, 9u})
    {
        CVideoPicture source, target;
        source.SetFormat(w, 6, kPicYuv420, 0);
        FillPattern(source);
        target.SetFormat(w, 6, kPicYuv420, 0);
        CPictureScaler scaler;
        ScaleGeometry g;
        g.width = int32_t(w);
        g.height = 6;
        ASSERT_TRUE(scaler.SetGeometry(g));
        ASSERT_TRUE(scaler.Scale(source, target));
        EXPECT_EQ(0, std::memcmp(source.GetData(), target.GetData(), source.GetImageSize()));
    }
}

TEST(PictureScaler, InterpolatesBetweenSamplesAndKeepsTheEnds)
{
    // A 3-sample ramp 0, 100, 200 to 5 samples lands halfway between samples.
    const BYTE source[6] = {0, 100, 200, 0, 100, 200};
    BYTE target[10] = {};
    CPictureScaler::ScalePlane(source, target, 3, 2, 5, 2, 3, 5);
    const BYTE expected[5] = {0, 50, 100, 150, 200};
    EXPECT_EQ(0, std::memcmp(expected, target, 5));
    EXPECT_EQ(0, std::memcmp(expected, target + 5, 5));

    // Down from 5 to 3 samples picks samples 0, 2 and 4.
    const BYTE wide[10] = {10, 20, 30, 40, 50, 10, 20, 30, 40, 50};
    BYTE narrow[6] = {};
    CPictureScaler::ScalePlane(wide, narrow, 5, 2, 3, 2, 5, 3);
    EXPECT_EQ(10, narrow[0]);
    EXPECT_EQ(30, narrow[1]);
    EXPECT_EQ(50, narrow[2]);
}

// Odd, narrow and tiny planes up and down, inside wider strides: each set of
// loops gives the bytes of the pixel-by-pixel arithmetic and writes nothing
// right of the scaled width.
TEST(PictureScaler, EveryKernelSetMatchesThePixelArithmetic)
{
    const DWORD sizes[][4] = {{720, 576, 1280, 720}, {360, 288, 640, 360}, {720, 576, 160, 120}, {3, 2, 5, 2},
                              {1, 1, 7, 3},          {1, 5, 9, 2},         {2, 1, 17, 5},        {17, 9, 2, 2},
                              {5, 7, 33, 31},        {35, 3, 34, 3},       {99, 61, 97, 63},     {8, 8, 8, 8},
                              {359, 287, 641, 359}};
    std::mt19937 random(11);
    for (const auto& size : sizes)
    {
        const DWORD sw = size[0], sh = size[1], ow = size[2], oh = size[3];
        const DWORD sourceStride = sw + 3, targetStride = ow + 5;
        std::vector<BYTE> source(size_t(sourceStride) * sh);
        for (BYTE& b : source)
            b = BYTE(random());
        std::vector<BYTE> expected(size_t(targetStride) * oh, 0xA5);
        ScaleByPixel(source.data(), expected.data(), sw, sh, ow, oh, sourceStride, targetStride);
        for (const KernelCase& k : kKernelSets)
        {
            std::vector<BYTE> target(expected.size(), 0xA5);
            CPictureScaler::ScalePlane(source.data(), target.data(), sw, sh, ow, oh, sourceStride, targetStride,
                                       *k.kernels);
            for (size_t i = 0; i < target.size(); ++i)
                ASSERT_EQ(expected[i], target[i]) << k.name << " " << sw << "x" << sh << " to " << ow << "x" << oh
                                                  << ": row " << i / targetStride << " column " << i % targetStride;
        }
    }
}

// Whole pictures into targets with borders on either side, of odd sizes:
// the three planes land at their offsets with the bytes of the arithmetic and
// the borders are black.
TEST(PictureScaler, EveryKernelSetScalesPicturesInsideBorders)
{
    struct Case
    {
        DWORD sourceWidth, sourceHeight;
        int32_t width, height;
        double pictureAspect, targetAspect;
    } cases[] = {
        {720, 576, 1280, 720, 0.75, 0.5625}, {720, 576, 640, 482, 0.5625, 0.75}, {720, 480, 642, 480, 0.75, 0.5625},
        {353, 241, 161, 123, 0.75, 1.0},     {7, 5, 99, 37, 0.75, 0.5},          {2, 2, 30, 10, 1.0, 0.25},
    };
    std::mt19937 random(5);
    for (const Case& c : cases)
    {
        CVideoPicture source, expected;
        source.SetFormat(c.sourceWidth, c.sourceHeight, kPicYuv420, 0);
        for (DWORD i = 0; i < source.GetImageSize(); ++i)
            source.GetData()[i] = BYTE(random());
        CPictureScaler scaler;
        ScaleGeometry g;
        g.width = c.width;
        g.height = c.height;
        g.keepAspect = 1;
        g.pictureAspect = c.pictureAspect;
        g.targetAspect = c.targetAspect;
        ASSERT_TRUE(scaler.SetGeometry(g));
        ASSERT_GT(scaler.GetTopBorder() + scaler.GetLeftBorder(), 0) << c.width << "x" << c.height;

        expected.SetFormat(DWORD(c.width), DWORD(c.height), kPicYuv420, 0);
        PicturePlanes s, e;
        source.GetPlanes(&s);
        expected.GetPlanes(&e);
        const DWORD x = DWORD(scaler.GetXOffset()), y = DWORD(scaler.GetYOffset());
        const DWORD ow = DWORD(scaler.GetScaledWidth()), oh = DWORD(scaler.GetScaledHeight());
        ScaleByPixel(s.pY, e.pY + y * e.width + x, s.width, s.height, ow, oh, s.width, e.width);
        for (int plane = 0; plane < 2; ++plane)
            ScaleByPixel(plane ? s.pU : s.pV, (plane ? e.pU : e.pV) + y / 2 * e.chromaWidth + x / 2, s.chromaWidth,
                         s.chromaHeight, ow / 2, oh / 2, s.chromaWidth, e.chromaWidth);
        CBorderFill(scaler.GetTopBorder(), scaler.GetLeftBorder(), scaler.GetRightBorder(), scaler.GetBottomBorder())
            .Apply(expected);
        EXPECT_EQ(0, e.pY[0]);
        EXPECT_EQ(128, e.pV[0]);

        for (const KernelCase& k : kKernelSets)
        {
            CVideoPicture target;
            target.SetFormat(DWORD(c.width), DWORD(c.height), kPicYuv420, 0);
            std::memset(target.GetData(), 0xA5, target.GetImageSize());
            ASSERT_TRUE(scaler.Scale(source, target, *k.kernels));
            for (DWORD i = 0; i < target.GetImageSize(); ++i)
                ASSERT_EQ(expected.GetData()[i], target.GetData()[i])
                    << k.name << " " << c.width << "x" << c.height << " byte " << i;
        }
    }
}

TEST(PictureScaler, InstallsTheSse2LoopsWhereTheProcessorHasThem)
{
    EXPECT_EQ(g_bSse2 ? &g_sse2ScaleKernels : &g_portableScaleKernels, &InstalledScaleKernels());
}

TEST(PictureScaler, KeepAspectFillsBlackBorders)
{
    CVideoPicture source, target;
    source.SetFormat(720, 576, kPicYuv420, 0);
    std::memset(source.GetData(), 200, source.GetImageSize());
    target.SetFormat(640, 480, kPicYuv420, 0);
    std::memset(target.GetData(), 77, target.GetImageSize());
    CPictureScaler scaler;
    ScaleGeometry g;
    g.width = 640;
    g.height = 480;
    g.keepAspect = 1;
    g.pictureAspect = 0.5625;
    g.targetAspect = 0.75;
    ASSERT_TRUE(scaler.SetGeometry(g));
    ASSERT_TRUE(scaler.Scale(source, target));
    PicturePlanes p;
    target.GetPlanes(&p);
    EXPECT_EQ(0, p.pY[0]);
    EXPECT_EQ(0, p.pY[59 * 640 + 639]);
    EXPECT_EQ(200, p.pY[60 * 640]);
    EXPECT_EQ(200, p.pY[419 * 640 + 639]);
    EXPECT_EQ(0, p.pY[420 * 640]);
    EXPECT_EQ(0, p.pY[479 * 640 + 639]);
    EXPECT_EQ(128, p.pV[29 * 320]);
    EXPECT_EQ(200, p.pV[30 * 320]);
    EXPECT_EQ(200, p.pU[209 * 320 + 319]);
    EXPECT_EQ(128, p.pU[210 * 320]);
}

TEST(PictureScaler, RefusesMismatchedPicturesWithoutWriting)
{
    CPictureScaler scaler;
    ScaleGeometry g;
    g.width = 160;
    g.height = 120;
    ASSERT_TRUE(scaler.SetGeometry(g));
    CVideoPicture yuv, rgb, tiny, wrongSize, target;
    yuv.SetFormat(720, 576, kPicYuv420, 0);
    rgb.SetFormat(720, 576, kPicRgb32, 0);
    tiny.SetFormat(1, 5, kPicYuv420, 0);
    wrongSize.SetFormat(162, 120, kPicYuv420, 0);
    target.SetFormat(160, 120, kPicYuv420, 0);
    std::memset(target.GetData(), 33, target.GetImageSize());
    std::memset(wrongSize.GetData(), 33, wrongSize.GetImageSize());

    EXPECT_FALSE(scaler.Scale(rgb, target));
    EXPECT_FALSE(scaler.Scale(tiny, target));
    EXPECT_FALSE(scaler.Scale(yuv, wrongSize));
    EXPECT_FALSE(scaler.Scale(yuv, rgb));
    EXPECT_FALSE(CPictureScaler().Scale(yuv, target));
    for (DWORD i = 0; i < target.GetImageSize(); ++i)
        ASSERT_EQ(33, target.GetData()[i]);
    EXPECT_EQ(33, wrongSize.GetData()[0]);
}

} // namespace
