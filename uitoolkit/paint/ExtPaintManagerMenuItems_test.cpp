// Popup-menu items painted by the classic, XP and Office 2003 themes:
// selection areas, icon cells, gutters and direction, probed on a DIB, and a
// gallery of items in every theme.
#include "uitoolkit/bars/ExtToolControlBar.h"
#include "uitoolkit/commands/ExtPopupMenuWnd.h"
#include "uitoolkit/commands/ExtResourceManager.h"
#include "uitoolkit/core/ExtBitmapRoutines.h"
#include "uitoolkit/core/ExtGlyphBitmap.h"
#include "uitoolkit/paint/ExtCmdIcon.h"
#include "uitoolkit/paint/ExtPaintManager.h"
#include "uitoolkit/paint/ExtPaintRecords.h"

#include "tests/gui/GuiHarness.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace paint_manager_menu_items_test
{

using PM = CExtPaintManager;
// A colour that no theme uses for its menus, so counting it finds the icon's pixels alone.
const COLORREF kIconRed = RGB(220, 20, 30);

class MenuItems : public ::testing::Test
{
protected:
    // Each test installs its own theme. Passing nullptr to InstallPaintManager after each test
    // keeps the next test from starting with this one's theme.
    void TearDown() override { g_PaintManager.InstallPaintManager(nullptr); }
};

// A solid red icon of the given size.
void MakeIcon(CExtCmdIcon& icon, int cx, int cy)
{
    COLORREF* pBits = nullptr;
    // The icon is a 32-bit DIB, every pixel red. Magenta is the transparency key, so no pixel of
    // it is transparent.
    HBITMAP hBitmap = PM::CreateDibSection32(cx, cy, &pBits);
    for (int i = 0; i < cx * cy; ++i)
        pBits[i] = CExtBitmapRoutines::ColorRefToPixel(kIconRed);
    icon.AssignFromHBITMAP(hBitmap, RGB(255, 0, 255));
}

PM::MenuItemParams Item(const RECT& rc, int nIconArea, CExtCmdIcon* pIcon, bool bSelected, bool bChecked,
                        bool bPopup = false, CObject* pOwner = nullptr)
{
    // The owner, item rectangle and row rectangle come from the caller. The text is "&Item" and
    // the accelerator "Ctrl+I". Radio and rarely used are off, and the item is enabled.
    return PM::MenuItemParams(pOwner, rc, rc, nIconArea, "&Item", "Ctrl+I", pIcon, bPopup, bSelected, bChecked, false,
                              false, true, false, false, false, 0, nullptr);
}

bool Near(COLORREF a, COLORREF b, int nTolerance)
{
    // Compares per channel, so a gradient sample may differ by the tolerance in each of red, green
    // and blue.
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

TEST_F(MenuItems, ClassicSelectionCoversTheIconAreaOnlyWithoutIconOrMark)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    const COLORREF clrHighlight = PM::SysColor(COLOR_HIGHLIGHT);
    const RECT rc = {0, 0, 200, 22};
    CExtCmdIcon icon;
    MakeIcon(icon, 16, 16);
    const struct
    {
        const char* name;
        CExtCmdIcon* icon;
        bool checked;
        bool coversIconArea;
    } cases[] = {{"plain", nullptr, false, true}, {"checked", nullptr, true, false}, {"icon", &icon, false, false}};
    for (const auto& c : cases)
    {
        kxgui::DibCanvas canvas(200, 22);
        CDC* pDC = CDC::FromHandle(canvas.Dc());
        // A selected item with a 24-pixel icon area. Only the plain item is filled from x = 1, so
        // pixel (1, 1) is highlighted for it alone.
        PM::MenuItemParams p = Item(rc, 24, c.icon, true, c.checked);
        g_PaintManager->PaintMenuItem(*pDC, p);
        const kxgui::PixelBuffer px = canvas.Pixels();
        EXPECT_EQ(px.At(1, 1) == clrHighlight, c.coversIconArea) << c.name;
        EXPECT_EQ(px.At(30, 1), clrHighlight) << c.name; // the text area is always selected
    }
}

TEST_F(MenuItems, SmallIconsSitInSquareCells)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    const struct
    {
        int cx, cy, top;
    } cases[] = {{16, 12, (22 - 16) / 2}, {20, 12, (22 - 12) / 2}};
    for (const auto& c : cases)
    {
        CExtCmdIcon icon;
        MakeIcon(icon, c.cx, c.cy);
        kxgui::DibCanvas canvas(200, 22);
        PM::MenuItemParams p = Item(CRect(0, 0, 200, 22), 24, &icon, false, false);
        g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
        const kxgui::PixelBuffer px = canvas.Pixels();
        // Scans row by row and stops at the first red pixel, which is the icon's top-left corner.
        int nTop = -1, nLeft = -1;
        for (int y = 0; y < 22 && nTop < 0; ++y)
            for (int x = 0; x < 40 && nTop < 0; ++x)
                if (px.At(x, y) == kIconRed)
                {
                    nTop = y;
                    nLeft = x;
                }
        EXPECT_EQ(nTop, c.top) << c.cx << "x" << c.cy;
        EXPECT_EQ(nLeft, (24 - c.cx) / 2) << c.cx << "x" << c.cy;
        // Exactly cx * cy red pixels means the icon is drawn unscaled and uncovered.
        EXPECT_EQ(px.CountColor(kIconRed, {0, 0, 40, 22}), c.cx * c.cy);
    }
}

