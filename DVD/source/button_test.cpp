/*
 * Tests the button model of highlight segments. RowOfButtons fills a PCI highlight with a row of
 * linked buttons. CButtonSegment reads that highlight into buttons that hold one entry per group,
 * 0-based neighbours and times relative to a base, and WriteHli writes it back. Removing and
 * hiding are checked for how they rewire neighbours, forced buttons and commands. MenuSet builds
 * an in-memory VOB whose VOBUs carry chosen highlights, so the tests can check where
 * ParseButtonSegments starts segments. The fixture test parses real menus and compares them with
 * their highlight bytes and, when the dump tool is present, with libdvdread's records.
 */
#include "DVD/source/button.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "tests/support/VobTestSupport.h"
#include "Shared/platform/PlatformPath.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using kxtest::RecordingLog;
using kxtest::VobBuilder;

// A highlight of n buttons in a row (1 group unless given), button i at
// columns 100 i .. 100 i + 50, its command a link to button i + 1.
void RowOfButtons(PciPacket& pci, int n, DWORD start, int groups = 1)
{
    // Status 1 marks a highlight as present. Both end times are set to all ones, and the segment
    // keeps the highlight end as it stands (see the first test).
    pci.SetHliStatus(1);
    pci.SetHliSPtm(start);
    pci.SetHliEPtm(0xFFFFFFFF);
    pci.SetBtnSlEPtm(0xFFFFFFFF);
    pci.SetButtonGroupCount(groups);
    pci.SetBtnNs(BYTE(n));
    pci.SetNslBtnNs(BYTE(n));
    for (int g = 0; g < groups; ++g)
    {
        for (int b = 1; b <= n; ++b)
        {
            // Button numbers are 1-based here. Slots the group layout has no room for report
            // invalid and are left alone, which is why the count test caps two groups at 18
            // buttons.
            CButtonInfo info = pci.GetButtonInfo(g, b);
            if (!info.IsValid())
                continue;
            info.SetXStart(WORD(100 * b));
            info.SetXEnd(WORD(100 * b + 50));
            info.SetYStart(200);
            info.SetYEnd(250);
            info.SetColor(1);
            // Left and right wrap around the row, and up and down point at the button itself, all
            // as 1-based numbers. The segment holds them 0-based, so button 1 of 3 reads left 2,
            // right 1 and up 0.
            info.SetNeighbour(BTN_LEFT, BYTE(b > 1 ? b - 1 : n));
            info.SetNeighbour(BTN_RIGHT, BYTE(b < n ? b + 1 : 1));
            info.SetNeighbour(BTN_UP, BYTE(b));
            info.SetNeighbour(BTN_DOWN, BYTE(b));
            // Byte 3 carries the button's own number, which the tests read back through
            // command[3].
            BYTE command[8] = {0x30, 0x05, 0x00, BYTE(b), 0x00, 0x01, 0x00, 0x00};
            info.SetCommand(command);
        }
    }
}

// The highlight start and the base are both 1000, so relative times start at 0. The segment begins
// at VOBU 0 and has no parent.
std::unique_ptr<CButtonSegment> SegmentOf(int n, int groups = 1)
{
    PciPacket pci;
    RowOfButtons(pci, n, 1000, groups);
    return std::unique_ptr<CButtonSegment>(new CButtonSegment(0, pci, 1000, nullptr));
}

// ---- Segment from a highlight ---------------------------------------------------

TEST(ButtonSegment, HighlightWithoutButtonsGivesZeroTimes)
{
    PciPacket pci;
    pci.SetHliSPtm(5000);
    pci.SetHliEPtm(0xFFFFFFFF);
    pci.SetBtnSlEPtm(7000);
    // With no buttons, the segment still spans one VOBU from the given first VOBU. Its start and
    // select end read 0, and the highlight end keeps its all-ones value.
    CButtonSegment segment(3, pci, 1000, nullptr);
    EXPECT_EQ(segment.GetButtonCount(), 0u);
    EXPECT_EQ(segment.GetFirstVobu(), 3u);
    EXPECT_EQ(segment.GetVobuCount(), 1u);
    EXPECT_EQ(segment.GetHliStartPtm(), 0u);
    EXPECT_EQ(segment.GetHliEndPtm(), 0xFFFFFFFFu);
    EXPECT_EQ(segment.GetSelectEndPtm(), 0u);
}

