// The scaler's inner loops on eight and sixteen samples at a time. Products
// of a sample and a weight need 22 bits, so both loops multiply-add 16-bit
// pairs (sample, next sample) by (weight, next weight) into 32-bit sums,
// exactly as the portable loops round and shift.
#include "VDS/source/PictureScaler.h"

#include <cstring>

#include <emmintrin.h>

namespace
{

// The two neighbouring samples of a column as one 16-bit word, the left one
// in the low byte.
inline int Pair(const BYTE* row, uint32_t left)
{
    uint16_t pair;
    std::memcpy(&pair, row + left, sizeof(pair));
    return pair;
}

void InterpolateRowSse2(const BYTE* row, const uint32_t* left, const int16_t* weights, DWORD count, uint16_t* out)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(8192);
    DWORD i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const uint32_t* l = left + i;
        const __m128i pairs = _mm_setr_epi16(short(Pair(row, l[0])), short(Pair(row, l[1])), short(Pair(row, l[2])),
                                             short(Pair(row, l[3])), short(Pair(row, l[4])), short(Pair(row, l[5])),
                                             short(Pair(row, l[6])), short(Pair(row, l[7])));
        const __m128i* w = reinterpret_cast<const __m128i*>(weights + 2 * i);
        __m128i a = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), _mm_loadu_si128(w));
        __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), _mm_loadu_si128(w + 1));
        a = _mm_srai_epi32(_mm_add_epi32(a, half), 14);
        b = _mm_srai_epi32(_mm_add_epi32(b, half), 14);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
    g_portableScaleKernels.horizontal(row, left + i, weights + 2 * i, count - i, out + i);
}

// Eight output samples from the interleaved (upper, lower) pairs.
inline __m128i Blend(__m128i upper, __m128i lower, __m128i weights)
{
    const __m128i half = _mm_set1_epi32(8192);
    __m128i a = _mm_madd_epi16(_mm_unpacklo_epi16(upper, lower), weights);
    __m128i b = _mm_madd_epi16(_mm_unpackhi_epi16(upper, lower), weights);
    a = _mm_srai_epi32(_mm_add_epi32(a, half), 14);
    b = _mm_srai_epi32(_mm_add_epi32(b, half), 14);
    return _mm_packs_epi32(a, b);
}

void BlendRowsSse2(const uint16_t* upper, const uint16_t* lower, int32_t lowerWeight, DWORD count, BYTE* out)
{
    // (upper weight, lower weight) in each 32-bit lane; both fit 16 bits.
    const __m128i weights = _mm_set1_epi32(int32_t(uint32_t(lowerWeight) << 16 | uint32_t(16384 - lowerWeight)));
    DWORD i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const __m128i* u = reinterpret_cast<const __m128i*>(upper + i);
        const __m128i* l = reinterpret_cast<const __m128i*>(lower + i);
        const __m128i first = Blend(_mm_loadu_si128(u), _mm_loadu_si128(l), weights);
        const __m128i second = Blend(_mm_loadu_si128(u + 1), _mm_loadu_si128(l + 1), weights);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
    }
    g_portableScaleKernels.vertical(upper + i, lower + i, lowerWeight, count - i, out + i);
}

} // namespace

const ScaleKernels g_sse2ScaleKernels = {InterpolateRowSse2, BlendRowsSse2};
