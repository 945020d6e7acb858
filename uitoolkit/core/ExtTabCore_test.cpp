// The tab strip's item model, measuring, layout and hit testing over a fixed
// text measure: every character 5 pixels wide (6 in the bold font), 13 high.
#include "uitoolkit/core/ExtTabCore.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using T = CExtTabCore;

// Fixes the measuring so every layout in these tests is exact: text extents come from the
// character count, the part buttons are square at PartButtonSide(15), and a switch can make every
// selection change be refused.
class TestStrip : public CExtTabCore
{
public:
    // When true, every selection change is refused before the base class is asked, in either
    // phase.
    bool m_bRefuseAll = false;

protected:
    // Answers 5 pixels per character, 6 in bold, and always 13 high. Bold applies only to a
    // selected item while StyleBoldSelected is set and StyleGroups is not. The orientation is
    // ignored, so any growth of a vertical item comes from the core, not from here.
    SIZE MeasureText(const CString& sText, bool bSelected, int /*nOrientation*/) override
    {
        const bool bBold = bSelected && (GetTabWndStyle() & StyleBoldSelected) && !(GetTabWndStyle() & StyleGroups);
        return {sText.GetLength() * (bBold ? 6 : 5), 13};
    }
    // The single-row test expects these buttons to be 16 pixels on a side.
    SIZE GetPartButtonExtent(int /*nCross*/) override { return {PartButtonSide(15), PartButtonSide(15)}; }
    bool OnSelectionChange(int nOld, int nNew, bool bBefore) override
    {
        // The && stops at a refusal, so the base class is only asked when changes are allowed.
        return !m_bRefuseAll && CExtTabCore::OnSelectionChange(nOld, nNew, bBefore);
    }
};

// Gives nWidth / 5 characters, so the unbold measure equals nWidth for multiples of 5. Other
// widths round down, and 0 gives an empty text.
CString Chars(int nWidth)
{
    return CString(std::string(nWidth / 5, 'x').c_str());
}

// The neighbour links follow the list order.
bool LinksFollowTheList(const TestStrip& strip)
{
    // At the ends the links are compared with GetItem(-1) and GetItem(count), so the check expects
    // those to match the null links of the first and last items.
    for (int i = 0; i < strip.GetItemCount(); ++i)
        if (strip.GetItem(i)->m_pPrev != strip.GetItem(i - 1) || strip.GetItem(i)->m_pNext != strip.GetItem(i + 1))
            return false;
    return true;
}

// Appends each item (index -1) with data 100 + i, so the data still names an item's first position
// after inserts and deletes.
void AddItems(TestStrip& strip, int nCount, int nTextWidth = 20, DWORD dwStyle = 0)
{
    for (int i = 0; i < nCount; ++i)
        strip.InsertItem(Chars(nTextWidth), SIZE{0, 0}, dwStyle, -1, 100 + i);
}

// An index below 0 or beyond the end appends. Inserting before the selected item 1 (at 0 or 1)
// moves the selection to 2. Inserting after it (at 2) leaves it at 1, and in every case the same
// item stays selected.
TEST(ExtTabCore, InsertingAppendsOutOfRangeAndKeepsTheSelectedItem)
{
    const struct
    {
        int nIndex;
        int nExpectedAt;
        int nExpectedSel;
    } cases[] = {{-1, 3, 1}, {3, 3, 1}, {99, 3, 1}, {0, 0, 2}, {1, 1, 2}, {2, 2, 1}};
    for (const auto& c : cases)
    {
        TestStrip strip;
        AddItems(strip, 3);
        strip.SelectItem(1);
        const T::Item* pSelected = strip.GetItem(1);
        const T::Item* pNew = strip.InsertItem("new", SIZE{0, 0}, 0, c.nIndex, 7);
        EXPECT_EQ(strip.FindItemIndex(pNew), c.nExpectedAt) << c.nIndex;
        EXPECT_EQ(strip.GetSelectedIndex(), c.nExpectedSel) << c.nIndex;
        EXPECT_EQ(strip.GetItem(strip.GetSelectedIndex()), pSelected) << c.nIndex;
        // The new item is visible, so the visible count goes from 3 to 4 in every case.
        EXPECT_EQ(strip.GetVisibleItemCount(), 4);
        EXPECT_TRUE(LinksFollowTheList(strip)) << c.nIndex;
    }
}

