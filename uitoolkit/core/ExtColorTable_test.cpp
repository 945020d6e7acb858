// The colour-table rules of the classic, XP, native XP, Office 2003 and
// Studio 2005 themes over a fixed set of system colours.
#include "uitoolkit/core/ExtColorTable.h"

#include "uitoolkit/core/ExtColorMath.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace
{

// Stands in for the system colour query. Each named case sets a distinct colour for one system
// entry, and every other entry n reads as the grey RGB(n,n,n). A test can therefore tell which
// entry an index resolved to; for example, entry 3 gives RGB(3,3,3) for the caption checks near
// the end.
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

// Pairs a colour array with its index map so that each test reads colours through the same lookup
// the toolkit uses, instead of indexing the array by hand.
struct Table
{
    CExtColorArray colors;
    CExtColorIndexMap map;
    // Indices below the array size read their entry directly: after ten installs, Get(55) gives
    // the 55th entry. Higher indices go through the map, and unmapped ones fall back to the face.
    COLORREF Get(int n) const { return CExtColorTable::LookupColorIn(colors, map, n); }
};

TEST(ExtColorTable, ClassicMapAndFallbacks)
{
    Table t;
    // Both calls are needed in this order: the system colours fill entries 0 to 49, then the
    // classic rules map the higher indices onto those entries.
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitClassicColors(t.colors, t.map);
    const COLORREF face = RGB(212, 208, 200);
    // None of these indices has a classic rule or a system entry: 2001 and 2011 are unmapped, -5
    // is negative, 999 lies past the array, and 3000 and 5000 lie past the classic map. Each
    // answers the face colour, entry 15.
    for (int n : {2001, -5, 999, 5000, 3000, 2011})
        EXPECT_EQ(t.Get(n), face) << n;
    EXPECT_EQ(t.Get(2010), RGB(128, 128, 128));
    EXPECT_EQ(t.Get(1019), RGB(10, 36, 106));
    EXPECT_EQ(t.Get(1008), RGB(64, 64, 64));
    // Appends ten entries after the 50 system ones, so they land at 50 to 59 and can be read back
    // by index.
    for (int i = 50; i < 60; ++i)
        CExtColorTable::InstallColorIn(t.colors, RGB(i, 0, 0));
    EXPECT_EQ(t.Get(55), RGB(55, 0, 0));
    // Index 60 is one past the last installed entry and has no mapping, so it falls back to the
    // face.
    EXPECT_EQ(t.Get(60), face);
    // Passing an explicit index overwrites that entry in place and returns the index, instead of
    // appending.
    EXPECT_EQ(CExtColorTable::InstallColorIn(t.colors, RGB(9, 9, 9), 7), 7);
    EXPECT_EQ(t.Get(7), RGB(9, 9, 9));
}

// The -1 start value is what callers see for an unmapped index; the checks on 3021 to 3026 further
// down rely on it.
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
        // Every index in the group must read the same colour as the first one, so a count of 1
        // means the group shares one entry, not just one colour.
        EXPECT_EQ(t.Get(n), t.Get(*indices.begin())) << n;
    }
    // An unmapped index adds -1 to the set and counts as one more entry.
    return (int)entries.size();
}

// Every index the classic theme maps, and the ones it leaves to the face.
TEST(ExtColorTable, ClassicMapsEachIndexToItsSystemEntry)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitClassicColors(t.colors, t.map);
    // Each row gives a group of indices and the system entry the classic map must send all of them
    // to.
    struct
    {
        std::initializer_list<int> indices;
        int nEntry;
    } rows[] = {
        {{1000, 1001, 2000}, 15},
        {{1002, 1003, 2002}, 22},
        {{1004, 1005, 2004}, 20},
        {{1006, 1007, 2006}, 16},
        {{1008, 1009, 2008}, 21},
        {{1010, 1011}, 8},
        {{2010}, 16},
        {{1012, 1013}, 5},
        {{1014, 1015}, 8},
        {{1016, 1017}, 14},
        {{1018, 1020}, 15},
        {{1019, 1021}, 13},
    };
    std::set<int> mapped;
    for (const auto& row : rows)
        for (int n : row.indices)
        {
            int nEntry = -1;
            EXPECT_TRUE(t.map.Lookup(n, nEntry)) << n;
            EXPECT_EQ(nEntry, row.nEntry) << n;
            EXPECT_EQ(t.Get(n), FakeSysColor(row.nEntry)) << n;
            mapped.insert(n);
        }
    // Sweeps the whole index range. Anything not listed above must be absent from the map and must
    // still read the face through the fallback.
    for (int n = 1000; n <= 4002; ++n)
        if (mapped.count(n) == 0)
        {
            int nEntry = -1;
            EXPECT_FALSE(t.map.Lookup(n, nEntry)) << n;
            EXPECT_EQ(t.Get(n), FakeSysColor(15)) << n;
        }
    // The classic rules install no colours of their own: the array holds only the 50 system
    // entries.
    EXPECT_EQ(t.colors.GetSize(), 50);
}

