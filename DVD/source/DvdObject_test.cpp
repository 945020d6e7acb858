/*
 * Tests of the node base, mostly through TestNode and small real discs: identities come from one
 * process-wide counter that copies do not touch, the modified flag is one bit of the flags byte,
 * and GetDomainCode is derived purely from a node's place in the tree. Upward walks find the disc
 * and the domain owner, and IsInSubtree answers from the changed node's side. CDvdObjectArray
 * deletes every element it drops or clears, and CDvdReference compares all four of its fields. A
 * compile-time check also pins the return type of Self for each node class.
 */
#include "DVD/source/DvdObject.h"

#include <gtest/gtest.h>

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/StreamSet.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/button.h"
#include "DVD/source/title.h"
#include "tests/support/TestNodes.h"

#include <type_traits>
#include <utility>

using kxtest::TestNode;

namespace
{

// A caller that holds a node of a known class gets that class back from
// Self, without a cast. A failure names the class in its instantiation.
template <class C>
constexpr bool SelfGivesItsOwnClass()
{
    // std::declval lets the return type of Self be checked without making a node, so abstract or
    // hard-to-build classes can be checked as well; the const overload is checked on the next
    // line.
    static_assert(std::is_same_v<decltype(std::declval<C&>().Self()), C*>);
    static_assert(std::is_same_v<decltype(std::declval<const C&>().Self()), const C*>);
    return true;
}

template <class... C>
constexpr bool SelfGivesEachItsOwnClass()
{
    // The fold instantiates the helper once per class, so a failing static_assert reports the
    // class that broke; the helper returns true only so the fold has a value.
    return (SelfGivesItsOwnClass<C>() && ...);
}

// One class for each DVDNODE_ kind in the header, 19 in all; a new kind needs its class added
// here.
static_assert(SelfGivesEachItsOwnClass<CDvd, CVmg, CVts, CLanguageUnits, CLanguageUnit, CPgcTable, CPgc, CVtsTitles,
                                       CVtsTitle, CAngleBlock, CAngleBlockList, CVobCell, CDvdButton, CButtonSegment,
                                       CPgcCommands, CPgcBlockList, CVmgTitles, CPgcCell, CStreamSet>());

} // namespace

// Each plain constructor runs ++g_nLastNodeId, so the first identity is at least 1. The copy
// constructor takes the source's identity and draws nothing from the counter.
TEST(DvdObject, NewNodesGetGrowingIdsAndCopiesKeepThem)
{
    TestNode first(DVDNODE_PGC, nullptr);
    TestNode second(DVDNODE_PGC, nullptr);
    EXPECT_GT(first.GetId(), 0u);
    EXPECT_GT(second.GetId(), first.GetId());

    // 0x40 is one of the bits that belong to the concrete class; the copy must take the whole
    // flags byte, not just the named bits.
    second.SetFlags(DVDFLAG_MODIFIED | 0x40);
    TestNode copy(second, &first);
    EXPECT_EQ(copy.GetId(), second.GetId());
    EXPECT_EQ(copy.GetKind(), DVDNODE_PGC);
    EXPECT_EQ(copy.GetFlags(), second.GetFlags());
    // The copy takes the parent it is given, not the source's (null) parent.
    EXPECT_EQ(copy.GetParent(), &first);

    TestNode later(DVDNODE_PGC, nullptr);
    // Creating the copy neither reset nor reused the counter.
    EXPECT_GT(later.GetId(), second.GetId());
}

TEST(DvdObject, ModifiedBitIsBitThree)
{
    TestNode node(DVDNODE_PGC_CELL, nullptr);
    EXPECT_FALSE(node.IsModified());
    // 0x02 is DVDFLAG_MARK, so a flags byte holding only the mark bit must not read as modified.
    node.SetFlags(0x02);
    EXPECT_FALSE(node.IsModified());
    node.SetModified();
    // 0x02 | 0x08 gives 0x0A: SetModified adds its bit and keeps the others.
    EXPECT_EQ(node.GetFlags(), 0x0A);
    EXPECT_TRUE(node.IsModified());
    node.ClearModified();
    // ClearModified masks out 0x08 alone and leaves the mark bit.
    EXPECT_EQ(node.GetFlags(), 0x02);
}

