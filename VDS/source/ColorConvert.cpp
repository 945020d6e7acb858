#include "VDS/source/ColorConvert.h"

#include "VDS/source/CpuFeatures.h"

#include <cmath>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{

// The terms of the YUV to RGB sums, coefficient (in single precision) times
// the offset sample rounded half away from zero, packed two to an entry as
// high x 65536 + low, so that one addition forms two colour sums. The luma
// entry holds the luma term plus 384 in both halves, which keeps every sum's
// low half within 0..1023, the clamp table's range: the high half then
// reads back exactly as the sum of the high terms.
struct YuvTables
{
    int32_t luma[256];
    int32_t u[256]; // green term of U, blue term
    int32_t v[256]; // green term of V, red term
    BYTE clamp[1024];

    static int Term(float coefficient, int offset) { return int(std::round(double(coefficient) * offset)); }
    static int32_t Pack(int high, int low) { return int32_t(high * 65536 + low); }

    YuvTables()
    {
        for (int x = 0; x < 256; ++x)
        {
            const int l = Term(1.164f, x - 16) - kClipTableLow;
            luma[x] = Pack(l, l);
            u[x] = Pack(Term(-0.391f, x - 128), Term(2.018f, x - 128));
            v[x] = Pack(Term(-0.813f, x - 128), Term(1.596f, x - 128));
        }
        for (int i = 0; i < 1024; ++i)
            clamp[i] = BYTE(i < -kClipTableLow ? 0 : i > 255 - kClipTableLow ? 255 : i + kClipTableLow);
    }
};

const YuvTables s_yuv;

// Index i clamped to 0..n-1 (n > 0).
inline DWORD Edge(long long i, DWORD n)
{
    return i < 0 ? 0 : i >= (long long)n ? n - 1 : DWORD(i);
}

// The four pixel bytes of one luma sample with its chroma sums.
inline void StorePixel(BYTE* dst, BYTE y, int32_t greenBlue, int red)
{
    const int32_t luma = s_yuv.luma[y], sum = luma + greenBlue;
    dst[0] = s_yuv.clamp[sum & 0xFFFF];
    dst[1] = s_yuv.clamp[sum >> 16];
    dst[2] = s_yuv.clamp[(luma & 0xFFFF) + red];
    dst[3] = 0;
}

void PackRows(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, DWORD width, DWORD height, DWORD first)
{
    DWORD cw = width / 2;
    for (DWORD row = first; row < height; row += 2)
    {
        const BYTE* yr = y + size_t(row) * width;
        const BYTE* ur = u + size_t(row) * cw;
        const BYTE* vr = v + size_t(row) * cw;
        BYTE* d = dst + size_t(row) * width * 2;
        DWORD i = 0;
#if defined(__i386__) || defined(__x86_64__)
        // Four chroma samples and their eight luma samples at a time.
        for (; g_bMmx && i + 4 <= cw; i += 4)
        {
            int32_t u4, v4;
            std::memcpy(&u4, ur + i, 4);
            std::memcpy(&v4, vr + i, 4);
            const __m64 uv = _mm_unpacklo_pi8(_mm_cvtsi32_si64(u4), _mm_cvtsi32_si64(v4));
            const __m64 y8 = *reinterpret_cast<const UnalignedM64*>(yr + 2 * i);
            UnalignedM64* out = reinterpret_cast<UnalignedM64*>(d + 4 * i);
            out[0] = _mm_unpacklo_pi8(y8, uv);
            out[1] = _mm_unpackhi_pi8(y8, uv);
        }
#endif
        for (; i < cw; ++i)
        {
            d[4 * i] = yr[2 * i];
            d[4 * i + 1] = ur[i];
            d[4 * i + 2] = yr[2 * i + 1];
            d[4 * i + 3] = vr[i];
        }
        if (width % 2)
        {
            // The last pixel has no partner: its Y and the nearest U.
            d[2 * width - 2] = yr[width - 1];
            d[2 * width - 1] = cw ? ur[cw - 1] : 128;
        }
    }
#if defined(__i386__) || defined(__x86_64__)
    if (g_bMmx)
        _mm_empty();
#endif
}

} // namespace

