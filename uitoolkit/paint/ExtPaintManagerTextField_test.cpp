// The text field: its frame and fill by state in the classic and XP looks,
// its text, its drop-down button, and a gallery of every state per theme.
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/toolkit/ExtRtlModes.h"
#include "tests/support/toolkit/ExtTestThemes.h"

#include <gtest/gtest.h>

#include <string>

namespace paint_manager_text_field_test
{

// Tests the text field painter in the classic and XP looks. Each case paints a single field onto a
// canvas filled with a marker colour, then checks frame, fill, button and arrow pixels against
// theme colours. The text is checked in its enabled and greyed colours and in left-to-right and
// right-to-left layouts. A gallery of every state per theme is saved as images. System colours are
// injected through test hooks, which the fixture resets around each test, and the default theme is
// reinstalled afterwards.
const COLORREF kBack = RGB(1, 2, 3);
const BYTE kDropDown = 1, kHot = 2, kPressed = 4, kEnabled = 8;

// Builds the parameters the way a field control would: the inner rectangle is the outer one
// deflated by 2, with the button width taken off for a drop-down.
CExtPaintManager::TextFieldParams Field(const CRect& rcOuter, BYTE nFlags, const char* pszText = "")
{
    CExtPaintManager::TextFieldParams p;
    p.m_rcOuter = rcOuter;
    p.m_rcInner = rcOuter;
    p.m_rcInner.DeflateRect(2, 2);
    // the text part leaves the drop-down button room
    if ((nFlags & kDropDown) != 0)
        p.m_rcInner.right -= ::GetSystemMetrics(SM_CXHTHUMB);
    p.m_nFlags = nFlags;
    p.m_sText = pszText;
    // Top-aligned single-line text, so the text position is predictable for the pixel counts
    // below.
    p.m_nDrawTextFlags = DT_SINGLELINE | DT_LEFT | DT_TOP;
    return p;
}

// Pixels the painter leaves untouched keep kBack, which lets the tests tell painted from unpainted
// pixels.
kxgui::PixelBuffer PaintField(const CExtPaintManager::TextFieldParams& p, int cx = 140, int cy = 40)
{
    kxgui::DibCanvas canvas(cx, cy, kBack);
    CDC dc;
    dc.Attach(canvas.Dc());
    g_PaintManager->PaintTextField(dc, p);
    dc.Detach();
    return canvas.Pixels();
}

class TextField : public ::testing::Test
{
protected:
    // Starts each test with default hooks, so no injected colour or depth leaks in from an earlier
    // test.
    void SetUp() override { ExtTestHooks() = ExtPaintTestHooks(); }
    void TearDown() override
    {
        ExtTestHooks() = ExtPaintTestHooks();
        // Installing null restores the default theme.
        g_PaintManager.InstallPaintManager(nullptr);
    }
    // Reads the installed theme's colour table, not the live system colours.
    static COLORREF C(int nIndex) { return g_PaintManager->GetColor(nIndex); }
};

const CRect kOuter(10, 8, 110, 30);

TEST_F(TextField, ClassicFrameAndFillByState)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    struct
    {
        BYTE nFlags;
        COLORREF clrTopLeft, clrBottomRight, clrInner;
    } cases[] = {
        // enabled and quiet: no frame, the window colour inside
        {kEnabled, kBack, kBack, C(COLOR_WINDOW)},
        // hot or pressed: sunken
        {kEnabled | kHot, C(COLOR_3DSHADOW), C(COLOR_3DHILIGHT), C(COLOR_WINDOW)},
        {kEnabled | kPressed, C(COLOR_3DSHADOW), C(COLOR_3DHILIGHT), C(COLOR_WINDOW)},
        // disabled: a flat frame one pixel in across and two down, the face inside
        {kHot, C(COLOR_WINDOW), C(COLOR_WINDOW), C(COLOR_3DFACE)},
    };
    for (const auto& c : cases)
    {
        const kxgui::PixelBuffer px = PaintField(Field(kOuter, c.nFlags));
        // The disabled insets match the painter's DeflateRect(1, 2).
        const int nInsetX = (c.nFlags & kEnabled) != 0 ? 0 : 1, nInsetY = (c.nFlags & kEnabled) != 0 ? 0 : 2;
        EXPECT_EQ(px.At(kOuter.left + nInsetX, kOuter.top + nInsetY), c.clrTopLeft) << int(c.nFlags);
        EXPECT_EQ(px.At(kOuter.right - 1 - nInsetX, kOuter.bottom - 1 - nInsetY), c.clrBottomRight) << int(c.nFlags);
        EXPECT_EQ(px.At(kOuter.CenterPoint().x, kOuter.CenterPoint().y), c.clrInner) << int(c.nFlags);
        if (nInsetX != 0)
        {
            // This column is inside the outer rectangle but outside the deflated disabled frame,
            // so it must still be the background.
            EXPECT_EQ(px.At(kOuter.left, kOuter.top + 5), kBack) << "a disabled field leaves its outer ring";
        }
    }
}

