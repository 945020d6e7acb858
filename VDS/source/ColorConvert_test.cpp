#include "VDS/source/ColorConvert.h"
#include "VDS/source/CpuFeatures.h"
#include "VDS/source/VideoPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// One 2 x 2 picture of a single colour through ConvertYuvToRgb32.
std::vector<BYTE> Rgb(BYTE y, BYTE u, BYTE v)
{
    BYTE yPlane[4] = {y, y, y, y};
    std::vector<BYTE> out(16);
    ConvertYuvToRgb32(yPlane, &u, &v, out.data(), 8, 1, 1, 2, 1, true);
    return std::vector<BYTE>(out.begin(), out.begin() + 4);
}

TEST(ColorConvert, YuvToRgbValues)
{
    struct Case
    {
        BYTE y, u, v;
        std::vector<BYTE> bgr0;
    };
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0, 0}},        {235, 128, 128, {255, 255, 255, 0}},
        {235, 240, 240, {255, 120, 255, 0}}, {235, 128, 3, {255, 255, 56, 0}}, // red term of V = 3 is -199
        {16, 128, 253, {0, 0, 199, 0}},                                        // and of V = 253 is 199
        {126, 128, 128, {128, 128, 128, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bgr0, Rgb(c.y, c.u, c.v)) << int(c.y) << "," << int(c.u) << "," << int(c.v);
}

// The first luma row is painted as the last row of the picture, of an odd
// height too.
TEST(ColorConvert, RowsAreStoredBottomUp)
{
    for (DWORD size : {720u * 65536 + 576u, 5u * 65536 + 3u})
    {
        const DWORD w = size >> 16, h = size & 0xFFFF;
        CVideoPicture yuv, rgb;
        yuv.SetFormat(w, h, kPicYuv420, kPicProgressive);
        rgb.SetFormat(w, h, kPicRgb32, kPicProgressive);
        PicturePlanes p;
        yuv.GetPlanes(&p);
        std::memset(p.pY, 16, size_t(w) * h);
        std::memset(p.pY, 235, w); // first luma row white
        std::memset(p.pV, 128, 2 * size_t(p.chromaWidth) * p.chromaHeight);
        rgb.Convert(yuv);
        for (DWORD row = 0; row < h; ++row)
            for (DWORD x = 0; x < w; ++x)
                ASSERT_EQ(row == h - 1 ? 255 : 0, rgb.GetData()[(size_t(row) * w + x) * 4 + 1])
                    << w << "x" << h << " row " << row << " column " << x;
    }
}

// ConvertYuvToRgb32 on its own writes 2 x chroma width by 2 x chroma height
// pixels, in field form whole groups of four rows: of a 5 x 7 luma plane
// with 2 x 3 chroma, the progressive form leaves the last column and the
// seventh row, the field form also rows 4 and 5 (chroma row 2 has no pair).
// Packed pixels take Y0, U, Y1, V from the planes on every row, however many
// chroma samples a row has beyond whole groups of four; an odd last pixel
// takes its Y and the row's last U.
TEST(ColorConvert, PackingToYuyvTakesEverySampleInOrder)
{
    for (DWORD width : {1u, 2u, 7u, 8u, 9u, 16u, 23u, 720u})
    {
        const DWORD height = 3, cw = width / 2;
        std::vector<BYTE> y(size_t(width) * height), u(size_t(cw) * height + 1), v(u.size());
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = BYTE(i * 7 + 1);
        for (size_t i = 0; i < u.size(); ++i)
        {
            u[i] = BYTE(i * 13 + 100);
            v[i] = BYTE(i * 5 + 200);
        }
        std::vector<BYTE> packed(size_t(width) * height * 2, 0xEE);
        PackYuyvEvenRows(y.data(), u.data(), v.data(), packed.data(), width, height);
        PackYuyvOddRows(y.data(), u.data(), v.data(), packed.data(), width, height);
        for (DWORD row = 0; row < height; ++row)
            for (DWORD x = 0; x < width; ++x)
            {
                const BYTE* p = &packed[(size_t(row) * width + x) * 2];
                ASSERT_EQ(y[size_t(row) * width + x], p[0]) << width << " row " << row << " pixel " << x;
                if (cw == 0)
                    continue;
                const DWORD c = x / 2 < cw ? x / 2 : cw - 1;
                const BYTE chroma = x % 2 && x / 2 < cw ? v[size_t(row) * cw + c] : u[size_t(row) * cw + c];
                ASSERT_EQ(chroma, p[1]) << width << " row " << row << " pixel " << x;
            }
    }
}

