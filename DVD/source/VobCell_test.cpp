/*
 * Tests how a VOB set splits into cells (ILVUs) and angle blocks, and how those cells answer
 * queries. The MultiAngle fixture builds an interleaved disc from the pal1 fixture and compares
 * the blocks it yields against an expected text made by DescribeVobBlocks. FolderSet writes a
 * one-cell VOB file of three-sector VOBUs into a scratch folder and opens it as a CVobData. Its
 * tests then drive a cell's NAV pack caches, split and cut positions, still pictures, copies and
 * output addresses. Further tests cover domains, palettes, folding of angle cells into PGC
 * entries, stripping of angles, PTS encoding, and reads of randomly damaged sectors.
 */
#include "DVD/source/VobCell.h"

#include "DVD/source/AngleBlock.h"
#include "tests/support/MultiAngleTestSupport.h"
#include "DVD/source/PGC.h"
#include "tests/support/PgcTestSupport.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobData.h"
#include "DVD/source/NavPack.h"
#include "tests/support/VobTestSupport.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"
#include "tests/support/UnitPci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

using kxtest::RecordingLog;
using kxtest::VobBuilder;

// (vob id, [pieces], [VOBUs]) of every angle of every block.
std::string DescribeVobBlocks(const CAngleBlockList& domain)
{
    // Each block becomes "[" (or "[i" when interleaved), then per ILVU " vob/cell:", each piece as
    // "first-last,", then "v" and each VOBU start followed by a comma, then "]". A plain block
    // with piece 0-9 and one VOBU at 0 reads "[ 1/1:0-9,v0,]".
    std::string text;
    for (uint32_t b = 0; b < domain.GetBlockCount(); ++b)
    {
        const CAngleBlock* block = domain.GetBlock(b);
        text += block->IsInterleaved() ? "[i" : "[";
        for (uint32_t a = 0; a < block->GetIlvuCount(); ++a)
        {
            const CVobCell* ilvu = block->GetIlvu(a);
            text += " " + std::to_string(ilvu->GetVobId()) + "/" + std::to_string(ilvu->GetCellId()) + ":";
            // Pieces are the sector ranges an ILVU covers; the interleaved ILVUs in the expected
            // text have two each.
            for (uint32_t p = 0; p < ilvu->GetSourcePieces().GetSize(); ++p)
                text += std::to_string(ilvu->GetSourcePieces()[p]->m_dwFirstSector) + "-" +
                        std::to_string(ilvu->GetSourcePieces()[p]->m_dwLastSector) + ",";
            text += "v";
            for (int32_t v = 0; v < ilvu->GetSourceVobus().GetSize(); ++v)
                text += std::to_string(ilvu->GetSourceVobus()[v]) + ",";
        }
        text += "]";
    }
    return text;
}

class MultiAngle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the pal1 fixture the whole fixture is skipped instead of failing.
        if (kxtest::FixtureDir("pal1").empty())
            GTEST_SKIP() << kxtest::MissingFixtureMessage("pal1");
        ASSERT_TRUE(disc.folder.Created());
        ASSERT_TRUE(disc.Build());
        // range(i) ends one sector before starts[i + 1], so starts must hold one entry past the
        // last cell: range(5) reads s[6]. With s[0] = 0 and s[1] = 10, range(0) is "0-9,".
        const std::vector<DWORD>& s = disc.starts;
        auto range = [&](int i) { return std::to_string(s[i]) + "-" + std::to_string(s[i + 1] - 1) + ","; };
        auto start = [&](int i) { return std::to_string(s[i]) + ","; };
        // Block 0 is VOB 1 alone. Block 1 is interleaved: VOB 2 takes the pieces at starts 1 and
        // 3, and VOB 3 takes those at 2 and 4. Block 2 is VOB 4 from start 5.
        expected = "[ 1/1:" + range(0) + "v" + start(0) + "]" +                  //
                   "[i 2/1:" + range(1) + range(3) + "v" + start(1) + start(3) + //
                   " 3/1:" + range(2) + range(4) + "v" + start(2) + start(4) + "]" + "[ 4/1:" + range(5) + "v" +
                   start(5) + "]";
    }

    kxtest::AngleDisc disc;
    std::string expected;
};

// One block per angle group with one ILVU per angle, each ILVU holding its
// interleaved pieces.
TEST_F(MultiAngle, BuildsOneBlockWithOneIlvuPerAngle)
{
    RecordingLog log;
    std::unique_ptr<CVobData> set = disc.Open(log, disc.cells);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    EXPECT_EQ(log.Count('E'), 0) << log.Dump();
    // The pristine blocks are the ones the set built from its source.
    EXPECT_EQ(DescribeVobBlocks(set->GetPristineBlocks()), expected);

    // A copy of the pristine list, with no owner, must describe itself exactly as the original
    // does.
    CAngleBlockList domain(nullptr);
    domain.CopyConstruct(set->GetPristineBlocks(), nullptr);
    EXPECT_EQ(DescribeVobBlocks(domain), expected);
    const CAngleBlock* angles = domain.GetBlock(1);
    for (uint32_t a = 0; a < 2; ++a)
    {
        const CVobCell* ilvu = angles->GetIlvu(a);
        EXPECT_EQ(ilvu->GetAngleCount(), 2);
        EXPECT_TRUE(ilvu->IsInterleaved());
        // Each copied ILVU still leads back to the pristine ILVU it came from.
        EXPECT_EQ(angles->GetPristine(a), set->GetPristineBlocks().GetBlock(1)->GetIlvu(a));
    }
    // Plain ILVUs report 0 angles and no interleaving.
    for (uint32_t b : {0u, 2u})
    {
        EXPECT_EQ(domain.GetBlock(b)->GetIlvu(0)->GetAngleCount(), 0);
        EXPECT_FALSE(domain.GetBlock(b)->GetIlvu(0)->IsInterleaved());
    }
    // Every sector of the set lies in exactly one ILVU.
    EXPECT_EQ(domain.GetSourceSize(), disc.vob.size());
    // A cell table of 8 bytes plus 12 per entry, and a VOBU map of 4 plus 4 per VOBU, for six
    // cells and six VOBUs: 80 and 28 bytes.
    EXPECT_EQ(domain.GetCellAddressTableSize(), 8u + 12 * 6);
    EXPECT_EQ(domain.GetVobuAddressMapSize(), 4u + 4 * 6);
}