// Item 3 (data 103) is selected. A range that covers it clears the selection, and a range before
// it moves it down by the number removed ({0, 2} leaves it at 1). A count past the end is cut ({4,
// 10} removes 2). An empty count, or a start at 9 or -1, removes nothing.
TEST(ExtTabCore, DeletingMovesOrClearsTheSelectionAndCutsTheCount)
{
    const struct
    {
        int nIndex;
        int nCount;
        int nExpectedRemoved;
        int nExpectedSel; // item 3 of 6 selected
    } cases[] = {{2, 2, 2, -1},  {3, 1, 1, -1}, {0, 2, 2, 1}, {1, 2, 2, 1}, {4, 10, 2, 3},
                 {2, 10, 4, -1}, {0, 0, 0, 3},  {9, 1, 0, 3}, {-1, 2, 0, 3}};
    for (const auto& c : cases)
    {
        TestStrip strip;
        AddItems(strip, 6);
        // Hiding item 5 makes the cached visible count differ from the item count, so the recount
        // below tells whether removing a hidden item lowered it.
        strip.ModifyItemStyle(5, 0, T::ItemHidden);
        strip.SelectItem(3);
        const int nRemoved = strip.DeleteItems(c.nIndex, c.nCount);
        EXPECT_EQ(nRemoved, c.nExpectedRemoved) << c.nIndex << "," << c.nCount;
        EXPECT_EQ(strip.GetItemCount(), 6 - nRemoved);
        EXPECT_TRUE(LinksFollowTheList(strip)) << c.nIndex << "," << c.nCount;
        EXPECT_EQ(strip.GetSelectedIndex(), c.nExpectedSel) << c.nIndex << "," << c.nCount;
        if (c.nExpectedSel >= 0)
        {
            // The surviving selection must still be the original item 3, not whatever item now
            // sits at its old index.
            EXPECT_EQ(strip.GetItemData(c.nExpectedSel), 103);
        }
        // Recounts the visible items directly, to compare with the count the core keeps.
        int nVisible = 0;
        for (int i = 0; i < strip.GetItemCount(); ++i)
            nVisible += strip.GetItem(i)->IsVisible() ? 1 : 0;
        EXPECT_EQ(strip.GetVisibleItemCount(), nVisible);
    }
}

// Selecting an item moves the active bit only inside that item's group. Selecting 2 gives "00110":
// the bit leaves item 0 for item 2, and item 3 keeps its own. Selecting -1 clears the selection
// but leaves every active bit.
TEST(ExtTabCore, SelectingInAGroupMovesTheActiveBitOnlyWithinIt)
{
    // groups: [0 1 2] [3 4]; items 0 and 3 active
    TestStrip strip;
    AddItems(strip, 5);
    strip.ModifyItemStyle(0, 0, T::ItemGroupStart | T::ItemActiveInGroup);
    strip.ModifyItemStyle(3, 0, T::ItemGroupStart | T::ItemActiveInGroup);
    const struct
    {
        int nSelect;
        const char* pszActive; // active bits of items 0..4 afterwards
    } cases[] = {{2, "00110"}, {1, "01010"}, {4, "01001"}, {0, "10001"}, {3, "10010"}, {-1, "10010"}};
    for (const auto& c : cases)
    {
        strip.SelectItem(c.nSelect);
        std::string sActive;
        for (int i = 0; i < 5; ++i)
            sActive += strip.GetItem(i)->IsActiveInGroup() ? '1' : '0';
        EXPECT_EQ(sActive, c.pszActive) << c.nSelect;
        EXPECT_EQ(strip.GetSelectedIndex(), c.nSelect);
        // A search from the start for the selected bit must find exactly the selected index, or -1
        // when nothing is selected.
        EXPECT_EQ(strip.FindItemByStyle(T::ItemSelected, 0, -1), c.nSelect);
    }
}