// Across, each chroma sample is followed by the rounded mean of itself and
// the next one, but for the last eight of a row, which are doubled; an odd
// last column repeats the row's last sample.
TEST(ColorConvert, HorizontalUpsamplingInterpolatesAllButTheLastEight)
{
    for (DWORD width : {1u, 2u, 16u, 17u, 31u, 32u, 33u, 48u, 50u, 720u})
    {
        const DWORD height = 2, cw = width / 2;
        std::vector<BYTE> src(size_t(cw) * height + 1);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = BYTE((i * 2654435761u) >> 13);
        std::vector<BYTE> out(size_t(width) * height, 0xEE);
        UpsampleChromaHorizontal(src.data(), out.data(), width, height);
        for (DWORD row = 0; row < height; ++row)
        {
            const BYTE* s = &src[size_t(row) * cw];
            for (DWORD x = 0; x < width; ++x)
            {
                const DWORD i = x / 2;
                int expected = 128;
                if (i >= cw)
                    expected = cw ? s[cw - 1] : 128;
                else if (x % 2 == 0 || i + 8 >= cw)
                    expected = s[i];
                else
                    expected = (s[i] + s[i + 1] + 1) / 2;
                ASSERT_EQ(expected, out[size_t(row) * width + x]) << width << " row " << row << " column " << x;
            }
        }
    }
}

TEST(ColorConvert, BlockConversionLeavesOddEdges)
{
    const DWORD w = 5, h = 7;
    BYTE y[w * h], u[2 * 3], v[2 * 3];
    std::memset(y, 235, sizeof(y));
    std::memset(u, 128, sizeof(u));
    std::memset(v, 128, sizeof(v));
    for (bool progressive : {true, false})
    {
        std::vector<BYTE> out(size_t(w) * h * 4, 0xA5);
        ConvertYuvToRgb32(y, u, v, out.data(), w * 4, 2, 3, w, 2, progressive);
        const DWORD rows = progressive ? 6 : 4;
        for (DWORD row = 0; row < h; ++row)
            for (DWORD x = 0; x < w; ++x)
            {
                // Luma row j is written to row 5 - j.
                const bool written = x < 4 && row <= 5 && 5 - row < rows;
                EXPECT_EQ(written ? 255 : 0xA5, out[(row * w + x) * 4]) << progressive << " " << row << "," << x;
            }
    }
}

TEST(ColorConvert, FieldAndProgressiveChromaRows)
{
    // Luma constant; chroma row i has U = 100 + 10 i, so the blue channel
    // tells which chroma row served a luma row.
    const DWORD w = 4, h = 12;
    BYTE y[w * h], u[2 * 6], v[2 * 6];
    std::memset(y, 126, sizeof(y));
    std::memset(v, 128, sizeof(v));
    for (int i = 0; i < 6; ++i)
        u[2 * i] = u[2 * i + 1] = BYTE(100 + 10 * i);
    const int progressive[h] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    const int field[h] = {0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5};
    for (bool prog : {true, false})
    {
        std::vector<BYTE> out(w * h * 4);
        ConvertYuvToRgb32(y, u, v, out.data(), w * 4, w / 2, h / 2, w, 2, prog);
        for (DWORD j = 0; j < h; ++j)
        {
            int row = prog ? progressive[j] : field[j];
            BYTE expected = Rgb(126, BYTE(100 + 10 * row), 128)[0];
            EXPECT_EQ(expected, out[(h - 1 - j) * w * 4]) << (prog ? "progressive" : "field") << " row " << j;
        }
    }
}