TEST(ButtonSegment, ButtonCountIsHeldToTheTableOfTheGroups)
{
    struct Case
    {
        int groups;
        int btnNs;
        uint32_t buttons;
    };
    // Each case is {group count, BTN_NS, expected buttons}. The count is the lesser of BTN_NS and
    // the table's room: 36 for one group, 18 for two, 12 for three, and none when no group is laid
    // out.
    const Case cases[] = {{0, 5, 0}, {1, 40, 36}, {2, 20, 18}, {3, 20, 12}, {3, 12, 12}, {1, 63, 36}};
    for (const Case& c : cases)
    {
        PciPacket pci;
        // The row is laid out with at least one group so its slots hold buttons. The group count
        // under test is written afterwards.
        RowOfButtons(pci, 36, 0, c.groups == 0 ? 1 : c.groups);
        pci.SetButtonGroupCount(c.groups);
        pci.SetBtnNs(BYTE(c.btnNs));
        CButtonSegment segment(0, pci, 0, nullptr);
        EXPECT_EQ(segment.GetButtonCount(), c.buttons) << c.groups << " groups, BTN_NS " << c.btnNs;
        // Each button keeps one entry per group of the highlight.
        for (uint32_t i = 0; i < segment.GetButtonCount(); ++i)
            EXPECT_EQ(segment.GetButton(i)->GetGroupCount(), uint32_t(c.groups));
    }
}

TEST(ButtonSegment, ButtonsTakeTheirEntriesAndTimesBecomeRelative)
{
    PciPacket pci;
    RowOfButtons(pci, 3, 1500);
    pci.SetFoslBtnn(2);
    pci.SetFoacBtnn(3);
    pci.SetBtnSlEPtm(2500);
    // Base 1000 turns start 1500 into 500 and select end 2500 into 1500. Forced buttons 2 and 3
    // (1-based) read as indices 1 and 2.
    CButtonSegment segment(0, pci, 1000, nullptr);
    ASSERT_EQ(segment.GetButtonCount(), 3u);
    EXPECT_EQ(segment.GetHliStartPtm(), 500u);
    EXPECT_EQ(segment.GetSelectEndPtm(), 1500u);
    EXPECT_EQ(segment.GetForcedSelect(), 1);
    EXPECT_EQ(segment.GetForcedAction(), 2);
    const CButtonGroupEntry& e = segment.GetButton(0)->GetGroup(0);
    EXPECT_EQ(e.neighbours[BTNDIR_LEFT], 2);
    EXPECT_EQ(e.neighbours[BTNDIR_RIGHT], 1);
    EXPECT_EQ(e.neighbours[BTNDIR_UP], 0);
    EXPECT_EQ(e.dwXStart, 100u);
    EXPECT_EQ(e.dwXEnd, 150u);
    EXPECT_EQ(e.nColorTable, 1u);
    EXPECT_EQ(e.command[3], 1);
}

