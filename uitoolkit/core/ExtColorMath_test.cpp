// Colour arithmetic: conversions, blends, the gradient band rule and the
// wheel-lines bound.
#include "uitoolkit/core/ExtColorMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Each row gives a colour and its expected hue, saturation and lightness. Grey 128 has lightness
// 128/255 with no hue or saturation. The reverse conversions follow the loop.
TEST(ExtColorMath, HlsConversionsTable)
{
    struct Case
    {
        COLORREF c;
        double h, s, l;
    } cases[] = {
        {RGB(255, 0, 0), 0.0, 1.0, 0.5},
        {RGB(0, 255, 0), 1.0 / 3.0, 1.0, 0.5},
        {RGB(0, 0, 255), 2.0 / 3.0, 1.0, 0.5},
        {RGB(255, 0, 255), 5.0 / 6.0, 1.0, 0.5}, // negative raw hue wraps
        {RGB(128, 128, 128), 0.0, 0.0, 128.0 / 255.0},
        {RGB(0, 0, 0), 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        // Seeded with -1 so that a missing write fails.
        double h = -1, s = -1, l = -1;
        CExtColorMath::RgbToHls(c.c, &h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-9) << std::hex << c.c;
        EXPECT_NEAR(s, c.s, 1e-9) << std::hex << c.c;
        EXPECT_NEAR(l, c.l, 1e-9) << std::hex << c.c;
    }
    EXPECT_EQ(CExtColorMath::HlsToRgb(0, 0.5, 1), RGB(255, 0, 0));
    // Saturation 0 is grey: 0.25 * 255 = 63.75, truncated to 63.
    EXPECT_EQ(CExtColorMath::HlsToRgb(0.5, 0.25, 0), RGB(63, 63, 63));
    EXPECT_EQ(CExtColorMath::HlsToRgbDegrees(0, 0.5, 1), RGB(255, 0, 0));
    EXPECT_EQ(CExtColorMath::HlsToRgbDegrees(240, 0.5, 1), RGB(0, 0, 255));
    EXPECT_EQ(CExtColorMath::HlsToRgbDegrees(120, 0.75, 1), RGB(127, 255, 127));
    // The high byte is set on the input and must not survive the inversion.
    EXPECT_EQ(CExtColorMath::InvertColor(RGB(1, 2, 3) | 0xFF000000), RGB(254, 253, 252));
}

TEST(ExtColorMath, AdjustColorHlsRoundTripsAndMoves)
{
    for (COLORREF c : {RGB(212, 208, 200), RGB(10, 36, 106), RGB(255, 255, 255), RGB(0, 0, 0)})
    {
        const COLORREF back = CExtColorMath::AdjustColorHls(c, 0, 0, 0);
        for (int shift : {0, 8, 16})
        {
            // Shifts 0, 8 and 16 select red, green and blue.
            const int a = (c >> shift) & 0xFF, b = (back >> shift) & 0xFF;
            // A round trip may lose one per channel through truncation, but never gain.
            EXPECT_TRUE(a == b || a == b + 1) << std::hex << c << " " << back;
        }
    }
    // keep 40 % of the lightness: red at 0.5 becomes lightness 0.2
    double h, s, l;
    CExtColorMath::RgbToHls(CExtColorMath::AdjustColorHls(RGB(255, 0, 0), 0, -0.6, 0.5), &h, &s, &l);
    // The tolerance covers the byte truncation before the colour is read back. Saturation +0.5
    // from 1 stays 1, since (1 - 1) * 0.5 is 0.
    EXPECT_NEAR(l, 0.2, 0.005);
    EXPECT_NEAR(s, 1.0, 1e-9);
}

// The hue is divided by six, not multiplied by its rounded reciprocal: the
// last bit decides which way HlsToRgb truncates a channel.
TEST(ExtColorMath, HueIsTheRawHueDividedBySix)
{
    double h = 0, s = 0, l = 0;
    // Blue is largest with delta 6/255, so the raw hue is 4 + (0 - 3) / 6 = 3.5, compared exactly.
    CExtColorMath::RgbToHls(RGB(0, 3, 6), &h, &s, &l);
    EXPECT_EQ(h, 3.5 / 6.0);
    // Truncation costs one on each channel.
    EXPECT_EQ(CExtColorMath::AdjustColorHls(RGB(10, 36, 106), 0, 0, 0), RGB(9, 35, 105));
    EXPECT_EQ(CExtColorMath::AdjustColorHls(RGB(224, 223, 227), 0, -0.6, 0.5), RGB(66, 42, 138));
}

TEST(ExtColorMath, BlendsInPercentAndTenths)
{
    const COLORREF a = RGB(200, 100, 0), b = RGB(0, 100, 200);
    // Red: (200 * 99 + 50) / 100 = 198. Blue: (200 * 1 + 50) / 100 = 2.
    EXPECT_EQ(CExtColorMath::BlendColors(a, b, 99), RGB(198, 100, 2));
    EXPECT_EQ(CExtColorMath::BlendColors(a, b, 100), RGB(20, 100, 180)); // 10 % of a
    EXPECT_EQ(CExtColorMath::BlendColors(a, b, 50), RGB(100, 100, 100));
    // 1000 thousandths is all of a.
    EXPECT_EQ(CExtColorMath::BlendColors(a, b, 1000), a);
    EXPECT_EQ(CExtColorMath::AlphaBlendColors(a, b, 255), a);
    EXPECT_EQ(CExtColorMath::AlphaBlendColors(a, b, 0), b);
    // Red: 200 * 128 / 255 = 100. Blue: 200 * 127 / 255 = 99.6, truncated to 99.
    EXPECT_EQ(CExtColorMath::AlphaBlendColors(a, b, 128), RGB(100, 100, 99));
}

// Arguments beyond the usual ranges give the nearest channel value instead
// of one wrapped into a byte.
TEST(ExtColorMath, ChannelsStayInRange)
{
    // 1.5 * 255 = 382 saturates to 255.
    EXPECT_EQ(CExtColorMath::HlsToRgb(0, 1.5, 0), RGB(255, 255, 255));
    EXPECT_EQ(CExtColorMath::HlsToRgb(0, -0.5, 0), RGB(0, 0, 0));
    // m2 = 0.75 + 1.5 - 1.125 = 1.125 and m1 = 0.375. Green and blue get m1: 0.375 * 255 = 95.6,
    // giving 95.
    EXPECT_EQ(CExtColorMath::HlsToRgb(0, 0.75, 1.5), RGB(255, 95, 95)); // red is 286 before the bound
    EXPECT_EQ(CExtColorMath::HlsToRgbDegrees(0, 1.5, 0), RGB(255, 255, 255));
    EXPECT_EQ(CExtColorMath::HlsToRgbDegrees(0, 0.75, 1.5), RGB(255, 95, 95));
    const COLORREF a = RGB(200, 100, 0), b = RGB(0, 100, 200);
    // Thousandths: red (400000 + 500) / 1000 = 400 saturates to 255. Blue (-200000 + 500) / 1000 =
    // -199 saturates to 0.
    EXPECT_EQ(CExtColorMath::BlendColors(a, b, 2000), RGB(255, 100, 0));
    // Percent: red (-10000 + 50) / 100 = -99 becomes 0. Blue (30000 + 50) / 100 = 300 becomes 255.
    EXPECT_EQ(CExtColorMath::BlendColors(a, b, -50), RGB(0, 100, 255));
}

TEST(ExtColorMath, GradientBands)
{
    struct Case
    {
        int extent;
        UINT steps;
        int bpp;
        UINT bands;
    } cases[] = {
        {40, 256, 8, 10}, {40, 256, 32, 40}, {300, 256, 32, 256}, {300, 256, 8, 75},
        {3, 256, 8, 0},   {0, 256, 32, 0},   {-5, 10, 32, 0},     {40, 0, 8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CExtColorMath::GradientBandCount(c.extent, c.steps, c.bpp), c.bands) << c.extent << " " << c.bpp;
    EXPECT_EQ(CExtColorMath::GradientBandColor(RGB(0, 0, 0), RGB(100, 200, 40), 0, 10), RGB(0, 0, 0));
    EXPECT_EQ(CExtColorMath::GradientBandColor(RGB(0, 0, 0), RGB(100, 200, 40), 9, 10), RGB(90, 180, 36));
    EXPECT_EQ(CExtColorMath::MulDivRound(3, 40, 8), 15);
    EXPECT_EQ(CExtColorMath::MulDivRound(1, 5, 2), 3);
    EXPECT_EQ(CExtColorMath::MulDivRound(-1, 5, 2), -3);
    EXPECT_EQ(CExtColorMath::MulDivRound(1, 1, 0), -1);
}

// A band ends where the next begins: the first is one pixel, the others
// share the rest by the rounded rule, and the last reaches the far edge.
TEST(ExtColorMath, GradientBandEdges)
{
    struct Case
    {
        int extent;
        UINT n;
        std::vector<int> ends;
    } cases[] = {
        {10, 4, {1, 4, 6, 10}}, // 10/4 = 2.5 rounds up, 2*10/4 = 5
        {10, 1, {10}},
        {5, 5, {1, 2, 3, 4, 5}},
        {40, 10, {1, 5, 9, 13, 17, 21, 25, 29, 33, 40}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> ends;
        for (UINT i = 0; i < c.n; ++i)
            ends.push_back(CExtColorMath::GradientBandEnd(c.extent, i, c.n));
        EXPECT_EQ(ends, c.ends) << c.extent << " in " << c.n;
    }
}

TEST(ExtColorMath, WheelLinesBound)
{
    EXPECT_EQ(CExtColorMath::ClampWheelScrollLines(0), 2u);
    EXPECT_EQ(CExtColorMath::ClampWheelScrollLines(1), 2u);
    EXPECT_EQ(CExtColorMath::ClampWheelScrollLines(3), 3u);
    // All bits set passes through unchanged.
    EXPECT_EQ(CExtColorMath::ClampWheelScrollLines(0xFFFFFFFFu), 0xFFFFFFFFu);
}

} // namespace

TEST(ExtColorMath, PickerConversionEdges)
{
    double h = -1, s = -1, l = -1;
    // White has equal channels, so it has no hue or saturation, and its lightness is exactly 1.
    CExtColorMath::RgbToHls(RGB(255, 255, 255), &h, &s, &l);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(l, 1.0);
    CExtColorMath::RgbToHls(RGB(255, 0, 0), &h, &s, &l);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(l, 0.5);
    CExtColorMath::RgbToHls(RGB(0, 0, 255), &h, &s, &l);
    EXPECT_NEAR(h, 4.0 / 6.0, 1e-12);
    // COLORREF keeps red in the low byte, so 0x0000FF is pure red.
    EXPECT_EQ(CExtColorMath::HlsToRgb(0, 0.5, 1), 0x0000FFu);
    // Lightness 1 makes m1 = m2 = 1, so every channel is 255.
    EXPECT_EQ(CExtColorMath::HlsToRgb(0.3, 1.0, 0.7), RGB(255, 255, 255));
    EXPECT_EQ(CExtColorMath::HlsToRgb(0.7, 0.5, 0), RGB(127, 127, 127)); // truncated, not rounded
    // Hue 1.0 lies on the wrap boundary, so each channel takes the same ramp value as at hue 0.
    for (double lightness : {0.2, 0.5, 0.8})
        EXPECT_EQ(CExtColorMath::HlsToRgb(1.0, lightness, 0.6), CExtColorMath::HlsToRgb(0.0, lightness, 0.6));
    for (double lightness : {0.3, 0.5, 0.9})
        EXPECT_EQ(CExtColorMath::HlsToRgbDegrees(-90, lightness, 1), CExtColorMath::HlsToRgbDegrees(270, lightness, 1));
    EXPECT_EQ(CExtColorMath::InvertColor(RGB(0x12, 0x34, 0x56)), RGB(0xED, 0xCB, 0xA9));
    for (COLORREF c : {RGB(0x12, 0x34, 0x56), RGB(0, 0, 0), RGB(255, 1, 128)})
        EXPECT_EQ(CExtColorMath::InvertColor(CExtColorMath::InvertColor(c)), c);
}

TEST(ExtColorMath, PickerIntegerRules)
{
    struct Round
    {
        float v;
        int n;
    } rounds[] = {{0.5f, 1}, {-0.5f, -1}, {1.49f, 1}, {-1.5f, -2}, {2.0f, 2}, {-0.4f, 0}};
    for (const auto& r : rounds)
        EXPECT_EQ(CExtColorMath::RoundToInt(r.v), r.n) << r.v;
    struct Angle
    {
        int dx, dy, deg;
    } angles[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, -90}, {1, 1, 45}, {2, 1, 26}, {-2, -1, -153}};
    for (const auto& a : angles)
        EXPECT_EQ(CExtColorMath::AngleOf(a.dx, a.dy), a.deg) << a.dx << "," << a.dy;
    EXPECT_EQ(CExtColorMath::ComponentFromPosition(192, 192), 255);
    EXPECT_EQ(CExtColorMath::ComponentFromPosition(500, 192), 255); // clamped to the extent
    EXPECT_EQ(CExtColorMath::ComponentFromPosition(-3, 192), 0);
    // 100 * 255 / 192 = 132.8, truncated.
    EXPECT_EQ(CExtColorMath::ComponentFromPosition(100, 192), 132);
    EXPECT_EQ(CExtColorMath::ComponentFromPosition(5, 0), 0); // an empty extent divides by nothing
    EXPECT_EQ(CExtColorMath::PositionFromComponent(255, 192), 192);
    EXPECT_EQ(CExtColorMath::PositionFromComponent(128, 192), 96);
    EXPECT_EQ(CExtColorMath::FractionOf(192, 192), 1.0);
    EXPECT_EQ(CExtColorMath::FractionOf(400, 192), 1.0);
    EXPECT_EQ(CExtColorMath::FractionOf(7, 0), 0.0);
    EXPECT_EQ(CExtColorMath::MarkerFromFraction(168, 0.999), 167);
    EXPECT_EQ(CExtColorMath::HlsToFieldValue(1.0), 255);
    // 0.5 * 255 + 0.5 = 128.
    EXPECT_EQ(CExtColorMath::HlsToFieldValue(0.5), 128);
    EXPECT_EQ(CExtColorMath::HlsFromFieldValue(255), 1.0); // 255.5 / 255, capped
    // Field 0 maps to the middle of the first slot.
    EXPECT_DOUBLE_EQ(CExtColorMath::HlsFromFieldValue(0), 0.5 / 255.0);
}

TEST(ExtColorMath, ColorFieldParse)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"", true, 0},
        {"0", true, 0},
        {"255", true, 255},
        {"256", false, 0},
        {"  17", true, 17},
        {"+9", true, 9},
        {"-0", true, 0},
        {"-1", false, 0},
        {"12ab", true, 12},
        {"abc", true, 0},
        {"999999999999", false, 0},
        {"000000000000000000042", true, 42},
    };
    for (const auto& c : cases)
    {
        int value = -1;
        EXPECT_EQ(CExtColorMath::ParseColorField(c.text, &value), c.ok) << c.text;
        // Only a successful parse is checked for its value, since a failed one leaves the output
        // untouched.
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
