// Tab items, the tab strip's margins and the caption buttons of control
// bars, probed at computed pixels.
#include "uitoolkit/docking/ExtControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/FakeTabWnd.h"
#include "tests/support/ToolkitPaintWindow.h"
#include "tests/support/toolkit/ExtTestThemes.h"
#include "uitoolkit/core/ExtBitmapRoutines.h"
#include "uitoolkit/paint/ExtCmdIcon.h"

#include <gtest/gtest.h>

namespace paint_manager_tab_parts_test
{

const COLORREF kBack = RGB(1, 2, 3);
const COLORREF kIconColor = RGB(200, 30, 40);
const COLORREF kNone = static_cast<COLORREF>(-1);

// A 16 x 16 icon of one colour.
void MakeSolidIcon(CExtCmdIcon& icon)
{
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = CExtPaintManager::CreateDibSection32(16, 16, &pBits);
    for (int i = 0; i < 16 * 16; ++i)
        pBits[i] = CExtBitmapRoutines::ColorRefToPixel(kIconColor);
    icon.AssignFromHBITMAP(hBitmap, RGB(255, 0, 255));
}

struct Canvas
{
    kxgui::DibCanvas canvas{80, 60, kBack};
    CDC dc;
    Canvas() { dc.Attach(canvas.Dc()); }
    ~Canvas() { dc.Detach(); }
};

class TabParts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ExtTestHooks() = ExtPaintTestHooks();
        ExtTestHooks().nScreenBitsPerPixel = 32;
    }
    void TearDown() override
    {
        ExtTestHooks() = ExtPaintTestHooks();
        g_PaintManager.InstallPaintManager(nullptr);
    }
    CExtPaintManager* Install(CExtPaintManager* pTheme)
    {
        EXPECT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
        return pTheme;
    }
    static void Tab(CExtPaintManager* pm, CDC& dc, const CRect& rc, bool bTop, bool bSelected, bool bGrouped,
                    CExtTabWnd* pTabWnd, LONG nIndex)
    {
        pm->PaintTabItem(dc, CRect(), bTop, true, bSelected, false, bGrouped, false, false, rc, CSize(0, 0), 0, nullptr,
                         CString(), nullptr, pTabWnd, nIndex, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                         static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1));
    }
};

// The tab rectangle (10, 10, 40, 30) covers pixels 10..39 across and 10..29 down, and each case
// gets a fresh canvas so no drawing carries over between them.
TEST_F(TabParts, ClassicGroupedSelectedAndSeparated)
{
    CExtPaintManager* pm = Install(new CExtPaintManager);
    const CRect rc(10, 10, 40, 30);
    const COLORREF c16 = pm->GetColor(COLOR_3DSHADOW), c15 = pm->GetColor(COLOR_3DFACE);
    {
        // grouped: 2 more pixels across the strip, 1 more at the trailing end
        Canvas c;
        Tab(pm, c.dc, rc, true, false, true, nullptr, 0);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        EXPECT_EQ(px.At(10, 8), c16);
        // Grouped, the outline runs from row 8 to row 31 and out to column 40. That is two rows
        // added above and below, and one column added at the trailing end. Rows 7 and 32 and
        // column 41 stay background.
        EXPECT_EQ(px.At(40, 31), c16);
        EXPECT_EQ(px.At(20, 20), c15);
        EXPECT_EQ(px.At(41, 20), kBack);
        EXPECT_EQ(px.At(20, 32), kBack);
        EXPECT_EQ(px.At(20, 7), kBack);
    }
    {
        // an unselected tab is a separator only
        Canvas c;
        Tab(pm, c.dc, rc, true, false, false, nullptr, 0);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // The separator is the column x = 39, rows 12..27, which is 16 pixels. Every other pixel
        // of the 80 x 60 canvas must stay untouched.
        EXPECT_EQ(px.CountColor(pm->GetColor(COLOR_3DLIGHT), CRect(39, 12, 40, 28)), 16);
        EXPECT_EQ(px.CountColor(kBack, CRect(0, 0, 80, 60)), 80 * 60 - 16);
    }
    {
        // the selected top tab: outlined, filled, grown to the left and down
        Canvas c;
        Tab(pm, c.dc, rc, true, true, false, nullptr, 0);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        EXPECT_EQ(px.At(9, 20), pm->GetColor(COLOR_3DHILIGHT));
        EXPECT_EQ(px.At(20, 10), pm->GetColor(COLOR_3DHILIGHT));
        EXPECT_EQ(px.At(39, 20), pm->GetColor(COLOR_3DDKSHADOW));
        EXPECT_EQ(px.At(20, 30), c15);
        // the left edge runs the grown height and no further
        EXPECT_EQ(px.CountColor(pm->GetColor(COLOR_3DHILIGHT), CRect(9, 10, 10, 31)), 21);
        EXPECT_EQ(px.CountColor(kBack, CRect(0, 0, 80, 60)), 80 * 60 - 31 * 21);
    }
}