// Each SIMD loop against the table form: every pair of chroma samples with
// luma of every value, then odd and tiny sizes inside wider strides,
// progressive and field. Bytes past each row's width stay as they were.
TEST(ColorConvert, EveryKernelMatchesThePortableCode)
{
    const struct
    {
        const char* name;
        YuvRowPairKernel kernel;
    } kernels[] = {{"SSE2", ConvertYuvRowPairSse2}};
    const DWORD sizes[][2] = {{512, 512}, {1280, 720}, {721, 577}, {33, 9}, {31, 5}, {17, 3},
                              {16, 2},    {15, 4},     {47, 1},    {1, 6},  {2, 2},  {1, 1}};
    std::mt19937 random(3);
    for (const auto& size : sizes)
    {
        const DWORD w = size[0], h = size[1], cw = w / 2, ch = h / 2;
        const DWORD yStride = w + 7, chromaStride = cw + 3, dstStride = 4 * w + 12;
        std::vector<BYTE> y(size_t(yStride) * h), u(size_t(chromaStride) * ch + 1), v(u.size());
        for (BYTE& b : y)
            b = BYTE(random());
        for (DWORD row = 0; row < ch; ++row)
            for (DWORD i = 0; i < cw; ++i)
            {
                // 512 x 512: U down the rows, V across, so every pair occurs.
                const bool all = w == 512 && h == 512;
                u[row * chromaStride + i] = all ? BYTE(row) : BYTE(random());
                v[row * chromaStride + i] = all ? BYTE(i) : BYTE(random());
            }
        for (bool progressive : {true, false})
        {
            std::vector<BYTE> expected(size_t(dstStride) * h, 0xA5);
            ConvertYuvToRgb32(y.data(), u.data(), v.data(), expected.data(), dstStride, cw, ch, yStride, chromaStride,
                              progressive, nullptr);
            for (const auto& k : kernels)
            {
                std::vector<BYTE> out(expected.size(), 0xA5);
                ConvertYuvToRgb32(y.data(), u.data(), v.data(), out.data(), dstStride, cw, ch, yStride, chromaStride,
                                  progressive, k.kernel);
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_EQ(expected[i], out[i])
                        << k.name << " " << w << "x" << h << (progressive ? " progressive" : " field") << " row "
                        << i / dstStride << " byte " << i % dstStride;
            }
        }
    }
}

TEST(ColorConvert, InstallsTheSse2LoopWhereTheProcessorHasIt)
{
    EXPECT_EQ(g_bSse2 ? ConvertYuvRowPairSse2 : nullptr, InstalledYuvRowPairKernel());
}

TEST(ColorConvert, RgbToYuv)
{
    std::vector<BYTE> white(16, 255), black(16, 0), yuv(6);
    ConvertRgb32ToYuv420(white.data(), yuv.data(), 2, 2);
    EXPECT_EQ((std::vector<BYTE>{235, 235, 235, 235, 128, 128}), yuv);
    ConvertRgb32ToYuv420(black.data(), yuv.data(), 2, 2);
    EXPECT_EQ((std::vector<BYTE>{16, 16, 16, 16, 128, 128}), yuv);
}

// The YUV to RGB terms are rounded and the RGB to YUV sums truncated four
// times over, so colours drift by a few steps on a round trip: up to 5 from
// RGB (the blue term doubles a U error), up to 2 from YUV.
TEST(ColorConvert, RoundTrips)
{
    std::mt19937 random(7);
    for (DWORD size : {16u, 34u})
    {
        // RGB constant over each 2 x 2 block, so 4:2:0 loses nothing but
        // rounding.
        CVideoPicture rgb, yuv, back;
        rgb.SetFormat(size, size, kPicRgb32, kPicProgressive);
        yuv.SetFormat(size, size, kPicYuv420, kPicProgressive);
        back.SetFormat(size, size, kPicRgb32, kPicProgressive);
        BYTE* p = rgb.GetData();
        for (DWORD by = 0; by < size; by += 2)
            for (DWORD bx = 0; bx < size; bx += 2)
            {
                BYTE colour[3] = {BYTE(random()), BYTE(random()), BYTE(random())};
                for (DWORD dy = 0; dy < 2; ++dy)
                    for (DWORD dx = 0; dx < 2; ++dx)
                        std::memcpy(p + ((by + dy) * size + bx + dx) * 4, colour, 3);
            }
        yuv.Convert(rgb);
        back.Convert(yuv);
        // RGB to YUV keeps the row order; YUV to RGB stores bottom-up.
        for (DWORD j = 0; j < size; ++j)
            for (DWORD x = 0; x < size * 4; ++x)
                ASSERT_NEAR(p[j * size * 4 + x], back.GetData()[(size - 1 - j) * size * 4 + x], 5)
                    << "row " << j << " byte " << x;

        // Random 4:2:0 pictures whose colours all lie inside RGB.
        CVideoPicture source, again;
        source.SetFormat(size, size, kPicYuv420, kPicProgressive);
        again.SetFormat(size, size, kPicYuv420, kPicProgressive);
        PicturePlanes s, a;
        source.GetPlanes(&s);
        again.GetPlanes(&a);
        for (DWORD i = 0; i < size * size; ++i)
            s.pY[i] = BYTE(60 + random() % 121);
        for (DWORD i = 0; i < 2 * s.chromaWidth * s.chromaHeight; ++i)
            s.pV[i] = BYTE(104 + random() % 49);
        rgb.Convert(source);
        again.Convert(rgb);
        for (DWORD j = 0; j < size; ++j)
            for (DWORD x = 0; x < size; ++x)
                ASSERT_NEAR(s.pY[j * size + x], a.pY[(size - 1 - j) * size + x], 2) << j << "," << x;
        DWORD cw = s.chromaWidth, ch = s.chromaHeight;
        for (DWORD j = 0; j < 2 * ch; ++j)
            for (DWORD x = 0; x < cw; ++x)
            {
                DWORD flipped = j < ch ? ch - 1 - j : 3 * ch - 1 - j; // within the V or the U plane
                ASSERT_NEAR(s.pV[j * cw + x], a.pV[flipped * cw + x], 2) << j << "," << x;
            }
    }
}