TEST(DvdObject, BaseAnswersNoChildren)
{
    TestNode parent(DVDNODE_PGC_TABLE, nullptr);
    TestNode stranger(DVDNODE_PGC, nullptr);
    EXPECT_EQ(parent.GetChildIndex(&stranger), -1);
    // The qualified call runs the base body directly, whatever the virtual call reaches.
    EXPECT_EQ(parent.CDvdObject::GetChildIndex(&stranger), -1);
    EXPECT_EQ(parent.GetChildCount(), 0u);
    EXPECT_EQ(parent.GetChild(0), nullptr);
    EXPECT_TRUE(parent.GetChildName(0).IsEmpty());
}

namespace
{

// A chain of kinds to build with TestNode::Add, each node the child of the one before.
struct DomainCase
{
    std::vector<uint8_t> kinds; // from the top down; the last is asked
    uint8_t domain;
};

} // namespace

// Chains use only kinds whose case in GetDomainCode needs no concrete class. PGC tables, language
// units, PGCs and command tables are cast to their own classes there, so they are tested with real
// nodes below. Kinds with no case, such as VTS_TITLE or PGC_BLOCK_LIST, pass the question up to
// their parent.
TEST(DvdObject, DomainCodeByPlaceInTree)
{
    const DomainCase cases[] = {
        {{DVDNODE_VMG}, DVDDOMAIN_VMG_MENU},
        {{DVDNODE_DVD, DVDNODE_VMG, DVDNODE_VMG_TITLES}, DVDDOMAIN_VMG_MENU},
        {{DVDNODE_DVD, DVDNODE_VMG, DVDNODE_LANGUAGE_UNITS}, DVDDOMAIN_VMG_MENU},
        {{DVDNODE_DVD, DVDNODE_VTS, DVDNODE_LANGUAGE_UNITS}, DVDDOMAIN_VTS_MENU},
        {{DVDNODE_VTS, DVDNODE_VTS_TITLES}, DVDDOMAIN_TITLE},
        {{DVDNODE_VTS, DVDNODE_VTS_TITLES, DVDNODE_VTS_TITLE}, DVDDOMAIN_TITLE},
        {{DVDNODE_VTS, DVDNODE_VTS_TITLES, DVDNODE_VTS_TITLE, DVDNODE_PGC_BLOCK_LIST}, DVDDOMAIN_TITLE},
        // A button sits below its segment, which sits in a block of the
        // domain: the command-group bit is added once.
        {{DVDNODE_VMG, DVDNODE_ANGLE_BLOCK_LIST, DVDNODE_ANGLE_BLOCK, DVDNODE_VOB_CELL, DVDNODE_BUTTON_SEGMENT},
         DVDDOMAIN_VMG_MENU + DVDDOMAIN_COMMAND_GROUP},
        {{DVDNODE_VMG, DVDNODE_ANGLE_BLOCK_LIST, DVDNODE_ANGLE_BLOCK, DVDNODE_VOB_CELL, DVDNODE_BUTTON_SEGMENT,
          DVDNODE_BUTTON},
         DVDDOMAIN_VMG_MENU + DVDDOMAIN_COMMAND_GROUP},
        // Outside any domain.
        {{DVDNODE_DVD}, DVDDOMAIN_ANY},
        {{DVDNODE_DVD, DVDNODE_VTS}, DVDDOMAIN_ANY},
        {{DVDNODE_VOB_CELL}, DVDDOMAIN_ANY},
        {{DVDNODE_BUTTON_SEGMENT, DVDNODE_BUTTON}, DVDDOMAIN_ANY},
    };
    for (const DomainCase& c : cases)
    {
        // The root owns the chain; node ends on the last kind, which is the one asked.
        TestNode root(c.kinds.front(), nullptr);
        TestNode* node = &root;
        for (size_t i = 1; i < c.kinds.size(); ++i)
            node = &node->Add(c.kinds[i]);
        EXPECT_EQ(node->GetDomainCode(), c.domain) << "depth " << c.kinds.size() << " kind " << int(c.kinds.back());
    }
}