// Before any system colours are read there is no face entry to fall back
// to: every lookup answers black instead of reading past the table.
TEST(ExtColorTable, EmptyTableAnswersBlack)
{
    Table t;
    // Even index 15, which is the face once system colours are loaded, answers black while the
    // array is empty.
    for (int n : {-1, 0, 15, 1000, 2001})
        EXPECT_EQ(t.Get(n), RGB(0, 0, 0)) << n;
    // Mapping indices onto entries that do not exist yet must not change this: 1000 still reads
    // black.
    CExtColorTable::InitClassicColors(t.colors, t.map);
    EXPECT_EQ(t.Get(1000), RGB(0, 0, 0));
}

TEST(ExtColorTable, XpRulesAboveAndAt8Bits)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    // At 32 bits per pixel the XP rules install derived colours instead of mapping straight onto
    // system entries.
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

    // Running the rules again on the same table at 8 bits replaces the 32-bit answers, so a later
    // call overrides the earlier map.
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 8);
    EXPECT_EQ(t.Get(1000), RGB(212, 208, 200));
    EXPECT_EQ(t.Get(2004), RGB(0, 0, 0));
    EXPECT_EQ(t.Get(1011), RGB(250, 250, 250));
}

// The XP table row by row, above and at 8 bits per pixel, from window
// RGB(255,255,255), face RGB(212,208,200), shadow RGB(128,128,128), dark
// shadow RGB(64,64,64), highlight RGB(10,36,106) and black button text.
TEST(ExtColorTable, XpTableRowByRow)
{
    const COLORREF face = RGB(212, 208, 200), window = RGB(255, 255, 255), shadow = RGB(128, 128, 128),
                   text = RGB(1, 2, 3), highlight = RGB(10, 36, 106), hiText = RGB(254, 254, 254);
    // One row per colour depth. At 8 bits most derived colours collapse to plain system colours
    // such as face, window and shadow.
    struct Depth
    {
        int nBits;
        COLORREF face, lightFace, darkFace, hot, pressed, hotBorder, softShadow, edge, textActive;
    } depths[] = {
        {32, RGB(219, 216, 209), RGB(249, 248, 247), RGB(204, 200, 193), RGB(182, 189, 210), RGB(133, 146, 181),
         highlight, RGB(166, 166, 166), RGB(112, 112, 112), RGB(0, 0, 0)},
        {8, face, window, shadow, face, shadow, RGB(0, 0, 0), shadow, shadow, RGB(250, 250, 250)},
    };
    for (const Depth& d : depths)
    {
        Table t;
        CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
        CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, d.nBits);
        // Indices 1000 to 1021 fill slots 0 to 21, and 2000 to 2011 fill slots 22 to 33.
        const COLORREF expected[34] = {// 1000 to 1021
                                       d.face, d.hot, d.edge, d.edge, d.edge, d.edge, d.edge, d.edge, d.edge, d.edge,
                                       text, d.textActive, d.lightFace, d.lightFace, text, text, text, text, face,
                                       highlight, face, highlight,
                                       // 2000 to 2011
                                       d.face, d.lightFace, d.softShadow, d.pressed, d.hotBorder, d.darkFace, hiText,
                                       RGB(102, 102, 102), d.lightFace, d.face, face, d.softShadow};
        for (int i = 0; i < 22; ++i)
            EXPECT_EQ(t.Get(1000 + i), expected[i]) << d.nBits << " " << 1000 + i;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(t.Get(2000 + i), expected[22 + i]) << d.nBits << " " << 2000 + i;
        // one edge entry for the eight 3D edges; text and face of the hot
        // text and the pressed edge stay on the system entries
        EXPECT_EQ(EntriesOfOneColour(t, {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}), 1);
        // The plain and the hot text, the pressed edge and the face stay on system entries 8, 14
        // and 15. The XP colours are installed only for the other indices.
        EXPECT_EQ(EntryOf(t, 1010), 8);
        EXPECT_EQ(EntryOf(t, 2006), 14);
        EXPECT_EQ(EntryOf(t, 2010), 15);
        for (int n : {1014, 1015, 1016, 1017})
            EXPECT_EQ(EntryOf(t, n), 8) << n;
        // sixteen colours installed, one per install of the rules
        EXPECT_EQ(t.colors.GetSize(), 66) << d.nBits;
    }
}