// A theme that retints a system entry of its table (as the Office 2003 Luna
// colours do with the faces and shadows) retints its menu items with it.
TEST_F(MenuItems, SystemColoursComeFromTheThemesTable)
{
    // The tint must be a colour that none of the themes puts at the probed pixels by default.
    const COLORREF kTint = RGB(1, 130, 7);
    const struct
    {
        const char* name;
        bool bXp;
        int nEntry;
        bool bSelected, bEnabled, bRarely;
        RECT probe; // where the entry's colour must show
    } cases[] = {
        {"classic selection", false, COLOR_HIGHLIGHT, true, true, false, {30, 1, 190, 21}},
        {"classic rarely-used band", false, COLOR_3DSHADOW, false, true, true, {0, 0, 200, 1}},
        {"xp disabled text", true, COLOR_3DSHADOW, false, false, false, {28, 3, 120, 19}},
    };
    for (const auto& c : cases)
    {
        CExtPaintManager* pTheme = c.bXp ? new CExtPaintManagerXP : new CExtPaintManager;
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
        // The tint goes into the installed theme's table after installation. The painting below
        // reads it through GetColor and does not call the system's colour directly.
        pTheme->InstallColor(kTint, c.nEntry);
        kxgui::DibCanvas canvas(200, 22);
        PM::MenuItemParams p(nullptr, CRect(0, 0, 200, 22), CRect(0, 0, 200, 22), 24, "&Item", "", nullptr, false,
                             c.bSelected, false, false, false, c.bEnabled, c.bRarely, false, false, 0, nullptr);
        g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
        EXPECT_GT(canvas.Pixels().CountColor(kTint, c.probe), 0) << c.name;
    }
}

TEST_F(MenuItems, Office2003GutterRunsThroughItsThreeColours)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    kxgui::DibCanvas canvas(200, 22);
    PM::MenuItemParams p = Item(CRect(0, 0, 200, 22), 24, nullptr, false, false);
    g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
    const kxgui::PixelBuffer px = canvas.Pixels();
    // Samples the gutter at its first, middle and last columns against three table entries. The
    // last column, where the gradient ends, gets a wider tolerance.
    EXPECT_TRUE(Near(px.At(0, 5), g_PaintManager->GetColor(3015), 2));
    EXPECT_TRUE(Near(px.At(12, 5), g_PaintManager->GetColor(3016), 2));
    EXPECT_TRUE(Near(px.At(23, 5), g_PaintManager->GetColor(3017), 12));
    EXPECT_EQ(px.At(100, 2), g_PaintManager->GetColor(PM::TC_XP_LIGHT_FACE));

    // a separator shares the gutter and draws its line after it
    kxgui::DibCanvas sep(200, 8);
    // A separator with a 24-pixel gutter. Its line starts 3 pixels after the gutter, so column 26
    // still shows the body face and column 30 shows the line.
    g_PaintManager->PaintMenuSeparator(*CDC::FromHandle(sep.Dc()), CRect(0, 0, 200, 8), 24, false, nullptr, 0);
    const kxgui::PixelBuffer sx = sep.Pixels();
    EXPECT_TRUE(Near(sx.At(0, 3), g_PaintManager->GetColor(3015), 2));
    EXPECT_EQ(sx.At(30, 3), g_PaintManager->GetColor(PM::TC_XP_SOFT_SHADOW));
    EXPECT_EQ(sx.At(26, 3), g_PaintManager->GetColor(PM::TC_XP_LIGHT_FACE));
}

TEST_F(MenuItems, ItemsAndButtonsOfRightToLeftMenusRunRightToLeft)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    // SetRTLMode returns the previous mode, which is restored once the checks are done.
    const int nOldMode = g_ResourceManager->SetRTLMode(1);
    CExtPopupMenuWnd root;
    CExtPopupMenuWnd::MENUITEMDATA sub;
    sub.SetCmdID(CExtPopupMenuWnd::CMD_POPUP);
    ASSERT_TRUE(sub.ConstructPopup());
    sub.GetPopup()->UpdateFromMenu(nullptr, false);
    root.ItemInsertRecord(-1, sub, 0);
    // a sub-menu asks its parent
    root.GetItemAt(0).GetPopup()->UpdateFromMenu(nullptr, false);
    // The button's owner is the root menu. Its direction follows the resource manager's mode while
    // it is being checked, turning to left to right once the mode is set to 0.
    PM::PushButtonParams button(&root, true, CRect(0, 0, 40, 20), "", nullptr, true, false, false, false, true, true,
                                false, false, 0);
    EXPECT_TRUE(button.IsRightToLeft());

    CExtCmdIcon icon;
    MakeIcon(icon, 16, 16);
    kxgui::DibCanvas canvas(200, 22);
    PM::MenuItemParams p = Item(CRect(0, 0, 200, 22), 24, &icon, false, false, false, &root);
    g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
    const kxgui::PixelBuffer px = canvas.Pixels();
    // Right to left, the 16 x 16 icon sits at 184 moved 4 to the left, so all 256 of its pixels
    // fall in the rightmost 24 columns.
    EXPECT_EQ(px.CountColor(kIconRed, {200 - 24, 0, 200, 22}), 256); // icon at the right
    g_ResourceManager->SetRTLMode(0);
    EXPECT_FALSE(button.IsRightToLeft());
    g_ResourceManager->SetRTLMode(nOldMode);
    // The submenu built above is destroyed here, so nothing of it outlives the test.
    root.GetItemAt(0).DestroyPopup();
}