// Both tabs share one tab window and differ by their index, 0 and 1, so index 1 is the strip's
// last tab.
TEST_F(TabParts, Studio2005TopTabsAndLastSeparator)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerStudio2005);
    kxtest::FakeTabWnd tabs(0, 2, 0);
    const COLORREF c16 = pm->GetColor(COLOR_3DSHADOW, pm, 0);
    Canvas c;
    // The first tab's outline reaches column 40 and the second tab draws nothing, so every pixel
    // from column 41 to the right edge stays background: 39 columns of 60 rows.
    Tab(pm, c.dc, CRect(10, 10, 40, 30), true, true, false, &tabs, 0);
    Tab(pm, c.dc, CRect(40, 10, 70, 30), true, false, false, &tabs, 1);
    const kxgui::PixelBuffer px = c.canvas.Pixels();
    EXPECT_EQ(px.At(10, 10), kBack); // the cut corner
    EXPECT_EQ(px.At(11, 11), c16);
    EXPECT_EQ(px.At(10, 20), c16);
    EXPECT_EQ(px.At(20, 10), c16);
    EXPECT_EQ(px.At(39, 11), c16);
    EXPECT_EQ(px.At(40, 20), c16);
    EXPECT_EQ(px.At(20, 20), RGB(252, 252, 254));
    EXPECT_EQ(px.At(20, 30), RGB(252, 252, 254)); // open towards the content
    // the last tab has no separator and no fill
    EXPECT_EQ(px.CountColor(kBack, CRect(41, 0, 80, 60)), 39 * 60);

    // grouped: every tab outlined in the bottom shape, none filled
    Canvas g;
    // Grouped tabs take the bottom shape: the corner at (10, 10) is drawn and the edge runs along
    // row 29. The inside is not filled, so (20, 20) keeps the background.
    Tab(pm, g.dc, CRect(10, 10, 40, 30), true, false, true, &tabs, 1);
    const kxgui::PixelBuffer gx = g.canvas.Pixels();
    EXPECT_EQ(gx.At(10, 10), c16);
    EXPECT_EQ(gx.At(20, 29), c16);
    EXPECT_EQ(gx.At(20, 20), kBack);
}

// The icon's rectangle is kept one pixel inside the content and reaches to
// one pixel short of its far sides; drawn with the text, the icon lands one
// pixel left of and above that rectangle's corner.
TEST_F(TabParts, IconSitsOnePixelInsideTheContent)
{
    CExtCmdIcon icon;
    MakeSolidIcon(icon);
    // Each case pairs a test theme index with the pixel where a 16 x 16 icon must start for a tab
    // at (10, 10, 70, 30).
    const struct
    {
        int nTheme;
        CPoint ptIcon; // top-left pixel of the icon of a tab at (10, 10, 70, 30)
    } cases[] = {
        {0, CPoint(12, 12)}, // content (12, 12, 68, 28)
        {1, CPoint(13, 13)}, // the XP icon stands one pixel off for its hover shadow
        {3, CPoint(13, 12)}, // content (13, 12, 68, 28)
    };
    for (const auto& t : cases)
    {
        CExtPaintManager* pm = Install(NewExtTestTheme(t.nTheme));
        kxtest::FakeTabWnd tabs(0, 2, 1);
        Canvas c;
        pm->PaintTabItem(c.dc, CRect(), true, true, false, false, false, false, false, CRect(10, 10, 70, 30),
                         CSize(20, 13), 13, &pm->FontNormal, "Tab", &icon, &tabs, 0, kNone, kNone, kNone, kNone, kNone);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        const CRect rcIcon(t.ptIcon, CSize(16, 16));
        // Both counts must be exactly 256. The first check puts the whole icon in its expected
        // square, and the second shows no icon pixel landed anywhere else.
        EXPECT_EQ(px.CountColor(kIconColor, rcIcon), 256) << ExtTestThemeName(t.nTheme);
        EXPECT_EQ(px.CountColor(kIconColor, CRect(0, 0, 80, 60)), 256) << ExtTestThemeName(t.nTheme);
    }
}