// A refresh followed by the XP rules, repeated, must leave the array at the size of the first
// build, so switching themes again and again cannot make it keep growing.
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
    // After the rebuilds the derived light face still reads its 32-bit value.
    EXPECT_EQ(t.Get(2001), RGB(249, 248, 247));
}

TEST(ExtColorTable, NativeXpLunaColours)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    // Scheme 2 changes only 1012 to 1021; 1000 keeps the classic face.
    CExtColorTable::InitNativeXpColors(t.colors, t.map, 2);
    EXPECT_EQ(t.Get(1012), RGB(204, 217, 173));
    EXPECT_EQ(t.Get(1021), RGB(150, 168, 103));
    EXPECT_EQ(t.Get(1000), RGB(212, 208, 200));
    // The same table was just built with scheme 2. Its size falling back to 50 shows that a scheme
    // 0 call starts again from the system entries, and 1012 then reads window white through the
    // classic map.
    CExtColorTable::InitNativeXpColors(t.colors, t.map, 0);
    EXPECT_EQ(t.colors.GetSize(), 50);
    EXPECT_EQ(t.Get(1012), RGB(255, 255, 255));
}

// The native XP theme's ten Luna colours per scheme, one new entry each.
TEST(ExtColorTable, NativeXpSchemeTables)
{
    // One row per scheme 1 to 3, one column per index 1012 to 1021.
    const COLORREF kTables[3][10] = {
        {RGB(123, 162, 231), RGB(99, 117, 214), RGB(33, 93, 198), RGB(66, 142, 255), RGB(255, 255, 255),
         RGB(66, 142, 255), RGB(255, 255, 255), RGB(0, 73, 181), RGB(198, 211, 247), RGB(41, 93, 206)},
        {RGB(204, 217, 173), RGB(165, 189, 132), RGB(86, 102, 45), RGB(114, 146, 29), RGB(255, 255, 255),
         RGB(224, 231, 184), RGB(255, 252, 236), RGB(119, 140, 64), RGB(224, 231, 184), RGB(150, 168, 103)},
        {RGB(196, 200, 212), RGB(177, 179, 200), RGB(63, 61, 61), RGB(126, 124, 124), RGB(255, 255, 255),
         RGB(230, 230, 230), RGB(255, 255, 255), RGB(119, 119, 146), RGB(214, 215, 224), RGB(180, 182, 199)},
    };
    Table classic;
    CExtColorTable::RefreshSystemColors(classic.colors, FakeSysColor);
    CExtColorTable::InitClassicColors(classic.colors, classic.map);
    for (int nScheme = 1; nScheme <= 3; ++nScheme)
    {
        Table t;
        CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
        CExtColorTable::InitNativeXpColors(t.colors, t.map, nScheme);
        std::set<int> entries;
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_EQ(t.Get(1012 + i), kTables[nScheme - 1][i]) << nScheme << " " << 1012 + i;
            entries.insert(EntryOf(t, 1012 + i));
        }
        // Each of the ten indices gets its own entry, even where two columns hold the same colour,
        // as the two whites of the first row do.
        EXPECT_EQ(entries.size(), 10u) << nScheme;
        // 50 system entries plus the ten installed colours.
        EXPECT_EQ(t.colors.GetSize(), 60) << nScheme;
        // the rest is the classic table
        for (int n = 1000; n <= 4002; ++n)
            if (n < 1012 || n > 1021)
            {
                // Outside 1012 to 1021, every index must read exactly what the classic table
                // reads.
                EXPECT_EQ(t.Get(n), classic.Get(n)) << nScheme << " " << n;
            }
    }
}

