#include "VDS/source/PictureScaler.h"

#include "VDS/source/CpuFeatures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

const int32_t kWeightOne = 16384;

// Keep-aspect sizes never go below 4 so that the halved chroma planes still
// have the two samples per direction that the interpolation needs.
int32_t EvenAtLeast4(int32_t size)
{
    size &= ~1;
    return std::max<int32_t>(size, 4);
}

void FillPlane(BYTE* plane, DWORD width, DWORD height, DWORD top, DWORD left, DWORD right, DWORD bottom, BYTE value)
{
    top = std::min(top, height);
    bottom = std::min(bottom, height - top);
    left = std::min(left, width);
    right = std::min(right, width - left);
    std::memset(plane, value, size_t(top) * width);
    std::memset(plane + size_t(height - bottom) * width, value, size_t(bottom) * width);
    for (DWORD row = 0; row < height; ++row)
    {
        BYTE* line = plane + size_t(row) * width;
        std::memset(line, value, left);
        std::memset(line + width - right, value, right);
    }
}

// Integer part and fraction (in 1/16,384) of the step that spreads out - 1
// output intervals over in - 1 source intervals.
void StepOf(DWORD in, DWORD out, DWORD* whole, int32_t* fraction)
{
    *whole = (in - 1) / (out - 1);
    *fraction = int32_t(uint64_t((in - 1) % (out - 1)) * 65536 / (out - 1) / 4);
}

// One step along a source direction of n samples: the weight of the next
// sample grows by the fraction; at a whole sample the position moves on.
void Advance(DWORD* position, int32_t* weight, DWORD whole, int32_t fraction, DWORD n)
{
    *position += whole;
    *weight += fraction;
    if (*weight >= kWeightOne)
    {
        ++*position;
        *weight -= kWeightOne;
    }
    *position = std::min(*position, n - 1);
}

void InterpolateRow(const BYTE* row, const uint32_t* left, const int16_t* weights, DWORD count, uint16_t* out)
{
    for (DWORD i = 0; i < count; ++i)
    {
        const BYTE* pair = row + left[i];
        out[i] = uint16_t((pair[0] * weights[2 * i] + pair[1] * weights[2 * i + 1] + 8192) >> 14);
    }
}

void BlendRows(const uint16_t* upper, const uint16_t* lower, int32_t lowerWeight, DWORD count, BYTE* out)
{
    const int32_t upperWeight = kWeightOne - lowerWeight;
    for (DWORD i = 0; i < count; ++i)
        out[i] = BYTE((upper[i] * upperWeight + lower[i] * lowerWeight + 8192) >> 14);
}

} // namespace

CBorderFill::CBorderFill(int32_t top, int32_t left, int32_t right, int32_t bottom)
    : m_bValid(true), m_nTop(top), m_nLeft(left), m_nRight(right), m_nBottom(bottom)
{
}

void CBorderFill::Apply(CVideoPicture& picture) const
{
    if (!m_bValid || picture.GetFormat() != kPicYuv420 || !picture.IsValid())
        return;
    PicturePlanes p;
    picture.GetPlanes(&p);
    FillPlane(p.pY, p.width, p.height, m_nTop, m_nLeft, m_nRight, m_nBottom, 0);
    FillPlane(p.pV, p.chromaWidth, p.chromaHeight, m_nTop / 2, m_nLeft / 2, m_nRight / 2, m_nBottom / 2, 128);
    FillPlane(p.pU, p.chromaWidth, p.chromaHeight, m_nTop / 2, m_nLeft / 2, m_nRight / 2, m_nBottom / 2, 128);
}

CPictureScaler::CPictureScaler()
    : m_bSetUp(false), m_nScaledWidth(0), m_nScaledHeight(0), m_nXOffset(0), m_nYOffset(0), m_nBorders{0, 0, 0, 0}
{
}

bool CPictureScaler::SetGeometry(const ScaleGeometry& geometry)
{
    m_bSetUp = false;
    m_pBorderFill.reset();
    if (geometry.width < 4 || geometry.height < 4)
        return false;
    m_geometry = geometry;
    const int32_t w = geometry.width, h = geometry.height;
    std::fill(std::begin(m_nBorders), std::end(m_nBorders), 0);
    m_nXOffset = m_nYOffset = 0;
    m_nScaledWidth = w;
    m_nScaledHeight = h;
    if (geometry.keepAspect & 0xFF)
    {
        double& a = m_geometry.pictureAspect;
        double& b = m_geometry.targetAspect;
        if (a > 1.0 || a <= 0.0)
            a = 0.75;
        if (b > 1.0 || b <= 0.0)
            b = 0.75;
        if (a > b)
        {
            m_nScaledWidth = EvenAtLeast4(int32_t(w * b / a));
            m_nXOffset = (w - m_nScaledWidth) / 2;
        }
        else
        {
            m_nScaledHeight = EvenAtLeast4(int32_t(h * a / b));
            m_nYOffset = (h - m_nScaledHeight) / 2;
        }
        m_nXOffset &= ~1;
        m_nYOffset &= ~1;
        m_nBorders[0] = m_nYOffset;
        m_nBorders[3] = h - m_nScaledHeight - m_nYOffset;
        m_nBorders[1] = m_nXOffset;
        m_nBorders[2] = w - m_nXOffset - m_nScaledWidth;
        m_pBorderFill.reset(new CBorderFill(m_nBorders[0], m_nBorders[1], m_nBorders[2], m_nBorders[3]));
    }
    m_bSetUp = true;
    return true;
}

