// The colour-table rules of the classic, XP, native XP, Office 2003 and
// Studio 2005 themes over a fixed set of system colours.
#include "uitoolkit/core/ExtColorTable.h"

#include "uitoolkit/core/ExtColorMath.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace
{

COLORREF FakeSysColor(int n)
{
    switch (n)
    {
    case 5: return RGB(255, 255, 255);  // window
    case 8: return RGB(1, 2, 3);        // window text
    case 13: return RGB(10, 36, 106);   // highlight
    case 14: return RGB(254, 254, 254); // highlight text
    case 15: return RGB(212, 208, 200); // face
    case 16: return RGB(128, 128, 128); // shadow
    case 18: return RGB(0, 0, 0);       // button text
    case 20: return RGB(250, 250, 250); // hilight
    case 21: return RGB(64, 64, 64);    // dark shadow
    case 22: return RGB(220, 220, 220); // light
    default: return RGB(n, n, n);
    }
}

struct Table
{
    CExtColorArray colors;
    CExtColorIndexMap map;
    COLORREF Get(int n) const { return CExtColorTable::LookupColorIn(colors, map, n); }
};

TEST(ExtColorTable, ClassicMapAndFallbacks)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitClassicColors(t.colors, t.map);
    const COLORREF face = RGB(212, 208, 200);
    for (int n : {2001, -5, 999, 5000, 3000, 2011})
        EXPECT_EQ(t.Get(n), face) << n;
    EXPECT_EQ(t.Get(2010), RGB(128, 128, 128));
    EXPECT_EQ(t.Get(1019), RGB(10, 36, 106));
    EXPECT_EQ(t.Get(1008), RGB(64, 64, 64));
    for (int i = 50; i < 60; ++i)
        CExtColorTable::InstallColorIn(t.colors, RGB(i, 0, 0));
    EXPECT_EQ(t.Get(55), RGB(55, 0, 0));
    EXPECT_EQ(t.Get(60), face);
    EXPECT_EQ(CExtColorTable::InstallColorIn(t.colors, RGB(9, 9, 9), 7), 7);
    EXPECT_EQ(t.Get(7), RGB(9, 9, 9));
}

TEST(ExtColorTable, XpRulesAboveAndAt8Bits)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    EXPECT_EQ(t.Get(1000), RGB(219, 216, 209));
    EXPECT_EQ(t.Get(2001), RGB(249, 248, 247));
    for (int n = 1002; n <= 1009; ++n)
        EXPECT_EQ(t.Get(n), RGB(112, 112, 112)) << n;
    EXPECT_EQ(t.Get(1011), RGB(0, 0, 0));
    EXPECT_EQ(t.Get(2010), RGB(212, 208, 200)); // face, not the classic shadow
    EXPECT_EQ(t.Get(2006), RGB(254, 254, 254));
    EXPECT_EQ(t.Get(2009), RGB(219, 216, 209));
    EXPECT_EQ(t.Get(2007), RGB(102, 102, 102));
    EXPECT_EQ(t.Get(1018), RGB(212, 208, 200)); // accents keep the classic map
    EXPECT_EQ(t.Get(1015), RGB(1, 2, 3));

    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 8);
    EXPECT_EQ(t.Get(1000), RGB(212, 208, 200));
    EXPECT_EQ(t.Get(2004), RGB(0, 0, 0));
    EXPECT_EQ(t.Get(1011), RGB(250, 250, 250));
}

TEST(ExtColorTable, RebuildsDoNotGrowTheTable)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    const INT_PTR size = t.colors.GetSize();
    EXPECT_GT(size, 50);
    for (int i = 0; i < 3; ++i)
    {
        CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
        CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    }
    EXPECT_EQ(t.colors.GetSize(), size);
    EXPECT_EQ(t.Get(2001), RGB(249, 248, 247));
}

TEST(ExtColorTable, NativeXpLunaColours)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitNativeXpColors(t.colors, t.map, 2);
    EXPECT_EQ(t.Get(1012), RGB(204, 217, 173));
    EXPECT_EQ(t.Get(1021), RGB(150, 168, 103));
    EXPECT_EQ(t.Get(1000), RGB(212, 208, 200));
    CExtColorTable::InitNativeXpColors(t.colors, t.map, 0);
    EXPECT_EQ(t.colors.GetSize(), 50);
    EXPECT_EQ(t.Get(1012), RGB(255, 255, 255));
}