TEST(ExtColorTable, Office2003SystemRules)
{
    Table t;
    CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
    // With scheme 0 the call builds the system path and returns false; true is returned only for a
    // themed scheme.
    EXPECT_FALSE(CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, 0, 0, 0));
    const COLORREF face = RGB(212, 208, 200), window = RGB(255, 255, 255);
    EXPECT_EQ(t.Get(3015), t.Get(2001));
    EXPECT_EQ(t.Get(3001), face);
    // 3000 is a blend of face and window rather than a system colour; the test checks it against
    // BlendColors with weight 222.
    EXPECT_EQ(t.Get(3000), CExtColorMath::BlendColors(face, window, 222));
    EXPECT_EQ(t.Get(3014), RGB(128, 128, 128));
    // 3017 and 3020 form a chain: each is 0.04 darker in lightness than the colour before it.
    EXPECT_EQ(t.Get(3017), CExtColorMath::AdjustColorHls(t.Get(2000), 0, -0.04, 0));
    EXPECT_EQ(t.Get(3020), CExtColorMath::AdjustColorHls(t.Get(3017), 0, -0.04, 0));
    EXPECT_EQ(t.Get(3006), t.Get(3007));
    EXPECT_EQ(t.Get(1015), RGB(1, 2, 3));
    // the XP rules stay and the button gradients are absent
    EXPECT_EQ(t.Get(2004), RGB(10, 36, 106));
    // Indices 3021 to 3026 stay unmapped on this path, so they fall back to the face.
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
        // Each channel is scaled by 857/1000 with truncation: 158 gives 135, 190 gives 162 and 245
        // gives 209, so the colour is RGB(135,162,209).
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
    // The return value is ignored because scheme 0 returns false by design.
    CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, 0, 0, 0);
}