// In a vertical strip the text starts 3 pixels below the icon, and also 3
// pixels below the content's top when there is no icon: the top-down text
// of a tab without an icon starts 3 + 4 rows into the content.
TEST_F(TabParts, VerticalTextWithoutAnIconKeepsTheGapBelowTheContentTop)
{
    // The text colour goes into the first colour argument of PaintTabItem, and the remaining
    // colour arguments get kNone.
    const COLORREF kText = RGB(250, 0, 0);
    const struct
    {
        int nTheme;
        // The content top is the first row of content inside the tab. Text without an icon must
        // start 3 + 4 rows below it.
        int nContentTop; // of a tab at (10, 10, 31, 70)
    } cases[] = {
        {0, 12}, // the item deflated by 2
        {3, 13}, // the left shape's bounds less 3 at the top of a vertical strip
    };
    for (const auto& t : cases)
    {
        CExtPaintManager* pm = Install(NewExtTestTheme(t.nTheme));
        kxtest::FakeTabWnd tabs(0, 2, 1);
        Canvas c;
        const CRect rcItem(10, 10, 31, 70);
        pm->PaintTabItem(c.dc, CRect(), true, false, false, false, false, false, false, rcItem, CSize(12, 13), 13,
                         &pm->FontNormalVert, "W", nullptr, &tabs, 0, kText, kNone, kNone, kNone, kNone);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        EXPECT_FALSE(
            kxgui::SaveArtifact(px, std::string("tab-vertical-text-") + ExtTestThemeName(t.nTheme) + ".png").empty());
        const int nBody = rcItem.Width() * (rcItem.Height() - 4);
        // For theme 0, the content top is 12, so rows 0..18 across the tab's 21 columns (19 rows)
        // must hold only background.
        const CRect rcAbove(rcItem.left, 0, rcItem.right, t.nContentTop + 7);
        EXPECT_EQ(px.CountColor(kBack, rcAbove), rcAbove.Width() * rcAbove.Height()) << ExtTestThemeName(t.nTheme);
        // This requires at least one drawn pixel above the tab's bottom 4 rows, which shows the
        // text was actually rendered and did not just fall below the checked band. nBody is the
        // pixel count of that area: 21 * 56.
        EXPECT_LT(px.CountColor(kBack, CRect(rcItem.left, rcItem.top, rcItem.right, rcItem.bottom - 4)), nBody)
            << "the text is drawn, " << ExtTestThemeName(t.nTheme);
    }
}

// Tab strips of every side with icons, texts and lone icons, one picture
// per theme.
class TabGallery : public ::testing::TestWithParam<int>
{
protected:
    void TearDown() override { g_PaintManager.InstallPaintManager(nullptr); }
};

