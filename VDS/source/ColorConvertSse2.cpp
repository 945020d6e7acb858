// The conversion to 32-bit RGB on sixteen pixels at a time. Each term of the
// conversion tables, round(coefficient x offset sample), is formed here by a
// 16-bit multiply: with the offset sample scaled by 2^p, the high half of its
// product with K = round(coefficient x 2^(16 + q - p)), plus 2^(q - 1) and
// shifted right by q, rounds to exactly the table's value for every sample
// (the tests compare all of them). The sums saturate to 0..255 as the
// table's clamp does.
#include "VDS/source/ColorConvert.h"

#include <emmintrin.h>

namespace
{

// Luma: (Y - 16) x 2^7.  Chroma: (C - 128) x 2^8.
constexpr short kLuma = 19071;    // 1.164 x 2^14, q = 5
constexpr short kBlueU = 16531;   // 2.018 x 2^13, q = 5
constexpr short kRedV = 13074;    // 1.596 x 2^13, q = 5
constexpr short kGreenU = -12812; // -0.391 x 2^15, q = 7
constexpr short kGreenV = -26640; // -0.813 x 2^15, q = 7

template <int q>
inline __m128i Term(__m128i scaled, short k)
{
    __m128i product = _mm_mulhi_epi16(scaled, _mm_set1_epi16(k));
    return _mm_srai_epi16(_mm_add_epi16(product, _mm_set1_epi16(1 << (q - 1))), q);
}

// The colour terms of one chroma sample, for each of its two pixels.
struct ChromaTerms
{
    __m128i blue[2], green[2], red[2];
};

// Sixteen pixels of one luma row with their eight chroma samples' terms.
inline void StorePixels(BYTE* dst, const BYTE* y, const ChromaTerms& c)
{
    const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi16(16 << 7);
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    __m128i blue[2], green[2], red[2];
    for (int half = 0; half < 2; ++half)
    {
        __m128i luma = half ? _mm_unpackhi_epi8(samples, zero) : _mm_unpacklo_epi8(samples, zero);
        luma = Term<5>(_mm_sub_epi16(_mm_slli_epi16(luma, 7), offset), kLuma);
        blue[half] = _mm_add_epi16(luma, c.blue[half]);
        green[half] = _mm_add_epi16(luma, c.green[half]);
        red[half] = _mm_add_epi16(luma, c.red[half]);
    }
    const __m128i b = _mm_packus_epi16(blue[0], blue[1]);
    const __m128i g = _mm_packus_epi16(green[0], green[1]);
    const __m128i r = _mm_packus_epi16(red[0], red[1]);
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i r0Low = _mm_unpacklo_epi8(r, zero), r0High = _mm_unpackhi_epi8(r, zero);
    __m128i* out = reinterpret_cast<__m128i*>(dst);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLow, r0Low));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, r0Low));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, r0High));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, r0High));
}

} // namespace

DWORD ConvertYuvRowPairSse2(BYTE* dstA, BYTE* dstB, const BYTE* yA, const BYTE* yB, const BYTE* u, const BYTE* v,
                            DWORD chromaWidth)
{
    const __m128i zero = _mm_setzero_si128(), sign = _mm_set1_epi8(char(0x80));
    DWORD x = 0;
    for (; x + 16 <= 2 * chromaWidth; x += 16)
    {
        // (C - 128) x 2^8: the sample with its top bit flipped, as a high byte.
        const __m128i uScaled =
            _mm_unpacklo_epi8(zero, _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2)), sign));
        const __m128i vScaled =
            _mm_unpacklo_epi8(zero, _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2)), sign));
        const __m128i blue = Term<5>(uScaled, kBlueU);
        const __m128i green = _mm_add_epi16(Term<7>(uScaled, kGreenU), Term<7>(vScaled, kGreenV));
        const __m128i red = Term<5>(vScaled, kRedV);
        const ChromaTerms c = {{_mm_unpacklo_epi16(blue, blue), _mm_unpackhi_epi16(blue, blue)},
                               {_mm_unpacklo_epi16(green, green), _mm_unpackhi_epi16(green, green)},
                               {_mm_unpacklo_epi16(red, red), _mm_unpackhi_epi16(red, red)}};
        StorePixels(dstA + 4 * x, yA + x, c);
        StorePixels(dstB + 4 * x, yB + x, c);
    }
    return x / 2;
}