bool CPictureScaler::Scale(const CVideoPicture& source, CVideoPicture& target, const ScaleKernels& kernels) const
{
    if (!m_bSetUp || source.GetFormat() != kPicYuv420 || target.GetFormat() != kPicYuv420 || !source.IsValid() ||
        !target.IsValid() || source.GetWidth() < 2 || source.GetHeight() < 2 ||
        target.GetWidth() != DWORD(m_geometry.width) || target.GetHeight() != DWORD(m_geometry.height))
        return false;
    ScalePlanes(source.GetData(), target.GetData(), source.GetWidth(), source.GetHeight(), target.GetWidth(),
                target.GetHeight(), DWORD(m_nXOffset), DWORD(m_nYOffset), DWORD(m_nScaledWidth), DWORD(m_nScaledHeight),
                kernels);
    if (m_pBorderFill)
        m_pBorderFill->Apply(target);
    return true;
}

void CPictureScaler::ScalePlanes(const BYTE* source, BYTE* target, DWORD sw, DWORD sh, DWORD tw, DWORD th, DWORD x,
                                 DWORD y, DWORD ow, DWORD oh, const ScaleKernels& kernels)
{
    ScalePlane(source, target + size_t(y) * tw + x, sw, sh, ow, oh, sw, tw, kernels);
    const BYTE* sourceChroma = source + size_t(sw) * sh;
    BYTE* targetChroma = target + size_t(tw) * th;
    const size_t sourcePlane = size_t(sw / 2) * (sh / 2), targetPlane = size_t(tw / 2) * (th / 2);
    const size_t start = size_t(y / 2) * (tw / 2) + x / 2;
    for (int plane = 0; plane < 2; ++plane)
        ScalePlane(sourceChroma + plane * sourcePlane, targetChroma + plane * targetPlane + start, sw / 2, sh / 2,
                   ow / 2, oh / 2, sw / 2, tw / 2, kernels);
}

void CPictureScaler::ScalePlane(const BYTE* source, BYTE* target, DWORD sw, DWORD sh, DWORD ow, DWORD oh,
                                DWORD sourceStride, DWORD targetStride, const ScaleKernels& kernels)
{
    if (sw == 0 || sh == 0 || ow < 2 || oh < 2)
        return;
    DWORD stepX, stepY;
    int32_t fracX, fracY;
    StepOf(sw, ow, &stepX, &fracX);
    StepOf(sh, oh, &stepY, &fracY);

    // Where each output column samples a source row, the same for every row.
    // The last column never lies beyond the last source sample; it takes
    // that sample whole as the right one of the last pair, so that no
    // sample right of a row is read.
    std::vector<uint32_t> left(ow);
    std::vector<int16_t> weights(2 * size_t(ow));
    DWORD sx = 0;
    int32_t w1 = 0; // weight of the column to the right
    for (DWORD ox = 0; ox < ow; ++ox)
    {
        const bool last = sx + 1 >= sw;
        left[ox] = last ? sw - 2 : sx;
        weights[2 * ox] = int16_t(last ? 0 : kWeightOne - w1);
        weights[2 * ox + 1] = int16_t(last ? kWeightOne : w1);
        Advance(&sx, &w1, stepX, fracX, sw);
    }

    // The interpolated source rows that the current output row lies between;
    // rows move on from output row to output row, so each is made once.
    std::vector<uint16_t> cache(2 * size_t(ow));
    uint16_t* const slots[2] = {cache.data(), cache.data() + ow};
    int64_t cached[2] = {-1, -1};
    auto row = [&](DWORD sourceRow, const uint16_t* keep) -> const uint16_t*
    {
        for (int slot = 0; slot < 2; ++slot)
            if (cached[slot] == sourceRow)
                return slots[slot];
        // Replace the older row, unless the other one is still needed.
        int slot = cached[0] < cached[1] ? 0 : 1;
        if (slots[slot] == keep)
            slot ^= 1;
        const BYTE* samples = source + size_t(sourceRow) * sourceStride;
        if (sw == 1)
            std::fill(slots[slot], slots[slot] + ow, samples[0]);
        else
            kernels.horizontal(samples, left.data(), weights.data(), ow, slots[slot]);
        cached[slot] = sourceRow;
        return slots[slot];
    };

    DWORD sy = 0;
    int32_t g1 = 0; // weight of the row below
    for (DWORD oy = 0; oy < oh; ++oy)
    {
        // The row below the last row only ever comes with weight 0.
        const uint16_t* upper = row(sy, nullptr);
        const uint16_t* lower = (g1 != 0 && sy + 1 < sh) ? row(sy + 1, upper) : upper;
        kernels.vertical(upper, lower, g1, ow, target + size_t(oy) * targetStride);
        Advance(&sy, &g1, stepY, fracY, sh);
    }
}

const ScaleKernels g_portableScaleKernels = {InterpolateRow, BlendRows};

const ScaleKernels& InstalledScaleKernels()
{
    static const ScaleKernels& installed = g_bSse2 ? g_sse2ScaleKernels : g_portableScaleKernels;
    return installed;
}
