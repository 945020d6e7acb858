#include "DVD/source/RefCollector.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/NavRetarget.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobData.h"
#include "DVD/source/button.h"
#include "tests/support/TestSinks.h"
#include "tests/support/VobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
typedef std::vector<int> Links; // the cells the buttons of a block link to

// The most links a case gives one block.
const int kButtons = 9;

// Link Cell n; 0 is the link that a retarget emptied.
void EncodeLink(int n, BYTE* pBytes)
{
    CNavCommand command;
    command.SetType(NAV_TYPE_LINK);
    command.GetInstruction().SetCode(NAV_LINK_CELL);
    command.GetInstruction().SetParam1(WORD(n));
    command.Encode(pBytes);
}

// A title set reduced to what the collector asks of it: its title domain
// and the table of PGCs that play it, with the notices going down to the
// PGCs. Every block plays a copy of one menu cell whose highlight has
// kButtons buttons, so each block has button commands of its own.
class CollectedTitleSet
{
public:
    CollectedTitleSet()
    {
        kxtest::VobBuilder vob;
        vob.Nav(1, 1, 0,
                [](PciPacket& pci)
                {
                    pci.SetHliStatus(1);
                    pci.SetButtonGroupCount(1);
                    pci.SetBtnNs(kButtons);
                    for (int b = 1; b <= kButtons; ++b)
                    {
                        BYTE link[8];
                        EncodeLink(b, link);
                        pci.GetButtonInfo(0, b).SetCommand(link);
                    }
                });
        vob.Pes(0xE0);
        source.reset(new CVobData(log, "menu", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr));
        EXPECT_TRUE(source->IsUsable()) << log.Dump();
    }

    void Notify(CDvdObject* pSender, int nCode, intptr_t a, intptr_t b) { table.Notify(pSender, nCode, a, b); }

    CAngleBlock* AddBlock()
    {
        const CVobCell& menu = *source->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
        CAngleBlock* pBlock = domain.AddCell(CVobCell::CopyConstruct(menu, nullptr), nullptr);
        SetLinks(pBlock, {});
        return pBlock;
    }

    // A PGC whose cells play the given blocks in order.
    CPgc* AddPgc(const std::vector<CAngleBlock*>& blocks)
    {
        CPgc* pPgc = new CPgc(0, nullptr);
        table.AddPgc(pPgc);
        CGrowArray<BYTE> angles;
        angles.Add(0);
        for (CAngleBlock* pBlock : blocks)
            pPgc->AddCell(new CPgcCell(1, 0, 0, 0, pBlock, angles, pPgc));
        return pPgc;
    }

    // The first buttons of the block link to the cells given; the others
    // hold no command.
    static void SetLinks(CAngleBlock* pBlock, const Links& links)
    {
        ASSERT_LE(links.size(), size_t(kButtons));
        const CButtonSegment& segment = *pBlock->GetIlvu(0)->GetSegment(0);
        ASSERT_EQ(segment.GetButtonCount(), uint32_t(kButtons));
        for (uint32_t b = 0; b < segment.GetButtonCount(); ++b)
        {
            BYTE* pCommand = segment.GetButton(b)->GetGroup(0).command;
            std::memset(pCommand, 0, 8);
            if (b < links.size())
                EncodeLink(links[b], pCommand);
        }
    }

    // The cells the buttons of the block link to, up to the first button
    // without a command.
    static Links GetLinks(const CAngleBlock* pBlock)
    {
        Links links;
        const CButtonSegment& segment = *pBlock->GetIlvu(0)->GetSegment(0);
        for (uint32_t b = 0; b < segment.GetButtonCount(); ++b)
        {
            const BYTE* pCommand = segment.GetButton(b)->GetGroup(0).command;
            if (std::all_of(pCommand, pCommand + 8, [](BYTE x) { return x == 0; }))
                break;
            links.push_back(CNavCommand::FromBytes(DVDDOMAIN_ANY, pCommand).GetInstruction().GetParam1());
        }
        return links;
    }

    // Before the blocks, whose cells hold references on it.
    kxtest::RecordingLog log;
    std::unique_ptr<CVobData> source;
    CVts vts{nullptr};
    CAngleBlockList& domain = vts.GetTitleDomain();
    CPgcTable& table = vts.GetPgcTable();
};

void RunEdit(CReferenceCollector& collector)
{
    collector.Collect();
    collector.Resolve(nullptr, nullptr);
    collector.Finish();
}
} // namespace

