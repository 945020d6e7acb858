/*
 * Exercises pictures and pools with GoogleTest. The picture tests cover the byte sizes, strides,
 * bit counts and plane offsets of each layout, and the bitmap header before and after a format is
 * set. They also check when SetFormat keeps storage and flags, how fields are copied, the
 * brightness spread, and the conversions that copy pixels or only pass flags on. The pool tests
 * check that each picture is handed out once and a release returns it exactly once. They also
 * check that a request blocks while the pool is empty, and that a picture outliving its pool
 * destroys itself on its last release.
 */
#include "VDS/source/VideoPicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{

TEST(VideoPicture, SizesAndPlanesOfPalFrame)
{
    CVideoPicture picture;
    picture.SetFormat(720, 576, kPicYuv420, kPicProgressive);
    ASSERT_TRUE(picture.IsValid());
    // 622080 = 720 * 576 luma bytes plus two 360 x 288 chroma planes.
    EXPECT_EQ(622080u, picture.GetImageSize());
    PicturePlanes planes;
    picture.GetPlanes(&planes);
    EXPECT_EQ(picture.GetData(), planes.pY);
    // V follows the 414720-byte Y plane, and U follows the 103680-byte V plane.
    EXPECT_EQ(414720, planes.pV - planes.pY);
    EXPECT_EQ(518400, planes.pU - planes.pY);
    EXPECT_EQ(nullptr, planes.pA);
    EXPECT_EQ(360u, planes.chromaWidth);
    EXPECT_EQ(288u, planes.chromaHeight);
    // The data is expected to start on a 256-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(picture.GetData()) % 256);

    const CPictureBitmapInfo& info = picture.GetBitmapInfo();
    EXPECT_EQ(40u, info.header.biSize);
    EXPECT_EQ(720, info.header.biWidth);
    EXPECT_EQ(576, info.header.biHeight);
    EXPECT_EQ(12, info.header.biBitCount);
    // A 4:2:0 picture stores its own format value, 8, as compression; its 12 bits per pixel are 8
    // for luma plus 4 for the quartered chroma.
    EXPECT_EQ(8u, info.header.biCompression);
    EXPECT_EQ(622080u, info.header.biSizeImage);
    EXPECT_EQ(0u, info.zero);
}

TEST(VideoPicture, BitmapHeaderIsZeroUntilAFormatIsGiven)
{
    auto expectHeader = [](const CVideoPicture& picture, std::vector<uint32_t> expected, const char* when)
    {
        const CPictureBitmapInfo& info = picture.GetBitmapInfo();
        const BITMAPINFOHEADER& h = info.header;
        const std::vector<uint32_t> fields = {uint32_t(h.biSize),
                                              uint32_t(h.biWidth),
                                              uint32_t(h.biHeight),
                                              h.biPlanes,
                                              h.biBitCount,
                                              uint32_t(h.biCompression),
                                              uint32_t(h.biSizeImage),
                                              uint32_t(h.biXPelsPerMeter),
                                              uint32_t(h.biYPelsPerMeter),
                                              uint32_t(h.biClrUsed),
                                              uint32_t(h.biClrImportant),
                                              info.zero};
        EXPECT_EQ(expected, fields) << when;
    };
    const std::vector<uint32_t> zero(12, 0);
    CVideoPicture picture;
    expectHeader(picture, zero, "new picture");
    // This matches the constructor's zero size and format, so SetFormat returns before touching
    // the header.
    picture.SetFormat(0, 0, 0, kPicProgressive);
    expectHeader(picture, zero, "after SetFormat (0, 0, 0)");
    picture.SetFormat(720, 576, kPicRgb32, kPicProgressive);
    // 1658880 = 4 * 720 * 576, and RGB gets compression 0.
    expectHeader(picture, {40, 720, 576, 1, 32, 0, 1658880, 0, 0, 0, 0, 0}, "after SetFormat (720, 576, 1)");
}

