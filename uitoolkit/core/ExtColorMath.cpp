/*
 * Converts packed RGB colours to and from hue, lightness and saturation, in 0..1 units or with the
 * hue in degrees. It moves a colour relatively by going through RgbToHls and then HlsToRgb, and
 * mixes two colours with integer weights. It also holds the banded-gradient rule and the colour
 * picker's integer conversions. The HLS conversions and both blends pass each channel through
 * ClampChannel, so out-of-range arguments saturate at 0 or 255 rather than wrap into a byte. Every
 * method is static and none keeps state.
 */
#include "uitoolkit/core/ExtColorMath.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{

// Saturates rather than wraps: 286 becomes 255, and -3 becomes 0.
BYTE ClampChannel(int v)
{
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

double AdjustComponent(double x, double d)
{
    if (d > 0.0)
        x += (1.0 - x) * d;
    else if (d < 0.0)
        x *= 1.0 + d;
    return std::clamp(x, 0.0, 1.0);
}

} // namespace

COLORREF CExtColorMath::InvertColor(COLORREF c)
{
    // RGB rebuilds the colour from three channels, so any high byte of the input is dropped.
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

void CExtColorMath::RgbToHls(COLORREF c, double* pHue, double* pSaturation, double* pLightness)
{
    // k scales a byte 0..255 into 0..1.
    const double k = 0.00392156862745098;
    const double r = GetRValue(c) * k, g = GetGValue(c) * k, b = GetBValue(c) * k;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) * 0.5;
    double h = 0.0, s = 0.0;
    // When all channels are equal the colour is grey, and hue and saturation stay 0.
    if (mx != mn)
    {
        const double delta = mx - mn;
        s = l < 0.5 ? delta / (mx + mn) : delta / (2.0 - mx - mn);
        // The raw hue is a position 0..6 chosen by the largest channel. For magenta, red is
        // largest and (0 - 1) / 1 = -1; that gives -1/6, and wrapping makes it 5/6.
        if (r == mx)
            h = (g - b) / delta;
        else if (g == mx)
            h = 2.0 + (b - r) / delta;
        else
            h = 4.0 + (r - g) / delta;
        // The division is by six, not a multiplication by its reciprocal: channel truncation in
        // HlsToRgb depends on the exact bits.
        h /= 6.0;
        if (h < 0.0)
            h += 1.0;
    }
    // A null pointer skips that output.
    if (pHue)
        *pHue = h;
    if (pSaturation)
        *pSaturation = s;
    if (pLightness)
        *pLightness = l;
}

// A hue in -1..2 wraps once into 0..1. The value rises from m1 to m2 over the first sixth, holds
// m2 until one half, falls back to m1 by two thirds, and then stays at m1.
double CExtColorMath::HueToRgbComponent(double m1, double m2, double hue)
{
    if (hue < 0.0)
        hue += 1.0;
    if (hue > 1.0)
        hue -= 1.0;
    if (6.0 * hue < 1.0)
        return m1 + (m2 - m1) * (6.0 * hue);
    if (2.0 * hue < 1.0)
        return m2;
    if (3.0 * hue < 2.0)
        return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6.0;
    return m1;
}

COLORREF CExtColorMath::HlsToRgb(double hue, double lightness, double saturation)
{
    if (saturation == 0.0)
    {
        const BYTE v = ClampChannel(static_cast<int>(lightness * 255.0));
        return RGB(v, v, v);
    }
    // m2 is the top of the ramp and m1 the bottom. With hue 0, lightness 0.5 and saturation 1, m2
    // is 1 and m1 is 0. Red samples hue 1/3 and gets m2, giving 255; green and blue get m1, giving
    // 0.
    const double m2 =
        lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
    const double m1 = 2.0 * lightness - m2;
    // The cast truncates, so a channel of 127.5 becomes 127.
    const int r = static_cast<int>(HueToRgbComponent(m1, m2, hue + 1.0 / 3.0) * 255.0);
    const int g = static_cast<int>(HueToRgbComponent(m1, m2, hue) * 255.0);
    const int b = static_cast<int>(HueToRgbComponent(m1, m2, hue - 1.0 / 3.0) * 255.0);
    return RGB(ClampChannel(r), ClampChannel(g), ClampChannel(b));
}

