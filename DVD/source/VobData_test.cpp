/*
 * Tests CVobData, which opens VOB sectors in three ways: a DVD domain (a VIDEO_TS folder, a VTS
 * number, a menu flag and the IFO's cell and VOBU tables), a single VOB file, or a block of bytes
 * in memory. Domain tests read the tables from real fixtures and check them against the set, and
 * against an external IFO dump tool when one is installed. Damaged or missing tables must be
 * rebuilt from the NAV packs in the sectors. Built sets are checked for their cells, VOBU maps,
 * ILVUs and angle blocks. Further tests cover the registry that shares and purges sets by
 * reference count, the prompts and remembered relocations for moved sources, and GetFolderOfPath.
 */
#include "DVD/source/VobData.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/VobCell.h"
#include "tests/support/VobTestSupport.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/DiscTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using kxtest::RecordingLog;
using kxtest::VobBuilder;

// Warning text logged whenever the given tables fail the check and the set rebuilds them from the
// sectors; the damage tests require it, and the intact test requires that no warning appears at
// all.
const char kRecovering[] = "Recovering C_ADT & VOBU_ADMAP tables.";

// The trailing separator matters: a set opened from this folder reports it unchanged through
// GetPath, which the moved-folder test compares against.
std::string VideoTsFolder(const std::string& fixture)
{
    return kxtest::FixturePath(fixture, "VIDEO_TS") + kx::NativePathSeparator();
}

// One parameter of DomainTest. vts is 0 with menu set for the video manager menus (dom "vmgm");
// ifo is the file whose tables ReadDomainTables reads.
struct VobDomain
{
    const char* fixture;
    const char* ifo;
    BYTE vts;
    bool menu;
    const char* dom; // kx_ifodump's name of the domain
};

// (vob, cell, first, last) sorted by first sector.
typedef std::vector<std::vector<long long>> CellRows;

// Flattens a cell list into rows and sorts them by first sector, so two lists holding the same
// cells in a different order compare equal.
CellRows Rows(const CCellAddressList& cells)
{
    CellRows rows;
    for (uint32_t i = 0; i < cells.GetSize(); ++i)
        rows.push_back({cells[i]->m_wVobId, cells[i]->m_nCellId, cells[i]->m_dwFirstSector, cells[i]->m_dwLastSector});
    std::sort(rows.begin(), rows.end(),
              [](const std::vector<long long>& a, const std::vector<long long>& b) { return a[2] < b[2]; });
    return rows;
}

// VOBU entries are copied in table order and not sorted, so a comparison of two results also
// checks their order.
std::vector<long long> Vobus(const CVobuAddressList& vobus)
{
    std::vector<long long> out;
    for (int32_t i = 0; i < vobus.GetSize(); ++i)
        out.push_back(vobus[i]);
    return out;
}

// What libdvdread reads from the intact IFO.
void DumpTables(const VobDomain& d, CellRows& cells, std::vector<long long>& vobus)
{
    auto records = kxtest::IfoDump(kxtest::FixtureDir(d.fixture));
    // The same two filters, domain name and VTS number, pick both the cell records and the VOBU
    // records, so the dump gives exactly one domain's tables.
    std::vector<std::pair<std::string, std::string>> where = {{"dom", d.dom}, {"vts", std::to_string(d.vts)}};
    for (const auto& r : kxtest::Select(records, "cadr", where))
        cells.push_back({r.Num("vob"), r.Num("cell"), r.Num("first"), r.Num("last")});
    // Sorted in the same way as Rows, so the dump's rows can be compared with Rows of a set
    // directly.
    std::sort(cells.begin(), cells.end(),
              [](const std::vector<long long>& a, const std::vector<long long>& b) { return a[2] < b[2]; });
    for (const auto& r : kxtest::Select(records, "vobu", where))
        vobus.push_back(r.Num("sector"));
    // An empty selection would let the later comparisons pass without checking anything, so it
    // counts as a failure here.
    EXPECT_FALSE(cells.empty());
    EXPECT_FALSE(vobus.empty());
}

// Opens a domain set with no progress sink. check is passed through unchanged; only the
// failed-first-build test turns it off.
std::unique_ptr<CVobData> OpenVobDomain(RecordingLog& log, const VobDomain& d, const CCellAddressList& cells,
                                        const CVobuAddressList& vobus, bool check = true)
{
    return std::unique_ptr<CVobData>(new CVobData(log, nullptr, VideoTsFolder(d.fixture).c_str(), d.vts, d.menu,
                                                  nullptr, cells, vobus, check, nullptr));
}

// Sums the ILVUs over all pristine blocks. This is the one-ILVU-per-cell count of the domain test,
// and also the base that GetExternalRefCount is measured above, since each pristine ILVU holds one
// reference.
uint32_t CountIlvus(const CVobData& set)
{
    uint32_t n = 0;
    for (uint32_t b = 0; b < set.GetPristineBlocks().GetBlockCount(); ++b)
        n += set.GetPristineBlocks().GetBlock(b)->GetIlvuCount();
    return n;
}

// Later tests pick entries by index: 0 is the pal1 titles, 3 the ntscmenu VTS 1 menus, 4 the
// ntscmenu VTS 1 titles.
const VobDomain kVobDomains[] = {
    {"pal1", "VIDEO_TS/VTS_01_0.IFO", 1, false, "vts"},     {"pal1split", "VIDEO_TS/VTS_01_0.IFO", 1, false, "vts"},
    {"ntscmenu", "VIDEO_TS/VIDEO_TS.IFO", 0, true, "vmgm"}, {"ntscmenu", "VIDEO_TS/VTS_01_0.IFO", 1, true, "vtsm"},
    {"ntscmenu", "VIDEO_TS/VTS_01_0.IFO", 1, false, "vts"},
};

class DomainTest : public ::testing::TestWithParam<VobDomain>
{
};

