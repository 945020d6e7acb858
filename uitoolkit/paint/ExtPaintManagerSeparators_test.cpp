// Separators in the classic, XP and Office 2003 forms.
#include "uitoolkit/bars/ExtStatusControlBar.h"
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/paint/ExtPaintManager.h"

#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace paint_manager_separators_test
{

// Canvas start colour; Painted counts every other pixel.
const COLORREF kBack = RGB(1, 2, 3);

struct Canvas
{
    // 30 x 30, room for all the rectangles below.
    kxgui::DibCanvas canvas{30, 30, kBack};
    CDC dc;
    // Detached before destruction so the CDC does not delete the canvas's DC.
    Canvas() { dc.Attach(canvas.Dc()); }
    ~Canvas() { dc.Detach(); }
};

class Separators : public ::testing::Test
{
protected:
    // Drops the installed manager so each test's InstallPaintManager starts anew.
    void TearDown() override { g_PaintManager.InstallPaintManager(nullptr); }
    // Pixels of the rectangle that are not the canvas's own colour.
    static int Painted(const kxgui::PixelBuffer& p, const RECT& rc)
    {
        // Area minus the background pixels: for the whole 30 x 30 canvas, 900 minus what is left
        // unpainted.
        return (rc.right - rc.left) * (rc.bottom - rc.top) - p.CountColor(kBack, rc);
    }
};

TEST_F(Separators, ClassicEtchedLineCentredEvenInAOnePixelRectangle)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    Canvas c;
    // A 1-pixel-wide rectangle at column 10 with bHorz set and a transparent background.
    g_PaintManager->PaintSeparator(c.dc, CRect(10, 0, 11, 20), true, true, nullptr, 0);
    const kxgui::PixelBuffer p = c.canvas.Pixels();
    EXPECT_EQ(p.At(9, 5), g_PaintManager->GetColor(CExtPaintManager::TC_SHADOW_NORMAL));
    EXPECT_EQ(p.At(10, 5), g_PaintManager->GetColor(CExtPaintManager::TC_HILIGHT_NORMAL));
    // Two columns (9 and 10) of 19 pixels each; the line stays centred on the rectangle by
    // reaching one column outside it.
    EXPECT_EQ(Painted(p, CRect(0, 0, 30, 30)), 2 * 19);
}

TEST_F(Separators, TransparentLeavesTheBackgroundAndOpaqueFillsIt)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    Canvas c;
    g_PaintManager->PaintSeparator(c.dc, CRect(0, 0, 20, 10), false, true, nullptr, 0);
    kxgui::PixelBuffer p = c.canvas.Pixels();
    // a one-pixel row at top + height / 2 - 1 from left + 1 to right - 1
    EXPECT_EQ(Painted(p, CRect(0, 0, 30, 30)), 18);
    // All 18 painted pixels lie on row 4, x from 1 to 18, since 0 + 10 / 2 - 1 = 4.
    EXPECT_EQ(Painted(p, CRect(1, 4, 19, 5)), 18);
    g_PaintManager->PaintSeparator(c.dc, CRect(0, 10, 20, 20), false, false, nullptr, 0);
    p = c.canvas.Pixels();
    // The opaque call fills its 20 x 10 = 200 pixels with the face, less the 18 of its own line.
    EXPECT_EQ(p.CountColor(g_PaintManager->GetColor(CExtPaintManager::TC_FACE_NORMAL), CRect(0, 10, 20, 20)), 200 - 18);
}

// A rectangle with no room between its end pixels gets no line, in either
// orientation, in the XP theme and in the themes that fall back to it.
TEST_F(Separators, XpLineNeedsRoomBetweenItsEnds)
{
    // Heights 1, 0 and 2 (widths for vert): in each, the far end minus one is not past the near
    // end plus one, so no pixel may change.
    const RECT horz[] = {CRect(10, 10, 20, 11), CRect(10, 10, 20, 10), CRect(10, 10, 20, 12)};
    const RECT vert[] = {CRect(10, 10, 11, 20), CRect(10, 10, 10, 20), CRect(10, 10, 12, 20)};
    for (bool bOffice2003 : {false, true})
    {
        // With a null owner the Office 2003 manager takes the XP path, so both passes expect the
        // same result.
        ASSERT_TRUE(
            g_PaintManager.InstallPaintManager(bOffice2003 ? new CExtPaintManagerOffice2003 : new CExtPaintManagerXP));
        for (const RECT& rc : horz)
        {
            Canvas c;
            g_PaintManager->PaintSeparator(c.dc, rc, true, true, nullptr, 0);
            EXPECT_EQ(Painted(c.canvas.Pixels(), CRect(0, 0, 30, 30)), 0)
                << "horizontal, height " << rc.bottom - rc.top;
        }
        for (const RECT& rc : vert)
        {
            Canvas c;
            g_PaintManager->PaintSeparator(c.dc, rc, false, true, nullptr, 0);
            EXPECT_EQ(Painted(c.canvas.Pixels(), CRect(0, 0, 30, 30)), 0) << "vertical, width " << rc.right - rc.left;
        }
    }
}

TEST_F(Separators, Office2003BandOfBars)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    CExtToolControlBar toolBar;
    CExtStatusControlBar statusBar;
    Canvas c;
    // A tool bar owner on the left half and a status bar owner on the right half, both 20 tall.
    g_PaintManager->PaintSeparator(c.dc, CRect(0, 0, 10, 20), true, true, &toolBar, 0);
    g_PaintManager->PaintSeparator(c.dc, CRect(10, 0, 20, 20), true, true, &statusBar, 0);
    const kxgui::PixelBuffer p = c.canvas.Pixels();
    EXPECT_EQ(Painted(p, CRect(0, 0, 10, 30)), 2 * (20 - 7)); // 3 shorter at the top, 4 at the bottom
    EXPECT_EQ(Painted(p, CRect(0, 0, 10, 3)), 0);
    // The status bar band is full length, 2 columns of 20 pixels, with the dark colour on its left
    // column at (14, 0).
    EXPECT_EQ(Painted(p, CRect(10, 0, 20, 30)), 2 * 20);
    EXPECT_EQ(p.At(14, 0), g_PaintManager->GetColor(CExtPaintManager::TC_2003_ROW_DARK));
}

} // namespace
