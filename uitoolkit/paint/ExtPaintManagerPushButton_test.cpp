// Push buttons: the untouched context of an empty button, disabled and
// hovered edges, the drop-down part on either side, the XP family's
// one-colour edges and the Office 2003 gradient faces.
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/FakeLunaStyle.h"
#include "tests/support/toolkit/ExtRtlModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace paint_manager_push_button_test
{

// Every canvas starts in this colour, and the checks below read any pixel still equal to it as
// left unpainted.
const COLORREF kBack = RGB(1, 2, 3);
// The button is 60 by 24; Canvas adds 10 pixels to each, so painting that strays right of or below
// the button lands on background that the whole-canvas counts can see.
const int kW = 60, kH = 24;
using Params = CExtPaintManager::PushButtonParams;

struct Canvas
{
    // 70 by 34 pixels, all kBack when created.
    kxgui::DibCanvas canvas{kW + 10, kH + 10, kBack};
    CDC dc;
    // The CDC only borrows the canvas's DC: the destructor detaches it so that the MFC CDC
    // destructor does not delete the handle it got from the canvas.
    Canvas() { dc.Attach(canvas.Dc()); }
    ~Canvas() { dc.Detach(); }
};

// A button without text at (0, 0) of the canvas.
Params Button(bool bFlat, bool bHover, bool bPushed, bool bEnabled, bool bDrawBorder = true, bool bFocus = false)
{
    // Owner, text and icon are null and the caption is the whole button rectangle; only the flat,
    // hover, pushed, enabled, border and focus flags vary, and the boolean between pushed and
    // enabled is fixed true.
    return Params(nullptr, true, CRect(0, 0, kW, kH), nullptr, nullptr, bFlat, bHover, bPushed, true, bEnabled,
                  bDrawBorder, bFocus, false, Params::AlignCenter | Params::AlignVCenter);
}

bool Near(COLORREF a, COLORREF b, int nTolerance)
{
    // Channels are compared one by one: RGB(100, 50, 0) against RGB(108, 45, 3) differs by 8, 5
    // and 3, so it is near at a tolerance of 8 but not at 7.
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

class PushButtons : public ::testing::Test
{
protected:
    // Hooks such as a test's screen depth are reset before and after each test, and the installed
    // manager is dropped afterwards, so no test sees another's settings.
    void SetUp() override { ExtTestHooks() = ExtPaintTestHooks(); }
    void TearDown() override
    {
        ExtTestHooks() = ExtPaintTestHooks();
        g_PaintManager.InstallPaintManager(nullptr);
    }
    // Looks up a colour in whichever manager is installed; the index may be a TC_ constant, a
    // system COLOR_ index or a bare number taken as it stands.
    static COLORREF C(int nIndex) { return g_PaintManager->GetColor(nIndex); }
};

TEST_F(PushButtons, RecordDefaults)
{
    // Text is null here, and the record reads it back as an empty string.
    Params p(nullptr, false, CRect(0, 0, 10, 10), nullptr, nullptr, false, false, false, false, true, false, false,
             false, Params::AlignRight | Params::AlignVCenter);
    EXPECT_STREQ(p.Text, "");
    EXPECT_EQ(p.DrawTextFormat, static_cast<DWORD>(Params::AlignRight | Params::AlignVCenter));
    // The format 3 is not kept as given: it reads back as AlignCenter alone.
    EXPECT_EQ(Params(nullptr, true, CRect(), "", nullptr, false, false, false, false, true, false, false, false, 3)
                  .DrawTextFormat,
              static_cast<DWORD>(Params::AlignCenter));
    // With no background given the record holds all bits set.
    EXPECT_EQ(p.BackgroundColor, static_cast<COLORREF>(-1));
    // With no owner, only ForceRightToLeft turns the record right to left.
    EXPECT_FALSE(p.IsRightToLeft());
    p.ForceRightToLeft = true;
    EXPECT_TRUE(p.IsRightToLeft());
}

TEST_F(PushButtons, ABarButtonIsRightToLeftOnlyWhenBitZeroOfTheLanguageAnswerIsSet)
{
    // a bar without a window: nothing but the language can make it right to
    // left
    CExtToolControlBar bar;
    CExtBarButton button(&bar, 1);
    Params p(&button, true, CRect(0, 0, kW, kH), "Text", nullptr, false, false, false, false, true, false, false, false,
             Params::AlignCenter);
    // Each language mode of the harness is tried, and the record's answers must match, mode for
    // mode, the ones that bit zero of the language answer alone would give.
    EXPECT_EQ(ExtAnswersByRtlMode([&] { return p.IsRightToLeft(); }), ExtRtlByBitZero());
}

TEST_F(PushButtons, ClassicEmptyButtonLeavesTheContextAlone)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    Canvas c;
    c.dc.SetTextColor(RGB(10, 20, 30));
    c.dc.SetBkColor(RGB(40, 50, 60));
    c.dc.SetBkMode(OPAQUE);
    // The caption rectangle from (5, 5) to (5, 20) has zero width, so nothing may be painted at
    // all.
    Params p(nullptr, true, CRect(5, 5, 5, 20), "Text", nullptr, false, true, false, false, true, true, true, false, 5);
    g_PaintManager->PaintPushButton(c.dc, p);
    EXPECT_EQ(c.dc.GetTextColor(), RGB(10, 20, 30));
    EXPECT_EQ(c.dc.GetBkColor(), RGB(40, 50, 60));
    EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
    // The whole 70 x 34 canvas, 2380 pixels, must still be background.
    EXPECT_EQ(c.canvas.Pixels().CountColor(kBack, CRect(0, 0, kW + 10, kH + 10)), (kW + 10) * (kH + 10));

    // a painted button restores them too
    Params q = Button(false, true, false, true);
    // The context's colours and mode must also survive a paint that draws a frame and text, not
    // only the empty case.
    q.Text = "OK";
    g_PaintManager->PaintPushButton(c.dc, q);
    EXPECT_EQ(c.dc.GetTextColor(), RGB(10, 20, 30));
    EXPECT_EQ(c.dc.GetBkColor(), RGB(40, 50, 60));
    EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
}

TEST_F(PushButtons, ClassicDisabledFlatButtonHasNoBorderOrFocus)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    Canvas c;
    Params p = Button(true, true, false, false, true, true);
    g_PaintManager->PaintPushButton(c.dc, p);
    // PaintPushButton writes back into the record: a disabled button loses its hover, extra state
    // and focus flags.
    EXPECT_FALSE(p.Hover);
    EXPECT_FALSE(p.ExtraState);
    EXPECT_FALSE(p.DrawFocusRect);
    const kxgui::PixelBuffer px = c.canvas.Pixels();
    // With no border or focus drawn, all 60 x 24 = 1440 button pixels are the normal face colour.
    EXPECT_EQ(px.CountColor(C(CExtPaintManager::TC_FACE_NORMAL), CRect(0, 0, kW, kH)), kW * kH);
}