TEST(ButtonSegment, WriteHliGivesBackTheHighlight)
{
    PciPacket source;
    RowOfButtons(source, 4, 1500, 2);
    // Four buttons in two groups, with display types and one colour table set, so the round trip
    // covers the group and colour bytes.
    source.SetGroupDisplayType(0, 1);
    source.SetGroupDisplayType(1, 2);
    source.SetFoslBtnn(2);
    source.SetBtnSlEPtm(0xFFFFFFFF);
    const BYTE colors[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    source.SetColorTable(2, colors);
    CButtonSegment segment(0, source, 1000, nullptr);
    PciPacket written;
    // Same base as the read, so the written times equal the source's.
    segment.WriteHli(written, 1000, false);
    // Everything of the highlight but its status.
    EXPECT_EQ(memcmp(written.bytes + 98, source.bytes + 98, 694 - 2), 0);
    EXPECT_EQ(written.GetHliStatus(), 0);
    // Endless: no end time; another base moves the times along.
    segment.WriteHli(written, 2000, true);
    // 500 relative, plus the new base 2000.
    EXPECT_EQ(written.GetHliSPtm(), 2500u);
    EXPECT_EQ(written.GetHliEPtm(), 0xFFFFFFFFu);
}

TEST(ButtonSegment, EveryButtonWritesEachGroupTheHighlightLaysOut)
{
    // Button 1 lays out two groups; button 2 uses one, but its second entry,
    // kept as the project stores it, still fills its slot of group 2.
    auto segment = SegmentOf(2, 2);
    segment->GetButton(1)->SetGroupCount(1);
    CButtonGroupEntry& second = segment->GetButton(1)->GetGroup(1);
    second.dwXStart = 10;
    second.dwYStart = 10;
    second.dwXEnd = 20;
    second.dwYEnd = 20;
    PciPacket written;
    // Pre-laid with two groups, so GetButtonInfo(1, 2), group index 1 and button 2, is a valid
    // slot for WriteHli to fill.
    RowOfButtons(written, 2, 1000, 2);
    segment->WriteHli(written, 1000, false);
    const CButtonInfo slot = written.GetButtonInfo(1, 2);
    ASSERT_TRUE(slot.IsValid());
    EXPECT_EQ(slot.GetXStart(), 10);
    EXPECT_EQ(slot.GetYStart(), 10);
    EXPECT_EQ(slot.GetXEnd(), 20);
    EXPECT_EQ(slot.GetYEnd(), 20);
}

TEST(ButtonSegment, RemovingAButtonRewiresEveryGroupItUses)
{
    // Button 1 uses two groups, button 2 one: button 2's second entry still
    // points past the removed button and is rewired with it.
    auto segment = SegmentOf(3, 2);
    segment->GetButton(1)->SetGroupCount(1);
    segment->RemoveButton(0, false);
    ASSERT_EQ(segment->GetButtonCount(), 2u);
    // Left takes the removed button's left (button 3), right moves down with
    // button 3, up and down stay on itself.
    const CButtonGroupEntry& entry = segment->GetButton(0)->GetGroup(1); // was button 2
    EXPECT_EQ(entry.neighbours[BTNDIR_LEFT], 1);
    EXPECT_EQ(entry.neighbours[BTNDIR_RIGHT], 1);
    EXPECT_EQ(entry.neighbours[BTNDIR_UP], 0);
    EXPECT_EQ(entry.neighbours[BTNDIR_DOWN], 0);
}

TEST(ButtonSegment, CopyIsDeep)
{
    auto segment = SegmentOf(3);
    // The copy gets no parent. Its buttons are new objects whose parent is the copy, with the ids
    // kept, and editing one leaves the source's entry at 100.
    std::unique_ptr<CButtonSegment> copy(CButtonSegment::CopyConstruct(*segment, nullptr));
    ASSERT_EQ(copy->GetButtonCount(), 3u);
    EXPECT_NE(copy->GetButton(0), segment->GetButton(0));
    EXPECT_EQ(copy->GetButton(0)->GetParent(), copy.get());
    EXPECT_EQ(copy->GetButton(0)->GetId(), segment->GetButton(0)->GetId());
    copy->GetButton(0)->GetGroup(0).dwXStart = 7;
    EXPECT_EQ(segment->GetButton(0)->GetGroup(0).dwXStart, 100u);
}

// ---- Removing and hiding -----------------------------------------------------------

TEST(ButtonSegment, RemovingAButtonRewiresItsNeighbours)
{
    // Four in a row, wrapping around: removing button 2 (index 1) makes
    // button 3's left neighbour button 2's left neighbour, then the indices
    // above 1 move down.
    auto segment = SegmentOf(4);
    segment->RemoveButton(1, false);
    ASSERT_EQ(segment->GetButtonCount(), 3u);
    const CButtonGroupEntry& first = segment->GetButton(0)->GetGroup(0);
    const CButtonGroupEntry& third = segment->GetButton(1)->GetGroup(0); // was button 3
    EXPECT_EQ(third.dwXStart, 300u);
    EXPECT_EQ(third.neighbours[BTNDIR_LEFT], 0);
    EXPECT_EQ(first.neighbours[BTNDIR_RIGHT], 1);
    // The last button's right wrapped to button 1, index 0, which stays 0.
    EXPECT_EQ(segment->GetButton(2)->GetGroup(0).neighbours[BTNDIR_RIGHT], 0);
    // The numeric count follows the button count down to 3.
    EXPECT_EQ(segment->GetNumericCount(), 3u);
    EXPECT_TRUE(segment->IsModified());
    // No neighbour may point at or past the new count of 3.
    for (uint32_t i = 0; i < segment->GetButtonCount(); ++i)
        for (int d = 0; d < BTNDIR_COUNT; ++d)
            EXPECT_LT(segment->GetButton(i)->GetGroup(0).neighbours[d], 3);
}

TEST(ButtonSegment, RemovingKeepsTheForcedButtonsOnTheirButtons)
{
    PciPacket pci;
    RowOfButtons(pci, 4, 0);
    pci.SetFoslBtnn(2); // index 1, the one removed
    pci.SetFoacBtnn(4); // index 3, moves to 2
    CButtonSegment segment(0, pci, 0, nullptr);
    // Forced select named the removed button and becomes -1. Forced action at index 3 moves down
    // to 2.
    segment.RemoveButton(1, false);
    EXPECT_EQ(segment.GetForcedSelect(), -1);
    EXPECT_EQ(segment.GetForcedAction(), 2);
}

TEST(ButtonSegment, NeighboursPointingBackAtTheRemovedButtonTurnToTheOtherSide)
{
    // Two buttons, each the other's right and left: removing one leaves the
    // survivor pointing at itself.
    auto segment = SegmentOf(2);
    segment->RemoveButton(0, false);
    ASSERT_EQ(segment->GetButtonCount(), 1u);
    const CButtonGroupEntry& e = segment->GetButton(0)->GetGroup(0);
    for (int d = 0; d < BTNDIR_COUNT; ++d)
        EXPECT_EQ(e.neighbours[d], 0) << GetDirectionName(d);
}

TEST(ButtonSegment, HiddenButtonHandsItsPartToTheFirstVisibleOne)
{
    auto segment = SegmentOf(3);
    // Hiding keeps all three buttons. The hidden entry's box starts at column 1 and ends at row 2,
    // and it takes a link command with auto action, while the others route around it.
    segment->RemoveButton(0, true);
    ASSERT_EQ(segment->GetButtonCount(), 3u);
    const CButtonGroupEntry& hidden = segment->GetButton(0)->GetGroup(0);
    EXPECT_EQ(hidden.dwXStart, 1u);
    EXPECT_EQ(hidden.dwYEnd, 2u);
    EXPECT_EQ(memcmp(hidden.command, MakeLinkTopCellCommand(2).data(), 8), 0);
    EXPECT_EQ(hidden.bAutoAction, 1);
    // Visible buttons keep their commands; their neighbours skip the hidden one.
    EXPECT_EQ(segment->GetButton(1)->GetGroup(0).command[3], 2);
    // Button 2's left was button 1, the hidden one, so it takes button 1's left, button 3, which
    // is index 2.
    EXPECT_EQ(segment->GetButton(1)->GetGroup(0).neighbours[BTNDIR_LEFT], 2);
}

TEST(ButtonSegment, HidingTheOnlyVisibleButtonClearsEveryCommand)
{
    auto segment = SegmentOf(2);
    // With button 2 one column wide, hiding button 1 leaves no visible button, so every command
    // and auto action is cleared.
    segment->GetButton(1)->GetGroup(0).dwXEnd = segment->GetButton(1)->GetGroup(0).dwXStart + 1; // too narrow
    segment->RemoveButton(0, true);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const CButtonGroupEntry& e = segment->GetButton(i)->GetGroup(0);
        EXPECT_EQ(e.bAutoAction, 0);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(e.command[k], 0);
    }
}