// This is the ramp of HueToRgbComponent in degrees and float. It returns the channel already
// scaled to 0..255 and truncated, and the hue wraps once by 360.
int CExtColorMath::HueToRgbComponentDegrees(float m1, float m2, float hueDegrees)
{
    const float kSixtieth = 1.0f / 60.0f;
    if (hueDegrees > 360.0f)
        hueDegrees -= 360.0f;
    if (hueDegrees < 0.0f)
        hueDegrees += 360.0f;
    float v;
    if (hueDegrees < 60.0f)
        v = m1 + (m2 - m1) * hueDegrees * kSixtieth;
    else if (hueDegrees < 180.0f)
        v = m2;
    else if (hueDegrees < 240.0f)
        v = m1 + (m2 - m1) * (240.0f - hueDegrees) * kSixtieth;
    else
        v = m1;
    return static_cast<int>(v * 255.0f);
}

COLORREF CExtColorMath::HlsToRgbDegrees(double hueDegrees, double lightness, double saturation)
{
    if (saturation == 0.0)
    {
        const BYTE v = ClampChannel(static_cast<int>(lightness * 255.0));
        return RGB(v, v, v);
    }
    const float m2 = static_cast<float>(lightness <= 0.5 ? lightness * (1.0 + saturation)
                                                         : lightness + saturation - lightness * saturation);
    const float m1 = static_cast<float>(2.0 * lightness) - m2;
    const float h = static_cast<float>(hueDegrees);
    // Lightness 0.75 with saturation 1 gives m2 = 1 and m1 = 0.5. At hue 120, red samples 240 and
    // gets m1, which is 127. Green gets m2, which is 255. Blue samples 0 and gets 127.
    return RGB(ClampChannel(HueToRgbComponentDegrees(m1, m2, h + 120.0f)),
               ClampChannel(HueToRgbComponentDegrees(m1, m2, h)),
               ClampChannel(HueToRgbComponentDegrees(m1, m2, h - 120.0f)));
}

COLORREF CExtColorMath::AdjustColorHls(COLORREF c, double dHue, double dLightness, double dSaturation)
{
    double h = 0.0, s = 0.0, l = 0.0;
    // RgbToHls fills hue, saturation, lightness, but HlsToRgb takes hue, lightness, saturation,
    // hence the swapped order below. With zero deltas a channel can come back one lower, because
    // HlsToRgb truncates.
    RgbToHls(c, &h, &s, &l);
    return HlsToRgb(AdjustComponent(h, dHue), AdjustComponent(l, dLightness), AdjustComponent(s, dSaturation));
}

COLORREF CExtColorMath::BlendColors(COLORREF c1, COLORREF c2, int weight)
{
    // Adding half the total rounds halves up. Weight 99 mixing 200 with 0 gives (19800 + 50) / 100
    // = 198. Weight 100 switches to thousandths, so 200 becomes (20000 + 500) / 1000 = 20.
    const int total = weight < 100 ? 100 : 1000;
    const int rounding = total / 2;
    auto mix = [&](int a, int b) { return ClampChannel((a * weight + b * (total - weight) + rounding) / total); };
    return RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)), mix(GetBValue(c1), GetBValue(c2)));
}

COLORREF CExtColorMath::AlphaBlendColors(COLORREF c1, COLORREF c2, int alpha)
{
    // There is no rounding term, so results truncate. Alpha 128 mixing 0 with 200 gives 25400 /
    // 255 = 99.
    auto mix = [&](int a, int b) { return ClampChannel((b * (255 - alpha) + a * alpha) / 255); };
    return RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)), mix(GetBValue(c1), GetBValue(c2)));
}

UINT CExtColorMath::GradientBandCount(int extent, UINT nSteps, int bitsPerPixel)
{
    // A non-positive extent has no bands. Steps are capped at one per pixel. At 8 bits or fewer,
    // bands under 4 pixels become extent / 4 bands: 40 pixels with 256 steps gives 40 / 40 = 1, so
    // 10 bands. A zero step count skips the division.
    if (extent <= 0)
        return 0;
    nSteps = std::min<UINT>(nSteps, static_cast<UINT>(extent));
    if (bitsPerPixel <= 8 && nSteps != 0 && static_cast<UINT>(extent) / nSteps < 4)
        nSteps = static_cast<UINT>(extent) / 4;
    return nSteps;
}