// A block played by one PGC whose cells from 3 on move up by one (a cell was
// inserted before them).
TEST(ReferenceCollector, ShiftsLinksIntoTheMovedRangeOnly)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CAngleBlock* pOther = vts.AddBlock();
    CPgc* pPgc = vts.AddPgc({pMenu, pOther, pOther});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {1, 2, 3, 5});

    collector.AddReference(pPgc->GetCell(0), 3, 10, 1);
    collector.Collect();
    EXPECT_TRUE(collector.IsCollected());
    EXPECT_FALSE(collector.HasOverlaps(pMenu));
    collector.Resolve(nullptr, nullptr);
    collector.Finish();

    EXPECT_TRUE(collector.IsFinished());
    EXPECT_EQ((Links{1, 2, 4, 6}), vts.GetLinks(pMenu));
    EXPECT_EQ(2u, vts.domain.GetBlockCount());
}

// The same block in two PGCs: one moves its cells from 3 on by one, the
// other does not and reported nothing.
TEST(ReferenceCollector, SharedBlockWithDifferentMovesIsDuplicated)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CAngleBlock* pOther = vts.AddBlock();
    CPgc* pMoved = vts.AddPgc({pMenu, pOther, pOther, pOther});
    CPgc* pStill = vts.AddPgc({pOther, pMenu});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {1, 4});

    collector.AddReference(pMoved->GetCell(0), 3, 10, 1);
    collector.Collect();

    // The PGC that reported nothing is known to play the block, with nothing
    // of it moving.
    const CReferenceList* pList = collector.FindList(pMenu);
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(2u, pList->records.GetSize());
    EXPECT_EQ(pStill->GetCell(1), pList->records[1]->pCell);
    EXPECT_EQ(0, pList->records[1]->nShift);

    EXPECT_TRUE(collector.HasOverlaps(pMenu));
    EXPECT_TRUE(collector.HasOverlaps(nullptr));
    CGrowArray<CAngleBlock*> newBlocks;
    collector.Resolve(pMenu, &newBlocks);
    ASSERT_EQ(1, newBlocks.GetSize());
    CAngleBlock* pCopy = newBlocks[0];
    EXPECT_EQ(pCopy, pStill->GetCell(1)->GetBlock());
    EXPECT_EQ(pMenu, pMoved->GetCell(0)->GetBlock());
    EXPECT_EQ(1, vts.domain.GetBlockIndex(pCopy));
    EXPECT_EQ(1u, pList->records.GetSize());
    EXPECT_FALSE(collector.HasOverlaps(nullptr));

    collector.Finish();
    EXPECT_EQ((Links{1, 5}), vts.GetLinks(pMenu));
    EXPECT_EQ((Links{1, 4}), vts.GetLinks(pCopy));
}

// Without a link into the moved cells both PGCs can keep sharing the block.
TEST(ReferenceCollector, SharedBlockWithoutLinksIntoTheMoveStaysShared)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CPgc* pMoved = vts.AddPgc({pMenu, pMenu, pMenu});
    CPgc* pStill = vts.AddPgc({pMenu});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {1, 2});

    collector.AddReference(pMoved->GetCell(0), 3, 10, 1);
    collector.Collect();
    EXPECT_FALSE(collector.HasOverlaps(nullptr));
    CGrowArray<CAngleBlock*> newBlocks;
    collector.Resolve(nullptr, &newBlocks);
    collector.Finish();

    EXPECT_EQ(0, newBlocks.GetSize());
    EXPECT_EQ(pMenu, pStill->GetCell(0)->GetBlock());
    EXPECT_EQ((Links{1, 2}), vts.GetLinks(pMenu));
}

TEST(ReferenceCollector, CommonCellsOfEqualMovesShiftOnce)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CPgc* pPgc = vts.AddPgc({pMenu, pMenu});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {2, 3, 5, 6});

    collector.AddReference(pPgc->GetCell(0), 3, 6, 1);
    collector.AddReference(pPgc->GetCell(1), 5, 9, 1);
    collector.Collect();
    EXPECT_FALSE(collector.HasOverlaps(pMenu)); // equal moves never conflict
    collector.Resolve(nullptr, nullptr);
    collector.Finish();

    EXPECT_EQ((Links{2, 4, 6, 7}), vts.GetLinks(pMenu));
}

// An earlier record with the same move cuts a later range at either end or
// splits it; what is left is shifted piece by piece.
TEST(ReferenceCollector, EarlierEqualMovesSplitALaterRange)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CPgc* pPgc = vts.AddPgc({pMenu, pMenu, pMenu});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {2, 3, 5, 6, 8, 9});

    collector.AddReference(pPgc->GetCell(0), 5, 6, 1);
    collector.AddReference(pPgc->GetCell(1), 2, 9, 1);
    RunEdit(collector);

    // The second record shifts 2..4 and 7..9, the first 5..6: each link
    // once, also where a shifted range lands on numbers that another range
    // still has to shift.
    EXPECT_EQ((Links{3, 4, 6, 7, 9, 10}), vts.GetLinks(pMenu));
}