TEST(ColorConvert, VerticalUpsamplingFilters)
{
    // One chroma column of four rows.
    const BYTE s[4] = {10, 50, 90, 200};
    BYTE out[8];
    UpsampleChromaVertical(s, out, 2, 8, true);
    const BYTE progressive[8] = {10,
                                 (30 + 50 + 2) / 4,
                                 (10 + 150 + 2) / 4,
                                 (150 + 90 + 2) / 4,
                                 (50 + 270 + 2) / 4,
                                 (270 + 200 + 2) / 4,
                                 (90 + 600 + 2) / 4,
                                 200};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(progressive[i], out[i]) << "progressive " << i;
    UpsampleChromaVertical(s, out, 2, 8, false);
    const BYTE field[8] = {
        10, (30 + 250 + 4) / 8, (50 + 270 + 4) / 8, (350 + 200 + 4) / 8, (10 + 630 + 4) / 8, (150 + 1000 + 4) / 8,
        90, (90 + 1400 + 4) / 8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(field[i], out[i]) << "field " << i;
}

// A clip table as pictures hold it: entries -384..639.
struct ClipTable
{
    BYTE entries[kClipTableHigh - kClipTableLow + 1];
    ClipTable()
    {
        for (int i = kClipTableLow; i <= kClipTableHigh; ++i)
            entries[i - kClipTableLow] = BYTE(std::min(std::max(i, 0), 255));
    }
    const BYTE* Zero() const { return entries - kClipTableLow; }
};

TEST(ColorConvert, HorizontalDecimationForms)
{
    // One row: 0 up to column 7, 200 from column 8.
    BYTE row[16] = {};
    std::memset(row + 8, 200, 8);
    const ClipTable clip;
    BYTE out[8];
    DecimateChromaHorizontal(row, out, 16, 1, kDecimateMpeg2, clip.Zero());
    // Column 6: (-52 x 200 + 22 x 200 + 256) >> 9 = -12, clipped to 0;
    // column 8: (385 x 200 + 256) >> 9; its taps sum to 514, so a flat 200
    // gives 201.
    EXPECT_EQ((std::vector<BYTE>{0, 0, 150, 201}), (std::vector<BYTE>{out[0], out[3], out[4], out[7]}));
    DecimateChromaHorizontal(row, out, 16, 1, kDecimateCentred, clip.Zero());
    // Column 6: (28 x 200 + 256) >> 9; column 8: (484 x 200 + 256) >> 9.
    EXPECT_EQ((std::vector<BYTE>{0, 11, 189, 200}), (std::vector<BYTE>{out[0], out[3], out[4], out[7]}));
}

TEST(ColorConvert, VerticalDecimationForms)
{
    // One column of 32 rows: the top field 100, the bottom field 200. Each
    // field alone is uniform; the progressive form mixes them away from the
    // edges, where the repeated first and last rows break the alternation.
    BYTE column[32];
    for (int i = 0; i < 32; ++i)
        column[i] = BYTE(i % 2 ? 200 : 100);
    const ClipTable clip;
    BYTE out[16];
    DecimateChromaVertical(column, out, 2, 32, clip.Zero(), kDecimateInterlaced);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 2 ? 200 : 100, out[i]) << i;
    DecimateChromaVertical(column, out, 2, 32, clip.Zero(), kDecimateProgressive);
    for (int i = 3; i < 13; ++i)
        EXPECT_EQ(150, out[i]) << i;
}

