// Bar captions, grippers and frames, and the Office 2003 finish under a
// tracked bar button, probed at computed pixels (never on text).
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace paint_manager_bar_captions_test
{

// Every canvas starts in this colour, so a pixel that still holds it after painting counts as
// untouched; a whole-canvas count of 120 * 60 = 7200 proves that nothing was drawn.
const COLORREF kBack = RGB(1, 2, 3);

// A 120 by 60 DIB filled with kBack, with an MFC CDC attached to its DC for the object's lifetime;
// Detach in the destructor leaves the DC with the DibCanvas rather than letting the CDC release
// it.
struct Canvas
{
    kxgui::DibCanvas canvas{120, 60, kBack};
    CDC dc;
    Canvas() { dc.Attach(canvas.Dc()); }
    ~Canvas() { dc.Detach(); }
};

// Sum of the absolute differences of the three 8-bit channels, from 0 to 765; e.g. RGB(0, 0, 200)
// against RGB(200, 200, 0) gives 200 + 200 + 200 = 600.
int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// The pixel is nearer to the first colour than to the second.
bool Nearer(COLORREF pixel, COLORREF first, COLORREF second)
{
    // The comparison is strict, so a pixel exactly halfway between the two colours is nearer to
    // neither; the tests use this where a gradient makes exact pixel values depend on
    // interpolation.
    return Distance(pixel, first) < Distance(pixel, second);
}

// Each test starts with default hooks forced to 32 bits for both screen and DC. It ends with the
// hooks reset and the global theme uninstalled, so no test inherits another's state.
class BarChrome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Assigning a default-constructed hooks object first clears any hook an earlier test set,
        // such as pfnSysColor, before the depths are overridden.
        ExtTestHooks() = ExtPaintTestHooks();
        ExtTestHooks().nScreenBitsPerPixel = 32;
        ExtTestHooks().nDcBitsPerPixel = 32;
    }
    void TearDown() override
    {
        ExtTestHooks() = ExtPaintTestHooks();
        g_PaintManager.InstallPaintManager(nullptr);
    }
    // Hands the theme to the global g_PaintManager and returns it for direct calls; EXPECT rather
    // than ASSERT reports a failed install but lets the test go on.
    CExtPaintManager* Install(CExtPaintManager* pTheme)
    {
        EXPECT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
        return pTheme;
    }
};

// At 32 bits a docked Office 2003 pane frame paints nothing. At 8 bits it fills the ring around
// the client area and draws an edge along the top row, which is solid or broken by a dotted
// outline depending on bNoDotted.
TEST_F(BarChrome, Office2003DockedPaneFrameOnlyAtLowDepth)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerOffice2003);
    CExtControlBar bar;
    // The client rectangle is inset by 4 on every side, leaving a 4-pixel ring for the frame.
    const CRect rcWindow(10, 10, 90, 50), rcClient(14, 14, 86, 46);
    {
        Canvas c;
        CExtPaintManager::BarFrameParams p(&bar, rcWindow, rcClient, false, false, false);
        pm->PaintBarFrame(c.dc, p);
        EXPECT_EQ(c.canvas.Pixels().CountColor(kBack, CRect(0, 0, 120, 60)), 120 * 60);
    }
    // Both depths must drop to 8 before the second round of painting; the colours below are read
    // at that depth too.
    ExtTestHooks().nScreenBitsPerPixel = 8;
    ExtTestHooks().nDcBitsPerPixel = 8;
    const COLORREF clrFace = pm->GetColor(CExtPaintManager::TC_FACE_NORMAL, &bar);
    const COLORREF clrEdge = pm->GetColor(COLOR_3DFACE, &bar);
    for (bool bNoDotted : {true, false})
    {
        Canvas c;
        CExtPaintManager::BarFrameParams p(&bar, rcWindow, rcClient, false, false, bNoDotted);
        pm->PaintBarFrame(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // (12, 12) lies in the ring between the window and client rectangles.
        EXPECT_EQ(px.At(12, 12), clrFace);
        EXPECT_EQ(px.At(50, 30), kBack); // the client area is left alone
        // Row y = 10 from x = 13 to 86 holds 87 - 13 = 74 pixels; the plain edge must colour all
        // of them, and the dotted outline must leave at least one in another colour.
        const int nEdge = px.CountColor(clrEdge, CRect(13, 10, 87, 11));
        if (bNoDotted)
            EXPECT_EQ(nEdge, 87 - 13) << "a plain edge";
        else
            EXPECT_LT(nEdge, 87 - 13) << "the dotted outline over the edge";
        // the Office 2003 outline cuts its corners
        EXPECT_EQ(px.At(10, 10), clrEdge);
    }
}