// The C_ADT as an IFO stores it, sorted by ids, gives the same blocks.
TEST_F(MultiAngle, CellTableSortedByIdsBuildsTheSameBlocks)
{
    // Order 0,1,3,2,4,5 groups the VOB 2 cells (sources 1 and 3) before the VOB 3 cells (2 and 4),
    // the order of sorting by VOB and cell id.
    CCellAddressList sorted;
    for (int order : {0, 1, 3, 2, 4, 5})
        sorted.Add(new CCellAddress(*disc.cells[uint32_t(order)]));
    RecordingLog log;
    std::unique_ptr<CVobData> set = disc.Open(log, sorted);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    EXPECT_EQ(DescribeVobBlocks(set->GetPristineBlocks()), expected);
}

// The IFO cells of the angles fold into one cell entry that lists both.
TEST_F(MultiAngle, AngleCellsOfAPgcFoldIntoOneEntry)
{
    RecordingLog log;
    std::unique_ptr<CVobData> set = disc.Open(log, disc.cells);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    CAngleBlockList domain(nullptr);
    domain.CopyConstruct(set->GetPristineBlocks(), nullptr);

    pgctest::PgciRecipe recipe;
    recipe.programs = {1};
    // Four IFO cells, one per VOB, each naming cell id 1.
    for (WORD v = 1; v <= 4; ++v)
    {
        pgctest::CellRecipe cell;
        cell.wVobId = v;
        cell.nCellId = 1;
        recipe.cells.push_back(cell);
    }
    recipe.cells[1].nCategory = 0x50; // first cell of an angle block
    recipe.cells[2].nCategory = 0xD0; // last cell of an angle block
    std::vector<BYTE> bytes = pgctest::BuildPgci(recipe);
    CPgc pgc(0, nullptr);
    ASSERT_TRUE(pgc.ReadIfo(log, CPgcCategory(), &domain, pgctest::View(bytes))) << log.Dump();
    // The two angle cells become one entry, so three entries remain while the IFO count stays
    // four.
    ASSERT_EQ(pgc.GetCellCount(), 3u);
    EXPECT_EQ(pgc.GetIfoCellCount(), 4u);
    const CPgcCell* folded = pgc.GetCell(1);
    EXPECT_EQ(folded->GetBlock(), domain.GetBlock(1));
    ASSERT_EQ(folded->GetAngleCount(), 2);
    // Angles are the positions of the ILVUs in block 1.
    EXPECT_EQ(folded->GetAngle(0), 0);
    EXPECT_EQ(folded->GetAngle(1), 1);
    // A plain PGC cell counts one angle, though its ILVU reports 0.
    EXPECT_EQ(pgc.GetCell(0)->GetAngleCount(), 1);
    EXPECT_EQ(pgc.GetCell(2)->GetBlock(), domain.GetBlock(2));
}

// The title of the synthetic disc: its PGC plays the plain cell, the two
// angles and the plain cell. The title set finds the angle block with the
// ILVU of each angle, and stripping keeps the chosen angle only.
TEST_F(MultiAngle, TitleSetCollectsAndStripsTheAngles)
{
    RecordingLog log;
    std::unique_ptr<CVobData> set = disc.Open(log, disc.cells);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    CVts vts(nullptr);
    CAngleBlockList& domain = vts.GetTitleDomain();
    // The title domain takes the set's three blocks.
    set->GetBlocks(domain);
    ASSERT_EQ(domain.GetBlockCount(), 3u);

    pgctest::PgciRecipe recipe;
    recipe.programs = {1};
    for (WORD v = 1; v <= 4; ++v)
    {
        pgctest::CellRecipe cell;
        cell.wVobId = v;
        recipe.cells.push_back(cell);
    }
    recipe.cells[1].nCategory = 0x50;
    recipe.cells[2].nCategory = 0xD0;
    std::vector<BYTE> bytes = pgctest::BuildPgci(recipe);
    CPgc* pgc = new CPgc(0, &vts.GetPgcTable());
    ASSERT_TRUE(pgc->ReadIfo(log, CPgcCategory(), &domain, pgctest::View(bytes))) << log.Dump();
    vts.GetPgcTable().AddPgc(pgc);
    // One title whose chapter plays PGC 0, so the title's angle count comes from that PGC's folded
    // cell.
    CChapterEntry chapter;
    chapter.m_wPgc = 0;
    vts.GetTitles().AddTitle(chapter);
    EXPECT_EQ(vts.GetTitleAngleCount(0), 2);
    EXPECT_EQ(vts.GetMinAngleCount(), 2);

    CAngleBlockArray blocks;
    CAngleMap angleMap;
    // The result is the angle count. One block is collected, and the map sends angle a to ILVU a.
    ASSERT_EQ(vts.CollectAngleBlocks(blocks, angleMap), 2);
    ASSERT_EQ(blocks.GetSize(), 1);
    CAngleBlock* angles = domain.GetBlock(1);
    EXPECT_EQ(blocks[0], angles);
    ASSERT_EQ(angleMap.GetSize(), 2u);
    for (uint32_t a = 0; a < 2; ++a)
    {
        ASSERT_EQ(angleMap[a]->GetSize(), 1);
        EXPECT_EQ((*angleMap[a])[0], a);
    }

    // Keeping angle 1 leaves only the VOB 3 ILVU. The block stops being interleaved and is marked
    // modified, the PGC cell drops to one angle, and the title set's minimum angle count falls to
    // 0.
    StripAngles(blocks, angleMap, 1);
    ASSERT_EQ(angles->GetIlvuCount(), 1u);
    EXPECT_EQ(angles->GetIlvu(0)->GetVobId(), 3);
    EXPECT_FALSE(angles->IsInterleaved());
    EXPECT_TRUE(angles->IsModified());
    EXPECT_EQ(pgc->GetCell(1)->GetAngleCount(), 1);
    EXPECT_EQ(vts.GetMinAngleCount(), 0);
}