// Real nodes, because PGC tables, language units and PGCs answer from their own data. A command
// table is asked by kind: cell commands take their PGC's domain plus the command-group bit, so a
// VTS menu's cell commands give DVDDOMAIN_VTS_MENU + DVDDOMAIN_COMMAND_GROUP. Pre and post tables
// fall through to the PGC above them.
TEST(DvdObject, DomainCodeOfProgramChainsAndCommandTables)
{
    CDvd dvd;
    CVts* vts = dvd.GetVts(0);
    // The table and the language units get the title set or the VMG only as their parent; the
    // domain comes from that link.
    CPgcTable titles(0, vts);
    CPgc* title = new CPgc(0, &titles);
    titles.AddPgc(title);
    CLanguageUnits vmgUnits(&dvd.GetVmg());
    CLanguageUnit* vmgUnit = vmgUnits.AddUnit();
    CPgc* vmgMenu = new CPgc(1, vmgUnit);
    vmgUnit->AddPgc(vmgMenu);
    CLanguageUnits vtsUnits(vts);
    CLanguageUnit* vtsUnit = vtsUnits.AddUnit();
    CPgc* vtsMenu = new CPgc(1, vtsUnit);
    vtsUnit->AddPgc(vtsMenu);
    // A PGC whose parent is the VMG itself, not a language unit: this is the case the test expects
    // to give DVDDOMAIN_FIRST_PLAY.
    CPgc firstPlay(0, &dvd.GetVmg());

    const struct
    {
        const CDvdObject* node;
        uint8_t domain;
    } cases[] = {
        {&titles, DVDDOMAIN_TITLE},
        {title, DVDDOMAIN_TITLE},
        {&title->m_preCommands, DVDDOMAIN_TITLE},
        {&title->m_postCommands, DVDDOMAIN_TITLE},
        {&title->m_cellCommands, DVDDOMAIN_TITLE + DVDDOMAIN_COMMAND_GROUP},
        {&title->m_blockList, DVDDOMAIN_TITLE},
        {&vmgUnits, DVDDOMAIN_VMG_MENU},
        {vmgUnit, DVDDOMAIN_VMG_MENU},
        {vmgMenu, DVDDOMAIN_VMG_MENU},
        {&vmgMenu->m_cellCommands, DVDDOMAIN_VMG_MENU + DVDDOMAIN_COMMAND_GROUP},
        {&vtsUnits, DVDDOMAIN_VTS_MENU},
        {vtsUnit, DVDDOMAIN_VTS_MENU},
        {vtsMenu, DVDDOMAIN_VTS_MENU},
        {&vtsMenu->m_postCommands, DVDDOMAIN_VTS_MENU},
        {&vtsMenu->m_cellCommands, DVDDOMAIN_VTS_MENU + DVDDOMAIN_COMMAND_GROUP},
        {&firstPlay, DVDDOMAIN_FIRST_PLAY},
        {&firstPlay.m_preCommands, DVDDOMAIN_FIRST_PLAY},
        {&firstPlay.m_cellCommands, DVDDOMAIN_FIRST_PLAY + DVDDOMAIN_COMMAND_GROUP},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.node->GetDomainCode(), c.domain) << "kind " << int(c.node->GetKind()) << " want " << int(c.domain);
    }
}

// An angle block list under a title set asks CVts which of its two domains it is. The VMG's menu
// domain has no such case and reaches the VMG, which gives DVDDOMAIN_VMG_MENU.
TEST(DvdObject, DomainCodeOfVobDomains)
{
    CDvd dvd;
    const CVts& vts = *dvd.GetVts(0);
    EXPECT_EQ(dvd.GetVmg().GetMenuDomain().GetDomainCode(), DVDDOMAIN_VMG_MENU);
    EXPECT_EQ(vts.GetMenuDomain().GetDomainCode(), DVDDOMAIN_VTS_MENU);
    EXPECT_EQ(vts.GetTitleDomain().GetDomainCode(), DVDDOMAIN_TITLE);
}