TEST(DvdButton, NewButtonAndGroupsAndDirections)
{
    // A new button has one group ending at 1,1, zero neighbours and no navigation. FindGroup
    // returns the index of the group whose display type matches, or -1 when none does.
    // Out-of-range directions are named "err".
    CDvdButton button(nullptr);
    EXPECT_EQ(button.GetGroupCount(), 1u);
    EXPECT_EQ(button.GetGroup(0).dwXEnd, 1u);
    EXPECT_EQ(button.GetGroup(0).dwYEnd, 1u);
    EXPECT_EQ(button.GetGroup(0).neighbours[0], 0);
    EXPECT_FALSE(button.HasNavigation());
    EXPECT_EQ(button.FindGroup(0), 0);
    button.SetGroupCount(2);
    button.GetGroup(0).nDisplayType = 1;
    button.GetGroup(1).nDisplayType = 2;
    EXPECT_EQ(button.FindGroup(0), -1);
    EXPECT_EQ(button.FindGroup(2), 1);
    EXPECT_EQ(button.FindGroup(4), -1);
    EXPECT_STREQ(GetDirectionName(BTNDIR_LEFT), "left");
    EXPECT_STREQ(GetDirectionName(BTNDIR_DOWN), "down");
    EXPECT_STREQ(GetDirectionName(4), "err");
    EXPECT_STREQ(GetDirectionName(-1), "err");
}