// A group runs from a group-start item up to the item before the next start. Items before the
// first start form their own group, so item 1 belongs to 0..1. For an index out of range both
// outputs are overwritten with -1.
TEST(ExtTabCore, GroupsSpanFromAGroupStartToTheNext)
{
    TestStrip strip;
    AddItems(strip, 6);
    strip.ModifyItemStyle(2, 0, T::ItemGroupStart);
    strip.ModifyItemStyle(5, 0, T::ItemGroupStart);
    const struct
    {
        int nIndex;
        int nFirst, nLast;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 2, 4}, {4, 2, 4}, {5, 5, 5}, {-1, -1, -1}, {-3, -1, -1}, {6, -1, -1}};
    for (const auto& c : cases)
    {
        int nFirst = 99, nLast = 99;
        strip.GetGroupRange(c.nIndex, nFirst, nLast);
        EXPECT_EQ(nFirst, c.nFirst) << c.nIndex;
        EXPECT_EQ(nLast, c.nLast) << c.nIndex;
    }

    // in the strip a gap of 20 goes before each later group
    strip.ModifyTabWndStyle(0, T::StyleGroups | T::StyleGroupsNoCollapse);
    strip.RecalcLayout(RECT{0, 0, 600, 100});
    const int lefts[] = {0, 27, 74, 101, 128, 175};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(strip.GetItem(i)->m_rc.left, lefts[i]) << i;
    // As in the other layout tests, the total extent is 10 more than the sum of the items and the
    // gaps.
    EXPECT_EQ(strip.GetTotalExtent(), 10 + 6 * 27 + 2 * 20);
}

// An index out of range (99, 5, -7) selects nothing. The disabled item 2 is refused and item 1
// stays selected. Selecting the already selected item 1 keeps it.
TEST(ExtTabCore, SelectionIsRangeCheckedAndDisabledItemsRefused)
{
    TestStrip strip;
    AddItems(strip, 5);
    strip.ModifyItemStyle(2, 0, T::ItemDisabled);
    strip.SelectItem(1);
    const struct
    {
        int nSelect;
        int nExpectedSel;
    } cases[] = {{99, -1}, {1, 1}, {5, -1}, {1, 1}, {2, 1}, {-7, -1}, {4, 4}};
    for (const auto& c : cases)
    {
        strip.SelectItem(c.nSelect);
        EXPECT_EQ(strip.GetSelectedIndex(), c.nExpectedSel) << c.nSelect;
        EXPECT_EQ(strip.FindItemByStyle(T::ItemSelected, 0, -1), c.nExpectedSel) << c.nSelect;
    }
    // Out-of-range indexes, negative ones included, answer 0 rather than an item's data.
    for (int nIndex : {99, 5, -1})
        EXPECT_EQ(strip.GetItemData(nIndex), 0) << nIndex;
    EXPECT_EQ(strip.GetItemData(4), 104);
    // With every change refused, SelectItem still answers the previous selection, 4, and the
    // selection stays unchanged.
    strip.m_bRefuseAll = true;
    EXPECT_EQ(strip.SelectItem(0), 4);
    EXPECT_EQ(strip.GetSelectedIndex(), 4);
}