TEST(ExtColorTable, Office2003SystemRules)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    EXPECT_FALSE(CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, 0, 0, 0));
    const COLORREF face = RGB(212, 208, 200), window = RGB(255, 255, 255);
    EXPECT_EQ(t.Get(3015), t.Get(2001));
    EXPECT_EQ(t.Get(3001), face);
    EXPECT_EQ(t.Get(3000), CExtColorMath::BlendColors(face, window, 222));
    EXPECT_EQ(t.Get(3014), RGB(128, 128, 128));
    EXPECT_EQ(t.Get(3017), CExtColorMath::AdjustColorHls(t.Get(2000), 0, -0.04, 0));
    EXPECT_EQ(t.Get(3020), CExtColorMath::AdjustColorHls(t.Get(3017), 0, -0.04, 0));
    EXPECT_EQ(t.Get(3006), t.Get(3007));
    EXPECT_EQ(t.Get(1015), RGB(1, 2, 3));
    // the XP rules stay and the button gradients are absent
    EXPECT_EQ(t.Get(2004), RGB(10, 36, 106));
    for (int n = 3021; n <= 3026; ++n)
        EXPECT_EQ(t.Get(n), face) << n;
}

TEST(ExtColorTable, Office2003AtEightBitsOnlyTheSeparator)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 8);
    // a scheme does not matter at 8 bits
    EXPECT_FALSE(CExtColorTable::InitOffice2003Colors(t.colors, t.map, 8, 1, RGB(1, 1, 1), RGB(2, 2, 2)));
    for (int n = 3000; n <= 3035; ++n)
        EXPECT_EQ(t.Get(n), n == 3014 ? RGB(128, 128, 128) : RGB(212, 208, 200)) << n;
}

TEST(ExtColorTable, Office2003LunaRules)
{
    const COLORREF base = RGB(158, 190, 245), accent = RGB(255, 200, 80);
    auto H = CExtColorMath::AdjustColorHls;
    struct Case
    {
        int nScheme;
        COLORREF toolbarLight, gripper, backLight;
    } cases[] = {
        {1, RGB(227, 239, 255), RGB(0, 45, 150), H(base, 0, 0.43, 0)},
        {2, RGB(255, 255, 237), RGB(117, 141, 94), H(base, 0, 0.43, 0)},
        {3, RGB(249, 249, 255), RGB(124, 124, 148), H(base, 0, 0.845, 0.1)},
    };
    for (const Case& c : cases)
    {
        Table t;
        CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
        CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
        EXPECT_TRUE(CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, c.nScheme, base, accent));
        EXPECT_EQ(t.Get(3015), c.toolbarLight) << c.nScheme;
        EXPECT_EQ(t.Get(2007), c.gripper) << c.nScheme;
        EXPECT_EQ(t.Get(3000), c.backLight) << c.nScheme;
        EXPECT_EQ(t.Get(3021), H(accent, 0.05, 0.75, 0));
        EXPECT_EQ(t.Get(3026), H(accent, 0.02, 0.4, 0));
        EXPECT_EQ(t.Get(3034), t.Get(3015));
        EXPECT_EQ(t.Get(2011), RGB(158 * 857 / 1000, 190 * 857 / 1000, 245 * 857 / 1000));
        EXPECT_EQ(t.Get(1002), t.Get(1009));
        EXPECT_EQ(t.Get(1002), H(base, 0, -0.25, 0));
        // the system faces and edges take the scheme's tones
        EXPECT_EQ(t.Get(15), base);
        EXPECT_EQ(t.Get(16), H(base, 0, -0.45, 0.1));
        EXPECT_EQ(t.Get(20), H(base, 0, 0.75, 0));
        EXPECT_EQ(t.Get(21), H(base, 0, -0.75, 0));
        EXPECT_EQ(t.Get(22), H(base, 0, 0.45, 0.1));
        EXPECT_EQ(t.Get(3014), t.Get(16));
    }
}

// The Office 2003 table of the system path, as the Studio 2005 rules find it.
void Office2003SystemTable(Table& t)
{
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, 0, 0, 0);
}

int EntryOf(const Table& t, int nIndex)
{
    int nEntry = -1;
    t.map.Lookup(nIndex, nEntry);
    return nEntry;
}

// How many distinct entries a group of indices is mapped to, each holding
// the group's one colour.
int EntriesOfOneColour(const Table& t, std::initializer_list<int> indices)
{
    std::set<int> entries;
    for (int n : indices)
    {
        entries.insert(EntryOf(t, n));
        EXPECT_EQ(t.Get(n), t.Get(*indices.begin())) << n;
    }
    return (int)entries.size();
}