// ---- Navigation packs, sizes and queries on small sets --------------------------

// A set of one cell of n VOBUs (a NAV pack and two video packs each) in a
// folder, so that a test can change the file under it.
struct FolderSet
{
    kxtest::ScratchFolder folder;
    VobBuilder vob;
    RecordingLog log;
    // Built by Open, and empty until then.
    std::unique_ptr<CVobData> set;

    // hli may fill in the highlight of each VOBU; damage changes the bytes
    // before they are written, and the set then takes the tables unchecked.
    bool Open(int vobus, const std::function<void(int, PciPacket&)>& hli = nullptr,
              const std::function<void(std::vector<BYTE>&)>& damage = nullptr)
    {
        // VOBU v is a NAV pack and two video PES packs, so it starts at sector 3v. Its NAV takes
        // 3600·v, which the tests read back as VOBU_S_PTM: 0, 3600 and 7200 for three VOBUs.
        for (int v = 0; v < vobus; ++v)
        {
            vob.Nav(1, 1, DWORD(v) * 3600,
                    [&](PciPacket& pci)
                    {
                        if (hli)
                            hli(v, pci);
                    });
            vob.Pes(0xE0);
            vob.Pes(0xE0);
        }
        // Damage applies after all packs are built and before the write, so the file and vob.bytes
        // hold the same damaged bytes.
        if (damage)
            damage(vob.bytes);
        if (!Write())
            return false;
        CCellAddressList cells;
        CCellAddress* entry = new CCellAddress();
        entry->m_wVobId = 1;
        entry->m_nCellId = 1;
        entry->m_dwFirstSector = 0;
        // One cell over every sector: three VOBUs give sectors 0 to 8.
        entry->m_dwLastSector = vob.SectorCount() - 1;
        cells.Add(entry);
        CVobuAddressList starts;
        // VOBU starts 0, 3, 6, matching the three-sector VOBUs.
        for (int v = 0; v < vobus; ++v)
            starts.Add(DWORD(v) * 3);
        std::string path = folder.Path() + kx::NativePathSeparator();
        set.reset(new CVobData(log, nullptr, path.c_str(), 1, false, nullptr, cells, starts, !damage, nullptr));
        // With a damage hook, Open succeeds even when the set is not usable, leaving that check to
        // the test.
        return damage || set->IsUsable();
    }
    // Rewrites the whole file from vob.bytes, so a test can change bytes and write again.
    bool Write() { return kxtest::WriteFile(folder.File("VTS_01_1.VOB"), vob.bytes.data(), vob.bytes.size()); }
    CVobCell* Ilvu() const { return set->GetPristineBlocks().GetBlock(0)->GetIlvu(0); }
    PciPacket Pci(uint32_t v) const
    {
        PciPacket pci;
        // Reads VOBU v's NAV pack from the in-memory bytes at sector 3v, not from the file. SetPci
        // changes only those bytes until Write.
        pci.ReadFromSector(vob.bytes.data() + size_t(v) * 3 * NAV_SECTOR_SIZE);
        return pci;
    }
    void SetPci(uint32_t v, const PciPacket& pci)
    {
        pci.WriteToSector(vob.bytes.data() + size_t(v) * 3 * NAV_SECTOR_SIZE);
    }
};

TEST(VobCell, FirstPackOfAOneVobuCellFillsTheFirstCacheOnly)
{
    FolderSet f;
    ASSERT_TRUE(f.Open(1)) << f.log.Dump();
    CVobCell* ilvu = f.Ilvu();
    // A PTM of 1234 that no sector holds, so the test can tell a cached pack from one read from
    // the file.
    PciPacket marked = f.Pci(0);
    marked.SetVobuSPtm(1234);
    ilvu->Invalidate();
    ilvu->SetLastNav(marked, DsiPacket());
    PciPacket pci;
    // Reading VOBU 0 refills the first cache from the file (PTM 0). The last cache keeps the
    // marked pack, because the one VOBU is not reread for it.
    ASSERT_TRUE(ilvu->ReadNavPack(pci, 0));
    EXPECT_EQ(pci.GetVobuSPtm(), 0u);
    EXPECT_EQ(kxtest::FirstPci(*ilvu).GetVobuSPtm(), 0u);
    EXPECT_EQ(kxtest::LastPci(*ilvu).GetVobuSPtm(), 1234u);
    // A one-VOBU cell has no VOBU 1 to read.
    EXPECT_FALSE(ilvu->ReadNavPack(pci, 1));
}