// The picture's header is the system's BITMAPINFOHEADER, which painting and
// the frame export take as it is.
static_assert(std::is_same_v<decltype(CPictureBitmapInfo::header), BITMAPINFOHEADER>,
              "a picture's bitmap header is a BITMAPINFOHEADER");

TEST(VideoPicture, TheBitmapHeaderDescribesThePixels)
{
    CVideoPicture picture;
    picture.SetFormat(8, 4, kPicRgb32, kPicProgressive);
    const BITMAPINFOHEADER& h = picture.GetBitmapInfo().header;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 8);
    EXPECT_EQ(h.biHeight, 4);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biCompression, 0u);
    // 8 * 4 pixels at 4 bytes each.
    EXPECT_EQ(h.biSizeImage, 128u);
}

TEST(VideoPicture, ImageSizeOfEveryLayout)
{
    struct Case
    {
        DWORD width, height, format, size, stride, bits;
    };
    // Each row traces ImageSize, StrideOf and BitsPerPixelOf. At a width of 721, 4:2:2 stores 721
    // luma bytes plus two 360-byte chroma rows per line. A 1 x 1 picture has 0 x 0 chroma, so only
    // its Y byte counts.
    const Case cases[] = {
        {720, 576, kPicRgb32, 1658880, 2880, 32},
        {720, 576, kPicRgb24, 1244160, 2160, 24},
        {720, 576, kPicYuyv, 829440, 1440, 16},
        {720, 576, kPicYuv420, 622080, 720, 12},
        {721, 3, kPicYuv422, (721 + 720) * 3, 721, 0},
        {10, 4, kPicYuv444, 120, 10, 0},
        {10, 4, kPicYuva444, 160, 10, 0},
        {720, 576, kPicYuva420, 1036800, 720, 0},
        // Odd sizes keep every Y and alpha byte.
        {641, 481, kPicYuv420, 641 * 481 + 2 * 320 * 240, 641, 12},
        {641, 481, kPicYuva420, 2 * 641 * 481 + 2 * 320 * 240, 641, 0},
        {1, 1, kPicYuv420, 1, 1, 12},
        {720, 576, 3, 0, 720, 0}, // unlisted
    };
    for (const Case& c : cases)
    {
        CVideoPicture picture;
        picture.SetFormat(c.width, c.height, c.format, kPicProgressive);
        EXPECT_EQ(c.size, picture.GetImageSize()) << c.width << "x" << c.height << " format " << c.format;
        EXPECT_EQ(c.stride, picture.GetStride()) << c.format;
        EXPECT_EQ(c.bits, picture.GetBitsPerPixel()) << c.format;
        // An image size of 0 means SetFormat released the storage, so validity follows the size.
        EXPECT_EQ(c.size != 0, picture.IsValid()) << c.format;
    }
}

TEST(VideoPicture, OddSizeWithAlphaFillsEveryPlaneInsideTheBuffer)
{
    // Under ASan a plane that ran past the allocation would be reported here.
    for (DWORD format : {kPicYuv420, kPicYuva420})
    {
        CVideoPicture picture;
        picture.SetFormat(641, 481, format, kPicProgressive);
        ASSERT_TRUE(picture.IsValid());
        picture.Clear();
        PicturePlanes p;
        picture.GetPlanes(&p);
        std::memset(p.pY, 1, size_t(p.width) * p.height);
        std::memset(p.pV, 2, size_t(p.chromaWidth) * p.chromaHeight);
        std::memset(p.pU, 3, size_t(p.chromaWidth) * p.chromaHeight);
        if (p.pA)
            std::memset(p.pA, 4, size_t(p.width) * p.height);
        EXPECT_EQ(format == kPicYuva420, p.pA != nullptr);
        const BYTE* end = (p.pA ? p.pA + size_t(p.width) * p.height : p.pU + size_t(p.chromaWidth) * p.chromaHeight);
        // The last plane, A or U, must end exactly at GetData() + GetImageSize(), so the planes
        // tile the image with no gap and no overrun.
        EXPECT_EQ(picture.GetData() + picture.GetImageSize(), end);
    }
}