TEST_F(PushButtons, ClassicDisabledTextIsVisible)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    const COLORREF shadow = C(COLOR_3DSHADOW), hilight = C(COLOR_3DHILIGHT);
    // If the shadow equalled the face, the shadow count below could not tell text from face.
    ASSERT_NE(shadow, C(CExtPaintManager::TC_FACE_NORMAL));
    for (bool bPlain : {true, false})
    {
        Canvas c;
        Params p = Button(true, false, false, false, false);
        p.Text = "WWW";
        p.PlainDisabledText = bPlain;
        g_PaintManager->PaintPushButton(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // plain text in the shadow colour, not in the face colour it would
        // vanish in; otherwise embossed with a highlight copy
        EXPECT_GT(px.CountColor(shadow, CRect(0, 0, kW, kH)), 0) << bPlain;
        // Plain text (true) has no highlight pixels; embossed text (false) has some.
        EXPECT_EQ(px.CountColor(hilight, CRect(0, 0, kW, kH)) > 0, !bPlain) << bPlain;
    }
    // rotated text is embossed whatever the plain flag says
    Canvas c;
    // Unlike the loop, the second argument is false and the rectangle is 24 wide and 34 tall.
    Params p(nullptr, false, CRect(0, 0, 24, kH + 10), "WW", nullptr, true, false, false, false, false, false, false,
             false, Params::AlignCenter | Params::AlignVCenter);
    p.PlainDisabledText = true;
    g_PaintManager->PaintPushButton(c.dc, p);
    const kxgui::PixelBuffer px = c.canvas.Pixels();
    EXPECT_GT(px.CountColor(hilight, CRect(0, 0, 24, kH + 10)), 0);
    EXPECT_GT(px.CountColor(shadow, CRect(0, 0, 24, kH + 10)), 0);
}

