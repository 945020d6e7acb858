/*
 * Builds a small title set and checks the PGC and PGC-table operations against it. The fixture
 * adds three blocks to the title domain and two PGCs that play them, with one block shared by both
 * PGCs. It then clears every modified mark, so each test sees only the marks set by the operation
 * it calls. Block identity is checked by pointer against the domain's own blocks, and sizes are
 * compared with the ILVUs' own output sizes, so the tests depend on no absolute figures.
 */
#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/VTS.h"
#include "tests/support/PgcTestSupport.h"
#include "DVD/source/VobCell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{

// The fixture passes cell ids 1 to 3, so its three blocks hold ILVUs that can be told apart.
CVobCell* MakeIlvu(BYTE cellId)
{
    return pgctest::MakeBareIlvu(1, cellId);
}

// Two PGCs over three blocks: the first plays blocks 2 and 0, the second
// blocks 0 and 1; block 0 is shared.
struct Fixture
{
    Fixture()
    {
        for (BYTE i = 1; i <= 3; ++i)
            domain.AddCell(MakeIlvu(i), nullptr);
        // Each pair is the block numbers one PGC plays, in order. Block 2 is first seen in PGC 0,
        // block 0 next, and block 1 only in PGC 1, so the used-block order is 2, 0, 1.
        const uint32_t plays[2][2] = {{2, 0}, {0, 1}};
        for (const auto& pair : plays)
        {
            CPgc* pgc = new CPgc(0, &table);
            table.AddPgc(pgc);
            for (uint32_t block : pair)
            {
                CGrowArray<BYTE> angles;
                angles.Add(0);
                pgc->AddCell(new CPgcCell(0, 0, 0, 0, domain.GetBlock(block), angles, pgc));
            }
        }
        // Building the blocks and PGCs marks both containers modified, and tests that check
        // IsModified need a clean start.
        domain.ClearModified();
        table.ClearModified();
    }
    // The title set gives its PGC table its domain.
    CVts vts{nullptr};
    CAngleBlockList& domain = vts.GetTitleDomain();
    CPgcTable& table = vts.GetPgcTable();
};

// Encodes one set-parental-level command into its 8 bytes, so the tests can plant it in a PGC's
// command tables and compare bytes afterwards.
std::array<BYTE, 8> SetParentalLevel()
{
    CNavCommand command;
    command.SetType(0);
    command.GetInstruction().SetCode(NAV_SET_PARENTAL_LEVEL);
    command.GetInstruction().SetParam(0, 5);
    command.GetInstruction().SetParam(1, 3);
    std::array<BYTE, 8> bytes = {};
    command.Encode(bytes.data());
    return bytes;
}

TEST(PgcOperations, UsedBlocksInOrderOfFirstUse)
{
    Fixture f;
    CBlockIndex blocks;
    f.table.GetUsedBlocks(blocks);
    ASSERT_EQ(blocks.GetSize(), 3);
    EXPECT_EQ(blocks[0], f.domain.GetBlock(2));
    EXPECT_EQ(blocks[1], f.domain.GetBlock(0));
    EXPECT_EQ(blocks[2], f.domain.GetBlock(1));
}

TEST(PgcOperations, UserOperationsReachEveryPlayedBlock)
{
    Fixture f;
    f.table.SetUops(0x00010000);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(f.table.GetPgc(i)->m_uops.GetMask(), 0x00010000u);
        EXPECT_TRUE(f.table.GetPgc(i)->IsModified());
    }
    for (uint32_t b = 0; b < 3; ++b)
        EXPECT_EQ(f.domain.GetBlock(b)->GetIlvu(0)->GetUopMask().GetMask(), 0x00010000u);

    f.table.ClearModified();
    // Clearing 0x00010000 and setting 0x00000200 turns PGC 1's mask from 0x00010000 into
    // 0x00000200, and the ILVU of block 1, which only PGC 1 plays, must end with the same value.
    f.table.ModifyUops(0x00010000, 0x00000200);
    EXPECT_EQ(f.table.GetPgc(1)->m_uops.GetMask(), 0x00000200u);
    EXPECT_EQ(f.domain.GetBlock(1)->GetIlvu(0)->GetUopMask().GetMask(), 0x00000200u);
    EXPECT_TRUE(f.table.GetPgc(0)->IsModified());

    // The same mask again changes nothing.
    f.table.ClearModified();
    f.table.SetUops(0x00000200);
    // The qualified call reads the CDvdObject version of IsModified rather than any override in
    // CPgc. PGC 0's mask is already 0x00000200, so SetUops finds it equal and skips SetModified.
    EXPECT_FALSE(f.table.GetPgc(0)->CDvdObject::IsModified());
}