TEST(VideoPicture, SameSizeAndFormatKeepsFlagsAndPixels)
{
    CVideoPicture picture;
    picture.SetFormat(64, 32, kPicYuv420, kPicProgressive);
    picture.GetData()[5] = 77;
    // Same size and format: SetFormat returns early, so neither the flags nor the pixel change.
    picture.SetFormat(64, 32, kPicYuv420, kPicFieldPicture);
    EXPECT_EQ(DWORD(kPicProgressive), picture.GetFlags());
    EXPECT_EQ(77, picture.GetData()[5]);

    // A smaller image reuses the storage, content and all.
    BYTE* data = picture.GetData();
    // 32 x 32 in 4:2:0 needs 1536 bytes, less than the 3072 already held for 64 x 32, so the
    // buffer stays and only the flags are replaced.
    picture.SetFormat(32, 32, kPicYuv420, kPicFieldPicture);
    EXPECT_EQ(data, picture.GetData());
    EXPECT_EQ(77, picture.GetData()[5]);
    EXPECT_EQ(DWORD(kPicFieldPicture), picture.GetFlags());
}

TEST(VideoPicture, ZeroWidthHasNoPixels)
{
    CVideoPicture picture;
    picture.SetFormat(0, 576, kPicYuv420, kPicProgressive);
    EXPECT_EQ(0u, picture.GetImageSize());
    EXPECT_FALSE(picture.IsValid());
    EXPECT_EQ(nullptr, picture.GetData());
    // Clear on a picture without storage has nothing to zero.
    picture.Clear();
    PicturePlanes planes;
    std::memset(&planes, 0x5A, sizeof(planes));
    picture.GetPlanes(&planes);
    EXPECT_EQ(0x5A5A5A5Au, planes.width); // nothing written without a buffer
}

TEST(VideoPicture, PackedFormatsHaveNoPlanes)
{
    CVideoPicture picture;
    picture.SetFormat(16, 16, kPicRgb32, kPicProgressive);
    PicturePlanes planes;
    // Filled with a pattern so that the zeroing GetPlanes does for packed layouts shows.
    std::memset(&planes, 0x5A, sizeof(planes));
    picture.GetPlanes(&planes);
    EXPECT_EQ(nullptr, planes.pY);
    EXPECT_EQ(0u, planes.width);
    EXPECT_EQ(0u, planes.chromaHeight);
}

TEST(VideoPicture, TimeStampAbove32BitsIsKept)
{
    CVideoPicture picture;
    // Three minutes of 27 MHz ticks.
    const uint64_t ticks = 27000000ull * 180;
    // 27000000 * 180 = 4860000000, above the 32-bit range.
    ASSERT_GT(ticks, 0xFFFFFFFFull);
    picture.SetTimeStamp(ticks);
    EXPECT_EQ(ticks, picture.GetTimeStamp());
}

TEST(VideoPicture, CopyFieldTakesRowsOfOneParity)
{
    CVideoPicture a, b;
    a.SetFormat(8, 8, kPicYuv420, kPicProgressive);
    b.SetFormat(8, 8, kPicYuv420, kPicProgressive);
    std::memset(a.GetData(), 9, a.GetImageSize());
    // Bottom field: the odd rows of Y and, in the 4 x 4 chroma planes, the odd chroma rows. The
    // even rows keep b's own bytes, which the test expects to read 0.
    b.CopyField(a, false);
    PicturePlanes p;
    b.GetPlanes(&p);
    for (DWORD row = 0; row < 8; ++row)
        EXPECT_EQ(row % 2 ? 9 : 0, p.pY[row * 8 + 3]) << row;
    for (DWORD row = 0; row < 4; ++row)
    {
        EXPECT_EQ(row % 2 ? 9 : 0, p.pU[row * 4]) << row;
        EXPECT_EQ(row % 2 ? 9 : 0, p.pV[row * 4 + 3]) << row;
    }
}

