#include "controls/core/FontRecord.h"

#include <algorithm>
#include <climits>
#include <cstring>

FONT_RECORD DefaultFontRecord()
{
    FONT_RECORD lf{};
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfQuality = 2;         // PROOF_QUALITY
    lf.lfPitchAndFamily = 18; // VARIABLE_PITCH | FF_ROMAN
    std::strcpy(lf.lfFaceName, "Times New Roman");
    return lf;
}

CString FontRecordToString(const FONT_RECORD& lf, uint32_t crColor)
{
    CString s;
    s.Format("%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%s,%u", lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation,
             lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
             lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, lf.lfFaceName, crColor);
    return s;
}

namespace
{

// A number read as far as it goes, the way the option font has always been
// read back: blanks, a sign, then digits up to the first other character; no
// digits read 0. The value keeps its low 32 bits, so each field's own width
// truncates it further.
uint32_t ReadNumber(const char* p, const char* end)
{
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    bool bNegative = false;
    if (p != end && (*p == '-' || *p == '+'))
        bNegative = *p++ == '-';
    uint32_t v = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
        v = v * 10u + static_cast<uint32_t>(*p - '0');
    return bNegative ? 0u - v : v;
}

} // namespace

bool FontRecordFromString(LPCSTR pszText, FONT_RECORD& lf, uint32_t& crColor)
{
    if (pszText == nullptr)
        return false;
    const char* fields[14];
    const char* ends[14];
    const char* p = pszText;
    for (int i = 0; i < 14; ++i)
    {
        if (p == nullptr)
            return false;
        fields[i] = p;
        const char* comma = std::strchr(p, ',');
        ends[i] = comma != nullptr ? comma : p + std::strlen(p);
        p = comma != nullptr ? comma + 1 : nullptr;
    }

    int32_t* const longs[5] = {&lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight};
    for (int i = 0; i < 5; ++i)
        *longs[i] = static_cast<int32_t>(ReadNumber(fields[i], ends[i]));
    uint8_t* const bytes[8] = {&lf.lfItalic,       &lf.lfUnderline,     &lf.lfStrikeOut, &lf.lfCharSet,
                               &lf.lfOutPrecision, &lf.lfClipPrecision, &lf.lfQuality,   &lf.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = static_cast<uint8_t>(ReadNumber(fields[5 + i], ends[5 + i]));
    const size_t nFace = std::min<size_t>(ends[13] - fields[13], sizeof(lf.lfFaceName) - 1);
    std::memcpy(lf.lfFaceName, fields[13], nFace);
    lf.lfFaceName[nFace] = 0;
    // the colour is whatever follows the face name, commas and all
    crColor = p != nullptr ? ReadNumber(p, p + std::strlen(p)) : 0;
    return true;
}

int32_t GrowFontHeight(int32_t nHeight, int n)
{
    const long long grown = nHeight < 0 ? static_cast<long long>(nHeight) - n : static_cast<long long>(nHeight) + n;
    if (grown < INT32_MIN)
        return INT32_MIN;
    if (grown > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(grown);
}
