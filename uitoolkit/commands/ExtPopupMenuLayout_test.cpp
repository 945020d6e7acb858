// The content size of a menu laid out as a palette of tool buttons, the
// automatic wrapping of its rows, and the scroll range with and without the
// shadow.
#include "framework/win/WinThread.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace popup_menu_layout_test
{

using MENUITEMDATA = CExtPopupMenuWnd::MENUITEMDATA;

class PopupMenuLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_PaintManager.InstallPaintManager(nullptr);
        ASSERT_TRUE(m_menu.CreatePopupMenu(nullptr));
    }
    void TearDown() override
    {
        m_menu.ItemRemove(-1);
        g_bMenuShadows = true;
    }
    // nCount own items of one text, appended to a palette.
    void FillPalette(int nCount, LPCTSTR lpszText = "Cell")
    {
        m_menu.TrackFlagsSet(CExtPopupMenuWnd::TRACK_PALETTE);
        for (int i = 0; i < nCount; ++i)
            ASSERT_TRUE(m_menu.ItemInsertCommand(1000 + i, -1, lpszText));
    }
    std::vector<int> Wraps() const
    {
        std::vector<int> v;
        for (int i = 0; i < m_menu.ItemGetCount(); ++i)
            if (m_menu.ItemIsWrap(i))
                v.push_back(i);
        return v;
    }

    CWinApp m_app{"Kestrelux"};
    CExtPopupMenuWnd m_menu;
};

TEST_F(PopupMenuLayoutTest, PaletteItemsBecomeToolButtonsInRowsThatEndAtTheirWraps)
{
    FillPalette(9);
    ASSERT_TRUE(m_menu.ItemInsertCommand(2000, -1, ""));
    for (int i = 0; i < m_menu.ItemGetCount(); ++i)
    {
        const MENUITEMDATA& mi = m_menu.GetItemAt(i);
        EXPECT_TRUE(mi.IsToolButton()) << i;
        EXPECT_TRUE(mi.IsDisplayed()) << i;
        EXPECT_EQ(mi.m_nItemIndex, i);
        EXPECT_EQ((mi.m_nThirdFlags & MENUITEMDATA::THIRD_NO_TEXT) != 0, i == 9) << i;
    }
    const int w = m_menu.GetItemAt(0).m_nWidth, h = m_menu.GetItemAt(0).m_nHeight;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    for (int i = 1; i < 9; ++i)
        ASSERT_EQ(m_menu.GetItemAt(i).m_nWidth, w) << i;
    ASSERT_LE(m_menu.GetItemAt(9).m_nWidth, w);
    ASSERT_LE(m_menu.GetItemAt(9).m_nHeight, h);
    const int b = m_menu.GetMenuBorderSize();

    // one row of ten, then rows of 4, 4 and 2
    EXPECT_EQ(m_menu.m_nContentWidth, 9 * (w + 2) + m_menu.GetItemAt(9).m_nWidth + 2 + 2 * b + 3);
    EXPECT_EQ(m_menu.m_nContentHeight, h + 3);
    m_menu.ItemSetWrap(3);
    m_menu.ItemSetWrap(7);
    m_menu.SyncItems();
    EXPECT_EQ(m_menu.m_nContentWidth, 4 * (w + 2) + 2 * b + 3);
    EXPECT_EQ(m_menu.m_nContentHeight, 3 * h + 3);
    EXPECT_EQ(m_menu.GetMenuState() & CExtPopupMenuWnd::MENU_COLLAPSED, 0);
}

// A palette whose every item stands on a row of its own.
class COneItemPerRowMenu : public CExtPopupMenuWnd
{
public:
    bool ItemEndsPaletteRow(int) const override { return IsPaletteMode(); }
};

TEST_F(PopupMenuLayoutTest, PaletteRowsEndWhereTheMenuClassSays)
{
    COneItemPerRowMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu(nullptr));
    menu.TrackFlagsSet(CExtPopupMenuWnd::TRACK_PALETTE);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(menu.ItemInsertCommand(1000 + i, -1, "Cell"));
    const int h = menu.GetItemAt(0).m_nHeight;
    ASSERT_GT(h, 0);
    EXPECT_EQ(menu.m_nContentHeight, 3 * h + 3);
    CRect rc0, rc1, rc2;
    menu.ItemGetRect(0, rc0);
    menu.ItemGetRect(1, rc1);
    menu.ItemGetRect(2, rc2);
    EXPECT_EQ(rc1.left, rc0.left);
    EXPECT_EQ(rc1.top, rc0.top + h);
    EXPECT_EQ(rc2.left, rc0.left);
    EXPECT_EQ(rc2.top, rc0.top + 2 * h);
    menu.ItemRemove(-1);
}