TEST(ColorConvert, OverlayAlphaExtremes)
{
    // A 2 x 2 picture and overlay: Y, V, U planes.
    BYTE picture[6] = {100, 100, 100, 100, 100, 100};
    const BYTE overlay[6] = {0, 255, 0, 255, 255, 0};
    const BYTE transparent[4] = {0, 0, 0, 0};
    BlendOverlayYuv(picture, 2, 2, overlay, transparent, transparent, 0, 0, 2, 2);
    EXPECT_EQ((std::vector<BYTE>(6, 100)), std::vector<BYTE>(picture, picture + 6));
    const BYTE opaque[4] = {255, 255, 255, 255};
    BlendOverlayYuv(picture, 2, 2, overlay, opaque, opaque, 0, 0, 2, 2);
    EXPECT_EQ((std::vector<BYTE>{0, 254, 0, 254, 254, 0}), std::vector<BYTE>(picture, picture + 6));
}

// A transparent overlay pixel leaves the picture as it was, bright samples
// included, which the blend formula alone would lower by one.
TEST(ColorConvert, TransparentOverlayKeepsBrightSamples)
{
    BYTE picture[6] = {200, 255, 129, 200, 200, 130};
    const BYTE overlay[6] = {0, 255, 0, 255, 255, 0};
    const BYTE transparent[4] = {0, 0, 0, 0};
    BlendOverlayYuv(picture, 2, 2, overlay, transparent, transparent, 0, 0, 2, 2);
    EXPECT_EQ((std::vector<BYTE>{200, 255, 129, 200, 200, 130}), std::vector<BYTE>(picture, picture + 6));
    const BYTE white[6] = {255, 255, 255, 255, 255, 255};
    const BYTE opaque[4] = {255, 255, 255, 255};
    BlendOverlayYuv(picture, 2, 2, white, opaque, opaque, 0, 0, 2, 2);
    EXPECT_EQ((std::vector<BYTE>(6, 254)), std::vector<BYTE>(picture, picture + 6));

    // A sub-picture unit's box of transparent pixels over a picture.
    CVideoPicture frame, clear;
    frame.SetFormat(64, 48, kPicYuv420, kPicProgressive);
    std::memset(frame.GetData(), 200, frame.GetImageSize());
    clear.SetFormat(16, 8, kPicYuva420, kPicProgressive);
    clear.Clear();
    frame.BlendOverlay(10, 20, clear);
    EXPECT_EQ(std::vector<BYTE>(frame.GetImageSize(), 200),
              std::vector<BYTE>(frame.GetData(), frame.GetData() + frame.GetImageSize()));
}

TEST(ColorConvert, OverlayOnAPicture)
{
    CVideoPicture picture, overlay;
    picture.SetFormat(64, 48, kPicYuv420, kPicProgressive);
    std::memset(picture.GetData(), 50, picture.GetImageSize());
    overlay.SetFormat(16, 8, kPicYuva420, kPicProgressive);
    PicturePlanes o;
    overlay.GetPlanes(&o);
    std::memset(o.pY, 200, 16 * 8);
    std::memset(o.pV, 200, 2 * 8 * 4);
    std::memset(o.pA, 255, 16 * 8);
    picture.BlendOverlay(10, 20, overlay);
    PicturePlanes p;
    picture.GetPlanes(&p);
    EXPECT_EQ(50, p.pY[20 * 64 + 9]);
    EXPECT_EQ(199, p.pY[20 * 64 + 10]);
    EXPECT_EQ(199, p.pY[27 * 64 + 25]);
    EXPECT_EQ(50, p.pY[28 * 64 + 25]);
    EXPECT_EQ(199, p.pV[10 * 32 + 5]);
    EXPECT_EQ(199, p.pU[13 * 32 + 12]);
    EXPECT_EQ(50, p.pU[14 * 32 + 12]);

    // An overlay that does not fit changes nothing.
    std::vector<BYTE> before(picture.GetData(), picture.GetData() + picture.GetImageSize());
    picture.BlendOverlay(49, 0, overlay);
    EXPECT_EQ(before, std::vector<BYTE>(picture.GetData(), picture.GetData() + picture.GetImageSize()));
}