TEST_F(MenuItems, ToolBarExpandButtonDrawsChevronsOnlyForHiddenButtons)
{
    // Both the classic and the XP theme must draw the same glyphs.
    for (CExtPaintManager* pTheme : {new CExtPaintManager, static_cast<CExtPaintManager*>(new CExtPaintManagerXP)})
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(pTheme));
        const COLORREF clrText = g_PaintManager->GetColor(PM::TC_TEXT_NORMAL);
        const COLORREF clrShadow = g_PaintManager->GetColor(COLOR_3DSHADOW);
        const struct
        {
            bool completelyVisible, enabled;
            bool chevrons;
        } cases[] = {{true, true, false}, {false, true, true}, {false, false, false}};
        for (const auto& c : cases)
        {
            kxgui::DibCanvas canvas(14, 40, RGB(255, 255, 255));
            g_PaintManager->PaintToolBarExpandButton(*CDC::FromHandle(canvas.Dc()), CRect(0, 0, 14, 40), true,
                                                     c.completelyVisible, c.enabled, false, false, nullptr, 0, false);
            const kxgui::PixelBuffer px = canvas.Pixels();
            // On a 14 x 40 vertical button, the chevrons sit in the upper half and the arrow in
            // the lower half.
            const RECT top = {0, 0, 14, 20}, bottom = {0, 20, 14, 40};
            // A disabled button draws its glyphs in the shadow colour, so counting that colour
            // finds them.
            const COLORREF clrGlyph = c.enabled ? clrText : clrShadow;
            EXPECT_EQ(px.CountColor(clrGlyph, top) > 0, c.chevrons) << c.completelyVisible << c.enabled;
            EXPECT_GT(px.CountColor(clrGlyph, bottom), 0) << c.completelyVisible << c.enabled; // the arrow
        }
    }
}

// The lowest row of a 200 x 26 picture that holds the colour, or -1.
int LowestRowOf(const kxgui::PixelBuffer& px, COLORREF color)
{
    // Scans upwards from the bottom row, so the first hit is the lowest row.
    for (int y = 25; y >= 0; --y)
        if (px.CountColor(color, {0, y, 200, y + 1}) > 0)
            return y;
    return -1;
}