TEST_F(TextField, ClassicDropDownButton)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    const int cxButton = ::GetSystemMetrics(SM_CXHTHUMB);
    // enabled: the combo frame's button, which is not the window colour
    kxgui::PixelBuffer px = PaintField(Field(kOuter, kEnabled | kDropDown));
    // Samples the middle of the button area three rows down, which lies inside the combo frame's
    // button.
    EXPECT_NE(px.At(kOuter.right - cxButton / 2, kOuter.top + 3), C(COLOR_WINDOW));
    // disabled: a flat frame and the arrow in the button text colour at the right
    const CRect rcFrame(kOuter.left + 1, kOuter.top + 2, kOuter.right - 1, kOuter.bottom - 2);
    px = PaintField(Field(kOuter, kDropDown));
    EXPECT_EQ(px.At(rcFrame.left, rcFrame.top), C(COLOR_WINDOW));
    const CRect rcButton(rcFrame.right - cxButton, rcFrame.top, rcFrame.right, rcFrame.bottom);
    // Requires more than three pixels so that stray edge pixels alone do not pass.
    EXPECT_GT(px.CountColor(C(COLOR_BTNTEXT), rcButton), 3) << "the arrow";
}

TEST_F(TextField, XpBorderOnlyWhenHotOrPressed)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    const COLORREF clrBorder = C(CExtPaintManager::TC_XP_HOT_BORDER);
    // Matches the inner rectangle built by Field for a field with no button.
    const CRect rcInner(kOuter.left + 2, kOuter.top + 2, kOuter.right - 2, kOuter.bottom - 2);
    struct
    {
        BYTE nFlags;
        COLORREF clrEdge;
        int nGrow;
    } cases[] = {
        {kEnabled, ::GetSysColor(COLOR_WINDOW), 0},
        {kEnabled | kHot, clrBorder, 1},
        {kEnabled | kPressed, clrBorder, 1},
        {0, C(CExtPaintManager::TC_XP_EDGE_NORMAL), 1},
    };
    for (const auto& c : cases)
    {
        const kxgui::PixelBuffer px = PaintField(Field(kOuter, c.nFlags));
        // the rectangle is the inner one a pixel lower, grown unless quiet
        const CRect r(rcInner.left - c.nGrow, rcInner.top - c.nGrow, rcInner.right + c.nGrow,
                      rcInner.bottom + 1 + c.nGrow);
        EXPECT_EQ(px.At(r.left, r.top + 4), c.clrEdge) << int(c.nFlags);
        EXPECT_EQ(px.At(r.right - 1, r.bottom - 1), c.clrEdge) << int(c.nFlags);
        // The column just left of the rectangle must stay the background, which shows the frame
        // grew by exactly one pixel.
        EXPECT_EQ(px.At(r.left - 1, r.top + 4), kBack) << int(c.nFlags);
    }
}

TEST_F(TextField, XpHotDropDownPaintsAPushButtonBesideTheField)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    const int cxButton = ::GetSystemMetrics(SM_CXHTHUMB);
    CExtPaintManager::TextFieldParams p = Field(CRect(10, 8, 90, 30), kEnabled | kHot | kDropDown);
    const kxgui::PixelBuffer px = PaintField(p);
    // the field grows by one pixel and the button sits right of it
    const int nButtonLeft = p.m_rcInner.right + 1;
    // The last column of the widened field rectangle is where the hot border runs down the
    // button's right side.
    EXPECT_EQ(px.At(nButtonLeft + cxButton - 1, 15), C(CExtPaintManager::TC_XP_HOT_BORDER));
    EXPECT_NE(px.At(nButtonLeft + 3, 12), ::GetSysColor(COLOR_WINDOW)) << "the hot push button's face";
    EXPECT_EQ(px.At(p.m_rcInner.left + 1, 12), ::GetSysColor(COLOR_WINDOW));
}

// Injects distinct colours, so the arrow colour can be traced back to the system colour the
// theme's table was built from.
COLORREF ArrowSysColor(int n)
{
    switch (n)
    {
    case COLOR_HIGHLIGHTTEXT: return RGB(1, 200, 3);
    case COLOR_BTNTEXT: return RGB(7, 8, 9);
    default: return ::GetSysColor(n);
    }
}

