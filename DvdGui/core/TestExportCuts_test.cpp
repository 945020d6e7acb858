#include "DvdGui/core/TestExportCuts.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "Shared/platform/PlatformFileSystem.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSinks.h"
#include "tests/support/UnitPci.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TestExportCuts, KeptVobusStartBeforeTheLimit)
{
    const std::vector<int64_t> half = {1000, 1000 + 45000, 1000 + 90000, 1000 + 135000, 1000 + 180000};
    const struct
    {
        std::vector<int64_t> starts;
        int64_t limit;
        uint32_t kept;
    } cases[] = {
        {{}, 90000, 0},        {{7}, 90000, 1}, {half, 90000, 2}, // the VOBU at exactly the limit goes
        {half, 90001, 3},                                         // one tick later it stays
        {half, 1, 1},                                             // at least the first VOBU
        {half, 180001, 5},                                        // all start before the limit
        {half, 10 * 90000, 5},
    };
    for (const auto& c : cases)
    {
        int nLooks = 0;
        const auto start = [&](uint32_t i)
        {
            ++nLooks;
            return c.starts[i];
        };
        EXPECT_EQ(KeptVobuCount(uint32_t(c.starts.size()), start, c.limit), c.kept) << c.limit;
        EXPECT_LE(nLooks, 4) << "a look may read the source: the search halves";
    }
}

namespace
{

int64_t PlayTicks(const CVobCell& ilvu)
{
    return int64_t(kxtest::LastPci(ilvu).GetVobuEPtm()) - int64_t(kxtest::FirstPci(ilvu).GetVobuSPtm());
}

struct Shape
{
    std::vector<uint32_t> blocks; // per domain
    std::vector<uint32_t> pgcs;   // per title set
    bool operator==(const Shape& other) const { return blocks == other.blocks && pgcs == other.pgcs; }
};

Shape ShapeOf(CDvd& dvd)
{
    Shape shape;
    for (const CAngleBlockList* pDomain : dvd.GetDomains())
        shape.blocks.push_back(pDomain->GetBlockCount());
    for (unsigned i = 0; i < dvd.GetVtsCount(); ++i)
        shape.pgcs.push_back(dvd.GetVts(i)->GetPgcTable().GetPgcCount());
    return shape;
}

} // namespace

// Cut to one second and written, the disc reads back with the same
// domains, blocks and PGCs, every title cell playing at most a second and
// one VOBU, and the menus as they were when menus are not cut.
TEST(TestExportCuts, ACutDiscPlaysItsFirstSecondsWithItsNavigation)
{
    for (const char* fixture : {"pal1", "ntscmenu"})
    {
        SCOPED_TRACE(fixture);
        KX_REQUIRE_FIXTURE(dir, fixture);
        kxtest::ScratchFolder scratch;
        ASSERT_TRUE(scratch.Created());
        const std::string folder = scratch.File("VIDEO_TS");
        ASSERT_TRUE(kx::CreateFolder(folder));
        kxtest::RecordingLog log;
        {
            CDvd dvd;
            ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath(fixture, "VIDEO_TS").c_str(), nullptr)) << log.Dump();
            const Shape before = ShapeOf(dvd);
            std::vector<int64_t> menuTicks;
            for (const CAngleBlockList* pDomain : dvd.GetDomains())
                if (pDomain->IsMenuDomain())
                    for (uint32_t b = 0; b < pDomain->GetBlockCount(); ++b)
                        menuTicks.push_back(PlayTicks(*pDomain->GetBlock(b)->GetIlvu(0)));

            const std::vector<CTestExportCut> plan = PlanTestExportCuts(dvd, 1, false, 1);
            ASSERT_FALSE(plan.empty());
            EXPECT_EQ(ApplyTestExportCuts(plan), plan.size());
            ASSERT_TRUE(dvd.Write(log, folder.c_str(), false, nullptr, true)) << log.Dump();

            CDvd written;
            ASSERT_TRUE(written.Read(log, folder.c_str(), nullptr)) << log.Dump();
            EXPECT_TRUE(ShapeOf(written) == before);
            std::vector<int64_t> writtenMenuTicks;
            for (const CAngleBlockList* pDomain : written.GetDomains())
                for (uint32_t b = 0; b < pDomain->GetBlockCount(); ++b)
                {
                    const CVobCell& ilvu = *pDomain->GetBlock(b)->GetIlvu(0);
                    if (pDomain->IsMenuDomain())
                        writtenMenuTicks.push_back(PlayTicks(ilvu));
                    else
                        EXPECT_LE(PlayTicks(ilvu), 2 * TEST_CUT_TICKS_PER_SECOND) << "title block " << b;
                }
            EXPECT_EQ(writtenMenuTicks, menuTicks);
        }
        PurgeUnusedVobData();
        std::vector<std::string> names;
        kx::ListFiles(folder, names);
        for (const auto& name : names)
            kx::RemoveFile(kx::JoinPath(folder, name));
        kx::RemoveFolder(folder);
    }
}

// Motion menus are cut only when asked. The fixture's menus play a second
// in two VOBUs, so only a limit below a second cuts them.
TEST(TestExportCuts, MenusAreCutOnlyWhenAsked)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::RecordingLog log;
    {
        CDvd dvd;
        ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
        const auto menuCuts = [&](bool bCutMenus, int nMenuSeconds)
        {
            size_t n = 0;
            for (const CTestExportCut& cut : PlanTestExportCuts(dvd, 1000, bCutMenus, nMenuSeconds))
            {
                EXPECT_FALSE(cut.pIlvu->HasStillSource());
                EXPECT_GE(cut.nKeptVobus, 1u);
                EXPECT_LT(cut.nKeptVobus, cut.pIlvu->GetVobuCount());
                ++n;
            }
            return n;
        };
        EXPECT_EQ(menuCuts(false, 0), 0u);
        EXPECT_EQ(menuCuts(true, 1), 0u) << "the second VOBU starts before a second";
        EXPECT_EQ(menuCuts(true, 0), 4u) << "the VMG menu and the three title-set menus";
    }
    PurgeUnusedVobData();
}
