/*
 * Builds the stock cells from sector arrays compiled into the program and keeps their first ILVUs
 * in a table that lasts for the whole process. CreateStockCells turns each row of kSources into a
 * memory-backed VOB set and records its cell at the row's index. The merge cells get a stream set
 * made by MakeMergeStreams. GetStockCell and GetStockPictureSize read the table, and
 * ReleaseStockCells empties it under the scan scheduler's lock. A lookup finds a cell only after
 * creation, and creation succeeds a second time only after a release.
 */
#include "DVD/source/StockCells.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DVD/source/VobScan.h"
#include "Shared/source/DvdLog.h"

#include <memory>

namespace
{

// One row per stock cell. Row i must describe the cell of enum value i, because the table is
// filled in row order and GetStockPictureSize reads row i for table entry i.
struct CStockCellSource
{
    const char* pszName;
    const BYTE* pSectors;
    // Byte length of the sector array, taken with sizeof so it always matches the extern's
    // declared size.
    uint32_t nSize;
    // The first video attribute byte of the merge cells' stream set; 0 for
    // the empty cells, which take their standard from the elapsed time.
    BYTE nVideo;
    // The picture size that GetStockPictureSize reports for this cell and for its copies.
    int nWidth;
    int nHeight;
};

const CStockCellSource kSources[STOCK_CELL_COUNT] = {
    {"Stock::Empty_Pal", g_abStockEmptyPal, sizeof(g_abStockEmptyPal), 0, 720, 576},
    {"Stock::Empty_Ntsc", g_abStockEmptyNtsc, sizeof(g_abStockEmptyNtsc), 0, 720, 480},
    {"Stock::Merge_2_Pal", g_abStockMerge2Pal, sizeof(g_abStockMerge2Pal), 0x53, 720, 576},
    {"Stock::Merge_2_Ntsc", g_abStockMerge2Ntsc, sizeof(g_abStockMerge2Ntsc), 0x43, 720, 480},
    {"Stock::Empty_Pal_704x576", g_abStockEmptyPal704x576, sizeof(g_abStockEmptyPal704x576), 0, 704, 576},
    {"Stock::Empty_Pal_352x576", g_abStockEmptyPal352x576, sizeof(g_abStockEmptyPal352x576), 0, 352, 576},
    {"Stock::Empty_Pal_352x288", g_abStockEmptyPal352x288, sizeof(g_abStockEmptyPal352x288), 0, 352, 288},
    {"Stock::Empty_Ntsc_704x480", g_abStockEmptyNtsc704x480, sizeof(g_abStockEmptyNtsc704x480), 0, 704, 480},
    {"Stock::Empty_Ntsc_352x480", g_abStockEmptyNtsc352x480, sizeof(g_abStockEmptyNtsc352x480), 0, 352, 480},
    {"Stock::Empty_Ntsc_352x240", g_abStockEmptyNtsc352x240, sizeof(g_abStockEmptyNtsc352x240), 0, 352, 240},
};

struct CStockTable
{
    // Cell pointers in kSources order; empty whenever bCreated is false.
    CGrowArray<CVobCell*> cells;
    bool bCreated = false;
};

// Never destroyed: the scheduler empties it while static objects go away.
CStockTable& GetTable()
{
    static CStockTable* pTable = new CStockTable;
    return *pTable;
}

// MPEG-2 video of the standard, no audio, one sub-picture stream with zero
// attributes.
std::unique_ptr<CStreamSet> MakeMergeStreams(BYTE nVideo)
{
    std::unique_ptr<CStreamSet> pStreams(new CStreamSet(nullptr, true));
    BYTE block[STREAM_BLOCK_SIZE] = {};
    block[0] = nVideo;
    block[85] = 1; // one sub-picture stream (big-endian count at byte 84)
    // Read as a menu, so no multichannel bytes are taken. The zeroed block leaves the audio count
    // at 0.
    pStreams->ReadIfo(block, true);
    return pStreams;
}

} // namespace

bool CreateStockCells()
{
    CStockTable& table = GetTable();
    if (table.bCreated)
        return false;
    for (int i = 0; i < STOCK_CELL_COUNT; ++i)
    {
        const CStockCellSource& source = kSources[i];
        // Each set gets a fresh log, so an error from one source cannot fail the next one.
        CDvdLog log;
        std::unique_ptr<CStreamSet> pStreams;
        if (source.nVideo != 0)
            pStreams = MakeMergeStreams(source.nVideo);
        CVobData* pSet = new CVobData(log, source.pszName, source.nSize, source.pSectors, pStreams.get());
        // All four checks must pass. A set with no pristine block has no cell to take.
        if (log.IsCancelled() || log.HasError() || !pSet->IsUsable() || pSet->GetPristineBlocks().GetBlockCount() == 0)
        {
            delete pSet;
            // A later attempt starts again from an empty table.
            table.cells.SetSize(0);
            return false;
        }
        RegisterVobData(pSet);
        // The stock cell is the first ILVU of the set's first pristine block.
        CVobCell* pCell = pSet->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
        pCell->SetStock(true);
        table.cells.Add(pCell);
    }
    table.bCreated = true;
    return true;
}

CVobCell* GetStockCell(int nIndex)
{
    // Hiding before the cells exist, or with a bad index, finds no cell
    // rather than reading outside the table.
    const CStockTable& table = GetTable();
    if (!table.bCreated || nIndex < 0 || nIndex >= table.cells.GetSize())
        return nullptr;
    return table.cells[nIndex];
}

int GetBlankStockIndex(bool bPal, int nWidth, bool bHalfHeight)
{
    // bHalfHeight matters only for 352-wide pictures. For example (true, 352, true) gives
    // STOCK_EMPTY_PAL_352x288, and any width other than 704 or 352 falls to the 720-wide cell.
    if (nWidth == 704)
        return bPal ? STOCK_EMPTY_PAL_704x576 : STOCK_EMPTY_NTSC_704x480;
    if (nWidth == 352 && bHalfHeight)
        return bPal ? STOCK_EMPTY_PAL_352x288 : STOCK_EMPTY_NTSC_352x240;
    if (nWidth == 352)
        return bPal ? STOCK_EMPTY_PAL_352x576 : STOCK_EMPTY_NTSC_352x480;
    return bPal ? STOCK_EMPTY_PAL : STOCK_EMPTY_NTSC;
}

bool GetStockPictureSize(const CVobCell& cell, int& nWidth, int& nHeight)
{
    const CStockTable& table = GetTable();
    // A cell without a VOB set skips the loop and answers false. A copy matches as long as it
    // points at the same set as the table's cell.
    for (int i = 0; cell.GetVobData() != nullptr && i < table.cells.GetSize(); ++i)
    {
        if (table.cells[i]->GetVobData() == cell.GetVobData())
        {
            nWidth = kSources[i].nWidth;
            nHeight = kSources[i].nHeight;
            return true;
        }
    }
    return false;
}

bool ReleaseStockCells()
{
    // Held for the whole release, so the table is emptied only while no other holder of the
    // scheduler's lock runs.
    kx::ScopedLock lock(GetVobScanScheduler().GetLock());
    CStockTable& table = GetTable();
    if (!table.bCreated)
        return false;
    table.cells.SetSize(0);
    table.bCreated = false;
    return true;
}
