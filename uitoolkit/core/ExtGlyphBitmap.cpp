/*
 * Defines the toolkit's built-in glyph set and the copy, rotate and release operations of
 * CExtGlyphBitmap. Each glyph is drawn as a text grid that a constexpr helper turns into an array
 * of colour indices, and a glyph over such an array points at it without owning it. Variants are
 * made by copying a source glyph into a new owned block and turning it clockwise, so only those
 * copies free memory. The numbered table collects the anonymous glyphs in GlyphNumber order, and
 * the named static members serve the themes' parts. Rotated glyphs must be defined after their
 * sources in this file.
 */
#include "uitoolkit/core/ExtGlyphBitmap.h"

#include <cstring>
#include <new>

namespace
{

// A glyph's pixels written as text, one character per pixel and row after
// row from the top: '.' is index 0 (transparent), a digit its index.
template <int W, int H>
struct GlyphGrid
{
    UINT data[W * H];
};

// Converts the picture at compile time: '.' becomes 0 and a digit d becomes d, so "..1.." gives
// {0,0,1,0,0}.
template <int W, int H, size_t N>
constexpr GlyphGrid<W, H> Grid(const char (&text)[N])
{
    // N counts the null that ends the concatenated row literals, so a 5 by 3 glyph needs 15
    // characters and an N of 16; a row that is too long or too short fails the build.
    static_assert(N == W * H + 1, "a glyph grid holds width x height characters");
    GlyphGrid<W, H> grid{};
    for (int i = 0; i < W * H; ++i)
        grid.data[i] = text[i] == '.' ? 0u : (UINT)(text[i] - '0');
    return grid;
}

// Keeps the index array as a named constexpr object, so the glyph built on it points at storage
// that lasts for the whole program.
#define KX_GLYPH_DATA(name, w, h, text) constexpr GlyphGrid<w, h> name##Data = Grid<w, h>(text);
// Builds the array and a glyph over it; the glyph uses the constexpr constructor, so it neither
// owns nor frees the array.
#define KX_GLYPH(name, w, h, colors, text)                                                                             \
    KX_GLYPH_DATA(name, w, h, text)                                                                                    \
    const CExtGlyphBitmap name(w, h, colors, name##Data.data);

// clang-format off
KX_GLYPH(gEmpty, 9, 9, 2,
    "........."
    "........."
    "........."
    "........."
    "........."
    "........."
    "........."
    "........."
    ".........")
KX_GLYPH(gClose, 9, 9, 2,
    "........."
    "11.....11"
    ".11...11."
    "..11.11.."
    "...111..."
    "..11.11.."
    ".11...11."
    "11.....11"
    ".........")
KX_GLYPH(gArrowUp, 9, 9, 2,
    "........."
    "........."
    "....1...."
    "...111..."
    "..11111.."
    ".1111111."
    "........."
    "........."
    ".........")
const CExtGlyphBitmap gArrowDown(gArrowUp, 180);
// Left is Up turned clockwise by 270, which is a quarter turn counter-clockwise.
const CExtGlyphBitmap gArrowLeft(gArrowUp, 270);
// Copies gArrowLeft, so it must stay below it: dynamic initialization within this file runs in
// definition order, and a source that was not yet built would be copied as an empty glyph.
const CExtGlyphBitmap gArrowRight(gArrowLeft, 180);
KX_GLYPH(gMinimize, 9, 9, 2,
    "........."
    "........."
    "........."
    "........."
    "........."
    "........."
    ".1111111."
    ".1111111."
    ".........")
KX_GLYPH(gRestore, 9, 9, 2,
    "..111111."
    "..111111."
    "..1....1."
    "111111.1."
    "111111.1."
    "1....111."
    "1....1..."
    "1....1..."
    "111111...")
KX_GLYPH(gMaximize, 9, 9, 2,
    "111111111"
    "111111111"
    "1.......1"
    "1.......1"
    "1.......1"
    "1.......1"
    "1.......1"
    "1.......1"
    "111111111")
KX_GLYPH(gHelp, 9, 9, 2,
    "..11111.."
    ".11...11."
    ".....11.."
    "....11..."
    "...11...."
    "...11...."
    "........."
    "...11...."
    "...11....")
KX_GLYPH(gPinVertical, 9, 9, 2,
    "..11111.."
    "..1..11.."
    "..1..11.."
    "..1..11.."
    ".1111111."
    "....1...."
    "....1...."
    "....1...."
    ".........")
const CExtGlyphBitmap gPinHorizontal(gPinVertical, 90);
KX_GLYPH(gStemArrowUp, 9, 9, 2,
    "....1...."
    "...111..."
    "..11111.."
    ".1111111."
    "111111111"
    "..11111.."
    "..11111.."
    "..11111.."
    ".........")
const CExtGlyphBitmap gStemArrowDown(gStemArrowUp, 180);
const CExtGlyphBitmap gStemArrowLeft(gStemArrowUp, 270);
const CExtGlyphBitmap gStemArrowRight(gStemArrowLeft, 180);
KX_GLYPH(gCloseThin, 9, 9, 2,
    "........."
    ".1.....1."
    "..1...1.."
    "...1.1..."
    "....1...."
    "...1.1..."
    "..1...1.."
    ".1.....1."
    ".........")
KX_GLYPH(gHollowArrowUp, 9, 9, 2,
    "........."
    "....1...."
    "...1.1..."
    "..1...1.."
    ".1.....1."
    "111111111"
    "........."
    "........."
    ".........")
const CExtGlyphBitmap gHollowArrowDown(gHollowArrowUp, 180);
const CExtGlyphBitmap gHollowArrowLeft(gHollowArrowUp, 270);
const CExtGlyphBitmap gHollowArrowRight(gHollowArrowLeft, 180);
KX_GLYPH(gCloseSmall, 9, 9, 2,
    "........."
    ".11...11."
    "..11.11.."
    "...111..."
    "...111..."
    "..11.11.."
    ".11...11."
    "........."
    ".........")
KX_GLYPH(gPlus, 9, 9, 2,
    "........."
    "........."
    "....1...."
    "....1...."
    "..11111.."
    "....1...."
    "....1...."
    "........."
    ".........")
KX_GLYPH(gMinus, 9, 9, 2,
    "........."
    "........."
    "........."
    "........."
    "..11111.."
    "........."
    "........."
    "........."
    ".........")
KX_GLYPH(gBoxedPlus, 9, 9, 2,
    "111111111"
    "1.......1"
    "1...1...1"
    "1...1...1"
    "1.11111.1"
    "1...1...1"
    "1...1...1"
    "1.......1"
    "111111111")
KX_GLYPH(gBoxedMinus, 9, 9, 2,
    "111111111"
    "1.......1"
    "1.......1"
    "1.......1"
    "1.11111.1"
    "1.......1"
    "1.......1"
    "1.......1"
    "111111111")
KX_GLYPH(gCircledPlus, 9, 9, 2,
    "..11111.."
    ".1.....1."
    "1...1...1"
    "1...1...1"
    "1.11111.1"
    "1...1...1"
    "1...1...1"
    ".1.....1."
    "..11111..")
KX_GLYPH(gCircledMinus, 9, 9, 2,
    "..11111.."
    ".1.....1."
    "1.......1"
    "1.......1"
    "1.11111.1"
    "1.......1"
    "1.......1"
    ".1.....1."
    "..11111..")
KX_GLYPH(gBigArrowUp, 11, 11, 2,
    ".....1....."
    "....111...."
    "...11111..."
    "..1111111.."
    ".111111111."
    "11111111111"
    "...11111..."
    "...11111..."
    "...11111..."
    "...11111..."
    "...........")
const CExtGlyphBitmap gBigArrowDown(gBigArrowUp, 180);
const CExtGlyphBitmap gBigArrowLeft(gBigArrowUp, 270);
const CExtGlyphBitmap gBigArrowRight(gBigArrowLeft, 180);
KX_GLYPH(gArrowTopLeft, 11, 11, 2,
    "1111111...."
    "111111....."
    "11111......"
    "111111....."
    "1111111...."
    "11...111..."
    "1.....111.."
    ".......111."
    "........111"
    ".........11"
    "..........1")
const CExtGlyphBitmap gArrowTopRight(gArrowTopLeft, 90);
// Each corner arrow turns the previous one a further quarter turn clockwise, so top-right,
// bottom-right and bottom-left are top-left turned by 90, 180 and 270.
const CExtGlyphBitmap gArrowBottomRight(gArrowTopRight, 90);
const CExtGlyphBitmap gArrowBottomLeft(gArrowBottomRight, 90);
KX_GLYPH(gSmallArrowUp, 5, 3, 2,
    "..1.."
    ".111."
    "11111")
const CExtGlyphBitmap gSmallArrowDown(gSmallArrowUp, 180);
// Turning the 5 by 3 up arrow by 270 yields a 3 by 5 glyph whose tip, at x 2 on row 0, lands at
// index (5-1-2)*3+0 = 6, the middle of the left column.
const CExtGlyphBitmap gSmallArrowLeft(gSmallArrowUp, 270);
const CExtGlyphBitmap gSmallArrowRight(gSmallArrowLeft, 180);
KX_GLYPH(gEllipsis, 9, 3, 2,
    "........."
    "1...1...1"
    ".........")
KX_GLYPH(g3dArrowUp, 10, 10, 4,
    "....12...."
    "....12...."
    "...1..2..."
    "...1..2..."
    "..1....2.."
    "..1....2.."
    ".1......2."
    ".1......2."
    "1........2"
    "3333333333")
KX_GLYPH(g3dArrowDown, 10, 10, 4,
    "3333333333"
    "1........2"
    ".1......2."
    ".1......2."
    "..1....2.."
    "..1....2.."
    "...1..2..."
    "...1..2..."
    "....12...."
    "....12....")
const CExtGlyphBitmap g3dArrowLeft(g3dArrowDown, 90);
// Right comes from Up and left from Down, both by 90, so both copies end with index 1 along the
// top and 2 along the bottom, with the index-3 base on the side opposite the tip.
const CExtGlyphBitmap g3dArrowRight(g3dArrowUp, 90);
KX_GLYPH(gBarArrowDown, 7, 7, 2,
    "1111111"
    "1111111"
    "......."
    "1111111"
    ".11111."
    "..111.."
    "...1...")
KX_GLYPH(gChevronArrowDown, 7, 12, 2,
    "1...1.."
    "11..11."
    ".11..11"
    "11..11."
    "1...1.."
    "......."
    "......."
    "......."
    "11111.."
    ".111..."
    "..1...."
    ".......")
KX_GLYPH(gFilledBoxedPlus, 9, 9, 3,
    "111111111"
    "122222221"
    "122212221"
    "122212221"
    "121111121"
    "122212221"
    "122212221"
    "122222221"
    "111111111")
KX_GLYPH(gFilledBoxedMinus, 9, 9, 3,
    "111111111"
    "122222221"
    "122222221"
    "122222221"
    "121111121"
    "122222221"
    "122222221"
    "122222221"
    "111111111")
KX_GLYPH(gBarArrowUp, 7, 7, 2,
    "1111111"
    "1111111"
    "......."
    "...1..."
    "..111.."
    ".11111."
    "1111111")
KX_GLYPH(gBarArrowLeft, 7, 7, 2,
    "11....1"
    "11...11"
    "11..111"
    "11.1111"
    "11..111"
    "11...11"
    "11....1")
KX_GLYPH(gArrowDownBar, 7, 7, 2,
    "1111111"
    ".11111."
    "..111.."
    "...1..."
    "......."
    "1111111"
    "1111111")
KX_GLYPH(gArrowRightBar, 7, 7, 2,
    "1....11"
    "11...11"
    "111..11"
    "1111.11"
    "111..11"
    "11...11"
    "1....11")

KX_GLYPH_DATA(gDropDownArrow, 5, 3,
    "11111"
    ".111."
    "..1..")
KX_GLYPH_DATA(gExpandChevrons, 8, 5,
    "11..11.."
    ".11..11."
    "..11..11"
    ".11..11."
    "11..11..")
KX_GLYPH_DATA(gExpandArrow2003, 5, 6,
    "11111"
    "....."
    "....."
    "11111"
    ".111."
    "..1..")
KX_GLYPH_DATA(gExpandChevrons2003, 6, 5,
    "1..1.."
    ".1..1."
    "..1..1"
    ".1..1."
    "1..1..")
KX_GLYPH_DATA(gSubmenuArrow, 12, 16,
    "............"
    "............"
    "............"
    "......1....."
    "......11...."
    "......111..."
    "......1111.."
    "......11111."
    "......111111"
    "......11111."
    "......1111.."
    "......111..."
    "......11...."
    "......1....."
    "............"
    "............")
KX_GLYPH_DATA(gSubmenuArrowSplit, 12, 16,
    "1..........."
    "1..........."
    "1..........."
    "1.....1....."
    "1.....11...."
    "1.....111..."
    "1.....1111.."
    "1.....11111."
    "1.....111111"
    "1.....11111."
    "1.....1111.."
    "1.....111..."
    "1.....11...."
    "1.....1....."
    "1..........."
    "1...........")
// clang-format on

#undef KX_GLYPH
#undef KX_GLYPH_DATA

} // namespace

// Entries follow the GlyphNumber order, so a GlyphNumber value selects its glyph here. The array
// is sized by GLYPH_COUNT, so a missing entry would leave a trailing null pointer and an extra one
// fails to compile.
const CExtGlyphBitmap* const CExtGlyphBitmap::g_GlyphTable[CExtGlyphBitmap::GLYPH_COUNT] = {
    &gEmpty,
    &gClose,
    &gArrowUp,
    &gArrowDown,
    &gArrowLeft,
    &gArrowRight,
    &gMinimize,
    &gRestore,
    &gMaximize,
    &gHelp,
    &gPinVertical,
    &gPinHorizontal,
    &gStemArrowUp,
    &gStemArrowDown,
    &gStemArrowLeft,
    &gStemArrowRight,
    &gCloseThin,
    &gHollowArrowUp,
    &gHollowArrowDown,
    &gHollowArrowLeft,
    &gHollowArrowRight,
    &gCloseSmall,
    &gPlus,
    &gMinus,
    &gBoxedPlus,
    &gBoxedMinus,
    &gCircledPlus,
    &gCircledMinus,
    &gBigArrowUp,
    &gBigArrowDown,
    &gBigArrowLeft,
    &gBigArrowRight,
    &gArrowTopLeft,
    &gArrowTopRight,
    &gArrowBottomRight,
    &gArrowBottomLeft,
    &gSmallArrowUp,
    &gSmallArrowDown,
    &gSmallArrowLeft,
    &gSmallArrowRight,
    &gEllipsis,
    &g3dArrowUp,
    &g3dArrowDown,
    &g3dArrowLeft,
    &g3dArrowRight,
    &gBarArrowDown,
    &gChevronArrowDown,
    &gFilledBoxedPlus,
    &gFilledBoxedMinus,
    &gBarArrowUp,
    &gBarArrowLeft,
    &gArrowDownBar,
    &gArrowRightBar,
};

// The named glyphs over constant data are built before any code runs; the
// rotated ones are copies of them, made after them within this file.
const CExtGlyphBitmap CExtGlyphBitmap::GlyphDropDownArrow(5, 3, 2, gDropDownArrowData.data);
// A 270 turn makes the 5 by 3 drop-down arrow 3 wide and 5 high with its tip at the right; the 90
// turn below puts the tip at the left.
const CExtGlyphBitmap CExtGlyphBitmap::GlyphDropDownArrowVert(GlyphDropDownArrow, 270);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphExpandArrowVert(GlyphDropDownArrow, 90);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphExpandChevrons(8, 5, 2, gExpandChevronsData.data);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphExpandChevronsVert(GlyphExpandChevrons, 90);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphExpandArrow2003(5, 6, 2, gExpandArrow2003Data.data);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphExpandArrow2003Vert(GlyphExpandArrow2003, 270);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphExpandChevrons2003(6, 5, 2, gExpandChevrons2003Data.data);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphExpandChevrons2003Vert(GlyphExpandChevrons2003, 90);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphSubmenuArrow(12, 16, 2, gSubmenuArrowData.data);
const CExtGlyphBitmap CExtGlyphBitmap::GlyphSubmenuArrowSplit(12, 16, 2, gSubmenuArrowSplitData.data);

// Reset comes first because this constructor does not initialise the members itself, and CopyFrom
// starts with Empty, which reads m_bOwnsData. If the copy cannot be allocated, the glyph stays
// empty at 0 by 0, and Rotate, seeing no data, leaves it that way.
CExtGlyphBitmap::CExtGlyphBitmap(const CExtGlyphBitmap& source, int nAngle)
{
    Reset();
    CopyFrom(source);
    Rotate(nAngle);
}

// Forgets the data pointer without freeing it, so on a glyph that owns its block it must follow a
// release, as it does in Empty.
void CExtGlyphBitmap::Reset()
{
    m_nWidth = 0;
    m_nHeight = 0;
    m_nColors = 1;
    m_pData = nullptr;
    m_bOwnsData = FALSE;
}

void CExtGlyphBitmap::Empty()
{
    // Glyphs over constant arrays do not own them, so destroying them frees nothing.
    if (m_bOwnsData)
        delete[] m_pData;
    Reset();
}

bool CExtGlyphBitmap::CopyFrom(const CExtGlyphBitmap& source)
{
    // Any block this glyph owned is released first, so copying onto an existing glyph does not
    // leak.
    Empty();
    if (source.m_pData != nullptr)
    {
        // The copy is owned even when the source points at constant data, which is what lets
        // Rotate turn it.
        const size_t n = (size_t)source.m_nWidth * source.m_nHeight;
        UINT* pData = new (std::nothrow) UINT[n];
        // On failure the glyph is left as Empty made it, at 0 by 0, not with the source's size.
        if (pData == nullptr)
            return false;
        memcpy(pData, source.m_pData, n * sizeof(UINT));
        m_pData = pData;
        m_bOwnsData = TRUE;
    }
    m_nWidth = source.m_nWidth;
    m_nHeight = source.m_nHeight;
    m_nColors = source.m_nColors;
    return true;
}

void CExtGlyphBitmap::Rotate(int nAngle)
{
    // Turning in place writes into the data block, so glyphs that do not own their data, empty
    // glyphs and any angle other than the three quarter turns return unchanged.
    if ((nAngle != 90 && nAngle != 180 && nAngle != 270) || m_pData == nullptr || !m_bOwnsData)
        return;
    const int w = m_nWidth, h = m_nHeight;
    UINT* pTurned = new (std::nothrow) UINT[(size_t)w * h];
    // If the scratch block cannot be allocated, the glyph is left unturned.
    if (pTurned == nullptr)
        return;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const UINT v = m_pData[(size_t)y * w + x];
            // Source pixel (x, y) moves to (w-1-x, h-1-y) for 180, to column h-1-y of row x in an
            // h-wide result for 90, and to column y of row w-1-x for 270. In a 9 by 9 glyph, 90
            // sends the top-left pixel (0, 0) to index 8, the top-right corner.
            if (nAngle == 180)
                pTurned[(size_t)(h - 1 - y) * w + (w - 1 - x)] = v;
            else if (nAngle == 90)
                pTurned[(size_t)x * h + (h - 1 - y)] = v;
            else
                pTurned[(size_t)(w - 1 - x) * h + y] = v;
        }
    }
    // The turned indices go back into the glyph's own block, so a pointer
    // taken from GetData() before the turn stays valid.
    memcpy(const_cast<UINT*>(m_pData), pTurned, (size_t)w * h * sizeof(UINT));
    delete[] pTurned;
    // Quarter turns swap the sides, so a 12 by 16 glyph becomes 16 by 12; the pixel count w*h
    // stays the same, which is why the original block can hold the result.
    if (nAngle != 180)
    {
        m_nWidth = h;
        m_nHeight = w;
    }
}