TEST_F(PushButtons, ClassicHoveredButtonFrames)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    Canvas c;
    Params p = Button(false, true, false, true);
    g_PaintManager->PaintPushButton(c.dc, p);
    const kxgui::PixelBuffer px = c.canvas.Pixels();
    // Outer frame corners, the pixel one step in at each end, and the centre, each compared with a
    // manager colour read by a bare index.
    EXPECT_EQ(px.At(0, 0), C(1006));
    EXPECT_EQ(px.At(kW - 1, kH - 1), C(1008));
    EXPECT_EQ(px.At(1, 1), C(1004));
    EXPECT_EQ(px.At(kW - 2, kH - 2), C(1006));
    EXPECT_EQ(px.At(kW / 2, kH / 2), C(1001));
}

TEST_F(PushButtons, ClassicDropDownPartOnEitherSide)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    for (bool bRTL : {false, true})
    {
        Canvas c;
        Params p = Button(false, false, false, true);
        p.DropDown = true;
        p.SeparateDropDown = true;
        p.ForceRightToLeft = bRTL;
        g_PaintManager->PaintPushButton(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // each part has its own raised edge
        const int xArrowLeft = bRTL ? 0 : kW - 11, xArrowRight = xArrowLeft + 10;
        EXPECT_EQ(px.At(xArrowLeft, kH / 2), C(1004)) << bRTL;
        EXPECT_EQ(px.At(xArrowRight, kH / 2), C(1006)) << bRTL;
        // the main part's own edge beside it
        EXPECT_EQ(px.At(bRTL ? 11 : kW - 12, kH / 2), C(bRTL ? 1004 : 1006)) << bRTL;
        // the arrow is centred in its part
        const CRect rcArrow(xArrowLeft, 0, xArrowRight + 1, kH);
        // Nine text-coloured pixels: the arrow's rows of 5, 3 and 1.
        EXPECT_EQ(px.CountColor(C(CExtPaintManager::TC_TEXT_NORMAL), rcArrow), 5 + 3 + 1);
    }
}

// The columns of the canvas that hold dark (text) pixels, from left to right.
std::pair<int, int> DarkColumns(const kxgui::PixelBuffer& px)
{
    // Both halves stay -1 when no column has a dark pixel.
    int xFirst = -1, xLast = -1;
    for (int x = 0; x < px.width; ++x)
        for (int y = 0; y < px.height; ++y)
        {
            const COLORREF clr = px.At(x, y);
            // Dark means every channel under 100; kBack is that dark too, so it is excluded by
            // value.
            if (GetRValue(clr) < 100 && GetGValue(clr) < 100 && GetBValue(clr) < 100 && clr != kBack)
            {
                if (xFirst < 0)
                    xFirst = x;
                xLast = x;
                // One dark pixel is enough for a column, so the scan moves on to the next x.
                break;
            }
        }
    return {xFirst, xLast};
}

// A 16 x 16 icon without dark pixels.
HBITMAP MakeRedIconBitmap()
{
    COLORREF* pBits = nullptr;
    HBITMAP hBitmap = CExtPaintManager::CreateDibSection32(16, 16, &pBits);
    // Every pixel gets the same value with one channel at 200, so no icon pixel passes the
    // under-100 test of DarkColumns and only the caption's ink is found.
    std::fill(pBits, pBits + 16 * 16, RGB(40, 30, 200));
    return hBitmap;
}

TEST_F(PushButtons, PopupMenuOwnedCaptionKeepsThreeMorePixelsFromTheIcon)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CExtCmdIcon icon(MakeRedIconBitmap(), RGB(255, 0, 255));
    CExtPopupMenuWnd menu;
    std::pair<int, int> ink[2];
    // Pass 0 has no owner, pass 1 a popup menu as owner; everything else is the same.
    for (int i = 0; i < 2; ++i)
    {
        Canvas c;
        Params p(i == 0 ? nullptr : &menu, true, CRect(0, 0, kW, kH), "ab", &icon, true, false, false, true, true,
                 false, false, false, Params::AlignVCenter);
        g_PaintManager->PaintPushButton(c.dc, p);
        ink[i] = DarkColumns(c.canvas.Pixels());
        // Without caption ink the column differences below would mean nothing.
        ASSERT_GE(ink[i].first, 0);
    }
    // the caption moves 3 pixels away from the icon
    EXPECT_EQ(ink[1].first - ink[0].first, 3);
    // Both the first and the last ink column move by 3, so the caption shifts without changing
    // width.
    EXPECT_EQ(ink[1].second - ink[0].second, 3);
}