// Each index of a rule gets an entry of its own, unless the rule says its
// indices share one.
TEST(ExtColorTable, Office2003EntriesAreSharedOnlyWhereARuleSaysSo)
{
    Table sys;
    Office2003SystemTable(sys);
    EXPECT_EQ(EntriesOfOneColour(sys, {3027, 3029}), 2);
    EXPECT_EQ(EntriesOfOneColour(sys, {3028, 3031, 3033}), 3);
    EXPECT_EQ(EntriesOfOneColour(sys, {3030, 3032}), 2);
    EXPECT_EQ(EntriesOfOneColour(sys, {3006, 3007}), 1);
    EXPECT_EQ(EntriesOfOneColour(sys, {3008, 3009}), 1);
    EXPECT_EQ(EntriesOfOneColour(sys, {1018, 1021}), 1);
    EXPECT_EQ(EntriesOfOneColour(sys, {1019, 1020}), 1);

    Table blue;
    CExtColorTable::RefreshSystemColors(blue.colors, FakeSysColor);
    CExtColorTable::InitXpColors(blue.colors, blue.map, FakeSysColor, 32);
    CExtColorTable::InitOffice2003Colors(blue.colors, blue.map, 32, 1, RGB(158, 190, 245), RGB(255, 200, 80));
    EXPECT_EQ(EntriesOfOneColour(blue, {1014, 1015, 1016, 1017}), 4);
    EXPECT_EQ(EntriesOfOneColour(blue, {1018, 1021}), 2);
    EXPECT_EQ(EntriesOfOneColour(blue, {1019, 1020}), 2);
    EXPECT_EQ(EntriesOfOneColour(blue, {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}), 1);

    // the Studio 2005 blue rules lay their button colours over it the same way
    const COLORREF b = RGB(225, 225, 210), k = RGB(49, 106, 197);
    Table studio;
    CExtColorTable::RefreshSystemColors(studio.colors, FakeSysColor);
    CExtColorTable::InitXpColors(studio.colors, studio.map, FakeSysColor, 32);
    CExtColorTable::InitOffice2003Colors(studio.colors, studio.map, 32, 1, b, k);
    CExtColorTable::InitStudio2005Colors(studio.colors, studio.map, 32, 1, b, k);
    EXPECT_EQ(EntriesOfOneColour(studio, {3021, 3022}), 2);
    EXPECT_EQ(EntriesOfOneColour(studio, {3023, 3024, 3025, 3026}), 4);
    EXPECT_EQ(EntriesOfOneColour(studio, {1014, 1016}), 1);
}

TEST(ExtColorTable, Studio2005OliveKeepsTheSystemPathButItsCaptions)
{
    Table office, t;
    Office2003SystemTable(office);
    Office2003SystemTable(t);
    CExtColorTable::InitStudio2005Colors(t.colors, t.map, 32, 2, 0, 0);
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(t.Get(n), office.Get(n)) << n;
    for (int n = 1000; n <= 3035; ++n)
        if (n < 1012 || n > 1021)
        {
            EXPECT_EQ(t.Get(n), office.Get(n)) << n;
        }
    const COLORREF face = RGB(212, 208, 200), shadow = RGB(128, 128, 128), window = RGB(255, 255, 255);
    EXPECT_EQ(t.Get(1012), CExtColorMath::BlendColors(face, window, 50));
    EXPECT_EQ(t.Get(1013), CExtColorMath::BlendColors(shadow, window, 60));
    for (int n : {1014, 1015, 1016, 1017})
        EXPECT_EQ(t.Get(n), RGB(1, 2, 3)) << n;
    EXPECT_EQ(t.Get(1018), CExtColorMath::BlendColors(face, window, 39));
    EXPECT_EQ(t.Get(1021), t.Get(1018));
    EXPECT_EQ(t.Get(1019), t.Get(1013));
    EXPECT_EQ(t.Get(1020), t.Get(1013));
    EXPECT_EQ(t.Get(4000), RGB(204, 199, 186));
    EXPECT_EQ(t.Get(4001), RGB(182, 195, 146));
    EXPECT_EQ(t.Get(4002), RGB(145, 160, 117));
}

TEST(ExtColorTable, Studio2005CaptionsWithoutAScheme)
{
    Table t;
    Office2003SystemTable(t);
    CExtColorTable::InitStudio2005Colors(t.colors, t.map, 32, 0, 0, 0);
    EXPECT_EQ(t.Get(4000), FakeSysColor(3));
    EXPECT_EQ(t.Get(4001), FakeSysColor(2));
    EXPECT_EQ(t.Get(4002), FakeSysColor(2));

    // at 8 bits the captions stay undefined and fall back to the face
    Table t8;
    CExtColorTable::RefreshSystemColors(t8.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t8.colors, t8.map, FakeSysColor, 8);
    CExtColorTable::InitOffice2003Colors(t8.colors, t8.map, 8, 0, 0, 0);
    CExtColorTable::InitStudio2005Colors(t8.colors, t8.map, 8, 1, RGB(225, 225, 210), RGB(49, 106, 197));
    for (int n = 4000; n <= 4002; ++n)
        EXPECT_EQ(t8.Get(n), FakeSysColor(15)) << n;
}