void ConvertYuvRowPair(BYTE* dstA, BYTE* dstB, const BYTE* yA, const BYTE* yB, const BYTE* u, const BYTE* v,
                       DWORD chromaWidth)
{
    for (DWORD i = 0; i < chromaWidth; ++i)
    {
        const int32_t terms = s_yuv.v[v[i]];
        const int red = int16_t(uint16_t(terms));
        const int32_t greenBlue = s_yuv.u[u[i]] + (terms - red);
        StorePixel(dstA + 8 * i, yA[2 * i], greenBlue, red);
        StorePixel(dstA + 8 * i + 4, yA[2 * i + 1], greenBlue, red);
        StorePixel(dstB + 8 * i, yB[2 * i], greenBlue, red);
        StorePixel(dstB + 8 * i + 4, yB[2 * i + 1], greenBlue, red);
    }
}

YuvRowPairKernel InstalledYuvRowPairKernel()
{
    static const YuvRowPairKernel installed = g_bSse2 ? ConvertYuvRowPairSse2 : nullptr;
    return installed;
}

void ConvertYuvToRgb32(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, DWORD dstStride, DWORD chromaWidth,
                       DWORD chromaHeight, DWORD yStride, DWORD chromaStride, bool progressive, YuvRowPairKernel kernel)
{
    const DWORD lastRow = 2 * chromaHeight - 1;
    auto convert = [&](DWORD a, DWORD b, DWORD c)
    {
        BYTE* dstA = dst + size_t(lastRow - a) * dstStride;
        BYTE* dstB = dst + size_t(lastRow - b) * dstStride;
        const BYTE* yA = y + size_t(a) * yStride;
        const BYTE* yB = y + size_t(b) * yStride;
        const BYTE* uRow = u + size_t(c) * chromaStride;
        const BYTE* vRow = v + size_t(c) * chromaStride;
        const DWORD done = kernel ? kernel(dstA, dstB, yA, yB, uRow, vRow, chromaWidth) : 0;
        ConvertYuvRowPair(dstA + 8 * done, dstB + 8 * done, yA + 2 * done, yB + 2 * done, uRow + done, vRow + done,
                          chromaWidth - done);
    };
    if (progressive)
        for (DWORD i = 0; i < chromaHeight; ++i)
            convert(2 * i, 2 * i + 1, i);
    else
        for (DWORD k = 0; k < chromaHeight / 2; ++k)
        {
            convert(4 * k, 4 * k + 2, 2 * k);
            convert(4 * k + 1, 4 * k + 3, 2 * k + 1);
        }
#if defined(__i386__) || defined(__x86_64__)
    // Leave the floating-point registers usable after MMX work, and order
    // streaming stores before the picture is painted.
    if (g_bMmx)
        _mm_empty();
    if (g_bMmxExt)
        _mm_sfence();
#endif
}

void ConvertRgb32ToYuv420(const BYTE* src, BYTE* dst, DWORD width, DWORD height)
{
    DWORD cw = width / 2, ch = height / 2;
    BYTE* yPlane = dst;
    BYTE* vPlane = dst + size_t(width) * height;
    BYTE* uPlane = vPlane + size_t(cw) * ch;
    for (DWORD j = 0; j < ch; ++j)
        for (DWORD i = 0; i < cw; ++i)
        {
            int sumV = 0, sumU = 0;
            for (DWORD dy = 0; dy < 2; ++dy)
                for (DWORD dx = 0; dx < 2; ++dx)
                {
                    const size_t pixel = size_t(2 * j + dy) * width + 2 * i + dx;
                    const BYTE* p = src + pixel * 4;
                    int r = p[2], g = p[1], b = p[0];
                    yPlane[pixel] = BYTE((66 * r + 129 * g + 25 * b) / 256 + 16);
                    sumV += (112 * r - 94 * g - 18 * b) / 256;
                    sumU += (112 * b - 38 * r - 75 * g) / 256;
                }
            vPlane[size_t(j) * cw + i] = BYTE((sumV + 512) >> 2);
            uPlane[size_t(j) * cw + i] = BYTE((sumU + 512) >> 2);
        }
}