TEST_P(TabGallery, Screenshot)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(GetParam())));
    CExtPaintManager& pm = *g_PaintManager.operator->();
    CExtCmdIcon icon;
    MakeSolidIcon(icon);
    // These two tab windows differ only in their first argument; the second one feeds the grouped
    // strips.
    kxtest::FakeTabWnd tabs(0, 3, 1), grouped(0x80, 3, 1);
    const TCHAR* texts[3] = {_T("Output"), _T(""), _T("Tasks")};
    // nSide selects the strip's side: 0 and 1 are horizontal, 2 and 3 vertical, and 0 and 2 count
    // as top or left.
    auto strip = [&](CDC& dc, const CRect& rcStrip, int nSide, bool bGrouped)
    {
        kxtest::FakeTabWnd& wnd = bGrouped ? grouped : tabs;
        const bool bHorz = nSide < 2, bTopOrLeft = nSide == 0 || nSide == 2;
        CRect rcNear(rcStrip);
        // rcNear is a 4-pixel band on the side of the strip that faces the content. For side 0, on
        // a 28-pixel strip, that band is rows 24..27 inside the strip. Tabs there start 3 rows in
        // and are 21 thick, so they end exactly where the band begins.
        switch (nSide)
        {
        case 0: rcNear.top = rcNear.bottom - 4; break;
        case 1: rcNear.bottom = rcNear.top + 4; break;
        case 2: rcNear.left = rcNear.right - 4; break;
        default: rcNear.right = rcNear.left + 4; break;
        }
        pm.PaintTabClientArea(dc, rcStrip, rcStrip, rcNear, static_cast<DWORD>(nSide), bGrouped, &wnd, 0);
        for (int i = 0; i < 3; ++i)
        {
            // The three tabs sit end to end without gaps. The first spans 4..80, the second
            // 80..108, and the third 108..184, which stays inside the strip's 192-pixel length.
            const int nLength = i == 1 ? 28 : 76;
            const int nStart = (i == 0 ? 0 : i == 1 ? 76 : 104) + 4;
            CRect rcItem;
            if (bHorz)
            {
                // Tabs on the top or left side start 3 pixels into the strip, and tabs on the
                // bottom or right start 4 pixels in. In both cases the near band is left clear.
                const int nTop = nSide == 0 ? rcStrip.top + 3 : rcStrip.top + 4;
                rcItem.SetRect(rcStrip.left + nStart, nTop, rcStrip.left + nStart + nLength, nTop + 21);
            }
            else
            {
                const int nLeft = nSide == 2 ? rcStrip.left + 3 : rcStrip.left + 4;
                rcItem.SetRect(nLeft, rcStrip.top + nStart, nLeft + 21, rcStrip.top + nStart + nLength);
            }
            CFont& font = bHorz ? pm.FontNormal : pm.FontNormalVert;
            // The middle tab (i == 1) is the selected one and has empty text, so it shows a lone
            // icon; the same condition also fills a later flag.
            pm.PaintTabItem(dc, rcStrip, bTopOrLeft, bHorz, i == 1, false, bGrouped, i == 1, false, rcItem,
                            CSize(40, 13), 13, &font, texts[i], &icon, &wnd, i, kNone, kNone, kNone, kNone, kNone);
        }
    };
    // The window is 420 x 260 with a white background. It paints eight strips: the four horizontal
    // strips on the left, plain then grouped, and the four vertical strips on the right.
    kxtest::ToolkitPaintWindow wnd(420, 260, "tabs", RGB(255, 255, 255),
                                   [&](CDC& dc)
                                   {
                                       strip(dc, CRect(8, 8, 200, 36), 0, false);
                                       strip(dc, CRect(8, 48, 200, 76), 1, false);
                                       strip(dc, CRect(8, 88, 200, 116), 0, true);
                                       strip(dc, CRect(8, 128, 200, 156), 1, true);
                                       strip(dc, CRect(220, 8, 248, 200), 2, false);
                                       strip(dc, CRect(260, 8, 288, 200), 3, false);
                                       strip(dc, CRect(300, 8, 328, 200), 2, true);
                                       strip(dc, CRect(340, 8, 368, 200), 3, true);
                                   });
    ASSERT_NE(wnd.Hwnd(), nullptr);
    const kxgui::PixelBuffer shot = wnd.PaintAndCapture();
    ASSERT_FALSE(shot.IsEmpty());
    EXPECT_FALSE(kxgui::SaveArtifact(shot, std::string("tabs-") + ExtTestThemeName(GetParam()) + ".png").empty());
    // every tab shows its icon whole: 24 tabs of 256 pixels
    EXPECT_EQ(shot.CountColor(kIconColor, CRect(0, 0, 420, 260)), 24 * 256);
}

// This runs the gallery once for each test theme index, from 0 up to kExtTestThemeCount - 1.
INSTANTIATE_TEST_SUITE_P(Themes, TabGallery, ::testing::Range(0, kExtTestThemeCount));