TEST(ExtColorTable, Studio2005BlueRules)
{
    const COLORREF b = RGB(225, 225, 210), k = RGB(49, 106, 197);
    auto H = CExtColorMath::AdjustColorHls;
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, 1, b, k);
    CExtColorTable::InitStudio2005Colors(t.colors, t.map, 32, 1, b, k);
    COLORREF lt = H(b, 0, 0.95, -0.05);
    lt = RGB(GetRValue(lt) + CExtColorMath::MulDivRound(255 - GetRValue(lt), 40, 100),
             GetGValue(lt) + CExtColorMath::MulDivRound(255 - GetGValue(lt), 20, 100), GetBValue(lt));
    const COLORREF dark = RGB(225 * 857 / 1000, 225 * 857 / 1000, 210 * 857 / 1000);
    struct
    {
        int nIndex;
        COLORREF clr;
    } cases[] = {
        {1000, b},
        {1001, H(k, 0, 0.7, 0)},
        {1002, lt},
        {1009, lt},
        {2008, lt},
        {2001, lt},
        {1010, RGB(1, 2, 3)},
        {2006, RGB(0, 0, 0)},
        {2002, dark},
        {2011, dark},
        {2003, H(k, 0, 0.5, 0)},
        {2004, k},
        {2005, RGB(225 * 999 / 1000, 225 * 995 / 1000, 210 * 995 / 1000)},
        {2007, RGB(138, 134, 122)},
        {3000, H(b, 0, 0.8, 0)},
        {3001, H(b, 0, 0.15, 0)},
        {3005, H(b, 0, -0.4, -0.4)},
        {3007, H(k, 0, 0.7, 0)},
        {3015, RGB(252, 252, 249)},
        {3017, RGB(186, 186, 160)},
        {3020, RGB(165, 165, 127)},
        {3022, H(k, 0, 0.7, 0)},
        {3026, H(k, 0, 0.5, 0)},
        {3027, H(b, 0.1, -0.55, 0)},
        {3033, H(b, 0, -0.13, -0.15)},
        {3034, RGB(252, 252, 249)},
        {3035, RGB(186, 186, 160)},
        {15, b},
        {22, H(b, 0, 0.1, 0)},
        {20, H(b, 0, 0.95, 0)},
        {16, H(b, 0, -0.3, -0.5)},
        {21, H(b, 0, -0.7, -0.5)},
        {3014, H(b, 0, -0.3, -0.5)},
        {1012, CExtColorMath::BlendColors(b, RGB(255, 255, 255), 50)},
        {4000, RGB(204, 199, 186)},
        {4001, RGB(59, 128, 237)},
        {4002, RGB(49, 106, 197)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Get(c.nIndex), c.clr) << c.nIndex;
}

TEST(ExtColorTable, Studio2005SilverKeepsTheOfficeTable)
{
    const COLORREF base = RGB(200, 200, 215), accent = RGB(150, 150, 170);
    Table office, t;
    for (Table* p : {&office, &t})
    {
        CExtColorTable::RefreshSystemColors(p->colors, FakeSysColor);
        CExtColorTable::InitXpColors(p->colors, p->map, FakeSysColor, 32);
        CExtColorTable::InitOffice2003Colors(p->colors, p->map, 32, 3, base, accent);
    }
    CExtColorTable::InitStudio2005Colors(t.colors, t.map, 32, 3, base, accent);
    for (int n = 1000; n <= 3035; ++n)
        if (n < 1012 || n > 1021)
        {
            EXPECT_EQ(t.Get(n), office.Get(n)) << n;
        }
    EXPECT_EQ(t.Get(3000), CExtColorMath::AdjustColorHls(base, 0, 0.845, 0.1));
    EXPECT_EQ(t.Get(4000), RGB(240, 240, 245));
    EXPECT_EQ(t.Get(4002), RGB(166, 165, 191));
}

TEST(ExtColorTable, LunaBaseColoursFromTheTaskBand)
{
    // edge light, edge highlight, edge shadow, edge dark shadow, edge fill,
    // fill hint, accent hint
    const COLORREF taskBand[7] = {RGB(255, 255, 255), 0, RGB(0, 0, 0), 0, 0, RGB(0, 0, 128), RGB(200, 100, 50)};
    COLORREF base = 0, accent = 0;
    CExtColorTable::LunaBaseColors(taskBand, &base, &accent);
    // the hint's hue and saturation at the edges' mean lightness
    EXPECT_EQ(base, RGB(0, 0, 255));
    EXPECT_EQ(accent, CExtColorMath::AdjustColorHls(RGB(200, 100, 50), 0.01, 0, 0));
}

} // namespace