TEST(VobCell, InvalidatedCachesAreReadAgain)
{
    FolderSet f;
    ASSERT_TRUE(f.Open(3,
                       [](int v, PciPacket& pci)
                       {
                           if (v == 0)
                               pci.SetVobuUopCtl(0x00000400);
                       }))
        << f.log.Dump();
    CVobCell* ilvu = f.Ilvu();
    // The user operations come from the first PCI.
    EXPECT_EQ(ilvu->GetUopMask().GetMask(), 0x00000400u);
    PciPacket stale;
    stale.SetVobuSPtm(77);
    // Both caches get the same stale packet with PTM 77.
    ilvu->SetFirstNav(stale, DsiPacket(), nullptr);
    ilvu->SetLastNav(stale, DsiPacket());
    // Served from the caches until they are dropped.
    EXPECT_EQ(kxtest::FirstPci(*ilvu).GetVobuSPtm(), 77u);
    EXPECT_EQ(kxtest::LastPci(*ilvu).GetVobuSPtm(), 77u);
    ilvu->Invalidate();
    EXPECT_EQ(kxtest::FirstPci(*ilvu).GetVobuSPtm(), 0u);
    // Once dropped, the first cache reloads VOBU 0 (PTM 0) and the last reloads VOBU 2 (PTM 7200).
    EXPECT_EQ(kxtest::LastPci(*ilvu).GetVobuSPtm(), 7200u);
}

// An ILVU whose VOBUs lie past the end of its VOB files reads nothing and
// keeps the packs of a fresh cache.
TEST(VobCell, VobusPastTheFilesAreNotRead)
{
    FolderSet f;
    ASSERT_TRUE(f.Open(3)) << f.log.Dump();
    CCellAddress address;
    address.m_wVobId = 1;
    address.m_nCellId = 1;
    // Sectors 100 to 108 lie past the nine-sector file.
    address.m_dwFirstSector = 100;
    address.m_dwLastSector = 108;
    CVobuAddressList vobus;
    for (DWORD v : {100u, 103u, 106u})
        vobus.Add(v);
    CVobCell ilvu(f.set.get(), address, vobus, nullptr);
    PciPacket pci;
    EXPECT_FALSE(ilvu.ReadNavPack(pci, 2));
    DsiPacket dsi;
    EXPECT_FALSE(ilvu.ReadDsi(dsi, 1));
    // With no pack read, the rate falls back to 25.
    EXPECT_EQ(ilvu.GetFrameRate(), 25);
    EXPECT_EQ(kxtest::LastPci(ilvu).GetVobuSPtm(), 0u);
    EXPECT_FALSE(ilvu.CanSplitAt(1));
    // The output size still follows the address: 108 − 100 + 1 = 9 sectors.
    EXPECT_EQ(ilvu.GetOutputSize(0, 0), 9u * NAV_SECTOR_SIZE);
    CStillSource still(ilvu, 2);
    EXPECT_EQ(still.GetPictureSectorCount(), 0u);
}

// A dropped cache does not go on serving what it held before: until a
// read fills it, it holds zeroed packets at 25 fps without a highlight.
TEST(VobCell, ADroppedCacheHoldsResetPacketsUntilARead)
{
    FolderSet f;
    ASSERT_TRUE(f.Open(3)) << f.log.Dump();
    CCellAddress address;
    address.m_wVobId = 1;
    address.m_nCellId = 1;
    address.m_dwFirstSector = 100;
    address.m_dwLastSector = 108;
    CVobuAddressList vobus;
    for (DWORD v : {100u, 103u, 106u})
        vobus.Add(v);
    CVobCell ilvu(f.set.get(), address, vobus, nullptr);
    // A reset packet is all zero except for 25 fps in C_ELTM.
    PciPacket reset;
    CDvdTime rate;
    rate.frames = DVDTIME_RATE_25;
    reset.SetCEltm(rate);

    PciPacket pci;
    // A packet that differs from a reset one in rate, highlight and buttons, with VOBU_EA 7 in the
    // DSI.
    rate.frames = DVDTIME_RATE_30;
    pci.SetCEltm(rate);
    pci.SetHliStatus(1);
    pci.SetButtonGroupCount(1);
    pci.SetBtnNs(2);
    pci.SetHliSPtm(500);
    DsiPacket dsi;
    dsi.SetVobuEa(7);
    ilvu.SetFirstNav(pci, dsi, nullptr);
    ilvu.SetLastNav(pci, dsi);
    EXPECT_EQ(ilvu.GetFrameRate(), 30);

    ilvu.Invalidate();
    PciPacket first;
    ilvu.GetFirstPci(first);
    // The whole PCI is compared, so any highlight byte left behind fails.
    EXPECT_EQ(0, memcmp(first.bytes, reset.bytes, PCI_SIZE));
    PciPacket last;
    ilvu.GetLastPci(last);
    EXPECT_EQ(0, memcmp(last.bytes, reset.bytes, PCI_SIZE));
    EXPECT_EQ(ilvu.GetFirstDsi().GetVobuEa(), 0u);
    EXPECT_EQ(ilvu.GetFrameRate(), 25);

    // A cut drops the cache of the end it cuts.
    ilvu.SetFirstNav(pci, dsi, nullptr);
    ilvu.SetLastNav(pci, dsi);
    // Cutting from VOBU 1 resets only the last cache. The rate stays 30, because the first cache
    // still holds the 30 fps packet.
    ASSERT_TRUE(ilvu.CutFrom(1));
    ilvu.GetLastPci(last);
    EXPECT_EQ(0, memcmp(last.bytes, reset.bytes, PCI_SIZE));
    EXPECT_EQ(ilvu.GetFrameRate(), 30);
}