// Intact IFO tables must pass the check without any warning. They must come back unchanged, with
// one scan record per VOBU and one ILVU per cell.
TEST_P(DomainTest, TablesOfTheIfoFitAndBuildOneIlvuPerCell)
{
    const VobDomain& d = GetParam();
    KX_REQUIRE_FIXTURE(dir, d.fixture);
    CCellAddressList cells;
    CVobuAddressList vobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, d.ifo), d.menu, cells, vobus));
    RecordingLog log;
    auto set = OpenVobDomain(log, d, cells, vobus);
    EXPECT_TRUE(set->IsUsable()) << log.Dump();
    EXPECT_FALSE(log.HasError() || log.HasWarning()) << log.Dump();
    EXPECT_EQ(Rows(set->GetCellAddresses()), Rows(cells));
    EXPECT_EQ(Vobus(set->GetVobus()), Vobus(vobus));
    // One scan record is made for each VOBU entry, so the two sizes must match.
    EXPECT_EQ(set->GetScanRecords().GetSize(), vobus.GetSize());
    EXPECT_EQ(CountIlvus(*set), set->GetCellAddresses().GetSize());
    EXPECT_EQ(set->GetVtsNumber(), d.vts);
    EXPECT_EQ(set->IsMenu(), d.menu);
    // An empty tool path means no dump tool is installed. The comparison with the external reading
    // is then skipped, and the IFO's own tables remain the reference.
    if (!kxtest::IfoDumpTool().empty())
    {
        CellRows dumpCells;
        std::vector<long long> dumpVobus;
        DumpTables(d, dumpCells, dumpVobus);
        EXPECT_EQ(Rows(set->GetCellAddresses()), dumpCells);
        EXPECT_EQ(Vobus(set->GetVobus()), dumpVobus);
    }
}

// Damage that the checks must notice: a VOBU entry off its NAV pack (the
// first, or one in the middle of the table), a cell reaching past the files,
// a gap between cells.
enum class Damage
{
    VobuMap,
    VobuMidway,
    CellPastEnd,
    CellGap
};

TEST_P(DomainTest, DamagedTablesAreRecoveredFromTheSectors)
{
    const VobDomain& d = GetParam();
    KX_REQUIRE_FIXTURE(dir, d.fixture);
    // Each kind of damage rereads the tables from the IFO, because the previous pass changed them
    // in place.
    for (Damage damage : {Damage::VobuMap, Damage::VobuMidway, Damage::CellPastEnd, Damage::CellGap})
    {
        CCellAddressList cells;
        CVobuAddressList vobus;
        ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, d.ifo), d.menu, cells, vobus));
        CellRows intactCells = Rows(cells);
        std::vector<long long> intactVobus = Vobus(vobus);
        switch (damage)
        {
        // Moving the first VOBU entry up one sector leaves it off its NAV pack.
        case Damage::VobuMap: vobus[0] += 1; break;
        case Damage::VobuMidway:
            // Below three entries the middle index, size / 2, would also be the first or the last
            // entry (size 2 gives index 1, the last), so this damage is skipped.
            if (vobus.GetSize() < 3)
                continue;
            vobus[vobus.GetSize() / 2] += 1;
            break;
        // Adding 100000 sectors sends the last cell past the end of the domain's files.
        case Damage::CellPastEnd: cells[cells.GetSize() - 1]->m_dwLastSector += 100000; break;
        case Damage::CellGap:
            // A gap needs a second cell. Moving its first sector up one uncovers the sector where
            // it began.
            if (cells.GetSize() < 2)
                continue;
            cells[1]->m_dwFirstSector += 1;
            break;
        }
        RecordingLog log;
        auto set = OpenVobDomain(log, d, cells, vobus);
        EXPECT_TRUE(log.Has('W', kRecovering)) << log.Dump();
        EXPECT_TRUE(set->IsUsable()) << log.Dump();
        // Recovery is expected to warn but not to error, and the rebuilt tables must equal the
        // intact ones read before the damage.
        EXPECT_FALSE(log.HasError()) << log.Dump();
        EXPECT_EQ(Rows(set->GetCellAddresses()), intactCells);
        EXPECT_EQ(Vobus(set->GetVobus()), intactVobus);
        if (!kxtest::IfoDumpTool().empty())
        {
            CellRows dumpCells;
            std::vector<long long> dumpVobus;
            DumpTables(d, dumpCells, dumpVobus);
            EXPECT_EQ(Rows(set->GetCellAddresses()), dumpCells);
            EXPECT_EQ(Vobus(set->GetVobus()), dumpVobus);
        }
    }
}

// Runs both domain tests once for each of the five entries of kVobDomains.
INSTANTIATE_TEST_SUITE_P(Fixtures, DomainTest, ::testing::ValuesIn(kVobDomains));