TEST_F(MenuItems, Office2003ExpandButtonIsTheGradientEndOfItsBar)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    // The solid lower part checked below depends on the theme using no Luna scheme.
    ASSERT_FALSE(g_PaintManager->IsLunaSchemeUsed());
    HWND hParent = kxgui::CreateTestWindow(240, 60, "expand button");
    ASSERT_NE(hParent, nullptr);
    CExtToolControlBar bar;
    ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 26),
                             CWnd::FromHandle(hParent), 1));
    // The bar-end gradient below is tested with TbOptGradientUndocked set; later checks turn it
    // into the plain XP button.
    bar.m_nToolBarOptions |= CExtToolControlBar::TbOptGradientUndocked;
    CExtBarContentExpandButton button(&bar);
    auto C = [](int nIndex) { return g_PaintManager->GetColor(nIndex); };
    const COLORREF clrArrow = C(PM::TC_2003_CHEVRON_ARROW_DARK), clrWhite = RGB(255, 255, 255);
    auto paint = [&](bool bCompletelyVisible, bool bEnabled, bool bPushed, bool bHover)
    {
        kxgui::DibCanvas canvas(200, 26, clrWhite);
        g_PaintManager->PaintToolBarExpandButton(*CDC::FromHandle(canvas.Dc()), CRect(186, 2, 200, 24), true,
                                                 bCompletelyVisible, bEnabled, bPushed, bHover, &button, 0, false);
        return canvas.Pixels();
    };
    const RECT top = {0, 0, 200, 13}, bottom = {0, 13, 200, 26};
    // the bar end runs from the button's left edge (186) to the bar's right
    // edge, rounded at the bar's corners
    const struct
    {
        bool completelyVisible, pushed, hover;
        int first, last;
    } cases[] = {
        {false, false, false, PM::TC_2003_CHEVRON_LIGHT, PM::TC_2003_CHEVRON_DARK},
        {true, false, true, PM::TC_2003_CHEVRON_HOT_LIGHT, PM::TC_2003_CHEVRON_HOT_DARK},
        {false, true, true, PM::TC_2003_CHEVRON_PRESSED_DARK, PM::TC_2003_CHEVRON_PRESSED_LIGHT},
    };
    for (const auto& c : cases)
    {
        const kxgui::PixelBuffer px = paint(c.completelyVisible, true, c.pushed, c.hover);
        // Each state's picture is saved for inspection. An empty result from the save fails the
        // test.
        EXPECT_FALSE(
            kxgui::SaveArtifact(px, "toolbar-expand-office2003-" + std::to_string(&c - cases) + ".png").empty());
        // Column 188 lies inside the bar end. Its top and bottom rows must match the state's first
        // and last gradient colours.
        EXPECT_TRUE(Near(px.At(188, 0), C(c.first), 12)) << c.first;
        EXPECT_TRUE(Near(px.At(188, 24), C(c.last), 12)) << c.last;
        EXPECT_EQ(px.At(199, 0), clrWhite) << c.first;                                // rounded corner
        // The bar end begins at the button's left edge, so the 182 columns left of it stay white.
        EXPECT_EQ(px.CountColor(clrWhite, {0, 0, 182, 26}), 182 * 26);                // nothing left of the bar end
        EXPECT_EQ(px.CountColor(clrArrow, top) > 0, !c.completelyVisible) << c.first; // chevrons
        EXPECT_GT(px.CountColor(clrArrow, bottom), 0) << c.first;                     // the arrow
        EXPECT_GT(px.CountColor(C(PM::TC_2003_CHEVRON_ARROW_LIGHT), bottom), 0) << c.first;
    }
    // without a Luna scheme the lower two fifths are solid
    EXPECT_EQ(paint(true, true, false, false).At(187, 24), C(PM::TC_2003_CHEVRON_DARK));

    // a disabled button and a bar that keeps the XP shape get the XP button,
    // which stays inside its own rectangle
    EXPECT_EQ(paint(false, false, false, false).At(184, 12), clrWhite);
    bar.m_nToolBarOptions |= CExtToolControlBar::TbOptXpExpandButton;
    EXPECT_EQ(paint(false, true, false, false).At(184, 12), clrWhite);
    bar.m_nToolBarOptions &= ~CExtToolControlBar::TbOptXpExpandButton;

    // the 9x family's larger corners move the glyphs two pixels down
    const int nLowest = LowestRowOf(paint(false, true, false, false), clrArrow);
    // The OS flags are global. They are saved, changed only for one paint, and restored before the
    // bar is destroyed.
    const auto savedFlags = g_PaintManager.OsFlags;
    g_PaintManager.OsFlags.Win9x = true;
    EXPECT_EQ(LowestRowOf(paint(false, true, false, false), clrArrow), nLowest + 2);
    g_PaintManager.OsFlags = savedFlags;

    bar.DestroyWindow();
    ::DestroyWindow(hParent);

    // a bar without a window has no client rectangle to end: the XP button
    // is drawn in the button's own rectangle
    CExtToolControlBar windowless;
    // The bar has no window. With the gradient option still set, the button is drawn inside its
    // own rectangle, with nothing drawn to the left.
    windowless.m_nToolBarOptions |= CExtToolControlBar::TbOptGradientUndocked;
    CExtBarContentExpandButton orphan(&windowless);
    kxgui::DibCanvas canvas(200, 26, clrWhite);
    g_PaintManager->PaintToolBarExpandButton(*CDC::FromHandle(canvas.Dc()), CRect(186, 2, 200, 24), true, false, true,
                                             false, false, &orphan, 0, false);
    const kxgui::PixelBuffer px = canvas.Pixels();
    EXPECT_GT(px.CountColor(C(PM::TC_TEXT_NORMAL), {186, 2, 200, 24}), 0);
    EXPECT_EQ(px.CountColor(clrWhite, {0, 0, 186, 26}), 186 * 26);
}

// The straight edge of the bar end lies on the button's own leading edge
// (the cut's region ends a pixel before its right or bottom side), on
// horizontal and vertical bars and in every state; the fill reaches further
// out only under the rounded ends of that edge.
TEST_F(MenuItems, Office2003BarEndStartsAtItsButtonsLeadingEdge)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    HWND hParent = kxgui::CreateTestWindow(240, 240, "expand button edge");
    ASSERT_NE(hParent, nullptr);
    const COLORREF clrWhite = RGB(255, 255, 255);
    const struct
    {
        bool pushed, hover;
    } states[] = {{false, false}, {false, true}, {true, true}};
    for (const bool bHorz : {true, false})
    {
        // a 200 x 26 bar, or 26 x 200 on its side; (x, y) below is given
        // for the horizontal bar and exchanged for the vertical one
        const CSize size = bHorz ? CSize(200, 26) : CSize(26, 200);
        CExtToolControlBar bar;
        ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), size),
                                 CWnd::FromHandle(hParent), 1));
        bar.m_nToolBarOptions |= CExtToolControlBar::TbOptGradientUndocked;
        CExtBarContentExpandButton button(&bar);
        // Reads (x, y) as given for the horizontal bar and transposes it for the vertical one.
        auto at = [&](const kxgui::PixelBuffer& px, int x, int y) { return bHorz ? px.At(x, y) : px.At(y, x); };
        for (const auto& s : states)
        {
            kxgui::DibCanvas canvas(size.cx, size.cy, clrWhite);
            const CRect rcButton = bHorz ? CRect(186, 2, 200, 24) : CRect(2, 186, 24, 200);
            g_PaintManager->PaintToolBarExpandButton(*CDC::FromHandle(canvas.Dc()), rcButton, bHorz, false, true,
                                                     s.pushed, s.hover, &button, 0, false);
            const kxgui::PixelBuffer px = canvas.Pixels();
            EXPECT_FALSE(kxgui::SaveArtifact(px, std::string("toolbar-expand-edge-") + (bHorz ? "horz-" : "vert-") +
                                                     std::to_string(&s - states) + ".png")
                             .empty());
            const std::string where =
                std::string(bHorz ? "horizontal" : "vertical") + " state " + std::to_string(&s - states);
            // Columns 183 to 185 at mid-height stay white. Column 186, the button's left edge,
            // already shows the fill.
            for (int x = 183; x <= 185; ++x)
                EXPECT_EQ(at(px, x, 12), clrWhite) << where << " at " << x;
            EXPECT_NE(at(px, 186, 12), clrWhite) << where;
            // Column 186 equals column 187. No separate edge line is drawn at the bar end's start.
            EXPECT_EQ(at(px, 186, 12), at(px, 187, 12)) << where; // the fill, not an edge line
            // the fill shows under the rounded corner of the cut, left of the edge
            EXPECT_NE(at(px, 185, 0), clrWhite) << where;
        }
        bar.DestroyWindow();
    }
    ::DestroyWindow(hParent);
}