// A cell without source content has no pack to read its rate from: the
// rate it was given survives a reset.
TEST(VobCell, ACellWithoutSourceKeepsItsRateThroughAReset)
{
    CCellAddress address;
    // No set and no VOBUs: nothing can be read back after a reset.
    CVobCell ilvu(nullptr, address, CVobuAddressList(), nullptr);
    PciPacket pci;
    CDvdTime rate;
    rate.frames = DVDTIME_RATE_30;
    pci.SetCEltm(rate);
    pci.SetBtnNs(3);
    ilvu.SetFirstNav(pci, DsiPacket(), nullptr);
    ilvu.Invalidate();
    EXPECT_EQ(ilvu.GetFrameRate(), 30);
    PciPacket first;
    ilvu.GetFirstPci(first);
    // The buttons are reset even though the rate survives.
    EXPECT_EQ(first.GetBtnNs(), 0);
    std::unique_ptr<CVobCell> copy(CVobCell::CopyConstruct(ilvu, nullptr));
    copy->Invalidate();
    // The copy keeps the given rate through its own reset.
    EXPECT_EQ(copy->GetFrameRate(), 30);
}

// What an export prepares on an ILVU (the angle its cells play it as, the
// still time, the run and the cell's time range) travels with its copies, so
// a block copied after the preparation is written as the prepared one.
TEST(VobCell, ACopyKeepsWhatTheExportPrepared)
{
    CCellAddress address;
    CVobCell ilvu(nullptr, address, CVobuAddressList(), nullptr);
    ilvu.SetPlayedAngle(2);
    ilvu.SetEndlessHighlight(255);
    ilvu.SetPlainRun(true);
    ilvu.SetPrecedesInterleaved(true);
    ilvu.SetPtmRange(100, 9000);
    std::unique_ptr<CVobCell> copy(CVobCell::CopyConstruct(ilvu, nullptr));
    EXPECT_EQ(copy->GetPlayedAngle(), 2);
    EXPECT_EQ(copy->HasEndlessHighlight(), 255);
    EXPECT_TRUE(copy->IsPlainRun());
    EXPECT_TRUE(copy->PrecedesInterleaved());
    EXPECT_EQ(copy->GetCellStartPtm(), 100u);
    EXPECT_EQ(copy->GetCellEndPtm(), 9000u);
    // Never prepared: the copy does not know either.
    CVobCell fresh(nullptr, address, CVobuAddressList(), nullptr);
    std::unique_ptr<CVobCell> freshCopy(CVobCell::CopyConstruct(fresh, nullptr));
    // A played angle never set stays ILVU_ANGLES_UNKNOWN in the copy.
    EXPECT_EQ(freshCopy->GetPlayedAngle(), ILVU_ANGLES_UNKNOWN);
}