TEST(VobData, DomainsReceiveCopiesOfThePristineBlocks)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    const VobDomain& d = kVobDomains[3];
    CCellAddressList cells;
    CVobuAddressList vobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, d.ifo), d.menu, cells, vobus));
    RecordingLog log;
    kxtest::RecordingProgress progress;
    // This constructor form, with a progress sink, lets the test check that the menus of VTS 1
    // reported their processing text.
    std::unique_ptr<CVobData> set(new CVobData(log, nullptr, VideoTsFolder(d.fixture).c_str(), d.vts, d.menu, nullptr,
                                               cells, vobus, true, &progress));
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "Processing VTS 1 menus information ... "),
              progress.texts.end());
    // The pristine ILVUs have their highlights parsed.
    // The ILVUs are numbered in the order the set made them.
    const CAngleBlockList& pristine = set->GetPristineBlocks();
    // At least two blocks are needed, because GetBlock(1) is read on the copy below.
    ASSERT_GE(pristine.GetBlockCount(), 2u);
    bool buttons = false;
    for (uint32_t b = 0; b < pristine.GetBlockCount(); ++b)
    {
        const CVobCell* cell = pristine.GetBlock(b)->GetIlvu(0);
        ASSERT_GE(cell->GetSegmentCount(), 1u);
        buttons |= cell->HasButtons();
        // Each block's first ILVU carries the block's index as its serial, which follows from the
        // ILVUs being numbered in the order they were made.
        EXPECT_EQ(cell->GetSerial(), b);
    }
    EXPECT_TRUE(buttons);
    EXPECT_EQ(set->GetExternalRefCount(), 0u);
    {
        // The copies live only in this scope, so the references they take can be seen inside it
        // and their release after it.
        CAngleBlockList domain(nullptr, true);
        set->GetBlocks(domain);
        ASSERT_EQ(domain.GetBlockCount(), pristine.GetBlockCount());
        // A different pointer shows the domain got a copy and not the pristine block itself; the
        // copy still points back at this set.
        EXPECT_NE(domain.GetBlock(0), pristine.GetBlock(0));
        EXPECT_EQ(domain.GetBlock(0)->GetIlvu(0)->GetVobData(), set.get());
        EXPECT_EQ(domain.GetBlock(1)->GetIlvu(0)->GetSerial(), 1u);
        EXPECT_TRUE(domain.GetStreams().Equals(pristine.GetStreams()));
        // While the copies live, the count above the pristine ILVUs' own references is at least
        // one per ILVU. Once the block ends it returns to 0.
        EXPECT_GE(set->GetExternalRefCount(), CountIlvus(*set));
    }
    EXPECT_EQ(set->GetExternalRefCount(), 0u);
}

TEST(VobData, FailedFirstBuildDoesNotCondemnARepairedSet)
{
    // Unchecked tables with a gap fail the first build; the recovery repairs
    // them, and the set is judged by the second build.
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    const VobDomain& d = kVobDomains[4];
    CCellAddressList cells;
    CVobuAddressList vobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, d.ifo), d.menu, cells, vobus));
    ASSERT_GE(cells.GetSize(), 2u);
    cells[1]->m_dwFirstSector += 1;
    RecordingLog log;
    // With check false the gapped tables are not tested first. The gap reaches the build, which
    // warns "Bad segments info" before recovery takes over.
    auto set = OpenVobDomain(log, d, cells, vobus, false);
    EXPECT_TRUE(log.Has('W', "Bad segments info")) << log.Dump();
    EXPECT_TRUE(log.Has('W', kRecovering));
    EXPECT_FALSE(log.HasError());
    EXPECT_TRUE(set->IsUsable());
}

TEST(VobData, MissingTitleVobIsReported)
{
    kxtest::ScratchFolder folder;
    CCellAddressList cells;
    CVobuAddressList vobus;
    RecordingLog log;
    std::string path = folder.Path() + kx::NativePathSeparator();
    // The tables are empty; the error comes from the missing VOB file of VTS 7, and the set is not
    // usable.
    CVobData set(log, nullptr, path.c_str(), 7, false, nullptr, cells, vobus, true, nullptr);
    EXPECT_TRUE(log.Has('E', "Can't find VTS 7 movie vob file.")) << log.Dump();
    EXPECT_FALSE(set.IsUsable());
}

// An empty VOB file has no sector to recover the tables from: the recovery
// fails at once, before it could close a cell that ends before sector 0.
TEST(VobData, AnEmptyVobFileFailsTheRecovery)
{
    kxtest::ScratchFolder folder;
    ASSERT_TRUE(folder.Created());
    const std::string single = folder.File("EMPTY.VOB");
    // A zero-length array is not allowed, so one byte is declared and none of it is written.
    const BYTE none[1] = {};
    ASSERT_TRUE(kxtest::WriteFile(single, none, 0));
    RecordingLog log;
    // The single-file constructor has no tables to check, so it goes straight to recovery, which
    // finds no sectors.
    std::unique_ptr<CVobData> set(new CVobData(log, nullptr, single.c_str(), nullptr));
    EXPECT_TRUE(log.Has('E', "Bad segment size")) << log.Dump();
    EXPECT_FALSE(set->IsUsable());
    EXPECT_EQ(set->GetCellAddresses().GetSize(), 0u);

    // The IFO's tables name sectors the file does not have.
    ASSERT_TRUE(kxtest::WriteFile(folder.File("VTS_01_1.VOB"), none, 0));
    CCellAddressList cells;
    CCellAddress* pCell = new CCellAddress;
    pCell->m_wVobId = 1;
    pCell->m_nCellId = 1;
    pCell->m_dwLastSector = 9;
    cells.Add(pCell);
    CVobuAddressList vobus;
    vobus.Add(0);
    RecordingLog titleLog;
    const std::string path = folder.Path() + kx::NativePathSeparator();
    CVobData titles(titleLog, nullptr, path.c_str(), 1, false, nullptr, cells, vobus, true, nullptr);
    EXPECT_TRUE(titleLog.Has('W', kRecovering)) << titleLog.Dump();
    EXPECT_TRUE(titleLog.Has('E', "Bad segment size")) << titleLog.Dump();
    EXPECT_TRUE(titleLog.Has('I', "Failed to recover C_ADT & VOBU_ADMAP tables.")) << titleLog.Dump();
    EXPECT_FALSE(titles.IsUsable());
    EXPECT_EQ(titles.GetCellAddresses().GetSize(), 0u);
}

// The path field holds 1,023 bytes and its terminator: a longer path is
// refused, not cut to another one.
TEST(VobData, PathThatDoesNotFitItsFieldIsRefused)
{
    CCellAddressList cells;
    CVobuAddressList vobus;
    for (size_t length : {size_t(1023), size_t(1024)})
    {
        // A length of 1023 plus the terminator fills the field exactly; 1024 does not fit.
        const bool bFits = length < VOBDATA_PATH_SIZE;
        const std::string path(length, 'v');
        RecordingLog fileLog;
        CVobData file(fileLog, nullptr, path.c_str(), nullptr);
        // Neither length names a real file, so both sets are unusable; only the error text tells
        // the too-long path apart.
        EXPECT_FALSE(file.IsUsable());
        EXPECT_EQ(fileLog.Has('E', "Path to DVD is too long."), !bFits) << fileLog.Dump();
        // A refused path leaves GetPath empty instead of holding a cut-down copy.
        EXPECT_EQ(std::string(file.GetPath()), bFits ? path : std::string());
        RecordingLog folderLog;
        CVobData domain(folderLog, nullptr, path.c_str(), 1, true, nullptr, cells, vobus, true, nullptr);
        EXPECT_FALSE(domain.IsUsable());
        EXPECT_EQ(folderLog.Has('E', "Path to DVD is too long."), !bFits) << folderLog.Dump();
    }
}