TEST_F(PopupMenuLayoutTest, AnEmptyPaletteStillHasItsMinimumSize)
{
    m_menu.TrackFlagsSet(CExtPopupMenuWnd::TRACK_PALETTE);
    m_menu.SyncItems();
    EXPECT_EQ(m_menu.m_nContentWidth, 20);
    EXPECT_EQ(m_menu.m_nContentHeight, 10);
}

TEST_F(PopupMenuLayoutTest, AutomaticWrapsBreakRowsAtAQuarterOfTheTotalWidth)
{
    struct Case
    {
        const char* name;
        int nItems;
        int nSeparator; // index of a separator among the items, or -1
        int nWidth;     // each item's width; a row takes width + 6
        int nFirst, nLast;
        std::vector<int> wraps;
    };
    const Case cases[] = {
        // 400 in all: the target is 150 (a quarter, 100, is too little);
        // the item that finds the row full ends the row before it
        {"ten of 40", 10, -1, 34, 0, -1, {3, 7}},
        // 1000 in all: the target is a quarter, 250
        {"ten of 100", 10, -1, 94, 0, -1, {2, 5, 8}},
        // a separator starts the count again
        {"separator", 10, 4, 34, 0, -1, {8}},
        // below 150 in all: no wraps at all
        {"narrow", 3, -1, 34, 0, -1, {}},
        // only the range is counted and changed
        {"range", 10, -1, 34, 2, 7, {0, 5, 9}},
        // a first index not below the last changes nothing
        {"empty range", 10, -1, 34, 5, 5, {0, 9}},
    };
    for (const Case& c : cases)
    {
        m_menu.ItemRemove(-1);
        FillPalette(c.nItems);
        if (c.nSeparator >= 0)
        {
            ASSERT_TRUE(m_menu.ItemRemove(c.nSeparator));
            ASSERT_TRUE(m_menu.ItemInsert(0, c.nSeparator));
        }
        for (int i = 0; i < m_menu.ItemGetCount(); ++i)
        {
            m_menu.GetItemAt(i).m_nWidth = c.nWidth;
            // wraps left from before go only where the call reaches
            m_menu.ItemSetWrap(i, i == 0 || i == c.nItems - 1);
        }
        m_menu.WrapPaletteItems(true, c.nFirst, c.nLast);
        EXPECT_EQ(Wraps(), c.wraps) << c.name;
    }
}

TEST_F(PopupMenuLayoutTest, WrapsClearedWithoutAutoAndLeftAloneOutsideAPalette)
{
    FillPalette(6);
    for (int i = 0; i < 6; ++i)
        m_menu.ItemSetWrap(i);
    m_menu.WrapPaletteItems(false, 1, 3);
    EXPECT_EQ(Wraps(), (std::vector<int>{0, 4, 5}));

    m_menu.TrackFlagsSet(0);
    m_menu.WrapPaletteItems(false);
    EXPECT_EQ(Wraps(), (std::vector<int>{0, 4, 5}));
}

TEST_F(PopupMenuLayoutTest, TheScrollRangeCountsTheShadowOnlyWhenShadowsAreOn)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(m_menu.ItemInsertCommand(1000 + i, -1, "Line"));
    const int nShadow = m_menu.GetShadowSize();
    EXPECT_EQ(nShadow, 4);
    const int nWith = m_menu.GetScrollPosMin();

    g_bMenuShadows = false;
    EXPECT_EQ(m_menu.GetShadowSize(), 0);
    EXPECT_EQ(m_menu.GetScrollPosMin(), nWith + nShadow);

    g_bMenuShadows = true;
    m_menu.TrackFlagsSet(CExtPopupMenuWnd::TRACK_NO_SHADOW);
    EXPECT_EQ(m_menu.GetShadowSize(), 0);
    EXPECT_EQ(m_menu.GetScrollPosMin(), nWith + nShadow);
}

} // namespace popup_menu_layout_test