// GetDvd climbs to the first DVDNODE_DVD. GetDomainOwner stops at the nearest VMG, VTS or disc, so
// the PGC gets its title set and not the disc, while the VMG and the disc answer themselves.
TEST(DvdObject, DiscAndDomainOwnerAreFoundGoingUp)
{
    CDvd dvd;
    CVts* vts = dvd.GetVts(0);
    TestNode table(DVDNODE_PGC_TABLE, vts);
    TestNode& pgc = table.Add(DVDNODE_PGC);
    EXPECT_EQ(pgc.GetDvd(), &dvd);
    EXPECT_EQ(pgc.GetDomainOwner(), vts);
    EXPECT_EQ(dvd.GetVmg().GetDomainOwner(), &dvd.GetVmg());
    EXPECT_EQ(dvd.GetDomainOwner(), &dvd);
    EXPECT_TRUE(pgc.CanEdit());

    // A node with no parent has no disc. CanEdit then answers false without asking about
    // operations.
    TestNode loose(DVDNODE_PGC, nullptr);
    EXPECT_EQ(loose.GetDvd(), nullptr);
    EXPECT_EQ(loose.GetDomainOwner(), nullptr);
    EXPECT_FALSE(loose.CanEdit());
}

// IsInSubtree climbs from change.pNode toward the root, so the node itself and each of its
// ancestors match, but a sibling branch such as other never does.
TEST(DvdObject, IsInSubtreeFollowsTheHeldNodeUp)
{
    TestNode root(DVDNODE_VTS, nullptr);
    TestNode& table = root.Add(DVDNODE_PGC_TABLE);
    TestNode& pgc = table.Add(DVDNODE_PGC);
    TestNode& other = root.Add(DVDNODE_VTS_TITLES);
    CDvdChange change;
    change.pNode = &pgc;
    EXPECT_TRUE(CDvdObject::IsInSubtree(change, &pgc));
    EXPECT_TRUE(CDvdObject::IsInSubtree(change, &table));
    EXPECT_TRUE(CDvdObject::IsInSubtree(change, &root));
    EXPECT_FALSE(CDvdObject::IsInSubtree(change, &other));
    // With no changed node the walk never starts, so no node matches.
    change.pNode = nullptr;
    EXPECT_FALSE(CDvdObject::IsInSubtree(change, &root));
}

TEST(DvdObject, ObjectArrayDeletesNodesItDropsOrClears)
{
    int destroyed = 0;
    CDvdObjectArray<CDvdObject> nodes;
    for (int i = 0; i < 4; ++i)
    {
        auto* node = new TestNode(DVDNODE_PGC, nullptr);
        node->destroyed = &destroyed;
        nodes.Add(node);
    }
    // Shrinking from 4 to 3 deletes the one element dropped.
    nodes.SetSize(3);
    EXPECT_EQ(destroyed, 1);
    // Going from 3 to 2 with true deletes the dropped element and also the two kept ones (1 + 1 +
    // 2 = 4), leaving two null slots.
    nodes.SetSize(2, true);
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(nodes.GetSize(), 2u);
    EXPECT_EQ(nodes[0], nullptr);
    EXPECT_EQ(nodes[1], nullptr);

    auto* last = new TestNode(DVDNODE_PGC, nullptr);
    last->destroyed = &destroyed;
    nodes.SetAt(0, last);
    // Only slot 0 holds a node, so clearing adds exactly one deletion; the null slot deletes
    // nothing.
    nodes.SetSize(0);
    EXPECT_EQ(destroyed, 5);
}

// operator== also compares nExtra, which the three-argument constructor leaves at 0, so two
// references built alike are equal until one sets nExtra.
TEST(DvdObject, ReferencesCompareEveryWord)
{
    TestNode node(DVDNODE_PGC, nullptr);
    const CDvdReference ref(&node, 2, 7);
    EXPECT_EQ(ref, CDvdReference(&node, 2, 7));
    EXPECT_NE(ref, CDvdReference(&node, 3, 7));
    EXPECT_NE(ref, CDvdReference(&node, 2, 8));
    EXPECT_NE(ref, CDvdReference(nullptr, 2, 7));
    CDvdReference other = ref;
    other.nExtra = 1;
    EXPECT_NE(ref, other);
    EXPECT_EQ(ref.nExtra, 0u);
}