TEST(ReferenceCollector, RecordsWithoutMoveChangeNothing)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CPgc* pPgc = vts.AddPgc({pMenu});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {1, 2, 3});

    collector.AddReference(pPgc->GetCell(0), 1, 10, 0);
    collector.AddReference(pPgc->GetCell(0), 2, 1, 5); // empty range
    vts.domain.ClearModified();
    RunEdit(collector);

    EXPECT_EQ((Links{1, 2, 3}), vts.GetLinks(pMenu));
    // No command was rewritten.
    EXPECT_FALSE(pMenu->GetIlvu(0)->GetSegment(0)->IsModified());
}

// Each block keeps its own list, keyed by the block its cell plays.
TEST(ReferenceCollector, ListsPerBlock)
{
    CollectedTitleSet vts;
    CAngleBlock* pFirst = vts.AddBlock();
    CAngleBlock* pSecond = vts.AddBlock();
    CPgc* pPgc = vts.AddPgc({pFirst, pSecond, pFirst});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pFirst, {4});
    vts.SetLinks(pSecond, {4});

    collector.AddReference(pPgc->GetCell(0), 3, 10, 1);
    collector.AddReference(pPgc->GetCell(1), 3, 10, -1);
    collector.AddReference(pPgc->GetCell(2), 3, 10, 1);
    ASSERT_EQ(2u, collector.GetListCount());
    EXPECT_EQ(pFirst, collector.GetList(0).pBlock);
    EXPECT_EQ(2u, collector.GetList(0).records.GetSize());
    EXPECT_EQ(pSecond, collector.GetList(1).pBlock);
    RunEdit(collector);

    EXPECT_EQ((Links{5}), vts.GetLinks(pFirst));
    EXPECT_EQ((Links{3}), vts.GetLinks(pSecond));
}

// ---- With the notices of the program chains ---------------------------------------------

namespace
{
// Splitting block pSplit: the PGCs that play it report their moved cells.
void RunSplit(CollectedTitleSet& vts, CReferenceCollector& collector, CAngleBlock* pSplit)
{
    vts.Notify(pSplit, DVDNOTICE_COLLECT_SPLIT_REFS, reinterpret_cast<intptr_t>(&collector), 0);
    RunEdit(collector);
}
} // namespace

// The menu plays as cell 1 of a PGC whose cell 2 is split: the cells after
// it move up by one, and the menu's links follow them.
TEST(ReferenceCollector, SplitInOnePgcMovesTheLinksAfterIt)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CAngleBlock* pSplit = vts.AddBlock();
    CAngleBlock* pOther = vts.AddBlock();
    vts.AddPgc({pMenu, pSplit, pOther, pOther});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {1, 2, 3, 4});

    RunSplit(vts, collector, pSplit);

    EXPECT_EQ((Links{1, 2, 4, 5}), vts.GetLinks(pMenu));
    EXPECT_EQ(3u, vts.domain.GetBlockCount());
}

// The menu also plays in a PGC without the split block: that PGC gets a copy
// of the menu whose links stay.
TEST(ReferenceCollector, SplitSeenByOnePgcOfTwoDuplicatesTheMenu)
{
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CAngleBlock* pSplit = vts.AddBlock();
    CAngleBlock* pOther = vts.AddBlock();
    CPgc* pSplitting = vts.AddPgc({pMenu, pSplit, pOther, pOther});
    CPgc* pUnchanged = vts.AddPgc({pMenu, pOther, pOther, pOther});
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, {1, 4});

    RunSplit(vts, collector, pSplit);

    CAngleBlock* pCopy = pUnchanged->GetCell(0)->GetBlock();
    EXPECT_NE(pMenu, pCopy);
    EXPECT_EQ(pMenu, pSplitting->GetCell(0)->GetBlock());
    EXPECT_EQ(4u, vts.domain.GetBlockCount());
    EXPECT_EQ((Links{1, 5}), vts.GetLinks(pMenu));
    EXPECT_EQ((Links{1, 4}), vts.GetLinks(pCopy));
}

// Several entries of one PGC play the block that changes: every entry after
// the first of them moves by the sum of the changes before it. Each link
// must follow its own cell, also past the second changed entry and where
// cells move into numbers that other links held before the edit.
struct SeveralEntriesCase
{
    const char* name;
    int nAngles;    // IFO cells of each entry playing the changed block
    int nNotice;    // the collecting notice of the edit
    int nNewAngles; // the angle count after the edit (angle notices)
    Links before;
    Links after;
    int nSecondAngles = 0; // IFO cells of the second such entry, when they differ
};