// The XP menu expand row takes its icon column from the last item of a
// popup menu only; any other owner gets none, as no owner does.
TEST_F(MenuItems, XpMenuExpandRowReadsOnlyAMenusIconColumn)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    CExtPopupMenuWnd popup;
    ASSERT_TRUE(popup.ItemInsertCommand(0x9001, -1, "Item"));
    // Only the menu's own item carries an icon-area width, so a menu owner and any other owner
    // paint differently.
    popup.GetItemAt(0).m_nIconAreaWidth = 20;
    auto paint = [](CObject* pOwner)
    {
        kxgui::DibCanvas canvas(60, 20, RGB(255, 255, 255));
        g_PaintManager->PaintMenuExpandButton(*CDC::FromHandle(canvas.Dc()), CRect(0, 0, 60, 20), false, false, pOwner,
                                              0);
        return canvas.Pixels();
    };
    const kxgui::PixelBuffer none = paint(nullptr), menu = paint(&popup);
    CExtPaintManagerOffice2003 notAMenu;
    // A theme object passed as owner is not a menu, so it must give exactly the same pixels as no
    // owner.
    EXPECT_EQ(paint(&notAMenu).pixels, none.pixels);
    EXPECT_NE(menu.pixels, none.pixels); // the menu's icon column shows
}

TEST_F(MenuItems, XpTearOffBandIsCentred)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
    const COLORREF clrLine = g_PaintManager->GetColor(COLOR_3DSHADOW);
    const struct
    {
        int width, left;
    } cases[] = {{100, 33}, {20, -6}};
    for (const auto& c : cases)
    {
        kxgui::DibCanvas canvas(120, 9);
        const CRect rc(10, 0, 10 + c.width, 9);
        g_PaintManager->PaintMenuTearOffButton(*CDC::FromHandle(canvas.Dc()), rc, false, false, nullptr, 0);
        const kxgui::PixelBuffer px = canvas.Pixels();
        const int nLeft = 10 + c.left;
        const RECT row = {0, 1, 120, 2};
        // Row 1 holds the band's 33 line pixels in either width. Row 2 holds none, because the
        // lines are drawn on every second row.
        EXPECT_EQ(px.CountColor(clrLine, row), 33) << c.width;
        EXPECT_EQ(px.At(nLeft, 1), clrLine) << c.width;
        EXPECT_NE(px.At(nLeft - 1, 1), clrLine) << c.width;
        EXPECT_EQ(px.CountColor(clrLine, {0, 2, 120, 3}), 0) << c.width; // every second row
    }
}