// Each index of a rule gets an entry of its own, unless the rule says its
// indices share one.
// The Office 2003 themed path row by row for each scheme, with the base and
// accent colours of the scheme.
TEST(ExtColorTable, Office2003LunaRulesRowByRow)
{
    auto H = CExtColorMath::AdjustColorHls;
    const COLORREF b = RGB(158, 190, 245), k = RGB(255, 200, 80);
    // The light face is built in three steps: lighten the base, move red 40% and green 20% of the
    // way to 255 with blue unchanged, then lighten and saturate slightly.
    COLORREF lt = H(b, 0, 0.95, -0.05);
    lt = RGB(GetRValue(lt) + CExtColorMath::MulDivRound(255 - GetRValue(lt), 40, 100),
             GetGValue(lt) + CExtColorMath::MulDivRound(255 - GetGValue(lt), 20, 100), GetBValue(lt));
    lt = H(lt, 0, 0.06, 0.05);
    // Truncating per-channel scaling again: 158*999/1000 gives 157, 190*995/1000 gives 189 and
    // 245*995/1000 gives 243.
    const COLORREF d1 = RGB(158 * 999 / 1000, 190 * 995 / 1000, 245 * 995 / 1000);
    const COLORREF d2 = RGB(158 * 857 / 1000, 190 * 857 / 1000, 245 * 857 / 1000);
    const COLORREF shadow = H(b, 0, -0.45, 0.1);
    // 3015 to 3020, 2007, 1012, 1013, 1014 to 1017, 1018 and 1021, 1019 and 1020
    const COLORREF kConstants[3][12] = {
        {RGB(227, 239, 255), RGB(202, 225, 252), RGB(135, 173, 228), RGB(203, 221, 246), RGB(161, 196, 248),
         RGB(121, 161, 220), RGB(0, 45, 150), RGB(221, 236, 254), RGB(74, 122, 201), RGB(0, 45, 134),
         RGB(196, 219, 249), RGB(101, 143, 224)},
        {RGB(255, 255, 237), RGB(206, 219, 167), RGB(184, 199, 146), RGB(230, 230, 209), RGB(186, 200, 143),
         RGB(164, 180, 120), RGB(117, 141, 94), RGB(243, 242, 231), RGB(190, 198, 152), RGB(90, 107, 70),
         RGB(210, 223, 174), RGB(161, 176, 128)},
        {RGB(249, 249, 255), RGB(225, 226, 236), RGB(159, 157, 185), RGB(215, 215, 226), RGB(184, 185, 202),
         RGB(128, 126, 158), RGB(124, 124, 148), RGB(238, 238, 244), RGB(177, 176, 195), RGB(92, 91, 121),
         RGB(207, 207, 222), RGB(169, 168, 191)},
    };
    for (int nScheme = 1; nScheme <= 3; ++nScheme)
    {
        const COLORREF* c = kConstants[nScheme - 1];
        const bool bSilver = nScheme == 3;
        Table t;
        CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
        CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
        // ASSERT stops this scheme at once if the themed path was not taken, since every row below
        // would fail with it.
        ASSERT_TRUE(CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, nScheme, b, k));
        struct
        {
            int nIndex;
            COLORREF clr;
        } rows[] = {
            {1000, H(b, 0, 0.2, 0)},
            {1001, H(k, 0.02, 0.6, 0.45)},
            {1002, H(b, 0, -0.25, 0)},
            {1009, H(b, 0, -0.25, 0)},
            {2008, H(b, 0, -0.25, 0)},
            {1010, RGB(1, 2, 3)},
            {1011, RGB(1, 2, 3)},
            {2010, b},
            {2006, RGB(0, 0, 0)},
            {2011, d2},
            {2000, H(b, 0, 0.2, 0)},
            {2001, lt},
            {2002, d2},
            {2003, H(k, 0, -0.3, 0.45)},
            {2004, H(H(H(b, 0, 0.2, 0), 0, -0.25, 0.1), 0, -0.5, 0)},
            {2005, d1},
            {2009, H(b, 0, 0.5, 0)},
            {3000, bSilver ? H(b, 0, 0.845, 0.1) : H(b, 0, 0.43, 0)},
            {3001, bSilver ? H(b, 0, 0.45, 0.1) : H(b, 0.02, 0.07, 0)},
            {3010, H(b, 0, 0.98, 0)},
            {3011, H(b, 0, -0.45, 0)},
            {3003, H(b, 0, -0.6, 0)},
            {3002, H(b, 0, 0.95, 0)},
            {3004, H(b, 0, -0.1, 0)},
            {3005, H(b, 0, -0.6, 0)},
            {3006, H(k, 0, 0.85, 0)},
            {3007, H(k, 0, -0.05, 0)},
            {3008, H(k, 0, 0.3, 0)},
            {3009, H(k, 0, -0.3, 0)},
            {3012, H(b, 0, 0.97, 0)},
            {3013, H(b, 0, -0.97, 0)},
            {3014, shadow},
            {3015, c[0]},
            {3016, c[1]},
            {3017, c[2]},
            {3018, c[3]},
            {3019, c[4]},
            {3020, c[5]},
            {2007, c[6]},
            {3021, H(k, 0.05, 0.75, 0)},
            {3022, H(k, -0.05, -0.02, 0)},
            {3023, H(k, 0.02, 0.4, 0)},
            {3024, H(k, -0.07, -0.31, 0)},
            {3025, H(k, -0.07, -0.31, 0)},
            {3026, H(k, 0.02, 0.4, 0)},
            {3027, H(b, 0.1, -0.55, 0)},
            {3028, H(b, 0.02, -0.23, -0.25)},
            {3029, H(b, 0.05, -0.6, 0)},
            {3030, H(b, 0, 0.45, 0)},
            {3031, H(b, 0, 0, 0)},
            {3032, H(b, 0, 0.55, 0.2)},
            {3033, H(b, 0, -0.13, -0.15)},
            {3034, c[0]},
            {3035, c[2]},
            {1012, c[7]},
            {1013, c[8]},
            {1014, c[9]},
            {1015, c[9]},
            {1016, c[9]},
            {1017, c[9]},
            {1018, c[10]},
            {1021, c[10]},
            {1019, c[11]},
            {1020, c[11]},
            // the five system entries in Luna tones
            {15, b},
            {22, H(b, 0, 0.45, 0.1)},
            {20, H(b, 0, 0.75, 0)},
            {16, shadow},
            {21, H(b, 0, -0.75, 0)},
        };
        for (const auto& r : rows)
            EXPECT_EQ(t.Get(r.nIndex), r.clr) << nScheme << " " << r.nIndex;
        // The eight 3D edge indices and 2008 must resolve to one shared entry, not nine equal
        // ones.
        EXPECT_EQ(EntriesOfOneColour(t, {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 2008}), 1);
        EXPECT_EQ(EntryOf(t, 2010), 15);
        // Index 2006 stays on system entry 18, so it follows the button text rather than an
        // installed black.
        EXPECT_EQ(EntryOf(t, 2006), 18);
        EXPECT_EQ(EntryOf(t, 3014), 16);
    }
}

TEST(ExtColorTable, Office2003EntriesAreSharedOnlyWhereARuleSaysSo)
{
    Table sys;
    Office2003SystemTable(sys);
    // These pairs and triples hold one colour each, yet only 3006/3007 and 3008/3009 share an
    // entry, so a change to one of the others leaves the rest alone.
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
    // On the themed path the four indices 1014 to 1017 take the same constant but get four
    // separate entries, unlike the system path.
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
    // The Studio rules are applied on top of a finished Office 2003 table with the same scheme and
    // colours.
    CExtColorTable::InitStudio2005Colors(studio.colors, studio.map, 32, 1, b, k);
    EXPECT_EQ(EntriesOfOneColour(studio, {3021, 3022}), 2);
    EXPECT_EQ(EntriesOfOneColour(studio, {3023, 3024, 3025, 3026}), 4);
    // Here 1014 and 1016 share one entry, while the hot and pressed button indices 3021 to 3026
    // get an entry each.
    EXPECT_EQ(EntriesOfOneColour(studio, {1014, 1016}), 1);
}