TEST(VobCell, AngleCountFromNonSeamlessThenSeamlessEntries)
{
    FolderSet f;
    ASSERT_TRUE(f.Open(1)) << f.log.Dump();
    CVobCell* ilvu = f.Ilvu();
    struct Case
    {
        int nsml; // highest NSML_AGLI entry set, 0 for none
        int sml;  // highest SML_AGLI entry set, 0 for none
        int expected;
        // The value stored in the NSML entry; the last two cases store 0x7FFFFFFF instead.
        int32_t nsmlValue = -20;
    } cases[] = {{0, 0, 0},
                 {3, 0, 3},
                 {0, 4, 4},
                 {2, 9, 2},
                 {9, 0, 9},
                 // An angle without a destination is still an angle.
                 {3, 0, 3, 0x7FFFFFFF},
                 {2, 5, 2, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        PciPacket pci;
        DsiPacket dsi;
        // Entry nsml − 1 is set, so nsml is the highest entry.
        if (c.nsml > 0)
            pci.SetNsmlAgli(c.nsml - 1, c.nsmlValue);
        if (c.sml > 0)
            dsi.SetSmlAgli(c.sml - 1, 40, 10);
        ilvu->SetFirstNav(pci, dsi, nullptr);
        // When any NSML_AGLI entry is set its count wins: {2, 9} gives 2. Only with none set does
        // SML_AGLI count: {0, 4} gives 4.
        EXPECT_EQ(ilvu->GetAngleCount(), c.expected) << c.nsml << " " << c.sml;
    }
}

TEST(VobCell, SplitAndCutPositions)
{
    // One button all through; VOBUs 1 and 2 go on with the highlight of VOBU
    // 0, VOBU 3 announces it anew.
    const WORD status[4] = {1, 2, 2, 1};
    FolderSet f;
    ASSERT_TRUE(f.Open(4,
                       [&](int v, PciPacket& pci)
                       {
                           pci.SetHliStatus(status[v]);
                           pci.SetButtonGroupCount(1);
                           pci.SetBtnNs(1);
                       }))
        << f.log.Dump();
    CVobCell* ilvu = f.Ilvu();
    ASSERT_TRUE(ilvu->HasButtons());
    // VOBU 0 and VOBU 4, one past the four, are never split points.
    for (uint32_t v : {0u, 4u})
        EXPECT_FALSE(ilvu->CanSplitAt(v)) << v;
    // VOBUs 1 and 2 go on with VOBU 0's highlight, so only VOBU 3, where the highlight starts
    // anew, can split.
    EXPECT_FALSE(ilvu->CanSplitAt(1));
    EXPECT_FALSE(ilvu->CanSplitAt(2));
    EXPECT_TRUE(ilvu->CanSplitAt(3));
    // Without buttons any VOBU but the first will do.
    FolderSet plain;
    ASSERT_TRUE(plain.Open(4)) << plain.log.Dump();
    EXPECT_FALSE(plain.Ilvu()->HasButtons());
    EXPECT_TRUE(plain.Ilvu()->CanSplitAt(2));
    // CanCutTo takes VOBU 3 but not 0 or 4. CanCutFrom takes 2 but not the last VOBU 3 or an index
    // far out of range.
    EXPECT_FALSE(ilvu->CanCutTo(0));
    EXPECT_TRUE(ilvu->CanCutTo(3));
    EXPECT_FALSE(ilvu->CanCutTo(4));
    EXPECT_TRUE(ilvu->CanCutFrom(2));
    EXPECT_FALSE(ilvu->CanCutFrom(3));
    EXPECT_FALSE(ilvu->CanCutFrom(0xFFFFFFFFu));

    struct Case
    {
        uint64_t offset;
        int vobu;
    } cases[] = {
        {0, 0}, {3 * NAV_SECTOR_SIZE - 1, 0}, {3 * NAV_SECTOR_SIZE, 1}, {11 * NAV_SECTOR_SIZE, 3}, {1u << 30, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(FindVobuAtOffset(*ilvu, c.offset), c.vobu) << c.offset;
}

TEST(VobCell, VobuBeforeTheFirstIsNotFound)
{
    FolderSet f;
    ASSERT_TRUE(f.Open(2)) << f.log.Dump();
    CDvdPtrArray<CVobCellPiece> pieces;
    CCellAddress address;
    address.m_dwFirstSector = 10;
    address.m_dwLastSector = 12;
    CVobuAddressList vobus;
    vobus.Add(10);
    CVobCell late(f.set.get(), address, vobus, nullptr);
    // The cell's only VOBU starts at sector 10, so sector 9 is before it (−1) and sector 10 is
    // VOBU 0.
    EXPECT_EQ(FindVobuAtOffset(late, 9 * NAV_SECTOR_SIZE), -1);
    EXPECT_EQ(FindVobuAtOffset(late, 10 * NAV_SECTOR_SIZE), 0);
}

// The picture of a still: the video packs up to VOBU_1STREF_EA, one more
// when the last holds no further picture or sequence end.
TEST(VobCell, StillPictureCountsItsVideoPacks)
{
    struct Case
    {
        DWORD firstRefEnd;
        bool pictureEndsInLast;
        DWORD expected;
    } cases[] = {{0, false, 0}, {3, true, 2}, {3, false, 3}, {4, false, 3}, {40, true, 0}};
    for (const Case& c : cases)
    {
        // Sectors: 0 NAV, 1 video, 2 audio, 3 video, 4 raw bytes without a pack header.
        FolderSet f;
        f.vob.Nav(1, 1);
        f.vob.Pes(0xE0);
        f.vob.Pes(0xC0); // audio between the video packs
        f.vob.Pes(0xE0);
        f.vob.Raw(0); // no pack header
        BYTE* nav = f.vob.bytes.data();
        // Byte 1043 of the NAV sector is where the test writes VOBU_1STREF_EA.
        PutBE32(nav + 1043, c.firstRefEnd);
        if (c.pictureEndsInLast)
            PutBE32(f.vob.bytes.data() + 3 * NAV_SECTOR_SIZE + 100, 0x00000100);
        ASSERT_TRUE(f.Write());
        CCellAddressList cells;
        CCellAddress* entry = new CCellAddress();
        entry->m_wVobId = 1;
        entry->m_nCellId = 1;
        entry->m_dwLastSector = 4;
        cells.Add(entry);
        CVobuAddressList starts;
        starts.Add(0);
        std::string path = f.folder.Path() + kx::NativePathSeparator();
        // false, as FolderSet passes when given a damage hook, so the tables go unchecked.
        f.set.reset(new CVobData(f.log, nullptr, path.c_str(), 1, false, nullptr, cells, starts, false, nullptr));
        ASSERT_TRUE(f.set->IsUsable()) << f.log.Dump();
        // Each CStillSource holds a reference on the set, a copy takes another, and both are
        // released at the end of the inner scope.
        const uint32_t refs = f.set->GetRefCount();
        {
            CStillSource still(*f.Ilvu(), 0);
            EXPECT_EQ(still.GetFirstRefEnd(), c.firstRefEnd);
            // With the end at sector 3, the video packs are sectors 1 and 3: 2 when sector 3 holds
            // a picture start, 3 when it does not.
            EXPECT_EQ(still.GetPictureSectorCount(), c.expected) << c.firstRefEnd << " " << c.pictureEndsInLast;
            EXPECT_EQ(f.set->GetRefCount(), refs + 1);
            CStillSource copy(still);
            EXPECT_EQ(f.set->GetRefCount(), refs + 2);
        }
        EXPECT_EQ(f.set->GetRefCount(), refs);
    }
}

TEST(VobCell, DomainOfTheOwner)
{
    pgctest::IlvuRecipe recipe;
    std::unique_ptr<CVobCell> loose(pgctest::MakeIlvu(recipe));
    // A cell outside any domain list, or in a list without an owner, reports DVDDOMAIN_ANY.
    EXPECT_EQ(loose->GetDomain(), DVDDOMAIN_ANY);
    CAngleBlockList outside(nullptr);
    CAngleBlock* block = outside.AddCell(loose.release(), nullptr);
    EXPECT_EQ(block->GetIlvu(0)->GetDomain(), DVDDOMAIN_ANY);
    CVts vts(nullptr);
    CAngleBlock* title = vts.GetTitleDomain().AddCell(pgctest::MakeIlvu(recipe), nullptr);
    CAngleBlock* menu = vts.GetMenuDomain().AddCell(pgctest::MakeIlvu(recipe), nullptr);
    // The domain follows the list's owner: title or menu list of a VTS, or the VMG menu list.
    EXPECT_EQ(title->GetIlvu(0)->GetDomain(), DVDDOMAIN_TITLE);
    EXPECT_EQ(menu->GetIlvu(0)->GetDomain(), DVDDOMAIN_VTS_MENU);
    EXPECT_FALSE(vts.GetTitleDomain().IsMenuDomain());
    EXPECT_TRUE(vts.GetMenuDomain().IsMenuDomain());
    // Title cells reach the PGC table and menu cells the language units. A list without an owner
    // has no PGC container.
    EXPECT_EQ(vts.GetTitleDomain().GetPgcContainer(), &vts.GetPgcTable());
    EXPECT_EQ(vts.GetMenuDomain().GetPgcContainer(), &vts.GetLanguageUnits());
    CVmg vmg(nullptr);
    CAngleBlock* vmgMenu = vmg.GetMenuDomain().AddCell(pgctest::MakeIlvu(recipe), nullptr);
    EXPECT_EQ(vmgMenu->GetIlvu(0)->GetDomain(), DVDDOMAIN_VMG_MENU);
    EXPECT_TRUE(vmg.GetMenuDomain().IsMenuDomain());
    EXPECT_EQ(vmg.GetMenuDomain().GetPgcContainer(), &vmg.GetLanguageUnits());
    EXPECT_EQ(outside.GetPgcContainer(), nullptr);
}

TEST(VobCell, PaletteOfTheFirstPgcThatPlaysTheBlock)
{
    pgctest::IlvuRecipe recipe;
    CVts vts(nullptr);
    CAngleBlock* block = vts.GetTitleDomain().AddCell(pgctest::MakeIlvu(recipe), nullptr);
    CClut clut;
    clut.colours[0][1] = 9;
    // With no PGC playing the block, the palette comes back zeroed, clearing the preset 9.
    block->GetIlvu(0)->GetPalette(clut);
    EXPECT_EQ(clut.colours[0][1], 0);

    pgctest::PgciRecipe pgci;
    pgci.programs = {1};
    pgci.cells.push_back(pgctest::CellRecipe());
    std::vector<BYTE> bytes = pgctest::BuildPgci(pgci);
    // PGC colour entries are four bytes from 0xA4, so 0xA4 + 5 is the second byte of colour 1.
    bytes[0xA4 + 5] = 0x42; // colour 1, second byte
    CPgc* pgc = new CPgc(0, nullptr);
    RecordingLog log;
    ASSERT_TRUE(pgc->ReadIfo(log, CPgcCategory(), &vts.GetTitleDomain(), pgctest::View(bytes))) << log.Dump();
    // Parent and table entry let the block find the PGC that plays its cell.
    pgc->SetParent(&vts.GetPgcTable());
    vts.GetPgcTable().AddPgc(pgc);
    ASSERT_EQ(pgc->GetCell(0)->GetBlock(), block);
    block->GetIlvu(0)->GetPalette(clut);
    EXPECT_EQ(clut.colours[1][1], 0x42);
}

TEST(VobCell, CopyKeepsTablesCachesAndIdentity)
{
    FolderSet f;
    ASSERT_TRUE(f.Open(3)) << f.log.Dump();
    CVobCell* ilvu = f.Ilvu();
    const uint32_t refs = f.set->GetRefCount();
    ilvu->SetThumbnailVobu(2);
    ilvu->SetPtmRange(10, 20);
    std::unique_ptr<CVobCell> copy(CVobCell::CopyConstruct(*ilvu, nullptr));
    // A copy takes one reference on the set and gives it back when destroyed.
    EXPECT_EQ(f.set->GetRefCount(), refs + 1);
    EXPECT_EQ(copy->GetId(), ilvu->GetId());
    EXPECT_EQ(copy->GetVobuCount(), 3u);
    EXPECT_EQ(copy->GetSectorCount(), 9u);
    EXPECT_EQ(copy->GetThumbnailVobu(), 2);
    EXPECT_EQ(copy->GetCellEndPtm(), 20u);
    // The copy keeps the loaded last cache: PTM 7200 of VOBU 2.
    EXPECT_EQ(kxtest::LastPci(*copy).GetVobuSPtm(), 7200u);
    EXPECT_EQ(copy->GetSegmentCount(), ilvu->GetSegmentCount());
    copy.reset();
    EXPECT_EQ(f.set->GetRefCount(), refs);
}

TEST(VobCell, OutputAddressesForTheIfoWriters)
{
    pgctest::IlvuRecipe recipe;
    recipe.bIlvu = true;
    std::unique_ptr<CVobCell> ilvu(pgctest::MakeIlvu(recipe));
    // Before SetOutput there are no output addresses, and the first VOBU sector is 0.
    EXPECT_EQ(ilvu->GetFirstVobuSector(), 0u);
    CGrowArray<DWORD> vobus, ptms;
    for (DWORD v : {500u, 520u})
        vobus.Add(v);
    ptms.SetSize(2, true);
    CDvdPtrArray<CVobCellPiece> pieces;
    pieces.Add(new CVobCellPiece{500, 509});
    pieces.Add(new CVobCellPiece{600, 629});
    // VOBUs at 500 and 520 and pieces 500-509 and 600-629. The last VOBU ends at the last piece's
    // end (629), the first ILVU ends at the first piece's end (509), and the export size is 10 +
    // 30 = 40 sectors.
    ilvu->SetOutput(vobus, ptms, ptms, pieces);
    EXPECT_EQ(ilvu->GetFirstVobuSector(), 500u);
    EXPECT_EQ(ilvu->GetLastVobuSector(), 520u);
    EXPECT_EQ(ilvu->GetLastVobuEndSector(), 629u);
    EXPECT_EQ(ilvu->GetFirstIlvuEndSector(), 509u);
    EXPECT_EQ(ilvu->GetExportedSectorCount(), 40u);
    ilvu->SetPlainRun(true);
    // A plain run has no first ILVU end.
    EXPECT_EQ(ilvu->GetFirstIlvuEndSector(), 0u);

    // The start sectors are read where the tables hold them: a later
    // export's addresses show through what an earlier caller kept.
    static_assert(std::is_same<decltype(ilvu->GetFirstVobuSector()), const DWORD&>::value, "C_FVOBU_SA");
    static_assert(std::is_same<decltype(ilvu->GetLastVobuSector()), const DWORD&>::value, "C_LVOBU_SA");
    static_assert(std::is_same<decltype(ilvu->GetLastVobuEndSector()), const DWORD&>::value, "C_LVOBU_EA");
    // The held references must show the addresses of the second SetOutput.
    const DWORD& first = ilvu->GetFirstVobuSector();
    const DWORD& last = ilvu->GetLastVobuSector();
    vobus[0] = 700;
    vobus[1] = 720;
    ilvu->SetOutput(vobus, ptms, ptms, pieces);
    EXPECT_EQ(first, 700u);
    EXPECT_EQ(last, 720u);
}

TEST(VobCell, PtsFieldsKeepPrefixAndMarkers)
{
    struct Case
    {
        uint64_t pts;
        BYTE prefix;
        BYTE bytes[5];
    } cases[] = {
        {0, 0x20, {0x21, 0x00, 0x01, 0x00, 0x01}},
        {90000, 0x30, {0x31, 0x00, 0x05, 0xBF, 0x21}},
        {0x1FFFFFFFFull, 0x20, {0x2F, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        BYTE field[5] = {c.prefix, 0, 0, 0, 0};
        EncodePts(field, c.pts);
        EXPECT_TRUE(std::equal(field, field + 5, c.bytes)) << c.pts;
        // The decoded value is compared with the PTS cut to a DWORD, so bit 32 of 0x1FFFFFFFF is
        // not checked.
        EXPECT_EQ(DecodePts(c.bytes), DWORD(c.pts));
    }
}

// Random bytes where the NAV packs and pictures should be never make the
// queries read outside their sectors.
TEST(VobCell, DamagedSectorsNeverCrash)
{
    // A fixed seed makes every run use the same bytes.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round)
    {
        FolderSet f;
        ASSERT_TRUE(f.Open(3, nullptr,
                           [&](std::vector<BYTE>& bytes)
                           {
                               // The first 14 bytes of the first sector stay intact; everything
                               // after them is random.
                               for (size_t i = 14; i < bytes.size(); ++i)
                                   bytes[i] = BYTE(random());
                               // VOBU_1STREF_EA below 12, the bound checked on the still picture.
                               PutBE32(bytes.data() + 1043, random() % 12);
                           }));
        ASSERT_GT(f.set->GetPristineBlocks().GetBlockCount(), 0u);
        CVobCell* ilvu = f.Ilvu();
        PciPacket pci;
        for (uint32_t v = 0; v < 3; ++v)
            EXPECT_TRUE(ilvu->ReadNavPack(pci, v));
        // These results are ignored; the calls only have to finish within their sectors.
        ilvu->GetAngleCount();
        ilvu->IsInterleaved();
        for (uint32_t v = 0; v < 4; ++v)
            ilvu->CanSplitAt(v);
        CStillSource still(*ilvu, 0);
        EXPECT_LE(still.GetPictureSectorCount(), 12u);
        RecordingLog log;
        ilvu->ParseButtons(log, true, nullptr);
        CAngleBlockList domain(nullptr);
        domain.CopyConstruct(f.set->GetPristineBlocks(), nullptr);
        // The source size follows the addresses alone: nine sectors, whatever their bytes.
        EXPECT_EQ(domain.GetSourceSize(), 9u * NAV_SECTOR_SIZE);
        EXPECT_LE(domain.GetBlock(0)->GetOutputSizeWithMasks(0, 0), domain.GetSourceSize());
        domain.GetBlock(0)->HasButtons();
    }
}

} // namespace