TEST_F(TabParts, MarginMetrics)
{
    kxtest::FakeTabWnd plain(0, 1, 0), grouped(0x80, 1, 0);
    struct
    {
        CExtPaintManager* pm;
        CExtTabWnd* pTabs;
        // These are the three values GetTabMarginMetrics writes through its output pointers, in
        // argument order.
        int m1, m2, m3;
    } cases[] = {
        {new CExtPaintManager, &plain, 4, 2, 2},
        {new CExtPaintManagerOffice2003, &grouped, 4, 2, -1},
        {new CExtPaintManagerStudio2005, &plain, 0, 2, 2},
        {new CExtPaintManagerStudio2005, &grouped, 3, 2, 2},
    };
    for (const auto& t : cases)
    {
        Install(t.pm);
        int m1 = -1, m2 = -1, m3 = -1;
        // The outputs start at -1 so that any value the method fails to set stays visible in the
        // comparison.
        t.pm->GetTabMarginMetrics(t.pTabs, &m1, &m2, &m3);
        EXPECT_EQ(m1, t.m1);
        EXPECT_EQ(m2, t.m2);
        EXPECT_EQ(m3, t.m3);
    }
}

TEST_F(TabParts, ClassicCaptionButtonFace)
{
    CExtPaintManager* pm = Install(new CExtPaintManager);
    const COLORREF clrHilight = pm->GetColor(COLOR_3DHILIGHT), clrShadow = pm->GetColor(COLOR_3DSHADOW);
    for (bool bFloating : {false, true})
    {
        Canvas c;
        // The button rectangle is 15 x 15, and only the last constructor argument changes between
        // the docked and floating cases.
        CExtPaintManager::BarNcButtonParams p(nullptr, CRect(10, 10, 25, 25), 1, false, false, true, true, true,
                                              bFloating);
        pm->PaintBarNcButton(c.dc, p);
        // Painting fills GlyphIndex in the parameters, and it comes out as 21 whether or not the
        // bar floats.
        EXPECT_EQ(p.GlyphIndex, 21);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // 17 x 17 (15 x 15 floating) from one pixel further left and up
        const CRect face = bFloating ? CRect(10, 10, 25, 25) : CRect(9, 9, 26, 26);
        // The top-left corner of the face gets the highlight colour and the bottom-right corner
        // the shadow colour. The pixel just outside each corner must stay background, which fixes
        // the face's exact size.
        EXPECT_EQ(px.At(face.left, face.top), clrHilight) << bFloating;
        EXPECT_EQ(px.At(face.right - 1, face.bottom - 1), clrShadow) << bFloating;
        EXPECT_EQ(px.At(face.left - 1, face.top - 1), kBack) << bFloating;
        EXPECT_EQ(px.At(face.right, face.bottom), kBack) << bFloating;
    }
}

TEST_F(TabParts, XpCaptionButtonFilledOnlyWhenHotOrPushed)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerXP);
    // nFace is the paint-manager colour index expected at the button's top-left pixel, with -1
    // meaning the button stays unfilled.
    struct
    {
        bool bHover, bPushed, bEnabled;
        int nFace;
    } cases[] = {
        {false, false, true, -1},
        {true, false, false, -1},
        {true, false, true, CExtPaintManager::TC_FACE_ACTIVE},
        {false, true, false, CExtPaintManager::TC_XP_PRESSED_FACE},
    };
    for (const auto& t : cases)
    {
        Canvas c;
        CExtPaintManager::BarNcButtonParams p(nullptr, CRect(10, 10, 24, 24), 1, t.bHover, t.bPushed, t.bEnabled, true,
                                              false, false);
        pm->PaintBarNcButton(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        EXPECT_EQ(px.At(10, 10), t.nFace < 0 ? kBack : pm->GetColor(t.nFace)) << t.bHover << t.bPushed;
        // Whenever the face is filled, the pixel one step up and left of the rectangle carries the
        // hot border colour. The border is therefore drawn one pixel outside the given rectangle.
        EXPECT_EQ(px.At(9, 9), t.nFace < 0 ? kBack : pm->GetColor(CExtPaintManager::TC_XP_HOT_BORDER))
            << t.bHover << t.bPushed;
    }
}

} // namespace