// The Office 2003 system path row by row over the XP table of
// XpTableRowByRow (32 bits per pixel).
TEST(ExtColorTable, Office2003SystemRulesRowByRow)
{
    using M = CExtColorMath;
    auto H = M::AdjustColorHls;
    Table xp, t;
    CExtColorTable::RefreshSystemColors(xp.colors, FakeSysColor);
    CExtColorTable::InitXpColors(xp.colors, xp.map, FakeSysColor, 32);
    Office2003SystemTable(t);
    const COLORREF face = RGB(212, 208, 200), window = RGB(255, 255, 255), shadow = RGB(128, 128, 128),
                   xpFace = RGB(219, 216, 209), lightFace = RGB(249, 248, 247), pressed = RGB(133, 146, 181),
                   text = RGB(1, 2, 3);
    // The chain of 3017, 3019 and 3020 starts from the XP face, not the system face.
    const COLORREF dark = H(xpFace, 0, -0.04, 0);
    struct
    {
        int nIndex;
        COLORREF clr;
    } rows[] = {
        {3000, M::BlendColors(face, window, 222)},
        {3001, face},
        {3010, RGB(255, 255, 255)},
        {3011, H(window, 0, -0.36, -0.8)},
        {3003, H(shadow, 0, 0.2, 0)},
        {3002, window},
        {3004, H(shadow, 0, 0.7, 0.1)},
        {3005, H(shadow, 0, -0.05, 0)},
        {3006, H(pressed, 0, 0.3, 0)},
        {3007, H(pressed, 0, 0.3, 0)},
        {3008, H(pressed, 0, 0.6, 0)},
        {3009, H(pressed, 0, 0.6, 0)},
        {3012, window},
        {3013, RGB(0, 0, 0)},
        {3014, shadow},
        {3015, lightFace},
        {3016, H(xpFace, 0, 0.4, 0)},
        {3017, dark},
        {3018, M::BlendColors(window, xpFace, 500)},
        {3019, H(dark, 0, 0.3, 0)},
        {3020, H(dark, 0, -0.04, 0)},
        {3027, shadow},
        {3029, shadow},
        {3028, RGB(220, 220, 220)},
        {3031, RGB(220, 220, 220)},
        {3033, RGB(220, 220, 220)},
        {3030, RGB(250, 250, 250)},
        {3032, RGB(250, 250, 250)},
        {3034, lightFace},
        {3035, M::BlendColors(window, face, 550)},
        {1012, M::BlendColors(face, window, 50)},
        {1013, face},
        {1014, text},
        {1015, text},
        {1016, text},
        {1017, text},
        {1018, M::BlendColors(face, window, 39)},
        {1021, M::BlendColors(face, window, 39)},
        {1019, M::BlendColors(face, window, 70)},
        {1020, M::BlendColors(face, window, 70)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(t.Get(r.nIndex), r.clr) << r.nIndex;
    // These indices must map straight onto system entries, below 50, rather than onto copies of
    // them.
    for (int n : {3001, 3002, 3012, 3013, 3014})
        EXPECT_LT(EntryOf(t, n), 50) << n;
    // No mapping at all for 3021 to 3026 on the system path; compare the themed path, where each
    // one has an entry.
    for (int n = 3021; n <= 3026; ++n)
        EXPECT_EQ(EntryOf(t, n), -1) << n;
    // the XP-family indices keep the XP rules, the system entries stay
    for (int n = 1000; n <= 2011; ++n)
        if (n < 1012 || n > 1021)
        {
            EXPECT_EQ(t.Get(n), xp.Get(n)) << n;
        }
    // The system path leaves all 50 system entries as they were read, unlike the themed path,
    // which rewrites 15, 16, 20, 21 and 22.
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(t.Get(n), FakeSysColor(n)) << n;
}

TEST(ExtColorTable, Studio2005OliveKeepsTheSystemPathButItsCaptions)
{
    Table office, t;
    Office2003SystemTable(office);
    Office2003SystemTable(t);
    // Scheme 2 with zero colours, over the Office system table.
    CExtColorTable::InitStudio2005Colors(t.colors, t.map, 32, 2, 0, 0);
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(t.Get(n), office.Get(n)) << n;
    // Every index outside 1012 to 1021 must read what the plain Office table reads; the new
    // colours are limited to those indices and the captions.
    for (int n = 1000; n <= 3035; ++n)
        if (n < 1012 || n > 1021)
        {
            EXPECT_EQ(t.Get(n), office.Get(n)) << n;
        }
    const COLORREF face = RGB(212, 208, 200), shadow = RGB(128, 128, 128), window = RGB(255, 255, 255);
    EXPECT_EQ(t.Get(1012), CExtColorMath::BlendColors(face, window, 50));
    // The pressed caption colour 1013 is a blend of shadow and window, and 1019 and 1020 then
    // follow it.
    EXPECT_EQ(t.Get(1013), CExtColorMath::BlendColors(shadow, window, 60));
    for (int n : {1014, 1015, 1016, 1017})
        EXPECT_EQ(t.Get(n), RGB(1, 2, 3)) << n;
    EXPECT_EQ(t.Get(1018), CExtColorMath::BlendColors(face, window, 39));
    EXPECT_EQ(t.Get(1021), t.Get(1018));
    EXPECT_EQ(t.Get(1019), t.Get(1013));
    EXPECT_EQ(t.Get(1020), t.Get(1013));
    // The three caption indices 4000 to 4002 get fixed colours for this scheme.
    EXPECT_EQ(t.Get(4000), RGB(204, 199, 186));
    EXPECT_EQ(t.Get(4001), RGB(182, 195, 146));
    EXPECT_EQ(t.Get(4002), RGB(145, 160, 117));
}

TEST(ExtColorTable, Studio2005CaptionsWithoutAScheme)
{
    Table t;
    Office2003SystemTable(t);
    CExtColorTable::InitStudio2005Colors(t.colors, t.map, 32, 0, 0, 0);
    // Without a scheme the captions map onto system entries 3 and 2, which FakeSysColor returns as
    // greys.
    EXPECT_EQ(t.Get(4000), FakeSysColor(3));
    EXPECT_EQ(t.Get(4001), FakeSysColor(2));
    EXPECT_EQ(t.Get(4002), FakeSysColor(2));

    // at 8 bits the captions stay undefined and fall back to the face
    Table t8;
    CExtColorTable::RefreshSystemColors(t8.colors, FakeSysColor);
    CExtColorTable::InitXpColors(t8.colors, t8.map, FakeSysColor, 8);
    CExtColorTable::InitOffice2003Colors(t8.colors, t8.map, 8, 0, 0, 0);
    // At 8 bits even a themed scheme leaves 4000 to 4002 unmapped.
    CExtColorTable::InitStudio2005Colors(t8.colors, t8.map, 8, 1, RGB(225, 225, 210), RGB(49, 106, 197));
    for (int n = 4000; n <= 4002; ++n)
        EXPECT_EQ(t8.Get(n), FakeSysColor(15)) << n;
}

// The caption colours of each scheme, one new entry each, and the system
// caption entries without a scheme.
TEST(ExtColorTable, Studio2005CaptionColoursPerScheme)
{
    struct
    {
        int nScheme;
        COLORREF inactive, activeFrom, activeTo;
    } cases[] = {
        {1, RGB(204, 199, 186), RGB(59, 128, 237), RGB(49, 106, 197)},
        {2, RGB(204, 199, 186), RGB(182, 195, 146), RGB(145, 160, 117)},
        {3, RGB(240, 240, 245), RGB(211, 212, 221), RGB(166, 165, 191)},
        {0, FakeSysColor(3), FakeSysColor(2), FakeSysColor(2)},
    };
    const COLORREF b = RGB(225, 225, 210), k = RGB(49, 106, 197);
    for (const auto& c : cases)
    {
        Table t;
        CExtColorTable::RefreshSystemColors(t.colors, FakeSysColor);
        CExtColorTable::InitXpColors(t.colors, t.map, FakeSysColor, 32);
        // For scheme 2 the Office table is built on the system path (scheme 0), the same base the
        // olive test uses, before the Studio rules add the captions.
        CExtColorTable::InitOffice2003Colors(t.colors, t.map, 32, c.nScheme == 2 ? 0 : c.nScheme, b, k);
        CExtColorTable::InitStudio2005Colors(t.colors, t.map, 32, c.nScheme, b, k);
        EXPECT_EQ(t.Get(4000), c.inactive) << c.nScheme;
        EXPECT_EQ(t.Get(4001), c.activeFrom) << c.nScheme;
        EXPECT_EQ(t.Get(4002), c.activeTo) << c.nScheme;
        if (c.nScheme == 0)
        {
            EXPECT_EQ(EntryOf(t, 4000), 3);
            EXPECT_EQ(EntryOf(t, 4001), 2);
            EXPECT_EQ(EntryOf(t, 4002), 2);
        }
        else
        {
            // Themed captions are installed colours, at entry 50 or above, and the inactive, the
            // active start and the active end each have their own entry.
            EXPECT_GE(EntryOf(t, 4000), 50);
            EXPECT_NE(EntryOf(t, 4000), EntryOf(t, 4001));
            EXPECT_NE(EntryOf(t, 4001), EntryOf(t, 4002));
        }
    }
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
    // Unlike the Office light face, this one stops after the red and green step, without the final
    // lightening.
    COLORREF lt = H(b, 0, 0.95, -0.05);
    lt = RGB(GetRValue(lt) + CExtColorMath::MulDivRound(255 - GetRValue(lt), 40, 100),
             GetGValue(lt) + CExtColorMath::MulDivRound(255 - GetGValue(lt), 20, 100), GetBValue(lt));
    // Truncating scaling by 857/1000: 225 gives 192 and 210 gives 179, so the colour is
    // RGB(192,192,179).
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
        {1013, CExtColorMath::BlendColors(H(b, 0, -0.3, -0.5), RGB(255, 255, 255), 60)},
        {1014, RGB(1, 2, 3)},
        {1017, RGB(1, 2, 3)},
        {1018, CExtColorMath::BlendColors(b, RGB(255, 255, 255), 39)},
        {1021, CExtColorMath::BlendColors(b, RGB(255, 255, 255), 39)},
        {1019, CExtColorMath::BlendColors(H(b, 0, -0.3, -0.5), RGB(255, 255, 255), 60)},
        {1020, CExtColorMath::BlendColors(H(b, 0, -0.3, -0.5), RGB(255, 255, 255), 60)},
        {1003, lt},
        {1004, lt},
        {1005, lt},
        {1006, lt},
        {1007, lt},
        {1008, lt},
        {1011, RGB(1, 2, 3)},
        {2000, b},
        {2009, b},
        {2010, b},
        {3002, H(b, 0, 0.95, 0)},
        {3003, H(b, 0, -0.2, 0)},
        {3004, H(b, 0, 0.6, 0)},
        {3006, H(k, 0, 0.7, 0)},
        {3008, H(k, 0, 0.5, 0)},
        {3009, H(k, 0, 0.5, 0)},
        {3010, H(b, 0, 0.98, 0)},
        {3011, H(b, 0, -0.4, 0)},
        {3012, H(b, 0, 0.97, 0)},
        {3013, H(b, 0, -0.97, 0)},
        {3016, RGB(246, 244, 236)},
        {3018, RGB(245, 245, 241)},
        {3019, RGB(222, 222, 209)},
        {3021, H(k, 0, 0.7, 0)},
        {3023, H(k, 0, 0.5, 0)},
        {3024, H(k, 0, 0.5, 0)},
        {3025, H(k, 0, 0.5, 0)},
        {3028, H(b, 0.02, -0.23, -0.25)},
        {3029, H(b, 0.05, -0.6, 0)},
        {3030, H(b, 0, 0.45, 0)},
        {3031, H(b, 0, 0, 0)},
        {3032, H(b, 0, 0.55, 0.2)},
        {4000, RGB(204, 199, 186)},
        {4001, RGB(59, 128, 237)},
        {4002, RGB(49, 106, 197)},
    };
    // Each row is checked on its own, so one wrong colour reports its index without hiding the
    // rest.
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
    // The silver Studio rules change nothing the Office table already set outside 1012 to 1021.
    // The 3000 check below confirms that the silver background survives.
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
    // Takes the task band's seven colours and writes the two results through the pointers.
    CExtColorTable::LunaBaseColors(taskBand, &base, &accent);
    // the hint's hue and saturation at the edges' mean lightness
    EXPECT_EQ(base, RGB(0, 0, 255));
    // The accent keeps the accent hint, with only its hue shifted by 0.01.
    EXPECT_EQ(accent, CExtColorMath::AdjustColorHls(RGB(200, 100, 50), 0.01, 0, 0));
}

} // namespace