// The Office 2003 tear-off bar: dot pairs every 4 pixels in a band whose
// margins shrink to 10 pixels on a narrow menu; and the menu expand button
// of an odd width drawn in the even area left of its last column.
TEST_F(MenuItems, Office2003TearOffDotsAndExpandDisc)
{
    // The hook forces 32 bits per pixel so the gradient paths are taken. The hooks are reset at
    // the end.
    ExtTestHooks().nScreenBitsPerPixel = 32;
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerOffice2003));
    auto C = [](int nIndex) { return g_PaintManager->GetColor(nIndex); };
    const COLORREF clrDark = C(PM::TC_2003_GRIPPER_DARK), clrLight = C(PM::TC_2003_GRIPPER_LIGHT);
    ASSERT_NE(clrDark, clrLight);
    {
        // 50 wide: the band runs from 10 in to 10 before the end, 3 rows high
        kxgui::DibCanvas canvas(70, 9);
        // The rectangle spans 10 to 60. With 10-pixel margins, the band runs from 20 to 50 and the
        // dots start at x = 20.
        g_PaintManager->PaintMenuTearOffButton(*CDC::FromHandle(canvas.Dc()), CRect(10, 0, 60, 9), false, false,
                                               nullptr, 0);
        const kxgui::PixelBuffer px = canvas.Pixels();
        EXPECT_EQ(px.At(20, 2), clrDark);
        EXPECT_EQ(px.At(24, 2), clrDark);
        EXPECT_NE(px.At(19, 2), clrDark);
        EXPECT_EQ(px.At(22, 4), clrLight);
        // pairs at 20, 24 ... 44: the next one would reach the band's end
        EXPECT_EQ(px.CountColor(clrDark, {0, 2, 70, 3}), 7 * 2);
        EXPECT_EQ(px.CountColor(clrDark, {0, 0, 70, 2}) + px.CountColor(clrDark, {0, 5, 70, 9}), 0);
    }
    {
        // 31 wide: the disc and the chevrons are centred in the left 30 columns
        kxgui::DibCanvas canvas(40, 20);
        g_PaintManager->PaintMenuExpandButton(*CDC::FromHandle(canvas.Dc()), CRect(0, 0, 31, 20), false, false, nullptr,
                                              0);
        const kxgui::PixelBuffer px = canvas.Pixels();
        const COLORREF c1 = C(PM::TC_2003_ALT_LIGHT), c2 = C(PM::TC_2003_ALT_DARK);
        auto disc = [&](int v)
        {
            // mix moves from the second colour towards the first by v / 255. v = 0 gives the
            // second colour exactly.
            auto mix = [&](int a2, int a1) { return a2 - (a2 - a1) * v / 255; };
            return RGB(mix(GetRValue(c2), GetRValue(c1)), mix(GetGValue(c2), GetGValue(c1)),
                       mix(GetBValue(c2), GetBValue(c1)));
        };
        // Centred in the left 30 columns of a 31-wide, 20-high button, the 16 x 16 disc starts at
        // (7, 2).
        const int x0 = (30 - 16) / 2, y0 = (20 - 16) / 2;
        EXPECT_EQ(px.At(x0 + 5, y0), disc(234)); // first row, sixth column
        EXPECT_EQ(px.At(x0 + 11, y0 + 13), disc(0));
        const CExtGlyphBitmap& g = CExtGlyphBitmap::GlyphExpandChevronsVert;
        int nFirstColumn = g.GetSize().cx;
        // Finds the glyph's first column that holds ink, so the expected left edge of the chevrons
        // does not depend on blank columns in the glyph.
        for (int i = 0; i < g.GetSize().cx * g.GetSize().cy; ++i)
            if (g.GetData()[i] != 0)
                nFirstColumn = std::min(nFirstColumn, i % static_cast<int>(g.GetSize().cx));
        const int xGlyph = (30 - g.GetSize().cx) / 2 + nFirstColumn;
        const COLORREF clrText = C(PM::TC_TEXT_NORMAL);
        EXPECT_EQ(px.CountColor(clrText, {0, 0, xGlyph, 20}), 0);
        EXPECT_GT(px.CountColor(clrText, {xGlyph, 0, xGlyph + 1, 20}), 0);
    }
    ExtTestHooks() = ExtPaintTestHooks();
}

// An unselected split item shows an etched line between its command and its
// arrow; an item with a check box in the first half holds the mark there;
// the XP family keeps the accelerator 5 pixels further in.
TEST_F(MenuItems, SplitLineCheckBoxMarkAndXpAccelerator)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    const COLORREF clrText = g_PaintManager->GetColor(PM::TC_TEXT_NORMAL);
    {
        kxgui::DibCanvas canvas(200, 22);
        // A popup item marked as split, unselected, so the etched line is drawn at the arrow's
        // inner edge.
        PM::MenuItemParams p = Item(CRect(0, 0, 200, 22), 24, nullptr, false, false, true);
        p.SplitPopup = true;
        g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
        const kxgui::PixelBuffer px = canvas.Pixels();
        // the arrow's inner edge is at 200 - 3 - 16
        EXPECT_EQ(px.CountColor(g_PaintManager->GetColor(PM::TC_SHADOW_NORMAL), CRect(180, 4, 181, 17)), 13);
        EXPECT_EQ(px.CountColor(g_PaintManager->GetColor(PM::TC_HILIGHT_NORMAL), CRect(181, 4, 182, 17)), 13);
    }
    for (bool bXp : {false, true})
    {
        if (bXp)
        {
            ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManagerXP));
        }
        CExtCmdIcon icon;
        MakeIcon(icon, 16, 16);
        kxgui::DibCanvas canvas(200, 22);
        // A 48-pixel icon area with the icon in its second half, leaving the first half for a 20 x
        // 20 check box at (1, 1).
        PM::MenuItemParams p = Item(CRect(0, 0, 200, 22), 48, &icon, false, false);
        p.IconInSecondHalf = true;
        p.CheckBoxInFirstHalf = true;
        g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
        const kxgui::PixelBuffer px = canvas.Pixels();
        EXPECT_GE(px.CountColor(clrText, CRect(1, 1, 21, 21)), 14) << bXp; // the 7 x 7 mark's colour pixels
    }
    // This part runs with the XP theme installed by the loop. The empty text leaves only the
    // accelerator's ink to find.
    kxgui::DibCanvas canvas(200, 22);
    PM::MenuItemParams p = Item(CRect(0, 0, 200, 22), 24, nullptr, false, false);
    p.Text = "";
    g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
    const kxgui::PixelBuffer px = canvas.Pixels();
    // text rectangle (32, 1, 197, 21): the accelerator ends 16 pixels before
    // 197 - 5
    int xLast = -1;
    for (int x = 0; x < 200; ++x)
        if (px.CountColor(clrText, CRect(x, 0, x + 1, 22)) > 0)
            xLast = x;
    EXPECT_LT(xLast, 197 - 5 - 16);
    // The accelerator is inset 5, so it must end before 176. Since the last column may not carry
    // ink, up to 4 columns of slack are allowed.
    EXPECT_GE(xLast, 197 - 5 - 16 - 4);
}

