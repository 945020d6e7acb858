// One screenshot per theme of the bar chrome: a docked pane's frame with
// active and inactive titles, a gripper and caption buttons, a floating
// frame, tab strips at the top and bottom, grouped and not, and the finish
// under a tracked bar button.
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/FakeTabWnd.h"
#include "tests/support/ToolkitPaintWindow.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <string>

namespace paint_manager_bar_chrome_gallery_test
{

// The final checks count pixels of this white background inside the caption band and the first tab
// strip.
const COLORREF kBack = RGB(255, 255, 255);
// A COLORREF with every bit set, passed in each of the five trailing colour arguments of
// PaintTabItem.
const COLORREF kNone = static_cast<COLORREF>(-1);

// Holds the bar, tool bar, button and tab windows that the painters take as context, and draws
// each piece at a fixed place in the 520 by 240 window. Paint is the single entry point, called
// from the window's paint callback.
struct Chrome
{
    CExtControlBar pane;
    CExtToolControlBar toolBar;
    CExtBarButton button{&toolBar};
    // The two fake tab windows differ only in their first constructor argument; Strip uses
    // groupedTabs when bGrouped is set.
    kxtest::FakeTabWnd tabs{0, 3, 1};
    kxtest::FakeTabWnd groupedTabs{0x80, 3, 1};

    void Pane(CDC& dc, CExtPaintManager& pm, int x, int y, bool bActive)
    {
        // The frame is 200 by 90, with the client area starting 22 pixels down, below the 18-pixel
        // caption band at y + 2.
        const CRect rcWindow(x, y, x + 200, y + 90), rcClient(x + 4, y + 22, x + 196, y + 86);
        CExtPaintManager::BarFrameParams frame(&pane, rcWindow, rcClient, false, false, false);
        // SaveDC and RestoreDC keep any DC state changed by PaintBarFrame from reaching the
        // caption and button painting.
        const int nSaved = dc.SaveDC();
        pm.PaintBarFrame(dc, frame);
        dc.RestoreDC(nSaved);
        // The client area is refilled after the frame, which covers anything the frame drew inside
        // it.
        dc.FillSolidRect(&rcClient, kBack);
        const CRect rcCaption(x + 2, y + 2, x + 198, y + 20);
        CExtPaintManager::BarCaptionParams caption(&pane, rcCaption, CRect(x + 4, y + 2, x + 160, y + 20), bActive,
                                                   false, false, true, _T("Properties"), false);
        pm.PaintBarCaption(dc, caption);
        for (int i = 0; i < 2; ++i)
        {
            // The buttons are 15 pixels wide and placed 18 apart, the first (i == 0) at the right;
            // only that one can take the active pane's flag.
            CExtPaintManager::BarNcButtonParams button(
                nullptr, CRect(x + 178 - i * 18, y + 4, x + 193 - i * 18, y + 19), i == 0 ? 1 : 45, i == 0 && bActive,
                false, true, true, bActive, false);
            pm.PaintBarNcButton(dc, button);
        }
    }

    void Gripper(CDC& dc, CExtPaintManager& pm, int x, int y)
    {
        // The horizontal gripper is a 200 by 12 band. The side gripper, 12 wide and 72 tall,
        // starts 60 pixels above y, so at y = 214 it spans 154 to 226 within the window.
        CExtPaintManager::BarCaptionParams horz(&pane, CRect(x, y, x + 200, y + 12), CRect(x, y, x + 200, y + 12),
                                                false, false, false, false, nullptr, false);
        pm.PaintBarCaption(dc, horz);
        CExtPaintManager::BarCaptionParams side(&pane, CRect(x + 210, y - 60, x + 222, y + 12),
                                                CRect(x + 210, y - 60, x + 222, y + 12), false, false, true, false,
                                                nullptr, false);
        pm.PaintBarCaption(dc, side);
    }

    void Floating(CDC& dc, CExtPaintManager& pm, int x, int y)
    {
        // The client area is inset by 3 pixels, and the caption spans y + 3 to y + 20; the frame
        // has no bar and the floating flag is set.
        const CRect rcWindow(x, y, x + 200, y + 90), rcClient(x + 3, y + 21, x + 197, y + 87);
        CExtPaintManager::BarFrameParams frame(nullptr, rcWindow, rcClient, true, false, false);
        const int nSaved = dc.SaveDC();
        pm.PaintBarFrame(dc, frame);
        dc.RestoreDC(nSaved);
        dc.FillSolidRect(&rcClient, kBack);
        CExtPaintManager::BarCaptionParams caption(nullptr, CRect(x + 3, y + 3, x + 197, y + 20),
                                                   CRect(x + 5, y + 3, x + 170, y + 20), true, true, false, true,
                                                   _T("Floating pane"), false);
        pm.PaintBarCaption(dc, caption);
        CExtPaintManager::BarNcButtonParams button(nullptr, CRect(x + 179, y + 4, x + 194, y + 19), 1, true, false,
                                                   true, true, true, true);
        pm.PaintBarNcButton(dc, button);
    }