// ---- Segments of an ILVU -------------------------------------------------------------

std::unique_ptr<CVobData> MenuSet(const std::vector<int>& buttonsPerVobu, int btnNs63At = -1)
{
    // Each entry gets one nav pack and one video PES. VOBU v starts at 1000 + 3600 v, so VOBU 2
    // starts at 8200.
    VobBuilder vob;
    for (size_t v = 0; v < buttonsPerVobu.size(); ++v)
    {
        DWORD start = DWORD(1000 + 3600 * v);
        int n = buttonsPerVobu[v];
        vob.Nav(1, 1, start,
                [&](PciPacket& pci)
                {
                    // This VOBU claims 63 buttons but lays out no group, so it holds no buttons.
                    if (int(v) == btnNs63At)
                    {
                        pci.SetBtnNs(63);
                    }
                    else if (n > 0)
                    {
                        RowOfButtons(pci, n, 1000);
                        // Status is 1 on the first VOBU or where the button count changes, and 2
                        // where a VOBU repeats the one before.
                        pci.SetHliStatus(v == 0 || buttonsPerVobu[v - 1] != n ? 1 : 2);
                    }
                    // One bit per VOBU, so ten VOBUs OR together to 0x3FF.
                    pci.SetVobuUopCtl(DWORD(1) << v);
                });
        vob.Pes(0xE0);
    }
    RecordingLog log;
    // The set is built straight from the bytes. If it is not usable, the expectation fails with
    // the log's dump.
    std::unique_ptr<CVobData> set(new CVobData(log, "menu", uint32_t(vob.bytes.size()), vob.bytes.data(), nullptr));
    EXPECT_TRUE(set->IsUsable()) << log.Dump();
    return set;
}

// Each segment as {first VOBU, VOBU count}.
std::vector<std::pair<uint32_t, uint32_t>> Ranges(const CButtonSegmentArray& segments)
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (uint32_t i = 0; i < segments.GetSize(); ++i)
        ranges.push_back({segments[i]->GetFirstVobu(), segments[i]->GetVobuCount()});
    return ranges;
}

TEST(ParseButtonSegments, HighlightChangeIsFoundWithEveryStep)
{
    // Four VOBUs of 2 buttons, then six of 3. The change at VOBU 4 splits them into {0, 4} and {4,
    // 6}, in menu mode and in title mode.
    auto set = MenuSet({2, 2, 2, 2, 3, 3, 3, 3, 3, 3});
    CVobCell* cell = set->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
    for (bool menu : {true, false})
    {
        RecordingLog log;
        CButtonSegmentArray segments;
        DWORD uops = 0;
        kxtest::RecordingProgress progress;
        ASSERT_TRUE(ParseButtonSegments(log, *cell, menu, g_nBovShortestDuration, &progress, segments, uops))
            << log.Dump();
        EXPECT_EQ(Ranges(segments), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 4}, {4, 6}}));
        EXPECT_EQ(segments[0]->GetButtonCount(), 2u);
        EXPECT_EQ(segments[1]->GetButtonCount(), 3u);
        // The highlight's start relative to the VOBU where the segment begins.
        EXPECT_EQ(segments[1]->GetHliStartPtm(), 0u);
        EXPECT_EQ(segments[0]->GetParent(), cell);
        // The UOP mask is checked only in menu mode.
        if (menu)
        {
            EXPECT_EQ(uops, 0x3FFu);
        }
    }
}

TEST(ParseButtonSegments, TitleWithoutHighlightsIsOneSegment)
{
    // Thirteen VOBUs with no highlight form one segment with no buttons. A null progress is
    // accepted.
    auto set = MenuSet(std::vector<int>(13, 0));
    CVobCell* cell = set->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
    RecordingLog log;
    CButtonSegmentArray segments;
    DWORD uops = 0;
    ASSERT_TRUE(ParseButtonSegments(log, *cell, false, g_nBovShortestDuration, nullptr, segments, uops));
    EXPECT_EQ(Ranges(segments), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 13}}));
    EXPECT_EQ(segments[0]->GetButtonCount(), 0u);
}

