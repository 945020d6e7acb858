// The stock cells: tiny VOB sequences the program carries for content that
// is not on the source disc. Hiding a block shows a blank cell in its place,
// a new cell needs content, and merging discs adds a two-button menu that
// lets the viewer choose a disc. At start-up each sequence becomes a
// memory-backed source VOB set, and the first ILVU of each is kept in a
// table for the edit operations to copy. Besides the four cells of 720-wide
// pictures there is a blank cell for each smaller picture size a title set
// may have, since a title set keeps one picture size throughout.
#pragma once

#include "framework/core/AfxTypes.h"

#include <cstdint>

class CVobCell;

enum : int
{
    STOCK_EMPTY_PAL = 0,    // "Stock::Empty_Pal": black, 720 x 576, 25 frames/s
    STOCK_EMPTY_NTSC = 1,   // "Stock::Empty_Ntsc": black, 720 x 480, 29.97 frames/s
    STOCK_MERGE_2_PAL = 2,  // "Stock::Merge_2_Pal": chooser menu of two buttons
    STOCK_MERGE_2_NTSC = 3, // "Stock::Merge_2_Ntsc"
    // Black like the empty cells, at the other picture sizes.
    STOCK_EMPTY_PAL_704x576 = 4,
    STOCK_EMPTY_PAL_352x576 = 5,
    STOCK_EMPTY_PAL_352x288 = 6,
    STOCK_EMPTY_NTSC_704x480 = 7,
    STOCK_EMPTY_NTSC_352x480 = 8,
    STOCK_EMPTY_NTSC_352x240 = 9,
    STOCK_CELL_COUNT = 10,
};

// The sectors, as tools/stockcells/make_stockcells.py generates them.
extern const BYTE g_abStockEmptyPal[10240];
extern const BYTE g_abStockEmptyNtsc[10240];
extern const BYTE g_abStockMerge2Pal[36864];
extern const BYTE g_abStockMerge2Ntsc[34816];
extern const BYTE g_abStockEmptyPal704x576[10240];
extern const BYTE g_abStockEmptyPal352x576[10240];
extern const BYTE g_abStockEmptyPal352x288[10240];
extern const BYTE g_abStockEmptyNtsc704x480[10240];
extern const BYTE g_abStockEmptyNtsc352x480[10240];
extern const BYTE g_abStockEmptyNtsc352x240[10240];

// Builds the sets and the table once; false when they exist already or a
// set could not be built (the table then stays empty).
bool CreateStockCells();
// The first ILVU of stock cell nIndex; none before the cells are created or
// for another index.
CVobCell* GetStockCell(int nIndex);
// The blank cell of the standard for pictures nWidth wide and of half the
// standard's height or of the full one: the empty cell of that size, or the
// 720-wide one for a size that DVD-Video does not have.
int GetBlankStockIndex(bool bPal, int nWidth, bool bHalfHeight);
// The picture size of the stock cell that cell is (or is a copy of); false
// for any other cell.
bool GetStockPictureSize(const CVobCell& cell, int& nWidth, int& nHeight);
// Forgets the table (the sets stay registered until the registry goes);
// false when nothing was created.
bool ReleaseStockCells();