// Odd items are hidden; items 0..2 carry data 7 and items 3..5 data 8. Only hidden items are
// searched with bHidden alone, only visible ones with bVisible alone, and any item when both or
// neither flag is set ({8, 3, false, false} finds 4). A start below -1 searches from the
// beginning.
TEST(ExtTabCore, FindItemByDataFiltersOnVisibility)
{
    TestStrip strip;
    for (int i = 0; i < 6; ++i)
        strip.InsertItem("t", SIZE{0, 0}, (i % 2) ? DWORD(T::ItemHidden) : DWORD(0), -1, i < 3 ? 7 : 8);
    const struct
    {
        LONG_PTR lParam;
        int nStartAfter;
        bool bVisible, bHidden;
        int nExpected;
    } cases[] = {{7, -1, false, true, 1}, {7, 1, false, true, -1}, {8, -5, false, true, 3},
                 {8, 3, false, true, 5},  {7, -1, true, false, 0}, {7, 0, true, false, 2},
                 {7, 0, true, true, 1},   {8, 3, false, false, 4}, {9, -1, false, false, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(strip.FindItemByData(c.lParam, c.nStartAfter, c.bVisible, c.bHidden), c.nExpected)
            << c.lParam << "," << c.nStartAfter << "," << c.bVisible << c.bHidden;
}

// An empty text without an icon keeps the default 24 x 20, with the two sides swapped on a
// vertical strip. A 40-pixel text measures 47 across a top strip and 66 with a 16 x 16 icon. Along
// a left strip it measures 76, 10 more than across. A 16 x 22 icon raises both sides to 26.
TEST(ExtTabCore, MeasuresItems)
{
    const struct
    {
        int nOrientation;
        int nTextWidth;
        SIZE icon;
        SIZE expected;
    } cases[] = {{T::OrientationTop, 0, {0, 0}, {24, 20}},       {T::OrientationRight, 0, {0, 0}, {20, 24}},
                 {T::OrientationBottom, 40, {16, 16}, {66, 20}}, {T::OrientationTop, 40, {0, 0}, {47, 20}},
                 {T::OrientationLeft, 40, {16, 16}, {20, 76}},   {T::OrientationTop, 0, {16, 22}, {26, 26}}};
    for (const auto& c : cases)
    {
        TestStrip strip;
        // Removing the orientation mask and adding the value replaces just the orientation bits.
        strip.ModifyTabWndStyle(T::StyleOrientationMask, c.nOrientation);
        strip.InsertItem(Chars(c.nTextWidth), c.icon, 0, -1, 0);
        const SIZE size = strip.MeasureItem(0);
        EXPECT_EQ(size.cx, c.expected.cx) << c.nOrientation << "," << c.nTextWidth;
        EXPECT_EQ(size.cy, c.expected.cy) << c.nOrientation << "," << c.nTextWidth;
    }
}

// Item 0 starts the group and StyleGroups is set without NoCollapse, so the members collapse.
TEST(ExtTabCore, CollapsedGroupShowsOnlyTheActiveMemberInFull)
{
    TestStrip strip;
    strip.ModifyTabWndStyle(0, T::StyleGroups);
    const int widths[] = {40, 20, 30};
    for (int nWidth : widths)
        strip.InsertItem(Chars(nWidth), SIZE{16, 16}, 0, -1, 0);
    strip.ModifyItemStyle(0, 0, T::ItemGroupStart);
    // Full measures are text + icon + 10: 40 + 16 + 10 = 66, then 46 and 56.
    const int measured[] = {66, 46, 56};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip.MeasureItem(i).cx, measured[i]);
    strip.SelectItem(1);
    strip.RecalcLayout(RECT{0, 0, 400, 100});
    // Each member other than the active one shrinks to 23. The active item 1 is shown at 66, the
    // measure of the widest member, not at its own 46.
    const int shown[] = {23, 66, 23};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip.GetItem(i)->m_rc.right - strip.GetItem(i)->m_rc.left, shown[i]) << i;
    // 10 + 23 + 66 + 23: the collapsed members count at their shown extent.
    EXPECT_EQ(strip.GetTotalExtent(), 10 + 2 * 23 + 66);
    // The active member starts right after the 23 pixels of collapsed item 0.
    EXPECT_EQ(strip.GetItem(1)->m_rc.left, 23);

    // a vertical strip collapses its members the same way along its axis
    strip.ModifyTabWndStyle(T::StyleOrientationMask, T::OrientationLeft);
    strip.RecalcLayout(RECT{0, 0, 100, 400});
    // Along a left strip item 0 measures 76, which the active member takes, while the collapsed
    // members still take 23.
    const int shownVert[] = {23, 76, 23}; // the vertical text size grows by 10
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip.GetItem(i)->m_rc.bottom - strip.GetItem(i)->m_rc.top, shownVert[i]) << i;
}