TEST(VideoPicture, LumaDeviation)
{
    CVideoPicture empty;
    // No format and no buffer, so the early return gives 0.
    EXPECT_EQ(0.0, empty.GetLumaDeviation());

    CVideoPicture uniform;
    uniform.SetFormat(16, 16, kPicYuv420, kPicProgressive);
    std::memset(uniform.GetData(), 120, uniform.GetImageSize());
    // With every Y byte equal, the variance is 0 or below, so the result is exactly 0.
    EXPECT_EQ(0.0, uniform.GetLumaDeviation());

    // Half the Y samples 0, half 100: S2 - S1^2/n = n * 2500.
    CVideoPicture split;
    split.SetFormat(10, 10, kPicYuv420, kPicProgressive);
    std::memset(split.GetData(), 100, 50);
    // S1 = 5000, S2 = 500000, and S2 - S1*S1/100 = 250000 = 100 * 2500; its root, 500, divided by
    // 100 samples gives 5.
    EXPECT_NEAR(std::sqrt(100.0 * 2500.0) / 100.0, split.GetLumaDeviation(), 1e-9);

    CVideoPicture rgb;
    rgb.SetFormat(2, 1, kPicRgb32, kPicProgressive);
    rgb.GetData()[2] = 200; // red of the first pixel
    double b = 0.299 * 200;
    // The first pixel's luma is b = 59.8 and the second's is 0, so S1 = b, S2 = b*b, the variance
    // is b*b/2, and its root is divided by the 2 pixels.
    EXPECT_NEAR(std::sqrt(b * b - b * b / 2) / 2, rgb.GetLumaDeviation(), 1e-9);
}

TEST(PicturePool, HandsOutEachPictureOnceAndTakesItBack)
{
    CPicturePool pool(32, 16, kPicYuv420, 3);
    CVideoPicture* pictures[3];
    for (auto& p : pictures)
    {
        p = pool.GetPicture();
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(1u, p->GetRefCount());
        EXPECT_EQ(&pool, p->GetOwner());
        EXPECT_EQ(32u, p->GetWidth());
        EXPECT_EQ(DWORD(kPicProgressive), p->GetFlags());
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_EQ(0, pool.GetFreeCount());

    // The extra reference keeps the picture out after one release; only the release that reaches 0
    // returns it.
    pictures[1]->AddRef();
    pictures[1]->Release();
    EXPECT_EQ(0, pool.GetFreeCount());
    pictures[1]->Release();
    EXPECT_EQ(1, pool.GetFreeCount());
    // A release at count 0 must not return the picture a second time.
    pictures[1]->Release();
    EXPECT_EQ(1, pool.GetFreeCount());
    EXPECT_EQ(0u, pictures[1]->GetRefCount());

    // pictures[1] is the only free picture, so it is the one handed out.
    EXPECT_EQ(pictures[1], pool.GetPicture());
    // Each of the three is at count 1 here, so all of them go back.
    for (auto& p : pictures)
        p->Release();
    EXPECT_EQ(3, pool.GetFreeCount());
}

TEST(PicturePool, FourthRequestWaitsForARelease)
{
    CPicturePool pool(16, 16, kPicYuv420, 3);
    CVideoPicture* out[3] = {pool.GetPicture(), pool.GetPicture(), pool.GetPicture()};
    std::atomic<CVideoPicture*> got{nullptr};
    kx::AutoResetEvent asking;
    // asking is set just before the call, and all three pictures are out, so the waiter can get
    // none until the release below.
    std::thread waiter(
        [&]
        {
            asking.Set();
            got = pool.GetPicture();
        });
    asking.Wait();
    // The waiter cannot have a picture: none is free until the release below.
    EXPECT_EQ(nullptr, got.load());
    out[2]->Release();
    waiter.join();
    // The released picture is the only free one, and it goes to the waiter.
    EXPECT_EQ(out[2], got.load());
    got.load()->Release();
    out[0]->Release();
    out[1]->Release();
}

TEST(PicturePool, PictureReleasedAfterItsPoolIsGone)
{
    CVideoPicture* kept;
    {
        CPicturePool pool(16, 16, kPicYuv420, 3);
        // kept holds two references; returned goes back to the free list, so the pool's destructor
        // deletes it and orphans kept.
        kept = pool.GetPicture();
        kept->AddRef();
        CVideoPicture* returned = pool.GetPicture();
        returned->Release();
    }
    // Under ASan a return into the freed pool or a leak would show here.
    EXPECT_EQ(nullptr, kept->GetOwner());
    EXPECT_EQ(16u, kept->GetWidth());
    // The first release leaves one reference; the second reaches 0 and, with no owner, deletes the
    // picture.
    kept->Release();
    kept->Release();
}

} // namespace