class ReferenceCollectorSeveralEntries : public ::testing::TestWithParam<SeveralEntriesCase>
{
};

TEST_P(ReferenceCollectorSeveralEntries, EveryLinkFollowsItsCell)
{
    const SeveralEntriesCase& c = GetParam();
    CollectedTitleSet vts;
    CAngleBlock* pMenu = vts.AddBlock();
    CAngleBlock* pChanged = vts.AddBlock();
    CAngleBlock* pOther = vts.AddBlock();
    // Entries: menu, changed, other, changed, other, other.
    CPgc* pPgc = vts.AddPgc({pMenu});
    CGrowArray<BYTE> angles;
    for (int a = 0; a < c.nAngles; ++a)
        angles.Add(BYTE(a));
    CGrowArray<BYTE> secondAngles;
    for (int a = 0; a < (c.nSecondAngles != 0 ? c.nSecondAngles : c.nAngles); ++a)
        secondAngles.Add(BYTE(a));
    CGrowArray<BYTE> one;
    one.Add(0);
    pPgc->AddCell(new CPgcCell(1, 0, 0, 0, pChanged, angles, pPgc));
    pPgc->AddCell(new CPgcCell(1, 0, 0, 0, pOther, one, pPgc));
    pPgc->AddCell(new CPgcCell(1, 0, 0, 0, pChanged, secondAngles, pPgc));
    pPgc->AddCell(new CPgcCell(1, 0, 0, 0, pOther, one, pPgc));
    pPgc->AddCell(new CPgcCell(1, 0, 0, 0, pOther, one, pPgc));
    CReferenceCollector collector(RETARGET_IFO_CELL);
    vts.SetLinks(pMenu, c.before);

    if (c.nNotice == DVDNOTICE_COLLECT_SPLIT_REFS)
        vts.Notify(pChanged, c.nNotice, reinterpret_cast<intptr_t>(&collector), 0);
    else
        vts.Notify(pChanged, c.nNotice, c.nNewAngles, reinterpret_cast<intptr_t>(&collector));
    RunEdit(collector);

    EXPECT_EQ(c.after, vts.GetLinks(pMenu));
}

// Split: entries 3.. move by 1, entries 5.. by 2 (IFO cells = entries).
// Angles 2 -> 1: the cells 3 and 6 go (their links are emptied), 4..5 move
// down by 1, 7..8 by 2. Angles 1 -> 3: 3..4 move up by 2, 5..6 by 4.
// Entries of 1 and 3 angles -> 2: the first gains a cell, the second loses
// one (IFO cell 6), in all nothing moves after it. Entries of 1 and 4
// angles -> 2: the second loses cells 6 and 7, those after it move down by
// one. Entries of 3 and 1 angles -> 2: the first loses cell 4, the cells up
// to the second move down by one, those after it stay. A link to a lost
// cell is emptied whichever way the others move.
INSTANTIATE_TEST_SUITE_P(
    Edits, ReferenceCollectorSeveralEntries,
    ::testing::Values(
        SeveralEntriesCase{"Split", 1, DVDNOTICE_COLLECT_SPLIT_REFS, 0, {1, 2, 3, 4, 5, 6}, {1, 2, 4, 5, 7, 8}},
        SeveralEntriesCase{
            "FewerAngles", 2, DVDNOTICE_COLLECT_ANGLE_REFS, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 0, 3, 4, 0, 5, 6}},
        SeveralEntriesCase{"MoreAngles", 1, DVDNOTICE_COLLECT_ANGLE_REFS, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 5, 6, 9, 10}},
        SeveralEntriesCase{"OppositeMovesOfNoTotal",
                           1,
                           DVDNOTICE_COLLECT_ANGLE_REFS,
                           2,
                           {1, 2, 3, 4, 5, 6, 7, 8},
                           {1, 2, 4, 5, 6, 0, 7, 8},
                           3},
        SeveralEntriesCase{"OppositeMovesDown",
                           1,
                           DVDNOTICE_COLLECT_ANGLE_REFS,
                           2,
                           {1, 2, 3, 4, 5, 6, 7, 8, 9},
                           {1, 2, 4, 5, 6, 0, 0, 7, 8},
                           4},
        SeveralEntriesCase{"OppositeMovesUp",
                           3,
                           DVDNOTICE_COLLECT_ANGLE_REFS,
                           2,
                           {1, 2, 3, 4, 5, 6, 7, 8},
                           {1, 2, 3, 0, 4, 5, 7, 8},
                           1}),
    [](const ::testing::TestParamInfo<SeveralEntriesCase>& info) { return info.param.name; });