// A member without an icon has nothing but its text to tell what it is: it
// keeps its measured extent while another member is active; members with an
// icon still collapse to it.
TEST(ExtTabCore, CollapsedGroupKeepsTheTextOfMembersWithoutAnIcon)
{
    // Along a right strip a 40, 50 or 30 text without an icon measures 57, 67 or 47, and 50 with
    // an icon measures 86.
    const SIZE none = {0, 0}, icon = {16, 16};
    const struct
    {
        SIZE icons[3];
        int shown[3]; // along a right-hand strip, the middle member active
    } cases[] = {
        {{none, none, none}, {57, 67, 47}},
        {{icon, none, none}, {23, 76, 47}},
        {{none, icon, icon}, {57, 86, 23}},
    };
    for (const auto& c : cases)
    {
        TestStrip strip;
        strip.ModifyTabWndStyle(T::StyleOrientationMask, T::OrientationRight);
        strip.ModifyTabWndStyle(0, T::StyleGroups);
        const int widths[] = {40, 50, 30};
        for (int i = 0; i < 3; ++i)
            strip.InsertItem(Chars(widths[i]), c.icons[i], 0, -1, 0);
        strip.ModifyItemStyle(0, 0, T::ItemGroupStart);
        strip.SelectItem(1);
        strip.RecalcLayout(RECT{0, 0, 100, 400});
        // The strip's 10 is added first, as in the other total-extent checks.
        int nTotal = 10;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(strip.GetItem(i)->m_rc.bottom - strip.GetItem(i)->m_rc.top, c.shown[i]) << i;
            nTotal += c.shown[i];
        }
        EXPECT_EQ(strip.GetTotalExtent(), nTotal);
        // Item 2's start shows that each member is placed after the shown extents before it, not
        // after the measured ones.
        EXPECT_EQ(strip.GetItem(2)->m_rc.top, c.shown[0] + c.shown[1]);
    }
}

// The 40-wide items measure 47 and the empty item 24. The test expects all ten cut to the same 24,
// laid end to end from 0. Only the nine text items are flagged clipped, since 24 is the empty
// item's own measure.
TEST(ExtTabCore, FitShrinksItemsToEqualExtentsAndFlagsTheClipped)
{
    // A 200-pixel items area: 4 lead, 2 trail, no part buttons.
    TestStrip strip;
    strip.ModifyTabWndStyle(0, T::StyleFit);
    AddItems(strip, 9, 40);
    strip.InsertItem("", SIZE{0, 0}, 0, -1, 0); // 24 wide, never clipped
    strip.RecalcLayout(RECT{0, 0, 206, 60});
    const RECT& rcItems = strip.GetItemsArea();
    ASSERT_EQ(rcItems.right - rcItems.left, 200);
    for (int i = 0; i < 10; ++i)
    {
        const T::Item& item = *strip.GetItem(i);
        EXPECT_EQ(item.m_rc.right - item.m_rc.left, 24) << i;
        EXPECT_EQ(item.m_rc.left, 24 * i);
        EXPECT_EQ((item.m_nLayoutFlags & T::LayoutClipped) != 0, i < 9) << i;
    }
    EXPECT_TRUE(strip.IsSomeItemClipped());
    // No part-button style is set, so even with clipped items every part rectangle stays empty.
    for (int nPart = 0; nPart < T::PartCount; ++nPart)
        EXPECT_TRUE(CRect(strip.GetPartButtonRect(nPart)).IsRectEmpty()) << nPart;
}

// Ten 47-pixel items in a top strip 300 wide with Previous and Next.
void LayOutScrollingStrip(TestStrip& strip, DWORD dwStyle = 0)
{
    // Adding a style to a fresh strip only sets its bits; orientation stays top.
    strip.ModifyTabWndStyle(0, dwStyle);
    AddItems(strip, 10, 40);
    strip.RecalcLayout(RECT{0, 0, 300, 200});
}

// The items area ends at 300 - 2 - (16 + 4) - 3 * 18 = 224, which leaves 220 and a scroll maximum
// of 470 - 220 = 250. The buttons step 18 apart from the far end towards the items: Close, Next,
// Previous, Home. End is empty, as StyleEnd is not set.
TEST(ExtTabCore, LaysOutASingleRowWithPartButtonsAndScrollRange)
{
    TestStrip strip;
    LayOutScrollingStrip(strip, T::StyleClose | T::StyleHome);
    // buttons 16 wide: close 16+4, Next, Previous, Home 18 each, 2 trail
    EXPECT_EQ(CRect(strip.GetItemsArea()), CRect(4, 2, 300 - 2 - 20 - 3 * 18, 22));
    EXPECT_EQ(CRect(strip.GetRestArea()), CRect(0, 22, 300, 200));
    EXPECT_EQ(strip.GetTotalExtent(), 470);
    EXPECT_EQ(strip.GetScrollMax(), 470 - 220);
    EXPECT_EQ(CRect(strip.GetPartButtonRect(T::PartClose)), CRect(280, 4, 296, 20));
    EXPECT_EQ(CRect(strip.GetPartButtonRect(T::PartNext)), CRect(262, 4, 278, 20));
    EXPECT_EQ(CRect(strip.GetPartButtonRect(T::PartPrevious)), CRect(244, 4, 260, 20));
    EXPECT_EQ(CRect(strip.GetPartButtonRect(T::PartHome)), CRect(226, 4, 242, 20));
    EXPECT_TRUE(CRect(strip.GetPartButtonRect(T::PartEnd)).IsRectEmpty());
    const DWORD dwEnabled = strip.GetTabWndStyle();
    // At position 0 the Previous and Home bits are clear and the Next and End bits set, End's even
    // though it has no button.
    EXPECT_EQ(dwEnabled & (T::StylePreviousEnabled | T::StyleHomeEnabled), 0u);
    EXPECT_EQ(dwEnabled & (T::StyleNextEnabled | T::StyleEndEnabled), T::StyleNextEnabled | T::StyleEndEnabled);
    // Items 0..4 span 0..235, so item 4, cut by the 220 edge, still counts as visible.
    EXPECT_EQ(strip.GetFirstVisibleIndex(), 0);
    EXPECT_EQ(strip.GetLastVisibleIndex(), 4);
}