TEST_F(BarChrome, XpFloatingFrameDoubleBorderAndCorners)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerXP);
    Canvas c;
    // The frame is drawn with no bar and with the floating flag set.
    CExtPaintManager::BarFrameParams p(nullptr, CRect(10, 10, 90, 50), CRect(14, 14, 86, 46), true, false, false);
    pm->PaintBarFrame(c.dc, p);
    const kxgui::PixelBuffer px = c.canvas.Pixels();
    const COLORREF clrShadow = pm->GetColor(COLOR_3DSHADOW);
    // (10, 10) and (11, 11) are the two outermost rings at the top-left; (88, 48) is the second
    // ring in from the bottom-right, whose last pixel is (89, 49).
    EXPECT_EQ(px.At(10, 10), clrShadow);
    EXPECT_EQ(px.At(11, 11), clrShadow);
    EXPECT_EQ(px.At(88, 48), clrShadow);
    EXPECT_EQ(px.At(12, 12), pm->GetColor(CExtPaintManager::TC_XP_FRAME_FACE));
    EXPECT_EQ(px.At(50, 30), kBack);
}

TEST_F(BarChrome, Office2003InactiveTitleGradientAndRightToLeft)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerOffice2003);
    CExtControlBar bar;
    const COLORREF clrLight = pm->GetColor(CExtPaintManager::TC_2003_BACK_LIGHT, &bar);
    const COLORREF clrDark = pm->GetColor(CExtPaintManager::TC_2003_BACK_DARK, &bar);
    // Nearer cannot separate equal colours, so the gradient checks below would be meaningless if
    // the two ends matched.
    ASSERT_NE(clrLight, clrDark);
    for (bool bRtl : {false, true})
    {
        Canvas c;
        // The pane title is inactive and carries no text; only the reading order changes between
        // the passes.
        CExtPaintManager::BarCaptionParams p(&bar, CRect(0, 0, 100, 18), CRect(2, 0, 98, 18), false, false, false, true,
                                             nullptr, bRtl);
        pm->PaintBarCaption(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // This is read after the call, so it reflects what PaintBarCaption left in the params for
        // an inactive Office 2003 pane title.
        EXPECT_TRUE(p.NoFill);
        // x = 1 and x = 98 sit just outside each end of the text rectangle. With bRtl false the
        // left end must be nearer the light colour and the right end nearer the dark; with bRtl
        // true both Nearer calls must return false, as they do when the ends are swapped.
        EXPECT_EQ(Nearer(px.At(1, 9), clrLight, clrDark), !bRtl);
        EXPECT_EQ(Nearer(px.At(98, 9), clrDark, clrLight), !bRtl);
    }
    // an active title gets the flat highlight
    Canvas c;
    CExtPaintManager::BarCaptionParams p(&bar, CRect(0, 0, 100, 18), CRect(2, 0, 98, 18), true, false, false, true,
                                         nullptr, false);
    pm->PaintBarCaption(c.dc, p);
    // (50, 9) is the middle of the 100 by 18 active caption.
    EXPECT_EQ(c.canvas.Pixels().At(50, 9), pm->GetColor(COLOR_HIGHLIGHT, &bar));
}

// A side title keeps its light edge at the left whatever the reading order.
TEST_F(BarChrome, Office2003SideTitleGradientIgnoresRightToLeft)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerOffice2003);
    CExtControlBar bar;
    const COLORREF clrLight = pm->GetColor(CExtPaintManager::TC_2003_BACK_LIGHT, &bar);
    const COLORREF clrDark = pm->GetColor(CExtPaintManager::TC_2003_BACK_DARK, &bar);
    ASSERT_NE(clrLight, clrDark);
    for (bool bRtl : {false, true})
    {
        Canvas c;
        // The side caption is 18 wide and 58 tall, and its text rectangle is 2 pixels shorter at
        // each end.
        CExtPaintManager::BarCaptionParams p(&bar, CRect(0, 0, 18, 58), CRect(0, 2, 16, 56), false, false, true, true,
                                             nullptr, bRtl);
        pm->PaintBarCaption(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // x = 1 and x = 16 are sampled at mid-height (y = 29), so the gradient must run across the
        // narrow width; streaming bRtl names the failing pass.
        EXPECT_TRUE(Nearer(px.At(1, 29), clrLight, clrDark)) << bRtl;
        EXPECT_TRUE(Nearer(px.At(16, 29), clrDark, clrLight)) << bRtl;
    }
}