TEST(ParseButtonSegments, FirstVobuStartsASegmentWhateverItsHighlight)
{
    // A zero highlight that claims 63 buttons looks like the parse's start
    // state; VOBU 0 must still open the first segment.
    auto set = MenuSet({0, 0, 0}, 0);
    CVobCell* cell = set->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
    RecordingLog log;
    CButtonSegmentArray segments;
    DWORD uops = 0;
    ASSERT_TRUE(ParseButtonSegments(log, *cell, true, g_nBovShortestDuration, nullptr, segments, uops)) << log.Dump();
    EXPECT_EQ(Ranges(segments), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(segments[0]->GetButtonCount(), 0u); // no groups lay out a table
}

TEST(ParseButtonSegments, CancelStopsTheParse)
{
    auto set = MenuSet({1, 1, 2, 2, 3});
    CVobCell* cell = set->GetPristineBlocks().GetBlock(0)->GetIlvu(0);
    RecordingLog log;
    CButtonSegmentArray segments;
    DWORD uops = 0;
    // With this progress the parse returns false and the log records a cancel.
    kxtest::RecordingProgress progress(0);
    EXPECT_FALSE(ParseButtonSegments(log, *cell, true, g_nBovShortestDuration, &progress, segments, uops));
    EXPECT_TRUE(log.IsCancelled());
}

// ---- The menus of the fixture against libdvdread -------------------------------------

struct MenuDomain
{
    const char* ifo;
    BYTE vts;
    const char* dom;
};

TEST(ButtonFixture, MenuButtonsEqualLibdvdreadsTable)
{
    // Skips unless the ntscmenu fixture is present. The byte round trip always runs; the
    // libdvdread comparison runs only when the dump tool is found.
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    // The VMGM menus and the menus of title set 1.
    const MenuDomain domains[] = {{"VIDEO_TS/VIDEO_TS.IFO", 0, "vmgm"}, {"VIDEO_TS/VTS_01_0.IFO", 1, "vtsm"}};
    std::vector<kxtest::IfoRecord> nav;
    bool dump = !kxtest::IfoDumpTool().empty();
    if (dump)
        nav = kxtest::IfoDump(dir, true);
    int buttonsSeen = 0;
    for (const MenuDomain& d : domains)
    {
        SCOPED_TRACE(d.dom);
        CCellAddressList cells;
        CVobuAddressList vobus;
        // The cell and VOBU address tables of the domain, read from its IFO.
        ASSERT_TRUE(kxtest::ReadDomainTables(kxtest::FixturePath("ntscmenu", d.ifo), true, cells, vobus));
        RecordingLog log;
        std::string folder = kxtest::FixturePath("ntscmenu", "VIDEO_TS") + kx::NativePathSeparator();
        CVobData set(log, nullptr, folder.c_str(), d.vts, true, nullptr, cells, vobus, true, nullptr);
        ASSERT_TRUE(set.IsUsable()) << log.Dump();
        // hli and btn records by VOBU number (1-based in the map).
        std::map<long long, kxtest::IfoRecord> hli;
        std::map<long long, std::map<long long, kxtest::IfoRecord>> btn;
        std::vector<std::pair<std::string, std::string>> where = {{"dom", d.dom}, {"vts", std::to_string(d.vts)}};
        for (const auto& r : kxtest::Select(nav, "hli", where))
            hli[r.Num("n")] = r;
        for (const auto& r : kxtest::Select(nav, "btn", where))
            btn[r.Num("n")][r.Num("b")] = r;

        for (uint32_t b = 0; b < set.GetPristineBlocks().GetBlockCount(); ++b)
        {
            CVobCell* cell = set.GetPristineBlocks().GetBlock(b)->GetIlvu(0);
            CButtonSegmentArray segments;
            DWORD uops = 0;
            ASSERT_TRUE(ParseButtonSegments(log, *cell, true, g_nBovShortestDuration, nullptr, segments, uops))
                << log.Dump();
            ASSERT_GE(segments.GetSize(), 1u);
            // Every block's first segment starts at its first VOBU.
            EXPECT_EQ(segments[0]->GetFirstVobu(), 0u);
            // The set parsed the same segments into its pristine ILVU.
            ASSERT_EQ(cell->GetSegmentCount(), segments.GetSize());
            for (uint32_t k = 0; k < segments.GetSize(); ++k)
            {
                EXPECT_EQ(cell->GetSegment(k)->GetFirstVobu(), segments[k]->GetFirstVobu());
                EXPECT_EQ(cell->GetSegment(k)->GetVobuCount(), segments[k]->GetVobuCount());
                EXPECT_EQ(cell->GetSegment(k)->GetButtonCount(), segments[k]->GetButtonCount());
            }
            for (uint32_t k = 0; k < segments.GetSize(); ++k)
            {
                const CButtonSegment* segment = segments[k];
                for (uint32_t v = segment->GetFirstVobu(); v < segment->GetFirstVobu() + segment->GetVobuCount(); ++v)
                {
                    BYTE sector[2048];
                    ASSERT_TRUE(set.ReadSector(cell->GetSourceVobus()[int32_t(v)], sector));
                    PciPacket pci;
                    pci.ReadFromSector(sector);
                    if (v == segment->GetFirstVobu())
                    {
                        // The segment written back gives the VOBU's highlight bytes.
                        PciPacket written;
                        segment->WriteHli(written, pci.GetVobuSPtm(), false);
                        EXPECT_EQ(memcmp(written.bytes + 98, pci.bytes + 98, 694 - 2), 0) << "VOBU " << v;
                    }
                    if (!dump)
                        continue;
                    // Dump records count VOBUs 1-based across the domain, so the key is the VOBU's
                    // index in the set plus 1. A VOBU with no hli record must have no buttons.
                    long long n = set.FindVobuIndex(cell->GetSourceVobus()[int32_t(v)]) + 1;
                    uint32_t expected = hli.count(n) ? uint32_t(hli[n].Num("buttons")) : 0;
                    ASSERT_EQ(segment->GetButtonCount(), expected) << "VOBU " << n;
                    for (uint32_t i = 0; i < segment->GetButtonCount(); ++i)
                    {
                        // Button records are keyed 1-based and neighbours are held 0-based, hence
                        // the + 1 below.
                        const kxtest::IfoRecord& r = btn[n][i + 1];
                        const CButtonGroupEntry& e = segment->GetButton(i)->GetGroup(0);
                        EXPECT_EQ(e.dwXStart, r.Num("x0"));
                        EXPECT_EQ(e.dwXEnd, r.Num("x1"));
                        EXPECT_EQ(e.dwYStart, r.Num("y0"));
                        EXPECT_EQ(e.dwYEnd, r.Num("y1"));
                        EXPECT_EQ(e.nColorTable, r.Num("color"));
                        EXPECT_EQ(e.bAutoAction, r.Num("auto"));
                        EXPECT_EQ(e.neighbours[BTNDIR_UP] + 1, r.Num("up"));
                        EXPECT_EQ(e.neighbours[BTNDIR_DOWN] + 1, r.Num("down"));
                        EXPECT_EQ(e.neighbours[BTNDIR_LEFT] + 1, r.Num("left"));
                        EXPECT_EQ(e.neighbours[BTNDIR_RIGHT] + 1, r.Num("right"));
                        // Sixteen hex digits and a terminator. Each snprintf writes two digits and
                        // a NUL that the next one overwrites.
                        char hex[17];
                        for (int c = 0; c < 8; ++c)
                            snprintf(hex + 2 * c, 3, "%02x", e.command[c]);
                        EXPECT_EQ(std::string(hex), r.Get("cmd"));
                        ++buttonsSeen;
                    }
                    if (expected > 0)
                    {
                        // Colours as libdvdread reads them: selection and action word of
                        // each of the three tables.
                        std::string colors;
                        for (int t = 0; t < 3; ++t)
                            for (int w = 0; w < 2; ++w)
                            {
                                // A comma, eight hex digits and a terminator.
                                char word[10];
                                snprintf(word, sizeof word, "%s%08x", colors.empty() ? "" : ",",
                                         GetBE32(segment->GetColorTable() + 8 * t + 4 * w));
                                colors += word;
                            }
                        EXPECT_EQ(colors, hli[n].Get("colors"));
                    }
                }
                // A segment begins where the highlight changes.
                if (dump && k > 0)
                {
                    // The 1-based domain index of the segment's first VOBU.
                    long long first = set.FindVobuIndex(cell->GetSourceVobus()[int32_t(segment->GetFirstVobu())]) + 1;
                    EXPECT_TRUE(hli.count(first) == 0 || hli[first].Get("ss") != "0x0002") << "VOBU " << first;
                }
            }
        }
    }
    if (dump)
    {
        // With the dump present, at least one button must have been compared.
        EXPECT_GT(buttonsSeen, 0);
    }
}

} // namespace