TEST(ExtTabCore, LaysOutOtherEdgesAndRows)
{
    TestStrip bottom;
    bottom.ModifyTabWndStyle(0, T::OrientationBottom);
    AddItems(bottom, 2);
    bottom.RecalcLayout(RECT{0, 0, 300, 200});
    // A bottom strip is 22 thick (2 offset + 20 item) along the bottom edge, and the rest area
    // lies above it.
    EXPECT_EQ(CRect(bottom.GetItemsArea()).top, 178);
    EXPECT_EQ(CRect(bottom.GetRestArea()), CRect(0, 0, 300, 178));

    TestStrip right;
    right.ModifyTabWndStyle(0, T::OrientationRight);
    AddItems(right, 2);
    right.RecalcLayout(RECT{0, 0, 300, 200});
    EXPECT_EQ(CRect(right.GetRestArea()), CRect(0, 0, 278, 200));
    // Item 1 follows item 0 at 37, the measure of a 20-pixel text along a vertical strip (27 +
    // 10).
    EXPECT_EQ(right.GetItem(1)->m_rc.top, 37);

    // rows of at most 300 pixels (no scroll buttons in rows): 6 items of 47
    TestStrip rows;
    rows.ModifyTabWndStyle(0, T::StyleMultiRow);
    AddItems(rows, 14, 40);
    rows.RecalcLayout(RECT{0, 0, 300, 200});
    std::string sRowEnds;
    for (int i = 0; i < 14; ++i)
        sRowEnds += (rows.GetItem(i)->m_nLayoutFlags & T::LayoutRowEnd) ? '1' : '0';
    // Six 47-pixel items (282) fit in 300, so items 5 and 11 end their rows. The last row, items
    // 12 and 13, is not flagged.
    EXPECT_EQ(sRowEnds, "00000100000100");
    EXPECT_EQ(rows.GetItem(5)->m_rc.top, 2);
    EXPECT_EQ(rows.GetItem(6)->m_rc.top, 22);
    EXPECT_EQ(rows.GetItem(6)->m_rc.left, 0);
    EXPECT_EQ(rows.GetItem(13)->m_rc.top, 42);
    // In rows there is nothing to scroll, and the items area holds the three 20-pixel rows.
    EXPECT_EQ(rows.GetScrollMax(), 0);
    EXPECT_EQ(CRect(rows.GetItemsArea()).Height(), 60);
    EXPECT_EQ(rows.GetLastVisibleIndex(), 13);

    // a layout rectangle away from the origin carries the rows with it: they
    // stay inside the items area that is painted
    rows.MarkLayoutDirty();
    rows.RecalcLayout(RECT{0, 30, 300, 230});
    EXPECT_EQ(CRect(rows.GetItemsArea()).top, 30);
    EXPECT_EQ(rows.GetItem(0)->m_rc.top, 32);
    EXPECT_EQ(rows.GetItem(13)->m_rc.top, 72);
}