// The bounding box of the pixels that differ from the canvas background.
CRect PaintedBounds(const kxgui::PixelBuffer& px)
{
    // Starts inverted, left at the width and right at -1, so the first differing pixel sets all
    // four sides; a canvas with nothing painted returns this inverted rectangle.
    CRect rc(px.width, px.height, -1, -1);
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.At(x, y) != kBack)
            {
                rc.left = std::min<int>(rc.left, x);
                rc.top = std::min<int>(rc.top, y);
                rc.right = std::max<int>(rc.right, x + 1);
                rc.bottom = std::max<int>(rc.bottom, y + 1);
            }
    return rc;
}

TEST_F(PushButtons, IconWithoutTextOnAVerticalButtonMovesOnlyForCentreOrBottomAlignment)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CExtCmdIcon icon(MakeRedIconBitmap(), RGB(255, 0, 255));
    const CRect rcClient(0, 0, 24, 60);
    // In the 24 x 60 client a centred 16 x 16 icon sits at (24 - 16) / 2 = 4 across and (60 - 16)
    // / 2 = 22 along; AlignVCenter moves it only across, AlignCenter and AlignRight only along,
    // and no flag leaves it at the corner.
    const struct
    {
        int align;
        CPoint corner;
    } cases[] = {
        {0, CPoint(0, 0)},
        {Params::AlignVCenter, CPoint(4, 0)}, // across only
        {Params::AlignCenter, CPoint(0, 22)},
        {Params::AlignRight, CPoint(0, 22)},
        {Params::AlignCenter | Params::AlignVCenter, CPoint(4, 22)},
    };
    for (const auto& t : cases)
    {
        kxgui::DibCanvas canvas(rcClient.Width(), rcClient.Height(), kBack);
        CRect rcCaption;
        // An empty caption string; rcCaption is filled in by the call.
        g_PaintManager->PaintIcon(*CDC::FromHandle(canvas.Dc()), false, CString(), &icon, rcClient, rcCaption, false,
                                  true, false, t.align, false, static_cast<COLORREF>(-1));
        const CRect rcIcon = PaintedBounds(canvas.Pixels());
        EXPECT_EQ(rcIcon, CRect(t.corner, CSize(16, 16)))
            << "alignment " << t.align << ": icon at (" << rcIcon.left << ", " << rcIcon.top << ")-(" << rcIcon.right
            << ", " << rcIcon.bottom << ")";
        // With no text the caption rectangle comes back as the whole client rectangle for every
        // alignment.
        EXPECT_EQ(rcCaption, rcClient) << t.align;
    }
}

TEST_F(PushButtons, CaptionBesideAnIconStaysOutOfTheDropDownPart)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    CExtCmdIcon icon(MakeRedIconBitmap(), RGB(255, 0, 255));
    // The drop-down part is the 11 rightmost columns, 89 to 99.
    const int nWidth = 100, nArrow = 11;
    kxgui::DibCanvas canvas(nWidth, kH, kBack);
    CDC dc;
    dc.Attach(canvas.Dc());
    // a centred caption nearly as wide as the room between the icon and the
    // arrow: centred over the arrow part too, it would reach into it
    CString sText("W");
    // Adds 'W's until the caption is at least 68 pixels wide; the assert guards that the last one
    // did not push it past 80.
    while (CExtPaintManager::MeasureTextWidth(dc, g_PaintManager->FontNormal, sText) < 68)
        sText += 'W';
    ASSERT_LE(CExtPaintManager::MeasureTextWidth(dc, g_PaintManager->FontNormal, sText), 80);
    Params p(nullptr, true, CRect(0, 0, nWidth, kH), sText, &icon, false, false, false, false, true, false, false,
             false, Params::AlignCenter | Params::AlignVCenter);
    p.DropDown = true;
    g_PaintManager->PaintPushButton(dc, p);
    dc.Detach();
    const kxgui::PixelBuffer px = canvas.Pixels();
    // Dark pixels from column 19 on are split between the arrow part (x >= 89) and the rest; the
    // icon has no dark pixels in either.
    int nDarkInArrow = 0, nDarkBesideIcon = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 19; x < nWidth; ++x)
        {
            const COLORREF clr = px.At(x, y);
            if (GetRValue(clr) < 100 && GetGValue(clr) < 100 && GetBValue(clr) < 100)
                ++(x >= nWidth - nArrow ? nDarkInArrow : nDarkBesideIcon);
        }
    EXPECT_GT(nDarkBesideIcon, 0);
    // the arrow glyph (5 + 3 + 1 pixels) and nothing of the caption
    EXPECT_EQ(nDarkInArrow, 9);
}

