#pragma once
// Reads lines of text back from a captured image: the columns each drawn
// character covers and the run of a mnemonic's underline below them, so that
// a test can tell which character a menu underlines.

#include "tests/gui/GuiHarness.h"

#include <utility>
#include <vector>

namespace kxtest
{

struct TextInk
{
    // first and last column of each character (runs of columns with ink)
    std::vector<std::pair<int, int>> glyphs;
    // first and last column of the underline; -1 without one
    std::pair<int, int> underline{-1, -1};
};

// Ink is clearly darker than the background, which each row shows at the
// right edge of the area looked at.
inline bool IsInk(const kxgui::PixelBuffer& px, int x, int y, int xBackground)
{
    auto luma = [](COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); };
    return luma(px.At(x, y)) + 500 < luma(px.At(xBackground, y));
}

// The lines of text inside the area, top to bottom: bands of rows with ink
// (a line's underline joins it across a gap of a row or two). The
// underline is a band's lowest row of ink when no ink lies just above it.
inline std::vector<TextInk> FindTextLines(const kxgui::PixelBuffer& px, const RECT& area)
{
    const int xBackground = area.right - 1;
    auto rowHasInk = [&](int y)
    {
        for (int x = area.left; x < xBackground; ++x)
            if (IsInk(px, x, y, xBackground))
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> bands;
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (!rowHasInk(y))
            continue;
        if (!bands.empty() && y - bands.back().second <= 3)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    std::vector<TextInk> lines;
    for (const auto& band : bands)
    {
        TextInk line;
        int yGlyphsEnd = band.second;
        if (band.second > band.first && !rowHasInk(band.second - 1))
        {
            for (int x = area.left; x < xBackground; ++x)
                if (IsInk(px, x, band.second, xBackground))
                {
                    if (line.underline.first < 0)
                        line.underline.first = x;
                    line.underline.second = x;
                }
            yGlyphsEnd = band.second - 1;
        }
        for (int x = area.left; x < xBackground; ++x)
        {
            bool bInk = false;
            for (int y = band.first; y < yGlyphsEnd && !bInk; ++y)
                bInk = IsInk(px, x, y, xBackground);
            if (!bInk)
                continue;
            if (!line.glyphs.empty() && line.glyphs.back().second == x - 1)
                line.glyphs.back().second = x;
            else
                line.glyphs.push_back({x, x});
        }
        lines.push_back(line);
    }
    return lines;
}

// The character that the underline lies under, counted from the last
// character (0): the one character it touches, from its first column on;
// -1 when there is no such character.
inline int UnderlinedFromEnd(const TextInk& line)
{
    if (line.underline.first < 0)
        return -1;
    int nFound = -1;
    for (size_t i = 0; i < line.glyphs.size(); ++i)
    {
        const auto& glyph = line.glyphs[i];
        if (glyph.second < line.underline.first || glyph.first > line.underline.second)
            continue;
        if (nFound >= 0 || line.underline.first > glyph.first)
            return -1;
        nFound = static_cast<int>(line.glyphs.size() - 1 - i);
    }
    return nFound;
}

} // namespace kxtest