COLORREF CExtColorMath::GradientBandColor(COLORREF colourA, COLORREF colourB, UINT i, UINT n)
{
    // With n zero this returns colourA instead of dividing by zero.
    if (n == 0)
        return colourA;
    auto mix = [&](UINT a, UINT b) { return static_cast<BYTE>((a * (n - i) + b * i) / n); };
    return RGB(mix(GetRValue(colourA), GetRValue(colourB)), mix(GetGValue(colourA), GetGValue(colourB)),
               mix(GetBValue(colourA), GetBValue(colourB)));
}

int CExtColorMath::GradientBandEnd(int extent, UINT i, UINT n)
{
    // The last band always reaches extent; the others end at round(i * extent / n) + 1. For extent
    // 10 in 4 bands: 1, round(2.5) + 1 = 4, 5 + 1 = 6, then 10.
    if (i + 1 >= n)
        return extent;
    return MulDivRound(static_cast<int>(i), extent, static_cast<int>(n)) + 1;
}

int CExtColorMath::MulDivRound(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    // The 64-bit product cannot overflow for two ints.
    const int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    const int64_t half = std::llabs(static_cast<int64_t>(nDenominator)) / 2;
    const bool negative = (product < 0) != (nDenominator < 0);
    // The half divisor is added to the magnitude and the sign applied afterwards, so 5 / 2 gives 3
    // and -5 / 2 gives -3.
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(static_cast<int64_t>(nDenominator));
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

UINT CExtColorMath::ClampWheelScrollLines(UINT nLines)
{
    // Values 0 and 1 become 2; all others, including all bits set, pass through.
    return nLines < 2 ? 2 : nLines;
}

// The magnitude is rounded and then the sign restored, so -1.5 gives -2 and -0.4 gives 0.
int CExtColorMath::RoundToInt(float v)
{
    const float magnitude = std::fabs(v);
    int n = static_cast<int>(magnitude);
    if (magnitude - static_cast<float>(n) >= 0.5f)
        ++n;
    return v < 0.0f ? -n : n;
}

int CExtColorMath::AngleOf(int dx, int dy)
{
    // atan2 gives radians in -pi..pi; the factor converts them to degrees and the cast truncates
    // toward zero: (2, 1) is 26.57, which gives 26.
    return static_cast<int>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29577951308239);
}

int CExtColorMath::ComponentFromPosition(int p, int extent, bool bCap255)
{
    if (extent <= 0)
        return 0;
    p = std::clamp(p, 0, extent);
    // 64-bit so p * 255 cannot overflow. Position 100 of 192 gives 25500 / 192 = 132.
    const int v = static_cast<int>(static_cast<int64_t>(p) * 255 / extent);
    return bCap255 ? std::min(v, 255) : v;
}

int CExtColorMath::PositionFromComponent(int v, int extent)
{
    // Truncates: 128 of 192 is 96.38, which gives 96. Neither argument is clamped.
    return static_cast<int>(v * 0.00392156862745098 * extent);
}

double CExtColorMath::FractionOf(int p, int extent)
{
    if (extent <= 0)
        return 0.0;
    return static_cast<double>(std::clamp(p, 0, extent)) / extent;
}

int CExtColorMath::MarkerFromFraction(int extent, double fraction)
{
    // Truncates: 168 * 0.999 = 167.8, which gives 167.
    return static_cast<int>(extent * fraction);
}

int CExtColorMath::HlsToFieldValue(double x)
{
    // Adds 0.5 and truncates, so 0.5 becomes 128. The cap only matters for x above 1.
    return std::min(static_cast<int>(x * 255.0 + 0.5), 255);
}

double CExtColorMath::HlsFromFieldValue(int v)
{
    // Maps to the centre of the value's 1/255 slot; 255 would give 255.5 / 255, so it is capped at
    // 1.0.
    return std::min((v + 0.5) * 0.00392156862745098, 1.0);
}

bool CExtColorMath::ParseColorField(const char* pszText, int* pnValue)
{
    // A null text parses like an empty one, as 0.
    const char* p = pszText != nullptr ? pszText : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    int magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min(magnitude * 10 + (*p - '0'), 1000); // saturates well above 255
    // "-0" is accepted and any other negative is rejected. On false the output is left untouched.
    if (magnitude > 255 || (bNegative && magnitude != 0))
        return false;
    *pnValue = magnitude;
    return true;
}