// Only Previous and Next show here, so the items area is 4..260 and each item spans 47 pixels from
// client x 4.
TEST(ExtTabCore, HitTests)
{
    TestStrip strip;
    LayOutScrollingStrip(strip);
    const RECT rcClient = {0, 0, 300, 200};
    const struct
    {
        POINT pt;
        int nExpected;
    } cases[] = {{{10, 100}, T::HitRest},     {{10, 10}, 0},           {{60, 10}, 1},        {{290, 10}, T::HitNext},
                 {{270, 10}, T::HitPrevious}, {{400, 10}, T::HitNone}, {{2, 10}, T::HitNone}};
    for (const auto& c : cases)
        EXPECT_EQ(strip.HitTest(rcClient, c.pt), c.nExpected) << c.pt.x << "," << c.pt.y;

    // scrolled to the end: item 0 lies before the items area and its old
    // place shows item 4
    strip.EnsureVisible(9);
    strip.RecalcLayout(rcClient);
    ASSERT_EQ(strip.GetScrollPosition(), strip.GetScrollMax());
    const int nShift = strip.GetItemsArea().left - strip.GetScrollPosition();
    EXPECT_EQ(strip.HitTest(rcClient, POINT{strip.GetItem(0)->m_rc.left + nShift + 5, 10}), T::HitNone);
    EXPECT_EQ(strip.HitTest(rcClient, POINT{strip.GetItem(9)->m_rc.left + nShift + 5, 10}), 9);
    EXPECT_EQ(strip.HitTest(rcClient, POINT{10, 10}), 4);

    // Without items, or beside the only item, a point in the strip answers the items area.
    TestStrip empty;
    empty.RecalcLayout(rcClient);
    EXPECT_EQ(empty.HitTest(rcClient, POINT{10, 10}), T::HitItemsArea);
    empty.InsertItem("a", SIZE{0, 0}, 0, -1, 0);
    empty.RecalcLayout(rcClient);
    EXPECT_EQ(empty.HitTest(rcClient, POINT{100, 10}), T::HitItemsArea);
}

// The test expects the item's far end minus 262, plus 6 of slack: item 5 ends at 282, so 282 - 262
// + 6 = 26. Item 9 would also give 214, which is the maximum.
TEST(ExtTabCore, EnsureVisibleScrollsTheItemInWithSlackUpToTheMaximum)
{
    // items area 4..260 (256 long), items 47 wide, maximum 470 - 256 = 214
    const struct
    {
        int nIndex;
        int nExpected;
    } cases[] = {
        {5, 282 - 262 + 6}, // cut at the far end
        {6, 329 - 262 + 6},
        {8, 423 - 262 + 6},
        {9, 214}, // the slack stops at the maximum
        {2, 0},   // already in view
    };
    for (const auto& c : cases)
    {
        TestStrip strip;
        LayOutScrollingStrip(strip);
        ASSERT_EQ(strip.GetScrollMax(), 214);
        EXPECT_TRUE(strip.EnsureVisible(c.nIndex));
        EXPECT_EQ(strip.GetScrollPosition(), c.nExpected) << c.nIndex;
        // Each case uses its own fresh strip, so every scroll starts from 0.
        strip.RecalcLayout(RECT{0, 0, 300, 200});
    }
    // back towards the start: item 1 at 47 with the strip at the end
    TestStrip strip;
    LayOutScrollingStrip(strip);
    strip.EnsureVisible(9);
    strip.RecalcLayout(RECT{0, 0, 300, 200});
    strip.EnsureVisible(1);
    EXPECT_EQ(strip.GetScrollPosition(), 47 - 6);
    // A hidden item, once laid out, and an index out of range both answer false.
    strip.ModifyItemStyle(3, 0, T::ItemHidden);
    strip.RecalcLayout(RECT{0, 0, 300, 200});
    EXPECT_FALSE(strip.EnsureVisible(3));
    EXPECT_FALSE(strip.EnsureVisible(99));
}

// A strip whose layout queries answer as told (-1: by the style) instead of
// by the style bits.
class QueryStrip : public TestStrip
{
public:
    // -1 defers to the style bits; 0 or 1 forces the answer either way.
    int m_nMultiRow = -1, m_nDualFont = -1, m_nScroll = -1;
    bool IsMultiRow() const override { return m_nMultiRow < 0 ? TestStrip::IsMultiRow() : m_nMultiRow != 0; }
    bool IsDualFontMeasure() const override
    {
        return m_nDualFont < 0 ? TestStrip::IsDualFontMeasure() : m_nDualFont != 0;
    }
    bool IsScrollAvailable() const override { return m_nScroll < 0 ? TestStrip::IsScrollAvailable() : m_nScroll != 0; }
};