// The accelerator is placed by its width as drawn. A tab in it is drawn
// unexpanded, so it is measured unexpanded too: "Ctrl+\tF" ends (left to
// right) or starts (right to left) 16 pixels in from the text rectangle's
// edge, as "Ctrl+F" does, and not a tab stop further in.
TEST_F(MenuItems, AcceleratorHoldingATabKeepsItsPlace)
{
    ASSERT_TRUE(g_PaintManager.InstallPaintManager(new CExtPaintManager));
    const COLORREF clrBack = g_PaintManager->GetColor(PM::TC_FACE_NORMAL);
    // a root menu as owner reads the direction from the resource manager
    CExtPopupMenuWnd rtlMenu;
    const int nOldMode = g_ResourceManager->GetRTLMode();
    // item (0, 0, 200, 22) with a 24-pixel icon area and no icon: the text
    // rectangle runs from 25 + 6 to 200 - 6 left to right, from 1 + 6 to
    // 200 - 24 - 6 right to left
    const CRect rc(0, 0, 200, 22);
    for (bool bRTL : {false, true})
    {
        g_ResourceManager->SetRTLMode(bRTL ? 1 : 0);
        for (const char* accel : {"Ctrl+F", "Ctrl+\tF"})
        {
            kxgui::DibCanvas canvas(200, 22);
            PM::MenuItemParams p(bRTL ? &rtlMenu : nullptr, rc, rc, 24, "", accel, nullptr, false, false, false, false,
                                 false, true, false, false, false, 0, nullptr);
            g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
            const kxgui::PixelBuffer px = canvas.Pixels();
            int xFirst = -1, xLast = -1;
            for (int x = 0; x < 200; ++x)
            {
                // A column counts as empty when all 16 rows from 3 to 18 keep the face colour. The
                // first and last other columns bound the accelerator's ink.
                if (px.CountColor(clrBack, CRect(x, 3, x + 1, 19)) == 16)
                    continue;
                if (xFirst < 0)
                    xFirst = x;
                xLast = x;
            }
            const std::string what = std::string(bRTL ? "right to left, " : "left to right, ") +
                                     (std::string(accel).find('\t') != std::string::npos ? "with a tab" : "plain");
            ASSERT_GE(xFirst, 0) << what;
            if (bRTL)
            {
                // Right to left, the text rectangle starts at 7, so the accelerator starts 16
                // pixels in, at 23, with up to 3 columns of slack.
                EXPECT_GE(xFirst, 7 + 16) << what;
                EXPECT_LE(xFirst, 7 + 16 + 3) << what;
            }
            else
            {
                // Left to right, the text rectangle ends at 194, so the accelerator ends before
                // 178.
                EXPECT_LT(xLast, 194 - 16) << what;
                EXPECT_GE(xLast, 194 - 16 - 3) << what;
            }
        }
    }
    g_ResourceManager->SetRTLMode(nOldMode);
}

TEST_F(MenuItems, TheMnemonicsUnderlineLiesUnderItsCharacter)
{
    const struct
    {
        const char* text;
        // 0 is the last character. "MS Office &2000" underlines the "2", three characters before
        // the end.
        int fromEnd; // the underlined character, counted from the last
    } texts[] = {{"MS Office &2000", 3}, {"MS Office 200&3", 0}, {"Visual Studio 200&5", 0}, {"&Tile", 3}};
    const struct
    {
        const char* name;
        CExtPaintManager* (*make)();
        // The disabled classic case checks the embossed text, whose two passes must underline the
        // same character.
        bool enabled;
    } themes[] = {{"classic", [] { return new CExtPaintManager; }, true},
                  {"classic, disabled", [] { return new CExtPaintManager; }, false},
                  {"xp", []() -> CExtPaintManager* { return new CExtPaintManagerXP; }, true},
                  {"office2003", []() -> CExtPaintManager* { return new CExtPaintManagerOffice2003; }, true}};
    for (const auto& t : themes)
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(t.make()));
        for (const auto& c : texts)
        {
            const CRect rc(0, 0, 200, 22);
            kxgui::DibCanvas canvas(200, 22);
            PM::MenuItemParams p(nullptr, rc, rc, 24, c.text, "", nullptr, false, false, false, false, false, t.enabled,
                                 false, false, false, 0, nullptr);
            g_PaintManager->PaintMenuItem(*CDC::FromHandle(canvas.Dc()), p);
            // Finds text lines in the area past the icon area, where only the item text is drawn.
            const std::vector<kxtest::TextInk> lines = kxtest::FindTextLines(canvas.Pixels(), CRect(26, 0, 196, 22));
            const std::string what = std::string(t.name) + ": " + c.text;
            ASSERT_EQ(lines.size(), 1u) << what;
            EXPECT_EQ(kxtest::UnderlinedFromEnd(lines[0]), c.fromEnd)
                << what << ": the underline runs from " << lines[0].underline.first << " to "
                << lines[0].underline.second;
        }
    }
}