void UpsampleChromaVertical(const BYTE* src, BYTE* dst, DWORD width, DWORD height, bool progressive)
{
    DWORD cw = width / 2, n = height / 2;
    if (n == 0)
    {
        std::memset(dst, 128, size_t(cw) * height);
        return;
    }
    // Rows outside the plane repeat its first or last row.
    auto s = [&](long long row, DWORD col) { return int(src[size_t(Edge(row, n)) * cw + col]); };
    for (DWORD o = 0; o < height; ++o)
    {
        BYTE* out = dst + size_t(o) * cw;
        long long i = o / 2, k = o / 4;
        DWORD r = o % 4;
        bool first = k == 0, last = 2 * k + 2 >= n;
        for (DWORD c = 0; c < cw; ++c)
        {
            int value;
            if (progressive)
                value = o % 2 ? (3 * s(i, c) + s(i + 1, c) + 2) / 4 : (s(i - 1, c) + 3 * s(i, c) + 2) / 4;
            else if (r == 0)
                value = first ? s(0, c) : (s(2 * k - 2, c) + 7 * s(2 * k, c) + 4) / 8;
            else if (r == 1)
                value =
                    first ? (3 * s(0, c) + 5 * s(1, c) + 4) / 8 : (3 * s(2 * k - 1, c) + 5 * s(2 * k + 1, c) + 4) / 8;
            else if (r == 2)
                value = last ? s(2 * k, c) : (5 * s(2 * k, c) + 3 * s(2 * k + 2, c) + 4) / 8;
            else
                value = last ? (s(2 * k, c) + 7 * s(2 * k + 1, c) + 4) / 8
                             : (7 * s(2 * k + 1, c) + s(2 * k + 3, c) + 4) / 8;
            out[c] = BYTE(value);
        }
    }
}

void UpsampleChromaHorizontal(const BYTE* src, BYTE* dst, DWORD width, DWORD height)
{
    DWORD cw = width / 2;
    for (DWORD row = 0; row < height; ++row)
    {
        const BYTE* s = src + size_t(row) * cw;
        BYTE* d = dst + size_t(row) * width;
        DWORD i = 0;
#if defined(__i386__) || defined(__x86_64__)
        // Eight samples at a time while all eight are interpolated.
        const __m64 zero = _mm_setzero_si64(), one = _mm_set1_pi16(1);
        for (; g_bMmx && i + 16 <= cw; i += 8)
        {
            const __m64 a = *reinterpret_cast<const UnalignedM64*>(s + i);
            const __m64 b = *reinterpret_cast<const UnalignedM64*>(s + i + 1);
            const __m64 low =
                _mm_srli_pi16(_mm_add_pi16(_mm_add_pi16(_mm_unpacklo_pi8(a, zero), _mm_unpacklo_pi8(b, zero)), one), 1);
            const __m64 high =
                _mm_srli_pi16(_mm_add_pi16(_mm_add_pi16(_mm_unpackhi_pi8(a, zero), _mm_unpackhi_pi8(b, zero)), one), 1);
            const __m64 mid = _mm_packs_pu16(low, high);
            UnalignedM64* out = reinterpret_cast<UnalignedM64*>(d + 2 * i);
            out[0] = _mm_unpacklo_pi8(a, mid);
            out[1] = _mm_unpackhi_pi8(a, mid);
        }
#endif
        for (; i < cw; ++i)
        {
            d[2 * i] = s[i];
            // The last eight samples are doubled rather than interpolated.
            d[2 * i + 1] = i + 8 >= cw ? s[i] : BYTE((s[i] + s[i + 1] + 1) / 2);
        }
        if (width % 2)
            d[width - 1] = cw ? s[cw - 1] : 128;
    }
#if defined(__i386__) || defined(__x86_64__)
    if (g_bMmx)
        _mm_empty();
#endif
}

void PackYuyvEvenRows(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, DWORD width, DWORD height)
{
    PackRows(y, u, v, dst, width, height, 0);
}

void PackYuyvOddRows(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, DWORD width, DWORD height)
{
    PackRows(y, u, v, dst, width, height, 1);
}