namespace
{

TEST(VideoPicture, UnsupportedConversionCopiesOnlyFlagsAndCodingType)
{
    CVideoPicture source, target;
    source.SetFormat(5, 4, kPicYuva444, kPicFieldPicture);
    std::memset(source.GetData(), 90, source.GetImageSize());
    source.SetCodingType(kPicCodingB);
    target.SetFormat(5, 4, kPicYuva420, kPicProgressive);
    target.Convert(source); // odd width: not converted
    // Flags and coding type are taken before the even-size check, so both arrive although no pixel
    // does.
    EXPECT_EQ(DWORD(kPicFieldPicture), target.GetFlags());
    EXPECT_EQ(DWORD(kPicCodingB), target.GetCodingType());
    EXPECT_EQ(0, target.GetData()[0]);

    CVideoPicture other;
    other.SetFormat(6, 4, kPicYuva420, kPicProgressive);
    // A different width makes Convert return before copying anything, so this target keeps its own
    // flags and coding type.
    other.Convert(source); // other size: nothing at all
    EXPECT_EQ(DWORD(kPicProgressive), other.GetFlags());
    EXPECT_EQ(DWORD(kPicCodingNone), other.GetCodingType());

    // Only 32-bit RGB and 4:2:0 copy to their own format.
    for (DWORD format : {kPicRgb32, kPicRgb24, kPicYuyv, kPicYuv420, kPicYuv422, kPicYuv444, kPicYuva444, kPicYuva420})
    {
        CVideoPicture from, to;
        from.SetFormat(4, 4, format, kPicProgressive);
        std::memset(from.GetData(), 7, from.GetImageSize());
        to.SetFormat(4, 4, format, kPicProgressive);
        to.Convert(from);
        // Checks the last byte: the same-format copy of RGB32 and 4:2:0 reaches it, while the
        // other same-format pairs fall to the default case and leave the target as it was.
        EXPECT_EQ(format == kPicRgb32 || format == kPicYuv420 ? 7 : 0, to.GetData()[from.GetImageSize() - 1]) << format;
    }
}

// A copy to the own format moves every byte, whatever part of the image
// falls outside whole blocks of 64 bytes.
TEST(VideoPicture, CopyToTheOwnFormatMovesEveryByte)
{
    // Sizes chosen around the 64-byte blocks of the copy. 24, 16 and 54 bytes are all head, and 64
    // is one block. 150 (10 x 10 in 4:2:0) is a 22-byte head and two blocks, 208 is 16 and three,
    // and 204 is 12 and three. 622080 is whole blocks only.
    const struct
    {
        DWORD width, height, format;
    } cases[] = {{4, 4, kPicYuv420},   {2, 2, kPicRgb32},  {4, 4, kPicRgb32},      {6, 6, kPicYuv420},
                 {10, 10, kPicYuv420}, {26, 2, kPicRgb32}, {720, 576, kPicYuv420}, {17, 3, kPicRgb32}};
    for (const auto& c : cases)
    {
        CVideoPicture from, to;
        from.SetFormat(c.width, c.height, c.format, kPicProgressive);
        to.SetFormat(c.width, c.height, c.format, kPicProgressive);
        for (DWORD i = 0; i < from.GetImageSize(); ++i)
            from.GetData()[i] = BYTE(i * 31 + i / 256);
        to.Convert(from);
        EXPECT_EQ(0, std::memcmp(from.GetData(), to.GetData(), from.GetImageSize()))
            << c.width << "x" << c.height << " format " << c.format;
    }
}

} // namespace