TEST(PgcOperations, ParentalManagementLeavesMasksAndCommands)
{
    Fixture f;
    CPgc* pgc = f.table.GetPgc(0);
    pgc->m_wParentalMask = 0x0010;
    pgc->m_preCommands.Add(SetParentalLevel().data());
    pgc->m_postCommands.Add(SetParentalLevel().data());
    f.table.GetPgc(1)->m_wParentalMask = 0x0003;
    f.table.ClearModified();

    // True comes from the post-command table, which held a parental-level change; the mask and pre
    // commands are cleared as well.
    EXPECT_TRUE(pgc->RemoveParentalManagement());
    EXPECT_EQ(pgc->m_wParentalMask, 0);
    EXPECT_NE(0, memcmp(pgc->m_preCommands.GetCommand(0), SetParentalLevel().data(), 8));
    EXPECT_TRUE(pgc->CDvdObject::IsModified());
    // Nothing left to remove: the answer follows the post commands.
    EXPECT_FALSE(pgc->RemoveParentalManagement());

    // PGC 1 was given its own mask, 0x0003, so this checks that the table-wide call reaches PGCs
    // other than the first.
    f.table.RemoveParentalManagement();
    EXPECT_EQ(f.table.GetPgc(1)->m_wParentalMask, 0);
}

TEST(PgcOperations, OutputSizeCountsEachPlayedIlvuOnce)
{
    Fixture f;
    // This PGC has no cells, so the size loop adds nothing.
    CPgc empty(0, &f.table);
    EXPECT_EQ(empty.GetOutputSize(), 0u);

    CPgc* pgc = f.table.GetPgc(1);
    // PGC 1 plays blocks 0 and 1. Both masks are 0, matching a PGC whose audio and sub-picture
    // controls are all disabled.
    const uint64_t expected =
        f.domain.GetBlock(0)->GetIlvu(0)->GetOutputSize(0, 0) + f.domain.GetBlock(1)->GetIlvu(0)->GetOutputSize(0, 0);
    EXPECT_EQ(pgc->GetOutputSize(), expected);
    // A second entry playing a block already counted adds nothing.
    CGrowArray<BYTE> angles;
    angles.Add(0);
    // A third entry that plays block 0 again. GetOutputSize compares ILVU pointers, so the
    // repeated ILVU is skipped.
    pgc->AddCell(new CPgcCell(0, 0, 0, 0, f.domain.GetBlock(0), angles, pgc));
    EXPECT_EQ(pgc->GetOutputSize(), expected);
}

// Stream numbers beyond the control tables name no entry: disabling them
// leaves every entry and the PGC's own modified mark as they were.
TEST(PgcOperations, DisablingAStreamBeyondTheControlsChangesNothing)
{
    CPgcTable table(0, nullptr);
    CPgc* pgc = new CPgc(0, &table);
    table.AddPgc(pgc);
    for (int i = 0; i < PGC_AUDIO_CONTROLS; ++i)
        pgc->m_audio[i] = CAudioControl{BYTE(i), 1};
    for (int i = 0; i < PGC_SUBPICTURE_CONTROLS; ++i)
        pgc->m_subpictures[i] = CSubpictureControl{{BYTE(i), BYTE(31 - i), BYTE(i ^ 1), BYTE(i | 16)}, 1};
    table.ClearModified();

    table.DisableAudioStream(8);
    table.DisableAudioStream(255);
    table.DisableSubpictureStream(32);

    for (int i = 0; i < PGC_AUDIO_CONTROLS; ++i)
    {
        EXPECT_EQ(pgc->m_audio[i].nStream, i) << "audio " << i;
        EXPECT_EQ(pgc->m_audio[i].bEnabled, 1) << "audio " << i;
    }
    for (int i = 0; i < PGC_SUBPICTURE_CONTROLS; ++i)
    {
        const BYTE expected[4] = {BYTE(i), BYTE(31 - i), BYTE(i ^ 1), BYTE(i | 16)};
        EXPECT_EQ(0, memcmp(pgc->m_subpictures[i].nStreams, expected, 4)) << "sub-picture " << i;
        EXPECT_EQ(pgc->m_subpictures[i].bEnabled, 1) << "sub-picture " << i;
    }
    EXPECT_FALSE(pgc->CDvdObject::IsModified());
    EXPECT_FALSE(table.IsModified());
}

} // namespace
