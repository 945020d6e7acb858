/*
 * Tests the VMG-wide operations, some on an empty CDvd and some on discs read from the generated
 * fixtures ntscmenu and twovts, skipping when a fixture is absent. They cover copying the
 * first-play PGC into the menus, adding missing language units, user operations and parental
 * records, hiding and restoring the menu blocks, and appending another VMG's menus and titles,
 * including the streams a VMG without menus takes over.
 */
#include "DVD/source/DVD.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VobCell.h"

#include <gtest/gtest.h>

#include "tests/support/FixtureDisc.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

namespace
{

// Packs the two characters into a WORD in host byte order; the tests only compare such values with
// one another, so the order does not matter.
WORD Code(const char* text)
{
    WORD code = 0;
    memcpy(&code, text, 2);
    return code;
}

// The disc of a fixture, read; empty when the fixture was not generated.
struct VmgDisc : kxtest::FixtureDisc
{
    using FixtureDisc::FixtureDisc;
    CVmg& Vmg() { return dvd.GetVmg(); }
};

TEST(VmgOperations, FirstPlayCopiedToMenusOfAVmgWithoutUnits)
{
    CDvd dvd;
    CVmg& vmg = dvd.GetVmg();
    EXPECT_EQ(vmg.GetFirstPlayPgc(), nullptr);
    vmg.CreateFirstPlayPgc();
    ASSERT_NE(vmg.GetFirstPlayPgc(), nullptr);
    // The category marks the PGC so the copy in the menus can be recognised.
    vmg.GetFirstPlayPgc()->m_nCategory = 0x83;
    // With no units a unit is created first, and the copy becomes its first PGC, index 0.
    EXPECT_EQ(vmg.CopyFirstPlayToMenus(), 0);
    ASSERT_EQ(vmg.GetLanguageUnits().GetUnitCount(), 1u);
    ASSERT_EQ(vmg.GetLanguageUnits().GetUnit(0)->GetPgcCount(), 1u);
    EXPECT_EQ(vmg.GetLanguageUnits().GetUnit(0)->GetPgc(0)->m_nCategory, 0x83);
    // A second copy lands behind the first.
    EXPECT_EQ(vmg.CopyFirstPlayToMenus(), 1);

    // Cleared first, so the modified flag checked below can only come from the deletion.
    vmg.ClearModified();
    vmg.DeleteFirstPlayPgc();
    EXPECT_EQ(vmg.GetFirstPlayPgc(), nullptr);
    EXPECT_TRUE(vmg.IsModified());
}

TEST(VmgOperations, MissingLanguageUnitsAreCopiesOfTheFirst)
{
    CDvd dvd;
    CVmg& vmg = dvd.GetVmg();
    CLanguageUnit* english = vmg.GetLanguageUnits().AddUnit();
    english->SetLanguageCode(Code("en"));
    english->AddPgc(new CPgc(1, english));
    english->AddPgc(new CPgc(1, english));
    // Only the second PGC is marked, so the check below shows the copy keeps PGC order.
    english->GetPgc(1)->m_nCategory = 0x83;
    vmg.ClearModified();

    CGrowArray<WORD> codes;
    codes.Add(Code("en"));
    codes.Add(Code("fr"));
    // "en" already has a unit and is skipped; only "fr" is added, as unit 1.
    vmg.AddMissingLanguageUnits(codes);
    ASSERT_EQ(vmg.GetLanguageUnits().GetUnitCount(), 2u);
    const CLanguageUnit* french = vmg.GetLanguageUnits().GetUnit(1);
    EXPECT_EQ(french->GetLanguageCode(), Code("fr"));
    ASSERT_EQ(french->GetPgcCount(), 2u);
    EXPECT_EQ(french->GetPgc(1)->m_nCategory, 0x83);
    // Different pointers show the PGCs were copied, not shared.
    EXPECT_NE(french->GetPgc(1), english->GetPgc(1));
    EXPECT_TRUE(vmg.IsModified());
}

TEST(VmgOperations, UserOperationsAndParentalManagementOfTheWholeVmg)
{
    VmgDisc disc("ntscmenu");
    if (!disc.ok)
        GTEST_SKIP() << "fixture ntscmenu not generated";
    CVmg& vmg = disc.Vmg();
    ASSERT_GT(vmg.GetLanguageUnits().GetUnitCount(), 0u);
    vmg.SetUops(0x00000004);
    // The fixture's VMG may have no first-play PGC, so its mask is checked only when present.
    if (vmg.GetFirstPlayPgc())
    {
        EXPECT_EQ(vmg.GetFirstPlayPgc()->m_uops.GetMask(), 0x00000004u);
    }
    const CPgc* menu = vmg.GetLanguageUnits().GetUnit(0)->GetPgc(0);
    EXPECT_EQ(menu->m_uops.GetMask(), 0x00000004u);
    // Clearing 0x4 and setting 0x100 on a mask of 0x4 leaves 0x100.
    vmg.ModifyUops(0x00000004, 0x00000100);
    EXPECT_EQ(menu->m_uops.GetMask(), 0x00000100u);

    vmg.GetParentalRecords().Add(new CParentalRecord);
    EXPECT_TRUE(vmg.HasParentalManagement());
    vmg.RemoveParentalManagement();
    EXPECT_FALSE(vmg.HasParentalManagement());
    // A capacity of 0 shows the storage was released as well as emptied.
    EXPECT_EQ(vmg.GetParentalRecords().GetCapacity(), 0u);
}

TEST(VmgOperations, HideAndRestoreAllMenuBlocks)
{
    VmgDisc disc("ntscmenu");
    if (!disc.ok)
        GTEST_SKIP() << "fixture ntscmenu not generated";
    // Hidden blocks show the blank stock cells.
    ReleaseStockCells();
    // Passes whether the stock cells are created now or are already present.
    ASSERT_TRUE(CreateStockCells() || GetStockCell(STOCK_EMPTY_PAL) != nullptr);
    CVmg& vmg = disc.Vmg();
    const CAngleBlockList& menus = vmg.GetMenuDomain();
    ASSERT_GT(menus.GetBlockCount(), 0u);
    // Nothing has been hidden yet, so there is nothing to restore.
    EXPECT_FALSE(vmg.CanRestoreBlocks());
    vmg.HideAllBlocks();
    for (uint32_t i = 0; i < menus.GetBlockCount(); ++i)
        EXPECT_TRUE(menus.GetBlock(i)->GetIlvu(0)->IsBlank());
    EXPECT_TRUE(vmg.CanRestoreBlocks());
    vmg.RestoreAllBlocks();
    for (uint32_t i = 0; i < menus.GetBlockCount(); ++i)
        EXPECT_FALSE(menus.GetBlock(i)->GetIlvu(0)->IsBlank());
    // The disc is reset before the release, and the release is then expected to succeed.
    disc.dvd.Reset();
    EXPECT_TRUE(ReleaseStockCells());
}

TEST(VmgOperations, AppendMenusAndTitlesOfAnotherVmg)
{
    VmgDisc a("ntscmenu");
    // A second read of the same fixture, so its blocks are objects apart from a's.
    VmgDisc b("ntscmenu");
    if (!a.ok || !b.ok)
        GTEST_SKIP() << "fixture ntscmenu not generated";
    const uint32_t blocks = a.Vmg().GetMenuDomain().GetBlockCount();
    const uint32_t titles = a.Vmg().GetTitles().GetEntryCount();
    const uint32_t pgcs = a.Vmg().GetLanguageUnits().GetUnit(0)->GetPgcCount();
    a.Vmg().AppendMenusAndTitles(b.Vmg());
    EXPECT_EQ(a.Vmg().GetMenuDomain().GetBlockCount(), 2 * blocks);
    EXPECT_EQ(a.Vmg().GetTitles().GetEntryCount(), 2 * titles);
    // Index titles is the first appended entry, which carries no flag.
    EXPECT_EQ(a.Vmg().GetTitles().GetFlag(titles), 0);
    const CLanguageUnit* unit = a.Vmg().GetLanguageUnits().GetUnit(0);
    // Both discs come from the same fixture, so a's unit 0 finds its language in b and receives
    // every one of its PGCs.
    ASSERT_EQ(unit->GetPgcCount(), 2 * pgcs);
    // The appended menus play the copies of the other VMG's blocks.
    const CPgc* copy = unit->GetPgc(pgcs);
    for (uint32_t c = 0; c < copy->GetCellCount(); ++c)
        EXPECT_GE(a.Vmg().GetMenuDomain().GetBlockIndex(copy->GetCell(c)->GetBlock()), int(blocks));
}

TEST(VmgOperations, MenusAppendedToAVmgWithoutMenusBringTheirStreams)
{
    // twovts has no VMG menu, so its menu domain states no streams; the
    // appended menus play video, AC-3 and a sub-picture stream, and the IFO
    // must describe them.
    VmgDisc a("twovts");
    VmgDisc b("ntscmenu");
    if (!a.ok || !b.ok)
        GTEST_SKIP() << "fixtures twovts and ntscmenu not generated";
    ASSERT_EQ(a.Vmg().GetMenuDomain().GetBlockCount(), 0u);
    const CStreamSet& menus = b.Vmg().GetMenuDomain().GetStreams();
    ASSERT_GT(menus.GetAudioCount(), 0);
    // Cleared so the modified flag below can only come from the append.
    a.dvd.ClearModified();
    a.Vmg().AppendMenusAndTitles(b.Vmg());
    EXPECT_TRUE(a.Vmg().GetMenuDomain().GetStreams().Equals(menus));
    // The ntscmenu streams are NTSC, so the domain is not PAL after taking them over.
    EXPECT_FALSE(a.Vmg().GetMenuDomain().IsPal());
    EXPECT_TRUE(a.Vmg().GetMenuDomain().IsModified());

    // A VMG with menus of its own keeps its streams.
    VmgDisc c("ntscmenu");
    VmgDisc d("twovts");
    // The second half returns quietly rather than skipping when a fixture is absent.
    if (!c.ok || !d.ok)
        return;
    // A copy, taken before the append, to compare against.
    CStreamSet before(c.Vmg().GetMenuDomain().GetStreams(), nullptr);
    c.Vmg().AppendMenusAndTitles(d.Vmg());
    EXPECT_TRUE(c.Vmg().GetMenuDomain().GetStreams().Equals(before));
}

} // namespace
