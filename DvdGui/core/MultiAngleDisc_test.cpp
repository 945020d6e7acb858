// The multi-angle test discs that the application's tests use: the block of
// n angles as the strip captions it, and the whole disc written with its
// IFO files, whose title an independent reader finds with n angles and which
// reads back with its angles in one block.
#include "tests/support/MultiAngleDiscTestSupport.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "DvdGui/core/TileCaption.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

TEST(MultiAngleDisc, TheAngleBlockIsCaptionedAsSuch)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    for (int nAngles : {2, 3})
    {
        SCOPED_TRACE(nAngles);
        kxtest::AngleDisc disc(nAngles);
        ASSERT_TRUE(disc.folder.Created());
        ASSERT_TRUE(disc.Build());
        kxtest::RecordingLog log;
        std::unique_ptr<CVobData> set = disc.Open(log, disc.cells);
        ASSERT_TRUE(set->IsUsable()) << log.Dump();
        {
            CVts vts(nullptr);
            CAngleBlockList& domain = vts.GetTitleDomain();
            domain.CopyConstruct(set->GetPristineBlocks(), &vts);
            ASSERT_EQ(domain.GetBlockCount(), 3u);
            ASSERT_EQ(domain.GetBlock(1)->GetIlvuCount(), uint32_t(nAngles));
            const CString caption = FormatTileCaption(GetTileCaptionFacts(*domain.GetBlock(1)));
            EXPECT_NE(caption.Find(" \n ILVU   MA "), -1) << LPCSTR(caption);
            EXPECT_EQ(FormatTileCaption(GetTileCaptionFacts(*domain.GetBlock(0))).Find("ILVU"), -1);
        }
        set.reset();
        PurgeUnusedVobData();
    }
}

// An NSML_AGLI address of 0x7FFFFFFF names an angle as any address but 0
// does: the import joined the cells by it, and both strips mark the block.
TEST(MultiAngleDisc, ANonSeamlessAngleAddressTheExportLeavesAloneMarksTheBlock)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    kxtest::AngleDisc disc(2);
    ASSERT_TRUE(disc.folder.Created());
    ASSERT_TRUE(disc.Build());
    kxtest::RecordingLog log;
    std::unique_ptr<CVobData> set = disc.Open(log, disc.cells);
    ASSERT_TRUE(set->IsUsable()) << log.Dump();
    {
        CVts vts(nullptr);
        CAngleBlockList& domain = vts.GetTitleDomain();
        domain.CopyConstruct(set->GetPristineBlocks(), &vts);
        ASSERT_EQ(domain.GetBlockCount(), 3u);
        CAngleBlock& block = *domain.GetBlock(1);
        ASSERT_EQ(block.GetIlvuCount(), 2u);
        CVobCell& unit = *block.GetIlvu(0);
        struct Case
        {
            int32_t nEntry0;
            bool bMarked;
        };
        for (const Case& c : {Case{0x7FFFFFFF, true}, Case{0, false}})
        {
            SCOPED_TRACE(c.nEntry0);
            PciPacket pci;
            unit.GetFirstPci(pci);
            DsiPacket dsi = unit.GetFirstDsi();
            pci.ClearNsmlAgli();
            pci.SetNsmlAgli(0, c.nEntry0);
            ClearSmlAgli(dsi);
            const BYTE* pScr = unit.GetFirstScr();
            BYTE scr[6];
            std::copy(pScr, pScr + 6, scr);
            unit.SetFirstNav(pci, dsi, scr);
            const CTileCaptionFacts facts = GetTileCaptionFacts(block);
            const CString caption = FormatTileCaption(facts), row = FormatRowTileCaption(facts);
            EXPECT_NE(caption.Find(c.bMarked ? " \n ILVU   MA " : " \n ILVU "), -1) << LPCSTR(caption);
            EXPECT_NE(row.Find(c.bMarked ? "\n ILVU   MA " : "\n ILVU "), -1) << LPCSTR(row);
            EXPECT_EQ(caption.Find("MA") != -1, c.bMarked) << LPCSTR(caption);
            EXPECT_EQ(row.Find("MA") != -1, c.bMarked) << LPCSTR(row);
        }
    }
    set.reset();
    PurgeUnusedVobData();
}

TEST(MultiAngleDisc, TheWrittenTitleHasItsAngles)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    for (int nAngles : {2, 3})
    {
        SCOPED_TRACE(nAngles);
        kxtest::MultiAngleDisc disc(nAngles);
        ASSERT_TRUE(disc.Build()) << disc.log.Dump();
        EXPECT_EQ(disc.log.Count('E'), 0) << disc.log.Dump();
        {
            // read back, the angles form one block again
            kxtest::RecordingLog readLog;
            CDvd dvd;
            ASSERT_TRUE(dvd.Read(readLog, disc.Folder().c_str(), nullptr)) << readLog.Dump();
            ASSERT_EQ(dvd.GetVtsCount(), 1u);
            const CAngleBlockList& domain = dvd.GetVts(0)->GetTitleDomain();
            ASSERT_EQ(domain.GetBlockCount(), 3u);
            EXPECT_EQ(domain.GetBlock(1)->GetIlvuCount(), uint32_t(nAngles));
        }
        PurgeUnusedVobData();
        // the independent reader exists in the native build only
        if (kxtest::IfoDumpTool().empty())
            continue;
        const auto records = kxtest::IfoDump(disc.out.Path());
        const auto titles = kxtest::Select(records, "title");
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0].Num("angles"), nAngles);
        // the plain cell, the n cells of the angle block, the plain cell
        EXPECT_EQ(kxtest::Select(records, "cell", {{"dom", "vts"}, {"pgc", "1"}}).size(), size_t(nAngles + 2));
    }
}

} // namespace