TEST(VobData, FindVobuIndexBisects)
{
    struct Case
    {
        std::vector<DWORD> table;
        DWORD sector;
        int32_t index;
    };
    // FindVobuIndex gives the index of the last entry at or below the sector: in {5, 10, 20, 30,
    // 40}, sector 39 falls between 30 and 40 and gives 3. A sector below the first entry gives -1
    // (4 before 5). So does one past the last entry, which here is also past the last sector of
    // the data (21 after 20).
    const Case cases[] = {
        {{0, 10, 20}, 15, 1},
        {{0, 10, 20}, 20, 2},
        {{0, 10, 20}, 21, -1},
        {{0, 10, 20}, 0, 0},
        {{0, 10, 20}, 10, 1},
        {{5, 10, 20, 30, 40}, 4, -1},
        {{5, 10, 20, 30, 40}, 39, 3},
        {{7}, 7, 0},
        {{7, 9}, 9, 1},
        {{7, 9}, 8, 0},
        {{}, 0, -1},
    };
    // A memory set of NAV packs at the table's sectors gives the table.
    for (const Case& c : cases)
    {
        VobBuilder vob;
        // The memory VOB holds sectors 0 to the last table entry: a NAV pack of vob 1, cell 1 at
        // each listed sector and a video PES everywhere else, so the recovered VOBU map is the
        // table itself.
        DWORD last = c.table.empty() ? 0 : c.table.back();
        for (DWORD s = 0; s <= last; ++s)
        {
            if (std::find(c.table.begin(), c.table.end(), s) != c.table.end())
                vob.Nav(1, 1);
            else
                vob.Pes(0xE0);
        }
        RecordingLog log;
        CVobData set(log, "table", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
        // With an empty table, sector 0 is a lone PES with no NAV pack, so there are no VOBUs and
        // any sector gives -1.
        if (c.table.empty())
        {
            EXPECT_EQ(set.FindVobuIndex(c.sector), -1);
            continue;
        }
        ASSERT_EQ(set.GetVobus().GetSize(), int32_t(c.table.size()));
        EXPECT_EQ(set.FindVobuIndex(c.sector), c.index) << "sector " << c.sector;
    }
}

TEST(VobData, RecoveryMakesOneCellPerRunOfIds)
{
    // Two NAV packs of cell (1,1) separated by one of cell (1,2): two C_ADT
    // entries with the same ids, pieces of one ILVU.
    VobBuilder vob;
    vob.Nav(1, 1);
    vob.Pes(0xE0);
    vob.Nav(1, 2);
    vob.Pes(0xC0);
    vob.Nav(1, 1);
    vob.Pes(0xE0);
    vob.Pes(0xBD, 0x20);
    RecordingLog log;
    CVobData set(log, "pieces", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    // Sectors 0 to 6 hold NAV(1,1), PES, NAV(1,2), PES, NAV(1,1), PES, PES. Each run of one id
    // pair ends the sector before the next NAV pack with other ids, and the last run ends at
    // sector 6.
    CellRows expected = {{1, 1, 0, 1}, {1, 2, 2, 3}, {1, 1, 4, 6}};
    EXPECT_EQ(Rows(set.GetCellAddresses()), expected);
    EXPECT_EQ(Vobus(set.GetVobus()), (std::vector<long long>{0, 2, 4}));
    // The two (1,1) runs join into one ILVU with two source pieces and two VOBUs, and (1,2) forms
    // the second block.
    ASSERT_EQ(set.GetPristineBlocks().GetBlockCount(), 2u);
    const CVobCell* pFirst = set.GetPristineBlocks().GetBlock(0)->GetIlvu(0);
    EXPECT_EQ(pFirst->GetSourcePieces().GetSize(), 2u);
    EXPECT_EQ(pFirst->GetVobuCount(), 2u);
    // The scan records start cleared, one per VOBU.
    ASSERT_EQ(set.GetScanRecords().GetSize(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(set.GetScanRecords()[i].length, 0);
}

TEST(VobData, InterleavedAnglesOfOneCellIdFormOneBlock)
{
    // Two angles (vob ids 1 and 2, cell id 1) interleaved in two units each,
    // then a third ILVU of that cell id: the first DSI announces two angles,
    // so the third begins a block of its own.
    auto ilvu = [](DsiPacket& dsi) { dsi.SetSmlCategory(0x40); };
    auto twoAngles = [](DsiPacket& dsi)
    {
        dsi.SetSmlCategory(0x40);
        dsi.SetSmlAgli(0, 4, 2);
        dsi.SetSmlAgli(1, 6, 2);
    };
    VobBuilder vob;
    // Layout by sector: 0 NAV(1,1) announcing two angles, 1 PES, 2 NAV(2,1), 3 PES, 4 NAV(1,1), 5
    // NAV(2,1), 6 NAV(3,1), 7 NAV(4,2). Each sector where the ids change opens a new run, giving
    // six cell entries.
    vob.Nav(1, 1, 0, nullptr, twoAngles);
    vob.Pes(0xE0);
    vob.Nav(2, 1, 0, nullptr, ilvu);
    vob.Pes(0xE0);
    vob.Nav(1, 1, 0, nullptr, ilvu);
    vob.Nav(2, 1, 0, nullptr, ilvu);
    vob.Nav(3, 1, 0, nullptr, ilvu);
    vob.Nav(4, 2);
    RecordingLog log;
    CVobData set(log, "angles", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable()) << log.Dump();
    EXPECT_EQ(set.GetCellAddresses().GetSize(), 6u);
    const CAngleBlockList& blocks = set.GetPristineBlocks();
    // Blocks: vob 1 and vob 2 as two angles of two pieces each; vob 3 alone, since the announced
    // angle count is reached; vob 4 with cell 2 as a plain one-ILVU block.
    ASSERT_EQ(blocks.GetBlockCount(), 3u);
    const CAngleBlock* angles = blocks.GetBlock(0);
    ASSERT_EQ(angles->GetIlvuCount(), 2u);
    EXPECT_TRUE(angles->IsInterleaved());
    EXPECT_EQ(angles->GetIlvu(0)->GetVobId(), 1);
    EXPECT_EQ(angles->GetIlvu(1)->GetVobId(), 2);
    EXPECT_EQ(angles->GetIlvu(1)->GetParent(), angles);
    EXPECT_EQ(angles->GetIlvu(0)->GetSourcePieces().GetSize(), 2u);
    EXPECT_EQ(angles->GetIlvu(1)->GetSourcePieces().GetSize(), 2u);
    EXPECT_EQ(angles->GetIlvu(0)->GetAngleCount(), 2);
    EXPECT_EQ(blocks.GetBlock(1)->GetIlvu(0)->GetVobId(), 3);
    EXPECT_EQ(blocks.GetBlock(2)->GetIlvuCount(), 1u);
    // Without a stream set the standard comes from the elapsed time (25 fps
    // in a fresh PCI is not set here: NTSC).
    EXPECT_EQ(set.GetStreams().GetVideo().GetStandard(), 0);
    EXPECT_TRUE(blocks.GetStreams().Equals(set.GetStreams()));
}

TEST(VobData, SectorsWithoutNavPacksRecoverToOneCellAndFailTheBuild)
{
    VobBuilder vob;
    for (int i = 0; i < 4; ++i)
        vob.Pes(0xE0);
    RecordingLog log;
    CVobData set(log, "nonav", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    // With no NAV pack, recovery still makes a single cell with ids 0xFFFF and 0xFF over sectors 0
    // to 3, and no VOBU. The build then fails with "can't find segment".
    CellRows expected = {{0xFFFF, 0xFF, 0, 3}};
    EXPECT_EQ(Rows(set.GetCellAddresses()), expected);
    EXPECT_EQ(set.GetVobus().GetSize(), 0);
    EXPECT_TRUE(log.Has('E', "can't find segment")) << log.Dump();
    EXPECT_FALSE(set.IsUsable());
}

TEST(VobData, EverySectorWithoutPackHeaderIsNamed)
{
    kxtest::ScratchFolder folder;
    VobBuilder vob;
    vob.Nav(1, 1);
    // Fifty sectors filled with 0x55 follow one NAV pack; none of them has a pack header.
    for (int i = 0; i < 50; ++i)
        vob.Raw(0x55);
    std::string path = folder.File("FOREIGN.VOB");
    ASSERT_TRUE(kxtest::WriteFile(path, vob.bytes.data(), vob.bytes.size()));
    RecordingLog log;
    std::unique_ptr<CVobData> set(new CVobData(log, nullptr, path.c_str(), nullptr));
    std::vector<std::string> expected;
    for (int s = 1; s <= 50; ++s)
        expected.push_back("W:Invalid block header in sector " + std::to_string(s) + " in " + path);
    std::vector<std::string> warnings;
    // Only the warnings are kept, in order, so the comparison requires exactly one warning per bad
    // sector, 1 through 50, and no other.
    for (const std::string& line : log.lines)
        if (line[0] == 'W')
            warnings.push_back(line);
    EXPECT_EQ(warnings, expected) << log.Dump();
    // Bad sectors alone do not make the file unusable, because the NAV pack at sector 0 still
    // gives a cell.
    EXPECT_TRUE(set->IsUsable());
    EXPECT_EQ(set->GetVtsNumber(), VOBDATA_SINGLE_FILE);
}

TEST(VobData, ASingleFileStatesItsStandardButItsPristineBlocksKeepTheirStreams)
{
    kxtest::ScratchFolder folder;
    VobBuilder vob;
    auto pal = [](PciPacket& pci)
    {
        // Only the frame rate of the cell's elapsed time is set, to the 25 fps mark, while the
        // time itself stays zero; this makes the set's video standard 1.
        CDvdTime t = {};
        t.frames = DVDTIME_RATE_25;
        pci.SetCEltm(t);
    };
    vob.Nav(1, 1, 0, pal);
    vob.Pes(0xE0);
    vob.Nav(1, 2, 0, pal);
    vob.Pes(0xE0);
    std::string path = folder.File("PAL.VOB");
    ASSERT_TRUE(kxtest::WriteFile(path, vob.bytes.data(), vob.bytes.size()));
    RecordingLog log;
    std::unique_ptr<CVobData> set(new CVobData(log, nullptr, path.c_str(), nullptr));
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    ASSERT_EQ(set->GetPristineBlocks().GetBlockCount(), 2u);
    EXPECT_TRUE(set->GetStreams().GetVideo().IsStated());
    EXPECT_EQ(set->GetStreams().GetVideo().GetStandard(), 1);
    // The file set states the standard for itself but leaves its pristine blocks' streams
    // unstated, whereas the memory set below passes the standard on to its pristine blocks.
    EXPECT_FALSE(set->GetPristineBlocks().GetStreams().GetVideo().IsStated());

    // A memory set hands the standard to its pristine blocks as well.
    CVobData memory(log, "pal", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(memory.IsUsable());
    EXPECT_EQ(memory.GetPristineBlocks().GetStreams().GetVideo().GetStandard(), 1);
    EXPECT_TRUE(memory.GetPristineBlocks().GetStreams().Equals(memory.GetStreams()));
}

TEST(VobData, RecoveryReportsProgressAndStopsOnCancel)
{
    VobBuilder vob;
    // Sixty VOBUs of two sectors each make 120 sectors: cell 1 for the first 30, cell 2 for the
    // rest.
    for (int v = 0; v < 60; ++v)
    {
        vob.Nav(1, BYTE(1 + v / 30));
        vob.Pes(0xE0);
    }
    RecordingLog log;
    CVobData set(log, "progress", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    ASSERT_TRUE(set.IsUsable());

    // The caller's range, position and text come back afterwards.
    kxtest::RecordingProgress progress;
    progress.SetText("Reading disc");
    progress.SetRange(1000);
    progress.SetPosition(400);
    EXPECT_TRUE(set.RecoverCells(log, &progress));
    // texts[0] is the caller's "Reading disc", so the recovery's own text is the second entry.
    EXPECT_EQ(progress.texts[1], "Recovering cells information ... ");
    EXPECT_EQ(progress.range, 1000u);
    EXPECT_EQ(progress.position, 400u);
    EXPECT_EQ(std::string(progress.GetText()), "Reading disc");
    // Polls happen every 50 sectors: 120 sectors give polls after sectors 50 and 100, so two.
    EXPECT_EQ(progress.polls, 2); // after sectors 50 and 100
    EXPECT_EQ(set.GetCellAddresses().GetSize(), 2u);

    // This sink, built with 0, makes the set stop at its first poll after sector 50. The cancelled
    // recovery leaves the log cancelled and both tables empty.
    kxtest::RecordingProgress cancelling(0);
    EXPECT_FALSE(set.RecoverCells(log, &cancelling));
    EXPECT_TRUE(log.IsCancelled());
    EXPECT_EQ(cancelling.position, 50u);
    EXPECT_EQ(set.GetCellAddresses().GetSize(), 0u);
    EXPECT_EQ(set.GetVobus().GetSize(), 0);
}

TEST(VobData, MemorySetOfAnExportStaysOutOfTheRegistry)
{
    VobBuilder vob;
    vob.Nav(1, 1);
    vob.Pes(0xE0);
    RecordingLog log;
    uint32_t registered = GetVobDataCount();
    // An export's memory set has VTS number VOBDATA_MEMORY and an empty path, and the registry
    // count does not change.
    CVobData* set = CreateMemoryVobData(log, uint32_t(vob.bytes.size()), vob.bytes.data());
    ASSERT_NE(set, nullptr) << log.Dump();
    EXPECT_EQ(set->GetVtsNumber(), VOBDATA_MEMORY);
    EXPECT_EQ(std::string(set->GetPath()), "");
    EXPECT_EQ(GetVobDataCount(), registered);
    // Sectors that cannot be used give none.
    VobBuilder bad;
    bad.Pes(0xE0);
    RecordingLog badLog;
    // A single PES sector gives nothing to build from, so no set is returned.
    EXPECT_EQ(CreateMemoryVobData(badLog, uint32_t(bad.bytes.size()), bad.bytes.data()), nullptr);
    // Clears what this test may have left in the registry for the tests after it.
    PurgeUnusedVobData();
}

TEST(VobData, TwoPcisInOneSectorFailTheRecovery)
{
    VobBuilder vob;
    vob.Nav(1, 1);
    // A second PCI packet where the DSI belongs.
    vob.bytes[NAV_DSI_OFFSET - 1] = 0x00;
    RecordingLog log;
    CVobData set(log, "bbh1", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    EXPECT_TRUE(log.Has('E', "BBH1")) << log.Dump();
    EXPECT_FALSE(set.IsUsable());
    EXPECT_EQ(set.GetCellAddresses().GetSize(), 0u);
}

TEST(VobData, DamagedFilesNeverCrash)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<BYTE> source = kxtest::ReadWholeFile(kxtest::FixturePath("pal1", "VIDEO_TS/VTS_01_1.VOB"));
    ASSERT_GT(source.size(), 100000u);
    kxtest::ScratchFolder folder;
    // The fixed seed makes the noise and the scrambled bytes the same on every run.
    std::mt19937 random(12345);
    std::vector<std::vector<BYTE>> inputs;
    // 70001 bytes is 34 whole sectors of 2048 plus 369 bytes, so the file ends partway into sector
    // 34.
    inputs.push_back(std::vector<BYTE>(source.begin(), source.begin() + 70001)); // cut inside a sector
    std::vector<BYTE> noise(300 * 2048);
    for (BYTE& b : noise)
        b = BYTE(random());
    inputs.push_back(noise);
    std::vector<BYTE> scrambled = source;
    // Every 97th byte of the real VOB is overwritten with random data.
    for (size_t i = 0; i < scrambled.size(); i += 97)
        scrambled[i] = BYTE(random());
    inputs.push_back(scrambled);
    // Packet lengths that point past the sector and start codes at its end.
    std::vector<BYTE> edges(std::vector<BYTE>(source.begin(), source.begin() + 20 * 2048));
    for (size_t s = 0; s < 20; ++s)
    {
        BYTE* p = edges.data() + s * 2048;
        // In each of the first 20 sectors, bytes 18 and 19 are set to 0xFF and the last three
        // bytes to 00 00 01. The packet length then points past the sector, and a start code
        // prefix sits at the sector's end.
        p[18] = 0xFF;
        p[19] = 0xFF;
        p[2045] = 0;
        p[2046] = 0;
        p[2047] = 1;
    }
    inputs.push_back(edges);
    for (size_t k = 0; k < inputs.size(); ++k)
    {
        std::string path = folder.File("DAMAGED" + std::to_string(k) + ".VOB");
        ASSERT_TRUE(kxtest::WriteFile(path, inputs[k].data(), inputs[k].size()));
        RecordingLog log;
        std::unique_ptr<CVobData> set(new CVobData(log, nullptr, path.c_str(), nullptr));
        // Every VOBU is scanned and stream sizes are summed under the set's lock. The test passes
        // when none of the four inputs crashes.
        kx::ScopedLock lock(set->GetLock());
        for (int32_t i = 0; i < set->GetVobus().GetSize(); ++i)
            set->ScanVobu(i);
        DWORD audio[AUDIO_STREAM_KEYS];
        DWORD subpictures[32];
        set->GetStreamSizes(set->GetVobus(), audio, subpictures);
    }
}

TEST(VobData, ReferenceCountDoesNotWrapAt16Bits)
{
    VobBuilder vob;
    vob.Nav(1, 1);
    RecordingLog log;
    CVobData set(log, "refs", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr);
    // base is the count the set already holds after construction; 70000 AddRef calls take it past
    // 65535.
    uint32_t base = set.GetRefCount();
    for (int i = 0; i < 70000; ++i)
        set.AddRef();
    EXPECT_EQ(set.GetRefCount(), base + 70000);
    // The external count also goes beyond 65535, and the same number of releases returns the total
    // to base exactly.
    EXPECT_GT(set.GetExternalRefCount(), 65535u);
    for (int i = 0; i < 70000; ++i)
        set.Release();
    EXPECT_EQ(set.GetRefCount(), base);
}

TEST(VobData, RegisteredDomainIsSharedAndPurgedWhenUnused)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    const VobDomain& d = kVobDomains[0];
    CCellAddressList cells;
    CVobuAddressList vobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, d.ifo), d.menu, cells, vobus));
    // The registry is purged first so that the counts below see only this test's set.
    PurgeUnusedVobData(); // what earlier tests left
    RecordingLog log;
    // An import's log may hold the error of another domain already; it does
    // not condemn this one.
    log.ReportError("Can't open title set vob - will substitute blanks.", "");
    std::string folder = VideoTsFolder("pal1");
    CVobData* set =
        OpenDomainVobData(log, nullptr, folder.c_str(), 1, false, nullptr, cells, vobus, true, nullptr, false);
    ASSERT_NE(set, nullptr) << log.Dump();
    // A second read of the folder (another case of letters) shares the set.
    std::string upper = folder;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // The folder path in upper case finds the same registered set, so the match ignores letter
    // case.
    CVobData* again =
        OpenDomainVobData(log, nullptr, upper.c_str(), 1, false, nullptr, cells, vobus, true, nullptr, false);
    EXPECT_EQ(again, set);

    // An older revision still plays it: the purge keeps it.
    // The pristine ILVUs hold a reference each; one more is a revision's.
    while (set->GetRefCount() < CountIlvus(*set))
        set->AddRef();
    EXPECT_EQ(set->GetExternalRefCount(), 0u);
    set->AddRef();
    EXPECT_EQ(set->GetExternalRefCount(), 1u);
    PurgeUnusedVobData();
    bool found = false;
    for (uint32_t i = 0; i < GetVobDataCount(); ++i)
        found |= GetVobDataAt(i) == set;
    EXPECT_TRUE(found);
    EXPECT_EQ(CountUnusedVobData(), 0u);

    // Dropping that extra reference makes the set unused, so the next purge removes it from the
    // registry.
    set->Release();
    EXPECT_EQ(CountUnusedVobData(), 1u);
    PurgeUnusedVobData();
    found = false;
    for (uint32_t i = 0; i < GetVobDataCount(); ++i)
        found |= GetVobDataAt(i) == set;
    EXPECT_FALSE(found);
}

TEST(VobData, MovedFolderIsAskedForOnceAndRemembered)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    const VobDomain& d = kVobDomains[3];
    CCellAddressList cells;
    CVobuAddressList vobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, d.ifo), d.menu, cells, vobus));
    kxtest::ScratchFolder scratch;
    std::string gone = kx::JoinPath(scratch.Path(), "moved-away") + kx::NativePathSeparator();

    {
        // No answer is queued, so the prompt is declined and no file dialog follows.
        kxtest::ScriptedUi ui; // declines
        RecordingLog log;
        // The folder does not exist. With the last argument true the user is asked, with a warning
        // icon, whether to browse; declining returns no set.
        EXPECT_EQ(OpenDomainVobData(log, nullptr, gone.c_str(), 1, true, nullptr, cells, vobus, false, nullptr, true),
                  nullptr);
        EXPECT_TRUE(log.Has('E', "File " + gone + "VTS_01_0.VOB is not found")) << log.Dump();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0],
                  "File " + gone + "VTS_01_0.VOB is not found. Would you like to browse for its new location?");
        EXPECT_EQ(ui.icons[0], kx::MessageIcon::Warning);
        EXPECT_TRUE(ui.fileDialogs.empty()) << "no file dialog after No";
    }
    kxtest::ScriptedUi ui;
    ui.answers.push_back(kx::MessageResult::Yes);
    // Yes, then the fixture's VTS_01_0.VOB as the chosen file. The set's path becomes that file's
    // folder and a relocation from the gone folder is recorded.
    ui.paths.push_back(kxtest::FixturePath("ntscmenu", "VIDEO_TS/VTS_01_0.VOB"));
    RecordingLog log;
    CVobData* set = OpenDomainVobData(log, nullptr, gone.c_str(), 1, true, nullptr, cells, vobus, false, nullptr, true);
    ASSERT_NE(set, nullptr) << log.Dump();
    EXPECT_EQ(std::string(set->GetPath()), VideoTsFolder("ntscmenu"));
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].filter, "DVD vob file (*.vob)||");
    EXPECT_EQ(ui.fileDialogs[0].defaultExt, "vob");
    EXPECT_EQ(ui.fileDialogs[0].initialPath, "VTS_01_0.VOB");
    ASSERT_GE(GetPathRelocations().GetSize(), 1u);
    const CPathRelocation* pLast = GetPathRelocations()[GetPathRelocations().GetSize() - 1];
    EXPECT_EQ(std::string(pLast->oldPath), gone);
    // The title domain of the same folder is found without asking again.
    const VobDomain& titles = kVobDomains[4];
    CCellAddressList titleCells;
    CVobuAddressList titleVobus;
    ASSERT_TRUE(
        kxtest::ReadDomainTables(kxtest::FixturePath(titles.fixture, titles.ifo), false, titleCells, titleVobus));
    // The title domain is opened at the same gone folder. The recorded relocation finds it, so the
    // message count stays at one.
    CVobData* titleSet =
        OpenDomainVobData(log, nullptr, gone.c_str(), 1, false, nullptr, titleCells, titleVobus, false, nullptr, true);
    EXPECT_NE(titleSet, nullptr) << log.Dump();
    EXPECT_EQ(ui.messages.size(), 1u);
    PurgeUnusedVobData();
}