TEST(ExtTabCore, TheLayoutAsksTheStripsQueries)
{
    // rows without the multi-row style, and none with it when the strip says no
    for (const int nMultiRow : {1, 0})
    {
        QueryStrip rows;
        rows.m_nMultiRow = nMultiRow;
        // The style is the opposite of the override, so only the override can explain the result.
        rows.ModifyTabWndStyle(0, nMultiRow != 0 ? 0u : DWORD(T::StyleMultiRow));
        AddItems(rows, 14, 40);
        rows.RecalcLayout(RECT{0, 0, 300, 200});
        EXPECT_EQ(rows.GetItem(13)->m_rc.top, nMultiRow != 0 ? 42 : 2) << nMultiRow;
        EXPECT_EQ(rows.GetScrollMax() > 0, nMultiRow == 0) << nMultiRow;
    }

    // both fonts measured: the unselected item as wide as its bold text
    for (const int nDualFont : {1, 0})
    {
        QueryStrip dual;
        dual.m_nDualFont = nDualFont;
        // The selected item 0 is bold: 8 characters * 6 + 7 = 55.
        dual.ModifyTabWndStyle(0, T::StyleBoldSelected | (nDualFont != 0 ? 0u : DWORD(T::StyleDualFont)));
        AddItems(dual, 2, 40);
        dual.SelectItem(0);
        dual.RecalcLayout(RECT{0, 0, 300, 200});
        EXPECT_EQ(dual.GetItem(0)->m_size.cx, 48 + 7);
        // With both fonts measured, the unselected item 1 is also sized by its bold text; without
        // them it stays 47.
        EXPECT_EQ(dual.GetItem(1)->m_size.cx, nDualFont != 0 ? 48 + 7 : 40 + 7) << nDualFont;
    }

    // without scrolling an item beyond the end is not scrolled to, and the
    // idle scroll buttons are hidden
    for (const int nScroll : {0, 1})
    {
        QueryStrip strip;
        strip.m_nScroll = nScroll;
        strip.ModifyTabWndStyle(0, T::StyleHideIdleScroll);
        AddItems(strip, 10, 40);
        strip.RecalcLayout(RECT{0, 0, 300, 200});
        ASSERT_GT(strip.GetScrollMax(), 0);
        EXPECT_TRUE(strip.EnsureVisible(9));
        EXPECT_EQ(strip.GetScrollPosition() > 0, nScroll != 0) << nScroll;
        strip.RecalcLayout(RECT{0, 0, 300, 200});
        EXPECT_EQ(CRect(strip.GetPartButtonRect(T::PartNext)).IsRectEmpty(), nScroll == 0) << nScroll;
    }
}

} // namespace

// A fit strip with twenty 47-pixel items still overflows 300 and scrolls, so the position is
// nonzero.
TEST(ExtTabCore, ChangingTheOrientationKeepsTheScrollPosition)
{
    // a fit strip whose measured items overflow still scrolls
    TestStrip strip;
    strip.ModifyTabWndStyle(0, T::StyleFit);
    AddItems(strip, 20, 40);
    strip.RecalcLayout(RECT{0, 0, 300, 200});
    ASSERT_TRUE(strip.IsScrollAvailable());
    strip.EnsureVisible(19);
    const int nPos = strip.GetScrollPosition();
    ASSERT_GT(nPos, 0);
    // SetOrientation answers the old orientation, keeps the position and marks the layout dirty.
    // The bottom strip has the same extent, so the new layout keeps the position too.
    EXPECT_EQ(strip.SetOrientation(T::OrientationBottom), T::OrientationTop);
    EXPECT_EQ(strip.GetOrientation(), T::OrientationBottom);
    EXPECT_EQ(strip.GetScrollPosition(), nPos);
    EXPECT_TRUE(strip.IsLayoutDirty());
    strip.RecalcLayout(RECT{0, 0, 300, 200});
    EXPECT_EQ(strip.GetScrollPosition(), nPos);
    // the style word still resets it
    strip.ModifyTabWndStyle(0, T::StyleFit);
    EXPECT_EQ(strip.GetScrollPosition(), 0);
}