// ---- the gallery ----

struct ItemGallery
{
    CExtCmdIcon icon;
    ItemGallery() { MakeIcon(icon, 16, 16); }
    void Paint(CDC& dc, int x0)
    {
        struct Row
        {
            const char* text;
            const char* accel;
            bool icon, popup, selected, checked, radio, enabled;
        };
        // One row for each state, so each theme's picture shows every item look, with an
        // accelerator where one applies.
        const Row rows[] = {
            {"&Plain item", "", false, false, false, false, false, true},
            {"With &icon", "Ctrl+O", true, false, false, false, false, true},
            {"&Checked", "", false, false, false, true, false, true},
            {"&Radio", "", false, false, false, false, true, true},
            {"&Disabled", "Del", false, false, false, false, false, false},
            {"&Selected", "F5", true, false, true, false, false, true},
            {"Sub-&menu", "", false, true, false, false, false, true},
        };
        const int w = 220;
        int y = 4;
        for (const Row& r : rows)
        {
            const CRect rc(x0, y, x0 + w, y + 22);
            PM::MenuItemParams p(nullptr, rc, rc, 24, r.text, r.accel, r.icon ? &icon : nullptr, r.popup, r.selected,
                                 r.checked, r.radio, false, r.enabled, false, false, false, 0, nullptr);
            g_PaintManager->PaintMenuItem(dc, p);
            y += 22;
            // A separator follows the third row, so the picture also shows one between items.
            if (&r == &rows[2])
            {
                g_PaintManager->PaintMenuSeparator(dc, CRect(x0, y, x0 + w, y + 8), 24, false, nullptr, 0);
                y += 8;
            }
        }
        // The expand button's height comes from the theme, so the rows below it move with the
        // theme.
        const int nExpand = g_PaintManager->GetMenuExpandButtonHeight();
        g_PaintManager->PaintMenuExpandButton(dc, CRect(x0, y, x0 + w, y + nExpand), false, false, nullptr, 0);
        y += nExpand + 4;
        g_PaintManager->PaintMenuExpandButton(dc, CRect(x0, y, x0 + w, y + nExpand), true, true, nullptr, 0);
        y += nExpand + 4;
        g_PaintManager->PaintMenuTearOffButton(dc, CRect(x0, y, x0 + w, y + 9), false, false, nullptr, 0);
        y += 13;
        g_PaintManager->PaintMenuTearOffButton(dc, CRect(x0, y, x0 + w, y + 9), true, true, nullptr, 0);
        y += 13;
        // One vertical (14 x 40) and one horizontal (40 x 14, hovered) toolbar expand button close
        // the gallery.
        g_PaintManager->PaintToolBarExpandButton(dc, CRect(x0, y, x0 + 14, y + 40), true, false, true, false, false,
                                                 nullptr, 0, false);
        g_PaintManager->PaintToolBarExpandButton(dc, CRect(x0 + 30, y, x0 + 70, y + 14), false, false, true, false,
                                                 true, nullptr, 0, false);
    }
};

// The window procedure cannot take arguments of its own, so it reaches the gallery through this
// pointer. The pointer is set for the duration of the test only.
ItemGallery* g_pGallery = nullptr;

LRESULT CALLBACK GalleryProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message except WM_PAINT, and any paint while no gallery is set, goes to the default
    // procedure.
    if (message != WM_PAINT || g_pGallery == nullptr)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(hWnd, &ps);
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    ::FillRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    g_pGallery->Paint(*CDC::FromHandle(hDC), 4);
    ::EndPaint(hWnd, &ps);
    return 0;
}

TEST_F(MenuItems, GalleryPerTheme)
{
    ItemGallery gallery;
    g_pGallery = &gallery;
    // The window's height adds up the gallery's item rows, its separator, its expand and tear-off
    // buttons and its toolbar buttons.
    HWND hWnd = kxgui::CreateTestWindow(228, 4 + 7 * 22 + 8 + 2 * 22 + 26 + 44, "menu items", GalleryProc);
    ASSERT_NE(hWnd, nullptr);
    const struct
    {
        const char* name;
        CExtPaintManager* (*make)();
    } themes[] = {{"classic", [] { return new CExtPaintManager; }},
                  {"xp", []() -> CExtPaintManager* { return new CExtPaintManagerXP; }},
                  {"office2003", []() -> CExtPaintManager* { return new CExtPaintManagerOffice2003; }},
                  {"native", []() -> CExtPaintManager* { return new CExtPaintManagerNativeXP; }}};
    for (const auto& t : themes)
    {
        ASSERT_TRUE(g_PaintManager.InstallPaintManager(t.make()));
        ::SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        kxgui::PumpUntilIdle();
        const kxgui::PixelBuffer shot = kxgui::CaptureScreen(hWnd);
        ASSERT_FALSE(shot.IsEmpty());
        EXPECT_FALSE(kxgui::SaveArtifact(shot, std::string("menu-items-") + t.name + ".png").empty());
    }
    ::DestroyWindow(hWnd);
    g_pGallery = nullptr;
}

} // namespace