// The source folder moves once, is pointed at, then moves again while the
// program runs: the second answer replaces the first for the path that the
// project stored, and is remembered for that path only; the place of the
// first move is a path of its own, asked about when it is gone. The same for
// a single VOB file.
TEST(VobData, AnswerToAMovedSourceIsRememberedForThePathGiven)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    const VobDomain& d = kVobDomains[3];
    CCellAddressList cells;
    CVobuAddressList vobus;
    ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath(d.fixture, d.ifo), d.menu, cells, vobus));
    kxtest::ScratchFolder scratch;
    const std::string sep(1, kx::NativePathSeparator());
    const std::string stored = scratch.File("stored") + sep;
    const std::string storedFile = stored + "VTS_01_0.VOB";
    const std::string first = scratch.File("first") + sep;
    const std::string second = scratch.File("second") + sep;
    kxtest::ScriptedUi ui;
    // Opens the stored path as a domain folder or a single file. It returns the set's path, or the
    // file name for a file, or "none: " and the log when nothing opens. It purges after every
    // open, so each open resolves the path again.
    const auto open = [&](const std::string& path, bool bFile)
    {
        RecordingLog log;
        CVobData* pSet =
            bFile ? OpenVobFileData(log, nullptr, path.c_str(), nullptr, true)
                  : OpenDomainVobData(log, nullptr, path.c_str(), 1, true, nullptr, cells, vobus, false, nullptr, true);
        std::string where = pSet != nullptr ? std::string(pSet->GetPath()) : "none: " + log.Dump();
        if (pSet != nullptr && bFile)
            where = pSet->GetFiles()[0]->GetName();
        PurgeUnusedVobData();
        return where;
    };
    for (bool bFile : {false, true})
    {
        SCOPED_TRACE(bFile ? "a VOB file" : "a domain folder");
        const std::string at1 = bFile ? first + "VTS_01_0.VOB" : first;
        const std::string at2 = bFile ? second + "VTS_01_0.VOB" : second;
        const std::string asked = bFile ? storedFile : stored;
        // The relocation table persists across passes, so only entries added after this point are
        // counted.
        const uint32_t nBefore = GetPathRelocations().GetSize();
        {
            // The first copy exists only within this block. Later, at1 no longer holds a disc, and
            // an open there fails.
            kxtest::DiscCopy moved("ntscmenu", scratch.File("first"));
            ASSERT_TRUE(moved.Ok());
            ui.answers.push_back(kx::MessageResult::Yes);
            ui.paths.push_back(first + "VTS_01_0.VOB");
            EXPECT_EQ(open(asked, bFile), at1);
            EXPECT_EQ(ui.messages.size(), 1u);
        }
        // it moves again
        kxtest::DiscCopy moved("ntscmenu", scratch.File("second"));
        ASSERT_TRUE(moved.Ok());
        ui.answers.push_back(kx::MessageResult::Yes);
        ui.paths.push_back(second + "VTS_01_0.VOB");
        // Once the source moves again, the stored path leads to the gone first copy, so the user
        // is asked again and the second answer is followed.
        EXPECT_EQ(open(asked, bFile), at2);
        EXPECT_EQ(ui.messages.size(), 2u);
        // A third open of the stored path uses the remembered answer without another prompt.
        EXPECT_EQ(open(asked, bFile), at2);
        EXPECT_EQ(ui.messages.size(), 2u) << "asked again for the stored path";
        const CPathRelocationArray& table = GetPathRelocations();
        // This pass adds two entries, and both now map the stored path to the second place: the
        // second answer replaced the first.
        ASSERT_EQ(table.GetSize(), nBefore + 2);
        for (uint32_t i = nBefore; i < table.GetSize(); ++i)
        {
            EXPECT_EQ(std::string(table[i]->oldPath), asked);
            EXPECT_EQ(std::string(table[i]->newPath), at2);
        }
        // The place of the first move was never given: it is asked about.
        const std::string gone = bFile ? at1 : at1 + "VTS_01_0.VOB";
        EXPECT_EQ(open(at1, bFile), "none: E:File " + gone + " is not found\n");
        EXPECT_EQ(ui.messages.size(), 3u);
        // The next pass counts its prompts from 1 again, since the UI object is shared between
        // passes.
        ui.messages.clear();
    }
}

// The folder of a chosen file: the drive, a backslash and the directory with
// its separators; a path without a drive keeps its directory as it is.
TEST(VobData, GetFolderOfPathGivesDriveBackslashAndDirectory)
{
    // "C:\dvd\VIDEO_TS\VTS_01_1.VOB" gives "C:" + "\" + "\dvd\VIDEO_TS\", with two backslashes
    // after the drive. "d:/discs/x/..." likewise gives "d:\/discs/x/". A bare file name has no
    // directory and gives an empty string.
    const struct
    {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\dvd\\VIDEO_TS\\VTS_01_1.VOB", "C:\\\\dvd\\VIDEO_TS\\"},
        {"d:/discs/x/VIDEO_TS.VOB", "d:\\/discs/x/"},
        {"C:VTS_01_1.VOB", "C:\\"},
        {"/home/user/dvd/VTS_01_1.VOB", "/home/user/dvd/"},
        {"\\\\server\\share\\dvd\\VTS_01_1.VOB", "\\\\server\\share\\dvd\\"},
        {"VTS_01_1.VOB", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetFolderOfPath(c.path)), c.folder) << c.path;
}

} // namespace