    void Strip(CDC& dc, CExtPaintManager& pm, int x, int y, bool bTop, bool bGrouped)
    {
        kxtest::FakeTabWnd& wnd = bGrouped ? groupedTabs : tabs;
        const CRect rcClient(x, y, x + 260, y + 26);
        // The near band is the 4-pixel strip on the side facing the content: the bottom of a top
        // strip, the top of a bottom strip.
        const CRect rcNear = bTop ? CRect(x, y + 22, x + 260, y + 26) : CRect(x, y, x + 260, y + 4);
        pm.PaintTabClientArea(dc, rcClient, rcClient, rcNear, bTop ? 0 : 1, bGrouped, &wnd, 0);
        const TCHAR* texts[3] = {_T("Output"), _T("Find"), _T("Tasks")};
        for (int i = 0; i < 3; ++i)
        {
            // Tabs are 19 tall, starting 3 pixels down in a top strip and 4 in a bottom one; each
            // is 66 wide on a 70-pixel pitch, and the middle one (i == 1) is passed as selected.
            const int nTop = bTop ? y + 3 : y + 4;
            const CRect rcItem(x + 4 + i * 70, nTop, x + 70 + i * 70, nTop + 19);
            pm.PaintTabItem(dc, rcClient, bTop, true, i == 1, false, bGrouped, false, false, rcItem, CSize(40, 13), 13,
                            &pm.FontNormal, texts[i], nullptr, &wnd, i, kNone, kNone, kNone, kNone, kNone);
        }
        // The two tab buttons are 16 wide and side by side at the strip's right end, from x + 226
        // to x + 259.
        pm.PaintTabButton(dc, CRect(x + 226, y + 5, x + 242, y + 21), -8, bTop, true, true, true, false, bGrouped, &wnd,
                          0);
        pm.PaintTabButton(dc, CRect(x + 243, y + 5, x + 259, y + 21), -7, bTop, true, true, false, true, bGrouped, &wnd,
                          0);
    }

    void Paint(CDC& dc)
    {
        // The painters work on whichever theme the test installed in g_PaintManager.
        CExtPaintManager& pm = *g_PaintManager.operator->();
        // The left column holds the two panes at y 8 and 106 and the grippers at 214. The right
        // column, from x = 250, holds the floating frame and then four strips 32 pixels apart.
        Pane(dc, pm, 8, 8, true);
        Pane(dc, pm, 8, 106, false);
        Gripper(dc, pm, 8, 214);
        Floating(dc, pm, 250, 8);
        Strip(dc, pm, 250, 110, true, false);
        Strip(dc, pm, 250, 142, false, false);
        Strip(dc, pm, 250, 174, true, true);
        Strip(dc, pm, 250, 206, false, true);
        // A left-aligned bar is the case the captions test expects Office 2003 to frame.
        toolBar.m_dwStyle = CBRS_ALIGN_LEFT;
        button.m_rc = CRect(470, 8, 500, 60);
        pm.PaintTrackedButtonBackground(dc, &button, 0);
    }
};

class BarChromeGallery : public ::testing::TestWithParam<int>
{
protected:
    // Uninstalling after each parameter keeps one theme from carrying into the next run.
    void TearDown() override { g_PaintManager.InstallPaintManager(nullptr); }
};

TEST_P(BarChromeGallery, Screenshot)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(GetParam())));
    Chrome chrome;
    // The window matches the 520 by 240 layout and paints it through Chrome::Paint.
    kxtest::ToolkitPaintWindow wnd(520, 240, "bar chrome", kBack, [&chrome](CDC& dc) { chrome.Paint(dc); });
    ASSERT_NE(wnd.Hwnd(), nullptr);
    const kxgui::PixelBuffer shot = wnd.PaintAndCapture();
    ASSERT_FALSE(shot.IsEmpty());
    // The theme name in the file name gives each parameter its own image; an empty result counts
    // as a failure to save.
    EXPECT_FALSE(kxgui::SaveArtifact(shot, std::string("bar-chrome-") + ExtTestThemeName(GetParam()) + ".png").empty());
    // the caption strips and the tab strips left the background
    EXPECT_LT(shot.CountColor(kBack, CRect(10, 10, 206, 20)), 196 * 10);
    EXPECT_LT(shot.CountColor(kBack, CRect(250, 110, 510, 136)), 260 * 26);
}

// One instance per theme index, from 0 to kExtTestThemeCount - 1.
INSTANTIATE_TEST_SUITE_P(Themes, BarChromeGallery, ::testing::Range(0, kExtTestThemeCount));

} // namespace