// Every conversion pair on odd, narrow and tiny sizes: under ASan a byte read
// or written outside a plane fails here. A uniform grey comes out grey
// everywhere, in RGB too: the picture conversion completes the edges that
// the block conversion leaves. RGB to 4:2:0 works on whole 2 x 2 blocks and
// leaves the rest of a fresh picture as it was, zero.
TEST(ColorConvert, AnySizeThroughEveryConversion)
{
    const DWORD sizes[][2] = {{1, 1}, {2, 1}, {1, 2}, {3, 3}, {2, 2}, {5, 7}, {17, 2}, {2, 17}, {14, 6}, {641, 481}};
    for (const auto& size : sizes)
    {
        const DWORD w = size[0], h = size[1];
        CVideoPicture yuv;
        yuv.SetFormat(w, h, kPicYuv420, kPicProgressive);
        std::memset(yuv.GetData(), 126, yuv.GetImageSize());
        PicturePlanes p;
        yuv.GetPlanes(&p);
        if (p.pV)
            std::memset(p.pV, 128, size_t(p.chromaWidth) * p.chromaHeight * 2);
        for (DWORD flags : {DWORD(kPicProgressive), DWORD(kPicFieldPicture)})
        {
            yuv.SetFlags(flags);
            CVideoPicture rgb;
            rgb.SetFormat(w, h, kPicRgb32, kPicProgressive);
            rgb.Convert(yuv);
            for (size_t i = 0; i < size_t(w) * h; ++i)
                ASSERT_EQ(128, rgb.GetData()[4 * i + 1]) << w << "x" << h << " pixel " << i;
            CVideoPicture yuyv;
            yuyv.SetFormat(w, h, kPicYuyv, kPicProgressive);
            yuyv.Convert(yuv);
            for (size_t i = 0; i < size_t(w) * h * 2; ++i)
                ASSERT_EQ(i % 2 ? 128 : 126, yuyv.GetData()[i]) << w << "x" << h << " byte " << i;
            CVideoPicture full;
            full.SetFormat(w, h, kPicYuv444, kPicProgressive);
            full.Convert(yuv);
            for (size_t i = 0; i < size_t(w) * h * 3; ++i)
                ASSERT_EQ(i < size_t(w) * h ? 126 : 128, full.GetData()[i]) << w << "x" << h << " byte " << i;

            CVideoPicture rgb24, back;
            rgb24.SetFormat(w, h, kPicRgb24, kPicProgressive);
            rgb24.Convert(rgb);
            for (size_t i = 0; i < size_t(w) * h; ++i)
                ASSERT_EQ(0, std::memcmp(rgb24.GetData() + 3 * i, rgb.GetData() + 4 * i, 3)) << i;
            back.SetFormat(w, h, kPicYuv420, kPicProgressive);
            back.Convert(rgb);
            for (DWORD row = 0; row < h; ++row)
                for (DWORD x = 0; x < w; ++x)
                {
                    const bool block = row < 2 * (h / 2) && x < 2 * (w / 2);
                    ASSERT_NEAR(block ? 126 : 0, back.GetData()[size_t(row) * w + x], 1)
                        << w << "x" << h << " row " << row << " column " << x;
                }
        }

        CVideoPicture alpha444, alpha420;
        alpha444.SetFormat(w, h, kPicYuva444, kPicProgressive);
        std::memset(alpha444.GetData(), 90, alpha444.GetImageSize());
        alpha420.SetFormat(w, h, kPicYuva420, kPicProgressive);
        alpha420.Convert(alpha444);
        PicturePlanes a;
        alpha420.GetPlanes(&a);
        bool even = w % 2 == 0 && h % 2 == 0;
        EXPECT_EQ(even ? 90 : 0, a.pA[size_t(w) * h - 1]) << w << "x" << h;

        // The overlay at the far corner and covering the whole picture.
        CVideoPicture target;
        target.SetFormat(w + 3, h + 1, kPicYuv420, kPicProgressive);
        std::memset(alpha420.GetData(), 255, alpha420.GetImageSize());
        target.BlendOverlay(3, 1, alpha420);
        EXPECT_EQ(254, target.GetData()[size_t(w + 3) * (h + 1) - 1]) << w << "x" << h;
        target.BlendOverlay(0, 0, alpha420);
    }
}

} // namespace