// A caption rectangle with no width or no height gets nothing painted, in
// every theme and for every kind of caption, its text included.
TEST_F(BarChrome, EmptyCaptionsPaintNothing)
{
    // The five combinations of the active, floating-frame, side and pane-title flags cover
    // grippers, pane titles in both states and the floating frame's caption.
    const struct
    {
        const char* name;
        bool bActive, bFloatingFrame, bSideCaption, bPaneTitle;
    } kinds[] = {
        {"gripper", false, false, false, false},
        {"side gripper", false, false, true, false},
        {"inactive pane title", false, false, false, true},
        {"active pane title", true, false, false, true},
        {"floating-frame caption", false, true, false, false},
    };
    // Both rectangles start at (10, 10): the first has zero width (left equals right) and the
    // second zero height (top equals bottom).
    const RECT captions[] = {{10, 10, 10, 40}, {10, 10, 60, 10}};
    for (CRuntimeClass* pTheme :
         {RUNTIME_CLASS(CExtPaintManager), RUNTIME_CLASS(CExtPaintManagerXP), RUNTIME_CLASS(CExtPaintManagerOffice2003),
          RUNTIME_CLASS(CExtPaintManagerStudio2005), RUNTIME_CLASS(CExtPaintManagerNativeXP)})
    {
        // Each theme is created through CreateObject on its runtime class, and each pass installs
        // a fresh theme object.
        CExtPaintManager* pm = Install(static_cast<CExtPaintManager*>(pTheme->CreateObject()));
        for (const auto& k : kinds)
        {
            for (const RECT& rc : captions)
            {
                Canvas c;
                // The text rectangle is not empty and "Pane" is passed, so the empty caption
                // rectangle is the only reason for nothing to be drawn.
                CExtPaintManager::BarCaptionParams p(nullptr, rc, CRect(10, 10, 60, 40), k.bActive, k.bFloatingFrame,
                                                     k.bSideCaption, k.bPaneTitle, "Pane", false);
                pm->PaintBarCaption(c.dc, p);
                // The message names the theme, the kind and the size, e.g. "0 x 30" or "50 x 0".
                EXPECT_EQ(c.canvas.Pixels().CountColor(kBack, CRect(0, 0, 120, 60)), 120 * 60)
                    << pTheme->m_lpszClassName << ", " << k.name << ", " << rc.right - rc.left << " x "
                    << rc.bottom - rc.top;
            }
        }
    }
}

TEST_F(BarChrome, ClassicSideCaptionGradientIgnoresRightToLeft)
{
    // The hook pins the two caption colours to known values 600 apart by Distance, and passes
    // every other index to the real GetSysColor.
    ExtTestHooks().pfnSysColor = [](int n) -> COLORREF
    {
        return n == COLOR_ACTIVECAPTION           ? RGB(0, 0, 200)
               : n == COLOR_GRADIENTACTIVECAPTION ? RGB(200, 200, 0)
                                                  : ::GetSysColor(n);
    };
    CExtPaintManager* pm = Install(new CExtPaintManager);
    const COLORREF clrFirst = RGB(0, 0, 200), clrSecond = RGB(200, 200, 0);
    for (bool bRtl : {false, true})
    {
        Canvas c;
        // The caption is active, a side caption and a pane title, with a text rectangle as wide as
        // the caption.
        CExtPaintManager::BarCaptionParams p(nullptr, CRect(0, 0, 18, 58), CRect(0, 2, 18, 56), true, false, true, true,
                                             nullptr, bRtl);
        pm->PaintBarCaption(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // y = 56 is near the bottom of the 58-pixel-tall caption, and y = 1 is near its top.
        EXPECT_TRUE(Nearer(px.At(9, 56), clrFirst, clrSecond)); // the first colour at the bottom
        EXPECT_TRUE(Nearer(px.At(9, 1), clrSecond, clrFirst));
        // The corner of the caption rectangle keeps the background, because the fill is inset by
        // one pixel.
        EXPECT_EQ(px.At(0, 0), kBack); // shrunk by one pixel
    }
}

// The number of dark dots follows the gripper's length minus 10, in groups of 4. A 61-wide
// horizontal gripper gives (51 / 4) * 4 = 48 pixels; a 47-tall side gripper gives (37 / 4) * 4 =
// 36.
TEST_F(BarChrome, Office2003GripperDotsCount)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerOffice2003);
    CExtControlBar bar;
    const COLORREF clrDark = pm->GetColor(CExtPaintManager::TC_2003_GRIPPER_DARK, &bar);
    struct
    {
        CRect rc;
        bool bSide;
    } cases[] = {{CRect(0, 0, 61, 12), false}, {CRect(0, 0, 12, 47), true}};
    for (const auto& t : cases)
    {
        Canvas c;
        // A gripper is a caption that is not a pane title; the caption and text rectangles are the
        // same.
        CExtPaintManager::BarCaptionParams p(&bar, t.rc, t.rc, false, false, t.bSide, false, nullptr, false);
        pm->PaintBarCaption(c.dc, p);
        const int nSpan = t.bSide ? t.rc.Height() - 10 : t.rc.Width() - 10;
        EXPECT_EQ(c.canvas.Pixels().CountColor(clrDark, CRect(0, 0, 120, 60)), 4 * (nSpan / 4)) << t.bSide;
    }
}