TEST_F(PushButtons, XpHoveredEdgesAreTheHotBorder)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    Canvas c;
    Params p = Button(false, true, false, true);
    g_PaintManager->PaintPushButton(c.dc, p);
    const kxgui::PixelBuffer px = c.canvas.Pixels();
    const COLORREF hot = C(CExtPaintManager::TC_XP_HOT_BORDER);
    // All four outer edges, 60 pixels per row and 24 per column, are the hot border colour.
    EXPECT_EQ(px.CountColor(hot, CRect(0, 0, kW, 1)), kW);
    EXPECT_EQ(px.CountColor(hot, CRect(0, kH - 1, kW, kH)), kW);
    EXPECT_EQ(px.CountColor(hot, CRect(0, 0, 1, kH)), kH);
    EXPECT_EQ(px.CountColor(hot, CRect(kW - 1, 0, kW, kH)), kH);
    EXPECT_EQ(px.At(kW / 2, kH / 2), C(CExtPaintManager::TC_FACE_ACTIVE));
}

TEST_F(PushButtons, Office2003GradientFacesFollowTheScheme)
{
    // The depth override lasts until TearDown resets the hooks.
    ExtTestHooks().nScreenBitsPerPixel = 32;
    {
        // The gradient checks run while luna exists; after its block OnSysColorChange is called
        // and the manager's first gradient index must be -1.
        kxtest::FakeLunaStyle luna;
        auto* pm = new CExtPaintManagerOffice2003;
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(pm));
        Canvas c;
        Params p = Button(true, true, false, true, false);
        g_PaintManager->PaintPushButton(c.dc, p);
        const kxgui::PixelBuffer px = c.canvas.Pixels();
        // Two raw colour indices for the top and bottom of the face; the assert keeps them more
        // than 30 apart in some channel, so the 8-tolerance checks can tell them apart.
        const COLORREF from = C(3021), to = C(3022);
        ASSERT_FALSE(Near(from, to, 30));
        // top to bottom, the same across each row
        EXPECT_TRUE(Near(px.At(kW / 2, 0), from, 8));
        EXPECT_TRUE(Near(px.At(kW / 2, kH - 1), to, 8));
        // Columns 3 and 57 of the middle row match, so the gradient runs only top to bottom.
        EXPECT_EQ(px.At(3, kH / 2), px.At(kW - 3, kH / 2));

        // the state's gradient also stands for a button's own background
        Canvas d;
        Params q = Button(true, true, false, true, false);
        // A near-black own background that, if painted, would show in the count below.
        q.BackgroundColor = RGB(9, 9, 9);
        g_PaintManager->PaintPushButton(d.dc, q);
        const kxgui::PixelBuffer qx = d.canvas.Pixels();
        EXPECT_TRUE(Near(qx.At(kW / 2, 0), from, 8));
        EXPECT_EQ(qx.CountColor(RGB(9, 9, 9), CRect(0, 0, kW, kH)), 0);
    }
    // without the style the face is solid
    g_PaintManager->OnSysColorChange();
    // The installed manager is the Office 2003 one created above, so the downcast holds.
    auto* pm = static_cast<CExtPaintManagerOffice2003*>(g_PaintManager.operator->());
    EXPECT_EQ(pm->ButtonGradientIndices[0], -1);
    Canvas c;
    Params p = Button(true, true, false, true, false);
    g_PaintManager->PaintPushButton(c.dc, p);
    // Solid: all 1440 button pixels in the active face colour.
    EXPECT_EQ(c.canvas.Pixels().CountColor(C(CExtPaintManager::TC_FACE_ACTIVE), CRect(0, 0, kW, kH)), kW * kH);
}

TEST_F(PushButtons, MeasureTextBoundsStartsAtTheOriginAndExpandsTabs)
{
    Canvas c;
    CFont& font = g_PaintManager->FontNormal;
    // A single line holding a tab; the width check shows the tab was expanded, adding more than 10
    // pixels over "ab".
    const CRect rcTab = CExtPaintManager::MeasureTextBounds(c.dc, font, "a\tb", DT_SINGLELINE);
    const CRect rcPlain = CExtPaintManager::MeasureTextBounds(c.dc, font, "ab", DT_SINGLELINE);
    EXPECT_EQ(rcTab.TopLeft(), CPoint(0, 0));
    EXPECT_GT(rcTab.Width(), rcPlain.Width() + 10);
    // For text without tabs the width helper and the bounds agree.
    EXPECT_EQ(CExtPaintManager::MeasureTextWidth(c.dc, font, "ab"), rcPlain.Width());
}

} // namespace