void DecimateChromaHorizontal(const BYTE* src, BYTE* dst, DWORD width, DWORD height, DWORD mode, const BYTE* clip)
{
    DWORD cw = width / 2;
    for (DWORD row = 0; row < height; ++row)
    {
        const BYTE* p = src + size_t(row) * width;
        auto at = [&](long long x) { return int(p[Edge(x, width)]); };
        for (DWORD i = 0; i < cw; ++i)
        {
            long long x = 2 * i;
            int sum = mode == kDecimateMpeg2 ? 256 * at(x) + 159 * (at(x - 1) + at(x + 1)) -
                                                   52 * (at(x - 3) + at(x + 3)) + 22 * (at(x - 5) + at(x + 5))
                                             : 228 * (at(x) + at(x + 1)) + 70 * (at(x - 1) + at(x + 2)) -
                                                   37 * (at(x - 2) + at(x + 3)) - 21 * (at(x - 3) + at(x + 4)) +
                                                   11 * (at(x - 4) + at(x + 5)) + 5 * (at(x - 5) + at(x + 6));
            dst[size_t(row) * cw + i] = clip[(sum + 256) >> 9];
        }
    }
}

void DecimateChromaVertical(const BYTE* src, BYTE* dst, DWORD width, DWORD height, const BYTE* clip, DWORD mode)
{
    DWORD cw = width / 2, rows = height & ~DWORD(1);
    if (rows == 0)
        return;
    // The progressive form works on all rows; the interlaced one on the rows
    // of each field as if they were a picture of their own.
    const DWORD fields = mode == kDecimateProgressive ? 1 : 2;
    for (DWORD c = 0; c < cw; ++c)
        for (DWORD parity = 0; parity < fields; ++parity)
        {
            const DWORD n = (rows - parity + fields - 1) / fields;
            auto at = [&](long long i) { return int(src[(size_t(Edge(i, n)) * fields + parity) * cw + c]); };
            for (DWORD i = 0; i + 1 < n; i += 2)
            {
                int sum = 228 * (at(i) + at(i + 1)) + 70 * (at(i - 1LL) + at(i + 2)) - 37 * (at(i - 2LL) + at(i + 3)) -
                          21 * (at(i - 3LL) + at(i + 4)) + 11 * (at(i - 4LL) + at(i + 5)) +
                          5 * (at(i - 5LL) + at(i + 6));
                dst[(size_t(i / 2) * fields + parity) * cw + c] = clip[(sum + 256) >> 9];
            }
        }
}

void BlendOverlayYuv(BYTE* dst, DWORD dstWidth, DWORD dstHeight, const BYTE* overlay, const BYTE* fullAlpha,
                     const BYTE* quarterAlpha, DWORD x, DWORD y, DWORD overlayWidth, DWORD overlayHeight)
{
    // The formula takes 255 as its whole: a transparent pixel would darken
    // every sample from 129 up by one level.
    auto blend = [](BYTE d, BYTE o, BYTE a) { return a == 0 ? d : BYTE(((255 - a) * d + a * o + 128) >> 8); };
    for (DWORD r = 0; r < overlayHeight; ++r)
    {
        BYTE* d = dst + size_t(y + r) * dstWidth + x;
        const BYTE* o = overlay + size_t(r) * overlayWidth;
        const BYTE* a = fullAlpha + size_t(r) * overlayWidth;
        for (DWORD c = 0; c < overlayWidth; ++c)
            d[c] = blend(d[c], o[c], a[c]);
    }
    DWORD dcw = dstWidth / 2, dch = dstHeight / 2, ocw = overlayWidth / 2, och = overlayHeight / 2;
    BYTE* dstV = dst + size_t(dstWidth) * dstHeight;
    const BYTE* overlayV = overlay + size_t(overlayWidth) * overlayHeight;
    for (int plane = 0; plane < 2; ++plane)
    {
        BYTE* dp = dstV + size_t(plane) * dcw * dch;
        const BYTE* op = overlayV + size_t(plane) * ocw * och;
        for (DWORD r = 0; r < och; ++r)
            for (DWORD c = 0; c < ocw; ++c)
            {
                BYTE& d = dp[size_t(y / 2 + r) * dcw + x / 2 + c];
                d = blend(d, op[size_t(r) * ocw + c], quarterAlpha[size_t(r) * ocw + c]);
            }
    }
}