// Both titles go on one canvas: the inactive one at y 0 to 18 is checked for its flat colour, and
// the active one at y 30 to 48 for a gradient from top to bottom.
TEST_F(BarChrome, Studio2005PaneTitleColours)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerStudio2005);
    CExtControlBar bar;
    Canvas c;
    CExtPaintManager::BarCaptionParams inactive(&bar, CRect(0, 0, 100, 18), CRect(2, 0, 98, 18), false, false, false,
                                                true, nullptr, false);
    pm->PaintBarCaption(c.dc, inactive);
    CExtPaintManager::BarCaptionParams active(&bar, CRect(0, 30, 100, 48), CRect(2, 30, 98, 48), true, false, false,
                                              true, nullptr, false);
    pm->PaintBarCaption(c.dc, active);
    const kxgui::PixelBuffer px = c.canvas.Pixels();
    EXPECT_EQ(px.At(50, 9), pm->GetColor(CExtPaintManager::TC_2005_CAPTION_INACTIVE));
    const COLORREF clrFrom = pm->GetColor(CExtPaintManager::TC_2005_CAPTION_ACTIVE_FROM);
    const COLORREF clrTo = pm->GetColor(CExtPaintManager::TC_2005_CAPTION_ACTIVE_TO);
    // The gradient is checked only when its ends differ by at least 40, so Nearer never has to
    // separate near-identical colours.
    if (Distance(clrFrom, clrTo) >= 40)
    {
        EXPECT_TRUE(Nearer(px.At(50, 30), clrFrom, clrTo));
        EXPECT_TRUE(Nearer(px.At(50, 47), clrTo, clrFrom));
    }
}

// In Office 2003 only a plain button on a left-aligned bar gets a frame in the gripper colour at
// its corners. The plain button on a top-aligned bar, the colour button and the split button on a
// right-aligned bar get none, and all four get a fill.
TEST_F(BarChrome, TrackedButtonFinish)
{
    CExtPaintManager* pm = Install(new CExtPaintManagerOffice2003);
    CExtToolControlBar bar;
    CExtBarButton plain(&bar), split(&bar);
    CExtBarColorButton colour(&bar);
    split.SetSeparatedDropDown(true);
    const COLORREF clrFrame = pm->GetColor(CExtPaintManager::TC_XP_GRIPPER);
    const COLORREF clrTop = pm->GetColor(CExtPaintManager::TC_2003_TOOLBAR_LIGHT);
    const COLORREF clrBottom = pm->GetColor(CExtPaintManager::TC_2003_TOOLBAR_DARK);
    struct
    {
        CExtBarButton* pButton;
        DWORD dwAlign;
        bool bFramed;
    } cases[] = {
        {&plain, CBRS_ALIGN_LEFT, true},
        {&plain, CBRS_ALIGN_TOP, false},
        {&colour, CBRS_ALIGN_LEFT, false},
        {&split, CBRS_ALIGN_RIGHT, false},
    };
    for (const auto& t : cases)
    {
        // The alignment is read from the owning bar's m_dwStyle, so it must be set before
        // painting.
        bar.m_dwStyle = t.dwAlign;
        // The button is 30 by 40; (10, 10) and (39, 49) are its first and last pixels.
        t.pButton->m_rc = CRect(10, 10, 40, 50);
        Canvas c;
        pm->PaintTrackedButtonBackground(c.dc, t.pButton, 0);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        EXPECT_EQ(px.At(10, 10), t.bFramed ? clrFrame : kBack);
        EXPECT_EQ(px.At(39, 49), t.bFramed ? clrFrame : kBack);
        // The top-to-bottom gradient is checked only when the toolbar's light and dark colours are
        // at least 20 apart.
        if (Distance(clrTop, clrBottom) >= 20)
        {
            // y = 11 and y = 48 are one pixel inside the button's top and bottom edges.
            EXPECT_TRUE(Nearer(px.At(20, 11), clrTop, clrBottom));
            EXPECT_TRUE(Nearer(px.At(20, 48), clrBottom, clrTop));
        }
        EXPECT_NE(px.At(20, 30), kBack);
    }
    // nothing at 8 bits, nothing in the XP theme
    ExtTestHooks().nDcBitsPerPixel = 8;
    Canvas c8;
    pm->PaintTrackedButtonBackground(c8.dc, &plain, 0);
    // All 7200 pixels must still be background.
    EXPECT_EQ(c8.canvas.Pixels().CountColor(kBack, CRect(0, 0, 120, 60)), 120 * 60);
}

} // namespace