// The XP drop-down arrow: the hot text colour whenever the field is
// pressed, the table's button text while enabled, the live shadow colour
// while disabled.
TEST_F(TextField, XpArrowColourByState)
{
    ExtTestHooks().pfnSysColor = ArrowSysColor;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    const int cxButton = ::GetSystemMetrics(SM_CXHTHUMB);
    struct
    {
        BYTE nFlags;
        COLORREF clrArrow;
    } cases[] = {
        {kEnabled, RGB(7, 8, 9)},
        {kEnabled | kPressed, RGB(1, 200, 3)},
        {0, ::GetSysColor(COLOR_3DSHADOW)},
        {kPressed, RGB(1, 200, 3)},
    };
    for (const auto& c : cases)
    {
        // Every case has a drop-down, so each state paints an arrow.
        const CExtPaintManager::TextFieldParams p = Field(kOuter, c.nFlags | kDropDown);
        const kxgui::PixelBuffer px = PaintField(p);
        // Covers the button in both the quiet and the grown layout: one pixel wider, one row
        // higher and two rows lower than the quiet button.
        const CRect rcButton(p.m_rcInner.right, p.m_rcInner.top - 1, p.m_rcInner.right + cxButton + 1,
                             p.m_rcInner.bottom + 2);
        // the 5 x 3 arrow, nine pixels
        EXPECT_EQ(px.CountColor(c.clrArrow, rcButton), 9) << int(c.nFlags);
        // The same count over the whole canvas proves that no other part of the field uses the
        // arrow's colour.
        EXPECT_EQ(px.CountColor(c.clrArrow, CRect(0, 0, 140, 40)), 9) << int(c.nFlags);
    }
}

TEST_F(TextField, TextIsDrawnInTheButtonTextColourOrGreyed)
{
    for (int nTheme : {0, 1})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        // The text rectangle reflects PaintFieldText's offsets: 2 for the inner deflate plus 5
        // across and 2 down.
        const CRect rcText(kOuter.left + 2 + 5, kOuter.top + 2 + 2, kOuter.right - 2, kOuter.bottom - 2);
        kxgui::PixelBuffer px = PaintField(Field(kOuter, kEnabled, "Wide WWW text"));
        EXPECT_GT(px.CountColor(::GetSysColor(COLOR_BTNTEXT), rcText), 10) << ExtTestThemeName(nTheme);
        px = PaintField(Field(kOuter, 0, "Wide WWW text"));
        EXPECT_GT(px.CountColor(::GetSysColor(COLOR_3DSHADOW), rcText), 10) << ExtTestThemeName(nTheme);
        // A disabled field must not mix in any enabled-colour text pixels.
        EXPECT_EQ(px.CountColor(::GetSysColor(COLOR_BTNTEXT), rcText), 0) << ExtTestThemeName(nTheme);
    }
}

TEST_F(TextField, TextKeepsToTheRightOnlyWhenBitZeroOfTheLanguageAnswerIsSet)
{
    const CRect rcLeftHalf(kOuter.left, kOuter.top, kOuter.CenterPoint().x, kOuter.bottom);
    const CRect rcRightHalf(kOuter.CenterPoint().x, kOuter.top, kOuter.right, kOuter.bottom);
    const COLORREF clrText = ::GetSysColor(COLOR_BTNTEXT);
    // True only when the text "WW" falls wholly in the right half of the field.
    const auto textOnTheRight = [&]
    {
        const kxgui::PixelBuffer px = PaintField(Field(kOuter, kEnabled, "WW"));
        return px.CountColor(clrText, rcRightHalf) > 0 && px.CountColor(clrText, rcLeftHalf) == 0;
    };
    // The answers the helper collects for the lambda across right-to-left modes must match its
    // expectation keyed on bit zero.
    EXPECT_EQ(ExtAnswersByRtlMode(textOnTheRight), ExtRtlByBitZero());
}

TEST_F(TextField, GalleryPerTheme)
{
    // The four columns are quiet, hot, pressed and disabled; the second row repeats them with a
    // drop-down button.
    const BYTE states[] = {kEnabled, kEnabled | kHot, kEnabled | kPressed, 0};
    for (int nTheme = 0; nTheme < kExtTestThemeCount; ++nTheme)
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(NewExtTestTheme(nTheme)));
        // The background is the theme's table entry 1000, so each theme's gallery shows the field
        // against that theme's own colour.
        kxgui::DibCanvas canvas(4 * 130 + 10, 2 * 36 + 10, g_PaintManager->GetColor(1000));
        CDC dc;
        dc.Attach(canvas.Dc());
        for (int nRow = 0; nRow < 2; ++nRow)
            for (int i = 0; i < 4; ++i)
            {
                const CRect rc(10 + i * 130, 10 + nRow * 36, 120 + i * 130, 32 + nRow * 36);
                g_PaintManager->PaintTextField(dc, Field(rc, states[i] | (nRow == 1 ? kDropDown : 0), "Field"));
            }
        dc.Detach();
        // Only checks that the image was saved; how the image looks is not asserted.
        EXPECT_FALSE(
            kxgui::SaveArtifact(canvas.Pixels(), std::string("text_field_") + ExtTestThemeName(nTheme) + ".png")
                .empty());
    }
}

} // namespace
